#include "imaging/zoomed_rendering.h"

#include "imaging/bitmap.h"
#include "imaging/fast_resampling.h"
#include "imaging/filtered_resampling.h"
#include "imaging/raster_image.h"
#include "imaging/row_bands.h"
#include "imaging/row_renderers.h"
#include "imaging/run_time.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Zoomed drawing of a picture of any format into a 24-bit destination: clipping, the coordinate tables, the
// filtered path and the entry points. The rows themselves are drawn by the row renderers.
//
// A filtered draw resamples the clipped source rectangle to the destination size once and draws the result 1:1; a
// view that hands in a TPVFilteredRenderCache keeps that result, so a repaint of a small update rectangle costs only
// the copy of that rectangle.
//
// A destination kept in a temporary file has row addresses that are only valid while mapped, so the drawn rows are
// mapped for the length of the call and written back at its end.

using namespace ZoomedRendering;

namespace {

constexpr int kNoLimit = 2147483646;

// Sets Access of a picture for a while.
class AccessGuard {
public:
    AccessGuard(TPVBitmap& bitmap, TPVAccess access) : bitmap_(bitmap), saved_(bitmap.Access)
    {
        bitmap.Access = access;
    }
    ~AccessGuard() { bitmap_.Access = saved_; }
    AccessGuard(const AccessGuard&) = delete;
    AccessGuard& operator=(const AccessGuard&) = delete;

private:
    TPVBitmap& bitmap_;
    TPVAccess saved_;
};

// ---- Geometry ----

struct Geometry {
    int dx = 0, dy = 0, dw = 0, dh = 0;
    int sx = 0, sy = 0, sw = 0, sh = 0;
    double rx = 0, ry = 0;
};

// Clips the destination rectangle against the destination, moving the source with it, and clamps both. False when
// nothing is left to draw.
bool ClipGeometry(const TPVRenderRequest& request, TPVBitmap& source, Geometry& g)
{
    TPVBitmap& dest = *request.Dest;
    const int destW = dest.GetWidth(), destH = dest.GetHeight();
    if (request.DstWidth == 0 || request.DstHeight == 0 || request.SrcWidth == 0 || request.SrcHeight == 0 ||
        request.DstY > destH - 1 || request.DstX > destW - 1)
        return false;
    g.ry = static_cast<double>(request.SrcHeight) / request.DstHeight;
    g.rx = static_cast<double>(request.SrcWidth) / request.DstWidth;
    long long dstX = request.DstX, dstY = request.DstY, dstW = request.DstWidth, dstH = request.DstHeight;
    long long srcX = request.SrcX, srcY = request.SrcY, srcW = request.SrcWidth, srcH = request.SrcHeight;
    if (dstY < 0) {
        const long long c = RoundHalfEven(-dstY * g.ry);
        dstH += dstY;
        srcH -= c;
        srcY += c;
        dstY = 0;
    }
    if (dstX < 0) {
        const long long c = RoundHalfEven(-dstX * g.rx);
        dstW += dstX;
        srcW -= c;
        srcX += c;
        dstX = 0;
    }
    if (dstY + dstH > destH) {
        srcH -= TruncToLong((dstY + dstH - destH) * g.ry);
        dstH = destH - dstY;
    }
    if (dstX + dstW > destW) {
        srcW -= TruncToLong((dstX + dstW - destW) * g.rx);
        dstW = destW - dstX;
    }
    const int srcWidth = source.GetWidth(), srcHeight = source.GetHeight();
    g.dx = static_cast<int>(std::clamp<long long>(dstX, 0, std::max(destW - 1, 0)));
    g.dy = static_cast<int>(std::clamp<long long>(dstY, 0, std::max(destH - 1, 0)));
    g.dw = static_cast<int>(std::clamp<long long>(dstW, 0, destW));
    g.dh = static_cast<int>(std::clamp<long long>(dstH, 0, destH));
    g.sx = static_cast<int>(std::clamp<long long>(srcX, 0, std::max(srcWidth - 1, 0)));
    g.sy = static_cast<int>(std::clamp<long long>(srcY, 0, std::max(srcHeight - 1, 0)));
    g.sw = static_cast<int>(std::clamp<long long>(srcW, 0, srcWidth));
    g.sh = static_cast<int>(std::clamp<long long>(srcH, 0, srcHeight));
    return g.dw > 0 && g.dh > 0 && g.sw > 0 && g.sh > 0;
}

bool FileStored(TPVBitmap& bitmap)
{
    return bitmap.Location() == pvFile && bitmap.FileBuffer().IsAllocated() && !bitmap.IsVirtual();
}

// Writes a file-stored destination's mapped rows back at the end of the call, also on an exception.
class MappedRows {
public:
    explicit MappedRows(TPVBitmap* dest) : dest_(dest) {}
    ~MappedRows()
    {
        if (dest_)
            dest_->ReleaseAllMappedRows();
    }
    MappedRows(const MappedRows&) = delete;
    MappedRows& operator=(const MappedRows&) = delete;

private:
    TPVBitmap* dest_;
};

// Copies the display settings that drawing reads.
void CopyDisplaySettings(TPVBitmap& from, TPVBitmap& to, bool withValueRange)
{
    to.ColorOffsets = from.ColorOffsets;
    to.OffsetsActive = from.OffsetsActive;
    to.Contrast = from.Contrast;
    if (withValueRange) {
        to.ValueRangeMin = from.ValueRangeMin;
        to.ValueRangeMax = from.ValueRangeMax;
    }
}

// The resampled picture of the clipped source rectangle at the clipped destination size.
std::unique_ptr<TPVBitmap> Resample(TPVBitmap& source, const Geometry& g, const TPVRenderRequest& request)
{
    const bool sourceAlpha = request.EnableAlpha && source.HasAlphaChannel();
    const bool projection = request.Filter == rfProjectBW || request.Filter == rfProjectWB;
    if (g.sw >= g.dw && source.GetPixelFormat() == pv1g && !sourceAlpha && !projection) {
        auto averaged = std::make_unique<TPVBitmap>(g.dw, g.dh, pv24RGB);
        ResampleRectAveraging(source, g.sx, g.sy, *averaged, g.sy + g.sh - 1, g.sx + g.sw - 1);
        return averaged;
    }

    // The whole picture is resampled where it is; only a part of it is copied out first.
    std::unique_ptr<TPVBitmap> part;
    TPVBitmap* from = &source;
    if (g.sx != 0 || g.sy != 0 || g.sw != source.GetWidth() || g.sh != source.GetHeight()) {
        part = std::make_unique<TPVBitmap>(g.sw, g.sh, source.GetPixelFormat());
        if (source.GetPixelFormat() == pv8p)
            source.CopyPaletteTo(*part);
        source.CopyRectTo(*part, g.sx, g.sy, 0, 0, g.sw, g.sh);
        if (sourceAlpha) {
            TPVBitmap* alpha = part->GetAlphaChannel();
            source.AlphaChannel->CopyRectTo(*alpha, g.sx, g.sy, 0, 0, g.sw, g.sh);
            alpha->Full = source.AlphaChannel->Full;
        }
        part->ColorProfile = source.ColorProfile;
        from = part.get();
    }

    std::unique_ptr<TPVBitmap> resampled;
    if (source.GetPixelFormat() == pv1g) {
        resampled = std::make_unique<TPVBitmap>(g.dw, g.dh, projection ? pv1g : pv24RGB);
        ResampleMonochrome(*from, *resampled, request.Filter);
    } else {
        resampled = std::make_unique<TPVBitmap>(g.dw, g.dh, source.GetPixelFormat());
        if (source.GetPixelFormat() == pv8p)
            source.CopyPaletteTo(*resampled);
        ResampleWithFilter(*from, *resampled, sourceAlpha ? from->AlphaChannel.get() : nullptr, nullptr, {},
                           request.Filter);
    }
    if (sourceAlpha) {
        ResampleKeepingAlpha(*from->AlphaChannel, *resampled->GetAlphaChannel(), request.Filter);
        resampled->AlphaChannel->Full = from->AlphaChannel->Full;
    }
    // A value range belongs to the samples of the source's format; a picture resampled into 24 bits has left it.
    CopyDisplaySettings(source, *resampled, resampled->GetPixelFormat() == source.GetPixelFormat());
    return resampled;
}

void RenderFiltered(TPVBitmap& source, const Geometry& g, const TPVRenderRequest& request)
{
    const TPVFilteredRenderCache::Key key{.Source = &source,
                                          .SourceRect = {g.sx, g.sy, g.sw, g.sh},
                                          .Width = g.dw,
                                          .Height = g.dh,
                                          .Filter = request.Filter,
                                          .WithAlpha = request.EnableAlpha && source.HasAlphaChannel()};
    std::unique_ptr<TPVBitmap> made;
    TPVBitmap* resampled = request.FilteredCache ? request.FilteredCache->Find(key) : nullptr;
    if (!resampled) {
        made = Resample(source, g, request);
        resampled = made.get();
    }
    TPVRenderRequest inner = request;
    inner.XLUT = inner.YLUT = nullptr;
    inner.DstX = g.dx;
    inner.DstY = g.dy;
    inner.DstWidth = g.dw;
    inner.DstHeight = g.dh;
    inner.SrcX = inner.SrcY = 0;
    inner.SrcWidth = g.dw;
    inner.SrcHeight = g.dh;
    inner.Filter = rfNone;
    inner.FreeTables = true;
    inner.FilteredCache = nullptr;
    // The one-to-one copy of a large part is shared out among the cores, each band drawing its own rows.
    TPVBitmap& dest = *request.Dest;
    const std::array<int, 4> limit =
        request.UpdateRect ? *request.UpdateRect : std::array<int, 4>{0, 0, dest.GetWidth() - 1, dest.GetHeight() - 1};
    const int top = std::max(limit[1], g.dy), bottom = std::min(limit[3], g.dy + g.dh - 1);
    const long long area =
        static_cast<long long>(std::min(limit[2], g.dx + g.dw - 1) - std::max(limit[0], g.dx) + 1) * (bottom - top + 1);
    if (area >= 30000 && RowsSafeFromThreads(*resampled) && RowsSafeFromThreads(dest)) {
        ShareRowsOut(*resampled, dest, bottom - top + 1, 64, [&](int first, int end) {
            TPVRenderRequest band = inner;
            const std::array<int, 4> rows{limit[0], top + first, limit[2], top + end - 1};
            band.UpdateRect = &rows;
            band.DuplicateRows = false;
            resampled->RenderToPVBitmap(band);
        });
    } else {
        resampled->RenderToPVBitmap(inner);
    }
    if (made && request.FilteredCache)
        request.FilteredCache->Keep(key, std::move(made));
}

// Builds or takes the lookup tables, from their entry for x1 and y1.
struct Tables {
    std::vector<std::int32_t> builtX, builtY;
    const std::int32_t* x = nullptr;
    const std::int32_t* y = nullptr;
    bool ownX = false, ownY = false;
};

// The source index of each destination index from..to: Trunc((i - origin) x ratio + start), inside the source.
void BuildTable(std::vector<std::int32_t>& table, int from, int to, int origin, double ratio, int start, int size)
{
    table.resize(to - from + 1);
    for (int i = from; i <= to; ++i)
        table[i - from] = std::clamp(TruncToInt((i - origin) * ratio + start), 0, size - 1);
}

}  // namespace

