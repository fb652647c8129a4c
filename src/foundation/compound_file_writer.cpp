#include "foundation/compound_file_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <functional>

// The layout written: the header, then each large stream's sectors in the order the streams came, then the mini
// stream, its allocation table, the directory, the allocation table and, for files of more than 109 table sectors,
// the sectors that list the rest of them. Every chain is a run of consecutive sectors, so that the tables can be made
// at the end from the start and length of each run.

namespace {

constexpr int kSectorSize = 512;
constexpr int kMiniSectorSize = 64;
constexpr int kMiniStreamCutoff = 4096;
constexpr int kEntrySize = 128;
constexpr int kIdsPerSector = kSectorSize / 4;
constexpr int kHeaderTableSlots = 109;
constexpr int kMaxNameLength = 31;

constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kTableSector = 0xFFFFFFFD;
constexpr quint32 kListSector = 0xFFFFFFFC;
constexpr quint32 kNoEntry = 0xFFFFFFFF;

enum EntryType : quint8 { StorageEntry = 1, StreamEntry = 2, RootEntry = 5 };
enum EntryColor : quint8 { Red = 0, Black = 1 };

struct Run {
    quint32 Start = 0;
    quint32 Count = 0;
};

struct StreamEntryInfo {
    QString Name;
    quint32 Start = kEndOfChain;
    quint64 Size = 0;
};

struct TreeNode {
    quint32 Left = kNoEntry;
    quint32 Right = kNoEntry;
    EntryColor Color = Black;
};

void PutU16(QByteArray& bytes, qsizetype at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

void PutU32(QByteArray& bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

void PutU64(QByteArray& bytes, qsizetype at, quint64 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

quint32 SectorsFor(quint64 bytes, int sectorSize)
{
    return static_cast<quint32>((bytes + sectorSize - 1) / sectorSize);
}

/// The order of the directory's tree: shorter names first, names of one length by their capitals.
bool NameBefore(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return a.size() < b.size();
    return a.toUpper() < b.toUpper();
}

/// Sets each run's table entries: every sector points to the next, the last ends the chain.
void Chain(QList<quint32>& table, const Run& run)
{
    for (quint32 i = 0; i < run.Count; ++i)
        table[run.Start + i] = i + 1 < run.Count ? run.Start + i + 1 : kEndOfChain;
}

}  // namespace

class CompoundFileWriter::Private {
public:
    QSaveFile File;
    bool Open = false;
    QString Error;

    QList<StreamEntryInfo> Streams;
    QStringList Storages;  ///< Paths, each after the storage that holds it; their entries follow the streams'.
    bool InStream = false;
    QByteArray Head;  ///< A stream's bytes while it may still go into the mini stream.
    bool Spilled = false;
    quint64 StreamSize = 0;
    quint32 StreamStart = 0;

    QByteArray Mini;  ///< The small streams, each padded to whole mini sectors.
    QList<Run> MiniRuns;
    QList<Run> Runs;  ///< The regular sectors' chains, in sector order.
    quint32 NextSector = 0;

    bool Fail(const QString& error)
    {
        if (Error.isEmpty())
            Error = error;
        return false;
    }

    bool Put(const QByteArray& bytes)
    {
        if (File.write(bytes) != bytes.size())
            return Fail(File.errorString());
        return true;
    }

    /// Writes whole sectors: the bytes padded with zeros.
    bool PutSectors(QByteArray bytes)
    {
        const qsizetype padding = (kSectorSize - bytes.size() % kSectorSize) % kSectorSize;
        bytes.append(padding, '\0');
        return Put(bytes);
    }

    bool Spill()
    {
        StreamStart = NextSector;
        Spilled = true;
        const bool ok = Put(Head);
        Head.clear();
        return ok;
    }

    bool EndStream()
    {
        if (!InStream)
            return true;
        InStream = false;
        StreamEntryInfo& entry = Streams.last();
        entry.Size = StreamSize;
        if (Spilled) {
            const quint32 count = SectorsFor(StreamSize, kSectorSize);
            const qsizetype padding = static_cast<qsizetype>(quint64(count) * kSectorSize - StreamSize);
            if (!Put(QByteArray(padding, '\0')))
                return false;
            entry.Start = StreamStart;
            Runs.append({StreamStart, count});
            NextSector += count;
        } else if (StreamSize > 0) {
            const quint32 count = SectorsFor(StreamSize, kMiniSectorSize);
            entry.Start = static_cast<quint32>(Mini.size() / kMiniSectorSize);
            MiniRuns.append({entry.Start, count});
            Mini.append(Head);
            Mini.append(qsizetype(count) * kMiniSectorSize - Head.size(), '\0');
        }
        Head.clear();
        return true;
    }

    /// A run of new sectors holding the bytes; its first sector, or the end-of-chain mark for no bytes.
    quint32 PutRun(const QByteArray& bytes)
    {
        if (bytes.isEmpty())
            return kEndOfChain;
        const Run run{NextSector, SectorsFor(bytes.size(), kSectorSize)};
        if (!PutSectors(bytes))
            return kEndOfChain;
        Runs.append(run);
        NextSector += run.Count;
        return run.Start;
    }

    QByteArray MiniTable() const
    {
        QList<quint32> table(Mini.size() / kMiniSectorSize, kFreeSector);
        for (const Run& run : MiniRuns)
            Chain(table, run);
        QByteArray bytes(table.size() * 4, '\0');
        for (qsizetype i = 0; i < table.size(); ++i)
            PutU32(bytes, i * 4, table[i]);
        return bytes;
    }

    QByteArray Directory(quint32 miniStart) const
    {
        const qsizetype count = Streams.size() + Storages.size() + 1;
        QByteArray bytes(SectorsFor(count * kEntrySize, kSectorSize) * kSectorSize, '\0');
        // The unused entries: no name, no siblings, no child.
        for (qsizetype at = 0; at < bytes.size(); at += kEntrySize) {
            PutU32(bytes, at + 0x44, kNoEntry);
            PutU32(bytes, at + 0x48, kNoEntry);
            PutU32(bytes, at + 0x4C, kNoEntry);
        }

        // Entry 0 is the root, then the streams, then the storages. Each entry's path, and the storage it lies in.
        QStringList paths{QString()};
        for (const StreamEntryInfo& stream : Streams)
            paths << stream.Name;
        paths << Storages;
        const auto parentOf = [](const QString& path) { return path.section(u'/', 0, -2); };
        const auto nameOf = [](const QString& path) { return path.section(u'/', -1); };

        // The children of each storage hang below it as one balanced red-black tree: black down to the last,
        // incomplete level, which is red, so that every path holds the same number of black entries.
        QList<TreeNode> nodes(count);
        QList<quint32> childOf(count, kNoEntry);
        for (qsizetype container = 0; container < count; ++container) {
            if (container > 0 && container <= Streams.size())
                continue;
            QList<quint32> order;
            for (qsizetype i = 1; i < count; ++i)
                if (parentOf(paths[i]) == paths[container])
                    order << static_cast<quint32>(i);
            std::sort(order.begin(), order.end(),
                      [&](quint32 a, quint32 b) { return NameBefore(nameOf(paths[a]), nameOf(paths[b])); });
            int lastLevel = 0;
            while ((qsizetype(2) << lastLevel) - 1 < order.size())
                ++lastLevel;
            const bool perfect = ((order.size() + 1) & order.size()) == 0;
            const std::function<quint32(qsizetype, qsizetype, int)> build = [&](qsizetype first, qsizetype last,
                                                                                int depth) -> quint32 {
                if (first > last)
                    return kNoEntry;
                const qsizetype middle = (first + last) / 2;
                const quint32 id = order[middle];
                nodes[id].Color = !perfect && depth == lastLevel ? Red : Black;
                nodes[id].Left = build(first, middle - 1, depth + 1);
                nodes[id].Right = build(middle + 1, last, depth + 1);
                return id;
            };
            childOf[container] = build(0, order.size() - 1, 0);
        }

        const auto putEntry = [&](qsizetype index, const QString& name, EntryType type, const TreeNode& node,
                                  quint32 child, quint32 start, quint64 size) {
            const qsizetype at = index * kEntrySize;
            for (qsizetype i = 0; i < name.size(); ++i)
                PutU16(bytes, at + i * 2, name[i].unicode());
            PutU16(bytes, at + 0x40, static_cast<quint16>((name.size() + 1) * 2));
            bytes[at + 0x42] = static_cast<char>(type);
            bytes[at + 0x43] = static_cast<char>(node.Color);
            PutU32(bytes, at + 0x44, node.Left);
            PutU32(bytes, at + 0x48, node.Right);
            PutU32(bytes, at + 0x4C, child);
            PutU32(bytes, at + 0x74, start);
            PutU64(bytes, at + 0x78, size);
        };
        putEntry(0, "Root Entry", RootEntry, TreeNode{}, childOf[0], miniStart, quint64(Mini.size()));
        for (qsizetype i = 0; i < Streams.size(); ++i) {
            const StreamEntryInfo& stream = Streams[i];
            putEntry(i + 1, nameOf(stream.Name), StreamEntry, nodes[i + 1], kNoEntry, stream.Start, stream.Size);
        }
        for (qsizetype i = 0; i < Storages.size(); ++i) {
            const qsizetype id = Streams.size() + 1 + i;
            putEntry(id, nameOf(Storages[i]), StorageEntry, nodes[id], childOf[id], kEndOfChain, 0);
        }
        return bytes;
    }

    bool Finish()
    {
        if (!EndStream())
            return false;
        const quint32 miniStart = PutRun(Mini);
        const QByteArray miniTable = MiniTable();
        const quint32 miniTableStart = PutRun(miniTable);
        const quint32 directoryStart = PutRun(Directory(miniStart));
        if (!Error.isEmpty())
            return false;

        // The allocation table covers itself and the sectors that list it beyond the header's 109 slots.
        quint32 tableSectors = 0;
        quint32 listSectors = 0;
        for (;;) {
            const quint64 total = quint64(NextSector) + tableSectors + listSectors;
            const quint32 neededTable = SectorsFor(total * 4, kSectorSize);
            const quint32 neededList =
                neededTable > kHeaderTableSlots ? SectorsFor(neededTable - kHeaderTableSlots, kIdsPerSector - 1) : 0;
            if (neededTable == tableSectors && neededList == listSectors)
                break;
            tableSectors = std::max(tableSectors, neededTable);
            listSectors = std::max(listSectors, neededList);
        }
        const quint32 tableStart = NextSector;
        const quint32 listStart = tableStart + tableSectors;

        QList<quint32> table(qsizetype(tableSectors) * kIdsPerSector, kFreeSector);
        for (const Run& run : Runs)
            Chain(table, run);
        for (quint32 i = 0; i < tableSectors; ++i)
            table[tableStart + i] = kTableSector;
        for (quint32 i = 0; i < listSectors; ++i)
            table[listStart + i] = kListSector;
        QByteArray tableBytes(table.size() * 4, '\0');
        for (qsizetype i = 0; i < table.size(); ++i)
            PutU32(tableBytes, i * 4, table[i]);
        if (!Put(tableBytes))
            return false;

        QByteArray listBytes(qsizetype(listSectors) * kSectorSize, '\0');
        for (quint32 sector = 0; sector < listSectors; ++sector) {
            const qsizetype at = qsizetype(sector) * kSectorSize;
            for (int slot = 0; slot < kIdsPerSector - 1; ++slot) {
                const quint64 index = kHeaderTableSlots + quint64(sector) * (kIdsPerSector - 1) + slot;
                PutU32(listBytes, at + slot * 4, index < tableSectors ? tableStart + quint32(index) : kFreeSector);
            }
            PutU32(listBytes, at + (kIdsPerSector - 1) * 4,
                   sector + 1 < listSectors ? listStart + sector + 1 : kEndOfChain);
        }
        if (!Put(listBytes))
            return false;

        QByteArray header(kSectorSize, '\0');
        static constexpr unsigned char kSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        std::copy(std::begin(kSignature), std::end(kSignature), header.begin());
        PutU16(header, 0x18, 0x003E);  // minor version
        PutU16(header, 0x1A, 0x0003);  // major version: 512-byte sectors
        PutU16(header, 0x1C, 0xFFFE);  // little-endian
        PutU16(header, 0x1E, 9);       // sector size 2^9
        PutU16(header, 0x20, 6);       // mini sector size 2^6
        PutU32(header, 0x2C, tableSectors);
        PutU32(header, 0x30, directoryStart);
        PutU32(header, 0x38, kMiniStreamCutoff);
        PutU32(header, 0x3C, miniTableStart);
        PutU32(header, 0x40, SectorsFor(miniTable.size(), kSectorSize));
        PutU32(header, 0x44, listSectors > 0 ? listStart : kEndOfChain);
        PutU32(header, 0x48, listSectors);
        for (int slot = 0; slot < kHeaderTableSlots; ++slot)
            PutU32(header, 0x4C + slot * 4, quint32(slot) < tableSectors ? tableStart + slot : kFreeSector);
        if (!File.seek(0))
            return Fail(File.errorString());
        return Put(header);
    }
};

CompoundFileWriter::CompoundFileWriter() : d(std::make_unique<Private>()) {}

// An uncommitted save file removes what it wrote; the old file, if any, stays as it was.
CompoundFileWriter::~CompoundFileWriter() = default;

bool CompoundFileWriter::Open(const QString& fileName)
{
    d = std::make_unique<Private>();
    // The new file takes the old one's place at the end; a device or a pipe must not be replaced by a file.
    if (const QFileInfo existing(fileName); existing.exists() && !existing.isFile())
        return d->Fail(QString("%1 is not a file").arg(QDir::toNativeSeparators(fileName)));
    d->File.setFileName(fileName);
    if (!d->File.open(QIODevice::WriteOnly))
        return d->Fail(d->File.errorString());
    d->Open = true;
    // The header's place; it is written last, once the tables' places are known.
    return d->Put(QByteArray(kSectorSize, '\0'));
}

bool CompoundFileWriter::BeginStream(const QString& name)
{
    if (!d->Open)
        return d->Fail("The file is not open");
    if (!d->EndStream())
        return false;
    const auto forbidden = [](QChar c) { return c == u'\\' || c == u':' || c == u'!'; };
    for (const QString& part : name.split(u'/'))
        if (part.isEmpty() || part.size() > kMaxNameLength || std::any_of(part.begin(), part.end(), forbidden))
            return d->Fail(QString("The stream name \"%1\" is not allowed").arg(name));
    if (d->Storages.contains(name, Qt::CaseInsensitive))
        return d->Fail(QString("The stream \"%1\" has the name of a storage").arg(name));
    // The storages on the way are made as they are first named.
    for (qsizetype slash = name.indexOf(u'/'); slash >= 0; slash = name.indexOf(u'/', slash + 1)) {
        const QString storage = name.left(slash);
        for (const StreamEntryInfo& stream : d->Streams)
            if (stream.Name.compare(storage, Qt::CaseInsensitive) == 0)
                return d->Fail(QString("The storage \"%1\" has the name of a stream").arg(storage));
        if (!d->Storages.contains(storage, Qt::CaseInsensitive))
            d->Storages << storage;
    }
    for (const StreamEntryInfo& stream : d->Streams)
        if (stream.Name.compare(name, Qt::CaseInsensitive) == 0)
            return d->Fail(QString("The stream \"%1\" is written twice").arg(name));
    d->Streams.append({.Name = name});
    d->InStream = true;
    d->Spilled = false;
    d->StreamSize = 0;
    return true;
}

bool CompoundFileWriter::Write(const QByteArray& bytes)
{
    if (!d->Open || !d->InStream)
        return d->Fail("No stream is being written");
    if (!d->Error.isEmpty())
        return false;
    d->StreamSize += bytes.size();
    if (d->Spilled)
        return d->Put(bytes);
    d->Head.append(bytes);
    return d->Head.size() < kMiniStreamCutoff || d->Spill();
}

bool CompoundFileWriter::Close()
{
    if (!d->Open)
        return d->Fail("The file is not open");
    d->Open = false;
    if (!d->Error.isEmpty() || !d->Finish()) {
        d->File.cancelWriting();
        return false;
    }
    if (!d->File.commit())
        return d->Fail(d->File.errorString());
    return true;
}

QString CompoundFileWriter::Error() const
{
    return d->Error;
}
