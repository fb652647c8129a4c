#pragma once

#include "sending/task_recipients.h"

#include <QHash>
#include <QWidget>

#include <functional>

class DataGrid;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

/// The Recipients page of the task window: the task's recipient table with the status of each, counted and filtered,
/// and the commands that mark recipients. The grid reads only the rows on screen, and keeps its selection as ranges.
class TaskRecipientsPage : public QWidget {
public:
    explicit TaskRecipientsPage(QWidget* parent = nullptr);
    ~TaskRecipientsPage() override;

    TaskRecipients& Logic() { return m_recipients; }
    const TaskRecipients& Logic() const { return m_recipients; }
    DataGrid& Grid() const { return *dxgRecipients; }
    /// The page's commands by name ("actMarkSent"); they belong to the page and the window places them.
    QAction* Action(const QString& name) const;
    QList<QAction*> RibbonActions() const;
    QMenu* ProcessAsMenu() const { return m_processAs; }
    QMenu* OtherMenu() const { return m_other; }

    /// Runs after a change of the counts, so that the window writes them back and refreshes its commands.
    std::function<void()> OnCountsChanged;
    /// "Refresh Status of All Recipients" asks the window to refill its properties.
    std::function<void()> OnRefreshed;
    /// Whether the page is the one shown; the commands are enabled only there.
    std::function<bool()> IsShown;
    /// The task is personalized, so that added recipients may lack fields.
    std::function<bool()> TaskPersonalized;
    std::function<bool()> TaskIsSms;

    bool LoadRecipients(bool fullCount, bool unsubscribedCount);
    void ReleaseRecipients();
    void UpdateRecipientLabels();
    void UpdateRecipientActions();

    void MarkRecipients(RecipientMark kind);
    void BatchMarkRecipients(bool sent);
    void AddRecipients();
    void EditCurrentRecipient();
    void ViewMember();
    void CopyRecipientsToClipboard();
    void SelectAll();
    void ExportRecipients();
    void RefreshAllStatuses();
    void FindRecipient();
    /// The grid's own delete: the selected rows go, after a question.
    void DeleteSelectedRecipients();

private:
    void BuildColumns();
    void BuildActions();
    void FillFilterItems();
    void FilterChosen(int index);
    bool HandleKey(QKeyEvent& event);
    int SelectedStatus() const;
    void Changed();

    TaskRecipients m_recipients;
    QLabel* lblSendProgress;
    QLabel* lblSuccessRate;
    QComboBox* cmbSearchType;
    QLineEdit* edtFindRecipient;
    QPushButton* btnFindRecipient;
    DataGrid* dxgRecipients;
    QHash<QString, QAction*> m_actions;
    QMenu* m_processAs;
    QMenu* m_other;
    QMenu* m_popup;
    bool m_findFirst = true;
    bool m_filling = false;
};
