/*
 * Builds the SMS composer window, keeps its status and menus in step with the text and recipients,
 * and runs it modally for a new message or a stored task. Actions are registered by name and then
 * shared by the ribbon, the application menu and the mode switch. Typing restarts two timers that
 * refresh the status and the spelling marks, while a change of recipients comes through the
 * chooser's callback. The mode, new or edit, decides where the count, the recipients' text and the
 * personalization fields come from. Every close passes closeEvent, which asks about unsaved text
 * unless the window was accepted.
 */
#include "ui/sending/send_sms_window.h"

#include "app/program_settings.h"
#include "app/program_start.h"
#include "compose/personalization.h"
#include "compose/spell_setup.h"
#include "database/data_module.h"
#include "database/recent_sent_messages.h"
#include "foundation/debug_log.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/scoped_value.h"
#include "foundation/settings/editor_settings.h"
#include "foundation/settings/sending_settings.h"
#include "platform/program_state.h"
#include "sending/new_message.h"
#include "sending/recipient_table.h"
#include "sending/sms_gateway.h"
#include "sending/sms_message.h"
#include "ui/controls/form_placement.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/ribbon.h"
#include "ui/controls/ribbon_application_menu.h"
#include "ui/controls/text_control_helpers.h"
#include "ui/editor/conditional_text_dialog.h"
#include "ui/editor/personalization_field_dialog.h"
#include "ui/editor/personalization_field_menu.h"
#include "ui/editor/personalization_options_dialog.h"
#include "ui/sending/send_message_window.h"
#include "ui/sending/send_recipients_dialog.h"
#include "ui/sending/sms_options_dialog.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {

/// The status and the caption follow the text once typing pauses this long.
constexpr int kStatusDelayMs = 450;
// Longer than the status delay, so the spelling marks are redrawn after the counter has been
// brought up to date.
constexpr int kSpellingDelayMs = 750;
/// The personalization field sets: the list's fields, a stored task's, a file's columns.
constexpr int kListFields = 3;
// The sets are bit flags passed on as a quint8: 3 is 1 + 2, 17 is 16 + 1 and 33 is 32 + 1. Bit 1
// is in all three, and PersonalizationOptions tests it.
constexpr int kTaskFields = 17;
constexpr int kFileFields = 33;

}  // namespace

// Plain pointers to widgets, menus and timers that their Qt parents own; deleting this struct
// deletes none of them.
struct TdlgSendSMS::Ui {
    Ribbon* ribbon = nullptr;
    QMenu* popSend = nullptr;
    QMenu* popPersonalize = nullptr;
    QMenu* mnuRecent = nullptr;
    QPushButton* btnTo = nullptr;
    QLineEdit* edtTo = nullptr;
    QPlainTextEdit* memMessage = nullptr;
    QStatusBar* status = nullptr;
    QLabel* pnlRecipients = nullptr;
    QLabel* pnlCharacters = nullptr;
    QTimer* tmrStatus = nullptr;
    QTimer* tmrSpelling = nullptr;
};

