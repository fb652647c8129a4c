#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>

class QPainter;

// The one chart of the program: bars, lines, areas and pies, with hints on hover, printing and export.

enum class ChartKind { Bar, Line, Area, Pie };
/// The chart styles as the settings store them: 0 standard, 1 shaded, 2 enhanced.
enum class ChartStyle { Standard2D = 0, Standard3D = 1, Enhanced3D = 2 };

class ChartView : public QWidget {
public:
    explicit ChartView(QWidget* parent = nullptr);
    ~ChartView() override;

    /// A new series; gives its index. An invalid colour takes the next one of the chart's own.
    int AddSeries(ChartKind kind, const QString& title, const QColor& color = {});
    /// A point of a series; a colour of its own paints this bar or slice alone.
    void AddPoint(int series, const QString& label, double value, const QColor& color = {});
    void ClearSeries();
    void ClearPoints(int series);
    int SeriesCount() const;
    int PointCount(int series) const;
    QString SeriesTitle(int series) const;
    double PointValue(int series, int point) const;
    void SetSeriesVisible(int series, bool visible);
    /// The second colour of a series' gradient in the shaded styles.
    void SetGradientColor(int series, const QColor& color);

    /// Between these the chart is drawn once, at the last EndUpdate, however many points and settings change.
    void BeginUpdate();
    void EndUpdate();

    void SetTitle(const QString& title);
    QString Title() const;
    void SetTitleVisible(bool visible);
    ChartStyle Style() const;
    void SetStyle(ChartStyle style);
    void SetStacked(bool stacked);
    /// Turns the labels of the bottom axis to read upwards.
    void SetLabelsVertical(bool vertical);
    void SetLegendVisible(bool visible);
    void SetSliceLabelsVisible(bool visible);
    /// Fixes the bottom of the value axis; nothing lets the data decide.
    void SetAxisMinimum(std::optional<double> minimum);
    /// Fixes both ends of the value axis.
    void SetAxisRange(double minimum, double maximum);

    /// The hint of a point: its series, label and value.
    QString PointHint(int series, int point) const;
    /// The hint that hovering shows at a point of the widget; empty over no bar, point or slice.
    QString HintAt(const QPoint& position) const;

    /// The chart drawn at a size, as export and print draw it.
    QImage Render(const QSize& size) const;
    void RenderTo(QPainter& painter, const QRectF& target) const;
    bool ExportPng(const QString& fileName, const QSize& size = {}) const;
    bool ExportSvg(const QString& fileName, const QSize& size = {}) const;
    bool ExportPdf(const QString& fileName, const QString& title) const;
    void CopyToClipboard() const;
    /// Asks for a printer and prints the chart with the title shown for the print.
    void Print(const QString& title);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Data;
    std::unique_ptr<Data> m_data;
    void Rebuild();
    /// The bottom labels need more room across than a chart of this width has.
    bool LabelsCrowded(int chartWidth) const;
};

/// Draws the chart once when it goes, for the changes made while it lives.
class ChartUpdate {
public:
    explicit ChartUpdate(ChartView& chart) : m_chart(chart) { m_chart.BeginUpdate(); }
    ~ChartUpdate() { m_chart.EndUpdate(); }
    ChartUpdate(const ChartUpdate&) = delete;
    ChartUpdate& operator=(const ChartUpdate&) = delete;

private:
    ChartView& m_chart;
};
