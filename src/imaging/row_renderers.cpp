/*
 * Draws the rows of a source picture into 24-bit destination rows, 1:1 or through column and row
 * tables. RenderRows chooses a route by pixel format, and the route works out which adjustment and
 * layer operation the call needs. Unless a virtual picture's provider draws for itself, the route
 * then builds a RowRenderer and hands its Run one Convert function, which fetches a source row and
 * writes it as blue, green, red. The job and its tables are only borrowed, and the renderer's
 * scratch rows are reused from row to row.
 */
#include "imaging/row_renderers.h"

#include "imaging/bitmap.h"
#include "imaging/cmyk_conversion.h"
#include "imaging/colour_profile.h"
#include "imaging/global_settings.h"
#include "imaging/lab_colour.h"
#include "imaging/library_context.h"
#include "imaging/number_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

// One row pipeline for every pixel format: each destination row's source pixels are first converted into blue,
// green, red (by the source's format), then adjusted (offsets, contrast, value range), combined with the destination
// by the layer operation, and written or blended. Everything that depends on the call and not on the pixel (the
// operation's routine, the adjustment curves, the alpha of each source alpha value) is decided before the first row,
// so the per-pixel work is table look-ups and integer arithmetic.
//
// Blending keeps the library's integer formula, d + ((s - d) * a) / 256 rounded toward minus infinity, so an opaque
// white over black gives 254 where a painter's composition would give 255; stored layer files are drawn the same way
// everywhere.
//
// The 1:1 copy reads only what lies inside the source, since the source's origin and size are clamped separately and
// may together reach past its edge.

