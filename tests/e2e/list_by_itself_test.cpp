/*
 * Lets the real program run a mailing list unattended and checks its database, the mail it sent
 * and the files it left behind. The fixture writes the settings, automated messages and rules; a
 * test then drops mails or files, runs the program to its end and queries the tables. Members,
 * history and received mail pile up from run to run within a test, so the steps of the long test
 * depend on their order. Two further tests kill the program in the middle of its work and check
 * that a second run completes it without loss or duplicates.
 */
#include "compose/message_files.h"
#include "tests/e2e/program_run.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// The tests that read the debug log pass all three switches; the import of 20,000 members leaves
// out the last one and reads no log.
const QStringList kRun{"/C", "/AUTOCLOSE", "/DIRECTDEBUG"};

class ListByItself : public ProgramRun {
protected:
    // The files have to be in place before the program first starts. A failed assertion in here
    // makes gtest skip the test's body.
    void SetUp() override
    {
        StartServers();
        WriteCompleteSettings();
        QDir().mkpath(Path("list/import"));
        QDir().mkpath(Path("list/send"));
        // The list's automated messages, as its editor would have saved them.
        const struct {
            const char* file;
            const char* subject;
            // The placeholders are filled in for each recipient: for a request from Ann Lee,
            // %FIRSTNAME% becomes Ann and %GROUP% becomes General.
            const char* body;
        } messages[] = {
            {"Default_SubDoubleOpt.qvn", "Please confirm", "Reply to this message to join, %FIRSTNAME%."},
            {"Subscribe.qvn", "Subscribed", "You are on the list."},
            {"Default_Welcome.qvn", "Welcome", "Welcome to %GROUP%, %FIRSTNAME%."},
            {"Unsubscribe.qvn", "Unsubscribed", "You have left the list."},
            {"Prices.qvn", "Our prices", "A year costs ten pounds."},
        };
        for (const auto& message : messages)
            ASSERT_TRUE(
                SaveQVNMessageFile(DataFolder() + message.file, message.subject, message.body, message.body, false));
        // An auto-responder rule, the subjects of web-form mails, and the one administrator for remote commands.
        WriteFile(DataFolder() + "RespondingRules.ddt",
                  ("[Prices]\nDisplayName=Prices\nActive=True\nDefaultToAccount=0\nRuleSubjectText=prices\n"
                   "MessageFile=" +
                   DataFolder() + "Prices.qvn\n")
                      .toUtf8());
        WriteFile(DataFolder() + "WebFormSubjects.ddt", "Web form\n");
        // Being listed here is not enough for a command to be carried out; the mail must also give
        // the right password after PW:.
        WriteFile(DataFolder() + "RACAddresses.txt", "boss@example.org\n");
    }

    /// Runs the program once over what lies in the mailbox and the watched folders.
    void RunOnce()
    {
        ASSERT_TRUE(RunToEnd(kRun)) << DebugLog().toStdString();
        // A message left behind would be handled again by the next run and upset the counts of the
        // later steps.
        EXPECT_TRUE(servers->MailboxMessages().isEmpty()) << "left in the mailbox";
    }

    // Gives the codes for one address in the order of their index. The column name is quoted
    // because INDEX is an SQL keyword. The address is put into the statement as it stands, so it
    // must hold no apostrophe.
    QStringList History(const QString& address) const
    {
        return Rows("SELECT HistoryCode FROM qvn_hist WHERE Email = '" + address + "' ORDER BY \"Index\"");
    }
};

