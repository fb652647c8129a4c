/*
 * Exercises the functions behind the auto-responder rule editor, from creating, loading and
 * cloning a rule to checking, naming and saving it. The tests work on real files: a rule is a
 * section of one ini file, its answer is a .qvn message file, and its delayed follow-ups stand in
 * a .skd schedule that shares the message's base name. The editor's input travels as
 * AutoResponderRuleChoices, which the check functions accept or refuse and BuildAutoResponderRule
 * turns into a TAutoResponderRule. A prompt is announced with prompts.Expect before the call that
 * raises it, so those lines have to stay in front of their call.
 */
#include "foundation/ini_file.h"
#include "incoming/auto_responder_editing.h"
#include "incoming/retrieval_accounts.h"
#include "requests/automated_messages.h"
#include "tests/requests/request_fixture.h"

#include <QDir>
#include <QFileInfo>

namespace {

class AutoResponderEditingTest : public RequestTest {
protected:
    // The name is appended directly, so the folder must come with its trailing separator; the
    // caller supplies the extension.
    QString Responder(const QString& name) const { return GetResponderFolder(true) + name; }

    /// A rule file with one rule answering with the message file.
    void WriteRule(const QString& section, const QString& messageFile)
    {
        WriteFile(AutoResponderRulesFileName(), ("[" + section + "]\nActive=True\nDisplayName=Prices\nMessageFile=" +
                                                 messageFile + "\nRuleSubjectText=prices\nGroup=News\n")
                                                    .toUtf8());
    }

    // Builds choices in which a condition is ticked exactly when its text is not empty, so
    // Conditions("prices", {}, {}) has a subject condition and no group conditions.
    static AutoResponderRuleChoices Conditions(const QString& subject, const QString& inGroup,
                                               const QString& notInGroup)
    {
        AutoResponderRuleChoices choices;
        // The text is not trimmed here: "   " arrives as a ticked option holding only spaces,
        // which the condition checks below rely on.
        choices.SubjectText = {!subject.isEmpty(), subject};
        choices.ExistsInGroup = {!inGroup.isEmpty(), inGroup};
        choices.NotExistsInGroup = {!notInGroup.isEmpty(), notInGroup};
        return choices;
    }
};

}  // namespace

TEST_F(AutoResponderEditingTest, ANewRuleReadsEveryListAccountWithAFreshMessageAndAnInboxAccountWithoutLogOn)
{
    // This account is the pattern for the new rule's own account. It has a log-on and a folder
    // other than the inbox, so that anything copied too eagerly shows up in the expectations.
    TRetrievalAccount listed = DefaultRetrievalAccount();
    listed.AccountType = int(RetrievalMethod::Pop);
    listed.Pop = MakePopSettings("pop.example.org", "list", "secret");
    listed.OutlookFolder = InitOutlookFolder("Archive");
    Instance<TRetrievalAccounts>().Add(listed);
    // Occupies the name that the section Task_3 would normally give its message, which forces the
    // search for another one.
    WriteFile(Responder("Task_3.qvn"), "taken");

    const TAutoResponderRule rule = NewAutoResponderRule("Task_3");
    EXPECT_EQ(rule.DefaultToAccount, RuleAccountChoice::AllMailingListAccounts);
    EXPECT_FALSE(rule.WebFormEmail);
    EXPECT_EQ(rule.DisplayName, "");
    // Only the start and the extension are compared, because the replacement name is left to
    // NewAutoResponderRule.
    EXPECT_TRUE(rule.MessageFile.startsWith(Responder("Task_"))) << rule.MessageFile.toStdString();
    EXPECT_TRUE(rule.MessageFile.endsWith(".qvn"));
    EXPECT_FALSE(QFileInfo::exists(rule.MessageFile)) << "a free name";
    // The server is taken over from the listed account, while user name and password are blank and
    // the folder is the inbox instead of Archive.
    EXPECT_EQ(rule.Account.Pop.Host, "pop.example.org");
    EXPECT_EQ(rule.Account.Pop.Username, "");
    EXPECT_EQ(rule.Account.Pop.Password, "");
    EXPECT_EQ(rule.Account.OutlookFolder.Path, kInboxFolderName);
}

