// The sending engine's run over kept SMTP connections that carry several messages at once.
//
// The rows are read here, a few hundred ahead of the connections, and their messages personalized and composed on
// worker threads: a job gets the message's parts and the member's values, the run's personalization state taken at
// its start, and the message's share of the run (the clock read once for it and its random values, drawn here in
// the order of the rows), and touches nothing else.
// The messages go to the connections in the order of the rows. Each time the connections have room for a group, the
// group's rows are marked attempted and committed together with the results that came in, and only then do their
// messages go. So a member counts as sent only once the server accepted the message, and after a kill the rows in
// doubt are those whose messages were on a connection at the time.
// The connections run on a thread of their own (SmtpPipelineThread), which only sends and reads replies: this
// thread hands them groups and takes their results back in groups.

#include "compose/personalization.h"
#include "database/data_module.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/foundation_host.h"
#include "foundation/text.h"
#include "foundation/text_patterns.h"
#include "net/email_text.h"
#include "net/smtp_client.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/program_state.h"
#include "sending/mail_send.h"
#include "sending/mail_send_loop.h"
#include "sending/recipient_table.h"
#include "sending/sending_limits.h"
#include "sending/smtp_delivery.h"
#include "sending/smtp_pipeline.h"
#include "store/table.h"

#include <QAbstractEventDispatcher>
#include <QHash>
#include <QRandomGenerator>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace {

/// Messages personalized and handed to the workers ahead of the connections, at most.
constexpr int kComposedAhead = 512;
/// Rows taken in one turn: the results that came in are recorded and the next group handed over between turns.
constexpr int kTakenPerTurn = 32;
/// Messages composed in one task of a worker, one after the other.
constexpr size_t kJobsPerTask = 8;
/// How long the results that came in may wait for the next group's commit: a killed run leaves unmarked at most the
/// messages that the server took in this time, beside those on the wire.
constexpr qint64 kResultsWaitAtMostMs = 100;

}  // namespace

/// What the messages of a run share for personalizing their texts, taken once at its start.
struct RunTexts {
    bool Personalize = false;
    QStringList Tokens;
    std::optional<QStringList> Defaults;
    QString CurrentYearText;
    QString DateFormat;
    QString PlainSignature;
    QString HtmlSignature;
    TSmtpAddress Sender;
    std::unique_ptr<PersonalizationRun> Run;
};

namespace {

/// One message personalized and composed on a worker: the parts with the texts as the task holds them, the member's
/// values and the message's share of the run go in; the text or the reason it failed comes out.
struct ComposeJob {
    SmtpMessageParts Parts;
    const RunTexts* Texts = nullptr;  ///< None when the texts need no personalizing.
    std::optional<MessagePersonalization> Moment;
    TSmtpAddress Recipient;
    QStringList Values;
    QByteArray Text;
    QString Error;
    std::atomic<bool> Done = false;
};

/// Personalizes the job's subject and bodies with nothing but the job and the run's texts.
void PersonalizeTexts(ComposeJob& job)
{
    const RunTexts& texts = *job.Texts;
    const auto personalized = [&](const QString& text, bool html) {
        return ReplacePersonalizationFields({.Text = text,
                                             .IsHTML = html,
                                             .Recipient = job.Recipient,
                                             .CurrentYearText = texts.CurrentYearText,
                                             .DateFormat = texts.DateFormat,
                                             .Signature = html ? texts.HtmlSignature : texts.PlainSignature,
                                             .Sender = texts.Sender,
                                             .Defaults = texts.Defaults,
                                             .Values = job.Values,
                                             .Tokens = texts.Tokens,
                                             .Message = &*job.Moment});
    };
    TVtMessage& message = job.Parts.Message;
    message.Subject = personalized(message.Subject, false);
    message.Body = personalized(message.Body, message.HTML);
    message.PlainTextBody = personalized(message.PlainTextBody, false);
    job.Parts.Subject = message.Subject;
}

/// The run's workers. Each job touches only its own parts; the pool is joined before the jobs and the waker go.
class ComposeWorkers {
public:
    ComposeWorkers() { m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 4)); }
    ~ComposeWorkers() { m_pool.waitForDone(); }
    ComposeWorkers(const ComposeWorkers&) = delete;
    ComposeWorkers& operator=(const ComposeWorkers&) = delete;

    /// Composes the jobs in their order on one worker, which wakes the main thread once, when the last is done: a
    /// job a task costs a wake-up of a worker and of the main thread each, and those cost as much as a short message.
    void Submit(std::vector<std::shared_ptr<ComposeJob>> jobs)
    {
        if (jobs.empty())
            return;
        m_pool.start([jobs = std::move(jobs), events = m_events] {
            for (const std::shared_ptr<ComposeJob>& job : jobs) {
                try {
                    job->Parts.Date = job->Moment->Now.ToQDateTime();
                    job->Parts.RandomSeed = job->Moment->Random().generate();
                    if (job->Texts)
                        PersonalizeTexts(*job);
                    job->Text = DotStuffed(ComposeSmtpMessage(job->Parts));
                    // The parts hold the message's texts and attachments: they go here, not on the main thread.
                    job->Parts = {};
                } catch (const EError& error) {
                    job->Error = error.Message();
                } catch (const std::exception& error) {
                    job->Error = QString::fromLocal8Bit(error.what());
                }
                job->Done.store(true, std::memory_order_release);
            }
            // Wakes the main thread's wait, which finds the jobs done.
            events->wakeUp();
        });
    }

