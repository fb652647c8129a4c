/*
 * Runs the functions that read, find, move and send mail against a Maildir store in a test folder,
 * and compares what they return with values written out by hand. The fixture builds the folder
 * tree, the settings and the store. Tests then add raw messages to the Inbox or write .eml, .msg,
 * vCard and msmtp files, and pass the results to functions that take the mail program. Behaviour
 * is steered through shared settings instances, so a test sets its switches before the call they
 * should affect. Where a function should speak to the user, the text is announced to the prompts
 * object first.
 */
#include "foundation/errors.h"
#include "foundation/inline_picture_marker.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/mail_program/outlook_folders.h"
#include "mailstore/mail_program/outlook_items.h"
#include "mailstore/mail_store.h"
#include "platform/program_state.h"
#include "tests/support/program_test.h"
#include "tests/support/saved_message_writer.h"
#include "tests/support/scripted_mail_host.h"
#include "tests/support/test_mail_program.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

namespace {

// A message as a desktop mail program saves it: alternative plain and HTML texts, an inline picture by content id
// and an attachment whose name climbs out of the folder.
const QByteArray kSavedEml = "Return-Path: <ann@example.org>\r\n"
                             "From: \"Ann Smith\" <ann@example.org>\r\n"
                             "To: \"'List'\" <list@example.com>, bob@example.net\r\n"
                             "Cc: Carol <carol@example.net>\r\n"
                             "Subject: =?utf-8?q?Gr=C3=BC=C3=9Fe?=\r\n"
                             "Date: Wed, 12 Mar 2025 10:15:00 +0100\r\n"
                             "MIME-Version: 1.0\r\n"
                             "Content-Type: multipart/mixed; boundary=\"M\"\r\n"
                             "\r\n"
                             "--M\r\n"
                             "Content-Type: multipart/related; boundary=\"R\"\r\n"
                             "\r\n"
                             "--R\r\n"
                             "Content-Type: multipart/alternative; boundary=\"A\"\r\n"
                             "\r\n"
                             "--A\r\n"
                             "Content-Type: text/plain; charset=utf-8\r\n"
                             "\r\n"
                             "Hello\r\n"
                             "--A\r\n"
                             "Content-Type: text/html; charset=utf-8\r\n"
                             "\r\n"
                             "<html><body><p>Hello</p><img src=\"cid:logo@example.org\"></body></html>\r\n"
                             "--A--\r\n"
                             "--R\r\n"
                             "Content-Type: image/png; name=\"logo.png\"\r\n"
                             "Content-ID: <logo@example.org>\r\n"
                             "Content-Disposition: inline; filename=\"logo.png\"\r\n"
                             "Content-Transfer-Encoding: base64\r\n"
                             "\r\n"
                             "iVBORw0KGgo=\r\n"
                             "--R--\r\n"
                             "--M\r\n"
                             "Content-Type: text/plain; name=\"x\"\r\n"
                             "Content-Disposition: attachment; filename=\"../x\"\r\n"
                             "\r\n"
                             "dave@example.net wants in\r\n"
                             "--M--\r\n";

/// 2025-03-12 09:15 UTC as a file time.
constexpr quint64 kSubmitTime = (1741770900ULL + 11644473600ULL) * 10000000ULL;

// Holds a program double, a settings object and a store on the same root. The order of setup
// matters: the root is set and the Maildir folders exist before the store is built on them.
class OutlookItemsTest : public ProgramTest {
protected:
    TestMailProgram mail;

    OutlookItemsTest()
    {
        // The root goes into two places: the local settings from which this store is built, and
        // the shared instance. Both must name the same folder, or an item added through the store
        // would not be where code that reads the shared instance looks.
        settings.MailStoreRoot = Path("Mail");
        Instance<TOutlookSettings>().MailStoreRoot = settings.MailStoreRoot;
        // A Maildir consists of the three folders cur, new and tmp. Made directly under the root,
        // they form the Inbox that Add fills.
        QDir().mkpath(Path("Mail/cur"));
        QDir().mkpath(Path("Mail/new"));
        QDir().mkpath(Path("Mail/tmp"));
        store = std::make_unique<MailStore>(settings);
    }

    // Takes a raw message with headers, a blank line and a body, and returns the stored item,
    // which has an entry id and can be passed straight to the functions under test.
    MailItem Add(const QByteArray& message) { return store->Inbox().Items().Add(message, false); }

    // Sets the three switches that decide where a sender address comes from. In these tests an
    // exchange value of 1 swaps a directory address for an internet one and 0 keeps the directory
    // address. The default of -1 is used with messages that carry no directory address.
    void Use(bool extended, int method, int exchange = -1)
    {
        Instance<TOutlookSettings>().SetUseExtendedMAPI(extended);
        Instance<TDebugSettings>().SenderEmailRetrievalMethod = method;
        Instance<TOutlookSettings>().RetrieveExchangeAddresses = qint8(exchange);
    }

