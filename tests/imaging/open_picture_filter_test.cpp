// The open-picture dialog's type list, its starting entry and default extension, the patterns that show its masks in
// any letter case, and the preview's information lines.
#include "imaging/file_formats.h"
#include "imaging/global_settings.h"
#include "imaging/io_params.h"
#include "imaging/open_picture_filter.h"
#include "tests/imaging/support/library_context_test.h"

#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class OpenPictureFilter : public LibraryContextTest {
protected:
    // The information lines group digits by the default locale, so a fixed one is needed for texts
    // such as "1,023 bytes".
    OpenPictureFilter() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~OpenPictureFilter() override { QLocale::setDefault(QLocale::system()); }
};

std::vector<QString> Descriptions(const QString& filter)
{
    std::vector<QString> names;
    for (const TPVFilterEntry& entry : SplitFilter(filter))
        names.push_back(entry.Description);
    return names;
}

// The order counts: the first mask gives the default extension ".jpg", and the whole list opens
// the all-pictures entry.
const QString kJpegMasks = "*.jpg;*.jpeg;*.jpe;*.jif";

}  // namespace

// The counts all derive from n, the length of the full list: images only drops the three video
// entries and gives n - 3, while all-only drops the all-pictures entry, gives n - 1 and moves the
// rest up by one place.
TEST_F(OpenPictureFilter, EntriesComeInTheOrderThatTheShownFormatsAsk)
{
    const std::vector<TPVFilterEntry> all = SplitFilter(BuildFilter(-1, pvsfImagesAndVideos));
    // Stops the test before the fixed indexes run off the end. With at least 9 entries, n - 3 is
    // at least 6 and stays clear of the first six.
    ASSERT_GT(all.size(), 8u);
    EXPECT_EQ(all[0].Description, "All Common Graphic Files");
    EXPECT_TRUE(all[0].Masks.startsWith(kJpegMasks + ";*.tif;*.tiff;")) << all[0].Masks.toStdString();
    EXPECT_TRUE(all[0].Masks.endsWith("*.avi;*.mpeg;*.mpg;*.wmv")) << all[0].Masks.toStdString();
    EXPECT_EQ(all[1], (TPVFilterEntry{"All Files (*.*)", "*.*"}));
    EXPECT_EQ(all[2], (TPVFilterEntry{"JPEG Bitmap (" + kJpegMasks + ")", kJpegMasks}));
    EXPECT_EQ(all[3].Description, "TIFF Bitmap (*.tif;*.tiff;*.fax;*.g3n;*.g3f;*.xif)");
    EXPECT_EQ(all[4], (TPVFilterEntry{"CompuServe Bitmap (*.gif)", "*.gif"}));
    EXPECT_EQ(all[5].Description, "Windows Bitmap (*.bmp;*.dib;*.rle)");
    const std::size_t n = all.size();
    EXPECT_EQ(all[n - 3], (TPVFilterEntry{"Video for Windows (*.avi)", "*.avi"}));
    EXPECT_EQ(all[n - 2], (TPVFilterEntry{"MPEG (*.mpeg;*.mpg)", "*.mpeg;*.mpg"}));
    EXPECT_EQ(all[n - 1], (TPVFilterEntry{"Windows Media Video (*.wmv)", "*.wmv"}));
    // Formats that can only be written are not offered.
    for (const TPVFilterEntry& entry : all)
        EXPECT_FALSE(entry.Description.startsWith("PostScript") || entry.Description.startsWith("Portable Document"));

    const QString images = BuildFilter(-1, pvsfImagesOnly);
    EXPECT_EQ(SplitFilter(images).size(), n - 3);
    EXPECT_FALSE(images.contains("avi") || images.contains("mpg") || images.contains("wmv"));
    EXPECT_EQ(SplitFilter(images)[0].Description, "All Common Graphic Files");

    const std::vector<QString> allOnly = Descriptions(BuildFilter(-1, pvsfAllOnly));
    EXPECT_EQ(allOnly.size(), n - 1);
    EXPECT_EQ(allOnly[0], "All Files (*.*)");
    EXPECT_EQ(allOnly[1], "JPEG Bitmap (" + kJpegMasks + ")");
    EXPECT_EQ(std::count(allOnly.begin(), allOnly.end(), "All Common Graphic Files"), 0);

    EXPECT_EQ(SplitFilter(BuildFilter(-1, pvsfVideosOnly)),
              (std::vector<TPVFilterEntry>{{"All Common Graphic Files", "*.avi;*.mpeg;*.mpg;*.wmv"},
                                           {"All Files (*.*)", "*.*"},
                                           {"Video for Windows (*.avi)", "*.avi"},
                                           {"MPEG (*.mpeg;*.mpg)", "*.mpeg;*.mpg"},
                                           {"Windows Media Video (*.wmv)", "*.wmv"}}));
}

