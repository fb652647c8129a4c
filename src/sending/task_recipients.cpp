#include "sending/task_recipients.h"

#include "database/data_module.h"
#include "database/tables.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/smtp_address.h"
#include "foundation/text.h"
#include "members/address_changes.h"
#include "members/bounces.h"
#include "members/membership.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "sending/recipient_export.h"
#include "sending/recipient_list_build.h"
#include "sending/recipient_table.h"
#include "sending/send_tasks.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr char kStatusField[] = "SendStatus";
/// More rows than this are marked inside transactions.
constexpr int kTransactionThreshold = 10;
constexpr int kRowsPerCommit = 5000;
/// Addresses bound in one statement, well below the engine's limit of parameters.
constexpr int kAddressesPerStatement = 500;

TdmQV& dm()
{
    return dmQV();
}

Table& List()
{
    return *dm().tblSendList;
}

void Adjust(qint64& counter, qint64 delta)
{
    if (counter >= 0)
        counter = std::max<qint64>(0, counter + delta);
}

qint64 CountStatus(const QString& table, int status)
{
    return dm()
        .SendListDB.QueryValue("SELECT count(*) FROM " + table + " WHERE \"SendStatus\"=?", {status})
        .AsInteger();
}

}  // namespace

void RecipientCounters::ResetRecipientCounts()
{
    Total = Processed = Success = Failed = 0;
    Returned = Responses = Unsubscribed = -1;
    ReturnedKnown = ResponsesKnown = UnsubscribedKnown = false;
    CountsChanged = false;
}

QString TaskRecipients::QuotedTable() const
{
    return QuoteText(SendListTableName(), true);
}

bool TaskRecipients::Load(bool fullCount, bool unsubscribedCount)
{
    Counts.StatusReset = false;
    m_responsesCounted = m_returnedCounted = m_unsubscribedCounted = false;
    if (!Live) {
        if (!LocateSendTask(TaskIndex))
            return false;
        const QString file = dm().tblSendTasks.Get(SendTask::SendTableFile).trimmed();
        if (file.isEmpty() || IsSendTableSpec(file))
            return false;
        const QString path = QFileInfo(file).isAbsolute() ? file : QDir(dm().DBQV.Folder()).filePath(file);
        if (!QFileInfo::exists(path)) {
            ShowError(Format("The recipient list table, %s, could not be found.", file));
            return false;
        }
        AddToDebugLog("ShowRecipients", "CreateOrLoadSendMailTable: %s", file);
        if (CreateOrLoadSendMailTable({.FileName = file}).isEmpty())
            return false;
    }
    if (!SendListActive())
        return false;
    ApplyRecipientFilter(m_filter, true);
    CountRecipients(fullCount, unsubscribedCount);
    Loaded = true;
    return true;
}

void TaskRecipients::CountRecipients(bool fullCount, bool unsubscribedCount)
{
    const bool responsesKnown = Counts.ResponsesKnown, returnedKnown = Counts.ReturnedKnown,
               unsubscribedKnown = Counts.UnsubscribedKnown;
    Counts.ResetRecipientCounts();
    if (!SendListActive())
        return;
    try {
        // The sums run over one row a status: the inner count reads only the index on the status column.
        const QString sql = Format(
            "SELECT SUM(CASE WHEN s >= 0 THEN n ELSE 0 END), SUM(CASE WHEN s IN (%d,%d) THEN n ELSE 0 END), "
            "SUM(CASE WHEN s = %d THEN n ELSE 0 END), SUM(CASE WHEN s = %d THEN n ELSE 0 END), SUM(CASE WHEN s = %d "
            "THEN n ELSE 0 END), SUM(CASE WHEN s = %d THEN n ELSE 0 END), SUM(CASE WHEN s <> %d THEN n ELSE 0 END), "
            "SUM(CASE WHEN s = %d THEN n ELSE 0 END) FROM (SELECT \"SendStatus\" AS s, count(*) AS n FROM %s GROUP BY "
            "\"SendStatus\")",
            5, 7, 8, 6, 1, 9, 0, 7, QuotedTable());
        QList<Value> figures;
        dm().SendListDB.QueryRows(sql, {}, [&](const QList<Value>& row) { figures = row; });
        const auto at = [&](int i) { return i < figures.size() ? figures[i].AsInteger() : 0; };
        Counts.Total = at(0);
        Counts.Success = at(1) + at(2) + at(3);
        Counts.Failed = at(5) + (Live ? 0 : at(4));
        Counts.Processed = at(6);
        Counts.Returned = at(3);
        Counts.Responses = at(2);
        // What a refresh of this load found stays known: the statuses it set are what the figures count.
        Counts.ResponsesKnown = responsesKnown && m_responsesCounted;
        Counts.ReturnedKnown = returnedKnown && m_returnedCounted;
        Counts.UnsubscribedKnown = unsubscribedKnown && m_unsubscribedCounted;
        if (Counts.UnsubscribedKnown)
            Counts.Unsubscribed = at(7);
        if (fullCount || Counts.Total < 10001 || m_filter == RecipientFilter::Responses)
            CountResponses();
        if (fullCount || Counts.Total < 10001 || m_filter == RecipientFilter::Returned)
            CountReturned();
        if (unsubscribedCount || Counts.Total <= 1000 || m_filter == RecipientFilter::Unsubscribed)
            CountUnsubscribed();
        Counts.CountsChanged = true;
    } catch (const EError& error) {
        AddToDebugLog("CountRecipients", "ERROR: %s", error.Message());
        Counts.ResetRecipientCounts();
    }
}

