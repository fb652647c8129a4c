#pragma once

#include "foundation/smtp_address.h"
#include "sending/email_server_run.h"
#include "sending/recipient_table.h"
#include "sending/run_observer.h"
#include "sending/sms_address.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Table;

// One SMS delivery through the gateway: recipients are taken from the task's recipient table (or a plain list),
// grouped into posts of up to the gateway's recipients per post, the text personalized for each when asked, posted
// with PostSMSToURL, and every result recorded on the very row that was taken. The run shows no window: its progress
// window watches it through TSmsSendRunView, and it reaches the sending engine through the host that the built-in
// engine's run uses.
//
// The run goes from Start to its end in one call; each post waits for the gateway with events let through, so a pause
// or an abort asked meanwhile takes effect before the next post. A gateway's error answer to a post of several
// recipients fails every row of that post: the gateway did not say which numbers it took.

/// The icons of a recipient's row.
enum class SmsRowIcon { None = -1, Sent = 36, Error = 100, Sending = 141 };

/// One recipient's row of the progress list.
struct TSmsSendRow {
    QString Caption;  ///< The display text: "Name <number>", or the number.
    QString Status;
    SmsRowIcon Icon = SmsRowIcon::None;
};

/// The progress window of a run, or nothing.
class TSmsSendRunView {
public:
    virtual ~TSmsSendRunView() = default;
    /// Rows from first to last were added or changed.
    virtual void RowsChanged(int /*first*/, int /*last*/) {}
    virtual void ProgressChanged(const TEmailServerRunProgress& /*progress*/) {}
    /// The run has ended; ok when any recipient succeeded.
    virtual void Closed(bool /*ok*/) {}
};

struct TSmsSendRunSettings {
    QString PostURL;
    QStringList PostParameters;
    int ErrorMode = 0;  ///< 0 errors are not shown; 1 the sending-error window; 2 also each failed recipient.
    int RecipientsPerPost = 1;
    bool IncludePlusPrefix = false;
    QString CountryCode;  ///< "1" when empty.
    QString Sender;       ///< The reply number.
};

struct TSmsSendRecipients {
    bool FromSendList = false;  ///< From the open recipient table; else the list.
    QStringList List;           ///< Display texts or bare numbers.
    int MaxCount = 0;           ///< 0 or less: no maximum.
    int RecipientCount = 0;     ///< 0: the table's or the list's count.
};

class TSmsSendRun {
public:
    explicit TSmsSendRun(TEmailServerRunHost& host, TSmsSendRunView* view = nullptr);
    ~TSmsSendRun();
    TSmsSendRun(const TSmsSendRun&) = delete;
    TSmsSendRun& operator=(const TSmsSendRun&) = delete;

    void InitializeSettings(const TSmsSendRunSettings& settings);
    void SetRecipients(const TSmsSendRecipients& recipients);
    void SetMessageText(const QString& text, bool personalize);
    void SetPersonalization(const TEmailServerPersonalization& personalization, const TSmtpAddress& sender);

    /// Delivers to the end, or to a pause, an abort or an error.
    void Start();
    bool Done() const { return m_done; }
    bool Result() const { return m_result; }

    /// "Pause Sending" (pauseButton) or "Abort Sending": asks the user, then sets the stop byte; the run stops after
    /// the post under way.
    void RequestStop(bool pauseButton);

    const QList<TSmsSendRow>& Rows() const { return m_rows; }
    bool FromSendList() const { return m_fromSendList; }
    int TakenCount() const { return m_taken; }
    int PostCount() const { return m_posts; }
    int Successes() const { return m_successes; }
    int Failures() const { return m_failures; }
    int TotalPosts() const { return m_totalPosts; }
    const QString& Text() const { return m_text; }

private:
    struct Taken {
        TSmsAddress Address;
        qint64 RecordId = 0;  ///< 0 for an entry of the list.
        QStringList Values;
        int Row = 0;  ///< Its row of the progress list.
    };

    void StartSend();
    void SendPost(QList<Taken>& post);
    std::optional<Taken> TakeRecipient();
    bool SeekPendingRow();
    QString TextFor(const Taken& recipient);
    void RecordSuccess(const Taken& recipient);
    void RecordFailure(const Taken& recipient, const QString& response, bool major);
    /// Rows taken for a post that never went out go back to waiting for the next run.
    void ReturnUnsent(QList<Taken>& post);
    void SetRow(int row, SmsRowIcon icon, const QString& status);
    void RefreshDisplay(bool force = false);
    void Close(bool ok);

    TEmailServerRunHost& m_host;
    TSmsSendRunView* m_view;
    TSmsSendRunSettings m_settings;
    TEmailServerPersonalization m_personalization;
    TSmtpAddress m_sender;

    bool m_fromSendList = false;
    QStringList m_list;
    qsizetype m_listPosition = 0;
    int m_maxCount = 0;
    int m_recipientCount = 0;
    QString m_text;
    bool m_personalize = false;

    int m_recipientsPerPost = 1;
    int m_totalPosts = 0;
    int m_taken = 0;
    int m_posts = 0;
    int m_recipientsDone = 0;
    int m_successes = 0;
    int m_failures = 0;
    double m_secondsPerRecipient = 0;
    DisplayPace m_pace;

    SendListCursors m_cursors;
    bool m_walkStarted = false;

    QList<TSmsSendRow> m_rows;
    bool m_started = false;
    bool m_done = false;
    bool m_result = false;
};
