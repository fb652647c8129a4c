#pragma once

#include "foundation/smtp_address.h"

#include <QString>

#include <functional>

// Why a subscribe, unsubscribe or modify request could not be carried out. The processing-error rows keep these
// numbers in FailureCode, so they never change.

/// The failure codes, by their position in the table of texts.
namespace ProcessingFailure {
inline constexpr int None = 0;  ///< No failure of a request: an unexpected error.
inline constexpr int ModifyAddressNotFound = 1;
inline constexpr int NewAddressInvalid = 2;
inline constexpr int SubscribeGroupInvalid = 3;
inline constexpr int RemoveAddressNotFound = 4;
inline constexpr int AddressHasBlockedText = 5;
inline constexpr int SubscribeAddressInvalid = 6;
inline constexpr int AddressBlocked = 7;
inline constexpr int UnsubscribeGroupInvalid = 8;
inline constexpr int AddressUnsubscribed = 9;
inline constexpr int AddressNotInGroup = 10;
inline constexpr int CountryBlocked = 11;
inline constexpr int GroupLocked = 12;
inline constexpr int InvalidListMessage = 13;
inline constexpr int AddressHasExceptionText = 14;
inline constexpr int BlockedByAdministrator = 15;
inline constexpr int DomainBlocked = 16;
inline constexpr int PreviouslyUndeliverable = 17;
inline constexpr int DomainNotFound = 18;
inline constexpr int AlreadyInGroup = 19;
inline constexpr int InvalidTopLevelDomain = 20;
inline constexpr int NoSubscribeGroup = 21;
inline constexpr int NoUnsubscribeGroup = 22;
inline constexpr int AlreadyInList = 23;
}  // namespace ProcessingFailure

/// The short text of the grid's "Error" column; "Unknown Error" for a code that is not one of ours.
QString GetFailureCodeText(int code);

/// The whole sentence, for the history and reports. The detail is the group name for the group codes and the new
/// address for an invalid new address; other codes ignore it.
QString GetFailureDescription(int code, const QString& address, const QString& detail);
