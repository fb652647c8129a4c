// The editor frame's everyday editing: which editor a command acts on, the clipboard with its special pastes,
// character formatting with the format painter, and the keys that the frame handles itself or gets from its host.

#include "app/program_settings.h"
#include "compose/embedded_pictures.h"
#include "foundation/hourglass.h"
#include "foundation/html_text.h"
#include "foundation/prompts.h"
#include "platform/program_state.h"
#include "ui/controls/color_picker_button.h"
#include "ui/controls/url_edit.h"
#include "ui/editor/editor_action_list.h"
#include "ui/editor/editor_frame.h"
#include "ui/editor/editor_frame_private.h"
#include "ui/editor/html_control.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QToolTip>

namespace {

// Routes editing commands to one of three targets numbered by GetActiveEditor: 0 for the subject
// line, 1 for the HTML control, 2 for the plain text editor. AddEditingActions builds the actions
// and menus whose handlers call back into the frame, while key handlers for both body editors
// catch pastes and formatting keys before the editors act on them. Formatting reads the HTML
// control's selection state, runs a command and schedules an action update. The pending style
// flags carry a choice made with nothing typed until the caret moves, and Updating keeps the
// format painter's own commands from being taken for the user's choices.
constexpr Qt::KeyboardModifiers kModifierKeys =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// Drops the keypad flag, so that Ctrl with the keypad's plus still compares equal to
// Qt::ControlModifier. Handlers that care where the key sits ask OnKeypad separately.
Qt::KeyboardModifiers ModifiersOf(const QKeyEvent& event)
{
    return event.modifiers() & kModifierKeys;
}

bool OnKeypad(const QKeyEvent& event)
{
    return event.modifiers().testFlag(Qt::KeypadModifier);
}

/// The plain editor's keys and context menu go to the frame first.
class TextEditorKeys : public QObject {
public:
    // The parent owns the filter, so whoever installs it need not delete it.
    TextEditorKeys(QObject* parent, std::function<bool(QKeyEvent*)> onKey) : QObject(parent), m_onKey(onKey) {}

protected:
    // Returning true stops the key press before the watched editor sees it. A false from the
    // callback, or another kind of event, leaves the event to go on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && m_onKey(static_cast<QKeyEvent*>(event)))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QKeyEvent*)> m_onKey;
};

}  // namespace

// The active editor

int TfraEditor::GetActiveEditor() const
{
    // Only the subject line is recognised by its focus. If a toolbar or combo box has the focus,
    // the command goes to the body editor of the current mode, so clicking a button does not lose
    // the target.
    if (d->Host.SubjectEdit && d->Host.SubjectEdit->hasFocus())
        return 0;
    return HTMLMode ? 1 : 2;
}

bool TfraEditor::HTMLActive() const
{
    // HTML mode alone is not enough: commands may be sent to the control only once its document
    // has been created.
    return GetActiveEditor() == 1 && d->DocumentCreated;
}

bool TfraEditor::HasSelection() const
{
    // Case 0 needs no null check, because GetActiveEditor returns 0 only when the subject edit
    // exists and has the focus. The other switches on this number rely on the same rule.
    switch (GetActiveEditor()) {
    case 0: return d->Host.SubjectEdit->hasSelectedText();
    case 1: return IsDocumentReady() && !d->Html->Selection().SelectedText.isEmpty();
    default: return d->Text->textCursor().hasSelection();
    }
}

bool TfraEditor::Private::ActiveEditorCanUndo() const
{
    switch (Frame.GetActiveEditor()) {
    case 0: return Host.SubjectEdit->isUndoAvailable();
    case 1: return Frame.IsDocumentReady() && Html->Selection().CanUndo;
    default: return Text->document()->isUndoAvailable();
    }
}

// Called after a choice in the host's font, size or colour controls, so that typing continues in
// the message body instead of in the control just used.
void TfraEditor::Private::FocusVisibleEditor()
{
    if (Frame.HTMLMode)
        Html->setFocus();
    else
        Text->setFocus();
}

// Clipboard and undo

