/*
 * Checks how table and cell properties travel between a TablePropertiesEdit, the dialog's controls
 * and the saved defaults. Save writes defaults before a dialog reads them, Saved reads them back
 * after OK, and the scripts work on the dialog while PromptForTableProperties runs. The flags
 * NewTable and InCell tell it whether to start from the defaults and whether the cell page takes
 * part. The last test goes the whole way round, from a document's source through the dialog and
 * back.
 */
#include "foundation/ini_file.h"
#include "foundation/settings_folder.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/spin_edit.h"
#include "ui/editor/table_properties_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>

class TablePropertiesDialogTest : public ProgramTest {
protected:
    QString Screenshot(const QString& name) const
    {
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + '/' + name;
    }

    static QString Saved(const char* key)
    {
        // A key that is missing reads as "(none)", which keeps it apart from one saved with an
        // empty value.
        return IniFile(GetSettingsIniFileName()).ReadString("HTML_Table_Defaults", key, "(none)");
    }

    static void Save(const QList<QPair<const char*, QString>>& values)
    {
        IniFile ini(GetSettingsIniFileName());
        for (const auto& [key, value] : values)
            ini.WriteString("HTML_Table_Defaults", key, value);
        // Comes after the last value, so that the whole set is in the file before a dialog or
        // Saved opens it.
        ini.UpdateFile();
    }
};

TEST_F(TablePropertiesDialogTest, ANewTableStartsFromTheDefaultsAndKeepsTheChoices)
{
    TablePropertiesEdit edit;
    const ExpectedDialog dialog([this](WindowDriver& window) {
        // The cast is not checked at run time: it relies on PromptForTableProperties opening this
        // very dialog for the script.
        auto& tables = static_cast<TdlgTableProperties&>(window.Window());
        EXPECT_TRUE(tables.IsCellPageVisible());
        EXPECT_EQ(tables.spnColumns->value(), 3);
        EXPECT_EQ(tables.spnRows->value(), 2);
        EXPECT_FALSE(tables.cmbTableWidthUnit->isEnabled()) << "no width, no unit";
        window.Type("spnColumns", "4");
        window.Type("spnTableWidth", "80");
        EXPECT_TRUE(tables.cmbTableWidthUnit->isEnabled());
        window.Pick("cmbTableAlignment", "Center");
        window.Type("edtCaption", "Prices");
        // The capitals are deliberate for the test's purpose: a web address is known whatever the
        // case of its scheme, is not looked for on the disk, and comes back as typed.
        window.Type("edtTableBackground", "HTTPS://example.org/paper.png");
        window.SaveScreenshot(Screenshot("table_properties.png"));

        tables.pgcProperties->setCurrentIndex(1);
        window.Pick("cmbCellVertAlignment", "Bottom");
        window.Type("spnCellWidth", "120");
        window.Pick("cmbCellWidthUnit", "Pixels");
        window.Tick("chkWrapText", false);
        window.SaveScreenshot(Screenshot("table_properties_cell.png"));
        window.Click("btnOK");
    });
    ASSERT_TRUE(PromptForTableProperties(nullptr, edit));

    EXPECT_EQ(edit.Table.Columns, 4);
    EXPECT_EQ(edit.Table.Rows, 2);
    EXPECT_EQ(edit.Table.Caption, "Prices");
    // The unit travels inside the width. 80 with the unit left at Percent gives "80%", while the
    // cell's 120 in Pixels gives a bare "120".
    EXPECT_EQ(edit.Table.Width, "80%");
    // Border and spacing were not touched in the script, yet a new table gets the dialog's
    // starting values for them.
    EXPECT_EQ(edit.Table.Border, 1);
    EXPECT_EQ(edit.Table.CellSpacing, 1);
    EXPECT_EQ(edit.Table.Align, "center");
    EXPECT_EQ(edit.Table.Background, "HTTPS://example.org/paper.png");
    // An invalid colour means that none was chosen.
    EXPECT_FALSE(edit.Table.BackColor.isValid());
    ASSERT_TRUE(edit.CellEdited);
    EXPECT_EQ(edit.Cell.VAlign, "bottom");
    EXPECT_EQ(edit.Cell.Width, "120");
    // The box and the attribute are opposites: wrapping switched off sets NoWrap.
    EXPECT_TRUE(edit.Cell.NoWrap);

    // The next new table starts with these choices.
    EXPECT_EQ(Saved("ColumnCount"), "4");
    // Alignments are saved as numbers, not as the words shown: Center is stored as 2, and Bottom
    // on the cell page as 3. A change in that numbering would make saved defaults mean something
    // else.
    EXPECT_EQ(Saved("TableAlignment"), "2");
    EXPECT_EQ(Saved("CellVertAlignment"), "3");
    EXPECT_EQ(Saved("CellWrapText"), "False");
    // This dialog is not handed the edit, so what it shows after loading can come only from the
    // saved defaults.
    TdlgTableProperties next(nullptr);
    next.LoadTableDefaults();
    EXPECT_EQ(next.spnColumns->value(), 4);
    EXPECT_EQ(next.cmbCellWidthUnit->currentText(), "Pixels");
    EXPECT_FALSE(next.chkWrapText->isChecked());
}

