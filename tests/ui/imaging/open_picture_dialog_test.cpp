// The open-picture dialog in its real window: the type list and its masks in any case, the starting type, the
// preview pane's lines and zoom, the chosen files, the close query, names with "::" and "|", and the list's database
// files, which the dialog shows but never opens.
#include "database/engine_locks.h"
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/global_settings.h"
#include "imaging/io_params.h"
#include "imaging/library_context.h"
#include "imaging/open_picture_filter.h"
#include "imaging/picture_io.h"
#include "platform/file_locks.h"
#include "tests/support/list_test.h"
#include "tests/ui/support/window_driver.h"
#include "ui/imaging/open_picture_dialog.h"
#include "ui/imaging/open_picture_preview.h"
#include "ui/imaging/pictavo_mview.h"
#include "ui/imaging/pictavo_vect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// The environment variable names the folder for pictures that are to be kept; when it is not set,
// they go to the folder the caller passes.
QString ScreenshotPath(const QString& home, const QString& name)
{
    return qEnvironmentVariable("QUORVANE_SCREENSHOTS", home) + '/' + name;
}

/// A landscape drawn as a camera might see it: sky, sun, hills and a lake, with fine detail everywhere.
QImage Photograph(int width, int height, double sun = 0.7)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height * 0.6);
    sky.setColorAt(0, QColor(40, 90, 170));
    sky.setColorAt(1, QColor(250, 190, 120));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(255, 230, 150));
    painter.setPen(Qt::NoPen);
    // The sun's place across the picture also sets its height: 0.7 puts it at 0.34 of the height
    // from the top, 0.2 at 0.49. Changing this one argument is enough to make two pictures differ.
    painter.drawEllipse(QPointF(width * sun, height * (0.55 - sun * 0.3)), width * 0.06, width * 0.06);
    // Traces a sine wave from the lower left corner in steps of 4 pixels and closes it at the
    // lower right, so the filled shape reaches the bottom edge. Whatever is painted later covers
    // it: the far hill comes first, then the near one, then the lake.
    const auto hill = [&](double base, double amplitude, double phase, const QColor& colour) {
        QPainterPath path(QPointF(0, height));
        for (int x = 0; x <= width; x += 4)
            path.lineTo(x, height * base - amplitude * height * std::sin(x * 6.28 / width * 1.5 + phase));
        path.lineTo(width, height);
        painter.setBrush(colour);
        painter.drawPath(path);
    };
    hill(0.62, 0.08, 0.3, QColor(70, 110, 80));
    hill(0.72, 0.05, 2.0, QColor(40, 85, 50));
    QLinearGradient lake(0, height * 0.8, 0, height);
    lake.setColorAt(0, QColor(60, 110, 160));
    lake.setColorAt(1, QColor(20, 50, 90));
    painter.fillRect(QRectF(0, height * 0.82, width, height * 0.18), lake);
    // The specks are spread by remainders instead of random numbers, so the same size gives the
    // same picture on each run. The height must be at least 5, since a smaller one makes the
    // second divisor 0; the smallest picture drawn here is 20 high.
    for (int i = 0; i < 400; ++i) {
        const int x = (i * 7919) % width;
        const int y = static_cast<int>(height * 0.6) + (i * 104729) % static_cast<int>(height * 0.22);
        painter.fillRect(x, y, 2, 3, QColor(30 + i % 40, 70 + i % 50, 40));
    }
    return image;
}

// Leaves the bitmap at 24 bits per pixel with each pixel set, whatever it held before. The tests
// that check sizes in memory or "16M Colors" build on that format.
void FillBitmap(TPVBitmap& bitmap, int width, int height, std::uint32_t colour)
{
    bitmap.Allocate(width, height, pv24RGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel24(x, y, colour);
}

// Gives each test a library context and a "pictures" folder below the test's own path, so that
// helper files written beside that folder do not turn up in the dialog's list.
class OpenPictureDialogTest : public ProgramTest {
protected:
    // The default locale holds for the whole process, so it is fixed here for the texts the tests
    // compare, such as "900 KB", and the destructor sets it back for whatever runs next.
    OpenPictureDialogTest()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        library_.Settings().Language = 1;
        QDir().mkpath(Path("pictures"));
    }
    ~OpenPictureDialogTest() override { QLocale::setDefault(QLocale::system()); }

    TPVLibraryContext library_;

    QString Folder() const { return Path("pictures"); }
    QString Picture(const QString& name) const { return Path("pictures/" + name); }

    // Returns the full path even if saving fails. The failure is recorded with EXPECT because the
    // ASSERT macros can only be used in functions that return nothing.
    QString WritePhotograph(const QString& name, int width, int height, const char* format)
    {
        const QString path = Picture(name);
        EXPECT_TRUE(Photograph(width, height).save(path, format, 90)) << name.toStdString();
        return path;
    }
    /// An animated GIF written by another program, a frame of the landscape for each delay (in hundredths).
    QString WriteAnimation(const QString& name, const std::vector<int>& delays)
    {
        // A delay applies to the images named after it, so each one stands before its frame: {20,
        // 50} gives "-delay 20 frame0.png -delay 50 frame1.png" and then the output path.
        QStringList arguments;
        for (std::size_t i = 0; i < delays.size(); ++i) {
            const QString frame = Path(QString("frame%1.png").arg(i));
            // The sun stands at 0.2, 0.45, 0.7 and so on, which makes each frame a different
            // picture.
            Photograph(160, 120, 0.2 + 0.25 * static_cast<double>(i)).save(frame, "PNG");
            arguments << "-delay" << QString::number(delays[i]) << frame;
        }
        const QString path = Picture(name);
        arguments << path;
        const QString convert = QStandardPaths::findExecutable("convert");
        EXPECT_FALSE(convert.isEmpty()) << "ImageMagick is needed";
        QProcess process;
        process.start(convert, arguments);
        // The exit code is looked at only once the program has ended within 30 seconds; a time-out
        // counts as a failure too.
        EXPECT_TRUE(process.waitForFinished(30000) && process.exitCode() == 0) << process.readAllStandardError().data();
        return path;
    }
    QString WriteTiffPages(const QString& name, int pages)
    {
        const QString path = Picture(name);
        for (int page = 0; page < pages; ++page) {
            TPVBitmap bitmap;
            // Each page is 10 pixels wider than the one before and has another colour: three pages
            // are 60, 70 and 80 wide. A test can therefore tell from the width alone which page it
            // is looking at.
            FillBitmap(bitmap, 60 + page * 10, 40, 0x204080u + static_cast<std::uint32_t>(page) * 0x300000u);
            const auto io = TPictavoIO::CreateForBitmap(bitmap);
            // The first page writes the file anew and the later ones are added to it. Appending
            // from the start would not replace a file left under the same name.
            io->Params.TIFFAppend = page > 0;
            EXPECT_TRUE(io->SaveToFile(path, kFileTypeTIFF));
        }
        return path;
    }
};