private:
    QAbstractEventDispatcher* const m_events = QAbstractEventDispatcher::instance();
    QThreadPool m_pool;
};

}  // namespace

/// A row taken ahead of the connections: still pending in the table.
struct AheadMessage {
    qint64 RowId = 0;
    QString Address;
    PipelinedMessage Message;
    std::shared_ptr<ComposeJob> Job;  ///< None when the row fails without a message.
    QString Refusal;

    bool Ready() const { return !Job || Job->Done.load(std::memory_order_acquire); }
};

bool TdmMailSend::TakePipelinedMessage(LoopState& run, AheadMessage& ahead, const RunTexts& texts)
{
    Table& list = *m_list;
    if (run.MaximumCount > 0 && run.Taken >= run.MaximumCount)
        return false;
    while (!list.Eof() && list.Get(SendList::SendStatus) != static_cast<int>(SendStatus::Pending))
        list.Next();
    if (list.Eof())
        return false;

    run.Address = list.Get(SendList::Email);
    run.Name = list.Get(SendList::FullName);
    run.Values = list.Get(SendList::PersonalizedFields).split("\r\n", Qt::SkipEmptyParts);
    ahead = {.RowId = list.Get(SendList::Index), .Address = run.Address};
    list.Next();
    ++run.Taken;
    const TSmtpAddress recipient = MakeSmtpAddress(run.Address, run.Name);
    if (!IsSafeEnvelopeAddress(run.Address.trimmed()) || !IsSafeEnvelopeAddress(recipient.GetAddress())) {
        // An address that would end the command it goes into is never given to a server.
        ahead.Refusal = "Invalid recipient address";
        return true;
    }

    const QString display = recipient.GetDisplayText();
    To = FixedTo;
    To.append(display);
    Cc = FixedCc;
    Bcc = FixedBcc;
    LastMessageError.clear();
    const std::optional<MailCall> call = PersonalizedCall(run.Address, &run.Values, 1, false, run.Profile, false);
    To = FixedTo;
    if (!call) {
        // The profile cannot send the message at all: the row stays pending, and the run ends.
        --run.Taken;
        run.Stopped = true;
        return false;
    }
    ahead.Message = {.Tag = ahead.RowId, .From = call->Sender.GetAddress()};
    auto job = std::make_shared<ComposeJob>();
    if (Foundation().IsRestrictedAddress(call->Sender.GetAddress()))
        ahead.Refusal = "Restricted Sender Address";
    else if (!PrepareSmtpCall(*call, job->Parts, ahead.Message.Recipients))
        ahead.Refusal = LastMessageError;
    else {
        // The clock and the random values of the message are taken here, in the order of the rows; the worker turns
        // them into its date and seed.
        job->Moment.emplace(texts.Run->NextMessage());
        if (texts.Personalize) {
            job->Texts = &texts;
            job->Recipient = recipient;
            job->Values = run.Values;
        }
        ahead.Job = std::move(job);
    }
    run.Recipient = display;
    return true;
}

