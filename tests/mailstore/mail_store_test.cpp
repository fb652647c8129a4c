/*
 * Each test builds a Maildir tree on disk, reads or changes it through the store, and compares the
 * outcome with the files themselves. Many run once for each of the two layouts, flat dotted names
 * and nested directories, since folders, IDs and moves must behave alike in both. The fixture's
 * MakeStore() wipes the root, lays out the same folders and opens a new store on them; Deliver()
 * then drops a message in under a name of the test's choosing, because the file name carries the
 * order, the ID and the flags. Other tests change files behind the store's back, as a sync tool
 * would, and expect it to follow. The sample messages at the top supply the headers, bodies and
 * attachments that are checked.
 */
#include "foundation/errors.h"
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/mail_store.h"
#include "tests/support/program_test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

namespace {

// Messages in the forms that sync tools and servers keep them.

const QByteArray kPlain = "Return-Path: <ann@example.org>\n"
                          "Received: from mx.example.org by list.example.com\n"
                          "\tfor <list@example.com>; Wed, 12 Mar 2025 09:00:00 +0000\n"
                          "From: \"Ann Smith\" <ann@example.org>\n"
                          "To: List <list@example.com>, bob@example.net\n"
                          "Cc: Carol <carol@example.net>\n"
                          "Bcc: dave@example.net\n"
                          "Reply-To: Ann at home <ann@home.example>\n"
                          "Subject: subscribe News\n"
                          "Date: Wed, 12 Mar 2025 10:15:00 +0100\n"
                          "X-Priority: 1 (Highest)\n"
                          "MIME-Version: 1.0\n"
                          "Content-Type: text/plain; charset=utf-8\n"
                          "\n"
                          "subscribe News\n"
                          "Reply: not a header\n";

// The subject is an encoded word in UTF-8: =C3=BC is ü and =C3=9F is ß. There is no Date header,
// and the style and script parts must not turn up in the plain text.
const QByteArray kHtmlOnly = "From: bob@example.net\n"
                             "To: list@example.com\n"
                             "Subject: =?utf-8?q?Gr=C3=BC=C3=9Fe?=\n"
                             "Importance: low\n"
                             "Content-Type: text/html; charset=utf-8\n"
                             "\n"
                             "<html><head><style>p {color: red}</style></head>"
                             "<body><p>Hello &amp; welcome</p><p>x &lt; y&nbsp;&#233;</p><script>evil()</script>"
                             "</body></html>\n";

// The returned message is a part of its own, so the report has one attachment that is itself a
// message with a subject and a recipient.
const QByteArray kReport = "From: Mail Delivery System <MAILER-DAEMON@mx.example.com>\n"
                           "To: list@example.com\n"
                           "Subject: Undelivered Mail Returned to Sender\n"
                           "Content-Type: multipart/report; report-type=delivery-status; boundary=\"B\"\n"
                           "\n"
                           "--B\n"
                           "Content-Type: text/plain\n"
                           "\n"
                           "The message could not be delivered.\n"
                           "--B\n"
                           "Content-Type: message/delivery-status\n"
                           "\n"
                           "Final-Recipient: rfc822; gone@example.org\n"
                           "Action: failed\n"
                           "Status: 5.1.1\n"
                           "--B\n"
                           "Content-Type: message/rfc822\n"
                           "\n"
                           "From: list@example.com\n"
                           "To: gone@example.org\n"
                           "Subject: The club news\n"
                           "\n"
                           "News.\n"
                           "--B--\n";

// The three attachments cover a file name that climbs out of its folder, binary data, and a
// forwarded message with no file name.
const QByteArray kWithAttachments = "From: carol@example.net\n"
                                    "To: list@example.com\n"
                                    "Subject: Files\n"
                                    "Content-Type: multipart/mixed; boundary=\"M\"\n"
                                    "\n"
                                    "--M\n"
                                    "Content-Type: text/plain\n"
                                    "\n"
                                    "See the files.\n"
                                    "--M\n"
                                    "Content-Type: text/plain; name=\"notes.txt\"\n"
                                    "Content-Disposition: attachment; filename=\"../../outside.txt\"\n"
                                    "\n"
                                    "dave@example.net wants in\n"
                                    "--M\n"
                                    "Content-Type: application/octet-stream\n"
                                    "Content-Disposition: attachment; filename=\"data.bin\"\n"
                                    "Content-Transfer-Encoding: base64\n"
                                    "\n"
                                    "AAECAw==\n"
                                    "--M\n"
                                    "Content-Type: message/rfc822\n"
                                    "Content-Disposition: attachment\n"
                                    "\n"
                                    "From: erin@example.org\n"
                                    "Subject: Forwarded: join\n"
                                    "\n"
                                    "join\n"
                                    "--M--\n";

// Paths of the same logical folders under one layout, relative to the root.
struct Layout {
    MaildirLayout layout;
    const char* club;  ///< Where "Lists/Club" lies below the root.
    const char* sent;
    const char* trash;
};
// The flat layout keeps every folder directly in the root and writes the levels with dots, while
// the nested one uses a directory for each level.
const Layout kLayouts[] = {{MaildirLayout::MaildirPlusPlus, ".Lists.Club", ".Sent", ".Trash"},
                           {MaildirLayout::Nested, "Lists/Club", "Sent", "Trash"}};

QStringList Names(const QList<MailFolder>& folders)
{
    QStringList names;
    for (const MailFolder& folder : folders)
        names << folder.Name();
    return names;
}

class MailStoreTest : public ProgramTest {
protected:
    QString Root() const { return Path("Mail"); }

