/*
 * Brings a member list and an Outlook contacts folder into line with each other. Contacts are read
 * into an in-memory table, SQL joins them with the members and writes the differences to a working
 * table as rows with a status and an action, and the action passes then work through those rows. A
 * row whose action succeeded gets a stamp, and at the end the stamps become the members'
 * LastSyncDate, the date that the next comparison measures changes against. Reading, comparing,
 * acting and stamping must keep this order, and a cancelled run stops before the stamping.
 */
#include "exchange/contact_sync.h"

#include "database/data_module.h"
#include "database/database_info.h"
#include "database/sql_dates.h"
#include "exchange/contact_sync_actions.h"
#include "exchange/exchange_host.h"
#include "exchange/exchange_windows.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/processing_summary.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/text.h"
#include "foundation/version_info.h"
#include "mailstore/mail_program/contact_details.h"
#include "mailstore/mail_program/outlook_folders.h"
#include "members/history_codes.h"
#include "members/member_history.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "store/database.h"
#include "store/table_sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <chrono>
#include <exception>

namespace {

// The table calls of the database take these names as they stand, but SQL text needs them passed
// through ResolveTableName and QuotedTable first, as ContactsTable() and SyncTable() do.
constexpr char kContactsTable[] = "\\Memory\\OutlookContactsTable";
constexpr char kSyncTable[] = "\\Memory\\OutlookSyncTable";
/// The addresses of the blocked-contacts file, one a row.
constexpr char kBlockedTable[] = "\\Memory\\OutlookSyncBlocked";
/// The rows whose action failed, which the stamp leaves out.
constexpr char kFailedTable[] = "\\Memory\\OutlookSyncFailed";
constexpr char kBlockedFileName[] = "OutlookSyncBlockedEmails.txt";
// Lies beside the database and holds one run: BeginSyncLog clears it before the actions start.
constexpr char kLogFileName[] = "Synchronize.txt";
/// Comments count only among the first lines of the blocked-contacts file.
constexpr int kCommentLines = 21;

// INSERT OR IGNORE in OnMapiTableRow relies on the unique index by address. Without it a second
// contact with the same address would become a second row, and the join would then give its member
// twice.
TableDef ContactsTableDef()
{
    return {.FileName = kContactsTable,
            .Caption = "OutlookContactsTable",
            .Fields = {{"Index", FieldType::AutoInc},
                       {"Email1Address", FieldType::String, 80},
                       {"FullName", FieldType::String, 50},
                       {"CompanyName", FieldType::String, 60},
                       {"EntryID", FieldType::String, 120},
                       {"Categories", FieldType::Memo},
                       {"LastModificationTime", FieldType::DateTime}},
            .Indexes = {{"", {"Index"}, true},
                        {"ByEmail1Address", {"Email1Address"}, true, false, true},
                        {"ByLastModificationTime", {"LastModificationTime"}}}};
}

// Status holds the kind of comparison that selected the row (1 to 5), 7 for a blocked address, or
// SyncStatus::Synchronised. StampDate stays null until the row's action has succeeded, and
// UpdateLastSyncDateForQVNContacts depends on that null to recognise rows that were skipped or
// failed.
TableDef SyncTableDef()
{
    return {.FileName = kSyncTable,
            .Caption = "OutlookSyncTable",
            .Fields = {{"Index", FieldType::AutoInc},
                       {"Email", FieldType::String, 80},
                       {"FullName", FieldType::String, 50, false, "Full Name"},
                       {"Company", FieldType::String, 60},
                       {"QvnMemberIndex", FieldType::Integer},
                       {"OutlookEntryID", FieldType::String, 120},
                       {"ModifiedDate", FieldType::DateTime, 0, false, "Modified"},
                       {"Status", FieldType::Integer},
                       {"Action", FieldType::Integer},
                       {"StampDate", FieldType::DateTime}},
            .Indexes = {{"", {"Index"}, true},
                        {"ByEmail", {"Email"}, false, false, true},
                        {"ByStatus", {"Status"}},
                        {"ByAction", {"Action"}}}};
}

TableDef BlockedTableDef()
{
    return {.FileName = kBlockedTable,
            .Caption = "OutlookSyncBlocked",
            .Fields = {{"Index", FieldType::AutoInc}, {"Email", FieldType::String, 255}},
            .Indexes = {{"", {"Index"}, true}, {"ByEmail", {"Email"}, false, false, true}}};
}

TableDef FailedTableDef()
{
    return {.FileName = kFailedTable,
            .Caption = "OutlookSyncFailed",
            .Fields = {{"Index", FieldType::AutoInc}, {"SyncIndex", FieldType::Integer}},
            .Indexes = {{"", {"Index"}, true}, {"BySyncIndex", {"SyncIndex"}}}};
}

/// The status and action of a kind of comparison, and what it selects.
struct ComparisonQuery {
    bool FromContacts = false;  ///< Contacts joined with members (kind 2), else members joined with contacts.
    QString Condition;
};

// Kinds 1 to 5 also serve as the status of the rows they select. Kinds 3 to 5 compare with the
// member's own LastSyncDate; where that date is null the comparison is null too, so the member is
// not selected as changed. Kind 9 takes the joined pairs that no earlier kind has put into the
// working table. An unknown kind gives nullopt, which PerformSQLQuery turns into an error.
std::optional<ComparisonQuery> ComparisonOfKind(int kind)
{
    constexpr char kChangedInList[] = R"(M."ModifyDate" > M."LastSyncDate")";
    constexpr char kChangedInContacts[] = R"(O."LastModificationTime" > M."LastSyncDate")";
    switch (kind) {
    case 1: return ComparisonQuery{false, R"(O."Index" IS NULL)"};
    case 2: return ComparisonQuery{true, R"(M."Index" IS NULL)"};
    case 3: return ComparisonQuery{false, kChangedInList};
    case 4: return ComparisonQuery{false, kChangedInContacts};
    case 5: return ComparisonQuery{false, QString(kChangedInList) + " AND " + kChangedInContacts};
    case 9: return ComparisonQuery{false, R"(O."Index" IS NOT NULL)"};
    default: return std::nullopt;
    }
}

// Copies the lines of the sync log to the debug log and alters neither the line nor the flag.
void SyncLogLog(QString& line, bool& /*addToLog*/)
{
    AddToDebugLog("OutlookSync", line);
}

}  // namespace

