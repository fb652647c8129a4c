/*
 * Finds one member by field values and leaves the shared main table standing on it; that position
 * is the real result, and the bool only says whether it is valid. The criteria become both an SQL
 * condition with bound values and lists of key fields, so the same request can run as a table
 * lookup or as a query. The search widens step by step: first lookup, again without the table's
 * filter, then text found anywhere in a field. An address that is not found can be looked up among
 * the removed members, and the user is told when nothing matches.
 */
#include "requests/find_member.h"

#include "database/data_module.h"
#include "database/member_lookup.h"
#include "database/sql_names.h"
#include "database/sql_open.h"
#include "database/tables.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "members/custom_fields.h"
#include "sending/removed_addresses.h"

namespace {

// A name that is no field of the main table gives false.
bool IsMemoField(const QString& name)
{
    std::optional<Field> field = dmQV().tblMain.FindField(name);
    return field && field->DataType() == FieldType::Memo;
}

/// The criterion's condition in the dialect. Values are bound; the dialect compares text without regard to case,
/// which a case-insensitive index answers, and OCCURS in an UPPER field looks for the folded text in the folded field.
QString CriterionCondition(const QString& field, const QString& value, bool exact, FindConditions& conditions,
                           QList<Value>& params)
{
    const QString values = SqlTable(CustomValue::kTable);
    // The name "CustomFields" stands for the value of any custom field, so no field ID is
    // compared.
    if (SameText(field, u"CustomFields")) {
        conditions.CustomFieldSearch = true;
        params << (exact ? value : UpperAZ(value));
        return exact ? Format("(\"Index\" IN (SELECT \"UserID\" FROM %s WHERE \"ValueStr\" = ?))", values)
                     : Format("(\"Index\" IN (SELECT \"UserID\" FROM %s WHERE OCCURS(? IN UPPER(\"ValueStr\")) > 0))",
                              values);
    }
    // A field of the main table wins over a custom field of the same name.
    if (dmQV().tblMain.FindField(field) == std::nullopt && CustomFieldExists(field)) {
        conditions.CustomFieldSearch = true;
        // The order of the parameters must follow the question marks: field ID first, then the
        // value.
        params << GetCustomFieldID(field, false, true, false) << (exact ? value : UpperAZ(value));
        return exact ? Format("(\"Index\" IN (SELECT \"UserID\" FROM %s WHERE (\"FieldID\" = ?) AND "
                              "(\"ValueStr\" = ?)))",
                              values)
                     : Format("(\"Index\" IN (SELECT \"UserID\" FROM %s WHERE (\"FieldID\" = ?) AND "
                              "(OCCURS(? IN UPPER(\"ValueStr\")) > 0)))",
                              values);
    }
    // The flag sends the first search straight to SQL, and Run then skips the later SQL search,
    // which would repeat it.
    if (IsMemoField(field))
        conditions.MemoSearch = true;
    // For a partial search "smi" is bound as "SMI" and finds "Blacksmith", as the text may stand
    // anywhere in the field.
    params << (exact ? value : UpperAZ(value));
    return exact ? Format("(%s = ?)", SqlField(field)) : Format("(OCCURS(? IN UPPER(%s)) > 0)", SqlField(field));
}

// Carries one search from start to end. The request is held by value because Run may switch its
// QuickMode off.
class MemberFinder {
public:
    explicit MemberFinder(const FindMemberRequest& request) : m_request(request) {}

    bool Run();

private:
    bool Search();
    bool Locate(bool partial);
    bool SqlSearch();
    /// The removed members' records of the first address criterion; empty when there are none.
    QString RemovedReport(bool firstPass);

