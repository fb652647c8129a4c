/*
 * Builds a ribbon of tabbed pages whose groups hold tool buttons, and fits them to the available
 * width. Ribbon keeps the tabs, the page stack and the colours; a page's Arrange decides which
 * groups go compact, and a group lays out its items in Rebuild. Track follows an action, and when
 * its visibility changes the group is rebuilt and the layout request that follows brings the page
 * back to Arrange. Group content and the page stack are moved into popups rather than copied, and
 * an event filter on the popup's Hide event moves them back.
 */
#include "ui/controls/ribbon.h"

#include "ui/controls/ribbon_application_menu.h"
#include "ui/controls/ribbon_key_tips.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>

#include <algorithm>

namespace {

constexpr int kSmallRows = 3;

int LargeIconExtent(const QWidget* widget)
{
    return widget->style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, widget);
}

int SmallIconExtent(const QWidget* widget)
{
    return widget->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, widget);
}

/// Large buttons show their caption on two lines when it has more than one word, as a ribbon does.
QString TwoLineCaption(QString text)
{
    text.remove("...");
    text = text.trimmed();
    // Short captions and single words stay on one line; the size is taken after the dots and outer
    // spaces are gone.
    if (text.size() < 10 || !text.contains(' '))
        return text;
    // The break goes to the space nearest the middle. "Export Selected Items" has 21 characters
    // and middle 10; its spaces at 6 and 15 lie 4 and 5 away, so the result is "Export" over
    // "Selected Items". On a tie the earlier space stays, because the comparison is strict.
    const qsizetype middle = text.size() / 2;
    qsizetype best = -1;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] == ' ' && (best < 0 || std::abs(at - middle) < std::abs(best - middle)))
            best = at;
    }
    text[best] = '\n';
    return text;
}

QString ToolTipOf(const QAction* action)
{
    // The mnemonic marks are removed before escaping; afterwards an ampersand would already be
    // part of an HTML entity, and removing it would leave the rest of the entity in the text.
    QString tip = "<b>" + action->text().remove('&').remove("...").toHtmlEscaped() + "</b>";
    if (!action->shortcut().isEmpty())
        tip += " (" + action->shortcut().toString(QKeySequence::NativeText).toHtmlEscaped() + ")";
    if (!action->statusTip().isEmpty() && action->statusTip() != action->text())
        tip += "<br>" + action->statusTip().toHtmlEscaped();
    return tip;
}

QFrame* MakeLine(QWidget* parent, Qt::Orientation orientation)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Vertical ? QFrame::VLine : QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

