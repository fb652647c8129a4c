/*
 * Sends mail with SmtpClient and checks both ends: the client's error code and text, and what the
 * server logged or stored. The client's calls line up requests that run while events are
 * processed; RequestDone reports them one by one and WaitForDone gives the outcome of the whole
 * queue. MailServers supplies a real SMTP server and a simpler sink, and one test writes its own
 * server to control when replies go out. The last part of the program under test is covered
 * without a client: dot-stuffing and the mapping of socket errors to codes and texts.
 */
#include "net/mail_network.h"
#include "net/mime_composer.h"
#include "net/smtp_client.h"
#include "platform/events.h"
#include "tests/support/mail_servers.h"
#include "tests/support/program_test.h"
#include "tests/support/test_foundation_host.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

using namespace std::chrono_literals;

namespace {
// The body has a line that starts with a dot and a line that is just a dot. Sent as they are, the
// first would lose its dot and the second would end the message early, with "Last line" left over
// as a command.
const QByteArray kMessage = "From: list@example.org\r\n"
                            "To: ann@example.org\r\n"
                            "Subject: Hello\r\n"
                            "\r\n"
                            "First line\r\n"
                            ".A line that starts with a dot\r\n"
                            ".\r\n"
                            "Last line\r\n";

quint16 FreeUnusedPort()
{
    // The port is released when the function returns, so nothing listens there and a connection is
    // refused. The result is 0 if listening failed.
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

class SmtpClientTest : public ProgramTest {
protected:
    void StartServers(MailServerSet which)
    {
        servers = std::make_unique<MailServers>(Path("servers"), which);
        ASSERT_EQ(servers->Error(), "");
        // Makes the test authority the trusted one, before a client connects and the certificate
        // store is read.
        qputenv("SSL_CERT_FILE", servers->CaFile().toLocal8Bit());
        // On a port in this list the client starts in plain text and asks for STARTTLS; on another
        // it speaks TLS at once when UseSsl is set.
        Instance<MailNetwork>().StartTlsPorts.append(servers->SmtpPort);
    }

    // Needs StartServers first, since the port comes from there. Tests copy the result and change
    // single fields.
    SmtpServer Secure(SmtpAuthType auth = SmtpAuthType::Login) const
    {
        return {.Host = "localhost",
                .Port = servers->SmtpPort,
                .UseSsl = true,
                .Auth = auth,
                .UserName = "list",
                .Password = "secret",
                .Timeout = 10s};
    }

    /// Connects and logs on, queues one message to each recipient list, and quits.
    static bool Send(SmtpClient& client, const QList<QStringList>& recipientLists)
    {
        // The single calls have no results to check: they queue up, and a failure shows in
        // WaitForDone. One failed request makes the requests behind it drop out, so the Quit at
        // the end is then not sent either.
        client.Connect();
        client.Ehlo();
        if (client.Server.Auth != SmtpAuthType::None)
            client.Auth();
        for (const QStringList& recipients : recipientLists) {
            client.MailFrom("list@example.org");
            client.RcptTo(recipients);
            client.Data(kMessage);
        }
        client.Quit();
        return client.WaitForDone();
    }

    std::unique_ptr<MailServers> servers;
};

TEST_F(SmtpClientTest, SendsOverStartTlsWithEachLogOnAndTheServerGetsTheTextUnchanged)
{
    StartServers({.Smtp = true});
    // AutoDetect names no mechanism, and the log must show that it chose PLAIN.
    const struct {
        SmtpAuthType auth;
        const char* mechanism;
    } cases[] = {{SmtpAuthType::Login, "LOGIN list"},
                 {SmtpAuthType::Plain, "PLAIN list"},
                 {SmtpAuthType::AutoDetect, "PLAIN list"}};
    for (const auto& [auth, mechanism] : cases) {
        SmtpClient client;
        client.Server = Secure(auth);
        ASSERT_TRUE(Send(client, {{"ann@example.org"}})) << client.LastErrorText().toStdString();
        EXPECT_EQ(servers->Logons().last(), mechanism);
    }
    ASSERT_EQ(servers->StoredMessages().size(), 3);
    QFile stored(servers->StoredMessages().first());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // The server's mailbox keeps LF line ends and adds its own lines to the header.
    const QByteArray sent = QByteArray(kMessage).replace("\r\n", "\n");
    const QByteArray arrived = stored.readAll();
    // The part compared runs up to the line end of the last header line that was sent, so the
    // server's own lines may follow it before the empty line.
    EXPECT_TRUE(arrived.startsWith(sent.left(sent.indexOf("\n\n") + 1))) << arrived.toStdString();
    // From the empty line on, both texts must be equal, which includes the lone dot and the line
    // after it.
    EXPECT_EQ(arrived.mid(arrived.indexOf("\n\n")), sent.mid(sent.indexOf("\n\n")));
    EXPECT_EQ(servers->Envelopes().first(), "list@example.org ann@example.org");
}

TEST_F(SmtpClientTest, SpeaksTlsFromTheStartOnAnyOtherPort)
{
    StartServers({.Smtps = true});
    SmtpClient client;
    client.Server = Secure();
    // This port is not in StartTlsPorts, and that alone makes the client begin with TLS.
    client.Server.Port = servers->SmtpsPort;
    ASSERT_TRUE(Send(client, {{"ann@example.org"}})) << client.LastErrorText().toStdString();
    EXPECT_EQ(servers->StoredMessages().size(), 1);
}

TEST_F(SmtpClientTest, RefusesAWrongCertificateOrAMissingStartTlsBeforeThePasswordIsSent)
{
    StartServers({.Smtp = true, .Sink = true});
    // Each case breaks one condition: the authority, the name in the certificate, or the offer of
    // STARTTLS. In the last the authority is trusted, so that the missing offer is what stops the
    // client.
    const struct {
        const char* why;
        const char* host;
        bool trustTheCa;
        bool sink;
        const char* text;
    } cases[] = {
        {"an authority that the store does not know", "localhost", false, false, "Could not make a secure connection"},
        {"a certificate for another name", "mx1.example.test", true, false, "Could not make a secure connection"},
        {"a server that offers no STARTTLS", "localhost", true, true, "STARTTLS"},
    };
    for (const auto& [why, host, trustTheCa, sink, text] : cases) {
        ProgramState program;  // The store is read afresh.
        TestFoundationHost::Use();
        qputenv("SSL_CERT_FILE", (trustTheCa ? servers->CaFile() : servers->OtherCaFile()).toLocal8Bit());
        SmtpClient client;
        client.Server = Secure();
        client.Server.Host = host;
        // The address is given directly, so "mx1.example.test" needs no name lookup. The host name
        // still serves to check the certificate, which is what the second case is about.
        client.Server.Addresses = {QHostAddress::LocalHost};
        client.Server.Port = sink ? servers->SinkPort : servers->SmtpPort;
        Instance<MailNetwork>().StartTlsPorts.append(client.Server.Port);
        QList<SmtpRequest> done;
        QObject::connect(&client, &SmtpClient::RequestDone, [&](SmtpRequest request, int) { done.append(request); });
        EXPECT_FALSE(Send(client, {{"ann@example.org"}})) << why;
        // Send queued seven requests, from Connect to Quit, but just the failed Connect is
        // reported. Auth was among those dropped, so the password was not sent.
        EXPECT_EQ(done, QList<SmtpRequest>{SmtpRequest::Connect}) << why;
        EXPECT_EQ(client.LastError(), kSocketConnectionAborted) << why;
        EXPECT_TRUE(client.LastErrorText().contains(text)) << why << ": " << client.LastErrorText().toStdString();
    }
    EXPECT_EQ(servers->Logons(), QStringList());
    EXPECT_EQ(servers->SinkLog(), QStringList());
}

TEST_F(SmtpClientTest, ReportsEachFailureWithTheReplyCodeOrTheSocketErrorNumber)
{
    StartServers({.Smtp = true});
    // The recipient's address tells the server how to behave: refuse for good, refuse for now,
    // drop the connection or stay silent. A reply gives its SMTP code, and a broken connection
    // gives a socket error number in the same field.
    const struct {
        const char* recipient;
        int code;
        const char* text;
    } cases[] = {
        {"unknown@example.org", 550, "550 5.1.1 No such user"},
        {"later@example.org", 451, "451 4.7.1 Try later"},
        {"drop@example.org", kSocketConnectionAborted, "port %1 closed the connection"},
        {"silent@example.org", kSocketTimedOut,
         "No answer from localhost port %1 within 2 seconds: Connection timed out"},
    };
    for (const auto& [recipient, code, text] : cases) {
        SmtpClient client;
        client.Server = Secure();
        // Short, so that the silent case ends soon; the expected text repeats it as "within 2
        // seconds".
        client.Server.Timeout = 2s;
        // Stays -1 if no request fails. The handler notes which request the error came with, and
        // it must be RcptTo even when the connection broke instead of a reply arriving.
        int failed = -1;
        QObject::connect(&client, &SmtpClient::RequestDone, [&](SmtpRequest request, int error) {
            if (error)
                failed = static_cast<int>(request);
        });
        EXPECT_FALSE(Send(client, {{recipient}})) << recipient;
        EXPECT_EQ(failed, static_cast<int>(SmtpRequest::RcptTo)) << recipient;
        EXPECT_EQ(client.LastError(), code) << recipient;
        const QString expected = QString(text).contains("%1") ? QString(text).arg(client.Server.Port) : QString(text);
        EXPECT_TRUE(client.LastErrorText().contains(expected))
            << recipient << ": " << client.LastErrorText().toStdString();
    }
    EXPECT_EQ(servers->StoredMessages(), QStringList());

    SmtpClient refused;
    refused.Server = Secure();
    refused.Server.Port = FreeUnusedPort();
    EXPECT_FALSE(Send(refused, {{"ann@example.org"}}));
    EXPECT_EQ(refused.LastError(), kSocketConnectionRefused);
    EXPECT_EQ(refused.LastErrorText(),
              QString("Could not connect to localhost port %1: Connection refused").arg(refused.Server.Port));
}

TEST_F(SmtpClientTest, ARefusedRecipientInAPipelineLeavesTheConnectionFitForTheNextMessage)
{
    StartServers({.Sink = true});
    SmtpClient client;
    client.Server = {.Host = "127.0.0.1", .Port = servers->SinkPort, .Timeout = 10s};
    client.Connect();
    client.Ehlo();
    // What the server offers is known only once the reply to EHLO is in, so the queue is drained
    // before Offers is asked.
    ASSERT_TRUE(client.WaitForDone());
    ASSERT_TRUE(client.Offers("PIPELINING"));

    EXPECT_FALSE(Send(client, {{"unknown@example.org"}}));
    EXPECT_EQ(client.LastError(), 550);
    // No Connect comes before this: the refusal dropped the queued Data and Quit, so the
    // connection is still open and takes a new sender.
    client.MailFrom("list@example.org");
    client.RcptTo({"ann@example.org", "unknown@example.org", "bob@example.org"});
    ASSERT_FALSE(client.WaitForDone());
    // Three recipients were given but two replies are kept: the list ends with the first refusal,
    // so entry 0 is ann's acceptance and entry 1 the 550. Bob's reply is not in it.
    ASSERT_EQ(client.RecipientReplies().size(), 2);
    EXPECT_EQ(client.RecipientReplies()[1].Text(), "550 5.1.1 No such user");
    // Clears the sender and the recipient accepted so far. Without it the next message would start
    // inside the envelope of the failed one.
    client.Reset();
    client.MailFrom("list@example.org");
    client.RcptTo({"ann@example.org", "bob@example.org"});
    client.Data(kMessage);
    client.Quit();
    EXPECT_TRUE(client.WaitForDone()) << client.LastErrorText().toStdString();
    // One line in the log means that neither failed attempt delivered a message. The sink counts
    // the text as it travels: two lines start with a dot, so it is 2 bytes longer than kMessage,
    // and the 3 bytes of the final dot line are taken off.
    EXPECT_EQ(servers->SinkLog(), QStringList{QString("127.0.0.1 list@example.org ann@example.org,bob@example.org %1")
                                                  .arg(DotStuffed(kMessage).size() - 3)});
}

TEST_F(SmtpClientTest, SeveralClientsSendAtOnceOnTheOneThread)
{
    StartServers({.Sink = true});
    // Held by pointer, because a QObject can be neither copied nor moved when the vector grows.
    std::vector<std::unique_ptr<SmtpClient>> clients;
    int finished = 0;
    for (int i = 0; i < 4; ++i) {
        auto& client = clients.emplace_back(std::make_unique<SmtpClient>());
        client->Server = {.Host = "127.0.0.1", .Port = servers->SinkPort, .Timeout = 10s};
        QObject::connect(client.get(), &SmtpClient::RequestDone, [&](SmtpRequest request, int error) {
            EXPECT_EQ(error, 0);
            // Adds 1 when Quit is done and 0 for other requests, so the total is the number of
            // clients that got to the end.
            finished += request == SmtpRequest::Quit;
        });
        client->Connect();
        client->Ehlo();
        for (int message = 0; message < 5; ++message) {
            client->MailFrom("list@example.org");
            client->RcptTo({QString("member%1@example.org").arg(i)});
            client->Data(kMessage);
        }
        client->Quit();
    }
    // All four are under way before any of them is done.
    EXPECT_TRUE(std::all_of(clients.begin(), clients.end(), [](const auto& client) { return client->IsBusy(); }));
    // Runs the events that all four clients depend on; they share this thread, so a client that
    // blocked it would hold up the rest.
    ASSERT_TRUE(WaitUntil([&] { return finished == 4; }, 20s));
    EXPECT_EQ(servers->SinkLog().size(), 20);
}

TEST_F(SmtpClientTest, ComposedMessagesArriveAndAnotherParserReadsThemBackUnchanged)
{
    StartServers({.Smtp = true});
    // The bytes are no real picture, and 0x89 is not valid text either, so they must travel in
    // base64 and come back one for one. The name with its "ü" tests how file names are handled.
    const QString picture = WriteFile("Blüte.png", QByteArray(5000, '\x89'));
    const QString attachment = WriteFile("Bericht für Jörg.pdf", "%PDF-1.4\n.\n");
    // Each line has its own difficulty: letters beyond ASCII, a leading dot that has to be doubled
    // for DATA, and "=42", which a quoted-printable reader would turn into "B" if the "=" were not
    // escaped.
    const QString plain = "Grüße aus Köln\n.a line with a dot\nid=42";
    const QString html = "<p>Grüße <img src=\"cid:bloom\"></p>";
    // The field tree is the expected nesting. An inline picture puts the alternative into a
    // multipart/related, and an ordinary attachment puts the text into a multipart/mixed.
    const struct {
        bool html, picture, attachment;
        const char* tree;
    } cases[] = {
        {false, false, false, "text/plain"},
        {true, false, false, "multipart/alternative(text/plain,text/html)"},
        {true, true, false, "multipart/related(multipart/alternative(text/plain,text/html),image/png)"},
        {false, false, true, "multipart/mixed(text/plain,application/pdf)"},
    };
    for (const auto& [withHtml, withPicture, withAttachment, tree] : cases) {
        TEmailServerMime mime;
        mime.Charset = "utf-8";
        mime.SetPlainText(plain);
        if (withHtml)
            mime.SetHtmlText(html);
        // The last argument is the Content-ID that the HTML refers to as "cid:bloom"; true makes
        // the file an inline one.
        if (withPicture)
            mime.AddFile(picture, true, "bloom");
        if (withAttachment)
            mime.AddFile(attachment, false);
        // Build comes after the texts and files are set and before Header and Body are read.
        mime.Build();
        SmtpClient client;
        client.Server = Secure();
        client.Connect();
        client.Ehlo();
        client.Auth();
        client.MailFrom("list@example.org");
        client.RcptTo({"ann@example.org"});
        // The subject is put in front by hand, already encoded. The "\r\n" between the two calls
        // is the empty line after the header, so Header has to end its own last line.
        client.Data("Subject: =?utf-8?Q?Gr=C3=BC=C3=9Fe?=\r\n" + mime.Header() + "\r\n" + mime.Body());
        client.Quit();
        ASSERT_TRUE(client.WaitForDone()) << client.LastErrorText().toStdString();

        const QString json = ParseWithPython(servers->StoredMessages().last());
        const QJsonObject parsed = QJsonDocument::fromJson(json.toUtf8()).object();
        EXPECT_EQ(parsed["tree"].toString(), tree) << json.toStdString();
        EXPECT_EQ(parsed["subject"].toString(), "Grüße");
        // A message that is one text part must end its last line for DATA; inside a multipart one the delimiter does.
        QString text = parsed["parts"][0]["text"].toString();
        if (QString(tree) == "text/plain" && text.endsWith('\n'))
            text.chop(1);
        EXPECT_EQ(text, plain);
        // The parser lists the leaves without their containers: with HTML they are plain text 0,
        // HTML 1 and picture 2. The attachment is tested without HTML and therefore is number 1 as
        // well.
        if (withHtml) {
            EXPECT_EQ(parsed["parts"][1]["text"].toString(), html);
        }
        if (withPicture) {
            EXPECT_EQ(parsed["parts"][2]["base64"].toString(), QByteArray(5000, '\x89').toBase64());
        }
        if (withAttachment) {
            EXPECT_EQ(parsed["parts"][1]["filename"].toString(), "Bericht für Jörg.pdf");
            EXPECT_EQ(parsed["parts"][1]["base64"].toString(), QByteArray("%PDF-1.4\n.\n").toBase64());
        }
    }
}

TEST(DotStuffed, DoublesALeadingDotEndsLinesWithCrLfAndAddsTheFinalDot)
{
    // Only a dot at the start of a line is doubled: "a.b" stays and ".." becomes "...". A bare LF
    // becomes CRLF, and a last line without an end gets one, as "a\nb" shows. An empty message is
    // just the final dot line.
    const struct {
        const char* message;
        const char* expected;
    } cases[] = {
        {"a\r\n.b\r\n", "a\r\n..b\r\n.\r\n"},
        {".\r\n", "..\r\n.\r\n"},
        {"a\nb", "a\r\nb\r\n.\r\n"},
        {"a.b\r\n..\r\n", "a.b\r\n...\r\n.\r\n"},
        {"", ".\r\n"},
    };
    for (const auto& [message, expected] : cases)
        EXPECT_EQ(DotStuffed(message), expected) << message;
}

TEST(SocketErrors, KeepTheNumbersOfTheRulesAndSayWhatFailedInTheSystemsWords)
{
    // Connecting decides the wording: "Could not connect to" before the connection stands, and a
    // sentence about the connection afterwards.
    const SocketPeer connecting{.Host = "127.0.0.1", .Port = 2599, .Connecting = true};
    const SocketPeer connected{.Host = "mail.example.org", .Port = 25};
    // The last case has an empty peer, and its text shrinks to the system's words, without host or
    // port.
    const struct {
        QAbstractSocket::SocketError error;
        SocketPeer peer;
        int code;
        const char* text;
    } cases[] = {
        {QAbstractSocket::ConnectionRefusedError, connecting, 10061,
         "Could not connect to 127.0.0.1 port 2599: Connection refused"},
        {QAbstractSocket::SocketTimeoutError, connecting, 10060,
         "Could not connect to 127.0.0.1 port 2599: Connection timed out"},
        {QAbstractSocket::HostNotFoundError, connecting, 11001,
         "Could not connect to 127.0.0.1 port 2599: Name or service not known"},
        {QAbstractSocket::RemoteHostClosedError, connected, 10053, "mail.example.org port 25 closed the connection"},
        {QAbstractSocket::NetworkError, connected, 10051,
         "The connection to mail.example.org port 25 failed: Network is unreachable"},
        {QAbstractSocket::ConnectionRefusedError, {}, 10061, "Connection refused"},
    };
    for (const auto& [error, peer, code, text] : cases) {
        const SocketFailure failure = MapSocketError(error, {}, peer);
        EXPECT_EQ(failure.Code, code) << text;
        EXPECT_EQ(failure.Text, text);
        EXPECT_FALSE(failure.Text.contains("Socket Error")) << text;
    }
    // The rules that have only a text still tell a time-out and a closed connection from the rest.
    EXPECT_TRUE(IsTimedOutText(TimedOut(connected, 60s).Text));
    EXPECT_EQ(TimedOut(connected, 60s).Text,
              "No answer from mail.example.org port 25 within 60 seconds: Connection timed out");
    // The next check keeps two states apart: the other side closed the connection, or there was no
    // connection in the first place. Only the first may be recognised as closed by the peer.
    EXPECT_TRUE(IsClosedByPeerText(ClosedGracefully(connected).Text));
    EXPECT_FALSE(IsClosedByPeerText(NotConnected(connected).Text));
    EXPECT_FALSE(IsTimedOutText(MapSocketError(QAbstractSocket::ConnectionRefusedError, {}, connecting).Text));
    // A socket error number has a text, while 550 is an SMTP reply code and gives an empty one.
    // The two kinds share one error field, so this tells them apart.
    EXPECT_EQ(SocketErrorCodeText(10061), "Connection refused");
    EXPECT_EQ(SocketErrorCodeText(550), "");
}
}  // namespace

TEST_F(SmtpClientTest, WithPipeliningTheNextMessageGoesOutBeforeTheReplyToTheLastOnesData)
{
    // The server answers a message's end of data only once the next message's commands have come: a client that
    // waited for that reply before going on would wait in vain.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    // Holds bytes not yet split into lines, since a read may end in the middle of one.
    QByteArray input;
    // Replies that are due but not yet sent. They go out together at DATA or QUIT, so the 250 for
    // one message's text travels with the replies to the next message's MAIL, RCPT and DATA.
    QByteArray held;
    bool inData = false;
    int messages = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        socket->write("220 ready\r\n");
        // The socket is captured by value because it is a local variable of the outer handler,
        // which has returned by the time data arrives.
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
            input += socket->readAll();
            for (qsizetype end; (end = input.indexOf("\r\n")) >= 0;) {
                const QByteArray line = input.left(end);
                input.remove(0, end + 2);
                // Between DATA and the lone dot, lines are text and not commands. The dot line
                // inside kMessage arrives as ".." and so does not end the text too early.
                if (inData) {
                    if (line == ".") {
                        inData = false;
                        held += "250 accepted\r\n";
                        // After the third message no further DATA will flush the held reply, so it
                        // is sent at once.
                        if (++messages == 3) {
                            // The last one: nothing more is to come.
                            socket->write(held);
                            held.clear();
                        }
                    }
                    continue;
                }
                const QByteArray verb = line.left(4);
                if (verb == "EHLO")
                    socket->write("250-here\r\n250 PIPELINING\r\n");
                else if (verb == "MAIL" || verb == "RCPT")
                    held += "250 ok\r\n";
                else if (verb == "QUIT")
                    held += "221 bye\r\n";
                if (verb == "DATA") {
                    held += "354 go on\r\n";
                    inData = true;
                }
                // A client has to wait for the answer to DATA before it sends the text, so
                // everything held must go out here or both sides would wait.
                if (verb == "QUIT" || verb == "DATA") {
                    socket->write(held);
                    held.clear();
                }
            }
        });
    });
    SmtpClient client;
    // A client that waits for the reply to its text before sending the next commands gets nothing
    // and fails after these 5 seconds.
    client.Server = {.Host = "127.0.0.1", .Port = server.serverPort(), .Timeout = 5s};
    client.Connect();
    client.Ehlo();
    int accepted = 0;
    QObject::connect(&client, &SmtpClient::RequestDone,
                     [&](SmtpRequest request, int error) { accepted += request == SmtpRequest::Data && error == 0; });
    for (int message = 0; message < 3; ++message) {
        client.MailFrom("list@example.org");
        client.RcptTo({"ann@example.org"});
        client.Data(kMessage);
    }
    client.Quit();
    EXPECT_TRUE(client.WaitForDone()) << client.LastErrorText().toStdString();
    // Counts the Data requests that finished without an error, so each of the held 250 replies was
    // matched to its own message.
    EXPECT_EQ(accepted, 3);
}
