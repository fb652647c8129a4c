/*
 * Exercises the list of blocked addresses and domains: adding and rewriting entries, matching an
 * address, importing lists and running the list against the members. Most tests fill the table
 * through Add and read it back through the fixture's shared reference. Its current row is part of
 * the state: a match leaves the refusing entry current for the hit counter, and a rewrite changes
 * the row that is current. The last tests split and load address text, working on strings and
 * files instead of the table.
 */
#include "database/member_sql_updates.h"
#include "database/tables.h"
#include "members/blocked_list.h"
#include "members/request_checks.h"
#include "platform/program_state.h"
#include "tests/support/list_test.h"
#include "tests/support/test_member_host.h"

class BlockedListTest : public ListTest {
protected:
    Table& blocked = dm.tblBlockedAddresses;

    // An ASSERT leaves the function it stands in, here Add, so a refused entry ends the adding
    // while the calling test goes on.
    void Add(const QStringList& entries)
    {
        for (const QString& entry : entries)
            ASSERT_TRUE(AddToBlockedAddressesList(entry, true, true)) << entry;
    }

    QStringList Entries()
    {
        SetBlockedAddressesIndex();
        QStringList entries;
        for (blocked.First(); !blocked.Eof(); blocked.Next())
            entries << blocked.Get(Blocked::Email);
        return entries;
    }
};

TEST_F(BlockedListTest, MatchesWholeAddressesFirstThenExactDomains)
{
    Add({"ann@example.org", "*@blocked.org", "dual@both.org", "both.org"});
    const struct {
        const char* address;
        int code;
    } cases[] = {{"ANN@Example.ORG", kBlockedAddress},
                 {"bob@BLOCKED.org", kBlockedDomain},
                 {"bob@sub.blocked.org", 0},
                 {"dual@both.org", kBlockedAddress},
                 {"other@both.org", kBlockedDomain},
                 {"ann@example.com", 0},
                 {"", 0}};
    for (const auto& [address, code] : cases)
        EXPECT_EQ(EmailInBlockedAddressesList(MakeSmtpAddress(address)), code) << address;

    // The refusing entry is the current row, which the hit is counted on.
    ASSERT_EQ(EmailInBlockedAddressesList(MakeSmtpAddress("x@blocked.org")), kBlockedDomain);
    clock.Set(DateTime(2025, 4, 1, 9));
    IncreaseHitCountForCurrentBlockedAddress();
    IncreaseHitCountForCurrentBlockedAddress();
    ASSERT_TRUE(blocked.Locate({"Email"}, {"*@blocked.org"}));
    EXPECT_EQ(blocked.Get(Blocked::HitCount), 2);
    EXPECT_EQ(blocked.Get(Blocked::HitDate), DateTime(2025, 4, 1, 9));
}

TEST_F(BlockedListTest, StoresAddressesAndDomainEntries)
{
    const struct {
        const char* text;
        const char* stored;
        int type;
    } cases[] = {{"example.com", "*@example.com", 1},
                 {"@example.net", "*@example.net", 1},
                 {"Ann Lee <ann@x.org>", "ann@x.org", 0},
                 {" mailto:bob@y.org ", "bob@y.org", 0}};
    for (const auto& [text, stored, type] : cases) {
        ASSERT_TRUE(AddToBlockedAddressesList(text, false, true)) << text;
        ASSERT_TRUE(blocked.Locate({"Email"}, {stored}, {.CaseInsensitive = false})) << text;
        EXPECT_EQ(blocked.Get(Blocked::Type), type) << text;
        EXPECT_FALSE(blocked.Get(Blocked::Checked)) << text;
    }
    EXPECT_TRUE(AddToBlockedAddressesList("ANN@X.org", false, true));
    EXPECT_EQ(blocked.RecordCount(), 4);

    // With the second argument true, text that is neither an address nor a domain is passed over
    // and still reported as success; with false it prompts and fails. Neither call adds a row.
    EXPECT_TRUE(AddToBlockedAddressesList("localhost", true, true));
    prompts.Expect("You did not specify a valid address or domain: localhost");
    EXPECT_FALSE(AddToBlockedAddressesList("localhost", false, true));
    EXPECT_EQ(blocked.RecordCount(), 4);
}

