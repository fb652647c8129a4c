#pragma once

#include "imaging/colour_helpers.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class RasterImage;

/// Which side the grips point to: gdUp puts the ruler band at the top (at the left when vertical) with the grips
/// below pointing up at it; gdDown puts the ruler at the bottom (right) with the grips above pointing down.
enum TGripsDir : std::uint8_t { gdUp, gdDown };
enum TRulerDir : std::uint8_t { rdHorizontal, rdVertical };

/// One grip: its value in ruler units, its fill colour, its shape (0 triangle, 1 left half, 2 right half, 3 arrow,
/// 4 pentagon) and the limits it is kept between when they differ.
struct TRulerGrip {
    double Pos = 0.0;
    TColor Color = 0;
    std::uint8_t Kind = 0;
    double Min = 0.0;
    double Max = 0.0;
};

/// A linear scale in the caller's units and beside it a band of grips, each pointing at one value, which the user
/// drags. The scale lies horizontally or vertically, may run backwards (Inverted), label in hexadecimal, scroll, and
/// fit the range ViewMin … ViewMax into its length. Dragging a grip past either end scrolls the view on a timer for
/// as long as the pointer stays outside and the button is held.
///
/// Everything is drawn into a private 24-bit picture of the box's size, which the paint event copies; the box is
/// opaque.
class TRulerBox : public QWidget {
public:
    explicit TRulerBox(QWidget* parent = nullptr);
    ~TRulerBox() override;

    double ViewPos() const { return viewPos_; }
    void SetViewPos(double value);
    double DotPerUnit() const { return dotPerUnit_; }
    void SetDotPerUnit(double value);
    double Frequency() const { return frequency_; }
    void SetFrequency(double value);
    double LabelFreq() const { return labelFreq_; }
    void SetLabelFreq(double value);
    double ViewMin() const { return viewMin_; }
    /// Also every grip's lower limit.
    void SetViewMin(double value);
    double ViewMax() const { return viewMax_; }
    /// Also every grip's upper limit.
    void SetViewMax(double value);
    TColor Background() const { return background_; }
    void SetBackground(TColor colour);
    TColor RulerColor() const { return rulerColor_; }
    void SetRulerColor(TColor colour);
    int GripBaseDim() const { return gripBaseDim_; }
    void SetGripBaseDim(int value);
    TGripsDir GripsDir() const { return gripsDir_; }
    void SetGripsDir(TGripsDir value);
    bool Ruler() const { return ruler_; }
    void SetRuler(bool on);
    TRulerDir RulerDir() const { return rulerDir_; }
    void SetRulerDir(TRulerDir value);
    /// The thickness of a vertical ruler's grip band.
    int MaxGripHeight() const { return maxGripHeight_; }
    void SetMaxGripHeight(int value);
    bool Inverted() const { return inverted_; }
    void SetInverted(bool on);
    bool FitInView() const { return fitInView_; }
    void SetFitInView(bool on);
    bool HexLabels() const { return hexLabels_; }
    void SetHexLabels(bool on);

    int GripsCount() const { return static_cast<int>(grips_.size()); }
    /// Grips beyond the count go from the end; new ones start at 0 in the background colour, between ViewMin and
    /// ViewMax.
    void SetGripsCount(int count);
    /// An index at or beyond GripsCount reads 0 and writes nothing.
    double GripsPos(int index) const;
    /// Stores the value, keeps it between the grip's limits when they differ, and raises OnRulerPosChange.
    void SetGripsPos(int index, double value);
    TColor GripsColor(int index) const;
    void SetGripsColor(int index, TColor colour);
    std::uint8_t GripsKind(int index) const;
    void SetGripsKind(int index, std::uint8_t kind);
    double GripsMin(int index) const;
    double GripsMax(int index) const;

    /// Redraws the grips and the ruler; with FitInView and a range, DotPerUnit follows from the length first.
    void Update();
    /// The grip whose box holds the point, the last one first; -1 for none.
    int GetGripAt(int x, int y) const;
    /// The grip's pixel position along the ruler.
    int GetGripPixelPos(int index) const;
    /// The thickness of the ruler band.
    int GetRulerSize() const;
    /// The units the length shows.
    double VisibleUnits() const;
    /// The text of the label at a value.
    QString LabelText(double value) const;
    /// The private picture, as last drawn.
    const QImage& Picture() const;

    /// Pixels a step of the auto-scroll moves the view.
    static constexpr double ScrollStep = 1.0;

    std::function<void(TRulerBox& sender, int grip)> OnRulerPosChange;
    std::function<void(TRulerBox& sender, int grip)> OnRulerGripClick;
    std::function<void(TRulerBox& sender, int grip)> OnRulerGripDblClick;
    /// A press outside every grip, with the value under the pointer.
    std::function<void(TRulerBox& sender, double value)> OnRulerClick;

    QSize sizeHint() const override { return {300, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    /// The picture's length along the ruler.
    int Length() const;
    int Along(QPoint point) const;
    double PixelToValue(double pixel) const;
    std::vector<QPoint> GripPolygon(int index) const;
    QRect GetGripRect(int index) const;
    void ClampGrip(int index);
    void ClampView();
    void DrawGrips();
    void DrawRuler();
    void DrawTicks(double frequency, int length, bool labelled);
    void Press(QMouseEvent* event, bool doubleClick);
    void ScrollStepOnce();

    std::unique_ptr<RasterImage> picture_;
    double viewPos_ = 0.0;
    double dotPerUnit_ = 1.0;
    double frequency_ = 10.0;
    double labelFreq_ = 40.0;
    double viewMin_ = 0.0;
    double viewMax_ = 0.0;
    TColor background_;
    TColor rulerColor_;
    int gripBaseDim_ = 12;
    TGripsDir gripsDir_ = gdUp;
    bool ruler_ = true;
    TRulerDir rulerDir_ = rdHorizontal;
    int maxGripHeight_ = 15;
    bool inverted_ = false;
    bool fitInView_ = false;
    bool hexLabels_ = false;
    std::vector<TRulerGrip> grips_;

    int pressedGrip_ = -1;
    int gripPixelAtPress_ = 0;
    QPoint pressPoint_;
    /// Whether a press came since the last release: the second press of a double click is then already handled.
    bool pressedSinceRelease_ = false;
    /// Auto-scroll: the timer's steps, the side the pointer passed (-1 before the start, 1 beyond the end).
    QTimer scrollTimer_;
    int scrollSide_ = 0;
};
