/*
 * Takes file names apart, compares extensions, recognises URL schemes and reads a file's size and
 * dates. Byte and QString names share one extension routine, and case is folded for ASCII letters
 * alone. Dates pass through two conversions: GetFileSizeAndDates turns the system's Unix times
 * into 100 ns file times, and these into local dates limited to what a packed file date can hold.
 */
#include "imaging/file_names_and_times.h"

#include <QDateTime>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace {

// Bytes outside A to Z pass unchanged whatever the locale, so the multi-byte characters of a UTF-8
// name stay whole.
char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

QByteArray AsciiLower(QByteArray text)
{
    for (char& c : text)
        c = AsciiLower(c);
    return text;
}

QString AsciiLower(QString text)
{
    for (QChar& c : text)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return text;
}

// Searches backwards and stops at a slash, so a point in a folder name is not taken for an
// extension: "dir.d/file" gives nothing, "a.tar.gz" gives ".gz" or "gz". An empty name starts at
// -1 and skips the loop.
template <class Text>
Text ExtensionOf(const Text& lowered, bool withPoint)
{
    qsizetype at = lowered.size() - 1;
    while (at >= 0 && lowered[at] != '.' && lowered[at] != '/')
        --at;
    if (at < 0 || lowered[at] != '.')
        return {};
    return lowered.mid(withPoint ? at : at + 1);
}

// Links are followed, so a link to a folder or to nothing gives false. Whatever else exists and is
// no folder, a device included, gives true.
bool IsFileButNoFolder(const QByteArray& name)
{
    struct stat status {};
    return !name.isEmpty() && ::stat(name.constData(), &status) == 0 && !S_ISDIR(status.st_mode);
}

// 100 ns steps from 1 January 1601 to 1 January 1970.
constexpr std::int64_t kFileTimeEpochDifference = 116'444'736'000'000'000;

}  // namespace

QByteArray ExtractFileExtEx(const QByteArray& name, bool withPoint)
{
    return ExtensionOf(AsciiLower(name), withPoint);
}

QString ExtractFileExtW(const QString& name, bool withPoint)
{
    return ExtensionOf(AsciiLower(name), withPoint);
}

bool ExtensionInList(const QByteArray& extension, const QByteArray& list)
{
    QByteArray wanted = AsciiLower(extension);
    if (!wanted.startsWith('.'))
        wanted.prepend('.');
    // Only the point is left when there was no extension, and that must match nothing.
    if (wanted.size() < 2)
        return false;
    // The point in front and the semicolon behind make this a match of whole extensions: ".tif;"
    // is not found in ".tiff;". The semicolon added to the list closes its last entry. The list's
    // entries need their points, as in ".jpg;.tif" or "*.jpg;*.tif".
    return (AsciiLower(list) + ';').contains(wanted + ';');
}

bool FileExtensionInList(const QByteArray& name, const QByteArray& list)
{
    return ExtensionInList(ExtractFileExtEx(name, true), list);
}

// Without a slash lastIndexOf gives -1, so the path is empty and ExtractFileNameW returns the
// whole text. "/a/b.tif" splits into "/a/" and "b.tif".
QString ExtractFilePathW(const QString& path)
{
    return path.left(path.lastIndexOf(u'/') + 1);
}

QString ExtractFileNameW(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

bool FileExistsW(const QString& name)
{
    return IsFileButNoFolder(QFile::encodeName(name));
}

bool FileExistsAnsi(const QByteArray& name)
{
    return IsFileButNoFolder(name);
}

TURLScheme GetURLScheme(const QByteArray& text)
{
    const QByteArray start = AsciiLower(text.left(8));
    if (start.startsWith("http://"))
        return TURLScheme::Http;
    if (start.startsWith("https://"))
        return TURLScheme::Https;
    if (start.startsWith("ftp://"))
        return TURLScheme::Ftp;
    return TURLScheme::None;
}

TURLScheme GetURLSchemeW(const QString& text)
{
    return GetURLScheme(text.left(8).toUtf8());
}

std::int64_t MakeInt64(std::int32_t high, std::int32_t low)
{
    // The low half is made unsigned first; otherwise a negative one would spread its sign over the
    // high half. High 1 with low -1 gives 8589934591.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(high)) << 32 |
                                     static_cast<std::uint32_t>(low));
}

DateTime FileTimeToDateTime(const TFileTime& fileTime)
{
    if (static_cast<std::uint32_t>(fileTime.Low + fileTime.High) == 0)
        return {};
    const std::uint64_t steps = std::uint64_t{fileTime.High} << 32 | fileTime.Low;
    const std::int64_t seconds = static_cast<std::int64_t>(steps / 10'000'000) - kFileTimeEpochDifference / 10'000'000;
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    // A packed file date holds the years 1980 to 2107, and seconds in steps of two.
    if (!date.isValid() || date.year() < 1980 || date.year() > 2107)
        return {};
    // Clearing the lowest bit rounds odd seconds down, 37 to 36.
    return DateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second() & ~1);
}

TFileTime UnixTimeToFileTime(std::int64_t seconds, std::uint32_t nanoseconds)
{
    const std::int64_t steps = seconds * 10'000'000 + nanoseconds / 100 + kFileTimeEpochDifference;
    // A time at or before the start of 1601 becomes the zero file time, as a negative count would
    // turn into a huge one when split into halves.
    if (steps <= 0)
        return {};
    return {static_cast<std::uint32_t>(steps), static_cast<std::uint32_t>(static_cast<std::uint64_t>(steps) >> 32)};
}

bool GetFileSizeAndDates(const QByteArray& name, std::int64_t& size, DateTime& creationTime, DateTime& lastWriteTime)
{
    // The results are cleared first, so a failure leaves zero and empty dates.
    size = 0;
    creationTime = {};
    lastWriteTime = {};
    struct statx status {};
    if (name.isEmpty() || ::statx(AT_FDCWD, name.constData(), 0, STATX_SIZE | STATX_MTIME | STATX_BTIME, &status) != 0)
        return false;
    size = static_cast<std::int64_t>(status.stx_size);
    lastWriteTime = FileTimeToDateTime(UnixTimeToFileTime(status.stx_mtime.tv_sec, status.stx_mtime.tv_nsec));
    // Not every file system records a creation time; the mask tells whether one was supplied, and
    // the last write time stands in when it was not.
    creationTime = (status.stx_mask & STATX_BTIME) != 0
                       ? FileTimeToDateTime(UnixTimeToFileTime(status.stx_btime.tv_sec, status.stx_btime.tv_nsec))
                       : lastWriteTime;
    return true;
}
