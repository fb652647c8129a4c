/*
 * Turns the settings of the preview dialog's effect pages into changes of a component's picture
 * and words the history line for each. Settings come from the kept parameters or the controls'
 * texts, and are then applied to the preview or the source. Wave, morph and sharpen edit the
 * 24-bit work bitmap directly and then call Update; rotate, gamma, resize and shadow call the
 * component's own operations under a lent progress event. The FFT functions go through a transform
 * object, clearing the masked zone before the way back. The rotate and resize models also keep
 * their controls in step.
 */
#include "imaging/preview_effect_pages.h"

#include "imaging/bitmap.h"
#include "imaging/fourier_image.h"
#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/morph_filter.h"
#include "imaging/number_helpers.h"
#include "imaging/picture_effects.h"
#include "imaging/preview_dialog_params.h"
#include "imaging/processing_component.h"
#include "imaging/raster_canvas.h"
#include "imaging/resample_to_size.h"
#include "imaging/selection_mask.h"
#include "imaging/sharpen_crop_corners.h"
#include "imaging/text_helpers.h"

#include <QLocale>

#include <cmath>
#include <memory>

namespace {

constexpr std::uint16_t kOnly24Bits = 1u << pv24RGB;

// The settings of the processed picture's context; the current context's while the component holds no picture.
const TPVPictavoGlobalSettings& SettingsOf(const TPictavoProc& proc)
{
    // The picture's own context is asked first, so that filters and anti-aliasing follow the
    // settings the picture belongs to.
    const TPVBitmap* work = proc.WorkBitmap();
    return (work ? work->LibraryContext() : CurrentLibraryContext()).Settings();
}

/// The view's picture as 24 bits, or null when there is none.
TPVBitmap* Picture24(TPictavoProc& proc)
{
    // A failed conversion or an empty picture gives null, on which the callers here return before
    // any progress is reported.
    if (!proc.MakeConsistentBitmap(kOnly24Bits))
        return nullptr;
    TPVBitmap* picture = proc.WorkBitmap();
    return picture != nullptr && !picture->IsEmpty() ? picture : nullptr;
}

// A preview gets an empty record, so the effects have no event to call even when the caller filled
// in Progress.
ProgressRec ProgressOf(const TPreviewApplication& how)
{
    return how.Preview ? ProgressRec{} : how.Progress;
}

/// A length in source pixels as the preview shows it.
int Scaled(int value, const TPreviewApplication& how)
{
    // The cast drops the fraction: at a zoom of 25, 10 pixels become 2 and 3 pixels become 0.
    return how.Preview ? static_cast<int>(value * how.Zoom / 100) : value;
}

/// Lends the component the progress of a final application while an operation of the component runs.
class LentProgress {
public:
    // The component's event is copied in the initialiser list, before the body overwrites it. The
    // application record is read only here, so a temporary may be passed, but the component must
    // outlive this object.
    LentProgress(TPictavoProc& proc, const TPreviewApplication& how) : proc_(proc), own_(proc.OnProgress)
    {
        if (!how.Preview)
            proc_.OnProgress = how.Progress.OnProgress;
    }
    // Being in the destructor, this also runs on early returns and exceptions, so the component is
    // not left with an event that belongs to the dialog.
    ~LentProgress() { proc_.OnProgress = own_; }
    // A copy would put the old event back at its own end, while the original might still be
    // lending.
    LentProgress(const LentProgress&) = delete;
    LentProgress& operator=(const LentProgress&) = delete;

private:
    TPictavoProc& proc_;
    TPVProgressEvent own_;
};

/// The text as a number, in the current locale or with a point.
std::optional<double> ParseNumber(const QString& text)
{
    bool ok = false;
    // The locale has the first say: where it writes a decimal comma, "12,5" is read here as 12.5.
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    if (ok)
        return value;
    const double dotted = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(dotted) : std::nullopt;
}

}  // namespace

QString PreviewFloatText(double value)
{
    // Fifteen significant digits hide binary rounding: the sum of 0.1 and 0.2 is written as 0.3.
    return FloatToStrFWrap(value, TFloatFormat::General, 15, 0);
}

// ---- Wave

