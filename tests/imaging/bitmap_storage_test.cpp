/*
 * Checks how a TPVBitmap holds its pixels: in one memory block, in chunks, in a temporary file, in
 * a raster image, in a caller's block or behind a callback. RefusingMemory serves as the allocator
 * of some pictures and turns requests down by count or size, which drives the fallback to chunks
 * or a file and the rollback of failed changes. The fixture gives file-stored pictures a folder
 * that tests can search for leftovers. FillPattern, CopyModelPixel and PixelBytes let the same
 * edits run on pictures and on plain byte vectors, which are then compared. One disabled test runs
 * as a child process of another.
 */
#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/raster_image.h"
#include "tests/imaging/support/library_context_test.h"
#include "tests/support/program_test.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Memory that can be told to refuse: every block from the given allocation on, or every block of at least a size.
class RefusingMemory final : public BitmapMemory {
public:
    // Either limit is enough to refuse, and a refusal is a null return, the way a real shortage
    // would look to the picture. Granted blocks come zeroed from HeapBitmapMemory.
    void* AllocateZeroed(std::size_t size) override
    {
        // Refused requests count too, and the count goes up before the test: with refuseFrom at 1,
        // request 1 is granted and request 2 and all later ones are refused.
        ++requests;
        if ((refuseFrom >= 0 && requests > refuseFrom) || size >= refuseFromSize)
            return nullptr;
        return HeapBitmapMemory().AllocateZeroed(size);
    }
    // Blocks go back to the same kind of memory they came from, whatever the limits are now, so a
    // picture can still release its old storage while new requests are being refused.
    void Free(void* block) override { HeapBitmapMemory().Free(block); }

    // Restarting the count makes the limit relative to this call, so allocations made while a test
    // sets up its picture don't use it up. A granted of 0 refuses the very next request, and -1
    // lifts the limit.
    void RefuseAfter(int granted)
    {
        requests = 0;
        refuseFrom = granted;
    }

    int requests = 0;
    // Negative means no limit by count.
    int refuseFrom = -1;
    // A block of exactly this size is already refused. The largest value leaves ordinary requests
    // alone, and 1 refuses any block that isn't empty.
    std::size_t refuseFromSize = std::numeric_limits<std::size_t>::max();
};

// Gives each test a temporary folder that starts empty and is removed with the fixture, so
// whatever Entries finds there was left by the test's own pictures.
class BitmapStorageTest : public LibraryContextTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // QTemporaryDir::path() has no trailing slash, so it is added here.
        Settings().TemporaryFolder = folder.path() + "/";
    }

    // Hidden files are not listed, as the filter lacks QDir::Hidden. The names looked for here
    // begin with IMG-, so they would show.
    QStringList Entries() const { return QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries); }

    QTemporaryDir folder;
};

// The bytes of every pixel, row by row, without the rows' padding.
std::vector<std::uint8_t> PixelBytes(TPVBitmap& bitmap)
{
    std::vector<std::uint8_t> bytes;
    // Bits are rounded up to whole bytes: 13 one-bit pixels use 2 bytes, and 3 pixels of 24 bits
    // use 9 bytes of a 12-byte row. The product is taken in 64 bits so that a wide row can't
    // overflow it.
    const std::int64_t used = (static_cast<std::int64_t>(bitmap.GetWidth()) * bitmap.GetBitCount() + 7) / 8;
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        // The row is copied out before the next one is asked for, so nothing here relies on an
        // earlier row's pointer staying valid.
        const std::uint8_t* row = bitmap.Scanline(y);
        bytes.insert(bytes.end(), row, row + used);
    }
    return bytes;
}

// Copies one pixel of bits bits between rows of stored bytes.
void CopyModelPixel(const std::vector<std::uint8_t>& from, int fromX, std::vector<std::uint8_t>& to, int toX, int bits)
{
    // The leftmost pixel is the highest bit of its byte: pixel 9 is byte 1, mask 0x80 >> 1 = 0x40.
    // The seven neighbours in the target byte are kept.
    if (bits == 1) {
        const bool set = from[fromX / 8] & (0x80 >> (fromX % 8));
        to[toX / 8] =
            static_cast<std::uint8_t>(set ? to[toX / 8] | (0x80 >> (toX % 8)) : to[toX / 8] & ~(0x80 >> (toX % 8)));
        return;
    }
    // The other formats used with this helper fill whole bytes, so a pixel starts at its column
    // times its size: column 8 of a 24-bit row is byte 24.
    const int bytes = bits / 8;
    std::copy_n(from.begin() + fromX * bytes, bytes, to.begin() + toX * bytes);
}

