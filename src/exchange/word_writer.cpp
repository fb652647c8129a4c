#include "foundation/compound_file_writer.h"
#include "exchange/table_file_kinds.h"
#include "exchange/word_binary.h"
#include "platform/folders.h"

#include <QTemporaryFile>
#include <QtEndian>

#include <map>
#include <numeric>

// A Word 97 document with one table. Its text is one 16-bit piece; each cell is a paragraph ending in the cell mark,
// each row ends with a paragraph of its own that carries the row's cell boundaries and borders, and a plain
// paragraph closes the text, as a document may not end inside a table. The paragraph properties go into 512-byte
// pages as the rows come; a row whose properties would crowd its page keeps them in the data stream instead.

namespace {

constexpr int kPageSize = 512;
constexpr quint32 kTextStart = 1024;  ///< After the file information block.
constexpr int kFibPairs = 93;         ///< The offset and length pairs of a Word 97 file information block.
/// The page of a table: upright with the default margins, or for a wide table across with narrow margins and in
/// smaller print, so that its columns keep some room.
struct PageLayout {
    int TextWidth;  ///< Twips between the margins.
    int CellGap;    ///< Half the space between the text of neighbouring cells.
    quint16 FontHalfPoints;
};
constexpr PageLayout kUpright{8640, 108, 20};
constexpr PageLayout kAcross{15840 - 2 * 720, 57, 16};
constexpr int kMostColumnsUpright = 8;
/// Row properties longer than this go to the data stream, so that a page holds a fair number of paragraphs.
constexpr int kLongestPageProperties = 240;

constexpr char16_t kCellMark = 0x07;
constexpr char16_t kParagraphMark = 0x0D;
constexpr char16_t kLineBreak = 0x0B;

// The indexes of the file information block's pairs.
enum FibPair {
    kStyleSheetOriginalPair = 0,
    kStyleSheetPair = 1,
    kSectionsPair = 6,
    kCharacterPagesPair = 12,
    kParagraphPagesPair = 13,
    kFontsPair = 15,
    kDocumentPropertiesPair = 31,
    kPieceTablePair = 33
};

void Put16(QByteArray& bytes, quint16 value)
{
    char le[2];
    qToLittleEndian(value, le);
    bytes.append(le, 2);
}

void Put32(QByteArray& bytes, quint32 value)
{
    char le[4];
    qToLittleEndian(value, le);
    bytes.append(le, 4);
}

void Set16(QByteArray& bytes, qsizetype at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

void Set32(QByteArray& bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

void PutText(QByteArray& bytes, const QString& text)
{
    for (const QChar c : text)
        Put16(bytes, c.unicode());
}

/// A field's text as cell text: line breaks become breaks within the paragraph, and the other control characters,
/// which would mark cells, fields or pictures, become blanks.
QString DocumentText(const QString& field)
{
    QString text;
    text.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        if (c == '\r' && i + 1 < field.size() && field[i + 1] == '\n')
            continue;
        if (c == '\r' || c == '\n')
            text += QChar(kLineBreak);
        else if (c == '\t' || c.unicode() >= 0x20)
            text += c;
        else
            text += ' ';
    }
    return text;
}

/// A paragraph's properties as a page stores them: their length, the style (Normal) and the properties.
QByteArray PageProperties(const QByteArray& properties)
{
    QByteArray withStyle(2, '\0');
    withStyle += properties;
    QByteArray stored;
    if (withStyle.size() % 2) {
        stored += char((withStyle.size() + 1) / 2);
    } else {
        stored += '\0';
        stored += char(withStyle.size() / 2);
    }
    return stored + withStyle;
}

/// The pages of paragraph properties, filled as the paragraphs come and written to a file when full.
class ParagraphPages {
public:
    explicit ParagraphPages(QIODevice& file) : m_file(file) {}

    /// The paragraph ending before limit has the properties of that index among those added with Properties.
    bool Add(quint32 limit, int properties)
    {
        if (m_limits.empty())
            m_limits.push_back(m_start);
        m_limits.push_back(limit);
        m_properties.push_back(properties);
        if (Size() > kPageSize - 1) {
            m_limits.pop_back();
            m_properties.pop_back();
            if (!Flush())
                return false;
            m_limits = {m_start, limit};
            m_properties = {properties};
        }
        return true;
    }

    /// The stored form of a set of properties; the index names them to Add.
    int Properties(const QByteArray& stored)
    {
        m_stored.push_back(stored);
        return static_cast<int>(m_stored.size()) - 1;
    }

    bool Flush()
    {
        if (m_properties.empty())
            return true;
        QByteArray page(kPageSize, '\0');
        const int runs = static_cast<int>(m_properties.size());
        for (int i = 0; i <= runs; ++i)
            Set32(page, 4 * i, m_limits[i]);
        std::map<int, int> placed;
        int end = kPageSize - 1;
        for (int i = 0; i < runs; ++i) {
            const int index = m_properties[i];
            if (!placed.count(index)) {
                const QByteArray& stored = m_stored[index];
                end = (end - static_cast<int>(stored.size())) & ~1;
                page.replace(end, stored.size(), stored);
                placed[index] = end / 2;
            }
            page[4 * (runs + 1) + 13 * i] = char(placed[index]);
        }
        page[kPageSize - 1] = char(runs);
        FirstOffsets.push_back(m_limits.front());
        m_start = m_limits.back();
        m_limits.clear();
        m_properties.clear();
        return m_file.write(page) == kPageSize;
    }

    std::vector<quint32> FirstOffsets;  ///< Of each page written.
    quint32 End() const { return m_start; }

private:
    int Size() const
    {
        const int runs = static_cast<int>(m_properties.size());
        int size = 4 * (runs + 1) + 13 * runs + 1;
        std::vector<bool> counted(m_stored.size());
        for (const int index : m_properties)
            if (!counted[index]) {
                counted[index] = true;
                size += (static_cast<int>(m_stored[index].size()) + 1) & ~1;
            }
        return size;
    }

    QIODevice& m_file;
    std::vector<QByteArray> m_stored;
    std::vector<quint32> m_limits;
    std::vector<int> m_properties;
    quint32 m_start = kTextStart;
};

QByteArray Font(const QString& name, quint8 family, quint8 characterSet)
{
    QByteArray font;
    font += '\0';                               // its length less one, set below
    font += char(0x02 | 0x04 | (family << 4));  // variable pitch, TrueType
    Put16(font, 400);
    font += char(characterSet);
    font += '\0';
    font += QByteArray(10 + 24, '\0');  // no classification or signature
    PutText(font, name);
    Put16(font, 0);
    font[0] = char(font.size() - 1);
    return font;
}

QByteArray FontTable()
{
    QByteArray table;
    Put16(table, 3);
    Put16(table, 0);
    table += Font("Times New Roman", 1, 0);
    table += Font("Symbol", 5, 2);
    table += Font("Arial", 2, 0);
    return table;
}

constexpr quint16 kArial = 2;

QByteArray Style(quint16 identifier, quint16 kindAndBase, quint16 countAndNext, const QString& name,
                 const QList<QByteArray>& groups)
{
    QByteArray style;
    Put16(style, identifier);
    Put16(style, kindAndBase);
    Put16(style, countAndNext);
    Put16(style, 0);  // its length, set below
    Put16(style, 0);
    Put16(style, static_cast<quint16>(name.size()));
    PutText(style, name);
    Put16(style, 0);
    for (const QByteArray& group : groups) {
        Put16(style, static_cast<quint16>(group.size()));
        style += group;
        if (style.size() % 2)
            style += '\0';
    }
    Set16(style, 6, static_cast<quint16>(style.size()));
    QByteArray stored;
    Put16(stored, static_cast<quint16>(style.size()));
    return stored + style;
}

QByteArray StyleSheet()
{
    constexpr int styles = 15;
    QByteArray sheet;
    Put16(sheet, 18);
    Put16(sheet, styles);
    Put16(sheet, 10);  // the fixed part of each style
    Put16(sheet, 1);   // built-in names are written
    Put16(sheet, 0x5B);
    Put16(sheet, styles);
    Put16(sheet, 0);
    for (int i = 0; i < 3; ++i)
        Put16(sheet, 0);  // Times New Roman by default

    QByteArray normalCharacters;
    for (const quint16 sprm : {0x4A4F, 0x4A50, 0x4A51}) {
        Put16(normalCharacters, sprm);
        Put16(normalCharacters, kArial);
    }
    Put16(normalCharacters, 0x4A43);
    Put16(normalCharacters, kUpright.FontHalfPoints);
    // Normal, a paragraph style on no other; Default Paragraph Font, the base of character styles.
    sheet += Style(0, 0xFFF1, 0x0002, "Normal", {QByteArray(2, '\0'), normalCharacters});
    for (int istd = 1; istd < 10; ++istd)
        Put16(sheet, 0);
    sheet += Style(65, 0xFFF2, 0x00A1, "Default Paragraph Font", {QByteArray()});
    for (int istd = 11; istd < styles; ++istd)
        Put16(sheet, 0);
    return sheet;
}

QByteArray DocumentPropertiesBlock()
{
    QByteArray dop(500, '\0');
    dop[0] = 0x02;           // widow control
    Set16(dop, 2, 1 << 2);   // footnotes numbered from 1
    Set16(dop, 10, 720);     // a default tab stop every half inch
    Set16(dop, 52, 1 << 2);  // endnotes numbered from 1
    return dop;
}

/// A single black line of half a point.
void PutBorder(QByteArray& bytes)
{
    bytes += char(4);
    bytes += char(1);
    bytes += char(1);
    bytes += '\0';
}

}  // namespace

class WordDocumentBuilder::Private {
public:
    explicit Private(TableFileOptions options) : Options(std::move(options)), Pages(PageFile) {}

