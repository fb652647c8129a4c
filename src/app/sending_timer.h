#pragma once

#include "platform/date_time.h"

#include <QString>
#include <QStringList>
#include <QTimer>

// Scheduled sending: the sending timer starts the delivery of the next due administrator mailing, after the queued
// automated messages. GetNextSendDelta scans the tasks for the next one due, says why a task must wait, and fills
// the outbox display of the main window.

/// What one scan of the tasks counted.
struct SendScanCounts {
    int Outbox = 0;     ///< Administrator tasks, and automated ones that are due.
    int Automated = 0;  ///< Automated tasks, due or not.
    int Active = 0;
    int Paused = 0;
    int Cancelled = 0;
    int Errors = 0;
    int Amazon = 0;  ///< Active tasks whose profile sends through Amazon SES.
    qint64 RecipientSent = 0;
    qint64 RecipientTotal = 0;
    qint64 RemainingSeconds = 0;
};

/// Why the next task waits.
enum class SendWaitReason { None, OutlookOutbox, Limit, DeliveryWindow };

struct SendScan {
    /// Seconds until the next due task: 0 due now (its ID in TaskID), -1 none.
    int Seconds = -1;
    int TaskID = -1;
    SendScanCounts Counts;
    QString NextDeliveryText;  ///< "Next delivery ..." of the next task; empty when none waits.
    QString ReasonLine;        ///< "Reason: ..." and a line break, or empty.
    SendWaitReason Reason = SendWaitReason::None;
    bool NextIsAutomated = false;
    bool NextUsesAmazon = false;
};

/// The scan itself, without showing anything. quiet: only administrator mailings take part in the timing, and the
/// scan stops at the first task more than a day away.
SendScan ScanSendingTasks(bool quiet, bool userRequest);
/// Seconds until the next due task: 0 due now, with its ID in taskID; -1 none. Unless quiet, the outbox display is
/// refreshed, and a user's request that cannot be met now is explained.
int GetNextSendDelta(bool quiet, int& taskID, bool userRequest);

/// Whether Outlook's outbox is too full to take more messages now.
bool OutlookOutboxIsFull();

struct OutboxStatus {
    QString Label;
    bool InError = false;  ///< The label shows tasks in error (in red).
    QString Hint;
};
OutboxStatus BuildOutboxStatusText(const SendScan& scan);
/// "Active: 2, Paused: 1" when at least two kinds of task are counted; empty otherwise.
QString BuildSendCountsText(const SendScanCounts& counts);

/// The sending timer and its state for the length of the run: Instance<SendingTimer>().
class SendingTimer {
public:
    SendingTimer();
    ~SendingTimer();
    Q_DISABLE_COPY_MOVE(SendingTimer)

    void Stop();
    /// Interval 0 stops the timer.
    void Start(int intervalMs);
    bool IsEnabled() const { return m_timer.isActive(); }
    int Interval() const { return m_timer.interval(); }

    /// Arms the timer from the seconds until the next due task (0 due now, below 0 none).
    void ArmForSeconds(int seconds);
    /// The tick: the queued automated messages, then the due administrator mailing.
    void OnTick();

    /// The user asked to send now and a task was due: kept until a tick finds the main window active, which then
    /// delivers without the pause after the user's activity.
    bool SendNowRequested = false;

private:
    QTimer m_timer;
};

class NoSendingDisplay;

/// What the sending timer shows in the main window, which provides it while it lives; NoSendingDisplay shows nothing.
class SendingDisplay {
public:
    using Standby = NoSendingDisplay;

    virtual ~SendingDisplay() = default;
    /// The outbox label and its hint, the counts text, the status bar's next-delivery text and the task counts.
    virtual void ShowOutbox(const OutboxStatus& status, const QString& countsText, const SendScan& scan) = 0;
    /// The visible sending-task grid, history grid or statistics page, and the mode tree's captions.
    virtual void RefreshTaskViews() = 0;
};

/// No main window: nothing is shown.
class NoSendingDisplay : public SendingDisplay {
public:
    void ShowOutbox(const OutboxStatus& /*status*/, const QString& /*countsText*/, const SendScan& /*scan*/) override {}
    void RefreshTaskViews() override {}
};

class NoMailProgram;

/// The mail program's Outbox and Drafts. The program's are those of the desktop mail store (app/desktop_mailbox.h);
/// NoMailProgram stands for a machine without one.
class OutlookMailbox {
public:
    using Standby = NoMailProgram;

    virtual ~OutlookMailbox() = default;
    virtual int OutboxItemCount() = 0;
    virtual int DraftsItemCount() = 0;
    /// Sends what waits in the Outbox now.
    virtual void DeliverNow() = 0;
};

/// A machine without a mail program: its Outbox and Drafts are empty, and nothing is delivered.
class NoMailProgram : public OutlookMailbox {
public:
    int OutboxItemCount() override { return 0; }
    int DraftsItemCount() override { return 0; }
    void DeliverNow() override {}
};

class NoMessageWindows;

/// The main window's message window, recipients dialog and SMS and letter windows, which the windows provide
/// (ProvideMessageWindows). Until then NoMessageWindows says that they are not available.
class MessageWindows {
public:
    using Standby = NoMessageWindows;

    virtual ~MessageWindows() = default;
    /// Shows the message window for the source; false when nothing was sent or saved.
    virtual bool ShowMessageWindow(const QString& source, bool recipientsFirst, const QStringList* recipients) = 0;
    virtual void ShowSmsWindow(const QString& body) = 0;
    virtual void ShowLetterEditor(const QString& body) = 0;
    /// Whether a window provides the message window; the commands that open it are hidden while none does.
    virtual bool ProvidesMessageWindow() const = 0;
};

/// No message windows: each says that it is not available.
class NoMessageWindows : public MessageWindows {
public:
    bool ShowMessageWindow(const QString& source, bool recipientsFirst, const QStringList* recipients) override;
    void ShowSmsWindow(const QString& body) override;
    void ShowLetterEditor(const QString& body) override;
    bool ProvidesMessageWindow() const override { return false; }
};

/// Opens the message window: "T~A~S~K" edits the current task's message, "L~O~G" the current sending-log row's, a
/// path a message file, and empty a new message. True when the message was sent or saved as a task.
bool PromptToSendMessage(const QString& source, bool recipientsFirst = false, const QStringList* recipients = nullptr);
/// Reopens the message of the current sending-log row.
void OpenSendLogMessage();
