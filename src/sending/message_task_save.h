#pragma once

#include "foundation/mail_records.h"
#include "foundation/smtp_address.h"
#include "sending/send_tasks.h"

#include <QString>
#include <QStringList>

#include <functional>

// Turning a composed message into a stored sending task. The new-message window fills the request from its editor,
// its recipient chooser and the schedule dialog's choice, and calls SaveMessageToSendTasks; nothing here shows a
// window, and every question goes through the prompts.

/// What the recipient chooser knows of the chosen recipients and does for a mailing that is built now.
class TaskRecipientChooser {
public:
    virtual ~TaskRecipientChooser() = default;

    /// "ALL GROUPS", a comma list of group names, or "NOT " and a comma list; empty when no groups were chosen.
    virtual QString GetRecipientGroupsText() const = 0;
    /// The checked group names of a group selection; empty for any other kind of choice.
    virtual QString CheckedGroupNames() const = 0;
    /// Counts the mailing on the chosen groups.
    virtual void IncrementGroupSentCounts() = 0;
    /// Builds and opens the recipient table and gives its row count, or -1 after an error that it has reported;
    /// tableFile is the table's file. The chooser also shows the new count in the window's recipient summary.
    virtual int BuildRecipientTable(bool personalized, const QStringList& fields, int sentLogId,
                                    QString& tableFile) = 0;
};

/// The attachments once the editor has prepared its pictures.
struct MessageTaskAttachments {
    /// The attached files and the markers of the embedded pictures, as the task keeps them.
    QStringList TaskList;
    /// The attachments frame's own files, for the sent-mail log.
    QStringList Files;
    qint64 Bytes = 0;
};

struct MessageTaskContent {
    /// The message record, its body without picture-source rewriting.
    TVtMessage Message;
    QString HtmlBasePath;
    /// An HTML message whose editor holds a plain-text body of its own.
    bool CustomizedPlainText = false;
    bool Personalized = false;
    QStringList Fields;
    QStringList Defaults;
    QString DateFormat;
    QString CurrentYearDateFormat;
    /// The two character sets that the HTML control reports, for the log when the editor's own is unknown.
    QString ControlCharSet;
    QString ControlDefaultCharSet;
    /// Compresses the editor's pictures and gives the attachments. Called only once the save goes ahead.
    std::function<MessageTaskAttachments()> PrepareAttachments;
};

struct MessageTaskRecipients {
    TaskRecipientChooser* Chooser = nullptr;
    /// The window's recipient total: the chooser's estimate for a new mailing.
    int Total = 0;
    /// The short recipients text of the window.
    QString DisplayText;
    /// The window's effective recipients per e-mail.
    int RecipientsPerMessage = 1;
    /// Address display texts; the caller builds them for a new message, and does not call when that fails.
    QStringList To;
    QStringList Cc;
    QStringList Bcc;
};

struct MessageTaskSender {
    /// The window's sender override, or the group reply address for a group selection; empty for none.
    TSmtpAddress Override;
    /// The sender the mail goes out with: the override, the group reply address or the profile's sender.
    TSmtpAddress Effective;
    int ProfileID = 0;
};

struct MessageTaskSchedule {
    /// Immediate: sent at once. Scheduled: the schedule dialog writes its schedule into the stored row afterwards.
    /// Editing: the tasks table's current row is the task, and its recipients and counters stay.
    TaskDetailsMode Mode = TaskDetailsMode::Immediate;
    /// The recipient table is built when sending starts, from the chooser's groups.
    bool BuildWhenSendingStarts = false;
};

struct MessageTaskSave {
    MessageTaskContent Content;
    MessageTaskRecipients Recipients;
    MessageTaskSender Sender;
    MessageTaskSchedule Schedule;
};

/// The send-log file of a mailing saved now: the list's "SendLogs" folder and the minute, so that two mailings
/// saved within one minute share it. The file itself is written by the sending.
QString MakeSendLogFileName();

/// Removes the sent-mail row of a mailing that was not stored after all.
void DeleteSendLogRow(int sentLogId);

/// Stores the message as a new task or into the edited one; true when the task row was stored. On false the user
/// has been told why, and the tasks table is back in browse state.
bool SaveMessageToSendTasks(const MessageTaskSave& save);
