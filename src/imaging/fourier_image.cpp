/*
 * Turns a 24-bit picture into one complex spectrum per colour channel, or a single grey one, and
 * back into a picture. BuildFT centres the picture in a zero-filled square whose side is a power
 * of two, then transforms each channel; n_, x0_, y0_ and kind_ record that layout for the later
 * calls. The spectrum can then be drawn, overwritten under a mask or reached element by element.
 * GetInverseImage transforms copies, so the stored spectrum stays available for further edits.
 * BuildFT and GetInverseImage must set the pass counters before Transform, which uses them for
 * progress.
 */
#include "imaging/fourier_image.h"

#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/number_helpers.h"
#include "imaging/selection_mask.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

namespace {

/// FFTW's planner keeps global state: every plan is made and destroyed under this lock.
std::mutex& PlannerLock()
{
    static std::mutex lock;
    return lock;
}

// Owns one FFTW plan. Only making and destroying it take the planner lock; executing it runs
// outside the lock.
class Plan {
public:
    explicit Plan(fftwf_plan plan) : plan_(plan) {}
    ~Plan()
    {
        if (plan_) {
            const std::lock_guard guard(PlannerLock());
            fftwf_destroy_plan(plan_);
        }
    }
    // A copy would destroy the same plan twice. MakePlan can still return one by value, because
    // the result is built directly in the caller's object.
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;
    fftwf_plan get() const { return plan_; }

private:
    fftwf_plan plan_;
};

/// howmany one-dimensional transforms of n points, each stride apart within and dist apart from the next, in place.
Plan MakePlan(std::complex<float>* data, int n, int howmany, int stride, int dist, int sign)
{
    auto* array = reinterpret_cast<fftwf_complex*>(data);
    const std::lock_guard guard(PlannerLock());
    // No measuring: the planner then leaves the data alone, and the results do not depend on the machine's timing.
    return Plan(fftwf_plan_many_dft(1, &n, howmany, array, nullptr, stride, dist, array, nullptr, stride, dist, sign,
                                    FFTW_ESTIMATE | FFTW_UNALIGNED));
}

/// Columns transformed together: a block of them is a few megabytes at the largest sizes.
constexpr int kColumnBlock = 32;

double GreyLevel(const std::uint8_t* pixel, const TPVPictavoGlobalSettings& settings)
{
    return (settings.GreyWeightRed * pixel[2] + settings.GreyWeightGreen * pixel[1] +
            settings.GreyWeightBlue * pixel[0]) /
           100;
}

/// The byte of a pixel that a matrix fills: red 2, green 1, blue 0; the grey matrix fills all three.
int ByteOf(int channel)
{
    return 2 - channel;
}

}  // namespace

// Memory from fftwf_malloc must go back through fftwf_free, so the matrix pointer carries this
// deleter.
void TPVFtImage::FreeMatrix::operator()(std::complex<float>* data) const
{
    fftwf_free(data);
}

TPVFtImage::Matrix TPVFtImage::NewMatrix(int n)
{
    // Widened before multiplying: a side of 65536 gives 4294967296 elements, more than an int
    // holds.
    const std::size_t count = static_cast<std::size_t>(n) * n;
    auto* data = static_cast<std::complex<float>*>(fftwf_malloc(count * sizeof(std::complex<float>)));
    if (!data)
        throw std::bad_alloc();
    // The zeros matter beyond tidiness: BuildFT writes only the picture's own pixels and leaves
    // the border around them as it is here.
    std::memset(static_cast<void*>(data), 0, count * sizeof(std::complex<float>));
    return Matrix(data);
}

TPVFtImage::TPVFtImage() = default;

TPVFtImage::~TPVFtImage() = default;

void TPVFtImage::ClearChannels()
{
    for (Matrix& matrix : matrices_)
        matrix.reset();
}

