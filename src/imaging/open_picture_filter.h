#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class TPVIOParams;

// The type list of the open-picture dialog, built from the format registry, and the texts that its preview pane shows
// about a file. Nothing here opens a file or a window.
//
// A filter is the classic text of pairs, description and masks, every part followed by "|" except the last:
// "JPEG Bitmap (*.jpg;*.jpeg)|*.jpg;*.jpeg|All Files (*.*)|*.*". Masks are "*." and a lower-case extension, joined
// by ";"; "*.*" stands for every file. Entries are counted from 1, as the dialog's FilterIndex counts them.

/// Which entries BuildFilter makes.
enum TPVShowFormats : std::uint8_t { pvsfImagesAndVideos, pvsfImagesOnly, pvsfVideosOnly, pvsfAllOnly };

/// One entry of a filter.
struct TPVFilterEntry {
    QString Description;
    QString Masks;
    friend bool operator==(const TPVFilterEntry&, const TPVFilterEntry&) = default;
};

/// The filter of the registry's readable formats (JPEG first, the others in registry order), the video entries, the
/// extra entries, the all-pictures entry and "All Files", in the order that show asks. An entry of fileType becomes
/// the selected entry: the filter is then only it, the all-pictures entry and "All Files". The GIF entry follows the
/// settings' GIF switches, which are applied first.
QString BuildFilter(int fileType, TPVShowFormats show, const QString& extraFilter = QString());

/// The entries of a filter; a description without masks gets an empty mask list.
std::vector<TPVFilterEntry> SplitFilter(const QString& filter);

/// The entry (from 1) that a file of the extension (with or without its point, in any case) starts on: the second
/// entry whose masks hold the extension's mask as a whole item (the first is the all-pictures entry), the first such
/// when only one does, 0 when none does.
int FilterIndexOfExtension(const QString& filter, const QString& extension);
/// FilterIndexOfExtension of the file type's first registered extension; 0 for a type without one.
int FilterIndexOfFileType(const QString& filter, int fileType);
/// The entry that the dialog starts on: by the file name's extension when a name is given, else by filterDefault when
/// it is positive; 1 when neither finds one.
int StartingFilterIndex(const QString& filter, const QString& fileName, int filterDefault);
/// The default extension that an entry gives: its first mask without the leading "*" (".jpg" for "*.jpg;*.jpeg");
/// empty for an index outside the filter.
QString FilterDefaultExtension(const QString& filter, int index);

/// The patterns with which a file list shows the entry's masks: each extension matched in any letter case
/// ("*.[jJ][pP][gG]"), and "*.*" (or "*") as "*", so that files without a point are shown too.
QStringList CaseBlindNamePatterns(const QString& masks);

/// The names a dialog returns as full names: each name that is not absolute is put behind the folder.
QStringList JoinChosenNames(const QString& folder, const QStringList& names);

/// The folder as the dialog keeps it: without a trailing "/", except the root itself.
QString NormalizeInitialDir(const QString& folder);

/// The preview pane's three information lines about a picture.
struct TPVPictureInfoLines {
    /// The format, as DescribeImageFormat gives it.
    QString Format;
    /// "640 x 480 pixels, 3 frames, 16M Colors".
    QString Dimensions;
    /// "1,234 KB (File), 900 KB (Mem)".
    QString Sizes;
};

/// The lines for the parameters of a picture read from a file of fileSize bytes that holds frameCount pictures.
TPVPictureInfoLines PictureInfoLines(const TPVIOParams& params, int frameCount, std::int64_t fileSize);
/// A size in bytes as the lines give it: "1,023 bytes" below 1024, else whole kilobytes, "900 KB".
QString InfoSizeText(std::int64_t bytes);
