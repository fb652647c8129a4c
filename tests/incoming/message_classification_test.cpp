/*
 * Passes single messages to MessageFound() and checks what they are taken for: a command, a
 * confirmation, a receipt, a bounce or nothing. The command services are replaced by a recorder
 * that stores each request and reports success, so a test sees what was recognised, and on whose
 * behalf, without the list being changed. One run object serves all messages of a test, so its
 * counters, addresses and lists of files carry over from one call to the next unless the test
 * resets them. The last tests call the rules for receipt subjects and web forms directly.
 */
#include "foundation/debug_logger.h"
#include "foundation/mail_processing_options.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/request_settings.h"
#include "incoming/message_classification.h"
#include "incoming/retrieval_run.h"
#include "tests/support/list_test.h"
#include "tests/support/test_command_services.h"
#include "tests/support/test_retrieval_host.h"

#include <QFile>

namespace {

class RecordingCommandServices : public TestCommandServices {
public:
    QList<EmailSubscriptionRequest> Subscriptions;
    QList<RemoteAdminCommandRequest> RemoteCommands;
    /// What a remote command does with the message itself, as a relay to a group does.
    bool TakeMessage = false;

    // Knows a single command word, in any case of letters; 0 tells the caller that the word is no
    // command.
    int RemoteAdminCommandFromName(const QString& word) override
    {
        return word.compare("RelayToGroup", Qt::CaseInsensitive) == 0 ? 14 : 0;
    }
    bool GroupExists(const QString& group) override { return group == "Sales"; }
    bool ProcessSubscribeOrUnsubscribe(const EmailSubscriptionRequest& request) override
    {
        Subscriptions.append(request);
        return true;
    }
    bool PerformRemoteAdminCommand(const RemoteAdminCommandRequest& request) override
    {
        RemoteCommands.append(request);
        // The callback may be empty, so it is tested before the call. Calling it stands for a
        // command that uses the message itself, on which the fate of the attachments depends.
        if (TakeMessage && request.MessageDetails)
            request.MessageDetails();
        return true;
    }
};

class MessageClassificationTest : public ListTest {
protected:
    // Provided before the run is made, as members are initialised in the order of their
    // declaration.
    RecordingCommandServices& services = Provide<EmailCommandServices, RecordingCommandServices>();
    TBounceOptions& bounces = Instance<TBounceOptions>();
    TRetrievalRun run{TestRetrievalHost::Use()};

    MessageClassificationTest() { run.ProcessListMessages = true; }

    /// Classifies a message from Ann with the subject and body lines.
    bool Classify(const QString& subject, const QStringList& body = {}, const QString& sender = "ann@example.org")
    {
        // The body is not an argument of MessageFound(), which reads it from the run. Setting it
        // each time also clears the lines of the message before.
        run.PlainBody = body;
        return MessageFound(
            run, {.Subject = subject, .Date = kTestTime, .SenderAddress = sender, .To = {"List <list@example.org>"}});
    }
};

}  // namespace

TEST_F(MessageClassificationTest, CommandsAreLookedForInTheSubjectAndTheFirstFourBodyLines)
{
    // Three lines, so a command appended directly is on the fourth line, the last one searched,
    // and one more line in between moves it to the fifth.
    const QStringList filler{"Hello", "", "there"};
    const struct {
        const char* what;
        QString subject;
        QStringList body;
        bool onlySubject;
        bool found;
    } cases[] = {
        {"in the subject", "subscribe", {}, false, true},
        {"on the fourth line", "Hi", filler + QStringList{"subscribe"}, false, true},
        {"on the fifth line", "Hi", filler + QStringList{"more", "subscribe"}, false, false},
        {"in the body, subject only", "Hi", {"subscribe"}, true, false},
    };
    for (const auto& [what, subject, body, onlySubject, found] : cases) {
        // The recorder only ever appends, so it is emptied for each row.
        services.Subscriptions.clear();
        Instance<TMailingListCommandOptions>().OnlySearchSubjectForCommands = onlySubject;
        EXPECT_EQ(Classify(subject, body), found) << what;
        // Stops the test on a wrong count, before the first element is read below.
        ASSERT_EQ(services.Subscriptions.size(), found ? 1 : 0) << what;
        if (found) {
            EXPECT_EQ(services.Subscriptions[0].Address.Address, "ann@example.org") << what;
        }
    }
    // The counters add up over the four rows: two messages with a command and two without.
    EXPECT_EQ(run.ProcessedCount, 2);
    EXPECT_EQ(run.NotProcessedCount, 2);
}

