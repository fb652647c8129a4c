#include "ui/sending/send_tasks_grid.h"

#include "app/retrieval_timer.h"
#include "database/data_module.h"
#include "database/record_accessors.h"
#include "database/tables.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/settings_folder.h"
#include "foundation/text.h"
#include "platform/program_state.h"
#include "sending/recipient_export.h"
#include "sending/send_tasks.h"
#include "sending/sending_limits.h"
#include "sending/sending_profiles.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/grid_helpers.h"
#include "ui/controls/grid_layouts.h"
#include "ui/controls/grid_routines.h"
#include "ui/controls/grid_rows.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/display_modes.h"
#include "ui/main/embedded_pages.h"
#include "ui/main/keyboard_shortcuts.h"
#include "ui/main/main_window.h"
#include "ui/main/member_action_handlers.h"
#include "ui/main/mode_tree.h"
#include "ui/main/properties_panel.h"
#include "ui/main/window_chrome.h"
#include "ui/main/window_state.h"
#include "ui/sending/send_task_properties.h"
#include "ui/sending/send_task_properties_frame.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QSaveFile>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

Table& TaskDisplay()
{
    return dmQV().tblSendTasks_Display;
}

bool Automated(int mode)
{
    return mode == static_cast<int>(TaskList::Automated);
}

/// The one page while it lives, for the commands of the main window.
struct SendTasksPageLink {
    QPointer<TrfmSendTasksGrid> Page;
};

QPointer<TrfmSendTasksGrid>& CurrentPage()
{
    return Instance<SendTasksPageLink>().Page;
}

}  // namespace

DataGrid* GetSendTasksGrid()
{
    const QPointer<TrfmSendTasksGrid>& page = CurrentPage();
    return page ? &page->Grid() : nullptr;
}

TrfmSendTasksGrid::TrfmSendTasksGrid(QWidget* parent, MainWindow* window, int mode)
    : QWidget(parent), dxgSendTasks(new DataGrid(this)), popRightClick(new QMenu(this)), pmHeader(new QMenu(this)),
      m_window(window), m_mode(mode)
{
    setObjectName("rfmSendTasksGrid");
    setWindowTitle("Message Sending Tasks");
    dxgSendTasks->setObjectName("dxgSendTasks");
    dxgSendTasks->SetMultiSelect(true);
    dxgSendTasks->SetSortOnHeaderClick(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dxgSendTasks);
    BuildColumns();
    BuildMenus();
    dxgSendTasks->RowHint = [this](const GridNode& node) { return TaskRowHintText(node); };
    dxgSendTasks->OnKeyDown = [this](QKeyEvent& event) { return HandleKey(event); };
    connect(dxgSendTasks, &DataGrid::rowDoubleClicked, this, [this](int) { OpenSelectedTask(0); });
    connect(dxgSendTasks, &DataGrid::cellClicked, this, [this](int, int, Qt::MouseButton, Qt::KeyboardModifiers) {
        UpdateTaskActions(true);
        NoteActivity();
    });
    connect(dxgSendTasks, &DataGrid::selectionChanged, this, [this] {
        if (m_window)
            m_window->Chrome().UpdateStatusBar();
    });
    connect(dxgSendTasks, &DataGrid::focusedRowChanged, this, [this](int) { UpdateTaskActions(true); });
    connect(dxgSendTasks, &DataGrid::headerContextMenu, this,
            [this](int column, const QPoint& at) { ShowHeaderMenu(column, at); });
    connect(dxgSendTasks, &DataGrid::columnClicked, this, [this](int column) {
        const ColumnSort sorting = dxgSendTasks->ColumnSorting(column) == ColumnSort::Ascending ? ColumnSort::Descending
                                                                                                : ColumnSort::Ascending;
        dxgSendTasks->SortByColumn(column, sorting);
    });
    connect(dxgSendTasks, &DataGrid::contextMenu, this, [this](const QPoint& at) {
        UpdateTaskActions(false);
        popRightClick->exec(at);
    });
    if (TaskDisplay().Active())
        dxgSendTasks->SetCursor(&TaskDisplay());
    LoadTaskGridLayout();
    ApplyModeFilter();
    CurrentPage() = this;
}

TrfmSendTasksGrid::~TrfmSendTasksGrid()
{
    // The main window may be going: the grid's last signals reach nothing of it.
    dxgSendTasks->disconnect(this);
    m_window = nullptr;
    SaveTaskGridLayout();
    dxgSendTasks->SetCursor(nullptr);
    if (m_statusReader && m_statusReader->Active())
        m_statusReader->Close();
}

