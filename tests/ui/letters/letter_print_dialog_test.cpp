/*
 * Scripts a user's clicks and typing in the print range dialog and checks what it then reports
 * through its getters. A script is handed to an ExpectedDialog before ShowPrintRangeDialog is
 * called, because that call returns only once the dialog is closed. Inside a script, widgets are
 * found by object name, and a prompt is expected just before the action that raises it. Some tests
 * show one dialog object more than once, since what it remembers between showings is part of what
 * they check.
 */
#include "tests/support/program_test.h"
#include "tests/ui/support/window_driver.h"
#include "ui/letters/letter_print_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace {

class LetterPrintDialogTest : public ProgramTest {
protected:
    QPrinter printer;
    // Declared after printer because members are initialised in that order, and the dialog is
    // built on the printer.
    TdlgLetterPrint dialog{printer};

    LetterPrintDialogTest()
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(Path("letters.pdf"));
    }

    QString Screenshot(const QString& name) const
    {
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + '/' + name;
    }
};

TEST_F(LetterPrintDialogTest, ARangeByNumberFromTheFirstToTheLastIsPrintingAll)
{
    const ExpectedDialog script([&](WindowDriver& window) {
        EXPECT_EQ(window.Window().windowTitle(), "Print Labels");
        EXPECT_EQ(window.Find<QRadioButton>("rbPrintAll").text(), "Print &all labels");
        EXPECT_EQ(window.Find<QLabel>("lblTestLetters").text(), "test label pages");
        // The ends of the range are locked while everything is to be printed, so a script ticks
        // rbPrintSelection before it picks a kind.
        EXPECT_FALSE(window.Find<QComboBox>("cmbStart").isEnabled());
        window.Tick("rbPrintSelection");
        window.Pick("cmbStart", "Recipient Number:");
        window.Pick("cmbFinish", "Recipient Number:");
        // The finishing number starts at the recipient count given to the dialog, 12, which is
        // also its upper limit.
        EXPECT_EQ(window.Find<QSpinBox>("spnFinish").value(), 12);
        EXPECT_EQ(window.Find<QSpinBox>("spnFinish").maximum(), 12);
        SaveScreenshot(window.Window(), Screenshot("letter-print-dialog.png"));
        window.Accept();
    });
    ASSERT_EQ(dialog.ShowPrintRangeDialog(12, true, "Ann Lee"), QDialog::Accepted);
    // Both ends were picked by number, yet they come back as Open: a range that covers all 12
    // recipients is reported as no range at all.
    EXPECT_EQ(dialog.GetPrintStart().Kind, PrintExtentKind::Open);
    EXPECT_EQ(dialog.GetPrintFinish().Kind, PrintExtentKind::Open);
    EXPECT_TRUE(dialog.IsPrintAll());
    EXPECT_EQ(dialog.GetTestCount(), 0);
}

