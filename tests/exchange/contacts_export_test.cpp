// Members and groups copied into the store's contacts folder: contacts made or updated from members, and each group
// as a group card that replaces the card of its previous export.

#include "database/current_member.h"
#include "exchange/contacts_export.h"
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/contact_folder.h"
#include "members/batch_operations.h"
#include "members/group_filter.h"
#include "members/membership.h"
#include "tests/members/group_fixture.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/mail_servers.h"
#include "tests/support/test_mail_program.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <unistd.h>

namespace {

using P = ContactProperty;

/// The cards of the files as an independent reader reads them.
QJsonArray ReadWithIndependentReader(const QStringList& files)
{
    // The process object lives only for this call, so each call starts the reader script anew and
    // passes it all the given files as arguments.
    QProcess process;
    process.start("/usr/bin/python3", QStringList{SourcePath("tests/support/read_vcards.py")} + files);
    // waitForFinished is false both when Python cannot be started and when it runs longer than 60
    // seconds, so the exit code is looked at only after a finished run. The function returns a
    // value and so cannot use ASSERT; it records the failure and returns an empty array, on which
    // the caller's check of the size ends the test.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "read_vcards.py failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    // Output that is not a JSON array also gives an empty array here, without a failure of its
    // own; the caller has to check the number of cards before it indexes them.
    return QJsonDocument::fromJson(process.readAllStandardOutput()).array();
}

// Collects the values of every line with this name in card order. A name the card does not have
// gives an empty list, because indexing a missing JSON key yields an undefined value whose array
// is empty.
QStringList LineValues(const QJsonValue& card, const char* name)
{
    QStringList values;
    for (const QJsonValue& line : card["lines"][name].toArray())
        values.append(line["value"].toString());
    return values;
}

// Sets up a mail store with an empty contacts folder under the test's own path and gives the tests
// short ways to add members and to read back what an export wrote. Group cards are read through
// Lists, single contacts through Folder.
class ContactsExportTest : public GroupListTest {
protected:
    TestMailProgram mail;

    ContactsExportTest()
    {
        // The settings reference is declared further down but is bound before this body runs. Both
        // paths have to be set before a test exports, since Folder reads the same contacts path
        // that the checks depend on.
        settings.MailStoreRoot = Path("Mail");
        settings.MailStoreContacts = Path("contacts");
        // These are the three subdirectories of a Maildir; mkpath creates the Mail directory above
        // them as well.
        for (const char* sub : {"cur", "new", "tmp"})
            QDir().mkpath(Path("Mail/") + sub);
        QDir().mkpath(Path("contacts"));
    }

    // A failed ASSERT leaves the test body early, possibly while the folder is locked. Unlocking
    // here keeps the read-only mode or the immutable attribute from outlasting the test.
    ~ContactsExportTest() override { MakeContactsWritable(); }

    // Adds a member, writes the full name straight to the table and returns the row's id. A group
    // of 0 means that the member joins none.
    int Member(const QString& email, const QString& fullName, int group)
    {
        const int id = AddMember(email);
        dm.DBQV.Execute("UPDATE qvn_main SET FullName = ? WHERE \"Index\" = ?", {fullName, id});
        if (group > 0)
            AddUserToGroup(id, group);
        return id;
    }

    // Builds a new ContactFolder on each call, so a check does not go through an object made
    // before the export.
    ContactFolder Folder() const { return ContactFolder(settings.MailStoreContacts); }

    // The folder holds contacts and group cards side by side as alternatives of one variant; only
    // the group cards are kept, so a contact in the folder does not change the count.
    QList<DistributionListItem> Lists() const
    {
        QList<DistributionListItem> lists;
        for (const ContactFolderItem& item : Folder().Items())
            if (const auto* list = std::get_if<DistributionListItem>(&item))
                lists.append(*list);
        return lists;
    }

    // Keeps the order of the list's members and the case of their addresses, so comparisons with
    // it check both.
    static QStringList Addresses(const DistributionListItem& list)
    {
        QStringList addresses;
        for (const TSmtpAddress& member : list.Members())
            addresses.append(member.Address);
        return addresses;
    }

