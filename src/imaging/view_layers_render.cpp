/*
 * Draws the visible layers from the bottom up into a 24-bit bitmap and then marks the area outside
 * the background. For each layer, Render lends the bitmap a masked alpha if one is needed, picks
 * the layer's own, turned or magnified picture, works out its client edges and crop, and hands the
 * result to Draw. The order matters, because a magnifier can read what was drawn before it. Render
 * also stores each drawn layer's screen geometry for later hit tests. LayersDrawTo runs the same
 * path at 100 % into a new picture, and LayersMergeAll makes that picture the only layer.
 */
#include "imaging/bitmap.h"
#include "imaging/library_context.h"
#include "imaging/resample_to_size.h"
#include "imaging/rotation.h"
#include "imaging/shape_hit_tests.h"
#include "imaging/view_layers.h"
#include "imaging/zoomed_rendering.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Drawing the layers into a 24-bit destination: the masks, the magnifier, turned layers, cropping to the background
// and the marking of what lies outside the background layer.

namespace {

/// The background layer's coordinates at 100 %, drawn at an offset: what LayersDrawTo renders with.
class PlainGeometry final : public TPVLayerViewGeometry {
public:
    // The offsets say how far layers reach left of and above the background. With offsetX 40,
    // bitmap column 0 is drawn at client 40, and client 0 stands for column -40.
    PlainGeometry(int offsetX, int offsetY) : offsetX_(offsetX), offsetY_(offsetY) {}
    int ClientToBitmapX(int x) override { return x - offsetX_; }
    int ClientToBitmapY(int y) override { return y - offsetY_; }
    int BitmapToClientX(int x) override { return x + offsetX_; }
    int BitmapToClientY(int y) override { return y + offsetY_; }
    double ZoomX() override { return 100; }
    double ZoomY() override { return 100; }
    int OffsetX() override { return offsetX_; }
    int OffsetY() override { return offsetY_; }
    int ViewX() override { return 0; }
    int ViewY() override { return 0; }

private:
    int offsetX_;
    int offsetY_;
};

/// A grey copy of the mask layer's picture, one byte a pixel; its alpha is first blended towards white.
void MakeMaskGrey(TPVBitmap& mask)
{
    // The alpha is blended in while the picture still has its own format; transparent parts turn
    // white and so let the masked layer through. The change is made in the mask layer's own
    // bitmap, so a later render finds it grey already and has nothing to convert.
    if (mask.HasAlphaChannel())
        mask.RemoveAlphaChannel(true, 0xFFFFFF);
    if (mask.GetPixelFormat() != pv8g)
        mask.SetPixelFormat(pv8g);
}

/// The layer's alpha limited by the mask under each of its pixels; with outside set, pixels beyond the background
/// get outsideAmount instead.
std::unique_ptr<TPVBitmap> CombineWithMask(TPVLayer& layer, TPVLayer& mask, bool outside, int outsideAmount,
                                           int backgroundWidth, int backgroundHeight)
{
    // Each layer pixel is taken to background coordinates through position and display scale, and
    // from there to a mask pixel. With a picture 100 wide shown 200 wide at PosX 10, column 5 lies
    // at background 20; a mask at 0, 200 wide and shown 400 wide, answers with its column 10.
    TPVBitmap& bitmap = *layer.Bitmap;
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    auto combined = TPVBitmap::CreateAlpha(bitmap.LibraryContext(), width, height, pvMemory);
    MakeMaskGrey(*mask.Bitmap);
    TPVBitmap& maskBitmap = *mask.Bitmap;
    const int maskWidth = maskBitmap.GetWidth();
    const int maskHeight = maskBitmap.GetHeight();
    const double layerScaleX = width > 0 ? static_cast<double>(layer.GetWidth()) / width : 1;
    const double layerScaleY = height > 0 ? static_cast<double>(layer.GetHeight()) / height : 1;
    const double maskScaleX = mask.GetWidth() > 0 ? static_cast<double>(maskWidth) / mask.GetWidth() : 1;
    const double maskScaleY = mask.GetHeight() > 0 ? static_cast<double>(maskHeight) / mask.GetHeight() : 1;
    const std::uint8_t amount = static_cast<std::uint8_t>(std::clamp(outsideAmount, 0, 255));
    TPVBitmap* alpha = bitmap.HasAlphaChannel() ? bitmap.GetAlphaChannel() : nullptr;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = combined->Scanline(y);
        // Summed in 64 bits, because a position near the int limit plus a scaled row would
        // overflow.
        const std::int64_t by = std::int64_t{layer.PosY} + static_cast<std::int64_t>(std::trunc(y * layerScaleY));
        const bool rowOutside = outside && (by < 0 || by >= backgroundHeight);
        // Beyond the background the amount replaces both the layer's own alpha and the mask.
        if (rowOutside) {
            std::fill(out, out + width, amount);
            continue;
        }
        // Rounding down keeps a position just before the mask negative. Truncation would turn -0.5
        // into 0 and count it as the mask's first row.
        const double my = std::floor(static_cast<double>(by - mask.PosY) * maskScaleY);
        const std::uint8_t* alphaRow = alpha ? alpha->Scanline(y) : nullptr;
        const std::uint8_t* maskRow = my >= 0 && my < maskHeight ? maskBitmap.Scanline(static_cast<int>(my)) : nullptr;
        for (int x = 0; x < width; ++x) {
            const std::int64_t bx = std::int64_t{layer.PosX} + static_cast<std::int64_t>(std::trunc(x * layerScaleX));
            if (outside && (bx < 0 || bx >= backgroundWidth)) {
                out[x] = amount;
                continue;
            }
            const double mx = std::floor(static_cast<double>(bx - mask.PosX) * maskScaleX);
            // Where the mask does not reach, the value is 0 and the layer becomes transparent.
            const std::uint8_t value =
                maskRow && mx >= 0 && mx < maskWidth ? maskRow[static_cast<std::ptrdiff_t>(mx)] : 0;
            // The smaller value wins: alpha 200 under mask 90 gives 90. A layer without alpha
            // counts as 255 and takes the mask as it is.
            out[x] = std::min<std::uint8_t>(alphaRow ? alphaRow[x] : 255, value);
        }
    }
    // The rows were written directly, so the flag has to be worked out afresh.
    combined->UpdateOpaqueFlag();
    return combined;
}

