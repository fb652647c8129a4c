/*
 * Builds and drives a popup with a column of commands at the left and a stack of panes at the
 * right. AddAction, AddSubAction and AddRecentItem get their buttons from MakeButton, which ties a
 * button to its QAction and sends clicks to Run. A command has to be added before its
 * sub-commands, which are filed under its entry. Pointer and focus events on the buttons reach
 * eventFilter, which picks the pane through ShowPaneOf. That sets shown_, and keyPressEvent reads
 * it to decide whose keys are tried first.
 */
#include "ui/controls/ribbon_application_menu.h"

#include "ui/controls/icons.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>

namespace {

/// The caption with its key underlined, as a menu shows its mnemonic.
QString CaptionWithKey(const QAction* action, QChar key)
{
    QString text = action->text().remove('&');
    QString html = text.toHtmlEscaped();
    if (!key.isNull()) {
        // The search runs on the plain text, so a key can't match a letter inside an HTML entity;
        // each piece is escaped afterwards. Case is ignored and the first match wins: "Save As"
        // with key A underlines the "a" at index 1. A key that the caption lacks leaves it without
        // an underline.
        const qsizetype at = text.indexOf(key, 0, Qt::CaseInsensitive);
        if (at >= 0)
            html = text.left(at).toHtmlEscaped() + "<u>" + QString(text[at]).toHtmlEscaped() + "</u>" +
                   text.mid(at + 1).toHtmlEscaped();
    }
    return html;
}

/// A button whose face is the layout of labels inside it, and whose size is that layout's.
class EntryButton : public QToolButton {
public:
    using QToolButton::QToolButton;
    QSize sizeHint() const override
    {
        // The tool button's own hint knows nothing of the child labels, so the larger of the two
        // is taken in each direction. Until MakeButton gives the button its row there is no
        // layout, and the plain hint serves.
        return layout() ? layout()->sizeHint().expandedTo(QToolButton::sizeHint()) : QToolButton::sizeHint();
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// Mouse events pass through the label to the button under it, so a click on the text presses the
// button. The format is fixed because captions arrive escaped even when nothing is underlined;
// automatic detection could show the entities as they stand.
QLabel* PassiveLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setTextFormat(Qt::RichText);
    return label;
}

}  // namespace

RibbonApplicationMenu::RibbonApplicationMenu(QWidget* owner) : QFrame(owner, Qt::Popup)
{
    setObjectName("tmsFileMenu");
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    auto* left = new QWidget(this);
    left->setObjectName("pnlFileCommands");
    left->setAutoFillBackground(true);
    left->setBackgroundRole(QPalette::Base);
    commands_ = new QVBoxLayout(left);
    commands_->setSpacing(0);
    // The stretch stays last in the column: AddAction inserts at count() - 1, just before it, so
    // the commands pack at the top in the order they are added.
    commands_->addStretch(1);
    layout->addWidget(left);

    panes_ = new QStackedWidget(this);
    panes_->setObjectName("pnlFileSubCommands");
    recentPane_ = new QWidget(panes_);
    auto* recentLayout = new QVBoxLayout(recentPane_);
    recentTitle_ = new QLabel(recentPane_);
    QFont bold = recentTitle_->font();
    bold.setBold(true);
    recentTitle_->setFont(bold);
    recentLayout->addWidget(recentTitle_);
    auto* line = new QFrame(recentPane_);
    line->setFrameShape(QFrame::HLine);
    line->setForegroundRole(QPalette::Mid);
    recentLayout->addWidget(line);
    // The items have a layout of their own, so ClearRecentItems can empty it without touching the
    // title and the line above.
    recentList_ = new QVBoxLayout;
    recentList_->setSpacing(0);
    recentLayout->addLayout(recentList_);
    recentLayout->addStretch(1);
    panes_->addWidget(recentPane_);
    layout->addWidget(panes_, 1);

    // The widths follow the font: with an "M" 12 pixels wide the commands get at least 192 and the
    // panes 288.
    const int em = fontMetrics().horizontalAdvance('M');
    left->setMinimumWidth(em * 16);
    panes_->setMinimumWidth(em * 24);
}

QToolButton* RibbonApplicationMenu::MakeButton(QAction* action, QChar key, bool withNote, QWidget* parent)
{
    // The labels inside give a bold title over a note line; the button itself stays a real button that takes
    // the focus, the keys and the clicks.
    auto* button = new EntryButton(parent);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The first three characters are replaced whatever they are: "actOpen" gives "mnuOpen". An
    // unnamed action leaves the button unnamed.
    button->setObjectName(action->objectName().isEmpty() ? QString() : "mnu" + action->objectName().mid(3));
    auto* row = new QHBoxLayout(button);
    const int gap = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    row->setContentsMargins(gap, gap / 2, gap * 2, gap / 2);
    row->setSpacing(gap);
    QLabel* icon = PassiveLabel(button);
    const int extent = style()->pixelMetric(withNote ? QStyle::PM_LargeIconSize : QStyle::PM_ToolBarIconSize);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    QLabel* title = PassiveLabel(button);
    texts->addWidget(title);
    QLabel* note = nullptr;
    if (withNote) {
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
        note = PassiveLabel(button);
        // The status tip is shown unescaped, so it must not be read as rich text.
        note->setTextFormat(Qt::PlainText);
        note->setForegroundRole(QPalette::PlaceholderText);
        texts->addWidget(note);
    }
    row->addLayout(texts, 1);

    // Copies the action's state to the button, once now and again at each change. The button is
    // the connection's context, so the updates end when it is destroyed, together with the labels
    // captured here.
    const auto update = [action, key, button, icon, title, note, extent] {
        title->setText(CaptionWithKey(action, key));
        icon->setPixmap(action->icon().pixmap(QSize(extent, extent), button->devicePixelRatio(),
                                              action->isEnabled() ? QIcon::Normal : QIcon::Disabled));
        icon->setFixedSize(extent, extent);
        if (note)
            note->setText(action->statusTip());
        button->setEnabled(action->isEnabled());
        button->setVisible(action->isVisible());
        // A tool tip that only repeats the caption is left out.
        button->setToolTip(action->toolTip() != action->text().remove('&') ? action->toolTip() : QString());
    };
    update();
    connect(action, &QAction::changed, button, update);
    connect(button, &QToolButton::clicked, this, [this, action] { Run(action); });
    button->installEventFilter(this);
    return button;
}

void RibbonApplicationMenu::AddAction(QAction* action, QChar key, bool lineBefore)
{
    auto* left = commands_->parentWidget();
    if (lineBefore) {
        auto* line = new QFrame(left);
        line->setFrameShape(QFrame::HLine);
        line->setForegroundRole(QPalette::Midlight);
        commands_->insertWidget(commands_->count() - 1, line);
        // The line belongs to its command: a hidden command leaves no second line behind.
        const auto follow = [line, action] { line->setVisible(action->isVisible()); };
        follow();
        connect(action, &QAction::changed, line, follow);
    }
    QToolButton* button = MakeButton(action, key, false, left);
    commands_->insertWidget(commands_->count() - 1, button);
    // Keys are kept in upper case because keyPressEvent compares them with the typed text in upper
    // case. A null key matches nothing there, as only letters and digits are looked up.
    entries_.append({.Action = action, .Button = button, .Key = key.toUpper()});
    // The owner holds the action too, so its shortcut works while the menu is closed. This needs a
    // non-null owner.
    parentWidget()->addAction(action);
}

// Finds the command's entry by its action and builds the pane with the first sub-command; later
// ones go above the stretch at its end. When the command has no entry, nothing is added.
void RibbonApplicationMenu::AddSubAction(QAction* command, QAction* subAction, QChar key)
{
    for (Entry& entry : entries_) {
        if (entry.Action != command)
            continue;
        if (!entry.SubPane) {
            entry.SubPane = new QWidget(panes_);
            auto* layout = new QVBoxLayout(entry.SubPane);
            // The title is taken once and doesn't follow later changes of the command: "Save
            // &As..." becomes "Save As".
            auto* title = new QLabel(command->text().remove('&').remove("..."), entry.SubPane);
            QFont bold = title->font();
            bold.setBold(true);
            title->setFont(bold);
            layout->addWidget(title);
            auto* line = new QFrame(entry.SubPane);
            line->setFrameShape(QFrame::HLine);
            line->setForegroundRole(QPalette::Mid);
            layout->addWidget(line);
            layout->addStretch(1);
            panes_->addWidget(entry.SubPane);
        }
        auto* layout = static_cast<QVBoxLayout*>(entry.SubPane->layout());
        QToolButton* button = MakeButton(subAction, key, true, entry.SubPane);
        layout->insertWidget(layout->count() - 1, button);
        entry.SubButtons.append(button);
        // SubKeys runs parallel to SubButtons: keyPressEvent uses one index for both, so they must
        // grow together.
        entry.SubKeys.append(key.toUpper());
        parentWidget()->addAction(subAction);
        return;
    }
}

void RibbonApplicationMenu::SetRecentTitle(const QString& title)
{
    recentTitle_->setText(title);
}

QAction* RibbonApplicationMenu::AddRecentItem(const RecentMenuItem& item)
{
    auto* action = new QAction(PictureIcon(item.Picture), item.Title, this);
    action->setStatusTip(item.Notes);
    action->setToolTip(item.HintNotes.isEmpty() ? item.Title : item.HintNotes);
    action->setData(item.Tag);
    QToolButton* button = MakeButton(action, {}, true, recentPane_);
    recentList_->addWidget(button);
    recentActions_.append(action);
    return action;
}

// takeAt hands over the layout item but not its widget, so both are deleted. The buttons go before
// the actions because their handlers hold pointers to them. Pointers returned by AddRecentItem are
// invalid afterwards.
void RibbonApplicationMenu::ClearRecentItems()
{
    while (QLayoutItem* item = recentList_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    qDeleteAll(recentActions_);
    recentActions_.clear();
}

int RibbonApplicationMenu::RecentPaneWidth() const
{
    const int extent = style()->pixelMetric(QStyle::PM_LargeIconSize);
    const int gap = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    // The minimum width stands in while the pane is still narrower than that. Four of the five
    // gaps are the margins and spacing of MakeButton's row. A pane of 288 with an icon of 32 and a
    // gap of 6 leaves 226.
    return std::max(panes_->width(), panes_->minimumWidth()) - extent - gap * 5;
}

void RibbonApplicationMenu::PopUpBelow(const QWidget& anchor)
{
    // Listeners may change the entries here, so this comes before adjustSize measures the menu.
    Q_EMIT aboutToShow();
    ShowPaneOf(nullptr);
    adjustSize();
    QPoint at = anchor.mapToGlobal(QPoint(0, anchor.height()));
    if (const QScreen* screen = anchor.screen()) {
        const QRect area = screen->availableGeometry();
        // Keeps the menu on the screen: with an area from 0 to 1919 and a width of 500, an anchor
        // at 1600 moves it to 1419. The inner max keeps the upper bound from falling below the
        // lower one, which clamp requires; a menu too wide for the screen starts at its left edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        at.setY(std::min(at.y(), std::max(area.top(), area.bottom() - height())));
    }
    move(at);
    show();
    // The first usable command takes the focus, so the keys work at once; its focus event also
    // brings up its pane.
    for (const Entry& entry : entries_) {
        if (entry.Button->isVisibleTo(this) && entry.Button->isEnabled()) {
            entry.Button->setFocus(Qt::PopupFocusReason);
            break;
        }
    }
}

void RibbonApplicationMenu::ApplyColours(const RibbonColours& colours)
{
    // Starting from the application's palette each time keeps nothing of the colours applied
    // before.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, colours.Page.color(QPalette::Window));
    setPalette(palette);
}

// Finds the entry for a command's button or one of its sub-commands' buttons; a recent item's
// button or null gives null. The result points into entries_, so it holds only until that list
// grows.
RibbonApplicationMenu::Entry* RibbonApplicationMenu::EntryOf(QObject* button)
{
    for (Entry& entry : entries_) {
        if (entry.Button == button || entry.SubButtons.contains(button))
            return &entry;
    }
    return nullptr;
}

void RibbonApplicationMenu::ShowPaneOf(Entry* entry)
{
    // shown_ is set only for an entry with a pane, and null means the recent list is showing.
    shown_ = entry && entry->SubPane ? entry : nullptr;
    panes_->setCurrentWidget(shown_ ? shown_->SubPane : recentPane_);
}

void RibbonApplicationMenu::Run(QAction* action)
{
    // The popup closes first, so a command that opens a dialog doesn't do so under an open menu.
    hide();
    action->trigger();
}

bool RibbonApplicationMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::FocusIn) {
        Entry* entry = EntryOf(watched);
        // A sub-command keeps its own pane; a command shows its sub-commands, or the recent list.
        if (entry && entry->Button == watched)
            ShowPaneOf(entry);
        else if (!entry && event->type() == QEvent::FocusIn)
            ShowPaneOf(nullptr);
    }
    return QFrame::eventFilter(watched, event);
}

