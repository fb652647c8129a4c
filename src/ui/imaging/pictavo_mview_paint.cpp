/*
 * Draws the cells of a thumbnail view and keeps the pictures that make repainting cheap. The
 * setters store a value and mostly ask for a repaint. DrawThumbnail draws one cell from the first
 * source it finds: a whole cell made earlier, a drawn thumbnail, the cached thumbnail bitmap, the
 * stored image, or an icon while nothing is loaded. The keys hashed from sizes, colours, texts and
 * borders tell whether a kept picture still matches, so a new setting that affects the look has to
 * enter the right key. Thumbnails are made in device pixels, while cell geometry stays in logical
 * pixels.
 */
#include "imaging/bitmap.h"
#include "imaging/number_helpers.h"
#include "imaging/picture_geometry.h"
#include "imaging/raster_canvas.h"
#include "imaging/raster_image.h"
#include "imaging/resample_to_size.h"
#include "imaging/shell_icons.h"
#include "imaging/soft_shadow.h"
#include "imaging/system_services.h"
#include "imaging/virtual_image_list.h"
#include "ui/imaging/pictavo_mview.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr TColor kHighlightColour = 0xFF00000D;
constexpr TColor kWindowColour = 0xFF000005;

int RoundToInt(double value)
{
    return static_cast<int>(Round(value));
}

/// A picture with a fully opaque alpha channel, so that the shadow has a shape to follow.
void MakeOpaqueAlpha(TPVBitmap& bitmap)
{
    // The returned value is ignored: the call is made for the channel it gives the bitmap. A
    // bitmap that has a channel already keeps its own shape.
    if (!bitmap.HasAlphaChannel())
        bitmap.GetAlphaChannel();
}

/// The scaled picture's alpha channel is as opaque as the source's: scaling keeps the target's own flag.
void KeepAlphaFlag(TPVBitmap& source, TPVBitmap& target)
{
    // Both bitmaps need a channel; otherwise the target is left as it is.
    if (source.HasAlphaChannel() && target.HasAlphaChannel())
        target.AlphaChannel->Full = source.AlphaChannel->Full;
}

/// Draws a one-pixel frame from (x1, y1) to (x2, y2), both included: light above and left, dark below and right.
void Frame3D(QPainter& painter, int x1, int y1, int x2, int y2, const QColor& light, const QColor& dark)
{
    painter.fillRect(x1, y1, x2 - x1 + 1, 1, light);
    painter.fillRect(x1, y1, 1, y2 - y1 + 1, light);
    painter.fillRect(x1, y2, x2 - x1 + 1, 1, dark);
    painter.fillRect(x2, y1, 1, y2 - y1 + 1, dark);
}

/// A rectangle outline of one pixel whose pixels run from (x1, y1) to (x2 - 1, y2 - 1).
void Outline(QPainter& painter, int x1, int y1, int x2, int y2, const QColor& colour)
{
    // Turns the exclusive end into the inclusive one Frame3D takes: (0, 0, 10, 10) colours pixels
    // 0 to 9. An empty or reversed rectangle draws nothing.
    if (x2 <= x1 || y2 <= y1)
        return;
    Frame3D(painter, x1, y1, x2 - 1, y2 - 1, colour, colour);
}

}  // namespace

// ---- Settings ----

void TPictavoMView::SetStyle(TPVMStyle value)
{
    if (value == style_)
        return;
    style_ = value;
    Update();
}

// pvssFilled marks a selected cell by its background and turns off the frame in DrawCellBorder;
// other values leave the frame on.
void TPictavoMView::SetSelectionStyle(TPVSStyle value)
{
    if (value == selectionStyle_)
        return;
    selectionStyle_ = value;
    Update();
}

void TPictavoMView::SetSelectionWidth(int value)
{
    // Applies while the view has the focus; without it DrawCellBorder takes
    // selectionWidthNoFocus_. The width enters CellBorderKey, so cells made with another width are
    // not found again.
    selectionWidth_ = value;
    Update();
}

void TPictavoMView::SetSelectionColor(TColor value)
{
    selectionColor_ = value;
    Update();
}

void TPictavoMView::SetVisibleSelection(bool value)
{
    visibleSelection_ = value;
    Update();
}

void TPictavoMView::SetThumbnailsBackground(TColor value)
{
    // No cache is dropped here: kept pictures laid over the cell colour carry that colour in their
    // key, so a lookup with the new colour misses and they are made again from the cached
    // thumbnail.
    thumbsBackground_ = value;
    Update();
}

void TPictavoMView::SetThumbnailsBackgroundSelected(TColor value)
{
    thumbsBackgroundSelected_ = value;
    Update();
}

void TPictavoMView::SetThumbnailsBackgroundStyle(TPVBackgroundStyle value)
{
    thumbsBackgroundStyle_ = value;
    Update();
}

void TPictavoMView::SetThumbnailsBorderWidth(int value)
{
    if (value == thumbsBorderWidth_)
        return;
    // The width does not change the thumbnail itself, so the thumbnail cache stays valid; only the
    // border and the cells made with it differ.
    thumbsBorderWidth_ = value;
    Update();
}

void TPictavoMView::SetThumbnailsBorderColor(TColor value)
{
    if (value == thumbsBorderColor_)
        return;
    thumbsBorderColor_ = value;
    Update();
}

void TPictavoMView::SetThumbnailsInternalBorder(bool value)
{
    if (value == internalBorder_)
        return;
    internalBorder_ = value;
    Update();
}

void TPictavoMView::SetThumbnailsInternalBorderColor(TColor value)
{
    if (value == internalBorderColor_)
        return;
    internalBorderColor_ = value;
    Update();
}

void TPictavoMView::SetDrawImageBackground(bool value)
{
    // When set, a record's own Background is used even for a selected cell, unless the selection
    // style is filled.
    drawImageBackground_ = value;
    Update();
}

void TPictavoMView::SetEnableAlphaChannel(bool value)
{
    // CellLookKey includes this flag, so thumbnails made with the other setting are dropped when
    // their cell is next drawn.
    enableAlpha_ = value;
    Update();
}

void TPictavoMView::SetUpperGap(int value)
{
    upperGap_ = value;
    // Loading icons are fitted to the cell less its gaps and their cache is not keyed by size, so
    // they have to be cleared here. Thumbnails need no such call because the gaps are part of
    // CellLookKey.
    iconCache_->Clear();
    Update();
}

void TPictavoMView::SetBottomGap(int value)
{
    bottomGap_ = value;
    iconCache_->Clear();
    Update();
}

void TPictavoMView::SetSideGap(int value)
{
    sideGap_ = value;
    iconCache_->Clear();
    Update();
}

void TPictavoMView::SetTextMargin(int value)
{
    textMargin_ = value;
    Update();
}