void TfraEditor::Undo()
{
    switch (GetActiveEditor()) {
    case 0: d->Host.SubjectEdit->undo(); break;
    case 1: d->Html->Undo(); break;
    default: d->Text->undo(); break;
    }
}

void TfraEditor::Redo()
{
    if (GetActiveEditor() == 1)
        d->Html->Redo();
}

void TfraEditor::Cut()
{
    switch (GetActiveEditor()) {
    case 0: d->Host.SubjectEdit->cut(); break;
    case 1: d->Html->Cut(); break;
    default: d->Text->cut(); break;
    }
}

void TfraEditor::Copy()
{
    switch (GetActiveEditor()) {
    case 0: d->Host.SubjectEdit->copy(); break;
    case 1: d->Html->Copy(); break;
    default: d->Text->copy(); break;
    }
}

bool TfraEditor::Private::ClipboardHasText() const
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Text that is present but empty counts as no text, so pasting it cannot replace a selection
    // with nothing.
    return data && data->hasText() && !data->text().isEmpty();
}

bool TfraEditor::Private::ClipboardHasPictureOnly() const
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Other programs' pictures come as the bytes of a PNG or a bitmap file, which Qt only offers as an image when it
    // knows the program that put them there.
    const bool picture = data && (data->hasImage() || data->hasFormat(QStringLiteral("image/png")) ||
                                  data->hasFormat(QStringLiteral("image/bmp")));
    // A picture that comes with non-empty text or with any HTML is not a bare picture. Cells
    // copied from a spreadsheet, for example, often carry all three and are then pasted as
    // content, not as a picture.
    return picture && !(data->hasText() && !data->text().isEmpty()) && !data->hasHtml();
}

void TfraEditor::Paste()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data)
        return;
    // This branch always ends in a return, so the plain text insertion further down serves the
    // other targets.
    if (GetActiveEditor() == 1 && d->DocumentCreated) {
        // A bare picture becomes a file of the message rather than data inside the document.
        if (d->ClipboardHasPictureOnly() && PastePicture(true))
            return;
        // Stays empty when the clipboard has no HTML, and the image check below is then skipped.
        // Otherwise it holds either the raw clipboard HTML or, after a conversion, exactly what
        // was inserted.
        QString pasted = data->html();
        // The HTML is inserted by hand only if there were Office picture tags to convert.
        // Otherwise the control does its own paste from the clipboard.
        if (const auto converted = ConvertOfficePictureTags(ClipboardHtmlFragment(pasted))) {
            pasted = *converted;
            d->Html->InsertHtml(pasted);
        } else {
            d->Html->PasteNormally();
        }
        // A paste is an edit: what was loaded no longer stands for the document.
        d->KeepLoadedHTML = false;
        DropSourceCache();
        if (!pasted.isEmpty())
            CheckSourceForEmbeddedImages(true, pasted, false);
        d->FixWordLineBreakTags();
        return;
    }
    if (!d->ClipboardHasText())
        return;
    // Both calls replace the current selection, and both take only the text, so no formatting from
    // the clipboard reaches the subject or the plain editor.
    if (GetActiveEditor() == 0)
        d->Host.SubjectEdit->insert(data->text());
    else
        d->Text->insertPlainText(data->text());
}

bool TfraEditor::HandlePaste(bool doNormal)
{
    // Tries the special pastes in order: a whole HTML body first, then a picture. The result tells
    // the caller whether the paste has been dealt with, and with doNormal false an ordinary paste
    // is left to the caller.
    if (PasteHTMLBody() || PastePicture(true))
        return true;
    if (!doNormal)
        return false;
    Paste();
    return true;
}