TEST_F(TablePropertiesDialogTest, AnExistingTableIsReadBackAndWhatWasLeftStaysAsItWas)
{
    // These defaults differ from the table's 400 and the cell's 50%, so a default that slipped
    // into an existing table would show up.
    Save({{"CellWidth", "77"}, {"TableWidth", "10"}});
    TablePropertiesEdit edit{.NewTable = false, .InCell = true};
    // A value of -1 marks an attribute the table does not have; here that is true of the border
    // and the cell spacing.
    edit.Table = {.Rows = 5,
                  .Columns = 2,
                  .Width = "400",
                  .Border = -1,
                  .CellPadding = 4,
                  .CellSpacing = -1,
                  .Align = "right",
                  .BackColor = QColor("#ffeecc"),
                  .Caption = "Opening hours"};
    edit.Cell = {.Width = "50%", .Align = "center", .VAlign = "top", .NoWrap = true};
    const ExpectedDialog dialog([](WindowDriver& window) {
        auto& tables = static_cast<TdlgTableProperties&>(window.Window());
        EXPECT_EQ(tables.spnRows->value(), 5);
        EXPECT_EQ(tables.edtCaption->text(), "Opening hours");
        // The width "400" is split into the number and the unit: no percent sign means Pixels,
        // while the cell's "50%" below gives 50 and Percent.
        EXPECT_EQ(tables.spnTableWidth->value(), 400);
        EXPECT_EQ(tables.cmbTableWidthUnit->currentText(), "Pixels");
        EXPECT_EQ(tables.cmbTableAlignment->currentText(), "Right");
        EXPECT_EQ(tables.btnTableBackgroundColor->Color(), QColor("#ffeecc"));
        EXPECT_EQ(tables.spnCellWidth->value(), 50);
        EXPECT_EQ(tables.cmbCellWidthUnit->currentText(), "Percent");
        EXPECT_EQ(tables.cmbCellVertAlignment->currentText(), "Top");
        EXPECT_FALSE(tables.chkWrapText->isChecked());
        // Only the padding and the table width are changed. Whatever else is checked after OK must
        // come back exactly as it went in.
        window.Type("spnCellPadding", "6");
        window.Type("spnTableWidth", "500");
        window.Click("btnOK");
    });
    ASSERT_TRUE(PromptForTableProperties(nullptr, edit));

    EXPECT_EQ(edit.Table.Rows, 5);
    // The unit was still Pixels, so the new number comes back without a sign.
    EXPECT_EQ(edit.Table.Width, "500");
    EXPECT_EQ(edit.Table.CellPadding, 6);
    EXPECT_EQ(edit.Table.Border, -1) << "a border the table did not have stays unset";
    EXPECT_EQ(edit.Table.CellSpacing, -1);
    EXPECT_EQ(edit.Table.Align, "right");
    EXPECT_EQ(edit.Cell.Width, "50%");
    EXPECT_EQ(edit.Cell.Align, "center");
    EXPECT_TRUE(edit.Cell.NoWrap);
    // Editing a table keeps the table defaults only; the saved cell defaults stay.
    EXPECT_EQ(Saved("TableWidth"), "500");
    EXPECT_EQ(Saved("CellWidth"), "77");

    // Outside a cell there is no cell page and no cell to apply.
    TablePropertiesEdit outside{.NewTable = false, .InCell = false};
    outside.Table.Rows = 1;
    outside.Table.Columns = 1;
    const ExpectedDialog table([](WindowDriver& window) {
        EXPECT_FALSE(static_cast<TdlgTableProperties&>(window.Window()).IsCellPageVisible());
        window.Click("btnOK");
    });
    ASSERT_TRUE(PromptForTableProperties(nullptr, outside));
    EXPECT_FALSE(outside.CellEdited);
}

