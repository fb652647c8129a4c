/*
 * Exercises a list that packs pictures into one store, in memory or in a file, and holds a limited
 * number of copies at hand. Pictures built from a seed are added, then read back through a lent
 * bitmap or an address in place; a loan is given back with a flag telling whether the bitmap was
 * changed. The expected numbers pin down where pictures lie, how freed regions are reused and how
 * a saved block is laid out. An entry pointer is not used again once its entry is deleted or
 * replaced by a load.
 */
#include "imaging/bit_helpers.h"
#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/stream.h"
#include "imaging/virtual_image_list.h"
#include "tests/imaging/support/library_context_test.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// A picture whose every row byte, padding included, depends on the seed, with a palette for pv8p and, when asked, an
// alpha channel that is not fully opaque.
std::unique_ptr<TPVBitmap> Picture(int width, int height, TPVPixelFormat format, int seed, bool alpha = false)
{
    auto picture = std::make_unique<TPVBitmap>(width, height, format);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture->Scanline(y);
        // The loop runs to the row length, not the width, because SamePicture compares whole rows.
        // The cast wraps at 256: x = 40, y = 0 and seed 1 give 281, stored as 25.
        for (int x = 0; x < picture->GetRowLen(); ++x)
            row[x] = static_cast<std::uint8_t>(x * 7 + y * 13 + seed);
    }
    // 65793 is 0x010101, so colour i holds i in its three low bytes before the seed is added:
    // colour 2 with seed 1 is 0x020203.
    if (format == pv8p)
        for (int i = 0; i < 256; ++i)
            picture->SetPaletteColor(i, static_cast<std::uint32_t>(i * 65793 + seed));
    if (alpha) {
        TPVBitmap* channel = picture->GetAlphaChannel();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                channel->SetPixel8(x, y, static_cast<std::uint8_t>(x + y + seed));
        channel->Full = false;
    }
    return picture;
}

::testing::AssertionResult SamePicture(TPVBitmap& expected, TPVBitmap* actual)
{
    if (!actual)
        return ::testing::AssertionFailure() << "no picture";
    // Size and format are checked first, because the comparison below reads the expected row
    // length from both pictures and stays in bounds only if they agree.
    if (actual->GetWidth() != expected.GetWidth() || actual->GetHeight() != expected.GetHeight() ||
        actual->GetPixelFormat() != expected.GetPixelFormat())
        return ::testing::AssertionFailure() << "size or format differs";
    for (int y = 0; y < expected.GetHeight(); ++y)
        if (std::memcmp(expected.Scanline(y), actual->Scanline(y), static_cast<std::size_t>(expected.GetRowLen())) != 0)
            return ::testing::AssertionFailure() << "row " << y << " differs";
    if (expected.GetPixelFormat() == pv8p && std::memcmp(expected.GetPalette(), actual->GetPalette(), 768) != 0)
        return ::testing::AssertionFailure() << "palette differs";
    if (expected.HasAlphaChannel() != actual->HasAlphaChannel())
        return ::testing::AssertionFailure() << "alpha channel present in only one";
    if (expected.HasAlphaChannel())
        for (int y = 0; y < expected.GetHeight(); ++y)
            for (int x = 0; x < expected.GetWidth(); ++x)
                if (expected.AlphaChannel->GetPixel8(x, y) != actual->AlphaChannel->GetPixel8(x, y))
                    return ::testing::AssertionFailure() << "alpha " << x << "," << y << " differs";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult HoldsPicture(TPVVirtualImageList& list, TPVImageListEntry* entry, TPVBitmap& expected)
{
    // The loan is given back whether or not the pictures match, so a failed check leaves no loan
    // open. The flag false means that there is no change to store.
    TPVBitmap* lent = list.GetBitmap(entry);
    auto result = SamePicture(expected, lent);
    list.ReleaseBitmap(lent, false);
    return result;
}

// A fatal assertion needs a function without a return value, hence EXPECT; after a failure the
// caller still gets the bytes written so far.
QByteArray Saved(TPVVirtualImageList& list)
{
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    TPVDeviceStream stream(device);
    EXPECT_TRUE(list.SaveToStream(stream));
    return bytes;
}

bool Load(TPVVirtualImageList& list, const QByteArray& block)
{
    TPVMemStream stream(block.constData(), block.size());
    return list.LoadFromStream(stream);
}

// The library's temporary files go to a folder of the test's own.
class VirtualImageListTest : public LibraryContextTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Settings().TemporaryFolder = folder.path() + "/";
    }

    QTemporaryDir folder;
};

}  // namespace

