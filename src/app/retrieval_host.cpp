#include "app/retrieval_host.h"

#include "app/automated_sending.h"
#include "app/component_registration.h"
#include "app/information_display.h"
#include "app/program_mail_store.h"
#include "app/program_settings.h"
#include "app/retrieval_timer.h"
#include "platform/program_state.h"

namespace {

const TProgramSettings& Settings()
{
    return Instance<TProgramSettings>();
}

}  // namespace

QString ProgramRetrievalHost::ProfileName()
{
    return Settings().ProfileName;
}

QString ProgramRetrievalHost::ProfilePassword()
{
    return Settings().ProfilePassword;
}

void ProgramRetrievalHost::RegisterComponents()
{
    RepairComponentRegistration();
}

bool ProgramRetrievalHost::AutoRespondersSendAcknowledgement()
{
    return Settings().AutoRespondersSendAcknowledgement;
}

bool ProgramRetrievalHost::AutoRespondersSendOptIn()
{
    return Settings().AutoRespondersSendOptIn;
}

bool ProgramRetrievalHost::AutoRespondersCanJoinLockedGroup()
{
    return Settings().CanJoinLockedGroupWhenManuallyInserting;
}

bool ProgramRetrievalHost::FolderRunsOnlyPrimaryAddress()
{
    return Settings().ProcessOnlyPrimaryAddress;
}

bool ProgramRetrievalHost::FolderRunsForwardFromListAddress()
{
    return Settings().UseAdminAddressForRetrievalTaskForwarding;
}

bool ProgramRetrievalHost::FolderRunsSendOptIn()
{
    return Settings().RetrievalTasksSendOptIn;
}

bool ProgramRetrievalHost::FolderRunsSendAcknowledgement()
{
    return Settings().RetrievalTasksSendAcknowledgement;
}

bool ProgramRetrievalHost::SendMailingList(const QString& recipient, const QString& group)
{
    return ::SendMailingList({.EmailList = recipient, .Group = group, .IsRemoteCommand = true});
}

QString ProgramRetrievalHost::StatusReport()
{
    return GetStatusReport();
}

bool ProgramRetrievalHost::BackupMailingList()
{
    return ::BackupMailingList(false, false, true);
}

MailProgram& ProgramRetrievalHost::DesktopStore()
{
    return ProgramMailStore();
}

RetrievalHost& RetrievalLayerHost()
{
    return Instance<RetrievalHost>();
}
