/*
 * Opens, saves and lists the message files of the editor frame, choosing the format by the file
 * name. OpenMessageFile turns Word files into HTML and loads HTML and text directly; Outlook, mail
 * and the program's own files go through ApplyLoadedMessage, which puts the message into the
 * frame. AddActions registers the commands, and its rule also follows the host's recent-files
 * menu. The list behind that menu is read from a settings file in the constructor and written back
 * in the destructor. The TfraEditor methods at the end pass their calls on to EditorFiles.
 */
#include "ui/editor/editor_files.h"

#include "app/main_window_services.h"
#include "app/program_mail_store.h"
#include "app/program_settings.h"
#include "compose/mail_file_message.h"
#include "compose/message_files.h"
#include "compose/word_files.h"
#include "database/recent_sent_messages.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/file_masks.h"
#include "foundation/file_names.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "foundation/settings/editor_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/settings_folder.h"
#include "foundation/settings_lists.h"
#include "mailstore/mail_program/outlook_items.h"
#include "platform/desktop.h"
#include "platform/folders.h"
#include "platform/program_state.h"
#include "ui/controls/edit_text_dialog.h"
#include "ui/controls/menu_helpers.h"
#include "ui/controls/url_edit.h"
#include "ui/editor/attachments_frame.h"
#include "ui/editor/editor_action_list.h"
#include "ui/editor/editor_frame_private.h"
#include "ui/editor/editor_insertions.h"
#include "ui/editor/editor_spelling.h"
#include "ui/editor/html_control.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QStringDecoder>

namespace {

constexpr auto kRecentFilesName = "RecentFiles.ddt";
constexpr auto kRecipientListMasks = "*.csv;*.xls;*.xlsx;*.xlsm;*.xltx;*.xltm;*.mdb;*.odt;*.vtscript";

bool IsHtmlFile(const QString& fileName)
{
    return fileName.endsWith(".htm", Qt::CaseInsensitive) || fileName.endsWith(".html", Qt::CaseInsensitive);
}

bool IsTextFile(const QString& fileName)
{
    return fileName.endsWith(".txt", Qt::CaseInsensitive);
}

/// An HTML file's text in the character set that it declares, else UTF-8. Raises EError when it cannot be read.
QString ReadHtmlText(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EError(file.errorString());
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringConverter::Utf8);
    return decoder.decode(bytes);
}

}  // namespace

// Starts from the general mask, drops the Word patterns while no Word converter is available and
// adds those of the four fixed ones not yet in it. From "*.qvn;*.doc" without a converter comes
// "*.qvn;*.eml;*.htm;*.html;*.txt".
QString EditorMessageFileMask()
{
    QStringList masks;
    for (const QString& mask : GetOpenMessageFileMask().split(u';', Qt::SkipEmptyParts)) {
        const bool word =
            mask.compare("*.doc", Qt::CaseInsensitive) == 0 || mask.compare("*.docx", Qt::CaseInsensitive) == 0;
        if (!word || WordFiles().Available())
            masks.append(mask);
    }
    // Saved mails, HTML and text files open whatever mail program is in use.
    for (const char* mask : {"*.eml", "*.htm", "*.html", "*.txt"})
        if (!masks.contains(QString::fromLatin1(mask), Qt::CaseInsensitive))
            masks.append(QString::fromLatin1(mask));
    return masks.join(u';');
}