/// Turns the layer's picture at its display size, keeping the result in the layer until the picture, its size, the
/// angle or the rotation mode change.
TPVLayer::TurnedPicture& Turn(TPVLayer& layer, int antialias)
{
    TPVBitmap& source = *layer.Bitmap;
    const int w = layer.GetWidth();
    const int h = layer.GetHeight();
    TPVLayer::TurnedPicture& turned = layer.Turned;
    // The key holds the source object, sizes, angle and mode but not the pixels, so whoever edits
    // the picture must call FreeCaches to have it turned again.
    if (turned.Bitmap && turned.Source == &source && turned.SourceWidth == source.GetWidth() &&
        turned.SourceHeight == source.GetHeight() && turned.Width == w && turned.Height == h &&
        turned.Angle == layer.GetRotate() && turned.Antialias == antialias)
        return turned;

    // Scaling comes before turning. A picture of 100 x 50 shown at 200 x 50 would come out skewed
    // if it were turned first and stretched afterwards.
    std::unique_ptr<TPVBitmap> sized;
    TPVBitmap* display = &source;
    if (w != source.GetWidth() || h != source.GetHeight()) {
        sized = std::make_unique<TPVBitmap>(w, h, source.GetPixelFormat());
        // The pixels of this format are palette indices, which mean nothing in the new bitmap
        // without the same palette.
        if (source.GetPixelFormat() == pv8p)
            source.CopyPaletteTo(*sized);
        ResizeBitmapTo(source, *sized, rfNone, {}, nullptr);
        display = sized.get();
    }
    // The alpha channel turns apart from the pixels, transparent where nothing lands.
    std::unique_ptr<TPVBitmap> alpha;
    if (display->HasAlphaChannel()) {
        // A copy, so that turning leaves the layer's own alpha channel as it is.
        alpha = TPVBitmap::CreateCopy(*display->GetAlphaChannel());
    } else {
        alpha = TPVBitmap::CreateAlpha(display->LibraryContext(), w, h, pvMemory);
    }
    auto pixels = std::make_unique<TPVBitmap>();
    auto turnedAlpha = std::make_unique<TPVBitmap>();
    const double angle = layer.GetRotate();
    // Smoothing is used for 24-bit pictures only; other formats take the plain rotation even when
    // it is asked for. Pixels and alpha must go through the same kind of rotation so that they
    // still match.
    const bool smooth =
        (antialias == kRotateBilinear || antialias == kRotateBicubic) && display->GetPixelFormat() == pv24RGB;
    if (smooth) {
        RotateSmoothInto(*display, *pixels, 0, nullptr, {}, antialias, angle);
        RotateSmoothInto8(*alpha, *turnedAlpha, 0, antialias, angle);
    } else {
        RotateInto(*display, *pixels, 0, nullptr, {}, angle);
        RotateInto(*alpha, *turnedAlpha, 0, nullptr, {}, angle);
    }
    turnedAlpha->UpdateOpaqueFlag();
    pixels->SetAlphaChannelObject(std::move(turnedAlpha));

    // The corners turn about the centre in display pixels, while the turned bitmap starts at its
    // own (0, 0). Render needs their smallest x and y to know where that bitmap belongs.
    std::array<QPoint, 4> corners{QPoint(0, 0), QPoint(w, 0), QPoint(w, h), QPoint(0, h)};
    RotatePoints(corners.data(), 4, static_cast<int>(std::trunc(w * layer.RotateCenterX)),
                 static_cast<int>(std::trunc(h * layer.RotateCenterY)), angle);
    for (int i = 0; i < 4; ++i)
        turned.Corners[i] = QPointF(corners[i]);
    turned.Bitmap = std::move(pixels);
    turned.Source = &source;
    turned.SourceWidth = source.GetWidth();
    turned.SourceHeight = source.GetHeight();
    turned.Width = w;
    turned.Height = h;
    turned.Angle = angle;
    turned.Antialias = antialias;
    return turned;
}