    TableFileOptions Options;
    QString Error;
    QTemporaryFile TextFile;
    QTemporaryFile PageFile;
    ParagraphPages Pages;
    QByteArray TextBuffer;
    quint32 Characters = 0;
    quint32 TitleEnd = 0;
    quint32 CaptionsStart = 0;
    quint32 CaptionsEnd = 0;
    int Columns = 0;
    int Plain = -1;
    int Cell = -1;
    std::map<std::pair<int, bool>, int> RowEnds;  ///< By cells and whether the row heads each page.
    QByteArray Data;
    bool Begun = false;

    bool Fail(const QString& error)
    {
        if (Error.isEmpty())
            Error = error;
        return false;
    }

    bool Begin(const QStringList& captions)
    {
        if (captions.size() > kMaxColumns)
            return Fail(TooWide());
        for (QTemporaryFile* file : {&TextFile, &PageFile}) {
            file->setFileTemplate(RunTempFolder() + "/document-XXXXXX");
            if (!file->open())
                return Fail(QString("A temporary file cannot be made: %1").arg(file->errorString()));
        }
        Plain = Pages.Properties(PageProperties({}));
        Cell = Pages.Properties(PageProperties(QByteArray("\x16\x24\x01", 3)));
        Columns = static_cast<int>(captions.size());
        Begun = true;
        if (!Options.Title.isEmpty() && !Paragraph(DocumentText(Options.Title), kParagraphMark, Plain))
            return false;
        TitleEnd = Characters;
        // An empty line parts the title from the table.
        if (TitleEnd > 0 && !Paragraph({}, kParagraphMark, Plain))
            return false;
        CaptionsStart = Characters;
        if (Options.WithCaptions && !captions.isEmpty() && !Row(captions, true))
            return false;
        CaptionsEnd = Characters;
        return true;
    }

