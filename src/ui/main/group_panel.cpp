/*
 * Filters the member table by the groups checked in a tree. A check change starts a short timer,
 * its end posts a display refresh to the window, and SetGroupFilter turns the checks into a mark
 * on the matching members and a filter on that mark. With immediate application off, a button
 * starts the search instead, and whether this button is hidden serves as the test for the mode.
 * The filter last applied is remembered, so that MarkCurrentMember can correct the mark of a
 * single member without a new search.
 */
#include "ui/main/group_panel.h"

#include "app/program_settings.h"
#include "database/data_module.h"
#include "database/member_sql_updates.h"
#include "database/search_state.h"
#include "database/tables/member_table.h"
#include "foundation/debug_log.h"
#include "foundation/hourglass.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "members/group_filter.h"
#include "members/group_names.h"
#include "members/group_tree.h"
#include "members/member_groups.h"
#include "members/member_search.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/group_check_tree.h"
#include "ui/controls/icons.h"
#include "ui/controls/link_label.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/display_mode.h"
#include "ui/main/display_modes.h"
#include "ui/main/main_window.h"
#include "ui/main/member_grid.h"
#include "ui/main/window_state.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>

namespace {

/// The filter values of the group selection; no member carries the marker -12345.
constexpr char kNobodyFilter[] = "%s=-12345";
constexpr char kEverybodyFilter[] = "%s<>-12345";
// Stands in for the list of group numbers when all are checked. A real list consists of digits and
// commas, so the two cannot be confused.
constexpr char kAllGroupsList[] = "ALL GROUPS";
constexpr int kFilterDelayMs = 750;
// These are the positions in the combo box, so they must match the order in which the constructor
// adds the two items.
constexpr int kShowItem = 0;
constexpr int kHideItem = 1;

qint64 Tick()
{
    return Now().MSecs();
}

/// Hands the tree's keys, mouse and drag events to the panel before the tree sees them.
class GroupTreeEvents : public QObject {
public:
    GroupTreeEvents(QObject* parent, std::function<bool(QEvent&)> handler)
        : QObject(parent), m_handler(std::move(handler))
    {
    }

protected:
    // When the handler returns true the tree never sees the event; otherwise it is treated as
    // usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_handler(*event))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QEvent&)> m_handler;
};

}  // namespace

struct GroupPanel::State {
    QWidget* Panel = nullptr;
    TVtjvCheckTreeView* Tree = nullptr;
    QComboBox* Combo = nullptr;
    QPushButton* Button = nullptr;
    TLinkLabel* SelectAll = nullptr;
    TLinkLabel* DeselectAll = nullptr;
    QTimer* FilterTimer = nullptr;
    QObject* Keys = nullptr;
    std::unique_ptr<CheckTreeGroupView> View;
    // Made in Build, and null until then.
    GroupTreeMouse* Mouse = nullptr;
    bool OnLeft = false;
    bool ApplyImmediately = true;
    // True from the end of the timer until the posted refresh runs or SetGroupFilter makes it
    // needless.
    bool RefreshPending = false;
    /// The group list that the members are filtered by now, and the mark of its members.
    QString AppliedList;
    // Stays 0 when all groups or none are chosen, since such a filter needs no marked members.
    int AppliedMarker = 0;
};

GroupPanel::GroupPanel(MainWindow& window) : m_window(window), m_state(std::make_unique<State>())
{
    State& s = *m_state;
    s.Panel = new QWidget;
    s.Panel->setObjectName("pnlGroups");
    s.Tree = new TVtjvCheckTreeView(s.Panel);
    s.Tree->setObjectName("trvShowGroups");
    s.Tree->setHeaderHidden(true);
    s.Tree->setRootIsDecorated(false);
    s.Tree->setContextMenuPolicy(Qt::CustomContextMenu);
    s.Tree->setItemDelegate(new GroupCountDelegate(s.Tree));
    s.Combo = new QComboBox(s.Panel);
    s.Combo->setObjectName("cmbGroupSearch");
    // Its two choices are read whole.
    s.Combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    s.Combo->addItem(ListIcon(ImageList::Toolbar16, 95), "Show Members of Groups");
    s.Combo->addItem(ListIcon(ImageList::Toolbar16, 162), "Hide Members of Groups");
    s.Button = new QPushButton("Search Groups", s.Panel);
    s.Button->setObjectName("btnShowGroups");
    s.SelectAll = new TLinkLabel("Select All", s.Panel);
    s.SelectAll->setObjectName("lnkGroupsSelectAll");
    s.DeselectAll = new TLinkLabel("Deselect All", s.Panel);
    s.DeselectAll->setObjectName("lnkGroupsDeselectAll");
    s.FilterTimer = new QTimer(s.Panel);
    s.FilterTimer->setObjectName("tmrUpdateFilter");
    // A single shot that each check change starts anew, so a run of quick clicks leads to one
    // refresh.
    s.FilterTimer->setSingleShot(true);
    s.FilterTimer->setInterval(kFilterDelayMs);
    s.View = std::make_unique<CheckTreeGroupView>(*s.Tree);
}

