#include "foundation/ini_file.h"
#include "foundation/scrambler.h"
#include "foundation/settings/auto_checking_settings.h"
#include "foundation/settings/chart_settings.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/editor_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/settings/settings_records.h"
#include "foundation/settings_folder.h"
#include "foundation/version_info.h"
#include "platform/folders.h"
#include "tests/support/program_test.h"
#include "tests/support/test_foundation_host.h"

namespace {

IniFile IniOf(const QByteArray& text)
{
    IniFile ini;
    ini.SetText(text);
    return ini;
}

}  // namespace

using SettingsRecords = ProgramTest;

TEST_F(SettingsRecords, EveryStoredFormReadsBackUnderItsOwnKey)
{
    // Values unlike the defaults, in every form that the catalogues know; each must come back from a save as it was.
    const struct {
        const char* section;
        const char* key;
        const char* text;
    } cases[] = {
        {"Settings", "NoGroupWhenSubscribe", "3"},
        {"Settings", "OnlyInsertEmailEntries", "False"},
        {"Database", "DontGuessCountryForDomains", "example.org"},
        {"Defaults", "DefaultAdminRemoveAction", "9"},
        {"Database", "DBUsageProfile", "2"},
        {"BackUp", "AutomaticBackUp", "2"},
        {"BackUp", "BackUpFolder", "/srv/backups/"},
        {"Servers", "SMTPXMailerApp", "Mailer %VERSION%"},
        {"Sending", "NeverShowSendingErrors", "True"},
        {"Sending", "EmailSendingSummary", "Ann Lee <ann@example.org>"},
        {"Sending", "UseApiForAmazonSending", "False"},
        {"Sending", "AverageSmtpDeliveryTimePerRecipient", "0.25"},
        {"SendingRestrictions", "CountRestrictionStrictLimiting", "True"},
        {"Sending", "PersonalizationPostalAddressRecipient", "1"},
        {"Defaults", "UseLiveAutoCorrect", "False"},
        {"Images", "CopyAllImages", "True"},
        {"Images", "ClipArtDlgWidth", "640"},
        {"AutoProcessing", "ResponseGroups", "News,Offers"},
        {"MessageChecking", "SendReminderFrequency", "6"},
        {"Settings", "AckLanguage", "Deutsch"},
        {"Settings", "DeleteOldOptIns", "30"},
        {"Remote_Admin_Commands", "RemoteAdminCommandsAdminGroup", "Admins"},
        {"Settings", "EmailSoftware", "1"},
        {"Settings", "RetrieveExchangeAddresses", "1"},
        {"Sending", "OutlookMarkReadBeforeDelete", "False"},
        {"Charts", "SendingChartWeekCount", "26"},
        {"Charts", "MainChartUniqueOnly", "False"},
        {"Charts", "StatsChartsGroupColumns", "4"},
        {"MessageChecking", "IgnoreHoursFrom", "22:00:00"},
        {"MessageChecking", "AutomatedDailyProcessingTime", "04:30:00"},
        {"AutoProcessing", "SecondsToPauseAfterActivity", "45"},
        {"Toolbox", "ChokeDownload", "5"},
        {"MessageChecking", "SenderEmailRetrievalMethod", "2"},
    };
    IniFile stored;
    for (const auto& [section, key, text] : cases)
        stored.WriteString(section, key, text);
    LoadSettingsRecords(stored);
    IniFile saved;
    SaveSettingsRecords(saved);
    for (const auto& [section, key, text] : cases)
        EXPECT_EQ(saved.ReadString(section, key), text) << section << " " << key;

    EXPECT_FALSE(Instance<TDatabaseSettings>().OnlyInsertEmailEntries);
    EXPECT_FALSE(Instance<TSendingSettings>().ShowSendingErrors);
    EXPECT_EQ(Instance<TSendingSettings>().EmailSendingSummary.Address, "ann@example.org");
    EXPECT_EQ(Instance<TAverageDeliveryTimes>().Smtp, 0.25);
    EXPECT_EQ(Instance<TActivityCharts>().SendingChart.WeekCount, 26);
    EXPECT_EQ(Instance<TActivityCharts>().MainChart.WeekCount, 52);
    EXPECT_EQ(Instance<TAutoCheckingSettings>().AutomatedDailyProcessingTime, DateTime::FromMSecs(16'200'000));
}

