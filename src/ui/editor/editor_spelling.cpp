/*
 * Connects a spell checker to a message editor that has two bodies, an HTML document and a plain
 * text control; HTMLMode decides which one an operation works on. Construction registers the
 * actions, menus and hooks, and from then on control arrives through menu clicks, key presses,
 * change signals and one timer. Edits restart that timer; when it fires, the body text is checked
 * again and the resulting word spans are drawn as marks. Live correction runs beside this when a
 * separator is typed, at once in plain text but in two steps in HTML, where the document receives
 * the key later. The checker is set up lazily through Configure and holds the live on/off states.
 */
#include "ui/editor/editor_spelling.h"

#include "compose/spell_setup.h"
#include "compose/thesaurus.h"
#include "foundation/debug_log.h"
#include "foundation/prompts.h"
#include "foundation/scoped_value.h"
#include "foundation/settings/editor_settings.h"
#include "platform/program_state.h"
#include "ui/controls/url_edit.h"
#include "ui/editor/editor_action_list.h"
#include "ui/editor/editor_files.h"
#include "ui/editor/editor_frame_private.h"
#include "ui/editor/editor_insertions.h"
#include "ui/editor/html_control.h"
#include "ui/editor/spelling_dialog.h"
#include "ui/editor/spelling_options_dialog.h"
#include "ui/editor/thesaurus_dialog.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTextBlock>
#include <QTimer>

namespace {

/// The delayed start of live spelling, once the document is idle.
constexpr int kDelayedStartTag = 12345;
// Also the polling interval: while the HTML document is still loading, the timer keeps ticking at
// this rate until the start can happen.
constexpr int kDelayedStartMs = 1500;
// The quiet time after the last change before the text is checked again; a further change starts
// it anew.
constexpr int kRedrawMs = 750;

// Non-spacing marks count, so a letter stored as base character plus combining accent does not
// split its word.
bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.category() == QChar::Mark_NonSpacing;
}

// Covers the straight and the typographic form. An apostrophe is no word character by itself;
// WordEndingAt accepts it inside a word.
bool IsApostrophe(QChar c)
{
    return c == u'\'' || c == u'\u2019';
}

/// The word that ends at the position: Length 0 when the character before it is no letter.
WordSpan WordEndingAt(const QString& text, int end)
{
    int start = end;
    // An apostrophe is taken when a word character precedes it and something after it is already
    // in the word. "don't" with end 5 takes "t", then the apostrophe, then "don", giving {0, 5};
    // "dogs'" with end 5 stops at once and gives Length 0. The start > 1 test keeps the look two
    // characters back inside the text.
    while (start > 0 && (IsWordChar(text[start - 1]) ||
                         (IsApostrophe(text[start - 1]) && start > 1 && IsWordChar(text[start - 2]) && start < end)))
        --start;
    return {start, end - start};
}

/// The word that holds the position, or ends there.
WordSpan WordAround(const QString& text, int position)
{
    // Caret positions come from the editors and may lie past this copy of the text; the clamp
    // keeps the scan within it.
    position = qBound(0, position, int(text.size()));
    int end = position;
    while (end < text.size() && IsWordChar(text[end]))
        ++end;
    return WordEndingAt(text, end);
}

// Return is not in this set: TextKeyPressed tests for it separately, and the HTML path does not
// react to it.
bool IsWordSeparator(QChar c)
{
    return QStringView(u" .,;:!?)\"").contains(c);
}

/// The keys after which live correction looks at the word just typed.
bool EndsAWord(const QKeyEvent& key)
{
    // Ctrl, Alt and Meta combinations are commands rather than typing. Shift is left out of the
    // test because characters such as "?" and ":" often need it.
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key.text();
    return text.size() == 1 && IsWordSeparator(text[0]);
}

}  // namespace

EditorSpelling::EditorSpelling(TfraEditor& frame) : QObject(&frame), m_frame(frame), m_liveTimer(new QTimer(this))
{
    setObjectName("EditorSpelling");
    m_liveTimer->setObjectName("tmrLiveCheck");
    // The timer must repeat: LiveCheckTimer returns without stopping it while the HTML document is
    // busy and relies on the next tick. A single shot would lose the pending start or redraw.
    m_liveTimer->setSingleShot(false);
    connect(m_liveTimer, &QTimer::timeout, this, &EditorSpelling::LiveCheckTimer);
    AddActions();
    ConnectEditors();
}