    void MakeMaildir(const QString& relative)
    {
        // A failed ASSERT here leaves only this helper; the test that called it goes on.
        for (const char* part : {"cur", "new", "tmp"})
            ASSERT_TRUE(QDir().mkpath(Root() + '/' + relative + '/' + part));
    }

    /// A root with the Inbox, "Sent", "Trash" and "Lists/Club" ("Lists" itself only in the nested layout) and the
    /// sync tool's files beside the messages.
    std::unique_ptr<MailStore> MakeStore(const Layout& layout)
    {
        // Tests that loop over the layouts share one root, so whatever the last round left must go
        // first.
        QDir(Root()).removeRecursively();
        for (const QString& folder : {QString("."), QString(layout.club), QString(layout.sent), QString(layout.trash)})
            MakeMaildir(folder);
        // These files are not mail: they must show up neither as folders nor as messages.
        WriteFile(Root() + "/.uidvalidity", "1\n2\n");
        WriteFile(Root() + "/" + layout.club + "/.mbsyncstate", "FarUidValidity 1\n");
        if (layout.layout == MaildirLayout::MaildirPlusPlus)
            QDir().mkpath(Root() + "/.index/db");  // a hidden folder that holds no mail
        settings.MailStoreRoot = Root();
        return std::make_unique<MailStore>(settings);
    }

    QString Deliver(const QString& folder, const QString& name, const QByteArray& message)
    {
        // Cleaning the path turns "Mail/./new/x" into "Mail/new/x", so the result can be compared
        // directly with an item's FilePath().
        return WriteFile(QDir::cleanPath(Root() + '/' + folder + '/' + name), message);
    }

    TOutlookSettings settings;
};

TEST_F(MailStoreTest, ReadsTheFolderTreeOfBothLayouts)
{
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.club);
        const auto store = MakeStore(layout);
        // The settings name only the root; the store works out the layout from what it finds on
        // disk.
        EXPECT_EQ(store->Layout(), layout.layout);

        const MailFolder top = store->TopFolder();
        // The Inbox comes first and the others follow by name. In the flat layout "Lists" has no
        // directory of its own and is derived from ".Lists.Club"; ".index" holds no mail and is
        // left out.
        EXPECT_EQ(Names(top.Folders()), QStringList({"Inbox", "Lists", "Sent", "Trash"}));
        EXPECT_EQ(top.Folder(1), store->Inbox());
        // Folders count from 1, so with four of them 5 is out of range.
        EXPECT_THROW(top.Folder(5), EError);
        // Folder names are found without regard to case.
        const std::optional<MailFolder> lists = top.FindFolder("lists");
        ASSERT_TRUE(lists);
        EXPECT_EQ(Names(lists->Folders()), QStringList{"Club"});
        const MailFolder club = lists->Folder(1);
        EXPECT_EQ(club.DiskPath(), Root() + '/' + layout.club);
        EXPECT_TRUE(club.Exists());
        EXPECT_EQ(club.PathNames(), QStringList({"Personal Folders", "Lists", "Club"}));
        EXPECT_EQ(club.Parent(), lists);
        EXPECT_EQ(lists->Parent(), top);
        EXPECT_EQ(store->Inbox().Parent(), top);
        EXPECT_FALSE(top.Parent());
        EXPECT_EQ(club.Class(), 2);
        EXPECT_EQ(club.DefaultItemType(), 0);
        EXPECT_EQ(club.StoreID(), store->StoreID());

        // Every folder, the top one included, must be found again from its own ID.
        for (const MailFolder& folder : store->AllFolders() + QList<MailFolder>{top})
            EXPECT_EQ(store->GetFolderFromID(folder.EntryID()), folder) << folder.EntryID();
        EXPECT_THROW(store->GetFolderFromID("FS/Lists/Gone"), EError);
        // The store's own name at the front of a path is optional.
        EXPECT_EQ(store->GetFolderFromPath("Personal Folders//Lists//Club"), club);
        EXPECT_EQ(store->GetFolderFromPath("Lists//Club"), club);
        EXPECT_THROW(store->GetFolderFromPath("Lists//Gone"), EError);

