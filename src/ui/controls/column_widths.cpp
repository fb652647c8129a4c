/*
 * Computes column widths in two stages. ColumnContentWidths turns a kind of content, the font and
 * the caption into a comfortable width, two smaller floors and a rank. FitColumnWidths takes such
 * numbers for all columns and either stretches them to fill the space or narrows them in ordered
 * steps. The steps share the list of widths and the count of pixels still missing, so their order
 * decides which columns suffer first.
 */
#include "ui/controls/column_widths.h"

#include "foundation/text.h"
#include "platform/date_time.h"

#include <QFontMetrics>

#include <algorithm>
#include <numeric>

namespace {

/// The order in which columns give room.
constexpr int kShortTexts = 0;
constexpr int kIdentities = 1;   ///< Names, addresses and sentences: what tells the rows apart.
constexpr int kWholeValues = 2;  ///< Dates and counts.

/// No column is narrower than this.
constexpr int kNarrowest = 8;

/// The widest text of a date format: a two-digit day in each month, so that month names are measured too.
int WidestDate(const QFontMetrics& metrics, DateTextKind kind)
{
    int widest = 0;
    for (int month = 1; month <= 12; ++month)
        widest = std::max(
            widest, metrics.horizontalAdvance(DateTimeText(kind, 0, u" ", DateTime(2026, month, 28, 23, 58), false)));
    return widest;
}

}  // namespace

// With an average character of 7 pixels this is 18. Every width below includes it once, so a
// change here moves all floors as well.
int CellPadding(const QFontMetrics& metrics)
{
    return 2 * metrics.averageCharWidth() + 4;
}

ContentWidths ColumnContentWidths(ColumnContent content, const QFontMetrics& metrics, const QString& caption)
{
    const int padding = CellPadding(metrics);
    const int captionWidth = metrics.horizontalAdvance(caption) + padding;
    const auto letters = [&](int count) { return count * metrics.averageCharWidth() + padding; };
    // With characters of 7 pixels and padding of 18, a Name has 158 natural, 102 least and 74
    // last. A caption that needs 120 raises the least width to 120 but not the last one, so at the
    // final floor the caption may be cut.
    const auto text = [&](int typical, int least, int last, int rank) {
        const int natural = std::max(captionWidth, letters(typical));
        return ContentWidths{.Natural = natural,
                             .Least = std::min(std::max(letters(least), captionWidth), natural),
                             .Last = letters(last),
                             .Rank = rank};
    };
    switch (content) {
    case ColumnContent::Address: return text(30, 22, 12, kIdentities);
    case ColumnContent::Name: return text(20, 12, 8, kIdentities);
    case ColumnContent::Sentence: return text(60, 30, 16, kIdentities);
    case ColumnContent::ShortText: {
        const int natural = std::max(captionWidth, letters(12));
        // The least width follows the caption alone, so long values are cut before the caption is.
        return {.Natural = natural, .Least = captionWidth, .Last = letters(6), .Rank = kShortTexts};
    }
    case ColumnContent::Date:
    case ColumnContent::DateTime: {
        const int date = WidestDate(metrics, DateTextKind::ShortDate) + padding;
        const int shown =
            content == ColumnContent::Date ? date : WidestDate(metrics, DateTextKind::ShortDateTime) + padding;
        // Both floors are the width of the bare date, so a date with a time gives up the time's
        // room first.
        return {
            .Natural = std::max(shown, captionWidth), .Least = date, .Last = date, .Rank = kWholeValues, .Whole = true};
    }
    case ColumnContent::Count: {
        const int digits = metrics.horizontalAdvance(QStringLiteral("999,999")) + padding;
        // A caption can widen a count only up to 14 letters: at 7 pixels a letter, one that needs
        // 200 is held to 116, unless the digits need more.
        return {.Natural = std::max(digits, std::min(captionWidth, letters(14))),
                .Least = digits,
                .Last = digits,
                .Rank = kWholeValues,
                .Whole = true};
    }
    case ColumnContent::Other: break;
    }
    const int natural = std::max(captionWidth + 2 * metrics.averageCharWidth(), 12 * metrics.averageCharWidth());
    return {.Natural = natural, .Least = captionWidth, .Last = letters(6), .Rank = kShortTexts};
}

