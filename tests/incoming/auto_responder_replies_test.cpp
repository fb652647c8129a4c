/*
 * Puts incoming messages through IsAutoResponderMessage against rules written to disk and reads
 * the answers back from the send task table. A test writes its rules, places a message in the
 * retrieval run, and then checks the returned verdict together with the queued subjects or the
 * group memberships. The run is the shared state: its account decides which rules are gathered,
 * and the gathered rules are held in it. IsAutoResponderMessage gathers them itself if
 * LoadResponderRules was not called before.
 */
#include "compose/message_files.h"
#include "database/tables/send_task_table.h"
#include "foundation/settings_folder.h"
#include "incoming/auto_responder_rules.h"
#include "incoming/member_posts.h"
#include "incoming/retrieval_run.h"
#include "requests/subscribe.h"
#include "tests/requests/request_fixture.h"
#include "tests/support/test_retrieval_host.h"

class AutoResponderReplyTest : public RequestTest {
protected:
    TRetrievalRun run{TestRetrievalHost::Use()};

    AutoResponderReplyTest()
    {
        // Each message's subject is "Re: " plus its file name, so a queued subject tells which
        // rule answered.
        for (const char* name : {"prices", "brochure", "info", "welcome"})
            SaveQVNMessageFile(Folder() + name + ".qvn", QString("Re: ") + name, "Hello %Email%", "Hello %Email%",
                               false);
        run.ProcessAutoResponders = true;
        // Matches the DefaultToAccount=0 that Rule writes; a rule with another value is left out
        // of this run.
        run.RuleAccountKind = 0;
        run.Account.ID = 7;
    }

    /// The rules' message files are named without their folder.
    void Rules(QByteArray text)
    {
        // The folder is inserted after every "MessageFile=", so rule texts must give bare file
        // names. The text is taken by value because replace changes it in place.
        WriteFile(AutoResponderRulesFileName(), text.replace("MessageFile=", "MessageFile=" + Folder().toUtf8()));
    }
    static QString Folder() { return GetSettingsFilePath({}); }

    void Message(const QString& sender, const QString& subject, const QString& to = "list@example.org",
                 const QStringList& body = {"Hello"})
    {
        run.Sender = MakeSmtpAddress(sender);
        // The sender is also the address to process, so group conditions and joining apply to it
        // unless a web form names someone else.
        run.ProcessAddress = run.Sender;
        run.Subject = subject;
        run.FirstToAddress = to;
        run.PlainBody = body;
    }

    /// The subjects of the queued replies, oldest first.
    QStringList Replies()
    {
        QStringList subjects;
        Table& tasks = dm.tblSendTasks;
        // The refresh comes before the walk so that replies queued since the last read are
        // included.
        tasks.Refresh();
        for (tasks.First(); !tasks.Eof(); tasks.Next())
            subjects.append(tasks.Get(SendTask::Subject));
        return subjects;
    }

    // Takes further keys as lines separated by newlines. The section is always active and of
    // account kind 0, so tests for other values spell their section out.
    static QByteArray Rule(const char* section, const char* keys)
    {
        return QByteArray("[") + section + "]\nActive=True\nDefaultToAccount=0\n" + keys + "\n";
    }
};