// Sets the fields directly instead of through the setters, so a whole group of settings changes
// without a repaint request for each one.
void TPictavoMView::SetModernStyling(bool autoGridWidth, int thumbWidth, int thumbHeight)
{
    modernStyling_ = true;
    style_ = pvmsFlat;
    SoftShadow.Radius = 2.0;
    SoftShadow.OffsetX = 2;
    SoftShadow.OffsetY = 2;
    SoftShadow.Intensity = 70;
    SoftShadow.Enabled = true;
    TPVView::SetBackground(kWindowColour);
    thumbsBackground_ = kWindowColour;
    thumbsBackgroundSelected_ = 0xFCEADA;
    selectionColor_ = 0xCEA27D;
    textMargin_ = 2;
    horizBorder_ = 8;
    vertBorder_ = 8;
    thumbsBorderWidth_ = 1;
    thumbsBorderColor_ = kButtonFaceColor;
    defaultTextTransparent_ = true;
    internalBorder_ = false;
    // A filter chosen earlier is kept; only the absence of one is replaced.
    if (drawingFilter_ == rfNone)
        drawingFilter_ = rfFastLinear;
    keepSelectedVisible_ = true;
    bool dropThumbs = false;
    // Zero or a negative size leaves that dimension as it was, and the thumbnails are dropped once
    // even when both change.
    if (thumbWidth > 0) {
        thumbWidth_ = thumbWidth;
        dropThumbs = true;
    }
    if (thumbHeight > 0) {
        thumbHeight_ = thumbHeight;
        dropThumbs = true;
    }
    if (dropThumbs)
        DropAllCachedThumbs();
    if (autoGridWidth)
        gridWidth_ = -1;
}

void TPictavoMView::SetChessboardStyle(int size, BrushStyle brushStyle)
{
    background_.ChessSize = size;
    background_.ChessBrushStyle = brushStyle;
}

void TPictavoMView::SetFillThumbnail(bool value)
{
    // Turning this off also stops whole cells from being made, because they need a solid filled
    // background of their own.
    fillThumbnail_ = value;
    Update();
}

void TPictavoMView::SetRoundSelectionFrame(bool value)
{
    roundSelectionFrame_ = value;
    Update();
}

// ---- The caches ----

void TPictavoMView::DropCachedThumb(int index)
{
    // DrawThumbnail calls this while it holds the same lock, so ViewLock must allow the same
    // thread to lock it again.
    std::lock_guard guard(ViewLock());
    TPVMImage* record = Record(index);
    if (!record)
        return;
    // The drawn picture and the cached bitmap go together; otherwise the next paint could show a
    // picture of the old look. CachedThumbKey may stay, since it is read only while CachedThumb is
    // set.
    drawnThumbs_.Drop(record->RecordId);
    if (record->CachedThumb) {
        ThumbnailCache().DeleteImage(record->CachedThumb);
        record->CachedThumb = nullptr;
    }
}

void TPictavoMView::DropAllCachedThumbs()
{
    // With StoreType pvtFastThumb the stored images may have been freed after their thumbnails
    // were made, so cells dropped here can be without a picture until their image is stored again.
    std::lock_guard guard(ViewLock());
    for (int i = 0; i < GetImageCount(); ++i)
        if (TPVMImage* record = Record(i); record->CachedThumb) {
            ThumbnailCache().DeleteImage(record->CachedThumb);
            record->CachedThumb = nullptr;
        }
    drawnThumbs_.Clear();
    // The icons are fitted to the same cell box as the thumbnails, so they go out of date with
    // them.
    iconCache_->Clear();
}

std::uint64_t TPictavoMView::CellLookKey(int infoHeight) const
{
    // FNV-1a over the values, never 0 (which stands for a thumbnail of unknown look). The screen's ratio is not among
    // them: a change of it drops every thumbnail when the next cell is drawn.
    std::uint64_t hash = 14695981039346656037ull;
    // Hashes the eight bytes of the double, lowest first. An int or a flag converts to double
    // exactly, so one function serves all the values without losing a difference.
    const auto add = [&hash](double value) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 8; ++i) {
            hash ^= (bits >> (8 * i)) & 0xFF;
            hash *= 1099511628211ull;
        }
    };
    for (const double value :
         {double(ThumbWidth()), double(ThumbHeight()), double(upperGap_), double(bottomGap_), double(sideGap_),
          double(infoHeight), double(SoftShadow.Enabled), SoftShadow.Radius, double(SoftShadow.OffsetX),
          double(SoftShadow.OffsetY), double(SoftShadow.Intensity), double(SoftShadow.ShadowColor),
          double(drawingFilter_), double(enableAlpha_), double(StoreType()), double(ThumbnailOptionsEx())})
        add(value);
    return hash == 0 ? 1 : hash;
}

void TPictavoMView::DropCachedThumbsForUpdate()
{
    // The info height varies by cell, so a fixed -1 stands in and the key covers just what all
    // cells share. DrawThumbnail compares the real height cell by cell.
    const std::uint64_t key = CellLookKey(-1);
    if (lookSeen_ && key == lookKey_)
        return;
    // The first update sees the look the thumbnails of a snapshot were kept with.
    if (lookSeen_)
        DropAllCachedThumbs();
    // The first call drops nothing and just records the key; later calls compare with it.
    lookSeen_ = true;
    lookKey_ = key;
}

bool TPictavoMView::ThumbHasShadow(int kind) const
{
    // Pictures get the shadow whenever it is enabled, failed images and folders only with their
    // own option, and any other kind never.
    return SoftShadow.Enabled && (kind == kMImageNormal || kind == kMImageSubstituted ||
                                  (kind == kMImageFailed && (ThumbnailOptionsEx() & pvtxShowShadowForIcons)) ||
                                  (kind == kMImageFolder && (ThumbnailOptionsEx() & pvtxShowShadowForFolders)));
}

bool TPictavoMView::ThumbKeepsAlpha(int kind) const
{
    // A shadow fades out through the alpha channel, so a thumbnail with one keeps its alpha even
    // when alpha is switched off for pictures.
    return enableAlpha_ || ThumbHasShadow(kind);
}

int TPictavoMView::ShadowExtent() const
{
    // In logical pixels, as the settings are. The code that makes the shadow scales them by the
    // screen's ratio itself.
    return SoftShadowExtent(SoftShadow.OffsetX, SoftShadow.OffsetY, SoftShadow.Radius);
}

double TPictavoMView::PixelRatio() const
{
    return devicePixelRatioF();
}

// ---- One cell ----

QRect TPictavoMView::CentredRect(const QImage& image, int left, int top, int w, int ha, int s) const
{
    // The image's size is turned into logical pixels before centring: 160 device pixels at ratio 2
    // are 80, which in a cell 100 wide starts at left + 10. The height ha leaves out the gaps and
    // the info text, so upperGap_ is added back to the top.
    const double ratio = image.devicePixelRatio();
    const int iw = RoundToInt(image.width() / ratio) - s;
    const int ih = RoundToInt(image.height() / ratio) - s;
    const int ix = left + (std::abs(w - iw) - s) / 2;
    const int iy = top + (std::abs(ha - ih) - s) / 2 + upperGap_;
    return QRect(ix, iy, iw + s, ih + s);
}

