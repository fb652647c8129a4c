/*
 * Checks the folder side of the mail program: its version, walking to folders, creating, counting
 * and reading them, the list of recent folders, and the application class. Most tests lay out a
 * Maildir on disk, point the shared TOutlookSettings at it and reach it through
 * GetOutlookAppAndNameSpace, which builds the store from the root named there. A test therefore
 * changes the settings first and asks for the namespace afterwards. Expected prompts are queued
 * before the call that shows them. One suite fills the folder with the real mbsync from an IMAP
 * server instead.
 */
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/mail_program/outlook_folders.h"
#include "mailstore/recent_folder_list.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/mail_servers.h"
#include "tests/support/program_test.h"
#include "tests/support/scripted_mail_host.h"
#include "tests/support/test_foundation_host.h"
#include "tests/support/test_mail_program.h"

#include <QDir>
#include <QFile>

namespace {

QByteArray Message(int number)
{
    return QString("From: Ann <ann@example.test>\r\nTo: club@example.test\r\nSubject: Message %1\r\n"
                   "Message-ID: <m%1@example.test>\r\nDate: Wed, 12 Mar 2025 10:30:00 +0000\r\n\r\nHello.\r\n")
        .arg(number)
        .toUtf8();
}

// One way of laying folders out on disk, with paths relative to the root. The Inbox is the root
// itself in both ways and needs no entry.
struct Layout {
    const char* name;
    const char* club;  ///< Where "Lists/Club" lies below the root.
    const char* sent;
    const char* outbox;
};
// The first puts the folders side by side with dots in their names, the second nests them as
// directories. The names also become the test names.
const Layout kLayouts[] = {{"MaildirPlusPlus", ".Lists.Club", ".Sent", ".Outbox"},
                           {"Nested", "Lists/Club", "Sent", "Outbox"}};

class OutlookFoldersTest : public ProgramTest, public testing::WithParamInterface<Layout> {
protected:
    // The settings are filled before a test can ask for the namespace. Using root here is fine
    // although it is declared further down, since members are initialized before the constructor's
    // body runs. The contacts directory is only named, not made.
    OutlookFoldersTest()
    {
        Instance<TOutlookSettings>().MailStoreRoot = root;
        Instance<TOutlookSettings>().MailStoreContacts = Path("contacts");
    }

    void MakeMaildir(const QString& relative) const
    {
        // With "." as the folder, the three directories land in the root and make it the Inbox.
        for (const char* part : {"cur", "new", "tmp"})
            ASSERT_TRUE(QDir().mkpath(root + '/' + relative + '/' + part));
    }

    /// The Inbox with one message, "Sent", "Outbox" with two and "Lists/Club" with three.
    void MakeStore() const
    {
        const Layout& layout = GetParam();
        for (const char* folder : {".", layout.club, layout.sent, layout.outbox})
            MakeMaildir(folder);
        // Numbers run on across the folders: the Inbox gets message 0, the outbox 1 and 2 and the
        // club 3 to 5, which the table test expects by subject. Each call starts again at 0, so a
        // second call writes the same files and brings back removed ones.
        int number = 0;
        auto deliver = [&](const QString& folder, int count) {
            for (int i = 0; i < count; ++i, ++number)
                WriteFile(QString("%1/%2/new/17000000%3.M1P1.host").arg(root, folder).arg(number), Message(number));
        };
        deliver(".", 1);
        deliver(layout.outbox, 2);
        deliver(layout.club, 3);
    }

    // Asks afresh at each call, so a changed root in the settings takes effect at the next use.
    MailNamespace& Namespace() { return GetOutlookAppAndNameSpace(mail.Program); }

