#include "exchange/word_binary.h"
#include "foundation/errors.h"

#include <QtEndian>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

// The text of a binary Word document lies in the "WordDocument" stream in pieces, listed with their character
// positions by the piece table in the table stream. A piece is either 16-bit (UTF-16) or compressed to 8 bits per
// character. The paragraph properties lie in 512-byte pages of that stream, found by file offset through the
// table of paragraph pages: a paragraph in a table carries "in table", a cell ends with the character 7, and the
// row ends with a paragraph of its own that carries "table row end" and the row's cell boundaries. Nested tables
// carry their depth.

namespace {

constexpr quint16 kWordSignature = 0xA5EC;
constexpr quint16 kFirstWord97Version = 0x00C0;
constexpr int kPageSize = 512;

// The paragraph properties that the tables are found by.
constexpr quint16 kSprmInTable = 0x2416;
constexpr quint16 kSprmRowEnd = 0x2417;
constexpr quint16 kSprmInnerCell = 0x244B;
constexpr quint16 kSprmInnerRowEnd = 0x244C;
constexpr quint16 kSprmDepth = 0x6649;
constexpr quint16 kSprmDepthChange = 0x664A;
constexpr quint16 kSprmHugeProperties = 0x6646;
constexpr quint16 kSprmTableDefinition = 0xD608;
constexpr quint16 kSprmChangeTabs = 0xC615;

// Cell boundaries of rows that differ by less than this (in twips) are taken as one column edge.
constexpr int kGridTolerance = 15;

[[noreturn]] void Damaged(const QString& reason)
{
    throw EError(QString("The Word document is damaged: %1.").arg(reason));
}

quint16 U16(const char* bytes)
{
    return qFromLittleEndian<quint16>(bytes);
}

quint32 U32(const char* bytes)
{
    return qFromLittleEndian<quint32>(bytes);
}

qint32 I32(const char* bytes)
{
    return qFromLittleEndian<qint32>(bytes);
}

/// The characters 0x80 to 0x9F of compressed text, which follow the Windows Latin page; the rest is Latin-1.
char16_t CompressedCharacter(quint8 byte)
{
    static constexpr char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    return byte >= 0x80 && byte <= 0x9F ? high[byte - 0x80] : char16_t(byte);
}

struct Piece {
    quint32 CpStart = 0;
    quint32 CpEnd = 0;
    qint64 Offset = 0;  ///< Of the piece's first character in the document stream.
    bool Compressed = false;
};

struct ParagraphProperties {
    bool InTable = false;
    bool RowEnd = false;
    bool InnerCell = false;
    bool InnerRowEnd = false;
    std::optional<int> Depth;
    std::vector<int> Boundaries;  ///< Of the row's cells, from a row end.

    int TableDepth() const { return Depth ? *Depth : (InTable ? 1 : 0); }
};

struct PropertyPage {
    std::vector<quint32> Limits;  ///< One more than the paragraphs: each paragraph's first offset, then the end.
    std::vector<ParagraphProperties> Paragraphs;
};

/// The cell edges of a table: those of all its rows, near ones taken as one.
std::vector<int> MakeGrid(std::vector<int> edges)
{
    std::sort(edges.begin(), edges.end());
    std::vector<int> grid;
    for (const int edge : edges)
        if (grid.empty() || edge - grid.back() >= kGridTolerance)
            grid.push_back(edge);
    return grid;
}

int GridIndex(const std::vector<int>& grid, int edge)
{
    const auto nearest = std::min_element(grid.begin(), grid.end(),
                                          [edge](int a, int b) { return std::abs(a - edge) < std::abs(b - edge); });
    return static_cast<int>(nearest - grid.begin());
}

/// The cells of a row placed on its table's grid: a cell that covers several columns is followed by empty ones.
QStringList PlaceOnGrid(const QStringList& cells, const std::vector<int>& boundaries, const std::vector<int>& grid)
{
    if (grid.size() < 2 || boundaries.size() != size_t(cells.size()) + 1)
        return cells;
    QStringList placed;
    for (int k = 0; k < GridIndex(grid, boundaries[0]); ++k)
        placed << QString();
    for (qsizetype i = 0; i < cells.size(); ++i) {
        placed << cells[i];
        const int span = GridIndex(grid, boundaries[i + 1]) - GridIndex(grid, boundaries[i]);
        for (int k = 1; k < span; ++k)
            placed << QString();
    }
    return placed;
}

QString WithoutTrailingBreaks(QString text)
{
    while (text.endsWith('\n'))
        text.chop(1);
    return text;
}

/// The streams of a document and the tables that lead through its text.
class BinaryText {
public:
    std::unique_ptr<ByteSource> Document;
    std::unique_ptr<ByteSource> Table;
    std::unique_ptr<ByteSource> Data;
    quint32 TextLength = 0;
    std::vector<Piece> Pieces;
    std::vector<quint32> PageLimits;  ///< The offsets that the paragraph pages cover, one more than the pages.
    std::vector<quint32> PageNumbers;
    mutable std::map<quint32, PropertyPage> Pages;