void TPictavoMView::DrawCentred(QPainter& painter, const QImage& image, int left, int top, int w, int ha, int s,
                                QRect& drawn)
{
    drawn = CentredRect(image, left, top, w, ha, s);
    painter.drawImage(drawn.topLeft(), image);
    // Noted only while cells paint their own slots. The test uses the full cell height, so a
    // picture that enters the text band does not count, but one that leaves the cell does.
    if (!slotMargins_.isNull() && !QRect(left, top, w, ThumbHeight()).contains(drawn))
        cellOverflowed_ = true;
}

std::uint64_t TPictavoMView::CellImageKey(const QColor& colour, int w, int h, int ha, std::uint64_t textsKey,
                                          std::uint64_t aroundKey) const
{
    // FNV-1a over what MakeCellImage draws; the top bit is never set in a key of MViewOverKey.
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::uint64_t value :
         {std::uint64_t(colour.rgb()), std::uint64_t(internalBorder_), std::uint64_t(ColorToRGB(internalBorderColor_)),
          std::uint64_t(style_), std::uint64_t(std::uint32_t(w)), std::uint64_t(std::uint32_t(h)),
          std::uint64_t(std::uint32_t(ha)), std::uint64_t(std::uint32_t(upperGap_)), textsKey, aroundKey}) {
        // Each value is mixed in whole, not byte by byte. The ints pass through uint32_t first, so
        // a negative one does not fill the upper half with sign bits.
        hash ^= value;
        hash *= 1099511628211ull;
    }
    // Cells and plain thumbnails are kept in the same store under the same record id. The top bit
    // keeps a cell key from matching the key of a thumbnail laid over a colour.
    return hash | (std::uint64_t{1} << 63);
}

QImage TPictavoMView::MakeCellImage(const QImage& thumb, const TPVMImage& record, const QColor& colour, int w, int h,
                                    int ha, const QMargins& margins, QRect& placed) const
{
    // A null result means the cell cannot be made, and the caller goes on drawing it step by step.
    // A ratio of 2.0 passes; 1.25 is refused.
    const double ratio = thumb.devicePixelRatio();
    // Only where every point is a whole number of pixels, so that the cell's pixels are the window's.
    if (thumb.isNull() || thumb.hasAlphaChannel() || ratio != std::floor(ratio) || w <= 0 || h <= 0)
        return QImage();
    // Measured from the cell's own corner, without the margins, so that the caller can work out
    // the image's place from it later.
    placed = CentredRect(thumb, 0, 0, w, ha, 0);
    const QRect image(placed.topLeft() + record.ImageRect.topLeft(), record.ImageRect.size());
    const bool framed = style_ == pvmsFramed && !image.isEmpty();
    const QRect reach = framed ? placed.united(image.adjusted(-1, -1, 1, 1)) : placed;
    // Anything outside the cell would be cut or land in the margin, unlike direct drawing. A
    // framed image as wide as the cell reaches one pixel beyond it on both sides, so it is
    // refused.
    if (!QRect(0, 0, w, h).contains(reach))
        return QImage();
    // A cell of 100 by 90 with margins of 4 on all sides is 108 by 98, and 216 by 196 pixels at
    // ratio 2.
    const QSize size = QSize(w, h).grownBy(margins);
    QImage cell(static_cast<int>(size.width() * ratio), static_cast<int>(size.height() * ratio), QImage::Format_RGB32);
    if (cell.isNull())
        return cell;
    cell.setDevicePixelRatio(ratio);
    // The same steps as drawing the cell in the window, in the same order.
    QPainter painter(&cell);
    // The whole image is filled with the view's background and then the cell with its own colour.
    // After the translation (0, 0) is the cell's corner, so the steps below are the same with and
    // without margins.
    if (!margins.isNull()) {
        cell.fill(MViewColour(Background()).rgb());
        painter.translate(margins.left(), margins.top());
        painter.fillRect(0, 0, w, h, colour);
    } else {
        cell.fill(colour.rgb());
    }
    painter.drawImage(placed.topLeft(), thumb);
    if (internalBorder_ && (record.Kind == kMImageNormal || record.Kind == kMImageSubstituted))
        Outline(painter, image.left(), image.top(), image.right() + 1, image.bottom() + 1,
                MViewColour(internalBorderColor_));
    if (framed)
        Frame3D(painter, image.left() - 1, image.top() - 1, image.right() + 1, image.bottom() + 1,
                QColor(128, 128, 128), QColor(255, 255, 255));
    return cell;
}

void TPictavoMView::DrawCellBorder(QPainter& painter, int left, int top, int w, int h, bool selected)
{
    // The first ring covers the cell's own edge pixels and later ones grow outwards: a width of 3
    // ends 2 pixels outside the cell.
    if (!modernStyling_)
        for (int i = 0; i < thumbsBorderWidth_; ++i)
            Outline(painter, left - i, top - i, left + w + i, top + h + i, MViewColour(thumbsBorderColor_));

    // Modern styling draws its plain border here too, which is why the rings above are skipped for
    // it. A handler for OnBeforeImageDrawEx takes over the marking of selected cells.
    if ((modernStyling_ || selected) && selectionStyle_ != pvssFilled && !OnBeforeImageDrawEx) {
        int b = thumbsBorderWidth_;
        if (selected)
            b = hasFocus() ? selectionWidth_ : selectionWidthNoFocus_;
        const QColor colour = MViewColour(selected ? selectionColor_ : thumbsBorderColor_);
        // The width may be 0, which draws no frame; a pen of width 0 would still give a thin line,
        // so it is ruled out here.
        if (roundSelectionFrame_ && b > 0) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(colour, b));
            painter.setBrush(Qt::NoBrush);
            // The halves are whole numbers: with b = 3 the line runs 1 pixel outside the cell and
            // the rectangle is w + 2 wide. CellBorderReach relies on this placing.
            painter.drawRoundedRect(QRectF(left - b / 2, top - b / 2, w + 2 * (b / 2), h + 2 * (b / 2)), 2, 2);
            painter.restore();
        } else {
            for (int i = 0; i < b; ++i)
                Outline(painter, left - i, top - i, left + w + i, top + h + i, colour);
        }
    }
}

