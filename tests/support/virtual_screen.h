#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>

/// An X server of the test's own, without a network listener, and a window manager on it that frames and places
/// windows as a desktop does. The user's display is never reached. Stopped with the object.
///
/// A test runs a window on it in a child process: Environment() is what the child needs, and IsolateTestProcess in
/// the child keeps that screen and the parent's home instead of making its own.
class VirtualScreen {
public:
    explicit VirtualScreen(QSize size);
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    /// Empty when the server and the window manager run; else what went wrong.
    QString Error() const { return m_error; }
    /// The display's name, such as ":3".
    QString Display() const { return m_display; }
    QSize Size() const { return m_size; }

    /// This process's environment with its home folders, for a child on this screen.
    QProcessEnvironment Environment() const;

private:
    bool WaitForWindowManager();
    void Stop(QProcess& process);

    QSize m_size;
    QString m_display;
    QString m_error;
    QProcess m_server;
    QProcess m_manager;
};

/// The variable that names the screen to a child; see IsolateTestProcess.
inline constexpr char kTestScreenVariable[] = "QUORVANE_TEST_SCREEN";
