/*
 * Looks controls up by object name, refuses those that are hidden or disabled, and sends them
 * mouse and key events through QTest. A step that cannot be done throws WindowDriverError, while a
 * wait that runs out is recorded as a test failure and reported by the return value. For modal
 * dialogs, whose exec() blocks the caller, ExpectedDialog polls with a timer, wraps a newly found
 * dialog in its own WindowDriver and hands that to the script. Exceptions from scripts are turned
 * into test failures there, because they must not travel through Qt's event loop.
 */
#include "tests/ui/support/window_driver.h"

#include "platform/events.h"
#include "tests/support/printers.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

/// Where the user clicks a button: a check box or radio button takes clicks only on its mark and its text.
QPoint ClickPoint(const QAbstractButton& button)
{
    const bool radio = qobject_cast<const QRadioButton*>(&button);
    if (!radio && !qobject_cast<const QCheckBox*>(&button))
        return button.rect().center();
    // The style works the click area out from this option, so text, icon and icon size must be
    // filled in. The widget's own centre would not do: in a box 400 pixels wide whose mark and
    // text take up the left 100, it lies at 200 and misses, while the centre of the click area at
    // 50 hits.
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    const auto element = radio ? QStyle::SE_RadioButtonClickRect : QStyle::SE_CheckBoxClickRect;
    return button.style()->subElementRect(element, &option, &button).center();
}

QString Describe(const QWidget& widget)
{
    // Gives class and name for error messages, such as "QDialog (no name)".
    const QString name = widget.objectName().isEmpty() ? QString("(no name)") : widget.objectName();
    return QString("%1 %2").arg(widget.metaObject()->className(), name);
}

}  // namespace

WindowDriver::WindowDriver(QWidget& window) : m_window(&window)
{
    if (!window.isVisible())
        window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        throw WindowDriverError("The window did not come on the screen: " + Describe(window).toStdString());
}

QWidget* WindowDriver::Named(const QString& objectName) const
{
    if (!m_window)
        throw WindowDriverError("The window is gone; it wanted " + objectName.toStdString());
    // findChild() searches only below the window, so the window's own name is compared first.
    if (m_window->objectName() == objectName)
        return m_window;
    return m_window->findChild<QWidget*>(objectName);
}

void WindowDriver::Missing(const QString& objectName, const char* typeName) const
{
    // Runs after a typed lookup has failed. Looking again without the type tells a control of the
    // wrong class from one that is not there. Named() throws when the window is gone, so the
    // window can be described below.
    const QWidget* other = Named(objectName);
    const QString problem =
        other ? QString("%1 is a %2, not a %3").arg(objectName, other->metaObject()->className(), typeName)
              : QString("No %1 named %2").arg(typeName, objectName);
    throw WindowDriverError((problem + " in " + Describe(*m_window)).toStdString());
}

void WindowDriver::RequireUsable(const QWidget& control, const QString& objectName) const
{
    // Both checks take in the parents: a control on a hidden page or in a disabled group counts as
    // hidden or disabled itself.
    if (!control.isVisible())
        throw WindowDriverError(objectName.toStdString() + " is hidden");
    if (!control.isEnabled())
        throw WindowDriverError(objectName.toStdString() + " is disabled");
}

QWidget& WindowDriver::KeyTarget() const
{
    // The focus may lie in another window of the application; keys meant for this window must not
    // go there, so the window itself gets them then.
    QWidget* focused = QApplication::focusWidget();
    return focused && focused->window() == m_window->window() ? *focused : *m_window;
}

void WindowDriver::Click(const QString& buttonName)
{
    auto& button = Find<QAbstractButton>(buttonName);
    RequireUsable(button, buttonName);
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, ClickPoint(button));
}

void WindowDriver::ChooseFromArrow(const QString& buttonName, const QString& itemText)
{
    auto& button = Find<QToolButton>(buttonName);
    RequireUsable(button, buttonName);
    // The rectangle of the arrow comes from the style, which needs the MenuButtonPopup feature in
    // the option to set the arrow apart from the rest of the button.
    QStyleOptionToolButton option;
    option.initFrom(&button);
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    option.features = QStyleOptionToolButton::MenuButtonPopup;
    option.toolButtonStyle = button.toolButtonStyle();
    const QRect arrow =
        button.style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, &button);
    // The menu runs its own loop until an item is chosen; the timer chooses it from inside that loop.
    QStringList shown;
    // The handler below holds references to these locals; the timer that calls it is a local too,
    // so it cannot fire after they are gone.
    bool chosen = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // The menu may not be up at the first tick; the next one looks again.
        if (!menu || !menu->isVisible())
            return;
        // A stopped timer means that the menu was dealt with, whether or not the item was found.
        // WaitFor below checks for just that.
        timer.stop();
        for (QAction* item : menu->actions()) {
            if (item->isSeparator())
                continue;
            // Disabled items and submenus are listed here but never chosen, so the error can name
            // the very item that was asked for. Texts are compared as set, including any "&" of a
            // mnemonic.
            shown << item->text();
            if (item->text() == itemText && item->isEnabled() && !item->menu()) {
                chosen = true;
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
                return;
            }
        }
        // Closing ends the menu's loop without a choice; the error is thrown after that, outside
        // the event handler.
        menu->close();
    });
    timer.start(20);
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, arrow.center());
    WaitFor([&] { return !timer.isActive(); }, "the menu of " + buttonName);
    timer.stop();
    if (!chosen)
        throw WindowDriverError("The menu of " + buttonName.toStdString() + " has no item \"" + itemText.toStdString() +
                                "\" but " + shown.join(" | ").toStdString());
}