/// Places a drop-down under a widget, kept on the widget's screen.
void DropBelow(QWidget& popup, const QWidget& anchor)
{
    // The size must be settled first, since the placement below reads the popup's width and
    // height.
    popup.adjustSize();
    QPoint at = anchor.mapToGlobal(QPoint(0, anchor.height()));
    if (const QScreen* screen = anchor.screen()) {
        const QRect area = screen->availableGeometry();
        // The inner maximum keeps the upper bound from falling below the lower one when the popup
        // is wider than the screen, which std::clamp does not allow. On an area from 0 to 1919, a
        // popup 400 wide whose anchor starts at 1700 moves to 1919 - 400 = 1519.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - popup.width())));
        // With too little room below, the popup goes above the anchor, but not higher than the top
        // of the screen's area.
        if (at.y() + popup.height() > area.bottom())
            at.setY(std::max(area.top(), anchor.mapToGlobal(QPoint(0, 0)).y() - popup.height()));
    }
    popup.move(at);
    popup.show();
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// RibbonGroup

RibbonGroup::RibbonGroup(Ribbon& ribbon, const QString& title, const QIcon& icon, QWidget* parent)
    : QWidget(parent), ribbon_(ribbon)
{
    layout_ = new QVBoxLayout(this);
    const int margin = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this) / 2 + 1;
    layout_->setContentsMargins(margin, margin / 2, margin, 0);
    layout_->setSpacing(0);

    // The group has two forms that share layout_: content_ with the title row, and
    // collapsedButton_ alone. SetCollapsed switches between them by visibility.
    content_ = new QWidget(this);
    columns_ = new QHBoxLayout(content_);
    columns_->setContentsMargins(0, 0, 0, 0);
    columns_->setSpacing(2);
    layout_->addWidget(content_, 1);

    collapsedButton_ = new QToolButton(this);
    collapsedButton_->setObjectName("btnGroupDropDown");
    collapsedButton_->setText(TwoLineCaption(title));
    collapsedButton_->setIcon(icon.isNull() ? QIcon::fromTheme("view-more-symbolic") : icon);
    collapsedButton_->setIconSize(QSize(LargeIconExtent(this), LargeIconExtent(this)));
    collapsedButton_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    collapsedButton_->setAutoRaise(true);
    collapsedButton_->setPopupMode(QToolButton::InstantPopup);
    collapsedButton_->setArrowType(Qt::NoArrow);
    collapsedButton_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    collapsedButton_->setToolTip(title);
    collapsedButton_->hide();
    connect(collapsedButton_, &QToolButton::clicked, this, [this] { ShowDropDown(); });
    layout_->addWidget(collapsedButton_, 1);

    titleRow_ = new QWidget(this);
    auto* titleLayout = new QHBoxLayout(titleRow_);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(0);
    title_ = new QLabel(title, titleRow_);
    title_->setAlignment(Qt::AlignCenter);
    title_->setForegroundRole(QPalette::PlaceholderText);
    titleLayout->addWidget(title_, 1);
    optionButton_ = new QToolButton(titleRow_);
    optionButton_->setObjectName("btnGroupOptions");
    optionButton_->setAutoRaise(true);
    optionButton_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const int small = title_->fontMetrics().height();
    optionButton_->setIconSize(QSize(small * 3 / 4, small * 3 / 4));
    optionButton_->hide();
    titleLayout->addWidget(optionButton_);
    layout_->addWidget(titleRow_);

    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

QToolButton* RibbonGroup::AddAction(QAction* action, RibbonButtonSize size, QMenu* menu, RibbonMenuMode menuMode)
{
    auto* button = new QToolButton(content_);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    // The first three letters of the action's name are replaced, so "actOpen" gives a button named
    // "btnOpen". An action without a name leaves the button without one.
    button->setObjectName(action->objectName().isEmpty() ? QString() : "btn" + action->objectName().mid(3));
    if (size == RibbonButtonSize::Large) {
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(LargeIconExtent(this), LargeIconExtent(this)));
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    } else {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(SmallIconExtent(this), SmallIconExtent(this)));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    if (menu) {
        // The action's own menu stands for the action in its button's list, so setting it again would take the
        // action off the button: a main part that does nothing and an arrow with the action alone. The button
        // opens its action's menu by itself.
        if (menu->menuAction() != action)
            button->setMenu(menu);
        // With MenuOnly a click anywhere on the button opens the menu; otherwise the main part
        // triggers the action and the arrow opens the menu.
        button->setPopupMode(menuMode == RibbonMenuMode::MenuOnly ? QToolButton::InstantPopup
                                                                  : QToolButton::MenuButtonPopup);
        // This covers the entries that the menu holds at this moment; entries added to it later
        // are not registered here.
        for (QAction* item : menu->actions())
            ribbon_.RegisterAction(item);
    }
    // The item joins the list before Track, because Track runs its update at once and may rebuild
    // the columns from items_ there.
    items_.append({.Action = action, .Widget = button, .Size = size});
    Track(action, button);
    ribbon_.RegisterAction(action);
    Rebuild();
    return button;
}

void RibbonGroup::AddWidget(QWidget* widget)
{
    widget->setParent(content_);
    // The item has no action, so Rebuild does not hide it by an action's visibility and
    // GroupActions leaves it out.
    items_.append({.Widget = widget, .Size = RibbonButtonSize::Small});
    Rebuild();
}

QAction* RibbonGroup::AddSeparator()
{
    // The separator gets an action of its own, so that the caller can hide or show the line
    // through it, as with a button; Track carries the change over to the line.
    auto* action = new QAction(this);
    action->setSeparator(true);
    QFrame* line = MakeLine(content_, Qt::Vertical);
    items_.append({.Action = action, .Widget = line, .Size = RibbonButtonSize::Large});
    Track(action, line);
    Rebuild();
    return action;
}