/// Fills the magnifier's picture with what lies under its lens.
void FillMagnifier(TPVLayer& layer, TPVLayer& background, const TPVLayersRender& render, TResampleFilter filter)
{
    TPVLayerViewGeometry& g = *render.Geometry;
    TPVBitmap& bitmap = *layer.Bitmap;
    // The display size is worked into the picture itself, after which Width and Height of 0 make
    // the layer follow it. During a grip drag this waits, so the picture is not resampled for each
    // size passed through.
    if (!render.ResizingByGrip && (layer.Width != 0 || layer.Height != 0)) {
        ResampleInPlace(bitmap, rfNone, layer.GetWidth(), layer.GetHeight(), {}, nullptr);
        layer.Width = 0;
        layer.Height = 0;
    }
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    if (width < 1 || height < 1)
        return;
    const double rate = layer.Magnifier.Rate;
    // The lens is the part of the client that is enlarged to fill the layer. A layer 200 wide at
    // rate 2 takes 100 client pixels at 100 % zoom; at 200 % it is shown 400 wide and takes 200.
    const int lensWidth = static_cast<int>(std::trunc(width / (rate / (g.ZoomX() / 100))));
    const int lensHeight = static_cast<int>(std::trunc(height / (rate / (g.ZoomY() / 100))));
    // The lens shares the layer's centre: if PosX is 50 and converts to client 50, width 200 at
    // 100 % puts the centre at 150, and a lens of 100 starts at 100.
    const int centreX = g.BitmapToClientX(layer.PosX) + static_cast<int>(std::trunc(width * g.ZoomX() / 100 / 2));
    const int centreY = g.BitmapToClientY(layer.PosY) + static_cast<int>(std::trunc(height * g.ZoomY() / 100 / 2));
    const int x1 = centreX - lensWidth / 2;
    const int y1 = centreY - lensHeight / 2;
    // A high rate on a small layer can leave less than one pixel to enlarge; the picture then
    // stays as it was.
    if (lensWidth < 1 || lensHeight < 1)
        return;

    if (layer.Magnifier.Source == 1) {
        // Read from the destination, so it holds the layers below as already drawn in this render.
        // The rectangle includes its last column and row, hence the -1.
        auto under = TPVBitmap::CreateFromRect(*render.Dest, {x1, y1, x1 + lensWidth - 1, y1 + lensHeight - 1});
        // The alpha channel is taken off while the pixels are allocated and filled, then handed
        // back, so neither step touches it.
        auto alpha = bitmap.HasAlphaChannel() ? bitmap.SetAlphaChannelObject(nullptr) : nullptr;
        bitmap.Allocate(width, height, pv24RGB);
        ResizeBitmapTo(*under, bitmap, filter, {}, nullptr);
        bitmap.SetAlphaChannelObject(std::move(alpha));
    } else {
        if (bitmap.GetPixelFormat() != pv24RGB)
            bitmap.SetPixelFormat(pv24RGB);
        // Here the lens is converted to background pixels and read at the background's own
        // resolution, without the layers between.
        const int bx1 = g.ClientToBitmapX(x1);
        const int by1 = g.ClientToBitmapY(y1);
        const int bx2 = g.ClientToBitmapX(x1 + lensWidth);
        const int by2 = g.ClientToBitmapY(y1 + lensHeight);
        TPVBitmap& source = *background.Bitmap;
        // Only a lens wholly inside the background refills the picture; one that crosses an edge
        // keeps the pixels it had.
        if (bx1 >= 0 && by1 >= 0 && bx2 <= source.GetWidth() && by2 <= source.GetHeight() && bx2 > bx1 && by2 > by1) {
            bitmap.Fill(0);
            auto part = TPVBitmap::CreateFromRect(source, {bx1, by1, bx2 - 1, by2 - 1});
            if (part->GetPixelFormat() != pv24RGB)
                part->SetPixelFormat(pv24RGB);
            auto alpha = bitmap.HasAlphaChannel() ? bitmap.SetAlphaChannelObject(nullptr) : nullptr;
            ResizeBitmapTo(*part, bitmap, filter, {}, nullptr);
            bitmap.SetAlphaChannelObject(std::move(alpha));
        }
    }
    TPVBitmap& alpha = *bitmap.GetAlphaChannel();
    if (layer.Magnifier.Style == 0) {
        alpha.Fill(255);
    } else {
        // A filled ellipse inscribed in (0, 0) .. (width - 1, height - 1).
        const double rx = (width - 1) / 2.0;
        const double ry = (height - 1) / 2.0;
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = alpha.Scanline(y);
            // A height of 1 makes the radius 0, and the test avoids dividing by it. With width 101
            // the radius is 50, so column 0 of the middle row gives exactly -1 and still belongs
            // to the ellipse.
            const double dy = ry > 0 ? (y - ry) / ry : 0;
            for (int x = 0; x < width; ++x) {
                const double dx = rx > 0 ? (x - rx) / rx : 0;
                row[x] = dx * dx + dy * dy <= 1.0 ? 255 : 0;
            }
        }
        alpha.UpdateOpaqueFlag();
    }
    // Picture and alpha have changed, so a masked alpha or turned picture made from them no longer
    // fits.
    layer.FreeCaches();
}

