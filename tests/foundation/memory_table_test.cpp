/*
 * Checks a table of texts addressed by identifier and section, with integer and date-time access
 * on top, and its mirroring in an INI file. The first tests stay in memory and cover lookup,
 * deletion and the remembered last key. MirroredTable gives the table a file name, but the file
 * comes into use with ClearAll: from then on changes reach the file, and a read that finds nothing
 * in memory turns to it.
 */
#include "foundation/memory_table.h"
#include "tests/support/program_test.h"

TEST(MemoryTable, StoresTypedValuesByIdentifierAndSection)
{
    TVtCustomMemoryData table;
    EXPECT_EQ(table.GetValue("News"), "");
    // The default of -999 cannot be mistaken for a stored count.
    EXPECT_EQ(table.GetIntegerValue("News", "MemberCount", -999), -999);

    table.SetIntegerValue("News", "MemberCount", 42);
    table.SetValue("News", "Name", "Weekly news");
    table.SetValue("Offers", "Name", "x");
    EXPECT_EQ(table.GetIntegerValue("news", "membercount", -999), 42);
    // Identifier and section can also be given as one key joined by "~", again in any case.
    EXPECT_EQ(table.GetValue("NEWS~NAME"), "Weekly news");
    EXPECT_EQ(table.GetValue("Offers", "Name"), "x");
    // "Weekly news" is no number, so the caller's default comes back.
    EXPECT_EQ(table.GetIntegerValue("News", "Name", -1), -1);

    const DateTime moment(2025, 3, 12, 10, 30, 15);
    // Fractions of a second are lost in storage: 10:30:15.400 reads back as 10:30:15.
    table.SetDateTimeValue("News", "Sent", moment + std::chrono::milliseconds(400));
    table.SetDateTimeValue("News", "Day", DateTime(2025, 3, 12));
    EXPECT_EQ(table.GetDateTimeValue("News", "Sent", {}), moment);
    EXPECT_EQ(table.GetDateTimeValue("News", "Day", {}), DateTime(2025, 3, 12));
    EXPECT_EQ(table.GetDateTimeValue("News", "Name", DateTime(2000, 1, 1)), DateTime(2000, 1, 1));
    EXPECT_EQ(table.GetDateTimeValue("News", "Missing", DateTime(2000, 1, 1)), DateTime(2000, 1, 1));
}

TEST(MemoryTable, AnEmptyValueDeletesAndAnEmptyIdentifierStoresNothing)
{
    TVtCustomMemoryData table;
    table.SetIntegerValue("News", "MemberCount", 7);
    EXPECT_EQ(table.GetIntegerValue("News", "MemberCount", -999), 7);
    // The deletion uses another spelling than the read before it, so a value remembered under the
    // first spelling must go too.
    table.SetValue("NEWS", "MEMBERCOUNT", "");
    EXPECT_EQ(table.GetValue("News", "MemberCount"), "");
    EXPECT_EQ(table.GetIntegerValue("News", "MemberCount", -999), -999);

    table.SetValue("", "MemberCount", "5");
    EXPECT_EQ(table.GetValue("", "MemberCount"), "");
}

TEST(MemoryTable, ForgetsTheLastKeyWhenCleared)
{
    TVtCustomMemoryData table;
    table.SetValue("News", "Name", "Weekly");
    // This read makes the key the remembered one; without it the check after Clear would not test
    // the memory of the last key.
    EXPECT_EQ(table.GetValue("News", "Name"), "Weekly");
    table.Clear();
    EXPECT_EQ(table.GetValue("News", "Name"), "");

    // The remembered key never outlives a change made under another spelling of it.
    table.SetValue("News", "Name", "Weekly");
    EXPECT_EQ(table.GetValue("News", "Name"), "Weekly");
    table.SetValue("news", "name", "Daily");
    EXPECT_EQ(table.GetValue("News", "Name"), "Daily");
}

/// A table that mirrors its entries in a file.
class MirroredTable : public TVtCustomMemoryData {
public:
    // Setting the name does not yet open or change the file.
    explicit MirroredTable(const QString& fileName) { SetFileName(fileName); }
};

using MemoryTableFile = ProgramTest;

TEST_F(MemoryTableFile, MirrorsEntriesInAnIniFile)
{
    const QString fileName = WriteFile("cache.ini", "[Old]\nStale=1\n");
    {
        // The inner block ends the table's life before the file is read back, so anything it
        // writes on destruction is included.
        MirroredTable table(fileName);
        table.SetValue("Before", "", "not mirrored: no file is open yet");
        // Drops "Before" from memory and "Stale" from the file, and starts the mirroring.
        table.ClearAll();
        table.SetValue("News", "", "1");
        table.SetIntegerValue("News", "MemberCount", 12);
        table.SetValue("Offers", "MemberCount", "3");
        // Deleting the value removes it from the file as well, so "Offers" must not appear there.
        table.SetValue("Offers", "MemberCount", "");

        // Entries that were cleared from memory are still read from the file.
        table.Clear();
        EXPECT_EQ(table.GetIntegerValue("News", "MemberCount", -999), 12);
        EXPECT_EQ(table.GetValue("Offers", "MemberCount"), "");
    }
    const QString written = QString::fromUtf8(ReadFile("cache.ini"));
    EXPECT_FALSE(written.contains("Stale"));
    EXPECT_FALSE(written.contains("Before"));
    EXPECT_FALSE(written.contains("Offers"));
    // The table's section becomes the INI section and the identifier becomes the key: ("News",
    // "MemberCount", 12) is stored as News=12 under [MemberCount]. An entry without a section goes
    // under [VtData].
    EXPECT_TRUE(written.contains("[VtData]"));
    EXPECT_TRUE(written.contains("[MemberCount]"));
    EXPECT_TRUE(written.contains("News=12"));
}

TEST_F(MemoryTableFile, LeavesTheFileAloneWithoutClearAll)
{
    const QString fileName = WriteFile("cache.ini", "[VtData]\nNews=kept\n");
    {
        MirroredTable table(fileName);
        // The file holds this very entry, but without ClearAll it is not consulted.
        EXPECT_EQ(table.GetValue("News"), "");
        table.SetValue("News", "", "memory only");
    }
    EXPECT_EQ(ReadFile("cache.ini"), "[VtData]\nNews=kept\n");
}