// Turns the kind of run and the user's choices into one action for each status. The first
// synchronisation counts as an import, so that it adds and updates members but neither changes nor
// deletes contacts. An unknown kind raises an error instead of falling back to some default.
SyncStatusActions SyncActionsFor(const TOutlookSyncSettings& settings, bool interactive, bool allowDeletion)
{
    SyncStatusActions actions;
    const bool firstImport = settings.SyncAction == int(SyncKind::Import) ||
                             (settings.FirstSync && settings.SyncAction == int(SyncKind::Synchronise));
    if (firstImport) {
        actions = {.QvnOnly = SyncActionCode::Skip,
                   .OutlookOnly = SyncActionCode::AddMember,
                   .ChangedInQvn = SyncActionCode::Skip,
                   .ChangedInOutlook = SyncActionCode::UpdateMember,
                   .ChangedInBoth = SyncActionCode::UpdateMember};
    } else if (settings.SyncAction == int(SyncKind::Export)) {
        actions = {.QvnOnly = SyncActionCode::AddContact,
                   .OutlookOnly = SyncActionCode::Skip,
                   .ChangedInQvn = SyncActionCode::UpdateContact,
                   .ChangedInOutlook = SyncActionCode::Skip,
                   .ChangedInBoth = SyncActionCode::UpdateContact};
    } else if (settings.SyncAction == int(SyncKind::Synchronise)) {
        // Only this kind of run takes actions from the user's settings, and so only here can a
        // deletion come in.
        actions = {.QvnOnly = settings.QvnOnlyContactAction,
                   .OutlookOnly = settings.OutlookOnlyContactAction,
                   .ChangedInQvn = SyncActionCode::UpdateContact,
                   .ChangedInOutlook = SyncActionCode::UpdateMember,
                   .ChangedInBoth = settings.ContactChangedInBothAction};
    } else {
        throw EError("Unknown Action");
    }
    // With nobody there to confirm and deletion not allowed, a deleting choice becomes Skip, and
    // so does a change on both sides, whichever kind of run it is. For example, an automated
    // synchronisation set to DeleteMember for QvnOnly passes over those members and leaves them in
    // the list.
    if (!interactive && !allowDeletion) {
        if (actions.QvnOnly == SyncActionCode::DeleteMember)
            actions.QvnOnly = SyncActionCode::Skip;
        if (actions.OutlookOnly == SyncActionCode::DeleteContact)
            actions.OutlookOnly = SyncActionCode::Skip;
        actions.ChangedInBoth = SyncActionCode::Skip;
    }
    return actions;
}

// Takes the addresses out of the file's lines, trimmed, and drops blank lines anywhere. A leading
// semicolon marks a comment only at indexes 0 to 20: the line ";x" at index 20 is skipped, while
// at index 21 it is returned as an address.
QStringList BlockedContactAddresses(const QStringList& lines)
{
    QStringList addresses;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || (i < kCommentLines && line.startsWith(u';')))
            continue;
        addresses.append(line);
    }
    return addresses;
}

// Splits the file's text so that joining the lines again, as the destructor does, gives the same
// list. "a\r\nb\r\n" becomes "a\nb\n", loses its last break and gives the two lines a and b.
QStringList BlockedContactLines(QString text)
{
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // The pairs must go first: if lone carriage returns were replaced before them, one Windows
    // line end would become two breaks and add an empty line.
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    if (text.endsWith('\n'))
        text.chop(1);
    // Splitting an empty text would give a list with one empty line, so an empty file is answered
    // with an empty list.
    return text.isEmpty() ? QStringList() : text.split('\n');
}

// The start of a new blocked-contacts file. Its eleven lines begin with a semicolon and stay
// within the first 21, so BlockedContactAddresses reads them as comments; a header grown beyond
// that limit would have its last lines taken for addresses.
QStringList BlockedContactsHeader()
{
    return {";  EMAIL ADDRESSES IN OUTLOOK THAT ARE BLOCKED IN QUORVANE",
            ";  " + QString(60, u'-'),
            ";  The following list of contacts were found in Outlook, but your blocking rules (File > Options, "
            "Blocking)",
            ";  prevent them from being added to Quorvane.",
            ";  These addresses are \"protected\" in Outlook, i.e. any addresses listed in this file will NOT be",
            ";  deleted by Quorvane from Outlook during synchronization",
            ";  ",
            ";  This list is generated automatically by Quorvane when adding addresses from Outlook.",
            ";  You can also edit it manually or delete the entire the file.",
            ";  ",
            ";  For assistance visit: https://www.vantorel.com/support"};
}

// The run's data

TdmOutlookSyncData::TdmOutlookSyncData(Database& list, MailProgram& store)
    : m_list(list), m_store(store), m_folder(GetDatabasePath())
{
    SyncLog.FlushFrequency = 50;
    SyncLog.MaxLogSize = 3000;
    SyncLog.OnLog = SyncLogLog;
    // Stands when there is no file yet; a file that can be read replaces the whole list, its own
    // header included.
    BlockedList = BlockedContactsHeader();
    CreateSyncTables();
    QFile file(BlockedContactsFileName());
    if (file.exists() && file.open(QIODevice::ReadOnly)) {
        BlockedList = BlockedContactLines(QString::fromUtf8(file.readAll()));
    }
    BlockedListModified = false;
}

TdmOutlookSyncData::~TdmOutlookSyncData()
{
    // The tables go first, because the return below leaves early when the blocked list has not
    // changed.
    DropSyncTables();
    if (!BlockedListModified)
        return;
    // QSaveFile writes to a temporary file and replaces the old one only on commit, so a failed
    // write leaves the former list on disk.
    QSaveFile file(BlockedContactsFileName());
    if (file.open(QIODevice::WriteOnly)) {
        file.write((BlockedList.join("\r\n") + "\r\n").toUtf8());
        if (file.commit())
            return;
    }
    ShowError("An error was encountered clearing your temporary data: " + file.errorString());
}

QString TdmOutlookSyncData::BlockedContactsFileName()
{
    return GetDatabasePath() + kBlockedFileName;
}