// The order of the steps matters: the widgets come first, then the actions that use the editor,
// then the ribbon and menu that use the actions. The recipients window is a child of this one, so
// it is kept for the composer's whole life and deleted with it.
TdlgSendSMS::TdlgSendSMS(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui>()), m_recipients(new TdlgSendRecipients(this))
{
    setObjectName("dlgSendSMS");
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    new FormPlacement(*this, "SendingSMS");

    ConnectToMainWindow(*m_recipients);

    const TPersonalizationSettings& personalization = Instance<TPersonalizationSettings>();
    // Copied into the message, so that it has its own formats from here on; a stored task replaces
    // them in LoadFromTask.
    m_dateFormat = personalization.PersonalizationCustomDateFormat;
    m_currentYearDateFormat = personalization.PersonalizationCustomDateCurrentYearText;

    auto* header = new QWidget(this);
    header->setObjectName("pnlTop");
    ui->btnTo = new QPushButton("&To...", header);
    ui->btnTo->setObjectName("btnTo");
    ui->edtTo = new QLineEdit(header);
    ui->edtTo->setObjectName("edtTo");
    // Shows only the description that UpdateCountStatus writes; recipients are chosen with the
    // button.
    ui->edtTo->setReadOnly(true);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(4, 4, 4, 0);
    headerRow->addWidget(ui->btnTo);
    headerRow->addWidget(ui->edtTo, 1);
    connect(ui->btnTo, &QPushButton::clicked, this, &TdlgSendSMS::ChooseRecipients);

    ui->memMessage = new QPlainTextEdit(this);
    ui->memMessage->setObjectName("memMessage");
    ui->memMessage->setAccessibleName("Message text");
    // Two filters are needed, because key presses go to the editor itself while drag and drop
    // events go to its viewport.
    ui->memMessage->installEventFilter(this);
    ui->memMessage->viewport()->installEventFilter(this);
    setFocusProxy(ui->memMessage);

    ui->status = new QStatusBar(this);
    ui->status->setObjectName("stbStatus");
    // The dialog already has a size grip of its own.
    ui->status->setSizeGripEnabled(false);
    ui->pnlRecipients = new QLabel(ui->status);
    ui->pnlRecipients->setObjectName("pnlRecipients");
    ui->pnlCharacters = new QLabel(ui->status);
    ui->pnlCharacters->setObjectName("pnlCharacters");
    // The character panel keeps its width, so that typing does not shift it about.
    ui->pnlCharacters->setMinimumWidth(fontMetrics().horizontalAdvance(SmsCharacterText(99999, 99999)) + 12);
    ui->status->addWidget(ui->pnlRecipients, 1);
    ui->status->addPermanentWidget(ui->pnlCharacters);

    ui->tmrStatus = new QTimer(this);
    ui->tmrStatus->setObjectName("tmrStatus");
    // Single-shot and restarted by every change, so it fires once after a pause: changes at 0, 200
    // and 400 ms give one refresh at 850 ms.
    ui->tmrStatus->setSingleShot(true);
    ui->tmrStatus->setInterval(kStatusDelayMs);
    connect(ui->tmrStatus, &QTimer::timeout, this, &TdlgSendSMS::UpdateTextStatus);
    ui->tmrSpelling = new QTimer(this);
    ui->tmrSpelling->setSingleShot(true);
    ui->tmrSpelling->setInterval(kSpellingDelayMs);
    connect(ui->tmrSpelling, &QTimer::timeout, this, &TdlgSendSMS::RedrawSpellingMarks);
    connect(ui->memMessage, &QPlainTextEdit::textChanged, this, [this] {
        ui->tmrStatus->start();
        // With live spelling off there are no marks to refresh, so the checker is left alone while
        // the user types.
        if (m_checker.LiveSpelling)
            ui->tmrSpelling->start();
    });

    // Has to precede the next two calls, which look actions up by name and attach the two popup
    // menus made here. BuildApplicationMenu in turn needs the ribbon.
    BuildActions();
    BuildRibbon();
    BuildApplicationMenu();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(ui->ribbon);
    layout->addWidget(header);
    layout->addWidget(ui->memMessage, 1);
    layout->addWidget(ui->status);
    resize(960, 560);

    // Last: a change of the recipients refreshes the controls above.
    m_recipients->SetRecipientType(RecipientType::Sms, [this](TRecipientChooser&) { RecipientCountChanged(); });
    // A window starts as a new message; PromptToEditSMSMessage switches it to edit mode before
    // loading.
    SetMode(false);
    UpdateTextStatus();
}

// Defined here, where Ui is complete, because destroying a unique_ptr needs the full type.
TdlgSendSMS::~TdlgSendSMS() = default;

TRecipientChooser& TdlgSendSMS::Chooser() const
{
    return m_recipients->Chooser();
}

QPlainTextEdit& TdlgSendSMS::TextEditor() const
{
    return *ui->memMessage;
}

// The name must be one already given to AddAction. The compiler cannot catch a misspelled one; the
// assertion does so in debug builds.
QAction& TdlgSendSMS::Action(const QString& name) const
{
    QAction* action = m_actions.value(name);
    Q_ASSERT(action);
    return *action;
}

QString TdlgSendSMS::Text() const
{
    return ui->memMessage->toPlainText();
}

// setPlainText starts the delayed refresh through textChanged; the direct call brings the status
// up to date at once and stops that timer.
void TdlgSendSMS::SetText(const QString& text)
{
    ui->memMessage->setPlainText(text);
    UpdateTextStatus();
}

bool TdlgSendSMS::IsModified() const
{
    return ui->memMessage->document()->isModified();
}

// Building the window

