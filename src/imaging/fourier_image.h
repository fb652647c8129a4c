#pragma once

#include "imaging/progress_record.h"

#include <array>
#include <complex>
#include <cstdint>
#include <memory>

class TPVBitmap;
class TPVMask;

// The two-dimensional discrete Fourier transform of a picture: one complex matrix for each of red, green and blue,
// or one for the grey levels. It draws the magnitude spectrum as a picture, clears masked zones of the spectrum
// (frequency filtering by selecting on the spectrum) and transforms back into a picture.
//
// The picture is centred in an N × N square, N the smallest power of two not below its longer side, the rest of the
// square 0. Each channel is divided by its largest value and multiplied by (-1)^(x + y) before the forward transform,
// which puts the zero frequency at the centre (N/2, N/2) of the spectrum. Both directions are scaled by 1/N, so that
// one after the other gives the channel back. The matrices are single precision (8 × N² bytes each).
//
// The transforms run on FFTW. Its planner is not re-entrant, so every plan is made and destroyed under one lock;
// the transforms themselves may run on any thread. The rows go in one call, the columns in blocks, with progress
// after each block.

class TPVFtImage {
public:
    /// 1 colour (red, green and blue matrices), 2 grey (one matrix); 0 before the first transform.
    enum Kind { kNone = 0, kColour = 1, kGrey = 2 };
    /// The matrices in their order of work: red, green, blue, grey.
    enum Channel { kRedMatrix = 0, kGreenMatrix = 1, kBlueMatrix = 2, kGreyMatrix = 3 };

    TPVFtImage();
    ~TPVFtImage();
    TPVFtImage(const TPVFtImage&) = delete;
    TPVFtImage& operator=(const TPVFtImage&) = delete;

    /// Frees the four matrices.
    void ClearChannels();
    /// Becomes a copy of source: its size, offsets, kind, busy flag, progress event and every matrix it has.
    void Assign(const TPVFtImage& source);
    /// Transforms a pv24RGB picture as colour (kind 1) or grey levels with the settings' weights (kind 2). Other
    /// formats, kinds and empty pictures leave the transform empty.
    void BuildFT(TPVBitmap& bitmap, int kind);
    /// Bitmap becomes the N × N pv24RGB picture of ln √|X| of each element, stretched to 0 .. 255 per channel.
    void GetSpectrumImage(TPVBitmap& bitmap);
    /// Bitmap becomes the W × H pv24RGB picture transformed back, each channel's absolute values stretched to 0 .. 255
    /// over the whole square. Works on one channel at a time.
    void GetInverseImage(TPVBitmap& bitmap);
    /// Sets every element under the mask (value above 0, within the mask's box) of each matrix to re + i·im.
    void ClearZone(TPVMask& mask, float re, float im);
    /// The real and imaginary part at (x, y) of each matrix present in the order red, green, blue, grey; null for a
    /// matrix that is absent or a position outside the square.
    struct PartAddresses {
        std::array<float*, 4> Re{};
        std::array<float*, 4> Im{};
    };
    void GetComplexAt(int x, int y, PartAddresses& parts);

    /// The preview's size: a third of the longer side, at least 128, the other side in proportion.
    static void CalcPreviewSize(int width, int height, int& newWidth, int& newHeight);
    /// The smallest power of two not below the larger of a and b; 1 when that is 0 or less.
    static void FFTSizeFor(int a, int b, int& n);

    int GetKind() const { return kind_; }
    int N() const { return n_; }
    int X0() const { return x0_; }
    int Y0() const { return y0_; }
    int PictureWidth() const { return width_; }
    int PictureHeight() const { return height_; }
    bool Busy() const { return busy_; }
    bool HasChannel(int channel) const { return static_cast<bool>(matrices_[channel]); }

    /// Reports the progress of the transforms, with this object as the sender.
    TPVProgressEvent OnProgress;

private:
    struct FreeMatrix {
        void operator()(std::complex<float>* data) const;
    };
    using Matrix = std::unique_ptr<std::complex<float>[], FreeMatrix>;

    static Matrix NewMatrix(int n);
    /// The channels of the kind, in their order of work.
    std::array<int, 3> Channels(int& count) const;
    /// The 2-D transform of an N × N matrix in place, scaled by 1/N; sign -1 forward, +1 back.
    void Transform(std::complex<float>* data, int sign);
    void ForwardChannel(std::complex<float>* data);

    int kind_ = kNone;
    int n_ = 0;
    int x0_ = 0;
    int y0_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool busy_ = false;
    std::array<Matrix, 4> matrices_;
    // The progress of the running transform: its passes and the one under way.
    int passCount_ = 1;
    int passIndex_ = 0;
};
