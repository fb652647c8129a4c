/*
 * Keeps the count of the smooth drawing's users in the settings of the current library context,
 * and holds pens and brushes whose setters pass one value on to two drawing back ends. A setter
 * stores the value in the object's own field first, since the smooth handle is built from those
 * fields, then updates the handle if the smooth drawing is enabled, then the wrapped pen or brush
 * if there is one. The pen edits its existing handle in place, while the brush builds a new one at
 * each change.
 */
#include "imaging/drawing_canvas.h"
#include "imaging/global_settings.h"
#include "imaging/library_context.h"

// The smooth drawing's users, and the pen and brush that keep their settings both for the wrapped canvas and for the
// smooth drawing.

void GdiPlusStartupRef()
{
    TPVPictavoGlobalSettings& settings = CurrentLibraryContext().Settings();
    // The user is counted even when nothing is started, so that each GdiPlusShutdownRef has a
    // matching count to take off.
    ++settings.GdiPlusUsers;
    if (settings.GdiPlusStarted || !settings.UseGdiPlus)
        return;
    // The anti-aliasing painter is part of the platform's graphics, so starting it cannot fail.
    settings.GdiPlusStarted = true;
}

bool GdiPlusShutdownRef()
{
    TPVPictavoGlobalSettings& settings = CurrentLibraryContext().Settings();
    --settings.GdiPlusUsers;
    // With two users, the first release leaves a count of 1 and returns true; the second reaches
    // 0, stops the drawing and returns false.
    if (settings.GdiPlusStarted && settings.GdiPlusUsers <= 0)
        settings.GdiPlusStarted = false;
    return settings.GdiPlusStarted;
}

bool GdiPlusLoaded()
{
    return CurrentLibraryContext().Settings().GdiPlusStarted;
}

bool GdiPlusEnabled()
{
    // Both flags are read at every call, so clearing UseGdiPlus disables the smooth drawing at
    // once, even while users still hold it started.
    return CurrentLibraryContext().Settings().UseGdiPlus && GdiPlusLoaded();
}

// Pen

TPVPen::TPVPen(RasterPen* vclPen) : vclPen_(vclPen)
{
    if (vclPen_) {
        color_ = vclPen_->Color;
        width_ = static_cast<float>(vclPen_->Width);
        style_ = vclPen_->Style;
    }
    if (GdiPlusEnabled())
        RecreateHandle();
}

std::uint32_t TPVPen::GetARGB() const
{
    // Only the result gets alpha 0; alpha_ itself is kept, so a pen with alpha 128 that goes to
    // psClear and back to psSolid has 128 again.
    return TColorToARGB(color_, style_ == psClear ? 0 : alpha_);
}

void TPVPen::RecreateHandle()
{
    // The pen must exist before the Apply methods run, as they dereference handle_ without a
    // check.
    handle_.emplace();
    handle_->setWidthF(width_);
    // Qt's default square cap would lengthen every dash by half a pen width at both ends and so
    // close the one-width gaps.
    handle_->setCapStyle(Qt::FlatCap);
    handle_->setMiterLimit(10);
    ApplyColor();
    ApplyDashes();
    ApplyLineJoin();
}

bool TPVPen::SmoothHandle() const
{
    return handle_ && GdiPlusEnabled();
}

void TPVPen::ApplyColor()
{
    handle_->setColor(QColor::fromRgba(GetARGB()));
}

void TPVPen::ApplyDashes()
{
    // The dash lengths, in pen widths, that smooth pens have always used.
    switch (style_) {
    // Qt measures the pattern in pen widths: at width 2, psDash draws 6 pixels and skips 2.
    case psDash: handle_->setDashPattern({3, 1}); break;
    case psDot: handle_->setDashPattern({1, 1}); break;
    case psDashDot: handle_->setDashPattern({3, 1, 1, 1}); break;
    case psDashDotDot: handle_->setDashPattern({3, 1, 1, 1, 1, 1}); break;
    // psClear lands here too and stays invisible through its alpha of 0.
    default: handle_->setStyle(Qt::SolidLine); break;
    }
}

