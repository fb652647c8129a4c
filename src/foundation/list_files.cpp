/*
 * Turns text files into lists of entries and back, one entry a line. The settings-folder routines
 * build the path and leave parsing and writing to the plain file routines, so both directions
 * share one format. Loading reports trouble by its result and a message, while saving raises.
 */
#include "foundation/list_files.h"

#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/settings_folder.h"

std::optional<QStringList> ReadListFile(const QString& fileName)
{
    if (!FileExistsSafe(fileName))
        return std::nullopt;
    QString text;
    try {
        text = LoadFileText(fileName);
    } catch (const EError&) {
        return std::nullopt;
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // The split gives at least one part, so last() below is valid, and an empty file becomes an
    // empty list.
    QStringList entries = text.split('\n');
    // The break after the last entry opens no further one.
    if (entries.last().isEmpty())
        entries.removeLast();
    for (QString& entry : entries)
        if (entry.endsWith('\r'))
            entry.chop(1);
    return entries;
}

bool WriteListFile(const QString& fileName, const QStringList& entries)
{
    QString text;
    for (const QString& entry : entries)
        text += entry + '\n';
    return SaveFileText(fileName, text);
}

bool LoadListFromSettingsFile(QStringList& list, const QString& fileName, const QString& defaultPath)
{
    const QString path = GetSettingsFolder() + fileName;
    const bool own = FileExistsSafe(path);
    if (!own && defaultPath.isEmpty()) {
        list.clear();
        return false;
    }
    if (const std::optional<QStringList> entries = ReadListFile(own ? path : defaultPath)) {
        list = *entries;
        // false here still means a filled list: it came from the default file.
        return own;
    }
    ShowError(Format("Error encountered loading %s.", fileName));
    return false;
}

void SaveListToSettingsFile(const QStringList& list, const QString& fileName)
{
    const QString path = GetSettingsFolder() + fileName;
    if (!WriteListFile(path, list))
        throw EError(Format("The file %s could not be written.", path));
}
