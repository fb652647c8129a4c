#pragma once

#include "exchange/exchange_windows.h"

// The program's windows for the imports and the contact synchronisation.

/// The import wizard, the import file's chooser and the review of a synchronisation's actions. ConnectWindows
/// provides it.
class ProgramExchangeWindows : public ExchangeWindows {
public:
    bool ShowImportWizard(ImportSession& session) override;
    QString BrowseForImportFile(const QString& current) override;
    bool ConfirmSyncActions(TdmOutlookSyncData& data, int syncAction, bool includeUnchanged,
                            const SyncStatusActions& actions) override;
};
