/*
 * Connects the editing commands to the letter's text: formats, lists, merge fields, find, tables
 * and spelling. BuildTextActions() creates the actions and ties them to the methods below, which
 * work on the editor's current cursor and then refresh the controls where the format or the table
 * may have changed. The routes that insert a field or conditional text meet in
 * InsertPersonalization(). The spelling commands share m_checker, whose flags decide whether marks
 * are drawn and whether eventFilter() corrects a word as it is typed.
 */
#include "compose/letter_document.h"
#include "compose/spell_setup.h"
#include "foundation/prompts.h"
#include "foundation/settings/editor_settings.h"
#include "platform/program_state.h"
#include "ui/controls/help_viewer.h"
#include "ui/editor/conditional_text_dialog.h"
#include "ui/editor/personalization_field_dialog.h"
#include "ui/editor/personalization_field_menu.h"
#include "ui/editor/personalization_options_dialog.h"
#include "ui/editor/spelling_dialog.h"
#include "ui/editor/spelling_options_dialog.h"
#include "ui/editor/typed_words.h"
#include "ui/letters/letter_editor.h"
#include "ui/letters/letter_editor_private.h"
#include "ui/letters/word_processor.h"
#include "ui/letters/word_processor_dialogs.h"
#include "ui/sending/send_recipients_dialog.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QTextTable>
#include <QTimer>

// The letter editor's text: the editing commands, personalization by merge fields, find, tables and spelling.

namespace {

/// The personalization field sets: the list's fields, a recipients file's columns.
constexpr int kLetterFields = 3;
// Both set numbers are narrowed to quint8 by the callers, so a new one must stay below 256.
constexpr int kLetterFileFields = 33;
/// The indent of one step, in the document's units (pixels at 100 %).
constexpr qreal kIndentStep = 36;

/// The spelling check's walk through the letter. Positions are the document's: a merge field's markers are one
/// character each, which separates them from the words around them.
class LetterSpellingTarget : public SpellCheckTarget {
public:
    // The target holds a reference, so the editor must outlive it; CheckSpelling() keeps it on the
    // stack for one run.
    explicit LetterSpellingTarget(QTextEdit& edit) : m_edit(edit) {}

    // The text is read anew at each call, since a replacement of another length moves everything
    // after it.
    QString Text() override { return m_edit.document()->toPlainText(); }

    void Select(int start, int length) override
    {
        QTextCursor cursor(m_edit.document());
        cursor.setPosition(start);
        // KeepAnchor leaves the anchor at start and moves just the position: start 6 and length 5
        // select positions 6 to 11.
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        m_edit.setTextCursor(cursor);
        m_edit.ensureCursorVisible();
    }

    void Replace(int start, int length, const QString& text) override
    {
        // A cursor of its own does the work, so the replacement does not depend on what is
        // selected in the editor. Inserting over a selection removes the selected word first.
        QTextCursor cursor(m_edit.document());
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        cursor.insertText(text);
    }

private:
    QTextEdit& m_edit;
};

}  // namespace