    // Writes a .msg file property by property and returns its path. An empty first argument puts a
    // property on the message itself; a storage name puts it on that recipient or attachment. A
    // failed write is recorded with EXPECT because ASSERT returns without a value and cannot be
    // used in a function that returns one.
    QString WriteMsg(const QString& name)
    {
        SavedMessageWriter msg;
        msg.Text({}, 0x0037, "Quarterly news");
        msg.Text({}, 0x0C1A, "Ann Smith");
        msg.Text({}, 0x0C1F, "/O=EXAMPLE/OU=FIRST/CN=RECIPIENTS/CN=ANN");
        msg.Text({}, 0x5D01, "ann@example.org");
        msg.Text({}, 0x1000, "Hello all");
        // The reference cid:pic1 must match the content id given to the second attachment below,
        // or the loader has no file to put in the picture's place.
        msg.Binary({}, 0x1013, "<html><body>Hello <img src=\"cid:pic1\"></body></html>");
        msg.Text({}, 0x007D, "Received: from mx.example.org\r\nSubject: Quarterly news\r\n\r\n");
        // The same instant as the Date header of the .eml sample: 10:15 at +0100 is 09:15 UTC.
        // Both loading tests can therefore expect the same SentOn.
        msg.Fixed({}, 0x0039, 0x0040, kSubmitTime);
        msg.Fixed({}, 0x0017, 0x0003, 2);
        // Matters for the 8-bit name of the second recipient: in Windows code page 1252 the byte
        // 0xFC is "ü", so the name has to be read as "Carol Müller".
        msg.Fixed({}, 0x3FDE, 0x0003, 1252);
        const QString to = "__recip_version1.0_#00000000";
        msg.Text(to, 0x3001, "'List'");
        msg.Text(to, 0x3003, "/O=EXAMPLE/CN=LIST");
        msg.Text(to, 0x39FE, "list@example.com");
        // This value sorts the recipient into a list: 1 lands in ToList, and the 2 on the next
        // recipient lands in CcList.
        msg.Fixed(to, 0x0C15, 0x0003, 1);
        const QString cc = "__recip_version1.0_#00000001";
        // Written as 8-bit text, unlike the other strings. The hex escape ends by itself after
        // \xfc because "l" is not a hex digit; a following letter from a to f would be swallowed
        // into it.
        msg.Text8(cc, 0x3001, "Carol M\xfcller");
        // Already an internet address, so this recipient needs no second address property as the
        // first one does.
        msg.Text(cc, 0x3003, "carol@example.net");
        msg.Fixed(cc, 0x0C15, 0x0003, 2);
        const QString file = "__attach_version1.0_#00000000";
        // The name tries to climb one level up. The loading test expects a file called just "x" in
        // the folder of the other attachments.
        msg.Text(file, 0x3707, "../x");
        msg.Binary(file, 0x3701, "dave@example.net wants in");
        msg.Fixed(file, 0x3705, 0x0003, 1);
        const QString picture = "__attach_version1.0_#00000001";
        msg.Text(picture, 0x3707, "pic.png");
        msg.Text(picture, 0x3712, "pic1");
        msg.Binary(picture, 0x3701, QByteArray("\x89PNG\r\n", 6));
        msg.Fixed(picture, 0x3705, 0x0003, 1);
        // A message attached whole, with a recipient of its own.
        const QString attached = "__attach_version1.0_#00000002";
        // Differs on purpose from the subject of the inner message, "The forwarded note". The
        // saved file is expected to be "Forwarded note.msg", which shows that its name comes from
        // the attachment and not from the inner subject.
        msg.Text(attached, 0x3001, "Forwarded note");
        msg.Fixed(attached, 0x3705, 0x0003, 5);
        // The attached message is a storage nested in the attachment, not a block of bytes. Its
        // properties and its own recipient storage hang below this path, so they do not mix with
        // those of the outer message.
        const QString inner = attached + "/__substg1.0_3701000D";
        msg.Text(inner, 0x0037, "The forwarded note");
        msg.Fixed(inner, 0x0039, 0x0040, kSubmitTime);
        msg.Text(inner + "/__recip_version1.0_#00000000", 0x3003, "bob@example.net");
        const QString path = Path(name);
        EXPECT_TRUE(msg.Write(path));
        return path;
    }

