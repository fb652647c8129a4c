/*
 * Reads a group's history as one list drawn from two tables, turns its rows into text and
 * pictures, and stores notes. RowsSql builds the combined query; Count wraps it and Rows adds the
 * order and the page limits, so both work on the same selection. Code 123 marks the monthly rows,
 * and the text and picture functions choose by it.
 */
#include "members/group_history.h"

#include "database/data_module.h"
#include "database/sql_names.h"
#include "database/tables/history_table.h"
#include "database/tables/statistic_table.h"
#include "foundation/format.h"
#include "foundation/text.h"
#include "members/history_codes.h"
#include "members/history_filters.h"
#include "members/history_sentences.h"
#include "members/member_history.h"
#include "platform/clock.h"

namespace {

QString Quoted(const char* name)
{
    return SqlField(QString::fromLatin1(name));
}

}  // namespace

// Both halves must list their columns in the same order, since UNION ALL matches them by position
// and takes the names from the first. A history row thus has its Index under DBRecordTotal and 0
// under Month and Movement. Kind tells the halves apart for sorting.
QString GroupHistoryReader::RowsSql() const
{
    const QString movements =
        Format("SELECT MAX(S2.%s) AS \"Date\", '' AS \"Email\", %d AS \"HistoryCode\", '' AS \"Detail\", "
               "S2.%s AS \"Month\", SUM(S2.%s) AS \"Movement\", MAX(S2.%s) AS \"DBRecordTotal\", 0 AS \"Kind\" "
               "FROM %s S2 WHERE (S2.%s = %d AND S2.%s > 1) GROUP BY S2.%s",
               Quoted("Date"), kMembershipMovementHistory, Quoted("Month"), Quoted("Movement"), Quoted("DBRecordTotal"),
               dmQV().tblStats.TableName(), Quoted("Group"), m_groupId, Quoted("DBRecordTotal"), Quoted("Month"));
    const QString history = Format("SELECT H2.%s, H2.%s, H2.%s, H2.%s, 0, 0, H2.%s, 1 FROM %s H2 WHERE %s",
                                   Quoted("Date"), Quoted("Email"), Quoted("HistoryCode"), Quoted("Detail"),
                                   Quoted("Index"), dmQV().tblHistory.TableName(), GetGroupHistoryFilter(m_groupId));
    return Format("SELECT * FROM (%s UNION ALL %s)", movements, history);
}

qint64 GroupHistoryReader::Count() const
{
    if (m_groupId <= 0)
        return 0;
    return dmQV().DBQV.QueryValue(Format("SELECT COUNT(*) FROM (%s)", RowsSql())).AsInteger();
}

// With pages of 50, the third page is asked for with first at 100 and count at 50.
QList<GroupHistoryRow> GroupHistoryReader::Rows(qint64 first, int count) const
{
    QList<GroupHistoryRow> rows;
    if (m_groupId <= 0 || count <= 0)
        return rows;
    // Ties keep one order: months before the history of the same moment, later rows first.
    dmQV().DBQV.QueryRows(
        Format("%s ORDER BY \"Date\" DESC, \"Kind\", \"DBRecordTotal\" DESC LIMIT ? OFFSET ?", RowsSql()),
        {Value(qint64(count)), Value(first)}, [&](const QList<Value>& values) {
            // The values come in the column order of RowsSql; the eighth, Kind, serves the sorting
            // and is not read.
            GroupHistoryRow row;
            row.Date = values[0].AsDateTime();
            row.Email = values[1].AsString();
            row.HistoryCode = static_cast<int>(values[2].AsInteger());
            row.Detail = values[3].AsString();
            row.Month = static_cast<int>(values[4].AsInteger());
            row.Movement = static_cast<int>(values[5].AsInteger());
            row.DBRecordTotal = static_cast<int>(values[6].AsInteger());
            rows.append(row);
        });
    return rows;
}

QString GroupHistoryRowText(const GroupHistoryRow& row, int groupId)
{
    // A month without net change takes the second wording: Movement 0 with a total of 40 gives
    // "Membership increased to 40".
    if (row.IsMovement())
        return Format(row.Movement < 0 ? "Membership decreased to %s" : "Membership increased to %s",
                      FormatThousands(row.DBRecordTotal));
    return GetHistoryDescription(MakeSmtpAddress(row.Email), row.HistoryCode, row.Detail, true, groupId);
}

int GroupHistoryRowImage(const GroupHistoryRow& row)
{
    // Splits at the same point as the text, so that wording and picture agree.
    if (row.IsMovement())
        return row.Movement < 0 ? 124 : 123;
    return GetHistoryImageIndex(row.HistoryCode);
}

bool AddGroupHistoryNote(int groupId, const QString& text)
{
    if (groupId <= 0 || text.isEmpty())
        return false;
    return AddToListHistory(kGroupNoteHistory, text, groupId, Now());
}
