#include "foundation/settings_lists.h"

#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/settings_folder.h"
#include "foundation/string_lists.h"

bool LoadListFromSettingsFile(QStringList& list, const QString& fileName, const QString& defaultPath)
{
    const QString path = GetSettingsFolder() + fileName;
    const bool own = FileExistsSafe(path);
    if (!own && defaultPath.isEmpty()) {
        list.clear();
        return false;
    }
    if (QStringList entries; LoadListFromFile(entries, own ? path : defaultPath)) {
        list = entries;
        return own;
    }
    ShowError(Format("Error encountered loading %s.", fileName));
    return false;
}

void SaveListToSettingsFile(const QStringList& list, const QString& fileName)
{
    const QString path = GetSettingsFolder() + fileName;
    if (!SaveListToFile(list, path))
        throw EError(Format("The file %s could not be written.", path));
}