TWavePageSettings TWavePageSettings::FromParams(const TIPDialogParams& params)
{
    // A kept value other than 0 counts as reflective, and ToParams writes it back as 1.
    return {.Amplitude = params.WAVE_AMPLITUDE,
            .WaveLength = params.WAVE_WAVELENGTH,
            .Phase = params.WAVE_PHASE,
            .Reflective = params.WAVE_REFLECT != 0};
}

void TWavePageSettings::ToParams(TIPDialogParams& params) const
{
    params.WAVE_AMPLITUDE = Amplitude;
    params.WAVE_WAVELENGTH = WaveLength;
    params.WAVE_PHASE = Phase;
    params.WAVE_REFLECT = Reflective ? 1 : 0;
}

QString TWavePageSettings::Description() const
{
    // Uses the unscaled settings, so the line does not depend on the preview's zoom; the defaults
    // give "Wave 10 10 0 0".
    return QStringLiteral("Wave %1 %2 %3 %4").arg(Amplitude).arg(WaveLength).arg(Phase).arg(Reflective ? 1 : 0);
}

void TWavePageSettings::Apply(TPictavoProc& proc, const TPreviewApplication& how) const
{
    TPVBitmap* picture = Picture24(proc);
    if (picture == nullptr)
        return;
    // Only the two lengths follow the zoom: at 50 an amplitude of 10 becomes 5, while the phase
    // goes through unchanged.
    WaveEffect(*picture, Scaled(Amplitude, how), Scaled(WaveLength, how), Phase, Reflective, ProgressOf(how));
    // The effect changed the bitmap itself and not through an operation of the component, so the
    // component has to be told afterwards.
    proc.Update();
    // The component's operations end on 100 as well, which a progress bar needs to show the work done.
    if (!how.Preview)
        how.Progress.Report(100);
}

// ---- Morph filters

TMorphPageSettings TMorphPageSettings::FromParams(const TIPDialogParams& params)
{
    return {.Filter = params.MORPH_FILTER, .WindowSize = params.MORPH_WINSIZE};
}

void TMorphPageSettings::ToParams(TIPDialogParams& params) const
{
    params.MORPH_FILTER = Filter;
    params.MORPH_WINSIZE = WindowSize;
}

QString TMorphPageSettings::Description() const
{
    // The window size comes first, unlike the order of the fields: filter 2 with size 3 gives
    // "Morph 3 2".
    return QStringLiteral("Morph %1 %2").arg(WindowSize).arg(Filter);
}

void TMorphPageSettings::Apply(TPictavoProc& proc, const TPreviewApplication& how) const
{
    TPVBitmap* picture = Picture24(proc);
    if (picture == nullptr)
        return;
    const ProgressRec progress = ProgressOf(how);
    MorphFilter(*picture, WindowSize, Filter, 0, 0, picture->GetWidth(), picture->GetHeight(), progress.OnProgress,
                progress.Sender);
    proc.Update();
    // The component's operations end on 100 as well, which a progress bar needs to show the work done.
    if (!how.Preview)
        how.Progress.Report(100);
}

// ---- Rotate

void TRotatePageModel::Load(const TIPDialogParams& params)
{
    // Only the angle is kept between dialogs. The flips are cleared so that an earlier use does
    // not mirror the next picture.
    Angle = params.ROTATE_ANGLE;
    FlipHorizontal = false;
    FlipVertical = false;
}

void TRotatePageModel::Save(TIPDialogParams& params) const
{
    params.ROTATE_ANGLE = Angle;
}

int TRotatePageModel::TrackBarPosition() const
{
    return static_cast<int>(Angle * 100);
}

bool TRotatePageModel::TrackBarChanged(int position)
{
    const double a = position / 100.0;
    // Part of what ends the exchange between bar and edit: position 1300 with an angle of 13
    // changes nothing.
    if (a == Angle)
        return false;
    // Position 1260 stands for 12.6 and becomes 13. The bar is not moved back here, so it may stay
    // between whole degrees while the angle does not.
    Angle = static_cast<double>(Round(a));
    return true;
}

std::optional<int> TRotatePageModel::EditChanged(const QString& text) const
{
    // Text that is not a number counts as 0, so emptying the edit sends the bar to 0 unless the
    // angle is 0 already.
    const double value = ParseNumber(text).value_or(0);
    // Once the edit has been rewritten from the angle, its number equals the angle and no position
    // is returned; without this test the two controls would keep setting each other.
    if (value == Angle)
        return std::nullopt;
    return static_cast<int>(value * 100);
}