// The cast to a reference throws if the window is of another kind, so a script stops there instead
// of going on with a null pointer.
QFileDialog& FileWindow(WindowDriver& box)
{
    return dynamic_cast<QFileDialog&>(box.Window());
}

// Qt's own file dialog keeps its model as a child object, which is how it is reached here. The
// reference is good only as long as the dialog's window lives.
QFileSystemModel& Model(WindowDriver& box)
{
    auto* model = FileWindow(box).findChild<QFileSystemModel*>();
    if (!model)
        throw WindowDriverError("the dialog has no file model");
    return *model;
}

/// Shows the folder and waits until it is listed.
void ShowFolder(WindowDriver& box, const QString& folder)
{
    QFileDialog& dialog = FileWindow(box);
    QFileSystemModel& model = Model(box);
    // A folder that the dialog already shows may not be announced again, so its rows are counted
    // first. Without this, the wait below could last until it times out.
    bool loaded = QDir(dialog.directory()) == QDir(folder) && model.rowCount(model.index(folder)) > 0;
    // Connected before the folder is set, so that an early signal is not missed. Signals for other
    // folders leave the flag as it is.
    const QMetaObject::Connection watch =
        QObject::connect(&model, &QFileSystemModel::directoryLoaded, &dialog,
                         [&](const QString& path) { loaded = loaded || QDir(path) == QDir(folder); });
    dialog.setDirectory(folder);
    box.WaitFor([&] { return loaded; }, "the folder listed");
    // The connected function writes to a local variable, so the connection has to end before this
    // function returns.
    QObject::disconnect(watch);
}

/// The names that the list shows in the dialog's folder, in order.
QStringList Listed(WindowDriver& box)
{
    // Reads the model and not the widget, so rows scrolled out of sight count as well.
    QFileSystemModel& model = Model(box);
    const QModelIndex folder = model.index(FileWindow(box).directory().absolutePath());
    QStringList names;
    for (int row = 0; row < model.rowCount(folder); ++row)
        names << model.fileName(model.index(row, 0, folder));
    // The sort compares character codes, so capitals come before small letters whatever the
    // dialog's own order: "README" stands before "notes.txt" in the expected lists.
    names.sort();
    return names;
}

QAbstractItemView& FileList(WindowDriver& box)
{
    QFileDialog& dialog = FileWindow(box);
    // The dialog holds both a tree for details and a plain list, and only the one for the current
    // mode is on show. Both casts go to the common base class because the two branches need one
    // type.
    auto* view = dialog.viewMode() == QFileDialog::Detail
                     ? static_cast<QAbstractItemView*>(dialog.findChild<QTreeView*>("treeView"))
                     : static_cast<QAbstractItemView*>(dialog.findChild<QListView*>("listView"));
    if (!view)
        throw WindowDriverError("the dialog has no list of files");
    return *view;
}

/// Clicks the file or folder in the list, as the user does.
void ClickFile(WindowDriver& box, const QString& path)
{
    QFileSystemModel& model = Model(box);
    QAbstractItemView& view = FileList(box);
    // The listing fills in the background, so a file written a moment ago may not have a valid
    // index yet.
    box.WaitFor([&] { return model.index(path).isValid(); }, "the file " + path + " listed");
    const QModelIndex index = model.index(path);
    // The rectangle is measured in the visible part of the view, so the item must be scrolled into
    // it before its place is asked for.
    view.scrollTo(index);
    const QRect rect = view.visualRect(index);
    // The click lands a quarter of the item's width left of its centre: in an item 200 wide, about
    // 50 from its left edge.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center() - QPoint(rect.width() / 4, 0));
    // Returning only once the item is current lets callers go straight on to what the selection
    // brings about. The preview itself may still be on its way, so they wait for its lines
    // separately.
    box.WaitFor([&] { return view.currentIndex() == index; }, "the file " + path + " selected");
}

