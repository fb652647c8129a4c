/*
 * Turns one worksheet of a zipped workbook into rows of plain text and passes them to the import's
 * events. XlsxReader is the entry and holds no state: each call builds a Workbook, whose
 * constructor finds the workbook part, its sheets and the names of its shared strings and styles
 * parts. Workbook::Read then loads the strings and styles before it walks the sheet, because
 * CellValue looks both up by index. Parsing goes through QXmlStreamReader, mostly by way of
 * ParsePart, which turns a parser error into the package's damage error for that part.
 */
#include "exchange/import_reader_kinds.h"
#include "exchange/sheet_rows.h"
#include "exchange/sheet_values.h"
#include "exchange/zip_package.h"
#include "foundation/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <optional>

// Workbooks of the zipped XML kind (".xlsx", ".xlsm", ".xltx", ".xltm"). The package's relationships lead from the
// package to the workbook and from the workbook to its sheets, its shared strings and its styles. The shared strings
// and the styles are read whole, since any cell may use any of them; a sheet is read as a stream, twice: once to see
// how far it reaches, once to hand its rows over.

namespace {

constexpr char kKindText[] = "an Excel workbook";
// Columns run from 0 to 16383, which is A to XFD. The limit also bounds how far WalkSheet pads a
// row, whatever reference a cell states.
constexpr int kMaxColumns = 16384;

// Compares the local name only, so "row" and "x:row" both match and a file may use whatever
// namespace prefix it likes.
bool Is(const QXmlStreamReader& xml, QLatin1String name)
{
    return xml.name() == name;
}

/// A part's name from a relationship's target, which counts from the folder of the part that names it.
QString ResolvePart(const QString& fromFolder, const QString& target)
{
    // A target with a leading slash counts from the package's root; part names are kept without
    // that slash.
    if (target.startsWith(u'/'))
        return target.mid(1);
    // With the folder "xl", "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml" and
    // "../docs/a.xml" gives "docs/a.xml". cleanPath is needed because parts are looked up by name,
    // and ".." would match none.
    return QDir::cleanPath(fromFolder.isEmpty() ? target : fromFolder + u'/' + target);
}

QString FolderOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

/// The relationships part of a part: "xl/workbook.xml" has "xl/_rels/workbook.xml.rels".
QString RelationshipsOf(const QString& part)
{
    const QString folder = FolderOf(part);
    // The extra 1 steps over the slash after the folder. A part at the root has no folder, so its
    // whole name is taken: "workbook.xml" gives "_rels/workbook.xml.rels".
    const QString name = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + u'/') + "_rels/" + name + ".rels";
}

struct Relationship {
    QString Type;  ///< The last piece of the type: "worksheet", "sharedStrings", "styles", "officeDocument".
    // The resolved name inside the package, ready for Contains and Open.
    QString Part;
};

/// The attribute of that local name, whatever its prefix.
QString AttributeOf(const QXmlStreamReader& xml, QLatin1String name)
{
    for (const QXmlStreamAttribute& attribute : xml.attributes())
        if (attribute.name() == name)
            return attribute.value().toString();
    return {};
}

/// Texts of this format write a character that XML cannot hold as "_x" and four hexadecimal digits and "_".
QString DecodeEscapes(const QString& text)
{
    if (!text.contains(u"_x"))
        return text;
    QString decoded;
    decoded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape is seven characters long, so its closing underscore stands at i + 6, which
        // must still lie inside the text. "_x0041_" becomes "A"; anything that does not fit the
        // pattern is copied as it stands.
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            const ushort code = text.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                decoded += QChar(code);
                // Together with the loop's own step this moves past all seven characters, so a
                // decoded character never takes part in another escape: "_x005F_x0041_" gives the
                // literal text "_x0041_".
                i += 6;
                continue;
            }
        }
        decoded += text[i];
    }
    return decoded;
}

struct SheetEntry {
    QString Name;
    QString Part;
};

// Holds one opened package and what was learned from it. The constructor reads only what the sheet
// names need; strings and styles wait for Read. Read appends to its lists, and XlsxReader uses a
// new Workbook for each call, so they are filled once.
class Workbook {
public:
    explicit Workbook(const QString& fileName) : m_package(fileName, kKindText)
    {
        const QString workbookPart = WorkbookPart();
        const QHash<QString, Relationship> relationships =
            ReadRelationships(RelationshipsOf(workbookPart), FolderOf(workbookPart));
        ReadWorkbook(workbookPart, relationships);
        for (const Relationship& relationship : relationships) {
            if (relationship.Type == QLatin1String("sharedStrings"))
                m_sharedStringsPart = relationship.Part;
            else if (relationship.Type == QLatin1String("styles"))
                m_stylesPart = relationship.Part;
        }
    }

