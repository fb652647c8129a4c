#include "foundation/compound_file_reader.h"
#include "exchange/import_reader_kinds.h"
#include "exchange/sheet_rows.h"
#include "exchange/sheet_values.h"
#include "exchange/workbook_records.h"
#include "foundation/errors.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QtEndian>

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

// Older workbooks (".xls"): the records of the eighth version (Excel 97 to 2003) in the "Workbook" stream, and those
// of the fifth (Excel 5 and 95) in the "Book" stream, of a compound file. The container is read by our own reader,
// which checks every sector link, and the records here: a workbook is a file from outside, and every length and index
// that it states is checked against the record or the strings that hold it before it is used. A workbook that
// states one past them is damaged, and the import says so; nothing of it is read from beyond what it holds.
//
// These records are read here rather than by a workbook library: the one that read them before trusted the lengths
// that a file states and could be made to read far past its own buffers, which only a sanitizer would notice. The
// records that a sheet's values need are few: the shared texts and their continuations, texts, numbers, truth values,
// errors and formula results, and the formats that say which numbers are dates.
//
// A sheet is read whole into its cells (a workbook of this kind holds at most 65536 rows a sheet); a cell gives the
// text that its record and its number format mean: numbers and truth values in the fixed forms of the import, numbers
// in a date format as dates, formulas as their last result.

namespace {

QString DisplayName(const QString& fileName)
{
    return QDir::toNativeSeparators(fileName);
}

/// The import's error for a file that cannot be read as a workbook, with what is wrong with it when that is known.
[[noreturn]] void Damaged(const QString& fileName, const QString& reason = {})
{
    const QString error =
        QString("The file %1 is damaged or is not a workbook of the older kind (.xls)").arg(DisplayName(fileName));
    throw EError(reason.isEmpty() ? error : error + ": " + reason + u'.');
}

/// How the container's reader begins its reason for a file that is damaged ("The file is damaged: ...").
constexpr QLatin1StringView kContainerDamaged(" is damaged: ");

/// What the records state that they do not hold: raised while reading them and reported with the file's name.
struct RecordDamage {
    QString Reason;
};

[[noreturn]] void Broken(const char* reason)
{
    throw RecordDamage{QString::fromLatin1(reason)};
}

using namespace WorkbookRecords;

constexpr quint16 kVersion8 = 0x0600;
constexpr quint16 kVersion5 = 0x0500;
constexpr quint8 kWorksheetSheet = 0;

/// The bytes of one record, read only within it.
class RecordBytes {
public:
    RecordBytes() = default;
    explicit RecordBytes(QByteArrayView bytes) : m_bytes(bytes) {}

    qsizetype Size() const { return m_bytes.size(); }
    QByteArrayView View() const { return m_bytes; }

    quint8 U8(qsizetype at) const { return static_cast<quint8>(Span(at, 1)[0]); }
    quint16 U16(qsizetype at) const { return qFromLittleEndian<quint16>(Span(at, 2).data()); }
    quint32 U32(qsizetype at) const { return qFromLittleEndian<quint32>(Span(at, 4).data()); }
    double F64(qsizetype at) const { return qFromLittleEndian<double>(Span(at, 8).data()); }

    /// Bytes [at, at + length), which must lie inside the record.
    QByteArrayView Span(qsizetype at, qsizetype length) const
    {
        if (at < 0 || length < 0 || at > m_bytes.size() || length > m_bytes.size() - at)
            Broken("a record is shorter than what it holds");
        return m_bytes.sliced(at, length);
    }

private:
    QByteArrayView m_bytes;
};

/// A workbook stream's records, each a type, a length and that many bytes.
class RecordWalk {
public:
    explicit RecordWalk(QByteArrayView stream) : m_stream(stream) {}

