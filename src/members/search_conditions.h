#pragma once

#include "database/member_field_catalogue.h"

#include <QString>
#include <QStringList>

// Member searches as SQL: a field, an evaluator and values become a condition, and the condition an UPDATE that
// marks every matching member with a search-hit number, which the member grid then shows.

/// The evaluators of conditions, with the codes that stored conditions use.
enum class SearchEvaluator {
    Is = 0,
    IsNot = 1,
    Contains = 2,
    DoesNotContain = 3,
    Less = 4,
    LessOrEqual = 5,
    Greater = 6,
    GreaterOrEqual = 7,
    HasText = 8,
    HasNoText = 9,
    Between = 10,
    NotBetween = 11,
};

struct FieldCondition {
    QString Field;  ///< An SQL field reference: a quoted name, or one with its alias such as H2."Date".
    SearchEvaluator Evaluator = SearchEvaluator::Is;
    QString Value;
    bool IsDate = false;  ///< The values are SQL date texts (DateToSQLStr without quotes).
    bool TextMode = true;
    /// The upper bound of a range; with a date and Is or IsNot, the day after, so that the whole day counts.
    QString Value2;
};

/// The condition text. Raises EError "Unknown evaluator" for an evaluator that the value form has not.
QString BuildFieldCondition(const FieldCondition& condition);

struct SearchHitSearch {
    /// A field of the members, "Common Fields", "Address Fields", or the custom-values field CustomFields.
    QString FieldOrCategory;
    FieldValueKind Kind = FieldValueKind::Text;
    SearchEvaluator Evaluator = SearchEvaluator::Is;
    QString CustomFieldName;  ///< With CustomFields: the one custom field searched.
    int WithinHit = -1;       ///< Search only the members marked with this number; -1 for all.
    int HitValue = 0;
    QString Value2;
    QStringList Values;  ///< Empty stands for one empty value.
};

/// The UPDATE that sets SearchHit to HitValue for the members that the search finds.
QString BuildSearchHitUpdate(const SearchHitSearch& search);