void WindowDriver::Trigger(const QString& actionName)
{
    // Only actions that are child objects of the window, at any depth, are found. An action owned
    // elsewhere is not, even when a menu here shows it.
    auto* action = m_window->findChild<QAction*>(actionName);
    if (!action)
        throw WindowDriverError("No action named " + actionName.toStdString());
    if (!action->isEnabled())
        throw WindowDriverError(actionName.toStdString() + " is disabled");
    action->trigger();
}

void WindowDriver::Type(const QString& editName, const QString& text)
{
    QWidget& edit = Find(editName);
    RequireUsable(edit, editName);
    // The user cannot type into a box that only shows its text: the keys would go nowhere and the test on.
    const auto* line = qobject_cast<const QLineEdit*>(&edit);
    const auto* rich = qobject_cast<const QTextEdit*>(&edit);
    const auto* plain = qobject_cast<const QPlainTextEdit*>(&edit);
    if ((line && line->isReadOnly()) || (rich && rich->isReadOnly()) || (plain && plain->isReadOnly()))
        throw WindowDriverError(editName.toStdString() + " is read-only");
    edit.setFocus(Qt::OtherFocusReason);
    // Selects the old text, so the first typed character replaces it: over "Old", typing "New"
    // leaves "New". An empty text types nothing, so Delete has to remove the selection.
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(&edit, Qt::Key_Delete);
    else
        QTest::keyClicks(&edit, text);
}

void WindowDriver::Pick(const QString& comboName, const QString& itemText)
{
    auto& combo = Find<QComboBox>(comboName);
    RequireUsable(combo, comboName);
    const int index = combo.findText(itemText, Qt::MatchExactly);
    if (index < 0) {
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items.append('"' + combo.itemText(i) + '"');
        // The three-argument arg() fills all places in one pass, so a "%1" inside an item's text
        // stays as it is.
        throw WindowDriverError(
            QString("%1 has no item \"%2\"; it has %3").arg(comboName, itemText, items.join(", ")).toStdString());
    }
    combo.setFocus(Qt::OtherFocusReason);
    // The index is set before the signals go out, so that their receivers read the new choice from
    // the combo box. Picking the current item again changes no index but still emits both.
    combo.setCurrentIndex(index);
    // What the list emits when the user chooses from it, which a changed index alone does not.
    Q_EMIT combo.activated(index);
    Q_EMIT combo.textActivated(itemText);
}

void WindowDriver::Tick(const QString& buttonName, bool checked)
{
    auto& button = Find<QAbstractButton>(buttonName);
    if (!button.isCheckable())
        throw WindowDriverError(buttonName.toStdString() + " cannot be ticked");
    // A button already in the wanted state is left alone, and is then not required to be visible
    // or enabled.
    if (button.isChecked() != checked)
        Click(buttonName);
    // The click may not take effect: a ticked radio button in an exclusive group stays ticked when
    // clicked, so asking to untick it ends here.
    if (button.isChecked() != checked)
        throw WindowDriverError(buttonName.toStdString() + (checked ? " stays unticked" : " stays ticked"));
}

void WindowDriver::Press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(&KeyTarget(), key, modifiers);
}

void WindowDriver::Press(const QKeySequence& keys)
{
    // The target is determined once, so all keys of a sequence with several strokes go to the
    // control that had the focus at the start.
    QTest::keySequence(&KeyTarget(), keys);
}

void WindowDriver::PressOn(const QString& controlName, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget& control = Find(controlName);
    RequireUsable(control, controlName);
    control.setFocus(Qt::OtherFocusReason);
    QTest::keyClick(&control, key, modifiers);
}

void WindowDriver::Accept()
{
    // Takes the first visible button with an accepting role. When that button is disabled this
    // throws instead of falling back to Return, which is kept for windows without such a button.
    for (QDialogButtonBox* box : m_window->findChildren<QDialogButtonBox*>()) {
        for (QAbstractButton* button : box->buttons()) {
            const auto role = box->buttonRole(button);
            if ((role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::YesRole) && button->isVisible()) {
                RequireUsable(*button, button->text());
                QTest::mouseClick(button, Qt::LeftButton);
                // Leave at once: the click may have closed and destroyed the dialog together with
                // the box and buttons of these loops.
                return;
            }
        }
    }
    Press(Qt::Key_Return);
}

