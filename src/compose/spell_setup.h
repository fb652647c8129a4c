#pragma once

// How the program sets up the spelling checkers of its editors, and the live states that the editor settings and
// the checker's configuration share.

class SpellChecker;

/// Points the checker at Spell.ini, the dictionary folders and the user's own files in the settings folder, reads
/// the configuration and opens the dictionary. The option to ignore quoted lines is never offered and always off.
/// With applySettings, the live states come from the editor settings and are written into the configuration.
void ConfigureSpellChecker(SpellChecker& checker, bool applySettings);
/// The live states from the configuration's options.
void LoadLiveSpellingFromConfig(SpellChecker& checker);
/// The live states into the configuration's options, which are saved.
void SaveLiveSpellingToConfig(SpellChecker& checker);
/// Invert the live state, keep it in the editor settings and in the configuration.
void ToggleLiveSpelling(SpellChecker& checker);
void ToggleLiveSpellCorrect(SpellChecker& checker);