    // Declared before mail, so the path exists before the mail program does.
    const QString root = Path("Mail");
    TestMailProgram mail;
};

TEST(OutlookVersion, ClassesAndNamesFollowTheVersionText)
{
    // These tests do not derive from ProgramTest, so they set up the program state and the
    // foundation's host themselves.
    ProgramState program;
    TestFoundationHost::Use();
    TestMailProgram mail;
    // The class rises with the version: 9 gives 1, 10 gives 2, 11 gives 3, 14 gives 5 and 16 gives
    // 6. Older ones such as "7.0" share class 1. "12.0.4518" is class 4, while a bare "12" is
    // class 3.
    const struct {
        const char* text;
        int versionClass;
    } cases[] = {{"9.0.0.2711", 1}, {"16.0.4266.1001", 6}, {"12", 3},     {"10.0.6626", 2},
                 {"11.0.5510", 3},  {"12.0.4518", 4},      {"14.0.1", 5}, {"7.0", 1}};
    for (const auto& [text, versionClass] : cases)
        EXPECT_EQ(OutlookVersion(mail.Program, text), versionClass) << text;
    // The 1 comes from "7.0", the last text of the table, so adding a case at its end changes what
    // is expected here.
    EXPECT_EQ(OutlookVersion(mail.Program, ""), 1) << "an empty text keeps the cached class";
}

TEST(OutlookVersion, TheStoreIsTheNewest32BitBuild)
{
    ProgramState program;
    TestFoundationHost::Use();
    TestMailProgram mail;
    // Before the application has been fetched its version is not known: the name is then the bare
    // word, and the question whether it is 2007 or newer is answered with yes.
    EXPECT_EQ(GetOutlookVersionName(mail.Program), "Outlook");
    EXPECT_TRUE(IsOutlook2007OrNewer(mail.Program)) << "while not known";
    // This call is what makes the version known; the checks below depend on it.
    GetOutlookApp(mail.Program);
    EXPECT_EQ(GetOutlookVersionClass(mail.Program, nullptr), 6);
    EXPECT_EQ(GetOutlookVersionName(mail.Program), "Outlook 2013 (32 bit)");
    EXPECT_FALSE(OutlookIs64Bit(mail.Program));
    EXPECT_TRUE(IsOutlook2007OrNewer(mail.Program));
    // Names can be had for other classes than the one in use, and class 0 gives "Unknown".
    EXPECT_EQ(OutlookVersionName(mail.Program, 5), "Outlook 2010 (32 bit)");
    EXPECT_EQ(OutlookVersionName(mail.Program, 0), "Unknown");
}

TEST_P(OutlookFoldersTest, WalksToFoldersByNumberNameEntryIDAndPath)
{
    MakeStore();
    MailNamespace& nameSpace = Namespace();
    // In paths a double slash parts the levels. The EntryID is taken from the store because its
    // text is the store's own affair.
    const QString clubID = nameSpace.Store().GetFolderFromPath("Lists//Club").EntryID();
    // The number matters only when the folder names nothing itself: an empty folder with 5 gives
    // "Sent", while the named Inbox with the same 5 gives "Inbox". An EntryID that leads nowhere
    // is followed by the path if there is one.
    const struct {
        const char* what;
        TOutlookFolder folder;
        int defaultNumber;
        QString expected;  ///< The folder's name; empty when it cannot be reached.
    } cases[] = {
        {"the default folder by its number", {}, 5, "Sent"},
        {"the named Inbox", InitOutlookFolder("Inbox"), 5, "Inbox"},
        {"the named contacts in any case", InitOutlookFolder("outlook contacts"), 6, "Contacts"},
        {"an EntryID", {.EntryID = clubID}, 6, "Club"},
        {"a stale EntryID falls back to the path", {.Path = "Lists//Club", .EntryID = "FS/Old/Club"}, 6, "Club"},
        {"a path from the top folder", InitOutlookFolder("Personal Folders//Lists//Club"), 6, "Club"},
        {"a path of a folder name in another case", InitOutlookFolder("lists//CLUB"), 6, "Club"},
        {"a stored form", ParseOutlookFolderString("OL:FH0000~11~Lists//Club"), 6, "Club"},
        {"a folder that is not there", InitOutlookFolder("Lists//Gone"), 6, ""},
        {"a stale EntryID without a path", {.EntryID = "FS/Old/Club"}, 6, ""},
    };
    for (const auto& [what, folder, number, expected] : cases) {
        SCOPED_TRACE(what);
        std::optional<OutlookFolderObject> object;
        // Only a folder that cannot be reached raises a message, and it has to be expected before
        // the walk starts. The "Check: " passed to the call is put in front of the text.
        if (expected.isEmpty())
            prompts.Expect("Check: Unable to navigate to the folder, " + GetOutlookFolderDisplayName(folder) + ".");
        const bool found = NavigateToOLFolder(nameSpace, folder, object, number, true, "Check: ");
        EXPECT_EQ(found, !expected.isEmpty());
        // After a failure the object must be empty, so a caller cannot go on with an earlier
        // folder.
        EXPECT_EQ(object ? object->Name() : QString(), expected);
    }
}

// The path is given from the top folder down, with the top folder's own name first.
TEST_P(OutlookFoldersTest, GivesTheNamesDownToAFolderOfAnEntryID)
{
    MakeStore();
    const MailNamespace& nameSpace = Namespace();
    QStringList names;
    ASSERT_TRUE(
        GetItemPathFromEntryID(nameSpace, nameSpace.Store().GetFolderFromPath("Lists//Club").EntryID(), names, true));
    EXPECT_EQ(names, QStringList({"Personal Folders", "Lists", "Club"}));
    // "FC" is the EntryID of the contacts folder. The list is replaced, not extended: three names
    // are followed by two.
    ASSERT_TRUE(GetItemPathFromEntryID(nameSpace, "FC", names, true));
    EXPECT_EQ(names, QStringList({"Personal Folders", "Contacts"}));
    // An empty EntryID fails without a message, whereas one that leads nowhere is reported to the
    // user.
    EXPECT_FALSE(GetItemPathFromEntryID(nameSpace, "", names, true));
    prompts.Expect("The specified Outlook folder could not be found.");
    EXPECT_FALSE(GetItemPathFromEntryID(nameSpace, "FS/Gone", names, true));
    EXPECT_TRUE(names.isEmpty());
}

TEST_P(OutlookFoldersTest, CreatesAFolderOrTakesTheOneThatIsThere)
{
    MakeStore();
    TOutlookFolder made;
    // The fourth argument asks the user before a folder is made; where it is false, as for
    // "Archive", the folder is made without a question.
    CreateOutlookFolder(mail.Program, InitOutlookFolder("Lists"), "Club", true, true, made);
    EXPECT_EQ(made.Path, "Lists//Club") << "taken as it is, without a question";
    EXPECT_EQ(made.EntryID, Namespace().Store().GetFolderFromPath("Lists//Club").EntryID());

    prompts.Expect("The Outlook folder, Handled, does not exist. Do you want to create it?", Answer::No);
    CreateOutlookFolder(mail.Program, InitOutlookFolder("Lists"), "Handled", true, true, made);
    // Declining sets the result back to the default folder, though it held "Lists//Club" from the
    // call before.
    EXPECT_TRUE(IsDefaultOutlookFolder(made));

    prompts.Expect("The Outlook folder, Handled, does not exist. Do you want to create it?", Answer::Yes);
    CreateOutlookFolder(mail.Program, InitOutlookFolder("Lists"), "Handled", true, true, made);
    EXPECT_EQ(made.Path, "Lists//Handled");
    std::optional<OutlookFolderObject> object;
    // Reached by the EntryID alone, which shows that the one handed back belongs to the new
    // folder.
    ASSERT_TRUE(NavigateToOLFolder(Namespace(), {.EntryID = made.EntryID}, object, 6, false));
    EXPECT_EQ(object->ItemCount(), 0);

    CreateOutlookFolder(mail.Program, {}, "Archive", false, true, made);
    EXPECT_EQ(made.Path, "Archive") << "the default parent is the top folder above the Inbox";
    EXPECT_TRUE(Namespace().Store().GetFolderFromPath("Archive").Exists());

    // The parent does not exist, so the error is shown to the user instead of being thrown, and
    // the result is the default folder again.
    prompts.Expect("An error was encountered creating the Outlook folder, Club: ");
    CreateOutlookFolder(mail.Program, InitOutlookFolder("Nowhere"), "Club", false, true, made);
    EXPECT_TRUE(IsDefaultOutlookFolder(made));
}

TEST_P(OutlookFoldersTest, CountsTheItemsOfFoldersAndDefaultFolders)
{
    MakeStore();
    // The fixture only names this directory in the settings; it has to be there for the card to be
    // counted.
    QDir().mkpath(Path("contacts"));
    WriteFile(Path("contacts/a.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nEND:VCARD\r\n");
    EXPECT_EQ(OutlookFolderItemCount(mail.Program, InitOutlookFolder("Lists//Club"), -1, true), 3);
    EXPECT_EQ(OutlookFolderItemCount(mail.Program, {}, -1, true), 1) << "the default folder is the Inbox";
    // Here 4 is the outbox with its two messages and 10 the contacts with one card. Number 16
    // stands for a folder that is not on disk, which counts as 0 and not as an error.
    EXPECT_EQ(OutlookDefaultFolderItemCount(mail.Program, 4, true), 2);
    EXPECT_EQ(OutlookDefaultFolderItemCount(mail.Program, 16, true), 0) << "a special folder not made yet";
    EXPECT_EQ(OutlookDefaultFolderItemCount(mail.Program, 10, true), 1);

    prompts.Expect("It contains 3 messages.");
    EXPECT_TRUE(TestOutlookFolderConnection(mail.Program, InitOutlookFolder("Lists//Club"), true));
    // The message shows the path with single slashes, though the folder was given as
    // "Lists//Gone".
    prompts.Expect("Unable to navigate to the folder, Lists/Gone.");
    EXPECT_FALSE(TestOutlookFolderConnection(mail.Program, InitOutlookFolder("Lists//Gone"), true));

    // The changed root makes the next call look for a store there, which fails. The result is then
    // -1, which differs from the 0 of an empty folder.
    Instance<TOutlookSettings>().MailStoreRoot = Path("NoMail");
    prompts.Expect("An error was encountered connecting to Outlook: An error was encountered logging into your "
                   "profile: The mail folder");
    EXPECT_EQ(OutlookDefaultFolderItemCount(mail.Program, 6, true), -1);
}

TEST_P(OutlookFoldersTest, TheStoreIsBuiltOnceAndAnewOnlyWhenTheSettingsNameAnotherRoot)
{
    MakeStore();
    MailNamespace& first = Namespace();
    // The address is kept to tell whether the store is the same object, not merely an equal one.
    const MailStore* store = &first.Store();
    Instance<TOutlookSettings>().MailStoreContacts = Path("other contacts");
    EXPECT_EQ(&Namespace(), &first) << "another setting keeps the store";
    EXPECT_EQ(&Namespace().Store(), store);

    const QString other = Path("Other");
    // The three directories alone make a root with an empty Inbox, so its count of 0 sets it apart
    // from the first store's 1.
    for (const char* part : {"cur", "new", "tmp"})
        ASSERT_TRUE(QDir().mkpath(other + '/' + part));
    Instance<TOutlookSettings>().MailStoreRoot = other;
    MailNamespace& second = Namespace();
    // Comparing addresses is sound because the first namespace still exists, so its place in
    // memory cannot have been used again.
    EXPECT_NE(&second, &first);
    EXPECT_EQ(second.Store().Root(), other);
    EXPECT_EQ(second.Store().Inbox().Items().Count(), 0);
    EXPECT_EQ(&Namespace(), &second) << "built once for the new root";
    EXPECT_EQ(first.Store().Inbox().Items().Count(), 1) << "the earlier store stays usable for its holders";

    // Naming the first root again gives its store back, and the namespace is no longer the one of
    // the other root.
    Instance<TOutlookSettings>().MailStoreRoot = root;
    EXPECT_EQ(Namespace().Store().Root(), root);
    EXPECT_NE(&Namespace(), &second);
}

TEST_P(OutlookFoldersTest, ReadsAFolderAsATableInBatches)
{
    MakeStore();
    std::optional<OutlookFolderObject> club;
    ASSERT_TRUE(NavigateToOLFolder(Namespace(), InitOutlookFolder("Lists//Club"), club, 6, false));
    // Both ways of reading get the same handler and must give the same rows. The extended one
    // reads two at a time, so three messages come in batches of 2 and 1, yet the row index runs on
    // through 1, 2, 3.
    for (const bool mapi : {true, false}) {
        SCOPED_TRACE(mapi ? "extended" : "plain");
        QStringList subjects;
        QList<int> indexes;
        const auto onRow = [&](const OutlookTableRow& row, bool&) {
            EXPECT_EQ(row.Columns, "Subject, EntryID");
            EXPECT_EQ(row.FromMapiTable, mapi);
            EXPECT_EQ(row.RowCount, 3);
            ASSERT_EQ(row.Row.size(), 2);
            // EntryIDs of messages start with M, those of contacts and lists with C.
            EXPECT_TRUE(row.Row[1].toString().startsWith('M'));
            subjects << row.Row[0].toString();
            indexes << row.RowIndex;
        };
        ASSERT_TRUE(mapi ? RetrieveOutlookMapiTable_Redemption(*club, "Subject, EntryID", "", onRow, 2)
                         : RetrieveOutlookFolderTable_Automation(*club, "Subject, EntryID", "", onRow));
        // Sorted before comparing, as the order of the rows is not part of what is promised.
        subjects.sort();
        EXPECT_EQ(subjects, QStringList({"Message 3", "Message 4", "Message 5"}));
        EXPECT_EQ(indexes, QList<int>({1, 2, 3}));
    }
    // The contacts folder is read from its vCard files: contacts and lists, each column by its field's name.
    const OutlookFolderObject contacts = OutlookFolderObject::Contacts(Namespace().Store(), Namespace().Contacts());
    // The folder object was made while the settings named another directory. That the read throws
    // shows that the directory is looked up when the table is read, and the same object works
    // again once the setting is put back.
    Instance<TOutlookSettings>().MailStoreContacts = Path("no contacts here");
    EXPECT_THROW(RetrieveOutlookMapiTable_Redemption(
                     contacts, "FullName", "", [](auto&&...) {}, 0),
                 EError);
    WriteFile("contacts/ann.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann\r\nFN:Ann Smith\r\n"
                                  "EMAIL:ann@example.org\r\nEND:VCARD\r\n");
    WriteFile("contacts/club.vcf", "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:club\r\nKIND:group\r\nFN:Club\r\n"
                                   "MEMBER:mailto:ann@example.org\r\nEND:VCARD\r\n");
    Instance<TOutlookSettings>().MailStoreContacts = Path("contacts");
    QList<QVariantList> read;
    ASSERT_TRUE(RetrieveOutlookMapiTable_Redemption(
        contacts, "FullName, Email1Address, EntryID, DLName", "",
        [&](const OutlookTableRow& row, bool&) {
            // A contact and a list make two rows of one table.
            EXPECT_EQ(row.RowCount, 2);
            read << row.Row;
        },
        0));
    ASSERT_EQ(read.size(), 2);
    // A column that the item does not have comes as an invalid QVariant, so the contact's DLName
    // is empty in this way while the list has its name there.
    EXPECT_EQ(read[0], QVariantList({"Ann Smith", "ann@example.org", "Cann", QVariant()}));
    EXPECT_EQ(read[1].value(2).toString(), "Cclub");
    EXPECT_EQ(read[1].value(3).toString(), "Club");

    // The handler sets cancel to true on the second row. The third message is then not delivered,
    // and the result is false to tell a cancelled read from a finished one.
    int rows = 0;
    EXPECT_FALSE(RetrieveOutlookMapiTable_Redemption(
        *club, "Subject", "", [&](const OutlookTableRow&, bool& cancel) { cancel = ++rows == 2; }, 1));
    EXPECT_EQ(rows, 2) << "cancelled at once";
}

// The number of rows is taken at the start, so the reader must cope with finding fewer when it
// gets there.
TEST_P(OutlookFoldersTest, ATableWhoseItemsWentAwayEndsAtTheEmptyBatch)
{
    MakeStore();
    std::optional<OutlookFolderObject> club;
    ASSERT_TRUE(NavigateToOLFolder(Namespace(), InitOutlookFolder("Lists//Club"), club, 6, false));
    // The sync tool removes the folder's messages while the first row is handled.
    for (const bool mapi : {true, false}) {
        SCOPED_TRACE(mapi ? "extended" : "plain");
        // Brings back the files that the first round removed, so that both ways of reading start
        // with three messages.
        MakeStore();
        int rows = 0;
        // Removes the files during the first row only. The messages were all delivered to new/, so
        // clearing that directory empties the folder.
        const auto onRow = [&](const OutlookTableRow& row, bool&) {
            EXPECT_EQ(row.RowCount, 3);
            if (++rows == 1)
                for (const QString& file : QDir(club->Mail()->DiskPath() + "/new").entryList(QDir::Files))
                    QFile::remove(club->Mail()->DiskPath() + "/new/" + file);
        };
        // A folder that empties during the read is not a cancellation, so the result stays true
        // although one row of three came.
        EXPECT_TRUE(mapi ? RetrieveOutlookMapiTable_Redemption(*club, "Subject", "", onRow, 1)
                         : RetrieveOutlookFolderTable_Automation(*club, "Subject", "", onRow));
        EXPECT_EQ(rows, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, OutlookFoldersTest, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<Layout>& layout) { return layout.param.name; });

TEST(RecentFolderList, KeepsTenFoldersBelowTheOneChosenAndOtherFolderLast)
{
    QStringList file;
    // Writes 14 folders, with the "other folder" entry and a blank line after the seventh, to show
    // that neither cuts the list short or stays in the middle.
    for (int i = 1; i <= 14; ++i) {
        file << QString("OL:~11~Folder%1").arg(i);
        if (i == 7)
            file << kOtherFolderEntry << "";
    }
    const TOutlookFolder chosen = InitOutlookFolder("Lists//Club");
    const RecentFolderList list = ArrangeRecentFolders(file, chosen, "Inbox", false);
    // Twelve entries are the chosen folder, ten earlier ones and the "other folder" entry. Of the
    // 14, Folder1 to Folder10 are kept and the last four drop out.
    ASSERT_EQ(list.Entries.size(), 12);
    EXPECT_EQ(list.Entries.first(), "OL:~11~Lists//Club");
    EXPECT_EQ(list.Current, 0);
    EXPECT_EQ(list.Entries.mid(1, 10), file.filter("OL:").mid(0, 10));
    EXPECT_EQ(list.Entries.last(), kOtherFolderEntry);
    EXPECT_EQ(list.Entries.count(kOtherFolderEntry), 1);

    // A folder already listed moves to the top, and the default folder stands for the default text.
    const RecentFolderList again = ArrangeRecentFolders(list.Entries, InitOutlookFolder("Folder3"), "Inbox", false);
    // Folder3 is taken out of its old place before it goes to the top. Below it remain the club
    // and the nine other numbered folders, so the length is again 1 + 10 + 1.
    EXPECT_EQ(again.Entries.mid(0, 3), QStringList({"OL:~11~Folder3", "OL:~11~Lists//Club", "OL:~11~Folder1"}));
    EXPECT_EQ(again.Entries.size(), 12);
    const RecentFolderList inbox = ArrangeRecentFolders({}, {}, "Inbox", false);
    EXPECT_EQ(inbox.Entries, QStringList({"OL:~8~Inbox", kOtherFolderEntry})) << "the bare Inbox is the same folder";
    // For contacts the blank entry is dropped and the contacts folder's own entry is put in. With
    // no folder chosen and no default text nothing is marked as current.
    const RecentFolderList contacts = ArrangeRecentFolders({"", kOtherFolderEntry}, {}, "", true);
    EXPECT_EQ(contacts.Entries, QStringList({kContactsFolderName, kOtherFolderEntry}));
    EXPECT_EQ(contacts.Current, -1);
}

TEST(RecentFolderList, IsKeptInAFileOfLines)
{
    TemporaryHome home;
    const QString file = home.filePath(kOutlookFoldersListFile);
    // A missing file gives no value at all, which differs from a file with an empty list.
    EXPECT_FALSE(ReadRecentFolderFile(file));
    const QStringList entries{"OL:FS/Lists/Club~11~Lists//Club", "Inbox", kOtherFolderEntry};
    ASSERT_TRUE(WriteRecentFolderFile(file, entries));
    EXPECT_EQ(ReadRecentFolderFile(file), entries);
    // The directory is not made on the way; writing below a missing one reports false.
    EXPECT_FALSE(WriteRecentFolderFile(home.filePath("missing/folder.ddt"), entries));
}

// The store as the sync tool keeps it in step with the server: a folder renamed on the server is found by its path
// again, and a folder made through the store reaches the server at the next run.
class OutlookFoldersSyncTest : public ProgramTest, public testing::WithParamInterface<Mbsync::Layout> {
protected:
    TestMailProgram mail;
};

// Uses the store on a Maildir that the sync tool has filled: first a folder whose stored EntryID
// is out of date, then a folder that the store itself makes and the tool carries to the server.
TEST_P(OutlookFoldersSyncTest, FollowsTheServerAndMakesFoldersOnIt)
{
    MailServers servers{Path("servers"), {.Imap = true}};
    ASSERT_EQ(servers.Error(), "");
    ASSERT_TRUE(servers.ImapAppend("Lists/Club", Message(1)));
    // The settings name the same directory that mbsync fills. The pull comes before the namespace
    // is asked for, because the store needs the directory to be there.
    Instance<TOutlookSettings>().MailStoreRoot = Path("Mail");
    Mbsync mbsync(servers, Path("Mail"), GetParam());
    const DesktopToolRun pull = mbsync.Run(Mbsync::Pull);
    ASSERT_TRUE(pull.Ok()) << pull.Output.toStdString();

    // The folder as an account keeps it: an EntryID and the path, and the EntryID gone stale.
    TOutlookFolder club = InitOutlookFolder("Lists//Club");
    club.EntryID = "FS/Lists/Old Club";
    std::optional<OutlookFolderObject> object;
    // "Old Club" is not on disk, so the walk has to succeed by the path.
    ASSERT_TRUE(NavigateToOLFolder(GetOutlookAppAndNameSpace(mail.Program), club, object, 6, false));
    ASSERT_EQ(object->ItemCount(), 1);
    // Items are numbered from 1.
    const MailItem item = object->Mail()->Items().Item(1);
    const std::shared_ptr<SafeMailItem> safe = CreateRedemptionSafeMailItem(item);
    const QString headers = safe->Fields(MapiTag::TransportMessageHeaders).toString();
    EXPECT_TRUE(headers.contains("Message-ID: <m1@example.test>\r\n")) << headers.toStdString();
    // The headers end with the blank line that parts them from the body.
    EXPECT_TRUE(headers.endsWith("\r\n\r\n"));

    TOutlookFolder made;
    CreateOutlookFolder(mail.Program, InitOutlookFolder("Lists"), "Handled", false, true, made);
    ASSERT_EQ(made.Path, "Lists//Handled");
    // Pushing is what takes the folder to the server; until then it exists on disk only.
    const DesktopToolRun push = mbsync.Run(Mbsync::Push);
    ASSERT_TRUE(push.Ok()) << push.Output.toStdString();
    EXPECT_THAT(servers.ImapFolders(), testing::Contains("Lists/Handled"));
}

INSTANTIATE_TEST_SUITE_P(Layouts, OutlookFoldersSyncTest,
                         testing::Values(Mbsync::Layout::MaildirPlusPlus, Mbsync::Layout::Verbatim),
                         [](const testing::TestParamInfo<Mbsync::Layout>& layout) {
                             return layout.param == Mbsync::Layout::MaildirPlusPlus ? "MaildirPlusPlus" : "Verbatim";
                         });

}  // namespace

namespace {

/// Class definitions as a machine without the store's own has them.
class NumberedClassesOnly : public OutlookClassRegistry {
public:
    NumberedClassesOnly(const TOutlookSettings& settings, QStringList defined)
        : OutlookClassRegistry(settings), m_defined(std::move(defined))
    {
    }
    bool ClassExists(const QString& className) const override
    {
        // Adds the given names to what the base class knows. The base has to be asked as well: a
        // plain class defined by the repair is not in the list and would otherwise go unnoticed.
        return m_defined.contains(className) || OutlookClassRegistry::ClassExists(className);
    }

private:
    QStringList m_defined;
};

class OutlookClassesTest : public ProgramTest {
protected:
    TestMailProgram mail;
};

TEST_F(OutlookClassesTest, TheStoreDefinesThePlainClassWhileItIsThere)
{
    Instance<TOutlookSettings>().MailStoreRoot = Path("Mail");
    // The root is named but not yet made, so no class is defined at this point.
    EXPECT_EQ(FindOutlookApplicationClass(mail.Program), "Outlook.Application")
        << "no class at all gives the plain name";
    CheckOutlookClassDefinitions(mail.Program);  // nothing to repair: no question
    // The cur directory is enough for the store to count as being there.
    ASSERT_TRUE(QDir().mkpath(Path("Mail/cur")));
    EXPECT_TRUE(mail.Program.ClassRegistry().ClassExists("Outlook.Application"));
    // The store defines the plain name only, not a numbered one.
    EXPECT_FALSE(mail.Program.ClassRegistry().ClassExists("Outlook.Application.16"));
    CheckOutlookClassDefinitions(mail.Program);
}

TEST_F(OutlookClassesTest, AMissingPlainClassIsCopiedFromTheNewestNumberedOneWhenTheUserAgrees)
{
    // Without a store the plain class is missing, which is the state the repair starts from.
    Instance<TOutlookSettings>().MailStoreRoot = Path("no store");
    // The 6 lies below the range that is searched. It would also win if the endings were compared
    // as text, so finding 16 shows that they are compared as numbers.
    auto numbered = std::make_unique<NumberedClassesOnly>(
        Instance<TOutlookSettings>(),
        QStringList{"Outlook.Application.12", "Outlook.Application.16", "Outlook.Application.6"});
    // Taken before the pointer is handed over. Moving a unique_ptr leaves the object where it is,
    // so the reference holds as long as the program keeps that registry.
    NumberedClassesOnly& registry = *numbered;
    mail.Program.UseClassRegistry(std::move(numbered));
    EXPECT_EQ(FindOutlookApplicationClass(mail.Program), "Outlook.Application.16") << "the newest of 8 to 18";

    const QString question = "Your Outlook base class is not defined. Do you want Quorvane to rectify this?";
    // Declining changes nothing, so the same question comes again at the next check.
    prompts.Expect(question, Answer::No);
    CheckOutlookClassDefinitions(mail.Program);
    EXPECT_FALSE(registry.ClassExists("Outlook.Application"));
    prompts.Expect(question, Answer::Yes);
    CheckOutlookClassDefinitions(mail.Program);
    EXPECT_TRUE(registry.ClassExists("Outlook.Application"));
    // Once the plain class exists it is preferred to the numbered ones.
    EXPECT_EQ(FindOutlookApplicationClass(mail.Program), "Outlook.Application");
    CheckOutlookClassDefinitions(mail.Program);  // defined now: no question
}

TEST_F(OutlookClassesTest, ANamedProfileLogsOnToTheSameStoreAndAMissingStoreIsTheProfilesError)
{
    Instance<TOutlookSettings>().MailStoreRoot = Path("Mail");
    ScriptedMailHost& host = mail.Host;
    host.Profile = "Work";
    host.Password = "secret";
    // Caught by hand because the message itself is checked, for its beginning and for not giving
    // away the password.
    try {
        GetOutlookAppAndNameSpace(mail.Program);
        ADD_FAILURE() << "a missing store logs nobody on";
    } catch (const EError& error) {
        EXPECT_TRUE(error.Message().startsWith("An error was encountered logging into your profile: "))
            << error.Message().toStdString();
        EXPECT_FALSE(error.Message().contains("secret"));
    }
    // The same program logs on as soon as the directory is there, so the failed attempt before is
    // not remembered.
    ASSERT_TRUE(QDir().mkpath(Path("Mail/cur")));
    EXPECT_TRUE(GetOutlookAppAndNameSpace(mail.Program).LoggedOn());
}

}  // namespace
