/*
 * Checks how mail fetched from a POP3 server becomes requests, bounce counts, forwards and stored
 * parts. The fixture starts a local server with messages in its mailbox, describes it as an
 * account, runs the retrieval and then compares what the command services received, what the list
 * database holds and what is still in the mailbox. Other tests leave the server out and hand a
 * message, or one body part, straight to the retrieval code. The server has to be started before
 * an account is built, because the account takes its port from it. The last test also kills a
 * child process working on the same list.
 */
#include "database/tables.h"
#include "database/transactions.h"
#include "foundation/files.h"
#include "foundation/inline_picture_marker.h"
#include "foundation/mail_processing_options.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/request_settings.h"
#include "foundation/text.h"
#include "incoming/pop3_retrieval.h"
#include "incoming/retrieval_accounts.h"
#include "incoming/retrieval_run.h"
#include "members/group_editing.h"
#include "net/mail_network.h"
#include "platform/events.h"
#include "requests/automated_messages.h"
#include "sending/member_sending_options.h"
#include "tests/support/list_test.h"
#include "tests/support/mail_servers.h"
#include "tests/support/request_member_host.h"
#include "tests/support/test_command_services.h"
#include "tests/support/test_foundation_host.h"
#include "tests/support/test_list_host.h"
#include "tests/support/test_request_host.h"
#include "tests/support/test_retrieval_host.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace std::chrono_literals;

namespace {

// Takes the place of the real request handling, so a test sees which requests the run passed on
// and decides how each one turns out, while no member is made.
class RecordingCommandServices : public TestCommandServices {
public:
    QList<EmailSubscriptionRequest> Subscriptions;
    /// What the request does beside being recorded; its result is the request's.
    std::function<bool()> OnSubscribe;

    bool ProcessSubscribeOrUnsubscribe(const EmailSubscriptionRequest& request) override
    {
        // Recorded before OnSubscribe runs, so the callback finds the request it is called for in
        // Subscriptions.last().
        Subscriptions.append(request);
        return OnSubscribe ? OnSubscribe() : true;
    }
};

// Joins the parts as they are, with no encoding or checks, so a test can pass a display name with
// the address or a bare word such as "nobody". From has to stay the first line, because one test
// below reads the sender from there.
QByteArray Mail(const QByteArray& subject, const QByteArray& from = "ann@example.org", const QByteArray& body = "Hi")
{
    return "From: " + from + "\r\nTo: list@example.org\r\nSubject: " + subject +
           "\r\nDate: Wed, 12 Mar 2025 10:00:00 +0000\r\n\r\n" + body + "\r\n";
}

class Pop3RetrievalTest : public ListTest {
protected:
    RecordingCommandServices& services = Provide<EmailCommandServices, RecordingCommandServices>();
    std::unique_ptr<MailServers> servers;

    void StartServer(const QList<QByteArray>& messages)
    {
        servers = std::make_unique<MailServers>(Path("servers"), MailServerSet{.Pop3 = true});
        ASSERT_EQ(servers->Error(), "");
        for (const QByteArray& message : messages)
            ASSERT_TRUE(servers->DropMessage(message));
    }

    // Needs StartServer first: servers is null until then, and the port is known only from the
    // running server.
    TRetrievalAccount Account() const
    {
        TRetrievalAccount account;
        account.AccountType = int(RetrievalMethod::Pop);
        account.Pop = {.Host = "127.0.0.1", .Username = "list", .Password = "secret", .Port = servers->Pop3Port};
        return account;
    }

    void Run(const TRetrievalAccount& account)
    {
        ProcessAccount(TestRetrievalHost::Use(), account, {.ProcessListMessages = true}, 1, 1);
    }

    // Reads the stored files directly, so it shows what the run really left. The 9 characters of
    // "Subject: " are cut off and trimmed() removes the carriage return that the split leaves:
    // "Subject: Hello\r" gives "Hello". A body line that starts like this would count too.
    QStringList Subjects() const
    {
        QStringList subjects;
        for (const QString& file : servers->MailboxMessages())
            for (const QByteArray& line : ReadFile(file).split('\n'))
                if (line.startsWith("Subject: "))
                    subjects.append(QString::fromUtf8(line.mid(9)).trimmed());
        return subjects;
    }
};

}  // namespace

