#include "foundation/settings/mail_program_settings.h"
#include "mailstore/msmtp_delivery.h"
#include "mailstore/outbox_delivery.h"
#include "mailstore/outbox_maildir.h"
#include "platform/events.h"
#include "tests/support/mail_servers.h"
#include "tests/support/program_test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>

#include <memory>

namespace {

using namespace std::chrono_literals;

QByteArray Message(const char* from, const char* to, const char* subject)
{
    return QByteArray("From: ") + from + "\r\nTo: " + to + "\r\nSubject: " + subject +
           "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nHello from the club.\r\n";
}

class OutboxDeliveryTest : public ProgramTest {
protected:
    void StartServer()
    {
        servers = std::make_unique<MailServers>(Path("servers"), MailServerSet{.Smtp = true});
        ASSERT_TRUE(servers->Error().isEmpty()) << servers->Error().toStdString();
        // The log-on's password is msmtp's alone; the program never reads it.
        const QString configuration = WriteFile(".config/msmtp/config", QString("defaults\n"
                                                                                "host 127.0.0.1\n"
                                                                                "port %1\n"
                                                                                "tls on\n"
                                                                                "tls_trust_file %2\n"
                                                                                "auth on\n"
                                                                                "user list\n"
                                                                                "password secret\n"
                                                                                "account club\n"
                                                                                "from club@example.test\n"
                                                                                "account board : club\n"
                                                                                "from board@example.test\n")
                                                                            .arg(servers->SmtpPort)
                                                                            .arg(servers->CaFile())
                                                                            .toUtf8());
        QFile::setPermissions(configuration, QFile::ReadOwner | QFile::WriteOwner);
        settings.MailStoreRoot = Path("Mail");
        // A Maildir++ root: the Inbox's own folders and one sub-folder.
        for (const char* folder : {"Mail/cur", "Mail/new", "Mail/tmp", "Mail/.Outbox/cur", "Mail/.Outbox/new"})
            ASSERT_TRUE(QDir().mkpath(Path(folder)));
    }

    QString PutInOutbox(const QString& name, const QByteArray& message)
    {
        return WriteFile("Mail/.Outbox/" + name, message);
    }

    TOutlookSettings settings;
    std::unique_ptr<MailServers> servers;
};

TEST_F(OutboxDeliveryTest, SentMessagesAreFiledInSentAndARefusedOneStaysWithMsmtpsWords)
{
    StartServer();
    const QString first = PutInOutbox("new/1700000001.1.host", Message("club@example.test", "ann@example.org", "One"));
    const QString refused =
        PutInOutbox("cur/1700000002.2.host:2,F", Message("club@example.test", "unknown@example.org", "Two"));
    const QString second =
        PutInOutbox("cur/1700000003.3.host:2,", Message("Board <board@example.test>", "bob@example.org", "Three"));
    EXPECT_EQ(OutboxMessageCount(settings), 3);

    QStringList told;
    OutboxRun run = MakeOutboxRun(settings);
    run.OnItem = [&told](const OutboxItemOutcome& item) { told.append(QFileInfo(item.File).fileName()); };
    const QList<OutboxItemOutcome> outcomes = DeliverOutbox(run);

    ASSERT_EQ(outcomes.size(), 3);
    EXPECT_EQ(told, QStringList({"1700000001.1.host", "1700000002.2.host:2,F", "1700000003.3.host:2,"}));
    EXPECT_TRUE(outcomes[0].Delivered);
    EXPECT_EQ(outcomes[0].SentFile, Path("Mail/.Sent/cur/1700000001.1.host:2,S"));
    EXPECT_FALSE(outcomes[1].Delivered);
    EXPECT_THAT(outcomes[1].Message.toStdString(), testing::HasSubstr("550 5.1.1 No such user"));
    EXPECT_TRUE(outcomes[2].Delivered);
    EXPECT_EQ(outcomes[2].Account, "board");
    EXPECT_EQ(outcomes[2].SentFile, Path("Mail/.Sent/cur/1700000003.3.host:2,S"));

    // Each sent one went out through the account of its sender, and lies in Sent as it was written.
    EXPECT_EQ(servers->Envelopes(),
              QStringList({"club@example.test ann@example.org", "board@example.test bob@example.org"}));
    const QStringList stored = servers->StoredMessages();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_THAT(ReadFile(stored[1]).toStdString(), testing::HasSubstr("Subject: Three\nMIME-Version: 1.0\n"));
    EXPECT_EQ(ReadFile(outcomes[2].SentFile), Message("Board <board@example.test>", "bob@example.org", "Three"));
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_FALSE(QFile::exists(second));
    EXPECT_TRUE(QFile::exists(refused));
    EXPECT_EQ(OutboxMessageCount(settings), 1);
}

TEST_F(OutboxDeliveryTest, OneMessageGoesThroughTheAccountNamedForItAndOnlyThatOne)
{
    StartServer();
    const QByteArray board = Message("board@example.test", "ann@example.org", "Board");
    const QString named = PutInOutbox("new/1.1.host", board);
    const QString missing = PutInOutbox("new/2.2.host", board);
    OutboxRun run = MakeOutboxRun(settings);

    run.Account = "Club";
    const OutboxItemOutcome sent = DeliverOutboxMessage(run, named);
    EXPECT_TRUE(sent.Delivered);
    EXPECT_EQ(sent.SentFile, Path("Mail/.Sent/cur/1.1.host:2,S"));
    EXPECT_EQ(servers->Envelopes(), QStringList{"club@example.test ann@example.org"});

    run.Account = "nobody";
    const OutboxItemOutcome refused = DeliverOutboxMessage(run, missing);
    EXPECT_FALSE(refused.Delivered);
    EXPECT_EQ(refused.Message, "The msmtp account nobody is not set up.");
    EXPECT_TRUE(QFile::exists(missing));
    EXPECT_EQ(servers->Envelopes().size(), 1);

    // The walk takes the account of the sender before the one named.
    const QList<OutboxItemOutcome> walked = DeliverOutbox(run);
    ASSERT_EQ(walked.size(), 1);
    EXPECT_EQ(walked[0].Account, "board");
    EXPECT_TRUE(walked[0].Delivered);
}

TEST_F(OutboxDeliveryTest, AServerThatNeverAnswersEndsInTheTimeOut)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    WriteFile(
        ".msmtprc",
        QString("account quiet\nhost 127.0.0.1\nport %1\nfrom club@example.test\n").arg(silent.serverPort()).toUtf8());
    const QString file = WriteFile("message.eml", Message("club@example.test", "ann@example.org", "One"));
    const MsmtpOutcome outcome = DeliverWithMsmtp({.Account = "quiet", .MessageFile = file, .TimeOut = 1s});
    EXPECT_FALSE(outcome.Delivered);
    EXPECT_THAT(outcome.Message.toStdString(), testing::StartsWith("msmtp did not finish within 1 seconds"));
}