    void ReadFileInformation(const NamedStreams& streams)
    {
        if (!streams.HasStream("WordDocument"))
            throw EError("The file is not a Word document.");
        Document = streams.Stream("WordDocument");
        const QByteArray fib = Document->Read(0, std::min<qint64>(Document->Size(), 4096));
        if (fib.size() < 0x22 || U16(fib.constData()) != kWordSignature)
            throw EError("The file is not a Word document.");
        const char* base = fib.constData();
        if (U16(base + 2) < kFirstWord97Version)
            throw EError("The Word document is of a version older than Word 97; save it in a newer format and "
                         "import it again.");
        const quint16 flags = U16(base + 0x0A);
        if (flags & 0x0100)
            throw EError("The Word document is protected by a password; save it without one and import it again.");
        const QString tableName = (flags & 0x0200) ? "1Table" : "0Table";

        // The block's parts follow one another, each preceded by its count.
        const qsizetype longs = 0x22 + 2 * qsizetype(U16(base + 0x20));
        if (longs + 2 > fib.size())
            Damaged("its file information is cut short");
        const quint16 longCount = U16(base + longs);
        const qsizetype pairs = longs + 2 + 4 * qsizetype(longCount);
        if (longCount < 4 || pairs + 2 > fib.size())
            Damaged("its file information is cut short");
        TextLength = U32(base + longs + 2 + 3 * 4);
        const quint16 pairCount = U16(base + pairs);
        if (pairCount < 34 || pairs + 2 + 8 * qsizetype(pairCount) > fib.size())
            Damaged("its file information is cut short");
        auto pair = [&](int index) {
            const char* at = base + pairs + 2 + 8 * index;
            return std::pair<quint32, quint32>{U32(at), U32(at + 4)};
        };

        if (!streams.HasStream(tableName))
            Damaged("its table stream is missing");
        Table = streams.Stream(tableName);
        if (streams.HasStream("Data"))
            Data = streams.Stream("Data");
        ReadPieces(pair(33));
        ReadPageTable(pair(13));
    }

    void ReadPieces(std::pair<quint32, quint32> where)
    {
        if (where.second == 0)
            Damaged("it has no piece table");
        const QByteArray clx = Table->Read(where.first, where.second);
        qsizetype at = 0;
        // Property groups of the pieces come first; the text's own properties are not needed for its tables.
        while (at < clx.size() && clx[at] == 1) {
            if (at + 3 > clx.size())
                Damaged("its piece table is cut short");
            at += 3 + qFromLittleEndian<qint16>(clx.constData() + at + 1);
        }
        if (at + 5 > clx.size() || clx[at] != 2)
            Damaged("its piece table is not valid");
        const quint32 length = U32(clx.constData() + at + 1);
        at += 5;
        if (length < 16 || (length - 4) % 12 != 0 || length > clx.size() - at)
            Damaged("its piece table is not valid");
        const quint32 count = (length - 4) / 12;
        const char* positions = clx.constData() + at;
        const char* descriptors = positions + 4 * (count + 1);
        for (quint32 i = 0; i < count; ++i) {
            Piece piece;
            piece.CpStart = U32(positions + 4 * i);
            piece.CpEnd = U32(positions + 4 * (i + 1));
            if (piece.CpEnd < piece.CpStart || (!Pieces.empty() && piece.CpStart < Pieces.back().CpEnd))
                Damaged("its piece table is out of order");
            const quint32 fc = U32(descriptors + 8 * i + 2);
            piece.Compressed = fc & 0x40000000;
            piece.Offset = piece.Compressed ? (fc & 0x3FFFFFFF) / 2 : (fc & 0x3FFFFFFF);
            Pieces.push_back(piece);
        }
    }

