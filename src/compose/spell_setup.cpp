/*
 * Prepares a spelling checker and keeps its two live states in step with the editor settings and
 * the checker's configuration. ConfigureSpellChecker runs first and picks the direction: settings
 * to checker to configuration, or configuration to checker. The toggles start from the checker's
 * own state and copy it to both other places.
 */
#include "compose/spell_setup.h"

#include "compose/spell_checker.h"
#include "foundation/settings/editor_settings.h"
#include "foundation/settings_folder.h"
#include "platform/folders.h"
#include "platform/program_state.h"

#include <QStandardPaths>

namespace {

/// The folders that hold dictionaries: the user's settings folder, the program's shared files, and the system's.
QStringList DictionaryFolders()
{
    // These two are listed without a test that they exist; locateAll below adds only directories
    // that it finds, and nothing when there are none.
    QStringList folders = {GetSettingsFolder(), SharedDataFolder() + "spelling/"};
    for (const QString& name : {QStringLiteral("hunspell"), QStringLiteral("myspell/dicts"), QStringLiteral("myspell")})
        folders +=
            QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, name, QStandardPaths::LocateDirectory);
    return folders;
}

}  // namespace

void ConfigureSpellChecker(SpellChecker& checker, bool applySettings)
{
    SpellConfiguration& config = checker.Configuration();
    // The paths have to be set before Load and Open, which work from this configuration.
    config.ConfigFile = GetSettingsFilePath("Spell.ini");
    config.DictionaryFolders = DictionaryFolders();
    config.LearningFile = GetSettingsFilePath(SpellUserName() + "_sp.adl");
    config.UserWordsFile = GetSettingsFilePath(SpellUserName() + "_words.dic");
    config.Load();
    // Comes after Load, so that an option read from the file cannot bring it back. Clearing the
    // available option and switching off its value are separate steps.
    config.AvailableOptions &= ~SpellOption::IgnoreQuotedLines;
    config.Set(SpellOption::IgnoreQuotedLines, false);
    checker.Open();
    if (applySettings) {
        const TMessageEditorSettings& settings = Instance<TMessageEditorSettings>();
        checker.LiveCorrect = settings.UseLiveAutoCorrect;
        checker.LiveSpelling = settings.UseLiveSpellChecking;
        SaveLiveSpellingToConfig(checker);
    } else {
        // Relies on Load having run above; this branch saves nothing itself.
        LoadLiveSpellingFromConfig(checker);
    }
}

void LoadLiveSpellingFromConfig(SpellChecker& checker)
{
    const SpellConfiguration& config = checker.Configuration();
    checker.LiveSpelling = config.Has(SpellOption::LiveSpelling);
    checker.LiveCorrect = config.Has(SpellOption::LiveCorrect);
}

void SaveLiveSpellingToConfig(SpellChecker& checker)
{
    SpellConfiguration& config = checker.Configuration();
    config.Set(SpellOption::LiveSpelling, checker.LiveSpelling);
    config.Set(SpellOption::LiveCorrect, checker.LiveCorrect);
    config.Save();
}

void ToggleLiveSpelling(SpellChecker& checker)
{
    checker.LiveSpelling = !checker.LiveSpelling;
    Instance<TMessageEditorSettings>().UseLiveSpellChecking = checker.LiveSpelling;
    // Writes both live states, not only the changed one, and saves the configuration at once.
    SaveLiveSpellingToConfig(checker);
}

void ToggleLiveSpellCorrect(SpellChecker& checker)
{
    checker.LiveCorrect = !checker.LiveCorrect;
    Instance<TMessageEditorSettings>().UseLiveAutoCorrect = checker.LiveCorrect;
    SaveLiveSpellingToConfig(checker);
}
