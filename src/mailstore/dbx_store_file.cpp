#include "mailstore/dbx_store_file.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <optional>

namespace {

// Where the file header keeps what the reader needs.
constexpr qint64 kFirstNodeAt = 48;
constexpr qint64 kItemCountAt = 196;

constexpr qint64 kNodeHeaderSize = 24;
constexpr qint64 kNodeEntrySize = 12;
constexpr qint64 kObjectHeaderSize = 12;
constexpr qint64 kBlockHeaderSize = 16;
constexpr quint32 kBlockDataSize = 512;

// The tags of a folder record.
constexpr quint8 kFolderName = 2;
constexpr quint8 kFolderFileName = 3;
constexpr quint8 kFolderMarker = 6;
constexpr quint8 kFolderId = 128;
constexpr quint8 kFolderParentId = 129;

// The tags of a message record.
constexpr quint8 kMessageTextOffset = 4;
constexpr quint8 kSenderName = 13;
constexpr quint8 kSenderAddress = 14;
constexpr quint8 kRecipients = 19;
constexpr quint8 kMessageTextPosition = 132;

/// The store's texts are in the code page of the machine that wrote them; UTF-8 is taken when it is valid.
QString DecodeStoreText(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString::fromLatin1(bytes) : text;
}

/// What the walk of the tree still has to visit, last first.
struct WalkStep {
    bool IsNode;
    quint32 Position;
};

}  // namespace

DbxStoreFile::DbxStoreFile() = default;
DbxStoreFile::~DbxStoreFile() = default;

bool DbxStoreFile::Open(const QString& fileName)
{
    m_bytes = {};
    m_data.clear();
    m_error.clear();
    m_file = std::make_unique<QFile>(fileName);
    if (!m_file->open(QIODevice::ReadOnly)) {
        m_error = m_file->errorString();
        m_file.reset();
        return false;
    }
    const qint64 size = m_file->size();
    if (size == 0)
        return true;
    if (const uchar* mapped = m_file->map(0, size)) {
        m_bytes = QByteArrayView(mapped, size);
        return true;
    }
    // A file that cannot be mapped, such as one on some network folders, is read whole.
    m_data = m_file->readAll();
    if (m_file->error() != QFileDevice::NoError) {
        m_error = m_file->errorString();
        m_data.clear();
        m_file.reset();
        return false;
    }
    m_bytes = m_data;
    return true;
}

void DbxStoreFile::SetData(const QByteArray& data)
{
    m_file.reset();
    m_error.clear();
    m_data = data;
    m_bytes = m_data;
}

bool DbxStoreFile::ReadWord(qint64 position, quint32& value) const
{
    if (position < 0 || position + 4 > m_bytes.size())
        return false;
    value = qFromLittleEndian<quint32>(m_bytes.data() + position);
    return true;
}

bool DbxStoreFile::ReadObject(quint32 position, Object& object)
{
    quint32 own = 0;
    quint32 length = 0;
    if (!ReadWord(position, own) || own != position || !ReadWord(qint64(position) + 4, length))
        return false;
    const qint64 start = qint64(position) + kObjectHeaderSize;
    if (start + qint64(length) > m_bytes.size())
        return false;
    const qint64 entryCount = quint8(m_bytes[qint64(position) + 10]);
    if (entryCount * 4 > length)
        return false;
    object.Entries.clear();
    object.Entries.reserve(entryCount);
    for (qint64 i = 0; i < entryCount; ++i) {
        quint32 word = 0;
        ReadWord(start + i * 4, word);
        object.Entries.append({quint8(word & 0xFF), word >> 8});
    }
    object.Data = m_bytes.sliced(start + entryCount * 4, length - entryCount * 4);
    object.Size = length;
    return true;
}

