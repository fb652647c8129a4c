/*
 * Builds the group tree as plain data and answers what a window needs to know about it, without a
 * widget. Filling reads the groups from the shared cursor into a flat list, nests them pass by
 * pass under parents already placed, and then sorts and expands the nodes. Flattened into lines
 * with a depth, the nodes serve the export and the search by name. A drop takes two calls in
 * order, CanDropGroup and then MoveGroupsUnder, because the second has no circle test of its own.
 */
#include "members/group_tree.h"

#include "database/data_module.h"
#include "database/database_info.h"
#include "database/record_accessors.h"
#include "database/tables/group_table.h"
#include "database/tables/member_table.h"
#include "foundation/date_routines.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/splash_screen.h"
#include "foundation/text.h"
#include "members/group_counts.h"
#include "members/group_editing.h"
#include "members/group_information.h"
#include "members/group_names.h"
#include "members/membership.h"
#include "platform/program_state.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

namespace {

// Up to 50 circles are repaired in one filling; the 51st makes it give up nesting.
constexpr int kMaxCycleRepairs = 50;
constexpr qint64 kClickPauseMs = 3000;
// In pixels, measured on each axis alone: a move of 15 across and 15 down is no drag yet, 16
// across is one.
constexpr int kDragDistance = 15;

struct TListGroup {
    int Index = 0;
    QString Group;
    int GroupParent = 0;
    int ImageIndex = -1;
};

// Searches depth first. The pointer leads into a list that moves its nodes when it grows, so it
// must be used before anything is added to the list that holds the found node or one of its
// ancestors.
FilledGroupNode* FindEntry(QList<FilledGroupNode>& nodes, int groupId)
{
    for (FilledGroupNode& node : nodes) {
        if (node.GroupID == groupId)
            return &node;
        if (FilledGroupNode* found = FindEntry(node.Children, groupId))
            return found;
    }
    return nullptr;
}

// Sorting is needed although the groups are read in name order, because a group that had to wait
// for its parent is placed in a later pass, behind its siblings. Names that differ only in case
// keep the order in which they were placed.
void SortEntries(QList<FilledGroupNode>& nodes)
{
    std::stable_sort(nodes.begin(), nodes.end(), [](const FilledGroupNode& a, const FilledGroupNode& b) {
        return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    });
    for (FilledGroupNode& node : nodes)
        SortEntries(node.Children);
}

/// Expands every node above a checked or grayed one that asks for it; gives whether the subtree holds one.
bool ExpandToMarked(FilledGroupNode& node, const QSet<int>& marked)
{
    bool below = false;
    // The call stands before "|| below" on purpose: the other way round, the first marked child
    // would cut off the calls for its later siblings, and their branches would stay closed.
    for (FilledGroupNode& child : node.Children)
        below = ExpandToMarked(child, marked) || below;
    if (below)
        node.Expanded = true;
    return below || marked.contains(node.GroupID);
}

// Puts each node before its children and ignores Expanded, so the nodes of closed branches come
// out too.
void Flatten(const QList<FilledGroupNode>& nodes, int depth, QList<GroupTreeLine>& lines)
{
    for (const FilledGroupNode& node : nodes) {
        lines << GroupTreeLine{.Name = node.Name, .GroupID = node.GroupID, .Depth = depth, .State = node.State};
        Flatten(node.Children, depth + 1, lines);
    }
}

QSet<int> GroupsOfMember(int memberId)
{
    QSet<int> groups;
    const QString ids = dmQV()
                            .DBQV
                            .QueryValue(QStringLiteral("SELECT group_concat(\"GroupID\", ',') FROM qvn_link WHERE "
                                                       "\"UserID\" = ?"),
                                        {memberId})
                            .AsString();
    for (const QString& id : ids.split(',', Qt::SkipEmptyParts))
        groups.insert(id.toInt());
    return groups;
}

int ParentOf(int groupId)
{
    const Value parent =
        dmQV().DBQV.QueryValue(QStringLiteral("SELECT \"CategoryIndex\" FROM qvn_grps WHERE \"Index\" = ?"), {groupId});
    // A missing group and one without a parent both give 0, which ends the climb in CanDropGroup.
    return parent.IsNull() ? 0 : static_cast<int>(parent.AsInteger());
}

}  // namespace