EditorSpelling::~EditorSpelling() = default;

void EditorSpelling::AddActions()
{
    EditorActionList& actions = m_frame.Actions();
    const auto& d = EditorFrameAccess::Of(m_frame);
    actions.Add({.Name = "actCheckSpelling",
                 .Caption = "Spelling",
                 .Shortcut = "F7",
                 .Icon = "tools-check-spelling",
                 .Hint = "Check the spelling of the message",
                 .Execute = [this](QAction&) { CheckSpelling(m_frame.SubjectEdit(), true, 0); }});
    actions.Add({.Name = "actThesaurus",
                 .Caption = "Thesaurus...",
                 .Shortcut = "Shift+F7",
                 .Icon = "accessories-dictionary",
                 .Hint = "Look for words of like meaning",
                 .Execute = [this](QAction&) { ShowThesaurus(); }});
    actions.Add({.Name = "actLiveSpellCheck",
                 .Caption = "Live Spell Checking",
                 .Hint = "Mark misspelt words while you type",
                 .Checkable = true,
                 .Execute = [this](QAction&) {
                     auto& settings = Instance<TMessageEditorSettings>();
                     // The stored setting is what gets flipped, not the action's check mark; the
                     // rule below sets the mark from the checker's state at the next update.
                     settings.UseLiveSpellChecking = !settings.UseLiveSpellChecking;
                     SetLiveSpelling(settings.UseLiveSpellChecking);
                 }});
    actions.Add({.Name = "actAutoCorrectText",
                 .Caption = "Auto-Correct Text",
                 .Hint = "Correct common mistakes while you type",
                 .Checkable = true,
                 .Execute = [this](QAction&) {
                     auto& settings = Instance<TMessageEditorSettings>();
                     settings.UseLiveAutoCorrect = !settings.UseLiveAutoCorrect;
                     SetLiveCorrect(settings.UseLiveAutoCorrect);
                 }});
    actions.Add({.Name = "actSpellingOptions",
                 .Caption = "Spelling Options...",
                 .Icon = "configure",
                 .Hint = "What the spelling check looks at, its dictionary and your own words",
                 .Execute = [this](QAction&) { ShowOptions(); }});
    actions.AddRule([this, &d] {
        EditorActionList& list = m_frame.Actions();
        const bool editable = !d.ReadOnly;
        for (const char* name :
             {"actCheckSpelling", "actThesaurus", "actLiveSpellCheck", "actAutoCorrectText", "actSpellingOptions"})
            list[name].setEnabled(editable);
        // A delayed start that is still waiting counts as on, so the menu shows the user's choice
        // while the HTML document loads.
        list["actLiveSpellCheck"].setChecked(m_checker.LiveSpelling || m_timerTag == kDelayedStartTag);
        list["actAutoCorrectText"].setChecked(m_checker.LiveCorrect);
    });

    QMenu& spelling = actions.Menu("popSpelling");
    connect(&spelling, &QMenu::aboutToShow, this, [this, &spelling] {
        // This menu is rebuilt at each opening. clear() deletes the actions the menu owns, which
        // include the correction entries of the last opening, so the local list of added entries
        // can simply be dropped.
        spelling.clear();
        QList<QAction*> added;
        FillSpellingEntries(spelling, nullptr, added);
        EditorActionList& list = m_frame.Actions();
        list["actCheckSpelling"].setText("Check Spelling...");
        for (const char* name : {"actCheckSpelling", "actThesaurus"})
            spelling.addAction(&list[name]);
        spelling.addSeparator();
        for (const char* name : {"actLiveSpellCheck", "actAutoCorrectText", "actSpellingOptions"})
            spelling.addAction(&list[name]);
    });
    // A right click on a misspelt word offers its corrections at the top of the editor's own menu.
    QMenu& editorMenu = actions.Menu("popEditor");
    connect(&editorMenu, &QMenu::aboutToShow, this, [this, &editorMenu] {
        // The editor's menu also holds entries from elsewhere, so it cannot be cleared like
        // popSpelling. The entries added here are tracked in a list and deleted one by one;
        // deleting a QAction also takes it out of its menu.
        qDeleteAll(m_editorMenuEntries);
        m_editorMenuEntries.clear();
        // value(0) is null for an empty menu, and inserting before null appends.
        FillSpellingEntries(editorMenu, editorMenu.actions().value(0), m_editorMenuEntries);
    });
    connect(&editorMenu, &QMenu::aboutToHide, this, [this] {
        // The menu hides before the chosen action is triggered, so deleting the entries at once
        // would lose the click; deleteLater lets it run first.
        for (QAction* entry : std::as_const(m_editorMenuEntries))
            entry->deleteLater();
        m_editorMenuEntries.clear();
    });
}