TEST_F(VirtualImageListTest, AnEntryTakesRowsPaletteAndAlpha)
{
    // Rows are padded to four bytes: 100 pixels of 24 bits take 300 bytes, and 50 rows 15,000.
    // Alpha adds a flag byte and 100 × 50 values, giving 20,001. The palette picture has 5,000
    // bytes of rows and 768 of palette. Thirteen one-bit pixels fill 2 bytes, padded to 4, so
    // three rows take 12.
    const struct {
        int width, height;
        TPVPixelFormat format;
        bool alpha;
        std::int64_t size;
    } cases[] = {
        {100, 50, pv24RGB, false, 15'000}, {100, 50, pv24RGB, true, 20'001}, {100, 50, pv8p, false, 5'768},
        {13, 3, pv1g, false, 12},          {0, 50, pv24RGB, false, 0},       {10, 0, pv8g, false, 0},
    };
    TPVVirtualImageList list("ILIST", false);
    for (const auto& [width, height, format, alpha, size] : cases) {
        auto picture = Picture(width, height, format, 1, alpha);
        TPVImageListEntry* entry = list.AddBitmap(*picture);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->Size, size) << width << "x" << height << " format " << int{format};
        EXPECT_EQ(TPVVirtualImageList::DataSize(width, height, PixelFormatBits(format), format, alpha), size);
        EXPECT_EQ(list.GetOriginalWidth(entry), picture->GetWidth());
    }
}

TEST_F(VirtualImageListTest, KeepsTheMostRecentlyUsedInMemoryAndWritesTheOthersBack)
{
    for (const bool useFile : {true, false}) {
        TPVVirtualImageList list("ILIST", useFile);
        std::vector<std::unique_ptr<TPVBitmap>> pictures;
        std::vector<TPVImageListEntry*> entries;
        // Twelve pictures are one more than the list keeps in memory by default, so adding the
        // last pushes out entry 0, the one unused for longest.
        for (int i = 0; i < 12; ++i) {
            pictures.push_back(Picture(100, 50, pv24RGB, i));
            entries.push_back(list.AddBitmap(*pictures.back()));
        }
        EXPECT_EQ(list.MappedCount(), 11);
        EXPECT_FALSE(list.IsMapped(entries[0]));
        EXPECT_TRUE(list.IsMapped(entries[1]));

        // Reading the first again releases the least recently used of the others.
        ASSERT_NE(list.GetImageBits(entries[0]), nullptr);
        // Entry 0 has just been used, which leaves entry 1 as the oldest; one copy goes for the
        // one that comes in, so the count stays at 11.
        EXPECT_TRUE(list.IsMapped(entries[0]));
        EXPECT_FALSE(list.IsMapped(entries[1]));
        EXPECT_EQ(list.MappedCount(), 11);

        // Some of these pictures have left memory by now, so a copy dropped without being written
        // to the store would show here as a differing row.
        for (int i = 0; i < 12; ++i)
            EXPECT_TRUE(HoldsPicture(list, entries[i], *pictures[i])) << i << (useFile ? " in a file" : " in memory");
        EXPECT_EQ(list.MappedCount(), 11);
    }
    EXPECT_TRUE(QDir(folder.path()).isEmpty()) << "the store's file has no name";
}

