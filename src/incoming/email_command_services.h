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

/// What e-mail commands need of the rest of the program. The defaults are the list's own routines, the request
/// handling among them; remote administration and the information advisories answer false and do nothing until the
/// program provides its own object (Provide<EmailCommandServices, ...>).
class EmailCommandServices {
public:
    virtual ~EmailCommandServices() = default;

    /// "UID" and a member ID.
    virtual bool IsMemberReference(const QString& word);
    /// The address of the referenced member; empty when there is none.
    virtual QString MemberReferenceAddress(const QString& word);
    virtual bool GroupExists(const QString& group);
    /// The code of a remote-administration keyword; 0 for a word that is none.
    virtual int RemoteAdminCommandFromName(const QString& word);

    virtual bool ProcessSubscribeOrUnsubscribe(const EmailSubscriptionRequest& request);
    virtual bool ChangeAddress(const TSmtpAddress& oldAddress, const TSmtpAddress& newAddress, bool acknowledge,
                               DateTime date);
    virtual bool PerformRemoteAdminCommand(const RemoteAdminCommandRequest& request);
    virtual void SendSubscriptionInformationAdvisory(const TSmtpAddress& address, const QString& group);
    virtual void SendGroupInformationAdvisory(const TSmtpAddress& address, const QString& group);
    virtual bool SetVacationStatusFromCommand(const TSmtpAddress& address, const QString& argument, bool acknowledge,
                                              DateTime date);
    virtual bool MarkAddressUndeliverable(BounceKind kind, const TSmtpAddress& address, DateTime date);
    virtual bool RecordResponse(const TSmtpAddress& address, const QString& detail, DateTime date);
    virtual bool RecordReadReceipt(const TSmtpAddress& address, DateTime date);
};
