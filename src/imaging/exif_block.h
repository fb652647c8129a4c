#pragma once

#include "imaging/stream.h"

#include <QByteArray>

#include <cstdint>

class TPVBitmap;
class TPVIOParams;

// The EXIF block of a picture file: a TIFF structure without an image of its own, whose first directory holds the
// picture's general tags and points to the EXIF and GPS directories, and whose second directory, when there is one,
// is the thumbnail (a JPEG stream). In a JPEG file it is the data of an APP1 segment behind the six bytes "Exif", 0, 0;
// camera raw files and metadata blocks of other formats hold it bare.
//
// Reading keeps every tag of the three directories in the parameters' EXIF group, in the little-endian form that group
// stores, and the maker note in the parameters' maker-note handler. Writing makes a little-endian block: the general
// tags in the first directory, the others in the EXIF directory, the GPS tags in theirs, the maker note with its
// offsets recomputed, and the thumbnail as a JPEG stream in the second directory.
//
// The blocks are outside input; the directory reader bounds every count and offset by the stream, and a thumbnail that
// cannot be decoded, or is larger than 400 pixels either way, leaves the thumbnail empty.

/// True when the data begins with the zero-terminated text "Exif" and holds at least the six bytes of the header.
bool IsExifData(const char* data, int64_t length);

/// The position of the first TIFF header (of a TIFF file or a camera raw variant) in the 128 KiB from the stream's
/// position, relative to it, or -1. The stream's position is kept.
int64_t FindTIFFHeader(TPVStream& stream);

/// Copies the EXIF group (and the maker note) of source into dest; dest's EXIF image description becomes source's
/// general image description. With copyThumbnail dest's thumbnail becomes a copy of source's (none when it has none).
void CopyExifInfo(const TPVIOParams& source, TPVIOParams& dest, bool copyThumbnail);

/// The parameters' EXIF group as a block, behind the APP1 header when withHeader. Empty when writing failed.
QByteArray SaveExifToBuffer(const TPVIOParams& params, bool withHeader);

/// Reads the EXIF data of an APP1 segment into params, thumbnail included, turned by the EXIF orientation. False when
/// the data is not EXIF data.
bool LoadExifFromSegment(const char* data, int64_t length, TPVIOParams& params);

/// Reads the EXIF tags of the TIFF structure at the stream's position (a camera raw file) into params, and as the
/// thumbnail the narrower of its first two pictures that is not all black. The stream's position is kept.
bool LoadRawExifAndPreview(TPVStream& stream, TPVIOParams& params, bool withXMP);

/// Reads the tags of the TIFF-structured metadata block at the stream's position into params, with an empty
/// thumbnail. The stream's position is kept.
bool LoadTIFFParams(TPVStream& stream, TPVIOParams& params);

/// Reads the EXIF tags of the TIFF structure at the stream's position into params; with thumbnail, also the JPEG
/// stream of its second directory, unless it is larger than 400 pixels either way. False without a TIFF header.
bool ReadTIFFStream(TPVStream& stream, TPVIOParams& params, TPVBitmap* thumbnail);

/// Writes params' EXIF group, maker note and thumbnail as a little-endian TIFF structure at the stream's position,
/// whose offsets count from there. False when the stream took less.
bool WriteTIFFStream(TPVStream& stream, const TPVIOParams& params);