void EditorSpelling::ConnectEditors()
{
    auto& d = EditorFrameAccess::Of(m_frame);
    d.Hooks.ConfigureSpelling = [this] { Configure(); };
    d.Hooks.EditorShown = [this] { EditorShown(); };
    d.Hooks.DocumentChanged = [this] { DocumentChanged(); };
    d.Hooks.ApplyLiveSpellOptions = [this] { SetLiveSpellCheckingOptions(); };
    // The same check as the F7 action, but without the closing message; its false result tells the
    // sender that the check did not complete.
    d.Hooks.CheckSpellingBeforeSend = [this] { return CheckSpelling(m_frame.SubjectEdit(), false, 0); };
    connect(d.Html, &HtmlControl::KeyPressed, this, &EditorSpelling::HtmlKeyPressed);
    // Queued, because the handler edits the document itself and should run after the control has
    // finished reporting the change.
    connect(d.Html, &HtmlControl::Changed, this, &EditorSpelling::CorrectTypedWords, Qt::QueuedConnection);
    // The frame tells of the HTML document's changes; the plain editor's are watched here.
    connect(d.Text, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_frame.HTMLMode)
            DocumentChanged();
    });
    // The filter sees a key before the plain editor does, so TextKeyPressed corrects the word
    // before its separator is inserted.
    d.Text->installEventFilter(this);
}

bool EditorSpelling::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == EditorFrameAccess::Of(m_frame).Text)
        TextKeyPressed(static_cast<QKeyEvent*>(event));
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------------------------
// Set-up and the live states

void EditorSpelling::Configure()
{
    // The flag keeps the rule from being registered again on later calls, whereas the checker's
    // configuration below is applied on every call.
    if (!m_configured) {
        // The personalization tokens are no words.
        m_checker.AddIgnoreRule(&m_tokens);
        m_configured = true;
    }
    ConfigureSpellChecker(m_checker, false);
}

void EditorSpelling::SetLiveSpellCheckingOptions()
{
    auto& d = EditorFrameAccess::Of(m_frame);
    d.PendingLiveSpellOptions = false;
    // Tells the deferred call queued in EditorShown that the options have been applied and need no
    // second pass.
    m_liveOptionsApplied = true;
    if (!m_configured)
        Configure();
    const TMessageEditorSettings& settings = Instance<TMessageEditorSettings>();
    SetLiveCorrect(settings.UseLiveAutoCorrect && !d.ReadOnly);
    SetLiveSpelling(settings.UseLiveSpellChecking && !d.ReadOnly);
    AddToDebugLog("_SetLiveSpellCheckingOptions", "End");
}

bool EditorSpelling::HtmlBusy() const
{
    const auto& d = EditorFrameAccess::Of(m_frame);
    // False in plain mode, and also when there is no HTML control, so false does not prove that
    // d.Html can be used; RedrawMarks and WordAtCaret test the pointer themselves.
    return m_frame.HTMLMode && d.Html && (!d.Html->IsCreated() || !d.Html->IsDocumentReady());
}

void EditorSpelling::SetLiveSpelling(bool on)
{
    auto& d = EditorFrameAccess::Of(m_frame);
    if (!m_configured)
        Configure();
    // Any earlier delayed start is dropped first, so switching off during the delay is not undone
    // by a late tick.
    m_liveTimer->stop();
    m_timerTag = 0;
    if (d.ReadOnly) {
        m_checker.LiveSpelling = false;
    } else if (on && HtmlBusy()) {
        // The document is not there yet: live spelling starts once it is idle.
        m_timerTag = kDelayedStartTag;
        m_liveTimer->start(kDelayedStartMs);
    } else {
        m_checker.LiveSpelling = on;
    }
    WriteLiveStates();
    if (m_checker.LiveSpelling)
        RedrawMarks();
    else
        ClearMarks();
    m_frame.Actions().ScheduleUpdate();
}

