/*
 * Checks the button that takes its caption, result and picture from a kind, then the help it opens
 * and the bevel control. Most cases are tables of inputs and expected values run through one loop,
 * with the case streamed into the message so that a failure names its row. The tests that open a
 * dialog or the help window run in the ProgramTest fixture; the others create their widgets
 * directly.
 */
#include "tests/ui/support/window_test.h"
#include "ui/controls/bit_button.h"
#include "ui/controls/help_viewer.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QTest>

TEST(BitButton, AKindSetsCaptionResultAndPicture)
{
    const struct {
        TBitBtnKind kind;
        const char* caption;
        int result;
        bool isDefault;
        bool cancel;
    } cases[] = {{TBitBtnKind::bkOK, "OK", 1, true, false},
                 {TBitBtnKind::bkCancel, "Cancel", 2, false, true},
                 {TBitBtnKind::bkClose, "Close", 1, false, false},
                 {TBitBtnKind::bkNo, "No", 7, false, true},
                 {TBitBtnKind::bkAll, "All", 8, false, false}};
    for (const auto& [kind, caption, result, isDefault, cancel] : cases) {
        TVtBitBtn button(kind);
        EXPECT_EQ(button.text(), caption);
        EXPECT_EQ(button.ModalResult(), result) << caption;
        EXPECT_EQ(button.isDefault(), isDefault) << caption;
        EXPECT_EQ(button.Cancel(), cancel) << caption;
        // Pictures are numbered from 0 in the order of the kinds from 1, so a kind's picture is
        // its own number less one.
        EXPECT_EQ(button.ImageIndex(), static_cast<int>(kind) - 1) << caption;
        EXPECT_EQ(button.Kind(), kind) << caption;
    }
}

// Changing the text or the picture turns a standard kind into a custom one. The change is not
// undone by comparing values: setting "OK" again does not bring bkOK back.
TEST(BitButton, ACaptionOrPictureOfItsOwnMakesACustomButton)
{
    TVtBitBtn renamed(TBitBtnKind::bkOK);
    renamed.setText("Send");
    EXPECT_EQ(renamed.Kind(), TBitBtnKind::bkCustom);
    renamed.setText("OK");
    EXPECT_EQ(renamed.Kind(), TBitBtnKind::bkCustom);  // and stays so

    TVtBitBtn pictured(TBitBtnKind::bkCancel);
    pictured.SetImages(ImageList::Toolbar16);
    pictured.SetImageIndex(Picture::Group);
    EXPECT_EQ(pictured.Kind(), TBitBtnKind::bkCustom);
}

// The count is the width divided by the height when that comes out between one and four: 64 by 16
// gives 4 and 32 by 16 gives 2. A strip of 80 would hold five, more than a button takes, so it
// counts as one picture.
TEST(BitButton, APictureStripGivesItsCount)
{
    const struct {
        int width;
        int expected;
    } cases[] = {{64, 4}, {80, 1}, {32, 2}, {16, 1}};
    for (const auto& [width, expected] : cases) {
        TVtBitBtn button;
        QPixmap strip(width, 16);
        strip.fill(Qt::red);
        button.SetGlyph(strip);
        EXPECT_EQ(button.NumGlyphs(), expected) << width;
    }
    TVtBitBtn button;
    // Values out of range are limited, not refused: 7 pictures become 4, and a margin below -1
    // becomes -1.
    button.SetNumGlyphs(7);
    EXPECT_EQ(button.NumGlyphs(), 4);
    button.SetMargin(-2);
    EXPECT_EQ(button.Margin(), -1);
}

TEST(BitButton, AnIndexPastTheSetLeavesNoPicture)
{
    TVtBitBtn button;
    button.SetImages(ImageList::Buttons);
    // Indexes start at 0, so the count itself is the first index past the end.
    button.SetImageIndex(ListCount(ImageList::Buttons));
    EXPECT_TRUE(button.icon().isNull());
}

// A real click has to hide the dialog and leave the button's result in it, with no slot connected
// by the test.
TEST_F(ProgramTest, ButtonsCloseTheirDialogWithTheirResult)
{
    const struct {
        TBitBtnKind kind;
        int result;
    } cases[] = {
        {TBitBtnKind::bkClose, 1}, {TBitBtnKind::bkOK, 1}, {TBitBtnKind::bkCancel, 2}, {TBitBtnKind::bkYes, 6}};
    for (const auto& [kind, result] : cases) {
        QDialog dialog;
        auto* button = new TVtBitBtn(kind, &dialog);
        (new QHBoxLayout(&dialog))->addWidget(button);
        dialog.show();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible()) << button->text().toStdString();
        EXPECT_EQ(dialog.result(), result) << button->text().toStdString();
    }
}

// The button has no help context of its own, so the 12 set on its parent is found and becomes the
// page index12.htm.
TEST_F(ProgramTest, HelpShowsTheNearestContext)
{
    QWidget window;
    window.setProperty(kHelpContextProperty, 12);
    auto* button = new TVtBitBtn(TBitBtnKind::bkHelp, &window);
    button->click();
    ASSERT_TRUE(Instance<HelpWindow>().Viewer);
    EXPECT_EQ(Instance<HelpWindow>().Viewer->CurrentTopic(), "index12.htm");
    // The viewer belongs to the program-wide HelpWindow and not to this test's window, so it is
    // deleted here and does not stay open.
    delete Instance<HelpWindow>().Viewer.data();
}

// Renders each shape on white and probes one pixel that must be red and one that must not. A
// bottom or right line starts two pixels before the edge: at height 2 it inks row 0, at width 6
// column 4. A top line inks row 0, and a box inks its border, here column 19 of 20, but not its
// middle.
TEST(Bevel, LinesLieWhereTheirShapeSays)
{
    const struct {
        TBevelShape shape;
        QSize size;
        QPoint inked;
        QPoint blank;
    } cases[] = {{TBevelShape::bsBottomLine, {40, 2}, {10, 0}, {10, 1}},
                 {TBevelShape::bsTopLine, {40, 6}, {10, 0}, {10, 3}},
                 {TBevelShape::bsRightLine, {6, 40}, {4, 10}, {5, 10}},
                 {TBevelShape::bsBox, {20, 20}, {19, 10}, {10, 10}}};
    for (const auto& [shape, size, inked, blank] : cases) {
        TVtBevel bevel(shape);
        bevel.Color = Qt::red;
        bevel.resize(size);
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        bevel.render(&image);
        EXPECT_EQ(image.pixelColor(inked), QColor(Qt::red)) << static_cast<int>(shape);
        EXPECT_NE(image.pixelColor(blank), QColor(Qt::red)) << static_cast<int>(shape);
    }
}
