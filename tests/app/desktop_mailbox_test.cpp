#include "app/desktop_mailbox.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/mail_program/mail_program.h"
#include "mailstore/outbox_delivery.h"
#include "mailstore/outbox_maildir.h"
#include "tests/sending/delivery_fixture.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/scripted_program_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gmock/gmock.h>

namespace {

using testing::HasSubstr;

/// The mail program's method on the desktop store: a list whose mail program is the store in the test's home, msmtp
/// set up there against the tests' SMTP server.
class DesktopMailboxTest : public DeliveryTest {
protected:
    /// The program's desktop store, as the program builds it at start.
    ScriptedMailHost& mailHost = UseScriptedProgramStore();

    DesktopMailboxTest()
    {
        Instance<TEmailSoftwareSetting>().EmailSoftware = quint8(EmailSoftwareKind::Outlook);
        Instance<TOutlookSettings>().MailStoreRoot = Path("Mail");
        Prepare(1);
    }

    void SetUpMsmtp(const QList<MsmtpTestAccount>& accounts = {MsmtpTestAccount{}})
    {
        StartServers({.Smtp = true});
        ASSERT_FALSE(WriteMsmtpConfig(*servers, accounts).isEmpty());
    }

    static TSendingProfile MailProgramProfile(const QString& account = {})
    {
        TSendingProfile profile;
        profile.ID = 9003;
        profile.SendingMethod = MethodNumber(SendingMethod::Outlook);
        profile.Sender = MakeSmtpAddress("news@example.org", "The News");
        profile.OutlookSendingSettings.SendUsingAccount = account;
        return profile;
    }

    static MailCall Call(const TSendingProfile& profile, const QStringList& to, int errorMode = 0)
    {
        return {.To = to,
                .ErrorMode = errorMode,
                .Profile = profile,
                .Message = MakePlainVtMessage("Club news", "The club meets on Friday.")};
    }

    QString SendLog() const
    {
        dmQV().SendingLog.Flush();
        return QString::fromUtf8(ReadFile(dmQV().SendingLog.Filename()));
    }

    QStringList Folder(const char* name) const
    {
        const QString folder = OutboxMaildir::FolderPath(Path("Mail"), name);
        return folder.isEmpty() ? QStringList() : OutboxMaildir::MessageFiles(folder);
    }
};

}  // namespace

TEST_F(DesktopMailboxTest, TheMethodIsOfferedOnlyWithAnMsmtpAccount)
{
    const int outlook = MethodNumber(SendingMethod::Outlook);
    EXPECT_FALSE(IsSendingMethodAvailable(outlook));
    EXPECT_FALSE(engine.SendMail(Call(MailProgramProfile(), {"ann@example.org"})));
    EXPECT_EQ(engine.LastError, "No msmtp account is set up.");
    EXPECT_THAT(SendLog().toStdString(), HasSubstr("OLE Error: No msmtp account is set up."));
    EXPECT_TRUE(Folder("Outbox").isEmpty());

    SetUpMsmtp();
    EXPECT_TRUE(IsSendingMethodAvailable(outlook));
}