void EditorSpelling::SetLiveCorrect(bool on)
{
    if (!m_configured)
        Configure();
    // Needs no delayed start as live spelling does: it acts on key presses, and the HTML handlers
    // test for a busy document each time.
    m_checker.LiveCorrect = on && !EditorFrameAccess::Of(m_frame).ReadOnly;
    WriteLiveStates();
    m_frame.Actions().ScheduleUpdate();
}

void EditorSpelling::WriteLiveStates()
{
    SaveLiveSpellingToConfig(m_checker);
}

bool EditorSpelling::PauseLiveSpelling()
{
    // A start still waiting counts as on. If a second load begins within the delay set by
    // ResumeLiveSpelling, this still returns true and the state survives both loads.
    const bool wasOn = m_checker.LiveSpelling || m_timerTag == kDelayedStartTag;
    m_liveTimer->stop();
    m_timerTag = 0;
    // The configuration is not written here, so this temporary off is not saved as the user's
    // choice.
    m_checker.LiveSpelling = false;
    ClearMarks();
    return wasOn;
}

void EditorSpelling::ResumeLiveSpelling(bool wasOn)
{
    if (!wasOn || EditorFrameAccess::Of(m_frame).ReadOnly)
        return;
    // The checker's flag stays off for now; LiveCheckTimer turns it on, saves it and draws the
    // marks once the delay is over and the document is ready.
    m_timerTag = kDelayedStartTag;
    m_liveTimer->start(kDelayedStartMs);
}

// ---------------------------------------------------------------------------------------------------------------------
// Live marks

void EditorSpelling::DocumentChanged()
{
    // A pending delayed start must not be disturbed: clearing its tag below would turn it into a
    // plain redraw, and live spelling would stay off.
    if (!m_checker.LiveSpelling || m_timerTag == kDelayedStartTag)
        return;
    if (m_frame.HTMLMode)
        AddToDebugLog("HTMLEditorChange", "Enable live spelling");
    m_timerTag = 0;
    // start() on a running timer begins the interval again. Changes at 0, 300 and 600 ms lead to
    // one check at 1350 ms, not three.
    m_liveTimer->start(kRedrawMs);
}

void EditorSpelling::EditorShown()
{
    // The marks belong to the editor that was visible until now, and their positions mean nothing
    // in the other one's text.
    ClearMarks();
    if (!m_liveOptionsApplied && !m_frame.HTMLMode) {
        // A plain message may never make the HTML document whose ready pass applies the live options: they apply
        // once the frame's set-up, which may still make it read-only, is over.
        QTimer::singleShot(0, this, [this] {
            // Both conditions are tested again because the options may have been applied, or the
            // mode switched, between queuing and running.
            if (!m_liveOptionsApplied && !m_frame.HTMLMode)
                SetLiveSpellCheckingOptions();
        });
        return;
    }
    if (m_checker.LiveSpelling) {
        m_timerTag = 0;
        m_liveTimer->start(kRedrawMs);
    }
}

void EditorSpelling::LiveCheckTimer()
{
    // While the document loads, the timer waits for its next tick.
    if (HtmlBusy())
        return;
    m_liveTimer->stop();
    if (m_timerTag == kDelayedStartTag) {
        m_timerTag = 0;
        m_checker.LiveSpelling = true;
        WriteLiveStates();
        RedrawMarks();
        m_frame.Actions().ScheduleUpdate();
        return;
    }
    // The spelling dialog runs its own event loop, so a tick can arrive in the middle of a check;
    // marks are not drawn then.
    if (m_checking || !m_checker.LiveSpelling)
        return;
    if (m_frame.HTMLMode && !m_frame.IsDocumentCreated())
        return;
    RedrawMarks();
}

