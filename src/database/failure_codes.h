#pragma once

#include "foundation/smtp_address.h"

#include <QString>

#include <functional>

// Why a subscribe, unsubscribe or modify request could not be carried out. The processing-error rows keep these
// numbers in FailureCode, so they never change.

/// The reason why the address check turns an address down. The check lives above the list; until it is connected,
/// every address reads as "Unknown".
struct FailureReasonSource {
    std::function<QString(const TSmtpAddress& address)> InvalidAddressReason;
};

/// The short text of the grid's "Error" column; "Unknown Error" for a code that is not one of ours.
QString GetFailureCodeText(int code);

/// The whole sentence, for the history and reports. The detail is the group name for the group codes and the new
/// address for an invalid new address; other codes ignore it.
QString GetFailureDescription(int code, const QString& address, const QString& detail);
