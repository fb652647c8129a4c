#pragma once

#include "imaging/colour_profile.h"
#include "imaging/dicom_tags.h"
#include "imaging/dictionary.h"
#include "imaging/image_annotations.h"
#include "imaging/maker_note.h"
#include "platform/date_time.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <cstdint>
#include <memory>

class TPVBitmap;
class TPVStream;

// The parameters of a picture read from a file or about to be written to one. Every reader fills them and every
// writer takes its options from them; a caller that sets Width and Height before a JPEG load asks for a scaled read.
//
// The EXIF group is kept as one tag set: each tag's type code and value bytes as the TIFF structure stores them
// (little-endian), so that a reader of EXIF blocks fills it and a writer puts it back without this object knowing the
// tags. The XMP packet is kept as text, and SetXMP parses it into the dictionary Dict; the maker-note handler is
// a member that the EXIF readers fill. Of the two annotation objects, the library's own block is always there and
// travels in the stream form; the imaging annotations are made on first use and stay out of it.
//
// The stream form is this library's own: "PVIP", a 16-bit version, then a 32-bit length and that many bytes of a
// QDataStream record (Qt 6.4 format). A reader refuses another mark, a newer version or a record that does not fit
// the stream, and leaves the parameters as they were.

/// One EXIF or GPS value: the TIFF type code (1 byte, 2 text, 3 short, 4 long, 5 rational ...) and its bytes.
struct TPVExifTag {
    std::uint16_t Type = 0;
    QByteArray Data;
    friend bool operator==(const TPVExifTag&, const TPVExifTag&) = default;
};

/// The EXIF block's values by tag number; GPS tags are kept apart, since the two directories reuse numbers.
struct TPVExifGroup {
    bool HasData = false;
    QMap<std::uint16_t, TPVExifTag> Tags;
    QMap<std::uint16_t, TPVExifTag> GpsTags;
    friend bool operator==(const TPVExifGroup&, const TPVExifGroup&) = default;
};

class TPVIOParams {
public:
    TPVIOParams();
    ~TPVIOParams();
    TPVIOParams(const TPVIOParams& other);
    TPVIOParams& operator=(const TPVIOParams& other);

    /// Makes every field a copy of source's, the EXIF thumbnail included.
    void Assign(const TPVIOParams& source);
    /// Copies only what a writer takes as its options: the JPEG, TIFF, GIF and HD Photo choices, bits and samples.
    void AssignFormatOptions(const TPVIOParams& source);
    /// Which picture of a file with several is read; negative values read the first.
    void SetFrameIndex(int index);
    void SetFrameThumbnail(bool value) { FrameThumbnail = value; }
    void SetUseEmbeddedThumbnail(bool value) { UseEmbeddedThumbnail = value; }
    void SetAdjustOrientation(bool value) { AdjustOrientation = value; }
    /// The stored orientation, 1 to 8; other values are ignored.
    void SetOrientation(int value);
    void SetDpiX(int value) { DpiX = value; }
    void SetDpiY(int value) { DpiY = value; }
    /// The delay of the frame read in milliseconds; 0 when the file gives none.
    int GetFrameDelay() const { return GifDelay * 10; }
    /// Drops the EXIF values and thumbnail.
    void ResetExif();

    /// Writes the parameters in the stream form of this file's header; false when the stream took less.
    bool SaveToStream(TPVStream& stream) const;
    /// Reads the stream form; false, with the parameters unchanged, for a damaged or cut-off record.
    bool LoadFromStream(TPVStream& stream);

    // Size: Width and Height are the wanted size before a scaled read and the size read after it.
    int Width = 0;
    int Height = 0;
    int OriginalWidth = 0;
    int OriginalHeight = 0;
    int DpiX = 0;
    int DpiY = 0;

    // Format.
    QString FileName;
    int FileType = 0;  ///< The code of the picture file's format; 0 when none is known.
    int BitsPerSample = 8;
    int SamplesPerPixel = 3;
    bool NativePixelFormat = false;  ///< Readers keep the file's pixel format; off gives pv24RGB.
    int TIFFPhotometric = 2;         ///< The photometric interpretation tag: 0 min-is-white ... 2 RGB, 3 palette.
    int TIFFCompression = 1;         ///< The compression tag's value: 1 none, 5 LZW, 8 deflate, 32773 PackBits ...
    bool TIFFAppend = false;         ///< A save adds a page to an existing TIFF file instead of replacing it.
    bool GifInterlaced = false;
    bool PngInterlaced = false;
    int BmpVersion = 3;       ///< The BMP file's header: 3, 4 or 5 for Windows' ones, 10 and 20 for OS/2 1 and 2.
    bool Compressed = false;  ///< The PCX or Targa file read was run-length encoded.

