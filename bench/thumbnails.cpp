// Thumbnails of a folder of 2,000 JPEG photographs of 3000 x 2000 (no EXIF thumbnails) in a folder view of
// 1280 x 800 with cells of 120 x 90 and otherwise its own defaults (shadows, texts, borders, the pool of background
// loads), offscreen, against the JPEG library's
// own one-call decoder at the scale the view's loads choose (an eighth here). Each figure is the best of three.
//
//     bench_thumbnails [pictures]     2000 unless given
//
// - Opening, until the first cell shows its picture, against decoding the first screen's files reduced on one
//   thread.
// - Opening and scrolling to the end until every cell has shown its picture, against decoding every file reduced on
//   as many threads as the view's pool.
// - The same with the store that keeps only the drawn thumbnails, printed with the process's peak memory.
// - The processor time of the process over 2 idle seconds with the loaded view open.
// - Each frame of scrolling the loaded view from top to bottom and back, against drawing the same thumbnails into the
//   same cells with QPainter::drawImage.

#include "bench/support/bench.h"
#include "imaging/library_startup.h"
#include "ui/imaging/folder_mview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>
#include <turbojpeg.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 3000;
constexpr int kHeight = 2000;

/// A photograph-like picture: smooth gradients with fine detail, shifted for each file.
std::vector<unsigned char> MakePixels(int seed)
{
    std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            unsigned char* p = &pixels[(static_cast<std::size_t>(y) * kWidth + x) * 3];
            p[0] = static_cast<unsigned char>((x + seed * 13) * 255 / kWidth + ((x * 7 + y * 3) & 15));
            p[1] = static_cast<unsigned char>((y + seed * 29) * 255 / kHeight + ((x ^ y) & 31));
            p[2] = static_cast<unsigned char>((x + y + seed * 7) * 127 / (kWidth + kHeight) + ((x * y) & 7));
        }
    return pixels;
}

std::vector<QString> WriteFolder(const QString& folder, int count)
{
    QDir().mkpath(folder);
    std::vector<QString> names(count);
    for (int i = 0; i < count; ++i)
        names[i] = QStringLiteral("%1/photo%2.jpg").arg(folder).arg(i, 5, 10, QChar('0'));
    std::atomic<int> next{0};
    std::vector<std::thread> writers;
    for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency() / 2); ++t)
        writers.emplace_back([&] {
            tjhandle compressor = tjInitCompress();
            for (int i = next++; i < count; i = next++) {
                const std::vector<unsigned char> pixels = MakePixels(i % 16);
                unsigned char* jpeg = nullptr;
                unsigned long size = 0;
                tjCompress2(compressor, pixels.data(), kWidth, 0, kHeight, TJPF_BGR, &jpeg, &size, TJSAMP_420, 85, 0);
                QFile file(names[i]);
                if (file.open(QIODevice::WriteOnly))
                    file.write(reinterpret_cast<char*>(jpeg), qint64(size));
                tjFree(jpeg);
            }
            tjDestroy(compressor);
        });
    for (std::thread& writer : writers)
        writer.join();
    return names;
}

/// Decodes the files at an eighth with the JPEG library alone, on threads threads.
void DecodeReduced(const std::vector<QString>& names, int first, int last, int threads)
{
    std::atomic<int> next{first};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            tjhandle decompressor = tjInitDecompress();
            std::vector<unsigned char> out;
            for (int i = next++; i <= last; i = next++) {
                QFile file(names[i]);
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray bytes = file.readAll();
                int width = 0, height = 0, subsampling = 0, colourspace = 0;
                const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
                tjDecompressHeader3(decompressor, data, bytes.size(), &width, &height, &subsampling, &colourspace);
                const int w = (width + 7) / 8;
                const int h = (height + 7) / 8;
                out.resize(static_cast<std::size_t>(w) * h * 3);
                tjDecompress2(decompressor, data, bytes.size(), out.data(), w, 0, h, TJPF_BGR, TJFLAG_FASTDCT);
            }
            tjDestroy(decompressor);
        });
    for (std::thread& worker : workers)
        worker.join();
}

