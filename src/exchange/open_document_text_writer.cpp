/*
 * Writes rows of text as an OpenDocument text document with an optional heading and one table.
 * Calls must come as Open, any number of Write, then Close; m_content is set only in between, and
 * Write and Close fail without it. Write collects rows in m_sample until Begin has fixed the
 * columns, which shows in m_columns no longer being -1; later rows go straight through PutRow to
 * the XML stream. Close ends the XML and has Package join the temporary content with the manifest,
 * metadata and styles built in memory. If Close cannot finish, it removes the target file.
 */
#include "exchange/table_file_kinds.h"
#include "exchange/table_layout.h"
#include "platform/folders.h"

#include <QFile>
#include <QTemporaryFile>
#include <QXmlStreamWriter>

#include <zip.h>

#include <memory>

// An OpenDocument text document of one table. The package is a zip archive whose first entry is the stored
// "mimetype"; the table goes into content.xml, which is written to a temporary file as the rows come and compressed
// into the archive when it is closed, so that a long table never lies in memory. The first rows are held until the
// columns are sized.

namespace {

constexpr auto kOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr auto kStyle = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
constexpr auto kText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr auto kTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr auto kFormat = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";
constexpr auto kSvg = "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0";
constexpr auto kMeta = "urn:oasis:names:tc:opendocument:xmlns:meta:1.0";
constexpr auto kDublinCore = "http://purl.org/dc/elements/1.1/";
constexpr auto kManifest = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0";
constexpr auto kMimeType = "application/vnd.oasis.opendocument.text";

/// The text is 10 point, whose characters are about half a point-size wide.
constexpr double kCharacterPoints = 5.5;
constexpr double kCellPaddingPoints = 2.5;
// The lower bound that Begin hands to FitColumnWidths, about 0.99 cm.
constexpr double kNarrowestColumnPoints = 28;
constexpr auto kBorder = "0.5pt solid #808080";

// An inch is 72 points or 2.54 cm, so 72 points give "2.540cm". QString::number writes a decimal
// point whatever the regional settings are, which the XML relies on.
QString Centimetres(double points)
{
    return QString::number(points * 2.54 / 72, 'f', 3) + "cm";
}

// Leaves the root element open for the caller. Namespaces go out as plain attributes and element
// names carry their prefixes as literal text, so each prefix used in a part must be among the
// names passed here, or the part is not valid XML with namespaces.
void StartRoot(QXmlStreamWriter& xml, const char* root,
               std::initializer_list<std::pair<const char*, const char*>> names)
{
    xml.writeStartDocument();
    xml.writeStartElement(root);
    for (const auto& [prefix, uri] : names)
        xml.writeAttribute(QString("xmlns:") + prefix, uri);
    xml.writeAttribute("office:version", "1.2");
}

/// A paragraph's text. The format folds runs of blanks into one and drops them at the ends of a line, so blanks
/// that must stay are written as space elements, and tabs and line breaks as their own elements.
void PutText(QXmlStreamWriter& xml, const QString& text)
{
    // Plain characters are gathered here and written in one piece. The flush must come before each
    // element, or the text in front of a tab would land behind it.
    QString run;
    const auto flush = [&] {
        if (!run.isEmpty())
            xml.writeCharacters(std::exchange(run, {}));
    };
    // True where a plain blank would be lost: at the start of the text and after a line break or
    // tab.
    bool lineStart = true;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        const QChar c = text[i];
        if (c == '\n' || c == '\t') {
            flush();
            xml.writeEmptyElement(c == '\n' ? "text:line-break" : "text:tab");
            lineStart = true;
            ++i;
            continue;
        }
        if (c != ' ') {
            run += c;
            lineStart = false;
            ++i;
            continue;
        }
        // The whole run of blanks is measured first. Within a line, its first blank stays a
        // character and the rest become an element: three blanks between two words give one blank
        // and a text:s with a count of 2. At either end of a line all go into the element, so
        // three leading blanks give a count of 3.
        qsizetype end = i;
        while (end < size && text[end] == ' ')
            ++end;
        qsizetype blanks = end - i;
        const bool lineEnd = end == size || text[end] == '\n' || text[end] == '\t';
        if (!lineStart && !lineEnd) {
            run += ' ';
            --blanks;
        }
        if (blanks > 0) {
            flush();
            xml.writeEmptyElement("text:s");
            // A text:s without a count stands for one blank.
            if (blanks > 1)
                xml.writeAttribute("text:c", QString::number(blanks));
        }
        i = end;
    }
    flush();
}