// The refreshes set the statuses 6, 7 and 8 of the table from the member history. A running send's table is the
// run's own: in the live view they only show what is there.

void TaskRecipients::CountResponses()
{
    CountFinding(m_responsesCounted, UpdateRespondedRecipients, 8, Counts.Responses, Counts.ResponsesKnown);
}

void TaskRecipients::CountReturned()
{
    CountFinding(m_returnedCounted, UpdateUndeliverableRecipients, 6, Counts.Returned, Counts.ReturnedKnown);
}

void TaskRecipients::CountUnsubscribed()
{
    CountFinding(m_unsubscribedCounted, UpdateUnsubscribedRecipients, 7, Counts.Unsubscribed, Counts.UnsubscribedKnown);
}

void TaskRecipients::CountFinding(bool& counted, bool (*refresh)(int& rowsChanged), int status, qint64& count,
                                  bool& known)
{
    if (counted || Live)
        return;
    counted = true;
    int changed = 0;
    if (LocateSendTask(TaskIndex))
        refresh(changed);
    count = CountStatus(QuotedTable(), status);
    known = true;
    Counts.CountsChanged = true;
}

// Filters

QString TaskRecipients::FilterText(RecipientFilter filter) const
{
    switch (filter) {
    case RecipientFilter::All: return {};
    case RecipientFilter::Unsent: return Format("%s=%d", kStatusField, 0);
    case RecipientFilter::Sent:
        if (Counts.ReturnedKnown)
            return Format("%s in (%d,%d,%d)", kStatusField, 5, 8, 7);
        return Format("%s in (%d,%d,%d,%d)", kStatusField, 5, 8, 6, 7);
    case RecipientFilter::Failures:
        if (Live)
            return Format("%s=%d", kStatusField, 9);
        return Format("(%s=%d) OR (%s=%d)", kStatusField, 9, kStatusField, 1);
    case RecipientFilter::Responses: return Format("%s=%d", kStatusField, 8);
    case RecipientFilter::Returned: return Format("%s=%d", kStatusField, 6);
    case RecipientFilter::Unsubscribed: return Format("%s=%d", kStatusField, 7);
    }
    return {};
}

QString TaskRecipients::WhereClause(RecipientFilter filter) const
{
    const QString field = QuoteText(u"SendStatus", true);
    switch (filter) {
    case RecipientFilter::All: return {};
    case RecipientFilter::Unsent: return Format(" WHERE (%s=%d)", field, 0);
    case RecipientFilter::Sent: return Format(" WHERE (%s in (%d,%d,%d,%d))", field, 5, 8, 6, 7);
    case RecipientFilter::Failures:
        if (Live)
            return Format(" WHERE (%s=%d)", field, 9);
        return Format(" WHERE (%s=%d) OR (%s=%d)", field, 9, field, 1);
    case RecipientFilter::Responses: return Format(" WHERE (%s=%d)", field, 8);
    case RecipientFilter::Returned: return Format(" WHERE (%s=%d)", field, 6);
    case RecipientFilter::Unsubscribed: return Format(" WHERE (%s=%d)", field, 7);
    }
    return {};
}

void TaskRecipients::ApplyRecipientFilter(RecipientFilter filter, bool force)
{
    m_filter = filter;
    if (!SendListActive())
        return;
    if (filter == RecipientFilter::Responses)
        CountResponses();
    else if (filter == RecipientFilter::Returned)
        CountReturned();
    else if (filter == RecipientFilter::Unsubscribed)
        CountUnsubscribed();
    Table& list = List();
    const QString text = FilterText(filter);
    const QString current = list.Filtered() ? list.Filter() : QString();
    if (!force && text == current)
        return;
    if (text.isEmpty()) {
        list.SetFiltered(false);
    } else {
        list.SetFilter(text);
        list.SetFiltered(true);
    }
    list.First();
}