void TdlgLetterEditor::BuildTextActions()
{
    WordProcessor* text = ui->wpEditor;
    // The editor's own keys (Ctrl+X, C, V, Z, Y, A) do these while it has the focus.
    AddAction("actCut", "Cut", "edit-cut", nullptr);
    connect(&Action("actCut"), &QAction::triggered, text, &QTextEdit::cut);
    AddAction("actCopy", "Copy", "edit-copy", nullptr);
    connect(&Action("actCopy"), &QAction::triggered, text, &QTextEdit::copy);
    AddAction("actPaste", "Paste", "edit-paste", nullptr);
    connect(&Action("actPaste"), &QAction::triggered, text, &QTextEdit::paste);
    AddAction("actUndo", "Undo", "edit-undo", nullptr);
    connect(&Action("actUndo"), &QAction::triggered, text, &QTextEdit::undo);
    AddAction("actRedo", "Redo", "edit-redo", nullptr);
    connect(&Action("actRedo"), &QAction::triggered, text, &QTextEdit::redo);
    // The signals carry different arguments or none, so they serve just as triggers;
    // UpdateEditActions() reads the whole state again each time.
    connect(text, &QTextEdit::copyAvailable, this, &TdlgLetterEditor::UpdateEditActions);
    connect(text, &QTextEdit::undoAvailable, this, &TdlgLetterEditor::UpdateEditActions);
    connect(text, &QTextEdit::redoAvailable, this, &TdlgLetterEditor::UpdateEditActions);
    connect(text, &QTextEdit::selectionChanged, this, &TdlgLetterEditor::UpdateEditActions);
    // The clipboard changes from outside the editor too, and Paste must follow it. With the dialog
    // as receiver, the connection ends when the dialog is destroyed.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TdlgLetterEditor::UpdateEditActions);

    for (const auto& [name, caption, icon, keys] :
         {std::tuple{"actBold", "Bold", "format-text-bold", "Ctrl+B"},
          std::tuple{"actItalic", "Italic", "format-text-italic", "Ctrl+I"},
          std::tuple{"actUnderline", "Underline", "format-text-underline", "Ctrl+U"}}) {
        QAction* action = AddToggle(name, caption, icon);
        action->setShortcut(QKeySequence(keys));
        // The lambda takes its own copy of the name, because the loop variables are gone by the
        // time the action is triggered.
        const QString actionName = name;
        connect(action, &QAction::triggered, this, [this, actionName] { ToggleCharFormat(actionName); });
    }
    AddAction("actFontGrow", "Grow Font", "format-font-size-more", nullptr)->setShortcut(QKeySequence("Ctrl+]"));
    connect(&Action("actFontGrow"), &QAction::triggered, this, [this] { ChangeFontSize(1); });
    AddAction("actFontShrink", "Shrink Font", "format-font-size-less", nullptr)->setShortcut(QKeySequence("Ctrl+["));
    connect(&Action("actFontShrink"), &QAction::triggered, this, [this] { ChangeFontSize(-1); });

    // The group is exclusive, so one alignment at a time is ticked.
    auto* alignments = new QActionGroup(this);
    for (const auto& [name, caption, icon, alignment] :
         {std::tuple{"actAlignLeft", "Align Left", "format-justify-left", Qt::Alignment(Qt::AlignLeft)},
          std::tuple{"actAlignCenter", "Center", "format-justify-center", Qt::Alignment(Qt::AlignHCenter)},
          std::tuple{"actAlignRight", "Align Right", "format-justify-right", Qt::Alignment(Qt::AlignRight)},
          std::tuple{"actAlignJustify", "Justify", "format-justify-fill", Qt::Alignment(Qt::AlignJustify)}}) {
        QAction* action = AddToggle(name, caption, icon);
        alignments->addAction(action);
        const Qt::Alignment chosen = alignment;
        connect(action, &QAction::triggered, this, [this, chosen] { SetAlignment(chosen); });
    }
    AddToggle("actBullets", "Bullets", "format-list-unordered");
    connect(&Action("actBullets"), &QAction::triggered, this, [this] { ToggleList(false); });
    AddToggle("actNumbering", "Numbering", "format-list-ordered");
    connect(&Action("actNumbering"), &QAction::triggered, this, [this] { ToggleList(true); });
    AddAction("actIndent", "Indent", "format-indent-more", nullptr)->setToolTip("Increase Indent");
    connect(&Action("actIndent"), &QAction::triggered, this, [this] { ChangeIndent(1); });
    AddAction("actOutdent", "Outdent", "format-indent-less", nullptr)->setToolTip("Decrease Indent");
    connect(&Action("actOutdent"), &QAction::triggered, this, [this] { ChangeIndent(-1); });
    AddAction("actParagraph", "Paragraph...", "format-justify-left", &TdlgLetterEditor::ParagraphDialog);
    AddAction("actBulletsDialog", "Bullets and Numbering...", "format-list-unordered",
              &TdlgLetterEditor::BulletsDialog);
    AddAction("actTabs", "Tabs...", "format-indent-more", &TdlgLetterEditor::TabsDialog);
    AddAction("actBorders", "Paragraph Borders...", "format-border-set-all", &TdlgLetterEditor::BordersDialog);
    AddAction("actStyles", "Styles...", "format-text-code", &TdlgLetterEditor::StylesDialog);

    ui->popPersonalize = new QMenu(this);
    ui->popPersonalize->setObjectName("popPersonalize");
    // The fields depend on the chosen recipients, so the menu stays empty until it is first
    // opened.
    connect(ui->popPersonalize, &QMenu::aboutToShow, this, &TdlgLetterEditor::FillPersonalizeMenu);
    AddAction("actPersonalize", "Personalize", "user-identity", &TdlgLetterEditor::PickField);
    AddAction("actCustomText", "Custom Text", "code-context", &TdlgLetterEditor::InsertConditionalText);
    AddAction("actPersonalizationOptions", "Options", "configure", &TdlgLetterEditor::PersonalizationOptions);
    AddAction("actPersonalizationHelp", "Help", "help-contents", nullptr);
    connect(&Action("actPersonalizationHelp"), &QAction::triggered, this,
            [this] { ShowHelpTopic(this, "index11.htm"); });

    AddAction("actFind", "Find", "edit-find", &TdlgLetterEditor::FindClicked)->setShortcut(QKeySequence::Find);
    AddAction("actReplace", "Replace", "edit-find-replace", &TdlgLetterEditor::ReplaceClicked)
        ->setShortcut(QKeySequence("Ctrl+H"));

    AddAction("actSpelling", "Spelling", "tools-check-spelling", nullptr)->setShortcut(QKeySequence(Qt::Key_F7));
    connect(&Action("actSpelling"), &QAction::triggered, this, [this] { CheckSpelling(true); });
    AddToggle("actLiveSpelling", "Live Spell Checking", "tools-check-spelling");
    connect(&Action("actLiveSpelling"), &QAction::triggered, this, [this] {
        ToggleLiveSpelling(m_checker);
        // The checker's flag is what counts. A click has already flipped the action's own tick, so
        // the tick is set again from the flag after the toggle and the two cannot drift apart.
        Action("actLiveSpelling").setChecked(m_checker.LiveSpelling);
        RedrawSpellingMarks();
    });
    AddToggle("actAutoCorrect", "Auto-Correct Text", "tools-check-spelling");
    connect(&Action("actAutoCorrect"), &QAction::triggered, this, [this] {
        ToggleLiveSpellCorrect(m_checker);
        Action("actAutoCorrect").setChecked(m_checker.LiveCorrect);
    });
    AddAction("actSpellingOptions", "Spelling Options...", "configure", &TdlgLetterEditor::ShowSpellingOptions);

    AddAction("actInsertTable", "Table", "insert-table", &TdlgLetterEditor::InsertTable);
    for (const auto& [name, caption, icon] :
         {std::tuple{"actTableInsertRowAbove", "Insert Row Above", "edit-table-insert-row-above"},
          std::tuple{"actTableInsertRowBelow", "Insert Row Below", "edit-table-insert-row-below"},
          std::tuple{"actTableInsertColumnLeft", "Insert Column Left", "edit-table-insert-column-left"},
          std::tuple{"actTableInsertColumnRight", "Insert Column Right", "edit-table-insert-column-right"},
          std::tuple{"actTableDeleteRow", "Delete Row", "edit-table-delete-row"},
          std::tuple{"actTableDeleteColumn", "Delete Column", "edit-table-delete-column"},
          std::tuple{"actTableMergeCells", "Merge Cells", "edit-table-cell-merge"},
          std::tuple{"actTableSplitCell", "Split Cell", "edit-table-cell-split"},
          std::tuple{"actTableDelete", "Delete Table", "edit-delete"},
          std::tuple{"actTableProperties", "Table Properties...", "configure"}}) {
        // The action's name is also the command: TableCommand() compares it with the same strings,
        // so a renamed action has to be renamed there too.
        const QString actionName = name;
        AddAction(name, caption, icon, nullptr);
        connect(&Action(name), &QAction::triggered, this, [this, actionName] { TableCommand(actionName); });
    }
    // No signal has arrived yet at this point, so the first state is set by hand.
    UpdateEditActions();
}

