/*
 * Moves letters between the editor and files, templates and the send log. OpenFile() sorts a file
 * by kind and hands it to the loader for that kind, or to the recipient chooser, which leaves the
 * letter alone. A successful load ends in DocumentLoaded(), which brings the view and the status
 * up to date. The letter's FileName ties opening to saving: where a loader clears it, Save() turns
 * to SaveAs() and asks for a name, so that a converted letter, a template or a logged letter is
 * not written over its source.
 */
#include "compose/letter_document.h"
#include "compose/message_files.h"
#include "compose/rtf_format.h"
#include "compose/word_files.h"
#include "database/data_module.h"
#include "database/tables.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/prompts.h"
#include "foundation/settings_folder.h"
#include "foundation/text.h"
#include "platform/folders.h"
#include "ui/letters/letter_editor.h"
#include "ui/letters/letter_editor_private.h"
#include "ui/letters/word_processor.h"
#include "ui/sending/send_recipients_dialog.h"

#include <QAction>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTextCursor>

#include <exception>

// The letter editor's files: the open command and its rules, saving, the templates and the recent letters.

namespace {

/// Where a Word document is converted to before it is loaded; removed afterwards in any case.
constexpr char kWordConversionFile[] = "~Doc2RTF.rtf";

/// The formats that Save writes back as they were read; a letter from any other file is saved under a new name,
/// so that saving never writes RTF over a Word document, a message file or a web archive.
bool SavesBackAsRead(const QString& fileName)
{
    // Just the part after the last dot counts, in lower case: "Offer.RTF" gives "rtf" and is
    // written back, while "Offer.docx" or a name without an extension is not.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == u"rtf" || suffix == u"htm" || suffix == u"html" || suffix == u"txt";
}

// A name that already has an extension is kept, whatever the filter says: with filter 2, "Offer"
// becomes "Offer.html" but "Offer.txt" stays. Filter 0, the value SaveAs() starts from, falls to
// the default and gives RTF.
QString WithExtension(const QString& fileName, int filter)
{
    if (!QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    switch (filter) {
    case 2: return fileName + ".html";
    case 3: return fileName + ".txt";
    default: return fileName + ".rtf";
    }
}

}  // namespace

QString TdlgLetterEditor::LetterText() const
{
    return ui->wpEditor->Letter().ToRtf();
}

// Replaces the letter with the given RTF. A failure goes to the debug log and comes back as false
// without a message, so telling the user is up to the caller.
bool TdlgLetterEditor::SetLetterText(const QString& rtf)
{
    QString error;
    if (!ui->wpEditor->Letter().FromRtf(rtf, &error)) {
        AddToDebugLog("SetLetterText", "%s", error);
        return false;
    }
    DocumentLoaded();
    return true;
}

// Call this once the document has its new content. The caret is moved first, so that the updates
// after it find it in its final place.
void TdlgLetterEditor::DocumentLoaded()
{
    // A letter opens at its top.
    ui->wpEditor->moveCursor(QTextCursor::Start);
    ui->wpEditor->Reformat();
    UpdateCountStatus();
    UpdateCaretStatus();
    UpdateFormatControls();
    UpdateTableTab();
}

// Opening

void TdlgLetterEditor::OpenClicked()
{
    const QString file = PromptForOpenFile({.Title = "Select a file to open",
                                            .Filter = kLetterOpenFilter,
                                            .InitialPath = ui->wpEditor->Letter().FileName});
    if (!file.isEmpty())
        OpenFile(file);
}

bool TdlgLetterEditor::OpenFile(const QString& fileName)
{
    if (fileName.isEmpty())
        return false;
    const LetterFileKind kind = LetterFileKindOf(fileName);
    if (kind == LetterFileKind::RecipientList)
        return OpenRecipientList(fileName);
    LetterDocument& letter = ui->wpEditor->Letter();
    QString error;
    bool loaded = false;
    switch (kind) {
    // OpenWordDocument() has already logged and shown its failure, so this case returns at once;
    // breaking out with loaded still false would show a second message.
    case LetterFileKind::WordDocument:
        // The converter's reason is the message.
        if (!OpenWordDocument(fileName, error))
            return false;
        loaded = true;
        break;
    case LetterFileKind::MessageFile: loaded = OpenMessageFile(fileName, error); break;
    default:
        loaded = letter.LoadFromFile(fileName, &error);
        // An empty name makes Save() ask for a new one; after "letter.htm" the name stays and
        // Save() writes to that file.
        if (loaded && !SavesBackAsRead(fileName))
            letter.FileName.clear();
        break;
    }
    if (!loaded) {
        AddToDebugLog("OpenFile", "%s: %s", fileName, error);
        ShowError(QString("Unable to load the file, %1.").arg(fileName));
        return false;
    }
    DocumentLoaded();
    return true;
}

bool TdlgLetterEditor::OpenRecipientList(const QString& fileName)
{
    TRecipientChooser& chooser = Chooser();
    if (!chooser.File) {
        ShowError(QString("Unable to load the file, %1.").arg(fileName));
        return false;
    }
    chooser.File->OpenFile(fileName);
    m_recipients->ShowRecipientsFileDialog(false);
    // The mode is changed after the dialog, and only if a file is loaded by then, so that it does
    // not point to a recipients file that is not there.
    if (chooser.File->FileLoaded())
        chooser.SetRecipientMode(RecipientChoice::File);
    UpdateCountStatus();
    return chooser.File->FileLoaded();
}

bool TdlgLetterEditor::OpenWordDocument(const QString& fileName, QString& error)
{
    const QString converted = RunTempFolder() + kWordConversionFile;
    LetterDocument& letter = ui->wpEditor->Letter();
    if (!WordFiles().ConvertWordFile(fileName, converted, error)) {
        QFile::remove(converted);
        AddToDebugLog("OpenFile", "%s: %s", fileName, error);
        ShowError(error);
        return false;
    }
    const bool loaded = letter.LoadFromFile(converted, &error);
    // The outcome is kept in loaded, so the temporary file can go before it is tested, and success
    // and failure share this one removal.
    QFile::remove(converted);
    if (!loaded) {
        AddToDebugLog("OpenFile", "%s: %s", fileName, error);
        ShowError(QString("Unable to load the file, %1.").arg(fileName));
        return false;
    }
    // The letter must not carry the path of the temporary file, which is gone by now; without a
    // name, Save() asks where to put it.
    letter.FileName.clear();
    letter.SetModified(false);
    return true;
}

// The content is read into a local object first, so a failure leaves the letter as it was.
// OpenFile() logs the reason and shows the message.
bool TdlgLetterEditor::OpenMessageFile(const QString& fileName, QString& error)
{
    MessageFileContent content;
    if (!LoadQVNMessageFile(fileName, content)) {
        error = "not a message file";
        return false;
    }
    LetterDocument& letter = ui->wpEditor->Letter();
    if (content.Message.HTML)
        letter.SetHtml(content.Message.Body);
    else
        letter.SetPlainText(content.Message.Body);
    letter.FileName.clear();
    letter.SetModified(false);
    return true;
}

void TdlgLetterEditor::dragEnterEvent(QDragEnterEvent* event)
{
    // A web address is accepted here as well; dropEvent() then opens nothing but a local file.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TdlgLetterEditor::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first file counts.
    if (!urls.isEmpty() && urls.first().isLocalFile())
        OpenFile(urls.first().toLocalFile());
    event->acceptProposedAction();
}

// Saving

bool TdlgLetterEditor::Save()
{
    const QString file = ui->wpEditor->Letter().FileName;
    if (file.isEmpty())
        return SaveAs();
    return SaveToFile(file);
}

bool TdlgLetterEditor::SaveAs()
{
    const QString current = ui->wpEditor->Letter().FileName;
    int filter = 0;
    const QString file = PromptForSaveFile({.Title = "Save as",
                                            .Filter = kLetterSaveFilter,
                                            .InitialPath = current,
                                            .SuggestedName = QFileInfo(current).fileName(),
                                            .ChosenFilter = &filter});
    if (file.isEmpty())
        return false;
    return SaveToFile(WithExtension(file, filter));
}

bool TdlgLetterEditor::SaveToFile(const QString& fileName)
{
    QString error;
    if (!ui->wpEditor->Letter().SaveToFile(fileName, &error)) {
        AddToDebugLog("SaveToFile", "%s: %s", fileName, error);
        ShowError(QString("Unable to save the file, %1.").arg(fileName) + TextIf(!error.isEmpty(), "\n\n" + error));
        return false;
    }
    return true;
}

// The templates

QString TdlgLetterEditor::LetterTemplatePath()
{
    // The user's own template goes before the shared one. The shared path is returned untested, so
    // a caller must be ready for a file that does not exist.
    const QString own = GetSettingsFilePath(kLetterTemplateFile);
    if (QFileInfo::exists(own))
        return own;
    return SharedDataFolder() + kLetterTemplateFile;
}

// False stands for a missing template as well as an unreadable one, and just the second is logged.
// LoadEditorSettings() ignores the result, while OpenDefaultTemplate() turns it into an error
// message.
bool TdlgLetterEditor::LoadLetterTemplate()
{
    const QString file = LetterTemplatePath();
    if (!QFileInfo::exists(file))
        return false;
    LetterDocument& letter = ui->wpEditor->Letter();
    QString error;
    if (!letter.LoadFromFile(file, &error)) {
        AddToDebugLog("LoadLetterTemplate", "%s: %s", file, error);
        return false;
    }
    // A letter begun from the template is saved under a name of its own.
    letter.FileName.clear();
    letter.SetModified(false);
    DocumentLoaded();
    return true;
}

void TdlgLetterEditor::NewLabelTemplate()
{
    LetterDocument& letter = ui->wpEditor->Letter();
    letter.Clear();
    QTextCharFormat font;
    font.setFontFamilies({"Arial"});
    font.setFontPointSize(10);
    QTextCursor cursor(&letter.Body());
    // The format has to be set before the field goes in: without a selection it applies to what
    // the cursor inserts next.
    cursor.setCharFormat(font);
    InsertMergeField(cursor, "%PostalAddress%");
    ui->wpEditor->setTextCursor(cursor);
    DocumentLoaded();
}

// Writes to the user's settings folder, where LetterTemplatePath() looks first, so the shared
// template stays unchanged.
void TdlgLetterEditor::SaveAsDefaultTemplate()
{
    const QString file = GetSettingsFilePath(kLetterTemplateFile);
    if (!SaveFileText(file, LetterText())) {
        ShowError(QString("Unable to save the file, %1.").arg(file));
        return;
    }
    ui->wpEditor->Letter().SetModified(false);
}

void TdlgLetterEditor::OpenDefaultTemplate()
{
    if (m_state.Labels) {
        NewLabelTemplate();
        return;
    }
    if (!LoadLetterTemplate())
        ShowError(QString("Unable to load the file, %1.").arg(LetterTemplatePath()));
}

void TdlgLetterEditor::ToggleAutoLoadTemplate()
{
    m_settings.AutoLoadTemplate = !m_settings.AutoLoadTemplate;
    if (m_settings.AutoLoadTemplate) {
        Action("actAlwaysShowTemplate").setText("Auto-Load Template: Always");
        ShowInformation("Auto-Load Template: Always\r\n\r\nYour default template will now be automatically loaded "
                        "when you create letters.");
    } else {
        Action("actAlwaysShowTemplate").setText("Auto-Load Template: Never");
        ShowInformation("Auto-Load Template: Never\r\n\r\nYour default template will never be loaded when you create "
                        "letters. You can load it manually from the File menu.");
    }
}

// The recent letters

void TdlgLetterEditor::LoadLetterFromSendLog(qint64 record)
{
    // The recent list numbers the rows in the log's own order, without a filter.
    Table& log = dmQV().tblSendLog;
    try {
        // Row numbers start at 1: with 20 rows in the log, 1 to 20 pass, while 0 and 21 end in a
        // beep.
        if (!log.Active() || log.RecordCount() == 0 || record < 1 || record > log.RecordCount()) {
            Beep();
            return;
        }
        log.SetFiltered(false);
        log.SetIndexName({});
        log.SetRecNo(record);
        const QString subject = log.Get(SendLog::Subject);
        const QString body = log.Get(SendLog::Body);
        // The subject is read for this test alone. A record with a subject but no body still
        // opens, as an empty letter.
        if (subject.isEmpty() && body.isEmpty()) {
            Beep();
            return;
        }
        LetterDocument& letter = ui->wpEditor->Letter();
        if (LooksLikeRtf(body)) {
            QString error;
            // The exception is caught below, so unreadable RTF gives the same warning as a failing
            // table.
            if (!letter.FromRtf(body, &error))
                throw EError(error);
        } else {
            letter.SetPlainText(body);
        }
        letter.FileName.clear();
        letter.SetModified(false);
        DocumentLoaded();
    } catch (const std::exception& error) {
        ShowWarning("An error was displaying your letter: \r\n" + ErrorText(error));
    }
}