    // Declared before the store, so it is destroyed after it: members go in reverse order, and the
    // store is gone before the settings it was built from.
    TOutlookSettings settings;
    // Held by pointer because it can be built only in the constructor body, once the root is set
    // and the folders exist.
    std::unique_ptr<MailStore> store;
};

// Each row gives the headers of one message, the switches, and the address and name that must come
// out.
TEST_F(OutlookItemsTest, TheSenderFallsBackThroughTheChainThatTheSettingsChoose)
{
    // These two byte arrays must outlive the table, which keeps just the raw pointers from
    // constData().
    const QByteArray exchangeFrom = "From: Ann </O=EXAMPLE/OU=FIRST/CN=RECIPIENTS/CN=ANN>\n"
                                    "Sender: ann@example.org\n";
    const QByteArray exchangeOnly = "From: Ann </O=EXAMPLE/OU=FIRST/CN=RECIPIENTS/CN=ANN>\n";
    const struct {
        const char* headers;
        bool extended;
        int method;
        int exchange;
        const char* address;
        const char* name;
    } cases[] = {
        {"From: Ann <ann@example.org>\nReply-To: Home <ann@home.example>\n", true, 1, -1, "ann@example.org", "Ann"},
        // No From: where a reply goes, then the Sender header, then the Return-Path.
        {"Reply-To: Home <ann@home.example>\nSender: s@example.org\n", true, 1, -1, "ann@home.example", "Home"},
        {"Sender: Secretary <s@example.org>\nReturn-Path: <r@example.org>\n", true, 1, -1, "s@example.org", ""},
        {"Return-Path: <r@example.org>\n", true, 1, -1, "r@example.org", ""},
        // A directory address gives way to the sender's own address, and stays when there is none.
        {exchangeFrom.constData(), true, 1, 1, "ann@example.org", "Ann"},
        {exchangeOnly.constData(), true, 1, 1, "/O=EXAMPLE/OU=FIRST/CN=RECIPIENTS/CN=ANN", "Ann"},
        // Without the extended interface: method 2 always asks the reply, 1 only for a message without a sender.
        {"From: Ann <ann@example.org>\nReply-To: Home <ann@home.example>\n", false, 2, -1, "ann@home.example", "Home"},
        {"From: Ann <ann@example.org>\nReply-To: Home <ann@home.example>\n", false, 1, -1, "ann@example.org", "Ann"},
        {"Reply-To: Home <ann@home.example>\n", false, 1, -1, "ann@home.example", "Home"},
        {"From: Ann <ann@example.org>\n", false, 4, -1, "ann@example.org", "Ann"},
        {"From: \"ann@example.org\" <other@example.org>\n", false, 5, -1, "ann@example.org", "ann@example.org"},
        {"From: \"Ann Smith\" <other@example.org>\n", false, 5, -1, "", "Ann Smith"},
        // A delivery report has no sender.
        {"From: MAILER-DAEMON@example.com\nContent-Type: multipart/report; report-type=delivery-status; "
         "boundary=B\n",
         true, 1, -1, "", ""},
    };
    for (const auto& c : cases) {
        Use(c.extended, c.method, c.exchange);
        // The headers of each row end in a line feed, so the Subject line joins the same header
        // block and the blank line after it starts the body. A row without that final line feed
        // would run its last header into the subject.
        const MailItem item = Add(QByteArray(c.headers) + "Subject: s\n\nbody\n");
        // Declared inside the loop so that both start empty; a value left from the previous row
        // could otherwise hide a call that sets nothing.
        QString address;
        QString name;
        GetOutlookMessageSender(mail.Program, item, address, name);
        EXPECT_EQ(address, c.address) << c.headers << " method " << c.method;
        EXPECT_EQ(name, c.name) << c.headers << " method " << c.method;
    }
}

TEST_F(OutlookItemsTest, TheEleventhFailedSenderRetrievalWarnsOnceInARun)
{
    // Ten failures pass before a prompt is announced, so the warning is due on the eleventh call
    // and not earlier.
    for (int i = 1; i <= 10; ++i)
        WarnSenderRetrievalProblem(mail.Program, "Reply Method");
    // Announced ahead of the call that raises it. One prompt is announced for two further calls:
    // the eleventh shows it and the twelfth must stay quiet.
    prompts.Expect("the Reply Method method is not supported");
    WarnSenderRetrievalProblem(mail.Program, "Reply Method");
    WarnSenderRetrievalProblem(mail.Program, "Reply Method");
}

TEST_F(OutlookItemsTest, RecipientsGoIntoTheirListsWithoutTheQuotesAroundNames)
{
    Use(true, 1);
    const MailItem item = Add(kSavedEml);
    QStringList to;
    QStringList cc;
    // Starts with an old entry to show that the lists are replaced and not appended to. The
    // message has no Bcc header, so the list has to come back empty.
    QStringList bcc{"stale"};
    TSmtpAddress first;
    ProcessOLE(mail.Program, item, &to, &cc, &bcc, first);
    // The header name "'List'" loses its inner single quotes, and a recipient without a name is
    // given as the bare address.
    EXPECT_EQ(to, QStringList({"List <list@example.com>", "bob@example.net"}));
    EXPECT_EQ(cc, QStringList{"Carol <carol@example.net>"});
    EXPECT_TRUE(bcc.isEmpty());
    // The last argument receives the first To recipient, with the address apart from the name.
    EXPECT_EQ(first.Address, "list@example.com");
}

TEST_F(OutlookItemsTest, AttachmentsAreSavedInsideTheGivenFolderWhateverTheSenderCalledThem)
{
    Use(true, 1);
    const MailItem item = Add(kSavedEml);
    const QString folder = Path("attachments");
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList list;
    GetAttachmentsOfMessage(mail.Program, item, list, folder, true);
    // The size is asserted, not just expected, because the entries are indexed below. The picture
    // comes first and the "../x" attachment second, in the order of the message parts.
    ASSERT_EQ(list.size(), 2);
    // An inline picture is listed as a marker that carries its content id along with the file
    // name, so that the HTML can later be matched to the file. CidMarkerFileName gives the path
    // for either kind of entry.
    const CidMarker picture = ParseCidMarker(list[0]);
    EXPECT_TRUE(picture.IsMarker);
    EXPECT_EQ(picture.ContentId, "logo@example.org");
    for (const QString& entry : list) {
        const QString path = CidMarkerFileName(entry);
        // Compares the absolute folder of the saved file, so a name that still held ".." would
        // show up here.
        EXPECT_EQ(QFileInfo(path).absolutePath(), folder) << path.toStdString();
        EXPECT_TRUE(QFileInfo::exists(path));
    }
    // This is where "../x" would have landed if it had been joined to the attachments folder as it
    // stands.
    EXPECT_FALSE(QFileInfo::exists(Path("x")));
    // The same name again gets a free name beside the first.
    QStringList again;
    GetAttachmentsOfMessage(mail.Program, item, again, folder, true);
    EXPECT_NE(CidMarkerFileName(again[1]), CidMarkerFileName(list[1]));

    EXPECT_EQ(GetOutlookAttachmentAsText(item.Attachments()[1], folder), QString());  // "x" is not a text name
    // The first text part is the body and does not count as an attachment, so the notes are at
    // index 0. The name again climbs, this time by two levels, but ends in .txt and is accepted as
    // text.
    const MailItem text = Add("From: a@example.org\nContent-Type: multipart/mixed; boundary=M\n\n--M\n"
                              "Content-Type: text/plain\n\nbody\n--M\nContent-Type: text/plain\n"
                              "Content-Disposition: attachment; filename=\"../../notes.txt\"\n\nthe notes\n--M--\n");
    // Counted before and after because the folder already holds files from the two saves above;
    // reading an attachment as text must leave no extra file behind.
    const int before = int(QDir(folder).entryList(QDir::Files).size());
    EXPECT_EQ(GetOutlookAttachmentAsText(text.Attachments()[0], folder).trimmed(), "the notes");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), before);
}

