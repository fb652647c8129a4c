#include "foundation/files.h"
#include "foundation/inline_picture_marker.h"
#include "incoming/retrieval_accounts.h"
#include "incoming/retrieval_run.h"
#include "members/statistics.h"
#include "tests/support/program_test.h"
#include "tests/support/test_retrieval_host.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

/// Records what a run shows, and answers whether the main window is in the tray.
class RecordedRunView : public UnwatchedRetrievalRun {
public:
    bool Hidden = false;
    int ModalRuns = 0;
    int CancelRequests = 0;
    RetrievalCounterCaptions Captions;
    QStringList Titles;
    QStringList Statuses;
    QList<RetrievalCounterValues> Counters;
    QList<int> Percentages;
    QList<RetrievalBarState> BarStates;
    QStringList MembershipLines;

    bool MainWindowHidden() override { return Hidden; }
    void RunModal(TRetrievalRun& run) override
    {
        ++ModalRuns;
        Captions = run.CounterCaptions();
        UnwatchedRetrievalRun::RunModal(run);
    }
    void CancelRequested() override { ++CancelRequests; }
    void SetStatusText(const QString& text) override { Statuses.append(text); }
    void SetProgress(int percent) override { Percentages.append(percent); }
    void SetBarState(RetrievalBarState state) override { BarStates.append(state); }
    void SetCounters(const RetrievalCounterValues& values) override { Counters.append(values); }
    void SetApplicationTitle(const QString& title) override { Titles.append(title); }
    void SetMembershipLine(const QString& text) override { MembershipLines.append(text); }
};

class RetrievalRunTest : public ProgramTest {
protected:
    /// The desktop store's failure to log on is only logged.
    RetrievalRunTest() { Instance<TRetrievalAccounts>().OutlookShowConnectionErrors = false; }

    RecordedRunView& view = Provide<RetrievalRunView, RecordedRunView>();
};

/// An account of the desktop store, which the test has none of: the run starts and ends without touching any mail.
TRetrievalAccount OutlookAccount()
{
    TRetrievalAccount account;
    account.Name = "Inbox";
    account.AccountType = int(RetrievalMethod::OutlookFolder);
    return account;
}

}  // namespace

TEST_F(RetrievalRunTest, CaptionsFollowTheKindsOfMailTheRunLooksFor)
{
    const struct {
        const char* what;
        RetrievalSwitches switches;
        QString taskCaption;
        RetrievalCounterCaptions expected;
    } cases[] = {
        {"list mail, second of three",
         {.ProcessListMessages = true, .ProcessMembersMessages = true},
         "2 of 3",
         {.Title = "Retrieving Mailing List Messages (Task 2 of 3)",
          .Subscribes = "Subscribes:",
          .Undeliverables = "Undeliverables:",
          .Unsubscribes = "Unsubscribes:",
          .Movement = "Movement:"}},
        {"members' posts only",
         {.ProcessMembersMessages = true},
         "",
         {.Title = "Retrieving Messages Sent by Members...",
          .Subscribes = "Forwarded:",
          .Undeliverables = "Unknown:",
          .Unsubscribes = "Account:",
          .ShowAccount = true,
          .AccountText = "Inbox"}},
        {"a rule's own account",
         {.ProcessAutoResponders = true, .RuleAccountKind = 2, .RuleName = "Rule_1", .ResponderName = "Prices"},
         "",
         {.Title = "Retrieving Auto-Responder Messages...",
          .Subscribes = "Responses:",
          .Undeliverables = "Unknown:",
          .Unsubscribes = "Responder: ",
          .ShowAccount = true,
          .AccountText = "Prices"}},
        {"nothing at all",
         {},
         "",
         {.Title = "Retrieving Mailing List Messages...",
          .Subscribes = "Subscribes:",
          .Undeliverables = "Undeliverables:",
          .Unsubscribes = "Unsubscribes:",
          .Movement = "Movement:"}},
    };
    for (const auto& [what, switches, taskCaption, expected] : cases) {
        TRetrievalRun run{TestRetrievalHost::Use()};
        run.Account = OutlookAccount();
        run.SetSwitches(switches);
        run.TaskCaption = taskCaption;
        const RetrievalCounterCaptions captions = run.CounterCaptions();
        EXPECT_EQ(captions.Title, expected.Title) << what;
        EXPECT_EQ(QStringList({captions.Subscribes, captions.Undeliverables, captions.Unsubscribes, captions.Movement}),
                  QStringList({expected.Subscribes, expected.Undeliverables, expected.Unsubscribes, expected.Movement}))
            << what;
        EXPECT_EQ(captions.ShowAccount, expected.ShowAccount) << what;
        EXPECT_EQ(captions.AccountText, expected.AccountText) << what;
    }
}

TEST_F(RetrievalRunTest, ARunFromTheTrayShowsNoWindowAndAShownOneCarriesItsTask)
{
    view.Hidden = true;
    ProcessAccount(TestRetrievalHost::Use(), OutlookAccount(), {.ProcessListMessages = true}, 1, 1);
    EXPECT_EQ(view.ModalRuns, 0);
    EXPECT_FALSE(view.Statuses.isEmpty()) << "the run started";
    EXPECT_EQ(CurrentRetrievalRun(), nullptr);

    view.Hidden = false;
    ProcessAccount(TestRetrievalHost::Use(), OutlookAccount(), {.ProcessListMessages = true}, 2, 3);
    EXPECT_EQ(view.ModalRuns, 1);
    EXPECT_EQ(view.Captions.Title, "Retrieving Mailing List Messages (Task 2 of 3)");
    // The window's title is restored when the run closes.
    EXPECT_EQ(view.Titles.last(), "");
}

