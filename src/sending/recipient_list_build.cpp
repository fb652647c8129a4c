/*
 * Fills the send list from the members table, from typed lines or from a recipients file, through
 * three overloads that share one course: clear the list (optional for lines), open a cursor, test
 * each candidate for exclusion, gather personalization values and append a row.
 * RecipientFileWrites commits the rows when it goes out of scope, so a cancelled or failed build
 * keeps what it appended. Member walks and lookups move the shared members table, which
 * MemberViewKeeper restores. The member and line builds only register a stamp for the list;
 * StampMembersSentTo writes the stamps for given addresses.
 */
#include "sending/recipient_list_build.h"

#include "compose/personalization.h"
#include "database/current_member.h"
#include "database/data_module.h"
#include "database/member_lookup.h"
#include "database/sql_names.h"
#include "database/sql_open.h"
#include "database/tables.h"
#include "database/transactions.h"
#include "foundation/address_list_entries.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/foundation_host.h"
#include "foundation/hourglass.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "members/address_check.h"
#include "members/history_codes.h"
#include "members/member_records.h"
#include "members/vacation.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "sending/mail_send.h"
#include "sending/recipient_table.h"
#include "sending/sending_host.h"
#include "sending/sms_address.h"
#include "store/row_writer.h"

namespace {

constexpr char kTag[] = "BuildRecipientList";
constexpr qint64 kMembersPerCommit = 10000;

/// History codes of the notes in the members' records.
constexpr int kAdminSentSms = HistoryCode::AdminSentSmsToMember;
constexpr int kAdminSentMessage = HistoryCode::AdminSentToMember;
constexpr int kMemberSentMessage = HistoryCode::MemberSentToMember;

/// The appends of one build go into the recipient file in one transaction: a commit for each row would cost a disk
/// sync for each recipient. Whatever was appended is kept, on every way out.
class RecipientFileWrites {
public:
    RecipientFileWrites() : m_db(dmQV().SendListDB)
    {
        // A transaction that is already open is joined, not nested; the destructor commits it in
        // either case.
        if (!m_db.InTransaction())
            m_db.StartTransaction();
    }
    ~RecipientFileWrites()
    {
        // An exception leaving a destructor would end the program, so a failed commit is only
        // logged.
        try {
            m_db.Commit();
        } catch (const EError& error) {
            AddToDebugLog(kTag, "Error: %s", error.Message());
        }
        // The rows were written through a separate cursor, so the table that the rest of the
        // program has open must be read anew to show them.
        if (dmQV().tblSendList && dmQV().tblSendList->Active())
            dmQV().tblSendList->Refresh();
    }
    // A copy would commit the same transaction a second time when it is destroyed.
    Q_DISABLE_COPY_MOVE(RecipientFileWrites)

    void CommitAndRestart()
    {
        m_db.Commit();
        m_db.StartTransaction();
    }

private:
    Database& m_db;
};

/// Appends one row, written straight rather than posted through a cursor; false when the address is in the table
/// already and may not be twice. Raises on other errors.
bool AppendRecipient(RowWriter& rows, const QString& address, const QString& name, const QStringList& values)
{
    // The insert itself is the duplicate test: the table's key refuses a second row, and only that
    // error becomes false. Callers can therefore skip a repeated address and go on, while a disk
    // or engine error still ends the build.
    try {
        // The personalization values share one column, one per line, so their order is what ties a
        // value to its place. Without personalization the list is empty and so is the column.
        rows.Insert({{SendList::Email.Ordinal, address},
                     {SendList::FullName.Ordinal, name},
                     {SendList::PersonalizedFields.Ordinal, values.join("\r\n")},
                     {SendList::SendStatus.Ordinal, static_cast<int>(SendStatus::Pending)},
                     {SendList::BatchID.Ordinal, 0}});
        return true;
    } catch (const EDatabaseError& error) {
        if (error.Code() == EngineError::DuplicateKey)
            return false;
        throw;
    }
}

/// The members table's filter and row, given back when a build that had to look members up is done.
class MemberViewKeeper {
public:
    // The members are initialized in the order of their declaration below, so m_table must stay
    // declared first: the other two read from it.
    MemberViewKeeper() : m_table(dmQV().tblMain), m_filtered(m_table.Filtered()), m_place(m_table.GetBookmark()) {}
    ~MemberViewKeeper()
    {
        try {
            // The filter goes back before the row, because the bookmark was taken under that
            // filter. Errors are swallowed here, since the destructor may be running while another
            // exception unwinds.
            if (m_table.Filtered() != m_filtered)
                m_table.SetFiltered(m_filtered);
            if (m_place.IsValid())
                m_table.GotoBookmark(m_place);
        } catch (const EError&) {
        }
    }
    Q_DISABLE_COPY_MOVE(MemberViewKeeper)

private:
    Table& m_table;
    bool m_filtered;
    Bookmark m_place;
};

QString MemberProgressText(ContactKind kind, bool validation)
{
    // The validation text wins over the kind. The %s stays in the result, and the caller fills it
    // anew for each member.
    if (validation)
        return "Adding address to Address Validation List: %s";
    return kind == ContactKind::Mobile ? "Adding phone number to send list: %s" : "Adding address to send list: %s";
}

}  // namespace

