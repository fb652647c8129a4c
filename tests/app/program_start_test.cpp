/*
 * Checks the life cycle of the program around its main window: dialogs that stop the timers, the
 * refresh afterwards, exceptions, idle work, the tray and the close sequence. The tests drive the
 * shared ProgramLifeCycle object as the real window would and read the outcome from its flags and
 * from the calls that RecordedView has noted. DialogBracket marks the time a dialog is open, and
 * brackets may be nested. The close tests call FormCreate first and then let the window or a
 * signal ask for the end.
 */
#include "app/program_start.h"
#include "app/retrieval_timer.h"
#include "app/sending_timer.h"
#include "app/settings_load.h"
#include "database/database_info.h"
#include "foundation/progress.h"
#include "mailstore/mail_program/mail_program.h"
#include "platform/command_line.h"
#include "tests/support/list_test.h"
#include "tests/support/scripted_program_store.h"

#include <stdexcept>

namespace {

/// The main window as the life cycle sees it, recording what it was asked.
class RecordedView : public WindowlessView {
public:
    int Mode = 0;
    QStringList Calls;

    int DisplayMode() override { return Mode; }
    void CloseWindow() override { Calls << "CloseWindow"; }
    void SaveGridPositions() override { Calls << "SaveGridPositions"; }
    void SendToSystemTray(bool toTray) override { Calls << (toTray ? "ToTray" : "FromTray"); }
    // The argument tells a refresh of everything from one of the selection; the recorded names
    // keep the two apart.
    void RefreshDisplay(bool whole) override { Calls << (whole ? "RefreshWhole" : "RefreshSelection"); }
    void RunSetUpWizard() override { Calls << "SetUpWizard"; }
    void CheckForUpdates() override { Calls << "CheckForUpdates"; }
    void ReselectCurrentMode() override { Calls << "ReselectCurrentMode"; }
};

class LifeCycleTest : public ListTest {
protected:
    LifeCycleTest()
    {
        // The fixture's list counts as the open database, so that the brackets have something to
        // count and refresh.
        dm.DatabaseOpen = true;
        SetDatabasePath(gDatabaseProperties(), ListFolder());
    }

