/*
 * Hands out and frees pixel blocks through the C heap, and answers how much physical memory the
 * machine has and how large a named file is. The allocating routines share one size check and
 * raise a request of 0 to one byte, so null means refused or out of memory. The freeing routines
 * set the caller's pointer to null, so freeing twice through the same variable does no harm.
 */
#include "imaging/memory_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <cstdlib>

namespace {

// A process's whole address space on the 64-bit machines the program runs on: no block can be larger, and a size
// beyond it is refused before any allocator sees it.
constexpr qint64 kAddressSpace = qint64{1} << 47;

bool FitsAddressSpace(qint64 size)
{
    return size >= 0 && size <= kAddressSpace;
}

}  // namespace

void* AllocGlobal(qint64 size)
{
    if (!FitsAddressSpace(size))
        return nullptr;
    return std::calloc(static_cast<size_t>(qMax<qint64>(size, 1)), 1);
}

void FreeGlobal(void*& block)
{
    std::free(block);
    block = nullptr;
}

void* AllocLarge(qint64 size)
{
    return AllocGlobal(size);
}

void FreeLarge(void*& block)
{
    FreeGlobal(block);
}

void TryGetMem(void*& block, qint64 size)
{
    block = FitsAddressSpace(size) ? std::malloc(static_cast<size_t>(qMax<qint64>(size, 1))) : nullptr;
}

qint64 GetPhysicalMemorySize(bool available)
{
    const long pages = sysconf(available ? _SC_AVPHYS_PAGES : _SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return qint64{pages} * pageSize;
}

qint64 FileSizeByName(const QByteArray& name)
{
    const QString path = QFile::decodeName(name);
    const QFileInfo whole(path);
    // A path that ends in a slash names a folder and leaves the file name empty.
    QString pattern = whole.fileName();
    if (pattern.isEmpty())
        return 0;
    if (!pattern.contains('*') && !pattern.contains('?')) {
        if (!whole.exists())
            return 0;
        return whole.isDir() ? 0 : whole.size();
    }
    // Qt would take "*.*" literally and skip names without a dot, such as README.
    if (pattern == "*.*")
        pattern = "*";
    const QFileInfoList found =
        QDir(whole.path())
            .entryInfoList({pattern}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Name);
    if (found.isEmpty())
        return 0;
    return found.front().isDir() ? 0 : found.front().size();
}
