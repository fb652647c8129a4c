// The address-collection wizard on real sources: a Maildir with sub-folders, a vCard folder kept in step with a
// CardDAV server, a folder of contact files, the older programs' store and nickname files (sound and damaged), and the
// Inbox; and the main window's collection that picks the source by the e-mail program.

#include "app/program_settings.h"
#include "database/database_info.h"
#include "foundation/mail_processing_options.h"
#include "foundation/registry.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "incoming/collection_review.h"
#include "incoming/retrieval_accounts.h"
#include "platform/program_state.h"
#include "requests/subscribe.h"
#include "requests/unsubscribe.h"
#include "sending/sending_profiles.h"
#include "tests/exchange/import_fixture.h"
#include "tests/support/address_book_files.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/mail_servers.h"
#include "tests/support/scripted_program_store.h"
#include "tests/support/test_retrieval_host.h"
#include "tests/ui/support/window_driver.h"
#include "ui/controls/group_picker.h"
#include "ui/incoming/email_software_addresses.h"
#include "ui/incoming/emails_add_frame.h"
#include "ui/incoming/process_addresses_dialog.h"
#include "ui/incoming/process_folders_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace {

// The tags of the older program's records.
constexpr quint8 kName = 2, kFileName = 3, kSenderName = 13, kSenderAddress = 14, kRecipients = 19, kTextPosition = 132,
                 kId = 128, kParentId = 129;

/// The program's windows with the add and remove addresses dialog alone.
class AddressesDialogOnly : public WindowlessDialogs {
public:
    bool ShowProcessAddressesDialog(const ProcessAddressesRequest& request) override
    {
        return RunProcessAddressesDialog(request);
    }
    bool ProvidesProcessAddresses() const override { return true; }
};

class ProcessFoldersTest : public ImportTest {
protected:
    /// The program's desktop store, as the program builds it at start, and the folder runs' host.
    ScriptedMailHost& mailHost = UseScriptedProgramStore();
    TestRetrievalHost& retrievalHost = TestRetrievalHost::Use();

    ProcessFoldersTest()
    {
        SetDatabasePath(gDatabaseProperties(), ListFolder());
        Instance<TOutlookSettings>().MailStoreRoot = Path("Mail");
        Instance<TOutlookSettings>().MailStoreContacts = Path("contacts");
        MakeFolder("");
        QDir().mkpath(Path("contacts"));
        SetEmailSoftware(EmailSoftwareKind::Outlook);
        Provide<MainWindowDialogs, AddressesDialogOnly>();
        TestRetrievalHost::Use();
    }

    static void SetEmailSoftware(EmailSoftwareKind kind)
    {
        Instance<TEmailSoftwareSetting>().EmailSoftware = quint8(kind);
    }

    /// A Maildir++ folder: "Lists/Club" is ".Lists.Club" below the root, which is the Inbox.
    QString MakeFolder(const QString& name) const
    {
        const QString path = name.isEmpty() ? Path("Mail") : Path("Mail/.") + QString(name).replace('/', '.');
        for (const char* part : {"/cur", "/new", "/tmp"})
            QDir().mkpath(path + part);
        return path;
    }

    void AddMessage(const QString& folder, const QByteArray& from, const QByteArray& to, const QByteArray& body)
    {
        const int number = ++messageCount;
        WriteFile(MakeFolder(folder) + QString("/cur/1735000%1.M1P1.desk:2,").arg(number),
                  "From: " + from + "\r\nTo: " + to + "\r\nSubject: Join\r\nMessage-ID: <m" +
                      QByteArray::number(number) + "@desk>\r\nDate: Wed, 12 Mar 2025 10:15:00 +0100\r\n\r\n" + body +
                      "\r\n");
    }

    static void Shoot(const WindowDriver& window, const QString& name)
    {
        const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        if (!folder.isEmpty())
            window.SaveScreenshot(folder + '/' + name);
    }

    static TdlgProcessFolders& Filled(WindowDriver& window)
    {
        auto& dialog = dynamic_cast<TdlgProcessFolders&>(window.Window());
        window.WaitFor([&] { return dialog.Filled(); }, "the folders to be read");
        return dialog;
    }

