/*
 * Claims names with MakeTempFileName, leaves the first alone and tampers with the others, then
 * checks which ones OpenClaimed opens and which error number it gives for the rest.
 */
#include "imaging/file_buffer.h"
#include "imaging/temp_file_names.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

// A name claimed for a temporary file may be swapped for something else before it is opened; only the empty private
// file that was made is taken, and its name goes at once.
TEST(ClaimedTempFile, OnlyTheEmptyPrivateFileThatWasMadeIsOpened)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.path() + "/";

    const QString made = MakeTempFileName("doc", path);
    ASSERT_FALSE(made.isEmpty());
    // Starts at a value that success does not give, so the 0 below shows that the call set it.
    int error = -1;
    auto file = TPVTemporaryFileStream::OpenClaimed(made, error);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(error, 0);
    // The name is gone, yet the open stream still writes and reads: on Unix a file without a name
    // lives until it is closed.
    EXPECT_FALSE(QFile::exists(made));
    EXPECT_EQ(file->Write("abc", 3), 3);
    file->Seek(0);
    char back[3] = {};
    EXPECT_EQ(file->Read(back, 3), 3);
    EXPECT_EQ(QByteArray(back, 3), "abc");

    QFile target(path + "target");
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.close();
    const QString linked = MakeTempFileName("doc", path);
    ASSERT_TRUE(QFile::remove(linked));
    // The link leads to an empty file, but ELOOP shows that it is not followed.
    ASSERT_TRUE(QFile::link(target.fileName(), linked));
    EXPECT_EQ(TPVTemporaryFileStream::OpenClaimed(linked, error), nullptr);
    EXPECT_EQ(error, ELOOP);

    const QString filled = MakeTempFileName("doc", path);
    QFile replaced(filled);
    ASSERT_TRUE(replaced.open(QIODevice::WriteOnly));
    // Same name and an ordinary file, but seven bytes long instead of empty.
    replaced.write("planted");
    replaced.close();
    EXPECT_EQ(TPVTemporaryFileStream::OpenClaimed(filled, error), nullptr);
    EXPECT_EQ(error, EPERM);

    const QString open = MakeTempFileName("doc", path);
    // Still empty, but group and others may now read it, so it no longer counts as private.
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0644), 0);
    EXPECT_EQ(TPVTemporaryFileStream::OpenClaimed(open, error), nullptr);
    EXPECT_EQ(error, EPERM);

    EXPECT_EQ(TPVTemporaryFileStream::OpenClaimed(path + "missing", error), nullptr);
    EXPECT_EQ(error, ENOENT);
}
