#pragma once

#include "platform/date_time.h"

#include <QByteArrayView>
#include <QStringView>

// Numbers and dates that picture files and settings hold as text.

/// The number of a text written with either a point or a comma as its decimal separator: read with the user's
/// separator first; failing that, once more with the first comma made a point, or with the first point made a comma
/// when there is no comma. The fallback when neither reads.
long double StrToFloatAnySeparator(QByteArrayView text, long double fallback);
/// The same for a wide text, which is read as UTF-8.
long double StrToFloatAnySeparator(QStringView text, long double fallback);

/// The moment of an EXIF date text "YYYY:MM:DD HH:MM:SS", read by position; the zero date for an empty text, for the
/// text of all zeros that cameras write for no date, and for any field that is no number or out of its range.
DateTime ExifDateToDateTime(QStringView text);
