/*
 * Plays a scripted user against the dialog that edits a horizontal line's settings. The first test
 * opens it twice through InsertHorzLineDialog on the same settings value, first cancelling and
 * then accepting, so the second run starts from what the first left untouched. The second test
 * builds the dialog class directly to read its limits and its answer when no colour is chosen.
 */
#include "tests/ui/support/window_test.h"
#include "ui/controls/spin_edit.h"
#include "ui/editor/insert_line_dialog.h"

#include <QComboBox>
#include <QMenu>
#include <QToolButton>

class InsertLineDialogTest : public ProgramTest {};

TEST_F(InsertLineDialogTest, ShowsTheSettingsAndWritesThemBackOnlyOnOk)
{
    TLineSettings settings{.Size = 2, .Width = 80, .Color = QColor("#A9A9A9"), .Style = LineStyle::Dotted};
    const TLineSettings before = settings;

    // The script is registered before the call that opens the dialog, because that call returns
    // only after the dialog has closed.
    const ExpectedDialog cancelled([&](WindowDriver& dialog) {
        EXPECT_EQ(dialog.Window().windowTitle(), "Insert Line");
        EXPECT_EQ(dialog.Find<QSpinBox>("edtLineWidth").value(), 80);
        EXPECT_EQ(dialog.Find<QSpinBox>("edtLineSize").value(), 2);
        EXPECT_EQ(dialog.Find<QComboBox>("cmbLineStyle").currentText(), "Dotted");
        EXPECT_EQ(dialog.Find<TLineColorButton>("cmbLineColor").Color(), QColor("#A9A9A9"));
        // Without an edit before Cancel, a wrong write-back would go unnoticed: 9 would show up
        // against the 2 kept in before.
        dialog.Type("edtLineSize", "9");
        dialog.Cancel();
    });
    EXPECT_FALSE(InsertHorzLineDialog(settings));
    EXPECT_EQ(settings, before);

    const ExpectedDialog accepted([&](WindowDriver& dialog) {
        dialog.Type("edtLineWidth", "50");
        dialog.Type("edtLineSize", "4");
        dialog.Pick("cmbLineStyle", "Dashed");
        auto& color = dialog.Find<TLineColorButton>("cmbLineColor");
        color.menu()->findChild<QToolButton*>("btnColor0000FF")->click();
        EXPECT_EQ(color.text(), "#0000FF");
        SaveScreenshot(dialog.Window(), qEnvironmentVariable("QUORVANE_SCREENSHOTS", "/tmp") + "/insert-line.png");
        dialog.Accept();
    });
    EXPECT_TRUE(InsertHorzLineDialog(settings));
    EXPECT_EQ(settings, (TLineSettings{.Size = 4, .Width = 50, .Color = QColor(Qt::blue), .Style = LineStyle::Dashed}));
}

TEST_F(InsertLineDialogTest, NoneIsNoColourAndTheFieldsKeepTheirLimits)
{
    TdlgInsertHorzLine dialog;
    WindowDriver window(dialog);
    const TVtSpinEdit& width = *dialog.edtLineWidth;
    EXPECT_EQ(width.MinValue(), 1);
    EXPECT_EQ(width.MaxValue(), 100);
    EXPECT_EQ(width.Increment(), 5);
    window.Type("edtLineSize", "250");
    // A bound and not an exact value: a box that clamps gives 100, one that refuses the last digit
    // keeps 25, and both pass.
    EXPECT_LE(dialog.Settings().Size, 100);
    dialog.cmbLineColor->menu()->findChild<QAction*>("actColorNone")->trigger();
    // No colour is answered as an invalid QColor, which cannot be confused with black.
    EXPECT_FALSE(dialog.Settings().Color.isValid());
    EXPECT_EQ(dialog.cmbLineColor->text(), "None");
    window.Cancel();
}
