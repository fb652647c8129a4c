/*
 * Shows a member frame or a sending-task frame in the main window's properties area, depending on
 * the display mode and two wanted flags. Changes and refreshes go to UpdatePropertiesPanel, which
 * hides the area at once but posts the showing, so ShowPropertiesPanel makes, shows or deletes
 * frames later in the event loop. A frame is loaded only when a key built from the current record
 * differs from the one last shown. Build has to run before the first showing, which inserts into
 * the layout made there.
 */
#include "ui/main/properties_panel.h"

#include "database/data_module.h"
#include "foundation/errors.h"
#include "foundation/prompts.h"
#include "platform/program_state.h"
#include "ui/controls/data_grid.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/display_modes.h"
#include "ui/main/main_window.h"
#include "ui/main/member_grid.h"
#include "ui/main/window_chrome.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

PropertiesPanel::PropertiesPanel(MainWindow& window)
    : m_window(window), m_buttons(new QWidget), m_save(new QPushButton("Save")), m_cancel(new QPushButton("Cancel"))
{
    m_buttons->setObjectName("pnlMemberPropertiesButtons");
    m_save->setObjectName("btnSaveMemberProperties");
    m_cancel->setObjectName("btnCancelMemberProperties");
    auto* row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(4, 4, 4, 4);
    row->addStretch();
    row->addWidget(m_save);
    row->addWidget(m_cancel);
    m_buttons->hide();
}

PropertiesPanel::~PropertiesPanel() = default;

void PropertiesPanel::Build()
{
    auto* column = new QVBoxLayout(m_window.PropertiesArea());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The buttons are the last row; ShowPropertiesPanel inserts the frames at index 0 with stretch
    // 1, so they sit above and take the spare height.
    column->addWidget(m_buttons);
    QObject::connect(m_save, &QPushButton::clicked, m_buttons, [this] { SaveMemberProperties(); });
    QObject::connect(m_cancel, &QPushButton::clicked, m_buttons, [this] { CancelMemberProperties(); });
}

bool PropertiesPanel::MemberPropertiesAvailable() const
{
    return Instance<MemberPropertiesFrame>().Provided();
}

bool PropertiesPanel::SendTaskPropertiesAvailable() const
{
    return Instance<TaskPropertiesFrame>().Provided();
}

void PropertiesPanel::SetMemberPropertiesVisible(bool visible)
{
    if (visible == m_memberWanted)
        return;
    m_memberWanted = visible;
    UpdatePropertiesPanel();
}

void PropertiesPanel::SetSendTaskPropertiesVisible(bool visible)
{
    if (visible == m_taskWanted)
        return;
    m_taskWanted = visible;
    UpdatePropertiesPanel();
}

bool PropertiesPanel::PanelWanted(int mode, bool& member, bool& task) const
{
    member = IsMemberMode(mode) && m_memberWanted && MemberPropertiesAvailable();
    task = IsSendingTaskMode(mode) && m_taskWanted && SendTaskPropertiesAvailable();
    return member || task;
}

void PropertiesPanel::UpdatePropertiesPanel()
{
    bool member = false;
    bool task = false;
    if (!PanelWanted(m_window.Display().GetDisplayMode(), member, task)) {
        m_window.SetPropertiesAreaShown(false);
        return;
    }
    // Several calls before the posted event runs lead to one showing, which reads the mode and
    // flags as they are then.
    if (m_requestPosted)
        return;
    m_requestPosted = true;
    m_window.Post([this] { ShowPropertiesPanel(); });
}

void PropertiesPanel::RefreshMemberProperties()
{
    if (!IsMemberMode(m_window.Display().GetDisplayMode()))
        return;
    // The key built in ShowMemberFrame contains "UID" and so is not empty; an empty stored key
    // therefore differs from it and makes the next load happen even for the same member.
    m_shownMemberKey.clear();
    UpdatePropertiesPanel();
}

void PropertiesPanel::RefreshSendTaskProperties()
{
    if (!IsSendingTaskMode(m_window.Display().GetDisplayMode()))
        return;
    m_shownTaskKey.clear();
    UpdatePropertiesPanel();
}

