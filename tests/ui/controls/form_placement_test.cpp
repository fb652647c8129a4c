/*
 * Checks that a window's position, state and focused control survive from one window to the next
 * through values stored under one registry key. FormPlacement reads them when the window is shown
 * and writes them when a shown window is closed or destroyed. The tests therefore set the stored
 * values or the geometry before show, and read the key after the window is gone.
 */
#include "foundation/registry.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/form_placement.h"

#include <QLineEdit>

namespace {

/// A window that carries its placement, as the program's windows do.
class PlacedWindow : public QWidget {
public:
    explicit PlacedWindow(int version = 0)
    {
        placement->Version = version;
        placement->WhatToKeep |= FormPlacement::ActiveControl;
        edtSecond->setObjectName("edtSecond");
        edtFirst->move(0, 0);
        edtSecond->move(0, 40);
    }

    // These initialisers run before the constructor's body, so the placement and both edits exist
    // by the time the body sets them up.
    FormPlacement* placement = new FormPlacement(*this, "Sending");
    QLineEdit* edtFirst = new QLineEdit(this);
    QLineEdit* edtSecond = new QLineEdit(this);
};

const QString kKey = "SOFTWARE\\Vantorel\\Quorvane\\FormPos\\Sending";

}  // namespace

using FormPlacementTest = ProgramTest;

TEST_F(FormPlacementTest, AWindowComesBackWhereItWasClosed)
{
    {
        PlacedWindow window;
        window.show();
        window.setGeometry(120, 80, 400, 300);
        window.edtSecond->setFocus();
        window.close();
    }
    // Stored as left, top, right and bottom, not as a size: 120 + 400 = 520 and 80 + 300 = 380.
    EXPECT_EQ(RegReadValue(kKey, "NormPos"), "120,80,520,380");
    EXPECT_EQ(RegReadValue(kKey, "ShowCmd"), "1");
    EXPECT_EQ(RegReadValue(kKey, "Visible"), "False");

    PlacedWindow again;
    again.show();
    EXPECT_EQ(again.geometry(), QRect(120, 80, 400, 300));
    // Nothing sets the focus in this second window, so finding it on edtSecond shows that it came
    // from the store.
    EXPECT_EQ(again.focusWidget(), again.edtSecond);
}

TEST_F(FormPlacementTest, AStoredPlacementIsLeftAloneWhenItDoesNotFit)
{
    const struct {
        const char* what;
        int version;
        const char* pixelsPerInch;
    } cases[] = {{"older version", 2, "96"}, {"other resolution", 0, "120"}};
    for (const auto& [what, version, pixelsPerInch] : cases) {
        // Written anew for each case, because the window of the case before was destroyed while
        // shown and stored its own placement under the same key.
        RegWriteValue(kKey, "FormVersion", "1");
        RegWriteValue(kKey, "PixelsPerInch", pixelsPerInch);
        RegWriteValue(kKey, "NormPos", "120,80,520,380");
        PlacedWindow window(version);
        window.setGeometry(10, 10, 200, 100);
        window.show();
        EXPECT_EQ(window.geometry(), QRect(10, 10, 200, 100)) << what;
    }
}

TEST_F(FormPlacementTest, AWindowNeverShownKeepsWhatIsStored)
{
    RegWriteValue(kKey, "NormPos", "120,80,520,380");
    {
        PlacedWindow window;
        window.setGeometry(10, 10, 200, 100);
        window.close();
    }
    EXPECT_EQ(RegReadValue(kKey, "NormPos"), "120,80,520,380");
    // A value that was never written reads as an empty text, so close stored nothing here.
    EXPECT_EQ(RegReadValue(kKey, "Visible"), "");
}

TEST_F(FormPlacementTest, AWindowDestroyedWhileShownIsStoredAsVisible)
{
    {
        PlacedWindow window;
        window.show();
    }
    EXPECT_EQ(RegReadValue(kKey, "Visible"), "True");
}

TEST_F(FormPlacementTest, SizeLimitsHoldTheWindow)
{
    PlacedWindow window;
    window.placement->SetMinMaxInfo({.MinTrackWidth = 400});
    window.resize(100, 100);
    EXPECT_EQ(window.width(), 400);

    window.placement->SetPreventResize(true);
    window.show();
    // Equal limits are what pins the size; the maximize button goes too, as it would be another
    // way to resize.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
}
