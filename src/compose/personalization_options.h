#pragma once

#include <QString>
#include <QStringList>

// What the personalization settings window shows and keeps, without the window: the fields whose defaults it lists,
// the choice of date formats, the samples of a format, and the values in effect for a choice.

/// "Default", the system's short and long date formats, the usual formats, and "Custom:" last.
QStringList PersonalizationDateFormatItems();
inline constexpr char kDefaultDateFormatItem[] = "Default";
inline constexpr char kCustomDateFormatItem[] = "Custom:";
inline constexpr char kDefaultCustomDateFormat[] = "dddd, mmmm d, yyyy ";
inline constexpr char kDefaultCurrentYearText[] = "this year";

/// The item of the list for a stored format: "Default" for none, "Custom:" for one that the list lacks.
QString DateFormatItemFor(const QString& format);
/// The stored format for a chosen item: none for "Default", the custom text for "Custom:".
QString EffectiveDateFormat(const QString& item, const QString& customFormat);
/// None when the box is not ticked, "-" (no year) when it is and the text is empty.
QString EffectiveCurrentYearText(bool ticked, const QString& text);

/// Today, 400 days ago and 1000 days ago, one a line, as personalized messages would write them.
QString DateFormatExamples(const QString& format, const QString& currentYearText);

/// Whether a token gets a row for its default: not the tokens whose value never comes from a default.
bool TakesDefaultValue(const QString& token);
/// The tokens whose defaults the window lists for a message: its own tokens, else the name fields, or with showAll
/// the common fields followed by the custom fields.
QStringList PersonalizationOptionTokens(const QString& text, bool showAll, const QStringList& customFieldNames);
