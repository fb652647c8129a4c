/*
 * Drives the buttons for automated work on the Email Processing and Auto Emails pages through a
 * real Options dialog. The fixture puts a recording editor in place of the task list editor, so a
 * click leaves an entry in a list that the tests read. Dialogs opened by the web form buttons are
 * answered by callbacks registered before the click, since the click returns only when the dialog
 * has closed. Settings are changed in the shared instances before the dialog is opened, and
 * choices are checked there again after OK or after a save and reload.
 */
#include "app/program_settings.h"
#include "app/settings_load.h"
#include "foundation/mail_processing_options.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings_folder.h"
#include "foundation/web_form_mapping.h"
#include "members/group_editing.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "requests/web_forms.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"
#include "tests/ui/options/options_pages_fixture.h"
#include "tests/ui/support/window_test.h"
#include "ui/incoming/web_form_schema_editor.h"
#include "ui/main/program_request_host.h"
#include "ui/options/auto_emails_page.h"
#include "ui/options/email_processing_page.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

/// Keeps the task lists that were opened.
class RecordingTaskLists : public AutomatedMessageEditorAlone {
public:
    QList<TaskListEdit> Opened;

    // Records the request and reports success without showing a window, so the click that led here
    // returns at once.
    bool EditTaskList(const TaskListEdit& edit) override
    {
        Opened << edit;
        return true;
    }
};

class AutomationButtons : public ListTest {
protected:
    // The member initialisers below run before this body, so the recording editor is already
    // registered and settings already refers to the shared instance when the last line changes it.
    AutomationButtons()
    {
        UseListHosts();
        TestFoundationHost::Use().SchemaSaved = [] { ClearSchemaNameCache(); };  // a saved schema empties the cache
        Provide<RequestHost, ProgramRequestHost>();
        dm.DatabaseOpen = true;
        LoadAllSettings(false);
        CreateGroup({.Name = "General"});
        // Sending several recipients a message without a To address would ask on every OK.
        settings.DontShowToAddressWarning = true;
    }

    QString Screenshot(const QString& name) const { return OptionsScreenshot(Path(), name); }

    RecordingTaskLists& taskLists = Provide<AutomatedMessageEditor, RecordingTaskLists>();
    TProgramSettings& settings = Instance<TProgramSettings>();
};

}  // namespace

TEST_F(AutomationButtons, TheTaskListsAskTheirWarningOnceAndOpenTheirFiles)
{
    // The folder processing button goes no further than a notice without Outlook, so the first row
    // depends on this choice.
    Instance<TEmailSoftwareSetting>().EmailSoftware = quint8(EmailSoftwareKind::Outlook);
    const struct {
        OptionsPageIndex page;
        const char* button;
        const char* warning;
        // A reference to the flag in the program settings: the expectations in the loop see the
        // value as the clicks change it.
        bool& shown;
        int mode;
        const char* file;
    } cases[] = {
        {OptionsPageIndex::EmailProcessing, "btnFolderProcessingTasks",
         "Automatic Folder Processing is an advanced function", settings.ShownRetrievalTasksWarning, 0,
         "RetrievalTasks.ddt"},
        {OptionsPageIndex::AutoEmails, "btnAutoResponding", "Auto-Responding is an advanced function",
         settings.ShownAutoResponderWarning, 1, "RespondingRules.ddt"},
    };
    TestOptionsDialog host;
    host.Open();
    WindowDriver window(host.Dialog());
    for (const auto& button : cases) {
        SCOPED_TRACE(button.button);
        // Both rows share the one recorder, so the entries of the row before must go for the count
        // of 2 to hold.
        taskLists.Opened.clear();
        host.ActivatePage(button.page);
        // Answering No neither opens the list nor sets the flag, which is why the very next click
        // asks again.
        prompts.Expect(button.warning, Answer::No);
        window.Click(button.button);
        EXPECT_TRUE(taskLists.Opened.isEmpty());
        EXPECT_FALSE(button.shown);

        prompts.Expect(button.warning, Answer::Yes);
        window.Click(button.button);
        EXPECT_TRUE(button.shown);
        window.Click(button.button);  // asks no more
        // Three clicks give two entries: none after No, one after Yes and one from the click
        // without a question. Entry 1 is thus the list opened without the warning. ASSERT stops
        // here on a wrong count, before the indexing.
        ASSERT_EQ(taskLists.Opened.size(), 2);
        EXPECT_EQ(taskLists.Opened[1].Mode, button.mode);
        EXPECT_EQ(taskLists.Opened[1].ScheduleFile, GetSettingsFolder() + button.file);
        EXPECT_EQ(taskLists.Opened[1].Caption, "Tasks");
    }
    // Kept with the settings.
    ASSERT_TRUE(SaveAllSettings());
    // Resetting to the defaults in place makes sure that a flag found set below came from the
    // saved file. The reference stays valid, as the object itself is not replaced.
    settings = {};
    LoadAllSettings(false);
    EXPECT_TRUE(settings.ShownRetrievalTasksWarning);
    EXPECT_TRUE(settings.ShownAutoResponderWarning);
}