void TdlgLetterEditor::UpdateEditActions()
{
    const WordProcessor& editor = *ui->wpEditor;
    const bool selected = editor.textCursor().hasSelection();
    Action("actCut").setEnabled(selected);
    Action("actCopy").setEnabled(selected);
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    // The clipboard may have no data object at all, hence the null test before its content is
    // asked for.
    Action("actPaste").setEnabled(clipboard && (clipboard->hasText() || clipboard->hasImage()));
    Action("actUndo").setEnabled(editor.document()->isUndoAvailable());
    Action("actRedo").setEnabled(editor.document()->isRedoAvailable());
}

// Character and paragraph formats

void TdlgLetterEditor::ToggleCharFormat(const QString& name)
{
    // The new format holds a single property, and merging changes that one alone, so font, size
    // and colour of the selection stay. The state at the caret decides the direction for the whole
    // selection.
    WordProcessor& editor = *ui->wpEditor;
    const QTextCharFormat current = editor.currentCharFormat();
    QTextCharFormat format;
    // Weights above Bold count as bold as well, so a Black font goes back to Normal instead of
    // down to Bold.
    if (name == u"actBold")
        format.setFontWeight(current.fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
    else if (name == u"actItalic")
        format.setFontItalic(!current.fontItalic());
    else
        format.setFontUnderline(!current.fontUnderline());
    editor.mergeCurrentCharFormat(format);
    UpdateFormatControls();
}

void TdlgLetterEditor::ChangeFontSize(int delta)
{
    WordProcessor& editor = *ui->wpEditor;
    const QTextCharFormat current = editor.currentCharFormat();
    // A point size of 0 means that the text sets none, and the document's default then is the
    // starting point. With a default of 10, growing gives 11.
    const double points =
        current.fontPointSize() > 0 ? current.fontPointSize() : editor.document()->defaultFont().pointSizeF();
    QTextCharFormat format;
    // The size does not fall below 1 point: shrinking 1.5 gives 1, and shrinking 1 leaves it at 1.
    // A selection of mixed sizes ends up with one size, counted from the format at the caret.
    format.setFontPointSize(qMax(1.0, points + delta));
    editor.mergeCurrentCharFormat(format);
    UpdateFormatControls();
}

void TdlgLetterEditor::SetAlignment(Qt::Alignment alignment)
{
    // AlignAbsolute keeps left as left and right as right in a right-to-left paragraph too, where
    // Qt would otherwise swap them.
    ui->wpEditor->setAlignment(alignment | Qt::AlignAbsolute);
    UpdateFormatControls();
}

// Works in three ways: a list of the same kind is left, a list of the other kind changes its
// style, and text outside a list starts a new one.
void TdlgLetterEditor::ToggleList(bool numbered)
{
    QTextCursor cursor = ui->wpEditor->textCursor();
    QTextList* list = cursor.currentList();
    const QTextListFormat::Style style = numbered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc;
    // The edit block joins the changes into one step, so a single Undo takes them back.
    cursor.beginEditBlock();
    if (list && list->format().style() == style) {
        // The same kind again takes the paragraphs out of the list.
        for (int i = list->count() - 1; i >= 0; --i) {
            // The loop runs from the end because removing a paragraph moves the later ones down by
            // one index; going forward would skip some.
            const QTextBlock block = list->item(i);
            // Without a selection just the caret's paragraph leaves the list. With one, the
            // paragraphs that it touches do: for a selection from 10 to 20, a block at 5 with
            // length 6 ends at 11 and counts, while a block at 4 with length 6 ends at 10 and does
            // not.
            if (!cursor.hasSelection() ? block == cursor.block()
                                       : block.position() + block.length() > cursor.selectionStart() &&
                                             block.position() <= cursor.selectionEnd()) {
                list->remove(block);
                QTextCursor blockCursor(block);
                // The format must be read after remove(), since a block's format also carries its
                // list membership, and writing back an earlier copy would put the paragraph into
                // the list again. The indent is cleared because Qt passes the list's indent on to
                // a removed paragraph.
                QTextBlockFormat format = block.blockFormat();
                format.setIndent(0);
                blockCursor.setBlockFormat(format);
            }
        }
    } else if (list) {
        // The style belongs to the list, so all its paragraphs change, including those outside the
        // selection.
        QTextListFormat format = list->format();
        format.setStyle(style);
        list->setFormat(format);
    } else {
        QTextListFormat format;
        format.setStyle(style);
        cursor.createList(format);
    }
    cursor.endEditBlock();
    UpdateFormatControls();
}

// In a list the step changes the indent level of the whole list; elsewhere it changes the left
// margin of the selected paragraphs.
void TdlgLetterEditor::ChangeIndent(int delta)
{
    QTextCursor cursor = ui->wpEditor->textCursor();
    if (QTextList* list = cursor.currentList()) {
        QTextListFormat format = list->format();
        // Level 1 is the lowest for a list, so a decrease there has no effect.
        format.setIndent(qMax(1, format.indent() + delta));
        list->setFormat(format);
        return;
    }
    QTextBlockFormat format;
    // A step is 36 units and the margin does not go below 0: from 36 one step back gives 0, and
    // another stays at 0. The margin is counted from the caret's paragraph, and the merge gives
    // that same value to every selected paragraph while leaving their other properties.
    format.setLeftMargin(qMax<qreal>(0, cursor.blockFormat().leftMargin() + delta * kIndentStep));
    cursor.mergeBlockFormat(format);
}

// Personalization

int TdlgLetterEditor::PersonalizationFieldSet(QStringList& fields) const
{
    // The list is emptied first, so it holds names only when a recipients file is the chosen
    // source and is loaded. Otherwise the caller gets the other set with an empty list, whatever
    // it passed in.
    fields.clear();
    const TRecipientChooser& chooser = Chooser();
    if (chooser.GetRecipientMode() == RecipientChoice::File && chooser.File && chooser.File->FileLoaded()) {
        fields = chooser.File->ColumnNames();
        return kLetterFileFields;
    }
    return kLetterFields;
}

void TdlgLetterEditor::FillPersonalizeMenu()
{
    if (m_personalizeMenuFilled)
        return;
    // The flag keeps the entries from being added again at each opening. The menu therefore shows
    // the fields of the moment it was filled, until the flag is cleared.
    m_personalizeMenuFilled = true;
    QStringList fields;
    const int fieldSet = PersonalizationFieldSet(fields);
    BuildPersonalizationFieldMenu(*ui->popPersonalize,
                                  {.Flags = quint8(fieldSet),
                                   .Fields = fields,
                                   .ShowConditional = true,
                                   .OnCommand =
                                       [this](int tag) {
                                           if (tag == PersonalizationMenuCommand::ConditionalText)
                                               InsertConditionalText();
                                           else
                                               PickField();
                                       },
                                   .OnField = [this](const QString& token) { InsertPersonalization(token); }});
}

// An empty token is ignored, so a picker that returns nothing neither changes the letter nor marks
// it as personalized. The focus goes back to the text so that typing can go on after the field.
void TdlgLetterEditor::InsertPersonalization(const QString& token)
{
    if (token.isEmpty())
        return;
    ui->wpEditor->InsertMergeField(token);
    m_state.HasPersonalization = true;
    ui->wpEditor->setFocus();
}

void TdlgLetterEditor::PickField()
{
    QStringList fields;
    const int fieldSet = PersonalizationFieldSet(fields);
    QString token;
    if (SelectPersonalizationField(this, quint8(fieldSet), token, fields))
        InsertPersonalization(token);
}

void TdlgLetterEditor::InsertConditionalText()
{
    QStringList fields;
    const int fieldSet = PersonalizationFieldSet(fields);
    QString text;
    if (PromptForConditionalText(this, quint8(fieldSet), fields, text))
        InsertPersonalization(text);
}

void TdlgLetterEditor::PersonalizationOptions()
{
    // The fields are collected before the dialog opens, so that UsedFields is read after that
    // step. The column names are not needed here; the list just receives the output of
    // PersonalizationFieldSet().
    Printing().CollectLetterFields();
    QStringList fields;
    ShowPersonalizationOptions(this, m_state.UsedFields.join("\r\n"), (PersonalizationFieldSet(fields) & 1) != 0);
}

// Find

void TdlgLetterEditor::FindClicked()
{
    ShowFindDialog(*ui->wpEditor, FindMode::Find, this);
}

void TdlgLetterEditor::ReplaceClicked()
{
    ShowFindDialog(*ui->wpEditor, FindMode::Replace, this);
}

// Tables

void TdlgLetterEditor::InsertTable()
{
    if (ShowInsertTableDialog(*ui->wpEditor, this))
        UpdateTableTab();
}

void TdlgLetterEditor::TableCommand(const QString& name)
{
    QTextCursor cursor = ui->wpEditor->textCursor();
    QTextTable* table = cursor.currentTable();
    // Outside a table there is no cell to work on, and the command does nothing.
    if (!table)
        return;
    // The row and column are taken before the table changes, since they describe the cell at the
    // caret in its present shape.
    const QTextTableCell cell = table->cellAt(cursor);
    const int row = cell.row();
    const int column = cell.column();
    if (name == u"actTableInsertRowAbove")
        table->insertRows(row, 1);
    else if (name == u"actTableInsertRowBelow")
        table->insertRows(row + cell.rowSpan(), 1);
    else if (name == u"actTableInsertColumnLeft")
        table->insertColumns(column, 1);
    else if (name == u"actTableInsertColumnRight")
        table->insertColumns(column + cell.columnSpan(), 1);
    else if (name == u"actTableDeleteRow")
        table->removeRows(row, 1);
    else if (name == u"actTableDeleteColumn")
        table->removeColumns(column, 1);
    else if (name == u"actTableMergeCells")
        table->mergeCells(cursor);
    else if (name == u"actTableSplitCell")
        table->splitCell(row, column, 1, 1);
    else if (name == u"actTableDelete")
        table->removeRows(0, table->rows());
    else if (name == u"actTableProperties")
        ShowTablePropertiesDialog(*ui->wpEditor, this);
    // Deleting the table, or its last row or column, destroys the table object, so the pointer
    // must not be used from here on.
    UpdateTableTab();
}

// Spelling

void TdlgLetterEditor::ConfigureSpelling()
{
    // The rule is added once, because this method can run again to renew the settings and would
    // otherwise register m_tokens a second time.
    if (!m_spellingConfigured) {
        m_checker.AddIgnoreRule(&m_tokens);
        m_spellingConfigured = true;
    }
    ConfigureSpellChecker(m_checker, true);
    Action("actLiveSpelling").setChecked(m_checker.LiveSpelling);
    Action("actAutoCorrect").setChecked(m_checker.LiveCorrect);
    RedrawSpellingMarks();
}

// Returns true only when the dialog ran through to the end; a missing dictionary or a check that
// was broken off gives false. With showEndMessage off, a caller can run the check as one step of a
// larger task without the closing message.
bool TdlgLetterEditor::CheckSpelling(bool showEndMessage)
{
    if (!m_spellingConfigured)
        ConfigureSpelling();
    if (!m_checker.Open()) {
        ShowWarning("No spelling dictionary is installed, so the spelling cannot be checked.");
        return false;
    }
    // The live marks are taken away while the dialog walks through the letter, since their
    // positions would no longer fit after a replacement. They are made anew afterwards.
    ui->wpEditor->setExtraSelections({});
    LetterSpellingTarget target(*ui->wpEditor);
    TSpellingDialog dialog(m_checker, target, this);
    dialog.OnOptions = [this] { ShowSpellingOptions(); };
    const bool completed = dialog.Run(0);
    RedrawSpellingMarks();
    if (completed && showEndMessage)
        ShowInformation("The spelling check is complete.");
    return completed;
}

void TdlgLetterEditor::ShowSpellingOptions()
{
    // The leading colons pick the free function; without them the name would find this method
    // itself.
    if (!::ShowSpellingOptions(m_checker, this))
        return;
    // The two live options are also copied to the message editor's settings object, so both
    // editors work with the same choice.
    auto& settings = Instance<TMessageEditorSettings>();
    settings.UseLiveSpellChecking = m_checker.LiveSpelling;
    settings.UseLiveAutoCorrect = m_checker.LiveCorrect;
    Action("actLiveSpelling").setChecked(m_checker.LiveSpelling);
    Action("actAutoCorrect").setChecked(m_checker.LiveCorrect);
    RedrawSpellingMarks();
}

// Makes the marks for the whole letter anew, as extra selections: these are painted over the text
// and are not part of the document, so they are neither saved nor undone.
void TdlgLetterEditor::RedrawSpellingMarks()
{
    WordProcessor& editor = *ui->wpEditor;
    // This branch also removes old marks, so calling the method after live spelling is switched
    // off is enough to clear the view.
    if (!m_checker.LiveSpelling || !m_checker.IsOpen()) {
        editor.setExtraSelections({});
        return;
    }
    QTextCharFormat wavy;
    wavy.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    wavy.setUnderlineColor(Qt::red);
    QList<QTextEdit::ExtraSelection> selections;
    for (const WordSpan& mark : m_checker.Misspellings(editor.document()->toPlainText())) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(editor.document());
        selection.cursor.setPosition(mark.Start);
        selection.cursor.setPosition(mark.Start + mark.Length, QTextCursor::KeepAnchor);
        selection.format = wavy;
        selections.append(selection);
    }
    // The new list replaces the earlier one as a whole, so marks of corrected words disappear
    // without being looked for.
    editor.setExtraSelections(selections);
}

