/*
 * Checks words against Hunspell dictionaries and keeps the words and corrections that the user
 * adds. SpellChecker picks a dictionary by language in Open; until that succeeds, words pass as
 * correct. Loaded dictionaries belong to the shared SpellDictionaries, so checkers opened on the
 * same files see each other's added words, while ignored words and change-all pairs stay in one
 * checker. A text is cut into words under the ignore rules, and Hunspell is asked only about words
 * that the options, the ignored words and the user's words have not already passed.
 */
#include "compose/spell_checker.h"

#include "foundation/debug_log.h"
#include "foundation/file_names.h"
#include "foundation/ini_file.h"
#include "platform/folders.h"
#include "platform/program_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell/hunspell.hxx>

namespace {

constexpr auto kOptionsSection = "Spelling";
constexpr auto kLearnedSection = "Learned";
constexpr auto kAutoCorrectSection = "AutoCorrect";

// A file that cannot be opened gives the same empty list as an empty one. Trimming also takes off
// the carriage return of a Windows line end.
QStringList ReadLines(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // The mark is not white space, so trimmed() would leave it stuck to the first word.
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

bool WriteLines(const QString& fileName, const QStringList& lines)
{
    // QSaveFile replaces the old file only in commit(), so a failed write leaves the old list in
    // place. commit() also reports errors of the earlier writes, which are therefore not checked
    // one by one.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(lines.join(u'\n').toUtf8());
    if (!lines.isEmpty())
        file.write("\n");
    return file.commit();
}

/// The replacement with the capitals of the word it replaces.
QString WithCaseOf(const QString& word, const QString& replacement)
{
    if (word.isEmpty() || replacement.isEmpty())
        return replacement;
    // A single capital counts as a capitalised word, not as one all in capitals: "A" with "an"
    // gives "An", while "TEH" with "the" gives "THE".
    if (word.size() > 1 && word == word.toUpper())
        return replacement.toUpper();
    if (word[0].isUpper())
        return replacement[0].toUpper() + replacement.mid(1);
    // The replacement's own capitals survive a lower-case word: "london" with "London" stays
    // "London".
    return replacement;
}

bool HasLetter(const QString& word)
{
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); });
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------------

void SpellConfiguration::Set(int option, bool on)
{
    // Leaves the other bits alone: from the defaults, 30, switching on LiveSpelling (1) gives 31,
    // and switching off IgnoreUpperCase (4) gives 26.
    Options = on ? (Options | option) : (Options & ~option);
}

void SpellConfiguration::Load()
{
    if (ConfigFile.isEmpty() || !QFileInfo::exists(ConfigFile))
        return;
    const IniFile ini(ConfigFile);
    bool ok = false;
    const int options = ini.ReadString(kOptionsSection, "Options").toInt(&ok);
    // toInt gives 0 for a missing or malformed entry, which would switch off every option; the
    // current ones are kept instead.
    if (ok)
        Options = options;
    Language = ini.ReadString(kOptionsSection, "Language", Language);
}

bool SpellConfiguration::Save() const
{
    // Without a file the configuration lives in memory only, which counts as success.
    if (ConfigFile.isEmpty())
        return true;
    IniFile ini(ConfigFile);
    ini.WriteString(kOptionsSection, "Options", QString::number(Options));
    ini.WriteString(kOptionsSection, "Language", Language);
    return ini.UpdateFile();
}

// ---------------------------------------------------------------------------------------------------------------------

