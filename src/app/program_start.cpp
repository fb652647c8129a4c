#include "app/program_start.h"

#include "app/automated_sending.h"
#include "app/instance_hand_over.h"
#include "app/main_window_services.h"
#include "app/program_mail_store.h"
#include "app/program_settings.h"
#include "app/retrieval_timer.h"
#include "app/sending_timer.h"
#include "app/settings_load.h"
#include "database/data_module.h"
#include "database/data_module_start.h"
#include "database/open_database.h"
#include "database/recent_databases.h"
#include "foundation/debug_log.h"
#include "foundation/debug_logger.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/auto_checking_settings.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings_folder.h"
#include "foundation/splash_screen.h"
#include "foundation/text.h"
#include "mailstore/mail_program/mail_program.h"
#include "mailstore/mail_program/outlook_folders.h"
#include "members/log_archive.h"
#include "platform/build_settings.h"
#include "platform/command_line.h"
#include "platform/folders.h"
#include "platform/program_state.h"
#include "platform/termination_signals.h"
#include "sending/sending_limits.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QList>
#include <QSysInfo>
#include <QTimer>

#include <stdexcept>
#include <typeinfo>

namespace {

constexpr char16_t kCheckSwitch[] = u"/C";
constexpr int kOneDayMs = 86'400'000;

constexpr int kFeaturesMode = 1;
constexpr int kMailingListMode = 2;
constexpr int kGroupsMode = 4;
constexpr int kMessageCenterMode = 7;
constexpr int kHistoryMode = 12;
constexpr int kStatisticsMode = 19;

bool IsHistoryView(int mode)
{
    return mode >= 13 && mode <= 18;
}

bool IsStatisticsView(int mode)
{
    return mode >= 20 && mode <= 28;
}

bool ShowsFeatureGuide(int mode)
{
    return mode == kFeaturesMode || mode == kMailingListMode || mode == kMessageCenterMode || mode == kHistoryMode ||
           mode == kStatisticsMode;
}

bool FirstParameterIsCheck()
{
    return SameSwitchText(CommandLineParameters().value(0), kCheckSwitch);
}

MainWindowView& View()
{
    return Instance<MainWindowView>();
}

/// The seconds until a scheduled mailing is due (0 when due now), when the sending timer waits for one within a day.
std::optional<qint64> ScheduledSendingDueWithinADay()
{
    const SendingTimer& timer = Instance<SendingTimer>();
    if (!timer.IsEnabled() || timer.Interval() >= kOneDayMs)
        return std::nullopt;
    int taskId = -1;
    const int seconds = GetNextSendDelta(true, taskId, false);
    if (seconds < 0)
        return std::nullopt;
    return seconds;
}

/// Runs a step of the close sequence; what goes wrong there is logged, and the next step runs.
template <class Step>
void CloseStep(const char* name, Step step)
{
    try {
        step();
    } catch (const std::exception& error) {
        AddToDebugLog("FormClose", "%s: %s", name, ErrorText(error));
    } catch (...) {
        AddToDebugLog("FormClose", "%s: unknown error", name);
    }
}

}  // namespace

/// The run's inner state: what each open dialog bracket keeps for its AfterDialogDisplay, the record counts that the
/// brackets reuse until the list changes, and the idle and closing state.
struct ProgramLifeCycle::RunState {
    struct Saved {
        bool Filtered = false;
        QString Filter;
    };
    /// One entry for each open bracket: a dialog may open another inside its own bracket.
    QList<Saved> Open;

    // The list's state when the record counts were last refreshed.
    QString CountedFolder;
    qint64 MembersChangeCount = -1;
    qint64 LinksChangeCount = -1;

    /// Posted idle calls belong to it, so that they are dropped with the program's state.
    QObject PostedCalls;
    bool IdlePosted = false;
    /// The close sequence is over: exceptions from now on are only logged.
    bool Terminating = false;

    /// The counts change only with the rows, so they are counted again only after a write.
    void RefreshRecordCounts()
    {
        TdmQV& dm = dmQV();
        if (!dm.DatabaseOpen)
            return;
        const QString folder = SettingsDatabaseFolder();
        const qint64 members = dm.DBQV.ChangeCount("qvn_main");
        const qint64 links = dm.DBQV.ChangeCount("qvn_link");
        if (folder == CountedFolder && members == MembersChangeCount && links == LinksChangeCount)
            return;
        UpdateRecordCounts(false);
        CountedFolder = folder;
        MembersChangeCount = members;
        LinksChangeCount = links;
    }
};

