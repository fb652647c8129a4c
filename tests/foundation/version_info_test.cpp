#include "foundation/version_info.h"
#include "platform/build_settings.h"
#include "tests/support/program_test.h"

#include <QSysInfo>

using VersionInfoTest = ProgramTest;

TEST(VersionInfo, VersionNumberPadsAndCutsTheMinorPart)
{
    const struct {
        const char* text;
        int expected;
    } cases[] = {{"13.02", 1302}, {"13.1", 1310}, {"13", 1300},   {"13.1.650.2000", 1316}, {"v13.02", 1302},
                 {"", 0},         {".5", 0},      {"1.0.0", 100}, {"13.x2", 1320},         {"99999999999.1", 0}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(VersionNumber(QString(text)), expected) << text;

    const VersionDigits digits = SplitVersionDigits(u"v13.1a.6");
    EXPECT_EQ(digits.Major, "13");
    EXPECT_EQ(digits.Minor, "16");
}

TEST_F(VersionInfoTest, TheProgramCarriesTheBuiltVersion)
{
    EXPECT_EQ(AppProductVersionText(), BuildSettings::Version());
    EXPECT_EQ(ProductVersionText(ModuleFileName(), true), "Quorvane " + BuildSettings::Version());
    EXPECT_EQ(AppFileVersionText().count('.'), 3);
    EXPECT_TRUE(AppFileVersionText().startsWith(BuildSettings::Version()));
    EXPECT_EQ(ProductVersionNumber(), VersionNumber(BuildSettings::Version()));
    EXPECT_EQ(ProductMajorVersion(), VersionNumber(BuildSettings::Version()) / 100);
    EXPECT_EQ(AppFolder(), QCoreApplication::applicationDirPath() + '/');

    const QString other = WriteFile("other.bin", "x");
    EXPECT_EQ(VersionInfoValue(other, "ProductVersion"), "?.?");
    EXPECT_EQ(VersionInfoValue(ModuleFileName(), "NoSuchValue"), "?.?");
    EXPECT_EQ(FileVersionText(other), "");
    EXPECT_EQ(ProductVersionNumber(other), 0);
}

TEST(VersionInfo, TheSystemIsNamedAndNoWindowsVersion)
{
    EXPECT_EQ(WindowsVersionCode(), WindowsVersion::Unknown);
    EXPECT_EQ(WindowsVersionName(), QSysInfo::prettyProductName());
    EXPECT_EQ(IsWow64(), false);
    EXPECT_FALSE(RunningInIde());
}
