/*
 * Runs scripted sessions of the custom field list and edit dialogs on two prepared fields.
 * Afterwards it checks the fields, the grid that the caller passed in and the host's counter of
 * field changes. An ExpectedDialog holds the script for a window and is created before the call or
 * click that opens it, so the edit script is nested in the list script. Messages are announced
 * through prompts beforehand. The parser of list entries is tested at the end without fixture or
 * window.
 */
#include "database/tables.h"
#include "members/custom_fields.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"
#include "tests/support/test_member_host.h"
#include "tests/ui/support/window_driver.h"
#include "ui/controls/string_grid.h"
#include "ui/members/custom_field_dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

namespace {

// With the variable unset and a temporary directory of /tmp, "custom-field-list.png" becomes
// "/tmp/custom-field-list.png". The directory is not created here.
QString Screenshot(const QString& name)
{
    return qEnvironmentVariable("QUORVANE_SCREENSHOTS", QDir::tempPath()) + '/' + name;
}

class CustomFieldDialogsTest : public ListTest {
protected:
    CustomFieldDialogsTest()
    {
        UseListHosts();
        dm.DatabaseOpen = true;
        CreateCustomField("Birthday", CustomFieldType::Date, "The member's birthday");
        CreateCustomField("Shoe Size", CustomFieldType::Number, {});
        grid.setColumnCount(2);
        grid.setRowCount(2);
        grid.SetCell(0, 0, "Birthday");
        grid.SetCell(0, 1, "Shoe Size");
        // Cells are addressed column first: this is the value beside "Shoe Size", in row 1.
        // "Birthday" gets no value.
        grid.SetCell(1, 1, "44");
        // Zeroed last, so that creating the two fields above cannot count towards what a test
        // expects of the dialog.
        TestMemberHost::Use().CustomFieldChanges = 0;
    }

    static QStringList Items(WindowDriver& window)
    {
        QStringList items;
        const auto& list = window.Find<QListWidget>("lbxCustomFieldList");
        for (int i = 0; i < list.count(); ++i)
            items << list.item(i)->text();
        return items;
    }

    // value(0) gives null when no item has the name, so a wrong name leaves no item current
    // instead of reading past the end of an empty result.
    static void Select(WindowDriver& window, const QString& name)
    {
        auto& list = window.Find<QListWidget>("lbxCustomFieldList");
        list.setCurrentItem(list.findItems(name, Qt::MatchExactly).value(0));
    }

    QStringList GridNames() const
    {
        QStringList names;
        for (int row = 0; row < grid.rowCount(); ++row)
            names << grid.Cell(0, row);
        return names;
    }

