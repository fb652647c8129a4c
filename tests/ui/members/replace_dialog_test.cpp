/*
 * Runs ReplaceInSelection against real member rows and checks what the dialog writes to the
 * database and to the settings file. A test adds members, sets up a handler that fills in and
 * closes the window, starts the command, and reads a whole column back. The choices of an accepted
 * dialog are also looked up in the ini file and then in a second dialog. The fixture's constructor
 * first provides the services, the member host and the command windows.
 */
#include "app/member_host.h"
#include "compose/compose_services.h"
#include "database/current_member.h"
#include "database/member_field_catalogue.h"
#include "database/tables.h"
#include "foundation/ini_values.h"
#include "foundation/settings_folder.h"
#include "platform/program_state.h"
#include "tests/support/list_test.h"
#include "tests/ui/support/window_driver.h"
#include "ui/controls/date_time_picker.h"
#include "ui/controls/spin_edit.h"
#include "ui/main/member_action_handlers.h"
#include "ui/members/member_command_windows.h"
#include "ui/members/replace_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class ReplaceDialogTest : public ListTest {
protected:
    ReplaceDialogTest()
    {
        ConnectComposeServices();
        Provide<MemberHost, ProgramMemberHost>();
        ProvideMemberCommandWindows();
    }

    // The address goes in through SetCurrentMemberEmail, which works on the current record, so it
    // has to come between Append and Post. The number of the new row is read only after Post.
    int AddMember(const QString& email, const QString& city, const QString& country)
    {
        dm.tblMain.Append();
        SetCurrentMemberEmail(MakeSmtpAddress(email), false);
        dm.tblMain.Set(Member::City, city);
        dm.tblMain.Set(Member::Country, country);
        dm.tblMain.Post();
        return static_cast<int>(dm.tblMain.LastInsertId());
    }

    // Walks the whole table, so the cursor ends behind the last row. The values come in table
    // order, and the tests list them in the order the members were added.
    QStringList Column(const char* field)
    {
        QStringList values;
        dm.tblMain.First();
        for (; !dm.tblMain.Eof(); dm.tblMain.Next())
            values << dm.tblMain.FieldByName(field).AsString();
        return values;
    }

    /// Chooses the field by its name in a field list.
    static void ChooseField(WindowDriver& box, const QString& combo, const QString& field)
    {
        // The list shows display names, so each one is turned back into its field name for the
        // comparison. If none matches, the failure is recorded but the test goes on with the field
        // chosen before.
        auto& list = box.Find<QComboBox>(combo);
        for (int i = 0; i < list.count(); ++i)
            if (DisplayNameToFieldName(list.itemText(i)) == field)
                return box.Pick(combo, list.itemText(i));
        ADD_FAILURE() << "no field " << field.toStdString() << " in " << combo.toStdString();
    }

    QString Screenshot(const QString& name) const
    {
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + '/' + name;
    }
};

}  // namespace

TEST_F(ReplaceDialogTest, UpdatingAFieldOfAllMembersCanKeepTheCurrentValue)
{
    AddMember("ann@example.org", "Portland", "USA");
    AddMember("bob@example.org", "Salem", "USA");
    AddMember("cy@example.org", "Bend", "USA");
    const ExpectedDialog dialog([&](WindowDriver& box) {
        EXPECT_EQ(box.Find<QComboBox>("cmbSelection").currentText(), "All Members");
        // With the whole list as target the selection is fixed, so its box is shown but cannot be
        // changed.
        EXPECT_FALSE(box.Find<QComboBox>("cmbSelection").isEnabled());
        EXPECT_EQ(box.Find<QLabel>("lblHeading").text(), "Update field of all 3 mailing list members");
        EXPECT_TRUE(box.Find<QWidget>("pnlUpdateField").isVisible());
        EXPECT_FALSE(box.Find<QWidget>("pnlReplaceText").isVisible());
        ChooseField(box, "cmbSetFieldField", "City");
        // The placeholder stands for each member's own old value, so "Salem" becomes "Salem,
        // Oregon" while "Bend" becomes "Bend, Oregon".
        box.Type("edtSetFieldValueString", "%CURRENT%, Oregon");
        SaveScreenshot(box.Window(), Screenshot("replace-update-field.png"));
        box.Accept();
    });
    ReplaceInSelection(0, 0);
    // The outer parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(Column("City"), (QStringList{"Portland, Oregon", "Salem, Oregon", "Bend, Oregon"}));
}

