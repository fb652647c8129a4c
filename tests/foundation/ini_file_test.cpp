#include "foundation/ini_file.h"
#include "tests/support/program_test.h"

#include <QFile>

namespace {

const QByteArray kSample = "\xEF\xBB\xBF"
                           "; made by hand\r\n"
                           "[Main]\r\n"
                           "Name = News \r\n"
                           "# a note\r\n"
                           "Unknown=kept\r\n"
                           "\r\n"
                           "[Other]\r\n"
                           "Count=3\r\n";

}  // namespace

using IniFileTest = ProgramTest;

TEST_F(IniFileTest, ReadsNamesIgnoringCaseAndKeepsWhatItDoesNotKnow)
{
    IniFile ini;
    ini.SetText(kSample);
    EXPECT_EQ(ini.ReadString("MAIN", "name"), "News");
    EXPECT_EQ(ini.ReadString("main", "Missing", "fallback"), "fallback");
    EXPECT_EQ(ini.ReadString("Nowhere", "Name", "fallback"), "fallback");
    EXPECT_EQ(ini.ReadSections(), QStringList({"Main", "Other"}));
    EXPECT_EQ(ini.ReadSection("main"), QStringList({"Name", "Unknown"}));
    EXPECT_EQ(ini.ReadSectionValues("Other"), QStringList({"Count=3"}));
    EXPECT_TRUE(ini.ValueExists("other", "COUNT"));
    EXPECT_FALSE(ini.ValueExists("Other", "Name"));

    // A changed value stays in its place, a new key goes before the blank line, a new section at the end.
    ini.WriteString("main", "NAME", "Daily = news");
    ini.WriteString("Main", "Added", "1");
    ini.WriteString("New", "Key", "[not a section]");
    EXPECT_EQ(ini.ToText(), "; made by hand\n"
                            "[Main]\n"
                            "Name=Daily = news\n"
                            "# a note\n"
                            "Unknown=kept\n"
                            "Added=1\n"
                            "\n"
                            "[Other]\n"
                            "Count=3\n"
                            "\n"
                            "[New]\n"
                            "Key=[not a section]\n");
}

TEST_F(IniFileTest, ALineBreakInAValueCannotAddLinesToTheFile)
{
    IniFile ini;
    ini.WriteString("Main", "Name", "one\r\n[Injected]\nKey=two");
    IniFile reread;
    reread.SetText(ini.ToText());
    EXPECT_EQ(reread.ReadSections(), QStringList({"Main"}));
    EXPECT_EQ(reread.ReadSection("Main"), QStringList({"Name"}));
}

TEST_F(IniFileTest, DeletesKeysAndSections)
{
    IniFile ini;
    ini.SetText(kSample);
    ini.DeleteKey("MAIN", "unknown");
    ini.EraseSection("other");
    ini.DeleteKey("Nowhere", "Name");
    EXPECT_EQ(ini.ReadSection("Main"), QStringList({"Name"}));
    EXPECT_FALSE(ini.SectionExists("Other"));
    // A section of that name starts afresh.
    ini.WriteString("Other", "Fresh", "1");
    EXPECT_EQ(ini.ReadSectionValues("Other"), QStringList({"Fresh=1"}));
    ini.Clear();
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    EXPECT_TRUE(ini.ToText().isEmpty());
}

TEST_F(IniFileTest, SavesAndLoadsTheFileWhole)
{
    const QString fileName = Path("Settings.ini");
    IniFile missing(fileName);
    EXPECT_TRUE(missing.ReadSections().isEmpty());
    EXPECT_FALSE(missing.Modified());

    missing.WriteString("Main", "Name", "Ünïcödé 😀");
    EXPECT_TRUE(missing.Modified());
    ASSERT_TRUE(missing.UpdateFile());
    EXPECT_FALSE(missing.Modified());
    EXPECT_EQ(ReadFile(fileName), "[Main]\nName=Ünïcödé 😀\n");

    IniFile loaded(fileName);
    EXPECT_EQ(loaded.ReadString("main", "name"), "Ünïcödé 😀");
    loaded.WriteString("Main", "Name", "Ünïcödé 😀");
    EXPECT_FALSE(loaded.Modified()) << "the same value again changes nothing";

    IniFile nowhere(Path("no/such/folder/Settings.ini"));
    nowhere.WriteString("Main", "Name", "x");
    EXPECT_FALSE(nowhere.UpdateFile());

    WriteFile("Unreadable.ini", "[Main]\nName=x\n");
    QFile::setPermissions(Path("Unreadable.ini"), QFileDevice::WriteOwner);
    if (!QFile(Path("Unreadable.ini")).open(QIODevice::ReadOnly)) {  // root reads it anyway
        IniFile unreadable(Path("Unreadable.ini"));
        EXPECT_FALSE(unreadable.Reload());
        EXPECT_TRUE(unreadable.ReadSections().isEmpty());
    }
}