void EditorSpelling::RedrawMarks()
{
    auto& d = EditorFrameAccess::Of(m_frame);
    if (!m_checker.LiveSpelling || m_checking) {
        ClearMarks();
        return;
    }
    if (m_frame.HTMLMode) {
        if (!d.Html || HtmlBusy())
            return;
        // BodyText may lag behind the document; waiting first keeps the computed positions in line
        // with the text they are drawn on.
        d.Html->WaitForMirror();
        m_marks = m_checker.Misspellings(d.Html->BodyText());
        QList<HtmlControl::WordRange> ranges;
        ranges.reserve(m_marks.size());
        for (const WordSpan& mark : std::as_const(m_marks))
            ranges.append({mark.Start, mark.Length});
        d.Html->SetSpellingMarks(ranges);
        if (d.Text)
            d.Text->setExtraSelections({});
        return;
    }
    if (!d.Text)
        return;
    // In toPlainText each paragraph break is one character, so offsets in this string can be used
    // directly as cursor positions.
    m_marks = m_checker.Misspellings(d.Text->document()->toPlainText());
    // Extra selections are an overlay. They change neither the document nor its undo history and
    // do not emit textChanged, so drawing marks does not restart the redraw timer.
    QList<QTextEdit::ExtraSelection> selections;
    QTextCharFormat wavy;
    wavy.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    wavy.setUnderlineColor(Qt::red);
    for (const WordSpan& mark : std::as_const(m_marks)) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(d.Text->document());
        selection.cursor.setPosition(mark.Start);
        selection.cursor.setPosition(mark.Start + mark.Length, QTextCursor::KeepAnchor);
        selection.format = wavy;
        selections.append(selection);
    }
    d.Text->setExtraSelections(selections);
}

void EditorSpelling::ClearMarks()
{
    auto& d = EditorFrameAccess::Of(m_frame);
    m_marks.clear();
    // Both editors are cleaned whatever the mode, because a mode switch may leave marks in the one
    // now hidden.
    if (d.Html && d.Html->IsCreated())
        d.Html->ClearSpellingMarks();
    if (d.Text)
        d.Text->setExtraSelections({});
}

// ---------------------------------------------------------------------------------------------------------------------
// Live correction

void EditorSpelling::HtmlKeyPressed(QKeyEvent* event, bool& consumed)
{
    const auto& d = EditorFrameAccess::Of(m_frame);
    if (consumed || !m_checker.LiveCorrect || d.ReadOnly || !m_frame.HTMLMode || !EndsAWord(*event) || HtmlBusy())
        return;
    // The document takes the keys in its own time: the words before them are looked at once it has them. The
    // mirror may lag behind the keys, so the words typed since it last showed the caret are all looked at.
    if (m_correctFrom < 0) {
        const QString text = d.Html->BodyText();
        const int caret = qBound(0, d.Html->Selection().CaretPosition, int(text.size()));
        // Holds the earliest start until CorrectTypedWords takes it, so quick typing past several
        // separators loses no word. With "say teh" and the caret at 7, the word is {4, 3} and the
        // later pass begins at 4.
        m_correctFrom = WordEndingAt(text, caret).Start;
    }
}

void EditorSpelling::CorrectTypedWords()
{
    auto& d = EditorFrameAccess::Of(m_frame);
    // Taken and reset before any early return. The change signal caused by the corrections
    // themselves then finds -1 and ends here, so a correction does not trigger another round.
    const int from = std::exchange(m_correctFrom, -1);
    if (from < 0 || !m_checker.LiveCorrect || d.ReadOnly || !m_frame.HTMLMode || HtmlBusy())
        return;
    const HtmlSelectionState selection = d.Html->Selection();
    // Inserting a correction would destroy what the user has selected meanwhile.
    if (selection.HasSelection)
        return;
    const QString text = d.Html->BodyText();
    const int caret = qBound(0, selection.CaretPosition, int(text.size()));
    QList<std::pair<WordSpan, QString>> corrections;
    // Text after the caret is left alone; qMin covers a text that has become shorter than the
    // remembered start.
    for (const WordSpan& word : WordsOf(QStringView(text).left(caret), qMin(from, caret), {&m_tokens})) {
        // The character at end must exist before the caret and be a separator, so a word still
        // being typed is skipped. A no-break space counts too, since HTML editing may store a
        // typed space that way.
        const int end = word.Start + word.Length;
        // Only a word that a typed separator ended, and not one inside a personalization token.
        if (end >= caret || !(IsWordSeparator(text[end]) || text[end] == QChar::Nbsp) ||
            (word.Start > 0 && text[word.Start - 1] == u'%'))
            continue;
        const QString typed = text.mid(word.Start, word.Length);
        const QString correction = m_checker.AutoCorrection(typed);
        // A word the checker accepts stays as typed, even when a correction is listed for it.
        if (!correction.isEmpty() && !m_checker.IsCorrect(typed))
            corrections.append({word, correction});
    }
    if (corrections.isEmpty())
        return;
    m_frame.DropSourceCache();
    // Sums the length changes so the caret can return to the same place in the text. If "alot"
    // becomes "a lot" with the caret at 5, shift is 1 and the caret goes to 6.
    int shift = 0;
    // From the last, so that the positions of the others stay as they are.
    for (auto it = corrections.crbegin(); it != corrections.crend(); ++it) {
        d.Html->SelectTextRange(it->first.Start, it->first.Length);
        d.Html->InsertText(it->second);
        shift += int(it->second.size()) - it->first.Length;
    }
    d.Html->SetCaretPosition(caret + shift);
}

