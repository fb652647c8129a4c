#include "foundation/errors.h"
#include "foundation/ini_values.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings_folder.h"
#include "sending/all_sending_profiles.h"
#include "sending/profile_check.h"
#include "sending/sending_profiles.h"
#include "tests/support/program_test.h"

namespace {

class SendingProfiles : public ProgramTest {
protected:
    TSendingProfiles& profiles = Instance<TSendingProfiles>();
    const QString accounts = Path("Accounts.ini");

    /// An accounts file with sections of these IDs and methods, in this order, and the count given.
    void WriteAccounts(const QList<std::pair<int, int>>& sections, int count, const QByteArray& extra = {})
    {
        QByteArray text = "[Settings]\nSendingProfileCount=" + QByteArray::number(count) + "\n" + extra;
        int number = 0;
        for (const auto& [id, method] : sections)
            text += "[Sending_Profile_" + QByteArray::number(++number) + "]\nID=" + QByteArray::number(id) +
                    "\nSendingMethod=" + QByteArray::number(method) + "\nEmailAddress=p" + QByteArray::number(id) +
                    "@example.org\n";
        WriteFile("Accounts.ini", text);
        ASSERT_TRUE(profiles.LoadFromIni(accounts) || count <= 0);
    }

    void SetEmailSoftware(EmailSoftwareKind kind) { Instance<TEmailSoftwareSetting>().EmailSoftware = quint8(kind); }
};

}  // namespace

TEST_F(SendingProfiles, RolesFallBackFromForwardingToAutomatedToAdministratorToTheFirstProfile)
{
    WriteAccounts({{7001, 4}, {7002, 4}, {7003, 4}}, 3);
    const struct {
        int admin, automated, forwarding;
        int expectAdmin, expectAutomated, expectForwarding;
    } cases[] = {
        {0, 0, 0, 7001, 7001, 7001},    {7002, 0, 0, 7002, 7002, 7002},    {7002, 7003, 0, 7002, 7003, 7003},
        {0, 7003, 0, 7001, 7003, 7003}, {7001, 0, 7003, 7001, 7001, 7003}, {7001, 7002, 7003, 7001, 7002, 7003},
    };
    for (const auto& c : cases) {
        profiles.AdminSendingProfile = c.admin;
        profiles.AutomatedSendingProfile = c.automated;
        profiles.ForwardingSendingProfile = c.forwarding;
        const QString label = QString("%1/%2/%3").arg(c.admin).arg(c.automated).arg(c.forwarding);
        EXPECT_EQ(profiles.GetRoleProfileID(SendingRole::Administrator), c.expectAdmin) << label.toStdString();
        EXPECT_EQ(profiles.GetRoleProfileID(SendingRole::Automated), c.expectAutomated) << label.toStdString();
        EXPECT_EQ(profiles.GetRoleProfileID(SendingRole::Forwarding), c.expectForwarding) << label.toStdString();
        // The pseudo IDs stand for the same profiles.
        TSendingProfile profile;
        ASSERT_TRUE(profiles.ProfileByID(kForwardingRoleProfileID, -1, profile));
        EXPECT_EQ(profile.ID, c.expectForwarding) << label.toStdString();
    }
}

TEST_F(SendingProfiles, LooksUpOnlyTheCountedSectionsAndFallsBackToTheRole)
{
    // Five sections, but only three count; the second has no ID.
    WriteAccounts({{7001, 4}, {0, 4}, {7003, 0}, {7004, 4}, {7005, 4}}, 3);
    profiles.AdminSendingProfile = 7001;
    const struct {
        int id, fallback;
        bool found;
        int expectedID, expectedMethod;
    } cases[] = {
        {7001, -1, true, 7001, 4},
        {7003, -1, true, 7003, 0},  // A profile without a method is still found by its ID.
        {7004, -1, false, -1, 0},   // Beyond the count.
        {0, -1, false, -1, 0},      // A section without an ID is never found.
        {7004, kAdminRoleProfileID, true, 7001, 4},
        {2, -1, true, kSmsProfileID, 2},
        {7001, kSmsProfileID, true, kSmsProfileID, 2},
    };
    for (const auto& c : cases) {
        TSendingProfile profile;
        EXPECT_EQ(profiles.ProfileByID(c.id, c.fallback, profile), c.found) << c.id << " " << c.fallback;
        if (c.expectedID != -1) {
            EXPECT_EQ(profile.ID, c.expectedID) << c.id << " " << c.fallback;
        }
        EXPECT_EQ(profile.GetSendingMethod(), c.expectedMethod) << c.id << " " << c.fallback;
    }
}

