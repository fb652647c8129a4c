#pragma once

#include "foundation/mail_records.h"
#include "foundation/smtp_address.h"
#include "net/mime_composer.h"
#include "sending/email_server.h"
#include "sending/recipient_table.h"
#include "sending/run_observer.h"
#include "sending/sending_profile.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class Table;

// One delivery through the built-in engine: relaying through the profile's servers, delivering straight to each
// recipient's mail exchangers, or checking members' addresses without sending. The run feeds the engine one
// recipient per session, personalizes each message, records every result in the recipient table (or the member's
// validation state), applies the retry rules, the period limit and the pacing, and keeps the send log. It shows no
// window: its progress window watches it through TEmailServerRunView.

/// What the run needs of the delivery run that started it: the send log, the run's counters and errors, the stop
/// byte, the pacing countdown and the error display. The defaults use the program's one stop byte and the run
/// windows' routines, and keep the counters and the log here, for a delivery that nothing else records.
class TEmailServerRunHost {
public:
    virtual ~TEmailServerRunHost() = default;

    /// The stop byte of all sending windows: 0 running, 1 pause requested, 2 abort requested.
    virtual int SendCancelled() const;
    virtual void SetSendCancelled(int state);
    virtual bool AllowPause() const;

    /// A line of the task's send log; empty writes an empty line.
    virtual void AddToSendLog(const QString& text, bool ensureFolder = false);
    /// Whether the send log's folder exists (some lines are written only then).
    virtual bool SendLogFolderExists() const { return true; }
    virtual void SetLastError(const QString& text) { LastError = text; }

    /// The start of the run: its stop byte, warnings and speed measure start afresh.
    virtual void ResetRunVars();
    virtual int ElapsedSendSeconds() const;
    /// The smoothed seconds per message of the run so far.
    virtual double GetAverageSendSeconds(int done, int method);
    /// The batch number of a row taken now: the row's record ID times 100 plus a small random number; recordId 0
    /// when the recipient comes from no table.
    virtual int NewBatchID(qint64 recordId);

    /// A recipient row was marked attempted (+1), or taken back (-1).
    virtual void RecipientAttempted(int delta) { AttemptedCount += delta; }
    /// A row's result, already written to the row: counters, send-log line, status file.
    virtual void RecipientSucceeded(const QString& address);
    virtual void RecipientFailed(const QString& address, const QString& error);

    virtual QString TaskCaption() const { return {}; }
    virtual QString TaskName() const { return {}; }
    virtual void SetLimitReached() { LimitReached = true; }

    /// The error display of the run: the sending-error window in mode 1, a plain error box in mode 2.
    virtual void ShowSendError(const QString& text, int errorMode);
    /// The pacing countdown before the next message: 0 to go on, 2 for abort, 111 for pause.
    virtual int DelaySendingOfNextMessage(int seconds);
    virtual void ShowSendLogWindow();
    virtual void ViewRecipients() {}

    int AttemptedCount = 0;
    int SuccessCount = 0;
    int FailureCount = 0;
    bool LimitReached = false;
    QString LastError;

private:
    QElapsedTimer m_clock;
    double m_averageMs = 0;
};

/// The icons of a session's row.
enum class RunRowIcon { None = -1, Error = 100, Connecting = 140, Sending = 141, Sent = 142 };

/// One session's row of the progress list.
struct TEmailServerRunRow {
    QString Caption;  ///< The recipient, or "Message #n"; empty when the session has no more work.
    QString Status;
    QString Time;
    RunRowIcon Icon = RunRowIcon::None;
    int BatchId = 0;

    // What the run keeps of the row's message.
    QString Address;           ///< The recipient text the engine got (encoded), or the placeholder.
    QList<qint64> Rows;        ///< The record IDs of the recipient table rows taken for it.
    QStringList RowAddresses;  ///< The bare address of each of them, or of the plain list's entries.
    QStringList Values;        ///< The personalization values of the row taken.
    bool Started = false;
    /// The server accepted the message: what follows on this connection can no longer fail it.
    bool Accepted = false;
    int LastCode = 0;  ///< The last failure the session told for it.
};

/// The figures of the progress window.
struct TEmailServerRunProgress {
    QString TaskLine;
    QString NameLabel;  ///< "Name:" or "Subject:".
    QString NameText;
    QString ProgressText;
    int Percent = 0;
    QString ApplicationTitle;
    QString TimeTaken;
    QString TimeRemaining;
    QString SendSpeed;
    QString SuccessRate;
};

