/*
 * Runs Pop3Client against two kinds of server: the MailServers set, for real sessions with TLS and
 * a mailbox, and ScriptedServer, for replies that a real server will not give. A test of the first
 * kind calls StartServer before anything else, because Secure and Count take the port from it.
 * What a session did to the mailbox is judged from outside, by a fresh session in Count or by the
 * server's own files and logs. The scripted server lives on the test's thread and answers only
 * while the client's waiting lets events run.
 */
#include "net/mail_network.h"
#include "net/pop3_client.h"
#include "tests/support/mail_servers.h"
#include "tests/support/program_test.h"
#include "tests/support/test_foundation_host.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <map>

using namespace std::chrono_literals;

namespace {
// Lines that begin with one dot, with two dots or that are just a dot test the POP3 rule that the
// sender doubles a leading dot and the receiver removes it. A client that forgot this would return
// "..A line" or stop at the lone dot in the second message. Each text ends in CRLF, so that
// replies can be compared byte for byte.
const QList<QByteArray> kMessages{
    "From: ann@example.org\r\nSubject: One\r\n\r\nFirst line\r\n.A line that starts with a dot\r\n..Two dots\r\n",
    "From: bob@example.org\r\nSubject: Two\r\n\r\n.\r\nA line with a lone dot above\r\n",
    "From: cy@example.org\r\nSubject: Three\r\n\r\nLast\r\n",
};

quint16 FreeUnusedPort()
{
    // The system picks the port, and the listener is gone when the function returns, so a
    // connection to that port is refused. The result is 0 if listening failed.
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

/// A mailbox server that answers each command as the test says, for what a real one will not do. An answer
/// "close" drops the connection, and a command it has no answer for gets none.
class ScriptedServer {
public:
    ScriptedServer(const QByteArray& greeting, std::map<QByteArray, QByteArray> answers)
        : m_greeting(greeting), m_answers(std::move(answers))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        // The handlers hold this and read the greeting and the answers at the time of use, so the
        // object has to stay in place while a client talks to it.
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            socket->write(m_greeting);
            QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
                // One signal may bring several commands or half of one. The loop takes each
                // complete line and leaves an incomplete one in the socket for the next signal.
                while (socket->canReadLine()) {
                    const QByteArray line = socket->readLine().trimmed();
                    // Recorded before the lookup and with its arguments, so commands that get no
                    // answer are listed as well.
                    Received.append(line);
                    // The key is the first word alone: "USER list" is looked up as "USER".
                    const auto answer = m_answers.find(line.split(' ').first());
                    // Silence is an answer of its own here: the client is left waiting until its
                    // time-out or an abort.
                    if (answer == m_answers.end())
                        continue;
                    if (answer->second == "close")
                        socket->close();
                    else
                        socket->write(answer->second);
                }
            });
        });
    }

    quint16 Port() const { return m_server.serverPort(); }

    // The command lines in order of arrival, from all connections together.
    QList<QByteArray> Received;

private:
    QTcpServer m_server;
    QByteArray m_greeting;
    std::map<QByteArray, QByteArray> m_answers;
};

class Pop3ClientTest : public ProgramTest {
protected:
    void StartServer()
    {
        // Each ASSERT here ends just StartServer and not the calling test. The later steps need
        // the earlier ones: without servers there is neither a certificate file nor a port.
        servers = std::make_unique<MailServers>(Path("servers"), MailServerSet{.Pop3 = true});
        ASSERT_EQ(servers->Error(), "");
        // Makes the test authority the trusted one. It has to be set before a client first needs
        // the certificate store, which is then kept.
        qputenv("SSL_CERT_FILE", servers->CaFile().toLocal8Bit());
        // UseSsl on a port in this list means a plain start that STLS upgrades. Pop3sPort is not
        // added, so there TLS starts at once.
        Instance<MailNetwork>().StlsPorts.append(servers->Pop3Port);
        for (const QByteArray& message : kMessages)
            ASSERT_TRUE(servers->DropMessage(message));
    }

    Pop3Server Secure() const
    {
        return {.Host = "localhost",
                .Port = servers->Pop3Port,
                .UseSsl = true,
                .UserName = "list",
                .Password = "secret",
                .Timeout = 10s};
    }