/// Bitmap coordinates far outside any view, kept where the conversions cannot overflow.
constexpr std::int64_t kFarOut = 1 << 26;

int Near(std::int64_t v)
{
    // Callers add position and size in 64 bits; the value becomes an int only after it is limited
    // here.
    return static_cast<int>(std::clamp(v, -kFarOut, kFarOut));
}

/// Client edge of a bitmap coordinate, moved one pixel towards it when the conversion back misses it.
int ClientEdgeX(TPVLayerViewGeometry& g, std::int64_t far)
{
    const int bitmapX = Near(far);
    int x = g.BitmapToClientX(bitmapX);
    // Rounding in the two conversions can disagree when zoomed out. If bitmap column 10 gives
    // client 3 and client 3 leads back to 9, the edge moves to 4. Layers that meet at a bitmap
    // column get the same client edge this way, without gap or overlap.
    const int back = g.ClientToBitmapX(x);
    if (back < bitmapX)
        ++x;
    else if (back > bitmapX)
        --x;
    return x;
}

int ClientEdgeY(TPVLayerViewGeometry& g, std::int64_t far)
{
    const int bitmapY = Near(far);
    int y = g.BitmapToClientY(bitmapY);
    const int back = g.ClientToBitmapY(y);
    if (back < bitmapY)
        ++y;
    else if (back > bitmapY)
        --y;
    return y;
}

