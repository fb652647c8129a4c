// The multi-image view's texts, file information, filling from a folder and sorting, on a real window: what a fill
// admits and stores, the sort that keeps the selected number and moves the records, the gaps that grow for the
// captions, the hint under the mouse, and screenshots of cells with texts and check boxes.
#include "imaging/bitmap.h"
#include "ui/imaging/pictavo_mview.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The folder in the environment variable wins; the system's temporary folder serves when the
// variable is not set.
QString ScreenshotPath(const QString& name)
{
    return qEnvironmentVariable("QUORVANE_SCREENSHOTS", QDir::tempPath()) + '/' + name;
}

void SaveScreenshotOf(QWidget& widget, const QString& name)
{
    widget.grab().save(ScreenshotPath(QStringLiteral("%1@%2x.png").arg(name).arg(widget.devicePixelRatio())), "PNG");
}

// A picture file of the size, in a colour of its own, as another program would write it.
void WritePicture(const QString& path, int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setPen(colour.darker(160));
    // Lines run from the top edge to the mirrored place on the bottom edge, so they cross in the
    // middle. A width of 64 gives six of them, at x = 0, 12, 24, 36, 48 and 60.
    for (int x = 0; x < width; x += 12)
        painter.drawLine(x, 0, width - x, height);
    // The painter lets go of the image before it is saved.
    painter.end();
    // The extension picks the format, so "Alps.jpg" really is a JPEG. A failed ASSERT leaves only
    // this helper; the calling test runs on and reports its own failures as well.
    ASSERT_TRUE(image.save(path)) << path.toStdString();
}

