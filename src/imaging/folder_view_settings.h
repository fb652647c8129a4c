#pragma once

#include "imaging/folder_listing.h"
#include "imaging/stream.h"

#include <QString>

// The folder view's settings as its view snapshot carries them, after the images: the exclusion mask, the file types
// and their mask, the folder text, the sort direction, case rule and key, and the two listing switches. Texts are
// 32-bit little-endian lengths and their UTF-8 bytes; the rest one byte each.
//
// Reading checks every field against what the stream holds and the values the settings can take, and changes nothing
// unless the whole record reads.

struct TPVFolderViewSettings {
    QString ExclusionMask;
    TPVFolderFileTypes FileTypes = pvfAllImages;
    QString FileTypesMask;
    QString Folder;
    bool SortAscending = true;
    bool SortCaseSensitive = false;
    int SortOrder = 12;  ///< A sort key of the multi-image view, 0 to 255; 12 keeps the listing's order.
    bool ShowFolders = true;
    bool ShowHiddenFiles = false;
    bool operator==(const TPVFolderViewSettings&) const = default;
};

/// False when the stream took fewer bytes than written.
bool WriteFolderViewSettings(TPVStream& stream, const TPVFolderViewSettings& settings);
/// False, with settings unchanged, for a record that is cut short, holds a switch other than 0 or 1, file types
/// beyond the last or a text that is not UTF-8.
bool ReadFolderViewSettings(TPVStream& stream, TPVFolderViewSettings& settings);
