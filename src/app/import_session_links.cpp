/*
 * Fills the slots of the shared ImportSessionServices with small functions that pass each call on
 * to the main window's choices, the script and web form processing or the program settings. It
 * also registers the view that receives collected addresses, so the import session reaches these
 * through slots and an interface.
 */
#include "app/import_session_links.h"

#include "app/main_window_services.h"
#include "app/program_settings.h"
#include "exchange/address_files.h"
#include "exchange/import_session.h"
#include "incoming/command_scripts.h"
#include "platform/program_state.h"

namespace {

/// The collected addresses go to the main window's add/remove addresses dialog.
class MainWindowAddressProcessing : public AddressProcessingView {
public:
    void ProcessAddresses(const QString& caption, const QString& message, const QStringList& addresses) override
    {
        ShowProcessAddressesDialog({.Caption = caption, .Message = message, .Addresses = addresses});
    }
};

}  // namespace

void ConnectImportSessionServices()
{
    ImportSessionServices& services = Instance<ImportSessionServices>();
    // The functions put into the slots capture nothing and look up their instance when called, so
    // a setting changed after this set-up is seen by the next call.
    services.DefaultGroupForNewMembers = [] { return GetDefaultGroup(); };
    // The group is kept among the main window's choices, not in the program settings.
    services.SetSessionAddGroup = [](const QString& group) { Instance<MainWindowChoices>().LastAddGroup = group; };
    services.RunScriptLines = [](const QStringList& lines, bool showMessages) {
        return ImportVtScriptFile(lines, showMessages);
    };
    services.ProcessWebFormTestLines = [](const QStringList& lines, bool acknowledge, bool doubleOptIn, bool quiet) {
        return ProcessWebFormTestLines(lines, acknowledge, doubleOptIn, quiet);
    };
    services.DefaultDelimiter = [] { return Instance<TProgramSettings>().DefaultDelimiter; };
    services.SetDefaultDelimiter = [](const QString& delimiter) {
        Instance<TProgramSettings>().DefaultDelimiter = delimiter;
    };
    services.ImportingDefaultToUpdate = [] { return Instance<TProgramSettings>().ImportingDefaultToUpdate; };
    services.SetImportingDefaultToUpdate = [](bool update) {
        Instance<TProgramSettings>().ImportingDefaultToUpdate = update;
    };
    Provide<AddressProcessingView, MainWindowAddressProcessing>();
}
