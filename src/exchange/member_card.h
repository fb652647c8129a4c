#pragma once

#include "exchange/member_export.h"
#include "exchange/member_rows.h"

#include <QHash>
#include <QString>
#include <QStringList>

// A member's contact card, for HTML pages and printed contact sheets, and the texts that exports show for the
// values that are stored as codes or dates. Every value on a card is escaped, so that nothing a member typed
// becomes markup.

/// The texts of values that are stored as codes or dates, with the look-ups of a long export kept.
class MemberValueTexts {
public:
    MemberValueTexts();
    /// In the default date format; empty without a birthday.
    QString Birthday(DateTime birthday);
    /// In the default date-time format; valid until the next call.
    const QString& InsertionDate(DateTime moment);
    /// "Male", "Female" or empty.
    static QString Sex(const QString& code);
    /// The language's name; empty for an unknown code.
    QString Language(const QString& code);

private:
    static constexpr qsizetype kCacheSize = 100000;
    QString DateText(DateTime moment);

    bool m_bySecond = false;
    QHash<int, QString> m_dates;  ///< By day number.
    QHash<int, QString> m_times;  ///< By second of the day.
    QHash<QString, QString> m_languages;
    QString m_moment;  ///< The last insertion date, its room kept.
};

/// True when the field is in the set, an empty set holding every field.
inline bool HasExportField(ExportFieldSet fields, ExportField field)
{
    return fields == 0 || (fields & ExportFieldBit(field)) != 0;
}

/// The card's lines as HTML: the name in bold, the postal address, the ways to reach the member, the personal
/// details, the membership and the custom fields, each line only when it is not empty and not the one before
/// again. groups: the member's group text. With addRule the card ends in "<HR>".
void BuildMemberCard(const ExportedMember& member, ExportFieldSet fields, const QString& groups, bool addRule,
                     const ExportCustomFields& customFields, MemberValueTexts& texts, QStringList& lines);

/// The head of a page: "<HTML>", "<HEAD>", the title, the lines of the style file when it can be read, "</HEAD>",
/// "<BODY>".
void AddHtmlHeader(QStringList& list, const QString& title, const QString& styleFile);
/// "</BODY></HTML>".
void AddHtmlFooter(QStringList& list);
/// The shipped style file of the pages, "HtmlCss.txt".
QString HtmlStyleFileName();

/// The text as HTML, its line breaks as "<BR>".
QString HtmlText(const QString& text);
