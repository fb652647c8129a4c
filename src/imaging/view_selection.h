#pragma once

#include "imaging/colour_helpers.h"
#include "imaging/selection_mask.h"

#include <QByteArray>
#include <QPoint>
#include <QRect>

#include <array>
#include <span>
#include <vector>

class TPVBitmap;
class TPVStream;

// The selection of an image view, without the window: the polygons that outline it and the mask that processing
// reads, kept in step, with the operations that make and change them and the selection stream. Every coordinate here
// is a bitmap pixel of the view's current layer; the view converts from client pixels before it calls, and back when
// it draws. The image size is that of the current layer, and so is the mask's (the view sets it when the current layer
// changes).
//
// A rectangle selection is a polygon of four points with axis-parallel sides whose right and bottom coordinates are
// exclusive (they may equal the image width or height); the getters answer inclusive edges, so a caller that reads
// them and selects again must add 1 to the right and bottom.
//
// The selection stream: mask width and height, point count, the points (x, y), the points' bounding box, the shown
// flag, the position of the layer that was current, the mask's bits per pixel, the mask's box, its full flag and its
// rows as the mask stores them; every number a little-endian int32, the flags one byte. A reader checks every count and
// size against the bytes left and answers false with the selection unchanged when they do not fit.

/// The selection options, as bits of TPVSelectionOptions.
enum TPVSelectionOption : unsigned {
    pvsoAnimated = 1u << 0,                        ///< The marching ants move.
    pvsoSizeable = 1u << 1,                        ///< Rectangles get grips.
    pvsoMoveable = 1u << 2,                        ///< The selection can be dragged.
    pvsoFilled = 1u << 3,                          ///< The selected area is shown inverted.
    pvsoCutBorders = 1u << 4,                      ///< A moved selection may leave the image and is cut.
    pvsoMarkOuter = 1u << 5,                       ///< The unselected area is marked.
    pvsoCanScroll = 1u << 6,                       ///< Dragging a selection scrolls the view.
    pvsoSelectTranspLayers = 1u << 7,              ///< A click on a layer's transparent pixels selects it.
    pvsoRightButtonSelectLayers = 1u << 8,         ///< The right button takes layers too.
    pvsoRightButtonTerminatePolySelect = 1u << 9,  ///< A right release ends a polygon.
    pvsoDisableOneClickDeselect = 1u << 10,        ///< A click does not remove the selection.
    pvsoDisableNewSelection = 1u << 11,            ///< No new selection while one exists.
};
using TPVSelectionOptions = unsigned;
inline constexpr TPVSelectionOptions kDefaultSelectionOptions =
    pvsoAnimated | pvsoSizeable | pvsoMoveable | pvsoCanScroll;

/// The coordinates of the view's selection calls: client pixels, or bitmap pixels of the current layer.
enum TPVSelectionBase { pvsbClientArea, pvsbBitmap };

/// The grips of a rectangle selection (and of a layer): the four corners clockwise from the top left, then the sides.
enum TPVGrip {
    pvNoGrip = 0,  ///< No grip (the pixel formats already have a value of that plain name).
    pvTopLeft = 1,
    pvTopRight = 2,
    pvBottomRight = 3,
    pvBottomLeft = 4,
    pvLeftSide = 5,
    pvRightSide = 6,
    pvTopSide = 7,
    pvBottomSide = 8,
};

/// The outline of the selection and how its ants look.
struct TPVSelectionPolygon {
    /// The separator point ends one polygon and starts the next.
    static constexpr int kSeparator = TPVMask::kPolygonSeparator;

    std::vector<QPoint> Points;
    TColor AntsColor1 = 0x000000;
    TColor AntsColor2 = 0xFFFFFF;
    bool Animated = true;
    /// 0 to 9, advanced by the ants' timer.
    int Phase = 0;
    /// The bounding box of the points (separators left out); empty when there are none.
    int X1 = 0;
    int Y1 = 0;
    int X2 = 0;
    int Y2 = 0;
    /// The outline is drawn.
    bool Shown = false;
    bool Sizeable = true;

    static bool IsSeparator(const QPoint& p) { return p.x() == kSeparator && p.y() == kSeparator; }
    /// Recomputes the bounding box from the points.
    void UpdateBox();
};

/// Whether the points are exactly four with axis-parallel sides, in either winding that alternates horizontal and
/// vertical sides.
bool IsRectanglePolygon(std::span<const QPoint> points);

/// The grip of a rectangle under the client point: the four corners (client positions, clockwise from the top left)
/// within ± gripSize on both axes give 1 to 4, else a side closer than 3 pixels (left, right, top, bottom in that
/// order) 5 to 8, else pvNoGrip.
TPVGrip SelectionGripAt(const std::array<QPoint, 4>& clientCorners, int x, int y, int gripSize);

/// The selection model the view holds.
class TPVSelection {
public:
    TPVSelection();
    TPVSelection(const TPVSelection&) = delete;
    TPVSelection& operator=(const TPVSelection&) = delete;

    // Settings
    TPVSelectionOptions Options = kDefaultSelectionOptions;
    /// −1 free, 0 a fixed size, above 0 height ÷ width kept.
    double AspectRatio = -1;
    int FixedWidth = 100;
    int FixedHeight = 100;
    bool ForceSquare = false;
    bool AllowMultiple = true;
    int MaskDepth = 1;
    int MaskValue = 1;
    /// 0 outline polygon, 1 connected fill, 2 global colour.
    int MagicWandMode = 0;
    int MagicWandTolerance = 15;
    bool MagicWandMaxFilter = false;

