#pragma once

#include <QString>

class QFile;
#include <QStringList>

#include <memory>
#include <optional>

class DateTime;

// The files that a grid or a member list is exported to, each written in its own format. A writer takes the header
// and then one row after another, so that a table of a million rows is written without being held in memory; any
// failure to create, write or close the file makes the writer's result false and leaves the reason in Error().

enum class TableFileFormat {
    CommaSeparated,    ///< A header line, then every field in double quotes, separated by ","; lines end with CR LF.
    List,              ///< The first field of each row alone on its line; no header, no quoting; empty lines left out.
    Spreadsheet,       ///< A workbook: the header in bold, then the rows; more rows than a sheet holds go on.
    Html,              ///< A table with the header's captions.
    Excel97,           ///< An older workbook (".xls"), one sheet; more rows than it holds go on in further files.
    Rtf,               ///< A rich-text document with one table.
    OpenDocumentText,  ///< An OpenDocument text document (".odt") with one table.
    Xml,               ///< The records as XML elements, without a style sheet.
    Pdf,               ///< A table on pages, the captions repeated at the top of each page.
    Word,              ///< A Word document of the older binary kind (".doc") with one table.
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
    /// Flushes and closes the file; true when ok was and nothing failed, before or now.
    bool CloseFile(QFile& file, bool ok);
    QString m_error;
};

struct TableFileOptions {
    QString Title;               ///< The HTML page's title, the sheet's name, the document's title.
    QList<int> ColumnWidths;     ///< In pixels, by column; the workbook sizes its columns from them.
    int RowsPerSheet = 1048576;  ///< The workbook's limit, its header among them; further rows go on a new sheet.
    /// Excel97: after this many rows a file is closed and the rows go on in the next free name with "_2", "_3"...
    /// before the extension, whose first row stays empty.
    int RowsPerFile = 65500;
    bool WithCaptions = true;  ///< The captions head the table; the member export's XML has none.
};

std::unique_ptr<TableFileWriter> MakeTableFileWriter(TableFileFormat format, const TableFileOptions& options = {});

/// The format that a file's extension (any case) stands for, among the member export's: ".xls", ".xlsx", ".rtf",
/// ".odt", ".xml", ".pdf", ".doc", ".htm" and ".html"; nothing for the others.
std::optional<TableFileFormat> TableFileFormatOfName(const QString& fileName);

/// The field in double quotes, with every double quote inside doubled.
QString CommaSeparatedField(const QString& text);

/// A date and time as the XML records hold it: year, month, day, "T", hours, minutes, seconds and milliseconds, all
/// digits ("20250312T103000000"); empty for no date.
QString XmlDateTimeText(const DateTime& moment);