    static QString TooWide()
    {
        return QString("A table of a Word document holds at most %1 columns.").arg(kMaxColumns);
    }

    bool Row(const QStringList& fields, bool heading)
    {
        if (!Begun)
            return Fail("The document is not open");
        const int cells = std::max(Columns, static_cast<int>(fields.size()));
        if (cells > kMaxColumns)
            return Fail(TooWide());
        if (cells == 0)
            return true;
        for (int i = 0; i < cells; ++i)
            if (!Paragraph(DocumentText(fields.value(i)), kCellMark, Cell))
                return false;
        return Paragraph({}, kCellMark, RowEnd(cells, heading));
    }

    bool Paragraph(const QString& text, char16_t mark, int properties)
    {
        PutText(TextBuffer, text);
        Put16(TextBuffer, mark);
        Characters += static_cast<quint32>(text.size()) + 1;
        if (TextBuffer.size() >= 65536 && !FlushText())
            return false;
        if (!Pages.Add(kTextStart + 2 * Characters, properties))
            return Fail(PageFile.errorString());
        return true;
    }

    bool FlushText()
    {
        if (TextFile.write(TextBuffer) != TextBuffer.size())
            return Fail(TextFile.errorString());
        TextBuffer.clear();
        return true;
    }

    /// The properties of a row's end: in the table, the end of a row, and the row's cells with their borders.
    int RowEnd(int cells, bool heading)
    {
        const auto known = RowEnds.find({cells, heading});
        if (known != RowEnds.end())
            return known->second;
        QByteArray properties("\x16\x24\x01\x17\x24\x01", 6);
        Put16(properties, 0x9602);
        Put16(properties, static_cast<quint16>(Layout().CellGap));
        if (heading) {
            Put16(properties, 0x3404);  // repeated at the top of each page
            properties += char(1);
        }
        Put16(properties, 0xD608);
        Put16(properties, static_cast<quint16>(1 + 2 * (cells + 1) + 20 * cells + 1));
        properties += char(cells);
        for (const int edge : Edges(cells))
            Put16(properties, static_cast<quint16>(static_cast<qint16>(edge)));
        for (int i = 0; i < cells; ++i) {
            Put16(properties, 0);
            Put16(properties, 0);
            for (int side = 0; side < 4; ++side)
                PutBorder(properties);
        }
        QByteArray stored = PageProperties(properties);
        if (stored.size() > kLongestPageProperties) {
            const auto offset = static_cast<quint32>(Data.size());
            Put16(Data, static_cast<quint16>(properties.size()));
            Data += properties;
            QByteArray huge;
            Put16(huge, 0x6646);
            Put32(huge, offset);
            stored = PageProperties(huge);
        }
        return RowEnds[{cells, heading}] = Pages.Properties(stored);
    }