    FindMemberRequest m_request;
    FindConditions m_conditions;
};

// Goes through the searches in order and stops widening at the first hit. A removed-member report
// is only shown when no later step finds a member.
bool MemberFinder::Run()
{
    // This first build serves to count the usable criteria; the count decides whether quick mode
    // makes sense.
    m_conditions = BuildFindConditions(m_request);
    if (m_conditions.Count == 0) {
        ShowInformation("You have not specified any fields to search.");
        return false;
    }
    auto hourglass = ShowHourglass();
    // Quick mode joins alternatives with OR. With a single criterion there are none, and an
    // ordinary search is used.
    if (m_request.QuickMode && m_conditions.Count < 2)
        m_request.QuickMode = false;
    // The conditions again, now joined as the mode says.
    m_conditions = BuildFindConditions(m_request);

    Table& members = dmQV().tblMain;
    QString report;
    try {
        bool found = Search();
        // SqlSearch switches the filter off itself, so this retry happens only after a plain table
        // lookup.
        if (!found && members.Filtered() && m_request.RetryUnfiltered) {
            members.SetFiltered(false);
            found = Search();
        }
        if (!found && m_request.SearchRemoved)
            report = RemovedReport(true);
        // Left out for exact requests, which must not be widened to partial matches.
        if (!found && !m_conditions.MemoSearch && !m_request.Exact)
            found = SqlSearch();
        if (!found && m_request.SearchRemoved && !m_request.Exact && report.isEmpty())
            report = RemovedReport(false);
        // The hourglass goes before a message box can open.
        hourglass.reset();
        if (found)
            return true;
    } catch (const std::exception& error) {
        hourglass.reset();
        SetProgressError();
        ShowError("An error was encountered performing your search: " + QString::fromUtf8(error.what()));
        return false;
    }
    if (!report.isEmpty())
        ShowInformation(report);
    else
        ShowInformation("No record could be found that matched your search query.");
    return false;
}

// Quick mode first tries the start of the Email field with the first criterion's value, so quick
// requests must put the address first. Custom fields, which lie in another table, and memo fields
// go to SQL; the rest uses the table lookup.
bool MemberFinder::Search()
{
    if (m_request.QuickMode && !m_conditions.CustomFieldSearch)
        return dmQV().tblMain.Locate({"Email"}, {m_conditions.KeyValues.value(0)},
                                     {.CaseInsensitive = true, .PartialKey = true});
    if (m_conditions.MemoSearch || m_conditions.CustomFieldSearch || m_request.QuickMode)
        return SqlSearch();
    return Locate(!m_request.Exact);
}

// All key fields must match in the same row. A partial lookup matches the beginning of a value,
// unlike SqlSearch, which finds it anywhere.
bool MemberFinder::Locate(bool partial)
{
    QList<Value> values;
    for (const QString& value : m_conditions.KeyValues)
        values << value;
    return dmQV().tblMain.Locate(m_conditions.KeyFields, values, {.CaseInsensitive = true, .PartialKey = partial});
}

bool MemberFinder::SqlSearch()
{
    Table& members = dmQV().tblMain;
    // The query ignores the table's filter, so a member it finds might be hidden from the Locate
    // below. The filter stays off afterwards.
    members.SetFiltered(false);
    // Only the first member is wanted.
    const QString sql =
        Format("SELECT TOP 1 \"Index\" FROM %s WHERE %s", SqlTable(Member::kTable), m_conditions.Condition);
    bool found = false;
    // The destructor closes the query and the progress displays on every way out, an exception
    // included.
    struct Close {
        ~Close()
        {
            PerformSQLClose();
            HideProgress();
            HideStatusProgress();
        }
    } close;
    if (PerformSQLOpen({.Sql = sql,
                        .Params = m_conditions.Params,
                        .ProgressText = "Performing Partial Match Search...",
                        .ProgressCaption = "Searching Members",
                        .Progress = SqlProgressMode::Filtering,
                        .RequestLive = true})) {
        Query& query = dmQV().qryOtherOpen;
        query.First();
        if (!query.Eof() && !query.IsEmpty()) {
            const qint64 id = query.ValueAt(0).AsInteger();
            // The query only supplies the ID; the main table is then moved to that member, and the
            // result is true only if that succeeds.
            if (id > 0)
                found = members.Locate({"Index"}, {id});
        }
    }
    return found;
}

// Needs a whole address: without both "@" and "." the report is empty. The first pass also
// requires the address to be in the removed table; the second skips that check and asks for the
// notes with the other flag.
QString MemberFinder::RemovedReport(bool firstPass)
{
    QString address;
    for (const FindCriterion& criterion : m_request.Criteria)
        if (SameText(criterion.Field, u"Email") && !criterion.Value.isEmpty()) {
            address = criterion.Value.trimmed();
            break;
        }
    if (!address.contains('@') || !address.contains('.'))
        return {};
    if (firstPass && !EmailInRemovedTable(address, false))
        return {};
    QString text;
    if (!GetRemovalNotes(address, !firstPass, text, false) || text.isEmpty())
        return {};
    return Format("No record could be found that matched your search query in the mailing list.  However the "
                  "email, %s, was found in the removed members database:",
                  address) +
           "\r\n" + text;
}

}  // namespace

// Leaves out criteria without a field or value, so Count may be lower than the number given.
// Parameters, key fields and key values are added in step, which keeps them matched to the
// condition's parts.
FindConditions BuildFindConditions(const FindMemberRequest& request)
{
    FindConditions conditions;
    QStringList parts;
    for (const FindCriterion& criterion : request.Criteria) {
        if (criterion.Field.isEmpty() || criterion.Value.isEmpty())
            continue;
        QString value = criterion.Value;
        if (criterion.Field == "Index") {
            // An Index may be given as a UID or as a plain number. Text that is neither, such as
            // "abc", becomes -1.
            int id = UIDToMemberID(value.trimmed());
            if (id < 0) {
                bool number = false;
                id = value.trimmed().toInt(&number);
                if (!number)
                    id = -1;
            }
            value = QString::number(id);
        }
        parts << CriterionCondition(criterion.Field, value, request.Exact, conditions, conditions.Params);
        conditions.KeyFields << criterion.Field;
        conditions.KeyValues << value;
        ++conditions.Count;
    }
    // Three quick criteria read "a OR b OR c"; otherwise each condition must hold.
    conditions.Condition = parts.join(request.QuickMode && conditions.Count > 1 ? " OR " : " AND ");
    return conditions;
}

bool FindMember(const FindMemberRequest& request)
{
    return MemberFinder(request).Run();
}

// Text with "@" is searched as an address only, with the removed members included. Other text,
// such as "smith", is tried as an address, full name or last name.
bool QuickFindMember(const QString& text)
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return false;
    if (wanted.contains('@'))
        return FindMember({.Criteria = {{"Email", wanted}}, .SearchRemoved = true});
    return FindMember({.Criteria = {{"Email", wanted}, {"FullName", wanted}, {"LastName", wanted}}, .QuickMode = true});
}
