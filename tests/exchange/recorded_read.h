#pragma once

#include "exchange/import_readers.h"

#include <QList>
#include <QStringList>

/// Keeps what a reader hands over, and stops it after StopAfter rows when that is set.
class RecordedRead : public ImportReaderEvents {
public:
    QList<ImportColumn> Columns;
    bool Structured = false;
    QList<QList<Value>> Rows;
    QList<qint64> Positions;
    qint64 Total = -1;
    QStringList Errors;
    int StopAfter = -1;

    void CreateStructure(const QList<ImportColumn>& columns) override
    {
        Structured = true;
        Columns = columns;
    }
    bool Record(const QList<Value>& values, qint64 position, qint64 total) override
    {
        Rows.append(values);
        Positions.append(position);
        Total = total;
        return StopAfter < 0 || Rows.size() < StopAfter;
    }
    void RecordError(const QString& message) override { Errors.append(message); }

    QStringList ColumnNames() const
    {
        QStringList names;
        for (const ImportColumn& column : Columns)
            names.append(column.Name);
        return names;
    }

    /// Each value as "text", "42" (integer), "3.25f" (float), an ISO date and time, or "<null>"; a row ends at its
    /// last value that is not null.
    QList<QStringList> Shown() const
    {
        QList<QStringList> rows;
        for (const QList<Value>& values : Rows) {
            QStringList row;
            for (const Value& value : values)
                row.append(Show(value));
            while (!row.isEmpty() && row.last() == "<null>")
                row.removeLast();
            rows.append(row);
        }
        return rows;
    }

    static QString Show(const Value& value)
    {
        if (value.IsNull())
            return "<null>";
        if (value.IsInteger())
            return QString::number(value.AsInteger());
        if (value.IsFloat())
            return QString::number(value.AsFloat()) + 'f';
        if (value.IsDateTime())
            return value.AsDateTime().ToQDateTime().toString("yyyy-MM-dd HH:mm:ss");
        return value.AsString();
    }
};
