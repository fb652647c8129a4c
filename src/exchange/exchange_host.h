#pragma once

#include <QString>
#include <QStringList>

// What the imports, the address collection and the contact synchronisation ask of the layers above them: the
// wizard's remembered choices and the program's settings, command scripts and web-form submissions, the main
// window's dialog for collected addresses.

/// The program as the exchange layer reaches it upward; the program's answers are those of ProgramExchangeHost
/// (app/exchange_host.h), which ConnectLayers provides. An ImportSession, a multi-column import, a contact
/// synchronisation and the address collection take it from their caller.
class ExchangeHost {
public:
    virtual ~ExchangeHost() = default;

    /// The group that new members get by default.
    virtual QString DefaultGroupForNewMembers() = 0;
    /// Remembers the group last chosen for new members.
    virtual void SetSessionAddGroup(const QString& group) = 0;
    /// Runs the lines of a command script; the number of commands carried out, or -1.
    virtual int RunScriptLines(const QStringList& lines, bool showMessages) = 0;
    /// Processes a saved web-form submission; true when it was processed.
    virtual bool ProcessWebFormTestLines(const QStringList& lines, bool sendAcknowledgement, bool doubleOptIn,
                                         bool quiet) = 0;
    /// The last choices of the import wizard, kept with the main settings: the delimiter (empty for none kept) and
    /// whether an import updates the members that exist.
    virtual QString DefaultDelimiter() = 0;
    virtual void SetDefaultDelimiter(const QString& delimiter) = 0;
    virtual bool ImportingDefaultToUpdate() = 0;
    virtual void SetImportingDefaultToUpdate(bool update) = 0;
    /// An import may add members to a locked group.
    virtual bool CanJoinLockedGroupWhenManuallyInserting() = 0;
    /// A synchronisation shows its failures at its end.
    virtual bool AlwaysShowProcessingFailures() = 0;
    /// Hands the addresses collected from files to the main window's dialog that adds or removes them.
    virtual void ProcessAddresses(const QString& caption, const QString& message, const QStringList& addresses) = 0;
};

/// The program's ExchangeHost, for the two routines that no caller hands one to: ImportFile, which the incoming
/// mail, remote administration, the history and the windows call, and the import engine's loading of a text file,
/// which reads the delimiter kept with the settings. This is the one place where the layer reads it.
ExchangeHost& ExchangeLayerHost();
