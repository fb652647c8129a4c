#include "members/bounces.h"

#include "database/data_module.h"
#include "database/member_lookup.h"
#include "database/member_sql_updates.h"
#include "database/sql_dates.h"
#include "database/tables.h"
#include "foundation/date_routines.h"
#include "foundation/debug_log.h"
#include "foundation/last_error.h"
#include "foundation/mail_processing_options.h"
#include "foundation/settings/database_settings.h"
#include "foundation/string_lists.h"
#include "foundation/text.h"
#include "foundation/text_patterns.h"
#include "members/history_codes.h"
#include "members/history_services.h"
#include "members/member_history.h"
#include "members/member_links.h"
#include "members/processing_error_log.h"
#include "platform/clock.h"
#include "platform/program_state.h"

namespace {

constexpr int kReturnedMessageStatistic = 9;
constexpr int kBounceRemoval = 9;
constexpr int kQuotedLines = 61;
constexpr int kFieldLines = 6;

constexpr const char* PermanentFailurePhrases[] = {"5.1.0",
                                                   "5.1.1",
                                                   "5.1.2",
                                                   "5.3.0",
                                                   "510 ",
                                                   "511 ",
                                                   "5.2.1",
                                                   "NO SUCH USER",
                                                   "NOT A KNOWN USER",
                                                   "USER UNKNOWN",
                                                   "NO SUCH ADDRESS",
                                                   "NO SUCH RECIPIENT",
                                                   "UNKNOWN USER",
                                                   "554 DELIVERY ERROR",
                                                   "INVALID DOMAIN",
                                                   "INVALID RECIPIENT",
                                                   "NOT OUR CUSTOMER",
                                                   "MAILBOX UNAVAILABLE",
                                                   "ACCOUNT IS UNAVAILABLE",
                                                   "EMAIL ADDRESS IS NOT KNOWN TO THIS SYSTEM",
                                                   "554 DELIVERY ERROR",
                                                   "ACCOUNT HAS BEEN DISABLED OR DISCONTINUED",
                                                   "ADDRESS NO LONGER ACCEPTS MAIL",
                                                   "USER NOT FOUND",
                                                   "MAILBOX NOT FOUND"};

struct QuotedMarker {
    const char* Text;
    int Number;
};
constexpr QuotedMarker kQuotedMarkers[] = {{"--- Original message follows.", 1},
                                           {"--- Below this line is a copy of the message.", 2},
                                           {"------ This is a copy of the message", 3},
                                           {"Included is a copy of the message header:", 4},
                                           {"----- Original message -----", 5}};

TBounceOptions& Options()
{
    return Instance<TBounceOptions>();
}

void CountReturnedMessage(DateTime date)
{
    if (const auto& add = Instance<HistoryServices>().AddSendingStatistic)
        add(kReturnedMessageStatistic, 1, date);
}

/// The text without any of the characters at either end.
QString StripEnds(const QString& text, QStringView characters)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && characters.contains(text[start]))
        ++start;
    while (end > start && characters.contains(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

/// The part after the first occurrence of a marker, ignoring case; the whole text when there is none.
QString After(const QString& text, QStringView marker)
{
    const qsizetype at = text.indexOf(marker, 0, Qt::CaseInsensitive);
    return at < 0 ? text : text.mid(at + marker.size());
}

bool IsRecipientLine(const QString& line)
{
    const QString upper = line.toUpper();
    return upper.startsWith("FINAL-RECIPIENT:") || upper.startsWith("ORIGINAL-RECIPIENT:");
}

QString GetRecipientFromLine(const QString& line)
{
    QString address;
    if (line.contains(u"FINAL-RECIPIENT:", Qt::CaseInsensitive))
        address = After(line, u"FINAL-RECIPIENT:");
    else
        address = After(line, u"ORIGINAL-RECIPIENT:");
    if (address.contains(u"RFC822;", Qt::CaseInsensitive))
        address = After(address, u"RFC822;");
    return StripEnds(address, u"\r\n ,:<>");
}

/// The line of a field among the six from start on, within the block of one recipient.
QString FindFieldLine(const QStringList& lines, qsizetype start, const QString& field)
{
    bool passedEmpty = false;
    for (qsizetype i = start; i < lines.size() && i < start + kFieldLines; ++i) {
        const QString& line = lines[i];
        if (line.trimmed().isEmpty()) {
            passedEmpty = true;
            continue;
        }
        if (passedEmpty && IsRecipientLine(line))
            break;
        if (line.toUpper().startsWith(field.toUpper()))
            return line.trimmed();
    }
    return {};
}

/// The value of the Action field of the recipient block that holds line i, lower case; empty when the block has
/// none. The field may stand before or after the recipient's lines: a block ends at an empty line.
QString RecipientAction(const QStringList& lines, qsizetype i)
{
    qsizetype first = i;
    while (first > 0 && !lines[first - 1].trimmed().isEmpty())
        --first;
    for (qsizetype k = first; k < lines.size() && !lines[k].trimmed().isEmpty(); ++k)
        if (lines[k].startsWith(u"ACTION:", Qt::CaseInsensitive))
            return lines[k].mid(7).trimmed().toLower();
    return {};
}

/// A recipient that the report says was delivered, relayed, expanded or is still being tried has not failed.
bool HasFailed(const QString& action)
{
    for (const QStringView other : {u"delayed", u"delivered", u"relayed", u"expanded"})
        if (action.startsWith(other))
            return false;
    return true;
}

QString GetDiagnosticCode(const QStringList& lines, qsizetype start)
{
    QString code = FindFieldLine(lines, start, "DIAGNOSTIC-CODE");
    if (code.isEmpty())
        return {};
    code = After(code, u"DIAGNOSTIC-CODE");
    for (const QStringView type : {u"SMTP;", u"X-Notes;", u"X-Postfix;", u"X-Unix;"})
        if (code.contains(type, Qt::CaseInsensitive))
            code = After(code, type);
    return code.trimmed();
}

int HistoryCodeOf(BounceKind kind, bool byHand)
{
    switch (kind) {
    case BounceKind::Temporary:
        return byHand ? HistoryCode::AdminMarkedTemporarilyUndeliverable : HistoryCode::ReturnedTransiently;
    case BounceKind::Permanent:
        return byHand ? HistoryCode::AdminMarkedPermanentlyUndeliverable : HistoryCode::ReturnedPermanently;
    case BounceKind::RemoveAtOnce: return HistoryCode::AdminRemovedUndeliverable;
    }
    return HistoryCode::ReturnedTransiently;
}

/// Removes the current member and, while several members may share the address, every other one with it.
void RemoveBouncedMembers(const TSmtpAddress& address, const QString& details, int code, int count, DateTime date)
{
    const QString reason =
        Format("Returned messages to user exceeded the maximum undeliverable count of %d", Options().BounceMax);
    const auto& remove = Links().RemoveCurrentMemberAndSubbedGroups;
    while (true) {
        AddToDebugLog("ProcessBounce", "Remove Email: %s: %s", address.GetAddress(), details);
        AddToHistoryForCurrentMember(code, details, count, date);
        const bool removed = remove && remove(kBounceRemoval, reason, date, -1, true);
        if (!removed || !Instance<TDatabaseSettings>().AllowDuplicateEmailAddresses ||
            !LocateMemberByAddress(address, AddressMatch::EmailOnly))
            break;
    }
}

void CountBounce(const TSmtpAddress& address, const QString& details, int code, int count, DateTime date)
{
    const DateTime today = date.StartOfDay();
    AddToDebugLog("ProcessBounce", "Increment Bounce for: %s: %s", address.GetAddress(), details);
    if (Instance<TDatabaseSettings>().AllowDuplicateEmailAddresses) {
        AddToHistoryForCurrentMember(code, details, count, date);
        if (!UpdateFieldOfEmailAddress(address, Member::LastBounce.Name, DateToSQLStr(true, today)) ||
            !UpdateFieldOfEmailAddress(address, Member::BounceCount.Name, QString::number(count)))
            throw EError("The count of undeliverable messages could not be written");
        dmQV().tblMain.Refresh();
        return;
    }
    Table& members = dmQV().tblMain;
    members.Edit();
    members.Set(Member::LastBounce, today);
    members.Set(Member::BounceCount, count);
    AddToHistoryForCurrentMemberNoPost(code, details, count, date);
    members.Post();
}

}  // namespace

bool IsMailFailureMessage(const QString& subject, const QString& reportText, const TSmtpAddress& sender)
{
    try {
        if (reportText.contains('@'))
            return true;
        const QString remote = "Remote Mail Delivery System";
        if (sender.GetAddress().compare(remote, Qt::CaseInsensitive) == 0 ||
            sender.Name.trimmed().compare(remote, Qt::CaseInsensitive) == 0)
            return true;
        if (sender.GetAddress().toUpper().startsWith("MAILER-DAEMON@"))
            return true;
        return Options().IsFailureSubject(subject);
    } catch (const std::exception&) {
        return false;
    }
}

bool ProcessUndeliverableMessage(const UndeliverableMessage& message)
{
    constexpr char kTag[] = "ProcessUndeliverableMessage";
    if (!message.ReportText.isEmpty()) {
        AddToDebugLog(kTag, "Process Rfc3464 attachment");
        if (ProcessRfc3464Report(message.ReportText, message.Date))
            return true;
    }
    if (ProcessQuotedOriginalReport(message.Body, message.Date)) {
        AddToDebugLog(kTag, "Process known undeliverable format message");
        return true;
    }
    if (Options().ProcessUnknownUndeliverableMessages) {
        AddToDebugLog(kTag, "Process UNKNOWN undeliverable format message");
        return ExtractEmailsInUnknownUndeliverableMessage(message);
    }
    AddToDebugLog(kTag, "Not processed");
    return false;
}

bool ProcessRfc3464Report(const QString& report, DateTime date)
{
    const QStringList lines = TextToLines(report);
    bool found = false;
    // One report is one returned message for each of its recipients, however often it names one of them.
    QStringList counted;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!IsRecipientLine(lines[i]))
            continue;
        const QString address = GetRecipientFromLine(lines[i]);
        if (address.isEmpty())
            continue;
        // A report that names its recipients has been read, also when none of them failed: it is no message of
        // an unknown layout, whose every address would count.
        found = true;
        if (counted.contains(address, Qt::CaseInsensitive) || !HasFailed(RecipientAction(lines, i)))
            continue;
        counted << address;
        BounceAddressFromText(address, GetDiagnosticCode(lines, i + 1), date);
    }
    return found;
}

