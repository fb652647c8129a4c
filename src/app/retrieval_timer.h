#pragma once

#include "platform/date_time.h"

#include <QString>
#include <QTimer>

#include <limits>

// The program runs the list by itself: every few minutes after the last check it retrieves and processes the list's
// mail, and once a day it runs the daily tasks. Automatic work waits while the user is working, while a dialog of
// the main window is open and inside the ignored hours. CommenceTimer arms this timer and the sending timer; the
// main window's dialog bracket stops both (StopAutomaticTimers) and re-arms them (CommenceTimer) afterwards.

/// What the retrieval timer's next tick does.
enum class RetrievalTick { AtShow = 0, Check = 1, Daily = 2 };

/// The interval that arms the timer when the main window is first shown, with automatic checking or "/C".
inline constexpr int kFirstCheckIntervalMs = 750;
/// No interval is shorter than this.
inline constexpr int kShortestIntervalMs = 333;
/// This frequency in minutes checks every 10 seconds, whenever the last check was: for trying things out.
inline constexpr int kTryOutCheckingFrequency = 696;

/// The retrieval timer and the state of automatic retrieval for the length of the run: Instance<RetrievalTimer>().
class RetrievalTimer {
public:
    RetrievalTimer();
    ~RetrievalTimer();
    Q_DISABLE_COPY_MOVE(RetrievalTimer)

    void Stop();
    /// Runs the next tick after the interval (at least kShortestIntervalMs).
    void Start(int intervalMs, RetrievalTick tick);
    /// When the main window is first shown: a check soon, when automatic checking is on or "/C" asked for one.
    void ArmAtShow(bool checkRequested);

    bool IsEnabled() const { return m_timer.isActive(); }
    int Interval() const { return m_timer.interval(); }
    RetrievalTick Tick() const { return m_tick; }

    /// The tick: a check or the daily tasks, unless the user or a dialog holds automatic work back.
    void OnTick();

    /// The end of the last retrieval run; zero at start, so that the first armed check is due at once.
    DateTime LastCheckTime;
    /// Set when a check found no auto-responder rule at all, and by the retrieval tasks when none is active; while
    /// set, the rules file or the tasks are not read again. A settings load clears both.
    bool NoActiveRespondingRules = false;
    bool NoActiveRetrievalTasks = false;

private:
    QTimer m_timer;
    RetrievalTick m_tick = RetrievalTick::AtShow;
};

/// Seconds until the next automatic check after the last one: 1 when it is overdue, and never less than 1.
int SecondsUntilNextCheck(DateTime lastCheck, int frequencyMinutes, DateTime now);
/// The same for the program's last check and settings.
int SecondsUntilNextCheck();

/// Arms both timers: the retrieval timer towards the next check or the daily tasks, whichever comes first, and the
/// sending timer towards the next due task. userRequest: the user asked to send now, so a task that cannot go is
/// explained. resetActivityPause: the user's last action no longer holds automatic work back. Every caller says both:
/// a command of the user's that starts sending passes both true, or the click on it would hold the sending back.
void CommenceTimer(bool userRequest, bool resetActivityPause);
/// Stops both timers, as every modal dialog of the main window does while it is open.
void StopAutomaticTimers();

/// One retrieval run over every enabled account, the auto-responder rules, the retrieval tasks and the watched
/// folders; re-arms the timers at its end.
void CheckForNewEntries();

/// The daily tasks, unless they ran today already (force runs them anyway). closing: the program is closing, so the
/// tasks that ask the user or take long are left out.
void PerformDailyTasks(bool closing, bool force);

/// Day numbers, both included.
struct DayRange {
    int From = 0;
    int To = 0;
};

/// The days whose birthdays the daily tasks greet: those since the last greeting (or, before the first, the last
/// daily run), no more than a week of them, up to today.
DayRange BirthdayGreetingDays(int lastGreetingDay, int lastDailyDay, int today);

/// Backs the member list up to the backup folder, by e-mail or both, as the settings say. True on success.
bool BackupMailingList(bool report, bool reportFailure, bool remoteCommand);
/// The folder of the backup files, ending in "/": the setting, or the list's own folder.
QString BackupFolder();
/// The same for a folder as the user typed it: empty, "DB" or "%DB-FOLDER%" stand for the open list's folder.
QString BackupFolderFor(const QString& folder);
/// "Backup-<list name>-yyyy-mm-dd.csv" in the backup folder; the list's name cannot reach another folder.
QString BackupFileName(const QString& databaseName, DateTime today);

// The user's activity, which holds automatic work back for SecondsToPauseAfterActivity. Only the user's own keys,
// clicks and wheel turns are activity; what the program does by itself (timers, painting, focus and activation it
// gives, the handlers that run after a dialog has closed) is not.

struct UserActivity {
    /// TickCount() of the user's last action in the program; at start, long ago.
    qint64 LastActionTick = std::numeric_limits<qint64>::min() / 2;
    /// TickCount() of the last ForgetUserActivity: input before it holds nothing back any more.
    qint64 ForgottenTick = std::numeric_limits<qint64>::min() / 2;
};
void NoteUserActivity();
/// The note of a handler that runs because of the user's input at inputTick. Nothing when that input was forgotten
/// since: a command that started sending forgets the click on it, and the handlers that run after its dialog closed
/// must not bring the click back.
void NoteUserActivityFollowing(qint64 inputTick);
/// Moves the last action so far into the past that it holds nothing back.
void ForgetUserActivity();
bool UserRecentlyActive();

class UnwatchedWork;

/// What automatic work asks of the main window and of the features behind it. The main window provides it
/// (Provide<AutomaticWorkWindow, ...>); until then UnwatchedWork stands for a program that nobody watches.
class AutomaticWorkWindow {
public:
    using Standby = UnwatchedWork;

    virtual ~AutomaticWorkWindow() = default;

    /// A member's properties are being edited in the main window.
    virtual bool MemberEditInProgress() = 0;
    /// Saves or drops unsaved edits of the member-properties panel; ask: the user decides.
    virtual void EndMemberPropertiesEdit(bool ask) = 0;
    /// The main window's normal close, for "/AUTOCLOSE" once the automatic work is done.
    virtual void CloseMainWindow() = 0;
    /// The sending-task and history grids show what the daily tasks changed.
    virtual void RefreshTaskAndHistoryViews() = 0;
    /// The daily synchronisation of the members with the mail program's contacts, as the user set it up.
    virtual void SynchroniseOutlookContacts() = 0;
    /// Every active retrieval task (RunRetrievalTasks of retrieval_tasks.h), which switches the tasks off when none
    /// is active or the user disables them after an error.
    virtual void RunRetrievalTasks() = 0;
    /// The automatic optimisation of the list's tables, with the settings saved first.
    virtual void PerformAutomaticOptimization() = 0;
};

/// Nobody watches: there is no member edit, nothing to refresh or close, and the daily synchronisation does not run;
/// the retrieval tasks and the optimisation run as they do in the program.
class UnwatchedWork : public AutomaticWorkWindow {
public:
    bool MemberEditInProgress() override { return false; }
    void EndMemberPropertiesEdit(bool /*ask*/) override {}
    void CloseMainWindow() override {}
    void RefreshTaskAndHistoryViews() override {}
    void SynchroniseOutlookContacts() override {}
    void RunRetrievalTasks() override;
    void PerformAutomaticOptimization() override;
};

/// The program before its main window and after it: the close that "/AUTOCLOSE" asks for goes to the life cycle,
/// which offers it without a window too; the rest as nobody watches.
class WindowlessWork : public UnwatchedWork {
public:
    void CloseMainWindow() override;
};