void TPVFtImage::Assign(const TPVFtImage& source)
{
    // Without this test, ClearChannels would free the very matrices that are to be copied.
    if (&source == this)
        return;
    ClearChannels();
    n_ = source.n_;
    busy_ = source.busy_;
    x0_ = source.x0_;
    y0_ = source.y0_;
    width_ = source.width_;
    height_ = source.height_;
    OnProgress = source.OnProgress;
    kind_ = source.kind_;
    const std::size_t bytes = static_cast<std::size_t>(n_) * n_ * sizeof(std::complex<float>);
    for (std::size_t i = 0; i < matrices_.size(); ++i)
        if (source.matrices_[i]) {
            matrices_[i] = NewMatrix(n_);
            std::memcpy(static_cast<void*>(matrices_[i].get()), source.matrices_[i].get(), bytes);
        }
}

// Gives the matrix indices for the current kind; only the first count entries mean anything, and
// count is 0 when there is no spectrum.
std::array<int, 3> TPVFtImage::Channels(int& count) const
{
    if (kind_ == kColour) {
        count = 3;
        return {kRedMatrix, kGreenMatrix, kBlueMatrix};
    }
    count = kind_ == kGrey ? 1 : 0;
    return {kGreyMatrix, 0, 0};
}

// Transforms an n by n matrix in place, first along the rows and then along the columns, which
// together make the two-dimensional transform. passCount_ must not be zero.
void TPVFtImage::Transform(std::complex<float>* data, int sign)
{
    const int n = n_;
    {
        const Plan rows = MakePlan(data, n, n, 1, n, sign);
        fftwf_execute(rows.get());
    }
    // The side is a power of two, so a block of 32, or of n when n is smaller, divides it evenly
    // and the last block ends exactly at the edge.
    const int block = std::min(kColumnBlock, n);
    const Plan columns = MakePlan(data, n, block, n, 1, sign);
    // Percent per column over all passes. With n = 1024 and three channels, the first block of the
    // second pass reports (32 + 1024) * 100 / 3072, cut to 34.
    const double factor = 100.0 / (static_cast<double>(n) * passCount_);
    for (int first = 0; first < n; first += block) {
        auto* start = reinterpret_cast<fftwf_complex*>(data + first);
        // One plan serves every block by being given a new start address; FFTW_UNALIGNED in
        // MakePlan lifts the requirement that these addresses share the first one's alignment.
        fftwf_execute_dft(columns.get(), start, start);
        if (OnProgress)
            OnProgress(this, static_cast<int>(std::trunc(factor * (first + block) + factor * passIndex_ * n)));
    }
    ++passIndex_;
    // Each direction carries 1/√N per axis.
    const float scale = 1.0f / static_cast<float>(n);
    // For n = 4, a forward and a backward transform together multiply the data by 16, and the
    // factor 1/4 applied in each takes that out again.
    const std::size_t count = static_cast<std::size_t>(n) * n;
    for (std::size_t i = 0; i < count; ++i)
        data[i] *= scale;
}

// Scales the channel by its largest value, so that 50 in a channel peaking at 200 becomes 0.25.
// The peak starts at 1, which keeps an all-black channel from dividing by zero.
void TPVFtImage::ForwardChannel(std::complex<float>* data)
{
    const std::size_t count = static_cast<std::size_t>(n_) * n_;
    float largest = 1;
    for (std::size_t i = 0; i < count; ++i)
        largest = std::max(largest, data[i].real());
    if (busy_)
        for (std::size_t i = 0; i < count; ++i)
            data[i] = {data[i].real() / largest, 0};
    // (-1)^(x + y) moves the zero frequency to the centre of the spectrum.
    for (int y = 0; y < n_; ++y)
        for (int x = (y & 1) ? 0 : 1; x < n_; x += 2)
            data[static_cast<std::size_t>(y) * n_ + x] = -data[static_cast<std::size_t>(y) * n_ + x];
    Transform(data, FFTW_FORWARD);
}

