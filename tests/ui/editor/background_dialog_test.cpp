// The message background dialog in its real window and from the editor's command: the forty effects, the written
// tile, the plain colour, the texture folder and picture files, and what the editor makes of the choice.
#include "app/program_settings.h"
#include "foundation/settings/editor_settings.h"
#include "imaging/background_tiles.h"
#include "platform/folders.h"
#include "platform/program_state.h"
#include "tests/ui/editor/editor_test_window.h"
#include "tests/ui/support/window_test.h"
#include "ui/editor/background_dialog.h"
#include "ui/imaging/folder_mview.h"
#include "ui/imaging/pictavo_mview.h"
#include "ui/imaging/pictavo_view.h"

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

namespace {

// Falls back to the given folder when the variable is not set.
QString ScreenshotPath(const QString& home, const QString& name)
{
    return qEnvironmentVariable("QUORVANE_SCREENSHOTS", home) + '/' + name;
}

// Swaps the byte order: a TColor keeps red in the lowest byte, while a QRgb keeps blue there. For
// example, qRgb(200, 30, 40) is 0xC81E28 and becomes 0x281EC8. The alpha part is dropped.
constexpr TColor ToTColor(QRgb rgb)
{
    return static_cast<TColor>(qRed(rgb) | qGreen(rgb) << 8 | qBlue(rgb) << 16);
}

/// The first effect whose tile is one pixel thick.
int ThinEffect()
{
    // Starts at 1 because cell 0 of the effects is the plain colour.
    for (int effect = 1; effect < kBackgroundEffectCount; ++effect) {
        // The three values of -1 ask for the effect's default styling, and the colours are those a
        // fresh dialog starts with.
        const QImage tile = MakeBackgroundTile(effect, 0xDE8534, 0xFFFFFF, -1, -1, -1);
        if (tile.width() == 1 || tile.height() == 1)
            return effect;
    }
    // Also below the range that the caller accepts, so its assertion stops the test if there is no
    // such effect.
    return -1;
}

// Tests the dialog with a working file in the test's own folder. The helpers act through the mouse
// and wait for the result, because selections and the preview are not up to date at once.
class BackgroundDialogTest : public ProgramTest {
protected:
    // Just the path of the working file. The dialog writes the tile there, so the constructor
    // below has to make the folder.
    QString tempFile = Path("Images/Texture1234.jpg");

    BackgroundDialogTest() { QDir().mkpath(Path("Images")); }

    /// Clicks an effect's cell as the user does.
    static void ClickEffect(TPictavoMView& view, int index)
    {
        // The view gives a cell's place in its scrolled content. Subtracting the scroll position
        // turns that into viewport coordinates, and half the thumbnail's size moves the point to
        // the middle. The cell has to be scrolled into view first, or the point lies outside the
        // viewport.
        const QPoint centre(view.GetImageX(index) - view.ViewX() + view.ThumbWidth() / 2,
                            view.GetImageY(index) - view.ViewY() + view.ThumbHeight() / 2);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centre);
    }

    // Clicks the tab instead of setting the index, so the page changes the way it does for a user.
    static void ShowPage(WindowDriver& window, TdlgMessageBackground& dialog, int page)
    {
        QTabWidget& tabs = *dialog.pgcBackground;
        QTabBar* bar = tabs.tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
        window.WaitFor([&] { return tabs.currentIndex() == page; }, "the page");
    }

    /// The preview drawn, as the delayed preview draws it.
    static void WaitForPreview(WindowDriver& window, TdlgMessageBackground& dialog)
    {
        // Each change restarts a timer that draws the preview when it runs out. Call this after
        // the change and before comparing, or the comparison may still see the previous picture.
        window.WaitFor([&] { return !dialog.tmrDelayedUpdatePreview->isActive(); }, "the delayed preview");
    }

    // Comparing two QImages also compares their formats, so the preview is brought to a fixed one
    // before it is held against a tile.
    static QImage Wallpaper(TdlgMessageBackground& dialog)
    {
        return dialog.pvPreview->WallPaper().convertToFormat(QImage::Format_RGB888);
    }
};

