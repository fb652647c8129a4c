#include "imaging/zoomed_rendering.h"

#include "imaging/bitmap.h"
#include "imaging/cmyk_conversion.h"
#include "imaging/colour_profile.h"
#include "imaging/fast_resampling.h"
#include "imaging/filtered_resampling.h"
#include "imaging/global_settings.h"
#include "imaging/lab_colour.h"
#include "imaging/number_helpers.h"
#include "imaging/raster_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

// Zoomed drawing of a picture of any format into a 24-bit destination.
//
// RenderToPVBitmap clips, builds one coordinate table for each axis and hands the rows to a single row pipeline:
// each destination row's source pixels are first converted into blue, green, red (by the source's format), then
// adjusted (offsets, contrast, value range), combined with the destination by the layer operation, and written or
// blended. Everything that depends on the call and not on the pixel (the operation's routine, the adjustment curves,
// the alpha of each source alpha value) is decided before the first row, so the per-pixel work is table look-ups and
// integer arithmetic.
//
// Blending keeps the library's integer formula, d + ((s - d) * a) / 256 rounded toward minus infinity, so an opaque
// white over black gives 254 where a painter's composition would give 255; stored layer files are drawn the same way
// everywhere.
//
// A destination kept in a temporary file has row addresses that are only valid while mapped, so the drawn rows are
// mapped for the length of the call and written back at its end. The 1:1 copy reads only what lies inside the source,
// since the source's origin and size are clamped separately and may together reach past its edge.

