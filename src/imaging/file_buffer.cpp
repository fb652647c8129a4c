/*
 * Backs a large block of picture memory with an unnamed temporary file, on disk or in memory, and
 * lends out ranges of it as plain pointers. AllocateFile makes the stream and sets its size; Map
 * then gives either a view into a shared window of the file or a zero-filled heap copy, and Unmap
 * returns it. Mappings and windows are kept in two lists, a view's mapping pointing to its window,
 * whose user count decides when it may go. Resizing, copying, saving and releasing all unmap
 * everything first, so pointers from Map are dead after those calls.
 */
#include "imaging/file_buffer.h"

#include "platform/folders.h"

#include <QIODevice>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

// Windows start on multiples of this, which also satisfies mmap's demand for a page-aligned file
// offset.
constexpr std::int64_t kWindowGranule = 1 << 20;
constexpr std::int64_t kCopyPiece = 1 << 20;
// Unused windows kept mapped, so that row after row of one picture needs no new mapping.
constexpr std::size_t kIdleWindows = 4;
// Names drawn before giving up: a folder that keeps refusing is not a run of bad luck.
constexpr int kNameTries = 1000;

// Names are drawn only when a file is made, so the system's random source is asked each time.
std::uint32_t RandomNumber()
{
    std::random_device source;
    // The result lies in 0..2147483646.
    return source() % 2147483647u;
}

}  // namespace

// ---- TPVTemporaryFileStream ----

std::unique_ptr<TPVTemporaryFileStream> TPVTemporaryFileStream::TryCreate(const QString& fileName, int& error)
{
    const QByteArray path = fileName.toLocal8Bit();
    // O_EXCL makes an existing name fail with EEXIST, the one error after which AllocateFile draws
    // another name. The name is removed straight after opening: the open handle keeps the file
    // alive, and its space returns to the system when the handle closes, even if the process dies.
    const int handle = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (handle < 0) {
        error = errno;
        return nullptr;
    }
    ::unlink(path.constData());
    error = 0;
    return std::unique_ptr<TPVTemporaryFileStream>(new TPVTemporaryFileStream(handle));
}

std::unique_ptr<TPVTemporaryFileStream> TPVTemporaryFileStream::CreateInMemory()
{
    const int handle = ::memfd_create("picture", MFD_CLOEXEC);
    if (handle < 0)
        return nullptr;
    return std::unique_ptr<TPVTemporaryFileStream>(new TPVTemporaryFileStream(handle));
}

std::unique_ptr<TPVTemporaryFileStream> TPVTemporaryFileStream::OpenClaimed(const QString& fileName, int& error)
{
    const QByteArray path = fileName.toLocal8Bit();
    // Without O_CREAT a missing file is an error here, and O_NOFOLLOW refuses a symbolic link as
    // the last part of the path.
    const int handle = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0) {
        error = errno;
        return nullptr;
    }
    // The name may have been swapped for another file since it was claimed; only the file that was made is taken.
    struct stat status {};
    // The checks read the open handle, not the name, so they concern the very file that will be
    // used. Mode 0600 passes, while 0640 fails because 0640 & 077 is 040. Any mismatch is reported
    // as EPERM.
    if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid() ||
        (status.st_mode & 077) != 0 || status.st_nlink != 1 || status.st_size != 0) {
        error = EPERM;
        ::close(handle);
        return nullptr;
    }
    ::unlink(path.constData());
    error = 0;
    return std::unique_ptr<TPVTemporaryFileStream>(new TPVTemporaryFileStream(handle));
}

TPVTemporaryFileStream::TPVTemporaryFileStream(const QString& fileName)
{
    int error = 0;
    auto made = TryCreate(fileName, error);
    if (!made)
        throw std::runtime_error(("Unable to create " + fileName).toStdString());
    // Swapping takes the handle away from the temporary object, whose destructor would otherwise
    // close it.
    std::swap(handle_, made->handle_);
}

TPVTemporaryFileStream::~TPVTemporaryFileStream()
{
    if (handle_ >= 0)
        ::close(handle_);
}