TEST_F(BackgroundDialogTest, ShowsTheFortyEffectsAndWritesTheChosenOneAsATileThatLoadsBack)
{
    const int thin = ThinEffect();
    // Rules out both the -1 for nothing found and cell 0, the plain colour.
    ASSERT_GT(thin, 0);
    TdlgMessageBackground dialog(nullptr, tempFile);
    WindowDriver window(dialog);
    EXPECT_EQ(dialog.windowTitle(), "Background");
    EXPECT_EQ(dialog.pgcBackground->currentIndex(), TdlgMessageBackground::PageImage) << "the page shown first";
    EXPECT_TRUE(dialog.TexturesShown());
    ShowPage(window, dialog, TdlgMessageBackground::PageBackground);
    TPictavoMView& effects = *dialog.pvmEffects;
    ASSERT_EQ(effects.GetImageCount(), 40);
    EXPECT_EQ(effects.ThumbWidth(), 80);
    EXPECT_EQ(effects.ThumbHeight(), 80);
    // Nothing has been chosen yet, so the plain colour applies, and the controls for an effect's
    // colour and styling are off.
    EXPECT_TRUE(dialog.IsPlainColour());
    EXPECT_FALSE(dialog.pnlColor1->isEnabled());
    EXPECT_FALSE(dialog.grpAdvanced->isEnabled());

    // Brings the cell's row to the top, since a click can reach just what the viewport shows.
    effects.SetViewXY(0, effects.GetImageY(thin));
    ClickEffect(effects, thin);
    ASSERT_TRUE(window.WaitFor([&] { return dialog.SelectedEffect() == thin; }, "the thin effect"));
    EXPECT_FALSE(dialog.IsPlainColour());
    EXPECT_TRUE(dialog.pnlColor1->isEnabled());
    EXPECT_FALSE(dialog.edtSize->isEnabled()) << "until the styling is customised";
    WaitForPreview(window, dialog);
    const QImage expected = MakeBackgroundTile(thin, 0xDE8534, 0xFFFFFF, -1, -1, -1);
    EXPECT_EQ(Wallpaper(dialog), expected) << "sizes of 0 draw the effect's default styling";
    SaveScreenshot(dialog,
                   ScreenshotPath(Path(), QString("background-effects@%1x.png").arg(dialog.devicePixelRatio())));

    window.Click("btnOK");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetBackgroundFile(false), tempFile);
    const QImage loaded = LoadBackgroundTile(tempFile);
    // Compares the size and not the pixels, because JPEG compression may change the colours a
    // little.
    EXPECT_EQ(loaded.size(), expected.size()) << "a one-pixel tile loads back";
    // These three bytes open a JPEG file, so the format is checked by content and not by the
    // file's ending.
    EXPECT_TRUE(ReadFile(tempFile).startsWith("\xFF\xD8\xFF"));
}

TEST_F(BackgroundDialogTest, CustomStylingChangesThePatternAndTheMainColourRedrawsEveryEffect)
{
    TdlgMessageBackground dialog(nullptr, tempFile);
    WindowDriver window(dialog);
    ShowPage(window, dialog, TdlgMessageBackground::PageBackground);
    TPictavoMView& effects = *dialog.pvmEffects;
    // An effect whose spacing and thickness show.
    int styled = 1;
    // Looks for the first effect that spacing 9 and thickness 3 really change; with any other, the
    // comparison below would pass without the styling being used. The bound is tested first, so no
    // tile beyond the last effect is asked for.
    while (styled < kBackgroundEffectCount && MakeBackgroundTile(styled, 0xDE8534, 0xFFFFFF, -1, 9, 3) ==
                                                  MakeBackgroundTile(styled, 0xDE8534, 0xFFFFFF, -1, -1, -1))
        ++styled;
    ASSERT_LT(styled, kBackgroundEffectCount);
    effects.SetViewXY(0, effects.GetImageY(styled));
    ClickEffect(effects, styled);
    ASSERT_TRUE(window.WaitFor([&] { return dialog.SelectedEffect() == styled; }, "the effect"));
    window.Tick("chkCustomizeBackground");
    EXPECT_TRUE(dialog.edtSize->isEnabled());
    window.Type("edtSpacing", "9");
    window.Type("edtThickness", "3");
    WaitForPreview(window, dialog);
    // The size was left alone, so it stays at its default of -1 beside the two typed values.
    EXPECT_EQ(Wallpaper(dialog), MakeBackgroundTile(styled, 0xDE8534, 0xFFFFFF, -1, 9, 3));

    // Remembered so that the colour change can be shown to redraw the effects once and not several
    // times.
    const int generations = dialog.EffectGenerations();
    // Registered before the click on the colour panel, which does not return until the colour
    // dialog is closed.
    const ExpectedDialog colour([](WindowDriver& box) {
        static_cast<QColorDialog&>(box.Window()).setCurrentColor(QColor(200, 30, 40));
        box.Accept();
    });
    window.Click("pnlColor1");
    // The colour goes into the shared settings as soon as it is picked, before the background
    // dialog itself is confirmed.
    EXPECT_EQ(Instance<TMessageEditorSettings>().DefaultTextureColor, QColor(200, 30, 40));
    EXPECT_EQ(dialog.EffectGenerations(), generations + 1);
    EXPECT_EQ(effects.GetImageCount(), 40);
    EXPECT_EQ(dialog.SelectedEffect(), styled) << "the selection stays";
    WaitForPreview(window, dialog);
    // The typed spacing and thickness survive the change of colour. The expected tile needs the
    // colour in TColor order.
    EXPECT_EQ(Wallpaper(dialog), MakeBackgroundTile(styled, ToTColor(qRgb(200, 30, 40)), 0xFFFFFF, -1, 9, 3));
    window.Cancel();
}

