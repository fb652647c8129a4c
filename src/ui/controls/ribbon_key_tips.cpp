/*
 * Watches the key events of the whole application and overlays key labels on the ribbon once Alt
 * has gone down and up with no other key between. The event filter drives it: ShowTop fills the
 * tip list for the tab row, Press looks a typed character up in that list, and a tab's tip leads
 * on to ShowPage. The list is the shared state: tips count as shown while it is not empty, and
 * both Show methods clear it through Hide first. While tips are shown, key presses in the ribbon's
 * window are consumed here and do not reach the focused widget.
 */
#include "ui/controls/ribbon_key_tips.h"

#include "ui/controls/ribbon.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

namespace {

/// The key of a caption: its mnemonic, else the first letter of a word, else any letter, not yet taken.
QChar KeyOf(const QString& caption, const QString& taken)
{
    // Only the first '&' is looked at, and "&&" is no mnemonic. With "F" taken, "&Format" loses
    // both its mnemonic and its word start, and gets 'O' from the search through all letters.
    const qsizetype amp = caption.indexOf('&');
    if (amp >= 0 && amp + 1 < caption.size() && caption[amp + 1] != '&') {
        const QChar key = caption[amp + 1].toUpper();
        if (!taken.contains(key))
            return key;
    }
    const QString plain = caption.toUpper().remove('&');
    for (qsizetype at = 0; at < plain.size(); ++at) {
        if ((at == 0 || plain[at - 1] == ' ') && plain[at].isLetter() && !taken.contains(plain[at]))
            return plain[at];
    }
    for (const QChar letter : plain) {
        if (letter.isLetter() && !taken.contains(letter))
            return letter;
    }
    // Digits are the last resort. When they are taken too, the result is a null character, for
    // which Add makes no tip.
    for (const QChar digit : QStringLiteral("123456789")) {
        if (!taken.contains(digit))
            return digit;
    }
    return {};
}

}  // namespace

RibbonKeyTips::RibbonKeyTips(Ribbon& ribbon) : ribbon_(ribbon)
{
    qApp->installEventFilter(this);
}

RibbonKeyTips::~RibbonKeyTips()
{
    qApp->removeEventFilter(this);
    // The labels are children of the ribbon's window, not of this object, so they would outlive it
    // if they were not deleted here.
    Hide();
}

QString RibbonKeyTips::ShownKeys() const
{
    QString keys;
    for (const Tip& tip : tips_)
        keys += tip.Key;
    return keys;
}

void RibbonKeyTips::Add(QChar key, QWidget* target, int tab)
{
    if (key.isNull())
        return;
    QWidget* window = ribbon_.window();
    auto* label = new QLabel(QString(key), window);
    label->setObjectName("lblKeyTip");
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    label->setFrameShape(QFrame::Box);
    label->setBackgroundRole(QPalette::ToolTipBase);
    label->setForegroundRole(QPalette::ToolTipText);
    const int extent = label->fontMetrics().height() + 4;
    // At least as wide as it is high: a font 16 pixels high gives a tip of 20 by 20.
    label->resize(std::max(extent, label->sizeHint().width()), extent);
    QRect area;
    if (tab >= 0)
        area = QRect(ribbon_.Tabs()->mapTo(window, ribbon_.Tabs()->tabRect(tab).topLeft()),
                     ribbon_.Tabs()->tabRect(tab).size());
    else
        area = QRect(target->mapTo(window, QPoint(0, 0)), target->size());
    // The label straddles the lower edge of its target: with the bottom at 50 and a label 20 high,
    // it starts at 40. The positions are mapped to the window because the label is its child.
    label->move(area.center().x() - label->width() / 2, area.bottom() - label->height() / 2);
    label->show();
    label->raise();
    tips_.append({.Key = key, .Target = target, .Tab = tab, .Label = label});
}

