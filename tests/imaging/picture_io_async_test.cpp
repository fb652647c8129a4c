// The input/output component's asynchronous mode: reads on the component's own thread, stopped, waited for and served
// in order, and the readers of every format loading on several components at once.
#include "camera_raw_file.h"
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/library_startup.h"
#include "imaging/picture_io.h"
#include "imaging/stream.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Two metafiles, each a red rectangle on a 40 by 20 frame.
const QByteArray kWmf = QByteArray::fromHex(
    "d7cdc69a000000000000280014006000000000004d57010009000003340000000200080000000000050000000b0200000000050000"
    "000c021400280007000000fc020000ff0000000000040000002d01000008000000fa0205000000000000000000040000002d010100"
    "070000001b040f001e0005000a00030000000000");
const QByteArray kEmf = QByteArray::fromHex(
    "0100000058000000000000000000000027000000130000000000000000000000220400001102000020454d4600000100b400000006"
    "0000000200000000000000000000000000000000040000000300000e010000cb00000027000000180000000100000000000000ff00"
    "000000000000250000000c00000001000000250000000c000000080000802b000000180000000a000000050000001e0000000f0000"
    "000e00000014000000000000001000000014000000");

// A picture with colour in every block and row, so that each reader's output is worth comparing.
void Paint(TPVBitmap& bitmap, int width, int height, int seed)
{
    ASSERT_TRUE(bitmap.Allocate(width, height, pv24RGB));
    // Red steps with the column, green with the row and blue with diagonal bands; the seed shifts
    // red and blue. With seed 3, pixel (10, 4) gets red 73, green 20 and blue 43 (14 / 8 = band 1,
    // times 40, plus 3).
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel24(x, y,
                              static_cast<std::uint32_t>(((x * 7 + seed) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 |
                                                         (((x + y) / 8 * 40 + seed) & 0xFF)));
}

// Hashes the pixels in reading order, so swapped pixels or channels show up as well as altered
// ones. The size goes into the starting value, which tells 40 by 30 from 30 by 40 even when the
// pixels run in the same sequence. The products wrap modulo 2^64, which unsigned arithmetic
// defines.
std::uint64_t Checksum(TPVBitmap& bitmap)
{
    std::uint64_t sum = 1469598103934665603ull ^ static_cast<std::uint64_t>(bitmap.GetWidth()) << 32 ^
                        static_cast<std::uint64_t>(bitmap.GetHeight());
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x) {
            const TPVRGB p = bitmap.GetPixelAsRGB(x, y);
            sum = (sum ^ static_cast<std::uint64_t>(p.r << 16 | p.g << 8 | p.b)) * 1099511628211ull;
        }
    return sum;
}