TEST_F(RetrievalRunTest, ProgressShowsTheCountersOfTheModeAndTheTitleOfTheTask)
{
    TRetrievalRun run{TestRetrievalHost::Use()};
    run.ProcessListMessages = true;
    DisplayCounts().RetrievalRun.Subscribes = 1200;
    DisplayCounts().RetrievalRun.Movement = 3;

    run.UpdateProgressDisplay(-1, 100);
    EXPECT_TRUE(view.Percentages.isEmpty()) << "a negative position updates only the counters";
    EXPECT_TRUE(view.Titles.isEmpty());
    ASSERT_EQ(view.Counters.size(), 1);
    EXPECT_EQ(view.Counters[0].Subscribes, "1,200");
    EXPECT_EQ(view.Counters[0].Movement, "+3");

    run.UpdateProgressDisplay(1, 1000);
    run.UpdateProgressDisplay(999, 1000);
    run.UpdateProgressDisplay(10, 10);
    EXPECT_EQ(view.Percentages, QList<int>({1, 99, 100}));
    EXPECT_EQ(view.Titles.last(), "Quorvane (Processing Messages - 100%)");
    run.TaskCaption = "1 of 2";
    run.UpdateProgressDisplay(5, 10);
    EXPECT_EQ(view.Titles.last(), "Quorvane (Processing Task 1 of 2)");

    TRetrievalRun posts{TestRetrievalHost::Use()};
    posts.ProcessMembersMessages = true;
    posts.ProcessedCount = 4321;
    posts.NotProcessedCount = 1234;
    posts.UpdateProgressDisplay(-1, 100);
    EXPECT_EQ(view.Counters.last().Subscribes, "4,321");
    EXPECT_EQ(view.Counters.last().Undeliverables, "1234");
}

TEST_F(RetrievalRunTest, CancelStopsTheLoopsAndTellsTheWindow)
{
    TRetrievalRun run{TestRetrievalHost::Use()};
    run.Cancel();
    EXPECT_TRUE(ProcessingCancelled());
    EXPECT_EQ(view.CancelRequests, 1);
    EXPECT_EQ(view.BarStates.last(), RetrievalBarState::Paused);
    // A new run clears it.
    ProcessAccount(TestRetrievalHost::Use(), OutlookAccount(), {}, 1, 1);
    EXPECT_FALSE(ProcessingCancelled());
}

TEST_F(RetrievalRunTest, OnlyTheRunsOwnFoldersAreEverDeleted)
{
    const QString own = MakeMessageTempFolder();
    ASSERT_FALSE(own.isEmpty());
    EXPECT_TRUE(QFileInfo(own).fileName().isEmpty() && own.contains("~qvn"));
    const QString second = MakeMessageTempFolder();
    EXPECT_NE(own, second) << "each message gets a folder of its own";

    const QString foreign = WriteFile("keep/file.txt", "x");
    const QString notes = WriteFile("my~qvnotes/file.txt", "x");
    CheckDeleteTemporaryAttachmentsFolder(Path("keep/"), false);
    CheckDeleteTemporaryAttachmentsFolder(own + "../../keep/", false);
    CheckDeleteTemporaryAttachmentsFolder(Path("my~qvnotes/"), false);
    EXPECT_TRUE(QFile::exists(foreign));
    EXPECT_TRUE(QFile::exists(notes));

    WriteFile(own + "a.txt", "x");
    CheckDeleteTemporaryAttachmentsFolder(own, true);
    EXPECT_TRUE(QFile::exists(own + "a.txt")) << "only when empty";
    CheckDeleteTemporaryAttachmentsFolder(own, false);
    EXPECT_FALSE(QDir(own).exists());
}

TEST_F(RetrievalRunTest, AttachmentNamesStayInTheirFolderAndNeverOverwrite)
{
    const QString folder = MakeMessageTempFolder();
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"report.pdf", "report.pdf"},   {"report.pdf", "report [2].pdf"},
        {"../../etc/passwd", "passwd"}, {"", "att250312"},
        {"a:b*c?.txt", "abc.txt"},
    };
    for (const auto& [name, expected] : cases) {
        const QString file = MakeTempAttachmentFileName(name, folder);
        EXPECT_EQ(QFileInfo(file).absolutePath() + '/', folder) << name;
        EXPECT_EQ(QFileInfo(file).fileName(), expected) << name;
        QFile(file).open(QIODevice::WriteOnly);
    }
    const QString source = WriteFile("source.txt", "content");
    const QString copy = CopyToTempAttachment(source, {}, folder);
    EXPECT_EQ(QFileInfo(copy).fileName(), "source.txt");
    EXPECT_EQ(ReadFile(copy), "content");
    EXPECT_EQ(CopyToTempAttachment(Path("missing.txt"), {}, folder), Path("missing.txt"));
}

TEST_F(RetrievalRunTest, ClosingRemovesTheFilesNotKeptAndEmptyFoldersOnly)
{
    TRetrievalRun run{TestRetrievalHost::Use()};
    const QString folder = MakeMessageTempFolder();
    const QString kept = WriteFile(folder + "kept.pdf", "x");
    const QString dropped = WriteFile(folder + "dropped.png", "x");
    const QString otherFolder = MakeMessageTempFolder();
    const QString other = WriteFile(otherFolder + "other.txt", "x");
    run.AddAttachmentsToDelete({kept, MakeCidMarker(dropped, true, u"img1@x"), other});
    run.AddFolderToDelete(folder);
    run.AddFolderToDelete(otherFolder);
    run.KeepFile(kept);
    EXPECT_EQ(run.FilesToDelete, QStringList({dropped, other}));

    run.Close();
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_FALSE(QFile::exists(dropped));
    EXPECT_TRUE(QDir(folder).exists()) << "still holds a file that a queued message needs";
    EXPECT_FALSE(QDir(otherFolder).exists());
}
