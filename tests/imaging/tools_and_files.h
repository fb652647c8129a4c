#pragma once

// What the picture tests share: running a command-line tool that checks our files, reading and writing whole files,
// a folder of files for a test, a stream that fills up, and how far apart two pictures are.
#include "imaging/bitmap.h"
#include "imaging/stream.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace tools_and_files {

struct ToolRun {
    /// -1 when the tool could not start, crashed or ran past its time.
    int ExitCode = -1;
    /// Standard output; with MergeErrors, standard error mixed in as it came.
    QByteArray Out;
    /// Standard error; empty with MergeErrors.
    QByteArray Errors;
};

struct ToolOptions {
    bool MergeErrors = false;
    /// When set, the tool runs with this folder as its home, where it may keep its settings and caches.
    QString Home;
    int Seconds = 60;
};

inline ToolRun RunTool(const QString& program, const QStringList& arguments, const ToolOptions& options = {})
{
    QProcess process;
    if (options.MergeErrors)
        process.setProcessChannelMode(QProcess::MergedChannels);
    if (!options.Home.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", options.Home);
        environment.insert("XDG_CONFIG_HOME", options.Home + "/config");
        environment.insert("XDG_CACHE_HOME", options.Home + "/cache");
        process.setProcessEnvironment(environment);
    }
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForFinished(options.Seconds * 1000))
        return run;
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = process.readAllStandardOutput();
    run.Errors = process.readAllStandardError();
    return run;
}

/// The file's bytes; empty when it cannot be read.
inline QByteArray ReadFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
}

/// A test with a folder of its own, removed after it, for the files it writes.
class FolderTest : public ::testing::Test {
protected:
    /// Writes the bytes as the folder's file of that name, and answers its path.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        QFile file(folder_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        EXPECT_EQ(file.write(bytes), bytes.size()) << name.toStdString();
        return file.fileName();
    }
    QTemporaryDir folder_;
};

/// Takes at most Room bytes in all, then refuses the rest.
class FullTarget : public TPVStream {
public:
    explicit FullTarget(qint64 room) : Room(room) {}
    qint64 Read(void*, qint64) override { return 0; }
    qint64 Write(const void*, qint64 count) override
    {
        const qint64 taken = qBound<qint64>(0, count, Room - Taken);
        Taken += taken;
        return taken;
    }
    qint64 Seek(qint64 offset, SeekOrigin origin) override
    {
        return origin == SeekOrigin::Current && offset == 0 ? Taken : -1;
    }
    qint64 Room;
    qint64 Taken = 0;
};

/// The largest channel difference, or with mean the mean one (lossy codecs differ little on average and much at colour
/// edges); 1000 for pictures of different sizes.
inline int PictureDifference(TPVBitmap& a, TPVBitmap& b, bool mean = false)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return 1000;
    int most = 0;
    std::int64_t sum = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            const TPVRGB p = a.GetPixelAsRGB(x, y), q = b.GetPixelAsRGB(x, y);
            most = std::max({most, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        }
    return mean ? static_cast<int>(sum / (3LL * a.GetWidth() * a.GetHeight())) : most;
}

}  // namespace tools_and_files