    bool Across() const { return Columns > kMostColumnsUpright; }
    PageLayout Layout() const { return Across() ? kAcross : kUpright; }

    /// The section's own page when the table is laid across it; the default page serves otherwise.
    QByteArray SectionProperties() const
    {
        if (!Across())
            return {};
        QByteArray properties;
        properties += QByteArray("\x1D\x30\x02", 3);  // landscape
        for (const auto& [sprm, twips] : {std::pair{0xB01F, 15840}, {0xB020, 12240}, {0xB021, 720}, {0xB022, 720}}) {
            Put16(properties, static_cast<quint16>(sprm));
            Put16(properties, static_cast<quint16>(twips));
        }
        QByteArray stored;
        Put16(stored, static_cast<quint16>(properties.size()));
        return stored + properties;
    }

    /// The cells' edges across the text width, in proportion to the column widths when they are given. A row
    /// with more cells than the table has columns goes on beyond the right margin, so that the table's own
    /// columns keep their edges in every row.
    std::vector<int> Edges(int cells) const
    {
        const int columns = std::max(Columns, 1);
        std::vector<double> weights(columns, 1.0);
        for (int i = 0; i < columns && i < Options.ColumnWidths.size(); ++i)
            if (Options.ColumnWidths[i] > 0)
                weights[i] = Options.ColumnWidths[i];
        const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
        // Each cell keeps room for a few characters besides the space between cells.
        const PageLayout layout = Layout();
        const int narrowest = 2 * layout.CellGap + 100;
        std::vector<int> edges{-layout.CellGap};
        double sum = 0;
        for (int i = 0; i < cells; ++i) {
            sum += i < columns ? weights[i] : total / columns;
            edges.push_back(
                std::max(edges.back() + narrowest, -layout.CellGap + static_cast<int>(layout.TextWidth * sum / total)));
        }
        return edges;
    }

