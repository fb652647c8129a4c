#pragma once

#include <QString>
#include <QStringList>

// The text that stands in for a token when a recipient has no value for it, such as "Sir/Madam" for the first name.
// The user's defaults are kept in the settings folder; the program's own ship with it and fill every key that the
// user's file does not set. Both are INI files with one section, Defaults, keyed by the field key of the token.

inline constexpr char kUserDefaultsFile[] = "qvn_pers.ddt";
inline constexpr char kProgramDefaultsFile[] = "Defaults.ddt";

QString UserDefaultsFileName();
QString ProgramDefaultsFileName();

/// The default of one token: the user's, unless it is missing or "NIL", else the program's; empty when neither has
/// one.
QString GetPersonalizationDefault(const QString& token);
/// Replaces the list by "KEY=default" for every token, the key being its upper-cased field key.
void GetPersonalizationDefaults(QStringList& defaults, const QStringList& tokens);

struct DefaultValueRow {
    QString Token;
    QString Value;  ///< Line breaks written as "|".
};
/// Writes the rows into the user's file under the field keys of their tokens. False when the file cannot be saved.
bool SavePersonalizationDefaults(const QList<DefaultValueRow>& rows);

/// The tokens of a section of the program's file: Name_Fields, the fields offered when a message uses none, or
/// All_Fields, the common fields.
QStringList ProgramDefaultTokens(const QString& section);
