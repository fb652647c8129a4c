#include "database/tables.h"
#include "foundation/files.h"
#include "foundation/mail_processing_options.h"
#include "foundation/outlook_folder.h"
#include "foundation/settings/mail_program_settings.h"
#include "incoming/desktop_retrieval.h"
#include "incoming/retrieval_accounts.h"
#include "incoming/retrieval_run.h"
#include "mailstore/mail_item.h"
#include "mailstore/mail_store.h"
#include "tests/support/list_test.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_command_services.h"
#include "tests/support/test_retrieval_host.h"

#include <QDir>
#include <QFile>

namespace {

class RecordingCommandServices : public TestCommandServices {
public:
    QStringList Requests;

    bool ProcessSubscribeOrUnsubscribe(const EmailSubscriptionRequest& request) override
    {
        Requests.append(request.Address.Address);
        return true;
    }
};

QByteArray Mail(const QByteArray& subject, const QByteArray& from)
{
    return "From: " + from + "\r\nTo: list@example.org\r\nSubject: " + subject +
           "\r\nDate: Wed, 12 Mar 2025 10:00:00 +0000\r\n\r\nHi\r\n";
}

class DesktopRetrievalTest : public ListTest {
protected:
    RecordingCommandServices& services = Provide<EmailCommandServices, RecordingCommandServices>();
    std::unique_ptr<MailStore> store;

    DesktopRetrievalTest()
    {
        TOutlookSettings& settings = Instance<TOutlookSettings>();
        settings.MailStoreRoot = Path("Mail");
        for (const char* sub : {"cur", "new", "tmp"})
            QDir().mkpath(Path("Mail/") + sub);
        store = std::make_unique<MailStore>(settings);
        store->TopFolder().AddFolder("Lists").AddFolder("Club");
        store->TopFolder().FindFolder("Lists")->AddFolder("Handled");
    }

    MailFolder Club() const { return *store->TopFolder().FindFolder("Lists")->FindFolder("Club"); }
    MailFolder Handled() const { return *store->TopFolder().FindFolder("Lists")->FindFolder("Handled"); }

    void Fill(const QList<QByteArray>& mails, bool read = false)
    {
        for (const QByteArray& mail : mails)
            Club().Items().Add(mail, read);
    }

    static QStringList Subjects(const MailFolder& folder)
    {
        QStringList subjects;
        const MailItems items = folder.Items();
        for (int i = 1; i <= items.Count(); ++i)
            subjects.append(items.Item(i).Subject());
        subjects.sort();
        return subjects;
    }

    void Run(AfterProcessingAction action)
    {
        TRetrievalRun run{TestRetrievalHost::Use()};
        run.SetSwitches({.ProcessListMessages = true});
        run.Account.AccountType = int(RetrievalMethod::OutlookFolder);
        run.Account.OutlookFolder = InitOutlookFolder("Lists//Club");
        run.Account.AfterProcessing = action;
        run.Account.AfterProcessingFolder = InitOutlookFolder("Lists//Handled");
        RetrieveOutlookMessages(run);
        run.Close();
    }
};

}  // namespace

TEST_F(DesktopRetrievalTest, HandledMessagesGoWhereTheAccountSays)
{
    struct Case {
        AfterProcessingAction Action;
        QStringList LeftInClub;
        QStringList InHandled;
    };
    const QStringList all{"Hello", "subscribe", "unsubscribe"};
    for (const Case& c : {Case{AfterProcessingAction::Delete, {"Hello"}, {}},
                          Case{AfterProcessingAction::MoveToFolder, {"Hello"}, {"subscribe", "unsubscribe"}},
                          Case{AfterProcessingAction::MarkRead, all, {}}}) {
        SCOPED_TRACE(int(c.Action));
        for (const MailFolder& folder : {Club(), Handled()})
            for (const QString sub : {"cur", "new"})
                for (const QString& file : QDir(folder.DiskPath() + "/" + sub).entryList(QDir::Files))
                    QFile::remove(folder.DiskPath() + "/" + sub + "/" + file);
        services.Requests.clear();
        Fill({Mail("subscribe", "ann@example.org"), Mail("Hello", "bob@example.org"),
              Mail("unsubscribe", "cy@example.org")});
        Run(c.Action);
        EXPECT_EQ(services.Requests, QStringList({"cy@example.org", "ann@example.org"}));
        EXPECT_EQ(Subjects(Club()), c.LeftInClub);
        EXPECT_EQ(Subjects(Handled()), c.InHandled);
    }
}

