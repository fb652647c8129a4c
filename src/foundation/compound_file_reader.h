#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

// Reads the container of the older office files (workbooks ".xls", Word documents ".doc") and of saved mail messages
// (".msg"): a file of sectors holding named streams, which may lie in storages (folders) of the file, found through the
// sector tables and the directory. Every sector number, chain and directory link is checked before it is followed, so a
// damaged file raises EError instead of reading outside the file or going round a loop. Streams are read piece by piece
// from the file, never held whole.

/// Bytes read by their offset: a stream of a compound file, or bytes in memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual qint64 Size() const = 0;
    /// The bytes [offset, offset + length); raises EError when they lie beyond the end or cannot be read.
    virtual QByteArray Read(qint64 offset, qint64 length) const = 0;
};

/// Bytes in memory, as a ByteSource.
class MemoryByteSource : public ByteSource {
public:
    explicit MemoryByteSource(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    qint64 Size() const override { return m_bytes.size(); }
    QByteArray Read(qint64 offset, qint64 length) const override;

private:
    QByteArray m_bytes;
};

/// The first eight bytes of every compound file.
inline constexpr char kCompoundFileSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

/// Streams found by name: the root storage of a compound file, or streams in memory.
class NamedStreams {
public:
    virtual ~NamedStreams() = default;
    /// Stream names compare without regard to case, as the format does.
    virtual bool HasStream(const QString& name) const = 0;
    /// Raises EError when there is no stream of that name or it cannot be read.
    virtual std::unique_ptr<ByteSource> Stream(const QString& name) const = 0;
};

class CompoundFileReader : public NamedStreams {
public:
    /// Opens the file and reads its sector tables and directory; raises EError when it is not a compound file or is
    /// damaged.
    explicit CompoundFileReader(const QString& fileName);
    ~CompoundFileReader() override;
    CompoundFileReader(const CompoundFileReader&) = delete;
    CompoundFileReader& operator=(const CompoundFileReader&) = delete;

    /// The streams of the root storage, in the directory's order.
    QStringList StreamNames() const;
    /// Every stream, also those in storages, by its path: the storages' names and its own joined by "/" (which no
    /// name may hold), such as "__recip_version1.0_#00000000/__properties_version1.0".
    QStringList StreamPaths() const;
    bool HasStream(const QString& name) const override;
    /// A stream by its name in the root storage or its path, which lives no longer than the reader.
    std::unique_ptr<ByteSource> Stream(const QString& name) const override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
