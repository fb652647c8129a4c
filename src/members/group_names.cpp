/*
 * Translates between group names and IDs through the shared groups cursor and keeps the last
 * answer in a small cache. A look-up tries the cache, then the cursor's current row, then a
 * search, and stores what it found for the next call. Cached entries carry the folder of their
 * list, so they stop matching once another list is open. The list functions put the cursor back
 * under the filter for groups that are not deleted, which a look-up may have switched off. All of
 * this shares one cursor, so a call here can move the row that other code is reading.
 */
#include "members/group_names.h"

#include "database/data_module.h"
#include "database/database_info.h"
#include "database/tables/group_table.h"
#include "foundation/debug_log.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "platform/program_state.h"

namespace {

struct GroupNameCaches {
    TGroupNameCache Lookup;
    TGroupNameCache Selection;
};

QString WithoutDeletedMark(const QString& name)
{
    QString plain = name;
    plain.remove(QLatin1String(kDeletedMark));
    return plain;
}

/// Stores the current row of the groups cursor as the look-up cache's entry.
void CacheCurrentGroup()
{
    const Table& groups = dmQV().tblGroups;
    // Either the flag or the mark in the name makes the row count as deleted. The name is stored
    // without the mark, so a look-up by ID can return it as it is.
    const bool deleted = groups.Get(Group::GroupDeleted) || groups.Get(Group::Group).contains(kDeletedMark);
    GroupLookupCache().Store(WithoutDeletedMark(groups.Get(Group::Group)), groups.Get(Group::Index), {}, deleted);
}

bool LocateGroupName(Table& groups, const QString& name)
{
    return groups.Locate({Group::Group.Name}, {name}, {.CaseInsensitive = true});
}

}  // namespace

// TGroupNameCache

void TGroupNameCache::Clear()
{
    *this = TGroupNameCache();
}

void TGroupNameCache::Store(const QString& name, int id, const QString& database, bool fromDeleted)
{
    Name = name;
    Index = id;
    // The folder is fixed at the time of storing. An entry made without one therefore belongs to
    // the list open at that moment, not to the one open when it is read.
    Database = database.isEmpty() ? OpenListPath() : database;
    FromDeleted = fromDeleted;
}

bool TGroupNameCache::MatchesName(const QString& name) const
{
    // The test of Index keeps a cleared entry from matching: with no list open, its empty name and
    // folder would equal an empty name and the empty path. A name in other letter case misses here
    // and goes on to the table search, which ignores case.
    return !FromDeleted && Index >= 1 && Name == name && Database == OpenListPath();
}

bool TGroupNameCache::MatchesID(int id) const
{
    // FromDeleted is left out on purpose of the rule for IDs: a deleted group's ID still leads to
    // its name.
    return Index >= 1 && Index == id && Database == OpenListPath();
}

TGroupNameCache& GroupLookupCache()
{
    return Instance<GroupNameCaches>().Lookup;
}

TGroupNameCache& GroupSelectionCache()
{
    return Instance<GroupNameCaches>().Selection;
}

void ClearGroupNameCaches(bool alsoSelectionCache)
{
    GroupLookupCache().Clear();
    if (alsoSelectionCache)
        GroupSelectionCache().Clear();
}

QString OpenListPath()
{
    const Database& database = dmQV().DBQV;
    return database.IsOpen() ? database.Folder() : QString();
}

// Names and IDs

bool IsAllGroupsName(const QString& name, bool emptyMeansAll)
{
    if (name.isEmpty())
        return emptyMeansAll;
    const QString upper = UpperAZ(name);
    return upper == QLatin1String("ALL") || upper == QLatin1String("ALL_GROUPS") ||
           upper == QLatin1String("ALL GROUPS");
}

int GetGroupIDByName(const QString& name, bool showError, bool useCache, bool findDeleted)
{
    const QString trimmed = name.trimmed();
    // An empty name counts as all groups here, so it gives -1 before the table is touched.
    if (IsAllGroupsName(trimmed, true) || trimmed.contains(','))
        return -1;
    Table& groups = dmQV().tblGroups;
    if (!groups.Active())
        return -1;
    // A hit returns before the cursor is touched, so the cursor stays on whatever row it was on.
    if (useCache && GroupLookupCache().MatchesName(trimmed))
        return GroupLookupCache().Index;
    try {
        // Trying the current row first spares a search when several calls in a row ask for the
        // same group.
        bool found = !groups.IsEmpty() && SameText(groups.Get(Group::Group), trimmed);
        if (!found)
            found = LocateGroupName(groups, trimmed);
        // A deleted group is stored under its marked name, so "Sales" is searched as "Sales
        // (Deleted)". The filter must go first, since it hides such rows.
        if (!found && findDeleted) {
            groups.SetFiltered(false);
            found = LocateGroupName(groups, trimmed + kDeletedMark);
        }
        if (found) {
            CacheCurrentGroup();
            return groups.Get(Group::Index);
        }
    } catch (const std::exception& error) {
        AddToDebugLog("GetGroupIDByName", "Error looking up %s: %s", trimmed, error);
        return -1;
    }
    // Only a finished search without a result gets here. The early returns and a caught exception
    // give -1 without a message, whatever showError says.
    if (showError)
        ShowError(Format("The group \"%s\" could not be found", trimmed));
    return -1;
}

