#include "foundation/settings/mail_program_settings.h"
#include "mailstore/mail_program/outlook_folders.h"
#include "mailstore/mail_program/outlook_wrappers.h"
#include "tests/support/program_test.h"
#include "tests/support/test_mail_program.h"

#include <QDir>

namespace {

// From and Sender differ on purpose, so that the two sender tags give different answers. The
// Received header is folded to show that the raw header text keeps its line breaks, and the plain
// body holds markup that must come back unchanged.
const QByteArray kOnBehalf = "Received: from mx.example.org by list.example.com\r\n"
                             "\tfor <list@example.com>; Wed, 12 Mar 2025 09:00:00 +0000\r\n"
                             "From: Ann Smith <ann@example.org>\r\n"
                             "Sender: Assistant <office@example.org>\r\n"
                             "To: list@example.com\r\n"
                             "Subject: subscribe\r\n"
                             "Content-Type: multipart/mixed; boundary=\"M\"\r\n"
                             "\r\n"
                             "--M\r\n"
                             "Content-Type: text/plain\r\n"
                             "\r\n"
                             "Please add <b>me</b>.\r\n"
                             "--M\r\n"
                             "Content-Type: image/png; name=\"logo.png\"\r\n"
                             "Content-ID: <logo@example.org>\r\n"
                             "Content-Transfer-Encoding: base64\r\n"
                             "\r\n"
                             "iVBORw0KGgo=\r\n"
                             "--M--\r\n";

// Blank lines split the delivery status into a block for the whole report and one for each
// recipient. Only the first recipient has a Diagnostic-Code, folded over two lines; the second
// makes the reader fall back on Action and Status.
const QByteArray kReport = "From: Mail Delivery System <MAILER-DAEMON@mx.example.com>\r\n"
                           "To: list@example.com\r\n"
                           "Subject: Undelivered Mail Returned to Sender\r\n"
                           "Content-Type: multipart/report; report-type=delivery-status; boundary=\"B\"\r\n"
                           "\r\n"
                           "--B\r\n"
                           "Content-Type: text/plain\r\n"
                           "\r\n"
                           "The message could not be delivered.\r\n"
                           "--B\r\n"
                           "Content-Type: message/delivery-status\r\n"
                           "\r\n"
                           "Reporting-MTA: dns; mx.example.com\r\n"
                           "\r\n"
                           "Final-Recipient: rfc822; gone@example.org\r\n"
                           "Action: failed\r\n"
                           "Status: 5.1.1\r\n"
                           "Diagnostic-Code: smtp; 550 5.1.1 <gone@example.org>:\r\n"
                           "  Recipient address rejected\r\n"
                           "\r\n"
                           "Final-Recipient: rfc822; full@example.net\r\n"
                           "Action: delayed\r\n"
                           "Status: 4.2.2\r\n"
                           "--B--\r\n";

class OutlookWrappersTest : public ProgramTest {
protected:
    TestMailProgram mail;

    OutlookWrappersTest()
    {
        // The three parts make an empty but complete Maildir, so the store has an Inbox before a
        // message arrives.
        for (const char* part : {"cur", "new", "tmp"})
            QDir().mkpath(Path("Mail/") + part);
        Instance<TOutlookSettings>().MailStoreRoot = Path("Mail");
    }