bool ProcessQuotedOriginalReport(const QString& body, DateTime date)
{
    const QStringList lines = TextToLines(body);
    struct Candidate {
        QString Address;
        QString Details;
    };
    QList<Candidate> candidates;
    for (qsizetype i = 0; i < lines.size() && i < kQuotedLines; ++i) {
        const QString& line = lines[i];
        if (line.contains('@')) {
            QString candidate = line.trimmed();
            if (candidate.contains('<'))
                candidate = candidate.mid(candidate.indexOf('<') + 1);
            if (candidate.contains('>'))
                candidate = candidate.left(candidate.indexOf('>'));
            if (candidate.contains("generated by "))
                candidate = candidate.mid(candidate.indexOf("generated by ") + 13);
            if (!candidate.isEmpty() && !candidate.contains(' ') && candidate.contains('.'))
                candidates.append({candidate, i + 1 < lines.size() ? lines[i + 1].trimmed() : QString()});
            continue;
        }
        for (const auto& [marker, number] : kQuotedMarkers) {
            if (!line.contains(QLatin1String(marker)))
                continue;
            AddToDebugLog("ProcessQuotedOriginalReport", "Addresses in message (%d): %d", number, candidates.size());
            for (qsizetype c = 0; c < candidates.size(); ++c)
                if (c == 0 || candidates[c].Address != candidates[c - 1].Address)
                    BounceAddressFromText(candidates[c].Address, candidates[c].Details, date);
            return !candidates.isEmpty();
        }
    }
    return false;
}

