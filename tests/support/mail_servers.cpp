/*
 * Runs real mail, DNS and gateway servers as child processes of a test and reads back what they
 * received. The constructor makes the certificates, launches the requested servers through Start
 * on ports that were just found free, and then waits for those ports to answer. After that, test
 * and servers meet in files below m_folder: the servers' logs and messages are read afresh on each
 * call, and small answer files written by the test change the replies. The mailbox server works in
 * a folder of its own instead. Failures to start end up in m_error, so a test has to look at
 * Error() before it uses a port.
 */
#include "tests/support/mail_servers.h"

#include "platform/events.h"
#include "tests/support/program_test.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The system's interpreter, which has the SMTP server's package; another one on the path may not.
const QString kPython = "/usr/bin/python3";

// Port 0 lets the system choose a free port. The socket closes on return, which leaves the number
// for the child process to bind. Gives 0 when listening fails.
quint16 FreeTcpPort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

// TCP and UDP ports are counted apart, so a number found free by FreeTcpPort says nothing about
// UDP.
quint16 FreeUdpPort()
{
    QUdpSocket socket;
    return socket.bind(QHostAddress::LocalHost, 0) ? socket.localPort() : 0;
}

// Blocks for up to 30 seconds. A program that cannot start, runs too long, crashes or exits with a
// code other than 0 gives false. The exit status is tested before the code, which has a meaning
// only after a normal exit.
bool Run(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
}  // namespace

MailServers::MailServers(const QString& folder, MailServerSet which) : m_folder(folder)
{
    // This comes before the certificates because mkpath also creates m_folder itself, where
    // openssl then runs. The loop's variable hides the parameter of the same name, hence m_folder
    // in the path.
    for (const char* folder : {"new", "cur", "tmp"})
        QDir().mkpath(m_folder + "/stored/" + folder);
    // A test that wants only the sink or the DNS server runs no openssl. On failure nothing has
    // been started and every port is still 0.
    if ((which.Smtp || which.Smtps || which.Pop3 || which.Ses || which.SmsGateway || which.Imap || which.CardDav) &&
        !MakeCertificates()) {
        m_error = "openssl could not make the certificates";
        return;
    }
    const QString script = SourcePath("tests/support/mail_servers.py");
    if (which.Smtp) {
        SmtpPort = FreeTcpPort();
        Start("smtp", kPython, {script, "smtp", QString::number(SmtpPort), m_folder});
    }
    if (which.Smtps) {
        SmtpsPort = FreeTcpPort();
        Start("smtps", kPython, {script, "smtps", QString::number(SmtpsPort), m_folder});
    }
    if (which.Sink) {
        SinkPort = FreeTcpPort();
        Start("sink", kPython,
              {script, "sink", QString::number(SinkPort), m_folder + "/sink.log", "127.0.0.1", "127.0.0.2"});
    }
    if (which.Dns) {
        DnsPort = FreeUdpPort();
        // dnsmasq answers with the MX records of a name in the reverse of the order they are set here, so that the
        // higher preference comes first in the reply, on purpose.
        Start("dns", "/usr/sbin/dnsmasq",
              {"-k", "-C", "/dev/null", "--port=" + QString::number(DnsPort), "--listen-address=127.0.0.1",
               "--bind-interfaces", "--no-resolv", "--no-hosts", "--pid-file=", "--log-facility=-", "--local=/test/",
               "--mx-host=example.test,mx1.example.test,10", "--mx-host=example.test,mx2.example.test,20",
               "--mx-host=fallback.test,down.fallback.test,10", "--mx-host=fallback.test,mx2.example.test,20",
               "--host-record=mx1.example.test,127.0.0.1", "--host-record=mx2.example.test,127.0.0.2",
               "--host-record=down.fallback.test,127.0.0.3", "--host-record=nomx.test,127.0.0.1"});
    }
    if (which.Pop3 || which.Imap)
        StartMailbox(which.Pop3, which.Imap);
    if (which.Ses)
        StartSes();
    if (which.SmsGateway)
        StartSmsGateways();
    if (which.CardDav)
        StartCardDav();
    // All servers are launched before the first wait, so their start-up times overlap. A port of 0
    // belongs to a server that was not asked for. Once m_error is set the remaining waits are
    // skipped, which keeps the first message and saves up to 15 seconds for each port.
    for (const quint16 port : {SmtpPort, SmtpsPort, SinkPort, Pop3Port, Pop3sPort, SesPort, SmsGatewayPort,
                               SmsGatewayHttpPort, ImapPort, ImapsPort, CardDavPort})
        if (port && m_error.isEmpty() && !WaitForPort(port, false))
            m_error = QString("Nothing listens on port %1; see %2").arg(port).arg(m_folder);
    if (DnsPort && m_error.isEmpty() && !WaitForPort(DnsPort, true))
        m_error = QString("The DNS server does not answer on port %1").arg(DnsPort);
}