std::optional<qint64> TaskRecipients::FilterCount(RecipientFilter filter) const
{
    const auto known = [](bool isKnown, qint64 count) { return isKnown ? std::optional<qint64>(count) : std::nullopt; };
    switch (filter) {
    case RecipientFilter::All: return Counts.Total;
    case RecipientFilter::Unsent: return Counts.Total - Counts.Failed - Counts.Success;
    case RecipientFilter::Sent:
        return Counts.Success - (Counts.ReturnedKnown ? std::max<qint64>(0, Counts.Returned) : 0);
    case RecipientFilter::Failures: return Counts.Failed;
    case RecipientFilter::Responses: return known(Counts.ResponsesKnown, Counts.Responses);
    case RecipientFilter::Returned: return known(Counts.ReturnedKnown, Counts.Returned);
    case RecipientFilter::Unsubscribed: return known(Counts.UnsubscribedKnown, Counts.Unsubscribed);
    }
    return std::nullopt;
}

// Labels

QString TaskRecipients::ProgressLabel() const
{
    return Format("%d%%  (%s of %s)", PercentDone(Counts.Processed, Counts.Total, true),
                  FormatThousands(Counts.Processed), FormatThousands(Counts.Total));
}

QString TaskRecipients::SuccessLabel() const
{
    const qint64 attempted = Counts.Success + Counts.Failed;
    if (Counts.ReturnedKnown && Counts.Returned > 0) {
        const qint64 delivered = Counts.Success - Counts.Returned;
        return Format("%d%%  (Successfully Sent: %s, Returned as Undeliverable: %s, Failed: %s)",
                      PercentDone(delivered, attempted, true), FormatThousands(delivered),
                      FormatThousands(Counts.Returned), FormatThousands(Counts.Failed));
    }
    return Format("%d%%  (Successfully Sent: %s, Failed: %s)", PercentDone(Counts.Success, attempted, true),
                  FormatThousands(Counts.Success), FormatThousands(Counts.Failed));
}

QString TaskRecipients::StatusText(int status) const
{
    return SendStatusText(status, {.AttemptedAsError = !Live,
                                   .ShowUndeliverable = ShowsReturned(),
                                   .ShowUnsubscribed = true,
                                   .ShowResponded = ShowsResponses()});
}

int TaskRecipients::StatusImageIndex(int status) const
{
    switch (status) {
    case 0: return 73;
    case 1: return Live ? 115 : 218;
    case 5: return 23;
    case 6: return ShowsReturned() ? 92 : 23;
    case 7: return 89;
    case 8: return ShowsResponses() ? 22 : 23;
    case 9: return 218;
    default: return -1;
    }
}

// Marking

