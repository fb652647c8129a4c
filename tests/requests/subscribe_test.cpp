/*
 * Drives ProcessSubscribe through its outcomes and checks the traces each one leaves: the return
 * value, history rows, failure rows, queued acknowledgements and the last result text. Outcomes
 * that need a single request are rows of one table, and a parameterized test runs each row's
 * setup, sends the request and compares the traces. The tests after it cover what needs several
 * requests or a look at the stored members. StartAfresh separates preparation from the request
 * under test, because the checks read whatever history, failures and tasks have gathered since its
 * last call.
 */
#include "database/failure_codes.h"
#include "foundation/mail_processing_options.h"
#include "foundation/settings/database_settings.h"
#include "members/blocked_list.h"
#include "members/member_messages.h"
#include "requests/subscribe.h"
#include "sending/member_sending_options.h"
#include "sending/removed_addresses.h"
#include "tests/requests/request_fixture.h"
#include "tests/support/test_member_host.h"

#include <QRegularExpression>

#include <functional>

namespace {

// Acknowledgements and history are switched on for every request made here, since the tests
// recognise an outcome by them. A test that needs other behaviour changes the returned request
// before it is processed.
SubscribeRequest Request(const QString& address, const QString& group = "News")
{
    return {.Address = MakeSmtpAddress(address),
            .Group = group,
            .SendAcknowledgements = true,
            .Source = RequestSource::Member,
            .HistoryMode = RequestHistory::Always};
}

}  // namespace

// The setups in the table are free lambdas, not members, so they can reach the protected helpers
// of RequestTest only through the public using declarations below. A setup that needs another
// helper needs another such line.
class SubscribeTest : public RequestTest {
public:
    SubscribeTest()
    {
        news = NewGroup("News");
        StartAfresh();
    }
    using RequestTest::AnswerConfirmations;
    using RequestTest::dm;
    using RequestTest::NewGroup;
    using RequestTest::prompts;
    using RequestTest::StartAfresh;
    int news = -1;
};

