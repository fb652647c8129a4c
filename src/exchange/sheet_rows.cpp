/*
 * Takes a sheet's rows in two passes: SheetExtent measures them, then SheetRowFeeder turns the
 * same rows into records for the import engine. The extent must be complete before the feeder is
 * built, because the feeder copies its width and total on construction. FindSheet chooses the
 * sheet by name beforehand.
 */
#include "exchange/sheet_rows.h"

#include "foundation/errors.h"

#include <algorithm>

bool RowHoldsAnything(const QStringList& cells)
{
    return std::any_of(cells.begin(), cells.end(), [](const QString& cell) { return !cell.isEmpty(); });
}

void SheetExtent::Row(const QStringList& cells)
{
    // Scans from the right, so the first filled cell gives the row's width: "a", "", "b", ""
    // counts as 3 columns.
    for (qsizetype column = cells.size(); column > 0; --column) {
        if (!cells[column - 1].isEmpty()) {
            m_columns = std::max(m_columns, static_cast<int>(column));
            ++m_rows;
            return;
        }
    }
}

// A header is not a record: 11 filled rows give a total of 10. The lower bound of 0 covers an
// empty sheet, which would otherwise give -1.
SheetRowFeeder::SheetRowFeeder(ImportReaderEvents& events, bool headerRow, const SheetExtent& extent)
    : m_events(events), m_headerRow(headerRow), m_columns(extent.Columns()),
      m_total(std::max<qint64>(0, extent.Rows() - (headerRow ? 1 : 0)))
{
}

bool SheetRowFeeder::Row(const QStringList& cells)
{
    if (!RowHoldsAnything(cells))
        return true;
    if (!m_started) {
        m_started = true;
        QList<ImportColumn> columns;
        for (int column = 0; column < m_columns; ++column)
            columns.append({.Name = m_headerRow ? cells.value(column) : QString()});
        m_events.CreateStructure(columns);
        if (m_headerRow)
            return true;
    }
    QList<Value> values;
    values.reserve(m_columns);
    // Short rows are padded with empty values, since value() returns an empty string past the end.
    for (int column = 0; column < m_columns; ++column)
        values.append(Value(cells.value(column)));
    return m_events.Record(values, ++m_position, m_total);
}

qsizetype FindSheet(const QStringList& names, const QString& wanted, const char* kind)
{
    if (names.isEmpty())
        throw EError(QString("The file holds no %1").arg(QLatin1String(kind)));
    if (wanted.isEmpty())
        return 0;
    qsizetype index = names.indexOf(wanted);
    for (qsizetype i = 0; index < 0 && i < names.size(); ++i)
        if (names[i].compare(wanted, Qt::CaseInsensitive) == 0)
            index = i;
    if (index < 0)
        throw EError(QString("The file has no %1 named \"%2\"").arg(QLatin1String(kind), wanted));
    return index;
}