    RecordedView& view = Provide<MainWindowView, RecordedView>();
    ProgramLifeCycle& life = LifeCycle();
};

TEST_F(LifeCycleTest, EveryDialogStopsBothTimersUntilTheOutermostDialogCloses)
{
    RetrievalTimer& retrieval = Instance<RetrievalTimer>();
    SendingTimer& sending = Instance<SendingTimer>();
    // Both timers have to run before the dialog opens; otherwise finding them off would prove
    // nothing.
    retrieval.Start(60'000, RetrievalTick::Check);
    sending.Start(60'000);
    EXPECT_TRUE(life.MainWindowFree);
    {
        const DialogBracket outer;
        EXPECT_FALSE(life.MainWindowFree);
        EXPECT_FALSE(retrieval.IsEnabled());
        EXPECT_FALSE(sending.IsEnabled());
        {
            const DialogBracket inner;
            EXPECT_FALSE(life.MainWindowFree);
        }
        // The outer dialog is still open: nothing automatic may start behind it.
        EXPECT_FALSE(life.MainWindowFree);
        EXPECT_FALSE(retrieval.IsEnabled());
        EXPECT_FALSE(sending.IsEnabled());
    }
    EXPECT_TRUE(life.MainWindowFree);
    // Armed again, at least towards the daily tasks.
    EXPECT_TRUE(retrieval.IsEnabled());
}

TEST_F(LifeCycleTest, TheBracketCountsTheRecordsAgainOnlyAfterTheListChanged)
{
    // A count stores the members' number; between the brackets it is marked as not counted.
    TDatabaseProperties& stored = gDatabaseProperties();
    // Reads the stored number and puts -1 back in the same step. Reading -1 next time therefore
    // means that no count took place in between.
    const auto counted = [&] { return std::exchange(stored.UniqueRecords, -1); };
    stored.UniqueRecords = -1;
    {
        const DialogBracket bracket;
    }
    // The first bracket counts the empty list and stores 0. The second finds nothing changed and
    // leaves -1. After the insert below, the third counts again and stores 1.
    EXPECT_EQ(counted(), 0);
    {
        const DialogBracket bracket;
    }
    EXPECT_EQ(counted(), -1);

    dm.DBQV.Execute(R"(INSERT INTO "qvn_main" ("Email") VALUES ('ann@example.org'))");
    {
        const DialogBracket bracket;
    }
    EXPECT_EQ(counted(), 1);
}

TEST_F(LifeCycleTest, AfterADialogOnlyAChangedFilterOrAHistoryOrStatisticsViewRefreshesEverything)
{
    const struct {
        int mode;
        bool force;
        bool changeFilter;
        const char* expected;
    } cases[] = {{3, false, false, "RefreshSelection"}, {3, true, false, "RefreshWhole"},
                 {3, false, true, "RefreshWhole"},      {14, false, false, "RefreshWhole"},
                 {21, false, false, "RefreshWhole"},    {19, false, false, "RefreshSelection"}};
    for (const auto& [mode, force, changeFilter, expected] : cases) {
        view.Mode = mode;
        view.Calls.clear();
        // A common starting point for the cases, since an earlier one may have left its filter on.
        dm.tblMain.SetFiltered(false);
        // Has to come before the filter changes: the state at this moment is what the one after
        // the dialog is compared with.
        life.NewFormPreparation();
        if (changeFilter) {
            dm.tblMain.SetFilter(R"("Email" = 'ann@example.org')");
            dm.tblMain.SetFiltered(true);
        }
        // In mode 3 the selection is enough unless a refresh is forced or the filter changed.
        // Modes 14 and 21 refresh everything without either, while mode 19 does not.
        life.AfterDialogDisplay(false, force);
        EXPECT_TRUE(view.Calls.contains(expected)) << mode << " " << force << " " << changeFilter;
    }
}

TEST_F(LifeCycleTest, OnlyTheFirstAccessViolationIsShownAndAListIndexErrorOfAModeChangeRedisplays)
{
    // Announced once for two errors: the second access violation must not reach the user.
    prompts.Expect("Access violation at address 0");
    life.AppException(std::runtime_error("Access violation at address 0"));
    life.AppException(std::runtime_error("Access violation at address 4"));

    // While the mode is changing, an index error is not shown. It marks the display to be built
    // again, which waits for the next idle moment.
    life.ModeChangeInProgress = true;
    life.AppException(std::out_of_range("List index out of bounds (3)"));
    EXPECT_TRUE(life.ModeRedisplayPending);
    life.DoIdle();
    EXPECT_TRUE(view.Calls.contains("ReselectCurrentMode"));
    EXPECT_FALSE(life.ModeRedisplayPending);

    prompts.Expect("Disk full");
    life.AppException(std::runtime_error("Disk full"));
    // Four exceptions, two messages: the first access violation and the full disk.
    EXPECT_EQ(prompts.Shown.size(), 2);
}

TEST_F(LifeCycleTest, CloseToTrayHidesTheWindowUnlessAnExitWasAsked)
{
    life.FormCreate();
    life.SetCloseToTray(true);
    // False refuses the close: the window goes to the tray and the program keeps running, as
    // Closed shows.
    EXPECT_FALSE(life.FormCloseQuery());
    EXPECT_EQ(view.Calls, QStringList{"ToTray"});
    EXPECT_FALSE(life.Closed);

    // An explicit exit overrides the tray setting, so the same query now agrees.
    life.RequestExit();
    EXPECT_TRUE(view.Calls.contains("CloseWindow"));
    EXPECT_TRUE(life.FormCloseQuery());
    EXPECT_TRUE(life.Closed);
}

TEST_F(LifeCycleTest, TheCloseSequenceRunsOnceAndSavesTheSettings)
{
    life.FormCreate();
    // This test loads no settings, so it sets the flag by hand before the close that is expected
    // to write them.
    Instance<SettingsState>().SettingsLoaded = true;
    UseScriptedProgramStore();
    MailProgram& store = ProgramMailStore();
    store.ExtendedMapiStarted = true;
    EXPECT_TRUE(life.FormCloseQuery());
    EXPECT_FALSE(store.ExtendedMapiStarted) << "the extended interface ended";
    EXPECT_TRUE(life.FormCloseQuery());
    life.FormClose();
    // Two close queries and FormClose save the grid positions once between them, so asking again
    // is harmless.
    EXPECT_EQ(view.Calls.count("SaveGridPositions"), 1);
    EXPECT_TRUE(QFileInfo::exists(Path(".local/share/Vantorel/Quorvane/Settings.ini")));
    // Exceptions while the process ends are only logged.
    life.AppException(std::runtime_error("Late error"));
    EXPECT_TRUE(prompts.Shown.isEmpty());
}

TEST_F(LifeCycleTest, IdleMomentsRunTheWorkThatWaitsForThem)
{
    Instance<SettingsState>().SetUpWizardPending = true;
    life.RecentListRefreshPending = true;
    // Two idle moments do the waiting work. The wizard comes before the update check, and neither
    // runs twice.
    life.DoIdle();
    life.DoIdle();
    EXPECT_EQ(view.Calls, (QStringList{"SetUpWizard", "CheckForUpdates"}));
    EXPECT_FALSE(life.RecentListRefreshPending);
    EXPECT_TRUE(life.UpdateCheckStarted);
}

TEST_F(LifeCycleTest, TheSplashScreenShowsUnlessTheFirstParameterIsASwitch)
{
    // Only the first parameter counts. The path of a file may begin with a slash as well, so a
    // leading slash alone does not make a switch.
    const struct {
        QStringList parameters;
        bool shown;
    } cases[] = {{{}, true}, {{"/C", "/AUTOCLOSE"}, false}, {{"/DEBUG"}, false}, {{Path("list.csv")}, true}};
    for (const auto& [parameters, shown] : cases) {
        SetCommandLineParameters(parameters);
        EXPECT_EQ(SplashScreenWanted(), shown) << parameters.join(' ').toStdString();
    }
}

}  // namespace

namespace {

TEST_F(LifeCycleTest, ATerminationSignalCancelsTheWorkAndTheCloseSequenceRunsAfterTheLoop)
{
    life.FormCreate();
    // Only asks for the end: the work in progress is cancelled, but nothing is closed yet.
    life.Terminate();
    EXPECT_TRUE(ProcessingCancelled());
    EXPECT_FALSE(life.Closed);
    // Returns instead of waiting for events, since the end was requested before the loop began,
    // and runs the close sequence on its way out.
    EXPECT_EQ(life.RunMessageLoop(), 0);
    EXPECT_TRUE(life.Closed);
    EXPECT_FALSE(ProcessingCancelled());
    // The grid positions are saved while the window still exists, before it is closed.
    EXPECT_EQ(view.Calls, (QStringList{"SaveGridPositions", "CloseWindow"}));
}

}  // namespace
