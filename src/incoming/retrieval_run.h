#pragma once

#include "foundation/smtp_address.h"
#include "incoming/retrieval_account.h"
#include "mailstore/attachment_temp_files.h"
#include "platform/date_time.h"

#include <QString>
#include <QStringList>

// One retrieval run: the mail of one account fetched and handed, message by message, to the classification. The run
// holds the account, the switches that say which kinds of mail it looks for, the fields of the message in hand, its
// counters and the temporary files it leaves behind. It shows itself through the program's RetrievalRunView, whose
// window lives in the ui layer; without one, or while the main window is in the tray, it runs without a window.

/// Which kinds of mail a run looks for, and which auto-responder rules take part.
struct RetrievalSwitches {
    bool ProcessListMessages = false;     ///< Commands, confirmations, bounces, web forms, read receipts.
    bool ProcessMembersMessages = false;  ///< Members' posts to forward.
    bool ProcessAutoResponders = false;   ///< Messages that match auto-responder rules.
    /// The DefaultToAccount a rule must have to take part: 0 the listed accounts, 1 the auto-responder account,
    /// 2 a rule's own account.
    int RuleAccountKind = 0;
    /// When not empty, only the rule stored under this section name takes part.
    QString RuleName;
    /// The rule's display name, shown while a rule's own account is processed.
    QString ResponderName;
};

/// The state of the progress bar.
enum class RetrievalBarState { Normal, Marquee, Paused, Error };

/// The four counters of the window. A counter whose caption is empty is hidden with its value.
struct RetrievalCounterCaptions {
    QString Title;  ///< The window's caption.
    QString Subscribes;
    QString Undeliverables;
    QString Unsubscribes;
    QString Movement;
    /// The unsubscribes value shows the account (or responder) across the window instead of a number.
    bool ShowAccount = false;
    QString AccountText;
};

/// The values shown in the counters.
struct RetrievalCounterValues {
    QString Subscribes;
    QString Unsubscribes;
    QString Undeliverables;
    QString Movement;
};

class RetrievalHost;
class TRetrievalRun;
class UnwatchedRetrievalRun;

/// The side that shows a run. The program provides its window (Provide<RetrievalRunView, ...>); until then, and in a
/// program that nobody watches, UnwatchedRetrievalRun stands in and the run goes without a window.
class RetrievalRunView {
public:
    using Standby = UnwatchedRetrievalRun;

    virtual ~RetrievalRunView() = default;

    /// The main window is hidden in the notification area (or there is none): the run then shows no window.
    virtual bool MainWindowHidden() = 0;
    /// Shows the run's window modally: it applies the captions, calls run.Start() once it is visible, and closes
    /// when the run calls Finished, after which it calls run.Close().
    virtual void RunModal(TRetrievalRun& run) = 0;
    /// The retrieval loop has ended: the window closes.
    virtual void Finished() = 0;
    /// Cancel has been asked for: the window's caption becomes "Closing..." and its wait for the loop begins.
    virtual void CancelRequested() = 0;

    virtual void SetStatusText(const QString& text) = 0;
    virtual void SetProgress(int percent) = 0;
    virtual void SetBarState(RetrievalBarState state) = 0;
    virtual void SetCounters(const RetrievalCounterValues& values) = 0;
    /// The application's title, as the taskbar shows it; empty restores the main window's own.
    virtual void SetApplicationTitle(const QString& title) = 0;
    /// The main window's line of members and groups.
    virtual void SetMembershipLine(const QString& text) = 0;
};

/// Nobody watches: the main window counts as hidden, a run runs and closes at once, and nothing is shown.
class UnwatchedRetrievalRun : public RetrievalRunView {
public:
    bool MainWindowHidden() override { return true; }
    void RunModal(TRetrievalRun& run) override;
    void Finished() override {}
    void CancelRequested() override {}
    void SetStatusText(const QString&) override {}
    void SetProgress(int) override {}
    void SetBarState(RetrievalBarState) override {}
    void SetCounters(const RetrievalCounterValues&) override {}
    void SetApplicationTitle(const QString&) override {}
    void SetMembershipLine(const QString&) override {}
};