void PropertiesPanel::ShowPropertiesPanel()
{
    // Reset before the work, so that a request raised during it is posted anew and an exception
    // does not block later ones.
    m_requestPosted = false;
    try {
        bool member = false;
        bool task = false;
        PanelWanted(m_window.Display().GetDisplayMode(), member, task);
        QWidget* area = m_window.PropertiesArea();
        auto* column = static_cast<QVBoxLayout*>(area->layout());
        // The frame is made on first need. Leaving the member modes only hides it, as neither
        // branch applies while m_memberWanted stays on; it is deleted only with that flag off.
        if (member && !m_memberFrame) {
            m_memberFrame = Instance<MemberPropertiesFrame>().Create(area, [this] { SetButtonsShown(true); });
            if (m_memberFrame)
                column->insertWidget(0, m_memberFrame, 1);
        } else if (!m_memberWanted && m_memberFrame) {
            delete m_memberFrame;
            // The QPointer turns null with the delete; the key goes too, so that a new frame loads
            // even the same member.
            m_shownMemberKey.clear();
        }
        if (task && !m_taskFrame) {
            m_taskFrame = Instance<TaskPropertiesFrame>().Create(area, [] {});
            if (m_taskFrame)
                column->insertWidget(0, m_taskFrame, 1);
        } else if (!m_taskWanted && m_taskFrame) {
            delete m_taskFrame;
            m_shownTaskKey.clear();
        }
        if (m_memberFrame)
            m_memberFrame->setVisible(member);
        if (m_taskFrame)
            m_taskFrame->setVisible(task);
        m_window.SetPropertiesAreaShown(member || task);
        if (member)
            ShowMemberFrame();
        if (task)
            ShowTaskFrame();
        if (!member)
            SetButtonsShown(false);
    } catch (const std::exception& error) {
        ShowError("An error was encountered showing your Properties Panel: " + ErrorText(error));
    }
}

void PropertiesPanel::ShowMemberFrame()
{
    if (!m_memberFrame)
        return;
    MemberPropertiesFrame& frame = Instance<MemberPropertiesFrame>();
    // The page is noted before a load can change it, and only while the frame holds unsaved edits;
    // otherwise the earlier number stays, 0 at the start.
    if (frame.IsEditing())
        m_memberPage = frame.ActivePage();
    TdmQV& dm = dmQV();
    // Exactly one member must be selected. With none or several the frame is disabled but the key
    // stays, so returning to the same member does not load it again.
    const bool enabled = dm.DatabaseOpen && dm.tblMain.Active() && m_window.Members().SelectionCount() == 1;
    frame.SetEditingEnabled(enabled);
    if (!enabled)
        return;
    const QString key = dm.tblMain.FieldByName("Email").AsString() + "UID" + dm.tblMain.FieldByName("Index").AsString();
    if (key != m_shownMemberKey) {
        frame.RestoreLastPage(m_memberPage);
        frame.LoadCurrentMember();
        m_shownMemberKey = key;
    }
    SetButtonsShown(false);
}

void PropertiesPanel::ShowTaskFrame()
{
    if (!m_taskFrame)
        return;
    TaskPropertiesFrame& frame = Instance<TaskPropertiesFrame>();
    TdmQV& dm = dmQV();
    Table& tasks = dm.tblSendTasks_Display;
    const DataGrid* grid = m_window.Display().GetActiveGrid();
    const bool enabled = dm.DatabaseOpen && tasks.Active() && grid && grid->SelectedCount() == 1;
    frame.SetEditingEnabled(enabled);
    if (!enabled)
        return;
    // The key goes beyond the task's Index, so the same task is loaded again when, say,
    // RecipientSent goes from 10 to 11.
    QStringList parts;
    for (const char* field : {"Index", "TaskCreateDate", "NextSend", "RecipientSent", "Status"})
        parts << tasks.FieldByName(field).AsString();
    const QString key = parts.join(QString());
    if (key != m_shownTaskKey)
        frame.LoadCurrentTask();
    m_shownTaskKey = key;
}

void PropertiesPanel::SetButtonsShown(bool shown)
{
    m_buttons->setVisible(shown);
}

bool PropertiesPanel::MemberEditsPending() const
{
    return m_memberFrame && Instance<MemberPropertiesFrame>().IsEditing();
}

void PropertiesPanel::SaveMemberEdits()
{
    if (m_memberFrame)
        Instance<MemberPropertiesFrame>().SaveMember();
}

bool PropertiesPanel::SaveMemberProperties()
{
    if (!m_memberFrame)
        return false;
    // After a refused save the buttons stay, so that the edits are not dropped later without a question.
    if (!Instance<MemberPropertiesFrame>().SaveMember())
        return false;
    SetButtonsShown(false);
    // The edit has ended: the status bar and the commands show the saved member once this event is over.
    m_window.Post([this] {
        m_window.Chrome().UpdateStatusBar();
        m_window.Actions().ScheduleUpdate();
    });
    return true;
}

// Nothing is reloaded at once: the cleared key takes effect in the posted showing, which, with one
// member selected, loads the record and hides the buttons. Outside the member modes the call does
// nothing.
void PropertiesPanel::CancelMemberProperties()
{
    // Showing the member again drops the edits.
    RefreshMemberProperties();
}
