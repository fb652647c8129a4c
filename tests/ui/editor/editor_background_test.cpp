// The editor's background commands and its picture dialog, in the real editor: the background menu with its check
// marks, a picture or a plain colour for the body, and the open-picture dialog behind "Insert Image".
#include "app/program_settings.h"
#include "tests/ui/editor/editor_test_window.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/common_dialogs.h"
#include "ui/imaging/open_picture_dialog.h"

#include <QAbstractItemView>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <QTreeView>

namespace {

// The tests below set up a page with OpenHtml, put picture files on disk with WritePicture and
// read check marks through Checked. That last step matters because a mark is brought up to date on
// request, so reading the action directly could show an old state.
class EditorBackgroundTest : public EditorWindowTest {
protected:
    /// An HTML message with the caret in its body, the commands' states brought up to date.
    void OpenHtml(const QString& body)
    {
        Initialize();
        frame->SetHTMLMode(true);
        frame->SetHTMLBody(body);
        WaitForDocument("text");
        // The click puts the caret and the focus into the page. Both have to arrive before the
        // command states are updated, or the states would describe an editor without an active
        // document.
        QTest::mouseClick(&HtmlInput(), Qt::LeftButton, {}, QPoint(20, 10));
        // A failed ASSERT leaves only this helper, so the calling test would carry on, with the
        // command states not updated.
        ASSERT_TRUE(Show().WaitFor([&] { return frame->HTMLActive(); }, "the document's focus"));
        frame->Actions().Update();
    }

    // Saves a 24 by 16 picture of one colour under the test's pics folder and returns its full
    // path. QImage takes the file format from the suffix of the name, so the name needs one that
    // Qt can write.
    QString WritePicture(const QString& name, QRgb colour)
    {
        QImage picture(24, 16, QImage::Format_RGB32);
        picture.fill(colour);
        // The folder comes first because saving a picture creates no folders. mkpath also succeeds
        // when the folder already exists, so a second picture can follow the first.
        EXPECT_TRUE(QDir().mkpath(Path("pics")) && picture.save(Path("pics/" + name)));
        return Path("pics/" + name);
    }

