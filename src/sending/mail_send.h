#pragma once

#include "foundation/mail_records.h"
#include "foundation/smtp_address.h"
#include "platform/date_time.h"
#include "sending/sending_profile.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class MailProgram;
class Table;
class SmtpDelivery;

/// Error-display modes of the sending calls.
enum class ErrorDisplay : int { None = 0, ErrorWindow = 1, MessageBoxes = 2 };

/// One recipient that a bulk sender took from the recipient table.
struct BulkRecipient {
    qint64 RowId = 0;
    QString Email;
    QString FullName;
    /// The row's own personalization values, "KEY=value" lines.
    QStringList Values;
    int BatchId = 0;
};

struct DeliveryPreparation {
    int RecipientCount = 0;
    QStringList To;
    QStringList Cc;
    QStringList Bcc;
    TVtMessage Message;
    std::optional<QStringList> Attachments;
    bool Personalized = false;
    std::optional<QStringList> Tokens;
    std::optional<QStringList> Defaults;
    QString DateFormat;
    QString DateCurrentYear;
    TSmtpAddress Sender;
    QString LogFile;
    QString ProfileName;
    int Method = 0;
};

/// The arguments of SendMail: one assembled message, or a whole delivery for a bulk sender.
struct MailCall {
    QStringList To;
    QStringList Cc;
    QStringList Bcc;
    int MaximumCount = -1;
    int RecipientCount = 0;
    std::optional<QStringList> Recipients;  ///< An explicit list for a bulk sender.
    bool FromTable = false;
    /// The built-in engine only checks the recipients' addresses and domains; nothing is sent.
    bool Validation = false;
    /// How a validation checks: 0 domains, settled from the last runs' results where it can; 1 domains; 2 each
    /// address at its mail exchanger. With its connections and connect time-out in seconds (0: the profile's).
    int ValidateMethod = 1;
    int ValidateConnections = 0;
    int ValidateTimeOut = 0;
    int RecipientsPerMessage = 1;
    bool ConnectPerMessage = true;
    int ErrorMode = 0;
    TSmtpAddress Sender;
    TSendingProfile Profile;
    QStringList Attachments;
    TVtMessage Message;
    /// The member-ID header's value for a message to one recipient; empty looks it up.
    QString RecipientUid;
};

struct TestMessage {
    TSendingProfile Profile;
    TVtMessage Message;
    QStringList Attachments;
    bool Personalized = false;
    QStringList Tokens;
    QStringList Defaults;
    QString DateFormat;
    QString DateCurrentYear;
    int RecipientField = 0;  ///< Where the destination goes: 0 To, 1 Cc, else Bcc.
    QStringList To;
    QStringList Cc;
    QStringList Bcc;
};

struct SendingSummary {
    QString TaskName;  ///< Empty: "Your message".
    QString Subject;
    int TaskIndex = 0;
    bool Completed = false;
    bool ScheduledTask = false;
    QString SendLogFile;
    int SuccessCount = 0;
    int TotalCount = 0;
    int Method = 0;
    QString ProfileName;
    QString RecipientsText;
    DateTime CreateDate;
};

/// What a member gets once a server accepted a message of a mailing to them: the count and date of the last message
/// and, with a message ID, the history note.
struct SentStamp {
    int MessageId = -1;
    int HistoryCode = 0;
};

/// The sending engine: delivers one prepared message to the recipients of the open recipient table, over kept SMTP
/// connections that carry several messages at once (mail_send_pipeline.cpp), one message or one batch at a time, or
/// hands the whole delivery to a bulk sender, and records every result. The program's one engine is dmMailSend().
///
/// The engine walks the table with a cursor of its own, which no window can move or filter. A row's status 1 is
/// committed before its message leaves, and its result no later than the next message's status 1; the file is made
/// durable at least once a second.
class TdmMailSend {
public:
    TdmMailSend();
    ~TdmMailSend();
    TdmMailSend(const TdmMailSend&) = delete;
    TdmMailSend& operator=(const TdmMailSend&) = delete;

    QString LastMessageError;
    QString LastError;
    QStringList FixedTo;
    QStringList FixedCc;
    QStringList FixedBcc;
    TVtMessage Message;
    bool Personalized = false;
    QStringList Attachments;
    QStringList TokenList;
    QStringList DefaultsList;
    QString DateFormat;
    QString DateCurrentYear;
    int RecipientCount = 0;
    TSmtpAddress Sender;
    QStringList To;
    QStringList Cc;
    QStringList Bcc;
    QString TaskCaption;
    QString TaskName;
    int AttemptedCount = 0;
    int SuccessCount = 0;
    int FailureCount = 0;
    bool TimeoutWarningShown = false;
    int ConsecutiveTimeouts = 0;
    bool LimitReached = false;
    double AverageMsPerMessage = 0;
    double TaskSecondsPerRecipient = 0;
    qint64 StartTick = 0;
    qint64 SpeedTick = 0;
    int SpeedCount = 0;
    /// The stamp of the members of each recipient table, by the table's file, set when the table is built. A member
    /// is stamped only once a server accepted the message to them, no later than a second after.
    QHash<QString, SentStamp> TableStamps;