bool TfraEditor::PasteHTMLBody()
{
    const auto hourglass = ShowHourglass();
    const QString text = QApplication::clipboard()->text();
    // Looks only at the first 300 characters, in either case of letters, so a doctype or short
    // comment before the tag is tolerated, while an HTML tag mentioned deep inside a long text
    // does not raise the question.
    if (!text.left(300).toUpper().contains(QLatin1String("<HTML")))
        return false;
    Prompt question;
    question.Text = tr("You appear to have pasted an HTML body. Do you want to replace your current message with the "
                       "pasted one?");
    question.Buttons = {Answer::Yes, Answer::No, Answer::Cancel};
    // Yes replaces the message. No returns false, so HandlePaste goes on to the picture and the
    // ordinary paste. Cancel, or closing the question with another answer, returns true, which
    // ends the paste with nothing inserted.
    switch (MessageDialog(question)) {
    case Answer::Yes:
        SetHTMLBody(text);
        CheckSourceForEmbeddedImages(true, text, true);
        return true;
    case Answer::No: return false;
    default: return true;
    }
}

// The control's own paste requests take the full route with its question about HTML bodies,
// whereas Ctrl+V in HTMLEditorKeyDown calls Paste directly.
void TfraEditor::Private::PasteRequested(const HtmlPasteRequest&)
{
    if (!ReadOnly)
        Frame.HandlePaste(true);
}

// Character formatting

void TfraEditor::Private::ToggleStyle(HtmlCommand command, bool& pending, QAction& action)
{
    // Does nothing while the format painter is applying its commands, since those must not set
    // pending styles.
    if (Updating || !Frame.HTMLActive())
        return;
    const HtmlSelectionState selection = Html->Selection();
    const bool selectionHas = command == HtmlCommand::Bold     ? selection.Bold
                              : command == HtmlCommand::Italic ? selection.Italic
                                                               : selection.Underline;
    // A style that is pending or already on the selection is being switched off; otherwise it is
    // switched on. With the caret at 12 in plain text, the first click on Bold sets the flag and
    // remembers 12, and a second click there clears it again.
    if (pending || selectionHas) {
        pending = false;
    } else {
        pending = true;
        KeepPendingFormats = true;
        PendingCaretPosition = selection.CaretPosition;
    }
    // The flag must not outlive a command that the control refuses, or the button would show a
    // style that the next typed character does not get.
    if (Html->IsEnabled(command))
        Html->Exec(command);
    else
        pending = false;
    // Overrides the mark that Qt flipped on the click. setChecked does not trigger the action, so
    // this cannot call ToggleStyle again.
    action.setChecked(pending);
    // Ends the protection once the control's own reaction to the command has been handled.
    QTimer::singleShot(0, &Frame, [this] { KeepPendingFormats = false; });
    Actions->ScheduleUpdate();
}

void TfraEditor::Private::HTMLEditorSelectionChange()
{
    // The styles chosen with nothing typed hold until the caret moves.
    const HtmlSelectionState selection = Html->Selection();
    // With 12 remembered, a change reported with the caret still at 12 and nothing selected keeps
    // the flags. A caret at 13 or any selection clears all three.
    if (selection.HasSelection || selection.CaretPosition != PendingCaretPosition)
        PendingBold = PendingItalic = PendingUnderline = false;
    Actions->ScheduleUpdate();
}

void TfraEditor::Private::HostFontNameChanged()
{
    if (Updating || !HostControls.FontCombo || !Frame.HTMLActive())
        return;
    const QString name = HostControls.FontCombo->currentText();
    Html->Exec(HtmlCommand::FontName, name);
    // The name chosen here is also kept as the program's default font, so the choice reaches
    // beyond this message.
    Instance<TProgramSettings>().DefaultFontName = name;
    FocusVisibleEditor();
}

void TfraEditor::Private::HostFontSizeChanged()
{
    if (Updating || !HostControls.SizeCombo || !Frame.HTMLActive())
        return;
    bool isNumber = false;
    // Entries that are not a whole positive number, such as "12pt" or an empty box, change neither
    // the text nor the stored default.
    const int points = HostControls.SizeCombo->currentText().trimmed().toInt(&isNumber);
    if (!isNumber || points <= 0)
        return;
    // The document takes an HTML size step, while the setting keeps the points as entered. Mixing
    // up the two units would store a tiny font.
    Html->Exec(HtmlCommand::FontSize, QString::number(PointsToHtmlFontSize(points)));
    Instance<TProgramSettings>().DefaultFontSize = points;
    FocusVisibleEditor();
}