TEST_F(AutoResponderEditingTest, ACloneAnswersWithItsOwnCopiesOfMessageScheduleAndFollowUps)
{
    const QString message = Responder("Task_1.qvn");
    WriteFile(message, "Subject: prices");
    const QString followUp = WriteFile(Responder("Task_1_Delayed_1.qvn"), "Subject: a week later");
    // The second follow-up's file has moved into the responder folder since it was stored.
    WriteFile(Responder("moved.qvn"), "Subject: a month later");
    // The three follow-ups cover the ways a stored path can resolve: the file is where the
    // schedule says, it is gone from there but a file of the same name lies in the responder
    // folder, or it is in neither place.
    const QString schedule = WriteFile(Responder("Task_1.skd"), ("[Global_Settings]\nName=Delayed Message for Prices\n"
                                                                 "[Task_1_Delayed_1]\nMessageFile=" +
                                                                 followUp +
                                                                 "\nDelayHours=168\n"
                                                                 "[Task_1_Delayed_2]\nMessageFile=" +
                                                                 Path("old/Responder/moved.qvn") +
                                                                 "\n"
                                                                 "[Task_1_Delayed_3]\nMessageFile=" +
                                                                 Path("gone.qvn") + "\n")
                                                                    .toUtf8());
    // Kept to prove at the end that cloning and later edits left the source's schedule unchanged
    // byte for byte.
    const QByteArray scheduleText = ReadFile(schedule);
    WriteRule("Task_1", message);

    TAutoResponderRule clone;
    // The second argument is the section being edited and the third the rule it is cloned from.
    // Only Task_1 exists in the rule file, so every value in the clone comes from there.
    ASSERT_TRUE(LoadAutoResponderRuleForEditing(clone, "Task_2", "Task_1"));
    // The copy is named after the new section, not after the source's message file.
    EXPECT_EQ(clone.MessageFile, Responder("Task_2.qvn"));
    EXPECT_EQ(clone.DisplayName, "Prices");
    EXPECT_EQ(clone.Group, "News");
    EXPECT_EQ(ReadFile(clone.MessageFile), "Subject: prices");

    const IniFile copied(Responder("Task_2.skd"));
    // The sections keep their Task_1 names in the copied schedule; what changes is the message
    // path inside those whose file was found.
    EXPECT_EQ(copied.ReadSections(),
              (QStringList{"Global_Settings", "Task_1_Delayed_1", "Task_1_Delayed_2", "Task_1_Delayed_3"}));
    EXPECT_EQ(copied.ReadString("Task_1_Delayed_1", "DelayHours"), "168");
    const QString firstCopy = copied.ReadString("Task_1_Delayed_1", "MessageFile");
    const QString secondCopy = copied.ReadString("Task_1_Delayed_2", "MessageFile");
    EXPECT_TRUE(firstCopy.startsWith(GetResponderFolder())) << firstCopy.toStdString();
    // Both copies land in the same folder, so each needs a name that differs from its original and
    // from the other copy.
    EXPECT_NE(firstCopy, followUp);
    EXPECT_NE(secondCopy, firstCopy);
    EXPECT_EQ(ReadFile(firstCopy), "Subject: a week later");
    EXPECT_EQ(ReadFile(secondCopy), "Subject: a month later");
    // A follow-up whose file cannot be found keeps its stored path and does not make the clone
    // fail.
    EXPECT_EQ(copied.ReadString("Task_1_Delayed_3", "MessageFile"), Path("gone.qvn")) << "nothing to copy";

    // Each copy goes its own way.
    WriteFile(clone.MessageFile, "Subject: brochure");
    // Overwriting the copies would alter the originals if the clone still pointed at a shared
    // file, which the next three expectations rule out.
    WriteFile(firstCopy, "Subject: two weeks later");
    EXPECT_EQ(ReadFile(message), "Subject: prices");
    EXPECT_EQ(ReadFile(followUp), "Subject: a week later");
    EXPECT_EQ(ReadFile(schedule), scheduleText);

    // Editing the source itself copies nothing.
    TAutoResponderRule source;
    // Without a source section the rule is edited in place and keeps the message path it was
    // stored with.
    ASSERT_TRUE(LoadAutoResponderRuleForEditing(source, "Task_1"));
    EXPECT_EQ(source.MessageFile, message);
}

