#include "exchange/import_reader_kinds.h"
#include "exchange/sheet_rows.h"
#include "exchange/sheet_values.h"
#include "exchange/zip_package.h"
#include "foundation/errors.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <functional>

// OpenDocument spreadsheets (".ods") and the tables of OpenDocument text documents (".odt"): the tables of the
// document's content, read as a stream. A first pass names the tables and sees how far each reaches, a second hands
// the rows of the chosen one over. Repeated rows and cells are written once with a count; a run of empty ones (a
// sheet's unused rest is one such run, of a million rows) is never spelled out, and a table is read no further than
// the million rows and 16384 columns that a sheet holds.

namespace {

constexpr char kKindText[] = "an OpenDocument file";
constexpr char kContent[] = "content.xml";
constexpr qint64 kMaxColumns = 16384;
constexpr qint64 kMaxRows = 1048576;

const QString kTableNamespace = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kTextNamespace = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kOfficeNamespace = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");

bool IsTableElement(const QXmlStreamReader& xml, QLatin1String name)
{
    return xml.namespaceUri() == kTableNamespace && xml.name() == name;
}

bool IsTextElement(const QXmlStreamReader& xml, QLatin1String name)
{
    return xml.namespaceUri() == kTextNamespace && xml.name() == name;
}

QString Attribute(const QXmlStreamReader& xml, const QString& ns, QLatin1String name)
{
    return xml.attributes().value(ns, name).toString();
}

qint64 Repeats(const QXmlStreamReader& xml, QLatin1String name)
{
    bool ok = false;
    const qint64 count = xml.attributes().value(kTableNamespace, name).toLongLong(&ok);
    return ok && count > 1 ? count : 1;
}

/// A duration such as "PT14H30M00S" as a time of day "14:30:00"; hours beyond a day are kept.
QString DurationText(const QString& duration)
{
    static const QRegularExpression pattern(R"(^-?P(?:(\d+)D)?T?(?:(\d+)H)?(?:(\d+)M)?(?:(\d+(?:[.,]\d+)?)S)?$)");
    const QRegularExpressionMatch match = pattern.match(duration.trimmed());
    if (!match.hasMatch())
        return duration;
    const qint64 seconds = match.captured(1).toLongLong() * 86400 + match.captured(2).toLongLong() * 3600 +
                           match.captured(3).toLongLong() * 60 +
                           std::llround(match.captured(4).replace(u',', u'.').toDouble());
    return QString("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QChar(u'0'))
        .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

/// The paragraphs of a cell joined with line breaks, with their spaces, tabs and breaks; notes, annotations,
/// drawings and tables inside the cell are left out. Ends on the cell's end element.
QString CellText(QXmlStreamReader& xml)
{
    QString text;
    int paragraphs = 0;
    int inParagraph = 0;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (IsTextElement(xml, QLatin1String("p")) || IsTextElement(xml, QLatin1String("h"))) {
                if (paragraphs++ > 0)
                    text += u'\n';
                ++inParagraph;
                ++depth;
            } else if (IsTextElement(xml, QLatin1String("s"))) {
                bool ok = false;
                const int count = xml.attributes().value(kTextNamespace, QLatin1String("c")).toInt(&ok);
                text += QString(ok && count > 0 ? std::min(count, 1000) : 1, u' ');
                xml.skipCurrentElement();
            } else if (IsTextElement(xml, QLatin1String("tab"))) {
                text += u'\t';
                xml.skipCurrentElement();
            } else if (IsTextElement(xml, QLatin1String("line-break"))) {
                text += u'\n';
                xml.skipCurrentElement();
            } else if (IsTextElement(xml, QLatin1String("note")) || xml.name() == QLatin1String("annotation") ||
                       xml.namespaceUri().contains(QLatin1String("drawing")) ||
                       IsTableElement(xml, QLatin1String("table"))) {
                xml.skipCurrentElement();
            } else {
                ++depth;
            }
        } else if (xml.isEndElement()) {
            if (IsTextElement(xml, QLatin1String("p")) || IsTextElement(xml, QLatin1String("h")))
                --inParagraph;
            --depth;
        } else if (xml.isCharacters() && inParagraph > 0) {
            text += xml.text();
        }
    }
    return text;
}

/// The value of the cell at its start element, as its type says; reads to the cell's end.
QString CellValue(QXmlStreamReader& xml)
{
    const QString type = Attribute(xml, kOfficeNamespace, QLatin1String("value-type"));
    QString value;
    if (type == QLatin1String("float") || type == QLatin1String("percentage") || type == QLatin1String("currency")) {
        bool ok = false;
        const double number = Attribute(xml, kOfficeNamespace, QLatin1String("value")).toDouble(&ok);
        if (ok)
            value = SheetNumberText(number);
    } else if (type == QLatin1String("date")) {
        value = IsoDateText(Attribute(xml, kOfficeNamespace, QLatin1String("date-value")));
    } else if (type == QLatin1String("time")) {
        value = DurationText(Attribute(xml, kOfficeNamespace, QLatin1String("time-value")));
    } else if (type == QLatin1String("boolean")) {
        const QString flag = Attribute(xml, kOfficeNamespace, QLatin1String("boolean-value"));
        value = SheetBooleanText(flag == QLatin1String("true") || flag == QLatin1String("1"));
    } else if (const QString stored = Attribute(xml, kOfficeNamespace, QLatin1String("string-value"));
               !stored.isEmpty()) {
        value = stored;
    }
    const QString text = CellText(xml);
    // A typed cell without its value (written by hand, or by a program that knows no better) shows its text.
    return value.isEmpty() ? text : value;
}

/// The cells of one row, at its start element; reads to its end. Runs of empty cells are kept as a count until a
/// cell with content follows them, so that a row's unused rest costs nothing.
QStringList RowCells(QXmlStreamReader& xml)
{
    QStringList cells;
    qint64 pendingEmpty = 0;
    while (xml.readNextStartElement()) {
        if (!IsTableElement(xml, QLatin1String("table-cell")) &&
            !IsTableElement(xml, QLatin1String("covered-table-cell"))) {
            xml.skipCurrentElement();
            continue;
        }
        const qint64 repeats = Repeats(xml, QLatin1String("number-columns-repeated"));
        const QString value = CellValue(xml);
        if (value.isEmpty()) {
            pendingEmpty += repeats;
            continue;
        }
        const qint64 start = cells.size() + pendingEmpty;
        if (start >= kMaxColumns)
            continue;
        while (cells.size() < start)
            cells.append(QString());
        for (qint64 i = 0; i < repeats && cells.size() < kMaxColumns; ++i)
            cells.append(value);
        pendingEmpty = 0;
    }
    return cells;
}

/// Walks the rows of the table at its start element, in row groups and header rows too, to the table's end. row is
/// given each row's cells and its repeat count and returns false to stop.
bool WalkRows(QXmlStreamReader& xml, const std::function<bool(const QStringList&, qint64)>& row)
{
    while (xml.readNextStartElement()) {
        if (IsTableElement(xml, QLatin1String("table-row"))) {
            const qint64 repeats = Repeats(xml, QLatin1String("number-rows-repeated"));
            if (!row(RowCells(xml), repeats))
                return false;
        } else if (IsTableElement(xml, QLatin1String("table-header-rows")) ||
                   IsTableElement(xml, QLatin1String("table-rows")) ||
                   IsTableElement(xml, QLatin1String("table-row-group"))) {
            if (!WalkRows(xml, row))
                return false;
        } else {
            xml.skipCurrentElement();
        }
    }
    return true;
}

class Document {
public:
    explicit Document(const QString& fileName) : m_package(fileName, kKindText)
    {
        if (!m_package.Contains(kContent))
            m_package.RaiseDamaged(kContent, "missing");
    }