// Each server gets five seconds to end by itself before it is killed. This body runs before the
// members are destroyed, so the mailbox server has been stopped when its temporary folder is
// removed.
MailServers::~MailServers()
{
    for (auto& process : m_processes) {
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}

// One dovecot process serves both protocols. The steps build on each other: choose the user, fill
// the folder, write the configuration, hand the folder over, start the server.
void MailServers::StartMailbox(bool pop3, bool imap)
{
    // The server will not serve mail as root: it runs as nobody then, who must reach all its files.
    const bool root = geteuid() == 0;
    // Both lookups give null when there is no entry, and their results lie in storage that the C
    // library reuses, so the ids and names are copied out below.
    const passwd* user = root ? getpwnam("nobody") : getpwuid(geteuid());
    const group* group = user ? getgrgid(user->pw_gid) : nullptr;
    if (!user || !group) {
        m_error = "No user to run the mailbox server";
        return;
    }
    // Kept for DropMessage, which gives later files the same owner.
    m_mailboxUser = user->pw_uid;
    m_mailboxGroup = group->gr_gid;
    const QString userName = QString::fromLocal8Bit(user->pw_name);
    const QString groupName = QString::fromLocal8Bit(group->gr_name);

    // Not below the temporary folder of the test run, which only its owner may enter; short, for the server's
    // sockets.
    m_mailboxFolder = std::make_unique<QTemporaryDir>("/tmp/qvn-pop3-XXXXXX");
    const QString folder = m_mailboxFolder->path();
    for (const char* path : {"mail/list/new", "mail/list/cur", "mail/list/tmp", "run", "state"})
        QDir().mkpath(folder + "/" + path);
    // The server may run as a user who cannot enter m_folder, so it gets copies of the certificate
    // and key.
    QFile::copy(m_folder + "/server.pem", folder + "/server.pem");
    QFile::copy(m_folder + "/server.key", folder + "/server.key");
    // The password is stored in clear because APOP needs it: client and server each compute a
    // digest over it.
    QFile users(folder + "/users");
    users.open(QIODevice::WriteOnly);
    users.write("list:{PLAIN}secret\n");
    users.close();

    // Without POP3 both ports stay 0, which turns the two listeners in the configuration off.
    if (pop3) {
        Pop3Port = FreeTcpPort();
        Pop3sPort = FreeTcpPort();
    }
    // The first arg call fills %1 to %3 together, and each later one fills the lowest marker left:
    // %4, %5, then %6, which becomes "pop3 imap" when both are wanted. %u is no marker for Qt and
    // reaches dovecot, which puts the user's name there, so the user "list" gets the mail/list
    // folder made above. The empty chroot settings let the server run without root's rights, and
    // mode 0 on the penalty socket keeps failed log-ons from slowing later ones.
    QString configuration = QString(R"(base_dir = %1/run
state_dir = %1/state
log_path = %1/dovecot.log
default_internal_user = %2
default_internal_group = %3
default_login_user = %2
protocols = %6
listen = 127.0.0.1
ssl_cert = <%1/server.pem
ssl_key = <%1/server.key
disable_plaintext_auth = no
auth_mechanisms = plain apop
auth_failure_delay = 0
auth_verbose = yes
mail_location = maildir:%1/mail/%u
passdb {
  driver = passwd-file
  args = %1/users
}
userdb {
  driver = static
  args = uid=%2 gid=%3 home=%1/mail/%u
}
service anvil {
  chroot =
  unix_listener anvil-auth-penalty {
    mode = 0
  }
}
service pop3-login {
  chroot =
  inet_listener pop3 {
    port = %4
  }
  inet_listener pop3s {
    port = %5
  }
}
)")
                                .arg(folder, userName, groupName)
                                .arg(Pop3Port)
                                .arg(Pop3sPort)
                                .arg(QString(pop3 ? "pop3 " : "") + (imap ? "imap" : ""));
    if (imap)
        configuration += ImapConfiguration();
    QFile file(folder + "/dovecot.conf");
    file.open(QIODevice::WriteOnly);
    file.write(configuration.toUtf8());
    file.close();

    // QTemporaryDir makes a folder that only its owner may enter. The change of owner has to
    // follow the last file written here, or the server could not use that file.
    chmod(QFile::encodeName(folder).constData(), 0755);
    if (root)
        Run("chown", {"-R", QString("%1:%2").arg(m_mailboxUser).arg(m_mailboxGroup), folder}, folder);
    // With -F the server stays in the foreground, so the QProcess holds the server itself and the
    // destructor's signal reaches it.
    const QStringList dovecot{"/usr/sbin/dovecot", "-F", "-c", folder + "/dovecot.conf"};
    // setpriv replaces itself with dovecot after changing the user, so the process id stays the
    // same.
    if (root)
        Start("dovecot", "/usr/bin/setpriv",
              QStringList{"--reuid=" + QString::number(m_mailboxUser), "--regid=" + QString::number(m_mailboxGroup),
                          // A change of user clears the signal that stops the server with the test program.
                          "--clear-groups", "--pdeathsig=TERM"} +
                  dovecot);
    else
        Start("dovecot", dovecot.first(), dovecot.mid(1));
}

void MailServers::StartSes()
{
    SesPort = FreeTcpPort();
    Start("ses", kPython,
          {SourcePath("tests/support/mail_servers.py"), "ses", QString::number(SesPort), m_folder, kSesTestAccessKeyId,
           kSesTestSecretAccessKey});
}

QString MailServers::SesUrl() const
{
    return QString("https://127.0.0.1:%1/").arg(SesPort);
}

// Each line of the log is one JSON object. A line that does not parse still gives an entry, with
// empty texts and status 0.
QList<SesServerRequest> MailServers::SesRequests() const
{
    QList<SesServerRequest> requests;
    for (const QString& line : Lines("ses-requests.log")) {
        const QJsonObject entry = QJsonDocument::fromJson(line.toUtf8()).object();
        SesServerRequest request{.Action = entry["action"].toString(),
                                 .Signature = entry["signature"].toString(),
                                 .Region = entry["region"].toString(),
                                 .SignatureValue = entry["signature_value"].toString(),
                                 .Status = entry["status"].toInt(),
                                 .MessageFile = entry["message"].toString()};
        const QJsonObject parameters = entry["parameters"].toObject();
        for (auto it = parameters.begin(); it != parameters.end(); ++it)
            request.Parameters.insert(it.key(), it.value().toString());
        requests.append(request);
    }
    return requests;
}

// Writes one line, such as "400 Throttling Rate exceeded" for status 400, code "Throttling" and
// message "Rate exceeded". The message comes last, since it may contain spaces.
void MailServers::SesAnswerWithError(int status, const QString& code, const QString& message)
{
    QFile file(m_folder + "/ses-error");
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QString("%1 %2 %3\n").arg(status).arg(code, message).toUtf8());
}

