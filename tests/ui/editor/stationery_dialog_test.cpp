/*
 * Builds small stationery folders on disk and checks what the dialog lists, previews and returns
 * for them. Listed reads the rows as captions, and Choose selects a row and waits for its preview,
 * so a check on the preview belongs after Choose. Folder rows are opened rather than returned,
 * which changes the list within the same dialog. The last test swaps the fixture's folders for the
 * shipped ones and goes through their files one by one.
 */
#include "foundation/settings/editor_settings.h"
#include "foundation/settings/stationery_folders.h"
#include "platform/folders.h"
#include "tests/ui/support/window_test.h"
#include "ui/editor/html_control.h"
#include "ui/editor/stationery_dialog.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

namespace {

class StationeryDialogTest : public ProgramTest {
protected:
    StationeryFolderSet folders;

    StationeryDialogTest()
    {
        // All five folders lie under the test's own path, each apart from the others, so a listed
        // file can be traced to the folder it came from.
        folders = {.Effective = Path("mine/"),
                   .Shared = Path("shared/"),
                   .Own = Path("program/Stationery/"),
                   .Templates = Path("program/Templates/"),
                   .Styles = Path("program/Styles/")};
        // PromptToSelectStationery is not handed a folder set, so the setting has to name the same
        // folder as the set does.
        Instance<TMessageEditorSettings>().StationeryFolder = folders.Effective;
    }

    static QStringList Listed(const TdlgStationery& dialog)
    {
        QStringList captions;
        for (int row = 0; row < dialog.lstStationery->count(); ++row)
            captions << dialog.lstStationery->item(row)->text();
        return captions;
    }

    static void Choose(WindowDriver& window, TdlgStationery& dialog, const QString& caption)
    {
        const QList<QListWidgetItem*> items = dialog.lstStationery->findItems(caption, Qt::MatchExactly);
        // Exactly one match also catches a file that was listed twice. A failed assertion leaves
        // this helper only; the calling test goes on.
        ASSERT_EQ(items.size(), 1) << caption.toStdString();
        // The spy is in place before the selection changes, or a preview that loads at once would
        // be missed and the wait would run out.
        QSignalSpy loaded(dialog.webPreview, &HtmlControl::DocumentReady);
        dialog.lstStationery->setCurrentItem(items.first());
        window.WaitFor([&] { return loaded.count() > 0 && dialog.webPreview->WaitForMirror(); }, "the preview");
    }

