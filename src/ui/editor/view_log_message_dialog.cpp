/*
 * Shows one stored message at a time, with its sending log on a second page, and lets the user
 * step through, delete, print, save or copy. The table cursor decides which message that is:
 * stepping and deleting move the cursor, and ShowCurrentMessage then reads the row into m_message
 * and refills the controls. The log is read only when it is first needed for a message, which
 * m_logLoaded records. UpdateActions derives the state of the buttons from the message, the page
 * and the selection, so it has to run after a change to one of them. Resending and searching end
 * the dialog with a result code that the functions at the end act on.
 */
#include "ui/editor/view_log_message_dialog.h"

#include "app/sending_timer.h"
#include "database/data_module.h"
#include "database/member_lookup.h"
#include "foundation/files.h"
#include "foundation/prompts.h"
#include "foundation/rtf_text.h"
#include "foundation/settings_folder.h"
#include "foundation/text.h"
#include "platform/program_state.h"
#include "store/table.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/form_placement.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/ribbon.h"
#include "ui/controls/text_control_helpers.h"
#include "ui/editor/attachments_frame.h"
#include "ui/editor/editor_frame.h"
#include "ui/editor/html_control.h"
#include "ui/editor/view_message_header.h"
#include "ui/sending/send_log_line_view.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

constexpr char kHelpTopic[] = "index1.htm";

// The shared object through which the viewer reaches the member search, log forwarding and support
// requests. Where its Provided() is false, UpdateActions hides the buttons that depend on it.
MessageViewerLinks& Links()
{
    return Instance<MessageViewerLinks>();
}

}  // namespace

// Builds an empty viewer; ShowCurrentMessage has to succeed before it is shown. The order of the
// three build calls matters: the ribbon takes the actions made just before it, and the layout
// below takes the header and the pages.
TdlgViewLogMessage::TdlgViewLogMessage(ViewedMessageSource source, DataGrid* grid, QWidget* parent)
    : QDialog(parent, Qt::Window), m_source(source), m_grid(grid)
{
    setObjectName("dlgViewLogMessage");
    setWindowTitle("Quorvane");
    setSizeGripEnabled(true);
    BuildActions();
    BuildRibbon();
    BuildPages();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_ribbon);
    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(8, 8, 8, 8);
    bodyLayout->addWidget(m_header);
    bodyLayout->addWidget(pgcPages, 1);
    layout->addWidget(body, 1);
    resize(820, 640);
    auto* placement = new FormPlacement(*this, "ViewLogMessage");
    // The hook answers false in safe mode and is asked when it is called, not when the dialog is
    // built.
    placement->BeforeRestore = [] { return !IsSafeMode(); };
}

TdlgViewLogMessage::~TdlgViewLogMessage()
{
    // The editor still exists here, because Qt deletes child widgets in the base class destructor,
    // after this body has run.
    if (m_editor)
        m_editor->RestoreFPUControlWord();
}

// Makes an action that the dialog owns, so callers need not delete it. The name becomes its object
// name, and the function to run is moved into the connection and lives as long as that does.
QAction* TdlgViewLogMessage::Add(const char* name, const QString& caption, const QString& icon,
                                 std::function<void()> run)
{
    auto* action = new QAction(QIcon::fromTheme(icon), caption, this);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    return action;
}