void MailServers::SesAnswerNormally()
{
    QFile::remove(m_folder + "/ses-error");
}

// The order matters: the second run signs the server's certificate with the ca.pem and ca.key of
// the first. The first failure ends the chain. File names are bare because openssl runs in
// m_folder.
bool MailServers::MakeCertificates()
{
    // -nodes leaves the keys without a passphrase, so the servers can load them unattended.
    const QStringList key{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "30"};
    return Run("openssl",
               QStringList{"req", "-x509"} + key +
                   QStringList{"-subj", "/CN=TestCA", "-keyout", "ca.key", "-out", "ca.pem"},
               m_folder) &&
           Run("openssl",
               QStringList{"req", "-x509"} + key +
                   QStringList{"-subj", "/CN=localhost", "-CA", "ca.pem", "-CAkey", "ca.key", "-keyout", "server.key",
                               "-out", "server.pem", "-addext", "basicConstraints=CA:FALSE", "-addext",
                               "subjectAltName=DNS:localhost,IP:127.0.0.1"},
               m_folder) &&
           Run("openssl",
               QStringList{"req", "-x509"} + key +
                   QStringList{"-subj", "/CN=OtherCA", "-keyout", "other-ca.key", "-out", "other-ca.pem"},
               m_folder);
}

// Files and folder have to be set before start to take effect. The process is added to the list
// even when it did not start.
void MailServers::Start(const QString& name, const QString& program, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setWorkingDirectory(m_folder);
    process->setStandardOutputFile(m_folder + "/" + name + ".log");
    // Append keeps the error output from overwriting the standard output in the same file.
    process->setStandardErrorFile(m_folder + "/" + name + ".log", QIODevice::Append);
    EndWithTestProcess(*process);
    process->start(program, arguments);
    if (!process->waitForStarted(10000))
        m_error = "Cannot start " + program;
    m_processes.push_back(std::move(process));
}