    void ReadPageTable(std::pair<quint32, quint32> where)
    {
        if (where.second == 0)
            return;
        if (where.second < 12 || (where.second - 4) % 8 != 0)
            Damaged("its table of paragraph pages is not valid");
        const QByteArray plc = Table->Read(where.first, where.second);
        const quint32 count = (where.second - 4) / 8;
        for (quint32 i = 0; i <= count; ++i)
            PageLimits.push_back(U32(plc.constData() + 4 * i));
        for (quint32 i = 0; i < count; ++i)
            PageNumbers.push_back(U32(plc.constData() + 4 * (count + 1) + 4 * i) & 0x3FFFFF);
    }

    const PropertyPage& Page(quint32 number) const
    {
        const auto found = Pages.find(number);
        if (found != Pages.end())
            return found->second;
        // The text is walked in order, so only the page in use is worth keeping.
        if (Pages.size() > 16)
            Pages.clear();
        return Pages[number] = ReadPage(number);
    }

    PropertyPage ReadPage(quint32 number) const
    {
        const QByteArray page = Document->Read(qint64(number) * kPageSize, kPageSize);
        const char* bytes = page.constData();
        const int runs = quint8(page[kPageSize - 1]);
        if (4 * (runs + 1) + 13 * runs > kPageSize - 1)
            Damaged("a page of paragraph properties is not valid");
        PropertyPage parsed;
        for (int i = 0; i <= runs; ++i)
            parsed.Limits.push_back(U32(bytes + 4 * i));
        for (int i = 0; i < runs; ++i) {
            ParagraphProperties properties;
            const int offset = 2 * quint8(page[4 * (runs + 1) + 13 * i]);
            if (offset > 0) {
                if (offset + 2 > kPageSize - 1)
                    Damaged("a page of paragraph properties is not valid");
                const int count = quint8(page[offset]);
                const int start = count ? offset + 1 : offset + 2;
                const int length = count ? 2 * count - 1 : 2 * quint8(page[offset + 1]);
                if (start + length > kPageSize - 1)
                    Damaged("a page of paragraph properties is not valid");
                // The style's number comes first.
                if (length > 2)
                    ReadProperties(bytes + start + 2, length - 2, properties, true);
            }
            parsed.Paragraphs.push_back(std::move(properties));
        }
        return parsed;
    }

    void ReadProperties(const char* bytes, int length, ParagraphProperties& properties, bool mayBeHuge) const
    {
        int at = 0;
        while (at + 2 <= length) {
            const quint16 sprm = U16(bytes + at);
            at += 2;
            const std::optional<int> size = OperandSize(sprm, bytes + at, length - at);
            if (!size || at + *size > length)
                return;
            const char* operand = bytes + at;
            switch (sprm) {
            case kSprmInTable: properties.InTable = operand[0] != 0; break;
            case kSprmRowEnd: properties.RowEnd = operand[0] != 0; break;
            case kSprmInnerCell: properties.InnerCell = operand[0] != 0; break;
            case kSprmInnerRowEnd: properties.InnerRowEnd = operand[0] != 0; break;
            case kSprmDepth: properties.Depth = I32(operand); break;
            case kSprmDepthChange: properties.Depth = properties.TableDepth() + I32(operand); break;
            case kSprmHugeProperties:
                // Properties too large for their page lie in the data stream.
                if (mayBeHuge && Data) {
                    const quint32 offset = U32(operand);
                    const QByteArray head = Data->Read(offset, 2);
                    const QByteArray huge = Data->Read(qint64(offset) + 2, U16(head.constData()));
                    ReadProperties(huge.constData(), static_cast<int>(huge.size()), properties, false);
                }
                break;
            case kSprmTableDefinition:
                if (*size >= 3) {
                    const int cells = quint8(operand[2]);
                    if (3 + 2 * (cells + 1) <= *size) {
                        properties.Boundaries.clear();
                        for (int i = 0; i <= cells; ++i)
                            properties.Boundaries.push_back(qFromLittleEndian<qint16>(operand + 3 + 2 * i));
                    }
                }
                break;
            default: break;
            }
            at += *size;
        }
    }