TEST_F(Pop3RetrievalTest, HandledMessagesLeaveTheServerAndTheOthersStay)
{
    // The plain mails are about a hundred bytes each and still pass a limit of 1, so the limit is
    // not counted in bytes. This body of 2048 bytes is the one that exceeds it.
    QByteArray big = Mail("subscribe big", "bob@example.org", QByteArray(2048, 'x'));
    StartServer({Mail("subscribe"), Mail("Hello"), big, Mail("subscribe", "cy@example.org"), Mail("subscribe late")});
    Instance<TRetrievalAccounts>().PopMaxMessageSize = 1;
    Instance<TDebugSettings>().ChokeDownload = 4;
    Run(Account());

    ASSERT_EQ(services.Subscriptions.size(), 2);
    EXPECT_EQ(services.Subscriptions[0].Address.Address, "ann@example.org");
    EXPECT_EQ(services.Subscriptions[1].Address.Address, "cy@example.org");
    // Each one stays for a different reason: "Hello" is no command, "subscribe big" is over the
    // size limit and "subscribe late" comes after the fourth message.
    EXPECT_EQ(Subjects(), QStringList({"Hello", "subscribe big", "subscribe late"}));
}

// A message may be deleted only once the work it caused is kept for good. A rollback in the middle
// of the run can undo the rows of earlier messages, so those messages have to be still on the
// server for a later run.
TEST_F(Pop3RetrievalTest, NothingLeavesTheServerWhoseWorkWasTakenBack)
{
    const QStringList senders{"ann@example.org", "bob@example.org", "cy@example.org", "dan@example.org"};
    QList<QByteArray> mails;
    for (const QString& sender : senders)
        mails.append(Mail("subscribe", sender.toUtf8()));
    StartServer(mails);
    // Each request leaves a row. Cy's takes back the list's open transaction, with whatever it held, before it
    // writes its own row.
    services.OnSubscribe = [this] {
        const QString address = services.Subscriptions.last().Address.Address;
        if (address == "cy@example.org")
            RollbackTransaction();
        dm.DBQV.Execute("INSERT INTO qvn_hist (Email, HistoryCode) VALUES (?, 1)", {address});
        return true;
    };
    Run(Account());
    const QStringList left = Subjects().isEmpty() ? QStringList() : [this] {
        QStringList addresses;
        for (const QString& file : servers->MailboxMessages())
            addresses.append(QString::fromUtf8(ReadFile(file).split('\n').first()).mid(6).trimmed());
        return addresses;
    }();
    for (const QString& sender : senders) {
        const bool recorded = dm.DBQV.QueryValue("SELECT count(*) FROM qvn_hist WHERE Email = ?", {sender}).AsInt() > 0;
        // A row, a message or both are fine, since a message that stays can be fetched again. Only
        // the absence of both means that a request was lost.
        EXPECT_TRUE(recorded || left.contains(sender)) << "lost: " << sender.toStdString();
    }
}

