#pragma once

#include <QString>

// What the retrieval, the folder runs, the auto-responders and remote administration ask of the layers above them:
// the profile that the e-mail program is logged on with, the repair of the mail program's components, the program's
// settings that the runs follow, the member list's mail, the backup and the status report of remote commands, and the
// program's desktop mail store.

class MailProgram;

/// The program as the incoming mail reaches it upward; the program's answers are those of ProgramRetrievalHost
/// (app/retrieval_host.h), which ConnectLayers provides. A retrieval run, a folder run and a remote command's run
/// take it where they start and keep it.
class RetrievalHost {
public:
    virtual ~RetrievalHost() = default;

    /// The profile that the e-mail program's Inbox is logged on with, and its password as the user typed it (it goes
    /// to the logon and nowhere else).
    virtual QString ProfileName() = 0;
    virtual QString ProfilePassword() = 0;
    /// Registers the components that the mail program's connection needs again and checks the classes.
    virtual void RegisterComponents() = 0;

    /// The subscriptions made by an auto-responder rule send their acknowledgement, ask for double opt-in
    /// confirmation, and may add the sender to a locked group.
    virtual bool AutoRespondersSendAcknowledgement() = 0;
    virtual bool AutoRespondersSendOptIn() = 0;
    virtual bool AutoRespondersCanJoinLockedGroup() = 0;

    /// A folder run collects only a contact's first address.
    virtual bool FolderRunsOnlyPrimaryAddress() = 0;
    /// A message that a folder run forwards to a group goes out from the list's own address rather than its sender's.
    virtual bool FolderRunsForwardFromListAddress() = 0;
    /// The subscriptions of a folder task ask for double opt-in confirmation, and its subscriptions and removals send
    /// their acknowledgements.
    virtual bool FolderRunsSendOptIn() = 0;
    virtual bool FolderRunsSendAcknowledgement() = 0;

    /// Remote administration: mails the member list of a group (all groups when empty) to the address; the main
    /// window's status report; backs up the open list as the backup settings say. A failure raises.
    virtual bool SendMailingList(const QString& recipient, const QString& group) = 0;
    virtual QString StatusReport() = 0;
    virtual bool BackupMailingList() = 0;

    /// The program's desktop mail store, built at its start, which the retrieval from the store, the folder runs and
    /// the collection from the e-mail program read.
    virtual MailProgram& DesktopStore() = 0;
};
