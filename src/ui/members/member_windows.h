#pragma once

/// Puts the member properties frame and the member edit window in place for the main window.
void ProvideMemberWindows();