    struct TableInfo {
        QString Name;
        SheetExtent Extent;
    };

    /// The tables of the document in their order, each with its extent.
    QList<TableInfo> Tables() const
    {
        QList<TableInfo> tables;
        EachTable([&](QXmlStreamReader& xml) {
            TableInfo table{.Name = Attribute(xml, kTableNamespace, QLatin1String("name")), .Extent = {}};
            qint64 rows = 0;
            WalkRows(xml, [&](const QStringList& cells, qint64 repeats) {
                if (RowHoldsAnything(cells))
                    for (qint64 i = 0; i < std::min(repeats, kMaxRows - rows); ++i)
                        table.Extent.Row(cells);
                rows = std::min(kMaxRows, rows + repeats);
                return true;
            });
            tables.append(table);
            return true;
        });
        return tables;
    }

    void Read(const ImportReadRequest& request, ImportReaderEvents& events) const
    {
        const QList<TableInfo> tables = Tables();
        QStringList names;
        for (const TableInfo& table : tables)
            names.append(table.Name);
        const qsizetype wanted = FindSheet(names, request.Table, "table");
        SheetRowFeeder feeder(events, request.HeaderRow, tables[wanted].Extent);
        qsizetype index = 0;
        EachTable([&](QXmlStreamReader& xml) {
            if (index++ != wanted) {
                xml.skipCurrentElement();
                return true;
            }
            qint64 rows = 0;
            WalkRows(xml, [&](const QStringList& cells, qint64 repeats) {
                if (RowHoldsAnything(cells))
                    for (qint64 i = 0; i < std::min(repeats, kMaxRows - rows); ++i)
                        if (!feeder.Row(cells))
                            return false;
                rows = std::min(kMaxRows, rows + repeats);
                return true;
            });
            return false;
        });
    }

private:
    /// Calls table at the start element of each table of the document body that is not inside another table; it
    /// reads the table or skips it, and returns false to stop.
    void EachTable(const std::function<bool(QXmlStreamReader&)>& table) const
    {
        const std::unique_ptr<QIODevice> device = m_package.Open(kContent);
        QXmlStreamReader xml(device.get());
        bool inBody = false;
        while (!xml.atEnd() && !xml.hasError()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.namespaceUri() == kOfficeNamespace && xml.name() == QLatin1String("body")) {
                inBody = true;
            } else if (inBody && IsTableElement(xml, QLatin1String("table"))) {
                if (!table(xml))
                    break;
            } else if (!inBody && xml.namespaceUri() == kOfficeNamespace &&
                       (xml.name() == QLatin1String("automatic-styles") ||
                        xml.name() == QLatin1String("font-face-decls") || xml.name() == QLatin1String("scripts"))) {
                xml.skipCurrentElement();
            }
        }
        if (xml.hasError())
            m_package.RaiseDamaged(kContent, xml.errorString());
    }

    ZipPackage m_package;
};

class OpenDocumentReader : public ImportReader {
public:
    QStringList TableNames(const QString& source) override
    {
        QStringList names;
        for (const Document::TableInfo& table : Document(source).Tables())
            names.append(table.Name);
        return names;
    }

    void Read(const ImportReadRequest& request, ImportReaderEvents& events) override
    {
        Document(request.Source).Read(request, events);
    }
};

}  // namespace

std::unique_ptr<ImportReader> MakeOpenDocumentReader()
{
    return std::make_unique<OpenDocumentReader>();
}
