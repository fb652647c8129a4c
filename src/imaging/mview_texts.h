#pragma once

#include "imaging/colour_helpers.h"
#include "platform/date_time.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <cstdint>

class TPVStream;

// What the multi-image view writes into its cells and sorts by, without the window: the cell texts and their
// snapshot record, the caption macros and what they expand to, the file information of an image, the hint of a
// thumbnail, which folder entries a fill admits, and the sort keys with their tie rules.
//
// A caption is a macro only when it is one of the names below as a whole ("$pvm_filename$" is "$PVM_FILENAME$");
// any other caption, one holding a macro among other text included, is shown as it stands. The sizes follow the
// locale's separators ("1,023 bytes", "1 KB", "10 MB", "1.5 GB"); dates are the locale's short date, with the long
// time for the date-and-time macros, and nothing for a date not known. The file type is the desktop's name of the
// type, told by the name alone: the view never opens a file to name it, since a list's database may be among the
// files shown, and closing another descriptor of it would drop the database engine's locks.
//
// The file information (size and dates) is read once for an image, and a failed read (size -1) is not tried again;
// a fill stores what the folder listing gave, so that neither painting nor sorting touches the disk for it.

/// Where a text sits in its cell. The values are stored in snapshots.
enum TPVMTextPos : std::uint8_t { pvmtpTop = 0, pvmtpBottom = 1, pvmtpInfo = 2 };

/// The view that owns a text, told when its caption changes (it grows the cell's gaps to fit the text).
class TPVMTextOwner {
public:
    virtual void TextCaptionChanged(const class TPVMText& text) = 0;

protected:
    ~TPVMTextOwner() = default;
};

/// One text of a cell: a caption (or a macro), its font and colours, and where it is shortened when too wide.
class TPVMText {
public:
    /// An empty caption in a new default font on the button face, opaque, shortened at its end.
    TPVMText(TPVMTextOwner* owner, TPVMTextPos position);

    const QString& Caption() const { return caption_; }
    /// Stores the caption and tells the owner.
    void SetCaption(const QString& caption);

    TPVMTextOwner* Owner() const { return owner_; }
    TPVMTextPos Position() const { return position_; }

    QFont Font;
    TColor FontColor = 0;  ///< Black.
    TColor Background;
    bool Transparent = false;
    /// 0 shortens at the end, 1 at the start, any other value never.
    std::uint8_t TruncationSide = 0;

    /// The text's record: version 1, caption, font (character set, colour, height, name, pitch, style), background,
    /// transparency, position and truncation side, little-endian.
    void SaveToStream(TPVStream& stream) const;
    /// Reads the record; false, with the text as it was, when it is cut short or its lengths do not hold. The
    /// position read is kept only when it is one of the three.
    bool LoadFromStream(TPVStream& stream);

private:
    QString caption_;
    TPVMTextOwner* owner_;
    TPVMTextPos position_;
};

/// The captions given to new images.
enum TPVPictavoMViewDefaultText : std::uint8_t {
    pvdtNone,
    pvdtFilename,
    pvdtFilenameNoExt,
    pvdtFilePath,
    pvdtImageDimensions,
    pvdtImageDimAndSize,
    pvdtFileSize,
    pvdtFileCreateDate,
    pvdtFileCreateDateTime,
    pvdtFileCreateDateAndSize,
    pvdtFileEditDate,
    pvdtFileEditDateTime,
    pvdtFileEditDateAndSize,
    pvdtFileType,
};

/// The caption of a default-text kind: the file's own name (without path or ".lnk") for pvdtFilename, the kind's
/// macro for the others, empty for pvdtNone.
QString DefaultTextToMacro(TPVPictavoMViewDefaultText kind, const QString& fileName);

/// The thirteen macros.
enum class TPVMTextMacro {
    None,
    FileName,
    FileNameNoExt,
    FilePath,
    ImageDimensions,
    ImageDimAndSize,
    FileSize,
    FileCreateDate,
    FileCreateDateTime,
    FileCreateDateAndSize,
    FileEditDate,
    FileEditDateTime,
    FileEditDateAndSize,
    FileType,
};
/// The macro that the caption is as a whole, in any case; None for any other caption.
TPVMTextMacro FindTextMacro(const QString& caption);

/// What is known of a file: size (0 not read, -1 the read failed) and local dates (0 not known).
struct TPVMFileInfo {
    std::int64_t Size = 0;
    DateTime CreateDate;
    DateTime EditDate;