// Fills whole rows, padding included, so that padding mistaken for pixels shows up as a
// difference. Values wrap at 256; with seed 0, byte 3 of row 2 is 62 + 21 + 1 = 84. The model in
// MemoryChunksAndFileHoldTheSamePixels repeats this formula, so the two must change together.
void FillPattern(TPVBitmap& bitmap, int seed)
{
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        std::uint8_t* row = bitmap.Scanline(y);
        for (int i = 0; i < bitmap.GetRowLen(); ++i)
            row[i] = static_cast<std::uint8_t>(seed + y * 31 + i * 7 + 1);
    }
}

TEST_F(BitmapStorageTest, RefusesEmptyAndOversizedPictures)
{
    // The first three cases lack a width, a height or a format. The others have rows too long for
    // an int: 2^30 pixels of 24 bits take 3 GiB, and 2147483647 grey bytes, rounded up to a
    // multiple of four, come to 2147483648, one more than an int holds.
    const struct {
        int width;
        int height;
        TPVPixelFormat format;
    } cases[] = {{0, 10, pv24RGB},      {10, 0, pv8g},
                 {10, 10, pvNone},      {std::numeric_limits<int>::max(), 1, pvRGB48},
                 {1 << 30, 1, pv24RGB}, {std::numeric_limits<int>::max(), 2, pv8g}};
    for (const auto& [width, height, format] : cases) {
        TPVBitmap bitmap;
        EXPECT_FALSE(bitmap.Allocate(width, height, format)) << width << " x " << height;
        // A refused request must leave no trace of the size asked for, or later code would trust
        // dimensions without storage.
        EXPECT_EQ(bitmap.GetWidth(), 0);
        EXPECT_EQ(bitmap.GetHeight(), 0);
        EXPECT_TRUE(bitmap.IsEmpty());
    }
}

TEST_F(BitmapStorageTest, NewStorageAndPalettesAreZero)
{
    // Seven bytes are padded to a row of eight, so the loop below also sees the padding byte,
    // which must be zero like the pixels.
    TPVBitmap bitmap(7, 5, pv8p);
    ASSERT_FALSE(bitmap.IsEmpty());
    EXPECT_EQ(bitmap.GetPaletteLength(), 256);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(bitmap.GetPalette()[i], TPVRGB{}) << i;
    for (int y = 0; y < 5; ++y)
        for (int i = 0; i < bitmap.GetRowLen(); ++i)
            ASSERT_EQ(bitmap.Scanline(y)[i], 0);
    // Rows run from the bottom up, so row 4 of 5 has the lowest address. Testing that address for
    // a multiple of 64 therefore tests the alignment of the block itself.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bitmap.Scanline(4)) % 64, 0u) << "the last row starts the block";
}

// A picture of 100 MiB whose memory blocks are refused from a size on: it is split into 4, 8, 16 ... chunks, never
// below 10 MiB once more than four, and goes to a file only when the settings allow it.
TEST_F(BitmapStorageTest, RefusedMemoryIsSplitIntoChunksAndThenGoesToAFile)
{
    constexpr std::size_t MiB = 1 << 20;
    // With the limit at 26 MiB, 100 MiB in one block is refused but four chunks of 25 MiB pass. At
    // 15 MiB those fail too and eight of 12.5 MiB pass. At 11 MiB even these are refused, and
    // sixteen of 6.25 MiB would fall below the 10 MiB floor, so the allocation fails. A chunk
    // count of 0 stands for unsplit storage.
    const struct {
        std::size_t refusedFrom;
        bool split;
        bool useFile;
        bool allocated;
        int chunks;
        TPVLocation location;
    } cases[] = {{200 * MiB, true, false, true, 0, pvMemory},  {26 * MiB, true, false, true, 4, pvMemory},
                 {15 * MiB, true, false, true, 8, pvMemory},   {11 * MiB, true, false, false, 0, pvMemory},
                 {26 * MiB, false, false, false, 0, pvMemory}, {1, true, true, true, 0, pvFile}};
    for (const auto& [refusedFrom, split, useFile, allocated, chunks, location] : cases) {
        SCOPED_TRACE(testing::Message() << "refused from " << refusedFrom << (split ? " split" : "")
                                        << (useFile ? " file" : ""));
        Settings().AllowSplitMemory = split;
        Settings().UseFileWhenOutOfMemory = useFile;
        RefusingMemory memory;
        memory.refuseFromSize = refusedFrom;
        // Declared after its allocator so that it is destroyed first and can still hand its blocks
        // back.
        TPVBitmap bitmap(&memory);
        // Keeps the size of the picture from choosing a file by itself, so pvFile in the last case
        // can only come from the refused memory.
        bitmap.MemoryThreshold = std::numeric_limits<std::int64_t>::max();
        EXPECT_EQ(bitmap.Allocate(10240, 10240, pv8g), allocated);
        // A failed case has no storage to look at, so its chunks and location columns are not
        // checked.
        if (!allocated)
            continue;
        EXPECT_EQ(bitmap.ChunkCount(), chunks);
        EXPECT_EQ(bitmap.Location(), location);
        // The last pixel of the last row lies at the far end of the picture, where a wrong chunk
        // size or row offset would show.
        bitmap.SetPixel8(10239, 10239, 9);
        EXPECT_EQ(bitmap.GetPixel8(10239, 10239), 9);
    }
}