TEST_F(DesktopMailboxTest, ASentMessageGoesThroughTheOutboxToMsmtpAndIsFiledInSent)
{
    SetUpMsmtp({{.Name = "club", .From = "list@example.test"}, {.Name = "board", .From = "board@example.test"}});
    MailCall call = Call(MailProgramProfile("Board"), {"Ann Lee <ann@example.org>"});
    call.Cc = {"bob@example.org"};
    call.Bcc = {"carol@example.org"};

    ASSERT_TRUE(engine.SendMail(call)) << engine.LastError.toStdString();

    // Through the account the profile names, as that account's sender; the blind copy reaches its recipient only.
    EXPECT_EQ(servers->Envelopes(),
              QStringList{"board@example.test ann@example.org,bob@example.org,carol@example.org"});
    const QStringList stored = servers->StoredMessages();
    ASSERT_EQ(stored.size(), 1);
    const std::string received = ReadFile(stored[0]).toStdString();
    EXPECT_THAT(received, HasSubstr("From: The News <board@example.test>"));
    EXPECT_THAT(received, HasSubstr("Subject: Club news"));
    EXPECT_THAT(received, testing::Not(HasSubstr("Bcc:")));

    EXPECT_TRUE(Folder("Outbox").isEmpty());
    const QStringList sent = Folder("Sent");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_THAT(ReadFile(sent[0]).toStdString(), HasSubstr("Bcc: carol@example.org"));
    const std::string log = SendLog().toStdString();
    EXPECT_THAT(log, HasSubstr("Sending Message with Outlook (Extended MAPI: On)"));
    EXPECT_THAT(log, HasSubstr("Adding BCC Recipient: carol@example.org"));
    EXPECT_THAT(log, HasSubstr("SEND OK"));

    // The profile's own sender, when it overrides the account's, is the From and the Reply-To.
    TSendingProfile custom = MailProgramProfile("club");
    custom.OutlookSendingSettings.OverrideSenderAddress = true;
    ASSERT_TRUE(engine.SendMail(Call(custom, {"dan@example.org"})));
    ASSERT_EQ(servers->StoredMessages().size(), 2);
    const std::string second = ReadFile(servers->StoredMessages()[1]).toStdString();
    EXPECT_THAT(second, HasSubstr("From: The News <news@example.org>"));
    EXPECT_THAT(second, HasSubstr("Reply-To: The News <news@example.org>"));
    EXPECT_EQ(servers->Envelopes().value(1), "list@example.test dan@example.org");
}

TEST_F(DesktopMailboxTest, ARefusedMessageStaysInTheOutboxWithMsmtpsWordsUntilDeliverNowSendsIt)
{
    SetUpMsmtp();
    EXPECT_FALSE(engine.SendMail(Call(MailProgramProfile(), {"unknown@example.org"})));
    EXPECT_THAT(engine.LastError.toStdString(), HasSubstr("550 5.1.1 No such user"));
    EXPECT_THAT(SendLog().toStdString(), HasSubstr("SEND FAILURE: "));
    EXPECT_THAT(SendLog().toStdString(), HasSubstr("550 5.1.1 No such user"));
    ASSERT_EQ(Folder("Outbox").size(), 1);
    EXPECT_TRUE(Folder("Sent").isEmpty());

    // The sending timer sees it waiting, and a send-and-receive tries it again and says why it stays.
    DesktopMailbox mailbox;
    EXPECT_EQ(mailbox.OutboxItemCount(), 1);
    mailbox.DeliverNow();
    EXPECT_THAT(SendLog().toStdString(), HasSubstr("Outbox: \"Club news\" was not sent: "));
    EXPECT_EQ(mailbox.OutboxItemCount(), 1);

    // A message that another program put into the Outbox goes out with the next send-and-receive.
    const QString outbox = OutboxMaildir::FolderPath(Path("Mail"), "Outbox");
    WriteFile(outbox + "/new/1700000001.1.host",
              "From: list@example.test\r\nTo: ann@example.org\r\nSubject: Minutes\r\n\r\nThe minutes.\r\n");
    EXPECT_EQ(mailbox.OutboxItemCount(), 2);
    mailbox.DeliverNow();
    EXPECT_THAT(SendLog().toStdString(), HasSubstr("Outbox: \"Minutes\" was sent through list"));
    EXPECT_EQ(mailbox.OutboxItemCount(), 1);
    EXPECT_EQ(Folder("Sent").size(), 1);

    // The drafts are counted for the timer too.
    const QString drafts = OutboxMaildir::MakeFolder(Path("Mail"), "Drafts");
    WriteFile(drafts + "/cur/1700000002.2.host:2,S", "Subject: Draft\r\n\r\nLater.\r\n");
    EXPECT_EQ(mailbox.DraftsItemCount(), 1);
}

