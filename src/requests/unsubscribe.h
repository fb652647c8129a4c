#pragma once

#include "requests/request_arguments.h"

#include <QString>

// Leaving groups on request: one address, a list of groups, or every member of a domain. Refusals never raise: the
// result is false, and LastResultText() says why.

/// True when at least one removal, or one opt-out request, succeeded. While members may share an address, every
/// record of the address in the group is removed, one pass each.
bool ProcessUnsubscribe(const UnsubscribeRequest& request);

/// One address and one group, or all groups. A repeat pass is one over a further record of the same address: it
/// records nothing when it finds none.
bool ProcessUnsubscribePass(const UnsubscribeRequest& request, bool repeatPass);

/// The administrator's removal of an address from every group, as imports of unsubscribers do it.
bool UnsubscribeFromAllGroups(const TSmtpAddress& address, const TQVNAddress& details, const QString& joinReason,
                              bool ignoreBlocking, RequestHistory history);

/// The administrator's unsubscription of the current member from every group, as the removal of a member with the
/// reason "Member Unsubscribed" asks for it: the member leaves with its history and its row in the removed list, and
/// gets the acknowledgement and the opt-out request that the settings give an administrator's entries.
bool UnsubscribeCurrentMemberFromAllGroups();