    void Seek(qint64 at)
    {
        if (at < 0 || at >= m_stream.size())
            Broken("a sheet begins beyond the end of the workbook");
        m_next = at;
    }
    /// The next record; false at the end of the stream.
    bool Next(quint16& type, RecordBytes& data)
    {
        if (m_next >= m_stream.size())
            return false;
        if (m_stream.size() - m_next < 4)
            Broken("the last record is cut short");
        type = qFromLittleEndian<quint16>(m_stream.data() + m_next);
        const quint16 length = qFromLittleEndian<quint16>(m_stream.data() + m_next + 2);
        if (length > m_stream.size() - m_next - 4)
            Broken("a record runs past the end of the workbook");
        data = RecordBytes(m_stream.sliced(m_next + 4, length));
        m_next += 4 + length;
        return true;
    }

private:
    QByteArrayView m_stream;
    qint64 m_next = 0;
};

/// The eight-bit texts of the fifth version, in the workbook's code page.
class CodePageText {
public:
    void SetCodePage(quint16 page)
    {
        switch (page) {
        case 367: m_charset = "ASCII"; break;
        case 1200: m_charset = "UTF-16LE"; break;
        case 10000:
        case 32768: m_charset = "MACINTOSH"; break;
        case 32769: m_charset = "CP1252"; break;
        default: m_charset = "CP" + QByteArray::number(page); break;
        }
    }

    QString Decode(QByteArrayView bytes) const
    {
        if (bytes.isEmpty())
            return {};
        iconv_t converter = iconv_open("UTF-16LE", m_charset.constData());
        if (converter == reinterpret_cast<iconv_t>(-1))
            return QString::fromLatin1(bytes);
        QByteArray input = bytes.toByteArray();
        QByteArray output(bytes.size() * 4 + 4, Qt::Uninitialized);
        char* in = input.data();
        size_t inLeft = input.size();
        char* out = output.data();
        size_t outLeft = output.size();
        while (inLeft > 0 && iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
            if (errno != EILSEQ && errno != EINVAL)
                break;
            // A byte that the code page has no character for stands as it is.
            if (outLeft < 2)
                break;
            *out++ = *in++;
            *out++ = 0;
            outLeft -= 2;
            --inLeft;
        }
        iconv_close(converter);
        const qsizetype written = static_cast<qsizetype>(output.size() - outLeft);
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(output.constData()), written / 2);
    }

private:
    QByteArray m_charset = "CP1252";
};

/// The records' texts: in the eighth version a count, a flag byte and characters of one or two bytes; in the fifth
/// a count and bytes in the workbook's code page.
class TextReader {
public:
    TextReader(bool version8, const CodePageText& codePage) : m_version8(version8), m_codePage(codePage) {}

    /// The text at that place of a record, whose count has one byte or two; `at` moves past it.
    QString Read(const RecordBytes& data, qsizetype& at, bool shortCount) const
    {
        const qsizetype count = shortCount ? data.U8(at) : data.U16(at);
        at += shortCount ? 1 : 2;
        if (!m_version8) {
            const QByteArrayView bytes = Characters(data, at, count);
            at += count;
            return m_codePage.Decode(bytes);
        }
        const quint8 flags = data.U8(at++);
        const bool wide = flags & 0x01;
        const QByteArrayView bytes = Characters(data, at, wide ? count * 2 : count);
        at += bytes.size();
        return Decode(bytes, wide);
    }

    static QString Decode(QByteArrayView bytes, bool wide)
    {
        if (!wide)
            return QString::fromLatin1(bytes);
        QString text(bytes.size() / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(qFromLittleEndian<quint16>(bytes.data() + 2 * i));
        return text;
    }

private:
    static QByteArrayView Characters(const RecordBytes& data, qsizetype at, qsizetype length)
    {
        if (at > data.Size() || length > data.Size() - at)
            Broken("a text is longer than its record");
        return data.Span(at, length);
    }

    bool m_version8;
    const CodePageText& m_codePage;
};

/// The shared strings of the eighth version: a record and the continuations that follow it, read as one run of
/// bytes, except that characters carried on into a continuation start it with a flag byte of their own.
class SharedStrings {
public:
    void Append(QByteArrayView record) { m_pieces.push_back(record); }

    QStringList Read()
    {
        if (m_pieces.empty())
            return {};
        Skip(4);  // the count of references
        const quint32 unique = U32();
        QStringList strings;
        while (strings.size() < static_cast<qsizetype>(unique) && !AtEnd())
            strings.append(ReadString());
        return strings;
    }

private:
    bool AtEnd()
    {
        while (m_piece < m_pieces.size() && m_at >= m_pieces[m_piece].size()) {
            ++m_piece;
            m_at = 0;
        }
        return m_piece >= m_pieces.size();
    }

