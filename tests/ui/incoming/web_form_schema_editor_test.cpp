/*
 * Runs the web form schema editor in its three modes and checks its pages, its live example
 * message, what it saves and what it puts back on Cancel. Handlers are set up before
 * EditWebFormSchema is called, act on the dialog while that call runs, and its result is checked
 * afterwards. The editor works on mapping and processing objects shared with the rest of the
 * program, which the tests read directly. The example is rebuilt after a pause, so checks that
 * follow an edit wait for it.
 */
#include "foundation/ini_file.h"
#include "foundation/mail_processing_options.h"
#include "foundation/settings_folder.h"
#include "foundation/web_form_mapping.h"
#include "members/custom_fields.h"
#include "platform/program_state.h"
#include "requests/web_forms.h"
#include "tests/support/list_test.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/edit_entries_dialog.h"
#include "ui/incoming/web_form_schema_editor.h"
#include "ui/main/program_request_host.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace {

// The constructor writes a settings file with an empty section, so it exists before an editor
// opens. The two references at the end are bound even earlier, as members are initialised before
// the constructor's body.
class WebFormSchemaEditorTest : public ListTest {
protected:
    WebFormSchemaEditorTest()
    {
        WriteFile(GetSettingsIniFileName(), "[Settings]\n");
    }

    QString Screenshot(const QString& name) const
    {
        // The test's own folder is used when the variable is not set, so pictures are saved in
        // either case.
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + '/' + name;
    }

    static TdlgOptionsWebForms& Editor(WindowDriver& driver)
    {
        // A cast to a reference throws std::bad_cast if the driver holds some other window, so a
        // wrong dialog fails at once and not through a null pointer.
        return dynamic_cast<TdlgOptionsWebForms&>(driver.Window());
    }

    /// Types into a label of the grid as the user does: the cell's editor, then Return unless the user goes on
    /// without it.
    static void EditLabel(WindowDriver& driver, int row, const QString& text, bool pressReturn = true)
    {
        QTableWidget& grid = driver.Find<QTableWidget>("grdFields");
        grid.setFocus();
        grid.setCurrentCell(row, 1);
        // Moving to the cell may already have opened its editor, depending on the grid's edit
        // triggers. The item is opened by hand only when the focus is not in a line edit.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!editor) {
            grid.editItem(grid.item(row, 1));
            editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        }
        // The assertion leaves this helper only; the calling handler goes on, with the failure
        // recorded.
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        // The old text is removed by its own key press, because typing an empty text sends no keys
        // and would leave the label as it was.
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
        // Without Return the cell's editor stays open, with text that the grid has not yet taken
        // over.
        if (pressReturn)
            QTest::keyClick(editor, Qt::Key_Return);
    }

    static QString Example(WindowDriver& driver) { return driver.Find<QPlainTextEdit>("memExample").toPlainText(); }

    /// Until the example, rebuilt after the pause that follows an edit, holds the text.
    static void WaitForExample(WindowDriver& driver, const std::function<bool(const QString&)>& holds,
                               const QString& what)
    {
        // The text alone is not enough. Until the rebuild has run, the box still holds the old
        // example, which can satisfy the condition by chance, as when "Invalid Formatting!" is
        // expected twice in a row.
        driver.WaitFor([&] { return !Editor(driver).ExamplePending() && holds(Example(driver)); }, what);
    }

    TWebFormMapping& mapping = Instance<TWebFormMapping>();
    TWebFormProcessing& processing = Instance<TWebFormProcessing>();
};

QStringList TabTexts(const QTabWidget& tabs)
{
    QStringList texts;
    for (int index = 0; index < tabs.count(); ++index)
        texts << tabs.tabText(index);
    return texts;
}

}  // namespace

