#include "imaging/interpolated_resampling.h"

#include "imaging/bitmap.h"
#include "imaging/cubic_convolution.h"
#include "imaging/number_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

// Both resamplers walk the source and the target grids together, one source row at a time. Every target pixel is cut
// into the rectangles where it overlaps source pixels, and each rectangle adds its area times a sample of the source
// taken at the rectangle's right and bottom boundary: by linear or cubic interpolation along a direction in which the
// picture grows, the source pixel itself along one in which it shrinks (so reduction is an exact area average).
// Boundaries closer than a ten-thousandth of a source pixel count as one.

namespace {

constexpr double kTouch = 0.0001;

enum class Walk { EnlargeBoth, EnlargeAcross, EnlargeDown, ReduceBoth };

// The widths of the overlap segments along a source row, in source pixels, of one target row.
std::vector<double> ColumnSegments(int sourceWidth, int targetWidth, double xr)
{
    std::vector<double> segments(static_cast<std::size_t>(sourceWidth) + targetWidth);
    int k = 0;
    long double d = 0;
    double a = 0;
    for (double& segment : segments) {
        if (k + 1 + kTouch >= d + xr) {
            d += xr;
            segment = static_cast<double>(d) - a;
        } else {
            ++k;
            segment = k - a;
        }
        a += segment;
    }
    return segments;
}

template <typename T>
class Resampler {
public:
    Resampler(TPVBaseBitmap& source, TPVBaseBitmap& target, TPVBitmap* alpha, int channels, int mode, double maximum)
        : source_(source), target_(target), alpha_(alpha), channels_(channels), bicubic_(mode == 1), max_(maximum)
    {
        sw_ = source.GetWidth();
        sh_ = source.GetHeight();
        tw_ = target.GetWidth();
        th_ = target.GetHeight();
        xr_ = static_cast<double>(static_cast<long double>(sw_) / tw_);
        yr_ = static_cast<double>(static_cast<long double>(sh_) / th_);
        walk_ = xr_ < 1 ? (yr_ < 1 ? Walk::EnlargeBoth : Walk::EnlargeAcross)
                        : (yr_ < 1 ? Walk::EnlargeDown : Walk::ReduceBoth);
        // The colour of the more opaque corner is used only by the 24-bit bilinear enlargement.
        useAlpha_ = alpha_ && channels_ == 3 && !bicubic_ && walk_ == Walk::EnlargeBoth && alpha_->GetWidth() >= sw_ &&
                    alpha_->GetHeight() >= sh_;
        rowCubic_ = bicubic_ && walk_ == Walk::EnlargeBoth;
    }

