#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <stdexcept>
#include <vector>

class QIODevice;

// Data too large for memory, kept in a temporary file and handed out a range at a time.
//
// The file is created exclusively with mode 0600 and its name is removed at once, so no other process can open it and
// it disappears with the handle, also when the program dies. The name is kept only to say what was made.
//
// A mapping that is both read and written is a view of the file itself (mmap), so a picture's rows cost no copy and
// only the pages in use stay resident. A read-only mapping is a private copy, so that its changes never reach the
// file; a mapping without read access that lies past the end of the file, or with no access at all, is a plain
// buffer. Views come from windows of whole mebibytes, of which only a few unused ones stay mapped.

/// How a mapped range is handled: read fills it from the file, write puts it back when released.
using TPVAccess = std::uint8_t;
inline constexpr TPVAccess kAccessRead = 1;
inline constexpr TPVAccess kAccessWrite = 2;
inline constexpr TPVAccess kAccessReadWrite = kAccessRead | kAccessWrite;

/// A temporary file that nobody else can open and that goes with its handle.
class TPVTemporaryFileStream {
public:
    /// Creates the file exclusively; throws std::runtime_error "Unable to create " + name when it cannot.
    explicit TPVTemporaryFileStream(const QString& fileName);
    ~TPVTemporaryFileStream();
    TPVTemporaryFileStream(const TPVTemporaryFileStream&) = delete;
    TPVTemporaryFileStream& operator=(const TPVTemporaryFileStream&) = delete;

    /// The file, or null with the system's error number in error (EEXIST when the name is taken).
    static std::unique_ptr<TPVTemporaryFileStream> TryCreate(const QString& fileName, int& error);
    /// A stream of the same kind in memory alone.
    static std::unique_ptr<TPVTemporaryFileStream> CreateInMemory();

    // Opening a file whose name was claimed beforehand
    /// Opens the empty private file that MakeTempFileName made and removes its name. Refuses (null, with the system's
    /// error number, or EPERM) a link, a file that is not regular, not the caller's, open to others or not empty.
    static std::unique_ptr<TPVTemporaryFileStream> OpenClaimed(const QString& fileName, int& error);

    int Handle() const { return handle_; }
    std::int64_t Size() const;
    /// Sets the size without taking the blocks: the file grows on disk as it is written.
    bool SetSize(std::int64_t size);
    /// Takes the blocks of the range, so that writing it through a mapping cannot meet a full disk; false when the
    /// disk has no room. A file system without the call answers true.
    bool Reserve(std::int64_t position, std::int64_t length);
    std::int64_t Position() const { return position_; }
    void Seek(std::int64_t position) { position_ = position; }
    /// Reads or writes at the position and moves it on; the bytes moved, or -1 on an error.
    std::int64_t Read(void* buffer, std::int64_t count);
    std::int64_t Write(const void* buffer, std::int64_t count);

private:
    explicit TPVTemporaryFileStream(int handle) : handle_(handle) {}
    int handle_ = -1;
    std::int64_t position_ = 0;
};

/// Data in a temporary file, reached through mapped ranges.
class TPVFileBuffer {
public:
    /// Draws the random part of a file name: a number below 2147483647.
    using NumberSource = std::function<std::uint32_t()>;

    explicit TPVFileBuffer(NumberSource numbers = {});
    ~TPVFileBuffer();
    TPVFileBuffer(const TPVFileBuffer&) = delete;
    TPVFileBuffer& operator=(const TPVFileBuffer&) = delete;

    /// A new storage of size bytes: a file named folder + prefix + "-" + eight upper-case hexadecimal digits + ".tmp"
    /// when onDisk, else memory. False when it cannot be made or sized; never throws.
    /// The folder is the one given, ending in "/" (a library context's TemporaryFolder), or the system's temporary
    /// folder when it is empty.
    bool AllocateFile(const QString& folder, const QString& prefix, bool onDisk, std::int64_t size);
    /// Writes back every mapping and frees the storage; the file goes with it.
    void DeAllocate();
    bool IsAllocated() const { return stream_ != nullptr; }
    /// Sets the storage's size. Mappings are written back and released first.
    bool Resize(std::int64_t size);
    std::int64_t Size() const;

    /// Length bytes from position, as a buffer that stays valid until Unmap. Null when the length is negative or
    /// cannot be had.
    std::uint8_t* Map(TPVAccess access, std::int64_t length, std::int64_t position);
    /// Writes the buffer back when its mapping has write access, and releases it. Throws std::out_of_range for a
    /// buffer that is not mapped.
    void Unmap(void* buffer);
    void UnmapAll();
    /// The index of the buffer's mapping, or -1.
    int FindMapping(const void* buffer) const;
    int MappingCount() const { return static_cast<int>(mappings_.size()); }

    /// Copies a range into dest's storage at the same position, through one 1 MiB buffer.
    void CopyTo(TPVFileBuffer& dest, std::int64_t size, std::int64_t position);
    /// Copies a range into target; size 0 copies everything from the start.
    void SaveToStream(QIODevice& target, std::int64_t size, std::int64_t position);

    /// The name of the last file made, kept after DeAllocate.
    const QString& TempFileName() const { return tempFileName_; }
    /// The storage, null while nothing is allocated.
    TPVTemporaryFileStream* DataStream() const { return stream_.get(); }

private:
    struct Window;
    struct Mapping {
        std::int64_t position = 0;
        std::int64_t length = 0;
        std::uint8_t* buffer = nullptr;
        TPVAccess access = 0;
        Window* window = nullptr;  ///< The view that holds the buffer, or null for a buffer of its own.
    };

    Window* WindowFor(std::int64_t position, std::int64_t length);
    void ReleaseWindow(Window* window);
    void DropAllWindows();
    QString DrawName(const QString& folder, const QString& prefix);

    NumberSource numbers_;
    QString tempFileName_;
    std::unique_ptr<TPVTemporaryFileStream> stream_;
    std::list<Mapping> mappings_;
    std::vector<std::unique_ptr<Window>> windows_;
    std::uint64_t useCounter_ = 0;
    std::int64_t size_ = 0;  ///< The storage's size, kept so that a mapping asks the system nothing.
};