    // The run

    /// Stores the delivery and writes the send log's header. False when the user declines to send without a
    /// missing attachment.
    bool PrepareDelivery(const DeliveryPreparation& preparation);
    /// Runs the prepared delivery: at most maximumCount recipients (0 or less: all). False after an error, with the
    /// reason in LastError; a pause, an abort or a reached limit is no error.
    bool Batch_SendMessages(int maximumCount, const TSendingProfile& profile, int errorMode, int recipientsPerMessage);
    /// One message at once, without a recipient table.
    bool SendMessageNow(const MailCall& call);
    void ShowSendingSummary(const SendingSummary& summary);
    /// Asks for a destination and sends the message there at once, logged to "TestSend.txt" in the settings folder.
    bool SendTestMessage(const TestMessage& test);
    /// A plain-text test message in the character set of the settings.
    bool SendTestMessageText(const TSendingProfile& profile, const QString& subject, const QString& body);

    // Results, for the loop and the bulk senders. "Current" is the engine's own cursor's row.

    void SetCurrentRecipientSendAttempted(int batchId);
    void SetCurrentRecipientSendSucceeded();
    void SetCurrentRecipientSendFailed(const QString& errorText);
    /// Records a result on every row of a batch (batchId above 0), or on the recipient of the address. The rows set.
    int SetRecipientSendSuccessOrFailure(int batchId, const QString& address, const QString& errorText, bool success,
                                         qint64 recordHint = -1);
    int NewBatchID();
    bool GetPersonalizationFieldsForRecipient(const QString& address, qint64 recordHint, QStringList& values);
    void SetLastError(const QString& text);
    void FlushSendList();
    /// A server accepted the message to this recipient of the run's table: the member is stamped.
    void NoteSent(const QString& address);

    /// The next pending row within the run's maximum count, marked attempted and committed; false when none is left.
    bool TakeNextRecipient(BulkRecipient& recipient);
    void RecordRecipientResult(qint64 rowId, bool success, const QString& errorText);
    /// A row taken but never offered to a server goes back to pending and off AttemptedCount.
    void ReturnRecipient(qint64 rowId);

    // Bookkeeping

    void Batch_ResetVars();
    void StartSendTimer();
    int ElapsedSendSeconds() const;
    double GetAverageSendSeconds(int done, int method);
    /// Writes a line to the send log and to the debug log; an empty text writes an empty line.
    void AddToSendLog(const QString& text, bool ensureFolder = false);
    bool CheckInternetConnection(int method, bool ask);

    // The methods

    bool SendMail(const MailCall& call);
    bool UsesMultiConnectionSMTP(const TSendingProfile& profile) const;
    /// Whether a run from the recipient table goes over kept connections that carry several messages at once: SMTP,
    /// one recipient a message, no pause between messages. Then the profile's connection count is used whatever
    /// its encryption.
    bool UsesPipeline(const TSendingProfile& profile, int recipientsPerMessage) const;
    bool ConnectSMTP(const TSmtpSettings& settings);
    void DisconnectSMTP();
    bool AuthenticateViaPOP(const TPopSettings& settings, bool ask);
    /// The program's desktop mail store, into whose Outbox the sending through the mail program puts each message:
    /// the program gives it at its start, where it builds the store.
    void UseDesktopStore(MailProgram& store) { m_desktopStore = &store; }

private:
    struct LoopState;