void TrfmSendTasksGrid::BuildColumns()
{
    DataGrid& g = *dxgSendTasks;
    const auto text = [this](std::function<QString(const TaskRow&)> make) {
        return [this, make](const GridNode& node, QString& cell) {
            try {
                cell = make(RowAt(node.Row));
            } catch (const std::exception&) {
                cell.clear();
            }
        };
    };
    const bool automated = Automated(m_mode);
    g.AddColumn({.Name = "dxgGlyph",
                 .FieldName = "Status",
                 .Caption = QString(),
                 .Kind = ColumnKind::Image,
                 .Width = 22,
                 .Customizable = false,
                 .ImageIndex = [this](const GridNode& node) {
                     const TaskRow row = RowAt(node.Row);
                     return TaskStatusImageIndex(row.Status, row.IsSms());
                 }});
    g.AddColumn({.Name = "dxgSendTasksTaskCreateDate", .FieldName = "TaskCreateDate", .Caption = "Task Date"});
    g.Column(1).GetText = [](const GridNode& node, QString& cell) { GridDateColumnGetText(1, node, cell); };
    g.AddColumn({.Name = "dxgSendTasksTaskName",
                 .FieldName = "TaskName",
                 .Caption = "Name",
                 .SearchableText = true,
                 .GetText = text([](const TaskRow& r) { return r.TaskName.isEmpty() ? r.Subject : r.TaskName; })});
    g.AddColumn({.Name = "dxgSendTasksSubject", .FieldName = "Subject", .Caption = "Subject", .SearchableText = true});
    g.AddColumn({.Name = "dxgSendTasksDisplayRecipients",
                 .FieldName = "DisplayRecipients",
                 .Caption = "Recipients",
                 .GetText = text([](const TaskRow& r) { return JoinedLines(r.DisplayRecipients); })});
    g.AddColumn({.Name = "dxgSendTasksStatus",
                 .FieldName = "Status",
                 .Caption = "Status",
                 .GetText = [this](const GridNode& node, QString& cell) {
                     try {
                         // Painting reads through a cursor of its own, so that the grid's cursor stays where it is.
                         const TaskRow row = RowAt(node.Row);
                         Table& reader = StatusReader();
                         if (reader.Active() && reader.FindId(row.Index))
                             cell = SendTaskStatusText(Instance<SendingHost>(), reader, true,
                                                       TaskSendingMethod(row.SendMethod, row.IsAutomated()));
                     } catch (const std::exception&) {
                         cell.clear();
                     }
                 }});
    g.AddColumn(
        {.Name = "dxgSendTasksSendingProgress",
         .FieldName = "RecipientSent",
         .Caption = "Progress",
         .Width = 170,
         .MinimumWidth = 90,
         .GetText = text([](const TaskRow& r) {
             return TaskProgressText(r.RecipientSent, r.RecipientTotal.value_or(0), r.Failure.value_or(0));
         }),
         .DrawCell = [this](const CellPaint& cell, const GridNode& node) {
             if (cell.Rect.width() <= 80)
                 return false;
             const TaskRow row = RowAt(node.Row);
             const int failures = row.Failure.value_or(0);
             const QString shown = TaskProgressText(row.RecipientSent, row.RecipientTotal.value_or(0), failures);
             QPainter& p = cell.Painter;
             p.save();
             if (cell.Selected)
                 p.fillRect(cell.Rect, cell.Palette.highlight());
             const QRect box(cell.Rect.left() + 2, cell.Rect.center().y() - 6, 30, 12);
             p.setPen(Qt::gray);
             p.setBrush(Qt::white);
             p.drawRect(box);
             const int inner = 28 * TaskProgressPercent(row.RecipientSent, row.RecipientTotal.value_or(0)) / 100;
             // The failed share is red at the end of the bar; the rest is what was delivered.
             const int sent = std::max(row.RecipientSent.value_or(0), 1);
             const int failed = std::clamp(failures, 0, sent) * inner / sent;
             p.fillRect(QRect(box.left() + 1, box.top() + 1, inner - failed, box.height() - 1), QColor(95, 222, 98));
             if (failed > 0)
                 p.fillRect(QRect(box.left() + 1 + inner - failed, box.top() + 1, failed, box.height() - 1),
                            QColor(222, 80, 70));
             p.setPen(cell.Selected ? cell.Palette.highlightedText().color() : cell.Palette.text().color());
             p.drawText(cell.Rect.adjusted(36, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, shown);
             p.restore();
             return true;
         }});
    g.AddColumn({.Name = "dxgSendTasksNextSendDate",
                 .FieldName = "NextSend",
                 .Caption = "Next Send",
                 .GetText = [this](const GridNode& node, QString& cell) {
                     try {
                         cell = TaskNextSendText(Instance<SendingHost>(), RowAt(node.Row));
                     } catch (const std::exception&) {
                         // An unreadable moment keeps its text.
                     }
                 }});
    g.AddColumn({.Name = "dxgSendTasksBatchFrequency",
                 .FieldName = "Frequency",
                 .Caption = "Batch Frequency",
                 .GetText = text([](const TaskRow& r) { return TaskFrequencyText(r.Frequency.value_or(0)); })});
    g.AddColumn({.Name = "dxgSendTasksSendCountPerBatch",
                 .FieldName = "SendCountPerBatch",
                 .Caption = "Send Count Per Batch",
                 .GetText = text([](const TaskRow& r) { return TaskBatchText(r.SendCountPerBatch, r.Frequency); })});
    const struct {
        const char* Name;
        const char* Field;
        const char* Caption;
        std::optional<int> TaskRow::*Member;
        bool Optional;
    } counts[] = {
        {"dxgSendTasksRecipientSent", "RecipientSent", "Sent Count", &TaskRow::RecipientSent, false},
        {"dxgSendTasksRecipientTotal", "RecipientTotal", "Total Recipients", &TaskRow::RecipientTotal, false},
        {"dxgSendTasksRecipientSentSuccess", "RecipientSentSuccess", "Sent Successfully", &TaskRow::Success, false},
        {"dxgSendTasksRecipientSentFailure", "RecipientSentFailure", "Failure Count", &TaskRow::Failure, false},
        {"dxgSendTasksSendAttempts", "SendAttempts", "Send Attempts", &TaskRow::Attempts, false},
        {"dxgSendTasksBouncedCount", "BouncedCount", "Undeliverable Count", &TaskRow::Bounced, true},
        {"dxgSendTasksResponseCount", "ResponseCount", "Response Count", &TaskRow::Responses, true},
    };
    for (const auto& count : counts) {
        const auto member = count.Member;
        const bool optional = count.Optional;
        g.AddColumn({.Name = count.Name,
                     .FieldName = count.Field,
                     .Caption = QString(count.Caption),
                     .Alignment = Qt::AlignRight | Qt::AlignVCenter,
                     .GetText = text([member, optional](const TaskRow& r) {
                         return optional ? TaskOptionalCountText(r.*member) : TaskCountText(r.*member);
                     })});
    }
    g.AddColumn({.Name = "dxgSendTasksSuccessRate",
                 .FieldName = "RecipientSentSuccess",
                 .Caption = "Success Rate",
                 .GetText = text([](const TaskRow& r) {
                     return TaskSuccessRateText(r.Success.value_or(0), r.Failure.value_or(0));
                 })});
    g.AddColumn(
        {.Name = "dxgSendTasksSendingProfile",
         .FieldName = "SendMethod",
         .Caption = "Sending Profile",
         .GetText = text([this](const TaskRow& r) { return TaskProfileName(r.SendMethod, Automated(m_mode)); })});
    g.AddColumn({.Name = "dxgSendTasksMessageSender",
                 .FieldName = "MessageSender",
                 .Caption = "Sender",
                 .GetText = text([this](const TaskRow& r) { return TaskSenderText(r, Automated(m_mode)); })});
    g.AddColumn({.Name = "dxgSendTasksLastError",
                 .FieldName = "LastError",
                 .Caption = "Last Error",
                 .GetText = text([](const TaskRow& r) { return JoinedLines(r.LastError); })});
    g.AddColumn({.Name = "dxgSendTasksMessageType", .FieldName = "MessageType", .Caption = "Message Type"});
    g.AddColumn({.Name = "dxgSendTasksSendingSpeed",
                 .FieldName = "SendingSpeed",
                 .Caption = "Sending Speed",
                 .GetText = text([](const TaskRow& r) { return RecipientsPerHourText(true, r.SendingSpeed); })});
    g.AddColumn({.Name = "dxgSendTasksRemaining",
                 .FieldName = "SendingSpeed",
                 .Caption = "Remaining",
                 .GetText = text([](const TaskRow& r) { return TaskRemainingText(r); })});
    (void)automated;
}

void TrfmSendTasksGrid::BuildMenus()
{
    popRightClick->setObjectName("popRightClick");
    pmHeader->setObjectName("pmHeader");
    if (m_window) {
        for (const char* name : std::initializer_list<const char*>{
                 "actTaskProperties", "actEditTaskMessage", "actEditTaskSchedule", nullptr, "actSendTaskNow",
                 "actSendTaskToAll", "actRestartTask", "actPauseTask", "actSendWithoutISPLImits", nullptr,
                 "actPauseAllTasksUntil", nullptr, "actArchiveTask", "actUnarchiveTask", "actDeleteTask", nullptr,
                 "actExportSendingTasks"}) {
            if (!name)
                popRightClick->addSeparator();
            else if (QAction* action = m_window->Actions().Action(name))
                popRightClick->addAction(action);
        }
    }
    QAction* sort = pmHeader->addAction("Sort by this field");
    sort->setObjectName("mnuSortByField");
    sort->setCheckable(true);
    connect(sort, &QAction::triggered, this, [this] {
        if (m_headerColumn < 0)
            return;
        const bool sorted = dxgSendTasks->ColumnSorting(m_headerColumn) != ColumnSort::None;
        dxgSendTasks->SortByColumn(m_headerColumn, sorted ? ColumnSort::Ascending : ColumnSort::Descending);
    });
    connect(pmHeader->addAction("Remove This Column"), &QAction::triggered, this, [this] {
        if (m_headerColumn >= 0)
            dxgSendTasks->SetColumnVisible(m_headerColumn, false);
    });
    connect(pmHeader->addAction("Column Selector..."), &QAction::triggered, this, [this] {
        if (dxgSendTasks->ColumnChooserVisible())
            dxgSendTasks->HideColumnChooser();
        else
            dxgSendTasks->ShowColumnChooser();
    });
    connect(pmHeader->addAction("Best Fit"), &QAction::triggered, this, [this] {
        if (m_headerColumn >= 0)
            dxgSendTasks->BestFitColumn(m_headerColumn);
    });
}

void TrfmSendTasksGrid::ShowHeaderMenu(int column, const QPoint& at)
{
    m_headerColumn = column;
    pmHeader->actions().first()->setChecked(column >= 0 &&
                                            dxgSendTasks->ColumnSorting(column) == ColumnSort::Ascending);
    pmHeader->exec(at);
}

void TrfmSendTasksGrid::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    EnsureGridFocus(*dxgSendTasks);
    UpdateTaskActions(false);
}

