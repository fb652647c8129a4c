/*
 * Checks and corrects the spelling of the composer's text and moves that text between the editor,
 * files and the sent log. The full check, the live marks and the typed-word correction share one
 * checker, whose live switches are mirrored in the editor settings and the menu actions. Files
 * arrive from the open dialog or by dropping and meet in OpenFile, which decides by name whether a
 * file supplies recipients or text. Loading or saving a text file renews m_fileName and clears the
 * modified flag that the closing question depends on.
 */
#include "compose/spell_setup.h"
#include "database/data_module.h"
#include "database/tables.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/file_masks.h"
#include "foundation/files.h"
#include "foundation/prompts.h"
#include "foundation/settings/editor_settings.h"
#include "platform/program_state.h"
#include "ui/editor/spelling_dialog.h"
#include "ui/editor/spelling_options_dialog.h"
#include "ui/editor/typed_words.h"
#include "ui/sending/send_recipients_dialog.h"
#include "ui/sending/send_sms_window.h"

#include <QAction>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>

// The SMS composer's text: its spelling, live marks and corrections, and the files it is opened from and saved to.

namespace {

constexpr char kOpenFilter[] =
    "Text Files (*.txt)|*.txt|Recipient Lists (*.xls, *.xlsx, *.csv, *.mdb)|*.csv;*.xls;*.xlsx;*.xlsm;*.xltx;"
    "*.xltm;*.mdb;*.odt;*.vtscript|All Files (*.*)|*.*";
// The same patterns as the second entry of kOpenFilter. Here they decide what OpenFile treats as
// recipients, so the two lists must change together.
constexpr char kRecipientListMasks[] = "*.csv;*.xls;*.xlsx;*.xlsm;*.xltx;*.xltm;*.mdb;*.odt;*.vtscript";

bool HasTextExtension(const QString& fileName)
{
    // Only the part after the last dot counts: "offer.v2.TXT" passes, while an empty name or
    // "offer" does not.
    return QFileInfo(fileName).suffix().compare("txt", Qt::CaseInsensitive) == 0;
}

}  // namespace

// Spelling

bool TdlgSendSMS::CheckSpelling(bool showEndMessage)
{
    // The flag is shared with showEvent, so the token rule is added to the checker once, whichever
    // of the two runs first.
    if (!m_spellingConfigured) {
        m_checker.AddIgnoreRule(&m_tokens);
        m_spellingConfigured = true;
        ConfigureSpellChecker(m_checker, true);
    }
    // Set before anything can fail, so that leaving early for want of a dictionary also counts as
    // not finished; SendOrSchedule reads it.
    m_spellingStopped = true;
    if (!m_checker.Open()) {
        ShowWarning("No spelling dictionary is installed, so the spelling cannot be checked.");
        return false;
    }
    // The live marks are taken away while the dialog works on the text and are drawn afresh
    // afterwards.
    TextEditor().setExtraSelections({});
    const auto target = PlainTextTarget(TextEditor());
    TSpellingDialog dialog(m_checker, *target, this);
    dialog.OnOptions = [this] { ShowSpellingOptions(); };
    const bool completed = dialog.Run(0);
    m_spellingStopped = !completed;
    RedrawSpellingMarks();
    if (completed && showEndMessage)
        ShowInformation("The spelling check is complete.");
    return completed;
}

void TdlgSendSMS::ShowSpellingOptions()
{
    // The leading :: is needed, since inside the class the plain name finds this method, which
    // takes no arguments.
    if (!::ShowSpellingOptions(m_checker, this))
        return;
    auto& settings = Instance<TMessageEditorSettings>();
    settings.UseLiveSpellChecking = m_checker.LiveSpelling;
    settings.UseLiveAutoCorrect = m_checker.LiveCorrect;
    // setChecked does not emit triggered, so this does not set off the menu handlers that toggle
    // the same switches.
    Action("actLiveSpellCheck").setChecked(m_checker.LiveSpelling);
    Action("actAutoCorrect").setChecked(m_checker.LiveCorrect);
    RedrawSpellingMarks();
}

// Draws the marks as extra selections, which lie over the text without changing the document.
// Drawing therefore neither emits textChanged, which would start the spelling timer again, nor
// adds an undo step.
void TdlgSendSMS::RedrawSpellingMarks()
{
    if (!m_checker.LiveSpelling || !m_checker.IsOpen()) {
        TextEditor().setExtraSelections({});
        return;
    }
    QTextCharFormat wavy;
    wavy.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    wavy.setUnderlineColor(Qt::red);
    QList<QTextEdit::ExtraSelection> selections;
    for (const WordSpan& mark : m_checker.Misspellings(Text())) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(TextEditor().document());
        // Start and Length are offsets in the plain text, which match document positions: a mark
        // with Start 6 and Length 4 selects from 6 to 10.
        selection.cursor.setPosition(mark.Start);
        selection.cursor.setPosition(mark.Start + mark.Length, QTextCursor::KeepAnchor);
        selection.format = wavy;
        selections.append(selection);
    }
    TextEditor().setExtraSelections(selections);
}