// Waits for a number of completions.
class Completions {
public:
    // Call it last in a completion handler: what the handler wrote before it is then visible to
    // the thread that WaitFor releases, since both go through lock_.
    void Add()
    {
        const std::lock_guard lock(lock_);
        ++count_;
        changed_.notify_all();
    }
    // The count is a running total that is not reset, so a second round in one test must wait for
    // the sum of both. A completion that does not come gives false after 60 seconds instead of
    // hanging the test.
    bool WaitFor(int count)
    {
        std::unique_lock lock(lock_);
        return changed_.wait_for(lock, 60s, [&] { return count_ >= count; });
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    int count_ = 0;
};

// A picture in memory whose first read waits until the test opens the gate.
class GatedStream : public TPVMemStream {
public:
    explicit GatedStream(const QByteArray& bytes) : TPVMemStream(bytes.constData(), bytes.size()) {}
    // The first call announces itself and blocks the thread that reads. Once the gate is open,
    // later calls pass straight through, because open_ stays set.
    qint64 Read(void* buffer, qint64 count) override
    {
        std::unique_lock lock(lock_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
        // Released before the real read, so that WaitEntered and Open are not held up by it.
        lock.unlock();
        return TPVMemStream::Read(buffer, count);
    }
    // Returns at once if a read has already come in, because entered_ stays set. There is no time
    // limit.
    void WaitEntered()
    {
        std::unique_lock lock(lock_);
        changed_.wait(lock, [&] { return entered_; });
    }
    void Open()
    {
        const std::lock_guard lock(lock_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool entered_ = false, open_ = false;
};

// Members are destroyed in reverse order, so the folder with its files goes before library_, and
// the components and streams local to a test go before both.
class PictureIOAsync : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return folder_.filePath(name); }
    // Goes through gate.png, which each call overwrites, and hands back the encoded bytes. The
    // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    QByteArray Png(int width, int height, int seed)
    {
        TPVBitmap picture;
        Paint(picture, width, height, seed);
        EXPECT_TRUE(TPictavoIO::CreateForBitmap(picture)->SaveToFile(Path("gate.png")));
        QFile file(Path("gate.png"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    LibraryScope library_;
    QTemporaryDir folder_;
};

TEST_F(PictureIOAsync, ReadsReturnAtOnceAndFinishOnTheComponentsThread)
{
    TPVBitmap original;
    Paint(original, 40, 30, 3);
    ASSERT_TRUE(TPictavoIO::CreateForBitmap(original)->SaveToFile(Path("a.png")));
    QFile metafile(Path("m.wmf"));
    ASSERT_TRUE(metafile.open(QIODevice::WriteOnly));
    metafile.write(kWmf);
    metafile.close();

    // Declared before io and so destroyed after it, since the handler refers to these variables
    // from the component's thread. They need no lock of their own: the test reads them after
    // WaitFor has seen the matching Add.
    Completions done;
    std::thread::id finishedOn;
    bool abortingThen = false;
    int widthThen = 0;
    TPictavoIO io;
    io.SetAsynchronous(true);
    io.OnFinishWork = [&](TPictavoIO* sender) {
        finishedOn = std::this_thread::get_id();
        abortingThen = sender->Aborting();
        widthThen = sender->Params.Width;
        done.Add();
    };

    struct Case {
        const char* name;
        std::function<bool()> read;
        bool fails;
        int width;
    };
    // The order matters for the last entry: the failed read leaves Params.Width at the 80 of the
    // metafile before it.
    const Case cases[] = {
        {"by extension", [&] { return io.LoadFromFile(Path("a.png")); }, false, 40},
        {"by content", [&] { return io.LoadFromFileAuto(Path("a.png")); }, false, 40},
        {"parameters", [&] { return io.ParamsFromFile(Path("a.png")); }, false, 40},
        {"first picture", [&] { return io.Seek(0, Path("a.png")); }, false, 40},
        {"metafile", [&] { return io.ImportMetaFile(Path("m.wmf"), 80); }, false, 80},
        {"missing file", [&] { return io.LoadFromFile(Path("none.png")); }, true, 80},
    };
    int count = 0;
    for (const Case& c : cases) {
        // Shrinks the bitmap to one pixel, so that a picture left by the previous case cannot pass
        // for a fresh result.
        io.AttachedBitmap().Allocate(1, 1, pv24RGB);
        ASSERT_TRUE(c.read()) << c.name;  // handed over, whatever the outcome
        ASSERT_TRUE(done.WaitFor(++count)) << c.name;
        EXPECT_NE(finishedOn, std::this_thread::get_id()) << c.name;
        EXPECT_EQ(abortingThen, c.fails) << c.name;
        EXPECT_EQ(widthThen, c.width) << c.name;
        // Pixels are compared for the three reads that load the PNG's picture; the parameter read,
        // the metafile and the failure are left out.
        if (!c.fails && c.width == 40 && std::string(c.name) != "parameters") {
            EXPECT_EQ(Checksum(io.AttachedBitmap()), Checksum(original)) << c.name;
        }
    }

    // Switched off, the same component reads in the caller's thread again.
    io.SetAsynchronous(false);
    EXPECT_TRUE(io.LoadFromFile(Path("a.png")));
    // The handler is still attached and has run inside LoadFromFile, so no wait is needed before
    // looking at finishedOn.
    EXPECT_EQ(finishedOn, std::this_thread::get_id());
}

TEST_F(PictureIOAsync, AStopEndsTheRunningReadAndAnotherWaitsForIt)
{
    const QByteArray first = Png(30, 20, 1);
    TPVBitmap second;
    Paint(second, 12, 9, 2);
    ASSERT_TRUE(TPictavoIO::CreateForBitmap(second)->SaveToFile(Path("b.png")));

    Completions done;
    std::mutex lock;
    std::vector<std::pair<int, bool>> finished;  // the picture's width and Aborting, for each read in turn
    // The bytes and the stream are both declared before io and outlive it, as its thread may still
    // be reading from them.
    GatedStream gated(first);
    TPictavoIO io;
    io.SetAsynchronous(true);
    io.OnFinishWork = [&](TPictavoIO* sender) {
        {
            const std::lock_guard guard(lock);
            finished.emplace_back(sender->Params.Width, sender->Aborting());
        }
        done.Add();
    };

    // Stopped while its stream holds it up, the read fails; the read asked for meanwhile waits, then succeeds.
    ASSERT_TRUE(io.LoadFromStreamPNG(gated));
    // Makes sure the read is running and held before the stop is asked for; otherwise the stop
    // could arrive before the read had begun.
    gated.WaitEntered();
    io.SetAborting(true);
    // The gate has to be opened from another thread: the next LoadFromFile may block until the
    // stopped read has ended, and that read cannot end while the gate is shut. The 100 ms delay
    // gives the new read time to be requested first.
    std::thread opener([&] {
        std::this_thread::sleep_for(100ms);
        gated.Open();
    });
    ASSERT_TRUE(io.LoadFromFile(Path("b.png")));
    opener.join();
    ASSERT_TRUE(done.WaitFor(2));
    ASSERT_EQ(finished.size(), 2u);
    EXPECT_TRUE(finished[0].second);
    // The stop counts for the read it was aimed at; the next one, of b.png, ends with Aborting
    // false.
    EXPECT_EQ(finished[1], std::make_pair(12, false));

    // A read started from the completion handler runs after the one that is ending, on the same thread.
    finished.clear();
    bool chained = false;
    io.OnFinishWork = [&](TPictavoIO* sender) {
        {
            const std::lock_guard guard(lock);
            finished.emplace_back(sender->Params.Width, sender->Aborting());
        }
        // Set before the load, so that the handler's run for b.png does not start a third read.
        if (!chained) {
            chained = true;
            EXPECT_TRUE(sender->LoadFromFile(Path("b.png")));
        }
        done.Add();
    };
    ASSERT_TRUE(io.LoadFromFile(Path("none.png")));
    // The two completions of the first half plus two from this one.
    ASSERT_TRUE(done.WaitFor(4));
    {
        const std::lock_guard guard(lock);
        ASSERT_EQ(finished.size(), 2u);
        EXPECT_TRUE(finished[0].second);
        EXPECT_EQ(finished[1], std::make_pair(12, false));
    }
    ASSERT_TRUE(io.SaveToFile(Path("c.png")));  // a save waits for the reads
    EXPECT_EQ(Checksum(io.AttachedBitmap()), Checksum(second));
}

TEST_F(PictureIOAsync, FreeingTheComponentStopsTheReadAndWaitsForIt)
{
    const QByteArray bytes = Png(30, 20, 4);
    GatedStream gated(bytes);
    // Plain variables are enough: they are looked at after reset() has returned, when the
    // component's thread must be done with them.
    bool finished = false, aborting = false;
    auto io = std::make_unique<TPictavoIO>();
    io->SetAsynchronous(true);
    io->OnFinishWork = [&](TPictavoIO* sender) {
        aborting = sender->Aborting();
        finished = true;
    };
    ASSERT_TRUE(io->LoadFromStreamFormat(gated, kFileTypePNG));
    gated.WaitEntered();
    std::thread opener([&] {
        std::this_thread::sleep_for(100ms);
        gated.Open();
    });
    // Has to block until the held read has ended, which is why opener opens the gate. If it
    // returned without waiting, finished would still be false during the 100 ms delay.
    io.reset();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(aborting);
    opener.join();
}

TEST_F(PictureIOAsync, ComponentsReadingAtOnceGiveTheSamePixels)
{
    TPVBitmap picture;
    // At 97 pixels a 24-bit row takes 291 bytes, not a multiple of four, so a format that pads its
    // rows, such as BMP, has padding to skip.
    Paint(picture, 97, 61, 9);
    std::vector<QString> files;
    for (const char* name : {"p.jpg", "p.png", "p.bmp", "p.gif", "p.tif", "p.pcx", "p.ppm"}) {
        files.push_back(Path(name));
        ASSERT_TRUE(TPictavoIO::CreateForBitmap(picture)->SaveToFile(files.back())) << name;
    }
    files.push_back(Path("shot.nef"));
    ASSERT_TRUE(camera_raw_file::WriteRawFile(files.back()));
    for (const auto& [name, bytes] : {std::pair{"m.wmf", kWmf}, std::pair{"m.emf", kEmf}}) {
        QFile file(Path(name));
        // The destructor closes the file at the end of each pass, so its data is written out
        // before the reads below.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        files.push_back(file.fileName());
    }

    // The reference is a synchronous read of the same file, not the painted picture, so JPEG's
    // losses and GIF's palette do not disturb the comparison. A new component for each file keeps
    // one file's Params from affecting the next.
    std::vector<std::uint64_t> expected;
    for (const QString& file : files) {
        TPictavoIO io;
        ASSERT_TRUE(io.LoadFromFileAuto(file)) << file.toStdString();
        expected.push_back(Checksum(io.AttachedBitmap()));
    }

    // Each component reads every file once, each starting at another one, and chains the next read from its
    // completion handler; the pixels are compared once all have ended.
    constexpr int kComponents = 8;
    const int count = static_cast<int>(files.size());
    struct Reader {
        TPictavoIO io;
        int start = 0, done = 0;
        std::vector<std::uint64_t> sums;
    };
    Completions completions;
    std::vector<std::unique_ptr<Reader>> readers;
    for (int i = 0; i < kComponents; ++i) {
        // Held by pointer, so that the address the handler captures stays valid when reader is
        // moved into the vector and the vector grows.
        auto reader = std::make_unique<Reader>();
        reader->start = i % count;
        reader->sums.assign(count, 0);
        reader->io.SetAsynchronous(true);
        reader->io.OnFinishWork = [&, r = reader.get()](TPictavoIO* io) {
            // Here done still counts the reads before this one: with ten files, start 7 and done 5
            // give (7 + 5) % 10, file 2.
            const int file = (r->start + r->done) % count;
            r->sums[file] = io->Aborting() ? 0 : Checksum(io->AttachedBitmap());
            if (++r->done < count) {
                io->Params.Width = io->Params.Height = 0;  // metafiles are drawn at the size asked
                io->LoadFromFileAuto(files[(r->start + r->done) % count]);
            }
            completions.Add();
        };
        readers.push_back(std::move(reader));
    }
    for (auto& reader : readers)
        ASSERT_TRUE(reader->io.LoadFromFileAuto(files[reader->start]));
    // Eight components times ten files make 80 completions.
    ASSERT_TRUE(completions.WaitFor(kComponents * count));
    for (auto& reader : readers) {
        reader->io.SetAsynchronous(false);
        reader->io.SetAttachedBitmap(nullptr);  // waits for the last completion handler to return
        for (int file = 0; file < count; ++file)
            EXPECT_EQ(reader->sums[file], expected[file]) << files[file].toStdString();
    }
}

}  // namespace
