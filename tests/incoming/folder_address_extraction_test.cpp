#include "exchange/import_file.h"
#include "foundation/outlook_folder.h"
#include "foundation/progress.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings/sending_settings.h"
#include "incoming/folder_address_extraction.h"
#include "incoming/folder_processing_tasks.h"
#include "mailstore/contact_folder.h"
#include "mailstore/mail_store.h"
#include "sending/sending_profiles.h"
#include "tests/requests/automated_message_fixture.h"
#include "tests/requests/request_fixture.h"
#include "tests/support/program_test.h"
#include "tests/support/test_exchange_host.h"
#include "tests/support/test_list_host.h"
#include "tests/support/test_retrieval_host.h"

#include <QDir>
#include <QFileInfo>

namespace {

class FolderAddressExtractionTest : public ProgramTest {
protected:
    /// The list's host, before anything that reaches the list.
    TestListHost& listHost = TestListHost::Use();
    FolderAddressExtractionTest()
    {
        settings.MailStoreRoot = Path("Mail");
        settings.MailStoreContacts = Path("Contacts");
        for (const char* sub : {"cur", "new", "tmp"})
            QDir().mkpath(Path("Mail/") + sub);
        store = std::make_unique<MailStore>(settings);
    }

    MailItem Add(const QByteArray& message) { return store->Inbox().Items().Add(message, false); }

    /// A run over the folder of that path ("Inbox" for the store's root).
    bool Run(CollectedAddresses& result, const QString& folder, const FolderRunSettings& run)
    {
        return ProcessMessageFolder(TestRetrievalHost::Use(), result, InitOutlookFolder(folder), std::nullopt, run);
    }