void TaskRecipients::MarkRecipient(RecipientMark kind)
{
    Table& list = List();
    if (list.IsEmpty())
        return;
    RecipientCounters& c = Counts;
    const auto current = static_cast<SendStatus>(list.Get(SendList::SendStatus));
    const bool pending = current == SendStatus::Pending;
    const bool failed = current == SendStatus::Attempted || current == SendStatus::Failed;
    const TSmtpAddress address{list.Get(SendList::FullName), list.Get(SendList::Email)};
    const auto setStatus = [&](SendStatus status) {
        list.Edit();
        list.Set(SendList::SendStatus, static_cast<int>(status));
        list.Post();
        c.CountsChanged = true;
    };
    // A recipient that was not counted as sent before counts as one now.
    const auto becomesSent = [&] {
        if (pending) {
            ++c.Success;
            ++c.Processed;
        } else if (failed) {
            --c.Failed;
            ++c.Success;
        }
    };
    // A sent recipient whose later finding changes leaves the counter of the old finding.
    const auto leavesFinding = [&] {
        if (current == SendStatus::SentUndeliverable)
            Adjust(c.Returned, -1);
        else if (current == SendStatus::SentUnsubscribed)
            Adjust(c.Unsubscribed, -1);
        else if (current == SendStatus::SentResponded)
            Adjust(c.Responses, -1);
    };
    const bool readCountsAsResponse =
        Instance<TMessageTrackingSettings>().GetResponseMethod() == TMessageTrackingSettings::ReadReceipts;
    if (kind == RecipientMark::ReadMessage && readCountsAsResponse) {
        RecordReadReceipt(address, {}, Now());
        kind = RecipientMark::Response;
        if (current == SendStatus::SentResponded)
            return;
        c.ResponsesMarked = true;
        becomesSent();
        leavesFinding();
        setStatus(SendStatus::SentResponded);
        Adjust(c.Responses, 1);
        return;
    }
    switch (kind) {
    case RecipientMark::Unsent:
        if (pending)
            return;
        if (failed) {
            --c.Failed;
            --c.Processed;
        } else if (CountsAsSent(static_cast<int>(current))) {
            --c.Success;
            --c.Processed;
            if (current == SendStatus::SentUndeliverable)
                Adjust(c.Returned, -1);
            else if (current == SendStatus::SentUnsubscribed)
                Adjust(c.Unsubscribed, -1);
            else if (current == SendStatus::SentResponded)
                Adjust(c.Responses, -1);
        }
        setStatus(SendStatus::Pending);
        c.StatusReset = true;
        return;
    case RecipientMark::Sent:
        if (CountsAsSent(static_cast<int>(current)))
            return;
        becomesSent();
        setStatus(SendStatus::Sent);
        return;
    case RecipientMark::Undeliverable:
        c.ReturnedMarked = true;
        if (current == SendStatus::SentUndeliverable)
            return;
        if (current != SendStatus::SentResponded) {
            becomesSent();
            leavesFinding();
            setStatus(SendStatus::SentUndeliverable);
            Adjust(c.Returned, 1);
        }
        MarkAddressUndeliverable(BounceKind::Temporary, address, Now());
        return;
    case RecipientMark::ReadMessage:
        // A recipient who already counts as sent keeps what was learnt of it.
        if (!CountsAsSent(static_cast<int>(current))) {
            becomesSent();
            setStatus(SendStatus::Sent);
        }
        RecordReadReceipt(address, {}, Now());
        return;
    case RecipientMark::Response:
        c.ResponsesMarked = true;
        if (current == SendStatus::SentResponded)
            return;
        becomesSent();
        leavesFinding();
        setStatus(SendStatus::SentResponded);
        Adjust(c.Responses, 1);
        RecordResponse(address, {}, Now());
        return;
    case RecipientMark::Unsubscribe:
        c.UnsubscribedMarked = true;
        if (current == SendStatus::SentUnsubscribed)
            return;
        becomesSent();
        leavesFinding();
        setStatus(SendStatus::SentUnsubscribed);
        Adjust(c.Unsubscribed, 1);
        RemoveMemberByAddress(address, Instance<TDatabaseSettings>().DefaultAdminRemoveAction);
        list.Refresh();
        return;
    }
}

void TaskRecipients::ToggleRecipientSent()
{
    if (!SendListActive() || List().IsEmpty())
        return;
    MarkRecipient(CountsAsSent(List().Get(SendList::SendStatus)) ? RecipientMark::Unsent : RecipientMark::Sent);
}

void TaskRecipients::MarkAllShown(RecipientMark kind)
{
    UpdateRecipientStatuses(kind == RecipientMark::Sent ? 5 : 0, std::nullopt);
    CountRecipients(false, false);
}

void TaskRecipients::MarkSelectedRecipients(const QList<qint64>& ids, RecipientMark kind)
{
    Database& file = dm().SendListDB;
    Table& list = List();
    const bool inTransactions = ids.size() > kTransactionThreshold;
    const ProgressScope progress(ids.size() > 100 ? ProgressScope::WithBeep : ProgressScope::Quietly);
    if (inTransactions)
        file.StartTransaction();
    try {
        int done = 0;
        for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
            if (inTransactions && !UpdateProgress({.Caption = "Updating Send Status",
                                                   .Message = "Updating send status for recipients...",
                                                   .Position = done,
                                                   .Total = ids.size()}))
                break;
            if (list.FindId(*id))
                MarkRecipient(kind);
            if (inTransactions && ++done % kRowsPerCommit == 0) {
                file.Commit();
                file.StartTransaction();
            }
        }
        if (inTransactions)
            file.Commit();
    } catch (...) {
        if (inTransactions && file.InTransaction())
            file.Commit();
        throw;
    }
}