// Unlike the font name and size, the colour is applied to the document without being stored as a
// default.
void TfraEditor::Private::HostColourChanged(const QColor& colour)
{
    if (Updating || !Frame.HTMLActive())
        return;
    Html->Exec(HtmlCommand::ForeColor, ColorToHtml(colour));
    FocusVisibleEditor();
}

// Format painter

QString TfraEditor::Private::FormatPainterHint() const
{
    QStringList lines;
    if (!PaintFontName.isEmpty())
        lines << TfraEditor::tr("Font: ") + PaintFontName;
    // PaintFontSize is held in HTML steps and turned into points only for display. Zero means that
    // no size was picked up, and the line is left out.
    if (PaintFontSize > 0)
        lines << TfraEditor::tr("Size: ") + QString::number(HtmlFontSizeToPoints(PaintFontSize));
    if (PaintColour.isValid())
        lines << TfraEditor::tr("Color: ") + ColorToHtml(PaintColour);
    QString other;
    // Each text ends in a comma and a space, two characters that are cut off the end of the joined
    // list below: "Bold, Italics, " becomes "Bold, Italics". Translations have to keep that
    // two-character ending.
    const std::pair<bool, QString> styles[] = {{PaintBold, TfraEditor::tr("Bold, ")},
                                               {PaintItalic, TfraEditor::tr("Italics, ")},
                                               {PaintUnderline, TfraEditor::tr("Underline, ")},
                                               {PaintBullets, TfraEditor::tr("Bullets, ")},
                                               {PaintNumbering, TfraEditor::tr("Numbering, ")}};
    for (const auto& [applies, text] : styles) {
        if (applies)
            other += text;
    }
    if (!other.isEmpty())
        lines << TfraEditor::tr("Other: ") + other.chopped(2);
    if (lines.isEmpty())
        lines << TfraEditor::tr("None");
    return TfraEditor::tr("The following formatting will be applied to your next selection: ") + "\n\n" +
           lines.join('\n') + "\n\n" + TfraEditor::tr("(Click to disable format painting)");
}

void TfraEditor::Private::FormatPainterClicked(QAction& action)
{
    // Holding Shift while clicking keeps the painter on after it has been applied, until it is
    // clicked again.
    PaintRepeat = QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
    // Qt has already switched the mark when this runs, so an unchecked action means the click
    // turned the painter off.
    if (!action.isChecked()) {
        action.setToolTip(TfraEditor::tr(kFormatPainterHint));
        return;
    }
    const HtmlSelectionState selection = Html->Selection();
    PaintFontName = selection.FontName;
    // Keeps the low seven bits only, so 3 stays 3 and 131 also becomes 3. A result of 0 makes
    // ApplyFormatPainter leave the size alone.
    PaintFontSize = selection.FontSize & 127;
    PaintColour = selection.ForeColor;
    // These three come from the buttons rather than the selection, so a style that ToggleStyle has
    // just marked as pending is picked up as well.
    PaintBold = Actions->operator[](QStringLiteral("actBold")).isChecked();
    PaintItalic = Actions->operator[](QStringLiteral("actItalics")).isChecked();
    PaintUnderline = Actions->operator[](QStringLiteral("actUnderline")).isChecked();
    PaintBullets = selection.InBulletList;
    PaintNumbering = selection.InNumberedList;
    action.setToolTip(FormatPainterHint());
}