bool EditorSpelling::TextKeyPressed(QKeyEvent* event)
{
    auto& d = EditorFrameAccess::Of(m_frame);
    // Return and Enter are added by key code because their text is a line break, which is not
    // among the separators.
    const bool endsWord = EndsAWord(*event) || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!m_checker.LiveCorrect || d.ReadOnly || m_frame.HTMLMode || !endsWord || d.Text->isReadOnly())
        return false;
    QTextCursor cursor = d.Text->textCursor();
    if (cursor.hasSelection())
        return false;
    // The search is confined to the caret's paragraph; positions in it are relative, so the
    // block's own position is added back when the cursor is set.
    const QString block = cursor.block().text();
    const int inBlock = cursor.position() - cursor.block().position();
    const WordSpan word = WordEndingAt(block, inBlock);
    // A "%" right before the word marks a personalization token, whose name must stay unchanged.
    if (word.Length == 0 || (word.Start > 0 && block[word.Start - 1] == u'%'))
        return false;
    const QString typed = block.mid(word.Start, word.Length);
    const QString correction = m_checker.AutoCorrection(typed);
    if (correction.isEmpty() || m_checker.IsCorrect(typed))
        return false;
    cursor.setPosition(cursor.block().position() + word.Start);
    cursor.setPosition(cursor.block().position() + word.Start + word.Length, QTextCursor::KeepAnchor);
    // Replaces the selected word and leaves the cursor behind the correction, which is where the
    // separator lands when the editor then handles the key.
    cursor.insertText(correction);
    d.Text->setTextCursor(cursor);
    return false;
}

// ---------------------------------------------------------------------------------------------------------------------
// The check

bool EditorSpelling::CheckSpelling(QLineEdit* subjectEdit, bool showEndMessage, int fromPosition)
{
    AddToDebugLog("CheckSpelling", "Start");
    auto& d = EditorFrameAccess::Of(m_frame);
    if (!m_configured)
        Configure();
    // Assumed stopped until finish(true) says otherwise, so the exit for a missing dictionary
    // reports a stopped check too.
    m_stopped = true;
    if (!m_checker.IsOpen()) {
        ShowWarning("No spelling dictionary is installed, so the spelling cannot be checked.");
        return false;
    }
    // Set for the whole run, dialogs included, and put back on every return path. While it is set,
    // LiveCheckTimer and RedrawMarks draw no marks.
    const ScopedValue checking(m_checking, true);
    ClearMarks();
    const auto finish = [this](bool completed) {
        m_stopped = !completed;
        if (m_checker.LiveSpelling)
            RedrawMarks();
        AddToDebugLog("CheckSpelling", "End");
        return completed;
    };

    // The subject goes first, in a dialog of its own; cancelling there ends the whole check and
    // the body is not opened. A null or read-only subject is skipped.
    if (subjectEdit && !subjectEdit->isReadOnly()) {
        const auto target = LineEditTarget(*subjectEdit);
        TSpellingDialog dialog(m_checker, *target, &m_frame);
        dialog.Words = OpenThesaurus();
        dialog.OnOptions = [this] { ShowOptions(); };
        if (!dialog.Run(0))
            return finish(false);
    }
    std::unique_ptr<SpellCheckTarget> target;
    int from = 0;
    if (m_frame.HTMLMode) {
        target = HtmlTarget(*d.Html, [this] { m_frame.DropSourceCache(); });
        // Values below 1 mean the beginning. The position applies to the HTML body; plain text
        // starts at 0 whatever was passed.
        from = fromPosition < 1 ? 0 : fromPosition;
    } else {
        target = PlainTextTarget(*d.Text);
    }
    TSpellingDialog dialog(m_checker, *target, &m_frame);
    // May be null when no thesaurus opens for the language.
    dialog.Words = OpenThesaurus();
    dialog.OnOptions = [this] { ShowOptions(); };
    if (!dialog.Run(from))
        return finish(false);
    finish(true);
    if (showEndMessage)
        ShowInformation("The spelling check is complete.");
    return true;
}