// Keeps a widget in step with its action. The update runs once now and again on each change
// signal; the widget is the connection's context, so the connection ends with it.
void RibbonGroup::Track(QAction* action, QWidget* widget)
{
    const auto update = [this, action, widget] {
        auto* button = qobject_cast<QToolButton*>(widget);
        // The default action sets the button's text and tooltip itself, in the one-line form, so
        // both are put back here after a change.
        if (button && button->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
            button->setText(TwoLineCaption(action->iconText()));
        if (button)
            button->setToolTip(ToolTipOf(action));
        // isHidden() is the widget's own flag and does not depend on whether the page is on
        // screen. The two values are equal just when widget and action disagree, so a change of
        // text or enabled state does not cause a rebuild.
        if (widget->isHidden() == action->isVisible()) {
            widget->setVisible(action->isVisible());
            Rebuild();
        }
    };
    update();
    connect(action, &QAction::changed, widget, update);
    connect(action, &QAction::triggered, this, [this] { ribbon_.CloseDropDowns(); });
}

void RibbonGroup::Rebuild()
{
    // takeAt hands the layout item over, so it has to be deleted here. This frees the items and
    // the nested columns but not the buttons, which remain children of content_ and are placed
    // again below.
    while (QLayoutItem* item = columns_->takeAt(0))
        delete item;
    QVBoxLayout* column = nullptr;
    int rows = 0;
    for (const Item& item : items_) {
        // An invisible item takes no row, so the items after it close up.
        if (item.Action && !item.Action->isVisible()) {
            item.Widget->hide();
            continue;
        }
        // A large item takes a column to itself and ends the current one. Two small items, a large
        // one and four more small ones give columns of 2, the large item, 3 and 1.
        if (item.Size == RibbonButtonSize::Large) {
            column = nullptr;
            columns_->addWidget(item.Widget);
            continue;
        }
        if (!column || rows == kSmallRows) {
            if (column)
                column->addStretch(1);
            column = new QVBoxLayout;
            column->setSpacing(0);
            columns_->addLayout(column);
            rows = 0;
        }
        column->addWidget(item.Widget);
        ++rows;
    }
    if (column)
        column->addStretch(1);
    updateGeometry();
}

void RibbonGroup::SetOptionAction(QAction* action)
{
    // A null action is allowed and leaves the button hidden; a real one shows it only while
    // optionShown_ holds.
    optionButton_->setDefaultAction(action);
    if (action) {
        if (action->icon().isNull())
            action->setIcon(QIcon::fromTheme("document-properties"));
        ribbon_.RegisterAction(action);
    }
    optionButton_->setVisible(action && optionShown_);
}

void RibbonGroup::SetOptionIndicatorShown(bool shown)
{
    // The wish is stored even without an option action, so that SetOptionAction can follow it
    // later.
    optionShown_ = shown;
    optionButton_->setVisible(shown && optionButton_->defaultAction());
}

void RibbonGroup::SetCompactable(bool compactable)
{
    compactable_ = compactable;
    // A group that may no longer go compact is opened at once; the geometry update then lets the
    // page share out its width again.
    if (!compactable)
        SetCollapsed(false);
    updateGeometry();
}

QString RibbonGroup::Title() const
{
    return title_->text();
}

void RibbonGroup::SetTitle(const QString& title)
{
    if (title_->text() == title)
        return;
    title_->setText(title);
    collapsedButton_->setText(TwoLineCaption(title));
    updateGeometry();
}

QList<QAction*> RibbonGroup::GroupActions() const
{
    QList<QAction*> actions;
    for (const Item& item : items_) {
        if (item.Action && !item.Action->isSeparator())
            actions.append(item.Action);
    }
    return actions;
}

int RibbonGroup::FullWidth() const
{
    const QMargins margins = layout_->contentsMargins();
    // The columns are measured through their own layout, so the full width is still known while
    // content_ is hidden or sits in the drop-down. Arrange relies on this to compare both forms of
    // a compact group.
    return std::max(columns_->sizeHint().width(), titleRow_->sizeHint().width()) + margins.left() + margins.right();
}

int RibbonGroup::CollapsedWidth() const
{
    const QMargins margins = layout_->contentsMargins();
    return collapsedButton_->sizeHint().width() + margins.left() + margins.right();
}

QSize RibbonGroup::minimumSizeHint() const
{
    // Both forms take the full form's height, so that the ribbon keeps its height when groups go compact.
    const QMargins margins = layout_->contentsMargins();
    const int height =
        columns_->sizeHint().height() + titleRow_->sizeHint().height() + margins.top() + margins.bottom();
    // A compactable group reports its compact width as the minimum, which lets the layout press it
    // below its full width.
    return {compactable_ ? CollapsedWidth() : FullWidth(), height};
}

void RibbonGroup::SetCollapsed(bool collapsed)
{
    if (collapsed == collapsed_)
        return;
    // Hiding the drop-down first brings content_ back into the group through eventFilter. The
    // visibility set below then applies to content_ in its usual place.
    if (dropDown_ && dropDown_->isVisible())
        dropDown_->hide();
    collapsed_ = collapsed;
    content_->setVisible(!collapsed);
    titleRow_->setVisible(!collapsed);
    collapsedButton_->setVisible(collapsed);
}

void RibbonGroup::ApplyColours(const RibbonColours& colours)
{
    QPalette palette = title_->palette();
    // The title label draws with the PlaceholderText role, set in the constructor, so this is the
    // role that has to carry the colour.
    palette.setColor(QPalette::PlaceholderText, colours.GroupTitle);
    title_->setPalette(palette);
    if (dropDown_)
        dropDown_->setPalette(colours.Page);
}

void RibbonGroup::ShowDropDown()
{
    if (!dropDown_) {
        dropDown_ = new QFrame(this, Qt::Popup);
        dropDown_->setObjectName("frmGroupDropDown");
        dropDown_->setFrameShape(QFrame::StyledPanel);
        dropDown_->setAutoFillBackground(true);
        dropDown_->setPalette(ribbon_.Colours().Page);
        auto* layout = new QVBoxLayout(dropDown_);
        auto* title = new QLabel(Title(), dropDown_);
        title->setAlignment(Qt::AlignCenter);
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, ribbon_.Colours().GroupTitle);
        title->setPalette(palette);
        layout->addWidget(title);
        dropDown_->installEventFilter(this);
    }
    // The live content moves into the popup, so its buttons keep their state and connections.
    // Changing the parent hides a widget, hence the show() below, and the move must come before
    // DropBelow so that the popup is measured with its content.
    content_->setParent(dropDown_);
    static_cast<QVBoxLayout*>(dropDown_->layout())->insertWidget(0, content_, 1);
    content_->show();
    DropBelow(*dropDown_, *collapsedButton_);
    // The first button that can be used gets the focus, so that the keyboard works in the popup
    // straight away.
    for (auto* button : content_->findChildren<QToolButton*>()) {
        if (button->isVisibleTo(dropDown_) && button->isEnabled()) {
            button->setFocus(Qt::PopupFocusReason);
            break;
        }
    }
}

