// Editing the message elsewhere: in the desktop's editor, as HTML source and as a plain-text body of its own.

#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "platform/desktop_editing.h"
#include "platform/folders.h"
#include "ui/controls/edit_text_dialog.h"
#include "ui/editor/editor_action_list.h"
#include "ui/editor/editor_files.h"
#include "ui/editor/editor_frame_private.h"
#include "ui/editor/editor_insertions.h"
#include "ui/editor/editor_spelling.h"
#include "ui/editor/html_control.h"

#include <QFileInfo>

namespace {

constexpr auto kExternalTag = "EditMessageInExternalEditor";
constexpr auto kExternalFileName = "~HTMLMessage.html";

}  // namespace

// The answer is true only after the user pressed OK and the load returned. An empty fileName is
// replaced with the path chosen here, and the caller keeps that path even when the answer is
// false, because it is set before the file is saved.
bool EditorFiles::EditMessageInExternalEditor(QString& fileName)
{
    auto& d = EditorFrameAccess::Of(m_frame);
    AddToDebugLog(kExternalTag, "Start: %s", fileName);
    if (!m_frame.HTMLMode)
        return false;
    if (!m_frame.IsDocumentReady()) {
        ShowInformation("Please wait until the page completes loading.");
        return false;
    }
    try {
        if (!fileName.isEmpty()) {
            if (!d.Html->SaveToFile(fileName))
                throw EError("HTML Save Error");
        } else {
            // Beside the document, so that its relative pictures are still found; else in the temporary folder.
            try {
                // The folder part decides where the copy goes: "/home/a/letter.html" gives
                // "/home/a", a bare "letter.html" gives "." and "/letter.html" gives "/". The last
                // two are refused, and so is an empty name. These throws end in the inner catch,
                // so they lead to the temporary folder and not to an error message.
                const QString folder = d.DocumentFile.isEmpty() ? QString() : QFileInfo(d.DocumentFile).path();
                if (folder == u"." || folder == u"/")
                    throw EError("Invalid base URL");
                if (folder.isEmpty())
                    throw EError("No base URL");
                fileName = folder + u'/' + kExternalFileName;
                // A folder that cannot be written to also ends in the inner catch and gets the
                // second try. When that one fails too, its throw leaves the handler for the outer
                // catch, which tells the user.
                if (!d.Html->SaveToFile(fileName))
                    throw EError("HTML Save Error");
            } catch (const std::exception& error) {
                AddToDebugLog(kExternalTag, "%s", error.what());
                // The program's own temporary folder, where no other user can put a file of that name first.
                fileName = UniqueFileName(TempFolder() + kExternalFileName);
                if (!d.Html->SaveToFile(fileName))
                    throw EError("HTML Save Error");
            }
        }
        AddToDebugLog(kExternalTag, "Saved to: %s", fileName);
        const bool launched = EditWithDesktop(fileName);
        AddToDebugLog(kExternalTag, "Lauched: %d", launched ? 1 : 0);
        if (!launched)
            throw EError("The editor could not be started");
        // This answer is the only sign that the editing is over, as nothing here watches the file
        // or the editor. Cancel returns before the load, so the message in the frame stays as it
        // was.
        const Answer answer = MessageDialog(
            {.Text = "Your message has been opened in your HTML Editor.  When you have completed editing of your "
                     "message:\r\n\r\n1. Click \"Save\" in your HTML editor\r\n2. Close your HTML Editor\r\n3. Click "
                     "OK to load your changes",
             .Type = MessageType::Information,
             .Buttons = {Answer::Ok, Answer::Cancel}});
        AddToDebugLog(kExternalTag, "End");
        if (answer == Answer::Cancel)
            return false;
        LoadHTMLFile(fileName, true);
        return true;
    } catch (const std::exception& error) {
        AddToDebugLog(kExternalTag, "%s", error.what());
        ShowError("Error encountered editing your message in your external editor.");
        return false;
    }
}

bool EditorFiles::EditHTMLSource()
{
    if (!m_frame.HTMLMode)
        return false;
    QString body;
    try {
        body = m_frame.GetMessageBody(true, false);
    } catch (const EError& error) {
        ShowWarning(error.Message());
        return false;
    }
    // Taken before the dialog and put back after the new body is set, so that the edited source
    // keeps the base path it had. The search for embedded images comes after both.
    const QString basePath = m_frame.GetHTMLBasePath();
    if (!PromptToEditText("Edit HTML Source", "Edit the HTML source of your message:", true, body))
        return false;
    m_frame.SetHTMLBody(body);
    m_frame.SetHTMLBasePath(basePath);
    m_frame.CheckSourceForEmbeddedImages(true, body, false);
    return true;
}

void EditorFiles::EditPlainTextCommand()
{
    const int method = m_frame.GetSendingProfile().GetSendingMethod();
    // Methods 4 to 7 go on to the dialog; 3 or 8, for example, only get the notice.
    if (method < 4 || method > 7) {
        ShowInformation("Support for custom plain text bodies is only supported by the SMTP and SMTP Server sending "
                        "methods.  Other sending methods will use a text version of the HTML body.");
        return;
    }
    EditPlainTextBody();
}

bool EditorFiles::EditPlainTextBody()
{
    if (!m_frame.HTMLMode)
        return false;
    bool override = m_frame.HasCustomPlainTextBody();
    QString text = m_frame.CustomPlainTextBody();
    // A stored body of nothing but blanks counts as none, and the dialog then starts from the
    // frame's own plain text.
    if (text.trimmed().isEmpty())
        text = m_frame.GetPlainTextBody();
    if (!PromptToEditPlainTextBody("Edit Plain Text Body",
                                   "The plain text body is used by e-mail software that does not support HTML format "
                                   "messages (Outlook also uses it when showing a message preview)",
                                   override, text))
        return false;
    if (override) {
        // Emptied text is kept as one space, so the stored body is not empty. The next call trims
        // that space away and offers the frame's plain text again.
        m_frame.SetCustomPlainTextBody(text.isEmpty() ? QStringLiteral(" ") : text);
        m_frame.SetCustomPlainTextBodyActive(true);
    } else {
        m_frame.SetCustomPlainTextBodyActive(false);
    }
    return true;
}

bool TfraEditor::EditHTMLSource()
{
    return d->Files->EditHTMLSource();
}

bool TfraEditor::EditPlainTextBody()
{
    return d->Files->EditPlainTextBody();
}