GroupTreeContents LoadGroupTreeContents(const GroupTreeFill& fill)
{
    constexpr char kTag[] = "LoadGroupTreeEx";
    HourglassHandler hourglass;
    TdmQV& dm = dmQV();
    FilterNonDeletedGroups(false);
    dm.CachedGroupNames.clear();

    GroupTreeContents contents;
    const bool all = fill.Mode == 0 && IsAllGroupsName(fill.CheckedGroups, false);
    bool counted = false;
    if (fill.Mode > 1 && !fill.MemberIDs.isEmpty())
        counted = OpenGroupMemberCountQuery(fill.MemberIDs);
    contents.AllowGrayed = fill.Mode > 1;

    QSet<int> memberGroups;
    if (fill.Mode == 1) {
        bool ok = false;
        int memberId = fill.CheckedGroups.trimmed().toInt(&ok);
        // Text that is no number, the empty one included, means the current row of the members
        // table. Without such a row the ID stays 0, the value toInt gives on failure.
        if (!ok && dm.tblMain.Active() && !dm.tblMain.IsEmpty())
            memberId = dm.tblMain.Get(Member::Index);
        memberGroups = GroupsOfMember(memberId);
    }

    // The walk over the groups, in name order.
    QList<TListGroup> pending;
    QSet<int> listed;
    bool anyParent = false;
    Table& groups = dm.tblGroups;
    for (groups.First(); !groups.Eof() && !groups.IsEmpty(); groups.Next()) {
        // The picture is taken during the walk, while the cursor stands on the group's row; the
        // nesting below works on these records alone.
        TListGroup record{.Index = groups.Get(Group::Index),
                          .Group = groups.Get(Group::Group),
                          .GroupParent = groups.Get(Group::CategoryIndex),
                          .ImageIndex = GetGroupStatusImageIndex()};
        // The set must be complete before nesting starts: only then does a parent that is not in
        // it mean missing or deleted, rather than not read yet.
        listed.insert(record.Index);
        // A group without a name still gets its node, but is left out of the cached names and so
        // out of the group count stored at the end.
        if (!record.Group.isEmpty())
            dm.CachedGroupNames << record.Group;
        anyParent = anyParent || record.GroupParent > 0;
        pending << record;
    }
    bool subGroups = Instance<TDatabaseSettings>().AllowSubGroups;
    contents.RootLines = subGroups && anyParent;

    auto stateOf = [&](const TListGroup& record) {
        switch (fill.Mode) {
        case 0:
            return all || InCommaList(record.Group, fill.CheckedGroups, true) ||
                           InCommaList(QString::number(record.Index), fill.CheckedGroups, true)
                       ? GroupCheckState::Checked
                       : GroupCheckState::Unchecked;
        case 1: return memberGroups.contains(record.Index) ? GroupCheckState::Checked : GroupCheckState::Unchecked;
        default: {
            // Without counts nothing is known about the memberships, so each group is shown
            // grayed, neither in nor out.
            if (!counted)
                return GroupCheckState::Grayed;
            const int inGroup = GetGroupMemberCountFromQuery(record.Index);
            if (inGroup <= 0)
                return GroupCheckState::Unchecked;
            // Mode is the number of members here. With Mode 3, a count of 0 gives unchecked, 1 or
            // 2 grayed, and 3 checked.
            return inGroup >= fill.Mode ? GroupCheckState::Checked : GroupCheckState::Grayed;
        }
        }
    };

    QSet<int> marked;
    QSet<int> inserted;
    while (!pending.isEmpty()) {
        QList<TListGroup> waiting;
        for (const TListGroup& record : std::as_const(pending)) {
            const bool top = !subGroups || record.GroupParent <= 0 || !listed.contains(record.GroupParent);
            FilledGroupNode* parent = top ? nullptr : FindEntry(contents.Nodes, record.GroupParent);
            // The parent exists but has no node yet, as when "Alpha" lies under "Beta" and is read
            // first. It waits for the next pass, by which time "Beta" has been placed.
            if (!top && !parent) {
                waiting << record;
                continue;
            }
            FilledGroupNode entry{.Name = record.Group,
                                  .GroupID = record.Index,
                                  .ImageIndex = record.ImageIndex,
                                  .State = stateOf(record)};
            // Marks decide what is expanded. When all groups are checked, or grayed for want of
            // counts, marking them would open the whole tree, so those cases are left out.
            if ((entry.State == GroupCheckState::Checked && !all) ||
                (entry.State == GroupCheckState::Grayed && counted))
                marked.insert(entry.GroupID);
            inserted.insert(record.Index);
            (parent ? parent->Children : contents.Nodes) << entry;
        }
        if (!waiting.isEmpty() && waiting.size() == pending.size()) {
            // The parents of the waiting groups go round in a circle: the first of them goes to the top, in the
            // list too, so that the next filling finds no circle.
            HideSplashScreen();
            if (++contents.CyclesBroken > kMaxCycleRepairs) {
                ShowError("Maximum group depth exceeded");
                // From here on each remaining group counts as top level, so the next pass places
                // them all and the loop ends.
                subGroups = false;
            } else {
                AddToDebugLog(kTag, "Parent cycle broken at %s", waiting.first().Group);
                SetGroupParent(waiting.first().Group, -1);
                // The groups are not read again, so the record in memory must change as well. With
                // A under B and B under A, both wait in one pass; A then goes to the top, and the
                // next pass places A and B below it.
                waiting.first().GroupParent = -1;
            }
        }
        pending = waiting;
    }
    if (counted)
        CloseGroupMemberCountQuery();
    SortEntries(contents.Nodes);
    for (FilledGroupNode& node : contents.Nodes)
        ExpandToMarked(node, marked);
    gDatabaseProperties().Groups = dm.CachedGroupNames.size();
    return contents;
}