// Sets the font, size and colour outright, then brings the five on/off styles into line by
// comparing them with the target's state. The waits make sure that state is current before it is
// used.
void TfraEditor::Private::ApplyFormatPainter()
{
    Html->WaitForMirror();
    // Holds off ToggleStyle, the host control handlers and the plain formatting commands until the
    // flag is cleared below. An early return added in between would leave them all blocked.
    Updating = true;
    if (!PaintFontName.isEmpty())
        Html->Exec(HtmlCommand::FontName, PaintFontName);
    if (PaintFontSize > 0)
        Html->Exec(HtmlCommand::FontSize, QString::number(PaintFontSize));
    if (PaintColour.isValid())
        Html->Exec(HtmlCommand::ForeColor, ColorToHtml(PaintColour));
    // The commands above may have changed the selection's state, so it has to be caught up before
    // the styles are compared.
    Html->WaitForMirror();
    const HtmlSelectionState selection = Html->Selection();
    const struct {
        bool Now, Wanted;
        HtmlCommand Command;
    } toggles[] = {{selection.Bold, PaintBold, HtmlCommand::Bold},
                   {selection.Italic, PaintItalic, HtmlCommand::Italic},
                   {selection.Underline, PaintUnderline, HtmlCommand::Underline},
                   {selection.InBulletList, PaintBullets, HtmlCommand::Bullets},
                   {selection.InNumberedList, PaintNumbering, HtmlCommand::Numbering}};
    // These commands switch a style over rather than set it. If the text is already bold and bold
    // is wanted, running Bold would remove it, so only differing styles are sent.
    for (const auto& toggle : toggles) {
        if (toggle.Now != toggle.Wanted)
            Html->Exec(toggle.Command);
    }
    Updating = false;
    Frame.UpdateEditorButtons();
    // A single use unchecks the painter and restores its general hint. With PaintRepeat the
    // captured formatting stays ready for the next selection.
    if (!PaintRepeat) {
        QAction& painter = Actions->operator[](QStringLiteral("actFormatPainter"));
        painter.setChecked(false);
        painter.setToolTip(TfraEditor::tr(kFormatPainterHint));
    }
}

// Releasing the mouse ends a selection made by dragging, which is the moment when a checked
// painter is applied to it.
void TfraEditor::Private::HTMLEditorMouseUp()
{
    if (Actions->operator[](QStringLiteral("actFormatPainter")).isChecked())
        ApplyFormatPainter();
    Actions->ScheduleUpdate();
}

// Keys

void TfraEditor::Private::HTMLEditorKeyDown(QKeyEvent* event, bool& consumed)
{
    const Qt::KeyboardModifiers modifiers = ModifiersOf(*event);
    const int key = event->key();
    // Consumes the key even if the action is missing or disabled, so the control never falls back
    // on its own handling of that key.
    const auto trigger = [this, &consumed](const char* name) {
        consumed = true;
        if (QAction* action = Action(name); action && action->isEnabled())
            action->trigger();
    };
    // For commands run without an action. In a read-only message the key is still consumed but
    // changes nothing.
    const auto exec = [this, &consumed](HtmlCommand command) {
        consumed = true;
        if (!ReadOnly)
            Html->Exec(command);
    };
    if ((modifiers == Qt::ControlModifier && key == Qt::Key_V) ||
        (modifiers == Qt::ShiftModifier && key == Qt::Key_Insert)) {
        consumed = true;
        if (!ReadOnly)
            Frame.Paste();
        return;
    }
    // Tab puts four non-breaking spaces into the text, as HTML would collapse ordinary ones. It
    // therefore does not move the focus, not even in a read-only message.
    if (modifiers == Qt::NoModifier && key == Qt::Key_Tab) {
        consumed = true;
        if (!ReadOnly)
            Html->InsertHtml(QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;"));
        return;
    }
    if (modifiers == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_B: trigger("actBold"); return;
        case Qt::Key_I: trigger("actItalics"); return;
        case Qt::Key_U: trigger("actUnderline"); return;
        case Qt::Key_E: exec(HtmlCommand::AlignCenter); return;
        case Qt::Key_L: exec(HtmlCommand::AlignLeft); return;
        case Qt::Key_T: exec(HtmlCommand::Indent); return;
        case Qt::Key_K: trigger("actInsertLink"); return;
        // Only the keypad's plus and minus resize here. The same signs on the main keys are left
        // unconsumed for others to handle.
        case Qt::Key_Plus:
            if (OnKeypad(*event))
                trigger("actEnlargePicture");
            return;
        case Qt::Key_Minus:
            if (OnKeypad(*event))
                trigger("actReducePicture");
            return;
        case Qt::Key_BracketLeft:
        case Qt::Key_BracketRight: {
            consumed = true;
            if (ReadOnly)
                return;
            // An unknown size counts as 3, so the right bracket then gives 4 and the left one 2.
            // The bounds keep the result within HTML's sizes 1 to 7, so enlarging 7 leaves it at
            // 7.
            const int size = Html->Selection().FontSize > 0 ? Html->Selection().FontSize : 3;
            const int next = qBound(1, size + (key == Qt::Key_BracketRight ? 1 : -1), 7);
            Html->Exec(HtmlCommand::FontSize, QString::number(next));
            return;
        }
        default: return;
        }
    }
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        switch (key) {
        case Qt::Key_L: exec(HtmlCommand::Bullets); return;
        case Qt::Key_T: exec(HtmlCommand::Unindent); return;
        case Qt::Key_Plus:
        case Qt::Key_Minus: {
            if (!OnKeypad(*event) || !Frame.HTMLMode)
                return;
            consumed = true;
            HtmlPicture picture = Html->SelectedPicture();
            if (ReadOnly || !picture.Selected)
                return;
            const bool larger = key == Qt::Key_Plus;
            // Halving drops a remainder, so 25 becomes 12 and doubling that gives 24, not 25.
            const int width = larger ? picture.Width * 2 : picture.Width / 2;
            const int height = larger ? picture.Height * 2 : picture.Height / 2;
            // Either side falling below 10 cancels the whole step, which keeps the proportions:
            // halving 30 by 18 would give 15 by 9, so the picture stays as it is.
            if (width < 10 || height < 10)
                return;
            picture.Width = width;
            picture.Height = height;
            Html->SetPictureAttributes(picture);
            return;
        }
        default: return;
        }
    }
}

