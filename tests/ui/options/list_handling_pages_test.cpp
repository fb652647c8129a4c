#include "app/settings_load.h"
#include "foundation/ini_file.h"
#include "foundation/mail_processing_options.h"
#include "foundation/settings/auto_checking_settings.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings_folder.h"
#include "incoming/retrieval_accounts.h"
#include "members/group_deletion.h"
#include "members/group_editing.h"
#include "members/group_tree_view.h"
#include "requests/automated_messages.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"
#include "tests/ui/support/window_driver.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/group_picker.h"
#include "ui/controls/link_label.h"
#include "ui/main/group_action_handlers.h"
#include "ui/options/auto_emails_page.h"
#include "ui/options/commands_page.h"
#include "ui/options/email_processing_page.h"
#include "ui/options/groups_page.h"
#include "ui/options/opt_in_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <map>

namespace {

/// A page of another owner: nothing but its place.
class OtherPage : public OptionsPage {
public:
    using OptionsPage::OptionsPage;
    // The caption carries the page's number, so a page at index 3 is labelled "Page 3".
    QString Caption() const override { return QString("Page %1").arg(int(Index())); }
    QString HelpTopic() const override { return {}; }
};

/// The Options dialog as these pages see it: loading, the checks of OK in their order, and the write-back.
class TestDialog : public QDialog, public OptionsDialogContext {
public:
    // Builds the pages in index order, so a page's place in m_pages, its tab number and its
    // OptionsPageIndex are the same number. Page() and ActivatePage() rely on that and convert the
    // index with a plain cast.
    TestDialog()
    {
        // The object names matter: tests look up the tab widget by "pgcOptions".
        setObjectName("dlgOptions");
        auto* tabs = new QTabWidget(this);
        tabs->setObjectName("pgcOptions");
        for (int index = 0; index < kOptionsPageCount; ++index) {
            const auto page = OptionsPageIndex(index);
            std::unique_ptr<OptionsPage> made;
            switch (page) {
            case OptionsPageIndex::Groups: made = MakeGroupsPage(*this); break;
            case OptionsPageIndex::EmailProcessing: made = MakeEmailProcessingPage(*this); break;
            case OptionsPageIndex::OptIn: made = MakeOptInPage(*this); break;
            case OptionsPageIndex::AutoEmails: made = MakeAutoEmailsPage(*this); break;
            case OptionsPageIndex::Commands: made = MakeCommandsPage(*this); break;
            default: made = std::make_unique<OtherPage>(*this, page);
            }
            // The raw pointer is kept before the next statement hands ownership to the tab widget.
            // The list itself owns nothing.
            m_pages.push_back(made.get());
            // The caption is read through m_pages and not through made, because the order in which
            // the arguments are evaluated is unspecified and made may already have been released.
            tabs->addTab(made.release(), m_pages.back()->Caption());
        }
        m_tabs = tabs;
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(tabs);
        // The dialog's size on a screen of 1280 x 800.
        resize(760, 600);
    }
    // Deletes the pages while m_lists and the context interface still exist. Left to the QDialog
    // base, the tabs would go only after those were destroyed, and the pages hold a reference to
    // this object as their context.
    ~TestDialog() override { delete m_tabs; }

    // Loads in two rounds, so that AfterLoad() of the first page already finds the last page
    // loaded.
    void Open()
    {
        // While this is false a page can tell that a control changes because of loading and not
        // because of the user. The tests count on it: checking a message box opens the editor only
        // after loading.
        m_loaded = false;
        for (OptionsPage* page : m_pages)
            page->Load();
        // Set between the rounds, so AfterLoad() already runs with Loaded() returning true.
        m_loaded = true;
        for (OptionsPage* page : m_pages)
            page->AfterLoad();
    }

    /// The checks in their order; the write-back when all passed. False when one stopped.
    bool Ok()
    {
        // The check is the outer loop, so the order of OptionsCheck decides which problem is
        // reported first, not the order of the tabs. Check 0 is put to every page before check 1
        // is put to any of them.
        for (int check = 0; check <= int(OptionsCheck::MemberRules); ++check)
            for (OptionsPage* page : m_pages)
                if (page->Check(OptionsCheck(check)) != CheckResult::Pass) {
                    // Returning here leaves the settings as they were before the write-back, since
                    // no WriteBack() has been called yet.
                    Stopped = OptionsCheck(check);
                    return false;
                }
        // The same nesting as for the checks: one piece is offered to all pages before the next
        // piece begins, so pieces are written in enum order even when they belong to different
        // pages.
        for (int piece = 0; piece <= int(OptionsWriteBack::InterfaceAndTracking); ++piece)
            for (OptionsPage* page : m_pages)
                page->WriteBack(OptionsWriteBack(piece));
        return true;
    }

