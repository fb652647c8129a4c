#pragma once

#include <QString>

class Table;

#include <exception>
#include <memory>

// The main program's life cycle: what comes to life in which order when the program starts, what is saved and freed
// in which order when it ends, the handlers of idle moments and of exceptions that escape an event, and the bracket
// that every modal dialog of the main window runs inside. The main window shows and closes; this decides. Brackets
// nest: both timers stay stopped until the outermost dialog closes.

class WindowlessView;

/// What the life cycle asks of the main window. The window provides it (Provide<MainWindowView, ...>); until then,
/// and after it, WindowlessView stands for a program without one, that nobody watches.
class MainWindowView {
public:
    using Standby = WindowlessView;

    virtual ~MainWindowView() = default;

    /// Closes the window, which ends the message loop once the close sequence allowed it.
    virtual void CloseWindow() = 0;
    /// The start-up window, which the windows layer provides behind foundation's splash screen.
    virtual void ShowSplashScreen() = 0;

    /// Copies the window's layout (display mode, panel sizes, visible panels, search controls) into the program
    /// settings, just before they are written.
    virtual void CollectWindowState() = 0;
    /// The member grid's column layout, kept in the settings.
    virtual void SaveGridPositions() = 0;
    virtual void RestoreGridPositions() = 0;
    /// The member grid's current row and scroll, kept around a delete: one place, as the data module keeps one (a
    /// bulk delete saves it at each row and restores it once at its end).
    virtual void SaveMemberGridPosition() = 0;
    virtual void RestoreMemberGridPosition() = 0;
    /// A grid of the window, or of a page in it, that shows the table keeps its place around a delete of its rows.
    virtual void SaveTableGridPosition(Table& table) = 0;
    virtual void RestoreTableGridPosition(Table& table) = 0;
    /// While a list closes and opens: the grids let go of the tables (false) and take them again, the window paints
    /// nothing while a lock is held (locks nest), and its list commands follow the open list.
    virtual void SetDataSourcesEnabled(bool enabled) = 0;
    virtual void LockWindowUpdates(bool locked) = 0;
    virtual void RefreshDatabaseActions() = 0;
    /// After a list opened: the search-field choices, the member grid's loading of all records or in parts by the
    /// list's size, and its custom-field columns.
    virtual void RebuildSearchFields() = 0;
    virtual void ApplyLoadAllRecords() = 0;
    virtual void RebuildCustomFieldColumns() = 0;
    /// Reloads the group tree and the visible group search combos.
    virtual void ReloadGroupTree() = 0;
    /// Rebuilds the recent-databases menu from the list.
    virtual void RecentDatabasesChanged() = 0;
    /// The member-properties panel holds edits that are not saved yet, and saves them.
    virtual bool MemberEditsPending() = 0;
    virtual void SaveMemberEdits() = 0;
    /// Holds the member grid's repaints and its table's controls while a dialog is open.
    virtual void SuspendMemberGrid(bool suspended) = 0;

    /// The current display mode, 0 to 28.
    virtual int DisplayMode() = 0;
    /// The number of members selected in the member grid; 0 where the grid shows no members.
    virtual int SelectedMemberCount() = 0;
    /// Builds the mode tree again, keeping its optional nodes, so that it follows the loaded settings.
    virtual void RebuildModeTree() = 0;
    virtual void ShowArchivedTasksNode() = 0;
    /// Adds or removes the "Pending Double Opt-In" node of the mode tree.
    virtual void ShowPendingDoubleOptInNode(bool shown) = 0;
    /// Fills the group tree from the groups table when it is empty or the start-up is still showing.
    virtual void FillGroupTree() = 0;
    /// Restores the display mode from its saved text.
    virtual void RestoreDisplayMode(const QString& mode) = 0;
    /// Shows the window as the selected display mode asks.
    virtual void ApplyDisplayMode() = 0;
    /// Gives the focus to the page of the current display mode, once the show is over.
    virtual void ShowCurrentModePage() = 0;

    virtual void RefreshCaption() = 0;
    /// Shows a passing text, such as a run's progress, as the window's caption until the next refresh.
    virtual void ShowCaption(const QString& caption) = 0;
    /// The information page, with its database name and counts.
    virtual void RefreshInformation() = 0;
    virtual void RefreshFeatureGuide() = 0;
    virtual void RefreshSevenDayStatistics() = 0;
    /// Builds the search panel's choice of fields again: custom fields were created.
    virtual void RefreshSearchFields() = 0;
    /// The current member joined or left a group: in the groups mode, its mark in the group grid follows.
    virtual void MarkCurrentMemberInGroups() = 0;
    /// With whole, the whole display; else only the selection status and the toolbar buttons.
    virtual void RefreshDisplay(bool whole) = 0;
    virtual void RefreshMemberTable() = 0;
    virtual void RepaintGroupTree() = 0;
    /// Selects the current mode-tree node again, as after a click on it.
    virtual void ReselectCurrentMode() = 0;
    /// Sets the search panel to look for the value in the field of that caption, by "contains" or "is", and shows the
    /// search mode; with run the search runs at once.
    virtual void SearchMailingList(const QString& fieldCaption, const QString& value, bool contains, bool run) = 0;

