/*
 * Checks which automated messages are queued, with which texts, recipients and history codes. Most
 * tests follow one path: write or generate a message file, set the switches, call a send function,
 * then compare the queued tasks in their order and the history rows. Others ask the lookup
 * functions directly, for the file that applies to a group or for a result text. Settings changed
 * through the fixture decide the outcome, so a test sets the ones it depends on before its call.
 */
#include "foundation/settings/database_settings.h"
#include "requests/automated_messages.h"
#include "tests/requests/automated_message_fixture.h"

#include <QDir>

namespace {

// It has a display name as well as an address, so comparisons of To and Cc with its display text
// also cover the name.
const TSmtpAddress kAnn{.Name = "Ann Lee", .Address = "ann@example.org"};

}  // namespace

// The table pins down one rule for four kinds of message. Choice 1 takes the group's own file and,
// if that is missing, follows the list's switch. Choice 0 follows the switch even when an own file
// exists. Choice 2 gives no file whatever else is set.
TEST_F(AutomatedMessageTest, AGroupsChoiceDecidesWhichFileApplies)
{
    QDir().mkpath(GetSettingsFolder());
    const int news = NewGroup("News");
    enum Expect { Own, List, None };
    struct Kind {
        const char* name;
        const char* field;
        QString (*groupFile)(int, bool);
        // This lookup takes the group's name while groupFile takes its number, so the loop passes
        // "News" here and the id there.
        QString (*applies)(const QString&);
        std::function<void(bool)> listSwitch;
        QString listFile;
    };
    const Kind welcome{"welcome",
                       "SendWelcomeMessage",
                       GetGroupWelcomeMessageFile,
                       GetWelcomeMessageFileForGroup,
                       [this](bool on) { automated.SendWelcomeMessageForUnassignedGroups = on; },
                       GetDefaultWelcomeMessageFile()};
    const Kind subscribe{"subscribe",
                         "SendSubscribeAck",
                         GetGroupSubscribeMessageFile,
                         GetSubscribeAckFileForGroup,
                         [this](bool on) { automated.SubAcknowledgement = on; },
                         GetSubscribeAckFile()};
    const Kind optIn{"opt-in",
                     "SendDoubleOptIn",
                     GetGroupSubDoubleOptMessageFile,
                     GetSubDoubleOptFileForGroup,
                     [this](bool on) { doubleOpt.SubscribeDoubleOptIn = on; },
                     GetDefaultSubDoubleOptFile()};
    const Kind optOut{"opt-out",
                      "SendDoubleOptOut",
                      GetGroupUnsubDoubleOptMessageFile,
                      GetUnsubDoubleOptFileForGroup,
                      [this](bool on) { doubleOpt.UnsubscribeDoubleOptIn = on; },
                      GetDefaultUnsubDoubleOptFile()};
    // The rows refer to the Kind objects above instead of copying them, so those have to stay
    // alive as long as the table.
    const struct {
        const Kind& kind;
        int choice;
        bool ownFile;
        bool listSwitch;
        Expect expected;
    } cases[] = {
        {welcome, 1, true, false, Own},   {welcome, 1, false, false, None},  {welcome, 1, false, true, List},
        {welcome, 2, true, true, None},   {welcome, 0, true, true, List},    {welcome, 0, true, false, None},
        {subscribe, 1, true, false, Own}, {subscribe, 1, false, true, List}, {subscribe, 1, false, false, None},
        {subscribe, 2, true, true, None}, {subscribe, 0, true, true, List},  {optIn, 1, false, true, List},
        {optIn, 1, true, true, Own},      {optIn, 2, true, true, None},      {optIn, 0, true, false, None},
        {optOut, 0, false, true, List},   {optOut, 2, false, true, None},
    };
    // For example {welcome, 1, false, true, List}: the own file is removed and not rewritten, the
    // switch is on, so the list's file is expected. With the switch off, the row before it expects
    // an empty path.
    for (const auto& c : cases) {
        SetGroupChoice(news, c.kind.field, c.choice);
        const QString own = c.kind.groupFile(news, true);
        // The own file of an earlier row with the same kind would otherwise still be there and
        // turn a List or None row into Own.
        QFile::remove(own);
        if (c.ownFile)
            WriteMessage(own, "Own", "Own");
        // Each row sets the switch explicitly, on or off, so no row depends on what the one before
        // it left in the shared settings.
        c.kind.listSwitch(c.listSwitch);
        // None is expressed as an empty string, which is what the lookups return when no message
        // applies.
        const QString expected = c.expected == Own ? own : c.expected == List ? c.kind.listFile : QString();
        EXPECT_EQ(c.kind.applies("News"), expected)
            << c.kind.name << " choice " << c.choice << " own " << c.ownFile << " switch " << c.listSwitch;
    }
    // A group that does not exist uses the list's message.
    automated.SendWelcomeMessageForUnassignedGroups = true;
    // The switch had to be turned on again for this, because the last welcome row of the table
    // left it off.
    EXPECT_EQ(GetWelcomeMessageFileForGroup("Nowhere"), GetDefaultWelcomeMessageFile());
    EXPECT_EQ(GetWelcomeSkdFileForGroup("Nowhere"), GetDefaultWelcomeSkdFile());
}