QAction* TdlgSendSMS::AddAction(const char* name, const QString& caption, const char* icon, void (TdlgSendSMS::*run)())
{
    auto* action = new QAction(QIcon::fromTheme(icon), caption, this);
    action->setObjectName(name);
    // Callers pass a null method when the handler needs an argument, returns a value or belongs to
    // another object, and then make the connection themselves.
    if (run)
        connect(action, &QAction::triggered, this, run);
    // Registered before returning, so a caller can use Action(name) in its very next statement.
    m_actions.insert(name, action);
    return action;
}

void TdlgSendSMS::BuildActions()
{
    AddAction("actSendSMS", "Send SMS", "mail-send", nullptr);
    // A lambda, because SendOrSchedule needs to know whether to ask for a start time first.
    connect(&Action("actSendSMS"), &QAction::triggered, this, [this] { SendOrSchedule(false); });
    AddAction("actScheduledSend", "Scheduled SMS Sending...", "appointment-new", nullptr);
    connect(&Action("actScheduledSend"), &QAction::triggered, this, [this] { SendOrSchedule(true); });
    AddAction("actSendTestBatch", "Send to Test Recipient...", "mail-send-receive", &TdlgSendSMS::SendTestSMS);
    // Both test actions run the same method. SetMode shows the first for a new message and this
    // one for a stored task.
    AddAction("actSendTestNonBatch", "Send Test SMS", "mail-send-receive", &TdlgSendSMS::SendTestSMS);
    ui->popSend = new QMenu(this);
    ui->popSend->setObjectName("popSend");
    ui->popSend->addActions({&Action("actSendSMS"), &Action("actScheduledSend"), &Action("actSendTestBatch")});
    QAction* header = AddAction("actSendHeader", "Send SMS", "mail-send", nullptr);
    // With one-click sending the button sends; otherwise it only offers its menu.
    connect(header, &QAction::triggered, this, [this] {
        if (Instance<TMessageEditorSettings>().OneClickSending)
            SendOrSchedule(false);
        else
            ui->popSend->popup(QCursor::pos());
    });
    AddAction("actPreview", "Preview", "document-preview", nullptr);
    connect(&Action("actPreview"), &QAction::triggered, this, [this] { PreviewSMS(); });
    AddAction("actEditSave", "Save Changes", "document-save", nullptr);
    connect(&Action("actEditSave"), &QAction::triggered, this, [this] { SaveChanges(); });
    AddAction("actEditCancel", "Cancel", "dialog-cancel", nullptr);
    // Goes through close() and so through the question about unsaved changes, just as Exit does.
    connect(&Action("actEditCancel"), &QAction::triggered, this, &QDialog::close);

    AddAction("actOpen", "Open...", "document-open", &TdlgSendSMS::OpenClicked)->setShortcut(QKeySequence("Ctrl+O"));
    ui->mnuRecent = new QMenu(this);
    ui->mnuRecent->setObjectName("mnuRecent");
    AddAction("actOpenRecent", "Open Recent", "document-open-recent", nullptr)->setMenu(ui->mnuRecent);
    // Filled each time it opens, so messages sent in the meantime appear without a refresh
    // elsewhere.
    connect(ui->mnuRecent, &QMenu::aboutToShow, this, &TdlgSendSMS::FillRecentMenus);
    AddAction("actSaveToFile", "Save", "document-save", nullptr)->setShortcut(QKeySequence("Ctrl+S"));
    connect(&Action("actSaveToFile"), &QAction::triggered, this, [this] { SaveToFile(false); });
    AddAction("actSaveAs", "Save As...", "document-save-as", nullptr);
    connect(&Action("actSaveAs"), &QAction::triggered, this, [this] { SaveToFile(true); });
    AddAction("actPrint", "Print...", "document-print", nullptr);
    connect(&Action("actPrint"), &QAction::triggered, this,
            [this] { PrintTextWithSetup(*ui->memMessage, this, windowTitle()); });
    AddAction("actSendingOptions", "Sending Options...", "configure", &TdlgSendSMS::SendingOptions);
    AddAction("actExit", "Exit", "application-exit", nullptr);
    connect(&Action("actExit"), &QAction::triggered, this, &QDialog::close);

    ui->popPersonalize = new QMenu(this);
    ui->popPersonalize->setObjectName("popPersonalize");
    connect(ui->popPersonalize, &QMenu::aboutToShow, this, &TdlgSendSMS::FillPersonalizeMenu);
    AddAction("actPersonalize", "Personalize", "insert-text", &TdlgSendSMS::PickField);
    AddAction("actConditionalText", "Custom Text", "code-context", &TdlgSendSMS::InsertConditionalText);
    AddAction("actPersonalizationOptions", "Options", "configure", &TdlgSendSMS::PersonalizationOptions);
    AddAction("actPersonalizationHelp", "Help", "help-contents", nullptr);
    connect(&Action("actPersonalizationHelp"), &QAction::triggered, this,
            [this] { ShowHelpTopic(this, "index11.htm"); });

    AddAction("actSpellCheck", "Spelling", "tools-check-spelling", nullptr);
    connect(&Action("actSpellCheck"), &QAction::triggered, this, [this] { CheckSpelling(true); });
    AddAction("actLiveSpellCheck", "Live Spell Checking", "tools-check-spelling", nullptr)->setCheckable(true);
    connect(&Action("actLiveSpellCheck"), &QAction::triggered, this, [this] {
        // A click has already flipped the action's own check mark, so the mark is set again below
        // from what the checker now holds.
        ToggleLiveSpelling(m_checker);
        Instance<TMessageEditorSettings>().UseLiveSpellChecking = m_checker.LiveSpelling;
        Action("actLiveSpellCheck").setChecked(m_checker.LiveSpelling);
        RedrawSpellingMarks();
    });
    AddAction("actAutoCorrect", "Auto-Correct Text", "tools-check-spelling", nullptr)->setCheckable(true);
    connect(&Action("actAutoCorrect"), &QAction::triggered, this, [this] {
        ToggleLiveSpellCorrect(m_checker);
        Instance<TMessageEditorSettings>().UseLiveAutoCorrect = m_checker.LiveCorrect;
        Action("actAutoCorrect").setChecked(m_checker.LiveCorrect);
    });
    AddAction("actSpellingOptions", "Spelling Options...", "configure", &TdlgSendSMS::ShowSpellingOptions);

    QPlainTextEdit* text = ui->memMessage;
    AddAction("actCut", "Cut", "edit-cut", nullptr);
    connect(&Action("actCut"), &QAction::triggered, text, &QPlainTextEdit::cut);
    AddAction("actCopy", "Copy", "edit-copy", nullptr);
    connect(&Action("actCopy"), &QAction::triggered, text, &QPlainTextEdit::copy);
    AddAction("actPaste", "Paste", "edit-paste", nullptr);
    connect(&Action("actPaste"), &QAction::triggered, text, &QPlainTextEdit::paste);
    AddAction("actUndo", "Undo", "edit-undo", nullptr);
    connect(&Action("actUndo"), &QAction::triggered, text, &QPlainTextEdit::undo);
    connect(text, &QPlainTextEdit::copyAvailable, this, &TdlgSendSMS::UpdateClipboardActions);
    connect(text, &QPlainTextEdit::undoAvailable, this, &TdlgSendSMS::UpdateClipboardActions);
    connect(text, &QPlainTextEdit::selectionChanged, this, &TdlgSendSMS::UpdateClipboardActions);
    // The clipboard can change in other programs, so Paste cannot be kept right from the editor's
    // signals alone.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TdlgSendSMS::UpdateClipboardActions);
    // Sets the first state, before any of the signals has been emitted.
    UpdateClipboardActions();
}