void RibbonGroup::ReturnContent()
{
    // Nothing to do when the content is already at home, so a further Hide event does no harm.
    if (content_->parent() == this)
        return;
    content_->setParent(this);
    layout_->insertWidget(0, content_, 1);
    // The change of parent hid the content. In the compact form it has to stay hidden, since
    // collapsedButton_ stands in its place.
    content_->setVisible(!collapsed_);
    collapsedButton_->setDown(false);
}

bool RibbonGroup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dropDown_ && event->type() == QEvent::Hide)
        ReturnContent();
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------------------
// RibbonPage

RibbonPage::RibbonPage(Ribbon& ribbon, QWidget* parent) : QWidget(parent), ribbon_(ribbon)
{
    layout_ = new QHBoxLayout(this);
    const int margin = style()->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, this) / 3;
    layout_->setContentsMargins(margin, margin, margin, margin);
    layout_->setSpacing(0);
    // This stretch stays the last item and pushes the groups to the left.
    layout_->addStretch(1);
}

RibbonGroup* RibbonPage::AddGroup(const QString& title, const QIcon& icon, const QString& objectName)
{
    auto* group = new RibbonGroup(ribbon_, title, icon, this);
    group->setObjectName(objectName);
    group->ApplyColours(ribbon_.Colours());
    QFrame* line = MakeLine(this, Qt::Vertical);
    // Inserting at count - 1 keeps the stretch last: with one group present the layout holds three
    // items, so the new group goes to 2 and its line to 3. groups_ and lines_ grow together, and
    // Arrange pairs them by index.
    layout_->insertWidget(layout_->count() - 1, group);
    layout_->insertWidget(layout_->count() - 1, line);
    groups_.append(group);
    lines_.append(line);
    return group;
}

