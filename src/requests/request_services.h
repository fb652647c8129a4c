#pragma once

#include "foundation/member_address.h"
#include "foundation/smtp_address.h"
#include "platform/date_time.h"

#include <QString>
#include <QStringList>

// What request processing hands to the automated messages of this layer: the acknowledgements, the welcome message
// and the confirmation requests of double opt-in, and the settings of request processing that no other record holds.

/// An acknowledgement of a request's result, with the texts already looked up.
struct RequestAcknowledgement {
    TSmtpAddress Address;
    bool Success = false;
    QString Key;  ///< The name of the text, for the log.
    QString Text;
    QString EnglishText;
    DateTime RequestDate;
    QString Group;
    QString Language;
    TQVNAddress Details;
    QStringList CustomFields;
};

/// Which request a member is asked to confirm.
enum class ConfirmationKind { Unsubscribe = 0, Subscribe = 1 };

/// A confirmation request of double opt-in or opt-out.
struct ConfirmationRequest {
    ConfirmationKind Kind = ConfirmationKind::Subscribe;
    TSmtpAddress Address;
    int MemberId = 0;
    DateTime RequestDate;
    QString JoinReason;
    QStringList CustomFields;
    QString Language;
    TQVNAddress Details;
    QString Group;
};

/// The answer to a confirmation request. A request that could not be sent is not the same as one that does not
/// apply: only in the second case does the request go ahead without confirmation.
enum class ConfirmationResult { NotApplicable, Sent, Failed };

struct WelcomeMessage {
    TSmtpAddress Address;
    QString Group;
    TQVNAddress Details;
    DateTime Date;
    QStringList CustomFields;
    QString Language;
};

/// The settings of request processing that no other record holds.
struct RequestProcessingSettings {
    /// A known member who asks again has its details, custom fields and language brought up to date.
    bool UpdateFieldsOfOldEntry = true;
    /// A member's own unsubscribe request for an address that is no member still blocks it later.
    bool AddFailedUnsubscribesToRemovedList = false;
};

/// How the last subscribe request ended: its history code (SubscribeFailedAlreadyInGroup and
/// SubscribeFailedAlreadyInList say that the address is a member already), or 0 when it was ignored before it began.
struct LastSubscribeOutcome {
    int HistoryCode = 0;
};

/// Set while the history page adds removed members back: their old details then stay in the removed list.
struct RemovedMembersReAdding {
    bool Active = false;
};
