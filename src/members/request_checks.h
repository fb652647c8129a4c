#pragma once

#include "foundation/smtp_address.h"

#include <QString>

// The two gates of every address that comes in: whether the address is acceptable, and whether its group is known.

/// Why ValidEmailAddressEx refused an address; 1 to 11 are the syntax check's own codes.
enum AddressRefusal {
    kAddressAccepted = 0,
    kExceptionText = 101,
    kBlockedAddress = 102,
    kUnsubscribedBefore = 103,
    kBlockedCountry = 104,
    kBlockedDomain = 105,
    kRemovedAsUndeliverable = 106,
    kUnknownTopLevelDomain = 107,
    kNoAtSign = 110,
};

/// The address check, with the blocking rules when asked. Those for former members apply only with a group, and the
/// blocked countries only with a country. With repair, an address that fails the syntax check but can be corrected
/// is corrected in place and passes, keeping the syntax code in code. Never shows a message.
bool ValidEmailAddressEx(TSmtpAddress& address, bool checkBlocking, const QString& group, const QString& country,
                         int& code, bool repair);
bool ValidEmailAddress(const TSmtpAddress& address, bool checkBlocking, const QString& group = {},
                       const QString& country = {});
/// The same for a text as a dialog's box holds it: a name with the address in angle brackets, an address, or a
/// member reference.
bool ValidEmailAddressText(const QString& text, bool checkBlocking, const QString& group = {},
                           const QString& country = {});
/// The first correction of the address that passes the syntax check, written into the address.
bool CorrectSmtpAddress(TSmtpAddress& address);

/// The sentence of a refusal code.
QString GetEmailErrorCode(int code);
/// "Unknown" for an address that passes with the blocking rules, else the sentence of its refusal.
QString GetEmailErrorText(const TSmtpAddress& address);

/// Who asks CheckGroup.
enum class GroupCheckKind { Subscribe = 1, Unsubscribe = -1, Administrator = 99 };

/// A group of this name exists and is not deleted.
bool SupportedGroup(const QString& group);
/// An unknown or missing group: asks the administrator for one (or only to confirm it), and creates a group chosen
/// or confirmed here unless the member unsubscribes. The chosen name comes back in group, the address as edited.
bool CheckGroup(QString& group, bool showAddress, TSmtpAddress& address, GroupCheckKind kind, bool confirmOnly);
bool CheckGroup(QString& group, GroupCheckKind kind, bool confirmOnly);
/// The text of a group picker: all groups, one group, or with allowList a comma list, each checked in turn. The
/// corrected text is written back.
bool CheckGroupSupported_GroupsCombo(QString& text, bool allowAll, bool allowList, bool confirmOnlyForList);
