#pragma once

#include "foundation/smtp_address.h"
#include "platform/date_time.h"

#include <QString>

// Vacation: while a member's Vacation is set, mailings leave the member out. Each vacation also has a row in the
// pending table (action -3) that carries its expiry. A history code below 0 means the usual one: VacationEnabled
// on, VacationDisabled off.

/// Switches the current member of tblMain. The pending row is stored again even when the member already is on
/// vacation since today. False after an error, whose text becomes the last result.
bool SetCurrentMemberVacation(bool on, int days, int detailId, int historyCode, DateTime date);
/// By member ID; a member who is gone only loses the pending row when the vacation is switched off.
void SetMemberVacationByID(int memberId, bool on, int days, DateTime date, int historyCode, int detailId);
/// By address, with the acknowledgement to the member when asked and switched on. False for an address that is no
/// member.
bool SetVacationStatus(const TSmtpAddress& address, bool on, int days, bool sendAcknowledgement, DateTime date,
                       bool historyWhenUnknown);
/// A member's command: a number of days switches on for that long; "DISABLE", "OFF" or "CANCEL" switch off; any
/// other text switches on for the longest vacation allowed.
bool SetVacationStatusFromCommand(const TSmtpAddress& address, const QString& command, bool sendAcknowledgement,
                                  DateTime date);
/// Switches the current member off when the vacation has lasted longer than allowed.
void CheckVacationExpiry();

/// The pending row of a member's vacation: stored with its expiry, or deleted.
/// False after an error, which the member's history records.
bool SetVacationExpiryDate(const TSmtpAddress& address, int memberId, int days, DateTime date);
void DeleteVacationPendingRow(int memberId);
