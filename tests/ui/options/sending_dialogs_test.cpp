#include "app/program_settings.h"
#include "app/program_start.h"
#include "app/settings_load.h"
#include "foundation/settings/editor_settings.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/settings_folder.h"
#include "incoming/retrieval_accounts.h"
#include "sending/member_sending_options.h"
#include "sending/sending_profiles.h"
#include "tests/ui/options/options_pages_fixture.h"
#include "ui/options/member_sending_options_dialog.h"
#include "ui/options/other_sending_options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {

class SendingDialogsTest : public ProgramTest {
protected:
    TSendingProfiles& profiles = Instance<TSendingProfiles>();
    TMemberSendingOptions& members = Instance<TMemberSendingOptions>();

    SendingDialogsTest()
    {
        ConnectSettingsParts();
        QFile::remove(GetSettingsFolder() + "Accounts.ini");
        WriteFile(GetSettingsFolder() + "Accounts.ini", "[Settings]\nSendingProfileCount=0\n");
        LoadAllSettings(false);
    }

    void UseProfile(SendingMethod method, std::initializer_list<SendingRole> roles)
    {
        TSendingProfile profile;
        profile.Init();
        profile.SendingMethod = MethodNumber(method);
        profile.Sender = MakeSmtpAddress("list@mail.example.org", "The List");
        ASSERT_TRUE(profiles.SaveChangesToProfile(profile));
        for (SendingRole role : roles)
            profiles.SetRoleProfileID(role, profile.ID);
    }
};

TEST_F(SendingDialogsTest, ACustomSenderIsCheckedShownAsAnExampleAndStoredAsTyped)
{
    UseProfile(SendingMethod::Smtp, {SendingRole::Administrator, SendingRole::Forwarding});
    TdlgOptionsMemberSending dialog;
    WindowDriver window(dialog);
    EXPECT_TRUE(dialog.cmbSenderAddress->isEnabled());
    EXPECT_FALSE(dialog.edtSenderAddress->isVisible());
    window.Pick("cmbSenderAddress", "Custom Address:");
    EXPECT_EQ(dialog.edtSenderAddress->text(), "%Group%@Mail.example.org") << "offered from the profile's sender";
    window.Pick("cmbSenderName", "Custom Name:");
    window.Type("edtSenderName", "x");
    EXPECT_EQ(dialog.edtExample->text(), "Invalid values specified");
    prompts.Expect("have not specified a valid name");
    window.Accept();
    EXPECT_TRUE(dialog.isVisible());

    window.Type("edtSenderName", "%Group% Members");
    window.Type("edtSenderAddress", "nobody");
    EXPECT_EQ(dialog.edtExample->text(), "Invalid values specified");
    prompts.Expect("have not specified a valid e-mail address");
    window.Accept();
    EXPECT_EQ(members.ForwardedMessageSenderEmailOption, "D") << "nothing is stored while a check fails";

    window.Type("edtSenderAddress", "%GROUP%@example.org");
    EXPECT_EQ(dialog.edtExample->text(), "EXAMPLE_GROUP Members <EXAMPLE_GROUP@example.org>");
    SaveScreenshot(dialog, OptionsScreenshot(Path(), "member-sending-options.png"));
    window.Accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(members.ForwardedMessageSenderEmailOption, "%GROUP%@example.org");
    EXPECT_EQ(members.ForwardedMessageSenderNameOption, "%Group% Members");
}

TEST_F(SendingDialogsTest, AProfileWithoutItsOwnSenderShowsTheAdministratorsAndKeepsTheStoredChoice)
{
    UseProfile(SendingMethod::Outlook, {SendingRole::Administrator, SendingRole::Forwarding});
    members.ForwardedMessageSenderEmailOption = "S";
    members.ForwardedMessageSenderNameOption = "S";
    members.MemberSendingModeration = 2;
    TdlgOptionsMemberSending dialog;
    WindowDriver window(dialog);
    EXPECT_FALSE(dialog.cmbSenderAddress->isEnabled());
    EXPECT_FALSE(dialog.edtExample->isEnabled());
    EXPECT_EQ(dialog.cmbSenderAddress->currentText(), "Default (Admin) Address");
    EXPECT_EQ(dialog.cmbSenderName->currentText(), "Default (Admin) Name");
    window.Pick("cmbMemberSendingModeration", "Confirm sending by new members");
    window.Accept();
    EXPECT_EQ(members.ForwardedMessageSenderEmailOption, "S");
    EXPECT_EQ(members.ForwardedMessageSenderNameOption, "S");
    EXPECT_EQ(members.MemberSendingModeration, 1);
}