    bool Loaded() const override { return m_loaded; }
    // The first request for a list creates it empty. The reference stays valid when other lists
    // are added later, because a std::map does not move its elements.
    QStringList& WorkingList(OptionsList list) override { return m_lists[list]; }
    void UpdateTabPictures() override { ++PictureUpdates; }
    // The index is not range-checked; it must be below kOptionsPageCount.
    OptionsPage& Page(OptionsPageIndex index) override { return *m_pages[size_t(index)]; }
    void ActivatePage(OptionsPageIndex index) override { m_tabs->setCurrentIndex(int(index)); }
    QWidget* Window() override { return this; }

    OptionsGroupsPage& Groups() { return PageAs<OptionsGroupsPage>(OptionsPageIndex::Groups); }
    OptionsEmailProcessingPage& Processing()
    {
        return PageAs<OptionsEmailProcessingPage>(OptionsPageIndex::EmailProcessing);
    }
    OptionsOptInPage& OptIn() { return PageAs<OptionsOptInPage>(OptionsPageIndex::OptIn); }
    OptionsAutoEmailsPage& AutoEmails() { return PageAs<OptionsAutoEmailsPage>(OptionsPageIndex::AutoEmails); }
    OptionsCommandsPage& Commands() { return PageAs<OptionsCommandsPage>(OptionsPageIndex::Commands); }

    int PictureUpdates = 0;
    // Empty until a check stops Ok(); then it names that check.
    std::optional<OptionsCheck> Stopped;

private:
    std::vector<OptionsPage*> m_pages;
    QTabWidget* m_tabs = nullptr;
    std::map<OptionsList, QStringList> m_lists;
    bool m_loaded = false;
};

/// Keeps which messages were opened for editing, and saves each as the user would.
class RecordingEditor : public AutomatedMessageEditorAlone {
public:
    QStringList Opened;  ///< The file names of the messages.

    // Leaves a real message file behind, creating it if needed. That matters beyond the recording:
    // a message box shows checked on the next load only when its file exists.
    bool EditAutomatedMessage(const AutomatedMessageEdit& edit) override
    {
        Opened << QFileInfo(edit.MessageFile).fileName();
        QFile file(edit.MessageFile);
        return file.open(QIODevice::WriteOnly) && file.write("Subject: Hello\r\n\r\nHello\r\n") > 0;
    }
};

// The messages behind the check boxes of the automatic emails and opt-in pages.
// WriteMessageFiles() creates all of them unless it is given a shorter list.
const QStringList kMessageFiles{"Subscribe.qvn",        "Unsubscribe.qvn",          "Modify.qvn",
                                "VacationMode.qvn",     "Default_Welcome.qvn",      "Birthday.qvn",
                                "Default_Reminder.qvn", "Default_SubDoubleOpt.qvn", "Default_UnsubDoubleOpt.qvn"};

class ListHandlingPages : public ListTest {
protected:
    // The recording editor is already in place here, because the member initialiser of editor runs
    // before this body.
    ListHandlingPages()
    {
        UseListHosts();
        dm.DatabaseOpen = true;
        LoadAllSettings(false);
    }

    // Joined without a separator, so GetSettingsFolder() is expected to end with one.
    QString SettingsIni() const { return GetSettingsFolder() + "Settings.ini"; }

    // Passing a subset leaves the other messages missing, which is how a test sets up a box
    // without its file.
    void WriteMessageFiles(const QStringList& names = kMessageFiles) const
    {
        for (const QString& name : names)
            WriteFile(GetSettingsFolder() + name, "Subject: Hello\r\n\r\nHello\r\n");
    }

    /// Saves the settings, forgets them, and reads them again as the next start does.
    void Restart()
    {
        // ASSERT_TRUE leaves just this method when it fails; the calling test carries on.
        ASSERT_TRUE(SaveAllSettings());
        // Each object is overwritten in place with its defaults, so whatever a test reads
        // afterwards came from the file. The retrieval accounts are not among the objects reset
        // here. A test that checks another settings object after a restart needs it added to this
        // list.
        Instance<TDatabaseSettings>() = {};
        Instance<TAutomatedMessages>() = {};
        Instance<TDoubleOptInSettings>() = {};
        Instance<TAutoCheckingSettings>() = {};
        Instance<TMailingListCommandOptions>() = {};
        Instance<TWebFormProcessing>() = {};
        LoadAllSettings(false);
    }

    // An empty host gives an account that is enabled yet incomplete, which the check of the
    // default account needs.
    static TRetrievalAccount PopAccount(const QString& host, bool enabled)
    {
        TRetrievalAccount account;
        // Comes before the assignments, so that initialising cannot overwrite the values given by
        // the caller.
        InitRetrievalAccount(account);
        account.AccountType = int(RetrievalMethod::Pop);
        account.Pop.Host = host;
        account.Enabled = enabled;
        return account;
    }

