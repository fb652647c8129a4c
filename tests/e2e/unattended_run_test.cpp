#include "foundation/ini_file.h"
#include "foundation/text.h"
#include "mailstore/contact_folder.h"
#include "requests/automated_messages.h"
#include "store/database.h"
#include "tests/e2e/program_run.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/mail_servers.h"

#include <QDir>

namespace {

constexpr int kRunTimeoutMs = 120'000;

class UnattendedRun : public ProgramRun {
protected:
    qint64 Count(const QString& sql, const QList<Value>& values = {})
    {
        Database database;
        database.Open({.Folder = DataFolder() + "DB/"});
        const qint64 count = database.QueryValue(sql, values).AsInteger();
        database.Close();
        return count;
    }
    qint64 Members(const QString& address)
    {
        return Count(R"(SELECT COUNT(*) FROM "qvn_main" WHERE lower("Email") = lower(?))", {address});
    }

    /// A run as the scheduler starts it: true when it ended by itself, the normal way.
    bool RunsToItsEnd()
    {
        Start({"/C", "/AUTOCLOSE", "/DIRECTDEBUG"});
        if (!m_program.waitForFinished(kRunTimeoutMs)) {
            m_program.kill();
            m_program.waitForFinished();
            return false;
        }
        return m_program.exitStatus() == QProcess::NormalExit && m_program.exitCode() == 0;
    }

    /// An active sending task of the administrator, due at that moment. It has no recipients yet: its turn ends in
    /// an error, which is all that the close needs.
    void AddTask(const QString& name, const QDateTime& due)
    {
        Database database;
        database.Open({.Folder = DataFolder() + "DB/"});
        database.Execute(R"(INSERT INTO "qvn_task" ("TaskName", "Subject", "Body", "Status", "MessageType",
                                "SendMethod", "NextSend", "RecipientTotal", "RecipientSent")
                            VALUES (?, ?, 'Hello', 1, 0, 0, ?, 1, 0))",
                         {name, name, DateTime(due)});
        database.Close();
    }
};

// The scheduled job of the README: fetch the list's mail, act on it, import what lies in the watched folder, send
// the replies and end, without a question.
TEST_F(UnattendedRun, CheckAndAutoCloseAnswersTheMailImportsTheWatchedFolderAndEnds)
{
    StartServers();
    MailServers& servers = *this->servers;
    ASSERT_TRUE(servers.DropMessage("From: Ann Lee <ann@example.org>\r\n"
                                    "To: news@example.org\r\n"
                                    "Subject: subscribe\r\n"
                                    "Date: Wed, 12 Mar 2025 10:00:00 +0000\r\n"
                                    "Message-ID: <s1@example.org>\r\n"
                                    "\r\n"
                                    "subscribe\r\n"));
    WriteCompleteSettings();
    ChangeSetting("SubscribeDoubleOptIn=True", "SubscribeDoubleOptIn=False");
    // The watched folders exist, and the acknowledgement has its message, as the list's owner has set them up.
    QDir().mkpath(Path("list/send"));
    CreateDefaultAckMessageFile(DataFolder() + "Subscribe.qvn", "Welcome to Club News", "Welcome",
                                "You are now a member of Club News.", false);
    WriteFile("list/import/members.csv", "\xEF\xBB\xBF"
                                         "Email,Name\r\n\"bob@example.org\",\"Bob, Jr.\"\r\n");

    Start({"/C", "/AUTOCLOSE", "/DIRECTDEBUG"});
    ASSERT_TRUE(m_program.waitForFinished(kRunTimeoutMs)) << DebugLog().toStdString();
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program.exitCode(), 0);

    const QString log = DebugLog();
    EXPECT_FALSE(log.contains("[Prompts]")) << log.toStdString();
    EXPECT_TRUE(log.contains("[FormClose] End"));
    EXPECT_EQ(Members("ann@example.org"), 1);
    EXPECT_EQ(Members("bob@example.org"), 1);
    EXPECT_TRUE(QFileInfo::exists(Path("list/import/Done/members.csv")));
    EXPECT_TRUE(servers.MailboxMessages().isEmpty());
    EXPECT_TRUE(servers.Envelopes().join('\n').contains("ann@example.org"))
        << servers.Envelopes().join('\n').toStdString();
}