    /// The command's check mark as the background menu shows it.
    bool Checked(const char* name)
    {
        frame->Actions().Update();
        // Emitting the signal by hand runs whatever is connected to the menu's opening, without a
        // popup on the screen that would take the focus from the page.
        Q_EMIT frame->Actions().FindMenu("popBackground")->aboutToShow();
        return Action(name).isChecked();
    }
};

TEST_F(EditorBackgroundTest, TheBackgroundMenuActsOnlyOnAnHtmlDocument)
{
    Initialize();
    frame->SetHTMLMode(false);
    Show();
    frame->Actions().Update();
    // The same four commands are checked in both modes, so each must be disabled in plain text and
    // enabled once the page has the focus.
    const char* const commands[] = {"actBackgroundHeader", "actBackgroundColor", "actBackgroundPicture",
                                    "actSetBackground"};
    for (const char* name : commands)
        EXPECT_FALSE(Action(name).isEnabled()) << name << " in plain text";

    // The same frame changes its mode here, so the commands have to follow a change and not just
    // the state they started in.
    frame->SetHTMLMode(true);
    frame->SetHTMLBody("<html><body><p>text</p></body></html>");
    WaitForDocument("text");
    QTest::mouseClick(&HtmlInput(), Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_TRUE(Show().WaitFor([&] { return frame->HTMLActive(); }, "the document's focus"));
    frame->Actions().Update();
    for (const char* name : commands)
        EXPECT_TRUE(Action(name).isEnabled()) << name << " in HTML";
    // A body without a colour or a picture of its own has neither checked.
    EXPECT_FALSE(Checked("actBackgroundColor"));
    EXPECT_FALSE(Checked("actBackgroundPicture"));

    QMenu* menu = frame->Actions().FindMenu("popBackground");
    ASSERT_NE(menu, nullptr);
    // The header's submenu must be the very menu that FindMenu returns, since Checked emits its
    // signal on that object.
    EXPECT_EQ(Action("actBackgroundHeader").menu(), menu);
    QStringList entries;
    // A separator is written as a dash, so one list comparison covers the entries, their order and
    // the place of the dividing line.
    for (QAction* entry : menu->actions())
        entries << (entry->isSeparator() ? QString("-") : entry->objectName());
    EXPECT_EQ(entries, QStringList({"actBackgroundColor", "actBackgroundPicture", "-", "actSetBackground"}));
    EXPECT_EQ(Action("actBackgroundHeader").text(), "Background");

    menu->popup(window.mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    SaveScreenshot(*menu, Screenshot(QString("background-menu@%1x.png").arg(menu->devicePixelRatio())));
    menu->close();
}

// One document goes through colour, picture, cancelled colour, new colour and cancelled picture.
// Each step starts from the state the step before left, so their order cannot be changed freely.
TEST_F(EditorBackgroundTest, APictureThenAColourBecomeTheBodysBackground)
{
    // This colour comes back later: the colour dialog must still be preset with 10, 20, 30 in
    // hexadecimal after a picture has covered it.
    OpenHtml("<html><body bgcolor=\"#102030\"><p>text</p></body></html>");
    EXPECT_TRUE(Checked("actBackgroundColor")) << "the body's own colour";
    const QString paper = WritePicture("paper.png", qRgb(240, 230, 200));
    Instance<TProgramSettings>().DefaultImageFolder = Path("pics/");

    // The answer is laid down before the command is triggered, because the command asks for the
    // file while it runs.
    prompts.ExpectChoice("Insert Image", paper);
    Action("actBackgroundPicture").trigger();
    EXPECT_EQ(prompts.OpenedIn, Path("pics/")) << "the dialog starts in the folder of the last picture";
    QString background;
    // The attribute is polled, as it need not be there when the trigger returns. The value that
    // ends the wait stays in background and is compared again after the cancelled dialog.
    ASSERT_TRUE(Show().WaitFor(
        [&] {
            background = Html().BodyAttribute("background");
            return !background.isEmpty();
        },
        "the background picture"));
    // Only the file name is compared, which leaves open the folder the page refers to. The next
    // check requires that same reference, letter for letter, among the embedded images.
    EXPECT_EQ(QFileInfo(background).fileName(), "paper.png");
    EXPECT_TRUE(frame->EmbeddedImages().contains(background));
    EXPECT_TRUE(Checked("actBackgroundPicture"));
    EXPECT_FALSE(Checked("actBackgroundColor")) << "a picture hides the colour";

    // Cancelling the colour dialog changes nothing; choosing a colour removes the picture.
    {
        // The block ends this expectation before the next one for the same command is made.
        const ExpectedDialog cancelled([](WindowDriver& box) { box.Cancel(); });
        Action("actBackgroundColor").trigger();
    }
    EXPECT_EQ(Html().BodyAttribute("background"), background);
    // Qt flips a checkable action as it is triggered, even if the dialog is then cancelled, so
    // both marks must be set again from the document.
    EXPECT_TRUE(Checked("actBackgroundPicture"));
    EXPECT_FALSE(Checked("actBackgroundColor")) << "the check mark follows the document, not the click";
    {
        const ExpectedDialog colour([](WindowDriver& box) {
            auto& dialog = static_cast<QColorDialog&>(box.Window());
            EXPECT_EQ(dialog.currentColor(), QColor(0x10, 0x20, 0x30)) << "preset with the body's colour";
            dialog.setCurrentColor(QColor(200, 30, 40));
            box.Accept();
        });
        Action("actBackgroundColor").trigger();
    }
    ASSERT_TRUE(Show().WaitFor([&] { return Html().BodyAttribute("background").isEmpty(); }, "no background picture"));
    // Comparing as QColor accepts any spelling Qt can read: 200, 30, 40 may be stored as #c81e28
    // or in capitals.
    EXPECT_EQ(QColor(Html().BodyAttribute("bgcolor")), QColor(200, 30, 40));
    EXPECT_TRUE(Checked("actBackgroundColor"));
    EXPECT_FALSE(Checked("actBackgroundPicture"));
    EXPECT_FALSE(frame->GetHTMLSource().contains("paper.png"));

    // A cancelled picture dialog leaves the colour.
    prompts.ExpectChoice("Insert Image", std::nullopt);
    Action("actBackgroundPicture").trigger();
    EXPECT_EQ(QColor(Html().BodyAttribute("bgcolor")), QColor(200, 30, 40));
    EXPECT_FALSE(Checked("actBackgroundPicture"));
}

TEST_F(EditorBackgroundTest, SeveralChosenPicturesGoInOneAfterTheOther)
{
    OpenHtml("<html><body><p>text</p></body></html>");
    const QString red = WritePicture("red.png", qRgb(220, 20, 20));
    const QString blue = WritePicture("blue.png", qRgb(20, 20, 220));
    // No folder of this name is created, while the pictures lie in pics. The last check therefore
    // shows that the setting moved to the folder of the chosen files.
    Instance<TProgramSettings>().DefaultImageFolder = Path("missing/");

    // A line break between the two paths stands for a selection of two files.
    prompts.ExpectChoice("Insert Image", red + '\n' + blue);
    Action("actPictureFromFile").trigger();
    EXPECT_EQ(prompts.OpenedIn, QString()) << "a folder that is gone is not where the dialog starts";
    // The mirror is waited for first, and the pictures are counted only once that has succeeded.
    ASSERT_TRUE(
        Show().WaitFor([&] { return Html().WaitForMirror() && Html().Pictures().size() == 2; }, "both pictures"));
    EXPECT_EQ(QFileInfo(Html().Pictures().value(0).Source).fileName(), "red.png") << "in the order chosen";
    EXPECT_EQ(QFileInfo(Html().Pictures().value(1).Source).fileName(), "blue.png");
    EXPECT_EQ(Instance<TProgramSettings>().DefaultImageFolder, Path("pics/"));
}

/// The real dialogs behind the prompts, as the program has them.
class EditorPictureDialogTest : public EditorBackgroundTest {
protected:
    // Being a member initialiser, this puts the real dialogs in place before the test body runs.
    DialogPrompts& dialogs = Provide<Prompts, DialogPrompts>();
};

TEST_F(EditorPictureDialogTest, InsertImageIsTheOpenPictureDialogForPicturesOnly)
{
    OpenHtml("<html><body><p>text</p></body></html>");
    const QString red = WritePicture("red.png", qRgb(220, 20, 20));
    const QString blue = WritePicture("blue.png", qRgb(20, 20, 220));
    Instance<TProgramSettings>().DefaultImageFolder = Path("pics/");

    const ExpectedDialog insert([&](WindowDriver& box) {
        auto& dialog = static_cast<QFileDialog&>(box.Window());
        EXPECT_EQ(dialog.windowTitle(), "Insert Image");
        // Both sides go through QDir, so the slash at the end of the setting makes no difference.
        EXPECT_EQ(QDir(dialog.directory()).absolutePath(), QDir(Path("pics")).absolutePath());
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
        EXPECT_NE(dialog.findChild<QWidget*>("PicturePanel"), nullptr) << "the preview pane";
        for (const QString& filter : dialog.nameFilters())
            EXPECT_FALSE(filter.contains("*.mp4", Qt::CaseInsensitive)) << "images only: " << filter.toStdString();
        // A click on the picture, as the user does, fills the preview pane.
        auto* model = dialog.findChild<QFileSystemModel*>();
        // Qt's own file dialog keeps a tree for the detail view and a list for the other. The
        // click must go to the one in use.
        auto* view = dialog.viewMode() == QFileDialog::Detail
                         ? static_cast<QAbstractItemView*>(dialog.findChild<QTreeView*>("treeView"))
                         : static_cast<QAbstractItemView*>(dialog.findChild<QListView*>("listView"));
        ASSERT_TRUE(model && view);
        // QFileSystemModel reads a folder in the background, so the file may not be listed as soon
        // as the dialog opens.
        ASSERT_TRUE(box.WaitFor([&] { return model->index(red).isValid(); }, "the picture listed"));
        view->scrollTo(model->index(red));
        const QRect cell = view->visualRect(model->index(red));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center() - QPoint(cell.width() / 4, 0));
        box.WaitFor([&] { return !box.Find<QLabel>("InfoLine1").text().isEmpty(); }, "the picture's lines");
        SaveScreenshot(dialog, Screenshot(QString("insert-image@%1x.png").arg(dialog.devicePixelRatio())));
        // Several names are typed in quotes, parted by a blank, and are looked up in the dialog's
        // folder. They replace the single file that the click had chosen.
        box.Type("fileNameEdit", "\"red.png\" \"blue.png\"");
        box.Accept();
    });
    Action("actPictureFromFile").trigger();
    ASSERT_TRUE(
        Show().WaitFor([&] { return Html().WaitForMirror() && Html().Pictures().size() == 2; }, "both pictures"));
    EXPECT_EQ(Instance<TProgramSettings>().DefaultImageFolder, Path("pics/"));
    // The second picture is typed by name, so its path goes unused, but writing the file is still
    // needed.
    Q_UNUSED(blue);
}

}  // namespace
