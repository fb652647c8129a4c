#include "foundation/compound_file_reader.h"
#include "exchange/import_reader_kinds.h"
#include "exchange/word_binary.h"
#include "foundation/errors.h"

#include <QFile>
#include <QIODevice>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>

// The tables of a Word document. Which kind of document a file is comes from its first bytes, not from its name:
// a zipped document named ".doc" or a binary one named ".docx" is read all the same.
//
// The import takes one table: the first table of the main text that holds a row with any text. Tables that hold
// only empty cells (the frames of a letterhead, say) are passed over, and tables nested in a cell are no tables of
// their own. The first row of that table names the columns when the header box is ticked; the columns are as many
// as the widest row has cells.

namespace {

const QString kWordNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const QString kStrictWordNamespace = "http://purl.oclc.org/ooxml/wordprocessingml/main";
const QString kCompatibilityNamespace = "http://schemas.openxmlformats.org/markup-compatibility/2006";
const QString kMainPartFallback = "word/document.xml";

[[noreturn]] void NotAWordDocument()
{
    throw EError("The file is not a Word document.");
}

[[noreturn]] void DamagedDocument(const QString& reason)
{
    throw EError(QString("The Word document is damaged: %1.").arg(reason));
}

class ZipArchive {
public:
    explicit ZipArchive(const QString& fileName)
    {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error);
        if (!m_zip) {
            zip_error_t reason;
            zip_error_init_with_code(&reason, error);
            const QString text = QString::fromUtf8(zip_error_strerror(&reason));
            zip_error_fini(&reason);
            DamagedDocument(text);
        }
    }
    ~ZipArchive() { zip_discard(m_zip); }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool Has(const QString& name) const { return zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0; }
    zip_t* Handle() const { return m_zip; }

private:
    zip_t* m_zip = nullptr;
};

/// One entry of a zip archive, read as it is unpacked.
class ZipEntryDevice : public QIODevice {
public:
    ZipEntryDevice(const ZipArchive& archive, const QString& name)
    {
        m_file = zip_fopen(archive.Handle(), name.toUtf8().constData(), 0);
        if (!m_file)
            DamagedDocument(QString::fromUtf8(zip_error_strerror(zip_get_error(archive.Handle()))));
        open(QIODevice::ReadOnly);
    }
    ~ZipEntryDevice() override { zip_fclose(m_file); }

    bool isSequential() const override { return true; }
    bool Failed() const { return m_failed; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const zip_int64_t read = zip_fread(m_file, data, static_cast<zip_uint64_t>(maxSize));
        if (read < 0) {
            m_failed = true;
            setErrorString(QString::fromUtf8(zip_error_strerror(zip_file_get_error(m_file))));
            return -1;
        }
        return read;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* m_file = nullptr;
    bool m_failed = false;
};

void CheckXml(const QXmlStreamReader& xml, const ZipEntryDevice& device)
{
    if (device.Failed())
        DamagedDocument(device.errorString());
    if (xml.hasError())
        DamagedDocument(xml.errorString());
}

QString Attribute(const QXmlStreamReader& xml, QStringView name)
{
    for (const QXmlStreamAttribute& attribute : xml.attributes())
        if (attribute.name() == name)
            return attribute.value().toString();
    return {};
}

/// The document's main part, as the package's relationships name it.
QString MainPart(const ZipArchive& archive)
{
    if (!archive.Has("_rels/.rels"))
        return kMainPartFallback;
    ZipEntryDevice device(archive, "_rels/.rels");
    QXmlStreamReader xml(&device);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship" &&
            Attribute(xml, u"Type").endsWith("/officeDocument")) {
            QString target = Attribute(xml, u"Target");
            while (target.startsWith('/'))
                target.remove(0, 1);
            return target;
        }
    }
    CheckXml(xml, device);
    return kMainPartFallback;
}

/// Walks the rows of the top-level tables of a zipped document's body, read as a stream.
class ZippedDocumentWalk {
public:
    explicit ZippedDocumentWalk(QString fileName) : m_fileName(std::move(fileName)) {}

    void operator()(const WordRowVisitor& visitor) const
    {
        const ZipArchive archive(m_fileName);
        const QString part = MainPart(archive);
        if (!archive.Has(part))
            NotAWordDocument();
        ZipEntryDevice device(archive, part);
        QXmlStreamReader xml(&device);
        Walker walker{xml, visitor};
        walker.Run();
        CheckXml(xml, device);
    }

private:
    struct Walker {
        QXmlStreamReader& Xml;
        const WordRowVisitor& Visitor;
        QList<QString> Open;  ///< The names of the open elements.
        int Skipping = 0;     ///< The depth inside an element whose content is no text of the body.
        int TableDepth = 0;
        int Table = 0;
        QStringList Cells;
        QString Cell;
        bool InCell = false;
        int Paragraphs = 0;
        int Span = 1;
        bool Continuation = false;
        int GridBefore = 0;

        QStringView Parent() const { return Open.size() >= 2 ? QStringView(Open[Open.size() - 2]) : QStringView(); }

        bool IsWord() const
        {
            const QStringView space = Xml.namespaceUri();
            return space == kWordNamespace || space == kStrictWordNamespace;
        }

        void Run()
        {
            while (!Xml.atEnd()) {
                switch (Xml.readNext()) {
                case QXmlStreamReader::StartElement:
                    Open << Xml.name().toString();
                    Start();
                    break;
                case QXmlStreamReader::EndElement:
                    if (!End())
                        return;
                    Open.removeLast();
                    break;
                default: break;
                }
            }
        }