TEST_F(SendingProfiles, TheSmsProfileNeedsNoFile)
{
    profiles.LoadFromIni(Path("missing/Accounts.ini"));
    TSendingProfile profile;
    ASSERT_TRUE(profiles.ProfileByID(kSmsProfileID, -1, profile));
    EXPECT_EQ(profile.SendingMethod, MethodNumber(SendingMethod::Sms));
    EXPECT_FALSE(QFileInfo::exists(Path("missing/Accounts.ini")));
}

TEST_F(SendingProfiles, SavingGivesANewProfileAnIDAndKeepsItsSecretsScrambled)
{
    WriteAccounts({}, 0);
    profiles.LoadFromIni(accounts);
    TSendingProfile profile;
    profile.SendingMethod = MethodNumber(SendingMethod::AmazonSmtp);
    profile.Sender = MakeSmtpAddress("news@example.org", "News Desk");
    profile.SmtpSettings = MakeSmtpSettings({.Host = " smtp.example.org ",
                                             .Authenticate = true,
                                             .Username = "mailer",
                                             .Password = "s3cret-pw",
                                             .Port = 587});
    profile.AmazonApiSettings = {.AccessKeyId = "AKIDKEY", .SecretAccessKey = "topsecretkey"};
    profile.Signature.PlainSignature = "Regards,\r\nThe desk";
    ASSERT_TRUE(profiles.SaveChangesToProfile(profile));
    EXPECT_GE(profile.ID, 5679);

    const QByteArray file = ReadFile("Accounts.ini");
    for (const char* secret : {"s3cret-pw", "AKIDKEY", "topsecretkey"})
        EXPECT_FALSE(file.contains(secret)) << secret;
    EXPECT_TRUE(file.contains("SMTP_PasswordX="));
    EXPECT_TRUE(file.contains("Amazon_SecretAccessKeyX="));

    TSendingProfile loaded;
    ASSERT_TRUE(profiles.ProfileByID(profile.ID, -1, loaded));
    EXPECT_EQ(loaded.SmtpSettings.Host, "smtp.example.org");
    EXPECT_EQ(loaded.SmtpSettings.Password, "s3cret-pw");
    EXPECT_EQ(loaded.SmtpSettings.Port, 587);
    EXPECT_EQ(loaded.AmazonApiSettings.SecretAccessKey, "topsecretkey");
    EXPECT_EQ(loaded.Sender.GetDisplayText(), "News Desk <news@example.org>");
    EXPECT_EQ(loaded.Signature.PlainSignature, "Regards,\r\nThe desk");

    // Saved again under its ID, it replaces itself.
    loaded.SmtpSettings.Port = 2525;
    ASSERT_TRUE(profiles.SaveChangesToProfile(loaded));
    EXPECT_EQ(IniFileReadInt(accounts, "Settings", "SendingProfileCount", 0), 1);
    EXPECT_EQ(IniFileReadInt(accounts, "Sending_Profile_1", "SMTP_Port", 0), 2525);
}

TEST_F(SendingProfiles, APasswordWrittenInTheClearIsScrambledAtTheNextSave)
{
    WriteAccounts({{7, 4}}, 1, "");
    WriteFile("Accounts.ini", ReadFile("Accounts.ini") +
                                  "SMTP_Host=smtp.example.org\nSMTP_Password=s3cret-pw\n"
                                  "SMTP_AuthPOP_Host=pop.example.org\nSMTP_AuthPOP_Password=pop-pw\n");
    profiles.LoadFromIni(accounts);
    profiles.SaveToIni(accounts);

    const QByteArray file = ReadFile("Accounts.ini");
    EXPECT_FALSE(file.contains("s3cret-pw") || file.contains("pop-pw")) << file.toStdString();
    TSendingProfile loaded;
    ASSERT_TRUE(profiles.ProfileByID(7, -1, loaded));
    EXPECT_EQ(loaded.SmtpSettings.Password, "s3cret-pw");
    EXPECT_EQ(loaded.SmtpSettings.AuthPOP.Password, "pop-pw");
    EXPECT_EQ(loaded.SmtpSettings.Host, "smtp.example.org");
}

