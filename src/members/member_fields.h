#pragma once

#include <QString>

// The current member's fields by name, as personalization, conditions, the replace dialog and remote commands name
// them: real fields of the members table, the composed "PostalAddress", the pseudo fields "History" and "GROUP",
// and custom fields.

/// The value of a field by name; false for a name that is none (after asking, with askWhenUnknown).
bool GetCurrentMemberFieldValue(const QString& name, bool forDisplay, QString& value, bool askWhenUnknown);

enum class FieldChangeMode { Set = 0, Replace = 1 };
/// The option bits of a field change.
enum FieldChangeOptions { kFieldCaseSensitive = 1, kFieldWholeValue = 2, kFieldAppendNotes = 4 };

struct FieldChange {
    FieldChangeMode Mode = FieldChangeMode::Set;
    QString Field;
    QString FindText;  ///< What Replace looks for.
    QString Value;
    int Options = 0;
    /// The change is made only when this field compares with ConditionValue by the evaluator; none when empty.
    QString ConditionField;
    int ConditionEvaluator = -1;
    QString ConditionValue;
};
/// Sets or replaces a field of the current member and posts it. Raises EError for an unknown condition field, an
/// unknown field that is no custom field, and a number that is none.
void ReplaceFieldOfCurrentMember(const FieldChange& change);
void SetFieldOfCurrentMember(const QString& field, const QString& value, bool appendNotes);

/// The current member's postal address, its lines joined with CR LF.
QString ComposePostalAddress();

/// A new list's first member, which shows what a member holds. Added only to an empty members table.
void AddExampleMember();
/// Removes the example member before the first real subscriber joins.
void RemoveExampleMember();
/// The address that the example member has.
inline constexpr char kExampleMemberAddress[] = "example.member@example.com";
