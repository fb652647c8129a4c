#pragma once

/// Puts the real windows behind the interfaces through which the logic shows and asks.
void ConnectWindows();