TEST_F(SendingProfiles, TheDefaultNameFollowsTheSettingsUntilTheUserNamesTheProfile)
{
    TSendingProfile profile;
    profile.SendingMethod = MethodNumber(SendingMethod::Smtp);
    profile.Sender = MakeSmtpAddress("ann@example.org", "Ann");
    profile.SetProfileName("SMTP (ann@example.org)");
    EXPECT_TRUE(profile.ProfileName.isEmpty());
    profile.Sender = MakeSmtpAddress("bob@example.org");
    EXPECT_EQ(profile.GetProfileName(), "SMTP (bob@example.org)");
    profile.SendingMethod = MethodNumber(SendingMethod::DefaultEmailSoftware);
    EXPECT_EQ(profile.GetProfileName(), "Default e-mail software");
    profile.SetProfileName("Newsletter");
    profile.SendingMethod = MethodNumber(SendingMethod::Smtp);
    EXPECT_EQ(profile.GetProfileName(), "Newsletter");
}

TEST_F(SendingProfiles, TheEmailSoftwareDecidesBetweenItselfAndOutlook)
{
    const struct {
        EmailSoftwareKind software;
        int stored, effective;
    } cases[] = {
        {EmailSoftwareKind::Outlook, 1, 3},     {EmailSoftwareKind::Outlook, 3, 3}, {EmailSoftwareKind::Other, 3, 1},
        {EmailSoftwareKind::WindowsMail, 3, 1}, {EmailSoftwareKind::None, 3, 3},    {EmailSoftwareKind::Other, 4, 4},
        {EmailSoftwareKind::NotChosen, 1, 1},
    };
    for (const auto& c : cases) {
        SetEmailSoftware(c.software);
        TSendingProfile profile;
        profile.SendingMethod = static_cast<quint8>(c.stored);
        EXPECT_EQ(profile.GetSendingMethod(), c.effective) << int(c.software) << " " << c.stored;
    }
}

TEST_F(SendingProfiles, OlderSettingsBecomeProfilesForTheirRoles)
{
    WriteFile("old/Signature.txt", "-- \nThe list");
    const struct {
        const char* name;
        QByteArray settings;
        int adminMethod, automatedMethod, forwardingMethod;  // 0: no profile for the role
        const char* adminSender;
        const char* automatedSender;
    } cases[] = {
        {"oldest layout",
         "[Settings]\nSendMethod=4\nAdminSenderAddress=Admin <admin@example.org>\nAltSendMethod=1\n"
         "AcknowledgeSenderAddress=ack@example.org\n[Sending]\nThirdSendMethod=0\n"
         "[Servers]\nSmtpHost=mail.example.org\nSmtpPort=2525\n",
         4, 1, 0, "Admin <admin@example.org>", "ack@example.org"},
        {"oldest layout, one method without its own sender",
         "[Settings]\nSendMethod=4\nAdminSenderAddress=admin@example.org\nAltSendMethod=4\n", 4, 0, 0,
         "admin@example.org", ""},
        {"newer layout",
         "[Sending]\nAdminSendMethod=5\nAdminReplyAddress=admin@example.org\nAutomatedSendMethod=4\n"
         "AutomatedReplyAddress=auto@example.org\nAutomatedSendMethodEnabled=True\nForwardingSendMethod=1\n"
         "ForwardingSendMethodEnabled=True\n",
         5, 4, 1, "admin@example.org", "auto@example.org"},
        {"newer layout, roles switched off",
         "[Sending]\nAdminSendMethod=4\nAdminReplyAddress=admin@example.org\nAutomatedSendMethod=4\n", 4, 0, 0,
         "admin@example.org", ""},
    };
    for (const auto& c : cases) {
        QFile::remove(accounts);
        profiles = TSendingProfiles();
        const QString settingsName = WriteFile("old/Settings.ini", c.settings);
        const IniFile settings(settingsName);
        ASSERT_FALSE(profiles.LoadFromIni(accounts)) << c.name;
        ASSERT_TRUE(profiles.LoadFromLegacy(settings, accounts)) << c.name;

        const int expected = 1 + (c.automatedMethod ? 1 : 0) + (c.forwardingMethod ? 1 : 0);
        EXPECT_EQ(IniFileReadInt(accounts, "Settings", "SendingProfileCount", 0), expected) << c.name;
        const TSendingProfile admin = profiles.GetProfile(SendingRole::Administrator);
        EXPECT_EQ(admin.SendingMethod, c.adminMethod) << c.name;
        EXPECT_EQ(admin.Sender.GetDisplayText(), c.adminSender) << c.name;
        EXPECT_EQ(admin.Signature.PlainSignature, "-- \r\nThe list") << c.name;
        EXPECT_EQ(profiles.DefaultEmailAddress.GetDisplayText(), c.adminSender) << c.name;
        EXPECT_EQ(profiles.HasRoleProfile(SendingRole::Automated), c.automatedMethod != 0) << c.name;
        if (c.automatedMethod) {
            const TSendingProfile automated = profiles.GetProfile(SendingRole::Automated);
            EXPECT_EQ(automated.SendingMethod, c.automatedMethod) << c.name;
            EXPECT_EQ(automated.Sender.GetDisplayText(), c.automatedSender) << c.name;
            EXPECT_NE(automated.ID, admin.ID) << c.name;
        }
        if (c.forwardingMethod) {
            const TSendingProfile forwarding = profiles.GetProfile(SendingRole::Forwarding);
            EXPECT_EQ(forwarding.SendingMethod, c.forwardingMethod) << c.name;
            EXPECT_EQ(forwarding.Sender.GetAddress(), "admin@example.org") << c.name;
        }

        // The roles are in the file at once: a new run finds them without a save of the settings.
        TSendingProfiles nextRun;
        ASSERT_TRUE(nextRun.LoadFromIni(accounts)) << c.name;
        EXPECT_EQ(nextRun.AdminSendingProfile, admin.ID) << c.name;
    }
    const TSendingProfile oldest = [&] {
        QFile::remove(accounts);
        profiles = TSendingProfiles();
        profiles.LoadFromLegacy(IniFile(WriteFile("old/Settings.ini", cases[0].settings)), accounts);
        return profiles.GetProfile(SendingRole::Administrator);
    }();
    EXPECT_EQ(oldest.SmtpSettings.Host, "mail.example.org");
    EXPECT_EQ(oldest.SmtpSettings.Port, 2525);
    EXPECT_EQ(oldest.InternalSMTPServerSettings.ConnectionCount, 5);
}