int TPictavoMView::CellBorderReach(bool selected) const
{
    // Has to match DrawCellBorder, because margins are sized from it. A selection width of 3 gives
    // 2 for the square frame and 3 for the rounded one.
    int reach = modernStyling_ ? 0 : std::max(thumbsBorderWidth_ - 1, 0);
    if ((modernStyling_ || selected) && selectionStyle_ != pvssFilled) {
        const int b = selected ? (hasFocus() ? selectionWidth_ : selectionWidthNoFocus_) : thumbsBorderWidth_;
        // The rounded frame's pen of b is centred on a line b div 2 outside the cell: it ends b pixels out, and
        // anti-aliasing touches the pixel it ends in. The square one is b rings of pixels from the cell's edge in.
        if (b > 0)
            reach = std::max(reach, roundSelectionFrame_ ? b : b - 1);
    }
    return reach;
}

std::uint64_t TPictavoMView::CellBorderKey(bool selected) const
{
    // Repeats the conditions of DrawCellBorder; 0 stands for no border at all, so a real hash of 0
    // is turned into 1. The view's background is part of the key because the anti-aliased frame is
    // blended with it in the margin.
    const bool outline = !modernStyling_ && thumbsBorderWidth_ > 0;
    const bool frame = (modernStyling_ || selected) && selectionStyle_ != pvssFilled;
    if (!outline && !frame)
        return 0;
    const int b = selected ? (hasFocus() ? selectionWidth_ : selectionWidthNoFocus_) : thumbsBorderWidth_;
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::uint64_t value :
         {std::uint64_t(outline), std::uint64_t(frame), std::uint64_t(std::uint32_t(thumbsBorderWidth_)),
          std::uint64_t(MViewColour(thumbsBorderColor_).rgb()), std::uint64_t(std::uint32_t(b)),
          std::uint64_t(MViewColour(selected ? selectionColor_ : thumbsBorderColor_).rgb()),
          std::uint64_t(roundSelectionFrame_), std::uint64_t(MViewColour(Background()).rgb())}) {
        hash ^= value;
        hash *= 1099511628211ull;
    }
    return hash == 0 ? 1 : hash;
}

bool TPictavoMView::CellBorderMovesWhole(bool selected) const
{
    // The rounded frame is anti-aliased, and the raster engine draws a pen 2 pixels wide with other edge pixels at
    // other places; a pen of 1 (the thumbnails' outline, a selection without focus) comes out the same wherever it is
    // drawn, as the square frame does.
    if (!roundSelectionFrame_ || !((modernStyling_ || selected) && selectionStyle_ != pvssFilled))
        return true;
    // With the rounded frame, a focused selection of width 2 is thus drawn anew at each paint,
    // while a width of 1 can be kept in the made cell.
    const int b = selected ? (hasFocus() ? selectionWidth_ : selectionWidthNoFocus_) : thumbsBorderWidth_;
    return b <= 1;
}

bool TPictavoMView::CellBorderNearDeviceEdge(const QPainter& painter, int left, int top, int w, int h, int reach) const
{
    // A frame cut by the top or left edge of the painted device is clipped there, which changes the anti-aliased
    // pixels next to the cut by a level: near that edge the frame is drawn as it always was.
    const QPoint corner = painter.deviceTransform().map(QPoint(left, top));
    // The horizontal scale serves both axes, so this counts on a painter that is scaled evenly and
    // not rotated.
    const double ratio = painter.deviceTransform().m11();
    // With reach 3 and ratio 1, an edge up to 4 pixels from 0 is near and one at 5 is not; at
    // ratio 2 the limit is 8. The cell's right and bottom edges are tested too, for a cell
    // scrolled almost out of view.
    const int near = static_cast<int>(std::ceil((reach + 1) * ratio));
    const auto close = [near](double at) { return std::abs(at) <= near; };
    return close(corner.x()) || close(corner.x() + w * ratio) || close(corner.y()) || close(corner.y() + h * ratio);
}

QMargins TPictavoMView::CellSlotMargins()
{
    // Null margins mean that cells do not paint the space around them. Each condition here is
    // needed for that space to be one plain colour which a cell can carry at a whole pixel ratio.
    if (thumbsBackgroundStyle_ != pvbsSolid || !fillThumbnail_ || horizBorder_ < 0 || vertBorder_ < 0 ||
        PixelRatio() != std::floor(PixelRatio()) || !BorderFitsCellImage(ThumbWidth(), ThumbHeight()))
        return QMargins();
    // An odd gap is split without loss: 7 gives 3 on the left and 4 on the right, so one cell's
    // right margin and the next one's left margin fill the 7 pixels exactly.
    return QMargins(horizBorder_ / 2, vertBorder_ / 2, horizBorder_ - horizBorder_ / 2, vertBorder_ - vertBorder_ / 2);
}

bool TPictavoMView::BorderFitsCellImage(int w, int h)
{
    // A wallpaper or patterned background differs from place to place, and handlers draw between
    // the steps, so neither can be kept in a made cell. The framed style draws its frames after
    // the picture and texts, which the border must still follow.
    if (displayMode_ != mdGrid || background_.Style != pvbsSolid || !background_.WallPaper.isNull() ||
        style_ == pvmsFramed || OnImageDraw || OnImageDraw2 || OnBeforeImageDraw || OnBeforeImageDrawEx)
        return false;
    // A neighbour's border, made into its own cell or drawn after it, must not reach into this cell's margin.
    const int reach = std::max(CellBorderReach(false), CellBorderReach(true));
    // Each of two neighbours may use half the gap: a gap of 8 allows a reach of 4 on either side.
    // The larger of the selected and plain reach is taken, since a neighbour may be in either
    // state.
    if (2 * reach > std::min(horizBorder_, vertBorder_))
        return false;
    // The check box, drawn over the made cell, lies inside the ring of pixels the border covers inside the cell.
    if (Checkboxes() != pvcbNone && !QRect(1, 1, w - 2, h - 2).contains(GetCheckboxRect(QRect(0, 0, w, h), false)))
        return false;
    return true;
}