    /// The operand's size from the property's code; nothing when it runs past the end.
    static std::optional<int> OperandSize(quint16 sprm, const char* operand, int left)
    {
        switch (sprm >> 13) {
        case 0:
        case 1: return 1;
        case 2:
        case 4:
        case 5: return 2;
        case 3: return 4;
        case 7: return 3;
        default: break;
        }
        if (sprm == kSprmTableDefinition) {
            if (left < 2)
                return std::nullopt;
            return U16(operand) + 1;
        }
        if (left < 1)
            return std::nullopt;
        const int count = quint8(operand[0]);
        if (sprm == kSprmChangeTabs && count == 255) {
            if (left < 2)
                return std::nullopt;
            const int deleted = quint8(operand[1]);
            if (left < 3 + 4 * deleted)
                return std::nullopt;
            return 3 + 4 * deleted + 3 * quint8(operand[2 + 4 * deleted]);
        }
        return count + 1;
    }

    ParagraphProperties PropertiesAt(quint32 offset) const
    {
        const auto limit = std::upper_bound(PageLimits.begin(), PageLimits.end(), offset);
        if (limit == PageLimits.begin() || limit == PageLimits.end())
            return {};
        const PropertyPage& page = Page(PageNumbers[limit - PageLimits.begin() - 1]);
        const auto run = std::upper_bound(page.Limits.begin(), page.Limits.end(), offset);
        if (run == page.Limits.begin() || run == page.Limits.end())
            return {};
        return page.Paragraphs[run - page.Limits.begin() - 1];
    }
};

/// A row as the text gives it: its cells and the boundaries that its row end names.
using RawRowVisitor = std::function<bool(int table, const QStringList& cells, const std::vector<int>& boundaries)>;

/// Walks the characters of the main text, paragraph by paragraph, and hands out the rows of its top-level tables.
class TableScanner {
public:
    TableScanner(const BinaryText& document, RawRowVisitor visitor)
        : m_document(document), m_visitor(std::move(visitor))
    {
    }

    void Run()
    {
        constexpr quint32 chunk = 16384;
        for (const Piece& piece : m_document.Pieces) {
            const quint32 end = std::min(piece.CpEnd, m_document.TextLength);
            const int width = piece.Compressed ? 1 : 2;
            for (quint32 cp = piece.CpStart; cp < end && !m_stopped; cp += chunk) {
                const quint32 count = std::min(chunk, end - cp);
                const qint64 offset = piece.Offset + qint64(cp - piece.CpStart) * width;
                const QByteArray bytes = m_document.Document->Read(offset, qint64(count) * width);
                for (quint32 i = 0; i < count && !m_stopped; ++i) {
                    const char16_t c = piece.Compressed ? CompressedCharacter(quint8(bytes[i]))
                                                        : qFromLittleEndian<quint16>(bytes.constData() + 2 * i);
                    Character(c, static_cast<quint32>(offset + qint64(i) * width));
                }
            }
            if (m_stopped || end >= m_document.TextLength)
                break;
        }
    }

private:
    void Character(char16_t c, quint32 offset)
    {
        switch (c) {
        // A field's instructions, between its start and its separator, are left out; its result stays.
        case 0x13:
            m_fields.push_back(true);
            ++m_inInstructions;
            return;
        case 0x14:
            if (!m_fields.empty() && m_fields.back()) {
                m_fields.back() = false;
                --m_inInstructions;
            }
            return;
        case 0x15:
            if (!m_fields.empty()) {
                m_inInstructions -= m_fields.back() ? 1 : 0;
                m_fields.pop_back();
            }
            return;
        case 0x0D:
        case 0x07: EndParagraph(c, offset); return;
        default: break;
        }
        if (m_inInstructions > 0)
            return;
        switch (c) {
        case 0x09: m_paragraph += '\t'; break;
        case 0x0B: m_paragraph += '\n'; break;
        case 0x1E: m_paragraph += '-'; break;
        default:
            // Pictures, note references and other marks hold no text.
            if (c >= 0x20)
                m_paragraph += QChar(c);
            break;
        }
    }

