/*
 * Checks how group names are validated, cleaned, looked up, cached and created. Names and IDs are
 * resolved through the groups table, with a look-up cache in front of it that is tied to one list.
 * A look-up may move the table's cursor or take off the filter that hides deleted groups, so the
 * tests read fields right after a look-up and put the filter back where needed. The last tests
 * cover the naming rules alone, without a list.
 */
#include "database/data_module.h"
#include "database/tables/group_table.h"
#include "foundation/last_error.h"
#include "foundation/settings/database_settings.h"
#include "members/group_editing.h"
#include "members/group_name_rules.h"
#include "members/group_names.h"
#include "members/group_settings.h"
#include "tests/support/list_test.h"
#include "tests/support/test_foundation_host.h"
#include "tests/support/test_list_host.h"

namespace {

class GroupNames : public ListTest {
protected:
    int Create(const QString& name) { return CreateGroup({.Name = name}); }

    // A deleted group keeps its row and ID; it gets a flag and a mark at the end of its name. The
    // caches are emptied and the filter renewed so that later look-ups do not see the old state.
    void MarkDeleted(int id)
    {
        ASSERT_TRUE(dm.tblGroups.FindId(id));
        dm.tblGroups.Edit();
        dm.tblGroups.Set(Group::Group, dm.tblGroups.Get(Group::Group) + " (Deleted)");
        dm.tblGroups.Set(Group::GroupDeleted, true);
        dm.tblGroups.Post();
        // As the groups table's own events do after every post.
        ClearGroupNameCaches(true);
        FilterNonDeletedGroups();
    }
};

TEST_F(GroupNames, ThePseudoGroupAndListsResolveToNoGroup)
{
    Create("Sales");
    Create("Support");
    // Names for all groups, blank names, comma lists and unknown names all give -1, so a caller
    // cannot tell these cases apart by the result.
    for (const char* name : {"all", "All_Groups", "all groups", "", "  ", "Sales,Support", "Nobody"})
        EXPECT_EQ(GetGroupIDByName(name), -1) << name;
    // The second argument decides whether an empty name stands for all groups.
    EXPECT_FALSE(IsAllGroupsName("", false));
    EXPECT_TRUE(IsAllGroupsName("", true));
}

TEST_F(GroupNames, LookUpsIgnoreCaseAndLeaveTheCursorOnTheGroup)
{
    const int sales = Create("Sales");
    const int support = Create("Support");
    EXPECT_EQ(GetGroupIDByName(" sales ", false, false), sales);
    // The cursor is part of the result: callers may read the group's fields directly after a
    // look-up.
    EXPECT_EQ(dm.tblGroups.Get(Group::Index), sales);
    EXPECT_EQ(GetGroupIDByName("SUPPORT", false, false), support);
    EXPECT_EQ(dm.tblGroups.Get(Group::Index), support);
    EXPECT_EQ(GetGroupNameByID(sales, false), "Sales");
    EXPECT_EQ(dm.tblGroups.Get(Group::Index), sales);
    EXPECT_EQ(GetGroupNameByID(999, false), "");
}

TEST_F(GroupNames, AnUnknownNameShowsItsErrorOnlyWhenAsked)
{
    prompts.Expect("The group \"Nobody\" could not be found");
    // The second argument asks for the prompt. The name is trimmed before it is quoted, and the
    // silent call below returns the same -1.
    EXPECT_EQ(GetGroupIDByName(" Nobody ", true), -1);
    EXPECT_EQ(GetGroupIDByName("Nobody", false), -1);
}

TEST_F(GroupNames, DeletedGroupsAreFoundOnlyWhenAskedAndNeverThroughTheCache)
{
    const int sales = Create("Sales");
    MarkDeleted(sales);
    EXPECT_EQ(GetGroupIDByName("Sales", false, true, false), -1);
    // The last argument lets the look-up reach deleted groups, for which the filter has to come
    // off. It is not put back by the call, so the test does that before going on.
    EXPECT_EQ(GetGroupIDByName("sales", false, true, true), sales);
    EXPECT_FALSE(dm.tblGroups.Filtered()) << "the filter stays off after reaching a deleted group";
    FilterNonDeletedGroups();

    // The name of a deleted group comes without its mark, and is cached for its ID, but the cached entry must not
    // lead a later look-up by name to the deleted group.
    EXPECT_EQ(GetGroupNameByID(sales, false), "Sales");
    EXPECT_EQ(GetGroupNameByID(sales, true), "Sales");
    FilterNonDeletedGroups();
    EXPECT_EQ(GetGroupIDByName("Sales", false, true, false), -1);
}

TEST_F(GroupNames, TheCacheBelongsToTheListItCameFrom)
{
    const int sales = Create("Sales");
    EXPECT_TRUE(GroupLookupCache().MatchesName("Sales"));
    EXPECT_FALSE(GroupLookupCache().MatchesName("sales")) << "the cache compares exactly";
    // Pretends that the entry came from another list. The ID alone must then no longer match,
    // since the same number may be a different group there; the next look-up by name fills the
    // cache again for the current list.
    GroupLookupCache().Database = "/elsewhere/";
    EXPECT_FALSE(GroupLookupCache().MatchesID(sales));
    EXPECT_EQ(GetGroupIDByName("Sales"), sales);
    EXPECT_TRUE(GroupLookupCache().MatchesID(sales));
}

TEST_F(GroupNames, IdTextsBecomeNames)
{
    const int sales = Create("Sales");
    const int support = Create("Support");
    // A mixed list: the text x and the -1 are dropped beside real IDs, which leaves "Sales,
    // Support".
    const QString both = QString("%1, x,%2,-1").arg(sales).arg(support);
    // A lone -1 is "All Groups" if that is allowed. "Unknown" is given when nothing in the text
    // can be named and the unknown flag is set; without the flag the result is empty.
    const struct {
        QString text;
        bool allowAll;
        bool unknown;
        const char* expected;
    } cases[] = {
        {"-1", true, false, "All Groups"},
        {"-1", false, false, ""},
        {"x", false, false, ""},
        {"x", false, true, "Unknown"},
        {"-3", true, true, "Unknown"},
        {QString::number(sales), false, false, "Sales"},
        {both, true, true, "Sales, Support"},
        {"-1,x", true, true, "Unknown"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GroupIDListToNames(c.text, c.allowAll, c.unknown), c.expected) << c.text.toStdString();
}

TEST_F(GroupNames, CommaListsAreTrimmedAndJoined)
{
    // Blanks around the parts go and empty parts are skipped, so " a, ,b ,,c" gives three names.
    EXPECT_EQ(GroupNamesToList(" a, ,b ,,c"), QStringList({"a", "b", "c"}));
    EXPECT_EQ(GroupListToCommaText({"a", "", "b"}), "a,b");
}

TEST_F(GroupNames, TheNameListHoldsTheGroupsThatAreNotDeletedInNameOrder)
{
    Create("support");
    Create("Admins");
    MarkDeleted(Create("Zeta"));
    // "All Groups" is put in front and not sorted in, as "Admins" would otherwise come before it.
    // "support" was capitalised when it was created.
    EXPECT_EQ(GetGroupNames(true), QStringList({"All Groups", "Admins", "Support"}));
    Create("Beta");
    EXPECT_EQ(GetGroupNames(false), QStringList({"Admins", "Beta", "Support"})) << "a creation empties the list";
}

TEST_F(GroupNames, CreationCapitalisesRefusesDuplicatesAndRevivesDeletedGroups)
{
    const int sales = Create("sales");
    EXPECT_EQ(GetGroupNameByID(sales, false), "Sales");
    // Duplicates are found regardless of case. The reason for a -1 is read from LastErrorText.
    EXPECT_EQ(Create("SALES"), -1);
    EXPECT_EQ(LastErrorText(), "Group, SALES, already exists");
    // The name is capitalised before it is checked, so the message speaks of "All".
    EXPECT_EQ(Create("all"), -1);
    EXPECT_EQ(LastErrorText(), "The specified group, All, is not validly formatted");
    EXPECT_EQ(Create("a,b"), -1);
    EXPECT_EQ(Create("  "), -1);

    ASSERT_TRUE(dm.tblGroups.FindId(sales));
    dm.tblGroups.Edit();
    // Counts other than zero, so that the reset on revival can be seen.
    dm.tblGroups.Set(Group::MemberCount, 12);
    dm.tblGroups.Set(Group::AdminSentCount, 3);
    dm.tblGroups.Post();
    MarkDeleted(sales);
    // Moves the clock so that the new creation date differs from the first one.
    clock.Set(kTestTime.AddDays(2));

    // Creating a group under a deleted one's name takes over the old row and therefore returns the
    // old ID. The mark, flag and counts are cleared, and the description, lock and creation date
    // are those of the new request.
    EXPECT_EQ(CreateGroup({.Name = "Sales", .Description = "Again", .Locked = true}), sales);
    ASSERT_TRUE(dm.tblGroups.FindId(sales));
    EXPECT_EQ(dm.tblGroups.Get(Group::Group), "Sales");
    EXPECT_FALSE(dm.tblGroups.Get(Group::GroupDeleted));
    EXPECT_TRUE(dm.tblGroups.Get(Group::Locked));
    EXPECT_EQ(dm.tblGroups.Get(Group::MemberCount), 0);
    EXPECT_EQ(dm.tblGroups.Get(Group::AdminSentCount), 0);
    EXPECT_EQ(dm.tblGroups.Get(Group::Description), "Again");
    EXPECT_EQ(dm.tblGroups.Get(Group::CreationDate), kTestTime.AddDays(2));
}

TEST_F(GroupNames, InteractiveCreationKeepsTheCaseAndExplainsABadName)
{
    EXPECT_GT(CreateGroup({.Name = "support", .Interactive = true}), 0);
    // Both spellings find the same group, and the look-up places the cursor for the next check.
    EXPECT_EQ(GetGroupIDByName("support", false, false), GetGroupIDByName("Support", false, false));
    EXPECT_EQ(dm.tblGroups.Get(Group::Group), "support");
    prompts.Expect("contains an invalid character");
    // The result is -1 as in silent creation, but here the user is also told why.
    EXPECT_EQ(CreateGroup({.Name = "a/b", .Interactive = true}), -1);
}

TEST_F(GroupNames, TheDefaultGroupFallsBackToGeneralWhichIsCreatedOnce)
{
    // The first call creates the group, and the later one must return the same ID instead of
    // making a second.
    const int general = GetDefaultGroupID();
    ASSERT_GT(general, 0);
    EXPECT_EQ(GetDefaultGroupName(), "General");
    ASSERT_TRUE(dm.tblGroups.FindId(general));
    EXPECT_EQ(dm.tblGroups.Get(Group::Description), "The default Quorvane group");
    EXPECT_TRUE(dm.tblGroups.Get(Group::UsersCanSendTo));
    EXPECT_EQ(GetDefaultGroupID(), general);

    // A configured name does not create a group: "News" is used only once it exists, and General
    // serves until then.
    Instance<TDatabaseSettings>().DefaultGroup = "News";
    EXPECT_EQ(GetDefaultGroupID(), general) << "a default that is no group gives General";
    const int news = Create("News");
    EXPECT_EQ(GetDefaultGroupID(), news);

    // Created at the first request and found again at the second, like General.
    const int orphans = GetOrphanedMembersGroupID();
    EXPECT_EQ(GetGroupNameByID(orphans, false), "Orphaned_Members");
    EXPECT_EQ(GetOrphanedMembersGroupID(), orphans);
}

TEST(GroupNameRules, CleaningDropsBadCharactersAndBlanks)
{
    // This test has no fixture, so it sets up the program state and host itself before the
    // settings are used.
    ProgramState program;
    TestFoundationHost::Use();
    const struct {
        const char* text;
        bool spaces;
        const char* expected;
    } cases[] = {
        {" a b, c ", false, "a_b,c"}, {" a b, c ", true, "a b,c"},
        {"a ,b", false, "a_,b"},      {"sales team, support", false, "sales_team,support"},
        {",x?y*,", false, "xy"},      {"Über", false, "Über"},
    };
    for (const auto& [text, spaces, expected] : cases) {
        // The setting is shared by the whole program, so each case sets it anew.
        Instance<GroupSettings>().AllowGroupsContainingSpaces = spaces;
        EXPECT_EQ(CleanGroupNames(text), expected) << text;
    }
}

TEST(GroupNameRules, ValidNames)
{
    ProgramState program;
    TestFoundationHost::Use();
    const struct {
        const char* name;
        // True refuses a comma, as for a single name; false accepts it, so that "a,b" passes as a
        // list.
        bool commas;
        bool valid;
    } cases[] = {
        {"", true, true},      {"Sales", true, true},   {"a,b", true, false},  {"a,b", false, true},
        {"a'b", false, false}, {"a@b", false, false},   {"ALL", false, false}, {"All Groups", false, false},
        {"Übung", true, true}, {"a\x01", false, false},
    };
    for (const auto& [name, commas, valid] : cases)
        EXPECT_EQ(IsValidGroupName(name, false, false, commas), valid) << name;
}

class GroupNameSpaces : public ProgramTest {
protected:
    /// The list's host, before anything that reaches the list.
    TestListHost& listHost = TestListHost::Use();
};

TEST_F(GroupNameSpaces, ABlankIsAllowedOnlyAfterTheUserAgrees)
{
    // Without interaction the blank is refused and no question is asked.
    EXPECT_FALSE(IsValidGroupName("a b", false, true, true));
    prompts.Expect("contains a space", Answer::No);
    EXPECT_FALSE(IsValidGroupName("a b", true, true, true));
    EXPECT_FALSE(Instance<GroupSettings>().AllowGroupsContainingSpaces);
    // The question comes again, as the No was not stored. A Yes accepts the name and also switches
    // the setting on.
    prompts.Expect("contains a space", Answer::Yes);
    EXPECT_TRUE(IsValidGroupName("a b", true, true, true));
    EXPECT_TRUE(Instance<GroupSettings>().AllowGroupsContainingSpaces);
}

}  // namespace
