#include "members/statistics.h"

#include "database/data_module.h"
#include "database/tables/group_table.h"
#include "database/tables/statistic_table.h"
#include "foundation/date_routines.h"
#include "foundation/debug_log.h"
#include "foundation/hourglass.h"
#include "foundation/settings/database_settings.h"
#include "foundation/text.h"
#include "members/group_information.h"
#include "members/group_sql.h"
#include "members/member_host.h"
#include "members/statistics_transaction.h"
#include "platform/clock.h"
#include "platform/program_state.h"

#include <memory>

namespace {

constexpr char kSendingStatisticsText[] = "_Send_Stats_";

struct PendingStatistics {
    TPendingStatistics WholeList;
    TPendingStatistics LastGroup;
    TPendingStatistics Sending;
};

PendingStatistics& Pending()
{
    return Instance<PendingStatistics>();
}

void RefreshWeeklyDisplay()
{
    MemberLayerHost().WeeklyCountsChanged();
}

DateTime CheckedDate(DateTime date)
{
    const DateTime now = Now();
    if (date.Days() < 1)
        return now;
    if (date.DayNumber() < 29700 || date.DayNumber() > 110000 || date > now)
        return now;
    return date;
}

int MovementOf(int kind, bool withMovement)
{
    if (!withMovement)
        return 0;
    switch (kind) {
    case MembershipEvent::Subscribe: return 1;
    case MembershipEvent::Unsubscribe:
    case MembershipEvent::Bounce: return -1;
    default: return 0;
    }
}

/// What the event did to the group's membership rows, which its caller has already changed.
int SizeChangeOf(int kind)
{
    switch (kind) {
    case MembershipEvent::Subscribe: return 1;
    case MembershipEvent::Unsubscribe:
    case MembershipEvent::Bounce:
    case MembershipEvent::Delete: return -1;
    default: return 0;
    }
}

int CountOf(const QString& sql, const QList<Value>& values = {})
{
    return static_cast<int>(dmQV().DBQV.QueryValue(sql, values).AsInteger());
}

int MembershipRowsOfGroup(int groupId)
{
    return CountOf(QStringLiteral("SELECT COUNT(*) FROM qvn_link WHERE \"GroupID\" = ?"), {groupId});
}

int TotalOrZero(int total)
{
    return total == -1 ? 0 : total;
}

void AppendStatisticsRow(Table& stats, DateTime day, int groupId)
{
    stats.Append();
    stats.Set(Statistic::Date, day);
    stats.Set(Statistic::Group, groupId);
    stats.Set(Statistic::Subscribes, 0);
    stats.Set(Statistic::Unsubscribes, 0);
    stats.Set(Statistic::Bounces, 0);
    stats.Set(Statistic::Deletes, 0);
    stats.Set(Statistic::Movement, 0);
    stats.Set(Statistic::DBRecordTotal, -1);
    stats.Set(Statistic::UniqueRecordTotal, -1);
    stats.Set(Statistic::Week, DateToYearWeek(day));
    stats.Set(Statistic::Month, DateToYearMonth(day));
    stats.Set(Statistic::Quarter, DateToYearQuarter(day));
    stats.Set(Statistic::Year, DateToYear(day));
    stats.Post();
}

/// A group's size for today's row. Outside a transaction the groups table holds it. Inside one it is carried along
/// from the row's total; a row that has none yet takes it from the membership rows, which already hold the event
/// that is about to be counted (inFlightChange), since that is not yet in the pending record.
int GroupTotal(const Table& stats, const TPendingStatistics& record, int inFlightChange)
{
    if (!StatisticsInTransaction()) {
        // Deleted groups included, which the groups cursor hides.
        const Value count = dmQV().DBQV.QueryValue(QStringLiteral("SELECT \"MemberCount\" FROM qvn_grps WHERE "
                                                                  "\"Index\" = ?"),
                                                   {record.GroupID});
        if (!count.IsNull())
            return count.AsInt();
    }
    const int total = stats.Get(Statistic::UniqueRecordTotal);
    if (total >= 0 && total + record.SizeChange >= 0)
        return total + record.SizeChange;
    return MembershipRowsOfGroup(record.GroupID) - inFlightChange;
}

void SavePendingStatisticsRecord(TPendingStatistics& record, int inFlightChange = 0)
{
    if (Instance<TDatabaseSettings>().DisableStatistics || record.IsEmpty()) {
        record.Clear();
        return;
    }
    TdmQV& dm = dmQV();
    Table& stats = dm.tblStats;
    try {
        const DateTime day = record.Date.StartOfDay();
        stats.SetFiltered(false);
        if (!stats.Locate({Statistic::Date.Name, Statistic::Group.Name}, {day, record.GroupID}))
            AppendStatisticsRow(stats, day, record.GroupID);
        const TStatisticCounts& counts = record.Counts;
        stats.Edit();
        stats.Set(Statistic::Subscribes, stats.Get(Statistic::Subscribes) + counts.Subscribes);
        stats.Set(Statistic::Unsubscribes, stats.Get(Statistic::Unsubscribes) + counts.Unsubscribes);
        stats.Set(Statistic::Bounces, stats.Get(Statistic::Bounces) + counts.Bounces);
        stats.Set(Statistic::Deletes, stats.Get(Statistic::Deletes) + counts.Deletes);
        stats.Set(Statistic::Movement, stats.Get(Statistic::Movement) + counts.Movement);
        if (record.GroupID == kSendingStatistics) {
            stats.Set(Statistic::DBRecordTotal, TotalOrZero(stats.Get(Statistic::DBRecordTotal)) + counts.Subscribes +
                                                    counts.Unsubscribes + counts.Movement);
            stats.Set(Statistic::UniqueRecordTotal,
                      TotalOrZero(stats.Get(Statistic::UniqueRecordTotal)) + counts.Subscribes + counts.Unsubscribes);
        } else if (day == Today().StartOfDay()) {
            if (record.GroupID == kWholeListStatistics) {
                stats.Set(Statistic::DBRecordTotal, CountOf(QStringLiteral("SELECT COUNT(*) FROM qvn_link")));
                stats.Set(Statistic::UniqueRecordTotal, CountOf(QStringLiteral("SELECT COUNT(*) FROM qvn_main")));
            } else {
                const int total = GroupTotal(stats, record, inFlightChange);
                stats.Set(Statistic::DBRecordTotal, total);
                stats.Set(Statistic::UniqueRecordTotal, total);
            }
        }
        stats.Post();
        record.Clear();
    } catch (const std::exception& error) {
        if (stats.State() == CursorState::Edit || stats.State() == CursorState::Insert)
            stats.Cancel();
        AddToDebugLog("SavePendingStatisticsRecord", "ERROR: %s", error);
        // Kept for a later attempt while the list is open; without one it can never be written.
        if (!dm.DBQV.IsOpen())
            record.Clear();
    }
}

void AddPendingMembershipEvent(int kind, int groupId, TPendingStatistics& record, DateTime date, bool withMovement)
{
    try {
        const DateTime day = date.StartOfDay();
        if (record.Date.StartOfDay() != day || record.GroupID != groupId || record.Counts.Movement > 100)
            SavePendingStatisticsRecord(record, record.GroupID == groupId ? SizeChangeOf(kind) : 0);
        record.Date = day;
        record.GroupID = groupId;
        TStatisticCounts& counts = record.Counts;
        const bool wholeList = groupId == kWholeListStatistics;
        StatisticDisplayCounts& display = DisplayCounts();
        const auto count = [&](void (TStatisticCounts::*add)(int)) {
            (counts.*add)(1);
            if (wholeList) {
                (display.WeeklyMembership.*add)(1);
                (display.RetrievalRun.*add)(1);
            }
        };
        switch (kind) {
        case MembershipEvent::Delete: count(&TStatisticCounts::AddDeletes); break;
        case MembershipEvent::Unsubscribe: count(&TStatisticCounts::AddUnsubscribes); break;
        case MembershipEvent::Subscribe: count(&TStatisticCounts::AddSubscribes); break;
        case MembershipEvent::Bounce: count(&TStatisticCounts::AddBounces); break;
        default: break;
        }
        counts.AddMovement(MovementOf(kind, withMovement));
        record.SizeChange += SizeChangeOf(kind);
        if (!StatisticsInTransaction())
            SavePendingStatisticsRecord(record);
    } catch (const std::exception& error) {
        AddToDebugLog("AddPendingMembershipEvent", "ERROR: %s", error);
    }
}

QString Counted(qint32 value)
{
    return FormatThousands(value);
}

}  // namespace

