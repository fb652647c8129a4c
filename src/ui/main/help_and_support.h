#pragma once

#include <QString>
#include <QStringList>

class QMenu;
class MainWindow;

/// The files that a support request attaches: the sending log, the debug log and the test-send log, each only when
/// it exists.
QStringList SupportAttachments(const QString& logFile);
/// The key folders window's items, "Settings Folder: " followed by the folder and so on; the debug and stationery
/// folders only when they hold something.
QStringList KeyFolderItems();
/// The folder of a key folders item: the text after its first ": ".
QString KeyFolderOfItem(const QString& item);

/// A sending task that can be started at once: the administrator's, waiting, active or paused.
struct StartableTask {
    int TaskID = 0;
    QString Name;     ///< Its name, else its subject.
    QString Caption;  ///< The name cut to the length of a menu item.
};
QList<StartableTask> StartableSendingTasks();
/// Makes a waiting task due at once; 0 takes the first one, after asking. Says so when none can be found. True when
/// a task was started.
bool StartWaitingSendingTask(int taskId);

/// Mails each file of a folder to one recipient, one message a file, after asking for the folder, the recipient and
/// the subject.
void SendFilesOfFolder();
/// Checks the structure of the list in a folder that the user picks; false when none was checked.
bool CheckStructureOfDatabase();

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
    /// The sending log that the last support request or forward was given, for the next that is given none.
    QString TakeLogFile(const QString& logFile);
    /// Opens a new message in the user's mail program; false, after saying why, when it could not be handed over.
    bool OpenInMailProgram(const QStringList& recipients, const QString& subject, const QStringList& attachments);

    MainWindow& m_window;
    QString m_lastLogFile;
};
