#pragma once

#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>

// How the document writers and the pages lay out a table whose rows are not all known when it begins: the columns
// are as wide as the captions and the first rows want, shared out when they do not fit, and a table of many columns
// goes on landscape pages.

/// The rows whose texts size the columns; they are held until the table can begin.
inline constexpr int kSampledRows = 50;
/// A table of more columns is laid out across a landscape page.
inline constexpr int kMostColumnsUpright = 6;

/// The page of a new document with a table of that many columns: A4, or Letter where the user's locale measures in
/// inches, with margins of 15 mm.
QPageLayout TablePageLayout(int columns);

/// The text with every line break made a "\n" (also CR LF and a CR alone), and the characters that no document may
/// hold (the control characters but the tab, and the non-characters) left out.
QString DocumentText(const QString& text);

/// The number of columns: that of the captions or of the widest row.
int ColumnCount(const QStringList& captions, const QList<QStringList>& rows);

/// How wide one line of a field is; caption is true for the captions, which may be drawn bold.
using LineMeasure = std::function<double(const QString& line, bool caption)>;
/// What each column wants: the widest line of its caption and of its fields in the rows.
QList<double> WantedColumnWidths(int columns, const QStringList& captions, const QList<QStringList>& rows,
                                 const LineMeasure& measure);

/// Shares the room among the columns. When all fit, each gets what it wants; otherwise the columns that want less
/// than an equal share of what is left keep their width, the others share the rest equally, and none is narrower
/// than minimum (unless even that does not fit, when every column gets an equal share).
QList<double> FitColumnWidths(const QList<double>& wanted, double room, double minimum);
/// Shares the room among columns that want a width for their longest line (wanted) and at least one for their
/// longest word (least), so that words stay whole where they can: when the wanted widths fit, each column gets what it
/// wants; when only the least widths fit, each gets its least and the rest goes to the columns in proportion to what
/// they want beyond it; otherwise the least widths are shared as above. No column is narrower than minimum.
QList<double> FitColumnWidths(const QList<double>& wanted, const QList<double>& least, double room, double minimum);
/// The widths stretched or shrunk in proportion so that together they fill the room (shared equally when all are 0).
QList<double> FillColumnWidths(const QList<double>& widths, double room);