/// The progress window of a run, or nothing.
class TEmailServerRunView {
public:
    virtual ~TEmailServerRunView() = default;
    virtual void RowChanged(int /*row*/) {}
    virtual void ProgressChanged(const TEmailServerRunProgress& /*progress*/) {}
    /// The run has ended; ok when anything succeeded (in validation: when the user asked to see the results).
    virtual void Closed(bool /*ok*/) {}
};

struct TEmailServerRunSettings {
    bool Direct = false;  ///< Straight to the mail exchangers, else through the relay host.
    QString DnsServer;    ///< Not applied: the engine asks the machine's servers (see StartSending).
    QString RelayHost;    ///< One host, or several separated by commas.
    TSmtpAddress Sender;
    TSendingSignature Signature;
    int Connections = 1;
    int ConnectTimeOut = 60;
    int SendTimeOut = 120;
    QString HeloName;  ///< Not applied: the sessions greet with the local host name.
    bool ProcessUndeliverable = false;
    bool ReadReceipt = false;
    int ErrorMode = 0;  ///< 0 errors are not shown; 1 and 2 show them, 2 also for each failed recipient.
};

struct TEmailServerRecipients {
    bool TaskMode = false;  ///< From the open recipient table; else the plain list.
    QStringList PlainList;
    int RecipientsPerMessage = 1;
    int RecipientPosition = 2;  ///< 0 To, 1 Cc, 2 Bcc.
    int RecipientCount = 0;     ///< 0: every row or entry.
    int MaxSendCount = 0;       ///< 0: no limit.
    QStringList FixedTo;
    QStringList FixedCc;
    QStringList FixedBcc;
    QString ExclusionList;  ///< Addresses and "*@domain" entries, separated by commas.
};

/// How each recipient's texts are personalized.
struct TEmailServerPersonalization {
    QStringList Tokens;
    QStringList Defaults;
    QString DateFormat;
    QString CurrentYearText;

    /// A text of one message personalized for its recipient, with the values of the very row taken for it.
    QString Apply(const QString& text, bool html, const TSmtpAddress& recipient, const TSmtpAddress& sender,
                  const QString& signature, const QStringList& values) const;
};

/// The sender of one message: the run's sender personalized by the given routine when its text holds a field, and
/// the administrator's sender when what that gives is no valid address.
TSmtpAddress PersonalizedSender(const TSmtpAddress& sender, const std::function<QString(const QString&)>& personalize);

/// Settings read by the run from Settings.ini that no settings record holds.
struct TEmailServerRunOptions {
    QString UndeliverableMessagesAddress;         ///< [Sending]
    QString OverrideReplyToAddress;               ///< [Sending]
    bool UseMXLookUpForDomainValidation = false;  ///< [Servers]

    void Load(const class IniFile& ini);
    void Save(class IniFile& ini) const;
};

class TEmailServerRun : private TEmailServerEvents {
public:
    TEmailServerRun(TEmailServerRunHost& host, TEmailServerRunView* view = nullptr);
    ~TEmailServerRun() override;
    TEmailServerRun(const TEmailServerRun&) = delete;
    TEmailServerRun& operator=(const TEmailServerRun&) = delete;

    /// The engine, for the settings that the caller sets directly (port, log-on, character set).
    TEmailServer& Engine() { return m_engine; }
    /// The composer of multipart bodies, for its character set.
    TEmailServerMime& Composer() { return m_composer; }

    void SetValidationMode(bool on);
    /// 0 quick (domains, with the caches), 1 domain, 2 e-mail (RCPT on the exchanger).
    void SetValidateMethod(int method);
    void InitializeSettings(const TEmailServerRunSettings& settings);
    void SetRecipients(const TEmailServerRecipients& recipients);
    void SetPersonalization(const TEmailServerPersonalization& personalization);
    void SetMessage(const TVtMessage& message, const QStringList& attachments, bool personalized);

    /// Starts the run; it then goes on by itself through the event loop until Done.
    void Start();
    bool Done() const { return m_done; }
    bool Result() const { return m_result; }

    /// "Pause Sending" (pauseButton) or "Abort Sending": asks the user, then sets the stop byte.
    void RequestStop(bool pauseButton);
    /// "Terminate send to selected address": the row is handled as timed out.
    void TerminateRow(int row);
    int ConnectTimeOut() const { return m_connectTimeOut; }
    void SetConnectTimeOut(int seconds) { m_connectTimeOut = seconds; }

