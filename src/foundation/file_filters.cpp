#include "foundation/file_filters.h"

#include <QFileInfo>

QList<FileFilter> ParseFileFilter(const QString& filter)
{
    const QStringList parts = filter.split('|');
    QList<FileFilter> filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList masks = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& mask : masks)
            mask = mask.trimmed();
        masks.removeAll(QString());
        if (!masks.isEmpty())
            filters.append({.Label = parts[i].trimmed(), .Masks = masks});
    }
    return filters;
}

QString ForceFilterExtension(const QString& fileName, const FileFilter& chosen)
{
    const QString mask = chosen.Masks.value(0);
    if (fileName.isEmpty() || !mask.startsWith('*'))
        return fileName;
    const QString extension = mask.mid(1);
    // "*.*" would otherwise give every file the extension ".*".
    if (extension.contains('*') || extension.contains('?'))
        return fileName;

    const qsizetype nameStart = fileName.lastIndexOf('/') + 1;
    const qsizetype dot = fileName.lastIndexOf('.');
    const QString stem = dot > nameStart ? fileName.left(dot) : fileName;
    return stem + extension;
}