TEST_F(AutoResponderEditingTest, AFreshMessageNeverBringsAStaleSchedule)
{
    // A rule that was never saved left its schedule behind.
    WriteFile(Responder("Task_5.skd"), "[Task_5_Delayed_1]\nDelayHours=3\n");
    // The schedule is found through the message's name, so a new rule using Task_5.qvn would
    // inherit the follow-ups in Task_5.skd unless that file is removed. Here the name is free, so
    // it follows from the section directly.
    const TAutoResponderRule created = NewAutoResponderRule("Task_5");
    EXPECT_EQ(created.MessageFile, Responder("Task_5.qvn"));
    EXPECT_FALSE(QFileInfo::exists(Responder("Task_5.skd")));

    // The rule points at a message that does not exist, so loading has to fall back to a fresh
    // name in the responder folder.
    WriteRule("Task_1", Path("elsewhere/gone.qvn"));
    WriteFile(Responder("Task_1.skd"), "[Old_Delayed_1]\nDelay=3\n");
    // The empty source edits Task_1 in place; the source Task_1 clones it into Task_2. Both passes
    // must end with a message named after the edited section, Task_1.qvn and then Task_2.qvn.
    for (const QString& source : {QString(), QString("Task_1")}) {
        const QString section = source.isEmpty() ? "Task_1" : "Task_2";
        TAutoResponderRule rule;
        ASSERT_TRUE(LoadAutoResponderRuleForEditing(rule, section, source));
        EXPECT_EQ(rule.MessageFile, Responder(section + ".qvn"));
        EXPECT_FALSE(QFileInfo::exists(SkdFileName(rule.MessageFile))) << section.toStdString();
        // Loading only assigns the name; the message file itself is not created.
        EXPECT_FALSE(QFileInfo::exists(rule.MessageFile));
    }
}

TEST_F(AutoResponderEditingTest, AFailedLoadOrSaveSaysSoAndLeavesTheFileAsItWas)
{
    // A rule file that cannot be read.
    QDir().mkpath(AutoResponderRulesFileName());
    TAutoResponderRule rule;
    // A directory stands where the rule file belongs, so reading and writing both fail without any
    // change to file permissions.
    prompts.Expect("An error was encountered loading your task settings.");
    EXPECT_FALSE(LoadAutoResponderRuleForEditing(rule, "Task_1"));
    prompts.Expect("An error was encountered saving your task settings.");
    EXPECT_FALSE(SaveAutoResponderRule(rule, "Task_1"));
    // The failed save must not have replaced the directory with a file.
    EXPECT_TRUE(QFileInfo(AutoResponderRulesFileName()).isDir());
    // Frees the path, since the rest of the test needs a real rule file there.
    QDir(AutoResponderRulesFileName()).removeRecursively();

    // A save writes its own section and keeps the others and their Active flags.
    WriteRule("Task_1", Responder("Task_1.qvn"));
    TAutoResponderRule second = BuildAutoResponderRule(Conditions("brochure", {}, {}));
    second.DisplayName = "Brochure";
    ASSERT_TRUE(SaveAutoResponderRule(second, "Task_2"));
    const IniFile ini(AutoResponderRulesFileName());
    EXPECT_EQ(ini.ReadSections(), (QStringList{"Task_1", "Task_2"}));
    EXPECT_EQ(ini.ReadString("Task_1", "Active"), "True");
    EXPECT_EQ(ini.ReadString("Task_2", "RuleSubjectText"), "brochure");
    // Saving does not write the Active flag, so a new section has none, while the True of Task_1
    // survives the save of Task_2.
    EXPECT_FALSE(ini.ValueExists("Task_2", "Active"));
}