    void SendMessages(int maximumCount, const TSendingProfile& profile, int recipientsPerMessage);
    bool ProcessRow(LoopState& run);
    void SendBatch(LoopState& run);
    bool SendCurrentMessage(const QString& address, const QStringList* values, int errorMode, bool connectPerMessage,
                            const TSendingProfile& profile);
    /// The current recipient's message, personalized; none when the profile cannot send it (the run is cancelled).
    /// Without texts the message's subject and bodies are left for the caller to personalize.
    std::optional<MailCall> PersonalizedCall(const QString& address, const QStringList* values, int errorMode,
                                             bool connectPerMessage, const TSendingProfile& profile, bool texts = true);
    /// The run over kept connections that carry several messages at once (see smtp_pipeline.h).
    void SendPipelined(LoopState& run);
    /// Takes the next pending row within the run's limits and makes its message ready to be composed; false when
    /// none is left. The row stays pending until its message goes to a connection.
    bool TakePipelinedMessage(LoopState& run, struct AheadMessage& message, const struct RunTexts& texts);
    void RecordSucceeded(Table& list);
    void RecordFailed(Table& list, const QString& errorText);
    /// A result's counters and log lines, without the row. At is the time of the result as the log shows it; a group
    /// of results shares the one read of the clock.
    void CountSucceeded(const QString& address, const QString& at);
    void CountFailed(const QString& address, const QString& errorText, const QString& at);
    void CountSucceeded(const QString& address);
    void CountFailed(const QString& address, const QString& errorText);
    void ReturnUnsentBatch(LoopState& run);
    /// Measures the run's speed and shows its figures when the window's pace lets them through.
    void UpdateProgress(LoopState& run, const QString& recipient);
    void ShowProgress(const LoopState& run);
    void RecordResultOnCurrent(bool success, const QString& errorText);
    void WriteStatusLine(const QString& address, bool success, const QString& errorText);
    void ShowError(const QString& text, int errorMode);

    bool SendWithMailProgram(const MailCall& call);
    bool SMTPSend(const MailCall& call);
    bool SendOverSmtp(const QByteArray& message, const QString& from, const QStringList& recipients);
    /// The message of an SMTP call and its envelope's recipients; false, with the error logged and set, when it
    /// cannot be made.
    bool ComposeSmtpCall(const MailCall& call, QByteArray& bytes, QStringList& recipients);
    /// The same in two halves: what the message is made of, read from the settings and the list here, and then
    /// ComposeSmtpMessage, which needs nothing else and may run on a worker thread.
    bool PrepareSmtpCall(const MailCall& call, struct SmtpMessageParts& parts, QStringList& recipients);
    void ReportSmtpCallError(const MailCall& call, const QString& text);
    bool TestSend(const MailCall& call);
    bool OutlookSend(const MailCall& call);
    bool BulkSend(const MailCall& call, int method);

    void BeginWrites();
    void CommitWrites();
    void StampSentMembers();

    std::unique_ptr<Table> m_list;
    std::unique_ptr<SmtpDelivery> m_smtp;
    std::unique_ptr<LoopState> m_run;
    MailProgram* m_desktopStore = nullptr;
    bool m_ownTransaction = false;
    qint64 m_lastFlush = 0;
    /// The send log last seen by AddToSendLog, and whether it is the test message's: comparing the files resolves
    /// every folder of both paths, several times a message otherwise.
    QString m_checkedLogFile;
    bool m_logIsTestSend = false;
    qint64 m_transactionStart = 0;
    TSendingProfile m_profile;
    std::optional<SentStamp> m_stamp;
    QStringList m_unstamped;  ///< Accepted since the members were last stamped.
    qint64 m_lastStamp = 0;
    /// The settings' texts that each SMTP call needs parsed, parsed again only when a text changes: a run asks for
    /// them once a message.
    struct ParsedCallSettings {
        QString ReplyToText;
        TSmtpAddress ReplyTo;
        QString UndeliverableText;
        TSmtpAddress Undeliverable;
        std::optional<QString> XMailerChoice;
        QString XMailer;
    } m_callSettings;
};

/// What the summary window after a task shows.
struct SendSummaryDetails {
    int Outcome = 0;  ///< 0 completed, 1 completed with failures, 2 not completed.
    QString TaskName;
    QString SuccessRate;  ///< "80% (8 of 10 recipients)".
    int TaskID = -1;
    bool OfferResend = false;  ///< Offer to send to the failed recipients again now.
    QString SendLogFile;
    QString ProfileName;
    QString RecipientsText;
    QString Subject;
    DateTime CreateDate;
};

class SendingSummaryAlone;

/// The summary window after a task, which the main window shows beside itself (SendSummaryWindows, which
/// ConnectWindows provides). Until then, and in a program of this layer alone, SendingSummaryAlone shows nothing.
class SendingSummaryView {
public:
    using Standby = SendingSummaryAlone;

    virtual ~SendingSummaryView() = default;
    virtual void Show(const SendSummaryDetails& details) = 0;
};

class SendingSummaryAlone : public SendingSummaryView {
public:
    void Show(const SendSummaryDetails&) override {}
};

/// The program's one sending engine.
TdmMailSend& dmMailSend();

/// The character set that a message is sent in: "Unicode" becomes none, none becomes OverrideCharSet, and then,
/// with AlwaysSpecifyCharSet, the locale's own set.
QString CheckCharSetValid(const QString& charset);
QString DefaultCharSetOfLocale();
