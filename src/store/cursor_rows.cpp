/*
 * Copies rows out of a SQLite statement and converts between stored columns and Values. A Row
 * keeps raw storage classes and bytes; CellValue converts one cell when it is asked for, and
 * BindCell sends a cell back unconverted. In the other direction Normalized brings a Value into
 * the field's form and BindValue writes it, without cutting text itself. Dates travel as text
 * through WriteStoredDate and ParseStoredDate, which must keep to the same layout and day zero.
 */
#include "store/cursor_rows.h"

#include "store/statement.h"

#include <QDate>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>

namespace cursor {

namespace {

// The Julian day of 30 December 1899; 1 January 1900, Julian day 2415021, is therefore day 2.
// Writing adds this number and parsing subtracts it.
constexpr qint64 kJulianDayOfDayZero = 2'415'019;

// Reads exactly count characters, so the caller must have checked that they exist. Signs and
// spaces are refused; on failure number holds the digits before the bad one.
bool Digits(const char* text, int count, int& number)
{
    number = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        number = number * 10 + (text[i] - '0');
    }
    return true;
}

bool IsDateField(const FieldDef& field)
{
    return field.Type == FieldType::Date || field.Type == FieldType::DateTime;
}

bool IsTextField(const FieldDef& field)
{
    return field.Type == FieldType::String || field.Type == FieldType::Memo;
}

}  // namespace

void Row::Read(sqlite3_stmt* statement, int fieldCount)
{
    // Each sqlite3_column_ call takes the connection's mutex; one call for each column gets its value, whose own
    // calls take none. The program reads its tables from one thread, where that is safe.
    Id = sqlite3_column_int64(statement, 0);
    // A Row that is read again reuses its buffers. Only the members that fit the new Type are
    // written below, so the others may still hold an earlier row's values: check Type first.
    Cells.resize(static_cast<size_t>(fieldCount));
    Bytes.clear();
    for (int i = 0; i < fieldCount; ++i) {
        Cell& cell = Cells[static_cast<size_t>(i)];
        sqlite3_value* value = sqlite3_column_value(statement, i + 1);
        cell.Type = sqlite3_value_type(value);
        switch (cell.Type) {
        case SQLITE_INTEGER: cell.Integer = sqlite3_value_int64(value); break;
        case SQLITE_FLOAT: cell.Float = sqlite3_value_double(value); break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const void* data = cell.Type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(value))
                                                        : sqlite3_value_blob(value);
            // The size is asked after the text or blob call, since fetching the text may convert
            // it to UTF-8 and change its length.
            cell.Size = static_cast<quint32>(sqlite3_value_bytes(value));
            // An offset and not a pointer, because Bytes can move as it grows. Texts "ab" and
            // "cde" in one row get offsets 0 and 2.
            cell.Offset = static_cast<quint32>(Bytes.size());
            // SQLite gives a null pointer for an empty blob, which must not reach append.
            if (cell.Size)
                Bytes.append(static_cast<const char*>(data), cell.Size);
            break;
        }
        default: break;
        }
    }
}

// Compares storage classes before contents: an integer 1 and a float 1.0 differ, while two NULLs
// are the same. Texts are compared byte by byte, so case counts.
bool Row::SameCell(int ordinal, const Row& other) const
{
    const Cell& a = Cells[static_cast<size_t>(ordinal)];
    const Cell& b = other.Cells[static_cast<size_t>(ordinal)];
    if (a.Type != b.Type)
        return false;
    switch (a.Type) {
    case SQLITE_INTEGER: return a.Integer == b.Integer;
    case SQLITE_FLOAT: return a.Float == b.Float;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        return a.Size == b.Size && std::memcmp(Bytes.data() + a.Offset, other.Bytes.data() + b.Offset, a.Size) == 0;
    default: return true;
    }
}

bool Row::SameContent(const Row& other) const
{
    if (Cells.size() != other.Cells.size())
        return false;
    for (size_t i = 0; i < Cells.size(); ++i)
        if (!SameCell(static_cast<int>(i), other))
            return false;
    return true;
}

