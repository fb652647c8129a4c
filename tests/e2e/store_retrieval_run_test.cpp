// Retrieval from the desktop mail store as a user runs it: the list's mailbox on an IMAP server on loopback, the
// Maildir sync tool keeping the store in step with it in either of its layouts, and the program started as the
// scheduler starts it. What the program did to the messages is read back from the server after the next sync run.

#include "requests/automated_messages.h"
#include "tests/e2e/program_run.h"
#include "tests/support/desktop_tools.h"

#include <QRegularExpression>

#include <signal.h>

namespace {

const QStringList kRun{"/C", "/AUTOCLOSE", "/DIRECTDEBUG"};
// The e-mail software setting: the desktop store's folders are those of the mail program of method 1; any other
// program's Inbox is read by method 3.
constexpr int kFolderMailProgram = 1;
constexpr int kOtherMailProgram = 5;

/// An account on "Lists/Club" that does this with what it handled, moving it to "Lists/Handled" when it moves.
QString FolderAccount(int afterProcessingAction)
{
    return QString("AccountType=1\nOutlookFolder=OL:~-1~Lists//Club\nAfterProcessingFolder=OL:~-1~Lists//Handled\n"
                   "AfterProcessingAction=%1\n")
        .arg(afterProcessingAction);
}
/// An account on the e-mail program's Inbox that deletes what it handled.
const QString kInboxAccount = "AccountType=3\nAfterProcessingAction=1\n";
const QString kBounceSubject = "Undelivered Mail Returned to Sender";

/// A request of the sender's, whose Message-ID is the sender's address in angle brackets unless one is given.
QByteArray Mail(const QString& from, const QString& subject, QString id = {})
{
    if (id.isEmpty())
        id = from.section('<', -1).remove('>');
    return QString("From: %1\r\nTo: news@example.org\r\nSubject: %2\r\nDate: %3\r\nMessage-ID: <%4>\r\n\r\n%2\r\n")
        .arg(from, subject, QLocale::c().toString(QDateTime::currentDateTimeUtc(), "ddd, dd MMM yyyy hh:mm:ss +0000"),
             id)
        .toUtf8();
}

/// The bounce of a mailing to Ann, as the receiving mail server wrote it.
QByteArray Bounce()
{
    QFile file(SourcePath("tests/incoming/fixtures/reports/postfix.eml"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList Subjects(const QList<ImapServerMessage>& messages, bool seen)
{
    QStringList subjects;
    for (const ImapServerMessage& message : messages)
        if (message.Flags.contains("\\Seen") == seen)
            subjects.append(message.Subject);
    subjects.sort();
    return subjects;
}

class StoreRetrievalRun : public ProgramRun {
protected:
    /// The list with Ann and Cy as members, its mail read from the store by this retrieval account, and the store
    /// kept in this layout with "Lists/Club" and "Lists/Handled" on the server.
    void SetUpList(Mbsync::Layout layout, const QString& account, int emailSoftware = kFolderMailProgram)
    {
        servers = std::make_unique<MailServers>(Path("servers"), MailServerSet{.Smtps = true, .Imap = true});
        ASSERT_EQ(servers->Error(), "");
        ExtraEnvironment.insert("SSL_CERT_FILE", servers->CaFile());
        mbsync = std::make_unique<Mbsync>(*servers, Path("Mail"), layout);
        ASSERT_TRUE(servers->ImapCreateFolder("Lists/Club"));
        ASSERT_TRUE(servers->ImapCreateFolder("Lists/Handled"));
        Sync();

        WriteCompleteSettings();
        ChangeSetting("EmailSoftware=0", "EmailSoftware=" + QString::number(emailSoftware));
        ChangeSetting("SubscribeDoubleOptIn=True", "SubscribeDoubleOptIn=False");
        QString accounts = QString::fromUtf8(ReadFile(DataFolder() + "Accounts.ini"));
        accounts.truncate(accounts.indexOf("[Retrieval_Account_1]"));
        WriteFile(
            DataFolder() + "Accounts.ini",
            (accounts + "[Retrieval_Account_1]\nName=Club\nID=1\nEnabled=True\nUnknownMessageAction=0\n" + account)
                .toUtf8());
        QDir().mkpath(Path("list/send"));
        CreateDefaultAckMessageFile(DataFolder() + "Subscribe.qvn", "Welcome to Club News", "Welcome",
                                    "You are now a member of Club News.", false);
        CreateDefaultAckMessageFile(DataFolder() + "Unsubscribe.qvn", "Goodbye from Club News", "Goodbye",
                                    "You have left Club News.", false);
        WriteFile("list/import/members.csv", "Email,Name\r\nann@example.org,Ann Lee\r\ncy@example.org,Cy Hill\r\n");
        RunUnattended();
        ASSERT_EQ(Members(), QStringList({"ann@example.org", "cy@example.org"}));
    }

    /// A run as the scheduler starts it, which ends by itself and asks nothing.
    void RunUnattended()
    {
        ASSERT_TRUE(RunToEnd(kRun)) << DebugLog().toStdString();
        EXPECT_FALSE(DebugLog().contains("[Prompts]")) << DebugLog().toStdString();
    }

    void Sync(Mbsync::Direction direction = Mbsync::Both)
    {
        const DesktopToolRun run = mbsync->Run(direction);
        ASSERT_TRUE(run.Ok()) << run.Output.toStdString();
    }

    /// A subscription, a message nobody asked for, a leave and a bounce, oldest first.
    void DeliverRequests(const QString& folder)
    {
        for (const QByteArray& message :
             {Mail("Bob Ray <bob@example.org>", "subscribe"), Mail("Dan Fox <dan@example.org>", "Hello"),
              Mail("Cy Hill <cy@example.org>", "unsubscribe"), Bounce()})
            ASSERT_TRUE(servers->ImapAppend(folder, message));
    }

    QStringList Members() const
    {
        return Rows("SELECT Email FROM qvn_main WHERE Email LIKE '%@example.org' ORDER BY Email");
    }

    /// The outcome of the requests: Bob joined, Cy left, and Ann was removed for her bounce.
    void ExpectRequestsDone()
    {
        EXPECT_EQ(Members(), QStringList({"bob@example.org"})) << DebugLog().toStdString();
        EXPECT_EQ(Rows("SELECT Email, WasBounce FROM qvn_rmvd WHERE Email LIKE '%@example.org' ORDER BY Email"),
                  QStringList({"ann@example.org|1", "cy@example.org|0"}));
    }

    /// What the program did, as far as a second handling of a message would change it.
    QString Trail() const
    {
        return Scalar("SELECT count(*) FROM qvn_hist") + " history, " + QString::number(Received().size()) +
               " mails, members " + Members().join(' ');
    }

    /// Waits for a line of the debug log, looking more often than WaitForLog, so that the program is caught soon after
    /// it wrote the line.
    bool WaitCloselyForLog(const QString& text)
    {
        QElapsedTimer timer;
        timer.start();
        while (!DebugLog().contains(text)) {
            if (timer.elapsed() > kStartTimeoutMs * kTimeOutScale || m_program.state() == QProcess::NotRunning)
                return false;
            QThread::usleep(2000);
        }
        return true;
    }

    std::unique_ptr<Mbsync> mbsync;
};

struct Handling {
    Mbsync::Layout Layout;
    int Action;  ///< As the account stores it.
};

class HandledMessages : public StoreRetrievalRun, public testing::WithParamInterface<Handling> {};

// A folder account handles the list's requests and a bounce in the folder, and leaves what it did not handle. The
// handled messages are moved, or marked read; an account of older settings that leaves them is read as a marking one,
// so it deletes nothing, and a later run handles nothing again.
TEST_P(HandledMessages, ReachTheServerMovedOrMarkedReadAndAreNotHandledAgain)
{
    const Handling c = GetParam();
    ASSERT_NO_FATAL_FAILURE(SetUpList(c.Layout, FolderAccount(c.Action)));
    DeliverRequests("Lists/Club");
    Sync();
    ASSERT_NO_FATAL_FAILURE(RunUnattended());
    Sync();

    ExpectRequestsDone();
    const QStringList handled{kBounceSubject, "subscribe", "unsubscribe"};
    const QList<ImapServerMessage> club = servers->ImapMessages("Lists/Club");
    const QList<ImapServerMessage> moved = servers->ImapMessages("Lists/Handled");
    if (c.Action == 2) {
        EXPECT_EQ(Subjects(club, false), QStringList({"Hello"}));
        EXPECT_EQ(Subjects(club, true), QStringList());
        EXPECT_EQ(Subjects(moved, true), handled);
    } else {
        EXPECT_EQ(Subjects(club, false), QStringList({"Hello"}));
        EXPECT_EQ(Subjects(club, true), handled);
        EXPECT_TRUE(moved.isEmpty());
    }

    const QString trail = Trail();
    ASSERT_NO_FATAL_FAILURE(RunUnattended());
    Sync();
    EXPECT_EQ(Trail(), trail);
    EXPECT_EQ(servers->ImapMessages("Lists/Club").size(), club.size());
    EXPECT_EQ(servers->ImapMessages("Lists/Handled").size(), moved.size());
}

INSTANTIATE_TEST_SUITE_P(
    , HandledMessages,
    testing::Values(Handling{Mbsync::Layout::MaildirPlusPlus, 2}, Handling{Mbsync::Layout::Verbatim, 2},
                    Handling{Mbsync::Layout::MaildirPlusPlus, 4}, Handling{Mbsync::Layout::Verbatim, 4},
                    Handling{Mbsync::Layout::MaildirPlusPlus, 0}, Handling{Mbsync::Layout::Verbatim, 0}));

class StoreLayouts : public StoreRetrievalRun, public testing::WithParamInterface<Mbsync::Layout> {};

// The message that the run reads last is expunged on the server and the sync tool run while the program is paused
// after it listed the folder: the sync tool removes the file, and the program passes over the message and handles the
// rest.
TEST_P(StoreLayouts, AMessageTheSyncToolRemovesDuringTheRunIsSkipped)
{
    ASSERT_NO_FATAL_FAILURE(SetUpList(GetParam(), FolderAccount(2)));
    ASSERT_TRUE(servers->ImapAppend("Lists/Club", Mail("Zoe Park <zoe@example.org>", "subscribe")));
    Sync();
    // The file names begin with the second of delivery, which orders the store's messages: Zoe's stays the oldest.
    QThread::msleep(1100);
    constexpr int kOthers = 40;
    for (int i = 1; i <= kOthers; ++i)
        ASSERT_TRUE(servers->ImapAppend("Lists/Club", Mail(QString("m%1@example.org").arg(i), "subscribe")));
    Sync();

    Start(kRun);
    ASSERT_TRUE(WaitCloselyForLog(QString("Items in Folder: %1 ").arg(kOthers + 1))) << DebugLog().toStdString();
    ASSERT_EQ(kill(pid_t(m_program.processId()), SIGSTOP), 0);
    const bool early =
        !DebugLog().contains(QRegularExpression("Process Message #1$", QRegularExpression::MultilineOption));
    const int expunged = servers->ImapDelete("Lists/Club", "<zoe@example.org>");
    const DesktopToolRun sync = mbsync->Run();
    ASSERT_EQ(kill(pid_t(m_program.processId()), SIGCONT), 0);
    ASSERT_TRUE(early) << "the program reached the last message before it was paused";
    ASSERT_EQ(expunged, 1);
    ASSERT_TRUE(sync.Ok()) << sync.Output.toStdString();
    ASSERT_TRUE(m_program.waitForFinished(kStartTimeoutMs * kTimeOutScale));
    EXPECT_EQ(m_program.exitCode(), 0);
    Sync();

    const QString log = DebugLog();
    EXPECT_EQ(log.count("Skipping deleted message"), 1) << log.toStdString();
    EXPECT_EQ(Rows("SELECT count(*) FROM qvn_main WHERE Email LIKE 'm%@example.org'"),
              QStringList({QString::number(kOthers)}));
    EXPECT_EQ(Rows("SELECT count(*) FROM qvn_main WHERE Email = 'zoe@example.org'"), QStringList({"0"}));
    EXPECT_TRUE(servers->ImapMessages("Lists/Club").isEmpty());
    EXPECT_EQ(Subjects(servers->ImapMessages("Lists/Handled"), true).size(), kOthers);
}

// The e-mail program's Inbox, read message by message through its simple interface, to the end of its messages. A
// handled message is deleted only after the next search has moved past it: the search goes on from the message it
// found last, which is still there.
TEST_P(StoreLayouts, TheEmailProgramsInboxIsReadToItsEndDeletingBehindTheSearch)
{
    ASSERT_NO_FATAL_FAILURE(SetUpList(GetParam(), kInboxAccount, kOtherMailProgram));
    DeliverRequests("INBOX");
    Sync();
    const qsizetype before = DebugLog().size();
    ASSERT_NO_FATAL_FAILURE(RunUnattended());
    Sync();

    ExpectRequestsDone();
    EXPECT_EQ(Subjects(servers->ImapMessages("INBOX"), false), QStringList({"Hello"}));
    // The searches, the handling of each message found, and the deletions, in the order in which they came.
    QString order;
    for (const QString& line : DebugLog().mid(before).split('\n')) {
        if (line.endsWith("[RetrieveSMAPIMessages] MapiFindNext"))
            order += 'F';
        else if (line.contains("[RetrieveSMAPIMessages] process OnMessageFound"))
            order += 'P';
        else if (line.contains("[MarkMessage] Marking as Read, before delete"))
            order += 'D';
        else if (line.contains("[RetrieveSMAPIMessages] MAPI_E_NO_MESSAGES returned, exiting..."))
            order += 'E';
    }
    // Bob's request, Dan's message (left), Cy's request, Ann's bounce, and the end.
    EXPECT_EQ(order, QStringList({"FP", "FDP", "FP", "FDP", "FDE"}).join("")) << DebugLog().toStdString();
}

// The Inbox is read in the order in which the messages came, also when the sync tool fetched more than nine of them
// at once and its names count past 9 within one second: Eve's request to join comes second and her request to leave
// tenth, so she is not a member afterwards.
TEST_P(StoreLayouts, TheEmailProgramsInboxIsReadInTheOrderTheMessagesCameIn)
{
    ASSERT_NO_FATAL_FAILURE(SetUpList(GetParam(), kInboxAccount, kOtherMailProgram));
    for (int i = 1; i <= 12; ++i) {
        const QString subject = i == 10 ? "unsubscribe" : "subscribe";
        const QString from = i == 2 || i == 10 ? "Eve Day <eve@example.org>" : QString("m%1@example.org").arg(i);
        ASSERT_TRUE(servers->ImapAppend("INBOX", Mail(from, subject, QString("%1@example.org").arg(i))));
    }
    Sync();
    ASSERT_NO_FATAL_FAILURE(RunUnattended());

    EXPECT_EQ(Rows("SELECT count(*) FROM qvn_main WHERE Email LIKE 'm%@example.org'"), QStringList({"10"}));
    EXPECT_EQ(Rows("SELECT Email FROM qvn_rmvd WHERE Email = 'eve@example.org'"), QStringList({"eve@example.org"}))
        << DebugLog().toStdString();
    EXPECT_EQ(Rows("SELECT count(*) FROM qvn_main WHERE Email = 'eve@example.org'"), QStringList({"0"}));
}

INSTANTIATE_TEST_SUITE_P(, StoreLayouts, testing::Values(Mbsync::Layout::MaildirPlusPlus, Mbsync::Layout::Verbatim));

}  // namespace
