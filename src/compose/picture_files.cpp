#include "compose/picture_files.h"

#include "imaging/bitmap.h"
#include "imaging/dib_exchange.h"
#include "imaging/file_formats.h"
#include "imaging/picture_helpers.h"
#include "imaging/picture_io.h"
#include "imaging/raster_image.h"
#include "imaging/stream.h"

#include <QFile>
#include <QMimeDatabase>

#include <memory>

namespace {

constexpr TColor kWhite = 0xFFFFFF;

/// Signatures of picture formats that the system's type database may not know by content.
bool HasPictureSignature(const QByteArray& head)
{
    static const QByteArray signatures[] = {
        QByteArray("\xFF\xD8\xFF", 3),       // JPEG
        QByteArray("\x89PNG\r\n\x1A\n", 8),  // PNG
        "GIF87a",
        "GIF89a",
        "BM",                    // Windows bitmap
        QByteArray("II*\0", 4),  // TIFF
        QByteArray("MM\0*", 4),
        QByteArray("\xD7\xCD\xC6\x9A", 4),  // placeable metafile
        QByteArray("\x01\0\x09\0", 4),      // metafile
        QByteArray("\x02\0\x09\0", 4),
        "8BPS",                       // layered picture files
        QByteArray("\0\0\x01\0", 4),  // icon
    };
    for (const QByteArray& signature : signatures)
        if (head.startsWith(signature))
            return true;
    // An enhanced metafile names itself at offset 40.
    return head.size() >= 44 && head.mid(40, 4) == " EMF";
}

constexpr qsizetype kBitmapFileHeader = 14;

/// The picture without its transparency: what showed through is white, as it looked on the page.
void LayOnWhite(TPVBitmap& picture)
{
    if (picture.HasAlphaChannel())
        picture.RemoveAlphaChannel(true, kWhite);
}

}  // namespace

bool HoldsPicture(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (HasPictureSignature(file.peek(64)))
        return true;
    // By content only: a name ending in ".jpg" proves nothing.
    const QMimeType type = QMimeDatabase().mimeTypeForData(&file);
    if (type.name().startsWith(u"image/"))
        return true;
    file.close();
    return DetectFileFormat(fileName) != 0;
}

bool IsReadablePicture(const QString& fileName)
{
    // A camera raw file is a TIFF inside, and a metafile may have no signature: its extension decides with the
    // content, as the reader's own choice does.
    if (DetectFileFormat(fileName, true) == 0)
        return false;
    TPictavoIO io;
    return io.ParamsFromFile(fileName) && !io.Aborting() && io.Params.FileType != 0;
}

QString ReadablePictureMasks()
{
    return ReadableFileMasks();
}

bool LoadPictureOnWhite(RasterImage& image, const QString& fileName)
{
    const std::unique_ptr<TPictavoIO> io = TPictavoIO::CreateForTBitmap(image);
    if (!LoadImageFromFile(*io, fileName, -1, -1, false))
        return false;
    LayOnWhite(io->AttachedBitmap());
    return true;
}

bool SavePicture(RasterImage& image, const QString& target, int jpegQuality)
{
    if (image.Width() == 0 || image.Height() == 0)
        return false;
    const std::unique_ptr<TPictavoIO> io = TPictavoIO::CreateForTBitmap(image);
    return SaveImageToFile(*io, target, jpegQuality);
}

bool ConvertPictureFile(const QString& source, const QString& target, int jpegQuality)
{
    return ConvertImageFile(source, target, jpegQuality, false);
}

void ResamplePicture(RasterImage& image, int width, int height)
{
    ResampleBitmap(image, width, height, rfLanczos3, false);
}

bool LoadClipboardPicture(TPVBitmap& picture, const QByteArray& data, ClipboardPictureKind kind)
{
    TPVBitmap read;
    if (kind == ClipboardPictureKind::Bitmap) {
        // A whole file is its packed bitmap behind the file header.
        const bool whole = data.startsWith("BM") && data.size() > kBitmapFileHeader;
        const char* dib = data.constData() + (whole ? kBitmapFileHeader : 0);
        if (DIBToPVBitmap(dib, data.size() - (whole ? kBitmapFileHeader : 0), read) == 0)
            return false;
    } else {
        const std::unique_ptr<TPictavoIO> io = TPictavoIO::CreateForBitmap(read);
        TPVMemStream stream(data.constData(), data.size());
        if (!io->LoadFromStreamFormat(stream, kFileTypePNG))
            return false;
    }
    if (read.IsEmpty())
        return false;
    LayOnWhite(read);
    read.MoveStorageTo(picture);
    return true;
}

bool SavePicture(TPVBitmap& picture, const QString& target, int jpegQuality)
{
    return !picture.IsEmpty() && SavePVBitmapToFile(picture, target, jpegQuality);
}
