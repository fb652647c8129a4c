#include "tests/support/program_test.h"
#include "tests/support/virtual_screen.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>

namespace {

QString HostProgram()
{
    return QCoreApplication::applicationDirPath() + "/addin-host";
}

QString RecordingAddIn()
{
    return QCoreApplication::applicationDirPath() + "/librecording_addin.so";
}

/// Where the recording add-in notes what its host calls.
QString EventsFile()
{
    return qEnvironmentVariable("HOME") + "/addin-events.txt";
}

/// The lines noted since the last call.
QStringList TakeEvents()
{
    QFile file(EventsFile());
    const QStringList lines = file.open(QIODevice::ReadOnly)
                                  ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                  : QStringList();
    QFile::remove(EventsFile());
    return lines;
}

/// The exit code of a registration run, which shows no window; -1 when it did not end by itself.
int Registration(const QStringList& arguments)
{
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ADDIN_HOST_EVENTS", EventsFile());
    run.setProcessEnvironment(environment);
    EndWithTestProcess(run);
    run.start(HostProgram(), arguments);
    if (!run.waitForFinished(30'000 * kTimeOutScale)) {
        run.kill();
        run.waitForFinished();
        return -1;
    }
    return run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
}

TEST(HostProgram, ARegistrationRunFailsWithoutALibraryThatExportsTheStep)
{
    // A library that loads but is no add-in.
    const QString other = QLibraryInfo::path(QLibraryInfo::LibrariesPath) + "/libQt6Core.so.6";
    ASSERT_TRUE(QFile::exists(other));
    const struct {
        QStringList Arguments;
        int Code;
    } cases[] = {
        {{"/s", "/nowhere/libmissing.so"}, 1},
        {{"/s", "/u", "/nowhere/libmissing.so"}, 1},
        {{"/s", other}, 1},
        {{"/s", "/u", other}, 1},
        {{"/s"}, 1},
        {{"/s", "/u"}, 1},
    };
    for (const auto& test : cases)
        EXPECT_EQ(Registration(test.Arguments), test.Code) << test.Arguments.join(' ').toStdString();
}

class HostProgramRun : public ProgramTest {};

TEST_F(HostProgramRun, ARegistrationRunCallsTheLibrarysStepWithTheHostsPath)
{
    EXPECT_EQ(Registration({"/s", RecordingAddIn()}), 0);
    EXPECT_THAT(TakeEvents(), testing::ElementsAre("Register " + HostProgram()));
    EXPECT_EQ(Registration({"/s", "/u", RecordingAddIn()}), 0);
    EXPECT_THAT(TakeEvents(), testing::ElementsAre("Unregister"));
}

/// Whether the window manager lists a client window.
bool WindowShown(const VirtualScreen& screen)
{
    QProcess query;
    query.setProcessEnvironment(screen.Environment());
    query.start("xprop", {"-root", "_NET_CLIENT_LIST"});
    // "_NET_CLIENT_LIST(WINDOW): window id # 0x400007", or no number while there is none.
    return query.waitForFinished(5000) && query.readAllStandardOutput().contains("# 0x");
}

TEST_F(HostProgramRun, TheHostLoadsTheRegisteredAddInAndEndsItWithTheSession)
{
    for (const char* sub : {"cur", "new", "tmp"})
        QDir().mkpath(Path(QString("Mail/") + sub));
    WriteFile("Mail/cur/1741773600.1_1.quorvane:2,S",
              "From: Ann Lee <ann@example.org>\r\nTo: list@example.org\r\nSubject: Spring meeting\r\n"
              "Date: Wed, 12 Mar 2025 10:00:00 +0000\r\n\r\nSee you there.\r\n");
    WriteFile(".local/share/Vantorel/Quorvane/Settings.ini",
              "[Mail_Store]\nMailStoreRoot=" + Path("Mail").toUtf8() + "\n");
    // The registered add-in, as its registration leaves the desktop entry.
    WriteFile(qEnvironmentVariable("XDG_DATA_HOME") + "/applications/quorvane-addin-host.desktop",
              "[Desktop Entry]\nType=Application\nName=Quorvane Add-in Host\nExec=" + HostProgram().toUtf8() +
                  "\nX-Quorvane-AddIn=" + RecordingAddIn().toUtf8() + "\n");

    const VirtualScreen screen({1280, 800});
    ASSERT_EQ(screen.Error(), "");
    QProcess host;
    QProcessEnvironment hostEnvironment = screen.Environment();
    hostEnvironment.insert("ADDIN_HOST_EVENTS", EventsFile());
    host.setProcessEnvironment(hostEnvironment);
    host.setProcessChannelMode(QProcess::ForwardedChannels);
    EndWithTestProcess(host);
    host.start(HostProgram(), {});
    ASSERT_TRUE(host.waitForStarted());
    const QDeadlineTimer deadline(30'000 * kTimeOutScale);
    while (!WindowShown(screen) && !deadline.hasExpired() && host.state() == QProcess::Running)
        QThread::msleep(100);
    ASSERT_TRUE(WindowShown(screen));

    // A child on the same screen takes its picture.
    if (const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS"); !folder.isEmpty()) {
        QProcess child;
        QProcessEnvironment environment = screen.Environment();
        environment.insert("ADDIN_HOST_SCREENSHOT", folder + "/addin-host-program.png");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        EndWithTestProcess(child);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=HostScreen.DISABLED_Screenshot"});
        EXPECT_TRUE(child.waitForFinished(60'000 * kTimeOutScale));
        EXPECT_EQ(child.exitCode(), 0);
    }

    // The end of the session closes the window as the user would.
    host.terminate();
    ASSERT_TRUE(host.waitForFinished(30'000 * kTimeOutScale));
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0);
    // The add-in started in the Inbox, a mail folder, and was ended while the window was still there.
    EXPECT_THAT(TakeEvents(),
                testing::ElementsAre("Initialize 0", "StartupComplete", "ExplorerClose", "Finalize", "Destroy"));
}

TEST(HostScreen, DISABLED_Screenshot)
{
    QThread::msleep(500);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_TRUE(shot.save(qEnvironmentVariable("ADDIN_HOST_SCREENSHOT")));
}

}  // namespace