// True tells the event filter to swallow the key. A paste into a read-only message is swallowed
// too, so the editor's own paste never runs.
bool TfraEditor::Private::TextEditorKeyDown(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = ModifiersOf(*event);
    if ((modifiers == Qt::ControlModifier && event->key() == Qt::Key_V) ||
        (modifiers == Qt::ShiftModifier && event->key() == Qt::Key_Insert)) {
        if (!ReadOnly)
            Frame.Paste();
        return true;
    }
    if (modifiers == Qt::ControlModifier && event->key() == Qt::Key_A && !Frame.HTMLMode) {
        Text->selectAll();
        return true;
    }
    return false;
}

void TfraEditor::HandleShortCut(QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers = ModifiersOf(key);
    // Stricter than the trigger in HTMLEditorKeyDown: a hidden action cannot be started by its key
    // either.
    const auto trigger = [this](const char* name) {
        if (QAction* action = d->Action(name); action && action->isEnabled() && action->isVisible())
            action->trigger();
    };
    // Accepted up front and taken back only in the last branch. A known combination therefore
    // stays accepted even if its action is disabled, the message is read-only or the hook is not
    // set.
    key.accept();
    if (modifiers == Qt::NoModifier && key.key() == Qt::Key_F7) {
        trigger("actCheckSpelling");
    } else if (modifiers == Qt::ControlModifier && key.key() == Qt::Key_H) {
        if (!d->ReadOnly)
            _SetHTMLMode(!HTMLMode, true);
    } else if (modifiers == Qt::ControlModifier && key.key() == Qt::Key_O) {
        trigger("actOpen");
    } else if (modifiers == Qt::ControlModifier && key.key() == Qt::Key_P) {
        trigger("actPrint");
    } else if (modifiers == Qt::ControlModifier && key.key() == Qt::Key_S) {
        trigger("actSaveToFile");
    } else if (modifiers == (Qt::ShiftModifier | Qt::AltModifier) && key.key() == Qt::Key_E) {
        trigger("actEditHTMLSource");
    } else if (modifiers == (Qt::ControlModifier | Qt::AltModifier) && key.key() == Qt::Key_L) {
        // The control is asked for its character set only if it has been created, because this key
        // can arrive before that.
        const QString documentDefault = d->Html->IsCreated() ? d->Html->DefaultCharSet() : QString();
        if (Confirm(tr("Override the default character set with: %1").arg(documentDefault)))
            SetCharSet(documentDefault);
        else
            SetCharSet(QString());
    } else if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && key.key() == Qt::Key_D) {
        if (d->Hooks.ShowEditorStatus)
            d->Hooks.ShowEditorStatus();
    } else if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier) && key.key() == Qt::Key_D) {
        // Modifiers are compared as a whole, so adding Alt leads here and not to the status branch
        // above, whatever the order of the two.
        if (d->Hooks.AskSourceCodePreservation)
            d->Hooks.AskSourceCodePreservation();
    } else {
        key.ignore();
    }
}