void StampMembersSentTo(const QStringList& addresses, int messageId, int historyCode)
{
    const MemberViewKeeper keeper;
    TdmQV& dm = dmQV();
    // Inside a caller's transaction the stamps become part of it: this function then neither
    // commits nor rolls back, and the rethrow below leaves that decision to the caller.
    const bool own = !dm.DBQV.InTransaction();
    if (own)
        StartTransaction();
    try {
        // The cursor finds each member, as one by one; the rows are written straight, and read anew at the end.
        AdminSentRecords records;
        for (const QString& address : addresses) {
            // The history code also picks the lookup: the SMS code reads the entries as phone
            // numbers, any other code as email addresses. A hit leaves the members table on the
            // member, which RecordForCurrentMember relies on.
            const bool found = historyCode == kAdminSentSms
                                   ? LocateMobilePhone(MobileDigits(address), true)
                                   : LocateMemberByAddress(TextToSmtpAddress(address), AddressMatch::EmailOnly, true);
            if (found)
                records.RecordForCurrentMember(messageId, historyCode, Now());
        }
        if (own)
            CommitTransaction();
    } catch (...) {
        if (own)
            RollbackTransaction();
        throw;
    }
}

bool BuildRecipientList(const MemberRecipientBuild& build)
{
    AddToDebugLog(kTag, "Start");
    // A refused clearing ends the build before the members table or the cancel flag has been
    // touched.
    if (!ClearSendList(build.Interactive))
        return false;

    TdmQV& dm = dmQV();
    Table& members = dm.tblMain;
    const auto hourglass = ShowHourglass();
    // The flag is shared program state; one left over from an earlier cancelled run would stop
    // this walk at its first member.
    SetProcessingCancelled(false);
    // Declared outside the try block, so the filter and row are restored only after the
    // transaction below has been committed or rolled back.
    const MemberViewKeeper keeper;
    // Both lists are prepared once and handed to each exclusion test by pointer, so they must
    // outlive the loop.
    const ExcludedRecipients excluded(build.Excluded);
    const QString neverSend = NeverSendList();
    const QString caption = build.ValidationList ? "Building Validation List" : "Building Recipient List";
    const QString progressText = MemberProgressText(build.Kind, build.ValidationList);
    // Mobile is tested first: a text message gets the SMS code whatever AdminMessage says.
    const int historyCode = build.Kind == ContactKind::Mobile ? kAdminSentSms
                            : build.AdminMessage              ? kAdminSentMessage
                                                              : kMemberSentMessage;
    bool result = false;
    try {
        // The order of these three matters. They are destroyed in reverse, so the recipient rows
        // are committed while the cursor that wrote them is still open.
        const std::unique_ptr<Table> rows = OpenSendListCursor();
        RowWriter appends(*rows);
        RecipientFileWrites writes;
        // This transaction covers changes to the members' data and is separate from the one on the
        // recipient file: it can be rolled back while the appended recipients stay.
        StartTransaction();
        try {
            const qint64 total = members.RecordCount();
            qint64 done = 0;
            bool cancelled = false;
            members.First();
            while (!members.Eof()) {
                // Kept for the end of the loop, where it tells whether the cursor still stands on
                // this member or the view has already moved on.
                const int memberId = members.Get(Member::Index);
                // Comes before the exclusion test, so that the test judges the member after an
                // expired vacation has been dealt with.
                CheckVacationExpiry();
                const QString address = members.Get(Member::Email).trimmed();
                const QString mobile = GetCurrentMemberMobile();
                const QString name = members.Get(Member::FullName).trimmed();
                // Only a mobile build is keyed by the number; a postal build uses the email
                // address, as an email build does. A member whose key is empty gets no row but
                // still counts in the progress.
                const QString key = build.Kind == ContactKind::Mobile ? mobile : address;

                ExclusionReason reason = ExclusionReason::NotExcluded;
                if (!build.ValidationList)
                    reason = IsMemberExcludedFromSending({.Kind = build.Kind,
                                                          .Address = key,
                                                          .IsMember = true,
                                                          .RequirePostal = build.RequirePostal,
                                                          .Days = build.Days,
                                                          .ExcludeUnsubscribed = build.ExcludeUnsubscribed,
                                                          .Excluded = &excluded,
                                                          .NeverSendList = &neverSend});
                if (reason == ExclusionReason::NotExcluded) {
                    QStringList values;
                    // Failing to get the fields ends the whole build, not just this member. The
                    // last argument can be true only for the first member walked, so an
                    // interactive build does not repeat it for thousands of members.
                    if (build.Personalized &&
                        !GetPersonalizationFieldsForCurrentMember(values, build.Tokens, build.GroupName, true,
                                                                  build.Interactive && done == 0))
                        throw EError("Invalid Personalization Field Specified");
                    AddToDebugLog(kTag, "Appending Record: %s", key);
                    if (!key.isEmpty() && !AppendRecipient(appends, key, name, values))
                        AddToDebugLog(kTag, "Skipping duplicate...");
                }

                ++done;
                AddToDebugLog(kTag, "Processing %d of %d", done, total);
                const bool going = UpdateProgress(
                    {.Caption = caption, .Message = Format(progressText, key), .Position = done, .Total = total});
                // The user can stop the build through the progress display or through the shared
                // flag, so both are asked. The member just handled has already been appended.
                if (!going || ProcessingCancelled()) {
                    AddToDebugLog(kTag, "Cancelled");
                    cancelled = true;
                    break;
                }
                // Keeps both transactions bounded on large lists. With 25000 members they are
                // committed after 10000 and 20000, and the last 5000 at the end. A cancel at
                // member 12000 rolls back member changes from 10001 on only.
                if (done % kMembersPerCommit == 0) {
                    writes.CommitAndRestart();
                    CommitAndRestartTransaction();
                }
                // A member that the history note took out of the view has made way for the next one already.
                if (!members.Eof() && members.Get(Member::Index) == memberId)
                    members.Next();
            }
            if (cancelled) {
                // Undoes the uncommitted changes to the members' data. The recipient rows are
                // kept, but the result stays false and no stamp is registered.
                RollbackTransaction();
            } else {
                AddToDebugLog(kTag, "Count: %d, EOF: %s", rows->RecordCount(), members.Eof() ? "True" : "False");
                CommitTransaction();
                // The members are stamped as the servers accept their messages, not now.
                if (!build.ValidationList && build.Kind != ContactKind::Postal)
                    dmMailSend().TableStamps.insert(SendListFileName(), {build.HistoryDetailId, historyCode});
                result = true;
            }
        } catch (...) {
            // Runs after the member changes failed but before the unwinding destroys the recipient
            // writer, so the member rollback comes first and the commit of the appended rows
            // second.
            RollbackTransaction();
            throw;
        }
    } catch (const std::exception& error) {
        HideProgress();
        AddToDebugLog(kTag, "Error (2): %s", ErrorText(error));
        // An unattended build reports its error only through the log and the result.
        if (build.Interactive)
            ShowError("An error was encountered building your recipient list: " + ErrorText(error));
        result = false;
    }
    HideProgress();
    AddToDebugLog(kTag, "End");
    return result;
}