TEST_F(SettingsRecords, AMissingFileGivesTheDefaults)
{
    LoadSettingsRecords(IniFile());
    const TDatabaseSettings& database = Instance<TDatabaseSettings>();
    EXPECT_TRUE(database.OnlyInsertEmailEntries);
    EXPECT_EQ(database.WrongGroupWhenUnsubscribe, 2);
    EXPECT_EQ(database.NoGroupWhenUnsubscribe, 4);
    EXPECT_EQ(database.DontGuessCountryForDomains, TDatabaseSettings::kFreeMailDomains);
    EXPECT_EQ(Instance<TDatabaseBackup>().BackUpFolder, "%DB-FOLDER%/");
    EXPECT_EQ(Instance<TEmailSoftwareSetting>().Kind(), EmailSoftwareKind::NotChosen);
    EXPECT_EQ(Instance<TMessageEditorSettings>().DefaultTextureColor, QColor(52, 133, 222));
    EXPECT_EQ(Instance<TActivityCharts>().SendingChart.BarColor1, QColor(0, 157, 79));
    EXPECT_EQ(Instance<TAutoCheckingSettings>().AutomatedDailyProcessingTime, TAutoCheckingSettings::kDefaultDailyTime);
    EXPECT_EQ(Instance<TOutlookSettings>().RetrieveExchangeAddresses, -1);

    IniFile saved;
    SaveSettingsRecords(saved);
    EXPECT_EQ(saved.ReadString("Settings", "DefaultGroup"), "General");
    EXPECT_EQ(saved.ReadString("MessageChecking", "AutomatedDailyProcessingTime"), "03:00:00");
    EXPECT_EQ(saved.ReadString("Charts", "MainChartStyle"), "1");
    EXPECT_EQ(saved.ReadString("Sending", "NeverShowSendingErrors"), "False");
}

TEST_F(SettingsRecords, RequestGroupActionsFollowTheRetrievalAccounts)
{
    const struct {
        int stored;
        int withoutPop;
        int withPop;
    } cases[] = {{-1, 2, 1}, {2, 2, 1}, {0, 0, 0}, {1, 1, 1}, {3, 3, 3}, {4, 4, 4}};
    for (const auto& [stored, withoutPop, withPop] : cases)
        EXPECT_EQ(EffectiveRequestGroupAction(stored), withoutPop) << stored;

    TDatabaseSettings settings;
    settings.Load(IniOf("[Settings]\nWrongGroupWhenSubscribe=-1\nNoGroupWhenSubscribe=2\n"
                        "WrongGroupWhenUnsubscribe=0\nNoGroupWhenUnsubscribe=-1\n"));
    EXPECT_EQ(settings.WrongGroupWhenUnsubscribe, 4) << "no default group for an unsubscribe";
    EXPECT_EQ(settings.GetWrongGroupWhenSubscribe(), 2);

    TestFoundationHost::Use().EnabledPopAccount = true;
    for (const auto& [stored, withoutPop, withPop] : cases)
        EXPECT_EQ(EffectiveRequestGroupAction(stored), withPop) << stored;
    EXPECT_EQ(settings.GetWrongGroupWhenSubscribe(), 1);

    // The file keeps what the program does, not what was once chosen.
    IniFile saved;
    settings.Save(saved);
    EXPECT_EQ(saved.ReadString("Settings", "WrongGroupWhenSubscribe"), "1");
    EXPECT_EQ(saved.ReadString("Settings", "NoGroupWhenSubscribe"), "1");
    EXPECT_EQ(saved.ReadString("Settings", "WrongGroupWhenUnsubscribe"), "4");
    EXPECT_EQ(saved.ReadString("Settings", "NoGroupWhenUnsubscribe"), "1");
}