QString TRotatePageModel::EditText() const
{
    return PreviewFloatText(Angle);
}

bool TRotatePageModel::BackgroundShows(const QString& editText, bool alphaShown)
{
    if (alphaShown)
        return false;
    // Rounded as the track bar rounds: 89.6 counts as 90 and hides the colour, while 45 shows it.
    // Unreadable text counts as 0 and hides it too.
    return Round(ParseNumber(editText).value_or(0)) % 90 != 0;
}

QString TRotatePageModel::Apply(TPictavoProc& proc, const TPreviewApplication& how) const
{
    const LentProgress progress(proc, how);
    // The angle is written even when it is 0, so a flip alone reads "Rotate 0 Flip Horizontal".
    QString description = QStringLiteral("Rotate ") + PreviewFloatText(Angle);
    // The flips must stay ahead of the turn: with one flip set, swapping the two steps would turn
    // the picture the other way.
    if (FlipHorizontal) {
        proc.Flip(0);
        description += QStringLiteral(" Flip Horizontal");
    }
    if (FlipVertical) {
        proc.Flip(1);
        description += QStringLiteral(" Flip Vertical");
    }
    if (Angle != 0) {
        const int mode = how.Preview ? 1 : SettingsOf(proc).DefaultRotateAntialias;
        proc.Rotate(Angle, static_cast<std::uint8_t>(mode), Background);
    }
    return description;
}

// ---- FFT

int FftSpectrumSize(int sourceWidth, int sourceHeight)
{
    int width = 0;
    int height = 0;
    // BuildFftPreviewTransform starts from the same preview size; change the two together, or this
    // side no longer fits the transform shown.
    TPVFtImage::CalcPreviewSize(sourceWidth, sourceHeight, width, height);
    int n = 1;
    TPVFtImage::FFTSizeFor(width, height, n);
    return n;
}

void BuildFftPreviewTransform(TPVFtImage& transform, TPVBitmap& source, bool grey)
{
    // An empty source, like a failed resampling below, leaves the transform as the caller passed
    // it.
    if (source.IsEmpty())
        return;
    int width = 0;
    int height = 0;
    TPVFtImage::CalcPreviewSize(source.GetWidth(), source.GetHeight(), width, height);
    TPVBitmap reduced;
    if (!ResampleBitmapTo(source, reduced, width, height, source.LibraryContext().Settings().DefaultResampleFilter,
                          false, {}, nullptr))
        return;
    // The reduced copy is converted, so the source keeps its own pixel format.
    if (reduced.GetPixelFormat() != pv24RGB)
        reduced.ChangePixelFormat(pv24RGB);
    transform.BuildFT(reduced, grey ? TPVFtImage::kGrey : TPVFtImage::kColour);
}

void ApplyFftPreview(TPVFtImage& transform, TPVMask* spectrumMask, TPictavoProc& spectrumProc,
                     TPictavoProc& previewProc)
{
    if (transform.GetKind() == TPVFtImage::kNone)
        return;
    // ClearZone works on the transform in place, so a copy is taken before it and put back at the
    // end. Otherwise the zones of successive previews would add up, and a smaller mask could not
    // bring frequencies back.
    TPVFtImage kept;
    kept.Assign(transform);
    if (spectrumMask != nullptr && !spectrumMask->IsEmpty())
        transform.ClearZone(*spectrumMask, 0, 0);
    // Both views are fed from the cleared transform, so these calls must come before the restore.
    spectrumProc.FTDisplayFrom(transform);
    previewProc.FTConvertFrom(transform);
    transform.Assign(kept);
}

