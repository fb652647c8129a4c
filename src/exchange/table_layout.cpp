/*
 * Works out the page and the column widths of a table. WantedColumnWidths measures the sampled
 * texts, FitColumnWidths cuts the result down to the room, and FillColumnWidths scales widths to
 * use the room fully. The functions keep no state. Widths, room and minimum must be in one unit,
 * the one that the LineMeasure returns.
 */
#include "exchange/table_layout.h"

#include <QLocale>
#include <QPageSize>

#include <algorithm>
#include <numeric>

QPageLayout TablePageLayout(int columns)
{
    const QPageSize size(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                    : QPageSize::A4);
    // Six columns still stand upright; a seventh turns the page.
    return QPageLayout(size, columns > kMostColumnsUpright ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

QString DocumentText(const QString& text)
{
    QString result;
    result.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c == '\r') {
            // A CR before LF adds nothing, because the LF gives the break on the next turn:
            // "a\r\nb" and "a\rb" both become "a\nb".
            if (i + 1 >= size || text[i + 1] != '\n')
                result += '\n';
        } else if (c == '\n' || c == '\t') {
            result += c;
        } else if (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) {
            continue;
        } else if (c.isHighSurrogate()) {
            // Both halves of a surrogate pair are copied together and the index skips the second.
            // A half without its partner is dropped, as it stands for no character.
            if (i + 1 < size && text[i + 1].isLowSurrogate()) {
                result += c;
                result += text[++i];
            }
        } else if (!c.isLowSurrogate()) {
            result += c;
        }
    }
    return result;
}

int ColumnCount(const QStringList& captions, const QList<QStringList>& rows)
{
    qsizetype columns = captions.size();
    for (const QStringList& row : rows)
        columns = std::max(columns, row.size());
    return static_cast<int>(columns);
}

QList<double> WantedColumnWidths(int columns, const QStringList& captions, const QList<QStringList>& rows,
                                 const LineMeasure& measure)
{
    QList<double> wanted(columns, 0.0);
    const auto take = [&](const QStringList& fields, bool caption) {
        // Fields beyond the given number of columns are ignored, which keeps the index into wanted
        // in range.
        for (qsizetype column = 0; column < std::min<qsizetype>(fields.size(), columns); ++column)
            for (const QString& line : DocumentText(fields[column]).split('\n'))
                wanted[column] = std::max(wanted[column], measure(line, caption));
    };
    take(captions, true);
    for (const QStringList& row : rows)
        take(row, false);
    return wanted;
}

QList<double> FitColumnWidths(const QList<double>& wanted, double room, double minimum)
{
    const qsizetype columns = wanted.size();
    if (columns == 0)
        return {};
    // Ten columns with a minimum of 20 in a room of 150 get 15 each.
    if (columns * minimum >= room)
        return QList<double>(columns, room / columns);
    QList<double> widths;
    for (const double width : wanted)
        widths << std::max(width, minimum);
    if (std::accumulate(widths.begin(), widths.end(), 0.0) <= room)
        return widths;
    // The narrow columns keep what they want as long as that is less than an equal share of what they leave; the
    // share only grows as they are taken, so it never falls below the minimum.
    QList<double> sorted = widths;
    std::sort(sorted.begin(), sorted.end());
    double left = room;
    double cap = room;
    // With a room of 100 and widths 10, 30 and 90, the shares are 33.3, 45 and 60. The first two
    // fit, the third is capped at 60, and the result fills the room exactly.
    for (qsizetype i = 0; i < columns; ++i) {
        const double share = left / static_cast<double>(columns - i);
        if (sorted[i] > share) {
            cap = share;
            break;
        }
        left -= sorted[i];
    }
    for (double& width : widths)
        width = std::min(width, cap);
    return widths;
}

QList<double> FitColumnWidths(const QList<double>& wanted, const QList<double>& least, double room, double minimum)
{
    QList<double> low;
    QList<double> high;
    for (qsizetype column = 0; column < wanted.size(); ++column) {
        // A column missing from least counts as 0 and gets the minimum. Since high starts from
        // low, the difference taken below is never negative.
        low << std::max(least.value(column), minimum);
        high << std::max(wanted[column], low.last());
    }
    const double lowTotal = std::accumulate(low.begin(), low.end(), 0.0);
    const double highTotal = std::accumulate(high.begin(), high.end(), 0.0);
    if (highTotal <= room)
        return high;
    if (lowTotal > room)
        return FitColumnWidths(low, room, minimum);
    // The divisor is above zero, because highTotal exceeds the room and lowTotal does not. Least
    // widths 20 and 30 with wanted 40 and 110 in a room of 100 give a share of 0.5, so 30 and 70.
    const double share = (room - lowTotal) / (highTotal - lowTotal);
    QList<double> widths;
    for (qsizetype column = 0; column < low.size(); ++column)
        widths << low[column] + (high[column] - low[column]) * share;
    return widths;
}

QList<double> FillColumnWidths(const QList<double>& widths, double room)
{
    const double total = std::accumulate(widths.begin(), widths.end(), 0.0);
    // Equal shares avoid a division by zero when no column has a width.
    if (widths.isEmpty() || total <= 0)
        return QList<double>(widths.size(), widths.isEmpty() ? 0.0 : room / widths.size());
    QList<double> filled;
    // Widths 20 and 30 in a room of 100 become 40 and 60.
    for (const double width : widths)
        filled << width * room / total;
    return filled;
}
