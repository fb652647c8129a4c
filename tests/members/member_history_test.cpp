/*
 * Checks the writing of history rows together with the counters that the same calls keep: the
 * activity and click fields of the current member and the responses in the weekly statistics. The
 * functions under test work through the shared tables of dmQV(), while the helpers read through
 * new cursors, so an expectation sees what was really posted. Times come from the test clock,
 * which a test moves forward where the gap between two calls matters. A derived fixture at the end
 * adds memberships to check the stored subscribe messages.
 */
#include "database/data_module.h"
#include "database/tables/history_table.h"
#include "database/tables/link_table.h"
#include "database/tables/member_table.h"
#include "foundation/debug_logger.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/request_settings.h"
#include "members/member_history.h"
#include "members/statistics.h"
#include "members/subscribe_message.h"
#include "store/database.h"
#include "tests/support/list_test.h"
#include "tests/support/test_member_host.h"

#include <QFile>

using namespace std::chrono_literals;

namespace {

// Equality covers the date as well, so an expected row must name the exact time of writing.
struct HistoryRow {
    int Code;
    int UserID;
    QString Email;
    QString Detail;
    int DetailID;
    DateTime Date;

    bool operator==(const HistoryRow&) const = default;
};

// It has to stay in the namespace of HistoryRow for GoogleTest to find it. Milliseconds are
// printed because two rows may differ in their time alone.
void PrintTo(const HistoryRow& row, std::ostream* stream)
{
    *stream << row.Code << " member " << row.UserID << " " << row.Email.toStdString() << " \""
            << row.Detail.toStdString() << "\" " << row.DetailID << " at "
            << row.Date.ToQDateTime().toString(Qt::ISODateWithMs).toStdString();
}

class MemberHistory : public ListTest {
protected:
    MemberHistory()
    {
        // Groups 1 and 2 of the list.
        dmQV().DBQV.Execute(R"(INSERT INTO "qvn_grps" ("Index","Group") VALUES (1,'News'),(2,'Sales'))");
        // The groups were inserted by SQL, so the open table must be refreshed to show them. Their
        // IDs 1 and 2 return as DetailID in the group rows below.
        dmQV().tblGroups.Refresh();
    }

    /// The responses counted in the week's sending statistics.
    static int Responses() { return DisplayCounts().WeeklySending.Deletes; }

    // A date left at zero is not written at all, so the column of the new row stays unset, as for
    // a member who never did the thing.
    struct NewMember {
        QString Email;
        DateTime LastActivity;
        DateTime AdminSentDate;
        DateTime LastClick;
        int AdminSentMsgID = 0;
    };

    /// Adds a member and leaves it the current row of the members grid.
    int AddMember(const NewMember& member)
    {
        Table& members = dmQV().tblMain;
        members.Append();
        members.Set(Member::Email, member.Email);
        if (!member.LastActivity.IsZero())
            members.Set(Member::LastActivity, member.LastActivity);
        if (!member.AdminSentDate.IsZero())
            members.Set(Member::AdminSentDate, member.AdminSentDate);
        if (!member.LastClick.IsZero())
            members.Set(Member::LastClick, member.LastClick);
        members.Set(Member::AdminSentMsgID, member.AdminSentMsgID);
        members.Post();
        const int id = static_cast<int>(members.LastInsertId());
        // The functions that take no address work on the current row, so the new member has to be
        // found again after the post.
        members.FindId(id);
        return id;
    }

    /// A member's row as another cursor reads it from the file.
    template <class T>
    T Stored(int memberId, Column<T> column)
    {
        // A new cursor does not see an edit still pending in the grid, which is what tells a
        // posted change from an unposted one.
        Table members(dmQV().DBQV, "qvn_main");
        members.Open();
        EXPECT_TRUE(members.FindId(memberId));
        return members.Get(column);
    }

    QList<HistoryRow> Rows()
    {
        Table history(dmQV().DBQV, "qvn_hist");
        history.Open();
        QList<HistoryRow> rows;
        for (history.First(); !history.Eof(); history.Next())
            rows.append({history.Get(History::HistoryCode), history.Get(History::UserID), history.Get(History::Email),
                         history.Get(History::Detail), history.Get(History::DetailID), history.Get(History::Date)});
        return rows;
    }

