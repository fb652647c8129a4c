#include "app/program_mail_store.h"

#include "foundation/settings/debug_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/mail_program/mail_program.h"
#include "mailstore/mail_program/mail_program_host.h"
#include "platform/program_state.h"
#include "sending/mail_send.h"

#include <stdexcept>

namespace {

/// The one place where the program keeps its store, and the host that the store keeps.
struct ProgramMailStoreSlot {
    std::unique_ptr<MailProgramHost> Host;
    std::unique_ptr<MailProgram> Program;
};

}  // namespace

MailProgram& BuildProgramMailStore(std::unique_ptr<MailProgramHost> host)
{
    // The settings first, so that they outlive the store that keeps them.
    TOutlookSettings& settings = Instance<TOutlookSettings>();
    const TDebugSettings& debug = Instance<TDebugSettings>();
    ProgramMailStoreSlot& slot = Instance<ProgramMailStoreSlot>();
    slot.Program.reset();
    slot.Host = std::move(host);
    slot.Program = std::make_unique<MailProgram>(settings, debug, *slot.Host);
    dmMailSend().UseDesktopStore(*slot.Program);
    return *slot.Program;
}

MailProgram& ProgramMailStore()
{
    if (MailProgram* program = FindProgramMailStore())
        return *program;
    throw std::logic_error("The desktop mail store was not built at the program's start.");
}

MailProgram* FindProgramMailStore()
{
    return Instance<ProgramMailStoreSlot>().Program.get();
}
