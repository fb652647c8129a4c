#include "exchange/compound_file_reader.h"
#include "exchange/import_reader_kinds.h"
#include "exchange/sheet_rows.h"
#include "exchange/sheet_values.h"
#include "foundation/errors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QtEndian>

#include <freexl.h>

#include <algorithm>
#include <optional>

// Older workbooks (".xls") through FreeXL, which reads the whole workbook when it opens it; such a workbook holds at
// most 65536 rows a sheet. FreeXL gives no cell's format, and so gives truth values as numbers: those cells are found
// by a walk of the workbook's own records.

namespace {

QString OpenError(const QString& fileName, int code)
{
    const QString name = QDir::toNativeSeparators(fileName);
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return QString("The file %1 cannot be opened").arg(name);
    case FREEXL_INSUFFICIENT_MEMORY: return QString("There is not enough memory to read the workbook %1").arg(name);
    default:
        return QString("The file %1 is damaged or is not a workbook of the older kind (.xls) (error %2)")
            .arg(name)
            .arg(code);
    }
}

/// An open workbook, closed when it goes.
class Book {
public:
    Book(const QString& fileName, bool infoOnly)
    {
        if (!QFile::exists(fileName))
            throw EError(OpenError(fileName, FREEXL_FILE_NOT_FOUND));
        const QByteArray path = QFile::encodeName(fileName);
        const int code =
            infoOnly ? freexl_open_info(path.constData(), &m_handle) : freexl_open(path.constData(), &m_handle);
        if (code != FREEXL_OK)
            throw EError(OpenError(fileName, code));
        unsigned int protection = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK &&
            protection == FREEXL_BIFF_OBFUSCATED)
            throw EError(QString("The workbook %1 is protected by a password").arg(QDir::toNativeSeparators(fileName)));
    }
    ~Book()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    QStringList SheetNames() const
    {
        unsigned int count = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
            return {};
        QStringList names;
        for (unsigned int sheet = 0; sheet < count; ++sheet) {
            const char* name = nullptr;
            names.append(freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(sheet), &name) == FREEXL_OK
                             ? QString::fromUtf8(name)
                             : QString());
        }
        return names;
    }

    const void* Handle() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

QString CellText(const FreeXL_CellValue& cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT: return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE: return SheetNumberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: return QString::fromUtf8(cell.value.text_value);
    case FREEXL_CELL_DATE:
        return SheetDateText(QDate::fromString(QString::fromLatin1(cell.value.text_value), u"yyyy-MM-dd"));
    case FREEXL_CELL_DATETIME: {
        const QDateTime moment =
            QDateTime::fromString(QString::fromLatin1(cell.value.text_value), u"yyyy-MM-dd hh:mm:ss");
        return SheetDateTimeText(moment.date(), moment.time());
    }
    case FREEXL_CELL_TIME:
        return SheetTimeText(QTime::fromString(QString::fromLatin1(cell.value.text_value), u"hh:mm:ss"));
    default: return {};
    }
}

/// The records of a workbook's stream, read in pieces: a type and up to 8224 bytes each.
class WorkbookRecords {
public:
    explicit WorkbookRecords(const ByteSource& stream) : m_stream(stream), m_size(stream.Size()) {}

    void Seek(qint64 at) { m_next = at; }
    /// The next record, whose bytes stay valid until the next call; false at the end of the stream.
    bool Next(quint16& type, QByteArrayView& data)
    {
        if (m_next < 0 || m_next + 4 > m_size)
            return false;
        const QByteArrayView head = Bytes(m_next, 4);
        type = qFromLittleEndian<quint16>(head.data());
        const quint16 length = qFromLittleEndian<quint16>(head.data() + 2);
        if (m_next + 4 + length > m_size)
            return false;
        data = Bytes(m_next + 4, length);
        m_next += 4 + length;
        return true;
    }

private:
    static constexpr qint64 kPiece = 1 << 16;

