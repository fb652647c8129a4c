#include "platform/events.h"
#include "sending/amazon_ses_client.h"
#include "sending/sending_limits.h"
#include "tests/support/mail_servers.h"
#include "tests/ui/support/window_test.h"
#include "ui/sending/amazon_sender_dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

using namespace std::chrono_literals;

TEST_F(ProgramTest, TheSesWindowListsEachMessageAndClosesWhenTheRunEnds)
{
    MailServers servers(Path("servers"), {.Ses = true});
    ASSERT_EQ(servers.Error(), "");
    qputenv("SSL_CERT_FILE", servers.CaFile().toLocal8Bit());
    Instance<AmazonSesState>().ConfiguredUrl = servers.SesUrl();
    // A high rate keeps the sending limit from slowing down three messages.
    Instance<SendingLimits>().Amazon.MaxRecipPerSecond = 1000;

    // Declared before the dialog that refers to it, so that it is destroyed after it.
    TEmailServerRunHost host;
    TdlgAmazonSender dialog(host);
    EXPECT_EQ(dialog.windowTitle(), "Email Delivery Progress");
    EXPECT_TRUE(dialog.lnkShowRecipients->isHidden());
    dialog.Run().InitializeSettings(
        {.Amazon = {.AccessKeyId = kSesTestAccessKeyId, .SecretAccessKey = kSesTestSecretAccessKey},
         .Sender = MakeSmtpAddress("list@example.org", "The List")});
    dialog.Run().SetRecipients({.List = {"Ann <ann@example.org>", "bob@example.org", "cy@example.org"}});
    dialog.Run().SetMessage(MakePlainVtMessage("Autumn news", "Hello"), {}, false);
    dialog.open();
    ASSERT_TRUE(WaitUntil([&] { return !dialog.isVisible(); }, 30s));

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Run().Successes(), 3);
    const QAbstractItemModel& rows = *dialog.lvwProcessing->model();
    ASSERT_EQ(rows.rowCount(), 3);
    // The first recipient was given with a display name, but the row shows the bare address.
    EXPECT_EQ(rows.index(0, 0).data().toString(), "ann@example.org");
    EXPECT_EQ(rows.index(2, 1).data().toString(), "Sent Successfully");
    EXPECT_EQ(dialog.lblSendCount->text(), "100% (3 of 3)");
    EXPECT_EQ(dialog.lblSuccessRate->text(), "100%");
    EXPECT_EQ(dialog.lblTask->text(), "Sending Emails to 3 recipients");
    EXPECT_EQ(dialog.pbrSendProgress->value(), 100);
    EXPECT_EQ(servers.SesRequests().size(), 3);
    // The window closed itself when the run ended, so it is shown again for the picture.
    dialog.show();
    EXPECT_TRUE(SaveScreenshot(dialog, qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + "/ses-window.png"));
}

TEST_F(ProgramTest, PauseSendingStopsTheRunAfterTheMessageOnItsWay)
{
    MailServers servers(Path("servers"), {.Ses = true});
    ASSERT_EQ(servers.Error(), "");
    qputenv("SSL_CERT_FILE", servers.CaFile().toLocal8Bit());
    Instance<AmazonSesState>().ConfiguredUrl = servers.SesUrl();
    Instance<SendingLimits>().Amazon.MaxRecipPerSecond = 1000;
    // The answer is scripted up front, because the question appears while the test is waiting for
    // the dialog to close.
    prompts.Expect("pause delivery", Answer::Yes);

    TEmailServerRunHost host;
    TdlgAmazonSender dialog(host);
    dialog.Run().InitializeSettings(
        {.Amazon = {.AccessKeyId = kSesTestAccessKeyId, .SecretAccessKey = kSesTestSecretAccessKey},
         .Sender = MakeSmtpAddress("list@example.org")});
    dialog.Run().SetRecipients({.List = {"ann@example.org", "bob@example.org", "cy@example.org"}});
    dialog.Run().SetMessage(MakePlainVtMessage("Hi", "Hello"), {}, false);
    // The user presses the button while the first message is on its way.
    QObject::connect(dialog.lvwProcessing->model(), &QAbstractItemModel::rowsInserted, &dialog,
                     [&] { QTimer::singleShot(0, dialog.btnPauseSending, &QPushButton::click); });
    // The click set up above goes through a zero timer, so it runs from the event loop after the
    // row has been inserted and not in the middle of the model's signal.
    dialog.open();
    ASSERT_TRUE(WaitUntil([&] { return !dialog.isVisible(); }, 30s));

    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.windowTitle(), "Terminating delivery...");
    EXPECT_EQ(host.SendCancelled(), 1);
    EXPECT_EQ(dialog.Run().Successes(), 1);
    // Of three recipients one was served; the other two never led to a request.
    EXPECT_EQ(servers.SesRequests().size(), 1);
}
