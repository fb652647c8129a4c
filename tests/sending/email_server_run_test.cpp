/*
 * Drives TEmailServerRun, which delivers directly or through a relay and can also validate
 * domains, against name and mail servers on this machine. The fixture starts the servers and
 * points MailNetwork at them; a test then fills the send list, configures a run and waits for it
 * to finish. Settings go in before recipients and recipients before the message, and the engine's
 * port is set before Start where a test has its own server. The run reports to a recording host
 * and a view, whose callbacks can act on it midway. Results are read from the table, the host's
 * log and counters, and the servers.
 */
#include "compose/personalization.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/settings_folder.h"
#include "net/mail_network.h"
#include "platform/events.h"
#include "sending/email_server_run.h"
#include "sending/recipient_table.h"
#include "store/table.h"
#include "tests/sending/fake_smtp_server.h"
#include "tests/support/list_test.h"
#include "tests/support/mail_servers.h"

#include <QFileInfo>
#include <QUdpSocket>

using namespace std::chrono_literals;

namespace {
// Stands where the application would: it keeps the log lines and answers the countdown between
// messages from a list. Answers are used up in order, and 0, which lets the run go on, is given
// when none are left.
class RecordingHost : public TEmailServerRunHost {
public:
    void AddToSendLog(const QString& text, bool) override { Log.append(text); }
    int DelaySendingOfNextMessage(int) override
    {
        ++Delays;
        return DelayAnswers.isEmpty() ? 0 : DelayAnswers.takeFirst();
    }
    // Matches the start of a line only, so a check can name the address and the error without the
    // text after them.
    int LogCount(const QString& start) const
    {
        return static_cast<int>(
            std::count_if(Log.begin(), Log.end(), [&](const QString& line) { return line.startsWith(start); }));
    }

    QStringList Log;
    QList<int> DelayAnswers;
    int Delays = 0;
};

/// Calls back on every change of a row, so that a test can act in the middle of a run.
class WatchingView : public TEmailServerRunView {
public:
    // Called from inside the run; a test that sets no callback gets no action.
    void RowChanged(int row) override
    {
        if (OnRow)
            OnRow(row);
    }
    void ProgressChanged(const TEmailServerRunProgress& progress) override { Shown = progress; }
    std::function<void(int)> OnRow;
    TEmailServerRunProgress Shown;  ///< The figures last shown.
};

// The defaults let a test give just an address. The pointers are not owned and here point at
// string literals.
struct Recipient {
    const char* Email;
    const char* Name = "";
    const char* Fields = "";
};

class EmailServerRunTest : public ListTest {
protected:
    // The servers must be up first, since their ports are known only then. A failed ASSERT here
    // keeps GoogleTest from running the test body.
    void SetUp() override
    {
        servers = std::make_unique<MailServers>(Path("servers"), MailServerSet{.Sink = true, .Dns = true});
        ASSERT_EQ(servers->Error(), "");
        MailNetwork& network = Instance<MailNetwork>();
        network.DnsServer = "127.0.0.1";
        network.DnsPort = servers->DnsPort;
        // Direct delivery normally goes to the standard SMTP port of an exchanger; this sends it
        // to the sink instead.
        network.DirectDeliveryPort = servers->SinkPort;
    }

    // Fills the table through a cursor of its own, one Append and Post a row. Status 0 and batch 0
    // make each row pending and free to be taken.
    void MakeTable(std::initializer_list<Recipient> recipients)
    {
        ASSERT_FALSE(CreateOrLoadSendMailTable({}).isEmpty());
        const std::unique_ptr<Table> rows = OpenSendListCursor();
        for (const Recipient& recipient : recipients) {
            rows->Append();
            rows->Set(SendList::Email, recipient.Email);
            rows->Set(SendList::FullName, recipient.Name);
            rows->Set(SendList::PersonalizedFields, recipient.Fields);
            rows->Set(SendList::SendStatus, 0);
            rows->Set(SendList::BatchID, 0);
            rows->Post();
        }
    }

