#include "compose/compose_services.h"
#include "compose/condition_evaluators.h"
#include "compose/personalization.h"
#include "database/tables.h"
#include "members/custom_fields.h"
#include "members/group_editing.h"
#include "members/group_switches.h"
#include "members/member_fields.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"
#include "tests/support/test_member_host.h"

namespace {

/// The composition connected to a real list, as the program connects them at start.
class ComposeServicesTest : public ListTest {
protected:
    ComposeServicesTest()
    {
        UseListHosts();
        ConnectComposeServices();
        // The program's host compares group names by the message conditions.
        TestMemberHost& host = TestMemberHost::Use();
        host.Comparison = [](const QString& evaluator, const QString& value, const QString& term) {
            return EvaluateComparison(value, evaluator, term, false);
        };
        // And the members' field changes by their conditions.
        host.Condition = [](const QString& value, int evaluator, const QString& term, bool caseSensitive) {
            return EvaluateComparison(value, evaluator, term, caseSensitive);
        };
    }

    int AddMember(const QString& email, const QString& firstName)
    {
        dm.tblMain.Append();
        dm.tblMain.Set(Member::Email, email);
        dm.tblMain.Set(Member::FirstName, firstName);
        dm.tblMain.Set(Member::GroupMembership, 0);
        dm.tblMain.Set(Member::LastGroupJoined, -1);
        dm.tblMain.Post();
        return static_cast<int>(dm.tblMain.LastInsertId());
    }
};

TEST_F(ComposeServicesTest, GroupPatternsUseTheMessageConditions)
{
    const int news = CreateGroup({.Name = "News"});
    const int offers = CreateGroup({.Name = "Offers"});
    const int newsletter = CreateGroup({.Name = "Newsletter"});
    const struct {
        const char* evaluator;
        const char* terms;
        QString expected;
    } cases[] = {
        {"*=", "news", QString("%1,%2").arg(news).arg(newsletter)},
        {"*<>", "news", QString::number(offers)},
        {"=", "OFFERS", QString::number(offers)},
    };
    for (const auto& [evaluator, terms, expected] : cases) {
        QStringList ids = FindGroupIDsByPattern(evaluator, terms, false).split(',');
        std::sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        EXPECT_EQ(ids.join(','), expected) << evaluator << " " << terms;
    }
}

TEST_F(ComposeServicesTest, AFieldChangeOnlyHappensWhereItsConditionHolds)
{
    AddMember("ann@example.org", "Ann");
    dm.tblMain.Edit();
    dm.tblMain.Set(Member::BounceCount, 4);
    dm.tblMain.Post();
    const struct {
        int evaluator;
        const char* term;
        const char* expected;
    } cases[] = {{6, "3", "Big"}, {4, "3", "Ann"}, {10, "2,5", "Between"}, {11, "2,5", "Ann"}};
    for (const auto& [evaluator, term, expected] : cases) {
        SetFieldOfCurrentMember("FirstName", "Ann", false);
        ReplaceFieldOfCurrentMember({.Field = "FirstName",
                                     .Value = expected,
                                     .ConditionField = "BounceCount",
                                     .ConditionEvaluator = evaluator,
                                     .ConditionValue = term});
        EXPECT_EQ(dm.tblMain.Get(Member::FirstName), expected) << evaluator << " " << term;
    }
}

TEST_F(ComposeServicesTest, PersonalizationReadsTheMemberOfTheList)
{
    const int member = AddMember("bea@example.org", "Bea");
    SetCustomFieldOfCurrentMember("Colour", "Green");
    AddMember("carl@example.org", "Carl");
    // The recipient's address makes the member current, though another member was.
    EXPECT_EQ(PersonalizeMessageForAddress({.Text = "Hello %FirstName%, you like %Field:Colour%.",
                                            .Recipient = MakeSmtpAddress("bea@example.org"),
                                            .LookUpMember = true}),
              "Hello Bea, you like Green.");
    EXPECT_EQ(dm.tblMain.Get(Member::Index), member);
}

}  // namespace
