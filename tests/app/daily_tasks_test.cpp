/*
 * Covers the work done once a day: the range of days for birthday greetings, the guard against a
 * second run on the same day, and the backup and export of members to CSV files. The backup
 * settings belong to a program-wide instance that the tests change directly before calling
 * PerformDailyTasks, BackupMailingList or BackupFolder. Files are read back through CsvLines,
 * which checks the encoding mark and splits the rows.
 */
#include "app/automated_sending.h"
#include "app/retrieval_timer.h"
#include "database/database_info.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings_folder.h"
#include "members/group_editing.h"
#include "tests/app/timers_fixture.h"

#include <QDir>
#include <QFileInfo>

namespace {

class DailyTasks : public TimersTest {
protected:
    // A reference, not a copy: what a test assigns here is what the backup functions read.
    TDatabaseBackup& backup = Instance<TDatabaseBackup>();

    /// Ann in News, Bob in News and Offers, Cy in no group.
    void AddThreeMembers()
    {
        const int news = CreateGroup({.Name = "News"});
        const int offers = CreateGroup({.Name = "Offers"});
        // The quotes in this name and the comma in the next are there for the CSV test, where both
        // need quoting to stay within one field.
        const int ann = AddMember("ann@example.org", "Ann \"Nan\" Lee");
        const int bob = AddMember("bob@example.org", "Lee, Bob");
        AddMember("cy@example.org");
        Join(ann, news);
        Join(bob, news);
        Join(bob, offers);
    }

    QStringList CsvLines(const QString& file)
    {
        QByteArray bytes = ReadFile(file);
        // The three bytes are the UTF-8 byte order mark. It is checked and then cut off, because
        // otherwise the heading row would not start with its first quote.
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        bytes.remove(0, 3);
        // The last row ends with a line break too. Skipping empty parts drops the piece after it,
        // so the number of lines is the number of rows, heading included.
        return QString::fromUtf8(bytes).split("\r\n", Qt::SkipEmptyParts);
    }
};

}  // namespace

TEST(BirthdayGreetingDays, FromTheDayAfterTheLastGreetingAndNoMoreThanAWeek)
{
    constexpr int today = 45'728;
    // The range starts the day after the last greeting, or after the last daily run if there was
    // no greeting, but not before today - 6. With a last greeting at today - 30 the next day would
    // be 45,699; the limit is 45,722, so that is the start. A greeting today gives 45,729, past
    // the end of the range, which makes it empty.
    const struct {
        int lastGreeting;
        int lastDaily;
        int from;
    } cases[] = {
        {today - 1, today - 1, today},       // the usual day
        {today - 3, today - 1, today - 2},   // the greetings' own day counts
        {0, today - 2, today - 1},           // before the first greeting: the last daily run
        {today - 30, today - 1, today - 6},  // a month away: the last week only
        {0, 0, today - 6},                   // the first run ever
        {today, today, today + 1},           // greeted today already: nobody
    };
    for (const auto& c : cases) {
        const DayRange days = BirthdayGreetingDays(c.lastGreeting, c.lastDaily, today);
        EXPECT_EQ(days.From, c.from) << c.lastGreeting << " " << c.lastDaily;
        EXPECT_EQ(days.To, today);
    }
}

TEST_F(DailyTasks, RunOnceADayUnlessForced)
{
    const int today = kTestTime.DayNumber();
    // Three days behind, so the unforced run is due.
    checking.LastDailyTaskProcessing = today - 3;
    program.LastBirthdayDeliveryDate = 0;
    PerformDailyTasks(false, false);
    EXPECT_EQ(checking.LastDailyTaskProcessing, today);
    EXPECT_EQ(program.LastBirthdayDeliveryDate, today);

    // Done for today: only a forced run does the work again, and the backup shows it.
    backup.AutomaticBackUp = TDatabaseBackup::DailyOrOnClosing;
    backup.BackUpFolder = Path("backups/");
    QDir().mkpath(Path("backups"));
    // The backup needs a member: for an empty list no file is written, and the forced run below
    // would prove nothing.
    AddMember("ann@example.org");
    // The backup is switched on by now, but the day is already marked as done, so the folder must
    // stay empty.
    PerformDailyTasks(false, false);
    EXPECT_TRUE(QDir(Path("backups")).isEmpty());
    PerformDailyTasks(false, true);
    EXPECT_EQ(QDir(Path("backups")).entryList(QDir::Files).size(), 1);
}

