#include "app/program_start.h"
#include "foundation/version_info.h"
#include "platform/command_line.h"
#include "tests/support/test_list_host.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/application_look.h"
#include "ui/controls/common_dialogs.h"
#include "ui/main/about_box.h"
#include "ui/main/main_window.h"
#include "ui/main/splash_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>

namespace {

/// Screenshots go where the test's home is, unless QUORVANE_SCREENSHOTS names a folder to keep them in.
QString ScreenshotPath(const QString& home, const QString& name)
{
    return qEnvironmentVariable("QUORVANE_SCREENSHOTS", home) + '/' + name;
}

class SplashWindowTest : public ProgramTest {
protected:
    /// The list's host, before anything that reaches the list.
    TestListHost& listHost = TestListHost::Use();
    SplashWindows& splash = Provide<SplashScreen, SplashWindows>();

    QString Screenshot(const QString& name) const { return ScreenshotPath(Path(), name); }

    /// The version and its shadow, one pixel right and down, where the picture leaves room for them.
    static void ExpectVersionLabels(const WindowDriver& window)
    {
        const auto& version = window.Find<QLabel>("lblversion");
        const auto& shadow = window.Find<QLabel>("lblversion2");
        EXPECT_EQ(version.text(), AppProductVersionText());
        EXPECT_FALSE(version.text().isEmpty());
        EXPECT_EQ(shadow.text(), version.text());
        EXPECT_EQ(version.geometry().topLeft(), QPoint(375, 83));
        EXPECT_EQ(version.width(), 60);
        EXPECT_EQ(shadow.geometry().topLeft(), QPoint(376, 84));
        EXPECT_EQ(shadow.palette().color(QPalette::WindowText), QColor(181, 181, 181));
        // The version lies above its shadow.
        EXPECT_GT(version.parentWidget()->children().indexOf(&version),
                  version.parentWidget()->children().indexOf(&shadow));
    }
};

}  // namespace

TEST_F(SplashWindowTest, TheSplashShowsThePictureWithTheVersionOnceUntilItIsHidden)
{
    EXPECT_FALSE(IsSplashScreenShown());
    ShowSplashScreen();
    ASSERT_TRUE(IsSplashScreenShown());
    TdlgSplash* window = splash.Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "QVN");
    EXPECT_EQ(window->parentWidget(), nullptr);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));

    WindowDriver driver(*window);
    const auto& image = driver.Find<QLabel>("imgSplash");
    // The client area is the picture, as drawn.
    EXPECT_EQ(window->size(), QSize(460, 190));
    EXPECT_EQ(image.geometry(), window->rect());
    ExpectVersionLabels(driver);
    driver.SaveScreenshot(Screenshot("splash.png"));

    ShowSplashScreen();
    EXPECT_EQ(splash.Window(), window);

    const QPointer<TdlgSplash> gone(window);
    HideSplashScreen();
    EXPECT_FALSE(IsSplashScreenShown());
    EXPECT_TRUE(gone.isNull());
    HideSplashScreen();
    EXPECT_FALSE(IsSplashScreenShown());
}

// Whatever start-up step asks the user something, the question must not hide behind the splash.
TEST_F(SplashWindowTest, EveryStartUpQuestionHidesTheSplashBeforeItShows)
{
    Provide<Prompts, DialogPrompts>();
    const struct {
        const char* what;
        std::function<void()> ask;
    } cases[] = {
        {"a message", [] { ShowWarning("The list could not be opened."); }},
        {"a question", [] { Confirm("Upgrade the list now?"); }},
        {"a file choice", [] { PromptForOpenFile({.Title = "Open List"}); }},
        {"a line of text", [] { PromptForText({.Caption = "Name", .Label = "Name of the list:"}); }},
        {"a window's own dialog", [] { ShowAboutBox(nullptr); }},
    };
    for (const auto& [what, ask] : cases) {
        ShowSplashScreen();
        ASSERT_TRUE(IsSplashScreenShown()) << what;
        bool splashSeen = true;
        {
            const ExpectedDialog dialog([&](WindowDriver& window) {
                splashSeen = IsSplashScreenShown();
                window.Cancel();
                window.WaitFor([&] { return !window.Window().isVisible(); }, "the dialog to close");
            });
            ask();
        }
        EXPECT_FALSE(splashSeen) << what;
        EXPECT_FALSE(IsSplashScreenShown()) << what;
    }
}

