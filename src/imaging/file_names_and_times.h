#pragma once

#include "platform/date_time.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// File names, extensions, URL schemes and file times as the picture readers and the open dialogs use them.
//
// Paths are split at "/" alone. Byte-string names are the system's file-name bytes (UTF-8); case is folded with ASCII
// rules only, so that an extension compares the same in every locale, and wide names are never narrowed on the way.

/// The extension of the lower-cased name: from the last point after the last "/", empty when there is none; without
/// its point unless withPoint.
QByteArray ExtractFileExtEx(const QByteArray& name, bool withPoint);
QString ExtractFileExtW(const QString& name, bool withPoint);
/// Whether the list, such as "*.jpg;*.tar.gz", holds the extension. The test is a substring test of ".ext;" in the
/// lower-cased list with ";" appended, so ".gz" is also found in "*.tar.gz". An extension of fewer than two
/// characters, its point counted, is never in a list.
bool ExtensionInList(const QByteArray& extension, const QByteArray& list);
bool FileExtensionInList(const QByteArray& name, const QByteArray& list);
/// The path up to and including its last "/"; empty when there is none.
QString ExtractFilePathW(const QString& path);
/// The part after the last "/"; the whole path when there is none.
QString ExtractFileNameW(const QString& path);
/// Whether the name is something other than a folder that can be looked at.
bool FileExistsW(const QString& name);
bool FileExistsAnsi(const QByteArray& name);

/// What a text begins with, in any case.
enum class TURLScheme { None = 0, Http = 1, Https = 2, Ftp = 3 };
TURLScheme GetURLScheme(const QByteArray& text);
TURLScheme GetURLSchemeW(const QString& text);

/// A time in the classic file-time form: 100 ns steps since 1 January 1601 UTC, in two 32-bit halves.
struct TFileTime {
    std::uint32_t Low = 0;
    std::uint32_t High = 0;
};
/// high x 2^32 + low, the low half unsigned.
std::int64_t MakeInt64(std::int32_t high, std::int32_t low);
/// The local date and time of a file time, to even seconds as a packed file date keeps them; 0 when the halves add up
/// to 0, and for a time that a packed file date cannot hold (before 1980 or after 2107).
DateTime FileTimeToDateTime(const TFileTime& fileTime);
/// The file time of a moment given in seconds and nanoseconds since 1970 UTC.
TFileTime UnixTimeToFileTime(std::int64_t seconds, std::uint32_t nanoseconds);

/// Size, creation and last-write time of a file or folder; all 0 and false when it is not found. The creation time is
/// the last-write time where the file system keeps none.
bool GetFileSizeAndDates(const QByteArray& name, std::int64_t& size, DateTime& creationTime, DateTime& lastWriteTime);
