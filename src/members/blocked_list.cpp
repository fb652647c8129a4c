/*
 * Maintains the blocked addresses and domains through one shared table cursor, tests addresses
 * against them, and turns pasted text or files into address entries. The tests search for the bare
 * address first and then for its "*@domain" form, and a hit leaves the cursor on the entry found,
 * which the hit counter then updates. Additions bring their text into one of those two forms
 * before posting it. Because the cursor is shared, a routine that filters it has to call
 * SetBlockedAddressesIndex afterwards, or later searches would miss entries. Most errors end here,
 * as a log line or a message, and do not reach the caller.
 */
#include "members/blocked_list.h"

#include "database/data_module.h"
#include "database/sql_execution.h"
#include "database/sql_names.h"
#include "database/tables.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/file_masks.h"
#include "foundation/hourglass.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/string_lists.h"
#include "foundation/text.h"
#include "foundation/text_patterns.h"
#include "members/address_check.h"
#include "members/member_host.h"
#include "members/request_checks.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "store/store_error.h"

#include <QFile>

namespace {

// Progress appears only above this number, so a list of 30 lines shows none and one of 31 does.
constexpr int kProgressAbove = 30;
constexpr int kSummaryEntries = 10;
constexpr int kTestedLines = 10;

Table& BlockedTable()
{
    return dmQV().tblBlockedAddresses;
}

// Moves the shared cursor to the entry when it is found; the callers that count hits depend on
// that position.
bool LocateEntry(const QString& entry)
{
    // Every request asks twice, and most lists block nobody.
    Table& blocked = BlockedTable();
    return !blocked.IsEmpty() && blocked.Locate({Blocked::Email.Name}, {entry}, {.CaseInsensitive = true});
}

/// The address check of collected addresses, without the blocking tests: the strict syntax check.
bool IsValidCandidate(const QString& text)
{
    // The text may carry a display name, so the address is taken out of it first; text that yields
    // no address is not valid.
    const QString address = TextToSmtpAddress(text).GetAddress();
    return !address.isEmpty() && IsValidEmailAddress(address);
}

// Called from catch blocks: it takes the table out of edit or insert state so that the next use of
// the shared cursor does not start on a half-written row. It must not throw, as that would hide
// the first error.
void CancelEdits(Table& table) noexcept
{
    try {
        if (table.State() == CursorState::Edit || table.State() == CursorState::Insert)
            table.Cancel();
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): the error that led here is reported.
    }
}

/// The candidates of a plain text file: its lines when most of the first ones are addresses, else every address
/// anywhere in it.
QStringList TextFileCandidates(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EError(file.errorString());
    QString text = QString::fromUtf8(file.readAll());
    // A byte order mark left in the text would become part of the first line and so of its
    // address.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = TextToLines(text);
    const qsizetype tested = std::min<qsizetype>(lines.size(), kTestedLines);
    int valid = 0;
    for (qsizetype i = 0; i < tested; ++i)
        valid += IsValidCandidate(lines[i]) ? 1 : 0;
    // Half is enough: with 10 lines tested, 5 valid ones return the lines as they are, while 4
    // lead to the search through the whole text. With 3 lines, 2 must be valid. Blank lines among
    // those tested count as not valid.
    if (tested > 0 && valid * 2 >= tested)
        return lines;
    QStringList found;
    ExtractEmailAddressesFromText(text, found, true);
    return found;
}

}  // namespace

// An error is logged and gives 0, the same answer as for an address that is not blocked.
int EmailInBlockedAddressesList(const TSmtpAddress& address)
{
    try {
        const QString email = address.GetAddress();
        if (email.isEmpty())
            return 0;
        if (LocateEntry(email))
            return kBlockedAddress;
        // The domain is searched for in its stored form: an address at mail.example.com looks for
        // "*@mail.example.com", so an entry "*@example.com" does not match it. The address itself
        // was tried first, so its own entry wins when both exist.
        if (email.contains('@') && LocateEntry("*@" + ExtractDomain(email)))
            return kBlockedDomain;
    } catch (const std::exception& error) {
        AddToDebugLog("EmailInBlockedAddressesList", "Error: %s", error);
    }
    return 0;
}