void WindowDriver::Cancel()
{
    // The focused control gets the key first; a QDialog rejects itself when the key reaches it
    // unhandled.
    Press(Qt::Key_Escape);
}

void WindowDriver::Close()
{
    // The window's closeEvent() may refuse, which is not reported here.
    m_window->close();
}

bool WindowDriver::WaitFor(const std::function<bool()>& condition, const QString& what,
                           std::chrono::milliseconds timeout)
{
    if (WaitUntil(condition, timeout))
        return true;
    // ADD_FAILURE does not stop the test, so a caller that cannot go on without the condition must
    // look at the result.
    ADD_FAILURE() << "Waited in vain for " << what << " in " << Describe(*m_window);
    return false;
}

bool WindowDriver::SaveScreenshot(const QString& pngFile) const
{
    // The leading :: is needed, since the member of the same name hides the free function.
    return ::SaveScreenshot(*m_window, pngFile);
}

bool SaveScreenshot(const QWidget& window, const QString& pngFile)
{
    // grab() is not const, hence the cast. It renders the widget itself, so other windows lying
    // over it do not show in the picture.
    return const_cast<QWidget&>(window).grab().save(pngFile, "PNG");
}

namespace {

/// The modal windows shown now: Qt's active modal window first, then every other shown modal top-level window.
QList<QWidget*> ShownModalWindows()
{
    QList<QWidget*> shown;
    if (QWidget* active = QApplication::activeModalWidget())
        shown.append(active);
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->isModal() && !shown.contains(window))
            shown.append(window);
    return shown;
}

/// The dynamic property of a dialog that a script drives now.
constexpr char kScriptedProperty[] = "quorvaneScriptedByTest";

}  // namespace

bool ExpectedDialog::IsScripted(const QWidget& dialog)
{
    // A property that was never set, or was cleared after the script, reads as an invalid QVariant
    // and gives false.
    return dialog.property(kScriptedProperty).toBool();
}

ExpectedDialog::ExpectedDialog(Script script) : m_timer(std::make_unique<QTimer>())
{
    m_scripts.append(std::move(script));
    for (QWidget* open : ShownModalWindows())
        m_seen.append(open);
    // A dialog announces its opening by no signal that reaches us here, so look for it from its own event loop.
    m_timer->setInterval(10);
    // The handler keeps this object's address, so the object must stay where it is; copying and
    // moving are disabled.
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { Poll(); });
    m_timer->start();
}

ExpectedDialog::~ExpectedDialog()
{
    m_timer->stop();
    // With one of three scripts run, this reports dialogs 2 and 3 of 3.
    for (qsizetype i = m_handled; i < m_scripts.size(); ++i)
        ADD_FAILURE() << "Dialog " << i + 1 << " of " << m_scripts.size() << " never opened";
}

ExpectedDialog& ExpectedDialog::Then(Script script)
{
    m_scripts.append(std::move(script));
    return *this;
}

void ExpectedDialog::Poll()
{
    QWidget* dialog = QApplication::activeModalWidget();
    // The active modal window may be one already seen while a new one is open beside it, so the
    // others are searched too. If none is new, the seen one remains and is turned away below.
    if (!dialog || m_seen.contains(dialog))
        for (QWidget* open : ShownModalWindows())
            if (!m_seen.contains(open))
                dialog = open;
    if (m_handled >= m_scripts.size() || !dialog || !dialog->isVisible() || m_seen.contains(dialog))
        return;
    // One dialog object gets one script; shown again, it is passed over. The entry is a QPointer
    // and becomes null with the dialog, so a later dialog at the same address still counts as new.
    m_seen.append(dialog);
    const Script& script = m_scripts[m_handled++];
    // The script normally closes the dialog, which may destroy it; from here on it is reached only
    // through this pointer.
    const QPointer<QWidget> guard(dialog);
    dialog->setProperty(kScriptedProperty, true);
    try {
        WindowDriver driver(*dialog);
        script(driver);
        if (guard && guard->isVisible())
            ADD_FAILURE() << "The script left " << Describe(*guard) << " open";
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
    }
    // Cleared after success and failure alike, so the dialog no longer counts as scripted when it
    // is closed below.
    if (guard)
        guard->setProperty(kScriptedProperty, QVariant());
    // Left open, the dialog would hold the test inside its exec() for ever.
    if (auto* modal = qobject_cast<QDialog*>(guard.data()); modal && modal->isVisible())
        modal->reject();
    else if (guard && guard->isVisible())
        guard->close();
}
