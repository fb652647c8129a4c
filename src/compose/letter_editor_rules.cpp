/*
 * Turns the editor's stored settings, a chosen file name and a few counts into plain values and
 * texts, with no window involved. Settings pass through an IniFile that the caller supplies:
 * loading fills one structure for both modes, and saving puts back the shared keys and those of
 * the mode in use. The remaining functions keep no state, so their results depend on their
 * arguments alone, except for the default unit, which follows the locale.
 */
#include "compose/letter_editor_rules.h"

#include "compose/message_files.h"
#include "compose/word_files.h"
#include "foundation/file_masks.h"
#include "foundation/ini_file.h"
#include "foundation/text.h"

#include <QFileInfo>
#include <QLocale>

namespace {

constexpr char kSection[] = "TextEditor";

bool ReadBool(const IniFile& ini, const char* key, bool fallback)
{
    return TextToBoolDef(ini.ReadString(kSection, key), fallback);
}

void WriteBool(IniFile& ini, const char* key, bool value)
{
    ini.WriteString(kSection, key, BoolToText(value));
}

}  // namespace

const char* const kLetterRecipientListMasks = "*.csv;*.xls;*.xlsx;*.xlsm;*.xltx;*.xltm;*.mdb;*.odt;*.vtscript";

// Each description is paired with its masks by a bar, and semicolons part the masks. The recipient
// list masks are repeated here, so a change to kLetterRecipientListMasks has to be made in this
// text too.
const char* const kLetterOpenFilter =
    "All Supported Formats|*.rtf;*.doc;*.docx;*.html;*.htm;*.mht;*.txt;*.msg|Recipient Lists (*.xls, *.xlsx, *.csv, "
    "*.mdb)|*.csv;*.xls;*.xlsx;*.xlsm;*.xltx;*.xltm;*.mdb;*.odt;*.vtscript|Rich Text Files "
    "(*.rtf)|*.rtf|Word Documents (*.doc, *.docx)|*.doc;*.docx|HTML Files (*.html, *.mht)|*.html;*.htm;*.mht|Text "
    "Files (*.txt)|*.txt|Quorvane Messages (*.qvn)|*.qvn|Outlook Messages (*.msg)|*.msg|All Files (*.*)|*.*";

const char* const kLetterSaveFilter = "Rich Text File (*.rtf)|*.rtf|HTML File (*.html)|*.html|Text File (*.txt)|*.txt";

bool DefaultUseInches()
{
    const QLocale locale;
    // Both parts must match: English with the United Kingdom as territory gives centimetres.
    return locale.language() == QLocale::English && locale.territory() == QLocale::UnitedStates;
}

LetterEditorSettings LoadLetterEditorSettings(const IniFile& ini)
{
    // The fallbacks below repeat the structure's own defaults, except for UseInches, which follows
    // the locale; change a default in both places.
    LetterEditorSettings settings;
    settings.UseInches = ReadBool(ini, "UseInches", DefaultUseInches());
    settings.ShowRuler = ReadBool(ini, "ShowRuler", true);
    settings.ShowSpecialChars = ReadBool(ini, "ShowSpecialChars", false);
    settings.ShowMargins = ReadBool(ini, "ShowMargins", false);
    settings.SelectedZoom = TextToIntDef(ini.ReadString(kSection, "SelectedZoom"), 100);
    settings.ShowFoldLine = ReadBool(ini, "ShowFoldLine", false);
    settings.AutoLoadTemplate = ReadBool(ini, "AutoLoadTemplate", true);
    settings.ReturnAddress = ini.ReadString(kSection, "ReturnAddress");
    settings.SelectedLabel = ini.ReadString(kSection, "SelectedLabel");
    return settings;
}

void SaveLetterEditorSettings(IniFile& ini, const LetterEditorSettings& settings, bool labels)
{
    WriteBool(ini, "UseInches", settings.UseInches);
    WriteBool(ini, "ShowRuler", settings.ShowRuler);
    WriteBool(ini, "ShowSpecialChars", settings.ShowSpecialChars);
    WriteBool(ini, "ShowMargins", settings.ShowMargins);
    ini.WriteString(kSection, "SelectedZoom", QString::number(settings.SelectedZoom));
    // The other mode's keys are left as they are in the file, so values loaded earlier cannot
    // overwrite them.
    if (labels) {
        ini.WriteString(kSection, "ReturnAddress", settings.ReturnAddress);
        ini.WriteString(kSection, "SelectedLabel", settings.SelectedLabel);
    } else {
        WriteBool(ini, "ShowFoldLine", settings.ShowFoldLine);
        WriteBool(ini, "AutoLoadTemplate", settings.AutoLoadTemplate);
    }
}

LetterFileKind LetterFileKindOf(const QString& fileName)
{
    // The recipient masks are tried first, so "*.odt" counts as a recipient list whatever the
    // later tests would say. Only the name is matched here, without its folder.
    if (MatchesFileMasks(QFileInfo(fileName).fileName(), SplitFileMasks(kLetterRecipientListMasks)))
        return LetterFileKind::RecipientList;
    if (IsWordFile(fileName))
        return LetterFileKind::WordDocument;
    if (IsQVNMessageFile(fileName))
        return LetterFileKind::MessageFile;
    return LetterFileKind::Document;
}

QString LetterRecipientStatusText(int count, bool estimated, int pages)
{
    const QString recipients = estimated ? QStringLiteral("Approx. %1 Recipients") : QStringLiteral("%1 Recipients");
    const QString printed =
        pages == 1 ? QStringLiteral(" (1 page)") : QStringLiteral(" (%1 pages)").arg(FormatThousands(pages));
    return recipients.arg(FormatThousands(count)) + printed;
}

int LetterPrintedPages(int recipients, int documentPages, bool labels, int labelsPerSheet)
{
    if (!labels)
        return recipients * documentPages;
    // Without a label count there is no sheet to fill, and the division below would fail on zero.
    if (labelsPerSheet <= 0)
        return 0;
    // Rounds up, as a partly filled sheet is printed too: 25 labels at 10 a sheet give 34 / 10 =
    // 3, and no recipients give 9 / 10 = 0.
    return (recipients + labelsPerSheet - 1) / labelsPerSheet;
}

QString LetterCaretStatusText(bool labels, int page, int pages, int line)
{
    if (labels)
        return QStringLiteral("Line %1").arg(line);
    return QStringLiteral("Page %1 of %2, Line %3").arg(page).arg(pages).arg(line);
}