TEST_F(AutoResponderReplyTest, TheFirstMatchingRuleInFileOrderAnswers)
{
    Rules(Rule("Task_1", "DisplayName=Prices\nMessageFile=prices.qvn\nRuleSubjectText=Price List") +
          Rule("Task_2", "DisplayName=Brochure\nMessageFile=brochure.qvn\nRuleSubjectText=price list") +
          Rule("Task_3", "DisplayName=Info\nMessageFile=info.qvn\nRuleRecipientAddress=Info@Example.org") +
          "[Task_4]\nActive=True\nMessageFile=info.qvn\nRuleBodyText=catalogue\nDefaultToAccount=1\n" +
          "[Task_5]\nActive=False\nMessageFile=info.qvn\nRuleBodyText=catalogue\nDefaultToAccount=0\n");

    LoadResponderRules(run);
    EXPECT_TRUE(run.RulesLoaded);
    // Task_4 drops out for its account kind and Task_5 for being inactive, which leaves three
    // sections in file order.
    EXPECT_EQ(run.RuleSections, (QStringList{"Task_1", "Task_2", "Task_3"}));
    // "Price List" and "price list" differ only in case and are held as one subject.
    EXPECT_EQ(run.RuleSubjects.size(), 1);
    EXPECT_EQ(run.RuleRecipients, QStringList{"Info@Example.org"});
    EXPECT_TRUE(run.RecipientOnlyRuleExists);

    // The rule's text may stand anywhere in the subject, in any case. Task_1 and Task_2 both
    // match, and only the earlier one replies.
    Message("ann@example.org", "Re: PRICE LIST please");
    EXPECT_TRUE(IsAutoResponderMessage(run, {}));
    EXPECT_EQ(Replies(), QStringList{"Re: prices"});

    // A rule with only a recipient answers mail to that address in any case of letters.
    Message("bob@example.org", "Question", "info@EXAMPLE.org");
    EXPECT_TRUE(IsAutoResponderMessage(run, {}));
    EXPECT_EQ(Replies().last(), "Re: info");

    // Neither a rule of another account kind nor an inactive rule answers.
    Message("carl@example.org", "Question", "list@example.org", {"Send the catalogue"});
    EXPECT_FALSE(IsAutoResponderMessage(run, {}));
    EXPECT_EQ(Replies().size(), 2);
}

TEST_F(AutoResponderReplyTest, ARuleBoundToAnAccountAnswersOnlyItsMessages)
{
    Rules(Rule("Task_1", "MessageFile=prices.qvn\nRuleSubjectText=prices\nRuleReceivedFromAccount=7"));
    Message("ann@example.org", "prices?");
    // Replaces the fixture's account 7 before any rules are gathered, so the rule bound to 7 is
    // not even loaded.
    run.Account.ID = 8;
    EXPECT_FALSE(IsAutoResponderMessage(run, {}));
    EXPECT_TRUE(run.RuleSections.isEmpty());

    // A fresh run starts without gathered rules, so the same message is now judged for account 7.
    TRetrievalRun other{TestRetrievalHost::Use()};
    other.Account.ID = 7;
    other.Sender = run.Sender;
    other.Subject = run.Subject;
    EXPECT_TRUE(IsAutoResponderMessage(other, {}));
    EXPECT_EQ(Replies(), QStringList{"Re: prices"});
}

TEST_F(AutoResponderReplyTest, GroupConditionsAndJoiningTheRulesGroup)
{
    const int news = NewGroup("News");
    NewGroup("Staff");
    Rules(Rule("Task_1", "DisplayName=Join\nMessageFile=welcome.qvn\nRuleSubjectText=join\nGroup=News\n"
                         "RuleNotExistsInGroup=Staff"));
    Message("ann@example.org", "Please let me join");
    EXPECT_TRUE(IsAutoResponderMessage(run, Path("saved.eml")));
    // Answering also adds the sender to the group named in the rule.
    EXPECT_EQ(Memberships("ann@example.org", news), 1);
    EXPECT_THAT(
        dm.DBQV.QueryValue("SELECT InsertionInfo FROM qvn_link WHERE GroupID = ?", {news}).AsString().toStdString(),
        testing::HasSubstr("106"));

    // The staff are never answered by this rule.
    ProcessSubscribe(
        {.Address = MakeSmtpAddress("bob@example.org"), .Group = "Staff", .Source = RequestSource::Administrator});
    // The subject matches as before, so it is Bob's membership of Staff that keeps the rule from
    // answering.
    Message("bob@example.org", "join");
    EXPECT_FALSE(IsAutoResponderMessage(run, {}));
}

TEST_F(AutoResponderReplyTest, AWebFormRuleReadsTheSubmissionAndAnswersIt)
{
    const int news = NewGroup("News");
    Rules(Rule("Task_1", "DisplayName=Order form\nMessageFile=prices.qvn\nRuleSubjectText=order form\n"
                         "WebFormEmail=True"));
    // The sender is only the form's mailer. The address to subscribe and the group are read from
    // the body lines, and the rule itself names no group.
    Message("forms@example.net", "Order Form submitted", "list@example.org",
            {"E-mail: dora@example.org", "Group: News"});
    EXPECT_TRUE(IsAutoResponderMessage(run, {}));
    EXPECT_EQ(Memberships("dora@example.org", news), 1);
    // The subscription's own acknowledgement, and the rule's answer.
    EXPECT_EQ(Replies(), (QStringList{"Acknowledgement", "Re: prices"}));
}
