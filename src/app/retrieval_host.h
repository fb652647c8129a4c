#pragma once

#include "incoming/retrieval_host.h"

// The program's answers to what the retrieval, the folder runs, the auto-responders and remote administration ask of
// the layers above them.

/// The program's settings, the repair of the components, and the member list's mail, the backup and the status
/// report of the application. ConnectLayers provides it.
class ProgramRetrievalHost : public RetrievalHost {
public:
    QString ProfileName() override;
    QString ProfilePassword() override;
    void RegisterComponents() override;
    bool AutoRespondersSendAcknowledgement() override;
    bool AutoRespondersSendOptIn() override;
    bool AutoRespondersCanJoinLockedGroup() override;
    bool FolderRunsOnlyPrimaryAddress() override;
    bool FolderRunsForwardFromListAddress() override;
    bool FolderRunsSendOptIn() override;
    bool FolderRunsSendAcknowledgement() override;
    bool SendMailingList(const QString& recipient, const QString& group) override;
    QString StatusReport() override;
    bool BackupMailingList() override;
    /// The store that the program built at its start.
    MailProgram& DesktopStore() override;
};

/// The program's RetrievalHost, which the routines of the application and of the windows hand to the runs they
/// start.
RetrievalHost& RetrievalLayerHost();