    QByteArrayView Take(qsizetype length)
    {
        if (AtEnd())
            Broken("a shared text runs past its records");
        const QByteArrayView piece = m_pieces[m_piece];
        if (length > piece.size() - m_at)
            Broken("a shared text runs past its records");
        const QByteArrayView bytes = piece.sliced(m_at, length);
        m_at += length;
        return bytes;
    }

    /// Bytes that may go on into the next continuation, such as the formatting runs after a text.
    void Skip(qint64 length)
    {
        while (length > 0) {
            if (AtEnd())
                Broken("a shared text runs past its records");
            const qint64 here = std::min<qint64>(length, m_pieces[m_piece].size() - m_at);
            m_at += here;
            length -= here;
        }
    }

    quint8 U8() { return static_cast<quint8>(Take(1)[0]); }
    quint16 U16()
    {
        const quint8 low = U8();
        return static_cast<quint16>(low | U8() << 8);
    }
    quint32 U32()
    {
        const quint16 low = U16();
        return low | static_cast<quint32>(U16()) << 16;
    }

    QString ReadString()
    {
        qsizetype count = U16();
        const quint8 flags = U8();
        bool wide = flags & 0x01;
        const quint16 runs = (flags & 0x08) ? U16() : 0;
        const quint32 extension = (flags & 0x04) ? U32() : 0;
        QString text;
        text.reserve(count);
        for (bool first = true; count > 0; first = false) {
            if (!first) {
                // Characters carried on into the next continuation, which begins with a flag byte of their own.
                ++m_piece;
                m_at = 0;
                if (m_piece >= m_pieces.size() || m_pieces[m_piece].isEmpty())
                    Broken("a shared text runs past its records");
                wide = static_cast<quint8>(m_pieces[m_piece][0]) & 0x01;
                m_at = 1;
            }
            const qsizetype room = (m_pieces[m_piece].size() - m_at) / (wide ? 2 : 1);
            const qsizetype here = std::min(count, room);
            if (here > 0)
                text += TextReader::Decode(Take(wide ? here * 2 : here), wide);
            count -= here;
        }
        Skip(qint64(runs) * 4);
        Skip(extension);
        return text;
    }