GroupPanel::~GroupPanel()
{
    // Cleared only if it is still this panel's view, so that a view registered by someone else
    // stays in place.
    if (Instance<MainGroupTree>().View == m_state->View.get())
        Instance<MainGroupTree>().View = nullptr;
    // The panel goes with this part, so that nothing it sends during the window's teardown reaches the part.
    delete m_state->Panel;
}

void GroupPanel::Build()
{
    State& s = *m_state;
    // The group commands find their tree through this shared entry.
    Instance<MainGroupTree>().View = s.View.get();

    const TProgramSettings& settings = Instance<TProgramSettings>();
    // This and the side must be read before MakeLayout, which places the widgets and shows or
    // hides the button by them.
    s.ApplyImmediately = settings.AutomaticSearching;
    s.OnLeft = settings.GroupSearchPanelOnLeft;
    SetGroupTreeCascades(settings.CascadeGroupSelection);
    MakeLayout();

    // Holding Shift while clicking forces the members to be marked again, even if the same groups
    // were marked before.
    QObject::connect(s.Button, &QPushButton::clicked, s.Panel,
                     [this] { SearchGroups(QApplication::keyboardModifiers() & Qt::ShiftModifier); });
    QObject::connect(s.Combo, &QComboBox::currentIndexChanged, s.Panel, [this] {
        // With the button in use, the new choice only makes it available; otherwise the choice
        // takes effect at once.
        if (!m_state->Button->isHidden())
            m_state->Button->setEnabled(true);
        else
            m_window.Display().UpdateDisplay(true, false);
    });
    QObject::connect(s.SelectAll, &TLinkLabel::Clicked, s.Panel, [this] { SelectAllGroups(); });
    QObject::connect(s.DeselectAll, &TLinkLabel::Clicked, s.Panel, [this] { DeselectAllGroups(); });
    QObject::connect(s.Tree, &TVtjvCheckTreeView::NodeCheckedChange, s.Panel, [this] { NodeCheckedChange(); });
    QObject::connect(s.Tree, &QTreeWidget::itemClicked, s.Panel, [this] { NoteTreeClick(); });
    QObject::connect(s.Tree, &QTreeWidget::itemDoubleClicked, s.Panel, [this] { TreeDoubleClick(); });
    QObject::connect(s.FilterTimer, &QTimer::timeout, s.Panel, [this] { UpdateFilterTimer(); });
    QObject::connect(s.Tree, &QWidget::customContextMenuRequested, s.Panel, [this](const QPoint& point) {
        QMenu menu;
        for (const GroupTreeMenuItem& item :
             GroupTreeMenuItems(m_state->Tree->Selected() != nullptr, m_state->Tree->AllowGrayed, true)) {
            if (item.Caption.isEmpty()) {
                menu.addSeparator();
                continue;
            }
            QAction* entry = menu.addAction(ListIcon(ImageList::Toolbar16, item.ImageIndex), item.Caption);
            QAction* command = m_window.Actions().Action(item.Action);
            // An entry is enabled only when the menu rules and the window's action both allow it.
            // A name without an action gives a disabled entry.
            entry->setEnabled(item.Enabled && command && command->isEnabled());
            // The entry triggers the window's own action, so the menu and the other places of a
            // command run the same handler.
            if (command)
                QObject::connect(entry, &QAction::triggered, command, &QAction::trigger);
        }
        menu.exec(m_state->Tree->viewport()->mapToGlobal(point));
    });
    s.Keys = new GroupTreeEvents(s.Panel, [this](QEvent& event) {
        // Only key presses are examined; for other events the test is false and the tree gets
        // them.
        return event.type() == QEvent::KeyPress && TreeKey(static_cast<QKeyEvent&>(event));
    });
    s.Tree->installEventFilter(s.Keys);
    // The reload is posted rather than called, so that the tree is not refilled in the middle of
    // the mouse handling that asked for it.
    s.Mouse = new GroupTreeMouse(*s.Tree, [this] { m_window.Post([this] { ReloadGroupTree(); }); });

    // Covers a database that was opened before this part was connected.
    if (dmQV().DatabaseOpen)
        ReloadGroupTree();
}

