/*
 * Exercises a hashed set of 32-bit keys and a byte array that grows in blocks. Insert and Add
 * return 1 for a new key and 0 for one already held, and Count follows the new ones. The array's
 * capacity depends on its block size and on the sizes it has been through, so the steps of that
 * test build on one another.
 */
#include "imaging/byte_array.h"
#include "imaging/integer_set.h"

#include <gtest/gtest.h>

TEST(IntegerSet, KeepsEachKeyOnceWhateverItsBucket)
{
    THash1 set(13);
    EXPECT_EQ(set.BucketCount, 8192);
    int bucket = -1;
    EXPECT_EQ(set.Insert(5, &bucket), 1);
    EXPECT_EQ(bucket, 5);
    EXPECT_EQ(set.Add(5), 0);
    EXPECT_EQ(set.Count, 1);
    // 8197 is 8192 + 5, so with 8192 buckets both keys fall into bucket 5 and have to be told
    // apart by their full value.
    EXPECT_EQ(set.Insert(8197, &bucket), 1);  // the same bucket as 5
    EXPECT_EQ(bucket, 5);
    EXPECT_EQ(set.Add(0xFF000005u), 1);  // beyond 24 bits, same bucket again
    EXPECT_EQ(set.Add(0xFF000005u), 0);
    EXPECT_EQ(set.Add(0), 1);
    EXPECT_EQ(set.Add(0xFFFFFF), 1);
    EXPECT_EQ(set.Add(0xFFFFFFFFu), 1);
    EXPECT_EQ(set.Count, 6);

    THash1 colours(13);
    for (uint32_t key = 0; key < (1u << 24); key += 7)
        colours.Add(key);
    for (uint32_t key = 0; key < (1u << 24); key += 14)
        EXPECT_EQ(colours.Add(key), 0) << key;
    // Multiples of 7 from 0 up, rounded up: 16777222 / 7 = 2396746. The second pass adds multiples
    // of 14, which are all in the set already, so the count stays.
    EXPECT_EQ(colours.Count, ((1 << 24) + 6) / 7);
}

TEST(ByteArray, CapacityFollowsTheBlockRule)
{
    TPVByteArray bytes(16);
    EXPECT_EQ(bytes.Capacity, 16);
    const uint8_t* first = bytes.Data();
    for (int i = 0; i < 16; ++i)
        bytes.AddByte(static_cast<uint8_t>(i));
    EXPECT_EQ(bytes.Data(), first);
    EXPECT_EQ(bytes.Capacity, 16);
    bytes.AddByte(16);
    // Growth goes to the size needed plus one block: 17 + 16 = 33.
    EXPECT_EQ(bytes.Capacity, 33);
    EXPECT_EQ(bytes.Size, 17);
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(bytes.Data()[i], i);
    bytes.SetSize(30);
    bytes.SetSize(17);  // not more than a block below the capacity
    EXPECT_EQ(bytes.Capacity, 33);
    bytes.SetSize(0);
    EXPECT_EQ(bytes.Capacity, 16);
    EXPECT_EQ(bytes.Size, 0);

    // Many appends keep every byte.
    for (int i = 0; i < 100000; ++i)
        bytes.AddByte(static_cast<uint8_t>(i * 7));
    EXPECT_EQ(bytes.Size, 100000);
    for (int i = 0; i < 100000; i += 997)
        ASSERT_EQ(bytes.Data()[i], static_cast<uint8_t>(i * 7));
}

TEST(ByteArray, AppendsWhatTheStreamDelivers)
{
    const char source[] = "0123456789";
    TPVMemStream stream(source, 10);
    TPVByteArray bytes(4);
    bytes.AddByte('>');
    EXPECT_EQ(bytes.AppendFromStream(stream, 6), 6);
    // Six of the ten bytes are gone, so four are left; the size grows by what was delivered, not
    // by what was asked for.
    EXPECT_EQ(bytes.AppendFromStream(stream, 100), 4);
    EXPECT_EQ(bytes.Size, 11);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes.Data()), bytes.Size), ">0123456789");
    EXPECT_EQ(bytes.AppendFromStream(stream, 5), 0);
    EXPECT_EQ(bytes.Size, 11);
}