ProgramLifeCycle::ProgramLifeCycle() : m_run(std::make_shared<RunState>()) {}
ProgramLifeCycle::~ProgramLifeCycle() = default;

ProgramLifeCycle& LifeCycle()
{
    return Instance<ProgramLifeCycle>();
}

void WindowlessView::ShowOptionsDialog(int pageIndex, bool)
{
    AddToDebugLog("ShowOptionsDialog", "Not available: page %d", pageIndex);
    ShowInformation("The Options dialog is not available in this version. The settings are kept in Settings.ini.");
}

void WindowlessView::ShowSplashScreen()
{
    ::ShowSplashScreen();
}

void WindowlessView::RunSetUpWizard()
{
    AddToDebugLog("SetUpWizard", "Not available");
}

void WindowlessView::RunContactSyncWizard()
{
    AddToDebugLog("OutlookSynchronisationWizard", "Not available without the main window");
}

bool SplashScreenWanted()
{
    const QString first = CommandLineParameters().value(0);
    return first.isEmpty() || !first.startsWith('/') || !IsKnownSwitch(first);
}

bool MainWindowActive()
{
    return LifeCycle().MainWindowFree && View().ActiveFormIsMainWindow();
}

void ProgramLifeCycle::StartProgram()
{
    WatchTerminationSignals([] { LifeCycle().Terminate(); });
    // Qt has no idle event: the moment the event loop is about to wait is the idle moment. The work itself runs
    // from a posted call, never inside the dispatcher's signal.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &m_run->PostedCalls, [this] {
            if (m_run->IdlePosted || Closed || !IdleWorkPending())
                return;
            m_run->IdlePosted = true;
            QTimer::singleShot(0, &m_run->PostedCalls, [this] {
                m_run->IdlePosted = false;
                DoIdle();
            });
        });
    if (SplashScreenWanted())
        View().ShowSplashScreen();
    dmQVCreate();
}

void ProgramLifeCycle::FormCreate()
{
    try {
        UserDataFolder();
        Instance<TDatabaseSettings>().AllowSubGroups = true;
        MainWindowFree = true;
        StartDebugLog();
        FilterRefreshPending = MemberTableRefreshPending = RecentListRefreshPending = ModeRedisplayPending = false;
        Instance<SettingsState>().SetUpWizardPending = false;
        Instance<MainWindowChoices>() = {};
        AddToDebugLog("FormCreate", "Version: %s", BuildSettings::Version());
        AddToDebugLog("FormCreate", "OS: %s", QSysInfo::prettyProductName());
        ClearSettingsFolderCache();
    } catch (const std::exception& error) {
        AddToDebugLog("FormCreate", "ERROR: %s", ErrorText(error));
    }
    ClosingInProgress = false;
}

void ProgramLifeCycle::FormShow()
{
    if (TrayTransition)
        return;
    const SettingsLoadResult loaded = LoadAllSettings(true);
    Instance<SettingsState>().StartupDisplayDone = false;
    SetCloseToTray(Instance<TProgramSettings>().CloseToTray);
    // The tree depends on settings such as DisableStatistics, which only the load gives.
    View().RebuildModeTree();

    AddToDebugLog("FormShow", "ReadGridColumnData");
    View().RestoreGridPositions();
    AddToDebugLog("FormShow", "ReadGridColumnData-DONE");

    View().RefreshCaption();
    if (dmQV().DatabaseOpen)
        View().ShowArchivedTasksNode();

    if (Instance<TAutoCheckingSettings>().AutoChecking || FirstParameterIsCheck()) {
        // The first retrieval runs right after start-up.
        Instance<RetrievalTimer>().ArmAtShow(FirstParameterIsCheck());
    } else {
        NoteUserActivity();
        CommenceTimer(false, false);
    }

    try {
        View().FillGroupTree();
        View().RestoreDisplayMode(loaded.CurrentMode);
    } catch (const std::exception& error) {
        if (dmQV().DatabaseOpen) {
            HideSplashScreen();
            ShowWarning("An error was encountered with your Database:\n\n" + ErrorText(error) + "\n\n" +
                        "Please restart and if the problem continues, restore your files from backup.");
        }
    }

    HideSplashScreen();
    Instance<SettingsState>().StartupDisplayDone = true;
    View().ApplyDisplayMode();

    if (!FirstParameterIsCheck()) {
        AddToDebugLog("FormShow", "Calling DelayedProcessParams");
        ProcessStartUpParameters();
    }
    if (!dmQV().DatabaseOpen)
        View().RefreshInformation();
    View().ShowCurrentModePage();
}

