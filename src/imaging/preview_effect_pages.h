#pragma once

#include "imaging/colour_helpers.h"
#include "imaging/progress_record.h"

#include <QPoint>
#include <QString>

#include <optional>
#include <vector>

class TIPDialogParams;
class TPictavoProc;
class TPVBitmap;
class TPVFtImage;
class TPVMask;

// What the preview dialog's wave, morph, rotate, FFT, gamma, sharpen, resize and soft-shadow pages keep and do,
// without their windows: each page's current settings, read from and written back into the dialog's kept settings,
// the rules by which its controls follow one another, the operation it applies to the preview or to the source, and
// the line that describes the applied operation in the component's history.
//
// A page applies through the component of the view whose picture it changes (the preview's or the source's). On the
// preview it reports no progress and scales what is measured in pixels to the source view's zoom, since the preview
// shows the source at that zoom; on the source it reports to the progress given, also from the operations of the
// view's component, whose own progress event is lent the given one meanwhile.

/// How a page applies: to the preview (with the source view's zoom in per cent) or to the source picture.
struct TPreviewApplication {
    bool Preview = true;
    double Zoom = 100;
    /// Used on the source only.
    ProgressRec Progress;
};

/// A number as the pages write it: the shortest text of up to 15 significant digits, in the current locale.
QString PreviewFloatText(double value);

// ---- Wave

struct TWavePageSettings {
    int Amplitude = 10;
    int WaveLength = 10;
    int Phase = 0;
    bool Reflective = false;

    friend bool operator==(const TWavePageSettings&, const TWavePageSettings&) = default;
    static TWavePageSettings FromParams(const TIPDialogParams& params);
    void ToParams(TIPDialogParams& params) const;
    /// "Wave amplitude length phase reflective".
    QString Description() const;
    /// The waves over the whole picture; on the preview amplitude and wave length scaled by the zoom.
    void Apply(TPictavoProc& proc, const TPreviewApplication& how) const;
};

// ---- Morph filters

struct TMorphPageSettings {
    /// The list's row: 0 maximum, 1 minimum, 2 opening, 3 closing.
    int Filter = 0;
    int WindowSize = 1;

    friend bool operator==(const TMorphPageSettings&, const TMorphPageSettings&) = default;
    static TMorphPageSettings FromParams(const TIPDialogParams& params);
    void ToParams(TIPDialogParams& params) const;
    /// "Morph size filter".
    QString Description() const;
    void Apply(TPictavoProc& proc, const TPreviewApplication& how) const;
};

// ---- Rotate

/// The rotate page's angle with its track bar (hundredths of a degree) and its edit, which follow each other: the
/// track bar gives whole degrees, and the edit moves the track bar, so that a typed 12.6 turns by 13 and then reads 13.
class TRotatePageModel {
public:
    double Angle = 0;
    bool FlipHorizontal = false;
    bool FlipVertical = false;
    /// The colour of the corners that a turn uncovers.
    TColor Background = 0;

    void Load(const TIPDialogParams& params);
    void Save(TIPDialogParams& params) const;
    /// The track bar's position for the loaded angle.
    int TrackBarPosition() const;
    /// The track bar moved to position: true when the angle changed (to whole degrees); the edit then shows EditText.
    bool TrackBarChanged(int position);
    /// The edit's text changed: the position to move the track bar to when its number differs from the angle.
    std::optional<int> EditChanged(const QString& text) const;
    QString EditText() const;
    /// Whether the background colour and its label show for the edit's text: not when the view shows an alpha
    /// channel that the picture has (the uncovered corners are then transparent), else for a turn that is not a
    /// multiple of 90 degrees.
    static bool BackgroundShows(const QString& editText, bool alphaShown);
    /// The flips, then the turn (on the preview with anti-alias mode 1, on the source with the settings' own); the
    /// description "Rotate angle" with " Flip Horizontal" and " Flip Vertical" added.
    QString Apply(TPictavoProc& proc, const TPreviewApplication& how) const;
};

// ---- FFT

/// The side of the square transform that the page shows for a source picture: that of its preview size.
int FftSpectrumSize(int sourceWidth, int sourceHeight);
/// Transforms a copy of the source reduced to the preview size (the settings' default resampling filter), grey or
/// colour.
void BuildFftPreviewTransform(TPVFtImage& transform, TPVBitmap& source, bool grey);
/// The preview: the spectrum with the zone under the spectrum's mask cleared goes into spectrumProc's picture, and
/// the picture transformed back into previewProc's; the transform itself stays as it was. A null or empty mask
/// clears nothing.
void ApplyFftPreview(TPVFtImage& transform, TPVMask* spectrumMask, TPictavoProc& spectrumProc,
                     TPictavoProc& previewProc);
