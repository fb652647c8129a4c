/*
 * Keeps series and points as plain data and turns them into Qt Charts objects. Setters other than
 * the title's write to the shared Data and call Rebuild, which throws away the chart's series and
 * axes and makes them again from that data, the palette and the font. BeginUpdate and EndUpdate
 * hold the rebuild back, so a batch of changes costs one. Hover handlers fetch their text from
 * PointHint and store it for HintAt. Image, SVG, PDF, clipboard and print output all pass through
 * RenderTo, which borrows the live chart for a moment.
 */
#include "ui/controls/chart_view.h"

#include <QApplication>
#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QCursor>
#include <QGraphicsLayout>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QPieSeries>
#include <QPrintDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QStackedBarSeries>
#include <QSvgGenerator>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

/// The top and the number of ticks of a value axis from a floor to above the highest value, in steps of 1, 2 or 5
/// times a power of ten, at most eight of them.
struct NiceScale {
    double Maximum;
    int TickCount;
};

// Tries steps of 1, 2, 5, 10, 20, 50 and so on and takes the first that covers the span in at most
// eight parts. From 0 to 37 that is 5, since 37 / 2 is 18.5 and 37 / 5 is 7.4; eight steps reach
// 40, with nine ticks.
NiceScale NiceScaleAbove(double minimum, double highest)
{
    // A span of at least 1 keeps the step and the count at 1 or more, even when the highest value
    // is not above the floor.
    const double span = qMax(highest - minimum, 1.0);
    double step = 1;
    for (double power = 1;; power *= 10) {
        const double steps[] = {power, 2 * power, 5 * power};
        const auto fits = std::find_if(std::begin(steps), std::end(steps), [&](double s) { return span / s <= 8; });
        if (fits != std::end(steps)) {
            step = *fits;
            break;
        }
    }
    int count = static_cast<int>(std::ceil(span / step));
    // The highest bar keeps a little room above it.
    if (minimum + count * step < highest * 1.02)
        ++count;
    // Ticks count both ends, so there is one more than steps. For 0 to 40, eight steps of 5 end at
    // 40, which is below 40.8; a ninth takes the top to 45 and the ticks to ten.
    return {minimum + count * step, count + 1};
}

// One value of a series. The label is also its key on the bottom axis, where points with equal
// labels share a place. An invalid Color means that the point has none of its own.
struct Point {
    QString Label;
    double Value = 0;
    QColor Color;
};

// A series as the caller described it. Its position in AllSeries is the index callers hold, so a
// hidden series stays in the list.
struct Series {
    ChartKind Kind = ChartKind::Bar;
    QString Title;
    QColor Color;
    // While this is invalid, Fill uses a darker shade of the main colour instead.
    QColor Gradient;
    bool Visible = true;
    QList<Point> Points;
};

/// Colours for series and slices that bring none of their own; they read on light and dark backgrounds.
const QRgb kSeriesColors[] = {0x3d7edb, 0xe8743b, 0x19a979, 0xed4a7b, 0x945ecf,
                              0x13a4b4, 0xd9a72b, 0x6c8893, 0xbf399e, 0x4cb140};

// Wraps round after ten colours, so index 10 gets the first one again. The index must not be
// negative.
QColor SeriesColor(int index)
{
    return QColor(kSeriesColors[index % std::size(kSeriesColors)]);
}

bool IsDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

// Whole numbers show no decimals and others show two: 3 stays 3, and 2.5 becomes 2.50 in an
// English locale.
QString NumberText(double value)
{
    return QLocale().toString(value, 'f', value == std::floor(value) ? 0 : 2);
}

}  // namespace

// What has to outlive a rebuild. The two pointers do not own: the view is a child of the widget,
// and the chart belongs to the view's scene.
struct ChartView::Data {
    QChartView* View = nullptr;
    QChart* Chart = nullptr;
    QList<Series> AllSeries;
    QString Title;
    bool TitleVisible = true;
    // Counts the open BeginUpdate calls. Above zero, Rebuild does no work and only notes in
    // RebuildWanted that it was called.
    int UpdateDepth = 0;
    bool RebuildWanted = false;
    ChartStyle Style = ChartStyle::Standard3D;
    bool Stacked = false;
    bool LabelsVertical = false;
    /// The bottom labels did not fit across at the last drawing, so they stand upright.
    bool LabelsCrowded = false;
    // The plain labels on the bottom axis since the last rebuild; empty when no axis was built, as
    // with pies alone.
    QStringList Categories;
    bool LegendVisible = true;
    bool SliceLabelsVisible = false;
    // A fixed floor for the value axis. Range goes before it when both are set.
    std::optional<double> Minimum;
    std::optional<std::pair<double, double>> Range;
    QString Hovered;