TEST_F(Pop3RetrievalTest, HostileMessagesNeitherStopTheRunNorReachOutOfTheirFolder)
{
    // Each of the 2000 rounds opens a multipart inside the one before and closes none, so parsing
    // that recurses per level is driven very deep.
    QByteArray nested = "From: eve@example.net\r\nSubject: nested\r\nMIME-Version: 1.0\r\n";
    for (int i = 0; i < 2000; ++i)
        nested += "Content-Type: multipart/mixed; boundary=\"b" + QByteArray::number(i) + "\"\r\n\r\n--b" +
                  QByteArray::number(i) + "\r\n";
    const QByteArray traversal =
        "From: eve@example.net\r\nSubject: files\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"x\"\r\n\r\n--x\r\nContent-Type: text/plain\r\n\r\nsubscribe\r\n"
        "--x\r\nContent-Type: application/octet-stream\r\n"
        "Content-Disposition: attachment; filename=\"../../../escaped.sh\"\r\n\r\nrm -rf /\r\n--x--\r\n";
    // The line breaks are hidden in base64, so the raw headers look well formed. Only after
    // decoding does the name become "Eve", a line break and a Bcc line, and the subject
    // "subscribe" and a further header.
    const QByteArray injected = "From: =?utf-8?b?" + QByteArray("Eve\r\nBcc: all@example.org").toBase64() +
                                "?= <eve@example.net>\r\nSubject: =?utf-8?b?" +
                                QByteArray("subscribe\r\nX: y").toBase64() + "?=\r\n\r\nHi\r\n";
    // The length 17 is given because the literal starts with a zero byte; built from the pointer
    // alone the array would be empty. The ordinary request stands last, so its arrival shows that
    // the run got past the others.
    StartServer({QByteArray("\0\xff\xfe garbage \r\n\r\n\0", 17), nested,
                 "Subject: " + QByteArray(1 << 20, 'a') + "\r\n\r\nbody\r\n", traversal, injected,
                 Mail("subscribe", "last@example.org")});
    Instance<TRemoteAdminCommands>().AllowRemoteAdminCommands = true;
    Run(Account());

    QStringList addresses;
    for (const EmailSubscriptionRequest& request : services.Subscriptions) {
        addresses.append(request.Address.Address);
        EXPECT_FALSE(request.Address.Name.contains('\n') || request.Address.Name.contains('\r'));
    }
    EXPECT_THAT(addresses, testing::Contains("last@example.org"));
    EXPECT_THAT(addresses, testing::Contains("eve@example.net"));
    const QString temp = AddSlash(TempFolder());
    for (const QString& place : {Path(), temp, temp + "../", temp + "../../", QDir::tempPath() + "/"})
        EXPECT_FALSE(QFile::exists(place + "escaped.sh")) << place.toStdString();
}

TEST_F(Pop3RetrievalTest, ConnectionErrorsAreShownUntilTheUserTurnsThemOff)
{
    StartServer({Mail("subscribe")});
    TRetrievalAccount account = Account();
    account.Name = "Main";
    account.Pop.Password = "wrong";
    prompts.ExpectAndTick("An error was encountered accessing your POP Server");
    Run(account);
    EXPECT_FALSE(Instance<TRetrievalAccounts>().POPShowConnectionErrors);
    Run(account);  // nothing shown now
    EXPECT_TRUE(services.Subscriptions.isEmpty());
    EXPECT_EQ(Subjects().size(), 1);
}

TEST_F(Pop3RetrievalTest, PartsGiveTheBodiesReportsAndAttachments)
{
    // Seven parts: two plain texts, a short HTML text, a delivery status, a text attachment, a
    // picture with a content id and an enclosed message. The X-Mailer-UID header writes an address
    // with "%" for "@" and "+" for the dot.
    const QByteArray message =
        "From: Ann <ann@example.org>\r\nTo: \"Lee, Bob\" <bob@example.org>, cy@example.org\r\nSubject: parts\r\n"
        "X-Mailer-UID: dan%example+org\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"x\"\r\n\r\n"
        "--x\r\nContent-Type: text/plain\r\n\r\nfirst\r\n"
        "--x\r\nContent-Type: text/plain\r\n\r\nsecond\r\n"
        "--x\r\nContent-Type: text/html\r\n\r\n<b>\r\n"
        "--x\r\nContent-Type: message/delivery-status\r\n\r\nStatus: 5.1.1\r\n"
        "--x\r\nContent-Type: text/plain; name=\"Details.txt\"\r\nContent-Disposition: attachment; "
        "filename=\"Details.txt\"\r\n\r\nAction: failed\r\n"
        "--x\r\nContent-Type: image/png\r\nContent-ID: <pic@x>\r\n\r\nPNG\r\n"
        "--x\r\nContent-Type: message/rfc822\r\n\r\nSubject: inner\r\n\r\ninner body\r\n--x--\r\n";
    TRetrievalRun run{TestRetrievalHost::Use()};
    run.ProcessListMessages = true;
    ProcessPopMessage(run, message, true);

    EXPECT_EQ(run.PlainBody, QStringList({"second"}));
    EXPECT_FALSE(run.IsHTML) << "an HTML text of fewer than five characters is passed over";
    EXPECT_EQ(run.ReportParts, QStringList({"Status: 5.1.1", "Action: failed"}));
    // The comma inside the quoted name must not split the list: "Lee, Bob" stays one recipient,
    // and the quotes are gone.
    EXPECT_EQ(run.ToRecipients, QStringList({"Lee, Bob <bob@example.org>", "cy@example.org"}));
    EXPECT_EQ(run.FirstToAddress, "bob@example.org");
    EXPECT_EQ(run.HeaderIDAddress.Address, "dan@example.org");
    ASSERT_EQ(run.Attachments.size(), 3);
    EXPECT_TRUE(run.Attachments[1].startsWith("CID//pic@x///"));
    EXPECT_TRUE(run.Attachments[2].endsWith("/message.eml"));
    // Nothing handled the message: its files go when the run closes.
    for (const QString& attachment : std::as_const(run.Attachments))
        EXPECT_TRUE(run.FilesToDelete.contains(CidMarkerFileName(attachment))) << attachment;
}