    /// "Section/Key=value" of every key of the settings file.
    QStringList SettingsKeys() const
    {
        // Reads the file and not the objects in memory, so SaveAllSettings() has to run first.
        const IniFile ini(SettingsIni());
        QStringList keys;
        for (const QString& section : ini.ReadSections())
            for (const QString& key : ini.ReadSection(section))
                keys << section + '/' + key + '=' + ini.ReadString(section, key);
        return keys;
    }

    // Registered as the AutomatedMessageEditor that the pages get, and kept as its concrete type
    // so that tests can read Opened.
    RecordingEditor& editor = Provide<AutomatedMessageEditor, RecordingEditor>();
};

// Compares the settings file before and after an untouched pass through the dialog. A page that
// loads a value into a control that cannot represent it, and then writes the control back, would
// show up here.
TEST_F(ListHandlingPages, OpeningAndPressingOkChangesNoSetting)
{
    IniFile full(SourcePath("tests/app/fixtures/full_settings.ini"));
    // Redirects the following UpdateFile() to the settings folder of the test, so the fixture in
    // the source tree stays unchanged.
    full.SetFileName(SettingsIni());
    ASSERT_TRUE(full.UpdateFile());
    // Without these files the message boxes would load unchecked, and OK would then store their
    // settings as off.
    WriteMessageFiles();
    // A language that the program offers, so that nothing needs to be normalised.
    IniFile settings(SettingsIni());
    settings.WriteString("Settings", "AckLanguage", "English");
    settings.WriteString("Settings", "AcknowledgementFailureEmail", "owner@example.com");
    ASSERT_TRUE(settings.UpdateFile());
    // The objects were loaded by the fixture before the file was replaced, so they have to be read
    // again.
    LoadAllSettings(false);
    // Gives the default group named in the settings a real group to match.
    CreateGroup({.Name = Instance<TDatabaseSettings>().DefaultGroup});
    Instance<TRetrievalAccounts>().Add(PopAccount("pop.example.com", true));
    // Saving once before the snapshot keeps differences that come from saving alone out of the
    // comparison.
    ASSERT_TRUE(SaveAllSettings());
    const QStringList before = SettingsKeys();
    const QStringList words = Instance<TMailingListCommandOptions>().SubscribeWords.Entries();

    TestDialog dialog;
    dialog.Open();
    EXPECT_TRUE(editor.Opened.isEmpty()) << "loading opens no editor";
    ASSERT_TRUE(dialog.Ok());
    ASSERT_TRUE(SaveAllSettings());

    const QStringList after = SettingsKeys();
    // Entries include the value, so an edited setting counts as a new string:
    // "Settings/AckLanguage=English" turning into another language would be listed with its new
    // value.
    QStringList changed;
    for (const QString& key : after)
        if (!before.contains(key))
            changed << key;
    EXPECT_TRUE(changed.isEmpty()) << changed.join('\n').toStdString();
    EXPECT_EQ(Instance<TMailingListCommandOptions>().SubscribeWords.Entries(), words);
}

// Sets the controls in one dialog, stores them, restarts, and reads them back twice: from the
// settings objects and from a second dialog.
TEST_F(ListHandlingPages, EveryControlSurvivesOkAndARestart)
{
    // An enabled account is needed because automatic checking is switched on below, and OK would
    // otherwise raise a prompt about having no active account.
    Instance<TRetrievalAccounts>().Add(PopAccount("pop.example.com", true));
    CreateGroup({.Name = "News"});
    CreateGroup({.Name = "Offers"});
    {
        // The inner block destroys this dialog before the restart, so the second dialog cannot
        // pick up anything from its controls or working lists.
        TestDialog dialog;
        dialog.Open();
        OptionsGroupsPage& groups = dialog.Groups();
        groups.cmbSubscribeDefaultGroup->SetText("Offers");
        // Choices are selected by their stored code through findData(), not by row, so the test
        // does not depend on the order of the entries.
        groups.cmbSubscribeInvalidGroup->setCurrentIndex(groups.cmbSubscribeInvalidGroup->findData(3));
        groups.cmbSubscribeNoGroup->setCurrentIndex(groups.cmbSubscribeNoGroup->findData(1));
        groups.cmbUnsubscribeInvalidGroup->setCurrentIndex(groups.cmbUnsubscribeInvalidGroup->findData(1));
        groups.cmbUnsubscribeNoGroup->setCurrentIndex(groups.cmbUnsubscribeNoGroup->findData(1));

        OptionsEmailProcessingPage& processing = dialog.Processing();
        processing.chkAutoCheck->setChecked(true);
        processing.spnAutoCheckDelay->setValue(25);
        processing.chkAutoCheckIgnoreHours->setChecked(true);
        // The range runs over midnight, from 22:00 to 06:30, so its start is later than its end
        // and has to survive unswapped.
        processing.dtpAutoCheckIgnoreHoursStart->setTime(QTime(22, 0));
        processing.dtpAutoCheckIgnoreHoursEnd->setTime(QTime(6, 30));
        processing.dtpDailyTasksTime->setTime(QTime(4, 15));
        processing.chkProcessWebFormMessages->setChecked(true);

        OptionsOptInPage& optIn = dialog.OptIn();
        optIn.chkSubscribeDoubleOptIn->setChecked(true);
        optIn.chkUnsubscribeDoubleOptOut->setChecked(true);
        optIn.chkSendOptInsReminders->setChecked(true);
        optIn.spnSendOptInsReminders->setValue(7);
        // The counterpart of the reminder above: the box is off, so the day count beside it must
        // not be stored.
        optIn.chkDeleteOldOptIns->setChecked(false);

        OptionsAutoEmailsPage& auto_ = dialog.AutoEmails();
        // The order of the boxes is the order of the file names expected in editor.Opened further
        // down.
        for (QCheckBox* box : {auto_.chkSubscribeAck, auto_.chkUnsubscribeAck, auto_.chkModifyAck, auto_.chkVacationAck,
                               auto_.chkWelcomeMessage, auto_.chkBirthday, auto_.chkReminderMessage})
            box->setChecked(true);
        auto_.chkCCAckFailures->setChecked(true);
        // The surrounding spaces are deliberate; the stored address is expected without them.
        auto_.edtAckFailureEmail->setText("  owner@example.com ");
        auto_.cmbAckLanguage->setCurrentIndex(0);

        OptionsCommandsPage& commands = dialog.Commands();
        // Fills the working lists directly, without the edit dialog; OK has to carry them into the
        // stored words.
        dialog.WorkingList(OptionsList::SubscribeSynonyms) = {"ENROL"};
        dialog.WorkingList(OptionsList::IgnoreWords) = {"kindly"};
        commands.edtSubscribeAddress->setText("join@example.com");
        commands.edtUnsubscribeAddress->setText("leave@example.com");
        commands.chkAllowSubscribeInfo->setChecked(false);
        commands.chkAllowGroupInfo->setChecked(true);

        // Two opt-in messages come first and seven automatic emails follow, nine in all. The
        // reminder box for old opt-ins adds no entry, as it has no message in this list.
        EXPECT_EQ(editor.Opened, QStringList({"Default_SubDoubleOpt.qvn", "Default_UnsubDoubleOpt.qvn", "Subscribe.qvn",
                                              "Unsubscribe.qvn", "Modify.qvn", "VacationMode.qvn",
                                              "Default_Welcome.qvn", "Birthday.qvn", "Default_Reminder.qvn"}))
            << "checking a box after loading opens its message";
        ASSERT_TRUE(dialog.Ok());
    }
    Restart();

    const TDatabaseSettings& database = Instance<TDatabaseSettings>();
    EXPECT_EQ(database.DefaultGroup, "Offers");
    EXPECT_EQ(database.WrongGroupWhenSubscribe, 3);
    EXPECT_EQ(database.NoGroupWhenUnsubscribe, 1);
    EXPECT_EQ(Instance<TDoubleOptInSettings>().RemindOldOptIns, 7);
    EXPECT_EQ(Instance<TDoubleOptInSettings>().DeleteOldOptIns, 0) << "an unchecked day count is stored as 0";
    EXPECT_EQ(Instance<TAutomatedMessages>().AcknowledgementFailureEmail, "owner@example.com");
    EXPECT_EQ(Instance<TMailingListCommandOptions>().SubscribeWords.Entries(), QStringList{"ENROL"});
    EXPECT_EQ(Instance<TMailingListCommandOptions>().IgnoreWords.Entries(), QStringList{"kindly"});

    // A fresh dialog, so its controls show what was loaded after the restart.
    TestDialog dialog;
    dialog.Open();
    OptionsGroupsPage& groups = dialog.Groups();
    EXPECT_EQ(groups.cmbSubscribeDefaultGroup->Text(), "Offers");
    EXPECT_EQ(groups.cmbSubscribeInvalidGroup->currentData().toInt(), 3);
    EXPECT_EQ(groups.cmbSubscribeNoGroup->currentData().toInt(), 1);
    EXPECT_EQ(groups.cmbUnsubscribeInvalidGroup->currentData().toInt(), 1);
    EXPECT_EQ(groups.cmbUnsubscribeNoGroup->currentData().toInt(), 1);
    OptionsEmailProcessingPage& processing = dialog.Processing();
    EXPECT_TRUE(processing.chkAutoCheck->isChecked());
    EXPECT_EQ(processing.spnAutoCheckDelay->value(), 25);
    EXPECT_TRUE(processing.chkAutoCheckIgnoreHours->isChecked());
    EXPECT_EQ(processing.dtpAutoCheckIgnoreHoursStart->time(), QTime(22, 0));
    EXPECT_EQ(processing.dtpAutoCheckIgnoreHoursEnd->time(), QTime(6, 30));
    EXPECT_EQ(processing.dtpDailyTasksTime->time(), QTime(4, 15));
    EXPECT_TRUE(processing.chkProcessWebFormMessages->isChecked());
    // The format choice is expected to be enabled because the box for web form messages is
    // checked.
    EXPECT_TRUE(processing.cmbWebFormFormat->isEnabled());
    OptionsOptInPage& optIn = dialog.OptIn();
    EXPECT_TRUE(optIn.chkSubscribeDoubleOptIn->isChecked());
    EXPECT_TRUE(optIn.chkUnsubscribeDoubleOptOut->isChecked());
    EXPECT_TRUE(optIn.chkSendOptInsReminders->isChecked());
    EXPECT_EQ(optIn.spnSendOptInsReminders->value(), 7);
    EXPECT_FALSE(optIn.chkDeleteOldOptIns->isChecked());
    EXPECT_EQ(optIn.TabPictureOn(), true);
    OptionsAutoEmailsPage& autoEmails = dialog.AutoEmails();
    for (QCheckBox* box :
         {autoEmails.chkSubscribeAck, autoEmails.chkUnsubscribeAck, autoEmails.chkModifyAck, autoEmails.chkVacationAck,
          autoEmails.chkWelcomeMessage, autoEmails.chkBirthday, autoEmails.chkReminderMessage})
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_TRUE(autoEmails.btnDelayedWelcomeMessages->isEnabled());
    EXPECT_TRUE(autoEmails.chkCCAckFailures->isChecked());
    EXPECT_EQ(autoEmails.edtAckFailureEmail->text(), "owner@example.com");
    EXPECT_EQ(autoEmails.cmbAckLanguage->currentText(), "English");
    EXPECT_EQ(autoEmails.TabPictureOn(), true);
    OptionsCommandsPage& commands = dialog.Commands();
    EXPECT_EQ(commands.edtShowSubSyns->text(), "ENROL");
    EXPECT_EQ(commands.edtSubscribeAddress->text(), "join@example.com");
    EXPECT_EQ(commands.edtUnsubscribeAddress->text(), "leave@example.com");
    EXPECT_FALSE(commands.chkAllowSubscribeInfo->isChecked());
    EXPECT_TRUE(commands.chkAllowGroupInfo->isChecked());
    // Still the nine openings of the first dialog: loading checked the same boxes again without
    // adding one.
    EXPECT_EQ(editor.Opened.size(), 9) << "showing the stored boxes opens no editor";
}

// A setting that is on but lacks its message file loads as an unchecked box, and OK then stores it
// as off.
TEST_F(ListHandlingPages, AMessageBoxShowsCheckedOnlyWithItsMessageFile)
{
    TAutomatedMessages& messages = Instance<TAutomatedMessages>();
    TDoubleOptInSettings& optIn = Instance<TDoubleOptInSettings>();
    // Four settings are switched on but two files are written, so each page has one box with its
    // file and one without.
    messages.SubAcknowledgement = messages.SendWelcomeMessageForUnassignedGroups = true;
    optIn.SubscribeDoubleOptIn = optIn.UnsubscribeDoubleOptIn = true;
    WriteMessageFiles({"Subscribe.qvn", "Default_SubDoubleOpt.qvn"});
    CreateGroup({.Name = "News"});

    TestDialog dialog;
    dialog.Open();
    EXPECT_TRUE(dialog.AutoEmails().chkSubscribeAck->isChecked());
    EXPECT_TRUE(dialog.AutoEmails().btnEditSubscribeAck->isEnabled());
    EXPECT_FALSE(dialog.AutoEmails().chkWelcomeMessage->isChecked()) << "Default_Welcome.qvn is missing";
    EXPECT_FALSE(dialog.AutoEmails().btnEditWelcomeMessage->isEnabled());
    EXPECT_TRUE(dialog.OptIn().chkSubscribeDoubleOptIn->isChecked());
    EXPECT_FALSE(dialog.OptIn().chkUnsubscribeDoubleOptOut->isChecked()) << "Default_UnsubDoubleOpt.qvn is missing";
    EXPECT_TRUE(editor.Opened.isEmpty());

    // The button edits the message whatever the box says.
    dialog.AutoEmails().btnEditSubscribeAck->click();
    EXPECT_EQ(editor.Opened, QStringList{"Subscribe.qvn"});
    // A copy address that is switched off is no address, whatever the edit still holds.
    dialog.AutoEmails().edtAckFailureEmail->setText("owner@example.com");
    dialog.AutoEmails().chkCCAckFailures->setChecked(false);

    ASSERT_TRUE(dialog.Ok());
    EXPECT_TRUE(messages.SubAcknowledgement);
    // Was true before the dialog opened. The box loaded unchecked for want of its file, and the
    // write-back stored that state.
    EXPECT_FALSE(messages.SendWelcomeMessageForUnassignedGroups);
    EXPECT_TRUE(optIn.SubscribeDoubleOptIn);
    EXPECT_FALSE(optIn.UnsubscribeDoubleOptIn);
    EXPECT_TRUE(messages.AcknowledgementFailureEmail.isEmpty());
}

// Code 2 asks the user and code 1 sends the message to the error list. The test follows the
// replacement of 2 by 1 in three places: on loading, on picking an entry, and on OK.
TEST_F(ListHandlingPages, AskingForAGroupIsNotPossibleWhileAPopAccountRetrieves)
{
    // The second argument says whether a POP account retrieves. With it, 2 becomes 1, while 3
    // stays 3. A missing choice, -1, counts as 2 first and so ends as 1 when an account is active.
    EXPECT_EQ(GetGroupActionCode(2, false), 2);
    EXPECT_EQ(GetGroupActionCode(2, true), 1);
    EXPECT_EQ(GetGroupActionCode(-1, false), 2) << "no choice asks";
    EXPECT_EQ(GetGroupActionCode(-1, true), 1);
    EXPECT_EQ(GetGroupActionCode(3, true), 3);

    Instance<TRetrievalAccounts>().Add(PopAccount("pop.example.com", true));
    CreateGroup({.Name = "News"});
    TDatabaseSettings& database = Instance<TDatabaseSettings>();
    // The stored 2 conflicts with the account added above, so it loads as 1. The 4 below is a
    // different choice, which makes the later pick of "Prompt for a group" a real change.
    database.WrongGroupWhenSubscribe = 2;
    database.WrongGroupWhenUnsubscribe = 4;
    database.NoGroupWhenSubscribe = 0;

    TestDialog dialog;
    dialog.Open();  // The stored choice to ask is mended without a word.
    OptionsGroupsPage& groups = dialog.Groups();
    EXPECT_EQ(groups.cmbSubscribeInvalidGroup->currentData().toInt(), 1);

    WindowDriver window(dialog);
    // Announced before the pick, because the message appears while the entry is being chosen.
    prompts.Expect("Confirmation when an invalid group is specified is not possible");
    window.Pick("cmbUnsubscribeInvalidGroup", "Prompt for a group");
    EXPECT_EQ(groups.cmbUnsubscribeInvalidGroup->currentText(), "Add unsubscribe to the Error List");
    EXPECT_TRUE(prompts.Shown.last().contains("in Processing Errors mode"));

    // This list raises no message and keeps the entry on the screen; the code is replaced when OK
    // stores it, so 2 is written as 1.
    window.Pick("cmbSubscribeNoGroup", "Prompt for a group");
    EXPECT_EQ(groups.cmbSubscribeNoGroup->currentText(), "Prompt for a group") << "accepted on the screen";
    ASSERT_TRUE(dialog.Ok());
    EXPECT_EQ(database.NoGroupWhenSubscribe, 1) << "and stored as the error list";
    EXPECT_EQ(database.WrongGroupWhenSubscribe, 1);
}

// Calls Check() on single pages instead of Ok(), so each check is tried alone and earlier ones
// cannot get in its way.
TEST_F(ListHandlingPages, ChecksStopAtTheirPages)
{
    CreateGroup({.Name = "News"});
    TestDialog dialog;
    dialog.Open();

    // An unlikely copy address is asked about.
    dialog.AutoEmails().chkSubscribeAck->setChecked(true);
    dialog.AutoEmails().edtAckFailureEmail->setText("not an address");
    dialog.AutoEmails().chkCCAckFailures->setChecked(true);
    // Answering No means going back to correct the address and gives StopAtPage; Yes accepts it as
    // it is and gives Pass.
    prompts.Expect("not an address, to copy erroneous acknowledgements to does not appear to be valid", Answer::No);
    EXPECT_EQ(dialog.AutoEmails().Check(OptionsCheck::FailureCopyAddress), CheckResult::StopAtPage);
    prompts.Expect("to copy erroneous acknowledgements to", Answer::Yes);
    EXPECT_EQ(dialog.AutoEmails().Check(OptionsCheck::FailureCopyAddress), CheckResult::Pass);

    // The default group must be one group.
    dialog.Groups().cmbSubscribeDefaultGroup->SetTextSilently("News,Offers");
    prompts.Expect("Group names cannot contain commas or apostrophes.");
    EXPECT_EQ(dialog.Groups().Check(OptionsCheck::DefaultGroup), CheckResult::StopAtPage);
    dialog.Groups().cmbSubscribeDefaultGroup->SetTextSilently("News");
    EXPECT_EQ(dialog.Groups().Check(OptionsCheck::DefaultGroup), CheckResult::Pass);

    // Checking for messages with no account to check.
    TRetrievalAccounts& accounts = Instance<TRetrievalAccounts>();
    // The account exists but is disabled, so there is no active one.
    accounts.Add(PopAccount("pop.example.com", false));
    // The account was added directly to the settings after the page had loaded, so its list has to
    // be filled again.
    dialog.Processing().FillAccountList();
    dialog.Processing().chkAutoCheck->setChecked(true);
    prompts.Expect("You do not have any active retrieval accounts.", Answer::No);
    EXPECT_EQ(dialog.Processing().Check(OptionsCheck::ActiveRetrievalAccounts), CheckResult::StopAtPage);
    EXPECT_TRUE(dialog.Processing().chkAutoCheck->isChecked());
    prompts.Expect("You do not have any active retrieval accounts.", Answer::Yes);
    EXPECT_EQ(dialog.Processing().Check(OptionsCheck::ActiveRetrievalAccounts), CheckResult::Pass);
    // Yes passes the check by switching automatic checking off, whereas No stopped and left the
    // box checked.
    EXPECT_FALSE(dialog.Processing().chkAutoCheck->isChecked());

    // The default account, enabled, names no server.
    accounts.SetAccount(0, PopAccount("", true));
    prompts.Expect("You have not specified the POP mail server for your default mailing list message");
    EXPECT_EQ(dialog.Processing().Check(OptionsCheck::DefaultAccountComplete), CheckResult::StopAtPage);
    accounts.SetAccount(0, PopAccount("pop.example.com", true));
    EXPECT_EQ(dialog.Processing().Check(OptionsCheck::DefaultAccountComplete), CheckResult::Pass);
}

// Edits the accounts and the nesting option without calling Ok(); each change must reach the
// settings straight away.
TEST_F(ListHandlingPages, AccountsAndSubGroupingAreStoredAtOnce)
{
    TRetrievalAccounts& accounts = Instance<TRetrievalAccounts>();
    TRetrievalAccount first = PopAccount("one.example.com", true);
    first.Name = "First";
    TRetrievalAccount second = PopAccount("two.example.com", true);
    second.Name = "Second";
    accounts.Add(first);
    accounts.Add(second);

    TestDialog dialog;
    dialog.Open();
    WindowDriver window(dialog);
    // Rows of the list and indexes of the accounts run in parallel, so row 1 is account 1.
    QListWidget& list = *dialog.Processing().cbxRetrievalAccounts;
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(0)->text(), "First");
    EXPECT_FALSE(dialog.Processing().btnEditAccount->isEnabled()) << "nothing is selected";