        // The Inbox is the root directory itself, not a folder below it.
        EXPECT_EQ(store->GetDefaultFolder(DefaultFolder::Inbox).DiskPath(), Root());
        EXPECT_EQ(store->GetDefaultFolder(DefaultFolder::SentItems).DiskPath(), Root() + '/' + layout.sent);
        EXPECT_EQ(store->GetDefaultFolder(DefaultFolder::DeletedItems).DiskPath(), Root() + '/' + layout.trash);
        // A mail folder that is not on disk is still returned and says so through Exists(),
        // whereas asking for Contacts throws.
        EXPECT_FALSE(store->GetDefaultFolder(DefaultFolder::Drafts).Exists());
        EXPECT_THROW(store->GetDefaultFolder(DefaultFolder::Contacts), EError);
    }
}

TEST_F(MailStoreTest, AFolderIDLeadsToNoFolderOutsideTheRoot)
{
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.club);
        const auto store = MakeStore(layout);
        // A Maildir beside the root, with a message in it.
        for (const char* part : {"cur", "new", "tmp"})
            ASSERT_TRUE(QDir().mkpath(Path("Elsewhere/") + part));
        // The target is a proper Maildir with a message in it, so a mere check that the folder
        // exists would accept it.
        WriteFile(Path("Elsewhere/cur/1741680000.M1P1.host:2,S"), "Subject: Private\n\nNot the store's\n");
        // The IDs step up at once, after a real folder, after a "." and with nothing behind, and
        // the last one names no folder. All must be refused in both layouts.
        for (const char* id : {"FS/../Elsewhere", "FS/Lists/../../Elsewhere", "FS/./../Elsewhere", "FS/..", "FS/"})
            EXPECT_THROW(store->GetFolderFromID(id), EError) << id;
        // A genuine ID still works, which shows that the refusals come from the path and not from
        // a store that answers nothing.
        EXPECT_EQ(store->GetFolderFromID(store->TopFolder().FindFolder("Lists")->Folder(1).EntryID()).Name(), "Club");
    }
}

TEST_F(MailStoreTest, SpecialFoldersMayLieDeeperAsTheServerNamesThem)
{
    // This is set before MakeStore() hands the settings to the store. The slash separates levels,
    // so in the flat layout the folder is ".[Mail].Sent Mail".
    settings.MailStoreSent = "[Mail]/Sent Mail";
    const auto store = MakeStore(kLayouts[0]);
    MakeMaildir(".[Mail].Sent Mail");
    const MailFolder sent = store->GetDefaultFolder(DefaultFolder::SentItems);
    EXPECT_TRUE(sent.Exists());
    EXPECT_EQ(sent.Name(), "Sent Mail");
    EXPECT_EQ(store->GetFolderFromPath("[Mail]//Sent Mail"), sent);
}

