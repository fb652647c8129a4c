#include "app/retrieval_tasks.h"
#include "app/retrieval_timer.h"
#include "foundation/outlook_folder.h"
#include "foundation/progress.h"
#include "foundation/settings/mail_program_settings.h"
#include "incoming/folder_processing_tasks.h"
#include "incoming/retrieval_accounts.h"
#include "incoming/retrieval_run.h"
#include "mailstore/mail_store.h"
#include "tests/requests/request_fixture.h"
#include "tests/support/test_exchange_host.h"
#include "tests/support/test_retrieval_host.h"

#include <QDir>
#include <QFileInfo>

namespace {

/// Stands in for the retrieval windows: each account's pass does nothing.
class QuietRunView : public UnwatchedRetrievalRun {
public:
    bool MainWindowHidden() override { return false; }
    void RunModal(TRetrievalRun&) override {}
};

/// A list beside a desktop store with the folders "Forms" and "Join", and the task file the tests write.
class RetrievalTasksTest : public RequestTest {
protected:
    /// The folder runs' host, with the test's desktop store.
    TestRetrievalHost& retrievalHost = TestRetrievalHost::Use();

    RetrievalTasksTest()
    {
        Instance<TEmailSoftwareSetting>().EmailSoftware = quint8(EmailSoftwareKind::Outlook);
        TOutlookSettings& settings = Instance<TOutlookSettings>();
        settings.MailStoreRoot = Path("Mail");
        for (const char* sub : {"cur", "new", "tmp"})
            QDir().mkpath(Path("Mail/") + sub);
        store = std::make_unique<MailStore>(settings);
        forms = store->TopFolder().AddFolder("Forms");
        join = store->TopFolder().AddFolder("Join");
        TestRetrievalHost::Use();
        TestExchangeHost::Use();
    }

    static QString FolderText(const QString& path)
    {
        return OutlookFolderToString({.Kind = -1, .Path = path, .EntryID = {}});
    }

    void WriteTasks(const QByteArray& sections) { WriteFile(FolderTasksFileName(), sections); }

    QStringList CsvLines(const QString& file) const
    {
        return QString::fromUtf8(ReadFile(file)).split("\r\n", Qt::SkipEmptyParts);
    }