TEST_F(AutoResponderEditingTest, TheChoicesBecomeTheRuleAndOnlyTickedOptionsAreKept)
{
    // Ticked and unticked options are mixed, and the unticked ones are filled in as well. A
    // builder that ignored a tick would therefore carry a visible value into the rule.
    AutoResponderRuleChoices choices;
    choices.AccountChoice = RuleAccountChoice::OwnAccount;
    choices.Account.Pop.Host = "pop.example.net";
    choices.RecipientAddress = {false, "info@example.org"};
    // The surrounding spaces are trimmed on the way into the rule: "  price list  " becomes "price
    // list".
    choices.SubjectText = {true, "  price list  "};
    choices.BodyText = {false, "catalogue"};
    choices.ExistsInGroup = {true, "Customers"};
    choices.NotExistsInGroup = {false, "Staff"};
    choices.ReceivedFromTicked = false;
    // With its tick off, account 12 has to come out as 0.
    choices.ReceivedFromAccount = 12;
    choices.AddToGroup = {true, "News,Offers"};
    choices.ReplyTicked = false;
    // The reply address is what becomes the rule's Sender; unticked, it leaves Sender empty.
    choices.ReplyAddress = MakeSmtpAddress("sales@example.org");
    choices.CcTicked = true;
    choices.CcAddress = MakeSmtpAddress("boss@example.org", "The Boss");
    choices.DisplayName = "Price list";
    choices.MessageFile = "prices.qvn";

    const TAutoResponderRule rule = BuildAutoResponderRule(choices);
    EXPECT_EQ(rule.DefaultToAccount, RuleAccountChoice::OwnAccount);
    EXPECT_EQ(rule.Account.Pop.Host, "pop.example.net");
    EXPECT_EQ(rule.RuleRecipientAddress, "");
    EXPECT_EQ(rule.RuleSubjectText, "price list");
    EXPECT_EQ(rule.RuleBodyText, "");
    EXPECT_EQ(rule.RuleExistsInGroup, "Customers");
    EXPECT_EQ(rule.RuleNotExistsInGroup, "");
    EXPECT_EQ(rule.RuleReceivedFromAccount, 0);
    EXPECT_EQ(rule.Group, "News,Offers");
    EXPECT_TRUE(rule.Sender.IsEmpty());
    EXPECT_EQ(rule.CcAddress.GetDisplayText(), "The Boss <boss@example.org>");
    EXPECT_EQ(rule.MessageFile, "prices.qvn");
}

TEST_F(AutoResponderEditingTest, TheConditionsNeedATextAndTwoDifferentGroupsThatExist)
{
    NewGroup("Customers");
    NewGroup("Staff");
    // Group conditions alone are not enough, and a subject of spaces counts as no text. One group
    // cannot be both required and excluded, while two different ones pass. "All Groups" is
    // accepted as a condition although the test creates no group of that name.
    const struct {
        const char* subject;
        const char* inGroup;
        const char* notInGroup;
        const char* refusal;  // nullptr: passes
    } cases[] = {
        {"", "Customers", "Staff", "You have not specified the rules for when this auto-responder"},
        {"   ", "", "", "You have not specified the rules for when this auto-responder"},
        {"prices", "Staff", "Staff", "the same group that the sender must belong AND must not belong to"},
        {"prices", "Customers", "Staff", nullptr},
        {"prices", "All Groups", "", nullptr},
    };
    for (const auto& [subject, inGroup, notInGroup, refusal] : cases) {
        AutoResponderRuleChoices choices = Conditions(subject, inGroup, notInGroup);
        // A prompt is announced only for the rows that are refused; the passing rows expect none.
        if (refusal)
            prompts.Expect(refusal);
        EXPECT_EQ(CheckAutoResponderRuleConditions(choices), refusal == nullptr) << subject << "/" << inGroup;
    }

    // The group that the sender joins is a list of groups, where all groups would mean nothing.
    AutoResponderRuleChoices choices = Conditions("prices", {}, {});
    // The same "All Groups" that passed as a condition is refused as the group to join, whereas a
    // comma-separated list of real groups is accepted.
    choices.AddToGroup = {true, "All Groups"};
    prompts.Expect("You cannot specify \"ALL\" as a group.");
    EXPECT_FALSE(CheckAutoResponderRuleConditions(choices));
    choices.AddToGroup = {true, "Customers,Staff"};
    EXPECT_TRUE(CheckAutoResponderRuleConditions(choices));
}

TEST_F(AutoResponderEditingTest, FinishingNeedsAMessageAnAddressThatIsOneAndAName)
{
    const QString message = WriteFile(Responder("Task_1.qvn"), "Subject: prices");
    AutoResponderRuleChoices choices = Conditions("prices", {}, {});
    // No file is ever written under this name, so the check stops at the message and does not get
    // as far as the address or the name.
    choices.MessageFile = Responder("Task_9.qvn");
    choices.DisplayName = "Prices";
    // No message yet: the user is sent to the message editor, which is not part of this test's program.
    prompts.Expect("You have not created a message to send for this rule.");
    prompts.Expect("the message editor is not available");
    EXPECT_FALSE(CheckAutoResponderRuleFinish(choices));

    choices.MessageFile = message;
    choices.RecipientAddress = {true, "Sales <sales@example.org>"};
    EXPECT_TRUE(CheckAutoResponderRuleFinish(choices));
    // The check also edits the choices it is given: an address with a display name is reduced to
    // the bare address.
    EXPECT_EQ(choices.RecipientAddress.Text, "sales@example.org");

    choices.RecipientAddress = {true, "sales at example"};
    // A malformed address is a question and not a refusal: No stops the check, Yes keeps the
    // address and goes on.
    prompts.Expect("does not appear to be valid", Answer::No);
    EXPECT_FALSE(CheckAutoResponderRuleFinish(choices));
    prompts.Expect("does not appear to be valid", Answer::Yes);
    EXPECT_TRUE(CheckAutoResponderRuleFinish(choices));

    choices.DisplayName = " ";
    // The malformed address is still in place, so its question comes first and needs a Yes before
    // the check reaches the name. A name made of a space counts as missing.
    prompts.Expect("does not appear to be valid", Answer::Yes);
    prompts.Expect("You have not specified a name for this rule.");
    EXPECT_FALSE(CheckAutoResponderRuleFinish(choices));
}