    // Unchecked before the move, so that the move can be seen to carry the state along.
    list.item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(accounts.AccountEnabled(1));

    // The second of two rows is the last one, so there is no room to move down.
    list.setCurrentRow(1);
    EXPECT_FALSE(dialog.Processing().btnAccountDown->isEnabled());
    dialog.Processing().btnAccountUp->click();
    EXPECT_EQ(accounts.GetAccount(0).Name, "Second");
    // The selection follows the moved account from row 1 to row 0, so the removal below acts on
    // "Second".
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_EQ(list.item(0)->checkState(), Qt::Unchecked);

    prompts.Expect("Are you sure you want to delete the account, \"Second\"?", Answer::No);
    dialog.Processing().btnRemoveAccount->click();
    EXPECT_EQ(accounts.Count(), 2);
    prompts.Expect("Are you sure you want to delete the account, \"Second\"?", Answer::Yes);
    dialog.Processing().btnRemoveAccount->click();
    ASSERT_EQ(accounts.Count(), 1);
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(accounts.GetAccount(0).Name, "First");

    // The starting value is remembered because the click toggles it; the test does not depend on
    // the default.
    const bool before = Instance<TDatabaseSettings>().AllowSubGroups;
    window.Click("chkAllowGroupNesting");
    EXPECT_NE(Instance<TDatabaseSettings>().AllowSubGroups, before) << "no OK needed";
}