    /// The message as the Inbox's only item, wrapped.
    SafeMailItem Deliver(const QByteArray& message)
    {
        // An earlier message must go first: the test that delivers twice asks for Item(1) each
        // time, and items are counted from 1.
        QDir(Path("Mail/new")).removeRecursively();
        WriteFile(Path("Mail/new/1700000000.M1P1.host"), message);
        return *CreateRedemptionSafeMailItem(GetOutlookAppAndNameSpace(mail.Program).Store().Inbox().Items().Item(1));
    }
};

TEST_F(OutlookWrappersTest, FieldsAnswerThePropertiesOfAMessage)
{
    const SafeMailItem item = Deliver(kOnBehalf);
    // The arrow reaches the wrapped item, while the dot calls the wrapper's own members such as
    // Fields().
    EXPECT_EQ(item->Subject(), "subscribe") << "the wrapper answers the item's members";
    const QString headers = item.Fields(MapiTag::TransportMessageHeaders).toString();
    EXPECT_TRUE(headers.startsWith("Received: from mx.example.org by list.example.com\r\n\tfor <list@example.com>"))
        << headers.toStdString();
    // The header text ends with the blank line that closes the headers, and nothing of the body
    // follows it.
    EXPECT_TRUE(headers.endsWith("Content-Type: multipart/mixed; boundary=\"M\"\r\n\r\n"));
    EXPECT_FALSE(headers.contains("Please add"));

    // A tag may be written in hex, in decimal or at the end of a proptag address. 8192030 is 125 *
    // 65536 + 30, that is 0x007D001E, so it names the same property as the address in the row
    // below it.
    const struct {
        QString tag;
        QString expected;
    } cases[] = {
        {"0x0065001E", "ann@example.org"},
        {"0x0C1F001E", "office@example.org"},
        {"0x1000001F", "Please add <b>me</b>."},  // the Unicode tag reads the same property
        {"8192030", headers},
        {"http://schemas.microsoft.com/mapi/proptag/0x007D001E", headers},
        {"0x39FE001E", ""},  // a message has no SMTP address of its own
        {"not a tag", ""},
    };
    // Trimming both sides hides the line breaks at the ends of the headers and body. A missing
    // property also turns into an empty string here, so this loop cannot tell missing from empty.
    for (const auto& [tag, expected] : cases)
        EXPECT_EQ(item.Fields(tag).toString().trimmed(), expected.trimmed()) << tag.toStdString();
    // Validity is what separates a property that is absent from one that holds empty text.
    EXPECT_FALSE(item.Fields(MapiTag::SmtpAddress).isValid()) << "a missing property reads as empty";

    const QList<SafeRecipient> recipients = item.Recipients();
    ASSERT_EQ(recipients.size(), 1);
    EXPECT_EQ(recipients[0].Fields(MapiTag::SmtpAddress).toString(), "list@example.com");
    const QList<SafeAttachment> attachments = item.Attachments();
    // The text part became the body, so only the image counts as an attachment.
    ASSERT_EQ(attachments.size(), 1);
    // The angle brackets around the Content-ID are dropped.
    EXPECT_EQ(attachments[0].Fields(MapiTag::AttachContentId).toString(), "logo@example.org");

    // With no Sender header, the sender tag falls back on the address in From.
    const SafeMailItem plain = Deliver("From: bob@example.net\r\nSubject: x\r\n\r\nHi\r\n");
    EXPECT_EQ(plain.Fields(MapiTag::SenderEmailAddress).toString(), "bob@example.net") << "without a Sender header";
}

TEST_F(OutlookWrappersTest, AReportsRecipientsAreThoseItReportsOn)
{
    const SafeMailItem report = Deliver(kReport);
    ASSERT_EQ(report->Class(), MailItemClass::Report);
    EXPECT_EQ(report.Fields(MapiTag::ReportText).toString().trimmed(), "The message could not be delivered.");
    const QList<SafeRecipient> recipients = report.Recipients();
    ASSERT_EQ(recipients.size(), 2);
    EXPECT_EQ(recipients[0].Fields(MapiTag::EmailAddress).toString(), "gone@example.org");
    // The "smtp;" prefix is removed, and the line break with its two spaces shrinks to a single
    // space.
    EXPECT_EQ(recipients[0].Fields(MapiTag::ReportText).toString(),
              "550 5.1.1 <gone@example.org>: Recipient address rejected");
    // Without a Diagnostic-Code the text is built from the other two fields: "delayed" and "4.2.2"
    // give "delayed (4.2.2)".
    EXPECT_EQ(recipients[1].Fields(MapiTag::ReportText).toString(), "delayed (4.2.2)");
}

/// Counts the registrations of the access library.
class CountedLibrary : public AccessLibrary {
public:
    // Nothing is registered on the machine; only the count goes up.
    void Register() override { ++Registrations; }
    int Registrations = 0;
};

TEST_F(OutlookWrappersTest, ACreationThatFailsIsTriedOnceMore)
{
    CountedLibrary& library = Provide<AccessLibrary, CountedLibrary>();
    // Each case is tried twice. Registration in between depends on the first error: its text must
    // report a class problem and name the class that was asked for, here MapiTable.
    const struct {
        const char* what;
        QString firstError;
        bool secondFails;
        int registrations;
    } cases[] = {
        {"not registered", CreationError("Class not registered", AccessClass::MapiTable), false, 1},
        {"unknown class name", CreationError("Invalid class string", AccessClass::MapiTable), false, 1},
        {"an error that names no class", "Class not registered", true, 0},
        {"another class", CreationError("Class not registered", AccessClass::SafeMailItem), true, 0},
    };
    for (const auto& [what, firstError, secondFails, registrations] : cases) {
        SCOPED_TRACE(what);
        library.Registrations = 0;
        int attempts = 0;
        // The first call throws the case's error. The second either throws another one or returns
        // 2, so the result also proves which attempt it came from.
        const auto make = [&] {
            if (++attempts == 1)
                throw EError(firstError);
            if (secondFails)
                throw EError("second attempt");
            return attempts;
        };
        if (secondFails) {
            // The message has to be compared, since both attempts throw the same type: the caller
            // must get the second error, not the first.
            try {
                CreateAccessObject("Test", AccessClass::MapiTable, make);
                ADD_FAILURE() << "the second error reaches the caller";
            } catch (const EError& error) {
                EXPECT_EQ(error.Message(), "second attempt");
            }
        } else {
            EXPECT_EQ(CreateAccessObject("Test", AccessClass::MapiTable, make), 2);
        }
        // Two attempts in every case, even when nothing was registered or the second one failed,
        // so there is no further retry.
        EXPECT_EQ(attempts, 2);
        EXPECT_EQ(library.Registrations, registrations);
    }
}

TEST_F(OutlookWrappersTest, UtilitiesResolveAddressesAndConvertValues)
{
    const std::shared_ptr<MapiUtils> utils = CreateRedemptionMapiUtils();
    // The spaces around the address are there to be trimmed: the resolved address comes back
    // without them.
    MapiUtils::Recipient recipient = utils->CreateRecipient(" ann@example.org ");
    EXPECT_FALSE(recipient.Fields(MapiTag::SmtpAddress).isValid()) << "not resolved yet";
    EXPECT_TRUE(recipient.Resolve());
    EXPECT_EQ(recipient.Fields(MapiTag::SmtpAddress).toString(), "ann@example.org");
    MapiUtils::Recipient name = utils->CreateRecipient("Ann Smith");
    // A bare name is not looked up anywhere. Resolve() reports failure and the recipient stays
    // without an address.
    EXPECT_FALSE(name.Resolve());
    EXPECT_FALSE(name.Fields(MapiTag::SmtpAddress).isValid());
    // Each byte gives two upper-case digits, so the leading zero byte is kept as "00".
    EXPECT_EQ(utils->HrArrayToString(QByteArray::fromHex("00ab10")), "00AB10");

    // The session's accounts are those of the sending configuration, the default first for sending.
    WriteFile(Path(".config/msmtp/config"), "defaults\ntls on\n"
                                            "account club\nhost smtp.example.org\nport 587\nfrom club@example.org\n"
                                            "auth on\nuser clubuser\n"
                                            "account news\nhost mail.example.net\nfrom news@example.net\n"
                                            "account default : news\n");
    const RdoAccounts accounts =
        CreateRedemptionRDOSession(GetOutlookAppAndNameSpace(mail.Program).Store())->Accounts();
    ASSERT_EQ(accounts.Count(), 2);
    // Names are matched without regard to case. Numbers count from 1 in the order of the file,
    // which makes club 1 and news 2.
    const RdoAccount& club = accounts.Item("CLUB");
    EXPECT_EQ(club.SMTP_Server, "smtp.example.org");
    EXPECT_EQ(club.SMTP_Port, 587);
    // The account has no tls line of its own; the value comes from the defaults section.
    EXPECT_TRUE(club.SMTP_UseSSL);
    EXPECT_TRUE(club.SMTP_UseAuth);
    EXPECT_EQ(club.SMTP_UserName, "clubuser");
    EXPECT_EQ(club.SmtpAddress, "club@example.org");
    EXPECT_EQ(accounts.Item(2).Name, "news");
    // The order for sending starts with the default account, although news stays number 2 in the
    // plain list.
    EXPECT_EQ(accounts.GetOrder(2).first().Name, "news");
    EXPECT_THROW(accounts.Item(3), EError);
}

/// A contact as the contacts half of the store gives it.
struct Contact {
    QString Email1Address() const { return "ann@example.org"; }
};

TEST_F(OutlookWrappersTest, AContactsWrapperAnswersItsFirstAddress)
{
    // One member, Email1Address(), is enough for a type to be wrapped here.
    const auto contact = CreateRedemptionSafeContactItem(Contact{});
    EXPECT_EQ(contact->Fields(MapiTag::SmtpAddress).toString(), "ann@example.org");
    // The tag can be given as a bare number too; its low half, 001F, marks Unicode text.
    EXPECT_EQ(contact->Fields(0x3003001F).toString(), "ann@example.org");
    EXPECT_FALSE(contact->Fields(MapiTag::Body).isValid());
    EXPECT_EQ(CreateRedemptionSafeDistList(Contact{})->Item().Email1Address(), "ann@example.org");
}

TEST_F(OutlookWrappersTest, TheExtendedLayerStartsOnceAndEndsAtShutdown)
{
    // Initializing starts the layer only while this setting is on, so it has to be set first.
    Instance<TOutlookSettings>().SetUseExtendedMAPI(true);
    InitializeExtendedMAPI(mail.Program);
    MailProgram& access = mail.Program;
    ASSERT_TRUE(access.ExtendedMapiStarted);
    // This copy of the pointer keeps the object alive past the shutdown, so that its cleanup can
    // be checked afterwards.
    const std::shared_ptr<MapiUtils> utils = access.Utils;
    ASSERT_TRUE(utils);
    // Asking for the session again must not replace the helper object that the start has made.
    GetOutlookAppAndNameSpace(mail.Program);
    EXPECT_EQ(access.Utils, utils) << "made once";
    UninitializeExtendedMAPI(mail.Program);
    EXPECT_FALSE(access.ExtendedMapiStarted);
    EXPECT_TRUE(utils->CleanedUp());

    Instance<TOutlookSettings>().SetUseExtendedMAPI(false);
    InitializeExtendedMAPI(mail.Program);
    EXPECT_FALSE(access.ExtendedMapiStarted);
}

}  // namespace