    // Column 0 holds the field names and column 1 the member's values. The dialog edits this grid
    // through the pointer it is given.
    TVtStringGrid grid;
};

TEST_F(CustomFieldDialogsTest, AddingAndRenamingKeepTheGridInStep)
{
    const ExpectedDialog list([&](WindowDriver& window) {
        EXPECT_EQ(Items(window), QStringList({"Birthday", "Shoe Size"}));
        SaveScreenshot(window.Window(), Screenshot("custom-field-list.png"));
        {
            // The inner block limits this script to the one edit window. It must exist before the
            // click on btnAdd, and the list is read again after the block.
            const ExpectedDialog create([](WindowDriver& edit) {
                EXPECT_EQ(edit.Window().windowTitle(), "Create Custom Field");
                edit.Type("edtFieldName", "Favourite Colour");
                edit.Find<QPlainTextEdit>("memDescription").setPlainText("As the member told us");
                SaveScreenshot(edit.Window(), Screenshot("custom-field-edit.png"));
                edit.Accept();
            });
            window.Click("btnAdd");
        }
        EXPECT_EQ(Items(window), QStringList({"Birthday", "Favourite Colour", "Shoe Size"}));
        Select(window, "Shoe Size");
        {
            const ExpectedDialog rename([](WindowDriver& edit) {
                EXPECT_EQ(edit.Window().windowTitle(), "Edit Custom Field");
                EXPECT_EQ(edit.Find<QLineEdit>("edtFieldName").text(), "Shoe Size");
                EXPECT_EQ(edit.Find<QComboBox>("cmbFieldType").currentText(), "Number");
                edit.Type("edtFieldName", "Size");
                edit.Accept();
            });
            window.Click("btnEdit");
        }
        EXPECT_EQ(Items(window), QStringList({"Birthday", "Favourite Colour", "Size"}));
        window.Click("btnOK");
    });
    EXPECT_TRUE(ShowCustomFieldListDialog(&grid));
    // The list shows the names alphabetically, but the grid keeps its row order: "Size" stays in
    // row 1 where "Shoe Size" was, and the new field goes to the end.
    EXPECT_EQ(GridNames(), QStringList({"Birthday", "Size", "Favourite Colour"}));
    // The value stays beside its renamed field.
    EXPECT_EQ(grid.Cell(1, 1), "44");
    // One addition and one rename in the same session still count as a single change.
    EXPECT_EQ(TestMemberHost::Use().CustomFieldChanges, 1) << "the search fields are built again";
    // The field was created as a Number, and the new name must still lead to that type.
    EXPECT_EQ(GetCustomFieldType("Size"), 5);
}

TEST_F(CustomFieldDialogsTest, NamesThatAreTakenOrEmptyAreRefused)
{
    // In the order the script causes them: OK with an empty name, then "Email", "BIRTHDAY" and
    // "Shoe Size".
    prompts.Expect("You have not specified a field name");
    prompts.Expect("The field \"Email\" is the same as an existing member field.");
    prompts.Expect("The field \"BIRTHDAY\" is the same as an existing member field.");
    prompts.Expect("The field \"Shoe Size\" is the same as an existing member field.");
    const ExpectedDialog list([](WindowDriver& window) {
        {
            const ExpectedDialog create([](WindowDriver& edit) {
                // A refused OK leaves the edit window open, which is why the script can go on
                // typing and has to end with Cancel.
                edit.Accept();
                edit.Type("edtFieldName", "Email");
                edit.Accept();
                edit.Cancel();
            });
            window.Click("btnAdd");
        }
        Select(window, "Birthday");
        {
            const ExpectedDialog rename([](WindowDriver& edit) {
                // Only the letter case differs: the field itself has that name.
                edit.Type("edtFieldName", "BIRTHDAY");
                edit.Accept();
                edit.Type("edtFieldName", "Shoe Size");
                edit.Accept();
                edit.Cancel();
            });
            window.Click("btnEdit");
        }
        window.Click("btnOK");
    });
    // Cancelled edits change nothing.
    EXPECT_FALSE(ShowCustomFieldListDialog(&grid));
    // Closing the list with OK is not enough to report a change; some edit must have gone through.
    EXPECT_EQ(TestMemberHost::Use().CustomFieldChanges, 0);
    EXPECT_EQ(GridNames(), QStringList({"Birthday", "Shoe Size"}));
}

TEST_F(CustomFieldDialogsTest, RemovingTheLastFieldLeavesAnEmptyList)
{
    prompts.Expect("Are you sure you want to delete the field, Birthday, from all of your members?", Answer::Yes);
    prompts.Expect("Are you sure you want to delete the field, Shoe Size, from all of your members?", Answer::Yes);
    const ExpectedDialog list([](WindowDriver& window) {
        // Nothing is selected first: the dialog opens with "Birthday" current, and after its
        // removal "Shoe Size" is current, as the two questions show.
        window.Click("btnRemove");
        window.Click("btnRemove");
        const auto& box = window.Find<QListWidget>("lbxCustomFieldList");
        EXPECT_EQ(box.count(), 0);
        EXPECT_EQ(box.currentItem(), nullptr);
        window.Click("btnOK");
    });
    EXPECT_TRUE(ShowCustomFieldListDialog(&grid));
    // The grid does not shrink to zero rows. One blank row remains when no field is left.
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.Cell(0, 0), "");
    EXPECT_FALSE(CustomFieldExists("Birthday"));
}

// The first two "~" separate the parts and the rest belongs to the name, so "3~0~A~B" gives 3, 0
// and "A~B". A number that is missing or unreadable becomes -1, as in "x~~", where neither the ID
// nor the type can be read.
TEST(CustomFieldListEntry, SplitsIdTypeAndName)
{
    const struct {
        const char* item;
        int id;
        int type;
        const char* name;
    } cases[] = {
        {"12~10~Birthday", 12, 10, "Birthday"}, {"x~~", -1, -1, ""}, {"3~0~A~B", 3, 0, "A~B"}, {"", -1, -1, ""}};
    for (const auto& c : cases) {
        const TCustomFieldListEntry entry = TdlgCustomFieldList::ParseEntry(c.item);
        EXPECT_EQ(entry.ID, c.id) << c.item;
        EXPECT_EQ(entry.Type, c.type) << c.item;
        EXPECT_EQ(entry.Name, c.name) << c.item;
    }
}

}  // namespace