    /// The folder's mode does not hold back the superuser, whom only the immutable attribute stops.
    void MakeContactsReadOnly()
    {
        // An ASSERT in a helper returns from the helper only, and the calling test goes on. For an
        // ordinary user the folder stays readable and searchable, so the old list can still be
        // read while no file can be created or removed in it.
        if (geteuid() == 0)
            ASSERT_EQ(QProcess::execute("chattr", {"+i", Path("contacts")}), 0);
        else
            ASSERT_TRUE(QFile::setPermissions(Path("contacts"), QFile::ReadOwner | QFile::ExeOwner));
    }
    void MakeContactsWritable()
    {
        // The result is not checked, because the destructor also comes here after tests that never
        // set the attribute, where there is nothing to clear.
        if (geteuid() == 0)
            QProcess::execute("chattr", {"-i", Path("contacts")});
        // This has to follow the chattr call: the mode of an immutable directory cannot be
        // changed, not even by the superuser.
        QFile::setPermissions(Path("contacts"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    TOutlookSettings& settings = Instance<TOutlookSettings>();
    const TOutlookFolder contacts{};  ///< The default folder: the store's contacts folder.
};

// Runs its tests once for each value of the extended MAPI setting, with the same expectations for
// both.
class DistributionListExport : public ContactsExportTest, public testing::WithParamInterface<bool> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam is usable here
    // and the setting is in place before the test body starts.
    DistributionListExport() { settings.SetUseExtendedMAPI(GetParam()); }
};

// Exports one group three times: first with members, then with changed members, then with none.
// The entry ids show whether a list was replaced or kept.
TEST_P(DistributionListExport, ASecondExportReplacesTheListAndAnEmptyGroupOnlyDeletesIt)
{
    const int club = NewGroup("Club");
    Member("ann@example.org", "Ann Lee", club);
    // The same address as Ann's in other case. The group now has two rows for one address, so with
    // Bob its three members must give two entries.
    Member("ANN@Example.org", "Ann Again", club);
    const int bob = Member("bob@example.net", "", club);
    // A member outside the group, who must appear neither in the list nor in the filtered table.
    Member("other@example.com", "Other", 0);

    ASSERT_TRUE(CreateDistributionList(mail.Program, contacts, "Club", true));
    QList<DistributionListItem> lists = Lists();
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0].DLName(), "Club");
    // One entry for an address in either case.
    EXPECT_EQ(Addresses(lists[0]), (QStringList{"ann@example.org", "bob@example.net"}));
    // Kept to show after the next export that the card is a new one and not the old one edited.
    const QString first = lists[0].EntryID();
    EXPECT_EQ(StoredDistributionListEntryID("Club"), first);
    // What another reader makes of the card: a group whose members are mail addresses.
    const QJsonArray cards = ReadWithIndependentReader({settings.MailStoreContacts + '/' + lists[0].FileName()});
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(LineValues(cards[0], "KIND"), QStringList{"group"});
    EXPECT_EQ(LineValues(cards[0], "FN"), QStringList{"Club"});
    EXPECT_EQ(LineValues(cards[0], "MEMBER"), (QStringList{"mailto:ann@example.org", "mailto:bob@example.net"}));
    // The members cursor stays filtered to the group.
    EXPECT_EQ(dm.tblMain.RecordCount(), 3);

    // One member leaves and one joins, so a list that was merged with the old one would still hold
    // Bob and fail the address check.
    RemoveUserFromGroup(bob, club);
    Member("carl@example.com", "Carl", club);
    ASSERT_TRUE(CreateDistributionList(mail.Program, contacts, "Club", true));
    lists = Lists();
    ASSERT_EQ(lists.size(), 1) << "the list of the first export is gone";
    EXPECT_NE(lists[0].EntryID(), first);
    EXPECT_EQ(StoredDistributionListEntryID("Club"), lists[0].EntryID());
    EXPECT_EQ(Addresses(lists[0]), (QStringList{"ann@example.org", "carl@example.com"}));

