#pragma once

// The cursor's copies of rows, and the conversions between stored columns and Values. Private to the store.

#include "store/schema.h"
#include "store/value.h"

#include <QString>

#include <string>
#include <vector>

struct sqlite3_stmt;

namespace cursor {

/// One stored column as SQLite gave it: its storage class and its bytes, unconverted. Converting waits until a
/// field is read, so that fetching a block of wide rows costs little more than stepping the statement.
struct Cell {
    int Type = 5;  ///< SQLITE_INTEGER 1, SQLITE_FLOAT 2, SQLITE_TEXT 3, SQLITE_BLOB 4, SQLITE_NULL 5.
    qint64 Integer = 0;
    double Float = 0;
    quint32 Offset = 0;  ///< Text and blob: where the bytes start in the row's buffer.
    quint32 Size = 0;
};

/// A row as read: the ID, then one cell for each field of the layout.
struct Row {
    qint64 Id = 0;
    std::vector<Cell> Cells;
    std::string Bytes;

    /// Copies the current row of a statement whose first column is the ID and the rest the fields.
    void Read(sqlite3_stmt* statement, int fieldCount);
    bool SameCell(int ordinal, const Row& other) const;
    /// Every field holds the same stored value as in the other row.
    bool SameContent(const Row& other) const;
};

/// The stored column as a Value of the field's type: dates become DateTime, empty texts NULL.
Value CellValue(const Row& row, int ordinal, const FieldDef& field);
/// Binds a cell exactly as it was stored.
void BindCell(sqlite3_stmt* statement, int place, const Row& row, int ordinal);

/// A value in the form that the field keeps: a text cut to the field's size by characters, a date without its time,
/// a Boolean as 0 or 1. NULL stays NULL.
Value Normalized(const Value& value, const FieldDef& field);
/// Binds a value as the field stores it; dates as fixed-width ISO text.
void BindValue(sqlite3_stmt* statement, int place, const Value& value, const FieldDef& field);

/// "yyyy-MM-dd", or "yyyy-MM-dd HH:mm:ss.zzz" with the time.
QString StoredDateText(DateTime moment, bool withTime);
/// The same text into a buffer, for binding without a QString; gives its length.
int WriteStoredDate(char (&text)[32], DateTime moment, bool withTime);
/// Reads either stored form; false for any other text.
bool ParseStoredDate(const char* text, int size, DateTime& moment);

/// The first characters of a text; a pair of surrogates counts as one character and is never split.
QString LeftCharacters(const QString& text, int count);

}  // namespace cursor
