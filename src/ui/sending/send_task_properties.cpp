/*
 * Runs the window that shows one sending task on four pages: properties with charts, the message,
 * the recipients and the sending log. The window keeps only the task's index; nearly every
 * operation first calls LocateTask to put the shared tasks cursor on that row, because dialogs and
 * other code can move it. RefreshTask marks the pages as stale, and UpdatePage then loads the one
 * being shown and sets the actions and ribbon groups to match. Recipient counts flow back from the
 * recipients page through callbacks and are stored by SaveCounts. The recipients have to be
 * released before the task is started or deleted, or the window closes. The functions at the end
 * open the window in its full, log or recipients view.
 */
#include "ui/sending/send_task_properties.h"

#include "app/main_window_services.h"
#include "app/program_settings.h"
#include "app/retrieval_timer.h"
#include "database/current_member.h"
#include "database/data_module.h"
#include "database/database_copy.h"
#include "database/record_accessors.h"
#include "database/tables.h"
#include "foundation/date_routines.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "members/group_names.h"
#include "platform/program_state.h"
#include "sending/all_sending_profiles.h"
#include "sending/recipient_table.h"
#include "sending/send_tasks.h"
#include "sending/sending_profiles.h"
#include "sending/task_display.h"
#include "ui/controls/ask_email_dialog.h"
#include "ui/controls/chart_view.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/controls/form_placement.h"
#include "ui/controls/grid_helpers.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/icons.h"
#include "ui/controls/ribbon.h"
#include "ui/controls/ribbon_application_menu.h"
#include "ui/controls/screen_helpers.h"
#include "ui/editor/attachments_frame.h"
#include "ui/editor/editor_frame.h"
#include "ui/editor/view_message_header.h"
#include "ui/main/help_and_support.h"
#include "ui/main/main_window.h"
#include "ui/members/group_select_multiple_dialog.h"
#include "ui/sending/send_log_line_view.h"
#include "ui/sending/send_task_properties_frame.h"
#include "ui/sending/send_task_windows.h"
#include "ui/sending/send_tasks_grid.h"
#include "ui/sending/sending_run_windows.h"
#include "ui/sending/task_recipients_page.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The tasks cursor is shared with the rest of the program and stands on whatever row was last
// located. Call LocateTask before reading or editing through it.
Table& Task()
{
    return dmQV().tblSendTasks;
}

// Searches the top-level windows and gives null when none is a main window; the log commands that
// use it then do nothing.
MainWindow* TheMainWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<MainWindow*>(window))
            return main;
    return nullptr;
}

/// The read-only boxes of the properties page: the property row each shows, its name and caption.
struct PropertyBox {
    // The row number under which FillSendTaskPropertyList reports the text. The box with -1
    // matches no such row by design: FillProperties writes the attempts into it separately.
    int Row;
    const char* Name;
    const char* Caption;
};
// The array order is the order on the page, while the Row values follow the property list and need
// not ascend. BuildPropertiesPage inserts the profile row at a fixed position among these boxes,
// so adding or moving an entry above "Frequency:" means changing that position too.
constexpr PropertyBox kPropertyBoxes[] = {
    {0, "edtSubject", "Subject:"},
    {1, "edtMessageType", "Type:"},
    {2, "edtTaskCreateDate", "Created:"},
    {3, "edtTaskID", "Task ID:"},
    {4, "edtDisplayRecipients", "Recipients:"},
    {9, "edtRecipientCount", "Recipients per Message:"},
    {7, "edtMessageSender", "Sender:"},
    {8, "edtFrequency", "Frequency:"},
    {10, "edtStatus", "Status:"},
    {12, "edtSendProgress", "Progress:"},
    {13, "edtRemaining", "Time Remaining:"},
    {14, "edtThroughput", "Speed:"},
    {16, "edtResponses", "Responses:"},
    {19, "edtRecipientSentSuccess", "Success Rate:"},
    {-1, "edtSendAttempts", "Attempts:"},
};

}  // namespace

// The recipients page is created in the initializer list because both the ribbon and the action
// lookup use it. The task index, view and grid are set by the caller afterwards, and the task
// itself is first read when the window is shown or a page is requested.
TdlgSendTaskProperties::TdlgSendTaskProperties(QWidget* owner)
    : QDialog(owner), m_ribbon(new Ribbon(this)), pgcPages(new QStackedWidget(this)),
      m_recipients(new TaskRecipientsPage(this))
{
    setObjectName("dlgSendTaskProperties");
    setWindowTitle("Quorvane");
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // Actions come first: the ribbon, SetGrid and SetView fetch them by name.
    BuildActions();
    pgcPages->setObjectName("pgcPages");
    // The pages must be added in the order of TaskWindowPage, since CurrentPage and ShowPage
    // convert between the stack's index and that enumeration by a plain cast.
    pgcPages->addWidget(BuildPropertiesPage());
    pgcPages->addWidget(BuildMessagePage());
    pgcPages->addWidget(m_recipients);
    pgcPages->addWidget(BuildLogPage());
    BuildRibbon();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_ribbon);
    layout->addWidget(pgcPages, 1);

    m_recipients->IsShown = [this] { return CurrentPage() == TaskWindowPage::Recipients; };
    // New counts are written to the task before the actions are recomputed, because
    // UpdateWindowActions reads the sent and total numbers from the task's row.
    m_recipients->OnCountsChanged = [this] {
        SaveCounts();
        UpdateWindowActions();
    };
    // Marks the properties as stale in any case but refills them only if they are being shown;
    // otherwise UpdatePage does it when the user returns to that page.
    m_recipients->OnRefreshed = [this] {
        m_propertiesLoaded = false;
        if (CurrentPage() == TaskWindowPage::Properties)
            FillProperties();
    };
    // These two questions are answered from the row of this window's task, so each locates it
    // first; without a task the answer is no.
    m_recipients->TaskPersonalized = [this] { return LocateTask() && Task().Get(SendTask::IsPersonalized); };
    m_recipients->TaskIsSms = [this] { return LocateTask() && IsCurrentTaskSMS(); };
    // Starts without a grid, which hides Delete, Prior and Next until the caller supplies one.
    SetGrid(nullptr);
    FillProfileCombo();
    resize(QSize(ScaleToScreen(820), ScaleToScreen(600)));
    new FormPlacement(*this, "SendTaskProperties");
}

TdlgSendTaskProperties::~TdlgSendTaskProperties()
{
    // Does nothing when closing has already released the recipients; it covers a window destroyed
    // without being closed.
    ReleaseRecipients();
    // The recipients page is a child, taken down by QWidget after this dialog's own part is gone, and its grid still
    // reports changes as it goes: nothing may call back into the dialog from then on.
    m_recipients->IsShown = {};
    m_recipients->OnCountsChanged = {};
    m_recipients->OnRefreshed = {};
    m_recipients->TaskPersonalized = {};
    m_recipients->TaskIsSms = {};
}

// Creates an action, registers it under its name for Action() and adds it to the dialog itself, so
// that its shortcut works whether or not a ribbon button or menu shows it. Names have to be
// unique, as a second action with the same name would replace the first in the lookup.
QAction* TdlgSendTaskProperties::MakeAction(const QString& name, const QString& caption, std::function<void()> run,
                                            const QKeySequence& keys)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    if (!keys.isEmpty())
        action->setShortcut(keys);
    connect(action, &QAction::triggered, this, [run] { run(); });
    addAction(action);
    m_actions.insert(name, action);
    return action;
}

// Looks among the window's own actions first and then asks the recipients page, so callers can use
// one set of names for both.
QAction* TdlgSendTaskProperties::Action(const QString& name) const
{
    if (QAction* own = m_actions.value(name))
        return own;
    return m_recipients->Action(name);
}

