#include "exchange/import_file.h"
#include "foundation/outlook_folder.h"
#include "foundation/progress.h"
#include "foundation/settings/mail_program_settings.h"
#include "incoming/folder_address_extraction.h"
#include "incoming/folder_processing_tasks.h"
#include "mailstore/contact_folder.h"
#include "mailstore/mail_store.h"
#include "tests/requests/request_fixture.h"
#include "tests/support/program_test.h"

#include <QDir>

namespace {

class FolderAddressExtractionTest : public ProgramTest {
protected:
    FolderAddressExtractionTest()
    {
        settings.MailStoreRoot = Path("Mail");
        for (const char* sub : {"cur", "new", "tmp"})
            QDir().mkpath(Path("Mail/") + sub);
        store = std::make_unique<MailStore>(settings);
    }

    MailItem Add(const QByteArray& message) { return store->Inbox().Items().Add(message, false); }

    TOutlookSettings settings;
    std::unique_ptr<MailStore> store;
};

const QByteArray kOuter = "From: \"Ann Smith\" <ann@example.org>\r\n"
                          "To: bob@example.net\r\n"
                          "Cc: Carol <carol@example.net>\r\n"
                          "Subject: Join\r\n"
                          "Date: Wed, 12 Mar 2025 10:15:00 +0100\r\n"
                          "MIME-Version: 1.0\r\n"
                          "Content-Type: multipart/mixed; boundary=\"M\"\r\n"
                          "\r\n"
                          "--M\r\n"
                          "Content-Type: text/plain\r\n"
                          "\r\n"
                          "Please add dave@example.net, not image001.GIF@01D2.\r\n"
                          "--M\r\n"
                          "Content-Type: message/rfc822\r\n"
                          "\r\n"
                          "From: Erin <erin@example.com>\r\n"
                          "To: frank@example.com\r\n"
                          "Subject: inner\r\n"
                          "\r\n"
                          "ask gina@example.com\r\n"
                          "--M--\r\n";

TEST_F(FolderAddressExtractionTest, CollectsFromEveryPartOfAMessageAndItsEmbeddedMessage)
{
    const MailItem item = Add(kOuter);
    CollectedAddresses result;
    MessageAddressParts parts;
    ExtractAddressesFromMailItem(item, result, parts);
    QStringList bare;
    for (const QString& line : result.Lines())
        bare.append(line.section('<', -1).remove('>').toLower());
    for (const char* expected : {"ann@example.org", "bob@example.net", "carol@example.net", "dave@example.net",
                                 "erin@example.com", "frank@example.com", "gina@example.com"})
        EXPECT_TRUE(bare.contains(expected)) << expected << " in " << result.Lines().join('|').toStdString();
    EXPECT_FALSE(result.Lines().join('|').contains("image001", Qt::CaseInsensitive));
    EXPECT_EQ(result.Lines().size(), 7);

    CollectedAddresses senderOnly;
    MessageAddressParts justSender{.Sender = true, .Recipients = false, .Body = false, .Attachments = false};
    ExtractAddressesFromMailItem(item, senderOnly, justSender);
    EXPECT_EQ(senderOnly.Lines(), QStringList{"Ann Smith <ann@example.org>"});
}

TEST_F(FolderAddressExtractionTest, ANamedRepeatReplacesItsLineAndTheIndexKeepsTheOrder)
{
    CollectedAddresses result(false, true);
    result.AddAddress("zed@example.org", {});
    result.AddAddress("ann@example.org", {});
    result.AddAddress("ANN@example.org", {});  // a repeat without a name changes nothing
    result.AddAddress("bob@example.org", "Bob Lee");
    result.AddAddress("Ann@Example.org", "Ann Smith");
    result.AddAddress("not an address", {});
    result.AddAddress("image002.jpg@01D2", {});
    result.AddAddressList("x@example.org;Yan <y@example.org>", ';', "Club");
    EXPECT_EQ(result.Lines(), (QStringList{"zed@example.org", "Bob Lee <bob@example.org>",
                                           "Ann Smith <Ann@Example.org>", "x@example.org", "Yan <y@example.org>"}));

    // The categories of a repeated address grow by a comma; the flag shows that some were given.
    result.AddAddress("x@example.org", {}, {}, "Board");
    EXPECT_EQ(result.Keys(), (QStringList{"X@EXAMPLE.ORG", "Y@EXAMPLE.ORG"}));
    EXPECT_EQ(result.Categories(), (QStringList{"Club,Board", "Club"}));
    EXPECT_TRUE(result.CategoriesGiven());
    result.Clear();
    EXPECT_TRUE(result.Lines().isEmpty());
    EXPECT_FALSE(result.CategoriesGiven());
    result.AddAddress("zed@example.org", {});
    EXPECT_EQ(result.Lines(), QStringList{"zed@example.org"});

    CollectedAddresses sorted(true);
    for (const char* address : {"c@example.org", "a@example.org", "b@example.org"})
        sorted.AddAddress(address, {});
    EXPECT_EQ(sorted.Lines(), (QStringList{"a@example.org", "b@example.org", "c@example.org"}));
}

TEST_F(FolderAddressExtractionTest, CollectsContactsAndListMembersOfAVCardFolder)
{
    WriteFile("Contacts/ann.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann\r\nFN:Ann Smith\r\nN:Smith;Ann;;;\r\n"
                                  "EMAIL:ann@example.org\r\nEMAIL:ann.home@example.org\r\nCATEGORIES:A\r\n"
                                  "END:VCARD\r\n");
    WriteFile("Contacts/ann2.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann2\r\nFN:Ann Smith\r\nN:Smith;Ann;;;\r\n"
                                   "EMAIL:ann@example.org\r\nCATEGORIES:B\r\nEND:VCARD\r\n");
    WriteFile("Contacts/club.vcf", "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:club\r\nKIND:group\r\nFN:Club\r\n"
                                   "MEMBER:mailto:carl@example.net\r\nEND:VCARD\r\n");
    const ContactFolder folder(Path("Contacts"));

    CollectedAddresses all(false, true);
    ProcessContactFolder(all, folder, false);
    EXPECT_TRUE(all.Lines().contains("Ann Smith <ann@example.org>")) << all.Lines().join('|').toStdString();
    EXPECT_TRUE(all.Lines().join('|').contains("ann.home@example.org"));
    EXPECT_TRUE(all.Lines().join('|').contains("carl@example.net"));
    const qsizetype ann = all.Keys().indexOf("ANN@EXAMPLE.ORG");
    ASSERT_GE(ann, 0);
    EXPECT_TRUE(all.Categories()[ann] == "A,B" || all.Categories()[ann] == "B,A")
        << all.Categories()[ann].toStdString();
    EXPECT_EQ(all.Categories()[all.Keys().indexOf("CARL@EXAMPLE.NET")], "Club");
    EXPECT_FALSE(all.Details()[ann].isEmpty());

    CollectedAddresses primary;
    ProcessContactFolder(primary, folder, true);
    EXPECT_FALSE(primary.Lines().join('|').contains("ann.home@example.org"));
}

TEST_F(FolderAddressExtractionTest, AFolderRunExportsToCSVWithTheHeaderGrowing)
{
    Add("From: Ann <ann@example.org>\r\nSubject: Form one\r\nDate: Wed, 12 Mar 2025 10:15:00 +0000\r\n\r\n"
        "Name: Ann\r\nCity: Oslo\r\n");
    const QString file = Path("export.csv");
    FolderRunSettings run;
    run.Action = kExportToCSVAction;
    run.ExportFile = file;
    run.FieldDelimiter = ":";
    CollectedAddresses result;
    ASSERT_TRUE(ProcessMailFolder(result, store->Inbox(), run));
    QStringList lines = QString::fromUtf8(ReadFile(file)).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "Date,SenderEmail,SenderName,Subject,Name,City");
    EXPECT_TRUE(lines[1].endsWith(",ann@example.org,Ann,\"Form one\",Ann,Oslo")) << lines[1].toStdString();