// As cron starts it: no session, so neither a display nor a runtime folder. A run that succeeds prints nothing, since
// cron mails every line of it to the user.
TEST_F(UnattendedRun, ARunFromCronThatSucceedsPrintsNothing)
{
    StartServers();
    ASSERT_TRUE(servers->DropMessage("From: Ann Lee <ann@example.org>\r\nTo: news@example.org\r\nSubject: subscribe\r\n"
                                     "Date: Wed, 12 Mar 2025 10:00:00 +0000\r\nMessage-ID: <s2@example.org>\r\n\r\n"
                                     "subscribe\r\n"));
    WriteCompleteSettings();
    ChangeSetting("SubscribeDoubleOptIn=True", "SubscribeDoubleOptIn=False");
    UnsetEnvironment = {"XDG_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"};
    KeepOutput = true;
    Start({"/C", "/AUTOCLOSE"});
    ASSERT_TRUE(m_program.waitForFinished(kRunTimeoutMs));
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program.exitCode(), 0);
    EXPECT_EQ(m_program.readAllStandardError(), "");
    EXPECT_EQ(m_program.readAllStandardOutput(), "");
    EXPECT_EQ(Members("ann@example.org"), 1);
}

// The replies go out through the mail program: each is put into the desktop store's Outbox, handed to msmtp as the
// user set it up, and filed in Sent.
TEST_F(UnattendedRun, RepliesThroughTheMailProgramGoOutThroughMsmtpAndAreFiledInSent)
{
    StartServers();
    MailServers& servers = *this->servers;
    ASSERT_FALSE(WriteMsmtpConfig(servers, {{.Name = "list", .Smtps = true, .From = "news@example.org"}}).isEmpty());
    Drop("Ann Lee <ann@example.org>", "subscribe", "subscribe");
    WriteCompleteSettings();
    ChangeSetting("SubscribeDoubleOptIn=True", "SubscribeDoubleOptIn=False");
    ChangeSetting("EmailSoftware=0", "EmailSoftware=1");
    ChangeSetting("SendingMethod=4", "SendingMethod=3", "Accounts.ini");
    QDir().mkpath(Path("list/import"));
    QDir().mkpath(Path("list/send"));
    CreateDefaultAckMessageFile(DataFolder() + "Subscribe.qvn", "Welcome to Club News", "Welcome",
                                "You are now a member of Club News.", false);

    ASSERT_TRUE(RunsToItsEnd()) << DebugLog().toStdString();
    EXPECT_EQ(Members("ann@example.org"), 1);
    const QString envelopes = servers.Envelopes().join('\n');
    EXPECT_TRUE(envelopes.contains("news@example.org ann@example.org")) << envelopes.toStdString();
    const QStringList sent = QDir(Path("Mail/.Sent/cur")).entryList(QDir::Files);
    ASSERT_EQ(sent.size(), 1) << DebugLog().toStdString();
    EXPECT_TRUE(ReadFile(Path("Mail/.Sent/cur/") + sent[0]).contains("Subject: Welcome to Club News"));
    EXPECT_TRUE(QDir(Path("Mail/.Outbox/cur")).entryList(QDir::Files).isEmpty());
}