    QList<int> Codes()
    {
        QList<int> codes;
        for (const HistoryRow& row : Rows())
            codes << row.Code;
        return codes;
    }

    const TSmtpAddress ann = MakeSmtpAddress("ann@example.org", "Ann Lee");
};

TEST_F(MemberHistory, TheUsersOwnRowsTakeTheirCodeFromTheAddress)
{
    // The address decides the code: 1009 with an address is stored as 14012, and 14012 without one
    // as 1009. The spaces around the address are gone in the row, and no member ID is filled in.
    EXPECT_TRUE(AddToHistory(MakeSmtpAddress(" ann@example.org "), 1009, "Called"));
    EXPECT_TRUE(AddToListHistory(14012, "Tidied up"));

    EXPECT_EQ(Rows(), QList<HistoryRow>({{14012, 0, "ann@example.org", "Called", 0, kTestTime},
                                         {1009, 0, "", "Tidied up", 0, kTestTime}}));
}

TEST_F(MemberHistory, ARowKeepsItsDateFromDayOneOnAndOtherwiseTheMomentOfWriting)
{
    const DateTime given(2021, 6, 7, 8, 9, 10);
    AddToHistoryEx(15001, ann, 2005, {}, 0, given);
    // Half a day lies below the limit of one day, so the row gets the present time. Exactly one
    // day is kept as given.
    AddToHistoryEx(15001, ann, 2005, {}, 0, DateTime::FromDays(0.5));
    AddToHistoryEx(15001, ann, 2005, {}, 0, DateTime::FromDays(1));

    const QList<HistoryRow> rows = Rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].Date, given);
    EXPECT_EQ(rows[1].Date, kTestTime);
    EXPECT_EQ(rows[2].Date, DateTime::FromDays(1));
    EXPECT_EQ(rows[0].UserID, 15001);
}

TEST_F(MemberHistory, NothingIsWrittenWhileTheHistoryIsOffOrClosedYetMembersAreStillCounted)
{
    const int id = AddMember({.Email = "ann@example.org"});
    Instance<TDatabaseSettings>().DisableHistory = true;
    // The result tells whether a row was written, not whether anything happened: the next call
    // also returns false and still raises the member's activity count.
    EXPECT_FALSE(AddToHistory(ann, 2005));
    EXPECT_FALSE(AddToHistoryForCurrentMember(9001, {}, 1));
    EXPECT_EQ(Stored(id, Member::ActivityCount), 1);

    Instance<TDatabaseSettings>().DisableHistory = false;
    // Code 0 is refused even with the history on, and a closed history table makes the call return
    // false, not throw.
    EXPECT_FALSE(AddToHistory(ann, 0));
    dmQV().tblHistory.Close();
    EXPECT_FALSE(AddToHistory(ann, 2005));
    dmQV().tblHistory.Open();
    EXPECT_TRUE(Rows().isEmpty());
}

TEST_F(MemberHistory, ARowThatTheEngineCannotWriteIsReportedAsNotWritten)
{
    // Another program holds the list's write lock for longer than this one waits.
    for (Table* table : Cursors())
        table->Close();
    dm.DBQV.Close();
    dm.DBQV.Open({.Folder = ListFolder(), .BusyTimeoutMs = 50});
    for (Table* table : Cursors())
        table->Open();
    Database other;
    other.Open({.Folder = ListFolder(), .BusyTimeoutMs = 0});
    other.StartTransaction();
    EXPECT_FALSE(AddToHistory(ann, 2005));
    other.Rollback();

    // Once the lock is gone, writing works again, and the code list shows that the failed call
    // left no row behind.
    EXPECT_TRUE(AddToHistory(ann, 2006, "no MX"));
    EXPECT_EQ(Codes(), QList<int>({2006}));
}