/// One run over one account: the state that the retrieval loops, the classification and the handlers share. It keeps
/// the host through which its loops and handlers reach the program.
class TRetrievalRun {
public:
    explicit TRetrievalRun(RetrievalHost& host);
    ~TRetrievalRun();
    TRetrievalRun(const TRetrievalRun&) = delete;
    TRetrievalRun& operator=(const TRetrievalRun&) = delete;

    RetrievalHost& Host() const { return m_host; }

    /// A copy of the account being retrieved.
    TRetrievalAccount Account;
    bool ProcessListMessages = false;
    bool ProcessMembersMessages = false;
    bool ProcessAutoResponders = false;
    int RuleAccountKind = 0;
    QString RuleName;
    QString ResponderName;
    /// "n of m" when a run processes several accounts, else empty.
    QString TaskCaption;
    /// Showing the run's window starts the run.
    bool StartOnShow = false;
    /// A retrieval loop is running.
    bool Busy = false;

    // The message in hand, overwritten for every message.
    /// The member that the message's X-Mailer-UID header refers to.
    TSmtpAddress HeaderIDAddress;
    TSmtpAddress Sender;
    /// The address that the message's commands act on.
    TSmtpAddress ProcessAddress;
    QString Subject;
    QString CharSet;
    DateTime MessageDate;
    /// The bare address of the first To recipient.
    QString FirstToAddress;
    QStringList PlainBody;
    QStringList HtmlBody;
    bool IsHTML = false;
    /// The texts of attached reports: text attachments, delivery-status and header parts, embedded messages.
    QStringList ReportParts;
    /// The headers of the message that a report returns (MessageTexts::ReturnedHeaders).
    QString ReturnedHeaders;
    /// The message's attachments saved to files, each as an inline-image reference.
    QStringList Attachments;
    /// The To recipients as display texts.
    QStringList ToRecipients;
    /// The message's own headers were handed to a command that works on the message itself (such as a relay to a
    /// group): its attachments may be needed after the run.
    bool MessageDetailsTaken = false;

    /// Messages handled and messages left unhandled in this run.
    qint32 ProcessedCount = 0;
    qint32 NotProcessedCount = 0;

    // The auto-responder pre-filter, filled on first use in a run by the rule matching.
    bool RulesLoaded = false;
    bool RecipientOnlyRuleExists = false;
    QStringList RuleSubjects;
    QStringList RuleBodies;
    QStringList RuleRecipients;
    QStringList RuleSections;

    /// What the member-post check found about a post it did not accept: the automated message to send and the
    /// group it concerns, for the notice to the sender.
    QString InvalidPostNoticeKey;
    QString InvalidPostGroup;

    /// Temporary files and folders to remove when the run closes.
    QStringList FilesToDelete;
    QStringList FoldersToDelete;

    void SetSwitches(const RetrievalSwitches& switches);

    /// A file, or an inline-image reference to one, to delete when the run closes.
    void AddFileToDelete(const QString& fileOrReference);
    void AddAttachmentsToDelete(const QStringList& list);
    void AddFolderToDelete(const QString& folder);
    /// Takes the file back off the deletion list: a queued message still needs it.
    void KeepFile(const QString& fileOrReference);

    /// The window's caption and counter captions for the run's mode.
    RetrievalCounterCaptions CounterCaptions() const;
    /// The application title while the run prepares: "Quorvane (Preparing...)".
    static QString PreparingTitle();

    /// Runs the account's retrieval loop (the timer tick of a shown window, or the call of a run without one).
    void Start();
    /// Position -1 updates only the counters.
    void UpdateProgressDisplay(int position, int total);
    void SetStatusText(const QString& text);
    /// An error ended the loop: the bar shows it.
    void ShowProgressError();
    /// The user pressed Cancel: the loops stop before the next message.
    void Cancel();
    /// Saves the database and removes the temporary files; the temporary folders only when they are empty.
    void Close();
    /// The loop has ended: a shown window closes.
    void Finish();

private:
    RetrievalHost& m_host;
    bool m_closed = false;
    bool m_marquee = false;
};

/// Runs one account over the host: in the run window, or without one while the main window is in the tray. taskCount
/// above 1 gives the run its task caption "taskNumber of taskCount".
void ProcessAccount(RetrievalHost& host, const TRetrievalAccount& account, const RetrievalSwitches& switches,
                    int taskNumber, int taskCount);

/// The run in progress, or null between runs; the handlers of a message reach it through here.
TRetrievalRun* CurrentRetrievalRun();