// The filter is a chain of captions and patterns divided by bars. Every piece added before the
// last ends in a bar, which the next one relies on; the closing "All Files" pair has none.
QString MessageFileFilter(bool withRecipientLists)
{
    QString filter = Format("All Supported Formats|%s|", EditorMessageFileMask());
    // Position size - 1 is the bar that closes the first entry. It gives way to a semicolon, the
    // list patterns and a new bar, so the added patterns join that entry and do not start another.
    if (withRecipientLists)
        filter.replace(filter.size() - 1, 1, QString(";") + kRecipientListMasks + "|");
    filter += "Quorvane Messages (*.qvn)|*.qvn|HTML Files (*.html, *.htm)|*.htm;*.html|";
    if (WordFiles().Available())
        filter += "Microsoft Word Documents (*.doc, *.docx)|*.doc;*.docx|";
    // The mail program's own message files are offered where its settings offer them.
    if (EditorMessageFileMask().split(u';').contains("*.msg", Qt::CaseInsensitive))
        filter += "Outlook Messages (*.msg)|*.msg|";
    filter += "Windows Mail Messages (*.eml)|*.eml|Outlook Express Messages (*.eml)|*.eml|";
    filter += "Text Files (*.txt)|*.txt|CSS Style Files (*.css)|*.css|";
    if (withRecipientLists)
        filter += "Recipient Lists (*.xls, *.xlsx, *.csv, *.mdb)|*.csv;*.xls;*.xlsx;*.xlsm;*.xltx;*.xltm;*.mdb;*.odt;"
                  "*.vtscript|";
    filter += "All Files (*.*)|*.*";
    return filter;
}

EditorFiles::EditorFiles(TfraEditor& frame) : QObject(&frame), m_frame(frame)
{
    setObjectName("EditorFiles");
    LoadListFromSettingsFile(m_recentFiles, kRecentFilesName);
    // The stored list may be longer than the limit; the oldest entries, at the end, go.
    while (m_recentFiles.size() > kRecentFilesCount)
        m_recentFiles.removeLast();
    AddActions();
}

EditorFiles::~EditorFiles()
{
    if (m_recentFiles.isEmpty())
        return;
    // An exception that left a destructor would end the program, so a failed save is only logged.
    try {
        SaveListToSettingsFile(m_recentFiles, kRecentFilesName);
    } catch (const std::exception& error) {
        AddToDebugLog("RecentFiles", "%s", error.what());
    }
}

void EditorFiles::AddActions()
{
    EditorActionList& actions = m_frame.Actions();
    const auto& d = EditorFrameAccess::Of(m_frame);
    actions.Add({.Name = "actOpen",
                 .Caption = "Open...",
                 .Shortcut = "Ctrl+O",
                 .Icon = "document-open",
                 .Hint = "Open a message, an HTML or a text file",
                 .Execute = [this](QAction&) { OpenCommand(); }});
    actions.Add({.Name = "actOpenRecent",
                 .Caption = "Recent",
                 .Icon = "document-open-recent",
                 .Hint = "Open a recent message",
                 .Execute = [this](QAction&) {
                     WatchRecentMenu();
                     if (m_recentMenu) {
                         FillRecentMenu();
                         m_recentMenu->popup(QCursor::pos());
                     }
                 }});
    actions.Add({.Name = "actSaveToFile",
                 .Caption = "Save",
                 .Shortcut = "Ctrl+S",
                 .Icon = "document-save",
                 .Hint = "Save the message to a file",
                 .Execute = [this](QAction&) { Save(false); }});
    actions.Add({.Name = "actSaveAs",
                 .Caption = "Save As...",
                 .Icon = "document-save-as",
                 .Hint = "Save the message to a new file",
                 .Execute = [this](QAction&) { Save(true); }});
    actions.Add({.Name = "actOpenInEditor",
                 .Caption = "Edit in HTML Editor...",
                 .Icon = "document-edit",
                 .Hint = "Edit the message in another program",
                 .Execute = [this](QAction&) {
                     QString none;
                     EditMessageInExternalEditor(none);
                 }});
    actions.Add({.Name = "actEditHTMLSource",
                 .Caption = "Edit HTML Source...",
                 .Shortcut = "Shift+Alt+E",
                 .Icon = "text-html",
                 .Hint = "Edit the HTML source of the message",
                 .Execute = [this](QAction&) { EditHTMLSource(); }});
    actions.Add({.Name = "actEditPlainText",
                 .Caption = "Edit Plain Text Body...",
                 .Icon = "text-plain",
                 .Hint = "The text that mail programs without HTML show",
                 .Execute = [this](QAction&) { EditPlainTextCommand(); }});
    actions.Add({.Name = "actPrint",
                 .Caption = "Print...",
                 .Shortcut = "Ctrl+P",
                 .Icon = "document-print",
                 .Hint = "Print the message",
                 .Execute = [this](QAction&) { Print(m_frame.SubjectEdit() != nullptr); }});
    // The rule keeps a reference and reads the states at every update, so a change of ReadOnly or
    // HTMLMode shows after the next one. Save As stays enabled for a read-only message too.
    actions.AddRule([this, &d] {
        EditorActionList& list = m_frame.Actions();
        const bool editable = !d.ReadOnly;
        const bool html = m_frame.HTMLMode;
        list["actOpen"].setEnabled(editable);
        list["actOpenRecent"].setEnabled(editable && d.HostControls.RecentMenu);
        list["actSaveToFile"].setEnabled(editable);
        list["actSaveAs"].setEnabled(true);
        list["actOpenInEditor"].setEnabled(editable && html);
        list["actEditHTMLSource"].setEnabled(editable && html);
        list["actEditPlainText"].setEnabled(editable && html);
        // The host may hand over or replace its menu at any time; checking here picks the change
        // up with the next update.
        WatchRecentMenu();
    });
    auto& hooks = EditorFrameAccess::Of(m_frame).Hooks;
    hooks.PrintPending = [this] { Print(true); };
    hooks.ShowEditorStatus = [this] { ShowEditorStatus(); };
    hooks.AskSourceCodePreservation = [this] { AskSourceCodePreservation(); };
}