TEST_F(SendingDialogsTest, AnEmptyHeaderIsStoredSwitchedOff)
{
    members.HeaderPlain = {"From %FullName%"};
    members.FooterPlain = {"Sent by the list"};
    TdlgOptionsMemberSending dialog;
    WindowDriver window(dialog);
    dialog.pgcMemberSending->setCurrentIndex(1);
    EXPECT_TRUE(dialog.chkAddMembersHeader->isChecked());
    window.Type("memMembersMessageHeader_Plain", "");
    window.Accept();
    EXPECT_FALSE(members.AddMembersMessageHeader);
    EXPECT_TRUE(members.HeaderPlain.isEmpty());
    EXPECT_TRUE(members.AddMembersMessageFooter);
    EXPECT_EQ(members.FooterPlain, QStringList{"Sent by the list"});
}

TEST_F(SendingDialogsTest, TheWarningBoxNeedsAnAccountOfItsOwnThatClearsUnknownMessages)
{
    members.AllowMemberSending = true;
    auto& account = Instance<TRetrievalAccounts>().MemberSendingAccount;
    const struct {
        bool Enabled;
        QString Refusal;
    } cases[] = {{false, "when using the same account for member's messages and mailing list retrieval"},
                 {true, "unless you enable the account option to delete or move unknown messages"}};
    for (const auto& c : cases) {
        account.Enabled = c.Enabled;
        account.UnknownMessage = UnknownMessageAction::Leave;
        TdlgOptionsMemberSending dialog;
        WindowDriver window(dialog);
        prompts.Expect(c.Refusal);
        dialog.chkSendWarningMessage->click();
        EXPECT_FALSE(dialog.chkSendWarningMessage->isChecked());
        EXPECT_FALSE(dialog.btnSendWarningMessage->isEnabled());
    }
}

TEST_F(SendingDialogsTest, TheEditorOnlyFormShowsOneTabAndStoresOnlyItsOwnSettings)
{
    UseProfile(SendingMethod::Smtp, {SendingRole::Administrator});
    auto& images = Instance<TImageSettings>();
    images.JPEGQuality = 5;
    Instance<TSendingSettings>().SMTPXMailerApp = "-";
    TdlgOptionsSending dialog(nullptr, 1);
    WindowDriver window(dialog);
    ASSERT_EQ(dialog.pgcSending->count(), 1);
    EXPECT_EQ(dialog.pgcSending->tabText(0), "Message Editor");
    EXPECT_FALSE(window.Find<QWidget>("spnJPEGQuality").isVisible());
    window.Tick("chkCheckSpellingBeforeSending");
    SaveScreenshot(dialog, OptionsScreenshot(Path(), "other-sending-options-editor.png"));
    window.Accept();
    EXPECT_TRUE(Instance<TMessageEditorSettings>().CheckSpellingBeforeSending);
    EXPECT_EQ(images.JPEGQuality, 5) << "the quality of 5 shows as 90 but was never shown";
    EXPECT_EQ(Instance<TSendingSettings>().SMTPXMailerApp, "-");
}

TEST_F(SendingDialogsTest, TheXMailerIsLeftAloneUnlessAProfileSendsBySmtp)
{
    UseProfile(SendingMethod::Outlook, {SendingRole::Administrator, SendingRole::Automated});
    auto& sending = Instance<TSendingSettings>();
    sending.SMTPXMailerApp = "Custom Mailer";
    {
        TdlgOptionsSending dialog;
        WindowDriver window(dialog);
        EXPECT_FALSE(dialog.cmbXMailer->isEnabled());
        window.Accept();
        EXPECT_EQ(sending.SMTPXMailerApp, "Custom Mailer");
    }
    UseProfile(SendingMethod::BuiltInSmtpServer, {SendingRole::Automated});
    sending.SMTPXMailerApp.clear();
    TdlgOptionsSending dialog;
    WindowDriver window(dialog);
    EXPECT_EQ(dialog.cmbXMailer->currentText(), "Quorvane %VERSION%");
    dialog.pgcSending->setCurrentWidget(dialog.tabOther);
    window.Type("cmbXMailer", "< none >");
    window.Accept();
    EXPECT_EQ(sending.SMTPXMailerApp, "< None >");
}