    const QList<TEmailServerRunRow>& Rows() const { return m_rows; }
    int Successes() const { return m_successes; }
    int Failures() const { return m_failures; }
    /// In validation, the addresses that could not be checked: no name server or mail server gave an answer that
    /// tells about the address (offline, refused, timed out, busy).
    int Unchecked() const { return m_unchecked; }
    int Processed() const { return m_processed; }
    int TakenCount() const { return m_taken; }
    int TotalMessages() const { return m_totalMessages; }
    int SentCount() const { return m_successes; }

    /// The header form of a text in the engine's character set.
    QString EncodeHeaderText(const QString& text) const;
    /// "Name <address>" with the name alone encoded, or quoted where it needs it.
    QString EncodeAddressText(const QString& text) const;

private:
    // Engine events.
    void EMailProcessed(int mailIndex, const QString& recipient, int code, int mxIndex, int rcIndex,
                        const QString& host) override;
    bool HasPrepareData() const override { return !m_validation; }
    void PrepareData(int mailIndex, TPrepareData& data) override;
    void DisplayMsg(int mailIndex, const QString& text) override;
    void EMailValid(int mailIndex) override;
    void EmailMailFrom(int mailIndex) override;
    void EmailConnected(int mailIndex) override;
    void EmailSent(int mailIndex) override;
    void EmailQuit(int mailIndex) override;
    void SendRetry(int mailIndex, const QString& reSendType) override;
    void Finished(bool aborted) override;

    struct TakenRecipient {
        QString Text;  ///< "Name <address>", not encoded.
        qint64 RecordId = 0;
        QStringList Values;
    };

    void StartSending();
    void BuildEmailBody(const QString& html, const QString& plain, const QStringList& attachments);
    bool FillListView(int count);
    std::optional<TakenRecipient> GetNextRecipient(int batchId, bool peek);
    std::optional<TakenRecipient> TakeRecipient(int batchId);
    void FinishThread(int row);
    void ProcessThreadAsError(int row, int code, const QString& host);
    void RecordSuccess(int row);
    void RecordFailure(int row, const QString& reason);
    void RecordValidation(const QString& address, bool valid, const QString& reason);
    void ReleaseRow(int row);
    void OnDisplayTimer();
    /// Shows the figures when the window's pace lets them through, or at once with force.
    void RefreshDisplay(bool force = false);
    void NotifyRow(int row);
    void Close(bool ok);
    void LoadDomainCaches();
    void SaveDomainCaches();
    void OpenTable();
    int Method() const { return m_direct ? 5 : 4; }
    bool DomainChecks() const;
    QString NextMessageCaption();
    void AssignRow(int row, const std::optional<TakenRecipient>& taken, int batchId);

    TEmailServerRunHost& m_host;
    TEmailServerRunView* m_view;
    TEmailServer m_engine;
    TEmailServerMime m_composer;
    QTimer m_displayTimer;

    bool m_validation = false;
    bool m_direct = false;
    bool m_processUndeliverable = false;
    bool m_personalized = false;
    bool m_personalizedAttachments = false;
    bool m_taskMode = false;
    int m_validateMethod = 2;
    int m_errorMode = 0;
    int m_connectTimeOut = 60;
    int m_sendTimeOut = 120;
    int m_connections = 1;
    int m_recipientsPerMessage = 1;
    int m_recipientPosition = 0;
    QStringList m_fixedTo;
    QStringList m_fixedCc;
    QStringList m_fixedBcc;
    QStringList m_plainList;
    QString m_exclusionList;
    TEmailServerPersonalization m_personalization;
    TEmailServerRunOptions m_options;

    QString m_subject;
    QString m_htmlText;
    QString m_plainText;
    bool m_isHtml = false;
    QString m_body;
    QString m_multiPartHeader;
    QStringList m_attachmentEntries;  ///< As given, tokens and markers included.
    QStringList m_pictures;
    QStringList m_files;

    TSmtpAddress m_sender;
    TSendingSignature m_signature;

    int m_recipientCount = 0;
    int m_maxSendCount = 0;
    int m_totalMessages = 0;
    int m_taken = 0;
    int m_successes = 0;
    int m_failures = 0;
    int m_unchecked = 0;
    int m_processed = 0;
    int m_messageNumber = 0;
    int m_refreshes = 0;
    double m_secondsPerMessage = 0;
    DisplayPace m_pace;

    QStringList m_validDomains;
    QStringList m_invalidDomains;

    SendListCursors m_cursors;
    bool m_walkStarted = false;

    QList<TEmailServerRunRow> m_rows;
    bool m_done = false;
    bool m_result = false;
    bool m_started = false;
};
