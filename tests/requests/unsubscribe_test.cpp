/*
 * Sends requests through ProcessUnsubscribe and checks the traces they leave: the result, history
 * codes, failure rows, acknowledgement keys, result text and remaining records. A table of
 * outcomes drives one parameterised test; separate tests cover dates, duplicate records, a record
 * given by id, whole domains and quoted addresses. Members come in through Join, which runs the
 * real subscribe code and so leaves traces of its own. Tests that count traces therefore call
 * StartAfresh after the joins: the members and settings stay, and what is counted afterwards
 * belongs to the request.
 */
#include "database/failure_codes.h"
#include "foundation/settings/database_settings.h"
#include "members/member_messages.h"
#include "requests/subscribe.h"
#include "requests/unsubscribe.h"
#include "sending/removed_addresses.h"
#include "tests/requests/request_fixture.h"

#include <QRegularExpression>

#include <functional>

class UnsubscribeTest : public RequestTest {
public:
    UnsubscribeTest()
    {
        news = NewGroup("News");
        sport = NewGroup("Sport");
    }

    // The group text may name several groups at once, as "News,Sport" does. ASSERT_TRUE needs a
    // function that returns void, and a failure leaves Join alone: the calling test goes on.
    void Join(const QString& address, const QString& group, RequestSource source = RequestSource::Member)
    {
        ASSERT_TRUE(ProcessSubscribe({.Address = MakeSmtpAddress(address), .Group = group, .Source = source}));
    }

    /// A request dated yesterday: one of today that finds no member gets no answer.
    UnsubscribeRequest Request(const QString& address, const QString& group = "News") const
    {
        // Acknowledgements are asked for so that a test can tell by AckKeys which answer was
        // chosen. Fields left out here, such as MemberID, AdminRemoval and DoubleOptIn, keep their
        // defaults until a test sets them.
        return {.Group = group,
                .Address = MakeSmtpAddress(address),
                .RequestDate = kTestTime.AddDays(-1),
                .SendAcknowledgements = true,
                .HistoryMode = RequestHistory::Always};
    }

    using RequestTest::AnswerConfirmations;
    using RequestTest::StartAfresh;
    // Holds -1 until the constructor stores the number of the new group, which Memberships needs
    // to count the records in that group.
    int news = -1;
    int sport = -1;
};