TEST_F(MemberHistory, ActivitiesWithinAnHourOfTheLastCountOnce)
{
    // The gap is measured in both directions: 61 minutes counts again whether later or earlier,
    // while exactly 60 does not. An activity that is not counted leaves LastActivity alone, so the
    // hour runs from the last counted one and not from the last one seen.
    const struct {
        std::chrono::minutes gap;
        int count;
    } cases[] = {{59min, 1}, {60min, 1}, {61min, 2}, {-61min, 2}, {-30min, 1}};
    for (const auto& [gap, count] : cases) {
        // Each case gets a member of its own, so its counter starts from nothing; the repeated
        // address does no harm because the row is read by ID.
        const int id = AddMember({.Email = "ann@example.org"});
        AddToHistoryForCurrentMember(9001, {}, 1, kTestTime);
        AddToHistoryForCurrentMember(10006, {}, 0, kTestTime + gap);
        EXPECT_EQ(Stored(id, Member::ActivityCount), count) << gap.count();
        EXPECT_EQ(Stored(id, Member::LastActivity), count == 2 ? kTestTime + gap : kTestTime) << gap.count();
    }

    // Codes that are no activity of the member leave the counters alone.
    const int id = AddMember({.Email = "bob@example.org", .LastActivity = kTestTime - 24h});
    AddToHistoryForCurrentMember(2005);
    AddToHistoryForCurrentMember(6005, {}, 12);
    EXPECT_EQ(Stored(id, Member::ActivityCount), 0);
    EXPECT_EQ(Stored(id, Member::LastActivity), kTestTime - 24h);
}

TEST_F(MemberHistory, EveryResponseCountsButTheStatisticsCountOnePerAdministratorMessage)
{
    // The message went out a day before and there is no click yet, so the first response is new to
    // the statistics. Three hours later the second one raises ClickCount and ActivityCount to 2,
    // but it answers the same message and Responses() stays at 1.
    const int id = AddMember({.Email = "ann@example.org", .AdminSentDate = kTestTime - 24h});
    AddToHistoryForCurrentMember(8003, {}, 12);
    clock.Advance(3h);
    AddToHistoryForCurrentMember(8003, {}, 12);

    EXPECT_EQ(Stored(id, Member::ClickCount), 2);
    EXPECT_EQ(Stored(id, Member::LastClick), kTestTime + 3h);
    EXPECT_EQ(Stored(id, Member::ActivityCount), 2);
    EXPECT_EQ(Responses(), 1);
}

TEST_F(MemberHistory, ACustomerResponseToOurMessageAlsoWritesAResponseRow)
{
    const int id = AddMember({.Email = "ann@example.org", .AdminSentDate = kTestTime - 24h, .AdminSentMsgID = 77});
    EXPECT_TRUE(AddToHistoryForCurrentMember(14006, "rang back"));
    // The extra row has code 8003, no detail text, and as DetailID the 77 from the member's
    // AdminSentMsgID, which links the response to the message it answers.
    EXPECT_EQ(Rows(), QList<HistoryRow>({{14006, id, "ann@example.org", "rang back", 0, kTestTime},
                                         {8003, id, "ann@example.org", "", 77, kTestTime}}));
    EXPECT_EQ(Stored(id, Member::ClickCount), 1);
    EXPECT_EQ(Responses(), 1);

    // Once counted, a further call is activity alone.
    clock.Advance(2h);
    AddToHistoryForCurrentMember(14007, "mailed");
    EXPECT_EQ(Codes(), QList<int>({14006, 8003, 14007}));
    EXPECT_EQ(Stored(id, Member::ClickCount), 1);
    EXPECT_EQ(Stored(id, Member::ActivityCount), 2);
    EXPECT_EQ(Responses(), 1);
}

TEST_F(MemberHistory, AReadReceiptIsAResponseOnlyWhereReadReceiptsTrackResponses)
{
    for (const int method : {0, 1, 2, 3}) {
        Instance<TMessageTrackingSettings>().AutoSetResponseMethod = static_cast<quint8>(method);
        Instance<TMessageTrackingSettings>().ResponseGroups = "News";
        // A new member in each round starts with no clicks, so an earlier method cannot influence
        // a later one.
        const int id = AddMember({.Email = "ann@example.org", .AdminSentDate = kTestTime - 24h});
        AddToHistoryForCurrentMember(8000, "Spring sale");
        // Method 3 alone turns the receipt into a click. The activity is counted under all four
        // methods, which is why it is checked apart.
        EXPECT_EQ(Stored(id, Member::ClickCount), method == 3 ? 1 : 0) << method;
        EXPECT_EQ(Stored(id, Member::ActivityCount), 1) << method;
    }
    // The total covers all four rounds, so the methods 0 to 2 have added nothing to the
    // statistics.
    EXPECT_EQ(Responses(), 1);
}