// Link hints and the context menu

void TfraEditor::Private::HTMLEditorMouseMove(const QString& address)
{
    // With a button held the user is dragging or selecting, and the hint is left as it was.
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    // Setting a new tool tip does not replace one already on screen, so the old address is hidden
    // first when the pointer reaches another link or leaves it.
    if (address != LastLinkHint)
        QToolTip::hideText();
    LastLinkHint = address;
    Html->setToolTip(address);
}

void TfraEditor::Private::ShowContextMenu(const QPoint& globalPosition)
{
    // Updates at once instead of scheduling, because the menu must open with the current enabled
    // states.
    Actions->Update();
    Actions->Menu(QStringLiteral("popEditor")).popup(globalPosition);
}

// The commands

void TfraEditor::Private::AddEditingActions()
{
    EditorActionList& list = *Actions;
    list.Add({.Name = "actUndo",
              .Caption = TfraEditor::tr("Undo"),
              .Shortcut = "Ctrl+Z",
              .Icon = "edit-undo",
              .Execute = [this](QAction&) { Frame.Undo(); }});
    list.Add({.Name = "actRedo",
              .Caption = TfraEditor::tr("Redo"),
              .Shortcut = "Ctrl+Y",
              .Icon = "edit-redo",
              .Execute = [this](QAction&) { Frame.Redo(); }});
    list.Add({.Name = "actCut", .Caption = TfraEditor::tr("Cut"), .Icon = "edit-cut", .Execute = [this](QAction&) {
                  Frame.Cut();
              }});
    list.Add({.Name = "actCopy", .Caption = TfraEditor::tr("Copy"), .Icon = "edit-copy", .Execute = [this](QAction&) {
                  Frame.Copy();
              }});
    list.Add(
        {.Name = "actPaste", .Caption = TfraEditor::tr("Paste"), .Icon = "edit-paste", .Execute = [this](QAction&) {
             Frame.HandlePaste(true);
         }});
    list.Add({.Name = "actPasteAsPlainText",
              .Caption = TfraEditor::tr("Paste without Formatting"),
              .Icon = "edit-paste",
              .Execute = [this](QAction&) {
                  // Reads only the clipboard's text form, and an empty one is ignored so that a
                  // selection is not lost.
                  const QString text = QApplication::clipboard()->text();
                  if (!text.isEmpty())
                      Frame.InsertIntoActiveEditor(text);
              }});
    // Actions are looked up by name, so they have to be added to the list before a menu refers to
    // them. Menus share the same action objects, and so also their enabled state.
    QMenu& paste = list.Menu(QStringLiteral("popPaste"));
    paste.addAction(&list["actPaste"]);
    paste.addAction(&list["actPasteAsPlainText"]);

    list.Add({.Name = "actBold",
              .Caption = TfraEditor::tr("Bold"),
              .Icon = "format-text-bold",
              .Checkable = true,
              .Execute = [this](QAction& action) { ToggleStyle(HtmlCommand::Bold, PendingBold, action); }});
    list.Add({.Name = "actItalics",
              .Caption = TfraEditor::tr("Italics"),
              .Icon = "format-text-italic",
              .Checkable = true,
              .Execute = [this](QAction& action) { ToggleStyle(HtmlCommand::Italic, PendingItalic, action); }});
    list.Add({.Name = "actUnderline",
              .Caption = TfraEditor::tr("Underline"),
              .Icon = "format-text-underline",
              .Checkable = true,
              .Execute = [this](QAction& action) { ToggleStyle(HtmlCommand::Underline, PendingUnderline, action); }});
    // Makes the handler for commands that need no pending state. The command is captured by value
    // because the handler outlives this function.
    const auto command = [this](HtmlCommand htmlCommand) {
        return [this, htmlCommand](QAction&) {
            if (!Updating && Frame.HTMLActive() && !ReadOnly)
                Html->Exec(htmlCommand);
            // Scheduled even when the command was not run: Qt flips a checkable action's mark
            // before the handler is called, so the mark may no longer match the text.
            Actions->ScheduleUpdate();
        };
    };
    list.Add({.Name = "actAlignLeft",
              .Caption = TfraEditor::tr("Align Left"),
              .Icon = "format-justify-left",
              .Checkable = true,
              .Execute = command(HtmlCommand::AlignLeft)});
    list.Add({.Name = "actAlignCenter",
              .Caption = TfraEditor::tr("Center"),
              .Icon = "format-justify-center",
              .Checkable = true,
              .Execute = command(HtmlCommand::AlignCenter)});
    list.Add({.Name = "actAlignRight",
              .Caption = TfraEditor::tr("Align Right"),
              .Icon = "format-justify-right",
              .Checkable = true,
              .Execute = command(HtmlCommand::AlignRight)});
    list.Add({.Name = "actAlignJustify",
              .Caption = TfraEditor::tr("Justify"),
              .Icon = "format-justify-fill",
              .Checkable = true,
              .Execute = command(HtmlCommand::AlignJustify)});
    list.Add({.Name = "actBullets",
              .Caption = TfraEditor::tr("Bullets"),
              .Icon = "format-list-unordered",
              .Checkable = true,
              .Execute = command(HtmlCommand::Bullets)});
    list.Add({.Name = "actNumbering",
              .Caption = TfraEditor::tr("Numbering"),
              .Icon = "format-list-ordered",
              .Checkable = true,
              .Execute = command(HtmlCommand::Numbering)});
    list.Add({.Name = "actIndent",
              .Caption = TfraEditor::tr("Increase Indent"),
              .Icon = "format-indent-more",
              .Execute = command(HtmlCommand::Indent)});
    list.Add({.Name = "actUnindent",
              .Caption = TfraEditor::tr("Decrease Indent"),
              .Icon = "format-indent-less",
              .Execute = command(HtmlCommand::Unindent)});
    list.Add({.Name = "actStripBlankLines",
              .Caption = TfraEditor::tr("Strip blank lines..."),
              .Shortcut = "Shift+Alt+X",
              .Icon = "format-remove-node",
              .Execute = command(HtmlCommand::StripBlankLines)});
    list.Add({.Name = "actFormatPainter",
              .Caption = TfraEditor::tr("Format Painter"),
              .Icon = "format-stroke-color",
              .Hint = TfraEditor::tr(kFormatPainterHint),
              .Checkable = true,
              .Execute = [this](QAction& action) { FormatPainterClicked(action); }});

    QMenu& editor = list.Menu(QStringLiteral("popEditor"));
    editor.addAction(&list["actUndo"]);
    editor.addAction(&list["actRedo"]);
    editor.addSeparator();
    editor.addAction(&list["actCut"]);
    editor.addAction(&list["actCopy"]);
    editor.addAction(&list["actPaste"]);
    editor.addAction(&list["actPasteAsPlainText"]);

    Text->installEventFilter(new TextEditorKeys(&Frame, [this](QKeyEvent* event) { return TextEditorKeyDown(event); }));
    Text->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scrolling text widget reports this position relative to its viewport, not its frame, so
    // the viewport has to do the mapping or the menu would open slightly off.
    QObject::connect(Text, &QWidget::customContextMenuRequested, &Frame,
                     [this](const QPoint& position) { ShowContextMenu(Text->viewport()->mapToGlobal(position)); });
}
