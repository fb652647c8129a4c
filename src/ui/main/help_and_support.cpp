#include "ui/main/help_and_support.h"

#include "ui/main/main_window.h"

HelpAndSupport::HelpAndSupport(MainWindow& window) : m_window(window) {}
HelpAndSupport::~HelpAndSupport() = default;

void HelpAndSupport::Build() {}  // PENDING

bool HelpAndSupport::Available(const QString&) const
{
    return false;
}  // PENDING

void HelpAndSupport::SendSupportRequest(const QString&) {}                 // PENDING
void HelpAndSupport::ForwardSendingLog(const QString&, const QString&) {}  // PENDING
void HelpAndSupport::ShowKeyFolders() {}                                   // PENDING
void HelpAndSupport::PromptToUpdateTable() {}                              // PENDING
void HelpAndSupport::FolderSendingUtility() {}                             // PENDING
void HelpAndSupport::ResendLastMessage() {}                                // PENDING
void HelpAndSupport::FillStartSendingTaskMenu(QMenu*) {}                   // PENDING
void HelpAndSupport::StartSendingTask(int) {}                              // PENDING
bool HelpAndSupport::SendWithoutRestrictionsOffered() const
{
    return false;
}  // PENDING
void HelpAndSupport::SendWithoutRestrictions() {}       // PENDING
void HelpAndSupport::PrepareDisplayModeMenu(QMenu*) {}  // PENDING
void HelpAndSupport::RefreshSendTasks() {}              // PENDING
void HelpAndSupport::UpdateDatabaseActions() {}         // PENDING