    // A later message with a new field rewrites the header and appends its row; the first row stays.
    QDir(Path("Mail/new")).removeRecursively();
    QDir(Path("Mail/cur")).removeRecursively();
    QDir().mkpath(Path("Mail/cur"));
    QDir().mkpath(Path("Mail/new"));
    Add("From: Bob <bob@example.org>\r\nSubject: Two\r\nDate: Thu, 13 Mar 2025 10:15:00 +0000\r\n\r\n"
        "Name: Bob, \"B\"\r\nPhone: 123\r\n");
    ASSERT_TRUE(ProcessMailFolder(result, store->Inbox(), run));
    lines = QString::fromUtf8(ReadFile(file)).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Date,SenderEmail,SenderName,Subject,Name,City,Phone");
    EXPECT_TRUE(lines[1].endsWith(",Ann,Oslo"));
    EXPECT_TRUE(lines[2].endsWith(",bob@example.org,Bob,Two,\"Bob, \"\"B\"\"\",,123")) << lines[2].toStdString();

    // Without a field delimiter the body is one column.
    const QString plain = Path("plain.csv");
    run.ExportFile = plain;
    run.FieldDelimiter.clear();
    ASSERT_TRUE(ProcessMailFolder(result, store->Inbox(), run));
    EXPECT_TRUE(QString::fromUtf8(ReadFile(plain)).startsWith("Date,SenderEmail,SenderName,Subject,Body\r\n"));
}