QList<GroupTreeLine> FlattenGroupTree(const QList<FilledGroupNode>& nodes)
{
    QList<GroupTreeLine> lines;
    Flatten(nodes, 0, lines);
    return lines;
}

// The selected node counts only when nothing is checked: with A checked and B selected the result
// is A alone. IDs are never replaced by the pseudo group, so a full check gives them all.
QString GetTreeGroupsText(const QList<GroupTreeNode>& nodes, int selectedGroupId, bool allAsPseudoGroup, bool asIds)
{
    QStringList checked;
    int groups = 0;
    QString selected;
    for (const GroupTreeNode& node : nodes) {
        // The node for all groups must not be counted, or the comparison of checked nodes with
        // groups below could fail although each real group is checked.
        if (node.GroupID < 0)
            continue;
        ++groups;
        const QString item = asIds ? QString::number(node.GroupID) : node.Text;
        if (node.State == GroupCheckState::Checked)
            checked << item;
        if (node.GroupID == selectedGroupId)
            selected = item;
    }
    if (checked.isEmpty())
        return selected;
    if (allAsPseudoGroup && !asIds && checked.size() == groups)
        return QStringLiteral("ALL GROUPS");
    return checked.join(',');
}

QStringList GroupTreeExportLines(const QList<GroupTreeLine>& lines)
{
    QStringList text;
    // Depth 1 gives "  + Name"; depth 3 puts 2 * (3 - 1) = 4 more blanks before that.
    for (const GroupTreeLine& line : lines)
        text << (line.Depth >= 1 ? QString(2 * (line.Depth - 1), ' ') + "  + " + line.Name : line.Name);
    return text;
}

bool ExportGroupTree(const QList<GroupTreeLine>& lines, const QString& fileName)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves an earlier file of that name as it was.
    QSaveFile file(fileName);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Text);
    if (ok) {
        const QByteArray text = (GroupTreeExportLines(lines).join('\n') + '\n').toUtf8();
        ok = file.write(text) == text.size() && file.commit();
    }
    if (!ok)
        ShowError("An error was encountered saving your group list to:\n\n" + fileName);
    return ok;
}

