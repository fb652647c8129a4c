#include "sending/recipient_table.h"

#include "database/data_module.h"
#include "database/tables.h"
#include "foundation/debug_log.h"
#include "foundation/files.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/request_settings.h"
#include "members/history_codes.h"
#include "platform/program_state.h"
#include "store/table.h"
#include "store/table_sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr char kAttachedAlias[] = "sendlist";

TdmQV& dm()
{
    return dmQV();
}

QString FullPath(const QString& fileName)
{
    if (fileName.isEmpty() || QDir::isAbsolutePath(fileName))
        return fileName;
    return dm().DBQV.Folder() + fileName;
}

QString TableNameOfFile(const QString& fileName)
{
    QString name = QFileInfo(fileName).fileName();
    if (name.endsWith(".dat", Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

/// The table that an existing file holds: normally the one named like the file, but a copied or renamed file keeps
/// the name that it was made with.
QString TableInOpenFile(const QString& fileName)
{
    const QString expected = TableNameOfFile(fileName);
    if (dm().SendListDB.TableExists(expected))
        return expected;
    for (const QString& name : dm().SendListDB.TableNames())
        if (!name.startsWith("mem.", Qt::CaseInsensitive))
            return name;
    return expected;
}

/// The log suits a run's many small commits; a shared folder, where the log cannot work, keeps the journal.
void OpenListFile(const QString& fileName)
{
    dm().SendListDB.OpenFile(fileName, false, !dm().DBQV.Options().Shared);
}

void RemoveListFiles(const QString& fileName)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(fileName + suffix);
}

bool SameFieldNames(const TableDef& a, const TableDef& b)
{
    if (a.Fields.size() != b.Fields.size())
        return false;
    for (qsizetype i = 0; i < a.Fields.size(); ++i)
        if (a.Fields[i].Name.compare(b.Fields[i].Name, Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

/// Brings a table of an older version to this layout. Our typed columns rely on the field order, so a table whose
/// fields differ (one made before BatchID, say) is restructured whatever its version says.
void UpgradeOpenTable(const QString& table)
{
    Database& db = dm().SendListDB;
    TableDef def = SendList::MakeTableDef(table + ".dat", SendList::UniqueEmailSetting());
    const int version = db.UserVersion(table);
    const bool layoutDiffers = !SameFieldNames(db.TableLayout(table), def);
    if (version >= SendList::kUserVersion && !layoutDiffers)
        return;
    if (version == SendList::kFormatOnlyVersion && !layoutDiffers)
        return;  // Only the engine's file format changed since then, and our files have one format.
    try {
        db.AlterTable(def);
        db.SetUserVersion(table, SendList::kUserVersion);
    } catch (const EError& error) {
        ShowError("An error was encountered updating your database: " + error.Message());
        throw;
    }
}

void CreateTableInFile(const QString& fileName)
{
    Database& db = dm().SendListDB;
    const TableDef def = SendList::MakeTableDef(QFileInfo(fileName).fileName(), SendList::UniqueEmailSetting());
    try {
        OpenListFile(fileName);
        db.CreateTable(def);
    } catch (const EError&) {
        // A left-over of a failed attempt goes, and the second try decides.
        db.Close();
        RemoveListFiles(fileName);
        OpenListFile(fileName);
        db.CreateTable(def);
    }
}

void OpenCursor(const QString& table)
{
    dm().tblSendList = std::make_unique<Table>(dm().SendListDB, table);
    dm().tblSendList->Open();
    dm().tblSendList->SetFiltered(false);
}

QString SqlOfOpenTable()
{
    return QuotedTable(SendListTableName());
}

/// Runs a statement of the recipient table joined to the history, with the recipient file attached to the list's
/// connection for its length. Gives the rows changed.
qint64 RunAgainstHistory(const QString& sql, const QList<Value>& values)
{
    Database& list = dm().DBQV;
    const QString file = SendListFileName();
    const Database::Attachment attachment(list, file, kAttachedAlias);
    return list.Execute(sql, values);
}

struct HistoryMatch {
    SendStatus NewStatus;
    QList<SendStatus> FromStatuses;
    QList<int> HistoryCodes;
    int DaysAfterLast;
    QString ErrorText;
};

bool MatchFromHistory(const HistoryMatch& match, int& rowsChanged)
{
    rowsChanged = 0;
    if (!SendListActive())
        return false;
    const Table& task = dm().tblSendTasks;
    const DateTime start = task.Get(SendTask::SendingStartDate);
    if (start.DayNumber() < 1)
        return true;
    const DateTime last = task.Get(SendTask::SendingLastDate);
    try {
        if (ResetSendStatus(match.NewStatus, SendStatus::Sent) < 0)
            throw EError("Reset Error");
        QStringList fromPlaces;
        QList<Value> values;
        for (const SendStatus status : match.FromStatuses) {
            fromPlaces << "?";
            values << static_cast<int>(status);
        }
        QStringList codePlaces;
        for (int code : match.HistoryCodes) {
            codePlaces << "?";
            values << code;
        }
        // Date literals: the bounds are days, from the first day's midnight up to the last day's midnight.
        values << Value(start.StartOfDay()) << Value(last.AddDays(match.DaysAfterLast).StartOfDay());
        const QString table = QString(kAttachedAlias) + "." + SqlOfOpenTable();
        const QString sql =
            Format("UPDATE %s SET \"SendStatus\"=%d WHERE \"SendStatus\" IN (%s) AND \"Email\" IN "
                   "(SELECT \"Email\" FROM main.\"qvn_hist\" WHERE \"HistoryCode\" IN (%s) AND "
                   "\"Date\">=? AND \"Date\"<=?)",
                   table, static_cast<int>(match.NewStatus), fromPlaces.join(','), codePlaces.join(','));
        rowsChanged = static_cast<int>(RunAgainstHistory(sql, values));
        if (rowsChanged > 0)
            dm().tblSendList->Refresh();
        return true;
    } catch (const EError& error) {
        ShowError(match.ErrorText + error.Message());
        return false;
    }
}

}  // namespace

// The layout

TableDef SendList::MakeTableDef(const QString& fileName, bool uniqueEmail)
{
    TableDef def;
    def.FileName = fileName;
    def.Caption = "Recipients";
    def.UserVersion = kUserVersion;
    def.Fields = {
        {"Index", FieldType::AutoInc},       {"Email", FieldType::String, 80},
        {"FullName", FieldType::String, 50}, {"PersonalizedFields", FieldType::Memo},
        {"SendStatus", FieldType::Integer},  {"BatchID", FieldType::Integer},
    };
    def.Indexes = {
        {.Name = "", .Fields = {"Index"}, .Unique = true},
        {.Name = "ByEmail", .Fields = {"Email"}, .Unique = uniqueEmail, .CaseInsensitive = true},
        {.Name = "ByBatchID", .Fields = {"BatchID"}, .CaseInsensitive = true},
        {.Name = "BySendStatus", .Fields = {"SendStatus"}, .CaseInsensitive = true},
    };
    return def;
}

bool SendList::UniqueEmailSetting()
{
    const TDatabaseSettings& settings = Instance<TDatabaseSettings>();
    return !(settings.AllowDuplicateEmailAddresses && settings.SendToDuplicateEmailAddresses);
}

// Opening and closing

QString CreateOrLoadSendMailTable(const SendMailTableOpening& opening)
{
    QString fileName = FullPath(opening.FileName);
    const bool create = fileName.isEmpty() || !QFileInfo::exists(fileName);
    if (opening.FileName.isEmpty())
        fileName = UniqueFileName(dm().DBQV.Folder() + SendList::kBaseFileName, "_");
    CloseSendMailTable(false);
    try {
        if (create) {
            CreateTableInFile(fileName);
            AddToDebugLog("CreateOrLoadSendMailTable", "Create table: True");
            OpenCursor(TableNameOfFile(fileName));
        } else {
            OpenListFile(fileName);
            const QString table = TableInOpenFile(fileName);
            UpgradeOpenTable(table);
            OpenCursor(table);
        }
        return fileName;
    } catch (const EError& error) {
        if (create)
            ShowWarning("An error was encountered creating your temporary tables: " + error.Message());
        else
            AddToDebugLog("CreateOrLoadSendMailTable", "%s: %s - %s", error.Message(), fileName,
                          TableNameOfFile(fileName));
        CloseSendMailTable(false);
        return {};
    }
}

void CloseSendMailTable(bool deleteFile)
{
    const QString fileName = SendListFileName();
    if (dm().tblSendList)
        dm().tblSendList->Close();
    dm().tblSendList.reset();
    dm().SendListDB.Close();
    if (deleteFile && !fileName.isEmpty())
        RemoveListFiles(fileName);
}

bool SendListActive()
{
    return dm().tblSendList && dm().tblSendList->Active();
}

QString SendListFileName()
{
    const Database& db = dm().SendListDB;
    return db.IsOpen() ? db.Folder() + db.Options().MainFileName : QString();
}

QString SendListTableName()
{
    return dm().tblSendList ? dm().tblSendList->TableName() : QString();
}

// Whole-table work

bool ClearSendList(bool showErrors)
{
    if (!SendListActive())
        return false;
    Table& list = *dm().tblSendList;
    try {
        try {
            dm().SendListDB.EmptyTable(SendListTableName());
        } catch (const EDatabaseError&) {
            dm().SendListDB.Execute("DELETE FROM " + SqlOfOpenTable());
        }
        list.Refresh();
        if (!list.IsEmpty())
            throw EError("Table not empty!");
        return true;
    } catch (const EError& error) {
        if (showErrors)
            ShowError("An error was encountered clearing your temporary send list: " + error.Message());
        return false;
    }
}

bool CopySendSuccessToAttempted(int& sentCount, bool countOnly)
{
    sentCount = 0;
    if (!SendListActive())
        return false;
    Database& db = dm().SendListDB;
    const QString table = SqlOfOpenTable();
    int unsent = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            sentCount =
                db.QueryValue("SELECT count(*) FROM " + table + " WHERE \"SendStatus\" BETWEEN 5 AND 8").AsInt();
            unsent = db.QueryValue("SELECT count(*) FROM " + table).AsInt() - sentCount;
            if (!countOnly) {
                // One statement in place of a post for each row: the same result, in one commit.
                db.Execute("UPDATE " + table +
                           " SET \"BatchID\"=0, \"SendStatus\"=CASE WHEN \"SendStatus\" BETWEEN 5 AND 8 THEN "
                           "\"SendStatus\" ELSE 0 END WHERE \"BatchID\"<>0 OR \"BatchID\" IS NULL OR "
                           "NOT (\"SendStatus\" BETWEEN 5 AND 8) OR \"SendStatus\" IS NULL");
                dm().tblSendList->Refresh();
            }
            break;
        } catch (const EDatabaseError& error) {
            AddToDebugLog("CopySendSuccessToAttempted", "ERROR: %s", error.Message());
            if (error.Code() != EngineError::TableDamaged || attempt > 0)
                return unsent > 0;
            RepairSendList();
        }
    }
    AddToDebugLog("CopySendSuccessToAttempted", "Unsent: %d", unsent);
    return unsent > 0;
}

void RepairSendList()
{
    if (!dm().tblSendList)
        return;
    Table& list = *dm().tblSendList;
    const Bookmark place = list.Active() ? list.GetBookmark() : Bookmark();
    list.Close();
    dm().SendListDB.Repair();
    list.Open();
    if (place.IsValid())
        list.GotoBookmark(place);
}

// The delivery run's access

std::unique_ptr<Table> OpenSendListCursor()
{
    if (!SendListActive())
        throw EError("No recipient table is open");
    auto cursor = std::make_unique<Table>(dm().SendListDB, SendListTableName());
    cursor->Open();
    return cursor;
}

void SendListCursors::Open()
{
    if (Walk || !SendListActive())
        return;
    Walk = OpenSendListCursor();
    Record = OpenSendListCursor();
}

void SendListCursors::Close(const std::function<void(const QString& error)>& report)
{
    try {
        if (Walk)
            Walk->GetDatabase().Flush();
    } catch (const std::exception& error) {
        report(ErrorText(error));
    }
    Walk.reset();
    Record.reset();
}

void SetRecipientStatus(Table& cursor, SendStatus status, int batchId)
{
    for (int attempt = 0;; ++attempt) {
        const qint64 id = cursor.Get(SendList::Index);
        try {
            cursor.Edit();
            cursor.Set(SendList::SendStatus, static_cast<int>(status));
            cursor.Set(SendList::BatchID, batchId);
            cursor.Post();
            return;
        } catch (const EDatabaseError& error) {
            if (cursor.State() != CursorState::Browse)
                cursor.Cancel();
            if (error.Code() != EngineError::TableDamaged || attempt > 0)
                throw;
            cursor.Close();
            RepairSendList();
            cursor.Open();
            if (!cursor.FindId(id))
                throw;
        }
    }
}

int ResetSendStatus(SendStatus from, SendStatus to)
{
    if (!SendListActive())
        return -1;
    try {
        return static_cast<int>(
            dm().SendListDB.Execute("UPDATE " + SqlOfOpenTable() + " SET \"SendStatus\"=? WHERE \"SendStatus\"=?",
                                    {static_cast<int>(to), static_cast<int>(from)}));
    } catch (const EError& error) {
        AddToDebugLog("ResetSendStatus", "ERROR: %s", error.Message());
        return -1;
    }
}

bool UpdateUnsubscribedRecipients(int& rowsChanged)
{
    return MatchFromHistory({.NewStatus = SendStatus::SentUnsubscribed,
                             .FromStatuses = {SendStatus::Sent, SendStatus::SentUnsubscribed},
                             .HistoryCodes = {HistoryCode::MemberUnsubscribed, HistoryCode::UnsubscribeSucceeded},
                             .DaysAfterLast = 14,
                             .ErrorText = "An error was encountered building your unsubscribed recipient list: "},
                            rowsChanged);
}

bool UpdateUndeliverableRecipients(int& rowsChanged)
{
    return MatchFromHistory(
        {.NewStatus = SendStatus::SentUndeliverable,
         .FromStatuses = {SendStatus::Sent},
         .HistoryCodes = {HistoryCode::ReturnedPermanently, HistoryCode::ReturnedTransiently,
                          HistoryCode::UndeliverableAddressNotFound, HistoryCode::UndeliverableWithinIgnorePeriod,
                          HistoryCode::RemovedFromListAsUndeliverable, HistoryCode::AdminMarkedTemporarilyUndeliverable,
                          HistoryCode::AdminMarkedPermanentlyUndeliverable, HistoryCode::AdminRemovedUndeliverable},
         .DaysAfterLast = 3,
         .ErrorText = "An error was encountered building your undeliverable recipient list: "},
        rowsChanged);
}

bool UpdateRespondedRecipients(int& rowsChanged)
{
    QList<int> codes{HistoryCode::ResponseReceived};
    switch (Instance<TMessageTrackingSettings>().GetResponseMethod()) {
    case TMessageTrackingSettings::AnyGroup:
    case TMessageTrackingSettings::ResponseGroupsOnly:
        codes = {HistoryCode::JoinedGroupInResponse, HistoryCode::JoinedAnyGroupInResponse,
                 HistoryCode::ResponseReceived};
        break;
    case TMessageTrackingSettings::ReadReceipts:
        codes = {HistoryCode::MemberReadMessage, HistoryCode::ResponseReceived};
        break;
    default: break;
    }
    return MatchFromHistory({.NewStatus = SendStatus::SentResponded,
                             .FromStatuses = {SendStatus::Sent, SendStatus::SentUndeliverable},
                             .HistoryCodes = codes,
                             .DaysAfterLast = 28,
                             .ErrorText = "An error was encountered building your response list: "},
                            rowsChanged);
}