TEST_F(SettingsRecords, TheDefaultGroupFallsBackToTheOpenList)
{
    TDatabaseSettings settings;
    EXPECT_EQ(settings.GetDefaultGroup(), "General");
    TestFoundationHost::Use().FirstGroupName = "Customers";
    EXPECT_EQ(settings.GetDefaultGroup(), "Customers");
    IniFile saved;
    settings.Save(saved);
    EXPECT_EQ(saved.ReadString("Settings", "DefaultGroup"), "Customers");
    settings.DefaultGroup = "News";
    EXPECT_EQ(settings.GetDefaultGroup(), "News");
}

TEST_F(SettingsRecords, NumbersOutOfRangeGiveTheirEffectiveValues)
{
    const struct {
        int cacheSize;
        int effectiveCache;
        int jpegQuality;
        int effectiveQuality;
    } cases[] = {{99, 500, 9, 90}, {100, 100, 10, 10}, {0, 500, 0, 90}, {2000, 2000, 100, 100}};
    for (const auto& [cacheSize, effectiveCache, jpegQuality, effectiveQuality] : cases) {
        TDatabaseUsageSettings usage{.DBCacheSize = cacheSize};
        TImageSettings images{.JPEGQuality = jpegQuality};
        EXPECT_EQ(usage.GetDBCacheSize(), effectiveCache);
        EXPECT_EQ(images.GetJPEGQuality(), effectiveQuality);
        IniFile saved;
        usage.Save(saved);
        images.Save(saved);
        EXPECT_EQ(saved.ReadString("Database", "DBCacheSize"), QString::number(effectiveCache));
        EXPECT_EQ(saved.ReadString("Images", "JPEGQuality"), QString::number(effectiveQuality));
    }

    for (const char* formats : {"", "  ", " ;"}) {
        const TImageSettings images{.ImageFormatsOfHTML = formats};
        EXPECT_EQ(images.GetImageFormatsOfHTML(), TImageSettings::kDefaultImageFormats) << formats;
    }
    EXPECT_EQ(TImageSettings{.ImageFormatsOfHTML = " *.png "}.GetImageFormatsOfHTML(), "*.png");

    TSendingSettings sending;
    sending.Load(IniOf("[Sending]\nMinutesDelayBetweenAutomatedResendAttempts=0\n"));
    EXPECT_EQ(sending.MinutesDelayBetweenAutomatedResendAttempts, 1);
}

TEST_F(SettingsRecords, UsageProfilesDecideLoadingAndChangeDetection)
{
    const struct {
        quint8 profile;
        bool strictStored;
        bool strict;
        bool allOfSmall;
        bool allOfLarge;
    } cases[] = {
        {0, false, false, true, false}, {1, false, false, true, true},  {2, true, true, false, false},
        {3, false, true, false, false}, {9, false, false, true, false},
    };
    for (const auto& [profile, strictStored, strict, allOfSmall, allOfLarge] : cases) {
        const TDatabaseUsageSettings usage{.StrictChangeDetection = strictStored, .DBUsageProfile = profile};
        EXPECT_EQ(usage.GetStrictChangeDetection(), strict) << int(profile);
        EXPECT_EQ(usage.LoadAllRecords(9999), allOfSmall) << int(profile);
        EXPECT_EQ(usage.LoadAllRecords(10000), allOfLarge) << int(profile);
    }
}

TEST_F(SettingsRecords, BackupGoesToAFileUnlessItGoesByMail)
{
    EXPECT_TRUE((TDatabaseBackup{.BackUpToFile = false}).GetBackUpToFile());
    EXPECT_FALSE((TDatabaseBackup{.BackUpToFile = false, .BackUpToEmail = true}).GetBackUpToFile());

    const struct {
        const char* file;
        const char* folder;
    } cases[] = {
        {"[BackUp]\nBackUpFolder=/srv/b/\nBackUpFilename=/old/list.zip\n", "/srv/b/"},
        {"[BackUp]\nBackUpFolder=\nBackUpFilename=/old/list.zip\n", "/old/"},
        {"[BackUp]\nBackUpFilename=list.zip\n", "%DB-FOLDER%/"},
        {"", "%DB-FOLDER%/"},
    };
    for (const auto& [file, folder] : cases) {
        TDatabaseBackup backup;
        backup.Load(IniOf(file));
        EXPECT_EQ(backup.BackUpFolder, folder) << file;
    }
}

