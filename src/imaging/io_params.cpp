/*
 * Copies a picture's parameters between objects and turns them into a stream record and back. Copy
 * constructor, assignment operator and LoadFromStream end in Assign, which hands the writer
 * options to AssignFormatOptions and the parsed metadata to AssignMetadata. SaveToStream nests the
 * thumbnail, annotation block and DICOM tags as byte fields inside one QDataStream record, and
 * LoadFromStream unpacks them into a temporary object before it touches this one. The record has
 * no field names, so both methods must list the fields in the same order, and a new field needs a
 * place in the copying code as well.
 */
#include "imaging/io_params.h"

#include "imaging/bitmap.h"
#include "imaging/stream.h"
#include "imaging/stream_helpers.h"

#include <QBuffer>
#include <QDataStream>
#include <QIODevice>

#include <cstring>

// Found by argument lookup, so in the namespace of the tag.
static QDataStream& operator<<(QDataStream& out, const TPVExifTag& tag)
{
    return out << tag.Type << tag.Data;
}

// QMap's own stream operators call this pair for the values in Exif.Tags and Exif.GpsTags, so type
// and bytes must be read in the order they are written.
static QDataStream& operator>>(QDataStream& in, TPVExifTag& tag)
{
    return in >> tag.Type >> tag.Data;
}

namespace {

constexpr char kMark[4] = {'P', 'V', 'I', 'P'};
constexpr std::uint16_t kVersion = 2;

// The picture travels as its raw record, which has a reader that checks it.
QByteArray ThumbnailBytes(TPVBitmap* thumbnail)
{
    // No thumbnail, an empty one and one that fails to save all become an empty field, which
    // LoadFromStream reads as no thumbnail.
    if (!thumbnail || thumbnail->IsEmpty())
        return {};
    QByteArray bytes(thumbnail->RawRecordSize(), Qt::Uninitialized);
    if (!thumbnail->SaveRawToStream(bytes.data(), bytes.size(), nullptr, false))
        return {};
    return bytes;
}

// The library's annotation block travels in its own stream form, as one field of the record.
QByteArray LibraryAnnotationBytes(const TPVPictavoAnnot& block)
{
    // QDataStream writes a QByteArray with its length in front, so the block's reader later gets
    // exactly these bytes and cannot run on into the fields behind it.
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    TPVDeviceStream stream(device);
    block.SaveToStream(stream);
    return bytes;
}

QByteArray DICOMTagBytes(const TPVDICOMTags& tags)
{
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    TPVDeviceStream stream(device);
    tags.SaveToStream(stream);
    return bytes;
}

}  // namespace

// Defined here and not in the header, which only forward-declares TPVBitmap: the unique_ptr that
// holds the thumbnail needs the complete type to delete it.
TPVIOParams::TPVIOParams() = default;
TPVIOParams::~TPVIOParams() = default;

TPVIOParams::TPVIOParams(const TPVIOParams& other)
{
    Assign(other);
}

