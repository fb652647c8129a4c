#pragma once

#include "app/program_mail_store.h"
#include "tests/support/scripted_mail_host.h"

#include <memory>

// For the tests of the program's upper layers: the program's desktop mail store built as the program builds it at
// start, with a ScriptedMailHost in place of the windows' host.

/// Builds the store over the test program's settings record; the host, whose answers the test may set.
inline ScriptedMailHost& UseScriptedProgramStore()
{
    auto host = std::make_unique<ScriptedMailHost>();
    ScriptedMailHost& answers = *host;
    BuildProgramMailStore(std::move(host));
    return answers;
}