TEST_F(DesktopRetrievalTest, AnAccountThatLeavesMessagesMarksThemReadAndHandlesEachOnce)
{
    Fill({Mail("subscribe", "ann@example.org")});
    Fill({Mail("subscribe", "old@example.org")}, true);
    Run(AfterProcessingAction::Leave);
    Run(AfterProcessingAction::Leave);
    EXPECT_EQ(services.Requests, QStringList({"ann@example.org"}));
    EXPECT_EQ(Subjects(Club()), QStringList({"subscribe", "subscribe"}));
    const MailItems items = Club().Items();
    for (int i = 1; i <= items.Count(); ++i)
        EXPECT_FALSE(items.Item(i).UnRead());
}

TEST_F(DesktopRetrievalTest, AMessageRemovedDuringTheRunIsSkipped)
{
    Fill({Mail("subscribe", "ann@example.org"), Mail("subscribe", "bob@example.org"),
          Mail("subscribe", "cy@example.org")});
    // The first handled request removes the first message, as a sync run in between would.
    bool removed = false;
    services.Requests.clear();
    struct Removing : RecordingCommandServices {
        std::function<void()> First;
        bool ProcessSubscribeOrUnsubscribe(const EmailSubscriptionRequest& request) override
        {
            if (First)
                std::exchange(First, nullptr)();
            return RecordingCommandServices::ProcessSubscribeOrUnsubscribe(request);
        }
    };
    Removing& removing = Provide<EmailCommandServices, Removing>();
    const QString firstFile = Club().Items().Item(1).FilePath();
    removing.First = [&] { removed = QFile::remove(firstFile); };
    Run(AfterProcessingAction::Delete);
    EXPECT_TRUE(removed);
    EXPECT_EQ(removing.Requests.size(), 2);
    EXPECT_TRUE(Subjects(Club()).isEmpty());
}

TEST_F(DesktopRetrievalTest, TheEmailSoftwareInboxIsReadToItsEnd)
{
    for (const QByteArray& mail : {Mail("subscribe", "ann@example.org"), Mail("Hello", "bob@example.org"),
                                   Mail("unsubscribe", "cy@example.org")})
        store->Inbox().Items().Add(mail, false);
    for (const AfterProcessingAction action : {AfterProcessingAction::MarkRead, AfterProcessingAction::Delete}) {
        SCOPED_TRACE(int(action));
        services.Requests.clear();
        TRetrievalRun run{TestRetrievalHost::Use()};
        run.SetSwitches({.ProcessListMessages = true});
        run.Account.AccountType = int(RetrievalMethod::EmailSoftware);
        run.Account.AfterProcessing = action;
        RetrieveEmailSoftwareMessages(run);
        run.Close();
        // The deleting run reads every message, those marked read by the first run too.
        EXPECT_EQ(services.Requests, QStringList({"ann@example.org", "cy@example.org"}));
        EXPECT_EQ(Subjects(store->Inbox()), action == AfterProcessingAction::MarkRead
                                                ? QStringList({"Hello", "subscribe", "unsubscribe"})
                                                : QStringList({"Hello"}));
    }
}

TEST_F(DesktopRetrievalTest, ARunOfAFolderAccountHandlesCommandsAndBounces)
{
    dm.tblMain.Append();
    dm.tblMain.Set(Member::Email, "ann@example.org");
    dm.tblMain.Post();
    Instance<TBounceOptions>().BounceMax = -1;
    Instance<TBounceOptions>().BounceDays = 0;
    Fill({Mail("subscribe", "bob@example.org"), Mail("unsubscribe", "cy@example.org"),
          ReadFile(SourcePath("tests/incoming/fixtures/reports/postfix.eml")), Mail("Hello", "dan@example.org")});
    TRetrievalAccount account;
    account.AccountType = int(RetrievalMethod::OutlookFolder);
    account.OutlookFolder = InitOutlookFolder("Lists//Club");
    account.AfterProcessing = AfterProcessingAction::MoveToFolder;
    account.AfterProcessingFolder = InitOutlookFolder("Lists//Handled");
    ProcessAccount(TestRetrievalHost::Use(), account, {.ProcessListMessages = true}, 1, 1);

    EXPECT_EQ(services.Requests, QStringList({"cy@example.org", "bob@example.org"}));
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT BounceCount FROM qvn_main WHERE Email = ?", {"ann@example.org"}).AsInt(), 3);
    EXPECT_EQ(Subjects(Club()), QStringList({"Hello"}));
    EXPECT_EQ(Subjects(Handled()).size(), 3);
}

