#pragma once

#include "requests/request_arguments.h"

// A member's change request: a new address, new details, a new set of groups. An address that is no member's can be
// subscribed instead, and a request without groups that updates groups removes the member from all of them.

bool ProcessModifyUserEntry(const ModifyRequest& request);