namespace {

using Setup = std::function<void(SubscribeTest&, SubscribeRequest&)>;
// The test calls the setup of every row without checking it, and calling an empty std::function
// throws, so rows without preparation use this one. It has to stay above kOutcomes, which copies
// it during initialization.
const Setup nothing = [](SubscribeTest&, SubscribeRequest&) {};

void BlockAcknowledgementsAlways()
{
    Instance<TBlockingOptions>().AcknowledgementsForBlockedAddresses = BlockedAcknowledgement::Always;
}

// One request and the traces expected of it. An empty ack means that no acknowledgement is queued;
// the pointer itself must not be null, because the test reads its first character.
struct SubscribeOutcome {
    const char* outcome;
    const char* address;
    Setup setup;
    bool result;
    int history;  ///< The row that the outcome leaves; 0 for none.
    int failure;  ///< -1 for no failure row.
    const char* ack;
    // Null stands for the usual text: that of the failure code after a refusal, or the untouched
    // earlier text after a success. An empty string is a real expectation, namely that the text
    // was cleared.
    const char* resultText;
};

// For example, the row "locked group" creates Closed as a locked group and asks to join it.
// ProcessSubscribe returns false, the history contains 9010, the only failure row is 12, the
// acknowledgement is SUBSCRIBE_LOCKED_GROUP and the result text is the one for failure code 12.
const SubscribeOutcome kOutcomes[] = {
    {"empty address", "", nothing, false, 0, -1, "", "Not Added: Invalid E-mail Address"},
    {"ignored", "ignored@example.org",
     [](SubscribeTest&, SubscribeRequest&) {
         TestMemberHost::Use().Ignored = [](const TSmtpAddress& a) { return a.GetAddress() == "ignored@example.org"; };
     },
     false, 0, -1, "", ""},
    {"no group", "ann@example.org",
     [](SubscribeTest&, SubscribeRequest& r) {
         // The helper fills in News, so the group has to be cleared for the request to arrive
         // without one.
         r.Group.clear();
         r.NoGroupAction = RequestGroupAction::ErrorList;
     },
     false, 9016, 21, "NO_SUBSCRIBE_GROUP", nullptr},
    {"unknown group", "ann@example.org",
     [](SubscribeTest&, SubscribeRequest& r) {
         r.Group = "Nowhere";
         r.WrongGroupAction = RequestGroupAction::ErrorList;
     },
     false, 9009, 3, "INVALID_SUBSCRIBE_GROUP", nullptr},
    {"locked group", "ann@example.org",
     [](SubscribeTest& t, SubscribeRequest& r) {
         t.NewGroup("Closed", true);
         r.Group = "Closed";
     },
     false, 9010, 12, "SUBSCRIBE_LOCKED_GROUP", nullptr},
    {"exception text", "nothanks@example.org", nothing, false, 9005, 14, "", nullptr},
    {"blocked address", "bad@example.org",
     [](SubscribeTest&, SubscribeRequest&) {
         AddToBlockedAddressesList("bad@example.org", true, true);
         BlockAcknowledgementsAlways();
     },
     false, 9004, 7, "EMAIL_INVALID_BLOCKED_ADDRESS", nullptr},
    {"unsubscribed before", "left@example.org",
     [](SubscribeTest&, SubscribeRequest&) {
         // The removal below names no group, so it is the mode for the whole list that makes it
         // count. The pairing of a group's removal with NotTheSameGroup has its own test further
         // down.
         Instance<TBlockingOptions>().UnsubscriberBlocking = UnsubscriberBlockingMode::NotTheList;
         Instance<TBlockingOptions>().AcknowledgementsForBlockedAddresses = BlockedAcknowledgement::IfDueToUnsubscribe;
         AddToRemovedList({.Address = MakeSmtpAddress("left@example.org"), .Kind = RemovalKind::Unsubscribed});
     },
     false, 9012, 9, "BLOCKED_DUE_TO_UNSUBSCIBE", nullptr},
    {"blocked country", "ann@example.org",
     [](SubscribeTest&, SubscribeRequest& r) {
         Instance<TBlockingOptions>().BlockedCountries = WordList{"Freedonia"};
         BlockAcknowledgementsAlways();
         // The address is acceptable here; only the country in the member's details leads to the
         // refusal.
         r.Details.Country = "Freedonia";
     },
     false, 9002, 11, "EMAIL_INVALID_BLOCKED_COUNTRY", nullptr},
    {"blocked domain", "ann@spam.example",
     [](SubscribeTest&, SubscribeRequest&) {
         // An entry with a wildcard is reported as a blocked domain, 9003 and 16, while the exact
         // address further up gives 9004 and 7.
         AddToBlockedAddressesList("*@spam.example", true, true);
         BlockAcknowledgementsAlways();
     },
     false, 9003, 16, "EMAIL_INVALID_BLOCKED_DOMAIN", nullptr},
    {"undeliverable", "gone@example.org",
     [](SubscribeTest&, SubscribeRequest&) {
         Instance<TBlockingOptions>().BlockUndeliverables = true;
         AddToRemovedList({.Address = MakeSmtpAddress("gone@example.org"), .Kind = RemovalKind::Undeliverable});
     },
     false, 9014, 17, "", nullptr},
    {"unknown top-level domain", "ann@example.invalidtld",
     [](SubscribeTest&, SubscribeRequest&) { Instance<TBlockingOptions>().BlockInvalidTlds = true; }, false, 9015, 20,
     "", nullptr},
    {"invalid address", "ann@@example.org", nothing, false, 9008, 6, "", nullptr},
    {"refused by the administrator", "ann@example.org",
     [](SubscribeTest& t, SubscribeRequest&) {
         Instance<TDatabaseSettings>().ConfirmAllSubscribes = true;
         // The expected question contains the address and the group of the request, so it must
         // change along with either of them.
         t.prompts.Expect("ann@example.org is attempting to join the group, News.", Answer::No);
     },
     false, 9011, 15, "SUBSCRIBE_ADMIN_BLOCKED", nullptr},
    {"already in the group", "ann@example.org",
     [](SubscribeTest& t, SubscribeRequest& r) {
         // The first call adds the member, and StartAfresh then hides its traces. Otherwise its
         // ADDED_GROUP would stand before the expected ALREADY_EXISTS_GROUP.
         ProcessSubscribe(r);
         t.StartAfresh();
     },
     false, 9006, -1, "ALREADY_EXISTS_GROUP", "Address already exists in the group"},
    {"already in the list", "ann@example.org",
     [](SubscribeTest& t, SubscribeRequest& r) {
         // Without support for several groups, membership in Other is enough to refuse News,
         // although Ann was never in News. That is why the key is the general one and not the one
         // about the group.
         Instance<TDatabaseSettings>().MultipleCategorySupport = false;
         t.NewGroup("Other");
         ProcessSubscribe(Request("ann@example.org", "Other"));
         t.StartAfresh();
         r.Group = "News";
     },
     false, 9006, -1, "ALREADY_EXISTS_GENERAL", "Address already exists in the mailing list"},
    {"opt-in request sent", "ann@example.org",
     [](SubscribeTest& t, SubscribeRequest& r) {
         r.DoubleOptIn = true;
         t.AnswerConfirmations(ConfirmationResult::Sent);
     },
     true, 0, -1, "", nullptr},
    {"added", "ann@example.org", nothing, true, 9001, -1, "ADDED_GROUP", nullptr},
    {"error creating the member", "ann@example.org",
     [](SubscribeTest& t, SubscribeRequest&) {
         // The trigger makes the database itself refuse the new member. The failure code of this
         // row is 0, which is why "no failure row" has to be written as -1.
         t.dm.DBQV.Execute("CREATE TRIGGER refuse BEFORE INSERT ON qvn_main BEGIN SELECT RAISE(ABORT, 'disk "
                           "full'); END");
     },
     false, -112, 0, "UNEXPECTED_ERROR_OCCURED", nullptr},
};
}  // namespace

