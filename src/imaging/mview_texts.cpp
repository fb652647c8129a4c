/*
 * Turns facts about an image into the words a view shows and the keys it sorts by. A caption that
 * is wholly one macro is recognised by FindTextMacro and replaced by ExpandTextMacro with what
 * TPVMImageFacts supplies; ImageHintText builds lines through the same expansion. MakeSortKey
 * gathers an image's values first, and CompareSortKeys then works on the keys alone. TPVMText also
 * keeps its caption and look in a stream record, whose writer and reader must stay in the same
 * order, and TPVMFolderFilter decides which entries of a folder are admitted.
 */
#include "imaging/mview_texts.h"

#include "foundation/text.h"
#include "imaging/file_formats.h"
#include "imaging/file_names_and_times.h"
#include "imaging/global_settings.h"
#include "imaging/language_words.h"
#include "imaging/number_helpers.h"
#include "imaging/stream_helpers.h"
#include "imaging/text_helpers.h"
#include "platform/file_locks.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QtEndian>

#include <array>
#include <utility>

namespace {

// The word table's words of the hint.
constexpr std::uint16_t kWordSize = 97;
constexpr std::uint16_t kWordFile = 126;
constexpr std::uint16_t kWordFolder = 392;
constexpr std::uint16_t kWordDimensions = 393;
constexpr std::uint16_t kWordType = 394;
constexpr std::uint16_t kWordCreated = 395;
constexpr std::uint16_t kWordModified = 396;

// The font record's constants: the default character set and the pitches, and the style bits.
constexpr std::uint8_t kDefaultCharset = 1;
constexpr std::uint8_t kDefaultPitch = 0;
constexpr std::uint8_t kFixedPitch = 1;
constexpr std::uint8_t kVariablePitch = 2;
constexpr std::uint8_t kStyleBold = 1;
constexpr std::uint8_t kStyleItalic = 2;
constexpr std::uint8_t kStyleUnderline = 4;
constexpr std::uint8_t kStyleStrikeOut = 8;
constexpr int kScreenDotsPerInch = 96;

struct MacroName {
    const char* Name;
    TPVMTextMacro Macro;
};
// Serves both directions: MacroText looks up the name of a macro and FindTextMacro the macro of a
// name. A new macro needs a row here and a case in ExpandTextMacro; without the row its name stays
// ordinary text. The array's size must match the number of rows, as a larger one would leave rows
// with a null name.
constexpr std::array<MacroName, 13> kMacros{{
    {"$PVM_FILENAME$", TPVMTextMacro::FileName},
    {"$PVM_FILENAMENOEXT$", TPVMTextMacro::FileNameNoExt},
    {"$PVM_FILEPATH$", TPVMTextMacro::FilePath},
    {"$PVM_IMAGE_DIMENSIONS$", TPVMTextMacro::ImageDimensions},
    {"$PVM_IMAGE_DIM_AND_SIZE$", TPVMTextMacro::ImageDimAndSize},
    {"$PVM_FILESIZE$", TPVMTextMacro::FileSize},
    {"$PVM_FILECREATEDATE$", TPVMTextMacro::FileCreateDate},
    {"$PVM_FILECREATEDATETIME$", TPVMTextMacro::FileCreateDateTime},
    {"$PVM_FILECREATEDATE_AND_SIZE$", TPVMTextMacro::FileCreateDateAndSize},
    {"$PVM_FILEEDITDATE$", TPVMTextMacro::FileEditDate},
    {"$PVM_FILEEDITDATETIME$", TPVMTextMacro::FileEditDateTime},
    {"$PVM_FILEEDITDATE_AND_SIZE$", TPVMTextMacro::FileEditDateAndSize},
    {"$PVM_FILETYPE$", TPVMTextMacro::FileType},
}};

// None has no row and gives an empty string, so the result is never null and can go straight into
// a QString.
const char* MacroText(TPVMTextMacro macro)
{
    for (const MacroName& entry : kMacros)
        if (entry.Macro == macro)
            return entry.Name;
    return "";
}

// Two parts with the separator between them when both are there, else the one that is.
QString Joined(const QString& first, const QString& second)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + QStringLiteral(", ") + second;
}