// Lines are numbered from 1: in these tests the first names the format, the second gives
// dimensions, frames and colours, and the third the sizes in the file and in memory.
QString Line(WindowDriver& box, int line)
{
    return box.Find<QLabel>(QString("InfoLine%1").arg(line)).text();
}

QStringList TypeTexts(WindowDriver& box)
{
    auto& types = box.Find<QComboBox>("fileTypeCombo");
    QStringList texts;
    for (int i = 0; i < types.count(); ++i)
        texts << types.itemText(i);
    return texts;
}

}  // namespace

TEST_F(OpenPictureDialogTest, TheTypeListKeepsTheFiltersOrderAndItsMasksMatchAnyCase)
{
    WritePhotograph("BEACH.JPG", 64, 48, "JPEG");
    WritePhotograph("Hills.Png", 64, 48, "PNG");
    // Neither this file nor the next is a picture, so they may appear only under "All Files
    // (*.*)". README has no dot at all and must still match that mask.
    WriteFile("pictures/notes.txt", "notes");
    WriteFile("pictures/README", "no point in this name");

    TOpenPictavoDialog dialog;
    dialog.ShowFormats = pvsfImagesOnly;
    dialog.SetFileName("holiday.JPG");
    dialog.SetInitialDir(Folder() + "/");
    EXPECT_EQ(dialog.InitialDir(), Folder());
    QStringList descriptions;
    // The expected texts come from the same filter string, so this checks that the combo box keeps
    // its entries and their order without listing them here.
    for (const TPVFilterEntry& entry : SplitFilter(BuildFilter(-1, pvsfImagesOnly)))
        descriptions << entry.Description;
    // The script has to exist before Execute is called, because Execute does not come back until
    // the script has closed the dialog.
    const ExpectedDialog script([&](WindowDriver& box) {
        EXPECT_EQ(TypeTexts(box), descriptions);
        // A name with a JPEG extension in capitals starts on the JPEG entry.
        EXPECT_EQ(box.Find<QComboBox>("fileTypeCombo").currentText(), "JPEG Bitmap (*.jpg;*.jpeg;*.jpe;*.jif)");
        ShowFolder(box, Folder());
        box.WaitFor([&] { return Listed(box) == QStringList{"BEACH.JPG"}; }, "only the JPEG file listed");
        box.Pick("fileTypeCombo", "All Common Graphic Files");
        box.WaitFor([&] { return Listed(box) == QStringList({"BEACH.JPG", "Hills.Png"}); }, "both pictures listed");
        box.Pick("fileTypeCombo", "All Files (*.*)");
        box.WaitFor(
            [&] {
                return Listed(box) == QStringList({"BEACH.JPG", "Hills.Png", "README", "notes.txt"});
            },
            "every file listed");
        box.Pick("fileTypeCombo", "Portable Network Graphics (*.png)");
        box.WaitFor([&] { return Listed(box) == QStringList{"Hills.Png"}; }, "the PNG file listed");
        EXPECT_EQ(dialog.CurrentDefaultExt(), ".png");
        EXPECT_EQ(dialog.GetFilterIndex(), FilterIndexOfFileType(dialog.Filter, kFileTypePNG));
        box.Cancel();
    });
    int typeChanges = 0;
    // Set after the script was made but before Execute, which is when the script runs. The three
    // picks in it give the three calls, so the entry chosen at the start is not reported as a
    // change.
    dialog.OnTypeChange = [&](TOpenPictavoDialog&) { ++typeChanges; };
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(typeChanges, 3);
    // A cancelled dialog keeps the name and the entry it had.
    EXPECT_EQ(dialog.GetFileName(), "holiday.JPG");
    // Entries are counted from 1 here, while the combo box counts from 0. The picks made before
    // the cancel have left no trace.
    EXPECT_EQ(dialog.FilterIndex, 1);
    EXPECT_TRUE(dialog.Files.isEmpty());

    // An unknown extension starts on the first entry; the folder keeps no trailing "/", except the root.
    dialog.SetFileName("scan.xyz");
    dialog.SetInitialDir("/");
    EXPECT_EQ(dialog.InitialDir(), "/");
    const ExpectedDialog second([&](WindowDriver& box) {
        EXPECT_EQ(box.Find<QComboBox>("fileTypeCombo").currentIndex(), 0);
        box.Cancel();
    });
    dialog.Execute();
}

