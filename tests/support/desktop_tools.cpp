/*
 * Writes configurations for the command-line mail and contact tools and runs those tools as child
 * processes. The constructors and WriteMsmtpConfig copy ports, URL and CA path out of MailServers
 * into text, so the servers must have theirs before a configuration is written. All runs go
 * through RunTool, which turns the ways a process can end into one DesktopToolRun.
 */
#include "tests/support/desktop_tools.h"

#include "tests/support/mail_servers.h"
#include "tests/support/program_test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {
// Reads the environment anew at each call, so a home set up by the current test counts. An empty
// variable is treated like an unset one.
QString ConfigHome()
{
    const QString configured = QProcessEnvironment::systemEnvironment().value("XDG_CONFIG_HOME");
    return configured.isEmpty() ? QDir::homePath() + "/.config" : configured;
}

bool WriteConfig(const QString& path, const QString& content, QFile::Permissions permissions)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // The permissions are set while the file is still empty, so the password is never on disk
    // under wider ones.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.setPermissions(permissions) &&
                         file.write(content.toUtf8()) == content.toUtf8().size();
    if (!written)
        ADD_FAILURE() << "Cannot write " << path.toStdString();
    return written;
}

/// The tools' configurations name every folder by its absolute path, a folder given relative to the home too.
QString Absolute(const QString& folder)
{
    // With the home /home/u, "Mail/" becomes "/home/u/Mail", while "/srv/Mail" stays as it is. The
    // result has no trailing slash, which is why the templates below add their own.
    return QDir::cleanPath(QDir(QDir::homePath()).absoluteFilePath(folder));
}

// ExitCode keeps its initial -1 unless the process ends normally, so Ok() is false after a failed
// start, a crash or a time-out.
DesktopToolRun RunTool(const QString& program, const QStringList& arguments, const QByteArray& input,
                       std::chrono::seconds timeOut)
{
    QProcess process;
    process.setWorkingDirectory(QDir::homePath());
    EndWithTestProcess(process);
    process.start(program, arguments);
    DesktopToolRun run;
    if (!process.waitForStarted(10000)) {
        run.Output = program + ": " + process.errorString();
        return run;
    }
    if (!input.isEmpty())
        process.write(input);
    // Done without input too: a tool that reads standard input to its end would otherwise wait
    // until the time-out. Data already written is still delivered first.
    process.closeWriteChannel();
    // The limit grows with kTimeOutScale: 60 seconds are 60000 ms times the scale. After the kill,
    // a second wait lets the process end before its output is collected.
    if (!process.waitForFinished(int(std::chrono::milliseconds(timeOut).count()) * kTimeOutScale)) {
        process.kill();
        process.waitForFinished(5000);
        run.Output = program + " did not end in time. ";
    } else if (process.exitStatus() == QProcess::NormalExit) {
        run.ExitCode = process.exitCode();
    }
    // Appends, so that the time-out message stays in front of whatever the tool managed to write.
    run.Output += QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return run;
}
}  // namespace

Mbsync::Mbsync(const MailServers& servers, const QString& maildir, Layout layout)
    : m_configFile(QDir::homePath() + "/.mbsyncrc")
{
    const QString root = Absolute(maildir);
    QDir().mkpath(root);
    // The tool checks the server's certificate by name only, which is "localhost".
    // Maildir++ puts every folder beside the Inbox's own cur/new/tmp, as ".A.B", and takes no Path of its own.
    // Verbatim puts "A/B" below Path, which is the Inbox's folder as well.
    const QString folders = layout == Layout::MaildirPlusPlus ? QString("SubFolders Maildir++\n")
                                                              : QString("Path %1/\nSubFolders Verbatim\n").arg(root);
    // The text put in for %4 ends with its own line break. Together with the one in the template
    // this gives the blank line that closes the Maildir store's section before the channel begins.
    const QString configuration = QString(R"(IMAPAccount list
Host localhost
Port %1
User list
Pass secret
SSLType IMAPS
CertificateFile %2

IMAPStore list-server
Account list

MaildirStore list-maildir
Inbox %3
%4
Channel list
Far :list-server:
Near :list-maildir:
Patterns *
Create Both
Remove Both
Expunge Both
SyncState *
)")
                                      .arg(servers.ImapsPort)
                                      .arg(servers.CaFile(), root, folders);
    WriteConfig(m_configFile, configuration, QFile::ReadOwner | QFile::WriteOwner);
}