    TOutlookSettings& settings = Instance<TOutlookSettings>();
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
                          "--M\r\n"
                          "Content-Type: text/csv; name=\"list.csv\"\r\n"
                          "Content-Disposition: attachment; filename=\"list.csv\"\r\n"
                          "\r\n"
                          "hal@example.com\r\n"
                          "--M--\r\n";

TEST_F(FolderAddressExtractionTest, CollectsFromEveryPartOfAMessageAndItsEmbeddedMessage)
{
    const MailItem item = Add(kOuter);
    CollectedAddresses result;
    MessageAddressParts parts;
    ExtractAddressesFromMailItem(TestRetrievalHost::Use().DesktopStore(), item, result, parts);
    QStringList bare;
    for (const QString& line : result.Lines())
        bare.append(line.section('<', -1).remove('>').toLower());
    for (const char* expected : {"ann@example.org", "bob@example.net", "carol@example.net", "dave@example.net",
                                 "erin@example.com", "frank@example.com", "gina@example.com", "hal@example.com"})
        EXPECT_TRUE(bare.contains(expected)) << expected << " in " << result.Lines().join('|').toStdString();
    EXPECT_FALSE(result.Lines().join('|').contains("image001", Qt::CaseInsensitive));
    EXPECT_EQ(result.Lines().size(), 8);

    // Without the extended interface only attachments named as text are read: the attached message is, the table is
    // not.
    settings.SetUseExtendedMAPI(false);
    CollectedAddresses plain;
    MessageAddressParts all;
    ExtractAddressesFromMailItem(TestRetrievalHost::Use().DesktopStore(), item, plain, all);
    EXPECT_TRUE(plain.Lines().join('|').contains("gina@example.com")) << plain.Lines().join('|').toStdString();
    EXPECT_FALSE(plain.Lines().join('|').contains("hal@example.com"));

    CollectedAddresses senderOnly;
    MessageAddressParts justSender{.Sender = true, .Recipients = false, .Body = false, .Attachments = false};
    ExtractAddressesFromMailItem(TestRetrievalHost::Use().DesktopStore(), item, senderOnly, justSender);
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
    sorted.AddAddress("dora@example.org", "Dora");
    EXPECT_EQ(sorted.Lines(),
              (QStringList{"a@example.org", "b@example.org", "c@example.org", "Dora <dora@example.org>"}));
}

TEST_F(FolderAddressExtractionTest, AContactsFolderRunCollectsItsContactsAndListMembersByTheSetting)
{
    WriteFile("Contacts/ann.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann\r\nFN:Ann Smith\r\nN:Smith;Ann;;;\r\n"
                                  "EMAIL:ann@example.org\r\nEMAIL:ann.home@example.org\r\nCATEGORIES:A\r\n"
                                  "END:VCARD\r\n");
    WriteFile("Contacts/ann2.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann2\r\nFN:Ann Smith\r\nN:Smith;Ann;;;\r\n"
                                   "EMAIL:ann@example.org\r\nCATEGORIES:B\r\nEND:VCARD\r\n");
    WriteFile("Contacts/club.vcf", "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:club\r\nKIND:group\r\nFN:Club\r\n"
                                   "MEMBER:mailto:carl@example.net\r\nEND:VCARD\r\n");
    Add("From: mail@example.org\r\nSubject: x\r\n\r\nx\r\n");
    const QString contacts = OutlookFolderToString(InitOutlookFolder(kContactsFolderName));
    TestRetrievalHost& options = TestRetrievalHost::Use();

    options.OnlyPrimaryAddress = false;
    CollectedAddresses all(false, true);
    FolderRunSettings run;
    run.OnlyPrimaryAddress = true;  // the setting decides, not the caller
    ASSERT_TRUE(ProcessOutlookFolderMessages(TestRetrievalHost::Use(), all, contacts, run));
    EXPECT_TRUE(all.Lines().contains("Ann Smith <ann@example.org>")) << all.Lines().join('|').toStdString();
    EXPECT_TRUE(all.Lines().join('|').contains("ann.home@example.org"));
    EXPECT_TRUE(all.Lines().join('|').contains("carl@example.net"));
    EXPECT_FALSE(all.Lines().join('|').contains("mail@example.org")) << "the opened folder's items only";
    const qsizetype ann = all.Keys().indexOf("ANN@EXAMPLE.ORG");
    ASSERT_GE(ann, 0);
    EXPECT_TRUE(all.Categories()[ann] == "A,B" || all.Categories()[ann] == "B,A")
        << all.Categories()[ann].toStdString();
    EXPECT_EQ(all.Categories()[all.Keys().indexOf("CARL@EXAMPLE.NET")], "Club");
    EXPECT_FALSE(all.Details()[ann].isEmpty());
    EXPECT_TRUE(progress.Messages.last().startsWith("Retrieving addresses from Contacts"))
        << progress.Messages.last().toStdString();

    options.OnlyPrimaryAddress = true;
    CollectedAddresses primary;
    run.OnlyPrimaryAddress = false;
    ASSERT_TRUE(ProcessOutlookFolderMessages(TestRetrievalHost::Use(), primary, contacts, run));
    EXPECT_FALSE(primary.Lines().join('|').contains("ann.home@example.org"));
    EXPECT_TRUE(primary.Lines().join('|').contains("carl@example.net"));

    // Forwarding and export have nothing to do with a contact.
    CollectedAddresses none;
    run.Action = kExportToCSVAction;
    run.ExportFile = Path("contacts.csv");
    ASSERT_TRUE(ProcessOutlookFolderMessages(TestRetrievalHost::Use(), none, contacts, run));
    EXPECT_TRUE(none.Lines().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(run.ExportFile));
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
    ASSERT_TRUE(Run(result, kInboxFolderName, run));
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
    ASSERT_TRUE(Run(result, kInboxFolderName, run));
    lines = QString::fromUtf8(ReadFile(file)).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Date,SenderEmail,SenderName,Subject,Name,City,Phone");
    EXPECT_TRUE(lines[1].endsWith(",Ann,Oslo"));
    EXPECT_TRUE(lines[2].endsWith(",bob@example.org,Bob,Two,\"Bob, \"\"B\"\"\",,123")) << lines[2].toStdString();

    // Without a field delimiter the body is one column.
    const QString plain = Path("plain.csv");
    run.ExportFile = plain;
    run.FieldDelimiter.clear();
    ASSERT_TRUE(Run(result, kInboxFolderName, run));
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
    run.MoveToFolderText = "Done";
    CollectedAddresses result;
    ASSERT_TRUE(Run(result, kInboxFolderName, run));
    EXPECT_EQ(result.Lines(), (QStringList{"two@example.org", "one@example.org"}));
    EXPECT_EQ(store->Inbox().Items().Count(), 0);
    EXPECT_EQ(done.Items().Count(), 2);

    // A move-to folder that cannot be opened ends the run before any message.
    Add("From: three@example.org\r\nSubject: 3\r\n\r\nx\r\n");
    run.MoveToFolderText = OutlookFolderToString({.Kind = -1, .Path = "Top//Gone", .EntryID = "FS/Gone"});
    prompts.Expect("QVN was unable to locate the folder you specified to move processed messages to:");
    ASSERT_TRUE(Run(result, kInboxFolderName, run));
    EXPECT_EQ(store->Inbox().Items().Count(), 1);
}

TEST_F(FolderAddressExtractionTest, AMessageThatCannotBeMovedStaysAndTheFirstErrorIsExplainedOnce)
{
    const MailItem stuck = Add("From: one@example.org\r\nSubject: 1\r\n\r\nx\r\n");
    Add("From: two@example.org\r\nSubject: 2\r\n\r\nx\r\n");
    const MailFolder done = store->TopFolder().AddFolder("Done");
    // Something is in the way in the destination, under the name that the message would take there.
    settings.OutlookMarkReadBeforeDelete = false;
    QString name = QFileInfo(stuck.FilePath()).fileName();
    if (!name.contains(':'))
        name += ":2,";
    QDir().mkpath(done.DiskPath() + "/cur/" + name);
    // The first error is explained once.
    prompts.Expect("exists already");

    FolderRunSettings run;
    run.AfterAction = 2;
    run.MoveToFolderText = "Done";
    CollectedAddresses result;
    ASSERT_TRUE(Run(result, kInboxFolderName, run));
    ASSERT_EQ(store->Inbox().Items().Count(), 1) << "the failed move is not taken for done";
    EXPECT_EQ(store->Inbox().Items().Item(1).EntryID(), stuck.EntryID());
    EXPECT_EQ(done.Items().Count(), 1) << "the run went on with the next message";
    ASSERT_EQ(prompts.Shown.size(), 1);
    EXPECT_TRUE(prompts.Shown.first().startsWith("An error was encountered connecting to Outlook: "))
        << prompts.Shown.first().toStdString();

    // The next run meets the same error and says nothing more.
    ASSERT_TRUE(Run(result, kInboxFolderName, run));
    EXPECT_EQ(store->Inbox().Items().Count(), 1);
    EXPECT_EQ(prompts.Shown.size(), 1);
}

TEST_F(FolderAddressExtractionTest, CancellingTheProgressStopsTheRunBeforeTheNextMessage)
{
    for (const char* sender : {"one@example.org", "two@example.org", "three@example.org"})
        Add(QByteArray("From: ") + sender + "\r\nSubject: s\r\n\r\nx\r\n");
    progress.OnUpdate = [] { SetProcessingCancelled(true); };
    FolderRunSettings run;
    run.AfterAction = 1;
    CollectedAddresses result;
    EXPECT_FALSE(Run(result, kInboxFolderName, run));
    EXPECT_TRUE(result.Lines().isEmpty());
    EXPECT_EQ(progress.Messages.size(), 1);
    for (int index = 1; index <= 3; ++index)
        EXPECT_TRUE(store->Inbox().Items().Item(index).UnRead());
}

}  // namespace

namespace {

TEST_F(FolderAddressExtractionTest, AFolderGivenAsTextIsExportedToTheCSVFileAndMovedToItsFolder)
{
    const MailFolder forms = store->TopFolder().AddFolder("Forms");
    forms.Items().Add("From: Ann <ann@example.org>\r\nSubject: A\r\n\r\nName= Ann\r\n", false);
    forms.Items().Add("From: Bob <bob@example.org>\r\nSubject: B\r\n\r\nName= Bob\r\nAge= 40\r\n", false);
    const MailFolder done = store->TopFolder().AddFolder("Done");

    FolderRunSettings run;
    run.Action = kExportToCSVAction;
    run.ExportFile = Path("forms.csv");
    run.FieldDelimiter = "=";
    run.AfterAction = 2;
    run.MoveToFolderText = OutlookFolderToString({.Kind = -1, .Path = "Done", .EntryID = {}});
    CollectedAddresses result;
    ASSERT_TRUE(ProcessOutlookFolderMessages(TestRetrievalHost::Use(), result,
                                             OutlookFolderToString({.Kind = -1, .Path = "Forms", .EntryID = {}}), run));
    const QStringList lines = QString::fromUtf8(ReadFile(run.ExportFile)).split("\r\n", Qt::SkipEmptyParts);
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
    WriteFile("Contacts/ann.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann\r\nFN:Ann Smith\r\nN:Smith;Ann;;;\r\n"
                                  "EMAIL:ann@example.org\r\nEMAIL:ann.home@example.org\r\nEND:VCARD\r\n");
    const MailItem mail = Add("From: Bob <bob@example.org>\r\nSubject: x\r\n\r\nx\r\n");
    CollectedAddresses result;
    // The missing item is explained as an error of the store.
    prompts.Expect("Unable to locate specified Outlook item");
    ASSERT_TRUE(ProcessOutlookItemsByEntryID(
        TestRetrievalHost::Use(), result, {"Plain <plain@example.net>", mail.EntryID(), "Cann", "Mmissing"},
        {.Sender = true, .Recipients = false, .Body = false, .Attachments = false}, true));
    EXPECT_EQ(result.Lines(),
              (QStringList{"Plain <plain@example.net>", "Bob <bob@example.org>", "Ann Smith <ann@example.org>"}));
    ASSERT_FALSE(progress.Messages.isEmpty());
    EXPECT_TRUE(progress.Messages.first().startsWith("Retrieving addresses from Outlook"))
        << progress.Messages.first().toStdString();
}

}  // namespace

namespace {

class FolderListActionTest : public RequestTest {
protected:
    FolderListActionTest()
    {
        // The list action imports the addresses found.
        TestExchangeHost::Use();
        Instance<TOutlookSettings>().MailStoreRoot = Path("Mail");
        for (const char* sub : {"cur", "new", "tmp"})
            QDir().mkpath(Path("Mail/") + sub);
        store = std::make_unique<MailStore>(Instance<TOutlookSettings>());
    }