// With "Alpha" gone the picker takes the first remaining group, "Beta"; with no group left it
// falls back to the name "General", although no such group was created here.
TEST_F(ListHandlingPages, DeletingTheDefaultGroupFallsBackToTheFirstGroupThenGeneral)
{
    CreateGroup({.Name = "Alpha"});
    CreateGroup({.Name = "Beta"});
    Instance<TDatabaseSettings>().DefaultGroup = "Alpha";

    TestDialog dialog;
    dialog.Open();
    WindowDriver window(dialog);
    OptionsGroupsPage& groups = dialog.Groups();
    EXPECT_EQ(groups.cmbSubscribeDefaultGroup->Text(), "Alpha");
    const auto deleteGroup = [&](const QString& name) {
        groups.trvGroups->setCurrentItem(groups.trvGroups->FindNodeByText(name));
        // Set up before the click, because the question opens during it. The object is local, so
        // each deletion gets its own.
        const ExpectedDialog confirm([](WindowDriver& question) {
            question.Tick("rdbDeleteMembers");
            question.Accept();
        });
        window.Click("btnDeleteGroup");
    };
    deleteGroup("Alpha");
    EXPECT_EQ(groups.trvGroups->topLevelItemCount(), 1);
    EXPECT_EQ(groups.cmbSubscribeDefaultGroup->Text(), "Beta");
    deleteGroup("Beta");
    EXPECT_EQ(groups.cmbSubscribeDefaultGroup->Text(), "General");
}

