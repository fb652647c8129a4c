/*
 * Checks the SMTP connection test on its own, behind the progress display, and through the test
 * message of a sending profile, using servers on the local machine. A test that needs a working
 * mail server calls StartServers first, then takes a profile from Profile() and spoils single
 * settings to provoke a failure. Expected prompts are scripted before the action that shows them.
 * Afterwards the servers' records of envelopes and logons tell what really reached them.
 */
#include "foundation/settings/debug_settings.h"
#include "net/mail_network.h"
#include "platform/program_state.h"
#include "sending/mail_send.h"
#include "sending/profile_check.h"
#include "sending/smtp_connection_check.h"
#include "tests/support/list_test.h"
#include "tests/support/mail_servers.h"
#include "tests/support/test_foundation_host.h"
#include "tests/ui/support/window_test.h"
#include "ui/options/sending_profile_editor.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

/// The test message of a profile, against real servers on the loopback.
class SmtpConnectionTest : public ListTest {
protected:
    // Must run before Profile(), which reads the port from the servers. The certificate file is
    // set before any connection is made, so that the servers' own authority is accepted. The port
    // is known only once the servers are up, which is why it is added to the STARTTLS ports here.
    void StartServers()
    {
        servers = std::make_unique<MailServers>(Path("servers"), MailServerSet{.Smtp = true});
        ASSERT_EQ(servers->Error(), "");
        qputenv("SSL_CERT_FILE", servers->CaFile().toLocal8Bit());
        Instance<MailNetwork>().StartTlsPorts.append(servers->SmtpPort);
        Instance<TDebugSettings>().CheckForInternetConnection = false;
    }

    // Settings that succeed as they stand: the host, port, user name and password all match the
    // running servers. Callers get a fresh copy and may alter it freely.
    TSendingProfile Profile() const
    {
        TSendingProfile profile;
        profile.ID = 9001;
        profile.SendingMethod = MethodNumber(SendingMethod::Smtp);
        profile.Sender = MakeSmtpAddress("list@example.org", "The List");
        profile.SmtpSettings = MakeSmtpSettings({.Host = "localhost",
                                                 .Authenticate = true,
                                                 .Username = "list",
                                                 .Password = "secret",
                                                 .UseSSL = true,
                                                 .Port = servers->SmtpPort,
                                                 .TimeOut = 10});
        return profile;
    }

    static TdlgSendingProfileEdit& Editor(WindowDriver& box)
    {
        return dynamic_cast<TdlgSendingProfileEdit&>(box.Window());
    }

    // Null until StartServers has run; the test with the silent server does without it.
    std::unique_ptr<MailServers> servers;
};

TEST_F(SmtpConnectionTest, ATestMessageGoesOutThroughTheServer)
{
    StartServers();
    prompts.ExpectChoice("destination address", "ann@example.org");
    prompts.Expect("completed successfully");
    EXPECT_TRUE(SendProfileTestMessage(Profile()));
    // An envelope reads as the sender followed by the recipient, and there is only one: the
    // connection check logs on but sends no mail.
    ASSERT_EQ(servers->Envelopes(), QStringList{"list@example.org ann@example.org"});
    EXPECT_EQ(servers->Logons(), QStringList({"LOGIN list", "LOGIN list"})) << "the check, then the message";
}