void TdlgViewLogMessage::BuildActions()
{
    // done() closes the dialog and makes exec() return this code, which ShowLogMessageViewer
    // reads.
    actResend = Add("actResend", "Resend Message", "mail-forward", [this] { done(kViewerResend); });
    // The search runs once the viewer has closed, so that the main window shows its outcome.
    actFindRecipients =
        Add("actFindRecipients", "Find Recipients", "edit-find-user", [this] { done(kViewerFindRecipients); });
    actFindResponses =
        Add("actFindResponses", "Find Responses", "mail-reply-all", [this] { done(kViewerFindResponses); });
    actDelete = Add("actDelete", "Delete Message", "edit-delete", [this] { DeleteMessage(); });
    actPrior = Add("actPrior", "Prior", "go-previous", [this] { Step(false); });
    actNext = Add("actNext", "Next", "go-next", [this] { Step(true); });
    actShowMessage = Add("actShowMessage", "Message", "mail-message", [this] { ShowLogPage(false); });
    actShowLog = Add("actShowLog", "Sending Log", "text-x-generic", [this] { ShowLogPage(true); });
    // The two page actions are checkable but form no exclusive group. A click on the one already
    // checked would uncheck it, so ShowLogPage ends in UpdateActions, which sets both marks from
    // the page really shown.
    actShowMessage->setCheckable(true);
    actShowLog->setCheckable(true);
    actPrint = Add("actPrint", "Print", "document-print", [this] { PrintCurrent(); });
    actPrint->setShortcut(QKeySequence::Print);
    actSave = Add("actSave", "Save", "document-save-as", [this] { SaveCurrent(); });
    actCopy = Add("actCopy", "Copy", "edit-copy", [this] { CopyCurrent(); });
    actSaveLog = Add("actSaveLog", "Save Sending Log", "document-save", [this] { SaveLog(); });
    actPrintLog = Add("actPrintLog", "Print Sending Log", "document-print-preview", [this] { PrintLog(); });
    actForwardLog = Add("actForwardLog", "Forward Sending Log...", "mail-forward", [this] { ForwardLog(); });
    actSupport = Add("actSendLogToSupport", "Send Log to Support...", "help-contents", [this] { SendLogToSupport(); });
    actClose = Add("actClose", "Close", "window-close", [this] { reject(); });
}

void TdlgViewLogMessage::BuildRibbon()
{
    m_ribbon = new Ribbon(this);
    m_ribbon->setObjectName("rbnViewer");
    m_ribbon->FileButton()->hide();
    // The text of this first tab also serves as the title: ShowCurrentMessage writes it and
    // Title() reads it back, both by index 0.
    RibbonPage* page = m_ribbon->AddPage("View Message", "pgView");
    RibbonGroup* message = page->AddGroup("Message", QIcon::fromTheme("mail-message"), "grpMessage");
    message->AddAction(actResend);
    message->AddAction(actFindRecipients, RibbonButtonSize::Small);
    message->AddAction(actFindResponses, RibbonButtonSize::Small);
    message->AddAction(actDelete, RibbonButtonSize::Small);
    RibbonGroup* move = page->AddGroup("Navigate", QIcon::fromTheme("go-next"), "grpNavigate");
    move->AddAction(actPrior);
    move->AddAction(actNext);
    RibbonGroup* show = page->AddGroup("Show", QIcon::fromTheme("view-list-details"), "grpShow");
    show->AddAction(actShowMessage);
    show->AddAction(actShowLog);
    RibbonGroup* tools = page->AddGroup("Tools", QIcon::fromTheme("document-print"), "grpTools");
    tools->AddAction(actPrint);
    tools->AddAction(actSave, RibbonButtonSize::Small);
    tools->AddAction(actCopy, RibbonButtonSize::Small);
    RibbonGroup* log = page->AddGroup("Sending Log", QIcon::fromTheme("text-x-generic"), "grpLog");
    log->AddAction(actSaveLog, RibbonButtonSize::Small);
    log->AddAction(actPrintLog, RibbonButtonSize::Small);
    log->AddAction(actForwardLog, RibbonButtonSize::Small);
    log->AddAction(actSupport, RibbonButtonSize::Small);
    RibbonGroup* close = page->AddGroup("Close", QIcon::fromTheme("window-close"), "grpClose");
    close->AddAction(actClose);
    connect(m_ribbon->HelpAction(), &QAction::triggered, this, [this] { ShowHelpTopic(this, kHelpTopic); });
    SetupToolbarPager(*m_ribbon, false);
}