// Shows the order of lookup: the chosen language first, then English, then an empty text. The
// fields in a text are filled without regard to case, as %Email%, %email% and %EMAIL2% all are
// here.
TEST_F(AutomatedMessageTest, ResultTextsFallBackToEnglishAndFillTheirFields)
{
    // ADDED_GROUP stands only under German and the other keys only under English, so each result
    // tells which section it came from.
    WriteFile(GetSettingsFolder() + "Localize.txt",
              "[English]\r\nADDED_GENERAL=Added %Email%\r\nREMOVED_GROUP=%email% left %Group% on %Date%\r\n"
              "EMAIL_ADDRESS_UPDATED=%Email% is now %EMAIL2%\r\n[German]\r\nADDED_GROUP=%Email% ist in %Group%\r\n");
    automated.AckLanguage = "German";
    const AckStringQuery query{
        .Key = "ADDED_GROUP", .Address = "ann@example.org", .Group = "News", .Date = DateTime(2025, 3, 1)};
    EXPECT_EQ(GetAckString(query), "ann@example.org ist in News");
    // The English lookup does not turn to German. The shipped file does have an English
    // ADDED_GROUP, so the empty result also shows that a file in the settings folder replaces the
    // shipped one as a whole, not key by key.
    EXPECT_EQ(GetEnglishAckString(query), "");
    AckStringQuery english = query;
    english.Key = "ADDED_GENERAL";
    // German is still the chosen language here; its section lacks this key, so the English text is
    // used.
    EXPECT_EQ(GetAckString(english), "Added ann@example.org");
    english.Key = "REMOVED_GROUP";
    // Only the part before the date is compared, which keeps the test independent of how a date is
    // written out.
    EXPECT_TRUE(GetAckString(english).startsWith("ann@example.org left News on ")) << GetAckString(english);
    english.Key = "EMAIL_ADDRESS_UPDATED";
    // For an address update the Group member carries the new address, and that is what fills
    // %EMAIL2%.
    english.Group = "new@example.org";
    EXPECT_EQ(GetEnglishAckString(english), "ann@example.org is now new@example.org");
    english.Key = "NO_SUCH_KEY";
    EXPECT_EQ(GetAckString(english), "");
}