TEST_F(BitmapStorageTest, TheThresholdChoosesBetweenMemoryAndFile)
{
    TPVBitmap bitmap;
    EXPECT_EQ(bitmap.Location(), pvFile) << "until the first allocation";
    // Each row is 9 bytes padded to 12. Four rows make 48 bytes, exactly the threshold, and stay
    // in memory; five rows make 60 and go to a file. The limit itself still counts as memory.
    bitmap.MemoryThreshold = 12 * 4;  // four rows of three 24-bit pixels
    ASSERT_TRUE(bitmap.Allocate(3, 4, pv24RGB));
    EXPECT_EQ(bitmap.Location(), pvMemory);
    ASSERT_TRUE(bitmap.Allocate(3, 5, pv24RGB));
    EXPECT_EQ(bitmap.Location(), pvFile);
    EXPECT_EQ(bitmap.FileBuffer().Size(), 60);
    // Shrinking back must give up the file as well as change the location.
    ASSERT_TRUE(bitmap.Allocate(3, 4, pv24RGB));
    EXPECT_EQ(bitmap.Location(), pvMemory);
    EXPECT_FALSE(bitmap.FileBuffer().IsAllocated());
}

TEST_F(BitmapStorageTest, AThresholdOfZeroPutsTheRowsInAPrivateFileThatGoesWithThePicture)
{
    TPVBitmap bitmap;
    bitmap.MemoryThreshold = 0;
    ASSERT_TRUE(bitmap.Allocate(10, 10, pv24RGB));
    ASSERT_EQ(bitmap.Location(), pvFile);
    EXPECT_TRUE(QFileInfo(bitmap.FileBuffer().TempFileName())
                    .fileName()
                    .contains(QRegularExpression("^IMG-[0-9A-F]{8}\\.tmp$")));
    // The number is kept in a local so that the descriptor can be tested again after the picture
    // has let go of it.
    const int handle = bitmap.FileBuffer().DataStream()->Handle();
    struct stat status {};
    ASSERT_EQ(fstat(handle, &status), 0);
    // Only the owner may read or write the file; group and others have no rights.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // A link count of zero means the name was removed while the file stayed open. The kernel then
    // frees the space when the last handle closes, however the process ends.
    EXPECT_EQ(status.st_nlink, 0u);
    EXPECT_TRUE(Entries().isEmpty());

    bitmap.SetPixel24(9, 9, 0x123456);
    // SetPixel24 takes red in the high byte, while TPVRGB lists blue first, so 0x123456 reads back
    // as 0x56, 0x34, 0x12.
    EXPECT_EQ(bitmap.GetPixel24(9, 9), (TPVRGB{0x56, 0x34, 0x12}));
    bitmap.FreeImage(true);
    EXPECT_FALSE(bitmap.FileBuffer().IsAllocated());
    // F_GETFD fails on a closed descriptor. The check comes straight after the release because the
    // system hands the same number out again to the next file opened.
    EXPECT_EQ(fcntl(handle, F_GETFD), -1) << "the file's handle is closed";
    EXPECT_TRUE(Entries().isEmpty());
}

// Run as a child by the test below: holds a file-stored picture until it is killed.
TEST(BitmapStorageChild, DISABLED_HoldsAFileStoredPicture)
{
    // The folder comes from the parent through the environment, as the parent has to be able to
    // search the same folder while this process is alive.
    GetGlobalSettings().TemporaryFolder = qEnvironmentVariable("QUORVANE_PICTURE_FOLDER");
    TPVBitmap bitmap;
    bitmap.MemoryThreshold = 0;
    ASSERT_TRUE(bitmap.Allocate(100, 100, pv24RGB));
    std::printf("handle %d\n", bitmap.FileBuffer().DataStream()->Handle());
    // Output to a pipe is buffered, so without the flush the parent would see no handle until this
    // process ended.
    std::fflush(stdout);
    // Keeps the picture open long enough to be inspected, but ends by itself if nobody kills the
    // process.
    sleep(60);
}

