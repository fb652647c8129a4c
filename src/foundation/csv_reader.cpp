#include "foundation/csv_reader.h"

#include "foundation/errors.h"

#include <QFile>
#include <QTextStream>

namespace {

const QChar kQuote = u'"';
const QString kLineBreak = QStringLiteral("\r\n");

void EndField(QStringList& fields, CsvFieldState& state)
{
    fields.append(state.Field);
    state.Field.clear();
    state.State = CsvState::FieldStart;
}

}  // namespace

bool ParseCSVLine(QStringView line, QStringList& fields, QChar delimiter, CsvFieldState& state)
{
    const qsizetype count = line.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QChar c = line[i];
        const bool last = i == count - 1;
        switch (state.State) {
        case CsvState::FieldStart:
            if (c == kQuote) {
                state.State = CsvState::Quoted;
            } else if (c == delimiter) {
                EndField(fields, state);
                if (last)
                    fields.append(QString());
            } else {
                state.Field = c;
                state.State = CsvState::Unquoted;
                if (last)
                    EndField(fields, state);
            }
            break;
        case CsvState::Unquoted:
            if (c == delimiter) {
                EndField(fields, state);
                if (last)
                    fields.append(QString());
            } else {
                state.Field += c;
                if (last)
                    EndField(fields, state);
            }
            break;
        case CsvState::Quoted:
            if (c != kQuote)
                state.Field += c;
            else if (last)
                EndField(fields, state);
            else if (line[i + 1] == delimiter)
                state.State = CsvState::Unquoted;
            else
                state.State = CsvState::AfterQuote;
            break;
        case CsvState::AfterQuote:
            if (c == kQuote) {
                state.Field += kQuote;
                state.State = CsvState::Quoted;
            }
            break;
        }
    }
    if (state.State == CsvState::Quoted || state.State == CsvState::AfterQuote) {
        state.Field += kLineBreak;
        return false;
    }
    return count > 0;
}

int DetectCSVDelimiter(QStringView text)
{
    if (text.contains(u'\t'))
        return 1;
    if (text.contains(u','))
        return 0;
    return 2;
}

void ReadCSVRecord(QTextStream& file, QStringList& fields, QChar& delimiter, bool detectDelimiter, QString* rawText)
{
    CsvFieldState state;
    QString raw;
    bool firstLine = true;
    bool sawTab = false;
    bool sawComma = false;
    for (;;) {
        if (file.atEnd())
            throw EError("Corrupt CSV File");
        const QString line = file.readLine();
        if (!firstLine)
            raw += kLineBreak;
        raw += line;
        firstLine = false;
        if (rawText)
            *rawText = raw;
        if (detectDelimiter) {
            // Looking at each new line alone gives the answer for the whole record's text, without going over a
            // long record again for each of its lines.
            sawTab = sawTab || DetectCSVDelimiter(line) == 1;
            sawComma = sawComma || line.contains(u',');
            if (sawTab)
                delimiter = u'\t';
            else if (sawComma)
                delimiter = u',';
        }
        if (ParseCSVLine(line, fields, delimiter, state))
            return;
    }
}

bool ReadCSVFile(const QString& fileName, QStringList& header, QStringList* rows, QChar& delimiter,
                 bool detectDelimiter)
{
    header.clear();
    if (rows)
        rows->clear();
    bool headerRead = false;
    try {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return false;
        QTextStream stream(&file);
        while (header.isEmpty() && !stream.atEnd())
            ReadCSVRecord(stream, header, delimiter, detectDelimiter);
        headerRead = !header.isEmpty();
        if (rows && headerRead) {
            while (rows->isEmpty() && !stream.atEnd())
                ReadCSVRecord(stream, *rows, delimiter, false);
        }
    } catch (const std::exception&) {
        // A broken file gives what could be read before the break.
    }
    return headerRead;
}
