/*
 * Feeds the lines of web form submissions to ProcessWebFormMessage and checks members, groups,
 * history, acknowledgements and queued replies. The first test takes the label matching alone,
 * through GetWebFormFieldValue; most of the later ones go through Submit, where labels, the Action
 * line and the Verbosity line decide together what happens. The last tests cover the list from
 * which a schema is chosen, including its fixed first and last entries and the creation of a new
 * schema. Mapping and options are shared instances, so tests change them in place before
 * submitting.
 */
#include "compose/message_files.h"
#include "foundation/mail_processing_options.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings_folder.h"
#include "foundation/web_form_mapping.h"
#include "requests/automated_messages.h"
#include "requests/web_forms.h"
#include "tests/requests/request_fixture.h"

class WebFormTest : public RequestTest {
protected:
    // The default group serves submissions that carry no Group line.
    WebFormTest()
    {
        news = NewGroup("News");
        sport = NewGroup("Sport");
        Instance<TDatabaseSettings>().DefaultGroup = "News";
    }

    // Names no schema. The sender is passed every time, yet a body without an address still fails
    // in the tests below, because the sender stands in just where that is asked for.
    bool Submit(const QStringList& body, bool acknowledge = true, bool doubleOptIn = true)
    {
        return ProcessWebFormMessage({.Body = body,
                                      .MessageDate = kTestTime,
                                      .SenderAddress = "sender@example.org",
                                      .SendAcknowledgements = acknowledge,
                                      .DoubleOptIn = doubleOptIn});
    }

    QString LastHistoryDetail(int code)
    {
        // The newest row is the one with the highest "Index"; the column name is quoted because
        // INDEX is a keyword in SQL.
        return dm.DBQV
            .QueryValue("SELECT Detail FROM qvn_hist WHERE HistoryCode = ? ORDER BY \"Index\" DESC LIMIT 1", {code})
            .AsString();
    }

    QString MemberField(const QString& address, const QString& field)
    {
        // A column name cannot be bound as a parameter, so the field is put into the statement and
        // must be a plain column name. The address is bound, and compared without regard to case.
        return dm.DBQV.QueryValue("SELECT " + field + " FROM qvn_main WHERE lower(Email) = lower(?)", {address})
            .AsString();
    }

    int news = -1;
    int sport = -1;
};

TEST_F(WebFormTest, TheLabelMatchesAsPeopleWriteIt)
{
    const struct {
        const char* line;
        const char* label;
        const char* delimiter;
        // Lets a label be found without its dash: "Email:" matches the label "E-mail" with this on
        // and does not with it off.
        bool dashless;
        bool found;
        const char* value;
    } cases[] = {
        {"E-mail: ann@example.org", "E-mail", ":", true, true, "ann@example.org"},
        {"EMAIL:ann@example.org", "E-mail", ":", true, true, "ann@example.org"},
        {"Email: ann@example.org", "E-mail", ":", true, true, "ann@example.org"},
        {"Email: ann@example.org", "E-mail", ":", false, false, ""},
        {"E-mail : ann@example.org", "E-mail", ":", true, true, "ann@example.org"},
        {"e-mail:\t \u00a0ann@example.org\u00a0 ", "E-mail", "", true, true, "ann@example.org"},
        {"City = Lyon", "City", "=", false, true, "Lyon"},
        {"City Lyon", "City", " ", false, true, "Lyon"},
        {"Cityscape: x", "City", ":", false, false, ""},
        // A cleared label never matches, even where the delimiter is a blank and the match text would be empty.
        {"E-mail ann@example.org", "", " ", false, false, ""},
        {"E-mail: ann@example.org", " - ", ":", false, false, ""},
    };
    for (const auto& c : cases) {
        // A label has to be followed by the delimiter, so "City" does not match "Cityscape: x". An
        // empty delimiter still accepts the colon, and non-breaking blanks around the value are
        // trimmed like ordinary ones.
        const WebFormFieldMatch match =
            GetWebFormFieldValue(QString::fromUtf8(c.line), c.label, c.delimiter, c.dashless);
        EXPECT_EQ(match.Found, c.found) << c.line;
        EXPECT_EQ(match.Value, c.value) << c.line;
    }
}