bool ExtractEmailsInUnknownUndeliverableMessage(const UndeliverableMessage& message)
{
    constexpr char kTag[] = "ExtractEmailsInUnknownUndeliverableMessage";
    AddToDebugLog(kTag, "Process: %s", message.Subject);
    QStringList found;
    if (message.To)
        found << *message.To;
    ExtractEmailAddressesFromText(message.ReportParts, found, true);
    ExtractEmailAddressesFromText(message.Subject + "\r\n" + message.Body, found, true);
    if (message.HeaderIdAddress.IsValid())
        found << message.HeaderIdAddress.GetDisplayText();

    // Sorted, without duplicates; a member reference stands for its member's address.
    QStringList candidates;
    const auto add = [&](const QString& candidate) {
        if (!candidate.isEmpty() && !candidates.contains(candidate, Qt::CaseInsensitive))
            candidates << candidate;
    };
    for (const QString& entry : std::as_const(found))
        if (!IsUIDAddress(entry))
            add(entry.trimmed());
    for (const QString& entry : std::as_const(found))
        if (IsUIDAddress(entry))
            add(GetAddressFromUID(entry.trimmed()).GetAddress());
    candidates.sort(Qt::CaseInsensitive);

    AddToDebugLog("ProcessUndeliverableMessage", "Addresses in message (Unknown): %d", candidates.size());
    for (const QString& candidate : std::as_const(candidates)) {
        if (candidate.contains(u"POSTMASTER@", Qt::CaseInsensitive) ||
            candidate.contains(u"MAILER-DAEMON@", Qt::CaseInsensitive) || !candidate.contains('.'))
            continue;
        BounceAddressFromText(candidate, {}, message.Date);
    }
    return !candidates.isEmpty();
}

