/*
 * Exercises block allocation, the physical-memory and file-size queries and the clipboard retry on
 * the machine that runs the tests. The refusals checked here show in the result: a null pointer, a
 * size of 0 or false. FreeLarge and FreeGlobal also reset the caller's pointer, so the tests look
 * at it again after the release.
 */
#include "imaging/desktop_helpers.h"
#include "imaging/memory_helpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

TEST(MemoryHelpers, LargeBlocksAreAlignedZeroFilledAndRefusedWhenTheyCannotBeWhole)
{
    for (const qint64 size : {qint64{0}, qint64{1}, qint64{1048575}, qint64{1048576}, qint64{3} << 20}) {
        void* block = AllocLarge(size);
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u) << size;
        const auto* bytes = static_cast<const uint8_t*>(block);
        // A step of 4093 is just under 4096, so each full 4 KiB stretch of the block is probed at
        // least once without reading every byte.
        for (qint64 i = 0; i < size; i += 4093)
            ASSERT_EQ(bytes[i], 0) << size;
        // 16-bit rows go straight onto the block.
        if (size >= 2)
            static_cast<uint16_t*>(block)[size / 2 - 1] = 0xFFFF;
        FreeLarge(block);
        EXPECT_EQ(block, nullptr);
    }
    // Sizes whose low 32 bits alone would look harmless, and sizes no machine can give.
    for (const qint64 size : {qint64{-1}, qint64{-4}, (qint64{1} << 32) * 0x10000 + 16, qint64{INT64_MAX}}) {
        // The low 32 bits of 2^48 + 16 are just 16, so a size cut to 32 bits would yield a tiny
        // block here instead of null.
        EXPECT_EQ(AllocLarge(size), nullptr) << size;
        EXPECT_EQ(AllocGlobal(size), nullptr) << size;
        // Starts non-null, so the check proves that TryGetMem itself clears the pointer when it
        // fails.
        void* block = reinterpret_cast<void*>(1);
        TryGetMem(block, size);
        EXPECT_EQ(block, nullptr) << size;
    }
    void* global = AllocGlobal(100);
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(global)[99], 0);
    FreeGlobal(global);
    EXPECT_EQ(global, nullptr);
    void* heap = nullptr;
    TryGetMem(heap, 64);
    ASSERT_NE(heap, nullptr);
    // Released with std::free, so TryGetMem has to keep taking its memory from the malloc family.
    std::free(heap);
}

TEST(MemoryHelpers, KnowsTheMachineAndFileSizes)
{
    const qint64 total = GetPhysicalMemorySize();
    EXPECT_GT(total, qint64{64} << 20);
    EXPECT_GT(GetPhysicalMemorySize(true), 0);
    EXPECT_LE(GetPhysicalMemorySize(true), total);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("Picture.TIF"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1234, 'x'));
    file.close();
    QDir(dir.path()).mkdir("zfolder");
    const QByteArray base = QFile::encodeName(dir.path()) + '/';
    const struct {
        const char* name;
        qint64 size;
    } cases[] = {{"Picture.TIF", 1234}, {"picture.*", 1234}, {"*.tif", 1234}, {"P?cture.tif", 1234},
                 {"missing.tif", 0},    {"zfolder", 0},      {"*.*", 1234}};
    // Patterns match without regard to case, so picture.* finds Picture.TIF; a missing file and a
    // folder both give 0.
    for (const auto& [name, size] : cases)
        EXPECT_EQ(FileSizeByName(base + name), size) << name;
}

TEST(DesktopHelpers, ClipboardIsTriedTenTimes)
{
    EXPECT_FALSE(IsRemoteSession());
    int attempts = 0;
    EXPECT_TRUE(OpenClipboardRetry([&] { return ++attempts == 3; }));
    EXPECT_EQ(attempts, 3);
    attempts = 0;
    EXPECT_FALSE(OpenClipboardRetry([&] {
        ++attempts;
        return false;
    }));
    EXPECT_EQ(attempts, 10);
    EXPECT_TRUE(OpenClipboardRetry());
}
