/*
 * Reads the open list's counts, descriptive texts and recent statistics, and formats them for
 * display and for a plain text report. ReadInformation first has RefreshListCounts bring the
 * totals up to date, then stores the recent membership and sending counts in the shared
 * DisplayCounts. ReadWeeklyStatsTexts formats those counters without querying the list, so fresh
 * numbers need a ReadInformation before it; GetStatusReport calls the two in that order.
 */
#include "app/information_display.h"

#include "app/program_settings.h"
#include "database/data_module.h"
#include "database/database_info.h"
#include "foundation/date_routines.h"
#include "foundation/debug_log.h"
#include "foundation/format.h"
#include "foundation/text.h"
#include "members/log_archive.h"
#include "platform/clock.h"
#include "platform/program_state.h"

namespace {

// Selects the sending counts in GetRecentStatistics; the membership counts are asked for without
// it.
constexpr char kSendingTotals[] = "_Send_Stats_";

/// The counts as they were last counted, and the state of the list at that time.
struct ListCountCache {
    // Part of the comparison because two lists can happen to have the same change counts.
    QString Folder;
    qint64 MembersChange = -1;
    qint64 LinksChange = -1;
    qint64 GroupsChange = -1;
    ListCounts Counts;
    /// The day whose totals the statistics last recorded.
    qint64 RecordedDay = -1;
    // Cleared by each new count, so that today's row is written again after a change even when
    // RecordedDay is already today.
    bool RecordedSinceCount = false;
};

}  // namespace

QString RecentActivityCaption(int days)
{
    if (days == 1)
        return "Activity Today:";
    if (days == 7)
        return "Last Seven Days:";
    return Format("Last %d Days:", days);
}

ListCounts RefreshListCounts(bool recordToday)
{
    TdmQV& dm = dmQV();
    ListCountCache& cache = Instance<ListCountCache>();
    // With no open list the result is all zeros and the cache stays as it was.
    if (!dm.DBQV.IsOpen())
        return {};
    Database& database = dm.DBQV;
    const QString folder = database.Folder();
    const qint64 members = database.ChangeCount("qvn_main");
    const qint64 links = database.ChangeCount("qvn_link");
    const qint64 groups = database.ChangeCount("qvn_grps");
    if (folder != cache.Folder || members != cache.MembersChange || links != cache.LinksChange ||
        groups != cache.GroupsChange) {
        // Counting is a scan of each table, so it runs only after a change.
        UpdateRecordCounts(false);
        // UpdateRecordCounts leaves its results in the database properties, so they are read only
        // after it. Groups marked as deleted are left out of the group count, and a null mark
        // counts as not deleted.
        const TDatabaseProperties& properties = gDatabaseProperties();
        cache.Counts = {
            .Members = properties.UniqueRecords,
            .Memberships = properties.DBRecords,
            .Groups =
                database.QueryValue("SELECT COUNT(*) FROM qvn_grps WHERE NOT COALESCE(GroupDeleted, 0)").AsInteger()};
        // The state is stored only after counting succeeded: an exception above leaves the old
        // state, and the next call counts again. The values are those read before counting, so a
        // change made meanwhile still shows up as a difference.
        cache.Folder = folder;
        cache.MembersChange = members;
        cache.LinksChange = links;
        cache.GroupsChange = groups;
        cache.RecordedSinceCount = false;
    }
    const qint64 today = Today().Days();
    // Example: the first call on day 100 records; a second call without changes skips; a new
    // member causes a count, which clears the flag, and day 100 is recorded again; on day 101 the
    // day differs, so it records without a new count.
    if (recordToday && (!cache.RecordedSinceCount || cache.RecordedDay != today)) {
        // Today's row holds the list's totals, which are counted again when it is written.
        CheckStatisticsDayChange();
        cache.RecordedDay = today;
        cache.RecordedSinceCount = true;
    }
    return cache.Counts;
}