QByteArray Manifest()
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument();
    xml.writeStartElement("manifest:manifest");
    xml.writeAttribute("xmlns:manifest", kManifest);
    xml.writeAttribute("manifest:version", "1.2");
    // Each part that Package adds, apart from the mimetype and the manifest itself, needs its
    // entry here; "/" stands for the whole document and carries its media type.
    const std::pair<const char*, const char*> entries[] = {
        {"/", kMimeType}, {"content.xml", "text/xml"}, {"styles.xml", "text/xml"}, {"meta.xml", "text/xml"}};
    for (const auto& [path, type] : entries) {
        // An empty element takes the attributes written after it until something else is written,
        // and needs no end call.
        xml.writeEmptyElement("manifest:file-entry");
        xml.writeAttribute("manifest:full-path", path);
        if (QLatin1String(path) == "/")
            xml.writeAttribute("manifest:version", "1.2");
        xml.writeAttribute("manifest:media-type", type);
    }
    xml.writeEndDocument();
    return bytes;
}

QByteArray Meta(const QString& title)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    StartRoot(xml, "office:document-meta", {{"office", kOffice}, {"meta", kMeta}, {"dc", kDublinCore}});
    xml.writeStartElement("office:meta");
    xml.writeTextElement("meta:generator", "Quorvane");
    if (!title.isEmpty())
        xml.writeTextElement("dc:title", DocumentText(title));
    // Closes every element still open, which is why office:meta and the root have no end calls of
    // their own.
    xml.writeEndDocument();
    return bytes;
}

// Starts a paragraph style and leaves it open: the caller may add attributes first, then property
// elements, and must end it. A null displayName or parent leaves that attribute out.
void PutStyle(QXmlStreamWriter& xml, const char* name, const char* displayName, const char* parent)
{
    xml.writeStartElement("style:style");
    xml.writeAttribute("style:name", name);
    if (displayName)
        xml.writeAttribute("style:display-name", displayName);
    xml.writeAttribute("style:family", "paragraph");
    if (parent)
        xml.writeAttribute("style:parent-style-name", parent);
}

// Builds styles.xml. Its names are tied to other places by text alone: Begin uses Heading_20_1,
// PutRow uses Table_20_Heading and Table_20_Contents, and the master page points to the layout
// "Page", so a renaming must cover both ends. The page is the one Begin chose, so this can run
// only after it.
QByteArray Styles(const QPageLayout& page)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    StartRoot(xml, "office:document-styles",
              {{"office", kOffice}, {"style", kStyle}, {"text", kText}, {"fo", kFormat}, {"svg", kSvg}});
    xml.writeStartElement("office:font-face-decls");
    xml.writeEmptyElement("style:font-face");
    xml.writeAttribute("style:name", "Arial");
    xml.writeAttribute("svg:font-family", "Arial");
    xml.writeAttribute("style:font-family-generic", "swiss");
    xml.writeEndElement();

    xml.writeStartElement("office:styles");
    xml.writeStartElement("style:default-style");
    xml.writeAttribute("style:family", "paragraph");
    xml.writeEmptyElement("style:text-properties");
    xml.writeAttribute("style:font-name", "Arial");
    xml.writeAttribute("fo:font-size", "10pt");
    xml.writeEndElement();
    PutStyle(xml, "Standard", nullptr, nullptr);
    xml.writeEndElement();
    PutStyle(xml, "Heading_20_1", "Heading 1", "Standard");
    xml.writeAttribute("style:next-style-name", "Standard");
    xml.writeAttribute("style:default-outline-level", "1");
    xml.writeEmptyElement("style:paragraph-properties");
    xml.writeAttribute("fo:margin-bottom", "0.3cm");
    xml.writeAttribute("fo:keep-with-next", "always");
    xml.writeEmptyElement("style:text-properties");
    xml.writeAttribute("fo:font-size", "16pt");
    xml.writeAttribute("fo:font-weight", "bold");
    xml.writeEndElement();
    PutStyle(xml, "Table_20_Contents", "Table Contents", "Standard");
    xml.writeEndElement();
    PutStyle(xml, "Table_20_Heading", "Table Heading", "Table_20_Contents");
    xml.writeEmptyElement("style:text-properties");
    xml.writeAttribute("fo:font-weight", "bold");
    xml.writeEndElement();
    xml.writeEndElement();

    // The rectangle already follows the orientation, so a landscape page is wider than high here
    // and its sides need no swapping.
    const QRectF paper = page.fullRectPoints();
    const QMarginsF margins = page.marginsPoints();
    xml.writeStartElement("office:automatic-styles");
    xml.writeStartElement("style:page-layout");
    xml.writeAttribute("style:name", "Page");
    xml.writeEmptyElement("style:page-layout-properties");
    xml.writeAttribute("fo:page-width", Centimetres(paper.width()));
    xml.writeAttribute("fo:page-height", Centimetres(paper.height()));
    xml.writeAttribute("style:print-orientation",
                       page.orientation() == QPageLayout::Landscape ? "landscape" : "portrait");
    xml.writeAttribute("fo:margin-top", Centimetres(margins.top()));
    xml.writeAttribute("fo:margin-bottom", Centimetres(margins.bottom()));
    xml.writeAttribute("fo:margin-left", Centimetres(margins.left()));
    xml.writeAttribute("fo:margin-right", Centimetres(margins.right()));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeStartElement("office:master-styles");
    xml.writeEmptyElement("style:master-page");
    xml.writeAttribute("style:name", "Standard");
    xml.writeAttribute("style:page-layout-name", "Page");
    xml.writeEndDocument();
    return bytes;
}