    std::vector<QByteArrayView> m_pieces;
    size_t m_piece = 0;
    qsizetype m_at = 0;
};

/// A number stored in four bytes: thirty bits of a whole number or of the high half of a double, perhaps a
/// hundredth of it.
double RkNumber(quint32 rk)
{
    double value = 0;
    if (rk & 0x02) {
        value = static_cast<qint32>(rk) >> 2;
    } else {
        const quint64 bits = static_cast<quint64>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

QString ErrorText(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#N/A");
    }
}

/// Three sections that are each one quoted word, the first two alike and the third another, as some programs write
/// their truth values ("TRUE";"TRUE";"FALSE"): positive and negative numbers show the first word, zero the third.
bool IsTruthFormat(const QString& code)
{
    const QStringList sections = code.split(u';');
    if (sections.size() != 3)
        return false;
    QStringList words;
    for (const QString& section : sections) {
        const QStringView part = QStringView(section).trimmed();
        if (part.size() < 3 || part.front() != u'"' || part.back() != u'"' || part.count(u'"') != 2)
            return false;
        words.append(part.sliced(1, part.size() - 2).toString());
    }
    return words[0] == words[1] && words[0] != words[2];
}

/// How a cell format shows a number.
struct NumberShape {
    OptionalDateKind Date;
    bool Truth = false;
};

struct SheetEntry {
    QString Name;
    quint32 At = 0;
};

/// A sheet's cells: its rows in order, each its cells by column.
using SheetCells = std::map<quint16, std::map<quint16, QString>>;

class Workbook {
public:
    explicit Workbook(const QString& fileName) : m_fileName(fileName)
    {
        if (!QFile::exists(fileName))
            throw EError(QString("The file %1 cannot be opened").arg(DisplayName(fileName)));
        try {
            const CompoundFileReader container(fileName);
            const bool workbook = container.HasStream("Workbook");
            if (!workbook && !container.HasStream("Book"))
                Broken("it holds no workbook");
            const std::unique_ptr<ByteSource> stream = container.Stream(workbook ? "Workbook" : "Book");
            m_stream = stream->Read(0, stream->Size());
        } catch (const EError& error) {
            // A file that cannot be read at all says so; else the container's own reason, when it found the file
            // damaged rather than of another kind.
            QString reason = error.Message();
            if (reason.contains(u"cannot be opened"))
                throw;
            const qsizetype said = reason.indexOf(kContainerDamaged);
            if (said < 0)
                Damaged(fileName);
            reason.remove(0, said + kContainerDamaged.size());
            if (reason.endsWith(u'.'))
                reason.chop(1);
            Damaged(fileName, reason);
        } catch (const RecordDamage& damage) {
            Damaged(fileName, damage.Reason);
        }
        Guarded([&] { ReadGlobals(); });
    }

    QStringList SheetNames() const
    {
        QStringList names;
        for (const SheetEntry& sheet : m_sheets)
            names.append(sheet.Name);
        return names;
    }

    SheetCells Cells(qsizetype sheet) const
    {
        SheetCells cells;
        Guarded([&] { cells = ReadSheet(m_sheets[sheet].At); });
        return cells;
    }

private:
    /// Runs a step of the reading; what the records state past what they hold is the import's error.
    template <typename Step>
    void Guarded(Step step) const
    {
        try {
            step();
        } catch (const RecordDamage& damage) {
            Damaged(m_fileName, damage.Reason);
        }
    }

    void ReadGlobals()
    {
        RecordWalk records(m_stream);
        quint16 type = 0;
        RecordBytes data;
        if (!records.Next(type, data) || type != Bof || data.Size() < 4)
            Broken("it does not begin as a workbook");
        // The version decides how texts are written, whichever stream holds it.
        const quint16 version = data.U16(0);
        if (version != kVersion8 && version != kVersion5)
            Broken("its version is not one of Excel 5 to 2003");
        m_version8 = version == kVersion8;

        const TextReader texts(m_version8, m_codePage);
        QHash<quint16, QString> formats;
        SharedStrings shared;
        bool inShared = false;
        while (records.Next(type, data) && type != Eof) {
            if (inShared && type == Continue) {
                shared.Append(data.View());
                continue;
            }
            inShared = false;
            switch (type) {
            case FilePass:
                throw EError(QString("The workbook %1 is protected by a password").arg(DisplayName(m_fileName)));
            case CodePage: m_codePage.SetCodePage(data.U16(0)); break;
            case DateMode: m_from1904 = data.U16(0) == 1; break;
            case Format: {
                qsizetype at = 2;
                formats.insert(data.U16(0), texts.Read(data, at, !m_version8));
                break;
            }
            case Xf: m_cellFormats.append(data.U16(2)); break;
            case Sst:
                if (m_version8) {
                    shared.Append(data.View());
                    inShared = true;
                }
                break;
            case BoundSheet: {
                const quint32 at = data.U32(0);
                const quint8 kind = data.U8(5);
                qsizetype nameAt = 6;
                const QString name = texts.Read(data, nameAt, true);
                if (kind == kWorksheetSheet)
                    m_sheets.append({.Name = name, .At = at});
                break;
            }
            default: break;
            }
        }
        m_strings = shared.Read();
        m_shapes.reserve(m_cellFormats.size());
        for (const quint16 format : std::as_const(m_cellFormats)) {
            NumberShape shape;
            if (const auto custom = formats.constFind(format); custom != formats.constEnd()) {
                shape.Date = DateKindOfCode(*custom);
                shape.Truth = IsTruthFormat(*custom);
            } else {
                shape.Date = DateKindOfBuiltIn(format);
            }
            m_shapes.append(shape);
        }
    }

    QString NumberText(double value, quint16 cellFormat) const
    {
        const NumberShape shape = m_shapes.value(cellFormat);
        if (shape.Truth)
            return SheetBooleanText(value != 0);
        if (shape.Date) {
            const QString date = SerialDateText(value, m_from1904, *shape.Date);
            if (!date.isEmpty())
                return date;
        }
        return SheetNumberText(value);
    }

    SheetCells ReadSheet(quint32 sheetAt) const
    {
        RecordWalk records(m_stream);
        records.Seek(sheetAt);
        quint16 type = 0;
        RecordBytes data;
        if (!records.Next(type, data) || type != Bof)
            Broken("a sheet does not begin where the workbook says");

        const TextReader texts(m_version8, m_codePage);
        SheetCells cells;
        const auto put = [&](quint16 row, quint16 column, QString text) { cells[row][column] = std::move(text); };
        std::optional<std::pair<quint16, quint16>> awaitedText;
        // The sheet's cells, leaving out those of the charts and other parts that it may hold, each between a
        // beginning and an end of its own.
        for (int depth = 1; depth > 0;) {
            if (!records.Next(type, data))
                Broken("a sheet has no end");
            if (type == Bof) {
                ++depth;
                continue;
            }
            if (type == Eof) {
                --depth;
                continue;
            }
            if (depth > 1)
                continue;
            switch (type) {
            case String:
                // The text that a formula gave, which comes after its record.
                if (awaitedText) {
                    qsizetype at = 0;
                    put(awaitedText->first, awaitedText->second, texts.Read(data, at, false));
                    awaitedText.reset();
                }
                break;
            case LabelSst: {
                const quint32 index = data.U32(6);
                if (index >= static_cast<quint32>(m_strings.size()))
                    Broken("a cell names a shared text that the workbook does not hold");
                put(data.U16(0), data.U16(2), m_strings[index]);
                break;
            }
            case Label:
            case RichLabel: {
                qsizetype at = 6;
                put(data.U16(0), data.U16(2), texts.Read(data, at, false));
                break;
            }
            case Number: put(data.U16(0), data.U16(2), NumberText(data.F64(6), data.U16(4))); break;
            case Rk: put(data.U16(0), data.U16(2), NumberText(RkNumber(data.U32(6)), data.U16(4))); break;
            case MulRk: {
                // Each cell a format and a number, the last column at the end.
                const quint16 row = data.U16(0);
                const quint16 first = data.U16(2);
                if (data.Size() < 12)
                    Broken("a record is shorter than what it holds");
                const qsizetype count = (data.Size() - 6) / 6;
                for (qsizetype i = 0; i < count; ++i)
                    put(row, static_cast<quint16>(first + i),
                        NumberText(RkNumber(data.U32(4 + 6 * i + 2)), data.U16(4 + 6 * i)));
                break;
            }
            case BoolErr:
                put(data.U16(0), data.U16(2), data.U8(7) ? ErrorText(data.U8(6)) : SheetBooleanText(data.U8(6) != 0));
                break;
            case Formula: {
                const quint16 row = data.U16(0);
                const quint16 column = data.U16(2);
                // A result that is no number is marked by its last two bytes, and its first byte says which.
                if (data.U16(12) != 0xFFFF) {
                    put(row, column, NumberText(data.F64(6), data.U16(4)));
                    break;
                }
                switch (data.U8(6)) {
                case 0: awaitedText = {row, column}; break;
                case 1: put(row, column, SheetBooleanText(data.U8(8) != 0)); break;
                case 2: put(row, column, ErrorText(data.U8(8))); break;
                default: break;
                }
                break;
            }
            default: break;
            }
        }
        return cells;
    }

    QString m_fileName;
    QByteArray m_stream;
    bool m_version8 = true;
    bool m_from1904 = false;
    CodePageText m_codePage;
    QList<quint16> m_cellFormats;
    QList<NumberShape> m_shapes;
    QStringList m_strings;
    QList<SheetEntry> m_sheets;
};

class XlsReader : public ImportReader {
public:
    QStringList TableNames(const QString& source) override { return Workbook(source).SheetNames(); }

    void Read(const ImportReadRequest& request, ImportReaderEvents& events) override
    {
        const Workbook book(request.Source);
        const qsizetype sheet = FindSheet(book.SheetNames(), request.Table, "worksheet");
        const SheetCells cells = book.Cells(sheet);

        const auto rowCells = [](const std::map<quint16, QString>& row) {
            QStringList texts;
            texts.resize(row.rbegin()->first + 1);
            for (const auto& [column, text] : row)
                texts[column] = text;
            return texts;
        };
        SheetExtent extent;
        for (const auto& entry : cells)
            extent.Row(rowCells(entry.second));
        SheetRowFeeder feeder(events, request.HeaderRow, extent);
        for (const auto& entry : cells)
            if (!feeder.Row(rowCells(entry.second)))
                return;
    }
};

}  // namespace

std::unique_ptr<ImportReader> MakeXlsReader()
{
    return std::make_unique<XlsReader>();
}