TEST_F(OutlookItemsTest, AMoveThatFailsReachesTheCallerAndLeavesTheMessage)
{
    Use(true, 1);
    // Not const, unlike in most tests: after the move the same variable is used again and has to
    // refer to the message in its new folder.
    MailItem item = Add(kSavedEml);
    // A file where the destination's Maildir would go.
    WriteFile(Path("Mail/.Done"), "in the way");
    // The lookup may find no folder, since ".Done" is a plain file. The fallback builds the folder
    // object by hand so that the move is attempted and fails on disk.
    const MailFolder done =
        store->TopFolder().FindFolder("Done").value_or(MailFolder(*store, MailFolder::Kind::Sub, {"Done"}));
    EXPECT_THROW(MoveOutlookItem(mail.Program, item, done), EError);
    // The failed move must not have taken the message out of the Inbox; the next move depends on
    // it still being there.
    EXPECT_EQ(store->Inbox().Items().Count(), 1);

    MoveOutlookItem(mail.Program, item, store->GetDefaultFolder(DefaultFolder::SentItems));
    EXPECT_EQ(store->GetDefaultFolder(DefaultFolder::SentItems).Items().Count(), 1);
    // The moved message counts as read.
    EXPECT_FALSE(item.UnRead());

    // With true the message is gone for good: neither Sent Items, where it was, nor Deleted Items
    // holds it afterwards.
    DeleteOutlookItem(mail.Program, item, true);
    EXPECT_EQ(store->GetDefaultFolder(DefaultFolder::SentItems).Items().Count(), 0);
    EXPECT_EQ(store->GetDefaultFolder(DefaultFolder::DeletedItems).Items().Count(), 0);
}