TaskRow TrfmSendTasksGrid::RowAt(int row) const
{
    const GridRecord* record = dxgSendTasks->RowRecord(row);
    return record ? TaskRowOf(record->Values) : TaskRow{};
}

QList<qint64> TrfmSendTasksGrid::SelectedKeys() const
{
    QList<qint64> keys;
    dxgSendTasks->VisitSelectedRows([&](const GridNode&, const GridRecord& record) {
        keys << record.Id;
        return true;
    });
    if (keys.isEmpty() && dxgSendTasks->FocusedKey() != 0 && dxgSendTasks->SelectedCount() == 0 &&
        dxgSendTasks->FocusedRow() >= 0)
        keys << dxgSendTasks->FocusedKey();
    return keys;
}

void TrfmSendTasksGrid::NoteActivity()
{
    if (m_window)
        m_window->State().NoteUserActivity();
}

Table& TrfmSendTasksGrid::StatusReader()
{
    if (!m_statusReader) {
        m_statusReader = std::make_unique<Table>(dmQV().DBQV, "qvn_task");
        if (dmQV().DBQV.IsOpen())
            m_statusReader->Open();
    }
    return *m_statusReader;
}

bool TrfmSendTasksGrid::LocateTask(qint64 key)
{
    if (LocateSendTask(static_cast<int>(key)))
        return true;
    dmQV().tblSendTasks.SetFiltered(false);
    return LocateSendTask(static_cast<int>(key));
}

