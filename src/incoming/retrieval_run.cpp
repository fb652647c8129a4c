/*
 * Runs one account's retrieval from start to clean-up and reports its progress to the view.
 * ProcessAccount builds the run, makes it the current one and either drives it directly or hands
 * it to the view. Start picks the retrieval by method and returns once that has ended; Close then
 * saves the database and removes the temporary files gathered on the way. The counts shown come
 * from the shared DisplayCounts, which Start clears, and cancelling works through a shared flag.
 */
#include "incoming/retrieval_run.h"

#include "database/data_module.h"
#include "database/database_info.h"
#include "database/open_database.h"
#include "foundation/debug_log.h"
#include "foundation/file_names.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/inline_picture_marker.h"
#include "foundation/product_registry.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/shell.h"
#include "foundation/text.h"
#include "incoming/desktop_retrieval.h"
#include "incoming/pop3_retrieval.h"
#include "incoming/retrieval_host.h"
#include "members/statistics.h"
#include "net/mime_message.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/program_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

/// The run in progress, for the handlers of its messages.
struct CurrentRun {
    // Null while no run is in progress.
    TRetrievalRun* Run = nullptr;
};

/// Makes the run the current one for as long as it lives.
class CurrentRunScope {
public:
    // Remembers the run that was current before, so that a run started inside another gives the
    // place back to the outer one when it ends.
    explicit CurrentRunScope(TRetrievalRun& run) : m_outer(Instance<CurrentRun>().Run)
    {
        Instance<CurrentRun>().Run = &run;
    }
    ~CurrentRunScope() { Instance<CurrentRun>().Run = m_outer; }
    Q_DISABLE_COPY_MOVE(CurrentRunScope)

private:
    TRetrievalRun* m_outer;
};

RetrievalRunView& View()
{
    return Instance<RetrievalRunView>();
}

}  // namespace

// Closes the run itself; the further Close in ProcessAccount then does nothing.
void UnwatchedRetrievalRun::RunModal(TRetrievalRun& run)
{
    run.Start();
    run.Close();
}

TRetrievalRun::TRetrievalRun(RetrievalHost& host) : m_host(host) {}

TRetrievalRun::~TRetrievalRun() = default;

void TRetrievalRun::SetSwitches(const RetrievalSwitches& switches)
{
    ProcessListMessages = switches.ProcessListMessages;
    ProcessMembersMessages = switches.ProcessMembersMessages;
    ProcessAutoResponders = switches.ProcessAutoResponders;
    RuleAccountKind = switches.RuleAccountKind;
    RuleName = switches.RuleName;
    ResponderName = switches.ResponderName;
}

// The list holds names as CidMarkerFileName returns them, and duplicates are compared in that
// form. An entry for which it returns nothing is left out.
void TRetrievalRun::AddFileToDelete(const QString& fileOrReference)
{
    const QString file = CidMarkerFileName(fileOrReference);
    if (!file.isEmpty() && !FilesToDelete.contains(file))
        FilesToDelete.append(file);
}

void TRetrievalRun::AddAttachmentsToDelete(const QStringList& list)
{
    for (const QString& entry : list)
        AddFileToDelete(entry);
}

void TRetrievalRun::AddFolderToDelete(const QString& folder)
{
    if (!folder.isEmpty() && !FoldersToDelete.contains(folder))
        FoldersToDelete.append(folder);
}

// Undoes AddFileToDelete, so it looks for the converted name first; the text as given is tried
// only when that removed nothing. Has to be called before Close, which deletes whatever is still
// listed.
void TRetrievalRun::KeepFile(const QString& fileOrReference)
{
    if (FilesToDelete.removeAll(CidMarkerFileName(fileOrReference)) == 0)
        FilesToDelete.removeAll(fileOrReference);
}

