/*
 * Covers POP account settings from three sides: a connection test run against local servers, the
 * frame's checks on its own fields, and the modal dialog that edits the same settings. Expected
 * messages are queued in prompts before the action that raises them. A script handed to
 * ExpectedDialog drives a modal dialog while the call that opened it is still waiting. The
 * time-out is program-wide and lives in the shared TRetrievalAccounts instance, so tests set it
 * there before the code under test reads it and look there again after saving.
 */
#include "incoming/retrieval_accounts.h"
#include "net/mail_network.h"
#include "tests/support/mail_servers.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/link_label.h"
#include "ui/controls/spin_edit.h"
#include "ui/options/pop_settings_frame.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QTcpServer>

namespace {

class PopSettingsTest : public ProgramTest {
protected:
    // Null until StartMailbox runs, so a test that needs a mailbox has to call that first.
    std::unique_ptr<MailServers> servers;

    QString Screenshot(const QString& name) const
    {
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + '/' + name;
    }

    // The client's trust is chosen through SSL_CERT_FILE, which OpenSSL reads from the
    // environment, so this must run before the first TLS connection. The value "other" picks the
    // second authority's file, and every other value picks the one that lets the certificate check
    // succeed. A failed assertion leaves this function alone, not the calling test.
    void StartMailbox(const QString& authority)
    {
        servers = std::make_unique<MailServers>(Path("servers"), MailServerSet{.Pop3 = true});
        ASSERT_EQ(servers->Error(), "");
        qputenv("SSL_CERT_FILE", (authority == "other" ? servers->OtherCaFile() : servers->CaFile()).toLocal8Bit());
        // The server's port is not a standard one. Listing it makes a TLS connection there start
        // in plain text and upgrade with STLS, while Pop3sPort stays unlisted and speaks TLS from
        // the first byte.
        Instance<MailNetwork>().StlsPorts.append(servers->Pop3Port);
    }

    // Listening without a port number lets the system pick a free one. The probe closes when it
    // goes out of scope on return, so a connection to that port is then refused.
    static quint16 PortWhereNothingListens()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return probe.serverPort();
    }
};

TEST_F(PopSettingsTest, TheConnectionTestLogsOnAndSaysWhatWentWrong)
{
    StartMailbox("ours");
    ASSERT_TRUE(servers->DropMessage("From: a@example.org\r\nSubject: one\r\n\r\nHello\r\n"));
    ASSERT_TRUE(servers->DropMessage("From: b@example.org\r\nSubject: two\r\n\r\nHello\r\n"));
    // The table has to follow StartMailbox, because its rows read the ports of the running server.
    const struct {
        const char* why;
        TPopSettings pop;
        bool succeeds;
        const char* said;
    } cases[] = {
        {"plain text", MakePopSettings("localhost", "list", "secret", false, servers->Pop3Port), true,
         "successfully connected to your POP Server account.\r\n\r\nIt contains 2 messages."},
        {"STLS, certificate checked", MakePopSettings("localhost", "list", "secret", true, servers->Pop3Port), true,
         "It contains 2 messages."},
        {"TLS from the start", MakePopSettings("localhost", "list", "secret", true, servers->Pop3sPort), true,
         "It contains 2 messages."},
        {"wrong password", MakePopSettings("localhost", "list", "wrong", true, servers->Pop3Port), false,
         "An error was encountered accessing your POP Server: "},
        {"refused", MakePopSettings("localhost", "list", "secret", false, PortWhereNothingListens()), false,
         "Connection refused"},
        {"unknown name", MakePopSettings("no-such-host.invalid", "list", "secret", false, 110), false,
         "Could not connect to no-such-host.invalid port 110: Name or service not known"},
    };
    for (const auto& [why, pop, succeeds, said] : cases) {
        // Clearing the list for each case makes the size check below mean exactly one message per
        // connection test, on success as well as on failure.
        prompts.Shown.clear();
        prompts.Expect(said);
        EXPECT_EQ(TestPopConnection(nullptr, pop, 10), succeeds) << why;
        ASSERT_EQ(prompts.Shown.size(), 1) << why;
        // The queued text may match anywhere in the message, as "Connection refused" does, so the
        // common opening of failures is checked separately.
        if (!succeeds) {
            EXPECT_TRUE(prompts.Shown[0].startsWith("An error was encountered accessing your POP Server: "))
                << why << ": " << prompts.Shown[0].toStdString();
        }
    }
    EXPECT_EQ(servers->MailboxMessages().size(), 2) << "a test reads nothing and deletes nothing";
}

