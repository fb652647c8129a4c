// The library's entry points, the only names it exports: everything else it holds, the routines that it shares with
// the main program included, stays inside, so that a host that has its own copies of them keeps them apart.

#include "addin/addin_host.h"
#include "addin/addin_prompts.h"
#include "addin/addin_registration.h"
#include "addin/toolbar_addin_module.h"
#include "platform/program_state.h"

#include <QGuiApplication>

#define ADDIN_EXPORT extern "C" __attribute__((visibility("default")))

using namespace AddInHostInterface;

namespace {

// The add-in's own program-wide objects, apart from the host's, live as long as the module.
struct AddInState {
    ProgramState State;
};

class LoadedAddIn final : private AddInState, public ToolbarAddInModule {
public:
    explicit LoadedAddIn(AddInHost& host) : ToolbarAddInModule(host) {}
};

bool NobodyCanSeeThisHost()
{
    const QString platform = QGuiApplication::platformName();
    return platform == u"offscreen" || platform.startsWith(u"minimal");
}

}  // namespace

ADDIN_EXPORT AddInModule* quorvane_addin_create(int hostInterfaceVersion, AddInHost* host)
{
    if (hostInterfaceVersion != kHostInterfaceVersion || !host)
        return nullptr;
    try {
        auto* module = new LoadedAddIn(*host);
        Instance<RunAudience>().Unattended = NobodyCanSeeThisHost();
        Provide<Prompts, AddInPrompts>();
        return module;
    } catch (...) {
        return nullptr;
    }
}

ADDIN_EXPORT void quorvane_addin_destroy(AddInModule* module)
{
    delete module;
}

ADDIN_EXPORT int quorvane_addin_register_server(const char* hostProgram)
{
    if (!hostProgram)
        return 1;
    try {
        const ProgramState state;
        return RegisterAddIn(QString::fromUtf8(hostProgram), AddInModulePath()) ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

ADDIN_EXPORT int quorvane_addin_unregister_server()
{
    try {
        const ProgramState state;
        return UnregisterAddIn() ? 0 : 1;
    } catch (...) {
        return 1;
    }
}