void EditorSpelling::ShowOptions()
{
    if (!m_configured)
        Configure();
    if (!ShowSpellingOptions(m_checker, &m_frame))
        return;
    // The live states chosen there become the editor's.
    auto& settings = Instance<TMessageEditorSettings>();
    // Copied before the setters run, because in a read-only editor they turn the checker's flags
    // off, and that would overwrite the choice made in the dialog.
    settings.UseLiveSpellChecking = m_checker.LiveSpelling;
    settings.UseLiveAutoCorrect = m_checker.LiveCorrect;
    SetLiveCorrect(m_checker.LiveCorrect);
    SetLiveSpelling(m_checker.LiveSpelling);
}

Thesaurus* EditorSpelling::OpenThesaurus()
{
    if (!m_configured)
        Configure();
    if (!m_thesaurus)
        m_thesaurus = std::make_unique<Thesaurus>();
    const QString language = m_checker.Language().isEmpty() ? QStringLiteral("en_US") : m_checker.Language();
    // The object is kept between calls, but Open runs each time so that a changed language or
    // folder list takes effect. The returned pointer stays owned by this class.
    if (!m_thesaurus->Open(language, m_checker.Configuration().DictionaryFolders))
        return nullptr;
    return m_thesaurus.get();
}

WordSpan EditorSpelling::WordAtCaret(QString& text) const
{
    const auto& d = EditorFrameAccess::Of(m_frame);
    if (m_frame.HTMLMode) {
        if (!d.Html || HtmlBusy())
            return {};
        d.Html->WaitForMirror(500);
        text = d.Html->BodyText();
        const HtmlSelectionState selection = d.Html->Selection();
        if (selection.HasSelection) {
            // The selection state gives the caret and the selected text but not which end the
            // caret is at, so both are tried. In "one two" with "two" selected and the caret at 7,
            // the first test fails and the second gives {4, 3}.
            const int length = int(selection.SelectedText.size());
            const int caret = selection.CaretPosition;
            // The caret is at one end of the selection.
            if (text.mid(caret, length) == selection.SelectedText)
                return {caret, length};
            if (caret >= length && text.mid(caret - length, length) == selection.SelectedText)
                return {caret - length, length};
            // The selected text matches neither side, so its place is unknown; an empty span keeps
            // callers from replacing the wrong characters.
            return {};
        }
        return WordAround(text, selection.CaretPosition);
    }
    if (!d.Text)
        return {};
    text = d.Text->document()->toPlainText();
    const QTextCursor cursor = d.Text->textCursor();
    if (cursor.hasSelection())
        return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
    // A right click leaves the plain editor's cursor where it was: the word is the one under the mouse.
    const QPoint mouse = d.Text->viewport()->mapFromGlobal(QCursor::pos());
    // With the mouse outside the text area, for instance when the menu was opened from elsewhere,
    // the caret's word is used instead.
    if (d.Text->viewport()->rect().contains(mouse))
        return WordAround(text, d.Text->cursorForPosition(mouse).position());
    return WordAround(text, cursor.position());
}

// The span counts characters in the visible editor's text and holds only as long as that text is
// unchanged.
void EditorSpelling::ReplaceRange(const WordSpan& span, const QString& replacement)
{
    auto& d = EditorFrameAccess::Of(m_frame);
    if (m_frame.HTMLMode) {
        m_frame.DropSourceCache();
        d.Html->SelectTextRange(span.Start, span.Length);
        d.Html->InsertText(replacement);
    } else {
        QTextCursor cursor(d.Text->document());
        cursor.setPosition(span.Start);
        cursor.setPosition(span.Start + span.Length, QTextCursor::KeepAnchor);
        cursor.insertText(replacement);
        d.Text->setTextCursor(cursor);
    }
}

