// Printing the message, and the two diagnostics behind hidden keys.

#include "app/program_settings.h"
#include "foundation/clipboard.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "foundation/version_info.h"
#include "platform/program_state.h"
#include "ui/controls/text_control_helpers.h"
#include "ui/controls/url_edit.h"
#include "ui/editor/editor_action_list.h"
#include "ui/editor/editor_files.h"
#include "ui/editor/editor_frame_private.h"
#include "ui/editor/editor_insertions.h"
#include "ui/editor/editor_spelling.h"
#include "ui/editor/html_control.h"

#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QSysInfo>

namespace {

QString TrueFalse(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

}  // namespace

void EditorFiles::Print(bool withSubject)
{
    auto& d = EditorFrameAccess::Of(m_frame);
    const QString subject = withSubject && m_frame.SubjectEdit() ? m_frame.SubjectEdit()->text() : QString();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(subject.isEmpty() ? QString(kDefaultPrintJobName) : subject);
    QPrintDialog setup(&printer, &m_frame);
    setup.setObjectName("dlgPrint");
    if (setup.exec() != QDialog::Accepted)
        return;
    const auto hourglass = ShowHourglass();
    try {
        if (m_frame.HTMLMode) {
            const QString heading =
                subject.isEmpty() ? QString()
                                  : "<html><body><strong>" + subject.toHtmlEscaped() + "</strong><p></body></html>";
            if (!d.Html->Print(printer, heading))
                throw EError("The document could not be printed");
        } else {
            PrintLines(printer, d.Text->toPlainText().split(u'\n'), d.Text->font(), subject);
        }
    } catch (const std::exception& error) {
        AddToDebugLog("Print", "%s", error.what());
        ShowError("An error was encountered printing your document.");
    }
}

void EditorFiles::ShowEditorStatus()
{
    auto& d = EditorFrameAccess::Of(m_frame);
    const QString report =
        Format("EDITOR STATUS:\r\n\r\nVersion:  %s\r\nWindows:  %s\r\nHTML Mode:  %s\r\nHTML Source Preservation:  "
               "%s\r\nSource Cache Active:  %s\r\nHTML Charset:  %s\r\nDefault Charset:  %s\r\nSend Charset: "
               "%s\r\nSending Profile: %s",
               AppProductVersionText(), QSysInfo::prettyProductName(), TrueFalse(m_frame.HTMLMode),
               TrueFalse(d.SourceCodePreservation), TrueFalse(m_frame.IsSourceCacheActive()), d.Html->CharSet(),
               d.Html->DefaultCharSet(), m_frame.GetCharSet(), m_frame.GetSendingProfile().GetProfileName());
    QString html;
    try {
        html = m_frame.IsSourceCacheActive() ? d.LoadedHTML : m_frame.GetMessageBody(true, false);
    } catch (const EError& error) {
        html = error.Message();
    }
    SetClipboardText(report + "\r\nHTML: " + html);
    ShowInformation(report + "\r\n\r\n(This information has been copied to the clipboard)");
}

void EditorFiles::AskSourceCodePreservation()
{
    auto& d = EditorFrameAccess::Of(m_frame);
    const Answer answer = MessageDialog(
        {.Text = d.SourceCodePreservation ? "Source code preservation is enabled.\r\n\r\nKeep it enabled?"
                                          : "Source code preservation is DISABLED.\r\n\r\nDo you want to enable it?",
         .Type = MessageType::Confirmation,
         .Buttons = {Answer::Yes, Answer::No, Answer::Cancel}});
    if (answer == Answer::Yes)
        d.SourceCodePreservation = true;
    else if (answer == Answer::No)
        d.SourceCodePreservation = false;
    Instance<TProgramSettings>().HtmlSourceCodePreservation = d.SourceCodePreservation;
}

void TfraEditor::Print(bool withSubject)
{
    d->Files->Print(withSubject);
}

void TfraEditor::ShowEditorStatus()
{
    d->Files->ShowEditorStatus();
}

void TfraEditor::AskSourceCodePreservation()
{
    d->Files->AskSourceCodePreservation();
}
