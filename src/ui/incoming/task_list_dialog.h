#pragma once

// "Tasks": the one list window of the automatic tasks (folder tasks, auto-responder rules, and the delayed messages
// of a welcome, responder or reminder schedule). It checks tasks on and off, and adds, clones, edits, renames and
// deletes them through the editor of their kind; it runs a folder task, or sends a rule or a delayed message to
// addresses at once; and for a schedule it edits the stop conditions. The rules of the list are in
// incoming/automatic_task_list.h.

#include "incoming/automatic_task_list.h"
#include "requests/automated_messages.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class TLinkLabel;
class TVtSpinEdit;
class TVtjvCheckTreeViewComboBox;

class TdlgTaskListEdit : public QDialog {
public:
    explicit TdlgTaskListEdit(const TaskListEdit& edit, QWidget* parent = nullptr);
    ~TdlgTaskListEdit() override;

    /// The items in the list, with their check marks.
    QList<TaskListItem> Items() const;

    void accept() override;

    QLabel* lblHeading;
    QLabel* lblNote;
    QListWidget* lstTasks;
    QPushButton* btnAdd;
    QPushButton* btnClone;
    QPushButton* btnEdit;
    QPushButton* btnDelete;
    TLinkLabel* lnkSelectAll;
    TLinkLabel* lnkDeselectAll;
    TLinkLabel* lnkAction;  ///< "Run Task..." or "Send to Addresses...".
    QGroupBox* grpOptions;
    // Folder tasks.
    QCheckBox* chkSendAcknowledgement = nullptr;
    QCheckBox* chkSendOptIn = nullptr;
    // Delayed messages.
    QCheckBox* chkStopGroup = nullptr;
    TVtjvCheckTreeViewComboBox* cmbStopGroup = nullptr;
    QCheckBox* chkStopField = nullptr;
    QComboBox* cmbStopField = nullptr;
    QLineEdit* edtStopValue = nullptr;
    QCheckBox* chkStopActivity = nullptr;
    TVtSpinEdit* spnStopDays = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildFolderOptions();
    void BuildStopConditions();
    void LoadOptions();
    void FillList();
    QListWidgetItem* AddItem(const TaskListItem& task);
    void ShowItem(QListWidgetItem& item, const TaskListItem& task);
    QString SelectedSection() const;
    /// The section of the selection; nothing, after the message, without one.
    bool NeedSelection(QString& section) const;
    QString NewSectionName() const;

    /// The editor of the mode; true when the task was saved.
    bool EditTask(const QString& section, bool isNew, const QString& sourceSection);
    void AddTask();
    void CloneTask();
    void EditSelectedTask();
    void DeleteSelectedTask();
    void RenameSelectedTask();
    void CheckAll(bool checked);
    void RunAction();
    void RunFolderTask();
    void SendRule();
    void SendDelayedMessage();

    /// The Active flags, and for a schedule the checks and the stop conditions; false when the window must stay.
    bool WriteSettings();
    StopConditionChoice StopConditions() const;

    TaskListEdit m_edit;
    TaskListMode m_mode;
    TaskListTexts m_texts;
};

/// Opens the list modally; true on OK.
bool ShowTaskList(const TaskListEdit& edit);