// Choosing a type puts its entry first and leaves out the other formats, so PNG gives three
// entries. Extra entries come last in the plain list but directly after the chosen one here, and
// their masks also join the all-pictures entry, which keeps that entry able to show them.
TEST_F(OpenPictureFilter, AFileTypeLeavesItsEntryFirstAndTheExtraEntriesFollowIt)
{
    EXPECT_EQ(
        Descriptions(BuildFilter(kFileTypePNG, pvsfImagesOnly)),
        (std::vector<QString>{"Portable Network Graphics (*.png)", "All Common Graphic Files", "All Files (*.*)"}));
    EXPECT_EQ(Descriptions(BuildFilter(kFileTypeMPEG, pvsfImagesAndVideos))[0], "MPEG (*.mpeg;*.mpg)");

    // The outer blanks must be trimmed, or they would end up in the description and in the last
    // mask.
    const QString extra = "  Scans (*.scn)|*.scn;*.sc2  ";
    const std::vector<TPVFilterEntry> plain = SplitFilter(BuildFilter(-1, pvsfImagesOnly, extra));
    EXPECT_EQ(plain.back(), (TPVFilterEntry{"Scans (*.scn)", "*.scn;*.sc2"}));
    EXPECT_TRUE(plain[0].Masks.endsWith(";*.scn;*.sc2"));
    const std::vector<TPVFilterEntry> selected = SplitFilter(BuildFilter(kFileTypePNG, pvsfImagesOnly, extra));
    ASSERT_EQ(selected.size(), 4u);
    EXPECT_EQ(selected[1], (TPVFilterEntry{"Scans (*.scn)", "*.scn;*.sc2"}));
    EXPECT_EQ(selected[2].Description, "All Common Graphic Files");
}

// The switch is read at each BuildFilter call, so a changed setting shows in the next list without
// any reset.
TEST_F(OpenPictureFilter, TheGifEntryFollowsTheSettingsSwitch)
{
    Settings().EnableGIFRead = false;
    EXPECT_FALSE(BuildFilter(-1, pvsfImagesOnly).contains("*.gif"));
    Settings().EnableGIFRead = true;
    EXPECT_TRUE(BuildFilter(-1, pvsfImagesOnly).contains("*.gif"));
}

