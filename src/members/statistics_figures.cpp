/*
 * Works out the figures of the statistics page as plain values, filter texts and queries. The pie
 * and the membership chart take a group list sorted largest first, the order in which
 * GroupsByMembers returns it. For the member breakdown, a label offered by MemberDetailFieldLabels
 * goes back into BuildMemberDetail, which turns it into a field name and checks that before it
 * becomes part of a statement. The summarized pie leaves its threshold with the caller, and the
 * pie of the small groups reads it from there, so the summary has to be built first.
 */
#include "members/statistics_figures.h"

#include "database/data_module.h"
#include "database/database_info.h"
#include "database/member_field_catalogue.h"
#include "database/sql_dates.h"
#include "database/tables/custom_value_table.h"
#include "database/tables/group_table.h"
#include "database/tables/member_table.h"
#include "database/tables/statistic_table.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/settings/chart_settings.h"
#include "foundation/text.h"
#include "members/custom_fields.h"
#include "members/group_sql.h"
#include "store/query.h"

#include <algorithm>
#include <array>

namespace {

QString Quoted(const char* name)
{
    return GroupSqlField(name);
}

// Apostrophes are doubled so that they do not end the literal early: O'Neil becomes 'O''Neil'.
QString QuotedText(const QString& text)
{
    QString quoted = text;
    quoted.replace('\'', "''");
    return '\'' + quoted + '\'';
}

/// The first colours are chosen to stand apart; the rest walk the hue circle in steps that keep neighbours apart.
const std::array<QColor, 102>& Palette()
{
    static const std::array<QColor, 102> palette = [] {
        std::array<QColor, 102> colours;
        const QRgb first[] = {0xC71585, 0x90EE90, 0xFF1493, 0x4169E1, 0xCD853F,
                              0xAFEEEE, 0xFFE4E1, 0xB0C4DE, 0xF0E68C, 0xADFF2F};
        size_t n = 0;
        for (QRgb rgb : first)
            colours[n++] = QColor::fromRgb(rgb);
        // n runs on from the ten fixed colours. Steps of 137 degrees give the hues 0, 137, 274, 51
        // and so on; as 137 and 360 share no factor, none of the 92 computed hues repeats.
        for (int hue = 0; n < colours.size(); ++n, hue += 137)
            colours[n] = QColor::fromHsv(hue % 360, n % 2 ? 150 : 200, n % 3 ? 230 : 190);
        return colours;
    }();
    return palette;
}

/// Fields of the members table that the breakdown leaves out: keys, names, addresses, long texts.
bool ExcludedFromDetail(const QString& name)
{
    static const QStringList excluded = {"Index", "Email",    "FullName",     "Address", "Phone",   "Mobile",
                                         "Fax",   "Comments", "CustomFields", "History", "EntryID", "MobileRaw"};
    return excluded.contains(name, Qt::CaseInsensitive);
}

// A column name cannot be bound as a parameter, so BuildMemberDetail uses this check to keep names
// that are no column of the table out of its SQL text.
bool IsMembersTableField(const QString& name)
{
    return std::any_of(std::begin(Member::kFields), std::end(Member::kFields),
                       [&name](const FieldSpec& field) { return name.compare(field.Name, Qt::CaseInsensitive) == 0; });
}

bool CountableKind(FieldValueKind kind)
{
    switch (kind) {
    case FieldValueKind::Text:
    case FieldValueKind::WholeNumber:
    case FieldValueKind::YesNo:
    case FieldValueKind::Country:
    case FieldValueKind::TopLevelDomain:
    case FieldValueKind::Language:
    case FieldValueKind::Gender:
    case FieldValueKind::AnnualBirthday:
    case FieldValueKind::CustomField: return true;
    default: return false;
    }
}

}  // namespace

QString GroupListFilterText(const GroupListFilterRequest& request)
{
    const QString since = DateToSQLStr(true, request.Now.AddDays(-365));
    QString filter;
    switch (request.Entry) {
    case GroupListFilter::All: break;
    // A twentieth of the members in whole numbers: 1,050 members give a limit of 52. Below 20
    // members the limit is 0, which even an empty group reaches.
    case GroupListFilter::Popular: filter = Format("(%s >= %d)", Quoted("MemberCount"), request.Members / 20); break;
    case GroupListFilter::Unpopular: filter = Format("(%s < %d)", Quoted("MemberCount"), request.Members / 20); break;
    case GroupListFilter::Active: filter = Format("(%s >= %s)", Quoted("LastJoinDate"), since); break;
    case GroupListFilter::Inactive: filter = Format("(%s < %s)", Quoted("LastJoinDate"), since); break;
    case GroupListFilter::Find:
        filter = Format("(%s = %s)", Quoted("Group"),
                        QuotedText(request.FindText.isEmpty() ? QStringLiteral("!NIL!") : request.FindText + '*'));
        break;
    }
    if (!filter.isEmpty())
        filter += " AND ";
    filter += Format("(%s = FALSE)", Quoted("GroupDeleted"));
    if (request.HideEmpty)
        filter += Format(" AND (%s > 0)", Quoted("MemberCount"));
    return filter;
}

