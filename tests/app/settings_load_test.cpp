#include "app/program_settings.h"
#include "app/settings_load.h"
#include "foundation/ini_file.h"
#include "foundation/scrambler.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings_folder.h"
#include "tests/support/program_test.h"

#include <QLocale>

namespace {

class SettingsLoad : public ProgramTest {
protected:
    QString SettingsIni() const { return GetSettingsFolder() + "Settings.ini"; }

    /// A fixture as the settings file, written under the date format of this system.
    void WriteSettings(const QString& fixture)
    {
        IniFile ini(SourcePath("tests/app/fixtures/" + fixture));
        ini.WriteString("Defaults", "SystemDateFormat", QLocale().dateFormat(QLocale::ShortFormat));
        ini.SetFileName(SettingsIni());
        ASSERT_TRUE(ini.UpdateFile());
    }

    /// "Section/Key" of every key whose value differs between the two files, or that only one of them has.
    static QStringList Differences(const IniFile& expected, const IniFile& actual, const QStringList& ignored = {})
    {
        QStringList differences;
        auto compare = [&](const IniFile& a, const IniFile& b, bool both) {
            for (const QString& section : a.ReadSections())
                for (const QString& key : a.ReadSection(section)) {
                    const QString name = section + '/' + key;
                    if (ignored.contains(key) || differences.contains(name))
                        continue;
                    if (!b.ValueExists(section, key) ||
                        (both && a.ReadString(section, key) != b.ReadString(section, key)))
                        differences.append(name + "=" + a.ReadString(section, key) + " | " +
                                           b.ReadString(section, key));
                }
        };
        compare(expected, actual, true);
        compare(actual, expected, false);
        return differences;
    }
};

}  // namespace

TEST_F(SettingsLoad, AFullFileRoundTripsWithForeignSectionsAndUnknownKeys)
{
    IniFile full(SourcePath("tests/app/fixtures/full_settings.ini"));
    full.WriteString("Defaults", "SystemDateFormat", QLocale().dateFormat(QLocale::ShortFormat));
    full.WriteString("Servers", "ProfilePasswordX", ScrambleText("profile secret"));
    full.WriteString("Remote_Admin_Commands", "RemoteAdminCommandsPasswordX", ScrambleText("admin secret"));
    // The marker counter moves on at every load, so that marks of the last run never match.
    full.WriteString("Settings", "CurrentSearchFilterValue", "10");
    full.SetFileName(SettingsIni());
    ASSERT_TRUE(full.UpdateFile());

    LoadAllSettings(true);
    EXPECT_EQ(Instance<TRemoteAdminCommands>().RemoteAdminCommandsPassword, "admin secret");
    EXPECT_EQ(Instance<TProgramSettings>().ProfilePassword, "profile secret");
    ASSERT_TRUE(SaveAllSettings());

    full.WriteString("Settings", "CurrentSearchFilterValue", "11");
    EXPECT_THAT(Differences(full, IniFile(SettingsIni())), testing::IsEmpty());
}