void TdlgSendTaskProperties::BuildActions()
{
    // The large button goes through SendNowHeader, which first checks whether anyone is left to
    // send to. The menu entries start the task directly, with the flags for sending to all and for
    // restarting.
    MakeAction("actSendNowHeader", "Send Now", [this] { SendNowHeader(); })->setIcon(PictureIcon(115));
    MakeAction("actSendNow", "Send Now", [this] { StartTask(false, false); });
    MakeAction("actSendToAll", "Send to All Recipients", [this] { StartTask(true, false); });
    MakeAction("actRestartSending", "Restart Sending", [this] { StartTask(false, true); });
    MakeAction("actPauseSending", "Pause Sending", [this] { PauseTask(); })->setIcon(PictureIcon(94));
    MakeAction(
        "actDeleteTask", "Delete Task", [this] { DeleteTask(); }, QKeySequence("Ctrl+D"))
        ->setIcon(PictureIcon(14));
    MakeAction("actEditMessage", "Edit Message", [this] { EditMessage(); })->setIcon(PictureIcon(73));
    MakeAction("actForwardLogHeader", "Forward Log", [this] { Action("actForwardLog")->trigger(); });
    // The path and the creation text are read when the command runs, not when it is built, so they
    // belong to the task shown at that time, even after Prior or Next.
    MakeAction("actForwardLog", "Forward Sending Log...", [this] {
        if (MainWindow* main = TheMainWindow())
            main->Help().ForwardSendingLog(m_logPath, Format("Log for task of %s", m_createdText));
    });
    MakeAction("actSendLogToSupport", "Send Log to Support...", [this] {
        if (MainWindow* main = TheMainWindow())
            main->Help().SendSupportRequest(m_logPath);
    });
    MakeAction(
        "actPrevious", "Prior", [this] { MoveToTask(false); }, QKeySequence("Ctrl+,"));
    MakeAction(
        "actNext", "Next", [this] { MoveToTask(true); }, QKeySequence("Ctrl+."));
    const char* tabs[][2] = {{"actPropertiesTab", "Properties"},
                             {"actMessageTab", "Message"},
                             {"actRecipientsTab", "Recipients"},
                             {"actLogTab", "Sending Log"}};
    // The loop index is the page number, so the names in the table above must keep the order of
    // TaskWindowPage.
    for (int page = 0; page < 4; ++page) {
        QAction* tab = MakeAction(tabs[page][0], tabs[page][1], [this, page] { ShowPage(TaskWindowPage(page)); });
        tab->setCheckable(true);
        tab->setData(page);
    }
    MakeAction("actSaveMessage", "Save Message", [this] { SaveMessage(); });
    MakeAction("actSaveLog", "Save Sending Log", [this] { SaveLog(); });
    MakeAction("actExportRecipients", "Export Recipients...", [this] { m_recipients->ExportRecipients(); });
    MakeAction("actPrintMessage", "Print Message", [this] { PrintPage(); });
    MakeAction("actPrintChart", "Print Status Graph", [this] { PrintPage(); });
    MakeAction("actPrintRecipients", "Print Recipient List", [this] { PrintPage(); });
    MakeAction("actPrintLog", "Print Sending Log", [this] { PrintPage(); });
    MakeAction(
        "actPrintHeader", "Print", [this] { PrintPage(); }, QKeySequence("Ctrl+P"));
    // Ctrl+S follows the page: the log page saves the log, the other pages go through the message
    // action. Using trigger() respects that action's state, so nothing is saved while it is
    // disabled, that is before the message page has been loaded.
    MakeAction(
        "actSaveHeader", "Save",
        [this] {
            if (CurrentPage() == TaskWindowPage::Log)
                SaveLog();
            else
                Action("actSaveMessage")->trigger();
        },
        QKeySequence("Ctrl+S"));
    MakeAction("actClose", "Close", [this] { close(); });
}

// Places the existing actions in groups and menus. Each group is remembered by name, because
// UpdatePage shows and hides the groups depending on the page and on which of their actions are
// visible.
void TdlgSendTaskProperties::BuildRibbon()
{
    m_ribbon->setObjectName("rbnTask");
    RibbonPage* home = m_ribbon->AddPage("&Home", "tabHome");
    const auto group = [&](const char* title, const char* name) {
        RibbonGroup* g = home->AddGroup(title, {}, name);
        g->setObjectName(name);
        m_groups.insert(name, g);
        return g;
    };
    auto* sendMenu = new QMenu(this);
    for (const char* name : {"actSendNow", "actSendToAll", "actRestartSending"})
        sendMenu->addAction(Action(name));
    RibbonGroup* actions = group("Actions", "tpnActions");
    actions->AddAction(Action("actSendNowHeader"), RibbonButtonSize::Large, sendMenu);
    actions->AddAction(Action("actPauseSending"), RibbonButtonSize::Small);
    actions->AddAction(Action("actDeleteTask"), RibbonButtonSize::Small);

    RibbonGroup* recipients = group("Recipients", "tpnRecipients");
    // The recipients page owns these actions but has no ribbon of its own. Two of them only open
    // menus that the page supplies; the rest are plain buttons. Each is also added to the dialog
    // so that its shortcut works here.
    for (QAction* action : m_recipients->RibbonActions()) {
        if (action->objectName() == "actMarkOtherHeader")
            recipients->AddAction(action, RibbonButtonSize::Small, m_recipients->ProcessAsMenu(),
                                  RibbonMenuMode::MenuOnly);
        else if (action->objectName() == "actOtherHeader")
            recipients->AddAction(action, RibbonButtonSize::Small, m_recipients->OtherMenu(), RibbonMenuMode::MenuOnly);
        else
            recipients->AddAction(action, RibbonButtonSize::Small);
        addAction(action);
    }

    auto* forwardMenu = new QMenu(this);
    forwardMenu->addAction(Action("actForwardLog"));
    forwardMenu->addAction(Action("actSendLogToSupport"));
    RibbonGroup* tools = group("Tools", "tpnTools");
    tools->AddAction(Action("actEditMessage"), RibbonButtonSize::Large);
    tools->AddAction(Action("actForwardLogHeader"), RibbonButtonSize::Large, forwardMenu, RibbonMenuMode::MenuOnly);

    RibbonGroup* navigate = group("Navigate", "tpnNavigate");
    navigate->AddAction(Action("actPrevious"), RibbonButtonSize::Small);
    navigate->AddAction(Action("actNext"), RibbonButtonSize::Small);

    RibbonGroup* view = group("View", "tpnView");
    for (const char* name : {"actPropertiesTab", "actMessageTab", "actRecipientsTab", "actLogTab"})
        view->AddAction(Action(name), RibbonButtonSize::Small);

    RibbonApplicationMenu* file = m_ribbon->FileMenu();
    file->AddAction(Action("actSaveHeader"), 'S');
    file->AddSubAction(Action("actSaveHeader"), Action("actSaveMessage"));
    file->AddSubAction(Action("actSaveHeader"), Action("actSaveLog"));
    file->AddAction(Action("actExportRecipients"), 'E');
    file->AddAction(Action("actPrintHeader"), 'P');
    for (const char* name : {"actPrintMessage", "actPrintChart", "actPrintRecipients", "actPrintLog"})
        file->AddSubAction(Action("actPrintHeader"), Action(name));
    file->AddAction(Action("actClose"), 'C', true);
    connect(m_ribbon->HelpAction(), &QAction::triggered, this, [this] { ShowHelpTopic(this, "index49.htm"); });
    SetupToolbarPager(*m_ribbon, false);
}