void TdlgViewLogMessage::BuildPages()
{
    m_header = new TfraViewMessageHeader(this);
    pgcPages = new QStackedWidget(this);
    pgcPages->setObjectName("pgcPages");

    // The message page is itself a stack: the editor for messages in HTML or plain text, and a
    // plain text box for letters. ShowCurrentMessage picks one of them by the task type.
    m_messageViews = new QStackedWidget(pgcPages);
    m_messageViews->setObjectName("tsMessage");
    m_editor = new TfraEditor(m_messageViews);
    m_editor->setObjectName("fraEditor");
    m_editor->InitializeReadOnly(nullptr);
    m_letter = new QTextEdit(m_messageViews);
    m_letter->setObjectName("wpPreview");
    m_letter->setReadOnly(true);
    m_letter->setAcceptRichText(false);
    m_messageViews->addWidget(m_editor);
    m_messageViews->addWidget(m_letter);
    // The order of the pages is fixed: the messages go in first as index 0 and the log second as
    // index 1. ShowLogPage and LogPageShown use these numbers.
    pgcPages->addWidget(m_messageViews);

    auto* logPage = new QWidget(pgcPages);
    logPage->setObjectName("tsLog");
    auto* logLayout = new QVBoxLayout(logPage);
    logLayout->setContentsMargins(0, 0, 0, 0);
    auto* findRow = new QHBoxLayout;
    lblLog = new QLabel("Sending Log: Not Found", logPage);
    lblLog->setObjectName("lblLog");
    edtFind = new QLineEdit(logPage);
    edtFind->setObjectName("edtFind");
    edtFind->setPlaceholderText("Find in the log");
    edtFind->setClearButtonEnabled(true);
    btnFind = new QPushButton(QIcon::fromTheme("edit-find"), "Find", logPage);
    btnFind->setObjectName("btnFind");
    btnFind->setEnabled(false);
    // Enter in the find box searches once, through the box; the button is no default that Enter presses too.
    btnFind->setAutoDefault(false);
    auto* findLabel = new QLabel("F&ind:", logPage);
    findLabel->setBuddy(edtFind);
    findRow->addWidget(lblLog, 1);
    findRow->addWidget(findLabel);
    findRow->addWidget(edtFind);
    findRow->addWidget(btnFind);
    memLog = new SendLogLineView(logPage);
    // Lets the log view ask for the next match, which runs the same search as the Find button.
    memLog->OnFindNext = [this] { FindInLog(); };
    logLayout->addLayout(findRow);
    logLayout->addWidget(memLog, 1);
    pgcPages->addWidget(logPage);
    setTabOrder(edtFind, btnFind);
    setTabOrder(btnFind, memLog);

    connect(edtFind, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Marks the next search as one for new text. FindInLog hands the mark to the log view and
        // clears it, so a repeated search with the same text counts as a continuation.
        m_findTextChanged = true;
        btnFind->setEnabled(!text.isEmpty());
    });
    connect(edtFind, &QLineEdit::returnPressed, this, [this] { FindInLog(); });
    connect(btnFind, &QPushButton::clicked, this, [this] { FindInLog(); });
    // The three selection signals, one for each view, keep the Copy button in step with what is
    // selected.
    connect(&m_editor->HTMLEditor(), &HtmlControl::SelectionChanged, this, [this] { UpdateActions(); });
    connect(m_letter, &QTextEdit::copyAvailable, this, [this] { UpdateActions(); });
    connect(memLog->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateActions(); });
}

// The grid's own cursor if there is one, so that the viewer and the grid move together; otherwise
// the cursor that belongs to the source. It is looked up afresh on each call and not kept.
Table& TdlgViewLogMessage::Cursor() const
{
    return m_grid && m_grid->Cursor() ? *m_grid->Cursor() : ViewedMessageCursor(m_source);
}

QString TdlgViewLogMessage::Title() const
{
    return m_ribbon->Tabs()->tabText(0);
}

QString TdlgViewLogMessage::DateText() const
{
    return m_message ? DateTimeText(DateTextKind::ShortDate, 0, {}, m_message->Date, false) : QString();
}

