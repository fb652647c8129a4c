#pragma once

#include "exchange/import_readers.h"

#include <QList>
#include <QStringList>

/// What a reader handed to the engine: the column names, then the rows with their trailing empty cells left off.
struct SheetRead {
    QStringList Columns;
    QList<QStringList> Rows;
    qint64 Total = 0;        ///< The rows the reader said to expect.
    int StructureCalls = 0;  ///< How often the columns were given.
};

class SheetReadEvents : public ImportReaderEvents {
public:
    SheetRead Read;
    int CancelAfter = -1;  ///< Answers "cancelled" for this row, counted from 1.

    void CreateStructure(const QList<ImportColumn>& columns) override
    {
        ++Read.StructureCalls;
        for (const ImportColumn& column : columns)
            Read.Columns.append(column.Name);
    }
    bool Record(const QList<Value>& values, qint64 position, qint64 total) override
    {
        QStringList row;
        for (const Value& value : values)
            row.append(value.AsString());
        while (!row.isEmpty() && row.last().isEmpty())
            row.removeLast();
        Read.Rows.append(row);
        Read.Total = total;
        return position != CancelAfter;
    }
    void RecordError(const QString&) override {}
};

/// Reads the source with the reader that the engine picks for its type.
inline SheetRead ReadSheet(ImportSourceType type, const QString& source, const QString& table = {},
                           bool headerRow = true)
{
    SheetReadEvents events;
    MakeImportReader(type, source)->Read({.Source = source, .Table = table, .HeaderRow = headerRow}, events);
    return events.Read;
}