// TStatisticCounts

QString TStatisticCounts::SubscribesText() const
{
    return Counted(Subscribes);
}

QString TStatisticCounts::UnsubscribesText() const
{
    return Counted(Unsubscribes);
}

QString TStatisticCounts::BouncesText() const
{
    return Counted(Bounces);
}

QString TStatisticCounts::MovementText() const
{
    return (Movement >= 1 ? QStringLiteral("+") : QString()) + Counted(Movement);
}

QString TStatisticCounts::AdminSentText() const
{
    return Counted(Subscribes);
}

QString TStatisticCounts::MemberSentText() const
{
    return Counted(Unsubscribes);
}

QString TStatisticCounts::AutomatedSentText() const
{
    return Counted(Movement);
}

QString TStatisticCounts::TotalText() const
{
    return FormatThousands(qint64(Subscribes) + Unsubscribes + Movement);
}

// Counting

StatisticDisplayCounts& DisplayCounts()
{
    return Instance<StatisticDisplayCounts>();
}

void AddDisplayedMovement(int count)
{
    DisplayCounts().WeeklyMembership.AddMovement(count);
    DisplayCounts().RetrievalRun.AddMovement(count);
    RefreshWeeklyDisplay();
}

void ResetPendingStatistics()
{
    Pending() = PendingStatistics();
    ClearGroupInformationCache();
}