// ---- The filtered view's kept picture ----

TPVFilteredRenderCache::TPVFilteredRenderCache() = default;
TPVFilteredRenderCache::~TPVFilteredRenderCache() = default;

void TPVFilteredRenderCache::Clear()
{
    resampled_.reset();
    key_ = {};
}

TPVBitmap* TPVFilteredRenderCache::Find(const Key& key) const
{
    return resampled_ && key == key_ ? resampled_.get() : nullptr;
}

void TPVFilteredRenderCache::Keep(const Key& key, std::unique_ptr<TPVBitmap> resampled)
{
    key_ = key;
    resampled_ = std::move(resampled);
}

// ---- The drawing calls ----

void TPVBitmap::RenderToPVBitmap(const TPVRenderRequest& request)
{
    // The renderers write three bytes a pixel into every destination row.
    if (!request.Dest || request.Dest->GetPixelFormat() != pv24RGB)
        return;
    TPVBitmap& dest = *request.Dest;
    const AccessGuard readOnly(*this, kAccessRead);
    Geometry g;
    if (!ClipGeometry(request, *this, g))
        return;
    if (request.Filter != rfNone && (g.dw != g.sw || g.dh != g.sh)) {
        RenderFiltered(*this, g, request);
        return;
    }
    const int destW = dest.GetWidth(), destH = dest.GetHeight();

    RenderJob job;
    job.source = this;
    job.dest = &dest;
    job.sx = g.sx;
    job.sy = g.sy;
    job.dx = g.dx;
    job.dy = g.dy;
    job.duplicateRows = request.DuplicateRows;
    job.operation = request.Operation;
    job.transparency = request.Transparency;
    job.opacity = request.Opacity;
    job.yStep = TruncToInt(static_cast<double>(g.sh) / g.dh * kOneToOne);
    job.xStep = TruncToInt(static_cast<double>(g.sw) / g.dw * kOneToOne);

    const std::array<int, 4> noLimit{-kNoLimit, -kNoLimit, kNoLimit, kNoLimit};
    const std::array<int, 4>& limit = request.UpdateRect ? *request.UpdateRect : noLimit;
    const int xEnd = std::min(g.dx + g.dw - 1, destW - 1), yEnd = std::min(g.dy + g.dh - 1, destH - 1);
    job.x1 = std::clamp(std::max(limit[0], g.dx), 0, destW - 1);
    job.x2 = std::clamp(std::min(limit[2], xEnd), 0, destW - 1);
    job.y1 = std::clamp(std::max(limit[1], g.dy), 0, destH - 1);
    job.y2 = std::clamp(std::min(limit[3], yEnd), 0, destH - 1);
    // A rectangle that lies wholly outside the update rectangle is clamped onto the edge: it draws nothing.
    if (limit[0] > xEnd || limit[2] < g.dx || limit[1] > yEnd || limit[3] < g.dy)
        return;

    std::vector<std::int32_t>* handedX = request.XLUT && !request.XLUT->empty() ? request.XLUT : nullptr;
    std::vector<std::int32_t>* handedY = request.YLUT && !request.YLUT->empty() ? request.YLUT : nullptr;
    const int srcW = GetWidth(), srcH = GetHeight();
    if (handedY) {
        const auto& t = *handedY;
        while (job.y2 >= job.y1 && (job.y2 - g.dy >= static_cast<int>(t.size()) || t[job.y2 - g.dy] >= srcH))
            --job.y2;
    }
    if (handedX) {
        const auto& t = *handedX;
        while (job.x2 >= job.x1 && (job.x2 - g.dx >= static_cast<int>(t.size()) || t[job.x2 - g.dx] >= srcW))
            --job.x2;
    }
    if (job.x2 < job.x1 || job.y2 < job.y1)
        return;

    // Rows: the caller's table, one of our own, or rows mapped for this call from a file-stored destination.
    std::vector<std::uint8_t*> ownRows;
    const bool fileRows = FileStored(dest);
    const MappedRows releaseRows(fileRows ? &dest : nullptr);
    std::vector<std::uint8_t*>* handedRows =
        !fileRows && request.RowTable && static_cast<int>(request.RowTable->size()) >= destH ? request.RowTable
                                                                                             : nullptr;
    if (!handedRows) {
        ownRows.assign(destH, nullptr);
        if (!fileRows)
            for (int y = 0; y < destH; ++y)
                ownRows[y] = dest.Scanline(y);
    }

    std::vector<std::uint8_t> alphaRow;
    if (request.Transparency < 255 || request.Opacity < 1)
        alphaRow.assign(std::max(srcW, 1), static_cast<std::uint8_t>(std::clamp(request.Transparency, 0, 255)));
    job.alphaRow = alphaRow.empty() ? nullptr : alphaRow.data();
    job.sourceAlpha = request.EnableAlpha && AlphaChannel && !AlphaChannel->Full;
    job.blended = request.Transparency < 255 || request.Opacity < 1 || job.sourceAlpha;

    const bool plainCopy = job.OneToOne() && GetPixelFormat() == pv24RGB && !IsVirtual() && !job.blended &&
                           !OffsetsActive && Contrast == 0 && request.Operation == pvroCopy && ValueRangeMin == 0 &&
                           ValueRangeMax == 0;
    Tables tables;
    const bool keepX = !request.FreeTables && request.XLUT, keepY = !request.FreeTables && request.YLUT;
    try {
        if (fileRows)
            for (int y = job.y1; y <= job.y2; ++y)
                ownRows[y] = dest.GetRowPointer(y);
        job.rows = handedRows ? handedRows->data() : ownRows.data();
        if (!plainCopy) {
            // A table that goes back to the caller covers the whole destination rectangle, as one handed in is
            // read; one for this call only covers the drawn part.
            if (handedX) {
                tables.x = handedX->data() + (job.x1 - g.dx);
            } else {
                const int from = keepX ? g.dx : job.x1;
                BuildTable(tables.builtX, from, keepX ? xEnd : job.x2, g.dx, g.rx, g.sx, srcW);
                tables.x = tables.builtX.data() + (job.x1 - from);
                tables.ownX = true;
            }
            if (handedY) {
                tables.y = handedY->data() + (job.y1 - g.dy);
            } else {
                const int from = keepY ? g.dy : job.y1;
                BuildTable(tables.builtY, from, keepY ? yEnd : job.y2, g.dy, g.ry, g.sy, srcH);
                tables.y = tables.builtY.data() + (job.y1 - from);
                tables.ownY = true;
            }
        }
        job.xlut = tables.x;
        job.ylut = tables.y;
        RenderRows(job);
    } catch (...) {
        // The destination keeps what was drawn so far.
    }
    if (!request.FreeTables) {
        if (tables.ownX && request.XLUT)
            *request.XLUT = std::move(tables.builtX);
        if (tables.ownY && request.YLUT)
            *request.YLUT = std::move(tables.builtY);
        if (!handedRows && !fileRows && request.RowTable)
            *request.RowTable = std::move(ownRows);
    }
}

