/*
 * Speaks POP3 over one Qt socket and lets callers use it as if each call were blocking. Send
 * writes a command and queues an Exchange for its answer; OnReadyRead collects the incoming bytes,
 * and ParseOne fills the queued exchanges strictly in the order the commands were written.
 * Meanwhile WaitFor runs events until an exchange is done, the connection is gone or the server
 * stays silent too long. Connect must come first and Login next, and both read the capabilities,
 * which decide whether commands may be pipelined. Every broken connection ends in DropConnection,
 * whose null m_socket tells the waiting code to stop.
 */
#include "net/pop3_client.h"

#include "net/mail_network.h"
#include "platform/events.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <cstring>
#include <functional>

namespace {
constexpr int kTlsRefused = kSocketConnectionAborted;
/// A status line longer than this is no answer of a mailbox server.
constexpr qsizetype kMaxStatusLine = 64 * 1024;

/// The text as the server kept it: the dot that the protocol put before every line that starts with one is removed.
QByteArray Unstuffed(const char* data, qsizetype size)
{
    QByteArray out;
    out.reserve(size);
    const char* p = data;
    const char* end = data + size;
    while (p < end) {
        // One dot goes from each line, so "..x" becomes ".x". A last line without a line feed is
        // copied up to the end.
        if (*p == '.')
            ++p;
        const void* found = std::memchr(p, '\n', static_cast<size_t>(end - p));
        const char* stop = found ? static_cast<const char*>(found) + 1 : end;
        out.append(p, stop - p);
        p = stop;
    }
    return out;
}

// A NUL character counts as a break too. Login uses this before it puts the credentials into a
// command line.
bool HoldsLineBreak(const QString& text)
{
    return text.contains('\r') || text.contains('\n') || text.contains(QChar(0));
}
}  // namespace

Pop3Client::Pop3Client() = default;

Pop3Client::~Pop3Client()
{
    // Without QUIT: a session that its owner did not end deletes nothing.
    DropConnection();
}

bool Pop3Client::IsConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool Pop3Client::IsSecure() const
{
    return IsConnected() && m_encrypted;
}