// The mode

void TrfmSendTasksGrid::SetMode(int mode)
{
    if (!IsTaskListMode(mode))
        return;
    if (mode != m_mode) {
        SaveTaskGridLayout();
        m_mode = mode;
        LoadTaskGridLayout();
    }
    ApplyModeFilter();
}

void TrfmSendTasksGrid::ApplyModeFilter()
{
    Table& display = TaskDisplay();
    if (!display.Active() || !IsTaskListMode(m_mode))
        return;
    display.SetFilter(TaskListFilter(static_cast<TaskList>(m_mode)));
    display.SetFiltered(true);
    dxgSendTasks->RefreshData();
    EnsureGridFocus(*dxgSendTasks);
    UpdateTaskCountText();
    UpdateTaskActions(true);
    if (m_window)
        m_window->update();
}

QString TrfmSendTasksGrid::StatusText() const
{
    const Table& display = TaskDisplay();
    const qint64 count = display.Active() ? display.RecordCount() : 0;
    const QString next = m_window ? m_window->Tree().NextSendText() : QString();
    return TaskListCountText(m_mode, count, next);
}

void TrfmSendTasksGrid::UpdateTaskCountText()
{
    if (m_window)
        m_window->Chrome().SetStatusText(StatusText());
}

QString TrfmSendTasksGrid::GridModeCaption() const
{
    return TaskListCaption(m_mode);
}

void TrfmSendTasksGrid::LoadTaskGridLayout()
{
    m_layoutSuffix = Automated(m_mode) ? "_Automated" : "_Tasks";
    DataGrid& g = *dxgSendTasks;
    if (!GridLayoutExists(GetSettingsFilePath(kGridLayoutsFileName), g, m_layoutSuffix)) {
        const bool automated = Automated(m_mode);
        const QStringList shown = automated
                                      ? QStringList{"dxgGlyph", "dxgSendTasksSubject", "dxgSendTasksDisplayRecipients",
                                                    "dxgSendTasksTaskCreateDate", "dxgSendTasksStatus"}
                                      : QStringList{"dxgGlyph", "dxgSendTasksTaskName", "dxgSendTasksTaskCreateDate",
                                                    "dxgSendTasksStatus", "dxgSendTasksSendingProgress"};
        for (int column = 0; column < g.ColumnCount(); ++column)
            g.SetColumnVisible(column, shown.contains(g.Column(column).Name));
        for (int position = 0; position < shown.size(); ++position)
            g.SetColumnPosition(g.ColumnIndex(shown[position]), position);
    }
    LoadGridLayout(g, {}, m_layoutSuffix);
    g.SetColumnCaption(g.ColumnIndex("dxgGlyph"), QString());
    g.SetColumnCaption(g.ColumnIndex("dxgSendTasksSendingProgress"), "Progress");
    g.SetColumnCaption(g.ColumnIndex("dxgSendTasksSuccessRate"), "Success Rate");
}

