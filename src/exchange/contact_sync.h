#pragma once

#include "exchange/exchange_host.h"
#include "exchange/exchange_windows.h"
#include "foundation/log_file.h"
#include "foundation/outlook_folder.h"
#include "platform/date_time.h"

#include <QString>
#include <QStringList>

#include <optional>

class Database;
class MailProgram;
class OutlookFolderObject;
struct OutlookTableRow;
struct SyncActionContext;

// Keeping the list's members and the contacts of the store's contacts folder in step.
//
// A run reads every contact with an address into a working table, compares it with the members by set-based SQL and
// gives each member or contact that differs a status and an action; an interactive run lets the user review the
// actions; then six passes carry them out through the actions of contact_sync_actions.h, and every member that the
// run matched with a contact is stamped as synchronised. A change on either side counts at the next run when it is
// newer than the member's stamp. The stamp is the time at which the run began, so that a change made while it ran,
// or at any moment after it, is offered at the next run; a row that an action carried out is stamped with the time
// just after its action instead, so that what the action itself wrote does not count as a change.
//
// The working tables live in the in-memory part of the list's own connection: no other program, and no other user
// of a shared list folder, ever sees them, and they go when the run ends. The comparison matches addresses through
// the engine's case-insensitive collation, on which all three tables have an index, so that every match is a look-up
// and not a scan; the addresses of the blocked-contacts file go into an indexed table of their own as bound values,
// since they are text from a file that anyone may edit.
//
// A row whose action failed is neither counted nor stamped: its change is tried again at the next run.

/// What a run does.
enum class SyncKind { Import = 0, Export = 1, Synchronise = 2 };

/// The statuses of the working table's rows.
namespace SyncStatus {
inline constexpr int OnlyInList = 1;
inline constexpr int OnlyInContacts = 2;
inline constexpr int ChangedInList = 3;
inline constexpr int ChangedInContacts = 4;
inline constexpr int ChangedInBoth = 5;
inline constexpr int Blocked = 7;
inline constexpr int Synchronised = 9;
}  // namespace SyncStatus

/// The actions of the working table's rows.
namespace SyncActionCode {
inline constexpr int Skip = 0;
inline constexpr int AddMember = 1;
inline constexpr int AddContact = 2;
inline constexpr int UpdateMember = 5;
inline constexpr int UpdateContact = 6;
inline constexpr int DeleteMember = 9;
inline constexpr int DeleteContact = 10;
}  // namespace SyncActionCode

/// The choices of one run, as the wizard saves them.
struct TOutlookSyncSettings {
    int SyncAction = 0;  ///< A SyncKind.
    bool FirstSync = true;
    int OutlookOnlyContactAction = SyncActionCode::AddMember;
    int QvnOnlyContactAction = SyncActionCode::AddContact;
    int ContactChangedInBothAction = SyncActionCode::UpdateMember;
    TOutlookFolder OutlookContactsFolder;
    bool IncludeSubFolders = false;
    QString QVNSyncDatabase;  ///< The list folder that the daily run belongs to, or "ALL".
    QString AddContactsToGroup;
    bool SendAcknowledgements = true;
};

/// The actions of the six statuses that a run compares with.
struct SyncStatusActions {
    int QvnOnly = 0;
    int OutlookOnly = 0;
    int ChangedInQvn = 0;
    int ChangedInOutlook = 0;
    int ChangedInBoth = 0;
    int AlreadySynced = 0;
};

/// The actions that a run takes for each status. FirstSync makes a run an import only when it synchronises both
/// ways: a first export stays an export, so that it never overwrites the members. Raises "Unknown Action".
SyncStatusActions SyncActionsFor(const TOutlookSyncSettings& settings, bool interactive, bool allowDeletion);

class TdmOutlookSyncData;

/// The addresses of the blocked-contacts file's lines: empty lines, and the comments (lines that begin with ";")
/// among the first 21, are left out.
QStringList BlockedContactAddresses(const QStringList& lines);
/// The header of a new blocked-contacts file.
QStringList BlockedContactsHeader();
/// The lines of the blocked-contacts file's text, which may begin with a byte-order mark and end its lines in CR LF.
QStringList BlockedContactLines(QString text);

