#pragma once

#include "platform/date_time.h"

#include <QString>

/// A date as the statements write it: "yyyy-mm-dd", in single quotes when quote is set.
QString DateToSQLStr(bool quote, DateTime date);
/// The date as DateToSQLStr writes it, a blank, the time on the 12-hour clock ("hh:nn:ss") and " AM" or " PM". The
/// designator is always written, whatever the locale, since the dialect reads a time without one as morning.
QString DateTimeToSQLStr(bool quote, DateTime moment);