void TdlgSendSMS::BuildRibbon()
{
    ui->ribbon = new Ribbon(this);
    ui->ribbon->setObjectName("ribbon");
    RibbonPage* home = ui->ribbon->AddPage("&Home", "tabHome");
    // Takes action names, the large buttons first and then the small ones, and registers each
    // action with the ribbon as it is placed.
    const auto addGroup = [&](const char* name, const QString& title, std::initializer_list<const char*> large,
                              std::initializer_list<const char*> small) {
        RibbonGroup* group = home->AddGroup(title, {}, name);
        for (const char* action : large) {
            // Only the send and personalize buttons carry a menu; for the others the pointer stays
            // null.
            QMenu* menu = nullptr;
            if (QString(action) == "actSendHeader")
                menu = ui->popSend;
            else if (QString(action) == "actPersonalize")
                menu = ui->popPersonalize;
            group->AddAction(&Action(action), RibbonButtonSize::Large, menu);
            ui->ribbon->RegisterAction(&Action(action));
        }
        for (const char* action : small) {
            group->AddAction(&Action(action), RibbonButtonSize::Small);
            ui->ribbon->RegisterAction(&Action(action));
        }
        return group;
    };
    addGroup("grpSend", "Send", {"actSendHeader", "actPreview", "actEditSave", "actEditCancel"},
             {"actSendTestNonBatch"});
    addGroup("grpClipboard", "Clipboard", {"actPaste"}, {"actCut", "actCopy", "actUndo"});
    addGroup("grpPersonalize", "Personalize", {"actPersonalize"},
             {"actConditionalText", "actPersonalizationOptions", "actPersonalizationHelp"});
    addGroup("grpProofing", "Proofing", {"actSpellCheck"},
             {"actLiveSpellCheck", "actAutoCorrect", "actSpellingOptions"});
    addGroup("grpOptions", "Options", {"actSendingOptions"}, {});
    // These three are not placed in any group above, so the helper has not registered them.
    for (const char* name : {"actOpen", "actSaveToFile", "actPrint"})
        ui->ribbon->RegisterAction(&Action(name));
    for (const char* name : {"actOpen", "actOpenRecent", "actUndo", "actSpellCheck"})
        ui->ribbon->QuickAccessBar()->addAction(&Action(name));
    connect(ui->ribbon->HelpAction(), &QAction::triggered, this, [this] { ShowHelpTopic(this, "SMS.htm#Sending"); });
}