TEST_F(LetterPrintDialogTest, ASelectionIsCheckedAndGivenAsZeroBasedNumbersAndNames)
{
    {
        const ExpectedDialog script([&](WindowDriver& window) {
            EXPECT_EQ(window.Window().windowTitle(), "Print Letters");
            window.Tick("rbPrintSelection");
            window.Pick("cmbStart", "Recipient Number:");
            window.Type("spnStart", "5");
            window.Pick("cmbFinish", "Recipient Number:");
            window.Type("spnFinish", "3");
            // Start 5 and finish 3 are in the wrong order, so accepting raises this prompt and the
            // dialog stays up for another try.
            prompts.Expect("You have specified a finishing recipient that is before your starting recipient.");
            window.Accept();
            // ASSERT_TRUE in a lambda leaves only the lambda, not the test around it.
            ASSERT_TRUE(window.Window().isVisible());
            window.Pick("cmbFinish", "Full Name:");
            // The default name is given unless the field already holds the user's own choice.
            EXPECT_EQ(window.Find<QLineEdit>("edtFinish").text(), "Ann Lee");
            window.Type("edtFinish", "");
            prompts.Expect("You have not specified a name to finish printing at");
            window.Accept();
            window.Type("edtFinish", "cy@example.org");
            window.Accept();
        });
        ASSERT_EQ(dialog.ShowPrintRangeDialog(20, false, "Ann Lee"), QDialog::Accepted);
    }
    // The typed 5 comes back as 4, counted from zero. Each extent also carries the field its kind
    // does not use: the start still holds the default name, and the finish still holds 2 from the
    // 3 typed before the kind was changed to a name. A caller has to look at Kind first.
    EXPECT_EQ(dialog.GetPrintStart(), (TPrintExtent{PrintExtentKind::Number, 4, "Ann Lee"}));
    EXPECT_EQ(dialog.GetPrintFinish(), (TPrintExtent{PrintExtentKind::FullName, 2, "cy@example.org"}));
    EXPECT_FALSE(dialog.IsPrintAll());

    // Shown again for the same count, the choices stay; for another count, they start afresh.
    {
        const ExpectedDialog again([](WindowDriver& window) {
            EXPECT_TRUE(window.Find<QRadioButton>("rbPrintSelection").isChecked());
            window.Accept();
        });
        // The other default name does not replace the name typed earlier, because the count is
        // still 20.
        dialog.ShowPrintRangeDialog(20, false, "Bob Ray");
    }
    EXPECT_EQ(dialog.GetPrintFinish().FullName, "cy@example.org");
    const ExpectedDialog fresh([](WindowDriver& window) {
        EXPECT_TRUE(window.Find<QRadioButton>("rbPrintAll").isChecked());
        // Clicking the words chooses a test print.
        QTest::mouseClick(&window.Find<QLabel>("lblTestLetters"), Qt::LeftButton);
        EXPECT_TRUE(window.Find<QSpinBox>("spnTestCount").isEnabled());
        window.Type("spnTestCount", "3");
        window.Accept();
    });
    dialog.ShowPrintRangeDialog(7, false, "");
    EXPECT_TRUE(dialog.IsTestPrint());
    EXPECT_EQ(dialog.GetTestCount(), 3);
    EXPECT_EQ(dialog.GetPrintStart().Kind, PrintExtentKind::Open);
    // Both ends are Open here too, so open ends alone do not mean that everything is printed; a
    // test print has to be ruled out as well.
    EXPECT_FALSE(dialog.IsPrintAll());
}

TEST_F(LetterPrintDialogTest, WithoutAPrinterTheListOffersAPdfFileAndAsksForItsName)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "This machine has a printer";
    // A plain printer with no output file set, unlike the fixture's, so that the dialog has to ask
    // for one.
    QPrinter plain;
    TdlgLetterPrint noPrinter(plain);
    const ExpectedDialog script([&](WindowDriver& window) {
        const QComboBox& printers = window.Find<QComboBox>("cmbPrinter");
        EXPECT_EQ(printers.count(), 1);
        EXPECT_EQ(printers.currentText(), "Print to PDF file");
        SaveScreenshot(window.Window(), Screenshot("letter-print-dialog-pdf.png"));
        // No file chosen: the dialog stays.
        prompts.ExpectChoice("Print to PDF file", std::nullopt);
        window.Accept();
        EXPECT_TRUE(window.Window().isVisible());
        // The name is chosen without an extension, and the dialog adds it: "spring letters"
        // becomes "spring letters.pdf".
        prompts.ExpectChoice("Print to PDF file", Path("spring letters"));
        window.Accept();
    });
    ASSERT_EQ(noPrinter.ShowPrintRangeDialog(3, false, ""), QDialog::Accepted);
    EXPECT_EQ(plain.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(plain.outputFileName(), Path("spring letters.pdf"));

    // The next print goes to the same file without asking again.
    const ExpectedDialog again([](WindowDriver& window) { window.Accept(); });
    ASSERT_EQ(noPrinter.ShowPrintRangeDialog(3, false, ""), QDialog::Accepted);
    EXPECT_EQ(plain.outputFileName(), Path("spring letters.pdf"));
}

}  // namespace
