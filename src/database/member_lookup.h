#pragma once

#include "foundation/member_address.h"
#include "foundation/smtp_address.h"

#include <QString>

class Table;

// Finding members: by address, by ID, by member reference, by mobile number and by name. A look-up that finds its
// row makes it the current row of the cursor named; a miss leaves the cursor where it was. Look-ups never raise.
//
// Look-ups on tblMain move the member grid; those on tblMain_LookUp do not. With unfilter, a look-up that misses
// on a filtered cursor switches the filter off and tries again; the filter then stays off, so that the row found
// is still the current one.

/// Which fields an address look-up compares. Names count only while several members may share an address.
enum class AddressMatch {
    EmailOnly = 0,
    EmailAndName = 1,           ///< The address with the name, then with an empty name.
    EmailAndNameThenEmail = 2,  ///< As EmailAndName, and then the address alone.
};

/// The common rule of the address look-ups, on any cursor that has an address field and a name field.
bool LocateEmailAddress(Table& table, const QString& emailField, const QString& nameField, bool unfilter,
                        AddressMatch mode, const TSmtpAddress& address);

bool LocateMemberByAddress(const TSmtpAddress& address, AddressMatch mode = AddressMatch::EmailAndNameThenEmail,
                           bool unfilter = true);
/// The same on tblMain_LookUp.
bool LookUpMemberByAddress(const TSmtpAddress& address, AddressMatch mode = AddressMatch::EmailAndNameThenEmail,
                           bool unfilter = true);

bool LocateMemberByID(int memberId, bool unfilter = true);
bool LookUpMemberByID(int memberId, bool unfilter = true);
/// The member of a reference such as "UID15001", with the filter switched off when needed.
bool LocateMemberByUID(const QString& text);
/// The member whose MobileRaw is the number.
bool LocateMobilePhone(const QString& number, bool unfilter);
/// A member by full name, told apart from namesakes by company, city or street address.
bool LocateByFullNameAndDetails(const QString& fullName, const TQVNAddress& details);
/// The sent-message log row with the ID, with that cursor's filter switched off.
bool LocateSentMessage(int sentLogId);

/// The ID of the member with the address, found on tblMain_LookUp; -1 when there is none.
int GetMemberIDOfAddress(const TSmtpAddress& address);
/// "UID" and the member's ID. For an address that is no member: with fallBack the address with "@" written "%" and
/// "." written "+", else empty. Sent messages carry it in their recipient header.
QString GetMemberUIDForAddress(const TSmtpAddress& address, bool fallBack);
/// The subject of a sent-message log row, read without moving; empty for IDs of 0 or below and for missing rows.
QString GetSentMessageSubject(int sentLogId);

// Member references: "UID" in any letter case, directly followed by a member's ID, stand for that member wherever an
// address is expected.

/// "UID" followed by one or more digits and nothing else, after blanks at both ends. A real address that begins
/// with those letters, such as uidam@example.org, is none.
bool IsUIDAddress(QStringView text);
/// The member ID of a reference; -1 for any other text.
int UIDToMemberID(QStringView text);
/// "UID" followed by the ID.
QString MemberUID(int memberId);
/// The address and name of the member of a reference, who becomes the current member; empty when there is none.
TSmtpAddress GetAddressFromUID(const QString& text);
