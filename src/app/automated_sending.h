#pragma once

#include <QString>

class TdmMailSend;

// The messages that the list sends by itself (acknowledgements, welcome messages, reminders, opt-in requests,
// forwarded members' posts) wait as sending tasks of a non-zero message type. SendAutomatedMessages delivers the due
// ones, after the rules that make a task pointless, over one SMTP connection per profile.

/// Delivers the due automated tasks; timeSensitiveOnly passes over the tasks that can wait (at close).
void SendAutomatedMessages(bool timeSensitiveOnly);

/// The program's sending engine, logged as it is made on first use. Every user of the engine calls this first.
TdmMailSend& CreatedmMailSend();

/// The daily tasks queued automated messages, which the close sequence then sends: Instance<AutomatedMessagesState>().
struct AutomatedMessagesState {
    bool Pending = false;
};

struct MailingListMail {
    QString EmailList;  ///< Comma-separated; the first is the recipient, the others are copied.
    QString Group;      ///< Empty or a name meaning all groups: every member.
    bool ExportOption = false;
    bool IsBackup = false;
    bool IsRemoteCommand = false;
    /// Empty: "Backup.csv" or "Export.csv" in the temporary folder, deleted after sending.
    QString FileName;
};
/// Exports the group's members to a CSV file and queues it to the addresses. False when the export or the queuing
/// failed; raises EError "No valid email address" when the list holds none.
bool SendMailingList(const MailingListMail& mail);

/// The member export to a comma-separated file with a heading row, as the list's backup writes it. The default runs
/// the member export with every field.
class MemberFileExport {
public:
    virtual ~MemberFileExport() = default;
    /// groups: one name, or empty or a name meaning all groups. False when the export failed or was cancelled.
    virtual bool ExportMembersToFile(const QString& fileName, const QString& groups, bool showMessages);
};
