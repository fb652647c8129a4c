#pragma once

#include "database/member_field_catalogue.h"

#include <QString>
#include <QStringList>

// What a condition row offers for a member field: the kind of value that decides its editor, the evaluators that fit
// that kind, their captions, and whether the pick list or free text fits an evaluator.

/// The kind of the condition's field, named by its field name or its label. "TEXT" (a condition on the whole
/// text) and a field that cannot be looked up count as text.
FieldValueKind ConditionFieldKind(const QString& fieldName);

/// The evaluator symbols that a condition on a field of this kind offers, in the menus' order. The ranges ("between"
/// and "not between") only with allowRange; "<=" and ">=" never.
QStringList ConditionEvaluatorSymbols(FieldValueKind kind, bool allowRange);

/// False for "=~" and "<>~", the tests for an empty or a filled field, which take no value.
bool EvaluatorNeedsValue(const QString& evaluatorText);

/// What a user reads for an evaluator symbol on a field of this kind: "<" and ">" read "Before" and "After" for the
/// kinds whose values have an order in time or in the alphabet, "Less than" and "Greater than" for numbers.
QString ConditionEvaluatorCaption(const QString& evaluatorSymbol, FieldValueKind kind);

/// The kind has a pick list that only "is" and "is not" use; the other evaluators take free text.
bool HasPickList(FieldValueKind kind);
/// For a kind with a pick list: the pick list fits the evaluator (is, is not); otherwise the free-text edit does.
bool PickListFitsEvaluator(const QString& evaluatorText);