    // Login is tried only after Connect succeeded, and LastErrorText then tells which of the two
    // failed.
    static bool Open(Pop3Client& client) { return client.Connect() && client.Login(); }

    int Count()
    {
        Pop3Client client;
        client.Server = Secure();
        // Stays -1 if the session does not get as far as Stat, which no expected count equals.
        int count = -1;
        qint64 size = 0;
        EXPECT_TRUE(Open(client) && client.Stat(count, size) && client.Quit()) << client.LastErrorText().toStdString();
        return count;
    }

    std::unique_ptr<MailServers> servers;
};

TEST_F(Pop3ClientTest, ReadsTheMailboxOverEachKindOfConnectionAndLogOn)
{
    StartServer();
    // The flag tlsFromStart changes just the port; whether TLS is used at all is up to useSsl.
    // Auto has to find APOP by itself, as the server's log confirms at the end.
    const struct {
        const char* what;
        bool useSsl;
        bool tlsFromStart;
        Pop3Login login;
    } cases[] = {
        {"plain text, USER and PASS", false, false, Pop3Login::UserPass},
        {"STLS, APOP as offered", true, false, Pop3Login::Auto},
        {"TLS from the start, USER and PASS", true, true, Pop3Login::UserPass},
    };
    for (const auto& [what, useSsl, tlsFromStart, login] : cases) {
        Pop3Client client;
        client.Server = Secure();
        client.Server.UseSsl = useSsl;
        client.Server.Login = login;
        if (tlsFromStart)
            client.Server.Port = servers->Pop3sPort;
        ASSERT_TRUE(Open(client)) << what << ": " << client.LastErrorText().toStdString();
        EXPECT_EQ(client.IsSecure(), useSsl) << what;

        int count = 0;
        qint64 size = 0;
        ASSERT_TRUE(client.Stat(count, size)) << what;
        EXPECT_EQ(count, 3) << what;
        QList<Pop3Listing> sizes;
        QList<Pop3Listing> ids;
        ASSERT_TRUE(client.List(sizes) && client.Uidl(ids)) << what;
        // Both sizes are asserted because the lists are indexed below. Message numbers start at 1
        // and the lists at 0, so message 2 is compared with entry 1.
        ASSERT_EQ(sizes.size(), 3) << what;
        ASSERT_EQ(ids.size(), 3) << what;
        QString id;
        qint64 oneSize = 0;
        ASSERT_TRUE(client.Uidl(2, id) && client.List(2, oneSize)) << what;
        EXPECT_EQ(id, ids[1].UniqueId) << what;
        EXPECT_EQ(oneSize, sizes[1].Size) << what;

        qint64 total = 0;
        for (int n = 1; n <= count; ++n) {
            QByteArray message;
            ASSERT_TRUE(client.Retrieve(n, message)) << what << ": " << client.LastErrorText().toStdString();
            EXPECT_EQ(message, kMessages[n - 1]) << what;
            // The size in the listing is that of the message without the doubled dots. The first
            // message has two lines that start with a dot and so travels with 2 bytes more than
            // its listed size.
            EXPECT_EQ(message.size(), sizes[n - 1].Size) << what;
            total += message.size();
        }
        EXPECT_EQ(total, size) << what;
        QByteArray top;
        // One line of the body is asked for, so the reply is the header, the empty line and "First
        // line".
        ASSERT_TRUE(client.Top(1, 1, top)) << what;
        EXPECT_EQ(top, "From: ann@example.org\r\nSubject: One\r\n\r\nFirst line\r\n") << what;
        EXPECT_TRUE(client.Noop()) << what;
        EXPECT_TRUE(client.Quit()) << what;
        EXPECT_FALSE(client.IsConnected()) << what;
    }
    // Three sessions have read the mailbox and ended with QUIT, yet nothing may be gone, as none
    // of them deleted.
    EXPECT_EQ(servers->MailboxMessages().size(), 3);
    EXPECT_EQ(servers->Pop3Logons(),
              QStringList({"user=<list>, method=PLAIN", "user=<list>, method=APOP", "user=<list>, method=PLAIN"}));
}

