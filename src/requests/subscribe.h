#pragma once

#include "requests/request_arguments.h"

#include <QString>

// Joining a group on request. Every source of a subscription comes here: mail commands and confirmation replies, web
// forms, auto-responder rules, imports, members' posts and the administrator's reprocessing. A refused request never
// raises: the result is false, and LastResultText() says why.

/// True when the member was added or a confirmation request went out.
bool ProcessSubscribe(const SubscribeRequest& request);

/// A subscribe request, or with isSubscribe false the unsubscribe request of the same arguments.
bool ProcessSubscribeOrUnsubscribe(bool isSubscribe, const SubscribeRequest& request);

/// Asks the administrator whether the address may join the group; true on Yes.
bool ConfirmSubscription(const TSmtpAddress& address, const QString& group);

/// Counts one more request of the current membership row to join its group. Errors are ignored.
void IncrementSubscribeCount();

/// Brings back into the current member what the removed-members list kept of the address: details, custom fields,
/// language and full name, each only where it holds something. False when there is nothing, and on any error.
bool RestoreRemovedMemberDetails(const QString& address);
/// Whether the removed-members list keeps anything of the address. False on any error.
bool HasRemovedMemberDetails(const QString& address);