namespace {

using Setup = std::function<void(UnsubscribeTest&, UnsubscribeRequest&)>;

// The setup functions stand outside the fixture class, so they reach just its public members, such
// as Join and AnswerConfirmations.
struct UnsubscribeOutcome {
    const char* outcome;
    // Runs before StartAfresh. It may change the request, which it gets by reference, as well as
    // the members and settings.
    Setup setup;
    // A row with false here needs a real failure code, because the test then compares the last
    // result text with the text of that code.
    bool result;
    int history;  ///< 0 for none.
    int failure;  ///< -1 for no failure row.
    // An empty string stands for no acknowledgement. It must not be null, since the test reads its
    // first character.
    const char* ack;
    // Counts the records of Ann, not her memberships: leaving News while still in Sport leaves 1.
    int membersLeft;
};

const UnsubscribeOutcome kOutcomes[] = {
    {"removed from one group", [](UnsubscribeTest& t, UnsubscribeRequest&) { t.Join("ann@example.org", "News,Sport"); },
     true, 11008, -1, "REMOVED_GROUP", 1},
    {"removed from all groups",
     [](UnsubscribeTest& t, UnsubscribeRequest& r) {
         t.Join("ann@example.org", "News,Sport");
         // Some word for all groups is tried in several spellings: "all" here, "ALL GROUPS" in the
         // next row and "ALL" in the test of duplicates.
         r.Group = "all";
     },
     true, 11002, -1, "REMOVED_GENERAL", 0},
    {"deleted by the administrator",
     [](UnsubscribeTest& t, UnsubscribeRequest& r) {
         t.Join("ann@example.org", "News");
         r.Group = "ALL GROUPS";
         // Changes the history code from 11002 to 1001, while the acknowledgement stays that of an
         // ordinary removal from all groups.
         r.AdminRemoval = true;
     },
     true, 1001, -1, "REMOVED_GENERAL", 0},
    {"not in the group", [](UnsubscribeTest& t, UnsubscribeRequest&) { t.Join("ann@example.org", "Sport"); }, false,
     11003, 10, "NO_EXISTS_GROUP", 1},
    {"not in the list", [](UnsubscribeTest&, UnsubscribeRequest&) {}, false, 11004, 4, "NO_EXISTS_GENERAL", 0},
    {"unknown group",
     [](UnsubscribeTest& t, UnsubscribeRequest& r) {
         t.Join("ann@example.org", "News");
         Instance<TDatabaseSettings>().WrongGroupWhenUnsubscribe = 1;
         r.Group = "Nowhere";
     },
     false, 11007, 8, "INVALID_UNSUBSCRIBE_GROUP", 1},
    {"no group",
     [](UnsubscribeTest& t, UnsubscribeRequest& r) {
         t.Join("ann@example.org", "News");
         Instance<TDatabaseSettings>().NoGroupWhenUnsubscribe = 1;
         // This word counts as naming no group: the failure is 22 and not the 8 of an unknown
         // group.
         r.Group = "me";
     },
     false, 11009, 22, "NO_UNSUBSCRIBE_GROUP", 1},
    {"opt-out request sent",
     [](UnsubscribeTest& t, UnsubscribeRequest& r) {
         t.Join("ann@example.org", "News");
         // The request for confirmation goes out, so the result is true although Ann is still a
         // member and no outcome is in the history yet.
         t.AnswerConfirmations(ConfirmationResult::Sent);
         r.DoubleOptIn = true;
     },
     true, 0, -1, "", 1},
};

}  // namespace

// UnsubscribeTest is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class UnsubscribeOutcomeTest : public UnsubscribeTest, public testing::WithParamInterface<UnsubscribeOutcome> {};