TEST_F(SendingProfiles, TheProfileListDropsProfilesWithoutAMethodAndRenumbersOnSave)
{
    WriteAccounts({{7001, 4}, {7002, 0}, {7003, 1}, {7004, 4}}, 3);
    TAllSendingProfilesList list;
    ASSERT_TRUE(list.LoadFromIni(accounts));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_TRUE(list.MoveDown(0));
    EXPECT_FALSE(list.MoveDown(1));
    EXPECT_THROW(list.GetProfileByIndex(2), EVtFunctionError);
    ASSERT_TRUE(list.SaveToIni(accounts));

    EXPECT_EQ(IniFileReadInt(accounts, "Settings", "SendingProfileCount", 0), 2);
    EXPECT_EQ(IniFileReadInt(accounts, "Sending_Profile_1", "ID", 0), 7003);
    EXPECT_EQ(IniFileReadInt(accounts, "Sending_Profile_2", "ID", 0), 7001);

    const QStringList items = SendingProfileItems(0, true);
    EXPECT_EQ(items, QStringList({"7003~1~Default e-mail software", "7001~4~SMTP (p7001@example.org)",
                                  "New Sending Profile..."}));
    EXPECT_EQ(SendingProfileItemID(items[1]), 7001);
    EXPECT_EQ(SendingProfileItemMethod(items[1]), 4);
    EXPECT_EQ(SendingProfileItemID(items[2]), -1);
    EXPECT_EQ(SendingProfileItemCaption(items[1], "ann@example.org"),
              "SMTP (p7001@example.org), Sender: ann@example.org");
    profiles.AdminSendingProfile = 7001;
    EXPECT_EQ(FindSendingProfileItem(items, kAdminRoleProfileID, -1), 1);
    EXPECT_EQ(FindSendingProfileItem(items, 9999, 2), 2);
    EXPECT_EQ(FindSendingProfileItem(items, 9999, -1), 0);

    WriteAccounts({}, 0);
    EXPECT_EQ(SendingProfileItems(0, false), QStringList({"< None >"}));
}

