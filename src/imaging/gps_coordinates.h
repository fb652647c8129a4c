#pragma once

#include <QByteArray>

// GPS coordinates between signed decimal degrees and degrees, minutes and seconds with a hemisphere letter, as the
// EXIF GPS directory stores them.

/// degrees + minutes / 60 + seconds / 3600, negative for exactly "W" or "S" (a lower-case letter counts as positive).
double DMSToDegrees(const QByteArray& hemisphere, double degrees, double minutes, double seconds);

struct DegreesMinutesSeconds {
    double Degrees = 0;  ///< Whole.
    double Minutes = 0;  ///< Whole.
    double Seconds = 0;
    QByteArray Hemisphere;
};
/// letters holds the negative hemisphere's letter first: "SN" for a latitude, "WE" for a longitude.
DegreesMinutesSeconds DegreesToDMS(const QByteArray& letters, double value);
