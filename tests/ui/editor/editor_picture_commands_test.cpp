// The commands that change a selected picture, in the real editor: turns, filters, sizes, alignment and border, and
// the one step of undo and the reset, with the working files they leave in the temporary picture folder.
#include "compose/picture_names.h"
#include "foundation/settings/editor_settings.h"
#include "imaging/bitmap.h"
#include "imaging/colour_adjustments.h"
#include "imaging/colour_helpers.h"
#include "imaging/file_formats.h"
#include "imaging/picture_helpers.h"
#include "imaging/picture_io.h"
#include "imaging/sharpen_crop_corners.h"
#include "imaging/soft_shadow.h"
#include "tests/support/program_test.h"
#include "tests/ui/editor/editor_test_window.h"
#include "ui/controls/color_combo_box.h"
#include "ui/imaging/preview_dialog.h"
#include "ui/imaging/preview_page.h"

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>

#include <cstring>
#include <functional>
#include <memory>

namespace {

using PixelRule = std::function<TRGB(int x, int y)>;

// The tests share one course: WritePicture makes a file under "pics", StartEditing opens the
// document, Insert places and selects the picture, and Run triggers a command, after which Shown
// and WorkingFiles tell which file is displayed and what is left on disk. A failed ASSERT inside a
// void helper ends that helper, not the test that called it.
class EditorPictureCommandsTest : public EditorWindowTest {
protected:
    /// A picture of the user's, outside the temporary picture folder, written by the library in the format of the
    /// name.
    QString WritePicture(const QString& name, int width, int height, int fileType, const PixelRule& pixel)
    {
        TPVBitmap picture;
        EXPECT_TRUE(picture.Allocate(width, height, pv24RGB));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const TRGB colour = pixel(x, y);
                // A pv24RGB row holds three bytes a pixel, so pixel x starts at byte x * 3, and
                // the copy takes exactly three bytes to stay inside the row at its last pixel.
                std::memcpy(picture.Scanline(y) + x * 3, &colour, 3);
            }
        // The folder must exist before the file is saved; mkpath also succeeds when it is already
        // there, so a test may write several pictures.
        QDir().mkpath(Path("pics"));
        const auto io = TPictavoIO::CreateForBitmap(picture);
        EXPECT_TRUE(io->SaveToFile(Path("pics/" + name), fileType)) << name.toStdString();
        return Path("pics/" + name);
    }

