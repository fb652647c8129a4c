/*
 * Supplies the figures and pictures shown for a group, from a cache in memory where possible and
 * from the database otherwise. GetGroupDisplayInfo tries the cached entry, falls back on a live
 * read and stores what that gives; the display text is built on top of it. Code that changes a
 * group has to invalidate its entry, or the old figures stay on show.
 */
#include "members/group_information.h"

#include "database/data_module.h"
#include "database/record_accessors.h"
#include "database/tables/group_table.h"
#include "foundation/date_routines.h"
#include "foundation/debug_log.h"
#include "foundation/hourglass.h"
#include "foundation/memory_table.h"
#include "foundation/settings/database_settings.h"
#include "foundation/text.h"
#include "members/group_names.h"
#include "members/group_settings.h"
#include "platform/clock.h"
#include "platform/program_state.h"

#include <cmath>

namespace {

// An entry holds the eight values that SetGroupDisplayInfo writes, whereas the flag belongs to the
// cache as a whole.
struct TQvnGroupInformationCache : TVtCustomMemoryData {
    /// Whether the statistics window is open; its own grouped query must stay open while it is.
    bool StatisticsWindowActive = false;
};

TQvnGroupInformationCache& Cache()
{
    return Instance<TQvnGroupInformationCache>();
}

/// The list's folder names the list, so that an entry of another list is never read back.
QString GetGroupInformationKey(const QString& groupName)
{
    return OpenListPath() + '_' + groupName;
}

}  // namespace

TGroupDisplayInfo GetGroupDisplayInfo(const QString& groupName)
{
    TQvnGroupInformationCache& cache = Cache();
    const QString key = GetGroupInformationKey(groupName);
    TGroupDisplayInfo info;
    // Glyph doubles as the sign that an entry is usable: -999, the default for a missing one,
    // leads to a live read, as does any other negative number.
    info.ImageIndex = cache.GetIntegerValue(key, "Glyph", -999);
    if (info.ImageIndex >= 0) {
        info.MemberCount = cache.GetIntegerValue(key, "MemberCount", 0);
        info.Counts.Movement = cache.GetIntegerValue(key, "Movement", 0);
        info.Counts.Subscribes = cache.GetIntegerValue(key, "Subscribes", 0);
        info.Counts.Unsubscribes = cache.GetIntegerValue(key, "Unsubscribes", 0);
        info.Counts.Deletes = cache.GetIntegerValue(key, "Deletes", 0);
        info.Counts.Bounces = cache.GetIntegerValue(key, "Bounces", 0);
        info.LastJoinDate = cache.GetDateTimeValue(key, "LastJoinDate", DateTime());
        return info;
    }
    // A failed read is not stored, so the next call tries again.
    if (GetLiveGroupDisplayInfo(groupName, info))
        SetGroupDisplayInfo(groupName, info);
    return info;
}

bool GetLiveGroupDisplayInfo(const QString& groupName, TGroupDisplayInfo& info)
{
    info.Init();
    const auto hourglass = ShowHourglass();
    try {
        TdmQV& dm = dmQV();
        // Raised to reach the handler below, which logs it and returns false; the caller gets no
        // exception.
        if (!dm.tblGroups.Active())
            throw EError("DB not Active");
        const int id = GetGroupIDByName(groupName, false, false, false);
        if (id >= 0) {
            // These values come from the row on which the look-up left the cursor, so the look-up
            // has to run first.
            info.MemberCount = dm.tblGroups.Get(Group::MemberCount);
            info.LastJoinDate = dm.tblGroups.Get(Group::LastJoinDate);
            info.ImageIndex = GetGroupStatusImageIndex();
        } else {
            info.MemberCount = 0;
            // This number is not negative, so the answer for an unknown group is cached as well.
            // It stays until the entry is invalidated or the cache cleared; CreateGroup
            // invalidates it for a new name.
            info.ImageIndex = 161;
        }
        // With statistics switched off, or for an unknown group, the counts keep what Init gave
        // them.
        if (!Instance<TDatabaseSettings>().DisableStatistics && id >= 0)
            info.Counts = GroupStatisticsForLastXDays(id, Instance<GroupSettings>().MainChartRecentActivityDays);
        return true;
    } catch (const std::exception& error) {
        AddToDebugLog("GetLiveGroupDisplayInfo", "ERROR: %s", error);
        return false;
    }
}