TEST_F(VirtualImageListTest, LendsPicturesBackAsTheyWereStored)
{
    TPVVirtualImageList list("ILIST", false);
    // A cache size of 0 asks the list to keep no spare copies, so that lending leans on the bytes
    // in the store.
    list.SetCacheSize(0);
    const struct {
        int width, height;
        TPVPixelFormat format;
        bool alpha;
    } cases[] = {{100, 50, pv24RGB, false}, {37, 5, pv8p, false}, {13, 3, pv1g, false},
                 {9, 4, pv8g, true},        {5, 5, pv16g, false}, {3, 2, pv32RGB, true}};
    std::vector<std::unique_ptr<TPVBitmap>> pictures;
    std::vector<TPVImageListEntry*> entries;
    for (const auto& [width, height, format, alpha] : cases) {
        pictures.push_back(Picture(width, height, format, 3, alpha));
        entries.push_back(list.AddBitmap(*pictures.back()));
    }
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_TRUE(HoldsPicture(list, entries[i], *pictures[i])) << "picture " << i;

    // The bytes in place: rows bottom row first, then the palette, then the alpha rows.
    std::uint8_t* bits = list.GetImageBits(entries[0]);
    ASSERT_NE(bits, nullptr);
    // Scanline 49, the bottom row, lies at offset 0, and scanline 0 at 49 × 300 = 14,700. Both
    // checks come before the next call on the list, because the address is good only until this
    // thread calls again.
    EXPECT_EQ(std::memcmp(bits, pictures[0]->Scanline(49), 300), 0);
    EXPECT_EQ(std::memcmp(bits + 49 * 300, pictures[0]->Scanline(0), 300), 0);
    EXPECT_EQ(list.GetImagePalette(entries[0]), nullptr) << "not a palette picture";
    EXPECT_EQ(list.GetImageAlphaBits(entries[0]), nullptr);
    TPVRGB* palette = list.GetImagePalette(entries[1]);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(std::memcmp(palette, pictures[1]->GetPalette(), 768), 0);
    std::uint8_t* alpha = list.GetImageAlphaBits(entries[3]);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha[0], pictures[3]->AlphaChannel->GetPixel8(0, 3));

    // A fully opaque alpha channel does not come back.
    auto opaque = Picture(4, 4, pv24RGB, 0);
    opaque->GetAlphaChannel()->Full = true;
    TPVImageListEntry* entry = list.AddBitmap(*opaque);
    // Four rows of 12 bytes, the flag byte and 4 × 4 alpha values: the opaque channel still takes
    // its space, although neither way of reading gives it back.
    EXPECT_EQ(entry->Size, 48 + 1 + 16);
    EXPECT_EQ(list.GetImageAlphaBits(entry), nullptr);
    TPVBitmap* lent = list.GetBitmap(entry);
    ASSERT_NE(lent, nullptr);
    EXPECT_FALSE(lent->HasAlphaChannel());
    list.ReleaseBitmap(lent, false);
}

TEST_F(VirtualImageListTest, PicturesWithoutBytesNeverComeIntoMemory)
{
    TPVVirtualImageList list("ILIST", false);
    auto before = Picture(10, 10, pv8g, 1);
    auto empty = Picture(0, 7, pv24RGB, 0);
    auto after = Picture(10, 10, pv8g, 2);
    TPVImageListEntry* first = list.AddBitmap(*before);
    const std::int64_t endPos = list.EndPos();
    TPVImageListEntry* none = list.AddBitmap(*empty);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(list.EndPos(), endPos);
    TPVImageListEntry* last = list.AddBitmap(*after);
    EXPECT_EQ(list.GetBitmap(none), nullptr);
    EXPECT_EQ(list.GetImageBits(none), nullptr);
    EXPECT_FALSE(list.IsMapped(none));

    // Such an entry adds no bytes to a saved block, and the others load back whole.
    const QByteArray block = Saved(list);
    // A 4-byte length, the 16-byte tag, a version byte and a 4-byte count make 25. Three records
    // of 56 and two pictures of 10 rows × 12 bytes bring the block to 433; the empty entry has a
    // record but no data.
    EXPECT_EQ(block.size(), 4 + 16 + 1 + 4 + 3 * 56 + 2 * 120);
    TPVVirtualImageList loaded("ILIST", false);
    ASSERT_TRUE(Load(loaded, block));
    ASSERT_EQ(loaded.Count(), 3);
    EXPECT_TRUE(HoldsPicture(loaded, loaded.GetEntry(0), *before));
    EXPECT_EQ(loaded.GetEntry(1)->Size, 0);
    EXPECT_EQ(loaded.GetImagePixelFormat(loaded.GetEntry(1)), pv24RGB);
    EXPECT_TRUE(HoldsPicture(loaded, loaded.GetEntry(2), *after));
    // The last 240 bytes are the data of the two pictures; the records before them are left out of
    // the comparison.
    EXPECT_EQ(Saved(loaded).right(240), block.right(240));
    (void)first;
    (void)last;
}

