#pragma once

#include <QString>

class Table;

#include <exception>
#include <memory>

// The main program's life cycle: what comes to life in which order when the program starts, what is saved and freed
// in which order when it ends, the handlers of idle moments and of exceptions that escape an event, and the bracket
// that every modal dialog of the main window runs inside. The main window shows and closes; this decides. Brackets
// nest: both timers stay stopped until the outermost dialog closes.

/// What the life cycle asks of the main window. The window provides it (Provide<MainWindowView, ...>); these defaults
/// stand for a program without one, that nobody watches.
class MainWindowView {
public:
    virtual ~MainWindowView() = default;

    /// Closes the window, which ends the message loop once the close sequence allowed it.
    virtual void CloseWindow() {}
    /// The start-up window, which the windows layer provides behind foundation's splash screen.
    virtual void ShowSplashScreen();

    /// Copies the window's layout (display mode, panel sizes, visible panels, search controls) into the program
    /// settings, just before they are written.
    virtual void CollectWindowState() {}
    /// The member grid's column layout, kept in the settings.
    virtual void SaveGridPositions() {}
    virtual void RestoreGridPositions() {}
    /// The member grid's current row and scroll, kept around a delete: one place, as the data module keeps one (a
    /// bulk delete saves it at each row and restores it once at its end).
    virtual void SaveMemberGridPosition() {}
    virtual void RestoreMemberGridPosition() {}
    /// A grid of the window, or of a page in it, that shows the table keeps its place around a delete of its rows.
    virtual void SaveTableGridPosition(Table& /*table*/) {}
    virtual void RestoreTableGridPosition(Table& /*table*/) {}
    /// While a list closes and opens: the grids let go of the tables (false) and take them again, the window paints
    /// nothing while a lock is held (locks nest), and its list commands follow the open list.
    virtual void SetDataSourcesEnabled(bool /*enabled*/) {}
    virtual void LockWindowUpdates(bool /*locked*/) {}
    virtual void RefreshDatabaseActions() {}
    /// After a list opened: the search-field choices, the member grid's loading of all records or in parts by the
    /// list's size, and its custom-field columns.
    virtual void RebuildSearchFields() {}
    virtual void ApplyLoadAllRecords() {}
    virtual void RebuildCustomFieldColumns() {}
    /// Reloads the group tree and the visible group search combos.
    virtual void ReloadGroupTree() {}
    /// Rebuilds the recent-databases menu from the list.
    virtual void RecentDatabasesChanged() {}
    /// The member-properties panel holds edits that are not saved yet, and saves them.
    virtual bool MemberEditsPending() { return false; }
    virtual void SaveMemberEdits() {}
    /// Holds the member grid's repaints and its table's controls while a dialog is open.
    virtual void SuspendMemberGrid(bool /*suspended*/) {}

    /// The current display mode, 0 to 28.
    virtual int DisplayMode() { return 0; }
    /// The number of members selected in the member grid; 0 where the grid shows no members.
    virtual int SelectedMemberCount() { return 0; }
    /// Builds the mode tree again, keeping its optional nodes, so that it follows the loaded settings.
    virtual void RebuildModeTree() {}
    virtual void ShowArchivedTasksNode() {}
    /// Adds or removes the "Pending Double Opt-In" node of the mode tree.
    virtual void ShowPendingDoubleOptInNode(bool /*shown*/) {}
    /// Fills the group tree from the groups table when it is empty or the start-up is still showing.
    virtual void FillGroupTree() {}
    /// Restores the display mode from its saved text.
    virtual void RestoreDisplayMode(const QString& /*mode*/) {}
    /// Shows the window as the selected display mode asks.
    virtual void ApplyDisplayMode() {}
    /// Gives the focus to the page of the current display mode, once the show is over.
    virtual void ShowCurrentModePage() {}

    virtual void RefreshCaption() {}
    /// Shows a passing text, such as a run's progress, as the window's caption until the next refresh.
    virtual void ShowCaption(const QString& /*caption*/) {}
    /// The information page, with its database name and counts.
    virtual void RefreshInformation() {}
    virtual void RefreshFeatureGuide() {}
    virtual void RefreshSevenDayStatistics() {}
    /// With whole, the whole display; else only the selection status and the toolbar buttons.
    virtual void RefreshDisplay(bool /*whole*/) {}
    virtual void RefreshMemberTable() {}
    virtual void RepaintGroupTree() {}
    /// Selects the current mode-tree node again, as after a click on it.
    virtual void ReselectCurrentMode() {}
    /// Sets the search panel to look for the value in the field of that caption, by "contains" or "is", and shows the
    /// search mode; with run the search runs at once.
    virtual void SearchMailingList(const QString& /*fieldCaption*/, const QString& /*value*/, bool /*contains*/,
                                   bool /*run*/)
    {
    }

    /// The active window is the main window, the sending summary, or none at all (nobody is watching).
    virtual bool ActiveFormIsMainWindow() { return true; }
    virtual void BringToFront() {}
    /// Hides the window to the tray (true) or brings it back.
    virtual void SendToSystemTray(bool /*toTray*/) {}
    virtual bool TrayIconVisible() { return false; }
    virtual void SetCloseToTrayButtons(bool /*closeToTray*/) {}

    /// The Options dialog, modal; the chosen page, and only that page when asked (-1 keeps the last page).
    virtual void ShowOptionsDialog(int pageIndex, bool onlyThatPage);
    /// The first-run set-up wizard.
    virtual void RunSetUpWizard();
    /// The wizard of the synchronisation of the members with the mail program's contacts, which the add-in's
    /// "Sync Contacts" asks for.
    virtual void RunContactSyncWizard();
    /// The automatic update check, which decides by its stored dates whether to ask the server.
    virtual void CheckForUpdates() {}
    /// The expanded state of the mode tree's four parent nodes, written to the registry when the window goes.
    virtual void SaveModeTreeState() {}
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
