#pragma once

#include "sending/task_display.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class DataGrid;
class MainWindow;
class QMenu;
class Table;
struct GridNode;

/// The page of the Outbox, Completed Tasks, Automated Emails and Archived Tasks: the sending tasks of the mode on
/// the tasks display cursor, with the commands of the main window's Sending Task page working on its selection.
class TrfmSendTasksGrid : public QWidget {
public:
    /// window may be null: the page then sets no command of a main window.
    TrfmSendTasksGrid(QWidget* parent, MainWindow* window, int mode);
    ~TrfmSendTasksGrid() override;

    DataGrid& Grid() const { return *dxgSendTasks; }
    int Mode() const { return m_mode; }
    void SetMode(int mode);

    void ApplyModeFilter();
    void UpdateTaskCountText();
    QString StatusText() const;
    QString GridModeCaption() const;
    void LoadTaskGridLayout();
    void SaveTaskGridLayout();
    /// Sets the states of the task commands for the selection; with panel the properties panel follows.
    void UpdateTaskActions(bool panel);
    const TaskCommandStates& CommandStates() const { return m_states; }

    /// 0 send now, 1 send to all recipients, 2 pause, 3 delete, 4 restart, 5 archive, 6 un-archive, 7 copy recipients.
    void PerformTaskAction(int action);
    /// 0 properties, 1 edit schedule, 2 edit message, 3 properties on the message page.
    bool OpenSelectedTask(int kind);
    void DeleteSelectedTasks();
    void ArchiveSelectedTasks();
    void UnarchiveSelectedTasks();
    void PauseAllSendingPrompt();
    void CopySelectedTaskRecipients();
    void ExportTaskGridCsv();
    bool FindTaskByText(const QString& text);
    void RefreshTaskGrid();
    void SetGridAutoWidth(bool autoWidth);
    QString TaskRowHintText(const GridNode& node) const;

    /// The task's fields of a row of the grid.
    TaskRow RowAt(int row) const;
    /// The keys ("Index") of the selected rows in row order.
    QList<qint64> SelectedKeys() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildColumns();
    void BuildMenus();
    void ShowHeaderMenu(int column, const QPoint& at);
    bool HandleKey(QKeyEvent& event);
    void NoteActivity();
    bool LocateTask(qint64 key);
    Table& StatusReader();
    QString CellText(const GridNode& node, const char* column) const;

    DataGrid* dxgSendTasks;
    QMenu* popRightClick;
    QMenu* pmHeader;
    QPointer<MainWindow> m_window;
    int m_mode;
    QString m_layoutSuffix;
    int m_headerColumn = -1;
    TaskCommandStates m_states;
    std::unique_ptr<Table> m_statusReader;
};

/// Puts the task page, its commands and the properties frame behind the main window's interfaces.
void ProvideSendTaskPages();

/// The grid of the sending-task page; null while the page does not exist.
DataGrid* GetSendTasksGrid();