// Each mode is opened and cancelled in turn. A null heading marks the mode without a subjects
// page, for which the checks of that page are left out.
TEST_F(WebFormSchemaEditorTest, TheThreeModesShowTheirPages)
{
    processing.WebFormSubjects = {"Shop order"};
    const struct {
        WebFormSchemaEditMode mode;
        QStringList tabs;
        bool editShown;
        bool listEnabled;
        const char* heading;
    } cases[] = {
        {WebFormSchemaEditMode::WithSubjects,
         {"Subjects", "Field Names"},
         true,
         true,
         "Process emails containing the following subject text as web forms:"},
        {WebFormSchemaEditMode::SchemaOnly, {"Field Names"}, false, true, nullptr},
        {WebFormSchemaEditMode::AutoResponderWarning,
         {"Field Names", "WARNING"},
         false,
         false,
         "Ensure the subjects of your auto-responder web form messages do NOT contain the following text:"},
    };
    for (const auto& wanted : cases) {
        SCOPED_TRACE(int(wanted.mode));
        const ExpectedDialog editor([&](WindowDriver& dialog) {
            EXPECT_EQ(dialog.Window().windowTitle(), "Web Form Message Formatting");
            const auto& tabs = dialog.Find<QTabWidget>("pgcWebForms");
            EXPECT_EQ(TabTexts(tabs), wanted.tabs);
            EXPECT_EQ(tabs.currentIndex(), 0);
            // Visibility is asked relative to the tab widget, so the state of the windows around
            // it does not count.
            EXPECT_EQ(dialog.Find<QPushButton>("btnEditSubjects").isVisibleTo(&tabs), wanted.editShown);
            if (wanted.heading) {
                EXPECT_EQ(dialog.Find<QLabel>("lblSubjects").text(), wanted.heading);
                const auto& subjects = dialog.Find<QListWidget>("lbxSubjects");
                EXPECT_EQ(subjects.isEnabled(), wanted.listEnabled);
                EXPECT_EQ(subjects.item(0)->text(), "Shop order");
            }
            EXPECT_EQ(dialog.Find<QLineEdit>("edtExampleSubject").text(), "Shop order");
            EXPECT_TRUE(Example(dialog).startsWith("Submission from your Web Site:\nAction: Subscribe\n"));
            dialog.SaveScreenshot(Screenshot(QString("web_form_schema_mode_%1.png").arg(int(wanted.mode))));
            if (tabs.count() > 1) {
                // Only modes with two tabs get a second picture; the number of the mode in the
                // file name keeps the pictures apart.
                dialog.Find<QTabWidget>("pgcWebForms").setCurrentIndex(1);
                dialog.SaveScreenshot(Screenshot(QString("web_form_schema_mode_%1_page_2.png").arg(int(wanted.mode))));
            }
            dialog.Cancel();
        });
        EXPECT_FALSE(EditWebFormSchema(wanted.mode, ""));
    }
    // Checked after the loop, so it covers the three cancelled runs together: none of them may
    // write the list of field names.
    EXPECT_FALSE(QFile::exists(GetSettingsFolder() + "WebForms.ddt"));
}

// The email label is required, while a blank label merely drops its field from the example. The
// custom field is created before the editor opens, so that ticking the box can add it.
TEST_F(WebFormSchemaEditorTest, TheExampleFollowsTheLabelsAndTheDelimiter)
{
    CreateCustomField("Shoe size", CustomFieldType::Text, {});
    const ExpectedDialog editor([&](WindowDriver& dialog) {
        WaitForExample(
            dialog, [](const QString& text) { return text.contains("E-mail: jane.doe@example.com"); }, "the example");
        EditLabel(dialog, int(WebFormField::Email), "");
        WaitForExample(
            dialog, [](const QString& text) { return text == "Invalid Formatting!"; }, "no address");
        // Adding custom fields must not hide the missing address, so the same text is expected
        // again after a rebuild.
        dialog.Tick("chkCustomFields");
        WaitForExample(
            dialog, [](const QString& text) { return text == "Invalid Formatting!"; }, "still none");

        EditLabel(dialog, int(WebFormField::Email), "Your address");
        EditLabel(dialog, int(WebFormField::Group), " ");
        dialog.Type("edtDelimiter", " ");
        dialog.PressOn("edtDelimiter", Qt::Key_Tab);
        WaitForExample(
            dialog,
            [](const QString& text) {
                // The example puts the delimiter and then one blank after the label: "E-mail" with
                // ":" gives "E-mail: jane...", and "Your address" with " " gives two blanks. The
                // group line is gone because its label is blank.
                return text.contains("\nYour address  jane.doe@example.com\n") && !text.contains("Group_1") &&
                       text.endsWith("\nShoe size  Example Text 1");
            },
            "the address back, with a blank as delimiter");
        dialog.Accept();
    });
    EXPECT_TRUE(EditWebFormSchema(WebFormSchemaEditMode::SchemaOnly, "Default Schema"));
    // Index 1 is the email label. The blank delimiter is stored in the settings file as "^", not
    // as a blank.
    EXPECT_EQ(mapping.Fields.value(1), "Your address");
    EXPECT_EQ(IniFile(GetSettingsIniFileName()).ReadString("Settings", "FormsFieldDelimiter"), "^");
    EXPECT_TRUE(ReadFile(GetSettingsFolder() + "WebForms.ddt").contains("\nYour address\n"));
}