TEST_F(VirtualImageListTest, DeletedRegionsAreReusedFirstFit)
{
    TPVVirtualImageList list("ILIST", false);
    auto a = Picture(100, 10, pv8g, 1);  // 1,000 bytes
    auto b = Picture(100, 20, pv8g, 2);  // 2,000 bytes
    // The three pictures lie at 0, 1000 and 3000, and the end is at 4000.
    TPVImageListEntry* first = list.AddBitmap(*a);
    TPVImageListEntry* second = list.AddBitmap(*b);
    list.AddBitmap(*a);
    const std::int64_t endPos = list.EndPos();

    // This frees 1000 to 3000. The next picture fills those 2,000 bytes exactly, so no remainder
    // stays free and the end does not move.
    list.DeleteImage(second);
    ASSERT_EQ(list.FreeBlocks().size(), 1u);
    TPVImageListEntry* same = list.AddBitmap(*b);
    EXPECT_EQ(same->Position, 1000);
    EXPECT_TRUE(list.FreeBlocks().empty());
    EXPECT_EQ(list.EndPos(), endPos);

    // A smaller picture takes the start of the region; the rest stays free. Neighbours given up in order join.
    list.DeleteImage(same);
    TPVImageListEntry* small = list.AddBitmap(*a);
    EXPECT_EQ(small->Position, 1000);
    ASSERT_EQ(list.FreeBlocks().size(), 1u);
    EXPECT_EQ(list.FreeBlocks()[0].Position, 2000);
    EXPECT_EQ(list.FreeBlocks()[0].Size, 1000);
    // Bytes 0 to 1000 do not touch the free region at 2000, as the small picture lies between
    // them, so a second region is listed behind it.
    list.DeleteImage(first);
    ASSERT_EQ(list.FreeBlocks().size(), 2u);
    // The bytes from 1000 to 2000 touch both free regions but join just the one given up last,
    // making 0 to 2000. The region at 2000 stays separate and first in the list, since regions are
    // kept in the order they were given up, not by position.
    list.DeleteImage(small);
    ASSERT_EQ(list.FreeBlocks().size(), 2u) << "joined to the region given up just before, which it follows";
    EXPECT_EQ(list.FreeBlocks()[1].Position, 0);
    EXPECT_EQ(list.FreeBlocks()[1].Size, 2000);
    // The region at 2000 comes first in the list but has 1,000 bytes, too few for this picture, so
    // the one at 0 is taken.
    TPVImageListEntry* big = list.AddBitmap(*b);
    EXPECT_EQ(big->Position, 0) << "the first region in order that fits";
    ASSERT_EQ(list.FreeBlocks().size(), 1u);
    EXPECT_EQ(list.FreeBlocks()[0].Position, 2000);
    list.AddBitmap(*a);
    EXPECT_TRUE(list.FreeBlocks().empty());
    EXPECT_EQ(list.EndPos(), endPos);
    // Deleting moves later entries up and adding appends, so the picture added third at the start
    // is now at index 0 and this one follows it.
    EXPECT_EQ(list.IndexOfEntry(big), 1);
    TPVImageListEntry stranger;
    EXPECT_EQ(list.IndexOfEntry(&stranger), -1);
    EXPECT_THROW(list.DeleteImage(&stranger), std::out_of_range);
}