void ApplyFftToSource(TPictavoProc& sourceProc, TPVMask* spectrumMask, bool grey, const ProgressRec& progress)
{
    TPVBitmap* picture = Picture24(sourceProc);
    if (picture == nullptr)
        return;
    TPVFtImage transform;
    transform.OnProgress = progress.OnProgress;
    // Both the transform and the component report here: the forward step through the transform's
    // own event, the way back through the lent one. Preview is false so that the event really is
    // lent.
    const LentProgress lent(sourceProc, {.Preview = false, .Progress = progress});
    transform.BuildFT(*picture, grey ? TPVFtImage::kGrey : TPVFtImage::kColour);
    if (transform.GetKind() == TPVFtImage::kNone)
        return;
    if (spectrumMask != nullptr && !spectrumMask->IsEmpty() && spectrumMask->Width > 0) {
        // The zone was drawn on the preview's spectrum; the source's transform is larger or smaller by the ratio of
        // the two sides, which the mask's scale follows.
        auto scaled = spectrumMask->CreateResized(transform.N(), transform.N());
        // The bounds are brought up to date before the resized mask is used. With a spectrum side
        // of 256 and a transform side of 1024, a zone edge at 64 lands near 256.
        scaled->RecalcBounds();
        if (!scaled->IsEmpty())
            transform.ClearZone(*scaled, 0, 0);
    }
    sourceProc.FTConvertFrom(transform);
}

QString FftDescription(bool grey, TPVMask* spectrumMask)
{
    int left = -1;
    int top = -1;
    int right = -1;
    int bottom = -1;
    if (spectrumMask != nullptr && !spectrumMask->IsEmpty()) {
        left = spectrumMask->X1;
        top = spectrumMask->Y1;
        right = spectrumMask->X2;
        bottom = spectrumMask->Y2;
    }
    return QStringLiteral("FFT ") + (grey ? QStringLiteral(" GRAYSCALE ") : QStringLiteral(" RGB ")) +
           QStringLiteral(" (%1,%2,%3,%4)").arg(left).arg(top).arg(right).arg(bottom);
}

// ---- Gamma Correction

std::vector<QPoint> GammaCurvePoints(double gamma, int width, int height)
{
    std::vector<QPoint> points;
    points.reserve(256);
    for (int i = 0; i < 256; ++i) {
        // With a gamma of 2, i = 64 gives the square root of 64 / 255 times 255, about 127.75, and
        // so v = 128.
        const int v = IntClamp(static_cast<int>(Round(std::pow(i / 255.0, 1 / gamma) * 255)), 0, 255);
        // On a picture of 100 by 100 that point lies at x = 25, y = 49. The clamp matters at the
        // ends: i = 255 would give x = 100, one past the last column, and v = 0 does the same to
        // y.
        const int x = IntClamp(static_cast<int>(i / 255.0 * width), 0, IntMax(width - 1, 0));
        const int y = IntClamp(static_cast<int>((255 - v) / 255.0 * height), 0, IntMax(height - 1, 0));
        points.emplace_back(x, y);
    }
    return points;
}

void DrawGammaCurve(TPVBitmap& picture, int width, int height, double gamma)
{
    // A gamma of 0 would divide by zero in GammaCurvePoints.
    if (width < 1 || height < 1 || gamma <= 0)
        return;
    if (!picture.Allocate(width, height, pv24RGB))
        return;
    picture.Fill(static_cast<double>(0xD0D0D0));
    RasterCanvas* canvas = picture.GetCanvas();
    // The picture is already resized and filled by now, so without a canvas it stays a plain grey
    // area.
    if (canvas == nullptr)
        return;
    picture.ApplyRowOrderTransform();
    const std::vector<QPoint> points = GammaCurvePoints(gamma, width, height);
    canvas->Pen = RasterPen{.Color = 0, .Width = 1, .Style = psSolid, .Mode = pmCopy};
    canvas->BeginDraw();
    canvas->Polyline(points.data(), static_cast<int>(points.size()));
    // The polyline leaves out its last point.
    canvas->SetPixel(points.back().x(), points.back().y(), 0);
    canvas->EndDraw();
}

int GammaTrackBarPosition(double gamma)
{
    // Anything below a tenth is dropped: 2.25 gives 22, which ApplyGammaPage reads as 2.2.
    return static_cast<int>(gamma * 10);
}