// The name is resolved anew at each call and quoted, ready to be put into SQL text.
QString TdmOutlookSyncData::ContactsTable() const
{
    return QuotedTable(m_list.ResolveTableName(kContactsTable));
}

QString TdmOutlookSyncData::SyncTable() const
{
    return QuotedTable(m_list.ResolveTableName(kSyncTable));
}

void TdmOutlookSyncData::CreateSyncTables()
{
    for (const TableDef& table : {ContactsTableDef(), SyncTableDef(), BlockedTableDef(), FailedTableDef()}) {
        // Only a table of this connection's memory can be here: one that an earlier run of this program left.
        if (m_list.TableExists(table.FileName))
            m_list.DropTable(table.FileName);
        m_list.CreateTable(table);
    }
    // Set only after the whole set exists; DropSyncTables does nothing before that.
    m_tablesMade = true;
}

// Runs from the destructor, so it must not throw. The try stands inside the loop, so that a table
// that cannot be dropped is logged and the others are still dropped.
void TdmOutlookSyncData::DropSyncTables() noexcept
{
    if (!m_tablesMade)
        return;
    for (const char* name : {kContactsTable, kSyncTable, kBlockedTable, kFailedTable}) {
        try {
            if (m_list.TableExists(name))
                m_list.DropTable(name);
        } catch (const std::exception& error) {
            AddToDebugLog("OutlookSyncData", "Dropping %s: %s", name, ErrorText(error));
        }
    }
}

qint64 TdmOutlookSyncData::SyncRowCount()
{
    return m_list.QueryValue("SELECT COUNT(*) FROM " + SyncTable()).AsInteger();
}

qint64 TdmOutlookSyncData::CountOfAction(int action)
{
    return m_list.QueryValue("SELECT COUNT(*) FROM " + SyncTable() + R"( WHERE "Action" = ?)", {action}).AsInteger();
}

qint64 TdmOutlookSyncData::CountOfStatus(int status)
{
    return m_list.QueryValue("SELECT COUNT(*) FROM " + SyncTable() + R"( WHERE "Status" = ?)", {status}).AsInteger();
}

// Shows one bar across the stages, each worth 100 units: position 50 in stage 3 of 9 gives 250 of
// 900. A cancel is remembered in m_cancelled, so later calls return false as well, even if the
// display itself no longer reports it, until SynchronizeContacts resets the flag.
bool TdmOutlookSyncData::ShowSyncProgress(const QString& stepText, int position)
{
    const bool goOn = UpdateProgress({.Caption = TaskCaption + Format(" (Stage %d of %d)", Stage, StageCount),
                                      .Message = stepText,
                                      .Position = qint64(Stage - 1) * 100 + qBound(0, position, 100),
                                      .Total = qint64(StageCount) * 100});
    if (!goOn)
        m_cancelled = true;
    return goOn && !m_cancelled;
}

// Reading the contacts

bool TdmOutlookSyncData::GetOutlookContacts(const TOutlookFolder& folder, bool includeSubFolders)
{
    const auto hourglass = ShowHourglass();
    MailNamespace& nameSpace = GetOutlookAppAndNameSpace(m_store);
    std::optional<OutlookFolderObject> opened;
    // Reaching a folder is not enough: one that holds something other than contacts is refused
    // here too, before any of its rows is read.
    if (!NavigateToOLFolder(nameSpace, folder, opened, 10, false) || !opened || !opened->IsContacts())
        throw EError("Unable to navigate to Outlook Contacts folder " + GetOutlookFolderDisplayName(folder));
    // False means that the user cancelled the reading, while a folder that cannot be read raises
    // an error.
    return AddAllOutlookContactsToTable(*opened, includeSubFolders);
}

bool TdmOutlookSyncData::AddAllOutlookContactsToTable(const OutlookFolderObject& folder, bool includeSubFolders)
{
    AddToDebugLog("AddAllOutlookContactsToTable", "%s: %d", folder.Name(), folder.ItemCount());
    // Resolving directory addresses may need a look-up for each row: smaller batches keep the display moving.
    const int batchSize = Instance<TOutlookSettings>().RetrieveExchangeAddresses == 1 ? 20 : 100;
    // Both ways of reading deliver their rows to this one handler, which picks the values by
    // position. The two column lists below must therefore keep the same order, with the
    // modification time last at index 5.
    const auto onRow = [this](const OutlookTableRow& row, bool& cancel) { OnMapiTableRow(row, cancel); };
    // The inserts of one folder share a transaction. It is closed before the sub-folders are
    // entered, so the recursion opens no transaction inside another.
    m_list.StartTransaction();
    bool read = false;
    try {
        read =
            Instance<TOutlookSettings>().GetUseExtendedMAPI()
                ? RetrieveOutlookMapiTable_Redemption(
                      folder, "FullName,Email1Address,CompanyName,EntryID,Categories,DAV:getlastmodified", {}, onRow,
                      batchSize)
                : RetrieveOutlookFolderTable_Automation(
                      folder, "FullName,Email1Address,CompanyName,EntryID,Categories,LastModificationTime", {}, onRow);
        // Also reached after a cancel; the rows read so far are kept, but the caller gives up and
        // the tables are dropped with the data object.
        m_list.Commit(false);
    } catch (...) {
        m_list.Rollback();
        throw;
    }
    if (!read)
        return false;
    // A folder's own contacts are stored before those of its sub-folders. Because the first
    // contact with an address stays, the one in the upper folder wins over a duplicate further
    // down.
    if (includeSubFolders)
        for (const OutlookFolderObject& sub : folder.Folders())
            if (!AddAllOutlookContactsToTable(sub, true))
                return false;
    return true;
}