TEST_F(TablePropertiesDialogTest, ABackgroundMustBeOnTheWebOrOnTheDisk)
{
    const QString paper = WriteFile("paper.png", "png");
    // The first picture is not written to the disk, the second is. The defaults may name a file
    // that has since gone, and loading then leaves the field empty.
    Save({{"TableBackground", Path("gone.png")}, {"CellBackground", paper}});
    TdlgTableProperties dialog(nullptr);
    dialog.ShowCellPage(true);
    dialog.LoadTableDefaults();
    EXPECT_EQ(dialog.edtTableBackground->text(), "") << "a saved picture that is gone";
    EXPECT_EQ(dialog.edtCellBackground->text(), paper);
    WindowDriver window(dialog);

    window.Type("edtTableBackground", Path("missing.png"));
    prompts.Expect("The image you have specified for your table background cannot be located");
    window.Click("btnOK");
    EXPECT_TRUE(dialog.isVisible());

    // The table's background is put right first, because OK would otherwise stop at its message
    // and not get to the cell's.
    window.Type("edtTableBackground", paper);
    dialog.pgcProperties->setCurrentIndex(1);
    // The file exists in the test's folder, but a bare name is not looked up there, so the full
    // path is needed.
    window.Type("edtCellBackground", "paper.png");
    prompts.Expect("The image you have specified for your cell background cannot be located");
    window.Click("btnOK");
    EXPECT_TRUE(dialog.isVisible());

    prompts.ExpectChoice("Insert Image", paper);
    window.Click("btnSelectCellBackground");
    EXPECT_EQ(dialog.edtCellBackground->text(), paper);
    window.Click("btnOK");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(TablePropertiesDialogTest, TheTableAtTheCaretGoesBackAsItWasUnlessChanged)
{
    HtmlControl control;
    control.resize(600, 400);
    control.show();
    // The first cell has no attributes and the second has four, so values written to the wrong
    // cell would change the source. The table has no border and no spacing, which must not be
    // added either.
    const QString html = "<html><head></head><body><table width=\"60%\" cellpadding=\"3\" bgcolor=\"#ffeecc\">"
                         "<caption>Hours</caption><tbody><tr><td>Mon</td><td width=\"120\" valign=\"top\" nowrap=\"\" "
                         "bordercolor=\"#ff0000\">9 to 5</td></tr></tbody></table></body></html>";
    QSignalSpy ready(&control, &HtmlControl::DocumentReady);
    control.LoadHtml(html);
    ASSERT_TRUE(control.WaitForMirror());
    // The signal may already have come during the wait above. Waiting without looking at the count
    // would then wait for a second one that does not come.
    ASSERT_TRUE(ready.count() == 1 || ready.wait(10000));
    // Hours and Mon are 8 characters; with one break after each, the last cell's text begins at
    // 10, so 12 falls inside it.
    control.SetCaretPosition(12);  // in "9 to 5"
    ASSERT_TRUE(control.WaitForMirror());
    ASSERT_TRUE(control.Selection().InTable);

    TablePropertiesEdit edit{.NewTable = false, .InCell = true};
    // Both are read at the same caret position, so the cell belongs to the table.
    edit.Table = control.TableAtCaret();
    edit.Cell = control.CellAtCaret();
    const ExpectedDialog unchanged([](WindowDriver& window) {
        auto& tables = static_cast<TdlgTableProperties&>(window.Window());
        EXPECT_EQ(tables.spnTableWidth->value(), 60);
        EXPECT_EQ(tables.cmbTableWidthUnit->currentText(), "Percent");
        EXPECT_EQ(tables.spnCellPadding->value(), 3);
        EXPECT_EQ(tables.edtCaption->text(), "Hours");
        EXPECT_EQ(tables.spnCellWidth->value(), 120);
        EXPECT_EQ(tables.cmbCellVertAlignment->currentText(), "Top");
        EXPECT_EQ(tables.btnCellBorderColor->Color(), QColor("#ff0000"));
        EXPECT_FALSE(tables.chkWrapText->isChecked());
        window.Click("btnOK");
    });
    ASSERT_TRUE(PromptForTableProperties(nullptr, edit));
    // The cell first: writing the table puts the caret into its first cell.
    control.SetCellAttributes(edit.Cell);
    control.SetTableAttributes(edit.Table);
    ASSERT_TRUE(control.WaitForMirror());
    // The whole source is compared, so one added, lost or rewritten attribute is enough to fail.
    EXPECT_EQ(control.Source(), html);
}