// Reads the message at the cursor and refills the header, the body and the actions. On false
// m_message is empty and the controls still show the message before, so the callers close the
// viewer or never open it.
bool TdlgViewLogMessage::ShowCurrentMessage()
{
    m_message = CurrentViewedMessage(m_source, Cursor());
    if (!m_message)
        return false;
    const ViewedMessage& message = *m_message;
    // The log on display belongs to the previous message. Dropping the flag makes the next use of
    // the log page read the new file.
    m_logLoaded = false;
    memLog->Clear();
    m_header->SetDate(message.Date);
    m_header->SetSender(message.Sender);
    m_header->SetRecipients(message.Recipients);
    m_header->SetRecipientCount(message.RecipientCount);
    m_header->SetSubject(message.Subject);
    m_header->ShowCount(message.ShowCount);
    const bool letter = message.TaskType == SentTaskType::Letter;
    m_header->ShowSubject(!letter);
    m_ribbon->Tabs()->setTabText(0, message.Title);

    if (letter) {
        m_letter->setPlainText(RtfToPlainText(message.Body));
        m_messageViews->setCurrentWidget(m_letter);
    } else {
        m_messageViews->setCurrentWidget(m_editor);
        HtmlControl& html = m_editor->HTMLEditor();
        // A stranger's message loads nothing but the files it came with.
        html.SetResourcePolicy(message.Stranger ? HtmlResourcePolicy::OnlyListedFiles : HtmlResourcePolicy::LocalFiles);
        // Policy, listed files and base path go in before the body, so that the settings of the
        // previous message no longer stand when the new body arrives.
        html.SetAllowedFiles(message.AllowedFiles);
        m_editor->SetHTMLMode(message.IsHTML);
        if (message.IsHTML) {
            m_editor->SetHTMLBasePath(message.HTMLBasePath);
            m_editor->SetHTMLBody(message.Body);
        } else {
            m_editor->SetTextBody(message.Body);
        }
        m_editor->Attachments().LoadFromField(message.Attachments, true);
        // Comes after the body and the attachments, so that filling the editor does not leave the
        // message marked as changed.
        m_editor->SetModified(false);
    }

    // Stepping keeps the log page open as long as the next message has a log, which is then read
    // at once. A message without one, or from another source than the sent messages, brings back
    // the message page.
    const bool hasLog = !message.SendLogFile.isEmpty() && QFileInfo::exists(message.SendLogFile);
    if (!hasLog || m_source != ViewedMessageSource::SentMessages)
        ShowLogPage(false);
    else if (LogPageShown())
        LoadLog();
    UpdateActions();
    return true;
}

bool TdlgViewLogMessage::LogPageShown() const
{
    return pgcPages->currentIndex() == 1;
}

void TdlgViewLogMessage::ShowLogPage(bool log)
{
    pgcPages->setCurrentIndex(log ? 1 : 0);
    // Turning back and forth between the pages reads the file once for a message, not on each
    // visit.
    if (log && !m_logLoaded)
        LoadLog();
    UpdateActions();
    if (log)
        edtFind->setFocus();
}

void TdlgViewLogMessage::LoadLog()
{
    // Set before the file is tried, so that a missing or unreadable log is not read again on each
    // visit; the next message clears the flag. The search mark is set too, because a position
    // found in the old log means nothing in the new one.
    m_logLoaded = true;
    m_findTextChanged = true;
    lblLog->setText("Sending Log: Not Found");
    const QString file = m_message ? m_message->SendLogFile : QString();
    if (file.isEmpty())
        return;
    if (!memLog->LoadFile(file)) {
        // The failure is shown in the log view itself, without a prompt, and the label above keeps
        // its "Not Found".
        memLog->ShowText("Unable to load log file: " + file);
        return;
    }
    // The time shown is when the file was last modified, not the date of the message.
    lblLog->setText(
        QString("Sending Log as at %1")
            .arg(DateTimeText(DateTextKind::ShortDate, 0, {}, DateTime(QFileInfo(file).lastModified()), false)));
}