TEST_F(SettingsRecords, TheXMailerHeaderNamesTheProgramUnlessChosenOtherwise)
{
    const QString version = AppFileVersionText();
    ASSERT_EQ(version.count('.'), 3);
    const struct {
        const char* choice;
        QString header;
    } cases[] = {
        {"", "Quorvane " + version},
        {"quorvane %version%", "Quorvane " + version},
        {"-", ""},
        {"< none >", ""},
        {"none", "none"},
        {"oe", "Microsoft Outlook Express 6.00.2800.1409"},
        {"Mailer %version% (%VERSION%)", "Mailer " + version + " (" + version + ")"},
    };
    for (const auto& [choice, header] : cases)
        EXPECT_EQ(TSendingSettings{.SMTPXMailerApp = choice}.GetXMailer(), header) << choice;
}

TEST_F(SettingsRecords, OlderFilesKeepOneSecureSocketMethodForBoth)
{
    const struct {
        const char* file;
        int smtp;
        int pop;
    } cases[] = {
        {"[Servers]\nSSLMethod=1\n", 1, 1},
        {"[Servers]\nSSLMethod=1\nSSLMethodForSMTP=2\nSSLMethodForPOP=0\n", 2, 0},
        {"", 3, 3},
    };
    for (const auto& [file, smtp, pop] : cases) {
        TSendingSettings sending;
        sending.Load(IniOf(file));
        EXPECT_EQ(sending.SSLMethodForSMTP, smtp) << file;
        EXPECT_EQ(sending.SSLMethodForPOP, pop) << file;
    }
    TSendingSettings sending;
    sending.Load(IniFile(), true);
    EXPECT_FALSE(sending.UseApiForAmazonSending) << "profiles built from older settings";
    sending.Load(IniFile());
    EXPECT_TRUE(sending.UseApiForAmazonSending) << "a new install";
}

TEST_F(SettingsRecords, TheRemoteAdministrationPasswordIsKeptScrambled)
{
    IniFile ini = IniOf("[Remote_Admin_Commands]\nRemoteAdminCommandsPassword=letmein\n");
    TRemoteAdminCommands commands;
    commands.Load(ini);
    EXPECT_EQ(commands.RemoteAdminCommandsPassword, "letmein");

    commands.Save(ini);
    EXPECT_FALSE(ini.ValueExists("Remote_Admin_Commands", "RemoteAdminCommandsPassword"));
    EXPECT_EQ(ini.ReadString("Remote_Admin_Commands", "RemoteAdminCommandsPasswordX"), ScrambleText("letmein"));
    EXPECT_FALSE(ini.ToText().contains("letmein"));

    TRemoteAdminCommands reloaded;
    reloaded.Load(ini);
    EXPECT_EQ(reloaded.RemoteAdminCommandsPassword, "letmein");

    // A scrambled value wins over a plain key left beside it.
    ini.WriteString("Remote_Admin_Commands", "RemoteAdminCommandsPassword", "older");
    reloaded.Load(ini);
    EXPECT_EQ(reloaded.RemoteAdminCommandsPassword, "letmein");

    // A cleared password stays cleared.
    reloaded.RemoteAdminCommandsPassword.clear();
    reloaded.Save(ini);
    commands.Load(ini);
    EXPECT_EQ(commands.RemoteAdminCommandsPassword, "");
}