/// One run's data: the working tables, the blocked-contacts list and the progress.
class TdmOutlookSyncData {
public:
    /// Makes the working tables and reads the blocked-contacts file; the contacts are those of the program's desktop
    /// store. Raises what goes wrong.
    TdmOutlookSyncData(Database& list, MailProgram& store);
    /// Drops the working tables and saves the blocked-contacts list when it changed.
    ~TdmOutlookSyncData();
    TdmOutlookSyncData(const TdmOutlookSyncData&) = delete;
    TdmOutlookSyncData& operator=(const TdmOutlookSyncData&) = delete;

    /// The names of the working tables, as the list's database resolves them in SQL.
    QString ContactsTable() const;
    QString SyncTable() const;
    static QString BlockedContactsFileName();

    /// Reads the contacts of the folder into the contacts table; false when the user cancelled. Raises on errors.
    bool GetOutlookContacts(const TOutlookFolder& folder, bool includeSubFolders);
    /// Fills the working table; false when cancelled. Raises "Sync Error %d: " and the message on an SQL error.
    bool CompareContacts(bool includeUnchanged, const SyncStatusActions& actions, bool checkBlocked);
    /// One comparison step.
    bool PerformSQLQuery(int queryKind, int status, int action, const QString& stepText);
    /// Marks the rows of blocked addresses as blocked, with no action.
    bool ProtectBlockedContacts();
    void UpdateActionForContactsOfStatus(int status, int action);
    /// Sets the action of one row of the working table.
    void SetActionOfRow(int rowIndex, int action);
    /// A row of the working table, as the review shows it.
    struct SyncRow {
        int Index = 0;
        QString Email;
        QString FullName;
        QString Company;
        DateTime ModifiedDate;
        int Status = 0;
        int Action = 0;
    };
    /// Every row, in the order of the addresses.
    QList<SyncRow> SyncRows();
    /// Carries out the actions; false when cancelled or a pass was stopped.
    /// showFailures: an interactive run ends with a summary of the contacts that could not be added.
    bool SynchronizeContacts(const TOutlookFolder& folder, const QString& addContactsToGroup, bool sendAcknowledgements,
                             bool interactive, bool allowDeletion, bool showFailures);
    /// Stamps every member matched with a contact (runStart, or the time just after its action), leaving out the
    /// rows whose action failed and those whose change or one-sided address the run passed over.
    void UpdateLastSyncDateForQVNContacts(DateTime runStart);

    qint64 SyncRowCount();
    /// The number of rows of a status.
    qint64 CountOfStatus(int status);

    /// The progress of the run.
    int StageCount = 9;
    int Stage = 1;
    QString TaskCaption;
    void NextStage() { ++Stage; }
    void ResetStage() { Stage = 1; }
    bool ShowSyncProgress(const QString& stepText, int position);

    /// The last successful run, for the debug log's marks of changed contacts.
    DateTime LastSyncDate;
    TVtLogFile SyncLog;
    QStringList BlockedList;
    bool BlockedListModified = false;

    /// The counts of the passes.
    struct Counts {
        int AddedToOutlook = 0;
        int UpdatedInOutlook = 0;
        int DeletedFromOutlook = 0;
        int AddedToList = 0;
        int UpdatedInList = 0;
        int DeletedFromList = 0;
        int Sum() const
        {
            return AddedToOutlook + UpdatedInOutlook + DeletedFromOutlook + AddedToList + UpdatedInList +
                   DeletedFromList;
        }
    };
    Counts Done;

private:
    void CreateSyncTables();
    void DropSyncTables() noexcept;
    bool AddAllOutlookContactsToTable(const OutlookFolderObject& folder, bool includeSubFolders);
    void OnMapiTableRow(const OutlookTableRow& row, bool& cancel);
    bool PerformActionPass(int action, const QString& caption, int& counter, SyncActionContext& context);
    qint64 CountOfAction(int action);
    /// The history row of the run and the closing lines of its log.
    void WriteSummary(bool success);

    Database& m_list;
    MailProgram& m_store;
    bool m_cancelled = false;
    bool m_tablesMade = false;
    QString m_stepText;
    QString m_folder;  ///< The list's folder, where the files of the run are kept.
};

/// The short text of an action, as the log and the review's grid show it.
QString ActionShortText(int action);

/// One run with these settings: true only when the actions were carried out to the end. Interactive runs review the
/// actions and show errors; the daily run shows nothing but the progress.
/// lastSyncDate is the time of the last successful run, which a successful run sets to the time at which it began.
bool PerformOutlookSync(ExchangeHost& host, ExchangeWindows& windows, MailProgram& store,
                        TOutlookSyncSettings& settings, bool interactive, bool allowDeletion, DateTime& lastSyncDate);