// Builds the form from kPropertyBoxes, with the charts beside it and the buttons below. The boxes
// stay empty until FillProperties finds them by name in m_edits.
QWidget* TdlgSendTaskProperties::BuildPropertiesPage()
{
    auto* page = new QWidget(this);
    page->setObjectName("pgProperties");
    lblHeading = new QLabel("Task Properties", page);
    lblHeading->setObjectName("lblHeading");
    QFont headingFont = lblHeading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
    lblHeading->setFont(headingFont);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (const PropertyBox& box : kPropertyBoxes) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(box.Name);
        edit->setReadOnly(true);
        auto* caption = new QLabel(box.Caption, page);
        caption->setBuddy(edit);
        // Two captions are kept because FillProperties changes their wording with the kind of
        // task.
        if (QString(box.Name) == "edtSubject")
            lblSubjectCaption = caption;
        if (QString(box.Name) == "edtSendAttempts")
            lblAttemptsCaption = caption;
        form->addRow(caption, edit);
        m_edits.insert(box.Name, edit);
    }
    m_edits.value("edtMessageSender")->setToolTip("Double-click to change the sender of this task");
    // The box is read-only, so its double-click is caught by eventFilter, which opens the sender
    // question.
    m_edits.value("edtMessageSender")->installEventFilter(this);
    cmbProfile = new QComboBox(page);
    cmbProfile->setObjectName("cmbProfile");
    btnEditProfile = new QPushButton("Edit Profile...", page);
    btnEditProfile->setObjectName("btnEditProfile");
    auto* profileRow = new QHBoxLayout;
    profileRow->addWidget(cmbProfile, 1);
    profileRow->addWidget(btnEditProfile);
    auto* profileCaption = new QLabel("&Profile:", page);
    profileCaption->setBuddy(cmbProfile);
    // Position 7 falls between Sender, which is entry 6 counting from 0, and Frequency, which
    // moves down to 8.
    form->insertRow(7, profileCaption, profileRow);

    btnEditSched = new QPushButton("Edit Settings...", page);
    btnEditSched->setObjectName("btnEditSched");
    btnShowRecipients = new QPushButton("Recipients...", page);
    btnShowRecipients->setObjectName("btnShowRecipients");
    btnUpdateCounts = new QPushButton("Update Counts", page);
    btnUpdateCounts->setObjectName("btnUpdateCounts");
    btnChartStyle = new QPushButton("Chart Style", page);
    btnChartStyle->setObjectName("btnChartStyle");
    chtProgressPie = new ChartView(page);
    chtProgressPie->setObjectName("chtProgressPie");
    chtProgressBar = new ChartView(page);
    chtProgressBar->setObjectName("chtProgressBar");
    for (ChartView* chart : {chtProgressPie, chtProgressBar}) {
        chart->setMinimumSize(QSize(ScaleToScreen(220), ScaleToScreen(200)));
        // A click on either chart is caught by eventFilter and switches between pie and bars, like
        // the Chart Style button.
        chart->installEventFilter(this);
    }
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {btnEditSched, btnShowRecipients, btnUpdateCounts, btnChartStyle})
        buttons->addWidget(button);
    buttons->addStretch(1);
    auto* chartColumn = new QVBoxLayout;
    chartColumn->addWidget(chtProgressPie, 1);
    chartColumn->addWidget(chtProgressBar, 1);
    auto* columns = new QHBoxLayout;
    auto* formBox = new QWidget(page);
    formBox->setLayout(form);
    // The form has a width limit so that a wide window gives the extra room to the charts.
    formBox->setMaximumWidth(QSize(ScaleToScreen(500), ScaleToScreen(0)).width());
    columns->addWidget(formBox, 3);
    columns->addLayout(chartColumn, 2);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->addWidget(lblHeading);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);

    connect(btnEditSched, &QPushButton::clicked, this, [this] { EditSchedule(); });
    connect(btnShowRecipients, &QPushButton::clicked, this, [this] { EditTaskRecipients(); });
    connect(btnUpdateCounts, &QPushButton::clicked, this, [this] { m_recipients->RefreshAllStatuses(); });
    connect(btnChartStyle, &QPushButton::clicked, this, [this] {
        // This is a reference into the program settings, so flipping it changes the stored
        // preference and the next task window opens with the same chart.
        bool& pie = Instance<TProgramSettings>().ShowSendProgressAsPie;
        pie = !pie;
        SetChartStyle(pie);
    });
    connect(btnEditProfile, &QPushButton::clicked, this, [this] { EditProfile(); });
    // The activated signal comes only from a choice by the user. Selecting the task's profile in
    // code therefore does not lead back into ProfileChosen and write to the task.
    connect(cmbProfile, &QComboBox::activated, this, [this](int index) { ProfileChosen(index); });
    return page;
}

QWidget* TdlgSendTaskProperties::BuildMessagePage()
{
    auto* page = new QWidget(this);
    page->setObjectName("pgMessage");
    fraHeader = new TfraViewMessageHeader(page);
    fraEditor = new TfraEditor(page);
    fraEditor->setObjectName("fraEditor");
    // A viewer: the message as it was stored, with every editing feature off.
    fraEditor->InitializeReadOnly(fraHeader->SubjectEdit());
    fraEditor->SetEditorFeatures(0);
    fraEditor->SetReadOnly(true);
    fraEditor->Attachments().Initialize(true, true);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(fraHeader);
    layout->addWidget(fraEditor, 1);
    return page;
}

QWidget* TdlgSendTaskProperties::BuildLogPage()
{
    auto* page = new QWidget(this);
    page->setObjectName("pgLog");
    lblLogFile = new QLabel("Sending Log: Not Found", page);
    lblLogFile->setObjectName("lblLogFile");
    edtFindLog = new QLineEdit(page);
    edtFindLog->setObjectName("edtFindLog");
    btnFindLog = new QPushButton("Find", page);
    btnFindLog->setObjectName("btnFindLog");
    btnFindLog->setEnabled(false);
    redLogFile = new SendLogLineView(page);
    redLogFile->setObjectName("redLogFile");
    auto* findCaption = new QLabel("F&ind:", page);
    findCaption->setBuddy(edtFindLog);
    auto* top = new QHBoxLayout;
    top->addWidget(lblLogFile, 1);
    top->addWidget(findCaption);
    top->addWidget(edtFindLog);
    top->addWidget(btnFindLog);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(redLogFile, 1);
    connect(edtFindLog, &QLineEdit::textChanged, this, [this](const QString& text) {
        btnFindLog->setEnabled(!text.isEmpty());
        // A changed search text starts again from the top of the log instead of going on from the
        // last hit.
        m_findFirst = true;
    });
    connect(edtFindLog, &QLineEdit::returnPressed, this, [this] { FindInLog(false); });
    connect(btnFindLog, &QPushButton::clicked, this, [this] { FindInLog(false); });
    redLogFile->OnFindNext = [this] { FindInLog(false); };
    return page;
}

// Set-up

void TdlgSendTaskProperties::SetGrid(TrfmSendTasksGrid* grid)
{
    m_grid = grid;
    // Deleting refreshes the grid and Prior and Next walk along it, so all three are hidden in a
    // window opened without one.
    for (const char* name : {"actDeleteTask", "actPrevious", "actNext"})
        Action(name)->setVisible(grid != nullptr);
}