TPVIOParams& TPVIOParams::operator=(const TPVIOParams& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

void TPVIOParams::Assign(const TPVIOParams& source)
{
    if (this == &source)
        return;
    Width = source.Width;
    Height = source.Height;
    OriginalWidth = source.OriginalWidth;
    OriginalHeight = source.OriginalHeight;
    DpiX = source.DpiX;
    DpiY = source.DpiY;
    FileName = source.FileName;
    FileType = source.FileType;
    NativePixelFormat = source.NativePixelFormat;
    // Copies the fields missing from this list, such as BitsPerSample and JpegQuality.
    // JpegScaleUsed is a result of reading and no option, so it is copied below.
    AssignFormatOptions(source);
    FrameIndex = source.FrameIndex;
    FrameCount = source.FrameCount;
    FrameThumbnail = source.FrameThumbnail;
    AviFrameCount = source.AviFrameCount;
    GifDelay = source.GifDelay;
    GifTransparentIndex = source.GifTransparentIndex;
    GifBackground = source.GifBackground;
    UseEmbeddedThumbnail = source.UseEmbeddedThumbnail;
    AdjustOrientation = source.AdjustOrientation;
    Orientation = source.Orientation;
    RawHalfSize = source.RawHalfSize;
    Background = source.Background;
    Compressed = source.Compressed;
    JpegScaleUsed = source.JpegScaleUsed;
    Exif = source.Exif;
    // The thumbnail has a single owner, so the copy gets a bitmap of its own; a source without one
    // drops the bitmap held here.
    ExifThumbnail = source.ExifThumbnail ? TPVBitmap::CreateCopy(*source.ExifThumbnail) : nullptr;
    MakerNote.Assign(source.MakerNote);
    ImageDescription = source.ImageDescription;
    XMP = source.XMP;
    AssignMetadata(source);
    // The contents are copied, not the pointer, so that Owner keeps naming the object that holds
    // the annotations. When the source has none, an existing object is emptied but not deleted,
    // and references from GetImagingAnnot stay valid.
    if (source.ImagingAnnot)
        GetImagingAnnot().Assign(*source.ImagingAnnot);
    else if (ImagingAnnot)
        ImagingAnnot->Clear();
    PictavoAnnot.Assign(source.PictavoAnnot);
    DICOMTags.Assign(source.DICOMTags);
}

TPVImagingAnnot& TPVIOParams::GetImagingAnnot()
{
    if (!ImagingAnnot) {
        ImagingAnnot = std::make_unique<TPVImagingAnnot>();
        ImagingAnnot->Owner = this;
    }
    return *ImagingAnnot;
}

void TPVIOParams::AssignFormatOptions(const TPVIOParams& source)
{
    BitsPerSample = source.BitsPerSample;
    SamplesPerPixel = source.SamplesPerPixel;
    TIFFPhotometric = source.TIFFPhotometric;
    TIFFCompression = source.TIFFCompression;
    TIFFAppend = source.TIFFAppend;
    GifInterlaced = source.GifInterlaced;
    PngInterlaced = source.PngInterlaced;
    BmpVersion = source.BmpVersion;
    JpegQuality = source.JpegQuality;
    JpegDCTMethod = source.JpegDCTMethod;
    JpegScale = source.JpegScale;
    JpegColorSpace = source.JpegColorSpace;
    JpegProgressive = source.JpegProgressive;
    HDPhotoQuality = source.HDPhotoQuality;
    HDPhotoLossless = source.HDPhotoLossless;
    J2000ColorSpace = source.J2000ColorSpace;
    J2000Rate = source.J2000Rate;
}

// Only the lower end is bounded: -3 becomes 0, while an index past FrameCount is stored as given.
void TPVIOParams::SetFrameIndex(int index)
{
    FrameIndex = index < 0 ? 0 : index;
}

// A value outside the range keeps the earlier orientation: after 6, a call with 0 or 9 leaves 6.
void TPVIOParams::SetOrientation(int value)
{
    if (value >= 1 && value <= 8)
        Orientation = value;
}

// The maker note goes too, as it belongs to the EXIF block. Orientation, ImageDescription and the
// XMP packet are separate fields and stay.
void TPVIOParams::ResetExif()
{
    Exif = {};
    ExifThumbnail.reset();
    MakerNote.Clear();
}

bool TPVIOParams::SaveToStream(TPVStream& stream) const
{
    QByteArray record;
    {
        // The inner block ends the stream's life before record is used. The fixed version keeps
        // the encoding of strings and maps the same whichever later Qt runs the code, and the
        // qint32 casts fix the width of the numbers.
        QDataStream out(&record, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << qint32(Width) << qint32(Height) << qint32(OriginalWidth) << qint32(OriginalHeight) << qint32(DpiX)
            << qint32(DpiY) << FileName << qint32(FileType) << qint32(BitsPerSample) << qint32(SamplesPerPixel)
            << NativePixelFormat << qint32(TIFFPhotometric) << qint32(TIFFCompression) << TIFFAppend << GifInterlaced
            << PngInterlaced << qint32(BmpVersion) << qint32(FrameIndex) << qint32(FrameCount) << FrameThumbnail
            << qint32(AviFrameCount) << qint32(GifDelay) << qint32(GifTransparentIndex) << quint32(GifBackground)
            << UseEmbeddedThumbnail << AdjustOrientation << qint32(Orientation) << RawHalfSize << qint32(JpegQuality)
            << qint32(JpegDCTMethod) << qint32(JpegScale) << qint32(JpegScaleUsed) << qint32(JpegColorSpace)
            << JpegProgressive << HDPhotoQuality << HDPhotoLossless << Exif.HasData << Exif.Tags << Exif.GpsTags
            << ThumbnailBytes(ExifThumbnail.get()) << ImageDescription << XMP << LibraryAnnotationBytes(PictavoAnnot)
            << Compressed << qint32(Background) << qint32(J2000ColorSpace) << J2000Rate << DICOMTagBytes(DICOMTags);
    }
    // The head takes 4 + 2 + 4 = 10 bytes, so a record of 300 bytes makes 310, sent in one Write
    // that must take them all.
    QByteArray bytes(kMark, 4);
    bytes.append(reinterpret_cast<const char*>(&kVersion), 2);
    const quint32 length = static_cast<quint32>(record.size());
    bytes.append(reinterpret_cast<const char*>(&length), 4);
    bytes.append(record);
    return stream.Write(bytes.constData(), bytes.size()) == bytes.size();
}

bool TPVIOParams::LoadFromStream(TPVStream& stream)
{
    // The same 10 bytes that SaveToStream puts first: the mark at 0, the version at 4 and the
    // length at 6. They are copied out with memcpy because a char array promises no alignment for
    // wider types.
    char head[10];
    if (stream.Read(head, 10) != 10 || std::memcmp(head, kMark, 4) != 0)
        return false;
    std::uint16_t version;
    quint32 length;
    std::memcpy(&version, head + 4, 2);
    std::memcpy(&length, head + 6, 4);
    const qint64 remaining = stream.Remaining();
    if (version != kVersion || (remaining >= 0 && length > remaining))
        return false;
    // A stream that cannot tell what it holds (a compressed one) is read in blocks, so that a false length costs no
    // more memory than the bytes that really come.
    QByteArray record;
    if (!ReadExactly(stream, static_cast<qint64>(length), record))
        return false;

    QDataStream in(record);
    in.setVersion(QDataStream::Qt_6_4);
    // Everything is read into this temporary, so each failing return below leaves the present
    // parameters as they were. The stream itself is not wound back.
    TPVIOParams read;
    qint32 width, height, originalWidth, originalHeight, dpiX, dpiY, fileType, bits, samples, photometric, compression,
        bmpVersion, frameIndex, frameCount, aviFrames, gifDelay, gifTransparent, orientation, quality, dct, scale,
        scaleUsed, colorSpace, background, j2000ColorSpace;
    quint32 gifBackground;
    QByteArray thumbnail;
    QByteArray libraryAnnotation;
    QByteArray dicomTags;
    in >> width >> height >> originalWidth >> originalHeight >> dpiX >> dpiY >> read.FileName >> fileType >> bits >>
        samples >> read.NativePixelFormat >> photometric >> compression >> read.TIFFAppend >> read.GifInterlaced >>
        read.PngInterlaced >> bmpVersion >> frameIndex >> frameCount >> read.FrameThumbnail >> aviFrames >> gifDelay >>
        gifTransparent >> gifBackground >> read.UseEmbeddedThumbnail >> read.AdjustOrientation >> orientation >>
        read.RawHalfSize >> quality >> dct >> scale >> scaleUsed >> colorSpace >> read.JpegProgressive >>
        read.HDPhotoQuality >> read.HDPhotoLossless >> read.Exif.HasData >> read.Exif.Tags >> read.Exif.GpsTags >>
        thumbnail >> read.ImageDescription >> read.XMP >> libraryAnnotation >> read.Compressed >> background >>
        j2000ColorSpace >> read.J2000Rate >> dicomTags;
    // One test is enough for the whole chain: QDataStream keeps its first error, so a record cut
    // off at any field shows here.
    if (in.status() != QDataStream::Ok)
        return false;
    // An empty field means no DICOM tags and skips the parser. The annotation field below is
    // parsed even when empty, so its reader decides whether that is valid.
    TPVMemStream dicomStream(dicomTags.constData(), dicomTags.size());
    if (!dicomTags.isEmpty() && !read.DICOMTags.LoadFromStream(dicomStream))
        return false;
    TPVMemStream annotationStream(libraryAnnotation.constData(), libraryAnnotation.size());
    if (!read.PictavoAnnot.LoadFromStream(annotationStream))
        return false;
    if (!thumbnail.isEmpty()) {
        read.ExifThumbnail = std::make_unique<TPVBitmap>();
        if (!read.ExifThumbnail->LoadRawFromStream(thumbnail.constData(), thumbnail.size(), nullptr))
            return false;
    }
    read.Width = width;
    read.Height = height;
    read.OriginalWidth = originalWidth;
    read.OriginalHeight = originalHeight;
    read.DpiX = dpiX;
    read.DpiY = dpiY;
    read.FileType = fileType;
    read.BitsPerSample = bits;
    read.SamplesPerPixel = samples;
    read.TIFFPhotometric = photometric;
    read.TIFFCompression = compression;
    read.BmpVersion = bmpVersion;
    read.FrameIndex = frameIndex;
    read.FrameCount = frameCount;
    read.AviFrameCount = aviFrames;
    read.GifDelay = gifDelay;
    read.GifTransparentIndex = gifTransparent;
    read.GifBackground = gifBackground;
    read.Orientation = orientation;
    read.JpegQuality = quality;
    read.JpegDCTMethod = dct;
    read.JpegScale = scale;
    read.JpegScaleUsed = scaleUsed;
    read.JpegColorSpace = colorSpace;
    read.Background = background;
    read.J2000ColorSpace = j2000ColorSpace;
    // Dict is not in the record and is built again from the packet text. This must come before the
    // assignment below, which copies Dict as it stands in read.
    read.SetXMP(read.XMP);
    // The imaging annotations and the default profile are not part of the stream form: they stay as they were.
    std::unique_ptr<TPVImagingAnnot> imagingAnnot = std::move(ImagingAnnot);
    // Both are set aside because read has neither, and Assign would empty the annotations and
    // delete the profile. The annotations return to the same object, so their Owner still holds.
    // MakerNote is not set aside, so a successful load replaces it with the blank one in read.
    std::unique_ptr<TPVICC> defaultICC = std::move(DefaultICC);
    *this = read;
    ImagingAnnot = std::move(imagingAnnot);
    DefaultICC = std::move(defaultICC);
    return true;
}
