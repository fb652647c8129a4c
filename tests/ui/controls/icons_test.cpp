/*
 * Checks how picture numbers turn into theme icons: used numbers must resolve under both palettes,
 * while unknown numbers and list indexes out of range give null icons. Two arrays kept by hand are
 * the reference. The picture table must hold exactly the numbers of kUsedNumbers, so a new picture
 * has to be entered in both places, and the picture of a new mode in kModePictures as well.
 */
#include "ui/controls/application_look.h"
#include "ui/controls/icons.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Every number that lists, history codes, modes, fields and statuses of the program name.
constexpr int kUsedNumbers[] = {
    6,   7,   8,   9,   10,  11,  13,  14,  17,  18,  20,  22,  23,  24,  25,  30,  32,  33,  35,  36,  37,
    45,  50,  51,  52,  73,  76,  78,  80,  84,  85,  87,  88,  89,  90,  91,  92,  94,  95,  96,  97,  98,
    99,  100, 104, 109, 111, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 130,
    131, 132, 133, 134, 135, 140, 141, 142, 143, 145, 146, 148, 149, 150, 153, 154, 155, 156, 157, 158, 159,
    160, 161, 162, 171, 172, 173, 174, 175, 176, 177, 179, 188, 189, 190, 191, 192, 193, 194, 195, 196, 197,
    198, 201, 202, 203, 204, 207, 218, 219, 220, 222, 223, 224, 227, 241, 242, 243, 244, 245};

// The display modes find their node by picture, so two modes never share one.
constexpr int kModePictures[] = {6,   121, 135, 128, 18, 35,  17,  130, 131, 132, 133, 227, 104, 218, 148,
                                 143, 89,  115, 223, 50, 116, 191, 219, 242, 243, 188, 111, 244, 245};

}  // namespace

TEST(PictureIcons, EveryUsedNumberHasAThemeIconInLightAndDark)
{
    for (const QPalette& palette : {LightPalette(), DarkPalette()}) {
        ApplyPalette(palette);
        for (const int number : kUsedNumbers) {
            const QString name = PictureThemeName(number);
            // Ends the test at once, as the checks below need a name to look up.
            ASSERT_FALSE(name.isEmpty()) << number;
            EXPECT_TRUE(QIcon::hasThemeIcon(name))
                << number << " " << name.toStdString() << " in " << QIcon::themeName().toStdString();
            EXPECT_FALSE(PictureIcon(number).pixmap(16).isNull()) << number;
            // Drawn at 16 pixels: a theme icon made only for large sizes is a picture of another kind (an avatar, say).
            const QList<QSize> sizes = PictureIcon(number).availableSizes();
            // One small size is enough: 22 and 64 pass, 64 and 128 fail. An icon that reports no
            // sizes fails too, because any_of over nothing is false.
            EXPECT_TRUE(std::any_of(sizes.begin(), sizes.end(), [](QSize size) { return size.width() <= 48; }))
                << number << " " << name.toStdString() << " has no small size";
        }
        for (int index = 0; index < ListCount(ImageList::Buttons); ++index)
            EXPECT_FALSE(ListIcon(ImageList::Buttons, index).pixmap(16).isNull()) << index;
        for (int index = 0; index < ListCount(ImageList::Checkboxes); ++index)
            EXPECT_FALSE(ListIcon(ImageList::Checkboxes, index).pixmap(16).isNull()) << index;
        for (int index = 0; index < ListCount(ImageList::OutlookFolders); ++index)
            EXPECT_FALSE(ListIcon(ImageList::OutlookFolders, index).pixmap(16).isNull()) << index;
    }
    // The palette outlives this test, so the light one is set again for the tests that follow.
    ApplyPalette(LightPalette());
}

TEST(PictureIcons, TableIsSortedAndHoldsNothingUnused)
{
    // Lies below every valid number, so the first entry passes. The strict comparison then rejects
    // a repeated number as well as a wrong order.
    int previous = -1;
    for (const PictureEntry& entry : PictureTable()) {
        EXPECT_LT(previous, entry.Number) << "out of order or twice: " << entry.Number;
        previous = entry.Number;
        EXPECT_NE(std::find(std::begin(kUsedNumbers), std::end(kUsedNumbers), entry.Number), std::end(kUsedNumbers))
            << entry.Number;
    }
    // The entries are distinct and all in use, so equal counts mean that no used number is missing
    // from the table.
    EXPECT_EQ(PictureTable().size(), std::size(kUsedNumbers));
}

TEST(PictureIcons, NoPictureNumbersGiveNullIcons)
{
    // 5 and 246 lie just outside the used numbers, which run from 6 to 245.
    for (const int number : {Picture::None, Picture::Unset, 0, 1, 5, 246, 100000})
        EXPECT_TRUE(PictureIcon(number).isNull()) << number;
    // The first test demands an icon for each index below ListCount, so 10, 4 and 15 must lie past
    // the end of their lists.
    for (const auto& [list, index] : {std::pair{ImageList::Buttons, -1},
                                      {ImageList::Buttons, 10},
                                      {ImageList::Checkboxes, 4},
                                      {ImageList::OutlookFolders, 15},
                                      {ImageList::Toolbar16, -1}})
        EXPECT_TRUE(ListIcon(list, index).isNull()) << index;
}

TEST(PictureIcons, ModesHaveDistinctPicturesThatLookDifferent)
{
    // Two different numbers can still share a theme name and look alike, so the names are
    // compared: one shared name would leave 28 of the 29.
    QStringList names;
    for (const int number : kModePictures)
        names.append(PictureThemeName(number));
    names.removeDuplicates();
    EXPECT_EQ(names.size(), std::ssize(kModePictures));
}
