#pragma once

#include "imaging/view_options.h"

#include <QPoint>

#include <cstdint>
#include <vector>

// The image view's geometry as plain arithmetic: zoom, view origin, centring, the visible part of the picture and the
// conversions between client pixels and bitmap pixels of the background layer. The widget keeps one TPVViewGeometry
// and calls these; so do the tests, without a window.
//
// Client pixels are the widget's logical pixels. Rounding is halves to even, trunc is towards zero. The conversions
// go through the view's coordinate tables where the client or bitmap coordinate lies in the drawn part; the tables are
// not stored: each entry is computed from the formula that builds it, which keeps them exact after any change.
//
// ExtentX and ExtentY are 0 for an empty picture and when the zoomed size rounds to 0 (width 2 at 25 %): the visible
// rectangle is then empty and every table has no entry.

struct TPVViewGeometry {
    /// The size of layer 0's bitmap.
    int BitmapWidth = 0;
    int BitmapHeight = 0;
    /// Percent; the ratios are kept beside them by SetZooms.
    double ZoomX = 100;
    double ZoomY = 100;
    double ZoomXRatio = 1;    ///< ZoomX / 100
    double ZoomYRatio = 1;    ///< ZoomY / 100
    double ZoomXInverse = 1;  ///< 100 / ZoomX
    double ZoomYInverse = 1;  ///< 100 / ZoomY
    /// The zoomed-image pixel shown at the left and top edge of the image area.
    int ViewX = 0;
    int ViewY = 0;
    /// Client position of the image's left and top edge when it is narrower or lower than the view.
    int OffsetX = 0;
    int OffsetY = 0;
    int ExtentX = 0;
    int ExtentY = 0;
    /// The area the image is shown in, and the whole control (which may be larger by its frame).
    int ViewWidth = 50;
    int ViewHeight = 50;
    int ControlWidth = 50;
    int ControlHeight = 50;
    int VisibleWidth = 0;
    int VisibleHeight = 0;
    /// 0 left or top, 1 centre, 2 right or bottom.
    int HorzAlign = 1;
    int VertAlign = 1;
    /// The view may show no scroll bar at all.
    bool ScrollBarsNone = false;
    /// The visible bitmap rectangle: the first visible bitmap pixel, the bitmap size shown and the size drawn.
    int BitmapX0 = 0;
    int BitmapY0 = 0;
    int ShownWidth = 0;
    int ShownHeight = 0;
    int DrawnWidth = 0;
    int DrawnHeight = 0;

    void SetZooms(double zoomX, double zoomY);
};

/// ExtentX and ExtentY, the visible size and the centring offsets.
void CalcExtents(TPVViewGeometry& g);
/// The visible bitmap rectangle and the drawn size (after CalcExtents).
void CalcVisibleRect(TPVViewGeometry& g);
/// CalcExtents and CalcVisibleRect.
void CalcGeometry(TPVViewGeometry& g);

/// The largest ViewX and ViewY.
QPoint GetMaxViewXY(const TPVViewGeometry& g);

int ClientToBitmapX(const TPVViewGeometry& g, int x);
int ClientToBitmapY(const TPVViewGeometry& g, int y);
int BitmapToClientX(const TPVViewGeometry& g, int x);
int BitmapToClientY(const TPVViewGeometry& g, int y);

/// The bitmap column of each drawn column, from OffsetX (DrawnWidth entries), as the renderer takes its table.
std::vector<std::int32_t> ColumnTable(const TPVViewGeometry& g);
std::vector<std::int32_t> RowTable(const TPVViewGeometry& g);

/// Sets both zooms keeping the bitmap point at the view's centre there; the origin is clamped to the new maximum.
void SetZoomInternal(TPVViewGeometry& g, double zoom);
void SetZoomXInternal(TPVViewGeometry& g, double zoom);
void SetZoomYInternal(TPVViewGeometry& g, double zoom);

/// The origin that ZoomAt moves to once the zoom is set: the bitmap point (bx, by) under the client point (x, y), or
/// at the centre of the view. Each axis with its own zoom.
QPoint ZoomAtOrigin(const TPVViewGeometry& g, int bx, int by, int x, int y, bool centre);

/// Clamps an origin to 0 .. the maximum.
QPoint ClampViewXY(const TPVViewGeometry& g, int x, int y);

/// Zoomed pixels per scroll-bar unit for an axis with that view size and maximum origin (range 0 .. 65535).
double ScrollBarScale(int viewSize, int maxOrigin);
/// One line and one page of a scroll bar on an axis at zoom z with view size viewSize.
int ScrollLineStep(const TPVScrollBarParams& params, double zoom);
int ScrollPageStep(const TPVScrollBarParams& params, double zoom, int viewSize);

/// The zoom that fits a bitmap of bw x bh into aw x ah, shrinking or stretching only as allowed; 100 when any size is
/// 0.
double GetAutoFitZoom(int bw, int bh, int aw, int ah, bool shrink, bool stretch);

/// The zoom that the wheel proposes: d is -1 for a turn away from the user (Delta > 0), else +1, before inversion.
double WheelZoom(const TPVMouseWheelParams& params, double zoomX, int delta);
/// The origin step the wheel scrolls by on an axis (signed), for Action 1.
int WheelScrollStep(const TPVMouseWheelParams& params, double zoom, int viewSize, int delta);