TEST_F(ReplaceDialogTest, ReplacingTextMindsCaseAndTheWholeFieldOnlyWhenAsked)
{
    AddMember("ann@example.org", "", "usa");
    AddMember("bob@example.org", "", "Usa");
    AddMember("cy@example.org", "", "Greater usa area");
    // With the whole field and any case, "usa" and "Usa" change but "Greater usa area" is no full
    // match. With matching case inside the field, "Usa" stays and the longer text changes. With
    // neither asked for, all three change.
    const struct {
        bool matchCase;
        bool wholeField;
        QStringList countries;
    } cases[] = {{false, true, {"USA", "USA", "Greater usa area"}},
                 {true, false, {"USA", "Usa", "Greater USA area"}},
                 {false, false, {"USA", "USA", "Greater USA area"}}};
    for (const auto& [matchCase, wholeField, countries] : cases) {
        // Each round changes the countries, so they are set back first. Subtracting the lowest
        // index gives 0, 1 and 2 for the three members, whatever number the first one got.
        dm.DBQV.Execute("UPDATE qvn_main SET \"Country\" = CASE \"Index\" - (SELECT MIN(\"Index\") FROM qvn_main) "
                        "WHEN 0 THEN 'usa' WHEN 1 THEN 'Usa' ELSE 'Greater usa area' END");
        // The SQL statement goes past tblMain, which has to read the rows again before the command
        // and Column use it.
        dm.tblMain.Refresh();
        // The two bindings get captures of their own, because structured bindings are not ordinary
        // variables and some compilers do not let a lambda capture them directly.
        const ExpectedDialog dialog([&, matchCase = matchCase, wholeField = wholeField](WindowDriver& box) {
            box.Pick("cmbAction", "Replace Text");
            box.Type("edtFindValueString", "usa");
            ChooseField(box, "cmbReplaceTextInField", "Country");
            box.Type("edtNewValueString", "USA");
            // Both boxes are set in every round, so nothing depends on the state in which the
            // dialog opens.
            box.Tick("chkMatchCase", matchCase);
            box.Tick("chkMatchEntireField", wholeField);
            if (!matchCase && wholeField)
                SaveScreenshot(box.Window(), Screenshot("replace-text.png"));
            box.Accept();
        });
        ReplaceInSelection(2, 0);
        EXPECT_EQ(Column("Country"), countries) << matchCase << wholeField;
    }
}

TEST_F(ReplaceDialogTest, TheEditorsFollowTheFieldAndTheChoicesComeBack)
{
    AddMember("ann@example.org", "Portland", "USA");
    // Answering No to the first question returns to the dialog, and the missing search text stops
    // the second attempt. Only the third Accept closes the window.
    prompts.Expect("You have not specified your new text.", Answer::No);
    prompts.Expect("You have not specified the text to find");
    const ExpectedDialog dialog([&](WindowDriver& box) {
        // Each field needs another kind of editor: a date, a number, a list and free text.
        // Comments stands last on purpose for the steps below, which use the text editor and the
        // append box.
        const struct {
            const char* field;
            const char* editor;
        } kinds[] = {{"Birthday", "dtpSetFieldValueDate"},
                     {"BounceCount", "spnSetFieldValueInteger"},
                     {"SendRights", "cmbSetFieldValueList"},
                     {"Comments", "edtSetFieldValueString"}};
        for (const auto& [field, editor] : kinds) {
            ChooseField(box, "cmbSetFieldField", field);
            EXPECT_TRUE(box.Find<QWidget>(editor).isVisible()) << field;
        }
        EXPECT_TRUE(box.Find<QCheckBox>("chkAppendData").isEnabled());
        box.Tick("chkAppendData", false);
        box.Type("edtSetFieldValueString", "");
        box.Accept();
        EXPECT_TRUE(box.Window().isVisible());
        box.Tick("chkOnlyIf");
        ChooseField(box, "cmbOnlyIfField", "City");
        box.Pick("cmbAction", "Replace Text");
        ChooseField(box, "cmbReplaceTextInField", "City");
        // The new text is now given but the text to find is still empty, so this Accept must fail
        // on the second message.
        box.Type("edtNewValueString", "Tualatin");
        box.Accept();
        EXPECT_TRUE(box.Window().isVisible());
        box.Type("edtFindValueString", "Portland");
        box.Pick("cmbOnlyIfEvaluator", "*=");
        // The condition looks at City too; "Portland" has to pass it for the replacement to
        // happen.
        box.Type("edtOnlyIfValueString", "Port");
        SaveScreenshot(box.Window(), Screenshot("replace-only-if.png"));
        box.Accept();
    });
    ReplaceInSelection(0, 1);
    EXPECT_EQ(Column("City"), QStringList{"Tualatin"});

    // The file is read afresh, so these checks see what was stored on disk. The defaults -1 and
    // false differ from the expected values, so a missing key fails the test.
    const IniFile ini(GetSettingsIniFileName());
    EXPECT_EQ(IniReadInt(ini, "Replace_Defaults", "ReplaceType", -1), 1);
    EXPECT_EQ(ini.ReadString("Replace_Defaults", "ExistingValue"), "Portland");
    EXPECT_EQ(ini.ReadString("Replace_Defaults", "NewValue"), "Tualatin");
    EXPECT_EQ(ini.ReadString("Replace_Defaults", "FilterValue"), "Port");
    EXPECT_TRUE(IniReadBool(ini, "Replace_Defaults", "Filtered", false));

    // The command that leaves the mode open finds the last choices again, and Cancel changes nothing.
    const ExpectedDialog again([&](WindowDriver& box) {
        EXPECT_EQ(box.Find<QComboBox>("cmbAction").currentText(), "Replace Text");
        EXPECT_EQ(DisplayNameToFieldName(box.Find<QComboBox>("cmbReplaceTextInField").currentText()), "City");
        EXPECT_EQ(box.Find<QLineEdit>("edtFindValueString").text(), "Portland");
        EXPECT_EQ(box.Find<QLineEdit>("edtNewValueString").text(), "Tualatin");
        EXPECT_TRUE(box.Find<QCheckBox>("chkOnlyIf").isChecked());
        EXPECT_EQ(box.Find<QLineEdit>("edtOnlyIfValueString").text(), "Port");
        // The heading keeps its wording for text replacement and also for a single member.
        EXPECT_EQ(box.Find<QLabel>("lblHeading").text(), "Update field of all 1 mailing list members");
        box.Cancel();
    });
    ReplaceInSelection(2, 1);
    EXPECT_EQ(Column("City"), QStringList{"Tualatin"});
}