void TdmMailSend::SendPipelined(LoopState& run)
{
    UpdateProgress(run, {});
    const TSmtpSettings& smtp = run.Profile.SmtpSettings;
    if (smtp.Authentication == SmtpAuthentication::PopBeforeSmtp && !AuthenticateViaPOP(smtp.AuthPOP, false))
        throw EError("Unable to authenticate sending via POP");
    if (!m_list)
        throw EError("No recipient table is open");

    const int connections = std::max(smtp.ThreadCount, 1);
    if (smtp.UseSSL)
        AddToSendLog(Format("Enabling SSL: %d", Instance<TSendingSettings>().SSLMethodForSMTP));
    AddToSendLog("Connecting to SMTP Server: " + smtp.Host.section(',', 0, 0).trimmed());
    if (connections > 1)
        AddToSendLog(Format("Connections: %d", connections));
    SmtpPipelineThread pipeline(SmtpServersOf(smtp), connections);
    if (!pipeline.Open()) {
        AddToSendLog("SMTP Connection Error: " + pipeline.ErrorText);
        throw EError("Unable to connect to your SMTP Server: " + pipeline.ErrorText);
    }

    // Statuses are written by the rows' IDs, so that no cursor has to find a row again, and a turn's rows of one
    // status in one statement.
    Database& db = dmQV().SendListDB;
    const QString setStatuses =
        "UPDATE \"" + SendListTableName() +
        "\" SET \"SendStatus\"=?, \"BatchID\"=\"Index\"*?+? WHERE \"Index\" IN (SELECT value FROM "
        "json_each(?))";
    QHash<int, QList<qint64>> statusRows;
    const auto writeStatus = [&](qint64 rowId, SendStatus status) {
        statusRows[static_cast<int>(status)].append(rowId);
    };
    const auto writeStatuses = [&] {
        if (statusRows.isEmpty())
            return;
        BeginWrites();
        // Attempted first: a row that failed at once is marked both ways within the turn.
        for (const int status : {static_cast<int>(SendStatus::Attempted), static_cast<int>(SendStatus::Sent),
                                 static_cast<int>(SendStatus::Failed)}) {
            const QList<qint64> rows = statusRows.take(status);
            if (rows.isEmpty())
                continue;
            QStringList ids;
            for (const qint64 id : rows)
                ids.append(QString::number(id));
            // A row's batch is its ID times 100 and a small random number while it is attempted, else none. The IDs
            // go in as one bound list, so that the statement is made once for the run.
            const bool attempted = status == static_cast<int>(SendStatus::Attempted);
            db.Execute(setStatuses, {status, attempted ? 100 : 0,
                                     attempted ? static_cast<int>(QRandomGenerator::global()->bounded(1, 99)) : 0,
                                     '[' + ids.join(',') + ']'});
        }
    };
    QHash<qint64, QString> onConnections;  ///< The address of each row whose message is on a connection.
    const auto record = [&](const QList<PipelineOutcome>& outcomes) {
        if (outcomes.isEmpty())
            return;
        // The outcomes came in one group: the log gives them the one time.
        const QString at = NowText();
        for (const PipelineOutcome& outcome : outcomes) {
            const QString address = onConnections.take(outcome.Tag);
            if (outcome.Accepted) {
                AddToSendLog("SEND OK");
                CountSucceeded(address, at);
                writeStatus(outcome.Tag, SendStatus::Sent);
            } else {
                const QString text = outcome.Text.isEmpty() ? QStringLiteral("Unexpected error") : outcome.Text;
                AddToSendLog("SEND FAILURE: " + text);
                LastError = LastMessageError = text;
                CountFailed(address, text, at);
                writeStatus(outcome.Tag, SendStatus::Failed);
            }
        }
    };

    // Taken before the workers, so that they are joined before it goes.
    RunTexts texts{.Personalize = Personalized && !TokenList.isEmpty(),
                   .Tokens = TokenList,
                   .Defaults = DefaultsList.isEmpty() ? std::nullopt : std::optional<QStringList>(DefaultsList),
                   .CurrentYearText = DateCurrentYear,
                   .DateFormat = DateFormat,
                   .PlainSignature = GetSendingSignatureText(run.Profile.Signature, false, false),
                   .HtmlSignature = GetSendingSignatureText(run.Profile.Signature, true, false),
                   .Sender = Sender};
    texts.Run = std::make_unique<PersonalizationRun>(texts.Tokens, texts.Defaults);
    ComposeWorkers workers;
    std::deque<AheadMessage> ahead;
    // Rows go to the connections in groups of half their room, so that one commit serves several messages while
    // the other half keeps the connections busy.
    const auto groupDue = [&] {
        return pipeline.Room() > 0 &&
               (pipeline.Room() * 2 >= pipeline.LiveConnections() * SmtpPipeline::kMessagesPerConnection ||
                pipeline.InFlight() == 0);
    };
    m_list->First();
    AddToDebugLog("_SendMessages", "SendList Count: %d", m_list->RecordCount());
    bool more = true;
    QList<PipelinedMessage> group;
    qint64 lastCommit = TickCount();
    for (;;) {
        record(pipeline.TakeOutcomes());
        if (more && ProcessingState() != RunState::Running) {
            AddToDebugLog("_SendMessages", "Sending Cancelled: %d", static_cast<int>(ProcessingState()));
            run.Stopped = true;
            more = false;
            ahead.clear();
        }
        std::vector<std::shared_ptr<ComposeJob>> jobs;
        for (int taken = 0; more && taken < kTakenPerTurn && ahead.size() < kComposedAhead; ++taken) {
            AheadMessage message;
            if (!TakePipelinedMessage(run, message, texts)) {
                more = false;
                break;
            }
            if (message.Job) {
                jobs.push_back(message.Job);
                if (jobs.size() == kJobsPerTask)
                    workers.Submit(std::exchange(jobs, {}));
            }
            ahead.push_back(std::move(message));
        }
        workers.Submit(std::move(jobs));

        group.clear();
        while (groupDue() && pipeline.Room() > group.size() && !ahead.empty() && ahead.front().Ready()) {
            if (ExceededMaximumSendingCountForPeriod(run.Method)) {
                LimitReached = true;
                AddToDebugLog("_SendMessages", "Exceeded ISP Sending Limit of: %d",
                              Instance<TSendingRestrictions>().CountRestrictionMaxRecipients);
                more = false;
                ahead.clear();
                break;
            }
            AheadMessage message = std::move(ahead.front());
            ahead.pop_front();
            ++AttemptedCount;
            ++run.Processed;
            writeStatus(message.RowId, SendStatus::Attempted);
            if (message.Job && message.Job->Moment && !message.Job->Moment->Error.isEmpty())
                AddToDebugLog("ReplacePersonalizationFields", "ERROR: %s", message.Job->Moment->Error);
            const QString refusal = message.Job && !message.Job->Error.isEmpty() ? message.Job->Error : message.Refusal;
            if (!refusal.isEmpty()) {
                CountFailed(message.Address, refusal);
                writeStatus(message.RowId, SendStatus::Failed);
                continue;
            }
            IncrementSendingCountForCurrentRestrictedPeriod(run.Method, 1);
            message.Message.Text = std::move(message.Job->Text);
            message.Message.Stuffed = true;
            onConnections.insert(message.RowId, message.Address);
            group.append(std::move(message.Message));
        }
        // One commit for the results that came in and the rows that go out now, before they go. Results alone wait
        // for the next group, or their wait's end.
        if (!group.isEmpty() || TickCount() - lastCommit >= kResultsWaitAtMostMs) {
            writeStatuses();
            CommitWrites();
            lastCommit = TickCount();
        }
        pipeline.Offer(std::exchange(group, {}));
        UpdateProgress(run, run.Recipient);
        if (!more && ahead.empty() && pipeline.InFlight() == 0)
            break;
        if (pipeline.LiveConnections() == 0) {
            record(pipeline.TakeOutcomes());
            writeStatuses();
            throw EError("Unable to connect to your SMTP Server: " + pipeline.ErrorText);
        }
        // Woken for a group to hand over, rows to take, the results to record within their wait, the end, or a pause.
        pipeline.WaitForProgress([&] {
            return (!ahead.empty() && ahead.front().Ready() && groupDue()) ||
                   (more && ahead.size() < kComposedAhead / 2) || TickCount() - lastCommit >= kResultsWaitAtMostMs ||
                   (!more && ahead.empty() && pipeline.HasOutcomes()) ||
                   (more && ProcessingState() != RunState::Running) || pipeline.LiveConnections() == 0;
        });
    }
    pipeline.Close();
    record(pipeline.TakeOutcomes());
    writeStatuses();
    CommitWrites();
    AddToSendLog("Disconnecting from SMTP Server");
    if (!run.Stopped)
        AddToSendLog(Format("Send to %d recipients has been completed", run.Processed));
}
