/*
 * Tests a buffer that keeps its bytes in a nameless temporary file or in memory and hands out
 * ranges of them as mappings. The usual path is to allocate, map a range, change it and unmap it,
 * which writes it back if the access allows; SaveToStream then shows what the storage really
 * holds. Map takes the size before the offset. The fixture directs the library to a temporary
 * folder of the test's own, so a file left behind would show in its listing.
 */
#include "imaging/file_buffer.h"
#include "imaging/global_settings.h"
#include "tests/imaging/support/library_context_test.h"

#include <QBuffer>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

namespace {

// The library's temporary files go to a folder of the test's own, which it can list.
class FileBufferTest : public LibraryContextTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Settings().TemporaryFolder = folder.path() + "/";
    }

    QStringList Entries() const { return QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries); }

    QTemporaryDir folder;
};

// Asks through the open descriptor, since the file has no name left to ask by.
struct stat StatusOf(const TPVFileBuffer& buffer)
{
    struct stat status {};
    fstat(buffer.DataStream()->Handle(), &status);
    return status;
}

TEST_F(FileBufferTest, MakesAPrivateFileThatNoNameReaches)
{
    TPVFileBuffer buffer;
    ASSERT_TRUE(buffer.AllocateFile(Settings().TemporaryFolder, "IMG", true, 1000));
    const QRegularExpression name("^" + QRegularExpression::escape(folder.path()) + "/IMG-[0-9A-F]{8}\\.tmp$");
    EXPECT_TRUE(name.match(buffer.TempFileName()).hasMatch()) << buffer.TempFileName().toStdString();
    EXPECT_EQ(buffer.DataStream()->Size(), 1000);
    const struct stat status = StatusOf(buffer);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(status.st_nlink, 0u) << "the name is removed as soon as the file is open";
    EXPECT_TRUE(Entries().isEmpty());

    const QString first = buffer.TempFileName();
    // A second allocation replaces the first file. After DeAllocate the storage is gone, yet the
    // last name can still be asked for.
    ASSERT_TRUE(buffer.AllocateFile(Settings().TemporaryFolder, "IMG", true, 10));
    EXPECT_EQ(buffer.DataStream()->Size(), 10);
    buffer.DeAllocate();
    EXPECT_FALSE(buffer.IsAllocated());
    EXPECT_FALSE(buffer.TempFileName().isEmpty());
    EXPECT_TRUE(Entries().isEmpty());
}

// A file of a size no disk here holds is made at once and takes its blocks only as its ranges are mapped.
TEST_F(FileBufferTest, TheFileGrowsAsItIsWritten)
{
    constexpr std::int64_t kHuge = 40LL << 30;
    TPVFileBuffer buffer;
    ASSERT_TRUE(buffer.AllocateFile(Settings().TemporaryFolder, "IMG", true, kHuge));
    EXPECT_EQ(buffer.DataStream()->Size(), kHuge);
    // st_blocks counts units of 512 bytes, so this is the disk space really taken: under 1 MiB for
    // a file 40 GiB long.
    EXPECT_LT(StatusOf(buffer).st_blocks * 512, 1LL << 20);

    std::uint8_t* row = buffer.Map(kAccessReadWrite, 4096, kHuge - 8192);
    ASSERT_NE(row, nullptr);
    std::memset(row, 7, 4096);
    buffer.Unmap(row);
    EXPECT_LT(StatusOf(buffer).st_blocks * 512, 16LL << 20);
    // The two bytes at 4094 are the last ones written, which also shows that a mapping may start
    // off a page boundary.
    std::uint8_t* back = buffer.Map(kAccessRead, 2, kHuge - 8192 + 4094);
    EXPECT_EQ(back[0], 7);
    EXPECT_EQ(back[1], 7);
}

TEST_F(FileBufferTest, DrawsAgainWhenTheNameIsTakenAndLeavesThatFileAlone)
{
    QFile taken(folder.path() + "/IMG-00001234.tmp");
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("keep");
    taken.close();

    // Two draws hit the taken name and the third is free, so a single retry wouldn't do. The
    // number is padded to eight digits: ABCDE becomes 000ABCDE.
    std::vector<std::uint32_t> numbers = {0x1234, 0x1234, 0xABCDE};
    TPVFileBuffer buffer([&numbers, i = 0]() mutable { return numbers[i++]; });
    ASSERT_TRUE(buffer.AllocateFile(Settings().TemporaryFolder, "IMG", true, 8));
    EXPECT_TRUE(buffer.TempFileName().endsWith("/IMG-000ABCDE.tmp")) << buffer.TempFileName().toStdString();
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), "keep");
}

TEST_F(FileBufferTest, AFolderThatCannotHoldTheFileGivesFalse)
{
    Settings().TemporaryFolder = folder.path() + "/missing/";
    TPVFileBuffer buffer;
    // AllocateFile reports the failure as false, while the stream class used directly throws.
    EXPECT_FALSE(buffer.AllocateFile(Settings().TemporaryFolder, "IMG", true, 100));
    EXPECT_FALSE(buffer.IsAllocated());
    EXPECT_THROW(TPVTemporaryFileStream(folder.path() + "/missing/x.tmp"), std::runtime_error);

    // Without storage a mapping is still a buffer, written nowhere; one left mapped goes with the object.
    std::uint8_t* loose = buffer.Map(kAccessReadWrite, 16, 0);
    ASSERT_NE(loose, nullptr);
    buffer.Unmap(loose);
    EXPECT_NE(buffer.Map(kAccessReadWrite, 16, 0), nullptr);
    // A negative size is refused with null instead of a buffer.
    EXPECT_EQ(buffer.Map(kAccessRead, -1, 0), nullptr);
}

