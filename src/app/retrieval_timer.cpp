#include "app/retrieval_timer.h"

#include "app/automated_sending.h"
#include "app/database_maintenance.h"
#include "app/main_window_services.h"
#include "app/parameter_services.h"
#include "app/program_start.h"
#include "app/retrieval_host.h"
#include "app/retrieval_tasks.h"
#include "app/sending_timer.h"
#include "app/settings_load.h"
#include "app/watched_folders.h"
#include "database/data_module.h"
#include "database/table_actions.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/auto_checking_settings.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/text.h"
#include "incoming/auto_responder_rules.h"
#include "incoming/retrieval_accounts.h"
#include "incoming/retrieval_run.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "sending/member_sending_options.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int kIgnorePeriodIntervalMs = 30000;
constexpr int kDialogOpenIntervalMs = 2000;
constexpr int kTryOutIntervalMs = 10000;

const char* TrueFalse(bool value)
{
    return value ? "True" : "False";
}

/// Seconds as a timer interval, never shorter than the shortest and never past what a timer can hold.
int IntervalOfSeconds(qint64 seconds)
{
    const qint64 ms = std::clamp<qint64>(seconds * 1000, kShortestIntervalMs, std::numeric_limits<int>::max());
    return static_cast<int>(ms);
}

AutomaticWorkWindow& Window()
{
    return Instance<AutomaticWorkWindow>();
}

bool DatabaseIsOpen()
{
    return dmQV().DatabaseOpen;
}

}  // namespace

// The timer

RetrievalTimer::RetrievalTimer()
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] { OnTick(); });
}

RetrievalTimer::~RetrievalTimer() = default;

void RetrievalTimer::Stop()
{
    m_timer.stop();
}

void RetrievalTimer::Start(int intervalMs, RetrievalTick tick)
{
    m_tick = tick;
    m_timer.start(std::max(intervalMs, kShortestIntervalMs));
}

void RetrievalTimer::ArmAtShow(bool checkRequested)
{
    if (checkRequested || Instance<TAutoCheckingSettings>().AutoChecking)
        Start(kFirstCheckIntervalMs, RetrievalTick::AtShow);
}

void RetrievalTimer::OnTick()
{
    constexpr char kTag[] = "tmrGetEntriesTimer";
    AddToDebugLog(kTag, "Start: %d", static_cast<int>(m_tick));
    const bool daily = m_tick == RetrievalTick::Daily;
    const TAutoCheckingSettings& settings = Instance<TAutoCheckingSettings>();
    if (!daily && settings.IsInIgnoreHours(Now())) {
        AddToDebugLog(kTag, "In Ignore Processing Period");
        m_timer.start(std::max(m_timer.interval(), kIgnorePeriodIntervalMs));
        return;
    }
    if (UserRecentlyActive()) {
        m_timer.start(std::max(settings.SecondsToPauseAfterActivity * 1000, kShortestIntervalMs));
        return;
    }
    if (!Instance<ParameterServices>().MainWindowActive() || Window().MemberEditInProgress()) {
        // Only the check waits, and only until the window is free: stopping both timers left a due sending task
        // without its tick until the next check had run, and the old interval made a due check wait a whole one more.
        m_timer.start(kDialogOpenIntervalMs);
        return;
    }
    StopAutomaticTimers();
    Window().EndMemberPropertiesEdit(true);
    if (daily) {
        PerformDailyTasks(false, false);
        CommenceTimer(false, false);
    } else {
        // Declined, both timers stay off until the next dialog of the main window re-arms them.
        if (ConfirmAutomatedAction(
                "Quorvane is attempting to access your e-mail software to check for mailing list messages."))
            CheckForNewEntries();
        if (HasSwitch(u"/AUTOCLOSE") && !Instance<SendingTimer>().IsEnabled())
            Instance<AutomaticWorkWindow>().CloseMainWindow();
    }
    AddToDebugLog(kTag, "End");
}

// Arming

int SecondsUntilNextCheck(DateTime lastCheck, int frequencyMinutes, DateTime now)
{
    const qint64 ms = lastCheck.MSecs() + qint64(frequencyMinutes) * 60'000 - now.MSecs();
    if (ms < 0)
        return 1;
    const qint64 whole = RoundHalfEven(double(ms) / 1000.0);
    if (whole == 0)
        return 1;
    return static_cast<int>(std::min<qint64>(whole, std::numeric_limits<int>::max()));
}

int SecondsUntilNextCheck()
{
    return SecondsUntilNextCheck(Instance<RetrievalTimer>().LastCheckTime,
                                 Instance<TAutoCheckingSettings>().AutoCheckingFrequency, Now());
}

void StopAutomaticTimers()
{
    Instance<RetrievalTimer>().Stop();
    Instance<SendingTimer>().Stop();
}