TEST_F(AutomationButtons, FolderProcessingNeedsTheDesktopMailProgram)
{
    // Without a mail program the notice replaces the warning. The warning's flag stays false, so
    // the user will still be asked once Outlook is chosen.
    Instance<TEmailSoftwareSetting>().EmailSoftware = quint8(EmailSoftwareKind::None);
    TestOptionsDialog host;
    host.Open();
    host.ActivatePage(OptionsPageIndex::EmailProcessing);
    WindowDriver window(host.Dialog());
    prompts.Expect("This option is only available if QVN is connecting with Microsoft Outlook.");
    window.Click("btnFolderProcessingTasks");
    EXPECT_TRUE(taskLists.Opened.isEmpty());
    EXPECT_FALSE(settings.ShownRetrievalTasksWarning);
}

TEST_F(AutomationButtons, TheWebFormButtonsEditTheChosenSchemaAndStartTheWizard)
{
    // The file's base name, Shop, is the key that the settings store; DisplayName is only the
    // label shown in the box. The rest of the test depends on keeping the two apart.
    WriteFile(WebFormSchemaFolder() + "Shop.ini", "[Settings]\nDisplayName=Shop orders\n");
    Instance<TWebFormProcessing>().WebFormProcessingSchema = "Shop";

    TestOptionsDialog host;
    host.Open();
    host.ActivatePage(OptionsPageIndex::EmailProcessing);
    WindowDriver window(host.Dialog());
    auto& page = host.Get<OptionsEmailProcessingPage>(OptionsPageIndex::EmailProcessing);
    EXPECT_FALSE(page.btnEditWebFormFormat->isEnabled());
    EXPECT_FALSE(page.btnCreateWebForm->isEnabled());
    window.Tick("chkProcessWebFormMessages");
    EXPECT_TRUE(page.btnEditWebFormFormat->isEnabled());
    EXPECT_EQ(page.cmbWebFormFormat->currentText(), "Shop orders");
    window.SaveScreenshot(Screenshot("options_email_processing.png"));

    const ExpectedDialog editor([](WindowDriver& dialog) {
        // Opened from Options, the editor shows the subjects first.
        const auto& tabs = dialog.Find<QTabWidget>("pgcWebForms");
        EXPECT_EQ(tabs.currentWidget()->objectName(), "tabSubjects");
        dialog.Find<QTabWidget>("pgcWebForms").setCurrentIndex(1);
        dialog.Type("edtDisplayName", "Shop catalogue");
        dialog.Accept();
    });
    window.Click("btnEditWebFormFormat");
    EXPECT_EQ(page.cmbWebFormFormat->currentText(), "Shop catalogue");
    // The edit changed the label and not the key: the schema is still found under Shop.
    EXPECT_EQ(TWebFormMapping::LookupSchemaDisplayName("Shop"), "Shop catalogue");

    // The wizard starts on the chosen schema.
    QString wizardSchema;
    const auto readSchema = [&](WindowDriver& wizard) {
        // The schema name is read while the wizard is still open, before Cancel closes it.
        wizardSchema = Instance<TWebFormMapping>().SchemaName();
        wizard.Cancel();
    };
    // Two wizards will open, one for each click below, and the same callback answers both in turn.
    ExpectedDialog wizards(readSchema);
    wizards.Then(readSchema);
    // The first item is the built-in choice, whose schema name is "Default Schema". Picking "Shop
    // catalogue" afterwards must give the wizard the key Shop and not the label.
    page.cmbWebFormFormat->setCurrentIndex(0);
    window.Click("btnCreateWebForm");
    EXPECT_EQ(wizardSchema, "Default Schema");
    window.Pick("cmbWebFormFormat", "Shop catalogue");
    window.Click("btnCreateWebForm");
    EXPECT_EQ(wizardSchema, "Shop");

    // The last item creates a schema in the editor, and a cancelled one leaves the choice as it was.
    const ExpectedDialog creating([](WindowDriver& dialog) {
        EXPECT_EQ(dialog.Find<QTabWidget>("pgcWebForms").count(), 1);
        dialog.Type("edtDisplayName", "Newsletter form");
        dialog.Accept();
    });
    window.Pick("cmbWebFormFormat", "Create New Schema...");
    EXPECT_EQ(page.cmbWebFormFormat->currentText(), "Newsletter form");
    // The item's data holds the key chosen for the new schema, which is also the base name of its
    // file.
    const QString created = page.cmbWebFormFormat->currentData().toString();
    EXPECT_TRUE(QFileInfo::exists(WebFormSchemaFolder() + created + ".ini")) << created.toStdString();
    const ExpectedDialog cancelled([](WindowDriver& dialog) { dialog.Cancel(); });
    window.Pick("cmbWebFormFormat", "Create New Schema...");
    EXPECT_EQ(page.cmbWebFormFormat->currentText(), "Newsletter form");
    // Default Schema, Shop catalogue, Newsletter form and the creating item make four; the
    // cancelled editor left no entry behind.
    EXPECT_EQ(page.cmbWebFormFormat->count(), 4);

    ASSERT_TRUE(host.Ok());
    // OK stores the key of the chosen item, not its label "Newsletter form".
    EXPECT_EQ(Instance<TWebFormProcessing>().WebFormProcessingSchema, created);
}

