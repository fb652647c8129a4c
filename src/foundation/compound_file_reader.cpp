/*
 * Turns a file of numbered sectors into streams that can be read at any offset. Opening it reads
 * the header, the sector table, the directory and the mini sector table in that order, since the
 * later steps need what the earlier ones stored. Opening a stream finds its directory entry and
 * follows its chain into a list of units, onto which a ChainSource maps offsets. Streams of at
 * least the cutoff size lie in the file's own sectors, smaller ones in 64-byte units of the mini
 * stream, which is itself the chain of the root entry.
 */
#include "foundation/compound_file_reader.h"

#include "foundation/errors.h"

#include <QFile>
#include <QtEndian>

#include <functional>
#include <optional>
#include <vector>

namespace {

// SectorCount is capped at this value, so a valid sector number never collides with the marks
// above it.
constexpr quint32 kMaxRegularSector = 0xFFFFFFFA;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr int kHeaderDifatEntries = 109;
constexpr int kDirectoryEntrySize = 128;
constexpr int kMiniSectorSize = 64;

enum class EntryType : quint8 { Empty = 0, Storage = 1, Stream = 2, Root = 5 };

quint16 U16(const QByteArray& bytes, qsizetype offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

quint32 U32(const QByteArray& bytes, qsizetype offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

[[noreturn]] void Damaged(const QString& reason)
{
    throw EError(QString("The file is damaged: %1.").arg(reason));
}

// One 128-byte record of the directory. Left, Right and Child are indexes into Entries; Start is a
// sector, or a mini sector for a stream below the cutoff.
struct DirectoryEntry {
    QString Name;
    EntryType Type = EntryType::Empty;
    quint32 Left = kNoStream;
    quint32 Right = kNoStream;
    quint32 Child = kNoStream;
    quint32 Start = kEndOfChain;
    quint64 Size = 0;
};

/// The sectors of one stream, in order, read through the file or through the mini stream.
class ChainSource : public ByteSource {
public:
    // The units must cover size bytes, which Chain ensures through its limit; Read then indexes
    // m_units without a further check.
    ChainSource(std::function<QByteArray(quint32 unit, qint64 within, qint64 length)> readUnits,
                std::vector<quint32> units, qint64 unitSize, qint64 size)
        : m_read(std::move(readUnits)), m_units(std::move(units)), m_unitSize(unitSize), m_size(size)
    {
    }

    qint64 Size() const override { return m_size; }

    QByteArray Read(qint64 offset, qint64 length) const override
    {
        // Written as a subtraction so that offset + length cannot overflow. Reading no bytes at
        // the very end is allowed.
        if (offset < 0 || length < 0 || offset > m_size || length > m_size - offset)
            Damaged("a stream is read beyond its end");
        QByteArray bytes;
        bytes.reserve(length);
        while (length > 0) {
            const auto index = static_cast<size_t>(offset / m_unitSize);
            const qint64 within = offset % m_unitSize;
            // Neighbouring sectors are read in one piece.
            size_t last = index;
            // With 512-byte units 7, 8, 9 and 20, reading 1100 bytes from offset 500 joins 7 to 9
            // into a piece of 3 * 512 - 500 = 1036 bytes; the next round reads the other 64 from
            // unit 20.
            while (last + 1 < m_units.size() && m_units[last + 1] == m_units[last] + 1 &&
                   qint64(last - index + 1) * m_unitSize - within < length)
                ++last;
            const qint64 piece = std::min(length, qint64(last - index + 1) * m_unitSize - within);
            const QByteArray read = m_read(m_units[index], within, piece);
            if (read.size() != piece)
                Damaged("it ends inside a stream");
            bytes += read;
            offset += piece;
            length -= piece;
        }
        return bytes;
    }

private:
    std::function<QByteArray(quint32, qint64, qint64)> m_read;
    std::vector<quint32> m_units;
    qint64 m_unitSize;
    qint64 m_size;
};

}  // namespace

QByteArray MemoryByteSource::Read(qint64 offset, qint64 length) const
{
    if (offset < 0 || length < 0 || offset > m_bytes.size() || length > m_bytes.size() - offset)
        throw EError("The document is damaged: it is read beyond its end.");
    return m_bytes.mid(offset, length);
}

class CompoundFileReader::Private {
public:
    // Mutable because const reads move its position. The streams of a reader share that position,
    // so ReadFile seeks before each read and two threads may not read at once.
    mutable QFile File;
    qint64 SectorSize = 512;
    quint32 SectorCount = 0;  ///< Sectors after the header, the last one perhaps cut short.
    quint32 MiniStreamCutoff = 4096;
    std::vector<quint32> Fat;
    std::vector<quint32> MiniFat;
    std::vector<DirectoryEntry> Entries;
    /// Every stream, by its path from the root: the names of the storages it lies in and its own, joined by "/".
    std::vector<std::pair<QString, quint32>> Streams;
    // Set only when the root entry has a size, and kept here because the sources of small streams
    // point to it.
    std::unique_ptr<ByteSource> MiniStream;

    QByteArray ReadFile(qint64 offset, qint64 length) const
    {
        if (!File.seek(offset))
            Damaged("it ends before its last sector");
        return File.read(length);
    }

    QByteArray ReadSector(quint32 sector) const
    {
        if (sector >= SectorCount)
            Damaged("a sector lies outside the file");
        // The header takes up one whole sector, so sector 0 starts at byte 512, or at 4096 in
        // version 4.
        const QByteArray bytes = ReadFile((qint64(sector) + 1) * SectorSize, SectorSize);
        if (bytes.size() != SectorSize)
            Damaged("it ends inside a sector");
        return bytes;
    }

    /// Follows a chain of the table from start. A link outside the table or the file, or back to a sector already
    /// met, is damage. Stops after limit sectors when limit is given.
    std::vector<quint32> Chain(const std::vector<quint32>& table, quint32 start, quint32 units,
                               std::optional<quint64> limit) const
    {
        std::vector<quint32> chain;
        std::vector<bool> met(table.size());
        quint32 sector = start;
        while (sector != kEndOfChain && (!limit || chain.size() < *limit)) {
            // Tested before met and table are indexed; it also catches the marks for unused
            // sectors, which are larger than any sector number.
            if (sector > kMaxRegularSector || sector >= table.size() || sector >= units)
                Damaged("a sector chain points outside the file");
            if (met[sector])
                Damaged("a sector chain goes round in a loop");
            met[sector] = true;
            chain.push_back(sector);
            sector = table[sector];
        }
        // Only a chain that is too short is damage; sectors linked beyond the limit are left
        // alone.
        if (limit && chain.size() < *limit)
            Damaged("a stream is shorter than its directory entry says");
        return chain;
    }

    void ReadHeader()
    {
        const QByteArray header = ReadFile(0, 512);
        if (header.size() < 512 || !header.startsWith(QByteArray(kCompoundFileSignature, 8)))
            throw EError("The file is not a document or workbook of the older office formats.");
        if (U16(header, 28) != 0xFFFE)
            Damaged("its header is not valid");
        const quint16 major = U16(header, 26);
        const quint16 sectorShift = U16(header, 30);
        // Version 3 goes with sectors of 2^9 = 512 bytes and version 4 with 2^12 = 4096; mini
        // sectors must be 2^6 = 64 bytes, the size that kMiniSectorSize fixes.
        if (!((major == 3 && sectorShift == 9) || (major == 4 && sectorShift == 12)) || U16(header, 32) != 6)
            Damaged("its header names an unknown version or sector size");
        SectorSize = qint64(1) << sectorShift;
        const qint64 size = File.size();
        // The header's sector is left out and a last one cut short is counted: 1536 bytes give
        // 1535 / 512 = 2 sectors, 1537 bytes give 3.
        SectorCount =
            static_cast<quint32>(std::min<qint64>(kMaxRegularSector, std::max<qint64>(0, (size - 1) / SectorSize)));
        MiniStreamCutoff = U32(header, 56);

        ReadFat(header);
        ReadDirectory(U32(header, 48));
        ReadMiniFat(U32(header, 60), U32(header, 64));
    }

    void ReadFat(const QByteArray& header)
    {
        const quint32 fatSectors = U32(header, 44);
        if (fatSectors > SectorCount)
            Damaged("its sector table is larger than the file");
        std::vector<quint32> fatList;
        for (int i = 0; i < kHeaderDifatEntries && fatList.size() < fatSectors; ++i)
            fatList.push_back(U32(header, 76 + 4 * i));
        // Further entries of the sector list continue in sectors of their own, each ending in the next one's number.
        quint32 difat = U32(header, 68);
        std::vector<bool> met(SectorCount);
        // The last number of each list sector is the link. With 512-byte sectors, 300 table
        // sectors come as 109 from the header, 127 from the first list sector and 64 from the
        // second.
        const int perSector = static_cast<int>(SectorSize / 4) - 1;
        while (fatList.size() < fatSectors) {
            // An end mark met too early is caught here too, as it is larger than SectorCount can
            // be.
            if (difat >= SectorCount)
                Damaged("its sector table list points outside the file");
            if (met[difat])
                Damaged("its sector table list goes round in a loop");
            met[difat] = true;
            const QByteArray sector = ReadSector(difat);
            for (int i = 0; i < perSector && fatList.size() < fatSectors; ++i)
                fatList.push_back(U32(sector, 4 * i));
            difat = U32(sector, 4 * perSector);
        }
        // Fat joins the sectors in list order, so that Fat[n] is the number of the sector that
        // follows sector n in its chain.
        Fat.reserve(fatList.size() * static_cast<size_t>(SectorSize / 4));
        for (const quint32 fatSector : fatList) {
            const QByteArray sector = ReadSector(fatSector);
            for (qint64 i = 0; i < SectorSize / 4; ++i)
                Fat.push_back(U32(sector, 4 * i));
        }
    }

    void ReadDirectory(quint32 first)
    {
        for (const quint32 sector : Chain(Fat, first, SectorCount, std::nullopt)) {
            const QByteArray bytes = ReadSector(sector);
            for (qint64 at = 0; at < SectorSize; at += kDirectoryEntrySize) {
                DirectoryEntry entry;
                // The length counts bytes and includes the closing zero: 10 gives 10 / 2 - 1 = 4
                // characters. The cap at 64 keeps the name inside its field, and a length of 0
                // gives an empty name.
                const int nameBytes = std::min<int>(U16(bytes, at + 64), 64);
                entry.Name = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + at),
                                                std::max(0, nameBytes / 2 - 1));
                entry.Type = static_cast<EntryType>(static_cast<quint8>(bytes[at + 66]));
                entry.Left = U32(bytes, at + 68);
                entry.Right = U32(bytes, at + 72);
                entry.Child = U32(bytes, at + 76);
                entry.Start = U32(bytes, at + 116);
                entry.Size = U32(bytes, at + 120);
                // Version 3 files may leave garbage in the upper half of the size.
                if (SectorSize > 512)
                    entry.Size |= quint64(U32(bytes, at + 124)) << 32;
                Entries.push_back(entry);
            }
        }
        if (Entries.empty() || Entries[0].Type != EntryType::Root)
            Damaged("its directory has no root entry");
        // Sizes bounded by the file keep the later rounding up and the casts to qint64 from
        // overflowing.
        const qint64 fileSize = File.size();
        for (const DirectoryEntry& entry : Entries)
            if ((entry.Type == EntryType::Stream || entry.Type == EntryType::Root) && entry.Size > quint64(fileSize))
                Damaged("a stream is larger than the file");
        CollectStreams();
    }

