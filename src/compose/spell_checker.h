#pragma once

#include "compose/spell_rules.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

// The spelling checker of the message editor, the letter editor and the SMS window. The dictionaries come from the
// settings folder, the program's shared files and the system's dictionary folders; the words that the user adds and
// the corrections that the user chose are kept in the settings folder and shared by every checker of the program.

/// The option bits of the checker's configuration, as Spell.ini stores them.
namespace SpellOption {
inline constexpr int LiveSpelling = 1;
inline constexpr int LiveCorrect = 2;
inline constexpr int IgnoreUpperCase = 4;     ///< "NASA"
inline constexpr int IgnoreWithNumbers = 8;   ///< "MP3"
inline constexpr int IgnoreInternet = 16;     ///< web and mail addresses
inline constexpr int IgnoreQuotedLines = 64;  ///< never offered, always off
inline constexpr int All =
    LiveSpelling | LiveCorrect | IgnoreUpperCase | IgnoreWithNumbers | IgnoreInternet | IgnoreQuotedLines;
inline constexpr int Defaults = LiveCorrect | IgnoreUpperCase | IgnoreWithNumbers | IgnoreInternet;
}  // namespace SpellOption

/// A dictionary that can be chosen: its language code ("en_US") and its two files.
struct SpellDictionaryFile {
    QString Language;
    QString AffixFile;
    QString WordFile;
};

/// What the checker reads and keeps.
struct SpellConfiguration {
    QString ConfigFile;             ///< Spell.ini; empty keeps everything in memory
    QStringList DictionaryFolders;  ///< searched in order; the first dictionary of a language counts
    QString LearningFile;           ///< the corrections the user chose, and the automatic ones
    QString UserWordsFile;          ///< the words the user added, one a line
    QString Language;               ///< empty: the system's language, else English, else the first there is
    int Options = SpellOption::Defaults;
    int AvailableOptions = SpellOption::All;  ///< the options that the options dialog offers

    bool Has(int option) const { return (Options & option) != 0; }
    void Set(int option, bool on);
    /// Reads the options and the language from ConfigFile; a missing file keeps what is set.
    void Load();
    bool Save() const;
};

/// The dictionaries of the program, loaded once and shared by every checker.
class SpellDictionaries {
public:
    SpellDictionaries();
    ~SpellDictionaries();

    /// Every dictionary found in the folders, by language, sorted.
    static QList<SpellDictionaryFile> Find(const QStringList& folders);

    /// The loaded dictionary of a language with the user's files; null when its files cannot be read.
    class Dictionary;
    Dictionary* Open(const SpellDictionaryFile& file, const QString& userWordsFile, const QString& learningFile);

private:
    QHash<QString, std::shared_ptr<Dictionary>> m_open;
};

/// One checker: its configuration, and what the user chose to ignore and change while it lives.
class SpellChecker {
public:
    SpellChecker();
    ~SpellChecker();

    /// The live states of the host's editor: marks while typing, and corrections while typing.
    bool LiveSpelling = false;
    bool LiveCorrect = false;

    SpellConfiguration& Configuration() { return m_config; }
    const SpellConfiguration& Configuration() const { return m_config; }
    /// Loads the configuration's dictionary, when it changed; false when no dictionary can be read.
    bool Open();
    bool IsOpen() const { return m_dictionary != nullptr; }
    QString Language() const { return m_language; }
    QList<SpellDictionaryFile> AvailableDictionaries() const;

    /// Rules that pass over parts of the text; the checker does not own them.
    void AddIgnoreRule(const TParserIgnoreBase* rule);

    /// Whether the word passes: ignored by the options, ignored for this checker's life, added by the user, or in the
    /// dictionary. Every word passes while no dictionary is open.
    bool IsCorrect(const QString& word) const;
    /// The learned corrections first, then the dictionary's suggestions.
    QStringList Suggestions(const QString& word) const;

    /// The first misspelt word from the position on; Length 0 when there is none.
    WordSpan NextMisspelling(QStringView text, int from) const;
    /// Every misspelt word of the text.
    QList<WordSpan> Misspellings(QStringView text) const;
    /// The correction that live correction puts in place of a word just typed; empty when there is none. It keeps
    /// the word's capital letter.
    QString AutoCorrection(const QString& word) const;

    /// Passes the word for as long as this checker lives.
    void IgnoreAll(const QString& word);
    /// Changes the word into the replacement wherever this checker meets it again, and learns the change so that it
    /// is suggested first and, as the user asked for it everywhere, corrected while typing.
    void ChangeAll(const QString& word, const QString& replacement);
    /// The replacement that ChangeAll set for the word; empty when none.
    QString ChangeAllReplacement(const QString& word) const;
    /// Learns a single change, so that the replacement is suggested first.
    void LearnChange(const QString& word, const QString& replacement);
    /// Adds the word to the user's words, for every checker of the program.
    bool AddWord(const QString& word);
    QStringList UserWords() const;
    bool RemoveUserWord(const QString& word);
    /// The corrections made while typing, as "word=correction".
    QStringList AutoCorrections() const;
    bool RemoveAutoCorrection(const QString& word);

private:
    QList<const TParserIgnoreBase*> Rules() const;

    SpellConfiguration m_config;
    SpellDictionaries::Dictionary* m_dictionary = nullptr;
    QString m_language;
    QString m_openedFiles;
    QList<const TParserIgnoreBase*> m_rules;
    std::unique_ptr<TSpellCheckIgnoreInternetAddress> m_internetRule;
    QSet<QString> m_ignored;
    QHash<QString, QString> m_changeAll;
};

/// The user's login name, which the checker's own files carry.
QString SpellUserName();
