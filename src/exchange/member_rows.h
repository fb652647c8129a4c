#pragma once

#include "platform/date_time.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

class Database;
class Table;

// The members of an export as rows of plain values, read in the order of the members cursor and inside its filter
// when asked. The members, their memberships and their custom-field values are three statements in that one order,
// read side by side and merged, so that no member costs a statement of its own and nothing grows with the list.

/// One member as an export writes it.
struct ExportedMember {
    qint64 Id = 0;
    QString Email;
    QString FullName;
    QString Title;
    QString FirstName;
    QString LastName;
    QString Company;
    QString Address;  ///< Its lines as stored.
    QString City;
    QString State;
    QString Zip;
    QString Country;
    QString Phone;
    QString Mobile;  ///< Without blanks and line breaks around it.
    QString Fax;
    QString Sex;       ///< "M", "F" or empty, as stored.
    QString Language;  ///< The code, as stored.
    QString Notes;     ///< The members table's Comments, its lines as stored.
    DateTime Birthday;
    DateTime RecordDate;
    int GroupMembership = 0;
    int LastGroupJoined = 0;
    /// The groups of the memberships; only when the reader was asked for them.
    QList<int> GroupIds;
    /// Field ID and value of each custom field that the member has, in the order of the value rows; only when the
    /// reader was asked for them.
    QList<std::pair<int, QString>> CustomValues;

    void Clear();
};

/// A custom field that exports show: not deleted and named.
struct ExportCustomField {
    int Id = 0;
    QString Name;
};

/// The custom fields that exports show, by name; and their names by ID.
class ExportCustomFields {
public:
    /// Reads the definitions of the open list.
    void Load(Database& database);
    /// In name order.
    const QList<ExportCustomField>& Fields() const { return m_fields; }
    /// The position in Fields(), or -1 for a deleted, nameless or unknown field.
    int PositionOf(int fieldId) const { return m_positions.value(fieldId, -1); }

private:
    QList<ExportCustomField> m_fields;
    QHash<int, int> m_positions;
};

/// The names of the groups by ID, read once, and a member's group text.
class ExportGroupNames {
public:
    void Load(Database& database);
    /// The name of the group that the member joined last when it has one group, else the names of all its groups
    /// sorted and joined with ",".
    QString GroupsOf(const ExportedMember& member) const;

private:
    QHash<int, QString> m_names;
};

struct MemberRowOptions {
    /// Only the members that the cursor's filter lets through, when it is filtered.
    bool CursorFilter = false;
    bool Groups = false;
    bool CustomValues = false;
};

/// Reads the members in the cursor's order. Raises EDatabaseError, also while reading.
class MemberRowReader {
public:
    MemberRowReader(Database& database, const Table& members, const MemberRowOptions& options);
    ~MemberRowReader();
    Q_DISABLE_COPY_MOVE(MemberRowReader)

    /// The number of members that the reader gives.
    qint64 Count() const { return m_count; }
    /// The next member; false at the end.
    bool Next(ExportedMember& member);

private:
    struct Streams;
    std::unique_ptr<Streams> m_streams;
    qint64 m_count = 0;
    QList<qint64> m_valueRows;  ///< The row IDs of the member's values, to order them by.
};

/// The current row of the members cursor, with its groups and custom-field values.
ExportedMember CurrentMemberRow();