TEST_F(WebFormTest, ASubmissionSubscribesWithItsDetails)
{
    // Stars, dashes and blanks before a label are skipped, the two Group lines add up, the name is
    // given capitals, and both the unknown label and the empty line are passed over.
    EXPECT_TRUE(Submit({"  ** - E-mail: ann@example.org", "Group: News", "Group: Sport", "Full Name: ann lee",
                        "City: Lyon", "Birthday: 3/4/1990", "Unknown: ignored", ""}));
    EXPECT_EQ(Memberships("ann@example.org", news), 1);
    EXPECT_EQ(Memberships("ann@example.org", sport), 1);
    EXPECT_EQ(MemberField("ann@example.org", "City"), "Lyon");
    EXPECT_EQ(MemberField("ann@example.org", "FullName"), "Ann Lee");

    // An address in the name field is no name.
    EXPECT_TRUE(Submit({"E-mail: cy@example.org", "Full Name: other@example.org", "Group: News"}));
    EXPECT_EQ(MemberField("cy@example.org", "FullName"), "");
    EXPECT_TRUE(AckKeys().size() >= 1);
}

TEST_F(WebFormTest, VerbosityOverridesTheCaller)
{
    const struct {
        const char* verbosity;
        // Given to Submit for both acknowledgements and double opt-in. Each row has at least one
        // expectation that differs from it or depends on the word, such as "Normal", which turns
        // both on against false.
        bool callerFlags;
        bool acknowledged;
        bool confirmed;
    } cases[] = {
        {"Normal", false, true, true},
        {"NoAcks", true, false, true},
        {"NoOptIns", true, true, false},
        {"silent", true, false, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Acknowledgements show without double opt-in, which sends a confirmation request in their place.
        for (const bool optIn : {false, true}) {
            StartAfresh();
            // Sent lets the confirmation request go out; NotApplicable leaves the subscription to
            // go through directly, so that its acknowledgement can be seen.
            AnswerConfirmations(optIn ? ConfirmationResult::Sent : ConfirmationResult::NotApplicable);
            // A new address for each of the eight rounds, member1 to member8, so no round meets a
            // member of an earlier one.
            const QString address = QString("member%1@example.org").arg(++n);
            Submit({"E-mail: " + address, "Group: News", QString("Verbosity: ") + c.verbosity}, c.callerFlags,
                   c.callerFlags);
            if (optIn)
                EXPECT_EQ(Confirmations().contains(address), c.confirmed) << c.verbosity;
            else
                EXPECT_EQ(!Acknowledgements().isEmpty(), c.acknowledged) << c.verbosity;
        }
    }
}

TEST_F(WebFormTest, ALineWithThreeBlanksIsReadAsTwoWhenTheSchemaSaysSo)
{
    // The three blanks separate two fields. Split there, the line reads as an address and a Group
    // line; unsplit, Sport would be part of the address value.
    const QStringList body{"E-mail: ann@example.org   Group: Sport"};
    Instance<TWebFormMapping>().SetSchemaName({});
    Instance<TWebFormMapping>().TreatMultipleSpacesAsDelimiters = true;
    EXPECT_TRUE(Submit(body));
    EXPECT_EQ(Memberships("ann@example.org", sport), 1);

    Instance<TWebFormMapping>().TreatMultipleSpacesAsDelimiters = false;
    // With splitting off, the second "Group:" is just part of the first value, so Bob must not end
    // up in News.
    Submit({"E-mail: bob@example.org", "Group: Sport   Group: News"});
    EXPECT_EQ(Memberships("bob@example.org", news), 0);
}

TEST_F(WebFormTest, FailuresAreWrittenToTheHistory)
{
    // A body with no lines and one with a single empty line count as the same failure. All four
    // rows write their text under the history code -105.
    const struct {
        QStringList body;
        const char* error;
    } cases[] = {
        {{}, "Web Submission Message contains no body"},
        {{""}, "Web Submission Message contains no body"},
        {{"City: Lyon"}, "No E-mail address was found"},
        {{"E-mail: ann@example.org", "Action: UpdateEverything"}, "Unrecognized Action: UpdateEverything"},
    };
    for (const auto& c : cases) {
        StartAfresh();
        EXPECT_FALSE(Submit(c.body)) << c.error;
        EXPECT_EQ(LastHistoryDetail(-105), c.error);
    }
    // The last row had a good address, but the unrecognized action stopped the submission before
    // anyone was added.
    EXPECT_EQ(Members("ann@example.org"), 0);

    // Without the rule that every member needs an address the request still goes on, and fails there.
    StartAfresh();
    // The missing address no longer ends the submission at the early check, so the result is still
    // false but no -105 row is written.
    Instance<TDatabaseSettings>().OnlyInsertEmailEntries = false;
    EXPECT_FALSE(Submit({"City: Lyon"}));
    EXPECT_FALSE(HistoryCodes().contains(-105));
}

TEST_F(WebFormTest, TheActionDecidesWhatIsDone)
{
    ASSERT_TRUE(Submit({"E-mail: ann@example.org", "Group: News,Sport"}));
    EXPECT_EQ(Memberships("ann@example.org", news), 1);

    // A word that no row names subscribes; "none" does nothing.
    EXPECT_TRUE(Submit({"E-mail: bob@example.org", "Action: Join please"}));
    EXPECT_EQ(Members("bob@example.org"), 1);
    EXPECT_TRUE(Submit({"E-mail: cy@example.org", "Action: None"}));
    EXPECT_EQ(Members("cy@example.org"), 0);

    // Takes Ann out of the group named and leaves Sport alone.
    EXPECT_TRUE(Submit({"E-mail: ann@example.org", "Action: Remove me", "Group: News"}));
    EXPECT_EQ(Memberships("ann@example.org", news), 0);
    EXPECT_EQ(Memberships("ann@example.org", sport), 1);

    // An address in the name field is the new address of a change.
    EXPECT_TRUE(Submit({"E-mail: ann@example.org", "Full Name: ann.lee@example.org", "Action: UpdateEmail"}));
    EXPECT_EQ(Members("ann@example.org"), 0);
    EXPECT_EQ(Memberships("ann.lee@example.org", sport), 1);

    EXPECT_TRUE(Submit({"E-mail: ann.lee@example.org", "Action: UpdateUserDetails", "City: Oslo"}));
    EXPECT_EQ(MemberField("ann.lee@example.org", "City"), "Oslo");

    // The groups are replaced by those in the submission. With no Group line there are none left,
    // the default group is not put in, and the member goes.
    EXPECT_TRUE(Submit({"E-mail: ann.lee@example.org", "Action: UpdateUserGroups"}));
    EXPECT_EQ(Members("ann.lee@example.org"), 0);
}

TEST_F(WebFormTest, TheSenderStandsInWhereAsked)
{
    // The name around the sender's address is dropped: the member is found under the bare address.
    EXPECT_TRUE(ProcessWebFormMessage(
        {.Body = {"City: Lyon"}, .SenderAddress = "Ann <ann@example.org>", .UseSenderWhenNoAddress = true}));
    EXPECT_EQ(Members("ann@example.org"), 1);

    // The placeholder asks for the sender by itself, without the UseSenderWhenNoAddress option.
    EXPECT_TRUE(ProcessWebFormMessage({.Body = {"E-mail: %use_message_sender%"}, .SenderAddress = "bob@example.org"}));
    EXPECT_EQ(Members("bob@example.org"), 1);
}

TEST_F(WebFormTest, RepliesGoToTheSubmitter)
{
    const QString file = GetResponderFolder(true) + "Thanks.qvn";
    ASSERT_TRUE(SaveQVNMessageFile(file, {.Message = MakePlainVtMessage("Thanks %FirstName%", "We got it")}));
    // The action None shows that a reply does not depend on a subscription: the response file is
    // sent although nobody is added.
    WebFormMessage message{.Body = {"E-mail: ann@example.org", "First Name: Ann", "Action: None"},
                           .MessageDate = kTestTime,
                           .ResponseMessageFile = file,
                           .ResponseSubject = "Automatic Response to ann@example.org",
                           .ResponseHistoryCode = 3009,
                           .ResponseRuleName = "Shop rule",
                           .ResponseSender = "Shop <shop@example.org>"};
    EXPECT_TRUE(ProcessWebFormMessage(message));
    // The subject is that of the message file, filled in with the submitted first name, and not
    // the ResponseSubject given above. The reply goes to the address in the form.
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT Subject || '|' || SendCustomToRecip FROM qvn_task").AsString(),
              "Thanks Ann|ann@example.org");

    // A reply file that cannot be found makes the whole call fail, even though the action itself
    // is None.
    message.ResponseMessageFile = GetResponderFolder() + "Missing.qvn";
    EXPECT_FALSE(ProcessWebFormMessage(message));

    // The information requests answer only while they are allowed.
    dm.DBQV.Execute("DELETE FROM qvn_task");
    Instance<TMailingListCommandOptions>().AllowGroupInfo = false;
    // Still a success: a request that is not allowed is passed over without a reply and without an
    // error.
    EXPECT_TRUE(Submit({"E-mail: ann@example.org", "Action: GroupInfo"}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_task"), 0);
    Instance<TMailingListCommandOptions>().AllowGroupInfo = true;
    EXPECT_TRUE(Submit({"E-mail: ann@example.org", "Action: GroupInformation", "Group: News"}));
    EXPECT_TRUE(Submit({"E-mail: ann@example.org", "Action: SubscribeInfo"}));
    // One task for each of the two requests made after the option was turned on;
    // "GroupInformation" is accepted as well as "GroupInfo".
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_task"), 2);
    EXPECT_EQ(Members("ann@example.org"), 0);
}

TEST_F(WebFormTest, TheSampleSubjectSkipsSenderRules)
{
    // The sender prefix is recognized in either case, and a list with nothing else falls back to
    // the standard subject.
    EXPECT_EQ(GetWebFormSubject({"sender:x@example.org", "Form result"}), "Form result");
    EXPECT_EQ(GetWebFormSubject({"SENDER:x@example.org"}), "Submission from your web site");
    EXPECT_EQ(GetWebFormSubject({}), "Submission from your web site");
}

TEST_F(WebFormTest, TheSchemaChoiceListsTheSchemaFiles)
{
    WriteFile(WebFormSchemaFolder() + "Shop.ini", "[Settings]\nDisplayName=Shop order form\n");
    WriteFile(WebFormSchemaFolder() + "Bare.ini", "[Settings]\n");
    const QStringList items = SchemaComboItems();
    // The default comes first, the files follow by name and the entry for a new schema is last, so
    // Shop has index 2.
    EXPECT_EQ(items, (QStringList{"Default Schema", "Bare", "Shop", "Create New Schema..."}));
    EXPECT_EQ(SelectSchemaInCombo(items, "shop"), 2);
    // A schema whose file is gone falls back to index 0, the default.
    EXPECT_EQ(SelectSchemaInCombo(items, "Gone"), 0);
    // The two fixed entries stand for no schema file, so both give an empty name.
    EXPECT_EQ(GetSchemaComboName("default schema"), "");
    EXPECT_EQ(GetSchemaComboName("Create New Schema..."), "");
    EXPECT_EQ(GetSchemaComboName("Shop"), "Shop");
    EXPECT_EQ(FillSchemaCombo("Shop").Index, 2);
    EXPECT_EQ(FillSchemaCombo("Create New Schema...").Index, 0);

    EXPECT_EQ(DrawSchemaComboItem("Shop").Text, "Shop order form");
    EXPECT_EQ(DrawSchemaComboItem("Bare").Text, "???");
    EXPECT_EQ(DrawSchemaComboItem("").ImageIndex, 126);
    EXPECT_EQ(DrawSchemaComboItem("Create New Schema...").ImageIndex, 30);
}

TEST_F(WebFormTest, CreatingASchemaFromTheChoiceGoesThroughTheEditor)
{
    const QStringList items = SchemaComboItems();
    QString edited;
    // Stands in for the editor. It has to write the file before it returns true, because the new
    // entry is expected in the refilled list. It holds a reference to the local "edited", so it
    // must not be called after this test.
    TestRequestHost::Use().NewSchema = [&](const QString& name) {
        edited = name;
        WriteFile(WebFormSchemaFolder() + name + ".ini", "[Settings]\nDisplayName=New one\n");
        return true;
    };
    // With no schema files the list has two entries, so 1 is "Create New Schema..." and 0 is the
    // choice made before it.
    const SchemaComboChoice created = SchemaComboChange(items, 1, 0);
    ASSERT_TRUE(created.Refilled);
    EXPECT_EQ(created.Items.value(created.Index), edited);

    TestRequestHost::Use().NewSchema = [](const QString&) { return false; };
    // The last entry again, this time with 1 as the earlier choice. When the editor is cancelled
    // the list is not refilled and the selection goes back to 1.
    const SchemaComboChoice cancelled = SchemaComboChange(created.Items, int(created.Items.size()) - 1, 1);
    EXPECT_FALSE(cancelled.Refilled);
    EXPECT_EQ(cancelled.Index, 1);
}