TEST_F(MailStoreTest, ReadsMessagesAsToolsWriteThem)
{
    const auto store = MakeStore(kLayouts[0]);
    // The letters after ":2," are the flags, and S means seen. The three names give a read
    // message, a new one, and one in "cur" that has no S and so is unread.
    Deliver(".", "cur/1741770000.111_1.host,U=7:2,S", kPlain);
    Deliver(".", "new/1741770100.M5P77.host,S=512,W=530", kHtmlOnly);
    Deliver(".", "cur/1741770200.222_2.host,U=9:2,", kReport);

    const MailFolder inbox = store->Inbox();
    // Both the message in "new" and the one in "cur" without S count as unread.
    EXPECT_EQ(inbox.UnReadItemCount(), 2);
    const MailItems items = inbox.Items();
    ASSERT_EQ(items.Count(), 3);

    const MailItem plain = items.Item(1);
    EXPECT_FALSE(plain.UnRead());
    // The ID is "M" and the file name up to the first comma or colon, so ",U=7:2,S" is not part of
    // it.
    EXPECT_EQ(plain.EntryID(), "M1741770000.111_1.host");
    EXPECT_EQ(plain.Class(), MailItemClass::Mail);
    EXPECT_EQ(plain.Subject(), "subscribe News");
    EXPECT_EQ(plain.SenderName(), "Ann Smith");
    EXPECT_EQ(plain.SenderEmailAddress(), "ann@example.org");
    EXPECT_EQ(plain.Importance(), MailImportance::High);
    // 10:15 at +0100 is 09:15 UTC. Converting that to local time keeps the test independent of the
    // machine's time zone.
    EXPECT_EQ(plain.SentOn(), DateTime(QDateTime(QDate(2025, 3, 12), QTime(9, 15), Qt::UTC).toLocalTime()));
    EXPECT_EQ(plain.BodyFormat(), MailBodyFormat::Plain);
    // The last line looks like a header but stands after the blank line, so it belongs to the
    // body.
    EXPECT_EQ(plain.Body(), "subscribe News\nReply: not a header\n");
    EXPECT_EQ(plain.HTMLBody(), "");
    QStringList recipients;
    // The number is the recipient type: 1 for To, 2 for Cc, 3 for Bcc. A recipient without a name
    // leaves two spaces before the address.
    for (const MailRecipient& recipient : plain.Recipients())
        recipients << QString("%1 %2 <%3>").arg(int(recipient.Type)).arg(recipient.Name, recipient.Address);
    EXPECT_EQ(recipients, QStringList({"1 List <list@example.com>", "1  <bob@example.net>",
                                       "2 Carol <carol@example.net>", "3  <dave@example.net>"}));
    ASSERT_EQ(plain.ReplyRecipients().size(), 1);
    EXPECT_EQ(plain.ReplyRecipients()[0].Address, "ann@home.example");
    const QString headers = plain.TransportMessageHeaders();
    // The file has bare line feeds, but the header text is given with CRLF; the tab of a folded
    // line stays.
    EXPECT_TRUE(headers.startsWith("Return-Path: <ann@example.org>\r\nReceived: from mx.example.org"));
    EXPECT_TRUE(headers.contains("\r\n\tfor <list@example.com>"));
    EXPECT_TRUE(headers.endsWith("Content-Type: text/plain; charset=utf-8\r\n\r\n"));
    EXPECT_FALSE(headers.contains("Reply: not a header"));
    EXPECT_TRUE(plain.Attachments().isEmpty());

    const MailItem html = items.Item(2);
    EXPECT_TRUE(html.UnRead());
    EXPECT_EQ(html.EntryID(), "M1741770100.M5P77.host");
    EXPECT_EQ(html.Subject(), "Grüße");
    EXPECT_EQ(html.Importance(), MailImportance::Low);
    // A missing Date header gives a zero time, not the time of the file or of arrival.
    EXPECT_TRUE(html.SentOn().IsZero());
    EXPECT_EQ(html.BodyFormat(), MailBodyFormat::Html);
    EXPECT_TRUE(html.HTMLBody().contains("<p>Hello &amp; welcome</p>"));
    // The plain text is derived from the HTML: entities are decoded, a paragraph end becomes a
    // line break, and the contents of style and script are dropped.
    EXPECT_EQ(html.Body(), "Hello & welcome\r\nx < y é");

    const MailItem report = items.Item(3);
    EXPECT_TRUE(report.UnRead());
    EXPECT_EQ(report.Class(), MailItemClass::Report);
    EXPECT_EQ(report.Importance(), MailImportance::Normal);
    const QList<MailAttachment> returned = report.Attachments();
    // The explanation and the delivery status are not attachments; only the returned message is.
    ASSERT_EQ(returned.size(), 1);
    EXPECT_EQ(returned[0].Type(), MailAttachmentType::EmbeddedItem);
    // The part has no file name, so one is made from the subject of the message inside it.
    EXPECT_EQ(returned[0].FileName(), "The club news.eml");
    ASSERT_TRUE(returned[0].Message());
    // value(0) gives an empty recipient if the list is empty, so a failure shows up as a mismatch
    // and not as a crash.
    EXPECT_EQ(returned[0].Message()->Recipients().value(0).Address, "gone@example.org");
    // An embedded message has no file of its own in the store: its ID is empty, and deleting it
    // throws.
    EXPECT_TRUE(returned[0].Message()->EntryID().isEmpty());
    EXPECT_THROW(returned[0].Message()->Delete(), EError);

    const QString saved = Path("saved.eml");
    report.SaveAs(saved);
    // Saving writes the message byte for byte, without changing the line ends.
    EXPECT_EQ(ReadFile(saved), kReport);
}

TEST_F(MailStoreTest, MessagesOfOneSecondKeepTheOrderOfArrival)
{
    // Neither this program's names (microseconds, then a counter) nor a sync tool's (a counter after "_") pad their
    // numbers to one width.
    const auto store = MakeStore(kLayouts[0]);
    // The files are written out of order and mixed between "new" and "cur", so neither the time of
    // writing nor the folder can produce the expected order.
    Deliver(".", "new/1741770000.M999000P7Q1.host", kPlain);
    Deliver(".", "cur/1741770000.M12000P7Q2.host:2,S", kPlain);
    Deliver(".", "new/1741770000.M12000P7Q10.host", kPlain);
    Deliver(".", "cur/1741770000.9_10.host,U=3:2,", kPlain);
    Deliver(".", "cur/1741770000.9_9.host,U=2:2,", kPlain);
    Deliver(".", "new/1741769999.M999999P7Q99.host", kPlain);
    const MailItems items = store->Inbox().Items();
    QStringList order;
    for (int i = 1; i <= items.Count(); ++i)
        order << items.Item(i).EntryID();
    // The second decides first, so 1741769999 leads despite its high microseconds. After that
    // numbers are compared as numbers: "9_9" comes before "9_10" and "Q2" before "Q10", which
    // plain text comparison would turn round.
    EXPECT_EQ(order, QStringList({"M1741769999.M999999P7Q99.host", "M1741770000.9_9.host", "M1741770000.9_10.host",
                                  "M1741770000.M12000P7Q2.host", "M1741770000.M12000P7Q10.host",
                                  "M1741770000.M999000P7Q1.host"}));
}

