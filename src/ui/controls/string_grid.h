#pragma once

#include <QTableWidget>

/// How the grid sizes its columns by itself.
enum class TAutoColumnWidthModes {
    acwNone,
    acwEqualWidths,
    acwAutoSizeColumn,        ///< AutoWidthColumn takes the room that the others leave.
    acwFitToColumnTextWidth,  ///< AutoWidthColumn is as wide as its widest text.
    acwMaxSizeHeaderRow,      ///< Two columns: the first half the width, at most MaxHeaderColWidth.
};

/// The two-column name and value grid (member fields, task properties, advanced options...): automatic column
/// widths, bold fixed rows, shortened wide texts, a hover hint with the whole text, and a divider between the two
/// columns that the mouse drags.
class TVtStringGrid : public QTableWidget {
public:
    explicit TVtStringGrid(QWidget* parent = nullptr);

    QString Cell(int column, int row) const;
    void SetCell(int column, int row, const QString& text);

    /// The first rows are headings: drawn like a header, and kept by ClearRows.
    int FixedRows() const { return m_fixedRows; }
    void SetFixedRows(int rows);
    /// The first columns are labels: drawn like a header and never edited.
    int FixedColumns() const { return m_fixedColumns; }
    void SetFixedColumns(int columns);
    bool IsFixedCell(int row, int column) const { return row < m_fixedRows || column < m_fixedColumns; }
    bool BoldTopRow = false;
    bool BoldFixedRows = false;
    bool EllipsesForWideText = false;
    int TextMargin = 4;
    int MinimumAutoColumnWidth = 12;

    int AutoWidthColumn() const { return m_autoWidthColumn; }
    void SetAutoWidthColumn(int column);
    TAutoColumnWidthModes AutoColumnWidthMode() const { return m_mode; }
    void SetAutoColumnWidthMode(TAutoColumnWidthModes mode);
    int MaxHeaderColWidth() const { return m_maxHeaderColWidth; }
    void SetMaxHeaderColWidth(int width);
    bool ShowHoverHint() const { return m_showHoverHint; }
    void SetShowHoverHint(bool show);

    void ApplyAutoColumnWidths();
    /// Keeps the fixed rows (at least one row) and empties the cells of the others.
    void ClearRows();

    /// The hint for the cell at a point of the viewport: "name: value" in a two-column grid, with each "|" a line
    /// break; empty outside the cells and while a cell is edited.
    QString HoverHintAt(const QPoint& position) const;
    /// The text as a cell of that width shows it.
    QString ShownText(const QString& text, int cellWidth, const QFontMetrics& metrics) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void SetAutoColumnWidth(int width);
    bool OnDivider(int x) const;

    void ApplyCellFlags();

    int m_fixedRows = 0;
    int m_fixedColumns = 0;
    int m_autoWidthColumn = 0;
    TAutoColumnWidthModes m_mode = TAutoColumnWidthModes::acwNone;
    int m_maxHeaderColWidth = 0;
    bool m_showHoverHint = true;
    int m_dragX = -1;
    QString m_hint;
};