TEST_F(OutlookItemsTest, ItemsAreFoundByEntryIDAndAMissingOneIsReported)
{
    const MailItem item = Add(kSavedEml);
    // The last argument decides whether a missing item is reported to the user. Below, "Cnobody"
    // with false just gives None, while "Mgone" with true also raises the prompt.
    const OutlookItem found = GetItemFromEntryID(GetOutlookAppAndNameSpace(mail.Program), item.EntryID(), true);
    EXPECT_EQ(found.Kind, OutlookItemKind::Mail);
    // Guards the next line, which dereferences the mail item.
    ASSERT_TRUE(found.Mail);
    EXPECT_EQ(found.Mail->Subject(), QString::fromUtf8("Grüße"));

    // The contacts are the cards of the vCard folder.
    WriteFile("contacts/ann.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann\r\nFN:Ann Smith\r\n"
                                  "EMAIL:ann@example.org\r\nEND:VCARD\r\n");
    // KIND:group is what turns a card into a distribution list instead of a contact.
    WriteFile("contacts/club.vcf", "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:club\r\nKIND:group\r\nFN:Club\r\n"
                                   "MEMBER:mailto:ann@example.org\r\nEND:VCARD\r\n");
    Instance<TOutlookSettings>().MailStoreContacts = Path("contacts");
    // A contact's entry id is the letter C followed by the card's identifier, so the card "ann" is
    // "Cann".
    EXPECT_EQ(GetItemFromEntryID(GetOutlookAppAndNameSpace(mail.Program), "Cann", false).Kind,
              OutlookItemKind::Contact);
    EXPECT_EQ(GetItemFromEntryID(GetOutlookAppAndNameSpace(mail.Program), "Cclub", false).Kind,
              OutlookItemKind::DistributionList);
    EXPECT_EQ(GetItemFromEntryID(GetOutlookAppAndNameSpace(mail.Program), "Cnobody", false).Kind,
              OutlookItemKind::None);
    prompts.Expect("It may already have been deleted.");
    EXPECT_EQ(GetItemFromEntryID(GetOutlookAppAndNameSpace(mail.Program), "Mgone", true).Kind, OutlookItemKind::None);
}

TEST_F(OutlookItemsTest, SavedEmlFilesLoadWithTheirPicturesInPlace)
{
    Use(true, 1);
    // The extension is in capitals to check that a message file is recognised whatever the case of
    // its name.
    const QString file = WriteFile("saved.EML", kSavedEml);
    ASSERT_TRUE(IsOutlookMessageFileName(file));
    OutlookMessageFile message;
    ASSERT_TRUE(LoadOutlookMessageFile(mail.Program, file, message));
    EXPECT_EQ(message.SenderAddress, "ann@example.org");
    EXPECT_EQ(message.SenderName, "Ann Smith");
    EXPECT_EQ(message.ToList, QStringList({"List <list@example.com>", "bob@example.net"}));
    EXPECT_EQ(message.CcList, QStringList{"Carol <carol@example.net>"});
    EXPECT_EQ(message.Subject, QString::fromUtf8("Grüße"));
    EXPECT_EQ(message.PlainBody.trimmed(), "Hello");
    EXPECT_TRUE(message.IsHTML);
    ASSERT_EQ(message.Attachments.size(), 2);
    const QString picture = CidMarkerFileName(message.Attachments[0]);
    // The cid: reference of the HTML must have been replaced by the path of the saved picture, the
    // same path that the attachment list gives.
    EXPECT_TRUE(message.HTMLBody.contains("src=\"" + picture + "\"")) << message.HTMLBody.toStdString();
    EXPECT_TRUE(message.Headers.startsWith("Return-Path: <ann@example.org>\r\n"));
    // The expected time is built in UTC and turned into local time, so the check holds in whatever
    // time zone the test runs.
    EXPECT_EQ(message.SentOn, DateTime(QDateTime(QDate(2025, 3, 12), QTime(9, 15), QTimeZone::utc()).toLocalTime()));

    // Loads the same file through the second entry point, which fills a TVtMessage and hands the
    // attachments back separately.
    TVtMessage vt;
    QStringList attachments;
    ASSERT_TRUE(LoadQVNMessageFile(mail.Program, file, vt, attachments));
    EXPECT_TRUE(vt.HTML);
    EXPECT_EQ(vt.PlainTextBody.trimmed(), "Hello");
    EXPECT_EQ(attachments.size(), 2);

    // Without the extended interface message files are not offered; without the store they cannot be opened.
    Use(false, 1);
    // Refused without a prompt, in contrast to the missing store below, where the user is told
    // why.
    EXPECT_FALSE(LoadOutlookMessageFile(mail.Program, file, message));
    Use(true, 1);
    // Changes the shared instance while the fixture's store object keeps its old root, so the
    // failure shows that the loader goes by the current setting.
    Instance<TOutlookSettings>().MailStoreRoot = Path("no store");
    prompts.Expect("Outlook must be installed to open message files.");
    EXPECT_FALSE(LoadOutlookMessageFile(mail.Program, file, message));
}

