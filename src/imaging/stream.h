#pragma once

#include <QtGlobal>

class QIODevice;

// The library's streams. Picture readers and writers take a TPVStream so that one routine serves a file, bytes in
// memory, a buffer that the caller owns and a stream that only counts. The seek origins keep their stored values.

enum class SeekOrigin : quint16 { Beginning = 0, Current = 1, End = 2 };

class TPVStream {
public:
    virtual ~TPVStream() = default;
    /// Reads up to count bytes; answers how many came.
    virtual qint64 Read(void* buffer, qint64 count) = 0;
    /// Writes up to count bytes; answers how many went.
    virtual qint64 Write(const void* buffer, qint64 count) = 0;
    /// Moves the position; answers the new one, or −1 when the stream cannot move there.
    virtual qint64 Seek(qint64 offset, SeekOrigin origin) = 0;
    /// The bytes a read can still deliver, or −1 when the stream cannot tell (a pipe or a socket).
    virtual qint64 Remaining();
    /// Raises or lowers the stream's size; answers false when the stream cannot change it (the default).
    virtual bool SetSize(qint64 size);

    qint64 Position();
    /// The stream's size, found as a seek to the end by 0 that is then undone.
    qint64 Size();
};

/// A stream over a device that the caller owns and has opened: a file, a QBuffer over bytes, a pipe.
class TPVDeviceStream : public TPVStream {
public:
    explicit TPVDeviceStream(QIODevice& device);
    qint64 Read(void* buffer, qint64 count) override;
    qint64 Write(const void* buffer, qint64 count) override;
    qint64 Seek(qint64 offset, SeekOrigin origin) override;
    qint64 Remaining() override;
    /// Files and byte buffers change their size; other devices cannot.
    bool SetSize(qint64 size) override;

private:
    QIODevice& Device;
};

/// Stores nothing and counts: a writer run into it measures what it would write.
class TNulStream : public TPVStream {
public:
    qint64 Read(void* buffer, qint64 count) override;
    qint64 Write(const void* buffer, qint64 count) override;
    /// From the start or the current position, moving the size along when the position passes it; from the end by
    /// any offset, the size plus the offset.
    qint64 Seek(qint64 offset, SeekOrigin origin) override;
    bool SetSize(qint64 size) override;

    qint64 StreamPos = 0;
    qint64 StreamSize = 0;  ///< The highest position reached.

private:
    void Advance();
};

/// Reads and seeks over a buffer that the caller owns and keeps alive; writing writes nothing.
class TPVMemStream : public TPVStream {
public:
    TPVMemStream(const void* buffer, qint64 size);
    qint64 Read(void* buffer, qint64 count) override;
    /// Writes nothing and answers 0.
    qint64 Write(const void* buffer, qint64 count) override;
    /// A position before the start is refused; one past the end reads nothing.
    qint64 Seek(qint64 offset, SeekOrigin origin) override;
    qint64 Remaining() override;

private:
    const char* Buffer;
    qint64 BufferSize;
    qint64 Pos = 0;
};