// Corrects the word before the caret when a key ends it. The filter sees the key before the editor
// does, so the word still ends at the caret; the key is then passed on and typed after the
// corrected word.
bool TdlgLetterEditor::eventFilter(QObject* watched, QEvent* event)
{
    WordProcessor& editor = *ui->wpEditor;
    if (watched == &editor && event->type() == QEvent::KeyPress && m_checker.LiveCorrect &&
        EndsAWord(*static_cast<QKeyEvent*>(event))) {
        QTextCursor cursor = editor.textCursor();
        const QString line = cursor.block().text();
        // The position is counted from the start of the paragraph: with a block at 100 and the
        // caret at 103 after "teh", the search starts at 3 and finds start 0 and length 3.
        const auto [start, length] = WordBefore(line, cursor.position() - cursor.block().position());
        // A word inside a merge field is part of the field's name.
        const bool inField = cursor.charFormat().hasProperty(LetterFormat::MergeFieldName);
        // A word right after a percent sign may be a field token that is being typed, so it is
        // left alone. The test for start 0 comes first, because there is no character before the
        // start of the line.
        if (!cursor.hasSelection() && length > 0 && !inField && (start == 0 || line[start - 1] != u'%')) {
            const QString typed = line.mid(start, length);
            const QString correction = m_checker.AutoCorrection(typed);
            // A word that the checker accepts is kept even if a correction is on record for it.
            if (!correction.isEmpty() && !m_checker.IsCorrect(typed)) {
                // Adding the block's position turns the offsets back into document positions; in
                // the example above, 100 to 103 is selected and replaced.
                cursor.setPosition(cursor.block().position() + start);
                cursor.setPosition(cursor.block().position() + start + length, QTextCursor::KeepAnchor);
                cursor.insertText(correction);
                // textCursor() returned a copy, so the editor's caret is set from it to stand
                // behind the corrected word, where the key will go in.
                editor.setTextCursor(cursor);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