class SubscribeOutcomeTest : public SubscribeTest, public testing::WithParamInterface<SubscribeOutcome> {};

TEST_P(SubscribeOutcomeTest, HasItsHistoryFailureRowAndAcknowledgement)
{
    const SubscribeOutcome& c = GetParam();
    SubscribeRequest request = Request(c.address);
    c.setup(*this, request);
    // This must follow the setup, as some setups process a request of their own. The marker shows
    // whether the request under test touched the text.
    LastResultText() = "before";

    EXPECT_EQ(ProcessSubscribe(request), c.result);

    // Joining, opt-in requests and members already known leave no row of their own outcome; a confirmation request
    // that went out has the one row of its sending.
    QList<int> history = HistoryCodes();
    if (!Confirmations().isEmpty()) {
        // removeAll returns how many rows it took out, so this line both checks that there was
        // exactly one and removes it before the check for an empty history below.
        EXPECT_EQ(history.removeAll(HistoryCode::SubscribeConfirmationSent), 1) << testing::PrintToString(history);
    }
    // The history is searched rather than compared as a whole, because a queued acknowledgement
    // adds a row of its own.
    if (c.history != 0)
        EXPECT_TRUE(history.contains(c.history)) << testing::PrintToString(history);
    else
        EXPECT_TRUE(history.isEmpty()) << testing::PrintToString(history);
    for (int code : {7000, 9007, 9013, 9017})
        EXPECT_FALSE(history.contains(code)) << code;
    // The whole list is compared, so a second failure row for the same request would fail the test
    // too.
    EXPECT_EQ(FailureCodes(), c.failure < 0 ? QList<int>{} : QList<int>{c.failure});
    EXPECT_EQ(AckKeys(), *c.ack ? QStringList{c.ack} : QStringList{});
    if (c.resultText)
        EXPECT_EQ(LastResultText(), c.resultText);
    else if (!c.result)
        EXPECT_EQ(LastResultText(), GetFailureCodeText(c.failure));
    else
        EXPECT_EQ(LastResultText(), "before");
}

INSTANTIATE_TEST_SUITE_P(Outcomes, SubscribeOutcomeTest, testing::ValuesIn(kOutcomes),
                         [](const testing::TestParamInfo<SubscribeOutcome>& info) {
                             QString name = QString(info.param.outcome);
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names. Each run of other characters becomes one underscore, so
                             // "unknown top-level domain" turns into unknown_top_level_domain.
                             // Digits are replaced as well, so two outcomes that differ only in a
                             // digit would clash.
                             name.replace(QRegularExpression("[^A-Za-z]+"), "_");
                             return name.toStdString();
                         });

