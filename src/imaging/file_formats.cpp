/*
 * Keeps the table of picture formats and answers questions from it: which entry has a code or an
 * extension, what format a stream's bytes show, how many pictures a file holds, and how its
 * parameters read as text. The table lives in a library context's settings; the first lookup
 * builds it and IOStaticFinal drops it, so entry pointers must not be used after that. Detection
 * goes by content first and turns to the file name's extension when the bytes show nothing. A null
 * reader or counter in an entry is what tells the functions here that a format cannot be read or
 * counted.
 */
#include "imaging/file_formats.h"

#include "imaging/bitmap.h"
#include "imaging/camera_raw_codec.h"
#include "imaging/dicom_codec.h"
#include "imaging/emf_codec.h"
#include "imaging/global_settings.h"
#include "imaging/hdphoto_codec.h"
#include "imaging/icon_codec.h"
#include "imaging/input_output_startup.h"
#include "imaging/io_params.h"
#include "imaging/jpeg2000_codec.h"
#include "imaging/layers_file_codec.h"
#include "imaging/library_context.h"
#include "imaging/pcx_codec.h"
#include "imaging/pdf_codec.h"
#include "imaging/picture_codecs.h"
#include "imaging/postscript_codec.h"
#include "imaging/psd_codec.h"
#include "imaging/pxm_codec.h"
#include "imaging/qt_picture_codecs.h"
#include "imaging/raw_bitmap_codec.h"
#include "imaging/stream.h"
#include "imaging/targa_codec.h"
#include "imaging/vector_files.h"
#include "imaging/vector_stream.h"
#include "imaging/video_playback.h"
#include "imaging/view_layers.h"
#include "imaging/wmf_codec.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cctype>
#include <cstring>

