/*
 * Decides what a condition row offers for a field. ConditionFieldKind turns the field's name into
 * a kind, and the other functions derive from that kind or from an evaluator symbol which
 * evaluators, captions and input controls fit. They are independent lookups without shared state;
 * symbols are read and written through the functions of condition_evaluators, so both sides agree
 * on them.
 */
#include "compose/condition_value_choices.h"

#include "compose/condition_evaluators.h"

#include <exception>

namespace {

using E = TConditionEvaluator;
using K = FieldValueKind;

/// The order of the menus, "<=" and ">=" left out.
constexpr E kOfferedOrder[] = {E::Equal,   E::NotEqual, E::Contains,   E::NotContains, E::Less,
                               E::Greater, E::Between,  E::NotBetween, E::HasText,     E::HasNoText};

// Kinds compared by order: they lose the text tests such as "contains" and "has text", but keep
// "<", ">" and the ranges.
bool IsOrdered(K kind)
{
    return kind == K::WholeNumber || kind == K::Date || kind == K::HistoryFilterItem || kind == K::AnnualBirthday;
}

// The last test relies on the declaration order of FieldValueKind: each kind placed after
// AnnualBirthday offers only "=" and "<>". Inserting or moving a kind there changes its menu.
bool IsEqualityOnly(K kind)
{
    return kind == K::YesNo || kind == K::Gender || kind == K::SentMessage || int(kind) > int(K::AnnualBirthday);
}

// The equality-only test comes first, so allowRange cannot add ranges to such kinds. A WholeNumber
// without allowRange ends up with "=", "<>", "<" and ">"; with it, the two ranges follow.
bool Offered(E evaluator, K kind, bool allowRange)
{
    if (IsEqualityOnly(kind))
        return evaluator == E::Equal || evaluator == E::NotEqual;
    if ((evaluator == E::Between || evaluator == E::NotBetween) && !allowRange)
        return false;
    if (IsOrdered(kind))
        return evaluator != E::Contains && evaluator != E::NotContains && evaluator != E::HasText &&
               evaluator != E::HasNoText;
    return true;
}

}  // namespace

FieldValueKind ConditionFieldKind(const QString& fieldName)
{
    // "TEXT" stands for the whole text rather than a member field, so it is answered before the
    // catalogue is asked.
    if (fieldName.compare(QLatin1String("TEXT"), Qt::CaseInsensitive) == 0)
        return K::Text;
    try {
        return GetFieldValueKind(DisplayNameToFieldName(fieldName));
    } catch (const std::exception&) {
        // A failed lookup falls back to Text, so a row naming an unknown field can still be
        // edited.
        return K::Text;
    }
}

QStringList ConditionEvaluatorSymbols(FieldValueKind kind, bool allowRange)
{
    QStringList symbols;
    for (const E evaluator : kOfferedOrder)
        if (Offered(evaluator, kind, allowRange))
            symbols << EvaluatorSymbol(evaluator);
    return symbols;
}

// Differs from the rule for parsing expressions: "=" returns true here, although an expression
// with "=" and an empty value is accepted.
bool EvaluatorNeedsValue(const QString& evaluatorText)
{
    const QString text = evaluatorText.trimmed();
    return text.compare(QLatin1String("=~"), Qt::CaseInsensitive) != 0 &&
           text.compare(QLatin1String("<>~"), Qt::CaseInsensitive) != 0;
}

QString ConditionEvaluatorCaption(const QString& evaluatorSymbol, FieldValueKind kind)
{
    const E evaluator = TextToEvaluator(evaluatorSymbol);
    if (evaluator == E::Less || evaluator == E::Greater) {
        // The listed kinds pass forDates, even those that are no dates: "<" on a Country reads
        // "Before", on a WholeNumber "Less than".
        const bool readsInTime = kind == K::Text || kind == K::Date || kind == K::Country ||
                                 kind == K::TopLevelDomain || kind == K::Language || kind == K::Group ||
                                 kind == K::HistoryFilterItem || kind == K::AnnualBirthday;
        return EvaluatorCaption(int(evaluator), readsInTime);
    }
    return EvaluatorCaption(int(evaluator));
}

bool HasPickList(FieldValueKind kind)
{
    return kind == K::Country || kind == K::TopLevelDomain || kind == K::Language || kind == K::Group;
}

// Looks at the evaluator alone, so it has a meaning only after HasPickList has returned true for
// the kind.
bool PickListFitsEvaluator(const QString& evaluatorText)
{
    const E evaluator = TextToEvaluator(evaluatorText);
    return evaluator == E::Equal || evaluator == E::NotEqual;
}