void Draw(const TPVLayersRender& render, TPVBitmap& source, const TPVLayer& layer, TResampleFilter filter,
          const std::array<int, 4>& dst, const std::array<int, 4>& src, bool viewTables = false)
{
    // Cropping can leave nothing of a layer, and that case ends here.
    if (dst[2] <= 0 || dst[3] <= 0 || src[2] <= 0 || src[3] <= 0)
        return;
    // The clip's right and bottom are exclusive while the update rectangle includes them. The
    // request keeps only a pointer to it, so this array must live until the render call returns.
    const std::array<int, 4> update{render.Clip[0], render.Clip[1], render.Clip[2] - 1, render.Clip[3] - 1};
    TPVRenderRequest request;
    request.Dest = render.Dest;
    request.UpdateRect = &update;
    request.DstX = dst[0];
    request.DstY = dst[1];
    request.DstWidth = dst[2];
    request.DstHeight = dst[3];
    request.SrcX = src[0];
    request.SrcY = src[1];
    request.SrcWidth = src[2];
    request.SrcHeight = src[3];
    request.EnableAlpha = render.EnableAlpha;
    // The tables and the filtered picture belong to the view and are kept between paints, so the
    // request must not free them. They are lent only where the caller asks for it, since another
    // layer's geometry would overwrite them.
    if (viewTables) {
        request.XLUT = render.XLUT;
        request.YLUT = render.YLUT;
        request.FreeTables = false;
        request.FilteredCache = render.FilteredCache;
    }
    // The layer's fields are public and can hold any number, so they are brought into range at
    // this last step.
    request.Transparency = std::clamp(layer.Transparency, 0, 255);
    request.Filter = filter;
    request.Operation = static_cast<TPVRenderOperation>(layer.Operation);
    request.Opacity = std::clamp(layer.Opacity, 0.0, 1.0);
    source.RenderToPVBitmap(request);
}

}  // namespace

