/*
 * Splits conditions such as "Age>=18" into parts and decides whether a comparison holds.
 * SplitConditionExpression cuts the text at an evaluator symbol; EvaluateComparison takes two
 * operands and an evaluator, turns the operands into values with ParseConditionValue, and then
 * uses SameValue, Compare, IsBetween or a text search. The symbols, captions and opposites come
 * from one table whose index is the enum's number, so table and enum must change together. The
 * functions near the end handle condition fields as plain text, and no state is kept between
 * calls.
 */
#include "compose/condition_evaluators.h"

#include "compose/personalization_dates.h"
#include "foundation/errors.h"
#include "foundation/prompts.h"
#include "foundation/text.h"

namespace {

struct EvaluatorEntry {
    const char16_t* Symbol;
    const char16_t* Escaped;  ///< Empty where the symbol has no "<" or ">".
    const char16_t* Caption;
    TConditionEvaluator Opposite;
};

using E = TConditionEvaluator;

// Indexed by the numeric value of TConditionEvaluator, so the rows must stand in the enum's order.
// Row 6, for example, is ">" and belongs to Greater = 6. TextToEvaluator relies on the same order
// when it casts a row number back to the enum.
constexpr EvaluatorEntry kEvaluators[] = {
    {u"=", u"", u"Is", E::NotEqual},
    {u"<>", u"&lt;&gt;", u"Is not", E::Equal},
    {u"*=", u"", u"Contains", E::NotContains},
    {u"*<>", u"*&lt;&gt;", u"Doesn't contain", E::Contains},
    {u"<", u"&lt;", u"Less than", E::GreaterOrEqual},
    {u"<=", u"&lt;=", u"Less than or equal to", E::Greater},
    {u">", u"&gt;", u"Greater than", E::LessOrEqual},
    {u">=", u"&gt;=", u"Greater than or equal to", E::Less},
    {u"<>~", u"&lt;&gt;~", u"Has text", E::HasNoText},
    {u"=~", u"", u"Has no text", E::HasText},
    {u">*<", u"&gt;*&lt;", u"Between", E::NotBetween},
    {u"*</>*", u"*&lt;/&gt;*", u"Not between", E::Between},
};

constexpr int kEvaluatorCount = int(std::size(kEvaluators));

/// The search order of expressions: the longer symbols before the shorter ones that they contain.
constexpr const char16_t* kExpressionOrder[] = {u"*<>",      u"*&lt;&gt;", u"<>~",   u"&lt;&gt;~", u"*=",    u"<>",
                                                u"&lt;&gt;", u">=",        u"&gt;=", u"<=",        u"&lt;=", u"=~",
                                                u">",        u"&gt;",      u"=",     u"<",         u"&lt;"};

/// The order of the filter menus.
constexpr TConditionEvaluator kMenuOrder[] = {E::Equal,   E::NotEqual,    E::Contains, E::NotContains,
                                              E::Less,    E::LessOrEqual, E::Greater,  E::GreaterOrEqual,
                                              E::Between, E::NotBetween,  E::HasText,  E::HasNoText};

// Tells which evaluators refuse an empty value. "City=" stays valid and matches an empty field,
// whereas "Age>" has nothing to order against and is rejected by SplitConditionExpression.
bool NeedsValue(TConditionEvaluator evaluator)
{
    return evaluator == E::Less || evaluator == E::LessOrEqual || evaluator == E::Greater ||
           evaluator == E::GreaterOrEqual;
}

// Gives -1, 0 or 1 for dates and integers, and a negative, zero or positive number for text, so
// callers may test only the sign. Text is compared case-sensitively because ParseConditionValue
// has already upper-cased both sides when case is to be ignored.
int Compare(const ConditionValue& left, const ConditionValue& right)
{
    switch (left.Kind) {
    case ConditionValueKind::Date: {
        const DateTime other = right.Kind == ConditionValueKind::Date ? right.Date : DateTime();
        return left.Date < other ? -1 : (left.Date > other ? 1 : 0);
    }
    case ConditionValueKind::Integer: {
        const qint64 other = right.Kind == ConditionValueKind::Integer ? right.Integer : 0;
        return left.Integer < other ? -1 : (left.Integer > other ? 1 : 0);
    }
    case ConditionValueKind::Text: break;
    }
    return QString::compare(left.Text, right.Text, Qt::CaseSensitive);
}

/// "=" of two dates. A "TODAY" code carries the time of day while a member's date has none, so with a code on
/// either side the calendar days are compared.
bool SameValue(const ConditionValue& left, const ConditionValue& right)
{
    if (left.Kind == ConditionValueKind::Date) {
        const DateTime other = right.Kind == ConditionValueKind::Date ? right.Date : DateTime();
        if (left.IsToday || right.IsToday)
            return left.Date.DayNumber() == other.DayNumber();
        return left.Date == other;
    }
    // Numbers are compared here by their trimmed text, not by Integer: "007" and "7" are different
    // for "=", although Compare orders them as equal.
    return left.Text == right.Text;
}

// Both ends belong to the range: with "10,20" the values 10, 15 and 20 are inside and 21 is
// outside. The bounds are parsed with the same case setting as the left operand, since otherwise
// text bounds would be ordered against text of another case.
bool IsBetween(const ConditionValue& left, const QString& range, bool caseSensitive)
{
    const SplitText bounds = SplitAtText(range, u",");
    const ConditionValue low = ParseConditionValue(bounds.Before, caseSensitive);
    const ConditionValue high = ParseConditionValue(bounds.After, caseSensitive);
    return Compare(left, low) >= 0 && Compare(left, high) <= 0;
}

}  // namespace