// ---------------------------------------------------------------------------------------------------------------------
// Opening

void EditorFiles::OpenCommand()
{
    QString file;
    if (!BrowseForMessageFile(file, true))
        return;
    const auto& d = EditorFrameAccess::Of(m_frame);
    if (d.Host.OnOpenFile)
        d.Host.OnOpenFile(m_frame, file);
    else
        OpenMessageFile(file, m_frame.SubjectEdit(), true);
    AddToRecentFiles(file);
}

bool EditorFiles::BrowseForMessageFile(QString& fileName, bool withRecipientLists)
{
    TProgramSettings& settings = Instance<TProgramSettings>();
    QString start;
    // A remembered folder that no longer exists is passed over, leaving the start path empty.
    if (!settings.DefaultMessageFolder.isEmpty() && QFileInfo(settings.DefaultMessageFolder).isDir())
        start = QDir(settings.DefaultMessageFolder).absolutePath() + u'/';
    const QString chosen =
        PromptForOpenFile({.Title = "Open", .Filter = MessageFileFilter(withRecipientLists), .InitialPath = start});
    if (chosen.isEmpty())
        return false;
    fileName = chosen;
    settings.DefaultMessageFolder = QFileInfo(chosen).absolutePath() + u'/';
    return true;
}

// Returns false, after a message to the user, for a failed conversion, an unknown type or a failed
// read. The local file is the working name and fileName the one asked for: "Report.docx" is
// converted to an HTML file in the temp folder and goes on through the HTML branch, while
// CurrentFile and the recent documents get "Report.docx".
bool EditorFiles::OpenMessageFile(const QString& fileName, QLineEdit* subjectEdit, bool addToRecent)
{
    auto& d = EditorFrameAccess::Of(m_frame);
    m_frame.EmbeddedImages().clear();
    const TPersonalizationSettings& personalization = Instance<TPersonalizationSettings>();
    // The settings' date format and year text serve every format that carries none of its own; for
    // the program's own files ApplyLoadedMessage replaces them with the stored ones.
    QString dateFormat = personalization.PersonalizationCustomDateFormat;
    QString currentYearText = personalization.PersonalizationCustomDateCurrentYearText;
    m_frame.DateFormat = dateFormat;
    m_frame.DateCurrentYearText = currentYearText;
    try {
        QString file = fileName;
        if (IsWordFile(file)) {
            // The pictures take the converted file's name, and keep it in the messages that they go out with.
            QString name = CleanFileName(QFileInfo(file).completeBaseName(), true, 60).trimmed();
            // A base name that is empty after cleaning would give a file called just ".html".
            if (name.isEmpty())
                name = "Document";
            const QString html = UniqueFileName(TempFolder() + name + ".html");
            QString error;
            if (!WordFiles().ConvertWordFile(file, html, error)) {
                ShowError(error);
                return false;
            }
            file = html;
        }
        if (IsHtmlFile(file)) {
            m_frame._SetHTMLMode(true, false);
            LoadHTMLFile(file, true);
            d.PendingFixWordTags = true;
            if (!SameFolder(m_frame.GetHTMLBasePath(), Instance<TMessageEditorSettings>().GetStationeryFolder()))
                d.PendingCharSet = QStringLiteral("_Get");
        } else if (IsTextFile(file)) {
            m_frame._SetHTMLMode(false, false);
            m_frame.SetTextBody(LoadFileText(file));
            // The text as it is in the file is no change of the user's.
            m_frame.SetModified(false);
        } else if (IsOutlookMessageFileName(file) && !IsMailFile(file)) {
            // IsMailFile has the say where both tests accept a name: such a file skips this branch
            // and is read by the next one.
            TVtMessage message;
            QStringList attachments;
            if (!LoadQVNMessageFile(ProgramMailStore(), file, message, attachments))
                throw EError("Data read error");
            // The body shows its pictures from their files already.
            m_frame.Attachments().LoadFromList(attachments, true);
            ApplyLoadedMessage(file, message, 0, {}, {}, false, dateFormat, currentYearText, subjectEdit);
        } else if (IsMailFile(file)) {
            MailFileMessage mail;
            if (!ReadMailFile(file, UserTempFolder() + "Opened mail/", mail))
                throw EError("Data read error");
            // The attachments are loaded before ApplyLoadedMessage, because that resets the
            // modified state; loaded afterwards, they could mark a freshly opened message as
            // changed.
            m_frame.Attachments().LoadFromList(mail.Attachments, false);
            // A mail file brings no profile, sender or base path of the program's, so 0 and empty
            // values are passed, with the date texts from the settings.
            ApplyLoadedMessage(file, mail.Message, 0, {}, {}, false, dateFormat, currentYearText, subjectEdit);
        } else if (!IsQVNMessageFile(file)) {
            ShowWarning(Format("Quorvane is unable to open files of the type, %s.", file));
            return false;
        } else {
            MessageFileContent content;
            // Both members are optional and start as empty lists here; value_or below still gives
            // an empty list should the loader leave Attachments unset.
            content.Attachments = QStringList();
            content.EmbeddedImages = QStringList();
            if (!LoadQVNMessageFile(file, content))
                throw EError("Data read error");
            m_frame.Attachments().LoadFromList(content.Attachments.value_or(QStringList()), false);
            ApplyLoadedMessage(file, content.Message, content.Profile, content.Sender, content.HTMLBasePath,
                               content.CustomizedPlainTextBody, content.DateFormat, content.CurrentYearText,
                               subjectEdit);
        }
        if (addToRecent)
            AddToRecentDocuments(fileName);
        m_frame.CurrentFile = fileName;
        // An HTML page may have a title but no subject, so the title fills an empty subject. Text
        // already in the edit, such as the subject of a loaded message, is kept, and the control
        // is asked only when its document is ready.
        if (subjectEdit && !d.ReadOnly && subjectEdit->text().isEmpty() && m_frame.IsDocumentReady() &&
            m_frame.HTMLMode)
            subjectEdit->setText(d.Html->Title());
        m_frame.Actions().ScheduleUpdate();
        return true;
    } catch (const std::exception&) {
        ShowWarning(Format("An error was encountered loading the message, %s.", fileName));
        return false;
    }
}

