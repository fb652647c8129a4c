// The rules that enable, check and show the frame's commands and the host's font controls, from the active editor,
// the selection and the clipboard.

#include "foundation/debug_log.h"
#include "foundation/html_text.h"
#include "foundation/settings/editor_settings.h"
#include "platform/program_state.h"
#include "ui/controls/color_picker_button.h"
#include "ui/editor/editor_action_list.h"
#include "ui/editor/editor_frame.h"
#include "ui/editor/editor_frame_private.h"
#include "ui/editor/html_control.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>

void TfraEditor::UpdateEditorButtons()
{
    d->Actions->Update();
}

namespace {

// Action gives null for a command that no part has added yet, and the insertion commands are added
// only when that part is first used, so the rules may name commands that are not there.
void SetEnabled(QAction* action, bool enabled)
{
    if (action)
        action->setEnabled(enabled);
}

void SetChecked(QAction* action, bool checked)
{
    if (action)
        action->setChecked(checked);
}

}  // namespace

void TfraEditor::Private::AddStateRules()
{
    // The editor's states (UpdateEditorButtons).
    Actions->AddRule([this] {
        AddToDebugLog("UpdateEditorButtons", "Start");
        // The first update after a load ends the protection of the text as it was loaded.
        if (!LoadInProgress)
            KeepLoadedHTML = false;
        // Marks the changes to the host's font controls below as the rule's own and not the
        // user's. It has to be cleared at the end, so no early return may stand in between.
        Updating = true;
        const bool readOnly = ReadOnly;
        const bool selected = Frame.HasSelection();
        const bool html = Frame.HTMLActive();
        const bool ready = html && Frame.IsDocumentReady();
        // While the document is not ready the selection is a default one, and offers gives false
        // before it asks the control, so neither of them reaches for a page that is still loading.
        const HtmlSelectionState selection = ready ? Html->Selection() : HtmlSelectionState();
        const auto offers = [this, ready](HtmlCommand command) { return ready && Html->IsEnabled(command); };

        // In plain mode a selection is enough; in HTML the control must also allow the command.
        SetEnabled(Action("actCut"), !readOnly && selected && (!html || selection.CanCut));
        SetEnabled(Action("actCopy"), selected && (!html || selection.CanCopy));
        SetEnabled(Action("actFormatPainter"), html);
        SetEnabled(Action("actOpen"), !readOnly);
        SetEnabled(Action("actOpenRecent"), !readOnly);

        SetEnabled(Action("actBullets"), offers(HtmlCommand::Bullets));
        SetChecked(Action("actBullets"), html && selection.InBulletList);
        SetEnabled(Action("actNumbering"), offers(HtmlCommand::Numbering));
        SetChecked(Action("actNumbering"), html && selection.InNumberedList);
        SetEnabled(Action("actIndent"), offers(HtmlCommand::Indent));
        SetEnabled(Action("actUnindent"), offers(HtmlCommand::Unindent));
        SetEnabled(Action("actBold"), offers(HtmlCommand::Bold));
        // A style chosen with nothing typed yet is only pending, and the button shows it as if the
        // selection had it.
        SetChecked(Action("actBold"), html && (PendingBold || selection.Bold));
        SetEnabled(Action("actItalics"), offers(HtmlCommand::Italic));
        SetChecked(Action("actItalics"), html && (PendingItalic || selection.Italic));
        SetEnabled(Action("actUnderline"), offers(HtmlCommand::Underline));
        SetChecked(Action("actUnderline"), html && (PendingUnderline || selection.Underline));

        if (QComboBox* sizes = HostControls.SizeCombo) {
            sizes->setEnabled(offers(HtmlCommand::FontSize));
            // A size of 0 or less is not shown, and the box keeps its text.
            if (html && selection.FontSize > 0)
                sizes->setCurrentText(QString::number(HtmlFontSizeToPoints(selection.FontSize)));
        }
        if (QComboBox* fonts = HostControls.FontCombo) {
            fonts->setEnabled(offers(HtmlCommand::FontName));
            if (html && !selection.FontName.isEmpty()) {
                // MatchFixedString ignores case, so arial finds Arial. A font that the list lacks
                // is written only into an editable box; a fixed one keeps its last entry.
                const int index = fonts->findText(selection.FontName, Qt::MatchFixedString);
                if (index >= 0)
                    fonts->setCurrentIndex(index);
                else if (fonts->isEditable())
                    fonts->setCurrentText(selection.FontName);
            }
        }
        if (TColorPickerButton* colour = HostControls.ColourButton) {
            colour->setEnabled(offers(HtmlCommand::ForeColor));
            if (html && selection.ForeColor.isValid())
                colour->SetSelectedColor(selection.ForeColor);
        }

        const struct {
            const char* Name;
            HtmlCommand Command;
            int Code;
        } alignments[] = {{"actAlignLeft", HtmlCommand::AlignLeft, 1},
                          {"actAlignCenter", HtmlCommand::AlignCenter, 2},
                          {"actAlignRight", HtmlCommand::AlignRight, 3},
                          {"actAlignJustify", HtmlCommand::AlignJustify, 4}};
        // Any value outside 2 to 4 counts as left: 0 gives 1, while 3 stays 3. So in HTML one of
        // the four codes below matches, and plain mode leaves the marks as they are.
        const int code = selection.Alignment >= 2 && selection.Alignment <= 4 ? selection.Alignment : 1;
        for (const auto& alignment : alignments) {
            SetEnabled(Action(alignment.Name), offers(alignment.Command));
            if (html)
                SetChecked(Action(alignment.Name), alignment.Code == code);
        }

        SetChecked(Action("actPlainText"), !Frame.HTMLMode);
        SetChecked(Action("actRichText"), Frame.HTMLMode);
        // In HTML a created document is enough; otherwise the sending profile decides, so the
        // command can stay enabled in plain mode.
        SetEnabled(Action("actEncoding"),
                   (html && DocumentCreated) || Frame.GetSendingProfile().SupportsCharacterEncoding());
        for (const char* name :
             {"actEditHeader", "actEditHTMLSource", "actOpenInEditor", "actEditPlainText", "actStationery"})
            SetEnabled(Action(name), html);
        SetEnabled(Action("actUndo"), !readOnly && ActiveEditorCanUndo());
        SetEnabled(Action("actRedo"), html && selection.CanRedo);
        if (QAction* redo = Action("actRedo"))
            redo->setVisible(html);
        if (QAction* compress = Action("actCompressPictures")) {
            // The list is filled by picture steps such as SetBackgroundFile. The command is hidden
            // altogether while the setting for resizing large images is on.
            compress->setEnabled(!Pictures.EmbeddedImages.isEmpty());
            compress->setVisible(!Instance<TImageSettings>().ResizeLargeImages);
        }
        // The rule in EditorInsertions sets this command, the line command and the grid command as
        // well, so a change of condition concerns both places.
        SetEnabled(Action("actInsertLink"), offers(HtmlCommand::CreateLink));
        SetEnabled(Action("actLineInsert"), offers(HtmlCommand::InsertRule));
        SetEnabled(Action("actShowTableBorder"), html);
        SetChecked(Action("actShowTableBorder"), html && Html->ShowsTableGridLines());
        Updating = false;
        AddToDebugLog("UpdateEditorButtons", "End");
    });

    // The clipboard and the message's flag (the action list's idle update).
    Actions->AddRule([this] {
        AddToDebugLog("SendActionListUpdate", "Start");
        const bool html = Frame.HTMLActive();
        const bool hasText = ClipboardHasText();
        // HTML can take a paste in two ways: through the control, or through PastePicture when the
        // clipboard holds only a picture, which does not depend on CanPaste. Plain mode needs
        // text.
        const bool canPaste =
            html ? (Frame.IsDocumentReady() && Html->Selection().CanPaste) || ClipboardHasPictureOnly() : hasText;
        SetEnabled(Action("actPaste"), !ReadOnly && canPaste);
        SetEnabled(Action("actPasteAsPlainText"), !ReadOnly && html && hasText);
        SetChecked(Action("actImportant"), Frame.Important);
        AddToDebugLog("SendActionListUpdate", "End");
    });
}