    // Removes only the links: the members and the group itself stay, which makes this an empty
    // group and not an unknown one.
    dm.DBQV.Execute("DELETE FROM qvn_link WHERE GroupID = ?", {club});
    prompts.Expect("There are no members in the group, Club.  It will not be exported");
    // An empty group still counts as handled, so the call returns true, although the old list is
    // deleted and no new one takes its place.
    ASSERT_TRUE(CreateDistributionList(mail.Program, contacts, "Club", true));
    EXPECT_TRUE(Lists().isEmpty());
}

// testing::Bool gives false and true, and the lambda turns them into the name endings Plain and
// Extended.
INSTANTIATE_TEST_SUITE_P(BothInterfaces, DistributionListExport, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Extended" : "Plain"; });

// Covers two ways an export can break off after an earlier one succeeded: the new card cannot be
// saved, or the user cancels. The old list has two members and the group three, so the member
// count tells old from new.
TEST_F(ContactsExportTest, AFailedOrCancelledExportLeavesTheOldList)
{
    const int club = NewGroup("Club");
    Member("ann@example.org", "Ann Lee", club);
    Member("bob@example.net", "Bob", club);
    ASSERT_TRUE(CreateDistributionList(mail.Program, contacts, "Club", false));
    const QString old = StoredDistributionListEntryID("Club");
    ASSERT_EQ(Lists().size(), 1);
    Member("carl@example.com", "Carl", club);

    // A folder that cannot be written: the new list is not saved, so the old one must stay, and stay found.
    MakeContactsReadOnly();
    prompts.Expect("An error was encountered creating your distribution list");
    // A failed save is reported by the prompt and not by the result, which stays true; false is
    // what a group that cannot be filtered returns.
    EXPECT_TRUE(CreateDistributionList(mail.Program, contacts, "Club", false));
    ASSERT_EQ(Lists().size(), 1);
    EXPECT_EQ(Lists()[0].EntryID(), old);
    EXPECT_EQ(Lists()[0].Members().size(), 2);
    EXPECT_EQ(StoredDistributionListEntryID("Club"), old);

    // Cancelled while the members are added: the run stops, and the old list is as it was.
    MakeContactsWritable();
    // The folder is writable again, so from here only the cancel can keep the old list. The hook
    // sets it once the display shows the adding of members, which is after the export of Club has
    // begun; the text must match the program's message or the cancel never comes.
    progress.OnUpdate = [this] {
        if (progress.Messages.last().startsWith("Adding Member to Distibution List"))
            SetProcessingCancelled(true);
    };
    const int other = NewGroup("Other");
    Member("dan@example.org", "Dan", other);
    clock.Advance(std::chrono::seconds(2));  // the display shows a step at most once a second
    // Club comes first, so its cancel has a following group to hold back.
    CreateDistributionLists(mail.Program, contacts, {"Club", "Other"}, false);
    ASSERT_EQ(Lists().size(), 1) << "the groups after the cancelled one are not exported";
    EXPECT_EQ(Lists()[0].EntryID(), old);
    EXPECT_EQ(StoredDistributionListEntryID("Club"), old);
    EXPECT_EQ(StoredDistributionListEntryID("Other"), "");
}

// If the export went on after a failed filter, it would write the members of whatever group was
// filtered before. Other has two members and Club one, so such a mix-up would show in the count.
TEST_F(ContactsExportTest, AGroupThatCannotBeFilteredChangesNothingAndStopsTheRun)
{
    const int club = NewGroup("Club");
    Member("ann@example.org", "Ann Lee", club);
    ASSERT_TRUE(CreateDistributionList(mail.Program, contacts, "Club", false));
    const QString old = StoredDistributionListEntryID("Club");
    const int other = NewGroup("Other");
    Member("bob@example.net", "Bob", other);
    Member("carl@example.com", "Carl", other);
    ASSERT_TRUE(FilterTblMainByGroups("Other", false, false));

    // A cancel left from earlier stops the marking of the group's members: the filter stays on the other group.
    SetProcessingCancelled(true);
    // The single-group call does not clear the flag itself, and it reports the failed filter with
    // false.
    EXPECT_FALSE(CreateDistributionList(mail.Program, contacts, "Club", false));
    // The flag is shared state, so it is put back before the checks.
    SetProcessingCancelled(false);
    ASSERT_EQ(Lists().size(), 1);
    EXPECT_EQ(Lists()[0].EntryID(), old);
    EXPECT_EQ(Lists()[0].Members().size(), 1) << "Bob and Carl of the previous filter were not exported";
    EXPECT_EQ(dm.tblMain.RecordCount(), 2);
}

// Unlike the direct call in the test before, the calls that start a whole run must get past a
// cancel flag that is still set.
TEST_F(ContactsExportTest, AnEarlierCancelDoesNotStopTheNextExport)
{
    const int club = NewGroup("Club");
    const int ann = Member("ann@example.org", "Ann Lee", club);
    SetProcessingCancelled(true);
    CreateDistributionLists(mail.Program, contacts, {"Club"}, false);
    ASSERT_EQ(Lists().size(), 1) << "a group of one member shows no progress display that would clear the cancel";

    // The same for a selection of one member.
    MemberSelection selection;
    selection.Add({ann});
    // The hook hands out a pointer to a local variable, so it has to be cleared before the test
    // returns. No ASSERT stands between setting and clearing it, which could otherwise leave the
    // pointer behind.
    BatchState().Window.Selection = [&selection] { return &selection; };
    SetProcessingCancelled(true);
    CreateOutlookContactsForSelectedMembers(mail.Program, {.Folder = contacts});
    BatchState().Window.Selection = nullptr;
    EXPECT_TRUE(Folder().FindByEmail1Address("ann@example.org"));
}

// Checks both sides of the limit: 600 members are exported without a question, 601 bring up the
// prompt.
TEST_F(ContactsExportTest, ALargeGroupAsksFirst)
{
    const int big = NewGroup("Big");
    dm.DBQV.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 601) "
                    "INSERT INTO qvn_main (Email, GroupMembership, LastGroupJoined) "
                    "SELECT 'm' || i || '@example.org', 1, ? FROM n",
                    {big});
    // The member with the lowest index is held back: the condition "Index" > first links the other
    // 600 now, and the last link is added later to cross the limit by one.
    const qint64 first = dm.DBQV.QueryValue("SELECT MIN(\"Index\") FROM qvn_main").AsInteger();
    dm.DBQV.Execute("INSERT INTO qvn_link (UserID, GroupID) SELECT \"Index\", ? FROM qvn_main WHERE \"Index\" > ?",
                    {big, first});
    // 600 members ask nothing.
    ASSERT_TRUE(CreateDistributionList(mail.Program, contacts, "Big", false));
    ASSERT_EQ(Lists().size(), 1);
    EXPECT_EQ(Lists()[0].Members().size(), 600);

