#pragma once

#include <QString>

// The components that the program's work with the desktop mail program needs registered. Of the three kinds that
// a user can ask to register, only the toolbar add-in needs anything done here: the mail store is reached through
// plain folders, and the HTML control is part of the program. The add-in, a library beside the program, is
// registered by its host program, run as "addin-host /s LIBRARY" (or "/s /u" to unregister) and waited for: the
// host writes the desktop entry and the registry values and ends with 0 only when both were written. So a
// registration counts as done only on that exit code, and any other end is a failure. A host or a library that is
// not installed is passed over without a word, as an add-in that was never installed.

/// What to register: a bit set.
enum RegistrationFlag : int {
    RegisterMailAccess = 1,
    RegisterToolbarAddIn = 2,
    RegisterHtmlControl = 4,
    RegisterEverything = RegisterMailAccess | RegisterToolbarAddIn | RegisterHtmlControl,
};

/// Where the components are installed: Instance<ComponentInstallation>().
struct ComponentInstallation {
    /// The toolbar add-in's host program and library; empty for those beside the running program.
    QString ToolbarHost;
    QString ToolbarLibrary;
};

/// The toolbar add-in's host program and library as installed.
QString ToolbarHostLocation();
QString ToolbarLibraryLocation();
/// Whether both are there: without them the toolbar cannot be registered.
bool ToolbarHostInstalled();

/// Registers (or, with registering false, unregisters) the chosen components, each failure logged and, with
/// showMessages, shown; with showMessages the outcome is told at the end. True when nothing failed.
bool RegisterQVNDLLs(bool showMessages, int flags, bool registering);

/// Asks whether to register everything again; Yes registers with messages and then checks the mail program's
/// class definitions.
void ConfirmRegisterComponents();

/// Registers everything with messages and checks the mail program's class definitions: the repair offered when a
/// connection to the mail program fails.
void RepairComponentRegistration();

/// Always true: the HTML editing control is part of the program. Notes this in the debug log the first time.
bool CheckDHTMLAvailable();
