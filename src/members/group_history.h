#pragma once

#include "members/history_codes.h"
#include "platform/date_time.h"

#include <QList>
#include <QString>

// A group's history as its dialog shows it: the rows of the history that concern the group, and one row for each
// month of the statistics in which the group had more than one member, newest first. The rows are read page by page
// straight from the two tables, in the same order every time.

/// The code of a month's movement row.
inline constexpr int kMembershipMovementHistory = 123;
/// The code of an item that the user adds to a group's history.
inline constexpr int kGroupNoteHistory = HistoryCode::HistoryForGroup;

struct GroupHistoryRow {
    DateTime Date;
    QString Email;
    int HistoryCode = 0;
    QString Detail;
    int Month = 0;     ///< Year and month of a movement row; 0 for a history row.
    int Movement = 0;  ///< The month's net change of a movement row.
    /// A movement row's member count; a history row's Index.
    int DBRecordTotal = 0;

    bool IsMovement() const { return HistoryCode == kMembershipMovementHistory; }
};

class GroupHistoryReader {
public:
    explicit GroupHistoryReader(int groupId) : m_groupId(groupId) {}

    qint64 Count() const;
    /// Up to count rows from the row at first (0 the newest). Raises EDatabaseError.
    QList<GroupHistoryRow> Rows(qint64 first, int count) const;

private:
    QString RowsSql() const;

    int m_groupId;
};

/// The text of the grid's "History" column for a row of the group.
QString GroupHistoryRowText(const GroupHistoryRow& row, int groupId);
/// The picture of a row: 123 or 124 for a movement up or down, else the code's own.
int GroupHistoryRowImage(const GroupHistoryRow& row);

/// Stores an item that the user wrote into the group's history, dated now; false for no group or no text.
bool AddGroupHistoryNote(int groupId, const QString& text);
