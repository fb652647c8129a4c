#pragma once

#include "foundation/settings/debug_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/mail_program/mail_program.h"
#include "platform/program_state.h"
#include "tests/support/scripted_mail_host.h"

// The desktop mail store as the program builds it at start, over the test program's settings records, with the
// answers of a ScriptedMailHost: the profile in use, nobody to ask, no windows, unless the test sets others.

struct TestMailProgram {
    ScriptedMailHost Host;
    MailProgram Program{Instance<TOutlookSettings>(), Instance<TDebugSettings>(), Host};
};
