#pragma once

#include "imaging/colour_helpers.h"

#include <QWidget>

#include <functional>
#include <memory>

class RasterImage;

/// The colour picker of the preview dialog's pages: a square of every saturation (growing to the right) and value
/// (growing upwards) of one hue, a gap, and a bar of every hue (red at the bottom). A press or a drag in the square or
/// the bar chooses; the colour is published as hue 0 … 359 with saturation and value on the 0 … 99 scale of the
/// library's HSV model, as red, green and blue, and as a TColor.
///
/// Everything is drawn into a private 24-bit picture of the box's size, which the paint event copies; the box is
/// opaque. The two indicators are drawn inverting, so drawing them a second time removes them.
class THSVBox : public QWidget {
public:
    explicit THSVBox(QWidget* parent = nullptr);
    ~THSVBox() override;

    int Hue() const { return hue_; }
    int Sat() const { return sat_; }
    int Val() const { return val_; }
    /// Clamped to 0 … 359, 0 … 99 and 0 … 99. The setters do not raise OnChange.
    void SetHue(int hue);
    void SetSat(int sat);
    void SetVal(int val);
    /// Takes the colour and derives hue, saturation and value from it; no OnChange.
    void SetRGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    std::uint8_t Red() const { return colour_.r; }
    std::uint8_t Green() const { return colour_.g; }
    std::uint8_t Blue() const { return colour_.b; }
    TColor Color() const { return colour_.r | colour_.g << 8 | colour_.b << 16; }

    /// The colour of the gap between the square and the bar.
    TColor Background() const { return background_; }
    void SetBackground(TColor colour);
    int HueBarWidth() const { return hueBarWidth_; }
    /// Negative values are ignored.
    void SetHueBarWidth(int width);
    int BarsDistance() const { return barsDistance_; }
    void SetBarsDistance(int distance);

    /// Raised when the user chooses a colour.
    std::function<void(THSVBox& sender)> OnChange;

    /// 0 no drag, 1 in the square, 2 in the hue bar.
    int MouseArea() const { return mouseArea_; }
    /// The private picture, as last drawn.
    const QImage& Picture() const;

    QSize sizeHint() const override { return {105, 105}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    /// Gives the picture the box's size.
    void FollowSize();
    int SquareWidth() const;
    void ComputeColour();
    void DrawSatValArea();
    void DrawHueBar();
    void DrawIndicators();
    void RedrawAll();
    void PickAt(int x, int y);

    std::unique_ptr<RasterImage> picture_;
    int hue_ = 0;
    int sat_ = 0;
    int val_ = 0;
    TRGB colour_{};
    TColor background_;
    int hueBarWidth_ = 20;
    int barsDistance_ = 5;
    int mouseArea_ = 0;
};
