#pragma once

#include "foundation/errors.h"
#include "net/email_thread.h"
#include "platform/date_time.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

// The built-in delivery engine: a set of SMTP sessions that run side by side on the program's one thread, each
// handed one recipient at a time. It delivers straight to each recipient's mail exchangers, or relays through one
// or more servers in turn, and it can check addresses without sending. Every step and result is told to its
// events; the engine itself decides nothing about retries or records anything.

class TEmailServerException : public EError {
public:
    using EError::EError;
};

/// What the engine tells its user. The session events are those of TEmailThreadOwner; their mail index is the
/// session's number.
class TEmailServerEvents : public TEmailThreadOwner {
public:
    /// Once, shortly after the last session has ended.
    virtual void Finished(bool /*aborted*/) {}
};

/// Result code of the engine when the user stops every session.
inline constexpr int kUserAborted = 608;

/// The text of a result code: a step, a server's reply, an engine or a socket failure; "Error #" and the number for
/// any other.
QString GetErrorText(int code);
/// A result after which the recipient will not be reached by trying again; a time-out counts by the flag.
bool IsPermanentError(int code, bool timeOutsArePermanent);
/// A result that says the whole run is in trouble, not this recipient.
bool IsFatalError(int code);

class TEmailServer {
public:
    explicit TEmailServer(TEmailServerEvents& events);
    ~TEmailServer();
    TEmailServer(const TEmailServer&) = delete;
    TEmailServer& operator=(const TEmailServer&) = delete;

    // Settings that a run must not see changing: each setter raises TEmailServerException "Component is still
    // busy" while a run is under way.

    int Connections() const { return m_connections; }
    void SetConnections(int value);  ///< 0 or less is taken as 1.
    int TimeOut() const { return m_timeOut; }
    void SetTimeOut(int seconds);  ///< 0 or less is taken as 60.
    bool TimeOutEnable() const { return m_timeOutEnable; }
    void SetTimeOutEnable(bool value);
    const QStringList& Recipients() const { return m_run.Recipients; }
    void SetRecipients(const QStringList& lines);
    /// The line of one session, which its owner may change at any time: it is read when the session starts.
    void SetRecipientLine(int index, const QString& text);
    const QStringList& Body() const { return m_run.Body; }
    void SetBody(const QStringList& lines);
    QString Subject() const { return m_run.Subject; }
    void SetSubject(const QString& text);
    QString MultiPartHeader() const { return m_multiPartHeader; }
    void SetMultiPartHeader(const QString& text);
    const QStringList& Attachments() const { return m_attachments; }
    void SetAttachments(const QStringList& files);
    const QStringList& HtmlGraphicFiles() const { return m_htmlGraphicFiles; }
    void SetHtmlGraphicFiles(const QStringList& files);
    TServerAction ServerAction() const { return m_serverAction; }
    void SetServerAction(TServerAction value);
    TPriorityType Priority() const { return m_run.Priority; }
    void SetPriority(TPriorityType value);
    TSendStyle SendStyle() const { return m_sendStyle; }
    void SetSendStyle(TSendStyle value);
    THostType HostType() const { return m_hostType; }
    void SetHostType(THostType value);
    TAuthType AuthType() const { return m_run.AuthType; }
    void SetAuthType(TAuthType value);
    QString Dns() const { return m_dns; }
    void SetDns(const QString& servers);  ///< Addresses separated by blanks; kept trimmed.

    // Settings read when a run starts.

    QString Signon;      ///< The name in HELO and EHLO; empty: the local host name.
    QString From;        ///< The envelope sender, a bare address.
    QString HeaderFrom;  ///< The From header: name and address in angle brackets.
    /// Comma lists parallel to the relay hosts when there are several; "-" stands for none.
    QString Username;
    QString Password;
    bool RequestReadReceipt = false;
    QString CharSet = "iso-8859-1";
    QString XMailer = "Microsoft Outlook Express 6.00.2600.0000";
    QString ExtraHeader;
    TContentType ContentType = TContentType::ctPlainText;
    /// One relay host, or several separated by commas that the sessions take in turn.
    QString Host;
    QString Port = "smtp";
    /// Relay only: the connection stays open after each message instead of ending with QUIT.
    bool OnlyConnectOnce = false;
    TValidateType ValidateType = TValidateType::FullMXValidate;
    /// Domain checks ask for MX records rather than addresses.
    bool DomainCheckByMx = false;

    bool Busy() const { return m_busy; }
    bool Aborted() const { return m_aborted; }
    /// The sessions still alive.
    int LiveSessions() const { return m_live; }
    /// Slots of the run: a freed session leaves its slot empty.
    int SessionCount() const { return static_cast<int>(m_slots.size()); }
    TEmailThread* Session(int mailIndex) const;

    /// Raises TEmailServerException without a sender or a DNS server, or EError for an attachment that does not
    /// exist; the engine is then idle again.
    int StartRun();
    /// Stops every session; each live one is told 608 first. The run then ends as usual.
    void AbortAll();

    // One session, by its number. Failures of these are left to the session's time-out.

    /// Starts the session on its line of Recipients, with the component's sender, subject and multipart header.
    void SendToRecipient(int mailIndex, bool abortFirst);
    /// Checks the session's recipient: its domain, or RCPT on the open connection.
    void ValidateRecipient(int mailIndex);
    void RetryNextMx(int mailIndex);
    void ResetRetryCounters(int mailIndex);
    void AbortSession(int mailIndex);
    void SetSessionFinished(int mailIndex);
    void ContinueWithMailFrom(int mailIndex);
    /// The seconds on the session's current recipient; 0 for an empty slot.
    int GetSessionSeconds(int mailIndex) const;
    /// The sender of this session's message: set from inside its PrepareData, it goes into this message.
    void SetSessionSender(int mailIndex, const QString& from, const QString& headerFrom);

    /// The machine's first or second DNS server; empty when there is none.
    static QString GetSystemDnsServer(int n);

private:
    class SessionLink;

    void CheckIdle() const;
    void CreateSessions();
    void Sweep();
    void FreeSession(int slot, bool abort);
    void OnCompletion();
    void DeleteRetired();

    TEmailServerEvents& m_events;
    TEmailRunShared m_run;
    int m_connections = 1;
    int m_timeOut = 60;
    bool m_timeOutEnable = true;
    QString m_multiPartHeader;
    QStringList m_attachments;
    QStringList m_htmlGraphicFiles;
    TServerAction m_serverAction = TServerAction::SendMail;
    TSendStyle m_sendStyle = TSendStyle::Progressive;
    THostType m_hostType = THostType::htInternal;
    QString m_dns;

    bool m_busy = false;
    bool m_aborted = false;
    bool m_allFinished = false;
    int m_live = 0;
    int m_rotation = 0;
    DateTime m_startTime;

    struct Slot {
        std::unique_ptr<SessionLink> Link;
        std::unique_ptr<TEmailThread> Session;
    };
    std::vector<Slot> m_slots;
    /// Freed sessions wait here for the next turn of the event loop: one may be inside its own event.
    std::vector<Slot> m_retired;
    QObject m_context;
    QTimer m_completion;
    QTimer m_sweep;
};