TEST_F(DesktopRetrievalTest, AMissingMoveFolderTurnsTheAccountIntoADeletingOneWhenTheUserAgrees)
{
    TRetrievalAccount stored;
    stored.ID = 7;
    stored.AfterProcessing = AfterProcessingAction::MoveToFolder;
    Instance<TRetrievalAccounts>().Add(stored);
    Fill({Mail("subscribe", "ann@example.org")});
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        auto& prompts = Provide<Prompts, ScriptedPrompts>();
        prompts.Expect("unable to locate the folder you specified", answer);
        TRetrievalRun run{TestRetrievalHost::Use()};
        run.SetSwitches({.ProcessListMessages = true});
        run.Account = stored;
        run.Account.OutlookFolder = InitOutlookFolder("Lists//Club");
        run.Account.AfterProcessingFolder = InitOutlookFolder("Lists//Gone");
        RetrieveOutlookMessages(run);
        run.Close();
    }
    EXPECT_EQ(services.Requests, QStringList({"ann@example.org"}));
    EXPECT_TRUE(Subjects(Club()).isEmpty());
    TRetrievalAccount after;
    ASSERT_TRUE(Instance<TRetrievalAccounts>().FindAccountByID(7, after));
    EXPECT_EQ(after.AfterProcessing, AfterProcessingAction::Delete);
}

TEST_F(DesktopRetrievalTest, TheMemberNamedInTheHeadersIsTheOneTheCommandActsOn)
{
    Fill({"From: Dan at home <dan@home.example.net>\r\nTo: list@example.org\r\nSubject: unsubscribe\r\n"
          "X-Mailer-UID: dan%example+org\r\n\r\nPlease\r\n"});
    Run(AfterProcessingAction::Delete);
    EXPECT_EQ(services.Requests, QStringList({"dan@example.org"}));
}

TEST_F(DesktopRetrievalTest, AHandledMessageThatCannotBeMarkedEndsTheRun)
{
    Fill({Mail("subscribe", "ann@example.org"), Mail("subscribe", "bob@example.org"),
          Mail("subscribe", "cy@example.org")});
    // The handler's work takes the message away, so that marking it read fails.
    struct Removing : RecordingCommandServices {
        QString Folder;
        bool ProcessSubscribeOrUnsubscribe(const EmailSubscriptionRequest& request) override
        {
            for (const QString sub : {"cur", "new"})
                for (const QString& name : QDir(Folder + "/" + sub).entryList(QDir::Files)) {
                    QFile file(Folder + "/" + sub + "/" + name);
                    if (file.open(QIODevice::ReadOnly) && file.readAll().contains(request.Address.Address.toUtf8()))
                        file.remove();
                }
            return RecordingCommandServices::ProcessSubscribeOrUnsubscribe(request);
        }
    };
    Removing& removing = Provide<EmailCommandServices, Removing>();
    removing.Folder = Club().DiskPath();
    auto& prompts = Provide<Prompts, ScriptedPrompts>();
    prompts.Expect("An error was encountered marking your message as processed:");
    Run(AfterProcessingAction::MarkRead);
    EXPECT_EQ(removing.Requests, QStringList({"cy@example.org"}));
    EXPECT_EQ(Club().Items().Count(), 2);
}

TEST_F(DesktopRetrievalTest, AnErrorThatEndsTheRunIsExplainedUntilTheUserTurnsThatOff)
{
    Fill({Mail("subscribe", "ann@example.org")});
    auto& prompts = Provide<Prompts, ScriptedPrompts>();
    prompts.ExpectAndTick("An error was encountered connecting to Outlook: No Action specified!");
    for (int run = 0; run < 2; ++run) {
        TRetrievalRun nothingAsked{TestRetrievalHost::Use()};
        nothingAsked.Account.OutlookFolder = InitOutlookFolder("Lists//Club");
        RetrieveOutlookMessages(nothingAsked);
        nothingAsked.Close();
    }
    EXPECT_FALSE(Instance<TRetrievalAccounts>().OutlookShowConnectionErrors);
    ASSERT_EQ(prompts.Shown.size(), 1);
    EXPECT_TRUE(services.Requests.isEmpty());
    EXPECT_EQ(Club().Items().Count(), 1);
}