TEST_F(Pop3RetrievalTest, DeliveryReportsCountTheirFailedRecipientsAndLeaveTheServer)
{
    TBounceOptions& options = Instance<TBounceOptions>();
    options.BounceMax = -1;
    options.BounceDays = 0;
    const QStringList names{"ann", "bob", "carol", "dan", "erin", "frank", "judy"};
    for (const QString& name : names) {
        dm.tblMain.Append();
        dm.tblMain.Set(Member::Email, name + "@example.org");
        dm.tblMain.Post();
    }
    QList<QByteArray> reports;
    for (const char* fixture :
         {"postfix.eml", "content_filter.eml", "quoted_original_names_members.eml", "unknown_layout.eml"})
        reports.append(ReadFile(SourcePath(QString("tests/incoming/fixtures/reports/") + fixture)));
    StartServer(reports);
    Run(Account());

    // Ann's user-unknown counts the hard ratio and the report of no known layout one more; the content filter
    // refused Judy's; Bob's report names four more members in its returned headers, who are not counted.
    const QList<int> expected{4, 3, 0, 0, 0, 0, 1};
    // The two lists are matched by index. Ann's 4 is 3 for the unknown user and 1 for the unknown
    // layout, Bob's 3 comes from his own report, and Judy's 1 from the content filter.
    for (qsizetype i = 0; i < names.size(); ++i)
        EXPECT_EQ(
            dm.DBQV.QueryValue("SELECT BounceCount FROM qvn_main WHERE Email = ?", {names[i] + "@example.org"}).AsInt(),
            expected[i])
            << names[i].toStdString();
    // Reports count as handled although none of them is a request, so a second run would not count
    // them again.
    EXPECT_TRUE(servers->MailboxMessages().isEmpty());
}

TEST_F(Pop3RetrievalTest, AContentIdHoldingTheSeparatorStillPointsAtItsPicture)
{
    // The sender's content id holds "///" and climbs folders; the reference still leads to the saved picture, and
    // the content id comes back whole.
    QFile fixture(SourcePath("tests/incoming/files/content-id-with-separator.eml"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    TRetrievalRun run{TestRetrievalHost::Use()};
    ProcessPopMessage(run, fixture.readAll(), true);

    ASSERT_EQ(run.Attachments.size(), 1);
    // The parse must not stop at the first "///". Cut there, the content id would be
    // "../../../../etc" and the file name would start with "x@y".
    const CidMarker marker = ParseCidMarker(run.Attachments[0]);
    EXPECT_TRUE(marker.IsMarker);
    EXPECT_EQ(marker.ContentId, "../../../../etc///x@y");
    EXPECT_EQ(QFileInfo(marker.FileName).fileName(), "pic.png");
    QFile picture(marker.FileName);
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly)) << marker.FileName.toStdString();
    EXPECT_EQ(picture.readAll(), "hello");
    EXPECT_TRUE(run.FilesToDelete.contains(marker.FileName));
}

