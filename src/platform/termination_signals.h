#pragma once

#include <functional>

/// Calls the handler on the event loop when the process gets SIGTERM or SIGINT, instead of ending it at once, so that
/// the program can save and close first. A second signal while the handler runs is not handled again. The watch
/// belongs to the program's state and ends with it.
void WatchTerminationSignals(std::function<void()> handler);