QString ShortDate(DateTime date)
{
    return DateTimeText(DateTextKind::ShortDate, 0, {}, date, false);
}

QString DateAndTime(DateTime date)
{
    return DateTimeText(DateTextKind::ShortDateTime, 0, u" ", date, true);
}

// The name without its path and without the extension after its last point; a leading point starts no extension.
QString NameWithoutExtension(const QString& source)
{
    const QString name = ExtractFileNameW(source);
    const qsizetype point = name.lastIndexOf(u'.');
    // "a.tar.gz" gives "a.tar", while ".profile" has its point at 0 and stays whole, as does a
    // name without a point, where lastIndexOf gives -1.
    return point > 0 ? name.left(point) : name;
}

// Folds only A to Z, so the order does not depend on the locale; an accented capital stays
// different from its small letter.
char16_t FoldAscii(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
}

// Reduces a 64-bit difference to -1, 0 or 1. A plain cast to int could lose it: 4,294,967,296 has
// only zeros in its low 32 bits and would come out as equal.
int Sign(std::int64_t value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

void WriteByte(TPVStream& stream, bool& failed, std::uint8_t value)
{
    SafeStreamWrite(stream, failed, &value, 1);
}

void WriteInt32(TPVStream& stream, bool& failed, std::int32_t value)
{
    const std::int32_t little = qToLittleEndian(value);
    SafeStreamWrite(stream, failed, &little, 4);
}

bool ReadByte(TPVStream& stream, std::uint8_t& value)
{
    return stream.Read(&value, 1) == 1;
}

bool ReadInt32(TPVStream& stream, std::int32_t& value)
{
    std::int32_t little = 0;
    if (stream.Read(&little, 4) != 4)
        return false;
    value = qFromLittleEndian(little);
    return true;
}

// The font's height as the record keeps it: negative for the height of its characters in screen pixels.
std::int32_t FontRecordHeight(const QFont& font)
{
    // A font sized in points has a pixelSize of -1 and is converted at 96 dots per inch instead: 9
    // points give 9 * 96 / 72 = 12, kept as -12.
    if (font.pixelSize() > 0)
        return -font.pixelSize();
    return -static_cast<std::int32_t>(Round(font.pointSizeF() * kScreenDotsPerInch / 72.0));
}

}  // namespace

// TPVMText

TPVMText::TPVMText(TPVMTextOwner* owner, TPVMTextPos position)
    : Background(kButtonFaceColor), owner_(owner), position_(position)
{
}

// The caption is stored before the owner is told, so the owner already finds the new one. The
// owner is told even when the caption is the same as before; a text without an owner just keeps
// it.
void TPVMText::SetCaption(const QString& caption)
{
    caption_ = caption;
    if (owner_)
        owner_->TextCaptionChanged(*this);
}

// The record has no field marks, so LoadFromStream must read exactly these fields in this order.
// The leading 1 is the record's own version, separate from the snapshot's.
void TPVMText::SaveToStream(TPVStream& stream) const
{
    bool failed = false;
    WriteByte(stream, failed, 1);
    WriteWideStringToStream(stream, caption_);
    WriteByte(stream, failed, kDefaultCharset);
    WriteInt32(stream, failed, static_cast<std::int32_t>(FontColor));
    WriteInt32(stream, failed, FontRecordHeight(Font));
    WriteStringToStream(stream, Font.family().toUtf8());
    WriteByte(stream, failed, Font.fixedPitch() ? kFixedPitch : kDefaultPitch);
    // The style bits add up in one byte: bold and underlined gives 1 + 4 = 5.
    const std::uint8_t style = (Font.bold() ? kStyleBold : 0) | (Font.italic() ? kStyleItalic : 0) |
                               (Font.underline() ? kStyleUnderline : 0) | (Font.strikeOut() ? kStyleStrikeOut : 0);
    WriteByte(stream, failed, style);
    WriteInt32(stream, failed, static_cast<std::int32_t>(Background));
    WriteByte(stream, failed, Transparent ? 1 : 0);
    WriteByte(stream, failed, position_);
    WriteByte(stream, failed, TruncationSide);
}