TEST_F(Pop3ClientTest, DeletesOnlyWhenTheSessionEndsWithQuit)
{
    StartServer();
    // Marks all three messages as deleted but leaves the session open, so that each caller can end
    // it in its own way.
    const auto deleteAll = [&](Pop3Client& client) {
        client.Server = Secure();
        ASSERT_TRUE(Open(client)) << client.LastErrorText().toStdString();
        ASSERT_TRUE(client.Offers("PIPELINING"));
        for (int n = 1; n <= 3; ++n) {
            QByteArray message;
            ASSERT_TRUE(client.Retrieve(n, message)) << client.LastErrorText().toStdString();
            EXPECT_EQ(message, kMessages[n - 1]);
            // The next message is asked for before Delete goes out, so replies to several commands
            // are on their way at once. Retrieve must still pair each reply with its own message,
            // which the comparison above checks on the next turn. There is no message 4 to fetch
            // ahead.
            if (n < 3)
                client.Prefetch(n + 1);
            ASSERT_TRUE(client.Delete(n));
        }
    };
    {
        Pop3Client killed;
        deleteAll(killed);
    }  // Gone without QUIT, as when the program is killed.
    EXPECT_EQ(Count(), 3);
    {
        Pop3Client aborted;
        deleteAll(aborted);
        aborted.Abort();
    }
    EXPECT_EQ(Count(), 3);
    {
        Pop3Client reset;
        // Reset takes the marks back, so the orderly Quit that follows has nothing to delete.
        deleteAll(reset);
        EXPECT_TRUE(reset.Reset());
        EXPECT_TRUE(reset.Quit());
    }
    EXPECT_EQ(Count(), 3);

    Pop3Client client;
    deleteAll(client);
    // Delete returns true even though the server refuses, because the reply is not judged at this
    // point. The refusal turns up in FailedDeletions after Quit, and it does not make Quit fail.
    EXPECT_TRUE(client.Delete(1));  // Refused: marked already.
    EXPECT_TRUE(client.Quit()) << client.LastErrorText().toStdString();
    EXPECT_EQ(client.FailedDeletions(), QList<int>{1});
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(servers->MailboxMessages(), QStringList());
}

TEST_F(Pop3ClientTest, RefusesAWrongCertificateOrAMissingStlsBeforeThePasswordIsSent)
{
    StartServer();
    ScriptedServer noStls("+OK ready\r\n", {{"STLS", "-ERR not here\r\n"}, {"CAPA", "+OK\r\nUSER\r\n.\r\n"}});
    // A scriptedPort of 0 stands for the real server. The field text is a part of the expected
    // error, which for STLS must name the missing command.
    const struct {
        const char* why;
        bool tlsFromStart;
        bool trustTheCa;
        quint16 scriptedPort;
        const char* text;
    } cases[] = {
        {"STLS, an authority that the store does not know", false, false, 0, "Could not make a secure connection"},
        {"TLS from the start, the same", true, false, 0, "Could not make a secure connection to localhost port"},
        {"a server that refuses STLS", false, true, noStls.Port(), "STLS"},
    };
    for (const auto& [why, tlsFromStart, trustTheCa, scriptedPort, text] : cases) {
        ProgramState program;  // The store is read afresh.
        TestFoundationHost::Use();
        // OtherCaFile holds a different authority, so the real server's certificate cannot be
        // verified with it.
        qputenv("SSL_CERT_FILE", (trustTheCa ? servers->CaFile() : servers->OtherCaFile()).toLocal8Bit());
        Pop3Client client;
        client.Server = Secure();
        client.Server.Port = scriptedPort ? scriptedPort : tlsFromStart ? servers->Pop3sPort : servers->Pop3Port;
        // Only a port in this list makes the client ask for STLS. In the second case it stays out
        // and TLS has to start with the connection.
        if (!tlsFromStart)
            Instance<MailNetwork>().StlsPorts.append(client.Server.Port);
        EXPECT_FALSE(client.Connect()) << why;
        EXPECT_EQ(client.LastError(), kSocketConnectionAborted) << why;
        EXPECT_TRUE(client.LastErrorText().contains(text)) << why << ": " << client.LastErrorText().toStdString();
        EXPECT_FALSE(client.IsConnected()) << why;
        // Login after a failed Connect must fail too, without opening a plain connection to send
        // the password.
        EXPECT_FALSE(client.Login()) << why;
    }
    EXPECT_EQ(servers->Pop3Logons(), QStringList());
    // STLS is the one command that arrived: after its refusal the client sent neither CAPA nor
    // USER.
    EXPECT_EQ(noStls.Received, QList<QByteArray>{"STLS"});
}