void GroupPanel::MakeLayout()
{
    State& s = *m_state;
    // A widget takes no second layout, so the old one has to go first. Its widgets belong to the
    // panel and survive; the nested layouts are deleted with it.
    delete s.Panel->layout();
    auto* links = new QHBoxLayout;
    links->setSpacing(8);
    links->addStretch(1);
    links->addWidget(s.SelectAll);
    links->addWidget(s.DeselectAll);
    auto* button = new QHBoxLayout;
    button->addStretch(1);
    button->addWidget(s.Button);
    if (s.OnLeft) {
        // Down the side of the grid: the choice, the groups, and under them the links and the button.
        auto* column = new QVBoxLayout(s.Panel);
        column->setContentsMargins(4, 4, 4, 4);
        column->setSpacing(6);
        column->addWidget(s.Combo);
        column->addWidget(s.Tree, 1);
        column->addLayout(links);
        column->addLayout(button);
    } else {
        // Across the top: the groups take the width, and the choice, the links and the button stand at their right.
        auto* row = new QHBoxLayout(s.Panel);
        row->setContentsMargins(4, 4, 4, 4);
        row->setSpacing(8);
        row->addWidget(s.Tree, 1);
        auto* side = new QVBoxLayout;
        side->setSpacing(6);
        side->addWidget(s.Combo);
        side->addLayout(links);
        side->addStretch(1);
        side->addLayout(button);
        row->addLayout(side);
    }
    s.Tree->setMaximumWidth(QWIDGETSIZE_MAX);
    s.Button->setVisible(!s.ApplyImmediately);
}

QWidget* GroupPanel::Widget() const
{
    return m_state->Panel;
}

TVtjvCheckTreeView* GroupPanel::TreeView() const
{
    return m_state->Tree;
}

QComboBox* GroupPanel::ShowHideCombo() const
{
    return m_state->Combo;
}

QPushButton* GroupPanel::SearchGroupsButton() const
{
    return m_state->Button;
}

// Collects the checked groups, has their members marked, and sets the table's filter to that mark.
// The result is false when the marking was stopped or failed; groupCount then still holds the
// number of groups counted so far.
bool GroupPanel::SetGroupFilter(int& groupCount, bool useSelectedGroup)
{
    constexpr char kTag[] = "SetGroupFilter";
    State& s = *m_state;
    AddToDebugLog(kTag, "Start");
    // The filter that a check change waits for is the one made now.
    s.FilterTimer->stop();
    s.RefreshPending = false;
    const auto hourglass = ShowHourglass();
    // The button stays off until the selection changes again, because the filter made here already
    // answers the present one.
    s.Button->setEnabled(false);
    groupCount = 0;
    bool result = true;
    try {
        QStringList ids;
        bool allChecked = true;
        const QList<TVtjvTreeNode*> nodes = s.Tree->Nodes();
        for (TVtjvTreeNode* node : nodes) {
            // Only a full check counts; a partly checked group is treated like an unchecked one.
            // With groups 3, 5 and 8, and 3 and 8 checked, the list is "3,8", the count 2 and
            // allChecked false. An empty tree leaves allChecked true, so it counts as all groups
            // with a count of 0.
            if (s.Tree->GetNodeCheckState(node) == kChecked) {
                ids << QString::number(node->Id());
                ++groupCount;
            } else {
                allChecked = false;
            }
        }
        if (ids.isEmpty() && useSelectedGroup)
            if (TVtjvTreeNode* selected = s.Tree->Selected()) {
                // The selected group alone, without its sub-groups.
                s.Tree->SetNodeChecked(selected, true, true);
                ids << QString::number(selected->Id());
                groupCount = 1;
                // The loop found nothing checked, so all groups are covered only if the selected
                // one is the sole group.
                allChecked = nodes.size() == 1;
            }
        const QString list = allChecked ? QString(kAllGroupsList) : ids.join(',');

        int marker = 0;
        const bool someGroups = list != kAllGroupsList && !list.isEmpty();
        if (someGroups) {
            TGroupNameCache& cache = GroupSelectionCache();
            // The members already carry the mark for this very list, so the slow marking is left
            // out. SearchGroups clears the cache to force it.
            if (cache.MatchesName(list) && cache.Index >= 0) {
                marker = cache.Index;
            } else {
                marker = GetContactsMatchingGroup(list);
                if (marker == -1) {
                    // A marking that the user stopped, by a new selection or Cancel, is no error: the filter
                    // stays as it was.
                    if (Search().Aborted || ProcessingCancelled()) {
                        AddToDebugLog(kTag, "Marking stopped");
                        result = false;
                        AddToDebugLog(kTag, "End, GroupCount: %d", groupCount);
                        // Returns before the table's filter and the remembered list are touched,
                        // so both still describe the previous selection.
                        return result;
                    }
                    throw EError("SQL Error");
                }
            }
        }

        const QString field = QStringLiteral("\"GroupHit\"");
        const bool show = ShowMembersOfGroups();
        QString filter;
        // Groups "3,8" with mark 7 give "GroupHit"=7 to show their members and "GroupHit"<>7 to
        // hide them. The two ends need no mark: showing all groups or hiding none matches
        // everybody, and showing none or hiding all matches nobody.
        if (list == kAllGroupsList)
            filter = Format(show ? kEverybodyFilter : kNobodyFilter, field);
        else if (list.isEmpty())
            filter = Format(show ? kNobodyFilter : kEverybodyFilter, field);
        else
            filter = Format(show ? "%s=%d" : "%s<>%d", field, marker);

        AddToDebugLog(kTag, "Start, Filter: %s", filter);
        Table& members = dmQV().tblMain;
        members.SetFilter(filter);
        members.SetFiltered(true);
        LogFilterOptimization(members);
        AddToDebugLog(kTag, "Refresh Table");
        members.Refresh();
        // Written only once the refresh has succeeded. The ending tells hiding from showing;
        // MarkCurrentMember cuts it off again at the slash.
        s.AppliedList = list + (show ? "" : "/hide");
        s.AppliedMarker = marker;
    } catch (const std::exception& error) {
        ShowError(QString("An error was encountered performing your group selection: ") + error.what());
        result = false;
    }
    AddToDebugLog(kTag, "End, GroupCount: %d", groupCount);
    return result;
}

