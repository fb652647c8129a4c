#include "exchange/member_rows.h"

#include "database/data_module.h"
#include "database/tables.h"
#include "members/group_names.h"
#include "members/member_groups.h"
#include "store/dialect.h"
#include "store/row_reader.h"
#include "store/table.h"
#include "store/table_sql.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace {

// The members' columns that the reader fetches, in this order.
constexpr const char* kMemberColumns[] = {
    "Index",    "Email",    "FullName", "Title",      "FirstName",       "LastName",        "Company", "Address",
    "City",     "State",    "ZIP",      "Country",    "Phone",           "Mobile",          "Fax",     "Sex",
    "Language", "Comments", "Birthday", "RecordDate", "GroupMembership", "LastGroupJoined",
};

/// A date as the store keeps it, "yyyy-mm-dd" with an optional time "hh:nn:ss.zzz"; read without the locale, since
/// a million of them are read in one export.
DateTime StoredDate(const RowReader& row, int column)
{
    if (row.IsNull(column))
        return {};
    const QByteArrayView text = row.Utf8(column);
    const auto number = [&](qsizetype from, qsizetype length) {
        int value = 0;
        for (qsizetype i = from; i < from + length; ++i) {
            const char c = text[i];
            if (c < '0' || c > '9')
                return -1;
            value = value * 10 + (c - '0');
        }
        return value;
    };
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return row.At(column).AsDateTime();
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    if (year < 0 || month < 0 || day < 0)
        return row.At(column).AsDateTime();
    int hour = 0, minute = 0, second = 0, msec = 0;
    if (text.size() >= 19) {
        hour = number(11, 2);
        minute = number(14, 2);
        second = number(17, 2);
        if (text.size() >= 23)
            msec = number(20, 3);
        if (hour < 0 || minute < 0 || second < 0 || msec < 0)
            return row.At(column).AsDateTime();
    }
    const DateTime moment(year, month, day, hour, minute, second);
    return moment.IsZero() ? moment : moment + std::chrono::milliseconds(msec);
}

/// ORDER BY's list for the cursor's order, on the table's alias: the fields of its index or its field names, and the
/// ID last, as the cursor orders its rows.
QString OrderOf(const Table& members, const QString& alias)
{
    const TableDef& layout = members.Layout();
    QStringList fields;
    bool descending = false;
    if (!members.IndexName().isEmpty()) {
        if (const IndexDef* index = layout.FindIndex(members.IndexName())) {
            fields = index->Fields;
            descending = index->Descending;
        }
    } else if (!members.IndexFieldNames().isEmpty()) {
        fields = members.IndexFieldNames().split(';', Qt::SkipEmptyParts);
    }
    QStringList parts;
    for (const QString& name : std::as_const(fields)) {
        const int ordinal = layout.FieldIndex(name.trimmed());
        if (ordinal < 0)
            continue;
        const FieldDef& field = layout.Fields[ordinal];
        if (field.Type == FieldType::AutoInc)
            break;
        parts << alias + '.' + QuoteName(field.Name) + (descending ? " DESC" : "");
    }
    parts << alias + ".\"Index\"";
    return parts.join(", ");
}

}  // namespace

void ExportedMember::Clear()
{
    *this = ExportedMember();
}

// Custom fields and group names

void ExportCustomFields::Load(Database& database)
{
    m_fields.clear();
    m_positions.clear();
    RowReader rows(database, R"(SELECT "Index", "Name", "Deleted" FROM "qvn_cust" ORDER BY "Name", "Index")");
    while (rows.Next()) {
        const QString name = rows.Text(1);
        if (name.trimmed().isEmpty() || rows.Integer(2) != 0 || name.endsWith(QLatin1String(kDeletedMark)))
            continue;
        m_positions.insert(static_cast<int>(rows.Integer(0)), static_cast<int>(m_fields.size()));
        m_fields.append({static_cast<int>(rows.Integer(0)), name});
    }
}

void ExportGroupNames::Load(Database& database)
{
    m_names.clear();
    RowReader rows(database, R"(SELECT "Index", "Group" FROM "qvn_grps")");
    while (rows.Next())
        m_names.insert(static_cast<int>(rows.Integer(0)), rows.Text(1).remove(QLatin1String(kDeletedMark)));
}

QString ExportGroupNames::GroupsOf(const ExportedMember& member) const
{
    if (member.GroupMembership == 1) {
        const QString last = m_names.value(member.LastGroupJoined);
        if (!last.isEmpty())
            return last;
    }
    if (member.GroupIds.size() == 1)
        return m_names.value(member.GroupIds.first());
    QStringList names;
    names.reserve(member.GroupIds.size());
    for (const int id : member.GroupIds)
        if (const QString name = m_names.value(id); !name.isEmpty())
            names << name;
    names.sort(Qt::CaseInsensitive);
    return names.join(',');
}

