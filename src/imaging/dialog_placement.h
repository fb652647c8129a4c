#pragma once

#include <functional>

class QWindow;

/// Called in place of the placement below when the library's settings name one.
using DialogPlacement = std::function<void(QWindow*)>;

/// Centres the window across its monitor and puts it a third of the way down, keeping its size and its place among
/// the windows and without activating it. The monitor is that of the active window, else the primary screen.
void PlaceDialogOnMonitor(QWindow* window, const DialogPlacement& placement = {});
