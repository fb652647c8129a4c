#include "app/program_settings.h"
#include "app/program_start.h"
#include "app/settings_load.h"
#include "foundation/ini_file.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/settings_folder.h"
#include "incoming/retrieval_accounts.h"
#include "sending/all_sending_profiles.h"
#include "sending/member_sending_options.h"
#include "sending/sending_limits.h"
#include "sending/sending_profiles.h"
#include "tests/members/group_fixture.h"
#include "tests/ui/options/options_pages_fixture.h"
#include "ui/controls/group_picker.h"
#include "ui/options/isp_limits_page.h"
#include "ui/options/member_sending_page.h"
#include "ui/options/sending_page.h"
#include "ui/options/sending_profile_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>

namespace {

class SendingPagesTest : public GroupListTest {
protected:
    TSendingProfiles& profiles = Instance<TSendingProfiles>();

    SendingPagesTest()
    {
        NewGroup("News");
        ConnectSettingsParts();
        QFile::remove(AccountsIni());
        WriteFile(AccountsIni(), "[Settings]\nSendingProfileCount=0\n");
        LoadAllSettings(false);
        Instance<TDatabaseSettings>().DefaultGroup = "News";
        // The To-address warning has a test of its own.
        Instance<TProgramSettings>().DontShowToAddressWarning = true;
    }

    static QString SettingsIni() { return GetSettingsFolder() + "Settings.ini"; }
    static QString AccountsIni() { return GetSettingsFolder() + "Accounts.ini"; }

    int AddProfile(SendingMethod method, const QString& name, int connections = 1)
    {
        TSendingProfile profile;
        profile.Init();
        profile.SendingMethod = MethodNumber(method);
        profile.SetProfileName(name);
        profile.Sender = MakeSmtpAddress("list@example.org", "The List");
        profile.SmtpSettings.Host = "mail.example.org";
        profile.SmtpSettings.ThreadCount = connections;
        profile.InternalSMTPServerSettings.ConnectionCount = connections;
        EXPECT_TRUE(profiles.SaveChangesToProfile(profile));
        return profile.ID;
    }

    /// What the settings files hold now, after a save.
    QByteArray SavedSettings()
    {
        EXPECT_TRUE(SaveAllSettings());
        return ReadFile(SettingsIni()) + ReadFile(AccountsIni());
    }