int FindGroupTreeLine(const QList<GroupTreeLine>& lines, const QString& text, bool partial)
{
    // Each name contains the empty text, so without this test a partial search would stop at the
    // first line.
    if (text.isEmpty())
        return -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& name = lines[i].Name;
        if (partial ? name.contains(text, Qt::CaseInsensitive) : name.compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int FindGroupTreeLineOrFail(const QList<GroupTreeLine>& lines, const QString& text, bool partial)
{
    const int found = FindGroupTreeLine(lines, text, partial);
    if (found < 0)
        throw EError("A group of the specified name could not be found.");
    return found;
}

QStringList GroupsToDelete(const QList<GroupTreeNode>& nodes, const QString& selectedName, bool selectedOnly)
{
    QStringList names;
    if (!selectedOnly)
        for (const GroupTreeNode& node : nodes)
            if (node.GroupID >= 0 && node.State == GroupCheckState::Checked)
                names << node.Text;
    // With nothing checked the command falls back to the selected group, even when selectedOnly is
    // false. The entry for all groups is never taken this way.
    if (names.isEmpty() && !selectedName.isEmpty() && selectedName != kAllGroupsText)
        names << selectedName;
    if (names.isEmpty())
        ShowInformation("Select a group to delete.");
    return names;
}

bool CanDropGroup(int draggedId, int targetId)
{
    if (draggedId == targetId)
        return false;
    // Up from the target: meeting the dragged group means the target lies below it. The steps are bounded, for
    // parents that already go round.
    QSet<int> seen;
    // Dragging 4 onto 9, whose parent is 4, visits 9 and then 4 and refuses. A target of 0 or less
    // skips the loop and is allowed. Each step up costs one query.
    for (int id = targetId; id > 0 && !seen.contains(id); id = ParentOf(id)) {
        if (id == draggedId)
            return false;
        seen.insert(id);
    }
    return true;
}

void MoveGroupsUnder(const QStringList& names, int targetId)
{
    HourglassHandler hourglass;
    // The target itself may be among the names and is passed over, since it would otherwise become
    // its own parent.
    for (const QString& name : names)
        if (GetGroupIDByName(name) != targetId && !SetGroupParent(name, targetId))
            throw EError("Error encountered moving your group");
}

void GroupTreeDrag::MouseDown(QPoint point, qint64 tick)
{
    m_start = point;
    m_hasStart = true;
    m_downTick = tick;
    // Forgets a click that is too old to matter; 0 means no click. After a click at tick 10000, a
    // press at 12000 keeps it and one at 13500 drops it.
    if (tick - m_clickTick > kClickPauseMs)
        m_clickTick = 0;
}

bool GroupTreeDrag::MouseMove(QPoint point, qint64 tick)
{
    // A move soon after a click cancels the press altogether, so holding the button until the
    // pause is over starts no drag; a new press is needed.
    if (m_clickTick != 0 && tick - m_clickTick <= kClickPauseMs)
        m_hasStart = false;
    if (!m_hasStart || tick - m_downTick >= kClickPauseMs)
        return false;
    if (std::abs(point.x() - m_start.x()) > kDragDistance || std::abs(point.y() - m_start.y()) > kDragDistance) {
        // Ends the press, so that one press reports the start of a drag once and later moves give
        // false.
        m_hasStart = false;
        return true;
    }
    return false;
}

void GroupTreeDrag::Reset(bool stampClick, qint64 tick)
{
    m_hasStart = false;
    if (stampClick)
        m_clickTick = tick;
}

GroupTreeKeyCommand GroupTreeKey(int key, int modifiers)
{
    if (key == Qt::Key_A && modifiers == Qt::ControlModifier)
        return GroupTreeKeyCommand::CheckAll;
    // Enter on the number pad carries the keypad modifier, which is masked out so that both Enter
    // keys work. Other added modifiers, such as Shift, still prevent the command.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier)
        return GroupTreeKeyCommand::EditGroup;
    if (key == Qt::Key_Delete)
        return GroupTreeKeyCommand::DeleteGroup;
    return GroupTreeKeyCommand::None;
}

QList<GroupTreeMenuItem> GroupTreeMenuItems(bool hasSelection, bool allowGrayed, bool withGroupList)
{
    const bool subGroups = Instance<TDatabaseSettings>().AllowSubGroups;
    QList<GroupTreeMenuItem> items{
        {"Edit Group...", 95, hasSelection, "actEditGroup"},
        {"Delete Group...", 98, hasSelection, "actDeleteGroup"},
        {},
        {"New Group...", 96, true, "actNewGroup"},
    };
    if (subGroups)
        items << GroupTreeMenuItem{"New Sub-Group...", -1, hasSelection, "actNewSubGroup"};
    items << GroupTreeMenuItem{} << GroupTreeMenuItem{"Select All", -1, true, "actGroupsSelectAll"};
    if (allowGrayed)
        items << GroupTreeMenuItem{"Skip All", -1, true, "actGroupsSkipAll"};
    items << GroupTreeMenuItem{"Deselect All", -1, true, "actGroupsDeselectAll"};
    if (withGroupList)
        items << GroupTreeMenuItem{} << GroupTreeMenuItem{"Group List...", -1, true, "actGroupList"};
    if (subGroups)
        items << GroupTreeMenuItem{} << GroupTreeMenuItem{"Find Group...", -1, true, "actGroupsFindGroup"};
    return items;
}

GroupTreeCountText GroupTreeNodeCountText(const QString& groupName, bool joinDateMode, int memberId)
{
    GroupTreeCountText result;
    try {
        if (joinDateMode) {
            const DateTime joined = GetMemberGroupJoinDate(memberId, groupName);
            if (!joined.IsZero())
                result.Text = "Joined " + FriendlyDateText(joined);
            // Join-date mode leaves the two picture fields at their defaults, 9999 and -1, even
            // when a date was found.
            return result;
        }
        const TGroupDisplayInfo info = GetGroupDisplayInfo(groupName);
        result.Text = QLocale().toString(info.MemberCount);
        result.IconIndex = GetGroupMovementImageIndex(info);
        result.ImageIndex = info.ImageIndex;
    } catch (const std::exception& error) {
        // An error is logged instead of raised or shown, and the caller gets whatever was filled
        // in before it.
        AddToDebugLog("GroupTreeAdvancedCustomDrawItem", "%s", error);
    }
    return result;
}