// The storage class decides the conversion together with the field's type: a number in a date
// field is taken as a count of days, and text there that does not parse comes back as plain text.
Value CellValue(const Row& row, int ordinal, const FieldDef& field)
{
    const Cell& cell = row.Cells[static_cast<size_t>(ordinal)];
    switch (cell.Type) {
    case SQLITE_INTEGER:
        if (IsDateField(field))
            return DateTime::FromDays(static_cast<double>(cell.Integer));
        return cell.Integer;
    case SQLITE_FLOAT:
        if (IsDateField(field))
            return DateTime::FromDays(cell.Float);
        return cell.Float;
    case SQLITE_TEXT: {
        const char* text = row.Bytes.data() + cell.Offset;
        const int size = static_cast<int>(cell.Size);
        if (IsDateField(field)) {
            DateTime moment;
            if (ParseStoredDate(text, size, moment))
                return moment;
        }
        return QString::fromUtf8(text, size);
    }
    case SQLITE_BLOB: return QByteArray(row.Bytes.data() + cell.Offset, static_cast<qsizetype>(cell.Size));
    default: return {};
    }
}

// Places count from 1, as in SQLite. SQLITE_TRANSIENT makes SQLite copy the bytes, so the row may
// be read anew or destroyed before the statement is stepped.
void BindCell(sqlite3_stmt* statement, int place, const Row& row, int ordinal)
{
    const Cell& cell = row.Cells[static_cast<size_t>(ordinal)];
    switch (cell.Type) {
    case SQLITE_INTEGER: sqlite3_bind_int64(statement, place, cell.Integer); break;
    case SQLITE_FLOAT: sqlite3_bind_double(statement, place, cell.Float); break;
    case SQLITE_TEXT:
        sqlite3_bind_text(statement, place, row.Bytes.data() + cell.Offset, static_cast<int>(cell.Size),
                          SQLITE_TRANSIENT);
        break;
    case SQLITE_BLOB:
        sqlite3_bind_blob(statement, place, row.Bytes.data() + cell.Offset, static_cast<int>(cell.Size),
                          SQLITE_TRANSIENT);
        break;
    default: sqlite3_bind_null(statement, place); break;
    }
}

Value Normalized(const Value& value, const FieldDef& field)
{
    if (value.IsNull())
        return {};
    switch (field.Type) {
    case FieldType::String: {
        const QString text = value.AsString();
        return field.Size > 0 ? LeftCharacters(text, field.Size) : text;
    }
    case FieldType::Memo: return value.AsString();
    case FieldType::Boolean: return value.AsBoolean();
    case FieldType::Float: return value.AsFloat();
    case FieldType::Date: return value.AsDateTime().StartOfDay();
    case FieldType::DateTime: return value.AsDateTime();
    case FieldType::Blob: return value.AsBytes();
    case FieldType::AutoInc:
    case FieldType::SmallInt:
    case FieldType::Word:
    case FieldType::Integer: return value.AsInteger();
    }
    return value;
}

void BindValue(sqlite3_stmt* statement, int place, const Value& value, const FieldDef& field)
{
    if (value.IsNull()) {
        sqlite3_bind_null(statement, place);
        return;
    }
    if (IsDateField(field)) {
        char text[32];
        const int size = WriteStoredDate(text, value.AsDateTime(), field.Type == FieldType::DateTime);
        // The buffer ends with this block, so SQLite must take its own copy.
        sqlite3_bind_text(statement, place, text, size, SQLITE_TRANSIENT);
        return;
    }
    if (IsTextField(field) && !value.IsText()) {
        ::BindValue(statement, place, Value(value.AsString()));
        return;
    }
    ::BindValue(statement, place, value);
}

namespace {

/// Writes the number with as many digits as given, zeros in front; the place after them.
char* PutDigits(char* at, int number, int digits)
{
    // Fills from the right: 7 in two digits gives 07. Digits that do not fit are dropped, so 123
    // in two gives 23, which is why WriteStoredDate checks its ranges before coming here.
    for (int i = digits - 1; i >= 0; --i) {
        at[i] = char('0' + number % 10);
        number /= 10;
    }
    return at + digits;
}

}  // namespace

