#include "incoming/retrieval_run.h"
#include "tests/support/list_test.h"
#include "tests/support/mail_servers.h"
#include "tests/support/test_command_services.h"
#include "tests/support/test_retrieval_host.h"
#include "tests/ui/support/window_test.h"
#include "ui/incoming/get_messages_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

class RecordingCommandServices : public TestCommandServices {
public:
    QStringList Subscribed;

    bool ProcessSubscribeOrUnsubscribe(const EmailSubscriptionRequest& request) override
    {
        Subscribed.append(request.Address.Address);
        return true;
    }
};

class GetMessagesDialogTest : public ListTest {
protected:
    RetrievalRunWindows& windows = Provide<RetrievalRunView, RetrievalRunWindows>();

    // Without StartOnShow the window waits, as it stands before its run starts.
    GetMessagesDialogTest() { run.Account.Name = "Support mailbox at the office"; }

    /// Where screenshots go when a developer asks for them.
    QString Screenshot(const QString& name) const
    {
        const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        return (folder.isEmpty() ? Path() : folder + '/') + name;
    }

    TRetrievalRun run{TestRetrievalHost::Use()};
};

}  // namespace

TEST_F(GetMessagesDialogTest, EachModeShowsItsOwnCounters)
{
    const struct {
        const char* what;
        RetrievalSwitches switches;
        QStringList captions;  // subscribes, undeliverables, unsubscribes, movement
        QString account;
    } cases[] = {
        {"list", {.ProcessListMessages = true}, {"Subscribes:", "Undeliverables:", "Unsubscribes:", "Movement:"}, "0"},
        {"posts", {.ProcessMembersMessages = true}, {"Forwarded:", "Unknown:", "Account:", ""}, run.Account.Name},
        {"responder",
         {.ProcessAutoResponders = true, .ResponderName = "Price list"},
         {"Responses:", "Unknown:", "Responder: ", ""},
         "Price list"},
    };
    for (const auto& [what, switches, captions, account] : cases) {
        run.SetSwitches(switches);
        run.TaskCaption = "2 of 3";
        TdlgGetMessages dialog(run);
        WindowDriver window(dialog);
        const char* names[] = {"lblSubscribesD", "lblBouncesD", "lblUnsubscribesD", "lblMovementD"};
        for (int i = 0; i < 4; ++i) {
            const QLabel& caption = window.Find<QLabel>(names[i]);
            EXPECT_EQ(caption.isVisible() ? caption.text() : QString(), captions[i]) << what << " " << names[i];
        }
        EXPECT_EQ(window.Find<QLabel>("lblUnsubscribes").text(), account) << what;
        EXPECT_TRUE(dialog.windowTitle().endsWith(" (Task 2 of 3)")) << what;
        window.SaveScreenshot(Screenshot(QString("get_messages_%1.png").arg(what)));
        dialog.Finish();
    }
}

TEST_F(GetMessagesDialogTest, CancelAsksTheLoopToStopAndTheUserMayStopWaiting)
{
    TdlgGetMessages dialog(run);
    WindowDriver window(dialog);
    run.Busy = true;
    window.Cancel();
    EXPECT_TRUE(dialog.isVisible()) << "Escape is Cancel, which waits for the loop";
    EXPECT_TRUE(ProcessingCancelled());
    EXPECT_EQ(dialog.windowTitle(), "Closing...");
    EXPECT_FALSE(window.Find<QPushButton>("btnCancel").isEnabled());

    prompts.Expect("taking a long time to close safely", Answer::No);
    dialog.findChild<QTimer*>("tmrCancel")->setInterval(1);
    dialog.findChild<QTimer*>("tmrCancel")->start();
    EXPECT_TRUE(window.WaitFor([&] { return !dialog.isVisible(); }, "the window to close"));
}

TEST_F(GetMessagesDialogTest, ARunInTheWindowReadsTheMailboxAndCloses)
{
    MailServers servers(Path("servers"), {.Pop3 = true});
    ASSERT_EQ(servers.Error(), "");
    ASSERT_TRUE(servers.DropMessage("From: ann@example.org\r\nSubject: subscribe\r\n\r\nHi\r\n"));
    auto& services = Provide<EmailCommandServices, RecordingCommandServices>();
    TRetrievalAccount account;
    account.AccountType = int(RetrievalMethod::Pop);
    account.Pop = {.Host = "127.0.0.1", .Username = "list", .Password = "secret", .Port = servers.Pop3Port};
    QStringList titles;
    windows.ShowApplicationTitle = [&](const QString& title) { titles.append(title); };

    ProcessAccount(TestRetrievalHost::Use(), account, {.ProcessListMessages = true}, 1, 1);
    EXPECT_EQ(services.Subscribed, QStringList({"ann@example.org"}));
    EXPECT_EQ(windows.Window(), nullptr);
    EXPECT_TRUE(servers.MailboxMessages().isEmpty());
    EXPECT_THAT(titles, testing::Contains("Quorvane (Preparing...)"));
    EXPECT_EQ(titles.last(), "");
}