    // Gives the brush for a bar, slice or area in the current style. The gradients run from 0 to 1
    // over the bounding box of the painted shape, so a short bar shows the same run of shades as a
    // tall one.
    QBrush Fill(const Series& series, const QColor& color) const
    {
        const QColor second = series.Gradient.isValid() ? series.Gradient : color.darker(150);
        switch (Style) {
        case ChartStyle::Standard2D: return color;
        case ChartStyle::Standard3D: {
            QLinearGradient shade(0, 0, 0, 1);
            shade.setCoordinateMode(QGradient::ObjectBoundingMode);
            shade.setColorAt(0, color.lighter(115));
            shade.setColorAt(1, second);
            return shade;
        }
        case ChartStyle::Enhanced3D: {
            // Light across the middle and dark at the edges, as on a rounded surface.
            QLinearGradient round(0, 0, 1, 0);
            round.setCoordinateMode(QGradient::ObjectBoundingMode);
            round.setColorAt(0, second);
            round.setColorAt(0.45, color.lighter(140));
            round.setColorAt(1, second.darker(120));
            return round;
        }
        }
        return color;
    }
};

ChartView::ChartView(QWidget* parent) : QWidget(parent), m_data(std::make_unique<Data>())
{
    m_data->Chart = new QChart;
    m_data->View = new QChartView(m_data->Chart, this);
    m_data->View->setRenderHint(QPainter::Antialiasing);
    m_data->View->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_data->View);
    setMinimumSize(fontMetrics().height() * 12, fontMetrics().height() * 8);
    // Gives the still empty chart its colours and fonts from the palette.
    Rebuild();
}

// Defined here because unique_ptr needs the complete Data type to delete it.
ChartView::~ChartView() = default;

// The index is the list's size before the append, so the first series gets 0. It holds until
// ClearSeries, the one method that removes series. A missing colour is settled here and stays the
// same afterwards.
int ChartView::AddSeries(ChartKind kind, const QString& title, const QColor& color)
{
    const int index = static_cast<int>(m_data->AllSeries.size());
    m_data->AllSeries.append({.Kind = kind, .Title = title, .Color = color.isValid() ? color : SeriesColor(index)});
    Rebuild();
    return index;
}

// A point for an unknown series is dropped. Outside an open update each call builds the whole
// chart again, so long fills belong in a ChartUpdate.
void ChartView::AddPoint(int series, const QString& label, double value, const QColor& color)
{
    if (series < 0 || series >= m_data->AllSeries.size())
        return;
    m_data->AllSeries[series].Points.append({label, value, color});
    Rebuild();
}

void ChartView::ClearSeries()
{
    m_data->AllSeries.clear();
    Rebuild();
}

// Removes the points but keeps the series with its index, title and colours.
void ChartView::ClearPoints(int series)
{
    if (series >= 0 && series < m_data->AllSeries.size())
        m_data->AllSeries[series].Points.clear();
    Rebuild();
}

int ChartView::SeriesCount() const
{
    return static_cast<int>(m_data->AllSeries.size());
}

// An unknown series counts as empty. PointValue and PointHint rely on this: a point index below
// the count also proves the series index valid.
int ChartView::PointCount(int series) const
{
    return series >= 0 && series < SeriesCount() ? static_cast<int>(m_data->AllSeries[series].Points.size()) : 0;
}

QString ChartView::SeriesTitle(int series) const
{
    return series >= 0 && series < SeriesCount() ? m_data->AllSeries[series].Title : QString();
}

double ChartView::PointValue(int series, int point) const
{
    return point >= 0 && point < PointCount(series) ? m_data->AllSeries[series].Points[point].Value : 0;
}

void ChartView::SetSeriesVisible(int series, bool visible)
{
    if (series >= 0 && series < SeriesCount())
        m_data->AllSeries[series].Visible = visible;
    Rebuild();
}

void ChartView::SetGradientColor(int series, const QColor& color)
{
    if (series >= 0 && series < SeriesCount())
        m_data->AllSeries[series].Gradient = color;
    Rebuild();
}