// Replaces any earlier spectrum. Input that is empty, not 24-bit or of another kind leaves the
// object without one, and the other methods then find no channels or a side of 0.
void TPVFtImage::BuildFT(TPVBitmap& bitmap, int kind)
{
    kind_ = kind;
    ClearChannels();
    if (bitmap.GetPixelFormat() != pv24RGB || bitmap.IsEmpty() || (kind != kColour && kind != kGrey)) {
        kind_ = kNone;
        n_ = width_ = height_ = x0_ = y0_ = 0;
        return;
    }
    width_ = bitmap.GetWidth();
    height_ = bitmap.GetHeight();
    FFTSizeFor(width_, height_, n_);
    // A 300 by 200 picture gets n = 512 and starts at x 106, y 156. GetInverseImage uses the same
    // offsets to cut it out again.
    x0_ = (n_ - width_) / 2;
    y0_ = (n_ - height_) / 2;
    busy_ = true;
    int count = 0;
    const std::array<int, 3> channels = Channels(count);
    passCount_ = count;
    passIndex_ = 0;
    const TPVPictavoGlobalSettings& settings = bitmap.LibraryContext().Settings();
    for (int c = 0; c < count; ++c) {
        const int channel = channels[c];
        Matrix matrix = NewMatrix(n_);
        for (int y = 0; y < height_; ++y) {
            const std::uint8_t* line = bitmap.Scanline(y);
            std::complex<float>* row = matrix.get() + static_cast<std::size_t>(y + y0_) * n_ + x0_;
            for (int x = 0; x < width_; ++x)
                row[x] = static_cast<float>(channel == kGreyMatrix ? std::trunc(GreyLevel(line + 3 * x, settings))
                                                                   : line[3 * x + ByteOf(channel)]);
        }
        ForwardChannel(matrix.get());
        // Stored only once transformed, so a progress handler called meanwhile finds only finished
        // channels in matrices_.
        matrices_[channel] = std::move(matrix);
    }
    busy_ = false;
}