    /// A storage's children form a tree through their left and right links; a child storage holds a tree of its own.
    /// No entry may be reached twice, so that a damaged directory cannot lead round a loop.
    void CollectStreams()
    {
        std::vector<bool> met(Entries.size());
        // An explicit stack in place of recursion, so a long one-sided tree costs heap memory and
        // not call depth.
        std::vector<std::pair<quint32, QString>> pending{{Entries[0].Child, QString()}};
        while (!pending.empty()) {
            const auto [index, prefix] = pending.back();
            pending.pop_back();
            if (index == kNoStream)
                continue;
            // Entry 0 is the root, which cannot be the child or sibling of another entry.
            if (index >= Entries.size() || index == 0)
                Damaged("its directory points outside itself");
            if (met[index])
                Damaged("its directory goes round in a loop");
            met[index] = true;
            const DirectoryEntry& entry = Entries[index];
            if (entry.Type == EntryType::Stream)
                Streams.emplace_back(prefix + entry.Name, index);
            else if (entry.Type == EntryType::Storage)
                pending.emplace_back(entry.Child, prefix + entry.Name + '/');
            // Pushed right before left, so the left subtree is taken first; a storage's content,
            // pushed before both, comes after them. Siblings keep the prefix, and only the step
            // into a storage lengthens it.
            pending.emplace_back(entry.Right, prefix);
            pending.emplace_back(entry.Left, prefix);
        }
    }

