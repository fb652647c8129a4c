#pragma once

#include "imaging/colour_helpers.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

class TPVBitmap;

// What the multi-image view keeps so that a cell is made only once: the icon cache, which holds the icons shown for
// files that are loading or failed to load, one per extension and purpose, and the sizes a thumbnail is drawn at.
// The thumbnail cache itself is an image list of the view's (each record holds its entry there).

/// The soft shadow under the thumbnails.
struct TPVMSoftShadow {
    bool Enabled = false;
    double Radius = 3.0;
    int OffsetX = 3;
    int OffsetY = 3;
    int Intensity = 100;
    TColor ShadowColor = 0;
    friend bool operator==(const TPVMSoftShadow&, const TPVMSoftShadow&) = default;
};

/// What an icon is for.
enum : int {
    kIconWhileLoading = 0,
    kIconFailedToLoad = 1,
};

/// The icons, most recently used first, found by their key through a hash. The list follows the view's shadow: when
/// its switch or its radius changed since the last lookup, the next lookup empties the list.
class TPVCachedIconList {
public:
    /// Maximum 0 or less keeps every icon. The shadow is the view's, which outlives the list.
    TPVCachedIconList(const TPVMSoftShadow& shadow, int maximum);
    ~TPVCachedIconList();
    TPVCachedIconList(const TPVCachedIconList&) = delete;
    TPVCachedIconList& operator=(const TPVCachedIconList&) = delete;

    void Clear();
    void DeleteLast();
    int Count() const { return static_cast<int>(icons_.size()); }
    /// "~FOLDER" for a folder, else the file's extension with its point; a key that is not empty ends in "~I" for an
    /// icon of a failed load and "~F" for one shown while loading. A file without extension has no key.
    static QString MakeKey(int purpose, const QString& fileName, bool isFolder);
    /// Where the key is in the list (case does not matter), or -1; empties the list first when the shadow changed.
    int IndexOf(const QString& key);
    /// With copy the icon is copied into bitmap, else bitmap is made to point at the cached icon; the entry moves to
    /// the front. False when there is none.
    bool Retrieve(int purpose, const QString& fileName, bool copy, TPVBitmap*& bitmap, bool isFolder);
    /// Keeps a copy of the bitmap at the front; a key already kept only moves to the front. Nothing for an empty key
    /// or a bitmap 1 pixel wide or less.
    void Add(TPVBitmap& bitmap, int purpose, bool isFolder, const QString& fileName);

private:
    struct Icon {
        QString Key;
        std::unique_ptr<TPVBitmap> Bitmap;
    };

    void SeeShadow();

    const TPVMSoftShadow& shadow_;
    int maximum_;
    std::list<Icon> icons_;
    std::unordered_map<QString, std::list<Icon>::iterator> byKey_;
    bool seenEnabled_ = false;
    double seenRadius_ = 0;
};

/// The thumbnails as last drawn, ready to draw again, found by the record's id through a hash; the least recently
/// used go beyond the capacity. The view's thumbnail cache keeps their pixels for good; this keeps what scrolling
/// draws. Each is kept for one background: 0 for none (drawn as it is, over whatever lies under it), the key of the
/// solid colour it was laid over (MViewOverKey), or the view's key of a whole cell made around it, kept with the
/// thumbnail's place in it, so that drawing a cell is one opaque copy.
class TPVMDrawnThumbnails {
public:
    explicit TPVMDrawnThumbnails(int capacity) : capacity_(capacity) {}

    /// Null when there is none, or when the one there was made for another background; a found entry becomes the
    /// most recently used, and gives the place it was kept with.
    const QImage* Find(std::uint64_t id, std::uint64_t over = 0, QRect* place = nullptr);
    void Put(std::uint64_t id, QImage image, std::uint64_t over = 0, QRect place = QRect());
    void Drop(std::uint64_t id);
    void Clear();
    int Count() const { return static_cast<int>(images_.size()); }

private:
    struct Entry {
        std::uint64_t Id;
        QImage Image;
        std::uint64_t Over;
        QRect Place;
    };
    int capacity_;
    std::list<Entry> images_;
    std::unordered_map<std::uint64_t, std::list<Entry>::iterator> byId_;
};

/// How a stored image of sw x sh goes into a cell's box of boxWidth x boxHeight.
struct TPVMCellFit {
    QSize Fitted;          ///< The size it is scaled to.
    QSize Clipped;         ///< The part of it that is drawn, each side at most the box.
    bool Doubled = false;  ///< A small icon, doubled after scaling.
    friend bool operator==(const TPVMCellFit&, const TPVMCellFit&) = default;
};
/// Fitted by the smaller ratio, each side rounded, never enlarged; on the newer desktops an icon (kind 1 or 2)
/// wider and higher than 32 pixels is always fitted, and a smaller one is doubled.
TPVMCellFit MViewFitInCell(int sw, int sh, int boxWidth, int boxHeight, int kind, bool newerDesktop);

/// The picture (pv24RGB, or any format through a 24-bit copy) with its alpha channel as an image to draw, at the
/// given device pixel ratio. With useAlpha false the alpha channel is left out.
QImage MViewBitmapImage(TPVBitmap& bitmap, bool useAlpha, double devicePixelRatio);
/// The colour of a TColor, system colours resolved.
QColor MViewColour(TColor color);
/// The drawn thumbnails' key of a solid background colour, never 0.
std::uint64_t MViewOverKey(const QColor& colour);
/// The image laid over a solid colour, as drawing it onto that colour would leave it: opaque, at the image's device
/// pixel ratio. An image without alpha comes back as it is.
QImage MViewOpaqueOver(const QImage& image, const QColor& colour);