// With the other authority's file in force the server's certificate does not verify. The handshake
// then fails before any logon, and the empty logon list shows that no password was sent.
TEST_F(PopSettingsTest, AServerWithAnUntrustedCertificateNeverSeesThePassword)
{
    StartMailbox("other");
    prompts.Expect("An error was encountered accessing your POP Server: ");
    EXPECT_FALSE(
        TestPopConnection(nullptr, MakePopSettings("localhost", "list", "secret", true, servers->Pop3sPort), 10));
    // value(0) gives an empty string when no message was shown, so a missing prompt fails the
    // check instead of reading past the list.
    EXPECT_THAT(prompts.Shown.value(0).toStdString(), testing::HasSubstr("Could not make a secure connection"));
    EXPECT_EQ(servers->Pop3Logons(), QStringList());
}

TEST_F(PopSettingsTest, CancelEndsTheWaitQuietly)
{
    // A server that takes the connection and never greets.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // The signal is delivered on this thread, so it can arrive only because TestPopConnection
    // keeps processing events while it waits for the greeting.
    QObject::connect(&silent, &QTcpServer::newConnection, [] { SetProcessingCancelled(true); });
    EXPECT_FALSE(
        TestPopConnection(nullptr, MakePopSettings("localhost", "list", "secret", false, silent.serverPort()), 600));
    EXPECT_EQ(progress.Messages, QStringList{"Connecting to POP Server"});
    EXPECT_EQ(prompts.Shown, QStringList()) << "no message after a cancel";
}

// One frame serves all rows, since SetPopSettings replaces the entries each time. A blank server
// is refused outright, unless allowEmpty turns the refusal into a question. A missing user name or
// password, or a host such as smtp.example.org in either case, is accepted if the user says Yes.
TEST_F(PopSettingsTest, TheFrameChecksItsEntries)
{
    TfraPOPSettings frame;
    const struct {
        const char* server;
        const char* user;
        const char* password;
        bool allowEmpty;
        const char* asked;  ///< Empty when nothing is asked.
        Answer answer;
        bool accepted;
    } cases[] = {
        {"  ", "list", "secret", false, "You have not specified a valid POP server.", Answer::Ok, false},
        {"", "", "", true, "You can fill this in later", Answer::Yes, true},
        {"", "", "", true, "You can fill this in later", Answer::No, false},
        {"pop.example.org", "", "secret", false, "username or password", Answer::No, false},
        {"pop.example.org", "list", "", false, "username or password", Answer::Yes, true},
        {"smtp.example.org", "list", "secret", false, "SMTP (sending) server", Answer::No, false},
        {"Smtp.example.org", "list", "secret", false, "SMTP (sending) server", Answer::Yes, true},
        {"pop.example.org", "list", "secret", false, "", Answer::Ok, true},
    };
    for (const auto& [server, user, password, allowEmpty, asked, answer, accepted] : cases) {
        frame.SetPopSettings(MakePopSettings(server, user, password));
        if (*asked)
            prompts.Expect(asked, answer);
        EXPECT_EQ(frame.ValidateSettings(allowEmpty), accepted) << server << "/" << user << "/" << password;
    }
    // The host loses its surrounding spaces, but the user name and password keep theirs, because a
    // space can be a real part of either.
    frame.SetPopSettings(MakePopSettings("  pop.example.org ", " list ", " pass "));
    EXPECT_TRUE(TPopSettings::Equals(frame.GetPopSettings(), MakePopSettings("pop.example.org", " list ", " pass ")));
    EXPECT_EQ(frame.edtPassword->echoMode(), QLineEdit::Password);
}

// Ticking SSL turns 110 into 995 and clearing it turns 995 into 110. Any other combination keeps
// its port: clearing at 110 leaves 110, and ticking at 1995 leaves 1995.
TEST_F(PopSettingsTest, SslSwitchesBetweenTheUsualPortsOnly)
{
    TfraPOPSettings frame;
    WindowDriver window(frame);
    frame.SetPopSettings(MakePopSettings("pop.example.org", "list", "secret", true, 110));
    EXPECT_EQ(frame.spnPOPPort->Value(), 110) << "showing the settings switches nothing";
    window.Tick("chkUseSSL", false);
    EXPECT_EQ(frame.spnPOPPort->Value(), 110);
    window.Tick("chkUseSSL");
    EXPECT_EQ(frame.spnPOPPort->Value(), 995);
    window.Tick("chkUseSSL", false);
    EXPECT_EQ(frame.spnPOPPort->Value(), 110);
    window.Type("spnPOPPort", "1995");
    window.Tick("chkUseSSL");
    EXPECT_EQ(frame.spnPOPPort->Value(), 1995);
}

