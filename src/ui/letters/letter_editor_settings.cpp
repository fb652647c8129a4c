/*
 * Carries the editor's settings, label text and text styles between the files in the settings
 * folder and the open dialog. Loading fills m_settings first and then sets the controls and the
 * document from it; saving goes the other way and collects the label panel's values before the
 * settings file is written. Both directions catch exceptions at the top and show one message.
 */
#include "compose/letter_document.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/ini_file.h"
#include "foundation/prompts.h"
#include "foundation/settings_folder.h"
#include "platform/folders.h"
#include "ui/letters/label_sheet_panel.h"
#include "ui/letters/letter_editor.h"
#include "ui/letters/letter_editor_private.h"
#include "ui/letters/word_processor.h"

#include <QAction>
#include <QFileInfo>

#include <exception>

// The letter editor's settings: section "TextEditor" of Settings.ini, the label text and the label sheets of the
// label editor, and the text styles.

void TdlgLetterEditor::LoadEditorSettings()
{
    try {
        const IniFile ini(GetSettingsIniFileName());
        m_settings = LoadLetterEditorSettings(ini);
        SetUseInches(m_settings.UseInches);
        SetZoom(m_settings.SelectedZoom);
        // setChecked() does not emit triggered, so these lines just set the ticks;
        // UpdateViewOptions() is called at the end, when the settings and the document are in
        // place.
        Action("actShowRulers").setChecked(m_settings.ShowRuler);
        Action("actShowSpecialChars").setChecked(m_settings.ShowSpecialChars);
        Action("actShowMargins").setChecked(m_settings.ShowMargins);
        Action("actShowFoldLine").setChecked(m_settings.ShowFoldLine);
        Action("actAlwaysShowTemplate")
            .setText(m_settings.AutoLoadTemplate ? "Auto-Load Template: Always" : "Auto-Load Template: Never");
        LetterDocument& letter = ui->wpEditor->Letter();
        if (m_state.Labels) {
            letter.Clear();
            const QString labelText = GetSettingsFilePath(kLabelTemplateFile);
            QString error;
            if (!QFileInfo::exists(labelText) || !letter.LoadFromFile(labelText, &error))
                NewLabelTemplate();
            // The label text is the editor's own file, not one the user opened.
            letter.FileName.clear();
            ui->panel->Load(m_settings.UseInches, m_settings.SelectedLabel, m_settings.ReturnAddress);
        } else if (m_settings.AutoLoadTemplate && letter.IsEmpty()) {
            // The template is loaded just into an empty letter, so a text that is already in the
            // editor is not replaced. A missing template is no error here.
            LoadLetterTemplate();
        }
        LoadTextStyles();
        UpdateViewOptions();
    } catch (const std::exception& error) {
        ShowError("An error was encountered loading your settings: " + ErrorText(error));
    }
}

void TdlgLetterEditor::SaveEditorSettings()
{
    try {
        if (m_state.Labels) {
            ui->panel->Save();
            const QString labelText = GetSettingsFilePath(kLabelTemplateFile);
            // A failure here throws before the settings file and the styles are written, so those
            // keep their former content.
            if (!SaveFileText(labelText, ui->wpEditor->Letter().ToRtf()))
                throw EError("Unable to write " + labelText);
            m_settings.ReturnAddress = ui->panel->ReturnText();
            m_settings.SelectedLabel = ui->panel->SelectedLabelName();
        }
        IniFile ini(GetSettingsIniFileName());
        SaveLetterEditorSettings(ini, m_settings, m_state.Labels);
        if (!ini.UpdateFile())
            throw EError("Unable to write " + ini.FileName());
        SaveTextStyles();
    } catch (const std::exception& error) {
        ShowError("An error was encountered saving your settings: " + ErrorText(error));
    }
}

void TdlgLetterEditor::LoadTextStyles()
{
    // The user's styles replace the shipped ones as a whole; the two files are not merged. If
    // neither exists, nothing is loaded, and a file that cannot be read is logged without a
    // message.
    const QString own = GetSettingsFilePath(kUserStylesFile);
    const QString shipped = SharedDataFolder() + kDefaultStylesFile;
    QString error;
    if (QFileInfo::exists(own))
        m_styles.Load(own, &error);
    else if (QFileInfo::exists(shipped))
        m_styles.Load(shipped, &error);
    if (!error.isEmpty())
        AddToDebugLog("LoadTextStyles", "%s", error);
    m_styles.MakeNormalDefault();
}

void TdlgLetterEditor::SaveTextStyles()
{
    QString error;
    // The exception is for SaveEditorSettings(), which shows it to the user.
    if (!m_styles.Save(GetSettingsFilePath(kUserStylesFile), &error))
        throw EError(error);
}
