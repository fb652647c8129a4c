/*
 * Builds SQL statements that empty a table, set one field for an address, or set, clear and flip
 * the members' check boxes, and collects the addresses of a domain by walking a filtered cursor.
 * The check box routines share RunCheckStatement, which clears the flag for showing blocked
 * addresses and has the member grid's table refreshed. Where they are limited to the grid's
 * filter, the filter's own text becomes part of the WHERE clause. Failures come back as false
 * rather than as exceptions.
 */
#include "database/member_sql_updates.h"

#include "database/data_module.h"
#include "database/sql_execution.h"
#include "database/sql_names.h"
#include "database/tables.h"
#include "foundation/debug_log.h"
#include "foundation/prompts.h"
#include "foundation/scoped_value.h"
#include "platform/program_state.h"

namespace {

// Holds the one flag that CheckBoxesShowBlockedAddresses hands out by reference, so readers and
// writers share the same value.
struct MemberChecks {
    bool ShowBlocked = false;
};

/// A table of the list's folder as its quoted path, or a table in memory as its name.
QString SqlTableOf(const Table& table)
{
    const QString name = table.TableName();
    // A dot or backslash marks a name that is used as it stands; a plain name gets the list's
    // folder in front and ".dat" behind it.
    if (name.contains('.') || name.contains('\\'))
        return SqlField(name);
    return SqlField(dmQV().DBQV.Folder() + name + ".dat");
}

QString MembersSql()
{
    return SqlTable(Member::kTable);
}

/// The member grid's filter when it filters anything.
QString ActiveMemberFilter()
{
    const Table& members = dmQV().tblMain;
    return members.Filtered() ? members.Filter().trimmed() : QString();
}

bool RunCheckStatement(const QString& sql)
{
    try {
        // The flag is cleared before the statement runs, so it stays cleared even when the
        // statement fails.
        CheckBoxesShowBlockedAddresses() = false;
        if (!ExecuteSQLQuery({.Sql = sql, .Refresh = &dmQV().tblMain, .Progress = SqlProgressMode::Filtering}))
            throw EError("SQL Error");
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QString DomainOf(const QString& text)
{
    const qsizetype at = text.indexOf('@');
    return at < 0 ? text : text.mid(at + 1);
}

}  // namespace

bool EmptyTable(Table& table, const QString& condition, bool showError)
{
    try {
        QString sql = "DELETE FROM " + SqlTableOf(table);
        if (!condition.isEmpty())
            sql += " WHERE " + condition;
        bool ran = false;
        {
            // The setting applies to this one statement; the inner block ends before the result is
            // checked.
            const ScopedValue detached(SqlExecProgressAttached(), false);
            ran = ExecuteSQLQuery({.Sql = sql, .Refresh = &table});
        }
        if (!ran)
            throw EError("Execsql Error");
        // Rows may rightly remain after a conditional delete, so only an unconditional one is
        // checked this way, and only on a table that is open.
        if (condition.isEmpty() && table.Active() && !table.IsEmpty())
            throw EError("Table not empty!");
        return true;
    } catch (const std::exception& error) {
        if (showError)
            ShowError(Format("Error encountered emptying the table, %s: %s", table.TableName() + ".dat", error));
        return false;
    }
}

bool UpdateFieldOfEmailAddress(const TSmtpAddress& address, const QString& field, const QString& valueSql)
{
    try {
        // The address column compares without regard to case through its own index.
        const QString sql = Format("UPDATE %s set %s=%s WHERE %s = ?", MembersSql(), SqlField(field), valueSql,
                                   SqlField(Member::Email.Name));
        return ExecuteSQLQuery({.Sql = sql, .Params = {address.GetAddress()}});
    } catch (const std::exception& error) {
        AddToDebugLog("UpdateFieldOfEmailAddress", "Error: %s", error);
        return false;
    }
}

bool& CheckBoxesShowBlockedAddresses()
{
    return Instance<MemberChecks>().ShowBlocked;
}

bool UncheckAllMembers(bool outsideFilterOnly)
{
    QString sql = Format("UPDATE %s SET %s=False", MembersSql(), SqlField(Member::Tagged.Name));
    if (outsideFilterOnly) {
        const QString filter = ActiveMemberFilter();
        // Without a filter no member lies outside it, so there is nothing to clear and the call
        // succeeds without a statement.
        if (filter.isEmpty())
            return true;
        // The brackets keep a filter that contains OR together as one operand of the comparison.
        sql += Format(" WHERE (%s) = False", filter);
    }
    return RunCheckStatement(sql);
}

bool CheckAllMembers(bool withinFilterOnly)
{
    QString sql = Format("UPDATE %s SET %s=True", MembersSql(), SqlField(Member::Tagged.Name));
    const QString filter = ActiveMemberFilter();
    if (withinFilterOnly && !filter.isEmpty())
        sql += Format(" WHERE (%s)", filter);
    return RunCheckStatement(sql);
}

bool ToggleMemberChecks()
{
    // A box that was never set is shown unchecked, so it becomes checked like one that was cleared.
    const QString tagged = SqlField(Member::Tagged.Name);
    return RunCheckStatement(Format("UPDATE %s SET %s=If(%s=True THEN False ELSE True)", MembersSql(), tagged, tagged));
}

void LogFilterOptimization(const Table& table)
{
    if (!table.Filtered())
        return;
    // The engine plans each filter itself and tells nothing of how well an index serves it.
    AddToDebugLog(QString("Testing " + table.TableName() + " Filter"), "Filter is NOT optimized (%s)", table.Filter());
}

bool GetAddressesInDomain(const QString& domain, QStringList& list)
{
    list.clear();
    QString wanted = DomainOf(domain).trimmed();
    // Only the first letter is changed, so "example.org" is looked up as "Example.org".
    if (!wanted.isEmpty())
        wanted[0] = wanted[0].toUpper();
    if (wanted.isEmpty())
        return false;
    Table& members = dmQV().tblMain_LookUp;
    try {
        // The filter value is cut to the size of the domain column. Two long domains can agree up
        // to that length, so each row's full address is compared again in the loop, ignoring case.
        const QString stored = wanted.left(Member::kFields[Member::Domain.Ordinal].Size);
        members.SetFilter(Format("%s=%s", SqlField(Member::Domain.Name), SqlText(stored)));
        members.SetFiltered(true);
        LogFilterOptimization(members);
        for (members.First(); !members.Eof(); members.Next()) {
            const QString email = members.Get(Member::Email);
            if (DomainOf(email).trimmed().toUpper() == wanted.toUpper())
                list.append(email);
        }
    } catch (const std::exception&) {
        ShowError(Format("An error was encountered retrieving addresses for the domain, %s.", wanted));
        // Addresses gathered before the error are dropped, so the caller gets either the complete
        // list or none.
        list.clear();
    }
    // This runs after success and failure alike, so that the next user of the shared look-up
    // cursor does not inherit the domain filter.
    try {
        members.SetFiltered(false);
        members.SetFilter({});
    } catch (const std::exception& error) {
        AddToDebugLog("GetAddressesInDomain", "Error: %s", error);
    }
    return !list.isEmpty();
}
