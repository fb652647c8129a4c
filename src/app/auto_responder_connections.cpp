#include "app/auto_responder_connections.h"

#include "app/program_settings.h"
#include "incoming/auto_responder_options.h"
#include "platform/program_state.h"

namespace {

class ProgramAutoResponderOptions : public AutoResponderOptions {
public:
    bool SendAcknowledgement() const override { return Instance<TProgramSettings>().AutoRespondersSendAcknowledgement; }
    bool SendOptIn() const override { return Instance<TProgramSettings>().AutoRespondersSendOptIn; }
    bool CanJoinLockedGroup() const override
    {
        return Instance<TProgramSettings>().CanJoinLockedGroupWhenManuallyInserting;
    }
};

}  // namespace

void ConnectAutoResponderOptions()
{
    Provide<AutoResponderOptions, ProgramAutoResponderOptions>();
}