// Edited words appear on the page at once but reach the settings only on OK, in the form the page
// gives them: subscribe words in capitals, ignore words in lower case.
TEST_F(ListHandlingPages, CommandWordsAreEditedOnTheWorkingListsAndStoredOnOk)
{
    CreateGroup({.Name = "News"});
    TestDialog dialog;
    dialog.Open();
    // The page is brought to the front first, so that the clicks below act on visible controls.
    dialog.ActivatePage(OptionsPageIndex::Commands);
    WindowDriver window(dialog);
    const QStringList stored = Instance<TMailingListCommandOptions>().SubscribeWords.Entries();
    EXPECT_EQ(window.Find<QLineEdit>("edtShowSubSyns").text(), stored.join(','));

    // Raised by the space in "sign up", which then comes back as "SIGN_UP".
    prompts.Expect("The space character is not supported");
    {
        // The block ends this expectation before the next one is set up for the ignore words.
        const ExpectedDialog entries([](WindowDriver& box) {
            EXPECT_EQ(box.Window().windowTitle(), "Edit Subscribe Synonyms");
            box.Find<QPlainTextEdit>("memItems").setPlainText("join\nsign up");
            box.Accept();
        });
        window.Click("btnsubsynonyms");
    }
    EXPECT_EQ(window.Find<QLineEdit>("edtShowSubSyns").text(), "JOIN,SIGN_UP");
    EXPECT_EQ(Instance<TMailingListCommandOptions>().SubscribeWords.Entries(), stored) << "nothing stored before OK";
    {
        const ExpectedDialog entries([](WindowDriver& box) {
            box.Find<QPlainTextEdit>("memItems").setPlainText("Kindly\nNOW");
            box.Accept();
        });
        QTest::mouseClick(&window.Find<TLinkLabel>("lnkIgnoreWords"), Qt::LeftButton);
    }
    ASSERT_TRUE(dialog.Ok());
    EXPECT_EQ(Instance<TMailingListCommandOptions>().SubscribeWords.Entries(), QStringList({"JOIN", "SIGN_UP"}));
    // "Kindly" and "NOW" were typed in mixed and upper case and are expected in lower case.
    EXPECT_EQ(Instance<TMailingListCommandOptions>().IgnoreWords.Entries(), QStringList({"kindly", "now"}));
}