// The automated replies go out through a profile that cannot send: nobody is there to read why, so the reason goes to
// the logs, the replies stay unsent and the run ends; the next run is not held up behind it.
TEST_F(UnattendedRun, AProfileThatCannotSendIsLoggedAndTheRunEndsAndSoDoesTheNext)
{
    StartServers();
    MailServers& servers = *this->servers;
    Drop("Ann Lee <ann@example.org>", "subscribe", "subscribe");
    WriteCompleteSettings();
    ChangeSetting("SubscribeDoubleOptIn=True", "SubscribeDoubleOptIn=False");
    ChangeSetting("SendingMethod=4", "SendingMethod=6", "Accounts.ini");
    QDir().mkpath(Path("list/import"));
    QDir().mkpath(Path("list/send"));
    CreateDefaultAckMessageFile(DataFolder() + "Subscribe.qvn", "Welcome to Club News", "Welcome",
                                "You are now a member of Club News.", false);
    // A mailing to the group, as the owner drops one into the watched folder.
    WriteFile("list/send/News [General].txt", "The club meets on Friday.");

    ASSERT_TRUE(RunsToItsEnd()) << DebugLog().toStdString();
    const QString reason = "You have not specified the key details for your Amazon SES service.";
    EXPECT_TRUE(DebugLog().contains("[Prompts] Not shown: " + reason)) << DebugLog().toStdString();
    EXPECT_TRUE(ErrorLog().contains("Not shown, answered OK: " + reason)) << ErrorLog().toStdString();
    EXPECT_EQ(Members("ann@example.org"), 1);
    EXPECT_TRUE(servers.MailboxMessages().isEmpty());
    EXPECT_TRUE(servers.Envelopes().isEmpty()) << servers.Envelopes().join('\n').toStdString();

    Drop("Bob Hill <bob@example.org>", "subscribe", "subscribe");
    ASSERT_TRUE(RunsToItsEnd()) << DebugLog().toStdString();
    EXPECT_EQ(DebugLog().count("[FormClose] End"), 2);
    EXPECT_EQ(Members("bob@example.org"), 1);
}

// Watched folders that are not there: the run says so in the logs, does the rest of its work and ends.
TEST_F(UnattendedRun, MissingWatchedFoldersAreLoggedAndTheRunEnds)
{
    StartServers();
    Drop("Ann Lee <ann@example.org>", "subscribe", "subscribe");
    WriteCompleteSettings();
    ChangeSetting("SubscribeDoubleOptIn=True", "SubscribeDoubleOptIn=False");

    ASSERT_TRUE(RunsToItsEnd()) << DebugLog().toStdString();
    for (const char* folder : {"list/import/", "list/send/"}) {
        const QString message = "Unable to change to the folder, " + Path(folder) + ".";
        EXPECT_TRUE(DebugLog().contains("[Prompts] Not shown: " + message)) << folder;
        EXPECT_TRUE(ErrorLog().contains("Not shown, answered OK: " + message)) << ErrorLog().toStdString();
    }
    EXPECT_EQ(Members("ann@example.org"), 1);
}

// A due task has had its turn and the next one waits for later today: the close asks whether to end without it, and
// a run that nobody watches ends, leaving that task for the next run.
TEST_F(UnattendedRun, TheQuestionAboutALaterTaskAtTheCloseIsLoggedAndTheRunEnds)
{
    StartServers();
    WriteCompleteSettings();
    QDir().mkpath(Path("list/import"));
    QDir().mkpath(Path("list/send"));
    ASSERT_TRUE(RunsToItsEnd()) << DebugLog().toStdString();
    const QDateTime now = QDateTime::currentDateTime();
    AddTask("Due news", now.addSecs(-60));
    AddTask("Later news", now.addSecs(3 * 3600));

    ASSERT_TRUE(RunsToItsEnd()) << DebugLog().toStdString();
    const QString question = "You have a message scheduled for delivery in";
    EXPECT_TRUE(DebugLog().contains("[Prompts] Not shown: " + question)) << DebugLog().toStdString();
    EXPECT_TRUE(ErrorLog().contains("Not shown, answered Yes: " + question)) << ErrorLog().toStdString();
    EXPECT_EQ(Count(R"(SELECT COUNT(*) FROM "qvn_task" WHERE "TaskName" = 'Later news' AND "Status" = 1)"), 1);
}