QString EvaluatorSymbol(TConditionEvaluator evaluator)
{
    // The enum's underlying type is unsigned, so only the upper limit needs a test.
    const int index = int(evaluator);
    return index < kEvaluatorCount ? QString::fromUtf16(kEvaluators[index].Symbol) : QString();
}

QString EvaluatorCaption(int evaluator, bool forDates)
{
    if (evaluator < 0 || evaluator >= kEvaluatorCount)
        return QStringLiteral("ERROR");
    // Only the four order comparisons have wording of their own for dates; the others fall through
    // to the table's caption.
    if (forDates) {
        switch (TConditionEvaluator(evaluator)) {
        case E::Less: return QStringLiteral("Before");
        case E::LessOrEqual: return QStringLiteral("On or before");
        case E::Greater: return QStringLiteral("After");
        case E::GreaterOrEqual: return QStringLiteral("On or after");
        default: break;
        }
    }
    return QString::fromUtf16(kEvaluators[evaluator].Caption);
}

TConditionEvaluator TextToEvaluator(const QString& text)
{
    // The table's escaped forms are in lower case, so lowering the input lets "&LT;&GT;" match
    // too. Spaces are not trimmed here: " <>" matches no row and gives Equal.
    const QString lower = text.toLower();
    for (int i = 0; i < kEvaluatorCount; ++i) {
        const QStringView escaped(kEvaluators[i].Escaped);
        if (lower == QStringView(kEvaluators[i].Symbol) || (!escaped.isEmpty() && lower == escaped))
            return TConditionEvaluator(i);
    }
    return E::Equal;
}

TConditionEvaluator OppositeEvaluator(int evaluator)
{
    if (evaluator < 0 || evaluator >= kEvaluatorCount)
        throw EVtFunctionError("Unknown Evaluator");
    return kEvaluators[evaluator].Opposite;
}