TEST_F(ListHandlingPages, EveryPageFitsTheDialog)
{
    CreateGroup({.Name = "News"});
    CreateGroup({.Name = "Offers"});
    Instance<TRetrievalAccounts>().Add(PopAccount("pop.example.com", true));
    TestDialog dialog;
    dialog.Open();
    WindowDriver window(dialog);
    // Screenshots are written only when this variable names a folder; without it the test just
    // checks the layout.
    const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
    auto& tabs = window.Find<QTabWidget>("pgcOptions");
    for (OptionsPageIndex page : {OptionsPageIndex::Groups, OptionsPageIndex::EmailProcessing, OptionsPageIndex::OptIn,
                                  OptionsPageIndex::AutoEmails, OptionsPageIndex::Commands}) {
        tabs.setCurrentIndex(int(page));
        QWidget& shown = dialog.Page(page);
        // The geometry is meaningful only once the page is shown, so the loop waits for that.
        window.WaitFor([&] { return shown.isVisible(); });
        // Every control stands inside the page, at no less than the size that it asks for.
        for (QWidget* control : shown.findChildren<QWidget*>()) {
            // Hidden controls are skipped, since their geometry says nothing about what the user
            // sees.
            if (!control->isVisible() || control->parentWidget() == nullptr)
                continue;
            // Controls may sit inside nested containers, so the position is converted to page
            // coordinates: a control at (10, 20) in a box at (5, 100) is tested at (15, 120).
            const QRect inPage(control->mapTo(&shown, QPoint(0, 0)), control->size());
            EXPECT_TRUE(shown.rect().contains(inPage))
                << shown.objectName().toStdString() << " " << control->objectName().toStdString();
        }
        if (!folder.isEmpty()) {
            // The file name carries the page index, so the pages do not overwrite one another.
            EXPECT_TRUE(window.SaveScreenshot(QDir(folder).filePath(QString("options-page-%1.png").arg(int(page)))));
        }
    }
}

}  // namespace