// Goes straight to the chart without a rebuild, so the title changes at once even during an open
// update. The text is kept while hidden, for Title and for the outputs that use it.
void ChartView::SetTitle(const QString& title)
{
    m_data->Title = title;
    m_data->Chart->setTitle(m_data->TitleVisible ? title : QString());
}

QString ChartView::Title() const
{
    return m_data->Title;
}

void ChartView::SetTitleVisible(bool visible)
{
    m_data->TitleVisible = visible;
    SetTitle(m_data->Title);
}

ChartStyle ChartView::Style() const
{
    return m_data->Style;
}

void ChartView::SetStyle(ChartStyle style)
{
    m_data->Style = style;
    Rebuild();
}

void ChartView::SetStacked(bool stacked)
{
    m_data->Stacked = stacked;
    Rebuild();
}

void ChartView::SetLabelsVertical(bool vertical)
{
    m_data->LabelsVertical = vertical;
    Rebuild();
}

void ChartView::SetLegendVisible(bool visible)
{
    m_data->LegendVisible = visible;
    Rebuild();
}

void ChartView::SetSliceLabelsVisible(bool visible)
{
    m_data->SliceLabelsVisible = visible;
    Rebuild();
}

// Drops a range set earlier, which would otherwise win over the minimum in Rebuild.
void ChartView::SetAxisMinimum(std::optional<double> minimum)
{
    m_data->Minimum = minimum;
    m_data->Range.reset();
    Rebuild();
}

void ChartView::SetAxisRange(double minimum, double maximum)
{
    m_data->Range = std::pair(minimum, maximum);
    Rebuild();
}

// The point May with value 12 in the series Sales gives "Sales" on one line and "May: 12" on the
// next; without a series title only the second line remains. An unknown point gives an empty text,
// which the bar handler uses for a place where its series has no point.
QString ChartView::PointHint(int series, int point) const
{
    if (point < 0 || point >= PointCount(series))
        return {};
    const Point& shown = m_data->AllSeries[series].Points[point];
    const QString title = m_data->AllSeries[series].Title;
    const QString line = shown.Label + ": " + NumberText(shown.Value);
    return title.isEmpty() ? line : title + '\n' + line;
}

// Answers with the text that the last hover signal stored, which is emptied when the mouse leaves
// the item.
QString ChartView::HintAt(const QPoint&) const
{
    return m_data->Hovered;
}

// Rebuild copies the palette's colours and the font into the chart, so a change of either reaches
// the chart only through another rebuild.
void ChartView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        Rebuild();
}

void ChartView::BeginUpdate()
{
    ++m_data->UpdateDepth;
}

// Only the outermost call rebuilds, and only if a rebuild was asked for in between. The depth is
// tested before it is lowered, so a surplus call cannot take it below zero.
void ChartView::EndUpdate()
{
    if (m_data->UpdateDepth > 0 && --m_data->UpdateDepth == 0 && m_data->RebuildWanted)
        Rebuild();
}

// Adds up the label widths, each with a gap of two average characters. With 7 pixels a character,
// a chart 600 wide has room for 600 - 56 - 40 = 504; twelve labels of 30 pixels need 12 * 44 = 528
// and are crowded.
bool ChartView::LabelsCrowded(int chartWidth) const
{
    // Beside the value axis and the margins the plot area has about this much room for the labels across.
    const int room = chartWidth - 8 * fontMetrics().averageCharWidth() - 40;
    int needed = 0;
    for (const QString& label : m_data->Categories)
        needed += fontMetrics().horizontalAdvance(label) + fontMetrics().averageCharWidth() * 2;
    return needed > room;
}

// Rebuilds only when the new width changes the answer, not on every step of a drag. Rebuild stores
// the new answer, so later resizes cost nothing until it changes again.
void ChartView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_data->Categories.isEmpty() && LabelsCrowded(event->size().width()) != m_data->LabelsCrowded)
        Rebuild();
}