bool IsInBlockedList(const QString& address, bool byAddress, bool byDomain)
{
    try {
        const QString email = address.trimmed();
        if (email.isEmpty())
            return false;
        return (byAddress && LocateEntry(email)) ||
               (byDomain && email.contains('@') && LocateEntry("*@" + ExtractDomain(email)));
    } catch (const std::exception& error) {
        AddToDebugLog("IsInBlockedList", "Error: %s", error);
        return false;
    }
}

// Works on whatever row is current, so it must follow a search that found an entry, with no other
// move of the cursor in between.
void IncreaseHitCountForCurrentBlockedAddress()
{
    Table& blocked = BlockedTable();
    try {
        blocked.Edit();
        blocked.Set(Blocked::HitCount, blocked.Get(Blocked::HitCount) + 1);
        blocked.Set(Blocked::HitDate, Now());
        blocked.Post();
    } catch (const std::exception& error) {
        AddToDebugLog("IncreaseHitCountForCurrentBlockedAddress", "Error: %s", error);
        CancelEdits(blocked);
    }
}

// With asNew false the row to rewrite is the current one, so the caller must have placed the
// cursor. Text in which no address is found counts as handled, even when quiet is false.
bool AddToBlockedAddressesList(const QString& text, bool quiet, bool asNew)
{
    Table& blocked = BlockedTable();
    try {
        SetBlockedAddressesIndex();
        QString entry = ExtractEmailAddress(text);
        if (entry.isEmpty())
            return true;
        if (!entry.contains('.')) {
            // Quiet gives true here so that an import passes over the bad line; otherwise the
            // false result stops AddListToBlockedAddressesList at this line.
            if (quiet)
                return true;
            ShowInformation("You did not specify a valid address or domain: " + entry);
            return false;
        }
        // Both steps lead to the one stored form: "example.com" gets "*@" in front, and
        // "@example.com", which already has its "@", gets only the "*". Either becomes
        // "*@example.com", of type 1; a full address passes unchanged, as type 0.
        if (!entry.contains('@'))
            entry = "*@" + entry;
        if (entry.startsWith('@'))
            entry = "*" + entry;
        const int type = entry.startsWith("*@") ? 1 : 0;

        if (asNew) {
            blocked.Append();
            blocked.Set(Blocked::Date, Now());
        } else {
            // The same text, apart from case, leaves the row alone, so its hit count, hit date and
            // checked mark survive.
            if (blocked.Get(Blocked::Email).compare(entry, Qt::CaseInsensitive) == 0)
                return true;
            blocked.Edit();
        }
        blocked.Set(Blocked::Email, entry);
        blocked.Set(Blocked::Type, type);
        // A new or rewritten entry has not been compared with the members yet; cleared, the mark
        // lets CheckMembersAgainstBlockedList(false) pick it up. The hits belonged to the former
        // text, so they start again from zero.
        blocked.Set(Blocked::Checked, false);
        blocked.Set(Blocked::HitCount, 0);
        blocked.Set(Blocked::HitDate, DateTime());
        blocked.Post();
        return true;
    } catch (const EDatabaseError& error) {
        CancelEdits(blocked);
        // The key already exists, so the address is blocked as asked. The pending row was
        // cancelled above, which leaves the table ready for the next line.
        if (error.Code() == EngineError::DuplicateKey)
            return true;
        ShowError(Format("An error was encountered adding an item to the blocked list: %s", error));
        return false;
    } catch (const std::exception& error) {
        CancelEdits(blocked);
        ShowError(Format("An error was encountered adding an item to the blocked list: %s", error));
        return false;
    }
}