    dm.DBQV.Execute("INSERT INTO qvn_link (UserID, GroupID) VALUES (?, ?)", {first, big});
    prompts.Expect("The group, Big, contains 601 records.  Outlook does not function well with distribution lists "
                   "with more than 600 members.",
                   Answer::No);
    // Declining is no failure: the call returns true and the run could go on to another group.
    ASSERT_TRUE(CreateDistributionList(mail.Program, contacts, "Big", false));
    EXPECT_EQ(Lists()[0].Members().size(), 600) << "No leaves the list as it was";
}

// Follows two members into the folder: Ann, who already has a contact there, and Bob, who has none
// and no name either. Every field that is set for Ann is looked up again in her contact.
TEST_F(ContactsExportTest, SelectedMembersBecomeContactsAndAKnownAddressIsUpdated)
{
    // The underscore matters: the category made from this group is expected as "My Friends".
    const int friends = NewGroup("My_Friends");
    const int ann = Member("ann@example.org", "Ann Lee", friends);
    Table& members = dm.tblMain;
    // Edit, Set and Post work on the row the cursor stands on, so Ann has to be found first. The
    // birthday is set through the current member and therefore also before Post.
    ASSERT_TRUE(members.FindId(ann));
    members.Edit();
    // Before :: the compiler looks only for types and namespaces, so this name does not find the
    // fixture's method Member.
    members.Set(Member::FirstName, "Ann");
    members.Set(Member::LastName, "Lee");
    members.Set(Member::Company, "Lee & Co");
    members.Set(Member::City, "Bath");
    members.Set(Member::Phone, "+44 1225 000");
    members.Set(Member::Sex, "f");
    members.Set(Member::Language, "de");
    members.Set(Member::Title, "Dr.");
    SetCurrentMemberBirthday(DateTime(1980, 5, 17, 0, 0));
    members.Post();
    const int bob = Member("bob@example.net", "", 0);
    // The existing contact has the address in other case and an old name. Finding it shows that
    // the match ignores case, and the changed name shows that it was updated.
    ContactItem existing = Folder().AddContact();
    existing.Set(P::Email1Address, "ANN@example.org");
    existing.Set(P::FullName, "Ann Old");
    existing.Save();

    MemberSelection selection;
    selection.Add({bob, ann});
    BatchState().Window.Selection = [&selection] { return &selection; };
    CreateOutlookContactsForSelectedMembers(mail.Program,
                                            {.Folder = contacts, .NoDuplicates = true, .GroupsAsCategories = true});
    BatchState().Window.Selection = nullptr;

    // Bob's new contact and Ann's old one make two; a missed match would make three.
    ASSERT_EQ(Folder().Count(), 2) << "Ann's contact was updated, not added again";
    const std::optional<ContactItem> annContact = Folder().FindByEmail1Address("ann@example.org");
    ASSERT_TRUE(annContact);
    EXPECT_EQ(annContact->EntryID(), existing.EntryID());
    // Some values are converted on the way: the language code "de" becomes "German", and FileAs is
    // taken from the full name.
    const struct {
        P property;
        const char* expected;
    } fields[] = {
        {P::FullName, "Ann Lee"},
        {P::FirstName, "Ann"},
        {P::LastName, "Lee"},
        {P::CompanyName, "Lee & Co"},
        {P::MailingAddressCity, "Bath"},
        {P::BusinessTelephoneNumber, "+44 1225 000"},
        {P::Title, "Dr."},
        {P::Categories, "My Friends"},
        {P::FileAs, "Ann Lee"},
        {P::Language, "German"},
    };
    // EXPECT lets the loop run on after a mismatch, and the property's name in the message tells
    // which field was wrong.
    for (const auto& [property, expected] : fields)
        EXPECT_EQ(annContact->Get(property), expected) << ContactPropertyName(property).toStdString();
    EXPECT_EQ(annContact->Gender(), 1);
    EXPECT_EQ(annContact->Birthday(), QDate(1980, 5, 17));

    const std::optional<ContactItem> bobContact = Folder().FindByEmail1Address("bob@example.net");
    ASSERT_TRUE(bobContact);
    EXPECT_EQ(bobContact->Get(P::FileAs), "bob@example.net") << "without a name the address files the contact";
    // No birthday was set for Bob, and the contact then gives this date in place of an empty one.
    EXPECT_EQ(bobContact->Birthday(), QDate(4501, 1, 1));

    // Without the duplicate check the current member is added once more.
    ASSERT_TRUE(dm.tblMain.FindId(ann));
    // This call works on the row found just before, not on a selection. Ann's address is in the
    // folder already, so the count goes from two to three.
    AddCurrentMemberToOutlookContacts(mail.Program, {.Folder = contacts, .NoDuplicates = false});
    EXPECT_EQ(Folder().Count(), 3);
}