void TrfmSendTasksGrid::SaveTaskGridLayout()
{
    if (!m_layoutSuffix.isEmpty())
        SaveGridLayout(*dxgSendTasks, {}, m_layoutSuffix);
}

void TrfmSendTasksGrid::SetGridAutoWidth(bool autoWidth)
{
    dxgSendTasks->SetAutoFitColumns(autoWidth);
}

// Commands

void TrfmSendTasksGrid::UpdateTaskActions(bool panel)
{
    TaskCommandInput input{.Mode = m_mode, .Selected = dxgSendTasks->SelectedCount()};
    if (input.Selected == 0 && dxgSendTasks->FocusedRow() >= 0)
        input.Selected = 1;
    if (input.Selected == 1) {
        const int row =
            dxgSendTasks->SelectedCount() == 1 ? dxgSendTasks->Selection().First() : dxgSendTasks->FocusedRow();
        input.Row = RowAt(row);
        Table& display = TaskDisplay();
        if (display.Active() && display.FindId(input.Row.Index))
            input.RowWaiting = IsDisplayedTaskWaiting();
        input.RowEditable = ProvidesSendTaskEditing(Instance<SendingHost>(), input.Row.IsSms());
    } else if (input.Selected > 1 && TaskDisplay().Active() && !TaskDisplay().IsEmpty()) {
        input.RowWaiting = IsDisplayedTaskWaiting();
    }
    input.LimitsApply =
        Instance<SendingLimits>().TimeRestriction.Enabled || Instance<TSendingRestrictions>().IsActive();
    m_states = ComputeTaskCommandStates(input);
    if (!m_window)
        return;
    ActionCatalogue& actions = m_window->Actions();
    const auto apply = [&](const char* name, const TaskCommandState& state) {
        if (QAction* action = actions.Action(name)) {
            action->setEnabled(state.Enabled);
            actions.SetVisible(name, state.Visible);
        }
    };
    apply("actSendTaskNow", m_states.SendNow);
    apply("actSendTaskToAll", m_states.SendToAll);
    apply("actRestartTask", m_states.Restart);
    apply("actPauseTask", m_states.Pause);
    apply("actTaskProperties", m_states.Properties);
    apply("actEditTaskMessage", m_states.EditMessage);
    apply("actDeleteTask", m_states.Delete);
    apply("actArchiveTask", m_states.Archive);
    apply("actUnarchiveTask", m_states.Unarchive);
    apply("actExportSendingTasks", m_states.Export);
    apply("actEditTaskSchedule", m_states.EditSchedule);
    apply("actSendWithoutISPLImits", m_states.SendWithoutLimits);
    if (panel)
        m_window->Properties().UpdatePropertiesPanel();
}