bool AddListToBlockedAddressesList(const QStringList& lines, bool quiet)
{
    const auto hourglass = ShowHourglass();
    const ProgressScope progress;
    const bool showProgress = lines.size() > kProgressAbove;
    // One commit for the whole list, also when a line fails or the user stops: what was added stays.
    Transaction transaction(dmQV().DBQV);
    bool handled = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (showProgress && !UpdateProgress({.Caption = "Importing Blocked Addresses",
                                             .Message = Format("Importing blocked address: %s", lines[i]),
                                             .Position = i,
                                             .Total = lines.size()})) {
            handled = false;
            break;
        }
        // The call reports its own errors and returns false instead of throwing, so the loop ends
        // normally and the commit below is reached.
        if (!AddToBlockedAddressesList(lines[i], quiet, true)) {
            handled = false;
            break;
        }
    }
    transaction.Commit();
    return handled;
}

void ImportBlockedAddressesFromFile(const QString& fileName)
{
    try {
        QStringList lines;
        if (!LoadListFromFile(lines, fileName))
            throw EError("The file cannot be read");
        // Quiet, so lines that are no address or domain are skipped without a message for each.
        AddListToBlockedAddressesList(lines, true);
    } catch (const std::exception&) {
        ShowError(Format("An error was encountered importing from the file, %s.", fileName));
    }
}

void MarkAllInBlockedAddressesListAsChecked(bool value)
{
    try {
        // The statement has no condition: it marks the whole table, whatever filter the cursor has
        // at the time. True is written as -1.
        const QString sql = Format("UPDATE %s SET %s=%s", SqlTable(Blocked::kTable), SqlField(Blocked::Checked.Name),
                                   value ? "-1" : "0");
        if (!ExecuteSQLQuery({.Sql = sql, .Refresh = &BlockedTable()}))
            AddToDebugLog("MarkAllInBlockedAddressesListAsChecked", "Error: the statement failed");
    } catch (const std::exception& error) {
        AddToDebugLog("MarkAllInBlockedAddressesListAsChecked", "Error: %s", error);
    }
}

// Removes the filter as well as setting the order. The index is set only when another one is
// active.
void SetBlockedAddressesIndex()
{
    Table& blocked = BlockedTable();
    blocked.SetFiltered(false);
    blocked.SetFilter({});
    if (blocked.IndexName() != "ByEmail")
        blocked.SetIndexName("ByEmail");
}

QString GetBlockedAddressesSummary()
{
    try {
        SetBlockedAddressesIndex();
        Table& blocked = BlockedTable();
        const qint64 count = blocked.RecordCount();
        if (count > kSummaryEntries)
            return Format("%s blocked addresses and domains", FormatThousands(count));
        QStringList entries;
        // The walk leaves the cursor past the last entry, so a caller must not count on the row it
        // had before.
        for (blocked.First(); !blocked.Eof(); blocked.Next())
            entries << blocked.Get(Blocked::Email);
        return entries.join(", ");
    } catch (const std::exception& error) {
        AddToDebugLog("GetBlockedAddressesSummary", "Error: %s", error);
        return {};
    }
}

void CheckMembersAgainstBlockedList(bool all)
{
    const auto hourglass = ShowHourglass();
    Table& blocked = BlockedTable();
    try {
        if (all) {
            SetBlockedAddressesIndex();
        } else {
            blocked.SetFilter(Format("(%s=FALSE)", SqlField(Blocked::Checked.Name)));
            blocked.SetFiltered(true);
        }
        // The entries are copied out first, so the unsubscribing does not depend on the position
        // or filter of the shared cursor.
        BlockedMembersRun run;
        for (blocked.First(); !blocked.Eof(); blocked.Next())
            run.Entries << blocked.Get(Blocked::Email);
        // The marks are set only when the run reports more than zero; otherwise unchecked entries
        // stay so and are visited again next time.
        if (!run.Entries.isEmpty() && MemberLayerHost().UnsubscribeBlockedMembers(run) > 0)
            MarkAllInBlockedAddressesListAsChecked(true);
    } catch (const std::exception& error) {
        AddToDebugLog("CheckMembersAgainstBlockedList", "Error: %s", error);
    }
    // Has its own try so that the filter set above is removed even when the run failed.
    try {
        SetBlockedAddressesIndex();
    } catch (const std::exception& error) {
        AddToDebugLog("CheckMembersAgainstBlockedList", "Error: %s", error);
    }
}

