#pragma once

#include "foundation/mail_records.h"
#include "foundation/smtp_address.h"
#include "net/mime_composer.h"
#include "sending/email_server_run.h"
#include "sending/recipient_table.h"
#include "sending/sending_profile.h"

#include <QStringList>

#include <memory>
#include <optional>

class Table;

// One delivery through Amazon SES: the recipients are taken one at a time, or up to 50 into one message, each
// message is built (per recipient when the message is personalized), held back as the account's send rate demands
// and posted through the SES client, and each result is written to the very rows that the message went to. It shows
// no window and reports to the same observer as the built-in engine's run (TEmailServerRunView), through the same
// host (TEmailServerRunHost) for the send log, the counters, the stop byte and the countdown.
//
// Rows are found through the recipient table's BySendStatus index: the next row waiting is the first with status 0
// in table order, whatever was sent before it. A row taken for a message that is never posted (a pause or abort in
// the countdown, an error while the message is built) goes back to status 0 and batch 0, and off the attempted and
// period counts, so that the task can go on with it later. A row's personalization values are read from that row,
// never looked up by address, which a list that allows duplicates would answer with another row's values.

struct TAmazonSesRunSettings {
    TAmazonApiSettings Amazon;
    TSmtpAddress Sender;
    TSendingSignature Signature;
    int ErrorMode = 0;  ///< 0 errors are not shown; 1 through the sending-error window; 2 as plain error boxes.
};

struct TAmazonSesRecipients {
    bool FromSendList = false;  ///< From the open recipient table; else the list below.
    QStringList List;
    QStringList FixedTo;
    QStringList FixedCc;
    QStringList FixedBcc;
    int MaxCount = 0;           ///< 0 or less: no maximum.
    int RecipientCount = 0;     ///< 0: every row or entry.
    int RecipientPosition = 2;  ///< 0 To, 1 Cc, 2 Bcc.
    int RecipientsPerMessage = 1;
};

/// The most recipients that one message to the service may carry.
inline constexpr int kSesMostRecipientsPerMessage = 50;

class TAmazonSesRun {
public:
    explicit TAmazonSesRun(TEmailServerRunHost& host, TEmailServerRunView* view = nullptr);
    ~TAmazonSesRun();
    TAmazonSesRun(const TAmazonSesRun&) = delete;
    TAmazonSesRun& operator=(const TAmazonSesRun&) = delete;

    /// The composer of the bodies, for its character set.
    TEmailServerMime& Composer() { return m_composer; }

    void InitializeSettings(const TAmazonSesRunSettings& settings);
    void SetRecipients(const TAmazonSesRecipients& recipients);
    void SetPersonalization(const TEmailServerPersonalization& personalization);
    /// Raises EError "Cannot attach file, ..." for a file that the service refuses.
    void SetMessage(const TVtMessage& message, const QStringList& attachments, bool personalize);

    /// Runs the whole delivery, letting events through, and tells the view when it has ended.
    void Start();
    bool Done() const { return m_done; }
    bool Result() const { return m_result; }

    /// "Pause Sending" (pauseButton, where pausing is allowed) or "Abort Sending": asks, then sets the stop byte.
    void RequestStop(bool pauseButton);

    const QList<TEmailServerRunRow>& Rows() const { return m_rows; }
    int Successes() const { return m_successes; }
    int Failures() const { return m_failures; }
    int MessagesDone() const { return m_messagesDone; }
    int TakenCount() const { return m_taken; }
    int TotalMessages() const { return m_totalMessages; }
    int RecipientCount() const { return m_recipientCount; }
    bool FromSendList() const { return m_fromSendList; }

private:
    struct Taken {
        QString Text;  ///< "Name <address>" or the address.
        QString Address;
        qint64 RowId = 0;  ///< 0 for an entry of the plain list.
        QStringList Values;
    };
    struct Batch {
        int Id = 0;
        QList<Taken> Recipients;
        int FixedCount = 0;
        QStringList To;
        QStringList Cc;
        QStringList Bcc;
    };
    struct Built {
        QByteArray Body;
        QString Boundary;
        QString ContentType;  ///< Empty for multipart/mixed.
        QString ContentTransferEncoding;
    };

    void StartSend();
    bool SendNextMessage();
    std::optional<Taken> GetNextRecipient(int batchId, bool peek);
    void ReturnBatch(const Batch& batch);
    Built BuildEmailMultipartBody(const QString& html, const QString& plain, const QStringList& pictures,
                                  const QStringList& attachments);
    void RecordResult(const Batch& batch, int row, bool ok, const QString& response);
    void OpenTable();
    void RefreshDisplay(bool force = false);
    void NotifyRow(int row);
    void Close(bool ok);
    bool Stopped() const;

    TEmailServerRunHost& m_host;
    TEmailServerRunView* m_view;
    TEmailServerMime m_composer;

    TAmazonApiSettings m_amazon;
    TSmtpAddress m_sender;
    TSendingSignature m_signature;
    int m_errorMode = 0;

    bool m_fromSendList = false;
    QStringList m_list;
    QStringList m_fixedTo;
    QStringList m_fixedCc;
    QStringList m_fixedBcc;
    int m_maxCount = 0;
    int m_recipientCount = 0;
    int m_recipientPosition = 0;
    int m_recipientsPerMessage = 1;
    TEmailServerPersonalization m_personalization;

    TVtMessage m_message;
    QString m_plainText;
    bool m_personalize = false;
    QStringList m_attachmentEntries;
    QStringList m_files;
    QStringList m_pictures;
    bool m_attachmentsPersonalized = false;
    Built m_prepared;

    int m_totalMessages = 0;
    int m_taken = 0;
    int m_messagesDone = 0;
    int m_successes = 0;
    int m_failures = 0;
    int m_messageNumber = 0;
    DisplayPace m_pace;

    SendListCursors m_cursors;

    QList<TEmailServerRunRow> m_rows;
    bool m_started = false;
    bool m_done = false;
    bool m_result = false;
};
