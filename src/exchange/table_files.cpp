/*
 * Writes a table to a file row by row, in the format given to MakeTableFileWriter. The plain text
 * formats share TextTableWriter, which holds the file and leaves the header, the rows and the
 * ending to its subclasses. Workbooks go through libxlsxwriter, and the other formats come from
 * factories of their own. The order is Open, Write for each row, then Close, whose result tells
 * whether the whole file succeeded. Errors are gathered by Fail in the base class.
 */
#include "exchange/table_files.h"

#include "exchange/table_file_kinds.h"

#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <algorithm>

// Keeps the first error, so that a failure which follows from it does not hide the cause. The
// constant false lets a caller report and leave in one statement.
bool TableFileWriter::Fail(const QString& error)
{
    if (m_error.isEmpty())
        m_error = error;
    return false;
}

bool TableFileWriter::CloseFile(QFile& file, bool ok)
{
    // flush() stands on the left so that it runs even when ok is already false; the other way
    // round, the && would skip it.
    ok = file.flush() && ok;
    // The error is read before close(), which can reset it.
    if (file.error() != QFileDevice::NoError)
        ok = Fail(file.errorString());
    file.close();
    // m_error also remembers a write that failed earlier, even if this flush went well.
    return ok && m_error.isEmpty();
}

QString CommaSeparatedField(const QString& text)
{
    QString field = text;
    // The text 5" pipe becomes "5"" pipe". With the outer quotes, commas and line breaks inside a
    // field do not split it.
    field.replace('"', "\"\"");
    return '"' + field + '"';
}

namespace {

/// Text files, written through a buffer whose failures show at the latest when it is flushed at the end.
class TextTableWriter : public TableFileWriter {
public:
    bool Open(const QString& fileName, const QStringList& captions) override
    {
        m_file.setFileName(fileName);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return Fail(m_file.errorString());
        // Set before Begin, which may write the header through Put, and Put refuses while this is
        // false.
        m_open = true;
        return Begin(captions);
    }

    bool Close() override
    {
        if (!m_open)
            return Fail("The file is not open");
        // End may still write through Put, so m_open is cleared only afterwards.
        const bool ok = End();
        m_open = false;
        return CloseFile(m_file, ok);
    }

protected:
    // Writes what stands before the first row; a false result makes Open fail, though the file
    // stays open until Close.
    virtual bool Begin(const QStringList& captions) = 0;
    virtual bool End() { return true; }

    bool Put(const QString& text)
    {
        if (!m_open)
            return Fail("The file is not open");
        const QByteArray bytes = text.toUtf8();
        // Compares bytes, not characters: "é" is one character but two bytes in UTF-8.
        if (m_file.write(bytes) != bytes.size())
            return Fail(m_file.errorString());
        return true;
    }

private:
    QFile m_file;
    bool m_open = false;
};

class CommaSeparatedWriter : public TextTableWriter {
public:
    bool Write(const QStringList& fields) override
    {
        QString line;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                line += ',';
            line += CommaSeparatedField(fields[i]);
        }
        return Put(line + "\r\n");
    }

protected:
    bool Begin(const QStringList& captions) override { return Write(captions); }
};

class ListWriter : public TextTableWriter {
public:
    bool Write(const QStringList& fields) override
    {
        // A row without fields gives an empty string here, and leaving out an empty line counts as
        // success.
        const QString line = fields.value(0);
        return line.isEmpty() || Put(line + "\r\n");
    }

protected:
    bool Begin(const QStringList&) override { return true; }
};

class HtmlWriter : public TextTableWriter {
public:
    explicit HtmlWriter(const QString& title) : m_title(title) {}

    bool Write(const QStringList& fields) override
    {
        QString line = "<tr>";
        // Escaping comes first; in the other order the inserted break tags would be escaped too
        // and show as text.
        for (const QString& field : fields)
            line += "<td>" + field.toHtmlEscaped().replace('\n', "<br>") + "</td>";
        return Put(line + "</tr>\n");
    }

protected:
    bool Begin(const QStringList& captions) override
    {
        QString head = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + m_title.toHtmlEscaped() +
                       "</title>\n<style>table{border-collapse:collapse;font-family:sans-serif;font-size:10pt}"
                       "th,td{border:1px solid #999;padding:2px 6px;text-align:left;vertical-align:top}"
                       "th{background:#e8e8e8}</style></head><body>\n<table>\n<tr>";
        for (const QString& caption : captions)
            head += "<th>" + caption.toHtmlEscaped() + "</th>";
        return Put(head + "</tr>\n");
    }
    bool End() override { return Put("</table>\n</body></html>\n"); }

private:
    QString m_title;
};

