/*
 * Looks up file icons, unless construction found neither basic icon in the theme.
 */
#include "ui/controls/shell_icons.h"

ShellIcons::ShellIcons() : m_failed(!QIcon::hasThemeIcon("folder") && !QIcon::hasThemeIcon("text-x-generic")) {}

QIcon ShellIcons::Icon(const QString& fileName) const
{
    return m_failed ? QIcon() : GetFileIcon(fileName);
}