    // Frames.
    int FrameIndex = 0;
    int FrameCount = 0;
    bool FrameThumbnail = false;
    int AviFrameCount = 0;
    int GifDelay = 0;                 ///< Of the frame read, in hundredths of a second.
    int GifTransparentIndex = -1;     ///< Of the frame read; -1 when it has none.
    std::uint32_t GifBackground = 0;  ///< The screen's background colour, packed blue + 256 green + 65536 red.

    // Reading options.
    bool UseEmbeddedThumbnail = false;
    bool AdjustOrientation = false;
    int Orientation = 1;
    bool RawHalfSize = false;
    int Background = 0xFFFFFF;  ///< The TColor ($BBGGRR) that metafiles are drawn on; set from the component's own.

    // JPEG and HD Photo.
    int JpegQuality = 80;    ///< 1 to 100.
    int JpegDCTMethod = 0;   ///< 0 accurate integer, 1 fast integer, 2 floating point.
    int JpegScale = 1;       ///< 0 automatic, 1 full, 2 half, 3 quarter, 4 eighth.
    int JpegScaleUsed = 1;   ///< The divisor applied: 1, 2, 4 or 8.
    int JpegColorSpace = 2;  ///< 1 grey level, 2 YCbCr, 3 CMYK, 4 YCbCrK.
    bool JpegProgressive = false;
    double HDPhotoQuality = 0.9;
    bool HDPhotoLossless = false;

    // Metadata.
    TPVExifGroup Exif;
    std::unique_ptr<TPVBitmap> ExifThumbnail;
    TPVTagsHandler MakerNote;  ///< The EXIF block's maker note; not part of the stream form.
    QString ImageDescription;
    QByteArray XMP;

    // Annotations
    /// The imaging annotations of TIFF files, made on first use with these parameters as their owner.
    TPVImagingAnnot& GetImagingAnnot();
    /// Null until GetImagingAnnot makes them. Not part of the stream form.
    std::unique_ptr<TPVImagingAnnot> ImagingAnnot;
    /// The library's own annotation block, carried in the stream form.
    TPVPictavoAnnot PictavoAnnot{this};

    // Metadata calls: the parsed XMP packet, the date the metadata gives and the default colour profile
    // (io_params_metadata.cpp).
    /// Stores text as the XMP packet and parses it into a new dictionary that replaces the one under "XMP" in Dict;
    /// when parsing leaves that empty, "XMP" is removed. A packet that departs from the grammar keeps what was read
    /// before the fault; one nested too deeply fails at the dictionary's depth limit.
    void SetXMP(const QByteArray& text);
    /// The moment the metadata says the picture was made, as a wall-clock reading without a zone; the zero date when
    /// it says none. See io_params_metadata.cpp for the order of the fields asked.
    DateTime GetMetadataDate() const;
    /// The profile that readers convert pictures into: sRGB, made on first use. A caller that empties it (Clear)
    /// keeps pictures unconverted; copies carry it in the state it is in.
    TPVICC& GetDefaultICC();
    /// The part of Assign for the members of this block: Dict and the default profile.
    void AssignMetadata(const TPVIOParams& source);
    /// The metadata that readers parse, by name: "XMP" holds the dictionary of the XMP packet. Not part of the stream
    /// form: LoadFromStream parses the XMP text read once more.
    TPVDictionary Dict;
    /// Null until GetDefaultICC makes it. Not part of the stream form.
    std::unique_ptr<TPVICC> DefaultICC;

    // JPEG 2000 (jpeg2000_codec.cpp). Both are copied with the format options and travel in the stream form.
    /// The colour space of the picture read: 1 grey level, 2 RGB, 3 YCbCr; 0 for another (CMYK).
    int J2000ColorSpace = 2;
    /// The writer's compression: 1 or more, or 0 and less, is lossless; between 0 and 1 the code stream's size as a
    /// share of the uncompressed samples (0.1 is a tenth).
    double J2000Rate = 1.0;

    // DICOM: the data elements of the DICOM picture read, which the DICOM reader fills. Copied by Assign and carried
    // in the stream form.
    TPVDICOMTags DICOMTags;
};