QString SplitAddressText(const QString& text)
{
    QStringList entries;
    QString entry;
    bool hasAt = false;
    // Blank entries are dropped, so the two characters of a CR LF pair end just one entry.
    const auto endEntry = [&] {
        const QString trimmed = entry.trimmed();
        if (!trimmed.isEmpty())
            entries << trimmed;
        entry.clear();
        hasAt = false;
    };
    for (const QChar c : text) {
        if (c == '\r' || c == '\n') {
            endEntry();
        } else if (c == ',' || c == ';') {
            // "Doe, J <j@x>; k@y" gives two entries: no "@" has come before the comma, so it stays
            // in the name, while the semicolon follows one and ends the entry. A separator before
            // any other text is dropped.
            if (hasAt)
                endEntry();
            else if (!entry.trimmed().isEmpty())
                entry += c;
        } else {
            entry += c;
            if (c == '@')
                hasAt = true;
        }
    }
    // The last entry usually has no separator after it and would be lost without this call.
    endEntry();
    return entries.join("\r\n");
}

bool IsStructuredAddressFile(const QString& fileName)
{
    static const QStringList structured = SplitFileMasks(
        "*.csv;*.txt;*.prn;*.tab;*.asc;*.xls;*.xlsx;*.xlsm;*.xlsb;*.xltx;*.xltm;*.mdb;*.odt;*.vtscript;*.adt;*.htm;"
        "*.html;*.doc;*.docx");
    static const QStringList plain = SplitFileMasks("*.txt;*.htm;*.html;*.xml;*.rtf");
    // The second list overrules the first: "a.csv" is in the first alone and gives true, while
    // "a.txt" and "a.html" are in both and give false, so they are read as text.
    return MatchesFileMasks(fileName, structured) && !MatchesFileMasks(fileName, plain);
}

// The candidates are gathered apart from lines, which may already hold entries of the caller's.
// The structured flag matters only for file types that IsStructuredAddressFile accepts.
bool LoadAddressesFromFile(const QString& fileName, QStringList& lines, bool structured)
{
    const auto hourglass = ShowHourglass();
    try {
        QStringList candidates;
        if (IsStructuredAddressFile(fileName)) {
            if (!MemberLayerHost().LoadAddressesFromRecipientsFile(fileName, candidates, structured))
                return false;
            if (structured) {
                // Phone numbers need no address check.
                candidates.removeIf([](const QString& phone) { return phone.trimmed().isEmpty(); });
                if (candidates.isEmpty()) {
                    ShowInformation(Format("No email addresses were found in the file, %s.", fileName));
                    return false;
                }
                lines << candidates;
                return true;
            }
        } else {
            candidates = TextFileCandidates(fileName);
        }
        if (candidates.isEmpty()) {
            ShowInformation(Format("No email addresses were found in the file, %s.", fileName));
            return false;
        }
        // Tells whether this file added something; lines cannot show that, since it may not have
        // been empty before.
        bool any = false;
        for (const QString& candidate : std::as_const(candidates)) {
            if (IsValidCandidate(candidate)) {
                // The candidate is kept whole, with its display name if it has one, and not cut
                // down to the address that was checked.
                lines << candidate;
                any = true;
            }
        }
        if (!any) {
            ShowInformation(Format("No valid email addresses were found in the file, %s.", fileName));
            return false;
        }
        return true;
    } catch (const std::exception&) {
        ShowError(Format("An error was encountered loading the file, %s.", fileName));
        return false;
    }
}