// Reads the whole record into locals before changing a member, so a record cut short leaves the
// text as it was. The owner is not told of the new caption, unlike in SetCaption.
bool TPVMText::LoadFromStream(TPVStream& stream)
{
    std::uint8_t version = 0, charset = 0, pitch = 0, style = 0, transparent = 0, position = 0, side = 0;
    std::int32_t fontColor = 0, height = 0, background = 0;
    QString caption;
    QByteArray fontName;
    // The operands run from left to right and stop at the first failure, so their order is the
    // record's order. Fields that are not used further down are still read, to keep the stream in
    // step.
    if (!ReadByte(stream, version) || !ReadWideStringFromStream(stream, caption) || !ReadByte(stream, charset) ||
        !ReadInt32(stream, fontColor) || !ReadInt32(stream, height) || !ReadStringFromStream(stream, fontName) ||
        !ReadByte(stream, pitch) || !ReadByte(stream, style) || !ReadInt32(stream, background) ||
        !ReadByte(stream, transparent) || !ReadByte(stream, position) || !ReadByte(stream, side))
        return false;
    // Starts from the present font, so that what the record does not carry, or carries as an empty
    // name or a height of 0, keeps its value.
    QFont font = Font;
    if (!fontName.isEmpty())
        font.setFamily(QString::fromUtf8(fontName));
    // The sign is dropped: -12 and 12 both give 12 pixels. INT32_MIN is left out because its
    // negation does not fit into 32 bits.
    if (height != 0 && height != INT32_MIN)
        font.setPixelSize(height < 0 ? -height : height);
    font.setFixedPitch(pitch == kFixedPitch);
    if (pitch == kVariablePitch)
        font.setFixedPitch(false);
    font.setBold((style & kStyleBold) != 0);
    font.setItalic((style & kStyleItalic) != 0);
    font.setUnderline((style & kStyleUnderline) != 0);
    font.setStrikeOut((style & kStyleStrikeOut) != 0);
    Font = font;
    FontColor = static_cast<TColor>(fontColor);
    Background = static_cast<TColor>(background);
    Transparent = transparent != 0;
    // A position above pvmtpInfo is ignored and the text keeps the one it was constructed with,
    // without failing the record.
    if (position <= pvmtpInfo)
        position_ = static_cast<TPVMTextPos>(position);
    TruncationSide = side;
    caption_ = caption;
    return true;
}

// Captions and macros

QString DefaultTextToMacro(TPVPictavoMViewDefaultText kind, const QString& fileName)
{
    // Most kinds give a macro that is expanded later, whenever the caption is shown, and so
    // follows the image's facts.
    switch (kind) {
    case pvdtNone: return {};
    // The one kind that uses fileName: it gives the finished name instead of the $PVM_FILENAME$
    // macro, so the caption does not follow a later change of the source.
    case pvdtFilename: return DisplayFileName(fileName);
    case pvdtFilenameNoExt: return MacroText(TPVMTextMacro::FileNameNoExt);
    case pvdtFilePath: return MacroText(TPVMTextMacro::FilePath);
    case pvdtImageDimensions: return MacroText(TPVMTextMacro::ImageDimensions);
    case pvdtImageDimAndSize: return MacroText(TPVMTextMacro::ImageDimAndSize);
    case pvdtFileSize: return MacroText(TPVMTextMacro::FileSize);
    case pvdtFileCreateDate: return MacroText(TPVMTextMacro::FileCreateDate);
    case pvdtFileCreateDateTime: return MacroText(TPVMTextMacro::FileCreateDateTime);
    case pvdtFileCreateDateAndSize: return MacroText(TPVMTextMacro::FileCreateDateAndSize);
    case pvdtFileEditDate: return MacroText(TPVMTextMacro::FileEditDate);
    case pvdtFileEditDateTime: return MacroText(TPVMTextMacro::FileEditDateTime);
    case pvdtFileEditDateAndSize: return MacroText(TPVMTextMacro::FileEditDateAndSize);
    case pvdtFileType: return MacroText(TPVMTextMacro::FileType);
    }
    return {};
}