// Five runs share one database and one store of received mail. Received() holds one mail after the
// first run and three after the second, so the third run's mails start at position 3.
TEST_F(ListByItself, RequestsPostsCommandsAndBouncesGoThroughTheRealServers)
{
    // Subscribe with double opt-in: the address waits for its confirmation.
    Drop("Ann Lee <ann@example.org>", "subscribe");
    RunOnce();
    EXPECT_EQ(Scalar("SELECT count(*) FROM qvn_main WHERE Email = 'ann@example.org'"), "0");
    // An open request is a row in qvn_opts, apart from the members in qvn_main; the confirmation
    // removes it and adds the member.
    EXPECT_EQ(Rows("SELECT Action, Email FROM qvn_opts"), QStringList({"1|ann@example.org"}));
    EXPECT_EQ(Scalar("SELECT HistoryCode FROM qvn_hist WHERE Email = 'ann@example.org'"), "7000");
    QStringList mails = Received();
    ASSERT_EQ(mails.size(), 1) << DebugLog().toStdString();
    const QJsonObject request = QJsonDocument::fromJson(mails[0].toUtf8()).object();
    EXPECT_EQ(request["to"].toString(), "Ann Lee <ann@example.org>");
    EXPECT_TRUE(mails[0].contains("Reply to this message to join, Ann.")) << mails[0].toStdString();
    // Takes the digits after the mark in the subject: "(QVN-ID:12)" gives "12". The program
    // matches the confirming reply to its request by this number, and without a match the capture
    // is empty, which stops the test at the next line.
    const QString id = QRegularExpression("QVN-ID:(\\d+)").match(request["subject"].toString()).captured(1);
    ASSERT_FALSE(id.isEmpty()) << mails[0].toStdString();

    // The reply confirms, and the new member is welcomed.
    Drop("Ann Lee <ann@example.org>", "Re: Please confirm  (QVN-ID:" + id.toUtf8() + ")");
    RunOnce();
    EXPECT_EQ(Scalar("SELECT count(*) FROM qvn_opts"), "0");
    // Membership is a row in qvn_link that ties a person to a group. The request named no group,
    // and the member ends up in General.
    EXPECT_EQ(Rows("SELECT m.FirstName, g.\"Group\" FROM qvn_main m JOIN qvn_link l ON l.UserID = m.\"Index\" "
                   "JOIN qvn_grps g ON g.\"Index\" = l.GroupID WHERE m.Email = 'ann@example.org'"),
              QStringList({"Ann|General"}));
    mails = Received();
    // The confirmation request from the first run is still counted, so the two new mails are at
    // positions 1 and 2.
    ASSERT_EQ(mails.size(), 3) << DebugLog().toStdString();
    EXPECT_TRUE(mails[1].contains("Welcome to General, Ann.")) << mails[1].toStdString();
    EXPECT_TRUE(mails[2].contains("\"subject\": \"Subscribed\"")) << mails[2].toStdString();
    // Confirmation sent, added, joined the group, welcomed.
    EXPECT_EQ(History("ann@example.org"), QStringList({"7000", "9001", "3003", "3004"}));

    // A personalized mailing from the send folder, a member's post, an auto-responder reply, a web form, and a
    // remote command with the right and with a wrong password.
    ASSERT_TRUE(SaveQVNMessageFile(Path("list/send/News [General].qvn"), "March news", "Dear %FIRSTNAME%, hello.",
                                   "Dear %FIRSTNAME%, hello.", false));
    // Five mails and one message file wait for the same run, so the program has to tell a post, a
    // question, a form and two commands apart.
    Drop("Ann Lee <ann@example.org>", "[General] Meeting on Friday", "Bring cake.");
    Drop("cy@example.org", "What are your prices?");
    // The form comes from a third address. The person to subscribe is read from the body, so the
    // confirmation request must go to Bob, not to the sender.
    Drop("forms@example.org", "Web form", "E-mail: bob@example.org\r\nFirst Name: Bob\r\nGroup: General");
    Drop("boss@example.org", "CreateGroup Board PW:letmein");
    Drop("boss@example.org", "CreateGroup Secret PW:guessed");
    RunOnce();
    mails = Received().mid(3);
    // Finds a mail by its text, since the order in which this run sends its mails is not checked.
    // When none matches, the result is empty and the check that uses it fails.
    const auto mailWith = [&mails](const QString& text) {
        for (const QString& mail : mails)
            if (mail.contains(text))
                return mail.toStdString();
        return std::string();
    };
    EXPECT_THAT(mailWith("\"subject\": \"March news\""), testing::HasSubstr("Dear Ann, hello."));
    EXPECT_THAT(servers->Envelopes().join('\n').toStdString(), testing::HasSubstr("ann@example.org"));
    EXPECT_THAT(mailWith("Meeting on Friday"), testing::HasSubstr("Bring cake."));
    EXPECT_THAT(mailWith("\"subject\": \"Our prices\""), testing::HasSubstr("\"to\": \"cy@example.org\""));
    const std::string bobRequest = mailWith("\"to\": \"Bob <bob@example.org>\"");
    EXPECT_THAT(bobRequest, testing::HasSubstr("Reply to this message to join, Bob."));
    EXPECT_THAT(mailWith("Success: CreateGroup Board"), testing::HasSubstr("\"to\": \"boss@example.org\""));
    const std::string refused = mailWith("ERROR: CreateGroup Secret");
    EXPECT_THAT(refused, testing::HasSubstr("is not the correct password"));
    EXPECT_EQ(Rows("SELECT \"Group\" FROM qvn_grps ORDER BY \"Group\""), QStringList({"Board", "General"}));
    EXPECT_EQ(History("cy@example.org"), QStringList({"3009"}));            // auto-responder reply
    EXPECT_EQ(History("bob@example.org"), QStringList({"7000"}));           // confirmation requested
    // The codes also show that the two commands were handled in the order in which they were
    // dropped.
    EXPECT_EQ(History("boss@example.org"), QStringList({"1006", "-117"}));  // command done, command refused
    // Skips the four codes recorded while Ann joined, which were checked above.
    EXPECT_EQ(History("ann@example.org").mid(4), QStringList({"6005"}));    // the mailing
    // Ann's own history has no entry for her post, so it is looked up by its text. The leading %
    // allows for anything before the subject, such as the group in brackets.
    EXPECT_EQ(Scalar("SELECT count(*) FROM qvn_hist WHERE HistoryCode = 5004 AND Detail LIKE '%Meeting on Friday'"),
              "1");  // the post forwarded
    // The history keeps the wrong password out of its text.
    EXPECT_EQ(Scalar("SELECT count(*) FROM qvn_hist WHERE Detail LIKE '%guessed%'"), "0");

    // Bob confirms what the web form asked for, and Ann leaves.
    const QString bobId =
        QRegularExpression("QVN-ID:(\\d+)")
            .match(QJsonDocument::fromJson(QByteArray::fromStdString(bobRequest))["subject"].toString())
            .captured(1);
    Drop("bob@example.org", "Re: Please confirm  (QVN-ID:" + bobId.toUtf8() + ")");
    Drop("Ann Lee <ann@example.org>", "unsubscribe");
    RunOnce();
    EXPECT_EQ(Rows("SELECT Email FROM qvn_main WHERE Email LIKE '%example.org' ORDER BY Email"),
              QStringList({"bob@example.org"}));
    EXPECT_EQ(History("ann@example.org").last(), "11002");  // unsubscribed
    // A removed address is kept in qvn_rmvd with the reason: 0 for Ann, who left by herself, and 1
    // for Bob after his bounce below.
    EXPECT_EQ(Rows("SELECT Email, WasBounce FROM qvn_rmvd WHERE Email LIKE '%@example.org'"),
              QStringList({"ann@example.org|0"}));
    mails = Received();
    EXPECT_THAT(mails.last().toStdString(), testing::HasSubstr("You have left the list."));

    // A bounce of a mailing to Bob removes him.
    Drop("MAILER-DAEMON@example.org", "Undelivered Mail Returned to Sender",
         "--b\r\nContent-Type: text/plain\r\n\r\nThe mail could not be delivered.\r\n"
         "--b\r\nContent-Type: message/delivery-status\r\n\r\nReporting-MTA: dns; mx.example.org\r\n\r\n"
         "Final-Recipient: rfc822; bob@example.org\r\nAction: failed\r\nStatus: 5.1.1\r\n--b--",
         "MIME-Version: 1.0\r\nContent-Type: multipart/report; report-type=delivery-status; boundary=\"b\"\r\n");
    // Bob's address stands only in the Final-Recipient field of the report, so the program must
    // read it from there and not from the sender. Status 5.1.1 belongs to the permanent failures;
    // those that may pass begin with 4.
    RunOnce();
    EXPECT_EQ(Scalar("SELECT count(*) FROM qvn_main WHERE Email = 'bob@example.org'"), "0");
    // The first four codes are those of a confirmed subscription, the same as Ann's; the last two
    // come from the bounce.
    EXPECT_EQ(History("bob@example.org"), QStringList({"7000", "9001", "3003", "3004", "2000", "2003"}));
    EXPECT_EQ(Rows("SELECT Email, WasBounce FROM qvn_rmvd WHERE Email LIKE '%@example.org' ORDER BY Email"),
              QStringList({"ann@example.org|0", "bob@example.org|1"}));

    // The passwords written in the clear are scrambled now.
    const QByteArray settings = ReadFile(DataFolder() + "Accounts.ini") + ReadFile(DataFolder() + "Settings.ini");
    EXPECT_FALSE(settings.contains("secret") || settings.contains("letmein")) << settings.toStdString();
}

}  // namespace