TEST_F(AutoResponderEditingTest, TheNamesThatTheEditorSuggests)
{
    // The summary uses one condition, taking subject before body text and body text before
    // recipient. The tick decides and not the text: in the second row "prices" is present but
    // unticked, so "catalogue" is used.
    const struct {
        RuleTextChoice address, subject, body;
        const char* summary;
    } summaries[] = {
        {{true, "info@example.org"}, {true, "prices"}, {true, "catalogue"}, "Messages with subject, \"prices\""},
        {{true, "info@example.org"}, {false, "prices"}, {true, "catalogue"}, "Messages containing text, \"catalogue\""},
        {{true, "info@example.org"}, {false, ""}, {false, ""}, "Messages sent to info@example.org"},
        {{false, "info@example.org"}, {false, ""}, {false, ""}, ""},
    };
    for (const auto& [address, subject, body, summary] : summaries) {
        AutoResponderRuleChoices choices;
        choices.RecipientAddress = address;
        choices.SubjectText = subject;
        choices.BodyText = body;
        EXPECT_EQ(AutoResponderRuleSummary(choices), summary);
    }

    // Longer names are cut to ten characters plus dots, so forty letters leave ten. An empty name
    // is replaced by a default that is cut the same way, to "Auto Respo...", while "Prices" fits
    // whole.
    EXPECT_EQ(DelayedResponderMessagesCaption(""), "Delayed Message for Auto Respo...");
    EXPECT_EQ(DelayedResponderMessagesCaption("Prices"), "Delayed Message for Prices");
    EXPECT_EQ(DelayedResponderMessagesCaption(QString(40, u'x')), "Delayed Message for xxxxxxxxxx...");
    // Folder and extension are dropped from the message path, which gives the stem of schedule
    // sections such as Task_2_Delayed_1.
    EXPECT_EQ(DelayedResponderMessagesPrefix("/settings/Responder/Task_2.qvn"), "Task_2_Delayed");
}

TEST_F(AutoResponderEditingTest, TheSourceOfTheMessagesAndItsCheck)
{
    TRetrievalAccounts& accounts = Instance<TRetrievalAccounts>();
    accounts.AutoRespondersAccount.Name = "Responder mailbox";
    accounts.AutoRespondersAccount.AccountType = int(RetrievalMethod::Pop);
    // A POP account without a server, which is the incomplete state that the last check has to
    // refuse.
    accounts.AutoRespondersAccount.Pop = MakePopSettings("", "", "");
    TRetrievalAccount own = DefaultRetrievalAccount();
    own.AccountType = int(RetrievalMethod::Pop);
    own.Pop = MakePopSettings("pop.example.net", "rules", "secret");
    own.Name = "Rules mailbox";

    EXPECT_EQ(AutoResponderRuleSourceText(RuleAccountChoice::AllMailingListAccounts, own), "None");
    EXPECT_EQ(AutoResponderRuleSourceText(RuleAccountChoice::AutoRespondersAccount, own), "Responder mailbox");
    EXPECT_EQ(AutoResponderRuleSourceText(RuleAccountChoice::OwnAccount, own), "Rules mailbox");

    EXPECT_TRUE(CheckAutoResponderRuleSource(RuleAccountChoice::AllMailingListAccounts, own));
    EXPECT_TRUE(CheckAutoResponderRuleSource(RuleAccountChoice::OwnAccount, own));
    // The account passed in is complete, so this refusal can only come from the shared
    // auto-responders account that the choice selects.
    prompts.Expect("You have specified a POP retrieval account, but have not specified the POP server settings.");
    EXPECT_FALSE(CheckAutoResponderRuleSource(RuleAccountChoice::AutoRespondersAccount, own));
}