void TPictavoMView::DrawWhileLoadingIcon(QPainter& painter, TPVMImage& record, int left, int top, int w, int ha, int wa,
                                         QRect& drawn)
{
    // Draws the shell icon of the record's path, made once and kept in iconCache_ by path and
    // kind. The record is not changed, so the real image takes over as soon as there is one.
    const bool folder = record.Kind == kMImageFolder;
    TPVBitmap* cached = nullptr;
    if (iconCache_->Retrieve(kIconWhileLoading, record.Source, false, cached, folder)) {
        DrawCentred(painter, MViewBitmapImage(*cached, true, PixelRatio()), left, top, w, ha, 0, drawn);
        return;
    }
    // A folder is known by its path, whether or not it exists.
    const QString name =
        folder && !record.Source.endsWith(QLatin1Char('/')) ? record.Source + QLatin1Char('/') : record.Source;
    TPVBitmap icon;
    if (!GetShellIcon(name, icon) || icon.GetWidth() <= 0)
        return;
    const double ratio = PixelRatio();
    // Room for the shadow is taken off the box beforehand, so that icon and shadow together fit.
    // Folder icons get no shadow here.
    const int s = SoftShadow.Enabled && !folder ? ShadowExtent() : 0;
    const int boxW = wa - s;
    const int boxH = ha - s;
    if (boxW <= 0 || boxH <= 0)
        return;
    // The theme's normal icon is 32 pixels: a folder fills the box, any other icon is shown at twice its size unless
    // that reaches the box.
    QSize size;
    if (folder && IsNewerWindowsVersion()) {
        size = GetFittedSize(icon.GetWidth(), icon.GetHeight(), boxW, boxH, true, false);
    } else {
        // A 32-pixel icon in a box of 120 by 100 is shown at 64 by 64. In a box of 50 by 60 the
        // doubled icon reaches both sides, so it is fitted to the box instead.
        size = QSize(icon.GetWidth() * 2, icon.GetHeight() * 2);
        if (size.width() >= boxW && size.height() >= boxH)
            size = GetFittedSize(icon.GetWidth(), icon.GetHeight(), boxW, boxH, true, false);
    }
    const QSize pixels(std::max(1, RoundToInt(size.width() * ratio)), std::max(1, RoundToInt(size.height() * ratio)));
    // Larger than the normal icon: the theme's large one scaled down stays sharp where the normal one would blur.
    if (pixels.width() > icon.GetWidth() * 2) {
        // At ratio 1 an icon of 32 shown at 64 keeps the normal one; at ratio 2 it needs 128
        // pixels, more than twice 32, and the large one is asked for. If there is none, the normal
        // icon stays.
        TPVBitmap large;
        if (GetJumboShellIcon(name, large) && large.GetWidth() > icon.GetWidth())
            icon.Assign(large);
    }
    TPVBitmap shown(pixels.width(), pixels.height(), pv24RGB);
    // Measured after the large icon may have replaced the normal one. Reducing without a filter
    // would drop pixels, so a linear one steps in; enlarging keeps the chosen setting.
    const bool reducing = icon.GetWidth() > pixels.width();
    ResizeBitmapTo(icon, shown, reducing && drawingFilter_ == rfNone ? rfFastLinear : drawingFilter_,
                   TPVProgressEvent(), nullptr);
    KeepAlphaFlag(icon, shown);
    if (s > 0) {
        ShadowParameters shadow;
        // The settings are in logical pixels and the bitmap in device pixels: an offset of 2
        // becomes 3 at ratio 1.5.
        shadow.Radius = SoftShadow.Radius * ratio;
        shadow.OffsetX = RoundToInt(SoftShadow.OffsetX * ratio);
        shadow.OffsetY = RoundToInt(SoftShadow.OffsetY * ratio);
        shadow.Intensity = SoftShadow.Intensity;
        shadow.ShadowColor = TColorToRGB(SoftShadow.ShadowColor);
        shadow.AdaptSize = true;
        MakeOpaqueAlpha(shown);
        AddSoftShadowToBitmap(shown, shadow, nullptr, TPVProgressEvent());
    }
    // Kept with its shadow already added, so a hit is drawn as it is.
    iconCache_->Add(shown, kIconWhileLoading, folder, record.Source);
    DrawCentred(painter, MViewBitmapImage(shown, true, ratio), left, top, w, ha, 0, drawn);
}

void TPictavoMView::DrawCellImage(QPainter& painter, TPVMImage& record, int index, int left, int top, int w, int ha,
                                  const QColor* over, QRect& drawn)
{
    (void)index;
    // Scales the stored image to the cell, adds the shadow, draws it and keeps the result twice:
    // as a bitmap in the thumbnail cache and as a ready QImage in drawnThumbs_.
    const double ratio = PixelRatio();
    const int kind = record.Kind;
    const int s = ThumbHasShadow(kind) ? ShadowExtent() : 0;
    TPVVirtualImageList& store = ImageStore();
    // The sizes are asked for first, so an image that leaves nothing to show returns before its
    // bitmap is fetched.
    const int sw = store.GetImageWidth(record.StoredImage);
    const int sh = store.GetImageHeight(record.StoredImage);
    const int wa = w - 2 * sideGap_;
    const TPVMCellFit fit = MViewFitInCell(sw, sh, wa - s, ha - s, kind, IsNewerWindowsVersion());
    if (fit.Fitted.isEmpty())
        return;
    TPVBitmap* source = store.GetBitmap(record.StoredImage);
    if (!source)
        return;
    // A fitted size of 100 by 80 gives 150 by 120 pixels at ratio 1.5. The lower limit of 1 keeps
    // a very narrow picture from vanishing.
    const QSize pixels(std::max(1, RoundToInt(fit.Fitted.width() * ratio)),
                       std::max(1, RoundToInt(fit.Fitted.height() * ratio)));
    const QSize clipped(std::max(1, RoundToInt(fit.Clipped.width() * ratio)),
                        std::max(1, RoundToInt(fit.Clipped.height() * ratio)));
    auto shown = std::make_unique<TPVBitmap>();
    const bool reducing = pixels.width() < source->GetWidth() || pixels.height() < source->GetHeight();
    // A bitmap with one bit per pixel cannot hold the shades that smoothing makes, so a reduced
    // one is scaled into 24 bits. Enlarged, it keeps its format.
    if (source->GetPixelFormat() == pv1g && reducing) {
        shown->Allocate(pixels.width(), pixels.height(), pv24RGB);
        ResizeBitmapTo(*source, *shown, rfFastLinear, TPVProgressEvent(), nullptr);
    } else {
        shown->Allocate(pixels.width(), pixels.height(), source->GetPixelFormat());
        // Indexed pixels mean nothing without their colours, so the palette is copied before
        // scaling.
        if (source->GetPixelFormat() == pv8p)
            source->CopyPaletteTo(*shown);
        ResizeBitmapTo(*source, *shown, drawingFilter_, TPVProgressEvent(), nullptr);
    }
    KeepAlphaFlag(*source, *shown);
    // Every successful GetBitmap needs its release. It comes after the scaling and the alpha flag,
    // the last uses of the source.
    store.ReleaseBitmap(source, false);
    // Cuts the middle out of the scaled picture: 150 by 120 clipped to 120 by 120 starts at x =
    // 15. Doubling applies only to a picture that was not cut.
    if (pixels != clipped) {
        auto cut = std::make_unique<TPVBitmap>(clipped.width(), clipped.height(), shown->GetPixelFormat());
        shown->CopyRectTo(*cut, (pixels.width() - clipped.width()) / 2, (pixels.height() - clipped.height()) / 2, 0, 0,
                          clipped.width(), clipped.height());
        shown = std::move(cut);
    } else if (fit.Doubled) {
        ResampleInPlace(*shown, rfNone, shown->GetWidth() * 2, shown->GetHeight() * 2, TPVProgressEvent(), nullptr);
    }
    // Taken before the shadow enlarges the bitmap, because ImageRect has to describe the picture
    // alone.
    const int iw = RoundToInt(shown->GetWidth() / ratio);
    const int ih = RoundToInt(shown->GetHeight() / ratio);
    if (s > 0) {
        if (shown->GetPixelFormat() != pv24RGB)
            shown->SetPixelFormat(pv24RGB);
        ShadowParameters shadow;
        shadow.Radius = SoftShadow.Radius * ratio;
        shadow.OffsetX = RoundToInt(SoftShadow.OffsetX * ratio);
        shadow.OffsetY = RoundToInt(SoftShadow.OffsetY * ratio);
        shadow.Intensity = SoftShadow.Intensity;
        shadow.ShadowColor = TColorToRGB(SoftShadow.ShadowColor);
        shadow.AdaptSize = true;
        MakeOpaqueAlpha(*shown);
        AddSoftShadowToBitmap(*shown, shadow, nullptr, TPVProgressEvent());
        // The growth is split evenly: a picture of 80 that becomes 86 starts 3 pixels in. The
        // growth in width is used for both directions.
        const int grown = RoundToInt(shown->GetWidth() / ratio) - iw;
        record.ImageRect = QRect(grown / 2, grown / 2, iw, ih);
    } else {
        record.ImageRect = QRect(0, 0, iw, ih);
    }
    QImage image = MViewBitmapImage(*shown, ThumbKeepsAlpha(kind), ratio);
    DrawCentred(painter, image, left, top, w, ha, 0, drawn);
    // The image's own place, without the shadow.
    drawn = QRect(drawn.left() + record.ImageRect.left(), drawn.top() + record.ImageRect.top(), iw, ih);
    record.CachedThumb = ThumbnailCache().AddBitmap(*shown);
    // The original size is carried over to the thumbnail before the stored image may be freed
    // below.
    if (record.CachedThumb) {
        ThumbnailCache().SetOriginalWidth(record.CachedThumb, store.GetOriginalWidth(record.StoredImage));
        ThumbnailCache().SetOriginalHeight(record.CachedThumb, store.GetOriginalHeight(record.StoredImage));
    }
    // Uses the same key that DrawThumbnail looks up for a solid cell, so the picture is found
    // again right after this call.
    if (over)
        drawnThumbs_.Put(record.RecordId, MViewOpaqueOver(image, *over), MViewOverKey(*over));
    else
        drawnThumbs_.Put(record.RecordId, std::move(image));
    // Freed only once a cached thumbnail exists; without that check a failed add would lose the
    // picture.
    if (StoreType() == pvtFastThumb && record.CachedThumb)
        FreeStoredImage(record);
}