// List mail decides the title first. Without it, members' posts win over auto-responders, and a
// run with no switch set gets the mailing list captions. The same three counters are relabelled,
// so "Subscribes" carries forwarded posts or responses in the other two kinds of run.
RetrievalCounterCaptions TRetrievalRun::CounterCaptions() const
{
    // A TaskCaption of "2 of 5" gives the ending " (Task 2 of 5)"; a run on its own gets plain
    // dots.
    const QString taskText = TaskCaption.isEmpty() ? QStringLiteral("...") : Format(" (Task %s)", TaskCaption);
    RetrievalCounterCaptions captions;
    if (!ProcessListMessages && ProcessMembersMessages) {
        captions = {.Title = "Retrieving Messages Sent by Members" + taskText,
                    .Subscribes = "Forwarded:",
                    .Undeliverables = "Unknown:",
                    .Unsubscribes = "Account:",
                    .ShowAccount = true};
    } else if (ProcessListMessages || !ProcessAutoResponders) {
        captions = {.Title = "Retrieving Mailing List Messages" + taskText,
                    .Subscribes = "Subscribes:",
                    .Undeliverables = "Undeliverables:",
                    .Unsubscribes = "Unsubscribes:",
                    .Movement = "Movement:"};
    } else {
        captions = {.Title = "Retrieving Auto-Responder Messages" + taskText,
                    .Subscribes = "Responses:",
                    .Undeliverables = "Unknown:",
                    .Unsubscribes = "Account:",
                    .ShowAccount = true};
    }
    if (captions.ShowAccount) {
        if (!ResponderName.isEmpty()) {
            captions.Unsubscribes = "Responder: ";
            captions.AccountText = ResponderName;
        } else {
            captions.AccountText = GetRetrievalAccountName(Account);
        }
    }
    return captions;
}

QString TRetrievalRun::PreparingTitle()
{
    return QString(ProductRegistry::kProduct) + " (Preparing...)";
}

void TRetrievalRun::Start()
{
    AddToDebugLog("StartRetrieval", "begin");
    m_marquee = false;
    View().SetBarState(RetrievalBarState::Normal);
    // Taken once, so that the status text, the log and the retrieval below all follow the same
    // method.
    const int method = GetRetrievalMethod(Account);
    switch (method) {
    case int(RetrievalMethod::OutlookFolder): SetStatusText("Connecting to Outlook..."); break;
    case int(RetrievalMethod::Pop): SetStatusText("Connecting to Mail Server..."); break;
    case int(RetrievalMethod::EmailSoftware):
        SetStatusText("Connecting to E-mail Software...");
        // The e-mail program tells no total.
        m_marquee = true;
        View().SetBarState(RetrievalBarState::Marquee);
        break;
    default: break;
    }

    // The flag is shared between runs, so one left set by an earlier Cancel has to be cleared
    // before messages are fetched.
    SetProcessingCancelled(false);
    const auto hourglass = ShowHourglass();
    // These counts must be zeroed before the display update below, or the window would open with
    // the figures of the run before.
    ProcessedCount = 0;
    NotProcessedCount = 0;
    DisplayCounts().RetrievalRun.Clear();
    // The position of -1 refreshes the counters without touching the progress bar or the title.
    UpdateProgressDisplay(-1, 100);
    AddToDebugLog("StartRetrieval", "RetrievalMethod=%d", method);

    switch (method) {
    case int(RetrievalMethod::OutlookFolder): RetrieveOutlookMessages(*this); break;
    case int(RetrievalMethod::Pop): RetrievePopMessages(*this); break;
    case int(RetrievalMethod::EmailSoftware): RetrieveEmailSoftwareMessages(*this); break;
    default: break;
    }
    // Reached for an unknown method as well, so the view is told of the end even when nothing was
    // retrieved.
    Finish();
    AddToDebugLog("StartRetrieval", "end");
}

