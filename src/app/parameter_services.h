#pragma once

#include <QString>

/// How an import that a parameter asks for is started.
struct ParameterImport {
    QString File;
    bool PromptImmediately = false;  ///< The import dialog goes straight to the import.
    bool Silent = false;
};

/// The windows and features that the parameters of a start or a hand-over reach. The main window, the importer, the
/// web-form test, the message window and the Outlook hand-over provide their parts; until they do, these defaults
/// stand for a program that nobody watches: the main window counts as active, there is no tray icon, and a request
/// that nothing can serve yet is written to the debug log and dropped.
class ParameterServices {
public:
    virtual ~ParameterServices() = default;

    /// True when the main window itself, and none of its dialogs, is in front, or when no window is active at all.
    virtual bool MainWindowActive() { return true; }
    virtual bool TrayIconVisible() { return false; }
    virtual void RestoreFromTray() {}
    virtual void GoToTray() {}
    /// Restores the main window and brings it in front of other programs' windows.
    virtual void BringToFront() {}

    /// Retrieves and processes the list's mail now.
    virtual void CheckForNewEntries();
    virtual void OutlookSynchronisationWizard();
    virtual void ForwardOutlookMessage(const QString& entryId);
    virtual void ProcessOutlookSelection(const QString& entryIdOrListFile);
    /// Hands the items to the address collection; "/A" gives mode 1, "/B" mode 0.
    virtual void AddOutlookSelection(const QString& entryIdOrListFile, int mode);

    virtual void ImportMailingListFile(const ParameterImport& import);
    /// Runs a saved web-form submission through the web-form processing, as a test of the form's settings.
    virtual void ProcessWebFormTestFile(const QString& fileName);
    /// Opens the message window with a message file.
    virtual void PromptToSendMessage(const QString& fileName);
    /// Opens a message that the toolbar add-in saved for the program, and deletes its file.
    virtual void OpenHandedOverMessage(const QString& fileName);
    /// The masks of the files that open as a message, such as "*.qvn;*.vtmsg".
    virtual QString GetOpenMessageFileMask();
};
