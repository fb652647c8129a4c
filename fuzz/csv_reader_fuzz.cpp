// A file of comma-separated lines: its delimiter guessed, and read record by record as the import reads it.
#include "foundation/csv_reader.h"
#include "foundation/errors.h"
#include "fuzz/fuzz_program.h"

#include <QTextStream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    const QString text = FuzzText(data, size);
    DetectCSVDelimiter(text);
    for (const QChar delimiter : {u',', u';', u'\t', u'"'}) {
        QStringList fields;
        CsvFieldState state;
        for (const QStringView line : QStringView(text).split(u'\n'))
            ParseCSVLine(line, fields, delimiter, state);
    }
    QString copy = text;
    QTextStream stream(&copy, QIODevice::ReadOnly);
    QChar delimiter = u',';
    try {
        for (int records = 0; !stream.atEnd() && records < 100000; ++records) {
            QStringList fields;
            QString raw;
            ReadCSVRecord(stream, fields, delimiter, records == 0, &raw);
        }
    } catch (const EError&) {
        // A text that ends inside a record, which the reader reports so.
    }
    return 0;
}