TEST_F(MailStoreTest, ANameWithOtherDigitsKeepsItsPlaceWhenItsMessageIsRead)
{
    // Only ASCII digits count as numbers: another script's digit is a letter like any other, so that every name has
    // one place in the order whatever the others are, and reading a message ("new/" to "cur/") does not move it.
    const QStringList names{"1741770000.x10.host", "1741770000.xa.host", QString::fromUtf8("1741770000.x\u0663.host")};
    // Only the third message differs between the two rounds: it lies in "new" at first, then in
    // "cur" with a flag.
    for (const bool read : {false, true}) {
        const auto store = MakeStore(kLayouts[0]);
        for (qsizetype i = 0; i < names.size(); ++i)
            Deliver(".", read && i == 2 ? "cur/" + names[i] + ":2,S" : "new/" + names[i],
                    "Subject: " + QByteArray::number(i) + "\n\nHello.\n");
        const MailItems items = store->Inbox().Items();
        QStringList order;
        for (int i = 1; i <= items.Count(); ++i)
            order << items.Item(i).Subject();
        // If the foreign digit counted as the number 3, its message would come before "x10" and
        // the order would change.
        EXPECT_EQ(order, QStringList({"0", "1", "2"})) << read;
    }
}

TEST_F(MailStoreTest, AttachmentsAreSavedInsideTheGivenFolderUnderSafeNames)
{
    const auto store = MakeStore(kLayouts[1]);
    Deliver("Lists/Club", "cur/1741770000.1_1.host,U=1:2,S", kWithAttachments);
    const QList<MailAttachment> attachments = store->GetFolderFromPath("Lists//Club").Items().Item(1).Attachments();
    ASSERT_EQ(attachments.size(), 3);

    const MailAttachment& text = attachments[0];
    // Only the last part of "../../outside.txt" is kept as the name.
    EXPECT_EQ(text.FileName(), "outside.txt");
    EXPECT_EQ(text.Type(), MailAttachmentType::ByValue);
    // The line break before a boundary belongs to the boundary, so the text ends without one.
    EXPECT_EQ(text.Text(), "dave@example.net wants in");
    EXPECT_TRUE(attachments[1].Text().isEmpty());
    // The length is passed because the data starts with a zero byte, which would otherwise end the
    // string at once.
    EXPECT_EQ(attachments[1].Data(), QByteArray("\x00\x01\x02\x03", 4));
    // The name comes from the subject "Forwarded: join"; the colon is dropped and ".eml" added.
    EXPECT_EQ(attachments[2].FileName(), "Forwarded join.eml");
    EXPECT_EQ(attachments[2].Message()->SenderEmailAddress(), "erin@example.org");
    EXPECT_TRUE(attachments[2].Text().isEmpty());

    const QString folder = Path("attachments/run");
    QDir().mkpath(folder);
    // Saving the same attachment twice must give two files, the second under another name, and not
    // overwrite the first.
    const QString first = text.SaveAsFile(folder);
    const QString second = text.SaveAsFile(folder);
    // The canonical path is used because the scratch folder may itself be reached through a link.
    EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(folder).canonicalFilePath());
    EXPECT_EQ(QFileInfo(second).absolutePath(), QFileInfo(folder).canonicalFilePath());
    EXPECT_NE(first, second);
    EXPECT_EQ(ReadFile(first), "dave@example.net wants in");
    // These are the places that one and two steps up from "attachments/run" would lead to.
    EXPECT_FALSE(QFileInfo::exists(Path("outside.txt")));
    EXPECT_FALSE(QFileInfo::exists(Path("attachments/outside.txt")));
    // The target folder has to exist already; saving does not create it.
    EXPECT_THROW(text.SaveAsFile(Path("no such folder")), EError);
}