    void Run(void* sender, const TPVProgressEvent& onProgress)
    {
        WalkColumns();
        const std::size_t rowSamples = static_cast<std::size_t>(sw_) * channels_;
        for (int i = 0; i < 4; ++i) {
            rows_[i].assign(rowSamples, T{});
            if (useAlpha_)
                alphas_[i].assign(static_cast<std::size_t>(sw_), 1.0);
            if (rowCubic_)
                rowPass_[i].assign(steps_.size() * channels_, 0.0);
        }
        std::vector<double> accumulators(static_cast<std::size_t>(tw_) * channels_, 0.0);
        std::vector<T> targetRow(static_cast<std::size_t>(tw_) * channels_);
        // Slots of the window: previous, current, next, after-next.
        int slot[4] = {0, 1, 2, 3};
        Load(0, slot[1]);
        if (sh_ >= 2)
            Load(1, slot[2]);
        if (sh_ >= 3)
            Load(2, slot[3]);

        const double scale = 1.0 / (xr_ * yr_);
        int n = 0;
        long double dy = 0;
        double ay = 0;
        int done = 0;
        while (done < th_) {
            bool rowComplete = false;
            double fy = 1.0;
            double height = 0;
            if (n + 1 + kTouch >= dy + yr_) {
                dy += yr_;
                fy = static_cast<double>(dy) - n;
                height = static_cast<double>(dy) - ay;
                rowComplete = true;
            } else {
                height = n + 1 - ay;
            }
            ay += height;

            // The rows S, R, U and V of the window, by slot.
            const int r = slot[1];
            const int s = n == 0 ? r : slot[0];
            const int u = n >= sh_ - 1 ? r : slot[2];
            const int v = n + 1 >= sh_ - 1 ? u : slot[3];
            AddRow(height, fy, s, r, u, v, accumulators);

            if (rowComplete) {
                for (std::size_t i = 0; i < accumulators.size(); ++i) {
                    const double value = static_cast<double>(Round(accumulators[i] * scale));
                    targetRow[i] = static_cast<T>(std::clamp(value, 0.0, max_));
                }
                std::memcpy(target_.Scanline(done), targetRow.data(), targetRow.size() * sizeof(T));
                std::fill(accumulators.begin(), accumulators.end(), 0.0);
                ++done;
                if (onProgress)
                    onProgress(sender, static_cast<int>(static_cast<double>(done) / th_ * 100));
            } else {
                const int freed = slot[0];
                slot[0] = slot[1];
                slot[1] = slot[2];
                slot[2] = slot[3];
                slot[3] = freed;
                if (n + 2 < sh_ - 1)
                    Load(n + 3, freed);
                // A source row past the last one is never reached: the last target row ends on it.
                n = std::min(n + 1, sh_ - 1);
            }
        }
    }

private:
    void Load(int row, int into)
    {
        std::memcpy(rows_[into].data(), source_.Scanline(row), rows_[into].size() * sizeof(T));
        if (useAlpha_) {
            const std::uint8_t* from = alpha_->Scanline(row);
            for (int x = 0; x < sw_; ++x)
                alphas_[into][x] = from[x] / 255.0;
        }
        if (rowCubic_) {
            // The bicubic row pass of a row depends on nothing else, so it is done once, when the row comes in.
            const T* row = rows_[into].data();
            double* out = rowPass_[into].data();
            for (const Step& step : steps_) {
                for (int ch = 0; ch < channels_; ++ch) {
                    const int p = step.At + ch;
                    *out++ = static_cast<double>(
                        Round(Cubic(row[p + step.Left], row[p], row[p + step.Right], row[p + step.Right2], step.Fx)));
                }
            }
        }
    }

    // The overlap segments along a row, walked once: each with its source pixel, its neighbour offsets, its sample
    // position and whether it completes a target pixel. The walk stops when the last target pixel is complete.
    void WalkColumns()
    {
        const std::vector<double> segments = ColumnSegments(sw_, tw_, xr_);
        const int c = channels_;
        int k = 0;
        long double dx = 0;
        int complete = 0;
        for (std::size_t seg = 0; seg < segments.size() && complete < tw_; ++seg) {
            Step step;
            step.Width = segments[seg];
            if (k + 1 + kTouch >= dx + xr_) {
                dx += xr_;
                step.Fx = static_cast<double>(dx) - k;
                step.Completes = true;
            }
            step.K = k;
            step.At = k * c;
            step.Left = k == 0 ? 0 : -c;
            step.Right = k >= sw_ - 1 ? 0 : c;
            step.Right2 = k + 1 < sw_ - 1 ? 2 * c : step.Right;
            steps_.push_back(step);
            if (step.Completes)
                ++complete;
            else
                k = std::min(k + 1, sw_ - 1);
        }
    }

    double Cubic(double a, double b, double c, double d, double t) const
    {
        return CubicInterpolate(a, b, c, d, t, 0, max_);
    }