// Brings the current member's mark in line with its groups, so that the active filter judges it
// correctly after a change without marking the whole table again.
void GroupPanel::MarkCurrentMember()
{
    const State& s = *m_state;
    if (s.AppliedMarker <= 0)
        return;
    // From "3,8/hide" this takes "3,8" and then the entries "3" and "8". Whole entries are
    // compared, so group 3 does not match 38.
    const QStringList marked = s.AppliedList.section('/', 0, 0).split(',');
    Table& members = dmQV().tblMain;
    bool inMarkedGroup = false;
    for (const int group : GetMemberGroupIDList(members.Get(Member::Index)))
        inMarkedGroup = inMarkedGroup || marked.contains(QString::number(group));
    // A member outside the groups gets 0. With mark 7 it drops out of a "=7" filter and remains in
    // a "<>7" filter.
    const int mark = inMarkedGroup ? s.AppliedMarker : 0;
    // An unchanged mark is not written, which spares the table a needless edit.
    if (members.Get(Member::GroupHit) == mark)
        return;
    // A record that is already being edited keeps its edit open, and posting it stays with whoever
    // began it. Otherwise the edit is opened and posted here.
    const bool editing = members.State() == CursorState::Edit || members.State() == CursorState::Insert;
    if (!editing)
        members.Edit();
    members.Set(Member::GroupHit, mark);
    if (!editing)
        members.Post();
}

bool GroupPanel::ShowMembersOfGroups() const
{
    // Any position other than the hide item counts as showing, including a combo box with nothing
    // selected.
    return m_state->Combo->currentIndex() != kHideItem;
}

void GroupPanel::SetShowMembersOfGroups(bool show)
{
    // Selecting the item runs its change handler; choosing the same item again must too.
    const int item = show ? kShowItem : kHideItem;
    if (m_state->Combo->currentIndex() == item)
        Q_EMIT m_state->Combo->currentIndexChanged(item);
    else
        m_state->Combo->setCurrentIndex(item);
}

void GroupPanel::ShowGroupMembers(const QString& groupNames, bool hide)
{
    m_window.Display().SelectDisplayMode(dmGroups, {}, false);
    // Setting the choice below must not run the combo's handler, which could refresh the display
    // on its own; the one refresh comes at the end, when checks and choice agree.
    const QSignalBlocker blocker(m_state->Combo);
    ReloadGroupTree();
    // The reload carries the old checks over, so they are cleared before the named groups are
    // checked.
    m_state->Tree->UncheckAll();
    m_state->Tree->SetCheckedFromText(groupNames, ',', true);
    m_state->Combo->setCurrentIndex(hide ? kHideItem : kShowItem);
    m_window.Display().UpdateDisplay(true, false);
}