void TrfmSendTasksGrid::PerformTaskAction(int action)
{
    TdmQV& dm = dmQV();
    const QList<qint64> keys = SelectedKeys();
    const bool keepsPosition = action == 3 || action == 5 || action == 6;
    const GridPosition position = keepsPosition ? SaveGridPosition(*dxgSendTasks) : GridPosition{};
    bool lastStart = false;
    dm.BulkOperation = true;
    const auto finish = [&] {
        dm.BulkOperation = false;
        if (keepsPosition)
            RestoreGridPosition(*dxgSendTasks, position);
        RefreshTaskGrid();
        CommenceTimer(false, true);
        UpdateTaskActions(true);
    };
    try {
        if (action == 7) {
            QStringList lines;
            for (const qint64 key : keys)
                if (LocateTask(key))
                    lines << dm.tblSendTasks.Get(SendTask::DisplayRecipients);
            QApplication::clipboard()->setText(lines.join("\r\n"));
        } else {
            const bool oneRow = keys.size() == 1;
            for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
                if (!LocateTask(*key))
                    continue;
                switch (action) {
                case 0: lastStart = StartCurrentSendTask(false, false); break;
                case 1: lastStart = StartCurrentSendTask(true, false); break;
                case 2: PauseCurrentSendTask(); break;
                case 3: DeleteCurrentSendingTaskRecord(oneRow); break;
                case 4: lastStart = StartCurrentSendTask(false, true); break;
                case 5: ArchiveCurrentSendTask(Instance<SendingHost>(), oneRow); break;
                case 6: UnarchiveCurrentSendTask(); break;
                default: break;
                }
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (action == 0 || action == 1 || action == 4) {
        ClearPauseAllSending(Instance<SendingHost>());
        CommenceTimer(lastStart, true);
    }
}

bool TrfmSendTasksGrid::OpenSelectedTask(int kind)
{
    bool result = true;
    if (LocateDisplayedSendTask()) {
        switch (kind) {
        case 1: result = EditCurrentSendTaskSchedule(Instance<SendingHost>()); break;
        case 2: result = EditCurrentSendTaskMessage(Instance<SendingHost>()); break;
        default:
            ShowSendTaskProperties(this, kind == 3);
            result = true;
            break;
        }
        if (result) {
            RefreshTaskGrid();
            if (kind == 0 || kind == 3) {
                ApplyModeFilter();
                CommenceTimer(false, false);
            }
        }
    }
    NoteActivity();
    return result;
}

void TrfmSendTasksGrid::DeleteSelectedTasks()
{
    NoteActivity();
    const QList<qint64> keys = SelectedKeys();
    if (keys.isEmpty())
        return;
    try {
        bool ask = true;
        if (keys.size() == 1 && LocateTask(keys.first())) {
            const int status = dmQV().tblSendTasks.Get(SendTask::Status);
            ask = status != int(TaskStatus::Completed) && status != int(TaskStatus::Archived);
        }
        if (ask) {
            const QString question = keys.size() == 1
                                         ? QString("Are you sure you want to delete the selected sending task?")
                                         : Format("Are you sure you want to delete the %s selected sending tasks?",
                                                  FormatThousands(keys.size()));
            if (!Confirm(question))
                return;
        }
        PerformTaskAction(3);
    } catch (const std::exception&) {
        ShowInformation("The task could not be deleted.");
    }
}

void TrfmSendTasksGrid::ArchiveSelectedTasks()
{
    NoteActivity();
    const QList<qint64> keys = SelectedKeys();
    if (keys.isEmpty())
        return;
    try {
        bool ask = true;
        if (keys.size() == 1 && LocateTask(keys.first()))
            ask = dmQV().tblSendTasks.Get(SendTask::Status) != int(TaskStatus::Completed);
        if (ask) {
            const QString question =
                keys.size() == 1 ? QString("If you archive the selected task you will no longer be able to send it. "
                                           "Are you sure you want to continue?")
                                 : Format("If you archive the %s selected tasks you will no longer be able to send "
                                          "them. Are you sure you want to continue?",
                                          FormatThousands(keys.size()));
            if (!Confirm(question))
                return;
        }
        PerformTaskAction(5);
    } catch (const std::exception&) {
        ShowInformation("The task could not be archived.");
    }
}

void TrfmSendTasksGrid::UnarchiveSelectedTasks()
{
    NoteActivity();
    if (SelectedKeys().isEmpty())
        return;
    try {
        PerformTaskAction(6);
    } catch (const std::exception&) {
        ShowInformation("The task could not be archived.");
    }
}

void TrfmSendTasksGrid::PauseAllSendingPrompt()
{
    const int left = PauseAllSendingMinutesLeft(Instance<SendingHost>());
    QString text = QString::number(left > 0 ? left : 60);
    for (;;) {
        const std::optional<QString> answer =
            PromptForText({.Caption = "Pause All Sending",
                           .Label = "How many minutes do you want to pause your sending?",
                           .Text = text});
        if (!answer)
            return;
        bool ok = false;
        const int minutes = answer->trimmed().toInt(&ok);
        if (ok && minutes >= 0) {
            PauseAllSending(Instance<SendingHost>(), minutes);
            break;
        }
        Beep();
        text = *answer;
    }
    dxgSendTasks->update();
    dxgSendTasks->View().viewport()->update();
}

void TrfmSendTasksGrid::CopySelectedTaskRecipients()
{
    PerformTaskAction(7);
}

void TrfmSendTasksGrid::ExportTaskGridCsv()
{
    if (dxgSendTasks->RowCount() == 0)
        return;
    QString fileName = PromptForSaveFile({.Title = "Export Sending Tasks",
                                          .Filter = "Comma Separated Text File (*.csv)|*.csv",
                                          .SuggestedName = "Export.csv"});
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().compare("csv", Qt::CaseInsensitive) != 0)
        fileName += ".csv";
    if (QFileInfo::exists(fileName) && !Confirm(Format("%s already exists.\r\nDo you want to replace it?", fileName)))
        return;
    try {
        const auto line = [](const QStringList& fields) {
            QStringList quoted;
            for (const QString& field : fields)
                quoted << CsvField(field);
            return quoted.join(',');
        };
        QStringList lines;
        QStringList captions;
        FillSendTaskPropertyList(Instance<SendingHost>(), {.TaskIndex = -999, .Full = true}, {}, &captions);
        lines << line(captions);
        for (int row = 0; row < dxgSendTasks->RowCount(); ++row) {
            QStringList values;
            FillSendTaskPropertyList(Instance<SendingHost>(),
                                     {.TaskIndex = static_cast<int>(dxgSendTasks->RowKey(row)), .Full = true}, {},
                                     &values);
            lines << line(values);
        }
        QSaveFile file(fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write((lines.join("\r\n") + "\r\n").toUtf8()) < 0 ||
            !file.commit())
            throw EError(file.errorString());
    } catch (const std::exception& error) {
        ShowWarning(QString("An error was encountered saving your file: \r\n\r\n") + error.what());
    }
}

bool TrfmSendTasksGrid::FindTaskByText(const QString& text)
{
    if (text.isEmpty())
        return false;
    Table& display = TaskDisplay();
    if (!display.Active())
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    qint64 key = 0;
    try {
        // The search walks a cursor of its own in the list's filter and order, so that the grid's cursor moves only
        // to a match.
        Table reader(dmQV().DBQV, "qvn_task");
        reader.Open();
        CursorShape::Of(display).ApplyTo(reader);
        for (reader.First(); !reader.Eof() && key == 0; reader.Next()) {
            const TaskRow row = TaskRowOf(reader);
            if (row.TaskName.contains(text, Qt::CaseInsensitive) || row.Subject.contains(text, Qt::CaseInsensitive) ||
                reader.Get(SendTask::PlainTextBody).contains(text, Qt::CaseInsensitive))
                key = row.Index;
        }
    } catch (const std::exception&) {
        ShowError("An error was encountered performing your search");
        return false;
    }
    if (key == 0) {
        ShowInformation("A message could not be found containing the specified text");
        return false;
    }
    const int row = dxgSendTasks->RowOfKey(key);
    dxgSendTasks->ClearSelection();
    dxgSendTasks->SetFocusedRow(row);
    dxgSendTasks->SelectRow(row);
    dxgSendTasks->MakeRowVisible(row);
    display.FindId(key);
    return true;
}

void TrfmSendTasksGrid::RefreshTaskGrid()
{
    Table& display = TaskDisplay();
    if (display.Active())
        display.Refresh();
    dxgSendTasks->RefreshData();
    SelectFocusedNode(*dxgSendTasks);
    if (dxgSendTasks->FocusedRow() >= 0)
        dxgSendTasks->MakeRowVisible(dxgSendTasks->FocusedRow());
    UpdateTaskCountText();
    if (m_window)
        m_window->Properties().RefreshSendTaskProperties();
}

QString TrfmSendTasksGrid::CellText(const GridNode& node, const char* column) const
{
    const int index = dxgSendTasks->ColumnIndex(column);
    return index < 0 ? QString() : dxgSendTasks->CellText(node.Row, index);
}

QString TrfmSendTasksGrid::TaskRowHintText(const GridNode& node) const
{
    if (!node.IsValid())
        return {};
    const TaskRow row = RowAt(node.Row);
    QString hint;
    const auto add = [&](const QString& name, const QString& value) {
        if (!value.isEmpty())
            hint += name + ": " + value + "\n";
    };
    QString type = "Task";
    if (row.IsSms())
        type = "SMS";
    else if (row.MessageType == int(TaskMessageType::ForwardedByAdministrator))
        type = "Admin Email";
    else if (row.MessageType == int(TaskMessageType::MemberMessage))
        type = "Member Email";
    else if (row.MessageType == int(TaskMessageType::Automated))
        type = "Automated";
    QString name = row.IsAutomated() ? row.Subject : row.TaskName;
    if (name.size() > 40)
        name = name.left(40) + "...";
    add(type, name);
    add("To", CellText(node, "dxgSendTasksDisplayRecipients"));
    if (!row.IsAutomated() && TaskProgressPercent(row.RecipientSent, row.RecipientTotal.value_or(0)) < 100)
        add("Progress", TaskProgressText(row.RecipientSent, row.RecipientTotal.value_or(0), row.Failure.value_or(0)));
    add("Status", CellText(node, "dxgSendTasksStatus"));
    if (!row.IsAutomated()) {
        hint += "\n";
        add("Success", CellText(node, "dxgSendTasksSuccessRate"));
        add("Speed", CellText(node, "dxgSendTasksSendingSpeed"));
        add("Remaining", CellText(node, "dxgSendTasksRemaining"));
    }
    hint += "\n";
    add("Date", CellText(node, "dxgSendTasksTaskCreateDate"));
    add("Profile", CellText(node, "dxgSendTasksSendingProfile"));
    TSendingProfile profile;
    if (!row.IsSms()) {
        Instance<TSendingProfiles>().ProfileByID(
            row.SendMethod, RolePseudoID(row.IsAutomated() ? SendingRole::Automated : SendingRole::Administrator),
            profile);
        const int method = profile.GetSendingMethod();
        add("Method", SendingMethodName(method, {}));
        if (method == 3 && !profile.OutlookSendingSettings.SendUsingAccount.isEmpty())
            add("Account", profile.OutlookSendingSettings.SendUsingAccount);
        else if ((method == 4 || method == 7) && !profile.SmtpSettings.Host.isEmpty())
            add("Server", profile.SmtpSettings.Host);
        if (profile.SupportsCustomSender())
            add("Sender", CellText(node, "dxgSendTasksMessageSender"));
    }
    return hint.trimmed();
}

bool TrfmSendTasksGrid::HandleKey(QKeyEvent& event)
{
    const int key = event.key();
    const Qt::KeyboardModifiers mods = event.modifiers();
    bool handled = true;
    if (key == Qt::Key_A && mods == Qt::ControlModifier) {
        dxgSendTasks->SelectAll();
    } else if ((key == Qt::Key_Delete && mods == Qt::NoModifier) || (key == Qt::Key_D && mods == Qt::ControlModifier)) {
        if (m_states.Delete.Enabled)
            DeleteSelectedTasks();
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier) {
        OpenSelectedTask(0);
    } else if (IsTypeAheadKey(key) && mods == Qt::NoModifier) {
        GridIncrementalSearch(*dxgSendTasks, key, mods, "TaskName", {});
    } else {
        handled = false;
    }
    UpdateTaskActions(false);
    return handled;
}

// The main window's interfaces

namespace {

class TasksPage : public SendingTasksPage {
public:
    bool Provided() const override { return true; }
    QWidget* Create(QWidget* parent) override
    {
        MainWindow* window = parent ? qobject_cast<MainWindow*>(parent->window()) : nullptr;
        const int mode = window ? window->Display().GetDisplayMode() : static_cast<int>(TaskList::Outbox);
        auto* page = new TrfmSendTasksGrid(parent, window, IsTaskListMode(mode) ? mode : 8);
        return page;
    }
    void ModeChanged(int mode) override
    {
        if (TrfmSendTasksGrid* page = CurrentPage())
            page->SetMode(mode);
    }
    void Refresh() override
    {
        if (TrfmSendTasksGrid* page = CurrentPage())
            page->RefreshTaskGrid();
    }
    void SetGroupByPanelShown(bool shown) override
    {
        if (TrfmSendTasksGrid* page = CurrentPage())
            page->Grid().SetGroupByPanelVisible(shown);
    }
    void FocusFirstTask() override
    {
        if (TrfmSendTasksGrid* page = CurrentPage())
            FocusFirstGridNode(page->Grid());
    }
    QString StatusText() override
    {
        TrfmSendTasksGrid* page = CurrentPage();
        return page ? page->StatusText() : QString();
    }
    DataGrid* ActiveGrid() override
    {
        TrfmSendTasksGrid* page = CurrentPage();
        return page ? &page->Grid() : nullptr;
    }
    QString Title() override
    {
        TrfmSendTasksGrid* page = CurrentPage();
        return page ? page->GridModeCaption() : QString();
    }
    int SelectedTaskCount() override
    {
        TrfmSendTasksGrid* page = CurrentPage();
        return page ? static_cast<int>(page->Grid().SelectedCount()) : 0;
    }

    void OpenSelectedTask(int page) override
    {
        if (TrfmSendTasksGrid* grid = CurrentPage())
            grid->OpenSelectedTask(page);
    }
    void PerformTaskAction(int action) override
    {
        if (TrfmSendTasksGrid* grid = CurrentPage())
            grid->PerformTaskAction(action);
    }
    void PauseAllSending() override { OnPage(&TrfmSendTasksGrid::PauseAllSendingPrompt); }
    void DeleteSelectedTasks() override { OnPage(&TrfmSendTasksGrid::DeleteSelectedTasks); }
    void ArchiveSelectedTasks() override { OnPage(&TrfmSendTasksGrid::ArchiveSelectedTasks); }
    void UnarchiveSelectedTasks() override { OnPage(&TrfmSendTasksGrid::UnarchiveSelectedTasks); }
    void ExportTasksToCSV() override { OnPage(&TrfmSendTasksGrid::ExportTaskGridCsv); }
    void UpdateTaskActions() override
    {
        if (TrfmSendTasksGrid* page = CurrentPage())
            page->UpdateTaskActions(false);
    }
    void CopySelectedTaskRecipients() override { OnPage(&TrfmSendTasksGrid::CopySelectedTaskRecipients); }
    bool OpenTaskByText(const QString& text) override
    {
        TrfmSendTasksGrid* page = CurrentPage();
        if (!page || !page->FindTaskByText(text))
            return false;
        page->OpenSelectedTask(0);
        return true;
    }

private:
    /// Runs the page's command when the page is made.
    template <class Command>
    static void OnPage(Command command)
    {
        if (TrfmSendTasksGrid* page = CurrentPage())
            (page->*command)();
    }
};

}  // namespace

void ProvideSendTaskPages()
{
    Provide<SendingTasksPage, TasksPage>();
    ProvideTaskPropertiesFrame();
}