namespace {

constexpr int kOneToOne = 16384;
constexpr int kNoLimit = 2147483646;

bool HasValueRange(const TPVBitmap& b)
{
    return b.ValueRangeMax != b.ValueRangeMin;
}

double ContrastFactor(int contrast)
{
    return contrast >= 0 ? contrast / 10.0 + 1 : 1 - std::sqrt(-static_cast<double>(contrast)) / 10.0;
}

// Trunc of a value that settings or stored layers may put anywhere: out of range it takes the nearer end, NaN is 0.
int TruncToInt(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

// Trunc of a sample value into a byte; values beyond 0..255 take the nearer end, NaN is 0.
std::uint8_t TruncToByte(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<std::uint8_t>(std::clamp(std::trunc(value), 0.0, 255.0));
}

long long TruncToLong(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<long long>(std::clamp(std::trunc(value), -4.0e18, 4.0e18));
}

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

// What the row pipeline does to each converted row.
enum class Adjust {
    None,
    Bytes,       // offsets and contrast on 8-bit samples, by the per-channel curves
    BytesRange,  // the same, then the value range
    Words,       // offsets, contrast (and for the opaque renderer the value range) on 48-bit samples
};

struct RenderJob {
    TPVBitmap* source = nullptr;
    TPVBitmap* dest = nullptr;
    std::uint8_t* const* rows = nullptr;
    const std::int32_t* xlut = nullptr;  // entry 0 belongs to column x1
    const std::int32_t* ylut = nullptr;  // entry 0 belongs to row y1
    int sx = 0, sy = 0, dx = 0, dy = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int xStep = 0, yStep = 0;
    bool duplicateRows = false;
    TPVRenderOperation operation = pvroCopy;
    bool blended = false;
    int transparency = 255;
    bool sourceAlpha = false;
    const std::uint8_t* alphaRow = nullptr;
    double opacity = 1;

    int Width() const { return x2 - x1 + 1; }
    bool OneToOne() const { return xStep == kOneToOne && yStep == kOneToOne; }
};

// The row pipeline of one renderer call.
class RowRenderer {
public:
    RowRenderer(const RenderJob& job, TPVRenderOperation operation, Adjust adjust, bool duplicate)
        : job_(job), source_(*job.source), adjust_(adjust), duplicate_(duplicate && job.duplicateRows),
          width_(job.Width()), operation_(operation)
    {
        pixels_.resize(static_cast<std::size_t>(width_) * 3);
        if (operation_ != pvroCopy) {
            combiner_.emplace(operation_);
            under_.resize(pixels_.size());
        }
        if (job.blended) {
            alpha_.resize(width_);
            for (int a = 0; a < 256; ++a) {
                alphaOf_[a] = TruncToByte(job.opacity * std::min(job.transparency, a));
            }
        }
        if (adjust_ == Adjust::Bytes || adjust_ == Adjust::BytesRange)
            BuildByteCurves();
        if (adjust_ == Adjust::Words) {
            contrast_ = ContrastFactor(source_.Contrast);
            // The blended renderer never applies a value range to 48-bit samples.
            wordRange_ = !job.blended && HasValueRange(source_);
        }
    }

    /// Converts source row r's pixels at the looked-up columns into blue, green, red at out.
    using Convert = void (*)(RowRenderer& self, int r, std::uint8_t* out);

    void Run(Convert convert)
    {
        const std::int64_t destRowLen = job_.dest->RowLen64();
        int previous = -1;
        for (int y = job_.y1; y <= job_.y2; ++y) {
            const int j = y - job_.y1;
            const int r = job_.ylut ? job_.ylut[j] : y - job_.dy + job_.sy;
            std::uint8_t* const row = job_.rows[y];
            if (!row)
                continue;
            if (duplicate_ && y > job_.y1 && r == previous && job_.rows[y - 1]) {
                std::memcpy(row, job_.rows[y - 1], destRowLen);
                continue;
            }
            previous = r;
            std::uint8_t* const to = row + 3 * static_cast<std::int64_t>(job_.x1);
            // An opaque plain copy converts straight into the destination.
            const bool direct = !job_.blended && !combiner_;
            std::uint8_t* const converted = direct ? to : pixels_.data();
            convert(*this, r, converted);
            AdjustRow(converted);
            if (!job_.blended) {
                if (combiner_)
                    combiner_->CombineRow(converted, to, width_, y);
                continue;
            }
            const std::uint8_t* over = converted;
            if (combiner_) {
                std::memcpy(under_.data(), to, under_.size());
                combiner_->CombineRow(converted, under_.data(), width_, y);
                over = under_.data();
            }
            RowAlpha(r);
            Blend(over, to);
        }
    }

    const RenderJob& Job() const { return job_; }
    TPVBitmap& Source() { return source_; }
    int Width() const { return width_; }
    std::vector<std::uint8_t>& Work() { return work_; }
    bool WordAdjust() const { return adjust_ == Adjust::Words; }

    // The 48-bit adjustment of one channel's word.
    std::uint8_t AdjustWord(int word, int offset) const
    {
        if (wordRange_) {
            const int lo = TruncToInt(source_.ValueRangeMin);
            const int hi = TruncToInt(source_.ValueRangeMax);
            word = TruncToInt((static_cast<double>(IntClamp(word, lo, hi)) - lo) /
                              (source_.ValueRangeMax - source_.ValueRangeMin) * 65535);
        }
        const long long shifted = TruncToLong((static_cast<double>(offset) + word - 32768) * contrast_ + 32768);
        return static_cast<std::uint8_t>(ClampToByte(static_cast<int>(std::clamp(shifted >> 8, -1LL, 256LL))));
    }

private:
    void BuildByteCurves()
    {
        // In doubles, exact for every contrast and offset that keeps a sample near 0..255, and safe beyond.
        const double f16 = std::trunc(ContrastFactor(source_.Contrast) * 65536);
        const bool range = adjust_ == Adjust::BytesRange;
        const double lo = std::trunc(source_.ValueRangeMin), hi = std::trunc(source_.ValueRangeMax);
        // Curves in pixel byte order: blue, green, red.
        const int offsets[3] = {source_.ColorOffsets[2], source_.ColorOffsets[1], source_.ColorOffsets[0]};
        for (int c = 0; c < 3; ++c)
            for (int v = 0; v < 256; ++v) {
                const double product = f16 * (static_cast<double>(v) + offsets[c] - 128);
                int value = TruncToByte(std::trunc(product / 65536) + 128);
                if (range) {
                    value = TruncToByte((IntClamp(value, TruncToInt(lo), TruncToInt(hi)) - lo) /
                                        (source_.ValueRangeMax - source_.ValueRangeMin) * 255);
                }
                curves_[c][v] = static_cast<std::uint8_t>(value);
            }
    }

    void AdjustRow(std::uint8_t* p) const
    {
        if (adjust_ != Adjust::Bytes && adjust_ != Adjust::BytesRange)
            return;
        for (int k = 0; k < width_; ++k, p += 3) {
            p[0] = curves_[0][p[0]];
            p[1] = curves_[1][p[1]];
            p[2] = curves_[2][p[2]];
        }
    }

    void RowAlpha(int r)
    {
        const std::int32_t* xlut = job_.xlut;
        if (job_.sourceAlpha) {
            const std::uint8_t* a = source_.AlphaChannel->Scanline(r);
            if (!a) {
                std::fill(alpha_.begin(), alpha_.end(), 0);
                return;
            }
            if (xlut) {
                for (int k = 0; k < width_; ++k)
                    alpha_[k] = alphaOf_[a[xlut[k]]];
            } else {
                const int c0 = job_.x1 - job_.dx + job_.sx;
                for (int k = 0; k < width_; ++k)
                    alpha_[k] = alphaOf_[a[c0 + k]];
            }
            return;
        }
        std::fill(alpha_.begin(), alpha_.end(), alphaOf_[job_.alphaRow ? job_.alphaRow[0] : 255]);
    }

    void Blend(const std::uint8_t* s, std::uint8_t* d) const
    {
        for (int k = 0; k < width_; ++k) {
            const int a = alpha_[k] << 10;
            for (int c = 0; c < 3; ++c, ++s, ++d)
                *d = static_cast<std::uint8_t>(*d + (((*s - *d) * a) >> 18));
        }
    }

    const RenderJob& job_;
    TPVBitmap& source_;
    Adjust adjust_;
    bool duplicate_;
    int width_;
    TPVRenderOperation operation_;
    std::optional<PixelCombiner> combiner_;
    std::vector<std::uint8_t> pixels_;
    std::vector<std::uint8_t> under_;
    std::vector<std::uint8_t> alpha_;
    std::vector<std::uint8_t> work_;
    std::uint8_t alphaOf_[256]{};
    std::uint8_t curves_[3][256]{};
    double contrast_ = 1;
    bool wordRange_ = false;
};

// ---- Conversions of one source row into blue, green, red ----

template <int BytesPerPixel>
void ConvertBytes(RowRenderer& self, int r, std::uint8_t* out)
{
    const std::uint8_t* row = self.Source().Scanline(r);
    const std::int32_t* xlut = self.Job().xlut;
    const int width = self.Width();
    if (!row)
        return;
    for (int k = 0; k < width; ++k, out += 3) {
        const std::uint8_t* p = row + static_cast<std::ptrdiff_t>(BytesPerPixel) * xlut[k];
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
    }
}

// The 1:1 span of a pv24RGB row, limited to the source; columns past its edge are left as they are.
void ConvertSpan24(RowRenderer& self, int r, std::uint8_t* out)
{
    const RenderJob& job = self.Job();
    TPVBitmap& source = self.Source();
    const int c0 = job.x1 - job.dx + job.sx;
    const int count = std::min(self.Width(), source.GetWidth() - c0);
    if (r < 0 || r >= source.GetHeight() || count <= 0)
        return;
    const std::uint8_t* row = source.Scanline(r);
    if (row)
        std::memcpy(out, row + 3 * static_cast<std::ptrdiff_t>(c0), 3 * static_cast<std::size_t>(count));
}

void ConvertOneBit(RowRenderer& self, int r, std::uint8_t* out)
{
    const std::uint8_t* row = self.Source().Scanline(r);
    const std::int32_t* xlut = self.Job().xlut;
    if (!row)
        return;
    for (int k = 0; k < self.Width(); ++k, out += 3) {
        const int c = xlut[k];
        const std::uint8_t v = (row[c >> 3] >> (7 - (c & 7))) & 1 ? 255 : 0;
        out[0] = out[1] = out[2] = v;
    }
}

void ConvertPalette(RowRenderer& self, int r, std::uint8_t* out)
{
    TPVBitmap& source = self.Source();
    const std::uint8_t* row = source.Scanline(r);
    const TPVRGB* palette = source.GetPalette();
    const int length = source.GetPaletteLength();
    const std::int32_t* xlut = self.Job().xlut;
    if (!row || !palette)
        return;
    for (int k = 0; k < self.Width(); ++k, out += 3) {
        const int index = row[xlut[k]];
        const TPVRGB c = index < length ? palette[index] : TPVRGB{};
        out[0] = c.b;
        out[1] = c.g;
        out[2] = c.r;
    }
}

// A grey sample in the value range lo..hi stretched to 0..255; outside the range it takes the nearer end, the upper
// one when the ends are crossed.
std::uint8_t RangeToByte(double v, double lo, double hi, double span)
{
    return TruncToByte((std::min(std::max(v, lo), hi) - lo) / span * 255);
}

void ConvertGrey8(RowRenderer& self, int r, std::uint8_t* out)
{
    TPVBitmap& source = self.Source();
    const std::uint8_t* row = source.Scanline(r);
    const std::int32_t* xlut = self.Job().xlut;
    if (!row)
        return;
    std::uint8_t curve[256];
    for (int v = 0; v < 256; ++v)
        curve[v] = HasValueRange(source)
                       ? RangeToByte(v, std::trunc(source.ValueRangeMin), std::trunc(source.ValueRangeMax),
                                     source.ValueRangeMax - source.ValueRangeMin)
                       : static_cast<std::uint8_t>(v);
    for (int k = 0; k < self.Width(); ++k, out += 3)
        out[0] = out[1] = out[2] = curve[row[xlut[k]]];
}

void ConvertGrey16(RowRenderer& self, int r, std::uint8_t* out)
{
    TPVBitmap& source = self.Source();
    const auto* row = reinterpret_cast<const std::uint16_t*>(source.Scanline(r));
    const std::int32_t* xlut = self.Job().xlut;
    if (!row)
        return;
    const bool range = HasValueRange(source);
    const double lo = std::trunc(source.ValueRangeMin), hi = std::trunc(source.ValueRangeMax);
    const double span = source.ValueRangeMax - source.ValueRangeMin;
    for (int k = 0; k < self.Width(); ++k, out += 3) {
        const int v = row[xlut[k]];
        out[0] = out[1] = out[2] = range ? RangeToByte(v, lo, hi, span) : static_cast<std::uint8_t>(v >> 8);
    }
}

void ConvertFloat(RowRenderer& self, int r, std::uint8_t* out)
{
    TPVBitmap& source = self.Source();
    const auto* row = reinterpret_cast<const float*>(source.Scanline(r));
    const std::int32_t* xlut = self.Job().xlut;
    if (!row)
        return;
    const bool range = HasValueRange(source);
    const double lo = source.ValueRangeMin, hi = source.ValueRangeMax;
    for (int k = 0; k < self.Width(); ++k, out += 3) {
        const double v = row[xlut[k]];
        double mapped =
            range ? std::trunc((std::min(std::max(v, lo), hi) - lo) / (hi - lo) * 255) : std::trunc(v * 255);
        if (std::isnan(mapped))
            mapped = 0;
        out[0] = out[1] = out[2] = static_cast<std::uint8_t>(std::clamp(mapped, 0.0, 255.0));
    }
}

void ConvertLab(RowRenderer& self, int r, std::uint8_t* out)
{
    const std::uint8_t* row = self.Source().Scanline(r);
    const std::int32_t* xlut = self.Job().xlut;
    if (!row)
        return;
    for (int k = 0; k < self.Width(); ++k, out += 3) {
        const std::uint8_t* p = row + 3 * static_cast<std::ptrdiff_t>(xlut[k]);
        const TPVRGB c = LabToRGB((std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0]);
        out[0] = c.b;
        out[1] = c.g;
        out[2] = c.r;
    }
}

void ConvertRGB48(RowRenderer& self, int r, std::uint8_t* out)
{
    TPVBitmap& source = self.Source();
    const auto* row = reinterpret_cast<const std::uint16_t*>(source.Scanline(r));
    const std::int32_t* xlut = self.Job().xlut;
    if (!row)
        return;
    const bool adjust = self.WordAdjust();
    const auto& offsets = source.ColorOffsets;
    for (int k = 0; k < self.Width(); ++k, out += 3) {
        const std::uint16_t* p = row + 3 * static_cast<std::ptrdiff_t>(xlut[k]);
        if (adjust) {
            out[2] = self.AdjustWord(p[0], offsets[0]);
            out[1] = self.AdjustWord(p[1], offsets[1]);
            out[0] = self.AdjustWord(p[2], offsets[2]);
        } else {
            out[2] = static_cast<std::uint8_t>(p[0] >> 8);
            out[1] = static_cast<std::uint8_t>(p[1] >> 8);
            out[0] = static_cast<std::uint8_t>(p[2] >> 8);
        }
    }
}

// The row's pixels are gathered into four-byte pixels, then converted as one row.
template <bool WithProfile>
void ConvertCMYK(RowRenderer& self, int r, std::uint8_t* out)
{
    TPVBitmap& source = self.Source();
    const std::uint8_t* row = source.Scanline(r);
    const std::int32_t* xlut = self.Job().xlut;
    if (!row)
        return;
    auto& work = self.Work();
    work.resize(4 * static_cast<std::size_t>(self.Width()));
    for (int k = 0; k < self.Width(); ++k)
        std::memcpy(&work[4 * k], row + 4 * static_cast<std::ptrdiff_t>(xlut[k]), 4);
    if constexpr (WithProfile)
        CMYKRowToRGBWithProfile(work.data(), out, self.Width(), source.ColorProfile, nullptr);
    else
        CMYKRowToRGB(work.data(), out, self.Width(), nullptr);
}

// A pixel callback's pixels; the provider's rows when it gives rows but draws nothing itself.
void ConvertCallback(RowRenderer& self, int r, std::uint8_t* out)
{
    TPVBitmap& source = self.Source();
    const std::int32_t* xlut = self.Job().xlut;
    for (int k = 0; k < self.Width(); ++k, out += 3)
        source.OnGetPixel(source, xlut[k], out, r);
}

void ConvertProviderRow(RowRenderer& self, int r, std::uint8_t* out)
{
    TPVBitmap& source = self.Source();
    const std::uint8_t* row = source.Provider->GetRow(source, r, source.GetWidth(), 0);
    const std::int32_t* xlut = self.Job().xlut;
    if (!row)
        return;
    for (int k = 0; k < self.Width(); ++k, out += 3)
        std::memcpy(out, row + 3 * static_cast<std::ptrdiff_t>(xlut[k]), 3);
}

// ---- The renderers of each format ----

void RenderVirtual(const RenderJob& job)
{
    TPVBitmap& source = *job.source;
    const bool adjusted =
        source.OffsetsActive || source.Contrast != 0 || job.operation != pvroCopy || (!job.blended && job.OneToOne());
    const Adjust adjust = adjusted ? Adjust::Bytes : Adjust::None;
    const TPVRenderOperation operation = adjusted ? job.operation : pvroCopy;
    bool drawn = false;
    if (source.Provider) {
        drawn = source.Provider->RenderRect({.Bitmap = &source,
                                             .DestWidth = job.dest->GetWidth(),
                                             .DestHeight = job.dest->GetHeight(),
                                             .Rows = job.rows,
                                             .X1 = job.x1,
                                             .Y1 = job.y1,
                                             .X2 = job.x2,
                                             .Y2 = job.y2,
                                             .XLUT = job.xlut,
                                             .YLUT = job.ylut,
                                             .Transparency = job.blended ? job.transparency : 255,
                                             .Operation = job.operation,
                                             .Opacity = job.blended ? job.opacity : 1.0});
        if (!drawn && !source.OnGetPixel)
            RowRenderer(job, operation, adjust, false).Run(ConvertProviderRow);
    }
    if (source.OnGetPixel)
        RowRenderer(job, operation, adjust, false).Run(ConvertCallback);
}

void Render24RGB(const RenderJob& job)
{
    TPVBitmap& source = *job.source;
    if (source.IsVirtual()) {
        RenderVirtual(job);
        return;
    }
    const bool range = !job.blended && HasValueRange(source);
    const bool adjusted = source.OffsetsActive || source.Contrast != 0 || job.operation != pvroCopy || range;
    if (adjusted) {
        RowRenderer(job, job.operation, range ? Adjust::BytesRange : Adjust::Bytes, !range).Run(ConvertBytes<3>);
        return;
    }
    if (!job.blended && job.OneToOne()) {
        RowRenderer(job, pvroCopy, Adjust::None, true).Run(ConvertSpan24);
        return;
    }
    RowRenderer(job, pvroCopy, Adjust::None, true).Run(ConvertBytes<3>);
}

void Render32RGB(const RenderJob& job)
{
    TPVBitmap& source = *job.source;
    const bool adjusted =
        source.OffsetsActive || source.Contrast != 0 || job.operation != pvroCopy || (!job.blended && job.OneToOne());
    RowRenderer(job, adjusted ? job.operation : pvroCopy, adjusted ? Adjust::Bytes : Adjust::None, true)
        .Run(ConvertBytes<4>);
}

void RenderRGB48(const RenderJob& job)
{
    TPVBitmap& source = *job.source;
    const bool adjusted = source.OffsetsActive || source.Contrast != 0 || job.operation != pvroCopy ||
                          (!job.blended && HasValueRange(source));
    RowRenderer(job, adjusted ? job.operation : pvroCopy, adjusted ? Adjust::Words : Adjust::None, false)
        .Run(ConvertRGB48);
}

void RenderCMYK(const RenderJob& job)
{
    TPVBitmap& source = *job.source;
    const bool profile = GetGlobalSettings().RenderCMYKWithProfile && source.ColorProfile.IsValid() &&
                         source.ColorProfile.PrepareTransform(source.DisplayProfile, pvcfCMYK, pvcfBGR24);
    RowRenderer(job, pvroCopy, Adjust::None, false).Run(profile ? ConvertCMYK<true> : ConvertCMYK<false>);
}

void Dispatch(const RenderJob& job)
{
    TPVBitmap& source = *job.source;
    switch (source.GetPixelFormat() & 0x7F) {
    case pv24RGB: Render24RGB(job); break;
    case pv32RGB: Render32RGB(job); break;
    case pv1g: RowRenderer(job, pvroCopy, Adjust::None, true).Run(ConvertOneBit); break;
    case pv8g: RowRenderer(job, pvroCopy, Adjust::None, false).Run(ConvertGrey8); break;
    case pv8p:
        if (source.GetPalette())
            RowRenderer(job, pvroCopy, Adjust::None, false).Run(ConvertPalette);
        break;
    case pv16g: RowRenderer(job, pvroCopy, Adjust::None, false).Run(ConvertGrey16); break;
    case pv32f: RowRenderer(job, pvroCopy, Adjust::None, false).Run(ConvertFloat); break;
    case pvCMYK: RenderCMYK(job); break;
    case pvCIELab: RowRenderer(job, pvroCopy, Adjust::None, false).Run(ConvertLab); break;
    case pvRGB48: RenderRGB48(job); break;
    default: break;
    }
}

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
    resampled->RenderToPVBitmap(inner);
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
        Dispatch(job);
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
