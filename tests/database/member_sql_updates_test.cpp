/*
 * Checks the functions that change or read many rows at once through SQL: setting a field for an
 * address, checking boxes, emptying a table, listing a domain's addresses and adding to the send
 * log. Most tests add members, run one function and then read the table back through Where, which
 * has a cursor of its own and so ignores the grid's filter. The last test counts the calls that
 * the table events make to the list's host around deletes and group changes.
 */
#include "database/member_sql_updates.h"
#include "database/module_table_events.h"
#include "database/send_log.h"
#include "database/sql_dates.h"
#include "database/tables.h"
#include "platform/program_state.h"
#include "tests/support/list_test.h"
#include "tests/support/test_list_host.h"

class MemberSqlUpdatesTest : public ListTest {
protected:
    // Leaving out tagged keeps the field null, which differs from false, as the toggle test needs.
    // The domain is filled in by hand from the part after @, because the row is written straight
    // to the table; without an @ it stays unset.
    void AddMember(const QString& email, const QString& country = {}, std::optional<bool> tagged = std::nullopt)
    {
        dm.tblMain.Append();
        dm.tblMain.Set(Member::Email, email);
        const qsizetype at = email.indexOf('@');
        if (at >= 0)
            dm.tblMain.Set(Member::Domain, email.mid(at + 1));
        dm.tblMain.Set(Member::Country, country);
        if (tagged)
            dm.tblMain.Set(Member::Tagged, *tagged);
        dm.tblMain.Post();
    }

    QStringList Where(const QString& condition)
    {
        QStringList emails;
        // A second cursor on the same table, so that reading the result neither moves dm.tblMain
        // nor touches its filter, which some of the functions under test depend on.
        Table members(dm.DBQV, "qvn_main");
        members.Open();
        members.SetFilter(condition);
        members.SetFiltered(true);
        for (members.First(); !members.Eof(); members.Next())
            emails << members.Get(Member::Email);
        return emails;
    }
};

TEST_F(MemberSqlUpdatesTest, UpdatesEveryRecordOfAnAddressAndOnlyThose)
{
    AddMember("ann@example.org");
    AddMember("ANN@example.org");
    AddMember("o'brien@example.org");
    AddMember("bob@example.org");
    // Spaces around the address and its case are ignored, so both spellings of ann are updated.
    EXPECT_TRUE(UpdateFieldOfEmailAddress(MakeSmtpAddress(" Ann@Example.org "), "BounceCount", "3"));
    EXPECT_EQ(Where("BounceCount = 3"), (QStringList{"ann@example.org", "ANN@example.org"}));

    // An address with quotes in it is data, never part of the statement.
    EXPECT_TRUE(UpdateFieldOfEmailAddress(MakeSmtpAddress("o'brien@example.org"), "LastBounce",
                                          DateToSQLStr(true, DateTime(2025, 3, 12))));
    // Pasted into the statement, this text would close the quote and match every row. As data it
    // matches none, and updating no rows still counts as success.
    EXPECT_TRUE(UpdateFieldOfEmailAddress(MakeSmtpAddress("x' OR 'a'='a"), "BounceCount", "9"));
    EXPECT_EQ(Where("LastBounce = '2025-03-12'"), QStringList{"o'brien@example.org"});
    EXPECT_TRUE(Where("BounceCount = 9").isEmpty());
}

TEST_F(MemberSqlUpdatesTest, ChecksFollowTheMemberGridsFilter)
{
    AddMember("a@example.org", "France", true);
    AddMember("b@example.org", "Spain", true);
    AddMember("c@example.org", {}, true);
    CheckBoxesShowBlockedAddresses() = true;

    EXPECT_TRUE(UncheckAllMembers(true));  // no filter: nothing
    EXPECT_EQ(Where("Tagged = True").size(), 3);
    // A call that did nothing must also leave this flag alone; it is cleared below once the filter
    // is on.
    EXPECT_TRUE(CheckBoxesShowBlockedAddresses());

    dm.tblMain.SetFilter("Country = 'France'");
    dm.tblMain.SetFiltered(true);
    EXPECT_TRUE(UncheckAllMembers(true));
    EXPECT_FALSE(CheckBoxesShowBlockedAddresses());
    // With true, the filter marks the members to keep: the one from France stays checked and those
    // outside the filter are unchecked.
    EXPECT_EQ(Where("Tagged = True"), QStringList{"a@example.org"});

    EXPECT_TRUE(UncheckAllMembers(false));
    EXPECT_TRUE(CheckAllMembers(true));
    // Checking with true reaches just the members within the filter, so the two from outside it
    // stay unchecked.
    EXPECT_EQ(Where("Tagged = True"), QStringList{"a@example.org"});
    dm.tblMain.SetFiltered(false);
    // Without a filter CheckAllMembers(true) checks everyone, whereas UncheckAllMembers(true)
    // above did nothing.
    EXPECT_TRUE(CheckAllMembers(true));
    EXPECT_EQ(Where("Tagged = True").size(), 3);
}

TEST_F(MemberSqlUpdatesTest, ToggleChecksAlsoTheBoxesNeverSet)
{
    // One row for each state of the box. In SQL the negation of null is still null, so a plain NOT
    // would leave the third row unchecked.
    AddMember("set@example.org", {}, true);
    AddMember("cleared@example.org", {}, false);
    AddMember("never@example.org");
    EXPECT_TRUE(ToggleMemberChecks());
    EXPECT_EQ(Where("Tagged = True"), (QStringList{"cleared@example.org", "never@example.org"}));
}