TEST_F(SubscribeTest, AFailedStepAddsNobody)
{
    // A confirmation request that could not be sent is no reason to add the address unconfirmed.
    AnswerConfirmations(ConfirmationResult::Failed);
    SubscribeRequest request = Request("ann@example.org");
    request.DoubleOptIn = true;
    EXPECT_FALSE(ProcessSubscribe(request));
    EXPECT_EQ(Members("ann@example.org"), 0);
    // The confirmation's missing file and its failure, the acknowledgement that was sent, and the failed request.
    EXPECT_EQ(HistoryCodes(), (QList<int>{HistoryCode::SendFailedMissingFile, HistoryCode::ErrorDoubleOptIn,
                                          HistoryCode::SentSubscribeAcknowledgement, HistoryCode::ErrorSubscribe}));
    EXPECT_EQ(AckKeys(), QStringList{"UNEXPECTED_ERROR_OCCURED"});

    // A membership that cannot be stored leaves neither a member without a group nor a removal behind.
    StartAfresh();
    // Here the member's record can be stored and only its link to the group is refused, unlike in
    // the table's last row. The count of 0 members below therefore shows that the record does not
    // outlive the failed link.
    dm.DBQV.Execute("CREATE TRIGGER refuse BEFORE INSERT ON qvn_link BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    request.DoubleOptIn = false;
    EXPECT_FALSE(ProcessSubscribe(request));
    EXPECT_EQ(Members("ann@example.org"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_rmvd"), 0);
    EXPECT_TRUE(HistoryCodes().contains(-112));
    EXPECT_EQ(FailureCodes(), QList<int>{0});
    EXPECT_EQ(AckKeys(), QStringList{"UNEXPECTED_ERROR_OCCURED"});
}

TEST_F(SubscribeTest, AGroupListJoinsEachGroupWithOneRecord)
{
    const int sport = NewGroup("Sport");
    // The blank entry between the commas is passed over and does not fail the request.
    EXPECT_TRUE(ProcessSubscribe(Request("ann@example.org", "News, ,Sport")));
    EXPECT_EQ(Members("ann@example.org"), 1);
    EXPECT_EQ(Memberships("ann@example.org", news), 1);
    EXPECT_EQ(Memberships("ann@example.org", sport), 1);

    // An import may add a second member of an address, but only for the first group of its list.
    Instance<TDatabaseSettings>().AllowDuplicateEmailAddresses = true;
    SubscribeRequest import = Request("bob@example.org", "News,Sport");
    import.Source = RequestSource::Import;
    EXPECT_TRUE(ProcessSubscribe(import));
    // The first run stores one record with News and Sport. The second adds another record to News
    // alone, which gives 2 members, 2 memberships in News and still 1 in Sport.
    EXPECT_TRUE(ProcessSubscribe(import));
    EXPECT_EQ(Members("bob@example.org"), 2);
    EXPECT_EQ(Memberships("bob@example.org", news), 2);
    EXPECT_EQ(Memberships("bob@example.org", sport), 1);
}

TEST_F(SubscribeTest, ANewMemberGetsSendingRightsOnlyWhenTheOptionsGiveThem)
{
    TMemberSendingOptions& options = Instance<TMemberSendingOptions>();
    // The first half of the test relies on this default, so the test stops here if it ever
    // changes. The option is a negative one: true means that new members get no sending rights.
    ASSERT_TRUE(options.DefaultNoMemberSending) << "the options' own default";
    EXPECT_TRUE(ProcessSubscribe(Request("ann@example.org", "News")));
    options.DefaultNoMemberSending = false;
    EXPECT_TRUE(ProcessSubscribe(Request("bob@example.org", "News")));
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT SendRights FROM qvn_main WHERE Email = 'ann@example.org'").AsBoolean(), false);
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT SendRights FROM qvn_main WHERE Email = 'bob@example.org'").AsBoolean(), true);
}

TEST_F(SubscribeTest, GroupNamesResolveWithoutAskingWhenTheyCannot)
{
    const int springFair = NewGroup("Spring_Fair");
    // The group is stored with an underscore and asked for with a space, and the two still match.
    SubscribeRequest request = Request("ann@example.org", "Spring Fair");
    EXPECT_TRUE(ProcessSubscribe(request));
    EXPECT_EQ(Memberships("ann@example.org", springFair), 1);

    // Asking is the setting, but neither an address nor all groups is a group to ask about: no prompt comes.
    for (const char* group : {"someone@example.org", "All Groups"}) {
        SubscribeRequest odd = Request("bob@example.org", group);
        odd.WrongGroupAction = RequestGroupAction::Prompt;
        EXPECT_FALSE(ProcessSubscribe(odd)) << group;
    }
    // One row for each of the two names, with the same code as for an unknown group.
    EXPECT_EQ(FailureCodes(), (QList<int>{3, 3}));

    // An unknown name may stand for the default group instead.
    Instance<TDatabaseSettings>().DefaultGroup = "News";
    SubscribeRequest unknown = Request("carl@example.org", "Nowhere");
    unknown.WrongGroupAction = RequestGroupAction::DefaultGroup;
    EXPECT_TRUE(ProcessSubscribe(unknown));
    EXPECT_EQ(Memberships("carl@example.org", news), 1);
}

TEST_F(SubscribeTest, AKnownMemberJoinsAFurtherGroupAndBlockingCanBeIgnored)
{
    const int sport = NewGroup("Sport");
    ASSERT_TRUE(ProcessSubscribe(Request("ann@example.org")));
    StartAfresh();
    EXPECT_TRUE(ProcessSubscribe(Request("ann@example.org", "Sport")));
    EXPECT_EQ(Members("ann@example.org"), 1);
    EXPECT_EQ(Memberships("ann@example.org", sport), 1);
    EXPECT_EQ(AckKeys(), QStringList{"ADDED_GROUP"});

    AddToBlockedAddressesList("bad@example.org", true, true);
    SubscribeRequest blocked = Request("bad@example.org");
    // The table refuses this same blocked address with 9004; the flag alone lets it through.
    blocked.IgnoreBlocking = true;
    EXPECT_TRUE(ProcessSubscribe(blocked));
    EXPECT_EQ(Memberships("bad@example.org", news), 1);
}

TEST_F(SubscribeTest, AMemberWhoLeftTheGroupCannotRejoinIt)
{
    Instance<TBlockingOptions>().UnsubscriberBlocking = UnsubscriberBlockingMode::NotTheSameGroup;
    NewGroup("Sport");
    // Ann is on the list through Sport, so the refusal below rests on the removal recorded for
    // News and not on her being unknown.
    ASSERT_TRUE(ProcessSubscribe(Request("ann@example.org", "Sport")));
    AddToRemovedList(
        {.Address = MakeSmtpAddress("ann@example.org"), .Kind = RemovalKind::Unsubscribed, .GroupId = news});
    StartAfresh();
    EXPECT_FALSE(ProcessSubscribe(Request("ann@example.org")));
    // The exact list also shows that no acknowledgement went out, since that would have left a row
    // as well.
    EXPECT_EQ(HistoryCodes(), QList<int>{9012});
    EXPECT_EQ(Memberships("ann@example.org", news), 0);
}

TEST_F(SubscribeTest, TheWelcomeComesBeforeTheAcknowledgementAndNamesTheDefaultGroup)
{
    Instance<TAutomatedMessages>().SendWelcomeMessageForUnassignedGroups = true;
    SaveQVNMessageFile(GetSettingsFolder() + "Default_Welcome.qvn", "Welcome", "Welcome to %Group%", {}, false);
    Instance<TDatabaseSettings>().DefaultGroup = "News";
    SubscribeRequest request = Request("Ann Lee <ann@example.org>", "");
    request.NoGroupAction = RequestGroupAction::DefaultGroup;
    EXPECT_TRUE(ProcessSubscribe(request));
    // Tasks are read in the order they were queued, so the joined text proves the order of the two
    // messages. The welcome already has the default group filled in, while the acknowledgement is
    // the general one because the request named no group.
    const QString sent =
        dm.DBQV.QueryValue("SELECT group_concat(Body, '|') FROM (SELECT Body FROM qvn_task ORDER BY rowid)").AsString();
    EXPECT_EQ(sent, "Welcome to News|ADDED_GENERAL");
    EXPECT_EQ(Memberships("ann@example.org", news), 1);
    EXPECT_EQ(TestRequestHost::Use().WeeklyRedraws, 1) << "the main window's weekly counters";
}

TEST_F(SubscribeTest, QuotesInAnAddressAreStoredAsTheyAre)
{
    // The name holds a comma inside quotation marks, and both name and address hold an apostrophe,
    // which would end a text in SQL if it were pasted into a statement.
    SubscribeRequest request = Request("\"O'Brien, Pat\" <pat.o'brien@example.org>");
    EXPECT_TRUE(ProcessSubscribe(request));
    EXPECT_EQ(
        dm.DBQV.QueryValue("SELECT FullName FROM qvn_main WHERE Email = ?", {"pat.o'brien@example.org"}).AsString(),
        "O'Brien, Pat");
    StartAfresh();
    // The second request must find the stored address again, so the lookup is tested with the
    // apostrophe as well as the insert.
    EXPECT_FALSE(ProcessSubscribe(request));
    EXPECT_EQ(AckKeys(), QStringList{"ALREADY_EXISTS_GROUP"});
}