bool ProgramLifeCycle::FormCloseQuery()
{
    // A close that follows the close sequence has nothing left to ask; one that comes while the sequence still runs
    // (it may be sending) waits for the sequence, which closes the window itself.
    if (Closed)
        return true;
    if (ClosingInProgress)
        return false;
    AskToSaveMemberEdits();
    if (CloseToTray && !ExitRequested) {
        View().SendToSystemTray(true);
        return false;
    }
    if (const std::optional<qint64> due = ScheduledSendingDueWithinADay()) {
        const QString wait =
            *due == 0 ? QString("immediate delivery") : Format("delivery in %s", DurationText(*due, false, true));
        const QString question = Format("You have a message scheduled for %s.  While Quorvane is closed it will "
                                        "not be sent.",
                                        wait) +
                                 "\n\n" + "Are you sure you want to exit?";
        // A run that nobody watches was told to close; the task waits for the next run.
        if (MessageDialog({.Text = question, .Unattended = Answer::Yes}) != Answer::Yes)
            return false;
    }
    FormClose();
    return true;
}

void ProgramLifeCycle::FormClose()
{
    if (TrayTransition || ClosingInProgress)
        return;
    ClosingInProgress = true;
    AddToDebugLog("FormClose", "Start");
    const auto hourglass = ShowHourglass();
    CloseStep("SaveGridPositions", [] {
        AddToDebugLog("FormClose", "SaveGridPositions");
        View().SaveGridPositions();
    });
    CloseStep("PerformDailyTasks", [] { PerformDailyTasks(true, false); });
    CloseStep("SaveSettings", [] { SaveAllSettings(); });
    // Closing only saves and backs the list up: the queued messages below still need its tables.
    CloseStep("CloseDatabase", [] {
        if (dmQV().DatabaseOpen)
            CloseDatabase();
    });
    CloseStep("SendAutomatedMessages", [] {
        if (Instance<AutomatedMessagesState>().Pending && Instance<TProgramSettings>().MachineSendingRights == 0)
            SendAutomatedMessages(true);
    });
    // Last of the mail program's work: the automated messages above may still have gone through it.
    CloseStep("UninitializeExtendedMAPI", [] {
        if (MailProgram* store = FindProgramMailStore())
            UninitializeExtendedMAPI(*store);
    });
    DisableTimers();
    m_run->Terminating = true;
    Closed = true;
    AddToDebugLog("FormClose", "End");
}

void ProgramLifeCycle::FormDestroy()
{
    try {
        View().SaveModeTreeState();
        // Recent.txt lives in the per-user data folder, whichever folder holds the settings.
        SaveRecentDatabases();
    } catch (const std::exception& error) {
        AddToDebugLog("FormDestroy", "Close Error: %s", ErrorText(error));
    }
}

bool ProgramLifeCycle::IdleWorkPending()
{
    // The same conditions as DoIdle's: work that DoIdle would not do must not post it again and again.
    const bool databaseOpen = dmQV().DatabaseOpen;
    return ((FilterRefreshPending || MemberTableRefreshPending) && databaseOpen) || RecentListRefreshPending ||
           Instance<SettingsState>().SetUpWizardPending || ModeRedisplayPending ||
           (!UpdateCheckStarted && databaseOpen && View().ActiveFormIsMainWindow());
}

