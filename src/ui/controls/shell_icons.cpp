#include "ui/controls/shell_icons.h"

#include <QFileInfo>
#include <QMimeDatabase>

ShellIcons::ShellIcons() : m_failed(!QIcon::hasThemeIcon("folder") && !QIcon::hasThemeIcon("text-x-generic")) {}

QIcon ShellIcons::Icon(const QString& fileName) const
{
    return m_failed ? QIcon() : GetFileIcon(fileName);
}

QIcon GetFileIcon(const QString& fileName)
{
    if (fileName.isEmpty())
        return {};
    // By its name alone: a file is never opened to tell its type, which would be slow on a network or a removable
    // medium.
    const QFileInfo info(fileName);
    const QMimeType type = fileName.endsWith('/') || info.isDir()
                               ? QMimeDatabase().mimeTypeForName("inode/directory")
                               : QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    return icon;
}