TEST(PopMessageParts, MailerReferencesDecode)
{
    ProgramState program;
    TestFoundationHost& host = TestFoundationHost::Use();
    // The host alone decides what a UID looks like and whom it names. "UID8" has the right form
    // but belongs to nobody, which must give an empty address.
    host.UIDAddress = [](const QString& text) { return text.startsWith("UID"); };
    host.AddressFromUID = [](const QString& text) {
        return text == "UID7" ? MakeSmtpAddress("ann@example.org", "Ann") : TSmtpAddress();
    };
    const struct {
        const char* value;
        const char* address;
    } cases[] = {
        {" UID7 ", "ann@example.org"}, {"UID8", ""}, {"bob%example+org", "bob@example.org"}, {"%example+org", ""},
        {"bob@example.org", ""},       {"", ""},
    };
    for (const auto& [value, address] : cases) {
        TSmtpAddress decoded;
        DecodeMailerUID(value, decoded);
        EXPECT_EQ(decoded.Address, address) << value;
        EXPECT_TRUE(decoded.Name.isEmpty()) << value;
    }
    TSmtpAddress fromHeader;
    ExtractEmailFromHeader("Received: x\r\nX-Mailer-UID: bob%example+org\r\nSubject: y\r\n", fromHeader);
    EXPECT_EQ(fromHeader.Address, "bob@example.org");
}

// An empty text, one marked "x-avg=cert" and an HTML text under five characters are passed over,
// so "first" outlives what comes after it. The last argument says whether the lines are
// quoted-printable.
TEST(PopMessageParts, BodiesFollowTheLastTextPartOfTheirKind)
{
    ProgramState program;
    TestFoundationHost::Use();
    TRetrievalRun run{TestRetrievalHost::Use()};
    AddBody(run, {"first"}, "text/plain", false);
    AddBody(run, {}, "text/plain", false);
    AddBody(run, {"scanned"}, "text/plain; x-avg=cert;", false);
    AddBody(run, {"<p>"}, "text/html", false);
    EXPECT_EQ(run.PlainBody, QStringList({"first"}));
    EXPECT_FALSE(run.IsHTML);
    // The "=" at the end of the line joins the next line on, and =C3=A9 are the two UTF-8 bytes of
    // "é", so two lines become one text.
    AddBody(run, {"caf=C3=A9 =", "ok"}, "text/html", true);
    EXPECT_TRUE(run.IsHTML);
    EXPECT_EQ(run.HtmlBody, QStringList({"café ok"}));
    EXPECT_EQ(DecodeQuotedPrintable("a=ZZb"), "a=ZZb");
}

TEST(PopMessageParts, AttachmentsAreKeptForEveryActionThatStillNeedsThem)
{
    ProgramState program;
    TestFoundationHost::Use();
    Instance<TBounceOptions>().FailedMail = false;
    Instance<TMemberSendingOptions>().ForwardAttachments = false;
    const struct {
        const char* what;
        AfterProcessingAction after;
        UnknownMessageAction unknown;
        bool want;
    } cases[] = {
        {"delete, leave", AfterProcessingAction::Delete, UnknownMessageAction::Leave, false},
        {"forward after processing", AfterProcessingAction::ForwardAndRemove, UnknownMessageAction::Leave, true},
        {"errors list", AfterProcessingAction::Delete, UnknownMessageAction::ToProcessingErrors, true},
        {"forward unknown", AfterProcessingAction::Delete, UnknownMessageAction::Forward, true},
    };
    for (const auto& [what, after, unknown, want] : cases) {
        TRetrievalRun run{TestRetrievalHost::Use()};
        run.ProcessListMessages = true;
        run.Account.AfterProcessing = after;
        run.Account.UnknownMessage = unknown;
        EXPECT_EQ(WantAttachments(run), want) << what;
    }
}