void ProgramLifeCycle::DoIdle()
{
    const bool databaseOpen = dmQV().DatabaseOpen;
    if (FilterRefreshPending && databaseOpen) {
        AddToDebugLog("DoIdle", "UpdateFilter!");
        FilterRefreshPending = false;
        View().RefreshDisplay(true);
        AddToDebugLog("DoIdle", "UpdateFilter done");
    }
    if (MemberTableRefreshPending && databaseOpen) {
        AddToDebugLog("DoIdle", "UpdateFilter!");
        MemberTableRefreshPending = false;
        View().RefreshMemberTable();
        AddToDebugLog("DoIdle", "UpdateFilter done");
    }
    if (RecentListRefreshPending) {
        AddToDebugLog("DoIdle", "RecentListNeedsUpdate!");
        RecentListRefreshPending = false;
        UpdateRecentDatabasesList(true);
        AddToDebugLog("DoIdle", "RecentListNeedsUpdate done");
    }
    if (SettingsState& settings = Instance<SettingsState>(); settings.SetUpWizardPending) {
        settings.SetUpWizardPending = false;
        View().RunSetUpWizard();
    }
    if (!UpdateCheckStarted && databaseOpen && View().ActiveFormIsMainWindow()) {
        UpdateCheckStarted = true;
        View().CheckForUpdates();
    }
    if (ModeRedisplayPending) {
        ModeRedisplayPending = false;
        View().ReselectCurrentMode();
    }
}

void ProgramLifeCycle::AppException(const std::exception& error)
{
    AppException(ErrorText(error), typeid(error) == typeid(std::out_of_range));
}

void ProgramLifeCycle::AppException(const QString& message, bool listIndexError)
{
    AddToDebugLog("AppException", "Error: %s", message);
    if (m_run && m_run->Terminating)
        return;
    if (ModeChangeInProgress && listIndexError) {
        ModeRedisplayPending = true;
        return;
    }
    if (message.contains(u"violation", Qt::CaseInsensitive)) {
        if (AccessViolationShown)
            return;
        AccessViolationShown = true;
    }
    ShowError(message);
}

void ProgramLifeCycle::BeforeLoading()
{
    AskToSaveMemberEdits();
    DisableTimers();
    if (EachDBHasOwnSettings())
        SaveAllSettings();
}

void ProgramLifeCycle::AfterLoading()
{
    if (EachDBHasOwnSettings())
        LoadAllSettings(true);
    View().ShowArchivedTasksNode();
    View().RefreshInformation();
    View().RefreshFeatureGuide();
    View().RefreshDisplay(true);
    CommenceTimer(false, false);
}

void ProgramLifeCycle::DisableTimers()
{
    StopAutomaticTimers();
}

void ProgramLifeCycle::NewFormPreparation()
{
    AddToDebugLog("newformpreparation", "Commence");
    AskToSaveMemberEdits();
    MainWindowFree = false;
    m_run->RefreshRecordCounts();
    RunState::Saved saved;
    if (dmQV().DatabaseOpen) {
        View().SuspendMemberGrid(true);
        const Table& members = dmQV().tblMain;
        saved = {.Filtered = members.Active() && members.Filtered(), .Filter = members.Filter()};
    }
    m_run->Open.append(saved);
    DisableTimers();
    AddToDebugLog("newformpreparation", "End");
}

void ProgramLifeCycle::AfterDialogDisplay(bool refreshInfo, bool forceRefresh)
{
    // A bracket that was never opened has nothing to restore; a nested one leaves the outer dialog's state alone.
    const RunState::Saved before = m_run->Open.isEmpty() ? RunState::Saved{} : m_run->Open.takeLast();
    const bool outermost = m_run->Open.isEmpty();
    if (outermost)
        MainWindowFree = true;
    m_run->RefreshRecordCounts();
    const bool databaseOpen = dmQV().DatabaseOpen;
    RunState::Saved after;
    if (databaseOpen) {
        const Table& members = dmQV().tblMain;
        after = {.Filtered = members.Active() && members.Filtered(), .Filter = members.Filter()};
        AddToDebugLog("AfterDialogDisplay", "Filtered before: %s (%s), after: %s (%s)", BoolToText(before.Filtered),
                      before.Filter, BoolToText(after.Filtered), after.Filter);
    }
    const int mode = View().DisplayMode();
    if (ShowsFeatureGuide(mode))
        View().RefreshFeatureGuide();
    if (!forceRefresh && before.Filtered == after.Filtered && before.Filter == after.Filter && !IsHistoryView(mode) &&
        !IsStatisticsView(mode)) {
        View().RefreshDisplay(false);
    } else {
        AddToDebugLog("AfterDialogDisplay", "UpdateDisplay");
        View().RefreshDisplay(true);
    }
    if (databaseOpen)
        View().SuspendMemberGrid(false);
    if (mode == kGroupsMode)
        View().RepaintGroupTree();
    if (refreshInfo)
        View().RefreshInformation();
    View().RefreshSevenDayStatistics();
    // The timers stay off while an outer dialog is still open.
    if (!outermost)
        return;
    AddToDebugLog("AfterDialogDisplay", "Commencing Timer");
    CommenceTimer(false, false);
}

