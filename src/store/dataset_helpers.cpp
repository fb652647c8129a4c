/*
 * Searches a table by a single field through Table::Locate, and turns a date field into display
 * text, with a caller's fallback for zero or unreadable values.
 */
#include "store/dataset_helpers.h"

#include "foundation/text.h"

bool LocateByIntegerField(Table& table, const QString& fieldName, qint64 value)
{
    return table.Locate({fieldName}, {Value(value)}, {.CaseInsensitive = false});
}

bool LocateByStringField(Table& table, const QString& fieldName, const QString& value, bool ignoreCase)
{
    return table.Locate({fieldName}, {Value(value)}, {.CaseInsensitive = ignoreCase});
}

QString DateTimeFieldText(const Field& field, const QString& fallback)
{
    DateTime value;
    try {
        value = field.AsDateTime();
    } catch (const std::exception&) {
        return fallback;
    }
    if (value.IsZero())
        return fallback;
    QString text = DateTimeText(DateTextKind::ShortDate, 0, {}, value, false);
    // Midnight counts as no time: a value at 00:00 gives the date alone, one at 14:30 gives date,
    // space and time.
    if (value.Time() != QTime(0, 0))
        text += ' ' + DateTimeText(DateTextKind::Time, 0, {}, value, true);
    return text;
}