InformationTexts ReadInformation()
{
    InformationTexts info;
    TdmQV& dm = dmQV();
    const TProgramSettings& settings = Instance<TProgramSettings>();
    info.MembershipDays = settings.MainChartRecentActivityDays;
    info.SendingDays = settings.SendingChartRecentActivityDays;
    info.SendingChart = settings.SendingGraphInInfoMode;
    info.Heading = info.SendingChart ? QString("Message Sending") : QString("Mailing List Membership");
    // This return comes before DisplayCounts is touched, so the weekly counters keep their earlier
    // values. The headings and day spans are already set.
    if (!dm.DatabaseOpen) {
        info.DatabaseName = "NO DATABASE OPEN";
        return info;
    }
    info.DatabaseOpen = true;
    try {
        // Comes before the other reads: it refreshes the totals and today's statistics row, which
        // GetRecentStatistics may include below.
        const ListCounts counts = RefreshListCounts(true);
        const TDatabaseProperties& properties = gDatabaseProperties();
        // Both counts must be zero: no members but 3 memberships still gives the "0 in ..." text.
        info.EmptyDatabase = counts.Members == 0 && counts.Memberships == 0;
        info.Membership = info.EmptyDatabase ? QString("EMPTY DATABASE")
                                             : Format("%s in %s Groups", FormatThousands(counts.Members),
                                                      FormatThousands(counts.Groups));
        info.DatabaseName = properties.DatabaseName;
        info.Folder = GetDatabasePath(properties);
        const DateTime last = properties.LastMessageSentDate;
        // A date whose day number is zero or less means that nothing was sent.
        info.LastSending = last.Days() > 0 ? FriendlyDateText(last) : QString("None Sent");
        info.Outbox = BuildOutboxStatusText(ScanSendingTasks(false, false));
        info.MembershipCounts = GetRecentStatistics({}, info.MembershipDays);
        info.SendingCounts = GetRecentStatistics(kSendingTotals, info.SendingDays);
        // Both counts are read before either is stored, so a failed read leaves the previous pair
        // in place, not one new and one old.
        StatisticDisplayCounts& display = DisplayCounts();
        display.WeeklyMembership = info.MembershipCounts;
        display.WeeklySending = info.SendingCounts;
    } catch (const std::exception& error) {
        // The exception ends here. DatabaseOpen stays true, so a caller tells this case from a
        // good read only by ReadFailed.
        info.ReadFailed = true;
        AddToDebugLog("UpdateInfoDisplay", "ERROR: %s", ErrorText(error));
    }
    return info;
}

WeeklyStatsTexts ReadWeeklyStatsTexts()
{
    const TProgramSettings& settings = Instance<TProgramSettings>();
    const StatisticDisplayCounts& display = DisplayCounts();
    const TStatisticCounts& membership = display.WeeklyMembership;
    const TStatisticCounts& sending = display.WeeklySending;
    return {.MembershipHeading = RecentActivityCaption(settings.MainChartRecentActivityDays),
            .Subscribes = membership.SubscribesText(),
            .Unsubscribes = membership.UnsubscribesText(),
            .Undeliverables = membership.BouncesText(),
            .Movement = membership.MovementText(),
            .SendingHeading = RecentActivityCaption(settings.SendingChartRecentActivityDays),
            .AdminSent = sending.AdminSentText(),
            .MemberSent = sending.MemberSentText(),
            .Automated = sending.AutomatedSentText(),
            .TotalSent = sending.TotalText()};
}

QString GetStatusReport()
{
    // Has to run before ReadWeeklyStatsTexts, which formats the counters that this call stores.
    const InformationTexts info = ReadInformation();
    const WeeklyStatsTexts weekly = ReadWeeklyStatsTexts();
    // The heading stays the same whatever number of days the panels count.
    const QStringList lines{"QUORVANE STATUS:",
                            {},
                            "Active Database: " + info.DatabaseName,
                            "Folder: " + info.Folder,
                            "Membership: " + info.Membership,
                            "Last Sending: " + info.LastSending,
                            "Outbox: " + info.Outbox.Label,
                            {},
                            {},
                            "LAST SEVEN DAYS:",
                            {},
                            "Subscribes: " + weekly.Subscribes,
                            "Unsubscribes: " + weekly.Unsubscribes,
                            "Undeliverables: " + weekly.Undeliverables,
                            "Movement: " + weekly.Movement,
                            "Admin Sent: " + weekly.AdminSent,
                            "Member: " + weekly.MemberSent,
                            "Automated Messages: " + weekly.Automated};
    // The empty entries become blank lines. The break goes between lines only, so the report has
    // none after its last line.
    return lines.join("\r\n");
}