// msmtp cannot log on, then can: whichever attempt delivers the message, it leaves the Outbox, and the folder that the
// Maildir sync tool takes to the server holds no copy that another mail program could send again.
TEST_F(DesktopMailboxTest, AMessageThatFailedLeavesTheOutboxWhenARetryOrASendAndReceiveDeliversIt)
{
    StartServers({.Smtp = true, .Imap = true});
    const Mbsync mbsync(*servers, Path("Mail"), Mbsync::Layout::MaildirPlusPlus);
    const auto setUp = [&](const char* password) {
        ASSERT_FALSE(WriteMsmtpConfig(*servers, {{.Password = password}}).isEmpty());
    };
    const auto onServer = [&](const QString& folder) {
        QStringList subjects;
        for (const ImapServerMessage& message : servers->ImapMessages(folder))
            subjects.append(message.Subject);
        return subjects;
    };

    // The engine's retry after a failed attempt.
    setUp("wrong");
    const MailCall call = Call(MailProgramProfile(), {"ann@example.org"});
    // The store names a message by the time it was written: each send comes a second after the one before.
    const auto send = [&](const MailCall& mail) {
        clock.Advance(std::chrono::seconds(1));
        return engine.SendMail(mail);
    };
    EXPECT_FALSE(send(call));
    ASSERT_EQ(Folder("Outbox").size(), 1);
    const QString waiting = Folder("Outbox")[0];
    setUp("secret");
    ASSERT_TRUE(send(call)) << engine.LastError.toStdString();
    EXPECT_TRUE(Folder("Outbox").isEmpty());
    ASSERT_EQ(Folder("Sent").size(), 1);
    EXPECT_EQ(QFileInfo(Folder("Sent")[0]).fileName().section(':', 0, 0),
              QFileInfo(waiting).fileName().section(':', 0, 0))
        << "the file of the failed attempt is the one that went";
    EXPECT_EQ(servers->StoredMessages().size(), 1);

    // A send-and-receive that delivered the waiting message before the engine tried again: the retry sends nothing.
    setUp("wrong");
    const MailCall second = Call(MailProgramProfile(), {"bob@example.org"});
    EXPECT_FALSE(send(second));
    ASSERT_EQ(Folder("Outbox").size(), 1);
    setUp("secret");
    DesktopMailbox().DeliverNow();
    EXPECT_TRUE(Folder("Outbox").isEmpty());
    ASSERT_TRUE(send(second)) << engine.LastError.toStdString();
    EXPECT_EQ(servers->StoredMessages().size(), 2);
    EXPECT_EQ(servers->Envelopes(),
              (QStringList{"list@example.test ann@example.org", "list@example.test bob@example.org"}));
    EXPECT_EQ(Folder("Sent").size(), 2);

    // A new message of the same words to the same people is a new message.
    ASSERT_TRUE(send(second));
    EXPECT_EQ(servers->StoredMessages().size(), 3);

    const DesktopToolRun run = mbsync.Run(Mbsync::Push);
    ASSERT_TRUE(run.Ok()) << run.Output.toStdString();
    EXPECT_TRUE(onServer("Outbox").isEmpty());
    EXPECT_EQ(onServer("Sent"), (QStringList{"Club news", "Club news", "Club news"}));
}

TEST_F(DesktopMailboxTest, AnAccountThatIsNotSetUpAsksBeforeTheDefaultOneSends)
{
    SetUpMsmtp();
    prompts.Expect("The account, Home, could not be found in Outlook.", Answer::Cancel);
    EXPECT_FALSE(engine.SendMail(Call(MailProgramProfile("Home"), {"ann@example.org"}, 1)));
    EXPECT_TRUE(Folder("Outbox").isEmpty());
    EXPECT_TRUE(servers->Envelopes().isEmpty());

    prompts.Expect("The account, Home, could not be found in Outlook.", Answer::Ok);
    EXPECT_TRUE(engine.SendMail(Call(MailProgramProfile("Home"), {"ann@example.org"}, 1)));
    EXPECT_EQ(servers->Envelopes(), QStringList{"list@example.test ann@example.org"});
    EXPECT_THAT(SendLog().toStdString(), HasSubstr("Error setting sending account: Account not found: Home"));
}

