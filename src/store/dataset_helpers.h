#pragma once

#include "store/table.h"

#include <QString>

// Small look-ups on one field of an open cursor, for the windows that search a table by a field the user chose.

/// Makes the first row whose field equals the value current; false, and no move, when there is none.
bool LocateByIntegerField(Table& table, const QString& fieldName, qint64 value);
/// The same for a text, without regard to case when asked.
bool LocateByStringField(Table& table, const QString& fieldName, const QString& value, bool ignoreCase);

/// The field's date and time as the locale writes them, the time left out at midnight; the fallback for no date and
/// for a field that cannot be read as a date.
QString DateTimeFieldText(const Field& field, const QString& fallback);