// Filter indexes count from 1, so entry png sits at png - 1 in the split list. The extension of
// the file name goes before the default type: "scan.Tif" selects TIFF although PNG is the default.
// The default type counts when the name is empty, and a type without an entry, such as PostScript,
// falls back to 1.
TEST_F(OpenPictureFilter, TheStartingEntryComesFromTheExtensionInAnyCase)
{
    const QString filter = BuildFilter(-1, pvsfImagesAndVideos);
    const int jpeg = 3, tiff = 4, png = FilterIndexOfFileType(filter, kFileTypePNG);
    ASSERT_GT(png, tiff);
    EXPECT_EQ(SplitFilter(filter)[png - 1].Description, "Portable Network Graphics (*.png)");
    // The AVI entry is third from the end, at n - 3 counted from 0, and so n - 2 counted from 1.
    const struct {
        const char* fileName;
        int filterDefault;
        int expected;
    } cases[] = {
        {"/photos/Beach.JPG", -1, jpeg},
        {"beach.jpeg", -1, jpeg},
        {"scan.Tif", kFileTypePNG, tiff},
        {"movie.AVI", -1, static_cast<int>(SplitFilter(filter).size()) - 2},
        {"notes.xyz", -1, 1},
        {"short.jp", -1, 1},  // A mask is matched whole: ".jp" is not the JPEG entry's.
        {"README", -1, 1},
        {"", kFileTypePNG, png},
        {"", kFileTypeJPEG, jpeg},
        {"", 0, 1},
        {"", kFileTypePostScript, 1},
    };
    for (const auto& [fileName, filterDefault, expected] : cases)
        EXPECT_EQ(StartingFilterIndex(filter, fileName, filterDefault), expected) << fileName << ' ' << filterDefault;

    // Without the all-pictures entry the only entry holding the mask is the format's.
    EXPECT_EQ(FilterIndexOfExtension(BuildFilter(-1, pvsfAllOnly), ".JPG"), 2);
    // With a selected entry the second holder is the all-pictures entry.
    EXPECT_EQ(FilterIndexOfExtension(BuildFilter(kFileTypePNG, pvsfImagesOnly), "png"), 2);
}

// The star is dropped from the first mask, so "*.*" gives ".*". An index outside the list, 0
// included, gives empty text instead of failing.
TEST_F(OpenPictureFilter, EachEntryGivesItsFirstMaskAsTheDefaultExtension)
{
    const QString filter = BuildFilter(-1, pvsfImagesOnly);
    EXPECT_EQ(FilterDefaultExtension(filter, 3), ".jpg");
    EXPECT_EQ(FilterDefaultExtension(filter, FilterIndexOfFileType(filter, kFileTypePNG)), ".png");
    EXPECT_EQ(FilterDefaultExtension(filter, 1), ".jpg");
    EXPECT_EQ(FilterDefaultExtension(filter, 2), ".*");
    EXPECT_EQ(FilterDefaultExtension(filter, 0), "");
    EXPECT_EQ(FilterDefaultExtension(filter, 999), "");
}

// Letters become pairs in brackets, so ".jpg" is matched in any mix of cases. "*.*" has to become
// "*", because as a plain wildcard it would miss names without a point, such as "README".
TEST_F(OpenPictureFilter, MasksMatchEveryLetterCaseAndTheAllFilesMaskEveryName)
{
    const QStringList patterns = CaseBlindNamePatterns(kJpegMasks);
    ASSERT_EQ(patterns.size(), 4);
    EXPECT_EQ(patterns[0], "*.[jJ][pP][gG]");
    // Matching is case-sensitive on purpose here: the patterns alone must supply the blindness to
    // case. fromWildcard matches whole names, which is why "beach.jpgx" fails.
    const auto matches = [](const QStringList& list, const QString& name) {
        for (const QString& pattern : list)
            if (QRegularExpression::fromWildcard(pattern, Qt::CaseSensitive).match(name).hasMatch())
                return true;
        return false;
    };
    for (const char* name : {"beach.jpg", "BEACH.JPG", "Beach.Jpeg", "x.JIF"})
        EXPECT_TRUE(matches(patterns, name)) << name;
    for (const char* name : {"beach.jpgx", "beach.png", "jpg"})
        EXPECT_FALSE(matches(patterns, name)) << name;
    EXPECT_EQ(CaseBlindNamePatterns("*.*"), QStringList{"*"});
    EXPECT_TRUE(matches(CaseBlindNamePatterns("*.*"), "README"));
}