// Both adds no option and leaves the direction to the configuration, which limits nothing. The
// last argument, "list", is the channel's name.
DesktopToolRun Mbsync::Run(Direction direction, std::chrono::seconds timeOut) const
{
    QStringList arguments{"--config", m_configFile};
    if (direction == Pull)
        arguments << "--pull";
    else if (direction == Push)
        arguments << "--push";
    return RunTool("mbsync", arguments << "list", {}, timeOut);
}

// The server is storage b, so "b wins" settles conflicts in its favour. The URL carries the port,
// so StartCardDav has to come first.
Vdirsyncer::Vdirsyncer(const MailServers& servers, const QString& vcardFolder)
    : m_configFile(ConfigHome() + "/vdirsyncer/config")
{
    const QString folder = Absolute(vcardFolder);
    QDir().mkpath(folder);
    // The pair names the address book itself, so that the folder holds its vCards directly.
    const QString configuration = QString(R"([general]
status_path = "%1/.local/share/vdirsyncer/status/"

[pair contacts]
a = "contacts_folder"
b = "contacts_server"
collections = null
conflict_resolution = "b wins"

[storage contacts_folder]
type = "filesystem"
path = "%2/"
fileext = ".vcf"

[storage contacts_server]
type = "carddav"
url = "%3"
username = "list"
password = "secret"
verify = "%4"
)")
                                      .arg(QDir::homePath(), folder, servers.CardDavUrl(), servers.CaFile());
    WriteConfig(m_configFile, configuration, QFile::ReadOwner | QFile::WriteOwner);
}

// The time-out holds for each of the two runs, so a call can take twice as long. When discovery
// fails, its run is the result and nothing is synchronised.
DesktopToolRun Vdirsyncer::Sync(std::chrono::seconds timeOut) const
{
    // The tool syncs only a pair that it has discovered; with the address book named, that finds just the one.
    const DesktopToolRun discovered =
        RunTool("vdirsyncer", {"--config", m_configFile, "discover", "contacts"}, {}, timeOut);
    if (!discovered.Ok())
        return discovered;
    return RunTool("vdirsyncer", {"--config", m_configFile, "sync"}, {}, timeOut);
}

QString WriteMsmtpConfig(const MailServers& servers, const QList<MsmtpTestAccount>& accounts)
{
    QString configuration = QString(R"(defaults
tls on
tls_trust_file %1
auth on
user list
)")
                                .arg(servers.CaFile());
    // Each account takes its user and TLS settings from the defaults above. With Smtps false it
    // gets SmtpPort and "tls_starttls on", with Smtps true SmtpsPort and "off".
    for (const MsmtpTestAccount& account : accounts)
        configuration += QString(R"(
account %1
host 127.0.0.1
port %2
tls_starttls %3
from %4
password %5
)")
                             .arg(account.Name)
                             .arg(account.Smtps ? servers.SmtpsPort : servers.SmtpPort)
                             .arg(account.Smtps ? "off" : "on", account.From, account.Password);
    // The default refers to an account by name, so it has to follow that account's definition.
    if (!accounts.isEmpty())
        configuration += "\naccount default : " + accounts.first().Name + "\n";
    const QString path = ConfigHome() + "/msmtp/config";
    // An empty path tells the caller that writing failed.
    return WriteConfig(path, configuration, QFile::ReadOwner | QFile::WriteOwner) ? path : QString();
}

// No configuration file is named, so the tool looks for the one that WriteMsmtpConfig put into the
// same home.
DesktopToolRun RunMsmtp(const QString& account, const QByteArray& message, std::chrono::seconds timeOut)
{
    return RunTool("msmtp", {"-a", account, "-t"}, message, timeOut);
}