namespace {

// The order of the rows matters: FindFileFormat returns the first entry with a matching extension,
// and ReadableFileMasks lists the masks in row order. The last three columns are reader, writer
// and frame counter; a null reader, as for PDF and PostScript, keeps a format out of the masks and
// out of DetectFileFormat's choice by extension. The GIF row starts with both routines, which
// FileFormats then has adjusted to the settings.
std::vector<TPVFileFormatInfo> BuiltInFormats()
{
    std::vector<TPVFileFormatInfo> formats{
        {kFileTypeTIFF, "TIFF Bitmap", "TIF;TIFF;FAX;G3N;G3F;XIF", "tif", ReadTiff, WriteTiff, CountTiffPages},
        {kFileTypeGIF, "CompuServe Bitmap", "GIF", "gif", ReadGif, WriteGif, CountGifFrames},
        {kFileTypeJPEG, "JPEG Bitmap", "JPG;JPEG;JPE;JIF", "jpg", ReadJpeg, WriteJpeg, nullptr},
        {kFileTypeBMP, "Windows Bitmap", "BMP;DIB;RLE", "bmp", ReadBmp, WriteBmp, nullptr},
        {kFileTypePNG, "Portable Network Graphics", "PNG", "png", ReadPng, WritePng, nullptr},
        {kFileTypePCX, "PaintBrush", "PCX", "pcx", ReadPcx, WritePcx, nullptr},
        {kFileTypeMultiPagePCX, "Multipage PCX", "DCX", "dcx", ReadMultiPagePcx, nullptr, CountPcxPages},
        {kFileTypeWMF, "Windows Metafile", "WMF", "wmf", ReadWmf, nullptr, nullptr},
        {kFileTypeEMF, "Enhanced Windows Metafile", "EMF", "emf", ReadEmf, nullptr, nullptr},
        {kFileTypeICO, "Windows Icon", "ICO", "ico", ReadIco, nullptr, CountIcoImages},
        {kFileTypeCUR, "Windows Cursor", "CUR", "cur", ReadCur, nullptr, CountCurImages},
        {kFileTypeTarga, "Targa Bitmap", "TGA;TARGA;VDA;ICB;VST;PIX", "tga", ReadTarga, nullptr, nullptr},
        {kFileTypePXM, "Portable Pixmap, GreyMap, BitMap", "PXM;PPM;PGM;PBM", "ppm", ReadPxm, WritePxm, nullptr},
        {kFileTypeWBMP, "Wireless Bitmap", "WBMP", "wbmp", ReadWbmp, WriteWbmp, nullptr},
        {kFileTypeRawBitmap, "Raw Bitmap", "PVRAW", "pvraw", ReadRawBitmap, WriteRawBitmap, nullptr},
        {kFileTypeCameraRAW, "Camera RAW", "CRW;CR2;NEF;RAW;PEF;RAF;X3F;BAY;ORF;SRF;MRW;DCR;SR2", "crw", ReadCameraRaw,
         nullptr, nullptr},
        {kFileTypeDICOM, "DICOM Bitmap", "DCM;DIC;DICOM", "dcm", ReadDicom, nullptr, CountDicomImages},
        {kFileTypePSD, "Photoshop Bitmap", "PSD;PSB", "psd", ReadPsd, nullptr, nullptr},
        {kFileTypeVectorObjects, "Vector objects", "PVV", "pvv", ReadVectorObjectsFile, nullptr, nullptr},
        {kFileTypeLayers, "Layers", "LYR", "lyr", ReadLayersFile, nullptr, nullptr},
        {kFileTypeLayersAndObjects, "Layers and objects", "ALL", "all", ReadLayersAndObjectsFile, nullptr, nullptr},
        {kFileTypePostScript, "PostScript", "PS;EPS", "ps", nullptr, WritePostScript, nullptr},
        {kFileTypePDF, "Portable Document Format", "PDF", "pdf", nullptr, WritePdf, nullptr},
        {kFileTypeJPEG2000, "JPEG2000", "JP2;JPX", "jp2", ReadJpeg2000, WriteJpeg2000, nullptr},
        {kFileTypeJPEG2000CodeStream, "JPEG2000 code stream", "J2K;JPC;J2C", "j2k", ReadJpeg2000CodeStream,
         WriteJpeg2000CodeStream, nullptr},
    };
    // Added at the end, so the rows before it keep their places whether or not the codec can be
    // made.
    if (IsWICAvailable())
        formats.push_back({kFileTypeHDPhoto, "Microsoft HD Photo", "WDP;HDP;JXR", "hdp", ReadHDPhoto, WriteHDPhoto,
                           CountHDPhotoFrames});
    return formats;
}

// What follows the last point counts, so "scan.tar.GZ" gives "gz"; a name without a point gives an
// empty text.
QString LowerExtension(const QString& fileName)
{
    return QFileInfo(fileName).suffix().toLower();
}

// The comparison is case-sensitive, so the extension has to come in lower case and without its
// point, as LowerExtension gives it.
bool IsVideoExtension(const QString& extension)
{
    static const QStringList kVideo{"avi", "mpe", "mpg", "mpeg", "wmv"};
    return kVideo.contains(extension);
}

}  // namespace

// Empty parts are dropped before counting, so a doubled or trailing semicolon does not shift the
// index. For "JP2;JPX" index 1 gives "JPX", while 2 and -1 give an empty text.
QString TPVFileFormatInfo::Extension(int index) const
{
    const QStringList parts = Extensions.split(';', Qt::SkipEmptyParts);
    return index >= 0 && index < parts.size() ? parts[index] : QString();
}

TPVLibraryContext& TPVProgressContext::LibraryContext() const
{
    return Library ? *Library : CurrentLibraryContext();
}

// Without a bitmap the first branch is taken even when Library is null, and LibraryContext then
// falls back to the current context; the bitmap is dereferenced only when there is one.
TPVLibraryContext& ReadingContext(const TPVProgressContext& progress, const TPVBitmap* bitmap)
{
    return progress.Library || !bitmap ? progress.LibraryContext() : bitmap->LibraryContext();
}

bool CheckFilePictureSize(std::int64_t width, std::int64_t height, const TPVProgressContext& progress)
{
    const std::int64_t most = progress.LibraryContext().Settings().MaxFilePixels;
    // This test has to come before the limit test, which divides by height.
    if (width <= 0 || height <= 0) {
        progress.Refuse(QStringLiteral("The picture's size, %1 × %2 pixels, is not one a picture can have.")
                            .arg(width)
                            .arg(height));
        return false;
    }
    // Dividing the limit instead of multiplying the sides keeps huge declared sizes from
    // overflowing 64 bits, and the rounding loses nothing. With a limit of 100 and a height of 30
    // the quotient is 3: a width of 3 (90 pixels) passes, a width of 4 (120 pixels) is refused.
    if (width > most / height) {
        progress.Refuse(QStringLiteral("The picture is %1 × %2 pixels, more than the %3 pixels that a picture file may "
                                       "ask for.")
                            .arg(width)
                            .arg(height)
                            .arg(most));
        return false;
    }
    return true;
}

