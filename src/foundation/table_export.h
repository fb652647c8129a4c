#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// The files that a grid is exported to. A writer takes the header and then one row after another, so that a table of
// a million rows is written without being held in memory; any failure to create, write or close the file makes the
// writer's result false and leaves the reason in Error().

enum class TableFileFormat {
    CommaSeparated,  ///< A header line, then every field in double quotes, separated by ","; lines end with CR LF.
    List,            ///< The first field of each row alone on its line; no header, no quoting; empty lines left out.
    Spreadsheet,     ///< A workbook: the header in bold, then the rows; more rows than a sheet holds go on.
    Html,            ///< A table with the header's captions.
};

class TableFileWriter {
public:
    virtual ~TableFileWriter() = default;

    /// Creates the file anew. The captions head the table of every format but the list.
    virtual bool Open(const QString& fileName, const QStringList& captions) = 0;
    virtual bool Write(const QStringList& fields) = 0;
    /// Finishes the file; false when anything before failed too.
    virtual bool Close() = 0;
    QString Error() const { return m_error; }

protected:
    bool Fail(const QString& error);
    QString m_error;
};

struct TableFileOptions {
    QString Title;               ///< The HTML page's title, the sheet's name.
    QList<int> ColumnWidths;     ///< In pixels, by column; the workbook sizes its columns from them.
    int RowsPerSheet = 1048576;  ///< The workbook's limit, its header among them; further rows go on a new sheet.
};

std::unique_ptr<TableFileWriter> MakeTableFileWriter(TableFileFormat format, const TableFileOptions& options = {});

/// The field in double quotes, with every double quote inside doubled.
QString CommaSeparatedField(const QString& text);
