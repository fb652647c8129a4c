#pragma once

#include "platform/date_time.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <utility>

// The text and conversion routines that every layer uses. They return new values and never change their arguments.
// "Ignoring case" folds only the letters a to z, unless a routine says that it follows the locale.

/// A set of characters, given as the characters themselves: TrimChars(text, u" ,;").
using CharSet = QStringView;

/// The letters a to z upper-cased; every other character stays as it is.
QString UpperAZ(QStringView text);
/// Equal after upper-casing a to z.
bool SameText(QStringView a, QStringView b);

// Tests

bool HasText(QStringView text);
/// Sub occurs in Text, ignoring case. An empty Sub gives false.
bool ContainsNoCase(QStringView sub, QStringView text);
bool ContainsAnyChar(QStringView text, CharSet set);
bool IsIntegerText(QStringView text);
bool InCommaList(QStringView item, QStringView list, bool allowBlankAfterComma = false);

// Trimming

QString TrimChars(QStringView text, CharSet set, bool fromStart, bool fromEnd);
QString TrimCharsBoth(QStringView text, CharSet set);
QString TrimCharsLeft(QStringView text, CharSet set);
QString TrimCharsRight(QStringView text, CharSet set);
/// Removes blanks and control characters at both ends.
QString TrimAll(QStringView text, bool alsoBreaks = false);
QString TrimTrailingBreaks(QStringView text);

// Cutting

QString DeleteAllText(QStringView text, QStringView sub);
QString RemoveText(QStringView text, QStringView sub);
QString DropFirstCount(QStringView text, qsizetype count);
QString DropFirstCountSafe(QStringView text, qsizetype count);
QString KeepFirstCount(QStringView text, qsizetype count);
QString LeftCount(QStringView text, qsizetype count);
QString DropLastCount(QStringView text, qsizetype count);
QString LimitLength(QStringView text, qsizetype maxLength);
QString ShortenText(QStringView text, qsizetype maxLength, bool addEllipsis);

// Splitting and joining

QString TextBefore(QStringView text, QStringView separator, bool emptyWhenAbsent = false);
QString TextAfter(QStringView text, QStringView separator, bool emptyWhenAbsent = false);

struct SplitText {
    QString Before;
    QString After;
};
SplitText SplitAtText(QStringView text, QStringView separator);

struct SplitText3 {
    QString First;
    QString Second;
    QString Third;
};
SplitText3 SplitAtText3(QStringView text, QStringView separator);

QString JoinNonEmpty(QStringView a, QStringView b, QStringView separator);
QString JoinList(const QStringList& list, QStringView separator, bool skipEmpty = false);

struct SplitOptions {
    bool KeepEmpty = false;
    bool HonourQuotes = false;
    bool TrimItems = false;
};
QStringList SplitToList(QStringView text, QChar delimiter, SplitOptions options = {});
QStringList SplitCommaList(QStringView text, bool honourQuotes = false, bool trimItems = false);
/// The record of delimited text that begins at lines[next], for SplitToList with HonourQuotes: a field in double
/// quotes (begun at the field's start, a quote inside it doubled) may go on over the end of its line, and the record
/// then takes the lines up to the one that closes it, joined by CR LF. A quote that is never closed, or a quoted field
/// with a lone quote inside, leaves the record one line, as SplitToList reads it. next moves past the record.
QString TakeDelimitedRecord(const QStringList& lines, qsizetype& next, QChar delimiter);

struct QuotedSplitOptions {
    bool KeepEmpty = false;
    bool StripQuotes = false;
    bool QuotedKeepsSeparators = false;
};
QStringList SplitQuotedList(QStringView text, QStringView separator, QuotedSplitOptions options = {});

QString CommaTextToLines(QStringView text);
QString LinesToCommaText(QStringView text);
/// The comma text of a list: items with a blank, a comma or a quote are quoted, inner quotes doubled.
QString ListToCommaText(const QStringList& list);
QStringList CommaTextToList(QStringView text);
QString LinesToSeparator(QStringView text, QStringView separator);
QString SeparatorToLines(QStringView text, QChar character);

// Replacing and shaping

QString ReplaceAllText(QStringView text, QStringView oldText, QStringView newText, bool caseSensitive = false);
QString ReplaceChar(QStringView text, QChar oldChar, QChar newChar);
QString FilterChars(QStringView text);
QString ProperCase(QStringView text, bool keepOthers);
QString QuoteText(QStringView text, bool force = false);
QString UrlEncode(QStringView text, bool encodeAmpersand = false);
/// Appends "/" unless the text is empty or already ends with "/" or "\".
QString AddSlash(QStringView folder);
QString TextOrDefault(const QString& text, const QString& fallback);
QString TextIf(bool flag, const QString& text);
QString ChooseStr(bool flag, const QString& a, const QString& b);
int ChooseInt(bool flag, int a, int b);

// Conversions

QString BoolToText(bool value);
/// "True", "Yes" and "-1" are true, "False", "No" and "0" false, in any case; anything else gives the default.
bool TextToBoolDef(QStringView text, bool fallback);
/// The same, raising EVtFunctionError "Not a boolean string" for any other text.
bool TextToBool(QStringView text);
/// Decimal, or hexadecimal after "$" or "0x", with blanks before it; the default when it is no 32-bit integer.
int TextToIntDef(QStringView text, int fallback);
DateTime TextToTimeDef(QStringView text, DateTime fallback);
double TextToFloatDef(QStringView text, double fallback);
QColor TextToColorDef(QStringView text, QColor fallback);
/// The stored form of a colour: a name such as "clRed" for the named ones, else a number.
QString ColorToText(QColor color);
int ClampInt(int value, int min, int max);
qint64 RoundUp(double value);
/// Rounds halves to even.
qint64 RoundHalfEven(double value);
qint64 PercentOf(qint64 value, double percent);
int PercentDone(qint64 part, qint64 whole, bool adjust = false);
QString FormatThousands(qint64 value);
QString FormatDecimals(int decimals, bool stripZeros, double value);

/// The locale's short date format with four-digit years, in which dates are shown.
QString ShortDateFormat();

/// The kinds of DateTimeText.
enum class DateTextKind {
    ShortDate = 1,
    ShortDateTime = 2,
    LongDate = 3,
    LongDateTime = 4,
    IsoDate = 5,
    IsoDateTime = 6,
    Time = 10,
    WeekdayName = 11,
    DayOfMonth = 12,
    MonthName = 13,
    MonthNumber = 14,
    Year = 15
};
/// Mode 1 turns colons and slashes into hyphens, 2 removes them, 0 leaves them. A value without a date (day 0 or
/// before) gives "" for every kind but Time.
QString DateTimeText(DateTextKind kind, int mode, QStringView separator, DateTime value, bool longTime);

// The fixed forms of files, whatever the locale: "yyyy-mm-dd hh:nn:ss" and a full stop before decimals.

QString DateTimeToFileText(DateTime value);
DateTime FileTextToDateTime(QStringView text, DateTime fallback = {});
QString FloatToFileText(double value);
double FileTextToFloat(QStringView text, double fallback);
