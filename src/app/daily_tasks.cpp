/*
 * Does the work due once a day and makes the mailing list's backups. PerformDailyTasks compares
 * the stored day number with today, then runs greetings, reminders, opt-in and vacation handling,
 * and, unless the program is closing, synchronisation and optimisation; the backup comes last.
 * Progress is kept in shared settings objects, so a step records its date there before the work it
 * covers. Steps that queue mail set Pending in AutomatedMessagesState. BackupMailingList can also
 * be called by itself and chooses between e-mail and file.
 */
#include "app/automated_sending.h"
#include "app/main_window_services.h"
#include "app/program_settings.h"
#include "app/retrieval_timer.h"
#include "app/settings_load.h"
#include "database/data_module.h"
#include "database/database_info.h"
#include "foundation/date_routines.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/file_names.h"
#include "foundation/format.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/auto_checking_settings.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings_folder.h"
#include "members/group_information.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "requests/birthday_reminders.h"
#include "requests/double_opt_in.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>

namespace {

constexpr char kSettingsIni[] = "Settings.ini";
constexpr char kAccountsIni[] = "Accounts.ini";

DateTime DayOf(int dayNumber)
{
    // Widened before multiplying, since a 32-bit product of milliseconds overflows from day 25 on
    // (25 × 86,400,000 = 2,160,000,000).
    return DateTime::FromMSecs(qint64(dayNumber) * DateTime::kMSecsPerDay);
}

void SendBirthdayGreetingsSinceLastRun(int today)
{
    TAutoCheckingSettings& checking = Instance<TAutoCheckingSettings>();
    TProgramSettings& program = Instance<TProgramSettings>();
    // Has to be worked out before the two dates below are overwritten; afterwards the range would
    // be empty.
    const DayRange days =
        BirthdayGreetingDays(program.LastBirthdayDeliveryDate, checking.LastDailyTaskProcessing, today);
    // Set first, so that a run cut short does not greet the same members again.
    checking.LastDailyTaskProcessing = today;
    program.LastBirthdayDeliveryDate = today;
    AddToDebugLog("PerformDailyTasks", "Set LastDailyTaskProcessingDate: %s", DateToIsoText(DayOf(today)));
    // Only ever set to true here, so a run without greetings does not clear what another step has
    // queued.
    if (SendBirthdayGreetings(DayOf(days.From), DayOf(days.To)))
        Instance<AutomatedMessagesState>().Pending = true;
}

void SynchroniseOutlookWhenDue()
{
    const TProgramSettings& program = Instance<TProgramSettings>();
    // Exactly twelve hours is not yet due; the difference has to be greater.
    if (!program.AutomatedOutlookSyncEnabled || Now() - program.LastSyncDate <= std::chrono::hours(12))
        return;
    if (ConfirmAutomatedAction("Quorvane is attempting to synchronize contacts with Outlook."))
        Instance<AutomaticWorkWindow>().SynchroniseOutlookContacts();
}

void OptimiseDatabaseWhenDue()
{
    TProgramSettings& program = Instance<TProgramSettings>();
    if (!program.AutomatedDBOptimizeEnabled)
        return;
    // A stored frequency of zero or less counts as one day; otherwise the optimisation would be
    // due at every run.
    const int days = std::max(program.AutomatedDBOptimizeFrequency, 1);
    if (Now() - program.AutomatedDBOptimizeLastOptimizeDate <= std::chrono::days(days))
        return;
    if (!ConfirmAutomatedAction("Quorvane is attempting to optimize your database."))
        return;
    // Recorded after the user agrees but before the work starts: a refusal leaves the optimisation
    // due at the next daily run, while an attempt that fails waits for the full interval.
    program.AutomatedDBOptimizeLastOptimizeDate = Now();
    Instance<AutomaticWorkWindow>().PerformAutomaticOptimization();
}

/// The folder's value stripped of what may surround the list-folder placeholder.
QString FolderKeyword(const QString& folder)
{
    // The result is for comparison only, never for use as a path, as it is upper-cased and loses
    // its spaces. "%db-folder%\" becomes "DB-FOLDER", while "/home/db" becomes "HOME/DB" and
    // matches no keyword.
    QString text = folder.toUpper();
    text.remove(' ');
    const auto trimmable = [](QChar c) { return c == '%' || c == '/' || c == '\\'; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && trimmable(text[start]))
        ++start;
    while (end > start && trimmable(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

QString WithSlash(QString folder)
{
    folder.replace('\\', '/');
    // An empty folder stays empty, as a lone slash would point to the root of the file system.
    if (!folder.isEmpty() && !folder.endsWith('/'))
        folder += '/';
    return folder;
}

/// Copies a settings file beside the backup as "<name>_backup.ini". False when an existing file could not be copied.
bool CopySettingsFile(const QString& name, const QString& folder)
{
    const QString source = GetSettingsFolder() + name;
    // A settings file that was never written is nothing to back up, so this counts as success.
    if (!QFileInfo::exists(source))
        return true;
    QString target = folder + name;
    target.replace(".ini", "_backup.ini", Qt::CaseInsensitive);
    // QFile::copy does not overwrite, so the previous backup's copy has to go first or every later
    // backup would fail here.
    QFile::remove(target);
    if (QFile::copy(source, target))
        return true;
    AddToDebugLog("BackupMailingList", "Unable to copy %s to %s", source, target);
    return false;
}

bool BackUpByEmail(const TDatabaseBackup& backup, const QString& fileName, bool report, bool reportFailure,
                   bool remoteCommand)
{
    bool sent = false;
    try {
        sent = SendMailingList({.EmailList = backup.BackUpEmail,
                                .ExportOption = report,
                                .IsBackup = true,
                                .IsRemoteCommand = remoteCommand,
                                .FileName = fileName});
    } catch (const std::exception& error) {
        // SendMailingList raises an error when the list has no valid address; it is logged and
        // then handled like a false result, so the caller sees no exception.
        AddToDebugLog("BackupMailingList", "Error: %s", ErrorText(error));
    }
    if (sent && report)
        ShowInformation("Your mailing list has been backed up and added to the delivery queue.");
    // A cancelled run is not reported as an error, since the user ended it.
    if (!sent && reportFailure && !ProcessingCancelled())
        ShowInformation(Format("An error was encountered sending your back up file to the e-mail address, %s.",
                               backup.BackUpEmail));
    CommenceTimer(false, true);
    return sent;
}

bool BackUpToFile(const QString& fileName, bool report, bool reportFailure)
{
    bool done = Instance<MemberFileExport>().ExportMembersToFile(fileName, {}, false);
    if (done) {
        // Writes the settings held in memory to disk first, so that the copies below hold the
        // current values. If copying the first file fails, the second is not tried and the whole
        // backup counts as failed.
        SaveAllSettings();
        const QString folder = QFileInfo(fileName).absolutePath() + '/';
        done = CopySettingsFile(kSettingsIni, folder) && CopySettingsFile(kAccountsIni, folder);
    }
    if (done && report)
        ShowInformation(Format("Your database has been backed up to the file, %s.  You can view it with a spreadsheet "
                               "program, such as Microsoft Excel.",
                               fileName));
    if (!done && reportFailure && !ProcessingCancelled())
        ShowInformation(Format("An error was encountered backing up your database to the file, %s.", fileName));
    return done;
}

}  // namespace

DayRange BirthdayGreetingDays(int lastGreetingDay, int lastDailyDay, int today)
{
    // Zero means no greeting day is recorded yet, so the last daily run stands in. With last = 100
    // and today = 103 the range is 101 to 103; with last = 50 it is 97 to 103, seven days. A
    // forced second run on day 103 gives 104 to 103, an empty range.
    const int last = lastGreetingDay == 0 ? lastDailyDay : lastGreetingDay;
    // Days missed while the program was not running are greeted late, but no more than a week of them.
    return {.From = std::max(last + 1, today - 7 + 1), .To = today};
}

void PerformDailyTasks(bool closing, bool force)
{
    constexpr char kTag[] = "PerformDailyTasks";
    AddToDebugLog(kTag, "Start");
    const int today = Now().DayNumber();
    // The stored day is updated by the birthday step, the first of the tasks, so if a later step
    // fails the day still counts as done and needs force to run again.
    if (!force && Instance<TAutoCheckingSettings>().LastDailyTaskProcessing >= today)
        return;
    if (!Instance<TDatabaseSettings>().DisableStatistics)
        ClearGroupInformationCache();
    SendBirthdayGreetingsSinceLastRun(today);
    SendReminderMessages();
    ProcessOldDoubleOptRequests();
    ProcessExpiredVacations();
    // These two can ask the user and work through the main window, so they are left out while the
    // program closes.
    if (!closing) {
        SynchroniseOutlookWhenDue();
        OptimiseDatabaseWhenDue();
    }
    const TDatabaseBackup& backup = Instance<TDatabaseBackup>();
    // The backup is the first operand with an effect, so it runs whether or not e-mail is set up.
    // Pending is set only when it succeeded and went to an address; a backup to a file leaves
    // nothing to send.
    if (backup.AutomaticBackUp == TDatabaseBackup::DailyOrOnClosing && BackupMailingList(false, true, false) &&
        backup.BackUpToEmail && !backup.BackUpEmail.isEmpty())
        Instance<AutomatedMessagesState>().Pending = true;
    if (!closing) {
        Instance<AutomaticWorkWindow>().RefreshTaskAndHistoryViews();
        AddToDebugLog(kTag, "End");
    }
}

QString BackupFolder()
{
    return BackupFolderFor(Instance<TDatabaseBackup>().BackUpFolder);
}

QString BackupFolderFor(const QString& folder)
{
    const QString keyword = FolderKeyword(folder);
    // An empty value and both spellings of the placeholder mean the folder of the open database;
    // anything else is taken as a real path.
    if (keyword.isEmpty() || keyword == u"DB" || keyword == u"DB-FOLDER")
        return WithSlash(dmQV().DBQV.Folder());
    return WithSlash(folder);
}

QString BackupFileName(const QString& databaseName, DateTime today)
{
    // The name as the user typed it may hold a slash, which would put the file into another folder.
    return BackupFolder() + "Backup-" + CleanFileName(databaseName) + '-' + DateToIsoText(today) + ".csv";
}

bool BackupMailingList(bool report, bool reportFailure, bool remoteCommand)
{
    // Clears a cancellation left by earlier work, which would otherwise suppress the failure
    // messages of this backup.
    SetProcessingCancelled(false);
    const TDatabaseBackup& backup = Instance<TDatabaseBackup>();
    const QString fileName =
        backup.GetBackUpToFile() ? BackupFileName(gDatabaseProperties().DatabaseName, Today()) : QString();
    // E-mail takes precedence: with both targets chosen, the file name is handed to the mailing,
    // and BackUpToFile with its settings copies does not run. With only e-mail chosen the name is
    // empty, and SendMailingList uses a temporary file.
    if (backup.BackUpToEmail && !backup.BackUpEmail.isEmpty())
        return BackUpByEmail(backup, fileName, report, reportFailure, remoteCommand);
    // Neither target is set up, so this returns false without a message, even when failures are to
    // be reported.
    if (fileName.isEmpty())
        return false;
    return BackUpToFile(fileName, report, reportFailure);
}