    bool Finish(StreamSink& sink)
    {
        if (!Begun)
            return Fail("The document is not open");
        if (!Paragraph({}, kParagraphMark, Plain) || !FlushText() || !Pages.Flush())
            return false;
        const quint32 textEnd = kTextStart + 2 * Characters;
        const QByteArray section = SectionProperties();
        const quint32 characterPage = (textEnd + section.size() + kPageSize - 1) / kPageSize;
        const auto firstParagraphPage = characterPage + 1;
        const quint32 documentSize = (firstParagraphPage + quint32(Pages.FirstOffsets.size())) * kPageSize;

        QByteArray table;
        std::map<FibPair, std::pair<quint32, quint32>> pairs;
        auto add = [&](FibPair pair, const QByteArray& bytes) {
            pairs[pair] = {static_cast<quint32>(table.size()), static_cast<quint32>(bytes.size())};
            table += bytes;
        };
        const QByteArray styles = StyleSheet();
        add(kStyleSheetPair, styles);
        pairs[kStyleSheetOriginalPair] = pairs[kStyleSheetPair];
        QByteArray sections;
        Put32(sections, 0);
        Put32(sections, Characters);
        Put16(sections, 0);
        Put32(sections, section.isEmpty() ? 0xFFFFFFFF : textEnd);
        Put16(sections, 0);
        Put32(sections, 0xFFFFFFFF);
        add(kSectionsPair, sections);
        QByteArray characterPages;
        Put32(characterPages, kTextStart);
        Put32(characterPages, textEnd);
        Put32(characterPages, characterPage);
        add(kCharacterPagesPair, characterPages);
        QByteArray paragraphPages;
        for (const quint32 offset : Pages.FirstOffsets)
            Put32(paragraphPages, offset);
        Put32(paragraphPages, Pages.End());
        for (quint32 i = 0; i < Pages.FirstOffsets.size(); ++i)
            Put32(paragraphPages, firstParagraphPage + i);
        add(kParagraphPagesPair, paragraphPages);
        add(kFontsPair, FontTable());
        add(kDocumentPropertiesPair, DocumentPropertiesBlock());
        QByteArray pieces("\x02", 1);
        Put32(pieces, 16);
        Put32(pieces, 0);
        Put32(pieces, Characters);
        Put16(pieces, 0);
        Put32(pieces, kTextStart);  // 16-bit text
        Put16(pieces, 0);
        add(kPieceTablePair, pieces);

        if (!sink.BeginStream("WordDocument") || !sink.Write(FileInformation(pairs, textEnd, documentSize)) ||
            !Copy(TextFile, sink) || !sink.Write(section) ||
            !sink.Write(QByteArray(qint64(characterPage) * kPageSize - textEnd - section.size(), '\0')) ||
            !sink.Write(CharacterProperties(textEnd)) || !Copy(PageFile, sink))
            return Fail("The document cannot be written");
        if (!sink.BeginStream("1Table") || !sink.Write(table))
            return Fail("The document cannot be written");
        if (!Data.isEmpty() && (!sink.BeginStream("Data") || !sink.Write(Data)))
            return Fail("The document cannot be written");
        return true;
    }

    QByteArray FileInformation(const std::map<FibPair, std::pair<quint32, quint32>>& pairs, quint32 textEnd,
                               quint32 documentSize) const
    {
        QByteArray fib(kTextStart, '\0');
        Set16(fib, 0x00, 0xA5EC);
        Set16(fib, 0x02, 0x00C1);
        Set16(fib, 0x06, 0x0409);
        Set16(fib, 0x0A, 0x1000 | 0x0200);  // extended characters; the table stream is "1Table"
        Set16(fib, 0x0C, 0x00BF);
        Set32(fib, 0x18, kTextStart);
        Set32(fib, 0x1C, textEnd);
        Set16(fib, 0x20, 14);
        Set16(fib, 0x3E, 22);
        Set32(fib, 0x40, documentSize);
        Set32(fib, 0x40 + 3 * 4, Characters);
        Set16(fib, 0x98, kFibPairs);
        for (const auto& [pair, where] : pairs) {
            Set32(fib, 0x9A + 8 * pair, where.first);
            Set32(fib, 0x9A + 8 * pair + 4, where.second);
        }
        return fib;
    }