void AddMembershipStatistic(int kind, int groupId, bool withMovement, DateTime date)
{
    const DateTime when = CheckedDate(date);
    PendingStatistics& pending = Pending();
    AddPendingMembershipEvent(kind, kWholeListStatistics, pending.WholeList, when, withMovement);
    if (groupId != kWholeListStatistics)
        AddPendingMembershipEvent(kind, groupId, pending.LastGroup, when, withMovement);
    RefreshWeeklyDisplay();
}

void AddSendingStatistic(int kind, int count, DateTime date)
{
    TPendingStatistics& record = Pending().Sending;
    try {
        const DateTime day = CheckedDate(date).StartOfDay();
        if (record.Date.StartOfDay() != day || record.GroupID != kSendingStatistics)
            SavePendingStatisticsRecord(record);
        record.Date = day;
        record.GroupID = kSendingStatistics;
        TStatisticCounts& weekly = DisplayCounts().WeeklySending;
        for (TStatisticCounts* counts : {&record.Counts, &weekly}) {
            switch (kind) {
            case SendingEvent::AdminSent: counts->AddAdminSent(count); break;
            case SendingEvent::MemberSent: counts->AddMemberSent(count); break;
            case SendingEvent::AutomatedSent: counts->AddAutomatedSent(count); break;
            case SendingEvent::ReturnedSent: counts->AddBounces(count); break;
            case SendingEvent::Responses: counts->AddResponses(count); break;
            default: break;
            }
        }
        if (!StatisticsInTransaction())
            SavePendingStatisticsRecord(record);
    } catch (const std::exception& error) {
        AddToDebugLog("AddSendingStatistic", "ERROR: %s", error);
    }
    RefreshWeeklyDisplay();
}

void CheckStatisticsDayChange()
{
    AddMembershipStatistic(MembershipEvent::DayCheck, kWholeListStatistics, true, Now());
}

void SavePendingStatistics()
{
    PendingStatistics& pending = Pending();
    SavePendingStatisticsRecord(pending.WholeList);
    SavePendingStatisticsRecord(pending.LastGroup);
    SavePendingStatisticsRecord(pending.Sending);
}

// Summing