void TPictavoMView::DrawThumbnail(QPainter& painter, int index, bool selected)
{
    // Held for the whole cell, handlers included, so the record and the pictures found for it stay
    // valid until the drawing is done.
    std::lock_guard guard(ViewLock());
    TPVMImage* record = Record(index);
    if (!record)
        return;
    const double ratio = PixelRatio();
    if (ratio != thumbRatio_) {
        // Thumbnails are made at the screen's ratio: another screen needs them again.
        thumbRatio_ = ratio;
        DropAllCachedThumbs();
    }
    const TPVMCellPlace cell = DisplayMode() == mdSingle ? TPVMCellPlace() : MViewCellPlace(Grid(), index);
    int left = cell.X - ViewX();
    int top = cell.Y - ViewY();
    int w = ThumbWidth();
    int h = ThumbHeight();
    if (OnBeforeImageDraw)
        OnBeforeImageDraw(*this, index, left, top, painter);
    if (OnBeforeImageDrawEx) {
        // The handler gets a rectangle starting at (0, 0) and may move or shrink it: (5, 5, 90,
        // 80) shifts the cell by 5 each way, and everything below works with the new place and
        // size.
        QRect thumbRect(0, 0, w, h);
        OnBeforeImageDrawEx(*this, index, left, top, painter, thumbRect);
        w = thumbRect.width();
        h = thumbRect.height();
        left += thumbRect.left();
        top += thumbRect.top();
    }
    const int hi = InfoTextHeight(index);
    // The height left for the picture: a cell of 100 with gaps of 4 and 4 and an info text of 15
    // leaves 77.
    const int ha = h - bottomGap_ - upperGap_ - hi;
    // A thumbnail drawn for another look or another info band is drawn again.
    const std::uint64_t cellKey = CellLookKey(hi);
    // A key of 0 means the look is unknown, and such a thumbnail is kept. A dropped one is made
    // again further down if the image is still stored.
    if (record->CachedThumb && record->CachedThumbKey != 0 && record->CachedThumbKey != cellKey)
        DropCachedThumb(index);
    const int wa = w - 2 * sideGap_;
    // The order decides the colour: filled selection first, then the record's own background, then
    // the selected colour, then the plain one.
    const bool filled = selected && selectionStyle_ == pvssFilled;
    TColor cellColour = thumbsBackground_;
    if (filled)
        cellColour = kHighlightColour;
    else if (drawImageBackground_)
        cellColour = record->Background;
    else if (selected)
        cellColour = thumbsBackgroundSelected_;
    const QColor cellQColour = MViewColour(cellColour);
    TPVMCellTexts texts;
    texts.Painter = &painter;
    texts.Index = index;
    texts.Left = left;
    texts.Top = top;
    texts.Width = w;
    texts.Height = h;
    texts.InfoHeight = hi;
    texts.Highlighted = filled;
    // A solid cell keeps its thumbnail laid over its colour already, and where nothing draws under it, the whole cell
    // made around it with its texts, so that drawing a loaded cell is one opaque copy. A change of colour (selection
    // included), of the cell's frames or of its texts makes them again from the thumbnail cache; a change of size or
    // shadow has dropped them.
    const bool solidCell = fillThumbnail_ && thumbsBackgroundStyle_ == pvbsSolid;
    bool wholeCell = solidCell && !OnBeforeImageDraw && !OnBeforeImageDrawEx;
    if (wholeCell) {
        // This pass draws nothing; it fills in the key of the texts and whether they stay inside
        // the cell. Texts that run out would be cut in a made cell, so the cell is then drawn
        // directly.
        texts.MeasureOnly = true;
        DrawThumbnailTexts(texts);
        texts.MeasureOnly = false;
        wholeCell = texts.WithinCell;
    }
    // Where the background around the cell is plain, the whole cell is made with its border over a margin of that
    // background, so that the anti-aliased frame is not drawn again at each paint.
    // A cell that paints its slot is made with the slot's margins of background around it, so that the space
    // between the cells is not filled first.
    const bool borderInCell = wholeCell && BorderFitsCellImage(w, h) && CellBorderMovesWhole(selected) &&
                              !CellBorderNearDeviceEdge(painter, left, top, w, h, CellBorderReach(selected));
    const int reach = borderInCell ? CellBorderReach(selected) : 0;
    // Slot margins take the place of the border's reach. Those from CellSlotMargins are large
    // enough, because twice the reach may not exceed the gap between the cells.
    const QMargins margins = !slotMargins_.isNull() ? slotMargins_ : QMargins(reach, reach, reach, reach);
    std::uint64_t aroundKey = borderInCell ? CellBorderKey(selected) : 0;
    // The margins enter the key even without a border, since they change the size of the made
    // image and where the cell lies in it.
    for (const int value : {margins.left(), margins.top(), margins.right(), margins.bottom()})
        aroundKey = (aroundKey ^ std::uint64_t(std::uint32_t(value))) * 1099511628211ull;
    const std::uint64_t over = solidCell ? MViewOverKey(cellQColour) : 0;
    const std::uint64_t cellOver = wholeCell ? CellImageKey(cellQColour, w, h, ha, texts.Key, aroundKey) : 0;
    QRect placed;
    const QImage* madeCell = nullptr;
    const QImage* thumb = nullptr;
    // Turns the current thumbnail into a whole cell and stores it. If that fails, thumb stays set
    // and the cell is drawn from it as usual.
    const auto keepCell = [&] {
        if (!wholeCell || !thumb)
            return;
        QImage made = MakeCellImage(*thumb, *record, cellQColour, w, h, ha, margins, placed);
        if (made.isNull())
            return;
        if (texts.HasAnyText || borderInCell) {
            QPainter cellPainter(&made);
            cellPainter.translate(margins.left(), margins.top());
            if (texts.HasAnyText) {
                // A copy with its own painter and origin, so that texts still describes the cell's
                // place in the window for the drawing further down.
                TPVMCellTexts inCell = texts;
                inCell.Painter = &cellPainter;
                inCell.Left = 0;
                inCell.Top = 0;
                DrawThumbnailTexts(inCell);
            }
            if (borderInCell)
                DrawCellBorder(cellPainter, 0, 0, w, h, selected);
        }
        drawnThumbs_.Put(record->RecordId, std::move(made), cellOver, placed);
        madeCell = drawnThumbs_.Find(record->RecordId, cellOver, &placed);
        // The pointer led into the store that has just taken the new picture for the same record,
        // so it must not be used any more.
        thumb = nullptr;
    };
    if (record->CachedThumb && wholeCell)
        madeCell = drawnThumbs_.Find(record->RecordId, cellOver, &placed);
    if (record->CachedThumb && !madeCell) {
        thumb = drawnThumbs_.Find(record->RecordId, over);
        if (!thumb) {
            QImage made;
            // Last resort before the stored image: the drawn picture is made again from the cached
            // bitmap, which is released once it has been converted. If there is no bitmap, a null
            // image is stored.
            if (TPVBitmap* cached = ThumbnailCache().GetBitmap(record->CachedThumb)) {
                made = MViewBitmapImage(*cached, ThumbKeepsAlpha(record->Kind), ratio);
                ThumbnailCache().ReleaseBitmap(cached, false);
            }
            drawnThumbs_.Put(record->RecordId, solidCell ? MViewOpaqueOver(made, cellQColour) : std::move(made), over);
            thumb = drawnThumbs_.Find(record->RecordId, over);
        }
        keepCell();
    }
    // An opaque thumbnail covers its own area, so just the bands around it need the cell colour
    // and no pixel is painted twice. The thumbnail of a cell drawn for the first time does not
    // exist yet, so that cell is filled whole.
    const bool solidBands = solidCell && thumb && !thumb->isNull() && !thumb->hasAlphaChannel();
    if (fillThumbnail_ && !solidBands && !madeCell) {
        if (thumbsBackgroundStyle_ == pvbsSolid) {
            painter.fillRect(left, top, w, h, cellQColour);
        } else if (w > 0 && h > 0) {
            RasterImage cellImage;
            cellImage.SetBits(24);
            if (cellImage.SetSize(w, h)) {
                // Works on a copy of the view's background settings, so that changing the style
                // and removing the wallpaper stay local to this cell.
                TPVViewBackground style = BackgroundSettings();
                style.Style = thumbsBackgroundStyle_;
                style.WallPaper = QImage();
                DrawBackground(cellImage.Canvas(), true, false, style, cellColour, 0, 0, w, h, 0, 0, 0, 0);
                cellImage.Canvas().FinishDrawing();
                painter.drawImage(left, top, cellImage.Image());
            }
        }
    }

    // The image: the cell made already, the cached thumbnail, a new one from the stored image, or an icon while it
    // loads.
    QRect drawn;
    // Fixed here because keepCell may set madeCell again after the drawing, when the remaining
    // steps still have to be done in the window.
    const bool drewCell = madeCell != nullptr;
    if (!slotMargins_.isNull() && !drewCell) {
        // The slot around the cell, which nothing filled before.
        const QColor around = MViewColour(Background());
        const QRect slot = QRect(left, top, w, h).marginsAdded(slotMargins_);
        // The top and bottom strips take the whole width of the slot and the side strips just the
        // cell's height, so they do not overlap.
        painter.fillRect(QRect(slot.left(), slot.top(), slot.width(), slotMargins_.top()), around);
        painter.fillRect(QRect(slot.left(), top + h, slot.width(), slotMargins_.bottom()), around);
        painter.fillRect(QRect(slot.left(), top, slotMargins_.left(), h), around);
        painter.fillRect(QRect(left + w, top, slotMargins_.right(), h), around);
    }
    if (drewCell) {
        // The image includes its margins, so it starts that much above and left of the cell. The
        // rectangle set next is the picture without margins or shadow, as the frames and handlers
        // need it.
        painter.drawImage(QPoint(left - margins.left(), top - margins.top()), *madeCell);
        drawn = QRect(left + placed.left() + record->ImageRect.left(), top + placed.top() + record->ImageRect.top(),
                      record->ImageRect.width(), record->ImageRect.height());
    } else if (thumb) {
        DrawCentred(painter, *thumb, left, top, w, ha, 0, drawn);
        drawn = QRect(drawn.left() + record->ImageRect.left(), drawn.top() + record->ImageRect.top(),
                      record->ImageRect.width(), record->ImageRect.height());
    } else if (record->StoredImage) {
        DrawCellImage(painter, *record, index, left, top, w, ha, solidCell ? &cellQColour : nullptr, drawn);
        // Records the look the thumbnail was made for, which the check near the top compares at
        // the next paint.
        record->CachedThumbKey = record->CachedThumb ? cellKey : 0;
        thumb = record->CachedThumb ? drawnThumbs_.Find(record->RecordId, over) : nullptr;
    } else if (ThumbnailOptionsEx() & pvtxShowIconWhileLoading) {
        DrawWhileLoadingIcon(painter, *record, left, top, w, ha, wa, drawn);
    }

    const bool hasContent = record->StoredImage || record->CachedThumb;
    if (hasContent && !drewCell) {
        // right() and bottom() of a QRect are the last pixels inside it, while Outline takes
        // exclusive ends; hence the 1 added to both.
        if (internalBorder_ && (record->Kind == kMImageNormal || record->Kind == kMImageSubstituted))
            Outline(painter, drawn.left(), drawn.top(), drawn.right() + 1, drawn.bottom() + 1,
                    MViewColour(internalBorderColor_));
        if (fillThumbnail_ && (thumbsBackgroundStyle_ != pvbsSolid || solidBands) && thumb && !drawn.isEmpty()) {
            // The bands around the drawn thumbnail (shadow included); other cells are filled already.
            const QSize size(RoundToInt(thumb->width() / thumb->devicePixelRatio()),
                             RoundToInt(thumb->height() / thumb->devicePixelRatio()));
            const QRect image =
                QRect(drawn.topLeft() - record->ImageRect.topLeft(), size).intersected(QRect(left, top, w, h));
            // For a cell 100 wide with the picture on pixels 10 to 89, the left and right bands
            // are 10 wide each. The upper and lower ones span just the picture's width.
            painter.fillRect(QRect(left, top, image.left() - left, h), cellQColour);
            painter.fillRect(QRect(image.right() + 1, top, left + w - image.right() - 1, h), cellQColour);
            painter.fillRect(QRect(image.left(), top, image.width(), image.top() - top), cellQColour);
            painter.fillRect(QRect(image.left(), image.bottom() + 1, image.width(), top + h - image.bottom() - 1),
                             cellQColour);
        }
    }

    // The full fill was skipped in the belief that a thumbnail would cover the middle; if none was
    // drawn, the cell is filled now.
    if (solidBands && (drawn.isEmpty() || !thumb))
        painter.fillRect(left, top, w, h, cellQColour);
    // A thumbnail drawn for the first time is kept as its whole cell for the next paint.
    if (!drewCell && record->CachedThumb)
        keepCell();

    // A made cell holds its texts.
    if (!drewCell) {
        // Comes after the picture and the fills, which would otherwise cover the texts.
        DrawThumbnailTexts(texts);
        if (!texts.WithinCell)
            cellOverflowed_ = true;
    }
    // For a made cell this height comes from the measuring pass, so the frames below can be placed
    // without drawing the texts again.
    const int tb = texts.BottomTextHeight;

    if (style_ == pvmsFramed) {
        const QColor grey(128, 128, 128);
        const QColor white(255, 255, 255);
        const QColor black(0, 0, 0);
        // A made cell holds the image's frame; texts drawn over it are covered by the frame again, as they are when
        // the frame is drawn after them.
        if (!drawn.isEmpty() && (!drewCell || texts.HasAnyText))
            Frame3D(painter, drawn.left() - 1, drawn.top() - 1, drawn.right() + 1, drawn.bottom() + 1, grey, white);
        // With a cell of 100 and a bottom text of 20, this frame covers rows 0 to 79 and the
        // text's frame rows 82 to 99, leaving two rows between them.
        if (upperGap_ + bottomGap_ > 0 || texts.HasInfoText)
            Frame3D(painter, left, top, left + w - 1, top + h - tb - 1, white, black);
        if (texts.HasBottomText)
            Frame3D(painter, left, top + h - tb + 2, left + w - 1, top + h - 1, grey, white);
    }

    // The cell's rectangle is in window coordinates already, so no scroll offset may be taken off.
    DrawCheckbox(painter, index, false, QRect(left, top, w, h));

    // These handlers see the finished picture, texts and check box. The border comes after them,
    // as BorderFitsCellImage keeps it out of made cells while either handler is set.
    if (OnImageDraw)
        OnImageDraw(*this, index, left, top, painter);
    if (OnImageDraw2)
        OnImageDraw2(*this, index, left, top, drawn, painter);

    // A made cell with its border holds it.
    if (!(drewCell && borderInCell))
        DrawCellBorder(painter, left, top, w, h, selected);
}