// Each access on a file that holds "0123456789": the buffer as mapped, and the file after the buffer was changed to
// "ab" and released.
TEST_F(FileBufferTest, ReadFillsTheBufferAndWritePutsItBack)
{
    // Read access decides whether the buffer is filled from the storage, write access whether it
    // is put back; with 0 neither happens. What a write-only mapping holds at first isn't checked,
    // so its user must fill the whole range.
    const struct {
        TPVAccess access;
        bool readIn;
        const char* fileAfter;
    } cases[] = {{kAccessRead, true, "0123456789"},
                 {kAccessWrite, false, "01ab456789"},
                 {kAccessReadWrite, true, "01ab456789"},
                 {0, false, "0123456789"}};
    for (bool onDisk : {true, false}) {
        for (const auto& [access, readIn, fileAfter] : cases) {
            SCOPED_TRACE(testing::Message() << "access " << int(access) << (onDisk ? " on disk" : " in memory"));
            TPVFileBuffer buffer;
            ASSERT_TRUE(buffer.AllocateFile(Settings().TemporaryFolder, "IMG", onDisk, 10));
            std::uint8_t* all = buffer.Map(kAccessWrite, 10, 0);
            std::memcpy(all, "0123456789", 10);
            buffer.Unmap(all);

            std::uint8_t* part = buffer.Map(access, 2, 2);
            ASSERT_NE(part, nullptr);
            if (readIn) {
                EXPECT_EQ(std::string(reinterpret_cast<char*>(part), 2), "23");
            }
            std::memcpy(part, "ab", 2);
            EXPECT_EQ(buffer.FindMapping(part), 0);
            buffer.Unmap(part);
            EXPECT_EQ(buffer.FindMapping(part), -1);

            QBuffer saved;
            saved.open(QIODevice::WriteOnly);
            buffer.SaveToStream(saved, 0, 0);
            EXPECT_EQ(saved.data(), fileAfter);
        }
    }
}

TEST_F(FileBufferTest, OverlappingMappingsAreEachWrittenBackAndUnmapAllReleasesThemAll)
{
    TPVFileBuffer buffer;
    ASSERT_TRUE(buffer.AllocateFile(Settings().TemporaryFolder, "IMG", true, 4));
    // The x's go into a mapping without write access, so they are not stored, even where no other
    // mapping covers them. New storage reads as zeros, hence the NULs around "yz".
    std::uint8_t* first = buffer.Map(kAccessRead, 4, 0);
    std::uint8_t* second = buffer.Map(kAccessRead | kAccessWrite, 2, 1);
    std::memset(first, 'x', 4);
    std::memcpy(second, "yz", 2);
    EXPECT_EQ(buffer.MappingCount(), 2);
    buffer.UnmapAll();
    EXPECT_EQ(buffer.MappingCount(), 0);
    QBuffer saved;
    saved.open(QIODevice::WriteOnly);
    buffer.SaveToStream(saved, 0, 0);
    EXPECT_EQ(saved.data(), QByteArray("\0yz\0", 4));
    EXPECT_THROW(buffer.Unmap(first), std::out_of_range);
}

TEST_F(FileBufferTest, CopiesARangeIntoAnotherBufferAtTheSamePlace)
{
    // The odd 7 bytes keep the length from being a round number of blocks, so a copy made in
    // pieces has a short last one.
    constexpr std::int64_t size = 3 * 1048576 + 7;
    TPVFileBuffer from;
    TPVFileBuffer to;
    ASSERT_TRUE(from.AllocateFile(Settings().TemporaryFolder, "IMG", true, size + 10));
    ASSERT_TRUE(to.AllocateFile(Settings().TemporaryFolder, "IMG", true, size + 10));
    std::uint8_t* all = from.Map(kAccessReadWrite, size + 10, 0);
    for (std::int64_t i = 0; i < size + 10; ++i)
        all[i] = static_cast<std::uint8_t>(i * 7);
    // The mapping over the source is still open, so the copy has to write it back first or it
    // would read zeros. The range is given as length, then offset, and lands at offset 5 in the
    // target too.
    from.CopyTo(to, size, 5);
    EXPECT_EQ(from.MappingCount(), 0) << "the mappings are written back before the copy";
    EXPECT_EQ(from.DataStream()->Position(), size + 5);
    EXPECT_EQ(to.DataStream()->Position(), size + 5);

    QBuffer saved;
    saved.open(QIODevice::WriteOnly);
    to.SaveToStream(saved, size, 5);
    ASSERT_EQ(saved.data().size(), size);
    bool same = true;
    for (std::int64_t i = 0; i < size && same; ++i)
        same = static_cast<std::uint8_t>(saved.data().at(i)) == static_cast<std::uint8_t>((i + 5) * 7);
    EXPECT_TRUE(same);
    // Bytes 0 to 4 lie before the range and must stay as allocated.
    std::uint8_t* head = to.Map(kAccessRead, 5, 0);
    EXPECT_EQ(std::vector<std::uint8_t>(head, head + 5), std::vector<std::uint8_t>(5, 0));
}

}  // namespace