QSize RibbonPage::minimumSizeHint() const
{
    // The page can always shrink to its compact form; what does not fit then is cut off at the right.
    return {0, QWidget::minimumSizeHint().height()};
}

void RibbonPage::Arrange()
{
    // Showing, hiding and collapsing below can lead to new layout work for this page; a nested
    // call returns here instead of planning on half-changed groups.
    if (arranging_)
        return;
    arranging_ = true;
    const QMargins margins = layout_->contentsMargins();
    const int available = width() - margins.left() - margins.right();
    // The plan is made on this list first and applied at the end, so a group that is marked
    // compact and then taken back does not flicker between its forms.
    QList<bool> collapse(groups_.size(), false);
    int total = 0;
    for (qsizetype index = 0; index < groups_.size(); ++index) {
        const bool shown = !groups_[index]->isHidden();
        lines_[index]->setVisible(shown);
        if (shown)
            total += groups_[index]->FullWidth() + lines_[index]->sizeHint().width();
    }
    // Groups go compact from the right until the page fits; a group whose compact form is no narrower stays whole.
    const auto saving = [this](qsizetype index) {
        return groups_[index]->FullWidth() - groups_[index]->CollapsedWidth();
    };
    for (qsizetype index = groups_.size() - 1; index >= 0 && total > available; --index) {
        RibbonGroup* group = groups_[index];
        // A hidden group must be passed over, because its width is not part of the total and
        // taking its saving off would make the total too small.
        if (group->isHidden() || !group->IsCompactable() || saving(index) <= 0)
            continue;
        collapse[index] = true;
        total -= saving(index);
    }
    // The room that the last groups to go compact left over takes back whole groups, from the left.
    for (qsizetype index = 0; index < groups_.size(); ++index) {
        // Say 500 is available and three groups take 200, 250 and 150, with savings of 120, 170
        // and 70. From the right, the third and second go compact: 600 - 70 - 170 = 360. Taking
        // back the second would need 530, which is too much, but the third fits with 430, so just
        // the second stays compact.
        if (collapse[index] && total + saving(index) <= available) {
            collapse[index] = false;
            total += saving(index);
        }
    }
    for (qsizetype index = 0; index < groups_.size(); ++index)
        groups_[index]->SetCollapsed(collapse[index]);
    arranging_ = false;
}

bool RibbonPage::event(QEvent* event)
{
    const bool result = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest) {
        Arrange();
        // The page stack does not pass a changed height on by itself: a group that hid its tallest buttons would
        // leave the ribbon as tall as before.
        if (const int height = sizeHint().height(); height != hintHeight_) {
            // The last height is remembered so that the parents are told only about a real change;
            // telling them on each layout request could bring on the next request without end.
            hintHeight_ = height;
            for (QWidget* widget = parentWidget(); widget && widget != &ribbon_; widget = widget->parentWidget())
                widget->updateGeometry();
            ribbon_.updateGeometry();
        }
    }
    return result;
}

void RibbonPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Arrange();
}

// ---------------------------------------------------------------------------------------------------------------
// Ribbon