TEST_F(AutomationButtons, TheRightEdgeButtonsMeetTheBoxes)
{
    TestOptionsDialog host;
    host.Open();
    WindowDriver window(host.Dialog());
    const struct {
        OptionsPageIndex page;
        const char* button;
        const char* box;
        const char* screenshot;
    } cases[] = {
        {OptionsPageIndex::EmailProcessing, "btnFolderProcessingTasks", "grpWebForms", nullptr},
        {OptionsPageIndex::AutoEmails, "btnAutoResponding", "grpProcessing", "options_auto_emails.png"},
    };
    for (const auto& [page, button, box, screenshot] : cases) {
        host.ActivatePage(page);
        const QWidget& shown = host.Page(page);
        // The geometry is compared only once the page is on screen, as a layout may not have
        // placed its widgets before that.
        window.WaitFor([&] { return shown.isVisible(); }, "the page");
        const auto& pushButton = window.Find<QPushButton>(button);
        const auto& group = window.Find<QWidget>(box);
        // geometry() is relative to the parent widget, so equal right edges mean aligned widgets
        // only while the button and the box have the same parent.
        EXPECT_EQ(pushButton.geometry().right(), group.geometry().right()) << button;
        // Aligning must not cost the button its text: it stays at least as wide as its size hint.
        EXPECT_GE(pushButton.width(), pushButton.sizeHint().width()) << button;
        // The first row has no name here because the web form test already takes a picture of that
        // page.
        if (screenshot)
            window.SaveScreenshot(Screenshot(screenshot));
    }
}