QString EvaluatorsToText(quint32 evaluators, const QString& separator)
{
    QStringList symbols;
    // The order comes from the menu, not from the bit numbers. The set 1280 has bits 8 (HasText)
    // and 10 (Between), and ">*<" is listed before "<>~".
    for (TConditionEvaluator evaluator : kMenuOrder)
        if (evaluators & (1u << int(evaluator)))
            symbols.append(EvaluatorSymbol(evaluator));
    return symbols.join(separator);
}

ConditionExpression SplitConditionExpression(const QString& expression)
{
    // The first symbol of the list that occurs anywhere wins, not the one that stands first in the
    // expression. For "Age>=18" the list reaches ">=" before ">" and "=", which gives "Age", ">="
    // and "18"; if ">" were tried first, the value would become "=18".
    for (const char16_t* symbol : kExpressionOrder) {
        const QStringView evaluator(symbol);
        const qsizetype at = expression.indexOf(evaluator);
        if (at < 0)
            continue;
        ConditionExpression parts{.Field = TrimAll(QStringView(expression).first(at), true),
                                  .Evaluator = evaluator.toString(),
                                  .Value = TrimAll(QStringView(expression).sliced(at + evaluator.size()), true)};
        // Must come before the test for a missing value, so that "Age>NOTHING" is refused just
        // like "Age>", while "City=NOTHING" asks for an empty field.
        if (SameText(parts.Value, u"NOTHING"))
            parts.Value.clear();
        if (parts.Value.isEmpty() && NeedsValue(TextToEvaluator(parts.Evaluator)))
            throw EVtFunctionError("Conditions using " + parts.Evaluator + " require a value to be specified");
        if (parts.Field.isEmpty())
            throw EVtFunctionError("A field is not specified before " + parts.Evaluator);
        return parts;
    }
    // Reached only when no symbol was found. A lone ELSE gets its own message, because it is a
    // branch tag without an opener rather than a mistyped comparison.
    if (SameText(TrimAll(expression, true), u"ELSE"))
        throw EVtFunctionError("Else condition (%CONDITION:ELSE%) was encountered before an condition opener");
    throw EVtFunctionError("Only the following evaluators are supported: = <> *= *<> < <= > >=");
}

std::optional<ConditionExpression> ParseConditionExpression(const QString& expression, bool interactive)
{
    try {
        return SplitConditionExpression(expression);
    } catch (const EError& error) {
        // Without interactive the reason is dropped, and the caller learns only that the
        // expression is invalid.
        if (interactive)
            ShowError("An specified condition (" + expression + ") is invalid: \n\n" + error.Message());
        return std::nullopt;
    }
}

ConditionValue ParseConditionValue(const QString& text, bool caseSensitive)
{
    ConditionValue value;
    // Text is filled for each kind, not only for Text, because Contains, HasText and the equality
    // of numbers read it even when the operand was recognised as a date or an integer.
    value.Text = TrimAll(text, true);
    if (!caseSensitive)
        value.Text = value.Text.toUpper();
    if (value.Text.isEmpty())
        return value;
    // The kinds are tried in a fixed order: TODAY code, date, integer, and text as what remains.
    // Text that can be read as a date therefore does not reach the integer test.
    if (IsTodayDateCode(value.Text)) {
        value.Kind = ConditionValueKind::Date;
        value.Date = TodayDateCodeToDate(value.Text);
        value.IsToday = true;
        return value;
    }
    const DateTime date = TextToTimeDef(value.Text, DateTime());
    // Text that is no date yields the default passed in; a result before day 1 is not taken as a
    // date and goes on to the integer test.
    if (date.DayNumber() >= 1) {
        value.Kind = ConditionValueKind::Date;
        value.Date = date;
        return value;
    }
    bool isNumber = false;
    const qint64 number = value.Text.toLongLong(&isNumber);
    // A number too large for 64 bits fails the conversion, so the operand stays text and is
    // ordered character by character.
    if (isNumber) {
        value.Kind = ConditionValueKind::Integer;
        value.Integer = number;
    }
    return value;
}