QString GetGroupNameByID(int id, bool useCache)
{
    if (useCache && GroupLookupCache().MatchesID(id))
        return GroupLookupCache().Name;
    Table& groups = dmQV().tblGroups;
    if (!groups.Active())
        return {};
    try {
        bool found = !groups.IsEmpty() && groups.Get(Group::Index) == id;
        if (!found)
            found = groups.FindId(id);
        // The second search is worth its cost only if the filter was on and could have hidden the
        // row. With the filter off, the first search has already covered the deleted groups.
        if (!found && groups.Filtered()) {
            groups.SetFiltered(false);
            found = groups.FindId(id);
        }
        if (!found)
            return {};
        CacheCurrentGroup();
        return WithoutDeletedMark(groups.Get(Group::Group));
    } catch (const std::exception& error) {
        AddToDebugLog("GetGroupNameByID", "Error looking up %d: %s", id, error);
        return {};
    }
}

QString GroupIDTextToName(const QString& idText, bool allowAll, bool unknownText)
{
    bool ok = false;
    int id = idText.trimmed().toInt(&ok);
    // toInt gives 0 for unreadable text, which would pass the test for an ID below and look up
    // group 0. The value -5 fits neither branch, so the name stays empty.
    if (!ok)
        id = -5;
    QString name;
    if (id == -1 && allowAll)
        name = kAllGroupsText;
    else if (id >= 0)
        name = GetGroupNameByID(id, true);
    if (name.isEmpty() && unknownText)
        name = QStringLiteral("Unknown");
    return name;
}

QString GroupIDListToNames(const QString& idText, bool allowAll, bool unknownText)
{
    if (!idText.contains(','))
        return GroupIDTextToName(idText, allowAll, unknownText);
    QStringList names;
    // Items that give no name are left out, and -1 is not accepted inside a list. If 3 is "News",
    // 7 is "Sales" and 99 has no row, "3,99,7" gives "News, Sales"; "Unknown" appears only when no
    // item has a name.
    for (const QString& item : idText.split(',')) {
        const QString name = GroupIDTextToName(item.trimmed(), false, false);
        if (!name.isEmpty())
            names << name;
    }
    const QString joined = names.join(QStringLiteral(", "));
    return joined.isEmpty() && unknownText ? QStringLiteral("Unknown") : joined;
}

QStringList GroupNamesToList(const QString& text)
{
    QStringList list;
    for (const QString& item : text.split(',')) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            list << trimmed;
    }
    return list;
}

QString GroupListToCommaText(const QStringList& list)
{
    return JoinList(list, u",", true);
}

// The cursor and the list of names

void FilterNonDeletedGroups(bool byMemberCount)
{
    Table& groups = dmQV().tblGroups;
    const QString filter = Format("%s=FALSE", "\"GroupDeleted\"");
    // Filter, switch and index are each set only if they differ, so a cursor that is already
    // prepared is left as it is. The filter is compared as text, so the same condition in another
    // spelling is replaced.
    if (groups.Filter() != filter)
        groups.SetFilter(filter);
    if (!groups.Filtered())
        groups.SetFiltered(true);
    const QString index = byMemberCount ? QStringLiteral("ByMemberCount") : QStringLiteral("ByGroup");
    if (groups.IndexName() != index)
        groups.SetIndexName(index);
    AddToDebugLog("FilterNonDeletedGroups", "Groups filtered through the index of \"GroupDeleted\"");
}

QStringList LoadGroupNameList()
{
    QStringList names;
    Table& groups = dmQV().tblGroups;
    if (!groups.Active())
        return names;
    FilterNonDeletedGroups(false);
    // The walk leaves the cursor at the end of the table. Code that needs a certain group's row
    // afterwards has to look it up again.
    for (groups.First(); !groups.Eof(); groups.Next()) {
        const QString name = groups.Get(Group::Group);
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

QStringList GetGroupNames(bool withAllGroups)
{
    TdmQV& dm = dmQV();
    try {
        if (dm.tblGroups.Active()) {
            FilterNonDeletedGroups(false);
            // Staleness is judged by number: 12 cached names against 13 filtered rows cause a
            // reload. A change that keeps the number, such as a rename, has to empty
            // CachedGroupNames to be noticed here.
            if (dm.CachedGroupNames.isEmpty() || dm.CachedGroupNames.size() != dm.tblGroups.RecordCount())
                dm.CachedGroupNames = LoadGroupNameList();
            gDatabaseProperties().Groups = static_cast<qint32>(dm.CachedGroupNames.size());
        }
    } catch (const std::exception& error) {
        AddToDebugLog("GetGroupNames", "Error loading the group names: %s", error);
    }
    // The copy keeps "All Groups" out of the cached list, where it would upset the comparison of
    // sizes. With the groups closed or after an error, the names cached so far are returned.
    QStringList names = dm.CachedGroupNames;
    if (withAllGroups)
        names.prepend(kAllGroupsText);
    return names;
}

bool IsGroupDeleted(int groupId)
{
    const Table& groups = dmQV().tblGroups;
    if (!groups.Active())
        return false;
    // A look-up of the group by name leaves the cursor on it, and every request asks right after one.
    if (!groups.IsEmpty() && groups.Get(Group::Index) == groupId)
        return groups.Get(Group::GroupDeleted);
    // An ID without a row yields no value and is reported as not deleted, so false does not prove
    // that the group exists.
    const std::optional<Value> deleted = groups.Lookup({"Index"}, {groupId}, "GroupDeleted");
    return deleted && deleted->AsBoolean();
}
