#pragma once

#include "platform/date_time.h"

#include <QList>
#include <QString>

// The points of the statistics charts; the chart windows draw them.

/// Periods of the charts, as stored.
enum class StatisticsPeriod { Day = 0, Week = 1, Month = 2, Quarter = 3, Year = 4 };

/// The statistics field that holds a period's key.
QString GetStatisticsPeriodFieldName(StatisticsPeriod period);
/// The condition of a chart's rows: the group's rows between the two days, and with a total field only the rows
/// that have a total.
QString BuildStatisticsWhere(int groupId, const QString& totalField, DateTime start, DateTime end);
QString GetStatisticsAxisLabel(StatisticsPeriod period, qint64 key, DateTime date);

struct ChartPoint {
    qint64 Key = 0;
    QString Label;
    QList<double> Values;  ///< One for each series.
};

struct MembershipChart {
    QList<ChartPoint> Points;
    /// Nothing was found, and the points only show the current size: the vertical axis is to go from 0 to 100.
    bool Placeholder = false;
};

struct MembershipChartRequest {
    int GroupID = -1;
    bool Sum = false;  ///< Sums instead of averages.
    StatisticsPeriod Period = StatisticsPeriod::Week;
    DateTime Start;
    DateTime End;
    bool DistinctMembers = true;
};

/// The size of the list or a group over the period.
MembershipChart MembershipChartPoints(const MembershipChartRequest& request);
/// Subscribes, unsubscribes, bounces, deletions and movement over the period; one point of zeros labelled today
/// when there is none.
QList<ChartPoint> ActivityChartPoints(int groupId, StatisticsPeriod period, DateTime start, DateTime end);
