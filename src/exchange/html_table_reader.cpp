#include "exchange/import_reader_kinds.h"
#include "foundation/errors.h"
#include "foundation/format.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>

#include <exception>
#include <vector>

// The rows of one table of an HTML page. The page is parsed twice as a stream, so that a page of any size is read
// without its tree in memory: the first pass finds the table and its width, the second hands its rows on.
//
// Which table: the first table, in the order the tables begin, that holds a row with text of its own. Text inside a
// nested table belongs to that table and never to the cell around it, so a layout table whose cells hold nothing but
// other tables is passed over for the first of those that holds text.

namespace {

constexpr qsizetype kChunkSize = 64 * 1024;
// The largest spans that HTML allows.
constexpr int kMaxColSpan = 1000;
constexpr int kMaxRowSpan = 65534;

struct TableRow {
    int Table = 0;  ///< The table's place among the page's tables, from 0 in the order they begin.
    QStringList Cells;
};

/// The cell text as a browser shows it: runs of blanks as one blank, <br> and the ends of paragraphs as line breaks,
/// no blanks or empty lines at the ends.
QString CellText(const QString& raw)
{
    QStringList lines;
    for (const QStringView line : QStringView(raw).split(u'\n')) {
        QString text;
        text.reserve(line.size());
        bool blank = false;
        for (const QChar c : line) {
            if (c.isSpace()) {  // also the no-break space
                blank = !text.isEmpty();
                continue;
            }
            if (blank)
                text += u' ';
            blank = false;
            text += c;
        }
        lines.append(text);
    }
    while (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(QStringLiteral("\r\n"));
}

bool IsBlockElement(QByteArrayView name)
{
    static constexpr QByteArrayView kBlocks[] = {"p",   "div",        "li",      "ul",     "ol", "dl", "dt",
                                                 "dd",  "h1",         "h2",      "h3",     "h4", "h5", "h6",
                                                 "pre", "blockquote", "address", "center", "hr"};
    for (const auto block : kBlocks)
        if (name == block)
            return true;
    return false;
}

int SpanAttribute(const xmlChar** attributes, const char* name, int maximum)
{
    for (const xmlChar** attribute = attributes; attribute && attribute[0]; attribute += 2) {
        if (qstricmp(reinterpret_cast<const char*>(attribute[0]), name) != 0 || !attribute[1])
            continue;
        bool ok = false;
        const int span = QByteArray(reinterpret_cast<const char*>(attribute[1])).trimmed().toInt(&ok);
        return ok ? qBound(1, span, maximum) : 1;
    }
    return 1;
}

/// The character set that the page's byte-order mark shows, or that it names in a meta tag; UTF-8 when neither does.
/// A byte-order mark is taken off the start.
QByteArray PageEncoding(QByteArray& start)
{
    if (start.startsWith("\xEF\xBB\xBF")) {
        start.remove(0, 3);
        return "UTF-8";
    }
    if (start.startsWith("\xFF\xFE")) {
        start.remove(0, 2);
        return "UTF-16LE";
    }
    if (start.startsWith("\xFE\xFF")) {
        start.remove(0, 2);
        return "UTF-16BE";
    }
    static const QRegularExpression meta(R"(<meta\b[^>]*?\bcharset\s*=\s*["']?\s*([A-Za-z0-9_.:-]+))",
                                         QRegularExpression::CaseInsensitiveOption);
    const auto match = meta.match(QString::fromLatin1(start));
    if (match.hasMatch()) {
        const QByteArray name = match.captured(1).toLatin1();
        // A page whose meta tag could be read as ASCII is not in UTF-16, whatever the tag says.
        if (!name.toUpper().startsWith("UTF-16") && !name.toUpper().startsWith("UTF-32")) {
            if (xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(name.constData())) {
                xmlCharEncCloseFunc(handler);
                return name;
            }
        }
    }
    return "UTF-8";
}

/// Walks the tables of a page and hands on each row that it completes.
class TableScanner {
public:
    virtual ~TableScanner() = default;

    void Scan(const QString& fileName);

protected:
    /// False ends the scan.
    virtual bool OnRow(const TableRow& row) = 0;

private:
    struct OpenTable {
        int Ordinal = 0;
        bool InRow = false;
        bool InCell = false;
        QString Text;
        int ColSpan = 1;
        int RowSpan = 1;
        QStringList Cells;
        std::vector<int> SpanLeft;  ///< For each column, the further rows that a cell of an earlier row covers.
        std::vector<int> NextSpan;
    };

    void StartElement(QByteArrayView name, const xmlChar** attributes);
    void EndElement(QByteArrayView name);
    void Characters(const xmlChar* text, int length);

    void StartRow(OpenTable& table);
    void EndRow(OpenTable& table);
    void StartCell(OpenTable& table, const xmlChar** attributes);
    void EndCell(OpenTable& table);
    void FillCoveredEnd(OpenTable& table);
    static bool IsCovered(const OpenTable& table, qsizetype column);
    static void AppendColumn(OpenTable& table, const QString& text, int rowsBelow);
    void Deliver(const TableRow& row);
    void ParagraphBreak();

    static TableScanner& Of(void* context) { return *static_cast<TableScanner*>(context); }

    htmlParserCtxtPtr m_context = nullptr;
    std::vector<OpenTable> m_tables;
    int m_nextOrdinal = 0;
    bool m_stopped = false;
    std::exception_ptr m_error;
};

void TableScanner::Scan(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EError(Format("Cannot open file \"%s\". %s", fileName, file.errorString()));
    QByteArray chunk = file.read(kChunkSize);
    const QByteArray encoding = PageEncoding(chunk);

    htmlSAXHandler handler{};
    handler.initialized = XML_SAX2_MAGIC;  // so that the parser's messages reach serror, which drops them
    handler.startElement = [](void* context, const xmlChar* name, const xmlChar** attributes) {
        Of(context).StartElement(reinterpret_cast<const char*>(name), attributes);
    };
    handler.endElement = [](void* context, const xmlChar* name) {
        Of(context).EndElement(reinterpret_cast<const char*>(name));
    };
    handler.characters = [](void* context, const xmlChar* text, int length) { Of(context).Characters(text, length); };
    handler.ignorableWhitespace = handler.characters;
    // Scripts and style sheets, which are never cell text.
    handler.cdataBlock = [](void*, const xmlChar*, int) {};
    handler.serror = [](void*, xmlErrorPtr) {};

    m_context = htmlCreatePushParserCtxt(&handler, this, nullptr, 0, nullptr, XML_CHAR_ENCODING_NONE);
    if (!m_context)
        throw EError("Out of memory while reading the HTML page");
    // No network, and the character set found above rather than a later meta tag; the HTML parser loads no
    // external entities.
    htmlCtxtUseOptions(m_context, HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                      HTML_PARSE_IGNORE_ENC | HTML_PARSE_NODEFDTD);
    if (xmlCharEncodingHandlerPtr converter = xmlFindCharEncodingHandler(encoding.constData()))
        xmlSwitchToEncoding(m_context, converter);

    const struct Release {
        htmlParserCtxtPtr& context;
        ~Release()
        {
            htmlFreeParserCtxt(context);
            context = nullptr;
        }
    } release{m_context};

    for (;;) {
        const bool last = chunk.size() < kChunkSize || file.atEnd();
        htmlParseChunk(m_context, chunk.constData(), static_cast<int>(chunk.size()), last ? 1 : 0);
        if (m_error)
            std::rethrow_exception(m_error);
        if (m_stopped || last)
            break;
        chunk = file.read(kChunkSize);
    }
    if (file.error() != QFileDevice::NoError)
        throw EError(Format("Cannot read file \"%s\". %s", fileName, file.errorString()));
    if (m_context->errNo == XML_ERR_NO_MEMORY)
        throw EError("Out of memory while reading the HTML page");
    // Tables that the page leaves open end with it.
    while (!m_stopped && !m_tables.empty())
        EndElement("table");
    if (m_error)
        std::rethrow_exception(m_error);
}

void TableScanner::StartElement(QByteArrayView name, const xmlChar** attributes)
{
    if (m_stopped)
        return;
    if (name == "table") {
        ParagraphBreak();  // in the cell around it
        m_tables.push_back({.Ordinal = m_nextOrdinal++});
        return;
    }
    if (m_tables.empty())
        return;
    OpenTable& table = m_tables.back();
    if (name == "tr")
        StartRow(table);
    else if (name == "td" || name == "th")
        StartCell(table, attributes);
    else if (table.InCell && name == "br")
        table.Text += u'\n';
    else if (IsBlockElement(name))
        ParagraphBreak();
}

void TableScanner::EndElement(QByteArrayView name)
{
    if (m_stopped || m_tables.empty())
        return;
    OpenTable& table = m_tables.back();
    if (name == "table") {
        EndRow(table);
        m_tables.pop_back();
        ParagraphBreak();
    } else if (name == "tr") {
        EndRow(table);
    } else if (name == "td" || name == "th") {
        EndCell(table);
    } else if (name == "thead" || name == "tbody" || name == "tfoot") {
        EndRow(table);
        table.SpanLeft.clear();  // spans end with their section
    } else if (IsBlockElement(name)) {
        ParagraphBreak();
    }
}

void TableScanner::Characters(const xmlChar* text, int length)
{
    if (m_stopped || m_tables.empty() || !m_tables.back().InCell)
        return;
    // Line breaks in the page's source are blanks; '\n' marks the breaks of <br> and paragraphs.
    QString characters = QString::fromUtf8(reinterpret_cast<const char*>(text), length);
    characters.replace(u'\n', u' ').replace(u'\r', u' ');
    m_tables.back().Text += characters;
}

void TableScanner::ParagraphBreak()
{
    if (m_tables.empty() || !m_tables.back().InCell)
        return;
    // Blanks between two paragraphs make no line of their own.
    QString& text = m_tables.back().Text;
    while (!text.isEmpty() && text.back() != u'\n' && text.back().isSpace())
        text.chop(1);
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text += u'\n';
}

void TableScanner::StartRow(OpenTable& table)
{
    EndRow(table);
    table.InRow = true;
    table.Cells.clear();
    table.NextSpan.clear();
}

void TableScanner::EndRow(OpenTable& table)
{
    EndCell(table);
    if (!table.InRow)
        return;
    table.InRow = false;
    FillCoveredEnd(table);
    table.SpanLeft = std::move(table.NextSpan);
    table.NextSpan.clear();
    Deliver({.Table = table.Ordinal, .Cells = std::move(table.Cells)});
    table.Cells.clear();
}

void TableScanner::StartCell(OpenTable& table, const xmlChar** attributes)
{
    EndCell(table);
    if (!table.InRow)
        StartRow(table);
    table.InCell = true;
    table.Text.clear();
    table.ColSpan = SpanAttribute(attributes, "colspan", kMaxColSpan);
    table.RowSpan = SpanAttribute(attributes, "rowspan", kMaxRowSpan);
}

void TableScanner::EndCell(OpenTable& table)
{
    if (!table.InCell)
        return;
    table.InCell = false;
    // The columns that cells of earlier rows still cover come first, empty.
    while (IsCovered(table, table.Cells.size()))
        AppendColumn(table, QString(), table.SpanLeft[table.Cells.size()] - 1);
    AppendColumn(table, CellText(table.Text), table.RowSpan - 1);
    for (int i = 1; i < table.ColSpan; ++i)
        AppendColumn(table, QString(), table.RowSpan - 1);
    table.Text.clear();
}

/// After the row's last cell: empty cells up to the last column that a cell of an earlier row covers.
void TableScanner::FillCoveredEnd(OpenTable& table)
{
    qsizetype last = static_cast<qsizetype>(table.SpanLeft.size()) - 1;
    while (last >= table.Cells.size() && !IsCovered(table, last))
        --last;
    while (table.Cells.size() <= last)
        AppendColumn(table, QString(), qMax(0, table.SpanLeft[table.Cells.size()] - 1));
}

bool TableScanner::IsCovered(const OpenTable& table, qsizetype column)
{
    return column < static_cast<qsizetype>(table.SpanLeft.size()) && table.SpanLeft[column] > 0;
}

/// A cell, and the further rows whose column it covers.
void TableScanner::AppendColumn(OpenTable& table, const QString& text, int rowsBelow)
{
    table.Cells.append(text);
    table.NextSpan.push_back(rowsBelow);
}

void TableScanner::Deliver(const TableRow& row)
{
    try {
        if (!OnRow(row)) {
            m_stopped = true;
            if (m_context)
                xmlStopParser(m_context);
        }
    } catch (...) {
        // Nothing may leave through the parser, which is C.
        m_error = std::current_exception();
        m_stopped = true;
        if (m_context)
            xmlStopParser(m_context);
    }
}

bool HasText(const QStringList& cells)
{
    for (const QString& cell : cells)
        if (!cell.isEmpty())
            return true;
    return false;
}

/// The first pass: which table, how wide, how many rows.
class TableSurvey : public TableScanner {
public:
    int Chosen = -1;
    qsizetype Width = 0;
    qint64 Rows = 0;

    void Survey(const QString& fileName)
    {
        Scan(fileName);
        for (auto table = m_tables.cbegin(); table != m_tables.cend(); ++table)
            if (Chosen < 0 || table.key() < Chosen)
                Chosen = table.key();
        if (Chosen >= 0) {
            Width = m_tables[Chosen].Width;
            Rows = m_tables[Chosen].Rows;
        }
    }

protected:
    bool OnRow(const TableRow& row) override
    {
        if (!HasText(row.Cells))
            return true;
        auto& table = m_tables[row.Table];
        table.Width = qMax(table.Width, row.Cells.size());
        ++table.Rows;
        return true;
    }

private:
    struct Found {
        qsizetype Width = 0;
        qint64 Rows = 0;
    };
    QHash<int, Found> m_tables;
};

/// The second pass: the chosen table's rows to the engine.
class TableRead : public TableScanner {
public:
    TableRead(const TableSurvey& survey, bool headerRow, ImportReaderEvents& events)
        : m_survey(survey), m_headerRow(headerRow), m_events(events)
    {
    }

protected:
    bool OnRow(const TableRow& row) override
    {
        if (row.Table != m_survey.Chosen || !HasText(row.Cells))
            return true;
        const qint64 total = m_survey.Rows - (m_headerRow ? 1 : 0);
        if (!m_structured) {
            m_structured = true;
            QList<ImportColumn> columns(m_survey.Width);
            if (m_headerRow) {
                for (qsizetype i = 0; i < row.Cells.size() && i < columns.size(); ++i)
                    columns[i].Name = row.Cells[i];
                m_events.CreateStructure(columns);
                return true;
            }
            m_events.CreateStructure(columns);
        }
        QList<Value> values;
        values.reserve(row.Cells.size());
        for (const QString& cell : row.Cells)
            values.append(Value(cell));
        return m_events.Record(values, ++m_position, total);
    }

private:
    const TableSurvey& m_survey;
    bool m_headerRow;
    ImportReaderEvents& m_events;
    bool m_structured = false;
    qint64 m_position = 0;
};

class HtmlTableReader : public ImportReader {
public:
    void Read(const ImportReadRequest& request, ImportReaderEvents& events) override
    {
        TableSurvey survey;
        survey.Survey(request.Source);
        if (survey.Chosen < 0)
            throw EError(Format("The file \"%s\" holds no HTML table with data", request.Source));
        TableRead read(survey, request.HeaderRow, events);
        read.Scan(request.Source);
    }
};

}  // namespace

std::unique_ptr<ImportReader> MakeHtmlTableReader()
{
    return std::make_unique<HtmlTableReader>();
}