TEST_F(SettingsRecords, AuthorizedAddressesLiveInTheirOwnFile)
{
    const QString folder = Path("config/");
    TRemoteAdminCommands commands;
    commands.AuthorizedAddresses = {"stale@example.org"};
    commands.LoadAuthorizedAddresses(folder);
    EXPECT_TRUE(commands.AuthorizedAddresses.isEmpty()) << "a missing file lets nobody in";

    WriteFile("config/RACAddresses.txt", "\xEF\xBB\xBF"
                                         "ann@example.org\r\n\r\n bob@example.org \n");
    commands.LoadAuthorizedAddresses(folder);
    EXPECT_EQ(commands.AuthorizedAddresses, QStringList({"ann@example.org", "bob@example.org"}));

    commands.AuthorizedAddresses.append("cy@example.org");
    ASSERT_TRUE(commands.SaveAuthorizedAddresses(folder));
    TRemoteAdminCommands reloaded;
    reloaded.LoadAuthorizedAddresses(folder);
    EXPECT_EQ(reloaded.AuthorizedAddresses, commands.AuthorizedAddresses);
}

TEST_F(SettingsRecords, IgnoredHoursAreStrictAndMaySpanMidnight)
{
    const auto at = [](int hour, int minute = 0) { return DateTime(2025, 3, 12, hour, minute); };
    const auto time = [](int hour) { return DateTime::FromMSecs(hour * 3'600'000LL); };
    const struct {
        int from;
        int to;
        DateTime now;
        bool ignored;
    } cases[] = {
        {22, 6, at(23), true},     {22, 6, at(5), true},  {22, 6, at(22), false}, {22, 6, at(6), false},
        {22, 6, at(12), false},    {9, 17, at(12), true}, {9, 17, at(9), false},  {9, 17, at(17), false},
        {9, 17, at(8, 59), false}, {9, 9, at(9), false},  {9, 9, at(10), true},
    };
    for (const auto& [from, to, now, ignored] : cases) {
        const TAutoCheckingSettings settings{
            .IgnoreHours = true, .IgnoreHoursFrom = time(from), .IgnoreHoursTo = time(to)};
        EXPECT_EQ(settings.IsInIgnoreHours(now), ignored) << from << "-" << to << " at " << now.Time().toString();
    }
    EXPECT_FALSE(
        (TAutoCheckingSettings{.IgnoreHoursFrom = time(0), .IgnoreHoursTo = time(23)}).IsInIgnoreHours(at(12)));
}

