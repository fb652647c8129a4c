#include "imaging/language_words.h"

#include "imaging/global_settings.h"
#include "imaging/library_context.h"

#include <QFile>

// Outside any namespace, as the resource initializer requires; a static library keeps its resources only when this
// is called.
static void LoadLanguageWordResources()
{
    Q_INIT_RESOURCE(language_words);
}

namespace {

// The word file of each language number; languages 0 and 26 have none.
constexpr const char* kWordFiles[kLanguageCount] = {
    nullptr,
    "english",
    "italian",
    "german",
    "spanish",
    "french",
    "portuguese",
    "greek",
    "russian",
    "dutch",
    "swedish",
    "polish",
    "japanese",
    "czech",
    "finnish",
    "farsi",
    "chinese_simplified",
    "chinese_traditional",
    "chinese_traditional",
    "danish",
    "turkish",
    "korean",
    "hungarian",
    "arabic",
    "serbian_latin",
    "norwegian",
    nullptr,
};

// The lines of a word file: LF or CR LF, an optional byte-order mark, the last line's end optional.
QList<QByteArray> WordFileLines(const char* name)
{
    QFile file(QStringLiteral(":/imaging/words/%1.txt").arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = file.readAll();
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    if (text.endsWith('\n'))
        text.chop(1);
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

void FillTable(TPVLanguageWordTable& table)
{
    LoadLanguageWordResources();
    for (int language = 0; language < kLanguageCount; ++language) {
        TPVLanguageWordRow& row = table[language];
        row.fill(QByteArray());
        if (!kWordFiles[language])
            continue;
        const QList<QByteArray> lines = WordFileLines(kWordFiles[language]);
        for (int index = 0; index < kLanguageWordCount && index < lines.size(); ++index)
            row[index] = lines[index];
    }
}

QString WordAt(std::uint8_t language, std::uint16_t index)
{
    if (language >= kLanguageCount || index >= kLanguageWordCount)
        return {};
    return QString::fromUtf8(LanguageWords()[language][index]);
}

}  // namespace

TPVLanguageWordTable& LanguageWords()
{
    static TPVLanguageWordTable table = [] {
        TPVLanguageWordTable filled;
        FillTable(filled);
        return filled;
    }();
    return table;
}

void SetLanguageWord(std::uint8_t language, std::uint16_t index, const QByteArray& text)
{
    if (language >= kLanguageCount || index >= kLanguageWordCount)
        return;
    LanguageWords()[language][index] = text;
}

void FillLanguageWords()
{
    FillTable(LanguageWords());
}

QString GetLanguageWord(std::uint16_t index)
{
    // The locale is the one the program started with, whatever it is changed to later.
    static const QLocale startupLocale = QLocale::system();
    return GetLanguageWord(index, startupLocale);
}

QString GetLanguageWord(std::uint16_t index, const QLocale& systemLocale)
{
    const std::uint8_t language = CurrentLibraryContext().Settings().Language;
    if (language == kLanguageFromLocale)
        return WordAt(LanguageFromLocale(systemLocale), index);  // no fallback here: a missing word stays empty
    QString word = WordAt(language, index);
    if (word.isEmpty())
        word = WordAt(kLanguageEnglish, index);
    return word;
}

std::uint8_t LanguageFromLocale(const QLocale& locale)
{
    switch (locale.language()) {
    case QLocale::Arabic: return 23;
    case QLocale::Chinese:
        switch (locale.territory()) {
        case QLocale::Taiwan: return kLanguageChineseBig5;
        case QLocale::China: return kLanguageChineseSimplified;
        default: return kLanguageFromLocale;
        }
    case QLocale::Czech: return 13;
    case QLocale::Danish: return 19;
    case QLocale::German: return 3;
    case QLocale::Greek: return kLanguageGreek;
    case QLocale::Spanish: return 4;
    case QLocale::Finnish: return 14;
    case QLocale::French: return 5;
    case QLocale::Hungarian: return 22;
    case QLocale::Italian: return 2;
    case QLocale::Japanese: return 12;
    case QLocale::Korean: return 21;
    case QLocale::Dutch: return 9;
    case QLocale::NorwegianBokmal:
    case QLocale::NorwegianNynorsk: return 25;
    case QLocale::Polish: return 11;
    case QLocale::Portuguese: return 6;
    case QLocale::Russian: return 8;
    case QLocale::Serbian:
    case QLocale::Croatian:
    case QLocale::Bosnian: return 24;
    case QLocale::Swedish: return 10;
    case QLocale::Turkish: return 20;
    case QLocale::Persian: return 15;
    default: return kLanguageEnglish;  // the C locale included
    }
}

const std::array<TPVLANGUAGECHARINFO, kLanguageCount> LanguageCharInfo = {{
    {1, {}, 0},             // the system locale decides
    {1, {}, 1252},          // English
    {1, {}, 1252},          // Italian
    {1, {}, 1252},          // German
    {1, {}, 1252},          // Spanish
    {1, {}, 1252},          // French
    {1, {}, 1252},          // Portuguese
    {161, {}, 1253},        // Greek
    {204, {}, 1251},        // Russian
    {1, {}, 1252},          // Dutch
    {1, {}, 1252},          // Swedish
    {1, {}, 1250},          // Polish
    {1, {}, 932},           // Japanese
    {1, {}, 1250},          // Czech
    {1, {}, 1252},          // Finnish
    {178, "Tahoma", 1256},  // Farsi
    {1, {}, 936},           // Chinese, simplified characters
    {1, {}, 936},           // Chinese, traditional characters in the simplified code page
    {1, {}, 950},           // Chinese, traditional characters in Big5
    {1, {}, 1252},          // Danish
    {1, {}, 1254},          // Turkish
    {1, {}, 949},           // Korean
    {1, {}, 1250},          // Hungarian
    {1, "Tahoma", 1256},    // Arabic
    {1, {}, 1250},          // Serbian, Latin script
    {1, {}, 1252},          // Norwegian
    {1, {}, 1252},          // a free slot without texts
}};
