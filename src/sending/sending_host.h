#pragma once

#include "foundation/smtp_address.h"
#include "platform/date_time.h"

#include <QString>
#include <QStringList>

// What the tasks and the recipient lists ask of the layers above them: the windows that show refused addresses and
// edit a task, the user's activity and the pause of all sending that the main window keeps, and its node of archived
// tasks.

class SendingAlone;

/// The program as the sending layer reaches it upward; the program's answers are those of ProgramSendingHost
/// (ui/sending/program_sending_host.h), which ConnectWindows provides. The task routines take it from their caller,
/// and a recipient chooser keeps the one it was made with. Until the windows are connected, SendingAlone answers.
class SendingHost {
public:
    using Standby = SendingAlone;

    virtual ~SendingHost() = default;

    /// Shows the addresses that a build refused, and asks whether to go on; false when the user chose not to.
    virtual bool ShowAddressFailures(const QStringList& refused) = 0;
    /// The user worked in the program within the last moments, which holds automatic sending back.
    virtual bool UserRecentlyActive() = 0;
    /// The moment until which all sending is paused (zero for none), which the main window keeps while it runs.
    virtual DateTime PauseAllSendingMoment() = 0;
    virtual void SetPauseAllSendingMoment(DateTime until) = 0;
    /// The main window shows its "Archived Tasks" node, now that a task is archived.
    virtual void ShowArchivedTasksFolder() = 0;
    /// A window edits the message and the schedule of the e-mail tasks, or of the SMS tasks; while none does, the
    /// commands that would open it are hidden.
    virtual bool EditsTasks(bool sms) = 0;
    /// The windows that edit the current task's message or schedule; false when nothing was changed.
    virtual bool EditCurrentTaskMessage(bool sms) = 0;
    virtual bool EditCurrentTaskSchedule(bool sms) = 0;
};

/// The refused addresses as a prompt with OK and Cancel, which a run that nobody watches answers by itself; true on
/// OK.
bool PromptAboutRefusedAddresses(const QStringList& refused);

/// The answers of a program that nobody watches, until the windows are connected: the refused addresses are a
/// prompt, nobody works in the program, the pause is kept here, no node is shown and no window edits a task. The
/// windows' tests that show the main window without the program's connections meet it there.
class SendingAlone : public SendingHost {
public:
    bool ShowAddressFailures(const QStringList& refused) override { return PromptAboutRefusedAddresses(refused); }
    bool UserRecentlyActive() override { return false; }
    DateTime PauseAllSendingMoment() override { return m_pauseUntil; }
    void SetPauseAllSendingMoment(DateTime until) override { m_pauseUntil = until; }
    void ShowArchivedTasksFolder() override {}
    bool EditsTasks(bool) override { return false; }
    bool EditCurrentTaskMessage(bool) override { return false; }
    bool EditCurrentTaskSchedule(bool) override { return false; }

private:
    DateTime m_pauseUntil;
};