// An empty schema name opens the default schema, whose display name is shown but cannot be edited.
// A new schema starts with an empty name, and OK is refused until one is typed.
TEST_F(WebFormSchemaEditorTest, TheDefaultSchemasNameIsFixedAndANewSchemaNeedsOne)
{
    const ExpectedDialog defaults([&](WindowDriver& dialog) {
        const auto& name = dialog.Find<QLineEdit>("edtDisplayName");
        EXPECT_EQ(name.text(), "Default Schema");
        EXPECT_TRUE(name.isReadOnly());
        EXPECT_FALSE(name.isEnabled());
        dialog.Cancel();
    });
    EXPECT_FALSE(EditWebFormSchema(WebFormSchemaEditMode::SchemaOnly, ""));

    // The schema choice's last item creates a schema through the editor.
    Provide<RequestHost, ProgramRequestHost>();
    prompts.Expect("You have not specified a display name for this schema.");
    const ExpectedDialog created([&](WindowDriver& dialog) {
        EXPECT_EQ(TabTexts(dialog.Find<QTabWidget>("pgcWebForms")), QStringList{"Field Names"});
        EXPECT_EQ(dialog.Find<QLineEdit>("edtDisplayName").text(), "");
        dialog.Click("btnOK");
        EXPECT_TRUE(dialog.Window().isVisible());
        dialog.Type("edtDisplayName", "Shop orders");
        dialog.Click("btnOK");
    });
    // Item 1 is the last of the list here, the one that creates a schema. The editor opens during
    // this call, so its handler and the prompt have to be ready before it.
    const SchemaComboChoice choice = SchemaComboChange(SchemaComboItems(), 1, 0);
    // The lines below depend on a refilled list, so the test stops here without one. An item holds
    // the schema's name, from which the display name is looked up.
    ASSERT_TRUE(choice.Refilled);
    const QString name = choice.Items.value(choice.Index);
    EXPECT_EQ(TWebFormMapping::LookupSchemaDisplayName(name), "Shop orders");
    EXPECT_EQ(DrawSchemaComboItem(name).Text, "Shop orders");
}