/// The source: the whole picture is transformed, the zone under the spectrum's mask (scaled from the spectrum's side
/// to this transform's) cleared, and the picture becomes the transform back. Without a zone every channel comes back
/// stretched to 0 .. 255.
void ApplyFftToSource(TPictavoProc& sourceProc, TPVMask* spectrumMask, bool grey, const ProgressRec& progress);
/// "FFT  GRAYSCALE  (l,t,r,b)" or "FFT  RGB  (l,t,r,b)", the mask's bounds, -1 each without a zone.
QString FftDescription(bool grey, TPVMask* spectrumMask);

// ---- Gamma Correction

/// The curve's 256 points on a picture of width × height.
std::vector<QPoint> GammaCurvePoints(double gamma, int width, int height);
/// The picture becomes width × height of grey 208 with the curve drawn in black.
void DrawGammaCurve(TPVBitmap& picture, int width, int height, double gamma);
/// The track bar's position (tenths) for a gamma.
int GammaTrackBarPosition(double gamma);
/// The channels (1 red, 2 green, 4 blue) corrected by position / 10; the description "GammaCorrection g RGB".
QString ApplyGammaPage(TPictavoProc& proc, int position, int channels, const TPreviewApplication& how);

// ---- Sharpen

struct TSharpenPageSettings {
    int Amount = 1;
    int WindowSize = 4;

    friend bool operator==(const TSharpenPageSettings&, const TSharpenPageSettings&) = default;
    static TSharpenPageSettings FromParams(const TIPDialogParams& params);
    void ToParams(TIPDialogParams& params) const;
    /// "Sharpen amount size".
    QString Description() const;
    void Apply(TPictavoProc& proc, const TPreviewApplication& how) const;
};

// ---- Resize

/// The resize page's four edits, each recomputing the others; the texts are those of the edits.
class TResizePageModel {
public:
    int OldWidth = 0;
    int OldHeight = 0;
    QString NewWidth;
    QString NewHeight;
    QString WidthPercent;
    QString HeightPercent;
    bool MaintainAspect = true;
    /// The percentage kept between dialogs.
    int Percent = 50;

    /// The source's size, and both percentages at the kept one with the new sizes they give.
    void Load(const TIPDialogParams& params, int sourceWidth, int sourceHeight);
    void Save(TIPDialogParams& params) const;
    /// After the user edited that text (the aspect box's click counts as editing the new width).
    void NewWidthEdited();
    void NewHeightEdited();
    void WidthPercentEdited();
    void HeightPercentEdited();
    /// Resamples to the new size (the height in proportion with the aspect kept); nothing, and an empty description,
    /// when it is the source's own size.
    QString Apply(TPictavoProc& proc, const TPreviewApplication& how) const;

private:
    void SidesFromPercent(double p, bool width);
    void PercentFromSide(bool width);
};

// ---- Soft Shadow

/// The rows of the position box; the values are stored as its rows.
enum TShadowPosition {
    kShadowTopLeft = 0,
    kShadowTopRight = 1,
    kShadowBottomLeft = 2,
    kShadowBottomRight = 3,
    kShadowGlow = 4
};

struct TShadowPageSettings {
    int Radius = 3;
    /// 0 for a glow all round.
    int Offset = 3;
    TShadowPosition Position = kShadowBottomRight;
    TColor Color = 0;

    /// A kept offset of 0 is the glow, shown with 3 in the offset edit.
    static TShadowPageSettings FromParams(const TIPDialogParams& params);
    void ToParams(TIPDialogParams& params) const;
    /// The offset the edit shows for the kept settings.
    int EditOffset() const { return Offset == 0 ? 3 : Offset; }
    /// The settings from the controls: radius and offset texts (3 when not a number), the position.
    void FromControls(const QString& radius, const QString& offset, TShadowPosition position);
    void Offsets(int& offsetX, int& offsetY) const;
    /// The shadow, only when the view's alpha channel is on; the description "Add Soft Shadow radius offset", or
    /// empty when nothing was applied.
    QString Apply(TPictavoProc& proc, bool alphaOn, const TPreviewApplication& how) const;
};
