// The desktop tools that the mail store stands beside, run for real against the tests' servers: what one side writes
// arrives on the other, in the forms the store has to read and write.

#include "tests/support/desktop_tools.h"
#include "tests/support/mail_servers.h"
#include "tests/support/program_test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QByteArray Message(const QString& id, const QString& subject, const QString& to = "club@example.test")
{
    return QString("From: Ann <ann@example.test>\r\nTo: %1\r\nSubject: %2\r\nMessage-ID: <%3@example.test>\r\n"
                   "Date: Wed, 12 Mar 2025 10:30:00 +0000\r\n\r\nHello.\r\n")
        .arg(to, subject, id)
        .toUtf8();
}

/// The message files below a Maildir folder's cur/ and new/.
QStringList MessageFiles(const QString& folder)
{
    // A folder that does not exist yields an empty list, not an error, so callers check the size
    // before taking an element. Files below tmp/ are left out, since a delivery there is not
    // finished.
    QStringList files;
    for (const char* part : {"/new", "/cur"})
        for (const QFileInfo& file : QDir(folder + part).entryInfoList(QDir::Files))
            files.append(file.filePath());
    return files;
}

// Serves the failure text of a size check, where the subjects tell which message is missing or
// extra.
QStringList Subjects(const QList<ImapServerMessage>& messages)
{
    QStringList subjects;
    for (const ImapServerMessage& message : messages)
        subjects.append(message.Subject);
    return subjects;
}

// Returns void because ASSERT_TRUE needs that. A failure leaves only this function, and the
// calling test runs on. A Maildir folder is complete only with all three directories; one that is
// there already is no failure.
void MakeMaildirFolder(const QString& folder)
{
    for (const char* part : {"/cur", "/new", "/tmp"})
        ASSERT_TRUE(QDir().mkpath(folder + part)) << folder.toStdString();
}

// Each test of this suite runs once per layout, and Folder() is the one place that knows the
// difference, so the test bodies name folders as the server does.
class MbsyncTest : public ProgramTest, public testing::WithParamInterface<Mbsync::Layout> {
protected:
    /// Where a folder such as "Lists/Club" lies below the root in the layout of the run.
    QString Folder(const QString& name) const
    {
        // The empty name stands for the Inbox, which is the root itself in both layouts.
        if (name.isEmpty())
            return root;
        // "Lists/Club" becomes "/.Lists.Club" below the root in the first layout and "/Lists/Club"
        // in the other. The name is copied first because replace() changes the string it is called
        // on.
        return GetParam() == Mbsync::Layout::MaildirPlusPlus ? root + "/." + QString(name).replace('/', '.')
                                                             : root + "/" + name;
    }

    // Only the IMAP server is asked for; the other protocols stay off.
    MailServers servers{Path("servers"), {.Imap = true}};
    const QString root = Path("Mail");
};

