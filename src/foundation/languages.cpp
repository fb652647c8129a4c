#include "foundation/languages.h"

#include "foundation/text.h"
#include "platform/program_state.h"

#include <array>

namespace {

constexpr std::array<TLanguageRecord, 69> kLanguages{{
    {"af", "Afrikaans"},  {"sq", "Albanian"},       {"ar", "Arabic"},     {"am", "Armenian"},  {"eu", "Basque"},
    {"be", "Belarusian"}, {"bg", "Bulgarian"},      {"bu", "Burmese"},    {"cm", "Cambodian"}, {"ca", "Catalan"},
    {"zh", "Chinese"},    {"hr", "Croatian"},       {"cs", "Czech"},      {"da", "Danish"},    {"nl", "Dutch"},
    {"en", "English"},    {"et", "Estonian"},       {"fo", "Faeroese"},   {"fa", "Farsi"},     {"fi", "Finnish"},
    {"fp", "Flilipino"},  {"fr", "French"},         {"gd", "Gaelic"},     {"ge", "Georgian"},  {"de", "German"},
    {"el", "Greek"},      {"he", "Hebrew"},         {"hi", "Hindi"},      {"hu", "Hungarian"}, {"is", "Icelandic"},
    {"id", "Indonesian"}, {"it", "Italian"},        {"ja", "Japanese"},   {"ka", "Kazak"},     {"ko", "Korean"},
    {"lv", "Latvian"},    {"lt", "Lithuanian"},     {"mk", "Macedonian"}, {"ms", "Malaysian"}, {"mt", "Maltese"},
    {"mo", "Mongolian"},  {"ne", "Nepali"},         {"no", "Norwegian"},  {"pe", "Persian"},   {"pl", "Polish"},
    {"pt", "Portuguese"}, {"rm", "Rhaeto-Romanic"}, {"ro", "Romanian"},   {"ru", "Russian"},   {"sz", "Sami"},
    {"sr", "Serbian"},    {"sk", "Slovak"},         {"sl", "Slovenian"},  {"sb", "Sorbian"},   {"es", "Spanish"},
    {"sx", "Sutu"},       {"sv", "Swedish"},        {"th", "Thai"},       {"to", "Tongan"},    {"ts", "Tsonga"},
    {"tn", "Tswana"},     {"tr", "Turkish"},        {"uk", "Ukrainian"},  {"ur", "Urdu"},      {"ve", "Venda"},
    {"vi", "Vietnamese"}, {"xh", "Xhosa"},          {"ji", "Yiddish"},    {"zu", "Zulu"},
}};
static_assert(kLanguages.back().Code != nullptr, "every language of the table has its entry");

}  // namespace

QList<TLanguageRecord> LanguageTable()
{
    return QList<TLanguageRecord>(kLanguages.begin(), kLanguages.end());
}

QString LanguageCodeToName(QStringView code)
{
    const QString cut = code.left(2).toString();
    if (cut.isEmpty())
        return {};
    LanguageLookupCache& cache = Instance<LanguageLookupCache>();
    if (cut == cache.Code)
        return cache.Name;
    const QString lower = cut.toLower();
    for (const TLanguageRecord& language : kLanguages)
        if (lower == QLatin1String(language.Code)) {
            cache = {QString::fromLatin1(language.Code), QString::fromLatin1(language.Name)};
            return cache.Name;
        }
    return {};
}

QString LanguageToCode(QStringView text, QStringView defaultCode)
{
    if (text.size() == 2)
        return text.toString();
    if (text.size() < 2)
        return defaultCode.left(2).toString();
    LanguageLookupCache& cache = Instance<LanguageLookupCache>();
    if (!cache.Name.isEmpty() && text == cache.Name)
        return cache.Code;
    for (const TLanguageRecord& language : kLanguages)
        if (SameText(text, QString::fromLatin1(language.Name))) {
            cache = {QString::fromLatin1(language.Code), QString::fromLatin1(language.Name)};
            return cache.Code;
        }
    return defaultCode.left(2).toString();
}

void FillLanguageList(QStringList& list, bool codes)
{
    list.clear();
    for (const TLanguageRecord& language : kLanguages)
        list.append(QString::fromLatin1(codes ? language.Code : language.Name));
}
