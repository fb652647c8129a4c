/*
 * Collects message properties in memory and writes them as streams of a compound file. Text, Text8
 * and Binary each queue a finished stream, while Fixed lets one properties stream grow for each
 * storage. Nothing is written before Write, which puts out the queued streams in call order and
 * then the properties streams.
 */
#pragma once

#include "foundation/compound_file_writer.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QtEndian>

/// Writes a ".msg" file as the published layout gives it: text properties as UTF-16 streams, the fixed ones in the
/// properties stream, a storage for each recipient and attachment.
class SavedMessageWriter {
public:
    void Text(const QString& storage, quint16 id, const QString& text)
    {
        // QString counts UTF-16 units, so the byte length is twice its size. "Hi" becomes four
        // bytes and the two zero bytes of the terminator.
        QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        bytes.append(2, '\0');
        m_streams.append({Name(storage, id, 0x001F), bytes});
    }
    /// Text in the message's code page, as older versions write it.
    void Text8(const QString& storage, quint16 id, const QByteArray& bytes)
    {
        m_streams.append({Name(storage, id, 0x001E), bytes + '\0'});
    }
    void Binary(const QString& storage, quint16 id, const QByteArray& bytes)
    {
        m_streams.append({Name(storage, id, 0x0102), bytes});
    }
    void Fixed(const QString& storage, quint16 id, quint16 type, quint64 value)
    {
        QByteArray& properties = m_properties[storage];
        // The first fixed property of a storage lays down the zeroed header, and entries follow
        // it. Its length depends on the place: 32 bytes at the top level, 24 in a storage whose
        // name ends in 3701000D, 8 in others.
        if (properties.isEmpty())
            properties = QByteArray(storage.isEmpty() ? 32 : storage.endsWith("3701000D") ? 24 : 8, '\0');
        QByteArray entry(16, '\0');
        // The tag holds the id in its upper half and the type in its lower: id 0x0E08 with type
        // 0x0003 gives 0x0E080003, stored low byte first.
        qToLittleEndian<quint32>((quint32(id) << 16) | type, entry.data());
        qToLittleEndian<quint32>(6, entry.data() + 4);
        qToLittleEndian<quint64>(value, entry.data() + 8);
        properties.append(entry);
    }
    bool Write(const QString& fileName) const
    {
        CompoundFileWriter writer;
        if (!writer.Open(fileName))
            return false;
        for (const auto& [name, bytes] : m_streams)
            if (!writer.BeginStream(name) || !writer.Write(bytes))
                return false;
        for (auto it = m_properties.begin(); it != m_properties.end(); ++it)
            if (!writer.BeginStream(Prefix(it.key()) + "__properties_version1.0") || !writer.Write(it.value()))
                return false;
        return writer.Close();
    }

private:
    static QString Prefix(const QString& storage) { return storage.isEmpty() ? QString() : storage + '/'; }
    static QString Name(const QString& storage, quint16 id, quint16 type)
    {
        // Pads both numbers to four hex digits: id 0x37 with type 0x1F ends in "0037001F". The
        // upper case applies to this part alone, and the storage prefix keeps its own.
        return Prefix(storage) +
               QString("__substg1.0_%1%2").arg(id, 4, 16, QChar('0')).arg(type, 4, 16, QChar('0')).toUpper();
    }
    QList<QPair<QString, QByteArray>> m_streams;
    QMap<QString, QByteArray> m_properties;
};