void TPVLayerList::Render(const TPVLayersRender& render)
{
    TPVLayerViewGeometry& g = *render.Geometry;
    TPVBitmap& dest = *render.Dest;
    TPVLayer& background = Layer(0);
    const int backgroundWidth = background.Bitmap->GetWidth();
    const int backgroundHeight = background.Bitmap->GetHeight();
    const bool zoomed = g.ZoomX() != 100 || g.ZoomY() != 100;
    bool backgroundDrawn = false;

    for (int i = 0; i < Count(); ++i) {
        TPVLayer& layer = Layer(i);
        TPVBitmap& bitmap = *layer.Bitmap;
        // A layer is skipped only when both sides are too small: with a minimum of 2, a line of 1
        // x 200 is still drawn. A skipped layer keeps the screen geometry of an earlier render.
        if (!layer.Visible || (bitmap.GetWidth() < Settings.MinLayerSize && bitmap.GetHeight() < Settings.MinLayerSize))
            continue;

        // The mask: the next layer when it is one, else with layers dimmed outside a full mask of the layer's size.
        TPVLayer* mask = nullptr;
        std::unique_ptr<TPVLayer> temporaryMask;
        // A mask cannot be masked itself, and a turned layer ignores its mask. The mask layer
        // stays in the loop as a layer of its own, so it is drawn as well unless it is not
        // visible.
        if (i + 1 < Count() && Layer(i + 1).IsMask && !layer.IsMask && !layer.IsRotated()) {
            mask = &Layer(i + 1);
        } else if (i > 0 && Settings.OutsideMode == 1) {
            temporaryMask =
                std::make_unique<TPVLayer>(new TPVBitmap(bitmap.GetWidth(), bitmap.GetHeight(), pv8g), true);
            // Full white at the layer's own place and size leaves the layer's alpha as it is
            // inside the background, so only the part outside changes.
            temporaryMask->Bitmap->Fill(255);
            temporaryMask->PosX = layer.PosX;
            temporaryMask->PosY = layer.PosY;
            temporaryMask->Width = layer.Width;
            temporaryMask->Height = layer.Height;
            mask = temporaryMask.get();
        }
        std::unique_ptr<TPVBitmap> ownAlpha;
        if (mask) {
            // Only the size is compared. After a change of position, mask picture, alpha or
            // outside amount, FreeCaches must be called to have the alpha combined again.
            if (!layer.MaskedAlphaCache || layer.MaskedAlphaCache->GetWidth() != bitmap.GetWidth() ||
                layer.MaskedAlphaCache->GetHeight() != bitmap.GetHeight())
                layer.MaskedAlphaCache = CombineWithMask(layer, *mask, i > 0 && Settings.OutsideMode == 1,
                                                         Settings.OutsideAmount, backgroundWidth, backgroundHeight);
            // The bitmap carries a copy of the combined alpha for this one drawing. Its own
            // channel, or null if it had none, waits in ownAlpha and goes back at the end of the
            // pass.
            ownAlpha = bitmap.SetAlphaChannelObject(TPVBitmap::CreateCopy(*layer.MaskedAlphaCache));
        }

        // Done only once a layer is sure to be drawn; when all are skipped, the hook is not
        // called.
        if (!backgroundDrawn) {
            if (render.Hooks)
                render.Hooks->DrawBackground(dest);
            backgroundDrawn = true;
        }

        const bool displaySized = layer.Width != 0 || layer.Height != 0;
        TResampleFilter filter = rfNone;
        // At 100 % and natural size pixels map one to one, so no filter is chosen.
        if (!render.DelayFilter && (displaySized || zoomed))
            filter = layer.UseResampleFilter ? layer.ResampleFilter : render.ZoomFilter;

        // These layers fill the view's own rectangle, so the view's rectangles are used directly.
        // With equalised sizes that holds for every layer, and its position, rotation and display
        // size play no part.
        const bool simple = Settings.EqualiseSizes ||
                            (Count() == 1 && !displaySized && layer.PosX == 0 && layer.PosY == 0 && !layer.IsRotated());
        if (simple) {
            const auto& d = render.DrawnRect;
            Draw(render, bitmap, layer, filter, d, render.VisibleBitmapRect, i == 0);
            layer.ScreenRect = {d[0], d[1], d[0] + d[2], d[1] + d[3]};
            const auto& s = render.VisibleBitmapRect;
            layer.DrawGeometry = {d[0], d[1], d[2], d[3], s[0], s[1], s[2], s[3]};
        } else {
            TPVBitmap* source = &bitmap;
            int posX = layer.PosX;
            int posY = layer.PosY;
            int width = layer.GetWidth();
            int height = layer.GetHeight();
            if (layer.IsRotated()) {
                // Smooth rotation needs both antialias settings, a smooth mode, and no filter
                // delay that also covers rotation.
                const bool plain =
                    (render.DelayFilter && Settings.DelayFilterWhileRotating) || !Settings.AntialiasWhileShowing ||
                    !Settings.AntialiasWhenFixing ||
                    (Settings.RotationAntialias != kRotateBilinear && Settings.RotationAntialias != kRotateBicubic);
                TPVLayer::TurnedPicture& turned = Turn(layer, plain ? 0 : Settings.RotationAntialias);
                // Turning 200 x 100 by 90 degrees about its middle spans x from 50 to 150 and y
                // from -50 to 150, so the turned bitmap goes 50 right of and 50 above the layer's
                // position.
                double minX = turned.Corners[0].x();
                double minY = turned.Corners[0].y();
                for (const QPointF& c : turned.Corners) {
                    minX = std::min(minX, c.x());
                    minY = std::min(minY, c.y());
                }
                for (int c = 0; c < 4; ++c) {
                    const QPointF& p = turned.Corners[c];
                    // Layer pixels are zoomed, then moved by the picture area's start less the
                    // scroll position. The limit has to come before the cast, because converting a
                    // double outside the int range is undefined.
                    const double cx = std::trunc((p.x() + layer.PosX) * g.ZoomX() / 100) + g.OffsetX() - g.ViewX();
                    const double cy = std::trunc((p.y() + layer.PosY) * g.ZoomY() / 100) + g.OffsetY() - g.ViewY();
                    layer.ScreenCorners[c] = QPoint(static_cast<int>(std::clamp<double>(cx, -kFarOut, kFarOut)),
                                                    static_cast<int>(std::clamp<double>(cy, -kFarOut, kFarOut)));
                }
                source = turned.Bitmap.get();
                posX = Near(std::int64_t{layer.PosX} + static_cast<std::int64_t>(minX));
                posY = Near(std::int64_t{layer.PosY} + static_cast<std::int64_t>(minY));
                width = source->GetWidth();
                height = source->GetHeight();
            } else if (i > 0 && layer.Magnifier.Enabled && layer.Magnifier.Rate >= 1) {
                // The rate check also keeps the divisions by the rate away from zero. The size is
                // read again afterwards, because the call can replace the picture and clear the
                // display size.
                FillMagnifier(layer, background, render, filter);
                width = layer.GetWidth();
                height = layer.GetHeight();
            }
            int x1 = ClientEdgeX(g, posX);
            int y1 = ClientEdgeY(g, posY);
            // The far edge is converted as a coordinate rather than by scaling the width, so it
            // rounds like the near edge of a layer that starts there.
            int x2 = ClientEdgeX(g, std::int64_t{posX} + width);
            int y2 = ClientEdgeY(g, std::int64_t{posY} + height);
            std::array<int, 4> src{0, 0, source->GetWidth(), source->GetHeight()};
            if (layer.Cropped && width > 0 && height > 0) {
                // Cropping works in display pixels, but the source rectangle is in picture pixels.
                // Take a picture 100 wide shown 200 wide at -20 over a background 150 wide: the
                // scale is 0.5, the left cut drops 10 source columns and leaves 90, and the right
                // edge at 180 overshoots by 30 and drops 15 more. The remaining 75 columns fill
                // client space from background 0 to 150.
                const double scaleX = static_cast<double>(source->GetWidth()) / width;
                const double scaleY = static_cast<double>(source->GetHeight()) / height;
                const std::int64_t right = std::int64_t{posX} + width;
                const std::int64_t bottom = std::int64_t{posY} + height;
                if (posX < 0) {
                    // Limited to the source width, so a layer wholly left of the background ends
                    // with width 0 and Draw leaves it out.
                    src[0] += static_cast<int>(std::min<double>(std::trunc(scaleX * -double(posX)), src[2]));
                    src[2] = source->GetWidth() - src[0];
                    x1 = g.BitmapToClientX(0);
                }
                if (posY < 0) {
                    src[1] += static_cast<int>(std::min<double>(std::trunc(scaleY * -double(posY)), src[3]));
                    src[3] = source->GetHeight() - src[1];
                    y1 = g.BitmapToClientY(0);
                }
                if (right > backgroundWidth) {
                    // Starts from what the left cut left over, so the two cuts together cannot
                    // make the width negative.
                    src[2] -= static_cast<int>(
                        std::min<double>(std::trunc(scaleX * double(right - backgroundWidth)), src[2]));
                    x2 = g.BitmapToClientX(backgroundWidth);
                }
                if (bottom > backgroundHeight) {
                    src[3] -= static_cast<int>(
                        std::min<double>(std::trunc(scaleY * double(bottom - backgroundHeight)), src[3]));
                    y2 = g.BitmapToClientY(backgroundHeight);
                }
            }
            Draw(render, *source, layer, filter, {x1, y1, x2 - x1, y2 - y1}, src);
            layer.ScreenRect = {x1, y1, x2, y2};
            layer.DrawGeometry = {x1, y1, x2 - x1, y2 - y1, src[0], src[1], src[2], src[3]};
        }

        if (render.Hooks)
            render.Hooks->LayerDrawn(dest, i);
        // Follows the hook, which therefore still sees the masked alpha. A null here takes the
        // temporary channel off a bitmap that had none.
        if (mask)
            bitmap.SetAlphaChannelObject(std::move(ownAlpha));
    }

    // What lies outside the background layer's drawn rectangle.
    if (Settings.OutsideMode == 2 || Settings.OutsideMode == 3) {
        const TPVLayerRect& inside = background.ScreenRect;
        // The clip may reach past the destination, and the rows below are written without a
        // further check.
        const int x1 = std::max(render.Clip[0], 0);
        const int y1 = std::max(render.Clip[1], 0);
        const int x2 = std::min(render.Clip[2], dest.GetWidth());
        const int y2 = std::min(render.Clip[3], dest.GetHeight());
        const int amount = Settings.OutsideAmount;
        for (int y = y1; y < y2; ++y) {
            std::uint8_t* row = dest.Scanline(y);
            const bool rowInside = y >= inside[1] && y < inside[3];
            for (int x = x1; x < x2; ++x) {
                if (rowInside && x >= inside[0] && x < inside[2])
                    continue;
                std::uint8_t* p = row + 3 * x;
                if (Settings.OutsideMode == 2) {
                    // Counting from the destination's origin, not the clip's, makes the dots of a
                    // partial repaint line up with those already there.
                    if ((x + y) % 2 == 0)
                        p[0] = p[1] = p[2] = 128;
                } else {
                    // Held at 255, because 200 + 60 would wrap around to 4 in a byte.
                    for (int c = 0; c < 3; ++c)
                        p[c] = static_cast<std::uint8_t>(std::min(255, p[c] + amount));
                }
            }
        }
    }
}

