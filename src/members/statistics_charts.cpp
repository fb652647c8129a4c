/*
 * Reads the statistics table and shapes its rows into labelled points for the membership and
 * activity charts. Both builders put together a SELECT grouped by a period field, with the day
 * first, the period's key second and the values after them; ReadRows relies on that order. They
 * then thin out stretches without figures and put in substitute points when nothing is left. A
 * database error is logged and not passed on: the membership chart comes back without points, the
 * activity chart with its point of zeros.
 */
#include "members/statistics_charts.h"

#include "database/data_module.h"
#include "database/database_info.h"
#include "database/tables/statistic_table.h"
#include "foundation/date_routines.h"
#include "foundation/debug_log.h"
#include "foundation/text.h"
#include "members/group_sql.h"
#include "platform/clock.h"

namespace {

QString DateLiteral(DateTime date)
{
    return '\'' + date.Date().toString(QStringLiteral("yyyy-MM-dd")) + '\'';
}

/// Reads a statement's rows: the day, the period's key and the values.
QList<ChartPoint> ReadRows(const QString& sql, StatisticsPeriod period, int valueCount)
{
    QList<ChartPoint> rows;
    Query query(dmQV().DBQV);
    query.SetSql(sql);
    query.OpenQuery();
    for (query.First(); !query.Eof() && !query.IsEmpty(); query.Next()) {
        const DateTime date = query.ValueAt(0).AsDateTime();
        ChartPoint point;
        // For days the period field is the date itself, so the key is the day number; the other
        // periods have a numeric key in the second column.
        point.Key = period == StatisticsPeriod::Day ? date.DayNumber() : query.ValueAt(1).AsInteger();
        point.Label = GetStatisticsAxisLabel(period, point.Key, date);
        for (int i = 0; i < valueCount; ++i)
            point.Values << query.ValueAt(2 + i).AsFloat();
        rows << point;
    }
    query.Close();
    return rows;
}

int CurrentSize(int groupId, bool distinct)
{
    // The list's own counts are kept current by the list; counting a large list again would be a scan of it.
    if (groupId == -1) {
        const TDatabaseProperties& properties = gDatabaseProperties();
        return distinct ? properties.UniqueRecords : properties.DBRecords;
    }
    return dmQV()
        .DBQV.QueryValue(QStringLiteral("SELECT \"MemberCount\" FROM qvn_grps WHERE \"Index\" = ?"), {groupId})
        .AsInt();
}

QString ShortDate(DateTime date)
{
    return DateTimeText(DateTextKind::ShortDate, 0, {}, date, false);
}

}  // namespace

QString GetStatisticsPeriodFieldName(StatisticsPeriod period)
{
    switch (period) {
    case StatisticsPeriod::Day: return QStringLiteral("Date");
    case StatisticsPeriod::Week: return QStringLiteral("Week");
    case StatisticsPeriod::Month: return QStringLiteral("Month");
    case StatisticsPeriod::Quarter: return QStringLiteral("Quarter");
    case StatisticsPeriod::Year: return QStringLiteral("Year");
    }
    // Reached only by a value outside the enum, such as one cast from a stored number; a valid
    // column name still goes into the SQL.
    return QStringLiteral("Date");
}

QString BuildStatisticsWhere(int groupId, const QString& totalField, DateTime start, DateTime end)
{
    // Zero passes the test against -1, so a day on which the list was empty stays in; a negative
    // or NULL total drops out.
    const QString total =
        totalField.isEmpty() ? QString() : Format("(%s>%d) and ", GroupSqlField(totalField.toLatin1().constData()), -1);
    const QString date = GroupSqlField("Date");
    return Format("WHERE %s(%s>=%s) and (%s<=%s) and (%s=%d) ", total, date, DateLiteral(start), date, DateLiteral(end),
                  GroupSqlField("Group"), groupId);
}

QString GetStatisticsAxisLabel(StatisticsPeriod period, qint64 key, DateTime date)
{
    // Days and weeks take their label from the row's date and ignore the key; the other periods
    // use the key and ignore the date.
    switch (period) {
    case StatisticsPeriod::Day:
    case StatisticsPeriod::Week: return ShortDate(date);
    case StatisticsPeriod::Month: return YearMonthToText(static_cast<int>(key));
    case StatisticsPeriod::Quarter: return YearQuarterToText(static_cast<int>(key));
    case StatisticsPeriod::Year: return QString::number(key);
    }
    return {};
}

