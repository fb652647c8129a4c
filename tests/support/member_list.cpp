/*
 * Builds a large SQLite member list by direct inserts. BuildMemberList creates the tables, then in
 * one transaction drops the indexes of the members and link tables, lets Fill write the rows, and
 * runs the saved index statements again. Errors travel as strings: an empty one means go on, and
 * the first that is not empty skips the later steps and turns the commit into a rollback. Groups
 * go in before members, because member and link rows carry the row ids that the group inserts
 * gave.
 */
#include "tests/support/member_list.h"

#include "database/schema_update.h"
#include "store/database.h"

#include <QDir>
#include <QList>

#include <sqlite3.h>

#include <utility>

namespace {

/// Runs one statement; the engine's message on failure.
QString Execute(sqlite3* handle, const QByteArray& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(handle, sql.constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return {};
    // Only the first 200 bytes of the statement are quoted, to keep the message short. The text is
    // copied here because the next line frees SQLite's buffer, which needs sqlite3_free.
    const QString error = QString::fromUtf8(message) + " in " + QString::fromUtf8(sql.left(200));
    sqlite3_free(message);
    return error;
}

/// The names and statements of the table's own indexes.
QList<std::pair<QByteArray, QByteArray>> IndexesOf(sqlite3* handle, const char* table)
{
    QList<std::pair<QByteArray, QByteArray>> indexes;
    sqlite3_stmt* list = nullptr;
    // Indexes without a statement are those that SQLite makes itself for UNIQUE and PRIMARY KEY
    // constraints. They can neither be dropped nor created again by hand, so they stay in place
    // during the fill.
    sqlite3_prepare_v2(handle,
                       "SELECT name, sql FROM sqlite_master WHERE type='index' AND tbl_name=? AND sql IS NOT NULL", -1,
                       &list, nullptr);
    sqlite3_bind_text(list, 1, table, -1, SQLITE_STATIC);
    // Both columns are copied into byte arrays at once, since the next step makes SQLite's text
    // pointers invalid.
    while (sqlite3_step(list) == SQLITE_ROW)
        indexes.append(std::pair(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(list, 0))),
                                 QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(list, 1)))));
    sqlite3_finalize(list);
    return indexes;
}

/// Binds each value in turn, steps and resets: one row.
class Insert {
public:
    Insert(sqlite3* handle, const char* sql) { sqlite3_prepare_v2(handle, sql, -1, &m_statement, nullptr); }
    // Runs on the early returns of Fill too, so its statements are gone before the caller commits
    // or rolls back.
    ~Insert() { sqlite3_finalize(m_statement); }
    // A copy would finalize the same statement a second time.
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    bool Ready() const { return m_statement != nullptr; }