    /// The active window is the main window, the sending summary, or none at all (nobody is watching).
    virtual bool ActiveFormIsMainWindow() = 0;
    virtual void BringToFront() = 0;
    /// Hides the window to the tray (true) or brings it back.
    virtual void SendToSystemTray(bool toTray) = 0;
    virtual bool TrayIconVisible() = 0;
    virtual void SetCloseToTrayButtons(bool closeToTray) = 0;

    /// The Options dialog, modal; the chosen page, and only that page when asked (-1 keeps the last page).
    virtual void ShowOptionsDialog(int pageIndex, bool onlyThatPage) = 0;
    /// The first-run set-up wizard.
    virtual void RunSetUpWizard() = 0;
    /// The wizard of the synchronisation of the members with the mail program's contacts, which the add-in's
    /// "Sync Contacts" asks for.
    virtual void RunContactSyncWizard() = 0;
    /// The automatic update check, which decides by its stored dates whether to ask the server.
    virtual void CheckForUpdates() = 0;
    /// The expanded state of the mode tree's four parent nodes, written to the registry when the window goes.
    virtual void SaveModeTreeState() = 0;
};

/// No main window: nothing is shown or kept, the window counts as active, and a dialog that is asked for says that it
/// is not available.
class WindowlessView : public MainWindowView {
public:
    void CloseWindow() override {}
    void ShowSplashScreen() override;
    void CollectWindowState() override {}
    void SaveGridPositions() override {}
    void RestoreGridPositions() override {}
    void SaveMemberGridPosition() override {}
    void RestoreMemberGridPosition() override {}
    bool MemberEditsPending() override { return false; }
    void SaveMemberEdits() override {}
    void SuspendMemberGrid(bool /*suspended*/) override {}
    int DisplayMode() override { return 0; }
    int SelectedMemberCount() override { return 0; }
    void RebuildModeTree() override {}
    void ShowArchivedTasksNode() override {}
    void ShowPendingDoubleOptInNode(bool /*shown*/) override {}
    void FillGroupTree() override {}
    void RestoreDisplayMode(const QString& /*mode*/) override {}
    void ApplyDisplayMode() override {}
    void ShowCurrentModePage() override {}
    void RefreshCaption() override {}
    void ShowCaption(const QString& /*caption*/) override {}
    void RefreshInformation() override {}
    void RefreshFeatureGuide() override {}
    void RefreshSevenDayStatistics() override {}
    void RefreshSearchFields() override {}
    void MarkCurrentMemberInGroups() override {}
    void SaveTableGridPosition(Table& /*table*/) override {}
    void RestoreTableGridPosition(Table& /*table*/) override {}
    void SetDataSourcesEnabled(bool /*enabled*/) override {}
    void LockWindowUpdates(bool /*locked*/) override {}
    void RefreshDatabaseActions() override {}
    void RebuildSearchFields() override {}
    void ApplyLoadAllRecords() override {}
    void RebuildCustomFieldColumns() override {}
    void ReloadGroupTree() override {}
    void RecentDatabasesChanged() override {}
    void RefreshDisplay(bool /*whole*/) override {}
    void RefreshMemberTable() override {}
    void RepaintGroupTree() override {}
    void ReselectCurrentMode() override {}
    void SearchMailingList(const QString& /*fieldCaption*/, const QString& /*value*/, bool /*contains*/,
                           bool /*run*/) override
    {
    }
    bool ActiveFormIsMainWindow() override { return true; }
    void BringToFront() override {}
    void SendToSystemTray(bool /*toTray*/) override {}
    bool TrayIconVisible() override { return false; }
    void SetCloseToTrayButtons(bool /*closeToTray*/) override {}
    void ShowOptionsDialog(int pageIndex, bool onlyThatPage) override;
    void RunSetUpWizard() override;
    void RunContactSyncWizard() override;
    void CheckForUpdates() override {}
    void SaveModeTreeState() override {}
};

/// The life cycle of the main window, from its creation to its destruction; Instance<ProgramLifeCycle>().
class ProgramLifeCycle {
public:
    ProgramLifeCycle();
    ~ProgramLifeCycle();
    ProgramLifeCycle(const ProgramLifeCycle&) = delete;
    ProgramLifeCycle& operator=(const ProgramLifeCycle&) = delete;