TEST_F(MemberHistory, AMemberThatTheCallerHoldsInEditIsCountedButNotPosted)
{
    const int id = AddMember({.Email = "ann@example.org"});
    Table& members = dmQV().tblMain;
    members.Edit();
    members.Set(Member::City, "Leeds");
    // The counter goes into the row that the caller is editing. Posting here would also store the
    // caller's unfinished change, so the state must stay Edit, with 1 in the buffer and still 0 in
    // the file until the caller posts both together.
    AddToHistoryForCurrentMemberNoPost(9001, {}, 1);
    EXPECT_EQ(members.State(), CursorState::Edit);
    EXPECT_EQ(members.Get(Member::ActivityCount), 1);
    EXPECT_EQ(Stored(id, Member::ActivityCount), 0);
    members.Post();
    EXPECT_EQ(Stored(id, Member::ActivityCount), 1);
    EXPECT_EQ(Stored(id, Member::City), "Leeds");
}

TEST_F(MemberHistory, ARowForAnAddressFindsItsMember)
{
    const int bob = AddMember({.Email = "bob@example.org"});
    // Added last, this member is the current row; the other one has to be found elsewhere in the
    // table.
    const int ann = AddMember({.Email = "Ann@Example.org"});  // current

    // The address matches in any letter case, and the row takes the member's own spelling. An
    // address without a member still gets a row, with member ID 0 and the address as given.
    AddToHistoryForAddress(MakeSmtpAddress("ann@example.org"), 9001, {}, 1);
    AddToHistoryForAddress(MakeSmtpAddress("bob@example.org"), 9001, {}, 1);
    AddToHistoryForAddress(MakeSmtpAddress("carol@example.org"), 9001, {}, 1);

    const QList<HistoryRow> rows = Rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].UserID, ann);
    EXPECT_EQ(rows[0].Email, "Ann@Example.org");
    EXPECT_EQ(rows[1].UserID, bob);
    EXPECT_EQ(rows[2].UserID, 0);
    EXPECT_EQ(rows[2].Email, "carol@example.org");
    EXPECT_EQ(Stored(ann, Member::ActivityCount), 1);
    EXPECT_EQ(Stored(bob, Member::ActivityCount), 1);
    // The grid stays on its member.
    EXPECT_EQ(dmQV().tblMain.Get(Member::Index), ann);
}

TEST_F(MemberHistory, GroupRowsAreWrittenForTheGroupsThatExist)
{
    // The space before a name is ignored, and both the unknown group and the empty piece after the
    // last comma are skipped. Each row has the group's ID as DetailID and the message number as
    // text.
    AddToHistoryForGroups("News, Sales,Old,", 6020, "77", {}, {});
    // One 6000 row for the whole message comes first, with the number in DetailID, then a 6020 row
    // for each group.
    AddSentToGroupsHistory("News and Sales", "News,Sales", 78);
    EXPECT_EQ(Rows(), QList<HistoryRow>({{6020, 0, "", "77", 1, kTestTime},
                                         {6020, 0, "", "77", 2, kTestTime},
                                         {6000, 0, "", "News and Sales", 78, kTestTime},
                                         {6020, 0, "", "78", 1, kTestTime},
                                         {6020, 0, "", "78", 2, kTestTime}}));
}

TEST_F(MemberHistory, AForwardedPostIsWrittenForTheSenderAndEachGroup)
{
    const QString subject = "A subject long enough to be cut down to sixty characters in the row";
    // The kept text has 56 characters and the dots make it 59. The space that follows "characters"
    // is dropped, so the result stays just under sixty.
    const QString cut = "A subject long enough to be cut down to sixty characters...";
    // A positive number gives one 5004 row that carries it, plus a 5008 row for each group. Zero
    // gives a 5003 row with the group's ID instead, and -1 ends in an error row with code -115 and
    // no detail ID. A tilde separates the two parts of the detail.
    AddForwardedMessageHistory(12, "News,Sales", subject, ann);
    AddForwardedMessageHistory(0, "News", "Hello", ann);
    AddForwardedMessageHistory(-1, "News", "Hello", ann);

    EXPECT_EQ(Rows(), QList<HistoryRow>({{5004, 0, "ann@example.org", "News,Sales~" + cut, 12, kTestTime},
                                         {5008, 0, "ann@example.org", "ann@example.org~" + cut, 1, kTestTime},
                                         {5008, 0, "ann@example.org", "ann@example.org~" + cut, 2, kTestTime},
                                         {5003, 0, "ann@example.org", "News~Hello", 1, kTestTime},
                                         {-115, 0, "ann@example.org", "Unexpected error", 0, kTestTime}}));
}