// One leading point is dropped and whole list entries are compared, so ".tif" and "TIF" both match
// "TIF;TIFF" but "TI" does not. An empty text or a lone point matches nothing, which is how names
// without an extension fall through the lookups.
bool TPVFileFormatInfo::HasExtension(const QString& extension) const
{
    QString bare = extension.startsWith('.') ? extension.mid(1) : extension;
    if (bare.isEmpty())
        return false;
    return Extensions.split(';', Qt::SkipEmptyParts).contains(bare, Qt::CaseInsensitive);
}

const std::vector<TPVFileFormatInfo>& TPVLibraryContext::FileFormats()
{
    TPVPictavoGlobalSettings& settings = Settings();
    if (!settings.FileFormats) {
        settings.FileFormats = std::make_shared<std::vector<TPVFileFormatInfo>>(BuiltInFormats());
        // This call gets the context and not the table, so the table has to be stored in the
        // settings before it.
        UpdateGifFormatCallbacks(*this);
    }
    return *settings.FileFormats;
}

const std::vector<TPVFileFormatInfo>& FileFormats()
{
    return CurrentLibraryContext().FileFormats();
}

// Called for its side effect: it builds the current context's table ahead of the first lookup. A
// repeated call finds the table in place and leaves it as it is.
void IOStaticInit()
{
    FileFormats();
}

// The next call of FileFormats builds a fresh table, with the GIF switches as they stand then.
void IOStaticFinal()
{
    CurrentLibraryContext().Settings().FileFormats.reset();
}

// The result points into the vector passed in and is good only while that vector stays alive and
// unchanged. Codes without a row, such as kFileTypeNone and the video codes, give null.
const TPVFileFormatInfo* FindFileFormatByType(const std::vector<TPVFileFormatInfo>& formats, int fileType)
{
    for (const auto& format : formats)
        if (format.FileType == fileType)
            return &format;
    return nullptr;
}

const TPVFileFormatInfo* FindFileFormatByType(int fileType)
{
    return FindFileFormatByType(FileFormats(), fileType);
}

const TPVFileFormatInfo* FindFileFormat(const std::vector<TPVFileFormatInfo>& formats, const QString& extension)
{
    for (const auto& format : formats)
        if (format.HasExtension(extension))
            return &format;
    return nullptr;
}

const TPVFileFormatInfo* FindFileFormat(const QString& extension)
{
    return FindFileFormat(FileFormats(), extension);
}

bool FileMatchesFormat(const QString& fileName, int fileType)
{
    const TPVFileFormatInfo* format = FindFileFormatByType(fileType);
    return format && format->HasExtension(QFileInfo(fileName).suffix());
}

bool IsKnownFileFormat(const QString& fileName, bool includeVideos)
{
    const QString extension = LowerExtension(fileName);
    if (IsVideoExtension(extension))
        return includeVideos;
    const TPVFileFormatInfo* format = FindFileFormat(extension);
    // Only the name is examined; the file is not opened. A format that can be written but not
    // read, such as PDF, counts as unknown here.
    return format && format->ReadFunction;
}

