/*
 * Presses OK on the save dialog again and again while one test changes the name, the folder and
 * the file behind it, so that the refusals are met one after another. Message boxes are answered
 * from prompts, which must hold the answer before the click that raises the question.
 */
#include "compose/stationery_catalogue.h"
#include "foundation/files.h"
#include "tests/ui/support/window_test.h"
#include "ui/editor/save_stationery_dialog.h"

#include <QCheckBox>

class SaveStationeryDialogTest : public ProgramTest {};

TEST_F(SaveStationeryDialogTest, OkWaitsForAUsableNameAFolderAndConsentToOverwrite)
{
    TdlgSaveStationery dialog;
    WindowDriver window(dialog);
    EXPECT_EQ(dialog.windowTitle(), "Save as Stationery");

    prompts.Expect("You have not specified a name for this stationery file.");
    window.Click("btnOK");
    prompts.Expect("A filename cannot contain");
    window.Type("edtName", "Spring/Summer");
    window.Click("btnOK");
    EXPECT_FALSE(FolderExists(UserStationeryFolder()));
    // The folder is made only when the user agrees; until then the dialog stays.
    window.Type("edtName", "Spring news");
    prompts.Expect("does not exist", Answer::Cancel);
    window.Click("btnOK");
    EXPECT_TRUE(dialog.isVisible());

    // The old file brings its folder with it, so the next OK gets past the folder question and on
    // to the one about overwriting.
    WriteFile(UserStationeryFolder() + "Spring news.html", "<p>old</p>");
    prompts.Expect("A stationery file already exists of the name, Spring news. Are you sure", Answer::No);
    window.Click("btnOK");
    EXPECT_TRUE(dialog.isVisible());
    window.Tick("chkDefault");
    SaveScreenshot(dialog, qEnvironmentVariable("QUORVANE_SCREENSHOTS", "/tmp") + "/save-stationery.png");
    // The name was not typed again after No, so the same question returns.
    prompts.Expect("A stationery file already exists", Answer::Yes);
    window.Click("btnOK");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.FileName(), UserStationeryFolder() + "Spring news.html");
    EXPECT_TRUE(dialog.UseAsDefault());
}