TEST_F(MailStoreTest, EntryIDsSurviveFlagChangesMovesAndTheTrash)
{
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.club);
        const auto store = MakeStore(layout);
        const QString original = Deliver(".", "cur/1741770000.111_1.host,U=7:2,S", kPlain);
        Deliver(".", "new/1741770100.M5P77.host", kHtmlOnly);
        const QString entryID = "M1741770000.111_1.host";

        MailItem item = store->GetItemFromID(entryID);
        // Marking as unread renames the file from ":2,S" to ":2,". The content stays the same, and
        // the item follows its file to the new name.
        item.SetUnRead(true);
        EXPECT_TRUE(item.UnRead());
        EXPECT_FALSE(QFileInfo::exists(original));
        EXPECT_EQ(item.FilePath(), Root() + "/cur/1741770000.111_1.host,U=7:2,");
        EXPECT_EQ(ReadFile(item.FilePath()), kPlain);
        EXPECT_EQ(store->GetItemFromID(entryID).FilePath(), item.FilePath());

        // A message read for the first time leaves "new/".
        MailItem fresh = store->GetItemFromID("M1741770100.M5P77.host");
        fresh.SetUnRead(false);
        // The file moves to "cur" and gains ":2,S", since a name in "new" carried no flags.
        EXPECT_EQ(fresh.FilePath(), Root() + "/cur/1741770100.M5P77.host:2,S");
        // The first message was just marked unread and the second read, which leaves one.
        EXPECT_EQ(store->Inbox().UnReadItemCount(), 1);

        // The sync tool flags it on the server's word: the index follows.
        const QString flagged = Root() + "/cur/1741770000.111_1.host,U=7:2,F";
        ASSERT_TRUE(QFile::rename(item.FilePath(), flagged));
        EXPECT_EQ(store->GetItemFromID(entryID).FilePath(), flagged);
        // The item was fetched before the rename, yet it looks its file up again and reports the
        // new flag.
        EXPECT_EQ(item.Flags(), "F");

        const MailFolder club = store->GetFolderFromPath("Lists//Club");
        // The move drops ",U=7" and keeps the flag F. That number is a UID, which holds only
        // within one mailbox, so it must not travel to another folder.
        const MailItem moved = item.Move(club);
        EXPECT_EQ(moved.EntryID(), entryID);
        EXPECT_EQ(moved.FilePath(), club.DiskPath() + "/cur/1741770000.111_1.host:2,F");
        EXPECT_EQ(store->GetItemFromID(entryID).Parent(), club);
        EXPECT_EQ(club.Items().Count(), 1);
        EXPECT_EQ(store->Inbox().Items().Count(), 1);

        // The item fetched before the move still finds the message in its new folder. This first
        // deletion only moves it to the trash, with its ID unchanged.
        item.Delete();
        const MailFolder trash = store->GetDefaultFolder(DefaultFolder::DeletedItems);
        EXPECT_EQ(store->GetItemFromID(entryID).Parent(), trash);
        EXPECT_EQ(ReadFile(store->GetItemFromID(entryID).FilePath()), kPlain);
        // Deleting from the trash is final, and the ID then leads nowhere.
        store->GetItemFromID(entryID).Delete();
        EXPECT_EQ(trash.Items().Count(), 0);
        EXPECT_THROW(store->GetItemFromID(entryID), EError);
    }
}

TEST_F(MailStoreTest, AVanishedMessageRaisesTheIndexErrorAndAMovedFlagIsFollowed)
{
    const auto store = MakeStore(kLayouts[0]);
    const QString first = Deliver(".", "cur/1741770000.1_1.host,U=1:2,", kPlain);
    const QString second = Deliver(".", "cur/1741770001.2_1.host,U=2:2,", kPlain);
    const QString third = Deliver(".", "new/1741770002.3_1.host", kPlain);
    // The list and the held item are taken before the files change, as by a caller in the middle
    // of a loop.
    const MailItems items = store->Inbox().Items();
    const MailItem held = items.Item(1);

    ASSERT_TRUE(QFile::remove(second));
    ASSERT_TRUE(QFile::remove(first));
    // This is what another mail reader does when it opens a new message: the file changes both
    // folder and name, but the ID stays.
    ASSERT_TRUE(QFile::rename(third, Root() + "/cur/1741770002.3_1.host:2,S"));

    // Checks the wording and not just the type: the message must contain "index" in some case. A
    // call that does not throw counts as false.
    const auto indexError = [](const auto& call) {
        try {
            call();
        } catch (const EError& error) {
            return error.Message().toUpper().contains("INDEX");
        }
        return false;
    };
    // A vanished message, a position past the end and a held item without a file must all raise
    // the same kind of error.
    EXPECT_TRUE(indexError([&] { items.Item(2); }));
    EXPECT_TRUE(indexError([&] { items.Item(4); }));
    EXPECT_TRUE(indexError([&] { (void)held.Subject(); }));
    // Positions do not move up when earlier messages vanish, so the third is still Item(3) and is
    // found under its new name.
    EXPECT_FALSE(items.Item(3).UnRead());
    EXPECT_EQ(items.Item(3).Subject(), "subscribe News");
    EXPECT_THROW(store->GetItemFromID("M1741770000.1_1.host"), EError);
}

