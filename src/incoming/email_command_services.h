#pragma once

#include "foundation/smtp_address.h"
#include "members/bounces.h"
#include "platform/date_time.h"

#include <QString>
#include <QStringList>

#include <functional>

/// The whole of the message that a command line came from, for remote commands that work on it.
struct CommandMessageDetails {
    QString Subject;
    QString Body;             ///< The plain text.
    QString HtmlBody;         ///< Empty for a plain message.
    QStringList Attachments;  ///< File names.
    TSmtpAddress Sender;
};
using CommandMessageSource = std::function<CommandMessageDetails()>;

/// A subscribe or unsubscribe asked for by e-mail.
struct EmailSubscriptionRequest {
    bool Subscribe = true;
    QString Group;  ///< Empty, a name, a comma list or an "all" name.
    TSmtpAddress Address;
    QString ChangeReason;
    DateTime Date;
    bool SendAcknowledgements = true;
    bool AllowDoubleOptIn = true;
    QString DetailsText;  ///< The caller's text, passed on unchanged.
};

/// A remote-administration command. Sender is whose rights are checked and who gets the reply.
struct RemoteAdminCommandRequest {
    bool FromScript = false;
    int Code = 0;
    QString Argument;
    QString Password;
    QString AddressText;  ///< The address that the line named.
    QStringList BodyLines;
    TSmtpAddress Sender;
    bool Silent = false;
    CommandMessageSource MessageDetails;  ///< May be empty.
};

/// What e-mail commands carry out: the member references and groups of the open list, the requests, remote
/// administration and the information advisories. ListCommandServices is the program's, which ConnectLayers provides.
class EmailCommandServices {
public:
    virtual ~EmailCommandServices() = default;

    /// "UID" and a member ID.
    virtual bool IsMemberReference(const QString& word) = 0;
    /// The address of the referenced member; empty when there is none.
    virtual QString MemberReferenceAddress(const QString& word) = 0;
    virtual bool GroupExists(const QString& group) = 0;
    /// The code of a remote-administration keyword; 0 for a word that is none.
    virtual int RemoteAdminCommandFromName(const QString& word) = 0;

    virtual bool ProcessSubscribeOrUnsubscribe(const EmailSubscriptionRequest& request) = 0;
    virtual bool ChangeAddress(const TSmtpAddress& oldAddress, const TSmtpAddress& newAddress, bool acknowledge,
                               DateTime date) = 0;
    virtual bool PerformRemoteAdminCommand(const RemoteAdminCommandRequest& request) = 0;
    virtual void SendSubscriptionInformationAdvisory(const TSmtpAddress& address, const QString& group) = 0;
    virtual void SendGroupInformationAdvisory(const TSmtpAddress& address, const QString& group) = 0;
    virtual bool SetVacationStatusFromCommand(const TSmtpAddress& address, const QString& argument, bool acknowledge,
                                              DateTime date) = 0;
    virtual bool MarkAddressUndeliverable(BounceKind kind, const TSmtpAddress& address, DateTime date) = 0;
    virtual bool RecordResponse(const TSmtpAddress& address, const QString& detail, DateTime date) = 0;
    virtual bool RecordReadReceipt(const TSmtpAddress& address, DateTime date) = 0;
};

class RetrievalHost;

/// The program's answers: the open list's routines for each command, and remote administration, whose member list's
/// mail, backup and status report come from the retrieval's host.
class ListCommandServices : public EmailCommandServices {
public:
    explicit ListCommandServices(RetrievalHost& host) : m_host(host) {}

    bool IsMemberReference(const QString& word) override;
    QString MemberReferenceAddress(const QString& word) override;
    bool GroupExists(const QString& group) override;
    int RemoteAdminCommandFromName(const QString& word) override;
    bool ProcessSubscribeOrUnsubscribe(const EmailSubscriptionRequest& request) override;
    bool ChangeAddress(const TSmtpAddress& oldAddress, const TSmtpAddress& newAddress, bool acknowledge,
                       DateTime date) override;
    bool PerformRemoteAdminCommand(const RemoteAdminCommandRequest& request) override;
    void SendSubscriptionInformationAdvisory(const TSmtpAddress& address, const QString& group) override;
    void SendGroupInformationAdvisory(const TSmtpAddress& address, const QString& group) override;
    bool SetVacationStatusFromCommand(const TSmtpAddress& address, const QString& argument, bool acknowledge,
                                      DateTime date) override;
    bool MarkAddressUndeliverable(BounceKind kind, const TSmtpAddress& address, DateTime date) override;
    bool RecordResponse(const TSmtpAddress& address, const QString& detail, DateTime date) override;
    bool RecordReadReceipt(const TSmtpAddress& address, DateTime date) override;

private:
    RetrievalHost& m_host;
};
