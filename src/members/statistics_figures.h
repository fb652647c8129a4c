#pragma once

#include "members/statistics_charts.h"
#include "platform/date_time.h"
#include "store/value.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class Query;

// The figures of the statistics page that need no window: the group list's filters and settings cells, the slices
// of the membership pie, the groups of the membership chart, the member breakdown by a field, the group activity
// query and the period that the period charts show.

/// The entries of the group list's filter, as the combo orders them.
enum class GroupListFilter { All = 0, Popular = 1, Unpopular = 2, Active = 3, Inactive = 4, Find = 5 };

struct GroupListFilterRequest {
    GroupListFilter Entry = GroupListFilter::All;
    QString FindText;
    bool HideEmpty = false;
    qint64 Members = 0;  ///< The list's number of members.
    DateTime Now;
};
/// The filter of the groups cursor for an entry: the entry's condition, the groups that are not deleted and, to hide
/// the empty groups, those with members.
QString GroupListFilterText(const GroupListFilterRequest& request);

/// A cell of the group list's settings columns: its text and picture (-1 none).
struct GroupSettingCell {
    QString Text;
    int ImageIndex = -1;
    bool operator==(const GroupSettingCell&) const = default;
};
/// A message column's cell from the group's value (0 default, 1 own message, 2 none) and the program's switch for
/// that message. For the double opt-in columns every value reads as the default while the switch is off; for the
/// others "none" does.
GroupSettingCell GroupMessageCell(int value, bool switchOn, bool doubleOptColumn);
/// The member sending cell: empty while member sending is off.
GroupSettingCell GroupMemberSendingCell(const Value& value, bool memberSendingAllowed);

/// A group that is not deleted, with its stored number of members.
struct GroupMembers {
    int ID = -1;
    QString Name;
    qint64 Members = 0;
};
/// The groups that are not deleted, the largest first (equal sizes by name).
QList<GroupMembers> GroupsByMembers();

/// The entries of the membership pie's combo.
enum class GroupPieDisplay { Summarized = 0, InOther = 1, All = 2, TopTen = 3, BottomTen = 4 };
struct GroupPieSlice {
    QString Label;
    qint64 Value = 0;
    bool operator==(const GroupPieSlice&) const = default;
};
inline constexpr char kOtherGroupsSlice[] = "Other Groups";
/// The slices of the membership pie from the groups, largest first. The summary puts the groups of at most 3
/// percent of the memberships into one slice and keeps that limit in otherThreshold, which "Groups in Other" then
/// shows the groups up to (all groups while it is 0).
QList<GroupPieSlice> GroupPieSlices(GroupPieDisplay display, const QList<GroupMembers>& groupsBySize,
                                    qint64 memberships, int& otherThreshold);

/// The groups that the membership chart draws a line for: entry 1 the ten largest, 2 the ten smallest (smallest
/// first), empty groups counting.
QList<GroupMembers> MembershipChartGroups(int entry, const QList<GroupMembers>& groupsBySize);

/// The number of items of the member breakdown's type entry; 0 draws nothing.
int GetMemberDetailLimit(int typeIndex);
/// The type entry draws a pie; else a bar graph.
bool MemberDetailIsPie(int typeIndex);
/// The colour of the n-th item of a breakdown, counting from 1.
QColor MemberDetailColour(int itemNumber);
/// The fields that the member breakdown offers, by their labels.
QStringList MemberDetailFieldLabels();

struct MemberDetailItem {
    QString Value;
    qint64 Count = 0;
    QColor Colour;
};
inline constexpr char kBlankValue[] = "< Blank >";
struct MemberDetail {
    QString FieldName;
    QString Title;  ///< "Membership by" the label.
    QList<MemberDetailItem> Items;
    qint64 Sum = 0;
};
/// The members counted by the values of a field (by its label), the most frequent first (a number field in value
/// order), at most limit items, with the rest as "Other" (or, when no value has members, "Unspecified"). Raises
/// EError for a label that names no field that can be counted, and on a database error.
MemberDetail BuildMemberDetail(const QString& fieldLabel, int limit);

/// Opens the query on the statistics of a group (-1 all groups, -99 the sending totals) summed by period: the
/// period fields, then SumOfSubscribes, SumOfUnsubscribes, SumOfBounces, SumOfDeletes, SumOfMovement and
/// MaxOfDBRecordTotal.
void OpenGroupActivity(Query& query, int groupId, StatisticsPeriod period);

/// The days that the period charts span for a time scale.
int ChartWindowDays(StatisticsPeriod period);
/// The end of the period after shifting it by half its window.
DateTime ShiftChartEnd(DateTime end, StatisticsPeriod period, bool forward);