// Full offers all pages, while the Log and Recipients views offer their own tab alone and switch
// to it. In the full view FillProperties later hides the log and recipients tabs again if the task
// has no such file or table.
void TdlgSendTaskProperties::SetView(TaskWindowView view)
{
    m_view = view;
    const bool full = view == TaskWindowView::Full;
    Action("actPropertiesTab")->setVisible(full);
    Action("actMessageTab")->setVisible(full);
    Action("actRecipientsTab")->setVisible(view != TaskWindowView::Log);
    Action("actLogTab")->setVisible(view != TaskWindowView::Recipients);
    Action("actEditMessage")->setVisible(full && m_editable);
    if (view == TaskWindowView::Recipients)
        pgcPages->setCurrentIndex(int(TaskWindowPage::Recipients));
    else if (view == TaskWindowView::Log)
        pgcPages->setCurrentIndex(int(TaskWindowPage::Log));
}

// Live is passed on to the recipients logic and hides Send Now and Pause, so a window opened over
// a task in progress cannot start or pause it. It also lets RefreshTask load the recipients
// regardless of their number.
void TdlgSendTaskProperties::SetLive(bool live)
{
    m_live = live;
    m_recipients->Logic().Live = live;
    Action("actSendNowHeader")->setVisible(!live);
    Action("actPauseSending")->setVisible(!live);
}

// The window and the recipients logic each hold the index; set it here and nowhere else, or the
// recipients page would work on a different task.
void TdlgSendTaskProperties::SetTaskIndex(int index)
{
    m_taskIndex = index;
    m_recipients->Logic().TaskIndex = index;
}

// Moves the shared tasks cursor to this window's task and reports whether it is there. A negative
// index means no task and leaves the cursor untouched. Call it again after any dialog, as the
// cursor may have been moved meanwhile.
bool TdlgSendTaskProperties::LocateTask()
{
    return m_taskIndex >= 0 && LocateSendTask(m_taskIndex);
}

// Tells whether the task has a recipient table of its own. Automated tasks have none, nor do tasks
// whose table field is empty or holds a group specification instead of a file name. With fileTest
// the file must also exist on disk.
bool TdlgSendTaskProperties::HasRecipientTable(bool fileTest)
{
    if (!LocateTask())
        return false;
    const QString file = Task().Get(SendTask::SendTableFile).trimmed();
    if (Task().Get(SendTask::MessageType) == int(TaskMessageType::Automated) || IsSendTableSpec(file) || file.isEmpty())
        return false;
    if (!fileTest)
        return true;
    // A relative name is taken from the database's folder, not from the program's current
    // directory; an absolute one is used as it stands.
    return QFileInfo::exists(QFileInfo(file).isAbsolute() ? file : QDir(dmQV().DBQV.Folder()).filePath(file));
}

void TdlgSendTaskProperties::SaveCounts()
{
    // If anything was written to the task, the texts and charts on the properties page are out of
    // date and have to be filled again.
    if (m_recipients->Logic().SaveSendTasksCounts())
        m_propertiesLoaded = false;
}

// The first loading happens here, not in the constructor, because the caller sets the view, index
// and grid in between.
void TdlgSendTaskProperties::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    SetChartStyle(Instance<TProgramSettings>().ShowSendProgressAsPie);
    RefreshTask();
}

