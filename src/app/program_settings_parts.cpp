#include "app/program_start.h"
#include "app/settings_load.h"
#include "foundation/debug_log.h"
#include "foundation/settings/request_settings.h"
#include "incoming/retrieval_accounts.h"
#include "platform/program_state.h"

namespace {

/// The retrieval accounts, which Accounts.ini holds beside the sending profiles, and the main window's part of the
/// settings.
class ProgramSettingsParts : public SettingsParts {
public:
    bool LoadRetrievalAccounts(const QString& accountsFile) override
    {
        return Instance<TRetrievalAccounts>().LoadFromFile(accountsFile);
    }
    void LoadOlderRetrievalAccounts(const IniFile& settings, const QString& accountsFile) override
    {
        TRetrievalAccounts& accounts = Instance<TRetrievalAccounts>();
        accounts.LoadLegacySettings(settings);
        AddToDebugLog("LoadSettings", "Older retrieval accounts: %d, kept in %s", accounts.Count(), accountsFile);
    }
    void SaveRetrievalAccounts(const QString& accountsFile) override
    {
        // A failure has been reported by the accounts themselves.
        Instance<TRetrievalAccounts>().SaveToFile(accountsFile);
    }
    void CollectWindowState() override { Instance<MainWindowView>().CollectWindowState(); }
    void ApplyLoadedSettings() override
    {
        Instance<MainWindowView>().ShowPendingDoubleOptInNode(Instance<TDoubleOptInSettings>().IsEnabled());
    }
};

}  // namespace

void ConnectSettingsParts()
{
    Provide<SettingsParts, ProgramSettingsParts>();
}
