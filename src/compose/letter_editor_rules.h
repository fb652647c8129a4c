#pragma once

#include <QString>

class IniFile;

// What the letter and label editor decides without its window: its settings in Settings.ini, the kinds of file its
// open command tells apart, and the texts of its status bar.

/// The editor's own settings, section "TextEditor" of Settings.ini. The letter keys and the label keys are written
/// only by the editor of that mode.
struct LetterEditorSettings {
    bool UseInches = false;
    bool ShowRuler = true;
    bool ShowSpecialChars = false;
    bool ShowMargins = false;
    /// 0 normal, 1 page width, 2 full page, any other value a percentage.
    int SelectedZoom = 100;
    // Letters.
    bool ShowFoldLine = false;
    bool AutoLoadTemplate = true;
    // Labels.
    QString ReturnAddress;
    QString SelectedLabel;
};

/// Inches when the user's locale is US English, centimetres anywhere else: the unit of a missing or unreadable
/// "UseInches".
bool DefaultUseInches();

LetterEditorSettings LoadLetterEditorSettings(const IniFile& ini);
/// Writes the keys of both modes, or of the one mode, into the file held in memory.
void SaveLetterEditorSettings(IniFile& ini, const LetterEditorSettings& settings, bool labels);

/// The template files: the letter's, and the label text that every close of the label editor writes.
inline constexpr char kLetterTemplateFile[] = "LetterTemplate.rtf";
inline constexpr char kLabelTemplateFile[] = "LabelTemplate.rtf";
/// The user's text styles, written on every close, and the shipped ones used while the user has none.
inline constexpr char kUserStylesFile[] = "UserStyles.vtcss";
inline constexpr char kDefaultStylesFile[] = "DefaultStyles.vtcss";

/// How the open command treats a file, by the first rule that fits.
enum class LetterFileKind { RecipientList, WordDocument, MessageFile, Document };
LetterFileKind LetterFileKindOf(const QString& fileName);

/// The open dialog's filter, and the recipient lists among it.
extern const char* const kLetterOpenFilter;
extern const char* const kLetterRecipientListMasks;
extern const char* const kLetterSaveFilter;

/// The status bar's recipients: "12 Recipients (3 pages)", "Approx. 1,200 Recipients (1,200 pages)".
QString LetterRecipientStatusText(int count, bool estimated, int pages);
/// The pages that the recipients print on: a letter each, or as many sheets as their labels fill.
int LetterPrintedPages(int recipients, int documentPages, bool labels, int labelsPerSheet);
/// The caret's place: "Page 1 of 2, Line 4" for letters, "Line 4" for labels.
QString LetterCaretStatusText(bool labels, int page, int pages, int line);