void TaskRecipients::UpdateRecipientStatuses(int status, const std::optional<QStringList>& addresses)
{
    const ProgressScope progress;
    Database& file = dm().SendListDB;
    const QString update = Format("UPDATE %s SET %s=%d", QuotedTable(), QuoteText(u"SendStatus", true), status);
    ShowProgress({.Caption = "Updating Send Status", .Message = "Updating send status for members..."});
    try {
        if (!addresses) {
            file.Execute(update + WhereClause(m_filter));
        } else {
            // The addresses are the user's text: they reach the statement only as bound values.
            Transaction transaction(file);
            for (qsizetype first = 0; first < addresses->size(); first += kAddressesPerStatement) {
                const QStringList part = addresses->mid(first, kAddressesPerStatement);
                QList<Value> values;
                for (const QString& address : part)
                    values << address;
                QStringList places(part.size(), "?");
                file.Execute(update + Format(" WHERE (%s COLLATE CASEFOLD IN (%s))", QuoteText(u"Email", true),
                                             places.join(',')),
                             values);
            }
            transaction.Commit();
        }
    } catch (const EError& error) {
        Counts.CountsChanged = true;
        AddToDebugLog("UpdateRecipientStatuses", "ERROR: %s", error.Message());
        throw EError("Unable to update send status");
    }
    Counts.CountsChanged = true;
    List().Refresh();
}

bool TaskRecipients::BatchMark(const QStringList& lines, bool sent)
{
    QStringList addresses;
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        if (const QString address = ExtractEmailAddress(line.trimmed()); !address.isEmpty())
            addresses << address;
    }
    if (addresses.isEmpty())
        return false;
    UpdateRecipientStatuses(sent ? 5 : 0, addresses);
    CountRecipients(false, false);
    return true;
}

void TaskRecipients::DeleteRows(const QList<qint64>& ids)
{
    Database& file = dm().SendListDB;
    Transaction transaction(file);
    for (qsizetype first = 0; first < ids.size(); first += kAddressesPerStatement) {
        QList<Value> values;
        for (const qint64 id : ids.mid(first, kAddressesPerStatement))
            values << id;
        file.Execute(
            Format("DELETE FROM %s WHERE \"Index\" IN (%s)", QuotedTable(), QStringList(values.size(), "?").join(',')),
            values);
    }
    transaction.Commit();
    List().Refresh();
    CountRecipients(false, false);
}

bool TaskRecipients::AddRecipients(const QStringList& lines, bool sms)
{
    const bool built = BuildRecipientList(
        LineRecipientBuild{.Lines = lines,
                           .Interactive = true,
                           .MobileNumbers = sms,
                           .ClearFirst = false,
                           .ExcludeUnsubscribed = Instance<TSendExclusionSettings>().ExcludeUnsubscribedAddresses});
    List().Refresh();
    CountRecipients(false, false);
    return built;
}

// Writing back

bool TaskRecipients::SaveSendTasksCounts()
{
    const RecipientCounters& c = Counts;
    if (c.Total + c.Success + c.Failed == 0 || Live || !Loaded || !c.CountsChanged)
        return false;
    AddToDebugLog("SaveSendTasksCounts", "Updated Sendsuccess to: %d", c.Success);
    try {
        if (LocateSendTask(TaskIndex)) {
            Table& task = dm().tblSendTasks;
            task.Edit();
            task.Set(SendTask::RecipientTotal, static_cast<int>(c.Total));
            task.Set(SendTask::RecipientSent, static_cast<int>(c.Processed));
            task.Set(SendTask::RecipientSentSuccess, static_cast<int>(c.Success));
            task.Set(SendTask::RecipientSentFailure, static_cast<int>(c.Failed));
            if (c.ReturnedKnown && c.Returned >= 0)
                task.Set(SendTask::BouncedCount, static_cast<int>(c.Returned));
            if (c.ResponsesKnown && c.Responses >= 0)
                task.Set(SendTask::ResponseCount, static_cast<int>(c.Responses));
            if (c.UnsubscribedKnown && c.Unsubscribed >= 0)
                task.Set(SendTask::UnsubscribedCount, static_cast<int>(c.Unsubscribed));
            const int status = task.Get(SendTask::Status);
            if (status != static_cast<int>(TaskStatus::Archived)) {
                if (c.Success < c.Total && status == static_cast<int>(TaskStatus::Completed) && c.StatusReset)
                    task.Set(SendTask::Status, static_cast<int>(TaskStatus::Active));
                else if (c.Success >= c.Total)
                    task.Set(SendTask::Status, static_cast<int>(TaskStatus::Completed));
            }
            task.Post();
        }
    } catch (const EError& error) {
        AddToDebugLog("SaveSendTasksCounts", "ERROR: %s", error.Message());
        if (dm().tblSendTasks.State() != CursorState::Browse)
            dm().tblSendTasks.Cancel();
    }
    Counts.CountsChanged = false;
    Counts.StatusReset = false;
    return true;
}

void TaskRecipients::Release()
{
    SaveSendTasksCounts();
    if (Loaded && !Live)
        CloseSendMailTable(false);
    if (dm().tblSendList && SendListActive())
        dm().tblSendList->SetFiltered(false);
    Loaded = false;
}