    QByteArrayView Bytes(qint64 at, qint64 length)
    {
        if (at < m_bufferAt || at + length > m_bufferAt + m_buffer.size()) {
            m_bufferAt = at;
            m_buffer = m_stream.Read(at, std::min(std::max(length, kPiece), m_size - at));
        }
        return QByteArrayView(m_buffer).sliced(at - m_bufferAt, length);
    }

    const ByteSource& m_stream;
    const qint64 m_size;
    qint64 m_next = 0;
    QByteArray m_buffer;
    qint64 m_bufferAt = 0;
};

/// The cells of a sheet that hold truth values, which FreeXL gives as numbers: cells of the truth-value kind,
/// formulas with such a result, and numbers shown through a format of quoted words alone, as some programs write
/// their truth values ("TRUE";"TRUE";"FALSE"), whose number decides. A workbook whose records cannot be walked has
/// none.
class TruthValues {
public:
    TruthValues(const QString& fileName, const QString& sheetName)
    {
        try {
            Scan(fileName, sheetName);
        } catch (const EError&) {
            m_cells.clear();
        }
    }

    /// The cell's text as a truth value; the text itself for other cells.
    QString Text(unsigned int row, unsigned short column, const FreeXL_CellValue& cell, QString text) const
    {
        if (m_cells.isEmpty())
            return text;
        const auto found = m_cells.constFind(Key(row, column));
        if (found == m_cells.constEnd())
            return text;
        switch (*found) {
        case Kind::False: return SheetBooleanText(false);
        case Kind::True: return SheetBooleanText(true);
        case Kind::Number:
            if (cell.type == FREEXL_CELL_INT)
                return SheetBooleanText(cell.value.int_value != 0);
            if (cell.type == FREEXL_CELL_DOUBLE)
                return SheetBooleanText(cell.value.double_value != 0);
            return text;
        }
        return text;
    }

private:
    enum class Kind { False, True, Number };
    enum : quint16 {
        Bof = 0x0809,
        Eof = 0x000A,
        BoundSheet = 0x0085,
        Format = 0x041E,
        Xf = 0x00E0,
        BoolErr = 0x0205,
        Formula = 0x0006,
        Number = 0x0203,
        Rk = 0x027E,
        MulRk = 0x00BD,
    };

    static quint32 Key(quint32 row, quint32 column) { return row << 16 | column; }

    static quint16 U16(QByteArrayView bytes, qsizetype at)
    {
        return at + 2 <= bytes.size() ? qFromLittleEndian<quint16>(bytes.data() + at) : 0;
    }
    static quint32 U32(QByteArrayView bytes, qsizetype at)
    {
        return at + 4 <= bytes.size() ? qFromLittleEndian<quint32>(bytes.data() + at) : 0;
    }
    static quint8 U8(QByteArrayView bytes, qsizetype at)
    {
        return at < bytes.size() ? static_cast<quint8>(bytes[at]) : 0;
    }

    /// Characters of a text in a record: one byte each, or two with the flag's lowest bit.
    static QString Characters(QByteArrayView bytes, qsizetype at, qsizetype count, bool wide)
    {
        const QByteArrayView characters = bytes.sliced(std::min(at, bytes.size()));
        if (wide)
            return QString::fromUtf16(reinterpret_cast<const char16_t*>(characters.data()),
                                      std::min(count, characters.size() / 2));
        return QString::fromLatin1(characters.first(std::min(count, characters.size())));
    }

    /// Three sections that are each one quoted word, the first two alike and the third another: positive and
    /// negative numbers show the first word, zero the third.
    static bool IsTruthFormat(const QString& code)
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