TEST_F(MessageClassificationTest, ATaggedReplyGoesToTheConfirmationsAloneAndReceiptsAreSkipped)
{
    // The ID was never issued: the reply is not handled, and its subscribe word is not taken as a command.
    EXPECT_FALSE(Classify("Re: subscribe  (QVN-ID:4711)"));
    // With "Read:" in front the message is a receipt, and the command word in its body is not
    // followed either.
    EXPECT_FALSE(Classify("Read: Please confirm  (QVN-ID:4711)", {"subscribe"}));
    EXPECT_TRUE(services.Subscriptions.isEmpty());
}

TEST_F(MessageClassificationTest, NoticesAreConsumedOnlyWhileTheirSwitchIsOn)
{
    Instance<TMessageTrackingSettings>().AutomaticallyProcessReadReceipts = true;
    // Both subjects contain a command word, so the empty list afterwards shows that notices are
    // taken out before the search for commands.
    EXPECT_TRUE(Classify("Delivery has been delayed: subscribe"));
    EXPECT_TRUE(Classify("lesen sie nicht: subscribe"));
    EXPECT_TRUE(services.Subscriptions.isEmpty());

    // Without FailedMail a mailer daemon's message is searched for commands like any other.
    bounces.FailedMail = false;
    // With the switch off the same kind of subject is no longer consumed, and without a command
    // word in it the message stays unhandled.
    EXPECT_FALSE(Classify("Delivery has been delayed"));
    EXPECT_TRUE(Classify("subscribe", {}, "MAILER-DAEMON@example.org"));
    EXPECT_EQ(services.Subscriptions.size(), 1);
}

TEST_F(MessageClassificationTest, AReferenceHeaderNamesTheMemberButNeverLendsItsRights)
{
    Instance<TRemoteAdminCommands>().AllowRemoteAdminCommands = true;
    // Stands for a member's address found through a header of the message. The mail comes from
    // Eve, yet the subscription is carried out for Ann.
    run.HeaderIDAddress.Address = "ann@example.org";
    EXPECT_TRUE(Classify("subscribe", {}, "eve@example.net"));
    EXPECT_EQ(run.ProcessAddress.Address, "ann@example.org");
    ASSERT_EQ(services.Subscriptions.size(), 1);
    EXPECT_EQ(services.Subscriptions[0].Address.Address, "ann@example.org");

    run.HeaderIDAddress.Address = "ann@example.org";
    // Only the recorded request matters here: a remote command is judged by the address the mail
    // came from, not by the member the header names.
    Classify("RelayToGroup Sales PW:secret", {}, "eve@example.net");
    ASSERT_EQ(services.RemoteCommands.size(), 1);
    EXPECT_EQ(services.RemoteCommands[0].Sender.Address, "eve@example.net");

    // The header's address has to be cleared, or it would still supply the address to process.
    // With it gone and the sender's address not supported, none is left.
    run.HeaderIDAddress.Clear();
    Instance<TDatabaseSettings>().DoNotSupportSenderAddress = true;
    Classify("Hello", {}, "eve@example.net");
    EXPECT_TRUE(run.ProcessAddress.IsEmpty());
}

