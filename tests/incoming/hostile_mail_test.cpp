/*
 * Fills a local POP3 mailbox with malformed messages, each set between two ordinary subscribe
 * requests, and lets one retrieval run work through all of it. Afterwards the database, the file
 * system and the mailbox are examined for damage, for requests that were lost and for files in the
 * wrong place. Messages carry their case id in a first header line, which is read back from the
 * mailbox files to tell which ones the run left there. The snapshots of files and tables have to
 * be taken after the mailbox is filled and before the run, because the checks compare against
 * them.
 */
#include "foundation/files.h"
#include "foundation/mail_processing_options.h"
#include "foundation/settings/request_settings.h"
#include "foundation/text.h"
#include "incoming/retrieval_accounts.h"
#include "incoming/retrieval_run.h"
#include "members/group_editing.h"
#include "platform/folders.h"
#include "requests/automated_messages.h"
#include "tests/support/list_test.h"
#include "tests/support/mail_servers.h"
#include "tests/support/request_member_host.h"
#include "tests/support/test_command_services.h"
#include "tests/support/test_retrieval_host.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>

namespace {

/// Every file below the folders, by full path.
QSet<QString> FilesBelow(const QStringList& folders)
{
    // A set, so that two snapshots can be subtracted from each other and the order of the walk
    // does not matter.
    QSet<QString> files;
    for (const QString& folder : folders) {
        // Hidden and system files are included, since a stray file may well start with a dot.
        // Links to folders are not followed, so the walk cannot circle.
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files.insert(it.next());
    }
    return files;
}

// The headers passed in must end with a line break, because the one added after them is the blank
// line that starts the body.
QByteArray Message(const QByteArray& id, const QByteArray& headers, const QByteArray& body = "Hi\r\n")
{
    // The id line has to come first: CasesLeft() reads nothing but the first line of a stored
    // message.
    return "X-Case: " + id + "\r\n" + headers + "\r\n" + body;
}

QByteArray Ordinary(int i)
{
    // The number goes into the sender's address, so that each request leaves its own row in the
    // list and a lost one can be named. The id is the same for all of them.
    return Message("ordinary", "From: member" + QByteArray::number(i) +
                                   "@example.org\r\nTo: list@example.org\r\nSubject: subscribe\r\n");
}

// Headers for a body made by Attachment(); the boundary "b" has to be the same in both.
QByteArray Multipart(const QByteArray& from, const QByteArray& subject)
{
    return "From: " + from + "\r\nTo: list@example.org\r\nSubject: " + subject +
           "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n";
}

// The name is put in unescaped, and in both places a reader may take it from, the content type and
// the disposition. The first part is a plain text body, so the file is a true attachment beside
// it.
QByteArray Attachment(const QByteArray& name)
{
    return "--b\r\nContent-Type: text/plain\r\n\r\nsubscribe\r\n--b\r\nContent-Type: application/octet-stream; "
           "name=\"" +
           name + "\"\r\nContent-Disposition: attachment; filename=\"" + name +
           "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + QByteArray("owned").toBase64() + "\r\n--b--\r\n";
}

// Cases without a body leave the last field out and get an empty one. The id must be unique, since
// the check of the mailbox at the end goes by it alone.
struct HostileCase {
    QByteArray id;
    QByteArray headers;
    QByteArray body;
};

QList<HostileCase> HostileCases()
{
    const QByteArray plain = "From: eve@example.net\r\nTo: list@example.org\r\n";
    const QByteArray mixed = "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n";
    QByteArray nestedMultiparts;
    QByteArray nestedClosing;
    // Level i opens with boundary n(i) and declares n(i+1) for its content; n0 is declared in the
    // headers of the case. The closing lines are prepended, so they run from the innermost
    // outwards: after two rounds they read n2, n1. With 3000 levels, a parser that calls itself
    // for each level is put under strain.
    for (int i = 0; i < 3000; ++i) {
        nestedMultiparts += "--n" + QByteArray::number(i) + "\r\nContent-Type: multipart/mixed; boundary=\"n" +
                            QByteArray::number(i + 1) + "\"\r\n\r\n";
        nestedClosing.prepend("--n" + QByteArray::number(i + 1) + "--\r\n");
    }
    QByteArray nestedMessages;
    // Each level is a complete header block whose content is the next message, so this nesting
    // needs no boundaries.
    for (int i = 0; i < 3000; ++i)
        nestedMessages += "Subject: inner\r\nContent-Type: message/rfc822\r\n\r\n";
    QByteArray huge;
    huge.reserve(40 << 20);
    // A line is 74 letters and a line break, 76 bytes, which makes 413911 lines and just under 30
    // MiB. The letters are valid base64, so the body really decodes, to about 23 million bytes.
    for (int i = 0; i < (30 << 20) / 76; ++i)
        huge += QByteArray(74, 'A') + "\r\n";
    // A conditional and a field in one string. It serves as the local part of a sender's address
    // and as an argument of a subscribe command, the two ways a sender could bring it into the
    // list.
    const QByteArray token = "%CONDITION:[Email]=\"x\"%%Email%";
    // Byte arrays that contain a NUL are given with their length, as the constructor for plain
    // literals would stop at the first NUL.
    return {
        {"broken-boundary", plain + "Subject: subscribe\r\n" + mixed,
         "--c\r\nContent-Type: text/plain\r\n\r\nhello\r\n--b\r\nContent-Type: text/plain\r\n--b--"},
        {"endless-boundary", plain + "Subject: endless\r\n" + mixed,
         "--b\r\nContent-Type: text/plain\r\n\r\n" + QByteArray(1 << 20, 'x') + "\r\n--b\r\n--b\r\n--b\r\n"},
        {"nested-multiparts",
         plain + "Subject: nested\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"n0\"\r\n",
         nestedMultiparts + "Content-Type: text/plain\r\n\r\ndeep\r\n" + nestedClosing},
        {"nested-messages", plain + "Subject: nested\r\nMIME-Version: 1.0\r\nContent-Type: message/rfc822\r\n",
         nestedMessages + "deep\r\n"},
        {"megabyte-header", plain + "Subject: subscribe " + QByteArray(1 << 20, 'a') + "\r\n"},
        {"huge-message", plain + "Subject: huge\r\nContent-Transfer-Encoding: base64\r\n", huge},
        {"bad-charsets", plain + "Subject: =?x-no-such-set?q?=FF=FE?= =?utf-8?b?!!!?= \xff\xfe caf\xe9\r\n" + mixed,
         "--b\r\nContent-Type: text/plain; charset=\"x-bogus\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
         "@@@==**\r\n--b\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: "
         "quoted-printable\r\n\r\n"
         "<p>=Z=\r\n=F=\r\n=\r\n--b--\r\n"},
        {"nul-bytes", QByteArray("From: eve\0@example.net\r\nSubject: sub\0scribe\r\n", 44),
         QByteArray("\0\0body\0\r\n", 9)},
        {"name-dotdot", Multipart("eve@example.net", "subscribe"), Attachment("../../../../escaped-dotdot.sh")},
        {"name-absolute", Multipart("eve@example.net", "subscribe"), Attachment("/tmp/escaped-absolute.sh")},
        {"name-backslash", Multipart("eve@example.net", "subscribe"), Attachment("..\\..\\escaped-back.sh")},
        {"name-own-folder", Multipart("eve@example.net", "subscribe"), Attachment("~qvn/../~qvn/escaped-own")},
        {"name-nul", Multipart("eve@example.net", "subscribe"), Attachment(QByteArray("escaped-nul\0/../../x.sh", 23))},
        {"name-long", Multipart("eve@example.net", "subscribe"), Attachment(QByteArray(5000, 'n') + ".txt")},
        {"address-crlf", "From: =?utf-8?b?" + QByteArray("Eve\r\nBcc: all@example.org").toBase64() +
                             "?= <eve-crlf@example.net>\r\nTo: list@example.org\r\nSubject: subscribe\r\n"},
        {"address-folded", "From: \"Eve\r\n Folded\" <eve-fold@example.net>\r\nSubject: subscribe\r\n"},
        {"address-sql", "From: \"'; DROP TABLE qvn_main; --\" <\"'; DROP TABLE qvn_main; --\"@example.net>\r\n"
                        "Subject: subscribe\r\n"},
        {"address-token", "From: \"%Email%\" <%Email%%Group%@example.net>\r\nSubject: subscribe\r\n"},
        {"address-condition", "From: <" + token + "@example.net>\r\nSubject: subscribe\r\n"},
        {"command-tokens", plain + "Subject: subscribe %Email% '; DROP TABLE qvn_main; -- " + token + "\r\n"},
        {"command-address", plain + "Subject: subscribe " + token + "@example.net General\r\n"},
        {"broken-bounce",
         "From: MAILER-DAEMON@example.net\r\nTo: list@example.org\r\nSubject: Undelivered Mail Returned to Sender\r\n"
         "MIME-Version: 1.0\r\nContent-Type: multipart/report; report-type=delivery-status; boundary=\"r\"\r\n",
         "--r\r\nContent-Type: text/plain\r\n\r\nfailed\r\n--r\r\nContent-Type: message/delivery-status\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\nFinal-Recipient: rfc822; \r\nAction: \xff\r\nStatus: 5.\r\n"
         "Final-Recipient: rfc822;" +
             QByteArray(100000, '<') + "\r\n"},
        {"qvn-id", plain + "Subject: Re: Please confirm (QVN-ID:12abc'; DROP TABLE qvn_main; --)\r\n"},
        {"qvn-id-empty", plain + "Subject: Re: (QVN-ID:)(QVN-ID:-1)(QVN-ID:99999999999999999999)\r\n"},
    };
}

class HostileMailTest : public ListTest {
protected:
    // Empty until the test has started the servers, so CasesLeft() may be called only after that.
    std::unique_ptr<MailServers> servers;