bool BuildRecipientList(const LineRecipientBuild& build)
{
    SetProcessingCancelled(false);
    const auto hourglass = ShowHourglass();
    // With ClearFirst off, the lines are added to the recipients already there, and an address
    // already in the list is refused by its key.
    if (build.ClearFirst && !ClearSendList(build.Interactive))
        return false;

    const MemberViewKeeper keeper;
    const ExcludedRecipients excluded(build.Excluded);
    const QString neverSend = NeverSendList();
    const ContactKind kind = build.MobileNumbers ? ContactKind::Mobile : ContactKind::Email;
    try {
        const std::unique_ptr<Table> rows = OpenSendListCursor();
        RowWriter appends(*rows);
        RecipientFileWrites writes;
        qint64 count = 0;
        for (const QString& line : build.Lines) {
            QString address;
            QString name;
            bool isMember = false;
            // Both branches leave a bare address or number, a name if the line had one, and, for a
            // member, the members table on that member's row. The calls below for the current
            // member depend on that position, so no other lookup may come between.
            if (build.MobileNumbers) {
                TSmsAddress sms;
                sms.SetText(line);
                address = sms.Number;
                name = sms.Name;
                isMember = !address.isEmpty() && LocateMobilePhone(MobileDigits(address), true);
            } else {
                address = line.trimmed();
                SplitAddressAndName(address, name, false);
                // An empty address skips the lookup, which keeps the table's current row from
                // being taken for the recipient.
                isMember = !address.isEmpty() && LocateMemberByAddress(MakeSmtpAddress(address, name),
                                                                       AddressMatch::EmailAndNameThenEmail, true);
            }
            if (isMember)
                CheckVacationExpiry();

            // Lines that match no member are tested too, with IsMember false.
            const ExclusionReason reason =
                IsMemberExcludedFromSending({.Kind = kind,
                                             .Address = address,
                                             .IsMember = isMember,
                                             .Days = build.Days,
                                             .ExcludeUnsubscribed = build.ExcludeUnsubscribed,
                                             .Excluded = &excluded,
                                             .NeverSendList = &neverSend});
            if (reason != ExclusionReason::NotExcluded)
                continue;
            // Counts accepted recipients only, while the total is the number of lines: with 100
            // lines and 40 excluded, the last position shown is 60. It also marks the first
            // accepted recipient for the personalization call.
            ++count;
            const QString text =
                build.MobileNumbers ? "Adding phone number to send list: %s" : "Adding address to send list: %s";
            // Leaving here on a cancel still commits the rows appended so far through the writer's
            // destructor, but registers no stamp.
            if (!UpdateProgress({.Caption = "Building Recipient List",
                                 .Message = Format(text, address),
                                 .Position = count,
                                 .Total = build.Lines.size()}))
                return false;
            QStringList values;
            if (build.Personalized) {
                // A non-member has no record to read, so the values come from the address and name
                // alone, and this call cannot end the build.
                if (!isMember)
                    GetPersonalizationFieldsForAddress(values, address, name, build.Tokens, false);
                else if (!GetPersonalizationFieldsForCurrentMember(values, build.Tokens, build.GroupName, true,
                                                                   build.Interactive && count == 1))
                    return false;
            }
            // The result is ignored on purpose: a line repeated in the input simply keeps its
            // first row.
            AppendRecipient(appends, address, name, values);
        }
        // The members among them are stamped as the servers accept their messages.
        dmMailSend().TableStamps.insert(
            SendListFileName(), {build.HistoryDetailId, build.MobileNumbers ? kAdminSentSms : kAdminSentMessage});
        HideProgress();
        return true;
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "Error: %s", ErrorText(error));
        HideProgress();
        ShowError("An error was encountered processing your recipients: " + ErrorText(error));
        return false;
    }
}