    // The selection
    TPVMask Mask;
    TPVSelectionPolygon Polygon;
    /// A selection exists.
    bool Shown = false;

    // What the mouse is doing with it (the view sets these; the getters and the moves read them)
    bool DrawingPolygon = false;
    bool DrawingLasso = false;
    bool RectDrag = false;
    bool EllipseDrag = false;
    TPVGrip GripDrag = pvNoGrip;
    /// −1 none, 0 moving.
    int MoveState = -1;
    /// A rectangle is moved as a polygon; its mask is rebuilt at the end.
    bool RectMove = false;
    /// The point count at mouse-down.
    int CountAtMouseDown = 0;
    /// The selection's edges when a grip drag started, as the getters answer them (inclusive).
    std::array<int, 4> GripStart = {0, 0, 0, 0};

    /// The current layer's size; the mask takes it at the next rebuild.
    void SetImageSize(int width, int height);
    int ImageWidth() const { return m_width; }
    int ImageHeight() const { return m_height; }

    /// Something is being drawn, dragged or moved as a polygon.
    bool IsDrawing() const
    {
        return DrawingPolygon || DrawingLasso || RectDrag || EllipseDrag || GripDrag != pvNoGrip || RectMove;
    }
    bool IsRectangle() const { return IsRectanglePolygon(Polygon.Points); }

    /// Copies pvsoAnimated and pvsoSizeable into the polygon record.
    void SetOptions(TPVSelectionOptions value);
    /// A value other than 0 adds pvsoSizeable, 0 removes it. Answers whether it changed.
    bool SetAspectRatio(double value);

    /// The rectangle builder: nothing (false) when x1 = x2 or y1 = y2; operation 0 replaces, 1 adds.
    bool BuildRect(int x1, int y1, int x2, int y2, int operation, bool forceSquare, bool keepInside);
    /// A rectangle selection with its mask (the builder without squaring or keeping inside).
    bool Select(int x1, int y1, int x2, int y2, int operation);
    /// An ellipse about (cx, cy) with radii rx, ry, added to the points: max(50, trunc(min(rx, ry) × 2π)) points
    /// limited to the image.
    void AddEllipse(int cx, int cy, int rx, int ry);
    /// Adds a point as given and marks the selection shown.
    void AddPoint(int x, int y);
    /// A separator when there are points.
    void BreakSelection();
    /// Removes the last polygon (after the last separator, and that separator).
    void RemoveLastPolygon();
    /// Drops the last point and any separators before it.
    void DropLastPoint();
    void ClearPolygons();
    /// Fills the polygons into the mask with the mask value (the mask first sized by the image); an empty mask then
    /// ends the selection.
    void SelectionToMask();
    /// Allocates the mask at the image size and depth when it differs, else clears it.
    void ClearMask();
    /// No selection: polygons and mask cleared, every drag state ended.
    void DeSelect();
    /// Moves the selection by (dx, dy) bitmap pixels: a rectangle as a polygon (the mask is cleared until the drag
    /// ends), anything else through the mask; with cut the part beyond the border is cut, without it stops there.
    void MoveSelection(int dx, int dy, bool cut);
    /// MoveSelection, then the mask rebuilt from the polygons.
    void MoveSelectionBy(int dx, int dy);
    /// Resizes a rectangle by a grip to (x, y) and answers the grip, mirrored when the edges crossed.
    TPVGrip ResizeSelectionByGrip(TPVGrip grip, int x, int y, bool keepAspect);
    /// −1 with shift, an empty mask or a drawing in progress; 0 on a set mask pixel when movable; −1 otherwise.
    int GetMoveState(int x, int y, bool shift);
    /// The magic wand at (x, y) by the mode (operation 1 adds); nothing outside the bitmap. Answers whether the
    /// selection changed.
    bool SelectMagicWand(TPVBitmap& bitmap, int x, int y, int operation);

    /// While drawing: x1, y1, x2 − 1, y2 − 1 of the polygon's box; otherwise the mask's box.
    int GetSelectionLeft() const;
    int GetSelectionTop() const;
    int GetSelectionRight() const;
    int GetSelectionBottom() const;

    /// Writes the selection stream; layerPos is the current layer's position.
    void SaveToStream(TPVStream& stream, QPoint layerPos);
    /// Reads the selection stream: mode 0 plain, 1 fits the selection into a smaller image, 2 converts from the layer
    /// that was current when saving to the current one at layerPos. False, with nothing changed, for a stream that
    /// does not hold a whole, consistent selection.
    bool LoadFromStream(TPVStream& stream, int mode, QPoint layerPos);

    /// Pushes the selection on the stack.
    void SaveSelection(QPoint layerPos);
    /// Loads the top entry (removing it with pop); false with an empty stack.
    bool RestoreSelection(bool pop, int mode, QPoint layerPos);
    int SavedSelectionCount() const { return static_cast<int>(m_stack.size()); }

private:
    void EnsureMaskSize();

    int m_width = 0;
    int m_height = 0;
    std::vector<QByteArray> m_stack;
};