    void EndParagraph(char16_t mark, quint32 offset)
    {
        const ParagraphProperties properties = m_document.PropertiesAt(offset);
        const QString text = m_paragraph;
        m_paragraph.clear();
        const int depth = properties.TableDepth();
        if (depth <= 0) {
            if (m_inTable) {
                m_inTable = false;
                ++m_table;
                m_cells.clear();
                m_cell.clear();
            }
            return;
        }
        m_inTable = true;
        if (depth > 1)
            return;  // A nested table is not part of the cell that holds it.
        if (properties.RowEnd) {
            const QStringList cells = m_cells;
            m_cells.clear();
            m_cell.clear();
            if (!m_visitor(m_table, cells, properties.Boundaries))
                m_stopped = true;
        } else if (mark == 0x07) {
            m_cells << WithoutTrailingBreaks(m_cell + text);
            m_cell.clear();
        } else {
            m_cell += text + '\n';
        }
    }

    const BinaryText& m_document;
    RawRowVisitor m_visitor;
    std::vector<bool> m_fields;  ///< The open fields; true while in their instructions.
    qsizetype m_inInstructions = 0;
    QString m_paragraph;
    QString m_cell;
    QStringList m_cells;
    int m_table = 0;
    bool m_inTable = false;
    bool m_stopped = false;
};

}  // namespace

class WordBinaryDocument::Private {
public:
    BinaryText Text;
    /// The grids of the tables up to the first that holds text, found before the rows are handed out.
    std::optional<std::vector<std::vector<int>>> Grids;
};

WordBinaryDocument::WordBinaryDocument(const NamedStreams& streams) : d(std::make_unique<Private>())
{
    d->Text.ReadFileInformation(streams);
}

WordBinaryDocument::~WordBinaryDocument() = default;

void WordBinaryDocument::Walk(const WordRowVisitor& visitor) const
{
    if (!d->Grids) {
        // The grid of a table is known only once all its rows are read. Those of the tables up to the first with
        // text are found first, since that is the table that the import takes.
        std::vector<std::vector<int>> edges;
        int withText = -1;
        TableScanner(d->Text, [&](int table, const QStringList& cells, const std::vector<int>& boundaries) {
            if (withText >= 0 && table > withText)
                return false;
            if (size_t(table) >= edges.size())
                edges.resize(table + 1);
            edges[table].insert(edges[table].end(), boundaries.begin(), boundaries.end());
            if (withText < 0 && std::any_of(cells.begin(), cells.end(), [](const QString& c) { return !c.isEmpty(); }))
                withText = table;
            return true;
        }).Run();
        d->Grids.emplace();
        for (std::vector<int>& table : edges)
            d->Grids->push_back(MakeGrid(std::move(table)));
    }
    const std::vector<std::vector<int>>& grids = *d->Grids;
    TableScanner(d->Text, [&](int table, const QStringList& cells, const std::vector<int>& boundaries) {
        return visitor(table, size_t(table) < grids.size() ? PlaceOnGrid(cells, boundaries, grids[table]) : cells);
    }).Run();
}
