#pragma once

#include "exchange/import_readers.h"

#include <QStringList>

// What the readers of workbooks and document tables share: the rows of a sheet, read twice. The first pass finds how
// far the sheet's contents reach (SheetExtent), the second hands the rows to the engine (SheetRowFeeder).

/// How far a sheet's contents reach: the columns up to the last that holds anything, and the rows that hold anything.
class SheetExtent {
public:
    void Row(const QStringList& cells);
    int Columns() const { return m_columns; }
    qint64 Rows() const { return m_rows; }

private:
    int m_columns = 0;
    qint64 m_rows = 0;
};

/// Hands the rows to the engine. The first row that holds anything names the columns when the request says that it
/// does; rows that hold nothing are left out. A sheet that holds nothing gives the engine no columns at all, which it
/// reports as a sheet without data.
class SheetRowFeeder {
public:
    SheetRowFeeder(ImportReaderEvents& events, bool headerRow, const SheetExtent& extent);
    /// One row of the sheet, its cells by column from the first; false when the user cancelled.
    bool Row(const QStringList& cells);

private:
    ImportReaderEvents& m_events;
    bool m_headerRow;
    int m_columns;
    qint64 m_total;
    bool m_started = false;
    qint64 m_position = 0;
};

/// Whether any cell holds anything.
bool RowHoldsAnything(const QStringList& cells);

/// The sheet or table of that name, any case when no name matches exactly; the first for an empty name. Raises EError
/// when there is none ("worksheet" or "table" says what the file holds).
qsizetype FindSheet(const QStringList& names, const QString& wanted, const char* kind);
