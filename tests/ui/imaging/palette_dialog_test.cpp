#include "foundation/errors.h"
#include "tests/ui/support/window_test.h"
#include "ui/imaging/palette_dialog.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>

#include <vector>

namespace {

/// 256 entries, each of its own colour.
std::vector<TPVRGB> Palette()
{
    std::vector<TPVRGB> entries(256);
    for (int i = 0; i < 256; ++i)
        entries[i] = {static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i / 2 + 40),
                      static_cast<std::uint8_t>(i)};
    return entries;
}

std::int32_t ColourValue(const TPVRGB& entry)
{
    return entry.r | entry.g << 8 | entry.b << 16;
}

class PaletteDialogTest : public ProgramTest {
protected:
    QString Screenshot(const QString& name) const
    {
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + '/' + name;
    }

    /// The colour shown at a point of the window, in logical pixels: the grab has the screen's own pixels.
    static QRgb At(const QImage& shot, int x, int y)
    {
        const qreal ratio = shot.devicePixelRatio();
        return shot.pixel(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
    }
    static QRgb At(QWidget& window, int x, int y) { return At(window.grab().toImage(), x, y); }

    /// Moves the mouse over the window to a point of its own, with no button held. The move is given to the window
    /// itself: a move through the window system lands on the wrong point of a window shown at twice the scale.
    static void MoveTo(QWidget& window, int x, int y)
    {
        const QPoint p(x, y);
        QMouseEvent move(QEvent::MouseMove, p, window.mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &move);
    }

    const std::vector<TPVRGB> palette = Palette();
};

TEST_F(PaletteDialogTest, EntriesAreSquaresInRowsOf32AndTheMouseHighlightsOne)
{
    TPictavoPaletteDialog dialog;
    dialog.SetPalette(palette.data(), 256);
    dialog.SelectedColor = ColourValue(palette[5]);
    WindowDriver window(dialog);
    EXPECT_EQ(dialog.windowTitle(), "Palette");
    EXPECT_GE(dialog.width(), 513);

    const QImage shown = dialog.grab().toImage();
    for (int i : {0, 1, 31, 32, 255}) {
        const int left = 16 * (i % 32) + 1, top = 16 * (i / 32) + 1;
        const TPVRGB& c = palette[i];
        EXPECT_EQ(At(shown, left + 7, top + 7), qRgb(c.r, c.g, c.b)) << i;
        EXPECT_EQ(At(shown, left, top), i == 5 ? qRgb(0x55, 0x55, 0x55) : qRgb(255, 255, 255)) << i;
        EXPECT_EQ(At(shown, left + 14, top + 14), At(shown, left, top)) << i;  // 15 x 15 with its frame
        EXPECT_NE(At(shown, left + 15, top + 7), qRgb(c.r, c.g, c.b)) << i;    // then a gap
    }
    EXPECT_EQ(At(shown, 5 * 16 + 1, 1), qRgb(0x55, 0x55, 0x55));  // the colour chosen before

    const struct {
        int x, y, hover;
    } moves[] = {
        {1, 1, 0},    {515, 1, 32},                // right of the 32nd column: the first entry of the next row
        {17, 1, 1},   {1, 17, 32},  {10, 20, 32},  // within one square
        {1, 140, 32},                              // below the last entry
        {81, 1, 5},
    };
    for (const auto& [x, y, hover] : moves) {
        MoveTo(dialog, x, y);
        EXPECT_EQ(dialog.HoverIndex, hover) << x << ", " << y;
    }
    EXPECT_EQ(At(dialog, 81, 1), qRgb(0, 0, 0));  // the hovered square is framed black, even when chosen before
    EXPECT_EQ(At(dialog, 1, 17), qRgb(255, 255, 255));
    window.SaveScreenshot(Screenshot("palette_dialog.png"));
}

TEST_F(PaletteDialogTest, AClickChoosesTheEntryUnderTheMouseAndNothingBeforeThat)
{
    TPictavoPaletteDialog dialog;
    EXPECT_THROW(
        {
            try {
                dialog.Execute();
            } catch (const EError& error) {
                EXPECT_STREQ(error.what(), "Invalid Palette!");
                throw;
            }
        },
        EError);

    dialog.SetPalette(palette.data(), 40);
    const ExpectedDialog choose([&](WindowDriver& window) {
        QTest::mouseClick(&window.Window(), Qt::LeftButton, {}, QPoint(30, 30));
        EXPECT_TRUE(dialog.isVisible());  // no entry under the mouse yet
        EXPECT_EQ(dialog.SelectedColor, -1);
        MoveTo(dialog, 20, 20);
        QTest::mouseClick(&window.Window(), Qt::LeftButton, {}, QPoint(20, 20));
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.SelectedColor, ColourValue(palette[33]));

    TPictavoPaletteDialog cancelled;
    cancelled.SetPalette(palette.data(), 40);
    cancelled.CancelButton->setText("Close");
    const ExpectedDialog close([](WindowDriver& window) {
        EXPECT_EQ(window.Find<QPushButton>("CancelButton").text(), "Close");
        window.Cancel();
    });
    EXPECT_FALSE(cancelled.Execute());
    EXPECT_EQ(cancelled.SelectedColor, -1);
}

}  // namespace