bool BuildRecipientList(SendingHost& sending, const FileRecipientBuild& build)
{
    // Tested before the clearing, so a call without a file leaves the existing list untouched.
    if (!build.Rows)
        return false;
    SetProcessingCancelled(false);
    const auto hourglass = ShowHourglass();
    if (!ClearSendList(build.Interactive))
        return false;

    const ExcludedRecipients excluded(build.Excluded);
    const QString neverSend = NeverSendList();
    FoundationHost& host = Foundation();
    const ContactKind kind = build.MobileNumbers ? ContactKind::Mobile : ContactKind::Email;
    QStringList refused;
    try {
        const std::unique_ptr<Table> rows = OpenSendListCursor();
        RowWriter appends(*rows);
        RecipientFileWrites writes;
        RecipientsFileRows& file = *build.Rows;
        // The personalization call in the loop is given no file; this object names the one to read
        // and must live as long as the loop.
        const ActiveRecipientsFile personalizedFrom(&file);
        const qint64 total = file.RowCount();
        qint64 position = 0;
        bool first = true;
        for (file.First(); !file.Eof(); file.Next()) {
            // Counts each row read, including empty and excluded ones, so it matches the row
            // total.
            ++position;
            const QString address = (build.MobileNumbers ? file.Mobile() : file.Address()).trimmed();
            const QString name = file.Name();
            if (address.isEmpty())
                continue;
            const ExclusionReason reason =
                IsMemberExcludedFromSending({.Kind = kind,
                                             .Address = address,
                                             .ExcludeUnsubscribed = build.ExcludeUnsubscribed,
                                             .Excluded = &excluded,
                                             .NeverSendList = &neverSend});
            if (reason != ExclusionReason::NotExcluded)
                continue;
            // Excluded rows were dropped silently above; what fails here is collected and
            // reported. A mobile number only has to be valid, while an email address must also lie
            // outside the restricted domain and the never-send list.
            const bool fit = build.MobileNumbers
                                 ? IsValidPhoneNumber(address)
                                 : !host.IsRestrictedAddress(address) && !AddressInCommaList(address, neverSend) &&
                                       IsValidEmailAddress(address);
            if (!fit) {
                refused << FormatAddressWithName(address, name);
                continue;
            }
            if (!UpdateProgress({.Caption = "Building Recipient List",
                                 .Message = Format("Adding address to send list: %s", address),
                                 .Position = position,
                                 .Total = total}))
                return false;
            QStringList values;
            if (build.Personalized &&
                !GetPersonalizationFieldsFromRecipientsFile(values, build.Tokens, true, build.Interactive && first))
                return false;
            // Cleared only after an accepted row, so skipped rows at the top of the file do not
            // use up the first personalization call.
            first = false;
            AppendRecipient(appends, address, name, values);
        }
        HideProgress();
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "Error: %s", ErrorText(error));
        HideProgress();
        ShowError("An error was encountered processing your recipients: " + ErrorText(error));
        return false;
    }
    if (refused.isEmpty())
        return true;
    // Reached after the accepted rows were committed, so a false answer from the host does not
    // take them out of the list.
    return sending.ShowAddressFailures(refused);
}