TEST_F(PopSettingsTest, TheProgramWideTimeOutIsKeptWithinItsRange)
{
    TRetrievalAccounts& accounts = Instance<TRetrievalAccounts>();
    // The range is 10 to 1200: a stored 5 becomes 10, 5000 becomes 1200 and 90 stays. Saving
    // writes the corrected number back, so the shared value changes too.
    for (const auto& [stored, kept] : {std::pair{5, 10}, {5000, 1200}, {90, 90}}) {
        accounts.PopTimeOut = stored;
        accounts.POPShowConnectionErrors = true;
        TfraPOPSettings frame;
        frame.LoadGlobalPopOptions();
        EXPECT_EQ(frame.GetPopTimeOut(), kept);
        frame.chkPOPShowErrors->setChecked(false);
        frame.SaveGlobalPopOptions();
        EXPECT_EQ(accounts.PopTimeOut, kept);
        EXPECT_FALSE(accounts.POPShowConnectionErrors);
        // The frame is not shown in this test, so the explicit hide() is what marks the field as
        // hidden. Its 300 is then ignored in favour of the value saved just above.
        frame.spnPopTimeOut->hide();
        frame.spnPopTimeOut->SetValue(300);
        EXPECT_EQ(frame.GetPopTimeOut(), kept) << "a hidden field gives the program-wide value";
    }
}

TEST_F(PopSettingsTest, CopyFromOffersTheOtherPopAccounts)
{
    TRetrievalAccounts& accounts = Instance<TRetrievalAccounts>();
    const auto add = [&](const QString& name, int method, const TPopSettings& pop) {
        TRetrievalAccount account;
        InitRetrievalAccount(account);
        account.Name = name;
        account.AccountType = method;
        account.Pop = pop;
        accounts.Add(account);
        return account.ID;
    };
    const int edited = add("Edited", 2, MakePopSettings("pop.one.org", "one", "1"));
    add("Other", 2, MakePopSettings("pop.two.org", "two", "2", true, 995));
    add("Desktop", 3, {});

    TfraPOPSettings frame;
    WindowDriver window(frame);
    EXPECT_TRUE(frame.lnkCopySettings->isHidden()) << "hidden until it has entries";
    // Three accounts exist, but the one being edited is left out by its ID and Desktop is not a
    // POP account, so one entry remains.
    frame.FillCopySettingsMenu(edited);
    ASSERT_EQ(frame.popCopySettings->actions().size(), 1);
    EXPECT_EQ(frame.popCopySettings->actions()[0]->text(), "Other");
    EXPECT_FALSE(frame.lnkCopySettings->isHidden());
    frame.spnPopTimeOut->SetValue(77);
    frame.popCopySettings->actions()[0]->trigger();
    EXPECT_TRUE(TPopSettings::Equals(frame.GetPopSettings(), MakePopSettings("pop.two.org", "two", "2", true, 995)));
    EXPECT_EQ(frame.spnPopTimeOut->Value(), 77) << "the time-out is not copied";
    // ID 0 matches no account, so both POP accounts are listed. Two actions rather than three show
    // that refilling replaces the old entries.
    frame.FillCopySettingsMenu(0);
    EXPECT_EQ(frame.popCopySettings->actions().size(), 2);
}

TEST_F(PopSettingsTest, PopServerDetailsKeepsRefusedEntriesAndSavesOnOk)
{
    Instance<TRetrievalAccounts>().PopTimeOut = 45;
    TPopSettings settings = MakePopSettings("", "list", "secret");
    prompts.Expect("You have not specified a valid POP server.");
    // The script is registered before EditPopSettings, which does not return until the dialog
    // closes. The single queued prompt belongs to the first Accept, after which the box must still
    // be open.
    const ExpectedDialog dialog([this](WindowDriver& box) {
        EXPECT_EQ(box.Window().windowTitle(), "POP Server Details");
        box.Accept();  // refused: no server
        box.Type("edtPOPServer", "pop.example.org");
        box.Type("spnPopTimeOut", "120");
        // No port is typed here: the tick moves it to 995, which the comparison after the dialog
        // expects.
        box.Tick("chkUseSSL");
        EXPECT_TRUE(box.SaveScreenshot(Screenshot("pop_server_details.png")));
        box.Accept();
    });
    EXPECT_TRUE(EditPopSettings(nullptr, settings));
    EXPECT_TRUE(TPopSettings::Equals(settings, MakePopSettings("pop.example.org", "list", "secret", true, 995)));
    EXPECT_EQ(Instance<TRetrievalAccounts>().PopTimeOut, 120);

    const ExpectedDialog cancelled([](WindowDriver& box) {
        box.Type("edtPOPServer", "other.example.org");
        box.Type("spnPopTimeOut", "200");
        box.Cancel();
    });
    // Cancel drops the typed time-out of 200 together with the host, although the time-out belongs
    // to the whole program and not to this account.
    EXPECT_FALSE(EditPopSettings(nullptr, settings));
    EXPECT_EQ(settings.Host, "pop.example.org");
    EXPECT_EQ(Instance<TRetrievalAccounts>().PopTimeOut, 120);
}

}  // namespace
