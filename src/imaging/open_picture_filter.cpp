/*
 * Builds the filter text of a picture-opening dialog, finds entries in it again, and prepares
 * names and information lines for it. A filter is one string of descriptions and masks in turn,
 * separated by bars, with semicolons between the masks of an entry. BuildFilter writes that form
 * from the registered formats, and SplitFilter takes it apart for the index and extension lookups.
 * Entry indexes count from 1, with 0 for not found. PictureInfoLines stands apart from the filters
 * and describes a picture from its parameters, frame count and file size.
 */
#include "imaging/open_picture_filter.h"

#include "imaging/file_formats.h"
#include "imaging/global_settings.h"
#include "imaging/io_params.h"
#include "imaging/language_words.h"
#include "imaging/library_context.h"

#include <QFileInfo>
#include <QLocale>

namespace {

// These numbers are passed to GetLanguageWord, so each must match the word it stands for in the
// language table.
constexpr int kWordVideoForWindows = 125;
constexpr int kWordFile = 126;
constexpr int kWordMemory = 127;
constexpr int kWordAllPictures = 131;
constexpr int kWordAllFiles = 132;
constexpr int kWordPixels = 139;
constexpr int kWordFrames = 140;
constexpr int kWordColours = 58;

// Turns an extension list such as "JPG;JPEG" into "*.jpg;*.jpeg".
QString Masks(const TPVFileFormatInfo& format)
{
    QStringList masks;
    for (const QString& extension : format.Extensions.split(u';', Qt::SkipEmptyParts))
        masks << QStringLiteral("*.") + extension.toLower();
    return masks.join(u';');
}

QString Entry(const QString& description, const QString& masks)
{
    return description + u'|' + masks;
}

/// The mask parts of a filter text in filter syntax: every second part.
QStringList MaskParts(const QString& filter)
{
    QStringList masks;
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 1; i < parts.size(); i += 2)
        if (!parts[i].isEmpty())
            masks << parts[i];
    return masks;
}