TEST_F(BackgroundDialogTest, TheTextureAndImagePagesNeedAPictureAndShowItTiled)
{
    QImage picture(48, 32, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 90));
    // Puts a light square of 16 by 16 pixels in the middle, away from the corner whose colour is
    // checked later.
    for (int y = 8; y < 24; ++y)
        for (int x = 16; x < 32; ++x)
            picture.setPixel(x, y, qRgb(250, 250, 240));
    // PNG keeps colours exactly, so the preview's corner pixel can be compared without a
    // tolerance.
    ASSERT_TRUE(QDir().mkpath(Path("pics")) && picture.save(Path("pics/green.png")));

    TdlgMessageBackground dialog(nullptr, tempFile);
    WindowDriver window(dialog);
    // The dialog opens on the picture page with no file named, so OK has nothing to give and must
    // stay open.
    prompts.Expect("You have not selected a background.");
    window.Click("btnOK");
    EXPECT_TRUE(dialog.isVisible());
    // The picture dialog starts in the folder of the last picture and gives its choice to the edit.
    Instance<TProgramSettings>().DefaultImageFolder = Path("pics/");
    const ExpectedDialog browse([&](WindowDriver& box) {
        EXPECT_EQ(box.Window().windowTitle(), "Insert Image");
        // This is the object name of the file name edit in Qt's own file dialog.
        box.Type("fileNameEdit", Path("pics/green.png"));
        box.Accept();
    });
    window.Click("btnbrowse");
    EXPECT_EQ(dialog.edtImageFilename->text(), Path("pics/green.png"));
    EXPECT_EQ(Instance<TProgramSettings>().DefaultImageFolder, Path("pics/"));
    WaitForPreview(window, dialog);
    // The picture keeps its own size as a tile instead of being stretched to the preview.
    EXPECT_EQ(Wallpaper(dialog).size(), QSize(48, 32));
    EXPECT_EQ(Wallpaper(dialog).pixelColor(0, 0), QColor(10, 200, 90));
    SaveScreenshot(dialog, ScreenshotPath(Path(), QString("background-image@%1x.png").arg(dialog.devicePixelRatio())));

    ShowPage(window, dialog, TdlgMessageBackground::PageTexture);
    TPictavoFolderMView& textures = *dialog.pvmTextures;
    // The cell clicked next has index 1, so at least two textures must have been listed.
    ASSERT_TRUE(window.WaitFor([&] { return textures.GetImageCount() > 1; }, "the shipped textures"));
    ClickEffect(textures, 1);
    const QString texture = textures.GetImageFileName(1);
    // A texture is given by its own path in the shared folder; the working file is not used for
    // it.
    ASSERT_TRUE(window.WaitFor([&] { return dialog.GetBackgroundFile(false) == texture; }, "the texture"));
    EXPECT_TRUE(texture.startsWith(SharedDataFolder() + "Textures/"));
    WaitForPreview(window, dialog);
    EXPECT_EQ(Wallpaper(dialog), LoadBackgroundTile(texture));
    SaveScreenshot(dialog,
                   ScreenshotPath(Path(), QString("background-textures@%1x.png").arg(dialog.devicePixelRatio())));
    window.Click("btnOK");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(BackgroundDialogTest, AnEffectThatCannotBeWrittenIsReportedAndTheDialogStaysOpen)
{
    // The folder does not exist, so writing the tile fails when OK is pressed.
    const QString unwritable = Path("no such folder/Texture77.jpg");
    TdlgMessageBackground dialog(nullptr, unwritable);
    WindowDriver window(dialog);
    ShowPage(window, dialog, TdlgMessageBackground::PageBackground);
    ClickEffect(*dialog.pvmEffects, 2);
    ASSERT_TRUE(window.WaitFor([&] { return dialog.SelectedEffect() == 2; }, "effect 2"));
    prompts.Expect("The background could not be written to " + unwritable);
    window.Click("btnOK");
    EXPECT_TRUE(dialog.isVisible());
    // The failed attempt leaves no file behind.
    EXPECT_FALSE(QFile::exists(unwritable));
    window.Cancel();
}

