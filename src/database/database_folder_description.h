#pragma once

#include <QStringList>

// What a folder that the user points at holds, in the words of the folder choosers: a list of the current format with
// its name, version, counts and dates, a list of one of the two older formats, or nothing.

inline constexpr char kV4FormatDatabaseText[] = "Quorvane V4 Format Database";
inline constexpr char kV3FormatDatabaseText[] = "Quorvane V3 Format Database";
inline constexpr char kNoDatabaseFoundText[] = "No database found";

/// Lines that describe the folder: three for a list of the current format, one otherwise.
QStringList DescribeDatabaseFolder(const QString& folder);
/// The description names one of the two older formats.
bool DescribesOlderFormat(const QStringList& description);
