/*
 * Checks that the colour prompt fills the dialog's custom colours from the library's settings and
 * writes them back even when the user cancels, and that the owner window lookup returns a native
 * handle without creating one. Each expected dialog is registered before the prompt is called,
 * because its handler answers while the call is still running.
 */
#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "tests/ui/support/window_test.h"
#include "ui/imaging/colour_prompt.h"
#include "ui/imaging/window_lookup.h"

#include <QColorDialog>

namespace {

class ColourPromptTest : public ProgramTest {
protected:
    /// The library's settings of this test alone.
    TPVPictavoGlobalSettings& Settings() { return library_.Settings(); }
    TPVLibraryContext library_;

    QString Screenshot(const QString& name) const
    {
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + '/' + name;
    }
};

TEST_F(ColourPromptTest, TheCustomColoursStartAsTheLibrarysAndKeepTheUsersEvenAfterCancel)
{
    // A TColor holds red in its lowest byte and blue in its highest, so the QColor(1, 2, 3)
    // accepted below comes back as 0x030201.
    TColor colour = 0x00FF00;
    const ExpectedDialog first([this](WindowDriver& window) {
        auto& dialog = static_cast<QColorDialog&>(window.Window());
        EXPECT_TRUE(dialog.testOption(QColorDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog.currentColor(), QColor(0, 0xFF, 0));
        EXPECT_EQ(QColorDialog::customColor(0), QColor(0xDA, 0x70, 0xD6));   // "ColorA=D670DA", blue first
        EXPECT_EQ(QColorDialog::customColor(15), QColor(0xD2, 0x69, 0x1E));  // "ColorP=1E69D2"
        window.SaveScreenshot(Screenshot("colour_prompt.png"));
        QColorDialog::setCustomColor(2, QColor(0x11, 0x22, 0x33));  // as the user's "Add to Custom Colors" does
        window.Cancel();
    });
    EXPECT_FALSE(PromptForColor(colour));
    EXPECT_EQ(colour, 0x00FF00u);
    const QString& stored = Settings().ColorDialogCustomColors;
    // Slot 2 was set to red 11, green 22, blue 33, and the text names blue first, which makes the
    // third entry 332211.
    EXPECT_TRUE(stored.startsWith("ColorA=D670DA\nColorB=8B3D48\nColorC=332211\nColorD=ED9564\n")) << stored;

    // Another dialog in between changes the shared colours; the settings' text wins.
    QColorDialog::setCustomColor(2, Qt::white);
    const ExpectedDialog second([](WindowDriver& window) {
        auto& dialog = static_cast<QColorDialog&>(window.Window());
        EXPECT_EQ(QColorDialog::customColor(2), QColor(0x11, 0x22, 0x33));
        dialog.setCurrentColor(QColor(1, 2, 3));
        window.Accept();
    });
    EXPECT_TRUE(PromptForColor(colour));
    EXPECT_EQ(colour, 0x030201u);
}

TEST_F(ColourPromptTest, TheOwnerWindowIsTheFirstWidgetsNativeOneWhenItHasOne)
{
    QObject loose;
    EXPECT_EQ(FindOwnerWindowHandle(&loose), 0u);
    EXPECT_EQ(FindOwnerWindowHandle(nullptr), 0u);

    QWidget window;
    QObject component(&window);
    EXPECT_EQ(FindOwnerWindowHandle(&component), 0u);  // not shown yet: no window is made for it
    // internalWinId only reads the handle. Calling winId here would create the native window and
    // spoil what is being checked.
    EXPECT_EQ(window.internalWinId(), 0u);
    WindowDriver shown(window);
    EXPECT_NE(FindOwnerWindowHandle(&component), 0u);
    EXPECT_EQ(FindOwnerWindowHandle(&component), window.winId());
}

}  // namespace
