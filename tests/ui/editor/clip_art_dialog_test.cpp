// The clip-art picker in its real window: the categories and the collection, the thumbnails and their ring cache,
// choosing with the mouse, and the editor's command that inserts the choice.
#include "foundation/settings/editor_settings.h"
#include "platform/folders.h"
#include "platform/program_state.h"
#include "tests/ui/editor/editor_test_window.h"
#include "tests/ui/support/window_test.h"
#include "ui/editor/clip_art_dialog.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <cstdlib>
#include <set>

namespace {

QString ScreenshotPath(const QString& home, const QString& name)
{
    return qEnvironmentVariable("QUORVANE_SCREENSHOTS", home) + '/' + name;
}

/// Within the rounding of blending a picture onto its row.
bool Near(QRgb pixel, const QColor& colour)
{
    return std::abs(qRed(pixel) - colour.red()) <= 2 && std::abs(qGreen(pixel) - colour.green()) <= 2 &&
           std::abs(qBlue(pixel) - colour.blue()) <= 2;
}

class ClipArtDialogTest : public ProgramTest {
protected:
    ClipArtDialogTest() { Instance<TClipArtSettings>().ClipArtFolder = Path("clipart"); }

    /// A picture of one colour with a dark square in its middle, so that a thumbnail shows where it lies.
    QString Picture(const QString& relative, QColor colour, QSize size = QSize(64, 48))
    {
        const QString path = Path("clipart/" + relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        for (int y = size.height() / 3; y < size.height() * 2 / 3; ++y)
            for (int x = size.width() / 3; x < size.width() * 2 / 3; ++x)
                image.setPixel(x, y, qRgb(20, 20, 20));
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        return path;
    }

    /// One of the shipped metafiles, copied into the collection.
    QString Shipped(const QString& shipped, const QString& relative)
    {
        const QString path = Path("clipart/" + relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(QFile::copy(SharedDataFolder() + "ClipArt/" + shipped, path)) << shipped.toStdString();
        return path;
    }

    static QStringList Texts(const QListWidget& list)
    {
        QStringList texts;
        for (int row = 0; row < list.count(); ++row)
            texts << list.item(row)->text();
        return texts;
    }

    static void ClickRow(QListWidget& list, int row)
    {
        list.scrollToItem(list.item(row));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
    }

    /// The colours a list row is drawn on when selected and when not.
    static QColor RowColour(const QListWidget& list, bool selected)
    {
        return list.palette().color(QPalette::Active, selected ? QPalette::Highlight : QPalette::Base);
    }

    /// Whether the row's thumbnail on that colour is cached.
    static bool Cached(TdlgClipArt& dialog, const QString& file, bool selected)
    {
        return dialog.Cache().FindThumbnail(ClipArtCacheKey(file, RowColour(*dialog.lstClipArt, selected))) >= 0;
    }
};

TEST_F(ClipArtDialogTest, ListsTheCategoriesAndAllClipArtAndChoosesWithTheMouse)
{
    Picture("Weather/sunny_day.png", QColor(250, 200, 40));
    Picture("Weather/Storms/thunder_cloud.png", QColor(90, 90, 120));
    Picture("Weather/.thumbnails/hidden.png", QColor(255, 0, 0));
    Picture("Shapes/Star.PNG", QColor(240, 180, 20), QSize(120, 40));
    const QString arrow = Shipped("Shapes/blue_arrow.emf", "Shapes/arrow.emf");
    const QString tree = Shipped("Nature/pine_tree.wmf", "Nature/tree.wmf");
    Picture("loose_picture.png", QColor(0, 200, 0));
    WriteFile("clipart/Shapes/notes.txt", "not a picture");
    ASSERT_TRUE(QDir().mkpath(Path("clipart/.hidden category")));
    // A folder link to its own ancestor is entered once.
    ASSERT_TRUE(QFile::link(Path("clipart/Weather"), Path("clipart/Weather/Storms/loop")));

    TdlgClipArt dialog(nullptr);
    WindowDriver window(dialog);
    EXPECT_EQ(dialog.windowTitle(), "Insert Clip Art");
    EXPECT_EQ(Texts(*dialog.lstCategories), QStringList({"All Clip Art", "Nature", "Shapes", "Weather"}));
    EXPECT_EQ(dialog.lstCategories->currentRow(), 0);
    EXPECT_EQ(Texts(*dialog.lstClipArt), QStringList({"arrow", "Star", "sunny day", "thunder cloud", "tree"}));
    // With no earlier choice the first entry is chosen and previewed.
    EXPECT_EQ(dialog.Choice(), arrow);
    ASSERT_TRUE(window.WaitFor([&] { return !dialog.imgSample->pixmap().isNull(); }, "the preview"));

    // Both metafiles get drawn thumbnails: the arrow's blue and the tree's green stand on the list's colour.
    ASSERT_TRUE(window.WaitFor([&] { return Cached(dialog, tree, false) && Cached(dialog, arrow, true); },
                               "the metafile thumbnails"));
    for (const auto& [file, selected, expected] :
         {std::tuple{arrow, true, QColor(60, 130, 220)}, std::tuple{tree, false, QColor(30, 120, 60)}}) {
        QImage thumbnail;
        ASSERT_TRUE(
            dialog.Cache().GetThumbnail(thumbnail, ClipArtCacheKey(file, RowColour(*dialog.lstClipArt, selected))));
        EXPECT_EQ(thumbnail.size(), QSize(36, 30) * dialog.devicePixelRatio());
        std::set<QRgb> colours;
        for (int y = 0; y < thumbnail.height(); ++y)
            for (int x = 0; x < thumbnail.width(); ++x)
                colours.insert(thumbnail.pixel(x, y) & 0xFFFFFF);
        EXPECT_TRUE(colours.count(expected.rgb() & 0xFFFFFF)) << file.toStdString();
    }
    // A wide picture is as high as the thumbnail, centred and cut at both sides; its square lies in the middle.
    const QString star = Path("clipart/Shapes/Star.PNG");
    ClickRow(*dialog.lstClipArt, 1);
    EXPECT_EQ(dialog.Choice(), star);
    ASSERT_TRUE(window.WaitFor([&] { return Cached(dialog, star, true); }, "the star's thumbnail"));
    QImage wide;
    dialog.Cache().GetThumbnail(wide, ClipArtCacheKey(star, RowColour(*dialog.lstClipArt, true)));
    const int scale = wide.width() / 36;
    EXPECT_TRUE(Near(wide.pixel(18 * scale, 15 * scale), QColor(20, 20, 20)));
    EXPECT_TRUE(Near(wide.pixel(1, 1), QColor(240, 180, 20)));

    SaveScreenshot(dialog, ScreenshotPath(Path(), QString("clip-art-all@%1x.png").arg(dialog.devicePixelRatio())));

    // A category lists its own pictures only, in its own folder; the choice starts over.
    ClickRow(*dialog.lstCategories, 3);
    EXPECT_EQ(Texts(*dialog.lstClipArt), QStringList({"sunny day"}));
    EXPECT_EQ(dialog.Choice(), Path("clipart/Weather/sunny_day.png"));
    ClickRow(*dialog.lstCategories, 2);
    EXPECT_EQ(Texts(*dialog.lstClipArt), QStringList({"arrow", "Star"}));
    ClickRow(*dialog.lstClipArt, 1);
    SaveScreenshot(dialog, ScreenshotPath(Path(), QString("clip-art-shapes@%1x.png").arg(dialog.devicePixelRatio())));
    window.Click("btnOK");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const TClipArtSettings& settings = Instance<TClipArtSettings>();
    EXPECT_EQ(settings.DefaultClipArtFilename, star);
    EXPECT_FALSE(settings.ClipArtDlgShowAll);
    EXPECT_EQ(QSize(settings.ClipArtDlgWidth, settings.ClipArtDlgHeight), dialog.size());
}

TEST_F(ClipArtDialogTest, ReopensOnTheLastChoiceAndTheLastSizeAndDoubleClickActsAsOK)
{
    Picture("Nature/leaf.png", QColor(0, 150, 0));
    const QString flower = Picture("Nature/flower.png", QColor(200, 100, 200));
    Picture("Shapes/heart.png", QColor(220, 0, 0));
    TClipArtSettings& settings = Instance<TClipArtSettings>();
    settings.DefaultClipArtFilename = flower;
    settings.ClipArtDlgWidth = 700;
    settings.ClipArtDlgHeight = 79;  // too small to be a stored size

    TdlgClipArt dialog(nullptr);
    WindowDriver window(dialog);
    EXPECT_EQ(dialog.lstCategories->currentItem()->text(), "Nature");
    EXPECT_EQ(dialog.lstClipArt->currentItem()->text(), "flower");
    EXPECT_NE(dialog.width(), 700);
    const QListWidget& list = *dialog.lstClipArt;
    const QPoint leaf = list.visualItemRect(list.item(1)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, leaf);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, leaf);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Choice(), Path("clipart/Nature/leaf.png"));