// The order matters: the host first gets the profile and sender, then the mode is set, which goes
// with the choice between SetHTMLBody and SetTextBody, and the modified state is reset only after
// the setters have run. The local body is a copy, so text changed in the XTEST prompt goes into
// the frame and the picture check while message stays as loaded.
void EditorFiles::ApplyLoadedMessage(const QString& fileName, const TVtMessage& message, int profileId,
                                     const TSmtpAddress& sender, const QString& basePath, bool customPlainText,
                                     const QString& dateFormat, const QString& currentYearText, QLineEdit* subjectEdit)
{
    const auto& d = EditorFrameAccess::Of(m_frame);
    AddToDebugLog("OpenMessageFromFile2", "Start");
    if (d.Host.OnMessageLoaded)
        d.Host.OnMessageLoaded(m_frame, profileId, sender);
    if (subjectEdit)
        subjectEdit->setText(message.Subject);
    m_frame._SetHTMLMode(message.HTML, false);
    QString body = message.Body;
    if (QFileInfo(fileName).completeBaseName().compare("XTEST", Qt::CaseInsensitive) == 0)
        PromptToEditText("Edit Source", "Check the source of your message:", true, body);
    if (message.HTML)
        m_frame.SetHTMLBody(body);
    else
        m_frame.SetTextBody(body);
    m_frame.SetHTMLBasePath(basePath);
    m_frame.SetCharSet(message.CharSet);
    m_frame.SetCustomPlainTextBody(message.PlainTextBody);
    m_frame.SetCustomPlainTextBodyActive(customPlainText);
    m_frame.DateFormat = dateFormat;
    m_frame.DateCurrentYearText = currentYearText;
    AddToDebugLog("OpenMessageFromFile2", "Set Modified = False");
    m_frame.SetModified(false);
    if (message.HTML)
        m_frame.CheckSourceForEmbeddedImages(true, body, false);
}