TEST_F(FolderAddressExtractionTest, AFolderRunVisitsTheLastItemFirstAndAppliesTheAfterAction)
{
    Add("From: one@example.org\r\nSubject: 1\r\n\r\nx\r\n");
    Add("From: two@example.org\r\nSubject: 2\r\n\r\nx\r\n");
    const MailFolder done = store->TopFolder().AddFolder("Done");
    FolderRunSettings run;
    run.Parts = {.Sender = true, .Recipients = false, .Body = false, .Attachments = false};
    run.AfterAction = 2;
    run.MoveTo = done;
    CollectedAddresses result;
    ASSERT_TRUE(ProcessMailFolder(result, store->Inbox(), run));
    EXPECT_EQ(result.Lines(), (QStringList{"two@example.org", "one@example.org"}));
    EXPECT_EQ(store->Inbox().Items().Count(), 0);
    EXPECT_EQ(done.Items().Count(), 2);
}

TEST_F(FolderAddressExtractionTest, CancellingTheProgressStopsTheRunBeforeTheNextMessage)
{
    for (const char* sender : {"one@example.org", "two@example.org", "three@example.org"})
        Add(QByteArray("From: ") + sender + "\r\nSubject: s\r\n\r\nx\r\n");
    progress.OnUpdate = [] { SetProcessingCancelled(true); };
    FolderRunSettings run;
    run.AfterAction = 1;
    CollectedAddresses result;
    EXPECT_FALSE(ProcessMailFolder(result, store->Inbox(), run));
    EXPECT_TRUE(result.Lines().isEmpty());
    EXPECT_EQ(progress.Messages.size(), 1);
    for (int index = 1; index <= 3; ++index)
        EXPECT_TRUE(store->Inbox().Items().Item(index).UnRead());
}

}  // namespace