    QStringList SheetNames() const
    {
        QStringList names;
        for (const SheetEntry& sheet : m_sheets)
            names.append(sheet.Name);
        return names;
    }

    void Read(const ImportReadRequest& request, ImportReaderEvents& events)
    {
        const SheetEntry& sheet = m_sheets[FindSheet(SheetNames(), request.Table, "worksheet")];
        // A sheet may be listed although its part is absent, and this shows only when that sheet
        // is asked for. Shared strings and styles are optional instead: without them, cells that
        // name a shared string come out empty and numbers are shown without date formats.
        if (!m_package.Contains(sheet.Part))
            m_package.RaiseDamaged(sheet.Part, "missing");
        if (!m_sharedStringsPart.isEmpty() && m_package.Contains(m_sharedStringsPart))
            ReadSharedStrings();
        if (!m_stylesPart.isEmpty() && m_package.Contains(m_stylesPart))
            ReadStyles();

        SheetExtent extent;
        // The measuring pass has to reach the last row, so its handler always returns true. Both
        // passes build their cells through the same code, so the extent fits the rows that the
        // feeder gets.
        WalkSheet(sheet.Part, [&](const QStringList& cells) {
            extent.Row(cells);
            return true;
        });
        SheetRowFeeder feeder(events, request.HeaderRow, extent);
        // The feeder's false ends the walk early, and that counts as a normal end.
        WalkSheet(sheet.Part, [&](const QStringList& cells) { return feeder.Row(cells); });
    }

private:
    // Opens a part and hands its reader to handle. A handler loops until the end or an error and
    // returns true; the parser's error is checked here afterwards, so handlers need not report it.
    // The device is declared before the reader that uses it and so outlives it.
    template <typename Handle>
    void ParsePart(const QString& part, Handle&& handle) const
    {
        const std::unique_ptr<QIODevice> device = m_package.Open(part);
        QXmlStreamReader xml(device.get());
        if (!handle(xml) || xml.hasError())
            m_package.RaiseDamaged(part, xml.errorString());
    }

    QString WorkbookPart() const
    {
        // The package's own relationships decide where the workbook lies, provided the part they
        // name exists. The customary name is tried only when they lead nowhere.
        if (m_package.Contains("_rels/.rels"))
            for (const Relationship& relationship : ReadRelationships("_rels/.rels", {}))
                if (relationship.Type == QLatin1String("officeDocument") && m_package.Contains(relationship.Part))
                    return relationship.Part;
        if (m_package.Contains("xl/workbook.xml"))
            return "xl/workbook.xml";
        m_package.RaiseDamaged("xl/workbook.xml", "missing");
    }

    // Relationships by their Id. A missing part gives an empty result rather than an error, since
    // a part need not have relationships; for the workbook this ends in the error that it holds no
    // worksheet.
    QHash<QString, Relationship> ReadRelationships(const QString& part, const QString& folder) const
    {
        QHash<QString, Relationship> relationships;
        if (!m_package.Contains(part))
            return relationships;
        ParsePart(part, [&](QXmlStreamReader& xml) {
            while (!xml.atEnd() && !xml.hasError()) {
                xml.readNext();
                if (!xml.isStartElement() || !Is(xml, QLatin1String("Relationship")))
                    continue;
                // An external target is an address outside the package, so resolving it as a part
                // name would be meaningless.
                if (AttributeOf(xml, QLatin1String("TargetMode")) == QLatin1String("External"))
                    continue;
                const QString type = AttributeOf(xml, QLatin1String("Type"));
                // Only the piece after the last slash of the type is kept, so a type ending in
                // "/relationships/worksheet" gives "worksheet" whatever namespace comes before it.
                // Without a slash, lastIndexOf gives -1 and the whole type is kept.
                relationships.insert(AttributeOf(xml, QLatin1String("Id")),
                                     {type.mid(type.lastIndexOf(u'/') + 1),
                                      ResolvePart(folder, AttributeOf(xml, QLatin1String("Target")))});
            }
            return true;
        });
        return relationships;
    }