TEST_F(VirtualImageListTest, TheStoreGrowsWithTheLargestRecentPicturesAndShrinksWhenEmpty)
{
    TPVVirtualImageList list("ILIST", false);
    EXPECT_EQ(list.StoreSize(), 262'144);
    auto large = Picture(300'000, 1, pv8g, 0);
    auto larger = Picture(400'000, 1, pv8g, 0);
    TPVImageListEntry* first = list.AddBitmap(*large);
    // The first picture does not fit into 262,144 bytes, so the store grows by a step of 300,000
    // to 562,144.
    EXPECT_EQ(list.GrowStep(), 300'000);
    EXPECT_EQ(list.StoreSize(), 562'144);
    TPVImageListEntry* second = list.AddBitmap(*larger);
    // The step is now the sum of both sizes. The second picture would end at 700,000, past the end
    // of the store, which therefore grows by 700,000 to 1,262,144.
    EXPECT_EQ(list.GrowStep(), 700'000);
    EXPECT_EQ(list.StoreSize(), 1'262'144);
    EXPECT_TRUE(list.IsMapped(first)) << "growing the store keeps the copies in memory";
    EXPECT_TRUE(HoldsPicture(list, first, *large));

    list.DeleteImage(first);
    list.DeleteImage(second);
    // With the last entry gone the store falls back to one growth step, not to its starting size,
    // and the free regions go because the end returns to 0.
    EXPECT_EQ(list.StoreSize(), 700'000);
    EXPECT_EQ(list.EndPos(), 0);
    EXPECT_TRUE(list.FreeBlocks().empty());
}

TEST_F(VirtualImageListTest, LoansAreCountedAndOutliveTheirEntry)
{
    TPVVirtualImageList list("ILIST", false);
    auto picture = Picture(20, 10, pv24RGB, 4);
    TPVImageListEntry* entry = list.AddBitmap(*picture);
    TPVBitmap* lent = list.GetBitmap(entry);
    // A second request for an entry on loan returns the same bitmap and counts one more loan, so
    // it takes two releases before the entry is no longer marked as lent.
    EXPECT_EQ(list.GetBitmap(entry), lent);
    EXPECT_TRUE(entry->Loaned);
    list.ReleaseBitmap(lent, false);
    EXPECT_TRUE(entry->Loaned);
    list.ReleaseBitmap(lent, false);
    EXPECT_FALSE(entry->Loaned);
    list.ReleaseBitmap(lent, false);  // no longer lent: nothing

    // A bitmap lent for a deleted entry lives until it is given back.
    lent = list.GetBitmap(entry);
    list.DeleteImage(entry);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(SamePicture(*picture, lent));
    // Given back as changed although its entry is gone: the call has nowhere to store the picture
    // and must cope with that.
    list.ReleaseBitmap(lent, true);

    // So does one lent before the list is loaded anew.
    TPVImageListEntry* again = list.AddBitmap(*picture);
    lent = list.GetBitmap(again);
    TPVVirtualImageList other("ILIST", false);
    auto replacement = Picture(5, 5, pv8g, 1);
    other.AddBitmap(*replacement);
    ASSERT_TRUE(Load(list, Saved(other)));
    EXPECT_TRUE(SamePicture(*picture, lent));
    list.ReleaseBitmap(lent, true);
    // The bitmap above was given back as changed; had it been written into the store, the newly
    // loaded picture would no longer match.
    EXPECT_TRUE(HoldsPicture(list, list.GetEntry(0), *replacement));
}

TEST_F(VirtualImageListTest, AChangedPictureIsStoredBackInPlaceOrInANewRegion)
{
    TPVVirtualImageList list("ILIST", false);
    auto picture = Picture(20, 10, pv24RGB, 4);
    TPVImageListEntry* entry = list.AddBitmap(*picture);
    // This picture lies directly behind the first, at 600, so the first cannot grow where it is.
    auto next = Picture(20, 10, pv24RGB, 5);
    list.AddBitmap(*next);

    TPVBitmap* lent = list.GetBitmap(entry);
    lent->SetPixel24(3, 3, 0x123456);
    list.ReleaseBitmap(lent, true);
    EXPECT_EQ(entry->Position, 0);
    picture->SetPixel24(3, 3, 0x123456);
    EXPECT_TRUE(HoldsPicture(list, entry, *picture));

    const std::int64_t endPos = list.EndPos();
    lent = list.GetBitmap(entry);
    // Rows grow from 60 bytes to 90, padded to 92, so ten of them need 920 bytes where 600 were.
    // The picture has to move to the end of the store, at 1200.
    lent->SetWidth(30);
    EXPECT_EQ(list.GetImageWidth(entry), 30) << "the lent bitmap answers while lent";
    list.ReleaseBitmap(lent, true);
    EXPECT_EQ(entry->Position, endPos);
    EXPECT_EQ(entry->Width, 30);
    EXPECT_EQ(list.GetOriginalWidth(entry), 30);
    EXPECT_TRUE(list.FreeBlocks().empty()) << "the old region is not reused";
    picture->SetWidth(30);
    EXPECT_TRUE(HoldsPicture(list, entry, *picture));
}

TEST_F(VirtualImageListTest, ASavedBlockLoadsBackIntoAnotherList)
{
    TPVVirtualImageList list("ICACHE", true);
    std::vector<std::unique_ptr<TPVBitmap>> pictures;
    for (int i = 0; i < 14; ++i) {
        pictures.push_back(Picture(30 + i, 20, i % 2 ? pv8p : pv24RGB, i, i % 3 == 0));
        TPVImageListEntry* entry = list.AddBitmap(*pictures.back());
        list.SetOriginalWidth(entry, 1000 + i);
        list.SetOriginalHeight(entry, 2000 + i);
    }
    // This leaves a gap in the middle of the store; the expected pictures are kept in step with
    // the entries.
    list.DeleteImage(list.GetEntry(5));
    pictures.erase(pictures.begin() + 5);
    const QByteArray block = Saved(list);
    // The tag's length, 16, comes first with its low byte leading, then the tag and version 1. The
    // size 21 is given because the literal contains zero bytes.
    EXPECT_EQ(block.left(21), QByteArray("\x10\0\0\0VIRTUALIMAGELIST\x01", 21));

    TPVVirtualImageList loaded("ICACHE", false);
    ASSERT_TRUE(Load(loaded, block));
    ASSERT_EQ(loaded.Count(), 13);
    std::int64_t position = 0;
    // The gap is not saved, so an entry starts where the one before it ends. From index 5 on,
    // entry i was picture i + 1: entry 5 expects an original width of 1006.
    for (int i = 0; i < 13; ++i) {
        TPVImageListEntry* entry = loaded.GetEntry(i);
        EXPECT_EQ(entry->Position, position) << "packed in order";
        position += entry->Size;
        EXPECT_EQ(loaded.GetOriginalWidth(entry), 1000 + i + (i >= 5));
        EXPECT_EQ(loaded.GetOriginalHeight(entry), 2000 + i + (i >= 5));
        EXPECT_TRUE(HoldsPicture(loaded, entry, *pictures[i])) << i;
    }
    EXPECT_EQ(loaded.EndPos(), position);

    // Another tag is refused; a block of no entries is read and changes nothing.
    QByteArray wrongTag = block;
    wrongTag[4] = 'W';
    EXPECT_FALSE(Load(loaded, wrongTag));
    TPVVirtualImageList empty("ILIST", false);
    EXPECT_TRUE(Load(loaded, Saved(empty)));
    EXPECT_EQ(loaded.Count(), 13);
}

TEST_F(VirtualImageListTest, DamagedBlocksAreRefusedWithTheListUnchanged)
{
    TPVVirtualImageList source("ILIST", false);
    auto a = Picture(10, 4, pv24RGB, 1);
    auto b = Picture(7, 3, pv8p, 2, true);
    source.AddBitmap(*a);
    source.AddBitmap(*b);
    const QByteArray block = Saved(source);
    // The count follows the 4-byte length, the 16-byte tag and the version byte at 20. The records
    // of 56 bytes start behind it, at 25 and 81.
    constexpr int kCount = 21;
    constexpr int kFirst = 25;
    constexpr int kSecond = kFirst + 56;
    // Writes the low byte first, into a copy of the block, so that calls can be nested and the
    // good block stays whole for the next case.
    auto put32 = [](QByteArray bytes, int at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(value >> (8 * i));
        return bytes;
    };
    auto put8 = [](QByteArray bytes, int at, int value) {
        bytes[at] = static_cast<char>(value);
        return bytes;
    };
    // Within a record the size is 64 bits wide at offset 8, low half first; the alpha flag is at
    // 32, the width at 36, the height at 40, the depth at 44 and the format at 48.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"another version", put8(block, 20, 2)},
        {"a negative count", put32(block, kCount, 0xFFFFFFFF)},
        {"more entries than records", put32(block, kCount, 3)},
        {"a count beyond the stream", put32(block, kCount, 0x7FFFFFFF)},
        {"a size smaller than the picture", put32(block, kFirst + 8, 119)},
        {"a size larger than the picture", put32(block, kFirst + 8, 121)},
        {"a size beyond 32 bits", put32(block, kFirst + 12, 1)},
        {"a wider picture", put32(block, kFirst + 36, 11)},
        {"a negative width", put32(block, kFirst + 36, 0xFFFFFFFF)},
        {"a huge height", put32(block, kSecond + 40, 0x7FFFFFFF)},
        {"a picture too large to have a size, and a size of -1",
         put32(put32(put32(put32(put32(put32(block, kSecond + 36, 0x7FFFFFFF), kSecond + 40, 0x7FFFFFFF), kSecond + 44,
                                 48),
                           kSecond + 48, pvRGB48),
                     kSecond + 8, 0xFFFFFFFF),
               kSecond + 12, 0xFFFFFFFF)},
        {"a size of -1 for a picture too large to have one",
         put32(put32(put32(put32(put32(block, kSecond + 36, 0x7FFFFFFF), kSecond + 40, 0x7FFFFFFF), kSecond + 44, 48),
                     kSecond + 48, pvRGB48),
               kSecond + 8, 0xFFFFFFFF) +
             QByteArray()},
        {"a depth that is not the format's", put32(block, kFirst + 44, 32)},
        {"a palette picture of no depth", put32(put32(block, kSecond + 44, 0), kSecond + 8, 768 + 1 + 24)},
        {"an unknown format", put8(block, kFirst + 48, 11)},
        {"an alpha flag of 2", put8(block, kSecond + 32, 2)},
        {"the palette picture as grey", put8(block, kSecond + 48, 3)},
        {"data cut short", block.left(block.size() - 1)},
        {"records cut short", block.left(kSecond + 10)},
    };
    for (const auto& [what, bytes] : cases) {
        // A new list for each case, already holding a picture, because a refused load must leave
        // the same entry at the same address with its bytes intact.
        TPVVirtualImageList list("ILIST", false);
        auto kept = Picture(5, 5, pv8g, 9);
        TPVImageListEntry* entry = list.AddBitmap(*kept);
        EXPECT_FALSE(Load(list, bytes)) << what;
        ASSERT_EQ(list.Count(), 1) << what;
        EXPECT_EQ(list.GetEntry(0), entry);
        EXPECT_TRUE(HoldsPicture(list, entry, *kept)) << what;
    }

    // A stream that cannot tell its size ends early: refused as well.
    class Unsized : public TPVStream {
    public:
        explicit Unsized(QByteArray bytes) : Bytes(std::move(bytes)) {}
        qint64 Read(void* buffer, qint64 count) override
        {
            const qint64 n = std::min<qint64>(count, Bytes.size() - At);
            std::memcpy(buffer, Bytes.constData() + At, static_cast<std::size_t>(n));
            At += n;
            return n;
        }
        qint64 Write(const void*, qint64) override { return 0; }
        // A failing seek hides the length, so the loader cannot hold the count and sizes against
        // it beforehand.
        qint64 Seek(qint64, SeekOrigin) override { return -1; }
        QByteArray Bytes;
        qint64 At = 0;
    };
    TPVVirtualImageList list("ILIST", false);
    // Five bytes of the second picture's data are gone: the records still read well, and the
    // shortfall appears only at the very end.
    Unsized cut(block.left(block.size() - 5));
    EXPECT_FALSE(list.LoadFromStream(cut));
    EXPECT_EQ(list.Count(), 0);
    Unsized whole(block);
    EXPECT_TRUE(list.LoadFromStream(whole));
    EXPECT_EQ(list.Count(), 2);
}

TEST_F(VirtualImageListTest, AnAddressStaysValidUntilTheSameThreadCallsAgain)
{
    TPVVirtualImageList list("ILIST", false);
    auto picture = Picture(100, 50, pv24RGB, 6);
    TPVImageListEntry* entry = list.AddBitmap(*picture);
    // This thread makes no further call on the list until both comparisons below are done, which
    // keeps the address valid.
    const std::uint8_t* bits = list.GetImageBits(entry);
    ASSERT_NE(bits, nullptr);

    // Another thread pushes the copy out of memory, changes the picture and deletes it.
    std::thread other([&] {
        std::vector<std::unique_ptr<TPVBitmap>> more;
        // Fifteen more pictures exceed the 11 kept in memory, so the first one's copy is pushed
        // out while its address is still held.
        for (int i = 0; i < 15; ++i) {
            more.push_back(Picture(100, 50, pv24RGB, 20 + i));
            list.AddBitmap(*more.back());
        }
        TPVBitmap* lent = list.GetBitmap(entry);
        lent->Fill(0);
        list.ReleaseBitmap(lent, true);
        list.DeleteImage(entry);
    });
    // The join puts the other thread's work before the reads below, so they would see any damage
    // it did.
    other.join();
    EXPECT_EQ(std::memcmp(bits, picture->Scanline(49), 300), 0);
    EXPECT_EQ(std::memcmp(bits + 49 * 300, picture->Scanline(0), 300), 0);
    EXPECT_EQ(list.Count(), 15);
}

// Four threads add, lend, read in place, give back and delete pictures of one list. Run under the thread sanitizer
// (scripts/tsan) this shows the list's locking and its lifetimes sound.
TEST_F(VirtualImageListTest, FourThreadsShareOneList)
{
    TPVVirtualImageList list("ILIST", true);
    // With room for three copies and four threads at work, pictures keep moving between memory and
    // the file.
    list.SetCacheSize(3);
    std::atomic<int> mismatches = 0;
    auto work = [&](int seed) {
        // A thread uses just the entries it added itself, so the expected pictures need no lock;
        // what the threads share is the list.
        std::vector<std::pair<TPVImageListEntry*, std::unique_ptr<TPVBitmap>>> mine;
        for (int round = 0; round < 60; ++round) {
            auto picture = Picture(16 + seed, 8 + round % 5, round % 2 ? pv24RGB : pv8p, seed * 100 + round);
            TPVImageListEntry* entry = list.AddBitmap(*picture);
            if (!entry) {
                ++mismatches;
                continue;
            }
            mine.emplace_back(entry, std::move(picture));
            // These references are taken after the new element is in, since growth may move the
            // elements, and are not used after the erase below. The index wanders over older
            // pictures: round 3, with three held, picks index 21 % 3 = 0.
            auto& [chosen, expected] = mine[static_cast<std::size_t>(round * 7 % mine.size())];
            const std::uint8_t* bits = list.GetImageBits(chosen);
            // Stored bytes begin with the bottom row, hence the last scanline. Eight bytes fit
            // within a row, as the narrowest picture is 17 pixels wide.
            if (!bits || std::memcmp(bits, expected->Scanline(expected->GetHeight() - 1), 8) != 0)
                ++mismatches;
            TPVBitmap* lent = list.GetBitmap(chosen);
            if (!SamePicture(*expected, lent))
                ++mismatches;
            // One round in four changes both the lent and the expected picture. The release below
            // passes the same condition, so that the change is stored.
            if (round % 4 == 0 && lent) {
                lent->SetPixel8(0, 0, static_cast<std::uint8_t>(round));
                expected->SetPixel8(0, 0, static_cast<std::uint8_t>(round));
            }
            list.ReleaseBitmap(lent, round % 4 == 0);
            // The oldest picture goes in every third round, 20 of the 60 in total, so regions are
            // freed while other threads are adding.
            if (round % 3 == 2) {
                list.DeleteImage(mine.front().first);
                mine.erase(mine.begin());
            }
        }
        for (auto& [entry, expected] : mine)
            list.DeleteImage(entry);
    };
    std::vector<std::thread> threads;
    for (int seed = 1; seed <= 4; ++seed)
        threads.emplace_back(work, seed);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(list.Count(), 0);
    // The threads deleted what they added, and an empty list puts its end back to 0.
    EXPECT_EQ(list.EndPos(), 0);
}
