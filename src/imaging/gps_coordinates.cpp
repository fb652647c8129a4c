/*
 * Splits signed degrees into parts and joins them again; the sign lives in the hemisphere letter
 * alone.
 */
#include "imaging/gps_coordinates.h"

#include <cmath>

double DMSToDegrees(const QByteArray& hemisphere, double degrees, double minutes, double seconds)
{
    const double value = degrees + minutes / 60 + seconds / 3600;
    return hemisphere == "W" || hemisphere == "S" ? -value : value;
}

DegreesMinutesSeconds DegreesToDMS(const QByteArray& letters, double value)
{
    DegreesMinutesSeconds result;
    // Zero counts as positive: with "SN", -33.5 gives "S", 33 and 30, while 0 gives "N".
    result.Hemisphere = letters.mid(value < 0 ? 0 : 1, 1);
    const double a = std::fabs(value);
    result.Degrees = std::trunc(a);
    const double m = (a - result.Degrees) * 60;
    result.Minutes = std::trunc(m);
    result.Seconds = (m - result.Minutes) * 60;
    return result;
}
