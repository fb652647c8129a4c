#include "compose/personalization_dates.h"
#include "foundation/errors.h"
#include "members/member_values.h"
#include "store/database.h"
#include "store/table.h"
#include "tests/support/program_test.h"
#include "tests/ui/support/window_driver.h"
#include "ui/controls/string_grid.h"
#include "ui/exchange/edit_fields_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

/// A recipient table of the kind that a file gives: one field of each type, and one row.
class EditFieldsTest : public ProgramTest {
protected:
    enum Row { Id, Email, Count, Amount, Joined, Seen, Active, Notes, Picture, Rank };

    EditFieldsTest()
    {
        database.Open({.Folder = Path("list")});
        database.CreateTable({.FileName = "recipients.dat",
                              .Fields = {{"Index", FieldType::AutoInc},
                                         {"Email", FieldType::String, 80, false, "E-mail"},
                                         {"Count", FieldType::Integer},
                                         {"Amount", FieldType::Float},
                                         {"Joined", FieldType::Date},
                                         {"Seen", FieldType::DateTime},
                                         {"Active", FieldType::Boolean},
                                         {"Notes", FieldType::Memo},
                                         {"Picture", FieldType::Blob},
                                         {"Rank", FieldType::SmallInt}},
                              .Indexes = {{"", {"Index"}, true}}});
        table.Open();
        table.Append();
        table.FieldByName("Email").SetValue(Value("ann@example.org"));
        table.FieldByName("Count").SetValue(Value(7));
        table.FieldByName("Amount").SetValue(Value(2.5));
        table.FieldByName("Joined").SetValue(Value(DateTime(2024, 5, 1)));
        table.FieldByName("Seen").SetValue(Value(DateTime(2024, 5, 1, 14, 5, 9)));
        table.FieldByName("Active").SetValue(Value(true));
        table.FieldByName("Notes").SetValue(Value("First line"));
        table.FieldByName("Rank").SetValue(Value(3));
        table.Post();
    }

    /// Types into a value cell through the grid's own editor, as the user does.
    static void TypeInto(TdlgEditFieldsOfTable& dialog, int row, const QString& text)
    {
        TVtStringGrid& grid = *dialog.sgdFields;
        grid.setCurrentCell(row, 1);
        grid.editItem(grid.item(row, 1));
        // The editor of an earlier cell may still wait for its deletion.
        QLineEdit* editor = nullptr;
        for (QLineEdit* open : grid.viewport()->findChildren<QLineEdit*>())
            if (open->isVisible())
                editor = open;
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The grid takes the text from its editor on its next turn.
        WindowDriver(dialog).WaitFor([&] { return grid.Cell(1, row) == text; }, "the edited text in the grid");
    }
    static QString Shown(const TdlgEditFieldsOfTable& dialog, int row) { return dialog.sgdFields->Cell(1, row); }

    Database database;
    Table table{database, "recipients"};
};

TEST_F(EditFieldsTest, TheRecordShowsEachFieldByItsLabelAndTypeAndOnlyEditedRowsAreWritten)
{
    TdlgEditFieldsOfTable dialog;
    dialog.SetTable(table);
    dialog.setWindowTitle("Edit Recipient");
    dialog.SetHeading("Change the details of ann@example.org for this message:");
    dialog.SetNote("The file itself is not changed.");
    WindowDriver driver(dialog);
    const QString fixed = kValueCannotBeModified;
    const QStringList labels{"Index", "E-mail", "Count", "Amount",  "Joined",
                             "Seen",  "Active", "Notes", "Picture", "Rank"};
    const QStringList values{fixed,
                             "ann@example.org",
                             "7",
                             "2.5",
                             ShortDateText(DateTime(2024, 5, 1)),
                             DefaultDateTimeText(DateTime(2024, 5, 1, 14, 5, 9)),
                             fixed,
                             "First line",
                             fixed,
                             "3"};
    ASSERT_EQ(dialog.sgdFields->rowCount(), labels.size());
    for (int row = 0; row < labels.size(); ++row) {
        EXPECT_EQ(dialog.sgdFields->Cell(0, row), labels[row]);
        EXPECT_EQ(Shown(dialog, row), values[row]) << labels[row];
        EXPECT_FALSE(dialog.sgdFields->item(row, 0)->flags() & Qt::ItemIsEditable);
    }
    const QString screenshots = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
    SaveScreenshot(dialog, (screenshots.isEmpty() ? Path() : screenshots + '/') + "edit-fields-dialog.png");

    TypeInto(dialog, Email, "bob@example.org");
    TypeInto(dialog, Seen, DefaultDateTimeText(DateTime(2025, 1, 2, 8, 30, 0)));
    TypeInto(dialog, Active, "False");
    TypeInto(dialog, Rank, "");
    // A change that the table makes behind the dialog stays, since its row was not edited.
    database.Execute("UPDATE recipients SET \"Count\" = 8");
    table.Refresh();
    EXPECT_EQ(dialog.ChangedRows(), QString(",%1,%2,%3,%4").arg(Email).arg(Seen).arg(Active).arg(Rank));
    driver.Accept();

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ChangedRows(), "");
    EXPECT_EQ(table.FieldByName("Email").AsString(), "bob@example.org");
    EXPECT_EQ(table.FieldByName("Seen").AsDateTime(), DateTime(2025, 1, 2, 8, 30, 0)) << "date and time both stored";
    EXPECT_TRUE(table.FieldByName("Active").AsBoolean()) << "a flag is never written from text";
    EXPECT_TRUE(table.FieldByName("Rank").IsNull());
    EXPECT_EQ(table.FieldByName("Count").AsInteger(), 8);
    EXPECT_EQ(table.FieldByName("Amount").AsFloat(), 2.5);
}

