#pragma once

#include "platform/date_time.h"

#include <QString>

/// How a vacation's expiry is chosen in the vacation status dialog.
enum class VacationExpiryMode { Never = 0, AfterDays = 1, OnDate = 2 };

/// The expiry choice that a stored expiry date opens with: none or a past date never expires; a date exactly the
/// longest vacation's days after today expires after that many days; any other date expires on that date.
VacationExpiryMode VacationExpiryModeFor(DateTime expiry, DateTime now, int maximumDays);

/// "Specify Vacation Status" for one member (memberText, count 1) or a selection of count members. expiry and
/// onVacation go in as stored and come out as chosen: a zero expiry for no expiry. True on OK.
bool PromptVacationStatus(const QString& memberText, qint64 count, DateTime& expiry, bool& onVacation);
