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
#include "members/member_history.h"
#include "members/member_host.h"
#include "members/membership.h"
#include "members/processing_error_log.h"
#include "members/statistics.h"
#include "platform/clock.h"
#include "platform/program_state.h"

#include <algorithm>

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

/// How a report without a machine-readable part names its failed recipients after a phrase of its server's own.
enum class PhraseLayout {
    FollowingLines,  ///< Each address opens a line of the block below the phrase, its reasons indented under it.
    SameLine,        ///< The address follows the phrase on its line.
    GroupName,       ///< The group's name follows in brackets; its address is one the returned message went to.
};

struct RecipientPhrase {
    const char* Text;
    PhraseLayout Layout;
};
constexpr RecipientPhrase kRecipientPhrases[] = {
    {"did not reach the following recipient(s):", PhraseLayout::FollowingLines},
    {"Delivery to the following recipients failed permanently:", PhraseLayout::FollowingLines},
    {"Delivery to the following recipient failed permanently:", PhraseLayout::FollowingLines},
    {"The following address(es) failed:", PhraseLayout::FollowingLines},
    {"Unknown user: ", PhraseLayout::SameLine},
    {"the group you tried to contact (", PhraseLayout::GroupName},
};

/// The fields of a returned message that name its senders and the list, never a recipient that failed.
constexpr QStringView kSenderFields[] = {u"From", u"Reply-To", u"Sender", u"Return-Path"};
constexpr QStringView kRecipientFields[] = {u"To", u"Cc"};

TBounceOptions& Options()
{
    return Instance<TBounceOptions>();
}