    std::unique_ptr<MailStore> store;
};

TEST_F(FolderListActionTest, EachMessagesAddressesGoToTheListActionBeforeTheNextMessage)
{
    const int news = NewGroup("News");
    store->Inbox().Items().Add("From: Ann <ann@example.org>\r\nTo: bob@example.org\r\nSubject: in\r\n\r\nx\r\n", false);
    store->Inbox().Items().Add("From: Carl <carl@example.org>\r\nSubject: in\r\n\r\nx\r\n", false);
    // The list's own mail, which a task of that folder must not make a member of the list.
    Instance<TSendingProfiles>().DefaultEmailAddress = MakeSmtpAddress("news@example.org");
    store->Inbox().Items().Add("From: The News <News@example.org>\r\nSubject: Re: in\r\n\r\nx\r\n", false);
    FolderRunSettings run;
    run.Parts = {.Sender = true, .Recipients = false, .Body = false, .Attachments = false};
    run.Action = int(ImportAction::Subscribe);
    run.Group = "News";
    CollectedAddresses result;
    ASSERT_TRUE(
        ProcessMessageFolder(TestRetrievalHost::Use(), result, InitOutlookFolder(kInboxFolderName), std::nullopt, run));
    EXPECT_EQ(Memberships("ann@example.org", news), 1);
    EXPECT_EQ(Memberships("carl@example.org", news), 1);
    EXPECT_EQ(Memberships("bob@example.org", news), 0) << "recipients were not asked for";
    EXPECT_EQ(Memberships("news@example.org", news), 0) << "the list's own address";
    EXPECT_TRUE(result.Lines().isEmpty()) << "each message's addresses are emptied once handled";
}

}  // namespace

namespace {

/// A list with the automated messages and the sending connected, beside a mail store whose Inbox the tasks read.
class FolderTaskRunTest : public AutomatedMessageTest {
protected:
    FolderTaskRunTest()
    {
        Instance<TOutlookSettings>().MailStoreRoot = Path("Mail");
        for (const char* sub : {"cur", "new", "tmp"})
            QDir().mkpath(Path("Mail/") + sub);
        store = std::make_unique<MailStore>(Instance<TOutlookSettings>());
        store->TopFolder().AddFolder("Done");
        Instance<TSendingSettings>().ShowSendingErrors = false;
        Instance<TSendingSettings>().DisplaySendingSummary = 0;
        Instance<TDebugSettings>().CheckForInternetConnection = false;
    }