Ribbon::Ribbon(QWidget* parent) : QWidget(parent)
{
    setObjectName("tmsToolbar");
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    bar_ = new QWidget(this);
    bar_->setObjectName("pnlRibbonBar");
    bar_->setAutoFillBackground(true);
    auto* barLayout = new QHBoxLayout(bar_);
    const int gap = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this);
    barLayout->setContentsMargins(gap / 2, gap / 2, gap / 2, 0);
    barLayout->setSpacing(gap / 2);

    fileMenu_ = new RibbonApplicationMenu(this);
    fileButton_ = new QToolButton(bar_);
    fileButton_->setObjectName("btnFileMenu");
    fileButton_->setText(tr("&File"));
    fileButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    fileButton_->setFocusPolicy(Qt::TabFocus);
    fileButton_->setAutoFillBackground(false);
    QFont bold = fileButton_->font();
    bold.setBold(true);
    fileButton_->setFont(bold);
    connect(fileButton_, &QToolButton::clicked, this, [this] { fileMenu_->PopUpBelow(*fileButton_); });
    barLayout->addWidget(fileButton_, 0, Qt::AlignBottom);

    tabs_ = new QTabBar(bar_);
    tabs_->setObjectName("tabsRibbon");
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    tabs_->setDocumentMode(true);
    tabs_->setUsesScrollButtons(true);
    tabs_->setElideMode(Qt::ElideNone);
    // This policy makes the tab bar's context menu out of its own actions, which is why
    // minimizeAction_ is added to tabs_ as well below.
    tabs_->setContextMenuPolicy(Qt::ActionsContextMenu);
    barLayout->addWidget(tabs_, 0, Qt::AlignBottom);
    barLayout->addStretch(1);

    // The quick access bar and the small buttons at the right sit on a strip of the page's colour, so that their
    // icons read well on every bar.
    quickArea_ = new QWidget(bar_);
    quickArea_->setObjectName("pnlQuickAccess");
    quickArea_->setAutoFillBackground(true);
    auto* quickLayout = new QHBoxLayout(quickArea_);
    quickLayout->setContentsMargins(gap / 2, 0, gap / 2, 0);
    quickLayout->setSpacing(0);
    barLayout->addWidget(quickArea_, 0, Qt::AlignVCenter);

    quickAccess_ = new QToolBar(quickArea_);
    quickAccess_->setObjectName("tmsQuickToolBar");
    quickAccess_->setMovable(false);
    quickAccess_->setFloatable(false);
    quickAccess_->setIconSize(QSize(SmallIconExtent(this), SmallIconExtent(this)));
    quickAccess_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    quickAccess_->setContextMenuPolicy(Qt::PreventContextMenu);
    quickLayout->addWidget(quickAccess_, 0, Qt::AlignVCenter);

    quickAccessMenu_ = new QMenu(this);
    quickAccessMenu_->setObjectName("popQuickToolbar");
    auto* customise = new QToolButton(quickArea_);
    customise->setObjectName("btnQuickToolbarMenu");
    customise->setAutoRaise(true);
    customise->setPopupMode(QToolButton::InstantPopup);
    customise->setMenu(quickAccessMenu_);
    customise->setToolTip(tr("Customize Quick Access Toolbar"));
    customise->setArrowType(Qt::DownArrow);
    customise->setToolButtonStyle(Qt::ToolButtonIconOnly);
    quickLayout->addWidget(customise, 0, Qt::AlignVCenter);

    minimizeAction_ = new QAction(tr("Minimize Ribbon"), this);
    minimizeAction_->setObjectName("ppiMinimizeRibbon");
    minimizeAction_->setCheckable(true);
    minimizeAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1));
    minimizeAction_->setIcon(QIcon::fromTheme("go-up"));
    connect(minimizeAction_, &QAction::toggled, this, [this](bool on) { SetMinimized(on); });
    // Attached to the ribbon itself, the action keeps its shortcut working while the pages are
    // hidden.
    addAction(minimizeAction_);
    tabs_->addAction(minimizeAction_);
    auto* minimizeButton = new QToolButton(quickArea_);
    minimizeButton->setObjectName("btnMinimizeRibbon");
    minimizeButton->setAutoRaise(true);
    minimizeButton->setDefaultAction(minimizeAction_);
    minimizeButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    minimizeButton->setIconSize(quickAccess_->iconSize());
    minimizeButton->setToolTip(ToolTipOf(minimizeAction_));
    quickLayout->addWidget(minimizeButton, 0, Qt::AlignVCenter);

    helpAction_ = new QAction(QIcon::fromTheme("help-contents"), tr("Help"), this);
    helpAction_->setObjectName("actRibbonHelp");
    helpButton_ = new QToolButton(quickArea_);
    helpButton_->setObjectName("tmsToolbarHelp");
    helpButton_->setAutoRaise(true);
    helpButton_->setDefaultAction(helpAction_);
    helpButton_->setIconSize(quickAccess_->iconSize());
    quickLayout->addWidget(helpButton_, 0, Qt::AlignVCenter);

    pageArea_ = new QWidget(this);
    pageArea_->setObjectName("pnlRibbonPages");
    pageArea_->setAutoFillBackground(true);
    auto* pageLayout = new QVBoxLayout(pageArea_);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    stack_ = new QStackedWidget(pageArea_);
    pageLayout->addWidget(stack_);
    pageLayout->addWidget(MakeLine(pageArea_, Qt::Horizontal));

    root->addWidget(bar_);
    root->addWidget(pageArea_);

    // A tab, its page in the stack and its entry in pages_ share one index; AddPage keeps the
    // three in the same order.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0)
            stack_->setCurrentIndex(index);
    });
    // While the ribbon is minimised, a click on a tab opens its page as a drop-down. The tab is
    // made current first, so that the stack already shows the clicked page when it moves into the
    // popup.
    connect(tabs_, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0 && IsMinimized()) {
            tabs_->setCurrentIndex(index);
            ShowPageDropDown();
        }
    });
    connect(tabs_, &QTabBar::tabBarDoubleClicked, this, [this] { minimizeAction_->toggle(); });

    keyTips_ = new RibbonKeyTips(*this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Comes last, because it colours widgets that are created above.
    ApplyStyle();
}

