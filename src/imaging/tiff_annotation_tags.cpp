/*
 * Carries two blocks of annotation bytes between the current TIFF directory and the parameters.
 * Reading asks libtiff for a tag, accepts it when its field delivers a count with byte data, and
 * hands on a copy. Writing takes the blocks from the parameters and first registers a tag that
 * libtiff does not know, since TIFFSetField refuses a tag without a field definition.
 */
#include "imaging/tiff_annotation_tags.h"

#include "imaging/global_settings.h"
#include "imaging/image_annotations.h"
#include "imaging/io_params.h"

#include <QByteArray>

namespace {

constexpr std::uint32_t kImagingAnnotationTag = 32932;

/// The bytes of a tag of one-byte values in the current directory; null when there is none.
QByteArray ByteTag(TIFF* tif, std::uint32_t tag)
{
    // TIFFGetField takes untyped arguments, so the field is examined first: one that passes no
    // count would store other values through the pointers given below.
    const TIFFField* field = TIFFFindField(tif, tag, TIFF_ANY);
    if (!field || !TIFFFieldPassCount(field))
        return {};
    const TIFFDataType type = TIFFFieldDataType(field);
    if (type != TIFF_BYTE && type != TIFF_UNDEFINED && type != TIFF_SBYTE)
        return {};
    void* data = nullptr;
    std::uint32_t count = 0;
    // The width of the count depends on the field, 32 bits for TIFF_VARIABLE2 and 16 bits
    // otherwise, and the pointer has to match it.
    if (TIFFFieldReadCount(field) == TIFF_VARIABLE2) {
        if (!TIFFGetField(tif, tag, &count, &data))
            return {};
    } else {
        std::uint16_t shortCount = 0;
        if (!TIFFGetField(tif, tag, &shortCount, &data))
            return {};
        count = shortCount;
    }
    if (!data || count == 0 || count > 0x7FFFFFFF)
        return {};
    // A copy, because the data belongs to libtiff and goes when the directory changes or the file
    // is closed.
    return QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(count));
}

/// Makes the tag known to the file being written as one of any number of bytes, unless it is known already.
const TIFFField* KnownByteField(TIFF* tif, std::uint32_t tag)
{
    if (const TIFFField* field = TIFFFindField(tif, tag, TIFF_ANY))
        return field;
    // The codec keeps the name and never writes through it, though its record takes it as char*.
    static const char name[] = "AnnotationBytes";
    const TIFFFieldInfo info{tag, TIFF_VARIABLE2,         TIFF_VARIABLE2, TIFF_BYTE, FIELD_CUSTOM, 1,
                             1,   const_cast<char*>(name)};
    // Zero means success here, unlike the get and set calls, where zero is failure.
    if (TIFFMergeFieldInfo(tif, &info, 1) != 0)
        return nullptr;
    return TIFFFindField(tif, tag, TIFF_ANY);
}

void SetByteTag(TIFF* tif, std::uint32_t tag, const QByteArray& bytes)
{
    const TIFFField* field = KnownByteField(tif, tag);
    if (!field || !TIFFFieldPassCount(field) || bytes.size() > 0xFFFFFFFF)
        return;
    // The count travels as an untyped argument, so its type must be the one libtiff reads back: 32
    // bits unsigned here, int below. A 16-bit count reaches no further than 65535 bytes, and a
    // longer block is not set.
    if (TIFFFieldWriteCount(field) == TIFF_VARIABLE2)
        TIFFSetField(tif, tag, static_cast<std::uint32_t>(bytes.size()), bytes.constData());
    else if (bytes.size() <= 0xFFFF)
        TIFFSetField(tif, tag, static_cast<int>(bytes.size()), bytes.constData());
}

}  // namespace

void ReadTiffAnnotationTags(TIFF* tif, TPVIOParams& params, bool withImaging, const TPVPictavoGlobalSettings& settings)
{
    if (withImaging) {
        const QByteArray imaging = ByteTag(tif, kImagingAnnotationTag);
        if (!imaging.isEmpty())
            params.GetImagingAnnot().LoadFromBuffer(imaging.constData(), imaging.size());
    }
    const QByteArray library = ByteTag(tif, static_cast<std::uint32_t>(settings.LibraryAnnotationTiffTag));
    if (!library.isEmpty())
        params.PictavoAnnot.SetFromBuffer(library.constData(), library.size());
}

void WriteTiffAnnotationTags(TIFF* tif, TPVIOParams& params, const TPVPictavoGlobalSettings& settings)
{
    if (params.ImagingAnnot) {
        const QByteArray imaging = params.ImagingAnnot->SaveToBuffer();
        if (!imaging.isEmpty())
            SetByteTag(tif, kImagingAnnotationTag, imaging);
    }
    const QByteArray library = params.PictavoAnnot.GetBuffer();
    if (!library.isEmpty())
        SetByteTag(tif, static_cast<std::uint32_t>(settings.LibraryAnnotationTiffTag), library);
}
