/*
 * Starts an Xvfb server and then openbox as child processes, and builds the environment that leads
 * further children to that screen. The constructor's order matters: the display number has to be
 * read before the window manager can be pointed at it. The first step that fails leaves its text
 * in m_error and nothing is thrown, so a caller looks at Error() before using the screen.
 */
#include "tests/support/virtual_screen.h"

#include "tests/support/program_test.h"

#include <QDeadlineTimer>
#include <QThread>

VirtualScreen::VirtualScreen(QSize size) : m_size(size)
{
    // The server picks a free display itself and writes its number to the descriptor given: our standard output.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    EndWithTestProcess(m_server);
    m_server.start("Xvfb", {"-displayfd", "1", "-screen", "0", QString("%1x%2x24").arg(size.width()).arg(size.height()),
                            "-nolisten", "tcp", "-dpi", "96"});
    if (!m_server.waitForStarted()) {
        m_error = "Xvfb does not start: " + m_server.errorString();
        return;
    }
    // Waiting in slices of 200 ms lets the loop notice a server that has died without sitting out
    // the 20 seconds.
    const QDeadlineTimer deadline(20'000);
    while (!m_server.canReadLine() && !deadline.hasExpired() && m_server.state() == QProcess::Running)
        m_server.waitForReadyRead(200);
    const QString number = QString::fromLatin1(m_server.readLine()).trimmed();
    if (number.isEmpty()) {
        m_error = "Xvfb gave no display: " + QString::fromLocal8Bit(m_server.readAllStandardError());
        return;
    }
    m_display = ':' + number;

    // Has to come after m_display is set, since Environment() copies it into DISPLAY.
    QProcessEnvironment environment = Environment();
    environment.remove(kTestScreenVariable);
    m_manager.setProcessEnvironment(environment);
    m_manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    EndWithTestProcess(m_manager);
    m_manager.start("openbox", {"--sm-disable"});
    if (!m_manager.waitForStarted())
        m_error = "openbox does not start: " + m_manager.errorString();
    else if (!WaitForWindowManager())
        m_error = "openbox did not take the screen " + m_display;
}

VirtualScreen::~VirtualScreen()
{
    // The window manager goes first, while the server it is connected to still runs.
    Stop(m_manager);
    Stop(m_server);
}

QProcessEnvironment VirtualScreen::Environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        environment.insert(name, qEnvironmentVariable(name));
    environment.insert("DISPLAY", m_display);
    environment.insert(kTestScreenVariable, m_display);
    // A platform plugin forced on this process, such as offscreen, would otherwise keep the
    // child's windows off this display.
    environment.remove("QT_QPA_PLATFORM");
    return environment;
}

bool VirtualScreen::WaitForWindowManager()
{
    // A window manager that runs announces itself on the root window.
    const QDeadlineTimer deadline(20'000);
    while (!deadline.hasExpired() && m_manager.state() == QProcess::Running) {
        QProcess query;
        query.setProcessEnvironment(Environment());
        query.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
        // xprop also ends normally when the property is missing, so its output decides, not its
        // end.
        if (query.waitForFinished(5000) && query.readAllStandardOutput().contains("window id"))
            return true;
        QThread::msleep(100);
    }
    return false;
}

void VirtualScreen::Stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}
