#pragma once

#include "imaging/shell_icons.h"

#include <QIcon>
#include <QString>

// The icons of files and folders as the desktop shows them, for the lists of recent files, attachments and folders.

class ShellIcons {
public:
    /// Failed when the desktop gives no icons at all; the icons are then null, and lists draw none.
    ShellIcons();

    bool Failed() const { return m_failed; }
    /// The icon of a file's type, or of a folder; it need not exist. Null when there is none.
    QIcon Icon(const QString& fileName) const;

private:
    bool m_failed;
};
