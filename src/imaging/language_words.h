#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <array>
#include <cstdint>

// The library's own texts, one for every pair of language number and word index, and the routine that picks the word
// for the language in effect.
//
// The words are text files, one per language, one word a line and the line number (from 0) its index, so that a
// translator edits text and never code. They are built into the library as resources and read into the table once,
// on first use (or when the start-up calls FillLanguageWords). A line that a language has not translated yet holds
// the English text; an empty line is a word the language lacks.
//
// Every text is kept as UTF-8, whatever code page the language's row names: the code page stays in the font table
// for the callers that read it, and GetLanguageWord always converts from UTF-8. The two traditional Chinese rows,
// which differ only in the code page of their bytes, therefore read the same file.

/// Language numbers run from 0 (the system locale decides) to 26 (a free slot without texts).
inline constexpr int kLanguageCount = 27;
/// Word indices run from 0 to 430.
inline constexpr int kLanguageWordCount = 431;

/// The language numbers that have a name of their own here.
enum : std::uint8_t {
    kLanguageFromLocale = 0,
    kLanguageEnglish = 1,
    kLanguageGreek = 7,
    kLanguageChineseSimplified = 16,
    kLanguageChineseTraditional = 17,
    kLanguageChineseBig5 = 18,
    kLanguageFreeSlot = 26,
};

/// One language's texts, by word index.
using TPVLanguageWordRow = std::array<QByteArray, kLanguageWordCount>;
/// The texts of every language, by language number, then by word index.
using TPVLanguageWordTable = std::array<TPVLanguageWordRow, kLanguageCount>;

/// The word table, filled from the word files on the first call. Languages 0 and 26 stay empty.
TPVLanguageWordTable& LanguageWords();

/// Stores the text (UTF-8) at that language and index, replacing what was there. Language and index outside the
/// table are ignored.
void SetLanguageWord(std::uint8_t language, std::uint16_t index, const QByteArray& text);

/// Fills languages 1 to 25 from the word files, in order of language number, replacing what the table held.
void FillLanguageWords();

/// The word at the index in the language in effect: the `Language` of the global settings, or, when that is 0, the
/// language of the system locale as it was when the first word was asked for.
QString GetLanguageWord(std::uint16_t index);
/// The same, with the given system locale standing for the one at start-up.
QString GetLanguageWord(std::uint16_t index, const QLocale& systemLocale);

/// The language number for a locale: the table's languages by their name, Serbian, Croatian and Bosnian as one,
/// Chinese by its territory (Taiwan 18, China 16), English for every language not in the table. A Chinese locale of
/// any other territory gives 0: it has no row, and the word it asks for comes back empty.
std::uint8_t LanguageFromLocale(const QLocale& locale);

/// The font that a dialog takes for a language.
struct TPVLANGUAGECHARINFO {
    /// The character set of the dialog's font (1 = the default character set).
    std::int32_t CharSet;
    /// The face of the dialog's font; empty keeps the dialog's own face.
    QByteArray FontName;
    /// The Windows code page that suits the language's texts, for callers that encode them; the texts here are UTF-8.
    std::int32_t CodePage;
};

/// The font table, by language number. Row 0 is the one a caller takes when the setting follows the locale.
extern const std::array<TPVLANGUAGECHARINFO, kLanguageCount> LanguageCharInfo;