    /// Smooth colour with sharp edges, so that a turn or a filter shows everywhere.
    static TRGB Pattern(int x, int y)
    {
        // The casts wrap at 256: red starts again at x = 64 and green at y = 52, so a 64 × 48
        // picture has smooth ramps up to 252 and 235. The third channel jumps between 20 and 230
        // in squares of 8 pixels; pixel (8, 0) is (32, 0, 230).
        return CreateRGB(static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 5),
                         (x / 8 + y / 8) % 2 ? 230 : 20);
    }

    // Brings a file of either format to 24 bits, the layout that Pixel, SamePixels, MaxDifference
    // and TurnedLeft rely on when they step three bytes a pixel.
    static std::unique_ptr<TPVBitmap> Decode(const QString& path)
    {
        auto picture = std::make_unique<TPVBitmap>();
        const auto io = TPictavoIO::CreateForBitmap(*picture);
        EXPECT_TRUE(io->LoadFromFile(path)) << path.toStdString();
        EXPECT_TRUE(picture->ConvertToAllowedFormat(1u << pv24RGB, true));
        return picture;
    }

    // The picture must be 24 bits and the point inside it; neither is checked here.
    static TRGB Pixel(TPVBitmap& picture, int x, int y)
    {
        TRGB colour;
        std::memcpy(&colour, picture.Scanline(y) + x * 3, 3);
        return colour;
    }

    // The sizes are compared first, so that no row is read past its end. Each row is compared over
    // width * 3 bytes, which leaves any padding at its end out of the result.
    static bool SamePixels(TPVBitmap& a, TPVBitmap& b)
    {
        if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
            return false;
        for (int y = 0; y < a.GetHeight(); ++y)
            if (std::memcmp(a.Scanline(y), b.Scanline(y), static_cast<std::size_t>(a.GetWidth()) * 3) != 0)
                return false;
        return true;
    }

    /// The largest difference of a channel; 256 for pictures of different sizes.
    static int MaxDifference(TPVBitmap& a, TPVBitmap& b)
    {
        if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
            return 256;
        // Works byte by byte, so each channel counts on its own. Two bytes differ by at most 255,
        // which is why the 256 for unlike sizes fails any tolerance a test may set.
        int most = 0;
        for (int y = 0; y < a.GetHeight(); ++y)
            for (int x = 0; x < a.GetWidth() * 3; ++x)
                most = std::max(most, std::abs(int(a.Scanline(y)[x]) - int(b.Scanline(y)[x])));
        return most;
    }

    /// A quarter turn to the left of the picture, pixel for pixel.
    static std::unique_ptr<TPVBitmap> TurnedLeft(TPVBitmap& source)
    {
        // Width and height change places, and pixel (x, y) of the result comes from column width -
        // 1 - y of row x. For a 64 × 48 source the result is 48 × 64, and its top left pixel is
        // the source's (63, 0), the top right one.
        auto turned = std::make_unique<TPVBitmap>();
        EXPECT_TRUE(turned->Allocate(source.GetHeight(), source.GetWidth(), pv24RGB));
        for (int y = 0; y < turned->GetHeight(); ++y)
            for (int x = 0; x < turned->GetWidth(); ++x)
                std::memcpy(turned->Scanline(y) + x * 3, source.Scanline(x) + (source.GetWidth() - 1 - y) * 3, 3);
        return turned;
    }

    // Covers the whole content of the file, so a rewrite shows even if the picture would decode to
    // the same pixels, as long as one byte differs.
    static QByteArray Hash(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

    /// The files of the temporary picture folder, sorted.
    QStringList WorkingFiles() const
    {
        // The iterator promises no order, so the list is sorted before tests compare it with lists
        // of their own. A folder that does not exist gives an empty list.
        QStringList files;
        QDirIterator it(Path("Images"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        return files;
    }

    /// The name for the scale the test runs at.
    static QString ScaledName(const QString& name)
    {
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
        return name + (scale.isEmpty() || scale == "1" ? QString() : "@" + scale + "x") + ".png";
    }

    // Must run before Insert and Run. It waits for the text of the body before asking for the
    // focus, and then for the focus itself, so that the first command does not meet a document
    // that is still loading.
    void StartEditing()
    {
        Initialize();
        frame->SetHTMLBody("<html><body><p>Pictures:</p></body></html>");
        WaitForDocument("Pictures:");
        Html().setFocus();
        ASSERT_TRUE(Show().WaitFor([&] { return frame->HTMLActive(); }, "the document's focus"));
    }

    /// Inserts the file through the picture command and its chooser, as the user does, and selects it.
    void Insert(const QString& file)
    {
        // The old count serves twice: the wait looks for one picture more, and the count is then
        // the index of the new one. That holds as long as the picture is inserted after those
        // already there.
        const qsizetype before = Html().Pictures().size();
        // The answer for the chooser has to be in place before the action is triggered.
        prompts.ExpectChoice("Insert Image", file);
        Action("actPictureFromFile").trigger();
        ASSERT_TRUE(Show().WaitFor([&] { return Html().Pictures().size() == before + 1; }, "the inserted picture"));
        Select(static_cast<int>(before));
    }

    // The buttons are refreshed at once, so a test can check which commands are enabled right
    // after selecting.
    void Select(int index)
    {
        ASSERT_TRUE(Html().SelectPicture(index));
        frame->UpdateEditorButtons();
    }

    /// The file that the selected picture shows.
    QString Shown() { return FileUrlToPath(Html().SelectedPicture().Source); }

    /// Runs the command on the selected picture; it must be enabled.
    void Run(const char* name)
    {
        // The refresh comes first because the enabled state may date from an earlier selection.
        // The check matters: triggering a disabled QAction does nothing, and a test that expects
        // no change would then pass for the wrong reason.
        frame->UpdateEditorButtons();
        ASSERT_TRUE(Action(name).isEnabled()) << name;
        Action(name).trigger();
        // The mirror is awaited before the second refresh, so that both the buttons and a
        // following Shown or ShownSize see the document after the command.
        ASSERT_TRUE(Html().WaitForMirror());
        frame->UpdateEditorButtons();
    }

    // Sets both sides independently, so a picture can be distorted on purpose, and returns once
    // the document reports the new size. A picture must be selected.
    void ShowAtSize(int width, int height)
    {
        HtmlPicture picture = Html().SelectedPicture();
        picture.Width = width;
        picture.Height = height;
        Html().SetPictureAttributes(picture);
        ASSERT_TRUE(Show().WaitFor(
            [&] {
                const HtmlPicture shown = Html().SelectedPicture();
                return shown.Width == width && shown.Height == height;
            },
            "the picture at its size"));
    }

    // The size at which the document shows the selected picture, which may differ from the pixel
    // size of its file.
    QSize ShownSize()
    {
        const HtmlPicture shown = Html().SelectedPicture();
        return {shown.Width, shown.Height};
    }
};

// Follows the working files through the life of one undo step: none at first, one after the first
// turn, two after the second, one after undo and none after the reset.
TEST_F(EditorPictureCommandsTest, TwoTurnsUndoAndResetLeaveOnlyTheFilesThatAreShownAndNeverTouchTheUsersFile)
{
    // 64 × 48: whole blocks, so that the quarter turns move the coded blocks and lose nothing.
    const QString original = WritePicture("holiday.jpg", 64, 48, kFileTypeJPEG, Pattern);
    const QByteArray hash = Hash(original);
    // Decoded before any command runs, as the measure for the turns and for the picture that the
    // reset brings back.
    const auto decoded = Decode(original);
    StartEditing();
    Insert(original);
    ASSERT_EQ(Shown(), original) << "a JPEG of a clean name is shown as it is";
    EXPECT_TRUE(WorkingFiles().isEmpty());
    EXPECT_FALSE(Action("actPictureUndoLast").isEnabled());
    EXPECT_FALSE(Action("actPictureReset").isEnabled());

    Run("actPictureRotateLeft");
    const QString first = Shown();
    // Comparing whole lists checks the count and the path together: the file shown is there and
    // nothing else is.
    EXPECT_EQ(WorkingFiles(), QStringList{first});
    EXPECT_TRUE(IsInTemporaryPictureFolder(first));
    EXPECT_EQ(frame->EmbeddedImages(), QStringList{first});
    const auto firstTurn = Decode(first);
    // The coded blocks move as they are; decoding the turned blocks rounds within the inverse transform's steps.
    EXPECT_LE(MaxDifference(*firstTurn, *TurnedLeft(*decoded)), 2);
    EXPECT_TRUE(Action("actPictureUndoLast").isEnabled());
    EXPECT_TRUE(Action("actPictureReset").isEnabled());

    Run("actPictureRotateLeft");
    const QString second = Shown();
    QStringList both = {first, second};
    // WorkingFiles is sorted by name, which need not be the order in which the files were made.
    both.sort();
    EXPECT_EQ(WorkingFiles(), both) << "the first turn stays for the undo step";
    const auto halfTurn = Decode(second);
    // Measured against the first turn and not against the original, so the allowance of 2 covers a
    // single turn and does not have to grow with their number.
    EXPECT_LE(MaxDifference(*halfTurn, *TurnedLeft(*firstTurn)), 2);

    Run("actPictureUndoLast");
    EXPECT_EQ(Shown(), first) << "undo after two turns shows the first turn";
    EXPECT_EQ(WorkingFiles(), QStringList{first});
    EXPECT_EQ(frame->EmbeddedImages(), QStringList{first});
    // Undo goes back one step and is then used up, while the reset stays on offer because the
    // first turn is still not the original.
    EXPECT_FALSE(Action("actPictureUndoLast").isEnabled());
    EXPECT_TRUE(Action("actPictureReset").isEnabled());

    Run("actPictureReset");
    EXPECT_EQ(Shown(), original);
    EXPECT_TRUE(WorkingFiles().isEmpty());
    EXPECT_EQ(frame->EmbeddedImages(), QStringList{original});
    EXPECT_FALSE(Action("actPictureReset").isEnabled());
    EXPECT_FALSE(Action("actPictureUndoLast").isEnabled());
    EXPECT_EQ(Hash(original), hash) << "the user's file is never written";
    EXPECT_TRUE(SamePixels(*Decode(Shown()), *decoded));

    // Four quarter turns bring back the very blocks of the original: nothing was lost on the way.
    for (int turn = 0; turn < 4; ++turn)
        Run("actPictureRotateRight");
    // No tolerance here, unlike the single turns above: the blocks are back in their places, so
    // decoding them must give identical pixels.
    EXPECT_TRUE(SamePixels(*Decode(Shown()), *decoded));
    // The folder does not grow with the number of turns: after four of them it still holds two
    // files.
    EXPECT_EQ(WorkingFiles().size(), 2) << "the undo step's older file and the one shown";
    EXPECT_EQ(Hash(original), hash);
}

TEST_F(EditorPictureCommandsTest, AnOddTurnThroughTheDialogIsWrittenAnewAtTheSettingsQualityWithItsCorners)
{
    // Set before the command runs. The reference below is written with the same 60, so equal
    // pixels show that the command took its quality from this setting.
    Instance<TImageSettings>().JPEGQuality = 60;
    const QString original = WritePicture("odd.jpg", 64, 48, kFileTypeJPEG, Pattern);
    StartEditing();
    Insert(original);
    const struct {
        const char* Colour;  ///< picked in the dialog; null leaves the box as it opens
        TColor Corners;
    } cases[] = {{"White", 0xFFFFFF}, {nullptr, 0x000000}};
    for (const auto& c : cases) {
        Select(0);
        // Made before Run because the dialog opens while the command is running; the handler then
        // fills it in and accepts it.
        const ExpectedDialog dialog([&](WindowDriver& d) {
            d.Type("edtDegrees", "45");
            if (c.Colour)
                d.Pick("cmbBackground", c.Colour);
            d.Accept();
        });
        Run("actPictureRotateOther");
        const QString turned = Shown();
        // Stops here if nothing was turned, since the comparison with the reference would then say
        // little about the cause.
        ASSERT_NE(turned, original);
        // The same turn by hand: the counter-clockwise 315, quality 3, re-encoded at the setting's quality.
        ASSERT_TRUE(RotateImageFile(original, Path("reference.jpg"), 60, 315, 3, true, c.Corners));
        const auto result = Decode(turned);
        EXPECT_TRUE(SamePixels(*result, *Decode(Path("reference.jpg")))) << (c.Colour ? c.Colour : "as it opens");
        const TRGB corner = Pixel(*result, 0, 0);
        // A TColor keeps red in its lowest byte and blue in its third, hence the mask alone for
        // red and the shift by 16 for blue. After a turn by 45 degrees the pixel (0, 0) is
        // background, and the margin of 8 allows for the loss of JPEG.
        EXPECT_NEAR(corner.r, c.Corners & 0xFF, 8);
        EXPECT_NEAR(corner.b, c.Corners >> 16 & 0xFF, 8);
        // The next case must start from the original again, because its reference is made from
        // that file and not from an already turned one.
        Run("actPictureReset");
    }

    // A whole turn answers as Cancel does: nothing changes and nothing is reported.
    const ExpectedDialog whole([](WindowDriver& d) {
        // 360 is a full circle, so the dialog is accepted and yet there is nothing to turn.
        d.Type("edtDegrees", "360");
        d.Accept();
    });
    Select(0);
    Run("actPictureRotateOther");
    EXPECT_EQ(Shown(), original);
    EXPECT_TRUE(WorkingFiles().isEmpty());
}

TEST_F(EditorPictureCommandsTest, APastedPictureSurvivesTwoChangesAndCanStillBeReset)
{
    // The pasted picture lives only in the temporary picture folder: it is the reset's source and must stay.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    QApplication::clipboard()->setImage(image);
    StartEditing();
    ASSERT_TRUE(frame->PastePicture(true));
    ASSERT_TRUE(Show().WaitFor([&] { return Html().Pictures().size() == 1; }, "the pasted picture"));
    Select(0);
    const QString pasted = Shown();
    // Secures the premise of the test: the source itself lies in the folder that the commands
    // clean up.
    ASSERT_TRUE(IsInTemporaryPictureFolder(pasted));

    Run("actPictureFlipHorz");
    Run("actPictureGray");
    EXPECT_TRUE(QFileInfo::exists(pasted)) << "the second change keeps the pasted picture";
    // The third change is where clearing shows: the flipped file is no longer needed for undo and
    // goes, while the pasted one, though older, stays. That leaves the pasted, the grey and the
    // turned file.
    Run("actPictureRotateRight");
    EXPECT_TRUE(QFileInfo::exists(pasted));
    EXPECT_EQ(WorkingFiles().size(), 3) << "the pasted picture, the undo step's older file and the one shown";

    Run("actPictureReset");
    EXPECT_EQ(Shown(), pasted);
    // The reset removes the files that the commands made but spares the one it goes back to.
    EXPECT_EQ(WorkingFiles(), QStringList{pasted});
}

TEST_F(EditorPictureCommandsTest, AFileThatASavedDraftNamesSurvivesUndo)
{
    const QString original = WritePicture("draft.png", 30, 20, kFileTypePNG, Pattern);
    StartEditing();
    Insert(original);
    Run("actPictureRotateLeft");
    Run("actPictureFlipVertical");
    // This is the file that undo would normally delete, as it is the one being undone; the save
    // below makes the draft depend on it.
    const QString saved = Shown();
    ASSERT_TRUE(frame->SaveToFile(Path("draft.qvn"), false, "Draft"));

    Run("actPictureUndoLast");
    EXPECT_NE(Shown(), saved);
    EXPECT_TRUE(QFileInfo::exists(saved)) << "the draft still shows it";

    // What the commands make after the save is theirs again: a change and its undo leave no file behind.
    Run("actPictureSharpen");
    const QString sharpened = Shown();
    Run("actPictureUndoLast");
    // Shows that the protection is tied to the files the draft names and does not switch off the
    // clearing for later ones.
    EXPECT_FALSE(QFileInfo::exists(sharpened));
}

TEST_F(EditorPictureCommandsTest, TheSamePictureShownTwiceKeepsItsFileWhenOneOfThemChanges)
{
    const QString original = WritePicture("twice.png", 30, 20, kFileTypePNG, Pattern);
    StartEditing();
    Insert(original);
    Run("actPictureGray");
    const QString grey = Shown();
    // The caret goes to the end so that the second picture follows the first and gets index 1,
    // which Select uses below.
    Html().MoveCaretToEnd();
    frame->InsertHtmlAtCaret(QString("<img src=\"%1\">").arg(PathToFileUrl(grey)));
    ASSERT_TRUE(Show().WaitFor([&] { return Html().Pictures().size() == 2; }, "the second picture"));
    Select(1);
    // Two turns are needed: after the first, the grey file is still held for the undo step, and
    // with the second it would be dropped if the other picture did not show it.
    Run("actPictureRotateLeft");
    Run("actPictureRotateLeft");
    EXPECT_TRUE(QFileInfo::exists(grey)) << "the other picture shows it";
}

TEST_F(EditorPictureCommandsTest, FiltersGiveThePixelsOfTheirFormulas)
{
    // Left half pure red, right half the pattern; PNG, so that the saved pixels are exact.
    const PixelRule pixel = [](int x, int y) { return x < 20 ? CreateRGB(255, 0, 0) : Pattern(x, y); };
    const QString original = WritePicture("colours.png", 40, 30, kFileTypePNG, pixel);
    StartEditing();
    Insert(original);

    // Each Expected changes a decoded picture in place with the imaging functions themselves, so
    // the comparison pins down which function a command uses, with which values and in which
    // order.
    const struct {
        const char* Action;
        std::function<void(TPVBitmap&)> Expected;
    } filters[] = {
        {"actPictureAutoFix", [](TPVBitmap& p) { HistAutoEqualizeRect(p, 0, 0, p.GetWidth(), p.GetHeight()); }},
        {"actPictureGray", [](TPVBitmap& p) { ConvertRectToGray(p, 0, 0, p.GetWidth(), p.GetHeight()); }},
        {"actPictureSepia",
         [](TPVBitmap& p) {
             // The order counts: the colour is removed first, so that the shift starts from grey
             // and not from the picture's own hues.
             ConvertRectToGray(p, 0, 0, p.GetWidth(), p.GetHeight());
             HSVShift(p, 40, 40, 0, 0, 0, p.GetWidth(), p.GetHeight());
         }},
        {"actPictureSharpen",
         [](TPVBitmap& p) { SharpenRect(p, 0, 0, nullptr, {}, 2, 5, p.GetHeight(), p.GetWidth()); }},
        {"actPictureShadow",
         [](TPVBitmap& p) {
             // Called for its effect, as the result is not used: the shadow is drawn with an alpha
             // channel present. The last call of this rule merges that channel onto white and
             // removes it, which brings the picture back to the 24 bits that SamePixels needs.
             p.GetAlphaChannel();
             ShadowParameters shadow;
             shadow.Radius = 3;
             shadow.OffsetX = 3;
             shadow.OffsetY = 3;
             shadow.ShadowColor = CreateRGB(0, 0, 0);
             shadow.Intensity = 100;
             shadow.AdaptSize = true;
             AddSoftShadowToBitmap(p, shadow, nullptr, {});
             p.RemoveAlphaChannel(true, 0xFFFFFF);
         }},
    };
    for (const auto& filter : filters) {
        Select(0);
        Run(filter.Action);
        const auto result = Decode(Shown());
        // Decoded anew for each filter, because Expected overwrites the picture it is given.
        const auto expected = Decode(original);
        filter.Expected(*expected);
        EXPECT_TRUE(SamePixels(*result, *expected)) << filter.Action;
        if (QString(filter.Action) == "actPictureGray") {
            // Pixel (5, 5) lies in the red half. Its grey of 53 is about 0.21 of 255, a weighted
            // value; a plain mean of the three channels would give 85.
            const TRGB red = Pixel(*result, 5, 5);
            EXPECT_EQ(red.r, 53);
            EXPECT_EQ(red.g, 53);
            EXPECT_EQ(red.b, 53);
        }
        if (QString(filter.Action) == "actPictureShadow") {
            EXPECT_GT(result->GetWidth(), 40) << "the shadow widens the picture";
            // The picture's own top right pixel has a red of 39 * 4 = 156, and a black shadow
            // would darken white, so 255 here means bare background.
            const TRGB corner = Pixel(*result, result->GetWidth() - 1, 0);
            EXPECT_EQ(corner.r, 255) << "merged onto white";
        }
        // Without the reset the filters would pile up, while each expected picture is computed
        // from the original alone.
        Run("actPictureReset");
        ASSERT_EQ(Shown(), original);
    }
}

TEST_F(EditorPictureCommandsTest, ACropReplacesThePictureAndACancelledOneLeavesNoFile)
{
    const QString original = WritePicture("crop.png", 400, 300, kFileTypePNG, Pattern);
    StartEditing();
    Insert(original);
    {
        // The block ends this expectation before the one for the accepted dialog is made.
        const ExpectedDialog cancelled([](WindowDriver& d) { d.Cancel(); });
        Run("actPictureCrop");
    }
    EXPECT_EQ(Shown(), original);
    EXPECT_TRUE(WorkingFiles().isEmpty()) << "the cancelled crop's file is gone";
    EXPECT_FALSE(Action("actPictureUndoLast").isEnabled());

    {
        const ExpectedDialog accepted([&](WindowDriver& d) {
            // The title gives the first and last pixel of the crop, both included: 319 - 80 + 1 =
            // 240 wide and 239 - 60 + 1 = 180 high, the size checked below. The margins are a
            // fifth of the 400 × 300 picture on each side.
            EXPECT_EQ(d.Window().windowTitle(), "Crop Image (80, 60, 319, 239)");
            d.SaveScreenshot(Screenshot(ScaledName("crop-image")));
            d.Accept();
        });
        Run("actPictureCrop");
    }
    const QString cropped = Shown();
    EXPECT_EQ(WorkingFiles(), QStringList{cropped});
    const auto part = Decode(cropped);
    ASSERT_EQ(part->GetWidth(), 240);
    ASSERT_EQ(part->GetHeight(), 180);
    const auto whole = Decode(original);
    // Pixel (x, y) of the crop is (x + 80, y + 60) of the whole. The four corners and the middle
    // are compared; the last of them, (239, 179), is (319, 239) in the original.
    for (const QPoint& p : {QPoint(0, 0), QPoint(239, 0), QPoint(120, 90), QPoint(0, 179), QPoint(239, 179)})
        EXPECT_EQ(Pixel(*part, p.x(), p.y()), Pixel(*whole, p.x() + 80, p.y() + 60));
    Run("actPictureUndoLast");
    EXPECT_EQ(Shown(), original);
    EXPECT_TRUE(WorkingFiles().isEmpty());
}

TEST_F(EditorPictureCommandsTest, EditColorsAndOtherEffectsOpenThePreviewDialogWithTheirPages)
{
    ProvidePreviewDialogs();
    const QString original = WritePicture("preview.png", 60, 40, kFileTypePNG, Pattern);
    StartEditing();
    Insert(original);
    // Pages is a set of bits, in the same numbering as TfPreviews::PageEffectBit.
    const struct {
        const char* Action;
        std::uint32_t Pages;
    } cases[] = {{"actPictureEditColors", 12382}, {"actPictureAddEffects", 83872}};
    for (const auto& c : cases) {
        // The pages offered are those of the set; Cancel changes nothing and says nothing.
        std::uint32_t offered = 0;
        std::uint32_t built = 0;
        // Gathers two sets: built has the pages that the dialog really holds, and offered has
        // those that sit on a visible tab.
        const auto offeredPages = [&](WindowDriver& d) {
            auto* dialog = dynamic_cast<TfPreviews*>(&d.Window());
            ASSERT_NE(dialog, nullptr) << "the preview dialog";
            for (int page = 0; page < TfPreviews::kPageCount; ++page)
                if (dialog->Page(page))
                    built |= TfPreviews::PageEffectBit(page);
            const auto& tabs = d.Find<QTabWidget>("PageControl1");
            for (int tab = 0; tab < tabs.count(); ++tab) {
                if (!tabs.isTabVisible(tab))
                    continue;
                for (int page = 0; page < TfPreviews::kPageCount; ++page) {
                    QWidget* widget = dialog->Page(page) ? &dialog->Page(page)->Widget() : nullptr;
                    // A page may be the tab's widget itself or lie deeper inside it; both count as
                    // offered.
                    if (widget && (tabs.widget(tab) == widget || tabs.widget(tab)->isAncestorOf(widget)))
                        offered |= TfPreviews::PageEffectBit(page);
                }
            }
        };
        {
            const ExpectedDialog cancelled([&](WindowDriver& d) {
                // The pages are read before the click, while the dialog is still open.
                offeredPages(d);
                d.Click("CancelButton");
            });
            Select(0);
            Run(c.Action);
        }
        EXPECT_NE(offered, 0u) << c.Action;
        // A page named in the set but not built is not demanded, whereas a built page outside the
        // set must not appear on a visible tab.
        EXPECT_EQ(offered, c.Pages & built) << c.Action << ": the pages of the set, every one there is";
        EXPECT_EQ(Shown(), original) << c.Action;
        EXPECT_TRUE(WorkingFiles().isEmpty()) << c.Action;
        EXPECT_FALSE(Action("actPictureUndoLast").isEnabled()) << c.Action;

        {
            const ExpectedDialog accepted([](WindowDriver& d) { d.Click("OkButton"); });
            Run(c.Action);
        }
        // Accepting without touching a control still counts as a change: a new file is written and
        // shown, and the reset is needed before the next case.
        EXPECT_NE(Shown(), original) << c.Action;
        EXPECT_EQ(WorkingFiles(), QStringList{Shown()}) << c.Action;
        Run("actPictureReset");
    }
}

TEST_F(EditorPictureCommandsTest, AddShadowShowsThePictureWithItsShadowOnWhite)
{
    const PixelRule pixel = [](int x, int y) {
        return (x / 20 + y / 20) % 2 ? CreateRGB(40, 110, 200) : CreateRGB(240, 180, 40);
    };
    const QString original = WritePicture("shadow.png", 200, 120, kFileTypePNG, pixel);
    StartEditing();
    Insert(original);
    Run("actPictureShadow");
    const QString shadowed = Shown();
    const auto written = Decode(shadowed);
    const QSize size(written->GetWidth(), written->GetHeight());
    // The shadow makes the picture larger than the inserted one, so the document's size must match
    // the written file before the window is captured.
    ASSERT_TRUE(Show().WaitFor([&] { return ShownSize() == size; }, "the shadowed picture"))
        << ShownSize().width() << "x" << ShownSize().height() << " for " << size.width() << "x" << size.height();
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    // The document's own snapshot is painted over the captured window, at the position of the
    // editor inside it. The painter has to end before the pixmap is saved.
    painter.drawImage(Html().mapTo(&window, QPoint(0, 0)), Html().Snapshot());
    painter.end();
    EXPECT_TRUE(picture.save(Screenshot(ScaledName("editor-shadow")), "PNG"));
}

TEST_F(EditorPictureCommandsTest, SizesFollowTheFileTheBoxAndTheSteps)
{
    const QString square = WritePicture("square.png", 100, 100, kFileTypePNG, Pattern);
    StartEditing();
    Insert(square);
    // A square file in a box of 400 × 200 can be scaled by 4 or by 2; the smaller factor fits both
    // sides, which gives the 200 × 200 expected next.
    ShowAtSize(400, 200);
    Run("actFixAspect");
    EXPECT_EQ(ShownSize(), QSize(200, 200)) << "the box bounds it; it may grow into it";
    Run("actResetPictureSize");
    EXPECT_EQ(ShownSize(), QSize(100, 100));
    Run("actEnlargePicture");
    EXPECT_EQ(ShownSize(), QSize(110, 110));
    Run("actReducePicture");
    // The way down undoes the way up: 110 returns to 100, where taking off a tenth of 110 would
    // give 99.
    EXPECT_EQ(ShownSize(), QSize(100, 100));

    // The keypad's plus and minus with Ctrl, as the user presses them in the document.
    QTest::keyClick(&HtmlInput(), Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    // The key press returns before the document has taken the new size, hence a wait where Run was
    // followed by a direct check.
    ASSERT_TRUE(Show().WaitFor([&] { return ShownSize() == QSize(110, 110); }, "the enlarged picture"));
    QTest::keyClick(&HtmlInput(), Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    ASSERT_TRUE(Show().WaitFor([&] { return ShownSize() == QSize(100, 100); }, "the reduced picture"));

    ShowAtSize(10, 40);
    Run("actReducePicture");
    // The narrow side decides for both: the height of 40 has room to shrink but stays too, so the
    // proportions are kept.
    EXPECT_EQ(ShownSize(), QSize(10, 40)) << "9 pixels would be below the smallest";
    // The refused step is silent.
    EXPECT_EQ(prompts.Beeps, 0);
}

TEST_F(EditorPictureCommandsTest, TheAlignAndBorderMenusShowAndSetThePicturesOwn)
{
    const QString picture = WritePicture("menus.png", 30, 20, kFileTypePNG, Pattern);
    StartEditing();
    Insert(picture);
    QMenu& align = frame->Actions().Menu("popPictureAlign");
    QMenu& border = frame->Actions().Menu("popPictureBorder");
    // Writes a menu as a list of texts, with "-" for a separator and a "*" after a checked item,
    // so that one comparison covers items, order and check marks.
    const auto items = [](QMenu& menu) {
        QStringList texts;
        for (QAction* item : menu.actions())
            texts << (item->isSeparator() ? QString("-") : item->text() + (item->isChecked() ? "*" : ""));
        return texts;
    };

    // The signal is sent by hand, which lets the menu bring itself up to date without being opened
    // on the screen.
    Q_EMIT align.aboutToShow();
    EXPECT_EQ(items(align), QStringList({"Top", "Text Top", "-", "Left", "Middle", "Text Middle", "Right", "-",
                                         "Bottom", "Text Bottom", "-", "None*"}));
    align.findChild<QAction*>("mnuAlign7")->trigger();
    ASSERT_TRUE(Html().WaitForMirror());
    EXPECT_EQ(Html().SelectedPicture().Align, "right");
    HtmlPicture shown = Html().SelectedPicture();
    // A value set directly on the picture, which the first listing had no item for; when the menu
    // is shown again it has one more item, and that one is checked.
    shown.Align = "baseline";
    Html().SetPictureAttributes(shown);
    Q_EMIT align.aboutToShow();
    EXPECT_EQ(items(align), QStringList({"Top", "Text Top", "-", "Left", "Middle", "Text Middle", "Right", "-",
                                         "Bottom", "Text Bottom", "Uppercase Text Bottom*", "-", "None"}));

    Q_EMIT border.aboutToShow();
    EXPECT_EQ(items(border), QStringList({"1", "2", "4", "6", "8", "10", "-", "Custom...", "-", "None*"}));
    border.findChild<QAction*>("mnuBorder4")->trigger();
    ASSERT_TRUE(Html().WaitForMirror());
    EXPECT_EQ(Html().SelectedPicture().Border, 4);
    Q_EMIT border.aboutToShow();
    EXPECT_EQ(items(border), QStringList({"1", "2", "4*", "6", "8", "10", "-", "Custom...", "-", "None"}));
    shown = Html().SelectedPicture();
    // A width that is not among the fixed items; neither "Custom..." nor "None" takes the check
    // mark in their place.
    shown.Border = 3;
    Html().SetPictureAttributes(shown);
    Q_EMIT border.aboutToShow();
    EXPECT_EQ(items(border), QStringList({"1", "2", "4", "6", "8", "10", "-", "Custom...", "-", "None"}))
        << "a border of 3 checks no item";
}

TEST_F(EditorPictureCommandsTest, TheCommandsAreOfferedForWhatIsSelected)
{
    const QString local = WritePicture("local.png", 30, 20, kFileTypePNG, Pattern);
    StartEditing();
    // The width and height are given in the tag, so the picture has a size without its file being
    // loaded.
    frame->InsertHtmlAtCaret("<img src=\"http://127.0.0.1:9/web.png\" width=\"30\" height=\"20\">");
    ASSERT_TRUE(Show().WaitFor([&] { return Html().Pictures().size() == 1; }, "the web picture"));
    // Inserted second, so the web picture has index 0 and this one index 1, as the cases below
    // expect.
    Insert(local);

    const QStringList anyPicture = {"actPictureAlignHeader", "actPictureBorderHeader", "actReducePicture",
                                    "actEnlargePicture"};
    const QStringList localOnly = {"actFixAspect",         "actResetPictureSize",   "actRotate180",
                                   "actPictureRotateLeft", "actPictureRotateRight", "actPictureFlipVertical",
                                   "actPictureFlipHorz",   "actPictureAutoFix",     "actPictureGray",
                                   "actPictureSepia",      "actPictureSharpen",     "actPictureShadow",
                                   "actRotateHeader",      "actPictureColorHeader", "actPictureEffectsHeader"};
    const struct {
        const char* What;
        int Select;  ///< -1 none
        bool Any, Local;
    } cases[] = {{"no picture", -1, false, false}, {"a web picture", 0, true, false}, {"a local one", 1, true, true}};
    for (const auto& c : cases) {
        if (c.Select < 0) {
            // Putting the caret at the start leaves no picture selected. Select is not called on
            // this path, so the wait and the refresh of the buttons are done here.
            Html().SetCaretPosition(0);
            ASSERT_TRUE(Html().WaitForMirror());
            frame->UpdateEditorButtons();
        } else {
            Select(c.Select);
        }
        for (const QString& name : anyPicture)
            EXPECT_EQ(Action(name.toLatin1()).isEnabled(), c.Any) << c.What << ": " << name.toStdString();
        for (const QString& name : localOnly)
            EXPECT_EQ(Action(name.toLatin1()).isEnabled(), c.Local) << c.What << ": " << name.toStdString();
        // No command has changed a picture yet, so neither undo nor reset may be on offer in any
        // of the three cases.
        EXPECT_FALSE(Action("actPictureUndoLast").isEnabled()) << c.What;
        EXPECT_FALSE(Action("actPictureReset").isEnabled()) << c.What;
    }
    // Acts on the local picture, which the last case left selected; the web picture is selected
    // afterwards to see what carries over.
    Run("actRotate180");
    Select(0);
    EXPECT_TRUE(Action("actPictureUndoLast").isEnabled()) << "the step belongs to the frame, not to a picture";
    EXPECT_FALSE(Action("actPictureReset").isEnabled()) << "the web picture has nothing to go back to";
}

}  // namespace