void CountReturnedMessage(DateTime date)
{
    AddSendingStatistic(kReturnedMessageStatistic, 1, date);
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

bool IsContinuationLine(const QString& line)
{
    return !line.isEmpty() && (line.front() == u' ' || line.front() == u'\t');
}

bool IsRecipientLine(const QString& line)
{
    const QString upper = line.toUpper();
    return upper.startsWith("FINAL-RECIPIENT:") || upper.startsWith("ORIGINAL-RECIPIENT:");
}

/// The recipient of a recipient line, with the lines that continue it. Servers write the address with its type
/// ("rfc822;"), another type or none, in angle brackets or not, and some with a name or a comment beside it.
QString GetRecipientFromLine(const QStringList& lines, qsizetype i)
{
    QString value;
    if (lines[i].contains(u"FINAL-RECIPIENT:", Qt::CaseInsensitive))
        value = After(lines[i], u"FINAL-RECIPIENT:");
    else
        value = After(lines[i], u"ORIGINAL-RECIPIENT:");
    for (qsizetype k = i + 1; k < lines.size() && IsContinuationLine(lines[k]); ++k)
        value += u' ' + lines[k].trimmed();
    if (const qsizetype type = value.indexOf(u';'); type >= 0 && !value.left(type).contains(u'@'))
        value = value.mid(type + 1);
    const qsizetype open = value.indexOf(u'<');
    const qsizetype close = value.indexOf(u'>', open + 1);
    if (open >= 0 && close > open)
        value = value.mid(open + 1, close - open - 1);
    else if (const qsizetype comment = value.indexOf(u'('); comment >= 0)
        value = value.left(comment);
    return StripEnds(value, u"\r\n\t ,:<>\"");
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

/// Whether the line opens a header field of one of these names, such as "Reply-To:".
bool IsFieldLine(const QString& line, const auto& names)
{
    for (const QStringView name : names)
        if (line.size() > name.size() && line.startsWith(name, Qt::CaseInsensitive) && line[name.size()] == u':')
            return true;
    return false;
}

/// The text without the header fields of these names, their continuation lines included.
QString WithoutFields(const QString& text, const auto& names)
{
    QStringList kept;
    bool inField = false;
    for (const QString& line : TextToLines(text)) {
        inField = IsFieldLine(line, names) || (inField && IsContinuationLine(line));
        if (!inField)
            kept << line;
    }
    return kept.join("\r\n");
}

/// The addresses in the header fields of these names, their continuation lines included.
QStringList AddressesInFields(const QString& text, const auto& names)
{
    QStringList addresses;
    bool inField = false;
    for (const QString& line : TextToLines(text)) {
        inField = IsFieldLine(line, names) || (inField && IsContinuationLine(line));
        if (inField)
            ExtractEmailAddressesFromText(line, addresses, false);
    }
    return addresses;
}

/// The addresses that the returned message was sent to: its To and Cc, from the headers that the report holds apart
/// or, where it holds none, from the copy that it quotes.
QStringList ReturnedRecipients(const UndeliverableMessage& message)
{
    QStringList recipients = AddressesInFields(message.ReturnedHeaders, kRecipientFields);
    if (recipients.isEmpty())
        recipients = AddressesInFields(message.Body, kRecipientFields);
    return recipients;
}

/// A returned recipient of that local part; empty when there is none.
QString AddressOfLocalPart(const QString& localPart, const QStringList& recipients)
{
    for (const QString& address : recipients)
        if (address.section(u'@', 0, 0).compare(localPart, Qt::CaseInsensitive) == 0)
            return address;
    return {};
}

qsizetype Indent(const QString& line)
{
    qsizetype indent = 0;
    for (const QChar c : line) {
        if (c == u' ')
            ++indent;
        else if (c == u'\t')
            indent += 8;
        else
            break;
    }
    return indent;
}

/// The address or local part that opens a line of a server's list of failed recipients, without the bullet,
/// brackets and quotes around it; empty for a line that is no such entry. A local part must stand alone.
QString ListedRecipient(const QString& line)
{
    QString entry = line.trimmed();
    while (!entry.isEmpty() && (entry.front() == u'*' || entry.front() == u'-'))
        entry = entry.mid(1).trimmed();
    const qsizetype blank = entry.indexOf(u' ');
    QString word = StripEnds(blank < 0 ? entry : entry.left(blank), u"<>\"'`,;:.()[]");
    if (word.contains(u'@'))
        return word.section(u'@', 1).contains(u'.') ? word : QString();
    static constexpr QStringView kLocalPartCharacters = u"._%+-=";
    const bool localPart = blank < 0 && !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) {
                               return c.isLetterOrNumber() || kLocalPartCharacters.contains(c);
                           });
    return localPart ? word : QString();
}

struct FailedRecipient {
    QString Address;  ///< An address, or a local part still to be completed.
    QString Details;
};

/// The paragraph that starts at line k, joined into one line.
QString Paragraph(const QStringList& lines, qsizetype k)
{
    QStringList paragraph;
    for (; k < lines.size() && !lines[k].trimmed().isEmpty(); ++k)
        paragraph << lines[k].trimmed();
    return paragraph.join(u' ');
}

bool IsQuotedMarker(const QString& line)
{
    for (const auto& marker : kQuotedMarkers)
        if (line.contains(QLatin1String(marker.Text)))
            return true;
    return false;
}

/// The block of failed recipients below a phrase that ends at line `start`: each entry with the lines indented below
/// it as its reasons. Entries without reasons of their own take the paragraph that follows the block.
QList<FailedRecipient> RecipientsBelow(const QStringList& lines, qsizetype start)
{
    QList<FailedRecipient> failed;
    qsizetype k = start;
    while (k < lines.size()) {
        if (lines[k].trimmed().isEmpty()) {
            ++k;
            continue;
        }
        const QString recipient = ListedRecipient(lines[k]);
        if (recipient.isEmpty() || IsQuotedMarker(lines[k]))
            break;
        const qsizetype indent = Indent(lines[k]);
        QStringList reasons;
        for (++k; k < lines.size() && !lines[k].trimmed().isEmpty() && Indent(lines[k]) > indent; ++k)
            reasons << lines[k].trimmed();
        failed.append({recipient, reasons.join(u' ')});
    }
    const QString after = k < lines.size() && !IsQuotedMarker(lines[k]) ? Paragraph(lines, k) : QString();
    for (FailedRecipient& recipient : failed)
        if (recipient.Details.isEmpty())
            recipient.Details = after;
    return failed;
}