TPVLayerList::Extent TPVLayerList::DrawToExtent()
{
    // The background counts even when it is cropped. With a background 100 wide and a layer 200
    // wide at -30, right is 170 and left is 30, which gives a width of 200.
    std::int64_t right = Layer(0).GetWidth();
    std::int64_t bottom = Layer(0).GetHeight();
    std::int64_t left = 0;
    std::int64_t top = 0;
    for (auto& layer : layers_) {
        if (layer->Cropped)
            continue;
        right = std::max<std::int64_t>(right, std::int64_t{layer->PosX} + layer->GetWidth());
        bottom = std::max<std::int64_t>(bottom, std::int64_t{layer->PosY} + layer->GetHeight());
        left = std::max<std::int64_t>(left, -std::int64_t{layer->PosX});
        top = std::max<std::int64_t>(top, -std::int64_t{layer->PosY});
    }
    return {right + left, bottom + top, left, top};
}

bool TPVLayerList::LayersDrawTo(TPVBitmap& dest, TColor background)
{
    const Extent extent = DrawToExtent();
    // Client coordinates of the drawing are ints: the whole picture and its offsets must be too.
    constexpr std::int64_t kMostSide = std::numeric_limits<int>::max() / 2;
    if (extent.Width < 1 || extent.Height < 1 || extent.Width > kMostSide || extent.Height > kMostSide)
        return false;
    // All drawing goes into a separate picture, so a failed allocation leaves dest as it was.
    TPVBitmap drawn;
    if (!drawn.Allocate(static_cast<int>(extent.Width), static_cast<int>(extent.Height), pv24RGB))
        return false;
    drawn.Fill(static_cast<double>(background));
    const int ex = static_cast<int>(extent.Left);
    const int ey = static_cast<int>(extent.Top);

    PlainGeometry geometry(ex, ey);
    TPVLayersRender render;
    render.Dest = &drawn;
    render.Geometry = &geometry;
    render.Clip = {0, 0, drawn.GetWidth(), drawn.GetHeight()};
    const int width = Layer(0).Bitmap->GetWidth();
    const int height = Layer(0).Bitmap->GetHeight();
    render.VisibleBitmapRect = {0, 0, width, height};
    // Used when the background is the only plain layer or sizes are equalised; at 100 % the drawn
    // size equals the bitmap size. No hooks are set, so the fill colour is all that lies behind
    // the layers.
    render.DrawnRect = {ex, ey, width, height};
    // Screen rectangles belong to the view's last paint; a draw into a picture leaves them.
    std::vector<std::pair<TPVLayerRect, TPVLayerDrawGeometry>> kept;
    std::vector<std::array<QPoint, 4>> keptCorners;
    for (auto& layer : layers_) {
        kept.emplace_back(layer->ScreenRect, layer->DrawGeometry);
        keptCorners.push_back(layer->ScreenCorners);
    }
    Render(render);
    // Render neither adds nor removes layers, so the saved entries still match by index.
    for (int i = 0; i < Count(); ++i) {
        Layer(i).ScreenRect = kept[i].first;
        Layer(i).DrawGeometry = kept[i].second;
        Layer(i).ScreenCorners = keptCorners[i];
    }
    // The old picture is given up only here, after the last step that can fail.
    dest.FreeImage(true);
    drawn.MoveStorageTo(dest);
    return true;
}

bool TPVLayerList::LayersMergeAll(TColor background)
{
    TPVBitmap merged;
    if (!LayersDrawTo(merged, background))
        return false;
    // Clear destroys the upper layers, so it has to wait until they are drawn. It also resets
    // layer 0, whose position, size and rotation are already part of the merged picture and would
    // otherwise apply twice.
    Clear(background);
    TPVBitmap& target = *Layer(0).Bitmap;
    target.FreeImage(true);
    merged.MoveStorageTo(target);
    Layer(0).FreeCaches();
    return true;
}
