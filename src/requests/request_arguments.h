#pragma once

#include "foundation/member_address.h"
#include "foundation/settings/database_settings.h"
#include "foundation/smtp_address.h"
#include "members/processing_error_log.h"
#include "platform/date_time.h"

#include <QString>
#include <QStringList>

#include <optional>

// The arguments that every caller of the subscribe, unsubscribe and modify processing passes. A group is one name,
// a comma list of names, a name meaning all groups ("ALL", "ALL_GROUPS", "ALL GROUPS") or empty.

/// Which results of a request leave a history row.
enum class RequestHistory { None = 0, SuccessOnly = 1, Always = 2 };

struct SubscribeRequest {
    TSmtpAddress Address;
    QString Group;  ///< One name or a comma list; empty lets the settings decide.
    TQVNAddress Details;
    QString Language;          ///< A language's name or code.
    QStringList CustomFields;  ///< Lines of name, "=" and value.
    QString JoinReason;        ///< A change-reason tag, kept with the membership and the pending opt-in.
    DateTime RequestDate;      ///< 0 for now.
    bool IgnoreBlocking = false;
    bool SendAcknowledgements = false;
    bool DoubleOptIn = false;
    RequestSource Source = RequestSource::Member;
    RequestHistory HistoryMode = RequestHistory::Always;
    QString MessageFile;  ///< The saved request message, kept with the membership.
    bool IgnoreGroupLock = false;
    std::optional<RequestGroupAction> WrongGroupAction;  ///< Empty lets the settings decide.
    std::optional<RequestGroupAction> NoGroupAction;
    QString Notes;
    int BounceCount = 0;
    /// This call handles the second or a later name of a group list.
    bool SubsequentGroup = false;
};

struct UnsubscribeRequest {
    QString Group;  ///< Also "Me", which means no group.
    /// "*@" and a domain stands for every member of the domain.
    TSmtpAddress Address;
    TQVNAddress Details;
    QString Language;
    QString JoinReason;
    DateTime RequestDate;
    bool IgnoreBlocking = false;
    bool SendAcknowledgements = false;
    bool DoubleOptIn = false;  ///< Ask the member to confirm instead of removing.
    RequestSource Source = RequestSource::Member;
    RequestHistory HistoryMode = RequestHistory::Always;
    int MemberID = 0;  ///< Above 0: act on this member record, on the first pass only.
    /// A removal from all groups is the administrator's deletion.
    bool AdminRemoval = false;
};

struct ModifyRequest {
    bool UpdateGroups = false;
    bool UpdateDetails = false;
    QString Groups;  ///< "-" means none.
    TSmtpAddress Address;
    TSmtpAddress NewAddress;  ///< May be empty.
    TQVNAddress Details;
    QString JoinReason;
    DateTime RequestDate;
    bool IgnoreBlocking = false;
    bool SendAcknowledgements = false;
    bool DoubleOptIn = false;
    RequestHistory HistoryMode = RequestHistory::Always;
    QString MessageFile;
    bool IgnoreGroupLock = false;
    std::optional<RequestGroupAction> WrongGroupAction;  ///< Empty lets the settings decide.
    int BounceCount = 0;
    QString Language;
    QStringList CustomFields;
    bool SubscribeIfNotFound = false;
    bool RaiseErrors = false;
};

/// The unsubscribe request with the same arguments as a subscribe request.
UnsubscribeRequest ToUnsubscribeRequest(const SubscribeRequest& request);
