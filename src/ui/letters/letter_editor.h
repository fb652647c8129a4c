#pragma once

#include "compose/letter_editor_rules.h"
#include "compose/spell_checker.h"
#include "compose/spell_rules.h"
#include "compose/text_styles.h"
#include "ui/letters/letter_printing.h"

#include <QDialog>
#include <QHash>

#include <memory>

class LabelSheetPanel;
class QAction;
class QMenu;
class TdlgSendRecipients;
class TRecipientChooser;
class WordProcessor;

// TdlgLetterEditor, the window in which a postal letter or a sheet of address labels is written in rich text and
// printed once per recipient. Its parts, by concern: letter_editor.cpp builds the window, its ribbon and its mode and
// opens and closes it; letter_editor_settings.cpp loads and saves its settings; letter_editor_files.cpp opens and
// saves files, the templates and the recent letters; letter_editor_view.cpp holds the zoom, the units, the view
// switches, the status bar and the format controls; letter_editor_text.cpp the editing commands, personalization,
// spelling and find; letter_editor_pictures.cpp the picture menu and the insertions. Printing and the mail merge are
// LetterPrinting's, the label sheets the LabelSheetPanel's.
//
// Personalization is done with merge fields: each token or conditional-text block the user inserts becomes one merge
// field named by its text, which the print run fills for each recipient.
//
// Printing leaves the document's modified flag as it is: after a test print or a print of a selection the unsaved
// letter is still asked about on closing. Only the close that follows printing everything goes without a question,
// since what was printed is kept in the send log.

class TdlgLetterEditor : public QDialog {
public:
    explicit TdlgLetterEditor(QWidget* owner = nullptr);
    ~TdlgLetterEditor() override;

    /// Chooses letters or labels, once: loads the settings, shows or hides the label panel, sets the captions and
    /// leaves the document unmodified.
    void SetLabelMode(bool labels);
    bool IsLabelMode() const { return m_state.Labels; }

    WordProcessor& Editor() const;
    TdlgSendRecipients& Recipients() const { return *m_recipients; }
    TRecipientChooser& Chooser() const;
    /// The label panel; shown in label mode only.
    LabelSheetPanel& LabelPanel() const;
    LetterEditorState& State() { return m_state; }
    const LetterEditorSettings& Settings() const { return m_settings; }
    QAction& Action(const QString& name) const;
    bool HasAction(const QString& name) const { return m_actions.contains(name); }
    QMenu& PictureMenu() const;
    QMenu& PersonalizeMenu() const;
    /// The printing of this window's mode: its printer, its print range dialog, the merge.
    LetterPrinting& Printing();

    // Files and templates.

    /// The whole letter as RTF, and back; a text that is not RTF is refused with false.
    QString LetterText() const;
    bool SetLetterText(const QString& rtf);
    /// The open command's file, by the first of its rules that fits; false, after telling the user, when it could not
    /// be loaded.
    bool OpenFile(const QString& fileName);
    /// "Save": to the letter's file, asking for one when it has none; false when not saved.
    bool Save();
    /// "Save as...": asks for the file first.
    bool SaveAs();
    bool SaveToFile(const QString& fileName);
    void SaveAsDefaultTemplate();
    /// "Open Default Template": the letter template, or a new label text.
    void OpenDefaultTemplate();
    void ToggleAutoLoadTemplate();
    /// The letter template of the settings folder, else of the shipped files; false when there is none.
    bool LoadLetterTemplate();
    /// An empty label in Arial 10 that holds only the postal address.
    void NewLabelTemplate();
    /// The letter of a send-log row, by its place in the log's own order; a beep when there is none.
    void LoadLetterFromSendLog(qint64 record);
    /// The path of a shipped or settings template file, for the tests and the settings.
    static QString LetterTemplatePath();

    // The view.

    void SetZoom(int zoom);
    int Zoom() const { return m_settings.SelectedZoom; }
    void SetUseInches(bool inches);
    void UpdateViewOptions();

    // The status bar.

    void UpdateCountStatus();
    void UpdateCaretStatus();
    QString RecipientStatusText() const;
    QString CaretStatusText() const;