TEST_F(BackgroundDialogTest, OkOnAnEmptyTextureFolderSaysThatNoBackgroundIsChosen)
{
    ASSERT_TRUE(QDir().mkpath(Path("textures")));
    // The third argument puts another folder in place of the shipped textures.
    TdlgMessageBackground dialog(nullptr, tempFile, Path("textures"));
    WindowDriver window(dialog);
    // An empty folder still counts as found; a folder that does not exist does not, as the next
    // test shows.
    EXPECT_TRUE(dialog.TexturesShown());
    ShowPage(window, dialog, TdlgMessageBackground::PageTexture);
    prompts.Expect("You have not selected a background.");
    window.Click("btnOK");
    EXPECT_TRUE(dialog.isVisible());
    WaitForPreview(window, dialog);
    // With no texture to select, the preview has no picture to tile.
    EXPECT_TRUE(dialog.pvPreview->WallPaper().isNull());
    window.Cancel();
}

TEST_F(BackgroundDialogTest, WithoutTheTextureFolderTheErrorIsShownAndTheDialogStillOpens)
{
    // Queued before the dialog is built, because the constructor itself shows this message.
    prompts.Expect("The texture folder could not be found. Please reinstall Quorvane.");
    TdlgMessageBackground dialog(nullptr, tempFile, Path("no such folder"));
    WindowDriver window(dialog);
    EXPECT_FALSE(dialog.TexturesShown());
    EXPECT_EQ(dialog.pvmTextures->GetImageCount(), 0);
    window.Cancel();
}

TEST_F(BackgroundDialogTest, ThePlainColourDeletesTheWorkingFileAndCancelDeletesItToo)
{
    // Stands for an older working file, which must be gone after the plain colour is confirmed.
    WriteFile("Images/Texture1234.jpg", "left from before");
    QColor colour(250, 240, 200);
    // Names a picture that does not exist, so the dialog opens on the background page with the
    // plain colour.
    QString image = Path("missing.png");
    const ExpectedDialog plain([this](WindowDriver& window) {
        auto& dialog = static_cast<TdlgMessageBackground&>(window.Window());
        EXPECT_EQ(dialog.pgcBackground->currentIndex(), TdlgMessageBackground::PageBackground);
        EXPECT_TRUE(dialog.IsPlainColour());
        WaitForPreview(window, dialog);
        // The same colour with its bytes in TColor order: 250, 240, 200 is FA, F0, C8 and reads
        // 0xC8F0FA with red lowest.
        EXPECT_EQ(dialog.pvPreview->GetBackground(), 0xC8F0FAu);
        SaveScreenshot(dialog,
                       ScreenshotPath(Path(), QString("background-plain@%1x.png").arg(dialog.devicePixelRatio())));
        window.Click("btnOK");
    });
    // The colour and the picture are passed in and changed by the call: the colour stays as it
    // was, and the name of the missing picture is emptied.
    EXPECT_TRUE(ShowBackgroundDialog(colour, image, tempFile));
    EXPECT_EQ(colour, QColor(250, 240, 200));
    EXPECT_TRUE(image.isEmpty());
    EXPECT_FALSE(QFile::exists(tempFile));

    const ExpectedDialog cancelled([](WindowDriver& window) {
        auto& dialog = static_cast<TdlgMessageBackground&>(window.Window());
        dialog.pgcBackground->setCurrentIndex(TdlgMessageBackground::PageBackground);
        dialog.pvmEffects->SetSelectedImage(5);
        // Asks for the effect's file before the dialog is cancelled; the check after the call is
        // that the working file is gone.
        EXPECT_TRUE(dialog.GetBackgroundFile(true).endsWith("Texture1234.jpg"));
        window.Cancel();
    });
    colour = QColor();
    EXPECT_FALSE(ShowBackgroundDialog(colour, image, tempFile));
    EXPECT_FALSE(QFile::exists(tempFile));
}