class SpellDictionaries::Dictionary {
public:
    Dictionary(const SpellDictionaryFile& file, const QString& userWordsFile, const QString& learningFile)
        : m_userWordsFile(userWordsFile), m_learning(learningFile)
    {
        m_hunspell = std::make_unique<Hunspell>(QFile::encodeName(file.AffixFile).constData(),
                                                QFile::encodeName(file.WordFile).constData());
        // Hunspell takes and returns bytes in the dictionary's own encoding. The converters must
        // be set before the user's words are added below, since Encode depends on them. UTF-8
        // steps in when Qt has no converter for the named encoding.
        const QByteArray encoding = m_hunspell->get_dic_encoding();
        m_encoder = QStringEncoder(encoding.constData());
        m_decoder = QStringDecoder(encoding.constData());
        if (!m_encoder.isValid() || !m_decoder.isValid()) {
            m_encoder = QStringEncoder(QStringConverter::Utf8);
            m_decoder = QStringDecoder(QStringConverter::Utf8);
        }
        for (const QString& word : ReadLines(userWordsFile)) {
            m_userWords.append(word);
            m_hunspell->add(Encode(word));
        }
        // Only the part before the underscore counts, so "en_US" and "en_GB" share
        // "en.autocorrect".
        const QString shipped = SharedDataFolder() + "spelling/" + file.Language.section(u'_', 0, 0) + ".autocorrect";
        for (const QString& line : ReadLines(shipped)) {
            const qsizetype equals = line.indexOf(u'=');
            // A line needs a key before the equals sign: "Teh = the" is stored as "teh" with
            // "the", while "=the" is dropped. Keys are in lower case because every look-up lowers
            // its word first.
            if (equals > 0 && !line.startsWith(u'#'))
                m_shippedCorrections.insert(line.left(equals).trimmed().toLower(), line.mid(equals + 1).trimmed());
        }
    }

    bool Spell(const QString& word) const
    {
        // The live marks check the whole text at every pause in typing: each word is looked up once.
        if (const auto known = m_known.constFind(word); known != m_known.cend())
            return *known;
        QString normal = word;
        // The typographic apostrophe is looked up as the plain one, so "don’t" is tested as
        // "don't". The cache keeps the word as typed, so the next look-up finds it without this
        // step.
        normal.replace(u'\u2019', u'\'');
        const bool correct = m_hunspell->spell(Encode(normal));
        // The cache is emptied as a whole when it has outgrown the limit; the answers are simply
        // worked out again.
        if (m_known.size() > kKnownWordsLimit)
            m_known.clear();
        m_known.insert(word, correct);
        return correct;
    }

    QStringList Suggest(const QString& word) const
    {
        QStringList list;
        for (const std::string& suggestion : m_hunspell->suggest(Encode(word)))
            list.append(Decode(suggestion));
        return list;
    }

    // A stored "foo" also covers "Foo" and "FOO", but a stored "Foo" does not cover "foo".
    bool IsUserWord(const QString& word) const
    {
        return m_userWords.contains(word) || m_userWords.contains(word.toLower());
    }

    bool AddUserWord(const QString& word)
    {
        if (!IsUserWord(word)) {
            m_userWords.append(word);
            m_hunspell->add(Encode(word));
            // The word, or another form of it, may be cached as wrong from an earlier check.
            m_known.clear();
        }
        // The whole list is written even when the word was already covered, so true means that the
        // list is on disk or that no file is set.
        return m_userWordsFile.isEmpty() || WriteLines(m_userWordsFile, m_userWords);
    }

    bool RemoveUserWord(const QString& word)
    {
        // The word must match the stored form exactly, capitals included; otherwise nothing
        // changes and nothing is written.
        if (!m_userWords.removeOne(word))
            return false;
        m_hunspell->remove(Encode(word));
        m_known.clear();
        return m_userWordsFile.isEmpty() || WriteLines(m_userWordsFile, m_userWords);
    }

    QStringList UserWords() const { return m_userWords; }

    QString Learned(const QString& word) const { return m_learning.ReadString(kLearnedSection, word.toLower()); }

    // The learned entry feeds the suggestions; only the second entry makes the correction happen
    // while typing.
    void Learn(const QString& word, const QString& replacement, bool autoCorrect)
    {
        m_learning.WriteString(kLearnedSection, word.toLower(), replacement);
        if (autoCorrect)
            m_learning.WriteString(kAutoCorrectSection, word.toLower(), replacement);
        Store();
    }