// Gives false after 15 seconds, or sooner when any of the started processes is found not running,
// even one that does not own this port.
bool MailServers::WaitForPort(quint16 port, bool udp)
{
    const QDeadlineTimer deadline(15000);
    // One socket for every query, so that an answer that comes after its wait on a busy machine still counts.
    QUdpSocket dnsSocket;
    while (!deadline.hasExpired()) {
        for (const auto& process : m_processes)
            if (process->state() == QProcess::NotRunning)
                return false;
        // The name in the query is written as DNS wants it: a length byte of 4, the four letters
        // of "test", and a zero byte to end it.
        if (udp) {
            // Any well-formed query will do: an answer shows that the server is up.
            const QByteArray query = QByteArray::fromHex("123401000001000000000000") + "\x04test" + QByteArray(1, 0) +
                                     QByteArray::fromHex("00010001");
            // Sent again on each turn, because a datagram that arrives before the server listens
            // is lost. The wait of 200 ms also paces the loop.
            dnsSocket.writeDatagram(query, QHostAddress::LocalHost, port);
            if (dnsSocket.waitForReadyRead(200) || dnsSocket.hasPendingDatagrams())
                return true;
        } else {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (socket.waitForConnected(200))
                return true;
            // A refused connection fails at once, so without this pause the loop would spin.
            QThread::msleep(50);
        }
    }
    return false;
}

// A missing file gives an empty list, the usual state before a server has logged anything.
// Skipping empty parts drops the one after the last line break: "a\nb\n" gives two lines.
QStringList MailServers::Lines(const QString& file) const
{
    QFile log(m_folder + "/" + file);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
}

QStringList MailServers::StoredMessages() const
{
    QDir folder(m_folder + "/stored/new");
    QStringList files;
    // QDir::Time puts the newest first; Reversed turns that into oldest first.
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files, QDir::Time | QDir::Reversed))
        files.append(file.filePath());
    return files;
}

QStringList MailServers::Envelopes() const
{
    return Lines("envelopes");
}

QStringList MailServers::Logons() const
{
    return Lines("logons");
}

QStringList MailServers::SinkLog() const
{
    return Lines("sink.log");
}

// Counts all messages since the sink started, not since this call, and is content with more than
// asked for. Gives up after 20 seconds.
bool MailServers::WaitForSink(qsizetype messages) const
{
    return WaitUntil([&] { return SinkLog().size() >= messages; }, std::chrono::seconds(20));
}