bool TdlgSendTaskProperties::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps the event from the box, so the double-click does not also select a
    // word.
    if (watched == m_edits.value("edtMessageSender") && event->type() == QEvent::MouseButtonDblClick) {
        EditTaskSender();
        return true;
    }
    if ((watched == chtProgressPie || watched == chtProgressBar) && event->type() == QEvent::MouseButtonRelease) {
        bool& pie = Instance<TProgramSettings>().ShowSendProgressAsPie;
        pie = !pie;
        SetChartStyle(pie);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Closing can pass through both closeEvent and reject, since QDialog rejects a visible dialog when
// it is closed. Both release the recipients, and m_released makes the second call harmless.
void TdlgSendTaskProperties::closeEvent(QCloseEvent* event)
{
    ReleaseRecipients();
    QDialog::closeEvent(event);
}

void TdlgSendTaskProperties::reject()
{
    ReleaseRecipients();
    QDialog::reject();
}

// Releases the recipients once for the life of the window. MoveToTask deliberately avoids this
// method, because the next task's recipients will need releasing as well.
void TdlgSendTaskProperties::ReleaseRecipients()
{
    if (m_released)
        return;
    m_released = true;
    m_recipients->ReleaseRecipients();
}

// Refreshing

void TdlgSendTaskProperties::RefreshTask()
{
    // The guard puts the cursor back on every way out, including an exception while loading.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // While this is set, ShowPage only switches the page; the one UpdatePage at the end then works
    // on the finished state.
    m_refreshing = true;
    // Clearing the flags loads nothing by itself: each page is read again when UpdatePage next
    // shows it.
    m_propertiesLoaded = m_messageLoaded = m_logLoaded = false;
    // Returned, response and unsubscribed counts have to be determined anew for this task, so the
    // properties page offers Update Counts again.
    m_recipients->Logic().Counts.ReturnedKnown = m_recipients->Logic().Counts.ResponsesKnown =
        m_recipients->Logic().Counts.UnsubscribedKnown = false;
    if (m_grid) {
        // At the first or last row of the grid there is no neighbour to move to.
        Action("actPrevious")->setEnabled(!IsFirstGridNode(m_grid->Grid()));
        Action("actNext")->setEnabled(!IsLastGridNode(m_grid->Grid()));
    }
    UpdateWindowActions();
    // Loads the recipients early when that is cheap or needed. A live task always qualifies;
    // otherwise the task needs its own table and fewer than 10000 recipients, so 9999 are loaded
    // here and 10000 wait until the recipients page is opened. For an archived task the table file
    // is also checked on disk, since it may be gone.
    if (m_view != TaskWindowView::Log && LocateTask() && !m_recipients->Logic().Loaded &&
        (m_live || (Task().Get(SendTask::RecipientTotal) < 10000 &&
                    HasRecipientTable(Task().Get(SendTask::Status) == static_cast<int>(TaskStatus::Archived)))))
        m_recipients->LoadRecipients(true, false);
    // Comes before UpdatePage because it looks up the log path, hides tabs that do not apply and
    // may switch away from a page that no longer exists.
    if (m_view == TaskWindowView::Full)
        FillProperties();
    m_refreshing = false;
    UpdatePage();
}

void TdlgSendTaskProperties::ShowPage(TaskWindowPage page)
{
    pgcPages->setCurrentIndex(int(page));
    if (!m_refreshing)
        UpdatePage();
}

TaskWindowPage TdlgSendTaskProperties::CurrentPage() const
{
    return TaskWindowPage(pgcPages->currentIndex());
}

// Brings the current page and the whole ribbon into line. Each page is loaded on its first showing
// after a refresh and then kept until its flag is cleared, so switching back and forth does not
// read everything again.
void TdlgSendTaskProperties::UpdatePage()
{
    // Must come before the switch: storing new counts clears m_propertiesLoaded, and the
    // properties case then refills the page with them.
    SaveCounts();
    const TaskWindowPage page = CurrentPage();
    switch (page) {
    case TaskWindowPage::Properties:
        if (!m_propertiesLoaded)
            FillProperties();
        break;
    case TaskWindowPage::Message:
        if (!m_messageLoaded)
            ShowTaskMessage();
        break;
    // Here the user asked for the recipients, so they are loaded whatever their number, unlike in
    // RefreshTask.
    case TaskWindowPage::Recipients:
        if (!m_recipients->Logic().Loaded)
            m_recipients->LoadRecipients(false, false);
        break;
    case TaskWindowPage::Log:
        if (!m_logLoaded)
            LoadSendLog();
        break;
    }
    // The Recipients and Tools groups take turns: the recipient commands appear once the list is
    // loaded, and the tools on the other pages.
    const bool recipientsShown = page == TaskWindowPage::Recipients && m_recipients->Logic().Loaded;
    m_groups.value("tpnRecipients")->setVisible(recipientsShown);
    m_groups.value("tpnTools")->setVisible(!recipientsShown);
    // A group goes when none of its actions is visible. In a live log window, for instance,
    // SetLive hides Send Now and Pause, the missing grid hides Delete, and the Actions group
    // disappears.
    m_groups.value("tpnActions")
        ->setVisible(Action("actSendNowHeader")->isVisible() || Action("actPauseSending")->isVisible() ||
                     Action("actDeleteTask")->isVisible());
    m_groups.value("tpnNavigate")->setVisible(Action("actPrevious")->isVisible() || Action("actNext")->isVisible());
    m_recipients->UpdateRecipientActions();
    Action("actSaveMessage")->setEnabled(m_messageLoaded);
    Action("actPrintMessage")->setEnabled(m_messageLoaded);
    // Both flags are needed, because m_logLoaded only says that loading was tried and is also set
    // when there was no file or it could not be read.
    Action("actSaveLog")->setEnabled(m_logLoaded && m_logReadable);
    Action("actPrintLog")->setEnabled(m_logLoaded && m_logReadable);
    for (const char* name : {"actForwardLogHeader", "actForwardLog", "actSendLogToSupport"})
        Action(name)->setEnabled(page == TaskWindowPage::Log && m_logReadable);
    Action("actPrintChart")->setEnabled(m_propertiesLoaded);
    Action("actPrintRecipients")->setEnabled(m_recipients->Logic().Loaded);
    Action("actExportRecipients")->setEnabled(m_recipients->Logic().Loaded && m_recipients->Grid().RowCount() > 0);
    const char* tabs[] = {"actPropertiesTab", "actMessageTab", "actRecipientsTab", "actLogTab"};
    // The tabs are independent checkable actions, not an exclusive group, so clicking the current
    // one would uncheck it. Setting all four here keeps just the current page checked.
    for (int tab = 0; tab < 4; ++tab)
        Action(tabs[tab])->setChecked(tab == int(page));
    if (RibbonPage* current = m_ribbon->CurrentPage())
        current->Arrange();
    // Makes the window wide enough for the last ribbon group, within the screen. If Navigate ends
    // at 900, 940 is wanted: a window of 820 grows to 940, or to 920 on a screen that has no more
    // room. Without a visible window the geometry is not settled yet.
    if (m_groups.value("tpnNavigate")->isVisible() && isVisible()) {
        const int wanted = m_groups.value("tpnNavigate")->geometry().right() + 40;
        const int screenWidth = screen() ? screen()->availableGeometry().width() : wanted;
        if (width() < wanted)
            resize(std::min(wanted, screenWidth), height());
    }
}

// Recomputes the actions that depend on the task's row. It runs on a refresh and whenever the
// recipients page reports new counts, and leaves the actions as they are when the task cannot be
// found.
void TdlgSendTaskProperties::UpdateWindowActions()
{
    if (!LocateTask())
        return;
    const Table& task = Task();
    const int status = task.Get(SendTask::Status);
    const bool automated = task.Get(SendTask::MessageType) == int(TaskMessageType::Automated);
    Action("actSendNowHeader")->setEnabled(status != int(TaskStatus::Archived));
    Action("actSendNow")->setEnabled(task.Get(SendTask::RecipientSentSuccess) < task.Get(SendTask::RecipientTotal));
    Action("actRestartSending")->setVisible(!automated);
    Action("actRestartSending")->setEnabled(task.Get(SendTask::RecipientSent) > 0);
    // Sending to everyone at once is a separate choice only for a task that goes out in batches;
    // with a batch size of 0 the command is hidden.
    const bool batches = task.Get(SendTask::SendCountPerBatch) > 0;
    Action("actSendToAll")->setEnabled(batches);
    Action("actSendToAll")->setVisible(batches);
    // Only a task that waits or is being sent can be paused.
    Action("actPauseSending")->setEnabled(status == int(TaskStatus::New) || status == int(TaskStatus::Active));
    // The schedule can be changed only for administrator tasks that are neither completed nor
    // archived.
    btnEditSched->setEnabled(task.Get(SendTask::MessageType) == int(TaskMessageType::Administrator) &&
                             status != int(TaskStatus::Completed) && status != int(TaskStatus::Archived));
    // An SMS task's message and schedule open in the SMS window, which not every program has.
    m_editable = ProvidesSendTaskEditing(Instance<SendingHost>(), IsCurrentTaskSMS());
    // SetView applies the same condition with the m_editable known at that time; this call
    // corrects it once the task's type is known.
    Action("actEditMessage")->setVisible(m_view == TaskWindowView::Full && m_editable);
    btnEditSched->setVisible(m_editable);
}

// The properties page

void TdlgSendTaskProperties::SetChartStyle(bool pie)
{
    chtProgressPie->setVisible(pie);
    chtProgressBar->setVisible(!pie);
}

// Fills boxes, charts, captions, profile and tabs from the task's row. It exists only for the full
// view. The loaded flag is set on the last line, so a fill that stopped early is tried again at
// the next UpdatePage.
void TdlgSendTaskProperties::FillProperties()
{
    if (m_view != TaskWindowView::Full || !LocateTask())
        return;
    // The boxes are emptied first, because a row that the list does not report for this task would
    // otherwise keep the previous task's text.
    for (QLineEdit* edit : m_edits)
        edit->clear();
    const RecipientCounters& counts = m_recipients->Logic().Counts;
    try {
        FillSendTaskPropertyList(Instance<SendingHost>(),
                                 {.TaskIndex = m_taskIndex,
                                  .WithCounts = true,
                                  .ReturnedKnown = counts.ReturnedKnown,
                                  .UnsubscribedKnown = counts.UnsubscribedKnown,
                                  .ResponsesKnown = counts.ResponsesKnown},
                                 [this](int row, const QString& text) {
                                     // The creation text is kept for the title used when the log
                                     // is forwarded.
                                     if (row == kTaskCreationDateRow)
                                         m_createdText = text;
                                     // Rows without a box are ignored. Line breaks become spaces,
                                     // as the boxes have a single line; "\r\n" is replaced first
                                     // so that "A\r\nB" gives "A B" and no stray "\r" stays
                                     // behind.
                                     for (const PropertyBox& box : kPropertyBoxes)
                                         if (box.Row == row)
                                             m_edits.value(box.Name)->setText(
                                                 QString(text).replace("\r\n", " ").replace('\n', ' '));
                                 });
    } catch (const std::exception&) {
        return;
    }
    Table& task = Task();
    TaskProgressCounts progress = TaskProgressCountsOf(task);
    // Whether these counts are current is known only to the recipients logic, not to the task's
    // row, so the flags are taken from there.
    progress.ReturnedKnown = counts.ReturnedKnown;
    progress.UnsubscribedKnown = counts.UnsubscribedKnown;
    progress.ResponsesKnown = counts.ResponsesKnown;
    FillTaskProgressChart(*chtProgressPie, true, progress);
    FillTaskProgressChart(*chtProgressBar, false, progress);
    QString pieHint = kPieChartHint;
    QString barHint = kBarChartHint;
    // The note appears only while both returned and response counts are unknown. The button is
    // less strict: it stays enabled as long as any of the three counts is missing, so with only
    // the responses known there is no note but the button still works.
    if (!counts.ReturnedKnown && !counts.ResponsesKnown) {
        const QString note = "\r\n\r\nNOTE: Counts are not up-to-date. Click \"Update Counts\" to refresh";
        pieHint += note;
        barHint += note;
    }
    chtProgressPie->setToolTip(pieHint);
    chtProgressBar->setToolTip(barHint);
    btnUpdateCounts->setEnabled(!counts.ReturnedKnown || !counts.ResponsesKnown || !counts.UnsubscribedKnown);

    const QString name = task.Get(SendTask::TaskName);
    lblHeading->setText(name.isEmpty() ? QString("Task Properties") : "Task Properties: " + name);
    const bool sms = IsCurrentTaskSMS();
    lblSubjectCaption->setText(sms ? "Text:" : "Subject:");
    const bool automated = task.Get(SendTask::MessageType) == int(TaskMessageType::Automated);
    // A repeating automated task counts how often it went out, so the same number gets a different
    // caption; with a frequency of 0 it stays "Attempts:".
    lblAttemptsCaption->setText(automated && task.Get(SendTask::Frequency) > 0 ? "Sent Count:" : "Attempts:");
    m_edits.value("edtSendAttempts")->setText(FormatThousands(task.Get(SendTask::SendAttempts)));

    FillProfileCombo();
    const bool archived = task.Get(SendTask::Status) == int(TaskStatus::Archived);
    // The user may choose a profile only for an ordinary e-mail task that is not archived.
    cmbProfile->setEnabled(!sms && !automated && !archived);
    btnEditProfile->setEnabled(!sms && !automated && !archived);

    if (m_view == TaskWindowView::Full)
        m_logPath = FindSendLogFile(task.Get(SendTask::SendLogFile));
    // The lookup may give a path whose file is gone, so the tab also requires the file to exist.
    const bool logExists = !m_logPath.isEmpty() && QFileInfo::exists(m_logPath);
    Action("actLogTab")->setVisible(logExists);
    // For an archived task the table file must really be there; for others its name is enough. A
    // task without a table gets the Recipients button instead of the tab, and on an archived task
    // that button is disabled.
    const bool table = HasRecipientTable(archived);
    Action("actRecipientsTab")->setVisible(table);
    btnShowRecipients->setVisible(!table);
    btnShowRecipients->setEnabled(!archived);
    // If the page being shown has just lost its tab, the window falls back to the properties. The
    // stack is switched directly, without ShowPage, since the properties are being filled right
    // now and RefreshTask runs UpdatePage afterwards.
    if ((CurrentPage() == TaskWindowPage::Log && !logExists) || (CurrentPage() == TaskWindowPage::Recipients && !table))
        pgcPages->setCurrentIndex(int(TaskWindowPage::Properties));
    m_propertiesLoaded = true;
}

// Rebuilds the profile list and selects the task's profile. An SMS task gets a single entry made
// for SMS; any other gets the stored profiles. Each entry shows a caption and carries the full
// item text as its data, from which the ID is read back later.
void TdlgSendTaskProperties::FillProfileCombo()
{
    // Clearing and refilling changes the current index, and nobody should be told about these
    // passing states.
    const QSignalBlocker blocker(cmbProfile);
    cmbProfile->clear();
    if (m_taskIndex >= 0 && LocateTask() && IsCurrentTaskSMS()) {
        const TSendingProfile sms = Instance<TSendingProfiles>().MakeSmsProfile();
        cmbProfile->addItem(sms.GetProfileName(), SendingProfileItemText(sms));
        return;
    }
    for (const QString& item : SendingProfileItems(-1, true))
        cmbProfile->addItem(SendingProfileItemCaption(item), item);
    if (m_taskIndex >= 0 && LocateTask()) {
        QStringList items;
        // The items are gathered from the box itself, so the index that is found fits the box's
        // own order.
        for (int i = 0; i < cmbProfile->count(); ++i)
            items << cmbProfile->itemData(i).toString();
        cmbProfile->setCurrentIndex(FindSendingProfileItem(items, Task().Get(SendTask::SendMethod), 0));
    }
}

// Handles a choice by the user. The entry for a new profile opens its dialog; a real profile is
// stored in the task only if it differs from the present one, so choosing the same profile again
// writes nothing.
void TdlgSendTaskProperties::ProfileChosen(int index)
{
    if (!LocateTask())
        return;
    const QString item = cmbProfile->itemData(index).toString();
    if (item == kNewProfileItem) {
        HandleNewSendingProfileItem();
        return;
    }
    const int id = SendingProfileItemID(item);
    if (id > 0 && id != Task().Get(SendTask::SendMethod)) {
        Task().Edit();
        SetCurrentTaskSendingProfileID(id);
        Task().Post();
    }
    // The sender text is worked out again from the row, as it may come from the profile just
    // chosen.
    m_edits.value("edtMessageSender")->setText(TaskSenderText(TaskRowOf(Task()), false));
}

// The new profile is assigned only if it was created with a valid ID and the task can still be
// located after the dialog.
void TdlgSendTaskProperties::HandleNewSendingProfileItem()
{
    TSendingProfile created;
    if (Instance<TSendingProfiles>().PromptToCreateProfile(&created) && created.ID > 0 && LocateTask()) {
        Task().Edit();
        SetCurrentTaskSendingProfileID(created.ID);
        Task().Post();
    }
    // Also runs after a cancelled dialog: it moves the selection from the "new" entry back to the
    // profile the task really has.
    FillProfileCombo();
}

// An entry without a positive ID cannot be edited. The list is rebuilt afterwards so that a
// changed name shows.
void TdlgSendTaskProperties::EditProfile()
{
    const int id = SendingProfileItemID(cmbProfile->currentData().toString());
    if (id > 0)
        Instance<TSendingProfiles>().PromptToEditProfile(id);
    FillProfileCombo();
}

// The message and log pages

void TdlgSendTaskProperties::ShowTaskMessage()
{
    if (m_view != TaskWindowView::Full || !LocateTask())
        return;
    try {
        const Table& task = Task();
        const int total = task.Get(SendTask::RecipientTotal);
        const QString recipients = task.Get(SendTask::DisplayRecipients);
        fraHeader->SetDate(task.Get(SendTask::TaskCreateDate));
        fraHeader->SetRecipients(JoinedLines(recipients));
        fraHeader->SetRecipientCount(total);
        // The count is left out for a single recipient shown by address. One recipient without an
        // "@" in the text, such as a group name, still gets it, because the name does not tell how
        // many people it covers.
        fraHeader->ShowCount(total > 1 || (total == 1 && !recipients.contains('@')));
        // The properties page has normally worked out the sender already, including one just
        // changed by the user; it is computed here only when that box is empty.
        fraHeader->SetSender(
            m_edits.value("edtMessageSender")->text().isEmpty()
                ? TaskSenderText(TaskRowOf(task), task.Get(SendTask::MessageType) == int(TaskMessageType::Automated))
                : m_edits.value("edtMessageSender")->text());
        fraHeader->SetSubject(task.Get(SendTask::Subject));
        const bool html = task.Get(SendTask::HTMLFormat);
        fraEditor->SetHTMLBasePath(task.Get(SendTask::HTMLBasePath));
        fraEditor->SetHTMLMode(html);
        if (html)
            fraEditor->SetHTMLBody(task.Get(SendTask::Body));
        else
            fraEditor->SetTextBody(task.Get(SendTask::Body));
        fraEditor->Attachments().LoadFromField(task.Get(SendTask::Attachments), true);
    } catch (const std::exception&) {
        // The page stays as far as it was filled.
    }
    // Set even after an error, so the page is not read again on each visit; the next RefreshTask
    // clears it.
    m_messageLoaded = true;
}

void TdlgSendTaskProperties::SaveMessage()
{
    fraEditor->SaveMessageAs();
}

void TdlgSendTaskProperties::LoadSendLog()
{
    lblLogFile->setText("Sending Log: Not Found");
    // Marks the attempt, not its success. A missing or unreadable log is therefore not tried again
    // until the next refresh, and m_logReadable alone says whether there is text to search, save
    // or print.
    m_logLoaded = true;
    m_logReadable = false;
    redLogFile->Clear();
    if (m_logPath.isEmpty())
        return;
    m_logReadable = redLogFile->LoadFile(m_logPath);
    if (!m_logReadable) {
        redLogFile->ShowText("Unable to load log file: " + m_logPath);
        return;
    }
    // The time is the file's last modification, that is the moment up to which the log was
    // written.
    lblLogFile->setText(
        Format("Sending Log as at %s",
               DateTimeText(DateTextKind::ShortDate, 0, {}, DateTime(QFileInfo(m_logPath).lastModified()), false)));
}

// Searches on from the last hit, or from the top when asked to or when m_findFirst is set. A miss
// sets that flag, so the search wraps: with two hits, the third click reports that nothing was
// found and the fourth shows the first hit again.
void TdlgSendTaskProperties::FindInLog(bool fromStart)
{
    if (redLogFile->Find(edtFindLog->text(), fromStart || m_findFirst)) {
        m_findFirst = false;
        return;
    }
    m_findFirst = true;
    ShowInformation(Format("The text \"%s\" could not be found.", edtFindLog->text()));
}

void TdlgSendTaskProperties::SaveLog()
{
    const QString file = PromptForSaveFile(
        {.Title = "Save Log to File", .Filter = "Text File (*.txt)|*.txt", .SuggestedName = "Log.txt"});
    // An empty name means that no file was chosen, and nothing is written or reported.
    if (!file.isEmpty() && !redLogFile->SaveTo(file))
        ShowWarning("An error was encountered saving your file: \r\n\r\n" + file);
}

void TdlgSendTaskProperties::PrintLog()
{
    if (!m_logReadable)
        return;
    // A log window may have no task that can be located; the title then uses the path of the log.
    const QString title = Format("Sending Log for %s", LocateTask() ? GetCurrentTaskDisplayName(0) : m_logPath);
    QPrinter printer;
    printer.setDocName(title);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName("dlgPrintSetup");
    dialog.setWindowTitle(title);
    if (dialog.exec() == QDialog::Accepted)
        redLogFile->Print(printer, title);
}

// One method serves all print commands and goes by the page being shown. Errors from any of them
// end here as a message, so the window stays usable.
void TdlgSendTaskProperties::PrintPage()
{
    try {
        switch (CurrentPage()) {
        case TaskWindowPage::Properties: {
            const QString title = LocateTask() ? Format("Sending Status for %s", GetCurrentTaskDisplayName(0))
                                               : QString("Sending Status");
            (chtProgressPie->isVisible() ? chtProgressPie : chtProgressBar)->Print(title);
            break;
        }
        case TaskWindowPage::Message: fraEditor->Print(true); break;
        case TaskWindowPage::Recipients: PrintGrid(this, &m_recipients->Grid()); break;
        case TaskWindowPage::Log: PrintLog(); break;
        }
    } catch (const std::exception& error) {
        ShowError(error.what());
    }
}

// Task operations

void TdlgSendTaskProperties::SendNowHeader()
{
    if (!LocateTask())
        return;
    // A total of -1 stands for a number not known yet, which EditTaskRecipients stores for chosen
    // groups. The second test is needed for it, because 0 < -1 is false and the task would be
    // reported as finished. With 40 of 50 sent the task starts; with 50 of 50 the message appears.
    if (Task().Get(SendTask::RecipientSentSuccess) < Task().Get(SendTask::RecipientTotal) ||
        Task().Get(SendTask::RecipientTotal) == -1)
        StartTask(false, false);
    else
        ShowInformation("This message task has already been sent to all its recipients.");
}

// The order matters: counts are saved while the recipients are still loaded, then the recipients
// are released so that the window no longer holds them when sending begins. The window closes in
// any case once the task has been found.
void TdlgSendTaskProperties::StartTask(bool sendToAll, bool restart)
{
    if (!LocateTask())
        return;
    SaveCounts();
    ReleaseRecipients();
    // Located again, because saving and releasing work on shared tables and may have moved the
    // cursor.
    if (LocateTask())
        StartCurrentSendTask(sendToAll, restart);
    CommenceTimer(true, true);
    accept();
}

void TdlgSendTaskProperties::PauseTask()
{
    if (!LocateTask())
        return;
    PauseCurrentSendTask();
    RefreshTask();
}

// Asks for confirmation only while the task could still be sent; completed and archived tasks are
// deleted at once.
void TdlgSendTaskProperties::DeleteTask()
{
    if (!LocateTask())
        return;
    const int status = Task().Get(SendTask::Status);
    if (status != int(TaskStatus::Completed) && status != int(TaskStatus::Archived) &&
        !Confirm("Are you sure you want to delete the current sending task?"))
        return;
    // Released only after the confirmation, so a refused deletion leaves the window fully working,
    // and before the deletion, so the page no longer holds the recipients of a task that is going
    // away.
    ReleaseRecipients();
    // Remembered before the row disappears, so that the refreshed grid can return to the same
    // place.
    const GridPosition position = m_grid ? SaveGridPosition(m_grid->Grid()) : GridPosition{};
    // Must be reset on every path. The handler below catches the exception and goes on, so the
    // line after it runs after a failure too.
    dmQV().BulkOperation = true;
    try {
        if (LocateTask())
            DeleteCurrentSendingTaskRecord(true);
    } catch (const std::exception&) {
        ShowInformation("The task could not be deleted.");
    }
    dmQV().BulkOperation = false;
    if (m_grid) {
        m_grid->RefreshTaskGrid();
        RestoreGridPosition(m_grid->Grid(), position);
    }
    // Closes even when the deletion failed, as the recipients have been released by then.
    accept();
}

void TdlgSendTaskProperties::EditMessage()
{
    if (!LocateTask())
        return;
    EditCurrentSendTaskMessage(Instance<SendingHost>());
    // The message window may have changed anything in the task, so all pages are marked stale and
    // read again.
    RefreshTask();
}

void TdlgSendTaskProperties::EditSchedule()
{
    if (!LocateTask())
        return;
    EditCurrentSendTaskSchedule(Instance<SendingHost>());
    RefreshTask();
}

// What is edited depends on how the task names its recipients. An automated task has a member or a
// custom address, a group task has a specification of groups, and any other task has its own
// table, for which the recipients page is simply opened. Only the branches that wrote to the task
// cause a refresh.
void TdlgSendTaskProperties::EditTaskRecipients()
{
    if (!LocateTask())
        return;
    Table& task = Task();
    bool changed = false;
    const QString table = task.Get(SendTask::SendTableFile);
    if (task.Get(SendTask::MessageType) == int(TaskMessageType::Automated)) {
        // If the task belongs to a member who still exists and the program has the member dialog,
        // the address is changed there. The task's own row is not written, so the method returns
        // without a refresh.
        const int member = task.Get(SendTask::CheckUserID);
        if (member > 0 && Instance<MainWindowDialogs>().ProvidesMemberEdit() &&
            dmQV().tblMain_LookUp.Lookup({"Index"}, {member}, "Email")) {
            ShowMemberEditDialogForAddress({{}, dmQV().tblMain_LookUp.Lookup({"Index"}, {member}, "Email")->AsString()},
                                           0, true, false);
            return;
        }
        const std::optional<QString> answer =
            PromptForText({.Caption = "Message Recipient",
                           .Label = "The recipient for the current task:",
                           .Text = JoinedLines(task.Get(SendTask::SendCustomToRecip))});
        // No value means the question was cancelled, which differs from an empty answer: that one
        // goes on and is refused as an invalid address.
        if (!answer)
            return;
        TSmtpAddress address;
        address.SetText(answer->trimmed());
        if (!address.IsValid()) {
            ShowError("You have not specified a valid email address.");
            return;
        }
        LocateTask();
        task.Edit();
        task.Set(SendTask::SendCustomToRecip, answer->trimmed());
        task.Post();
        changed = true;
    } else if (IsSendTableSpec(table)) {
        SendTableSpec spec = ParseSendTableSpec(table);
        // Both sides of the later comparison are made by the same function, so only a real change
        // of the groups counts, not a different way of writing the stored text.
        const QString before = MakeSendTableSpec(spec.Groups, spec.Not);
        if (!PromptToSelectGroups(this, spec.Groups, spec.Not, "Select the Groups the message will be sent to:"))
            return;
        const QString after = MakeSendTableSpec(spec.Groups, spec.Not);
        if (after != before && LocateTask()) {
            task.Edit();
            task.Set(SendTask::SendTableFile, after);
            task.Set(SendTask::DisplayRecipients, DescribeGroupList(spec.Groups, spec.Not));
            // Only "all groups" without exclusion has a total that is known at once, the number of
            // rows in the member table: 1200 members give 1200. For any other choice -1 marks the
            // total as unknown.
            task.Set(SendTask::RecipientTotal, IsAllGroupsName(spec.Groups) && !spec.Not
                                                   ? static_cast<int>(dmQV().DBQV.RowCount("qvn_main"))
                                                   : -1);
            task.Post();
            changed = true;
        }
    } else {
        ShowPage(TaskWindowPage::Recipients);
    }
    if (changed)
        RefreshTask();
}

// Nothing is written when the question is cancelled, the address is empty or its displayed text is
// unchanged, so a mere look does not create an override.
void TdlgSendTaskProperties::EditTaskSender()
{
    if (!LocateTask())
        return;
    TSmtpAddress address = GetCurrentTaskSenderAddress();
    const TSmtpAddress before = address;
    if (!AskEmailAddress(this, "Specify the sender/reply address for this task:", address) || address.IsEmpty())
        return;
    // The task is located again after the dialog and before the edit, so the override cannot land
    // on another row.
    if (address.GetDisplayText() == before.GetDisplayText() || !LocateTask())
        return;
    Task().Edit();
    SetCurrentTaskSenderOverride(address);
    Task().Post();
    m_edits.value("edtMessageSender")->setText(address.GetDisplayText());
}

// Switches the same window to the neighbouring task in the grid instead of opening a new one. The
// old task's counts are saved and its recipients released before the grid moves, while the index
// still points to it.
void TdlgSendTaskProperties::MoveToTask(bool next)
{
    SaveCounts();
    // Calls the page directly, so m_released stays false and the recipients of the next task are
    // still released when the window closes.
    m_recipients->ReleaseRecipients();
    // With no grid, no neighbour or no matching task the window closes. The flag is set first,
    // because the recipients have just been released and closing must not do it again.
    if (!m_grid || !(next ? GridNext(m_grid->Grid()) : GridPrior(m_grid->Grid())) || !LocateDisplayedSendTask()) {
        m_released = true;
        accept();
        return;
    }
    // The grid shows the display cursor, so the new index comes from there; from here on
    // LocateTask moves the tasks cursor to it.
    SetTaskIndex(dmQV().tblSendTasks_Display.Get(SendTask::Index));
    FillProfileCombo();
    RefreshTask();
}

// Opening

namespace {

// Sets the window up and runs it modally. The view is set before the task, and both before any
// page is asked for. The full and log views take the task from the display cursor, and with an
// inactive or empty one no index is set here, so a log can still be shown by its path alone.
int ShowSendTaskWindow(TaskWindowView view, TrfmSendTasksGrid* grid, bool messagePage, const QString& logPath,
                       const QString& caption, QWidget* owner)
{
    TdlgSendTaskProperties window(owner ? owner : DialogOwner());
    window.setWindowTitle(caption);
    window.SetGrid(grid);
    window.SetView(view);
    window.SetLogPath(logPath);
    Table& display = dmQV().tblSendTasks_Display;
    if (view == TaskWindowView::Recipients) {
        // The running task is the current task of the tasks cursor: the window does not move it.
        window.SetTaskIndex(dmQV().tblSendTasks.Get(SendTask::Index));
        // A running task is live unless its row is already archived, so it can be watched but not
        // started or paused from here.
        window.SetLive(dmQV().tblSendTasks.Get(SendTask::Status) != int(TaskStatus::Archived));
    } else if (display.Active() && !display.IsEmpty()) {
        window.SetTaskIndex(display.Get(SendTask::Index));
        if (view == TaskWindowView::Log)
            window.SetLive(display.Get(SendTask::Status) != int(TaskStatus::Archived));
    }
    // ShowPage loads the page at once, which works only because the task index has been set above.
    if (messagePage)
        window.ShowPage(TaskWindowPage::Message);
    return window.exec();
}

}  // namespace

void ShowSendTaskProperties(TrfmSendTasksGrid* grid, bool messagePage)
{
    ShowSendTaskWindow(TaskWindowView::Full, grid, messagePage, {}, "Task Properties", grid);
}

void ShowSendLog(const QString& path, QWidget* owner)
{
    // Checked before opening, so the user gets a message instead of a window with an empty log
    // page.
    if (!QFileInfo::exists(path)) {
        ShowInformation("The log file could not be found!");
        return;
    }
    ShowSendTaskWindow(TaskWindowView::Log, nullptr, false, path, "Sending Log", owner);
}

// Shows the recipients of the running task. The window works on the same list that the run is
// stepping through, so the position is noted before and restored after the modal window closes.
void ShowSendingRecipients(QWidget* owner)
{
    // Null when no run has a list open; there is then no position to restore.
    Table* list = SendListActive() ? dmQV().tblSendList.get() : nullptr;
    const qint64 recNo = list ? list->RecNo() : 0;
    const bool pastEnd = list && list->Eof();
    ShowSendTaskWindow(TaskWindowView::Recipients, nullptr, false, {}, "Sending Task Recipients", owner);
    // The run goes on from the row where it was.
    if (list && SendListActive() && dmQV().tblSendList.get() == list) {
        // The filter goes first, because the noted row could be hidden by it and record numbers
        // need not agree in a filtered list.
        list->SetFiltered(false);
        if (recNo > 0)
            list->SetRecNo(recNo);
        // "Past the end" is a state that no record number expresses. In a list of 50, Last goes to
        // row 50 and Next steps beyond it, so the run sees the end again and does not repeat the
        // last recipient.
        if (pastEnd) {
            list->Last();
            list->Next();
        }
    }
}

namespace {

// Connects the interface to the free functions above. The leading "::" is needed: without it each
// method would find its own name first and call itself without end.
class TaskWindows : public SendTaskWindows {
public:
    void ShowSendLog(const QString& logFile, QWidget* owner) override { ::ShowSendLog(logFile, owner); }
    void ShowSendingRecipients(QWidget* owner) override { ::ShowSendingRecipients(owner); }
    bool ProvidesSendingRecipients() const override { return true; }
};

}  // namespace

// Has to run at start-up before anyone asks for Instance<SendTaskWindows>(), as the sending
// summary does when its log link is clicked.
void ProvideSendTaskWindows()
{
    Provide<SendTaskWindows, TaskWindows>();
}
