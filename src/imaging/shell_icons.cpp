// A type whose own icon the theme lacks takes the theme's icon of its family (the generic name: "video-x-generic" for
// a video type it does not know). An icon smaller than the size asked is centred on a transparent square of that size,
// as the desktop shows it; the large size is only taken from an icon that has it.
#include "imaging/shell_icons.h"

#include "imaging/bitmap.h"
#include "imaging/picture_codecs.h"

#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

constexpr int kNormalSize = 32;
constexpr int kJumboSize = 256;

bool CopyIcon(const QPixmap& pixmap, int side, TPVBitmap& bitmap)
{
    QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
    if (square.isNull())
        return false;
    square.fill(Qt::transparent);
    {
        QPainter painter(&square);
        painter.drawPixmap((side - pixmap.width()) / 2, (side - pixmap.height()) / 2, pixmap);
    }
    return ColourImageToBitmap(square, bitmap);
}

}  // namespace

QIcon GetFileIcon(const QString& fileName)
{
    if (fileName.isEmpty())
        return {};
    // By its name alone: a file is never opened to tell its type, which would be slow on a network or a removable
    // medium.
    const QFileInfo info(fileName);
    const QMimeType type = fileName.endsWith('/') || info.isDir()
                               ? QMimeDatabase().mimeTypeForName("inode/directory")
                               : QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    return icon;
}

bool GetShellIcon(const QString& fileName, TPVBitmap& bitmap)
{
    const QPixmap pixmap = GetFileIcon(fileName).pixmap(QSize(kNormalSize, kNormalSize), 1.0);
    if (!pixmap.isNull() && CopyIcon(pixmap, kNormalSize, bitmap))
        return true;
    bitmap.FreeImage(true);
    return false;
}

bool GetJumboShellIcon(const QString& fileName, TPVBitmap& bitmap)
{
    const QPixmap pixmap = GetFileIcon(fileName).pixmap(QSize(kJumboSize, kJumboSize), 1.0);
    if (std::max(pixmap.width(), pixmap.height()) >= kJumboSize && CopyIcon(pixmap, kJumboSize, bitmap))
        return true;
    return GetShellIcon(fileName, bitmap);
}