void TdlgSendSMS::BuildApplicationMenu()
{
    RibbonApplicationMenu* menu = ui->ribbon->FileMenu();
    menu->AddAction(&Action("actOpen"), 'O');
    menu->AddAction(&Action("actSaveToFile"), 'S');
    menu->AddAction(&Action("actSaveAs"), 'A');
    menu->AddAction(&Action("actPrint"), 'P');
    menu->AddAction(&Action("actSendingOptions"), 'N', true);
    menu->AddAction(&Action("actExit"), 'X', true);
    menu->SetRecentTitle("Recent SMS Messages");
    connect(menu, &RibbonApplicationMenu::aboutToShow, this, &TdlgSendSMS::FillRecentMenus);
    SetupToolbarPager(*ui->ribbon, false);
}

// Fills the application menu's recent list and the Open Recent menu together, whichever of them is
// about to open. Both are emptied first, or entries would pile up with each opening.
void TdlgSendSMS::FillRecentMenus()
{
    RibbonApplicationMenu* pane = ui->ribbon->FileMenu();
    pane->ClearRecentItems();
    ui->mnuRecent->clear();
    for (const RecentSentMessage& sent : RecentAdminMessages(2)) {
        // Copied out of the loop variable, because the lambdas run long after the loop and capture
        // the number by value. OpenRecentMessage checks it against the log again.
        const qint64 record = sent.RecordNumber;
        QAction* item = pane->AddRecentItem({.Title = sent.Title, .Notes = sent.Subject, .Tag = record});
        connect(item, &QAction::triggered, this, [this, record] { OpenRecentMessage(record); });
        QAction* entry = ui->mnuRecent->addAction(sent.Title);
        entry->setToolTip(sent.Subject);
        connect(entry, &QAction::triggered, this, [this, record] { OpenRecentMessage(record); });
    }
}

// Cut and Paste need an editor that can be written to, while Copy needs only a selection. Running
// it more often than necessary does no harm, as it works from the current state alone.
void TdlgSendSMS::UpdateClipboardActions()
{
    const bool selected = ui->memMessage->textCursor().hasSelection();
    const bool editable = !ui->memMessage->isReadOnly();
    Action("actCut").setEnabled(selected && editable);
    Action("actCopy").setEnabled(selected);
    // Qt can return null here when the clipboard offers no data, so the pointer is tested before
    // use.
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    Action("actPaste").setEnabled(editable && clipboard && clipboard->hasText());
    Action("actUndo").setEnabled(ui->memMessage->document()->isUndoAvailable());
}

// The mode

void TdlgSendSMS::SetMode(bool edit)
{
    // The visibility of these actions is itself the record of the mode. IsEditMode reads it back
    // from actSendSMS, so hiding that action for another reason would turn the window to edit
    // mode.
    for (const char* name : {"actSendSMS", "actSendHeader", "actPreview", "actScheduledSend", "actSendTestBatch"})
        Action(name).setVisible(!edit);
    for (const char* name : {"actEditSave", "actEditCancel", "actSendTestNonBatch"})
        Action(name).setVisible(edit);
    // The recipients of a stored task are fixed; OpenFile refuses a recipient file in this mode as
    // well.
    ui->btnTo->setEnabled(!edit);
}