    static QString Screenshot(const QString& name)
    {
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", "/tmp") + '/' + name;
    }
};

TEST_F(StationeryDialogTest, MergesTheFoldersWithoutDuplicatesPreviewsAndGivesTheChosenFile)
{
    WriteFile("mine/Letter.html", "<html><body><p>my letter</p></body></html>");
    WriteFile("mine/BLANK.HTM", "");
    // Differs from the first folder's Letter.html only in case, so the two make one row. The
    // preview below shows that the first folder wins.
    WriteFile("shared/letter.HTML", "<html><body><p>shared letter</p></body></html>");
    WriteFile("program/Stationery/Sunrise.htm", "<html><body><p>sunrise</p></body></html>");
    WriteFile("program/Stationery/Seasons/Winter.html", "<html><body><p>winter</p></body></html>");

    TdlgStationery dialog(nullptr, folders);
    WindowDriver window(dialog);
    EXPECT_EQ(dialog.windowTitle(), "Select Stationery");
    // The fixed rows and the subfolder come before the files. Templates and Themes are listed
    // although this test puts nothing in them, and BLANK.HTM gets no row.
    EXPECT_EQ(Listed(dialog), QStringList({"< None >", "Templates", "Themes", "Seasons", "Letter", "Sunrise"}));
    EXPECT_FALSE(dialog.btnRemove->isVisible());

    Choose(window, dialog, "Letter");
    window.WaitFor([&] { return dialog.webPreview->BodyText().contains("my letter"); }, "the first folder's file");

    // A folder opens on OK; its parent leads back to the top.
    Choose(window, dialog, "Seasons");
    window.Click("btnOK");
    EXPECT_EQ(Listed(dialog), QStringList({"< None >", "Parent Folder", "Winter"}));
    // Row 1 is Parent Folder. Return opens a folder row just as OK does.
    dialog.lstStationery->setCurrentRow(1);
    window.PressOn("lstStationery", Qt::Key_Return);
    EXPECT_EQ(Listed(dialog).first(2), QStringList({"< None >", "Templates"}));

    Choose(window, dialog, "Sunrise");
    // Enter on a file does not choose it: only OK does.
    window.PressOn("lstStationery", Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    window.Click("btnOK");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.SelectedFile(), Path("program/Stationery/Sunrise.htm"));
}

TEST_F(StationeryDialogTest, ThemesArePreviewedThroughTheTemplateAndAnEmptyThemeIsRefused)
{
    WriteFile("program/Styles/Garden.css", "h1 { color: #3E7A2E; }");
    WriteFile("program/Styles/Empty.css", "");
    TdlgStationery dialog(nullptr, folders);
    WindowDriver window(dialog);
    Choose(window, dialog, "Themes");
    window.Click("btnOK");
    EXPECT_EQ(Listed(dialog), QStringList({"< None >", "Parent Folder", "Empty", "Garden"}));

    Choose(window, dialog, "Garden");
    // The shipped preview template names the theme in its heading.
    window.WaitFor([&] { return dialog.webPreview->BodyText().contains("Garden"); }, "the theme's preview");
    // The colour stands in the preview's own source, so the theme's rules were written into the
    // page.
    EXPECT_TRUE(dialog.webPreview->Source().contains("#3E7A2E"));

    // The message comes from selecting the row, not from OK, so it has to be queued before Choose.
    prompts.Expect("An error was encountered loading your CSS Preview: File does not contain CSS");
    Choose(window, dialog, "Empty");
    window.Cancel();
}

TEST_F(StationeryDialogTest, TheUsersOwnListGrowsAndShrinksAndNoneClearsTheDefault)
{
    // This file lies outside the folders of the set, so only the user's own list can bring it into
    // the dialog.
    const QString own = WriteFile("elsewhere/Club.html", "<html><body><p>club</p></body></html>");
    WriteFile("mine/Letter.html", "<html><body><p>letter</p></body></html>");
    Instance<TMessageEditorSettings>().StationeryFile = Path("mine/Letter.html");
    {
        // The block ends this dialog's life before the next one is built, so the second can know
        // about Club only from what was stored outside the dialog.
        TdlgStationery dialog(nullptr, folders);
        WindowDriver window(dialog);
        // The default stationery is selected at first.
        EXPECT_EQ(dialog.lstStationery->currentItem()->text(), "Letter");
        // The picker is answered with two paths, one to a line. The text file, which is not
        // written here, gets no row.
        prompts.ExpectChoice("Specify an HTML Stationery File", own + "\n" + Path("elsewhere/notes.txt"));
        window.Click("btnAddFile");
        EXPECT_EQ(dialog.CurrentPlace(), kMyStationeryPlace);
        EXPECT_EQ(Listed(dialog), QStringList({"< None >", "Parent Folder", "Club"}));
        EXPECT_EQ(dialog.SelectedFile(), own);
        EXPECT_TRUE(dialog.btnRemove->isVisible());
        window.Cancel();
    }
    // The list lasts, also after Cancel; removing takes the entry out of the list, not the file.
    {
        TdlgStationery dialog(nullptr, folders);
        WindowDriver window(dialog);
        // The row for the user's own list is there once the list has an entry; in the first test,
        // with no entry, it was missing.
        EXPECT_EQ(Listed(dialog).mid(0, 2), QStringList({"< None >", "My Stationery"}));
        dialog.ShowStationeryFolder(kMyStationeryPlace);
        Choose(window, dialog, "Club");
        window.Click("btnRemove");
        EXPECT_EQ(Listed(dialog), QStringList({"< None >", "Parent Folder"}));
        window.Cancel();
    }
    EXPECT_TRUE(QFile::exists(own));

    // The start value differs from the expected empty result, so an untouched variable cannot pass
    // for a choice of none.
    QString chosen = "unchanged";
    const ExpectedDialog picker([&](WindowDriver& window) {
        EXPECT_TRUE(window.Find<QCheckBox>("chkDefault").isVisible());
        // Row 0 is < None >. With the box ticked it becomes the default and replaces the
        // Letter.html set at the start of the test.
        window.Find<QListWidget>("lstStationery").setCurrentRow(0);
        window.Tick("chkDefault");
        window.Click("btnOK");
    });
    ASSERT_TRUE(PromptToSelectStationery(nullptr, true, chosen));
    EXPECT_EQ(chosen, "");
    EXPECT_EQ(Instance<TMessageEditorSettings>().StationeryFile, "");
}

TEST_F(StationeryDialogTest, TheShippedStationeryTemplatesAndThemesLookRight)
{
    const QString shipped = SharedDataFolder();
    // Two members name the same folder, so each shipped stationery must still come out once.
    // Shared is left out and keeps its initial value.
    TdlgStationery dialog(nullptr, {.Effective = shipped + "Stationery/",
                                    .Own = shipped + "Stationery/",
                                    .Templates = shipped + "Templates/",
                                    .Styles = shipped + "Styles/"});
    dialog.resize(900, 560);
    WindowDriver window(dialog);
    // A null place stands for the top of the list, where the dialog already is when it opens.
    const struct {
        const char* place;
        QStringList names;
    } places[] = {{nullptr, {"Harbour", "Linen", "Meadow"}},
                  {kTemplatesPlace, {"Event Invitation", "Monthly Newsletter"}},
                  {kThemesPlace, {"Classic", "Clear", "Default", "Garden"}}};
    for (const auto& [place, names] : places) {
        if (place)
            dialog.ShowStationeryFolder(place);
        // Compares from the first expected name to the end of the list. Rows before it are left
        // out of account, but an extra shipped file after it fails the test until its name is
        // added here.
        EXPECT_EQ(Listed(dialog).mid(Listed(dialog).indexOf(names.first())), names) << place;
        for (const QString& name : names) {
            Choose(window, dialog, name);
            // Nothing of a shipped file comes from outside.
            EXPECT_FALSE(dialog.webPreview->Source().contains("http://")) << name.toStdString();
            // Stationery of no text of its own shows a message in it.
            EXPECT_EQ(dialog.webPreview->Source().contains("Dear members,"), place == nullptr) << name.toStdString();
            dialog.webPreview->Snapshot();  // lets the engine paint the preview first
            // Event Invitation is saved as stationery-event-invitation.png. The name is copied
            // first because replace changes the string it is called on.
            window.SaveScreenshot(Screenshot("stationery-" + QString(name).replace(' ', '-').toLower() + ".png"));
        }
    }
    window.Cancel();
}

}  // namespace