int GroupPanel::GetCheckedGroupNames(QString& names) const
{
    return m_state->Tree->GetCheckedText(',', names);
}

void GroupPanel::ReloadGroupTree()
{
    State& s = *m_state;
    if (!dmQV().DatabaseOpen) {
        s.Tree->clear();
        return;
    }
    // The names checked now are read before the tree is refilled and handed to the filling, so
    // that a reload does not lose the user's selection.
    FillGroupCheckTree(*s.Tree, s.Tree->CheckedText(','));
    EnableSearchButton();
}

void GroupPanel::SetGroupPanelOnLeft(bool onLeft)
{
    State& s = *m_state;
    s.OnLeft = onLeft;
    // The panel's own layout first: its smallest size decides what the splitter can give it.
    MakeLayout();
    TProgramSettings& settings = Instance<TProgramSettings>();
    settings.GroupSearchPanelOnLeft = onLeft;
    QSplitter* splitter = m_window.Members().GroupSplitter();
    if (splitter) {
        const QWidget* page = m_window.Page(ModePage::MailingList);
        // A page that has no size yet is taken as 800 by 600, so that the shares below give usable
        // numbers.
        const int pageWidth = page && page->width() > 0 ? page->width() : 800;
        const int pageHeight = page && page->height() > 0 ? page->height() : 600;
        const int total = onLeft ? pageWidth : pageHeight;
        int size = onLeft ? settings.GroupSearchPanelWidth : settings.GroupSearchPanelHeight;
        const int defaultSize =
            onLeft ? std::min(qRound(pageWidth * 0.25), 280) : std::min(qRound(pageHeight * 0.3), 200);
        // A saved size under 10 counts as not set. On the left of a page 1000 wide the default is
        // min(250, 280) = 250, giving 250 and 750. A saved width of 900 is cut to 67 percent,
        // giving 670 and 330, so the grid keeps some room.
        if (size < 10)
            size = defaultSize;
        size = std::min(size, static_cast<int>(total * 0.67));
        splitter->setOrientation(onLeft ? Qt::Horizontal : Qt::Vertical);
        splitter->setHandleWidth(4);
        // Handle 1 is the one between the first two panes; Qt keeps handle 0 hidden.
        if (QSplitterHandle* handle = splitter->handle(1))
            handle->setCursor(onLeft ? Qt::SplitHCursor : Qt::SplitVCursor);
        splitter->setSizes({size, std::max(total - size, 1)});
    }
}

bool GroupPanel::GroupPanelOnLeft() const
{
    return m_state->OnLeft;
}

bool GroupPanel::GroupsApplyImmediately() const
{
    return m_state->ApplyImmediately;
}

void GroupPanel::SetGroupsApplyImmediately(bool immediately)
{
    m_state->ApplyImmediately = immediately;
    // The other methods read the mode from the button's visibility, so it has to change together
    // with the flag.
    m_state->Button->setVisible(!immediately);
    MakeLayout();
}

bool GroupPanel::GroupTreeCascades() const
{
    return m_state->Tree->CascadeLevels != 0;
}

void GroupPanel::SetGroupTreeCascades(bool cascades)
{
    // The value -1 switches cascading on and 0 switches it off; GroupTreeCascades takes any value
    // but 0 as on.
    m_state->Tree->CascadeLevels = cascades ? -1 : 0;
}

// Only redraws what the tree holds, and only while the groups mode is on; ReloadGroupTree is the
// way to get new contents.
void GroupPanel::RepaintGroupTree()
{
    if (m_window.Display().GetDisplayMode() == dmGroups)
        m_state->Tree->viewport()->update();
}

// Settles a selection that is not applied yet. A running timer is ended early and its refresh
// posted without a question; in button mode the user is asked, provided that the button is
// available and something is checked.
void GroupPanel::ApplyPendingGroupSelection()
{
    State& s = *m_state;
    if (s.FilterTimer->isActive()) {
        s.FilterTimer->stop();
        UpdateFilterTimer();
        return;
    }
    if (m_window.Display().GetDisplayMode() != dmGroups || s.Button->isHidden() || !s.Button->isEnabled())
        return;
    const QString checked = s.Tree->CheckedText(',');
    if (checked.isEmpty())
        return;
    if (Confirm("You have not yet displayed the selected groups. Do you want to do this now?"))
        SearchGroups(false);
}

