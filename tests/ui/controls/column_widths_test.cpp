#include "ui/controls/column_widths.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

constexpr int kShort = 0;
constexpr int kIdentity = 1;
constexpr int kWhole = 2;

TEST(ColumnWidths, AGridShortOfRoomTakesFromShortTextsThenNamesAndKeepsDatesWhole)
{
    // A city, an address and a date: natural, least and last widths, and their rank.
    const QList<FittedColumn> columns = {{.Natural = 200, .Least = 100, .Last = 40, .Rank = kShort},
                                         {.Natural = 300, .Least = 200, .Last = 100, .Rank = kIdentity},
                                         {.Natural = 120, .Least = 90, .Last = 90, .Rank = kWhole}};
    const struct {
        int available;
        QList<int> widths;
    } steps[] = {
        {1240, {400, 600, 240}},  // room to spare, in proportion
        {620, {200, 300, 120}},   // exactly the natural widths
        {520, {100, 300, 120}},   // the city gives down to its least first
        {490, {100, 300, 90}},    // then a long caption over the date
        {430, {40, 300, 90}},     // then the city down to its last letters
        {330, {40, 200, 90}},     // only then the address, down to its least
        {230, {40, 100, 90}},     // and to its last
        {200, {10, 100, 90}},     // then everything but the date down to the narrowest
        {100, {8, 8, 84}},        // and at last the date too
    };
    for (const auto& [available, widths] : steps) {
        const QList<int> fitted = FitColumnWidths(columns, available);
        EXPECT_EQ(fitted, widths) << available;
    }
}

TEST(ColumnWidths, TheWidestOfAKindGiveFirstAndTheNarrowKeepTheirWidth)
{
    // A city, a company and a list of groups, all short texts.
    const QList<FittedColumn> columns = {{.Natural = 80, .Least = 30, .Last = 30, .Rank = kShort},
                                         {.Natural = 140, .Least = 30, .Last = 30, .Rank = kShort},
                                         {.Natural = 200, .Least = 30, .Last = 30, .Rank = kShort}};
    EXPECT_EQ(FitColumnWidths(columns, 360), (QList<int>{80, 140, 140}));
    EXPECT_EQ(FitColumnWidths(columns, 281), (QList<int>{80, 101, 100}));
    EXPECT_EQ(FitColumnWidths(columns, 180), (QList<int>{60, 60, 60}));
}

TEST(ColumnWidths, WidthsFollowTheFont)
{
    QFont small = QApplication::font();
    small.setPointSizeF(8);
    QFont large = small;
    large.setPointSizeF(16);
    for (const ColumnContent content : {ColumnContent::Address, ColumnContent::Name, ColumnContent::Date,
                                        ColumnContent::DateTime, ColumnContent::Count, ColumnContent::ShortText}) {
        const ContentWidths atSmall = ColumnContentWidths(content, QFontMetrics(small), "Caption");
        const ContentWidths atLarge = ColumnContentWidths(content, QFontMetrics(large), "Caption");
        EXPECT_GT(atLarge.Natural, atSmall.Natural * 3 / 2) << static_cast<int>(content);
        EXPECT_GT(atLarge.Least, atSmall.Least * 3 / 2) << static_cast<int>(content);
        EXPECT_LE(atSmall.Least, atSmall.Natural) << static_cast<int>(content);
        EXPECT_LE(atSmall.Last, atSmall.Least) << static_cast<int>(content);
    }
    // A long caption stays readable over an address, and may be cut over a count.
    const QFontMetrics metrics(small);
    const QString caption = "Number of Messages Returned as Undeliverable";
    EXPECT_GE(ColumnContentWidths(ColumnContent::Address, metrics, caption).Natural,
              metrics.horizontalAdvance(caption));
    EXPECT_LT(ColumnContentWidths(ColumnContent::Count, metrics, caption).Natural, metrics.horizontalAdvance(caption));
}

}  // namespace