int CountMembersWithContact(ContactKind kind, bool checkPostal)
{
    Table& members = dmQV().tblMain;
    try {
        // Without a filter the database can count by itself. A filter belongs to the open table
        // and not to the SQL, so a filtered view has to be walked row by row.
        if (!members.Filtered()) {
            QString condition;
            switch (kind) {
            case ContactKind::Email: condition = "\"Email\"<>''"; break;
            case ContactKind::Mobile: condition = "\"MobileRaw\"<>''"; break;
            case ContactKind::Postal: condition = checkPostal ? "(\"Address\"<>'') and (\"City\"<>'')" : ""; break;
            }
            QString sql = Format("SELECT \"Index\" FROM %s", SqlTable(Member::kTable));
            // Letters without the postal check have no condition, so the query covers the whole
            // table.
            if (!condition.isEmpty())
                sql += " WHERE " + condition;
            return PerformSQLCount(sql);
        }
        const MemberViewKeeper keeper;
        int count = 0;
        for (members.First(); !members.Eof(); members.Next()) {
            switch (kind) {
            case ContactKind::Email: count += members.Get(Member::Email).trimmed().isEmpty() ? 0 : 1; break;
            case ContactKind::Mobile: count += GetCurrentMemberMobile().isEmpty() ? 0 : 1; break;
            case ContactKind::Postal:
                // The condition adds 1 or 0. A member with a street but a blank city adds 0 with
                // checkPostal and 1 without it.
                count += !checkPostal || (!members.Get(Member::Address).trimmed().isEmpty() &&
                                          !members.Get(Member::City).trimmed().isEmpty());
                break;
            }
        }
        return count;
    } catch (const EError&) {
        // Sets a failure apart from a true count of 0.
        return -1;
    }
}
