/*
 * Registers or unregisters the toolbar add-in by running its host program, and reports how that
 * went. RegisterQVNDLLs picks the steps from the flag bits, and the toolbar step adds to a
 * RegistrationCount, from which both the closing message and the return value are worked out. The
 * installed paths come from the shared ComponentInstallation, with the program's own folder as the
 * default. RepairComponentRegistration runs all of it with messages and then has the mail store's
 * class definitions checked.
 */
#include "app/component_registration.h"

#include "app/program_mail_store.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/prompts.h"
#include "mailstore/mail_program/outlook_folders.h"
#include "platform/desktop.h"
#include "platform/folders.h"
#include "platform/program_state.h"

#include <QFileInfo>

namespace {

constexpr char kTag[] = "RegisterQVNDLLs";
constexpr char kStepTag[] = "RegSvr32";

/// Whether the HTML check has been noted in this run.
struct HtmlControlCheck {
    bool Logged = false;
};

struct RegistrationCount {
    int Successes = 0;
    int Errors = 0;
};

/// Registering takes the host a moment; one that hangs is ended and counts as failed.
constexpr int kRegistrationTimeoutMs = 60000;

/// Registers the add-in through its host. A host that is not installed is passed over; a failure is counted and told.
void RegisterToolbarHostStep(bool showMessages, bool registering, RegistrationCount& count)
{
    // Leaves both counts at zero, so a missing add-in does not turn the result of RegisterQVNDLLs
    // into a failure.
    if (!ToolbarHostInstalled())
        return;
    const QString library = ToolbarLibraryLocation();
    QStringList arguments{"/s"};
    if (!registering)
        arguments.append("/u");
    arguments.append(library);
    const int exitCode =
        RunAndWait({.Program = ToolbarHostLocation(), .Arguments = arguments, .TimeoutMs = kRegistrationTimeoutMs});
    // Zero is the one success. A negative code is reported as a host that could not be run, and a
    // positive one, such as 3, appears in the message as the host's own exit code.
    if (exitCode == 0) {
        ++count.Successes;
        AddToDebugLog(kStepTag, QString(library + ": SUCCESS"));
        return;
    }
    const QString error = exitCode < 0 ? QString("The toolbar's registration could not be run")
                                       : QString("The toolbar's registration ended with code %1").arg(exitCode);
    ++count.Errors;
    AddToDebugLog(kStepTag, QString(library + " - ERROR: " + error));
    if (showMessages)
        ShowError("Error encountered registering \"" + QFileInfo(library).fileName() + "\":\r\n\r\n" + error);
}

void TellOutcome(const RegistrationCount& count, int flags, bool registering)
{
    // The order of the tests matters: failure without any success comes first, then failure beside
    // a success, and the last two cases are reached only without errors. With the toolbar as the
    // sole flag and no add-in installed, both counts are 0 and no message appears.
    if (count.Errors > 0 && count.Successes == 0)
        ShowError("Quorvane encountered errors attempting to register the DLL files that it uses.  Contact Vantorel "
                  "support for assistance.");
    else if (count.Errors > 0)
        ShowInformation("Quorvane was unable to register all of the DLL files that it uses.  Try restarting "
                        "Quorvane and if the problems continue contact Vantorel support.");
    else if (flags != RegisterToolbarAddIn)
        ShowInformation("All of the DLL files that QVN uses have been registered.  You may need to restart Quorvane.");
    else if (registering && count.Successes > 0)
        ShowInformation("The Quorvane toolbar has been registered.  You will need to restart addin-host to access it");
}

}  // namespace

QString ToolbarHostLocation()
{
    // The name is appended directly, so ProgramFolder() has to end with a separator.
    const QString installed = Instance<ComponentInstallation>().ToolbarHost;
    return installed.isEmpty() ? ProgramFolder() + "addin-host" : installed;
}

QString ToolbarLibraryLocation()
{
    const QString installed = Instance<ComponentInstallation>().ToolbarLibrary;
    return installed.isEmpty() ? ProgramFolder() + "libquorvane-addin.so" : installed;
}

bool ToolbarHostInstalled()
{
    return QFileInfo(ToolbarHostLocation()).isFile() && QFileInfo(ToolbarLibraryLocation()).isFile();
}

bool CheckDHTMLAvailable()
{
    // A reference into the shared state, so setting it here keeps later calls in the same run from
    // logging again.
    bool& logged = Instance<HtmlControlCheck>().Logged;
    if (!logged) {
        logged = true;
        AddToDebugLog("CheckDHTMLAvailable", "SKIP");
    }
    return true;
}

bool RegisterQVNDLLs(bool showMessages, int flags, bool registering)
{
    AddToDebugLog(kTag, "Start");
    RegistrationCount count;
    try {
        // Flags are tested bit by bit: 7 runs both steps, 2 the toolbar alone, and 1 neither,
        // which leaves no errors and returns true.
        if (flags & RegisterToolbarAddIn)
            RegisterToolbarHostStep(showMessages, registering, count);
        if (flags & RegisterHtmlControl)
            CheckDHTMLAvailable();
        if (showMessages)
            TellOutcome(count, flags, registering);
    } catch (const std::exception& error) {
        // An exception counts as an error, so the caller gets false instead of the exception; the
        // steps after the throw, including the outcome message, are passed over.
        ++count.Errors;
        AddToDebugLog(kTag, QString("ERROR: " + ErrorText(error)));
    }
    AddToDebugLog(kTag, "End");
    return count.Errors == 0;
}

void ConfirmRegisterComponents()
{
    if (!Confirm("Do you want Quorvane to re-register the DLL's it uses with Windows?"))
        return;
    RepairComponentRegistration();
}

void RepairComponentRegistration()
{
    // The result is not used: the class definitions are checked even after a failed registration.
    RegisterQVNDLLs(true, RegisterEverything, true);
    CheckOutlookClassDefinitions(ProgramMailStore());
}