// Compares whole items, so "*.jp" is not found in "*.jpg;*.png", and "*.*" does not count as
// holding any particular extension.
bool HoldsMask(const QString& masks, const QString& mask)
{
    for (const QString& item : masks.split(u';', Qt::SkipEmptyParts))
        if (item.trimmed().compare(mask, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Writes each letter as a set of both its cases, so "*.jpg" becomes "*.[jJ][pP][gG]" and matches
// under case-sensitive matching too. Characters without case are copied as they are.
QString CaseBlindPattern(const QString& mask)
{
    QString pattern;
    for (const QChar c : mask) {
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        if (lower == upper)
            pattern += c;
        else
            pattern += u'[' + QString(lower) + upper + u']';
    }
    return pattern;
}

bool EnglishLanguage()
{
    const std::uint8_t language = CurrentLibraryContext().Settings().Language;
    return language == kLanguageEnglish ||
           (language == kLanguageFromLocale && QLocale::system().language() == QLocale::English);
}

QString GroupedNumber(std::int64_t value)
{
    return QLocale().toString(static_cast<qlonglong>(value));
}

// One sample of 8 bits gives 256, and three of 8 bits give 16,777,216, shortened to "16M" in
// English. Four samples of 8 bits keep that same count instead of 2 to the power 32.
QString ColourCountText(const TPVIOParams& params)
{
    const int samples = params.SamplesPerPixel;
    const int bits = params.BitsPerSample;
    if (samples == 3 && bits == 16)
        return QStringLiteral("48 bit");
    std::int64_t count = 16777216;
    if (!(samples == 4 && bits == 8)) {
        const int power = samples * bits;
        // A picture of more than 62 bits a pixel has no count that fits; it is said in bits.
        if (power <= 0 || power > 62)
            return QString::number(power) + QStringLiteral(" bit");
        count = std::int64_t{1} << power;
    }
    if (count == 16777216 && EnglishLanguage())
        return QStringLiteral("16M");
    return GroupedNumber(count);
}

}  // namespace

// The entry of the asked file type goes first, followed by the joint entry of all masks (left out
// for pvsfAllOnly) and the one for all files. The single formats are listed only when no entry
// matched fileType. The extra filter must consist of whole description and mask pairs, because a
// missing part would shift the pairing of whatever follows it.
QString BuildFilter(int fileType, TPVShowFormats show, const QString& extraFilter)
{
    UpdateGifFormatCallbacks();
    QStringList entries;
    QStringList allMasks;
    QString selected;
    if (show != pvsfVideosOnly) {
        for (const TPVFileFormatInfo& format : FileFormats()) {
            if (format.Extensions.isEmpty() || !format.ReadFunction)
                continue;
            const QString masks = Masks(format);
            const QString entry = Entry(format.Description + QStringLiteral(" (") + masks + u')', masks);
            // JPEG goes to the front of both lists, so it leads the single entries and the joint
            // mask whatever its place among the registered formats.
            if (format.FileType == kFileTypeJPEG) {
                entries.prepend(entry);
                allMasks.prepend(masks);
            } else {
                entries << entry;
                allMasks << masks;
            }
            if (format.FileType == fileType)
                selected = entry;
        }
    }
    if (show != pvsfImagesOnly) {
        const struct {
            int Type;
            QString Description;
            QString Masks;
        } videos[] = {{kFileTypeAVI, GetLanguageWord(kWordVideoForWindows) + QStringLiteral(" (*.avi)"), "*.avi"},
                      {kFileTypeMPEG, "MPEG (*.mpeg;*.mpg)", "*.mpeg;*.mpg"},
                      {kFileTypeWMV, "Windows Media Video (*.wmv)", "*.wmv"}};
        for (const auto& video : videos) {
            entries << Entry(video.Description, video.Masks);
            allMasks << video.Masks;
            if (video.Type == fileType)
                selected = entries.constLast();
        }
    }
    const QString extra = extraFilter.trimmed();
    if (!extra.isEmpty()) {
        entries << extra;
        allMasks << MaskParts(extra);
        // The list of single entries is dropped when one is selected, so the extra filter has to
        // travel with the selected entry to stay in the result.
        if (!selected.isEmpty())
            selected += u'|' + extra;
    }
    QStringList result;
    const QString allPictures =
        show == pvsfAllOnly ? QString() : Entry(GetLanguageWord(kWordAllPictures), allMasks.join(u';'));
    const QString allFiles = Entry(GetLanguageWord(kWordAllFiles) + QStringLiteral(" (*.*)"), QStringLiteral("*.*"));
    if (!selected.isEmpty())
        result << selected;
    if (!allPictures.isEmpty())
        result << allPictures;
    result << allFiles;
    if (selected.isEmpty())
        result << entries;
    return result.join(u'|');
}

std::vector<TPVFilterEntry> SplitFilter(const QString& filter)
{
    std::vector<TPVFilterEntry> entries;
    // Splitting an empty string would yield one empty part and so a false entry.
    if (filter.isEmpty())
        return entries;
    const QStringList parts = filter.split(u'|');
    // A description left without its mask at the end still becomes an entry, with empty masks.
    for (qsizetype i = 0; i < parts.size(); i += 2)
        entries.push_back({parts[i], i + 1 < parts.size() ? parts[i + 1] : QString()});
    return entries;
}

// Takes the extension with or without its point. The second entry holding the mask wins over the
// first: where the joint entry comes first and PNG has its own entry at 4, "png" gives 4. With a
// single match that one is returned.
int FilterIndexOfExtension(const QString& filter, const QString& extension)
{
    QString ext = extension.trimmed().toLower();
    if (ext.startsWith(u'.'))
        ext.remove(0, 1);
    if (ext.isEmpty())
        return 0;
    const QString mask = QStringLiteral("*.") + ext;
    int first = 0;
    const std::vector<TPVFilterEntry> entries = SplitFilter(filter);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!HoldsMask(entries[i].Masks, mask))
            continue;
        if (first > 0)
            return static_cast<int>(i) + 1;
        first = static_cast<int>(i) + 1;
    }
    return first;
}

int FilterIndexOfFileType(const QString& filter, int fileType)
{
    const TPVFileFormatInfo* format = FindFileFormatByType(fileType);
    if (!format || format->Extension(0).isEmpty())
        return 0;
    return FilterIndexOfExtension(filter, u'.' + format->Extension(0));
}