// The steps build on each other: a pull fills the disk, the disk is changed by hand, a push
// carries that to the server, a further run must find nothing to do, and a removal on the server
// is pulled at last.
TEST_P(MbsyncTest, ARenamedMovedAndNewFolderReachTheServerAtTheNextRun)
{
    ASSERT_EQ(servers.Error(), "");
    // Two messages arrive unread and one with \Seen, so that both states can be told apart on disk
    // and again on the server.
    ASSERT_TRUE(servers.ImapAppend("INBOX", Message("one", "Subscribe")));
    ASSERT_TRUE(servers.ImapAppend("Lists/Club", Message("two", "Bounce")));
    ASSERT_TRUE(servers.ImapAppend("Lists/Club", Message("three", "Read already"), {"\\Seen"}));
    Mbsync mbsync(servers, root, GetParam());
    const DesktopToolRun first = mbsync.Run(Mbsync::Pull);
    ASSERT_TRUE(first.Ok()) << first.Output.toStdString();

    // The folders lie where the layout puts them, the root being the Inbox, and the server's flags are in the names.
    const QStringList inbox = MessageFiles(Folder(""));
    ASSERT_EQ(inbox.size(), 1) << Folder("").toStdString();
    const QStringList club = MessageFiles(Folder("Lists/Club"));
    ASSERT_EQ(club.size(), 2) << Folder("Lists/Club").toStdString();
    // Maildir puts the flags after ":2,", and S means seen. The pattern accepts S among other
    // capitals, so ":2,FS" matches and ":2,F" does not.
    const QStringList seen = club.filter(QRegularExpression(":2,[A-Z]*S[A-Z]*$"));
    ASSERT_EQ(seen.size(), 1) << club.join(' ').toStdString();
    QFile seenFile(seen.first());
    ASSERT_TRUE(seenFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(seenFile.readAll().contains("Read already"));

    // As a mail program changes a Maildir: the flag by renaming into cur/, a move by renaming into the other folder's
    // cur/ without the sync tool's number, which belongs to the old folder, and a new folder made on disk.
    const QFileInfo unread(inbox.first());
    // Cuts the name at the first colon, which works for a file with flags and for one from new/
    // without them. The sync tool's number stays in the name, since the message stays in its
    // folder.
    const QString unique = unread.fileName().section(':', 0, 0);
    ASSERT_TRUE(QFile::rename(unread.filePath(), Folder("") + "/cur/" + unique + ":2,S"));
    // The class [A-RT-Z] is all capitals but S, so this picks the unread one of the two. With no
    // match value(0) gives an empty string, which the next check catches.
    const QString bounce = club.filter(QRegularExpression(":2,[A-RT-Z]*$")).value(0);
    ASSERT_FALSE(bounce.isEmpty()) << club.join(' ').toStdString();
    // The target has to exist before the rename, because QFile::rename makes no directories.
    MakeMaildirFolder(Folder("Lists/Handled"));
    // A name like "x,U=7:2," becomes "x:2,": the number goes and the flags stay.
    const QString moved = QFileInfo(bounce).fileName().remove(QRegularExpression(",U=[0-9]+"));
    ASSERT_TRUE(QFile::rename(bounce, Folder("Lists/Handled") + "/cur/" + moved));
    // Archive gets no message, which shows that an empty folder reaches the server too.
    MakeMaildirFolder(Folder("Archive"));

    const DesktopToolRun second = mbsync.Run(Mbsync::Push);
    ASSERT_TRUE(second.Ok()) << second.Output.toStdString();
    // A superset is enough, so further folders that the server keeps do not fail the test.
    EXPECT_THAT(servers.ImapFolders(), testing::IsSupersetOf({"INBOX", "Lists/Club", "Lists/Handled", "Archive"}));
    const QList<ImapServerMessage> onServer = servers.ImapMessages();
    ASSERT_EQ(onServer.size(), 3) << Subjects(onServer).join(", ").toStdString();
    // Maps each subject to the folder it must end in and to whether it must be seen there.
    // "Subscribe" was marked on disk, "Read already" on the server, and "Bounce" was moved without
    // being read.
    const QMap<QString, std::pair<QString, bool>> expected{
        {"Subscribe", {"INBOX", true}}, {"Bounce", {"Lists/Handled", false}}, {"Read already", {"Lists/Club", true}}};
    for (const ImapServerMessage& message : onServer) {
        SCOPED_TRACE(message.Subject.toStdString());
        ASSERT_TRUE(expected.contains(message.Subject));
        EXPECT_EQ(message.Folder, expected[message.Subject].first);
        EXPECT_EQ(message.Flags.contains("\\Seen"), expected[message.Subject].second)
            << message.Flags.join(' ').toStdString();
    }
    // The move went as one: the message left its old folder on disk as well, and the next run changes nothing.
    EXPECT_EQ(MessageFiles(Folder("Lists/Club")).size(), 1);
    EXPECT_EQ(MessageFiles(Folder("Lists/Handled")).size(), 1);
    ASSERT_TRUE(mbsync.Run().Ok());
    EXPECT_EQ(servers.ImapMessages().size(), 3);

    // A message that another client removes on the server goes from the Maildir at the next run.
    ASSERT_EQ(servers.ImapDelete("Lists/Club", "<three@example.test>"), 1);
    // "Bounce" left this folder earlier, so removing "Read already" leaves it without messages,
    // while the Inbox keeps its one.
    ASSERT_TRUE(mbsync.Run(Mbsync::Pull).Ok());
    EXPECT_THAT(MessageFiles(Folder("Lists/Club")), testing::IsEmpty());
    EXPECT_EQ(MessageFiles(Folder("")).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Layouts, MbsyncTest,
                         testing::Values(Mbsync::Layout::MaildirPlusPlus, Mbsync::Layout::Verbatim),
                         [](const testing::TestParamInfo<Mbsync::Layout>& layout) {
                             // The text becomes part of the test's name, where GoogleTest takes
                             // only letters, digits and underscores.
                             return layout.param == Mbsync::Layout::MaildirPlusPlus ? "MaildirPlusPlus" : "Verbatim";
                         });

class VdirsyncerTest : public ProgramTest {};

// Two runs, one for each direction: the first brings a card from the server to the disk, the
// second takes a card written on disk to the server.
TEST_F(VdirsyncerTest, AContactWrittenOnEitherSideArrivesOnTheOther)
{
    MailServers servers(Path("servers"), {.CardDav = true});
    ASSERT_EQ(servers.Error(), "");
    // The card has to be on the server before the first run, as that run is what brings it to the
    // folder.
    ASSERT_TRUE(servers.CardDavPut("phone.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:from-the-phone\r\nFN:Ann Phone\r\n"
                                                "EMAIL;TYPE=INTERNET:ann@example.test\r\nEND:VCARD\r\n"));
    const QString folder = Path("Contacts");
    const Vdirsyncer vdirsyncer(servers, folder);
    const DesktopToolRun first = vdirsyncer.Sync();
    ASSERT_TRUE(first.Ok()) << first.Output.toStdString();
    const QFileInfoList cards = QDir(folder).entryInfoList({"*.vcf"}, QDir::Files);
    ASSERT_EQ(cards.size(), 1);
    QFile card(cards.first().filePath());
    ASSERT_TRUE(card.open(QIODevice::ReadOnly));
    const QByteArray text = card.readAll();
    // Only the UID and the address are looked for, so a card whose other lines were rewritten on
    // the way still passes.
    EXPECT_TRUE(text.contains("UID:from-the-phone") && text.contains("ann@example.test")) << text.toStdString();

    QFile written(folder + "/from-the-desk.vcf");
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:from-the-desk\r\nFN:Bob Desk\r\nEMAIL:bob@example.test\r\n"
                  "EMAIL:robert@example.test\r\nEND:VCARD\r\n");
    // Closing writes out what QFile still buffers. Without it the tool could read an empty or cut
    // card.
    written.close();
    const DesktopToolRun second = vdirsyncer.Sync();
    ASSERT_TRUE(second.Ok()) << second.Output.toStdString();
    const QList<CardDavServerContact> contacts = servers.CardDavContacts();
    ASSERT_EQ(contacts.size(), 2);
    // Found by UID, since the order in which the server lists its contacts is not relied on. The
    // check against end() must come before bob is dereferenced.
    const auto bob =
        std::find_if(contacts.begin(), contacts.end(), [](const auto& c) { return c.Uid == "from-the-desk"; });
    ASSERT_NE(bob, contacts.end());
    EXPECT_EQ(bob->Name, "Bob Desk");
    EXPECT_EQ(bob->Emails, QStringList({"bob@example.test", "robert@example.test"}));
}

class MsmtpTest : public ProgramTest {};

// Runs the tool for a delivery through each account, a refused recipient, a server that stays
// silent and a wrong password. The message counts carry over from one part to the next.
TEST_F(MsmtpTest, AMessagePipedToAnAccountArrivesAndARefusedRecipientGivesTheToolsWords)
{
    MailServers servers(Path("servers"), {.Smtp = true, .Smtps = true});
    ASSERT_EQ(servers.Error(), "");
    const QString config = WriteMsmtpConfig(servers, {{.Name = "club"}, {.Name = "club-tls", .Smtps = true}});
    EXPECT_EQ(config, Path(".config/msmtp/config"));
    // The configuration can carry an account's password, so neither the group nor others may read
    // it.
    EXPECT_EQ(QFileInfo(config).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    for (const QString account : {"club", "club-tls"}) {
        SCOPED_TRACE(account.toStdString());
        // Counting before the send lets both rounds share one check, with the total going from 0
        // to 1 and then from 1 to 2.
        const qsizetype before = servers.StoredMessages().size();
        const DesktopToolRun run = RunMsmtp(account, Message(account, "Welcome", "ann@example.test"));
        ASSERT_TRUE(run.Ok()) << run.Output.toStdString();
        ASSERT_EQ(servers.StoredMessages().size(), before + 1);
        QFile stored(servers.StoredMessages().last());
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        // The account's name is also the message's id here, so this shows that the newest stored
        // file belongs to this round.
        EXPECT_TRUE(stored.readAll().contains("Message-ID: <" + account.toUtf8() + "@example.test>"));
        EXPECT_EQ(servers.Envelopes().last(), "list@example.test ann@example.test");
    }
    const QStringList logons = servers.Logons();
    EXPECT_EQ(logons.size(), 2);
    // filter() keeps the entries that match, so equality with the whole list means that each logon
    // was made as "list".
    EXPECT_EQ(logons.filter(QRegularExpression("^[A-Z-]+ list$")), logons);

    const DesktopToolRun refused = RunMsmtp("club", Message("refused", "Welcome", "unknown@example.test"));
    EXPECT_FALSE(refused.Ok());
    // An exit code of -1 is what a stopped tool gives, as the silent server below shows. Another
    // value means the tool ended by itself and reported the refusal.
    EXPECT_NE(refused.ExitCode, -1);
    EXPECT_TRUE(refused.Output.contains("550 5.1.1 No such user")) << refused.Output.toStdString();
    // The two deliveries of the loop are all there is; the refused message was not stored.
    EXPECT_EQ(servers.StoredMessages().size(), 2);

    // A server that never answers does not hold the test up: the tool is stopped at its time-out.
    const DesktopToolRun silent =
        RunMsmtp("club", Message("silent", "Welcome", "silent@example.test"), std::chrono::seconds(2));
    EXPECT_EQ(silent.ExitCode, -1);
    EXPECT_TRUE(silent.Output.contains("did not end in time")) << silent.Output.toStdString();

    // Comes last because it replaces the configuration: from here on "club" has a password that
    // the server rejects, and "club-tls" is no longer written.
    WriteMsmtpConfig(servers, {{.Name = "club", .Password = "wrong"}});
    const DesktopToolRun wrong = RunMsmtp("club", Message("wrong", "Welcome", "ann@example.test"));
    EXPECT_FALSE(wrong.Ok());
    EXPECT_TRUE(wrong.Output.contains("authentication failed")) << wrong.Output.toStdString();
}

}  // namespace