    void AddRow(double height, double fy, int sSlot, int rSlot, int uSlot, int vSlot,
                std::vector<double>& accumulators) const
    {
        const int c = channels_;
        const T* s = rows_[sSlot].data();
        const T* r = rows_[rSlot].data();
        const T* u = rows_[uSlot].data();
        const T* v = rows_[vSlot].data();
        const double* ar = useAlpha_ ? alphas_[rSlot].data() : nullptr;
        const double* au = useAlpha_ ? alphas_[uSlot].data() : nullptr;
        double* acc = accumulators.data();
        for (std::size_t index = 0; index < steps_.size(); ++index) {
            const Step& step = steps_[index];
            const double fx = step.Fx;
            const double area = step.Width * height;
            const int at = step.At;
            const int left = step.Left;
            const int right = step.Right;
            const int right2 = step.Right2;
            switch (walk_) {
            case Walk::EnlargeBoth:
                if (bicubic_) {
                    const std::size_t passAt = index * static_cast<std::size_t>(c);
                    for (int ch = 0; ch < c; ++ch) {
                        const std::size_t h = passAt + ch;
                        acc[ch] += area * Cubic(rowPass_[sSlot][h], rowPass_[rSlot][h], rowPass_[uSlot][h],
                                                rowPass_[vSlot][h], fy);
                    }
                } else {
                    // The colour of the more opaque corner, where the corners' alphas differ.
                    int corner[4] = {at, at + right, at, at + right};
                    const T* rowOf[4] = {r, r, u, u};
                    if (ar) {
                        const int k = step.K;
                        const double alphas[4] = {ar[k], ar[k + right / c], au[k], au[k + right / c]};
                        int chosen = -1;
                        for (int i = 0; i < 4; ++i)
                            for (int j = 0; j < 4; ++j)
                                if (alphas[i] > alphas[j])
                                    chosen = i;
                        if (chosen >= 0) {
                            for (int i = 0; i < 4; ++i) {
                                corner[i] = corner[chosen];
                                rowOf[i] = rowOf[chosen];
                            }
                        }
                    }
                    for (int ch = 0; ch < c; ++ch) {
                        const double top = (1 - fx) * rowOf[0][corner[0] + ch] + fx * rowOf[1][corner[1] + ch];
                        const double bottom = (1 - fx) * rowOf[2][corner[2] + ch] + fx * rowOf[3][corner[3] + ch];
                        acc[ch] += area * ((1 - fy) * top + fy * bottom);
                    }
                }
                break;
            case Walk::EnlargeAcross:
                for (int ch = 0; ch < c; ++ch) {
                    const int p = at + ch;
                    acc[ch] += area * (bicubic_ ? Cubic(r[p + left], r[p], r[p + right], r[p + right2], fx)
                                                : (1 - fx) * r[p] + fx * r[p + right]);
                }
                break;
            case Walk::EnlargeDown:
                for (int ch = 0; ch < c; ++ch) {
                    const int p = at + ch;
                    acc[ch] += area * (bicubic_ ? Cubic(s[p], r[p], u[p], v[p], fy) : (1 - fy) * r[p] + fy * u[p]);
                }
                break;
            case Walk::ReduceBoth:
                for (int ch = 0; ch < c; ++ch)
                    acc[ch] += area * r[at + ch];
                break;
            }
            if (step.Completes)
                acc += c;
        }
    }

    struct Step {
        double Width = 0;
        int K = 0;
        int At = 0;
        int Left = 0;
        int Right = 0;
        int Right2 = 0;
        double Fx = 1.0;
        bool Completes = false;
    };

    TPVBaseBitmap& source_;
    TPVBaseBitmap& target_;
    TPVBitmap* alpha_;
    int channels_;
    bool bicubic_;
    double max_;
    int sw_ = 0;
    int sh_ = 0;
    int tw_ = 0;
    int th_ = 0;
    double xr_ = 1;
    double yr_ = 1;
    Walk walk_ = Walk::ReduceBoth;
    bool useAlpha_ = false;
    bool rowCubic_ = false;
    std::vector<Step> steps_;
    std::vector<T> rows_[4];
    std::vector<double> alphas_[4];
    // The bicubic row pass of each row of the window, a value a segment and channel.
    std::vector<double> rowPass_[4];
};

bool Usable(TPVBaseBitmap& source, TPVBaseBitmap& target)
{
    return source.GetWidth() > 0 && source.GetHeight() > 0 && target.GetWidth() > 0 && target.GetHeight() > 0 &&
           source.GetPixelFormat() == target.GetPixelFormat();
}

}  // namespace

bool ResampleInterpolated(TPVBaseBitmap& source, TPVBaseBitmap& target, TPVBitmap* alpha, void* sender,
                          const TPVProgressEvent& onProgress, int mode)
{
    if (!Usable(source, target))
        return false;
    const TPVPixelFormat format = source.GetPixelFormat();
    if (format != pv24RGB && format != pv8g)
        return false;
    Resampler<std::uint8_t>(source, target, alpha, format == pv24RGB ? 3 : 1, mode, 255).Run(sender, onProgress);
    return true;
}

bool ResampleInterpolated16(TPVBaseBitmap& source, TPVBaseBitmap& target, void* sender,
                            const TPVProgressEvent& onProgress, int mode)
{
    if (!Usable(source, target))
        return false;
    const TPVPixelFormat format = source.GetPixelFormat();
    if (format != pvRGB48 && format != pv16g)
        return false;
    Resampler<std::uint16_t>(source, target, nullptr, format == pvRGB48 ? 3 : 1, mode, 65535).Run(sender, onProgress);
    return true;
}