TStatisticCounts GetRecentStatistics(const QString& groupText, int days)
{
    TStatisticCounts result;
    Table& stats = dmQV().tblStats;
    try {
        const QString field = GroupSqlField("Group");
        QString filter;
        if (groupText.isEmpty())
            filter = Format("%s=%d", field, kWholeListStatistics);
        else if (groupText == QLatin1String(kSendingStatisticsText))
            filter = Format("%s=%d", field, kSendingStatistics);
        else if (groupText.contains(','))
            filter = Format("%s in (%s)", field, groupText);
        else
            filter = Format("%s=%s", field, groupText);
        stats.SetFilter(filter);
        stats.SetFiltered(true);
        stats.SetIndexName(QStringLiteral("ByDate"));
        const DateTime first = Today().StartOfDay().AddDays(-(days - 1));
        for (stats.Last(); !stats.Bof() && !stats.IsEmpty(); stats.Prior()) {
            if (stats.Get(Statistic::Date).StartOfDay() < first)
                break;
            result.AddSubscribes(stats.Get(Statistic::Subscribes));
            result.AddUnsubscribes(stats.Get(Statistic::Unsubscribes));
            result.AddBounces(stats.Get(Statistic::Bounces));
            result.AddDeletes(stats.Get(Statistic::Deletes));
            result.AddMovement(stats.Get(Statistic::Movement));
        }
    } catch (const std::exception& error) {
        AddToDebugLog("GetRecentStatistics", "ERROR: %s", error);
    }
    try {
        stats.SetFiltered(false);
    } catch (const std::exception&) {
    }
    return result;
}

TStatisticCounts GroupStatisticsForLastXDays(int groupId, int days)
{
    constexpr char kTag[] = "GroupStatisticsForLastXDays";
    TStatisticCounts result;
    Query& query = dmQV().qryStatsCombined;
    try {
        AddToDebugLog(kTag, "GroupStatisticsForLastXDays: %d - Start", groupId);
        if (!query.Active()) {
            const auto hourglass = ShowHourglass();
            const QString group = GroupSqlField("Group");
            const QString date = Now().AddDays(-days).Date().toString(QStringLiteral("yyyy-MM-dd"));
            query.SetSql(Format("SELECT %s, Sum(%s), Sum(%s), Sum(%s), Sum(%s), Sum(%s) FROM %s WHERE (%s<>%d) and "
                                "(%s>=%s) GROUP BY %s",
                                group, GroupSqlField("Subscribes"), GroupSqlField("Unsubscribes"),
                                GroupSqlField("Bounces"), GroupSqlField("Deletes"), GroupSqlField("Movement"),
                                GroupSqlTable(Statistic::kTable), group, kWholeListStatistics, GroupSqlField("Date"),
                                '\'' + date + '\'', group));
            query.SetParams({});
            AddToDebugLog(kTag, "GroupStatisticsForLastXDays: %d - SQL", groupId);
            query.OpenQuery();
        }
        AddToDebugLog(kTag, "GroupStatisticsForLastXDays: %d - Get Results", groupId);
        if (query.Locate({query.FieldAt(0).Name()}, {groupId})) {
            result.AddSubscribes(static_cast<int>(query.ValueAt(1).AsInteger()));
            result.AddUnsubscribes(static_cast<int>(query.ValueAt(2).AsInteger()));
            result.AddBounces(static_cast<int>(query.ValueAt(3).AsInteger()));
            result.AddDeletes(static_cast<int>(query.ValueAt(4).AsInteger()));
            result.AddMovement(static_cast<int>(query.ValueAt(5).AsInteger()));
        }
        AddToDebugLog(kTag, "GroupStatisticsForLastXDays: %d - End", groupId);
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "ERROR: %s", error);
    }
    return result;
}

void CloseGroupStatisticsQuery()
{
    Query& query = dmQV().qryStatsCombined;
    if (query.Active())
        query.Close();
}

struct StatisticsSnapshot::Data {
    PendingStatistics Pending;
    TStatisticCounts WeeklyMembership;
    TStatisticCounts RetrievalRun;
};

StatisticsSnapshot::StatisticsSnapshot()
    : d(std::make_unique<Data>(Data{Pending(), DisplayCounts().WeeklyMembership, DisplayCounts().RetrievalRun}))
{
}

StatisticsSnapshot::~StatisticsSnapshot() = default;

void StatisticsSnapshot::Restore() const
{
    Pending() = d->Pending;
    DisplayCounts().WeeklyMembership = d->WeeklyMembership;
    DisplayCounts().RetrievalRun = d->RetrievalRun;
}