void TdmOutlookSyncData::OnMapiTableRow(const OutlookTableRow& row, bool& cancel)
{
    constexpr char kTag[] = "OnMapiTableRow";
    QStringList values;
    // The five text columns are brought to strings here, whatever type the reader delivered: a
    // list of categories is joined with commas, and a binary entry ID in column 3 is converted to
    // text. The time in column 5 is handled on its own below.
    for (int column = 0; column < 5; ++column) {
        const QVariant value = row.Row.value(column);
        if (value.typeId() == QMetaType::QStringList)
            values.append(value.toStringList().join(u','));
        else if (value.typeId() == QMetaType::QByteArray && column == 3)
            values.append(MapiUtils().HrArrayToString(value.toByteArray()));
        else
            values.append(value.toString());
    }
    const QString fullName = values[0];
    QString address = values[1].trimmed();
    const QString& company = values[2];
    const QString& entryID = values[3];
    const QString& categories = values[4];

    DateTime modified;
    const QDateTime time = row.Row.value(5).toDateTime();
    if (time.isValid()) {
        // Times from the MAPI table are taken as UTC and converted to local time; the other
        // reader's times are used as they are. Both must end up on the same clock as the members'
        // dates, or the comparison would be off by the time-zone offset.
        if (row.FromMapiTable) {
            const QDateTime utc = time.toUTC();
            modified = MapiUtils().HrGMTToLocal(DateTime(utc.date(), utc.time()));
        } else {
            modified = DateTime(time);
        }
    }

    // Members are matched by e-mail address, so a directory address would find no partner. If the
    // conversion yields nothing, the original address is kept rather than lost.
    if (Instance<TOutlookSettings>().RetrieveExchangeAddresses == 1 && IsExchangeAddress(address)) {
        const QString converted = ConvertExchangeAddress(m_store, address);
        if (!converted.isEmpty())
            address = converted;
    }
    // The mark in the log compares with the date of the last run as a whole, whereas the
    // comparison proper uses each member's own LastSyncDate. A contact marked here need not turn
    // up as changed.
    AddToDebugLog(kTag, "%s: %s (%s)%s", address, categories, modified.Date().toString(Qt::ISODate),
                  modified > LastSyncDate ? " - CHANGED" : "");

    // Row 50 of 200 gives 25. The product is formed in 64 bits so that a large row index cannot
    // overflow, and an unknown row count gives 0 instead of a division by zero.
    const int position = row.RowCount > 0 ? int(qint64(row.RowIndex) * 100 / row.RowCount) : 0;
    if (!ShowSyncProgress("Reading Outlook Contact: " + address + "...", position)) {
        cancel = true;
        return;
    }
    // A contact without an address cannot be matched with a member, so it is left out. The test
    // follows the progress call, so a cancel is noticed on such rows too.
    if (address.isEmpty())
        return;
    try {
        // Of two contacts with one address, the first one read stays.
        m_list.Execute(
            "INSERT OR IGNORE INTO " + ContactsTable() +
                R"( ("Email1Address", "FullName", "CompanyName", "EntryID", "Categories",)"
                R"( "LastModificationTime") VALUES (?, ?, ?, ?, ?, ?))",
            {address, fullName, company, entryID, categories, modified.IsZero() ? Value() : Value(modified)});
    } catch (...) {
        SetProgressError();
        throw;
    }
}

// The comparison

bool TdmOutlookSyncData::CompareContacts(bool includeUnchanged, const SyncStatusActions& actions, bool checkBlocked)
{
    // The order matters, because PerformSQLQuery skips an address that already has a row. Kind 5
    // must precede 3 and 4: a pair changed on both sides meets the conditions of those two as well
    // and would otherwise be taken as a change on one side, with the wrong action.
    const struct {
        int Kind;
        const char* Text;
        int Action;
    } steps[] = {
        {1, "Checking for new contacts in Quorvane...", actions.QvnOnly},
        {2, "Checking for new contacts in Outlook...", actions.OutlookOnly},
        {5, "Checking for changed contacts...", actions.ChangedInBoth},
        {3, "Checking for changed contacts in Quorvane...", actions.ChangedInQvn},
        {4, "Checking for changed contacts in Outlook...", actions.ChangedInOutlook},
    };
    for (const auto& step : steps) {
        if (!PerformSQLQuery(step.Kind, step.Kind, step.Action, step.Text))
            return false;
        NextStage();
    }
    // Comes after the other kinds, since its condition holds for any member with a contact; the
    // pairs left over by then are the unchanged ones.
    if (includeUnchanged &&
        !PerformSQLQuery(9, SyncStatus::Synchronised, SyncActionCode::Skip, "Retrieving unchanged contacts..."))
        return false;
    // The stage advances even when the step was not asked for, so the count of stages stays the
    // same for each kind of run.
    NextStage();
    if (checkBlocked && !ProtectBlockedContacts())
        return false;
    NextStage();
    return true;
}

// Adds to the working table the addresses that one kind of comparison selects and that have no row
// there yet. The date stored is the later of the two changes; for kind 1 there is no contact, so
// it is the member's own, and for kind 2 the contact's. False means cancelled, while a failing
// statement raises an error.
bool TdmOutlookSyncData::PerformSQLQuery(int queryKind, int status, int action, const QString& stepText)
{
    constexpr char kTag[] = "PerformSQLQuery";
    const std::optional<ComparisonQuery> query = ComparisonOfKind(queryKind);
    if (!query)
        throw EError("Unknown Query");
    const QString members = QuotedTable(m_list.ResolveTableName("qvn_main"));
    const QString contacts = ContactsTable() + " O";
    const QString sync = SyncTable();
    // The member's address carries the column's case-insensitive collation, so both the join and the test against
    // the working table are look-ups in indexes.
    const QString select =
        query->FromContacts
            ? QString(R"(SELECT ?, ?, O."Email1Address", O."FullName", M."Index", O."EntryID", )"
                      R"(O."LastModificationTime" FROM %1 LEFT OUTER JOIN %2 M )"
                      R"(ON M."Email" = O."Email1Address" COLLATE NOCASE WHERE %3 AND NOT EXISTS )"
                      R"((SELECT 1 FROM %4 S WHERE S."Email" = O."Email1Address" COLLATE NOCASE))")
                  .arg(contacts, members, query->Condition, sync)
            : QString(R"(SELECT ?, ?, M."Email", M."FullName", M."Index", O."EntryID", %5 )"
                      R"(FROM %2 M LEFT OUTER JOIN %1 ON O."Email1Address" = M."Email" COLLATE NOCASE )"
                      R"(WHERE %3 AND NOT EXISTS )"
                      R"((SELECT 1 FROM %4 S WHERE S."Email" = M."Email" COLLATE NOCASE))")
                  .arg(contacts, members, query->Condition, sync,
                       queryKind == 1 ? QString(R"(M."ModifyDate")")
                                      : QString(R"(CASE WHEN M."ModifyDate" > O."LastModificationTime" )"
                                                R"(THEN M."ModifyDate" ELSE O."LastModificationTime" END)"));
    // The column list must match the order of both SELECT forms. Their first two values are
    // placeholders, filled with status and action in that order when the statement is executed.
    const QString sql = "INSERT INTO " + sync +
                        R"( ("Status", "Action", "Email", "FullName", "QvnMemberIndex", "OutlookEntryID", )"
                        R"("ModifiedDate") )" +
                        select;
    m_stepText = stepText;
    if (!ShowSyncProgress(stepText, 0))
        return false;
    AddToDebugLog(kTag, stepText);
    AddToDebugLog(kTag, sql);
    qint64 added = 0;
    try {
        added = m_list.Execute(sql, {status, action});
    } catch (const std::exception& error) {
        // The number of the kind goes into the message, so that a report such as "Sync Error 5"
        // tells which comparison failed.
        throw EError(Format("Sync Error %d: ", queryKind) + ErrorText(error));
    }
    SyncLog.Add(stepText + ": " + QString::number(added));
    AddToDebugLog(kTag, "Added %d rows (%d)", added, SyncRowCount());
    return !m_cancelled;
}