// A file name takes precedence: if its extension is in no entry the answer is 1, and filterDefault
// is not consulted.
int StartingFilterIndex(const QString& filter, const QString& fileName, int filterDefault)
{
    int index = 0;
    if (!fileName.isEmpty())
        index = FilterIndexOfExtension(filter, QFileInfo(fileName).suffix());
    else if (filterDefault > 0)
        index = FilterIndexOfFileType(filter, filterDefault);
    return index > 0 ? index : 1;
}

// The result keeps its point: "*.jpg;*.jpeg" gives ".jpg". An index outside the entries gives an
// empty text.
QString FilterDefaultExtension(const QString& filter, int index)
{
    const std::vector<TPVFilterEntry> entries = SplitFilter(filter);
    if (index < 1 || index > static_cast<int>(entries.size()))
        return {};
    const QString first = entries[index - 1].Masks.section(u';', 0, 0).trimmed();
    return first.mid(1);
}

QStringList CaseBlindNamePatterns(const QString& masks)
{
    QStringList patterns;
    for (const QString& item : masks.split(u';', Qt::SkipEmptyParts)) {
        const QString mask = item.trimmed();
        if (mask.isEmpty())
            continue;
        // A mask for every file makes the others pointless, so the patterns gathered so far are
        // dropped and only this one is returned.
        if (mask == u"*.*" || mask == u"*") {
            // Every file, also one whose name has no point.
            return {QStringLiteral("*")};
        }
        patterns << CaseBlindPattern(mask);
    }
    return patterns;
}

QStringList JoinChosenNames(const QString& folder, const QStringList& names)
{
    QString base = folder;
    if (!base.isEmpty() && !base.endsWith(u'/'))
        base += u'/';
    QStringList files;
    // Names that are already absolute are kept, as are all names when no folder is given.
    for (const QString& name : names)
        files << (name.startsWith(u'/') || base.isEmpty() ? name : base + name);
    return files;
}

QString NormalizeInitialDir(const QString& folder)
{
    QString result = folder;
    // Stopping at one character keeps the root "/" from becoming empty.
    while (result.size() > 1 && result.endsWith(u'/'))
        result.chop(1);
    return result;
}

QString InfoSizeText(std::int64_t bytes)
{
    if (bytes < 1024)
        return GroupedNumber(bytes) + QStringLiteral(" bytes");
    // Whole kilobytes, rounded down: 1,536 bytes give "1 KB". Larger sizes stay in kilobytes.
    return GroupedNumber(bytes / 1024) + QStringLiteral(" KB");
}

TPVPictureInfoLines PictureInfoLines(const TPVIOParams& params, int frameCount, std::int64_t fileSize)
{
    TPVPictureInfoLines lines;
    lines.Format = DescribeImageFormat(params);

    // Width and height fall back separately to the current size when the original one is not set.
    const int width = params.OriginalWidth > 0 ? params.OriginalWidth : params.Width;
    const int height = params.OriginalHeight > 0 ? params.OriginalHeight : params.Height;
    QStringList parts;
    if (width > 0 && height > 0) {
        QString size = QString::number(width) + QStringLiteral(" x ") + QString::number(height) + u' ' +
                       GetLanguageWord(kWordPixels);
        if (frameCount > 1)
            size += QStringLiteral(", ") + QString::number(frameCount) + u' ' + GetLanguageWord(kWordFrames);
        parts << size;
    }
    parts << ColourCountText(params) + u' ' + GetLanguageWord(kWordColours);
    lines.Dimensions = parts.join(QStringLiteral(", "));

    // The memory figure is for one frame, counted at 1 bit a pixel for black-and-white pictures
    // and at 24 for others, whatever the file's own depth. Each row is rounded up to 4 bytes: a
    // width of 10 at 24 bits is 240 bits, hence 8 units of 32 bits or 32 bytes. The 64-bit
    // arithmetic keeps large pictures from overflowing, and negative sizes count as 0.
    const int bitsPerPixel = params.SamplesPerPixel == 1 && params.BitsPerSample == 1 ? 1 : 24;
    const std::int64_t memory =
        std::int64_t{std::max(height, 0)} * ((std::int64_t{std::max(width, 0)} * bitsPerPixel + 31) / 32) * 4;
    lines.Sizes = InfoSizeText(fileSize) + QStringLiteral(" (") + GetLanguageWord(kWordFile) + QStringLiteral("), ") +
                  InfoSizeText(memory) + QStringLiteral(" (") + GetLanguageWord(kWordMemory) + u')';
    return lines;
}
