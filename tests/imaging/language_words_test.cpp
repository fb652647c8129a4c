/*
 * Checks the table of interface texts, which holds one row for each language number and one UTF-8
 * text for each word index, together with the lookups that read it. GetLanguageWord picks the row
 * from Settings().Language, or from a locale when that setting is kLanguageFromLocale, so the
 * tests set the language before they look a word up. The English texts listed here are the
 * reference: other rows are compared with them for placeholders, and the fallback tests expect
 * them. SetLanguageWord changes the table in place, and the fixture fills it again after each
 * test.
 */
#include "imaging/global_settings.h"
#include "imaging/language_words.h"
#include "tests/imaging/support/library_context_test.h"

#include <gtest/gtest.h>

namespace {

// The English texts, byte for byte, by word index.
constexpr const char* kEnglishWords[kLanguageWordCount] = {
    // 0 to 9
    "Preview",
    "Original",
    "Result",
    "OK",
    "Cancel",
    "Lock preview",
    "Copy Result to Original",
    "Contrast",
    "Brightness",
    "Hue",
    // 10 to 19
    "Saturation",
    "Value",
    "Base color",
    "New color",
    "Luminosity",
    "Red",
    "Green",
    "Blue",
    "Filter values",
    "Presets",
    // 20 to 29
    "Divisor",
    "Load",
    "Save",
    "Equalization",
    "Threshold",
    "Equalize",
    "Histogram",
    "Gray",
    "Light",
    "Left",
    // 30 to 39
    "Top",
    "Width",
    "Height",
    "Color",
    "Original image quantity",
    "Lens",
    "Refraction",
    "Parameters Preview",
    "Quality",
    "DCT method",
    // 40 to 49
    "Smoothing factor",
    "Gray scale",
    "Optimal Huffman",
    "Original size",
    "Compressed size",
    "Advanced",
    "Progressive",
    "Compression",
    "Image index",
    "Photometric",
    // 50 to 59
    "Scanned document info",
    "Name",
    "Description",
    "Page name",
    "Page number",
    "of",
    "Horz. Position (inch)",
    "Vert. Position (inch)",
    "Colors",
    "Transparent",
    // 60 to 69
    "Transparent color",
    "Interlaced",
    "Background",
    "Horz. Position",
    "Vert. Position",
    "Delay time",
    "Filter",
    "Wave",
    "Amplitude",
    "Wave length",
    // 70 to 79
    "Phase",
    "Reflective",
    "User filter",
    "Morphing filters",
    "Window size",
    "Maximum",
    "Minimum",
    "Opening",
    "Closing",
    "Rotate",
    // 80 to 89
    "Flip",
    "Horizontal",
    "Vertical",
    "Frequency domain image",
    "Select region to clean",
    "Clear",
    "Reset",
    "Animate",
    "Load filter",
    "Save filter",
    // 90 to 99
    "Bump map",
    "Print",
    "Margins",
    "inches",
    "Right",
    "Bottom",
    "Position",
    "Size",
    "Normal",
    "Fit to page",
    // 100 to 109
    "Stretch to page",
    "Specified size",
    "Gamma correction",
    "Value",
    "Print Setup",
    "Left Margin",
    "Top Margin",
    "Right Margin",
    "Bottom Margin",
    "Size and Location",
    // 110 to 119
    "Top Left",
    "Top Center",
    "Top Right",
    "Center Left",
    "Center",
    "Center Right",
    "Bottom Left",
    "Bottom Center",
    "Bottom Right",
    "Close",
    // 120 to 129
    "Apply",
    "Measurement",
    "Units",
    "Rate",
    "All graphics",
    "Video for Windows",
    "File",
    "Mem",
    "Automatically updates your preview with the changes you have selected",
    "Print All",
    // 130 to 139
    "Print Selected",
    "All Common Graphic Files",
    "All Files",
    "HSV",
    "HSL",
    "RGB",
    "FFT",
    "Sharpen",
    "Channels",
    "pixels",
    // 140 to 149
    "frames",
    "bit",
    "byte",
    "dpi",
    "KB",
    "Fit",
    "Other",
    "Columns",
    "Rows",
    "Style",
    // 150 to 159
    "Spacing",
    "Select Acquire Device",
    "Select an Acquisition Device",
    "Page %d of %d",
    "%d pages",
    "Previous",
    "Next",
    "Thumbnails",
    "Acquire...",
    "Add from File...",
    // 160 to 169
    "Add Layer",
    "Adjust Colors...",
    "Auto Equalize Colors",
    "Auto-Rotate Display",
    "Auto-Shrink",
    "Auto-Stretch",
    "Bring Forward",
    "Bring to Front",
    "Circular Select",
    "Convert to Gray",
    // 170 to 179
    "Copy Image",
    "Copy Selection",
    "Copy",
    "Crop Image to Objects",
    "Crop to Selection",
    "Crop Transparency",
    "Cut Selection",
    "Cut",
    "Delete All",
    "Delete",
    // 180 to 189
    "Deselect All",
    "Deselect",
    "Edit Polyline",
    "First Frame",
    "Fit Image to Height",
    "Fit Image to Width",
    "Fit Image",
    "Flip Horizontal",
    "Flip Vertical",
    "Image Effects...",
    // 190 to 199
    "Image Save Properties...",
    "Insert Angle",
    "Insert Ellipse",
    "Insert Image",
    "Insert Label with Line",
    "Insert Line",
    "Insert Memo",
    "Insert Polyline",
    "Insert Rectangle",
    "Insert Ruler",
    // 200 to 209
    "Insert Text",
    "Lasso Select",
    "Last Frame",
    "Load File as Layer...",
    "Loop Playback",
    "Measure Area",
    "Measure Distance",
    "Measure Length",
    "Merge All Layers",
    "Merge All to Background",
    // 210 to 219
    "Merge to Background",
    "Move Layers",
    "Negative",
    "Next Frame",
    "Paste as Layer",
    "Paste",
    "Polygon Select",
    "Previous Frame",
    "Print All Thumbnails",
    "Print Preview...",
    // 220 to 229
    "Print Thumbnails",
    "Print to Page",
    "Rectangular Select",
    "Redo",
    "Remove Layer",
    "Remove Red-Eyes",
    "Resize Layers",
    "Rotate 180°",
    "Rotate Layers",
    "Rotate Left",
    // 230 to 239
    "Rotate Right",
    "Save as...",
    "Save Properties...",
    "Scroll Image",
    "Scroll to Cursor",
    "Select Acquisition Source...",
    "Select All",
    "Select by Color",
    "Select",
    "Send Backward",
    // 240 to 249
    "Send to Back",
    "Single Frame Only",
    "Undo",
    "Unstamp",
    "Zoom In",
    "Zoom Out",
    "Zoom to Full Size",
    "Zoom to Selection",
    "Zoom",
    "Add a line object",
    // 250 to 259
    "Add a multi-line text object",
    "Add a new label object with a line",
    "Add a new layer to this image",
    "Add a ruler object",
    "Add a text object",
    "Add an angle measurement object (requires three clicks)",
    "Add an ellipical object",
    "Add an image object",
    "Add an image to the grid from file",
    "Add an rectangular object",
    // 260 to 269
    "Apply a sharpening filter to the image",
    "Automatically display image with the correct orientation",
    "Automatically display images with the correct orientation",
    "Bring the selected layer to the front of all others",
    "Bring the selected object to the front of all other objects",
    "Clear all images",
    "Clear the window",
    "Clear this image",
    "Clear your selection",
    "Click the image and drag the mouse to scroll",
    // 270 to 279
    "Continously loop the playback of a GIF or AVI file",
    "Copy image to the clipboard",
    "Copy the current image or selection to the clipboard",
    "Copy the current image to the clipboard and remove it",
    "Copy the current image to the clipboard",
    "Copy the current selection to the clipboard and remove it from the image",
    "Copy the current selection to the clipboard",
    "Copy the selected object to the clipboard",
    "Deselect all objects",
    "Display a preview of this image for printing",
    // 280 to 289
    "Display a preview of your printing",
    "Display large images at the window size",
    "Display only the active frame",
    "Display small images at the window size",
    "Display the animation of a GIF or AVI file",
    "Display the first frame of this image",
    "Display the image at full size (100% zoom)",
    "Display the image at the height of the window",
    "Display the image at the size of the window",
    "Display the image at the width of the window",
    // 290 to 299
    "Display the image larger",
    "Display the image smaller",
    "Display the last frame of this image",
    "Display the next frame of this image",
    "Display the prior frame of this image",
    "Dynamically measure a distance",
    "Edit points of a polyline (hold Ctrl to remove a point)",
    "Equalizes the color histogram for the selected region",
    "Flip the image from left to right",
    "Flip the image from top to bottom",
    // 300 to 309
    "Flip the selected image from left to right",
    "Flip the selected image from top to bottom",
    "Free-hand paint an open polygon",
    "Invert the colors of the image",
    "Left-click the image to Zoom In. Right-click to Zoom Out",
    "Load an image from file",
    "Match the size of the background image to all of the objects it contains",
    "Measure a rectangular area",
    "Measure the distance between two points",
    "Merge all objects with the background layer",
    // 310 to 319
    "Merge the selected object with the background layer",
    "Merges all layers of the image into a single one",
    "Move the mouse to scroll the image",
    "Move the selected layer backward",
    "Move the selected layer forward",
    "Move the selected object backward",
    "Move the selected object forward",
    "Move the selected object to the clipboard",
    "Paste an image from the clipboard",
    "Paste object from the clipboard",
    // 320 to 329
    "Paste the content of the clipboard as a new layer",
    "Perform color enhancement functions on the image",
    "Perform color enhancement functions on the selected image",
    "Perform an irregular selection of your image by clicking the mouse",
    "Perform an irregular selection of your image by dragging the mouse",
    "Perform effects on the image",
    "Perform effects on the selected image",
    "Playback these frames in sequence",
    "Position the selected layer behind all others",
    "Position the selected object behind all other objects",
    // 330 to 339
    "Print all images of the grid as a sheet of thumbnails",
    "Print the selected image at its original size",
    "Print the selected image to fit the page",
    "Print the selected images as a sheet of thumbnails",
    "Print this image at its original size",
    "Print this image to fit the page",
    "Prompt for an image file to load as a new layer",
    "Redo the last action that was undone",
    "Reduce the colors of the image to grayscale",
    "Remove all objects from the image",
    // 340 to 349
    "Remove all parts of the image outside the current selection",
    "Remove the red-eye effect from the selection",
    "Remove the selected image",
    "Remove the selected layer from the image",
    "Remove the selected object from the image",
    "Remove the transparent borders from the selected layer",
    "Restart playback after it completes",
    "Retrieve an image from a camera or scanner",
    "Retrieve images from a camera or scanner",
    "Rotate the image 180° clockwise",
    // 350 to 359
    "Rotate the image 90° clockwise",
    "Rotate the image 90° counter-clockwise",
    "Rotate the selected image 180° clockwise",
    "Rotate the selected image 90° clockwise",
    "Rotate the selected image 90° counter-clockwise",
    "Rotate the selected object 180° clockwise",
    "Rotate the selected object 90° clockwise",
    "Rotate the selected object 90° counter-clockwise",
    "Save changes to this image to file",
    "Save this image to a new filename",
    // 360 to 369
    "Select a circular area of your image",
    "Select a portion of your image of a similar color",
    "Select a rectangular area of your image",
    "Select all images in the grid",
    "Select all objects of image",
    "Select an area of the image to zoom into",
    "Select or resize an object (hold Alt to maintain the aspect ratio)",
    "Select the camera or scanner to acquire images from",
    "Select the first frame",
    "Select the last frame",
    // 370 to 379
    "Select the next frame",
    "Select the previous frame",
    "Single-clicking will not insert a new object",
    "Specify advanced properties for all images",
    "Specify advanced properties for the selected image",
    "Specify advanced properties for this image",
    "Undo the last action",
    "Undo the last edit",
    "Use the mouse to move image layers",
    "Use the mouse to resize image layers",
    // 380 to 389
    "Use the mouse to rotate image layers",
    "Zoom Image",
    "Display image at custom zoom",
    "Custom Rotate...",
    "Rotate the image by a custom angle",
    "Resize Image",
    "Specify a new size for the image",
    "Resize",
    "Current",
    "New",
    // 390 to 399
    "Scale",
    "Maintain Aspect Ratio",
    "Folder",
    "Dimensions",
    "Type",
    "Created",
    "Modified",
    "Copy to Folder...",
    "Copy Files to Clipboard",
    "Copy the selected files to a new folder",
    // 400 to 409
    "Copy the selected files to the clipboard",
    "Cut Files to Clipboard",
    "Cut the selected files to the clipboard",
    "Delete Files",
    "Delete the selected files from the folder",
    "Go Up",
    "Move to Folder...",
    "Move the selected files to a new folder",
    "Open File",
    "Open the parent of the current folder",
    // 410 to 419
    "Open the selected file in the default viewer",
    "Paste Files from Clipboard",
    "Paste files from the clipboard to this folder",
    "Refresh",
    "Refresh the file listing",
    "Where do you want to move these files?",
    "Where do you want to copy these files?",
    "\"%s\" is not a valid folder",
    "Rename File",
    "Specify a new name for the selected file",
    // 420 to 429
    "Specify a new name for \"%s\"",
    "Select a folder to open",
    "Select Folder...",
    "Create Folder",
    "Create a new folder at the current location",
    "Specify the name of your new folder",
    "Soft Shadow",
    "Add Soft Shadow",
    "Radius",
    "Offset",
    // 430 to 430
    "All (Glow)",
};

// The entries that their languages lack, as language and index.
constexpr struct {
    // Number of the row, counted as in Settings().Language. The pairs name the long preview hint
    // at 128 for Greek, "Rate" at 123 for 11, and "Thumbnails" at 157 for 23 and 24. A text added
    // for one of them must leave this list too, because the table test expects a listed entry to
    // be empty.
    std::uint8_t language;
    std::uint16_t index;
} kMissingWords[] = {{kLanguageGreek, 128}, {11, 123}, {23, 157}, {24, 157}};

// Scans the short list for a pair that matches in both parts. Language 11 with index 123 is found,
// while 11 with 157 is not, since 157 is listed for 23 and 24 only. The locale number and the free
// slot are not listed, so a caller has to treat these two empty rows itself.
bool IsMissingWord(int language, int index)
{
    for (const auto& missing : kMissingWords) {
        if (missing.language == language && missing.index == index)
            return true;
    }
    return false;
}

// Runs on the library context of its base class and adds what the word tests share: a way to
// choose the language and a refill of the table. The chosen language is not reset here, so a test
// that calls GetLanguageWord has to call UseLanguage first.
class LanguageWordsTest : public LibraryContextTest {
protected:
    // GoogleTest calls this even after a failed ASSERT has ended the body early, so an entry
    // replaced through SetLanguageWord is back to its built-in text before the next test reads the
    // table.
    void TearDown() override { FillLanguageWords(); }