// Guards the texts that the program brings along: no settings folder copy is written here, so the
// lookups read the shipped copy made by the fixture.
TEST_F(AutomatedMessageTest, TheShippedTextsHoldEveryKey)
{
    // The spelling has to match the texts file, since a key that is not found gives an empty text
    // and fails the first check below. A key added to the program's file is not covered until it
    // is listed here too.
    const char* keys[] = {"ADDED_GENERAL",
                          "ADDED_GROUP",
                          "ADDRESS_UNSUBSCRIBED_ON_DATE_GENERAL",
                          "ADDRESS_UNSUBSCRIBED_ON_DATE_GROUP",
                          "ALREADY_EXISTS_GENERAL",
                          "ALREADY_EXISTS_GROUP",
                          "BLOCKED_DUE_TO_UNSUBSCIBE",
                          "EMAIL_ADDRESS_INVALID",
                          "EMAIL_ADDRESS_UPDATED",
                          "EMAIL_INVALID_BLOCKED_ADDRESS",
                          "EMAIL_INVALID_BLOCKED_COUNTRY",
                          "EMAIL_INVALID_BLOCKED_DOMAIN",
                          "INVALID_MEMBER_MESSAGE_EMAIL_STEM",
                          "INVALID_MEMBER_MESSAGE_OTHER",
                          "INVALID_MEMBER_MESSAGE_SUBJECT",
                          "INVALID_SUBSCRIBE_GROUP",
                          "INVALID_UNSUBSCRIBE_GROUP",
                          "MEMBER_MESSAGE_ADMIN_BLOCKED",
                          "MEMBER_MESSAGE_GROUP_BLOCKED",
                          "MEMBER_MESSAGE_GROUP_UNKNOWN",
                          "MEMBER_MESSAGE_GROUP_UNSPECIFIED",
                          "MEMBER_MESSAGE_INSUFFICIENT_RIGHTS",
                          "NO_EXISTS_DOMAIN",
                          "NO_EXISTS_GENERAL",
                          "NO_EXISTS_GROUP",
                          "NO_SUBSCRIBE_GROUP",
                          "NO_UNSUBSCRIBE_GROUP",
                          "REMOVED_GENERAL",
                          "REMOVED_GROUP",
                          "SUBSCRIBE_ADMIN_BLOCKED",
                          "SUBSCRIBE_LOCKED_GROUP",
                          "UNEXPECTED_ERROR_OCCURED",
                          "VACATION_MODE_DISABLED",
                          "VACATION_MODE_ENABLED"};
    for (const char* key : keys) {
        const QString text = GetEnglishAckString({.Key = key, .Address = "ann@example.org", .Group = "News"});
        EXPECT_FALSE(text.isEmpty()) << key;
        // A percent sign left in the result would mean a field that the query did not fill, for
        // instance a misspelt one.
        EXPECT_FALSE(text.contains('%')) << key << ": " << text.toStdString();
    }
}

// A missing texts file must not lead to acknowledgements with empty results, nor to a notice for
// each request. The first failed lookup therefore switches both acknowledgements off.
TEST_F(AutomatedMessageTest, WithoutTheTextsFileAcknowledgementsStopAfterOneNotice)
{
    QFile::remove(Path("shipped/Localize.txt"));
    automated.SubAcknowledgement = true;
    automated.UnsubAcknowledgement = true;
    // One notice is announced for the two lookups that follow; the second lookup returns an empty
    // text as well.
    prompts.Expect("reading your acknowledgement strings from the file, Localize.txt");
    EXPECT_EQ(GetAckString({.Key = "ADDED_GENERAL"}), "");
    EXPECT_EQ(GetAckString({.Key = "REMOVED_GENERAL"}), "");
    // The test turned both switches on itself, so finding them off proves that the lookup changed
    // the shared settings.
    EXPECT_FALSE(automated.SubAcknowledgement);
    EXPECT_FALSE(automated.UnsubAcknowledgement);
}