// Gives the rows of blocked addresses status 7 and action 0, so that no pass picks them up. It
// must run after the comparisons, because it changes rows that they inserted. With no address in
// the list there is nothing to protect, which counts as success.
bool TdmOutlookSyncData::ProtectBlockedContacts()
{
    m_stepText = "Checking for Contacts blocked by Rules";
    if (!ShowSyncProgress(m_stepText, 0))
        return false;
    try {
        const QStringList addresses = BlockedContactAddresses(BlockedList);
        if (addresses.isEmpty())
            return true;
        const QString blocked = QuotedTable(m_list.ResolveTableName(kBlockedTable));
        // Emptied first, so that a repeated call works with the current list alone.
        m_list.EmptyTable(kBlockedTable);
        {
            // One transaction for the whole list spares a separate commit for each address.
            Transaction transaction(m_list);
            for (const QString& address : addresses)
                m_list.Execute("INSERT INTO " + blocked + R"( ("Email") VALUES (?))", {address});
            transaction.Commit(false);
        }
        // The addresses are values of a table, never text of the statement.
        // The address column's case-insensitive collation decides the match.
        const QString sql = "UPDATE " + SyncTable() + R"( SET "Status" = 7, "Action" = 0 WHERE "Email" IN )" +
                            R"((SELECT "Email" FROM )" + blocked + ")";
        SyncLog.Add("Checking for blocked contacts: " + sql);
        m_list.Execute(sql);
    } catch (const std::exception& error) {
        // This step has no kind of comparison, so 99 stands in its place in the message.
        throw EError(Format("Sync Error %d: ", 99) + ErrorText(error));
    }
    return !m_cancelled;
}

// Changes the action of a whole group at once. Blocked rows have status 7 by then, so giving, say,
// the delete action to status 2 does not reach them.
void TdmOutlookSyncData::UpdateActionForContactsOfStatus(int status, int action)
{
    const auto hourglass = ShowHourglass();
    const ProgressScope progress;
    ShowProgress({.Caption = TaskCaption, .Message = "Updating Actions for Contacts...", .Total = 0});
    const QString sql = "UPDATE " + SyncTable() + R"( SET "Action" = ? WHERE "Status" = ?)";
    AddToDebugLog("UpdateActionForContactsOfStatus", sql);
    m_list.Execute(sql, {action, status});
}

// The row index is the table's "Index" value, as SyncRows returns it, not the position in the list
// sorted by address.
void TdmOutlookSyncData::SetActionOfRow(int rowIndex, int action)
{
    m_list.Execute("UPDATE " + SyncTable() + R"( SET "Action" = ? WHERE "Index" = ?)", {action, rowIndex});
}

QList<TdmOutlookSyncData::SyncRow> TdmOutlookSyncData::SyncRows()
{
    QList<SyncRow> rows;
    m_list.QueryRows(R"(SELECT "Index", "Email", "FullName", "Company", "ModifiedDate", "Status", "Action" FROM )" +
                         SyncTable() + R"( ORDER BY "Email" COLLATE NOCASE)",
                     {}, [&](const QList<Value>& row) {
                         // The values are taken by position, so this order has to follow the
                         // SELECT list above.
                         rows.append({.Index = row[0].AsInt(),
                                      .Email = row[1].AsString(),
                                      .FullName = row[2].AsString(),
                                      .Company = row[3].AsString(),
                                      .ModifiedDate = row[4].AsDateTime(),
                                      .Status = row[5].AsInt(),
                                      .Action = row[6].AsInt()});
                     });
    return rows;
}

// Carrying out the actions