bool EvaluateComparison(const QString& left, const QString& evaluatorText, const QString& right, bool caseSensitive)
{
    const ConditionValue a = ParseConditionValue(left, caseSensitive);
    const TConditionEvaluator evaluator = TextToEvaluator(evaluatorText);
    // Ranges are handled before the right operand is parsed, because "10,20" is two values and has
    // to be split at its comma first.
    if (evaluator == E::Between || evaluator == E::NotBetween) {
        const QString range = caseSensitive ? TrimAll(right, true) : TrimAll(right, true).toUpper();
        // One test serves both evaluators. For 25 and "10,20" IsBetween is false: Between compares
        // false with true and fails, NotBetween compares false with false and holds.
        return IsBetween(a, range, caseSensitive) == (evaluator == E::Between);
    }
    const ConditionValue b = ParseConditionValue(right, caseSensitive);
    switch (evaluator) {
    case E::Equal: return SameValue(a, b);
    case E::NotEqual: return !SameValue(a, b);
    // QString finds an empty string in any text, so an empty value is excluded explicitly: nothing
    // contains it, and NotContains holds for it. This keeps the two evaluators exact opposites.
    case E::Contains: return !b.Text.isEmpty() && a.Text.contains(b.Text);
    case E::NotContains: return b.Text.isEmpty() || !a.Text.contains(b.Text);
    case E::Less: return Compare(a, b) < 0;
    case E::LessOrEqual: return Compare(a, b) <= 0;
    case E::Greater: return Compare(a, b) > 0;
    case E::GreaterOrEqual: return Compare(a, b) >= 0;
    case E::HasText: return !a.Text.isEmpty();
    case E::HasNoText: return a.Text.isEmpty();
    case E::Between:
    // Both were answered above; they are listed so that the switch names every evaluator.
    case E::NotBetween: break;
    }
    return false;
}

bool IsConditionField(QStringView text)
{
    return text.startsWith(u"CONDITION:") || text.startsWith(u"%CONDITION:");
}

QString StripConditionPrefix(const QString& text)
{
    if (!IsConditionField(text))
        return text;
    // The lengths of "%CONDITION:" and "CONDITION:". A closing "%" is kept:
    // "%CONDITION:City=Paris%" becomes "City=Paris%".
    return text.mid(text.startsWith(u'%') ? 11 : 10);
}

QString ExtractConditionField(const QString& text, bool wrap)
{
    if (!IsConditionField(text))
        return text;
    // The leading "%" has to go first, or the search for the closing one would find it at position
    // 0. "%CONDITION:City=Paris%abc" gives "CONDITION:City=Paris"; without a closing "%" the whole
    // rest is kept.
    QString field = text.startsWith(u'%') ? text.mid(1) : text;
    const qsizetype close = field.indexOf(u'%');
    if (close >= 0)
        field.truncate(close);
    return wrap ? u'%' + field + u'%' : field;
}

QString UnescapeHtmlComparison(const QString& text)
{
    // QString::replace changes the string it is called on, so the work is done on a copy.
    return QString(text)
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&lt;"), QLatin1String("<"));
}

QString ConditionKey(const QString& expression)
{
    // "Age&gt;=18" becomes "Age>~18". Plain and escaped spellings of one expression thus share a
    // key, and a lookup must build its key through this function as well.
    return UnescapeHtmlComparison(QString(expression).replace(u'=', u'~'));
}

bool EvaluateComparison(const QString& left, int evaluator, const QString& right, bool caseSensitive)
{
    constexpr int kEvaluatorCount = 12;
    // A stored number is checked before the cast; one out of range becomes an empty symbol, which
    // TextToEvaluator reads as Equal.
    const QString symbol = evaluator >= 0 && evaluator < kEvaluatorCount
                               ? EvaluatorSymbol(static_cast<TConditionEvaluator>(evaluator))
                               : QString();
    return EvaluateComparison(left, symbol, right, caseSensitive);
}