TEST_F(SendingProfiles, TheQuietCheckRefusesWhatAMethodLacks)
{
    const auto profileOf = [](int method, const char* sender) {
        TSendingProfile profile;
        profile.SendingMethod = static_cast<quint8>(method);
        profile.Sender = TextToSmtpAddress(sender);
        return profile;
    };
    TSendingProfile ses = profileOf(6, "news@example.org");
    ses.AmazonApiSettings = {.AccessKeyId = "id", .SecretAccessKey = "key", .LastVerifiedSenderAddress = "old@x.org"};
    TSendingProfile amazonSmtp = profileOf(7, "news@example.org");
    amazonSmtp.SmtpSettings.Host = "email-smtp.example.org";
    TSendingProfile smtp = profileOf(4, "news@example.org");
    smtp.SmtpSettings.Host = "smtp.example.org";
    const struct {
        const char* name;
        TSendingProfile profile;
        const char* message;  // Empty: the check passes silently.
    } cases[] = {
        {"no method", profileOf(0, ""), "You have not specified a sending method."},
        {"no sender", profileOf(4, "not an address"), "You have not specified a valid sender (reply) address."},
        {"no SMTP host", profileOf(4, "news@example.org"), "You have not specified your SMTP Server."},
        {"no Amazon password", amazonSmtp,
         "You have not specified the username or password for the Amazon SMTP service."},
        {"SMTP", smtp, ""},
        {"default e-mail software", profileOf(1, ""), ""},
        {"test sender", profileOf(8, "news@example.org"), ""},
        {"SES", ses, "You have not verified your reply address with the Amazon SES service."},
        {"SMS", profileOf(2, ""), ""},
    };
    for (const auto& c : cases) {
        const bool passes = QString(c.message).isEmpty();
        if (!passes)
            prompts.Expect(c.message);
        EXPECT_EQ(CheckSendingProfileQuietly(c.profile), passes) << c.name;
    }
}

TEST_F(SendingProfiles, TheInteractiveCheckSwitchesToTheEmailSoftwareOrTakesANewSender)
{
    WriteAccounts({}, 0);
    TSendingProfile profile;
    profile.SendingMethod = MethodNumber(SendingMethod::Smtp);
    profile.Sender = MakeSmtpAddress("news@example.org");
    bool changed = false;
    prompts.Expect("You have not specified an SMTP Server", Answer::No);
    prompts.Expect("Your message has not been sent.  You have not specified your SMTP Server.");
    EXPECT_FALSE(CheckSendingProfile(profile, true, changed));
    EXPECT_FALSE(changed);

    prompts.Expect("You have not specified an SMTP Server", Answer::Yes);
    EXPECT_TRUE(CheckAndSaveSendingProfile(profile));
    EXPECT_EQ(profile.SendingMethod, MethodNumber(SendingMethod::DefaultEmailSoftware));
    EXPECT_EQ(IniFileReadInt(accounts, "Sending_Profile_1", "SendingMethod", 0), 1);

    // A new sender is kept, but the send starts again.
    profile.SendingMethod = MethodNumber(SendingMethod::TestSender);
    profile.Sender.Clear();
    prompts.Expect("Do you want to do so now?", Answer::Yes);
    prompts.ExpectChoice("Specify the sender (reply) address", "Desk <desk@example.org>");
    EXPECT_FALSE(CheckAndSaveSendingProfile(profile));
    EXPECT_EQ(profile.Sender.GetAddress(), "desk@example.org");
    EXPECT_EQ(profiles.DefaultEmailAddress.GetAddress(), "desk@example.org");
    EXPECT_EQ(IniReadString(accounts, "Sending_Profile_1", "EmailAddress", ""), "Desk <desk@example.org>");
    EXPECT_TRUE(CheckAndSaveSendingProfile(profile));
}

TEST_F(SendingProfiles, SignaturesStartOnALineOfTheirOwn)
{
    const TSendingSignature plainOnly = {.PlainSignature = "Ann\r\n<Desk>"};
    const TSendingSignature both = {.PlainSignature = "Ann", .HTMLSignature = "<b>Ann</b>"};
    EXPECT_EQ(GetSendingSignatureText(plainOnly, false, true), "\r\nAnn\r\n<Desk>");
    EXPECT_EQ(GetSendingSignatureText({}, false, true), "");
    EXPECT_EQ(GetSendingSignatureText(both, true, true), "\r\n<BR><b>Ann</b>");
    EXPECT_EQ(GetSendingSignatureText(both, true, false), "<b>Ann</b>");
    const QString converted = GetSendingSignatureText(plainOnly, true, false);
    EXPECT_TRUE(converted.contains("&lt;Desk&gt;")) << converted.toStdString();
    EXPECT_TRUE(GetSendingSignatureText(both, true, true, "Arial", 10).endsWith("\r\n<b>Ann</b>"));
}