QString ApplyGammaPage(TPictavoProc& proc, int position, int channels, const TPreviewApplication& how)
{
    const double gamma = position / 10.0;
    {
        // The inner block ends the loan as soon as the correction is done.
        const LentProgress progress(proc, how);
        proc.GammaCorrect(gamma, channels);
    }
    QString description = QStringLiteral("GammaCorrection ") + PreviewFloatText(gamma) + QStringLiteral(" ");
    // The bits are tested one by one: position 22 with channels 5 gives "GammaCorrection 2.2 RB".
    if (channels & 1)
        description += QStringLiteral("R");
    if (channels & 2)
        description += QStringLiteral("G");
    if (channels & 4)
        description += QStringLiteral("B");
    return description;
}

// ---- Sharpen

TSharpenPageSettings TSharpenPageSettings::FromParams(const TIPDialogParams& params)
{
    return {.Amount = params.SHARPEN_SHARPEN, .WindowSize = params.SHARPEN_SIZE};
}

void TSharpenPageSettings::ToParams(TIPDialogParams& params) const
{
    params.SHARPEN_SHARPEN = Amount;
    params.SHARPEN_SIZE = WindowSize;
}

QString TSharpenPageSettings::Description() const
{
    return QStringLiteral("Sharpen %1 %2").arg(Amount).arg(WindowSize);
}

void TSharpenPageSettings::Apply(TPictavoProc& proc, const TPreviewApplication& how) const
{
    TPVBitmap* picture = Picture24(proc);
    if (picture == nullptr)
        return;
    const ProgressRec progress = ProgressOf(how);
    // Mind the argument order: window size before amount and height before width. The first two
    // are both int, so swapping them would still compile.
    SharpenRect(*picture, 0, 0, progress.Sender, progress.OnProgress, WindowSize, Amount, picture->GetHeight(),
                picture->GetWidth());
    proc.Update();
    // The component's operations end on 100 as well, which a progress bar needs to show the work done.
    if (!how.Preview)
        how.Progress.Report(100);
}

// ---- Resize

void TResizePageModel::Load(const TIPDialogParams& params, int sourceWidth, int sourceHeight)
{
    OldWidth = sourceWidth;
    OldHeight = sourceHeight;
    Percent = params.RESIZE_PERCENT;
    MaintainAspect = true;
    // Both percentages start alike and each side is worked out from its original: 640 by 480 at 25
    // per cent gives 160 by 120.
    WidthPercent = QString::number(Percent);
    SidesFromPercent(Percent, true);
    HeightPercent = QString::number(Percent);
    SidesFromPercent(Percent, false);
}

void TResizePageModel::Save(TIPDialogParams& params) const
{
    params.RESIZE_PERCENT = Percent;
}

void TResizePageModel::SidesFromPercent(double p, bool width)
{
    if (width)
        NewWidth = QString::number(Round(OldWidth * p / 100));
    else
        NewHeight = QString::number(Round(OldHeight * p / 100));
}

void TResizePageModel::PercentFromSide(bool width)
{
    // A reference to the edit's text, so the fallback below also replaces what the user typed.
    QString& side = width ? NewWidth : NewHeight;
    const int old = width ? OldWidth : OldHeight;
    const std::optional<double> value = ParseNumber(side);
    double p = 100;
    // Testing the old side first avoids a division by zero. Unreadable or negative input falls
    // back to the original side at 100 per cent, while 0 is accepted.
    if (value && old > 0 && *value / old * 100 >= 0) {
        p = *value / old * 100;
    } else {
        side = QString::number(old);
    }
    (width ? WidthPercent : HeightPercent) = QString::number(Round(p));
    if (MaintainAspect) {
        (width ? HeightPercent : WidthPercent) = QString::number(Round(p));
        // Passes the unrounded percentage on. From 800 by 600, a new width of 333 is 41.625 per
        // cent: both percentage edits read 42, but the height becomes 250, where 42 per cent would
        // give 252.
        SidesFromPercent(p, !width);
    }
    Percent = static_cast<int>(Round(p));
}

void TResizePageModel::NewWidthEdited()
{
    PercentFromSide(true);
}

void TResizePageModel::NewHeightEdited()
{
    PercentFromSide(false);
}