TEST_F(MailStoreTest, AFailedMoveReachesTheCallerAndLeavesTheMessage)
{
    const auto store = MakeStore(kLayouts[0]);
    const QString file = Deliver(".", "cur/1741770000.1_1.host,U=1:2,S", kPlain);
    // A plain file under the folder's name prevents the directory from being made, so the move has
    // to fail.
    WriteFile(Root() + "/.Blocked", "a file where the folder would be");
    MailItem item = store->Inbox().Items().Item(1);
    // The folder object is built by hand, since the store has no such folder to return.
    EXPECT_THROW(item.Move(MailFolder(*store, MailFolder::Kind::Sub, {"Blocked"})), EError);
    // The top folder only holds other folders and takes no messages.
    EXPECT_THROW(item.Move(store->TopFolder()), EError);
    EXPECT_TRUE(QFileInfo::exists(file));
    // After both failures the item still points to its untouched file and can be used again.
    EXPECT_EQ(item.FilePath(), file);
    // Moving a message to the folder it is already in is no error.
    EXPECT_NO_THROW(item.Move(store->Inbox()));
}

TEST_F(MailStoreTest, AddMakesRealMaildirsInTheStoresLayoutAndWritesThroughTmp)
{
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.club);
        const auto store = MakeStore(layout);
        const MailFolder top = store->TopFolder();
        const MailFolder lists = *top.FindFolder("Lists");
        // In the flat layout the parent "Lists" has no directory, yet a folder can be added below
        // it.
        const MailFolder added = lists.AddFolder("Archive");
        const QString expected = layout.layout == MaildirLayout::MaildirPlusPlus ? "/.Lists.Archive" : "/Lists/Archive";
        EXPECT_EQ(added.DiskPath(), Root() + expected);
        for (const char* part : {"/cur", "/new", "/tmp"})
            EXPECT_TRUE(QFileInfo(Root() + expected + part).isDir()) << part;
        EXPECT_EQ(Names(lists.Folders()), QStringList({"Archive", "Club"}));
        EXPECT_EQ(store->GetFolderFromID(added.EntryID()), added);

        // Some names are refused in one layout only: a dot would split "a.b" into two levels in
        // the flat one, and "cur" would clash with a Maildir's own part in the nested one.
        // "archive" clashes with the folder just added, as case does not matter.
        const QStringList refused = {"",
                                     " padded",
                                     "..",
                                     ".hidden",
                                     "a/b",
                                     "Line\nbreak",
                                     layout.layout == MaildirLayout::MaildirPlusPlus ? "a.b" : "cur",
                                     "archive"};
        for (const QString& name : refused)
            EXPECT_THROW(lists.AddFolder(name), EError) << name;
        // The Inbox takes no folders below it.
        EXPECT_THROW(store->Inbox().AddFolder("Below"), EError);

        // The flag decides the place: a read message goes to "cur" with ":2,S", an unread one to
        // "new".
        const MailItem read = added.Items().Add(kPlain, true);
        const MailItem unread = added.Items().Add(kHtmlOnly, false);
        EXPECT_TRUE(QFileInfo(read.FilePath()).absolutePath().endsWith("/cur"));
        EXPECT_TRUE(read.FilePath().endsWith(":2,S"));
        EXPECT_TRUE(QFileInfo(unread.FilePath()).absolutePath().endsWith("/new"));
        EXPECT_NE(read.EntryID(), unread.EntryID());
        EXPECT_EQ(ReadFile(read.FilePath()), kPlain);
        // Messages are written in "tmp" first and then moved into place, so nothing may be left
        // behind there.
        EXPECT_TRUE(QDir(added.DiskPath() + "/tmp").isEmpty());
        EXPECT_EQ(added.Items().Count(), 2);
        EXPECT_EQ(added.UnReadItemCount(), 1);
        EXPECT_EQ(store->GetItemFromID(unread.EntryID()).Subject(), "Grüße");
    }
}

TEST_F(MailStoreTest, AnEmptyRootBecomesAMaildirPlusPlusStoreOnTheFirstFolder)
{
    settings.MailStoreRoot = Root();
    // Nothing has been created below the root at this point, and opening the store must not fail
    // on that.
    const MailStore store(settings);
    // The Inbox is listed even though it has no files yet.
    EXPECT_EQ(Names(store.TopFolder().Folders()), QStringList{"Inbox"});
    EXPECT_EQ(store.Inbox().Items().Count(), 0);
    store.TopFolder().AddFolder("Lists");
    // With no folders to judge by, the store picks the flat layout, as the leading dot shows.
    EXPECT_TRUE(QFileInfo(Root() + "/.Lists/cur").isDir());
    EXPECT_TRUE(QFileInfo(Root() + "/cur").isDir());
    // This empty marker file is how Maildir++ tells a subfolder from a main Maildir.
    EXPECT_TRUE(QFileInfo::exists(Root() + "/.Lists/maildirfolder"));
    EXPECT_EQ(Names(store.TopFolder().Folders()), QStringList({"Inbox", "Lists"}));
}