// SIGTERM in the middle of a retrieval: the run stops, closes the normal way, and the next run takes every request.
TEST_F(UnattendedRun, SigtermDuringARetrievalClosesTheProgramAndTheNextRunLosesNoRequest)
{
    StartServers();
    MailServers& servers = *this->servers;
    constexpr int kMessages = 300;
    for (int i = 1; i <= kMessages; ++i)
        ASSERT_TRUE(
            servers.DropMessage(QString("From: m%1@example.org\r\nTo: news@example.org\r\nSubject: subscribe\r\n"
                                        "Message-ID: <m%1@example.org>\r\n\r\nsubscribe\r\n")
                                    .arg(i)
                                    .toUtf8()));
    WriteCompleteSettings();
    ChangeSetting("SubscribeDoubleOptIn=True", "SubscribeDoubleOptIn=False");
    QDir().mkpath(Path("list/import"));
    QDir().mkpath(Path("list/send"));

    Start({"/C", "/AUTOCLOSE", "/DIRECTDEBUG"});
    ASSERT_TRUE(WaitForLog("[ProcessSubscribe] End")) << DebugLog().toStdString();
    m_program.terminate();
    ASSERT_TRUE(m_program.waitForFinished(kRunTimeoutMs));
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(DebugLog().contains("[FormClose] End"));
    const qint64 first = Count(R"(SELECT COUNT(*) FROM "qvn_main" WHERE "Email" LIKE 'm%@example.org')");
    EXPECT_LT(first, kMessages) << "the run ended before the signal came";

    Start({"/C", "/AUTOCLOSE"});
    ASSERT_TRUE(m_program.waitForFinished(kRunTimeoutMs));
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Count(R"(SELECT COUNT(*) FROM "qvn_main" WHERE "Email" LIKE 'm%@example.org')"), kMessages);
    EXPECT_TRUE(servers.MailboxMessages().isEmpty());
}