QList<DbxStoreFile::Object> DbxStoreFile::Objects()
{
    m_skipped = 0;
    QList<Object> objects;
    quint32 itemCount = 0;
    quint32 root = 0;
    if (!ReadWord(kItemCountAt, itemCount) || itemCount == 0 || !ReadWord(kFirstNodeAt, root) || root == 0)
        return objects;

    // Depth-first, without recursion: a tree as deep as the file allows would otherwise overflow the stack.
    QList<WalkStep> pending{{true, root}};
    QSet<quint32> visitedNodes;
    QSet<quint32> visitedObjects;
    // In a sound file no two nodes share an entry and no two objects share a byte, so together they fit the file.
    // Nodes and objects that overlap could otherwise make the walk, and what it reads, grow with the square of the
    // file's size.
    qint64 entryBudget = m_bytes.size() / kNodeEntrySize;
    qint64 objectBudget = m_bytes.size();
    while (!pending.isEmpty()) {
        const WalkStep step = pending.takeLast();
        if (!step.IsNode) {
            if (visitedObjects.contains(step.Position))
                continue;
            visitedObjects.insert(step.Position);
            Object object;
            if (ReadObject(step.Position, object) && kObjectHeaderSize + object.Size <= objectBudget) {
                objectBudget -= kObjectHeaderSize + object.Size;
                objects.append(std::move(object));
            } else {
                ++m_skipped;
            }
            continue;
        }
        if (visitedNodes.contains(step.Position))
            continue;
        visitedNodes.insert(step.Position);
        quint32 own = 0;
        quint32 next = 0;
        quint32 first = 0;
        quint32 countWord = 0;
        if (!ReadWord(step.Position, own) || own != step.Position ||
            qint64(step.Position) + kNodeHeaderSize > m_bytes.size()) {
            ++m_skipped;
            continue;
        }
        ReadWord(qint64(step.Position) + 8, next);
        ReadWord(qint64(step.Position) + 12, first);
        ReadWord(qint64(step.Position) + 16, countWord);
        const qint64 entriesAt = qint64(step.Position) + kNodeHeaderSize;
        qint64 entryCount = countWord >> 8;
        // A count that runs past the end of the file keeps the entries that the file holds.
        const qint64 fitting = std::min((m_bytes.size() - entriesAt) / kNodeEntrySize, entryBudget);
        if (entryCount > fitting) {
            entryCount = fitting;
            ++m_skipped;
        }
        entryBudget -= entryCount;

        // Pushed in reverse, so that they come off in the store's order: the node at +12, the node at +8, then each
        // entry's object followed by its child node.
        for (qint64 i = entryCount - 1; i >= 0; --i) {
            quint32 object = 0;
            quint32 child = 0;
            ReadWord(entriesAt + i * kNodeEntrySize, object);
            ReadWord(entriesAt + i * kNodeEntrySize + 4, child);
            if (child != 0)
                pending.append({true, child});
            if (object != 0)
                pending.append({false, object});
        }
        if (next != 0)
            pending.append({true, next});
        if (first != 0)
            pending.append({true, first});
    }
    return objects;
}

std::optional<quint32> DbxStoreFile::Find(const Object& object, quint8 tag)
{
    for (const Entry& entry : object.Entries)
        if (entry.Tag == tag)
            return entry.Value;
    return std::nullopt;
}

QString DbxStoreFile::Text(const Object& object, quint8 tag)
{
    const std::optional<quint32> offset = Find(object, tag);
    if (!offset || *offset >= quint32(object.Data.size()))
        return {};
    const QByteArrayView bytes = object.Data.sliced(*offset);
    // A text without its terminating zero ends with the data block.
    const qsizetype end = bytes.indexOf('\0');
    return DecodeStoreText(end < 0 ? bytes : bytes.first(end));
}

QList<Toe5_FolderInfo> DbxStoreFile::Folders()
{
    QList<Toe5_FolderInfo> folders;
    for (const Object& object : Objects()) {
        if (!Find(object, kFolderFileName) && !Find(object, kFolderMarker))
            continue;
        folders.append({.Name = Text(object, kFolderName),
                        .FileName = Text(object, kFolderFileName),
                        .Id = Find(object, kFolderId).value_or(0),
                        .ParentId = Find(object, kFolderParentId).value_or(0)});
    }
    return folders;
}

QList<Toe5_MessageInfo> DbxStoreFile::Messages()
{
    QList<Toe5_MessageInfo> messages;
    for (const Object& object : Objects()) {
        Toe5_MessageInfo message{.SenderName = Text(object, kSenderName),
                                 .SenderAddress = Text(object, kSenderAddress),
                                 .Recipients = Text(object, kRecipients)};
        if (const std::optional<quint32> direct = Find(object, kMessageTextPosition))
            message.TextPosition = *direct;
        else if (const std::optional<quint32> offset = Find(object, kMessageTextOffset);
                 offset && qint64(*offset) + 4 <= object.Data.size())
            message.TextPosition = qFromLittleEndian<quint32>(object.Data.data() + *offset);
        messages.append(message);
    }
    return messages;
}

QByteArray DbxStoreFile::MessageText(const Toe5_MessageInfo& message) const
{
    m_skipped = 0;
    QByteArray text;
    QSet<quint32> visited;
    for (quint32 position = message.TextPosition; position != 0;) {
        if (visited.contains(position)) {
            ++m_skipped;
            break;
        }
        visited.insert(position);
        quint32 own = 0;
        quint32 used = 0;
        quint32 next = 0;
        const qint64 dataAt = qint64(position) + kBlockHeaderSize;
        // A sound text is no longer than the file: blocks that overlap could otherwise repeat its bytes at will.
        if (!ReadWord(position, own) || own != position || !ReadWord(qint64(position) + 8, used) ||
            !ReadWord(qint64(position) + 12, next) || used > kBlockDataSize || dataAt + used > m_bytes.size() ||
            text.size() + qint64(used) > m_bytes.size()) {
            ++m_skipped;
            break;
        }
        text.append(m_bytes.sliced(dataAt, used));
        position = next;
    }
    return text;
}
