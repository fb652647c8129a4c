#include "exchange/import_reader_kinds.h"
#include "foundation/csv_reader.h"
#include "foundation/errors.h"
#include "foundation/format.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <optional>

namespace {

/// The bytes looked at to tell the encoding and whether the file holds text at all.
constexpr qint64 kSniffSize = 64 * 1024;

/// The lines of a text file, one at a time: UTF-8, or the older single-byte code page where a line is no valid
/// UTF-8, or UTF-16 with its byte-order mark. Lines end with LF or CR LF; the mark is not part of the first line.
class LineSource {
public:
    explicit LineSource(const QString& fileName) : m_file(fileName)
    {
        const QString name = QFileInfo(fileName).fileName();
        if (!m_file.open(QIODevice::ReadOnly))
            throw EError(Format("Cannot open the import file \"%s\": %s", name, m_file.errorString()));
        const QByteArray head = m_file.peek(kSniffSize);
        if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
            m_wide = QStringDecoder(head.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
            m_file.read(2);
        } else {
            if (head.startsWith("\xEF\xBB\xBF"))
                m_file.read(3);
            // A workbook or document under a text file's name: its bytes are no text.
            if (head.contains('\0'))
                throw EError(Format("The file \"%s\" is no text file", name));
        }
    }

    bool AtEnd() const { return m_pending.isEmpty() && m_file.atEnd(); }

    QString ReadLine()
    {
        QString line = m_wide ? ReadWideLine() : Decode(m_file.readLine());
        if (line.endsWith(u'\n'))
            line.chop(1);
        if (line.endsWith(u'\r'))
            line.chop(1);
        return line;
    }

private:
    static QString Decode(const QByteArray& bytes)
    {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(bytes);
        return decoder.hasError() ? QString::fromLatin1(bytes) : text;
    }

    QString ReadWideLine()
    {
        for (;;) {
            const qsizetype end = m_pending.indexOf(u'\n');
            if (end >= 0) {
                const QString line = m_pending.left(end + 1);
                m_pending.remove(0, end + 1);
                return line;
            }
            if (m_file.atEnd())
                return std::exchange(m_pending, QString());
            m_pending += (*m_wide)(m_file.read(kSniffSize));
        }
    }

    QFile m_file;
    std::optional<QStringDecoder> m_wide;
    QString m_pending;
};

/// Delimited text: fields cut at the delimiter, double quotes around a field that holds the delimiter, a quote or a
/// line break, and the first record naming the columns when the request says so.
class TextReader : public ImportReader {
public:
    void Read(const ImportReadRequest& request, ImportReaderEvents& events) override
    {
        LineSource source(request.Source);
        std::optional<qsizetype> columnCount;
        qint64 position = 0;
        QStringList fields;
        CsvFieldState state;
        while (!source.AtEnd()) {
            const QString line = source.ReadLine();
            if (!ParseCSVLine(line, fields, request.Delimiter, state) && !(source.AtEnd() && EndRecord(state, fields)))
                continue;
            QStringList record = std::exchange(fields, {});
            if (!columnCount) {
                columnCount = record.size();
                QList<ImportColumn> columns;
                for (const QString& name : record)
                    columns.append({.Name = request.HeaderRow ? name : QString()});
                events.CreateStructure(columns);
                if (request.HeaderRow)
                    continue;
            }
            if (record.size() > *columnCount)
                events.RecordError(Format("Row %d holds %d fields, more than the %d columns; the rest is left out",
                                          position + 1, record.size(), *columnCount));
            QList<Value> values;
            bool empty = true;
            for (qsizetype i = 0; i < record.size() && i < *columnCount; ++i) {
                empty = empty && record.at(i).trimmed().isEmpty();
                values.append(Value(record.at(i)));
            }
            if (empty)
                continue;
            if (!events.Record(values, ++position, 0))
                return;
        }
    }

private:
    /// The file ends inside quotes: what was read makes the last record.
    static bool EndRecord(CsvFieldState& state, QStringList& fields)
    {
        if (state.State == CsvState::FieldStart && fields.isEmpty())
            return false;
        if (state.State != CsvState::FieldStart) {
            QString field = state.Field;
            if (field.endsWith(QStringLiteral("\r\n")))
                field.chop(2);
            fields.append(field);
            state = {};
        }
        return !fields.isEmpty();
    }
};

}  // namespace

std::unique_ptr<ImportReader> MakeTextReader()
{
    return std::make_unique<TextReader>();
}