void EditorSpelling::ShowThesaurus()
{
    if (EditorFrameAccess::Of(m_frame).ReadOnly)
        return;
    Thesaurus* words = OpenThesaurus();
    if (!words) {
        ShowInformation("No thesaurus is installed for the language of the spelling dictionary.");
        return;
    }
    QString text;
    const WordSpan span = WordAtCaret(text);
    const QString word = text.mid(span.Start, span.Length).trimmed();
    TThesaurusDialog dialog(*words, word, &m_frame);
    // The dialog opens even when there is no word at the caret; an empty span then means there is
    // nothing to replace.
    if (dialog.exec() != QDialog::Accepted || dialog.Replacement().isEmpty() || span.Length == 0)
        return;
    ReplaceRange(span, dialog.Replacement());
}

void EditorSpelling::FillSpellingEntries(QMenu& menu, QAction* before, QList<QAction*>& added)
{
    auto& d = EditorFrameAccess::Of(m_frame);
    if (d.ReadOnly)
        return;
    if (!m_configured)
        Configure();
    QString text;
    const WordSpan span = WordAtCaret(text);
    const QString word = text.mid(span.Start, span.Length);
    // A word inside a personalization token or an address is no misspelling, though the word alone may be.
    const QList<WordSpan> wrong = m_checker.Misspellings(text);
    // The word must fail on its own and also be marked at this exact position in the whole text;
    // otherwise the menu gets no entries.
    if (span.Length == 0 || m_checker.IsCorrect(word) ||
        std::none_of(wrong.begin(), wrong.end(), [&](const WordSpan& mark) { return mark.Start == span.Start; }))
        return;
    // Each entry is a child of the menu, goes in front of the same action so that the order of the
    // calls is kept, and is recorded in added for callers that remove it later.
    const auto add = [&](const QString& caption, std::function<void()> run) {
        auto* action = new QAction(caption, &menu);
        connect(action, &QAction::triggered, this, std::move(run));
        menu.insertAction(before, action);
        added.append(action);
        return action;
    };
    const QStringList suggestions = m_checker.Suggestions(word).mid(0, 8);
    for (const QString& suggestion : suggestions) {
        // The span is captured by value, so the replacement goes to the word found when the menu
        // opened, not to wherever the caret is at the click.
        QAction* action = add(suggestion, [this, span, suggestion] { ReplaceRange(span, suggestion); });
        QFont bold = action->font();
        bold.setBold(true);
        action->setFont(bold);
    }
    if (suggestions.isEmpty())
        add("(no suggestions)", [] {})->setEnabled(false);
    add("Ignore All", [this, word] {
        // The word is now accepted throughout, so the redraw removes the marks from its other
        // occurrences as well.
        m_checker.IgnoreAll(word);
        RedrawMarks();
    });
    add("Add to Dictionary", [this, word] {
        m_checker.AddWord(word);
        RedrawMarks();
    });
    auto* separator = new QAction(&menu);
    separator->setSeparator(true);
    menu.insertAction(before, separator);
    added.append(separator);
}

void EditorSpelling::ShowSpellingMenu(const QPoint& globalPosition)
{
    // exec emits aboutToShow, whose handler fills the menu, so nothing has to be prepared here.
    m_frame.Actions().Menu("popSpelling").exec(globalPosition);
}

// ---------------------------------------------------------------------------------------------------------------------
// The frame's commands

bool TfraEditor::CheckSpelling(QLineEdit* subjectEdit, bool showEndMessage, int fromPosition)
{
    return d->Spelling->CheckSpelling(subjectEdit, showEndMessage, fromPosition);
}

bool TfraEditor::SpellingCheckStopped() const
{
    // True also when the last check could not start for lack of a dictionary, and while one is
    // running; false before the first check.
    return d->Spelling->CheckStopped();
}

void TfraEditor::SetLiveSpelling(bool on)
{
    d->Spelling->SetLiveSpelling(on);
}

void TfraEditor::SetLiveCorrect(bool on)
{
    d->Spelling->SetLiveCorrect(on);
}
