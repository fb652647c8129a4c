#include "foundation/ini_file.h"
#include "incoming/auto_responder_rules.h"
#include "tests/support/program_test.h"

using AutoResponderRulesTest = ProgramTest;

TEST_F(AutoResponderRulesTest, ARuleIsActiveOnlyWithAResponseAndATextToMatch)
{
    const struct {
        const char* keys;
        bool active;
    } cases[] = {
        {"Active=True\nMessageFile=a.qvn\nRuleSubjectText=info\n", true},
        {"Active=True\nMessageFile=a.qvn\nRuleBodyText=price\n", true},
        {"Active=True\nMessageFile=a.qvn\nRuleRecipientAddress=info@example.org\n", true},
        {"Active=False\nMessageFile=a.qvn\nRuleSubjectText=info\n", false},
        {"MessageFile=a.qvn\nRuleSubjectText=info\n", false},
        {"Active=True\nRuleSubjectText=info\n", false},
        {"Active=True\nMessageFile=a.qvn\nRuleExistsInGroup=Sales\nRuleNotExistsInGroup=Staff\n", false},
    };
    for (const auto& [keys, active] : cases) {
        IniFile ini;
        ini.SetText(QByteArray("[Task_1]\n") + keys);
        TAutoResponderRule rule;
        ReadAutoResponderRule(rule, ini, "Task_1");
        EXPECT_EQ(rule.Active, active) << keys;
    }
    IniFile ini;
    ini.SetText("[Task_1]\nActive=True\nMessageFile=a.qvn\nRuleSubjectText=info\n");
    TAutoResponderRule rule;
    ReadAutoResponderRule(rule, ini, {});
    EXPECT_FALSE(rule.Active);
}

TEST_F(AutoResponderRulesTest, TheRulesOwnAccountLivesUnderAccountKeysAndActiveIsNeverWritten)
{
    const QString file = WriteFile("RespondingRules.ddt", "[Task_1]\n"
                                                          "Active=True\n"
                                                          "DisplayName=Price list\n"
                                                          "MessageFile=prices.qvn\n"
                                                          "RuleSubjectText=prices\n"
                                                          "DefaultToAccount=2\n"
                                                          "Sender=Sales <sales@example.org>\n"
                                                          "Account_ID=4711\n"
                                                          "Account_AccountType=2\n"
                                                          "Account_PopHost=pop.example.org\n"
                                                          "Account_PopPassword=plain\n");
    TAutoResponderRule rule;
    ASSERT_TRUE(LoadAutoResponderRule(rule, file, "Task_1", true));
    EXPECT_TRUE(rule.Active);
    EXPECT_EQ(rule.Account.ID, 4711);
    EXPECT_EQ(rule.Account.Pop.Host, "pop.example.org");
    EXPECT_EQ(rule.Sender.Address, "sales@example.org");

    // Switching to all accounts keeps the rule's own account in the file.
    rule.DefaultToAccount = RuleAccountChoice::AllMailingListAccounts;
    rule.Active = false;
    IniFile ini(file);
    ASSERT_TRUE(WriteAutoResponderRule(rule, ini, "Task_1"));
    TAutoResponderRule fresh;
    ASSERT_TRUE(WriteAutoResponderRule(fresh, ini, "Task_2"));

    const IniFile saved(file);
    EXPECT_EQ(saved.ReadString("Task_1", "Active"), "True");
    EXPECT_FALSE(saved.ValueExists("Task_2", "Active"));
    EXPECT_EQ(saved.ReadString("Task_1", "DefaultToAccount"), "0");
    EXPECT_EQ(saved.ReadString("Task_1", "DisplayImage"), "145");
    EXPECT_EQ(saved.ReadString("Task_1", "Account_PopHost"), "pop.example.org");
    EXPECT_FALSE(saved.ValueExists("Task_1", "Account_PopPassword"));
    EXPECT_EQ(saved.ReadString("Task_1", "Sender"), "Sales <sales@example.org>");
    EXPECT_FALSE(saved.ValueExists("Task_1", "PopHost"));
}

TEST_F(AutoResponderRulesTest, CountsActiveRulesByWhereTheyLook)
{
    EXPECT_FALSE(CountActiveAutoResponderRules().Any());
    const QByteArray active = "Active=True\nMessageFile=a.qvn\nRuleSubjectText=x\n";
    WriteFile(AutoResponderRulesFileName(), "[Task_1]\n" + active + "DefaultToAccount=2\n" + "[Task_2]\n" + active +
                                                "DefaultToAccount=0\n" + "[Task_3]\n" + active +
                                                "[Task_4]\nActive=True\nDefaultToAccount=2\n"
                                                "[Task_5]\n" +
                                                active +
                                                "DefaultToAccount=2\nDisplayName=Own\n"
                                                "Account_ID=99\n");
    const ActiveAutoResponderRules counts = CountActiveAutoResponderRules();
    EXPECT_EQ(counts.ForMailingListAccounts, 1);
    EXPECT_EQ(counts.ForAutoRespondersAccount, 1);
    EXPECT_EQ(counts.ForOwnAccounts, 2);
    EXPECT_EQ(counts.OwnAccountSections, QStringList({"Task_1", "Task_5"}));

    const AutoResponderRuleAccount own = GetAutoResponderRuleAccount("Task_5");
    EXPECT_EQ(own.DisplayName, "Own");
    EXPECT_EQ(own.Account.ID, 99);
}