// The daily tasks run inside a scheduled run that stays open for a sending due shortly, and with them the
// synchronisation of the members with the contacts: a contact only in the folder becomes a member, a member only in the
// list reaches the folder and the address book behind it, and the run ends by itself without asking anything. The
// user has not allowed deletions, which holds back only the delete actions: both additions still happen.
TEST_F(UnattendedRun, TheDailySynchronisationOfContactsRunsInsideARunThatSends)
{
    servers =
        std::make_unique<MailServers>(Path("servers"), MailServerSet{.Smtps = true, .Pop3 = true, .CardDav = true});
    ASSERT_EQ(servers->Error(), "");
    ExtraEnvironment.insert("SSL_CERT_FILE", servers->CaFile());
    // A member who joined by mail, in a list that has its members.
    Drop("Dan Hill <dan@example.org>", "subscribe", "subscribe");
    WriteCompleteSettings();
    ChangeSetting("SubscribeDoubleOptIn=True", "SubscribeDoubleOptIn=False");
    QDir().mkpath(Path("list/import"));
    QDir().mkpath(Path("list/send"));
    ASSERT_TRUE(RunsToItsEnd()) << DebugLog().toStdString();
    ASSERT_EQ(Members("dan@example.org"), 1);

    ASSERT_TRUE(servers->CardDavPut("carol.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:carol\r\nFN:Carol Day\r\n"
                                                 "N:Day;Carol;;;\r\nEMAIL:carol@example.org\r\n"
                                                 "REV:20250101T100000Z\r\nEND:VCARD\r\n"));
    for (const char* sub : {"cur", "new", "tmp"})
        QDir().mkpath(Path("Mail/") + sub);
    const Vdirsyncer tool(*servers, Path("Contacts"));
    const DesktopToolRun pulled = tool.Sync();
    ASSERT_TRUE(pulled.Ok()) << pulled.Output.toStdString();
    // Due in a little while: the run stays open for it, and the overdue daily tasks come first.
    AddTask("Soon news", QDateTime::currentDateTime().addSecs(15));
    const DateTime lastSync(QDateTime::currentDateTime().addSecs(-13 * 3600));
    {
        IniFile ini(DataFolder() + "Settings.ini");
        ini.WriteString("Mail_Store", "MailStoreRoot", Path("Mail"));
        ini.WriteString("Mail_Store", "MailStoreContacts", Path("Contacts"));
        ini.WriteString("Outlook_Synchronization", "AutomatedOutlookSyncEnabled", "True");
        ini.WriteString("Outlook_Synchronization", "AutomatedOutlookSyncAllowDeletion", "False");
        ini.WriteString("Outlook_Synchronization", "LastSyncDate", DateTimeToFileText(lastSync));
        ini.WriteString("Outlook_Synchronization", "SyncAction", "2");
        ini.WriteString("Outlook_Synchronization", "FirstSync", "False");
        // Add a contact only in the folder to the list, and a member only in the list to the folder.
        ini.WriteString("Outlook_Synchronization", "OutlookOnlyContactAction", "1");
        ini.WriteString("Outlook_Synchronization", "QvnOnlyContactAction", "2");
        ini.WriteString("Outlook_Synchronization", "QVNSyncDatabase", DataFolder() + "DB/");
        // The daily tasks are days behind, so the run starts with them.
        ini.WriteString("AutoProcessing", "LastDailyTaskProcessing",
                        QString::number(DateTime(QDateTime::currentDateTime()).DayNumber() - 3));
        ASSERT_TRUE(ini.UpdateFile());
    }

    ASSERT_TRUE(RunsToItsEnd()) << DebugLog().toStdString();
    const QString log = DebugLog();
    EXPECT_EQ(log.count("[FormClose] End"), 2);
    const QString run = log.mid(log.indexOf("[FormClose] End"));
    const qsizetype daily = run.indexOf("[PerformDailyTasks] Start");
    ASSERT_GE(daily, 0) << run.toStdString();
    EXPECT_LT(daily, run.indexOf("[tmrSchedSendTimer] Start")) << "the daily tasks ran while the program stayed open";
    EXPECT_LT(daily, run.indexOf("[FormClose] Start"));
    // The run ended by itself, and the synchronisation asked for no leave.
    EXPECT_FALSE(run.contains("synchronize contacts")) << run.toStdString();
    EXPECT_EQ(Members("carol@example.org"), 1) << log.toStdString();
    EXPECT_EQ(Scalar(R"(SELECT "FullName" FROM "qvn_main" WHERE "Email" = 'carol@example.org')"), "Carol Day");
    const std::optional<ContactItem> dan = ContactFolder(Path("Contacts")).FindByEmail1Address("dan@example.org");
    ASSERT_TRUE(dan) << log.toStdString();
    EXPECT_EQ(dan->Get(ContactProperty::FullName), "Dan Hill");
    const IniFile ini(DataFolder() + "Settings.ini");
    EXPECT_GT(FileTextToDateTime(ini.ReadString("Outlook_Synchronization", "LastSyncDate")), lastSync);
    const QString syncLog = QString::fromUtf8(ReadFile(DataFolder() + "DB/Synchronize.txt"));
    for (const char* line :
         {"Automated: True", "Allow Deletion: False", "Qvn only Contact: Add to Outlook",
          "Outlook only Contact: Add to QVN", "Sync SUCCESS:", "Added to Outlook: 1", "Added to QVN: 1"})
        EXPECT_TRUE(syncLog.contains(line)) << line << "\n" << syncLog.toStdString();

    const DesktopToolRun pushed = tool.Sync();
    ASSERT_TRUE(pushed.Ok()) << pushed.Output.toStdString();
    bool onServer = false;
    for (const CardDavServerContact& contact : servers->CardDavContacts())
        onServer = onServer || (contact.Name == "Dan Hill" && contact.Emails.contains("dan@example.org"));
    EXPECT_TRUE(onServer);
}

}  // namespace