void BounceAddressFromText(const QString& text, const QString& details, DateTime date)
{
    const QString cleaned = StripEnds(details, u"\r\n ,.:;");
    MarkAddressUndeliverableByReport(TextToSmtpAddress(text), cleaned, date);
}

bool MarkAddressUndeliverableByReport(const TSmtpAddress& address, const QString& details, DateTime date)
{
    const BounceKind kind = IsPermanentFailureText(details) ? BounceKind::Permanent : BounceKind::Temporary;
    return ProcessBounce(kind, address, ShortenText(details, 120, true), date, false);
}

bool ProcessBounce(BounceKind kind, const TSmtpAddress& address, const QString& details, DateTime date, bool byHand)
{
    constexpr char kTag[] = "ProcessBounce";
    const TBounceOptions& options = Options();
    if (const auto& ignored = Links().IsIgnoredAddress; ignored && ignored(address)) {
        AddToDebugLog(kTag, "Ignore Address: %s", address.GetAddress());
        LastErrorText().clear();
        return false;
    }
    if (address.GetAddress().isEmpty())
        return false;

    const int code = HistoryCodeOf(kind, byHand);
    const int increment = kind == BounceKind::Temporary ? 1 : std::max(1, options.HardBounceRatio);
    // A report dated after now (a wrong clock, or on purpose) would put the ignore period where no later report
    // could end it.
    date = std::min(ValidDateOrNow(date), Now());
    const DateTime today = date.StartOfDay();

    if (!LocateMemberByAddress(address)) {
        LastErrorText() = "E-mail address not found";
        AddToDebugLog(kTag, "Unknown Address: %s", address.GetAddress());
        if (byHand)
            AddToHistory(address, HistoryCode::UndeliverableAddressNotFound, {}, 0, date);
        return false;
    }
    const Table& members = dmQV().tblMain;
    const int count = members.Get(Member::BounceCount) + increment;
    // A last bounce after today was written from a report dated in the future; it ends no later than today.
    const int last = !byHand && !members.IsNull(Member::LastBounce)
                         ? std::min(members.Get(Member::LastBounce).DayNumber(), today.DayNumber())
                         : 0;

    if (options.BounceDays + last > today.DayNumber()) {
        AddToDebugLog(kTag, "Within Ignore period: %s", address.GetAddress());
        AddToHistoryForCurrentMember(HistoryCode::UndeliverableWithinIgnorePeriod, details, 0, date);
        return true;
    }

    if ((options.BounceMax >= 0 && count >= options.BounceMax) || kind == BounceKind::RemoveAtOnce) {
        try {
            RemoveBouncedMembers(address, details, code, count, date);
            if (kind != BounceKind::RemoveAtOnce)
                AddToHistory(address, HistoryCode::RemovedFromListAsUndeliverable, {}, options.BounceMax, date);
            CountReturnedMessage(date);
        } catch (const std::exception& error) {
            AddToHistory(address, HistoryCode::ErrorRemovingUndeliverable, ErrorText(error), 0, date);
            AddToErrorLog({.Action = kBounceRemoval, .Address = address, .Details = ErrorText(error), .Date = date});
        }
        return true;
    }

    try {
        CountBounce(address, details, code, count, date);
        CountReturnedMessage(date);
    } catch (const std::exception& error) {
        Table& edited = dmQV().tblMain;
        if (edited.State() == CursorState::Edit)
            edited.Cancel();
        AddToHistory(address, HistoryCode::ErrorIncreasingBounceCount, ErrorText(error), 0, date);
    }
    return true;
}

bool MarkAddressUndeliverable(BounceKind kind, const TSmtpAddress& address, DateTime date)
{
    ProcessBounce(kind, address, {}, date, true);
    return true;
}

bool IsPermanentFailureText(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QString upper = text.toUpper();
    // A full mailbox empties again: the failure is temporary, whatever else the text says.
    if (upper.contains("QUOTA") || upper.contains("MAILBOX IS FULL"))
        return false;
    for (const char* phrase : PermanentFailurePhrases)
        if (upper.contains(QLatin1String(phrase)))
            return true;
    const qsizetype p = upper.indexOf("THIS USER DOESN'T HAVE A");
    const qsizetype q = upper.indexOf(" ACCOUNT");
    return p >= 0 && q > p && q < p + 46;
}

BounceKind BounceKindFromText(const QString& text)
{
    if (text.compare("BounceRemove", Qt::CaseInsensitive) == 0)
        return BounceKind::RemoveAtOnce;
    if (text.compare("BounceHard", Qt::CaseInsensitive) == 0)
        return BounceKind::Permanent;
    return BounceKind::Temporary;
}
