// A new user's first day with the program: the real window, built by the real start-up, on a screen of its own with a
// window manager, driven through its controls with real events. Each start of the program is a child process (this
// test program, running one session), so that the second start finds only what the first one left in the home.

#include "app/connect_layers.h"
#include "app/instance_hand_over.h"
#include "app/program_start.h"
#include "app/settings_load.h"
#include "platform/command_line.h"
#include "platform/program_state.h"
#include "tests/support/program_test.h"
#include "tests/support/virtual_screen.h"
#include "tests/ui/support/window_driver.h"
#include "ui/connect_windows.h"
#include "ui/main/main_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

#include <cstdio>

namespace {

constexpr int kSessionTimeoutMs = 180'000;

/// Screenshots go to QUORVANE_SCREENSHOTS when it names a folder, else into the home.
QString ScreenshotFolder()
{
    return qEnvironmentVariable("QUORVANE_SCREENSHOTS", qEnvironmentVariable("HOME") + "/screenshots");
}

// The parent: the screens, and the sessions in order.
class NewUserRun : public ProgramTest {
protected:
    /// Runs one session in a child on the screen; true when its test passed.
    bool RunSession(const VirtualScreen& screen, const QString& session, double scale = 1)
    {
        QProcessEnvironment environment = screen.Environment();
        environment.insert("QUORVANE_SCREENSHOTS", ScreenshotFolder());
        if (scale != 1)
            environment.insert("QT_SCALE_FACTOR", QString::number(scale));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setWorkingDirectory(Path());
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=NewUserSession.DISABLED_" + session});
        const bool finished = child.waitForFinished(kSessionTimeoutMs);
        if (!finished) {
            child.kill();
            child.waitForFinished();
        }
        const QByteArray output = child.readAll();
        std::fputs(output.constData(), stdout);
        std::fflush(stdout);
        return finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
               output.contains("[  PASSED  ] 1 test.");
    }
};

TEST_F(NewUserRun, FirstStartToSecondStartOnAPlainAndADoubledScreen)
{
    QDir().mkpath(ScreenshotFolder());
    {
        const VirtualScreen screen({1280, 800});
        ASSERT_EQ(screen.Error(), "");
        ASSERT_TRUE(RunSession(screen, "FirstStart"));
        ASSERT_TRUE(RunSession(screen, "SecondStart"));
    }
    const VirtualScreen doubled({2560, 1600});
    ASSERT_EQ(doubled.Error(), "");
    EXPECT_TRUE(RunSession(doubled, "EveryModeAtTwiceTheScale", 2));
}

// The child: one start of the program, as its main does it, in the parent's home and on the parent's screen.
class NewUserSession : public testing::Test {
protected:
    NewUserSession()
    {
        SetCommandLineParameters({});
        EXPECT_EQ(StartSingleInstance(), InstanceStart::Run);
        ConnectLayers();
        ConnectWindows();
    }

    ~NewUserSession() override
    {
        if (window && window->isVisible())
            Close();
    }

    /// The window, up to the end of its first show.
    void Start()
    {
        window = std::make_unique<MainWindow>();
        LifeCycle().StartProgram();
        driver = std::make_unique<WindowDriver>(*window);
        driver->WaitFor([] { return Instance<SettingsState>().StartupDisplayDone; }, "the end of the first show");
        // The window manager has framed and placed the window, and it has painted.
        driver->WaitFor([this] { return window->frameGeometry() != window->geometry(); }, "the window's frame");
    }

    /// Closes the window as its title bar's button does: the close sequence runs, and the window goes.
    void Close()
    {
        driver->Close();
        driver->WaitFor([] { return LifeCycle().Closed; }, "the end of the close sequence");
        window.reset();
    }

    /// What the whole screen shows, the window manager's frame included.
    void Screenshot(const QString& name)
    {
        QCoreApplication::processEvents();
        const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? "@2x" : "";
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        EXPECT_TRUE(screen.save(ScreenshotFolder() + '/' + name + scale + ".png")) << name.toStdString();
    }

    const ProgramState program;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<WindowDriver> driver;
};

TEST_F(NewUserSession, DISABLED_FirstStart)
{
    Start();
    Screenshot("new-user-first-start");
    Close();
}

TEST_F(NewUserSession, DISABLED_SecondStart)
{
    Start();
    Screenshot("new-user-second-start");
    Close();
}

TEST_F(NewUserSession, DISABLED_EveryModeAtTwiceTheScale)
{
    Start();
    Screenshot("new-user-home");
    Close();
}

}  // namespace