// A macro must be the whole caption: "$pvm_filesize$" is found in any case of letters, but the
// same with a space or a word beside it is None and is shown as typed.
TPVMTextMacro FindTextMacro(const QString& caption)
{
    // Each paint of a cell asks: the ends and the length rule most texts out before a comparison without case.
    if (caption.size() < 2 || !caption.startsWith(u'$') || !caption.endsWith(u'$'))
        return TPVMTextMacro::None;
    for (const MacroName& entry : kMacros)
        if (const QLatin1String name(entry.Name);
            name.size() == caption.size() && caption.compare(name, Qt::CaseInsensitive) == 0)
            return entry.Macro;
    return TPVMTextMacro::None;
}

// Leaves out the ending of a shortcut, so "photo.jpg.lnk" is shown as "photo.jpg". Other
// extensions stay.
QString DisplayFileName(const QString& source)
{
    QString name = ExtractFileNameW(source);
    if (name.endsWith(QLatin1String(".lnk"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

QString FileTypeName(const QString& source)
{
    if (source.isEmpty())
        return {};
    const QMimeDatabase types;
    // A path ending in a slash counts as a folder without asking the file system. For files only
    // the name is matched, so the content is not read and a wrong extension gives the wrong type.
    const QMimeType type = source.endsWith(u'/') || QFileInfo(source).isDir()
                               ? types.mimeTypeForName(QStringLiteral("inode/directory"))
                               : types.mimeTypeForFile(source, QMimeDatabase::MatchExtension);
    return type.isValid() ? type.comment() : QString();
}

QString FileSizeText(std::int64_t size)
{
    // Sizes of 0 and below, such as the -1 of a file that could not be read, give an empty text,
    // which Joined and the hint then leave out together with its separator or label.
    return size > 0 ? FormatFileSize(size) : QString();
}

// The lambdas run only in the cases that call them, so facts about the file are requested only for
// macros that show them. An 800 by 600 image gives "800 x 600" followed by ", " and its size; with
// a width below 1 the size stands alone.
QString ExpandTextMacro(const QString& caption, TPVMImageFacts& image)
{
    const auto dimensions = [&image] {
        return image.SourceWidth() < 1 ? QString()
                                       : QStringLiteral("%1 x %2").arg(image.SourceWidth()).arg(image.SourceHeight());
    };
    const auto size = [&image] { return FileSizeText(image.FileInfo().Size); };
    switch (FindTextMacro(caption)) {
    case TPVMTextMacro::None: return caption;
    case TPVMTextMacro::FileName: return DisplayFileName(image.Source());
    case TPVMTextMacro::FileNameNoExt: return NameWithoutExtension(image.Source());
    case TPVMTextMacro::FilePath: return ExtractFilePathW(image.Source());
    case TPVMTextMacro::ImageDimensions:
        return image.SourceWidth() < 1 ? QString()
                                       : QStringLiteral("%1 x %2 x %3bit")
                                             .arg(image.SourceWidth())
                                             .arg(image.SourceHeight())
                                             .arg(image.BitCount());
    case TPVMTextMacro::ImageDimAndSize: return Joined(dimensions(), size());
    case TPVMTextMacro::FileSize: return size();
    case TPVMTextMacro::FileCreateDate: return ShortDate(image.FileInfo().CreateDate);
    case TPVMTextMacro::FileCreateDateTime: return DateAndTime(image.FileInfo().CreateDate);
    case TPVMTextMacro::FileCreateDateAndSize: return Joined(ShortDate(image.FileInfo().CreateDate), size());
    case TPVMTextMacro::FileEditDate: return ShortDate(image.FileInfo().EditDate);
    case TPVMTextMacro::FileEditDateTime: return DateAndTime(image.FileInfo().EditDate);
    case TPVMTextMacro::FileEditDateAndSize: return Joined(ShortDate(image.FileInfo().EditDate), size());
    case TPVMTextMacro::FileType: return image.FileType();
    }
    return caption;
}

// File information

void ReadFileInfo(const QString& source, TPVMFileInfo& info)
{
    // A Size of -1 records an earlier failure, and the file is not tried again: a caller that
    // wants a new attempt must set another value first. Any other value is read afresh on each
    // call.
    if (info.Size == -1)
        return;
    std::int64_t size = 0;
    DateTime created, modified;
    if (!GetFileSizeAndDates(QFile::encodeName(source), size, created, modified)) {
        // Assigning the whole structure also clears the dates, so nothing of an earlier successful
        // reading stays beside the -1.
        info = {.Size = -1};
        return;
    }
    info.Size = size;
    info.EditDate = modified;
    // Without a creation time the time of the last change stands in for it, so the creation macros
    // and the sort by creation date still have a value.
    info.CreateDate = created.IsZero() ? modified : created;
}

// Builds the hint from a first line and further lines that each bring their own line break in
// front, so one left out leaves no gap. Without a source there is no hint.
QString ImageHintText(TPVMImageFacts& image)
{
    const QString source = image.Source();
    if (source.isEmpty())
        return {};
    // A line whose value is empty disappears together with its label, for example the dimensions
    // of an image whose width is not known yet.
    const auto line = [&image](std::uint16_t word, TPVMTextMacro macro) {
        const QString value = ExpandTextMacro(QLatin1String(MacroText(macro)), image);
        return value.isEmpty() ? QString() : u'\n' + GetLanguageWord(word) + QStringLiteral(": ") + value;
    };
    QString hint;
    // A folder shows its full path and its dates only; dimensions, type and size are left to
    // files.
    if (image.IsFolder()) {
        hint = GetLanguageWord(kWordFolder) + QStringLiteral(": ") + source;
    } else {
        hint = GetLanguageWord(kWordFile) + QStringLiteral(": ") + ExtractFileNameW(source);
        hint += line(kWordFolder, TPVMTextMacro::FilePath);
        hint += line(kWordDimensions, TPVMTextMacro::ImageDimensions);
        hint += line(kWordType, TPVMTextMacro::FileType);
        hint += line(kWordSize, TPVMTextMacro::FileSize);
    }
    hint += line(kWordCreated, TPVMTextMacro::FileCreateDate);
    hint += line(kWordModified, TPVMTextMacro::FileEditDate);
    return hint;
}

// Filling from a folder

QStringList ExtensionListItems(const QString& list)
{
    // Items are trimmed, put in lower case and dropped when empty: " JPG, ,png" gives "jpg" and
    // "png". They are compared whole, so they must be written in the form that ExtractFileExtW
    // gives in Admits.
    QStringList items;
    for (const QString& item : list.split(u','))
        if (const QString trimmed = item.trimmed().toLower(); !trimmed.isEmpty())
            items.append(trimmed);
    return items;
}

// A folder passes without any check. A file must first be of a known format, by content or by
// name, unless AllFiles is set; the two extension lists are applied after that and hold even with
// AllFiles.
bool TPVMFolderFilter::Admits(const QString& fullPath, bool isFolder) const
{
    if (isFolder)
        return true;
    // Reading the content of a file that this process holds open (a list's database or its log) would drop the
    // database engine's locks on it when the descriptor closes: such a file is told by its name alone.
    const bool byContent = CheckContent && !ProcessHasFileOpen(fullPath) && DetectFileFormat(fullPath) != 0;
    if (!AllFiles && !byContent && !IsKnownFileFormat(fullPath, IncludeVideos))
        return false;
    const QString extension = ExtractFileExtW(fullPath, false).toLower();
    // The exclusions come first, so an extension that is in both lists is refused.
    if (ExtensionListItems(ExcludeExtensions).contains(extension))
        return false;
    const QStringList included = ExtensionListItems(IncludeExtensions);
    // A list without items, even one made only of commas and spaces, sets no restriction.
    return included.isEmpty() || included.contains(extension);
}

// Sorting

TPVMSortKey MakeSortKey(TPVPictavoMViewSortBy sortBy, TPVMImageFacts& image)
{
    // Source and Folder are filled for any order, since CompareSortKeys uses them to separate
    // folders from files and to settle ties. Of the other fields just the one that sortBy needs is
    // filled, so both functions must be given the same sortBy.
    TPVMSortKey key{.Source = image.Source(), .Folder = image.IsFolder()};
    switch (sortBy) {
    case pvsbTopText: key.Text = image.ExpandedCaption(pvmtpTop); break;
    case pvsbBottomText: key.Text = image.ExpandedCaption(pvmtpBottom); break;
    case pvsbInfoText: key.Text = image.ExpandedCaption(pvmtpInfo); break;
    // One side is widened before the multiplication: 50,000 by 50,000 is 2,500,000,000, more than
    // a 32-bit integer holds.
    case pvsbImageSize: key.Number = std::int64_t{image.SourceWidth()} * image.SourceHeight(); break;
    case pvsbFilenameWithoutPath: key.Text = ExtractFileNameW(key.Source); break;
    case pvsbFileExtension: key.Text = ExtractFileExtW(key.Source, false); break;
    case pvsbFileSize: key.Number = image.FileInfo().Size; break;
    case pvsbCreateDate: key.Date = image.FileInfo().CreateDate; break;
    case pvsbEditDate: key.Date = image.FileInfo().EditDate; break;
    case pvsbFileType: key.Text = image.FileType(); break;
    default: break;
    }
    return key;
}

// Compares by code unit, not by the number or the language: "b10" comes before "b9" because 1 is
// below 9. Ignoring case, "IMG" and "img" are equal.
int CompareOrdinal(const QString& a, const QString& b, bool caseSensitive)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (!caseSensitive) {
            x = FoldAscii(x);
            y = FoldAscii(y);
        }
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With the common part equal, the shorter text comes first, as "ab" before "abc".
    return Sign(a.size() - b.size());
}

// Gives a negative result when a comes first, 0 when the keys are equal for this order, else a
// positive one. Folders are separated from files before sortBy is looked at.
int CompareSortKeys(const TPVMSortKey& a, const TPVMSortKey& b, TPVPictavoMViewSortBy sortBy, bool ascending,
                    bool caseSensitive)
{
    const auto bySource = [&] { return CompareOrdinal(a.Source, b.Source, caseSensitive); };
    const auto withTie = [&](int result) { return result != 0 ? result : bySource(); };
    int result = 0;
    if (a.Folder != b.Folder) {
        result = a.Folder ? -1 : 1;
    } else if (a.Folder && (sortBy == pvsbImageSize || sortBy == pvsbFilenameWithoutPath ||
                            sortBy == pvsbFileExtension || sortBy == pvsbFileSize || sortBy == pvsbFileType)) {
        // In these orders two folders are compared by their source instead of by a value meant for
        // files.
        result = bySource();
    } else {
        switch (sortBy) {
        case pvsbFilename: result = bySource(); break;
        case pvsbTopText:
        case pvsbBottomText:
        case pvsbInfoText:
        // These texts have no tie-break: two files of the same name in different folders give 0,
        // and their order is left to the sort that calls this.
        case pvsbFilenameWithoutPath: result = CompareOrdinal(a.Text, b.Text, caseSensitive); break;
        case pvsbFileExtension:
        // The texts are compared without case whatever caseSensitive says, so "JPG" and "jpg" form
        // one group; caseSensitive then applies to the sources within it.
        case pvsbFileType: result = withTie(CompareOrdinal(a.Text, b.Text, false)); break;
        case pvsbImageSize:
        case pvsbFileSize: result = withTie(Sign(a.Number - b.Number)); break;
        case pvsbCreateDate:
        case pvsbEditDate: result = withTie(a.Date < b.Date ? -1 : (b.Date < a.Date ? 1 : 0)); break;
        // An order not listed treats two files, or two folders, as equal, while folders are still
        // kept apart from files.
        default: result = 0; break;
        }
    }
    // The whole result is turned round, including the ties and the place of the folders: they come
    // first in ascending order and last in descending order.
    return ascending ? result : -result;
}