bool TdlgSendSMS::IsEditMode() const
{
    return !Action("actSendSMS").isVisible();
}

// Showing

void TdlgSendSMS::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once. The property limits the setup below to the first time,
    // so a later show does not reset the chosen recipients.
    if (property("shown").toBool())
        return;
    setProperty("shown", true);
    // eventFilter also tests this flag, so file drops are handled from here until closeEvent
    // clears it.
    setAcceptDrops(true);
    TRecipientChooser& chooser = Chooser();
    if (IsEditMode()) {
        // The task's recipients stay as they were counted.
    } else if (!chooser.CustomList.isEmpty()) {
        chooser.SetRecipientMode(RecipientChoice::CustomList);
    } else {
        // The callbacks may be unset, and calling an empty std::function throws. Without them the
        // mode counts as 0 and the grid as unbound.
        const int mode = chooser.Window.Displayed ? chooser.Window.Displayed().DisplayMode : 0;
        const bool bound = chooser.Window.GridBound && chooser.Window.GridBound();
        // A display mode of 5 with a bound grid starts from the selected groups. Mode 3, or 5
        // without a bound grid, goes to the other branch, which turns the main table's filter off
        // if the table is open.
        if (mode >= 4 && mode <= 6 && bound)
            chooser.SetRecipientMode(RecipientChoice::SelectedGroups);
        else if (dmQV().tblMain.Active())
            dmQV().tblMain.SetFiltered(false);
    }
    // Comes after the recipient mode is settled, so the count shown belongs to the recipients just
    // chosen.
    UpdateCountStatus();
    UpdateTextStatus();
    ui->memMessage->setFocus();
    if (!m_spellingConfigured) {
        m_checker.AddIgnoreRule(&m_tokens);
        m_spellingConfigured = true;
    }
    // Outside the condition above, so the checker is configured at the first showing even if
    // CheckSpelling has already added the rule. The two check marks and the spelling marks then
    // follow its switches.
    ConfigureSpellChecker(m_checker, true);
    Action("actLiveSpellCheck").setChecked(m_checker.LiveSpelling);
    Action("actAutoCorrect").setChecked(m_checker.LiveCorrect);
    RedrawSpellingMarks();
}

// The recipients and the text's status

void TdlgSendSMS::ChooseRecipients()
{
    m_recipients->ShowRecipientsOnly();
    // Runs however the recipients window was closed, since the method gets no result from it.
    UpdateCountStatus();
}

// Called by the chooser through the callback set in the constructor. The personalize menu may list
// the columns of the previous file, so it is emptied and marked for rebuilding at its next
// opening.
void TdlgSendSMS::RecipientCountChanged()
{
    ui->popPersonalize->clear();
    m_personalizeMenuFilled = false;
    UpdateCountStatus();
}

QString TdlgSendSMS::RecipientStatusText() const
{
    return ui->pnlRecipients->text();
}

QString TdlgSendSMS::CharacterStatusText() const
{
    return ui->pnlCharacters->text();
}

// For a new message this overwrites m_recipientCount and m_estimated with the chooser's figures.
// In edit mode the count loaded from the task stands and is never an estimate.
void TdlgSendSMS::UpdateCountStatus()
{
    TRecipientChooser& chooser = Chooser();
    QString recipients;
    SmsRecipientSource source = SmsRecipientSource::Members;
    if (IsEditMode()) {
        m_estimated = false;
        recipients = m_taskRecipientsText;
        source = SmsRecipientSource::FileOrList;
    } else {
        const ::RecipientCount counted = chooser.GetRecipientCountEstimate();
        m_recipientCount = counted.Count;
        m_estimated = counted.Estimated;
        recipients = chooser.GetRecipientsDescription(false);
        const RecipientChoice choice = chooser.GetRecipientMode();
        // A file or a typed list is worded differently from members in the count text; every other
        // choice counts as members.
        if (choice == RecipientChoice::File || choice == RecipientChoice::CustomList)
            source = SmsRecipientSource::FileOrList;
    }
    const QString text = SmsRecipientCountText(m_recipientCount, m_estimated, source);
    ui->pnlRecipients->setText(text);
    ui->edtTo->setText(recipients);
    // Brings the beginning of a long description into view instead of its end.
    ui->edtTo->setCursorPosition(0);
    AddToDebugLog("UpdateCountStatus", "%s", text);
    AddToDebugLog("UpdateCountStatus", "Recipients: %s", recipients);
}

