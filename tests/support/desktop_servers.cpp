// The servers that a desktop user's own tools keep their mail and contacts in step with: the mailbox over IMAP and an
// address book over CardDAV. The tests look at both through desktop_servers.py, a client independent of the program.

#include "tests/support/mail_servers.h"
#include "tests/support/program_test.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace {
const QString kPython = "/usr/bin/python3";

// Listening on port 0 makes the system pick an unused port, which is read back here. The socket
// closes when the function returns, so the server started later can bind the same number. Gives 0
// when listening fails.
quint16 FreePort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

// Replaces what the file held. A short write counts as a failure, and so does a missing folder,
// because QFile makes no directories.
bool WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

/// Runs the clients' script and gives its output. A client that fails fails the test, so that a question to a server
/// that could not be asked never passes for an empty answer.
QString RunClient(const QStringList& arguments, bool* ok)
{
    QProcess process;
    process.start(kPython, QStringList{SourcePath("tests/support/desktop_servers.py")} + arguments);
    *ok = process.waitForFinished(30000 * kTimeOutScale) && process.exitStatus() == QProcess::NormalExit &&
          process.exitCode() == 0;
    // ADD_FAILURE marks the test as failed but does not stop it, so callers still have to look at
    // ok before they trust the output. A client that never started ends up here too, since
    // waitForFinished is then false.
    if (!*ok)
        ADD_FAILURE() << "desktop_servers.py " << arguments.join(' ').toStdString() << ": "
                      << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}
}  // namespace

// Each call picks new ports and stores them, and RunImapClient and the Mbsync configuration read
// ImapsPort afterwards. The server therefore has to run with the text of the latest call.
QString MailServers::ImapConfiguration()
{
    ImapPort = FreePort();
    ImapsPort = FreePort();
    // Folders below the mailbox have "/" between their levels, as the program and the sync tools name them; the
    // server keeps them in its own layout on disk.
    return QString(R"(namespace inbox {
  inbox = yes
  separator = /
}
service imap-login {
  chroot =
  inet_listener imap {
    port = %1
  }
  inet_listener imaps {
    port = %2
  }
}
)")
        .arg(ImapPort)
        .arg(ImapsPort);
}

// Writes the server's files before starting it. When one cannot be written, m_error is set and no
// server is started.
void MailServers::StartCardDav()
{
    const QString folder = m_folder + "/carddav";
    // One address book of the user "list", there before any client comes, as a server that a phone already uses.
    const QString book = folder + "/collections/collection-root/list/contacts";
    // Makes the parent folder as well, which the "config" and "users" files written below need to
    // exist.
    QDir().mkpath(book);
    CardDavPort = FreePort();
    // The port goes in first; the two paths are then filled in by one arg call, so that a "%"
    // sequence inside the first path is not taken for a place to put the second.
    const QString configuration = QString(R"([server]
hosts = 127.0.0.1:%1
ssl = True
certificate = %2/server.pem
key = %2/server.key
[auth]
type = htpasswd
htpasswd_filename = %3/users
htpasswd_encryption = plain
delay = 0
[rights]
type = owner_only
[storage]
filesystem_folder = %3/collections
[web]
type = none
[logging]
level = info
mask_passwords = True
)")
                                      .arg(CardDavPort)
                                      .arg(m_folder, folder);
    // The .props file marks the folder as an address book. The "users" line holds the log-on in
    // plain text, to match htpasswd_encryption above.
    if (!WriteFile(folder + "/config", configuration.toUtf8()) || !WriteFile(folder + "/users", "list:secret\n") ||
        !WriteFile(book + "/.Radicale.props", R"({"D:displayname": "Contacts", "tag": "VADDRESSBOOK"})")) {
        m_error = "Cannot write the CardDAV server's files";
        return;
    }
    // The server runs as a module of the same interpreter that runs the clients' script, so the
    // module must be installed for that one.
    Start("carddav", kPython, {"-m", "radicale", "--config", folder + "/config"});
}

// Holds the real port only once StartCardDav has chosen it. The path repeats the folders made
// there below collection-root: the user, then the book.
QString MailServers::CardDavUrl() const
{
    return QString("https://127.0.0.1:%1/list/contacts/").arg(CardDavPort);
}