    /// One page of character properties: the title large and bold, the captions bold, the rest plain; a table laid
    /// across the page in smaller print.
    QByteArray CharacterProperties(quint32 textEnd) const
    {
        struct Run {
            quint32 End;
            QByteArray Properties;
        };
        QByteArray bold("\x35\x08\x01", 3);
        QByteArray large = bold;
        Put16(large, 0x4A43);
        Put16(large, 28);
        QByteArray table;
        if (Layout().FontHalfPoints != kUpright.FontHalfPoints) {
            Put16(table, 0x4A43);
            Put16(table, Layout().FontHalfPoints);
        }
        const QList<Run> ranges{{kTextStart + 2 * TitleEnd, large},
                                {kTextStart + 2 * CaptionsStart, {}},
                                {kTextStart + 2 * CaptionsEnd, bold + table},
                                {textEnd, table}};
        QList<Run> runs;
        quint32 start = kTextStart;
        for (const Run& range : ranges)
            if (range.End > start) {
                runs.append(range);
                start = range.End;
            }
        QByteArray page(kPageSize, '\0');
        Set32(page, 0, kTextStart);
        int end = kPageSize - 1;
        for (qsizetype i = 0; i < runs.size(); ++i) {
            Set32(page, 4 * (i + 1), runs[i].End);
            if (runs[i].Properties.isEmpty())
                continue;
            const QByteArray stored = char(runs[i].Properties.size()) + runs[i].Properties;
            end = (end - static_cast<int>(stored.size())) & ~1;
            page.replace(end, stored.size(), stored);
            page[4 * (runs.size() + 1) + i] = char(end / 2);
        }
        page[kPageSize - 1] = char(runs.size());
        return page;
    }

    static bool Copy(QTemporaryFile& file, StreamSink& sink)
    {
        if (!file.seek(0))
            return false;
        while (!file.atEnd()) {
            const QByteArray chunk = file.read(1 << 20);
            if (chunk.isEmpty() || !sink.Write(chunk))
                return false;
        }
        return true;
    }
};

WordDocumentBuilder::WordDocumentBuilder(TableFileOptions options) : d(std::make_unique<Private>(std::move(options))) {}

WordDocumentBuilder::~WordDocumentBuilder() = default;

bool WordDocumentBuilder::Begin(const QStringList& captions)
{
    return d->Begin(captions);
}

bool WordDocumentBuilder::AddRow(const QStringList& fields)
{
    return d->Error.isEmpty() && d->Row(fields, false);
}

bool WordDocumentBuilder::Finish(StreamSink& sink)
{
    return d->Error.isEmpty() && d->Finish(sink);
}

QString WordDocumentBuilder::Error() const
{
    return d->Error;
}

namespace {

class ContainerSink : public StreamSink {
public:
    explicit ContainerSink(CompoundFileWriter& container) : m_container(container) {}
    bool BeginStream(const QString& name) override { return m_container.BeginStream(name); }
    bool Write(const QByteArray& bytes) override { return m_container.Write(bytes); }

private:
    CompoundFileWriter& m_container;
};

class WordWriter : public TableFileWriter {
public:
    explicit WordWriter(const TableFileOptions& options) : m_builder(options) {}

    bool Open(const QString& fileName, const QStringList& captions) override
    {
        if (!m_container.Open(fileName))
            return Fail(m_container.Error());
        m_open = true;
        return m_builder.Begin(captions) || Fail(m_builder.Error());
    }

    bool Write(const QStringList& fields) override
    {
        if (!m_open)
            return Fail("The file is not open");
        return m_builder.AddRow(fields) || Fail(m_builder.Error());
    }

    bool Close() override
    {
        if (!m_open)
            return Fail("The file is not open");
        m_open = false;
        ContainerSink sink(m_container);
        if (!m_builder.Finish(sink))
            Fail(m_builder.Error().isEmpty() ? m_container.Error() : m_builder.Error());
        // A container left unclosed removes its unfinished file.
        if (m_error.isEmpty() && !m_container.Close())
            Fail(m_container.Error());
        return m_error.isEmpty();
    }

private:
    CompoundFileWriter m_container;
    WordDocumentBuilder m_builder;
    bool m_open = false;
};

}  // namespace

std::unique_ptr<TableFileWriter> MakeWordWriter(const TableFileOptions& options)
{
    return std::make_unique<WordWriter>(options);
}
