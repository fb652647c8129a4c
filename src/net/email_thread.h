#pragma once

#include "net/dns_resolver.h"
#include "net/session_message.h"
#include "net/smtp_client.h"
#include "platform/clock.h"
#include "platform/date_time.h"

#include <QStringList>

#include <memory>

// One SMTP session of the built-in delivery engine, and what it shares with the engine that owns it.

enum class TContentType { ctHTML, ctPlainText, ctMultiPart };
enum class TServerAction { Manual, SendMail, ValidateMail };
enum class TSendStyle { Progressive, Selective };
enum class THostType { htInternal, htExternal };
enum class TAuthType { atAuthNone, atAuthPlain, atAuthLogin, atAuthCramMD5, atAuthAutoDetect };
enum class TValidateType { FullMXValidate, DomainValidateOnly };

/// Result codes that the sessions report besides the servers' replies and the socket errors.
enum EmailResult : int {
    kOpenOk = -100,
    kConnectOk = -110,
    kMailFromOk = -120,
    kRcptOk = -130,
    kMailSentOk = -140,
    kQuitOk = -150,
    kMxRetryComplete = -612,
    kRcRetryComplete = -613,
    kRcptFailed = 604,
    kMailFromFailed = 605,
    kQuitFailed = 606,
    kDataFailed = 607,
    kDnsNotResponding = 609,
    kConnectFailed = 610,
    kHeloFailed = 611,
    kAuthFailed = 612,
    kAddressError = 615,
    kDnsInvalidHost = 671,
    kDnsWindowError = 672,
    kDnsStartFailed = 673,
};

/// The recipient text of a session whose message has several recipients, all in its copy lists. It is never a real
/// address, and a session never names it to a server.
inline constexpr char kPlaceholderRecipient[] = "undisclosed-recipients@placeholder.invalid";

/// What the owner may change for one recipient before its message goes out.
struct TPrepareData {
    QString HeaderTo;
    QString HeaderCC;
    QString Subject;
    QString MultiPartHeader;
    QString ExtraHeader;
    QStringList Body;
    TContentType ContentType = TContentType::ctPlainText;
    QStringList Cc;
    QStringList BCc;
};

/// The cells that the engine and all its sessions share. The program has one thread, so they need no lock.
struct TEmailRunShared {
    QStringList Recipients;  ///< Line n belongs to session n.
    QStringList Body;
    QString Subject;
    QStringList Dns;
    int Cursor = 0;  ///< The next line of Recipients for a Progressive session.
    bool DomainCheckByMx = false;
    TValidateType ValidateType = TValidateType::FullMXValidate;
    TPriorityType Priority = TPriorityType::ptNormal;
    TAuthType AuthType = TAuthType::atAuthNone;
    TContentType ContentType = TContentType::ctPlainText;
};

/// How a session's client reaches its server and what it writes.
struct TEmailClientSettings {
    QString Host;
    QString Port = "smtp";
    bool UseSsl = false;
    QString Signon;
    QString From;        ///< The envelope sender.
    QString HeaderFrom;  ///< The From header.
    QString MultiPartHeader;
    QString CharSet = "iso-8859-1";
    QString XMailer;
    QString ExtraHeader;
    bool RequestReadReceipt = false;
    QString Username;
    QString Password;
    QStringList Attachments;
    std::chrono::milliseconds Timeout = std::chrono::seconds(60);
};

/// The engine as its sessions see it: the events it passes on, and the session's end.
class TEmailThreadOwner {
public:
    virtual ~TEmailThreadOwner() = default;
    virtual void EMailProcessed(int mailIndex, const QString& recipient, int code, int mxIndex, int rcIndex,
                                const QString& host) = 0;
    virtual bool HasPrepareData() const { return false; }
    virtual void PrepareData(int /*mailIndex*/, TPrepareData& /*data*/) {}
    virtual void DisplayMsg(int /*mailIndex*/, const QString& /*text*/) {}
    virtual void EMailValid(int /*mailIndex*/) {}
    virtual void EmailMailFrom(int /*mailIndex*/) {}
    virtual void EmailConnected(int /*mailIndex*/) {}
    virtual void EmailSent(int /*mailIndex*/) {}
    virtual void EmailQuit(int /*mailIndex*/) {}
    virtual void SendRetry(int /*mailIndex*/, const QString& /*reSendType*/) {}
    /// The session is being freed; the owner counts its live sessions.
    virtual void SessionFreed(int /*mailIndex*/) {}
};

