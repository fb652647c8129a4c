/*
 * Runs the delivery engine against local mail servers or scripted objects, then compares the send
 * list, the engine's counters and what the servers recorded. A typical test adds recipients, calls
 * Prepare with the number of rows in the list and only then calls Batch_SendMessages. In the list
 * a row reads 0 while it is pending, 5 once sent and 9 once failed. Observers and senders are put
 * in place before the run; they are called from inside it and can stop it through the shared
 * ProcessingState.
 */
#include "foundation/settings/sending_settings.h"
#include "foundation/settings_folder.h"
#include "sending/bulk_sender.h"
#include "sending/delivery_settings.h"
#include "sending/sending_limits.h"
#include "tests/sending/delivery_fixture.h"

#include <QFile>

namespace {

// Counts envelope lines, not occurrences. A line is the sender, a space and the recipients joined
// by commas, so everything after the first space is split and compared as whole addresses; a
// longer address that merely contains this one does not match.
int CountOf(const QStringList& lines, const QString& address)
{
    int count = 0;
    for (const QString& line : lines)
        if (line.section(' ', 1).split(',').contains(address))
            ++count;
    return count;
}

}  // namespace

// One recipient a message keeps the failures apart: a refused address cannot take a good one down
// with it. The run still returns True, because single failed rows are not a failed run.
TEST_F(DeliveryTest, RefusedPutOffAndDroppedRecipientsFailAloneAndEveryOtherRowIsSentOnce)
{
    StartServers({.Smtp = true});
    const QStringList good{"ann@example.org", "bob@example.org", "cy@example.org", "di@example.org"};
    AddRecipients({"ann@example.org", "unknown1@example.org", "bob@example.org", "later1@example.org", "cy@example.org",
                   "drop1@example.org", "di@example.org"});
    ASSERT_TRUE(Prepare(7));

    EXPECT_TRUE(engine.Batch_SendMessages(0, SmtpProfile(), 0, 1));

    const auto statuses = Statuses();
    for (const QString& address : good)
        EXPECT_EQ(statuses[address], 5) << address.toStdString();
    for (const char* address : {"unknown1@example.org", "later1@example.org", "drop1@example.org"})
        EXPECT_EQ(statuses[address], 9) << address;
    // Each row is counted once whatever its outcome: 4 sent and 3 failed make 7 attempted.
    EXPECT_EQ(engine.AttemptedCount, 7);
    EXPECT_EQ(engine.SuccessCount, 4);
    EXPECT_EQ(engine.FailureCount, 3);
    const QStringList envelopes = servers->Envelopes();
    EXPECT_EQ(envelopes.size(), 4);
    for (const QString& address : good)
        EXPECT_EQ(CountOf(envelopes, address), 1) << address.toStdString();
    // In Rows() the first value is the status and the second the batch number. A number left
    // behind would mean the row still belongs to a batch after the run has ended.
    for (const auto& [address, row] : Rows().asKeyValueRange())
        EXPECT_EQ(row.second, 0) << "batch left on " << address.toStdString();
}

TEST_F(DeliveryTest, AWrongCertificateIsRefusedBeforeThePasswordIsSentAndNothingIsMarked)
{
    StartServers({.Smtp = true});
    // OpenSSL reads its trusted authorities from this variable. With another authority's file
    // there, the server's certificate cannot be verified and the handshake has to fail.
    qputenv("SSL_CERT_FILE", servers->OtherCaFile().toLocal8Bit());
    AddRecipients({"ann@example.org"});
    ASSERT_TRUE(Prepare(1));

    EXPECT_FALSE(engine.Batch_SendMessages(0, SmtpProfile(), 0, 1));

    // Only the start of the message is compared, so the detail that follows it may vary.
    EXPECT_TRUE(engine.LastError.startsWith("Unable to connect to your SMTP Server: "))
        << engine.LastError.toStdString();
    // No logon at the server shows that the run stopped before authentication. The row keeps
    // status 0 and can be sent by a later run.
    EXPECT_TRUE(servers->Logons().isEmpty());
    EXPECT_EQ(Statuses()["ann@example.org"], 0);
}