void TPVPen::SetColor(TColor color)
{
    color_ = color;
    if (SmoothHandle())
        ApplyColor();
    if (vclPen_)
        vclPen_->Color = color;
}

void TPVPen::SetAlpha(std::uint8_t alpha)
{
    alpha_ = alpha;
    if (SmoothHandle())
        ApplyColor();
}

void TPVPen::SetWidth(float width)
{
    width_ = width;
    if (SmoothHandle())
        handle_->setWidthF(width);
    // The cast drops the fraction: 2.7 gives the wrapped pen 2, and 0.5 gives it 0.
    if (vclPen_)
        vclPen_->Width = static_cast<int>(width);
}

void TPVPen::SetStyle(PenStyle style)
{
    style_ = style;
    // The colour follows every change of style: psClear makes it transparent, and any other style makes it visible
    // again.
    if (SmoothHandle()) {
        ApplyColor();
        ApplyDashes();
    }
    if (vclPen_)
        vclPen_->Style = style;
}

void TPVPen::SetMode(PenMode mode)
{
    if (vclPen_)
        vclPen_->Mode = mode;
}

void TPVPen::SetLineJoin(TPVLineJoin join)
{
    lineJoin_ = join;
    if (SmoothHandle())
        ApplyLineJoin();
}

void TPVPen::ApplyLineJoin()
{
    switch (lineJoin_) {
    case LineJoinBevel: handle_->setJoinStyle(Qt::BevelJoin); break;
    case LineJoinRound: handle_->setJoinStyle(Qt::RoundJoin); break;
    case LineJoinMiterClipped: handle_->setJoinStyle(Qt::SvgMiterJoin); break;
    default: handle_->setJoinStyle(Qt::MiterJoin); break;
    }
}

void TPVPen::SetHandle(const RasterPen& pen)
{
    // The settings are copied, so the caller keeps its pen; a later SetColor, SetWidth or SetStyle
    // overwrites just that one setting of the copy.
    if (vclPen_)
        *vclPen_ = pen;
}

// Brush

namespace {

std::optional<Qt::BrushStyle> HatchFor(BrushStyle style)
{
    switch (style) {
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    default: return std::nullopt;
    }
}

}  // namespace

TPVBrush::TPVBrush(RasterBrush* vclBrush) : vclBrush_(vclBrush)
{
    if (vclBrush_) {
        color_ = vclBrush_->Color;
        style_ = vclBrush_->Style;
    }
    if (GdiPlusEnabled())
        RecreateHandle();
}

std::uint32_t TPVBrush::GetARGB() const
{
    return TColorToARGB(color_, style_ == bsClear ? 0 : alpha_);
}

void TPVBrush::RecreateHandle()
{
    const QColor colour = QColor::fromRgba(GetARGB());
    if (style_ == bsSolid || style_ == bsClear)
        handle_ = SmoothBrush{.Fill = QBrush(colour), .Background = Qt::transparent};
    else if (const auto hatch = HatchFor(style_))
        handle_ = SmoothBrush{.Fill = QBrush(colour, *hatch),
                              .Background = QColor::fromRgba(TColorToARGB(BackColor, BackAlpha))};
    else
        handle_.reset();
}

void TPVBrush::Renew()
{
    // Unlike the pen's setters, this also gives a handle to a brush that had none, and it picks up
    // changes made to BackColor and BackAlpha.
    if (GdiPlusEnabled())
        RecreateHandle();
}

void TPVBrush::SetColor(TColor color)
{
    color_ = color;
    Renew();
    if (vclBrush_)
        vclBrush_->Color = color;
}

void TPVBrush::SetAlpha(std::uint8_t alpha)
{
    alpha_ = alpha;
    Renew();
}

void TPVBrush::SetStyle(BrushStyle style)
{
    style_ = style;
    Renew();
    if (vclBrush_)
        vclBrush_->Style = style;
}
