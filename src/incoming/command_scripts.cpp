#include "incoming/command_scripts.h"

bool IsVtScriptFile(const QString& fileName)
{
    return fileName.endsWith(".vtscript", Qt::CaseInsensitive);
}
