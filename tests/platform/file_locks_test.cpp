/*
 * Opens and locks real files in a temporary folder and checks what the process reports about its
 * own descriptors and locks. The order of steps matters, because closing a descriptor changes the
 * answers that follow.
 */
#include "platform/file_locks.h"

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(FileLocks, TellWhatThisProcessHoldsOfAFileUnderAnyOfItsNames)
{
    const QTemporaryDir folder;
    const QString file = folder.filePath("qvn_main.dat");
    const QString link = folder.filePath("linked.dat");
    {
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        made.write("SQLite format 3");
    }
    // The link gives the file a second name, so the answers below have to depend on the file and
    // not on the path's text.
    ASSERT_TRUE(QFile::link(file, link));
    EXPECT_FALSE(ProcessHasFileOpen(file));
    EXPECT_FALSE(ProcessHoldsLockOn(file));
    EXPECT_FALSE(ProcessHasFileOpen(folder.filePath("missing.dat")));
    EXPECT_FALSE(ProcessHoldsLockOn(folder.filePath("missing.dat")));

    const int descriptor = ::open(QFile::encodeName(file).constData(), O_RDWR);
    ASSERT_GE(descriptor, 0);
    EXPECT_TRUE(ProcessHasFileOpen(file));
    EXPECT_TRUE(ProcessHasFileOpen(link));
    EXPECT_FALSE(ProcessHoldsLockOn(file));

    // A read lock on one byte, as the engine takes them.
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 128;
    lock.l_len = 1;
    // Such a lock belongs to the process and the file, not to the descriptor through which it was
    // taken.
    ASSERT_EQ(::fcntl(descriptor, F_SETLK, &lock), 0);
    EXPECT_TRUE(ProcessHoldsLockOn(file));
    EXPECT_TRUE(ProcessHoldsLockOn(link));

    // The fault that the guard looks for: any other descriptor of the file, closed, takes the lock with it.
    const int other = ::open(QFile::encodeName(link).constData(), O_RDONLY);
    ASSERT_GE(other, 0);
    ::close(other);
    EXPECT_FALSE(ProcessHoldsLockOn(file));
    // The first descriptor is still open although its lock is gone, so the two questions get
    // different answers.
    EXPECT_TRUE(ProcessHasFileOpen(file));

    ::close(descriptor);
    EXPECT_FALSE(ProcessHasFileOpen(file));
}

TEST(FileLocks, TheFilesBesideAnOpenDatabaseAreHeldWithIt)
{
    const QTemporaryDir folder;
    const QString file = folder.filePath("qvn_main.dat");
    // The empty suffix makes the database file itself.
    for (const char* side : {"", "-wal", "-shm", "-journal"}) {
        QFile made(file + side);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    const QString others[] = {file, file + "-wal", file + "-shm", file + "-journal"};
    for (const QString& name : others)
        EXPECT_FALSE(ProcessHoldsDatabaseFile(name)) << name.toStdString();

    // Only the main file is opened, yet the three names beside it count as held too.
    const int descriptor = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    ASSERT_GE(descriptor, 0);
    for (const QString& name : others)
        EXPECT_TRUE(ProcessHoldsDatabaseFile(name)) << name.toStdString();
    // A name that only ends like one, or a journal beside a file that nobody holds, is free.
    EXPECT_FALSE(ProcessHoldsDatabaseFile(folder.filePath("notes-wal")));
    // Without its suffix this name is qvn_main.datx, which isn't open.
    EXPECT_FALSE(ProcessHoldsDatabaseFile(file + "x-wal"));
    ::close(descriptor);
    EXPECT_FALSE(ProcessHoldsDatabaseFile(file + "-wal"));
}