GroupSettingCell GroupMessageCell(int value, bool switchOn, bool doubleOptColumn)
{
    // While the switch is off, an own message (1) still shows as Custom in an ordinary column but
    // is reset to 0 in a double opt-in column; 0 then ends in the empty cell at the bottom.
    if (!switchOn && (doubleOptColumn || value == 2))
        value = 0;
    if (value == 1)
        return {"Custom", 30};
    if (value == 2)
        return {"None", 14};
    if (switchOn)
        return {"Default", 36};
    return {};
}

GroupSettingCell GroupMemberSendingCell(const Value& value, bool memberSendingAllowed)
{
    if (!memberSendingAllowed)
        return {};
    if (!value.IsNull() && value.AsBoolean())
        return {"Enabled", 36};
    return {"Disabled", 14};
}

QList<GroupMembers> GroupsByMembers()
{
    QList<GroupMembers> groups;
    Query query(dmQV().DBQV);
    // The name as second sort key settles the order of groups of equal size, which decides who is
    // among the ten at either end.
    query.SetSql(Format("SELECT %s, %s, %s FROM %s WHERE %s = FALSE ORDER BY %s DESC, %s", Quoted("Index"),
                        Quoted("Group"), Quoted("MemberCount"), GroupSqlTable(Group::kTable), Quoted("GroupDeleted"),
                        Quoted("MemberCount"), Quoted("Group")));
    query.OpenQuery();
    for (query.First(); !query.Eof() && !query.IsEmpty(); query.Next())
        groups << GroupMembers{query.ValueAt(0).AsInt(), query.ValueAt(1).AsString(), query.ValueAt(2).AsInteger()};
    query.Close();
    return groups;
}

QList<GroupPieSlice> GroupPieSlices(GroupPieDisplay display, const QList<GroupMembers>& groupsBySize,
                                    qint64 memberships, int& otherThreshold)
{
    const bool bottom = display == GroupPieDisplay::BottomTen;
    const int maximum = display == GroupPieDisplay::TopTen || bottom ? 10 : 1000;
    const qint64 upper = display == GroupPieDisplay::InOther ? otherThreshold : 0;
    qint64 threshold = 0;
    if (display == GroupPieDisplay::Summarized) {
        // With 1,000 memberships the limit is 30: a group of 30 goes into the common slice, one of
        // 31 gets its own. Up to 16 memberships it rounds to 0; nothing is then gathered, and
        // InOther later shows every group that has members.
        threshold = qRound64(memberships * 0.03);
        otherThreshold = static_cast<int>(threshold);
    }
    QList<GroupPieSlice> slices;
    qint64 other = 0;
    for (qsizetype i = 0; i < groupsBySize.size(); ++i) {
        const GroupMembers& group = groupsBySize[bottom ? groupsBySize.size() - 1 - i : i];
        const qint64 count = group.Members;
        // Skipped before the maximum is checked, so an empty group takes none of the ten places;
        // MembershipChartGroups does count empty groups.
        if (count == 0)
            continue;
        if (threshold > 0 && count <= threshold) {
            other += count;
        } else if (upper <= 0 || count <= upper) {
            if (slices.size() == maximum)
                break;
            slices << GroupPieSlice{group.Name, count};
        }
    }
    if (other > 0)
        slices << GroupPieSlice{kOtherGroupsSlice, other};
    return slices;
}

QList<GroupMembers> MembershipChartGroups(int entry, const QList<GroupMembers>& groupsBySize)
{
    QList<GroupMembers> groups;
    if (entry == 1)
        groups = groupsBySize.mid(0, 10);
    else if (entry == 2)
        for (qsizetype i = groupsBySize.size() - 1; i >= 0 && groups.size() < 10; --i)
            groups << groupsBySize[i];
    return groups;
}

// Entries 7 to 10 repeat the limits of 1 to 4, six places on: entry 3 is a pie of 50 items, entry
// 9 a bar graph of 50.
int GetMemberDetailLimit(int typeIndex)
{
    switch (typeIndex) {
    case 1:
    case 7: return 10;
    case 2:
    case 8: return 20;
    case 3:
    case 9: return 50;
    case 4:
    case 10: return 100;
    default: return 0;
    }
}

bool MemberDetailIsPie(int typeIndex)
{
    return typeIndex < 6;
}

// The number must not be negative, as the remainder becomes an array index. Item 1 takes the
// palette's second colour, item 102 the first, and from 103 on the colours repeat.
QColor MemberDetailColour(int itemNumber)
{
    return Palette()[static_cast<size_t>(itemNumber % 102)];
}

QStringList MemberDetailFieldLabels()
{
    QStringList labels;
    FillMemberFieldList(labels, CounterFields | YesNoFields | AnnualBirthdayField | CustomFieldNames);
    QStringList offered;
    for (const QString& label : labels) {
        const QString name = DisplayNameToFieldName(label);
        if (!ExcludedFromDetail(name) && CountableKind(GetFieldValueKind(name)))
            offered << label;
    }
    return offered;
}