        void Start()
        {
            const QStringView name = Xml.name();
            if (Skipping > 0) {
                ++Skipping;
                return;
            }
            // The fallback repeats the content of its choice; text boxes float beside the body.
            if ((Xml.namespaceUri() == kCompatibilityNamespace && name == u"Fallback") ||
                (IsWord() && name == u"txbxContent")) {
                Skipping = 1;
                return;
            }
            if (!IsWord())
                return;
            if (name == u"tbl") {
                ++TableDepth;
                return;
            }
            if (TableDepth != 1)
                return;
            if (name == u"tr") {
                Cells.clear();
                GridBefore = 0;
            } else if (name == u"gridBefore" && Parent() == u"trPr") {
                GridBefore = std::clamp(Attribute(Xml, u"val").toInt(), 0, 1000);
            } else if (name == u"tc") {
                for (; GridBefore > 0; --GridBefore)
                    Cells << QString();
                InCell = true;
                Cell.clear();
                Paragraphs = 0;
                Span = 1;
                Continuation = false;
            } else if (name == u"gridSpan" && Parent() == u"tcPr") {
                Span = std::clamp(Attribute(Xml, u"val").toInt(), 1, 1000);
            } else if (name == u"vMerge" && Parent() == u"tcPr") {
                const QString value = Attribute(Xml, u"val");
                Continuation = value.isEmpty() || value == u"continue";
            } else if (!InCell) {
                return;
            } else if (name == u"p") {
                if (Paragraphs++ > 0)
                    Cell += '\n';
            } else if (name == u"t") {
                Cell += Xml.readElementText();
                Open.removeLast();
            } else if (Parent() == u"r") {
                if (name == u"tab")
                    Cell += '\t';
                else if (name == u"br" || name == u"cr")
                    Cell += '\n';
                else if (name == u"noBreakHyphen")
                    Cell += '-';
            }
        }

        /// False when the visitor wants no more rows.
        bool End()
        {
            if (Skipping > 0) {
                --Skipping;
                return true;
            }
            if (!IsWord())
                return true;
            const QStringView name = Xml.name();
            if (name == u"tbl") {
                if (TableDepth == 1)
                    ++Table;
                --TableDepth;
                return true;
            }
            if (TableDepth != 1)
                return true;
            if (name == u"tc" && InCell) {
                // A cell that continues the one above it shows that one's text; its own is empty.
                QString text = Continuation ? QString() : Cell;
                while (text.endsWith('\n'))
                    text.chop(1);
                Cells << text;
                for (int k = 1; k < Span; ++k)
                    Cells << QString();
                InCell = false;
            } else if (name == u"tr") {
                return Visitor(Table, Cells);
            }
            return true;
        }
    };

    QString m_fileName;
};

using DocumentWalk = std::function<void(const WordRowVisitor&)>;

/// How to walk the file's tables, by what its first bytes say it is.
DocumentWalk OpenDocument(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EError(QString("The file %1 cannot be opened: %2").arg(fileName, file.errorString()));
    const QByteArray start = file.read(8);
    file.close();
    if (start == QByteArray(kCompoundFileSignature, 8)) {
        auto container = std::make_shared<CompoundFileReader>(fileName);
        auto document = std::make_shared<WordBinaryDocument>(*container);
        return [container, document](const WordRowVisitor& visitor) { document->Walk(visitor); };
    }
    if (start.startsWith("PK\x03\x04"))
        return ZippedDocumentWalk(fileName);
    NotAWordDocument();
}

bool HasText(const QStringList& cells)
{
    return std::any_of(cells.begin(), cells.end(), [](const QString& cell) { return !cell.isEmpty(); });
}

class WordTableReader : public ImportReader {
public:
    void Read(const ImportReadRequest& request, ImportReaderEvents& events) override
    {
        const DocumentWalk walk = OpenDocument(request.Source);

        // First the table is chosen and measured, so that its columns and rows are known before the first row.
        int chosen = -1;
        int current = -1;
        int columns = 0;
        qint64 rows = 0;
        QStringList header;
        walk([&](int table, const QStringList& cells) {
            if (chosen >= 0 && table != chosen)
                return false;
            const bool first = table != current;
            if (first) {
                current = table;
                columns = 0;
                rows = 0;
                header = cells;
            }
            if (chosen < 0 && HasText(cells))
                chosen = table;
            columns = std::max(columns, static_cast<int>(cells.size()));
            if (!(first && request.HeaderRow) && HasText(cells))
                ++rows;
            return true;
        });
        if (chosen < 0)
            throw EError("The Word document holds no table with text.");

        QList<ImportColumn> structure;
        for (int i = 0; i < columns; ++i)
            structure.append({.Name = request.HeaderRow ? header.value(i).replace('\n', ' ').trimmed() : QString()});
        events.CreateStructure(structure);

        qint64 position = 0;
        bool first = true;
        walk([&](int table, const QStringList& cells) {
            if (table < chosen)
                return true;
            if (table > chosen)
                return false;
            const bool isHeader = first && request.HeaderRow;
            first = false;
            if (isHeader || !HasText(cells))
                return true;
            QList<Value> values;
            values.reserve(cells.size());
            for (const QString& cell : cells)
                values.append(Value(cell));
            return events.Record(values, ++position, rows);
        });
    }
};

}  // namespace

std::unique_ptr<ImportReader> MakeWordTableReader()
{
    return std::make_unique<WordTableReader>();
}