TEST_F(DailyTasks, TheBackupFileHoldsEveryMemberWithGroupsAndTheSettingsBesideIt)
{
    AddThreeMembers();
    backup.BackUpFolder = Path("backups");
    QDir().mkpath(Path("backups"));
    gDatabaseProperties().DatabaseName = "Club/Ann's";
    WriteFile(GetSettingsFolder() + "Settings.ini", "[Settings]\nUIStyle=1\n");

    ASSERT_TRUE(BackupMailingList(false, true, false));

    // The slash of the name cannot lead into another folder; the apostrophe stays.
    const QString file = Path("backups/Backup-ClubAnn's-2025-03-12.csv");
    ASSERT_TRUE(QFileInfo::exists(file));
    const QStringList lines = CsvLines(file);
    // The heading and three members. Cy is in no group and still has to appear.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(R"("Member ID","E-mail","Group","Full Name",)")) << lines[0];
    EXPECT_TRUE(lines[0].endsWith(R"(,"Insertion Date","Notes")")) << lines[0];
    EXPECT_TRUE(lines[1].contains(R"(,"ann@example.org","News","Ann ""Nan"" Lee",)")) << lines[1];
    // Several groups share one field, joined by a comma, so the quotes around it are what keeps
    // the columns aligned.
    EXPECT_TRUE(lines[2].contains(R"(,"bob@example.org","News,Offers","Lee, Bob",)")) << lines[2];
    EXPECT_TRUE(lines[3].contains(R"(,"cy@example.org","",)")) << lines[3];
    EXPECT_EQ(ReadFile(Path("backups/Settings_backup.ini")), "[Settings]\nUIStyle=1\n");
}

TEST_F(DailyTasks, AFailedBackupIsReportedOnlyWhenAsked)
{
    // No member: nothing is written.
    backup.BackUpFolder = Path("backups/");
    QDir().mkpath(Path("backups"));
    EXPECT_FALSE(BackupMailingList(false, false, false));
    // The second argument decides whether a failure is reported. The list is just as empty as in
    // the silent call above.
    prompts.Expect("An error was encountered backing up your database to the file");
    EXPECT_FALSE(BackupMailingList(false, true, false));
}

TEST_F(DailyTasks, TheBackupFolderKeywordsMeanTheListsOwnFolder)
{
    // The keyword is recognised in either case and with blanks, slashes or percent signs around
    // it. The last row guards the other side: "db" inside a longer path is no keyword. An ordinary
    // folder comes back with one slash at its end, added if it was missing.
    const struct {
        const char* setting;
        const char* folder;  ///< Null: the list's folder.
    } cases[] = {{"", nullptr},
                 {"%DB-FOLDER%/", nullptr},
                 {" db ", nullptr},
                 {"\\DB\\", nullptr},
                 {"%db-folder%", nullptr},
                 {"/srv/backups", "/srv/backups/"},
                 {"/srv/db-x/", "/srv/db-x/"}};
    for (const auto& c : cases) {
        backup.BackUpFolder = c.setting;
        EXPECT_EQ(BackupFolder(), c.folder ? QString(c.folder) : ListFolder()) << c.setting;
    }
}

TEST_F(DailyTasks, AGroupsExportHoldsOnlyItsMembers)
{
    AddThreeMembers();
    MemberFileExport& exporter = Instance<MemberFileExport>();
    const QString file = Path("offers.csv");
    ASSERT_TRUE(exporter.ExportMembersToFile(file, "Offers", false));
    const QStringList lines = CsvLines(file);
    // The heading and Bob: Ann is in News alone and Cy in no group.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].contains(R"(,"bob@example.org",)")) << lines[1];

    // A group without members gives the heading row alone; so does a list without members, which is no export.
    CreateGroup({.Name = "Empty"});
    ASSERT_TRUE(exporter.ExportMembersToFile(Path("empty.csv"), "Empty", true));
    EXPECT_EQ(CsvLines(Path("empty.csv")).size(), 1);
    dm.DBQV.Execute("DELETE FROM qvn_main");
    prompts.Expect("There are no members to export.");
    EXPECT_FALSE(exporter.ExportMembersToFile(Path("none.csv"), "", true));
    EXPECT_FALSE(QFileInfo::exists(Path("none.csv")));
}
