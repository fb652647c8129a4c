#pragma once

#include <QString>

/// How an import that a parameter asks for is started.
struct ParameterImport {
    QString File;
    bool PromptImmediately = false;  ///< The import dialog goes straight to the import.
    bool Silent = false;
};

class UnwatchedParameters;

/// The windows and features that the parameters of a start or a hand-over reach (ConnectProgramStart). Until they
/// are provided, UnwatchedParameters stands for a program that nobody watches.
class ParameterServices {
public:
    using Standby = UnwatchedParameters;

    virtual ~ParameterServices() = default;

    /// True when the main window itself, and none of its dialogs, is in front, or when no window is active at all.
    virtual bool MainWindowActive() = 0;
    virtual bool TrayIconVisible() = 0;
    virtual void RestoreFromTray() = 0;
    virtual void GoToTray() = 0;
    /// Restores the main window and brings it in front of other programs' windows.
    virtual void BringToFront() = 0;

    /// Retrieves and processes the list's mail now.
    virtual void CheckForNewEntries() = 0;
    virtual void OutlookSynchronisationWizard() = 0;
    virtual void ForwardOutlookMessage(const QString& entryId) = 0;
    virtual void ProcessOutlookSelection(const QString& entryIdOrListFile) = 0;
    /// Hands the items to the address collection; "/A" gives mode 1, "/B" mode 0.
    virtual void AddOutlookSelection(const QString& entryIdOrListFile, int mode) = 0;

    virtual void ImportMailingListFile(const ParameterImport& import) = 0;
    /// Runs a saved web-form submission through the web-form processing, as a test of the form's settings.
    virtual void ProcessWebFormTestFile(const QString& fileName) = 0;
    /// Opens the message window with a message file.
    virtual void PromptToSendMessage(const QString& fileName) = 0;
    /// Opens a message that the toolbar add-in saved for the program, and deletes its file.
    virtual void OpenHandedOverMessage(const QString& fileName) = 0;
    /// The masks of the files that open as a message, such as "*.qvn;*.vtmsg".
    virtual QString GetOpenMessageFileMask() = 0;
};

/// Nobody watches: the main window counts as active, there is no tray icon, and a request that nothing can serve is
/// written to the debug log and dropped.
class UnwatchedParameters : public ParameterServices {
public:
    bool MainWindowActive() override { return true; }
    bool TrayIconVisible() override { return false; }
    void RestoreFromTray() override {}
    void GoToTray() override {}
    void BringToFront() override {}
    void CheckForNewEntries() override;
    void OutlookSynchronisationWizard() override;
    void ForwardOutlookMessage(const QString& entryId) override;
    void ProcessOutlookSelection(const QString& entryIdOrListFile) override;
    void AddOutlookSelection(const QString& entryIdOrListFile, int mode) override;
    void ImportMailingListFile(const ParameterImport& import) override;
    void ProcessWebFormTestFile(const QString& fileName) override;
    void PromptToSendMessage(const QString& fileName) override;
    void OpenHandedOverMessage(const QString& fileName) override;
    QString GetOpenMessageFileMask() override;
};