void TRetrievalRun::UpdateProgressDisplay(int position, int total)
{
    RetrievalRunView& view = View();
    // A negative position means counters only. In a marquee run there is no total to work a
    // percentage from, so the bar and title are left alone while the counters still move.
    if (position >= 0 && !m_marquee) {
        const int percent = PercentDone(position, total, true);
        view.SetProgress(percent);
        view.SetApplicationTitle(
            TaskCaption.isEmpty()
                ? Format("%s (Processing Messages - %d%%)", QString(ProductRegistry::kProduct), percent)
                : Format("%s (Processing Task %s)", QString(ProductRegistry::kProduct), TaskCaption));
    }

    const TStatisticCounts& counts = DisplayCounts().RetrievalRun;
    RetrievalCounterValues values;
    if (ProcessListMessages) {
        values = {.Subscribes = counts.SubscribesText(),
                  .Unsubscribes = counts.UnsubscribesText(),
                  .Undeliverables = counts.BouncesText(),
                  .Movement = counts.MovementText()};
    } else {
        // Fills the slots that CounterCaptions relabels: the processed count goes under
        // "Forwarded:" or "Responses:" and the rest under "Unknown:". The other two stay empty.
        values.Subscribes = FormatThousands(ProcessedCount);
        values.Undeliverables = QString::number(NotProcessedCount);
    }
    view.SetCounters(values);

    const TDatabaseProperties& list = gDatabaseProperties();
    // Adds the run's net movement to the list's recorded total: 1200 records and a movement of -3
    // show 1197. The cast makes the sum 64 bits wide.
    view.SetMembershipLine(Format("%s in %s Groups", FormatThousands(qint64(list.UniqueRecords) + counts.Movement),
                                  FormatThousands(list.Groups)));
}

void TRetrievalRun::SetStatusText(const QString& text)
{
    View().SetStatusText(text);
}

void TRetrievalRun::ShowProgressError()
{
    View().SetBarState(RetrievalBarState::Error);
}

// Only raises the shared flag and tells the view; it does not end the run by itself. Finish still
// comes from Start once the retrieval returns.
void TRetrievalRun::Cancel()
{
    RetrievalRunView& view = View();
    view.SetBarState(RetrievalBarState::Paused);
    SetProcessingCancelled(true);
    Beep();
    view.CancelRequested();
}

void TRetrievalRun::Close()
{
    // Both a view and ProcessAccount may close the same run, so the second call must not save or
    // delete again.
    if (m_closed)
        return;
    m_closed = true;
    if (dmQV().DatabaseOpen) {
        try {
            SaveDatabase(false);
        } catch (const std::exception& error) {
            // A failed save is logged and not passed on, so that the temporary files are still
            // removed.
            AddToDebugLog("GetMessages.FormClose", "Error: %s", QString::fromUtf8(error.what()));
        }
    }
    // Files go before folders, since a folder that still holds files is kept. A file that cannot
    // be removed does not stop the loop.
    for (const QString& file : std::as_const(FilesToDelete)) {
        AddToDebugLog("GetMessages.FormClose", "Flag: %s", file);
        QFile::remove(file);
    }
    FilesToDelete.clear();
    // Folders that still hold files keep them for a queued message or for the errors list.
    for (const QString& folder : std::as_const(FoldersToDelete))
        CheckDeleteTemporaryAttachmentsFolder(folder, true);
    FoldersToDelete.clear();
    View().SetApplicationTitle({});
}

void TRetrievalRun::Finish()
{
    // Cleared before the view is told, so that a view that looks at the run from Finished already
    // sees it idle.
    Busy = false;
    View().Finished();
}

void ProcessAccount(RetrievalHost& host, const TRetrievalAccount& account, const RetrievalSwitches& switches,
                    int taskNumber, int taskCount)
{
    TRetrievalRun run(host);
    // A single account gets no caption, which makes the title show a percentage instead of the
    // task.
    if (taskCount > 1)
        run.TaskCaption = Format("%d of %d", taskNumber, taskCount);
    run.Account = account;
    run.SetSwitches(switches);
    run.StartOnShow = true;
    // Declared after the run and therefore destroyed before it, so CurrentRetrievalRun never
    // returns a run that is already gone.
    const CurrentRunScope current(run);
    RetrievalRunView& view = View();
    if (view.MainWindowHidden()) {
        // Nobody is looking: the run goes without a window. It still cleans up after itself, so that a program
        // that runs for weeks in the tray does not gather copies of every message it read.
        run.Start();
        run.Close();
    } else {
        view.RunModal(run);
        // Makes sure of the clean-up whether or not the view closed the run itself.
        run.Close();
    }
}

// The pointer is valid only while ProcessAccount is at work, so callers must check for null and
// not keep it.
TRetrievalRun* CurrentRetrievalRun()
{
    return Instance<CurrentRun>().Run;
}