bool TdmOutlookSyncData::SynchronizeContacts(const TOutlookFolder& folder, const QString& addContactsToGroup,
                                             bool sendAcknowledgements, bool interactive, bool allowDeletion,
                                             bool showFailures)
{
    const qint64 rows = SyncRowCount();
    AddToDebugLog("SynchronizeContacts", "tblOutlookSync RecordCount: %d", rows);
    // Nothing to carry out counts as success, so the caller still goes on to stamp the members.
    if (rows == 0) {
        AddToListHistory(HistoryCode::SyncCompletedWithoutAction);
        return true;
    }
    const auto hourglass = ShowHourglass();
    // Both cancel flags are cleared, so that a cancel from an earlier step does not end the first
    // pass at once.
    m_cancelled = false;
    SetProcessingCancelled(false);
    Done = {};
    QStringList errors;
    bool success = false;
    try {
        MailNamespace& nameSpace = GetOutlookAppAndNameSpace(m_store);
        std::optional<OutlookFolderObject> opened;
        const bool reached = NavigateToOLFolder(nameSpace, folder, opened, 10, false) && opened && opened->IsContacts();
        // Stays empty when the folder cannot be reached. That is not yet an error, since a run
        // that only changes members may do without it; the passes then get a ContactFolder made
        // from an empty string.
        const std::optional<ContactFolder> cards = reached ? opened->Cards() : std::nullopt;
        const ContactFolder contacts = cards ? *cards : ContactFolder(QString());
        bool promptOnError = interactive;
        SyncActionContext context{.Log = SyncLog,
                                  .PromptOnError = promptOnError,
                                  .ErrorsList = errors,
                                  .BlockedList = BlockedList,
                                  .Contacts = contacts,
                                  .Store = m_store,
                                  .CategoriesAreGroups = addContactsToGroup.isEmpty(),
                                  .AddContactsToGroup = addContactsToGroup,
                                  .SendAcknowledgements = sendAcknowledgements};
        // Called only when there are contacts to add. Checking before the first pass means that a
        // run which cannot add them fails before it has changed anything.
        const auto needFolder = [&] {
            if (!cards)
                throw EError("Unable to access Outlook Contacts folder " + GetOutlookFolderDisplayName(folder));
        };
        const auto pass = [&](int action, const char* caption, int& counter) {
            return PerformActionPass(action, caption, counter, context);
        };
        // The actions may append addresses to the blocked list. A different length after the
        // passes marks the list as modified, which makes the destructor write the file.
        const qsizetype blockedBefore = BlockedList.size();
        // A lambda, so that a cancelled pass can skip the remaining ones with a plain return while
        // the bookkeeping after it still runs. On each side the deletions come last, after the
        // additions and updates.
        success = [&] {
            if (CountOfAction(SyncActionCode::AddContact) > 0)
                needFolder();
            if (!pass(SyncActionCode::AddContact, "Adding contact to Outlook", Done.AddedToOutlook))
                return false;
            if (!pass(SyncActionCode::UpdateContact, "Updating contact in Outlook", Done.UpdatedInOutlook))
                return false;
            // A second barrier besides SyncActionsFor: rows may have been given a delete action
            // since, and without permission they stay in the table undone and unstamped.
            if (allowDeletion) {
                if (!pass(SyncActionCode::DeleteContact, "Deleting contact from Outlook", Done.DeletedFromOutlook))
                    return false;
            } else {
                SyncLog.Add("SKIPPING Deletion of contacts from Outlook");
            }
            if (!pass(SyncActionCode::AddMember, "Adding contact to Quorvane", Done.AddedToList))
                return false;
            if (!pass(SyncActionCode::UpdateMember, "Updating contact in Quorvane", Done.UpdatedInList))
                return false;
            if (allowDeletion) {
                if (!pass(SyncActionCode::DeleteMember, "Deleting contact from Quorvane", Done.DeletedFromList))
                    return false;
            } else {
                SyncLog.Add("SKIPPING Deletion of contacts from Quorvane");
            }
            return true;
        }();
        if (BlockedList.size() != blockedBefore)
            BlockedListModified = true;
        if (success && interactive && !errors.isEmpty() && showFailures)
            ShowProcessingSummary(Format("%s was unable to add all specified Outlook Contacts to your mailing list "
                                         "due to errors or blocking rules",
                                         "Quorvane"),
                                  errors, false, true);
    } catch (...) {
        // The counters already hold what was done before the error, so history and log record it.
        // The error then goes on to PerformOutlookSync, which reports it.
        WriteSummary(false);
        throw;
    }
    WriteSummary(success);
    return success;
}

// Carries out one action for its rows in the order they were inserted. The counter grows only for
// rows that succeeded. False means that the user cancelled or that an action asked to stop, and
// the caller then starts no further pass.
bool TdmOutlookSyncData::PerformActionPass(int action, const QString& caption, int& counter, SyncActionContext& context)
{
    SyncLog.AddBlankLine();
    struct Row {
        int Index;
        QString Email;
        QString FullName;
        int MemberIndex;
        QString EntryID;
    };
    // The rows are collected before the first action, because the loop below writes to the same
    // table that the query reads.
    QList<Row> rows;
    m_list.QueryRows(R"(SELECT "Index", "Email", "FullName", "QvnMemberIndex", "OutlookEntryID" FROM )" + SyncTable() +
                         R"( WHERE "Action" = ? ORDER BY "Index")",
                     {action}, [&](const QList<Value>& row) {
                         rows.append({int(row[0].AsInteger()), row[1].AsString(), row[2].AsString(),
                                      int(row[3].AsInteger()), row[4].AsString()});
                     });
    SyncLog.Add(Format("Performing Action on %d: %s", rows.size(), caption));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row& row = rows.at(i);
        const TSmtpAddress party = MakeSmtpAddress(row.Email, row.FullName, true);
        // Counts the row about to be handled: of three rows, the positions are 33, 66 and 100. The
        // division is reached only when there are rows.
        if (!ShowSyncProgress(caption + ": " + party.GetAddress(), int((i + 1) * 100 / rows.size())))
            m_cancelled = true;
        // Tested before the action, so a cancelled row is left untouched. It also stops the loop
        // after the previous row's action asked to end the run.
        if (m_cancelled)
            return false;
        SyncActionOutcome outcome;
        switch (action) {
        case SyncActionCode::AddContact: outcome = SyncAddToOutlook(context, row.MemberIndex, party); break;
        case SyncActionCode::UpdateContact:
            outcome = SyncUpdateOutlookContact(context, row.EntryID, row.MemberIndex, party);
            break;
        case SyncActionCode::DeleteContact: outcome = SyncDeleteOutlookContact(context, row.EntryID, party); break;
        case SyncActionCode::AddMember: outcome = SyncAddToQVN(context, row.EntryID, party); break;
        case SyncActionCode::UpdateMember:
            outcome = SyncUpdateQVNMember(context, row.MemberIndex, row.EntryID, party);
            break;
        case SyncActionCode::DeleteMember: outcome = SyncDeleteQVNMember(context, row.MemberIndex, party); break;
        default: break;
        }
        // The row is still settled below before the loop ends. If it failed it is recorded as
        // failed; if not, it is neither counted nor stamped.
        if (!outcome.GoOn)
            m_cancelled = true;
        // A failed row keeps its null StampDate, which holds back the member's LastSyncDate.
        if (outcome.Failed)
            m_list.Execute("INSERT INTO " + QuotedTable(m_list.ResolveTableName(kFailedTable)) +
                               R"( ("SyncIndex") VALUES (?))",
                           {row.Index});
        else if (!m_cancelled) {
            ++counter;
            // What the action itself wrote, to the member or to the contact, is older than this stamp.
            m_list.Execute("UPDATE " + SyncTable() + R"( SET "StampDate" = ? WHERE "Index" = ?)", {Now(), row.Index});
        }
    }
    // Reached for a pass without rows as well, so the progress moves on by one stage for each pass
    // that was run.
    NextStage();
    return !m_cancelled;
}

