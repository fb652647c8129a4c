#pragma once

#include <QString>

class QMenu;
class QWidget;
class MainWindow;

/// Help, support and the shortcuts to the sending tasks.
class HelpAndSupport {
public:
    explicit HelpAndSupport(MainWindow& window);
    ~HelpAndSupport();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    /// Whether the command of the named action can work now: false while the window it opens is not provided.
    bool Available(const QString& actionName) const;

    void SendSupportRequest(const QString& logFile = {});
    void ForwardSendingLog(const QString& logFile, const QString& subject);
    void ShowKeyFolders();
    /// "Check a Database...": checks the structure of a database in a folder the user picks.
    void PromptToUpdateTable();
    void FolderSendingUtility();
    void ResendLastMessage();
    /// Fills a "Start Sending Task" submenu with the waiting tasks; hides it when none waits.
    void FillStartSendingTaskMenu(QMenu* menu);
    /// Starts a waiting task at once; 0 starts the first one after asking.
    void StartSendingTask(int taskId);
    /// "Send Now without ISP Limits...": whether it is offered, and running it.
    bool SendWithoutRestrictionsOffered() const;
    void SendWithoutRestrictions();
    /// Prepares the mode tree's popup before it opens.
    void PrepareDisplayModeMenu(QMenu* menu);
    void RefreshSendTasks();
    void UpdateDatabaseActions();

private:
    MainWindow& m_window;
};