TEST_F(BitmapStorageTest, TheFileIsGoneWhenItsProcessIsKilled)
{
    QProcess child;
    EndWithTestProcess(child);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QUORVANE_PICTURE_FOLDER", folder.path() + "/");
    // What the killed child leaves of its own goes with this folder.
    const QTemporaryDir childTemp;
    environment.insert("TMPDIR", childTemp.path());
    child.setProcessEnvironment(environment);
    // Runs this same test binary again: /proc/self/exe leads to its path, and the two arguments
    // enable the disabled test and select it alone.
    child.start(
        QFileInfo("/proc/self/exe").symLinkTarget(),
        {"--gtest_also_run_disabled_tests", "--gtest_filter=BitmapStorageChild.DISABLED_HoldsAFileStoredPicture"});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray output;
    // Output may arrive in pieces, and the test framework prints lines of its own first. Waiting
    // for both the word and a closing newline keeps "handle 12" from being read as 1.
    while (!output.contains("handle ") || !output.endsWith('\n')) {
        ASSERT_TRUE(child.waitForReadyRead(10000)) << output.toStdString();
        output += child.readAllStandardOutput();
    }
    // Takes everything after the 7 characters of "handle ". The conversion works because the child
    // prints nothing more until its sleep is over.
    const int handle = output.mid(output.indexOf("handle ") + 7).trimmed().toInt();
    // The name can't be found in the folder any more, so the child's descriptor is followed
    // through /proc, where Linux appends "(deleted)" to the target of an unlinked file.
    const QString link = QFileInfo(QString("/proc/%1/fd/%2").arg(child.processId()).arg(handle)).symLinkTarget();
    EXPECT_TRUE(link.contains(QRegularExpression("/IMG-[0-9A-F]{8}\\.tmp \\(deleted\\)$"))) << link.toStdString();
    EXPECT_TRUE(Entries().isEmpty()) << "the child holds the file, but no name of it is left";

    // On Unix this is SIGKILL, so no destructor runs in the child, and nothing but the earlier
    // unlinking can have cleaned up the folder.
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_TRUE(Entries().isEmpty());
}

// The same script of fills, row copies and size changes, in each kind of storage, against a plain model of its result.
TEST_F(BitmapStorageTest, MemoryChunksAndFileHoldTheSamePixels)
{
    for (TPVPixelFormat format : {pv24RGB, pv8p, pv1g, pv16g}) {
        SCOPED_TRACE(testing::Message() << "format " << int(format));
        RefusingMemory chunkOnly;
        TPVBitmap memory;
        TPVBitmap chunked(&chunkOnly);
        TPVBitmap file;
        file.MemoryThreshold = 0;
        ASSERT_TRUE(memory.Allocate(13, 9, format));
        // Nine rows are the whole picture, so a single block is just refused while the smaller
        // chunks fit. The row length comes from the memory picture, which is why that one is
        // allocated first.
        chunkOnly.refuseFromSize = 9 * memory.GetRowLen();
        ASSERT_TRUE(chunked.Allocate(13, 9, format));
        ASSERT_TRUE(file.Allocate(13, 9, format));
        ASSERT_EQ(chunked.ChunkCount(), 4);
        ASSERT_EQ(chunked.Location(), pvMemory);
        ASSERT_EQ(file.Location(), pvFile);

        // The model: the used bytes of each row.
        const int bits = PixelFormatBits(format);
        auto usedBytes = [bits](int width) { return (width * bits + 7) / 8; };
        std::vector<std::vector<std::uint8_t>> model(9);
        for (int y = 0; y < 9; ++y)
            for (int i = 0; i < usedBytes(13); ++i)
                model[y].push_back(static_cast<std::uint8_t>(y * 31 + i * 7 + 1));
        // The three unused low bits are cleared in the model, so it holds nothing but real pixels
        // before rows are copied around.
        if (bits == 1)
            for (auto& row : model)
                row.back() &= 0xF8;  // 13 pixels: the last byte holds five

        for (TPVBitmap* bitmap : {&memory, &chunked, &file}) {
            // Seed 0 gives the values the model was built from.
            FillPattern(*bitmap, 0);
            // Copy row 2 onto row 6 with both held at once.
            const std::uint8_t* from = bitmap->GetRowPointer(2);
            std::uint8_t* to = bitmap->GetRowPointer(6);
            std::memcpy(to, from, bitmap->GetRowLen());
            // Two rows are held at the same time, and for the file picture each is a mapping of
            // its own, so each needs its own release, after the copy is done.
            ReleaseMappedRow(*bitmap, 2);
            ReleaseMappedRow(*bitmap, 6);
            // A rectangle moved down and right within the picture, over rows it reads from.
            bitmap->CopyRectTo(*bitmap, 1, 0, 8, 2, 5, 4);
            bitmap->SetPaletteColor(7, 0x0A0B0C);
            // There and back through a second picture of the same kind.
            TPVBitmap copy(bitmap == &chunked ? &chunkOnly : nullptr);
            // Set before Assign, which has to allocate: a threshold of 0 sends the copy of the
            // file picture to a file too, as the location check below expects.
            copy.MemoryThreshold = bitmap->MemoryThreshold;
            copy.Assign(*bitmap);
            EXPECT_EQ(copy.Location(), bitmap->Location());
            EXPECT_EQ(copy.ChunkCount(), bitmap->ChunkCount());
            // Throws away the old shape and format, so the following Assign has to rebuild
            // everything from the copy. For the chunked picture this tiny block is below the
            // refusal limit.
            bitmap->Allocate(2, 2, pv8g);
            bitmap->Assign(copy);
            // Grows and shrinks in turn. Columns from 11 on and rows from 6 on are cut off along
            // the way, and the last call brings back rows 6 and 7 as new, empty rows.
            bitmap->SetWidth(18);
            bitmap->SetHeight(6);
            bitmap->SetWidth(11);
            bitmap->SetHeight(8);
        }
        model[6] = model[2];
        // The rectangle reads rows 0 to 3 and writes rows 2 to 5, so rows 2 and 3 are both source
        // and target. Reading from a snapshot gives the result an overlapping move must have.
        const std::vector<std::vector<std::uint8_t>> before = model;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                CopyModelPixel(before[y], 1 + x, model[2 + y], 8 + x, bits);
        model.resize(8);
        for (int y = 0; y < 8; ++y) {
            // These two rows were lost at height 6 and came back at height 8, so zeros are
            // expected whatever they held before.
            if (y >= 6) {
                model[y].assign(usedBytes(11), 0);
                continue;
            }
            model[y].resize(usedBytes(11));
            // PixelBytes returns the last byte whole, so the pictures too must have cleared the
            // five bits behind pixel 10.
            if (bits == 1)
                model[y].back() &= 0xE0;  // 11 pixels
        }
        std::vector<std::uint8_t> expected;
        for (const auto& row : model)
            expected.insert(expected.end(), row.begin(), row.end());

        for (TPVBitmap* bitmap : {&memory, &chunked, &file}) {
            ASSERT_EQ(bitmap->GetWidth(), 11);
            ASSERT_EQ(bitmap->GetHeight(), 8);
            const std::vector<std::uint8_t> got = PixelBytes(*bitmap);
            // The sizes must agree first, as std::mismatch below walks the second vector without
            // checking its end.
            ASSERT_EQ(got.size(), expected.size());
            const auto [differs, _] = std::mismatch(got.begin(), got.end(), expected.begin());
            EXPECT_EQ(differs, got.end())
                << "location " << int(bitmap->Location()) << ", first difference at byte " << (differs - got.begin());
            // Of the four formats, this is the indexed one. The entry set before the copy must
            // survive Assign in both directions and all size changes.
            if (format == pv8p) {
                TPVRGB color;
                bitmap->GetPaletteColor(7, color);
                EXPECT_EQ(color, (TPVRGB{0x0C, 0x0B, 0x0A}));
            }
        }
    }
}

