#include "app/component_registration.h"
#include "app/main_window_services.h"
#include "app/outlook_hand_over.h"
#include "app/parameter_services.h"
#include "app/program_settings.h"
#include "app/program_start.h"
#include "app/retrieval_timer.h"
#include "app/sending_timer.h"
#include "incoming/command_scripts.h"
#include "incoming/desktop_retrieval.h"
#include "incoming/outlook_connection_error.h"
#include "incoming/retrieval_run.h"
#include "platform/program_state.h"

namespace {

/// What the parameters of a start or a hand-over reach: the main window through its view, and the program's own
/// routines.
class ProgramParameterServices : public ParameterServices {
public:
    bool MainWindowActive() override { return ::MainWindowActive(); }
    bool TrayIconVisible() override { return View().TrayIconVisible(); }
    void RestoreFromTray() override { View().SendToSystemTray(false); }
    void GoToTray() override { View().SendToSystemTray(true); }
    void BringToFront() override { View().BringToFront(); }
    QString GetOpenMessageFileMask() override { return ::GetOpenMessageFileMask(); }

    void CheckForNewEntries() override { ::CheckForNewEntries(); }
    void OutlookSynchronisationWizard() override { View().RunContactSyncWizard(); }
    /// The message window, or its default that says it is not there.
    void PromptToSendMessage(const QString& fileName) override { ::PromptToSendMessage(fileName); }
    void ForwardOutlookMessage(const QString& entryID) override { ::ForwardOutlookMessage(entryID); }
    void ProcessOutlookSelection(const QString& argument) override { ::ProcessOutlookSelection(argument); }
    void AddOutlookSelection(const QString& argument, int mode) override { ::AddOutlookSelection(argument, mode); }
    void OpenHandedOverMessage(const QString& fileName) override { ::OpenHandedOverMessage(fileName); }
    void ProcessWebFormTestFile(const QString& fileName) override { ::ProcessWebFormTestFile(fileName); }
    void ImportMailingListFile(const ParameterImport& import) override
    {
        ::ImportMailingListFile(import.PromptImmediately, import.File, import.Silent);
    }

private:
    static MainWindowView& View() { return Instance<MainWindowView>(); }
};

}  // namespace

void ConnectProgramStart()
{
    Provide<ParameterServices, ProgramParameterServices>();
    ConnectSettingsParts();
    Provide<AutomaticWorkWindow, WindowlessWork>();
}
