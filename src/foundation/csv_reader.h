#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

class QTextStream;

// A small reader of comma- or tab-separated text, field by field. A quoted field may hold the delimiter, doubled
// quotes and line breaks. It is kept close to the files that our own exports write rather than to every dialect:
// text between a closing quote and the next delimiter is dropped up to the next quote, and empty lines between
// records are passed over.

/// Where a line left the field being built. The values are those of the reader's description.
enum class CsvState {
    FieldStart = 0,
    Unquoted = 1,
    Quoted = 2,
    AfterQuote = 3,  ///< A double quote was met inside a quoted field, not followed by the delimiter.
};

/// The field being built and the state, carried from line to line within one record.
struct CsvFieldState {
    QString Field;
    CsvState State = CsvState::FieldStart;
};

/// One line through the reader: each field that ends is appended to fields. True when the record is complete at the
/// end of the line; an empty line never completes one, and a line that ends inside quotes leaves CR LF in the field.
bool ParseCSVLine(QStringView line, QStringList& fields, QChar delimiter, CsvFieldState& state);

/// 1 when the text holds a tab, else 0 when it holds a comma, else 2.
int DetectCSVDelimiter(QStringView text);

/// Reads lines until a record is complete and appends its fields. With detectDelimiter the delimiter becomes the tab
/// or the comma as soon as the record's text holds one. rawText, when given, gets the record's lines joined by CR LF.
/// Raises EError "Corrupt CSV File" when the text ends inside a record.
void ReadCSVRecord(QTextStream& file, QStringList& fields, QChar& delimiter, bool detectDelimiter,
                   QString* rawText = nullptr);

/// Reads the first record that gives a field into header and, with rows, the next such record into rows. The
/// delimiter is detected, when asked, from the header alone. Any error ends the reading with what was read; true
/// when a header was read.
bool ReadCSVFile(const QString& fileName, QStringList& header, QStringList* rows, QChar& delimiter,
                 bool detectDelimiter);
