/*
 * Tests the window driver itself on a small dialog: filling in fields, answering nested modal
 * dialogs, reporting errors and taking screenshots. Since exec blocks until the dialog closes, the
 * steps are handed over beforehand in an ExpectedDialog and run while the dialog is open. Widgets
 * are found by their object names, which the error messages also quote.
 */
#include "tests/ui/support/window_test.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

/// A small dialog of the usual make, whose Check button asks a question of its own.
class SampleDialog : public QDialog {
public:
    SampleDialog()
    {
        // The driver's error message for a missing widget names the window by this, so the text
        // expected further down depends on it.
        setObjectName("dlgSample");
        auto* layout = new QFormLayout(this);
        edtName->setObjectName("edtName");
        cmbKind->setObjectName("cmbKind");
        cmbKind->addItems({"First", "Second"});
        chkActive->setObjectName("chkActive");
        auto* check = new QPushButton("Check", this);
        check->setObjectName("btnCheck");
        // The question is modal, so the click on Check does not return until it has been answered.
        connect(check, &QPushButton::clicked, this,
                [this] { Answer = QMessageBox::question(this, "Sample", "Really?"); });
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addRow("Name", edtName);
        layout->addRow("Kind", cmbKind);
        layout->addRow(chkActive);
        layout->addRow(check);
        layout->addRow(buttons);
    }

    // These initialisers run before the constructor's body, which can therefore use the widgets at
    // once. The dialog is their parent and deletes them.
    QLineEdit* edtName = new QLineEdit("old text", this);
    QComboBox* cmbKind = new QComboBox(this);
    QCheckBox* chkActive = new QCheckBox("Active", this);
    // It stays NoButton until the question is answered, so Yes in the test proves that the
    // question really appeared.
    QMessageBox::StandardButton Answer = QMessageBox::NoButton;
};

}  // namespace

using WindowDriverTest = ProgramTest;

TEST_F(WindowDriverTest, FillsInAModalDialogAndAnswersTheQuestionThatItAsks)
{
    SampleDialog dialog;
    int activated = -1;
    // Qt sends activated for a user's choice and not when code sets the index, so this shows that
    // Pick acts as a user would. "Second" has index 1.
    QObject::connect(dialog.cmbKind, &QComboBox::activated, [&](int index) { activated = index; });

    const ExpectedDialog expected([](WindowDriver& window) {
        window.Type("edtName", "Anna");
        window.Pick("cmbKind", "Second");
        window.Tick("chkActive");
        // The answer must be arranged before the click that opens the question; afterwards the
        // click would block with nobody to answer it.
        const ExpectedDialog question([](WindowDriver& box) { box.Accept(); });
        window.Click("btnCheck");
        window.Accept();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);

    EXPECT_EQ(dialog.edtName->text(), "Anna");
    EXPECT_EQ(activated, 1);
    EXPECT_TRUE(dialog.chkActive->isChecked());
    EXPECT_EQ(dialog.Answer, QMessageBox::Yes);
}

TEST_F(WindowDriverTest, NamesWhatIsMissingOrOutOfReach)
{
    SampleDialog dialog;
    WindowDriver window(dialog);
    dialog.chkActive->setEnabled(false);
    auto* shown = new QLineEdit("/home/ann/list.csv", &dialog);
    shown->setObjectName("edtShownOnly");
    // Read-only is a case of its own: the field is still enabled, so a check for disabled widgets
    // alone would let Type through.
    shown->setReadOnly(true);
    dialog.layout()->addWidget(shown);
    // A child added to a window that is already open is not visible at once, so it is shown
    // explicitly.
    shown->show();

    const struct {
        std::function<void()> action;
        const char* message;
    } cases[] = {
        {[&] { window.Click("btnMissing"); }, "No QAbstractButton named btnMissing in QDialog dlgSample"},
        {[&] { window.Click("edtName"); }, "edtName is a QLineEdit, not a QAbstractButton"},
        {[&] { window.Tick("chkActive"); }, "chkActive is disabled"},
        {[&] { window.Type("edtShownOnly", "/tmp/other.csv"); }, "edtShownOnly is read-only"},
        {[&] { window.Pick("cmbKind", "Third"); }, "cmbKind has no item \"Third\"; it has \"First\", \"Second\""},
    };
    for (const auto& [action, message] : cases) {
        try {
            action();
            // Reached only if the action did not throw; the failure is recorded and the loop goes
            // on with the next case.
            ADD_FAILURE() << "No error for: " << message;
        } catch (const WindowDriverError& error) {
            // Only part of the message has to match, so the error may carry further details.
            EXPECT_THAT(error.what(), testing::HasSubstr(message));
        }
    }
}

TEST_F(WindowDriverTest, CancelsWithEscapeAndSavesAScreenshot)
{
    SampleDialog dialog;
    const ExpectedDialog expected([](WindowDriver& window) {
        // Typing an empty text replaces "old text" with nothing, and cancelling the dialog does
        // not bring it back.
        window.Type("edtName", "");
        window.Cancel();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(dialog.edtName->text(), "");

    EXPECT_TRUE(SaveScreenshot(dialog, Path("dialog.png")));
    // A file that is missing or not a readable image would load as a null image.
    EXPECT_FALSE(QImage(Path("dialog.png")).isNull());
}