    // Editing.

    /// A merge field of that name at the caret; nothing for an empty name.
    void InsertPersonalization(const QString& token);
    /// The spelling check of the whole text; false when the user stopped it.
    bool CheckSpelling(bool showEndMessage);

    /// Asks about unsaved changes of a letter: false keeps the window open.
    bool PromptToSaveChanges();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Ui;

    // Building (letter_editor.cpp).
    QAction* AddAction(const char* name, const QString& caption, const char* icon, void (TdlgLetterEditor::*run)());
    QAction* AddToggle(const char* name, const QString& caption, const char* icon);
    void BuildActions();
    void BuildRibbon();
    void BuildApplicationMenu();
    void BuildStatusBar();
    void FillRecentLetters();
    void ApplyModeCaptions();
    void PrintLetters();
    void Preview();
    void ChooseRecipients();
    void RecipientCountChanged();

    // Settings (letter_editor_settings.cpp).
    void LoadEditorSettings();
    void SaveEditorSettings();
    void LoadTextStyles();
    void SaveTextStyles();

    // Files (letter_editor_files.cpp).
    void OpenClicked();
    bool OpenRecipientList(const QString& fileName);
    bool OpenWordDocument(const QString& fileName, QString& error);
    bool OpenMessageFile(const QString& fileName, QString& error);
    void DocumentLoaded();

    // The view (letter_editor_view.cpp).
    void BuildViewActions();
    void FillZoomMenu();
    void ToggleView();
    void UpdateFormatControls();
    void UpdateTableTab();
    void FontNameChosen(const QString& name);
    void FontSizeChosen(const QString& size);
    void FontColorChosen(const QColor& color);
    void LinkActivated(const QString& url);
    void PaintVisitedLinks();

    // Text (letter_editor_text.cpp).
    void BuildTextActions();
    void UpdateEditActions();
    void ToggleCharFormat(const QString& name);
    void ChangeFontSize(int delta);
    void SetAlignment(Qt::Alignment alignment);
    void ToggleList(bool numbered);
    void ChangeIndent(int delta);
    void FillPersonalizeMenu();
    int PersonalizationFieldSet(QStringList& fields) const;
    void PickField();
    void InsertConditionalText();
    void PersonalizationOptions();
    void FindClicked();
    void ReplaceClicked();
    void ConfigureSpelling();
    void ShowSpellingOptions();
    void RedrawSpellingMarks();
    void InsertTable();
    void TableCommand(const QString& name);

    // Pictures and insertions (letter_editor_pictures.cpp).
    void BuildPictureActions();
    void ShowPictureMenu(const QPoint& globalPosition, bool withSave);
    void TickPicturePlacement();
    void PlacePicture(const QString& name);
    void SavePictureToFile();
    void InsertImage();
    void ChooseBackground();
    void ShowHeadersAndFooters();
    void InsertSymbol();
    void PageSetup();
    void ParagraphDialog();
    void BulletsDialog();
    void TabsDialog();
    void BordersDialog();
    void StylesDialog();

    std::unique_ptr<Ui> ui;
    TdlgSendRecipients* m_recipients;
    QHash<QString, QAction*> m_actions;
    LetterEditorState m_state;
    LetterEditorSettings m_settings;
    std::unique_ptr<LetterPrinting> m_printing;
    bool m_modeSet = false;
    bool m_shown = false;
    bool m_personalizeMenuFilled = false;
    /// While the format controls follow the caret, their signals change nothing.
    bool m_followingCaret = false;
    /// The close that follows printing everything asks nothing.
    bool m_closeWithoutAsking = false;

    /// Declared before the checker, which points at it.
    TSpellCheckIgnorePersonalizationField m_tokens;
    SpellChecker m_checker;
    bool m_spellingConfigured = false;
    /// The named styles: the user's, else the shipped ones.
    TextStyleSheet m_styles;
};

/// Opens the letter editor, or the label editor, modally; a letter's text (RTF) is loaded into it when given.
void ShowLetterEditor(bool labels, const QString& letterText = {});