    /// "address status" for every row, in order.
    QStringList Statuses()
    {
        QStringList lines;
        const std::unique_ptr<Table> rows = OpenSendListCursor();
        // A batch number that is not 0 adds a word to the line, so each comparison with the plain
        // form also proves that no row was left in a batch.
        for (rows->First(); !rows->Eof(); rows->Next())
            lines.append(rows->Get(SendList::Email) + ' ' + QString::number(rows->Get(SendList::SendStatus)) +
                         (rows->Get(SendList::BatchID) != 0 ? " batch" : ""));
        return lines;
    }

    // Gives a run ready for Start. A sender is filled in only when the test names none, and
    // TaskMode is switched on whatever the caller passed. The run works with the fixture's host
    // and view, so it must not outlive them.
    std::unique_ptr<TEmailServerRun> MakeRun(TEmailServerRunSettings settings, TEmailServerRecipients recipients = {},
                                             const QString& body = "Hello")
    {
        auto run = std::make_unique<TEmailServerRun>(host, &view);
        if (settings.Sender.IsEmpty())
            settings.Sender = MakeSmtpAddress("list@example.org", "The List");
        run->InitializeSettings(settings);
        recipients.TaskMode = true;
        run->SetRecipients(recipients);
        run->SetMessage(MakePlainVtMessage("Test", body), {}, false);
        return run;
    }

    // Start returns before the work is done, so this waits for Done. The limit turns a run that
    // hangs into a failure.
    void RunToEnd(TEmailServerRun& run, std::chrono::milliseconds limit = 30s)
    {
        run.Start();
        ASSERT_TRUE(WaitUntil([&] { return run.Done(); }, limit));
    }

