/*
 * Turns picture pixels into measured areas, lengths and the text that shows them. GetUnitFactors
 * gives the size of a pixel per axis, and the area, length and drag functions take these factors
 * so that pictures with different horizontal and vertical resolution measure correctly. Area and
 * length walk the same flat point list through ForEachPolygon, which splits it at the separators.
 * Only the unit names come from outside, out of the current library settings.
 */
#include "imaging/vector_measure.h"

#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/text_helpers.h"

#include <algorithm>
#include <cmath>

// An inch holds dpi pixels, so a pixel is 1 / dpi inches, and convert is the number of units in an
// inch. At 96 dpi a pixel is 25.4 / 96, about 0.2646 millimetres.
TPVUnitFactors GetUnitFactors(int unit, double dpiX, double dpiY, double scaleFactor)
{
    // Handled before the resolution check, because pixels need no resolution and must work when it
    // is 0.
    if (unit == pvuPIXELS)
        return {scaleFactor, scaleFactor};
    if (dpiX <= 0 || dpiY <= 0)
        return {0, 0};
    double convert = 1;
    switch (unit) {
    case pvuINCHES: convert = 1; break;
    case pvuKM: convert = 2.54 / 100000; break;
    case pvuMETERS: convert = 2.54 / 100; break;
    case pvuCENTIMETERS: convert = 2.54; break;
    case pvuMILLIMETERS: convert = 2.54 * 10; break;
    case pvuMICRONS: convert = 2.54 * 10000; break;
    case pvuNANOMETERS: convert = 2.54 * 10000000; break;
    case pvuFEET: convert = 1.0 / 12; break;
    case pvuYARDS: convert = 1.0 / 36; break;
    case pvuMILES: convert = 1.0 / 63360; break;
    default: return {0, 0};
    }
    return {convert / dpiX * scaleFactor, convert / dpiY * scaleFactor};
}

QString MeasureNumberText(double value, int digits, int precision)
{
    return FloatToStrFWrap(value, TFloatFormat::Fixed, precision, digits);
}

QString MeasureValueText(double value, int unit, bool area, int digits, int precision)
{
    QString text = MeasureNumberText(value, digits, precision) + u' ';
    const auto& names = CurrentLibraryContext().Settings().MeasureUnitNames;
    // The unit is used as an index into the names, so it is checked against the list's size;
    // outside it the text keeps the number and the blank.
    if (unit >= 0 && unit < static_cast<int>(names.size()))
        text += names[static_cast<std::size_t>(unit)];
    if (area)
        text += QChar(0x00B2);
    return text;
}

namespace {

// Calls polygon(first, last) for each polygon of the list (indexes into points, inclusive), and tells whether it is
// followed by a separator.
template <typename F>
void ForEachPolygon(const std::vector<QPoint>& points, F polygon)
{
    // The loop runs one step past the last point, so that the end of the list closes a polygon
    // just as a separator does.
    std::size_t start = 0;
    for (std::size_t i = 0; i <= points.size(); ++i) {
        const bool end = i == points.size();
        if (!end && points[i].x() != kPolygonSeparator)
            continue;
        // Two separators in a row, or one at either end, enclose no points and cause no call. This
        // also keeps i - 1 from falling below start.
        if (i > start)
            polygon(start, i - 1, !end);
        start = i + 1;
    }
}

// The axes are scaled before they are combined; one factor applied to the finished length would be
// wrong where X and Y differ.
double SegmentLength(QPointF a, QPointF b, TPVUnitFactors f)
{
    return std::hypot((b.x() - a.x()) * f.X, (b.y() - a.y()) * f.Y);
}

}  // namespace

// For the square (0,0), (10,0), (10,10), (0,10) only the third edge adds something, (10 - 0) * (10
// + 10) = 200, and half of that is 100. Coordinates become double before they are multiplied, so
// large pictures do not overflow int.
double PolygonSelectionArea(const std::vector<QPoint>& points, TPVUnitFactors factors)
{
    if (points.size() <= 2)
        return 0;
    const double k = factors.X * factors.Y;
    double total = 0;
    ForEachPolygon(points, [&](std::size_t first, std::size_t last, bool) {
        for (std::size_t i = first; i < last; ++i)
            total += k * (static_cast<double>(points[i].x()) - points[i + 1].x()) *
                     (static_cast<double>(points[i + 1].y()) + points[i].y());
        // The edge from the last point back to the first, which the loop over neighbouring points
        // does not reach.
        total += k * (static_cast<double>(points[last].x()) - points[first].x()) *
                 (static_cast<double>(points[first].y()) + points[last].y());
    });
    return std::abs(total / 2);
}

double PolygonSelectionLength(const std::vector<QPoint>& points, TPVUnitFactors factors, bool finished,
                              std::optional<QPointF> mouse)
{
    double length = 0;
    // Remembers the one polygon that runs to the end of the list without a separator. It stays
    // empty when the list is empty or ends in a separator, and then no closing or mouse segment is
    // added.
    std::optional<std::size_t> lastPolygon;
    std::size_t lastFirst = 0;
    ForEachPolygon(points, [&](std::size_t first, std::size_t last, bool separated) {
        for (std::size_t i = first; i < last; ++i)
            length += SegmentLength(points[i], points[i + 1], factors);
        if (separated)
            length += SegmentLength(points[last], points[first], factors);
        else {
            lastPolygon = last;
            lastFirst = first;
        }
    });
    if (lastPolygon) {
        // Points (0,0), (3,0), (3,4) with factors of 1 measure 3 + 4 = 7 while unfinished without
        // a mouse position, and 7 + 5 = 12 once finished. The count tested is that of the whole
        // list, separators included.
        if (finished && points.size() > 2)
            length += SegmentLength(points[*lastPolygon], points[lastFirst], factors);
        else if (!finished && mouse)
            length += SegmentLength(points[*lastPolygon], *mouse, factors);
    }
    return length;
}

double DragLength(QPoint press, QPoint now, TPVUnitFactors factors, double zoomX, double zoomY)
{
    if (zoomX <= 0 || zoomY <= 0)
        return 0;
    // The zoom is a percentage, so client pixels are divided by zoom / 100. The 1 counts the pixel
    // under the end point: from X 0 to 99 at 200 percent is 100 * 100 / 200 = 50 picture pixels.
    const double dx = (now.x() - press.x() + 1) * factors.X * 100 / zoomX;
    const double dy = (now.y() - press.y() + 1) * factors.Y * 100 / zoomY;
    return std::sqrt(dx * dx + dy * dy);
}

QPoint PlaceMeasureHint(int x, int y, QSize text, int viewWidth, int viewHeight)
{
    // In a view 200 wide with text 50 wide the farthest left edge is 200 - 50 - 13 = 137, so a box
    // asked for at 180 moves there. The outer max puts a box wider than the view at 0.
    x = std::max(0, std::min(std::max(x, 0), viewWidth - text.width() - 13));
    y = std::max(0, std::min(std::max(y, 0), viewHeight - text.height() - 13));
    return {x, y};
}