// Gives false when no mailbox server was asked for. File names carry a running number padded to
// eight digits, such as 00000003.test for the third message, so that 10 sorts after 9.
bool MailServers::DropMessage(const QByteArray& message)
{
    if (!m_mailboxFolder)
        return false;
    // Written aside and then moved in, so that the server never sees half a message; the names sort in the order of
    // arrival.
    const QString name = QString("%1.test").arg(++m_dropped, 8, 10, QChar('0'));
    const QString written = m_mailboxFolder->filePath("mail/list/tmp/" + name);
    QFile file(written);
    if (!file.open(QIODevice::WriteOnly) || file.write(message) != message.size())
        return false;
    // Closing writes out what QFile still buffers; the file has to be complete before it is moved.
    file.close();
    // As root, the test would leave a file of root's that the server, running as another user,
    // might not be able to read.
    if (geteuid() == 0 && chown(QFile::encodeName(written).constData(), m_mailboxUser, m_mailboxGroup) != 0)
        return false;
    return QFile::rename(written, m_mailboxFolder->filePath("mail/list/new/" + name));
}

// In a maildir the server moves a message from "new" to "cur" once a client has seen it, so both
// are listed. "tmp" is left out, as it holds messages still being written.
QStringList MailServers::MailboxMessages() const
{
    QStringList files;
    if (!m_mailboxFolder)
        return files;
    for (const char* folder : {"mail/list/new", "mail/list/cur"})
        for (const QFileInfo& file : QDir(m_mailboxFolder->filePath(folder)).entryInfoList(QDir::Files))
            files.append(file.filePath());
    return files;
}

QStringList MailServers::Pop3Logons() const
{
    QStringList logons;
    if (!m_mailboxFolder)
        return logons;
    QFile log(m_mailboxFolder->filePath("dovecot.log"));
    if (!log.open(QIODevice::ReadOnly))
        return logons;
    static const QRegularExpression user("user=<[^>]+>, method=[A-Z0-9-]+");
    for (const QString& line : QString::fromUtf8(log.readAll()).split('\n'))
        if (const QString found = user.match(line).captured(); !found.isEmpty())
            logons.append(found);
    return logons;
}

// Runs the same script twice, the second time with "plain" for http. Both get m_folder.
void MailServers::StartSmsGateways()
{
    const QString script = SourcePath("tests/support/mail_servers.py");
    SmsGatewayPort = FreeTcpPort();
    Start("sms", kPython, {script, "sms", QString::number(SmsGatewayPort), m_folder});
    SmsGatewayHttpPort = FreeTcpPort();
    Start("sms-http", kPython, {script, "sms", QString::number(SmsGatewayHttpPort), m_folder, "plain"});
}

// The https address uses "localhost", one of the names in the certificate. The path is filled in
// last, so a sequence such as %20 in it is not taken for a marker.
QString MailServers::SmsGatewayUrl(const QString& path, bool plain) const
{
    return plain ? QString("http://127.0.0.1:%1%2").arg(SmsGatewayHttpPort).arg(path)
                 : QString("https://localhost:%1%2").arg(SmsGatewayPort).arg(path);
}

QStringList MailServers::SmsGatewayRequests() const
{
    return Lines("sms-requests");
}

// The file holds the status on its first line and the body after it: status 200 with "OK" gives
// "200\nOK". For the reset, a file that is already gone counts as success.
bool MailServers::SetSmsGatewayAnswer(const QByteArray& body, int status)
{
    QFile answer(m_folder + "/sms-answer");
    if (status == 0 && body.isEmpty())
        return !answer.exists() || answer.remove();
    if (!answer.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return answer.write(QByteArray::number(status) + '\n' + body) > 0;
}

// A failure comes back as text in place of the parsed message, so a test that compares the result
// shows Python's error output.
QString ParseWithPython(const QString& messageFile)
{
    QProcess process;
    process.start(kPython, {SourcePath("tests/support/read_message.py"), messageFile});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return "read_message.py failed: " + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}
