#pragma once

#include "sending/sending_profile.h"

// The check that a profile must pass before a send starts, and the test message of a profile.

/// False when the profile cannot send as it stands. Interactive, the user may mend it: a new sender, or a switch to
/// the default e-mail software; changed then tells that the profile differs from the stored one. Without
/// interactive, the reason is shown and nothing is asked.
bool CheckSendingProfile(TSendingProfile& profile, bool interactive, bool& changed);
/// The interactive check, which stores what the user changed.
bool CheckAndSaveSendingProfile(TSendingProfile& profile);
bool CheckSendingProfileQuietly(TSendingProfile profile);

struct ProfileTestMessage {
    QString Subject;
    QString Body;
};
ProfileTestMessage MakeProfileTestMessage(const TSendingProfile& profile);
/// Sends the test message through the sending engine when the profile passes the quiet check and, for an SMTP
/// method, its server can be reached and logged on to (with Cancel while that runs).
bool SendProfileTestMessage(const TSendingProfile& profile);