TEST_F(SplashWindowTest, AWindowThatIsNoDialogLeavesTheSplashShown)
{
    ShowSplashScreen();
    QWidget mainWindow;
    WindowDriver driver(mainWindow);
    EXPECT_TRUE(IsSplashScreenShown());
    HideSplashScreen();
}

TEST_F(SplashWindowTest, TheAboutBoxShowsThePictureAboveCloseAndFadesOutOnClose)
{
    for (const bool byEscape : {false, true}) {
        TdlgAboutBox box;
        QElapsedTimer closing;
        const ExpectedDialog dialog([&](WindowDriver& window) {
            EXPECT_EQ(window.Window().windowTitle(), "About");
            EXPECT_EQ(window.Window().size(), QSize(460, 190 + 53));
            EXPECT_EQ(window.Find<QLabel>("imgSplash").geometry(), QRect(0, 0, 460, 190));
            EXPECT_EQ(window.Find("Bevel1").geometry(), window.Window().rect());
            const auto& close = window.Find<QPushButton>("btnClose");
            EXPECT_EQ(close.text(), "Close");
            EXPECT_EQ(close.geometry(), QRect(369, 206, 83, 28));
            ExpectVersionLabels(window);
            if (!byEscape)
                window.SaveScreenshot(ScreenshotPath(Path(), "about.png"));
            closing.start();
            byEscape ? window.Cancel() : window.Click("btnClose");
            // Still there while it fades; a second close changes nothing.
            EXPECT_TRUE(window.Window().isVisible());
            window.Click("btnClose");
            window.WaitFor([&] { return !window.Window().isVisible(); }, "the fade");
        });
        EXPECT_EQ(box.exec(), QDialog::Rejected);
        EXPECT_GE(closing.elapsed(), TdlgAboutBox::kFadeMs - 50);
        EXPECT_EQ(box.windowOpacity(), 1.0);
    }
}

// Every window shows the program icon, which must stay clean down to the smallest size.
TEST_F(SplashWindowTest, TheProgramIconAndTheSplashPictureAreShippedAndDrawnAtEverySize)
{
    EXPECT_TRUE(QFile::exists(ProgramIconFile()));
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    for (const int size : {16, 32, 48, 256}) {
        const QImage icon = ProgramIcon().pixmap(QSize(size, size), 1.0).toImage();
        ASSERT_EQ(icon.size(), QSize(size, size));
        // The tile fills the middle; the corners are rounded off.
        EXPECT_EQ(icon.pixelColor(size / 2, size - 1 - size / 8).alpha(), 255) << size;
        EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0) << size;
        icon.save(ScreenshotPath(Path(), QString("icon-%1.png").arg(size)));
    }
    // Drawn from its file, not the plain stand-in: the icon's tile stands at the left.
    const QImage picture = GetSplashPicture(2).toImage();
    EXPECT_EQ(picture.size(), QSize(920, 380));
    EXPECT_LT(picture.pixelColor(2 * 40, 2 * 90).red(), 0x80);
    picture.save(ScreenshotPath(Path(), "splash-picture@2x.png"));
}

// The first start creates the list, which hides the splash. The next start opens that list beneath the splash, and
// the splash goes once the main window has loaded.
TEST_F(SplashWindowTest, TheStartUpShowsTheSplashUntilTheMainWindowHasLoaded)
{
    Provide<Prompts, DialogPrompts>();
    for (const bool firstStart : {true, false}) {
        MainWindow window;
        LifeCycle().StartProgram();
        EXPECT_EQ(IsSplashScreenShown(), !firstStart);
        WindowDriver driver(window);
        EXPECT_FALSE(IsSplashScreenShown());
        EXPECT_TRUE(window.close());
    }
}

TEST_F(SplashWindowTest, AStartWithASwitchShowsNoSplash)
{
    SetCommandLineParameters({"/DEBUG"});
    MainWindow window;
    LifeCycle().StartProgram();
    EXPECT_FALSE(IsSplashScreenShown());
}