    std::unique_ptr<MailServers> servers;
    RecordingHost host;
    WatchingView view;
};

TEST_F(EmailServerRunTest, DeliversDirectlyOnSeveralConnectionsAtOnce)
{
    // The first exchanger of fallback.test refuses connections. With this retry on, the run would
    // stay with that exchanger and the row would fail.
    Instance<TDebugSettings>().SMTPServerConnectRetry = false;
    MakeTable({{"a@example.test"},
               {"b@example.test"},
               {"c@example.test"},
               {"d@example.test"},
               {"e@example.test"},
               {"bob@fallback.test"},
               {"x@missing.test"}});
    const auto run = MakeRun({.Direct = true, .Connections = 3, .ConnectTimeOut = 20, .SendTimeOut = 20});
    int connectedAtOnce = 0;
    // At each row change it counts the rows being sent and keeps the highest number seen. It reads
    // the run while that is working, so the run must exist before Start.
    view.OnRow = [&](int) {
        int connected = 0;
        for (const TEmailServerRunRow& row : run->Rows())
            connected += row.Status == "Sending Message";
        connectedAtOnce = std::max(connectedAtOnce, connected);
    };
    RunToEnd(*run);
    EXPECT_TRUE(run->Result());
    EXPECT_EQ(Statuses(), (QStringList{"a@example.test 5", "b@example.test 5", "c@example.test 5", "d@example.test 5",
                                       "e@example.test 5", "bob@fallback.test 5", "x@missing.test 9"}));
    // Asks for two, not the three allowed, because how far the sessions overlap depends on timing.
    EXPECT_GE(connectedAtOnce, 2);
    EXPECT_EQ(run->Successes(), 6);
    EXPECT_EQ(run->Failures(), 1);
    EXPECT_EQ(host.AttemptedCount, 7);
    EXPECT_EQ(host.SuccessCount, 6);
    EXPECT_EQ(host.FailureCount, 1);
    // The primary of fallback.test refuses; its second exchanger takes the message.
    bool viaSecond = false;
    for (const QString& line : servers->SinkLog())
        viaSecond |= line.startsWith("127.0.0.2 list@example.org bob@fallback.test ");
    EXPECT_TRUE(viaSecond) << servers->SinkLog().join('\n').toStdString();
    // The unknown domain is logged once, so the failure was not reported again by a retry.
    EXPECT_EQ(host.LogCount("Mail Delivery Error for x@missing.test: Name or service not known"), 1);
    // Whatever the window's pace let through during the run, it ends on the exact counts.
    EXPECT_EQ(view.Shown.ProgressText, "100% (7 of 7)");
    // 6 of 7 is 85.7 percent, shown rounded as 86.
    EXPECT_EQ(view.Shown.SuccessRate, "86% (1 failures)");
}

// Sends to a domain whose first exchanger refuses. Without the connect retry the next exchanger is
// tried and the row is sent; with it the refusing one is tried again and the row fails, even
// though the exchanger retry is on. With both off nothing else is tried.
TEST_F(EmailServerRunTest, RetryRulesDecideBetweenTheSameAndTheNextExchanger)
{
    const struct {
        bool connectRetry;
        bool mxRetry;
        int status;
    } cases[] = {{false, true, 5}, {true, true, 9}, {false, false, 9}};
    for (const auto& [connectRetry, mxRetry, status] : cases) {
        Instance<TDebugSettings>().SMTPServerConnectRetry = connectRetry;
        Instance<TDebugSettings>().SMTPServerMXRetry = mxRetry;
        // The host is shared by all cases, so lines of an earlier case would spoil the count of
        // one.
        host.Log.clear();
        MakeTable({{"bob@fallback.test"}});
        const auto run = MakeRun({.Direct = true, .ConnectTimeOut = 20, .SendTimeOut = 20});
        RunToEnd(*run);
        EXPECT_EQ(Statuses(), QStringList{"bob@fallback.test " + QString::number(status)}) << connectRetry << mxRetry;
        if (status == 9) {
            EXPECT_EQ(host.LogCount("Mail Delivery Error for bob@fallback.test: Connection refused"), 1);
        }
        // Closes this case's table so that the next one can make its own.
        CloseSendMailTable(true);
    }
}

// The server accepts the connection but never greets, so only the timeout can end the session.
// Each row must fail by itself and the next one must still get its turn.
TEST_F(EmailServerRunTest, ARowThatHearsNothingTimesOutAndTheRunGoesOn)
{
    FakeSmtpServer silent(FakeSmtpServer::OnQuit::Reply, FakeSmtpServer::Greeting::Silent);
    MakeTable({{"a@example.org"}, {"b@example.org"}});
    const auto run = MakeRun({.RelayHost = "127.0.0.1", .ConnectTimeOut = 1, .SendTimeOut = 1});
    run->Engine().Port = QString::number(silent.Port());
    RunToEnd(*run, 20s);
    // No row succeeded, so the result is False; a run where only some rows fail still gives True.
    EXPECT_FALSE(run->Result());
    EXPECT_EQ(Statuses(), (QStringList{"a@example.org 9", "b@example.org 9"}));
    EXPECT_EQ(host.LogCount("Delivery Error for a@example.org: Connection timed out"), 1);
    // The second row gets a new connection; the one that timed out is not used again.
    EXPECT_EQ(silent.Connections, 2);
}

// Once the server has accepted the message data, the row is sent for good. A lost or missing
// answer to QUIT must not turn it into a failure, because a retry would deliver a second copy.
TEST_F(EmailServerRunTest, AMessageTheServerAcceptedCountsOnceWhateverHappensToQuit)
{
    // Directly delivered, where a failure would be retried: the exchanger of example.test is this server.
    for (const auto onQuit : {FakeSmtpServer::OnQuit::Drop, FakeSmtpServer::OnQuit::Silent}) {
        FakeSmtpServer server(onQuit);
        Instance<MailNetwork>().DirectDeliveryPort = server.Port();
        // Assigns to the same object, which clears the log and counters while the next run can
        // still be built on it.
        host = RecordingHost();
        MakeTable({{"a@example.test"}, {"b@example.test"}});
        const auto run = MakeRun({.Direct = true, .ConnectTimeOut = 1, .SendTimeOut = 1});
        RunToEnd(*run, 20s);
        EXPECT_TRUE(run->Result());
        EXPECT_EQ(Statuses(), (QStringList{"a@example.test 5", "b@example.test 5"}));
        // Two messages for two rows: none was sent again.
        EXPECT_EQ(server.Messages.size(), 2);
        EXPECT_EQ(run->Processed(), 2);
        EXPECT_EQ(host.SuccessCount, 2);
        EXPECT_EQ(host.FailureCount, 0);
        EXPECT_EQ(host.LogCount("Delivery Error"), 0);
        CloseSendMailTable(true);
    }
}

// With three connections the first three rows are already taken when the pause comes. They finish,
// and the other three stay at 0 because nobody new is taken.
TEST_F(EmailServerRunTest, APauseLetsLiveSessionsFinishAndTakesNobodyNew)
{
    MakeTable({{"a@example.test"},
               {"b@example.test"},
               {"c@example.test"},
               {"d@example.test"},
               {"e@example.test"},
               {"f@example.test"}});
    const auto run = MakeRun({.Direct = true, .Connections = 3, .ConnectTimeOut = 20, .SendTimeOut = 20});
    view.OnRow = [&](int row) {
        // Acts as soon as any row is being sent. value() gives an empty row for an index out of
        // range, so the comparison is then just false.
        if (run->Rows().value(row).Status == "Sending Message")
            host.SetSendCancelled(1);
    };
    RunToEnd(*run);
    EXPECT_TRUE(run->Result());
    EXPECT_EQ(Statuses(), (QStringList{"a@example.test 5", "b@example.test 5", "c@example.test 5", "d@example.test 0",
                                       "e@example.test 0", "f@example.test 0"}));
    EXPECT_EQ(host.AttemptedCount, 3);
}

// The countdown comes after the next row has been taken. The first message needs none; the one
// before b answers 111, so b goes back to 0 and neither b nor c is sent.
TEST_F(EmailServerRunTest, APauseInTheCountdownPutsTheRowTakenBackToWaiting)
{
    Instance<TSendingSettings>().StaggerDelay = 1;
    host.DelayAnswers = {111};
    MakeTable({{"a@example.test"}, {"b@example.test"}, {"c@example.test"}});
    const auto run = MakeRun({.Direct = true, .ConnectTimeOut = 20, .SendTimeOut = 20});
    RunToEnd(*run);
    EXPECT_EQ(host.Delays, 1);
    EXPECT_EQ(Statuses(), (QStringList{"a@example.test 5", "b@example.test 0", "c@example.test 0"}));
    EXPECT_EQ(host.AttemptedCount, 1);
    // The row put back is taken off the count again, leaving only the one that was sent.
    EXPECT_EQ(run->TakenCount(), 1);
}

// The list is split at commas and may hold a whole address or a pattern: the second entry covers
// every address at nomx.test. Skipped rows count as attempted and failed, so the totals are 3 and
// 2 while the server sees one message.
TEST_F(EmailServerRunTest, ARowOnTheNoSendListIsMarkedFailedOnce)
{
    MakeTable({{"skip@example.test"}, {"a@example.test"}, {"other@nomx.test"}});
    const auto run = MakeRun({.Direct = true, .ConnectTimeOut = 20, .SendTimeOut = 20},
                             {.ExclusionList = "skip@example.test,*@nomx.test"});
    RunToEnd(*run);
    EXPECT_EQ(Statuses(), (QStringList{"skip@example.test 9", "a@example.test 5", "other@nomx.test 9"}));
    EXPECT_EQ(host.LogCount("Skipping address from no send list: skip@example.test"), 1);
    EXPECT_EQ(host.LogCount("Skipping address from no send list: other@nomx.test"), 1);
    EXPECT_EQ(host.AttemptedCount, 3);
    EXPECT_EQ(host.FailureCount, 2);
    EXPECT_EQ(servers->SinkLog().size(), 1);
}

// Sends two rows with the same address, so the values must come from the row and not be looked up
// by address. The names hold a line break, a letter outside ASCII and a comma, each of which needs
// its own treatment in a header.
TEST_F(EmailServerRunTest, EachMessageCarriesTheValuesOfItsOwnRowInSafeHeaders)
{
    TDatabaseSettings& database = Instance<TDatabaseSettings>();
    // Both rows have one address; these settings let the second be kept and sent too.
    database.AllowDuplicateEmailAddresses = true;
    database.SendToDuplicateEmailAddresses = true;
    FakeSmtpServer server;
    MakeTable({{"ann@example.org", "Zoë Ann\r\nBcc: victim", "FIRSTNAME=Ann"},
               {"ann@example.org", "Lee, Bea", "FIRSTNAME=Bea"}});
    // The placeholder and the stored field name differ in case and must still match.
    const QString body = "Hello %FirstName%";
    QStringList tokens;
    GetPersonalizationFieldsUsedInMessage(body, tokens);
    // Built step by step instead of through MakeRun, because the character set goes in before the
    // settings and the personalization between recipients and message.
    auto run = std::make_unique<TEmailServerRun>(host, &view);
    run->Engine().CharSet = "utf-8";
    run->InitializeSettings({.RelayHost = "127.0.0.1",
                             .Sender = MakeSmtpAddress("list@example.org", "Liste Süd"),
                             .ConnectTimeOut = 20,
                             .SendTimeOut = 20});
    run->Engine().Port = QString::number(server.Port());
    run->SetRecipients({.TaskMode = true});
    run->SetPersonalization({.Tokens = tokens});
    run->SetMessage(MakePlainVtMessage("Für %FirstName%", body), {}, true);
    RunToEnd(*run);
    ASSERT_EQ(server.Messages.size(), 2);
    EXPECT_EQ(server.Envelopes, (QStringList{"list@example.org ann@example.org", "list@example.org ann@example.org"}));
    const QString first = server.Messages[0];
    const QString second = server.Messages[1];
    // The blank line ends the headers, so this finds the greeting at the very start of the body.
    EXPECT_TRUE(first.contains("\r\n\r\nHello Ann\r\n")) << first.toStdString();
    EXPECT_TRUE(second.contains("\r\n\r\nHello Bea\r\n")) << second.toStdString();
    // The name alone is encoded; the address stays readable, and the injected line stays inside the name.
    EXPECT_TRUE(first.contains("\r\nTo: =?utf-8?Q?")) << first.toStdString();
    EXPECT_TRUE(first.contains("?= <ann@example.org>\r\n")) << first.toStdString();
    // A break left in the name would make a header line of its own; this is the start such a line
    // would have.
    EXPECT_FALSE(first.contains("\r\nBcc:")) << first.toStdString();
    // A bare comma separates addresses in a To header. Quotes keep this name in one piece, and
    // being plain ASCII it is not encoded.
    EXPECT_TRUE(second.contains("\r\nTo: \"Lee, Bea\" <ann@example.org>\r\n")) << second.toStdString();
    EXPECT_TRUE(first.startsWith("From: =?utf-8?Q?Liste")) << first.toStdString();
    EXPECT_TRUE(first.contains("?= <list@example.org>\r\n")) << first.toStdString();
    EXPECT_TRUE(second.contains("\r\nSubject: =?utf-8?Q?F")) << second.toStdString();
}

// Seven rows at three a message give envelopes of 3, 3 and 1, in table order; the last one goes
// out although it is not full.
TEST_F(EmailServerRunTest, SeveralRecipientsShareOneMessageWithoutThePlaceholder)
{
    FakeSmtpServer server;
    MakeTable({{"a@example.org"},
               {"b@example.org"},
               {"c@example.org"},
               {"d@example.org"},
               {"e@example.org"},
               {"f@example.org"},
               {"g@example.org"}});
    const auto run = MakeRun({.RelayHost = "127.0.0.1", .ConnectTimeOut = 20, .SendTimeOut = 20},
                             {.RecipientsPerMessage = 3, .RecipientPosition = 2});
    run->Engine().Port = QString::number(server.Port());
    RunToEnd(*run);
    EXPECT_EQ(server.Envelopes, (QStringList{"list@example.org a@example.org,b@example.org,c@example.org",
                                             "list@example.org d@example.org,e@example.org,f@example.org",
                                             "list@example.org g@example.org"}));
    EXPECT_EQ(Statuses().filter(" 5").size(), 7);
    // Successes count recipients, not messages: 7 from three messages.
    EXPECT_EQ(host.SuccessCount, 7);
}

// With this setting the session stays open after a message and the next row uses it, so three
// messages need one connection.
TEST_F(EmailServerRunTest, AKeptRelayConnectionCarriesTheNextMessage)
{
    Instance<TSendingSettings>().PersistentMultiSMTPSend = true;
    FakeSmtpServer server;
    MakeTable({{"a@example.org"}, {"b@example.org"}, {"c@example.org"}});
    const auto run = MakeRun({.RelayHost = "127.0.0.1", .ConnectTimeOut = 20, .SendTimeOut = 20});
    run->Engine().Port = QString::number(server.Port());
    RunToEnd(*run);
    EXPECT_EQ(Statuses(), (QStringList{"a@example.org 5", "b@example.org 5", "c@example.org 5"}));
    EXPECT_EQ(server.Messages.size(), 3);
    EXPECT_EQ(server.Connections, 1);
}

TEST_F(EmailServerRunTest, DomainChecksUseTheCachesAndSettleEachRowOnce)
{
    WriteFile(GetSettingsFilePath("ValidateValidDomains.txt"), "Example.test\nOther.test\n");
    MakeTable({{"a@example.test"}, {"b@example.test"}, {"c@nomx.test"}, {"d@missing.test"}});
    auto run = std::make_unique<TEmailServerRun>(host, &view);
    run->SetValidationMode(true);
    run->SetValidateMethod(0);
    run->InitializeSettings({.Direct = true, .Sender = MakeSmtpAddress("list@example.org"), .ConnectTimeOut = 20});
    run->SetRecipients({.TaskMode = true});
    run->SetMessage(MakePlainVtMessage("", ""), {}, false);
    // The prompt appears during the run, so its answer has to be scripted before RunToEnd.
    prompts.Expect("3 (75%) addresses were validated", Answer::Yes);
    RunToEnd(*run);
    EXPECT_TRUE(run->Result());
    EXPECT_EQ(run->Successes(), 3);
    EXPECT_EQ(run->Failures(), 1);
    // Two rows share the domain, so the line appears twice. The match ignores case: the list has a
    // capital letter and the addresses do not.
    EXPECT_EQ(host.LogCount("Skipping domain that is already confirmed: Example.test"), 2);
    // Validation changes no delivery status.
    EXPECT_EQ(Statuses(), (QStringList{"a@example.test 0", "b@example.test 0", "c@nomx.test 0", "d@missing.test 0"}));
    // The newly confirmed domain is added with a capital first letter and in alphabetical place;
    // the failed one is not added.
    EXPECT_EQ(ReadFile(GetSettingsFilePath("ValidateValidDomains.txt")), "Example.test\nNomx.test\nOther.test\n");
}

// No answer from a name server says nothing about a domain. The rows must be counted as unchecked,
// neither valid nor invalid, and the user told that the check itself did not work.
TEST_F(EmailServerRunTest, AValidationThatReachesNoNameServerSaysTheAddressesCouldNotBeChecked)
{
    // Offline: the name server's port is closed.
    QUdpSocket closed;
    // Port 0 lets the system pick a free port. Its number must be read before close, which resets
    // it; after that nothing listens there.
    ASSERT_TRUE(closed.bind(QHostAddress::LocalHost, 0));
    Instance<MailNetwork>().DnsPort = closed.localPort();
    closed.close();
    MakeTable({{"a@example.test"}, {"b@other.test"}});
    auto run = std::make_unique<TEmailServerRun>(host, &view);
    run->SetValidationMode(true);
    run->SetValidateMethod(0);
    run->InitializeSettings({.Direct = true, .Sender = MakeSmtpAddress("list@example.org"), .ConnectTimeOut = 20});
    run->SetRecipients({.TaskMode = true});
    run->SetMessage(MakePlainVtMessage("", ""), {}, false);
    prompts.Expect("None of the 2 addresses could be checked: no name server or mail server answered.  Check your "
                   "Internet connection and try again.");
    RunToEnd(*run, 60s);
    EXPECT_FALSE(run->Result());
    EXPECT_EQ(run->Successes(), 0);
    EXPECT_EQ(run->Failures(), 0);
    // Both rows land here, so successes, failures and unchecked still add up to the 2 rows.
    EXPECT_EQ(run->Unchecked(), 2);
    // Neither domain is taken for one that does not exist.
    const QString invalid = GetSettingsFilePath("ValidateInvalidDomains.txt");
    // The file may be absent or empty; either way no domain was recorded as invalid, which could
    // mislead later validations.
    EXPECT_TRUE(!QFileInfo::exists(invalid) || ReadFile(invalid).isEmpty());
}
}  // namespace
