#include "exchange/table_file_kinds.h"
#include "exchange/table_layout.h"

#include <QFile>

// A rich-text document of one table, in the form that word processors have read for decades: each row is its row
// definition (cell borders and right edges), then the cells' paragraphs, each ended by \cell, and \row. The file is
// plain ASCII: every other character is a Unicode escape with "?" for readers that know none. The first rows are held
// until the columns are sized; the rest go to the file as they come.

namespace {

constexpr int kTwipsPerPoint = 20;
/// Half the space between the texts of two cells.
constexpr int kCellGap = 70;
/// A column is never narrower than a centimetre.
constexpr int kNarrowestColumn = 567;
/// The text is 10 point Arial, whose characters are about half a point-size wide.
constexpr int kFontHalfPoints = 20;
constexpr double kCharacterTwips = 5.5 * kTwipsPerPoint;

QString RtfText(const QString& text)
{
    QString rtf;
    for (const QChar c : DocumentText(text)) {
        switch (c.unicode()) {
        case '\\': rtf += QLatin1String("\\\\"); break;
        case '{': rtf += QLatin1String("\\{"); break;
        case '}': rtf += QLatin1String("\\}"); break;
        case '\n': rtf += QLatin1String("\\line "); break;
        case '\t': rtf += QLatin1String("\\tab "); break;
        default:
            if (c.unicode() < 0x80)
                rtf += c;
            else  // a signed 16-bit number, as the format has it; characters beyond it come as their two halves
                rtf += QString("\\u%1?").arg(static_cast<qint16>(c.unicode()));
        }
    }
    return rtf;
}

int Twips(double points)
{
    return qRound(points * kTwipsPerPoint);
}

class RtfWriter : public TableFileWriter {
public:
    explicit RtfWriter(TableFileOptions options) : m_options(std::move(options)) {}

    bool Open(const QString& fileName, const QStringList& captions) override
    {
        m_file.setFileName(fileName);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return Fail(m_file.errorString());
        m_captions = captions;
        return true;
    }

    bool Write(const QStringList& fields) override
    {
        if (!m_file.isOpen())
            return Fail("The file is not open");
        if (m_columns >= 0)
            return PutRow(fields, false);
        m_sample << fields;
        return m_sample.size() < kSampledRows || Begin();
    }

    bool Close() override
    {
        if (!m_file.isOpen())
            return Fail("The file is not open");
        bool ok = m_columns >= 0 || Begin();
        ok = Put("\\pard\\plain\\par\n}\n") && ok;
        return CloseFile(m_file, ok);
    }

private:
    /// The document's head, the heading, the row definitions sized by the rows held so far, and those rows.
    bool Begin()
    {
        m_columns = ColumnCount(m_captions, m_sample);
        const QPageLayout page = TablePageLayout(m_columns);
        const QRectF paper = page.fullRectPoints();
        const QMarginsF margins = page.marginsPoints();
        QString head = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\n";
        if (!m_options.Title.isEmpty())
            head += "{\\info{\\title " + RtfText(m_options.Title) + "}}\n";
        head += QString("\\paperw%1\\paperh%2\\margl%3\\margr%4\\margt%5\\margb%6%7\n")
                    .arg(Twips(paper.width()))
                    .arg(Twips(paper.height()))
                    .arg(Twips(margins.left()))
                    .arg(Twips(margins.right()))
                    .arg(Twips(margins.top()))
                    .arg(Twips(margins.bottom()))
                    .arg(page.orientation() == QPageLayout::Landscape ? "\\landscape" : "");
        head += QString("\\pard\\plain\\f0\\fs%1\n").arg(kFontHalfPoints);
        if (!m_options.Title.isEmpty())
            head += "{\\pard\\plain\\keepn\\sa240\\f0\\fs32\\b " + RtfText(m_options.Title) + "\\par}\n";
        if (!Put(head))
            return false;
        if (m_columns == 0)
            return true;

        const QStringList shown = m_options.WithCaptions ? m_captions : QStringList{};
        const double room = page.paintRectPoints().width() * kTwipsPerPoint;
        const QList<double> wanted =
            WantedColumnWidths(m_columns, shown, m_sample, [](const QString& line, bool caption) {
                // Two characters to spare for wide letters and for the rows that follow, which may be longer.
                return (line.size() + (caption ? 0 : 2)) * kCharacterTwips * (caption ? 1.1 : 1.0) + 2 * kCellGap;
            });
        const QList<double> widths = FillColumnWidths(FitColumnWidths(wanted, room, kNarrowestColumn), room);
        QString cells;
        double right = 0;
        for (const double width : widths) {
            right += width;
            cells += QString("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                             "\\clbrdrr\\brdrs\\brdrw10\\cellx%1")
                         .arg(qRound(right));
        }
        const QString start = QString("\\trowd\\trgaph%1\\trleft-%1").arg(kCellGap);
        m_rowDefinition = start + cells + '\n';
        // The captions' row is repeated at the top of every page.
        if (!shown.isEmpty() && !PutRow(shown, true, start + "\\trhdr" + cells + '\n'))
            return false;
        const QList<QStringList> sample = std::exchange(m_sample, {});
        for (const QStringList& row : sample)
            if (!PutRow(row, false))
                return false;
        return true;
    }

    /// Fields beyond the table's columns are left out; missing ones are empty cells.
    bool PutRow(const QStringList& fields, bool caption, const QString& definition = {})
    {
        QString row = definition.isEmpty() ? m_rowDefinition : definition;
        row += QString("\\pard\\plain\\intbl\\f0\\fs%1 ").arg(kFontHalfPoints);
        for (int column = 0; column < m_columns; ++column) {
            const QString text = RtfText(fields.value(column));
            row += caption ? "{\\b " + text + "}\\cell " : text + "\\cell ";
        }
        return Put(row + "\\row\n");
    }

    bool Put(const QString& text)
    {
        const QByteArray bytes = text.toLatin1();
        if (m_file.write(bytes) != bytes.size())
            return Fail(m_file.errorString());
        return true;
    }

    TableFileOptions m_options;
    QFile m_file;
    QStringList m_captions;
    QList<QStringList> m_sample;
    int m_columns = -1;  ///< Not known until the table begins.
    QString m_rowDefinition;
};

}  // namespace

std::unique_ptr<TableFileWriter> MakeRtfWriter(const TableFileOptions& options)
{
    return std::make_unique<RtfWriter>(options);
}
