#pragma once

#include "foundation/member_address.h"
#include "foundation/settings/failure_types.h"
#include "foundation/smtp_address.h"
#include "platform/date_time.h"

#include <QString>
#include <QStringList>

/// Who made a request that failed. The error log stores the action by it.
enum class RequestSource { Member = 0, Administrator = 1, Import = 2 };

/// The action of a message that could not be processed at all.
inline constexpr int kUnprocessedMessageAction = -111;

/// A request that could not be carried out, for the processing-error log.
struct ProcessingErrorEntry {
    int Action = 0;  ///< A RequestKind, or another action stored as it is.
    RequestSource Source = RequestSource::Member;
    TSmtpAddress Address;
    bool AllowDuplicates = false;
    QString Details;
    int FailureCode = 0;
    QString MessageFileName;  ///< A copy of the message that carried the request; empty for none.
    DateTime Date;            ///< Before day 1: now.
    QString Group;
    const QStringList* CustomFields = nullptr;
    QString Language;  ///< A language's name or code.
    TQVNAddress AddressFields;
};

/// The action as the log stores it: subscribe 100 to 102, unsubscribe 120 and 121, update 140 and 141 by source.
int StoredErrorAction(int action, RequestSource source);

/// Keeps the request as a row of the processing errors, unless its address is empty or, without AllowDuplicates, the
/// same action for the same address and group is logged already. Never raises.
void AddToErrorLog(const ProcessingErrorEntry& entry);

/// A retrieved message that no handler could process.
void AddUnprocessedMessageErrorLog(const QString& messageFileName, const TSmtpAddress& address, const QString& group,
                                   const QStringList* customFields, const QString& details, DateTime date);