/// A folder view of the folder as it comes, but for its size and its cells; it lists the folder when first shown.
std::unique_ptr<TPictavoFolderMView> MakeView(const QString& folder, TPVStoreType storeType)
{
    auto view = std::make_unique<TPictavoFolderMView>();
    view->resize(1280, 800);
    view->SetThumbWidth(120);
    view->SetThumbHeight(90);
    view->SetStoreType(storeType);
    view->SetFolder(folder);
    return view;
}

std::vector<int> Visible(TPictavoMView& view)
{
    std::vector<int> visible;
    const TPVMIndexRange range = MViewVisibleRange(view.Grid(), view.ViewX(), view.ViewY());
    for (int i = range.First; i <= range.Last; ++i)
        if (view.IsImageVisible(i))
            visible.push_back(i);
    return visible;
}

bool Shown(TPictavoMView& view)
{
    for (int i : Visible(view))
        if (!view.HasStoredImage(i) && !view.HasCachedThumb(i))
            return false;
    return true;
}

/// Lets the events through, waiting for them without spinning, until done.
void WaitUntil(const std::function<bool()>& done)
{
    while (!done()) {
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

/// Opens the view and waits until the first cell is painted with its picture.
std::unique_ptr<TPictavoFolderMView> OpenToFirstCell(const QString& folder, TPVStoreType storeType)
{
    auto view = MakeView(folder, storeType);
    view->show();
    WaitUntil([&] { return view->HasCachedThumb(0); });
    return view;
}

/// Opens the view and scrolls a screen at a time to the end, waiting at each until every cell shows its picture.
std::unique_ptr<TPictavoFolderMView> OpenAndScrollToEnd(const QString& folder, TPVStoreType storeType)
{
    auto view = MakeView(folder, storeType);
    view->show();
    const int page = view->ClientHeight();
    for (int y = 0;; y += page) {
        view->SetViewY(y);
        WaitUntil([&] { return Shown(*view); });
        if (view->ViewY() >= view->GetMaxViewXY().y())
            break;
    }
    return view;
}

long PeakMemoryKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char* argv[])
{
    const BenchHome home;
    QApplication application(argc, argv);
    const LibraryScope library;
    const int count = argc > 1 ? std::max(100, std::atoi(argv[1])) : 2000;
    std::printf("Writing %d photographs of %d x %d ...\n", count, kWidth, kHeight);
    std::fflush(stdout);
    const QString folder = home.Path("photos");
    const std::vector<QString> names = WriteFolder(folder, count);

    const int pool = TPictavoFolderMView().ThreadPoolSize;
    int firstScreen = 0;
    {
        auto view = MakeView(folder, pvtThumb);
        view->show();
        firstScreen = int(Visible(*view).size());
        if (view->GetImageCount() != count) {
            std::printf("The folder view lists %d files of %d.\n", view->GetImageCount(), count);
            return 1;
        }
    }

    const double firstCell = BestSeconds(3, [&] { OpenToFirstCell(folder, pvtThumb); });
    const double firstScreenDecode = BestSeconds(3, [&] { DecodeReduced(names, 0, firstScreen - 1, 1); });
    Report({QStringLiteral("Opening until the first cell is painted (%1 cells a screen)").arg(firstScreen), firstCell,
            firstScreenDecode, 3});

    const double allCells = BestSeconds(3, [&] { OpenAndScrollToEnd(folder, pvtThumb); });
    const double allDecode = BestSeconds(3, [&] { DecodeReduced(names, 0, count - 1, pool); });
    Report({QStringLiteral("Opening and scrolling until every cell is painted (%1 loads)").arg(pool), allCells,
            allDecode, 1.5});

    long peakBefore = PeakMemoryKiB();
    const double fastCells = BestSeconds(3, [&] { OpenAndScrollToEnd(folder, pvtFastThumb); });
    std::printf("%-62s %9.4f s / %9.4f s = %5.2f  (printed)  peak memory %ld MiB (%ld MiB before)\n",
                "The same with the fast thumbnail store", fastCells, allDecode, fastCells / allDecode,
                PeakMemoryKiB() / 1024, peakBefore / 1024);

    auto view = OpenAndScrollToEnd(folder, pvtThumb);
    WaitUntil([&] { return view->RunningLoadCount() == 0 && view->PendingLoads().empty(); });
    const double processorBefore = ProcessorSeconds();
    QElapsedTimer idle;
    idle.start();
    {
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const double idleSeconds = idle.nsecsElapsed() / 1e9;
    Report({QStringLiteral("Processor time over 2 idle seconds, view open"), ProcessorSeconds() - processorBefore,
            idleSeconds, 0.02});

    // Every frame of scrolling the loaded view, a row at a time, against drawing its thumbnails into its cells.
    view->SetViewY(0);
    view->viewport()->repaint();
    const int step = view->ThumbHeight() + view->VertBorder();
    const int maxY = view->GetMaxViewXY().y();
    std::vector<int> positions;
    for (int y = 0; y <= maxY; y += step)
        positions.push_back(y);
    for (int y = maxY; y >= 0; y -= step)
        positions.push_back(y);
    // At the window's ratio, so that the reference copies each cell pixel for pixel as the window does.
    QImage canvas(view->viewport()->size() * view->devicePixelRatioF(), QImage::Format_RGB32);
    canvas.setDevicePixelRatio(view->devicePixelRatioF());
    double worst = 0, worstOurs = 0, worstReference = 0;
    int cellsDrawn = 0, cellsDiffering = 0;
    // Loaded at every position, as scrolling shows it: a screen step may have passed over cells that a row step shows.
    for (int y : positions) {
        view->SetViewY(y);
        view->viewport()->repaint();
        WaitUntil([&] { return Shown(*view); });
    }
    for (int y : positions) {
        view->SetViewY(y);
        const double first = Seconds([&] { view->viewport()->repaint(); });
        // The reference: the same thumbnails, cut from what the view drew, drawn into the same cells.
        const QImage drawn = view->viewport()->grab().toImage();
        const double ratio = drawn.devicePixelRatio();
        std::vector<std::pair<QRect, QImage>> cells;
        for (int i : Visible(*view)) {
            const QRect cell(view->GetImageX(i) - view->ViewX(), view->GetImageY(i) - view->ViewY(), view->ThumbWidth(),
                             view->ThumbHeight());
            const QRect pixels(QPoint(int(cell.x() * ratio), int(cell.y() * ratio)), cell.size() * ratio);
            cells.emplace_back(cell, drawn.copy(pixels));
        }
        const auto drawReference = [&] {
            QPainter painter(&canvas);
            for (const auto& [rect, image] : cells)
                painter.drawImage(rect, image);
        };
        // Best of three each, the two taken in turn, so that a busy moment of the machine falls on both alike.
        double ours = first;
        double reference = Seconds(drawReference);
        for (int run = 1; run < 3; ++run) {
            ours = std::min(ours, Seconds([&] { view->viewport()->repaint(); }));
            reference = std::min(reference, Seconds(drawReference));
        }
        // Both sides draw the same cells: the reference's canvas holds, cell for cell, what the view shows.
        const QImage referenceDrawn = canvas.convertToFormat(drawn.format());
        for (const auto& [rect, image] : cells) {
            const QRect pixels(QPoint(int(rect.x() * ratio), int(rect.y() * ratio)), rect.size() * ratio);
            ++cellsDrawn;
            if (referenceDrawn.copy(pixels) != drawn.copy(pixels))
                ++cellsDiffering;
        }
        if (ours / reference > worst) {
            worst = ours / reference;
            worstOurs = ours;
            worstReference = reference;
        }
    }
    Report({QStringLiteral("Worst frame of scrolling top to bottom and back (%1 frames)").arg(positions.size()),
            worstOurs, worstReference, 1.5});
    std::printf("The reference drew %d cells, %d of them other than the view's.\n", cellsDrawn, cellsDiffering);
    return cellsDiffering == 0 ? 0 : 1;
}
