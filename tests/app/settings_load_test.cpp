#include "app/program_settings.h"
#include "app/settings_load.h"
#include "foundation/debug_logger.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/ini_file.h"
#include "foundation/mail_processing_options.h"
#include "foundation/scrambler.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/settings_folder.h"
#include "foundation/string_lists.h"
#include "platform/command_line.h"
#include "platform/folders.h"
#include "sending/member_sending_options.h"
#include "sending/sms_gateway.h"
#include "tests/support/program_test.h"
#include "tests/support/test_foundation_host.h"

#include <QDir>
#include <QLocale>

namespace {

const QStringList kMembersHeader{"*** Member's Message ****", "Sender: %FullName% <%Email%>", "Date: %Date%"};

class SettingsLoad : public ProgramTest {
protected:
    QString SettingsIni() const { return GetSettingsFolder() + "Settings.ini"; }
    QString InSettings(const QString& name) const { return GetSettingsFolder() + name; }

    QStringList ListFile(const QString& path) const
    {
        QStringList lines;
        EXPECT_TRUE(LoadListFromFile(lines, path)) << path.toStdString();
        return lines;
    }

    /// Loads the text as the settings file, saves, and gives what the save wrote.
    IniFile LoadAndSave(const QByteArray& settings)
    {
        WriteFile(SettingsIni(), settings);
        LoadAllSettings(false);
        EXPECT_TRUE(SaveAllSettings());
        return IniFile(SettingsIni());
    }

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

TEST_F(SettingsLoad, AFreshHomeGivesEveryDefaultAndAsksForTheSetUpWizard)
{
    const SettingsLoadResult result = LoadAllSettings(true);
    EXPECT_EQ(result.CurrentMode, "1");
    EXPECT_TRUE(Instance<SettingsState>().SetUpWizardPending);
    ASSERT_TRUE(SaveAllSettings());
    // The stationery folder and the date format are this machine's.
    EXPECT_THAT(Differences(IniFile(SourcePath("tests/app/fixtures/default_settings.ini")), IniFile(SettingsIni()),
                            {"StationeryFolder", "SystemDateFormat"}),
                testing::IsEmpty());
    EXPECT_TRUE(prompts.Shown.isEmpty()) << prompts.Shown.join('\n').toStdString();
}

TEST_F(SettingsLoad, AStartWithEmailSoftwareAndAProfileKeepsTheSavedMode)
{
    WriteFile(InSettings("Accounts.ini"),
              "[Settings]\nSendingProfileCount=1\n[Sending_Profile_1]\nID=7001\nSendingMethod=4\n"
              "EmailAddress=list@example.org\n");
    WriteFile(SettingsIni(), "[Settings]\nEmailSoftware=0\nCurrentMode=3\n");
    EXPECT_EQ(LoadAllSettings(true).CurrentMode, "3");
    EXPECT_FALSE(Instance<SettingsState>().SetUpWizardPending);
    EXPECT_TRUE(Instance<TSendingSettings>().UseApiForAmazonSending) << "the profiles were in their own file";
}

TEST_F(SettingsLoad, OnlyAnUpgradeSendsThroughTheSesSmtpServersByDefault)
{
    // A first start has no profiles to find or build: the SES wizard asks for the access keys.
    LoadAllSettings(true);
    EXPECT_TRUE(Instance<TSendingSettings>().UseApiForAmazonSending) << "a new install";

    // An older version's settings, whose profiles are built from them.
    WriteFile(SettingsIni(), "[Settings]\nEmailSoftware=0\n[Sending]\nAdminSendMethod=4\n"
                             "AdminReplyAddress=list@example.org\n");
    QFile::remove(InSettings("Accounts.ini"));
    LoadAllSettings(true);
    EXPECT_FALSE(Instance<TSendingSettings>().UseApiForAmazonSending) << "an upgrade";
}

TEST_F(SettingsLoad, TheConversionsOfTheLoadAndTheSave)
{
    const QString kScrambled = ScrambleText("plain secret");
    const struct {
        const char* stored;
        const char* section;
        const char* key;
        std::optional<QString> saved;  ///< Nothing: the key is gone.
    } cases[] = {
        {"[Images]\nJPEGQuality=5", "Images", "JPEGQuality", "90"},
        {"[Images]\nImageFormatsOfHTML= x ", "Images", "ImageFormatsOfHTML", "*.jpg;*.jpeg;*.gif;*.png;"},
        {"[Database]\nDBCacheSize=50", "Database", "DBCacheSize", "500"},
        {"[Database]\nDontGuessCountryForDomains=", "Database", "DontGuessCountryForDomains",
         "gmail.com,yahoo.com,hotmail.com"},
        {"[Defaults]\nModePanelWidth=20", "Defaults", "ModePanelWidth", "50"},
        {"[Defaults]\nModePanelWidth=900", "Defaults", "ModePanelWidth", "400"},
        {"[Defaults]\nPropertiesPanelWidth=20", "Defaults", "PropertiesPanelWidth", "50"},
        {"[Defaults]\nPropertiesPanelWidth=900", "Defaults", "PropertiesPanelWidth", "600"},
        {"[Defaults]\nTestSMSRecipient=Jo <+15550100>", "Defaults", "TestSmsRecipient", "Jo <+15550100>"},
        {"[Sending]\nMinutesDelayBetweenAutomatedResendAttempts=0", "Sending",
         "MinutesDelayBetweenAutomatedResendAttempts", "1"},
        {"[Sending]\nNeverShowSendingErrors=Yes", "Sending", "NeverShowSendingErrors", "True"},
        {"[Sending]\nLastMessageDate=2001-01-01", "Sending", "LastMessageDate", ""},
        {"[Sending]\nAlwaysSpecifyCharSet=No", "Sending", "AlwaysSpecifyCharSet", "False"},
        {"[Settings]\nAlwaysSpecifyCharSet=False", "Settings", "AlwaysSpecifyCharSet", "False"},
        {"[Settings]\nModerateMessages=True", "Member_Sending", "MemberSendingModeration", "2"},
        {"[Settings]\nModerateMessages=True\n[Member_Sending]\nMemberSendingModeration=1", "Member_Sending",
         "MemberSendingModeration", "1"},
        {"[Settings]\nModerateMessages=True", "Settings", "ModerateMessages", "True"},
        {"[Settings]\nWebFormSubject=Contact form", "Settings", "WebFormSubject", "Contact form"},
        {"[Toolbox]\nAllowVantorelAddresses=Yes", "Toolbox", "AllowVantorelAddresses", "Yes"},
        {"[Member_Sending]\nForwardedMessageSenderEmailOption=", "Member_Sending", "ForwardedMessageSenderEmailOption",
         "D"},
        {"[Member_Sending]\nForwardedMessageSenderNameOption=", "Member_Sending", "ForwardedMessageSenderNameOption",
         "G"},
        {"[MessageChecking]\nIgnoreHours=Maybe\nIgnoreHoursFrom=22:00:00\nIgnoreHoursTo=06:00:00", "MessageChecking",
         "IgnoreHours", "False"},
        {"[MessageChecking]\nAutomatedDailyProcessingTime=late", "MessageChecking", "AutomatedDailyProcessingTime",
         "03:00:00"},
        {"[SendingRestrictions]\nTimeRestrictionEnabled=True\nTimeRestrictionStartTime=soon", "SendingRestrictions",
         "TimeRestrictionEnabled", "False"},
        {"[SendingRestrictions]\nTimeRestrictionStartTime=soon\nTimeRestrictionEndTime=20:00:00", "SendingRestrictions",
         "TimeRestrictionEndTime", "18:00:00"},
        {"[SendingRestrictions]\nCountRestrictionEnabled=True\nCountRestrictionMaxRecipients=0", "SendingRestrictions",
         "CountRestrictionEnabled", "False"},
        {"[Servers]\nSSLMethod=1", "Servers", "SSLMethodForSMTP", "1"},
        {"[Servers]\nSSLMethod=1", "Servers", "SSLMethodForPOP", "1"},
        {"[Servers]\nSSLMethod=1\nSSLMethodForPOP=2", "Servers", "SSLMethodForSMTP", "3"},
        {"[Servers]\nSendField=two", "Servers", "SendField", "2"},
        {"[BackUp]\nBackUpToFile=False\nBackUpToEmail=False", "BackUp", "BackUpToFile", "True"},
        {"[BackUp]\nBackUpToFile=False\nBackUpToEmail=True", "BackUp", "BackUpToFile", "False"},
        {"[BackUp]\nBackUpFolder=\nBackUpFilename=/srv/old/backup.zip", "BackUp", "BackUpFolder", "/srv/old/"},
        {"[Settings]\nWrongGroupWhenUnsubscribe=0", "Settings", "WrongGroupWhenUnsubscribe", "4"},
        {"[Settings]\nWrongGroupWhenSubscribe=-1", "Settings", "WrongGroupWhenSubscribe", "2"},
        {"[Settings]\nOnlyInsertEmailEntries=False", "Settings", "OnlyInsertEmailEntries", "False"},
        {"[Settings]\nCurrentSearchFilterValue=10", "Settings", "CurrentSearchFilterValue", "11"},
        {"[Settings]\nAlwaysStartInInfo=True\nCurrentMode=1", "Settings", "CurrentMode", ""},
        {"[Settings]\nAlwaysStartInInfo=True\nCurrentMode=3", "Settings", "CurrentMode", "3"},
        {"[Remote_Admin_Commands]\nRemoteAdminCommandsPassword=plain secret", "Remote_Admin_Commands",
         "RemoteAdminCommandsPasswordX", kScrambled},
        {"[Remote_Admin_Commands]\nRemoteAdminCommandsPassword=plain secret", "Remote_Admin_Commands",
         "RemoteAdminCommandsPassword", std::nullopt},
        {"[Servers]\nProfilePassword=plain secret", "Servers", "ProfilePasswordX", kScrambled},
        // Dates written under another date format start again from nothing.
        {"[Defaults]\nSystemDateFormat=dd.MM.yyyy\n[Outlook_Synchronization]\nLastSyncDate=2024-05-01 10:00:00",
         "Outlook_Synchronization", "LastSyncDate", "1899-12-30 00:00:00"},
        {"[Defaults]\nSystemDateFormat=dd.MM.yyyy\n[SendingRestrictions]\nCountRestrictionSentCountForPeriod=40",
         "SendingRestrictions", "CountRestrictionSentCountForPeriod", "0"},
    };
    for (const auto& c : cases) {
        ProgramState fresh;
        TestFoundationHost::Use();
        const IniFile saved = LoadAndSave(c.stored);
        const QString name = QString(c.section) + '/' + c.key + " from " + c.stored;
        if (c.saved) {
            EXPECT_TRUE(saved.ValueExists(c.section, c.key)) << name.toStdString();
            EXPECT_EQ(saved.ReadString(c.section, c.key), *c.saved) << name.toStdString();
        } else {
            EXPECT_FALSE(saved.ValueExists(c.section, c.key)) << name.toStdString();
        }
    }
}

TEST_F(SettingsLoad, InvertedAndUnchangedFlagsReachTheRecords)
{
    LoadAndSave("[Sending]\nNeverShowSendingErrors=True\n[Settings]\nOnlyInsertEmailEntries=False\n"
                "[Toolbox]\nAllowVantorelAddresses=Yes\n");
    EXPECT_FALSE(Instance<TSendingSettings>().ShowSendingErrors);
    EXPECT_FALSE(Instance<TDatabaseSettings>().OnlyInsertEmailEntries);
    EXPECT_TRUE(Instance<TProgramSettings>().AllowVantorelAddresses);
}

TEST_F(SettingsLoad, SafeModeRestoresNoPanelSizesAndConfirmsEveryAutomatedActionForItsRunOnly)
{
    const QByteArray stored = "[Defaults]\nModePanelWidth=250\nPropertiesPanelWidth=400\nGroupSearchPanelHeight=120\n"
                              "GroupSearchPanelWidth=300\n";
    for (const QByteArray& confirmation : {QByteArray("[Toolbox]\nConfirmAllAutomatedActions=False\n"), QByteArray()}) {
        ProgramState fresh;
        TestFoundationHost::Use();
        SetCommandLineParameters({"/SAFE"});
        const IniFile saved = LoadAndSave(stored + confirmation);
        const TProgramSettings& program = Instance<TProgramSettings>();
        EXPECT_EQ(program.ModePanelWidth, kDesignedModePanelWidth);
        EXPECT_EQ(program.PropertiesPanelWidth, kDesignedPropertiesPanelWidth);
        EXPECT_EQ(program.GroupSearchPanelHeight, 0);
        EXPECT_EQ(program.GroupSearchPanelWidth, 0);
        EXPECT_TRUE(program.ConfirmAllAutomatedActions);
        EXPECT_EQ(saved.ValueExists("Toolbox", "ConfirmAllAutomatedActions"), !confirmation.isEmpty());
        EXPECT_EQ(saved.ReadString("Toolbox", "ConfirmAllAutomatedActions"), confirmation.isEmpty() ? "" : "False");
    }
}

TEST_F(SettingsLoad, ALogSwitchedOnByTheCommandLineIsNotSavedAsTheSetting)
{
    SetCommandLineParameters({"/DEBUG"});
    StartDebugLog();
    ASSERT_TRUE(Instance<DebugLogger>().Enabled());
    EXPECT_EQ(LoadAndSave("[Toolbox]\nDebugLogging=False\n").ReadString("Toolbox", "DebugLogging"), "False");
}

TEST_F(SettingsLoad, OptionListsWithoutFilesGetTheirBuiltInDefaults)
{
    LoadAllSettings(false);
    const TMailingListCommandOptions& commands = Instance<TMailingListCommandOptions>();
    EXPECT_EQ(commands.UnsubscribeWords.Entries(), QStringList({"REMOVE", "UNSCRIBE", "UNSUBSCRIBE", "UNSUSCRIBE"}));
    EXPECT_EQ(commands.SubscribeWords.Entries(), QStringList({"ADD", "JOIN", "SUBSCRIBE", "SUSCRIBE"}));
    EXPECT_EQ(commands.ModifyWords.Entries(), QStringList({"CHANGE", "MODIFY", "UPDATE"}));
    EXPECT_THAT(commands.IgnoreWords.Entries(), testing::UnorderedElementsAre("me", "from", "to", "re:", "please"));
    EXPECT_EQ(Instance<TBlockingOptions>().ExceptionList.Entries(), QStringList({".com.com", "hotmial", "nothanks"}));
    const TBounceOptions& bounces = Instance<TBounceOptions>();
    EXPECT_THAT(bounces.OutOfOfficeWords.Entries(),
                testing::UnorderedElementsAreArray(ListFile(SharedDataFolder() + "OutOfOffice.ddt")));
    EXPECT_THAT(bounces.FailureWords.Entries(),
                testing::UnorderedElementsAreArray(ListFile(SharedDataFolder() + "Undeliverable.ddt")));
    EXPECT_FALSE(bounces.FailureWords.Entries().isEmpty());
    EXPECT_EQ(Instance<TWebFormProcessing>().WebFormSubjects, QStringList({"Submission from your web site"}));
    const TProgramSettings& program = Instance<TProgramSettings>();
    EXPECT_EQ(Instance<TMemberSendingOptions>().HeaderPlain, kMembersHeader);
    EXPECT_EQ(Instance<TSmsHostSettings>().ToLines(), ListFile(SharedDataFolder() + "SMSHosts/Clickatell.vtsms"));
    EXPECT_TRUE(program.SearchHistory.isEmpty());
    EXPECT_TRUE(prompts.Shown.isEmpty()) << prompts.Shown.join('\n').toStdString();

    Instance<TSmsHostSettings>().Sender = "+15550100";
    ASSERT_TRUE(SaveAllSettings());
    EXPECT_EQ(ListFile(InSettings("Remstr.txt")), commands.UnsubscribeWords.Entries());
    TSmsHostSettings saved;
    ASSERT_TRUE(saved.LoadFromFile(InSettings("SmsHost.ddt")));
    EXPECT_EQ(saved.ToLines(), Instance<TSmsHostSettings>().ToLines());
    EXPECT_EQ(ListFile(InSettings("MembersHeader.txt")), kMembersHeader);
}

TEST_F(SettingsLoad, OptionListFilesAreReadAndAnEmptyMembersHeaderGetsTheDefault)
{
    WriteFile(InSettings("Remstr.txt"), "QUIT\nSTOP\n");
    WriteFile(InSettings("MembersHeader.txt"), "");
    WriteFile(InSettings("Searches.ddt"), "smith\njones\n");
    WriteFile(SettingsIni(), "[Settings]\nWebFormSubject=Contact form\n");
    LoadAllSettings(false);
    EXPECT_EQ(Instance<TMailingListCommandOptions>().UnsubscribeWords.Entries(), QStringList({"QUIT", "STOP"}));
    EXPECT_EQ(Instance<TMemberSendingOptions>().HeaderPlain, kMembersHeader);
    EXPECT_EQ(Instance<TProgramSettings>().SearchHistory, QStringList({"smith", "jones"}));
    // The single subject of older versions is taken over when there is no list of subjects.
    EXPECT_EQ(Instance<TWebFormProcessing>().WebFormSubjects, QStringList({"Contact form"}));
}

TEST_F(SettingsLoad, ASaveBeforeAnyLoadWritesNothing)
{
    EXPECT_TRUE(SaveAllSettings());
    EXPECT_FALSE(FileExistsQuiet(SettingsIni()));
    EXPECT_FALSE(FileExistsQuiet(InSettings("Remstr.txt")));
}

namespace {

/// Retrieval accounts whose file gives out in the middle of the load.
class FailingAccounts : public SettingsAlone {
public:
    bool LoadRetrievalAccounts(const QString&) override { throw EError("The disk is not ready."); }
};

QStringList BackupsIn(const QString& folder, const QString& name)
{
    QStringList found;
    for (const QString& file : QDir(folder).entryList(QDir::Files))
        if (file.startsWith(name) && file.endsWith(".bak"))
            found.append(file);
    return found;
}

}  // namespace

TEST_F(SettingsLoad, FilesThatAFailedLoadSkippedAreCopiedAsideOnceBeforeTheyAreOverwritten)
{
    Provide<SettingsParts, FailingAccounts>();
    WriteFile(InSettings("Remstr.txt"), "QUIT\n");
    WriteFile(InSettings("Accounts.ini"), "[Settings]\nSendingProfileCount=0\n[Account_1]\nName=Kept\n");
    prompts.Expect("Unexpected start up error (2):");
    LoadAllSettings(false);
    ASSERT_TRUE(SaveAllSettings());
    ASSERT_TRUE(SaveAllSettings());

    const QString folder = GetSettingsFolder();
    ASSERT_THAT(BackupsIn(folder, "Remstr.txt"), testing::SizeIs(1));
    EXPECT_EQ(ListFile(folder + BackupsIn(folder, "Remstr.txt").first()), QStringList({"QUIT"}));
    EXPECT_EQ(ListFile(InSettings("Remstr.txt")), QStringList({"REMOVE", "UNSCRIBE", "UNSUBSCRIBE", "UNSUSCRIBE"}));
    ASSERT_THAT(BackupsIn(folder, "Accounts.ini"), testing::SizeIs(1));
    EXPECT_TRUE(LoadFileText(folder + BackupsIn(folder, "Accounts.ini").first()).contains("Name=Kept"));
    // A file that the load did read, or that did not exist, needs no copy.
    EXPECT_THAT(BackupsIn(folder, "Settings.ini"), testing::IsEmpty());
    EXPECT_THAT(BackupsIn(folder, "Addstr.txt"), testing::IsEmpty());
}