void TdlgViewLogMessage::UpdateActions()
{
    const bool sent = m_source == ViewedMessageSource::SentMessages;
    const bool hasGrid = m_grid != nullptr;
    const bool found = m_message.has_value();
    // The order of the tests matters: m_message may be read only when it holds a value. The file
    // is looked for again on each call, so a log deleted in the meantime disables its buttons at
    // the next update.
    const bool hasLog = sent && found && !m_message->SendLogFile.isEmpty() && QFileInfo::exists(m_message->SendLogFile);
    const bool logPage = LogPageShown();
    const bool searchable = Links().Provided();
    // Sending again opens the message window on the message; only e-mails have one.
    actResend->setVisible(sent && found && m_message->TaskType == SentTaskType::Email &&
                          Instance<MessageWindows>().ProvidesMessageWindow());
    actFindRecipients->setVisible(sent && searchable);
    actFindResponses->setVisible(sent && searchable);
    actDelete->setVisible(hasGrid);
    actPrior->setVisible(hasGrid);
    actNext->setVisible(hasGrid);
    // AtEnd reads the cursor, so it is asked only when there is a grid to step through.
    actPrior->setEnabled(hasGrid && !AtEnd(false));
    actNext->setEnabled(hasGrid && !AtEnd(true));
    actShowLog->setEnabled(hasLog);
    actSaveLog->setEnabled(hasLog);
    actPrintLog->setEnabled(hasLog);
    actForwardLog->setEnabled(hasLog);
    actForwardLog->setVisible(Links().Provided());
    actSupport->setEnabled(hasLog);
    actSupport->setVisible(Links().Provided());
    if (auto* group = m_ribbon->findChild<RibbonGroup*>("grpMessage"))
        group->setVisible(sent || hasGrid);
    if (auto* group = m_ribbon->findChild<RibbonGroup*>("grpNavigate"))
        group->setVisible(hasGrid);
    if (auto* group = m_ribbon->findChild<RibbonGroup*>("grpLog"))
        group->setVisible(sent);
    actShowMessage->setChecked(!logPage);
    actShowLog->setChecked(logPage);
    actPrint->setToolTip(logPage ? "Print the sending log" : "Print this message");
    // On the log page Copy is always enabled. On the message page it needs a selection in the view
    // that is in use, the letter box or the editor.
    bool canCopy = true;
    if (!logPage) {
        const bool letter = found && m_message->TaskType == SentTaskType::Letter;
        canCopy = letter ? m_letter->textCursor().hasSelection() : m_editor->HasSelection();
    }
    actCopy->setEnabled(canCopy);
}

bool TdlgViewLogMessage::AtEnd(bool forward) const
{
    Table& cursor = Cursor();
    if (cursor.IsEmpty())
        return true;
    // Record numbers start at 1. With 5 records, position 5 is the end going forward and position
    // 1 the end going back; at position 3 both directions are open.
    const qint64 position = cursor.RecNo();
    return forward ? position >= cursor.RecordCount() : position <= 1;
}

// Moves at least one row and closes the viewer when the cursor runs past either end. Among the
// processing errors it goes on over rows that cannot be shown: from row 3, with 4 and 5 not
// viewable, Next stops at row 6.
void TdlgViewLogMessage::Step(bool forward)
{
    Table& cursor = Cursor();
    do {
        forward ? cursor.Next() : cursor.Prior();
        if (forward ? cursor.Eof() : cursor.Bof()) {
            reject();
            return;
        }
        // Only the retrieved messages among the processing errors are shown.
    } while (m_source == ViewedMessageSource::UnknownMessages && !IsViewableRow(m_source, cursor));
    // The grid is told before the message is read, so its selected row matches what the viewer
    // shows.
    if (m_grid)
        m_grid->FollowCursor();
    if (!ShowCurrentMessage())
        reject();
}

void TdlgViewLogMessage::DeleteMessage()
{
    Table& cursor = Cursor();
    // Kept before the deletion, which changes what the cursor stands on.
    const qint64 position = cursor.RecNo();
    try {
        DeleteCurrentViewedMessage(m_source, cursor);
        // Goes to the record that now has the old number, or to the last one. After deleting
        // record 2 of 5 the position stays 2; after deleting record 5 of 5, min(5, 4) gives 4. An
        // empty table has no position to set.
        if (position > 0 && !cursor.IsEmpty())
            cursor.SetRecNo(std::min(position, cursor.RecordCount()));
        if (m_grid) {
            m_grid->RefreshData();
            m_grid->FollowCursor();
        }
    } catch (const std::exception&) {
        ShowInformation("An error was encountered removing the current message.");
        reject();
        return;
    }
    // With no message left at the cursor there is nothing to show, so the viewer closes.
    if (!ShowCurrentMessage())
        reject();
}

void TdlgViewLogMessage::FindInLog()
{
    if (edtFind->text().isEmpty())
        return;
    // The search works on the text in the log view, so the file has to be loaded first.
    if (!m_logLoaded)
        LoadLog();
    memLog->Find(edtFind->text(), m_findTextChanged);
    m_findTextChanged = false;
}