TEST_F(Pop3ClientTest, ReportsEachFailureWithTheServersTextOrTheSocketErrorNumber)
{
    StartServer();
    // Both servers refuse CAPA and then differ at USER: this one drops the connection, the next
    // says nothing. The third turns the client away in its greeting.
    ScriptedServer closing("+OK ready\r\n", {{"CAPA", "-ERR\r\n"}, {"USER", "close"}});
    ScriptedServer silent("+OK ready\r\n", {{"CAPA", "-ERR\r\n"}});
    ScriptedServer refusing("-ERR go away\r\n", {});
    // A port of 0 selects the real server. The ports are known only at run time, so a text marks
    // its port with %1, which is filled in before the comparison.
    const struct {
        const char* what;
        quint16 port;
        const char* password;
        int error;
        const char* text;
    } cases[] = {
        {"a wrong password", 0, "wrong", kPop3Refused, "Authentication failed"},
        {"nothing listens", FreeUnusedPort(), "secret", kSocketConnectionRefused,
         "Could not connect to localhost port %1: Connection refused"},
        {"the server closes the connection", closing.Port(), "secret", kSocketConnectionAborted,
         "localhost port %1 closed the connection"},
        {"the server says nothing", silent.Port(), "secret", kSocketTimedOut,
         "No answer from localhost port %1: Connection timed out"},
        {"the server turns the client away", refusing.Port(), "secret", kPop3Refused, "go away"},
    };
    for (const auto& [what, port, password, error, text] : cases) {
        Pop3Client client;
        // The short time-out is what ends the case of the silent server; the others fail as soon
        // as an answer or a socket error comes.
        client.Server = {.Host = "localhost",
                         .Port = port ? port : servers->Pop3Port,
                         .UserName = "list",
                         .Password = password,
                         .Login = Pop3Login::UserPass,
                         .Timeout = 500ms};
        EXPECT_FALSE(Open(client)) << what;
        EXPECT_EQ(client.LastError(), error) << what;
        const QString expected = QString(text).contains("%1") ? QString(text).arg(client.Server.Port) : QString(text);
        EXPECT_TRUE(client.LastErrorText().contains(expected)) << what << ": " << client.LastErrorText().toStdString();
    }

    // A refused command leaves the session usable.
    Pop3Client client;
    client.Server = Secure();
    ASSERT_TRUE(Open(client));
    QByteArray message;
    // The mailbox has three messages, so the server refuses number 9. The same connection must
    // then deliver number 3.
    EXPECT_FALSE(client.Retrieve(9, message));
    EXPECT_EQ(client.LastError(), kPop3Refused);
    EXPECT_TRUE(client.Retrieve(3, message));
    EXPECT_EQ(message, kMessages[2]);
}

TEST_F(Pop3ClientTest, LetsEventsThroughWhileItWaits)
{
    // CAPA gets an empty list, so Connect succeeds, but NOOP has no answer and would keep the
    // client waiting for the full 60 seconds.
    ScriptedServer silent("+OK ready\r\n", {{"CAPA", "+OK\r\n.\r\n"}});
    Pop3Client client;
    client.Server = {.Host = "localhost", .Port = silent.Port(), .Timeout = 60s};
    ASSERT_TRUE(client.Connect()) << client.LastErrorText().toStdString();
    bool ran = false;
    // The timer can fire only if Noop runs the event loop while it waits. Abort is then called
    // from inside that wait, and Noop has to return false with "not connected" rather than with a
    // time-out.
    QTimer::singleShot(10ms, [&] {
        ran = true;
        client.Abort();
    });
    EXPECT_FALSE(client.Noop());
    EXPECT_TRUE(ran);
    EXPECT_EQ(client.LastError(), kSocketNotConnected);
}
}  // namespace
