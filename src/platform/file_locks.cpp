#include "platform/file_locks.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

bool Identify(const QString& path, struct stat& info)
{
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

}  // namespace

bool ProcessHasFileOpen(const QString& path)
{
    struct stat wanted {};
    if (!Identify(path, wanted))
        return false;
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (descriptors == nullptr)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(descriptors)) {
        if (entry->d_name[0] == '.')
            continue;
        // stat() follows the descriptor's link to the file itself, also to one that was deleted or renamed.
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        struct stat info {};
        if (::stat(link.c_str(), &info) == 0 && info.st_ino == wanted.st_ino && info.st_dev == wanted.st_dev) {
            found = true;
            break;
        }
    }
    ::closedir(descriptors);
    return found;
}

bool ProcessHoldsDatabaseFile(const QString& path)
{
    if (ProcessHasFileOpen(path))
        return true;
    // A journal exists only while the engine writes, and the engine opens its log and shared memory when it needs
    // them: the file beside them decides.
    for (const QLatin1String side : {QLatin1String("-wal"), QLatin1String("-shm"), QLatin1String("-journal")})
        if (path.endsWith(side) && ProcessHasFileOpen(path.chopped(side.size())))
            return true;
    return false;
}

bool ProcessHoldsLockOn(const QString& path)
{
    struct stat wanted {};
    if (!Identify(path, wanted))
        return false;
    QFile locks("/proc/locks");
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    // "1: POSIX  ADVISORY  READ 27991 fe:00:10953395 128 128"; a waiting request has "->" after its number. The
    // device is the one of the file system's own, which need not be what stat() shows (an overlay's, a sub-volume's),
    // so the inode and the process decide.
    const QByteArray pid = QByteArray::number(::getpid());
    const QByteArray inode = QByteArray::number(quint64(wanted.st_ino));
    for (const QByteArray& line : locks.readAll().split('\n')) {
        QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 1 && fields[1] == "->")
            fields.removeAt(1);
        if (fields.size() < 6 || fields[1] != "POSIX" || fields[4] != pid)
            continue;
        if (fields[5].mid(fields[5].lastIndexOf(':') + 1) == inode)
            return true;
    }
    return false;
}
