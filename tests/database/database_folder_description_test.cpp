/*
 * Tests the short description of a folder that may hold a list: its name, counts and dates, or one
 * line that names an older format or says that there is no database. Real lists are made with the
 * program's own functions, and older formats are imitated by a single file.
 */
#include "database/database_folder_description.h"
#include "database/database_info.h"
#include "database/schema_update.h"
#include "foundation/ini_file.h"
#include "foundation/ini_values.h"
#include "tests/support/program_test.h"

class DatabaseFolderDescriptionTest : public ProgramTest {
protected:
    /// A list as the program makes one, with its information file stored by a program of that version.
    QString MakeList(const QString& name, int version)
    {
        const QString folder = Path(name + "/");
        CreateOrAlterAllTables({.Folder = folder});
        TDatabaseProperties properties;
        properties.DatabaseName = name;
        properties.UniqueRecords = 12345;
        properties.Groups = 3;
        WriteDatabaseInfo(folder, properties, Path());
        IniFile info(folder + kDatabaseInfoFileName);
        // Written after WriteDatabaseInfo(), which stores the current version and would otherwise
        // replace this one.
        IniWriteInt(info, "Information", "DBVersion", version);
        info.UpdateFile();
        return folder;
    }
};

TEST_F(DatabaseFolderDescriptionTest, NamesTheListWithItsCountsDatesAndAnOlderVersion)
{
    // The version 1121 is shown as "v11.21" and 12345 members as "12,345". The current version,
    // 1300, adds nothing to the name, as the next check shows.
    EXPECT_EQ(
        DescribeDatabaseFolder(MakeList("Club News", 1121)),
        QStringList({"Club News (v11.21)", "12,345 members in 3 groups", "Created: 3/12/2025, Accessed: 3/12/2025"}));
    EXPECT_EQ(DescribeDatabaseFolder(MakeList("Choir", 1300)).value(0), "Choir");
    // A list whose information file is lost still describes itself.
    const QString unnamed = MakeList("Lost", 1300);
    // Only the information file goes; the tables remain and still mark the folder as a list.
    QFile::remove(unnamed + kDatabaseInfoFileName);
    EXPECT_EQ(DescribeDatabaseFolder(unnamed).value(0), "Unnamed Database");
}

TEST_F(DatabaseFolderDescriptionTest, TellsTheOlderFormatsFromNothing)
{
    // The files hold nothing but "x", so the name alone decides which format is reported.
    const struct {
        const char* file;
        const char* expected;
        bool older;
    } cases[] = {{"v4/DBInfo.ddt", kV4FormatDatabaseText, true},
                 {"v3/MEMROLL.DAT", kV3FormatDatabaseText, true},
                 {"other/notes.txt", kNoDatabaseFoundText, false}};
    for (const auto& [file, expected, older] : cases) {
        const QString folder = QFileInfo(WriteFile(file, "x")).path();
        const QStringList description = DescribeDatabaseFolder(folder);
        EXPECT_EQ(description, QStringList(expected)) << file;
        EXPECT_EQ(DescribesOlderFormat(description), older) << file;
    }
    // A folder that does not exist reads like one without a database.
    EXPECT_EQ(DescribeDatabaseFolder(Path("missing/")), QStringList(kNoDatabaseFoundText));
}