// Runs one failure and one success through the same message file, so the differences in subject,
// text and copy come from the result alone.
TEST_F(AutomatedMessageTest, AcknowledgementsCarryTheResultAndCopyFailuresToTheAdministrator)
{
    prompts.Allow("not available");
    // The call is used for its effect: it returns false here, yet leaves the default
    // acknowledgement file in place, which the next check confirms before anything is sent with
    // it.
    EXPECT_FALSE(EditSubscribeAcknowledgement(kListWideMessage));
    ASSERT_TRUE(QFile::exists(GetSubscribeAckFile()));
    // The group's reply address becomes the sender of the acknowledgement, name included, as
    // checked further down.
    CreateGroup({.Name = "News", .ReplyAddress = MakeSmtpAddress("news@list.test", "News desk")});
    automated.SubAcknowledgement = true;
    automated.AcknowledgementFailureEmail = "admin@list.test";
    // Success is left at its default, which counts as a failure.
    const RequestAcknowledgement failed{.Address = kAnn, .Text = "The group is closed", .Group = "News"};
    ASSERT_TRUE(SendSubscribeAcknowledgement(failed));
    RequestAcknowledgement succeeded = failed;
    succeeded.Success = true;
    succeeded.Text = "Welcome aboard";
    ASSERT_TRUE(SendSubscribeAcknowledgement(succeeded));

    const QList<QueuedTask> tasks = Tasks();
    // ASSERT stops the test here, because the lines below index both tasks and would read past the
    // end of a shorter list.
    ASSERT_EQ(tasks.size(), 2);
    EXPECT_EQ(tasks[0].Name, "Subscribe Acknowledgement to ann@example.org");
    EXPECT_EQ(tasks[0].Subject, "Your Mailing List Subscription has Failed");
    EXPECT_TRUE(tasks[0].Body.contains("The group is closed"));
    // The subject is also placed in the title of the HTML body, so the two have to agree after the
    // result has been filled in.
    EXPECT_TRUE(
        tasks[0].Body.contains("<title>Your Mailing List Subscription has Failed</title>", Qt::CaseInsensitive));
    EXPECT_TRUE(tasks[0].Body.contains("Subscription of ann@example.org to Mailing List"));
    EXPECT_EQ(tasks[0].Cc, "admin@list.test");
    EXPECT_EQ(tasks[0].To, kAnn.GetDisplayText());
    EXPECT_EQ(tasks[0].Sender, "News desk <news@list.test>");
    EXPECT_EQ(tasks[0].ProfileID, kAutomatedProfile);
    EXPECT_EQ(tasks[1].Subject, "Your Mailing List Subscription has Succeeded");
    EXPECT_TRUE(tasks[1].PlainTextBody.contains("Welcome aboard"));
    // The administrator gets a copy of the failure only; the address set above is not used for a
    // success.
    EXPECT_EQ(tasks[1].Cc, "");
    // Both acknowledgements write the same history code, whether the request succeeded or failed.
    EXPECT_EQ(HistoryCodes(), (QList<int>{3004, 3004}));
}

// The tag with the ID closes the subject, and the tests check its exact form, including the two
// spaces before it.
TEST_F(AutomatedMessageTest, AConfirmationRequestEndsInItsTag)
{
    prompts.Allow("not available");
    EditSubscribeDoubleOptInMessage(kListWideMessage);
    ASSERT_TRUE(SendSubscribeConfirmationRequest(
        {.File = GetDefaultSubDoubleOptFile(), .Address = kAnn, .Group = "News", .ID = 15342, .AsReminder = true}));
    // The unsubscribe request is given the subscribe file on purpose of brevity: its subject still
    // speaks of a subscription, while the task name and the history code show which function sent
    // it.
    ASSERT_TRUE(
        SendUnsubscribeConfirmationRequest({.File = GetDefaultSubDoubleOptFile(), .Address = kAnn, .ID = 15343}));
    const QList<QueuedTask> tasks = Tasks();
    ASSERT_EQ(tasks.size(), 2);
    // AsReminder puts "REMINDER: " in front of the file's own subject; the second request does not
    // set it and has no such prefix.
    EXPECT_EQ(tasks[0].Subject, "REMINDER: Confirm your Subscription  (QVN-ID:15342)");
    EXPECT_TRUE(tasks[0].Body.contains("SUB-ID: 15342"));
    EXPECT_TRUE(tasks[0].Body.contains("Your request to join the group, News, has been received."));
    EXPECT_EQ(tasks[1].Subject, "Confirm your Subscription  (QVN-ID:15343)");
    EXPECT_TRUE(tasks[1].Name.startsWith("Unsubscribe Double Opt-in Confirmation to "));
    // Subscribe requests are recorded as 7000 and unsubscribe requests as 7001, in the order of
    // the calls.
    EXPECT_EQ(HistoryCodes(), (QList<int>{7000, 7001}));
}

