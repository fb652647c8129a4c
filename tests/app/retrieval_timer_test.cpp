#include "app/parameter_services.h"
#include "app/retrieval_timer.h"
#include "app/sending_timer.h"
#include "foundation/format.h"
#include "foundation/progress.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/sending_settings.h"
#include "incoming/auto_responder_rules.h"
#include "incoming/retrieval_accounts.h"
#include "incoming/retrieval_run.h"
#include "sending/member_sending_options.h"
#include "tests/app/timers_fixture.h"
#include "tests/support/test_retrieval_host.h"

#include <QFileInfo>

#include <chrono>

using namespace std::chrono_literals;

namespace {

class RetrievalTimerTest : public TimersTest {
protected:
    RetrievalTimerTest() { TestRetrievalHost::Use(); }

    static DateTime At(int hour, int minute, int second = 0) { return DateTime(2025, 3, 12, hour, minute, second); }
    static DateTime TimeOfDay(int hour, int minute = 0) { return DateTime::FromMSecs((hour * 60 + minute) * 60'000); }
};

/// The main window, active or not.
class MainWindowServices : public UnwatchedParameters {
public:
    bool Active = true;
    bool MainWindowActive() override { return Active; }
};

}  // namespace

TEST(RetrievalArming, SecondsUntilTheNextCheck)
{
    const DateTime now(2025, 3, 12, 10, 30);
    const struct {
        DateTime last;
        int frequency;
        int expected;
    } cases[] = {
        {DateTime(), 60, 1},             // never checked: due at once
        {now - 30min, 60, 1800},         // half way
        {now - 60min, 60, 1},            // due this moment
        {now - 61min, 60, 1},            // overdue
        {now - 59min - 59500ms, 60, 1},  // half a second rounds to even, 0, which counts as 1
        {now - 59min - 57500ms, 60, 2},  // two and a half seconds round to even
        {now - 59min - 56500ms, 60, 4},  // three and a half seconds round to even
    };
    for (const auto& c : cases)
        EXPECT_EQ(SecondsUntilNextCheck(c.last, c.frequency, now), c.expected) << c.last.Days();
}

TEST_F(RetrievalTimerTest, CommenceTimerArmsTowardsWhicheverComesFirst)
{
    const struct {
        const char* name;
        bool autoChecking;
        int frequency;
        DateTime lastCheck;
        DateTime now;
        int lastDaily;  ///< Days before today.
        int interval;
        RetrievalTick tick;
    } cases[] = {
        {"first check of the run", true, 60, DateTime(), At(10, 30), 0, 1000, RetrievalTick::Check},
        {"trying out", true, 696, At(10, 29), At(10, 30), 0, 10000, RetrievalTick::Check},
        {"half way to the check", true, 60, At(10, 0), At(10, 30), 0, 1800'000, RetrievalTick::Check},
        {"overdue daily tasks win", true, 60, At(10, 0), At(10, 30), 3, 1000, RetrievalTick::Daily},
        // Daily tasks at 03:00 not yet run today; the check at 02:59:30 comes first.
        {"check before the daily tasks", true, 60, At(1, 59, 30), At(2, 0), 1, 3570'000, RetrievalTick::Check},
        {"daily tasks before the check", true, 60, At(2, 30), At(2, 45), 1, 900'000, RetrievalTick::Daily},
        {"no checking: tomorrow's daily tasks", false, 60, DateTime(), At(10, 30), 0, 59'400'000, RetrievalTick::Daily},
    };
    for (const auto& c : cases) {
        checking.AutoChecking = c.autoChecking;
        checking.AutoCheckingFrequency = c.frequency;
        checking.AutomatedDailyProcessingTime = TimeOfDay(3);
        checking.LastDailyTaskProcessing = c.now.DayNumber() - c.lastDaily;
        retrieval.LastCheckTime = c.lastCheck;
        clock.Set(c.now);
        CommenceTimer(false, false);
        EXPECT_TRUE(retrieval.IsEnabled()) << c.name;
        EXPECT_EQ(retrieval.Interval(), c.interval) << c.name;
        EXPECT_EQ(retrieval.Tick(), c.tick) << c.name;
    }
}

TEST_F(RetrievalTimerTest, WithoutAListBothTimersStayOff)
{
    checking.AutoChecking = true;
    CommenceTimer(false, false);
    ASSERT_TRUE(retrieval.IsEnabled());
    dm.DatabaseOpen = false;
    CommenceTimer(false, false);
    EXPECT_FALSE(retrieval.IsEnabled());
    EXPECT_FALSE(sending.IsEnabled());
}

TEST_F(RetrievalTimerTest, TheIgnoredHoursHoldBackChecksButNotTheDailyTasks)
{
    checking.IgnoreHours = true;
    checking.IgnoreHoursFrom = TimeOfDay(22);
    checking.IgnoreHoursTo = TimeOfDay(6);
    checking.AutomatedDailyProcessingTime = TimeOfDay(3);

    clock.Set(At(23, 0));
    retrieval.Start(1000, RetrievalTick::Check);
    retrieval.OnTick();
    EXPECT_TRUE(retrieval.IsEnabled());
    EXPECT_EQ(retrieval.Interval(), 30000);
    EXPECT_EQ(retrieval.LastCheckTime, DateTime());

    clock.Set(DateTime(2025, 3, 13, 3, 0));
    checking.LastDailyTaskProcessing = kTestTime.DayNumber();
    retrieval.Start(1000, RetrievalTick::Daily);
    retrieval.OnTick();
    EXPECT_EQ(checking.LastDailyTaskProcessing, DateTime(2025, 3, 13).DayNumber());
}

TEST_F(RetrievalTimerTest, TheUsersActivityPausesAutomaticWork)
{
    const struct {
        int pauseSeconds;
        bool paused;
    } cases[] = {{30, true}, {0, false}};
    for (const auto& c : cases) {
        checking.SecondsToPauseAfterActivity = static_cast<quint16>(c.pauseSeconds);
        checking.LastDailyTaskProcessing = kTestTime.DayNumber() - 1;
        NoteUserActivity();
        EXPECT_EQ(UserRecentlyActive(), c.paused) << c.pauseSeconds;
        retrieval.Start(1000, RetrievalTick::Daily);
        retrieval.OnTick();
        if (c.paused) {
            EXPECT_EQ(retrieval.Interval(), 30000);
            EXPECT_NE(checking.LastDailyTaskProcessing, kTestTime.DayNumber()) << "the daily tasks waited";
        } else {
            EXPECT_EQ(checking.LastDailyTaskProcessing, kTestTime.DayNumber());
        }
    }
    // Arming with the pause reset lets automatic work run at once.
    checking.SecondsToPauseAfterActivity = 30;
    NoteUserActivity();
    CommenceTimer(false, true);
    EXPECT_FALSE(UserRecentlyActive());
}

TEST_F(RetrievalTimerTest, ACheckThatWaitsForAnotherWindowLeavesADueMailingItsTick)
{
    MainWindowServices& window = Provide<ParameterServices, MainWindowServices>();
    AddTask({.NextSend = kTestTime - 1min, .Profile = SaveProfile(TestEngineProfile())});
    CommenceTimer(false, true);
    ASSERT_TRUE(sending.IsEnabled());
    ASSERT_EQ(sending.Interval(), 100);
    // Another window of the program is in front when the check falls due: the check waits, the mailing does not.
    window.Active = false;
    retrieval.Start(15 * 60'000, RetrievalTick::Check);
    retrieval.OnTick();
    EXPECT_TRUE(retrieval.IsEnabled());
    EXPECT_EQ(retrieval.Interval(), 2000) << "the due check looks again soon, not a whole interval later";
    EXPECT_TRUE(sending.IsEnabled()) << "the due mailing keeps its tick";
    EXPECT_EQ(sending.Interval(), 100);
}

TEST_F(RetrievalTimerTest, ADeclinedCheckLeavesBothTimersOff)
{
    program.ConfirmAllAutomatedActions = true;
    prompts.Expect("attempting to access your e-mail software to check for mailing list messages", Answer::No);
    retrieval.Start(1000, RetrievalTick::Check);
    retrieval.OnTick();
    EXPECT_FALSE(retrieval.IsEnabled());
    EXPECT_FALSE(sending.IsEnabled());
    EXPECT_EQ(retrieval.LastCheckTime, DateTime());
}

TEST_F(RetrievalTimerTest, ACheckWithoutAnAccountSaysSoAndArmsNothing)
{
    prompts.Expect("You have not specified a mailing list message retrieval account");
    CheckForNewEntries();
    EXPECT_FALSE(retrieval.IsEnabled());
    EXPECT_EQ(retrieval.LastCheckTime, DateTime());
}

TEST_F(RetrievalTimerTest, StoppingAtAnIncompleteAccountSkipsTheRestButRecordsTheCheck)
{
    // The watched import folder holds a file that a completed run would have moved on.
    const QString watched = Path("watched/");
    WriteFile("watched/new.txt", "ann@example.org\n");
    Instance<TDatabaseSettings>().AutoImportFromFolder = watched;
    checking.AutoChecking = true;
    TRetrievalAccounts& accounts = Instance<TRetrievalAccounts>();
    TRetrievalAccount incomplete = DefaultRetrievalAccount();
    incomplete.AccountType = int(RetrievalMethod::Pop);
    incomplete.Pop = MakePopSettings("", "list", "secret");
    accounts.Add(incomplete);
    prompts.Expect("have not specified the POP server settings", Answer::No);

    CheckForNewEntries();

    EXPECT_TRUE(QFileInfo::exists(watched + "new.txt"));
    EXPECT_EQ(retrieval.LastCheckTime, kTestTime);
    EXPECT_TRUE(retrieval.IsEnabled()) << "re-armed by the end of the dialog bracket";
}

namespace {

/// Notes each pass instead of retrieving; may press Cancel during one.
class RecordingRunView : public UnwatchedRetrievalRun {
public:
    QStringList Passes;
    int CancelAtPass = 0;

    bool MainWindowHidden() override { return false; }
    void RunModal(TRetrievalRun& run) override
    {
        Passes << Format("%s %s list=%d members=%d auto=%d kind=%d %s/%s", GetRetrievalAccountName(run.Account),
                         run.TaskCaption, int(run.ProcessListMessages), int(run.ProcessMembersMessages),
                         int(run.ProcessAutoResponders), run.RuleAccountKind, run.RuleName, run.ResponderName);
        if (Passes.size() == CancelAtPass)
            SetProcessingCancelled(true);
    }
};

class RetrievalPasses : public RetrievalTimerTest {
protected:
    RecordingRunView& view = Provide<RetrievalRunView, RecordingRunView>();
    TRetrievalAccounts& accounts = Instance<TRetrievalAccounts>();

    static TRetrievalAccount PopAccount(const QString& name, bool enabled = true)
    {
        TRetrievalAccount account = DefaultRetrievalAccount();
        account.Name = name;
        account.AccountType = int(RetrievalMethod::Pop);
        account.Pop = MakePopSettings("pop.example.org", "list", "secret");
        account.Enabled = enabled;
        return account;
    }
};

}  // namespace

TEST_F(RetrievalPasses, EveryAccountAndRuleGetsItsPassInOrder)
{
    accounts.Add(PopAccount("First"));
    accounts.Add(PopAccount("Off", false));
    accounts.Add(PopAccount("Second"));
    Instance<TMemberSendingOptions>().AllowMemberSending = true;
    accounts.MemberSendingAccount = PopAccount("Posts");
    accounts.AutoRespondersAccount = PopAccount("Responder");
    WriteFile(AutoResponderRulesFileName(),
              "[Rule_1]\nActive=True\nMessageFile=a.qvn\nRuleSubjectText=info\nDefaultToAccount=0\n"
              "[Rule_2]\nActive=True\nMessageFile=b.qvn\nRuleSubjectText=price\nDefaultToAccount=1\n"
              "[Rule_3]\nActive=True\nMessageFile=c.qvn\nRuleSubjectText=hours\nDefaultToAccount=1\n"
              "[Rule_4]\nActive=True\nDisplayName=Own rule\nMessageFile=d.qvn\nRuleSubjectText=map\n"
              "DefaultToAccount=2\n");

    CheckForNewEntries();

    // The responder account's two rules share one pass, so the count is of passes that run.
    ASSERT_EQ(view.Passes.size(), 5) << view.Passes.join('\n').toStdString();
    EXPECT_EQ(view.Passes[0], "First 1 of 5 list=1 members=0 auto=1 kind=0 /");
    EXPECT_EQ(view.Passes[1], "Second 2 of 5 list=1 members=0 auto=1 kind=0 /");
    EXPECT_EQ(view.Passes[2], "Posts 3 of 5 list=0 members=1 auto=0 kind=0 /");
    EXPECT_EQ(view.Passes[3], "Responder 4 of 5 list=0 members=0 auto=1 kind=1 /");
    EXPECT_TRUE(view.Passes[4].endsWith("5 of 5 list=0 members=0 auto=1 kind=2 Rule_4/Own rule")) << view.Passes[4];
    EXPECT_EQ(retrieval.LastCheckTime, kTestTime);
}

TEST_F(RetrievalPasses, MembersPostsComeFromTheListAccountsWithoutAnAccountOfTheirOwn)
{
    accounts.Add(PopAccount("Only"));
    Instance<TMemberSendingOptions>().AllowMemberSending = true;
    accounts.MemberSendingAccount.Enabled = false;
    CheckForNewEntries();
    EXPECT_EQ(view.Passes, QStringList{"Only  list=1 members=1 auto=0 kind=0 /"});
}

TEST_F(RetrievalPasses, ACancelledPassEndsTheRun)
{
    accounts.Add(PopAccount("First"));
    accounts.Add(PopAccount("Second"));
    const QString watched = Path("watched/");
    WriteFile("watched/new.txt", "ann@example.org\n");
    Instance<TDatabaseSettings>().AutoImportFromFolder = watched;
    view.CancelAtPass = 1;

    CheckForNewEntries();

    EXPECT_EQ(view.Passes.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(watched + "new.txt"));
    EXPECT_EQ(retrieval.LastCheckTime, kTestTime);
}

TEST_F(RetrievalPasses, AnIncompleteAccountMayBeSkipped)
{
    TRetrievalAccount incomplete = PopAccount("Broken");
    incomplete.Pop.Host.clear();
    accounts.Add(incomplete);
    accounts.Add(PopAccount("Good"));
    prompts.Expect("have not specified the POP server settings", Answer::Yes);

    CheckForNewEntries();

    ASSERT_EQ(view.Passes.size(), 1);
    EXPECT_TRUE(view.Passes[0].startsWith("Good 2 of 2")) << view.Passes[0];
}
