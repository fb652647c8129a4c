/*
 * Keeps file icons and drawn thumbnails in two least-recently-used caches, and works out how a
 * picture fits a cell and becomes a QImage. Both caches pair a linked list, newest at the front,
 * with a hash of iterators into it. A hit splices its node to the front, which leaves the stored
 * iterators valid, and a list over its limit loses its back entry. List and hash have to change
 * together, since a hash entry left behind would refer to a freed node. The drawing helpers keep
 * no state.
 */
#include "imaging/thumbnail_caches.h"

#include "imaging/bitmap.h"
#include "imaging/number_helpers.h"
#include "imaging/picture_geometry.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cstring>

// ---- The icon cache ----

TPVCachedIconList::TPVCachedIconList(const TPVMSoftShadow& shadow, int maximum)
    : shadow_(shadow), maximum_(maximum), seenEnabled_(shadow.Enabled), seenRadius_(shadow.Radius)
{
}

TPVCachedIconList::~TPVCachedIconList() = default;

void TPVCachedIconList::Clear()
{
    byKey_.clear();
    icons_.clear();
}

void TPVCachedIconList::DeleteLast()
{
    if (icons_.empty())
        return;
    // The hash entry goes first, because its key is read from the node that the next line frees.
    byKey_.erase(icons_.back().Key);
    icons_.pop_back();
}

QString TPVCachedIconList::MakeKey(int purpose, const QString& fileName, bool isFolder)
{
    QString key;
    if (isFolder) {
        key = QStringLiteral("~FOLDER");
    } else {
        const QString name = QFileInfo(fileName).fileName();
        // The last point counts and stays in the key: "a.tar.gz" gives ".gz", while "README"
        // leaves the key empty.
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            key = name.mid(dot);
    }
    if (key.isEmpty())
        return key;
    if (purpose == kIconFailedToLoad)
        key += QStringLiteral("~I");
    else if (purpose == kIconWhileLoading)
        key += QStringLiteral("~F");
    return key;
}

void TPVCachedIconList::SeeShadow()
{
    if (shadow_.Enabled == seenEnabled_ && shadow_.Radius == seenRadius_)
        return;
    seenEnabled_ = shadow_.Enabled;
    seenRadius_ = shadow_.Radius;
    Clear();
}

int TPVCachedIconList::IndexOf(const QString& key)
{
    // Compared before SeeShadow overwrites the seen values, as the change could not be noticed
    // afterwards. After a change the list is empty, so -1 comes back without a search.
    const bool changed = shadow_.Enabled != seenEnabled_ || shadow_.Radius != seenRadius_;
    SeeShadow();
    if (changed || key.isEmpty())
        return -1;
    const auto found = byKey_.find(key.toUpper());
    if (found == byKey_.end())
        return -1;
    // std::distance walks the list from its front, so the cost grows with the entry's position.
    return static_cast<int>(std::distance(icons_.begin(), found->second));
}

bool TPVCachedIconList::Retrieve(int purpose, const QString& fileName, bool copy, TPVBitmap*& bitmap, bool isFolder)
{
    const QString key = MakeKey(purpose, fileName, isFolder);
    if (IndexOf(key) < 0)
        return false;
    // IndexOf has just found this upper-case key, so the lookup cannot come back empty.
    const auto entry = byKey_.find(key.toUpper())->second;
    icons_.splice(icons_.begin(), icons_, entry);
    if (copy) {
        if (!bitmap)
            return false;
        bitmap->Assign(*icons_.front().Bitmap);
    } else {
        // The cache still owns the icon: the pointer is good until the entry is evicted or the
        // list cleared, which a later lookup may do after a shadow change.
        bitmap = icons_.front().Bitmap.get();
    }
    return true;
}

void TPVCachedIconList::Add(TPVBitmap& bitmap, int purpose, bool isFolder, const QString& fileName)
{
    const QString key = MakeKey(purpose, fileName, isFolder).toUpper();
    if (key.isEmpty() || bitmap.GetWidth() <= 1)
        return;
    // Has to run before the icon goes in; otherwise the next lookup after a shadow change would
    // throw away the icon just added.
    SeeShadow();
    const auto found = byKey_.find(key);
    if (found != byKey_.end()) {
        icons_.splice(icons_.begin(), icons_, found->second);
        return;
    }
    Icon icon;
    icon.Key = key;
    icon.Bitmap = std::make_unique<TPVBitmap>();
    icon.Bitmap->Assign(bitmap);
    icons_.push_front(std::move(icon));
    byKey_[key] = icons_.begin();
    // A call adds one entry at most, so dropping one is enough to keep the limit.
    if (maximum_ > 0 && Count() > maximum_)
        DeleteLast();
}

