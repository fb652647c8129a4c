#pragma once

#include "platform/date_time.h"

#include <QString>
#include <QStringList>

#include <functional>

// What the task and recipient-list routines ask of the main window and its dialogs, which they cannot include, and of
// the personalization and the period limits, which the defaults reach directly. The program connects the window
// slots at start-up (Instance<SendingLinks>()); until then they answer as a program would that nobody watches.

struct SendingLinks {
    // Personalization values, as "KEY=value" lines of the tokens asked for.
    /// The current member's values; false when the collection was stopped (a missing field, not accepted).
    std::function<bool(QStringList& values, const QStringList& tokens, const QString& groupName, bool interactive)>
        GetMemberValues;
    /// The values of a recipient who is no member: the address and the names in the display name.
    std::function<void(QStringList& values, const QString& address, const QString& name, const QStringList& tokens)>
        GetAddressValues;
    /// The values of the recipients file's current row; false when the collection was stopped.
    std::function<bool(QStringList& values, const QStringList& tokens, bool interactive)> GetFileRowValues;

    /// Shows the addresses that a build refused; false when the user chose not to go on.
    std::function<bool(const QStringList& refused)> ShowAddressFailures;

    /// Whether sending by the method is held back now by the period limits or the blackout window, and when it may
    /// go on ("" when that is not known).
    std::function<bool(int method)> IsSendingRestricted;
    std::function<QString(int method)> SendingResumeTimeText;
    /// Whether the user worked in the program within the last moments, which holds automatic sending back.
    std::function<bool()> UserRecentlyActive;
    /// The moment until which all sending is paused; kept by the main window with its settings.
    std::function<DateTime()> GetPauseAllSendingMoment;
    std::function<void(DateTime until)> SetPauseAllSendingMoment;
    /// The main window shows or hides its "Archived Tasks" node.
    std::function<void(bool visible)> SetArchivedTasksFolderVisible;
    /// Whether a folder is one of the program's temporary attachment folders, which go with their task.
    std::function<bool(const QString& folder)> IsTemporaryAttachmentFolder;
    /// The windows that edit a task's message or schedule; false when nothing was changed. Empty while no window
    /// edits that kind of task, and then its commands are hidden.
    std::function<bool()> EditCurrentTaskMessage;
    std::function<bool()> EditCurrentTaskSchedule;
    std::function<bool()> EditCurrentSmsTaskMessage;
    std::function<bool()> EditCurrentSmsTaskSchedule;

    SendingLinks();
};

/// The task that a delivery run is sending now, which nothing may delete or archive; 0 when none is being sent.
struct SendingRunState {
    int RunningTaskIndex = 0;
    /// Where the pause of all sending is kept while the main window keeps it nowhere else.
    DateTime PauseAllSendingUntil;
};

/// Marks a task as being sent for the length of a run.
class RunningSendTask {
public:
    explicit RunningSendTask(int taskIndex);
    ~RunningSendTask();
    Q_DISABLE_COPY_MOVE(RunningSendTask)

private:
    int m_previous;
};

bool IsSendTaskRunning(int taskIndex);