    // Closing stored the size it had.
    EXPECT_EQ(QSize(settings.ClipArtDlgWidth, settings.ClipArtDlgHeight), dialog.size());
    settings.ClipArtDlgShowAll = true;
    settings.ClipArtDlgWidth = 700;
    settings.ClipArtDlgHeight = 500;
    TdlgClipArt again(nullptr);
    WindowDriver shown(again);
    EXPECT_EQ(again.size(), QSize(700, 500));
    EXPECT_EQ(again.lstCategories->currentRow(), 0);
    EXPECT_EQ(again.lstClipArt->currentItem()->text(), "leaf");
    // "All Clip Art" is listed once while the picker is open; a category is listed each time it is chosen.
    Picture("Nature/new_tree.png", QColor(0, 90, 0));
    ClickRow(*again.lstCategories, 1);
    EXPECT_EQ(Texts(*again.lstClipArt), QStringList({"flower", "leaf", "new tree"}));
    ClickRow(*again.lstCategories, 0);
    EXPECT_EQ(Texts(*again.lstClipArt), QStringList({"flower", "heart", "leaf"}));
    shown.Cancel();
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(again.result(), QDialog::Rejected);
    EXPECT_TRUE(settings.ClipArtDlgShowAll);
    EXPECT_EQ(settings.DefaultClipArtFilename, Path("clipart/Nature/leaf.png")) << "cancel keeps the last choice";
}

TEST_F(ClipArtDialogTest, OkWithoutAPictureSaysSoAndAMissingCollectionIsReported)
{
    ASSERT_TRUE(QDir().mkpath(Path("clipart/Empty")));
    Picture("loose.png", QColor(0, 0, 200));
    {
        TdlgClipArt dialog(nullptr);
        WindowDriver window(dialog);
        EXPECT_EQ(dialog.lstClipArt->count(), 0) << "a picture in the collection's own folder is in no list";
        prompts.Expect("You have not selected an image");
        window.Click("btnOK");
        EXPECT_TRUE(dialog.isVisible());
        window.Cancel();
    }
    prompts.Expect("Your Clip Art cannot be found.  Please reinstall Quorvane");
    TdlgClipArt dialog(nullptr, Path("gone"));
    WindowDriver window(dialog);
    EXPECT_EQ(Texts(*dialog.lstCategories), QStringList({"All Clip Art"}));
    EXPECT_EQ(dialog.lstClipArt->count(), 0);
}

TEST_F(ClipArtDialogTest, TheRingOfEightyThumbnailsOverwritesTheOldestAndDrawsItAgain)
{
    QStringList files;
    for (int n = 0; n < 90; ++n)
        files << Picture(QString("Many/picture_%1.png").arg(n, 2, 10, QChar('0')), QColor::fromHsv(n * 4, 200, 230));
    TdlgClipArt dialog(nullptr);
    WindowDriver window(dialog);
    QListWidget& list = *dialog.lstClipArt;
    ASSERT_EQ(list.count(), 90);
    ASSERT_TRUE(window.WaitFor([&] { return Cached(dialog, files[0], true); }, "the first thumbnail"));
    // A row drawn selected and drawn plain is cached twice.
    ClickRow(list, 1);
    ASSERT_TRUE(window.WaitFor([&] { return Cached(dialog, files[0], false) && Cached(dialog, files[1], true); },
                               "the first rows drawn again"));
    EXPECT_TRUE(Cached(dialog, files[0], true));

    // Scrolling through the list draws every row: the oldest slots are written over.
    for (int row = 0; row < list.count(); ++row) {
        list.scrollToItem(list.item(row));
        ASSERT_TRUE(window.WaitFor([&] { return Cached(dialog, files[row], false) || row == 1; }, files[row]));
    }
    EXPECT_FALSE(Cached(dialog, files[0], true));
    EXPECT_FALSE(Cached(dialog, files[0], false));
    list.scrollToTop();
    ASSERT_TRUE(window.WaitFor([&] { return Cached(dialog, files[0], false); }, "the first picture drawn again"));
}

TEST_F(ClipArtDialogTest, TheShippedCollectionHasThreeCategoriesAndAMetafileOfEachKind)
{
    TClipArtSettings& settings = Instance<TClipArtSettings>();
    settings.ClipArtFolder.clear();
    settings.ClipArtDlgWidth = 640;
    settings.ClipArtDlgHeight = 520;  // every entry in sight
    TdlgClipArt dialog(nullptr);
    WindowDriver window(dialog);
    EXPECT_EQ(Texts(*dialog.lstCategories), QStringList({"All Clip Art", "Nature", "Shapes", "Weather"}));
    const QStringList all = Texts(*dialog.lstClipArt);
    EXPECT_EQ(all.size(), 10);
    EXPECT_TRUE(all.contains("pine tree") && all.contains("blue arrow") && all.contains("sunny day"));
    // Every entry gets its thumbnail.
    ASSERT_TRUE(window.WaitFor(
        [&] {
            for (int row = 0; row < dialog.lstClipArt->count(); ++row) {
                const QString file = dialog.lstClipArt->item(row)->data(Qt::UserRole).toString();
                if (!Cached(dialog, file, row == dialog.lstClipArt->currentRow()))
                    return false;
            }
            return true;
        },
        "every thumbnail"));
    SaveScreenshot(dialog, ScreenshotPath(Path(), QString("clip-art-shipped@%1x.png").arg(dialog.devicePixelRatio())));
}

class ClipArtEditorTest : public EditorWindowTest {};

TEST_F(ClipArtEditorTest, TheCommandInsertsTheChosenPictureAsAPictureOfTheMessage)
{
    Instance<TClipArtSettings>().ClipArtFolder = Path("clipart");
    QDir().mkpath(Path("clipart/Shapes"));
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(Path("clipart/Shapes/red square.png")));
    Initialize();
    frame->SetHTMLMode(true);
    frame->SetHTMLBody("<html><body><p>text</p></body></html>");
    WaitForDocument("text");
    QTest::mouseClick(&HtmlInput(), Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_TRUE(Show().WaitFor([&] { return frame->HTMLActive(); }, "the document's focus"));
    frame->Actions().Update();
    QAction& command = Action("actInsertClipArt");
    EXPECT_TRUE(command.isEnabled());
    const ExpectedDialog picker([](WindowDriver& dialog) {
        EXPECT_EQ(dialog.Window().windowTitle(), "Insert Clip Art");
        dialog.Click("btnOK");
    });
    command.trigger();
    // The name with a blank travels as a working copy under a clean name.
    ASSERT_TRUE(Show().WaitFor([&] { return Html().Source().contains("red_square.png"); }, "the picture"));
    ASSERT_EQ(frame->EmbeddedImages().size(), 1);
    EXPECT_TRUE(frame->EmbeddedImages().first().endsWith("/red_square.png"));
}

}  // namespace