bool GroupPanel::FilterRefreshPending() const
{
    // Covers both stages of the wait: the running timer, and the refresh that is posted but has
    // not run.
    return m_state->RefreshPending || m_state->FilterTimer->isActive();
}

void GroupPanel::SearchGroups(bool forceMarking)
{
    constexpr char kTag[] = "btnShowGroupsClick";
    AddToDebugLog(kTag, "Start");
    // Comes before the display update, so that a search still running for the older selection is
    // given up.
    SetSearchCancelled(true, false);
    m_window.State().NoteUserActivity();
    // Without a remembered list SetGroupFilter cannot reuse the old marks and has to mark the
    // members again.
    if (forceMarking)
        GroupSelectionCache().Clear();
    m_window.Display().UpdateDisplay(true, true);
    AddToDebugLog(kTag, "End");
}

void GroupPanel::SelectAllGroups()
{
    m_state->Tree->CheckAll(false);
}

void GroupPanel::DeselectAllGroups()
{
    m_state->Tree->UncheckAll();
}

void GroupPanel::NoteTreeClick()
{
    m_window.State().NoteUserActivity();
    EnableSearchButton();
}

void GroupPanel::EnableSearchButton()
{
    State& s = *m_state;
    // With immediate application the button is hidden and its state is left alone.
    if (!s.ApplyImmediately)
        s.Button->setEnabled(s.Tree->HasChecked(true));
}

void GroupPanel::NodeCheckedChange()
{
    State& s = *m_state;
    NoteTreeClick();
    // NoteTreeClick has just set the button by the checks. If it is shown and enabled, the change
    // waits for a click. If nothing is checked it is disabled, and the timer applies the emptied
    // selection by itself.
    if (!s.Button->isHidden() && s.Button->isEnabled())
        return;
    SetSearchCancelled(true, false);
    // Starting a running timer begins its 750 ms anew: changes at 0, 300 and 600 ms lead to one
    // timeout at 1350 ms.
    s.FilterTimer->start();
    AddToDebugLog("cbxShowGroupsClick", "Start Update Timer");
}

void GroupPanel::UpdateFilterTimer()
{
    // Quick check changes end here once: the display is refreshed when the window is idle again.
    m_state->FilterTimer->stop();
    m_state->RefreshPending = true;
    m_window.Post([this] {
        // A SetGroupFilter in the meantime, or an earlier posted call, has cleared the flag, and
        // the refresh would only repeat its work.
        if (!m_state->RefreshPending)
            return;
        m_state->RefreshPending = false;
        // The database may have been closed between the posting and this call.
        if (!dmQV().DatabaseOpen)
            return;
        AddToDebugLog("DoIdle", "UpdateFilter!");
        m_window.Display().UpdateDisplay(true, false);
        AddToDebugLog("DoIdle", "UpdateFilter done");
    });
}

void GroupPanel::TreeDoubleClick()
{
    State& s = *m_state;
    TVtjvTreeNode* node = s.Tree->Selected();
    s.Mouse->Drag().DoubleClick(Tick());
    // A group with sub-groups is not checked by a double click; only one without children is.
    if (!node || node->childCount() > 0)
        return;
    s.Tree->CheckNode(node, true);
    // In button mode the double click searches at once, without the button. Otherwise it takes the
    // same way through the timer as a single check.
    if (!s.Button->isHidden())
        SearchGroups(false);
    else
        NodeCheckedChange();
    s.Mouse->Drag().Reset(true, Tick());
}

// True means that the key is used up and the tree does not see it.
bool GroupPanel::TreeKey(QKeyEvent& event)
{
    const char* action = nullptr;
    switch (GroupTreeKey(event.key(), static_cast<int>(event.modifiers()))) {
    case GroupTreeKeyCommand::CheckAll: m_state->Tree->CheckAll(true); return true;
    case GroupTreeKeyCommand::EditGroup: action = "actEditGroup"; break;
    case GroupTreeKeyCommand::DeleteGroup: action = "actDeleteGroup"; break;
    case GroupTreeKeyCommand::None: return false;
    }
    // A missing or disabled command does nothing, but the key still counts as handled.
    if (QAction* command = m_window.Actions().Action(action); command && command->isEnabled())
        command->trigger();
    return true;
}

void GroupPanel::FillGroupTree()
{
    ReloadGroupTree();
}