MemberDetail BuildMemberDetail(const QString& fieldLabel, int limit)
{
    MemberDetail detail;
    detail.FieldName = DisplayNameToFieldName(fieldLabel);
    detail.Title = "Membership by " + fieldLabel;
    const bool custom = CustomFieldExists(detail.FieldName);
    // The field's name goes into the statement, so it must be one of the table's own.
    if (!custom && (!IsMembersTableField(detail.FieldName) || ExcludedFromDetail(detail.FieldName)))
        throw EError("There is no member field named " + fieldLabel);

    Query query(dmQV().DBQV);
    if (custom) {
        // The values of custom fields share one table, where the field's ID picks the rows; a
        // custom field's name therefore does not enter the statement.
        query.SetSql(Format("SELECT DISTINCT %s, COUNT(*) as \"FieldCount\" FROM %s WHERE %s=? Group BY %s Order By "
                            "\"FieldCount\" Desc",
                            Quoted("ValueStr"), GroupSqlTable(CustomValue::kTable), Quoted("FieldID"),
                            Quoted("ValueStr")));
        query.SetParams({GetCustomFieldID(detail.FieldName, false, true, false)});
    } else {
        const QString field = '"' + detail.FieldName + '"';
        // Numbers are sorted by value, so the limit cuts off the highest values and not the
        // rarest.
        const bool byValue = GetFieldValueKind(detail.FieldName) == FieldValueKind::WholeNumber;
        query.SetSql(Format("SELECT DISTINCT %s, COUNT(*) as \"FieldCount\" FROM %s Group BY %s Order By %s", field,
                            GroupSqlTable(Member::kTable), field, byValue ? field : QString("\"FieldCount\" Desc")));
    }
    query.OpenQuery();
    bool rowsLeft = false;
    int number = 0;
    for (query.First(); !query.Eof() && !query.IsEmpty(); query.Next()) {
        if (detail.Items.size() >= limit) {
            rowsLeft = true;
            break;
        }
        QString value = query.ValueAt(0).AsString();
        if (value.isEmpty())
            value = kBlankValue;
        const Value countValue = query.ValueAt(1);
        // A missing count becomes -1 and is skipped like a zero, before it uses up a colour
        // number.
        const qint64 count = countValue.IsNull() ? -1 : countValue.AsInteger();
        if (count <= 0)
            continue;
        detail.Items << MemberDetailItem{value, count, MemberDetailColour(++number)};
        detail.Sum += count;
    }
    query.Close();
    // The rest is measured against the stored UniqueRecords: with 1,000 of them and 940 counted,
    // Other gets 60 and Sum rises to 1,000. When all rows fit and there are items, nothing is
    // added, even if Sum is below that number.
    if (rowsLeft || detail.Items.isEmpty()) {
        const qint64 rest = gDatabaseProperties().UniqueRecords - detail.Sum;
        if (rest > 0) {
            detail.Items << MemberDetailItem{detail.Items.isEmpty() ? "Unspecified" : "Other", rest,
                                             MemberDetailColour(++number)};
            detail.Sum += rest;
        }
    }
    return detail;
}

void OpenGroupActivity(Query& query, int groupId, StatisticsPeriod period)
{
    const QString periodField = '"' + GetStatisticsPeriodFieldName(period) + '"';
    // The query may still be open from another group or period, so it is closed before its
    // statement changes; afterwards it stays open for the caller to read.
    query.Close();
    // The record total is a size and not a number of events, so the period takes its maximum while
    // the event columns are summed.
    query.SetSql(
        Format("SELECT %s, %s, %s, %s, %s, %s, SUM(%s) AS \"SumOfSubscribes\", SUM(%s) AS \"SumOfUnsubscribes\", "
               "SUM(%s) AS \"SumOfBounces\", SUM(%s) AS \"SumOfDeletes\", SUM(%s) AS \"SumOfMovement\", "
               "MAX(%s) AS \"MaxOfDBRecordTotal\" FROM %s ",
               Quoted("Index"), Quoted("Date"), Quoted("Week"), Quoted("Month"), Quoted("Quarter"), Quoted("Year"),
               Quoted("Subscribes"), Quoted("Unsubscribes"), Quoted("Bounces"), Quoted("Deletes"), Quoted("Movement"),
               Quoted("DBRecordTotal"), GroupSqlTable(Statistic::kTable)) +
        Format("WHERE (%s=?) ", Quoted("Group")) + Format("GROUP BY %s ORDER BY %s", periodField, Quoted("Date")));
    query.SetParams({groupId});
    query.OpenQuery();
}

int ChartWindowDays(StatisticsPeriod period)
{
    TStatsChartSettings settings;
    settings.StatsChartsTimeScale = static_cast<quint8>(period);
    return settings.GetTimeScaleDays();
}

DateTime ShiftChartEnd(DateTime end, StatisticsPeriod period, bool forward)
{
    // Halved in whole days: a window of 365 days moves by 182. A step back undoes a step forward,
    // and neighbouring windows overlap by about half.
    const int half = ChartWindowDays(period) / 2;
    return end.AddDays(forward ? half : -half);
}
