#include "exchange/import_reader_kinds.h"
#include "exchange/sheet_rows.h"
#include "exchange/sheet_values.h"
#include "foundation/errors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <freexl.h>

// Older workbooks (".xls") through FreeXL, which reads the whole workbook when it opens it; such a workbook holds at
// most 65536 rows a sheet.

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

        const auto rowCells = [&](unsigned int row) {
            QStringList cells;
            cells.reserve(columns);
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue cell;
                cells.append(freexl_get_cell_value(book.Handle(), row, column, &cell) == FREEXL_OK ? CellText(cell)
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