    /// The node of the names, from the top nodes down.
    static QTreeWidgetItem* Node(QTreeWidget& tree, const QStringList& names)
    {
        QTreeWidgetItem* node = nullptr;
        for (const QString& name : names) {
            const int count = node ? node->childCount() : tree.topLevelItemCount();
            QTreeWidgetItem* found = nullptr;
            for (int i = 0; i < count && !found; ++i) {
                QTreeWidgetItem* child = node ? node->child(i) : tree.topLevelItem(i);
                if (child->text(0) == name)
                    found = child;
            }
            if (!found)
                throw WindowDriverError("no node " + names.join('/').toStdString());
            node = found;
        }
        return node;
    }

    static void ClickNode(QTreeWidget& tree, const QStringList& names)
    {
        QTreeWidgetItem* node = Node(tree, names);
        tree.scrollToItem(node);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(node).center());
        if (tree.currentItem() != node)
            throw WindowDriverError("the click did not choose " + names.join('/').toStdString());
    }

    int messageCount = 0;

    /// The bare addresses of the collected lines, sorted.
    static QStringList Bare(const QStringList& lines)
    {
        QStringList bare;
        for (const QString& line : lines)
            bare.append(line.section('<', -1).remove('>').trimmed().toLower());
        bare.sort();
        return bare;
    }
};

TEST_F(ProcessFoldersTest, CollectsAFolderWithItsSubFoldersAndFinishAddsThemToTheList)
{
    AddMessage("Lists", "Ann Lee <ann@example.org>", "club@example.org", "Hello");
    AddMessage("Lists/Club", "bob@example.net", "club@example.org", "Please add carl@example.com too");
    AddMessage("Lists/Club/Old", "Dora <dora@example.org>", "club@example.org", "");
    AddMessage("Other", "nobody@example.org", "club@example.org", "");
    AddMessage("", "inbox@example.org", "club@example.org", "");
    Instance<TProgramSettings>().DefaultAddressRetrievalFields = "1";

    TdlgProcessFolders dialog;
    WindowDriver window(dialog);
    Filled(window);
    EXPECT_EQ(dialog.windowTitle(), "Retrieve Addresses from Outlook (Step 1 of 2)");
    EXPECT_EQ(dialog.lblPrompt->text(), "Select an Outlook folder containing messages or contacts:");
    // A value shorter than the four choices counts as sender and recipients.
    EXPECT_TRUE(dialog.chkSender->isChecked() && dialog.chkToCc->isChecked());
    EXPECT_FALSE(dialog.chkBody->isChecked() || dialog.chkAttachments->isChecked());
    // The Inbox is chosen at first.
    ASSERT_NE(dialog.trvFolders->currentItem(), nullptr);
    EXPECT_EQ(dialog.trvFolders->currentItem()->text(0), "Inbox");
    Shoot(window, "process-folders-folders.png");

    window.Tick("chkSender", false);
    window.Tick("chkToCc", false);
    prompts.Expect("Specify which fields Quorvane will retrieve addresses from.");
    window.Click("btnNext");
    EXPECT_FALSE(dialog.OnSecondPage());

    window.Tick("chkSender");
    window.Tick("chkBody");
    ClickNode(*dialog.trvFolders, {"Personal Folders", "Lists"});
    window.Tick("chkIncludeSubFolders");
    window.Click("btnNext");
    ASSERT_TRUE(dialog.OnSecondPage());
    EXPECT_EQ(dialog.windowTitle(), "Retrieve Addresses from Outlook (Step 2 of 2)");
    EXPECT_EQ(dialog.EmailsAddFrame->lblHeading->text(), "4 addresses were retrieved from the specified folder:");
    // Sorted, every sub-folder's messages read, and nothing from beside the chosen folder.
    EXPECT_EQ(Bare(dialog.Collected.Lines()),
              (QStringList{"ann@example.org", "bob@example.net", "carl@example.com", "dora@example.org"}));
    EXPECT_EQ(dialog.EmailsAddFrame->memAddresses->toPlainText().split('\n').size(), 4);
    EXPECT_EQ(window.Find<QPushButton>("btnNext").text(), "&Finish");
    Shoot(window, "process-folders-add.png");

    // Previous goes back to the choice, and Next again appends what it collects again.
    window.Click("btnPrevious");
    EXPECT_FALSE(dialog.OnSecondPage());
    EXPECT_EQ(dialog.windowTitle(), "Retrieve Addresses from Outlook (Step 1 of 2)");
    window.Tick("chkIncludeSubFolders", false);
    window.Click("btnNext");
    EXPECT_EQ(dialog.EmailsAddFrame->lblHeading->text(), "1 addresses were retrieved from the specified folder:");

    dialog.EmailsAddFrame->cmbGroup->SetText("News");
    window.Click("btnNext");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(MemberCount(), 4);
    EXPECT_EQ(GroupMemberCount(news), 4);
    EXPECT_EQ(Instance<TProgramSettings>().DefaultAddressRetrievalFields, "1010");
}

