#include "exchange/table_file_kinds.h"
#include "exchange/table_layout.h"
#include "platform/date_time.h"

#include <QFile>
#include <QXmlStreamWriter>

// The records as XML of our own shape, UTF-8 and without a style sheet:
//
//   <RECORDS>
//     <PARAMS><ROW>E-mail</ROW><ROW>Full Name</ROW></PARAMS>      the names of the columns, in their order
//     <RECORD><ROW>E-mail</ROW><ROW>Full Name</ROW></RECORD>      the captions as a first record, with WithCaptions
//     <RECORD><ROW>ann@example.com</ROW><ROW>Ann Smith</ROW></RECORD>
//   </RECORDS>
//
// A record holds one ROW for each column, in the order of PARAMS, empty where the row has no value. Line breaks are
// kept as "\n"; characters that XML cannot hold are left out. Each record goes to the file as it comes.

namespace {

class XmlWriter : public TableFileWriter {
public:
    explicit XmlWriter(const TableFileOptions& options) : m_withCaptions(options.WithCaptions) {}

    bool Open(const QString& fileName, const QStringList& captions) override
    {
        m_file.setFileName(fileName);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return Fail(m_file.errorString());
        m_xml.setDevice(&m_file);
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(1);
        m_xml.writeStartDocument();
        m_xml.writeStartElement("RECORDS");
        m_columns = captions.size();
        PutRows("PARAMS", captions);
        if (m_withCaptions)
            PutRows("RECORD", captions);
        return Check();
    }

    bool Write(const QStringList& fields) override
    {
        if (!m_file.isOpen())
            return Fail("The file is not open");
        PutRows("RECORD", fields);
        return Check();
    }

    bool Close() override
    {
        if (!m_file.isOpen())
            return Fail("The file is not open");
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
        return CloseFile(m_file, Check());
    }

private:
    /// A record of a row with more fields than there are columns keeps them all.
    void PutRows(const char* element, const QStringList& fields)
    {
        m_xml.writeStartElement(element);
        for (qsizetype column = 0; column < std::max(m_columns, fields.size()); ++column)
            m_xml.writeTextElement("ROW", DocumentText(fields.value(column)));
        m_xml.writeEndElement();
    }

    bool Check()
    {
        if (m_xml.hasError())
            return Fail(m_file.error() != QFileDevice::NoError ? m_file.errorString()
                                                               : QString("The records cannot be written"));
        return true;
    }

    bool m_withCaptions;
    QFile m_file;
    QXmlStreamWriter m_xml;
    qsizetype m_columns = 0;
};

}  // namespace

QString XmlDateTimeText(const DateTime& moment)
{
    if (moment.IsZero())
        return {};
    return moment.Date().toString("yyyyMMdd") + 'T' + moment.Time().toString("HHmmsszzz");
}

std::unique_ptr<TableFileWriter> MakeXmlWriter(const TableFileOptions& options)
{
    return std::make_unique<XmlWriter>(options);
}