    void Add(const QByteArray& message) { store->Inbox().Items().Add(message, false); }

    /// Runs a task of that action on the Inbox, its messages then moved to "Done".
    void RunTask(int action, const QString& group, const QString& schema = {})
    {
        FolderRunSettings run;
        run.Action = kFolderTaskActions[action].Code;
        run.Group = group;
        run.WebFormSchema = schema;
        run.AfterAction = 2;
        run.MoveToFolderText = OutlookFolderToString({.Kind = -1, .Path = "Done", .EntryID = {}});
        CollectedAddresses result;
        ProcessOutlookFolderMessages(TestRetrievalHost::Use(), result,
                                     OutlookFolderToString(InitOutlookFolder(kInboxFolderName)), run);
    }

    int Done() { return store->TopFolder().FindFolder("Done")->Items().Count(); }

    qint64 Memberships(const QString& address, int groupId)
    {
        return dm.DBQV
            .QueryValue("SELECT COUNT(*) FROM qvn_link l JOIN qvn_main m ON m.\"Index\" = l.UserID WHERE "
                        "lower(m.Email) = lower(?) AND l.GroupID = ?",
                        {address, groupId})
            .AsInteger();
    }

    std::unique_ptr<MailStore> store;
    TestRetrievalHost& options = TestRetrievalHost::Use();
};

const QByteArray kPost = "From: Ann Lee <ann@example.org>\r\n"
                         "To: list@example.org\r\n"
                         "Subject: Minutes\r\n"
                         "MIME-Version: 1.0\r\n"
                         "Content-Type: multipart/mixed; boundary=\"M\"\r\n"
                         "\r\n"
                         "--M\r\n"
                         "Content-Type: text/plain\r\n"
                         "\r\n"
                         "The minutes are attached.\r\n"
                         "--M\r\n"
                         "Content-Type: text/plain; name=\"minutes.txt\"\r\n"
                         "Content-Disposition: attachment; filename=\"../../minutes.txt\"\r\n"
                         "\r\n"
                         "We met.\r\n"
                         "--M--\r\n";

TEST_F(FolderTaskRunTest, AMessageForwardedToAGroupBecomesASendingTaskFromTheListOrItsSender)
{
    NewGroup("Board");
    Add(kPost);
    RunTask(kForwardToGroup, "Board");
    options.ForwardFromListAddress = false;
    Add(kPost);
    RunTask(kForwardToGroup, "Board");

    const QList<QueuedTask> tasks = Tasks();
    ASSERT_EQ(tasks.size(), 2);
    for (const QueuedTask& task : tasks) {
        EXPECT_EQ(task.Name, "Admin message to Board");
        EXPECT_EQ(task.Subject, "Minutes");
        // The sender's name for the file cannot place it outside the message's own temporary folder.
        const QFileInfo saved(task.Attachments.trimmed());
        EXPECT_TRUE(saved.isFile()) << task.Attachments.toStdString();
        EXPECT_EQ(saved.fileName(), "minutes.txt");
        EXPECT_FALSE(task.Attachments.contains("..")) << task.Attachments.toStdString();
    }
    EXPECT_FALSE(tasks[0].Sender.contains("ann@example.org")) << tasks[0].Sender.toStdString();
    EXPECT_TRUE(tasks[1].Sender.contains("ann@example.org")) << tasks[1].Sender.toStdString();
    EXPECT_EQ(Done(), 2);
}

TEST_F(FolderTaskRunTest, AForwardToAGroupTheListLacksIsRecordedForTheSenderAndStopsTheRun)
{
    Add(kPost);
    Add("From: bob@example.org\r\nSubject: Second\r\n\r\nx\r\n");
    RunTask(kForwardToGroup, "Nowhere");
    EXPECT_TRUE(Tasks().isEmpty());
    EXPECT_EQ(HistoryCodes(), QList<int>{5000});
    EXPECT_EQ(dm.DBQV.QueryValue(R"(SELECT "Detail" FROM "qvn_hist" WHERE "HistoryCode"=5000)").AsString(),
              "Nowhere~Second");
    EXPECT_EQ(store->Inbox().Items().Count(), 2) << "neither message was moved";
}

TEST_F(FolderTaskRunTest, AWebFormTaskSubscribesItsSubmissionsWithTheSenderAsFallback)
{
    const int news = NewGroup("News");
    Add("From: cy@example.org\r\nSubject: Form\r\n\r\nE-mail: dee@example.org\r\nGroup: News\r\n");
    Add("From: Eve <eve@example.org>\r\nSubject: Form\r\n\r\nGroup: News\r\nFull Name: Eve Park\r\n");
    RunTask(kWebForms, {}, "Default Schema");

    EXPECT_EQ(Memberships("dee@example.org", news), 1);
    EXPECT_EQ(Memberships("eve@example.org", news), 1);
    EXPECT_EQ(Memberships("cy@example.org", news), 0) << "the form's own address counts";
    EXPECT_EQ(Done(), 2);
}

}  // namespace
