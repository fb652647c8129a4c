#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>

class ChartView;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class Ribbon;
class RibbonGroup;
class SendLogLineView;
class TaskRecipientsPage;
class TfraEditor;
class TfraViewMessageHeader;
class TrfmSendTasksGrid;

/// What the task window shows: all four pages, the recipients alone, or the send log alone.
enum class TaskWindowView { Full = 0, Recipients = 1, Log = 2 };
/// The pages, in the order of the View commands.
enum class TaskWindowPage { Properties = 0, Message = 1, Recipients = 2, Log = 3 };

/// "Task Properties": one sending task in four pages (its properties with a progress chart, its message, its
/// recipients, its send log) and the operations on it. The live view of a running send shows the recipients that the
/// run has open, and never closes, counts back or sends from them.
class TdlgSendTaskProperties : public QDialog {
public:
    explicit TdlgSendTaskProperties(QWidget* owner = nullptr);
    ~TdlgSendTaskProperties() override;

    /// The caller's task grid, for Prior and Next; null hides them and Delete Task.
    void SetGrid(TrfmSendTasksGrid* grid);
    void SetView(TaskWindowView view);
    TaskWindowView View() const { return m_view; }
    void SetLive(bool live);
    bool IsLive() const { return m_live; }
    void SetTaskIndex(int index);
    int TaskIndex() const { return m_taskIndex; }
    void SetLogPath(const QString& path) { m_logPath = path; }
    QString LogPath() const { return m_logPath; }

    void ShowPage(TaskWindowPage page);
    TaskWindowPage CurrentPage() const;
    void RefreshTask();
    void UpdatePage();
    void FillProperties();
    void ShowTaskMessage();
    void LoadSendLog();
    void UpdateWindowActions();
    void MoveToTask(bool next);
    void ReleaseRecipients();

    QAction* Action(const QString& name) const;
    TaskRecipientsPage& Recipients() const { return *m_recipients; }
    SendLogLineView& Log() const { return *redLogFile; }
    TfraViewMessageHeader& MessageHeader() const { return *fraHeader; }
    TfraEditor& Editor() const { return *fraEditor; }
    bool PropertiesLoaded() const { return m_propertiesLoaded; }
    bool MessageLoaded() const { return m_messageLoaded; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QAction* MakeAction(const QString& name, const QString& caption, std::function<void()> run,
                        const QKeySequence& keys = {});
    void BuildActions();
    void BuildRibbon();
    QWidget* BuildPropertiesPage();
    QWidget* BuildMessagePage();
    QWidget* BuildLogPage();
    bool LocateTask();
    bool HasRecipientTable(bool fileTest);
    void SaveCounts();
    void SetChartStyle(bool pie);

    void SendNowHeader();
    void StartTask(bool sendToAll, bool restart);
    void PauseTask();
    void DeleteTask();
    void EditMessage();
    void EditSchedule();
    void EditTaskRecipients();
    void EditTaskSender();
    void ProfileChosen(int index);
    void HandleNewSendingProfileItem();
    void EditProfile();
    void FillProfileCombo();
    void FindInLog(bool fromStart);
    void SaveLog();
    void SaveMessage();
    void PrintLog();
    void PrintPage();

    Ribbon* m_ribbon;
    QHash<QString, QAction*> m_actions;
    QHash<QString, RibbonGroup*> m_groups;
    QStackedWidget* pgcPages;
    TaskRecipientsPage* m_recipients;

    // Properties
    QLabel* lblHeading;
    QLabel* lblSubjectCaption;
    QLabel* lblAttemptsCaption;
    QHash<QString, QLineEdit*> m_edits;
    QComboBox* cmbProfile;
    QPushButton* btnEditProfile;
    QPushButton* btnEditSched;
    QPushButton* btnShowRecipients;
    QPushButton* btnUpdateCounts;
    QPushButton* btnChartStyle;
    ChartView* chtProgressPie;
    ChartView* chtProgressBar;

    // Message
    TfraViewMessageHeader* fraHeader;
    TfraEditor* fraEditor;

    // Log
    QLabel* lblLogFile;
    QLineEdit* edtFindLog;
    QPushButton* btnFindLog;
    SendLogLineView* redLogFile;
    bool m_logReadable = false;

    QPointer<TrfmSendTasksGrid> m_grid;
    TaskWindowView m_view = TaskWindowView::Full;
    bool m_live = false;
    bool m_editable = true;  ///< a window edits the task's message and schedule
    int m_taskIndex = -1;
    QString m_logPath;
    QString m_createdText;
    bool m_propertiesLoaded = false;
    bool m_messageLoaded = false;
    bool m_logLoaded = false;
    bool m_refreshing = false;
    bool m_released = false;
    bool m_findFirst = true;
};

/// Opens the window on the task in the grid's current row: its properties, or its message.
void ShowSendTaskProperties(TrfmSendTasksGrid* grid, bool messagePage);
/// The send log alone; "The log file could not be found!" when it is not there.
void ShowSendLog(const QString& path, QWidget* owner = nullptr);
/// The recipients of the running send; the run's place in its recipient table is kept.
void ShowSendingRecipients(QWidget* owner = nullptr);

/// Puts the windows behind SendTaskWindows and the "View Recipients" links of the run's windows.
void ProvideSendTaskWindows();