TEST_F(SendingDialogsTest, EveryValueSurvivesOkAndARestartAndAMissingStationeryIsStoredEmpty)
{
    UseProfile(SendingMethod::Smtp, {SendingRole::Administrator});
    const QString stationery = WriteFile("Stationery/Blue.htm", "<html><body>Blue</body></html>");
    Instance<TMessageEditorSettings>().StationeryFile = stationery;
    {
        TdlgOptionsSending dialog;
        WindowDriver window(dialog);
        EXPECT_EQ(dialog.edtStationeryFile->text(), stationery);
        window.Tick("chkOneClickSending", false);
        window.Tick("chkShowPreviewBeforeSending");
        dialog.pgcSending->setCurrentWidget(dialog.tabAutomated);
        window.Type("spnMaxSendAttempts", "0");
        EXPECT_FALSE(dialog.spnResendDelay->isEnabled()) << "no retries need no delay";
        EXPECT_FALSE(dialog.spnReminderFrequency->isEnabled()) << "nobody gets reminders";
        window.Type("spnMaxSendAttempts", "4");
        window.Type("spnResendDelay", "9");
        dialog.pgcSending->setCurrentWidget(dialog.tabOther);
        window.Tick("chkAlwaysShowSendingErrors", false);
        window.Tick("chkAddUserIDToHeader");
        window.Pick("cmbSendTasksFIFO", "In turn");
        EXPECT_EQ(dialog.cmbAmazon->currentText(), "Web API") << "a new install sends through the web service";
        window.Pick("cmbAmazon", "SMTP");
        window.Tick("chkConvertImagesToHTMLFormat");
        EXPECT_FALSE(dialog.btnResetFormats->isEnabled());
        window.Type("edtHTMLImageFormats", "*.png;");
        window.Click("btnResetFormats");
        EXPECT_EQ(dialog.edtHTMLImageFormats->text(), "*.jpg;*.jpeg;*.gif;*.png;");
        window.Type("edtHTMLImageFormats", "*.png;*.jpg;");
        window.Type("spnJPEGQuality", "70");
        window.Tick("chkResizeLargeImages");
        window.Type("cmbXMailer", "Our Mailer %VERSION%");
        SaveScreenshot(dialog, OptionsScreenshot(Path(), "other-sending-options.png"));
        QFile::remove(stationery);
        window.Accept();
    }
    EXPECT_TRUE(SaveAllSettings());
    Instance<TMessageEditorSettings>() = {};
    Instance<TSendingSettings>() = {};
    Instance<TImageSettings>() = {};
    LoadAllSettings(false);

    const auto& editor = Instance<TMessageEditorSettings>();
    EXPECT_FALSE(editor.OneClickSending);
    EXPECT_TRUE(editor.ShowPreviewBeforeSending);
    EXPECT_EQ(editor.StationeryFile, "") << "a stationery that is gone is no default";
    const auto& sending = Instance<TSendingSettings>();
    EXPECT_EQ(sending.MaxSendAttempts, 4);
    EXPECT_EQ(sending.MinutesDelayBetweenAutomatedResendAttempts, 9);
    EXPECT_FALSE(sending.ShowSendingErrors);
    EXPECT_TRUE(sending.AddUserIDToHeader);
    EXPECT_FALSE(sending.SendTasksFIFO);
    EXPECT_FALSE(sending.UseApiForAmazonSending);
    EXPECT_EQ(sending.SMTPXMailerApp, "Our Mailer %VERSION%");
    const auto& images = Instance<TImageSettings>();
    EXPECT_EQ(images.ImageFormatsOfHTML, "*.png;*.jpg;");
    EXPECT_EQ(images.JPEGQuality, 70);
    EXPECT_TRUE(images.ResizeLargeImages);
}

}  // namespace
