#pragma once

#include "exchange/exchange_host.h"

// The program's answers to what the imports, the address collection and the contact synchronisation ask of the
// layers above them.

/// The main window's choices and its dialog for collected addresses, the program's settings, the command scripts and
/// the web-form submissions. ConnectLayers provides it.
class ProgramExchangeHost : public ExchangeHost {
public:
    QString DefaultGroupForNewMembers() override;
    void SetSessionAddGroup(const QString& group) override;
    int RunScriptLines(const QStringList& lines, bool showMessages) override;
    bool ProcessWebFormTestLines(const QStringList& lines, bool sendAcknowledgement, bool doubleOptIn,
                                 bool quiet) override;
    QString DefaultDelimiter() override;
    void SetDefaultDelimiter(const QString& delimiter) override;
    bool ImportingDefaultToUpdate() override;
    void SetImportingDefaultToUpdate(bool update) override;
    bool CanJoinLockedGroupWhenManuallyInserting() override;
    bool AlwaysShowProcessingFailures() override;
    void ProcessAddresses(const QString& caption, const QString& message, const QStringList& addresses) override;
};
