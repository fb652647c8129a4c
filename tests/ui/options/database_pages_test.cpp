/*
 * Checks that the Blocking, Delivery Failure, Database and Other pages of the Options dialog show
 * the stored settings and write them back. Values travel from the settings file into shared
 * instances, from there into the pages when the dialog opens, and back through OK and a separate
 * save. The tests look at whichever stage matters: the controls, the instances after OK, or the
 * file after the save. Since OK by itself does not save the pages' values to the file, a test that
 * reloads must save first. The fixture prepares an open list with one group and loaded settings
 * before any dialog is built.
 */
#include "app/program_settings.h"
#include "app/program_start.h"
#include "app/settings_load.h"
#include "foundation/ini_file.h"
#include "foundation/mail_processing_options.h"
#include "foundation/product_registry.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings_folder.h"
#include "members/group_editing.h"
#include "platform/program_state.h"
#include "sending/delivery_settings.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"
#include "tests/ui/options/options_pages_fixture.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/group_picker.h"
#include "ui/options/blocking_page.h"
#include "ui/options/database_page.h"
#include "ui/options/delivery_failure_page.h"
#include "ui/options/other_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

namespace {

class DatabasePages : public ListTest {
protected:
    // The settings code is told the list's folder before anything is loaded; the test of the
    // per-database switch later expects the list's own settings under this folder.
    DatabasePages()
    {
        SetSettingsDatabaseFolder(ListFolder());
        UseListHosts();
        dm.DatabaseOpen = true;
        LoadAllSettings(false);
        // The groups page checks its default group on OK.
        CreateGroup({.Name = "General"});
        // Sending several recipients a message without a To address would ask on every OK.
        Instance<TProgramSettings>().DontShowToAddressWarning = true;
    }

    // The environment variable collects the pictures in a folder of choice; without it they go to
    // the test's own folder.
    QString Screenshot(const QString& name) const
    {
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + '/' + name;
    }

    // Reads the file through IniFile and writes it out again, so that a comparison with another
    // IniFile's text is not upset by differences in layout.
    static QByteArray SettingsText() { return IniFile(GetSettingsIniFileName()).ToText(); }

    /// OK as the dialog runs it, then the settings saved, loaded again and shown in a new set of pages.
    std::unique_ptr<TestOptionsDialog> OkAndRestart(TestOptionsDialog& host)
    {
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_TRUE(host.Ok());
        EXPECT_TRUE(SaveAllSettings());
        LoadAllSettings(false);
        auto reopened = std::make_unique<TestOptionsDialog>();
        reopened->Open();
        return reopened;
    }