namespace {

TEST_F(FolderAddressExtractionTest, AFolderTaskExportsTheChosenFolderToItsCSVFile)
{
    Instance<TOutlookSettings>().MailStoreRoot = Path("Mail");
    const MailFolder forms = store->TopFolder().AddFolder("Forms");
    forms.Items().Add("From: Ann <ann@example.org>\r\nSubject: A\r\n\r\nName= Ann\r\n", false);
    forms.Items().Add("From: Bob <bob@example.org>\r\nSubject: B\r\n\r\nName= Bob\r\nAge= 40\r\n", false);
    const MailFolder done = store->TopFolder().AddFolder("Done");

    TFolderProcessingTask task = NewFolderProcessingTask();
    task.Action = kExportToCsv;
    task.ExportFileName = Path("forms.csv");
    task.WebFormFieldDelimiter = "=";
    task.AfterProcessing = FolderTaskAfterProcessing::Move;
    task.MoveFolder = {.Kind = -1, .Path = "Done", .EntryID = {}};
    ASSERT_TRUE(SaveFolderProcessingTask(task, FolderTasksFileName(), "Task1"));

    RunFolderProcessingTask("Task1", OutlookFolderToString({.Kind = -1, .Path = "Forms", .EntryID = {}}));
    const QStringList lines = QString::fromUtf8(ReadFile(task.ExportFileName)).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << lines.join('|').toStdString();
    EXPECT_EQ(lines[0], "Date,SenderEmail,SenderName,Subject,Name,Age");
    EXPECT_TRUE(lines[1].endsWith(",bob@example.org,Bob,B,Bob,40")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(",ann@example.org,Ann,A,Ann")) << lines[2].toStdString();
    EXPECT_EQ(forms.Items().Count(), 0);
    EXPECT_EQ(done.Items().Count(), 2);
}

}  // namespace

namespace {

TEST_F(FolderAddressExtractionTest, ItemsNamedByEntryIDGiveTheirAddressesInListOrder)
{
    Instance<TOutlookSettings>().MailStoreRoot = Path("Mail");
    Instance<TOutlookSettings>().MailStoreContacts = Path("Contacts");
    WriteFile("Contacts/ann.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann\r\nFN:Ann Smith\r\nN:Smith;Ann;;;\r\n"
                                  "EMAIL:ann@example.org\r\nEMAIL:ann.home@example.org\r\nEND:VCARD\r\n");
    const MailItem mail = Add("From: Bob <bob@example.org>\r\nSubject: x\r\n\r\nx\r\n");
    CollectedAddresses result;
    ASSERT_TRUE(ProcessOutlookItemsByEntryID(result, {"Plain <plain@example.net>", mail.EntryID(), "Cann", "Mmissing"},
                                             {.Sender = true, .Recipients = false, .Body = false, .Attachments = false},
                                             true));
    EXPECT_EQ(result.Lines(),
              (QStringList{"Plain <plain@example.net>", "Bob <bob@example.org>", "Ann Smith <ann@example.org>"}));
}

}  // namespace

namespace {

class FolderListActionTest : public RequestTest {
protected:
    FolderListActionTest()
    {
        settings.MailStoreRoot = Path("Mail");
        for (const char* sub : {"cur", "new", "tmp"})
            QDir().mkpath(Path("Mail/") + sub);
        store = std::make_unique<MailStore>(settings);
    }

    TOutlookSettings settings;
    std::unique_ptr<MailStore> store;
};

TEST_F(FolderListActionTest, EachMessagesAddressesGoToTheListActionBeforeTheNextMessage)
{
    const int news = NewGroup("News");
    store->Inbox().Items().Add("From: Ann <ann@example.org>\r\nTo: bob@example.org\r\nSubject: in\r\n\r\nx\r\n", false);
    store->Inbox().Items().Add("From: Carl <carl@example.org>\r\nSubject: in\r\n\r\nx\r\n", false);
    FolderRunSettings run;
    run.Parts = {.Sender = true, .Recipients = false, .Body = false, .Attachments = false};
    run.Action = int(ImportAction::Subscribe);
    run.Group = "News";
    CollectedAddresses result;
    ASSERT_TRUE(ProcessMailFolder(result, store->Inbox(), run));
    EXPECT_EQ(Memberships("ann@example.org", news), 1);
    EXPECT_EQ(Memberships("carl@example.org", news), 1);
    EXPECT_EQ(Memberships("bob@example.org", news), 0) << "recipients were not asked for";
    EXPECT_TRUE(result.Lines().isEmpty()) << "each message's addresses are emptied once handled";
}

}  // namespace