// Compares only the first word of a capability line, since parameters may follow it: a line
// "EXPIRE 30" answers to "expire".
bool Pop3Client::Offers(const QString& capability) const
{
    for (const QString& line : m_capabilities)
        if (line.section(' ', 0, 0).compare(capability, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool Pop3Client::Connect()
{
    // Ends any earlier session first, so the resets below start from an idle object. The failed
    // deletions are cleared here and not in DropConnection, which lets the owner still read them
    // after Quit.
    DropConnection();
    m_lastError = 0;
    m_lastErrorText.clear();
    m_capabilities.clear();
    m_apopTimestamp.clear();
    m_sslErrors.clear();
    m_failedDeletions.clear();
    m_pipelining = false;
    m_closedByPeer = false;
    m_greeted = false;

    m_socket = new QSslSocket;
    // Only a secure connection needs the trusted authorities, whose loading takes a noticeable moment: a plain
    // mailbox read before each run of the timers would wait for it every time.
    if (Server.UseSsl) {
        m_socket->setSslConfiguration(MailTlsConfiguration());
        m_socket->setPeerVerifyName(Server.Host);
    }
    QSslSocket* socket = m_socket;
    // The socket is the context object of these connections and the lambdas hold this object, so
    // DropConnection must disconnect the socket before it lets go of it.
    QObject::connect(socket, &QSslSocket::readyRead, socket, [this] { OnReadyRead(); });
    QObject::connect(socket, &QSslSocket::errorOccurred, socket,
                     [this](QAbstractSocket::SocketError error) { OnSocketError(error); });
    QObject::connect(socket, &QSslSocket::encrypted, socket, [this] {
        m_encrypted = true;
        ++m_activity;
    });
    QObject::connect(socket, &QSslSocket::connected, socket, [this, socket] {
        // Pipelined commands are small writes that must not wait for the acknowledgement of the one before.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        ++m_activity;
    });
    // Only keeps the texts. The errors are not ignored, so Qt gives up the handshake, and
    // OnSocketError then reports these texts in place of the socket's general one.
    QObject::connect(socket, &QSslSocket::sslErrors, socket, [this](const QList<QSslError>& errors) {
        QStringList texts;
        for (const QSslError& error : errors)
            texts.append(error.errorString());
        m_sslErrors = texts.join("; ");
    });

    // With UseSsl there are two ways: ports for which UsesStls holds begin in plain text and are
    // upgraded by StartTls, the others are encrypted from the first byte.
    const bool stls = Server.UseSsl && UsesStls(Server.Port);
    // The greeting comes without a command. Its exchange must be queued before the connection
    // starts, as OnReadyRead throws away input that nobody awaits.
    const ExchangePtr greeting = Expect();
    if (Server.UseSsl && !stls)
        socket->connectToHostEncrypted(Server.Host, Server.Port);
    else
        socket->connectToHost(Server.Host, Server.Port);
    if (!Wait(greeting))
        return false;
    if (!greeting->Ok) {
        Fail(kPop3Refused, greeting->Status);
        DropConnection();
        return false;
    }
    m_greeted = true;
    // Finds the timestamp that APOP needs, angle brackets included, because they are part of what
    // is hashed: "ready <17.42@host>" gives "<17.42@host>". Without a match it stays empty, which
    // Login takes as no APOP.
    static const QRegularExpression timestamp("<[^<>\\s]+@[^<>\\s]+>");
    m_apopTimestamp = timestamp.match(greeting->Status).captured().toUtf8();
    // Nothing of the caller's, and no password above all, goes out before the server has shown a valid certificate.
    if (stls && !StartTls())
        return false;
    return ReadCapabilities();
}

bool Pop3Client::StartTls()
{
    QString status;
    if (!Command("STLS", &status)) {
        // Only a refusal leaves the connection open, so only then is it dropped here and the error
        // code replaced. After any other failure the recorded error stands.
        if (m_lastError == kPop3Refused) {
            Fail(kTlsRefused, "The server does not offer STLS, which a secure connection needs: " + status);
            DropConnection();
        }
        return false;
    }
    m_socket->startClientEncryption();
    // The encrypted signal sets the flag. A failed handshake comes through OnSocketError, which
    // clears m_socket and so ends this wait with false.
    return WaitFor([this] { return m_encrypted; });
}

// Runs after connecting and again after the login, and replaces the old list each time. A refused
// CAPA still gives true with an empty list; false means that no answer came.
bool Pop3Client::ReadCapabilities()
{
    m_capabilities.clear();
    const ExchangePtr exchange = Send("CAPA", true);
    if (!exchange || !Wait(exchange))
        return false;
    // A server that does not know CAPA offers nothing beyond the basic commands.
    if (exchange->Ok)
        for (const QByteArray& line : exchange->Data.split('\n'))
            if (const QString text = QString::fromUtf8(line).trimmed(); !text.isEmpty())
                m_capabilities.append(text);
    m_pipelining = Offers("PIPELINING");
    return true;
}

bool Pop3Client::Login()
{
    m_lastError = 0;
    m_lastErrorText.clear();
    // Both texts go into a command line unchanged, where a line break would end the command early
    // and turn the rest into another one.
    if (HoldsLineBreak(Server.UserName) || HoldsLineBreak(Server.Password)) {
        Fail(kPop3Refused, "The user name or the password holds a line break");
        return false;
    }
    bool loggedIn = false;
    switch (Server.Login) {
    case Pop3Login::Auto:
        // Auto tries APOP first when the greeting had a timestamp. If the server refuses it and
        // the connection still stands, USER and PASS follow; any other failure ends the login with
        // its own error.
        if (!m_apopTimestamp.isEmpty()) {
            loggedIn = LoginApop();
            if (!loggedIn && (m_lastError != kPop3Refused || !IsConnected()))
                return false;
        }
        loggedIn = loggedIn || LoginUserPass();
        break;
    case Pop3Login::UserPass: loggedIn = LoginUserPass(); break;
    case Pop3Login::Apop:
        if (m_apopTimestamp.isEmpty()) {
            Fail(kPop3Refused, "The server does not offer APOP");
            return false;
        }
        loggedIn = LoginApop();
        break;
    }
    // What a server offers may change once it knows who is asking.
    return loggedIn && ReadCapabilities();
}

// Sends the MD5 of the timestamp followed directly by the password, as hex digits, so the password
// itself is not sent.
bool Pop3Client::LoginApop()
{
    const QByteArray digest =
        QCryptographicHash::hash(m_apopTimestamp + Server.Password.toUtf8(), QCryptographicHash::Md5).toHex();
    return Command("APOP " + Server.UserName.toUtf8() + ' ' + digest);
}

bool Pop3Client::LoginUserPass()
{
    m_lastError = 0;
    m_lastErrorText.clear();
    return Command("USER " + Server.UserName.toUtf8()) && Command("PASS " + Server.Password.toUtf8());
}

// Reads the first two words of the status: "+OK 3 5120" gives count 3 and size 5120. A missing
// word fails the conversion just as a wrong one does, and the call then reports an error.
bool Pop3Client::Stat(int& count, qint64& size)
{
    QString status;
    if (!Command("STAT", &status))
        return false;
    const QStringList words = status.split(' ', Qt::SkipEmptyParts);
    bool countRead = false;
    bool sizeRead = false;
    count = words.value(0).toInt(&countRead);
    size = words.value(1).toLongLong(&sizeRead);
    if (countRead && sizeRead)
        return true;
    Fail(kPop3Refused, "The server's answer to STAT cannot be read: " + status);
    return false;
}

// Takes one message from each line: "2 4096" gives number 2 and, with sizes, size 4096; without
// sizes the second word is the unique id. Lines with fewer than two words, such as the empty piece
// after the last line feed, and lines that do not start with a number are skipped. The result is
// true in every case, so that callers can chain it.
bool Pop3Client::ParseListing(const QByteArray& data, QList<Pop3Listing>& messages, bool sizes)
{
    messages.clear();
    for (const QByteArray& line : data.split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.size() < 2)
            continue;
        bool numberRead = false;
        Pop3Listing listing{.Number = words[0].toInt(&numberRead)};
        if (!numberRead)
            continue;
        if (sizes)
            listing.Size = words[1].toLongLong();
        else
            listing.UniqueId = QString::fromUtf8(words[1]);
        messages.append(listing);
    }
    return true;
}

bool Pop3Client::List(QList<Pop3Listing>& messages)
{
    QByteArray data;
    return MultiLineCommand("LIST", data) && ParseListing(data, messages, true);
}

// Asked for one message, the server answers in the status line alone, so this is no multi-line
// command. From "2 4096" the second word, 4096, is taken.
bool Pop3Client::List(int number, qint64& size)
{
    QString status;
    if (!Command("LIST " + QByteArray::number(number), &status))
        return false;
    size = status.section(' ', 1, 1).toLongLong();
    return true;
}

bool Pop3Client::Uidl(QList<Pop3Listing>& messages)
{
    QByteArray data;
    return MultiLineCommand("UIDL", data) && ParseListing(data, messages, false);
}

bool Pop3Client::Uidl(int number, QString& uniqueId)
{
    QString status;
    if (!Command("UIDL " + QByteArray::number(number), &status))
        return false;
    uniqueId = status.section(' ', 1, 1);
    return true;
}

// Asks for a message ahead of time and does not wait: the answer is gathered while other calls run
// events, and Retrieve picks it up. Without pipelining it does nothing, and Retrieve sends the
// command itself.
void Pop3Client::Prefetch(int number)
{
    if (!Pipelining() || !IsConnected())
        return;
    m_prefetched = Send("RETR " + QByteArray::number(number), true);
    if (m_prefetched)
        m_prefetched->RetrieveNumber = number;
}

bool Pop3Client::Retrieve(int number, QByteArray& message)
{
    m_lastError = 0;
    m_lastErrorText.clear();
    message.clear();
    // The prefetched exchange is used up here whether it fits or not. After Prefetch(5),
    // Retrieve(6) sends its own RETR; the answer to 5 is still taken off the queue first, which
    // keeps the later answers matched to their commands.
    ExchangePtr exchange = std::exchange(m_prefetched, nullptr);
    if (!exchange || exchange->RetrieveNumber != number)
        exchange = Send("RETR " + QByteArray::number(number), true);
    if (!exchange || !Wait(exchange))
        return false;
    if (!exchange->Ok) {
        Fail(kPop3Refused, exchange->Status);
        return false;
    }
    message = std::move(exchange->Data);
    return true;
}

bool Pop3Client::Top(int number, int lines, QByteArray& text)
{
    return MultiLineCommand("TOP " + QByteArray::number(number) + ' ' + QByteArray::number(lines), text);
}

// With pipelining, true means only that the command was sent. OnReadyRead adds a refused number to
// m_failedDeletions later; that list is complete once Quit has returned true, because the answer
// to QUIT comes after all the others.
bool Pop3Client::Delete(int number)
{
    m_lastError = 0;
    m_lastErrorText.clear();
    const ExchangePtr exchange = Send("DELE " + QByteArray::number(number));
    if (!exchange)
        return false;
    if (Pipelining()) {
        exchange->DeleteNumber = number;
        return true;
    }
    if (!Wait(exchange))
        return false;
    if (!exchange->Ok)
        Fail(kPop3Refused, exchange->Status);
    return exchange->Ok;
}

bool Pop3Client::Reset()
{
    return Command("RSET");
}

bool Pop3Client::Noop()
{
    return Command("NOOP");
}

// A POP3 server removes the messages marked by DELE only on QUIT, so false means that their
// removal is not confirmed. The connection is dropped either way, and the recorded error survives
// that.
bool Pop3Client::Quit()
{
    const bool confirmed = Command("QUIT");
    DropConnection();
    return confirmed;
}

void Pop3Client::Abort()
{
    DropConnection();
}

bool Pop3Client::Command(const QByteArray& line, QString* status)
{
    m_lastError = 0;
    m_lastErrorText.clear();
    const ExchangePtr exchange = Send(line);
    if (!exchange || !Wait(exchange))
        return false;
    if (!exchange->Ok) {
        Fail(kPop3Refused, exchange->Status);
        return false;
    }
    if (status)
        *status = exchange->Status;
    return true;
}

bool Pop3Client::MultiLineCommand(const QByteArray& line, QByteArray& data)
{
    m_lastError = 0;
    m_lastErrorText.clear();
    data.clear();
    const ExchangePtr exchange = Send(line, true);
    if (!exchange || !Wait(exchange))
        return false;
    if (!exchange->Ok) {
        Fail(kPop3Refused, exchange->Status);
        return false;
    }
    data = std::move(exchange->Data);
    return true;
}

// The queue shares ownership with the caller, so a caller may let go of its pointer, as a
// pipelined Delete does, and the answer is still consumed in its turn.
Pop3Client::ExchangePtr Pop3Client::Expect(bool multiLine)
{
    auto exchange = std::make_shared<Exchange>();
    exchange->MultiLine = multiLine;
    m_awaiting.push_back(exchange);
    return exchange;
}

// Gives null when nothing was sent, with the error already recorded. The exchange is queued in the
// same order as the command is written, which is all that ties an answer to its command.
Pop3Client::ExchangePtr Pop3Client::Send(const QByteArray& line, bool multiLine)
{
    if (!IsConnected()) {
        Fail(m_closedByPeer ? ClosedGracefully(Peer()) : NotConnected(Peer()));
        return nullptr;
    }
    // Without PIPELINING a command waits until every answer before it is in.
    if (!Pipelining() && !WaitFor([this] { return m_awaiting.empty(); }))
        return nullptr;
    ExchangePtr exchange = Expect(multiLine);
    m_socket->write(line + "\r\n");
    return exchange;
}

bool Pop3Client::Wait(const ExchangePtr& exchange)
{
    return WaitFor([&exchange] { return exchange->Done; });
}

// The timeout measures silence, not the whole wait: each change of m_activity starts it anew, so a
// long message that keeps arriving does not run into it. The condition is tested before the
// socket, so an answer that was completed just before the connection ended still counts.
bool Pop3Client::WaitFor(const std::function<bool()>& done)
{
    for (;;) {
        if (done())
            return true;
        if (!m_socket) {
            // An error that FailConnection recorded tells the real cause and must not be
            // overwritten.
            if (m_lastError == 0)
                Fail(NotConnected(Peer()));  // Aborted by whoever ran in the meantime.
            return false;
        }
        const quint64 seen = m_activity;
        if (!WaitUntil([&] { return done() || !m_socket || m_activity != seen; }, Server.Timeout)) {
            FailConnection(TimedOut(Peer(), Server.Timeout));
            return false;
        }
    }
}

void Pop3Client::OnReadyRead()
{
    if (!m_socket)
        return;
    m_input += m_socket->readAll();
    ++m_activity;
    while (!m_awaiting.empty()) {
        Exchange& exchange = *m_awaiting.front();
        if (!ParseOne(exchange)) {
            // The limit holds only while the status line is unfinished; the content of a
            // multi-line answer may be longer. FailConnection empties the queue, so the exchange
            // must not be touched after it.
            if (!exchange.StatusRead && m_input.size() > kMaxStatusLine)
                FailConnection({kSocketConnectionReset, "The server's answer has no end of line"});
            return;
        }
        // Holds the exchange beyond the pop, since the queue may have been its last owner.
        const ExchangePtr done = m_awaiting.front();
        m_awaiting.pop_front();
        done->Done = true;
        if (done->DeleteNumber && !done->Ok)
            m_failedDeletions.append(done->DeleteNumber);
    }
    // Nobody asked for it.
    m_input.clear();
}

// Gives true once the answer is complete. On false it is called again with more input, and
// StatusRead and m_scanned let it go on where it stopped. Any status that does not start with
// "+OK" counts as a refusal.
bool Pop3Client::ParseOne(Exchange& exchange)
{
    if (!exchange.StatusRead) {
        const qsizetype end = m_input.indexOf('\n');
        if (end < 0)
            return false;
        QByteArray line = m_input.left(end);
        m_input.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        exchange.StatusRead = true;
        exchange.Ok = line.startsWith("+OK");
        exchange.Status = QString::fromUtf8(exchange.Ok               ? line.mid(3)
                                            : line.startsWith("-ERR") ? line.mid(4)
                                                                      : line)
                              .trimmed();
        m_scanned = 0;
        // A refused multi-line command has no content, so waiting for the closing dot would never
        // end.
        if (!exchange.MultiLine || !exchange.Ok)
            return true;
    }
    // The line break before the closing dot went with the status line when the content is empty,
    // so the search below would not find this end.
    if (m_input.startsWith(".\r\n")) {
        m_input.remove(0, 3);
        return true;
    }
    // Searched only once: a large message arrives in many pieces.
    const qsizetype end = m_input.indexOf("\r\n.\r\n", std::max<qsizetype>(0, m_scanned - 4));
    if (end < 0) {
        m_scanned = m_input.size();
        return false;
    }
    // Keeps the line break before the closing dot as the end of the last line. For
    // "Hi\r\n..Dot\r\n.\r\n" end is 9: eleven bytes are unstuffed to "Hi\r\n.Dot\r\n", and all
    // fourteen leave the buffer.
    exchange.Data = Unstuffed(m_input.constData(), end + 2);
    m_input.remove(0, end + 5);
    m_scanned = 0;
    return true;
}

void Pop3Client::OnSocketError(QAbstractSocket::SocketError error)
{
    if (!m_socket)
        return;
    if (error == QAbstractSocket::RemoteHostClosedError) {
        m_closedByPeer = true;
        OnReadyRead();  // What came before the end still counts.
        // OnReadyRead may itself have dropped the connection and recorded why.
        if (!m_socket)
            return;
    }
    FailConnection(MapSocketError(error, m_sslErrors.isEmpty() ? m_socket->errorString() : m_sslErrors, Peer()));
}

SocketPeer Pop3Client::Peer() const
{
    // Connecting turns false once the greeting is accepted, so a failure during STLS already
    // counts as one of an established connection.
    return {.Host = Server.Host, .Port = Server.Port, .Connecting = !m_greeted};
}

void Pop3Client::Fail(int code, const QString& text)
{
    m_lastError = code;
    m_lastErrorText = text;
}

void Pop3Client::Fail(const SocketFailure& failure)
{
    Fail(failure.Code, failure.Text);
}

// The error is recorded before the socket goes, because WaitFor puts in a general one when it
// finds neither.
void Pop3Client::FailConnection(const SocketFailure& failure)
{
    Fail(failure);
    DropConnection();
}

// May be called at any time, also without a socket. The exchanges are let go without being marked
// done; those who wait for them notice the null m_socket. The last error and m_closedByPeer stay
// for the caller and for Send.
void Pop3Client::DropConnection()
{
    m_awaiting.clear();
    m_prefetched.reset();
    m_input.clear();
    m_scanned = 0;
    m_encrypted = false;
    if (!m_socket)
        return;
    // The member is cleared and the signals are cut before the abort, so that it cannot call back
    // into this object. This often runs inside a slot of the same socket, so the deletion waits
    // for the event loop.
    QSslSocket* socket = m_socket;
    m_socket = nullptr;
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
}