void TdlgSendSMS::CorrectTypedWord()
{
    QTextCursor cursor = TextEditor().textCursor();
    if (!m_checker.LiveCorrect || cursor.hasSelection())
        return;
    const QString line = cursor.block().text();
    const auto [start, length] = WordBefore(line, cursor.position() - cursor.block().position());
    // A word inside a personalization token is part of a field's name.
    if (length == 0 || (start > 0 && line[start - 1] == u'%'))
        return;
    const QString typed = line.mid(start, length);
    const QString correction = m_checker.AutoCorrection(typed);
    if (correction.isEmpty() || m_checker.IsCorrect(typed))
        return;
    cursor.setPosition(cursor.block().position() + start);
    cursor.setPosition(cursor.block().position() + start + length, QTextCursor::KeepAnchor);
    cursor.insertText(correction);
    // textCursor() returned a copy, so the changed cursor is set back. That leaves the caret after
    // the corrected word, where the pending key goes in.
    TextEditor().setTextCursor(cursor);
}

bool TdlgSendSMS::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the key before the editor does, so the word is corrected before the space or
    // other ending character is typed. The event is not consumed here and still reaches the
    // editor.
    if (watched == &TextEditor() && event->type() == QEvent::KeyPress && EndsAWord(*static_cast<QKeyEvent*>(event)))
        CorrectTypedWord();
    // Files dropped onto the text are the window's, not text to insert; dragged text still moves within the box.
    if (watched == TextEditor().viewport() && acceptDrops()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both kinds.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (drag->mimeData()->hasUrls()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            if (drop->mimeData()->hasUrls()) {
                dropEvent(drop);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Files

void TdlgSendSMS::OpenClicked()
{
    const QString file = PromptForOpenFile({.Title = "Open", .Filter = kOpenFilter, .InitialPath = m_fileName});
    if (!file.isEmpty())
        OpenFile(file);
}

void TdlgSendSMS::OpenFile(const QString& fileName)
{
    if (MatchesFileMasks(QFileInfo(fileName).fileName(), SplitFileMasks(kRecipientListMasks))) {
        if (IsEditMode()) {
            ShowError("Recipients of an active message cannot be modified.");
            return;
        }
        TRecipientChooser& chooser = Chooser();
        if (chooser.File) {
            // The file is opened first and then shown in the dialog for its settings. The
            // recipients switch to the file only if one is still loaded when that dialog closes.
            chooser.File->OpenFile(fileName);
            m_recipients->ShowRecipientsFileDialog(false);
            if (chooser.File->FileLoaded())
                chooser.SetRecipientMode(RecipientChoice::File);
        }
        UpdateCountStatus();
        return;
    }
    try {
        // If loading throws, neither the text nor m_fileName has been touched yet, so the window
        // keeps what it had.
        SetText(LoadFileText(fileName));
        m_fileName = fileName;
        TextEditor().document()->setModified(false);
    } catch (const std::exception& error) {
        AddToDebugLog("OpenFile", "%s", ErrorText(error));
        ShowError("Error Encountered loading the file: \n\n" + fileName);
    }
}

bool TdlgSendSMS::SaveToFile(bool askName)
{
    QString file = m_fileName;
    // Plain Save also asks when the present name is empty or lacks .txt, so a file opened under
    // another extension is not written over without a prompt.
    if (askName || !HasTextExtension(file)) {
        file = PromptForSaveFile({.Title = "Save As",
                                  .Filter = "Text Files (*.txt)|*.txt",
                                  .InitialPath = m_fileName,
                                  .SuggestedName = QFileInfo(m_fileName).fileName()});
        if (file.isEmpty())
            return false;
        // Adds to the name and replaces nothing: "offer.v2" becomes "offer.v2.txt".
        if (!HasTextExtension(file))
            file += ".txt";
    }
    if (!SaveFileText(file, Text())) {
        ShowError("An error was encountered saving your text: " + file);
        return false;
    }
    m_fileName = file;
    TextEditor().document()->setModified(false);
    return true;
}

void TdlgSendSMS::OpenRecentMessage(qint64 sendLogRecord)
{
    // The recent list numbers the rows in the log's own order, without a filter.
    Table& log = dmQV().tblSendLog;
    try {
        if (!log.Active()) {
            Beep();
            return;
        }
        log.SetFiltered(false);
        log.SetIndexName({});
        // Record numbers start at 1, so 0 and numbers beyond the last row are turned away before
        // the move.
        if (sendLogRecord < 1 || sendLogRecord > log.RecordCount()) {
            Beep();
            return;
        }
        log.SetRecNo(sendLogRecord);
        const QString subject = log.Get(SendLog::Subject);
        const QString body = log.Get(SendLog::Body);
        if (subject.isEmpty() && body.isEmpty()) {
            Beep();
            return;
        }
        SetText(body);
    } catch (const std::exception& error) {
        ShowError("An error was displaying your message: \n" + ErrorText(error));
    }
}

void TdlgSendSMS::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// Also called directly by eventFilter for files dropped on the text. Here only .txt files are
// opened; a URL that is not a local file gives an empty name and is passed over.
void TdlgSendSMS::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first file counts.
    const QString file = urls.isEmpty() ? QString() : urls.first().toLocalFile();
    if (HasTextExtension(file))
        OpenFile(file);
    event->acceptProposedAction();
}
