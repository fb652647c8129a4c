#include "foundation/foundation_host.h"

#include "platform/program_state.h"

#include <QtGlobal>

namespace {

/// The host that the program gave, kept with the program's other objects.
struct GivenFoundationHost {
    FoundationHost* Host = nullptr;
};

FoundationHost*& GivenHost()
{
    return Instance<GivenFoundationHost>().Host;
}

}  // namespace

void SetFoundationHost(FoundationHost& host)
{
    GivenHost() = &host;
}

bool FoundationHostGiven()
{
    return GivenHost() != nullptr;
}

FoundationHost& Foundation()
{
    FoundationHost* host = GivenHost();
    if (!host) [[unlikely]]
        qFatal("The program has no FoundationHost: the program gives one before anything runs, and a test's "
               "fixture gives one.");
    return *host;
}