void CommenceTimer(bool userRequest, bool resetActivityPause)
{
    constexpr char kTag[] = "CommenceTimer";
    AddToDebugLog(kTag, "Commence");
    StopAutomaticTimers();
    if (!DatabaseIsOpen()) {
        AddToDebugLog(kTag, "No DB");
        return;
    }
    if (resetActivityPause)
        ForgetUserActivity();

    const TAutoCheckingSettings& settings = Instance<TAutoCheckingSettings>();
    RetrievalTimer& retrieval = Instance<RetrievalTimer>();
    if (settings.AutoChecking) {
        const int interval = settings.AutoCheckingFrequency == kTryOutCheckingFrequency
                                 ? kTryOutIntervalMs
                                 : IntervalOfSeconds(SecondsUntilNextCheck());
        retrieval.Start(interval, RetrievalTick::Check);
    }
    // Whichever comes first: the next check or the daily tasks; overdue daily tasks always win.
    const int daily = settings.GetSecondsUntilDailyProcessing(Now());
    if (!retrieval.IsEnabled() || qint64(daily) * 1000 < retrieval.Interval() || daily == 1)
        retrieval.Start(IntervalOfSeconds(daily), RetrievalTick::Daily);
    AddToDebugLog(kTag, "tmrGetEntries.Enabled=%s (%s, %d)", TrueFalse(retrieval.IsEnabled()),
                  QString::number(retrieval.Interval()), static_cast<int>(retrieval.Tick()));

    AddToDebugLog(kTag, "Get Scheduled Send Delta");
    int taskId = -1;
    const int seconds = GetNextSendDelta(false, taskId, userRequest);
    SendingTimer& sending = Instance<SendingTimer>();
    if (seconds == 0 && userRequest)
        sending.SendNowRequested = true;
    sending.ArmForSeconds(seconds);
    AddToDebugLog(kTag, "tmrSchedSend.Enabled=%s", TrueFalse(sending.IsEnabled()));
    AddToDebugLog(kTag, "tmrSchedSend.interval=%d", sending.IsEnabled() ? sending.Interval() : 0);
    AddToDebugLog(kTag, "End");
}

// The retrieval run

namespace {

struct AccountPass {
    TRetrievalAccount Account;
    RetrievalSwitches Switches;
};

/// False when the run is to end: the user declined to go on past an account without its server.
bool AccountIsComplete(const TRetrievalAccount& account)
{
    if (RetrievalAccountComplete(account))
        return true;
    const bool goOn = MessageDialog({.Text = "You have specified a POP retrieval account, but have not specified the "
                                             "POP server settings.  You can do this under File > Options, Email "
                                             "Processing.\r\n\r\nContinue processing remaining accounts?",
                                     .Type = MessageType::Confirmation,
                                     .Buttons = {Answer::Yes, Answer::No}}) == Answer::Yes;
    if (!goOn)
        SetProcessingCancelled(true);
    return false;
}

/// Runs one pass; false ends the run.
bool RunPass(const AccountPass& pass, int number, int total)
{
    constexpr char kTag[] = "ProcessAccount";
    AddToDebugLog(kTag, "Processing Account: %s (%s/%s/%s)", GetRetrievalAccountName(pass.Account),
                  TrueFalse(pass.Switches.ProcessListMessages), TrueFalse(pass.Switches.ProcessMembersMessages),
                  TrueFalse(pass.Switches.ProcessAutoResponders));
    if (!AccountIsComplete(pass.Account))
        return !ProcessingCancelled();
    try {
        ProcessAccount(RetrievalLayerHost(), pass.Account, pass.Switches, number, total);
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "Error: %s", ErrorText(error));
        ShowError(Format("An error was encountered preparing the retrieval of the account, %s: ",
                         GetRetrievalAccountName(pass.Account)) +
                  ErrorText(error));
    }
    AddToDebugLog("ProcessFolder", "End");
    return !ProcessingCancelled();
}

/// However a run ends, the check is recorded and the main window and the timers come back: an error that left the
/// dialog bracket open would stop all automatic work for the rest of the program's run.
class RunFinish {
public:
    explicit RunFinish(RetrievalTimer& timer) : m_timer(timer) {}
    ~RunFinish()
    {
        try {
            Run();
        } catch (const std::exception& error) {
            AddToDebugLog("CheckForNewEntries", "Error: %s", ErrorText(error));
        }
    }
    Q_DISABLE_COPY_MOVE(RunFinish)

    void Run()
    {
        if (m_done)
            return;
        m_done = true;
        AddToDebugLog("CheckForNewEntries", "AfterDialogDisplay");
        m_timer.LastCheckTime = Now();
        LifeCycle().AfterDialogDisplay(true, false);
    }

private:
    RetrievalTimer& m_timer;
    bool m_done = false;
};

}  // namespace