std::int64_t TPVTemporaryFileStream::Size() const
{
    struct stat status {};
    // A failed query counts as an empty file.
    return ::fstat(handle_, &status) == 0 ? status.st_size : 0;
}

bool TPVTemporaryFileStream::SetSize(std::int64_t size)
{
    // The file stays sparse: its blocks are taken as its ranges are mapped or written, so that a picture of which a
    // reader fills only the start costs the disk no more than that.
    return size >= 0 && ::ftruncate(handle_, size) == 0;
}

bool TPVTemporaryFileStream::Reserve(std::int64_t position, std::int64_t length)
{
    if (length <= 0)
        return true;
    // posix_fallocate returns its error code instead of setting errno. EOPNOTSUPP and EINVAL pass
    // as success, so the caller goes on with a sparse file; others, such as ENOSPC, fail.
    const int result = ::posix_fallocate(handle_, position, length);
    return result == 0 || result == EOPNOTSUPP || result == EINVAL;
}

std::int64_t TPVTemporaryFileStream::Read(void* buffer, std::int64_t count)
{
    std::int64_t done = 0;
    while (done < count) {
        // pread takes its offset from position_, which moves only after the loop. An error
        // therefore returns -1 with the position unchanged, while the end of the file gives a
        // short count.
        const ssize_t got = ::pread(handle_, static_cast<char*>(buffer) + done, count - done, position_ + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    position_ += done;
    return done;
}

std::int64_t TPVTemporaryFileStream::Write(const void* buffer, std::int64_t count)
{
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t put = ::pwrite(handle_, static_cast<const char*>(buffer) + done, count - done, position_ + done);
        if (put < 0 && errno == EINTR)
            continue;
        // Zero bytes written counts as failure too, since retrying could loop without end. The
        // result is the full count or -1; after -1 some bytes may already be in the file, though
        // position_ has not moved.
        if (put <= 0)
            return -1;
        done += put;
    }
    position_ += done;
    return done;
}

// ---- TPVFileBuffer ----

struct TPVFileBuffer::Window {
    std::int64_t start = 0;
    std::int64_t length = 0;
    std::uint8_t* address = nullptr;
    // Mappings that now point into this window; it may be unmapped singly only at zero.
    int users = 0;
    // Value of useCounter_ when the window last served a request; the smallest among idle windows
    // is evicted first.
    std::uint64_t lastUse = 0;
};

TPVFileBuffer::TPVFileBuffer(NumberSource numbers) : numbers_(numbers ? std::move(numbers) : NumberSource(RandomNumber))
{
}

TPVFileBuffer::~TPVFileBuffer()
{
    DeAllocate();
    // Buffers mapped while nothing was allocated have no storage to go back to.
    for (const Mapping& mapping : mappings_)
        if (!mapping.window)
            std::free(mapping.buffer);
}

QString TPVFileBuffer::DrawName(const QString& folder, const QString& prefix)
{
    // Reduced again because a number source given by the caller may exceed the range. Nothing is
    // put between folder and prefix, so the folder must end in its own separator: "/tmp/", "pic"
    // and 255 give "/tmp/pic-000000FF.tmp".
    const std::uint32_t number = numbers_() % 2147483647u;
    return folder + prefix + "-" + QString::number(number, 16).toUpper().rightJustified(8, '0') + ".tmp";
}

bool TPVFileBuffer::AllocateFile(const QString& givenFolder, const QString& prefix, bool onDisk, std::int64_t size)
{
    if (IsAllocated())
        DeAllocate();
    QString folder = givenFolder;
    if (folder.isEmpty())
        folder = SystemTempFolder();
    if (onDisk) {
        for (int attempt = 0; attempt < kNameTries && !stream_; ++attempt) {
            tempFileName_ = DrawName(folder, prefix);
            int error = 0;
            stream_ = TPVTemporaryFileStream::TryCreate(tempFileName_, error);
            // Only a taken name is worth another draw; a missing folder or denied access would
            // fail the same way each time.
            if (!stream_ && error != EEXIST)
                return false;
        }
    } else {
        tempFileName_ = DrawName(folder, prefix);
        // The drawn name is only recorded here; the memory file does not use it.
        stream_ = TPVTemporaryFileStream::CreateInMemory();
    }
    // A stream whose size cannot be set stays until DeAllocate, as the caller may still release it.
    if (!stream_ || !stream_->SetSize(size))
        return false;
    size_ = size;
    return true;
}

void TPVFileBuffer::DeAllocate()
{
    if (!stream_)
        return;
    // Unmapping comes first, while the stream is still there to receive the heap copies that must
    // be written back; windows go next, once no mapping uses them.
    UnmapAll();
    DropAllWindows();
    stream_.reset();
    size_ = 0;
}

std::int64_t TPVFileBuffer::Size() const
{
    return stream_ ? size_ : 0;
}

bool TPVFileBuffer::Resize(std::int64_t size)
{
    if (!stream_)
        return false;
    // Windows are cut to the old file size, and touching a page past a shrunken end would raise a
    // bus error, so none may outlive the change. If setting the size fails, the old size_ stays in
    // force.
    UnmapAll();
    DropAllWindows();
    if (!stream_->SetSize(size))
        return false;
    size_ = size;
    return true;
}

TPVFileBuffer::Window* TPVFileBuffer::WindowFor(std::int64_t position, std::int64_t length)
{
    for (const auto& window : windows_) {
        // A window serves only if it holds the whole range. A range straddling two windows gets a
        // new, overlapping one; both are shared mappings of the same file, so they show the same
        // bytes.
        if (window->start <= position && position + length <= window->start + window->length) {
            window->lastUse = ++useCounter_;
            return window.get();
        }
    }
    const std::int64_t fileSize = size_;
    // Position 1500000 with length 1000000 gives start 1048576 and end 3145728, or the file's end
    // if that is lower. Cutting at the file's end also keeps Reserve from growing the file.
    const std::int64_t start = position / kWindowGranule * kWindowGranule;
    const std::int64_t end =
        std::min(fileSize, (position + length + kWindowGranule - 1) / kWindowGranule * kWindowGranule);
    // The window's blocks are reserved before it is mapped, so that a full disk fails here and not as a fault on a
    // mapped page; a file system without the call keeps its sparse file.
    if (!stream_->Reserve(start, end - start))
        return nullptr;
    void* address = ::mmap(nullptr, end - start, PROT_READ | PROT_WRITE, MAP_SHARED, stream_->Handle(), start);
    if (address == MAP_FAILED)
        return nullptr;
    auto window = std::make_unique<Window>();
    window->start = start;
    window->length = end - start;
    window->address = static_cast<std::uint8_t*>(address);
    window->lastUse = ++useCounter_;
    // The list holds pointers, so a Window keeps its address when the list grows or loses others,
    // and Mapping::window stays valid.
    windows_.push_back(std::move(window));
    return windows_.back().get();
}

void TPVFileBuffer::ReleaseWindow(Window* window)
{
    --window->users;
    std::size_t idle = 0;
    for (const auto& each : windows_)
        idle += each->users == 0;
    // Trimming happens only on release, and windows in use don't count towards the limit. With
    // five idle windows last used at 3, 7, 8, 9 and 12, the one marked 3 is unmapped.
    while (idle > kIdleWindows) {
        auto oldest = windows_.end();
        for (auto it = windows_.begin(); it != windows_.end(); ++it)
            if ((*it)->users == 0 && (oldest == windows_.end() || (*it)->lastUse < (*oldest)->lastUse))
                oldest = it;
        ::munmap((*oldest)->address, (*oldest)->length);
        windows_.erase(oldest);
        --idle;
    }
}

void TPVFileBuffer::DropAllWindows()
{
    // User counts are not looked at, so callers must have unmapped everything beforehand.
    for (const auto& window : windows_)
        ::munmap(window->address, window->length);
    windows_.clear();
}

std::uint8_t* TPVFileBuffer::Map(TPVAccess access, std::int64_t length, std::int64_t position)
{
    if (length < 0 || position < 0 || static_cast<std::uint64_t>(length) > SIZE_MAX / 2)
        return nullptr;
    Mapping mapping{.position = position, .length = length, .access = access};
    // Subtracting the length instead of adding it to position avoids overflow for a huge position.
    const bool inside = stream_ && length > 0 && position <= size_ - length;
    // Only a mapping that is written back may be a view: a change to a read-only one must not reach the file.
    if (inside && (access & kAccessWrite)) {
        if (Window* window = WindowFor(position, length)) {
            ++window->users;
            mapping.window = window;
            mapping.buffer = window->address + (position - window->start);
        }
    }
    if (!mapping.buffer) {
        // At least one byte is asked for, so an empty mapping still has its own non-null pointer
        // that Unmap can find. Zero filling covers whatever a short read leaves. A write-only
        // mapping that lands here is not read first, so its untouched bytes go back as zeros.
        mapping.buffer = static_cast<std::uint8_t*>(std::calloc(std::max<std::int64_t>(length, 1), 1));
        if (!mapping.buffer)
            return nullptr;
        if (stream_ && (access & kAccessRead)) {
            stream_->Seek(position);
            stream_->Read(mapping.buffer, length);
        }
    }
    mappings_.push_back(mapping);
    return mapping.buffer;
}

void TPVFileBuffer::Unmap(void* buffer)
{
    // The latest mapping of a buffer first: a view can be handed out more than once.
    auto found = std::find_if(mappings_.rbegin(), mappings_.rend(),
                              [buffer](const Mapping& mapping) { return mapping.buffer == buffer; });
    if (found == mappings_.rend())
        throw std::out_of_range("List index out of bounds");
    // Copied, because the erase below destroys the element. The base of the next reverse iterator
    // is the forward iterator to the same element.
    const Mapping mapping = *found;
    mappings_.erase(std::next(found).base());
    if (mapping.window) {
        // A view needs no write: its changes went straight into the file's shared pages.
        ReleaseWindow(mapping.window);
        return;
    }
    if (stream_ && (mapping.access & kAccessWrite)) {
        stream_->Seek(mapping.position);
        stream_->Write(mapping.buffer, mapping.length);
    }
    std::free(mapping.buffer);
}

void TPVFileBuffer::UnmapAll()
{
    if (!stream_)
        return;
    // Unmap searches from the back, so each turn removes exactly the last entry and the loop ends.
    while (!mappings_.empty())
        Unmap(mappings_.back().buffer);
}

int TPVFileBuffer::FindMapping(const void* buffer) const
{
    int index = 0;
    for (const Mapping& mapping : mappings_) {
        // Gives the earliest match, whereas Unmap takes the latest; -1 means the buffer is not
        // mapped.
        if (mapping.buffer == buffer)
            return index;
        ++index;
    }
    return -1;
}

void TPVFileBuffer::CopyTo(TPVFileBuffer& dest, std::int64_t size, std::int64_t position)
{
    if (!stream_ || !dest.stream_)
        return;
    // Pending heap copies on both sides are written first, so the copy sees them and no later
    // Unmap overwrites the result. The same position is used in both files.
    UnmapAll();
    dest.UnmapAll();
    stream_->Seek(position);
    dest.stream_->Seek(position);
    std::vector<char> piece(static_cast<std::size_t>(std::min(size, kCopyPiece)));
    for (std::int64_t left = size; left > 0;) {
        const std::int64_t got = stream_->Read(piece.data(), std::min(left, kCopyPiece));
        // A read error, the end of the source or a failed write ends the copy early without
        // telling the caller.
        if (got <= 0 || dest.stream_->Write(piece.data(), got) != got)
            break;
        left -= got;
    }
}

void TPVFileBuffer::SaveToStream(QIODevice& target, std::int64_t size, std::int64_t position)
{
    if (!stream_)
        return;
    UnmapAll();
    // Size zero means the whole file from its start, whatever position was given.
    if (size == 0) {
        position = 0;
        size = stream_->Size();
    }
    stream_->Seek(position);
    std::vector<char> piece(static_cast<std::size_t>(std::min(size, kCopyPiece)));
    for (std::int64_t left = size; left > 0;) {
        const std::int64_t got = stream_->Read(piece.data(), std::min(left, kCopyPiece));
        if (got <= 0 || target.write(piece.data(), got) != got)
            break;
        left -= got;
    }
}