// The value names tie this to GetGroupDisplayInfo, which reads them back. A name changed in one of
// the two alone would make the read return its default.
void SetGroupDisplayInfo(const QString& groupName, const TGroupDisplayInfo& info)
{
    TQvnGroupInformationCache& cache = Cache();
    const QString key = GetGroupInformationKey(groupName);
    cache.SetIntegerValue(key, "Glyph", info.ImageIndex);
    cache.SetIntegerValue(key, "MemberCount", info.MemberCount);
    cache.SetIntegerValue(key, "Movement", info.Counts.Movement);
    cache.SetIntegerValue(key, "Subscribes", info.Counts.Subscribes);
    cache.SetIntegerValue(key, "Unsubscribes", info.Counts.Unsubscribes);
    cache.SetIntegerValue(key, "Deletes", info.Counts.Deletes);
    cache.SetIntegerValue(key, "Bounces", info.Counts.Bounces);
    cache.SetDateTimeValue(key, "LastJoinDate", info.LastJoinDate);
}

void InvalidateGroupDisplayInfo(const QString& groupName)
{
    // The entry is overwritten with a default one, not removed. This relies on a default
    // TGroupDisplayInfo having a negative ImageIndex, which GetGroupDisplayInfo takes as missing.
    SetGroupDisplayInfo(groupName, TGroupDisplayInfo());
    // The statistics query is closed too, so that it does not go on serving old counts, unless the
    // open window still needs it.
    if (!Cache().StatisticsWindowActive)
        CloseGroupStatisticsQuery();
}

void ClearGroupInformationCache()
{
    Cache().Clear();
    if (ProgramState::Find())
        CloseGroupStatisticsQuery();
}

QString GetGroupDisplayText(const QString& groupName)
{
    const TGroupDisplayInfo info = GetGroupDisplayInfo(groupName);
    QString text = Format("Group: %s\r\nMembership: %s%s", groupName, FormatThousands(info.MemberCount),
                          info.ImageIndex == 99 ? " - Locked!" : "");
    // Negative Subscribes are taken as counts that are not available, and the text then ends after
    // the membership.
    if (Instance<TDatabaseSettings>().DisableStatistics || info.Counts.Subscribes < 0)
        return text;
    const TStatisticCounts& counts = info.Counts;
    // One count other than 0 is enough to list the three. With zeros throughout, the last join
    // date is given instead, and without such a date the text just says that nothing happened.
    if (counts.Subscribes != 0 || counts.Unsubscribes != 0 || counts.Movement != 0)
        text += "\r\nLast Seven Days:\r\n" + Format("     Subscribes: %s\r\n     Unsubscribes: %s\r\n     Movement: %s",
                                                    counts.SubscribesText(), counts.UnsubscribesText(),
                                                    counts.MovementText());
    else if (!info.LastJoinDate.IsZero())
        text += "\r\n" + Format("History: No activity since %s",
                                DateTimeText(DateTextKind::ShortDate, 0, {}, info.LastJoinDate, false));
    else
        text += QStringLiteral("\r\nLast Seven Days: No activity");
    return text;
}

int GetGroupMovementImageIndex(const TGroupDisplayInfo& info)
{
    // The limit for a strong change is one percent of the members, rounded, but at least 10: 640
    // members give 10 and 2500 give 25.
    const int threshold = std::max(10, static_cast<int>(std::lround(info.MemberCount / 100.0)));
    const int movement = info.Counts.Movement;
    // With 2500 members, a movement of -26 gives 160 and -25 gives 124; upward, 26 gives 159 and
    // 25 gives 123. The strong cases must be tested before the plain ones, which would otherwise
    // take them.
    if (movement < -threshold)
        return 160;
    if (movement < 0)
        return 124;
    if (movement > threshold)
        return 159;
    if (movement == 0)
        return 9999;
    return 123;
}