// Puts the protocol, the TLS port and the CA file before the arguments, so that callers name just
// the command and its operands.
QString MailServers::RunImapClient(const QStringList& arguments, bool* ok) const
{
    return RunClient(QStringList{"imap", QString::number(ImapsPort), CaFile()} + arguments, ok);
}

// An empty list can mean a failed client as well as no folders, but in the first case RunClient
// has already failed the test.
QStringList MailServers::ImapFolders() const
{
    bool ok = false;
    const QString output = RunImapClient({"list"}, &ok);
    QStringList folders;
    if (ok)
        for (const QJsonValue& name : QJsonDocument::fromJson(output.toUtf8())["folders"].toArray())
            folders.append(name.toString());
    return folders;
}

QList<ImapServerMessage> MailServers::ImapMessages(const QString& folder) const
{
    bool ok = false;
    const QString output = RunImapClient({"list"}, &ok);
    QList<ImapServerMessage> messages;
    if (!ok)
        return messages;
    // The client lists all folders at once and the choice is made here. An empty folder name takes
    // every message; otherwise the names must be equal, so "Lists" does not bring in messages of
    // "Lists/Club".
    for (const QJsonValue& value : QJsonDocument::fromJson(output.toUtf8())["messages"].toArray()) {
        const QJsonObject entry = value.toObject();
        ImapServerMessage message{.Folder = entry["folder"].toString(),
                                  .Uid = entry["uid"].toInt(),
                                  .MessageId = entry["message_id"].toString(),
                                  .Subject = entry["subject"].toString()};
        for (const QJsonValue& flag : entry["flags"].toArray())
            message.Flags.append(flag.toString());
        if (folder.isEmpty() || message.Folder == folder)
            messages.append(message);
    }
    return messages;
}

// The message travels in a file, so its bytes reach the client unchanged. The file is removed when
// the function returns, by which time RunClient has waited for the client.
bool MailServers::ImapAppend(const QString& folder, const QByteArray& message, const QStringList& flags) const
{
    QTemporaryFile file(m_folder + "/append-XXXXXX.eml");
    // The flush matters: another process reads the file, and would miss what is still in this
    // object's buffer. A failure here gives false without failing the test.
    if (!file.open() || file.write(message) != message.size() || !file.flush())
        return false;
    bool ok = false;
    // The flags form one argument, empty when there are none, so that the file name keeps its
    // position.
    RunImapClient({"append", folder, flags.join(' '), file.fileName()}, &ok);
    return ok;
}

bool MailServers::ImapCreateFolder(const QString& folder) const
{
    bool ok = false;
    RunImapClient({"create", folder}, &ok);
    return ok;
}

int MailServers::ImapDelete(const QString& folder, const QString& messageId) const
{
    bool ok = false;
    const QString removed = RunImapClient({"delete", folder, messageId}, &ok);
    // The client prints a number, so "2\n" gives 2. A result of 0 stands for a failed run as well
    // as for nothing removed.
    return ok ? removed.trimmed().toInt() : 0;
}

// Hands the vCard over in a flushed temporary file, as ImapAppend does with a message; name is
// passed to the client as it is.
bool MailServers::CardDavPut(const QString& name, const QByteArray& vcard) const
{
    QTemporaryFile file(m_folder + "/put-XXXXXX.vcf");
    if (!file.open() || file.write(vcard) != vcard.size() || !file.flush())
        return false;
    bool ok = false;
    RunClient({"carddav", CardDavUrl(), CaFile(), "put", name, file.fileName()}, &ok);
    return ok;
}

QList<CardDavServerContact> MailServers::CardDavContacts() const
{
    bool ok = false;
    const QString output = RunClient({"carddav", CardDavUrl(), CaFile(), "list"}, &ok);
    QList<CardDavServerContact> contacts;
    if (!ok)
        return contacts;
    // Here the output is an array at the top level, not an object as for IMAP. Fields that an
    // entry lacks become empty strings or lists.
    for (const QJsonValue& value : QJsonDocument::fromJson(output.toUtf8()).array()) {
        const QJsonObject entry = value.toObject();
        CardDavServerContact contact{
            .Href = entry["href"].toString(), .Uid = entry["uid"].toString(), .Name = entry["name"].toString()};
        for (const QJsonValue& address : entry["emails"].toArray())
            contact.Emails.append(address.toString());
        for (const QJsonValue& member : entry["members"].toArray())
            contact.Members.append(member.toString());
        contacts.append(contact);
    }
    return contacts;
}
