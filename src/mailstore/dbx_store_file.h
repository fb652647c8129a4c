#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QFile;

// One file of the older mail program's message store: the folder list, or one folder's messages. All numbers in it
// are 32-bit little-endian. A tree of nodes indexes the file's objects; an object is a small header, an index of
// tagged entries and a data block into which the entries point; a message's text is a chain of blocks of at most 512
// bytes.
//
// Such a file comes from another program and may be damaged, or made to harm. So nothing in it is trusted: every
// position, length and count is checked against the size of the file before it is used, a tree node or a text block
// is visited only once, so a chain that loops ends, an object that two entries name is read once, a block that claims
// more than a block holds is damaged, and a damaged node, object or block is skipped with what depends on it alone.
// The rest of the file is read as usual.

/// A folder of the folder list: the record that names the store file of one folder.
struct Toe5_FolderInfo {
    QString Name;
    QString FileName;  ///< The store file of the folder, in the same folder as the list.
    quint32 Id = 0;
    quint32 ParentId = 0;  ///< 0 for a folder at the top.
};

/// A message of a folder's store file, with the fields that the address collection reads.
struct Toe5_MessageInfo {
    QString SenderName;
    QString SenderAddress;
    QString Recipients;        ///< The recipients' addresses; several are separated by ";".
    quint32 TextPosition = 0;  ///< Where the chain of the message text begins; 0 when there is none.
};

class DbxStoreFile {
public:
    DbxStoreFile();
    ~DbxStoreFile();
    DbxStoreFile(const DbxStoreFile&) = delete;
    DbxStoreFile& operator=(const DbxStoreFile&) = delete;

    /// Maps the file into memory. False, with the reason in ErrorText, when it cannot be opened.
    bool Open(const QString& fileName);
    /// Reads a store that is already in memory.
    void SetData(const QByteArray& data);
    QString ErrorText() const { return m_error; }

    /// The folders of a folder list, in the store's order: the objects that name a store file.
    QList<Toe5_FolderInfo> Folders();
    /// The messages of a folder's store file, in the store's order.
    QList<Toe5_MessageInfo> Messages();
    /// The text of a message as it was received: the data of its chain of blocks. A damaged block, or one already
    /// read, ends the text with what came before it.
    QByteArray MessageText(const Toe5_MessageInfo& message) const;

    /// How many nodes, objects and blocks the last call skipped as damaged.
    int SkippedCount() const { return m_skipped; }

private:
    struct Entry {
        quint8 Tag;
        quint32 Value;  ///< An offset into the data block for a tag below 128, else the value itself.
    };
    struct Object {
        QList<Entry> Entries;
        QByteArrayView Data;
        qint64 Size = 0;  ///< Of the index and the data, after the header.
    };

    bool ReadWord(qint64 position, quint32& value) const;
    QList<Object> Objects();
    bool ReadObject(quint32 position, Object& object);
    static std::optional<quint32> Find(const Object& object, quint8 tag);
    static QString Text(const Object& object, quint8 tag);

    std::unique_ptr<QFile> m_file;
    QByteArray m_data;
    QByteArrayView m_bytes;
    QString m_error;
    mutable int m_skipped = 0;
};
