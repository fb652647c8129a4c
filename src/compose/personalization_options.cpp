#include "compose/personalization_options.h"

#include "compose/computed_tokens.h"
#include "compose/personalization.h"
#include "compose/personalization_dates.h"
#include "compose/personalization_defaults.h"
#include "compose/personalization_tokens.h"
#include "foundation/text.h"
#include "platform/clock.h"

#include <QLocale>

namespace {

/// A format of the system in the letters of our format language, whose letters ignore case.
QString SystemDateFormat(QLocale::FormatType type)
{
    return QLocale().dateFormat(type).toLower();
}

constexpr const char* kUsualFormats[] = {"yyyy",   "mmmm d",       "d mmmm",         "mm-dd-yy",          "mmmm yyyy",
                                         "mmm yy", "mmmm d, yyyy", "ddd, mmm d, yy", "dddd, mmmm d, yyyy"};

constexpr const char16_t* kNoDefault[] = {u"%Date%",      u"%Result%",          u"%ResultInEnglish%",
                                          u"%Group%",     u"%SenderName%",      u"%SenderEmail%",
                                          u"%Signature%", u"%Email_User_Name%", u"%Email_Domain_Name%"};

constexpr const char16_t* kDateTokens[] = {u"%Date%", u"%DateCode%", u"%CurrentDay%", u"%CurrentMonth%",
                                           u"%CurrentYear%"};

void AddRow(QStringList& rows, const QString& token)
{
    if (TakesDefaultValue(token) && !rows.contains(token, Qt::CaseInsensitive))
        rows.append(token);
}

}  // namespace

QStringList PersonalizationDateFormatItems()
{
    QStringList items{kDefaultDateFormatItem, SystemDateFormat(QLocale::ShortFormat),
                      SystemDateFormat(QLocale::LongFormat)};
    for (const char* format : kUsualFormats)
        items.append(format);
    items.append(kCustomDateFormatItem);
    return items;
}

QString DateFormatItemFor(const QString& format)
{
    if (format.isEmpty())
        return kDefaultDateFormatItem;
    const QStringList items = PersonalizationDateFormatItems();
    return items.contains(format) && format != QLatin1String(kCustomDateFormatItem) ? format
                                                                                    : QString(kCustomDateFormatItem);
}

QString EffectiveDateFormat(const QString& item, const QString& customFormat)
{
    if (item == QLatin1String(kDefaultDateFormatItem))
        return {};
    if (item == QLatin1String(kCustomDateFormatItem))
        return customFormat;
    return item;
}

QString EffectiveCurrentYearText(bool ticked, const QString& text)
{
    if (!ticked)
        return {};
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString DateFormatExamples(const QString& format, const QString& currentYearText)
{
    QStringList lines;
    for (int daysAgo : {0, 400, 1000})
        lines.append(FormatPersonalizationDate(format, currentYearText, {}, Today().AddDays(-daysAgo)));
    return lines.join(u'\n');
}

bool TakesDefaultValue(const QString& token)
{
    if (token.isEmpty() || IsReadFromFileToken(token) || IsRandomToken(token))
        return false;
    for (const char16_t* name : kNoDefault)
        if (SameText(token, name))
            return false;
    return true;
}

QStringList PersonalizationOptionTokens(const QString& text, bool showAll, const QStringList& customFieldNames)
{
    QStringList tokens;
    GetPersonalizationFieldsUsedInMessage(text, tokens, false, true);
    QStringList rows;
    for (const QString& token : tokens) {
        const QString bare = RemoveDateOffset(token);
        const bool isDate = std::any_of(std::begin(kDateTokens), std::end(kDateTokens),
                                        [&](const char16_t* date) { return SameText(bare, date); });
        if (!isDate)
            AddRow(rows, bare);
    }
    if (!rows.isEmpty())
        return rows;
    for (const QString& token : ProgramDefaultTokens(showAll ? "All_Fields" : "Name_Fields"))
        AddRow(rows, token);
    if (showAll)
        for (const QString& name : customFieldNames)
            AddRow(rows, MakeFieldToken(name));
    return rows;
}