namespace {

TEST_F(ListByItself, FilesInTheWatchedFolderAreImported)
{
    const QByteArray bom = "\xEF\xBB\xBF";
    // Covers quoted values, a bad address, an empty line and a row that is too short. In Eve's row
    // a doubled quote stands for one quote, and the comma in "Stone, Jr" does not end the value.
    WriteFile(Path("list/import/members.csv"), bom + "E-mail,First Name,Last Name\r\n"
                                                     "dan@example.org,Dan,Hill\r\n"
                                                     "\"eve@example.org\",\"Eve \"\"Evie\"\"\",\"Stone, Jr\"\r\n"
                                                     "not an address,Nobody,Here\r\n"
                                                     "\r\n"
                                                     "fay@example.org,Fay\r\n");
    WriteFile(Path("list/import/addresses.txt"),
              bom + "gus@example.org\r\n\"Hal Bell\" <hal@example.org>\r\nno-at-sign.example.org\r\n");
    ASSERT_TRUE(RunToEnd(kRun)) << DebugLog().toStdString();
    // Missing values come out empty: Fay has no last name, and Gus, from the plain address list,
    // has no name at all. Neither file names a group, so all five join General.
    EXPECT_EQ(
        Rows("SELECT m.Email, m.FirstName, m.LastName, g.\"Group\" FROM qvn_main m "
             "JOIN qvn_link l ON l.UserID = m.\"Index\" JOIN qvn_grps g ON g.\"Index\" = l.GroupID "
             "WHERE m.Email LIKE '%@example.org' ORDER BY m.Email"),
        QStringList({"dan@example.org|Dan|Hill|General", "eve@example.org|Eve \"Evie\"|Stone, Jr|General",
                     "fay@example.org|Fay||General", "gus@example.org|||General", "hal@example.org|Hal|Bell|General"}));
    // The bad rows are listed as processing errors and in the history, and the files end in "Done".
    EXPECT_EQ(Rows("SELECT Email FROM qvn_errs ORDER BY Email"),
              QStringList({"no-at-sign.example.org", "not an address"}));
    // Three members from the CSV file and two from the text file.
    EXPECT_EQ(Scalar("SELECT count(*) FROM qvn_hist WHERE HistoryCode = 9001 AND Email LIKE '%@example.org'"), "5");
    EXPECT_EQ(QDir(Path("list/import/Done")).entryList(QDir::Files), QStringList({"addresses.txt", "members.csv"}));
    // Only files are listed, so the folder "Done" itself doesn't show up here.
    EXPECT_EQ(QDir(Path("list/import")).entryList(QDir::Files), QStringList());
}

}  // namespace