TEST_F(OpenPictureDialogTest, ThePaneShowsTheThreeLinesAndEmptiesThemForAFolder)
{
    const QString png = Picture("meadow.png");
    {
        TPVBitmap bitmap;
        FillBitmap(bitmap, 640, 480, 0x336699);
        ASSERT_TRUE(TPictavoIO::CreateForBitmap(bitmap)->SaveToFile(png, kFileTypePNG));
    }
    QDir().mkpath(Picture("more"));
    TOpenPictavoDialog dialog;
    dialog.SetInitialDir(Folder());
    int selectionChanges = 0;
    dialog.OnSelectionChange = [&](TOpenPictavoDialog&) { ++selectionChanges; };
    const ExpectedDialog script([&](WindowDriver& box) {
        ShowFolder(box, Folder());
        ClickFile(box, png);
        box.WaitFor([&] { return !Line(box, 1).isEmpty(); }, "the lines filled");
        EXPECT_EQ(Line(box, 1), DescribeImageFormat(dialog.Preview().PictureView().GetIO().Params));
        EXPECT_TRUE(Line(box, 1).startsWith("Portable Network Graphics (PNG)"));
        EXPECT_EQ(Line(box, 2), "640 x 480 pixels, 16M Colors");
        // The size in memory is 640 x 480 x 3 bytes, which is 921,600 or exactly 900 KB. The
        // file's size depends on compression, so it is taken from the disk.
        EXPECT_EQ(Line(box, 3), InfoSizeText(QFileInfo(png).size()) + " (File), 900 KB (Mem)");
        EXPECT_TRUE(box.Find<QToolButton>("PreviewButton").isEnabled());
        EXPECT_FALSE(box.Find<QToolButton>("PlayButton").isEnabled());
        EXPECT_EQ(dialog.Preview().PictureView().GetPVBitmap()->GetWidth(), 640);

        ClickFile(box, Picture("more"));
        box.WaitFor([&] { return Line(box, 1).isEmpty(); }, "the lines emptied");
        EXPECT_TRUE(Line(box, 2).isEmpty() && Line(box, 3).isEmpty());
        EXPECT_FALSE(box.Find<QToolButton>("PreviewButton").isEnabled());
        EXPECT_FALSE(box.Find<QComboBox>("ZoomCombo").isEnabled());

        // Without "Preview" the file's parameters still fill the lines, and no picture is read.
        box.Tick("PreviewCheck", false);
        ClickFile(box, png);
        box.WaitFor([&] { return !Line(box, 2).isEmpty(); }, "the lines filled without a preview");
        EXPECT_EQ(Line(box, 2), "640 x 480 pixels, 16M Colors");
        // A view without a picture holds a bitmap 1 pixel wide, so the width tells whether one was
        // loaded.
        EXPECT_EQ(dialog.Preview().PictureView().GetPVBitmap()->GetWidth(), 1);
        box.Tick("PreviewCheck", true);
        box.WaitFor([&] { return dialog.Preview().PictureView().GetPVBitmap()->GetWidth() == 640; },
                    "the picture shown again");
        box.Cancel();
    });
    dialog.Execute();
    // One change for each of the three clicks. It is a lower bound because showing a folder may
    // change the selection as well.
    EXPECT_GE(selectionChanges, 3);
}

TEST_F(OpenPictureDialogTest, AJpegAtFitIsReadReducedAndAZoomReloadsItWhole)
{
    const QString jpeg = WritePhotograph("lake.jpg", 2400, 1800, "JPEG");
    TOpenPictavoDialog dialog;
    dialog.SetInitialDir(Folder());
    int zoomItems = 0;
    const auto script = [&](WindowDriver& box) {
        auto& zoom = box.Find<QComboBox>("ZoomCombo");
        // Counted on each showing. The same dialog is executed twice with this script, and a list
        // filled again on the second showing would have more than 11 entries.
        zoomItems = zoom.count();
        EXPECT_EQ(zoom.itemText(0), "Fit");
        EXPECT_EQ(zoom.itemText(10), "400%");
        // A view that half the picture covers at any scale.
        box.Window().resize(1000, 520);
        ShowFolder(box, Folder());
        ClickFile(box, jpeg);
        auto& view = dialog.Preview().PictureView();
        box.WaitFor([&] { return view.GetPVBitmap()->GetWidth() > 1; }, "the picture shown");
        // The reader may take the JPEG at a fraction of its size when that is enough for the view.
        // Half of it is 1200 x 900, more than the whole window. The second line must still tell
        // the file's full size.
        EXPECT_LT(view.GetPVBitmap()->GetWidth(), 2400);
        EXPECT_GT(view.GetIO().Params.JpegScaleUsed, 1);
        EXPECT_FALSE(dialog.Preview().FullSize());
        EXPECT_EQ(Line(box, 2), "2400 x 1800 pixels, 16M Colors");
        box.Pick("ZoomCombo", "200%");
        // There is no wait before this check: picking a zoom has to have reloaded the picture by
        // the time Pick returns.
        EXPECT_EQ(view.GetPVBitmap()->GetWidth(), 2400);
        EXPECT_TRUE(dialog.Preview().FullSize());
        EXPECT_DOUBLE_EQ(view.Zoom(), 200);
        box.Pick("ZoomCombo", "Fit");
        EXPECT_TRUE(view.AutoFit);
        box.Cancel();
    };
    {
        // Lives in a block of its own, so that the first script is gone before the second is set
        // up for the next showing.
        const ExpectedDialog first(script);
        dialog.Execute();
    }
    EXPECT_EQ(zoomItems, 11);
    const ExpectedDialog second(script);
    dialog.Execute();
    EXPECT_EQ(zoomItems, 11);
}

TEST_F(OpenPictureDialogTest, AMultiPageTiffWithoutAllFramesIsOnePictureThatCountsItsPages)
{
    const QString tiff = WriteTiffPages("pages.tif", 3);
    TOpenPictavoDialog dialog;
    dialog.SetInitialDir(Folder());
    dialog.ShowAllFrames = false;
    const ExpectedDialog script([&](WindowDriver& box) {
        ShowFolder(box, Folder());
        ClickFile(box, tiff);
        box.WaitFor([&] { return !Line(box, 2).isEmpty(); }, "the lines filled");
        // The size is that of the first page, 60 wide, and only the count tells of the other two.
        EXPECT_EQ(Line(box, 2), "60 x 40 pixels, 3 frames, 16M Colors");
        EXPECT_EQ(dialog.Preview().PreviewFrameCount(), 3);
        EXPECT_TRUE(dialog.Preview().PictureView().isVisible());
        box.Cancel();
    });
    dialog.Execute();
}