TEST_F(MemberHistory, TheSentenceIsWorkedOutOnlyForADebugLogThatIsWritten)
{
    // Working out the sentence has to ask the host for the command's name, so the number of these
    // calls shows whether the sentence was built.
    int commandLookUps = 0;
    TestMemberHost::Use().CommandName = [&](int) {
        ++commandLookUps;
        return QStringLiteral("SUBSCRIBE");
    };
    AddToHistory(ann, 1006, {}, 3);
    EXPECT_EQ(commandLookUps, 0);
    EXPECT_EQ(GetCurrentHistoryItemText(true), "Remote command \"SUBSCRIBE\" performed for ann@example.org");

    DebugLogger& logger = Instance<DebugLogger>();
    logger.SetDirectDebug(true);
    // Reading the sentence just above has used the counter, so it starts again from zero before
    // the logged call.
    commandLookUps = 0;
    AddToHistoryEx(15001, ann, 1006, {}, 3);
    // The logger is a shared instance, so direct logging is switched off before the expectations
    // and the file is read afterwards.
    logger.SetDirectDebug(false);
    EXPECT_EQ(commandLookUps, 1);
    const QString log = ReadFile(logger.DirectLogFileName());
    EXPECT_TRUE(log.contains("[AddToHistoryEx] ann@example.org (15001): 1006, ")) << log;
    EXPECT_TRUE(log.contains("[AddToHistoryEx] Remote command \"SUBSCRIBE\" performed for ann@example.org")) << log;
}

class SubscribeMessages : public MemberHistory {
protected:
    // Writes the link row directly, without the usual way into a group, so a test can combine
    // message and extension freely. The group ID need not belong to a group of the list.
    void AddMembership(int userId, int groupId, const QByteArray& message, const QString& extension)
    {
        Table& links = dmQV().tblLinks;
        links.Append();
        links.Set(Link::UserID, userId);
        links.Set(Link::GroupID, groupId);
        links.Set(Link::InsertionDate, kTestTime);
        links.Set(Link::SubscribeMessage, message);
        links.Set(Link::SubscribeMessageExt, extension);
        links.Post();
    }
};

TEST_F(SubscribeMessages, OnlyAMembershipThatKeepsItsMessageHasOne)
{
    const int id = AddMember({.Email = "ann@example.org"});
    // The three memberships differ in one point each: the first has message and extension, the
    // second lacks the message and the third the extension. Both parts are needed for a message to
    // count as stored.
    AddMembership(id, 1, "Subject: join", "eml");
    AddMembership(id, 2, "", "eml");
    AddMembership(id, 3, "Subject: join", "");

    EXPECT_TRUE(HasSubscribeMessage(ann, 1));
    EXPECT_FALSE(HasSubscribeMessage(ann, 2));
    EXPECT_FALSE(HasSubscribeMessage(ann, 3));
    EXPECT_FALSE(HasSubscribeMessage(ann, 4));
    // A negative group, an empty address and an address without a member all answer false, with no
    // error.
    EXPECT_FALSE(HasSubscribeMessage(ann, -1));
    EXPECT_FALSE(HasSubscribeMessage(TSmtpAddress(), 1));
    EXPECT_FALSE(HasSubscribeMessage(MakeSmtpAddress("carol@example.org"), 1));

    // One message is expected for the two calls below: group 2 is named Sales and has no message,
    // while the negative group ID is passed over in silence.
    prompts.Expect("No subscribe message is stored for the current member's subscription to the group, Sales.");
    ShowSubscribeMessage(ann, 2);
    ShowSubscribeMessage(ann, -1);
}

}  // namespace