// A picture with an alpha channel, whose every allocation after the given number is refused, is changed; it must come
// out as it went in.
TEST_F(BitmapStorageTest, AChangeWhoseMemoryIsRefusedKeepsTheOldPicture)
{
    // With the file fallback allowed, a refusal would be answered with a file and the change would
    // succeed.
    Settings().UseFileWhenOutOfMemory = false;
    // The size changes also rebuild the alpha channel's storage: the second allocation is the alpha channel's.
    const struct {
        const char* name;
        void (*change)(TPVBitmap&);
        // How many blocks the change asks for, and so how many points there are at which it can
        // fail.
        int allocations;
        // The row length once the change succeeds: 20 pixels need no padding, 7 are padded to 8,
        // and with 8-bit alignment 7 stay 7.
        int rowLen;
    } changes[] = {{"SetWidth", [](TPVBitmap& b) { b.SetWidth(20); }, 2, 20},
                   {"SetHeight", [](TPVBitmap& b) { b.SetHeight(3); }, 2, 8},
                   {"SetRowAlignment", [](TPVBitmap& b) { b.SetRowAlignment(8); }, 1, 7}};
    for (const auto& [name, change, allocations, rowLen] : changes) {
        // With 0 granted the first request fails. With 1, the picture's own block is granted and
        // the alpha channel's is refused, so work already half done has to be undone.
        for (int granted = 0; granted < allocations; ++granted) {
            SCOPED_TRACE(testing::Message() << name << " with " << granted << " allocations granted");
            RefusingMemory memory;
            TPVBitmap bitmap(7, 5, pv8p, &memory);
            bitmap.ColorProfile.SetRaw("profile");
            bitmap.SetPaletteColor(3, 0x112233);
            FillPattern(bitmap, 5);
            // Shares the allocator, so that its requests are counted together with the picture's.
            bitmap.AlphaChannel = std::make_unique<TPVBitmap>(7, 5, pv8g, &memory);
            bitmap.AlphaChannel->IsAlpha = true;
            FillPattern(*bitmap.AlphaChannel, 9);
            const std::vector<std::uint8_t> pixels = PixelBytes(bitmap);
            const std::vector<std::uint8_t> alpha = PixelBytes(*bitmap.AlphaChannel);

            // Called after all setup and just before the change, so the change's first request is
            // number 1.
            memory.RefuseAfter(granted);
            change(bitmap);
            ASSERT_EQ(bitmap.GetWidth(), 7);
            ASSERT_EQ(bitmap.GetHeight(), 5);
            EXPECT_EQ(bitmap.RowAlignment(), 32);
            EXPECT_EQ(PixelBytes(bitmap), pixels);
            TPVRGB color;
            bitmap.GetPaletteColor(3, color);
            EXPECT_EQ(color, (TPVRGB{0x33, 0x22, 0x11}));
            EXPECT_EQ(bitmap.ColorProfile.Raw(), "profile");
            ASSERT_TRUE(bitmap.AlphaChannel);
            EXPECT_EQ(bitmap.AlphaChannel->GetWidth(), 7);
            EXPECT_EQ(PixelBytes(*bitmap.AlphaChannel), alpha);

            // The same change on the same picture must now go through, which shows that the
            // failure left it usable.
            memory.RefuseAfter(-1);
            change(bitmap);
            EXPECT_EQ(bitmap.GetRowLen(), rowLen) << "with memory the change is made";
            EXPECT_EQ(bitmap.ColorProfile.Raw(), "profile") << "the picture's colours mean what they meant";
        }
    }
}

