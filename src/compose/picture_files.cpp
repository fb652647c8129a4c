#include "compose/picture_files.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QPainter>

namespace {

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
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    return reader.canRead();
}

bool IsReadablePicture(const QString& fileName)
{
    QImageReader reader(fileName);
    reader.setDecideFormatFromContent(true);
    return reader.canRead();
}

QImage LoadPictureOnWhite(const QString& fileName)
{
    QImageReader reader(fileName);
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull() || !image.hasAlphaChannel())
        return image;
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

bool SavePicture(const QImage& image, const QString& target, int jpegQuality)
{
    if (image.isNull())
        return false;
    QImageWriter writer(target);
    writer.setQuality(jpegQuality);
    const QString suffix = QFileInfo(target).suffix().toLower();
    const bool jpeg = suffix == u"jpg" || suffix == u"jpeg";
    // JPEG has no transparency: whatever shows through is white, as it looked on the page.
    if (jpeg && image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        return writer.write(flat);
    }
    return writer.write(image);
}

bool ConvertPictureFile(const QString& source, const QString& target, int jpegQuality)
{
    QImageReader reader(source);
    reader.setDecideFormatFromContent(true);
    return SavePicture(reader.read(), target, jpegQuality);
}

QImage ResamplePicture(const QImage& image, int width, int height)
{
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