TEST_F(SettingsRecords, UnreadableTimesTurnTheIgnoredHoursOff)
{
    const struct {
        const char* file;
        bool ignoring;
        DateTime daily;
    } cases[] = {
        {"[MessageChecking]\nIgnoreHours=True\nIgnoreHoursFrom=22:00:00\nIgnoreHoursTo=6:00\n"
         "AutomatedDailyProcessingTime=1:15 PM\n",
         true, DateTime::FromMSecs((13 * 60 + 15) * 60'000LL)},
        {"[MessageChecking]\nIgnoreHours=Maybe\nIgnoreHoursFrom=22:00:00\nIgnoreHoursTo=06:00:00\n", false,
         TAutoCheckingSettings::kDefaultDailyTime},
        {"[MessageChecking]\nIgnoreHours=Yes\nIgnoreHoursFrom=late\nIgnoreHoursTo=06:00:00\n"
         "AutomatedDailyProcessingTime=soon\n",
         false, TAutoCheckingSettings::kDefaultDailyTime},
        {"[MessageChecking]\nIgnoreHours=True\nIgnoreHoursFrom=22:00:00\n", false,
         TAutoCheckingSettings::kDefaultDailyTime},
    };
    for (const auto& [file, ignoring, daily] : cases) {
        TAutoCheckingSettings settings;
        settings.Load(IniOf(file));
        EXPECT_EQ(settings.IgnoreHours, ignoring) << file;
        EXPECT_EQ(settings.AutomatedDailyProcessingTime, daily) << file;
    }
}

TEST_F(SettingsRecords, DailyProcessingWaitsForItsTimeOnceADay)
{
    const DateTime now{2025, 3, 12, 10, 30};
    const int today = now.DayNumber();
    const auto time = [](int hour, int minute = 0) { return DateTime::FromMSecs((hour * 60 + minute) * 60'000LL); };
    const struct {
        int lastDay;
        DateTime time;
        int seconds;
    } cases[] = {
        {today - 1, time(11), 1800},         // due later today
        {today - 1, time(3), 1},             // overdue
        {today, time(3), 16 * 3600 + 1800},  // done today: tomorrow at three
        {today, time(11), 86400 + 1800},     // done today: tomorrow
        {today - 3, time(11), 1},            // too long ago: at once
        {today - 2, time(11), 1800},
        {today - 1, time(10, 30), 1},  // exactly now
    };
    for (const auto& [lastDay, dailyTime, seconds] : cases)
        EXPECT_EQ(SecondsUntilDailyProcessing(lastDay, dailyTime, now), seconds) << today - lastDay;

    clock.Set(now);
    const TAutoCheckingSettings settings{.AutomatedDailyProcessingTime = time(11), .LastDailyTaskProcessing = today};
    EXPECT_EQ(settings.GetSecondsUntilDailyProcessing(), 86400 + 1800);
}

TEST_F(SettingsRecords, DeliveryTimesFallBackOnRelatedMethods)
{
    const TAverageDeliveryTimes none;
    const TAverageDeliveryTimes onlyDefault{.DefaultMethod = 2};
    const TAverageDeliveryTimes all{.Sms = 1, .Smtp = 2, .Server = 3, .Amazon = 4, .DefaultMethod = 5};
    const TAverageDeliveryTimes smtpOnly{.Smtp = 7};
    const struct {
        const TAverageDeliveryTimes& times;
        int method;
        double seconds;
    } cases[] = {
        {all, 1, 5},         {all, 3, 5},         {all, 2, 1},         {all, 4, 2},       {all, 5, 3},
        {all, 6, 4},         {all, 7, 4},         {all, 8, 0},         {all, 128 + 2, 1}, {onlyDefault, 4, 2},
        {onlyDefault, 5, 2}, {onlyDefault, 6, 2}, {onlyDefault, 2, 0}, {smtpOnly, 1, 7},  {smtpOnly, 5, 7},
        {smtpOnly, 7, 7},    {none, 4, 0},
    };
    for (const auto& [times, method, seconds] : cases)
        EXPECT_EQ(times.GetForMethod(method), seconds) << method;

    TAverageDeliveryTimes measured;
    for (int method = 1; method <= 8; ++method)
        measured.SetForMethod(method, method);
    EXPECT_EQ(measured.DefaultMethod, 3);
    EXPECT_EQ(measured.Sms, 2);
    EXPECT_EQ(measured.Smtp, 4);
    EXPECT_EQ(measured.Server, 5);
    EXPECT_EQ(measured.Amazon, 7);
}

TEST_F(SettingsRecords, FoldersFallBackToTheShippedOnes)
{
    EXPECT_EQ(TClipArtSettings{}.GetClipArtFolder(), SharedDataFolder() + "ClipArt/");
    EXPECT_EQ(TClipArtSettings{.ClipArtFolder = Path("gone/")}.GetClipArtFolder(), SharedDataFolder() + "ClipArt/");
    EXPECT_EQ(TClipArtSettings{.ClipArtFolder = Path()}.GetClipArtFolder(), Path());

    EXPECT_EQ(TMessageEditorSettings{.StationeryFolder = "/any/"}.GetStationeryFolder(), "/any/");
    // No mail program shares a stationery folder here: the shipped one is used.
    EXPECT_EQ(TMessageEditorSettings{}.GetStationeryFolder(), SharedDataFolder() + "Stationery/");

    // The save keeps the folder that was used.
    IniFile saved;
    TMessageEditorSettings{}.Save(saved);
    EXPECT_EQ(saved.ReadString("Settings", "StationeryFolder"), SharedDataFolder() + "Stationery/");
}

TEST_F(SettingsRecords, TemporaryPicturesGoBelowTheSettingsFolder)
{
    TImageSettings images;
    EXPECT_EQ(images.GetTemporaryImagesFolder(), GetSettingsFolder() + "Images/");
    EXPECT_EQ(images.TemporaryImagesFolder, "%SETTINGS%/Images") << "kept with its placeholder";

    images.TemporaryImagesFolder = "%settings%/Pictures/";
    EXPECT_EQ(images.GetTemporaryImagesFolder(), GetSettingsFolder() + "Pictures/");

    // A file in the way of the folder leaves only the temporary folder.
    WriteFile("blocked", "");
    images.TemporaryImagesFolder = Path("blocked/Images");
    const QString folder = images.GetTemporaryImagesFolder();
    EXPECT_FALSE(folder.startsWith(Path("blocked")));
    EXPECT_TRUE(folder.endsWith('/'));
}

TEST_F(SettingsRecords, ResponseTrackingByGroupsNeedsGroups)
{
    EXPECT_EQ((TMessageTrackingSettings{.AutoSetResponseMethod = 2}).GetResponseMethod(), 0);
    EXPECT_EQ((TMessageTrackingSettings{.AutoSetResponseMethod = 2, .ResponseGroups = "News"}).GetResponseMethod(), 2);
    EXPECT_EQ((TMessageTrackingSettings{.AutoSetResponseMethod = 1}).GetResponseMethod(), 1);
    IniFile saved;
    TMessageTrackingSettings{.AutoSetResponseMethod = 2}.Save(saved);
    EXPECT_EQ(saved.ReadString("AutoProcessing", "AutoSetResponseMethod"), "0");
}

TEST_F(SettingsRecords, SmallSwitchesOfTheRecords)
{
    EXPECT_FALSE(TAutomatedMessages{.SendBirthdayGreetings = true}.AnyAcknowledgementEnabled());
    EXPECT_TRUE(TAutomatedMessages{.SendReminderForUnassignedGroups = true}.AnyAcknowledgementEnabled());
    EXPECT_FALSE(TAutomatedMessages{.AckLanguage = "english"}.IsLocalized());
    EXPECT_TRUE(TAutomatedMessages{.AckLanguage = "Deutsch"}.IsLocalized());
    EXPECT_TRUE(TAutomatedMessages{}.IsLocalized()) << "no language is no base language";
    EXPECT_TRUE(TDoubleOptInSettings{.UnsubscribeDoubleOptIn = true}.IsEnabled());
    EXPECT_FALSE(TDoubleOptInSettings{}.IsEnabled());

    const struct {
        TSendingRestrictions limits;
        bool active;
    } cases[] = {
        {{.CountRestrictionEnabled = true}, true},
        {{.CountRestrictionEnabled = false}, false},
        {{.CountRestrictionEnabled = true, .CountRestrictionMaxRecipients = 0}, false},
        {{.CountRestrictionEnabled = true, .CountRestrictionPerMinutes = 0}, false},
    };
    for (const auto& [limits, active] : cases) {
        EXPECT_EQ(limits.IsActive(), active);
        IniFile saved;
        limits.Save(saved);
        EXPECT_EQ(saved.ReadString("SendingRestrictions", "CountRestrictionEnabled"), active ? "True" : "False");
    }

    const struct {
        quint8 scale;
        int days;
    } scales[] = {{0, 30}, {1, 182}, {2, 730}, {3, 1825}, {4, 7300}, {5, 730}};
    for (const auto& [scale, days] : scales)
        EXPECT_EQ(TStatsChartSettings{.StatsChartsTimeScale = scale}.GetTimeScaleDays(), days) << int(scale);
}

TEST_F(SettingsRecords, ExtendedMessagingIsCheckedOnceAgainstTheBuild)
{
    TOutlookSettings outlook;
    outlook.Load(IniFile());
    EXPECT_TRUE(outlook.UseExtendedMAPI(true)) << "nothing installed to refuse it";
    EXPECT_TRUE(outlook.ExtendedMAPIChecked);

    TestFoundationHost::Use().Outlook64Bit = true;
    EXPECT_TRUE(outlook.UseExtendedMAPI(true)) << "checked already";
    outlook.SetUseExtendedMAPI(true);
    EXPECT_FALSE(outlook.ExtendedMAPIChecked);
    EXPECT_TRUE(outlook.UseExtendedMAPI(false));
    EXPECT_FALSE(outlook.UseExtendedMAPI(true));
    EXPECT_FALSE(outlook.StoredUseExtendedMAPI);

    // A save by a user of the desktop mail program writes the checked flag; a reload checks anew.
    IniFile ini = IniOf("[Servers]\nUseExtendedMAPI=True\n");
    outlook.Load(ini);
    outlook.Save(ini, false);
    EXPECT_EQ(ini.ReadString("Servers", "UseExtendedMAPI"), "True");
    outlook.Save(ini, true);
    EXPECT_EQ(ini.ReadString("Servers", "UseExtendedMAPI"), "False");
}

TEST_F(SettingsRecords, ProfilePartsUseTheirPrefixAndOlderKeys)
{
    IniFile ini;
    const TInternalSMTPServerSettings server{
        .DnsServer = "127.0.0.1", .HeloName = "mail.example.org", .ConnectionCount = 2, .ProcessUndeliverable = true};
    server.Save(ini, "Profile_3", "Server_");
    EXPECT_EQ(ini.ReadSection("Profile_3"),
              QStringList({"Server_DnsServer", "Server_HeloName", "Server_ConnectTimeOut", "Server_SendTimeOut",
                           "Server_ConnectionCount", "Server_ProcessUndeliverable", "Server_MaxSendAttempts",
                           "Server_ProfileForLastSendAttempt"}));
    TInternalSMTPServerSettings loaded;
    loaded.Load(ini, "Profile_3", "Server_");
    EXPECT_EQ(loaded.HeloName, "mail.example.org");
    EXPECT_EQ(loaded.ConnectionCount, 2);
    EXPECT_TRUE(loaded.ProcessUndeliverable);
    EXPECT_EQ(loaded.SendTimeOut, 120);

    TInternalSMTPServerSettings older;
    older.LoadOlderKeys(IniOf("[Servers]\nDNSHost=10.0.0.1\nSMTPServerThreadCount=8\nServerLastSendMethod=4\n"
                              "ConnectionCount=99\n"));
    EXPECT_EQ(older.DnsServer, "10.0.0.1");
    EXPECT_EQ(older.ConnectionCount, 8);
    EXPECT_EQ(older.ProfileForLastSendAttempt, 4);
    EXPECT_EQ(older.ConnectTimeOut, 60);
    older.Clear();
    EXPECT_EQ(older.DnsServer, "");
    EXPECT_EQ(older.ConnectionCount, 5);

    TOutlookSendingSettings{.OverrideSenderAddress = true, .SendUsingAccount = "Work"}.Save(ini, "Profile_3");
    EXPECT_EQ(ini.ReadString("Profile_3", "Outlook_SendUsingAccount"), "Work");
    EXPECT_EQ(ini.ReadString("Profile_3", "Outlook_OverrideSenderAddress"), "True");
}

TEST_F(SettingsRecords, EmailSoftwareKindsAndNames)
{
    const struct {
        const char* client;
        quint8 kind;
    } clients[] = {{"", 0},
                   {"Eudora Outlook", 4},
                   {"Outlook Express", 3},
                   {"Microsoft Outlook", 1},
                   {"windows live mail", 2},
                   {"Windows Mail", 2},
                   {"Thunderbird", 5}};
    for (const auto& [client, kind] : clients)
        EXPECT_EQ(EmailSoftwareFromClientName(client), kind) << client;
    EXPECT_EQ(DetectEmailSoftware(), 0) << "no system registry here";

    const struct {
        int kind;
        const char* name;
    } names[] = {
        {0, "Don't use Email Software"}, {1, "Outlook"},     {3, "Outlook Express"}, {4, "Eudora"}, {5, "Other"},
        {6, "Don't use Email Software"}, {128 + 4, "Eudora"}};
    for (const auto& [kind, name] : names)
        EXPECT_EQ(EmailSoftwareName(kind), name) << kind;

    QStringList list = {"old"};
    FillEmailSoftwareList(list, true, true);
    EXPECT_EQ(list, QStringList({"1", "2", "4", "5", "0"}));
    FillEmailSoftwareList(list, false, false);
    EXPECT_EQ(list, QStringList({"2", "4", "5"}));
}