QString ZipError(zip_t* archive)
{
    return QString::fromUtf8(zip_strerror(archive));
}

class OpenDocumentTextWriter : public TableFileWriter {
public:
    explicit OpenDocumentTextWriter(TableFileOptions options) : m_options(std::move(options)) {}

    bool Open(const QString& fileName, const QStringList& captions) override
    {
        // The archive is written only when it is closed; finding out now that the file cannot be made spares
        // writing every row for nothing.
        QFile probe(fileName);
        // Truncate creates the file or empties an existing one, so the former contents are gone
        // from here on, even if a later step fails.
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return Fail(probe.errorString());
        probe.close();
        m_fileName = fileName;
        const QString folder = RunTempFolder();
        m_content = std::make_unique<QTemporaryFile>(folder + "content-XXXXXX.xml");
        if (folder.isEmpty() || !m_content->open()) {
            // The reason must be read before Discard, which destroys the object that holds it. The
            // empty file left by the probe is then removed as well.
            const QString reason =
                folder.isEmpty() ? QString("there is no temporary folder") : m_content->errorString();
            Discard();
            QFile::remove(fileName);
            return Fail("The temporary file cannot be made: " + reason);
        }
        m_xml.setDevice(m_content.get());
        m_captions = captions;
        return true;
    }

    bool Write(const QStringList& fields) override
    {
        if (!m_content)
            return Fail("The file is not open");
        if (m_columns >= 0)
            return PutRow(fields, false);
        // The row that brings the sample to kSampledRows makes Begin write the head and all held
        // rows, this one included.
        m_sample << fields;
        return m_sample.size() < kSampledRows || Begin();
    }