    void ReadMiniFat(quint32 first, quint32 count)
    {
        if (count > SectorCount)
            Damaged("its mini sector table is larger than the file");
        if (count > 0) {
            for (const quint32 sector : Chain(Fat, first, SectorCount, count)) {
                const QByteArray bytes = ReadSector(sector);
                for (qint64 i = 0; i < SectorSize / 4; ++i)
                    MiniFat.push_back(U32(bytes, 4 * i));
            }
        }
        const DirectoryEntry& root = Entries[0];
        // RegularStream is called directly, whatever the root's size: OpenStream would look for a
        // root below the cutoff in the very mini stream that is being set up here.
        if (root.Size > 0)
            MiniStream = RegularStream(root);
    }

    std::unique_ptr<ByteSource> RegularStream(const DirectoryEntry& entry) const
    {
        const quint64 sectors = (entry.Size + SectorSize - 1) / SectorSize;
        // Reads through ReadFile and not ReadSector, so a last sector cut short is accepted as
        // long as it holds the stream's own bytes.
        auto read = [this](quint32 sector, qint64 within, qint64 length) {
            if (sector >= SectorCount)
                Damaged("a sector lies outside the file");
            return ReadFile((qint64(sector) + 1) * SectorSize + within, length);
        };
        return std::make_unique<ChainSource>(read, Chain(Fat, entry.Start, SectorCount, sectors), SectorSize,
                                             static_cast<qint64>(entry.Size));
    }

