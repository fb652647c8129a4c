#include "sending/removed_addresses.h"

#include "database/current_member.h"
#include "database/data_module.h"
#include "database/sql_names.h"
#include "database/tables.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/mail_processing_options.h"
#include "foundation/member_address.h"
#include "foundation/processing_summary.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "members/custom_fields.h"
#include "members/group_names.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "store/query.h"

#include <optional>

namespace {

constexpr int kMaxSentences = 30;

Table& RemovedRows()
{
    Table& table = dmQV().tblRemoved;
    if (table.Filtered())
        table.SetFiltered(false);
    return table;
}

bool Exists(const QStringList& fields, const QList<Value>& values)
{
    return RemovedRows().Lookup(fields, values, "Index").has_value();
}

/// WasBounce of a kind: true undeliverable, false unsubscribed, empty deleted.
Value BounceValue(RemovalKind kind)
{
    switch (kind) {
    case RemovalKind::Undeliverable: return true;
    case RemovalKind::Unsubscribed: return false;
    case RemovalKind::DeletedByAdministrator: break;
    }
    return {};
}

bool AddressOrDomainListed(const QString& address)
{
    return Exists({"Email"}, {address}) || Exists({"Email"}, {DomainWildcard(address)});
}

bool UnsubscribedFromGroup(const QString& address, int groupId)
{
    const QStringList fields{"Email", "WasInGroup", "WasBounce"};
    if (Exists(fields, {address, groupId, false}))
        return true;
    if (Instance<TBlockingOptions>().BlockAdminDeletionsFromResubscribing && Exists(fields, {address, groupId, {}}))
        return true;
    return Exists(fields, {DomainWildcard(address), groupId, false});
}

QString GroupPhrase(int groupId)
{
    if (groupId == -1)
        return "from ALL groups";
    const QString name = GetGroupNameByID(groupId);
    return name.isEmpty() ? QString("from an obsolete group") : "from the group, " + name + ", ";
}

QString RemovalSentence(const Value& bounce, int groupId, DateTime date)
{
    const QString when = DateTimeText(DateTextKind::ShortDate, 0, {}, date, false);
    if (bounce.IsNull())
        return Format("Deleted %s on %s by the Administrator", GroupPhrase(groupId), when);
    if (bounce.AsBoolean())
        return Format("Removed %s on %s after too many undeliverable messages", GroupPhrase(groupId), when);
    return Format("Unsubscribed %s on %s", GroupPhrase(groupId), when);
}

}  // namespace

int CheckPreviouslyRemovedAddress(const QString& address, const QString& groupName, bool checkUndeliverable)
{
    const TBlockingOptions& blocking = Instance<TBlockingOptions>();
    const bool undeliverable = checkUndeliverable && blocking.BlockUndeliverables;
    if (address.trimmed().isEmpty())
        return kNotRemovedBefore;
    if (blocking.UnsubscriberBlocking == UnsubscriberBlockingMode::MayRejoin && !undeliverable)
        return kNotRemovedBefore;
    try {
        if (!AddressOrDomainListed(address))
            return kNotRemovedBefore;
    } catch (const EError& error) {
        AddToDebugLog("CheckPreviouslyRemovedAddress", "ERROR: %s", error.Message());
        return kNotRemovedBefore;
    }
    switch (blocking.UnsubscriberBlocking) {
    case UnsubscriberBlockingMode::NotTheSameGroup:
        if (EmailInUnsubscribedTable(address, groupName))
            return kUnsubscribedBefore;
        break;
    case UnsubscriberBlockingMode::NotTheList:
        if (EmailInUnsubscribedTable(address, {}))
            return kUnsubscribedBefore;
        break;
    case UnsubscriberBlockingMode::MayRejoin: break;
    }
    if (undeliverable && EmailInUndeliverableTable(address))
        return kRemovedAsUndeliverable;
    return kNotRemovedBefore;
}

