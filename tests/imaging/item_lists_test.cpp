/*
 * Covers lists of doubles, integers and fixed-size records, which share the same counting, growth
 * and deletion rules. Adding or setting a count moves Count and, when needed, Capacity, and marks
 * the change in bit 0 of Changed. Assign and Clear also deal with the Extra values kept beside the
 * items.
 */
#include "imaging/item_lists.h"

#include <gtest/gtest.h>

TEST(ItemLists, GrowToTwiceTheirCapacityOrTheCountAskedFor)
{
    TPVDoubleList list;
    EXPECT_EQ(list.ItemSize, 8);
    list.SetCount(3);
    EXPECT_EQ(list.Capacity, 3);
    EXPECT_EQ(list.Changed & 1, 1);
    // The fourth item does not fit the capacity of 3, which doubles to 6. The later count of 20 is
    // more than twice 6, so the capacity becomes exactly 20.
    list.AddValue(2.5);
    EXPECT_EQ(list.Capacity, 6);
    EXPECT_EQ(list.Count, 4);
    EXPECT_EQ(list.GetValue(3), 2.5);
    list.SetCount(20);
    EXPECT_EQ(list.Capacity, 20);
    EXPECT_EQ(list.GetValue(3), 2.5);  // kept across the move
    list.SetCount(2);
    EXPECT_EQ(list.Count, 2);
    EXPECT_EQ(list.Capacity, 20);
}

TEST(ItemLists, DeleteKeepsTheOthersInOrderAndIgnoresAnIndexOutside)
{
    TPVIntegerList list;
    for (int value : {10, 20, 30, 40})
        list.AddValue(value);
    // Clearing the flags first lets the test see that the two deletions outside the range do not
    // set them.
    list.Changed = 0;
    list.Delete(list.Count);
    list.Delete(-1);
    EXPECT_EQ(list.Count, 4);
    EXPECT_EQ(list.Changed, 0);
    list.Delete(1);
    ASSERT_EQ(list.Count, 3);
    EXPECT_EQ(list.Capacity, 3);
    EXPECT_EQ(list.GetValue(0), 10);
    EXPECT_EQ(list.GetValue(1), 30);
    EXPECT_EQ(list.GetValue(2), 40);
    EXPECT_EQ(list.Changed & 1, 1);
    list.Delete(0), list.Delete(0), list.Delete(0);
    EXPECT_EQ(list.Count, 0);
    // Deleting the last item also gives up the storage, so Data must not be used on an emptied
    // list.
    EXPECT_EQ(list.Data, nullptr);
}

TEST(ItemLists, AssignCopiesItemsFlagsAndExtrasAndLeavesNoSpareRoom)
{
    // One source is shorter and one longer than the target's five items. Nine appends bring the
    // source's capacity to 16 by doubling, yet the target must end with 9.
    for (int sourceCount : {1, 9}) {
        TPVIntegerList source;
        for (int i = 0; i < sourceCount; ++i)
            source.AddValue(i * 7);
        source.Extra[2] = 42;
        TPVIntegerList target;
        for (int i = 0; i < 5; ++i)
            target.AddValue(-1);
        target.Assign(&source);
        EXPECT_EQ(target.Count, sourceCount);
        EXPECT_EQ(target.Capacity, sourceCount);
        EXPECT_EQ(target.Changed, source.Changed);
        EXPECT_EQ(target.Extra[2], 42);
        target.AddValue(99);
        EXPECT_EQ(target.Capacity, 2 * sourceCount);
        EXPECT_EQ(target.GetValue(sourceCount - 1), (sourceCount - 1) * 7);
        EXPECT_EQ(target.GetValue(sourceCount), 99);
        target.Assign(nullptr);
        // Assigning nullptr changes nothing: the appended item is still counted.
        EXPECT_EQ(target.Count, sourceCount + 1);
    }

    TPVDoubleList doubles;
    doubles.AddValue(1);
    doubles.Extra[0] = 3.5;
    doubles.Clear();
    EXPECT_EQ(doubles.Count, 0);
    EXPECT_EQ(doubles.Changed, 0);
    EXPECT_EQ(doubles.Extra[0], 0);
    EXPECT_EQ(doubles.ItemSize, 8);
}

TEST(ItemLists, RecordListsCarryRecordsOfTheirOwnSize)
{
    struct TWork {
        qint32 Start;
        qint16 Weight;
        char Mark;
    };
    TPVRecordList list(sizeof(TWork));
    for (int i = 0; i < 100; ++i) {
        const TWork work{i, static_cast<qint16>(-i), static_cast<char>('a' + i % 26)};
        EXPECT_EQ(list.Add(&work), i);
    }
    const auto* work = static_cast<const TWork*>(list.GetItem(57));
    EXPECT_EQ(work->Start, 57);
    EXPECT_EQ(work->Weight, -57);
    // 57 % 26 is 5, and the fifth letter after 'a' is 'f'.
    EXPECT_EQ(work->Mark, 'f');
}
