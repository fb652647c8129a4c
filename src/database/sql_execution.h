#pragma once

#include "store/query.h"
#include "store/value.h"

#include <QList>
#include <QString>

class Table;

/// How a long statement shows its progress. The values are those that callers pass around.
enum class SqlProgressMode {
    None = 0,
    Filtering = 1,   ///< A percentage in the status bar, or in the progress window when one is open.
    Searching = 2,   ///< A percentage in the active window's caption.
    Window = 3,      ///< The progress window with its Cancel button.
    WindowTo90 = 4,  ///< The same, stopping at 90 %: the caller's own loop shows the last tenth.
};

/// One statement in the user's dialect for the data module's queries, with how to run it.
struct SqlCommand {
    QString Sql;
    /// Values for the places "?" of the text: what comes from outside (an address, a domain) goes here.
    QList<Value> Params;
    /// Read anew after the statement has run; none when null.
    Table* Refresh = nullptr;
    /// Reports the rows changed, or the error, in a message.
    bool ShowMessages = false;
    QString ProgressText;
    QString ProgressCaption;
    SqlProgressMode Progress = SqlProgressMode::None;
    /// Whether the caller wants to write to the rows of a result; a result is a snapshot, so it changes nothing.
    bool RequestLive = false;
};

/// Runs a statement that gives no rows on the data module's qryOtherExec. True on success, and also when the user
/// stopped it: the abort flag of Search() then stays set, nothing that the statement did is kept, and no message is
/// shown. False on any other error.
bool ExecuteSQLQuery(const SqlCommand& command);

/// The progress of the data module's statements, as qryOtherExec and qryOtherOpen report it; false stops the
/// statement. It uses the mode, caption and text of the statement that is running.
bool SqlQueryProgress(int percent);

/// The progress that SqlQueryProgress shows, for the statement about to run.
void SetSqlProgress(SqlProgressMode mode, const QString& caption, const QString& text);
SqlProgressMode SqlProgress();

/// Whether ExecuteSQLQuery lets qryOtherExec report progress; EmptyTable turns it off for its statement.
bool& SqlExecProgressAttached();