int TdlgSendSMS::MaxLength() const
{
    // Read from the settings on every call, so a limit changed in the options applies to the next
    // count and check.
    return Instance<TSmsHostSettings>().MaxLength;
}

void TdlgSendSMS::UpdateTextStatus()
{
    // This refresh makes a pending one needless, whether the timer or a direct call brought it
    // about.
    ui->tmrStatus->stop();
    const QString text = Text();
    // Blanks at either end are left out of the length, so "  Hi  " is measured as "Hi".
    ui->pnlCharacters->setText(SmsCharacterText(GetSmsLength(text.trimmed()), MaxLength()));
    setWindowTitle(SmsCaption(text));
}

// Personalization

int TdlgSendSMS::PersonalizationFieldSet(QStringList& fields) const
{
    // Emptied first, so the list-fields case returns no names of its own. A task gives its stored
    // fields and a loaded file its columns.
    fields.clear();
    if (IsEditMode()) {
        fields = m_taskFields;
        return kTaskFields;
    }
    const TRecipientChooser& chooser = Chooser();
    // File mode without a loaded file has no columns to offer and falls through to the list's
    // fields.
    if (chooser.GetRecipientMode() == RecipientChoice::File && chooser.File && chooser.File->FileLoaded()) {
        fields = chooser.File->ColumnNames();
        return kFileFields;
    }
    return kListFields;
}

void TdlgSendSMS::FillPersonalizeMenu()
{
    // aboutToShow comes at every opening, but the entries are built only after
    // RecipientCountChanged has cleared the flag or on first use.
    if (m_personalizeMenuFilled)
        return;
    m_personalizeMenuFilled = true;
    QStringList fields;
    const int fieldSet = PersonalizationFieldSet(fields);
    BuildPersonalizationFieldMenu(*ui->popPersonalize,
                                  {.Flags = quint8(fieldSet),
                                   .Fields = fields,
                                   .ShowConditional = true,
                                   .OnCommand =
                                       [this](int tag) {
                                           // Conditional text has a prompt of its own; any other
                                           // command tag opens the field dialog.
                                           if (tag == PersonalizationMenuCommand::ConditionalText)
                                               InsertConditionalText();
                                           else
                                               PickField();
                                       },
                                   .OnField = [this](const QString& token) { InsertPersonalization(token); }});
}

// The common end of the field menu, the field dialog and the conditional text prompt. An empty
// token changes nothing, not even m_personalized.
void TdlgSendSMS::InsertPersonalization(const QString& token)
{
    if (token.isEmpty())
        return;
    m_personalized = true;
    // Goes in at the caret and replaces a selection, as typed text would.
    ui->memMessage->insertPlainText(token);
    ui->memMessage->setFocus();
}

void TdlgSendSMS::PickField()
{
    QStringList fields;
    const int fieldSet = PersonalizationFieldSet(fields);
    QString token;
    if (SelectPersonalizationField(this, quint8(fieldSet), token, fields))
        InsertPersonalization(token);
}

void TdlgSendSMS::InsertConditionalText()
{
    QStringList fields;
    const int fieldSet = PersonalizationFieldSet(fields);
    QString text;
    if (PromptForConditionalText(this, quint8(fieldSet), fields, text))
        InsertPersonalization(text);
}

void TdlgSendSMS::PersonalizationOptions()
{
    // The dialog shows and edits the program's date settings; as in the message editor, this message's own go in
    // and come back out.
    TPersonalizationSettings& settings = Instance<TPersonalizationSettings>();
    settings.PersonalizationCustomDateFormat = m_dateFormat;
    settings.PersonalizationCustomDateCurrentYearText = m_currentYearDateFormat;
    QStringList fields;
    // The fields are collected only because the call needs somewhere to put them; what counts is
    // whether bit 1 is in the returned set.
    ShowPersonalizationOptions(this, Text(), (PersonalizationFieldSet(fields) & 1) != 0);
    m_dateFormat = settings.PersonalizationCustomDateFormat;
    m_currentYearDateFormat = settings.PersonalizationCustomDateCurrentYearText;
}

