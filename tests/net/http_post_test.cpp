#include "net/http_client.h"
#include "tests/support/program_test.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {

/// A web server on the loopback that answers every request with the same head and body, and keeps each request whole.
class PostServer {
public:
    PostServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
                QByteArray& pending = m_pending[socket];
                pending += socket->readAll();
                const qsizetype end = pending.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QByteArray head = pending.left(end).toLower();
                const qsizetype at = head.indexOf("content-length:");
                const int length = at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toInt();
                if (pending.size() < end + 4 + length)
                    return;
                Requests.append(pending);
                socket->write("HTTP/1.1 " + Status + "\r\n" + ExtraHead + "Content-Length: " +
                              QByteArray::number(Body.size()) + "\r\nConnection: close\r\n\r\n" + Body);
                socket->disconnectFromHost();
            });
        });
    }

    QUrl Address(const QString& path = "/post") const
    {
        return QUrl(QString("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    QByteArray Status = "200 OK";
    QByteArray ExtraHead;
    QByteArray Body = "<Answer>fine</Answer>";
    QList<QByteArray> Requests;

private:
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

class HttpPostTest : public ProgramTest {};

TEST_F(HttpPostTest, SendsTheBodyAndHeadersAsGivenAndKeepsTheAnswer)
{
    PostServer server;
    const HttpReply reply = HttpPost({.Url = server.Address(),
                                      .Body = "Action=GetSendQuota&Version=2010-12-01",
                                      .Headers = {{"X-Amz-Date", "20261229T120000Z"}}});
    EXPECT_TRUE(reply.Ok) << reply.Error.toStdString();
    EXPECT_EQ(reply.Status, 200);
    EXPECT_EQ(reply.Body, "<Answer>fine</Answer>");
    ASSERT_EQ(server.Requests.size(), 1);
    const QByteArray& request = server.Requests.first();
    EXPECT_TRUE(request.startsWith("POST /post HTTP/1.1\r\n"));
    EXPECT_TRUE(request.contains("\r\nX-Amz-Date: 20261229T120000Z\r\n"));
    EXPECT_TRUE(request.contains("\r\nContent-Type: application/x-www-form-urlencoded\r\n"));
    EXPECT_TRUE(request.endsWith("\r\n\r\nAction=GetSendQuota&Version=2010-12-01"));
}

TEST_F(HttpPostTest, AStatusOutsideSuccessFailsAndARedirectIsNotFollowed)
{
    const struct {
        QByteArray status;
        QByteArray head;
        int code;
    } cases[] = {{"400 Bad Request", {}, 400},
                 {"500 Internal Server Error", {}, 500},
                 {"302 Found", "Location: http://127.0.0.1:9/elsewhere\r\n", 302},
                 {"307 Temporary Redirect", "Location: /again\r\n", 307}};
    for (const auto& [status, head, code] : cases) {
        PostServer server;
        server.Status = status;
        server.ExtraHead = head;
        server.Body = "<Error><Code>Refused</Code></Error>";
        const HttpReply reply = HttpPost({.Url = server.Address(), .Body = "a=1"});
        EXPECT_FALSE(reply.Ok) << status.constData();
        EXPECT_EQ(reply.Status, code) << status.constData();
        EXPECT_TRUE(reply.Error.contains(QString::number(code))) << reply.Error.toStdString();
        EXPECT_EQ(reply.Body, "<Error><Code>Refused</Code></Error>") << status.constData();
        EXPECT_EQ(server.Requests.size(), 1) << status.constData();
    }
}

TEST_F(HttpPostTest, AnAddressThatIsNoWebAddressIsRefusedUnsent)
{
    for (const char* address : {"ftp://127.0.0.1/post", "not an address", "https:///post"}) {
        const HttpReply reply = HttpPost({.Url = QUrl(address), .Body = "a=1"});
        EXPECT_FALSE(reply.Ok) << address;
        EXPECT_EQ(reply.Status, 0) << address;
        EXPECT_FALSE(reply.Error.isEmpty()) << address;
    }
}

}  // namespace
