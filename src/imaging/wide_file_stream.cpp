/*
 * Wraps one POSIX file descriptor as a stream: the constructor opens it and the destructor closes
 * it. A failed open ends in an exception, so the other methods report trouble only through their
 * return values. Reading, writing and seeking share the descriptor's file position, so a transfer
 * starts where the previous operation left it.
 */
#include "imaging/wide_file_stream.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

/// The open flags for a mode, or -1 for an invalid one.
int OpenFlags(std::uint16_t mode)
{
    if (mode == kFileModeCreate)
        return O_RDWR | O_CREAT | O_TRUNC;
    // The create value has to be tested before this, since 0xFFFF would give sharing 15 here and
    // be refused. For 0x0042 the sharing is 4 and the access 2, which gives O_RDWR.
    const int share = (mode >> 4) & 0x0F;
    if (share > 4)
        return -1;
    switch (mode & 0x03) {
    case kFileModeRead: return O_RDONLY;
    case kFileModeWrite: return O_WRONLY;
    case kFileModeReadWrite: return O_RDWR;
    default: return -1;
    }
}

QString FailureText(const char* pattern, const QString& fileName, int error)
{
    const QString fullPath = QFileInfo(fileName).absoluteFilePath();
    return QString::fromLatin1(pattern).arg(fullPath, QString::fromLocal8Bit(std::strerror(error)));
}

}  // namespace

TPVWideFileStream::TPVWideFileStream(const QString& fileName, std::uint16_t mode) : FileName(fileName)
{
    const bool create = mode == kFileModeCreate;
    const int flags = OpenFlags(mode);
    int error = EINVAL;
    if (flags >= 0 && !fileName.isEmpty()) {
        do
            handle_ = ::open(QFile::encodeName(fileName).constData(), flags | O_CLOEXEC, 0666);
        while (handle_ < 0 && errno == EINTR);
        // Saved before later calls can overwrite errno; after a successful open this value is not
        // used.
        error = errno;
    } else if (fileName.isEmpty()) {
        error = ENOENT;
    }
    if (handle_ >= 0) {
        // A folder opens for reading on this system, but it is no file.
        struct stat status {};
        if (::fstat(handle_, &status) == 0 && S_ISDIR(status.st_mode)) {
            ::close(handle_);
            // Marks the open as failed so that the throw below is reached. The descriptor is
            // closed here because the destructor does not run when the constructor throws.
            handle_ = -1;
            error = EISDIR;
        }
    }
    if (handle_ < 0) {
        if (create)
            throw EFCreateError(FailureText("Cannot create file \"%1\". %2", fileName, error));
        throw EFOpenError(FailureText("Cannot open file \"%1\". %2", fileName, error));
    }
}

TPVWideFileStream::~TPVWideFileStream()
{
    if (handle_ >= 0)
        ::close(handle_);
}

qint64 TPVWideFileStream::Read(void* buffer, qint64 count)
{
    qint64 done = 0;
    while (done < count) {
        const ssize_t got = ::read(handle_, static_cast<char*>(buffer) + done, static_cast<size_t>(count - done));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file. On an error too, the bytes already read are still counted,
        // so a short result does not tell the two apart.
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

qint64 TPVWideFileStream::Write(const void* buffer, qint64 count)
{
    qint64 done = 0;
    while (done < count) {
        const ssize_t put =
            ::write(handle_, static_cast<const char*>(buffer) + done, static_cast<size_t>(count - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        done += put;
    }
    return done;
}

qint64 TPVWideFileStream::Seek(qint64 offset, SeekOrigin origin)
{
    int whence = SEEK_SET;
    if (origin == SeekOrigin::Current)
        whence = SEEK_CUR;
    else if (origin == SeekOrigin::End)
        whence = SEEK_END;
    else if (origin != SeekOrigin::Beginning)
        return -1;
    const off_t position = ::lseek(handle_, offset, whence);
    return position < 0 ? -1 : position;
}

bool TPVWideFileStream::SetSize(qint64 size)
{
    // ftruncate leaves the file position alone, which is why it is adjusted afterwards; growing
    // the file fills the new part with zeros.
    if (size < 0 || ::ftruncate(handle_, size) != 0)
        return false;
    // As the classic stream does, a position past the new end moves to it.
    if (Position() > size)
        Seek(size, SeekOrigin::Beginning);
    return true;
}
