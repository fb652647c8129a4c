#pragma once

#include "foundation/member_address.h"
#include "foundation/smtp_address.h"
#include "platform/date_time.h"

#include <QString>
#include <QStringList>

class Table;

// The current rows of the data module's cursors as the shared records, and back. "Current member" is the current row
// of tblMain. Nothing here edits or posts unless it says so; a setter expects its row in edit.

/// Email and FullName of the current row, as they are stored.
TSmtpAddress GetCurrentAddressOf(const Table& table);
/// Email := the trimmed address, FullName := the name.
void SetCurrentAddressOf(Table& table, const TSmtpAddress& address);

TSmtpAddress GetCurrentMemberAddress();
TSmtpAddress GetLookUpMemberAddress();
TSmtpAddress GetCurrentPendingAddress();
TSmtpAddress GetCurrentRemovedAddress();
TSmtpAddress GetCurrentSendListAddress();
void SetCurrentPendingAddress(const TSmtpAddress& address);
void SetCurrentRemovedAddress(const TSmtpAddress& address);
void SetCurrentSendListAddress(const TSmtpAddress& address);

int GetCurrentMemberID();
/// "UID" and the current member's ID.
QString GetCurrentMemberUID();
QString GetLookUpMemberUID();

/// Mobile, without blanks and line breaks around it.
QString GetCurrentMemberMobile();
/// Mobile := the text; MobileRaw := its digits, the leading ones dropped while they are more than the field holds.
void SetCurrentMemberMobile(const QString& mobile);
/// The digits that MobileRaw keeps of a number.
QString MobileDigits(const QString& mobile);

/// Email := the address; Domain := its domain in lower case; TLD := the tail of that domain that the top-level
/// searches use; ModifyDate := now. With selfEdit the row is put in edit and posted here, and nothing happens when it
/// already holds the same address.
void SetCurrentMemberEmail(const TSmtpAddress& address, bool selfEdit);

TQVNAddress GetCurrentMemberAddressFields();
/// The first line of the removed row's AddressFields into the record; the further lines, which hold its custom
/// fields, into the list when one is given.
void GetRemovedMemberAddressFields(TQVNAddress& fields, QStringList* otherLines = nullptr);

DateTime GetCurrentMemberBirthday();
/// Birthday := the date, or none for 0; BirthMonthDay := month × 100 + day, 0 without a birthday.
void SetCurrentMemberBirthday(DateTime birthday);
/// ModifyDate := now.
void UpdateModifyDate();

/// The sender that the current task names for itself: a name with the address in angle brackets, or an address.
TSmtpAddress GetCurrentTaskSenderOverride();
/// The sending profile of the current task: 2 (the text-message profile) stays 2; the older method numbers 0 to 5,
/// and every value when mapping, become the role of the task's message type: 50 for forwarded members' messages,
/// 40 for automated ones, 30 for the administrator's.
int GetCurrentTaskSendingProfileID(bool map);
bool IsCurrentTaskSMS();