void CheckForNewEntries()
{
    constexpr char kTag[] = "CheckForNewEntries";
    if (!DatabaseIsOpen()) {
        AddToDebugLog(kTag, "No DB");
        return;
    }
    Window().EndMemberPropertiesEdit(true);
    TRetrievalAccounts& accounts = Instance<TRetrievalAccounts>();
    const int enabled = accounts.EnabledCount();
    if (enabled == 0) {
        ShowInformation("You have not specified a mailing list message retrieval account.  You can do this under File "
                        "> Options, Email Processing.");
        return;
    }

    const bool memberSending = Instance<TMemberSendingOptions>().AllowMemberSending;
    const bool ownMemberPass = memberSending && accounts.GetMemberSendingEnabled();
    const bool membersFromList = memberSending && !ownMemberPass;

    RetrievalTimer& timer = Instance<RetrievalTimer>();
    ActiveAutoResponderRules rules;
    QString rulesError;
    if (!timer.NoActiveRespondingRules) {
        try {
            rules = CountActiveAutoResponderRules();
        } catch (const std::exception& error) {
            rulesError = ErrorText(error);
        }
        if (rulesError.isEmpty() && !rules.Any())
            timer.NoActiveRespondingRules = true;
    }

    // One pass for each that runs: the auto-responder account takes all its rules in one pass.
    const int total = enabled + (ownMemberPass ? 1 : 0) + (rules.ForAutoRespondersAccount > 0 ? 1 : 0) +
                      int(rules.OwnAccountSections.size());
    AddToDebugLog(kTag, "Commence (%d)", total);

    // Processing queues messages: members' posts, acknowledgements, opt-in requests.
    if (memberSending)
        CreatedmMailSend();
    PrepareSendingEngine();

    SetProcessingCancelled(false);
    LifeCycle().NewFormPreparation();
    timer.Stop();
    RunFinish finish(timer);

    int number = 0;
    bool goOn = true;
    for (int index = 0; goOn && index < accounts.Count(); ++index) {
        if (!accounts.AccountEnabled(index))
            continue;
        goOn = RunPass({.Account = accounts.GetAccount(index),
                        .Switches = {.ProcessListMessages = true,
                                     .ProcessMembersMessages = membersFromList,
                                     .ProcessAutoResponders = rules.ForMailingListAccounts > 0,
                                     .RuleAccountKind = 0}},
                       ++number, total);
    }
    if (goOn && ownMemberPass)
        goOn = RunPass({.Account = accounts.MemberSendingAccount,
                        .Switches = {.ProcessMembersMessages = true, .RuleAccountKind = 0}},
                       ++number, total);
    if (goOn && rules.ForAutoRespondersAccount > 0)
        goOn = RunPass({.Account = accounts.AutoRespondersAccount,
                        .Switches = {.ProcessAutoResponders = true, .RuleAccountKind = 1}},
                       ++number, total);
    if (goOn && (rules.ForOwnAccounts > 0 || !rulesError.isEmpty())) {
        try {
            if (!rulesError.isEmpty()) {
                AddToDebugLog(kTag, "Rules: %s", rulesError);
                throw EError("Unexpected auto-responder file read error");
            }
            for (const QString& section : rules.OwnAccountSections) {
                const AutoResponderRuleAccount rule = GetAutoResponderRuleAccount(section);
                goOn = RunPass({.Account = rule.Account,
                                .Switches = {.ProcessAutoResponders = true,
                                             .RuleAccountKind = 2,
                                             .RuleName = section,
                                             .ResponderName = rule.DisplayName}},
                               ++number, total);
                if (!goOn)
                    break;
            }
        } catch (const std::exception& error) {
            ShowError("An error was encountered processing an auto-responding rule: " + ErrorText(error));
        }
    }

    if (goOn) {
        if (!timer.NoActiveRetrievalTasks && Instance<TEmailSoftwareSetting>().Kind() == EmailSoftwareKind::Outlook &&
            !ProcessingCancelled())
            Window().RunRetrievalTasks();
        ProcessWatchedFolder(Instance<TDatabaseSettings>().AutoImportFromFolder, false);
        ProcessWatchedFolder(Instance<TSendingSettings>().AutoSendFromFolder, true);
    }

    finish.Run();
    if (goOn)
        AddToDebugLog(kTag, "End");
}

// The user's activity

void NoteUserActivity()
{
    Instance<UserActivity>().LastActionTick = TickCount();
}

void NoteUserActivityFollowing(qint64 inputTick)
{
    if (inputTick > Instance<UserActivity>().ForgottenTick)
        NoteUserActivity();
}

void ForgetUserActivity()
{
    const qint64 pause = Instance<TAutoCheckingSettings>().SecondsToPauseAfterActivity;
    UserActivity& activity = Instance<UserActivity>();
    activity.ForgottenTick = TickCount();
    activity.LastActionTick = activity.ForgottenTick - pause * 2000;
}

bool UserRecentlyActive()
{
    const qint64 pause = Instance<TAutoCheckingSettings>().SecondsToPauseAfterActivity;
    if (pause == 0)
        return false;
    const qint64 last = Instance<UserActivity>().LastActionTick;
    const qint64 now = TickCount();
    // An action in this very millisecond counts too.
    return last <= now && now < last + pause * 1000;
}

// The main window's side

void UnwatchedWork::RunRetrievalTasks()
{
    ::RunRetrievalTasks({}, false, {});
}

void UnwatchedWork::PerformAutomaticOptimization()
{
    ::PerformAutomaticOptimization();
}

void WindowlessWork::CloseMainWindow()
{
    LifeCycle().CloseMainWindow();
}
