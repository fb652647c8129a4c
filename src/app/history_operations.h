#pragma once

#include "foundation/member_address.h"
#include "foundation/settings/failure_types.h"
#include "foundation/smtp_address.h"
#include "platform/date_time.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the history page does to the log tables, without a window: reprocessing failed requests, moving them to the
// removed list, confirming or re-sending double opt-ins, ending vacations, re-adding or removing again the members
// of the removed list, clearing rows and editing the history that the user wrote. Each works on rows given by their
// key ("Index"). A loop over rows runs in one transaction with a savepoint for each row, committed every so often,
// before a question and at the end: the rows done before an error or a Cancel keep their changes, and a row that
// fails is undone whole.

/// The "Confirm Reprocessing" question: what is about to be done, to which group. On OK the dialog stores its
/// acknowledgement and confirmation choices in AckManualEntries and DoubleOptInManualEntries.
struct ReprocessingConfirmation {
    QString Caption;
    QString Heading;
    QString GroupText;
    int ActionType = 1;  ///< 1 subscribe, -1 removal.
};

/// Asks through the program's windows (MainWindowDialogs::ConfirmReprocessing).
bool AskToConfirmReprocessing(const ReprocessingConfirmation& confirmation);

// The processing errors

/// One failed request as the Reprocess Failure dialog shows and submits it.
struct ErrorReprocessing {
    int Action = RequestKind::None;  ///< A RequestKind: add, remove or update the address.
    int ErrorType = 0;
    DateTime ErrorDate;
    QString Email;
    QString NewEmail;  ///< For an update.
    QString Group;
    QString FullName;
    QString Language;
    TQVNAddress Details;
    QStringList CustomFields;
    bool IgnoreRules = false;
    bool SendAcknowledgement = false;
    bool DoubleOptIn = false;
};

/// The current row of the errors table; nothing when it has neither an address nor a group.
std::optional<ErrorReprocessing> LoadCurrentError();
/// Submits the current error row again and deletes it; the request's own processing logs a new error when it
/// fails. Interactive asks and tells while checking the address; without it a refused address or group only gives
/// false. False when the request could not be submitted.
bool ReprocessCurrentError(const ErrorReprocessing& error, bool interactive);
/// Deletes the current error row; false, after saying so when asked, when it could not be deleted.
bool DeleteCurrentError(bool showError);

/// Reprocesses the rows, the last first, ignoring the blocking rules, with the acknowledgement and confirmation
/// choices of the settings; rows of unrecognised messages are skipped. The number of requests submitted.
int ReprocessErrors(const QList<qint64>& keys);

/// Moves the unsubscribe errors among the rows into the removed list as unsubscribed; the other rows stay. A row
/// that fails asks whether to go on. The number moved.
int MoveErrorsToUnsubscribers(const QList<qint64>& keys);

// The pending table

/// Sends the confirmation requests of the rows again as reminders, or confirms them as if the members had answered.
void ProcessDoubleOptRecords(const QList<qint64>& keys, bool resend);
/// The current pending row gets the address and the group, and its request goes out again. An opt-out row may
/// name all groups, stored as -1; any other name must be a group's, or "Invalid Group" is raised.
void EditCurrentDoubleOpt(const TSmtpAddress& address, const QString& groupName);
/// With enable the rows' expiry becomes the day; without it the members' vacations end.
void ProcessVacationRecords(const QList<qint64>& keys, bool enable, DateTime expiry);

// The removed list

/// The groups of the current removed row: its Notes as names, else the group it left.
QString GetRemovedRowGroupNames();

/// The removal record of the current removed row, in the removal-details window.
void ShowCurrentRemovalRecord();

struct RemovedReprocessingResult {
    bool Confirmed = false;
    int Processed = 0;
    int Deleted = 0;  ///< Rows taken off the removed list: their members are in the list again.
    bool Cancelled = false;
};

/// Adds the rows' addresses back (add), or removes them again from their groups or from all groups, after the
/// "Confirm Reprocessing" question. While it runs the re-adding flag is set and unsubscriber blocking is off; both
/// are restored however it ends. A re-added row leaves the removed list only when its member is in the list now:
/// added, or refused because the address is a member already.
RemovedReprocessingResult ReprocessRemovedMembers(const QList<qint64>& keys, bool add, bool fromAllGroups);

// Any log

/// The log tables of the history page's tabs, by tab.
class Table;
Table& HistoryTabTable(int tab);

/// Deletes the rows of a tab: the saved attachments of unrecognised messages and the sending logs of sent mail go
/// with them. The number deleted.
int DeleteLogRows(int tab, const QList<qint64>& keys);

// The history that the user writes

/// The row whose Index is the ID (-1 the current row) is made current; false when it is not a row that the user
/// wrote. Raises EError "The selected history record could not be located" for an ID that no row has.
bool LocateEditableHistoryRow(int id);
/// Writes the current history row: code, date (now when none) and comment.
void SaveCurrentUserHistory(int code, DateTime date, const QString& comment);
