// A file that the import reads, of the kind that the build names (QUORVANE_FUZZ_EXTENSION): its tables listed, and
// each read as the import engine reads it. A file that cannot be read is refused with EError.
#include "exchange/import_readers.h"
#include "foundation/errors.h"
#include "fuzz/fuzz_program.h"

#include <QFile>

namespace {

class Sink : public ImportReaderEvents {
public:
    void CreateStructure(const QList<ImportColumn>& columns) override { m_columns = columns.size(); }
    bool Record(const QList<Value>& values, qint64, qint64) override
    {
        // Converting each value to text exercises the values themselves as well as the reader;
        // nothing is kept but the row count.
        for (const Value& value : values)
            value.AsString();
        // The count goes up before the comparison, so record 99,999 still returns true and record
        // 100,000 is the first to return false.
        return ++m_rows < 100000;
    }
    void RecordError(const QString&) override {}

private:
    qsizetype m_columns = 0;
    qint64 m_rows = 0;
};

ImportSourceType TypeOf(const QString& extension)
{
    if (extension == "xls" || extension == "xlsx")
        return ImportSourceType::Excel;
    if (extension == "ods" || extension == "odt")
        return ImportSourceType::OpenOffice;
    if (extension == "doc" || extension == "docx")
        return ImportSourceType::Word;
    if (extension == "mdb")
        return ImportSourceType::Access;
    // Any extension not matched above ends here, so a new kind needs its own branch or it is read
    // as HTML.
    return ImportSourceType::Html;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzProgram& program = FuzzProgram::Get();
    const QString extension = QStringLiteral(QUORVANE_FUZZ_EXTENSION);
    const QString file = program.Home() + "/input." + extension;
    {
        // The inner scope closes the file, which flushes its bytes to disk before the reader opens
        // it by name.
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        out.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const ImportSourceType type = TypeOf(extension);
    try {
        const std::unique_ptr<ImportReader> reader = MakeImportReader(type, file);
        if (!reader)
            return 0;
        QStringList tables = reader->TableNames(file);
        // With no table listed, one null name is tried, so Read still runs once.
        if (tables.isEmpty())
            tables.append(QString());
        for (const QString& table : tables.mid(0, 4)) {
            // A new sink for each table starts its row count at zero.
            Sink sink;
            // Caught here, an EError ends only this table; one from MakeImportReader or TableNames
            // ends the input.
            try {
                reader->Read({.Source = file, .Table = table}, sink);
            } catch (const EError&) {
            }
        }
    } catch (const EError&) {
    }
    return 0;
}
