/*
 * Registers an implementation of FolderRunOptions that reads the program settings at the moment of
 * each question, so a changed setting takes effect without registering again.
 */
#include "app/folder_run_connections.h"

#include "app/program_settings.h"
#include "incoming/folder_run_services.h"
#include "platform/program_state.h"

namespace {

class ProgramFolderRunOptions : public FolderRunOptions {
public:
    bool OnlyPrimaryAddress() const override { return Instance<TProgramSettings>().ProcessOnlyPrimaryAddress; }
    bool ForwardFromListAddress() const override
    {
        // The names differ on the two sides, but the value is passed on as it is, not inverted.
        return Instance<TProgramSettings>().UseAdminAddressForRetrievalTaskForwarding;
    }
    bool SendOptIn() const override { return Instance<TProgramSettings>().RetrievalTasksSendOptIn; }
    bool SendAcknowledgement() const override { return Instance<TProgramSettings>().RetrievalTasksSendAcknowledgement; }
};

}  // namespace

void ConnectFolderRunOptions()
{
    Provide<FolderRunOptions, ProgramFolderRunOptions>();
}