    Insert& Text(const QByteArray& value)
    {
        // SQLite counts parameters from 1, hence the increment before use. SQLITE_TRANSIENT makes
        // SQLite take its own copy: Fill passes temporaries that are gone by the time Row steps
        // the statement.
        sqlite3_bind_text(m_statement, ++m_place, value.constData(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Insert& Number(qint64 value)
    {
        sqlite3_bind_int64(m_statement, ++m_place, value);
        return *this;
    }
    bool Row()
    {
        // The next row binds from the first parameter again. A reset keeps the old bindings, so a
        // row that left out a value would silently repeat the one before it.
        m_place = 0;
        const bool done = sqlite3_step(m_statement) == SQLITE_DONE;
        sqlite3_reset(m_statement);
        return done;
    }

private:
    sqlite3_stmt* m_statement = nullptr;
    int m_place = 0;
};

QString Fill(sqlite3* handle, const MemberListSpec& spec)
{
    static const char* const cities[] = {"Berlin", "Paris", "Madrid", "Oslo", "Lima", "Quito", "Perth", "Accra"};
    const QByteArray joined = "2024-05-01 09:00:00.000";

    Insert group(handle, R"(INSERT INTO "qvn_grps" ("Group", "CategoryIndex", "CreationDate", "GroupDeleted",
                                "Locked", "MemberCount", "UsersCanSendTo") VALUES (?,-1,?,0,0,?,1))");
    if (!group.Ready())
        return QString("Cannot insert into the groups: ") + sqlite3_errmsg(handle);
    QList<qint64> groupIds;
    for (int n = 1; n <= spec.Groups; ++n) {
        // The remainder goes to the first groups, one member each. With 25 members and 10 groups,
        // groups 1 to 5 count 3 and groups 6 to 10 count 2, which matches the n % Groups choice in
        // the member loop.
        const qint64 members = spec.Members / spec.Groups + (n <= spec.Members % spec.Groups ? 1 : 0);
        if (!group.Text(MemberListGroupName(n).toUtf8()).Text(joined).Number(members).Row())
            return QString("Cannot insert a group: ") + sqlite3_errmsg(handle);
        // Must be read before the next insert on this connection, which would replace it.
        groupIds.append(sqlite3_last_insert_rowid(handle));
    }

    Insert member(handle, R"(INSERT INTO "qvn_main" ("Index", "Email", "Domain", "TLD", "FullName", "FirstName",
                                 "LastName", "City", "RecordDate", "GroupMembership", "LastGroupJoined", "BounceCount",
                                 "Tagged", "NewUser", "SendRights") VALUES (?,?,?,'org',?,?,?,?,?,1,?,?,?,0,0))");
    Insert link(handle, R"(INSERT INTO "qvn_link" ("UserID", "GroupID", "InsertionDate", "SubscribeCount")
                               VALUES (?,?,?,1))");
    if (!member.Ready() || !link.Ready())
        return QString("Cannot insert into the members: ") + sqlite3_errmsg(handle);
    for (qint64 n = 0; n < spec.Members; ++n) {
        const qint64 id = n + 1;
        // Deals the members out in turn: with 10 groups, member 12 takes groupIds[2], the row id
        // of "Group 3".
        const qint64 groupId = groupIds[static_cast<int>(n % spec.Groups)];
        const QByteArray domain = "mail" + QByteArray::number(n % 997) + ".example.org";
        const QByteArray first = "First" + QByteArray::number(n % 5003);
        const QByteArray last = "Last" + QByteArray::number(n);
        // The calls follow the question marks of the statement, not its column list: TLD,
        // GroupMembership, NewUser and SendRights are literals there and take no call. A new
        // column needs its call at the same place.
        member.Number(id)
            .Text("member" + QByteArray::number(n) + '@' + domain)
            .Text(domain)
            .Text(first + ' ' + last)
            .Text(first)
            .Text(last)
            .Text(cities[n % 8])
            .Text(joined)
            .Number(groupId)
            .Number(n % 4)
            .Number(n % 10 == 0 ? 1 : 0);
        // The link is written only after its member went in, and both use the same id.
        if (!member.Row() || !link.Number(id).Number(groupId).Text(joined).Row())
            return QString("Cannot insert member %1: %2").arg(n).arg(sqlite3_errmsg(handle));
    }
    return {};
}

}  // namespace

QString MemberListGroupName(int group)
{
    return QString("Group %1").arg(group);
}

QString BuildMemberList(const MemberListSpec& spec)
{
    // Fill divides by the number of groups, so zero must be turned away before anything is made.
    if (spec.Groups < 1)
        return "A list needs at least one group";
    QDir().mkpath(spec.Folder);
    CreateOrAlterAllTables({.Folder = spec.Folder, .KeepBackups = false});
    Database database;
    database.Open({.Folder = spec.Folder});
    sqlite3* handle = database.Handle();

    QString error = Execute(handle, "BEGIN");
    QList<std::pair<QByteArray, QByteArray>> indexes;
    // The statements are collected before the first drop, as dropping an index removes its row
    // from sqlite_master.
    for (const char* table : {"qvn_main", "qvn_link"})
        indexes += IndexesOf(handle, table);
    for (const auto& [name, sql] : indexes)
        if (error.isEmpty())
            error = Execute(handle, "DROP INDEX \"" + name + '"');
    if (error.isEmpty())
        error = Fill(handle, spec);
    for (const auto& [name, sql] : indexes)
        if (error.isEmpty())
            error = Execute(handle, sql);
    // The rollback also brings back the dropped indexes, since SQLite's schema changes belong to
    // the transaction. The comma drops the rollback's own result and keeps the first error.
    error = error.isEmpty() ? Execute(handle, "COMMIT") : (Execute(handle, "ROLLBACK"), error);
    // Moves the pages in the write-ahead log into the database file and cuts the log to nothing.
    // It must follow the commit, because a checkpoint cannot run inside a transaction.
    if (error.isEmpty())
        error = Execute(handle, "PRAGMA wal_checkpoint(TRUNCATE)");
    database.Close();
    return error;
}