// ---- Check boxes ----

QImage TPictavoMView::DrawCheckboxBitmap(bool checked)
{
    QStyle* style = this->style();
    QStyleOptionButton option;
    option.initFrom(this);
    option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    const int width = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, this);
    const int height = style->pixelMetric(QStyle::PM_IndicatorHeight, &option, this);
    const double ratio = PixelRatio();
    // The image has device pixels but carries the ratio, so the style draws in logical coordinates
    // and the box stays sharp on a dense screen.
    QImage image(QSize(RoundToInt(width * ratio), RoundToInt(height * ratio)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    option.rect = QRect(0, 0, width, height);
    QPainter painter(&image);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
    return image;
}

QRect TPictavoMView::GetCheckboxRect(const QRect& cellRect, bool viewRelative)
{
    // Both pictures are made at first use and again when the screen's ratio changes. The size of
    // the checked one serves for both states.
    if (checkboxOn_.isNull() || checkboxOn_.devicePixelRatio() != PixelRatio()) {
        checkboxOn_ = DrawCheckboxBitmap(true);
        checkboxOff_ = DrawCheckboxBitmap(false);
    }
    const int bw = RoundToInt(checkboxOn_.width() / checkboxOn_.devicePixelRatio());
    const int bh = RoundToInt(checkboxOn_.height() / checkboxOn_.devicePixelRatio());
    const TPVMCheckboxesType corner = Checkboxes();
    const int cellRight = cellRect.left() + cellRect.width();
    const int cellBottom = cellRect.top() + cellRect.height();
    // The box sits 4 pixels inside the chosen corner: 16 wide in a cell from 0 to 100, it starts
    // at 80 on the right side.
    const int x = corner == pvcbTopLeft || corner == pvcbBottomLeft ? cellRect.left() + 4 : cellRight - bw - 4;
    const int y = corner == pvcbTopLeft || corner == pvcbTopRight ? cellRect.top() + 4 : cellBottom - bh - 4;
    QRect box(x, y, bw, bh);
    // For a rectangle in the coordinates of the whole scrolled content; DrawThumbnail passes one
    // that has been moved already.
    if (viewRelative)
        box.translate(-ViewX(), -ViewY());
    return box;
}

void TPictavoMView::DrawCheckbox(QPainter& painter, int index, bool viewRelative, const QRect& cellRect)
{
    const TPVMImage* record = Record(index);
    if (Checkboxes() == pvcbNone || PaintLockCount() > 0 || !record)
        return;
    // Must come before the drawing below, because this call also makes the two check box pictures.
    const QRect box = GetCheckboxRect(cellRect, viewRelative);
    if (viewRelative && !box.intersects(QRect(0, 0, ClientWidth(), ClientHeight())))
        return;
    painter.drawImage(box.topLeft(), record->Checked ? checkboxOn_ : checkboxOff_);
}
