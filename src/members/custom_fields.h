#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Custom fields: the fields that the user adds to every member. Definitions live in qvn_cust, values in qvn_clnk,
// one row for each member and field; an empty value has no row. A deleted field keeps its row, with " (Deleted)"
// after its name, so that old history and searches can still name it.

/// The types of a custom field, as they are stored.
enum class CustomFieldType { Text = 0, Number = 5, Date = 10, Checkbox = 20 };

/// ValueFlo of a value that is no number or date, and of every Text and Checkbox value.
inline constexpr double kNoCustomNumber = -12345;

/// "Text", "Number", "Date", "Checkbox"; empty for other types.
QString GetCustomFieldTypeName(int type);
/// The type's picture in the main window's small toolbar pictures; -1 for other types.
int GetCustomFieldTypeImageIndex(int type);

/// The last field found by name or ID, for the open list only.
struct TCustomFieldNameCache {
    QString Name;
    int ID = -1;
    QString DatabasePath;
    /// The entry came from a deleted field, so it answers no look-up by name.
    bool Deleted = false;
};

/// The names of the fields that are not deleted, in name order. Filled by LoadCustomFieldNames.
struct CustomFieldNames {
    QStringList Names;
};
QStringList& CustomFieldNameList();

/// The field's ID, or -1. A deleted field is found by its plain name only with includeDeleted.
int GetCustomFieldID(const QString& name, bool showMessage, bool useCache, bool includeDeleted);
bool CustomFieldExists(const QString& name);
/// The name without " (Deleted)"; empty when no field has the ID.
QString GetCustomFieldName(int fieldId, bool useCache);
int GetCustomFieldType(const QString& name);
int GetCustomFieldTypeByID(int fieldId);
void LoadCustomFieldNames();
void ClearCustomFieldCache();
/// The name is the members table's older text field CustomFields.
bool IsLegacyCustomFieldsField(const QString& name);

// Values. "Current member" is the current row of tblMain.

bool GetACustomFieldOfCurrentMember(int memberId, int fieldId, QString& value, bool showErrors);
bool GetCustomFieldOfCurrentMemberByID(int fieldId, QString& value, bool showErrors);
bool GetCustomFieldOfCurrentMemberByName(const QString& name, QString& value, bool showErrors);
/// By name; a name with blanks is also tried with "_" for each blank.
bool GetCustomFieldOfMemberByName(int memberId, const QString& name, QString& value, bool showErrors);
QString GetCustomFieldValueOfMember(int memberId, const QString& name);
QString GetCustomFieldValueOfCurrentMember(const QString& name);

/// The option bits of a replace.
enum CustomFieldReplaceFlags { kReplaceCaseSensitive = 1, kReplaceWholeValue = 2 };

/// Sets the value, or with replaceMode replaces searchText in it. An unknown name creates a Text field first. In set
/// mode a TODAY code becomes a date for a Date field, and "+n" or "-n" adds to or takes from a Number field's value.
/// An empty value deletes the member's row. Raises EError on an engine error and on a number that is none.
void SetCustomFieldOfCurrentMember(const QString& name, const QString& value, bool replaceMode = false, int flags = 0,
                                   const QString& searchText = {});
/// Lines of name "=" value, or names with their values by position. Empty values are skipped.
bool SetCustomFieldsOfCurrentMember(const QStringList& names, const QStringList* values, bool clearOthers);
/// The member's values as lines of name "=" value, line breaks written "|".
bool GetCustomFieldsOfCurrentMember(QStringList& lines);
QString GetCustomFieldsTextOfCurrentMember();
void DeleteCustomFieldOfCurrentMember(const QString& name);
void DeleteCustomFieldValuesOfMember(int memberId);

// Definitions.

/// The ID of the new field, or of a field of that name that exists; -1 on an error.
int CreateCustomField(const QString& name, CustomFieldType type, const QString& description);
void DeleteCustomField(int fieldId);
/// Marks the current definition row deleted, keeping it.
void MarkCustomFieldDeleted();
bool IsValidCustomFieldName(const QString& name);

// The two-column grid of a member's custom fields: name, value. Values in it have their line breaks written "|".

struct CustomFieldGrid {
    QList<QStringList> Rows;  ///< Each row: the field's name, its value.
    int SelectedRow = -1;
    /// Told of a value that the user edited: column, row, text.
    std::function<void(int column, int row, const QString& text)> OnSetEditText;
};

/// A row for every field that is not deleted, with the current member's values. With keepExisting, rows that hold
/// a value already keep it.
void FillCustomFieldGrid(CustomFieldGrid& grid, bool keepExisting);
/// Asks for a new value of the selected row; true when one was given.
bool EditCustomFieldGridValue(CustomFieldGrid& grid, const QString& caption, bool datesAsDates);

/// Every "|" becomes a line break, or "<BR>" for HTML; line breaks become "|".
QString DecodeLineBreaksOf(const QString& text, bool html = false);
QString EncodeLineBreaksOf(const QString& text);