    bool IsRead() const { return Size != 0 || !CreateDate.IsZero() || !EditDate.IsZero(); }
};
/// Reads the size and dates of the source from the file system (without opening it) unless a read failed before.
/// A missing file gives size -1 and dates 0; a creation date that the system does not keep is the modification date.
void ReadFileInfo(const QString& source, TPVMFileInfo& info);

/// The image behind a cell, as the macros, the hint and the sort ask about it.
class TPVMImageFacts {
public:
    /// The file name or address; empty for an image without one.
    virtual QString Source() = 0;
    virtual bool IsFolder() = 0;
    /// The size of the picture before any reduction, and its bits per pixel; 0 while it is not loaded.
    virtual int SourceWidth() = 0;
    virtual int SourceHeight() = 0;
    virtual int BitCount() = 0;
    /// The image's file information, read from the disk the first time that nothing is known of it.
    virtual const TPVMFileInfo& FileInfo() = 0;
    /// The desktop's name of the file's type; empty when it has none.
    virtual QString FileType() = 0;
    /// The caption of the image's text at that position, its macro expanded.
    virtual QString ExpandedCaption(TPVMTextPos position) = 0;

protected:
    ~TPVMImageFacts() = default;
};

/// The macro's value for the image, or the caption unchanged when it is no macro.
QString ExpandTextMacro(const QString& caption, TPVMImageFacts& image);

/// The file name without its path and without a trailing ".lnk" in any case.
QString DisplayFileName(const QString& source);
/// The desktop's name of the type of the file or folder, told by the name alone; empty when the name is empty.
QString FileTypeName(const QString& source);
/// The size text: "1,023 bytes", "1 KB", "10 MB", "1.5 GB" with the locale's separators; empty for 0 or less.
QString FileSizeText(std::int64_t size);

/// The thumbnail's hint: "Folder: " and the folder for a folder; "File: " and the name, then a line each for the
/// folder, dimensions, type and size that are known for a file; then the created and modified dates for both.
/// Empty for an image without source.
QString ImageHintText(TPVMImageFacts& image);

/// Which entries of a folder a fill admits: every folder; a file by its content (when asked and it is safe to read),
/// by a readable format's extension (videos when asked) or always, and then only when its extension, compared
/// whole and without case, is in neither the exclusion list nor outside a non-empty inclusion list.
struct TPVMFolderFilter {
    bool IncludeVideos = false;
    bool CheckContent = false;
    bool AllFiles = false;
    QString IncludeExtensions;  ///< Comma-separated, without points; empty admits every extension.
    QString ExcludeExtensions;

    bool Admits(const QString& fullPath, bool isFolder) const;
};
/// The items of a comma list, trimmed and lower-cased, empty ones left out.
QStringList ExtensionListItems(const QString& list);

/// The keys a view sorts by. The values are stored in the folder view's settings.
enum TPVPictavoMViewSortBy : std::uint8_t {
    pvsbFilename,
    pvsbTopText,
    pvsbBottomText,
    pvsbInfoText,
    pvsbImageSize,
    pvsbFilenameWithoutPath,
    pvsbFileExtension,
    pvsbFileSize,
    pvsbCreateDate,
    pvsbEditDate,
    pvsbFileType,
    pvsbCustom,
    pvsbNone,
};

/// What one image is sorted by, taken once before the sort.
struct TPVMSortKey {
    QString Source;
    bool Folder = false;
    QString Text;             ///< The expanded caption, the name, the extension or the type name, as the key asks.
    std::int64_t Number = 0;  ///< The area or the file size.
    DateTime Date;
};
TPVMSortKey MakeSortKey(TPVPictavoMViewSortBy sortBy, TPVMImageFacts& image);

/// Negative when a sorts before b. A folder comes before a file, and two folders compare by their source under the
/// keys that mean nothing for folders; ties of the size, extension, date and type keys go by the source. Texts
/// compare by their UTF-16 units, folding ASCII letters only unless caseSensitive; extensions and type names always
/// fold. Descending negates the whole result, so that folders then come last.
int CompareSortKeys(const TPVMSortKey& a, const TPVMSortKey& b, TPVPictavoMViewSortBy sortBy, bool ascending,
                    bool caseSensitive);
/// Ordinal comparison of two texts, with ASCII letters folded unless caseSensitive.
int CompareOrdinal(const QString& a, const QString& b, bool caseSensitive);