TEST_F(OpenPictureDialogTest, TheChosenFilesAndTheCloseQuery)
{
    const QString a = WritePhotograph("a.png", 40, 30, "PNG");
    const QString b = WritePhotograph("b.png", 40, 30, "PNG");
    TOpenPictavoDialog dialog;
    dialog.SetInitialDir(Folder());
    dialog.Options |= ofAllowMultiSelect;
    QList<QStringList> asked;
    bool allow = false;
    // Files must already hold the new choice when the query comes, since a handler decides by it.
    // The answer follows a variable that the script changes between its two attempts.
    dialog.OnCanClose = [&](TOpenPictavoDialog& sender, bool& canClose) {
        asked << sender.Files;
        canClose = allow;
    };
    const ExpectedDialog script([&](WindowDriver& box) {
        ShowFolder(box, Folder());
        // Several names are typed in quotes with a space between them, the form in which Qt's
        // dialog takes more than one file.
        box.Type("fileNameEdit", "\"a.png\" \"b.png\"");
        box.Accept();
        // Refused: the dialog stays.
        EXPECT_TRUE(box.Window().isVisible());
        allow = true;
        box.Accept();
    });
    ASSERT_TRUE(dialog.Execute());
    // One query for each Accept: the refused one is not remembered and the second asks afresh.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], QStringList({a, b}));
    EXPECT_EQ(dialog.Files, QStringList({a, b}));
    EXPECT_EQ(dialog.GetFileName(), a);
    // The first entry's default extension is ".jpg".
    EXPECT_TRUE(dialog.Options & ofExtensionDifferent);
    EXPECT_EQ(dialog.FilterIndex, 1);
}

