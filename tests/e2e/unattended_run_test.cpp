#include "requests/automated_messages.h"
#include "store/database.h"
#include "tests/e2e/program_run.h"
#include "tests/support/mail_servers.h"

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

}  // namespace
