#pragma once

#include <QString>

// The image library's own debug log: a text file named by the settings' DebugLogFileName, to which each message is
// added as one line, "short date, blank, long time, ' : ', message", in the program's date and time formats. The line
// is out in the file when the call returns, so that a log left by a crash ends with the last message. Calls from
// several threads add whole lines, one after the other.

/// Adds the message to the log; nothing when the settings name no log. Raises EInOutError when the file cannot be
/// opened or written.
void WriteDebugLog(const QString& message);
