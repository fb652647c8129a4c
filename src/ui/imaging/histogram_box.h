#pragma once

#include "imaging/colour_helpers.h"
#include "imaging/processing_watchers.h"

#include <QWidget>

#include <cstdint>
#include <memory>

class RasterImage;
class TPictavoProc;

/// Which channels a histogram box draws, as bits.
enum THistogramKind : std::uint8_t { hkRed = 1 << 0, hkGreen = 1 << 1, hkBlue = 1 << 2, hkGray = 1 << 3 };
/// Which labels: the counts at the left, the levels under the graph.
enum THistogramLabels : std::uint8_t { hlVertical = 1 << 0, hlHorizontal = 1 << 1 };
enum THistogramStyle : std::uint8_t { hsBars, hsLines };

/// The histogram of the picture of a processing component, as bars or lines for any of red, green, blue and grey,
/// with count labels at the left, level labels under the graph and a colour ramp beneath.
///
/// The box draws only when told: Update redraws it, and so do a change of the background, the channels, the labels,
/// the ramp or the style, and a resize. After a change of the picture, the component or the grey colour the owner
/// calls Update. The component is forgotten when it is destroyed. Everything is drawn into a private 24-bit picture
/// of the box's size, which the paint event copies; the box is opaque.
class THistogramBox : public QWidget, private TPVProcessingWatcher {
public:
    explicit THistogramBox(QWidget* parent = nullptr);
    ~THistogramBox() override;

    TPictavoProc* AttachedPictavoProc() const { return proc_; }
    void SetAttachedPictavoProc(TPictavoProc* proc);

    TColor Background() const { return background_; }
    void SetBackground(TColor colour);
    std::uint8_t HistogramKind() const { return kind_; }
    void SetHistogramKind(std::uint8_t kind);
    std::uint8_t Labels() const { return labels_; }
    void SetLabels(std::uint8_t labels);
    bool CompBar() const { return compBar_; }
    void SetCompBar(bool on);
    THistogramStyle HistogramStyle() const { return style_; }
    void SetHistogramStyle(THistogramStyle style);
    TColor GrayColor() const { return grayColor_; }
    void SetGrayColor(TColor colour) { grayColor_ = colour; }

    /// Redraws the whole box from the component's histogram.
    void Update();
    /// After every redraw: the x of the graph's first column in the parent's coordinates.
    int HistogramXPos() const { return histogramXPos_; }
    /// The private picture, as last drawn.
    const QImage& Picture() const;

    QSize sizeHint() const override { return {256, 105}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ProcessingComponentGone(TPictavoProc& component) override;

    std::unique_ptr<RasterImage> picture_;
    TPictavoProc* proc_ = nullptr;
    TColor background_ = 0xFFFFFF;
    std::uint8_t kind_ = hkGray;
    std::uint8_t labels_ = hlVertical | hlHorizontal;
    bool compBar_ = true;
    THistogramStyle style_ = hsBars;
    TColor grayColor_ = 0;
    int histogramXPos_ = 0;
};
