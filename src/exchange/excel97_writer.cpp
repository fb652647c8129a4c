#include "foundation/compound_file_writer.h"
#include "exchange/table_file_kinds.h"
#include "exchange/workbook_records.h"
#include "foundation/files.h"
#include "platform/folders.h"

#include <QDir>
#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>

// An older workbook: one "Workbook" stream of records in a compound file, the workbook's globals first (fonts, cell
// formats, the sheet's place, the sheet's long texts in the shared-string table) and then the sheet with one cell
// record for each text. Both the table of texts and the cell records grow as rows come, and the table must stand
// before the sheet: each goes into a temporary file of its own, and the stream is put together when the workbook is
// closed, so that memory stays the same however many rows are written.

namespace {

constexpr int kMaxRecordData = 8224;
constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;
constexpr int kMaxCellText = 32767;
constexpr int kMaxLabelText = 255;
constexpr int kMaxSheetName = 31;
/// The shared-string index lists every dsst-th text; one record holds at most this many of its entries.
constexpr int kMaxIndexBuckets = 1024;

using namespace WorkbookRecords;

// Cell formats: the 15 style formats and the default cell format that every workbook has, then ours.
constexpr quint16 kPlainFormat = 15;
constexpr quint16 kBoldFormat = 16;
constexpr quint16 kWrapFormat = 17;
constexpr quint16 kBoldWrapFormat = 18;
// Font 4 does not exist in this format: the fifth font record is font 5.
constexpr quint16 kBoldFont = 5;

class Bytes {
public:
    Bytes& U8(quint8 value)
    {
        m_bytes.append(static_cast<char>(value));
        return *this;
    }
    Bytes& U16(quint16 value)
    {
        char raw[2];
        qToLittleEndian(value, raw);
        m_bytes.append(raw, 2);
        return *this;
    }
    Bytes& U32(quint32 value)
    {
        char raw[4];
        qToLittleEndian(value, raw);
        m_bytes.append(raw, 4);
        return *this;
    }
    Bytes& Raw(const QByteArray& bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    const QByteArray& Data() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

QByteArray Record(quint16 type, const QByteArray& data)
{
    return Bytes().U16(type).U16(static_cast<quint16>(data.size())).Raw(data).Data();
}

bool NeedsWideCharacters(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
}

/// The characters, one byte each when every one fits, else two.
QByteArray Characters(QStringView text, bool wide)
{
    QByteArray bytes;
    bytes.reserve(text.size() * (wide ? 2 : 1));
    for (const QChar c : text) {
        if (wide) {
            bytes.append(static_cast<char>(c.unicode() & 0xFF));
            bytes.append(static_cast<char>(c.unicode() >> 8));
        } else {
            bytes.append(static_cast<char>(c.unicode()));
        }
    }
    return bytes;
}

/// A name of at most 255 characters with a one-byte length (fonts, sheets).
QByteArray ShortString(QStringView text)
{
    const bool wide = NeedsWideCharacters(text);
    return Bytes().U8(static_cast<quint8>(text.size())).U8(wide ? 1 : 0).Raw(Characters(text, wide)).Data();
}

QString CellText(const QString& field)
{
    QString text = field;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    if (text.size() > kMaxCellText)
        text.truncate(text[kMaxCellText - 1].isHighSurrogate() ? kMaxCellText - 1 : kMaxCellText);
    return text;
}

QString SheetName(const QString& title)
{
    QString name = title;
    for (const QChar bad : QStringLiteral("[]:*?/\\"))
        name.replace(bad, u' ');
    name = name.left(kMaxSheetName).trimmed();
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    while (name.endsWith(u'\''))
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("Export") : name;
}

/// The shared-string table, written as its records into a file: the table record and as many continuation records
/// as the texts need. A text may run on into the next record, which then begins with its character width again.
class StringTable {
public:
    bool Open()
    {
        m_file.setFileTemplate(QDir(RunTempFolder()).filePath("workbook-texts-XXXXXX"));
        if (!m_file.open())
            return false;
        // The counts, filled in at the end.
        m_record = Bytes().U32(0).U32(0).Data();
        return true;
    }

    /// Adds the text and gives its index.
    quint32 Add(QStringView text)
    {
        const bool wide = NeedsWideCharacters(text);
        const int width = wide ? 2 : 1;
        // A text that would run over into a third record begins a record of its own, which gives it two: some
        // readers take no text that spans more than two records.
        const qsizetype room = kMaxRecordData - m_record.size() - 3;
        const bool fresh = m_record.size() == (m_written == 0 ? 8 : 0);
        if (room < width || (!fresh && text.size() * width > room + kMaxRecordData - 1))
            FlushRecord();
        if (m_count % m_stride == 0) {
            m_buckets.append(
                {static_cast<quint32>(m_written + 4 + m_record.size()), static_cast<quint16>(4 + m_record.size())});
            if (m_buckets.size() > kMaxIndexBuckets) {
                QList<Bucket> kept;
                for (qsizetype i = 0; i < m_buckets.size(); i += 2)
                    kept.append(m_buckets[i]);
                m_buckets = kept;
                m_stride *= 2;
            }
        }
        m_record.append(Bytes().U16(static_cast<quint16>(text.size())).U8(wide ? 1 : 0).Data());
        qsizetype at = 0;
        while (at < text.size()) {
            qsizetype fit = (kMaxRecordData - m_record.size()) / width;
            if (fit == 0) {
                FlushRecord();
                m_record.append(static_cast<char>(wide ? 1 : 0));
                fit = (kMaxRecordData - 1) / width;
            }
            const qsizetype take = std::min(fit, text.size() - at);
            m_record.append(Characters(text.sliced(at, take), wide));
            at += take;
        }
        return m_count++;
    }

    /// Ends the table; false when its file could not be written.
    bool Finish()
    {
        FlushRecord();
        const QByteArray counts = Bytes().U32(m_count).U32(m_count).Data();
        return m_ok && m_file.flush() && m_file.seek(4) && m_file.write(counts) == counts.size() && m_file.seek(0);
    }

    QFile& File() { return m_file; }
    qint64 Size() const { return m_written; }

    /// The index of the table's texts, whose places count from the table's first record at tableAt in the stream.
    QByteArray IndexRecord(quint32 tableAt) const
    {
        Bytes data;
        data.U16(static_cast<quint16>(m_stride));
        for (const Bucket& bucket : m_buckets)
            data.U32(tableAt + bucket.Place).U16(bucket.Offset).U16(0);
        return Record(ExtSst, data.Data());
    }

private:
    struct Bucket {
        quint32 Place;
        quint16 Offset;
    };

    void FlushRecord()
    {
        const QByteArray record = Record(m_written == 0 ? Sst : Continue, m_record);
        m_ok = m_file.write(record) == record.size() && m_ok;
        m_written += record.size();
        m_record.clear();
    }

    QTemporaryFile m_file;
    QByteArray m_record;
    qint64 m_written = 0;
    quint32 m_count = 0;
    int m_stride = 8;
    QList<Bucket> m_buckets;
    bool m_ok = true;
};

/// One workbook file of the export.
class Workbook {
public:
    bool Open(const QString& fileName, QString& error)
    {
        if (!m_texts.Open() || !OpenCells()) {
            error = "The temporary files of the workbook cannot be created";
            return false;
        }
        // Opened now, so that a file that cannot be made is known before any row is written.
        if (!m_container.Open(fileName)) {
            error = m_container.Error();
            return false;
        }
        return true;
    }

    bool AddCell(int row, int column, const QString& text, bool bold)
    {
        const quint16 format =
            text.contains(u'\n') ? (bold ? kBoldWrapFormat : kWrapFormat) : (bold ? kBoldFormat : kPlainFormat);
        Bytes cell;
        cell.U16(static_cast<quint16>(row)).U16(static_cast<quint16>(column)).U16(format);
        // A short text stands in its cell; only the longer ones go into the shared table, which some readers refuse
        // beyond a million texts.
        quint16 type = Label;
        if (text.size() <= kMaxLabelText) {
            const bool wide = NeedsWideCharacters(text);
            cell.U16(static_cast<quint16>(text.size())).U8(wide ? 1 : 0).Raw(Characters(text, wide));
        } else {
            type = LabelSst;
            cell.U32(m_texts.Add(text));
        }
        const QByteArray record = Record(type, cell.Data());
        m_lastRow = std::max(m_lastRow, row);
        m_lastColumn = std::max(m_lastColumn, column);
        m_hasCells = true;
        return m_cells.write(record) == record.size();
    }

    bool Close(const QString& sheetName, const QList<int>& columnWidths, QString& error)
    {
        if (!m_texts.Finish() || !m_cells.flush() || !m_cells.seek(0)) {
            error = "The temporary files of the workbook cannot be written";
            return false;
        }
        const QByteArray head = GlobalsHead();
        const QByteArray sheetEntry = SheetEntry(sheetName, 0);
        const auto tableAt = static_cast<quint32>(head.size() + sheetEntry.size());
        const QByteArray index = m_texts.IndexRecord(tableAt);
        const QByteArray globalsEnd = Record(Eof, {});
        const auto sheetAt = static_cast<quint32>(tableAt + m_texts.Size() + index.size() + globalsEnd.size());

        CompoundFileWriter& container = m_container;
        bool ok = container.BeginStream("Workbook") && container.Write(head) &&
                  container.Write(SheetEntry(sheetName, sheetAt)) && Copy(m_texts.File(), container) &&
                  container.Write(index) && container.Write(globalsEnd) && container.Write(SheetHead(columnWidths)) &&
                  Copy(m_cells, container) && container.Write(SheetEnd());
        ok = container.Close() && ok;
        if (!ok)
            error = container.Error();
        return ok;
    }

private:
    bool OpenCells()
    {
        m_cells.setFileTemplate(QDir(RunTempFolder()).filePath("workbook-cells-XXXXXX"));
        return m_cells.open();
    }

    static bool Copy(QFile& from, CompoundFileWriter& to)
    {
        while (!from.atEnd()) {
            const QByteArray chunk = from.read(1 << 16);
            if (chunk.isEmpty() || !to.Write(chunk))
                return false;
        }
        return true;
    }

    static QByteArray BeginningOf(quint16 kind)
    {
        // Version 8 of the format, written by a program of the 1997 generation.
        return Record(Bof, Bytes().U16(0x0600).U16(kind).U16(0x0DBB).U16(0x07CC).U32(0).U32(0x0006).Data());
    }

    static QByteArray FontRecord(bool bold)
    {
        return Record(Font, Bytes()
                                .U16(200)  // 10 points, in twentieths
                                .U16(0)
                                .U16(0x7FFF)  // the window's text colour
                                .U16(bold ? 700 : 400)
                                .U16(0)
                                .U8(0)
                                .U8(0)
                                .U8(0)
                                .U8(0)
                                .Raw(ShortString(u"Arial"))
                                .Data());
    }

    static QByteArray FormatRecord(quint16 font, bool style, bool wrap, quint8 changed)
    {
        // Bottom-aligned; style formats have no parent (0xFFF), cell formats inherit from the Normal style.
        const quint16 kind = style ? 0xFFF5 : 0x0001;
        const quint8 alignment = 0x20 | (wrap ? 0x08 : 0x00);
        return Record(Xf, Bytes()
                              .U16(font)
                              .U16(0)
                              .U16(kind)
                              .U8(alignment)
                              .U8(0)
                              .U8(0)
                              .U8(changed)
                              .U32(0)
                              .U32(0)
                              .U16(0x20C0)  // automatic pattern colours
                              .Data());
    }

    static QByteArray GlobalsHead()
    {
        Bytes globals;
        globals.Raw(BeginningOf(0x0005));
        globals.Raw(Record(CodePage, Bytes().U16(0x04B0).Data()));  // texts in UTF-16
        globals.Raw(Record(Window1, Bytes()
                                        .U16(0)
                                        .U16(0)
                                        .U16(0x3A5C)
                                        .U16(0x2328)
                                        .U16(0x0038)  // scroll bars and sheet tabs shown
                                        .U16(0)
                                        .U16(0)
                                        .U16(1)
                                        .U16(600)
                                        .Data()));
        globals.Raw(Record(DateMode, Bytes().U16(0).Data()));
        globals.Raw(Record(Precision, Bytes().U16(1).Data()));
        for (int font = 0; font < 4; ++font)
            globals.Raw(FontRecord(false));
        globals.Raw(FontRecord(true));
        for (int style = 0; style < 15; ++style)
            globals.Raw(FormatRecord(0, true, false, style == 0 ? 0x00 : 0xF4));
        globals.Raw(FormatRecord(0, false, false, 0x00));
        globals.Raw(FormatRecord(kBoldFont, false, false, 0x08));
        globals.Raw(FormatRecord(0, false, true, 0x10));
        globals.Raw(FormatRecord(kBoldFont, false, true, 0x18));
        // The built-in Normal style on the first style format.
        globals.Raw(Record(Style, Bytes().U16(0x8000).U8(0).U8(0xFF).Data()));
        return globals.Data();
    }

    static QByteArray SheetEntry(const QString& name, quint32 sheetAt)
    {
        return Record(BoundSheet, Bytes().U32(sheetAt).U8(0).U8(0).Raw(ShortString(name)).Data());
    }

    QByteArray SheetHead(const QList<int>& columnWidths) const
    {
        Bytes sheet;
        sheet.Raw(BeginningOf(0x0010));
        sheet.Raw(Record(DefaultColumnWidth, Bytes().U16(10).Data()));
        for (qsizetype column = 0; column < std::min<qsizetype>(columnWidths.size(), kMaxColumns); ++column) {
            if (columnWidths[column] <= 0)
                continue;
            // In 256ths of a character, a character of the default font being about 7 pixels wide.
            const int width = std::clamp(columnWidths[column] * 256 / 7, 256, 255 * 256);
            sheet.Raw(Record(ColumnInfo, Bytes()
                                             .U16(static_cast<quint16>(column))
                                             .U16(static_cast<quint16>(column))
                                             .U16(static_cast<quint16>(width))
                                             .U16(kPlainFormat)
                                             .U16(0)
                                             .U16(0)
                                             .Data()));
        }
        const quint32 rowEnd = m_hasCells ? m_lastRow + 1 : 0;
        const quint16 columnEnd = m_hasCells ? m_lastColumn + 1 : 0;
        sheet.Raw(Record(Dimensions, Bytes().U32(0).U32(rowEnd).U16(0).U16(columnEnd).U16(0).Data()));
        return sheet.Data();
    }

    static QByteArray SheetEnd()
    {
        // Grid lines, row and column headings, zero values and outline symbols shown; the sheet selected.
        const quint16 view = 0x0002 | 0x0004 | 0x0010 | 0x0020 | 0x0080 | 0x0200 | 0x0400;
        return Record(Window2, Bytes().U16(view).U16(0).U16(0).U32(64).U16(0).U16(0).U32(0).Data()) + Record(Eof, {});
    }

    CompoundFileWriter m_container;
    StringTable m_texts;
    QTemporaryFile m_cells;
    int m_lastRow = 0;
    int m_lastColumn = 0;
    bool m_hasCells = false;
};

/// Writes the rows into one workbook after another: a file takes RowsPerFile rows, and the next one goes on from its
/// second row under the next free name of the first one with "_" and a number.
class Excel97Writer : public TableFileWriter {
public:
    explicit Excel97Writer(TableFileOptions options)
        : m_options(std::move(options)), m_rowsPerFile(std::clamp(m_options.RowsPerFile, 2, kMaxRows)),
          m_sheetName(SheetName(m_options.Title))
    {
    }

    bool Open(const QString& fileName, const QStringList& captions) override
    {
        m_fileName = fileName;
        if (!OpenBook(fileName))
            return false;
        if (m_options.WithCaptions && !captions.isEmpty())
            return Row(captions, true);
        return true;
    }

    bool Write(const QStringList& fields) override
    {
        if (!m_book)
            return Fail("The workbook is not open");
        if (m_row >= m_rowsPerFile) {
            if (!CloseBook() || !OpenBook(UniqueFileName(m_fileName)))
                return false;
            // The first row of a further file stays empty.
            m_row = 1;
        }
        return Row(fields, false);
    }

    bool Close() override
    {
        if (!m_book)
            return Fail("The workbook is not open");
        // After a failure the workbook is given up, and a file of that name stays as it was.
        if (!m_error.isEmpty()) {
            m_book.reset();
            return false;
        }
        return CloseBook();
    }

private:
    bool OpenBook(const QString& fileName)
    {
        m_book = std::make_unique<Workbook>();
        QString error;
        if (!m_book->Open(fileName, error)) {
            m_book.reset();
            return Fail(error);
        }
        m_row = 0;
        return true;
    }

    bool CloseBook()
    {
        QString error;
        const bool ok = m_book->Close(m_sheetName, m_options.ColumnWidths, error);
        m_book.reset();
        return ok || Fail(error);
    }

    bool Row(const QStringList& fields, bool bold)
    {
        if (fields.size() > kMaxColumns)
            return Fail(QString("An older workbook holds at most %1 columns").arg(kMaxColumns));
        for (qsizetype column = 0; column < fields.size(); ++column) {
            if (fields[column].isEmpty())
                continue;
            if (!m_book->AddCell(m_row, static_cast<int>(column), CellText(fields[column]), bold))
                return Fail("The temporary files of the workbook cannot be written");
        }
        ++m_row;
        return true;
    }

    TableFileOptions m_options;
    int m_rowsPerFile;
    QString m_sheetName;
    QString m_fileName;
    std::unique_ptr<Workbook> m_book;
    int m_row = 0;
};

}  // namespace

std::unique_ptr<TableFileWriter> MakeExcel97Writer(const TableFileOptions& options)
{
    return std::make_unique<Excel97Writer>(options);
}
