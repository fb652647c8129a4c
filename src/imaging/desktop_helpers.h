#pragma once

#include <functional>

// What the library asks of the desktop without a window of its own.

/// A session on a remote desktop; this desktop has none to report.
bool IsRemoteSession();
/// Whether the clipboard can be used: up to 10 attempts, 20 ms apart and after the last one too, true at the first
/// that succeeds. The attempt is given for a caller that must wait for another owner; by default it asks whether the
/// application has a clipboard, which stays so for its whole run.
bool OpenClipboardRetry(const std::function<bool()>& attempt = {});
