#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Writers of the address books that the tests read: the store files of the older mail program, built from their
// layout byte by byte, so that a test can also damage any number in them.

/// One entry of an object's index: a tag below 128 points to its bytes in the data block, one from 128 holds Value
/// in its 24 bits.
struct DbxField {
    quint8 Tag;
    QByteArray Bytes;
    quint32 Value = 0;
};
/// A zero-terminated text.
DbxField DbxText(quint8 tag, const QByteArray& text);
/// A 32-bit number in the data block (below 128) or in the index itself (from 128).
DbxField DbxNumber(quint8 tag, quint32 value);

/// An entry of a tree node.
struct DbxNodeEntry {
    quint32 Object = 0;
    quint32 Child = 0;
};

class DbxWriter {
public:
    /// A header that names no tree yet and counts one item.
    DbxWriter();

    /// Appends an object and gives its position.
    quint32 AddObject(const QList<DbxField>& fields);
    /// Appends a text as its chain of blocks of 512 bytes and gives the position of the first.
    quint32 AddText(const QByteArray& text);
    /// Appends a tree node and gives its position.
    quint32 AddNode(const QList<DbxNodeEntry>& entries, quint32 next = 0, quint32 first = 0);
    /// The first tree node.
    void SetRoot(quint32 position) { Put(48, position); }
    void SetItemCount(quint32 count) { Put(196, count); }

    /// Overwrites the number at the position: how a test damages the file.
    void Put(quint32 position, quint32 value);
    quint32 Size() const { return quint32(m_bytes.size()); }
    /// The positions of the text blocks, in order, that the last AddText wrote.
    QList<quint32> LastTextBlocks() const { return m_lastBlocks; }

    QByteArray Bytes() const { return m_bytes; }

private:
    quint32 Append(const QByteArray& bytes);

    QByteArray m_bytes;
    QList<quint32> m_lastBlocks;
};

/// A message record of a folder's store file, with its text.
struct DbxTestMessage {
    QByteArray SenderName;
    QByteArray SenderAddress;
    QByteArray Recipients;
    QByteArray Text;
};

/// A contact file as the contacts program writes it, with the values that are given.
struct ContactFileValues {
    QString Email;
    QString SecondEmail;
    QString FormattedName;
    QString GivenName;
    QString FamilyName;
    QString Prefix;
    QString Company;
    QString Street;
    QString Locality;
    QString Region;
    QString PostalCode;
    QString Country;
    QString Gender = "Unspecified";
};
QByteArray ContactFileXml(const ContactFileValues& values);
