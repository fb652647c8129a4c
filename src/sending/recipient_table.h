#pragma once

#include "store/schema.h"

#include <QString>

#include <functional>
#include <memory>

class Table;

// A sending task's recipient table: one row for each recipient, with the delivery status. It lives in a file of its
// own in the list's folder ("qvn_send_task.dat", "qvn_send_task_1.dat"...), opened on the data module's SendListDB
// with its own connection; tblSendList is the data module's cursor on it, which the task windows show and move. The
// file keeps a write-ahead log outside shared folders, so that a delivery run can commit each recipient's status before
// its message leaves.

/// SendStatus of a recipient row. Stored; keep the values.
enum class SendStatus {
    Pending = 0,
    Attempted = 1,  ///< Handed to the sending method; its result is not recorded yet.
    Sent = 5,
    SentUndeliverable = 6,
    SentUnsubscribed = 7,
    SentResponded = 8,
    Failed = 9,
};

/// 5 to 8: the message went out, whatever was learnt of it later.
constexpr bool CountsAsSent(int status)
{
    return status >= 5 && status <= 8;
}

namespace SendList {

inline constexpr char kBaseFileName[] = "qvn_send_task.dat";
/// The table's layout version.
inline constexpr int kUserVersion = 1300;
/// Files of an older version that only the engine's file format separated from this one.
inline constexpr int kFormatOnlyVersion = 851;

inline constexpr Column<int> Index{0, "Index"};
inline constexpr Column<QString> Email{1, "Email"};
inline constexpr Column<QString> FullName{2, "FullName"};
inline constexpr Column<QString> PersonalizedFields{3, "PersonalizedFields"};
inline constexpr Column<int> SendStatus{4, "SendStatus"};
inline constexpr Column<int> BatchID{5, "BatchID"};

/// The table in a file of that name. ByEmail is unique unless both duplicate settings of the list allow the same
/// address twice.
TableDef MakeTableDef(const QString& fileName, bool uniqueEmail);
/// Whether the list's settings keep each address once.
bool UniqueEmailSetting();

}  // namespace SendList

struct SendMailTableOpening {
    /// Relative to the list's folder, or a full path; empty for a new table.
    QString FileName;
    /// Accepted for the callers' sake: the file is only ever used through this program's own connection.
    bool Exclusive = false;
};

/// Opens a task's recipient table in the data module, creating it when no name is given or the file is missing. A
/// new table gets the first free name after "qvn_send_task.dat" in the list's folder. Gives the full name of the
/// file, empty when it could not be opened or created (the reason is shown or logged).
QString CreateOrLoadSendMailTable(const SendMailTableOpening& opening);
/// Closes the open recipient table, deleting its file when asked; errors are ignored.
void CloseSendMailTable(bool deleteFile);
bool SendListActive();
/// The file of the open recipient table; empty when none is open.
QString SendListFileName();
/// The open table's name inside its file.
QString SendListTableName();

/// Deletes every row. True when the table is empty afterwards.
bool ClearSendList(bool showErrors);

/// Makes the recipients who did not get the message due again: every row loses its batch, and each row that does not
/// count as sent goes back to pending. With countOnly nothing is written. True when unsent rows exist.
bool CopySendSuccessToAttempted(int& sentCount, bool countOnly);

/// Closes the table, repairs its file and opens it again on the same row.
void RepairSendList();

/// A cursor of its own on the open recipient table, for a delivery run and the recording of its results: no window
/// can move, filter or repoint it. It must be closed before the table is closed.
std::unique_ptr<Table> OpenSendListCursor();

/// The two cursors of a delivery run: Walk finds the next row waiting and nothing else moves it; Record finds the
/// rows taken by their IDs to record their results.
struct SendListCursors {
    std::unique_ptr<Table> Walk;
    std::unique_ptr<Table> Record;

    /// Opens both while a recipient table is open, unless they are open already.
    void Open();
    /// Makes the results written so far durable and lets go of both cursors, before anyone closes the table; a
    /// failure to flush is handed to report.
    void Close(const std::function<void(const QString& error)>& report);
};

/// Writes status and batch into the cursor's current row and posts it. Outside a transaction on the file the post is
/// committed at once, so that a row is marked attempted before its message leaves; a run may also put one message's
/// result and the next message's mark into one transaction on SendListDB. The file keeps a write-ahead log (outside a
/// shared folder), where a commit survives the program being killed; SendListDB.Flush() makes it durable against a
/// failing machine too, which a run does about once a second. A damaged table is repaired and the row written once
/// more.
void SetRecipientStatus(Table& cursor, SendStatus status, int batchId = 0);

/// Rows that were in status `from` are set to `to`; the rows changed, -1 on an error.
int ResetSendStatus(SendStatus from, SendStatus to);

/// Marks sent rows from the member history: unsubscribed (7), undeliverable (6) or responded (8) after the task's
/// mailing. Each first puts its own status back to sent. Only for a task that was sent (its SendingStartDate is set);
/// the current row of tblSendTasks is the task. False after an error, which is shown.
bool UpdateUnsubscribedRecipients(int& rowsChanged);
bool UpdateUndeliverableRecipients(int& rowsChanged);
bool UpdateRespondedRecipients(int& rowsChanged);