TEST_F(SmtpConnectionTest, AFailedConnectionSaysWhatWentWrongAndSendsNothing)
{
    StartServers();
    QTcpServer closed;
    // Listening without a port number lets the system pick a free one. Once the server is closed
    // again nothing answers there, so a connection to that port is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 refusedPort = closed.serverPort();
    closed.close();

    const struct {
        const char* why;
        const char* host;
        int port;  ///< 0: the real server's
        const char* password;
        bool trustTheCa;
        SmtpConnectionCheck::Outcome outcome;
        const char* shown;
    } cases[] = {
        {"an unknown name", "nosuch.invalid", 0, "secret", true, SmtpConnectionCheck::Outcome::NameNotFound,
         "The server name \"nosuch.invalid\" could not be found."},
        {"a refused port", "127.0.0.1", refusedPort, "secret", true, SmtpConnectionCheck::Outcome::Refused,
         "refused the connection on port"},
        {"an untrusted certificate", "localhost", 0, "secret", false, SmtpConnectionCheck::Outcome::Certificate,
         "A secure connection to localhost could not be made"},
        {"a wrong password", "localhost", 0, "wrong", true, SmtpConnectionCheck::Outcome::LogOn,
         "did not accept your user name and password: 535"},
    };
    for (const auto& [why, host, port, password, trustTheCa, outcome, shown] : cases) {
        ProgramState program;  // The certificate store is read afresh.
        // The fresh program state does not carry over what the fixture and StartServers had put in
        // place, so the hosts, the prompts, the port and the connection setting are all supplied
        // again for each case.
        TestFoundationHost::Use();
        TestListHost::Use();
        Provide<Prompts, ScriptedPrompts>();
        Instance<MailNetwork>().StartTlsPorts.append(servers->SmtpPort);
        Instance<TDebugSettings>().CheckForInternetConnection = false;
        // The other authority did not sign the server's certificate, so the secure connection
        // fails although host, port and password are right.
        qputenv("SSL_CERT_FILE", (trustTheCa ? servers->CaFile() : servers->OtherCaFile()).toLocal8Bit());
        TSendingProfile profile = Profile();
        profile.SmtpSettings.Host = host;
        // Zero leaves the port from Profile() in place; only the refused case brings its own.
        if (port != 0)
            profile.SmtpSettings.Port = port;
        profile.SmtpSettings.Password = password;

        const SmtpConnectionCheck check = CheckSmtpConnection(profile.SmtpSettings);
        EXPECT_EQ(check.Result, outcome) << why << ": " << check.Problem.toStdString();
        // Only a part is compared, as some messages go on with details such as the port number.
        EXPECT_TRUE(check.Problem.contains(shown)) << why << ": " << check.Problem.toStdString();

        // The user sees the same words, and is not asked for a destination first.
        auto& shownPrompts = dynamic_cast<ScriptedPrompts&>(Instance<Prompts>());
        shownPrompts.Expect(shown);
        EXPECT_FALSE(SendProfileTestMessage(profile)) << why;
        // Exactly one prompt means that the failure was shown and no question about a destination
        // came before or after it.
        EXPECT_EQ(shownPrompts.Shown.size(), 1) << why;
    }
    EXPECT_EQ(servers->Envelopes(), QStringList());
    // Of the four cases only the last gets as far as a logon; the others fail at the name, the
    // connection or the certificate.
    EXPECT_EQ(servers->Logons(), QStringList({"LOGIN list", "LOGIN list"}))
        << "the wrong password, by the check and by the test message's check";
}

TEST_F(SmtpConnectionTest, CancelDropsAConnectionThatWaitsForTheServer)
{
    // A server that takes the connection and never greets.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> accepted;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { accepted.append(silent.nextPendingConnection()); });
    // The long timeout keeps the check from giving up by itself, so that the cancellation is what
    // ends it.
    const TSmtpSettings settings = MakeSmtpSettings({.Host = "127.0.0.1", .Port = silent.serverPort(), .TimeOut = 600});

    // The callback returns true for as long as the check may go on. It turns false once the server
    // has accepted the connection, so the cancellation falls in the wait for the greeting and not
    // before the connection exists.
    const SmtpConnectionCheck check = CheckSmtpConnection(settings, [&] { return accepted.isEmpty(); });
    EXPECT_EQ(check.Result, SmtpConnectionCheck::Outcome::Cancelled);
    EXPECT_EQ(check.Problem, "");
    ASSERT_EQ(accepted.size(), 1);
    QTcpSocket& socket = *accepted.first();
    // The state is looked at first because waitForDisconnected returns false for a socket that is
    // already disconnected.
    EXPECT_TRUE(socket.state() == QAbstractSocket::UnconnectedState || socket.waitForDisconnected(10000))
        << "the client hung up";

    // Cancelled from the progress display: nothing is shown.
    progress.OnUpdate = [] { SetProcessingCancelled(true); };
    EXPECT_FALSE(CheckSmtpConnectionWithProgress(settings));
    EXPECT_EQ(prompts.Shown, QStringList());
}

TEST_F(SmtpConnectionTest, TheEditorsTestMessageUsesTheSettingsAsTheyStandUnsaved)
{
    StartServers();
    TSendingProfile profile = Profile();
    profile.SmtpSettings.Password = "wrong";
    const ExpectedDialog dialog([this](WindowDriver& box) {
        Editor(box).SetActivePage(TdlgSendingProfileEdit::kSmtp);
        // The prompt has to be scripted before the click, because the click runs the whole check
        // and shows its outcome.
        prompts.Expect("did not accept your user name and password");
        box.Click("btnSendTest");
        // The corrected password exists only in the edit box at this point, so the second attempt
        // can succeed only if the test reads the window and not the stored profile.
        box.Type("edtSmtpPassword", "secret");
        prompts.ExpectChoice("destination address", "ann@example.org");
        prompts.Expect("completed successfully");
        box.Click("btnSendTest");
        box.Cancel();
    });
    EXPECT_FALSE(EditSendingProfile(profile));
    // Two clicks but one envelope: the first attempt ended at the logon.
    EXPECT_EQ(servers->Envelopes(), QStringList{"list@example.org ann@example.org"});
    EXPECT_EQ(profile.SmtpSettings.Password, "wrong") << "Cancel keeps the profile as it was";
}

}  // namespace