// The tests run in order and the first match wins, so moving one can change the answer for a file
// that fits several. Most compare the first bytes held in head; the others look into the stream
// themselves.
int DetectStreamFormat(TPVStream& stream)
{
    const qint64 start = stream.Position();
    // 48 bytes cover the furthest fixed mark, the metafile signature that ends at byte 44.
    unsigned char head[48] = {};
    const qint64 got = stream.Read(head, sizeof head);
    // The stream tests below start from this position, and nothing rewinds the stream after them,
    // so they must leave it where they found it.
    stream.Seek(start, SeekOrigin::Beginning);
    // The length is passed because several marks contain zero bytes, where a string comparison
    // would stop. Checking it against got keeps the zero filling of head from matching in a short
    // stream, and a failed read matches nothing.
    auto starts = [&](const char* mark, int length) { return got >= length && std::memcmp(head, mark, length) == 0; };
    // The vector files first: an offset at the start of a layers-and-objects file may look like another format's mark.
    if (IsPVVStream(stream))
        return kFileTypeVectorObjects;
    if (IsAllStream(stream))
        return kFileTypeLayersAndObjects;
    // The HD Photo container is TIFF-structured, with a version of its own.
    if (starts("II\xBC\x01", 4))
        return kFileTypeHDPhoto;
    // The byte order mark is followed by version 42, which is "*", or by 43, "+", for BigTIFF,
    // each in both byte orders.
    if (starts("II*\0", 4) || starts("MM\0*", 4) || starts("II+\0", 4) || starts("MM\0+", 4))
        return kFileTypeTIFF;
    if (starts("GIF87a", 6) || starts("GIF89a", 6))
        return kFileTypeGIF;
    if (starts("\xFF\xD8\xFF", 3))
        return kFileTypeJPEG;
    if (starts("\x89PNG\r\n\x1A\n", 8))
        return kFileTypePNG;
    // Two letters are a weak mark, so a stream of fewer than 6 bytes is not taken for a bitmap.
    if (starts("BM", 2) && got >= 6)
        return kFileTypeBMP;
    // The JPEG 2000 signature box, or a bare code stream's start and size markers.
    if (starts("\0\0\0\x0CjP  \r\n\x87\n", 12))
        return kFileTypeJPEG2000;
    if (starts("\xFF\x4F\xFF\x51", 4))
        return kFileTypeJPEG2000CodeStream;
    if (starts("TPVBITMAPRAW", 12))
        return kFileTypeRawBitmap;
    if (starts("\xB1\x68\xDE\x3A", 4))
        return kFileTypeMultiPagePCX;
    // An icon or cursor directory names its kind and holds at least one picture.
    if (got >= 6 && (starts("\0\0\1\0", 4) || starts("\0\0\2\0", 4)) && (head[4] | head[5]) != 0)
        return head[2] == 1 ? kFileTypeICO : kFileTypeCUR;
    // A placeable metafile starts with its key; a plain one with its kind (memory or disk) and a header of 9 words.
    if (starts("\xD7\xCD\xC6\x9A", 4) || starts("\1\0\x09\0", 4) || starts("\2\0\x09\0", 4))
        return kFileTypeWMF;
    // The first record's type is 1, stored low byte first, and the signature stands at offset 40;
    // got must reach 44 for all four of its bytes to be real data.
    if (got >= 44 && head[0] == 1 && head[1] == 0 && head[2] == 0 && head[3] == 0 &&
        std::memcmp(head + 40, " EMF", 4) == 0)
        return kFileTypeEMF;
    // "P5" followed by a line break or a "#" comment matches, "P7" does not. The bytes are
    // unsigned, so values above 127 are valid arguments for isspace.
    if (got >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6' && (std::isspace(head[2]) || head[2] == '#'))
        return kFileTypePXM;
    // The PCX maker byte, a known version and run-length or no encoding.
    if (got >= 4 && head[0] == 0x0A && (head[1] <= 5 && head[1] != 1) && head[2] <= 1 &&
        (head[3] == 1 || head[3] == 2 || head[3] == 4 || head[3] == 8))
        return kFileTypePCX;
    if (TPVLayerList::IsLayersStream(stream))
        return kFileTypeLayers;
    if (IsPsdStream(stream))
        return kFileTypePSD;
    if (IsDicomStream(stream))
        return kFileTypeDICOM;
    return kFileTypeNone;
}

int DetectFileFormat(const QString& fileName, bool checkExtension)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return kFileTypeNone;
    TPVDeviceStream stream(file);
    const int found = DetectStreamFormat(stream);
    // Content outranks the name: a JPEG file called "a.png" is reported as JPEG, with or without
    // checkExtension.
    if (found != kFileTypeNone || !checkExtension)
        return found;
    const TPVFileFormatInfo* format = FindFileFormat(QFileInfo(fileName).suffix());
    return format && format->ReadFunction ? format->FileType : kFileTypeNone;
}

