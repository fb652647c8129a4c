#pragma once

#include "mailstore/mail_program/mail_program_host.h"

// The program's answers to what the store's stand-in for the mail program asks of it.

/// The messaging profile of the program's settings, the question about directory addresses as the life cycle asks
/// it, and the search windows as the application's windows. ConnectWindows provides it.
class ProgramMailHost : public MailProgramHost {
public:
    QString ProfileName() override;
    QString ProfilePassword() override;
    void AskRetrieveExchangeAddresses() override;
    OutlookExplorer* ActiveExplorer() override;
    QList<OutlookExplorer*> Explorers() override;
    OutlookExplorer* AddExplorer(const OutlookFolderObject& folder, int displayMode) override;
};
