#pragma once

// The end-to-end runs drive the real program's windows in a child: the test program starts itself again, on a
// screen of its own, to run one of its disabled tests, and the parent checks what the child left behind.

#include "tests/support/program_test.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <cstdio>
#include <functional>

/// Screenshots go to QUORVANE_SCREENSHOTS when it names a folder, else into the home.
inline QString ScreenshotFolder()
{
    return qEnvironmentVariable("QUORVANE_SCREENSHOTS", qEnvironmentVariable("HOME") + "/screenshots");
}

/// Starts this test program in the child, in the folder, running the one disabled test named
/// ("Fixture.DISABLED_Name"), with its output and errors merged.
inline void StartChildTest(QProcess& child, const QProcessEnvironment& environment, const QString& folder,
                           const QString& test)
{
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(folder);
    child.setProcessChannelMode(QProcess::MergedChannels);
    EndWithTestProcess(child);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_also_run_disabled_tests", "--gtest_filter=" + test});
}

/// Whether the child's test passed within the time; its output goes to ours. While it runs, whileRunning (when
/// given) is called every 100 ms, for a parent that serves the child.
inline bool ChildTestPassed(QProcess& child, int timeoutMs, const std::function<void()>& whileRunning = {})
{
    bool finished = false;
    if (whileRunning) {
        QElapsedTimer timer;
        timer.start();
        while (!(finished = child.waitForFinished(100)) && timer.elapsed() < timeoutMs)
            whileRunning();
    } else {
        finished = child.waitForFinished(timeoutMs);
    }
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    const QByteArray output = child.readAll();
    std::fputs(output.constData(), stdout);
    std::printf("The start ended with status %d, code %d%s.\n", int(child.exitStatus()), child.exitCode(),
                finished ? "" : ", after the time allowed");
    std::fflush(stdout);
    return finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
           output.contains("[  PASSED  ] 1 test.");
}
