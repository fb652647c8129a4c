#pragma once

#include "exchange/exchange_host.h"
#include "exchange/exchange_windows.h"
#include "foundation/debug_log.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "platform/program_state.h"

#include <functional>

/// The exchange layer's host of a test: the settings' default group, nothing remembered, no script or web form
/// processed, locked groups open to imports, failures shown, and the collected addresses only counted to the user,
/// except where the test sets an answer here.
class TestExchangeHost : public ExchangeHost {
public:
    std::function<int(const QStringList& lines, bool showMessages)> ScriptLines;
    QString Delimiter;  ///< The delimiter kept with the settings; empty for none. A session does not change it.
    /// The collected addresses, as the main window's dialog would have received them; set, it replaces the count
    /// told to the user.
    std::function<void(const QString& caption, const QString& message, const QStringList& addresses)> Addresses;

    /// The program's ExchangeHost when a test or its fixture provided one, else a fresh one provided now.
    static TestExchangeHost& Use()
    {
        if (auto* host = dynamic_cast<TestExchangeHost*>(ProgramState::Current().Existing<ExchangeHost>()))
            return *host;
        return Provide<ExchangeHost, TestExchangeHost>();
    }

    QString DefaultGroupForNewMembers() override { return Instance<TDatabaseSettings>().GetDefaultGroup(); }
    void SetSessionAddGroup(const QString&) override {}
    int RunScriptLines(const QStringList& lines, bool showMessages) override
    {
        return ScriptLines ? ScriptLines(lines, showMessages) : -1;
    }
    bool ProcessWebFormTestLines(const QStringList&, bool, bool, bool) override { return false; }
    QString DefaultDelimiter() override { return Delimiter; }
    void SetDefaultDelimiter(const QString&) override {}
    bool ImportingDefaultToUpdate() override { return false; }
    void SetImportingDefaultToUpdate(bool) override {}
    bool CanJoinLockedGroupWhenManuallyInserting() override { return true; }
    bool AlwaysShowProcessingFailures() override { return true; }
    void ProcessAddresses(const QString& caption, const QString& message, const QStringList& addresses) override
    {
        if (Addresses)
            return Addresses(caption, message, addresses);
        AddToDebugLog("ProcessAddresses", "%s: %s, %d addresses", caption, message, int(addresses.size()));
        ShowInformation(message + ".\r\n\r\nAdding or removing these addresses is not available in this version.");
    }
};

/// The exchange layer's windows in a test: no wizard and no file chosen, so nothing is imported, and a
/// synchronisation goes on without review.
class TestExchangeWindows : public ExchangeWindows {
public:
    /// The program's ExchangeWindows when a test or its fixture provided some, else fresh ones provided now.
    static ExchangeWindows& Use()
    {
        if (ExchangeWindows* windows = ProgramState::Current().Existing<ExchangeWindows>())
            return *windows;
        return Provide<ExchangeWindows, TestExchangeWindows>();
    }

    bool ShowImportWizard(ImportSession&) override { return false; }
    QString BrowseForImportFile(const QString&) override { return {}; }
    bool ConfirmSyncActions(TdmOutlookSyncData&, int, bool, const SyncStatusActions&) override { return true; }
};