    /// Set once the close sequence has started, so that it runs once; cleared at the end of FormCreate.
    bool ClosingInProgress = true;
    /// The window is being hidden to or restored from the tray: showing and closing do nothing meanwhile.
    bool TrayTransition = false;
    /// A close that must end the program, not go to the tray: the Close action, the end of the session, SIGTERM.
    bool ExitRequested = false;
    /// Changed only through SetCloseToTray.
    bool CloseToTray = false;
    /// No modal dialog of the main window is open; automatic retrieval and scheduled sending run only while it is set.
    bool MainWindowFree = true;

    // Work that waits for the next idle moment.
    bool FilterRefreshPending = false;
    bool MemberTableRefreshPending = false;
    bool RecentListRefreshPending = false;
    bool ModeRedisplayPending = false;

    bool ModeChangeInProgress = false;
    bool AccessViolationShown = false;
    /// Set when the automatic update check started, or a check by hand stood for it: it runs once a run.
    bool UpdateCheckStarted = false;
    /// The close sequence has run to its end.
    bool Closed = false;
    /// SIGTERM or SIGINT came: the message loop ends, and the close sequence runs after it.
    bool TerminationRequested = false;

    /// The program block, once the main window exists and before it is shown: the watch of termination signals and
    /// idle moments, the splash screen and the list.
    void StartProgram();
    /// The main window's creation steps.
    void FormCreate();
    /// The main window's first show: the settings, the timers, the display, the start-up parameters.
    void FormShow();
    /// A request to close: close-to-tray, the question about a scheduled task, then the close sequence. True when
    /// the window may close.
    bool FormCloseQuery();
    /// The close sequence: grid layout, the closing daily tasks, settings, the list, queued automated messages.
    void FormClose();
    /// When the window goes: the registry flags, the recent list.
    void FormDestroy();
    /// The application's idle handler.
    void DoIdle();
    /// The handler of every exception that escapes an event, a timer or the idle handler.
    void AppException(const std::exception& error);
    void AppException(const QString& message, bool listIndexError = false);

    /// Before another list is opened or created, and after.
    void BeforeLoading();
    void AfterLoading();

    /// Stops the retrieval timer and the scheduled-sending timer.
    void DisableTimers();
    /// Before a modal dialog of the main window: pending member edits, the member grid and both timers.
    void NewFormPreparation();
    /// After it: restores what NewFormPreparation suspended, refreshes the display and re-arms both timers.
    void AfterDialogDisplay(bool refreshInfo, bool forceRefresh);

    /// The Options dialog; with refreshAfter inside the dialog bracket. pageIndex -1 keeps the page.
    void DisplayOptions(bool refreshAfter, int pageIndex, bool onlyThatPage);
    void SetCloseToTray(bool closeToTray);
    /// Offers to save the member-properties panel's unsaved edits before something else takes over.
    void AskToSaveMemberEdits();
    /// The one-time question whether Exchange-format addresses may be resolved.
    void AskRetrieveExchangeAddresses();

    /// A normal close of the main window, as the close button gives: /AUTOCLOSE after an automatic run uses it.
    void CloseMainWindow();
    /// A close that ends the program whatever close-to-tray says: the Close action and the end of the session.
    void RequestExit();
    /// SIGTERM and SIGINT: ends every message loop and cancels the work in progress, so that the close sequence runs
    /// once the stack has unwound, without questions.
    void Terminate();
    /// The message loop; then the close sequence, unless the window's close already ran it.
    int RunMessageLoop();

private:
    bool IdleWorkPending();

    struct RunState;
    std::shared_ptr<RunState> m_run;
};

/// The program's one life cycle.
ProgramLifeCycle& LifeCycle();

/// Runs a modal dialog of the main window inside NewFormPreparation and AfterDialogDisplay: the second runs however
/// the dialog ends.
class DialogBracket {
public:
    explicit DialogBracket(bool refreshInfo = false, bool forceRefresh = false);
    ~DialogBracket();
    DialogBracket(const DialogBracket&) = delete;
    DialogBracket& operator=(const DialogBracket&) = delete;

    /// What AfterDialogDisplay is to refresh, once the dialog's result is known.
    void SetRefresh(bool refreshInfo, bool forceRefresh);

private:
    bool m_refreshInfo;
    bool m_forceRefresh;
};

/// The splash screen is shown unless the first parameter is a switch.
bool SplashScreenWanted();

/// The main window itself, and none of its dialogs, is in front; or no window is active at all.
bool MainWindowActive();

/// Puts the life cycle and the main window's routines behind the interfaces that the parameters of a start and the
/// lower layers reach them by.
void ConnectProgramStart();
/// The parts of the settings load and save that the layers above the settings hold: the retrieval accounts and the
/// main window's state.
void ConnectSettingsParts();
