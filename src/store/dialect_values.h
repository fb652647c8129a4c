#pragma once

// How the dialect's literals become the values that the engine stores. Not for use outside the store.

#include "store/dialect_syntax.h"

namespace dialect {

/// Reads 'yyyy-mm-dd', 'yyyy-mm-dd hh:nn[:ss[.zzz]]' and the same on the 12-hour clock with AM or PM.
std::optional<DateTime> ReadDateLiteral(const QString& text);
/// A moment in the stored form of a field: Date "yyyy-MM-dd", DateTime "yyyy-MM-dd HH:mm:ss.zzz". A date that
/// meets a moment with a time keeps the time, so that the comparison stays exact, unless the value is written.
QString StoredDateText(DateTime moment, ValueType type, bool written);
/// A text cut to a number of characters, never inside a character.
QString CutText(const QString& text, int size);
/// Whether a text reads as true or false ("True", "Yes", "-1", "1"; "False", "No", "0").
std::optional<bool> ReadBooleanText(const QString& text);

}  // namespace dialect
