// The processing component's colour adjustments, equalisation, gamma correction and histograms.

#include "imaging/bitmap.h"
#include "imaging/colour_adjustments.h"
#include "imaging/fill_gamma_channels.h"
#include "imaging/processing_component.h"
#include "imaging/selection_mask.h"

#include <QPoint>

#include <span>

namespace {

// Bit n stands for the format of value n, so the 16-bit set has room for values 0 to 15 only.
constexpr std::uint16_t Formats(std::initializer_list<TPVPixelFormat> formats)
{
    std::uint16_t set = 0;
    for (const TPVPixelFormat format : formats)
        set |= static_cast<std::uint16_t>(1u << format);
    return set;
}

}  // namespace

void TPictavoProc::ConvertToGray()
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    TPVBitmap* picture = nullptr;
    TPVMask* mask = nullptr;
    // Where a mask covers part of the picture, the work is done on a copy of the mask's box and
    // the rectangle counts from its corner: columns 10 to 19 become x1 = 0, x2 = 10. A refusal
    // sends no finishing events, though an undo step may already be stored.
    if (!BeginImageProcessing(Formats({pv24RGB}), x1, y1, x2, y2, QStringLiteral("ConvertToGray"), picture, mask))
        return;
    ConvertRectToGray(*picture, x1, y1, x2, y2, ProgressEvent(), this);
    // Writes a masked copy back and frees it, so the pointer must not be used after this; the
    // finishing events then find the result in place.
    EndImageProcessing(picture, mask);
    DoFinishWork();
}

void TPictavoProc::HSVvar(int hueShift, int satShift, int valShift)
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    TPVBitmap* picture = nullptr;
    TPVMask* mask = nullptr;
    const QString caption = QStringLiteral("HSVvar %1, %2, %3").arg(hueShift).arg(satShift).arg(valShift);
    if (!BeginImageProcessing(Formats({pv24RGB}), x1, y1, x2, y2, caption, picture, mask))
        return;
    HSVShift(*picture, hueShift, satShift, valShift, x1, y1, x2, y2, ProgressEvent(), this);
    EndImageProcessing(picture, mask);
    DoFinishWork();
}

void TPictavoProc::HistAutoEqualize()
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    TPVBitmap* picture = nullptr;
    TPVMask* mask = nullptr;
    if (!BeginImageProcessing(Formats({pv24RGB}), x1, y1, x2, y2, QStringLiteral("HistAutoEqualize"), picture, mask))
        return;
    HistAutoEqualizeRect(*picture, x1, y1, x2, y2, ProgressEvent(), this);
    EndImageProcessing(picture, mask);
    DoFinishWork();
}

void TPictavoProc::GammaCorrect(double gamma, int channels)
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    TPVBitmap* picture = nullptr;
    TPVMask* mask = nullptr;
    if (!BeginImageProcessing(Formats({pv24RGB, pvRGB48}), x1, y1, x2, y2, QStringLiteral("GammaCorrect"), picture,
                              mask))
        return;
    // The format is read only now because the frame may have converted the picture on the way in.
    // The gamma calls take no rectangle and work on the bitmap they are given.
    if (picture->GetPixelFormat() == pvRGB48)
        GammaCorrect48(*picture, channels, this, ProgressEvent(), gamma);
    else
        GammaCorrect24(*picture, channels, this, ProgressEvent(), gamma);
    EndImageProcessing(picture, mask);
    DoFinishWork();
}

void TPictavoProc::GetHistogram(TPVHistogram& histogram)
{
    // Reading needs no undo step, write-back or finishing events, so the frame is bypassed. On
    // failure the histogram stays as the caller passed it.
    if (!MakeConsistentBitmap(Formats({pv8g, pv16g, pv24RGB})))
        return;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::span<const QPoint> points;
    int count = 0;
    TPVMask* mask = nullptr;
    // The answer can be ignored: without a selection the rectangle is the whole picture, and the
    // mask may be null.
    GetReSel(x1, y1, x2, y2, points, count, mask);
    CalcHistogram(*WorkBitmap(), x1, y1, x2, y2, mask, histogram);
}