    bool Close() override
    {
        if (!m_content)
            return Fail("The file is not open");
        // A table shorter than the sample has not begun yet, so its head and rows are written now.
        // With no rows at all, the columns follow from the captions alone.
        bool ok = m_columns >= 0 || Begin();
        if (m_columns > 0)
            m_xml.writeEndElement();  // the table
        m_xml.writeEndDocument();
        // With ok on the right, Check and flush run even after an earlier failure. The flush must
        // precede Package, which reads the temporary file by name and would miss bytes still in
        // the buffer.
        ok = Check() && ok;
        ok = m_content->flush() && ok;
        if (m_content->error() != QFileDevice::NoError)
            ok = Fail(m_content->errorString());
        // An error text already in m_error prevents the packaging too, whatever the steps above
        // returned.
        ok = ok && m_error.isEmpty() && Package();
        if (!ok)
            QFile::remove(m_fileName);
        Discard();
        return ok;
    }

private:
    /// The content's head, sized by the rows held so far, and those rows.
    bool Begin()
    {
        // Set before anything is written, so neither a later Write nor Close enters Begin a second
        // time, even if it fails.
        m_columns = ColumnCount(m_captions, m_sample);
        m_page = TablePageLayout(m_columns);
        const QStringList shown = m_options.WithCaptions ? m_captions : QStringList{};
        const double room = m_page.paintRectPoints().width();
        // A value of 10 characters asks for (10 + 2) * 5.5 + 5 = 71 points. A caption of the same
        // length gets no spare characters but counts 1.1 times as wide, its style being bold: 10 *
        // 5.5 * 1.1 + 5 = 65.5 points.
        const QList<double> wanted =
            WantedColumnWidths(m_columns, shown, m_sample, [](const QString& line, bool caption) {
                // Two characters to spare for wide letters and for the rows that follow, which may be longer.
                return (line.size() + (caption ? 0 : 2)) * kCharacterPoints * (caption ? 1.1 : 1.0) +
                       2 * kCellPaddingPoints;
            });
        const QList<double> widths = FillColumnWidths(FitColumnWidths(wanted, room, kNarrowestColumnPoints), room);

        StartRoot(m_xml, "office:document-content",
                  {{"office", kOffice}, {"style", kStyle}, {"text", kText}, {"table", kTable}, {"fo", kFormat}});
        m_xml.writeStartElement("office:automatic-styles");
        m_xml.writeStartElement("style:style");
        m_xml.writeAttribute("style:name", "Table1");
        m_xml.writeAttribute("style:family", "table");
        m_xml.writeEmptyElement("style:table-properties");
        m_xml.writeAttribute("style:width", Centimetres(room));
        m_xml.writeAttribute("table:align", "margins");
        m_xml.writeEndElement();
        // The relative width is the same measure in twentieths of a point, so 100 points give
        // "2000*". The style names count from 1 and are repeated by the table-column elements
        // below; both loops must form them alike.
        for (int column = 0; column < m_columns; ++column) {
            m_xml.writeStartElement("style:style");
            m_xml.writeAttribute("style:name", QString("Table1.C%1").arg(column + 1));
            m_xml.writeAttribute("style:family", "table-column");
            m_xml.writeEmptyElement("style:table-column-properties");
            m_xml.writeAttribute("style:column-width", Centimetres(widths[column]));
            m_xml.writeAttribute("style:rel-column-width", QString("%1*").arg(qRound(widths[column] * 20)));
            m_xml.writeEndElement();
        }
        // Each cell draws its left and lower border, those of the first row also the upper and those of the last
        // column the right one, so that two cells never draw the same line.
        for (const char* edges : {"", "T", "R", "TR"}) {
            // The names become Table1.Cell, Table1.CellT, Table1.CellR and Table1.CellTR. PutRow
            // puts the same names together, so T must stay before R in both places.
            m_xml.writeStartElement("style:style");
            m_xml.writeAttribute("style:name", QString("Table1.Cell") + edges);
            m_xml.writeAttribute("style:family", "table-cell");
            m_xml.writeEmptyElement("style:table-cell-properties");
            m_xml.writeAttribute("fo:padding", QString::number(kCellPaddingPoints) + "pt");
            m_xml.writeAttribute("fo:border-left", kBorder);
            m_xml.writeAttribute("fo:border-bottom", kBorder);
            m_xml.writeAttribute("fo:border-top", QByteArrayView(edges).contains('T') ? kBorder : "none");
            m_xml.writeAttribute("fo:border-right", QByteArrayView(edges).contains('R') ? kBorder : "none");
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();

        m_xml.writeStartElement("office:body");
        m_xml.writeStartElement("office:text");
        if (!m_options.Title.isEmpty()) {
            m_xml.writeStartElement("text:h");
            m_xml.writeAttribute("text:style-name", "Heading_20_1");
            m_xml.writeAttribute("text:outline-level", "1");
            PutText(m_xml, DocumentText(m_options.Title));
            m_xml.writeEndElement();
        }
        // Without columns the document ends after the heading. No table element is opened, and
        // Close tests m_columns so as not to end one.
        if (m_columns == 0)
            return Check();
        m_xml.writeStartElement("table:table");
        m_xml.writeAttribute("table:name", "Table1");
        m_xml.writeAttribute("table:style-name", "Table1");
        for (int column = 0; column < m_columns; ++column) {
            m_xml.writeEmptyElement("table:table-column");
            m_xml.writeAttribute("table:style-name", QString("Table1.C%1").arg(column + 1));
        }
        // The captions' row is repeated at the top of every page.
        if (!shown.isEmpty()) {
            m_xml.writeStartElement("table:table-header-rows");
            PutRow(shown, true);
            m_xml.writeEndElement();
        }
        // Moved out of the member so that the held rows are freed when Begin returns. The results
        // of PutRow can be passed over here, because the stream writer keeps its error and the
        // Check below finds it.
        const QList<QStringList> sample = std::exchange(m_sample, {});
        for (const QStringList& row : sample)
            PutRow(row, false);
        return Check();
    }

    /// Fields beyond the table's columns are left out; missing ones are empty cells.
    bool PutRow(const QStringList& fields, bool caption)
    {
        // Whichever row comes first, the captions or else the first data row, gets the upper
        // border. In a table of one column its only cell is also the last, so it uses
        // Table1.CellTR.
        const QString top = m_firstRow ? "T" : "";
        m_firstRow = false;
        m_xml.writeStartElement("table:table-row");
        for (int column = 0; column < m_columns; ++column) {
            m_xml.writeStartElement("table:table-cell");
            m_xml.writeAttribute("table:style-name", "Table1.Cell" + top + (column + 1 == m_columns ? "R" : ""));
            m_xml.writeAttribute("office:value-type", "string");
            m_xml.writeStartElement("text:p");
            m_xml.writeAttribute("text:style-name", caption ? "Table_20_Heading" : "Table_20_Contents");
            PutText(m_xml, DocumentText(fields.value(column)));
            m_xml.writeEndElement();
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
        return Check();
    }

    bool Check()
    {
        // The temporary file's own message is preferred because it names the cause, such as a full
        // disk; the stream writer only knows that writing failed.
        if (m_xml.hasError())
            return Fail(m_content->error() != QFileDevice::NoError ? m_content->errorString()
                                                                   : QString("The table cannot be written"));
        return true;
    }

    /// The archive, its parts in the order that readers look for them.
    bool Package()
    {
        int code = 0;
        zip_t* archive = zip_open(QFile::encodeName(m_fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        if (!archive) {
            // There is no archive to ask for a message yet, so it is made from the bare code.
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            const QString reason = QString::fromUtf8(zip_error_strerror(&error));
            zip_error_fini(&error);
            return Fail(reason);
        }
        // The buffers must live until the archive is closed, which is when it reads them.
        const QByteArray mimeType(kMimeType);
        const QByteArray manifest = Manifest();
        const QByteArray meta = Meta(m_options.Title);
        const QByteArray styles = Styles(m_page);
        const auto add = [&](const char* name, zip_source_t* source, bool stored) {
            if (!source)
                return false;
            const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
            // A source belongs to the archive once it has been added, and freeing it then would
            // free it twice. Only when adding fails does it remain with the caller, who must free
            // it.
            if (index < 0) {
                zip_source_free(source);
                return false;
            }
            // The upper 16 bits of the attributes hold the Unix mode, here a regular file with
            // 0644.
            const auto entry = static_cast<zip_uint64_t>(index);
            // Every part readable by all, also the content, which would keep its temporary file's private mode.
            return zip_file_set_external_attributes(archive, entry, 0, ZIP_OPSYS_UNIX, 0100644u << 16) == 0 &&
                   (!stored || zip_set_file_compression(archive, entry, ZIP_CM_STORE, 0) == 0);
        };
        const auto buffer = [&](const QByteArray& bytes) {
            // The final 0 tells libzip not to free the bytes, which stay owned by the QByteArray.
            return zip_source_buffer(archive, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
        };
        // The entries land in the archive in this order, and the chain stops at the first failure.
        // The content runs from offset 0 to the file's end, given as -1. It is read only during
        // zip_close, so the temporary file must still exist then; Close discards it after Package
        // has returned.
        const bool added =
            add("mimetype", buffer(mimeType), true) && add("META-INF/manifest.xml", buffer(manifest), false) &&
            add("meta.xml", buffer(meta), false) && add("styles.xml", buffer(styles), false) &&
            add("content.xml", zip_source_file(archive, QFile::encodeName(m_content->fileName()).constData(), 0, -1),
                false);
        // A failed zip_close leaves the archive open, so it needs zip_discard just as a failed add
        // does. The message is taken first, since discarding frees the archive that holds it.
        // After a successful close the handle is gone and must not be used.
        if (!added || zip_close(archive) != 0) {
            const QString reason = ZipError(archive);
            zip_discard(archive);
            return Fail(reason);
        }
        return true;
    }

    void Discard()
    {
        // The stream writer lets go of the device before it is destroyed and so never points to a
        // freed object. The reset then deletes the temporary file from disk and marks this writer
        // as not open.
        m_xml.setDevice(nullptr);
        m_content.reset();
    }

    TableFileOptions m_options;
    QString m_fileName;
    std::unique_ptr<QTemporaryFile> m_content;
    QXmlStreamWriter m_xml;
    QStringList m_captions;
    QList<QStringList> m_sample;
    int m_columns = -1;  ///< Not known until the table begins.
    bool m_firstRow = true;
    // Chosen in Begin for the column widths and used again when Package builds the styles, so that
    // the table and the page agree.
    QPageLayout m_page;
};

}  // namespace

std::unique_ptr<TableFileWriter> MakeOpenDocumentTextWriter(const TableFileOptions& options)
{
    return std::make_unique<OpenDocumentTextWriter>(options);
}
