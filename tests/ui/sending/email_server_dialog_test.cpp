/*
 * Checks the window of the program's own sending engine, once through a full direct delivery and
 * once for its wording in validation mode. The delivery uses a local name server and a local sink,
 * and the dialog closes itself when both messages are through.
 */
#include "net/mail_network.h"
#include "platform/events.h"
#include "tests/support/mail_servers.h"
#include "tests/ui/support/window_test.h"
#include "ui/sending/email_server_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

using namespace std::chrono_literals;

TEST_F(ProgramTest, TheEngineWindowShowsEachSessionAndClosesWhenTheRunEnds)
{
    MailServers servers(Path("servers"), {.Sink = true, .Dns = true});
    ASSERT_EQ(servers.Error(), "");
    MailNetwork& network = Instance<MailNetwork>();
    // Direct delivery looks up the recipient's mail server itself, so both the lookup and the
    // delivery port are pointed at the local servers before the run starts.
    network.DnsServer = "127.0.0.1";
    network.DnsPort = servers.DnsPort;
    network.DirectDeliveryPort = servers.SinkPort;

    TEmailServerRunHost host;
    TdlgEmailServer dialog(host);
    EXPECT_EQ(dialog.windowTitle(), "Message Sending Progress");
    EXPECT_EQ(dialog.lvwProcessing->headerItem()->text(0), "Email Addresses");
    EXPECT_TRUE(dialog.lvwProcessing->isColumnHidden(3));
    dialog.Run().InitializeSettings({.Direct = true, .Sender = MakeSmtpAddress("list@example.org"), .Connections = 2});
    dialog.Run().SetRecipients({.PlainList = {"Ann <ann@example.test>", "bob@example.test"}});
    dialog.Run().SetMessage(MakePlainVtMessage("Hi", "Hello"), {}, false);
    dialog.open();
    ASSERT_TRUE(WaitUntil([&] { return !dialog.isVisible(); }, 20s));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Run().Successes(), 2);
    // One row per recipient, even though two connections share the work.
    EXPECT_EQ(dialog.lvwProcessing->topLevelItemCount(), 2);
    EXPECT_EQ(dialog.lblSuccessRate->text(), "100%");
    EXPECT_EQ(dialog.lblSendCount->text(), "100% (2 of 2)");
    // The sink is asked too, so success rests on mail received and not just on the window's
    // figures.
    EXPECT_TRUE(servers.WaitForSink(2));
    dialog.show();
    EXPECT_TRUE(SaveScreenshot(dialog, qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + "/engine-window.png"));
}

TEST_F(ProgramTest, TheValidationWindowHasItsOwnWords)
{
    TEmailServerRunHost host;
    TdlgEmailServer dialog(host);
    dialog.SetValidationMode(true);
    EXPECT_EQ(dialog.windowTitle(), "Address Validation Progress");
    EXPECT_EQ(dialog.btnAbort->text(), "&Abort Validation");
    // The dialog is never shown here, so isVisible would be false for any button; isHidden is true
    // only because this one was hidden explicitly.
    EXPECT_TRUE(dialog.btnPauseSending->isHidden());
    EXPECT_EQ(dialog.lblSendCountCaption->text(), "Validation Progress:");
}
