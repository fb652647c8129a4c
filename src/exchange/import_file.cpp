#include "exchange/import_file.h"

#include "exchange/exchange_host.h"
#include "exchange/import_transaction.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/hourglass.h"
#include "foundation/processing_summary.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "members/address_changes.h"
#include "members/group_editing.h"
#include "members/group_name_rules.h"
#include "members/member_messages.h"
#include "members/vacation.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "requests/subscribe.h"
#include "requests/unsubscribe.h"
#include "sending/removed_addresses.h"

#include <QHash>

#include <optional>

namespace {

constexpr char kTag[] = "ImportFile";

/// Entries between two commits of a long import.
constexpr int kCommitInterval = 5000;

/// What step 2.5 finds for an entry in the caller's parallel lists.
struct EntryExtras {
    TQVNAddress Details;
    QString Group;
    bool GroupFromList = false;
};

/// The parallel lists of an address source, looked up by address. The hash is built once: a search of the list for
/// each entry would make a long list quadratic.
class ParallelLists {
public:
    explicit ParallelLists(const ImportFileArguments& arguments) : m_arguments(arguments)
    {
        const QStringList* addresses = arguments.AddressList;
        const QStringList* details = arguments.DetailList;
        m_usable = arguments.Action == ImportAction::Subscribe && addresses && !addresses->isEmpty() && details &&
                   details->size() == addresses->size();
        if (!m_usable)
            return;
        m_positions.reserve(addresses->size());
        for (qsizetype i = 0; i < addresses->size(); ++i)
            if (!m_positions.contains(addresses->at(i)))
                m_positions.insert(addresses->at(i), static_cast<int>(i));
    }

    bool Usable() const { return m_usable; }

