#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The tokens of personalized texts: a field name between percent signs such as "%FirstName%" or
// "%Field:Favourite_Colour.UPCASE%", how each names a field, and the lists that carry a recipient's values.
//
// A value list holds "KEY=value" entries, the key being the upper-cased field key of a token, line breaks inside
// a value written as "|". A condition's outcome is kept under its condition key as "True" or "False".

/// The text holds a "%" and, after it, another one beyond the text's second character.
bool HasPersonalizationField(QStringView text);
bool ListHasPersonalizationField(const QStringList& lines);

/// The token that stands for a members-table field, a named token ("SENDERNAME"), or else a custom field.
QString MakeFieldToken(const QString& name);
/// The name under which a token's value is found: "%Field:Favourite_Colour%" gives "Favourite Colour", "%MemberID%"
/// the index field, modifiers stripped. Not upper-cased.
QString TokenToFieldKey(const QString& token);
/// A token whose value is worked out while personalizing and never read from a record: dates, the sender, the
/// signature, results, the parts of the address, file and random tokens.
bool IsComputedToken(const QString& token);
/// The token names the full-name, first-name or last-name field.
bool IsNameToken(const QString& token);

/// The lines of the text joined by "|".
QString EncodeLineBreaks(const QString& text);
/// Every "|" becomes "<BR>" for HTML, else a line break.
QString DecodeLineBreaks(const QString& text, bool asHtml);

/// A value list read once for look-ups: names without regard to case.
class PersonalizationValues {
public:
    PersonalizationValues() = default;
    explicit PersonalizationValues(const QStringList& entries);

    /// Empty when the list has no entry of that name.
    QString Value(const QString& name) const;
    bool Contains(const QString& name) const { return m_values.contains(name.toUpper()); }

private:
    QHash<QString, QString> m_values;
};

/// The value of a token (of its condition key for a condition); empty when there is none.
QString LookupPersonalizationValue(const QString& token, const PersonalizationValues& values, bool isCondition);
QString LookupPersonalizationValue(const QString& token, const QStringList& values, bool isCondition);

/// Sets or replaces the entry of a name.
void SetListValue(QStringList& list, const QString& name, const QString& value);