TEST_F(MessageClassificationTest, ARemoteCommandsPasswordNeverReachesTheDebugLog)
{
    Instance<TRemoteAdminCommands>().AllowRemoteAdminCommands = true;
    DebugLogger& logger = Instance<DebugLogger>();
    logger.SetEnabled(true);
    // A word ends at a blank only: a tab or a non-breaking space is part of the password.
    const QStringList passwords{"Sekret99", "Tab\tSecret", QString::fromUtf8("Nb\u00a0Secret")};
    // Each password is sent twice, once behind "PW:" at the end of the subject and once behind
    // "Password:" in the body with a word after it, so both its end and what follows are covered.
    for (const QString& password : passwords) {
        Classify("RelayToGroup Sales PW:" + password);
        Classify("Hello", {"RelayToGroup Sales Password:" + password + " now"});
    }
    logger.SetEnabled(false);

    ASSERT_EQ(services.RemoteCommands.size(), 6);
    // Two requests per password: numbers 0 and 1 belong to the first, 4 and 5 to the third.
    // Comparing the whole value shows that the tab and the non-breaking space did not cut it
    // short.
    for (qsizetype i = 0; i < services.RemoteCommands.size(); ++i)
        EXPECT_EQ(services.RemoteCommands[i].Password, passwords[i / 2]);
    QFile file(logger.LogFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(log.contains("Command Line: RelayToGroup Sales Password:******** now")) << log.toStdString();
    // "Secret" is the tail of the other two passwords. If masking stopped at the tab or the
    // non-breaking space, this tail would remain in the log.
    for (const char* secret : {"Sekret99", "Secret"})
        EXPECT_FALSE(log.contains(secret)) << log.toStdString();
}

TEST_F(MessageClassificationTest, AttachmentsOutliveTheRunOnlyWhenAQueuedMessageOrTheErrorsListNeedsThem)
{
    // Returns whether the message's attachment is marked for deletion. The run's lists are emptied
    // first, so only the message just classified can have put the file there.
    const auto classifyWithAttachment = [this](const QString& subject) {
        const QString folder = MakeMessageTempFolder();
        const QString file = WriteFile(folder + "a.txt", "x");
        run.FilesToDelete.clear();
        run.FoldersToDelete.clear();
        MessageFound(run, {.Subject = subject,
                           .Date = kTestTime,
                           .SenderAddress = "ann@example.org",
                           .Attachments = {file},
                           .TempFolder = folder});
        return run.FilesToDelete.contains(file);
    };
    Instance<TRemoteAdminCommands>().AllowRemoteAdminCommands = true;
    EXPECT_TRUE(classifyWithAttachment("Nothing to see"));

    // From here the recorder calls the callback of the command, so the message counts as used and
    // its file must stay.
    services.TakeMessage = true;
    EXPECT_FALSE(classifyWithAttachment("RelayToGroup Sales PW:secret")) << "the relayed message takes them along";
    services.TakeMessage = false;

    // An unknown message is now kept in the errors table with its attachment. The single row
    // counted below also shows that the first message, sent before this setting, was not entered.
    run.Account.UnknownMessage = UnknownMessageAction::ToProcessingErrors;
    EXPECT_FALSE(classifyWithAttachment("Nothing to see"));
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT COUNT(*) FROM qvn_errs").AsInt(), 1);
}

TEST_F(MessageClassificationTest, AnUndatedMessageIsDatedNow)
{
    // The clock is fixed so that the replacement can be compared exactly. The border is the start
    // of 1950: the last day of 1949 counts as no date and is replaced, the day after it is kept.
    clock.Set(DateTime(2026, 1, 2, 3, 4));
    MessageFound(run, {.Subject = "Hi", .Date = DateTime(1949, 12, 31), .SenderAddress = "ann@example.org"});
    EXPECT_EQ(run.MessageDate, DateTime(2026, 1, 2, 3, 4));
    MessageFound(run, {.Subject = "Hi", .Date = DateTime(1950, 1, 1), .SenderAddress = "ann@example.org"});
    EXPECT_EQ(run.MessageDate, DateTime(1950, 1, 1));
}

TEST(ReadReceipts, PrefixesCompareInUpperCaseOfAsciiLetters)
{
    // The prefix must stand at the very start, so "Re: Read:" is neither kind. "Lesen Sie nicht"
    // must not count as read although it begins like "lesen sie:". Both the small and the capital
    // accented letter are accepted, whatever the case of the letters around them.
    const struct {
        const char* subject;
        bool read;
        bool notRead;
    } cases[] = {
        {"Read: News", true, false},      {"lesen sie: News", true, false},      {"LEíDO: News", true, false},
        {"leÍdo: News", true, false},     {"Lesen Sie nicht News", false, true}, {"Not read: News", false, true},
        {"Delivered: News", false, true}, {"Re: Read: News", false, false},
    };
    for (const auto& [subject, read, notRead] : cases) {
        EXPECT_EQ(IsReadReceiptSubject(QString::fromUtf8(subject)), read) << subject;
        EXPECT_EQ(IsNotReadReceiptSubject(QString::fromUtf8(subject)), notRead) << subject;
    }
    // Cuts at the first colon and drops the blanks after it; the second colon belongs to the
    // subject and stays.
    EXPECT_EQ(GetReadReceiptSubjectText("Read:   News: March"), "News: March");
}

TEST_F(MessageClassificationTest, WebFormRulesMatchTheSubjectOrTheSender)
{
    TWebFormProcessing& webForms = Instance<TWebFormProcessing>();
    // The empty rule must match nothing, although under partial matching an empty text is
    // contained in any subject; the last row checks this. The blanks around the second rule are
    // ignored. The "SENDER:" rule is compared with the sender's address, and its full text with
    // the subject as well.
    webForms.WebFormSubjects = {"", "  Submission from your web site ", "SENDER: forms@example.org"};
    const struct {
        const char* subject;
        const char* sender;
        bool partial;
        bool matches;
    } cases[] = {
        {"submission from your web site", "", false, true},
        {"Fwd: Submission from your web site", "", true, true},
        {"Fwd: Submission from your web site", "", false, false},
        {"Anything", "Forms@Example.org", false, true},
        {"sender: forms@example.org", "", false, true},
        {"Anything", "other@example.org", true, false},
    };
    // Partial matching finds the rule anywhere in the subject, as behind "Fwd: "; without it the
    // whole subject must be equal apart from the case of letters.
    for (const auto& [subject, sender, partial, matches] : cases) {
        webForms.WebFormSubjectsPartialMatching = partial;
        EXPECT_EQ(MessageMatchesWebFormRule(subject, sender), matches) << subject << " / " << sender;
    }
}