int WriteStoredDate(char (&text)[32], DateTime moment, bool withTime)
{
    const QDate date = QDate::fromJulianDay(kJulianDayOfDayZero + moment.DayNumber());
    const qint64 msecs = withTime ? moment.MSecs() - moment.StartOfDay().MSecs() : 0;
    // Every stored row writes its dates: the digits go in by hand, and only a year of other than four digits, or a
    // time outside its day, goes through the general formatting.
    if (date.year() < 0 || date.year() > 9999 || msecs < 0 || msecs >= 86'400'000) {
        if (!withTime)
            return std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year(), date.month(), date.day());
        return std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", date.year(), date.month(),
                             date.day(), static_cast<int>(msecs / 3'600'000), static_cast<int>(msecs / 60'000 % 60),
                             static_cast<int>(msecs / 1000 % 60), static_cast<int>(msecs % 1000));
    }
    char* at = PutDigits(text, date.year(), 4);
    *at++ = '-';
    at = PutDigits(at, date.month(), 2);
    *at++ = '-';
    at = PutDigits(at, date.day(), 2);
    if (withTime) {
        // Below 86,400,000 here, so it fits an int. 49,530,250 gives 13 hours, 825 % 60 = 45
        // minutes, 49,530 % 60 = 30 seconds and 250 ms: 13:45:30.250.
        const int ms = static_cast<int>(msecs);
        *at++ = ' ';
        at = PutDigits(at, ms / 3'600'000, 2);
        *at++ = ':';
        at = PutDigits(at, ms / 60'000 % 60, 2);
        *at++ = ':';
        at = PutDigits(at, ms / 1000 % 60, 2);
        *at++ = '.';
        at = PutDigits(at, ms % 1000, 3);
    }
    *at = '\0';
    return static_cast<int>(at - text);
}

QString StoredDateText(DateTime moment, bool withTime)
{
    char text[32];
    WriteStoredDate(text, moment, withTime);
    return QString::fromLatin1(text);
}

// Accepts the lengths 10, 19 and 23 alone. The length is tested before the characters it covers,
// since the text may lie in a Row's buffer with no terminator of its own. On failure moment stays
// as it was.
bool ParseStoredDate(const char* text, int size, DateTime& moment)
{
    int year = 0, month = 0, day = 0;
    if (size < 10 || text[4] != '-' || text[7] != '-' || !Digits(text, 4, year) || !Digits(text + 5, 2, month) ||
        !Digits(text + 8, 2, day))
        return false;
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    qint64 msecs = 0;
    if (size > 10) {
        int hour = 0, minute = 0, second = 0, millis = 0;
        if (size < 19 || text[10] != ' ' || text[13] != ':' || text[16] != ':' || !Digits(text + 11, 2, hour) ||
            !Digits(text + 14, 2, minute) || !Digits(text + 17, 2, second))
            return false;
        if (size > 19 && (size != 23 || text[19] != '.' || !Digits(text + 20, 3, millis)))
            return false;
        msecs = ((hour * 60 + minute) * 60 + second) * 1000LL + millis;
    }
    // Reverses WriteStoredDate: 2 January 1900 is Julian day 2415022, so 3 whole days plus the
    // time of day.
    moment = DateTime::FromMSecs((date.toJulianDay() - kJulianDayOfDayZero) * DateTime::kMSecsPerDay + msecs);
    return true;
}

QString LeftCharacters(const QString& text, int count)
{
    if (text.size() <= count)
        return text;
    qsizetype end = 0;
    // For a, a surrogate pair, b and a count of 2, end goes 0, 1, 3 and the pair stays whole. A
    // surrogate without its partner counts as one character.
    for (int characters = 0; characters < count && end < text.size(); ++characters)
        end += text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate() ? 2 : 1;
    return text.left(end);
}

}  // namespace cursor