    EntryExtras Find(const QString& line, const QString& entryGroup) const
    {
        EntryExtras extras{.Group = entryGroup};
        int position = m_positions.value(ExtractEmailAddress(line).toUpper(), -1);
        if (position < 0)
            position = m_positions.value(line.toUpper(), -1);
        AddToDebugLog(kTag, "Index of item: %d", position);
        if (position >= 0)
            extras.Details.SetTabText(m_arguments.DetailList->at(position));

        const QStringList* groups = m_arguments.GroupList;
        const qsizetype groupCount = groups ? groups->size() : 0;
        if (m_arguments.Group.trimmed().isEmpty() && groupCount > 0) {
            const QString group =
                position >= 0 && position < groupCount ? CleanGroupNames(groups->at(position)) : QString();
            if (!group.isEmpty()) {
                extras.Group = group;
                extras.GroupFromList = true;
                AddToDebugLog(kTag, "Group specified: %s", group);
            } else {
                extras.Group = GetDefaultGroupName();
            }
        } else {
            AddToDebugLog(kTag, "Groups not specified (%s,%d)", m_arguments.Group, groupCount);
        }
        return extras;
    }

private:
    const ImportFileArguments& m_arguments;
    bool m_usable = false;
    QHash<QString, int> m_positions;
};

struct Entry {
    TSmtpAddress Address;
    QString Group;
    bool Skip = false;
};

Entry ReadEntry(const QString& line, const ImportFileArguments& arguments, const QString& group, QChar delimiter)
{
    Entry entry{.Group = group};
    if (!arguments.Split) {
        entry.Address = TextToSmtpAddress(TrimAll(line, true), true);
        return entry;
    }
    const QStringList pieces = SplitToList(line, delimiter, {.KeepEmpty = true, .HonourQuotes = true});
    if (pieces.isEmpty()) {
        entry.Skip = true;
        return entry;
    }
    entry.Address = TextToSmtpAddress(pieces.at(0), true);
    if (pieces.size() > 1)
        entry.Group = pieces.at(1).trimmed();
    return entry;
}

bool CarryOut(const ImportFileArguments& arguments, const Entry& entry, const EntryExtras& extras)
{
    const DateTime now = Now();
    switch (arguments.Action) {
    case ImportAction::Subscribe:
    case ImportAction::Unsubscribe:
        return ProcessSubscribeOrUnsubscribe(
            arguments.Action == ImportAction::Subscribe,
            {.Address = entry.Address,
             .Group = extras.Group,
             .Details = extras.Details,
             .JoinReason = arguments.ChangeReason,
             .IgnoreBlocking = false,
             .SendAcknowledgements = arguments.SendAcknowledgement,
             .DoubleOptIn = arguments.DoubleOptIn,
             .Source = arguments.ManualEntry ? RequestSource::Import : RequestSource::Member,
             .HistoryMode = arguments.HistoryMode,
             .IgnoreGroupLock = ExchangeLayerHost().CanJoinLockedGroupWhenManuallyInserting(),
             .WrongGroupAction = extras.GroupFromList ? std::optional(RequestGroupAction::CreateGroup) : std::nullopt});
    case ImportAction::UnsubscribeFromAll:
        return UnsubscribeFromAllGroups(entry.Address, extras.Details, arguments.ChangeReason, false,
                                        arguments.HistoryMode);
    case ImportAction::MarkUndeliverable:
        // The count of undeliverable messages itself tells an address that is no member's, which a summary must list.
        return ProcessBounce(arguments.Bounce, entry.Address, {}, now, true);
    case ImportAction::RecordResponse: return RecordResponse(entry.Address, {}, now);
    case ImportAction::Vacation:
        return SetVacationStatus(entry.Address, true, 0, arguments.SendAcknowledgement, now, false);
    case ImportAction::RemovedAsUndeliverable:
    case ImportAction::RemovedAsUnsubscribed:
        return AddToRemovedList({.Address = entry.Address,
                                 .Kind = arguments.Action == ImportAction::RemovedAsUndeliverable
                                             ? RemovalKind::Undeliverable
                                             : RemovalKind::Unsubscribed,
                                 .Date = now});
    }
    return false;
}

bool CountsFailures(ImportAction action)
{
    return action != ImportAction::RemovedAsUndeliverable && action != ImportAction::RemovedAsUnsubscribed;
}

/// The outcome of a run so far.
struct RunCounts {
    int Processed = 0;
    int Succeeded = 0;
    bool Stopped = false;  ///< The user ended the run after an error or in the summary.
    TSmtpAddress LastAddress;
};

void Report(const ImportFileArguments& arguments, RunCounts& counts, const QStringList& failures)
{
    const ImportSummaryMode mode = arguments.SummaryMode;
    if (mode != ImportSummaryMode::Always && !(mode == ImportSummaryMode::OnFailures && !failures.isEmpty()))
        return;
    const QString processed = FormatThousands(counts.Processed);
    const QString succeeded = FormatThousands(counts.Succeeded);
    switch (arguments.Action) {
    case ImportAction::Vacation:
        ShowInformation(Format("Importation of %s records has completed.  Vacation status was enabled successfully "
                               "for %s members.",
                               processed, succeeded));
        return;
    case ImportAction::RemovedAsUndeliverable:
    case ImportAction::RemovedAsUnsubscribed:
        ShowInformation(Format("Importation of %s records has completed.  %s addresses were added to the removed "
                               "list.",
                               processed, succeeded));
        return;
    default: break;
    }
    const bool ok = ShowImportationProcessingSummary(
        {.Action = arguments.Action,
         .LastAddress = counts.LastAddress,
         .Processed = counts.Processed,
         .Succeeded = counts.Succeeded,
         .Failures = failures,
         .OkCancel = arguments.Action == ImportAction::Subscribe && !failures.isEmpty(),
         .AllowAlwaysShow = mode != ImportSummaryMode::Always});
    if (!ok) {
        AddToDebugLog(kTag, "ShowImportationProcessingSummary Cancelled");
        counts.Stopped = true;
    }
}

/// Asks whether to go on after an entry's error; true to go on.
bool ContinueAfterError(int index, const QString& message)
{
    return MessageDialog({.Text = Format("An error was encountered processing line %s: %s.\r\n\r\nDo you want to "
                                         "continue?",
                                         FormatThousands(index), message),
                          .Type = MessageType::Warning,
                          .Buttons = {Answer::Yes, Answer::No}}) == Answer::Yes;
}

/// Runs the entries; false when the run was cancelled, which leaves out the summary.
bool RunEntries(const ImportFileArguments& arguments, const QString& group, ImportTransaction& transaction,
                RunCounts& counts, QStringList& failures)
{
    const QStringList& list = arguments.List;
    const QChar delimiter = arguments.Delimiter.isEmpty() ? QChar(',') : arguments.Delimiter.at(0);
    const ParallelLists parallel(arguments);
    for (qsizetype index = 0; index < list.size(); ++index) {
        const QString& line = list.at(index);
        try {
            if (TrimAll(line, true).isEmpty())
                continue;
            if (arguments.ShowProgress && ProgressDue())
                UpdateProgress({.Caption = arguments.ProgressCaption,
                                .Message = "Processing address: " + line,
                                .Position = index,
                                .Total = list.size()});
            if (ProcessingCancelled())
                return false;

            const Entry entry = ReadEntry(line, arguments, group, delimiter);
            if (entry.Skip)
                continue;
            counts.LastAddress = entry.Address;
            const EntryExtras extras =
                parallel.Usable() ? parallel.Find(line, entry.Group) : EntryExtras{.Group = entry.Group};
            LastResultText().clear();
            if (CarryOut(arguments, entry, extras))
                ++counts.Succeeded;
            else if (CountsFailures(arguments.Action) && !LastResultText().isEmpty())
                failures.append(LastResultText() + "|" + entry.Address.GetAddress());

            if (++counts.Processed % kCommitInterval == 0)
                transaction.CommitBlock();
        } catch (const std::exception& error) {
            SetProgressError();
            AddToDebugLog(kTag, "Error: %s", error);
            if (arguments.ConfirmErrors && !ContinueAfterError(static_cast<int>(index), ErrorText(error))) {
                counts.Stopped = true;
                break;
            }
        }
    }
    return true;
}

}  // namespace