// Puts a CR LF pair into a name, an address and a subject, the three places where it could start a
// new header or a new SMTP command. The name and subject are sent with the breaks made harmless;
// the address fails its row.
TEST_F(DeliveryTest, NamesAndSubjectsWithLineBreaksAddNoHeaderAndControlCharacterAddressesAreNeverOffered)
{
    StartServers({.Smtp = true});
    AddRecipients({"ann@example.org"}, "Ann\r\nBcc: eve@example.org");
    AddRecipients({"bob@example.org\r\nRCPT TO:<eve@example.org>"});
    TVtMessage message = MakePlainVtMessage("News\r\nBcc: eve@example.org", "Body");
    ASSERT_TRUE(Prepare(2, message));

    EXPECT_TRUE(engine.Batch_SendMessages(0, SmtpProfile(), 0, 1));

    const auto statuses = Statuses();
    EXPECT_EQ(statuses["ann@example.org"], 5);
    // The bad address ends as an ordinary failed row, so the run goes on and still returns True.
    EXPECT_EQ(statuses.value("bob@example.org\r\nRCPT TO:<eve@example.org>"), 9);
    const QStringList envelopes = servers->Envelopes();
    ASSERT_EQ(envelopes.size(), 1);
    EXPECT_FALSE(envelopes.first().contains("eve"));
    const QStringList stored = servers->StoredMessages();
    ASSERT_EQ(stored.size(), 1);
    QFile file(stored.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Looks for the word at the start of a line, where it would be a header. The same letters
    // inside the subject are allowed, as the next check shows.
    EXPECT_FALSE(text.contains("\nBcc:")) << text.toStdString();
    // CR and LF each become one space, which is why there are two spaces after News.
    EXPECT_TRUE(text.contains("Subject: News  Bcc: eve@example.org")) << text.toStdString();
}

// The first argument of Batch_SendMessages caps the rows taken, with 0 for no cap, and the last is
// the number of recipients a message. The cap of 7 is no multiple of 3, so a batch that is not
// full must still be sent when the cap is reached.
TEST_F(DeliveryTest, BatchesShareOneMessageAndTheLeftoverBatchGoesAfterTheMaximumCount)
{
    StartServers({.Smtp = true});
    QStringList addresses;
    for (int i = 1; i <= 8; ++i)
        addresses << QString("r%1@example.org").arg(i);
    AddRecipients(addresses);
    ASSERT_TRUE(Prepare(8));

    // Three a message and at most seven rows: 3, 3 and the leftover 1.
    EXPECT_TRUE(engine.Batch_SendMessages(7, SmtpProfile(), 0, 3));

    const QStringList envelopes = servers->Envelopes();
    ASSERT_EQ(envelopes.size(), 3);
    EXPECT_EQ(envelopes[0].section(' ', 1).split(',').size(), 3);
    EXPECT_EQ(envelopes[2].section(' ', 1).split(',').size(), 1);
    const auto statuses = Statuses();
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(statuses[QString("r%1@example.org").arg(i)], 5) << i;
    // The eighth row lies beyond the cap and stays pending.
    EXPECT_EQ(statuses["r8@example.org"], 0);
    EXPECT_EQ(engine.AttemptedCount, 7);
}

// The countdown runs between messages, when the next row has already been taken. That row must go
// back to pending if the stop is confirmed, and must be sent if it is declined.
TEST_F(DeliveryTest, APauseOrAbortInTheCountdownPutsTheUnsentRowsBackAndADeclinedOneSendsTheBatch)
{
    StartServers({.Smtp = true});
    const struct {
        PacingResult pacing;
        Answer confirm;
        const char* words;
        int sent;
        RunState stop;
    } cases[] = {{PacingResult::Pause, Answer::Yes, "pause delivery", 2, RunState::Pause},
                 {PacingResult::Abort, Answer::Yes, "cancel delivery", 2, RunState::Cancel},
                 {PacingResult::Pause, Answer::No, "pause delivery", 5, RunState::Running}};
    Instance<TSendingSettings>().StaggerDelay = 5;
    for (const auto& c : cases) {
        ClearSendList(true);
        AddRecipients({"a@example.org", "b@example.org", "c@example.org", "d@example.org", "e@example.org"});
        auto& pacing = Provide<SendingRunObserver, ScriptedPacing>();
        // The first countdown lets the second message go and the next one asks for the stop, so
        // two rows are sent before it. There is no countdown before the first message.
        pacing.Results = {PacingResult::SendNow, c.pacing};
        prompts.Expect(c.words, c.confirm);
        ASSERT_TRUE(Prepare(5));

        EXPECT_TRUE(engine.Batch_SendMessages(0, SmtpProfile(), 0, 1));

        int sent = 0;
        for (const auto& [address, row] : Rows().asKeyValueRange()) {
            // No row may end as failed: a stop leaves each one either sent or pending.
            EXPECT_TRUE(row.first == 5 || row.first == 0) << address.toStdString() << " " << row.first;
            EXPECT_EQ(row.second, 0);
            sent += row.first == 5;
        }
        EXPECT_EQ(sent, c.sent) << c.words;
        // A row that was taken and put back does not count as attempted, so the counter equals the
        // number sent.
        EXPECT_EQ(engine.AttemptedCount, c.sent);
        EXPECT_EQ(ProcessingState(), c.stop);
    }
}

// Reaching the limit is a normal end: the call returns True and LimitReached tells the caller why
// rows are left. With 3 recipients allowed in 60 minutes, the fourth and fifth rows stay at 0.
TEST_F(DeliveryTest, APeriodLimitStopsTheRunAndLeavesTheRestPending)
{
    StartServers({.Smtp = true});
    auto& limit = Instance<TSendingRestrictions>();
    limit.CountRestrictionEnabled = true;
    limit.CountRestrictionMaxRecipients = 3;
    limit.CountRestrictionPerMinutes = 60;
    AddRecipients({"a@example.org", "b@example.org", "c@example.org", "d@example.org", "e@example.org"});
    ASSERT_TRUE(Prepare(5));

    EXPECT_TRUE(engine.Batch_SendMessages(0, SmtpProfile(), 0, 1));

    EXPECT_TRUE(engine.LimitReached);
    EXPECT_EQ(engine.SuccessCount, 3);
    EXPECT_EQ(Statuses().values(), (QList<int>{5, 5, 5, 0, 0}));
    EXPECT_EQ(servers->Envelopes().size(), 3);
}

namespace {

/// Keeps what the progress window would show: each figure as the last update set it.
class ShownFigures : public SendingRunAlone {
public:
    // An update may carry only some figures, and an empty one means no change. Copying just those
    // that are set keeps earlier values on show.
    void UpdateProgress(const SendProgressDisplay& display) override
    {
        for (auto [field, value] :
             {std::pair{&Shown.SendCount, &display.SendCount}, std::pair{&Shown.SuccessRate, &display.SuccessRate},
              std::pair{&Shown.Status, &display.Status}})
            if (*value)
                *field = *value;
        // Percent is a number while the others are texts, so it cannot join the list above, whose
        // pairs must all have one type.
        if (display.Percent)
            Shown.Percent = display.Percent;
    }
    // Takes a copy at the moment of closing, so later updates cannot alter it. ClosedWith stays
    // empty if the window is never closed.
    void CloseProgress() override { ClosedWith = Shown; }

    SendProgressDisplay Shown;
    std::optional<SendProgressDisplay> ClosedWith;
};

}  // namespace

TEST_F(DeliveryTest, TheProgressWindowEndsOnTheExactCountsOfTheRun)
{
    StartServers({.Smtp = true});
    QStringList addresses;
    for (int i = 1; i <= 40; ++i)
        addresses.append(QString("member%1@example.org").arg(i));
    // The bad address goes in the middle, so the last row sent is a good one and the final status
    // names member40.
    addresses.insert(20, "unknown1@example.org");
    AddRecipients(addresses);
    auto& figures = Provide<SendingRunObserver, ShownFigures>();
    ASSERT_TRUE(Prepare(41));

    EXPECT_TRUE(engine.Batch_SendMessages(0, SmtpProfile(), 0, 1));

    ASSERT_TRUE(figures.ClosedWith);
    EXPECT_EQ(figures.ClosedWith->SendCount, "100% (41 of 41)");
    EXPECT_EQ(figures.ClosedWith->Percent, 100);
    // 40 of 41 is 97.6 percent, shown rounded as 98.
    EXPECT_EQ(figures.ClosedWith->SuccessRate, "98% (1 failures)");
    EXPECT_EQ(figures.ClosedWith->Status, "Sending e-mail to member40@example.org");
    EXPECT_EQ(engine.SuccessCount, 40);
}

// Starts no servers, as no connection is needed when the only row is already marked as sent.
// Finding nothing to do is a success, and the send log still gets its closing line.
TEST_F(DeliveryTest, ARunWithNoPendingRowSendsNothingAndSaysSo)
{
    AddRecipients({"a@example.org"});
    dm.tblSendList->First();
    SetRecipientStatus(*dm.tblSendList, SendStatus::Sent);
    ASSERT_TRUE(Prepare(1));
    EXPECT_TRUE(engine.Batch_SendMessages(0, TestEngineProfile(), 0, 1));
    EXPECT_EQ(engine.AttemptedCount, 0);
    QFile log(Path("list/SendLogs/Mail_Sent_1.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Send to 0 recipients has been completed"));
}

namespace {

/// A bulk sender that fails before taking anyone, or takes everyone and is paused on the way.
class FakeBulkSender : public BulkSender {
public:
    bool FailAtStart = false;
    // The count of taken rows starts at 1, so -1 never matches and everyone is taken.
    int TakeThenPause = -1;

    bool Run(const BulkDelivery& delivery, BulkOutcome&) override
    {
        // Stored before the failure branch, so a test can inspect the delivery even when the start
        // fails.
        Delivery = delivery;
        TdmMailSend& engine = dmMailSend();
        // True is returned here as well; the caller can tell the failure only by the error text
        // set on the engine.
        if (FailAtStart) {
            engine.SetLastError("An attachment of this type cannot be sent");
            return true;
        }
        BulkRecipient recipient;
        int taken = 0;
        while (engine.TakeNextRecipient(recipient)) {
            // Counts before comparing: with 3, two rows are recorded as sent and the third is
            // handed back.
            if (++taken == TakeThenPause) {
                // The session for this one never started.
                engine.ReturnRecipient(recipient.RowId);
                ProcessingState() = RunState::Pause;
                break;
            }
            engine.RecordRecipientResult(recipient.RowId, true, {});
        }
        return true;
    }

    BulkDelivery Delivery;
};

}  // namespace

// Three runs share one profile: a sender that reports an error, one that is paused, and none at
// all. Only the paused run returns True.
TEST_F(DeliveryTest, ABulkRunThatCannotStartIsAnErrorButAPausedOneIsNot)
{
    auto sender = std::make_shared<FakeBulkSender>();
    Instance<BulkSenders>().Engine = sender;
    TSendingProfile profile = TestEngineProfile();
    profile.SendingMethod = MethodNumber(SendingMethod::BuiltInSmtpServer);
    AddRecipients({"a@example.org", "b@example.org", "c@example.org"});

    sender->FailAtStart = true;
    ASSERT_TRUE(Prepare(3));
    EXPECT_FALSE(engine.Batch_SendMessages(0, profile, 0, 1));
    EXPECT_EQ(engine.LastError, "An attachment of this type cannot be sent");
    EXPECT_TRUE(sender->Delivery.Direct);
    EXPECT_TRUE(sender->Delivery.FromTable);

    sender->FailAtStart = false;
    sender->TakeThenPause = 3;
    // The list is not filled again, because the failed start took nobody and the three rows are
    // still pending.
    ASSERT_TRUE(Prepare(3));
    EXPECT_TRUE(engine.Batch_SendMessages(0, profile, 0, 1));
    EXPECT_EQ(engine.AttemptedCount, 2);
    EXPECT_EQ(Statuses().values(), (QList<int>{5, 5, 0}));

    // No engine at all: a clear error, and still False.
    Instance<BulkSenders>().Engine.reset();
    ClearSendList(true);
    AddRecipients({"a@example.org"});
    ASSERT_TRUE(Prepare(1));
    EXPECT_FALSE(engine.Batch_SendMessages(0, profile, 0, 1));
    EXPECT_FALSE(engine.LastError.isEmpty());
}

// For these cases the answer is more than one thread or the debug switch, and no TLS. The third
// row shows that TLS wins even over the switch.
TEST_F(DeliveryTest, TheMultiConnectionEngineIsNeverChosenForATlsProfile)
{
    TSendingProfile profile = TestEngineProfile();
    profile.SendingMethod = MethodNumber(SendingMethod::Smtp);
    const struct {
        int threads;
        bool always, ssl, expected;
    } cases[] = {{1, false, false, false},
                 {1, true, false, true},
                 {1, true, true, false},
                 {4, false, false, true},
                 {4, false, true, false}};
    for (const auto& c : cases) {
        profile.SmtpSettings.ThreadCount = c.threads;
        profile.SmtpSettings.UseSSL = c.ssl;
        Instance<TDebugSettings>().AlwaysUseMultiThreadSMTPEngine = c.always;
        EXPECT_EQ(engine.UsesMultiConnectionSMTP(profile), c.expected) << c.threads << c.always << c.ssl;
    }
}

// The engine asks for the address through a prompt, so the answer is scripted before the call. The
// message lands in a file in the settings folder, which is read back to check the To header.
TEST_F(DeliveryTest, ATestMessageGoesToTheDestinationTheUserGivesAndIsRemembered)
{
    prompts.ExpectChoice("destination address", "Ann Lee <ann@example.org>");
    prompts.Expect("completed successfully");
    EXPECT_TRUE(engine.SendTestMessageText(TestEngineProfile(), "Test", "Hello"));
    EXPECT_EQ(Instance<TDeliverySettings>().TestMessageRecipient, "Ann Lee <ann@example.org>");
    const QByteArray written = ReadFile(GetSettingsFolder() + "TestSend.txt");
    EXPECT_TRUE(written.contains("To: Ann Lee <ann@example.org>")) << written.toStdString();
}

namespace {

/// Asks for a pause once the run has logged its fifth accepted message.
class PauseAfterFive : public SendingRunAlone {
public:
    void AddSendLogLine(const QString& line) override
    {
        // The counter moves only on accepted messages and equals 5 just once, so the pause is
        // requested a single time.
        if (line == u"SEND OK" && ++m_accepted == 5)
            ProcessingState() = RunState::Pause;
    }

private:
    int m_accepted = 0;
};

}  // namespace

// With two connections another message may be under way when the fifth is accepted. The exact
// number sent is therefore open, and the test checks bounds and agreement instead.
TEST_F(DeliveryTest, APauseOnKeptConnectionsLetsTheMessagesOnTheWireFinishAndLeavesTheRestPending)
{
    StartServers({.Sink = true});
    QStringList addresses;
    for (int i = 1; i <= 200; ++i)
        addresses.append(QString("member%1@example.org").arg(i));
    AddRecipients(addresses);
    Provide<SendingRunObserver, PauseAfterFive>();
    TSendingProfile profile = SmtpProfile();
    profile.SmtpSettings =
        MakeSmtpSettings({.Host = "127.0.0.1", .Port = servers->SinkPort, .TimeOut = 10, .ThreadCount = 2});
    ASSERT_TRUE(Prepare(200));

    EXPECT_TRUE(engine.Batch_SendMessages(0, profile, 0, 1)) << "a pause is no error";

    QStringList sent;
    for (const auto& [address, status] : Statuses().asKeyValueRange()) {
        EXPECT_TRUE(status == 0 || status == 5) << address.toStdString() << " " << status;
        if (status == 5)
            sent.append(address);
    }
    EXPECT_GE(sent.size(), 5);
    EXPECT_LT(sent.size(), 200);
    EXPECT_EQ(engine.SuccessCount, sent.size());
    // The sink may write its log later than the engine counts, so the test waits until it holds as
    // many messages as were sent.
    ASSERT_TRUE(servers->WaitForSink(sent.size()));
    QStringList received;
    for (const QString& line : servers->SinkLog())
        received.append(line.section(' ', 2, 2));
    // Two connections finish in no fixed order, so both lists are sorted. Equality then rules out
    // a lost message, a duplicate, and a row marked sent that never arrived.
    received.sort();
    sent.sort();
    EXPECT_EQ(received, sent);
}
