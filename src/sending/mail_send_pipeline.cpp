// The sending engine's run over kept SMTP connections that carry several messages at once.
//
// Each turn records the outcomes that came in, takes as many pending rows as the connections have room for, marks
// them attempted, commits once, and only then hands their messages to the connections. So a row is marked before
// its message leaves, a member counts as sent only once the server accepted the message, and after a kill the rows
// in doubt are those whose messages were on a connection at the time.

#include "database/data_module.h"
#include "foundation/address_list_entries.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/text.h"
#include "foundation/text_patterns.h"
#include "net/email_text.h"
#include "platform/events.h"
#include "platform/program_state.h"
#include "sending/mail_send.h"
#include "sending/mail_send_loop.h"
#include "sending/recipient_table.h"
#include "sending/sending_limits.h"
#include "sending/smtp_delivery.h"
#include "sending/smtp_pipeline.h"
#include "store/table.h"

bool TdmMailSend::TakePipelinedMessage(LoopState& run, PipelinedMessage& message)
{
    Table& list = *m_list;
    for (;;) {
        if (run.MaximumCount > 0 && run.Processed >= run.MaximumCount)
            return false;
        if (ExceededMaximumSendingCountForPeriod(run.Method)) {
            LimitReached = true;
            AddToDebugLog("_SendMessages", "Exceeded ISP Sending Limit of: %d",
                          Instance<TSendingRestrictions>().CountRestrictionMaxRecipients);
            return false;
        }
        while (!list.Eof() && list.Get(SendList::SendStatus) != static_cast<int>(SendStatus::Pending))
            list.Next();
        if (list.Eof())
            return false;

        run.Address = list.Get(SendList::Email);
        run.Name = list.Get(SendList::FullName);
        run.Values = list.Get(SendList::PersonalizedFields).split("\r\n", Qt::SkipEmptyParts);
        const qint64 rowId = list.Get(SendList::Index);
        const TSmtpAddress recipient = MakeSmtpAddress(run.Address, run.Name);
        run.Recipient = recipient.GetDisplayText();
        ++run.Processed;
        SetCurrentRecipientSendAttempted(NewBatchID());
        if (!IsSafeEnvelopeAddress(run.Address.trimmed()) || !IsSafeEnvelopeAddress(recipient.GetAddress())) {
            // An address that would end the command it goes into is never given to a server.
            RecordFailed(list, "Invalid recipient address");
            list.Next();
            continue;
        }

        To = FixedTo;
        To.append(recipient.GetDisplayText());
        Cc = FixedCc;
        Bcc = FixedBcc;
        LastMessageError.clear();
        const std::optional<MailCall> call = PersonalizedCall(run.Address, &run.Values, 1, false, run.Profile);
        To = FixedTo;
        if (!call) {
            // The profile cannot send the message at all: the row goes back, and the run ends.
            SetRecipientStatus(list, SendStatus::Pending, 0);
            --AttemptedCount;
            --run.Processed;
            run.Stopped = true;
            return false;
        }
        message = {.Tag = rowId, .From = call->Sender.GetAddress()};
        QString refusal;
        if (Instance<AddressPromptServices>().IsRestrictedAddress(call->Sender.GetAddress()))
            refusal = "Restricted Sender Address";
        else if (!ComposeSmtpCall(*call, message.Text, message.Recipients))
            refusal = LastMessageError;
        if (!refusal.isEmpty()) {
            RecordFailed(list, refusal);
            list.Next();
            continue;
        }
        IncrementSendingCountForCurrentRestrictedPeriod(run.Method, 1);
        list.Next();
        return true;
    }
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
    SmtpPipeline pipeline(SmtpServerOf(smtp), connections);
    if (!pipeline.Open()) {
        AddToSendLog("SMTP Connection Error: " + pipeline.ErrorText);
        throw EError("Unable to connect to your SMTP Server: " + pipeline.ErrorText);
    }

    // Results are written through a cursor of their own, so that the walk never moves back.
    const std::unique_ptr<Table> results = OpenSendListCursor();
    const auto record = [&](const QList<PipelineOutcome>& outcomes) {
        for (const PipelineOutcome& outcome : outcomes) {
            if (!results->FindId(outcome.Tag))
                continue;
            if (outcome.Accepted) {
                AddToSendLog("SEND OK");
                RecordSucceeded(*results);
            } else {
                const QString text = outcome.Text.isEmpty() ? QStringLiteral("Unexpected error") : outcome.Text;
                AddToSendLog("SEND FAILURE: " + text);
                LastError = LastMessageError = text;
                RecordFailed(*results, text);
            }
        }
    };

    m_list->First();
    AddToDebugLog("_SendMessages", "SendList Count: %d", m_list->RecordCount());
    bool more = true;
    QList<PipelinedMessage> batch;
    for (;;) {
        record(pipeline.TakeOutcomes());
        if (more && ProcessingState() != RunState::Running) {
            AddToDebugLog("_SendMessages", "Sending Cancelled: %d", static_cast<int>(ProcessingState()));
            run.Stopped = true;
            more = false;
        }
        batch.clear();
        while (more && pipeline.Room() > batch.size()) {
            PipelinedMessage message;
            if (!TakePipelinedMessage(run, message)) {
                more = false;
                break;
            }
            batch.append(std::move(message));
        }
        // One commit for the results that came in and the rows that go out now, before they go.
        CommitWrites();
        for (PipelinedMessage& message : batch)
            pipeline.Offer(std::move(message));
        UpdateProgress(run, run.Recipient);
        if (!more && pipeline.InFlight() == 0)
            break;
        if (more && pipeline.LiveConnections() == 0) {
            record(pipeline.TakeOutcomes());
            throw EError("Unable to connect to your SMTP Server: " + pipeline.ErrorText);
        }
        pipeline.WaitForProgress();
    }
    pipeline.Close();
    record(pipeline.TakeOutcomes());
    CommitWrites();
    AddToSendLog("Disconnecting from SMTP Server");
    if (!run.Stopped)
        AddToSendLog(Format("Send to %d recipients has been completed", run.Processed));
}