TEST_F(DesktopMailboxTest, AnAddressThatCannotBeResolvedStopsTheMessageBeforeTheOutbox)
{
    SetUpMsmtp();
    EXPECT_FALSE(engine.SendMail(Call(MailProgramProfile(), {"ann@example.org", "Bad <not an address>"})));
    EXPECT_THAT(engine.LastError.toStdString(), HasSubstr("Resolve Error: "));
    EXPECT_TRUE(Folder("Outbox").isEmpty());
    EXPECT_TRUE(servers->Envelopes().isEmpty());
}

TEST_F(DesktopMailboxTest, ASendWhileTheOutboxIsBeingDeliveredLeavesNothingBehindToGoTwice)
{
    SetUpMsmtp();
    const QString outbox = OutboxMaildir::MakeFolder(Path("Mail"), "Outbox");
    WriteFile(outbox + "/new/1700000001.1.host",
              "From: list@example.test\r\nTo: ann@example.org\r\nSubject: Minutes\r\n\r\nThe minutes.\r\n");

    // A timer's send that comes while msmtp runs for the walk: it fails at once and puts nothing into the Outbox.
    OutboxRun run = MakeOutboxRun(Instance<TOutlookSettings>());
    bool sentMeanwhile = true;
    std::optional<OutboxItemOutcome> secondWalk;
    run.OnItem = [&](const OutboxItemOutcome&) {
        sentMeanwhile = engine.SendMail(Call(MailProgramProfile(), {"bob@example.org"}));
        secondWalk = ProgramMailStore().Deliveries().DeliverMessage(run, outbox + "/new/none");
    };
    ASSERT_EQ(ProgramMailStore().Deliveries().DeliverAll(run).size(), 1);
    EXPECT_FALSE(sentMeanwhile);
    EXPECT_EQ(engine.LastError, "A delivery from the Outbox is under way.");
    EXPECT_THAT(SendLog().toStdString(), HasSubstr("SEND FAILURE: A delivery from the Outbox is under way."));
    EXPECT_FALSE(secondWalk.has_value());
    EXPECT_TRUE(Folder("Outbox").isEmpty());
    EXPECT_EQ(servers->Envelopes(), QStringList{"list@example.test ann@example.org"});

    // Once it is over, the next send goes out.
    EXPECT_FALSE(ProgramMailStore().Deliveries().Busy());
    EXPECT_TRUE(engine.SendMail(Call(MailProgramProfile(), {"bob@example.org"})));
}

TEST_F(DesktopMailboxTest, AnAttachmentThatCannotBeReadStopsTheMessageUnlessItIsASendLog)
{
    SetUpMsmtp();
    const QString agenda = WriteFile("agenda.txt", "1. Minutes\n");
    MailCall call = Call(MailProgramProfile(), {"ann@example.org"});
    call.Attachments = {agenda, Path("gone.pdf")};
    prompts.Expect("Error attaching the file, " + Path("gone.pdf"));
    EXPECT_FALSE(engine.SendMail(call));
    EXPECT_TRUE(Folder("Outbox").isEmpty());
    EXPECT_TRUE(servers->Envelopes().isEmpty());

    // The send logs that a report takes along are a courtesy: without one, the message goes all the same.
    call.Attachments = {agenda, Path("list/SendLogs/gone.txt")};
    ASSERT_TRUE(engine.SendMail(call)) << engine.LastError.toStdString();
    const QStringList sent = Folder("Sent");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_THAT(ReadFile(sent[0]).toStdString(), HasSubstr("agenda.txt"));
    EXPECT_THAT(SendLog().toStdString(), HasSubstr("Attachment Error: "));
}