TEST_F(OpenPictureDialogTest, PicturesWithColonsOrBarsInTheirNamesPreviewAndOpen)
{
    for (const char* name : {"frame::2.png", "left|right.png"}) {
        const QString path = WritePhotograph(name, 50, 40, "PNG");
        TOpenPictavoDialog dialog;
        dialog.SetInitialDir(Folder());
        // A script and a dialog are made for each name, so a path left over from the first round
        // cannot make the second one pass.
        const ExpectedDialog script([&](WindowDriver& box) {
            ShowFolder(box, Folder());
            ClickFile(box, path);
            box.WaitFor([&] { return Line(box, 2).startsWith("50 x 40 pixels"); }, "the lines filled");
            EXPECT_EQ(dialog.Preview().PictureView().GetPVBitmap()->GetWidth(), 50);
            box.Accept();
        });
        ASSERT_TRUE(dialog.Execute()) << name;
        EXPECT_EQ(dialog.GetFileName(), path);
        EXPECT_EQ(dialog.Files, QStringList{path});
    }
    // The frames of an animation whose name holds "::" itself.
    const QString gif = WriteAnimation("dawn::1|2.gif", {10, 10});
    TOpenPictavoDialog dialog;
    dialog.SetInitialDir(Folder());
    const ExpectedDialog script([&](WindowDriver& box) {
        ShowFolder(box, Folder());
        ClickFile(box, gif);
        TPictavoMView& frames = dialog.Preview().FramesView();
        box.WaitFor([&] { return frames.isVisible() && frames.GetImageCount() == 2; }, "the frames shown");
        // GIF pictures have a palette of at most 256 colours, although the frames were drawn with
        // more.
        EXPECT_EQ(Line(box, 2), "160 x 120 pixels, 2 frames, 256 Colors");
        for (int frame = 0; frame < 2; ++frame) {
            // Asks for the frame itself, since a correct count alone would not show that the name
            // was split in the right place when reading it. Each bitmap is given back before the
            // next is taken.
            TPVBitmap* bitmap = frames.GetBitmap(frame);
            ASSERT_NE(bitmap, nullptr);
            EXPECT_EQ(bitmap->GetWidth(), 160) << frame;
            frames.ReleaseBitmap(frame, false);
        }
        box.Accept();
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.GetFileName(), gif);
}

TEST_F(OpenPictureDialogTest, ScreenshotOfThePaneOnAPhotograph)
{
    const QString jpeg = WritePhotograph("sunset over the lake.jpg", 1200, 800, "JPEG");
    WritePhotograph("meadow.png", 300, 200, "PNG");
    QDir().mkpath(Picture("Holidays"));
    TOpenPictavoDialog dialog;
    dialog.SetInitialDir(Folder());
    const ExpectedDialog script([&](WindowDriver& box) {
        ShowFolder(box, Folder());
        ClickFile(box, jpeg);
        box.WaitFor([&] { return !Line(box, 3).isEmpty(); }, "the lines filled");
        // Lets the events already queued, repaints among them, run before the window is captured.
        QTest::qWait(0);
        // The scale of the screen goes into the name, "@2x" for a ratio of 2, so runs at different
        // scales do not overwrite each other's pictures.
        EXPECT_TRUE(box.SaveScreenshot(ScreenshotPath(
            Path(), QString("open-picture-dialog-photograph@%1x.png").arg(box.Window().devicePixelRatio()))));
        box.Cancel();
    });
    dialog.Execute();
}

// The list's folder shown in the dialog: its database files are listed, never opened, so the engine keeps its locks.
class OpenPictureDialogListTest : public ListTest {
protected:
    // With POSIX record locks, closing any descriptor of a file drops all the locks the process
    // has on it. A preview that merely opened and closed this file could thus take the engine's
    // locks away.
    QString MainFile() const { return ListFolder() + "qvn_main.dat"; }
};

TEST_F(OpenPictureDialogListTest, SelectingTheListsFilesLeavesTheListLocked)
{
    // The locks are checked before the dialog opens, so that a later failure can be put down to
    // the dialog.
    ASSERT_TRUE(ProcessHoldsLockOn(MainFile()));
    ASSERT_TRUE(ProcessHoldsLockOn(MainFile() + "-shm"));
    TPVBitmap bitmap;
    FillBitmap(bitmap, 30, 20, 0x808080);
    // A picture that can be previewed, placed in the list's own folder, so that the script can
    // fill the pane between the database files.
    const QString beside = ListFolder() + "logo.png";
    ASSERT_TRUE(TPictavoIO::CreateForBitmap(bitmap)->SaveToFile(beside, kFileTypePNG));

    TOpenPictavoDialog dialog;
    dialog.SetInitialDir(ListFolder());
    const ExpectedDialog script([&](WindowDriver& box) {
        ShowFolder(box, ListFolder());
        box.Pick("fileTypeCombo", "All Files (*.*)");
        for (const char* side : {"", "-wal", "-shm"}) {
            const QString file = MainFile() + side;
            // The side files exist only in some states of the database, so a missing one is passed
            // over.
            if (!QFileInfo::exists(file))
                continue;
            // The pane is filled first each time. Otherwise the wait for empty lines would be met
            // by the file before, and prove nothing about this one.
            ClickFile(box, beside);
            box.WaitFor([&] { return !Line(box, 1).isEmpty(); }, "the picture beside the list previewed");
            ClickFile(box, file);
            box.WaitFor([&] { return Line(box, 1).isEmpty(); }, "the pane emptied");
            EXPECT_TRUE(ProcessHoldsLockOn(MainFile())) << side;
            EXPECT_TRUE(ProcessHoldsLockOn(MainFile() + "-shm")) << side;
        }
        box.Cancel();
    });
    dialog.Execute();
    // Asked again after the dialog has gone, since closing it is another moment at which an open
    // file would be let go.
    EXPECT_EQ(DatabaseFilesWithoutLocks(), QStringList());
    EXPECT_TRUE(ProcessHoldsLockOn(MainFile()));
}

TEST_F(OpenPictureDialogTest, AFailedLoadEmptiesThePaneWhetherTheReaderFailsOrStops)
{
    const QString good = WritePhotograph("good.png", 40, 30, "PNG");
    const QString broken = Picture("broken.png");
    // The name and the first eight bytes say PNG, but what follows is no valid chunk, so the
    // reader starts on the file and then fails.
    WriteFile("pictures/broken.png", QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(200, 'x'));
    TOpenPictavoDialog dialog;
    dialog.SetInitialDir(Folder());
    const ExpectedDialog script([&](WindowDriver& box) {
        ShowFolder(box, Folder());
        for (const int way : {0, 1, 2}) {
            // Way 0 uses the dialog's own reader on the broken file. Ways 1 and 2 install a
            // handler that does read the good picture and then stops or throws, so a picture
            // already loaded must be discarded too.
            const bool byHandler = way > 0;
            if (byHandler) {
                // A handler of its own that stops the read, or throws, counts as a failed one too.
                dialog.OnPreviewFile = [way](TOpenPictavoDialog& sender, QWidget*, const QString& name, bool) {
                    TPictavoIO& io = sender.Preview().PictureView().GetIO();
                    io.LoadFromFileAuto(name);
                    if (!name.endsWith("good.png"))
                        return;
                    if (way == 2)
                        throw std::runtime_error("the handler cannot read it");
                    io.SetAborting(true);
                };
            }
            // The order turns round for the handlers, as there the good picture is the one that
            // must fail. Way 0 ends on the broken file and way 1 on the good one, so in way 2 both
            // clicks select a new file.
            ClickFile(box, byHandler ? broken : good);
            // The broken file leaves the lines empty, so with a handler there is nothing to wait
            // for here.
            box.WaitFor([&] { return byHandler || !Line(box, 1).isEmpty(); }, "the good picture previewed");
            ClickFile(box, byHandler ? good : broken);
            box.WaitFor([&] { return Line(box, 1).isEmpty(); }, "the pane emptied");
            EXPECT_FALSE(box.Find<QToolButton>("PreviewButton").isEnabled()) << way;
            // A width of 1 shows that no part of the picture read before the failure stays in the
            // view.
            EXPECT_EQ(dialog.Preview().PictureView().GetPVBitmap()->GetWidth(), 1) << way;
        }
        box.Cancel();
    });
    dialog.Execute();
}

TEST_F(OpenPictureDialogTest, ThePreviewWindowShowsThePictureWholeAtItsOwnSize)
{
    const QString jpeg = WritePhotograph("harbour.jpg", 300, 200, "JPEG");
    TOpenPictavoDialog dialog;
    dialog.SetInitialDir(Folder());
    const ExpectedDialog script([&](WindowDriver& box) {
        ShowFolder(box, Folder());
        ClickFile(box, jpeg);
        box.WaitFor([&] { return !Line(box, 1).isEmpty(); }, "the picture previewed");
        EXPECT_FALSE(dialog.Preview().FullSize());
        {
            // The window opens from inside this one's script: a watcher of its own handles it.
            const ExpectedDialog window([&](WindowDriver& form) {
                EXPECT_EQ(form.Window().objectName(), "PreviewForm");
                EXPECT_EQ(form.Window().windowTitle(), jpeg);
                auto& big = dynamic_cast<TPictavoVect&>(form.Find<QWidget>("PictavoView"));
                EXPECT_EQ(big.GetPVBitmap()->GetWidth(), 300);
                EXPECT_EQ(big.GetPVBitmap()->GetHeight(), 200);
                // A picture smaller than the screen gets a window of its own size.
                EXPECT_EQ(big.width() - big.frameWidth() * 2, 300);
                EXPECT_EQ(big.height() - big.frameWidth() * 2, 200);
                EXPECT_TRUE(dialog.Preview().FullSize());
                form.Cancel();
            });
            // The click opens the window and comes back when the inner script has closed it, so
            // that script must be in place beforehand and is gone before the outer one goes on.
            box.Click("PreviewButton");
        }
        box.Cancel();
    });
    dialog.Execute();
}

TEST_F(OpenPictureDialogTest, TheWindowTakesItsSettingsAndTellsItsEvents)
{
    WritePhotograph("a.png", 40, 30, "PNG");
    QDir().mkpath(Picture("inner"));
    TOpenPictavoDialog dialog;
    dialog.SetInitialDir(Folder());
    dialog.ShowPlacesBar = false;
    dialog.FileView = pvdvLargeIcons;
    dialog.SetPreviewSize(pvspLarge);
    QStringList events;
    // The handlers write into one list, so the order between different events can be checked and
    // not just that each came.
    dialog.OnCreateCustomControls = [&](TOpenPictavoDialog&) { events << "create"; };
    dialog.OnShow = [&](TPVCommonDialog&) { events << "show"; };
    dialog.OnFolderChange = [&](TOpenPictavoDialog&) { events << "folder"; };
    dialog.OnClose = [&](TPVCommonDialog&) { events << "close"; };
    dialog.OnDestroyCustomControls = [&](TOpenPictavoDialog&) { events << "destroy"; };
    const ExpectedDialog script([&](WindowDriver& box) {
        EXPECT_FALSE(box.Find<QWidget>("sidebar").isVisible());
        auto& list = box.Find<QListView>("listView");
        // Large icons are no mode of their own in Qt's dialog: it stays in list mode, and the list
        // widget inside is switched to icons.
        EXPECT_EQ(FileWindow(box).viewMode(), QFileDialog::List);
        EXPECT_EQ(list.viewMode(), QListView::IconMode);
        EXPECT_EQ(list.iconSize(), QSize(48, 48));
        EXPECT_GE(box.Find<QWidget>("PicturePanel").width(), 381);
        EXPECT_EQ(box.Find<QLabel>("InfoLine1").alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        EXPECT_TRUE(box.Find<QCheckBox>("PreviewCheck").isVisible());
        ShowFolder(box, Folder());
        // Entering a folder, as the user does with a double click.
        ClickFile(box, Picture("inner"));
        // Taken after the click, which made the folder the current item; the double click is aimed
        // at that item's centre.
        QAbstractItemView& view = FileList(box);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                           view.visualRect(view.currentIndex()).center());
        box.WaitFor([&] { return events.contains("folder"); }, "the folder change told");
        box.Cancel();
    });
    dialog.Execute();
    // Only the ends of the sequence are fixed. "folder" may come more than once in between, from
    // the script's own move as well as the double click, so it is only looked for.
    EXPECT_EQ(events.first(), "create");
    EXPECT_EQ(events.mid(events.size() - 2), QStringList({"close", "destroy"}));
    EXPECT_TRUE(events.contains("show") && events.contains("folder")) << events.join(' ').toStdString();
    EXPECT_LT(events.indexOf("show"), events.indexOf("close"));
    // Between showings the pane belongs to no window.
    EXPECT_EQ(dialog.Preview().PicturePanel().parentWidget(), nullptr);
}

TEST_F(OpenPictureDialogTest, AnAnimatedGifPlaysInThePaneWithEachFramesDelay)
{
    // GIF delays are in hundredths of a second and the timer's intervals in thousandths, so 20, 50
    // and 80 are expected as 200, 500 and 800.
    const QString gif = WriteAnimation("sunrise.gif", {20, 50, 80});
    TOpenPictavoDialog dialog;
    dialog.SetInitialDir(Folder());
    const ExpectedDialog script([&](WindowDriver& box) {
        ShowFolder(box, Folder());
        ClickFile(box, gif);
        TPictavoMView& frames = dialog.Preview().FramesView();
        box.WaitFor([&] { return frames.isVisible() && frames.GetImageCount() == 3; }, "the frames shown");
        EXPECT_FALSE(dialog.Preview().PictureView().isVisible());
        EXPECT_EQ(Line(box, 2), "160 x 120 pixels, 3 frames, 256 Colors");
        EXPECT_TRUE(Line(box, 1).startsWith("CompuServe Bitmap (GIF)"));
        EXPECT_FALSE(box.Find<QComboBox>("ZoomCombo").isEnabled());
        EXPECT_EQ(frames.SelectedImage(), 0);
        EXPECT_TRUE(box.SaveScreenshot(
            ScreenshotPath(Path(), QString("open-picture-dialog-gif@%1x.png").arg(box.Window().devicePixelRatio()))));

        // Each frame stays for its own delay: the timer is armed with it after the frame is shown.
        std::vector<int> shown;
        // Set before playing starts, so that the first frame is recorded as well.
        frames.OnPlayFrame = [&](TPictavoMView&, int index) { shown.push_back(index); };
        box.Click("PlayButton");
        EXPECT_TRUE(frames.Playing());
        EXPECT_FALSE(box.Find<QToolButton>("PreviewButton").isEnabled());
        std::vector<int> intervals;
        for (int frame = 0; frame < 3; ++frame) {
            box.WaitFor([&] { return static_cast<int>(shown.size()) > frame; }, QString("frame %1 shown").arg(frame));
            EXPECT_EQ(shown[frame], frame);
            // Read as soon as the frame is reported and before the next one comes, as the timer
            // then holds this frame's delay.
            intervals.push_back(frames.PlayTimerInterval());
        }
        EXPECT_EQ(intervals, (std::vector<int>{200, 500, 800}));
        EXPECT_TRUE(box.SaveScreenshot(ScreenshotPath(
            Path(), QString("open-picture-dialog-gif-playing@%1x.png").arg(box.Window().devicePixelRatio()))));
        // The handler writes to a variable of this script, so it is taken off before that variable
        // goes.
        frames.OnPlayFrame = nullptr;
        box.Click("PlayButton");
        EXPECT_FALSE(frames.Playing());
        // With playing stopped, no interval is armed, which shows as -1.
        EXPECT_EQ(frames.PlayTimerInterval(), -1);
        EXPECT_TRUE(box.Find<QToolButton>("PreviewButton").isEnabled());
        {
            // The preview window shows the current frame.
            const ExpectedDialog window([&](WindowDriver& form) {
                auto& big = dynamic_cast<TPictavoVect&>(form.Find<QWidget>("PictavoView"));
                EXPECT_EQ(big.GetPVBitmap()->GetWidth(), 160);
                EXPECT_EQ(big.GetPVBitmap()->GetHeight(), 120);
                form.Cancel();
            });
            box.Click("PreviewButton");
        }
        box.Cancel();
    });
    dialog.Execute();
}

TEST_F(OpenPictureDialogTest, AMultiPageTiffWithAllFramesShowsItsPages)
{
    const QString tiff = WriteTiffPages("pages.tif", 3);
    TOpenPictavoDialog dialog;
    // ShowAllFrames is left as the dialog sets it, in contrast to the test that turns it off and
    // gets the same file as a single picture.
    dialog.SetInitialDir(Folder());
    const ExpectedDialog script([&](WindowDriver& box) {
        ShowFolder(box, Folder());
        ClickFile(box, tiff);
        TPictavoMView& frames = dialog.Preview().FramesView();
        box.WaitFor([&] { return frames.isVisible() && frames.GetImageCount() == 3; }, "the pages shown");
        EXPECT_EQ(Line(box, 2), "60 x 40 pixels, 3 frames, 16M Colors");
        EXPECT_EQ(dialog.Preview().PreviewFrameCount(), 3);
        // Moving to the next page with the keys tells of it.
        frames.setFocus();
        QTest::keyClick(&frames, Qt::Key_Right);
        // Frames are counted from 0, so 1 is the second page, whose width is 60 + 10 = 70.
        box.WaitFor([&] { return dialog.Preview().CurrentFrame() == 1; }, "the second page selected");
        // The page is read when its cell is painted, and its size shown once every cell is.
        EXPECT_TRUE(box.WaitFor([&] { return Line(box, 2) == "70 x 40 pixels, 3 frames, 16M Colors"; },
                                "the second page's size"));
        // A single picture afterwards goes back to the picture view.
        const QString png = WritePhotograph("single.png", 30, 20, "PNG");
        // This file is written while the dialog is open; ClickFile waits until the model has
        // noticed it.
        ClickFile(box, png);
        box.WaitFor([&] { return dialog.Preview().PictureView().isVisible(); }, "the picture view shown");
        // The frames of the TIFF must be dropped and not merely hidden behind the picture view.
        EXPECT_EQ(frames.GetImageCount(), 0);
        box.Cancel();
    });
    dialog.Execute();
}

TEST_F(OpenPictureDialogTest, ANameTypedWithoutExtensionTakesTheTypesDefaultOne)
{
    const QString png = WritePhotograph("garden.png", 20, 20, "PNG");
    // Both files fit the typed name, so only the extension of the chosen type can decide between
    // them. Its entry is not the first, whose default is ".jpg".
    WritePhotograph("garden.jpg", 20, 20, "JPEG");
    TOpenPictavoDialog dialog;
    dialog.SetInitialDir(Folder());
    const ExpectedDialog script([&](WindowDriver& box) {
        ShowFolder(box, Folder());
        box.Pick("fileTypeCombo", "Portable Network Graphics (*.png)");
        // The extension has to have followed the pick before the name is accepted, or the old one
        // would be added.
        box.WaitFor([&] { return dialog.CurrentDefaultExt() == ".png"; }, "the type's extension taken");
        box.Type("fileNameEdit", "garden");
        box.Accept();
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.GetFileName(), png);
    // The file's extension is the type's default, so the flag stays clear, unlike with the two PNG
    // files chosen under the first entry.
    EXPECT_FALSE(dialog.Options & ofExtensionDifferent);
    EXPECT_EQ(dialog.FilterIndex, FilterIndexOfFileType(dialog.Filter, kFileTypePNG));
}
