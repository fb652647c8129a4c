#include "tests/support/program_test.h"

#include "tests/support/test_foundation_host.h"
#include "tests/support/virtual_screen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

void RecordedProgress::Update(const QString&, const QString& message, int percent)
{
    Messages.append(message);
    Percentages.append(percent);
    if (OnUpdate)
        OnUpdate();
}

TemporaryHome::TemporaryHome() : QTemporaryDir(QDir::tempPath() + "/quorvane-test-XXXXXX")
{
    qputenv("HOME", path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", filePath(".local/share").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", filePath(".config").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", filePath(".cache").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", path().toLocal8Bit());
}

ProgramTest::ProgramTest()
{
    TestFoundationHost::Use();
    clock.Set(kTestTime);
}

QString ProgramTest::WriteFile(const QString& path, const QByteArray& content) const
{
    QFile file(QDir(Path()).filePath(path));
    QFileInfo(file).dir().mkpath(".");
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size()) << path;
    return file.fileName();
}

QByteArray ProgramTest::ReadFile(const QString& path) const
{
    QFile file(QDir(Path()).filePath(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "Cannot read " << path;
    return file.readAll();
}

void IsolateTestProcess()
{
    // A test that made a screen of its own runs this program again on it as a child, in the test's home.
    const QByteArray testScreen = qgetenv(kTestScreenVariable);
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORMTHEME"})
        qunsetenv(name);
    if (testScreen.isEmpty()) {
        // For the tests that need no fixture. It is removed when the process ends.
        static const TemporaryHome home;
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", testScreen);
    }
    qputenv("LC_ALL", "C.UTF-8");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void EndWithTestProcess(QProcess& process)
{
    const pid_t testProcess = getpid();
    process.setChildProcessModifier([testProcess] {
        // The signal comes when the parent ends; a parent that ended before this line is seen here.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != testProcess)
            _exit(127);
    });
}
