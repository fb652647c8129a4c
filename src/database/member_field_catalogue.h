#pragma once

#include <QString>
#include <QStringList>

#include <bitset>
#include <functional>

// The members' fields as filters, searches, replace operations, field pickers, column choosers and import mappings
// offer them: their labels, the pseudo fields offered beside them, what kind of value each holds, pick lists of
// values, and stored values shown readably.

/// What kind of value a field holds; it chooses the value editor, the comparisons and the SQL form of a condition.
enum class FieldValueKind {
    Unknown = 0,
    Text = 1,
    WholeNumber = 2,
    Date = 3,
    YesNo = 4,
    Country = 5,
    TopLevelDomain = 6,
    Language = 7,
    Gender = 8,
    Group = 9,
    LegacyCustomFields = 10,
    CustomField = 11,
    SentMessage = 12,
    HistoryFilterItem = 13,
    AnnualBirthday = 14,
};

/// Which optional entries a member field list holds; the other entries are always there.
enum MemberFieldOption : unsigned {
    GroupFields = 1,
    CounterFields = 2,
    DateFields = 4,
    HistoryField = 8,
    YesNoFields = 16,
    CustomFieldNames = 32,
    SentMessageFields = 64,
    AnnualBirthdayField = 128,
};

/// Positions of members-table fields (their order in the table) that a list leaves out.
using MemberFieldSet = std::bitset<256>;

/// The field whose label (or, without a label, whose name) is the text; else the field of a known alias; else the
/// text itself.
QString DisplayNameToFieldName(const QString& label);
/// The label of a members-table field; the name itself when the field has none or is no field.
QString FieldNameToDisplayName(const QString& name);
/// "Group", "History" or a field of the members table.
bool IsKnownMemberField(const QString& name);
FieldValueKind GetFieldValueKind(const QString& name);

/// Replaces the list by the values that a field of this kind can take; empty for kinds without a pick list.
void FillValueList(QStringList& list, FieldValueKind kind);

/// Fills the list with the labels of the member fields in their offered order. Without a category the list is
/// replaced; with one, the fields of that category are appended (see IsFieldInCategory).
void FillMemberFieldList(QStringList& list, unsigned options, const QString& category = {},
                         const MemberFieldSet& excluded = {});

/// The picture of a field in the field pickers; -1 for a field without one.
int GetFieldImageIndex(const QString& label);

/// A stored value as people read it: a gender, a language's name, an annual birthday as month/day.
QString GetFieldDisplayValue(const QString& fieldName, const QString& storedValue);