// Works in a fixed order: old objects out, colours, categories, series, axes. The series take
// their positions from the categories, and the axes can be attached only to finished series, so
// these steps cannot change places.
void ChartView::Rebuild()
{
    Data& d = *m_data;
    if (d.UpdateDepth > 0) {
        d.RebuildWanted = true;
        return;
    }
    d.RebuildWanted = false;
    d.Categories.clear();
    QChart& chart = *d.Chart;
    // Deletes the old series with their sets and slices, which also ends their hover connections.
    // An axis taken out with removeAxis belongs to the caller again, hence the delete below.
    chart.removeAllSeries();
    for (QAbstractAxis* axis : chart.axes())
        chart.removeAxis(axis), delete axis;

    const QPalette& shownPalette = palette();
    const bool dark = IsDark(shownPalette);
    // A change of theme writes its own brushes and fonts over the chart, so the palette's colours
    // have to be set after it.
    chart.setTheme(dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    chart.setAnimationOptions(QChart::NoAnimation);
    const QColor text = shownPalette.color(QPalette::WindowText);
    const QColor base = shownPalette.color(QPalette::Base);
    const QColor window = shownPalette.color(QPalette::Window);
    chart.setTitleBrush(text);
    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    chart.setTitleFont(titleFont);
    chart.setTitle(d.TitleVisible ? d.Title : QString());
    chart.setDropShadowEnabled(false);
    chart.setBackgroundRoundness(d.Style == ChartStyle::Enhanced3D ? 8 : 0);
    if (d.Style == ChartStyle::Standard2D) {
        chart.setBackgroundBrush(base);
        chart.setPlotAreaBackgroundVisible(false);
    } else {
        QLinearGradient background(0, 0, 0, 1);
        background.setCoordinateMode(QGradient::ObjectBoundingMode);
        background.setColorAt(0, d.Style == ChartStyle::Enhanced3D ? base : window.lighter(dark ? 130 : 103));
        background.setColorAt(1, d.Style == ChartStyle::Enhanced3D ? window.darker(dark ? 110 : 108) : base);
        chart.setBackgroundBrush(background);
        chart.setPlotAreaBackgroundBrush(dark ? QColor(255, 255, 255, 10) : QColor(0, 0, 0, 8));
    }
    chart.setBackgroundPen(Qt::NoPen);
    chart.legend()->setVisible(d.LegendVisible);
    chart.legend()->setLabelColor(text);
    chart.legend()->setFont(font());
    chart.legend()->setAlignment(d.Style == ChartStyle::Enhanced3D ? Qt::AlignRight : Qt::AlignBottom);

    // The categories of the bottom axis: every label in the order it first appears.
    QStringList categories;
    bool anyAxisSeries = false;
    for (const Series& series : d.AllSeries) {
        anyAxisSeries = anyAxisSeries || (series.Kind != ChartKind::Pie && series.Visible);
        // Labels of hidden series count too, so hiding one does not move the others. Series with
        // Jan, Feb and with Feb, Mar give Jan, Feb, Mar, and the second one stands at positions 1
        // and 2.
        for (const Point& point : series.Points) {
            if (series.Kind != ChartKind::Pie && !categories.contains(point.Label))
                categories.append(point.Label);
        }
    }

    // Comes after the style settings above and has the last word: a chart of pies alone shows no
    // plot area behind them.
    chart.setPlotAreaBackgroundVisible(d.Style == ChartStyle::Enhanced3D && anyAxisSeries);

    // The handlers below copy this by value, because they run long after the method has returned.
    const auto hover = [this](const QString& hint, bool on) {
        m_data->Hovered = on ? hint : QString();
        if (on)
            QToolTip::showText(QCursor::pos(), hint, m_data->View);
        else
            QToolTip::hideText();
    };

    QList<QAbstractSeries*> axisSeries;
    QAbstractBarSeries* bars = nullptr;
    // Starting from 0 keeps zero on an axis that the data decides: with positive values alone,
    // lowest stays 0.
    double highest = 0, lowest = 0;
    for (int index = 0; index < d.AllSeries.size(); ++index) {
        const Series& series = d.AllSeries[index];
        if (!series.Visible)
            continue;
        for (const Point& point : series.Points) {
            highest = qMax(highest, point.Value);
            lowest = qMin(lowest, point.Value);
        }
        switch (series.Kind) {
        case ChartKind::Bar: {
            // Bar series share one Qt series and are sets within it, so that Qt can place them
            // side by side or stack them.
            if (!bars) {
                bars = d.Stacked ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
                                 : static_cast<QAbstractBarSeries*>(new QBarSeries);
                bars->setBarWidth(0.75);
                axisSeries.append(bars);
            }
            const bool ownColors = std::any_of(series.Points.begin(), series.Points.end(),
                                               [](const Point& point) { return point.Color.isValid(); });
            if (ownColors && !d.Stacked) {
                // A bar set has one colour, so bars of their own colours are sets of one bar each, stacked.
                delete bars;
                bars = new QStackedBarSeries;
                bars->setBarWidth(0.75);
                axisSeries.last() = bars;
            }
            // With own colours each point becomes a set, and the legend lists the point labels
            // instead of the series title.
            const int setCount = ownColors ? static_cast<int>(series.Points.size()) : 1;
            for (int s = 0; s < setCount; ++s) {
                auto* set = new QBarSet(ownColors ? series.Points[s].Label : series.Title);
                const QColor color =
                    ownColors && series.Points[s].Color.isValid() ? series.Points[s].Color : series.Color;
                set->setBrush(d.Fill(series, color));
                set->setPen(d.Style == ChartStyle::Enhanced3D ? QPen(Qt::NoPen) : QPen(color.darker(130), 1));
                // A set needs a value for every category, so places without a point stay 0. With
                // Jan, Feb, Mar and the points Feb 4 and Mar 7 the set is 0, 4, 7; with own
                // colours the first set is 0, 4, 0. The lookup below always finds its label, since
                // the categories were gathered from all series but pies. Of two points with the
                // same label, the later value stands.
                QList<qreal> values(categories.size(), 0);
                for (int p = 0; p < series.Points.size(); ++p) {
                    if (!ownColors || p == s)
                        values[categories.indexOf(series.Points[p].Label)] = series.Points[p].Value;
                }
                set->append(values);
                const QStringList labels = categories;
                const QList<Point> points = series.Points;
                QObject::connect(set, &QBarSet::hovered, this, [hover, this, index, points, labels](bool on, int at) {
                    // The signal gives a position among the categories, not among the points, so
                    // the label leads back to the point: position 2 is Mar, which is point 1 of a
                    // series with Feb and Mar. The last match wins, as it does for the values.
                    // Where none matches, -1 gives an empty hint.
                    int point = -1;
                    for (int p = 0; p < points.size(); ++p) {
                        if (points[p].Label == labels.value(at))
                            point = p;
                    }
                    hover(PointHint(index, point), on);
                });
                bars->append(set);
            }
            break;
        }
        case ChartKind::Line:
        case ChartKind::Area: {
            auto* line = new QLineSeries;
            line->setName(series.Title);
            // A category axis centres its categories on 0, 1, 2 and so on, so the category's index
            // serves as x and lines meet the middle of the bars.
            for (const Point& point : series.Points)
                line->append(categories.indexOf(point.Label), point.Value);
            QPen pen(series.Color, d.Style == ChartStyle::Standard2D ? 2 : 3);
            pen.setCapStyle(Qt::RoundCap);
            line->setPen(pen);
            // A line of one point draws nothing, so its point is shown.
            line->setPointsVisible(d.Style == ChartStyle::Enhanced3D || series.Points.size() == 1);
            QObject::connect(line, &QLineSeries::hovered, this, [hover, this, index](const QPointF& at, bool on) {
                hover(PointHint(index, qRound(at.x())), on);
            });
            if (series.Kind == ChartKind::Line) {
                axisSeries.append(line);
                break;
            }
            // Without a lower line the area reaches down to the bottom axis.
            auto* area = new QAreaSeries(line);
            area->setName(series.Title);
            QColor fill = series.Color;
            // Slightly transparent, so that grid lines and series behind the area still show
            // through.
            fill.setAlpha(d.Style == ChartStyle::Standard2D ? 160 : 220);
            area->setBrush(d.Style == ChartStyle::Standard2D ? QBrush(fill) : d.Fill(series, fill));
            area->setPen(pen);
            axisSeries.append(area);
            break;
        }
        case ChartKind::Pie: {
            auto* pie = new QPieSeries;
            pie->setName(series.Title);
            pie->setPieSize(0.75);
            if (d.Style == ChartStyle::Enhanced3D)
                pie->setHoleSize(0.3);
            int biggest = -1;
            // Slices are appended in point order, so p names both the slice and its point.
            for (int p = 0; p < series.Points.size(); ++p) {
                const Point& point = series.Points[p];
                // A slice draws its label as rich text; the label is plain.
                auto* slice = pie->append(point.Label.toHtmlEscaped(), point.Value);
                // Slices take their colour from their position, not from the series, as they could
                // not be told apart otherwise.
                const QColor color = point.Color.isValid() ? point.Color : SeriesColor(p);
                slice->setBrush(d.Fill(series, color));
                // A whole pie of one slice has no neighbour to set off, only the seam at its start.
                const bool alone = series.Points.size() == 1;
                slice->setPen(d.Style == ChartStyle::Enhanced3D || alone ? QPen(Qt::NoPen) : QPen(base, 1));
                slice->setLabelVisible(d.SliceLabelsVisible);
                slice->setLabelColor(text);
                // Only a greater value replaces the choice, so the first of equals wins: 10, 30,
                // 30 gives index 1.
                if (biggest < 0 || point.Value > series.Points[biggest].Value)
                    biggest = p;
                QObject::connect(slice, &QPieSlice::hovered, this,
                                 [hover, this, index, p](bool on) { hover(PointHint(index, p), on); });
            }
            // The biggest slice is moved out a little. A pie without points leaves biggest at -1
            // and has no slice to move.
            if (d.Style == ChartStyle::Enhanced3D && biggest >= 0) {
                pie->slices().at(biggest)->setExploded(true);
                pie->slices().at(biggest)->setExplodeDistanceFactor(0.1);
            }
            // A pie uses no axes, so it goes into the chart directly and stays out of axisSeries.
            chart.addSeries(pie);
            break;
        }
        }
    }

    // These join the chart only after the loop, because the loop may still replace the bar object
    // in the list.
    for (QAbstractSeries* series : axisSeries)
        chart.addSeries(series);
    if (anyAxisSeries && !axisSeries.isEmpty()) {
        auto* bottom = new QBarCategoryAxis;
        // The axis draws its labels as rich text; the labels are plain.
        QStringList shown;
        for (const QString& category : categories)
            shown << category.toHtmlEscaped();
        bottom->append(shown.isEmpty() ? QStringList{QString()} : shown);
        // Stored unescaped, because LabelsCrowded measures these texts on the next line; it has to
        // see the new labels, not those of the last rebuild.
        d.Categories = categories;
        d.LabelsCrowded = LabelsCrowded(width());
        // Crowding turns the labels even if the caller did not ask for it; a wider chart lays them
        // flat again through resizeEvent.
        bottom->setLabelsAngle(d.LabelsVertical || d.LabelsCrowded ? -90 : 0);
        bottom->setLabelsBrush(text);
        bottom->setLabelsFont(font());
        bottom->setGridLineVisible(false);
        auto* left = new QValueAxis;
        left->setLabelsBrush(text);
        left->setLabelsFont(font());
        left->setLabelFormat("%.0f");
        QColor grid = text;
        grid.setAlpha(d.Style == ChartStyle::Standard2D ? 50 : 30);
        left->setGridLineColor(grid);
        bottom->setLinePenColor(grid);
        left->setLinePenColor(grid);
        // A fixed range is taken as it is. Otherwise a fixed minimum gets the steps of
        // NiceScaleAbove, and without one Qt rounds both ends.
        if (d.Range) {
            left->setRange(d.Range->first, d.Range->second);
        } else {
            const double minimum = d.Minimum.value_or(qMin(0.0, lowest));
            // The axis spans at least 1 before the margin, so data of zeros alone gives 0 to 1.05
            // and not an empty range.
            left->setRange(minimum, qMax(highest, minimum + 1) * 1.05);
            if (!d.Minimum) {
                left->applyNiceNumbers();
            } else {
                // Counts read best in whole, round steps from the given floor: 0, 5, 10 rather than 0, 6.3, 12.6.
                const NiceScale scale = NiceScaleAbove(minimum, highest);
                left->setRange(minimum, scale.Maximum);
                // Set together with the range, so the ticks fall on whole steps: 0 to 45 with ten
                // ticks reads 0, 5, 10 and so on.
                left->setTickCount(scale.TickCount);
            }
        }
        chart.addAxis(bottom, Qt::AlignBottom);
        chart.addAxis(left, Qt::AlignLeft);
        // A series can be attached only to an axis that is already in the same chart, so this
        // follows both addSeries and addAxis.
        for (QAbstractSeries* series : axisSeries) {
            series->attachAxis(bottom);
            series->attachAxis(left);
        }
    }
    // Qt makes the markers as series are added, so they can be coloured only at the end.
    for (QLegendMarker* marker : chart.legend()->markers())
        marker->setLabelBrush(text);
}

// An invalid size, such as the default QSize, stands for the view's present size.
QImage ChartView::Render(const QSize& size) const
{
    const QSize shown = size.isValid() ? size : m_data->View->size();
    QImage image(shown, QImage::Format_ARGB32_Premultiplied);
    // Gives an opaque ground where the chart does not paint, as outside the rounded corners of the
    // enhanced style.
    image.fill(palette().color(QPalette::Base));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    RenderTo(painter, QRectF(QPointF(), shown));
    return image;
}

// Lays the live chart out at the target's size, draws its scene and puts the old geometry back.
// The method is const, yet the shown chart changes for that moment, so it must run on the GUI
// thread.
void ChartView::RenderTo(QPainter& painter, const QRectF& target) const
{
    QChart& chart = *m_data->Chart;
    const QRectF before = chart.geometry();
    chart.setGeometry(QRectF(QPointF(), target.size()));
    // Forces the layout now; it would otherwise wait for the event loop, and the drawing would
    // show the old arrangement.
    chart.layout()->activate();
    m_data->View->scene()->render(&painter, target, chart.geometry());
    chart.setGeometry(before);
}

bool ChartView::ExportPng(const QString& fileName, const QSize& size) const
{
    return Render(size).save(fileName, "PNG");
}

bool ChartView::ExportSvg(const QString& fileName, const QSize& size) const
{
    const QSize shown = size.isValid() ? size : m_data->View->size();
    QSvgGenerator svg;
    svg.setFileName(fileName);
    svg.setSize(shown);
    // With the view box equal to the size, one unit of the drawing is one pixel of the layout.
    svg.setViewBox(QRect(QPoint(), shown));
    svg.setTitle(m_data->Title);
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    RenderTo(painter, QRectF(QPointF(), shown));
    // Ending the painter completes the SVG, so its result belongs to the success of the export.
    return painter.end();
}

void ChartView::CopyToClipboard() const
{
    // A picture for every program, and the vector drawing for those that take one.
    auto* data = new QMimeData;
    data->setImageData(Render({}));
    const QSize shown = m_data->View->size();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(shown);
    svg.setViewBox(QRect(QPoint(), shown));
    svg.setTitle(m_data->Title);
    QPainter painter;
    if (painter.begin(&svg)) {
        // The buffer is read only after the painter has ended, since the document is not complete
        // before. If the SVG fails, the picture is still copied.
        RenderTo(painter, QRectF(QPointF(), shown));
        if (painter.end())
            data->setData("image/svg+xml", buffer.data());
    }
    // The clipboard takes ownership of the data object.
    QApplication::clipboard()->setMimeData(data);
}

bool ChartView::ExportPdf(const QString& fileName, const QString& title) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QString before = m_data->Chart->title();
    // Set on the chart itself, not through SetTitle, so the stored title and its visibility stay
    // as they are. A hidden title therefore appears on the page, and the text from before is put
    // back after drawing.
    m_data->Chart->setTitle(title.isEmpty() ? m_data->Title : title);
    // The chart is laid out at screen size and scaled to the page, so its texts keep their proportions.
    const QRectF page(QPointF(), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    // On a page of 9000 by 6300 pixels with a view 600 wide, the scale is 9000 / 900 = 10 and the
    // chart is laid out at 900 by 630. The floor of 900 keeps a narrow widget from giving a
    // cramped page with huge texts.
    const qreal scale = page.width() / qMax(900, m_data->View->width());
    painter.scale(scale, scale);
    RenderTo(painter, QRectF(0, 0, page.width() / scale, page.height() / scale));
    m_data->Chart->setTitle(before);
    return painter.end();
}

// Prints with the same title swap and scaling as ExportPdf. Cancelling the dialog, or a printer
// that cannot be started, returns before the chart is touched.
void ChartView::Print(const QString& title)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName("dlgPrint");
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Declared after the printer, so it is destroyed first and ends the job while the printer
    // still exists.
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    const QString before = m_data->Chart->title();
    m_data->Chart->setTitle(title.isEmpty() ? m_data->Title : title);
    // Read after the dialog, so the paper and orientation chosen there decide the layout.
    const QRectF page(QPointF(), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    const qreal scale = page.width() / qMax(900, m_data->View->width());
    painter.scale(scale, scale);
    RenderTo(painter, QRectF(0, 0, page.width() / scale, page.height() / scale));
    m_data->Chart->setTitle(before);
}