    void ReadWorkbook(const QString& part, const QHash<QString, Relationship>& relationships)
    {
        ParsePart(part, [&](QXmlStreamReader& xml) {
            while (!xml.atEnd() && !xml.hasError()) {
                xml.readNext();
                if (!xml.isStartElement())
                    continue;
                if (Is(xml, QLatin1String("workbookPr"))) {
                    const QString from1904 = AttributeOf(xml, QLatin1String("date1904"));
                    m_from1904 = from1904 == QLatin1String("1") || from1904 == QLatin1String("true");
                } else if (Is(xml, QLatin1String("sheet"))) {
                    // The attribute is usually written "r:id"; AttributeOf ignores the prefix, and
                    // "sheetId" is another local name and does not match. An Id without a
                    // relationship gives an empty Type, so that sheet is left out.
                    const Relationship relationship = relationships.value(AttributeOf(xml, QLatin1String("id")));
                    // Chart sheets and dialog sheets hold no rows.
                    if (relationship.Type == QLatin1String("worksheet"))
                        m_sheets.append({AttributeOf(xml, QLatin1String("name")), relationship.Part});
                }
            }
            return true;
        });
        if (m_sheets.isEmpty())
            throw EError("The workbook holds no worksheet");
    }

    /// The text of a string item: its text elements and those of its runs, without the phonetic guides.
    static QString StringItemText(QXmlStreamReader& xml)
    {
        QString text;
        // The reader must stand on the item's start element, which counts as depth 1, and is left
        // on its end element. skipCurrentElement and readElementText consume their own end
        // elements, so those branches leave depth alone.
        int depth = 1;
        while (depth > 0 && !xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (Is(xml, QLatin1String("rPh"))) {
                    xml.skipCurrentElement();
                } else if (Is(xml, QLatin1String("t"))) {
                    text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                } else {
                    ++depth;
                }
            } else if (xml.isEndElement()) {
                --depth;
            }
        }
        return DecodeEscapes(text);
    }

    // Each item adds one entry even when its text is empty, because cells refer to strings by
    // position; leaving one out would shift all later ones.
    void ReadSharedStrings()
    {
        const QByteArray bytes = m_package.ReadAll(m_sharedStringsPart);
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && Is(xml, QLatin1String("si")))
                m_sharedStrings.append(StringItemText(xml));
        }
        if (xml.hasError())
            m_package.RaiseDamaged(m_sharedStringsPart, xml.errorString());
    }

    // Fills m_cellDateKinds with one entry for each cell format, in file order, since a cell's
    // style is an index into that list. Custom formats have to come before the cell formats that
    // use them, as they do in a styles part.
    void ReadStyles()
    {
        QHash<int, OptionalDateKind> custom;
        ParsePart(m_stylesPart, [&](QXmlStreamReader& xml) {
            // Elements named "xf" also occur in the list of named cell styles. Counting those
            // would shift the indexes, so only the ones inside cellXfs are taken.
            bool inCellFormats = false;
            while (!xml.atEnd() && !xml.hasError()) {
                xml.readNext();
                if (xml.isEndElement() && Is(xml, QLatin1String("cellXfs")))
                    inCellFormats = false;
                if (!xml.isStartElement())
                    continue;
                if (Is(xml, QLatin1String("numFmt"))) {
                    custom.insert(AttributeOf(xml, QLatin1String("numFmtId")).toInt(),
                                  DateKindOfCode(AttributeOf(xml, QLatin1String("formatCode"))));
                } else if (Is(xml, QLatin1String("cellXfs"))) {
                    inCellFormats = true;
                } else if (inCellFormats && Is(xml, QLatin1String("xf"))) {
                    const int id = AttributeOf(xml, QLatin1String("numFmtId")).toInt();
                    // A format that the workbook defines itself goes before the built-in meaning
                    // of the same number.
                    m_cellDateKinds.append(custom.contains(id) ? custom.value(id) : DateKindOfBuiltIn(id));
                    xml.skipCurrentElement();
                }
            }
            return true;
        });
    }

    // Gives a cell's text from its type; an empty result makes WalkSheet leave the cell blank.
    // Shared and inline texts were decoded by StringItemText and must not be decoded twice, while
    // a formula's text is decoded here.
    QString CellValue(const QString& type, int style, const QString& value, const QString& inlineText) const
    {
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = value.toInt(&ok);
            // An index outside the list gives an empty text, as QList::value returns a default
            // there.
            return ok ? m_sharedStrings.value(index) : QString();
        }
        if (type == QLatin1String("inlineStr"))
            return inlineText;
        if (type == QLatin1String("b"))
            return value.isEmpty() ? QString() : SheetBooleanText(value.trimmed() != QLatin1String("0"));
        if (type == QLatin1String("str") || type == QLatin1String("e"))
            return DecodeEscapes(value);
        if (type == QLatin1String("d"))
            return IsoDateText(value);
        bool ok = false;
        const double number = value.toDouble(&ok);
        // What is left is a number, the type of a cell that states none. A value that does not
        // parse is kept as written, and a cell without a value stays empty.
        if (!ok)
            return value;
        // A style outside the list gives a default kind. When the serial number yields no date
        // text, the cell falls back to the plain number.
        if (const OptionalDateKind kind = m_cellDateKinds.value(style); kind) {
            const QString date = SerialDateText(number, m_from1904, *kind);
            if (!date.isEmpty())
                return date;
        }
        return SheetNumberText(number);
    }

    /// The column of a cell reference such as "BC12", from 0; -1 when it is none.
    static int ColumnOfReference(QStringView reference)
    {
        int column = 0;
        qsizetype i = 0;
        for (; i < reference.size() && reference[i].isLetter(); ++i) {
            // Letters are digits in base 26 that run from 1 to 26. For "BC12", B gives 2, C gives
            // 2 * 26 + 3 = 55, and the result is column 54. The check inside the loop stops a long
            // run of letters before the int can overflow.
            column = column * 26 + (reference[i].toUpper().unicode() - 'A' + 1);
            if (column > kMaxColumns)
                return -1;
        }
        return i == 0 ? -1 : column - 1;
    }

    /// Calls row for each row of the sheet's data, its cells by column; stops when it returns false.
    template <typename RowHandler>
    void WalkSheet(const QString& part, RowHandler&& row) const
    {
        ParsePart(part, [&](QXmlStreamReader& xml) {
            QStringList cells;
            int nextColumn = 0;
            while (!xml.atEnd() && !xml.hasError()) {
                xml.readNext();
                if (xml.isEndElement() && Is(xml, QLatin1String("row"))) {
                    if (!row(cells))
                        return true;
                } else if (xml.isStartElement() && Is(xml, QLatin1String("row"))) {
                    cells.clear();
                    nextColumn = 0;
                } else if (xml.isStartElement() && Is(xml, QLatin1String("c"))) {
                    const QString reference = AttributeOf(xml, QLatin1String("r"));
                    // A cell may omit its reference and then follows the cell before it. After a
                    // cell in C, column 2, the next one without a reference lands in column 3.
                    int column = reference.isEmpty() ? nextColumn : ColumnOfReference(reference);
                    const QString type = AttributeOf(xml, QLatin1String("t"));
                    const int style = AttributeOf(xml, QLatin1String("s")).toInt();
                    QString value;
                    QString inlineText;
                    // The children are read before the column is checked, so that the reader
                    // stands at the end of the cell whether or not the cell is used.
                    while (xml.readNextStartElement()) {
                        if (Is(xml, QLatin1String("v")))
                            value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                        else if (Is(xml, QLatin1String("is")))
                            inlineText = StringItemText(xml);
                        else
                            xml.skipCurrentElement();
                    }
                    if (column < 0 || column >= kMaxColumns)
                        continue;
                    // Moved on before the test for empty text, since a blank cell still takes up
                    // its column.
                    nextColumn = column + 1;
                    const QString text = CellValue(type, style, value, inlineText);
                    if (text.isEmpty())
                        continue;
                    // Fills the gap with blanks: a row whose only text is in column 2 becomes two
                    // empty texts and that text. Blank cells at the end add nothing, so rows
                    // differ in length.
                    while (cells.size() <= column)
                        cells.append(QString());
                    cells[column] = text;
                }
            }
            return true;
        });
    }

    ZipPackage m_package;
    QList<SheetEntry> m_sheets;
    QString m_sharedStringsPart;
    QString m_stylesPart;
    bool m_from1904 = false;
    QStringList m_sharedStrings;
    QList<OptionalDateKind> m_cellDateKinds;
};

// Goes by the file name's suffix alone, in any letter case. It must run before a Workbook is
// built, so that the user gets this advice instead of an error from reading the package.
void RefuseBinaryWorkbook(const QString& fileName)
{
    if (QFileInfo(fileName).suffix().compare(QLatin1String("xlsb"), Qt::CaseInsensitive) == 0)
        throw EError(QString("The workbook %1 is in the binary format (.xlsb), which cannot be read. Save it as an "
                             "Excel workbook (.xlsx) or an Excel 97-2003 workbook (.xls) and import that file.")
                         .arg(QDir::toNativeSeparators(fileName)));
}

class XlsxReader : public ImportReader {
public:
    QStringList TableNames(const QString& source) override
    {
        RefuseBinaryWorkbook(source);
        return Workbook(source).SheetNames();
    }

    void Read(const ImportReadRequest& request, ImportReaderEvents& events) override
    {
        RefuseBinaryWorkbook(request.Source);
        Workbook(request.Source).Read(request, events);
    }
};

}  // namespace

// Stands outside the unnamed namespace so that other files can link to it, while the reader class
// itself stays private here.
std::unique_ptr<ImportReader> MakeXlsxReader()
{
    return std::make_unique<XlsxReader>();
}