// ---- Fitting and drawing ----

TPVMCellFit MViewFitInCell(int sw, int sh, int boxWidth, int boxHeight, int kind, bool newerDesktop)
{
    TPVMCellFit fit;
    if (sw <= 0 || sh <= 0 || boxWidth <= 0 || boxHeight <= 0)
        return fit;
    const bool icon = kind == 1 || kind == 2;
    const bool largeIcon = icon && newerDesktop && sw > 32 && sh > 32;
    const bool smallIcon = icon && newerDesktop && !largeIcon;
    const PictureRect fitted =
        CalcImageRectInBox(sw, sh, PictureRect{0, 0, boxWidth, boxHeight}, largeIcon, true, false, false, 0, false);
    // A very flat picture may round to nothing on one side: 1000 x 2 in a box of 100 x 100 would
    // be 0.2 pixels high, and is kept at 1.
    fit.Fitted = QSize(std::max(1, fitted.Right - fitted.Left), std::max(1, fitted.Bottom - fitted.Top));
    fit.Clipped = QSize(std::min(fit.Fitted.width(), boxWidth), std::min(fit.Fitted.height(), boxHeight));
    fit.Doubled = smallIcon && fit.Fitted == fit.Clipped;
    return fit;
}

QImage MViewBitmapImage(TPVBitmap& bitmap, bool useAlpha, double devicePixelRatio)
{
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    if (width <= 0 || height <= 0)
        return QImage();
    TPVBitmap converted;
    TPVBitmap* source = &bitmap;
    if (bitmap.GetPixelFormat() != pv24RGB) {
        converted.Assign(bitmap);
        converted.SetPixelFormat(pv24RGB);
        if (converted.GetPixelFormat() != pv24RGB)
            return QImage();
        source = &converted;
    }
    // Taken from the original, so the 24-bit copy has to supply colours only. A channel marked
    // Full is left out, which gives the plain opaque format.
    TPVBitmap* alpha =
        useAlpha && bitmap.HasAlphaChannel() && !bitmap.AlphaChannel->Full ? bitmap.AlphaChannel.get() : nullptr;
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return image;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = source->Scanline(y);
        const std::uint8_t* a = alpha ? alpha->Scanline(y) : nullptr;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = qRgba(row[3 * x + 2], row[3 * x + 1], row[3 * x], a ? a[x] : 255);
    }
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

QColor MViewColour(TColor color)
{
    const TColor c = ColorToRGB(color);
    // A TColor holds red in its lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255.
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

std::uint64_t MViewOverKey(const QColor& colour)
{
    // Bit 32 lies above the 32 bits of the colour value, so no colour can give the 0 that stands
    // for no background.
    return (std::uint64_t{1} << 32) | colour.rgb();
}

QImage MViewOpaqueOver(const QImage& image, const QColor& colour)
{
    if (!image.hasAlphaChannel())
        return image;
    QImage over(image.size(), QImage::Format_RGB32);
    if (over.isNull())
        return image;
    // Equal ratios make the drawing one pixel to one. Left at 1, a picture of ratio 2 would cover
    // a quarter of the area.
    over.setDevicePixelRatio(image.devicePixelRatio());
    over.fill(colour.rgb());
    // The painter blends as it does onto the window, so that the pixels are the same.
    QPainter painter(&over);
    painter.drawImage(QPoint(0, 0), image);
    return over;
}

// ---- The drawn thumbnails ----

const QImage* TPVMDrawnThumbnails::Find(std::uint64_t id, std::uint64_t over, QRect* place)
{
    const auto found = byId_.find(id);
    // An entry made for another background counts as a miss but stays in place until Put replaces
    // it.
    if (found == byId_.end() || found->second->Over != over)
        return nullptr;
    images_.splice(images_.begin(), images_, found->second);
    if (place)
        *place = images_.front().Place;
    return &images_.front().Image;
}

void TPVMDrawnThumbnails::Put(std::uint64_t id, QImage image, std::uint64_t over, QRect place)
{
    // Without this a second node for the same id would stay in the list, and its later eviction
    // would erase the hash entry of the newer one.
    Drop(id);
    images_.push_front(Entry{id, std::move(image), over, place});
    byId_[id] = images_.begin();
    while (capacity_ > 0 && Count() > capacity_) {
        byId_.erase(images_.back().Id);
        images_.pop_back();
    }
}

void TPVMDrawnThumbnails::Drop(std::uint64_t id)
{
    const auto found = byId_.find(id);
    if (found == byId_.end())
        return;
    images_.erase(found->second);
    byId_.erase(found);
}

void TPVMDrawnThumbnails::Clear()
{
    byId_.clear();
    images_.clear();
}
