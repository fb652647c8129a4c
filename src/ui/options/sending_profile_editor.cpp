#include "ui/options/sending_profile_editor.h"

bool CreateSendingProfile(TSendingProfile&)
{
    return false;  // PENDING
}

bool EditSendingProfile(TSendingProfile&)
{
    return false;  // PENDING
}