TEST_F(OutlookItemsTest, SavedMsgFilesLoadWithRecipientsAttachmentsAndHeaders)
{
    Use(true, 1, 1);
    const QString file = WriteMsg("saved.msg");
    OutlookMessageFile message;
    ASSERT_TRUE(LoadOutlookMessageFile(mail.Program, file, message));
    EXPECT_EQ(message.Subject, "Quarterly news");
    EXPECT_EQ(message.SenderName, "Ann Smith");
    // With the exchange setting at 1 the internet address wins over the directory address stored
    // beside it.
    EXPECT_EQ(message.SenderAddress, "ann@example.org");
    EXPECT_EQ(message.ToList, QStringList{"List <list@example.com>"});
    EXPECT_EQ(message.CcList, QStringList{QString::fromUtf8("Carol Müller <carol@example.net>")});
    EXPECT_EQ(message.PlainBody, "Hello all");
    EXPECT_TRUE(message.IsHTML);
    EXPECT_EQ(message.Headers, "Received: from mx.example.org\r\nSubject: Quarterly news\r\n\r\n");
    EXPECT_EQ(message.SentOn, DateTime(QDateTime(QDate(2025, 3, 12), QTime(9, 15), QTimeZone::utc()).toLocalTime()));
    ASSERT_EQ(message.Attachments.size(), 3);
    const QString saved = CidMarkerFileName(message.Attachments[0]);
    const QString folder = QFileInfo(saved).absolutePath();
    EXPECT_EQ(QFileInfo(saved).fileName(), "x");
    // The caller names no folder here; the loader picks one itself, and the picture must be saved
    // in the same one.
    EXPECT_TRUE(folder.contains("~qvn")) << folder.toStdString();
    QFile content(saved);
    ASSERT_TRUE(content.open(QIODevice::ReadOnly));
    EXPECT_EQ(content.readAll(), "dave@example.net wants in");
    const QString picture = CidMarkerFileName(message.Attachments[1]);
    EXPECT_EQ(QFileInfo(picture).absolutePath(), folder);
    EXPECT_TRUE(message.HTMLBody.contains("src=\"" + picture + "\""));
    const QString attached = message.Attachments[2];
    EXPECT_EQ(QFileInfo(attached).fileName(), "Forwarded note.msg");
    // Reads the extracted attachment back as a message file of its own, which proves that subject,
    // time and recipient were carried over from the nested storage.
    const SavedMessage inner = ReadSavedMessageFile(attached);
    EXPECT_EQ(inner.Subject, "The forwarded note");
    EXPECT_EQ(inner.SentOn, message.SentOn);
    ASSERT_EQ(inner.Recipients.size(), 1);
    EXPECT_EQ(inner.Recipients[0].Address, "bob@example.net");

    // With the user's no to Exchange addresses, the directory address stays.
    Use(true, 1, 0);
    // Loads the unchanged file again into the same object; just the exchange setting differs, so
    // the changed sender address must come from it.
    ASSERT_TRUE(LoadOutlookMessageFile(mail.Program, file, message));
    EXPECT_EQ(message.SenderAddress, "/O=EXAMPLE/OU=FIRST/CN=RECIPIENTS/CN=ANN");

    // A damaged file is refused, not half read.
    QFile cut(file);
    // Opened for reading and writing because write-only mode would empty the file first. The
    // beginning must stay intact so that the loader meets a genuine start with the rest cut off.
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    cut.resize(1500);
    // Closed before loading so that the shortened file is what the loader opens.
    cut.close();
    EXPECT_FALSE(LoadOutlookMessageFile(mail.Program, file, message));
}