TEST_F(Pop3RetrievalTest, ForwardsFollowTheAccountsActions)
{
    const QByteArray withAttachment =
        "From: Ann <ann@example.org>\r\nSubject: %1\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"x\"\r\n\r\n--x\r\nContent-Type: text/plain\r\n\r\nHello\r\n"
        "--x\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; filename=\"a.pdf\"\r\n\r\n"
        "PDF\r\n--x--\r\n";
    const auto history = [this] {
        return dm.DBQV.QueryValue("SELECT count(*) FROM qvn_hist WHERE HistoryCode = -102").AsInt();
    };
    // One run serves all the messages below. An account setting stays in force until a later step
    // changes it, so the order of the steps matters.
    TRetrievalRun run{TestRetrievalHost::Use()};
    run.ProcessListMessages = true;

    // Handled and forwarded: deleted, and the attachment stays for the queued message.
    run.Account.AfterProcessing = AfterProcessingAction::ForwardAndRemove;
    run.Account.AfterProcessingForwardEmail = "Desk <desk@example.org>, boss@example.org";
    EXPECT_TRUE(ProcessPopMessage(run, QByteArray(withAttachment).replace("%1", "subscribe"), true));
    ASSERT_EQ(run.Attachments.size(), 1);
    // The queued message still needs the file, so deleting it when the run closes would leave the
    // forward without its attachment.
    EXPECT_FALSE(run.FilesToDelete.contains(run.Attachments[0]));

    // Handled, and a forward that cannot go: deleted all the same, with the failure in the history.
    run.Account.AfterProcessingForwardEmail = "nobody";
    // "nobody" is no address, so nothing can be forwarded. The request itself was handled, and
    // keeping the message would only have it handled again.
    EXPECT_TRUE(ProcessPopMessage(run, Mail("subscribe"), true));
    EXPECT_EQ(history(), 1);

    // Unknown and to be forwarded: it stays when its sender has no address to forward from.
    run.Account.AfterProcessing = AfterProcessingAction::Delete;
    run.Account.UnknownMessage = UnknownMessageAction::Forward;
    run.Account.UnknownMessageForwardEmail = "desk@example.org";
    // The forward is the only thing this account does with an unknown message, so the message must
    // stay on the server when the forward fails.
    EXPECT_FALSE(ProcessPopMessage(run, Mail("Hello", "nobody"), true));
    EXPECT_EQ(history(), 2);
    EXPECT_TRUE(ProcessPopMessage(run, Mail("Hello"), true));
}

