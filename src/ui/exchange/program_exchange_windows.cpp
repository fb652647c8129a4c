#include "ui/exchange/program_exchange_windows.h"

#include "exchange/import_file.h"
#include "ui/exchange/contact_sync_confirm_dialog.h"
#include "ui/exchange/import_wizard.h"

#include <QApplication>

bool ProgramExchangeWindows::ShowImportWizard(ImportSession& session)
{
    ImportWizard wizard(session, QApplication::activeWindow());
    return wizard.exec() == QDialog::Accepted;
}

QString ProgramExchangeWindows::BrowseForImportFile(const QString& current)
{
    return PromptForImportFile(false, {}, current);
}

bool ProgramExchangeWindows::ConfirmSyncActions(TdmOutlookSyncData& data, int syncAction, bool includeUnchanged,
                                                const SyncStatusActions& actions)
{
    return ::ConfirmSyncActions(data, syncAction, includeUnchanged, actions);
}