Ribbon::~Ribbon()
{
    // Child widgets are deleted by the base class after this body, so keyTips_, which was given a
    // reference to the ribbon, goes while they still exist.
    delete keyTips_;
}

RibbonPage* Ribbon::AddPage(const QString& title, const QString& objectName)
{
    auto* page = new RibbonPage(*this, stack_);
    page->setObjectName(objectName);
    // The page enters the stack and the list before its tab is added: the first tab becomes
    // current at once, and currentChanged then asks the stack for index 0.
    stack_->addWidget(page);
    pages_.append(page);
    tabs_->addTab(title);
    return page;
}

RibbonPage* Ribbon::CurrentPage() const
{
    const int index = tabs_->currentIndex();
    return index >= 0 && index < pages_.size() ? pages_[index] : nullptr;
}

void Ribbon::SetCurrentPage(RibbonPage* page)
{
    const auto index = static_cast<int>(pages_.indexOf(page));
    // A page that is not in the list gives -1 and is ignored, and so is one whose tab is hidden.
    if (index >= 0 && tabs_->isTabVisible(index))
        tabs_->setCurrentIndex(index);
}

void Ribbon::SetPageVisible(RibbonPage* page, bool visible)
{
    const auto index = static_cast<int>(pages_.indexOf(page));
    if (index < 0 || tabs_->isTabVisible(index) == visible)
        return;
    // Hiding the current tab makes the bar choose a neighbour at once, so whether it was current is taken first.
    const bool wasCurrent = tabs_->currentIndex() == index;
    tabs_->setTabVisible(index, visible);
    // The bar's room follows the tabs it shows, so that a page shown later does not push the others behind the
    // scroll buttons.
    tabs_->updateGeometry();
    bar_->layout()->invalidate();
    if (!visible && wasCurrent) {
        // The leftmost visible tab replaces the neighbour that the bar chose: hiding the current
        // tab 2 leads to tab 0 if that is visible. With no visible tab left, the loop changes
        // nothing.
        for (int other = 0; other < tabs_->count(); ++other) {
            if (tabs_->isTabVisible(other)) {
                tabs_->setCurrentIndex(other);
                break;
            }
        }
    }
}

bool Ribbon::IsPageVisible(RibbonPage* page) const
{
    const auto index = static_cast<int>(pages_.indexOf(page));
    return index >= 0 && tabs_->isTabVisible(index);
}

void Ribbon::SetMinimized(bool minimized)
{
    // A direct call sets the action, whose toggled signal calls this method again. The inner call
    // finds the state equal and does the work, and the outer one then repeats it without effect.
    if (minimizeAction_->isChecked() != minimized)
        minimizeAction_->setChecked(minimized);
    // An open page drop-down holds the stack, so it is closed first and the stack returns to
    // pageArea_ before that is shown or hidden.
    CloseDropDowns();
    pageArea_->setVisible(!minimized);
    minimizeAction_->setIcon(QIcon::fromTheme(minimized ? "go-down" : "go-up"));
}

bool Ribbon::IsMinimized() const
{
    return minimizeAction_->isChecked();
}

