#include "database/failure_codes.h"
#include "foundation/mail_processing_options.h"
#include "foundation/settings/database_settings.h"
#include "members/blocked_list.h"
#include "members/member_links.h"
#include "requests/subscribe.h"
#include "sending/removed_addresses.h"
#include "tests/requests/request_fixture.h"

#include <QRegularExpression>

#include <functional>

namespace {

SubscribeRequest Request(const QString& address, const QString& group = "News")
{
    return {.Address = MakeSmtpAddress(address),
            .Group = group,
            .SendAcknowledgements = true,
            .Source = RequestSource::Member,
            .History = RequestHistory::Always};
}

}  // namespace

class SubscribeTest : public RequestTest {
public:
    SubscribeTest()
    {
        news = NewGroup("News");
        StartAfresh();
    }
    using RequestTest::confirmation;
    using RequestTest::dm;
    using RequestTest::NewGroup;
    using RequestTest::prompts;
    using RequestTest::StartAfresh;
    int news = -1;
};

namespace {

using Setup = std::function<void(SubscribeTest&, SubscribeRequest&)>;
const Setup nothing = [](SubscribeTest&, SubscribeRequest&) {};

void BlockAcknowledgementsAlways()
{
    Instance<TBlockingOptions>().AcknowledgementsForBlockedAddresses = BlockedAcknowledgement::Always;
}

struct SubscribeOutcome {
    const char* outcome;
    const char* address;
    Setup setup;
    bool result;
    int history;  ///< The row that the outcome leaves; 0 for none.
    int failure;  ///< -1 for no failure row.
    const char* ack;
    const char* resultText;
};

const SubscribeOutcome kOutcomes[] = {
    {"empty address", "", nothing, false, 0, -1, "", "Not Added: Invalid E-mail Address"},
    {"ignored", "ignored@example.org",
     [](SubscribeTest&, SubscribeRequest&) {
         Links().IsIgnoredAddress = [](const TSmtpAddress& a) { return a.GetAddress() == "ignored@example.org"; };
     },
     false, 0, -1, "", ""},
    {"no group", "ann@example.org",
     [](SubscribeTest&, SubscribeRequest& r) {
         r.Group.clear();
         r.NoGroupAction = 1;
     },
     false, 9016, 21, "NO_SUBSCRIBE_GROUP", nullptr},
    {"unknown group", "ann@example.org",
     [](SubscribeTest&, SubscribeRequest& r) {
         r.Group = "Nowhere";
         r.WrongGroupAction = 1;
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
         Instance<TBlockingOptions>().UnsubscriberBlocking = UnsubscriberBlockingMode::NotTheList;
         Instance<TBlockingOptions>().AcknowledgementsForBlockedAddresses = BlockedAcknowledgement::IfDueToUnsubscribe;
         AddToRemovedList({.Address = MakeSmtpAddress("left@example.org"), .Kind = RemovalKind::Unsubscribed});
     },
     false, 9012, 9, "BLOCKED_DUE_TO_UNSUBSCIBE", nullptr},
    {"blocked country", "ann@example.org",
     [](SubscribeTest&, SubscribeRequest& r) {
         Instance<TBlockingOptions>().BlockedCountries = WordList{"Freedonia"};
         BlockAcknowledgementsAlways();
         r.Details.Country = "Freedonia";
     },
     false, 9002, 11, "EMAIL_INVALID_BLOCKED_COUNTRY", nullptr},
    {"blocked domain", "ann@spam.example",
     [](SubscribeTest&, SubscribeRequest&) {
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
         t.prompts.Expect("ann@example.org is attempting to join the group, News.", Answer::No);
     },
     false, 9011, 15, "SUBSCRIBE_ADMIN_BLOCKED", nullptr},
    {"already in the group", "ann@example.org",
     [](SubscribeTest& t, SubscribeRequest& r) {
         ProcessSubscribe(r);
         t.StartAfresh();
     },
     false, 9006, -1, "ALREADY_EXISTS_GROUP", "Address already exists in the group"},
    {"already in the list", "ann@example.org",
     [](SubscribeTest& t, SubscribeRequest& r) {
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
         t.confirmation = ConfirmationResult::Sent;
     },
     true, 0, -1, "", nullptr},
    {"added", "ann@example.org", nothing, true, 9001, -1, "ADDED_GROUP", nullptr},
    {"error creating the member", "ann@example.org",
     [](SubscribeTest& t, SubscribeRequest&) {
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
    LastResultText() = "before";

    EXPECT_EQ(ProcessSubscribe(request), c.result);

    // Joining, opt-in requests and members already known leave no row of their own outcome.
    const QList<int> history = HistoryCodes();
    if (c.history != 0)
        EXPECT_TRUE(history.contains(c.history)) << testing::PrintToString(history);
    else
        EXPECT_TRUE(history.isEmpty()) << testing::PrintToString(history);
    for (int code : {7000, 9007, 9013, 9017})
        EXPECT_FALSE(history.contains(code)) << code;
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
                             name.replace(QRegularExpression("[^A-Za-z]+"), "_");
                             return name.toStdString();
                         });