// The first run stores two subjects; the second empties them, is refused at OK and is cancelled.
// The stored list must then still have both.
TEST_F(WebFormSchemaEditorTest, SubjectsAreEditedAndRequiredWhereTheyAreShown)
{
    const ExpectedDialog editor([&](WindowDriver& dialog) {
        const ExpectedDialog list([](WindowDriver& entries) {
            EXPECT_EQ(entries.Window().windowTitle(), "Edit Web Submission Subjects");
            // The entry starting with SENDER: is passed over for the example, which shows the
            // second entry as its subject.
            entries.Find<QPlainTextEdit>("memItems").setPlainText("SENDER:forms@example.org\nShop order");
            entries.Accept();
        });
        dialog.Click("btnEditSubjects");
        dialog.WaitFor([&] { return dialog.Find<QLineEdit>("edtExampleSubject").text() == "Shop order"; },
                       "the example's subject");
        dialog.Accept();
    });
    EXPECT_TRUE(EditWebFormSchema(WebFormSchemaEditMode::WithSubjects, ""));
    EXPECT_EQ(processing.WebFormSubjects, (QStringList{"SENDER:forms@example.org", "Shop order"}));

    prompts.Expect("You have not specified any subjects to allow QVN to identify your web form messages.");
    const ExpectedDialog emptied([&](WindowDriver& dialog) {
        const ExpectedDialog list([](WindowDriver& entries) {
            entries.Find<QPlainTextEdit>("memItems").clear();
            entries.Accept();
        });
        dialog.Click("btnEditSubjects");
        dialog.Click("btnOK");
        // The refusal leaves the user on the first tab, which in this mode is the page of
        // subjects.
        EXPECT_EQ(dialog.Find<QTabWidget>("pgcWebForms").currentIndex(), 0);
        dialog.Cancel();
    });
    EXPECT_FALSE(EditWebFormSchema(WebFormSchemaEditMode::WithSubjects, ""));
    EXPECT_EQ(processing.WebFormSubjects.size(), 2);
}

TEST_F(WebFormSchemaEditorTest, AFailingSaveAnswersFalse)
{
    // A folder where the list of field names goes: no user of any rights can write it.
    ASSERT_TRUE(QDir().mkpath(GetSettingsFolder() + "WebForms.ddt"));
    prompts.Expect("Error encountered writing your web form schema");
    const ExpectedDialog editor([](WindowDriver& dialog) { dialog.Accept(); });
    // The dialog is accepted, yet the answer is false: the result tells whether the schema was
    // stored, not which button was pressed.
    EXPECT_FALSE(EditWebFormSchema(WebFormSchemaEditMode::SchemaOnly, ""));
}

// Starting the wizard hands the unsaved edits to the shared mapping, as the wizard reads its
// labels there. Cancel in the editor must therefore load the stored schema again, or the rest of
// the program would go on with the edits.
TEST_F(WebFormSchemaEditorTest, CancelAfterCreatingAWebFormPutsTheSharedSchemaBack)
{
    // The file gives only a display name and no labels, so "E-mail" below is the built-in label.
    WriteFile(WebFormSchemaFolder() + "Shop.ini", "[Settings]\nDisplayName=Shop orders\n");
    QStringList wizardSaw;
    const ExpectedDialog editor([&](WindowDriver& dialog) {
        // This mode opens on the subjects page, and the grid cannot take the focus while its page
        // is hidden.
        dialog.Find<QTabWidget>("pgcWebForms").setCurrentWidget(Editor(dialog).tabFields);
        dialog.Type("edtDisplayName", "Renamed");
        // Still typing, the user starts the wizard by its key.
        EditLabel(dialog, int(WebFormField::Email), "Your address", false);
        const ExpectedDialog wizard([&](WindowDriver& shown) {
            // Copied while the wizard is open, because the mapping is put back before the checks
            // at the end run.
            wizardSaw = mapping.Fields;
            shown.Cancel();
        });
        dialog.Press(Qt::Key_W, Qt::AltModifier);
        // The list starts empty and is filled only by the wizard's handler, so this waits until
        // the wizard has been shown and cancelled.
        dialog.WaitFor([&] { return !wizardSaw.isEmpty(); }, "the wizard");
        EXPECT_EQ(mapping.GetDisplayName(), "Renamed");
        dialog.Cancel();
    });
    EXPECT_FALSE(EditWebFormSchema(WebFormSchemaEditMode::WithSubjects, "Shop"));
    // The wizard must see the label even though Return was not pressed, so the open cell's text
    // has to be taken over first.
    EXPECT_EQ(wizardSaw.value(1), "Your address");
    EXPECT_EQ(mapping.SchemaName(), "Shop");
    EXPECT_EQ(mapping.Fields.value(1), "E-mail");
    EXPECT_EQ(mapping.GetDisplayName(), "Shop orders");
    // The lines above read the mapping in memory; this one looks the name up by schema, to show
    // that "Renamed" was not stored either.
    EXPECT_EQ(TWebFormMapping::LookupSchemaDisplayName("Shop"), "Shop orders");
}