/// One SMTP session: takes a recipient, finds the host (the recipient's mail exchangers, or the relay), runs the
/// dialogue and reports every step and failure to its owner. Not a thread: everything comes through the event loop.
/// The owner must not free a session from inside one of its events; it frees it on a later turn (its sweep).
class TEmailThread {
public:
    /// Raises EError "File not found '...'" for an attachment that holds no "%" and names no file.
    TEmailThread(int mailIndex, TEmailThreadOwner& owner, TEmailRunShared& run, TEmailClientSettings settings);
    ~TEmailThread();
    TEmailThread(const TEmailThread&) = delete;
    TEmailThread& operator=(const TEmailThread&) = delete;

    TServerAction Action = TServerAction::SendMail;
    TSendStyle Style = TSendStyle::Progressive;
    THostType HostType = THostType::htInternal;
    bool OnlyConnectOnce = false;

    void NextRecipient();
    void StartRecipient(const QString& text);
    void LookUpDomain(const QString& text, int mailIndex);
    void TryNextMx();
    void MailFrom();
    void RcptTo();
    void Quit();
    void Abort();

    int MailIndex() const { return m_mailIndex; }
    QString Recipient() const { return m_recipient; }
    int MxIndex() const { return m_mxIndex; }
    int RcIndex() const { return m_rcIndex; }
    void ResetRetryCounters() { m_mxIndex = m_rcIndex = 0; }
    bool Finished() const { return m_finished; }
    void SetFinished() { m_finished = true; }
    bool Running() const { return m_running; }
    bool DnsBusy() const { return m_dnsBusy; }
    int LastError() const { return m_lastError; }
    DateTime ActivityTime() const { return m_activity; }
    /// Milliseconds since the session last heard from its server or started a step; on the tick count, so that a
    /// clock that is set or stopped does not change time-outs.
    qint64 IdleMilliseconds() const { return TickCount() - m_activityTick; }
    /// Whole seconds since the current recipient was started.
    int ElapsedSeconds() const;
    QStringList Exchangers() const { return m_exchangers; }
    QString Host() const { return m_settings.Host; }
    TEmailClientSettings& Settings() { return m_settings; }
    SmtpClient& Client() { return *m_client; }

private:
    void TakeRecipient();
    void StartHost();
    void OnDnsDone(const DnsAnswer& answer);
    void StartSmtp();
    void Connect();
    void OnRequestDone(SmtpRequest request, int error);
    void Report(int code);
    void PrepareData();
    QByteArray MessageText() const;
    void SendData();
    QString Domain() const { return ExtractRecipientDomainOf(m_recipient); }
    static QString ExtractRecipientDomainOf(const QString& text);
    void ConfigureClient();

    int m_mailIndex;
    TEmailThreadOwner& m_owner;
    TEmailRunShared& m_run;
    TEmailClientSettings m_settings;
    SmtpClient* m_client;  ///< Freed by hand: a kept relay connection says QUIT first.
    DnsResolver m_dns;
    bool m_resolvingHost = false;  ///< The look-up under way is of the host's addresses, not of the domain.
    bool m_domainCheck = false;

    QString m_recipient;
    QString m_headerTo;
    QString m_headerCc;
    QString m_subject;
    QString m_multiPartHeader;
    QString m_extraHeader;
    TContentType m_contentType;
    QStringList m_lines;
    QStringList m_cc;
    QStringList m_bcc;
    QStringList m_rcptList;
    QStringList m_exchangers;
    int m_mxIndex = 0;
    int m_rcIndex = 0;
    int m_lastError = 0;
    bool m_dnsBusy = false;
    bool m_finished = false;
    bool m_running = false;
    DateTime m_start;
    DateTime m_activity;
    qint64 m_startTick = -1;
    qint64 m_activityTick = 0;
};