void TdlgViewLogMessage::PrintCurrent()
{
    if (LogPageShown()) {
        PrintLog();
        return;
    }
    // Letters print from their own text box and everything else from the editor. An HTML document
    // that is still loading is not printed now; the editor only notes the wish.
    if (m_message && m_message->TaskType == SentTaskType::Letter)
        PrintTextWithSetup(*m_letter, this, m_message->Subject);
    else if (m_editor->HTMLMode && !m_editor->IsDocumentReady())
        m_editor->PendingPrint = true;  // once the document has loaded
    else
        m_editor->Print(false);
}

void TdlgViewLogMessage::SaveCurrent()
{
    if (LogPageShown())
        SaveLog();
    else if (m_message && m_message->TaskType == SentTaskType::Letter)
        SaveTextControlToFile(*m_letter, "Save Letter to File", "Letter.txt");
    else
        m_editor->SaveMessageAs();
}

void TdlgViewLogMessage::CopyCurrent()
{
    if (LogPageShown())
        memLog->CopyToClipboard();
    else if (m_message && m_message->TaskType == SentTaskType::Letter)
        m_letter->copy();
    else
        m_editor->Copy();
}

// Passes on the path of the log file, not the text in the view, so the log need not have been
// loaded.
void TdlgViewLogMessage::ForwardLog()
{
    if (m_message)
        Links().ForwardSendingLog(m_message->SendLogFile, "Sending Log for task of " + DateText());
}

void TdlgViewLogMessage::SendLogToSupport()
{
    if (m_message)
        Links().SendSupportRequest(m_message->SendLogFile);
}

void TdlgViewLogMessage::SaveLog()
{
    // What is saved is the content of the log view, and this button also works from the message
    // page, where the log may not have been read yet.
    if (!m_logLoaded)
        LoadLog();
    const QString file = PromptForSaveFile(
        {.Title = "Save Log to File", .Filter = "Text File (*.txt)|*.txt", .SuggestedName = "Log.txt"});
    // An empty name means that the user cancelled; declining to overwrite stops the saving as
    // well.
    if (file.isEmpty() || !ConfirmOverwrite(file))
        return;
    if (!memLog->SaveTo(file))
        ShowError("An error was encountered saving your text: " + file);
}

void TdlgViewLogMessage::PrintLog()
{
    if (!m_logLoaded)
        LoadLog();
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName("dlgPrintSetup");
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        memLog->Print(printer, "Sending Log for task of " + DateText());
    } catch (const std::exception&) {
        ShowError("An error was encountered printing your document.");
    }
}

// Runs the viewer and then whatever the user left it for. Resending is passed back to the caller
// to carry out, while a search runs here; its success has one result code, whichever of the two
// searches it was. Nothing to show, a plain close and a failed search all give kViewerClosed.
int ShowLogMessageViewer(ViewedMessageSource source, DataGrid* grid)
{
    int result = kViewerClosed;
    int index = 0;
    {
        // The block destroys the viewer before the search starts. The index of the message is
        // therefore copied out while the dialog still exists.
        TdlgViewLogMessage viewer(source, grid, QApplication::activeWindow());
        if (!viewer.ShowCurrentMessage())
            return kViewerClosed;
        result = viewer.exec();
        index = viewer.MessageIndex();
    }
    if (result == kViewerResend)
        return result;
    if (result != kViewerFindRecipients && result != kViewerFindResponses)
        return kViewerClosed;
    const QString field = result == kViewerFindRecipients ? QStringLiteral("Recipients of Message")
                                                          : QStringLiteral("Responded to Message");
    // The field says which members to look for, and the tag made from the index says for which
    // message.
    if (!Links().SearchMembers(field, SentMessageSearchTag(index))) {
        ShowInformation("The recipients of this sending task could not be found.");
        return kViewerClosed;
    }
    return kViewerFindResponses;
}

void ViewSendLogMessage(int index)
{
    // Without a grid the viewer reads the cursor of its source, so the message has to be located
    // before it opens. The missing grid also hides Prior, Next and Delete, which keeps the viewer
    // on this one message.
    if (!LocateSentMessage(index)) {
        ShowInformation("The selected message is no longer available in the Sending Log.");
        return;
    }
    if (ShowLogMessageViewer(ViewedMessageSource::SentMessages, nullptr) == kViewerResend)
        OpenSendLogMessage();
}