    // Refers to the shared instance, so it shows the current values after each OK and each load
    // without being fetched again.
    TDatabaseSettings& db = Instance<TDatabaseSettings>();
};

TEST_F(DatabasePages, OpeningAndOkChangesNoSetting)
{
    // Values away from the defaults, among them the ones that the pages show in another form.
    Instance<TBounceOptions>().BounceMax = -1;
    // The page shows -1 and 0 as something other than themselves: -1 as an unticked limit box
    // beside a 5, and 0 as a 12 in the months box. An OK that stored what the spin boxes show
    // would turn them into 5 and 12.
    Instance<TBounceOptions>().ResetBounceMonths = 0;
    Instance<TBlockingOptions>().AcknowledgementsForBlockedAddresses = BlockedAcknowledgement(7);
    Instance<TMessageTrackingSettings>().ReadReceipt = true;
    Instance<TMessageTrackingSettings>().ResponseGroups = "News";
    Instance<TDeliverySettings>().ReadReceipt = true;
    Instance<TEmailSoftwareSetting>().EmailSoftware = quint8(EmailSoftwareKind::Outlook);
    db.AllowDuplicateEmailAddresses = false;
    db.SendToDuplicateEmailAddresses = false;
    ASSERT_TRUE(SaveAllSettings());
    // The round trip through load and save comes before the snapshot. Anything that loading itself
    // adjusts is then already in the text, and a later difference can only come from the dialog.
    LoadAllSettings(false);
    ASSERT_TRUE(SaveAllSettings());
    const QByteArray before = SettingsText();

    TestOptionsDialog host;
    host.Open();
    auto& delivery = host.Get<DeliveryFailurePage>(OptionsPageIndex::DeliveryFailure);
    EXPECT_FALSE(delivery.chkUndeliverableMax_->isChecked());
    EXPECT_EQ(delivery.spnUndeliverableMax_->value(), 5);
    EXPECT_EQ(delivery.spnResetBounceMonths_->value(), 12);
    auto& blocking = host.Get<BlockingPage>(OptionsPageIndex::Blocking);
    // The stored 7 is past the end of the choices and is shown as the last one, "Always".
    EXPECT_EQ(blocking.cmbBlockedAddressAcknowledgement->currentText(), "Always");
    auto& other = host.Get<OtherPage>(OptionsPageIndex::Other);
    EXPECT_EQ(other.chkRequestReadReceipts->checkState(), Qt::PartiallyChecked);
    // The stored choice shows, and stays.
    EXPECT_EQ(other.cmbEmailSoftware->currentText(), "Outlook");

    ASSERT_TRUE(host.Ok());
    ASSERT_TRUE(SaveAllSettings());
    // The one normalisation: an acknowledgement past the last choice becomes the last choice.
    IniFile expected;
    // Starting from the text before and changing a single key means that any other key altered by
    // OK makes the comparison fail. The one change is 7 becoming 2, the position of the last
    // choice.
    expected.SetText(before);
    expected.WriteString("AutoProcessing", "AcknowledgementsForBlockedAddresses", "2");
    EXPECT_EQ(QString::fromUtf8(SettingsText()), QString::fromUtf8(expected.ToText()));
    EXPECT_EQ(Instance<TEmailSoftwareSetting>().EmailSoftware, quint8(EmailSoftwareKind::Outlook));
}

TEST_F(DatabasePages, EveryControlSurvivesOkAndARestart)
{
    // Held by pointer so that the restart below can replace the whole dialog with a new one.
    auto host = std::make_unique<TestOptionsDialog>();
    host->Open();
    auto& blocking = host->Get<BlockingPage>(OptionsPageIndex::Blocking);
    blocking.cmbUnsubscriberBlocking_->setCurrentIndex(2);
    blocking.chkBlockInvalidTlds_->setChecked(true);
    blocking.chkBlockUndeliverables->setChecked(true);
    blocking.cmbBlockedAddressAcknowledgement->setCurrentIndex(1);
    blocking.lbxCountryBlock_->addItem("France");

    auto& delivery = host->Get<DeliveryFailurePage>(OptionsPageIndex::DeliveryFailure);
    // With processing off, the limit, the months and the subject added below must still be stored;
    // turning the page's main box off may disable controls but not discard their values.
    delivery.chkProcessUndeliverables->setChecked(false);
    delivery.chkUndeliverableMax_->setChecked(true);
    delivery.spnUndeliverableMax_->setValue(4);
    delivery.chkResetBounceMonths_->setChecked(true);
    delivery.spnResetBounceMonths_->setValue(6);
    delivery.chkDeleteOutofOffice->setChecked(true);
    delivery.lbxUndeliverableSubjects->addItem("returned to sender");

    auto& database = host->Get<DatabasePage>(OptionsPageIndex::Database);
    database.cmbDBUsageProfile->setCurrentIndex(3);
    database.chkAutoSearch->setChecked(false);
    database.chkOptimizeAuto->setChecked(true);
    database.spnOptimizeFrequency->setValue(14);
    database.chkFixEmailErrors->setChecked(true);
    database.chkGuessCountryAndLanguage->setChecked(false);
    // This box and the one for duplicates two lines down word their settings the other way round:
    // ticking this one clears OnlyInsertEmailEntries, and clearing that one sets
    // SendToDuplicateEmailAddresses.
    database.chkAllowEntriesWithoutEmail->setChecked(true);
    database.chkAllowDuplicateEmailAddresses->setChecked(true);
    database.chkDontSendToDuplicateEmailAddresses->setChecked(false);
    database.cmbAutoBackUp_->setCurrentIndex(2);
    database.chkBackUpToFolder_->setChecked(true);
    database.edtBackUpFolder_->setText(Path("backups/"));
    database.chkBackUpToEmail_->setChecked(true);
    database.edtEmailBackUp_->setText("owner@example.com,copy@example.com");

    auto& other = host->Get<OtherPage>(OptionsPageIndex::Other);
    // Picked by its label, so the test does not depend on where the entry stands. findText gives
    // -1 for a missing label, and the box would then have no choice at all.
    other.cmbEmailSoftware->setCurrentIndex(other.cmbEmailSoftware->findText("Eudora"));
    other.cmbUISkin->setCurrentIndex(2);
    other.chkCloseToTray->setChecked(true);
    other.chkConfirmSingleUserDeletion->setChecked(false);
    other.cmbResponseMethod->setCurrentIndex(3);
    other.chkRequestReadReceipts->setChecked(true);

    prompts.Expect("will not take effect until you restart");
    // Expected because processing of receipts was not on before this OK. The box was ticked from
    // code, which does not bring the READ RECEIPT INFORMATION prompt that a click on it brings.
    prompts.Expect("Automatic processing of Read Receipts");
    // The assignment destroys the old dialog once the new one is ready. The page references taken
    // above end with it, which is why new ones are fetched from here on.
    host = OkAndRestart(*host);

    auto& blocking2 = host->Get<BlockingPage>(OptionsPageIndex::Blocking);
    EXPECT_EQ(blocking2.cmbUnsubscriberBlocking_->currentIndex(), 2);
    EXPECT_TRUE(blocking2.chkBlockInvalidTlds_->isChecked());
    EXPECT_TRUE(blocking2.chkBlockUndeliverables->isChecked());
    EXPECT_EQ(blocking2.cmbBlockedAddressAcknowledgement->currentIndex(), 1);
    ASSERT_EQ(blocking2.lbxCountryBlock_->count(), 1);
    EXPECT_EQ(blocking2.lbxCountryBlock_->item(0)->text(), "France");

    auto& delivery2 = host->Get<DeliveryFailurePage>(OptionsPageIndex::DeliveryFailure);
    EXPECT_FALSE(delivery2.chkProcessUndeliverables->isChecked());
    EXPECT_FALSE(delivery2.lbxUndeliverableSubjects->isEnabled());
    // Read from the options and not from the spin boxes: a spin box shows a number even when its
    // limit is off, so only the stored 4 proves that the limit was kept as active.
    EXPECT_EQ(Instance<TBounceOptions>().BounceMax, 4);
    EXPECT_EQ(Instance<TBounceOptions>().ResetBounceMonths, 6);
    EXPECT_TRUE(delivery2.chkDeleteOutofOffice->isChecked());
    EXPECT_TRUE(Instance<TBounceOptions>().FailureWords.Contains(u"returned to sender"));
    // The tab picture is on although undeliverables are not processed, because deleting
    // out-of-office replies is enough to turn it on.
    EXPECT_EQ(delivery2.TabPictureOn(), true);

    auto& database2 = host->Get<DatabasePage>(OptionsPageIndex::Database);
    EXPECT_EQ(database2.cmbDBUsageProfile->currentIndex(), 3);
    // The profile at index 3 also switches strict change detection on, so the choice is checked by
    // its effect as well as by its position.
    EXPECT_TRUE(Instance<TDatabaseUsageSettings>().GetStrictChangeDetection());
    EXPECT_FALSE(Instance<TProgramSettings>().AutomaticSearching);
    EXPECT_EQ(database2.spnOptimizeFrequency->value(), 14);
    EXPECT_TRUE(database2.chkOptimizeAuto->isChecked());
    EXPECT_TRUE(db.FixCommonEmailErrors);
    EXPECT_FALSE(db.GuessCountry);
    EXPECT_FALSE(db.OnlyInsertEmailEntries);
    EXPECT_TRUE(db.AllowDuplicateEmailAddresses);
    EXPECT_TRUE(db.SendToDuplicateEmailAddresses);
    // Index 2 of the back-up box stands for DailyOrOnClosing, which ties the order of the items to
    // this constant.
    EXPECT_EQ(Instance<TDatabaseBackup>().AutomaticBackUp, TDatabaseBackup::DailyOrOnClosing);
    EXPECT_EQ(database2.edtBackUpFolder_->text(), Path("backups/"));
    EXPECT_EQ(database2.edtEmailBackUp_->text(), "owner@example.com,copy@example.com");

    auto& other2 = host->Get<OtherPage>(OptionsPageIndex::Other);
    EXPECT_EQ(Instance<TEmailSoftwareSetting>().EmailSoftware, quint8(EmailSoftwareKind::Eudora));
    EXPECT_EQ(other2.cmbEmailSoftware->currentText(), "Eudora");
    EXPECT_EQ(other2.cmbUISkin->currentIndex(), 2);
    EXPECT_TRUE(LifeCycle().CloseToTray);
    EXPECT_FALSE(other2.chkConfirmSingleUserDeletion->isChecked());
    EXPECT_EQ(other2.cmbResponseMethod->currentIndex(), 3);
    EXPECT_EQ(other2.chkRequestReadReceipts->checkState(), Qt::Checked);
    // One ticked box sets two things: receipts are processed automatically, and messages are sent
    // with a request for one.
    EXPECT_TRUE(Instance<TMessageTrackingSettings>().AutomaticallyProcessReadReceipts);
    EXPECT_TRUE(Instance<TDeliverySettings>().ReadReceipt);
}

TEST_F(DatabasePages, TheBackUpFolderOfTheListShowsWhereTheFilesGoAndKeepsItsPlaceholder)
{
    TestOptionsDialog host;
    host.Open();
    auto& database = host.Get<DatabasePage>(OptionsPageIndex::Database);
    auto* shown = database.findChild<QLabel*>("lblBackUpFolderShown");
    ASSERT_TRUE(shown);
    EXPECT_EQ(database.edtBackUpFolder_->text(), "%DB-FOLDER%/");
    // isHidden() tells whether the label itself was hidden. isVisible() would also be false
    // whenever its page is not the one on screen.
    EXPECT_FALSE(shown->isHidden());
    EXPECT_EQ(shown->text(), "The mailing list's folder: " + ListFolder());
    EXPECT_TRUE(SaveScreenshot(database, Screenshot("options-database-back-up.png")));

    // Browse starts in that folder, and choosing it again keeps the placeholder.
    prompts.ExpectChoice("Specify your Backup Folder", ListFolder());
    // The chosen path is the list's folder written out in full, and the page turns it back into
    // the placeholder instead of storing the path.
    database.btnFileBackUp->click();
    EXPECT_EQ(database.edtBackUpFolder_->text(), "%DB-FOLDER%/");

    // A path outside the placeholder needs no explanation, so the label goes away as soon as the
    // text changes.
    database.edtBackUpFolder_->setText(Path("backups/"));
    EXPECT_TRUE(shown->isHidden());
}

TEST_F(DatabasePages, MemberRulesTellOfWhatWasSwitchedOff)
{
    db.OnlyInsertEmailEntries = false;
    db.AllowDuplicateEmailAddresses = true;
    db.SendToDuplicateEmailAddresses = true;
    TestOptionsDialog host;
    host.Open();
    auto& page = host.Get<DatabasePage>(OptionsPageIndex::Database);
    // The box for sending once has a meaning only while duplicates are allowed, so it is enabled
    // here and disabled further down when they are switched off.
    EXPECT_TRUE(page.chkDontSendToDuplicateEmailAddresses->isEnabled());

    // Only sending once to duplicates, while they stay allowed, needs a restart.
    page.chkDontSendToDuplicateEmailAddresses->setChecked(true);
    prompts.Expect("restart Quorvane for your changes to duplicate sending");
    ASSERT_TRUE(host.Ok());
    EXPECT_FALSE(db.SendToDuplicateEmailAddresses);
    // Shown gathers the prompts of the whole test. It is still 1 after the second OK, which proves
    // that the second OK asked nothing.
    EXPECT_EQ(prompts.Shown.size(), 1);

    // Switching the box back off asks for no restart; duplicates and empty addresses switched off each tell.
    host.Open();
    // The same page object is used after the dialog is opened again; opening refreshes the pages
    // and does not replace them. This step also puts sending to duplicates back on, so that the
    // last part starts from true.
    page.chkDontSendToDuplicateEmailAddresses->setChecked(false);
    ASSERT_TRUE(host.Ok());
    EXPECT_TRUE(db.SendToDuplicateEmailAddresses);
    EXPECT_EQ(prompts.Shown.size(), 1);

    host.Open();
    page.chkAllowEntriesWithoutEmail->setChecked(false);
    page.chkAllowDuplicateEmailAddresses->setChecked(false);
    EXPECT_FALSE(page.chkDontSendToDuplicateEmailAddresses->isEnabled());
    prompts.Expect("permits members without an email address");
    prompts.Expect("permits members with duplicate email addresses");
    // Sending to duplicates goes from on to off as a consequence of forbidding them, though its
    // own box was not touched, and so the restart is asked for as well.
    prompts.Expect("restart Quorvane for your changes to duplicate sending");
    ASSERT_TRUE(host.Ok());
    EXPECT_TRUE(db.OnlyInsertEmailEntries);
    EXPECT_FALSE(db.AllowDuplicateEmailAddresses);
    // A disabled box sends once, whatever it shows.
    EXPECT_FALSE(db.SendToDuplicateEmailAddresses);
}

TEST_F(DatabasePages, ABackUpAddressWithoutAtStopsOkOrIsEmptied)
{
    TestOptionsDialog host;
    host.Open();
    auto& page = host.Get<DatabasePage>(OptionsPageIndex::Database);
    page.chkBackUpToEmail_->setChecked(true);
    page.edtEmailBackUp_->setText("nobody");
    prompts.Expect("valid destination e-mail address");
    // A refused OK brings the page with the bad entry to the front and stores nothing from it:
    // BackUpToEmail is still off although its box is ticked.
    EXPECT_FALSE(host.Ok());
    EXPECT_EQ(host.Tabs().currentWidget(), &page);
    EXPECT_FALSE(Instance<TDatabaseBackup>().BackUpToEmail);

    // With the box off, the entry no longer blocks OK. "nobody" is then stored as an empty
    // address, so no unusable text is left in the settings.
    page.chkBackUpToEmail_->setChecked(false);
    ASSERT_TRUE(host.Ok());
    EXPECT_EQ(Instance<TDatabaseBackup>().BackUpEmail, "");
}

TEST_F(DatabasePages, ThePerDatabaseSwitchTakesTheSettingsAlong)
{
    Instance<TBounceOptions>().BounceMax = 3;
    ASSERT_TRUE(SaveAllSettings());
    // Kept now because GetSettingsFolder() gives another folder once the switch is on, and both
    // files are compared later.
    const QString commonFolder = GetSettingsFolder();
    IniFile marked(GetSettingsIniFileName());
    // Written straight into the file, past the settings in memory. Finding the semicolon in the
    // list's folder later shows that the file was copied as a whole and not built from the loaded
    // settings.
    marked.WriteString("Export_Defaults", "Delimiter", ";");
    ASSERT_TRUE(marked.UpdateFile());

    TestOptionsDialog host;
    host.Open();
    auto& page = host.Get<DatabasePage>(OptionsPageIndex::Database);
    page.chkEachDBHasOwnSettings->setChecked(true);
    // Changed in the same OK as the switch. The copy is made from the saved file, so it still
    // holds 3, and the 8 lives only in memory until the save.
    host.Get<DeliveryFailurePage>(OptionsPageIndex::DeliveryFailure).spnUndeliverableMax_->setValue(8);
    ASSERT_TRUE(host.Ok());

    // Before the save, the list's own folder holds a copy of the settings in use, dialogs' sections and all.
    EXPECT_TRUE(EachDBHasOwnSettings());
    EXPECT_EQ(ProductRegRead(ProductRegistry::kEachDBHasOwnSettings), "True");
    const QString ownFolder = GetSettingsFolder();
    EXPECT_NE(ownFolder, commonFolder);
    EXPECT_TRUE(ownFolder.startsWith(ListFolder())) << ownFolder.toStdString();
    EXPECT_EQ(IniFile(ownFolder + "Settings.ini").ReadString("Export_Defaults", "Delimiter"), ";");
    EXPECT_EQ(IniFile(ownFolder + "Settings.ini").ReadString("Settings", "BounceMax"), "3");

    // The save after OK writes the changes there, and the common settings stay as they were.
    ASSERT_TRUE(SaveAllSettings());
    EXPECT_EQ(IniFile(ownFolder + "Settings.ini").ReadString("Settings", "BounceMax"), "8");
    EXPECT_EQ(IniFile(commonFolder + "Settings.ini").ReadString("Settings", "BounceMax"), "3");

    // And back: the common folder takes the list's settings.
    host.Open();
    // After the way back, the common file must show 8 and not its own older 3: the settings in use
    // win over what the common folder held before.
    EXPECT_TRUE(page.chkEachDBHasOwnSettings->isChecked());
    page.chkEachDBHasOwnSettings->setChecked(false);
    ASSERT_TRUE(host.Ok());
    EXPECT_FALSE(EachDBHasOwnSettings());
    EXPECT_EQ(GetSettingsFolder(), commonFolder);
    ASSERT_TRUE(SaveAllSettings());
    EXPECT_EQ(IniFile(commonFolder + "Settings.ini").ReadString("Settings", "BounceMax"), "8");
}

TEST_F(DatabasePages, TheDeliveryFailureBoxesEnableTheirControlsAndTheTabPicture)
{
    TestOptionsDialog host;
    host.Open();
    auto& page = host.Get<DeliveryFailurePage>(OptionsPageIndex::DeliveryFailure);
    page.chkProcessUndeliverables->setChecked(false);
    page.chkDeleteOutofOffice->setChecked(false);
    // The picture depends on both boxes: off with both clear, and on again once either kind of
    // mail is handled, as the ticking of the out-of-office box shows below.
    EXPECT_EQ(page.TabPictureOn(), false);
    EXPECT_FALSE(page.btndeliveryfailure->isEnabled());
    EXPECT_FALSE(page.btnOutofOffice->isEnabled());
    const int updates = host.TabPictureUpdates;
    page.chkDeleteOutofOffice->setChecked(true);
    // Asks only that the count has grown, since one change may update the picture more than once.
    EXPECT_GT(host.TabPictureUpdates, updates);
    EXPECT_EQ(page.TabPictureOn(), true);
    EXPECT_TRUE(page.btnOutofOffice->isEnabled());
    page.chkUndeliverableMax_->setChecked(false);
    EXPECT_FALSE(page.spnUndeliverableMax_->isEnabled());
}

// A permanent failure adds the hard-bounce weight to the count, so the page says so beside the limit.
TEST_F(DatabasePages, TheDeliveryFailureLimitSaysWhatAPermanentFailureCounts)
{
    // The weight is compared with the limit. With weight 3 and limit 5 one permanent failure is
    // not enough; with limit 2 it is, as 3 reaches past 2, and the text says so. Weight 0 means no
    // extra weight, so both kinds count as 1.
    const struct {
        int ratio;
        const char* limit;
        const char* text;
    } cases[] = {
        {3, "5", "A permanent delivery failure counts as 3, a temporary one as 1."},
        {3, "2",
         "A permanent delivery failure counts as 3, a temporary one as 1: one permanent failure removes the "
         "address."},
        {0, "2", "Every delivery failure, permanent or temporary, counts as 1."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        Instance<TBounceOptions>().HardBounceRatio = c.ratio;
        // Both options are set again for each row and before Open, as the page takes its values
        // from them when it opens. A stored limit of 5 also means that the limit starts out
        // ticked.
        Instance<TBounceOptions>().BounceMax = 5;
        TestOptionsDialog host;
        host.Open();
        auto& page = host.Get<DeliveryFailurePage>(OptionsPageIndex::DeliveryFailure);
        WindowDriver window(host.Dialog());
        // The page must be the current tab for the typing and for the isVisible() check, which is
        // false on a page that is not showing.
        host.Tabs().setCurrentWidget(&page);
        window.Type("spnUndeliverableMax_", c.limit);
        // The text follows the number being typed, without waiting for OK.
        EXPECT_EQ(page.lblFailureWeight->text(), c.text);
        EXPECT_TRUE(page.lblFailureWeight->isVisible());
        if (c.ratio == 3 && QString(c.limit) == "2")
            window.SaveScreenshot(Screenshot("options-delivery-failure.png"));
        window.Tick("chkUndeliverableMax_", false);
        // Without a limit the weight has nothing to act on, so the label is greyed along with it.
        EXPECT_FALSE(page.lblFailureWeight->isEnabled());
    }
}

TEST_F(DatabasePages, ReadReceiptsKeepBothSettingsWhileGrayed)
{
    TMessageTrackingSettings& tracking = Instance<TMessageTrackingSettings>();
    tracking.ReadReceipt = false;
    tracking.AutomaticallyProcessReadReceipts = true;
    TestOptionsDialog host;
    host.Open();
    auto& page = host.Get<OtherPage>(OptionsPageIndex::Other);
    // The box stands for two settings, and grayed means that they disagree. OK in this state must
    // write neither, as a single tick or its absence could not express false and true together.
    ASSERT_EQ(page.chkRequestReadReceipts->checkState(), Qt::PartiallyChecked);
    ASSERT_TRUE(host.Ok());
    EXPECT_FALSE(tracking.ReadReceipt);
    EXPECT_TRUE(tracking.AutomaticallyProcessReadReceipts);

    // Checking it by hand warns once, and OK sets both; processing was on already, so no retrieval warning.
    TestOptionsDialog again;
    again.Open();
    auto& page2 = again.Get<OtherPage>(OptionsPageIndex::Other);
    prompts.Expect("READ RECEIPT INFORMATION");
    WindowDriver window(again.Dialog());
    again.Tabs().setCurrentWidget(&page2);
    // A real click and not setChecked, because the information prompt belongs to the user's own
    // action. From grayed, the click leads to ticked.
    window.Click("chkRequestReadReceipts");
    ASSERT_EQ(page2.chkRequestReadReceipts->checkState(), Qt::Checked);
    ASSERT_TRUE(again.Ok());
    EXPECT_TRUE(tracking.ReadReceipt);
    EXPECT_TRUE(tracking.AutomaticallyProcessReadReceipts);
}

TEST_F(DatabasePages, SmsSendingIsTurnedOnInTheOptionsAndItsGatewayIsSetThere)
{
    ASSERT_FALSE(Instance<TProgramSettings>().EnableSMSSending) << "off on a new install";
    TestOptionsDialog host;
    host.Open();
    auto& page = host.Get<OtherPage>(OptionsPageIndex::Other);
    WindowDriver window(host.Dialog());
    host.Tabs().setCurrentWidget(&page);
    EXPECT_FALSE(page.chkSMSSending_->isChecked());
    EXPECT_FALSE(page.btnSMSSending->isEnabled());
    window.Click("chkSMSSending_");
    EXPECT_TRUE(page.btnSMSSending->isEnabled());
    window.SaveScreenshot(qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + "/options-other-sms.png");
    // Starts as false, so the test also fails if the settings dialog never opens.
    bool gateway = false;
    {
        const ExpectedDialog settings([&](WindowDriver& dialog) {
            // Visibility has to be read inside the callback, while the dialog is open; after
            // Cancel both groups would count as hidden.
            gateway = dialog.Find<QWidget>("grpHost").isVisible() && !dialog.Find<QWidget>("grpSchedule").isVisible();
            // Cancelling the gateway's dialog concerns only its own values: the tick for sending
            // stays and is stored by OK.
            dialog.Cancel();
        });
        window.Click("btnSMSSending");
    }
    EXPECT_TRUE(gateway) << "the gateway's settings, without a schedule";
    ASSERT_TRUE(host.Ok());
    EXPECT_TRUE(Instance<TProgramSettings>().EnableSMSSending);
}

TEST_F(DatabasePages, ChoosingEmailSoftwareTakesEffectAtOnce)
{
    // A start value other than the one picked later, so the change can be seen.
    Instance<TEmailSoftwareSetting>().EmailSoftware = quint8(EmailSoftwareKind::Other);
    TestOptionsDialog host;
    host.Open();
    auto& page = host.Get<OtherPage>(OptionsPageIndex::Other);
    QStringList offered;
    for (int i = 0; i < page.cmbEmailSoftware->count(); ++i)
        offered << page.cmbEmailSoftware->itemText(i);
    EXPECT_EQ(offered, QStringList({"Outlook", "Windows Live Mail", "Eudora", "Other", "Don't use Email Software"}));
    EXPECT_EQ(page.cmbEmailSoftware->currentText(), "Other");

    WindowDriver window(host.Dialog());
    host.Tabs().setCurrentWidget(&page);
    // Picked as a user would and not set from code. The expectation after it runs without an OK,
    // in contrast to the settings that other tests find only afterwards.
    window.Pick("cmbEmailSoftware", "Don't use Email Software");
    // Before OK, as the other pages follow it while the dialog is open.
    EXPECT_EQ(Instance<TEmailSoftwareSetting>().EmailSoftware, quint8(EmailSoftwareKind::None));
}

TEST_F(DatabasePages, TheResponseGroupsFollowTheirMethod)
{
    Instance<TMessageTrackingSettings>().AutoSetResponseMethod = TMessageTrackingSettings::AnyGroup;
    TestOptionsDialog host;
    host.Open();
    auto& page = host.Get<OtherPage>(OptionsPageIndex::Other);
    EXPECT_FALSE(page.cmbResponseGroup->isEnabled());
    // The constant is used as the item's position, so the order of the items in the box must
    // follow the order of the enumeration.
    page.cmbResponseMethod->setCurrentIndex(TMessageTrackingSettings::ResponseGroupsOnly);
    EXPECT_TRUE(page.cmbResponseGroup->isEnabled());
    EXPECT_TRUE(page.lblResponseGroup->isEnabled());
}

TEST_F(DatabasePages, ScreenshotsOfEveryPage)
{
    TestOptionsDialog host;
    host.Open();
    // About the page area of the dialog on a screen of 1280 x 800.
    host.Dialog().resize(780, 580);
    WindowDriver window(host.Dialog());
    for (const auto& [index, name] : {std::pair{OptionsPageIndex::Blocking, "options_blocking.png"},
                                      std::pair{OptionsPageIndex::DeliveryFailure, "options_delivery_failure.png"},
                                      std::pair{OptionsPageIndex::Database, "options_database.png"},
                                      std::pair{OptionsPageIndex::Other, "options_other.png"}}) {
        // Uses the page's enumeration value as the tab's position, so the tabs must stand in the
        // same order as the enumeration.
        host.Tabs().setCurrentIndex(int(index));
        EXPECT_TRUE(window.SaveScreenshot(Screenshot(name)));
        // Nothing of the page is squeezed below its own minimum.
        const QWidget& page = host.Page(index);
        // A layout given less room than its minimum makes controls overlap or cuts them off.
        // Comparing the minimum with the real size finds this without anyone looking at the
        // picture, and the name in the message tells which page it was.
        EXPECT_LE(page.minimumSizeHint().height(), page.height()) << name;
        EXPECT_LE(page.minimumSizeHint().width(), page.width()) << name;
    }
}

}  // namespace