TEST_F(ProcessFoldersTest, TheGroupBoxOfTheSecondStepTakesTypingAndTheOtherKeysStillReachTheWizard)
{
    AddMessage("", "Ann Lee <ann@example.org>", "club@example.org", "Hello");
    TdlgProcessFolders dialog;
    WindowDriver window(dialog);
    Filled(window);
    window.Click("btnNext");
    ASSERT_TRUE(dialog.OnSecondPage());

    // Keys typed into the box, as the user types them: to the control that has the focus after a click into it.
    TVtjvCheckTreeViewComboBox& group = *dialog.EmailsAddFrame->cmbGroup;
    QTest::mouseClick(group.lineEdit(), Qt::LeftButton);
    ASSERT_TRUE(group.lineEdit()->hasFocus());
    window.Press(Qt::Key_A, Qt::ControlModifier);
    for (const Qt::Key key : {Qt::Key_B, Qt::Key_O, Qt::Key_A, Qt::Key_R, Qt::Key_D, Qt::Key_S, Qt::Key_Backspace})
        window.Press(key);
    for (const Qt::Key key : {Qt::Key_F1, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_Tab})
        window.Press(key);
    EXPECT_EQ(group.Text(), "board");
    // A letter that a button does not take goes on to the group box.
    window.Find("btnPrevious").setFocus();
    window.Press(Qt::Key_Y);
    EXPECT_EQ(group.Text(), "boardy");
    group.SetText("News");

    // A letter typed while the list of addresses has the focus still goes into that list.
    auto& addresses = *dialog.EmailsAddFrame->memAddresses;
    addresses.setFocus();
    window.Press(Qt::Key_End, Qt::ControlModifier);
    window.Press(Qt::Key_X);
    EXPECT_TRUE(addresses.toPlainText().endsWith('x'));
    addresses.setPlainText("Ann Lee <ann@example.org>");

    // Return presses Finish.
    group.lineEdit()->setFocus();
    window.Press(Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(MemberCount(), 1);
}

// The list's own mail names the list at every turn: its addresses never come back as members. Someone who left the
// list is collected, and the page says so before Finish subscribes them again.
TEST_F(ProcessFoldersTest, TheListsOwnAddressesAreLeftOutAndThoseWhoUnsubscribedAreNamed)
{
    Instance<TSendingProfiles>().DefaultEmailAddress = MakeSmtpAddress("news@example.org", "The News");
    TRetrievalAccount mailbox = DefaultRetrievalAccount();
    mailbox.Pop = MakePopSettings("127.0.0.1", "Club@Example.org", "secret");
    Instance<TRetrievalAccounts>().Add(mailbox);
    ASSERT_TRUE(ProcessSubscribe(
        {.Address = MakeSmtpAddress("bob@example.net"), .Group = "News", .Source = RequestSource::Administrator}));
    ASSERT_TRUE(ProcessUnsubscribe({.Group = "News", .Address = MakeSmtpAddress("bob@example.net")}));
    ASSERT_EQ(MemberCount(), 0);
    AddMessage("", "Ann Lee <ann@example.org>", "club@example.org", "Please add me");
    AddMessage("", "The News <news@example.org>", "bob@example.net", "The news of the week");

    TdlgProcessFolders dialog;
    WindowDriver window(dialog);
    Filled(window);
    window.Click("btnNext");
    ASSERT_TRUE(dialog.OnSecondPage());
    EXPECT_EQ(Bare(dialog.Collected.Lines()), (QStringList{"ann@example.org", "bob@example.net"}));
    EXPECT_EQ(dialog.EmailsAddFrame->lblHeading->text(),
              "2 addresses were retrieved from the specified folder:\n\n"
              "The list's own addresses were left out: club@example.org, The News <news@example.org>.\n"
              "Unsubscribed before, and subscribed again if added: bob@example.net.");
    Shoot(window, "process-folders-review.png");

    dialog.EmailsAddFrame->cmbGroup->SetText("News");
    window.Click("btnNext");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(MemberCount(), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_main WHERE Email IN ('club@example.org', 'news@example.org')"), 0);

    // An address book read without the wizard's window: the dialog that takes its addresses says the same.
    WriteFile("Book/news.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:The News\r\nEMAIL:news@example.org\r\nEND:VCARD\r\n");
    WriteFile("Book/dan.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Dan\r\nEMAIL:dan@example.com\r\nEND:VCARD\r\n");
    SetEmailSoftware(EmailSoftwareKind::OutlookExpress);
    prompts.ExpectChoice("Windows Address Book", Path("Book"));
    const ExpectedDialog adding([&](WindowDriver& box) {
        auto& frame = dynamic_cast<TfraEmailsAdd&>(box.Find("fraEmailsAdd"));
        EXPECT_EQ(frame.lblHeading->text(), "1 addresses were retrieved from the specified folder\n\n"
                                            "The list's own address was left out: The News <news@example.org>.");
        EXPECT_EQ(frame.memAddresses->toPlainText(), "Dan <dan@example.com>");
        Shoot(box, "process-addresses-review.png");
        box.Cancel();
    });
    GetAddressesFromOutlook(true);

    // Sent through the desktop store, the list's mail goes out as the sending account's own address.
    const QString msmtp = QDir::homePath() + "/.msmtprc";
    WriteFile(msmtp, "account list\nhost 127.0.0.1\nfrom list@example.test\naccount default : list\n");
    QFile::setPermissions(msmtp, QFile::ReadOwner | QFile::WriteOwner);
    SetEmailSoftware(EmailSoftwareKind::Outlook);
    TSendingProfile profile = Instance<TSendingProfiles>().MakeDefaultProfile();
    profile.Sender = MakeSmtpAddress("news@example.org", "The News");
    ASSERT_TRUE(Instance<TSendingProfiles>().SaveChangesToProfile(profile));
    Instance<TSendingProfiles>().SetRoleProfileID(SendingRole::Administrator, profile.ID);
    EXPECT_EQ(ListOwnAddresses(), (QStringList{"news@example.org", "list@example.test", "club@example.org"}));

    // Blocking that keeps leavers out is named instead.
    Instance<TBlockingOptions>().UnsubscriberBlocking = UnsubscriberBlockingMode::NotTheList;
    EXPECT_EQ(CollectionReviewText({.Unsubscribed = {"bob@example.net"}}),
              "Unsubscribed before, and kept from joining again by your blocking rules: bob@example.net.");
}

TEST_F(ProcessFoldersTest, TheContactsFolderShowsTheMainAddressChoiceAndLeavesTheFieldChoiceStored)
{
    WriteFile("contacts/ann.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann\r\nFN:Ann Lee\r\nEMAIL:ann@example.org\r\n"
                                  "EMAIL:ann.lee@example.net\r\nCATEGORIES:Board\r\nEND:VCARD\r\n");
    Instance<TProgramSettings>().DefaultAddressRetrievalFields = "0110";
    Instance<TProgramSettings>().ProcessOnlyPrimaryAddress = false;
    TdlgProcessFolders dialog;
    dialog.TwoStep = false;
    WindowDriver window(dialog);
    Filled(window);
    ClickNode(*dialog.trvFolders, {"Personal Folders", "Contacts"});
    EXPECT_TRUE(dialog.pnlContacts->isVisible());
    EXPECT_FALSE(dialog.pnlFields->isVisible());
    EXPECT_EQ(dialog.windowTitle(), "Retrieve Addresses from Outlook");
    Shoot(window, "process-folders-contacts.png");
    window.Tick("chkOnlyPrimary");
    window.Click("btnNext");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Collected.Lines(), QStringList{"Ann Lee <ann@example.org>"});
    EXPECT_EQ(dialog.Collected.Categories(), QStringList{"Board"});
    EXPECT_TRUE(Instance<TProgramSettings>().ProcessOnlyPrimaryAddress);
    EXPECT_EQ(Instance<TProgramSettings>().DefaultAddressRetrievalFields, "0110");
}

TEST_F(ProcessFoldersTest, AVCardFolderKeptInStepWithTheServerIsReadAsAddressBookAndContactsFolder)
{
    MailServers servers(Path("servers"), {.CardDav = true});
    ASSERT_EQ(servers.Error(), "");
    ASSERT_TRUE(servers.CardDavPut("ann.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann\r\nFN:Ann Lee\r\nN:Lee;Ann;;;\r\n"
                                              "ORG:Lee & Co\r\nEMAIL;TYPE=INTERNET:ann@example.org\r\nEND:VCARD\r\n"));
    ASSERT_TRUE(servers.CardDavPut("bob.vcf", "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:bob\r\nFN:Bob Brown\r\n"
                                              "EMAIL:bob@example.net\r\nCATEGORIES:Club\r\nEND:VCARD\r\n"));
    ASSERT_TRUE(servers.CardDavPut("club.vcf", "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:club\r\nKIND:group\r\nFN:Club\r\n"
                                               "MEMBER:mailto:carl@example.com\r\nEND:VCARD\r\n"));
    const QString folder = Path("Synced");
    const DesktopToolRun sync = Vdirsyncer(servers, folder).Sync();
    ASSERT_TRUE(sync.Ok()) << sync.Output.toStdString();

    // The address book takes the contacts alone, each with its details.
    SetEmailSoftware(EmailSoftwareKind::OutlookExpress);
    prompts.ExpectChoice("Windows Address Book", folder);
    QStringList lines;
    GetAddressesFromOutlook(true, &lines);
    EXPECT_EQ(lines, (QStringList{"Ann Lee <ann@example.org>", "Bob Brown <bob@example.net>"}));

    // A book that is gone cannot be opened.
    prompts.ExpectChoice("Windows Address Book", Path("Gone"));
    prompts.Expect("QVN encountered the following error while opening your address book:");
    prompts.Expect("No e-mail addresses were found in specified folder");
    QStringList none;
    GetAddressesFromOutlook(true, &none);
    EXPECT_TRUE(none.isEmpty());

    // The same folder as the store's contacts folder gives the lists' members too, with their categories.
    SetEmailSoftware(EmailSoftwareKind::Outlook);
    Instance<TOutlookSettings>().MailStoreContacts = folder;
    lines.clear();
    GetAddressesFromOutlook(true, &lines);
    EXPECT_EQ(Bare(lines), (QStringList{"ann@example.org", "bob@example.net", "carl@example.com"}));
}

TEST_F(ProcessFoldersTest, AFolderOfContactFilesIsReadWithItsSubFolders)
{
    WriteFile("People/Ann Lee.contact",
              ContactFileXml({.Email = "ann@example.org", .FormattedName = "Ann Lee", .GivenName = "Ann"}));
    WriteFile("People/Club/Bob.contact", ContactFileXml({.Email = "bob@example.net", .FormattedName = "Bob"}));
    WriteFile("People/No mail.contact", ContactFileXml({.FormattedName = "Carl"}));
    SetEmailSoftware(EmailSoftwareKind::WindowsMail);
    prompts.ExpectChoice("Windows Contacts", Path("People"));
    QStringList lines;
    GetAddressesFromOutlook(true, &lines);
    EXPECT_EQ(lines, (QStringList{"Ann Lee <ann@example.org>", "Bob <bob@example.net>"}));

    // A contact file that is no contact ends the reading with what came before.
    WriteFile("People/Zed.contact", "<contact><broken");
    prompts.ExpectChoice("Windows Contacts", Path("People"));
    prompts.Expect("An error was encountered processing Windows Contacts:");
    lines.clear();
    GetAddressesFromOutlook(true, &lines);
    EXPECT_EQ(lines.size(), 2);
}

/// A folder list of a root with an Inbox and a folder "Club", and Club's store file of three messages.
struct OutlookExpressStore {
    DbxWriter folders;
    DbxWriter club;
    quint32 clubRoot = 0;
    quint32 clubNode = 0;
    QList<quint32> blocks;  ///< Of the long text.

    OutlookExpressStore()
    {
        const quint32 root = folders.AddObject(
            {DbxNumber(kId, 1), DbxNumber(kParentId, 0), DbxText(kName, "Local Folders"), DbxNumber(6, 1)});
        const quint32 inbox = folders.AddObject(
            {DbxNumber(kId, 2), DbxNumber(kParentId, 1), DbxText(kName, "Inbox"), DbxText(kFileName, "Inbox.dbx")});
        const quint32 clubFolder = folders.AddObject(
            {DbxNumber(kId, 3), DbxNumber(kParentId, 1), DbxText(kName, "Club"), DbxText(kFileName, "Club.dbx")});
        folders.SetRoot(folders.AddNode({{root, 0}, {inbox, 0}, {clubFolder, 0}}));

        QByteArray text = "From: Ann Lee <ann@example.org>\r\n\r\n";
        for (int i = 0; i < 30; ++i)
            text += "Line " + QByteArray::number(i) + " of the long text\r\n";
        text += "Write to erin@example.com\r\n";
        const quint32 longText = club.AddText(text);
        blocks = club.LastTextBlocks();
        const quint32 ann =
            club.AddObject({DbxText(kSenderName, "Ann Lee"), DbxText(kSenderAddress, "ann@example.org"),
                            DbxText(kRecipients, "club@example.org"), DbxNumber(kTextPosition, longText)});
        const quint32 bob = club.AddObject({DbxText(kSenderName, "Bob"), DbxText(kSenderAddress, "bob@example.net"),
                                            DbxText(kRecipients, "a@example.org;b@example.org")});
        const quint32 carl = club.AddObject({DbxText(kSenderAddress, "carl@example.com")});
        clubNode = club.AddNode({{bob, 0}, {carl, 0}});
        clubRoot = club.AddNode({{ann, 0}}, clubNode);
        club.SetRoot(clubRoot);
    }
};

TEST_F(ProcessFoldersTest, AnOlderStoresFolderIsReadWholeOrAsFarAsItIsSoundAndItsInboxFromTheInbox)
{
    const QStringList sound{"a@example.org",    "ann@example.org",  "b@example.org",   "bob@example.net",
                            "carl@example.com", "club@example.org", "erin@example.com"};
    const struct {
        const char* damage;
        std::function<void(OutlookExpressStore&)> apply;
        QStringList found;
    } cases[] = {
        {"nothing", [](OutlookExpressStore&) {}, sound},
        {"a text chain whose last block leads back to the first",
         [](OutlookExpressStore& s) { s.club.Put(s.blocks.last() + 12, s.blocks.first()); }, sound},
        {"a text block that leads past the end, which ends the text",
         [](OutlookExpressStore& s) { s.club.Put(s.blocks.first() + 12, 0xFFFFFF00); },
         {"a@example.org", "ann@example.org", "b@example.org", "bob@example.net", "carl@example.com",
          "club@example.org"}},
        {"a node position past the end, which loses that node's messages",
         [](OutlookExpressStore& s) { s.club.Put(s.clubRoot + 8, 0xFFFFFFF0); },
         {"ann@example.org", "club@example.org", "erin@example.com"}},
        {"an entry count far too large", [](OutlookExpressStore& s) { s.club.Put(s.clubNode + 16, 0xFFFFFF00); },
         sound},
        {"an object with more index entries than it holds, which is skipped",
         [](OutlookExpressStore& s) {
             const quint32 bad = s.club.AddObject({DbxText(kSenderAddress, "lost@example.org")});
             s.club.Put(bad + 8, 0x00FF0000);
             s.club.Put(s.clubNode + 24 + 4, s.club.AddNode({{bad, 0}}));
         },
         sound},
    };
    RegWriteValue("\\Software\\Microsoft\\Outlook Express", "Store Root", Path("OE"));
    bool shot = false;
    for (const auto& [damage, apply, found] : cases) {
        SCOPED_TRACE(damage);
        OutlookExpressStore store;
        apply(store);
        WriteFile("OE/Folders.dbx", store.folders.Bytes());
        WriteFile("OE/Club.dbx", store.club.Bytes());
        TdlgProcessFolders dialog;
        dialog.Mode = AddressSource::OutlookExpressFolder;
        dialog.TwoStep = false;
        WindowDriver window(dialog);
        Filled(window);
        EXPECT_EQ(dialog.windowTitle(), "Retrieve Addresses from Outlook Express");
        EXPECT_FALSE(dialog.chkAttachments->isEnabled());
        ClickNode(*dialog.trvFolders, {"Local Folders", "Club"});
        window.Tick("chkBody");
        if (!shot) {
            Shoot(window, "process-folders-older-store.png");
            shot = true;
        }
        window.Click("btnNext");
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(Bare(dialog.Collected.Lines()), found);
    }

    // The store's Inbox is the e-mail program's Inbox, whatever its folder file holds.
    AddMessage("", "Erin <erin@example.com>", "club@example.org", "");
    WriteFile("OE/Inbox.dbx", "damaged");
    TdlgProcessFolders dialog;
    dialog.Mode = AddressSource::OutlookExpressFolder;
    dialog.TwoStep = false;
    WindowDriver window(dialog);
    Filled(window);
    ClickNode(*dialog.trvFolders, {"Local Folders", "Inbox"});
    window.Click("btnNext");
    EXPECT_EQ(dialog.Collected.Lines(), (QStringList{"club@example.org", "Erin <erin@example.com>"}));
}

TEST_F(ProcessFoldersTest, WithoutAStoreToReadTheOlderProgramsInboxIsTheEmailProgramsInbox)
{
    AddMessage("", "Erin <erin@example.com>", "Club <club@example.org>", "");
    prompts.ExpectChoice("Outlook Express Store", std::nullopt);
    TdlgProcessFolders dialog;
    dialog.Mode = AddressSource::OutlookExpressFolder;
    dialog.TwoStep = false;
    WindowDriver window(dialog);
    Filled(window);
    EXPECT_EQ(dialog.Mode, AddressSource::Inbox);
    EXPECT_EQ(dialog.trvFolders->topLevelItem(0)->text(0), "Outlook Express");
    EXPECT_EQ(dialog.trvFolders->currentItem()->text(0), "Inbox");
    EXPECT_FALSE(dialog.trvFolders->isEnabled());
    EXPECT_FALSE(dialog.chkIncludeSubFolders->isVisible());
    window.Click("btnNext");
    EXPECT_EQ(dialog.Collected.Lines(), (QStringList{"Club <club@example.org>", "Erin <erin@example.com>"}));
}

TEST_F(ProcessFoldersTest, TheInboxAndTheSelectedItemsShowOneNode)
{
    AddMessage("", "Erin <erin@example.com>", "club@example.org", "");
    const struct {
        AddressSource mode;
        EmailSoftwareKind software;
        const char* caption;
        const char* prompt;
        const char* root;
        bool attachments;
        const char* screenshot;
    } cases[] = {
        {AddressSource::Inbox, EmailSoftwareKind::Other, "Retrieve Addresses from Windows Mail (Step 1 of 2)",
         "Retrieve addresses from messages in your Inbox:", "Default E-mail Software", false,
         "process-folders-inbox.png"},
        {AddressSource::Inbox, EmailSoftwareKind::WindowsMail, "Retrieve Addresses from Windows Mail (Step 1 of 2)",
         "Retrieve addresses from messages in your Windows Mail Inbox:", "Windows Mail", false, nullptr},
        {AddressSource::SelectedItems, EmailSoftwareKind::Outlook,
         "Retrieve addresses from Outlook Folders (Step 1 of 2)",
         "Specify your options for processing your selection from Outlook:", "Outlook", true,
         "process-folders-selection.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        SetEmailSoftware(c.software);
        TdlgProcessFolders dialog;
        dialog.Mode = c.mode;
        dialog.EntryIDs = {"zed@example.org"};
        WindowDriver window(dialog);
        Filled(window);
        EXPECT_EQ(dialog.windowTitle(), c.caption);
        EXPECT_EQ(dialog.lblPrompt->text(), c.prompt);
        EXPECT_EQ(dialog.trvFolders->topLevelItem(0)->text(0), c.root);
        EXPECT_EQ(dialog.chkAttachments->isEnabled(), c.attachments);
        EXPECT_FALSE(dialog.chkIncludeSubFolders->isVisible());
        if (c.screenshot)
            Shoot(window, c.screenshot);
        window.Click("btnNext");
        ASSERT_TRUE(dialog.OnSecondPage());
        const QStringList expected = c.mode == AddressSource::Inbox
                                         ? QStringList{"club@example.org", "Erin <erin@example.com>"}
                                         : QStringList{"zed@example.org"};
        EXPECT_EQ(dialog.Collected.Lines(), expected);
        window.Cancel();
    }
}

TEST_F(ProcessFoldersTest, NicknameFilesGoToTheAddDialogWithTheirGroupsAsCategories)
{
    WriteFile("Program/deudora.ini", "[Settings]\r\nDataFolder=" + Path("EudoraData").toUtf8() + "\r\n");
    RegWriteValue("Software\\Qualcomm\\Eudora\\CommandLine", "current", Path("Program/eudora.exe"));
    WriteFile("EudoraData/NNdbase.txt", "alias ann ann@example.org\r\nnote ann <first:Ann><last:Lee>\r\n"
                                        "alias carl carl@example.com\r\nnote dora <name:Dora>\r\n");
    WriteFile("EudoraData/Nickname/Friends.txt", "alias board a@example.org,b@example.org\n");
    const int friends = NewGroup("Friends");
    StartAfresh();
    SetEmailSoftware(EmailSoftwareKind::Eudora);

    const ExpectedDialog dialog([&](WindowDriver& window) {
        EXPECT_EQ(window.Window().windowTitle(), "Process Addresses (Step 2 of 2)");
        auto& frame = dynamic_cast<TfraEmailsAdd&>(window.Find("fraEmailsAdd"));
        EXPECT_EQ(frame.lblHeading->text(), "4 addresses were retrieved from the specified folder");
        EXPECT_EQ(frame.memAddresses->toPlainText(),
                  "a@example.org\nAnn Lee <ann@example.org>\nb@example.org\nCarl <carl@example.com>");
        EXPECT_EQ(frame.cmbGroup->Text(), "EUDORA GROUP NAMES");
        Shoot(window, "process-addresses-collected.png");
        window.Click("btnOK");
    });
    GetAddressesFromOutlook(true);
    EXPECT_EQ(MemberCount(), 4);
    EXPECT_EQ(Memberships("a@example.org", friends), 1);
    EXPECT_EQ(Memberships("b@example.org", friends), 1);
}

TEST_F(ProcessFoldersTest, TheCollectionSaysWhenItHasNoSourceOrFindsNothing)
{
    for (const EmailSoftwareKind kind : {EmailSoftwareKind::None, EmailSoftwareKind::NotChosen}) {
        SetEmailSoftware(kind);
        prompts.Expect("You have not specified supported email software for the retrieval of contacts.");
        GetAddressesFromOutlook(true);
    }

    SetEmailSoftware(EmailSoftwareKind::Eudora);
    prompts.ExpectChoice("Eudora Address Book", Path("Nowhere"));
    prompts.Expect("Your Eudora address book could not be found.");
    prompts.Expect("No e-mail addresses were found in specified folder");
    GetAddressesFromOutlook(true);

    // The Inbox of another e-mail program, empty.
    SetEmailSoftware(EmailSoftwareKind::Other);
    const ExpectedDialog wizard([](WindowDriver& window) {
        Filled(window);
        window.Click("btnNext");
    });
    prompts.Expect("No e-mail addresses were found in specified folder");
    QStringList lines;
    GetAddressesFromOutlook(false, &lines);
    EXPECT_TRUE(lines.isEmpty());
}

}  // namespace