void ProgramLifeCycle::DisplayOptions(bool refreshAfter, int pageIndex, bool onlyThatPage)
{
    AddToDebugLog("DisplayOptions", "ShowModal");
    const auto hourglass = ShowHourglass();
    std::optional<DialogBracket> bracket;
    if (refreshAfter)
        bracket.emplace();
    View().ShowOptionsDialog(pageIndex, onlyThatPage);
    View().ShowPendingDoubleOptInNode(Instance<TDoubleOptInSettings>().IsEnabled());
}

void ProgramLifeCycle::SetCloseToTray(bool closeToTray)
{
    CloseToTray = closeToTray;
    Instance<TProgramSettings>().CloseToTray = closeToTray;
    View().SetCloseToTrayButtons(closeToTray);
}

void ProgramLifeCycle::AskToSaveMemberEdits()
{
    if (View().MemberEditsPending() && Confirm("You have made changes to this member.  Save these changes?"))
        View().SaveMemberEdits();
}

void ProgramLifeCycle::AskRetrieveExchangeAddresses()
{
    // Stored as a byte: 255, read as -1, means that the user has not decided.
    qint8& setting = Instance<TOutlookSettings>().RetrieveExchangeAddresses;
    if (setting != -1)
        return;
    const QString text = "An Exchange format address has been detected.  QVN can detect the SMTP address for this "
                         "user, but the check can cause an error if you are NOT on an Exchange network.\n\n"
                         "Click YES if your e-mail is delivered by a Microsoft Exchange mail server\n"
                         "Click NO if you have a standard mail server or you are unsure (an address will not be "
                         "retrieved for the recipient)";
    setting = MessageDialog({.Text = text, .Type = MessageType::Information}) == Answer::Yes ? 1 : 0;
}

void ProgramLifeCycle::CloseMainWindow()
{
    View().CloseWindow();
}

void ProgramLifeCycle::RequestExit()
{
    ExitRequested = true;
    View().CloseWindow();
}

void ProgramLifeCycle::Terminate()
{
    AddToDebugLog("Terminate", "Termination signal");
    ExitRequested = true;
    TerminationRequested = true;
    // The signal may come in the middle of a retrieval or a sending run, which let it through: closing there would
    // save and send under their feet. They stop instead, and the loops that wait for them end.
    SetProcessingCancelled(true);
    QCoreApplication::exit(0);
}

int ProgramLifeCycle::RunMessageLoop()
{
    // A signal answered during the first show, before the loop ran, has nothing left to wait for.
    const int result = TerminationRequested ? 0 : QCoreApplication::exec();
    if (!Closed) {
        SetProcessingCancelled(false);
        FormClose();
        View().CloseWindow();
    }
    return result;
}

DialogBracket::DialogBracket(bool refreshInfo, bool forceRefresh)
    : m_refreshInfo(refreshInfo), m_forceRefresh(forceRefresh)
{
    LifeCycle().NewFormPreparation();
}

DialogBracket::~DialogBracket()
{
    try {
        LifeCycle().AfterDialogDisplay(m_refreshInfo, m_forceRefresh);
    } catch (const std::exception& error) {
        AddToDebugLog("AfterDialogDisplay", "Error: %s", ErrorText(error));
    }
}

void DialogBracket::SetRefresh(bool refreshInfo, bool forceRefresh)
{
    m_refreshInfo = refreshInfo;
    m_forceRefresh = forceRefresh;
}
