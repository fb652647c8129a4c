/*
 * Answers the import code's question whether a manual insert may join a locked group from the
 * program settings, read anew at each call through the registered ImportServices.
 */
#include "app/import_connections.h"

#include "app/program_settings.h"
#include "database/change_reasons.h"
#include "exchange/import_file.h"
#include "members/blocked_list.h"
#include "platform/program_state.h"

namespace {

class ProgramImportServices : public ImportServices {
public:
    bool CanJoinLockedGroupWhenManuallyInserting() override
    {
        return Instance<TProgramSettings>().CanJoinLockedGroupWhenManuallyInserting;
    }
};

}  // namespace

void ConnectImportServices()
{
    Provide<ImportServices, ProgramImportServices>();
}