void RibbonApplicationMenu::keyPressEvent(QKeyEvent* event)
{
    auto* focused = qobject_cast<QToolButton*>(focusWidget());
    switch (event->key()) {
    case Qt::Key_Down: focusNextChild(); return;
    case Qt::Key_Up: focusPreviousChild(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (focused)
            focused->click();
        return;
    case Qt::Key_Right:
        if (shown_ && !shown_->SubButtons.isEmpty()) {
            for (QToolButton* button : shown_->SubButtons) {
                if (button->isVisibleTo(this) && button->isEnabled()) {
                    button->setFocus(Qt::TabFocusReason);
                    break;
                }
            }
        }
        return;
    case Qt::Key_Left:
        // Goes back from a sub-command to its command; from a command or a recent item, Left does
        // nothing.
        if (Entry* entry = EntryOf(focused); entry && entry->Button != focused)
            entry->Button->setFocus(Qt::TabFocusReason);
        return;
    default: break;
    }
    const QString text = event->text().toUpper();
    if (text.size() == 1 && text[0].isLetterOrNumber()) {
        // Within a pane of sub-commands their keys come first; then the commands' keys.
        if (shown_) {
            for (qsizetype index = 0; index < shown_->SubButtons.size(); ++index) {
                QToolButton* button = shown_->SubButtons[index];
                if (shown_->SubKeys[index] == text[0] && button->isVisibleTo(this) && button->isEnabled()) {
                    button->click();
                    return;
                }
            }
        }
        for (Entry& entry : entries_) {
            // A hidden or disabled command is passed over, so a later one with the same key can
            // still answer.
            if (entry.Key != text[0] || !entry.Button->isVisibleTo(this) || !entry.Button->isEnabled())
                continue;
            // The key of a command with sub-commands opens its pane instead of running it, and the
            // next key is tried on that pane first. Enter or a click still runs the command
            // itself.
            if (entry.SubPane) {
                ShowPaneOf(&entry);
                entry.Button->setFocus(Qt::ShortcutFocusReason);
            } else {
                Run(entry.Action);
            }
            return;
        }
    }
    // Keys not used above go to the base class, which closes a popup on Escape.
    QFrame::keyPressEvent(event);
}