TEST_F(BitmapStorageTest, RowAlignmentRebuildsMemoryRowsAndLeavesFileRows)
{
    TPVBitmap bitmap(3, 2, pv24RGB);
    FillPattern(bitmap, 1);
    const std::vector<std::uint8_t> pixels = PixelBytes(bitmap);
    // Nine used bytes were padded to 12 under 32-bit alignment; with 8-bit alignment the padding
    // goes. PixelBytes leaves padding out, so the contents can be compared across the change.
    bitmap.SetRowAlignment(8);
    EXPECT_EQ(bitmap.GetRowLen(), 9);
    EXPECT_EQ(PixelBytes(bitmap), pixels);
    EXPECT_TRUE(bitmap.ForceReallocate());

    TPVBitmap file;
    file.MemoryThreshold = 0;
    ASSERT_TRUE(file.Allocate(3, 2, pv24RGB));
    // For a file-stored picture the request has no effect: the alignment stays at 32 and the rows
    // at 12 bytes.
    file.SetRowAlignment(8);
    EXPECT_EQ(file.RowAlignment(), 32);
    EXPECT_EQ(file.GetRowLen(), 12);
}

TEST_F(BitmapStorageTest, ASecondAllocateOfTheSameShapeKeepsThePixelsUnlessTheStorageWasRebuilt)
{
    TPVBitmap bitmap(4, 4, pv8g);
    bitmap.SetPixel8(1, 1, 77);
    ASSERT_TRUE(bitmap.Allocate(4, 4, pv8g));
    EXPECT_EQ(bitmap.GetPixel8(1, 1), 77);

    TPVBitmap other;
    // Hands the storage over and leaves the source without size or format. The next Allocate,
    // though of the same shape as before, therefore has to get fresh zeroed storage.
    bitmap.MoveStorageTo(other);
    EXPECT_TRUE(bitmap.IsEmpty());
    EXPECT_EQ(bitmap.GetPixelFormat(), pvNone);
    EXPECT_EQ(other.GetPixel8(1, 1), 77);
    ASSERT_TRUE(bitmap.Allocate(4, 4, pv8g));
    EXPECT_EQ(bitmap.GetPixel8(1, 1), 0);
}

TEST_F(BitmapStorageTest, FileRowsFollowTheAccessFlags)
{
    TPVBitmap bitmap;
    bitmap.MemoryThreshold = 0;
    ASSERT_TRUE(bitmap.Allocate(4, 8, pv8g));
    bitmap.SetPixel8(0, 0, 10);
    bitmap.Access = kAccessRead;
    bitmap.Scanline(0)[0] = 99;
    // Row 1 is asked for while access is still read-only, so the picture moves off row 0 before
    // writing is allowed again, and the 99 must not reach the file.
    bitmap.Scanline(1);
    bitmap.Access = kAccessReadWrite;
    EXPECT_EQ(bitmap.GetPixel8(0, 0), 10) << "a read-only row is not written back";

    // Row 5 held twice: releasing it once leaves the second buffer mapped.
    bitmap.GetRowPointer(5)[0] = 1;
    bitmap.GetRowPointer(5);
    ReleaseMappedRow(bitmap, 5);
    EXPECT_EQ(bitmap.FileBuffer().MappingCount(), 1);
    ReleaseMappedRow(bitmap, 5);
    // Nothing is mapped for row 5 any more; a surplus release must be harmless and must not push
    // the count below zero.
    ReleaseMappedRow(bitmap, 5);
    EXPECT_EQ(bitmap.FileBuffer().MappingCount(), 0);
    EXPECT_EQ(bitmap.GetPixel8(0, 5), 1);
}