namespace ZoomedRendering {

// Casting a double outside int's range is undefined, so the value is clamped first: 3e9 gives
// 2147483647. NaN is caught before that, since clamp would pass it through.
int TruncToInt(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

long long TruncToLong(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<long long>(std::clamp(std::trunc(value), -4.0e18, 4.0e18));
}

namespace {

bool HasValueRange(const TPVBitmap& b)
{
    // Equal ends mean that no range is set, which also keeps the span that callers divide by from
    // being zero.
    return b.ValueRangeMax != b.ValueRangeMin;
}

double ContrastFactor(int contrast)
{
    // Contrast 10 gives a factor of 2 and 0 gives 1; below zero the fall follows a square root, so
    // -25 gives 0.5 and -100 gives 0.
    return contrast >= 0 ? contrast / 10.0 + 1 : 1 - std::sqrt(-static_cast<double>(contrast)) / 10.0;
}

// Trunc of a sample value into a byte; values beyond 0..255 take the nearer end, NaN is 0.
std::uint8_t TruncToByte(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<std::uint8_t>(std::clamp(std::trunc(value), 0.0, 255.0));
}

// What the row pipeline does to each converted row.
enum class Adjust {
    None,
    Bytes,       // offsets and contrast on 8-bit samples, by the per-channel curves
    BytesRange,  // the same, then the value range
    Words,       // offsets, contrast (and for the opaque renderer the value range) on 48-bit samples
};

// The row pipeline of one renderer call.
class RowRenderer {
public:
    // Keeps job and its source by reference, so both must outlive the renderer. Rows are repeated
    // only when the route asks for it and job.duplicateRows allows it too.
    RowRenderer(const RenderJob& job, TPVRenderOperation operation, Adjust adjust, bool duplicate)
        : job_(job), source_(*job.source), adjust_(adjust), duplicate_(duplicate && job.duplicateRows),
          width_(job.Width()), operation_(operation)
    {
        pixels_.resize(static_cast<std::size_t>(width_) * 3);
        if (operation_ != pvroCopy) {
            combiner_.emplace(operation_, SettingsGreyWeights(source_.LibraryContext().Settings()));
            under_.resize(pixels_.size());
        }
        if (job.blended) {
            alpha_.resize(width_);
            // One entry for each source alpha value, capped by transparency before opacity scales
            // it: with opacity 0.5 and transparency 200, alpha 255 gives 100 and alpha 60 gives
            // 30.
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

    // Goes through the destination rows y1 to y2, both included. Adjusting comes before combining
    // and blending, so offsets and contrast touch the source's samples and not the combined
    // result.
    void Run(Convert convert)
    {
        const std::int64_t destRowLen = job_.dest->RowLen64();
        int previous = -1;
        for (int y = job_.y1; y <= job_.y2; ++y) {
            const int j = y - job_.y1;
            // Without a row table the source row follows by shifting: y = 12 with dy = 10 and sy =
            // 5 reads row 7.
            const int r = job_.ylut ? job_.ylut[j] : y - job_.dy + job_.sy;
            std::uint8_t* const row = job_.rows[y];
            if (!row)
                continue;
            // An enlarged picture repeats source rows, so a finished row can be copied from the
            // one above. That row must exist: a null row is skipped without touching previous,
            // which may then belong to a row further up. The copy takes the whole destination row,
            // not only columns x1 to x2.
            if (duplicate_ && y > job_.y1 && r == previous && job_.rows[y - 1]) {
                std::memcpy(row, job_.rows[y - 1], destRowLen);
                continue;
            }
            previous = r;
            std::uint8_t* const to = row + 3 * static_cast<std::int64_t>(job_.x1);
            // An opaque plain copy converts straight into the destination.
            const bool direct = !job_.blended && !combiner_;
            // Otherwise the pixels go to a scratch row, since combining and blending still need
            // the destination's old bytes.
            std::uint8_t* const converted = direct ? to : pixels_.data();
            convert(*this, r, converted);
            AdjustRow(converted);
            if (!job_.blended) {
                if (combiner_)
                    combiner_->CombineRow(converted, to, width_, y);
                continue;
            }
            const std::uint8_t* over = converted;
            // The operation works on a copy of the destination, so that Blend can still mix its
            // result with the untouched original by the row's alpha.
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
        // The range is stretched to 0..65535 before offset and contrast: with a range of 1000 to
        // 3000, word 2000 becomes 32767.
        if (wordRange_) {
            const int lo = TruncToInt(source_.ValueRangeMin);
            const int hi = TruncToInt(source_.ValueRangeMax);
            word = TruncToInt((static_cast<double>(IntClamp(word, lo, hi)) - lo) /
                              (source_.ValueRangeMax - source_.ValueRangeMin) * 65535);
        }
        // Contrast turns about the middle, 32768: word 40000 with factor 2 and offset 0 gives
        // 47232, whose high byte is 184. Clamping to -1..256 makes the cast to int lossless and
        // still lets ClampToByte see which side was overrun.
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
                // Contrast is a factor in 65536ths about the middle, 128: contrast 10 makes f16
                // 131072, so sample 150 with offset 5 gives 27 * 2 + 128 = 182.
                const double product = f16 * (static_cast<double>(v) + offsets[c] - 128);
                int value = TruncToByte(std::trunc(product / 65536) + 128);
                if (range) {
                    // Applied to the adjusted value, not the raw sample: with a range of 50 to
                    // 200, an adjusted 125 gives 75 / 150 * 255, cut to 127.
                    value = TruncToByte((IntClamp(value, TruncToInt(lo), TruncToInt(hi)) - lo) /
                                        (source_.ValueRangeMax - source_.ValueRangeMin) * 255);
                }
                curves_[c][v] = static_cast<std::uint8_t>(value);
            }
    }

    void AdjustRow(std::uint8_t* p) const
    {
        // 48-bit samples were adjusted while being converted, when they still had all 16 bits, so
        // Words has nothing left to do here.
        if (adjust_ != Adjust::Bytes && adjust_ != Adjust::BytesRange)
            return;
        for (int k = 0; k < width_; ++k, p += 3) {
            p[0] = curves_[0][p[0]];
            p[1] = curves_[1][p[1]];
            p[2] = curves_[2][p[2]];
        }
    }

    // Fills alpha_ for the row through alphaOf_. Without source alpha one value serves the whole
    // row: the entry for alphaRow[0], or for 255 when there is no alpha row.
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

    // Shifting alpha up by 10 and the product down by 18 divides by 256 rounding down, for
    // negative differences too: 100 over 200 at alpha 128 gives 150, and 199 over 200 at alpha 1
    // gives 199. The widest product, 255 * 255 * 1024, still fits in an int.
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
    // Four-byte pixels gathered by ConvertCMYK, kept here so that the rows after the first reuse
    // the memory.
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
    // The looked-up conversions index xlut without testing it, so a job must bring a column table
    // for them; ConvertSpan24 alone does without. At four bytes a pixel the fourth byte is
    // skipped.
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
    // With x1 = 10, dx = 4 and sx = 20 the span starts at source column 26; in a source 110 wide,
    // 84 columns are left, so a width of 100 is cut to 84.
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
        // A pixel may hold an index beyond the palette's end; it takes an empty TPVRGB instead of
        // reading past the table.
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
    // min and max are used because std::clamp requires ordered ends. With lo 200, hi 600 and span
    // 400, a value of 300 gives 63.75, cut to 63.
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
    // A table for the 256 possible samples saves a division a pixel; without a range it maps each
    // value to itself.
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
        // Without a range the high byte is kept, so 65535 gives 255 and 255 gives 0.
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
        // A NaN sample passes through min, max and clamp, and its cast to a byte would be
        // undefined; it becomes black.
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
            // The words are stored red, green, blue and the output is blue, green, red, so the
            // first word goes to out[2]; ColorOffsets follows the source order.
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
        CMYKRowToRGB(source.LibraryContext().Settings(), work.data(), out, self.Width(), nullptr);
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
    // An opaque 1:1 drawing takes the adjusted route even with nothing set; with contrast 0 and
    // offsets of 0 the curves return each sample unchanged.
    const bool adjusted =
        source.OffsetsActive || source.Contrast != 0 || job.operation != pvroCopy || (!job.blended && job.OneToOne());
    const Adjust adjust = adjusted ? Adjust::Bytes : Adjust::None;
    const TPVRenderOperation operation = adjusted ? job.operation : pvroCopy;
    bool drawn = false;
    // The provider may draw the rectangle itself and say so by returning true. If it declines and
    // there is no pixel callback, its rows are read instead. A callback runs in either case, over
    // whatever the provider drew.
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
    // A virtual source is sent off first: the value range and the straight row copy below are for
    // stored rows only.
    if (source.IsVirtual()) {
        RenderVirtual(job);
        return;
    }
    // A blended drawing ignores the value range. With a range in use, rows are not repeated by
    // copying; each is worked out anew.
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
    // The order matters: PrepareTransform runs only when the setting is on and the profile is
    // valid. If it fails, the conversion without a profile is used.
    const bool profile = source.LibraryContext().Settings().RenderCMYKWithProfile && source.ColorProfile.IsValid() &&
                         source.ColorProfile.PrepareTransform(source.DisplayProfile, pvcfCMYK, pvcfBGR24);
    RowRenderer(job, pvroCopy, Adjust::None, false).Run(profile ? ConvertCMYK<true> : ConvertCMYK<false>);
}

}  // namespace

// The mask drops the format's top bit before the choice. Only pv24RGB, pv32RGB and pvRGB48 carry
// the job's layer operation, offsets and contrast; the other formats are drawn as a plain copy,
// though they still blend. A format without a case draws nothing.
void RenderRows(const RenderJob& job)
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

}  // namespace ZoomedRendering