// Works the fields out afresh from the text. A message whose last token was deleted is therefore
// no longer personalized, although InsertPersonalization had set the flag.
void TdlgSendSMS::CollectFields()
{
    m_fields.clear();
    m_customFields.clear();
    GetPersonalizationFieldsUsedInMessage(Text().trimmed(), m_fields, false, false, &m_customFields);
    m_personalized = !m_fields.isEmpty();
}

// The gateway and the start

void TdlgSendSMS::SendingOptions()
{
    DateTime start = m_startTime;
    // A copy is edited, so the start changes only when the dialog is confirmed. Count and length
    // are refreshed either way.
    if (PromptToEditSMSSendingOptions(this, true, true, start))
        m_startTime = start;
    UpdateCountStatus();
    UpdateTextStatus();
}

// Closing

bool TdlgSendSMS::CloseQuery()
{
    // True means that the window may close. Text that was never changed, or whose task is already
    // stored, needs no question.
    if (!IsModified() || m_sending)
        return true;
    const Answer answer = MessageDialog({.Text = "Do you want to save changes?",
                                         .Type = MessageType::Confirmation,
                                         .Buttons = {Answer::Yes, Answer::No, Answer::Cancel}});
    if (answer == Answer::Cancel)
        return false;
    if (answer == Answer::No)
        return true;
    // A save that was cancelled or failed keeps the window with the text.
    return IsEditMode() ? SaveChanges() : SaveToFile(false);
}

// Escape arrives here. The base method would end the dialog without asking, so it is sent through
// close() and closeEvent instead.
void TdlgSendSMS::reject()
{
    close();
}

void TdlgSendSMS::closeEvent(QCloseEvent* event)
{
    // An accepted window has its task stored and is not asked again. Ignoring the event is what
    // keeps the window open after Cancel or a failed save.
    if (result() != QDialog::Accepted && !CloseQuery()) {
        event->ignore();
        return;
    }
    // Stops a recipient count that may still be running.
    SetProcessingCancelled(true);
    setAcceptDrops(false);
    // In edit mode the recipients are not chosen here, so the members' filter is left as it is.
    if (!IsEditMode())
        m_recipients->ReleaseChangedMemberFilter();
    event->accept();
    // Tested again because SaveChanges, run from CloseQuery, may have accepted the window
    // meanwhile, and rejecting it now would report a saved task as cancelled. The base reject is
    // named outright, since this class's own would call close() again.
    if (result() != QDialog::Accepted)
        QDialog::reject();
}

// The prompt functions

bool PromptToSendSMSMessage(const QStringList* recipients, const QString& text)
{
    static constexpr char kTag[] = "PromptToSendSMSMessage";
    AddToDebugLog(kTag, "Start");
    LifeCycle().NewFormPreparation();
    // Balances NewFormPreparation on every return, including the one taken when no table could be
    // opened.
    const Finally after([] {
        LifeCycle().AfterDialogDisplay(false, false);
        AddToDebugLog(kTag, "End");
    });
    AddToDebugLog(kTag, "Create SendMailTable");
    // An empty name means there is no table, and the window is not opened without one.
    if (CreateOrLoadSendMailTable({}).isEmpty()) {
        AddToDebugLog(kTag, "CreateSendMailTable not created");
        return false;
    }
    bool created = false;
    {
        // The window lives in a block of its own, so it and its chooser are gone before the table
        // is closed; the result is copied out first.
        TdlgSendSMS window;
        window.SetMode(false);
        if (recipients)
            window.Chooser().SetCustomList(*recipients);
        if (!text.isEmpty()) {
            window.SetText(text);
            // Text supplied by the caller is not a change by the user, so closing right away asks
            // nothing.
            window.TextEditor().document()->setModified(false);
        }
        window.exec();
        created = window.TaskCreated();
    }
    // Whether a task was created decides how the table is closed, and a cancelled window counts as
    // no task.
    CloseSendMailTable(!created);
    return created;
}

// Returns false both when the task cannot be loaded, in which case no window appears, and when the
// user gives up the edit.
bool PromptToEditSMSMessage(QWidget* owner)
{
    constexpr char kTag[] = "PromptToEditSMSMessage";
    AddToDebugLog(kTag, "Start");
    TdlgSendSMS window(owner);
    // Must come before LoadFromTask, which ends by showing the count that belongs to the current
    // mode.
    window.SetMode(true);
    if (!window.LoadFromTask())
        return false;
    const bool saved = window.exec() == QDialog::Accepted;
    AddToDebugLog(kTag, "End (%s)", saved ? "saved" : "cancelled");
    return saved;
}
