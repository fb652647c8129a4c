#include "database/list_lock.h"

#include "foundation/text.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/// The descriptor still names the file at that path: another copy may have removed it between our open and lock.
bool StillLinked(int fd, const QByteArray& path)
{
    struct stat held {};
    struct stat named {};
    return fstat(fd, &held) == 0 && stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

}  // namespace

ListLock::~ListLock()
{
    Release();
}

bool ListLock::Acquire(const QString& folder)
{
    Release();
    const QString fileName = AddSlash(folder) + kFileName;
    const QByteArray path = QFile::encodeName(fileName);
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        if (flock(fd, LOCK_SH) == 0 && StillLinked(fd, path)) {
            m_fd = fd;
            m_fileName = fileName;
            return true;
        }
        close(fd);
    }
    return false;
}

void ListLock::Release()
{
    if (m_fd < 0)
        return;
    // Only when no other copy holds the file may it go; our own shared lock becomes the exclusive one for that.
    if (flock(m_fd, LOCK_EX | LOCK_NB) == 0 && StillLinked(m_fd, QFile::encodeName(m_fileName)))
        unlink(QFile::encodeName(m_fileName).constData());
    close(m_fd);
    m_fd = -1;
    m_fileName.clear();
}