// Trailing slashes go, however many, but the root keeps its own, since an empty text would no
// longer name it. Joining adds no second slash after the root and leaves absolute names as they
// are.
TEST_F(OpenPictureFilter, FoldersAndChosenNames)
{
    EXPECT_EQ(NormalizeInitialDir("/photos/"), "/photos");
    EXPECT_EQ(NormalizeInitialDir("/photos//"), "/photos");
    EXPECT_EQ(NormalizeInitialDir("/"), "/");
    EXPECT_EQ(NormalizeInitialDir(""), "");
    EXPECT_EQ(JoinChosenNames("/photos", {"a.png", "/other/b.png"}), (QStringList{"/photos/a.png", "/other/b.png"}));
    EXPECT_EQ(JoinChosenNames("/", {"a.png"}), QStringList{"/a.png"});
}

// The memory figure is that of the picture at its stored size with 3 bytes per pixel: 640 x 480 x
// 3 is 921,600 bytes, or 900 KB. It stays at 900 KB when Width and Height shrink to 80 x 60,
// because the Original fields are the ones used.
TEST_F(OpenPictureFilter, TheInformationLinesGiveSizeFramesColoursAndBytes)
{
    Settings().Language = 1;
    TPVIOParams params;
    params.FileType = kFileTypePNG;
    params.Width = params.OriginalWidth = 640;
    params.Height = params.OriginalHeight = 480;
    TPVPictureInfoLines lines = PictureInfoLines(params, 1, 1023);
    EXPECT_EQ(lines.Format, DescribeImageFormat(params));
    EXPECT_EQ(lines.Dimensions, "640 x 480 pixels, 16M Colors");
    EXPECT_EQ(lines.Sizes, "1,023 bytes (File), 900 KB (Mem)");

    // A reduced read keeps the stored size in the lines.
    params.Width = 80;
    params.Height = 60;
    lines = PictureInfoLines(params, 3, 2 * 1024 * 1024 + 5);
    EXPECT_EQ(lines.Dimensions, "640 x 480 pixels, 3 frames, 16M Colors");
    EXPECT_EQ(lines.Sizes, "2,048 KB (File), 900 KB (Mem)");

    const struct {
        int samples, bits, width, height;
        const char* dimensions;
        const char* memory;
    } cases[] = {
        {1, 1, 100, 10, "100 x 10 pixels, 2 Colors", "160 bytes (Mem)"},
        {1, 8, 10, 10, "10 x 10 pixels, 256 Colors", "320 bytes (Mem)"},
        {4, 8, 10, 10, "10 x 10 pixels, 16M Colors", "320 bytes (Mem)"},
        {3, 16, 10, 10, "10 x 10 pixels, 48 bit Colors", "320 bytes (Mem)"},
        {3, 8, 0, 0, "16M Colors", "0 bytes (Mem)"},
    };
    // Rows are padded to 4 bytes: 100 pixels of 1 bit need 13 bytes, padded to 16, and 10 rows
    // make 160. The other depths are counted as 24-bit: 10 pixels need 30 bytes, padded to 32, and
    // 10 rows make 320. A size of 0 x 0 leaves the pixel part out of the line.
    for (const auto& [samples, bits, width, height, dimensions, memory] : cases) {
        params.SamplesPerPixel = samples;
        params.BitsPerSample = bits;
        params.Width = params.OriginalWidth = width;
        params.Height = params.OriginalHeight = height;
        lines = PictureInfoLines(params, 1, 0);
        EXPECT_EQ(lines.Dimensions, dimensions);
        EXPECT_TRUE(lines.Sizes.endsWith(memory)) << lines.Sizes.toStdString();
    }

    // Outside English the count is written in full.
    Settings().Language = 3;
    // The last table row left width and height at 0, so the line begins directly with the colour
    // count. Three samples of 8 bits give 2 to the 24th, or 16,777,216.
    params.SamplesPerPixel = 3;
    params.BitsPerSample = 8;
    EXPECT_TRUE(PictureInfoLines(params, 1, 0).Dimensions.startsWith("16,777,216 "))
        << PictureInfoLines(params, 1, 0).Dimensions.toStdString();
}