// The result has one width for each column, in the same order. Without a usable width the natural
// ones come back, raised to the minimum.
QList<int> FitColumnWidths(const QList<FittedColumn>& columns, int available)
{
    QList<int> widths;
    qint64 total = 0;
    for (const FittedColumn& column : columns) {
        widths << std::max(column.Natural, kNarrowest);
        total += widths.back();
    }
    if (columns.isEmpty() || available <= 0)
        return widths;
    // Room to spare goes to every column in proportion to its width.
    if (total <= available) {
        int used = 0;
        // Division rounds down, so the last column takes the remainder and the sum is exact: 30,
        // 30 and 40 in 155 become 46, 46 and 63. The product is taken in 64 bits so that it cannot
        // overflow an int.
        for (qsizetype i = 0; i < widths.size(); ++i) {
            const int width =
                i + 1 == widths.size() ? available - used : static_cast<int>(qint64{available} * widths[i] / total);
            used += width;
            widths[i] = width;
        }
        return widths;
    }
    // Short of room: each step takes from its columns, the widest first, down to a floor: they come down to a
    // common width, and those narrower than it keep theirs.
    qint64 missing = total - available;
    // Example: widths 100, 60 and 40 with floors of 20 and 51 pixels missing must come down to 149
    // in total. Level 55 would leave 150, so level 54 is taken, which leaves 148, and the odd
    // pixel goes to the first column: 55, 54, 40.
    const auto take = [&](const auto& inStep, const auto& floorOf) {
        if (missing <= 0)
            return;
        qint64 before = 0;
        qint64 spare = 0;
        int widest = 0;
        for (qsizetype i = 0; i < columns.size(); ++i)
            if (inStep(columns[i])) {
                before += widths[i];
                spare += std::max(widths[i] - floorOf(columns[i]), 0);
                widest = std::max(widest, widths[i]);
            }
        if (spare <= 0)
            return;
        const qint64 given = std::min(spare, missing);
        const qint64 target = before - given;
        // The total width of the step's columns if none were wider than the level, floors
        // respected. It never falls as the level rises, which the binary search relies on.
        const auto at = [&](int level) {
            qint64 sum = 0;
            for (qsizetype i = 0; i < columns.size(); ++i)
                if (inStep(columns[i]))
                    sum += std::max(floorOf(columns[i]), std::min(widths[i], level));
            return sum;
        };
        // The highest common width that takes enough.
        int low = 0;
        int high = widest;
        while (low < high) {
            // Rounded up, so that low = middle always makes progress; rounded down, low 54 and
            // high 55 would repeat forever.
            const int middle = low + (high - low + 1) / 2;
            if (at(middle) <= target)
                low = middle;
            else
                high = middle - 1;
        }
        // This is less than the number of columns cut to the level, since one level more would
        // have exceeded the target. One pixel each is therefore enough to use it up.
        qint64 left = target - at(low);
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (!inStep(columns[i]))
                continue;
            const int cut = std::max(floorOf(columns[i]), std::min(widths[i], low));
            // What the common width leaves over goes back a pixel a column.
            const int back = left > 0 && cut == low && widths[i] > low ? 1 : 0;
            left -= back;
            widths[i] = cut + back;
        }
        missing -= given;
    };
    // Only the three ranks above are ever asked for; a column with another rank would keep its
    // natural width.
    const auto ofRank = [](int rank) { return [rank](const FittedColumn& column) { return column.Rank == rank; }; };
    const auto least = [](const FittedColumn& column) { return std::min(column.Least, column.Natural); };
    // The smallest of the three, so a later step never has a higher floor than an earlier one. A
    // short caption of 46 pixels keeps 46 here, even if six letters would take 60.
    const auto last = [](const FittedColumn& column) { return std::min({column.Last, column.Least, column.Natural}); };
    // Each call does nothing once no pixels are missing, so a later step touches its columns only
    // when the earlier ones could not give enough.
    take(ofRank(kShortTexts), least);
    take(ofRank(kWholeValues), least);
    take(ofRank(kShortTexts), last);
    take(ofRank(kIdentities), least);
    take(ofRank(kIdentities), last);
    // The last resort. The result can still be wider than asked for: three columns in 20 pixels
    // end at 24.
    const auto narrowest = [](const FittedColumn&) { return kNarrowest; };
    take(ofRank(kShortTexts), narrowest);
    take(ofRank(kIdentities), narrowest);
    take(ofRank(kWholeValues), narrowest);
    return widths;
}