// The reader

/// The rows of a table that follow the members, with the member ID of the current row in its first column.
struct JoinedStream {
    std::optional<RowReader> Reader;
    bool Primed = false;
    bool Left = false;
    qint64 Id = 0;

    void Advance()
    {
        Left = Reader->Next();
        Id = Left ? Reader->Integer(0) : 0;
    }
    /// Moves to the rows of the member; false when it has none. skipLower: the rows come in the order of member IDs
    /// and may hold IDs that no member has.
    bool Reach(qint64 member, bool skipLower)
    {
        if (!std::exchange(Primed, true))
            Advance();
        if (skipLower)
            while (Left && Id < member)
                Advance();
        return Left && Id == member;
    }
};

struct MemberRowReader::Streams {
    std::optional<RowReader> Members;
    JoinedStream Links;
    JoinedStream Values;
    /// The joined streams are read from their own tables in the order of member IDs, and may hold rows of IDs that
    /// no member has; their values come in the order of their rows.
    bool ById = false;
};

MemberRowReader::MemberRowReader(Database& database, const Table& members, const MemberRowOptions& options)
    : m_streams(std::make_unique<Streams>())
{
    const bool filtered = options.CursorFilter && members.Filtered() && !members.Filter().trimmed().isEmpty();
    TranslatedStatement condition;
    if (filtered)
        condition = TranslateFilter(members.Filter(), members.Layout());
    const bool hasCondition = !condition.Sql.trimmed().isEmpty();
    const QString where = hasCondition ? " WHERE " + condition.Sql : QString();
    const QString tableName = database.ResolveTableName(members.TableName());
    const QString table = QuotedTable(tableName);
    // Inside a filter the engine might take the rows by an index of the filter and sort them all in memory; walking
    // the index of the order and testing each row keeps the memory flat.
    QString hint;
    if (hasCondition && !members.IndexName().isEmpty() && members.Layout().FindIndex(members.IndexName()))
        hint = " INDEXED BY " + QuoteName(IndexSqlName(tableName, members.IndexName()));
    else if (hasCondition && members.IndexName().isEmpty() && members.IndexFieldNames().isEmpty())
        hint = " NOT INDEXED";

    QStringList columns;
    for (const char* column : kMemberColumns)
        columns << "m." + QuoteName(QString::fromLatin1(column));
    m_streams->Members.emplace(database,
                               "SELECT " + columns.join(", ") + " FROM " + table + " AS m" + hint + where +
                                   " ORDER BY " + OrderOf(members, "m"),
                               condition.Values);

    // The memberships and values follow the members in the same order. In the members' own order of IDs they are read
    // straight from their tables by the member's ID; in another order, or inside a filter, through a join with the
    // members, whose filter stays inside a sub-select, where its bare names can only mean the members' fields.
    const QString order = OrderOf(members, "m");
    m_streams->ById = !hasCondition && order == "m.\"Index\"";
    const QString source = hasCondition ? "(SELECT * FROM " + table + hint + where + ") AS m" : table + " AS m";
    if (options.Groups)
        m_streams->Links.Reader.emplace(
            database,
            m_streams->ById ? QString(R"(SELECT "UserID", "GroupID" FROM "qvn_link" ORDER BY "UserID")")
                            : "SELECT m.\"Index\", l.\"GroupID\" FROM " + source +
                                  " JOIN \"qvn_link\" AS l ON l.\"UserID\" = m.\"Index\" ORDER BY " + order,
            m_streams->ById ? QList<Value>() : condition.Values);
    if (options.CustomValues)
        m_streams->Values.Reader.emplace(
            database,
            m_streams->ById
                ? QString(R"(SELECT "UserID", "FieldID", "Value", "Index" FROM "qvn_clnk" ORDER BY "UserID", "Index")")
                : "SELECT m.\"Index\", c.\"FieldID\", c.\"Value\", c.\"Index\" FROM " + source +
                      " JOIN \"qvn_clnk\" AS c ON c.\"UserID\" = m.\"Index\" ORDER BY " + order,
            m_streams->ById ? QList<Value>() : condition.Values);
    m_count = filtered ? members.RecordCount() : database.RowCount(database.ResolveTableName(members.TableName()));
}

MemberRowReader::~MemberRowReader() = default;