void WriteFile(const QString& path, const QByteArray& content)
{
    // The file is closed when this local goes out of scope, so the content is on disk by the time
    // the caller reads its size.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A folder of three pictures, a text file, a hidden picture and a sub-folder.
class PictureFolder {
public:
    // The member dir is constructed before this body runs, so Path() already works here.
    PictureFolder()
    {
        WritePicture(Path("beach.png"), 64, 48, QColor(40, 120, 200));
        WritePicture(Path("Alps.jpg"), 80, 40, QColor(200, 200, 220));
        WritePicture(Path("city.png"), 30, 60, QColor(90, 60, 40));
        WritePicture(Path(".secret.png"), 10, 10, Qt::red);
        WriteFile(Path("notes.txt"), "not a picture");
        QDir(dir.path()).mkdir("trips");
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    QString Folder() const { return dir.path(); }

private:
    // Removes the folder with its content when the fixture dies. The tests declare the fixture
    // before the view, so the files outlive the view that shows them.
    QTemporaryDir dir;
};

// Gives a view already exposed on screen, so the mouse and layout checks work on real geometry.
// The wait uses EXPECT because ASSERT can't be used in a function that returns a value.
std::unique_ptr<TPictavoMView> ShownView(int width = 400, int height = 300)
{
    auto view = std::make_unique<TPictavoMView>();
    view->SetScrollBars(TPictavoMView::ssNone);
    view->SetGridWidth(-1);
    view->resize(width, height);
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    return view;
}

// File names without their folder, in the view's present order, so a list can be compared whatever
// the temporary path is.
QStringList Names(TPictavoMView& view)
{
    QStringList names;
    for (int i = 0; i < view.GetImageCount(); ++i)
        names.append(QFileInfo(view.GetImageFileName(i)).fileName());
    return names;
}

TEST(PictavoMViewTexts, AFillAdmitsWhatItIsAskedForAndCountsOnlyWhatItAdds)
{
    PictureFolder folder;
    auto view = ShownView();
    // A limit of 0 admits nothing, while -1 below sets no limit.
    view->FillFromDirectory(folder.Folder(), {.MaxCount = 0});
    EXPECT_EQ(view->GetImageCount(), 0);

    view->FillFromDirectory(folder.Folder(), {.MaxCount = -1, .IncludeFolders = true});
    QStringList names = Names(*view);
    // Sorted before comparing, since the order of the directory listing is not part of what this
    // test checks.
    names.sort();
    EXPECT_EQ(names, QStringList({"Alps.jpg", "beach.png", "city.png", "trips"}));
    EXPECT_EQ(view->SelectedImage(), view->GetImageCount() - 1) << "the last image is selected";
    for (int i = 0; i < view->GetImageCount(); ++i) {
        const QFileInfo file(view->GetImageFileName(i));
        // The kind comes from the entry: a folder, or a file whose extension is a picture format's.
        EXPECT_EQ(view->GetImageKind(i), file.isDir() ? kMImageFolder : 0) << file.fileName().toStdString();
        // What the listing gave is stored: the size of a file, and dates for both.
        EXPECT_EQ(view->GetImageFileSize(i), file.isDir() ? 0 : file.size()) << file.fileName().toStdString();
        EXPECT_NE(view->GetImageEditDate(i), 0);
        EXPECT_EQ(view->GetBottomText(i)->Caption(), file.fileName()) << "the default bottom text is the name";
    }

    // A refused entry is not counted: two more are taken after it.
    view->Clear();
    QStringList offered;
    // Called before the entry is stored: the index equals the count so far, which is the place the
    // entry would take. The first offer is refused because the list then holds one name; later
    // offers pass.
    view->OnImageAdd = [&](TPictavoMView&, int index, const QString& fileName, bool isFolder, bool, std::int64_t size,
                           double, double, bool& allow) {
        EXPECT_EQ(index, view->GetImageCount());
        EXPECT_FALSE(isFolder);
        EXPECT_EQ(size, QFileInfo(fileName).size());
        offered.append(QFileInfo(fileName).fileName());
        allow = offered.size() != 1;
    };
    view->FillFromDirectory(folder.Folder(), {.MaxCount = 2, .IncludeHidden = true});
    EXPECT_EQ(view->GetImageCount(), 2);
    // Four pictures qualify, the hidden one included. One is refused and two are taken, which
    // reaches MaxCount, so the fourth is never offered.
    EXPECT_EQ(offered.size(), 3);
    EXPECT_EQ(Names(*view), offered.mid(1));

    // The filter's lists: only whole extensions, and hidden files with IncludeHidden.
    view->Clear();
    // The handler expects no folders, and the fill from the links below does offer one.
    view->OnImageAdd = nullptr;
    // "PNG" matches ".png", so case doesn't matter, and excluding "pn" doesn't touch "png". The
    // JPEG falls out because it is not on the include list.
    view->FillFromDirectory(folder.Folder(),
                            {.IncludeHidden = true, .Filter = {.IncludeExtensions = "PNG", .ExcludeExtensions = "pn"}});
    names = Names(*view);
    names.sort();
    EXPECT_EQ(names, QStringList({".secret.png", "beach.png", "city.png"}));

    // Links are shown as what they point to: a picture with its size, a folder as a folder.
    QTemporaryDir links;
    ASSERT_TRUE(QFile::link(folder.Path("beach.png"), links.filePath("shortcut.png")));
    ASSERT_TRUE(QFile::link(folder.Path("trips"), links.filePath("trips link")));
    view->Clear();
    view->FillFromDirectory(links.path(), {.IncludeFolders = true});
    // By name alone "shortcut.png" would come first; the linked folder leads because folders go
    // before files in an ascending sort.
    view->Sort(pvsbFilename, true, true);
    EXPECT_EQ(Names(*view), QStringList({"trips link", "shortcut.png"}));
    EXPECT_EQ(view->GetImageKind(0), kMImageFolder);
    EXPECT_EQ(view->GetImageFileSize(1), QFileInfo(folder.Path("beach.png")).size());
}

TEST(PictavoMViewTexts, SortingKeepsTheSelectedNumberAndMovesTheRecords)
{
    PictureFolder folder;
    auto view = ShownView();
    view->FillFromDirectory(folder.Folder(), {.IncludeFolders = true});
    view->Sort(pvsbFilename, true, false);
    EXPECT_EQ(Names(*view), QStringList({"trips", "Alps.jpg", "beach.png", "city.png"}));
    // An index names a place and a record id names the image's record. Taking the id now lets the
    // test find the beach again after the sort, when it has moved from 2 to 1.
    const TPVMRecordId beach = view->RecordIdOf(2);
    int swaps = 0;
    // The destroying flag is tested first so that a call made while the view goes away touches
    // neither the view nor the counter, which is declared after the view and so dies before it.
    view->AddBitmapChangeEvent([&](TPVViewLink*, bool destroying) {
        if (!destroying && view->GetLastOperation() == pvloSwap)
            ++swaps;
    });

    // Number 2 is the beach here. After the descending sort it is the Alps, and the selection
    // stays on 2.
    view->SetSelectedImage(2);
    view->Sort(pvsbFilename, false, false);
    EXPECT_EQ(Names(*view), QStringList({"city.png", "beach.png", "Alps.jpg", "trips"})) << "folders go last";
    EXPECT_EQ(view->SelectedImage(), 2) << "the same number, whatever image came to it";
    EXPECT_EQ(view->IndexOfRecord(beach), 1) << "the record moved with its image";
    EXPECT_GT(swaps, 0) << "the companions hear of each exchange";

    view->Sort(pvsbFileSize, true, false);
    EXPECT_EQ(Names(*view).first(), "trips");
    // Starts at 2 so that the first pair is images 1 and 2, leaving out the folder at 0. Only the
    // sizes are compared, as the encoders decide which picture is the smallest.
    for (int i = 2; i < view->GetImageCount(); ++i)
        EXPECT_LE(view->GetImageFileSize(i - 1), view->GetImageFileSize(i));
    EXPECT_EQ(view->SortBy(), pvsbFileSize);

    // pvsbNone keeps the order; a custom comparison sorts by what it reads at the moment.
    const QStringList before = Names(*view);
    view->Sort(pvsbNone, true, false);
    EXPECT_EQ(Names(*view), before);
    // Passing j before i turns the order round. The paths share one folder, so the names decide:
    // "trips", "city", "beach", then "Alps", whose capital sorts lowest in a case-sensitive
    // comparison.
    view->SortCustom([&](int i, int j) {
        return QString::compare(view->GetImageFileName(j), view->GetImageFileName(i), Qt::CaseSensitive);
    });
    EXPECT_EQ(Names(*view), QStringList({"trips", "city.png", "beach.png", "Alps.jpg"}));
}

TEST(PictavoMViewTexts, CaptionsWidenTheGapsAndShowTheirMacros)
{
    PictureFolder folder;
    auto view = ShownView();
    EXPECT_EQ(view->UpperGap(), 0);
    EXPECT_EQ(view->BottomGap(), 0);
    const int index = view->AppendFile(folder.Path("beach.png"), {.Bottom = pvdtFilenameNoExt, .Top = pvdtFileSize});
    ASSERT_EQ(index, 0);
    // One height serves both gap checks, so they rely on the top and bottom texts having fonts of
    // equal height.
    const int h = QFontMetrics(view->GetTopText(0)->Font).height();
    EXPECT_EQ(view->UpperGap(), h + view->TextMargin() + 2);
    EXPECT_EQ(view->BottomGap(), h + view->TextMargin() + 4) << "framed cells take two more";
    EXPECT_EQ(view->ExpandTextMacro(view->GetBottomText(0)->Caption(), 0), "beach");
    // The size was never read: asking the macro reads it once, from the disk.
    EXPECT_EQ(view->GetImageFileSize(0), 0);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The default locale is shared by the whole process. It is fixed while size texts are compared
    // and set to C afterwards, so English formats don't leak into later tests.
    QLocale::setDefault(english);
    const qint64 size = QFileInfo(folder.Path("beach.png")).size();
    EXPECT_EQ(view->ExpandTextMacro("$pvm_filesize$", 0), FileSizeText(size));
    EXPECT_EQ(view->GetImageFileSize(0), size);
    EXPECT_EQ(view->ExpandTextMacro("$PVM_FILETYPE$", 0), "PNG image");
    // A macro is replaced only when it is the whole text; one extra character leaves everything as
    // it was. Letter case doesn't matter, as the lower-case size macro above shows.
    EXPECT_EQ(view->ExpandTextMacro("$PVM_FILENAME$!", 0), "$PVM_FILENAME$!");
    EXPECT_EQ(view->ExpandTextMacro("$PVM_FILENAME$", 7), "$PVM_FILENAME$") << "out of range";
    QLocale::setDefault(QLocale::c());

    // A missing file is read once: its size stays -1 and its dates 0.
    const int missing = view->AppendFile(folder.Path("gone.png"), {});
    // This first question triggers the read, so it has to come before the file is written below.
    // The size of -1 then marks a read that failed, and the late file changes nothing.
    EXPECT_EQ(view->GetImageCreateDate(missing), 0);
    EXPECT_EQ(view->GetImageFileSize(missing), -1);
    WritePicture(folder.Path("gone.png"), 4, 4, Qt::blue);
    EXPECT_EQ(view->GetImageEditDate(missing), 0);
    EXPECT_EQ(view->GetImageKind(missing), 0) << "a picture's extension, whether or not the file is there";
    // AppendFile takes a file that a fill would pass over; its extension is no picture format's,
    // which gives kind 1.
    EXPECT_EQ(view->GetImageKind(view->AppendFile(folder.Path("notes.txt"), {})), 1);
    EXPECT_EQ(view->GetImageCreateDate(99), 0) << "out of range";
}

TEST(PictavoMViewTexts, TheHintFollowsTheMouse)
{
    PictureFolder folder;
    auto view = ShownView();
    view->SetShowThumbnailHint(true);
    view->FillFromDirectory(folder.Folder(), {.IncludeFolders = true});
    view->Sort(pvsbFilename, true, false);
    // The sort put the folder at 0 and "Alps.jpg" at 1. Ten pixels in from the corner lies inside
    // the cell.
    const QPoint first(view->GetImageX(1) + 10, view->GetImageY(1) + 10);
    QTest::mouseMove(view->viewport(), first);
    EXPECT_TRUE(view->HintText().startsWith("File: Alps.jpg\nFolder: ")) << view->HintText().toStdString();
    EXPECT_EQ(view->viewport()->toolTip(), view->HintText());
    QTest::mouseMove(view->viewport(), QPoint(view->GetImageX(0) + 10, view->GetImageY(0) + 10));
    EXPECT_TRUE(view->HintText().startsWith("Folder: " + folder.Path("trips")));
    // No cell reaches the far corner of the client area, so the hint must be emptied, not left at
    // the last image.
    QTest::mouseMove(view->viewport(), QPoint(view->ClientWidth() - 2, view->ClientHeight() - 2));
    EXPECT_EQ(view->HintText(), "");
}

TEST(PictavoMViewTexts, ScreenshotsOfCellsWithTextsSelectionsAndCheckBoxes)
{
    PictureFolder folder;
    for (int i = 0; i < 6; ++i)
        WritePicture(folder.Path(QString("photo %1 with a long name.png").arg(i)), 120 + 20 * i, 90,
                     QColor::fromHsv(i * 50, 150, 220));
    QWidget sheet;
    sheet.resize(900, 330);
    std::vector<TPictavoMView*> views;
    for (const auto style : {TPictavoMView::pvssFilled, TPictavoMView::pvssAround}) {
        // The sheet owns the view as its parent and deletes it; the vector only borrows the
        // pointers.
        auto* view = new TPictavoMView(&sheet);
        view->setGeometry(style == TPictavoMView::pvssFilled ? 0 : 450, 0, 450, 330);
        view->SetThumbWidth(130);
        view->SetThumbHeight(130);
        view->SetGridWidth(-1);
        view->SoftShadow.Enabled = true;
        view->SetSelectionStyle(style);
        view->SetCheckboxes(TPictavoMView::pvcbTopLeft);
        view->SetEnableMultiSelect(true);
        view->FillFromDirectory(folder.Folder(), {.Texts = {.DelayLoad = false, .Info = pvdtImageDimensions},
                                                  .Filter = {.ExcludeExtensions = "jpg"}});
        views.push_back(view);
    }
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    for (TPictavoMView* view : views) {
        // Sorted before anything is marked, because marks are set by index. With the JPEG excluded
        // the order is beach, city, photo 0, photo 1, so city and photo 1 are checked and photo 0
        // is selected.
        view->Sort(pvsbFilename, true, false);
        view->SetChecked(1, true);
        view->SetChecked(3, true);
        view->SetSelectedImage(2);
        view->SetViewXY(0, 0);
    }
    SaveScreenshotOf(sheet, "mview-texts");
}

}  // namespace
