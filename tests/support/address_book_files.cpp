#include "tests/support/address_book_files.h"

#include <QXmlStreamWriter>
#include <QtEndian>

namespace {

constexpr int kHeaderSize = 256;
constexpr int kBlockDataSize = 512;

QByteArray Word(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

}  // namespace

DbxField DbxText(quint8 tag, const QByteArray& text)
{
    return {tag, text + '\0'};
}

DbxField DbxNumber(quint8 tag, quint32 value)
{
    return tag < 128 ? DbxField{tag, Word(value)} : DbxField{tag, {}, value};
}

DbxWriter::DbxWriter() : m_bytes(kHeaderSize, '\0')
{
    SetItemCount(1);
}

void DbxWriter::Put(quint32 position, quint32 value)
{
    if (m_bytes.size() < qsizetype(position) + 4)
        m_bytes.resize(position + 4, '\0');
    qToLittleEndian(value, m_bytes.data() + position);
}

quint32 DbxWriter::Append(const QByteArray& bytes)
{
    const quint32 position = Size();
    m_bytes += bytes;
    return position;
}

quint32 DbxWriter::AddObject(const QList<DbxField>& fields)
{
    QByteArray index;
    QByteArray data;
    for (const DbxField& field : fields) {
        const quint32 value = field.Tag < 128 ? quint32(data.size()) : field.Value;
        index += Word((value << 8) | field.Tag);
        data += field.Bytes;
    }
    const quint32 position = Size();
    QByteArray header = Word(position) + Word(quint32(index.size() + data.size())) + QByteArray(4, '\0');
    header[10] = char(fields.size());
    return Append(header + index + data);
}

quint32 DbxWriter::AddText(const QByteArray& text)
{
    m_lastBlocks.clear();
    const qsizetype blocks = std::max<qsizetype>(1, (text.size() + kBlockDataSize - 1) / kBlockDataSize);
    const quint32 first = Size();
    for (qsizetype i = 0; i < blocks; ++i) {
        const quint32 position = Size();
        const QByteArray data = text.mid(i * kBlockDataSize, kBlockDataSize);
        const quint32 next = i + 1 < blocks ? position + 16 + kBlockDataSize : 0;
        QByteArray block = Word(position) + Word(kBlockDataSize) + Word(quint32(data.size())) + Word(next) + data;
        block.resize(16 + kBlockDataSize, '\0');
        m_lastBlocks.append(Append(block));
    }
    return first;
}

quint32 DbxWriter::AddNode(const QList<DbxNodeEntry>& entries, quint32 next, quint32 first)
{
    const quint32 position = Size();
    QByteArray node =
        Word(position) + Word(0) + Word(next) + Word(first) + Word(quint32(entries.size()) << 8) + Word(0);
    for (const DbxNodeEntry& entry : entries)
        node += Word(entry.Object) + Word(entry.Child) + Word(0);
    return Append(node);
}

QByteArray ContactFileXml(const ContactFileValues& values)
{
    const QString contact = "http://schemas.microsoft.com/Contact";
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(-1);
    writer.writeStartDocument();
    writer.writeNamespace(contact, "c");
    writer.writeNamespace("http://www.w3.org/2001/XMLSchema-instance", "xsi");
    writer.writeNamespace("http://schemas.microsoft.com/Contact/Extended/MSP2P", "MSP2P");
    writer.writeStartElement(contact, "contact");
    writer.writeAttribute(contact, "Version", "1");
    writer.writeTextElement(contact, "CreationDate", "2024-05-02T09:14:31Z");
    writer.writeStartElement(contact, "Extended");
    writer.writeAttribute("http://www.w3.org/2001/XMLSchema-instance", "nil", "true");
    writer.writeEndElement();

    int elementId = 0;
    const auto startItem = [&](const QString& name) {
        writer.writeStartElement(contact, name);
        writer.writeAttribute(contact, "ElementID",
                              QString("5d2c4a6b-0000-4000-8000-%1").arg(++elementId, 12, 10, QChar(u'0')));
    };
    const auto text = [&](const QString& name, const QString& value) {
        if (!value.isEmpty())
            writer.writeTextElement(contact, name, value);
    };

    writer.writeStartElement(contact, "ContactIDCollection");
    startItem("ContactID");
    text("Value", "0c5f3b2e-7d41-4a8e-9b6f-1e2d3c4b5a69");
    writer.writeEndElement();
    writer.writeEndElement();

    writer.writeStartElement(contact, "EmailAddressCollection");
    for (const QString& address : {values.Email, values.SecondEmail}) {
        if (address.isEmpty())
            continue;
        startItem("EmailAddress");
        writer.writeStartElement(contact, "Type");
        writer.writeCharacters("SMTP");
        writer.writeEndElement();
        text("Address", address);
        writer.writeEndElement();
    }
    writer.writeEndElement();

    writer.writeStartElement(contact, "NameCollection");
    startItem("Name");
    text("FormattedName", values.FormattedName);
    text("GivenName", values.GivenName);
    text("FamilyName", values.FamilyName);
    text("Prefix", values.Prefix);
    writer.writeEndElement();
    writer.writeEndElement();

    writer.writeStartElement(contact, "PositionCollection");
    startItem("Position");
    text("Company", values.Company);
    writer.writeEndElement();
    writer.writeEndElement();

    writer.writeStartElement(contact, "PhysicalAddressCollection");
    startItem("PhysicalAddress");
    text("Street", values.Street);
    text("Locality", values.Locality);
    text("Region", values.Region);
    text("PostalCode", values.PostalCode);
    text("Country", values.Country);
    writer.writeEndElement();
    writer.writeEndElement();

    text("Gender", values.Gender);
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}
