#include "exchange/table_layout.h"
#include "tests/support/printers.h"

#include <gmock/gmock.h>

namespace {

TEST(TableLayout, ColumnsShareTheRoomSoThatNarrowOnesKeepTheirWidth)
{
    const struct {
        QList<double> wanted;
        double room;
        QList<double> expected;
    } cases[] = {
        {{10, 20, 30}, 100, {10, 20, 30}},     // all fit
        {{10, 200, 300}, 100, {10, 45, 45}},   // the wide ones share what the narrow one leaves
        {{1, 2, 300}, 100, {5, 5, 90}},        // none below the minimum
        {{50, 60, 70, 80}, 16, {4, 4, 4, 4}},  // not even the minimums fit: equal shares
        {{30, 40, 200, 250}, 200, {30, 40, 65, 65}},
    };
    for (const auto& [wanted, room, expected] : cases)
        EXPECT_EQ(FitColumnWidths(wanted, room, 5), expected) << wanted.size() << " columns in " << room;
    EXPECT_EQ(FillColumnWidths({10, 30}, 100), (QList<double>{25, 75}));
}

TEST(TableLayout, ColumnsKeepTheirLongestWordsWholeWhereTheRoomAllows)
{
    const struct {
        QList<double> wanted;
        QList<double> least;
        double room;
        QList<double> expected;
    } cases[] = {
        {{10, 20, 30}, {5, 10, 10}, 100, {10, 20, 30}},  // all lines fit
        // The words fit: the rest is shared by what each wants beyond its word; an unbroken value keeps its width.
        {{40, 60, 100}, {40, 10, 20}, 135, {40, 35, 60}},
        {{2, 200}, {1, 50}, 130, {5, 125}},     // none below the minimum
        {{100, 100}, {80, 60}, 100, {50, 50}},  // not even the words fit: shared as before
    };
    for (const auto& [wanted, least, room, expected] : cases)
        EXPECT_EQ(FitColumnWidths(wanted, least, room, 5), expected) << wanted.size() << " columns in " << room;
}

TEST(TableLayout, DocumentTextHasOneKindOfLineBreakAndNothingThatNoDocumentHolds)
{
    EXPECT_EQ(DocumentText(QString("a\r\nb\rc\nd\te\x01\x1f") + QChar(0xFFFE) + QChar(0xD800) + "f😀"),
              "a\nb\nc\nd\tef😀");
}

}  // namespace
