#include "foundation/debug_log.h"

bool DebugLogEnabled()
{
    return false;
}

void WriteDebugLine(QAnyStringView, QAnyStringView) noexcept {}