// Characters that mean something in a pattern or a filter must be matched literally, both in the
// mail search and in the contact lookup.
TEST_F(OutlookItemsTest, SearchTextIsTakenAsData)
{
    // The two subjects are chosen as a pair: as a regular expression "a.b" would match "aXb" as
    // well, so finding just the first shows that the dot is literal.
    Add("From: Ann <ann@example.org>\nSubject: a.b [x]\n\nx\n");
    Add("From: Bob <bob@example.org>\nSubject: aXb\n\nO'Brien said \"hi\"\n");
    const auto subjects = [&](const QString& query) {
        QStringList found;
        for (const MailItem& item : SearchMailStore(*store, query))
            found << item.Subject();
        // Sorted so that the result does not depend on the order in which the store returns
        // messages. "a.b [x]" comes before "aXb" because "." sorts before "X".
        found.sort();
        return found;
    };
    EXPECT_EQ(subjects("\"a.b\""), QStringList{"a.b [x]"});
    EXPECT_EQ(subjects("\"[x]\""), QStringList{"a.b [x]"});
    // The apostrophe must not end the term. One half of the OR matches the body of the second
    // message, the other the sender of the first, so both subjects come back.
    EXPECT_EQ(subjects("\"O'Brien\" OR \"ann@example.org\""), QStringList({"a.b [x]", "aXb"}));
    // As a pattern this would match both messages; as text it occurs in neither.
    EXPECT_TRUE(subjects("\".*\"").isEmpty());

    // A one-word name such as "Ann" is left out of the query, while "Ann Smith" is kept. With no
    // address and just "Ann" nothing remains, and the query is empty.
    const struct {
        const char* address;
        const char* name;
        const char* query;
    } members[] = {{"ann@example.org", "Ann Smith", "\"ann@example.org\" OR \"Ann Smith\""},
                   {"ann@example.org", "Ann", "\"ann@example.org\""},
                   {"", "Ann Smith", "\"Ann Smith\""},
                   {"", "Ann", ""}};
    for (const auto& [address, name, query] : members)
        EXPECT_EQ(MemberSearchQuery(MakeSmtpAddress(address, name)), query) << name;

    // A contact's field is compared with the value as it stands, quotes and brackets included.
    WriteFile("contacts/x.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:x\r\nFN:X\r\n"
                                "EMAIL:x\" OR [Email1Address] <> \"\r\nEND:VCARD\r\n");
    WriteFile("contacts/ann.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann\r\nFN:Ann Smith\r\n"
                                  "EMAIL:ann@example.org\r\nEND:VCARD\r\n");
    EXPECT_EQ(LocateOutlookContactByEmail(Path("contacts"), "x\" OR [Email1Address] <> \""), "Cx");
    EXPECT_EQ(LocateOutlookContactByEmail(Path("contacts"), "ANN@example.org "), "Cann");
    // Pasted into a filter expression, this value would turn it into a condition that is true for
    // any card. Compared as text, it matches no card and gives an empty id.
    EXPECT_EQ(LocateOutlookContactByEmail(Path("contacts"), "\" OR \"\" = \""), "");
    EXPECT_EQ(LocateOutlookContactByField(Path("contacts"), "FullName", "ann smith"), "Cann");
}

TEST_F(OutlookItemsTest, TheOldestVersionTakesOnlyAConvertedBodyWithAPictureAsHTML)
{
    const auto message = [](const char* html) {
        return "From: a@example.org\nSubject: s\nMIME-Version: 1.0\nContent-Type: text/html\n\n" + QByteArray(html);
    };
    const char* converted = "<!-- Converted from text/plain format -->\n<p>Hello</p>";
    const char* picture = "<!-- Converted from text/plain format -->\n<p>Hello <img src=\"x.png\"></p>";
    // The same converted text counts as HTML for 16.0 but not for 9.0. For 9.0 it takes a picture
    // in the body, or the absence of the "Converted from" comment, to make it HTML.
    const struct {
        const char* version;
        const char* html;
        bool isHTML;
    } cases[] = {
        {"16.0", converted, true}, {"9.0", converted, false}, {"9.0", picture, true}, {"9.0", "<p>Hello</p>", true}};
    for (const auto& [version, html, isHTML] : cases) {
        // Set before the body is fetched, since the decision depends on the version the program
        // reports.
        OutlookVersion(mail.Program, version);
        bool found = false;
        QString body;
        GetHTMLBody(mail.Program, Add(message(html)), found, body);
        EXPECT_EQ(found, isHTML) << version << " " << html;
        // The body is filled in even when it is not accepted as HTML, so a caller has to look at
        // the flag and not at whether the text is empty.
        EXPECT_FALSE(body.isEmpty());
    }
}

/// A window of the mail program with the "Send/Receive" command of the older versions.
class CountingExplorer : public OutlookExplorer {
public:
    // Registers both commands with an action that notes its own id. The id is captured by value
    // because the loop variable ends with each round; capturing this ties the actions to this very
    // object, so a copy would still write to the original's list.
    CountingExplorer()
    {
        for (const int id : {kSendReceiveControlId, kSendReceiveAllControlId})
            bars.Add({.Id = id, .Run = [this, id] { executed << id; }});
    }
    bool IsPaneVisible(OutlookPane) const override { return false; }
    void Display() override {}
    void Search(const QString&, int) override {}
    void Activate() override {}
    const OutlookCommandBars& CommandBars() const override { return bars; }

    OutlookCommandBars bars;
    // Ids of the commands run, in order. The test compares the whole list, so a second or a wrong
    // command is noticed as well.
    QList<int> executed;
};