    void UseLanguage(std::uint8_t language) { Settings().Language = language; }
};

// Compares the English row twice for each index: as raw bytes in the table, and as the decoded
// text that GetLanguageWord returns. An entry inserted or dropped in the middle moves the later
// ones, so the first failing index printed shows where the shift begins.
TEST_F(LanguageWordsTest, EnglishHasEveryWordAtItsIndex)
{
    UseLanguage(kLanguageEnglish);
    for (int index = 0; index < kLanguageWordCount; ++index) {
        // QByteArray compares byte for byte, so the encoding counts as well as the letters: the
        // degree sign in word 227, "Rotate 180°", has to be the two UTF-8 bytes C2 B0.
        EXPECT_EQ(LanguageWords()[kLanguageEnglish][index], QByteArray(kEnglishWords[index])) << index;
        EXPECT_EQ(GetLanguageWord(index), QString::fromUtf8(kEnglishWords[index])) << index;
    }
}

// Walks the whole table, row by row, and sorts each entry into one of two cases: it must be empty,
// or it must hold text that fits the English one. The row is read directly rather than through
// GetLanguageWord, because for a set language the lookup would put the English text in place of a
// gap and hide it.
TEST_F(LanguageWordsTest, EveryLanguageFillsEveryWordButItsMissingOnesAndKeepsThePlaceholders)
{
    const TPVLanguageWordTable& words = LanguageWords();
    for (int language = 0; language < kLanguageCount; ++language) {
        // Two numbers have no texts of their own: the one that lets the locale decide, and the
        // free slot. Their rows must be empty at each index, whatever kMissingWords says.
        const bool filled = language != kLanguageFromLocale && language != kLanguageFreeSlot;
        for (int index = 0; index < kLanguageWordCount; ++index) {
            const QByteArray& word = words[language][index];
            if (!filled || IsMissingWord(language, index)) {
                EXPECT_TRUE(word.isEmpty()) << language << " " << index;
                continue;
            }
            ASSERT_FALSE(word.isEmpty()) << language << " " << index;
            // A word in the wrong line shows as a placeholder that moved, or as text that is not UTF-8.
            const QByteArray english(kEnglishWords[index]);
            // The count is of these exact two characters, so a plain percent sign does not matter:
            // word 286 with "(100% zoom)" counts zero, while word 153 with "Page %d of %d" counts
            // two, and its translations need two as well.
            EXPECT_EQ(word.count("%d"), english.count("%d")) << language << " " << index << " " << word.constData();
            EXPECT_EQ(word.count("%s"), english.count("%s")) << language << " " << index << " " << word.constData();
            // Decoding replaces bytes that are not valid UTF-8 with U+FFFD, and encoding that
            // gives EF BF BD, so a damaged text does not come back the same. A lone FC byte, which
            // is ü in Latin-1, would return as three bytes and fail.
            EXPECT_TRUE(QString::fromUtf8(word).toUtf8() == word) << language << " " << index;
        }
    }
}

// Ties each language number to its row by one known text, listed in the order of the numbers: 3
// must give "Vorschau" and 12 "プレビュー". If rows 3 and 12 were swapped, they could still pass the
// placeholder and UTF-8 checks, but not this one.
TEST_F(LanguageWordsTest, EachLanguageNumberReadsItsOwnWords)
{
    // Word 0 differs in every language; the two traditional Chinese rows share their texts.
    const char* const preview[kLanguageCount] = {
        nullptr,
        "Preview",
        "Anteprima",
        "Vorschau",
        "Vista previa",
        "Aperçu",
        "Pré-visualização",
        "Προεπισκόπηση",
        "Просмотр",
        "Voorbeeld",
        "Förhandsgranskning",
        "Podgląd",
        "プレビュー",
        "Náhled",
        "Esikatselu",
        "پیش‌نمایش",
        "预览",
        "預覽",
        "預覽",
        "Eksempel",
        "Önizleme",
        "미리 보기",
        "Előnézet",
        "معاينة",
        "Pregled",
        "Forhåndsvisning",
        nullptr,
    };
    for (int language = kLanguageEnglish; language < kLanguageFreeSlot; ++language) {
        UseLanguage(language);
        // The C locale stands for English, as the locale test shows, so a text such as "Vorschau"
        // can come only from the language set and not from the locale passed. A gap at word 0
        // would show up as "Preview".
        EXPECT_EQ(GetLanguageWord(0, QLocale::c()), QString::fromUtf8(preview[language])) << language;
    }
}

// The two ways to choose a language treat a gap differently. A language set by number gives the
// English word in its place, while a language taken from the locale gives an empty string, so code
// that shows these texts has to cope with an empty one in that mode.
TEST_F(LanguageWordsTest, ASetLanguageFallsBackToEnglishButTheLocaleDoesNot)
{
    const QString english = QString::fromUtf8(kEnglishWords[128]);
    const QLocale greek(QLocale::Greek, QLocale::Greece);

    UseLanguage(kLanguageGreek);
    EXPECT_EQ(GetLanguageWord(128, greek), english);
    EXPECT_EQ(GetLanguageWord(0, greek), QString::fromUtf8(LanguageWords()[kLanguageGreek][0]));

    UseLanguage(kLanguageFromLocale);
    // Language and index are the same as in the first check, yet no English text steps in. QString
    // compares a null and an empty string as equal, so either would pass.
    EXPECT_EQ(GetLanguageWord(128, greek), QString());
    EXPECT_EQ(GetLanguageWord(0, greek), QString::fromUtf8(LanguageWords()[kLanguageGreek][0]));

    // The free slot has no texts of its own: every word is English.
    UseLanguage(kLanguageFreeSlot);
    // The Greek locale passed here has no effect: the free slot counts as a language that is set,
    // so its empty row falls back to English at each index instead of turning to the locale.
    for (int index = 0; index < kLanguageWordCount; ++index)
        EXPECT_EQ(GetLanguageWord(index, greek), QString::fromUtf8(kEnglishWords[index])) << index;
}

// Lists which language number a locale maps to, then checks that GetLanguageWord follows it.
// Hebrew, which has no row, gives English, and related languages can share a row: Serbian in both
// scripts, Croatian and Bosnian give 24. Chinese depends on the country, and Hong Kong and
// Singapore give kLanguageFromLocale, which as a result means that no row was found.
TEST_F(LanguageWordsTest, TheLocalePicksTheLanguage)
{
    const struct {
        QLocale locale;
        // The plain numbers are the positions in the list for word 0 above, such as 3 for German,
        // 15 for Persian and 25 for both forms of Norwegian.
        std::uint8_t language;
    } cases[] = {
        {QLocale::c(), kLanguageEnglish},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), kLanguageEnglish},
        {QLocale(QLocale::Hebrew, QLocale::Israel), kLanguageEnglish},
        {QLocale(QLocale::Arabic, QLocale::Egypt), 23},
        {QLocale(QLocale::German, QLocale::Austria), 3},
        {QLocale(QLocale::Greek, QLocale::Cyprus), kLanguageGreek},
        {QLocale(QLocale::Portuguese, QLocale::Brazil), 6},
        {QLocale(QLocale::NorwegianBokmal, QLocale::Norway), 25},
        {QLocale(QLocale::NorwegianNynorsk, QLocale::Norway), 25},
        {QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia), 24},
        {QLocale(QLocale::Serbian, QLocale::CyrillicScript, QLocale::Serbia), 24},
        {QLocale(QLocale::Croatian, QLocale::Croatia), 24},
        {QLocale(QLocale::Bosnian, QLocale::BosniaAndHerzegowina), 24},
        {QLocale(QLocale::Persian, QLocale::Iran), 15},
        {QLocale(QLocale::Japanese, QLocale::Japan), 12},
        {QLocale(QLocale::Korean, QLocale::SouthKorea), 21},
        {QLocale(QLocale::Turkish, QLocale::Turkey), 20},
        {QLocale(QLocale::Chinese, QLocale::Taiwan), kLanguageChineseBig5},
        {QLocale(QLocale::Chinese, QLocale::China), kLanguageChineseSimplified},
        {QLocale(QLocale::Chinese, QLocale::HongKong), kLanguageFromLocale},
        {QLocale(QLocale::Chinese, QLocale::Singapore), kLanguageFromLocale},
    };
    // QLocale::name() gives language and country without the script, so the two Serbian cases
    // print the same name when one fails.
    for (const auto& [locale, language] : cases)
        EXPECT_EQ(LanguageFromLocale(locale), language) << locale.name().toStdString();

    // Language 0 takes the locale's words; a Chinese locale without a row of its own gets no text at all.
    UseLanguage(kLanguageFromLocale);
    EXPECT_EQ(GetLanguageWord(0, QLocale(QLocale::German, QLocale::Germany)), QString::fromUtf8(LanguageWords()[3][0]));
    EXPECT_EQ(GetLanguageWord(0, QLocale(QLocale::Hebrew, QLocale::Israel)), QString::fromUtf8(kEnglishWords[0]));
    // Hebrew maps to the English row and so has a text. A Chinese locale that maps to no row is
    // not given English in its place, so the caller gets an empty string here.
    EXPECT_EQ(GetLanguageWord(0, QLocale(QLocale::Chinese, QLocale::Macau)), QString());
    // Without a second argument the system's locale is used. Both sides depend on the machine in
    // the same way, so the check holds in whatever locale the tests run.
    EXPECT_EQ(GetLanguageWord(0), GetLanguageWord(0, QLocale::system()));
}