bool EmailInUnsubscribedTable(const QString& address, const QString& groupName)
{
    if (address.trimmed().isEmpty())
        return false;
    try {
        if (!AddressOrDomainListed(address))
            return false;
        const int groupId = groupName.isEmpty() ? -1 : GetGroupIDByName(groupName);
        if (groupId >= 0)
            return UnsubscribedFromGroup(address, groupId) || UnsubscribedFromGroup(address, -1);
        const QStringList fields{"Email", "WasBounce"};
        if (Exists(fields, {address, false}))
            return true;
        if (Instance<TBlockingOptions>().BlockAdminDeletionsFromResubscribing && Exists(fields, {address, {}}))
            return true;
        return Exists(fields, {DomainWildcard(address), false});
    } catch (const EError& error) {
        AddToDebugLog("EmailInUnsubscribedTable", "ERROR: %s", error.Message());
        return false;
    }
}

bool EmailInUndeliverableTable(const QString& address)
{
    try {
        return !address.isEmpty() && Exists({"Email", "WasBounce"}, {address, true});
    } catch (const EError& error) {
        AddToDebugLog("EmailInUndeliverableTable", "ERROR: %s", error.Message());
        return false;
    }
}

bool EmailInRemovedTable(const QString& address, bool partial)
{
    if (address.isEmpty())
        return false;
    try {
        if (!partial)
            return Exists({"Email"}, {address});
        const Value found = dmQV().DBQV.QueryValue(
            "SELECT 1 FROM \"qvn_rmvd\" WHERE instr(casefold(\"Email\"), casefold(?)) > 0 LIMIT 1", {address});
        return !found.IsNull();
    } catch (const EError& error) {
        AddToDebugLog("EmailInUndeliverableTable", "ERROR: %s", error.Message());
        return false;
    }
}

RemovalRecord GetRemovalRecordText(const RemovalRecordQuery& query)
{
    RemovalRecord record;
    if (query.Address.isEmpty())
        return record;
    try {
        Query rows(dmQV().DBQV);
        const QString select =
            Format("SELECT \"Email\",\"WasInGroup\",\"WasBounce\",\"Date\" FROM %s WHERE ", SqlTable(Removed::kTable));
        // The address is a value of the statement, never part of its text.
        rows.SetSql(select + (query.Partial ? "(OCCURS(? IN UPPER(\"Email\")) > 0)" : "UPPER(\"Email\")=?") +
                    " ORDER BY \"Date\" DESC");
        // As given: the comparison folds both sides.
        rows.SetParams({query.Address});
        try {
            rows.OpenQuery();
        } catch (const EError&) {
            throw EError("Unexpected SQL Error");
        }
        const qint64 total = rows.RecordCount();
        qint64 walked = 0;
        int sentences = 0;
        for (rows.First(); !rows.Eof(); rows.Next()) {
            if (sentences >= kMaxSentences) {
                record.Text += "\r\n\r\nAnd " + FormatThousands(total - walked) + " more records";
                break;
            }
            ++walked;
            const int groupId = static_cast<int>(rows.FieldByName("WasInGroup").AsInteger());
            if (query.GroupId >= 0 && groupId != -1 && groupId != query.GroupId)
                continue;
            record.Date = rows.FieldByName("Date").AsDateTime();
            if (query.DateOnly) {
                record.Text = DateTimeText(DateTextKind::ShortDate, 0, {}, record.Date, false);
                break;
            }
            const QString email = rows.FieldByName("Email").AsString();
            QString sentence = RemovalSentence(rows.FieldByName("WasBounce").AsValue(), groupId, record.Date);
            if (query.Partial && email.compare(query.Address, Qt::CaseInsensitive) != 0)
                sentence = email + ": " + sentence;
            record.Text += "\r\n" + sentence;
            ++sentences;
        }
        record.Found = !record.Text.isEmpty();
    } catch (const EError& error) {
        if (query.ShowErrors)
            ShowError("Error encountered returning your removal record: " + error.Message());
        record.Found = false;
    }
    return record;
}

bool GetRemovalNotes(const QString& address, bool partial, QString& text, bool showErrors)
{
    const RemovalRecord record =
        GetRemovalRecordText({.Address = address, .Partial = partial, .ShowErrors = showErrors});
    text = record.Text;
    return record.Found;
}

DateTime GetRemovalDate(const QString& address, const QString& groupName)
{
    if (!IsAllGroupsName(groupName)) {
        const int groupId = GetGroupIDByName(groupName);
        if (groupId < 0)
            return {};
        if (Exists({"Email", "WasInGroup"}, {address, groupId})) {
            const RemovalRecord record =
                GetRemovalRecordText({.Address = address, .DateOnly = true, .GroupId = groupId});
            if (record.Found)
                return record.Date;
        }
    }
    if (!Exists({"Email"}, {address}))
        return {};
    return GetRemovalRecordText({.Address = address, .DateOnly = true}).Date;
}