TEST_F(OutboxDeliveryTest, FoldersAreFoundInTheLayoutOfTheRootAndFilingKeepsTheNameAndItsFlags)
{
    const struct {
        const char* existing;  ///< A sub-folder that shows the layout.
        const char* made;      ///< Where "Lists/Club" is made.
    } layouts[] = {
        {".Trash", "Mail/.Lists.Club"},
        {"Trash", "Mail/Lists/Club"},
        {nullptr, "Mail/.Lists.Club"},
    };
    for (const auto& [existing, made] : layouts) {
        SCOPED_TRACE(made);
        QDir(Path("Mail")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(Path("Mail/cur")));
        if (existing) {
            ASSERT_TRUE(QDir().mkpath(Path(QString("Mail/") + existing + "/cur")));
        }
        EXPECT_TRUE(OutboxMaildir::FolderPath(Path("Mail"), "Lists/Club").isEmpty());
        EXPECT_EQ(OutboxMaildir::MakeFolder(Path("Mail"), "Lists/Club"), Path(made));
        EXPECT_EQ(OutboxMaildir::FolderPath(Path("Mail"), "Lists/Club"), Path(made));
        EXPECT_TRUE(QFileInfo(Path(made) + "/tmp").isDir());
    }

    const QString sent = OutboxMaildir::MakeFolder(Path("Mail"), "Sent");
    const QString folder = OutboxMaildir::MakeFolder(Path("Mail"), "Outbox");
    WriteFile("Mail/.Outbox/cur/2.host:2,RF", "two");
    WriteFile("Mail/.Outbox/new/1.host", "one");
    WriteFile("Mail/.Outbox/cur/3.host:2,T", "deleted");
    WriteFile("Mail/.Outbox/cur/.hidden", "not a message");
    const QStringList files = OutboxMaildir::MessageFiles(folder);
    EXPECT_EQ(files, QStringList({folder + "/new/1.host", folder + "/cur/2.host:2,RF"}));

    QString error;
    EXPECT_EQ(OutboxMaildir::FileAsSeen(files[1], sent, &error), sent + "/cur/2.host:2,FRS");
    // A file of the same name in Sent is never replaced.
    WriteFile("Mail/.Sent/cur/1.host:2,S", "older");
    EXPECT_TRUE(OutboxMaildir::FileAsSeen(files[0], sent, &error).isEmpty());
    EXPECT_THAT(error.toStdString(), testing::HasSubstr("already holds"));
    EXPECT_EQ(ReadFile(sent + "/cur/1.host:2,S"), "older");
    EXPECT_TRUE(QFile::exists(files[0]));
}

}  // namespace