TEST_F(MailStoreTest, FoldersMadeRemovedOrRenamedOutsideAreSeenAtTheNextLook)
{
    // The root just changed, as after a sync run, or long unchanged, so that its listing is kept between looks.
    for (const bool settled : {false, true}) {
        SCOPED_TRACE(settled ? "settled root" : "fresh root");
        const auto store = MakeStore(kLayouts[0]);
        const MailFolder top = store->TopFolder();
        // Sets the root's times back an hour, so that it looks long unchanged. It has to be
        // repeated after each step because adding or removing a folder updates the time again. In
        // the fresh round it does nothing.
        const auto settle = [&] {
            if (!settled)
                return;
            const timespec anHourAgo{time(nullptr) - 3600, 0};
            const timespec times[2] = {anHourAgo, anHourAgo};
            ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(Root()).constData(), times, 0), 0);
        };
        settle();
        EXPECT_EQ(Names(top.Folders()), QStringList({"Inbox", "Lists", "Sent", "Trash"}));
        // Inbox, Lists, Club, Sent and Trash make five; the top folder is not counted.
        EXPECT_EQ(store->AllFolders().size(), 5);

        MakeMaildir(".Lists.News");
        // There is no call to settle() between the change and this look, so the root's new time is
        // there to be noticed.
        EXPECT_EQ(Names(top.FindFolder("Lists")->Folders()), QStringList({"Club", "News"}));
        settle();
        EXPECT_EQ(store->AllFolders().size(), 6);
        ASSERT_TRUE(QDir(Root() + "/.Trash").removeRecursively());
        EXPECT_EQ(Names(top.Folders()), QStringList({"Inbox", "Lists", "Sent"}));
        settle();
        // This call makes the store read the settled root once more, so that the rename below is
        // checked against a kept listing.
        store->AllFolders();
        ASSERT_TRUE(QDir(Root()).rename(".Sent", ".Outgoing"));  // the root's link count stays
        EXPECT_EQ(Names(top.Folders()), QStringList({"Inbox", "Lists", "Outgoing"}));
        EXPECT_EQ(store->GetFolderFromPath("Lists//News").DiskPath(), Root() + "/.Lists.News");
    }
}

TEST_F(MailStoreTest, FindComparesTheValueAsData)
{
    const auto store = MakeStore(kLayouts[0]);
    // The subject holds the quotes, brackets and operators of a filter expression, which must be
    // matched as plain text.
    QByteArray tricky = kPlain;
    tricky.replace("Subject: subscribe News", "Subject: Re: \"x\" ] OR [Subject] = \"");
    Deliver(".", "cur/1741770000.1_1.host:2,S", kPlain);
    Deliver(".", "cur/1741770001.2_1.host:2,S", tricky);
    const MailItems items = store->Inbox().Items();

    // Field names and values ignore case. The third row would match everything if it were read as
    // an expression, and "*" is no wildcard, so both find nothing. Both messages have the same
    // sender address, and the first one is returned.
    const struct {
        const char* field;
        const char* value;
        const char* found;  ///< The EntryID; empty for none.
    } cases[] = {
        {"Subject", "Re: \"x\" ] OR [Subject] = \"", "M1741770001.2_1.host"},
        {"subject", "SUBSCRIBE NEWS", "M1741770000.1_1.host"},
        {"Subject", "\" OR \"\" = \"", ""},
        {"SenderEmailAddress", "ann@example.org", "M1741770000.1_1.host"},
        {"EntryID", "M1741770001.2_1.host", "M1741770001.2_1.host"},
        {"SenderName", "*", ""},
    };
    for (const auto& [field, value, found] : cases) {
        const std::optional<MailItem> item = items.Find(field, value);
        EXPECT_EQ(item ? item->EntryID() : QString(), found) << field << " " << value;
    }
    // The field must be one that Find() knows; anything else throws, even when it contains a valid
    // name.
    EXPECT_THROW(items.Find("[Subject] = 'x' OR [Body]", "x"), EError);
}

TEST_F(MailStoreTest, ALinkToAFolderAboveEndsTheWalkOfTheTree)
{
    const auto store = MakeStore(kLayouts[1]);
    Deliver("Lists/Club", "cur/1741770000.1_1.host:2,S", kPlain);
    // The link leads from the deepest folder back to the root, so a walk that followed it blindly
    // would go round without end.
    ASSERT_TRUE(QFile::link(Root(), Root() + "/Lists/Club/Loop"));
    // The message is also reachable through the loop, but its parent must be the real folder.
    EXPECT_EQ(store->GetItemFromID("M1741770000.1_1.host").Parent(), store->GetFolderFromPath("Lists//Club"));
    // The limit is only a generous bound; what matters is that the walk ends.
    EXPECT_LT(store->AllFolders().size(), 200);
}

}  // namespace