// Three calls cover the cases: a real change copies the old address, an unchanged address gets no
// copy, and with the switch off nothing is queued.
TEST_F(AutomatedMessageTest, AnAddressChangeGoesToTheNewAddressWithTheOldInCopy)
{
    WriteMessage("Modify.qvn", "Update", "%Result%");
    automated.ModifyAcknowledgement = true;
    // No display name is given, so the recipient is expected as the bare address.
    const TSmtpAddress next = MakeSmtpAddress("ann@new.example.org");
    ASSERT_TRUE(SendEmailUpdateAcknowledgement({.NewAddress = next, .OldAddress = kAnn, .Success = true}));
    ASSERT_TRUE(SendEmailUpdateAcknowledgement({.NewAddress = next, .OldAddress = next, .Success = true}));
    automated.ModifyAcknowledgement = false;
    // The refusal is seen twice: in the return value, and in the count of two tasks below, to
    // which this call adds nothing.
    EXPECT_FALSE(SendEmailUpdateAcknowledgement({.NewAddress = next, .OldAddress = kAnn}));
    const QList<QueuedTask> tasks = Tasks();
    ASSERT_EQ(tasks.size(), 2);
    EXPECT_EQ(tasks[0].To, "ann@new.example.org");
    EXPECT_EQ(tasks[0].Cc, kAnn.GetDisplayText());
    EXPECT_EQ(tasks[1].Cc, "");
}

// Covers three grounds for refusal, a blocked address, a missing file and a malformed address, and
// then a message that goes through, to show that the setup itself allows sending.
TEST_F(AutomatedMessageTest, MessagesThatCannotGoAreRefusedWithTheirReason)
{
    WriteMessage("Birthday.qvn", "Happy Birthday", "Hello");
    // The pattern uses a wildcard for the part before the @, so it covers bob without naming him.
    TestRequestHost::Use().NeverSend = "*@blocked.test";
    const auto send = [](const QString& file, const TSmtpAddress& to) {
        return SendMessageFromFile2({.TaskName = "Test", .MessageFile = file, .Recipient = to, .HistoryCode = 3008});
    };
    EXPECT_FALSE(send(GetBirthdayMessageFile(), MakeSmtpAddress("bob@blocked.test")));
    EXPECT_TRUE(Tasks().isEmpty());
    EXPECT_FALSE(send(GetSettingsFolder() + "Missing.qvn", kAnn));
    EXPECT_FALSE(send(GetBirthdayMessageFile(), MakeSmtpAddress("not an address")));
    // Three refusals leave two rows, so one of them is not recorded. The requested code 3008 does
    // not appear, because it belongs to a message that was queued.
    EXPECT_EQ(HistoryCodes(), (QList<int>{-114, 6004}));
    // A greeting belongs to its day: it goes before the mailings that wait.
    ASSERT_TRUE(send(GetBirthdayMessageFile(), kAnn));
    // A count of one also confirms that the refused messages left no task behind.
    ASSERT_EQ(Tasks().size(), 1);
    EXPECT_TRUE(Tasks()[0].TimeSensitive);
}

// The attachment path contains a field, so a value supplied with a request takes part in building
// a file name. The test sends once with a plain name and once with one that climbs out of the
// folder.
TEST_F(AutomatedMessageTest, ARequestsValuesCannotLeadAnAttachmentIntoAnotherFolder)
{
    WriteFile("files/Ann.pdf", "invoice");
    // This file really exists where "files/../secret.pdf" leads, so an empty attachment list below
    // cannot be explained by a missing file.
    WriteFile("secret.pdf", "secret");
    const QString file =
        WriteMessage("Subscribe.qvn", "Hello", "Hello %FirstName%", false, {Path("files/%FirstName%.pdf")});
    automated.SubAcknowledgement = true;
    TQVNAddress details;
    details.FirstName = "Ann";
    ASSERT_TRUE(SendSubscribeAcknowledgement({.Address = kAnn, .Success = true, .Details = details}));
    details.FirstName = "../secret";
    ASSERT_TRUE(SendSubscribeAcknowledgement({.Address = kAnn, .Success = true, .Details = details}));
    const QList<QueuedTask> tasks = Tasks();
    ASSERT_EQ(tasks.size(), 2);
    EXPECT_EQ(tasks[0].Attachments, Path("files/Ann.pdf"));
    // Only the attachment is dropped; the message itself is still queued, and its body shows the
    // value unchanged.
    EXPECT_EQ(tasks[1].Attachments, "");
    EXPECT_EQ(tasks[1].Body, "Hello ../secret");
}