TEST_F(BlockedListTest, RewritingResetsTheCountersOnlyWhenTheTextChanges)
{
    Add({"ann@example.org"});
    const auto markUsed = [&] {
        blocked.Edit();
        blocked.Set(Blocked::Checked, true);
        blocked.Set(Blocked::HitCount, 3);
        blocked.Post();
    };
    markUsed();
    // The third argument false rewrites the current row, the one Add has just written. A change of
    // case alone does not count as new text, so the 3 hits and the mark survive.
    EXPECT_TRUE(AddToBlockedAddressesList("ANN@example.org", false, false));
    EXPECT_EQ(blocked.Get(Blocked::HitCount), 3);
    EXPECT_TRUE(blocked.Get(Blocked::Checked));

    // A different address replaces the old one in the same row, which starts again at 0 hits and
    // unchecked, so that the next members check covers it.
    EXPECT_TRUE(AddToBlockedAddressesList("anne@example.org", false, false));
    EXPECT_EQ(Entries(), QStringList{"anne@example.org"});
    EXPECT_EQ(blocked.Get(Blocked::HitCount), 0);
    EXPECT_FALSE(blocked.Get(Blocked::Checked));
}

TEST_F(BlockedListTest, AListShowsProgressAboveThirtyLinesAndKeepsWhatWasAddedBeforeAStop)
{
    QStringList lines;
    for (int i = 1; i <= 31; ++i)
        lines << QString("m%1@example.org").arg(i);
    EXPECT_TRUE(AddListToBlockedAddressesList(lines.mid(0, 30), true));
    EXPECT_TRUE(progress.Messages.isEmpty());
    EXPECT_EQ(blocked.RecordCount(), 30);

    EmptyTable(dm.tblBlockedAddresses);
    int updates = 0;
    // Cancels during the first update. The message comes before its entry is stored: the list read
    // at the end of this test holds no m1.
    progress.OnUpdate = [&] {
        if (++updates == 1)
            SetProcessingCancelled(true);
    };
    EXPECT_FALSE(AddListToBlockedAddressesList(lines, true));
    EXPECT_EQ(progress.Messages, QStringList{"Importing blocked address: m1@example.org"});
    EXPECT_FALSE(IsProgressShown());
    EXPECT_FALSE(dm.DBQV.InTransaction());

    // A failing line stops the list; the lines before it stay.
    prompts.Expect("You did not specify a valid address or domain: nodot");
    EXPECT_FALSE(AddListToBlockedAddressesList({"a@example.org", "nodot", "b@example.org"}, false));
    EXPECT_EQ(Entries(), QStringList{"a@example.org"});
}

TEST_F(BlockedListTest, TheSummaryListsUpToTenEntries)
{
    EXPECT_EQ(GetBlockedAddressesSummary(), "");
    QStringList lines;
    // Numbers from 10 to 19 have two digits each, so text order equals numeric order; with 1 to
    // 10, m10 would sort before m2.
    for (int i = 10; i < 20; ++i)
        lines << QString("m%1@example.org").arg(i);
    AddListToBlockedAddressesList(lines, true);
    EXPECT_TRUE(GetBlockedAddressesSummary().startsWith("m10@example.org, m11@example.org, "));
    Add({"z@example.org"});
    EXPECT_EQ(GetBlockedAddressesSummary(), "11 blocked addresses and domains");
}