void TResizePageModel::WidthPercentEdited()
{
    // A valid text is left as typed; an unreadable or negative one is replaced by 100.
    const std::optional<double> value = ParseNumber(WidthPercent);
    double p = 100;
    if (value && *value >= 0)
        p = *value;
    else
        WidthPercent = QStringLiteral("100");
    SidesFromPercent(p, true);
    if (MaintainAspect) {
        HeightPercent = PreviewFloatText(p);
        SidesFromPercent(p, false);
    }
    // The sides use the exact percentage, but only a whole number is kept: 33.3 is stored as 33.
    Percent = static_cast<int>(Round(p));
}

void TResizePageModel::HeightPercentEdited()
{
    // Mirrors WidthPercentEdited with the sides exchanged, so a change to one rule belongs in
    // both.
    const std::optional<double> value = ParseNumber(HeightPercent);
    double p = 100;
    if (value && *value >= 0)
        p = *value;
    else
        HeightPercent = QStringLiteral("100");
    SidesFromPercent(p, false);
    if (MaintainAspect) {
        WidthPercent = PreviewFloatText(p);
        SidesFromPercent(p, true);
    }
    Percent = static_cast<int>(Round(p));
}

QString TResizePageModel::Apply(TPictavoProc& proc, const TPreviewApplication& how) const
{
    const int w = StrToIntDefWrap(NewWidth, -1);
    int h = StrToIntDefWrap(NewHeight, -1);
    // Compared while h still holds the edit's height; after the aspect branch has set it to -1,
    // the source's own size would no longer be recognised.
    if (w == OldWidth && h == OldHeight)
        return {};
    QString description;
    if (MaintainAspect) {
        // A height of -1 leaves it to Resample to follow the width, so the description needs only
        // one percentage.
        h = -1;
        description = QStringLiteral("Resize ") + WidthPercent + QStringLiteral("%");
    } else {
        description =
            QStringLiteral("Resize ") + WidthPercent + QStringLiteral("% / ") + HeightPercent + QStringLiteral("%");
    }
    const TPVPictavoGlobalSettings& settings = SettingsOf(proc);
    const LentProgress progress(proc, how);
    proc.Resample(w, h, how.Preview ? settings.PreviewResampleFilter : settings.DefaultResampleFilter, false);
    return description;
}

// ---- Soft Shadow

TShadowPageSettings TShadowPageSettings::FromParams(const TIPDialogParams& params)
{
    TShadowPageSettings settings;
    settings.Radius = params.SHADOW_RADIUS;
    settings.Offset = params.SHADOW_OFFSET;
    // The parameters keep no position, only the glow as an offset of 0; any other choice comes
    // back as bottom right.
    settings.Position = params.SHADOW_OFFSET == 0 ? kShadowGlow : kShadowBottomRight;
    return settings;
}

void TShadowPageSettings::ToParams(TIPDialogParams& params) const
{
    params.SHADOW_RADIUS = Radius;
    params.SHADOW_OFFSET = Position == kShadowGlow ? 0 : Offset;
}

void TShadowPageSettings::FromControls(const QString& radius, const QString& offset, TShadowPosition position)
{
    Position = position;
    Radius = StrToIntDefWrap(radius, 3);
    // For a glow the offset text is ignored, whatever it holds.
    Offset = position == kShadowGlow ? 0 : StrToIntDefWrap(offset, 3);
}

void TShadowPageSettings::Offsets(int& offsetX, int& offsetY) const
{
    offsetX = 0;
    offsetY = 0;
    if (Position == kShadowGlow)
        return;
    const bool left = Position == kShadowTopLeft || Position == kShadowBottomLeft;
    const bool top = Position == kShadowTopLeft || Position == kShadowTopRight;
    // Positive offsets point right and down: an offset of 3 at the top right gives 3 and -3.
    offsetX = left ? -Offset : Offset;
    offsetY = top ? -Offset : Offset;
}

QString TShadowPageSettings::Apply(TPictavoProc& proc, bool alphaOn, const TPreviewApplication& how) const
{
    if (!alphaOn)
        return {};
    int offsetX = 0;
    int offsetY = 0;
    Offsets(offsetX, offsetY);
    // The loan lasts until the function returns, so the event is put back only after the
    // description is built.
    const LentProgress progress(proc, how);
    proc.AddSoftShadow(Radius, offsetX, offsetY, true, Color, 100);
    return QStringLiteral("Add Soft Shadow %1 %2").arg(Radius).arg(Position == kShadowGlow ? 0 : Offset);
}