void Ribbon::ShowPageDropDown()
{
    if (!pageDropDown_) {
        pageDropDown_ = new QFrame(this, Qt::Popup);
        pageDropDown_->setObjectName("frmPageDropDown");
        pageDropDown_->setFrameShape(QFrame::StyledPanel);
        pageDropDown_->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(pageDropDown_);
        layout->setContentsMargins(0, 0, 0, 0);
        pageDropDown_->installEventFilter(this);
    }
    pageDropDown_->setPalette(colours_.Page);
    // The whole stack moves into the popup and is hidden by the change of parent, hence the
    // show(). The width is fixed to the ribbon's before DropBelow, which sizes and places the
    // popup.
    stack_->setParent(pageDropDown_);
    pageDropDown_->layout()->addWidget(stack_);
    stack_->show();
    pageDropDown_->setFixedWidth(width());
    DropBelow(*pageDropDown_, *bar_);
}

void Ribbon::ReturnPages()
{
    if (stack_->parent() == pageArea_)
        return;
    stack_->setParent(pageArea_);
    // Position 0 puts the stack back above the separating line, which stayed in the layout.
    static_cast<QVBoxLayout*>(pageArea_->layout())->insertWidget(0, stack_);
    stack_->show();
}

void Ribbon::CloseDropDowns()
{
    if (pageDropDown_ && pageDropDown_->isVisible())
        pageDropDown_->hide();
    for (RibbonPage* page : pages_) {
        for (RibbonGroup* group : page->Groups()) {
            if (group->CollapsedButton()->isDown())
                group->CollapsedButton()->setDown(false);
        }
    }
    // A group's drop-down is recognised by the object name that ShowDropDown gives it, so other
    // popups, such as menus, stay open. Hiding it sends the content back to its group.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        if (popup->objectName() == "frmGroupDropDown")
            popup->hide();
    }
}

bool Ribbon::eventFilter(QObject* watched, QEvent* event)
{
    // The popup also closes by itself when the user clicks elsewhere, so the return hangs on its
    // Hide event rather than on CloseDropDowns.
    if (watched == pageDropDown_ && event->type() == QEvent::Hide)
        ReturnPages();
    return QWidget::eventFilter(watched, event);
}

void Ribbon::SetStyle(RibbonStyle style)
{
    style_ = style;
    ApplyStyle();
}

void Ribbon::SetOptionIndicatorsShown(bool shown)
{
    for (RibbonPage* page : pages_) {
        for (RibbonGroup* group : page->Groups())
            group->SetOptionIndicatorShown(shown);
    }
}

void Ribbon::RegisterAction(QAction* action)
{
    // An action attached to the ribbon can answer its shortcut even while its button lies on a
    // page that is not showing. The check keeps an action used in several places from being added
    // again.
    if (!actions().contains(action))
        addAction(action);
}

void Ribbon::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::StyleChange)
        ApplyStyle();
}

void Ribbon::ApplyStyle()
{
    // Setting palettes below can send change events that lead back here; the flag ends such a
    // nested call.
    if (applying_)
        return;
    applying_ = true;
    // The colours are stored before they are handed out, because groups and drop-downs made later
    // read them from colours_ too.
    colours_ = ColoursOfRibbonStyle(style_, QApplication::palette());
    bar_->setPalette(colours_.Bar);
    pageArea_->setPalette(colours_.Page);
    quickArea_->setPalette(colours_.Page);
    if (pageDropDown_)
        pageDropDown_->setPalette(colours_.Page);
    QPalette accent = colours_.Bar;
    // The disabled colours are left as the bar has them.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        accent.setColor(group, QPalette::Button, colours_.Accent);
        accent.setColor(group, QPalette::ButtonText, Qt::white);
        accent.setColor(group, QPalette::Window, colours_.Accent);
    }
    fileButton_->setPalette(accent);
    for (RibbonPage* page : pages_) {
        for (RibbonGroup* group : page->Groups())
            group->ApplyColours(colours_);
    }
    fileMenu_->ApplyColours(colours_);
    applying_ = false;
}

void SetupToolbarPager(Ribbon& ribbon, bool keepOptionIndicators)
{
    // Starts on the first page whose tab is visible; if there is none, the current page stays as
    // it is.
    for (RibbonPage* page : ribbon.Pages()) {
        if (ribbon.IsPageVisible(page)) {
            ribbon.SetCurrentPage(page);
            break;
        }
    }
    ribbon.SetOptionIndicatorsShown(keepOptionIndicators);
}
