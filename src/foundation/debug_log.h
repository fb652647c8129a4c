#pragma once

#include "foundation/format.h"

#include <QAnyStringView>

/// Whether lines are being written. Ask before working out a value that only the log needs.
bool DebugLogEnabled();

void WriteDebugLine(QAnyStringView routineName, QAnyStringView text) noexcept;

/// Writes "[routineName] text" to the debug log. With values, the text is a pattern for Format. While the log is off
/// nothing is formatted or allocated, so pass the values rather than a text joined from them.
template <class... Args>
void AddToDebugLog(QAnyStringView routineName, QAnyStringView text, const Args&... values)
{
    if (!DebugLogEnabled())
        return;
    if constexpr (sizeof...(Args) == 0)
        WriteDebugLine(routineName, text);
    else
        WriteDebugLine(routineName, Format(text.toString(), values...));
}