// A read error is caught, and the body that the frame holds now is returned instead. A name
// without an HTML extension gives an empty text.
QString EditorFiles::ReadHTMLFile(const QString& fileName)
{
    AddToDebugLog("LoadHTMLFromFile", "Start, Filename=%s", fileName);
    if (!IsHtmlFile(fileName))
        return {};
    try {
        return ReadHtmlText(fileName);
    } catch (const std::exception&) {
        AddToDebugLog("LoadHTMLFromFile", "Error loading file");
        return m_frame.GetMessageBody(false, false);
    }
}

void EditorFiles::LoadHTMLFile(const QString& fileName, bool checkPictures)
{
    auto& d = EditorFrameAccess::Of(m_frame);
    const auto hourglass = ShowHourglass();
    // The earlier state is kept and handed back at the end, so live spelling that was off is not
    // switched on by a load.
    const bool liveWasOn = d.Spelling->PauseLiveSpelling();
    QString text = ReadHTMLFile(fileName);
    // Anything under ten characters counts as empty: a text of nine is dropped, one of ten stays.
    // A created control still loads the file itself; the text then serves the picture check and
    // LoadedHTML.
    if (text.size() < 10)
        text.clear();
    d.DocumentFile = fileName;
    if (d.Html->IsCreated()) {
        // The control loads the file itself, so that relative pictures are found in its folder.
        d.LoadInProgress = true;
        // LoadInProgress is set before this call so that whatever the load sets off already finds
        // it true.
        d.Html->LoadFile(fileName);
    } else {
        // It loads the text once it is made, against the file's folder.
        m_frame.SetHTMLBasePath(QFileInfo(fileName).absolutePath() + u'/');
        m_frame.SetHTMLBody(text);
    }
    d.KeepLoadedHTML = true;
    if (checkPictures)
        m_frame.CheckSourceForEmbeddedImages(true, text, false);
    d.LoadedHTML = text;
    d.Spelling->ResumeLiveSpelling(liveWasOn);
}

// ---------------------------------------------------------------------------------------------------------------------
// Saving

