#pragma once

#include <QString>

/// The modem command that dials a number: "ATDT ", the number up to an extension after "X" with only the characters
/// that dial, and CR LF. Empty when no number remains.
QByteArray ModemDialCommand(const QString& number);

/// Dials the number: through the modem on serial port 1 to 4, else through the desktop's "tel:" handler. Failures
/// are shown; false when it did not dial.
bool DialNumber(const QString& number, int port);

/// "Call Member" for the current member; 99 when it dialled and the call is to go into the member's history.
int PromptPhoneCall();