namespace {

/// Waits while the program runs until the condition holds.
bool WaitWhileRunning(QProcess& program, const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the limits, so a wait succeeds when its goal is reached, even
    // if the program has ended by then.
    while (!condition()) {
        if (timer.elapsed() > kStartTimeoutMs || program.state() == QProcess::NotRunning)
            return false;
        // The pause is short so that the kill follows closely on the moment waited for; after a
        // long one the program might have finished its work.
        QThread::msleep(20);
    }
    return true;
}

// Kills the program after at least five of the 40 requests are handled. The others have to be
// still in the mailbox for the second run.
TEST_F(ListByItself, AKillDuringRetrievalLosesNoRequest)
{
    constexpr int kRequests = 40;
    for (int i = 0; i < kRequests; ++i)
        Drop("member" + QByteArray::number(i) + "@example.org", "subscribe");
    Start(kRun);
    ASSERT_TRUE(WaitWhileRunning(m_program, [this] { return DebugLog().count("[ProcessSubscribe] End") >= 5; }))
        << DebugLog().toStdString();
    m_program.kill();
    // The killed program must be gone before its requests are counted and the next run starts on
    // the same database.
    ASSERT_TRUE(m_program.waitForFinished());
    const int handled = Scalar("SELECT count(*) FROM qvn_opts").toInt();
    EXPECT_LT(handled, kRequests) << "the kill came too late to show anything";

    RunOnce();
    EXPECT_EQ(Scalar("SELECT count(*) FROM qvn_opts"), QString::number(kRequests));
    // Both counts are needed: with one request lost and another stored twice there would still be
    // 40 rows, but only 39 addresses.
    EXPECT_EQ(Scalar("SELECT count(DISTINCT Email) FROM qvn_opts"), QString::number(kRequests));
}

TEST_F(ListByItself, AKillDuringAnImportLeavesTrueCountsAndTheSecondImportCompletesIt)
{
    // Large enough for the kill to fall in the middle of the import.
    constexpr int kMembers = 20'000;
    QByteArray csv = "E-mail,First Name\r\n";
    for (int i = 0; i < kMembers; ++i)
        csv += "m" + QByteArray::number(i) + "@example.org,M" + QByteArray::number(i) + "\r\n";
    WriteFile(Path("list/import/big.csv"), csv);
    // The test reads the database from its own process, so it sees only members that the program
    // has committed.
    const auto members = [this] {
        return Scalar("SELECT count(*) FROM qvn_main WHERE Email LIKE 'm%@example.org'").toInt();
    };
    // Sets the count stored with the group beside the number of its membership rows. With 500
    // members and a true count this reads "500 of 500"; a kill between the two writes, had they
    // been committed apart, would show two different numbers.
    const auto counted = [this] {
        return Scalar("SELECT MemberCount FROM qvn_grps WHERE \"Group\" = 'General'") + " of " +
               Scalar("SELECT count(*) FROM qvn_link l JOIN qvn_grps g ON g.\"Index\" = l.GroupID WHERE g.\"Group\" = "
                      "'General'");
    };
    Start({"/C", "/AUTOCLOSE"});
    ASSERT_TRUE(WaitWhileRunning(m_program, [&] { return members() > 0; }));
    m_program.kill();
    ASSERT_TRUE(m_program.waitForFinished());
    const int first = members();
    EXPECT_LT(first, kMembers) << "the kill came too late to show anything";
    // What was committed holds together: the group's count, its memberships and the history agree.
    EXPECT_EQ(counted(), QString("%1 of %1").arg(first));
    // Each committed member has one entry for being added, so a member without history, or history
    // without a member, shows up as a difference.
    EXPECT_EQ(Scalar("SELECT count(*) FROM qvn_hist WHERE HistoryCode = 9001 AND Email LIKE 'm%@example.org'").toInt(),
              first);

    // The file waits in "Done"; put back, it completes the list.
    ASSERT_TRUE(QFile::rename(Path("list/import/Done/big.csv"), Path("list/import/big.csv")));
    // The second run reads the whole file again, with the rows that are members already. These
    // must be neither added nor counted twice, so the total, the group's count and the number of
    // different addresses all have to be 20,000.
    ASSERT_TRUE(RunToEnd({"/C", "/AUTOCLOSE"}, 50'000));
    EXPECT_EQ(members(), kMembers);
    EXPECT_EQ(counted(), QString("%1 of %1").arg(kMembers));
    EXPECT_EQ(Scalar("SELECT count(DISTINCT Email) FROM qvn_main WHERE Email LIKE 'm%@example.org'").toInt(), kMembers);
}

}  // namespace
