#pragma once

#include <QString>
#include <QStringList>

// Group names and IDs: the look-ups between them, the pseudo group that stands for all groups, and the caches that
// spare a look-up for the name or ID asked for last.
//
// The groups cursor of the data module is normally filtered to the groups that are not deleted and ordered by name
// (FilterNonDeletedGroups). A look-up that reaches a deleted group switches the filter off and leaves it off, and
// every look-up leaves the cursor on the group it found: callers read the group's other fields from there.

/// A remembered group name and ID, and the list folder that they belong to.
struct TGroupNameCache {
    QString Name;
    int Index = -1;
    QString Database;
    /// The entry came from a deleted group's row. It still gives that group's name for its ID, but never answers a
    /// look-up by name, since a name must not lead to a deleted group.
    bool FromDeleted = false;

    void Clear();
    /// An empty database means the open list's folder.
    void Store(const QString& name, int id, const QString& database = {}, bool fromDeleted = false);
    /// The name is this entry's, in the same letter case, for the open list.
    bool MatchesName(const QString& name) const;
    bool MatchesID(int id) const;
};

/// The last name and ID resolved, or stored by the creation of a group.
TGroupNameCache& GroupLookupCache();
/// The group list and marker of the last filter of the members by groups; kept with the settings.
TGroupNameCache& GroupSelectionCache();
/// Empties the look-up cache and, when asked, the selection cache.
void ClearGroupNameCaches(bool alsoSelectionCache);

/// The folder of the open list as the caches keep it; empty while none is open.
QString OpenListPath();

/// "ALL", "ALL_GROUPS" or "ALL GROUPS" in any letter case; an empty name gives emptyMeansAll.
bool IsAllGroupsName(const QString& name, bool emptyMeansAll = true);
/// What lists and trees show for all groups.
inline constexpr char kAllGroupsText[] = "All Groups";
/// What a deleted group's name ends with.
inline constexpr char kDeletedMark[] = " (Deleted)";

/// The group's ID, or -1 for an unknown name, a comma list, the pseudo group and while the groups are closed.
int GetGroupIDByName(const QString& name, bool showError = false, bool useCache = true, bool findDeleted = false);
/// The group's name without its deleted mark; empty when no row has the ID.
QString GetGroupNameByID(int id, bool useCache = true);
/// Whether the group's row is marked deleted; false while no list is open.
bool IsGroupDeleted(int groupId);

/// An ID as text: -1 is "All Groups" when allowAll, an unreadable text or another number below 0 no name; with
/// unknownText an empty result is "Unknown".
QString GroupIDTextToName(const QString& idText, bool allowAll, bool unknownText);
/// A comma list of IDs as the names joined with ", ".
QString GroupIDListToNames(const QString& idText, bool allowAll, bool unknownText);
/// The items of a comma list, trimmed, without empty ones.
QStringList GroupNamesToList(const QString& text);
QString GroupListToCommaText(const QStringList& list);

/// Filters the groups cursor to the groups that are not deleted, ordered by name or by member count.
void FilterNonDeletedGroups(bool byMemberCount = false);
/// The names of the groups that are not deleted, in name order.
QStringList LoadGroupNameList();
/// The data module's list of group names, reloaded when it may be stale; "All Groups" first when asked.
QStringList GetGroupNames(bool withAllGroups = false);