// Sets LastSyncDate to the latest stamp of the member's rows or, where there is none, to the start
// of the run. Say the run began at 10:00. An update that wrote the member at 10:06 and was stamped
// at 10:07 does not count as a change next time. An unchanged member gets 10:00, so an edit made
// at 10:03, during the run, is still found.
void TdmOutlookSyncData::UpdateLastSyncDateForQVNContacts(DateTime runStart)
{
    const auto hourglass = ShowHourglass();
    m_stepText = "Updating Synchronization Status for Members...";
    ShowSyncProgress(m_stepText, 0);
    const QString members = QuotedTable(m_list.ResolveTableName("qvn_main"));
    const QString sync = SyncTable();
    // Matched: the member has a contact, or an action of the run joined the two. Left out: a row that the run passed
    // over with a change or an address on one side only (its review or its kind skipped it), and a row whose action
    // failed; their changes stay newer than the member's stamp, so the next run offers them again.
    const QString sql =
        "UPDATE " + members + R"( SET "LastSyncDate" = COALESCE((SELECT MAX(S."StampDate") FROM )" + sync +
        R"( S WHERE S."Email" = )" + members + R"(."Email" COLLATE NOCASE), ?) WHERE ("Email" IN (SELECT )" +
        R"(O."Email1Address" FROM )" + ContactsTable() + R"( O) OR "Email" IN (SELECT S."Email" FROM )" + sync +
        R"( S WHERE S."StampDate" IS NOT NULL)) AND NOT EXISTS (SELECT 1 FROM )" + sync + R"( S WHERE S."Email" = )" +
        members + R"(."Email" COLLATE NOCASE AND S."StampDate" IS NULL AND S."Status" <> ?))";
    AddToDebugLog("UpdateLastSyncDateForQVNContacts", sql);
    // The placeholders are filled in the order of the text: the fallback date in COALESCE first,
    // then the one status whose rows may lack a stamp without excluding their member.
    m_list.Execute(sql, {runStart, SyncStatus::Synchronised});
}

// Records the outcome in the list history and in the log, after a cancel or an error as well as
// after success.
void TdmOutlookSyncData::WriteSummary(bool success)
{
    const Counts& c = Done;
    // Each group reads added/updated/deleted. With 2 contacts added, 1 deleted, 5 members added
    // and 3 updated, the text is "OL: 2/0/1, QVN: 5/3/0" and the total is 11. A run without
    // changes leaves the detail empty.
    const QString detail = c.Sum() == 0
                               ? QString()
                               : Format("OL: %d/%d/%d, QVN: %d/%d/%d", c.AddedToOutlook, c.UpdatedInOutlook,
                                        c.DeletedFromOutlook, c.AddedToList, c.UpdatedInList, c.DeletedFromList);
    AddToListHistory(HistoryCode::SyncCompleted, detail, c.Sum());
    SyncLog.AddBlankLine();
    SyncLog.Add(success ? "Sync SUCCESS:" : "Sync FAILURE:");
    SyncLog.Add("Added to Outlook: " + QString::number(c.AddedToOutlook));
    SyncLog.Add("Updated Outlook Contact: " + QString::number(c.UpdatedInOutlook));
    SyncLog.Add("Deleted from Outlook: " + QString::number(c.DeletedFromOutlook));
    SyncLog.Add("Added to QVN: " + QString::number(c.AddedToList));
    SyncLog.Add("Updated QVN Contact: " + QString::number(c.UpdatedInList));
    SyncLog.Add("Deleted from QVN: " + QString::number(c.DeletedFromList));
}

// The run

QString ActionShortText(int action)
{
    switch (action) {
    case SyncActionCode::Skip: return "Skip Contact";
    case SyncActionCode::AddMember: return "Add to QVN";
    case SyncActionCode::AddContact: return "Add to Outlook";
    case SyncActionCode::UpdateMember: return "Update QVN Member";
    case SyncActionCode::UpdateContact: return "Update Outlook Contact";
    case SyncActionCode::DeleteMember: return "Delete QVN Member";
    case SyncActionCode::DeleteContact: return "Delete Outlook Contact";
    // An unknown code is shown as such and raises no error, since this text only describes an
    // action.
    default: return "???";
    }
}

namespace {

// Called before the contacts are read, so a setting other than 0, 1 or 2 ends the run here with an
// error.
QString TaskCaptionOf(int syncAction)
{
    switch (syncAction) {
    case 0: return "Importing Outlook Contacts";
    case 1: return "Exporting Members to Outlook";
    case 2: return "Synchronizing Contacts with Outlook";
    default: throw EError("Unknown Action");
    }
}

void ShowNothingToDo(int syncAction)
{
    switch (syncAction) {
    case 0:
        ShowInformation("Outlook Contacts Import Completed\n\nQuorvane already contains all your Outlook Contacts");
        break;
    case 1:
        ShowInformation("Quorvane Member Export Completed\n\nOutlook already contains all your Quorvane members");
        break;
    default:
        ShowInformation("Outlook Contacts Synchronization Completed\n\nYour Quorvane and Outlook contacts are already "
                        "synchronized");
        break;
    }
}

// Must follow the confirmation, because it clears the log of the previous run, which is thus kept
// if the user declines. The actions listed are those derived from the settings; changes made to
// individual rows during the confirmation do not appear in this list.
void BeginSyncLog(TdmOutlookSyncData& data, bool interactive, bool allowDeletion, const SyncStatusActions& actions)
{
    TVtLogFile& log = data.SyncLog;
    log.SetFilename(GetDatabasePath() + kLogFileName);
    log.Clear();
    log.AddSection("Quorvane/Outlook Synchronization Log", false);
    log.Add(Format("Version: %s (%s)", AppProductVersionText(), AppFileVersionText()));
    log.Add("Date: " + Now().ToQDateTime().toString(Qt::ISODate));
    log.Add("Task: " + data.TaskCaption);
    log.AddBlankLine();
    log.Add(Format("Automated: %s", BoolToText(!interactive)));
    log.Add(Format("Allow Deletion: %s", BoolToText(allowDeletion)));
    log.AddBlankLine();
    log.Add("Actions:");
    log.Add("Qvn only Contact: " + ActionShortText(actions.QvnOnly));
    log.Add("Outlook only Contact: " + ActionShortText(actions.OutlookOnly));
    log.Add("Contact changed in QVN: " + ActionShortText(actions.ChangedInQvn));
    log.Add("Contact changed in Outlook: " + ActionShortText(actions.ChangedInOutlook));
    log.Add("Contact changed in Both: " + ActionShortText(actions.ChangedInBoth));
    log.Add("Contact already Synced: " + ActionShortText(actions.AlreadySynced));
    log.AddBlankLine();
}

// Opens the file by itself, so the run's own log has to be closed first. If the file cannot be
// opened the line is dropped, as this already runs while another error is being handled.
void AppendErrorToSyncLog(const QString& message)
{
    QFile file(GetDatabasePath() + kLogFileName);
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(("ERROR: " + message + "\n").toUtf8());
}

}  // namespace