TEST_F(MemberSqlUpdatesTest, EmptiesATableOrThePartThatMeetsACondition)
{
    AddMember("a@example.org", "France");
    AddMember("b@example.org", "Spain");
    EXPECT_TRUE(EmptyTable(dm.tblMain, "\"Country\"='Spain'"));
    EXPECT_EQ(dm.tblMain.RecordCount(), 1);
    EXPECT_TRUE(EmptyTable(dm.tblMain));
    EXPECT_TRUE(dm.tblMain.IsEmpty());

    // A statement that fails gives false without a message. Only the second call passes true, so
    // the prompt is expected just before that one.
    EXPECT_FALSE(EmptyTable(dm.tblMain, "NoSuchField = 1"));
    prompts.Expect("Error encountered emptying the table, qvn_main.dat: ");
    EXPECT_FALSE(EmptyTable(dm.tblMain, "NoSuchField = 1", true));
}

TEST_F(MemberSqlUpdatesTest, FindsTheAddressesOfADomainFromAnAddressOrTheDomain)
{
    AddMember("ann@example.org");
    AddMember("bob@EXAMPLE.org");
    AddMember("cy@sub.example.org");
    // This domain and the next differ only in their last label, which is lost when the stored
    // domain is cut short.
    AddMember("dan@a-very-long-domain-name.example.org");
    AddMember("eve@a-very-long-domain-name.example.net");
    QStringList list;
    EXPECT_TRUE(GetAddressesInDomain("someone@example.org", list));
    // The match ignores case and is exact: a member at sub.example.org does not belong to
    // example.org.
    EXPECT_EQ(list, (QStringList{"ann@example.org", "bob@EXAMPLE.org"}));
    EXPECT_TRUE(GetAddressesInDomain(" example.org\r\n", list));
    // The same list is used again and still has two entries, so each call replaces what was there.
    EXPECT_EQ(list.size(), 2);
    // The stored domain is cut short; the address itself decides.
    EXPECT_TRUE(GetAddressesInDomain("a-very-long-domain-name.example.net", list));
    EXPECT_EQ(list, QStringList{"eve@a-very-long-domain-name.example.net"});
    EXPECT_FALSE(GetAddressesInDomain("x'y.org", list));
    EXPECT_FALSE(GetAddressesInDomain("", list));
    // A filter left on this shared cursor would hide members from later look-ups.
    EXPECT_FALSE(dm.tblMain_LookUp.Filtered());
}

TEST_F(MemberSqlUpdatesTest, SendLogRowsKeepTheMessageAndTheTask)
{
    // The subject is not passed separately but taken from the message. The row also gets the
    // sender's address without its outer spaces and the attachments joined by line ends, with none
    // after the last.
    const int id = AddToSendLog({.TaskType = 2,
                                 .Attachments = {"/a.pdf", "/b.pdf"},
                                 .Date = kTestTime,
                                 .Message = MakePlainVtMessage("Hello", "Body"),
                                 .RecipientCount = 4,
                                 .RecipientGroups = "News",
                                 .Sender = MakeSmtpAddress(" admin@example.org ", "Admin")});
    ASSERT_GT(id, 0);
    ASSERT_TRUE(dm.tblSendLog.FindId(id));
    EXPECT_EQ(dm.tblSendLog.Get(SendLog::Subject), "Hello");
    EXPECT_EQ(dm.tblSendLog.Get(SendLog::SenderEmail), "admin@example.org");
    EXPECT_TRUE(dm.tblSendLog.Get(SendLog::SenderIsAdmin));
    EXPECT_TRUE(dm.tblSendLog.Get(SendLog::ExtraBool));
    EXPECT_EQ(dm.tblSendLog.Get(SendLog::Attachments), "/a.pdf\r\n/b.pdf");

    // Closing the table makes the insert fail. The caller then gets -1 instead of an ID, and the
    // user is told.
    dm.tblSendLog.Close();
    prompts.Expect("An error was encountered saving your message to the log: ");
    EXPECT_EQ(AddToSendLog({.Date = kTestTime}), -1);
}

TEST_F(MemberSqlUpdatesTest, TheGridKeepsItsPlaceAcrossDeletesOutsideTransactionsAndBulkRuns)
{
    // The counters live in the test and are handed over by reference, because a class declared
    // inside a function cannot use that function's local variables directly.
    int saved = 0, restored = 0, cleared = 0;
    class CountedCalls : public TestListHost {
    public:
        CountedCalls(int& saved, int& restored, int& cleared) : m_saved(saved), m_restored(restored), m_cleared(cleared)
        {
        }
        void SaveMemberGridPosition() override { ++m_saved; }
        void RestoreMemberGridPosition() override { ++m_restored; }
        void ClearGroupLookupCache() override { ++m_cleared; }
        int& m_saved;
        int& m_restored;
        int& m_cleared;
    };
    TestListHost::UseFresh<CountedCalls>(saved, restored, cleared);
    ConnectModuleTableEvents(dm);
    AddMember("a@example.org");
    AddMember("b@example.org");
    AddMember("c@example.org");

    dm.tblMain.Delete();
    // Still one after three posts and a delete: adding members does not save the grid's place,
    // deleting one does.
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(restored, 1);
    // During a bulk run a delete must not restore the grid's place each time.
    dm.BulkOperation = true;
    dm.tblMain.Delete();
    EXPECT_EQ(restored, 1);
    dm.BulkOperation = false;
    dm.DBQV.StartTransaction();
    dm.tblMain.Delete();
    dm.DBQV.Commit();
    // The bulk delete and the one inside the transaction together add one save and no restore.
    EXPECT_EQ(saved, 2);
    EXPECT_EQ(restored, 1);

    // Posting a group row is enough to have the group look-up cache cleared, once.
    dm.tblGroups.Append();
    dm.tblGroups.Post();
    EXPECT_EQ(cleared, 1);
}