TEST_F(BitmapStorageTest, PixelWritersClearFullBelowTheMaximum)
{
    TPVBitmap bitmap(2, 2, pv8g);
    bitmap.IsAlpha = true;
    bitmap.Full = true;
    bitmap.SetPixel8(0, 0, 255);
    EXPECT_TRUE(bitmap.Full);
    // One step below the maximum is enough to clear the flag, and writing the maximum left it
    // alone.
    bitmap.SetPixel8(0, 0, 254);
    EXPECT_FALSE(bitmap.Full);

    TPVBitmap words(2, 2, pvRGB48);
    words.Full = true;
    words.SetPixel48(1, 1, 65535, 65535, 65535);
    EXPECT_TRUE(words.Full);
    std::uint16_t r = 0, g = 0, b = 0;
    words.GetPixel48(1, 1, r, g, b);
    EXPECT_EQ(r + g + b, 3 * 65535);
    // A single channel below 65535 clears the flag, even with the other two at the maximum.
    words.SetPixel48(1, 1, 65535, 1, 65535);
    EXPECT_FALSE(words.Full);

    TPVBitmap floats(2, 2, pv32f);
    floats.Full = true;
    // For floats the maximum is 1.0. Larger values keep the flag and are stored as given, not
    // clamped.
    floats.SetPixel32f(0, 1, 1.5f);
    EXPECT_TRUE(floats.Full);
    EXPECT_EQ(floats.GetPixel32f(0, 1), 1.5f);
    floats.SetPixel32f(0, 1, 0.99f);
    EXPECT_FALSE(floats.Full);
}

TEST_F(BitmapStorageTest, AttachedMemoryStaysTheCallersAndMayRunFirstRowFirst)
{
    std::vector<std::uint8_t> block(2 * 4, 0);
    block[0] = 1;  // first row of the block
    block[4] = 2;
    TPVBitmap bitmap;
    // With the last argument false, the block's first row is the bottom row of the picture, so
    // block[0] is pixel (0, 1). With true, as in the next call, the block starts with row 0.
    bitmap.AttachMemory(block.data(), 4, 2, pv8g, true, false);
    EXPECT_EQ(bitmap.GetPixel8(0, 1), 1) << "last row first, as a device-independent bitmap";
    bitmap.AttachMemory(block.data(), 4, 2, pv8g, true, true);
    EXPECT_EQ(bitmap.Scanline(0), block.data());
    bitmap.AttachMemory(block.data(), 4, 2, pv8p, true, false);
    EXPECT_EQ(bitmap.GetPaletteLength(), 256);
    // The vector still owns these bytes, so the picture may drop its pointer but must not free or
    // clear them.
    bitmap.FreeImage(true);
    EXPECT_EQ(block[0], 1);
}

TEST_F(BitmapStorageTest, AVirtualPictureAsksForItsPixels)
{
    TPVBitmap bitmap;
    // Set before Allocate, which then knows the pixels are computed and needs no storage for them.
    // Blue carries the column and green the row, so swapped coordinates would show.
    bitmap.OnGetPixel = [](TPVBitmap&, int x, std::uint8_t* pixel, int row) {
        pixel[0] = static_cast<std::uint8_t>(x);
        pixel[1] = static_cast<std::uint8_t>(row);
        pixel[2] = 200;
    };
    ASSERT_TRUE(bitmap.Allocate(5, 3, pv24RGB));
    EXPECT_FALSE(bitmap.FileBuffer().IsAllocated());
    EXPECT_EQ(bitmap.GetPixel24(4, 2), (TPVRGB{4, 2, 200}));
    // A whole row is also put together from the callback: byte 9 is the blue of pixel 3, and byte
    // 10 its green.
    const std::uint8_t* row = bitmap.Scanline(1);
    EXPECT_EQ(row[3 * 3], 3);
    EXPECT_EQ(row[3 * 3 + 1], 1);
    // There are no stored pixels to move; the new column 8 must come from the callback as well, at
    // byte 24.
    bitmap.SetWidth(9);
    EXPECT_EQ(bitmap.Scanline(0)[3 * 8], 8);
}