void TPVBitmap::RenderToTBitmap(RasterImage* dest, TPVRenderRequest request)
{
    if (!dest)
        return;
    TPVBitmap wrapper;
    wrapper.AttachTBitmap(dest, false);
    request.Dest = &wrapper;
    RenderToPVBitmap(request);
}

void TPVBitmap::DrawToPVBitmap(TPVBitmap& dest, int dstX, int dstY, int dstWidth, int dstHeight, int srcX, int srcY,
                               int srcWidth, int srcHeight, int transparency, TResampleFilter filter,
                               TPVRenderOperation operation, double opacity)
{
    RenderToPVBitmap({.Dest = &dest,
                      .DstX = dstX,
                      .DstY = dstY,
                      .DstWidth = dstWidth,
                      .DstHeight = dstHeight,
                      .SrcX = srcX,
                      .SrcY = srcY,
                      .SrcWidth = srcWidth,
                      .SrcHeight = srcHeight,
                      .EnableAlpha = true,
                      .DuplicateRows = false,
                      .Transparency = transparency,
                      .Filter = filter,
                      .FreeTables = true,
                      .Operation = operation,
                      .Opacity = opacity});
}

void TPVBitmap::DrawToTBitmap(RasterImage* dest, int dstX, int dstY, int dstWidth, int dstHeight, int srcX, int srcY,
                              int srcWidth, int srcHeight, int transparency, TResampleFilter filter,
                              TPVRenderOperation operation, double opacity)
{
    RenderToTBitmap(dest, {.DstX = dstX,
                           .DstY = dstY,
                           .DstWidth = dstWidth,
                           .DstHeight = dstHeight,
                           .SrcX = srcX,
                           .SrcY = srcY,
                           .SrcWidth = srcWidth,
                           .SrcHeight = srcHeight,
                           .Transparency = transparency,
                           .Filter = filter,
                           .Operation = operation,
                           .Opacity = opacity});
}
