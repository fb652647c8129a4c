#include "ui/options/sending_profiles_dialog.h"

bool PromptToEditSendingProfiles()
{
    return false;  // PENDING
}