    std::unique_ptr<ByteSource> OpenStream(const DirectoryEntry& entry) const
    {
        if (entry.Size >= MiniStreamCutoff)
            return RegularStream(entry);
        if (entry.Size == 0)
            return std::make_unique<MemoryByteSource>(QByteArray());
        if (!MiniStream)
            Damaged("a small stream has no mini stream to live in");
        const quint64 units = (entry.Size + kMiniSectorSize - 1) / kMiniSectorSize;
        const auto miniSectors = static_cast<quint32>(
            std::min<qint64>(kMaxRegularSector, (MiniStream->Size() + kMiniSectorSize - 1) / kMiniSectorSize));
        const ByteSource* mini = MiniStream.get();
        // Mini sector 10 starts at byte 640 of the mini stream, which with 512-byte sectors is
        // byte 128 of the second sector in the root's chain; mini->Read does that second mapping.
        auto read = [mini](quint32 unit, qint64 within, qint64 length) {
            const qint64 offset = qint64(unit) * kMiniSectorSize + within;
            if (offset + length > mini->Size())
                Damaged("a small stream lies outside the mini stream");
            return mini->Read(offset, length);
        };
        return std::make_unique<ChainSource>(read, Chain(MiniFat, entry.Start, miniSectors, units), kMiniSectorSize,
                                             static_cast<qint64>(entry.Size));
    }

    // Compares whole paths, so a bare name matches only in the root storage; of several matches
    // the first in Streams wins.
    const DirectoryEntry* Find(const QString& name) const
    {
        for (const auto& [path, index] : Streams)
            if (path.compare(name, Qt::CaseInsensitive) == 0)
                return &Entries[index];
        return nullptr;
    }
};

CompoundFileReader::CompoundFileReader(const QString& fileName) : d(std::make_unique<Private>())
{
    d->File.setFileName(fileName);
    if (!d->File.open(QIODevice::ReadOnly))
        throw EError(QString("The file %1 cannot be opened: %2").arg(fileName, d->File.errorString()));
    d->ReadHeader();
}

// Defined here, where Private is complete, as unique_ptr needs to destroy it.
CompoundFileReader::~CompoundFileReader() = default;

QStringList CompoundFileReader::StreamNames() const
{
    QStringList names;
    for (const auto& [path, index] : d->Streams)
        if (!path.contains(u'/'))
            names << path;
    return names;
}

QStringList CompoundFileReader::StreamPaths() const
{
    QStringList paths;
    for (const auto& [path, index] : d->Streams)
        paths << path;
    return paths;
}

bool CompoundFileReader::HasStream(const QString& name) const
{
    return d->Find(name) != nullptr;
}

std::unique_ptr<ByteSource> CompoundFileReader::Stream(const QString& name) const
{
    const DirectoryEntry* entry = d->Find(name);
    if (!entry)
        throw EError(QString("The file has no part named %1.").arg(name));
    return d->OpenStream(*entry);
}