// Follows word 153 of the German row through its states: built-in text, replaced, emptied and
// filled again. Language 3 is both the row changed and the row read, so each change shows in the
// next lookup.
TEST_F(LanguageWordsTest, SetLanguageWordReplacesOneEntryUntilTheTableIsFilledAgain)
{
    UseLanguage(3);
    const QString before = GetLanguageWord(153);
    SetLanguageWord(3, 153, QByteArray("Seite %d von %d (neu)"));
    EXPECT_EQ(GetLanguageWord(153), QStringLiteral("Seite %d von %d (neu)"));
    // Storing an empty text makes the entry a gap like those in kMissingWords: the lookup then
    // gives the English "Page %d of %d" and not the former German text, which the table no longer
    // holds.
    SetLanguageWord(3, 153, QByteArray());
    EXPECT_EQ(GetLanguageWord(153), QString::fromUtf8(kEnglishWords[153]));
    // Indices run from 0 to kLanguageWordCount - 1 and languages from 0 to kLanguageCount - 1, so
    // each of these two calls is one past the end in one argument while the other is in range.
    SetLanguageWord(3, kLanguageWordCount, QByteArray("past the end"));  // ignored
    SetLanguageWord(kLanguageCount, 0, QByteArray("past the end"));

    // Filling writes the built-in texts over the row, so the entry emptied above is German again.
    // A text set through SetLanguageWord has to be set once more after it.
    FillLanguageWords();
    EXPECT_EQ(GetLanguageWord(153), before);
}

}  // namespace