// An export writes only to the local folder; the server learns of it through the sync that
// follows. Each export is therefore followed by a sync before the server is asked.
TEST_F(ContactsExportTest, TheListReachesTheAddressBookServerAndIsReplacedThere)
{
    MailServers servers(Path("servers"), {.CardDav = true});
    ASSERT_EQ(servers.Error(), "");
    const Vdirsyncer vdirsyncer(servers, settings.MailStoreContacts);
    // The first sync runs while the folder is still empty, so the group card arrives as a change
    // in a pair that has been synced before.
    ASSERT_TRUE(vdirsyncer.Sync().Ok());
    const int club = NewGroup("Club");
    Member("ann@example.org", "Ann Lee", club);
    Member("bob@example.net", "Bob", club);

    // Asks the server again on each call, so the result reflects the latest sync. A contact counts
    // as a group when it has members, which leaves plain contacts out.
    const auto groupsOnServer = [&servers] {
        QList<CardDavServerContact> groups;
        for (const CardDavServerContact& contact : servers.CardDavContacts())
            if (!contact.Members.isEmpty())
                groups.append(contact);
        return groups;
    };
    ASSERT_TRUE(CreateDistributionList(mail.Program, contacts, "Club", false));
    DesktopToolRun sync = vdirsyncer.Sync();
    ASSERT_TRUE(sync.Ok()) << sync.Output.toStdString();
    QList<CardDavServerContact> groups = groupsOnServer();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].Name, "Club");
    EXPECT_EQ(groups[0].Members, (QStringList{"mailto:ann@example.org", "mailto:bob@example.net"}));

    Member("carl@example.com", "Carl", club);
    ASSERT_TRUE(CreateDistributionList(mail.Program, contacts, "Club", false));
    // The replacement is a new card and a removed one, and both have to reach the server: had only
    // the new card arrived, two groups would be found.
    sync = vdirsyncer.Sync();
    ASSERT_TRUE(sync.Ok()) << sync.Output.toStdString();
    groups = groupsOnServer();
    ASSERT_EQ(groups.size(), 1) << "the old list went from the server too";
    EXPECT_EQ(groups[0].Members.size(), 3);
    // The same Uid on both sides shows that the group left on the server is the card now in the
    // folder.
    EXPECT_EQ(groups[0].Uid, Lists()[0].Uid());
}

}  // namespace