TEST_F(OutlookItemsTest, TheOlderVersionsSendAndReceiveThroughTheCommandOfTheFrontWindow)
{
    CountingExplorer explorer;
    ScriptedMailHost& host = mail.Host;
    // A reference to the host's own pointer: assigning to it changes which window the program
    // finds in front.
    OutlookExplorer*& front = host.Front;
    for (const auto& [version, id] : {std::pair{"9.0", kSendReceiveControlId},
                                      {"10.0", kSendReceiveControlId},
                                      {"11.0", kSendReceiveAllControlId},
                                      {"12.0", kSendReceiveAllControlId}}) {
        OutlookVersion(mail.Program, version);
        // Needed in every round, because the previous one left the explorer in front.
        front = nullptr;
        OutlookDeliverNow(mail.Program);  // no window: nothing runs
        front = &explorer;
        OutlookDeliverNow(mail.Program);
        // One list covers both calls: it would hold two ids if the call without a window had run
        // something too. Versions 9.0 and 10.0 use the first command, 11.0 and 12.0 the second.
        EXPECT_EQ(explorer.executed, QList<int>{id}) << version;
        explorer.executed.clear();
    }
    // The newer versions go through the namespace, whatever the window offers: an empty Outbox sends nothing.
    OutlookVersion(mail.Program, "16.0");
    // The explorer is still in front and still offers both commands, so the empty list shows that
    // they were passed over.
    OutlookDeliverNow(mail.Program);
    EXPECT_TRUE(explorer.executed.isEmpty());
    Instance<TOutlookSettings>().MailStoreRoot = Path("no store");
    EXPECT_THROW(OutlookDeliverNow(mail.Program), EError) << "the store that cannot be reached goes to the caller";
}

TEST_F(OutlookItemsTest, AccountsComeFromTheUsersMsmtpConfiguration)
{
    QStringList names;
    // Asked before the configuration file is written: there are no accounts yet, and an account
    // can still be requested and comes back with default values such as POP port 110.
    EXPECT_FALSE(GetListOfOutlookAccountNames(mail.Program, names));
    EXPECT_EQ(GetOutlookAccount({}, true).Pop.Port, 110);

    const QString file = WriteFile(".msmtprc", "defaults\ntls on\n"
                                               "account work\nhost smtp.example.com\nport 587\nauth on\nuser ann\n"
                                               "password secret\nfrom ann@example.com\n"
                                               "account home\nhost mail.example.org\ntls_starttls off\n"
                                               "from ann@example.org\n"
                                               "account default : home\n");
    // The file holds a password, and msmtp wants such a file to be open to its owner alone.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(GetListOfOutlookAccountNames(mail.Program, names));
    // In the order of the file. The "account default : home" line is an alias and does not appear
    // as an account.
    EXPECT_EQ(names, QStringList({"work", "home"}));
    ASSERT_TRUE(GetListOfOutlookAccounts(mail.Program, names, true));
    // The list passed in already held two names and now has three, so it is refilled, not
    // extended. The entry for the default account is placed first.
    EXPECT_EQ(names, QStringList({"< Default Outlook Account >", "work", "home"}));

    // Account names are matched without regard to case: "Work" finds "work".
    const OutlookAccount work = GetOutlookAccount("Work", true);
    EXPECT_EQ(work.Smtp.Host, "smtp.example.com");
    EXPECT_EQ(work.Smtp.Port, 587);
    // The account itself says nothing about TLS; the value comes from the defaults section at the
    // top of the file.
    EXPECT_TRUE(work.Smtp.UseSSL);
    EXPECT_EQ(work.Smtp.Authentication, SmtpAuthentication::SmtpLogon);
    EXPECT_EQ(work.Smtp.Username, "ann");
    // The password is in the file but is not handed on with the settings.
    EXPECT_TRUE(work.Smtp.Password.isEmpty());
    // The file sets no timeout, so this is the value used when none is given.
    EXPECT_EQ(work.Smtp.TimeOut, 120);
    EXPECT_EQ(work.Sender.Address, "ann@example.com");
    // No name gives the default account; an unknown one is reported and gives the defaults.
    EXPECT_EQ(GetAccountSmtpSettingsFromOutlook({}, true).Host, "mail.example.org");
    prompts.Expect("An error was encountered retrieving the Outlook Account, office");
    EXPECT_TRUE(GetOutlookAccount("office", true).Smtp.Host.isEmpty());

    // Returns the name as the configuration spells it, not as it was typed. An unknown name gives
    // an empty string and, unlike GetOutlookAccount above, no prompt.
    EXPECT_EQ(OutlookAccountNameToSendStamp(mail.Program, "HOME"), "home");
    EXPECT_EQ(OutlookAccountNameToSendStamp(mail.Program, "office"), "");
}

}  // namespace