// Performs the whole run. True means that it was carried out to the end, and only then does
// lastSyncDate move to the start of the run. False covers a cancel, an error and, in an
// interactive run, having nothing to do. Errors derived from std::exception that arise during the
// run are reported here and not passed on.
bool PerformOutlookSync(ExchangeHost& host, ExchangeWindows& windows, MailProgram& store,
                        TOutlookSyncSettings& settings, bool interactive, bool allowDeletion, DateTime& lastSyncDate)
{
    constexpr char kTag[] = "PerformOutlookSync";
    const ProgressScope progress;
    // Declared outside the try block, so that the handler at the end can still close the log of a
    // run that failed halfway.
    std::optional<TdmOutlookSyncData> data;
    try {
        // A change made while the run reads and compares is newer than this, so the next run still offers it.
        const DateTime runStart = Now();
        data.emplace(dmQV().DBQV, store);
        // Needed before the reading starts, because OnMapiTableRow compares each contact with it
        // for the debug log.
        data->LastSyncDate = lastSyncDate;
        // An automated run counts straight through: reading, five comparisons, the unchanged and
        // blocked steps, six action passes and the stamping make 15. An interactive run counts
        // only as far as the confirmation and then starts afresh.
        data->StageCount = interactive ? 9 : 15;
        data->Stage = 1;
        data->TaskCaption = TaskCaptionOf(settings.SyncAction);

        AddToDebugLog(kTag, "Get OL Contacts");
        // Trouble with reading the contacts is handled here, apart from the outer handler: it goes
        // to the debug log and, in an interactive run, to the user, but makes no entry in the list
        // history.
        try {
            if (!data->GetOutlookContacts(settings.OutlookContactsFolder, settings.IncludeSubFolders))
                return false;
        } catch (const std::exception& error) {
            const QString message = ErrorText(error);
            AddToDebugLog(kTag, "Error accessing Outlook Contacts: " + message);
            if (interactive) {
                if (Instance<TOutlookSettings>().RetrieveExchangeAddresses != 1 &&
                    message.contains("out of bounds", Qt::CaseInsensitive))
                    ShowError("An error was encountered accessing your Outlook Contacts.  If you are on a Microsoft "
                              "Exchange network ensure you have enabled the relevant setting under File > Options, "
                              "Other, Outlook Options." +
                              message);
                else
                    ShowError("An error was encountered accessing your Outlook Contacts: " + message);
            }
            return false;
        }
        data->NextStage();

        // Unchanged pairs are fetched only for the user to look at, and only for an import or
        // export; they get the action Skip.
        const bool includeUnchanged = interactive && settings.SyncAction < 2;
        const SyncStatusActions actions = SyncActionsFor(settings, interactive, allowDeletion);
        // The blocked file keeps contacts from being deleted, so an automated run consults it only
        // when it could delete contacts. An interactive run does so regardless, as the user may
        // still choose deletion during the confirmation.
        const bool checkBlocked =
            interactive || (allowDeletion && actions.OutlookOnly == SyncActionCode::DeleteContact);
        if (!data->CompareContacts(includeUnchanged, actions, checkBlocked))
            return false;

        if (interactive) {
            if (data->SyncRowCount() == 0) {
                AddToListHistory(HistoryCode::SyncCompletedWithoutAction);
                // The progress display is taken away before the message is shown.
                HideProgress();
                ShowNothingToDo(settings.SyncAction);
                return false;
            }
            // The user may change the actions in the working table here. Declining ends the run
            // before any contact or member has been changed.
            if (!windows.ConfirmSyncActions(*data, settings.SyncAction, includeUnchanged, actions))
                return false;
            // A new count for the part after the confirmation: six action passes and the stamping
            // make 7.
            data->StageCount = 7;
            data->ResetStage();
        }

        BeginSyncLog(*data, interactive, allowDeletion, actions);
        // After a cancel the members' dates and lastSyncDate stay as they were. What had already
        // been carried out is not undone, and the next run compares against the old dates.
        if (!data->SynchronizeContacts(settings.OutlookContactsFolder, settings.AddContactsToGroup,
                                       settings.SendAcknowledgements, interactive, allowDeletion,
                                       interactive && host.AlwaysShowProcessingFailures()))
            return false;
        data->UpdateLastSyncDateForQVNContacts(runStart);
        // Set only after the members have been stamped, so that an error there leaves the caller's
        // date unchanged.
        lastSyncDate = runStart;
        data->SyncLog.Close();
        return true;
    } catch (const std::exception& error) {
        const QString message = ErrorText(error);
        // The data object does not exist if its own construction failed, for example while the
        // tables were being created.
        if (data)
            data->SyncLog.Close();
        AddToListHistory(HistoryCode::SyncFailed, message);
        AppendErrorToSyncLog(message);
        if (interactive) {
            HideProgress();
            ShowError("An error was encountered synchronizing with Outlook Contacts: " + message);
        }
        return false;
    }
}