TEST_P(UnsubscribeOutcomeTest, HasItsHistoryFailureRowAndAcknowledgement)
{
    const UnsubscribeOutcome& c = GetParam();
    UnsubscribeRequest request = Request("ann@example.org");
    c.setup(*this, request);
    // Must follow the setup, or the history rows written by its joins would be counted with those
    // of the request.
    StartAfresh();

    EXPECT_EQ(ProcessUnsubscribe(request), c.result);
    // The memberships write their own rows of leaving; the request adds the row of its outcome. A confirmation
    // request that went out has the one row of its sending.
    QList<int> history = HistoryCodes();
    if (!Confirmations().isEmpty()) {
        // removeAll returns how many it removed, so this line both checks that there is one such
        // row and takes it out. Otherwise the row of "opt-out request sent", with history 0, would
        // fail the check for an empty list below.
        EXPECT_EQ(history.removeAll(HistoryCode::RemoveConfirmationSent), 1) << testing::PrintToString(history);
    }
    if (c.history)
        EXPECT_EQ(history.count(c.history), 1) << testing::PrintToString(history);
    else
        EXPECT_TRUE(history.isEmpty()) << testing::PrintToString(history);
    EXPECT_EQ(FailureCodes(), c.failure < 0 ? QList<int>{} : QList<int>{c.failure});
    EXPECT_EQ(AckKeys(), *c.ack ? QStringList{c.ack} : QStringList{});
    EXPECT_EQ(Members("ann@example.org"), c.membersLeft);
    if (!c.result) {
        EXPECT_EQ(LastResultText(), GetFailureCodeText(c.failure));
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, UnsubscribeOutcomeTest, testing::ValuesIn(kOutcomes),
                         [](const testing::TestParamInfo<UnsubscribeOutcome>& info) {
                             QString name = QString(info.param.outcome);
                             // Test names may hold just letters, digits and underscores, and must
                             // differ. A run of anything but letters becomes one underscore, so
                             // "opt-out request sent" gives "opt_out_request_sent"; outcomes that
                             // differ in digits alone would clash.
                             name.replace(QRegularExpression("[^A-Za-z]+"), "_");
                             return name.toStdString();
                         });

TEST_F(UnsubscribeTest, ANonMemberAskingTodayGetsNoAnswer)
{
    UnsubscribeRequest today = Request("bob@example.org");
    // A request without a date is handled like one of today: the failure row 4 is written, but no
    // acknowledgement goes out.
    today.RequestDate = {};
    EXPECT_FALSE(ProcessUnsubscribe(today));
    EXPECT_TRUE(AckKeys().isEmpty());
    EXPECT_EQ(FailureCodes(), QList<int>{4});

    // Removed yesterday: the result says so, the failure is no news, and an older request is told when.
    StartAfresh();
    AddToRemovedList({.Address = MakeSmtpAddress("cleo@example.org"),
                      .Kind = RemovalKind::Unsubscribed,
                      .Date = kTestTime.AddDays(-1)});
    UnsubscribeRequest again = Request("cleo@example.org");
    // Two days old against a removal one day old, so the request was made before the removal. That
    // is what adds the second part, with the date of leaving, to the answer.
    again.RequestDate = kTestTime.AddDays(-2);
    EXPECT_FALSE(ProcessUnsubscribe(again));
    EXPECT_EQ(LastResultText(), "Address not found in mailing list (Removed yesterday)");
    EXPECT_TRUE(FailureCodes().isEmpty());
    ASSERT_EQ(Acknowledgements().size(), 1);
    EXPECT_EQ(Acknowledgements()[0].Text, "NO_EXISTS_GENERAL\r\n\r\nADDRESS_UNSUBSCRIBED_ON_DATE_GENERAL");
}

TEST_F(UnsubscribeTest, EveryDuplicateRecordInTheGroupLeavesIt)
{
    Instance<TDatabaseSettings>().AllowDuplicateEmailAddresses = true;
    for (int i = 0; i < 3; ++i)
        Join("ann@example.org", "News", RequestSource::Import);
    // This fourth record is the control: it shares the address but must survive a request that
    // names News.
    Join("ann@example.org", "Sport", RequestSource::Import);
    ASSERT_EQ(Members("ann@example.org"), 4);
    StartAfresh();

    EXPECT_TRUE(ProcessUnsubscribe(Request("ann@example.org")));
    EXPECT_EQ(Memberships("ann@example.org", news), 0);
    EXPECT_EQ(Memberships("ann@example.org", sport), 1);
    EXPECT_EQ(HistoryCodes().count(11008), 3);
    // The pass after the last record finds nothing and records nothing.
    EXPECT_TRUE(FailureCodes().isEmpty());

    // Leaving all groups removes every record, one pass each.
    EXPECT_TRUE(ProcessUnsubscribe(Request("ann@example.org", "ALL")));
    EXPECT_EQ(Members("ann@example.org"), 0);
}

// The marker that walks the duplicate records is the groups page's own field while the main window shows that
// page, and the search's otherwise; each removal redraws the main window's weekly counters.
TEST_F(UnsubscribeTest, TheDuplicatesMarkerFollowsThePageAndEachRemovalRedrawsTheCounters)
{
    Instance<TDatabaseSettings>().AllowDuplicateEmailAddresses = true;
    TestRequestHost& host = TestRequestHost::Use();
    // Runs the same removal once for each marker column, with two records in News and one in
    // Sport.
    for (const bool groupsPage : {true, false}) {
        for (int i = 0; i < 2; ++i)
            Join("ann@example.org", "News", RequestSource::Import);
        Join("ann@example.org", "Sport", RequestSource::Import);
        host.GroupsPage = groupsPage;
        // Set to zero after the joins, so that the count covers the request alone.
        host.WeeklyRedraws = 0;
        StartAfresh();

        EXPECT_TRUE(ProcessUnsubscribe(Request("ann@example.org")));
        EXPECT_EQ(Memberships("ann@example.org", news), 0) << groupsPage;
        const QString marked = groupsPage ? "GroupHit" : "SearchHit";
        const QString other = groupsPage ? "SearchHit" : "GroupHit";
        // The records in the group are gone; the one outside it was looked at, and keeps the mark.
        EXPECT_EQ(Count(QString("SELECT COUNT(*) FROM qvn_main WHERE %1 = 1").arg(marked)), 1) << groupsPage;
        EXPECT_EQ(Count(QString("SELECT COUNT(*) FROM qvn_main WHERE %1 = 1").arg(other)), 0) << groupsPage;
        // One redraw for each of the two records removed from News; the Sport record was looked at
        // but not removed, and adds none.
        EXPECT_EQ(host.WeeklyRedraws, 2) << groupsPage;
        // Without this the Sport record of the first round would still be in the table during the
        // second and could be counted with the new one.
        dm.DBQV.Execute("DELETE FROM qvn_main");
    }
}

TEST_F(UnsubscribeTest, ARecordGivenByIdIsLookedAtOnce)
{
    // Without a marker to tell the records apart, looking again would find the same record for ever.
    Instance<TDatabaseSettings>().AllowDuplicateEmailAddresses = true;
    Join("ann@example.org", "Sport", RequestSource::Import);
    // Has to be read before the next Join, which inserts another record and changes the last id.
    const int notInNews = static_cast<int>(dm.tblMain.LastInsertId());
    Join("ann@example.org", "News", RequestSource::Import);
    UnsubscribeRequest byId = Request("ann@example.org");
    // The id, not the address, picks the record: the other record of this address is in News, yet
    // it stays there and the request fails with 10.
    byId.MemberID = notInNews;
    StartAfresh();

    EXPECT_FALSE(ProcessUnsubscribe(byId));
    EXPECT_EQ(FailureCodes(), QList<int>{10});
    EXPECT_EQ(Memberships("ann@example.org", news), 1);
}

TEST_F(UnsubscribeTest, ADomainRequestSucceedsWhenAnyAddressLeaves)
{
    Join("amy@example.net", "News");
    Join("zoe@example.net", "Sport");
    // The question counts both addresses of the domain, although just amy is in News and can leave
    // it.
    prompts.Expect("There are 2 e-mail addresses for the domain, example.net", Answer::Yes);
    StartAfresh();

    EXPECT_TRUE(ProcessUnsubscribe(Request("*@example.net")));
    EXPECT_EQ(Members("amy@example.net"), 0);
    EXPECT_EQ(Members("zoe@example.net"), 1);
    EXPECT_EQ(HistoryCodes().count(11005), 1);
    // The removed list gets the pattern itself, in a single row.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_rmvd WHERE Email = '*@example.net'"), 1);

    // Zoe is still in the domain but not in News, and this time a different question is asked.
    // Answering No ends the request with a false result.
    prompts.Expect("UNSUBSCRIBE *@example.net News", Answer::No);
    EXPECT_FALSE(ProcessUnsubscribe(Request("*@example.net")));
    EXPECT_EQ(LastResultText(), "Admin cancelled processing");

    StartAfresh();
    EXPECT_FALSE(ProcessUnsubscribe(Request("*@nobody.example")));
    // The answer to a domain has no address to go to: the list refuses to queue it, and the history says so.
    EXPECT_TRUE(AckKeys().isEmpty());
    EXPECT_EQ(HistoryCodes(), (QList<int>{11006, HistoryCode::SendingFailedInvalidAddress}));
    EXPECT_EQ(FailureCodes(), QList<int>{4});
}

TEST_F(UnsubscribeTest, QuotesInAnAddressFindTheirMember)
{
    // An apostrophe would end a string literal in SQL if it were pasted into a statement, so this
    // address has to survive both joining and leaving. The display name below adds double quotes
    // and a second apostrophe.
    Join("pat.o'brien@example.org", "News");
    EXPECT_TRUE(ProcessUnsubscribe(Request("\"O'Brien\" <pat.o'brien@example.org>")));
    EXPECT_EQ(Memberships("pat.o'brien@example.org", news), 0);
}
