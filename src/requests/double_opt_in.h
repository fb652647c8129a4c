#pragma once

#include "foundation/smtp_address.h"
#include "members/vacation.h"
#include "platform/date_time.h"
#include "requests/request_services.h"

#include <QString>

class RequestHost;

// Double opt-in: a subscribe or unsubscribe request waits in the pending table until the member answers the
// confirmation request that it sent. The reply's subject keeps the tag "(QVN-ID:<ID>)", the ID being the row's
// Index. The same table holds one row for each member on vacation, with its expiry (members/vacation.h keeps those
// rows: SetVacationExpiryDate, DeleteVacationPendingRow).

/// The Action of a pending row. Stored; keep the values.
enum class TPendingAction { Unsubscribe = -1, Subscribe = 1, Vacation = -3 };

/// Records the request (a repeated one keeps its row and ID) and queues its confirmation request. NotApplicable
/// when double opt is off for the group or the address never gets automated messages (the host's never-send list), and
/// nothing is recorded.
ConfirmationResult RequestDoubleOptConfirmation(RequestHost& host, const ConfirmationRequest& request);

/// A reply whose subject carries the tag; true when it was matched, or had been matched before. The stored copy of
/// the reply, when there is one, is kept with the membership it completes.
bool ProcessConfirmationReponse(const QString& subject, const QString& storedMessageFile);
/// Carries out the request of that ID. True also for an ID that was issued and completed before; false for one
/// that was never issued, and for a row that is no confirmation request.
bool ProcessConfirmationByID(int id, const QString& storedMessageFile = {});
/// Sends the request of the pending table's current row again; the default request file serves when the group has
/// none.
void ResendDoubleOptConfirmation(bool showPrompts, bool asReminder);

/// Daily: deletes requests older than DeleteOldOptIns days and reminds, once, those older than RemindOldOptIns.
void ProcessOldDoubleOptRequests();

/// The end of the member's vacation; 0 when it has none.
DateTime GetVacationExpiryDate(int memberId);
/// The member's pending rows, or its vacation row alone.
void DeletePendingRecordsOfMember(int memberId, bool onlyVacation);
/// Daily: switches off the vacations that end today or ended before.
void ProcessExpiredVacations();