// The schedule file beside a welcome message lists follow-ups. Active ones are queued together
// with the welcome, each with its own delay, and inactive ones are skipped.
TEST_F(AutomatedMessageTest, AWelcomeQueuesTheActiveFollowUpsOfItsSchedule)
{
    // Choice 1 makes the group use its own welcome file, which is written on the next line.
    const int news = CreateGroup({.Name = "News", .WelcomeMessage = 1});
    const QString welcome = WriteMessage(GetGroupWelcomeMessageFile(news, true), "Welcome to %Group%", "Hi");
    const QString later = WriteMessage(GetGroupMessagesFolder(false) + "Later.qvn", "Later", "Later");
    const QString soon = WriteMessage(GetGroupMessagesFolder(false) + "Soon.qvn", "Soon", "Soon");
    // The first section is complete, the second is inactive, and the third names a folder that
    // does not exist and has no DisplayName. The last one tests both the search for a moved file
    // and the default name.
    WriteFile(ScheduleFileOf(welcome),
              QString("[Global_Settings]\r\nStopDeliveryGroup=Left\r\nStopDeliveryField=Color\r\n"
                      "StopDeliveryFieldValue=Red\r\nStopDeliveryActivityDays=3\r\n"
                      "[News_Delayed_1]\r\nMessageFile=%1\r\nDelayHours=48\r\nResendDays=7\r\n"
                      "DisplayName=Soon\r\nActive=True\r\n"
                      "[News_Delayed_2]\r\nMessageFile=%2\r\nActive=False\r\n"
                      "[News_Delayed_3]\r\nMessageFile=/moved/away/Later.qvn\r\nDelayHours=2\r\n"
                      "Active=True\r\n")
                  .arg(soon, later)
                  .toUtf8());
    ASSERT_TRUE(SendWelcomeMessage({.Address = kAnn, .Group = "News", .Date = kTestTime}));

    const QList<QueuedTask> tasks = Tasks();
    ASSERT_EQ(tasks.size(), 3);
    EXPECT_EQ(tasks[0].Name, "News Welcome Message to ann@example.org");
    EXPECT_EQ(tasks[0].Subject, "Welcome to News");
    EXPECT_EQ(tasks[1].Subject, "Soon");
    // DelayHours=48 gives two days after the test time.
    EXPECT_EQ(tasks[1].NextSend, kTestTime.AddDays(2));
    // ResendDays is stored in minutes: 7 days times 1440 is 10080.
    EXPECT_EQ(tasks[1].Frequency, 7 * 1440);
    EXPECT_EQ(tasks[1].HistoryText, "Soon");
    // The message was found although its stored folder is gone: a file with the same name lies in
    // the group messages folder.
    EXPECT_EQ(tasks[2].Subject, "Later");
    EXPECT_EQ(tasks[2].NextSend, kTestTime + std::chrono::hours(2));
    // The number counts the queued follow-ups, not the sections: the entry comes from
    // News_Delayed_3 but is the second active one.
    EXPECT_EQ(tasks[2].HistoryText, "Delayed Message 2");
    // Follow-ups of one schedule share a task ID, which differs from that of the welcome itself.
    EXPECT_EQ(tasks[1].TaskID, tasks[2].TaskID);
    EXPECT_NE(tasks[0].TaskID, tasks[1].TaskID);
    EXPECT_EQ(tasks[1].CheckUserGroup, news);
    // The scheduled messages write their history when they are sent.
    EXPECT_EQ(HistoryCodes(), (QList<int>{3003}));
}

// Two sends with an unchanged file come before the change, so a copy kept from the first read
// would show up as a third "One".
TEST_F(AutomatedMessageTest, AChangedMessageFileIsReadAgain)
{
    automated.SubAcknowledgement = true;
    WriteMessage("Subscribe.qvn", "One", "Body");
    ASSERT_TRUE(SendSubscribeAcknowledgement({.Address = kAnn, .Success = true}));
    ASSERT_TRUE(SendSubscribeAcknowledgement({.Address = kAnn, .Success = true}));
    // The new subject also differs in length, so the file does not merely change in content.
    WriteMessage("Subscribe.qvn", "Second", "Body");
    ASSERT_TRUE(SendSubscribeAcknowledgement({.Address = kAnn, .Success = true}));
    QStringList subjects;
    for (const QueuedTask& task : Tasks())
        subjects << task.Subject;
    EXPECT_EQ(subjects, (QStringList{"One", "One", "Second"}));
}