int GetFrameCount(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    TPVDeviceStream stream(file);
    int type = DetectStreamFormat(stream);
    // Video files are counted by the media reader, which opens none in this build.
    if (type == kFileTypeNone && IsVideoFile(fileName))
        return 0;
    // Unlike DetectFileFormat, this accepts an entry without a reader, since only its counter is
    // of interest.
    if (type == kFileTypeNone)
        if (const TPVFileFormatInfo* format = FindFileFormat(QFileInfo(fileName).suffix()))
            type = format->FileType;
    const TPVFileFormatInfo* format = FindFileFormatByType(type);
    // Detection kept the position, so the counter starts at the beginning of the file. A type
    // without a counter, or a file that matches no entry, counts as one picture.
    return format && format->FrameCounter ? format->FrameCounter(stream) : 1;
}

QString DescribeImageFormat(const TPVIOParams& params)
{
    const TPVFileFormatInfo* format = FindFileFormatByType(params.FileType);
    if (!format)
        return {};
    // Each detail brings its own leading blank and stays empty for a value not listed, so the
    // parts simply join: a TIFF with compression 5 reads "TIFF Bitmap (TIF) LZW", one with an
    // unlisted code "TIFF Bitmap (TIF)".
    QString detail;
    switch (params.FileType) {
    case kFileTypeTIFF:
        // The cases are the values of the TIFF Compression tag, in which 8 and 32946 both stand
        // for deflate data.
        switch (params.TIFFCompression) {
        case 1: detail = " Uncompressed"; break;
        case 2: detail = " Huffman"; break;
        case 3: detail = " Group 3 Fax"; break;
        case 4: detail = " Group 4 Fax"; break;
        case 5: detail = " LZW"; break;
        case 6: detail = " Jpeg v.5"; break;
        case 7: detail = " Jpeg"; break;
        case 32773: detail = " PackBits RLE"; break;
        case 8: detail = " ZIP"; break;
        case 32946: detail = " Deflate"; break;
        default: break;
        }
        break;
    case kFileTypeGIF:
        if (params.GifInterlaced)
            detail = " Interlaced";
        break;
    case kFileTypeJPEG:
        switch (params.JpegColorSpace) {
        case 1: detail = " Gray level"; break;
        case 2: detail = " YCbCr"; break;
        case 3: detail = " CMYK"; break;
        case 4: detail = " YCbCrK"; break;
        default: break;
        }
        break;
    case kFileTypeBMP:
        switch (params.BmpVersion) {
        case 1: detail = " ver.1"; break;
        case 3: detail = " ver.3"; break;
        case 10: detail = " OS/2 v.1"; break;
        case 20: detail = " OS/2 v.2"; break;
        default: break;
        }
        break;
    case kFileTypePNG:
        if (params.PngInterlaced)
            detail = " Interlaced";
        break;
    case kFileTypePCX:
        // PCX mentions only the missing compression, whereas Targa below names either state.
        if (!params.Compressed)
            detail = " Uncompressed";
        break;
    case kFileTypeTarga: detail = params.Compressed ? " Compressed" : " Uncompressed"; break;
    case kFileTypeJPEG2000:
    case kFileTypeJPEG2000CodeStream:
        // These numbers differ from the JPEG ones above: 2 is RGB here but YCbCr there, and 3 is
        // YCbCr here but CMYK there.
        switch (params.J2000ColorSpace) {
        case 1: detail = " Gray level"; break;
        case 2: detail = " RGB"; break;
        case 3: detail = " YCbCr"; break;
        default: break;
        }
        break;
    default: break;
    }
    return format->Description + " (" + format->DefaultExtension.toUpper() + ")" + detail;
}

// The result follows the table's present state, so a format whose reader has been cleared, as can
// happen to GIF, drops out of the list.
QString ReadableFileMasks()
{
    QStringList masks;
    for (const auto& format : FileFormats())
        if (format.ReadFunction)
            for (const QString& extension : format.Extensions.split(';', Qt::SkipEmptyParts))
                masks << "*." + extension.toLower();
    return masks.join(';');
}