// Draws the magnitudes on a logarithmic scale, because a few low frequencies would otherwise leave
// the rest black. Each channel is stretched to 0 to 255 by its own range.
void TPVFtImage::GetSpectrumImage(TPVBitmap& bitmap)
{
    int count = 0;
    const std::array<int, 3> channels = Channels(count);
    if (count == 0 || n_ == 0)
        return;
    if (!bitmap.Allocate(n_, n_, pv24RGB))
        return;
    const std::size_t elements = static_cast<std::size_t>(n_) * n_;
    for (int c = 0; c < count; ++c) {
        const std::complex<float>* matrix = matrices_[channels[c]].get();
        if (!matrix)
            continue;
        const auto level = [&](std::size_t i) {
            const float re = matrix[i].real();
            const float im = matrix[i].imag();
            const float m = std::sqrt(re * re + im * im);
            // The logarithm of zero is minus infinity and would ruin the range, so a zero element
            // counts as level 0.
            return m > 0 ? std::log(std::sqrt(static_cast<double>(m))) : 0.0;
        };
        double lowest = 1e20, highest = -1e20;
        for (std::size_t i = 0; i < elements; ++i) {
            const double v = level(i);
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
        if (lowest > -0.00001 && lowest < 0.00001)
            lowest = 0;
        // With levels from -2 to 3 the scale is 51, and level 0 becomes 102. A flat channel gets
        // scale 0 and is drawn black instead of dividing by zero.
        const double scale = highest == lowest ? 0 : 255 / (highest - lowest);
        for (int y = 0; y < n_; ++y) {
            std::uint8_t* line = bitmap.Scanline(y);
            for (int x = 0; x < n_; ++x) {
                const auto value = static_cast<std::uint8_t>(ClampToByte(
                    static_cast<int>(std::trunc((level(static_cast<std::size_t>(y) * n_ + x) - lowest) * scale))));
                if (channels[c] == kGreyMatrix)
                    line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = value;
                else
                    line[3 * x + ByteOf(channels[c])] = value;
            }
        }
    }
}

void TPVFtImage::GetInverseImage(TPVBitmap& bitmap)
{
    int count = 0;
    const std::array<int, 3> channels = Channels(count);
    if (count == 0 || n_ == 0)
        return;
    if (!bitmap.Allocate(width_, height_, pv24RGB))
        return;
    passCount_ = count;
    passIndex_ = 0;
    const std::size_t elements = static_cast<std::size_t>(n_) * n_;
    for (int c = 0; c < count; ++c) {
        const std::complex<float>* matrix = matrices_[channels[c]].get();
        if (!matrix)
            continue;
        // One copy at a time, so that the largest transforms need a single matrix more.
        Matrix copy = NewMatrix(n_);
        std::memcpy(static_cast<void*>(copy.get()), matrix, elements * sizeof(std::complex<float>));
        Transform(copy.get(), FFTW_BACKWARD);
        // The absolute value undoes the forward transform's (-1)^(x + y) for pictures of no negative value.
        float* values = reinterpret_cast<float*>(copy.get());
        // The results are packed into the front of the same memory. Element i is read from floats
        // 2i and 2i + 1 and written to float i, so nothing unread is overwritten.
        for (std::size_t i = 0; i < elements; ++i)
            values[i] = std::fabs(copy[i].real());
        // The range covers the whole square, border included, and is stretched to 0 to 255, so the
        // picture's original brightness range is not restored.
        float lowest = values[0], highest = values[0];
        for (std::size_t i = 1; i < elements; ++i) {
            lowest = std::min(lowest, values[i]);
            highest = std::max(highest, values[i]);
        }
        const double scale = highest == lowest ? 0 : 255 / static_cast<double>(highest - lowest);
        for (int y = 0; y < height_; ++y) {
            std::uint8_t* line = bitmap.Scanline(y);
            const float* row = values + static_cast<std::size_t>(y + y0_) * n_ + x0_;
            for (int x = 0; x < width_; ++x) {
                const auto value =
                    static_cast<std::uint8_t>(ClampToByte(static_cast<int>(std::trunc((row[x] - lowest) * scale))));
                if (channels[c] == kGreyMatrix)
                    line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = value;
                else
                    line[3 * x + ByteOf(channels[c])] = value;
            }
        }
    }
}

// Sets the selected elements to one complex value in every matrix present. Mask coordinates are
// those of the spectrum image, with the zero frequency at n / 2 on both axes.
void TPVFtImage::ClearZone(TPVMask& mask, float re, float im)
{
    if (mask.IsEmpty() || n_ == 0)
        return;
    // X2 and Y2 are inclusive. A mask 600 wide with X2 = 599 over a spectrum of side 512 stops at
    // 511.
    const int lastX = std::min(mask.X2, std::min(mask.Width, n_) - 1);
    const int lastY = std::min(mask.Y2, std::min(mask.Height, n_) - 1);
    for (int y = std::max(mask.Y1, 0); y <= lastY; ++y)
        for (int x = std::max(mask.X1, 0); x <= lastX; ++x) {
            if (mask.GetPixel(x, y) <= 0)
                continue;
            for (Matrix& matrix : matrices_)
                if (matrix)
                    matrix[static_cast<std::size_t>(y) * n_ + x] = {re, im};
        }
}

// Hands out addresses inside the matrices, so writing through them edits the spectrum. They hold
// until ClearChannels, BuildFT or Assign frees the matrices; a point outside the square leaves
// parts cleared.
void TPVFtImage::GetComplexAt(int x, int y, PartAddresses& parts)
{
    parts = {};
    if (x < 0 || y < 0 || x >= n_ || y >= n_)
        return;
    for (std::size_t i = 0; i < matrices_.size(); ++i)
        if (matrices_[i]) {
            float* element = reinterpret_cast<float*>(&matrices_[i][static_cast<std::size_t>(y) * n_ + x]);
            parts.Re[i] = element;
            // std::complex stores its imaginary part directly after the real one.
            parts.Im[i] = element + 1;
        }
}

// Makes the longer side a third of its length but at least 128, and the other side follows in
// proportion: 900 by 600 gives 300 by 200, and 300 by 200 gives 128 by 85.
void TPVFtImage::CalcPreviewSize(int width, int height, int& newWidth, int& newHeight)
{
    if (width <= 0 || height <= 0) {
        newWidth = newHeight = 0;
        return;
    }
    if (height < width) {
        newWidth = std::max(width / 3, 128);
        newHeight = static_cast<int>(static_cast<long long>(height) * newWidth / width);
    } else {
        newHeight = std::max(height / 3, 128);
        newWidth = static_cast<int>(static_cast<long long>(width) * newHeight / height);
    }
}

// Finds the smallest power of two that holds both sides: 300 gives 512, 512 stays, and 0 gives 1.
// The limit of 1 << 30 keeps the shift from overflowing an int.
void TPVFtImage::FFTSizeFor(int a, int b, int& n)
{
    const int larger = std::max(a, b);
    n = 1;
    while (n < larger && n < (1 << 30))
        n <<= 1;
}
