#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

// The trash of the freedesktop.org specification, which file managers show and restore from. An entry moves to
// Trash/files, and Trash/info/<name>.trashinfo records where it was and when it went. An entry on another file
// system than the user's trash goes to the trash of that file system's top folder, .Trash-<uid>, since moving it
// there needs no copy.

namespace {

struct TrashTarget {
    QString Folder;     ///< The trash itself, with "/".
    QString TopFolder;  ///< For a trash of a top folder, the folder that paths in its info files are relative to.
};

bool DeviceOf(const QString& path, dev_t& device)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    device = status.st_dev;
    return true;
}

QString HomeTrash()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + "/Trash/";
}

/// The highest folder above the path that lies on the same file system.
QString TopFolderOf(const QString& path, dev_t device)
{
    QString top = QFileInfo(path).absolutePath();
    for (;;) {
        const QString parent = QFileInfo(top).path();
        dev_t parentDevice = 0;
        if (parent == top || !DeviceOf(parent, parentDevice) || parentDevice != device)
            return top;
        top = parent;
    }
}

bool MakeTrash(const QString& trash)
{
    return MakePrivateFolder(trash + "files") && MakePrivateFolder(trash + "info");
}

/// Where the entry goes: the user's trash when it lies on the same file system, else that of its top folder.
std::optional<TrashTarget> TrashFor(const QString& path)
{
    dev_t entryDevice = 0;
    if (!DeviceOf(path, entryDevice))
        return std::nullopt;
    const QString home = HomeTrash();
    if (!home.isEmpty() && MakeTrash(home)) {
        dev_t trashDevice = 0;
        if (DeviceOf(home, trashDevice) && trashDevice == entryDevice)
            return TrashTarget{.Folder = home};
    }
    const QString top = TopFolderOf(path, entryDevice);
    const QString trash = top + (top.endsWith('/') ? "" : "/") + ".Trash-" + QString::number(::getuid()) + '/';
    if (!MakeTrash(trash))
        return std::nullopt;
    return TrashTarget{.Folder = trash, .TopFolder = top};
}

QString InfoText(const QString& path, const TrashTarget& target)
{
    const QString recorded = target.TopFolder.isEmpty() ? path : QDir(target.TopFolder).relativeFilePath(path);
    return "[Trash Info]\nPath=" + QString::fromLatin1(QUrl::toPercentEncoding(recorded, "/")) +
           "\nDeletionDate=" + Now().ToQDateTime().toString(u"yyyy-MM-ddTHH:mm:ss") + '\n';
}

/// Claims a free name in the trash by making its info file, which no other program can then take.
QString ClaimName(const QString& path, const TrashTarget& target)
{
    const QString name = QFileInfo(path).fileName();
    const QByteArray info = InfoText(path, target).toUtf8();
    for (int n = 1; n < 10'000; ++n) {
        const QString candidate = n == 1 ? name : name + '.' + QString::number(n);
        if (QFileInfo(target.Folder + "files/" + candidate).isSymLink() ||
            QFileInfo::exists(target.Folder + "files/" + candidate))
            continue;
        QFile file(target.Folder + "info/" + candidate + ".trashinfo");
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        if (file.write(info) == info.size() && file.flush())
            return candidate;
        file.remove();
        return {};
    }
    return {};
}

}  // namespace

bool MoveToTrash(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const std::optional<TrashTarget> target = TrashFor(absolute);
    if (!target)
        return false;
    const QString name = ClaimName(absolute, *target);
    if (name.isEmpty())
        return false;
    if (::rename(QFile::encodeName(absolute).constData(),
                 QFile::encodeName(target->Folder + "files/" + name).constData()) == 0)
        return true;
    QFile::remove(target->Folder + "info/" + name + ".trashinfo");
    return false;
}