int ImportFile(const ImportFileArguments& arguments)
{
    AddToDebugLog(kTag, "Start, entry count=%d", arguments.List.size());
    AddToDebugLog(kTag, "Group: %s", arguments.Group);
    const QString group = TrimAll(arguments.Group);
    SetProcessingCancelled(false);
    QStringList failures;
    const auto hourglass = ShowHourglass();
    RunCounts counts;
    bool finished = false;
    std::optional<ImportTransaction> transaction;
    try {
        transaction.emplace();
        finished = RunEntries(arguments, group, *transaction, counts, failures);
        if (finished) {
            if (arguments.ShowProgress)
                HideProgress();
            Report(arguments, counts, failures);
        }
    } catch (const std::exception& error) {
        if (arguments.ConfirmErrors)
            ShowError(ErrorText(error));
        AddToDebugLog(kTag, "Error 2: %s", error);
    }
    // Whatever ended the run, what it changed stays: the user may stop it, but never loses the entries done.
    if (transaction)
        transaction->Commit();
    HideProgress(arguments.List.size() > 100);
    const int result = counts.Stopped ? -1 : counts.Succeeded;
    if (finished)
        AddToDebugLog(kTag, "End, result=%d", result);
    return result;
}

bool ShowImportationProcessingSummary(const ImportSummary& summary)
{
    QString verb;
    switch (summary.Action) {
    case ImportAction::Unsubscribe: verb = "removed from your mailing list"; break;
    case ImportAction::Subscribe: verb = "added to your mailing list"; break;
    case ImportAction::MarkUndeliverable:
        verb = summary.Processed == 1 ? "processed as an undeliverable recipient"
                                      : "processed as undeliverable recipients";
        break;
    default: return true;
    }
    const QString address = summary.LastAddress.GetAddress();
    if (summary.Processed == 0) {
        ShowInformation("No addresses were found for processing.");
        return true;
    }
    if (summary.Processed == 1 && summary.Succeeded == 1 && !address.isEmpty()) {
        ShowInformation(Format("%s has been %s.", address, verb));
        return true;
    }
    if (summary.Succeeded == summary.Processed) {
        ShowInformation(Format("%s members have been %s.", FormatThousands(summary.Processed), verb));
        return true;
    }
    if (summary.Processed == 1 && !summary.Failures.isEmpty()) {
        const QString reason = summary.Failures.first().section('|', 0, 0);
        ShowInformation(Format("%s could not be %s:", address, verb) + "\r\n\r\n" + reason);
        return true;
    }
    QString heading;
    if (summary.Succeeded == 0)
        heading = Format("No members could be %s", verb);
    else if (summary.Succeeded == 1)
        heading = Format("One member has been %s", verb);
    else
        heading = Format("%s members have been %s", FormatThousands(summary.Succeeded), verb);
    QStringList failures = summary.Failures;
    return ShowProcessingSummary(heading, failures, summary.OkCancel, summary.AllowAlwaysShow);
}