    /// The program starts again: the records are read back from the files.
    void Restart()
    {
        EXPECT_TRUE(SaveAllSettings());
        Instance<TSendingSettings>() = {};
        Instance<TSendingRestrictions>() = {};
        Instance<SendingLimits>().TimeRestriction = {};
        Instance<TMemberSendingOptions>() = {};
        LoadAllSettings(false);
    }
};

TEST_F(SendingPagesTest, OpeningAndPressingOkChangesNoSetting)
{
    const int smtp = AddProfile(SendingMethod::Smtp, "Office");
    const int server = AddProfile(SendingMethod::BuiltInSmtpServer, "Direct");
    profiles.SetRoleProfileID(SendingRole::Administrator, smtp);
    profiles.SetRoleProfileID(SendingRole::Automated, server);
    auto& sending = Instance<TSendingSettings>();
    sending.MessageRecipientCount = 25;
    sending.StaggerDelay = 7;
    sending.EmailSendingSummary = MakeSmtpAddress("boss@example.org", "Boss");
    Instance<TSendingRestrictions>() = {
        .CountRestrictionEnabled = true, .CountRestrictionMaxRecipients = 300, .CountRestrictionPerMinutes = 2880};
    Instance<SendingLimits>().TimeRestriction.Enabled = true;
    Instance<SendingLimits>().TimeRestriction.Days = "1101100";
    Instance<TProgramSettings>().DefaultToAddress = MakeSmtpAddress("list@example.org", "Mailing List Recipients");
    auto& members = Instance<TMemberSendingOptions>();
    members.AllowMemberSending = true;
    members.ForwardingRights = 3;
    members.ForwardingAddresses = "*@example.org,ann@example.com";
    members.MemberSendingDefaultGroup = "All Groups";
    members.MemberMessageDetermination = 2;
    const QByteArray before = SavedSettings();

    TestOptionsDialog dialog;
    dialog.Open();
    ASSERT_TRUE(dialog.Ok()) << int(dialog.StoppedAt().value_or(OptionsCheck(-1)));
    EXPECT_EQ(SavedSettings(), before);
}

TEST_F(SendingPagesTest, EveryControlSurvivesOkAndARestart)
{
    const int smtp = AddProfile(SendingMethod::Smtp, "Office");
    const int server = AddProfile(SendingMethod::BuiltInSmtpServer, "Direct");
    profiles.SetRoleProfileID(SendingRole::Administrator, smtp);
    {
        TestOptionsDialog dialog;
        dialog.Open();
        WindowDriver window(dialog.Dialog());
        auto& page = dialog.Get<SendingPage>(OptionsPageIndex::Sending);
        dialog.ActivatePage(OptionsPageIndex::Sending);
        window.Tick("rdbEmailMultipleRecipients");
        window.Type("spnEmailMultipleRecipientsCount", "40");
        window.Type("spnAutoIndividualizeMaxRecipientCount", "75");
        window.Pick("cmbDisplaySendingSummary_", "Always");
        window.Type("edtEmailSendingSummary_", "Boss <boss@example.org>");
        window.Tick("chkAutomatedSendMethodEnabled");
        page.cmbAutomatedSendingProfile->setCurrentIndex(
            page.cmbAutomatedSendingProfile->findText("Direct", Qt::MatchStartsWith));
        ASSERT_GE(page.cmbAutomatedSendingProfile->currentIndex(), 0);

        dialog.ActivatePage(OptionsPageIndex::IspLimits);
        window.Tick("chkSendLimit");
        window.Type("spnSendLimit", "120");
        window.Type("spnSendLimitPeriod", "3");
        window.Pick("cmbSendLimitPeriod", "hour(s)");
        window.Tick("chkStrictISPLimits");
        window.Tick("chkStaggerSending");
        window.Type("spnStaggerDelay", "12");
        window.Tick("chkSendLimitTime");
        auto& limits = dialog.Get<IspLimitsPage>(OptionsPageIndex::IspLimits);
        limits.dtpSendLimitTimeStart->setTime(QTime(22, 0));
        limits.dtpSendLimitTimeEnd->setTime(QTime(5, 30));
        limits.cbxSendLimitTime->item(6)->setCheckState(Qt::Unchecked);
        window.Tick("chkSendLimitIncludeAutomated", false);
        window.Tick("chkServerNotBoundByLimits");

        dialog.ActivatePage(OptionsPageIndex::MemberSending);
        window.Tick("chkMemberSendingEnabled");
        window.Pick("cmbMemberForwardingRights", "Anyone in mailing list with sending rights");
        window.Tick("chkMembersDontSendByDefault", false);
        window.Pick("cmbMemberSendGroup", "Use the group(s) that the sender belongs to");
        window.Tick("rdbUMDEmailStem");
        prompts.Allow("You have not specified a SMTP Server");
        prompts.Expect("have not specified a To address", Answer::No);
        Instance<SendingLimits>().SendWithoutLimits = true;
        ASSERT_TRUE(dialog.Ok()) << int(dialog.StoppedAt().value_or(OptionsCheck(-1)));
    }
    Restart();

    auto& sending = Instance<TSendingSettings>();
    EXPECT_EQ(sending.MessageRecipientCount, 40);
    EXPECT_EQ(sending.AutoIndividualizeMaxRecipientCount, 75);
    EXPECT_EQ(sending.DisplaySendingSummary, TSendingSettings::Always);
    EXPECT_EQ(sending.EmailSendingSummary.GetAddress(), "boss@example.org");
    EXPECT_EQ(sending.StaggerDelay, 12);
    EXPECT_EQ(profiles.GetStoredRoleProfileID(SendingRole::Automated), server);
    const TSendingRestrictions& limit = Instance<TSendingRestrictions>();
    EXPECT_TRUE(limit.CountRestrictionEnabled);
    EXPECT_EQ(limit.CountRestrictionMaxRecipients, 120);
    EXPECT_EQ(limit.CountRestrictionPerMinutes, 180);
    EXPECT_TRUE(limit.CountRestrictionStrictLimiting);
    const TSendingTimeRestriction& window = Instance<SendingLimits>().TimeRestriction;
    EXPECT_TRUE(window.Enabled);
    EXPECT_EQ(window.Days, "1111110");
    EXPECT_EQ(window.StartTime.Time(), QTime(22, 0));
    EXPECT_TRUE(window.AllowAutomated) << "\"Including automated messages\" says the opposite";
    EXPECT_FALSE(Instance<SendingLimits>().SmtpServerBoundByISPLimits) << "the box says the opposite";
    EXPECT_FALSE(Instance<SendingLimits>().SendWithoutLimits) << "OK ends the one send past the limits";
    const TMemberSendingOptions& members = Instance<TMemberSendingOptions>();
    EXPECT_TRUE(members.AllowMemberSending);
    EXPECT_EQ(members.ForwardingRights, 1);
    EXPECT_FALSE(members.DefaultNoMemberSending);
    EXPECT_EQ(members.ForwardingGroup, 2);
    EXPECT_EQ(members.MemberMessageDetermination, 2);

    // Shown again as they were left.
    TestOptionsDialog dialog;
    dialog.Open();
    auto& page = dialog.Get<SendingPage>(OptionsPageIndex::Sending);
    EXPECT_TRUE(page.rdbEmailMultipleRecipients->isChecked());
    EXPECT_EQ(page.spnEmailMultipleRecipientsCount->value(), 40);
    EXPECT_TRUE(page.chkAutomatedSendMethodEnabled->isChecked());
    auto& limits = dialog.Get<IspLimitsPage>(OptionsPageIndex::IspLimits);
    EXPECT_EQ(limits.spnSendLimitPeriod->value(), 3);
    EXPECT_EQ(limits.cmbSendLimitPeriod->currentText(), "hour(s)");
    EXPECT_FALSE(limits.chkSendLimitIncludeAutomated->isChecked());
    EXPECT_TRUE(limits.chkServerNotBoundByLimits->isChecked());
    EXPECT_EQ(dialog.TabPicture(OptionsPageIndex::IspLimits), true);
    EXPECT_EQ(dialog.TabPicture(OptionsPageIndex::MemberSending), true);
}

TEST_F(SendingPagesTest, ThePeriodShowsInTheLargestUnitThatDividesIt)
{
    const struct {
        int Minutes;
        int Shown;
        QString Unit;
    } cases[] = {{120, 2, "hour(s)"}, {90, 90, "minute(s)"}, {2880, 2, "days(s)"}, {60, 1, "hour(s)"}};
    for (const auto& c : cases) {
        Instance<TSendingRestrictions>() = {.CountRestrictionEnabled = true, .CountRestrictionPerMinutes = c.Minutes};
        TestOptionsDialog dialog;
        dialog.Open();
        auto& page = dialog.Get<IspLimitsPage>(OptionsPageIndex::IspLimits);
        EXPECT_EQ(page.spnSendLimitPeriod->value(), c.Shown) << c.Minutes;
        EXPECT_EQ(page.cmbSendLimitPeriod->currentText(), c.Unit) << c.Minutes;
        EXPECT_TRUE(page.lblThroughput->text().startsWith("Max Throughput: "))
            << page.lblThroughput->text().toStdString();
        ASSERT_TRUE(dialog.Ok()) << int(dialog.StoppedAt().value_or(OptionsCheck(-1)));
        EXPECT_EQ(Instance<TSendingRestrictions>().CountRestrictionPerMinutes, c.Minutes);
    }
}

TEST_F(SendingPagesTest, ShortDayTextsShowTheMissingDaysCheckedAndAWindowNeedsADay)
{
    auto& window = Instance<SendingLimits>().TimeRestriction;
    window = {.Enabled = true, .Days = "10100"};
    TestOptionsDialog dialog;
    dialog.Open();
    auto& page = dialog.Get<IspLimitsPage>(OptionsPageIndex::IspLimits);
    QString shown;
    for (int day = 0; day < 7; ++day)
        shown += page.cbxSendLimitTime->item(day)->checkState() == Qt::Checked ? '1' : '0';
    EXPECT_EQ(shown, "1010011");
    EXPECT_TRUE(page.lblThroughput->text().startsWith("Sending Period: "));

    for (int day = 0; day < 7; ++day)
        page.cbxSendLimitTime->item(day)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(page.lblThroughput->text(), "Max Throughput: Invalid Day Selection");
    prompts.Expect("You have not specified any days for your sending restriction to apply");
    EXPECT_FALSE(dialog.Ok());
    EXPECT_EQ(dialog.ActivePage(), OptionsPageIndex::IspLimits);
    EXPECT_EQ(window.Days, "10100") << "a stop writes nothing back";

    // Without the window, no day is needed.
    page.chkSendLimitTime->click();
    ASSERT_TRUE(dialog.Ok()) << int(dialog.StoppedAt().value_or(OptionsCheck(-1)));
    EXPECT_EQ(window.Days, "0000000");
    EXPECT_FALSE(window.Enabled);
}

TEST_F(SendingPagesTest, StaggerAndTheInternalServerBoxFollowTheProfiles)
{
    const int threaded = AddProfile(SendingMethod::Smtp, "Threaded", 5);
    const int single = AddProfile(SendingMethod::Smtp, "Single");
    const int server = AddProfile(SendingMethod::BuiltInSmtpServer, "Direct", 1);
    const struct {
        int Admin;
        bool StaggerEnabled;
    } staggers[] = {{threaded, false}, {single, true}, {server, true}};
    for (const auto& c : staggers) {
        profiles.SetRoleProfileID(SendingRole::Administrator, c.Admin);
        TestOptionsDialog dialog;
        dialog.Open();
        EXPECT_EQ(dialog.Get<IspLimitsPage>(OptionsPageIndex::IspLimits).chkStaggerSending->isEnabled(),
                  c.StaggerEnabled);
    }

    profiles.SetRoleProfileID(SendingRole::Administrator, single);
    TestOptionsDialog dialog;
    dialog.Open();
    auto& sending = dialog.Get<SendingPage>(OptionsPageIndex::Sending);
    auto& limits = dialog.Get<IspLimitsPage>(OptionsPageIndex::IspLimits);
    WindowDriver window(dialog.Dialog());
    dialog.ActivatePage(OptionsPageIndex::IspLimits);
    window.Tick("chkSendLimitTime");
    EXPECT_FALSE(limits.chkServerNotBoundByLimits->isEnabled()) << "no profile uses the built-in engine";
    dialog.ActivatePage(OptionsPageIndex::Sending);
    window.Tick("chkAutomatedSendMethodEnabled");
    sending.cmbAutomatedSendingProfile->setCurrentIndex(
        sending.cmbAutomatedSendingProfile->findText("Direct", Qt::MatchStartsWith));
    EXPECT_TRUE(sending.InternalServerMark());
    EXPECT_TRUE(limits.chkServerNotBoundByLimits->isEnabled());
    window.Tick("chkAutomatedSendMethodEnabled", false);
    EXPECT_FALSE(limits.chkServerNotBoundByLimits->isEnabled());
    EXPECT_FALSE(sending.cmbAutomatedSendingProfile->isEnabled());

    // Unchecked, no automated profile is stored, whatever its combo shows.
    profiles.SetRoleProfileID(SendingRole::Automated, server);
    prompts.Allow("You have not specified a SMTP Server");
    ASSERT_TRUE(dialog.Ok()) << int(dialog.StoppedAt().value_or(OptionsCheck(-1)));
    EXPECT_EQ(profiles.GetStoredRoleProfileID(SendingRole::Automated), 0);
}

TEST_F(SendingPagesTest, ANewProfileChosenInAComboIsMadeAndSelectedOrTheComboReturns)
{
    struct Editor : SendingProfileEditor {
        bool Accept = true;
        bool Edit(TSendingProfile& profile, bool isNew) override
        {
            EXPECT_TRUE(isNew);
            profile.SendingMethod = MethodNumber(SendingMethod::BuiltInSmtpServer);
            profile.SetProfileName("Made Here");
            return Accept;
        }
    };
    auto& editor = Provide<SendingProfileEditor, Editor>();
    AddProfile(SendingMethod::Smtp, "Office");
    TestOptionsDialog dialog;
    dialog.Open();
    auto& page = dialog.Get<SendingPage>(OptionsPageIndex::Sending);
    QComboBox& combo = *page.cmbAdminSendingProfile;
    ASSERT_EQ(combo.count(), 2);
    editor.Accept = false;
    combo.setCurrentIndex(combo.findText("New Sending Profile..."));
    EXPECT_EQ(combo.currentIndex(), 0) << "cancelled, the combo returns to its first item";

    editor.Accept = true;
    combo.setCurrentIndex(combo.findText("New Sending Profile..."));
    EXPECT_TRUE(combo.currentText().startsWith("Made Here")) << combo.currentText().toStdString();
    EXPECT_EQ(page.cmbAutomatedSendingProfile->count(), 3) << "both combos are refilled";
    EXPECT_EQ(combo.itemText(combo.count() - 1), "New Sending Profile...");
    EXPECT_TRUE(page.InternalServerMark());
    prompts.Allow("You have not specified a SMTP Server");
    ASSERT_TRUE(dialog.Ok());
    EXPECT_EQ(profiles.GetStoredRoleProfileID(SendingRole::Administrator),
              SendingProfileItemID(combo.currentData().toString()));
}

TEST_F(SendingPagesTest, ManyRecipientsPerMessageAreQuestionedOnceTheyChange)
{
    auto& sending = Instance<TSendingSettings>();
    sending.MessageRecipientCount = 150;
    {
        TestOptionsDialog dialog;
        dialog.Open();
        ASSERT_TRUE(dialog.Ok()) << int(dialog.StoppedAt().value_or(OptionsCheck(-1))) << "a stored 150 asks nothing";
        EXPECT_TRUE(Instance<TProgramSettings>().DontShowToAddressWarning);
    }
    sending.MessageRecipientCount = 49;
    TestOptionsDialog dialog;
    dialog.Open();
    auto& page = dialog.Get<SendingPage>(OptionsPageIndex::Sending);
    page.spnEmailMultipleRecipientsCount->setValue(150);
    prompts.Expect("each message is to have 150 recipients", Answer::Yes);
    EXPECT_FALSE(dialog.Ok());
    EXPECT_EQ(dialog.ActivePage(), OptionsPageIndex::Sending);
    EXPECT_EQ(page.spnEmailMultipleRecipientsCount->value(), 49);
    EXPECT_FALSE(Instance<TProgramSettings>().DontShowToAddressWarning) << "a new count warns of the To address again";

    // Several recipients and no To address: the warning, with its box that silences it.
    page.spnEmailMultipleRecipientsCount->setValue(30);
    prompts.ExpectAndTick("have not specified a To address", Answer::No);
    ASSERT_TRUE(dialog.Ok()) << int(dialog.StoppedAt().value_or(OptionsCheck(-1)));
    EXPECT_EQ(sending.MessageRecipientCount, 30);
    EXPECT_TRUE(Instance<TProgramSettings>().DontShowToAddressWarning);
}

TEST_F(SendingPagesTest, MemberSendingRowsAndStops)
{
    auto& members = Instance<TMemberSendingOptions>();
    members.AllowMemberSending = true;
    TestOptionsDialog dialog;
    dialog.Open();
    WindowDriver window(dialog.Dialog());
    dialog.ActivatePage(OptionsPageIndex::MemberSending);
    auto& page = dialog.Get<MemberSendingPage>(OptionsPageIndex::MemberSending);

    window.Pick("cmbMemberForwardingRights", "Only members of a \"sending\" group");
    EXPECT_TRUE(page.cmbMemberSendingGroup->isVisible());
    EXPECT_FALSE(page.edtMemberSendingAddresses->isVisible());
    EXPECT_EQ(page.pnlMemberSendingGroup->geometry(), page.pnlMemberSendingAddresses->geometry())
        << "the two rows share one place";
    SaveScreenshot(dialog.Dialog(), OptionsScreenshot(Path(), "options-member-sending.png"));

    window.Pick("cmbMemberForwardingRights", "Only specified addresses and domains");
    EXPECT_FALSE(page.cmbMemberSendingGroup->isVisible());
    EXPECT_TRUE(page.edtMemberSendingAddresses->isEnabled());
    EXPECT_FALSE(page.chkMembersDontSendByDefault->isEnabled());
    prompts.Expect("You have not specified any permitted addresses or domains");
    EXPECT_FALSE(dialog.Ok());
    EXPECT_EQ(dialog.ActivePage(), OptionsPageIndex::MemberSending);

    // "All messages in folder" needs a member-sending account of its own, which must not read a list account's mail.
    window.Type("edtMemberSendingAddresses", "*@example.org");
    EXPECT_FALSE(page.rdbUMDForwardAll->isEnabled());
    window.Pick("cmbMemberSendingAccount", "New Account");
    window.Tick("rdbUMDForwardAll");
    EXPECT_TRUE(page.chkMemberSendingDefaultGroup->isEnabled());
    window.Pick("cmbMemberSendingAccount", "All Accounts");
    EXPECT_TRUE(page.rdbUMDSubject->isChecked()) << "all messages need an account of their own";
    window.Pick("cmbMemberSendingAccount", "New Account");
    window.Tick("rdbUMDForwardAll");
    auto& accounts = Instance<TRetrievalAccounts>();
    TRetrievalAccount list = accounts.MemberSendingAccount;
    list.ID = 0;
    accounts.Add(list);
    dialog.ActivatePage(OptionsPageIndex::Sending);
    prompts.Expect("This would cause all Subscribe and Unsubscribe messages to be forwarded");
    EXPECT_FALSE(dialog.Ok());
    EXPECT_EQ(dialog.ActivePage(), OptionsPageIndex::MemberSending);

    // Switched off, the page's controls rest.
    window.Tick("chkMemberSendingEnabled", false);
    EXPECT_FALSE(page.cmbMemberForwardingRights->isEnabled());
    EXPECT_EQ(dialog.TabPicture(OptionsPageIndex::MemberSending), false);
    ASSERT_TRUE(dialog.Ok()) << int(dialog.StoppedAt().value_or(OptionsCheck(-1)));
    EXPECT_FALSE(members.AllowMemberSending);
    EXPECT_TRUE(accounts.GetMemberSendingEnabled());
    EXPECT_EQ(members.ForwardingAddresses, "*@example.org");
}

TEST_F(SendingPagesTest, TheSendingGroupMustBeOneGroupAndTheDefaultGroupMayBeAll)
{
    auto& members = Instance<TMemberSendingOptions>();
    members.AllowMemberSending = true;
    members.ForwardingRights = 4;
    members.PermittedMemberSendingGroup = "All Groups";
    members.MemberSendingDefaultGroup = "All Groups";
    members.ForwardingGroup = 0;
    members.MemberMessageDetermination = 0;
    Instance<TRetrievalAccounts>().SetMemberSendingEnabled(true);
    TestOptionsDialog dialog;
    dialog.Open();
    auto& page = dialog.Get<MemberSendingPage>(OptionsPageIndex::MemberSending);
    EXPECT_TRUE(page.cmbMemberSendingDefaultGroup->isEnabled());
    prompts.Expect("You cannot specify \"ALL\" as a group.");
    EXPECT_FALSE(dialog.Ok());
    EXPECT_EQ(dialog.StoppedAt(), OptionsCheck::SendingGroup);
    EXPECT_EQ(dialog.ActivePage(), OptionsPageIndex::MemberSending);

    page.cmbMemberSendingGroup->SetText("News");
    ASSERT_TRUE(dialog.Ok()) << int(dialog.StoppedAt().value_or(OptionsCheck(-1)));
    EXPECT_EQ(members.PermittedMemberSendingGroup, "News");
    EXPECT_EQ(members.MemberSendingDefaultGroup, "All Groups");
}

TEST_F(SendingPagesTest, ADestinationWayNotOfferedShowsAsTheSubjectWayAndStaysUntilAnotherIsPicked)
{
    auto& members = Instance<TMemberSendingOptions>();
    members.AllowMemberSending = true;
    members.ForwardingGroup = 4;
    {
        TestOptionsDialog dialog;
        dialog.Open();
        auto& page = dialog.Get<MemberSendingPage>(OptionsPageIndex::MemberSending);
        // Messages are routed by their subject then, and the subject's sub-group box follows.
        EXPECT_EQ(page.cmbMemberSendGroup->currentIndex(), 0);
        EXPECT_EQ(page.chkMemberSendingSendToSubGroups->isEnabled(), Instance<TDatabaseSettings>().AllowSubGroups);
        ASSERT_TRUE(dialog.Ok()) << int(dialog.StoppedAt().value_or(OptionsCheck(-1)));
        EXPECT_EQ(members.ForwardingGroup, 4);
    }
    TestOptionsDialog dialog;
    dialog.Open();
    dialog.Get<MemberSendingPage>(OptionsPageIndex::MemberSending).cmbMemberSendGroup->setCurrentIndex(3);
    ASSERT_TRUE(dialog.Ok()) << int(dialog.StoppedAt().value_or(OptionsCheck(-1)));
    EXPECT_EQ(members.ForwardingGroup, 3);
}

TEST_F(SendingPagesTest, ModerationTurnsOnTheAcceptanceBoxOrStops)
{
    auto& members = Instance<TMemberSendingOptions>();
    members.MemberSendingModeration = 1;
    members.DefaultNoMemberSending = false;
    TestOptionsDialog dialog;
    dialog.Open();
    prompts.Expect("has been enabled", Answer::Cancel);
    EXPECT_FALSE(dialog.Ok());
    EXPECT_FALSE(members.DefaultNoMemberSending);
    prompts.Expect("has been enabled", Answer::Ok);
    ASSERT_TRUE(dialog.Ok()) << int(dialog.StoppedAt().value_or(OptionsCheck(-1)));
    EXPECT_TRUE(members.DefaultNoMemberSending);
}

TEST_F(SendingPagesTest, ScreenshotsOfThePages)
{
    AddProfile(SendingMethod::Smtp, "Office");
    AddProfile(SendingMethod::BuiltInSmtpServer, "Direct");
    Instance<TSendingRestrictions>().CountRestrictionEnabled = true;
    TestOptionsDialog dialog;
    dialog.Open();
    WindowDriver window(dialog.Dialog());
    // Each profile shows its method's picture, in both combos.
    auto& sending = dialog.Get<SendingPage>(OptionsPageIndex::Sending);
    for (QComboBox* combo : {sending.cmbAdminSendingProfile, sending.cmbAutomatedSendingProfile}) {
        QStringList pictures;
        for (int i = 0; i < combo->count(); ++i)
            if (SendingProfileItemID(combo->itemData(i).toString()) > 0)
                pictures << (combo->itemIcon(i).isNull() ? QString("none") : combo->itemIcon(i).name());
        EXPECT_EQ(pictures, QStringList({SendingMethodIcon(MethodNumber(SendingMethod::Smtp)).name(),
                                         SendingMethodIcon(MethodNumber(SendingMethod::BuiltInSmtpServer)).name()}));
    }
    for (auto [index, name] : {std::pair{OptionsPageIndex::Sending, "options-sending.png"},
                               {OptionsPageIndex::IspLimits, "options-isp-limits.png"}}) {
        dialog.ActivatePage(index);
        QWidget& page = dialog.Page(index);
        EXPECT_TRUE(window.WaitFor([&] { return page.isVisible(); }));
        EXPECT_GE(page.height(), page.minimumSizeHint().height()) << name;
        EXPECT_GE(page.width(), page.minimumSizeHint().width()) << name;
        SaveScreenshot(dialog.Dialog(), OptionsScreenshot(Path(), name));
    }
}

TEST_F(SendingPagesTest, OtherSendingOptionsSeeTheOptionsAsShownAndGiveTheStoredValuesBack)
{
    Instance<TSendingSettings>().MessageRecipientCount = 49;
    TestOptionsDialog options;
    options.Open();
    auto* count = options.Page(OptionsPageIndex::Sending).findChild<QSpinBox*>("spnEmailMultipleRecipientsCount");
    ASSERT_TRUE(count);
    count->setValue(20);
    int seen = 0;
    const ExpectedDialog other([&seen](WindowDriver& dialog) {
        EXPECT_EQ(dialog.Find<QTabWidget>("pgcSending").count(), 3);
        seen = Instance<TSendingSettings>().MessageRecipientCount;
        dialog.Cancel();
    });
    WindowDriver window(options.Dialog());
    options.ActivatePage(OptionsPageIndex::Sending);
    window.Click("btnOtherSendingOptions");
    EXPECT_EQ(seen, 20);
    EXPECT_EQ(Instance<TSendingSettings>().MessageRecipientCount, 49);
}

}  // namespace
