#pragma once

#include "foundation/ini_file.h"

#include <QString>
#include <QStringList>

// The catalogue of extra advanced options: the settings that no window of the options has a control for, described
// one a line in a file shipped with the program, and their values in the settings file.
//
// A line holds six comma-separated fields: category, section, key, type, default and description. Each field is
// trimmed; a field that begins with a double quote may hold commas up to its closing quote, and loses its quotes.
//
// A test holds the shipped catalogue to that, with each key named once and each a key that the settings write. Its
// grid (the extra advanced options dialog) edits Settings.ini straight, with the settings saved before it shows them
// and loaded again after a change.

/// How an option's value is kept. Stored as these numbers.
enum class AdvancedOptionType : quint8 { Integer = 0, Boolean = 1, String = 2, ScrambledString = 3 };

struct TAdvancedOption {
    QString Default;
    QString Section;
    QString Key;
    AdvancedOptionType ValueType = AdvancedOptionType::String;
    QString Category;
    QString Description;

    /// Only options with a category are listed and may be changed.
    bool Valid() const { return !Category.isEmpty(); }
    /// The key with a blank before each capital that follows no capital, less a final " X" ("AccessKeyIdX" is
    /// "Access Key Id").
    QString DisplayName() const;
    /// The default; when that is empty, "False" for a flag and "0" for a number.
    QString DefaultText() const;
};

/// The name of the shipped catalogue file.
inline constexpr char kAdvancedOptionsFile[] = "AdvOptions.ddt";

/// The catalogue's full path among the shipped files.
QString AdvancedOptionsFileName();

/// The fields of one catalogue line.
QStringList SplitAdvancedOptionLine(const QString& line);
/// "BOOLEAN", "INTEGER" and "XSTRING" in any case; any other text is a plain string.
AdvancedOptionType AdvancedOptionTypeFromText(const QString& text);

/// Parses line number index into option, which one record serves for every line in turn: the fields that a short
/// line lacks keep what option held. Raises EError "Unable to access option #index" when the section is still empty
/// or a category was given without all six fields.
void ParseAdvancedOption(const QString& line, int index, TAdvancedOption& option);

/// The categories of the lines (the text before each line's first comma), sorted, each once, none empty, after
/// "All Options" and "Filter:".
QStringList AdvancedOptionCategories(const QStringList& lines);
inline constexpr char kAllOptionsCategory[] = "All Options";
inline constexpr char kFilterCategory[] = "Filter:";

/// Whether the chosen entry of the category list lists the option: all for "All Options"; for "Filter:" those whose
/// display name, description or category holds the filter text, ignoring case, and none for an empty text; else
/// those of that category, ignoring case.
bool AdvancedOptionListed(const TAdvancedOption& option, const QString& category, const QString& filter);

/// The value as stored; empty when the key is absent, and for a flag or a number then its default text.
QString StoredAdvancedOptionText(const IniFile& settings, const TAdvancedOption& option);
/// What the list shows of a value: for a scrambled string as many "*" as half the stored text's length, rounded up.
QString ShownAdvancedOptionText(const IniFile& settings, const TAdvancedOption& option);
/// The value for editing: a scrambled string unscrambled.
QString EditedAdvancedOptionText(const IniFile& settings, const TAdvancedOption& option);

/// Writes a value as its type asks: a number, a flag (raising EVtFunctionError "Not a boolean string" for other
/// texts), a string, or a scrambled string. A number that is not one raises EError.
void WriteAdvancedOption(IniFile& settings, const TAdvancedOption& option, const QString& value);
/// Writes the default text.
void ResetAdvancedOption(IniFile& settings, const TAdvancedOption& option);