bool EditorFiles::SaveToFile(const QString& fileName, bool compressFirst, const QString& subject)
{
    // The extension picks the format: .txt gets plain text, .htm and .html get a page, and every
    // other name gets the program's own format. An empty name returns false without a warning,
    // while a failed write gives one.
    if (fileName.isEmpty())
        return false;
    const auto& d = EditorFrameAccess::Of(m_frame);
    QString title = subject;
    if (title.isEmpty() && m_frame.SubjectEdit())
        title = m_frame.SubjectEdit()->text();
    try {
        // Comes before any content is read, so that the file gets the compressed pictures.
        if (compressFirst && m_frame.HTMLMode)
            m_frame.CompressPictures(false);
        if (IsTextFile(fileName)) {
            const QString text = m_frame.HTMLMode ? m_frame.GetPlainTextBody() : d.Text->toPlainText();
            if (!SaveFileText(fileName, text))
                throw EError("Save Error");
        } else if (IsHtmlFile(fileName)) {
            // In text mode the text is first turned into HTML, which escapes its special
            // characters, so a "less than" sign in it stays visible and starts no tag.
            const bool saved = m_frame.HTMLMode
                                   ? d.Html->SaveToFile(fileName)
                                   : SaveFileText(fileName, Qt::convertFromPlainText(d.Text->toPlainText()));
            if (!saved)
                throw EError("HTML Save Error");
        } else {
            MessageFileContent content;
            content.Sender = m_frame.GetEffectiveSender();
            // Only a profile other than the default is recorded; otherwise the member keeps its
            // initial value.
            if (!m_frame.UsesDefaultProfile())
                content.Profile = m_frame.GetSendingProfile().GetID();
            content.CurrentYearText = m_frame.DateCurrentYearText;
            content.DateFormat = m_frame.DateFormat;
            content.EmbeddedImages = m_frame.EmbeddedImages();
            content.Attachments = m_frame.Attachments().GetAttachments();
            content.HTMLBasePath = m_frame.GetHTMLBasePath();
            content.CustomizedPlainTextBody = m_frame.HasCustomPlainTextBody();
            content.Message = {.Subject = title,
                               .Body = m_frame.HTMLMode ? m_frame.GetHTMLSource() : d.Text->toPlainText(),
                               .PlainTextBody = m_frame.GetPlainTextBody(),
                               .HTML = m_frame.HTMLMode,
                               .CharSet = m_frame.GetCharSet(),
                               .Urgent = false};
            if (!SaveQVNMessageFile(fileName, content))
                throw EError("Save Error");
        }
        // Reached only when the write succeeded, as each failed write above throws.
        EditorFrameAccess::Of(m_frame).PicturesKept();
        return true;
    } catch (const std::exception& error) {
        AddToDebugLog("SaveToFile", "%s: %s", fileName, error.what());
        ShowWarning(Format("An error was encountered saving the message to %s.", fileName));
        return false;
    }
}

// A message goes straight back to its file only if IsQVNMessageFile accepts the name; otherwise a
// name is asked for. For a "letter.html" that it turns down, the prompt suggests "letter.qvn", so
// a plain Save does not silently overwrite the page.
void EditorFiles::Save(bool askName)
{
    QString name = m_frame.CurrentFile;
    if (askName || name.isEmpty() || !IsQVNMessageFile(name)) {
        const QString suggested = name.isEmpty() ? QString() : QFileInfo(name).completeBaseName() + ".qvn";
        name = PromptForMessageFileName(m_frame.HTMLMode, suggested);
    }
    if (name.isEmpty())
        return;
    m_frame.CurrentFile = name;
    if (!SaveToFile(name, false, {}))
        return;
    // Only a successful save reaches these lines, so a failure does not reset the modified state.
    AddToRecentDocuments(name);
    AddToRecentFiles(name);
    m_frame.SetModified(false);
}

// Writes a copy: unlike Save(true), it leaves CurrentFile, the recent lists and the modified state
// as they are.
void EditorFiles::SaveMessageAs()
{
    const QString name = PromptForMessageFileName(m_frame.HTMLMode);
    if (!name.isEmpty())
        SaveToFile(name, false, {});
}

// ---------------------------------------------------------------------------------------------------------------------
// Recent files

void EditorFiles::AddToRecentFiles(const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    // Removing before prepending keeps each name once and the newest first: adding c to a, b, c
    // gives c, a, b. Names are compared exactly, so paths that differ in case are two entries.
    m_recentFiles.removeAll(fileName);
    m_recentFiles.prepend(fileName);
    while (m_recentFiles.size() > kRecentFilesCount)
        m_recentFiles.removeLast();
    if (EditorFrameAccess::Of(m_frame).HostControls.RecentMenu)
        FillRecentMenu();
}