    QString AutoCorrection(const QString& word) const
    {
        const QString key = word.toLower();
        // Tests for the entry, not for a value: an empty entry of the user's must return empty
        // here instead of falling through to the shipped correction that it hides.
        if (m_learning.ValueExists(kAutoCorrectSection, key))
            return m_learning.ReadString(kAutoCorrectSection, key);
        return m_shippedCorrections.value(key);
    }

    QStringList AutoCorrections() const
    {
        // The user's entries go in second and so replace shipped ones with the same key. Empty
        // ones must take part in the merge to displace the shipped correction, and are left out
        // only when the lines are built. The map also sorts the result by word.
        QMap<QString, QString> all;
        for (auto it = m_shippedCorrections.cbegin(); it != m_shippedCorrections.cend(); ++it)
            all.insert(it.key(), it.value());
        for (const QString& line : m_learning.ReadSectionValues(kAutoCorrectSection)) {
            const qsizetype equals = line.indexOf(u'=');
            if (equals > 0)
                all.insert(line.left(equals), line.mid(equals + 1));
        }
        QStringList lines;
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            if (!it.value().isEmpty())
                lines.append(it.key() + u'=' + it.value());
        return lines;
    }

    bool RemoveAutoCorrection(const QString& word)
    {
        const QString key = word.toLower();
        // Empty means that there is no correction or that it is already hidden, so there is
        // nothing to remove.
        if (AutoCorrection(key).isEmpty())
            return false;
        // An empty entry of the user's own hides a shipped one.
        if (m_shippedCorrections.contains(key))
            m_learning.WriteString(kAutoCorrectSection, key, {});
        else
            m_learning.DeleteKey(kAutoCorrectSection, key);
        return Store();
    }

private:
    std::string Encode(const QString& text) const
    {
        // Converters carry state and their encode() is not const, so each call makes a fresh one;
        // the members only supply the encoding's name.
        const QByteArray bytes = QStringEncoder(m_encoder.name()).encode(text);
        return bytes.toStdString();
    }
    QString Decode(const std::string& text) const
    {
        return QStringDecoder(m_decoder.name()).decode(QByteArrayView(text.data(), qsizetype(text.size())));
    }
    bool Store()
    {
        // No file name means that corrections are kept in memory only, which is not a failure.
        if (m_learning.FileName().isEmpty())
            return true;
        const bool stored = m_learning.UpdateFile();
        if (!stored)
            AddToDebugLog("SpellChecker", "Could not write %s", m_learning.FileName());
        return stored;
    }

    static constexpr int kKnownWordsLimit = 200000;

    std::unique_ptr<Hunspell> m_hunspell;
    // Answers by word as typed, filled from the const Spell. Whatever changes Hunspell's words
    // must clear it, or old answers live on.
    mutable QHash<QString, bool> m_known;
    QStringEncoder m_encoder;
    QStringDecoder m_decoder;
    QString m_userWordsFile;
    QStringList m_userWords;
    IniFile m_learning;
    QHash<QString, QString> m_shippedCorrections;
};

SpellDictionaries::SpellDictionaries() = default;
SpellDictionaries::~SpellDictionaries() = default;

QList<SpellDictionaryFile> SpellDictionaries::Find(const QStringList& folders)
{
    QMap<QString, SpellDictionaryFile> found;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QFileInfo& affix : dir.entryInfoList({"*.aff"}, QDir::Files, QDir::Name)) {
            const QString language = affix.completeBaseName();
            const QString words = affix.absolutePath() + u'/' + language + ".dic";
            // The first folder with a usable pair wins. An affix file without a readable word file
            // does not claim its language, so a later folder can still supply it.
            if (found.contains(language) || !QFileInfo(words).isReadable() || language.startsWith(u"hyph"))
                continue;
            found.insert(language, {language, affix.absoluteFilePath(), words});
        }
    }
    return found.values();
}