    RetrievalTimer& timer = Instance<RetrievalTimer>();
    std::unique_ptr<MailStore> store;
    std::optional<MailFolder> forms;
    std::optional<MailFolder> join;
};

TEST_F(RetrievalTasksTest, EachActiveTaskRunsWithItsStoredKeysAndAShortSourceTextSkipsATask)
{
    const int club = NewGroup("Club");
    join->Items().Add("From: Ann <ann@example.org>\r\nTo: bob@example.org\r\nSubject: join\r\n\r\nx\r\n", false);
    join->Items().Add("From: Eve <eve@example.org>\r\nSubject: join\r\n\r\nx\r\n", false);
    forms->Items().Add("From: Carl <carl@example.org>\r\nSubject: form\r\n\r\nName: Carl\r\n", false);
    const QString csv = Path("forms.csv");
    // The join task marks its messages read, as older tasks may still say; the short one would collect everything.
    WriteTasks("[Join]\nActive=True\nSelectedRetrievalFields=1000\nAction=1\nGroup=Club\nAfterMessageProcessing=1\n"
               "ProcessFolder=" +
               FolderText("Join").toUtf8() +
               "\n"
               "[Short]\nActive=True\nSelectedRetrievalFields=01\nAction=77\nExportFileName=" +
               Path("short.csv").toUtf8() + "\nProcessFolder=" + FolderText("Forms").toUtf8() +
               "\n"
               "[Export]\nActive=True\nSelectedRetrievalFields=0000\nAction=77\nWebFormFieldDelimiter=:\n"
               "ExportFileName=" +
               csv.toUtf8() + "\nProcessFolder=" + FolderText("Forms").toUtf8() +
               "\n"
               "[Idle]\nActive=False\nSelectedRetrievalFields=1000\nAction=77\nExportFileName=" +
               Path("idle.csv").toUtf8() + "\nProcessFolder=" + FolderText("Forms").toUtf8() + "\n");

    RunRetrievalTasks({}, false, {});

    EXPECT_EQ(Memberships("ann@example.org", club), 1);
    EXPECT_EQ(Members("bob@example.org"), 0) << "only the sender was asked for";
    EXPECT_EQ(Memberships("eve@example.org", club), 1);
    EXPECT_FALSE(join->Items().Item(1).UnRead());
    EXPECT_FALSE(join->Items().Item(2).UnRead());
    const QStringList lines = CsvLines(csv);
    ASSERT_EQ(lines.size(), 2) << lines.join('|').toStdString();
    EXPECT_EQ(lines[0], "Date,SenderEmail,SenderName,Subject,Name");
    EXPECT_FALSE(QFileInfo::exists(Path("short.csv")));
    EXPECT_FALSE(QFileInfo::exists(Path("idle.csv")));
    EXPECT_FALSE(timer.NoActiveRetrievalTasks);
    // Three tasks were counted, the skipped one among them.
    ASSERT_FALSE(progress.Messages.isEmpty());
    EXPECT_TRUE(progress.Messages[0].startsWith("Processing Automated Retrieval Task 1 of 3")) << progress.Messages[0];

    // A named task runs whether active or not, here on the folder that the caller gives.
    store->TopFolder().AddFolder("Other").Items().Add("From: Dora <dora@example.org>\r\nSubject: o\r\n\r\nx\r\n",
                                                      false);
    RunRetrievalTasks("Idle", true, FolderText("Other"));
    const QString idle = QString::fromUtf8(ReadFile(Path("idle.csv")));
    EXPECT_TRUE(idle.contains(",dora@example.org,Dora,o,")) << idle;
}

TEST_F(RetrievalTasksTest, WithoutAnActiveTaskTheTasksStayOffUntilTheSettingsAreLoadedAgain)
{
    Instance<TRetrievalAccounts>().Add([] {
        TRetrievalAccount account = DefaultRetrievalAccount();
        account.Name = "List";
        account.AccountType = int(RetrievalMethod::Pop);
        account.Pop = MakePopSettings("pop.example.org", "list", "secret");
        return account;
    }());
    Provide<RetrievalRunView, QuietRunView>();
    dm.DatabaseOpen = true;
    forms->Items().Add("From: Carl <carl@example.org>\r\nSubject: form\r\n\r\nx\r\n", false);
    const QString csv = Path("forms.csv");
    const QByteArray task = "[Export]\nSelectedRetrievalFields=0000\nAction=77\nExportFileName=" + csv.toUtf8() +
                            "\nProcessFolder=" + FolderText("Forms").toUtf8() + "\n";
    WriteTasks(task + "Active=False\n");

    CheckForNewEntries();
    EXPECT_TRUE(timer.NoActiveRetrievalTasks);

    // The task is switched on behind the program's back: the next passes do not read the file again.
    WriteTasks(task + "Active=True\n");
    CheckForNewEntries();
    EXPECT_FALSE(QFileInfo::exists(csv));

    // As a settings load or the task list does.
    timer.NoActiveRetrievalTasks = false;
    CheckForNewEntries();
    EXPECT_EQ(QString::fromUtf8(ReadFile(csv)).count("carl@example.org"), 1);
    dm.DatabaseOpen = false;
}

TEST_F(RetrievalTasksTest, AFailedTaskOffersToDisableAllTasks)
{
    forms->Items().Add("From: Carl <carl@example.org>\r\nSubject: form\r\n\r\nx\r\n", false);
    // The export file's folder does not exist, so no row can be written.
    WriteTasks("[Export]\nActive=True\nSelectedRetrievalFields=0000\nAction=77\nExportFileName=" +
               Path("missing/forms.csv").toUtf8() + "\nProcessFolder=" + FolderText("Forms").toUtf8() + "\n");
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        timer.NoActiveRetrievalTasks = false;
        prompts.Expect("An error was encountered processing an automatic retrieval task. Do you want to disable all "
                       "tasks?",
                       answer);
        RunRetrievalTasks({}, false, {});
        EXPECT_EQ(timer.NoActiveRetrievalTasks, answer == Answer::Yes);
    }
}

}  // namespace
