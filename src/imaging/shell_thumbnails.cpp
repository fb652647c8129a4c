// The cache is the one the desktop's programs share: <cache>/thumbnails/<size>/<hex MD5 of the file's URI>.png, with
// the sizes normal (at most 128 pixels a side), large (256), x-large (512) and xx-large (1024). Every thumbnail names
// the file it was made of and that file's modification time in two text chunks, Thumb::URI and Thumb::MTime (seconds
// since 1970). A thumbnail whose chunks do not match the file is stale: the file has changed since it was made, or it
// was made of another file. It is passed over, as one without the chunks is.
//
// The URI is escaped as the cache's writers escape it; a thumbnail made under another spelling of the same path would
// sit under another hash and is not found.
//
// The folder whose size is the smallest that covers the size asked for is tried first, then the larger ones, then the
// smaller ones from the largest down: a sharper picture is scaled down before a smaller one is blown up.
#include "imaging/shell_thumbnails.h"

#include "imaging/raster_image.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

struct CacheFolder {
    const char* Name;
    int Size;
};

constexpr std::array<CacheFolder, 4> kCacheFolders{
    {{"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}}};

QByteArray FileUri(const QString& absolutePath)
{
    static const QByteArray kKept = "-._~!$&'()*+,:=@/";
    QByteArray uri = "file://";
    for (const char c : QFile::encodeName(absolutePath)) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            kKept.contains(c)) {
            uri += c;
        } else {
            uri += '%';
            uri += QByteArray::number(byte >> 4, 16).toUpper();
            uri += QByteArray::number(byte & 0xF, 16).toUpper();
        }
    }
    return uri;
}

std::vector<const CacheFolder*> FoldersToTry(int width, int height)
{
    const int wanted = std::max(width, height);
    std::vector<const CacheFolder*> order;
    for (const CacheFolder& folder : kCacheFolders)
        if (folder.Size >= wanted)
            order.push_back(&folder);
    for (auto folder = kCacheFolders.rbegin(); folder != kCacheFolders.rend(); ++folder)
        if (folder->Size < wanted)
            order.push_back(&*folder);
    return order;
}

bool IsFileOwn(const QImage& thumbnail, const QByteArray& uri, qint64 modified)
{
    bool parsed = false;
    const qint64 stamp = thumbnail.text("Thumb::MTime").trimmed().toLongLong(&parsed);
    return parsed && stamp == modified && thumbnail.text("Thumb::URI") == QLatin1String(uri);
}

QImage FindThumbnail(const QFileInfo& file, int width, int height)
{
    const QByteArray uri = FileUri(QDir::cleanPath(file.absoluteFilePath()));
    const QString name = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) + ".png";
    const qint64 modified = file.lastModified().toSecsSinceEpoch();
    const QDir cache(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/thumbnails");
    for (const CacheFolder* folder : FoldersToTry(width, height)) {
        const QString path = cache.filePath(QString::fromLatin1(folder->Name) + '/' + name);
        if (!QFileInfo(path).isFile())
            continue;
        QImageReader reader(path, "png");
        const QImage thumbnail = reader.read();
        if (!thumbnail.isNull() && IsFileOwn(thumbnail, uri, modified))
            return thumbnail;
    }
    return {};
}

bool CopyFlattened(const QImage& picture, RasterImage& image)
{
    QImage flat(picture.size(), QImage::Format_RGB32);
    if (flat.isNull())
        return false;
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, picture);
    }
    const QImage rows = flat.convertToFormat(QImage::Format_BGR888);
    if (rows.isNull() || !image.SetBits(24) || !image.SetSize(rows.width(), rows.height()))
        return false;
    const auto rowBytes = static_cast<std::size_t>(rows.width()) * 3;
    for (int y = 0; y < rows.height(); ++y)
        std::memcpy(image.Row(y), rows.constScanLine(y), rowBytes);
    return true;
}

}  // namespace

bool GetShellThumbnail(const QString& fileName, RasterImage& image, int width, int height)
{
    const QFileInfo file(fileName);
    if (width <= 0 || height <= 0 || fileName.isEmpty() || !file.exists())
        return false;
    const QImage thumbnail = FindThumbnail(file, width, height);
    if (thumbnail.isNull())
        return false;
    const QImage fitted = thumbnail.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return !fitted.isNull() && CopyFlattened(fitted, image);
}