MembershipChart MembershipChartPoints(const MembershipChartRequest& request)
{
    MembershipChart chart;
    const QString totalField =
        request.DistinctMembers ? QStringLiteral("UniqueRecordTotal") : QStringLiteral("DBRecordTotal");
    const QString periodField = GroupSqlField(GetStatisticsPeriodFieldName(request.Period).toLatin1().constData());
    const qint64 span = request.End.DayNumber() - request.Start.DayNumber();
    QList<ChartPoint> rows;
    try {
        // A whole list with four rows or fewer in the requested period is read again from an
        // earlier start: with 30 days between Start and End, the second read begins 60 days before
        // Start. A group is read once, from 365 days before Start, whatever the period.
        for (int factor : {1, 2, 4, 8}) {
            const DateTime start = request.GroupID == -1 ? request.Start.AddDays(factor == 1 ? 0 : -factor * span)
                                                         : request.Start.AddDays(-365);
            rows = ReadRows(Format("SELECT %s, %s, %s(%s) FROM %s ", GroupSqlField("Date"), periodField,
                                   request.Sum ? "SUM" : "AVG", GroupSqlField(totalField.toLatin1().constData()),
                                   GroupSqlTable(Statistic::kTable)) +
                                BuildStatisticsWhere(request.GroupID, totalField, start, request.End) +
                                Format("GROUP BY %s ORDER BY %s", periodField, GroupSqlField("Date")),
                            request.Period, 1);
            // A group's window does not widen, so a second try would read the same rows.
            if (rows.size() > 4 || request.GroupID != -1 || factor == 2)
                break;
        }
    } catch (const std::exception& error) {
        AddToDebugLog("FillMembershipChart", "ERROR: %s", error);
        // No points and Placeholder still false, so a failed read differs from a period without
        // data.
        return chart;
    }
    // Leading zeros are dropped and a later run of zeros keeps its first: 0, 0, 5, 0, 0, 7 becomes
    // 5, 0, 7. The drop to zero stays visible without a long tail.
    double previous = 0;
    for (const ChartPoint& row : rows) {
        const double value = row.Values.value(0);
        if (value == 0 && previous == 0)
            continue;
        chart.Points << row;
        previous = value;
    }
    if (chart.Points.isEmpty()) {
        chart.Placeholder = true;
        // Today's size says nothing about a period that ended earlier, so that one gets a single
        // zero; a period that reaches today gets a flat line at the current size from Start to
        // End.
        if (request.End.StartOfDay() < Today().StartOfDay()) {
            chart.Points << ChartPoint{request.Start.DayNumber(), ShortDate(request.Start), {0}};
        } else {
            const double size = CurrentSize(request.GroupID, request.DistinctMembers);
            chart.Points << ChartPoint{request.Start.DayNumber(), ShortDate(request.Start), {size}}
                         << ChartPoint{request.End.DayNumber(), ShortDate(request.End), {size}};
        }
    }
    return chart;
}

QList<ChartPoint> ActivityChartPoints(int groupId, StatisticsPeriod period, DateTime start, DateTime end)
{
    QList<ChartPoint> points;
    const QString periodField = GroupSqlField(GetStatisticsPeriodFieldName(period).toLatin1().constData());
    try {
        // No total field is passed, so rows without a total take part here.
        const QList<ChartPoint> rows = ReadRows(
            Format("SELECT %s, %s, SUM(%s), SUM(%s), SUM(%s), SUM(%s), SUM(%s) FROM %s ", GroupSqlField("Date"),
                   periodField, GroupSqlField("Subscribes"), GroupSqlField("Unsubscribes"), GroupSqlField("Bounces"),
                   GroupSqlField("Deletes"), GroupSqlField("Movement"), GroupSqlTable(Statistic::kTable)) +
                BuildStatisticsWhere(groupId, {}, start, end) +
                Format("GROUP BY %s ORDER BY %s", periodField, GroupSqlField("Date")),
            period, 5);
        bool previousActive = false;
        for (const ChartPoint& row : rows) {
            // Deletions and movement alone do not make a row active. The first quiet row after an
            // active one is kept: subscribes of 0, 3, 0, 0, 2 give 3, 0, 2.
            const bool active = row.Values[0] != 0 || row.Values[1] != 0 || row.Values[2] != 0;
            if (active || previousActive)
                points << row;
            if (active || previousActive)
                previousActive = active;
        }
    } catch (const std::exception& error) {
        AddToDebugLog("FillActivityChart", "ERROR: %s", error);
    }
    if (points.isEmpty())
        points << ChartPoint{Today().DayNumber(), ShortDate(Today()), {0, 0, 0, 0, 0}};
    return points;
}