QString LibraryError(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

/// Writes in the library's constant-memory mode: each row goes to the sheet's file as soon as the next begins.
class SpreadsheetWriter : public TableFileWriter {
public:
    explicit SpreadsheetWriter(TableFileOptions options) : m_options(std::move(options)) {}
    // Closes a workbook that was opened but never closed, which also frees it. Close() clears
    // m_book, so the library is not handed the same workbook twice.
    ~SpreadsheetWriter() override
    {
        if (m_book)
            workbook_close(m_book);
    }

    bool Open(const QString& fileName, const QStringList& captions) override
    {
        // The library creates the file only when the workbook is closed; finding out now that it cannot be
        // created spares writing every row for nothing.
        QFile probe(fileName);
        // Truncate empties an existing file of that name at once, well before the workbook's
        // contents replace it.
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return Fail(probe.errorString());
        probe.close();
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        m_book = workbook_new_opt(fileName.toUtf8().constData(), &options);
        if (!m_book)
            return Fail("The workbook cannot be created");
        m_bold = workbook_add_format(m_book);
        format_set_bold(m_bold);
        // Kept because each further sheet repeats the captions.
        m_captions = captions;
        return AddSheet();
    }

    bool Write(const QStringList& fields) override
    {
        if (!m_sheet)
            return Fail("The workbook is not open");
        // m_row includes the header: with a limit of 3 and captions, a sheet takes two rows and
        // the third opens the next sheet. The limit is at least 2, so that a row always fits below
        // the header.
        if (m_row >= std::max(m_options.RowsPerSheet, 2) && !AddSheet())
            return false;
        return Row(fields, nullptr);
    }

    bool Close() override
    {
        if (!m_book)
            return Fail("The workbook is not open");
        // The library writes the file and frees the workbook here, whatever the result, so both
        // pointers are dropped before the error is looked at.
        const lxw_error error = workbook_close(m_book);
        m_book = nullptr;
        m_sheet = nullptr;
        if (error != LXW_NO_ERROR)
            return Fail(LibraryError(error));
        return m_error.isEmpty();
    }

private:
    bool AddSheet()
    {
        ++m_sheets;
        QString name = m_options.Title.isEmpty() ? QString("Sheet") : m_options.Title;
        // Sheet names are at most 31 characters and may not hold these.
        for (const QChar bad : QStringLiteral("[]:*?/\\"))
            name.replace(bad, ' ');
        // Later sheets need distinct names, so 26 characters leave five for the suffix, enough up
        // to " 9999". The title "Members" gives "Members", then "Members 2".
        name = name.left(m_sheets > 1 ? 26 : 31).trimmed();
        if (m_sheets > 1)
            name += QString(" %1").arg(m_sheets);
        m_sheet = workbook_add_worksheet(m_book, name.toUtf8().constData());
        if (!m_sheet)
            return Fail("The sheet cannot be added");
        // The library measures columns in characters, taken here as 7 pixels each: 70 pixels
        // become 10. A width of 0 or less keeps the library's default.
        for (qsizetype column = 0; column < m_options.ColumnWidths.size(); ++column)
            if (m_options.ColumnWidths[column] > 0)
                worksheet_set_column(m_sheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column),
                                     m_options.ColumnWidths[column] / 7.0, nullptr);
        // Row numbers start afresh on each sheet, and this must happen before the captions are
        // written as row 0.
        m_row = 0;
        if (m_captions.isEmpty())
            return true;
        if (!Row(m_captions, m_bold))
            return false;
        // Keeps the caption row in view while the rows below it scroll.
        worksheet_freeze_panes(m_sheet, 1, 0);
        return true;
    }

    bool Row(const QStringList& fields, lxw_format* format)
    {
        for (qsizetype column = 0; column < fields.size(); ++column) {
            if (fields[column].isEmpty())
                continue;
            // Every field is written as text, so "007" keeps its zeros and nothing is taken for a
            // number or a formula.
            const lxw_error error =
                worksheet_write_string(m_sheet, static_cast<lxw_row_t>(m_row), static_cast<lxw_col_t>(column),
                                       fields[column].toUtf8().constData(), format);
            if (error != LXW_NO_ERROR)
                return Fail(LibraryError(error));
        }
        // Advances even when all fields were empty, which leaves a blank row in the sheet. Rows
        // must go strictly downwards, because constant-memory mode cannot return to an earlier
        // one.
        ++m_row;
        return true;
    }

    TableFileOptions m_options;
    lxw_workbook* m_book = nullptr;
    // The sheet and the bold format belong to m_book and are gone once it is closed.
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_bold = nullptr;
    QStringList m_captions;
    int m_row = 0;
    int m_sheets = 0;
};

}  // namespace

std::unique_ptr<TableFileWriter> MakeTableFileWriter(TableFileFormat format, const TableFileOptions& options)
{
    switch (format) {
    case TableFileFormat::CommaSeparated: return std::make_unique<CommaSeparatedWriter>();
    case TableFileFormat::List: return std::make_unique<ListWriter>();
    case TableFileFormat::Spreadsheet: return std::make_unique<SpreadsheetWriter>(options);
    case TableFileFormat::Html: return std::make_unique<HtmlWriter>(options.Title);
    case TableFileFormat::Excel97: return MakeExcel97Writer(options);
    case TableFileFormat::Rtf: return MakeRtfWriter(options);
    case TableFileFormat::OpenDocumentText: return MakeOpenDocumentTextWriter(options);
    case TableFileFormat::Xml: return MakeXmlWriter(options);
    case TableFileFormat::Pdf: return MakePdfWriter(options);
    case TableFileFormat::Word: return MakeWordWriter(options);
    }
    // Reached only by a value outside the enumeration, since each format returns above.
    return std::make_unique<CommaSeparatedWriter>();
}

std::optional<TableFileFormat> TableFileFormatOfName(const QString& fileName)
{
    // suffix() takes what follows the last dot, so "list.2.XLSX" gives "xlsx".
    const QString extension = QFileInfo(fileName).suffix().toLower();
    static const struct {
        const char* Extension;
        TableFileFormat Format;
    } kinds[] = {{"xls", TableFileFormat::Excel97}, {"xlsx", TableFileFormat::Spreadsheet},
                 {"rtf", TableFileFormat::Rtf},     {"odt", TableFileFormat::OpenDocumentText},
                 {"xml", TableFileFormat::Xml},     {"pdf", TableFileFormat::Pdf},
                 {"doc", TableFileFormat::Word},    {"htm", TableFileFormat::Html},
                 {"html", TableFileFormat::Html}};
    for (const auto& kind : kinds)
        if (extension == QLatin1String(kind.Extension))
            return kind.Format;
    return std::nullopt;
}