TEST_F(BlockedListTest, TheMembersCheckCoversTheNewEntriesAndThenMarksThemChecked)
{
    Add({"a@example.org", "b@example.org"});
    MarkAllInBlockedAddressesListAsChecked(true);
    Add({"c@example.org", "spam.org"});
    QStringList seen;
    // Stands in for the removal of members. It writes seen whenever it is called, and a run with
    // no entries would empty it, so an unchanged seen later shows that no run took place.
    TestMemberHost::Use().Unsubscribe = [&](const BlockedMembersRun& run) {
        seen = run.Entries;
        EXPECT_EQ(run.Groups, "ALL GROUPS");
        return static_cast<int>(run.Entries.size());
    };
    CheckMembersAgainstBlockedList(false);
    EXPECT_EQ(seen, (QStringList{"*@spam.org", "c@example.org"}));
    EXPECT_FALSE(blocked.Filtered());
    EXPECT_EQ(blocked.IndexName(), "ByEmail");

    CheckMembersAgainstBlockedList(false);
    EXPECT_EQ(seen, (QStringList{"*@spam.org", "c@example.org"}));  // nothing was left unchecked: no run
    // Taking the marks away makes the next run cover the 2 + 2 entries.
    MarkAllInBlockedAddressesListAsChecked(false);
    CheckMembersAgainstBlockedList(true);
    EXPECT_EQ(seen.size(), 4);
}

TEST(SplitAddressText, EndsEntriesAtBreaksAndAtSeparatorsAfterAnAddress)
{
    EXPECT_EQ(SplitAddressText("a@x.org, b@y.org; \"Lee, Ann\" <ann@z.org>"),
              "a@x.org\r\nb@y.org\r\n\"Lee, Ann\" <ann@z.org>");
    EXPECT_EQ(SplitAddressText(",;one\r\n\r\ntwo@x.org\nthree"), "one\r\ntwo@x.org\r\nthree");
}

TEST_F(BlockedListTest, ATextFileIsReadByLinesOrScannedForAddresses)
{
    QStringList lines;
    const QString byLines = WriteFile("lines.lst", "a@example.org\nnot an address\nb@example.org\nnope\n");
    EXPECT_TRUE(LoadAddressesFromFile(byLines, lines, false));
    EXPECT_EQ(lines, (QStringList{"a@example.org", "b@example.org"}));

    lines.clear();
    const QString scanned = WriteFile("notes.lst", "Write to a@example.org or\nto Bob (b@example.org).\nthanks\n");
    EXPECT_TRUE(LoadAddressesFromFile(scanned, lines, false));
    EXPECT_EQ(lines, (QStringList{"a@example.org", "b@example.org"}));

    const QString empty = WriteFile("empty.lst", "");
    prompts.Expect("No email addresses were found in the file");
    EXPECT_FALSE(LoadAddressesFromFile(empty, lines, false));
    prompts.Expect("An error was encountered loading the file");
    EXPECT_FALSE(LoadAddressesFromFile(Path("missing.lst"), lines, false));
}

TEST_F(BlockedListTest, AStructuredFileGoesThroughTheRecipientsDialog)
{
    bool askedForPhones = false;
    TestMemberHost::Use().RecipientsFile = [&](const QString&, QStringList& entries, bool phones) {
        askedForPhones = phones;
        // Unusable rows from the dialog are dropped: bad when addresses are wanted, the blank one
        // when phones are. The third argument of LoadAddressesFromFile selects which.
        entries = phones ? QStringList{"+44 20 7946 0000", " "} : QStringList{"Ann <ann@example.org>", "bad"};
        return true;
    };
    const QString file = WriteFile("list.csv", "x");
    QStringList lines;
    EXPECT_TRUE(LoadAddressesFromFile(file, lines, false));
    EXPECT_EQ(lines, QStringList{"Ann <ann@example.org>"});
    lines.clear();
    EXPECT_TRUE(LoadAddressesFromFile(file, lines, true));
    EXPECT_TRUE(askedForPhones);
    EXPECT_EQ(lines, QStringList{"+44 20 7946 0000"});
}