SpellDictionaries::Dictionary* SpellDictionaries::Open(const SpellDictionaryFile& file, const QString& userWordsFile,
                                                       const QString& learningFile)
{
    // The user's files are part of the key because their words and corrections are loaded into the
    // dictionary object.
    const QString key = file.AffixFile + u'|' + userWordsFile + u'|' + learningFile;
    // The look-up creates an empty entry, which stays null when the files cannot be read, so a
    // later call tries again. The map keeps ownership; callers get a plain pointer that is valid
    // as long as this object lives.
    std::shared_ptr<Dictionary>& open = m_open[key];
    if (!open && QFileInfo(file.AffixFile).isReadable() && QFileInfo(file.WordFile).isReadable()) {
        open = std::make_shared<Dictionary>(file, userWordsFile, learningFile);
        AddToDebugLog("SpellChecker", "Dictionary %s opened", file.WordFile);
    }
    return open.get();
}

// ---------------------------------------------------------------------------------------------------------------------

SpellChecker::SpellChecker() : m_internetRule(std::make_unique<TSpellCheckIgnoreInternetAddress>()) {}

SpellChecker::~SpellChecker() = default;

QList<SpellDictionaryFile> SpellChecker::AvailableDictionaries() const
{
    return SpellDictionaries::Find(m_config.DictionaryFolders);
}

bool SpellChecker::Open()
{
    const QList<SpellDictionaryFile> available = AvailableDictionaries();
    const SpellDictionaryFile* chosen = nullptr;
    // Tried in this order, without regard to case. With no language set, a German system and only
    // "en_GB" and "fr_FR" installed, the empty entry, "de_DE" and "en_US" find nothing and "en_GB"
    // is chosen.
    const QStringList wanted = {m_config.Language, QLocale().name(), "en_US", "en_GB"};
    for (const QString& language : wanted) {
        for (const SpellDictionaryFile& file : available)
            if (!language.isEmpty() && file.Language.compare(language, Qt::CaseInsensitive) == 0) {
                chosen = &file;
                break;
            }
        if (chosen)
            break;
    }
    if (!chosen && !available.isEmpty())
        chosen = &available.first();
    if (!chosen) {
        m_dictionary = nullptr;
        m_language.clear();
        AddToDebugLog("SpellChecker", "No dictionary in %s", m_config.DictionaryFolders.join(u';'));
        return false;
    }
    const QString files = chosen->AffixFile + u'|' + m_config.UserWordsFile + u'|' + m_config.LearningFile;
    // Changes made through Configuration() take effect only when Open is called again; the same
    // three files keep the current dictionary.
    if (m_dictionary && files == m_openedFiles)
        return true;
    m_dictionary = Instance<SpellDictionaries>().Open(*chosen, m_config.UserWordsFile, m_config.LearningFile);
    // The language actually opened, which can differ from the configured one after a fallback.
    m_language = m_dictionary ? chosen->Language : QString();
    m_openedFiles = m_dictionary ? files : QString();
    return m_dictionary != nullptr;
}

// Only the pointer is kept, so the rule must outlive the checker. Null and repeated rules are
// dropped.
void SpellChecker::AddIgnoreRule(const TParserIgnoreBase* rule)
{
    if (rule && !m_rules.contains(rule))
        m_rules.append(rule);
}

QList<const TParserIgnoreBase*> SpellChecker::Rules() const
{
    QList<const TParserIgnoreBase*> rules = m_rules;
    // Added on each call rather than stored, so switching the option works from the next scan on.
    if (m_config.Has(SpellOption::IgnoreInternet))
        rules.append(m_internetRule.get());
    return rules;
}

bool SpellChecker::IsCorrect(const QString& word) const
{
    // Numbers and signs without a letter, such as "2024", are not words to check.
    if (!m_dictionary || word.isEmpty() || !HasLetter(word))
        return true;
    const bool hasDigit = std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
    if (hasDigit && m_config.Has(SpellOption::IgnoreWithNumbers))
        return true;
    // A lone capital is not taken for an abbreviation and goes on to the tests below.
    if (word.size() > 1 && word == word.toUpper() && m_config.Has(SpellOption::IgnoreUpperCase))
        return true;
    // Ignored words match exactly as typed, capitals included, unlike the user's words.
    if (m_ignored.contains(word) || m_dictionary->IsUserWord(word))
        return true;
    return m_dictionary->Spell(word);
}

