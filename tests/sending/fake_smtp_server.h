/*
 * Listens on a loopback port and holds a minimal SMTP dialogue with each client, so that a test
 * can look at what was sent. Socket signals drive it, so nothing happens unless an event loop
 * runs. Each connection has its own parsing state, while accepted messages and their envelopes go
 * into public lists shared by the connections, where equal positions belong together.
 */
#pragma once

#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

/// A small SMTP server of the test's own: it keeps what it is sent and can misbehave on QUIT or stay silent.
class FakeSmtpServer {
public:
    // Reply answers 221 and closes, Drop cuts the connection without a word, Silent neither
    // answers nor closes, and Refuse answers 554 and stays connected.
    enum class OnQuit { Reply, Drop, Silent, Refuse };
    // Silent only withholds the 220 line; commands are still answered.
    enum class Greeting { Normal, Silent };

    explicit FakeSmtpServer(OnQuit onQuit = OnQuit::Reply, Greeting greeting = Greeting::Normal)
        : m_onQuit(onQuit), m_greeting(greeting)
    {
        // Port 0 lets the system pick a free port, which a test then reads from Port().
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                Serve(socket);
        });
    }

    quint16 Port() const { return m_server.serverPort(); }

    QStringList Messages;   ///< The text of each message accepted.
    QStringList Envelopes;  ///< "sender recipient,recipient" of each.
    int Connections = 0;

private:
    void Serve(QTcpSocket* socket)
    {
        ++Connections;
        // The handler below holds the shared pointer, so the state lives as long as the socket's
        // connection to it.
        auto state = std::make_shared<Session>();
        if (m_greeting == Greeting::Normal)
            socket->write("220 fake ready\r\n");
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, state] {
            state->Input += socket->readAll();
            qsizetype end;
            while ((end = state->Input.indexOf("\r\n")) >= 0) {
                const QByteArray line = state->Input.left(end);
                state->Input.remove(0, end + 2);
                if (state->InData) {
                    if (line == ".") {
                        state->InData = false;
                        Messages.append(QString::fromUtf8(state->Data));
                        Envelopes.append(state->From + ' ' + state->To.join(','));
                        state->Data.clear();
                        state->To.clear();
                        socket->write("250 accepted\r\n");
                    } else {
                        state->Data += line + "\r\n";
                    }
                    continue;
                }
                const QByteArray command = line.left(4).toUpper();
                if (command == "EHLO" || command == "HELO" || command == "RSET" || command == "NOOP") {
                    socket->write("250 fake\r\n");
                } else if (command == "MAIL") {
                    state->From = QString::fromUtf8(line.mid(line.indexOf('<') + 1)).chopped(1);
                    socket->write("250 ok\r\n");
                } else if (command == "RCPT") {
                    state->To.append(QString::fromUtf8(line.mid(line.indexOf('<') + 1)).chopped(1));
                    socket->write("250 ok\r\n");
                } else if (command == "DATA") {
                    state->InData = true;
                    socket->write("354 go on\r\n");
                } else if (command == "QUIT") {
                    if (m_onQuit == OnQuit::Reply) {
                        socket->write("221 bye\r\n");
                        socket->disconnectFromHost();
                    } else if (m_onQuit == OnQuit::Refuse) {
                        socket->write("554 not now\r\n");
                    } else if (m_onQuit == OnQuit::Drop) {
                        socket->abort();
                        // Leaves the loop, so commands buffered after QUIT go unanswered. The
                        // socket itself is deleted later, from the event loop.
                        return;
                    }
                } else {
                    socket->write("502 what\r\n");
                }
            }
        });
    }

    struct Session {
        QByteArray Input;
        QByteArray Data;
        bool InData = false;
        QString From;
        QStringList To;
    };

    OnQuit m_onQuit;
    Greeting m_greeting;
    // Declared last and so destroyed first, together with its child sockets, whose handlers write
    // to the lists above.
    QTcpServer m_server;
};