TEST_F(EditFieldsTest, ChangedRowsHoldEachRowOnceAndCannotBeUnmarked)
{
    TdlgEditFieldsOfTable dialog;
    dialog.SetTable(table);
    dialog.SetRowChanged(11, true);
    EXPECT_FALSE(dialog.IsRowChanged(1)) << "row 11 is not row 1";
    dialog.SetRowChanged(1, true);
    dialog.SetRowChanged(11, true);
    dialog.SetRowChanged(1, true);
    EXPECT_EQ(dialog.ChangedRows(), ",11,1");
    EXPECT_TRUE(dialog.IsRowChanged(1));
    EXPECT_TRUE(dialog.IsRowChanged(11));
    EXPECT_FALSE(dialog.IsRowChanged(0));
    try {
        dialog.SetRowChanged(1, false);
        FAIL() << "a row was unmarked";
    } catch (const EError& error) {
        EXPECT_EQ(error.Message(), "Cannot unset change status");
    }
    EXPECT_TRUE(dialog.IsRowChanged(1));
}

TEST_F(EditFieldsTest, AValueThatDoesNotConvertKeepsTheDialogTheTextsAndTheRecord)
{
    const struct {
        int row;
        const char* typed;
        const char* error;
    } cases[] = {{Joined, "31.31.2024", "'31.31.2024' is not a valid date"},
                 {Count, "seven", "'seven' is not a valid integer value"},
                 {Amount, "2.5x", "'2.5x' is not a valid floating point value"},
                 {Rank, "40000", "40000 is not a valid value for field 'Rank'"}};
    for (const auto& [row, typed, error] : cases) {
        TdlgEditFieldsOfTable dialog;
        dialog.SetTable(table);
        WindowDriver driver(dialog);
        TypeInto(dialog, Email, "bob@example.org");
        TypeInto(dialog, row, typed);
        prompts.Expect(QString("An error was encountered saving your changes: ") + error);
        driver.Accept();

        EXPECT_TRUE(dialog.isVisible()) << typed;
        EXPECT_EQ(Shown(dialog, Email), "bob@example.org");
        EXPECT_EQ(Shown(dialog, row), typed);
        EXPECT_TRUE(dialog.IsRowChanged(row));
        EXPECT_EQ(table.State(), CursorState::Browse) << "the record is not left half written";
        table.Refresh();
        EXPECT_EQ(table.FieldByName("Email").AsString(), "ann@example.org") << typed;

        // Corrected, the same dialog saves.
        TypeInto(dialog, row, "");
        driver.Accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << typed;
        EXPECT_EQ(table.FieldByName("Email").AsString(), "bob@example.org");
        table.Edit();
        table.FieldByName("Email").SetValue(Value("ann@example.org"));
        table.Post();
    }
}

TEST_F(EditFieldsTest, CancelWritesNothing)
{
    TdlgEditFieldsOfTable dialog;
    dialog.SetTable(table);
    WindowDriver driver(dialog);
    TypeInto(dialog, Email, "bob@example.org");
    driver.Cancel();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    table.Refresh();
    EXPECT_EQ(table.FieldByName("Email").AsString(), "ann@example.org");
}

}  // namespace