bool MemberRowReader::Next(ExportedMember& member)
{
    Streams& s = *m_streams;
    RowReader& row = *s.Members;
    if (!row.Next())
        return false;
    member.Id = row.Integer(0);
    row.TextInto(1, member.Email);
    row.TextInto(2, member.FullName);
    row.TextInto(3, member.Title);
    row.TextInto(4, member.FirstName);
    row.TextInto(5, member.LastName);
    row.TextInto(6, member.Company);
    row.TextInto(7, member.Address);
    row.TextInto(8, member.City);
    row.TextInto(9, member.State);
    row.TextInto(10, member.Zip);
    row.TextInto(11, member.Country);
    row.TextInto(12, member.Phone);
    row.TextInto(13, member.Mobile);
    if (!member.Mobile.isEmpty() && (member.Mobile.front().isSpace() || member.Mobile.back().isSpace()))
        member.Mobile = member.Mobile.trimmed();
    row.TextInto(14, member.Fax);
    row.TextInto(15, member.Sex);
    row.TextInto(16, member.Language);
    row.TextInto(17, member.Notes);
    member.Birthday = StoredDate(row, 18);
    member.RecordDate = StoredDate(row, 19);
    member.GroupMembership = static_cast<int>(row.Integer(20));
    member.LastGroupJoined = static_cast<int>(row.Integer(21));

    // The joined streams are started once the members' statement reads, so that all three read one state.
    member.GroupIds.clear();
    if (s.Links.Reader && s.Links.Reach(member.Id, s.ById))
        for (; s.Links.Left && s.Links.Id == member.Id; s.Links.Advance())
            member.GroupIds.append(static_cast<int>(s.Links.Reader->Integer(1)));
    qsizetype values = 0;
    if (s.Values.Reader && s.Values.Reach(member.Id, s.ById)) {
        // Each value is read into the room of the row before, and sorted into the order of its rows where the
        // statement leaves that open.
        m_valueRows.clear();
        for (; s.Values.Left && s.Values.Id == member.Id; s.Values.Advance(), ++values) {
            if (values == member.CustomValues.size())
                member.CustomValues.append(std::pair<int, QString>());
            auto& [fieldId, value] = member.CustomValues[values];
            fieldId = static_cast<int>(s.Values.Reader->Integer(1));
            s.Values.Reader->TextInto(2, value);
            if (!s.ById)
                m_valueRows.append(s.Values.Reader->Integer(3));
        }
        if (!s.ById && values > 1) {
            QList<qsizetype> order(values);
            std::iota(order.begin(), order.end(), 0);
            std::sort(order.begin(), order.end(),
                      [&](qsizetype a, qsizetype b) { return m_valueRows[a] < m_valueRows[b]; });
            QList<std::pair<int, QString>> sorted;
            for (const qsizetype i : order)
                sorted.append(member.CustomValues[i]);
            member.CustomValues = sorted;
        }
    }
    member.CustomValues.resize(values);
    return true;
}

// The current member

ExportedMember CurrentMemberRow()
{
    TdmQV& dm = dmQV();
    const Table& members = dm.tblMain;
    ExportedMember member;
    if (!members.Active() || members.IsEmpty())
        return member;
    member.Id = members.Get(Member::Index);
    member.Email = members.Get(Member::Email);
    member.FullName = members.Get(Member::FullName);
    member.Title = members.Get(Member::Title);
    member.FirstName = members.Get(Member::FirstName);
    member.LastName = members.Get(Member::LastName);
    member.Company = members.Get(Member::Company);
    member.Address = members.Get(Member::Address);
    member.City = members.Get(Member::City);
    member.State = members.Get(Member::State);
    member.Zip = members.Get(Member::ZIP);
    member.Country = members.Get(Member::Country);
    member.Phone = members.Get(Member::Phone);
    member.Mobile = members.Get(Member::Mobile).trimmed();
    member.Fax = members.Get(Member::Fax);
    member.Sex = members.Get(Member::Sex);
    member.Language = members.Get(Member::Language);
    member.Notes = members.Get(Member::Comments);
    member.Birthday = members.Get(Member::Birthday);
    member.RecordDate = members.Get(Member::RecordDate);
    member.GroupMembership = members.Get(Member::GroupMembership);
    member.LastGroupJoined = members.Get(Member::LastGroupJoined);
    member.GroupIds = GetMemberGroupIDList(static_cast<int>(member.Id));
    dm.DBQV.QueryRows(R"(SELECT "FieldID", "Value" FROM "qvn_clnk" WHERE "UserID" = ? ORDER BY "Index")",
                      {Value(member.Id)}, [&](const QList<Value>& row) {
                          member.CustomValues.append({row[0].AsInt(), row[1].AsString()});
                      });
    return member;
}
