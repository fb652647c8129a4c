/*
 * Checks how temporary file names are drawn, claimed on disk and placed in a folder. The first
 * test feeds MakeTempFileName a fixed list of draws. The second lets NewTempFileName draw for
 * itself and looks only at the folder and the shape of the name.
 */
#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/temp_file_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(TempFileNames, ANameIsClaimedPrivatelyAndATakenOneDrawnAgain)
{
    QTemporaryDir folder;
    const QString path = folder.path() + "/";
    QFile taken(path + "pre-0000002A.tmp");
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    // 42 is 0x2A, the name already taken, so the first two draws collide and the third wins,
    // padded to eight hex digits.
    std::vector<uint32_t> draws{42, 42, 0xABCDEF};
    size_t next = 0;
    const QString name = MakeTempFileName("pre", path, [&] { return draws.at(next++); });
    EXPECT_EQ(name, path + "pre-00ABCDEF.tmp");
    EXPECT_EQ(next, 3u);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 0);

    // A folder that does not exist gives no name instead of drawing for ever.
    EXPECT_EQ(MakeTempFileName("pre", path + "missing/"), "");
}

TEST(TempFileNames, NewNamesGoToTheLibrarysFolderOrElseTheSystems)
{
    static const QRegularExpression pattern("^pvtemp-[0-9A-F]{8}\\.tmp$");
    TPVLibraryContext library;
    const QString system = NewTempFileName();
    EXPECT_EQ(QFileInfo(system).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_TRUE(pattern.match(QFileInfo(system).fileName()).hasMatch()) << system.toStdString();
    // The call leaves a real file in the system's folder; nothing else here removes it.
    QFile::remove(system);

    QTemporaryDir folder;
    library.Settings().TemporaryFolder = folder.path();
    const QString own = NewTempFileName();
    EXPECT_EQ(QFileInfo(own).absolutePath(), folder.path());
    EXPECT_TRUE(QFileInfo::exists(own));
}
