#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The recipients of one sending task as the task window shows them: the open recipient table (recipient_table.h),
// counted by status, filtered, and marked by hand. The counts found here are written back into the task row, so this
// is also where a task's progress counters are corrected.
//
// In the live view of a running send the table belongs to the delivery run: it is never opened, closed, rewritten
// from the history or counted back into the task here.

/// How a recipient is marked by hand.
enum class RecipientMark { Unsent = 0, Sent = 1, Undeliverable = 2, ReadMessage = 3, Response = 4, Unsubscribe = 5 };

/// The choices of the filter box, in its order.
enum class RecipientFilter {
    All = 0,
    Unsent = 1,
    Sent = 2,
    Failures = 3,
    Responses = 4,
    Returned = 5,
    Unsubscribed = 6
};
inline constexpr const char* kRecipientFilterItems[] = {"Show All Addresses", "Show Unsent",    "Show Sent",
                                                        "Show Send Failures", "Show Responses", "Show Returned",
                                                        "Show Unsubscribed"};

struct RecipientCounters {
    qint64 Total = 0;
    qint64 Processed = 0;
    qint64 Success = 0;
    qint64 Failed = 0;
    /// -1 while not counted.
    qint64 Returned = -1;
    qint64 Responses = -1;
    qint64 Unsubscribed = -1;
    bool ReturnedKnown = false;
    bool ResponsesKnown = false;
    bool UnsubscribedKnown = false;
    /// The user marked such a recipient: statuses 6 and 8 show as such before a refresh.
    bool ReturnedMarked = false;
    bool ResponsesMarked = false;
    bool UnsubscribedMarked = false;
    /// The counters differ from the task row.
    bool CountsChanged = false;
    /// A recipient was set back to pending.
    bool StatusReset = false;

    void ResetRecipientCounts();
};

class TaskRecipients {
public:
    /// The view of a running send.
    bool Live = false;
    /// Index of the task in tblSendTasks.
    int TaskIndex = -1;
    bool Loaded = false;
    RecipientCounters Counts;

    /// Opens the task's table (unless live), applies the filter, counts. False when nothing was loaded; a missing
    /// file is told to the user.
    bool Load(bool fullCount, bool unsubscribedCount);
    void CountRecipients(bool fullCount, bool unsubscribedCount);

    RecipientFilter Filter() const { return m_filter; }
    /// The recipient table's filter for a choice, and the WHERE clause of the bulk updates.
    QString FilterText(RecipientFilter filter) const;
    QString WhereClause(RecipientFilter filter) const;
    /// Runs the refresh that the choice needs, then filters the table. Nothing happens when the filter text stays
    /// the same, unless forced.
    void ApplyRecipientFilter(RecipientFilter filter, bool force);
    /// The number to show beside a choice; nothing while it is not known.
    std::optional<qint64> FilterCount(RecipientFilter filter) const;

    QString ProgressLabel() const;
    QString SuccessLabel() const;
    /// Whether a status shows as returned or responded yet.
    bool ShowsReturned() const { return Counts.ReturnedKnown || Counts.ReturnedMarked; }
    bool ShowsResponses() const { return Counts.ResponsesKnown || Counts.ResponsesMarked; }
    /// The status text of a row, and the picture that shows it (toolbar set).
    QString StatusText(int status) const;
    int StatusImageIndex(int status) const;
    /// Status 1 counts as failed outside the live view.
    bool CountsAttemptedAsFailed() const { return !Live; }

    /// The current row of tblSendList.
    void MarkRecipient(RecipientMark kind);
    /// Sent rows (5 to 8) become pending, any other sent.
    void ToggleRecipientSent();
    /// Every row that the filter shows, in one statement: only for marking sent or unsent.
    void MarkAllShown(RecipientMark kind);
    /// The rows with these IDs, from the last to the first, in transactions of 5000 rows beyond 10; stops on a cancel.
    void MarkSelectedRecipients(const QList<qint64>& ids, RecipientMark kind);
    /// Sets the status of the rows whose address is one of these (any case), or of the rows the filter covers.
    void UpdateRecipientStatuses(int status, const std::optional<QStringList>& addresses);
    /// The addresses of the lines (a name may stand around each) are marked sent or unsent. False when no line held
    /// one.
    bool BatchMark(const QStringList& lines, bool sent);
    /// Deletes the rows with these IDs and counts again.
    void DeleteRows(const QList<qint64>& ids);
    /// Appends the typed addresses to the table, as the recipient build does.
    bool AddRecipients(const QStringList& lines, bool sms);

    /// Writes the counts into the task row when they changed; true (also after an error, which is only logged).
    bool SaveSendTasksCounts();
    /// Saves the counts and lets the table go: closed unless live, and unfiltered.
    void Release();

private:
    void CountResponses();
    void CountReturned();
    void CountUnsubscribed();
    /// Refreshes one finding of the table from the member history once, then counts its rows.
    void CountFinding(bool& counted, bool (*refresh)(int& rowsChanged), int status, qint64& count, bool& known);
    QString QuotedTable() const;

    RecipientFilter m_filter = RecipientFilter::All;
    bool m_responsesCounted = false;
    bool m_returnedCounted = false;
    bool m_unsubscribedCounted = false;
};