// Called on every update, so an unchanged menu returns at once; otherwise each update would add a
// further connection and the menu would be filled several times per opening.
void EditorFiles::WatchRecentMenu()
{
    QMenu* menu = EditorFrameAccess::Of(m_frame).HostControls.RecentMenu;
    if (menu == m_recentMenu)
        return;
    if (m_recentMenu)
        disconnect(m_recentMenu, nullptr, this, nullptr);
    m_recentMenu = menu;
    if (menu) {
        // Refilled each time it opens, so that sent messages and files are current; the call below
        // fills it at once, too.
        connect(menu, &QMenu::aboutToShow, this, &EditorFiles::FillRecentMenu);
        FillRecentMenu();
    }
}

// Two sources fill the menu, told apart by the tag: a sent message carries its record number, a
// recent file -1 with its name in the status tip. OpenRecent relies on both.
void EditorFiles::FillRecentMenu()
{
    const auto& d = EditorFrameAccess::Of(m_frame);
    QMenu* menu = d.HostControls.RecentMenu;
    if (!menu)
        return;
    if (d.HostControls.FromSentLog) {
        ClearPopupMenu(*menu);
        // Without a handler the items could do nothing, so the menu stays empty.
        if (!d.Host.OnOpenSentMessage)
            return;
        for (const RecentSentMessage& sent : RecentAdminMessages(1))
            AddMenuItemEx(menu, {.Caption = sent.Title,
                                 .Hint = sent.Subject,
                                 .OnClick = [this](QAction* item) { OpenRecent(item->data().toInt(), {}); },
                                 .Tag = int(sent.RecordNumber),
                                 .ImageIndex = sent.ImageIndex});
        return;
    }
    FillRecentFilesMenu(
        m_frame, *menu,
        {.Files = m_recentFiles, .Tag = -1, .Extensions = EditorMessageFileMask(), .OnClick = [this](QAction* item) {
             OpenRecent(-1, item->statusTip());
         }});
}

void EditorFiles::OpenRecent(int tag, const QString& fileName)
{
    const auto& d = EditorFrameAccess::Of(m_frame);
    // Record number 57 goes to the host's OnOpenSentMessage and fileName is ignored; -1 leads on
    // to the file.
    if (tag >= 0) {
        if (d.Host.OnOpenSentMessage)
            d.Host.OnOpenSentMessage(m_frame, tag);
        return;
    }
    const QString file = fileName.trimmed();
    if (file.isEmpty())
        return;
    if (d.Host.OnOpenFile)
        d.Host.OnOpenFile(m_frame, file);
    else
        OpenMessageFile(file, m_frame.SubjectEdit(), true);
    AddToRecentFiles(file);
}

// ---------------------------------------------------------------------------------------------------------------------
// The frame's commands

bool TfraEditor::OpenMessageFile(const QString& fileName, QLineEdit* subjectEdit, bool addToRecent)
{
    // This and the methods below only pass the call on, so that users of the frame need not know
    // EditorFiles; changes in behaviour belong there.
    return d->Files->OpenMessageFile(fileName, subjectEdit, addToRecent);
}

QString TfraEditor::ReadHTMLFile(const QString& fileName)
{
    return d->Files->ReadHTMLFile(fileName);
}

void TfraEditor::LoadHTMLFile(const QString& fileName, bool checkPictures)
{
    d->Files->LoadHTMLFile(fileName, checkPictures);
}

bool TfraEditor::SaveToFile(const QString& fileName, bool compressFirst, const QString& subject)
{
    return d->Files->SaveToFile(fileName, compressFirst, subject);
}

void TfraEditor::Save(bool askName)
{
    d->Files->Save(askName);
}

void TfraEditor::SaveMessageAs()
{
    d->Files->SaveMessageAs();
}

bool TfraEditor::BrowseForMessageFile(QString& fileName, bool withRecipientLists)
{
    return d->Files->BrowseForMessageFile(fileName, withRecipientLists);
}

void TfraEditor::AddToRecentFiles(const QString& fileName)
{
    d->Files->AddToRecentFiles(fileName);
}