    void Scan(const QString& fileName, const QString& sheetName)
    {
        const CompoundFileReader container(fileName);
        if (!container.HasStream("Workbook"))
            return;
        const std::unique_ptr<ByteSource> stream = container.Stream("Workbook");
        WorkbookRecords records(*stream);
        quint16 type = 0;
        QByteArrayView data;
        // Only the eighth version of the records, which the "Workbook" stream holds.
        if (!records.Next(type, data) || type != Bof || U16(data, 0) != 0x0600)
            return;

        // The globals: the formats, which cell formats show a truth value, and where the sheet begins.
        QHash<quint16, bool> truthFormats;
        QList<bool> truthCellFormats;
        std::optional<quint32> sheetAt;
        while (records.Next(type, data) && type != Eof) {
            if (type == Format)
                truthFormats.insert(U16(data, 0), IsTruthFormat(Characters(data, 5, U16(data, 2), U8(data, 4) & 1)));
            else if (type == Xf)
                truthCellFormats.append(truthFormats.value(U16(data, 2)));
            else if (type == BoundSheet && !sheetAt && Characters(data, 8, U8(data, 6), U8(data, 7) & 1) == sheetName)
                sheetAt = U32(data, 0);
        }
        if (!sheetAt)
            return;

        // The sheet's cells, leaving out those of the charts and other parts that it may hold, each between a
        // beginning and an end of its own.
        const auto isTruthFormat = [&](quint16 format) { return truthCellFormats.value(format); };
        records.Seek(*sheetAt);
        if (!records.Next(type, data) || type != Bof)
            return;
        for (int depth = 1; depth > 0 && records.Next(type, data);) {
            if (type == Bof) {
                ++depth;
                continue;
            }
            if (type == Eof) {
                --depth;
                continue;
            }
            if (depth > 1 || data.size() < 6)
                continue;
            const quint16 row = U16(data, 0);
            const quint16 column = U16(data, 2);
            if (type == BoolErr && data.size() >= 8 && U8(data, 7) == 0) {
                m_cells.insert(Key(row, column), U8(data, 6) ? Kind::True : Kind::False);
            } else if (type == Formula && data.size() >= 14) {
                // A result that is no number is marked by its last two bytes; 1 in the first says a truth value.
                if (U16(data, 12) == 0xFFFF && U8(data, 6) == 1)
                    m_cells.insert(Key(row, column), U8(data, 8) ? Kind::True : Kind::False);
                else if (U16(data, 12) != 0xFFFF && isTruthFormat(U16(data, 4)))
                    m_cells.insert(Key(row, column), Kind::Number);
            } else if ((type == Number || type == Rk) && isTruthFormat(U16(data, 4))) {
                m_cells.insert(Key(row, column), Kind::Number);
            } else if (type == MulRk) {
                // Each cell a format and a number, the last column at the end.
                quint32 next = column;
                for (qsizetype entry = 4; entry + 6 <= data.size() - 2; entry += 6, ++next)
                    if (isTruthFormat(U16(data, entry)))
                        m_cells.insert(Key(row, next), Kind::Number);
            }
        }
    }

    QHash<quint32, Kind> m_cells;
};

class XlsReader : public ImportReader {
public:
    QStringList TableNames(const QString& source) override { return Book(source, true).SheetNames(); }

    void Read(const ImportReadRequest& request, ImportReaderEvents& events) override
    {
        const Book book(request.Source, false);
        const auto sheet = static_cast<unsigned short>(FindSheet(book.SheetNames(), request.Table, "worksheet"));
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(book.Handle(), sheet) != FREEXL_OK ||
            freexl_worksheet_dimensions(book.Handle(), &rows, &columns) != FREEXL_OK)
            throw EError(QString("The worksheet \"%1\" cannot be read").arg(request.Table));

        const TruthValues truths(request.Source, book.SheetNames().value(sheet));
        const auto rowCells = [&](unsigned int row) {
            QStringList cells;
            cells.reserve(columns);
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue cell;
                cells.append(freexl_get_cell_value(book.Handle(), row, column, &cell) == FREEXL_OK
                                 ? truths.Text(row, column, cell, CellText(cell))
                                 : QString());
            }
            return cells;
        };
        SheetExtent extent;
        for (unsigned int row = 0; row < rows; ++row)
            extent.Row(rowCells(row));
        SheetRowFeeder feeder(events, request.HeaderRow, extent);
        for (unsigned int row = 0; row < rows; ++row)
            if (!feeder.Row(rowCells(row)))
                return;
    }
};

}  // namespace

std::unique_ptr<ImportReader> MakeXlsReader()
{
    return std::make_unique<XlsReader>();
}