bool AddToRemovedList(const RemovalEntry& entry)
{
    const QString address = entry.Address.GetAddress();
    if (address.isEmpty())
        return false;
    try {
        Table& removed = RemovedRows();
        const Value bounce = BounceValue(entry.Kind);
        if (Exists({"Email"}, {address})) {
            const QStringList fields{"Email", "WasInGroup", "WasBounce"};
            if (Exists(fields, {address, entry.GroupId, bounce}))
                return true;
            if (entry.GroupId != -1 && Exists(fields, {address, -1, bounce}))
                return true;
        }
        QStringList fieldLines{entry.PostalText};
        fieldLines << entry.CustomFields;
        removed.Append();
        removed.Set(Removed::Date, entry.Date.IsZero() ? Now() : entry.Date);
        removed.Set(Removed::Email, address);
        removed.Set(Removed::FullName, entry.Address.Name);
        removed.Set(Removed::AddressFields, entry.CustomFields.isEmpty() ? entry.PostalText : fieldLines.join("\r\n"));
        removed.Set(Removed::WasInGroup, entry.GroupId);
        removed.Set(Removed::Notes, !entry.GroupsText.isEmpty() || entry.GroupId < 0 ? entry.GroupsText
                                                                                     : QString::number(entry.GroupId));
        removed.SetValueAt(Removed::WasBounce.Ordinal, bounce);
        removed.Set(Removed::Language, entry.Language);
        removed.Post();
        return true;
    } catch (const EError& error) {
        if (dmQV().tblRemoved.State() != CursorState::Browse)
            dmQV().tblRemoved.Cancel();
        AddToDebugLog("AddToRemovedList", "ERROR: %s", error.Message());
        return false;
    }
}

bool AddCurrentMemberToRemovedList(int groupId, const QString& groupsText, int kind, DateTime date)
{
    if (kind != 9 && kind != -1 && kind != -9)
        return true;
    QStringList customFields;
    GetCustomFieldsOfCurrentMember(customFields);
    return AddToRemovedList({.Address = GetCurrentMemberAddress(),
                             .PostalText = GetCurrentMemberAddressFields().GetTabText(),
                             .Language = dmQV().tblMain.Get(Member::Language),
                             .Kind = static_cast<RemovalKind>(kind),
                             .Date = date,
                             .GroupsText = groupsText,
                             .GroupId = groupId,
                             .CustomFields = customFields});
}

RemovalDetails GetRemovalRecordDetails()
{
    const Table& removed = dmQV().tblRemoved;
    const TSmtpAddress address = GetCurrentRemovedAddress();
    QString notes;
    if (removed.IsEmpty() || !GetRemovalNotes(address.GetAddress(), false, notes, false))
        return {};
    RemovalDetails details;
    const Value bounce = removed.ValueAt(Removed::WasBounce.Ordinal);
    const QString kind = bounce.IsNull() ? "Deleted: " : bounce.AsBoolean() ? "Undeliverable: " : "Unsubscribed: ";
    details.Caption = kind + address.GetDisplayText();
    details.Text = "*History\r\n" + notes.trimmed();
    const QString groups = removed.Get(Removed::Notes);
    if (!groups.isEmpty())
        details.Text += "\r\nSubscribed Groups: " + GroupIDListToNames(groups, true, true);
    TQVNAddress postal;
    QStringList customFields;
    GetRemovedMemberAddressFields(postal, &customFields);
    if (!postal.IsEmpty())
        details.Text += "\r\n\r\n*Address\r\n" + postal.GetSummaryText(false);
    if (!customFields.isEmpty()) {
        for (QString& line : customFields)
            if (const qsizetype equals = line.indexOf(u'='); equals >= 0)
                line.replace(equals, 1, ": ");
        details.Text += "\r\n\r\n*Custom Fields\r\n" + customFields.join("\r\n");
    }
    return details;
}

void ShowRemovalRecord()
{
    const RemovalDetails details = GetRemovalRecordDetails();
    if (details.Text.isEmpty())
        return;
    ShowRemovalRecord(details.Caption, details.Text);
}
