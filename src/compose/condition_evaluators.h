#pragma once

#include "platform/date_time.h"

#include <QString>

#include <optional>

// The comparisons of conditional text and of the member filters: the evaluators, the splitting of an expression such
// as "City=Paris" into field, evaluator and value, and the comparison of a member's value with the expression's.

/// The evaluators. Stored filters keep these values.
enum class TConditionEvaluator : quint8 {
    Equal = 0,
    NotEqual = 1,
    Contains = 2,
    NotContains = 3,
    Less = 4,
    LessOrEqual = 5,
    Greater = 6,
    GreaterOrEqual = 7,
    HasText = 8,
    HasNoText = 9,
    Between = 10,
    NotBetween = 11,
};

/// "=", "<>", "*=", "*<>", "<", "<=", ">", ">=", "<>~", "=~", ">*<", "*</>*".
QString EvaluatorSymbol(TConditionEvaluator evaluator);
/// What a user reads in the condition builder and the filters; "ERROR" for a number that is no evaluator. For dates
/// the order comparisons read "Before" and "After".
QString EvaluatorCaption(int evaluator, bool forDates = false);
/// The symbol, or its form as an HTML editor stores it ("&lt;&gt;"), in any case; any other text gives Equal.
TConditionEvaluator TextToEvaluator(const QString& text);
/// The evaluator that holds exactly when this one does not. Raises EVtFunctionError "Unknown Evaluator" for a number
/// that is no evaluator.
TConditionEvaluator OppositeEvaluator(int evaluator);
/// The symbols of a set of evaluators (bit n for evaluator n) in the order of the filter menus.
QString EvaluatorsToText(quint32 evaluators, const QString& separator);

struct ConditionExpression {
    QString Field;
    QString Evaluator;  ///< As written in the expression: "&gt;=" stays escaped.
    QString Value;      ///< Empty for "NOTHING".
};
/// Takes the expression apart at the first evaluator of the search order. Raises EVtFunctionError with the reason
/// when the expression has no evaluator, no field, or no value where the evaluator needs one.
ConditionExpression SplitConditionExpression(const QString& expression);
/// The same without raising: nothing for an invalid expression, whose error is shown when interactive.
std::optional<ConditionExpression> ParseConditionExpression(const QString& expression, bool interactive);

/// What a comparison operand holds. The values are those of the filters.
enum class ConditionValueKind : quint8 { Text = 1, Date = 2, Integer = 3 };
struct ConditionValue {
    ConditionValueKind Kind = ConditionValueKind::Text;
    DateTime Date;
    qint64 Integer = 0;
    QString Text;          ///< Trimmed, and upper-cased unless the comparison minds case.
    bool IsToday = false;  ///< The operand was a "TODAY" code.
};
ConditionValue ParseConditionValue(const QString& text, bool caseSensitive);

/// Compares a member's value (left) with the expression's (right). The left operand's kind decides how; a right
/// operand of another kind counts as the date or number 0. An evaluator text that names none counts as "=".
bool EvaluateComparison(const QString& left, const QString& evaluatorText, const QString& right, bool caseSensitive);
/// The same by the evaluator's stored value; a number that is no evaluator counts as "=".
bool EvaluateComparison(const QString& left, int evaluator, const QString& right, bool caseSensitive);

// Condition fields in token lists

/// Begins "CONDITION:" or "%CONDITION:".
bool IsConditionField(QStringView text);
/// The text without a leading "%" and the "CONDITION:" after it; other texts unchanged.
QString StripConditionPrefix(const QString& text);
/// For a condition field, the text without its leading "%" up to its first "%" after that, wrapped in "%" again when
/// asked; other texts unchanged.
QString ExtractConditionField(const QString& text, bool wrap);
/// "&gt;" becomes ">" and "&lt;" becomes "<".
QString UnescapeHtmlComparison(const QString& text);
/// The name under which a value list keeps the outcome of an expression: "=" cannot stand in a name, so it becomes
/// "~", and escaped comparisons are unescaped.
QString ConditionKey(const QString& expression);