void RibbonKeyTips::ShowTop()
{
    Hide();
    onPage_ = false;
    // 'F' is reserved before the tabs choose, so that no tab can take the File button's key.
    QString taken = "F";
    Add('F', ribbon_.FileButton(), -1);
    QTabBar* tabs = ribbon_.Tabs();
    for (int index = 0; index < tabs->count(); ++index) {
        if (!tabs->isTabVisible(index))
            continue;
        const QChar key = KeyOf(tabs->tabText(index), taken);
        taken += key;
        Add(key, tabs, index);
    }
    int number = 1;
    for (QAction* action : ribbon_.QuickAccessBar()->actions()) {
        QWidget* button = ribbon_.QuickAccessBar()->widgetForAction(action);
        // The number advances only when a button gets a tip, so hidden buttons leave no gaps;
        // buttons after the ninth get none.
        if (button && button->isVisible() && number <= 9 && qobject_cast<QToolButton*>(button))
            Add(QChar('0' + number++), button, -1);
    }
}

void RibbonKeyTips::ShowPage()
{
    Hide();
    RibbonPage* page = ribbon_.CurrentPage();
    if (!page || ribbon_.IsMinimized())
        return;
    onPage_ = true;
    // Shared by all groups of the page, so that a letter used in one group is not given again in
    // another.
    QString taken;
    for (RibbonGroup* group : page->Groups()) {
        if (group->isHidden())
            continue;
        if (group->IsCollapsed()) {
            const QChar key = KeyOf(group->Title(), taken);
            taken += key;
            Add(key, group->CollapsedButton(), -1);
            continue;
        }
        for (QToolButton* button : group->findChildren<QToolButton*>()) {
            // The key comes from the default action's text, so buttons without one are passed
            // over.
            if (!button->isVisibleTo(page) || !button->defaultAction() || button == group->CollapsedButton())
                continue;
            const QChar key = KeyOf(button->defaultAction()->text(), taken);
            taken += key;
            Add(key, button, -1);
        }
    }
}

void RibbonKeyTips::Hide()
{
    for (Tip& tip : tips_)
        delete tip.Label;
    tips_.clear();
}

bool RibbonKeyTips::Press(QChar key)
{
    for (const Tip& tip : tips_) {
        if (tip.Key != key.toUpper() || !tip.Target)
            continue;
        // ShowPage empties the list that this loop walks and that the tip lives in, so the method
        // must return right after it.
        if (tip.Tab >= 0) {
            ribbon_.Tabs()->setCurrentIndex(tip.Tab);
            ShowPage();
            return true;
        }
        // The pointer is copied out because Hide destroys the tip. Hiding comes first, so that no
        // labels stand over a menu or dialog that the button opens.
        QWidget* target = tip.Target;
        Hide();
        if (auto* button = qobject_cast<QAbstractButton*>(target)) {
            auto* tool = qobject_cast<QToolButton*>(button);
            if (tool && tool->menu() && tool->popupMode() == QToolButton::InstantPopup)
                tool->showMenu();
            else
                button->click();
        }
        return true;
    }
    return false;
}

bool RibbonKeyTips::BelongsToRibbonWindow(QObject* watched) const
{
    // The application's filter also sees events sent to objects that are not widgets, such as
    // native window objects; the cast lets those pass.
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && widget->window() == ribbon_.window() && ribbon_.isVisible();
}

bool RibbonKeyTips::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        if (!BelongsToRibbonWindow(watched))
            break;
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsShown()) {
            if (key->key() == Qt::Key_Escape) {
                if (onPage_)
                    ShowTop();
                else
                    Hide();
                return true;
            }
            if (key->key() == Qt::Key_Alt) {
                Hide();
                return true;
            }
            const QString text = key->text();
            if (text.size() == 1 && Press(text[0]))
                return true;
            // A key that matches no tip, or one without text such as Shift, ends the tips and is
            // swallowed as well.
            Hide();
            return true;
        }
        // Each further key press sets this anew: in Alt+F4 the F4 clears it, so the release of Alt
        // shows nothing. A repeating Alt clears it too.
        altAlone_ = key->key() == Qt::Key_Alt && !key->isAutoRepeat() && (key->modifiers() & ~Qt::AltModifier) == 0;
        break;
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Alt && altAlone_ && !key->isAutoRepeat() && BelongsToRibbonWindow(watched)) {
            altAlone_ = false;
            ShowTop();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::WindowDeactivate:
    case QEvent::Wheel:
        // These end the tips in whichever window they happen, and the event still goes on to its
        // receiver.
        altAlone_ = false;
        if (IsShown())
            Hide();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}
