#pragma once

#include "sending/sending_profile.h"

/// The sending-profile editor. Creating starts from a new default profile; editing works on a copy and changes the
/// caller's profile only on OK. Both return true on OK.
bool CreateSendingProfile(TSendingProfile& profile);
bool EditSendingProfile(TSendingProfile& profile);