TEST(PopMessageParts, TheForwardBannerStandsBeforeTheTextOrAfterTheBodyTag)
{
    ProgramState program;
    TestFoundationHost::Use();
    const TSmtpAddress sender = MakeSmtpAddress("ann@example.org", "Ann Lee");
    const DateTime date(2025, 3, 12, 10, 30);
    const QString text = AddForwardBannerText("Hello", sender, date);
    EXPECT_TRUE(text.startsWith("*** Message forwarded at ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(" from QVN POP Account (Sender: Ann Lee <ann@example.org>) ***\r\n\r\nHello"));
    // The tag is found in spite of its capital letter and its attribute, and the banner goes in
    // right after its closing bracket.
    const QString html = AddForwardBannerHtml("<html><Body class=\"x\"><p>Hi</p></body></html>", sender, date);
    EXPECT_TRUE(html.startsWith("<html><Body class=\"x\">*** Message forwarded at ")) << html.toStdString();
    EXPECT_TRUE(html.endsWith("***\r\n<P>\r\n<p>Hi</p></body></html>"));
    // Without a body tag there is no place for the banner, and without a sender address there is
    // nobody to name; both texts come back unchanged.
    EXPECT_EQ(AddForwardBannerHtml("<p>Hi</p>", sender, date), "<p>Hi</p>");
    EXPECT_EQ(AddForwardBannerText("Hello", TSmtpAddress(), date), "Hello");
}

TEST_F(Pop3RetrievalTest, ASubscribeMailAndTheReplyToItsConfirmationRequestMakeAMember)
{
    Provide<EmailCommandServices, TestCommandServices>();
    UseRequestMemberHost();
    ASSERT_GT(CreateGroup({.Name = "General"}), 0);
    Instance<TDoubleOptInSettings>().SubscribeDoubleOptIn = true;
    CreateDefaultAckMessageFile(GetDefaultSubDoubleOptFile(), "Please confirm", "Confirm",
                                "Reply to this message to join.", false);
    const auto members = [this] { return dm.DBQV.QueryValue("SELECT count(*) FROM qvn_main").AsInt(); };

    StartServer({Mail("subscribe", "Ann Lee <ann@example.org>")});
    Run(Account());
    EXPECT_EQ(members(), 0) << "nobody joins before confirming";
    // The marker in the queued subject is what ties the reply to the pending request, so the test
    // takes the subject from the task instead of making one up.
    const QString subject = dm.DBQV.QueryValue("SELECT Subject FROM qvn_task").AsString();
    ASSERT_TRUE(subject.contains("(QVN-ID:")) << subject.toStdString();

    ASSERT_TRUE(servers->DropMessage(Mail("Re: " + subject.toUtf8(), "ann@example.org")));
    Run(Account());
    EXPECT_EQ(members(), 1);
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT Email FROM qvn_main").AsString(), "ann@example.org");
    EXPECT_TRUE(Subjects().isEmpty());
}

namespace {

constexpr char kKilledListVariable[] = "RETRIEVAL_TEST_LIST";
constexpr char kKilledPortVariable[] = "RETRIEVAL_TEST_POP3_PORT";

/// The real request handling on a list that another process made.
class KilledRunChild : public ProgramTest {
protected:
    /// The list's host, before anything that reaches the list.
    TestListHost& listHost = TestListHost::Use();
};

}  // namespace

// Run by the test below in a process of its own, which it kills.
TEST_F(KilledRunChild, DISABLED_RetrievesUntilKilled)
{
    TdmQV& dm = dmQV();
    dm.DBQV.Open({.Folder = qEnvironmentVariable(kKilledListVariable)});
    for (Table* table : dm.ListCursors())
        table->Open();
    Provide<EmailCommandServices, TestCommandServices>();
    UseRequestMemberHost();
    TestRequestHost::Use();
    TRetrievalAccount account;
    account.AccountType = int(RetrievalMethod::Pop);
    account.Pop = {.Host = "127.0.0.1",
                   .Username = "list",
                   .Password = "secret",
                   .Port = qEnvironmentVariableIntValue(kKilledPortVariable)};
    ProcessAccount(TestRetrievalHost::Use(), account, {.ProcessListMessages = true}, 1, 1);
}

TEST_F(Pop3RetrievalTest, AKilledRunLosesNoRequest)
{
    constexpr int kMails = 1500;
    ASSERT_GT(CreateGroup({.Name = "General"}), 0);
    QList<QByteArray> mails;
    for (int i = 0; i < kMails; ++i)
        mails.append(Mail("subscribe", "member" + QByteArray::number(i) + "@example.org"));
    StartServer(mails);
    const auto members = [this] { return dm.DBQV.QueryValue("SELECT count(*) FROM qvn_main").AsInt(); };

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kKilledListVariable, ListFolder());
    environment.insert(kKilledPortVariable, QString::number(servers->Pop3Port));
    child.setProcessEnvironment(environment);
    EndWithTestProcess(child);
    // The child is this same test program, narrowed to one test. That test is disabled so that an
    // ordinary run passes it by, and the second option lifts this.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=KilledRunChild.DISABLED_RetrievesUntilKilled", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForStarted());
    // Killed as soon as the first of its work is in the list.
    ASSERT_TRUE(WaitUntil([&] { return members() > 0 || child.state() == QProcess::NotRunning; }, 60s));
    // The child gets no chance to commit, roll back or end its session. By the rules of POP3,
    // messages it had marked for deletion in the open session are then still in the mailbox.
    child.kill();
    // The second run must not start while the child may still be writing to the list.
    child.waitForFinished();
    EXPECT_GT(members(), 0);

    Provide<EmailCommandServices, TestCommandServices>();
    UseRequestMemberHost();
    Run(Account());
    // Exactly this number: fewer would mean lost requests, and more would mean that a mail fetched
    // a second time made a second member.
    EXPECT_EQ(members(), kMails);
    EXPECT_TRUE(servers->MailboxMessages().isEmpty());
}