TEST_F(BitmapStorageTest, ARasterImageStorageKeepsItsFormatsAndFollowsOutsideChanges)
{
    TPVBitmap grey;
    // The location is chosen before Allocate. This storage has no 16-bit grey, so the request is
    // met with 8 bits, and float pixels are refused.
    grey.SetLocationField(pvTBitmap);
    ASSERT_TRUE(grey.Allocate(5, 4, pv16g));
    EXPECT_EQ(grey.GetPixelFormat(), pv8g);
    EXPECT_EQ(grey.VclBitmap()->Bits(), 8);
    EXPECT_FALSE(grey.Allocate(5, 4, pv32f));

    TPVBitmap mono;
    mono.SetLocationField(pvTBitmap);
    ASSERT_TRUE(mono.Allocate(10, 2, pv1g));
    mono.Scanline(1)[1] = 0x40;  // pixel 9
    mono.SetWidth(20);
    EXPECT_EQ(mono.GetPixelAsRGB(9, 1), (TPVRGB{255, 255, 255})) << "one-bit pixels survive a new width";
    EXPECT_EQ(mono.GetPixelAsRGB(19, 1), TPVRGB{});

    TPVBitmap indexed;
    indexed.SetLocationField(pvTBitmap);
    ASSERT_TRUE(indexed.Allocate(3, 3, pv8p));
    indexed.SetPaletteColor(4, 0x102030);
    // Palette changes must reach the image's own colour table, which takes red first, unlike
    // TPVRGB.
    EXPECT_EQ(indexed.VclBitmap()->ColorTable()[4], qRgb(0x10, 0x20, 0x30));

    RasterImage image;
    ASSERT_TRUE(image.SetBits(8));
    ASSERT_TRUE(image.SetSize(6, 3));
    QVector<QRgb> colors(256, qRgb(0, 0, 0));
    colors[1] = qRgb(10, 20, 30);
    image.SetColorTable(colors);
    image.Row(2)[5] = 1;
    TPVBitmap attached;
    attached.AttachTBitmap(&image, true);
    EXPECT_EQ(attached.GetPixelFormat(), pv8p);
    EXPECT_EQ(attached.GetPixel8(5, 2), 1);
    EXPECT_EQ(attached.GetPalette()[1], (TPVRGB{30, 20, 10}));

    // The size is changed through the image and not through the bitmap, which must notice this and
    // report the new dimensions.
    ASSERT_TRUE(image.SetSize(8, 5));
    EXPECT_EQ(attached.GetWidth(), 8);
    EXPECT_EQ(attached.GetHeight(), 5);
    EXPECT_EQ(attached.GetPixel8(5, 2), 1);
    attached.SetWidth(10);
    EXPECT_EQ(image.Width(), 10) << "the caller's image is the storage";
    // Lets go of the image without resizing or clearing it, since it belongs to the caller.
    attached.FreeImage(true);
    EXPECT_EQ(image.Width(), 10);
}

}  // namespace

namespace {

// One pixel written as stored bytes in each format, and the colour it reads as.
TEST(BitmapPixels, ReadAsAColourInEveryFormat)
{
    // 0x40 sets pixel 1 alone and 0xBF sets all but it. Words are stored low byte first, and the
    // high byte decides: 0x34, 0xAB is grey 0xAB. The 48-bit format holds red first. CMYK channels
    // are scaled by the fourth byte, so 255 with 128 gives 255 x 128 / 255 = 128, and 0 stays 0.
    const struct {
        TPVPixelFormat format;
        std::vector<std::uint8_t> bytes;  ///< At the start of row 0; the pixel read is (0, 0) or, for pv1g, (1, 0).
        TPVRGB color;
    } cases[] = {
        {pv1g, {0x40}, {255, 255, 255}},
        {pv1g, {0xBF}, {0, 0, 0}},
        {pv8g, {77}, {77, 77, 77}},
        {pv16g, {0x34, 0xAB}, {0xAB, 0xAB, 0xAB}},
        {pv24RGB, {1, 2, 3}, {1, 2, 3}},
        {pv32RGB, {1, 2, 3, 4}, {1, 2, 3}},
        {pvRGB48, {0, 10, 0, 20, 0, 30}, {30, 20, 10}},
        {pvCMYK, {255, 255, 255, 255}, {255, 255, 255}},
        {pvCMYK, {255, 0, 255, 128}, {128, 0, 128}},
        {pvCIELab, {0, 0, 0}, {0, 0, 0}},
        {pvCIELab, {255, 0, 0}, {255, 255, 255}},
    };
    for (const auto& [format, bytes, color] : cases) {
        TPVBitmap bitmap(2, 1, format);
        std::memcpy(bitmap.Scanline(0), bytes.data(), bytes.size());
        EXPECT_EQ(bitmap.GetPixelAsRGB(format == pv1g ? 1 : 0, 0), color) << "format " << int(format);
    }

    // Values are scaled by 255 and truncated, so 0.5 gives 127.5 and then 127. Anything above 1
    // reads as white; negative values and NaN read as black.
    const struct {
        float value;
        std::uint8_t grey;
    } floats[] = {{0.5f, 127}, {1.01f, 255}, {-3.0f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    TPVBitmap grey(1, 1, pv32f);
    for (const auto& [value, expected] : floats) {
        grey.SetPixel32f(0, 0, value);
        EXPECT_EQ(grey.GetPixelAsRGB(0, 0), (TPVRGB{expected, expected, expected})) << value;
    }

    TPVBitmap indexed(1, 1, pv8p);
    indexed.SetPaletteColor(200, 0x010203);
    indexed.SetPixel8(0, 0, 200);
    EXPECT_EQ(indexed.GetPixelAsRGB(0, 0), (TPVRGB{3, 2, 1}));
    // A picture without storage must answer black instead of reading a row that isn't there.
    EXPECT_EQ(TPVBitmap().GetPixelAsRGB(0, 0), TPVRGB{});
}

}  // namespace