QStringList SpellChecker::Suggestions(const QString& word) const
{
    if (!m_dictionary)
        return {};
    QStringList list;
    const QString learned = m_dictionary->Learned(word);
    // Learned corrections are stored under the lower-case word, so the capitals are put back:
    // "Teh" learned as "the" suggests "The". The loop below then skips Hunspell's own "The".
    if (!learned.isEmpty())
        list.append(WithCaseOf(word, learned));
    for (const QString& suggestion : m_dictionary->Suggest(word))
        if (!list.contains(suggestion))
            list.append(suggestion);
    return list;
}

WordSpan SpellChecker::NextMisspelling(QStringView text, int from) const
{
    const QList<const TParserIgnoreBase*> rules = Rules();
    for (;;) {
        const WordSpan word = NextWord(text, from, rules);
        if (word.Length == 0 || !IsCorrect(text.mid(word.Start, word.Length).toString()))
            return word;
        // Resumes behind the word that passed. Positions refer to the whole text, not to the rest
        // of it.
        from = word.Start + word.Length;
    }
}

QList<WordSpan> SpellChecker::Misspellings(QStringView text) const
{
    QList<WordSpan> wrong;
    if (!m_dictionary)
        return wrong;
    for (const WordSpan& word : WordsOf(text, 0, Rules()))
        if (!IsCorrect(text.mid(word.Start, word.Length).toString()))
            wrong.append(word);
    return wrong;
}

// Does not look at LiveCorrect; whether to correct at all is up to the caller.
QString SpellChecker::AutoCorrection(const QString& word) const
{
    if (!m_dictionary || word.isEmpty())
        return {};
    const QString correction = m_dictionary->AutoCorrection(word);
    return correction.isEmpty() ? QString() : WithCaseOf(word, correction);
}

void SpellChecker::IgnoreAll(const QString& word)
{
    m_ignored.insert(word);
}

void SpellChecker::ChangeAll(const QString& word, const QString& replacement)
{
    // This pair holds for the exact spelling and this checker only, while Learn stores it in lower
    // case for every checker on the same dictionary. An empty replacement is remembered here but
    // not learned, since an empty automatic entry would hide a shipped correction.
    m_changeAll.insert(word, replacement);
    if (m_dictionary && !replacement.isEmpty())
        m_dictionary->Learn(word, replacement, true);
}

QString SpellChecker::ChangeAllReplacement(const QString& word) const
{
    return m_changeAll.value(word);
}

void SpellChecker::LearnChange(const QString& word, const QString& replacement)
{
    if (m_dictionary && !replacement.isEmpty())
        m_dictionary->Learn(word, replacement, false);
}

bool SpellChecker::AddWord(const QString& word)
{
    // False also when the file could not be written, although the word then still counts in
    // memory.
    return m_dictionary && !word.isEmpty() && m_dictionary->AddUserWord(word);
}

QStringList SpellChecker::UserWords() const
{
    return m_dictionary ? m_dictionary->UserWords() : QStringList();
}

bool SpellChecker::RemoveUserWord(const QString& word)
{
    return m_dictionary && m_dictionary->RemoveUserWord(word);
}

QStringList SpellChecker::AutoCorrections() const
{
    return m_dictionary ? m_dictionary->AutoCorrections() : QStringList();
}

bool SpellChecker::RemoveAutoCorrection(const QString& word)
{
    return m_dictionary && m_dictionary->RemoveAutoCorrection(word);
}

QString SpellUserName()
{
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = QDir::home().dirName();
    name = CleanFileName(name, true);
    // Tested again after cleaning, which may leave nothing of the name.
    return name.isEmpty() ? QStringLiteral("User") : name;
}