/// The failed recipients that a phrase on line i names, in the phrase's layout.
QList<FailedRecipient> RecipientsOfPhrase(const QStringList& lines, qsizetype i, qsizetype at,
                                          const RecipientPhrase& phrase)
{
    const QString rest = lines[i].mid(at + qsizetype(qstrlen(phrase.Text)));
    switch (phrase.Layout) {
    case PhraseLayout::FollowingLines: return RecipientsBelow(lines, i + 1);
    case PhraseLayout::SameLine: {
        const QString address = ListedRecipient(rest.trimmed().section(u' ', 0, 0));
        if (address.contains(u'@'))
            return {{address, lines[i].trimmed()}};
        return {};
    }
    case PhraseLayout::GroupName: {
        const qsizetype close = rest.indexOf(u')');
        const QString name = close > 0 ? ListedRecipient(rest.left(close)) : QString();
        if (!name.isEmpty() && !name.contains(u'@'))
            return {{name, Paragraph(lines, i)}};
        return {};
    }
    }
    return {};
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
    while (true) {
        AddToDebugLog("ProcessBounce", "Remove Email: %s: %s", address.GetAddress(), details);
        AddToHistoryForCurrentMember(code, details, count, date);
        const bool removed = RemoveCurrentMemberAndSubbedGroups(kBounceRemoval, reason, false, date, -1, true);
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
    if (ProcessRecipientPhraseReport(message)) {
        AddToDebugLog(kTag, "Process recipients named after a known phrase");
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
        const QString address = GetRecipientFromLine(lines, i);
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

bool ProcessRecipientPhraseReport(const UndeliverableMessage& message)
{
    const QStringList lines = TextToLines(message.Body);
    for (qsizetype i = 0; i < lines.size() && i < kQuotedLines && !IsQuotedMarker(lines[i]); ++i) {
        for (const RecipientPhrase& phrase : kRecipientPhrases) {
            const qsizetype at = lines[i].indexOf(QLatin1String(phrase.Text), 0, Qt::CaseInsensitive);
            if (at < 0)
                continue;
            const QList<FailedRecipient> failed = RecipientsOfPhrase(lines, i, at, phrase);
            if (failed.isEmpty())
                continue;
            const QStringList returnedTo = ReturnedRecipients(message);
            QStringList counted;
            for (const auto& [named, details] : failed) {
                const QString address = named.contains(u'@') ? named : AddressOfLocalPart(named, returnedTo);
                AddToDebugLog("ProcessRecipientPhraseReport", "Failed recipient: %s (%s)", named, address);
                if (address.isEmpty() || counted.contains(address, Qt::CaseInsensitive))
                    continue;
                counted << address;
                BounceAddressFromText(address, details, message.Date);
            }
            // A phrase that names an address has been read, also when it is no member's; one whose names lead to no
            // address leaves the report to the other ways.
            if (!counted.isEmpty())
                return true;
        }
    }
    return false;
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
    // The report's own sender and addressees, and the senders in the copy that it returns, are never the recipient
    // that failed: the report goes back to the list, and the copy names who wrote to the list. They count only where
    // the text names them elsewhere.
    QStringList found;
    ExtractEmailAddressesFromText(WithoutFields(message.ReportParts, kSenderFields), found, true);
    ExtractEmailAddressesFromText(message.Subject + "\r\n" + WithoutFields(message.Body, kSenderFields), found, true);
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
    // The report's addressees are not counted, but a report that names them has been read as well as it can be.
    return !candidates.isEmpty() || (message.To && !message.To->isEmpty());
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
    if (MemberLayerHost().IsIgnoredAddress(address)) {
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