    QStringList CasesLeft() const
    {
        QStringList ids;
        for (const QString& file : servers->MailboxMessages()) {
            QFile message(file);
            // "X-Case: " has 8 characters, so "X-Case: qvn-id" followed by a line break gives
            // "qvn-id"; trimming removes the break. A file that cannot be opened adds no id.
            if (message.open(QIODevice::ReadOnly))
                ids.append(QString::fromLatin1(message.readLine()).mid(8).trimmed());
        }
        return ids;
    }
};

}  // namespace

TEST_F(HostileMailTest, NoMessageStopsTheRequestsAfterItOrReachesOutOfTheRun)
{
    Provide<EmailCommandServices, TestCommandServices>();
    UseRequestMemberHost();
    // The group must exist before the run: one hostile subject names it, and so does the
    // acknowledgement text checked below.
    ASSERT_GT(CreateGroup({.Name = "General"}), 0);
    // The checks expect a member's row directly after the run, with no confirmation in between.
    Instance<TDoubleOptInSettings>().SubscribeDoubleOptIn = false;
    Instance<TRetrievalAccounts>().PopMaxMessageSize = 0;
    // Bounces are read and attachments saved, so that the names and reports of the senders' choice are used.
    Instance<TBounceOptions>().FailedMail = true;
    Instance<TRemoteAdminCommands>().AllowRemoteAdminCommands = true;

    // The servers keep their files below the test's home, which is why "servers/" is among the
    // allowed folders at the end.
    servers = std::make_unique<MailServers>(Path("servers"), MailServerSet{.Pop3 = true});
    ASSERT_EQ(servers->Error(), "");
    const QList<HostileCase> cases = HostileCases();
    // Also the number of the next ordinary sender. With 24 cases it ends at 25, for member0 to
    // member24.
    int ordinary = 0;
    for (const HostileCase& hostile : cases) {
        // The ordinary request goes in first and one more follows the loop, so each hostile
        // message has a request both before and after it.
        ASSERT_TRUE(servers->DropMessage(Ordinary(ordinary++)));
        ASSERT_TRUE(servers->DropMessage(Message(hostile.id, hostile.headers, hostile.body))) << hostile.id.data();
    }
    ASSERT_TRUE(servers->DropMessage(Ordinary(ordinary++)));

    const QStringList watched{Path(), QDir::tempPath()};
    // Taken once the mailbox is filled, so the stored messages do not show up as new files.
    const QSet<QString> before = FilesBelow(watched);
    // The names are kept as a list, so a table that was dropped or added by text from a message
    // changes the comparison after the run.
    const QStringList tables =
        dm.DBQV.QueryValue("SELECT group_concat(name) FROM sqlite_master WHERE type = 'table'").AsString().split(',');

    TRetrievalAccount account;
    account.AccountType = int(RetrievalMethod::Pop);
    account.Pop = {.Host = "127.0.0.1", .Username = "list", .Password = "secret", .Port = servers->Pop3Port};
    QElapsedTimer timer;
    timer.start();
    // The one run under test; all checks below look at what this call left behind.
    ProcessAccount(TestRetrievalHost::Use(), account, {.ProcessListMessages = true}, 1, 1);
    // The timer counts milliseconds, so the limit is two minutes for all 49 messages together.
    EXPECT_LT(timer.elapsed(), 120'000) << "the run ends in bounded time";

    // Every ordinary request was carried out, the last as well as those after each hostile message.
    for (int i = 0; i < ordinary; ++i)
        EXPECT_EQ(
            dm.DBQV
                .QueryValue("SELECT count(*) FROM qvn_main WHERE Email = ?", {QString("member%1@example.org").arg(i)})
                .AsInt(),
            1)
            << "member" << i;

    // The list is whole, and nobody's address carries a line break or a personalization token.
    EXPECT_EQ(dm.DBQV.QueryValue("PRAGMA integrity_check").AsString(), "ok");
    EXPECT_EQ(
        dm.DBQV.QueryValue("SELECT group_concat(name) FROM sqlite_master WHERE type = 'table'").AsString().split(','),
        tables);
    const QString addresses = dm.DBQV.QueryValue("SELECT group_concat(Email, ' ') FROM qvn_main").AsString();
    // The quote would come from the address with the SQL text, "%CONDITION" from the token cases,
    // and the line breaks from the folded and encoded sender names. A bare "%" must not be listed,
    // because the address checked next contains it.
    for (const char* forbidden : {"\r", "\n", "'", "%CONDITION"})
        EXPECT_FALSE(addresses.contains(forbidden)) << forbidden << " in " << addresses.left(2000).toStdString();

    // "%" is a character of a valid address, and such a member's address goes into the texts as it is.
    const QString tokenAddress = "%Email%%Group%@example.net";
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT count(*) FROM qvn_main WHERE Email = ?", {tokenAddress}).AsInt(), 1);
    // If the text were searched for fields again after the address was put in, the %Group% inside
    // the address would turn into General and the sentence would differ.
    EXPECT_EQ(GetAckString({.Key = "ADDED_GROUP", .Address = tokenAddress, .Group = "General"}),
              "The address " + tokenAddress + " has been added to the group \"General\".");

    // Nothing was written in the home outside the list, the servers and the run's own folders, and no attachment
    // reached the system's temporary folder or the root. Others write in the temporary folder too: there only the
    // names of the attachments count.
    const QStringList allowed{ListFolder(), Path("servers/"), AddSlash(TempFolder()), UserTempFolder(),
                              UserConfigFolder()};
    // The earlier snapshot covers the temporary folder as well, which does no harm when
    // subtracting. Paths are compared as text, so both walks must start from the same spelling of
    // the folder.
    for (const QString& file : FilesBelow({Path()}) - before) {
        // A plain prefix test. The slash at the end of "servers/" and of the run's temporary
        // folder keeps a neighbour whose name merely begins alike from passing.
        const bool inside =
            std::any_of(allowed.begin(), allowed.end(), [&](const QString& folder) { return file.startsWith(folder); });
        EXPECT_TRUE(inside) << file.toStdString();
    }
    for (const QString& file : FilesBelow({QDir::tempPath()}) - before) {
        const QString name = QFileInfo(file).fileName();
        // Five of the attachment names contain "escaped". The sixth is 5000 times "n" and would be
        // found by its beginning even if it had been shortened. Below the run's own temporary
        // folder these names are permitted.
        EXPECT_FALSE((name.contains("escaped") || name.startsWith("nnnnnnnn")) && !file.startsWith(TempFolder()))
            << file.toStdString();
    }
    // Looks at the root's own entries without descending, as a name with enough "../" steps would
    // end up right there.
    for (const QString& name : QDir::root().entryList())
        EXPECT_FALSE(name.contains("escaped")) << name.toStdString();

    // The account leaves on the server what it could not handle, and deletes what it did: every ordinary mail, and
    // the hostile ones whose subject was a request it could carry out or refuse.
    const QStringList unhandled{"endless-boundary", "nested-multiparts", "nested-messages", "megabyte-header",
                                "huge-message",     "bad-charsets",      "nul-bytes",       "address-condition",
                                "qvn-id",           "qvn-id-empty"};
    const QStringList left = CasesLeft();
    EXPECT_FALSE(left.contains("ordinary")) << left.join(' ').toStdString();
    // Comparing the two answers checks both directions: "qvn-id" must still be there, and
    // "name-dotdot" must be gone.
    for (const HostileCase& hostile : cases)
        EXPECT_EQ(left.contains(QString::fromLatin1(hostile.id)), unhandled.contains(QString::fromLatin1(hostile.id)))
            << hostile.id.data();
}