class BackgroundEditorTest : public EditorWindowTest {};

TEST_F(BackgroundEditorTest, TheCommandGivesTheBodyTheChosenTileOrThePlainColour)
{
    Initialize();
    frame->SetHTMLMode(true);
    frame->SetHTMLBody("<html><body bgcolor=\"#ffffff\"><p>text</p></body></html>");
    // The click below needs the loaded document, since it is what puts the focus into the text.
    WaitForDocument("text");
    QTest::mouseClick(&HtmlInput(), Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_TRUE(Show().WaitFor([&] { return frame->HTMLActive(); }, "the document's focus"));
    // Brings the actions up to date with the new focus before the command is checked and
    // triggered.
    frame->Actions().Update();
    QAction& command = Action("actSetBackground");
    ASSERT_TRUE(command.isEnabled());

    const ExpectedDialog effect([](WindowDriver& window) {
        auto& dialog = static_cast<TdlgMessageBackground&>(window.Window());
        EXPECT_TRUE(dialog.IsPlainColour()) << "the body's colour shows as the plain colour";
        TPictavoMView& effects = *dialog.pvmEffects;
        // Works out the middle of cell 3 as ClickEffect does, with 40 as half of the 80 pixel
        // thumbnail.
        const QPoint centre(effects.GetImageX(3) - effects.ViewX() + 40, effects.GetImageY(3) - effects.ViewY() + 40);
        QTest::mouseClick(effects.viewport(), Qt::LeftButton, {}, centre);
        window.WaitFor([&] { return dialog.SelectedEffect() == 3; }, "effect 3");
        window.Click("btnOK");
    });
    command.trigger();
    QString background;
    // The body is changed some time after the dialog closes, so the attribute is polled. The
    // lambda leaves its last reading in the variable for the checks that follow.
    ASSERT_TRUE(Show().WaitFor(
        [&] {
            background = Html().BodyAttribute("background");
            return !background.isEmpty();
        },
        "the background picture"));
    EXPECT_TRUE(QFileInfo(background).fileName().startsWith("Texture"));
    EXPECT_TRUE(background.endsWith(".jpg"));
    EXPECT_FALSE(LoadBackgroundTile(background).isNull());
    // The tile is also listed among the message's embedded pictures, not just named in the body.
    EXPECT_TRUE(frame->EmbeddedImages().contains(background));

    // Now that the body has a picture that exists, the dialog opens on the image page and the
    // script has to change pages itself.
    const ExpectedDialog plainColour([](WindowDriver& window) {
        auto& dialog = static_cast<TdlgMessageBackground&>(window.Window());
        EXPECT_EQ(dialog.pgcBackground->currentIndex(), TdlgMessageBackground::PageImage) << "the body's picture";
        QTabBar* bar = dialog.pgcBackground->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(TdlgMessageBackground::PageBackground).center());
        TPictavoMView& effects = *dialog.pvmEffects;
        // Scrolls to the top, where cell 0 lies; choosing it goes back to the plain colour.
        effects.SetViewXY(0, 0);
        QTest::mouseClick(effects.viewport(), Qt::LeftButton, {},
                          QPoint(effects.GetImageX(0) + 40, effects.GetImageY(0) + 40));
        window.WaitFor([&] { return dialog.IsPlainColour(); }, "the plain colour");
        window.Click("btnOK");
    });
    command.trigger();
    ASSERT_TRUE(Show().WaitFor([&] { return Html().BodyAttribute("background").isEmpty(); }, "no background picture"));
    // The body's first colour is still there once the picture is gone. Comparing as QColor accepts
    // any spelling of white.
    EXPECT_EQ(QColor(Html().BodyAttribute("bgcolor")), QColor(Qt::white));
}

}  // namespace
