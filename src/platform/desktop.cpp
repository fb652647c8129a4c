#include "platform/desktop.h"

#include "platform/program_state.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

QUrl UrlOf(const QString& fileOrAddress)
{
    // A path is a file even when it holds a colon; anything else with a scheme is an address.
    if (fileOrAddress.startsWith('/') || QFileInfo::exists(fileOrAddress))
        return QUrl::fromLocalFile(QFileInfo(fileOrAddress).absoluteFilePath());
    const QUrl url(fileOrAddress);
    return url.scheme().isEmpty() ? QUrl::fromLocalFile(QFileInfo(fileOrAddress).absoluteFilePath()) : url;
}

}  // namespace

bool SystemDesktopOpener::Open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

bool OpenWithDesktop(const QString& fileOrAddress)
{
    if (fileOrAddress.isEmpty())
        return false;
    const QUrl url = UrlOf(fileOrAddress);
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return false;
    return Instance<DesktopOpener>().Open(url);
}

bool StartProgram(const QString& program, const QStringList& arguments)
{
    return !program.isEmpty() && QProcess::startDetached(program, arguments);
}

int RunAndWait(const ProgramRun& run)
{
    if (run.Program.isEmpty())
        return -1;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    if (!run.Input)
        process.setInputChannelMode(QProcess::ForwardedInputChannel);
    if (!run.WorkingFolder.isEmpty())
        process.setWorkingDirectory(run.WorkingFolder);
    process.start(run.Program, run.Arguments);
    if (!process.waitForStarted())
        return -1;
    if (run.Input) {
        // Written while the loop below waits; closing the channel tells the program that the input is complete.
        process.write(*run.Input);
        process.closeWriteChannel();
    }
    QElapsedTimer elapsed;
    elapsed.start();
    // Short waits, so that the windows stay alive while the program runs.
    while (!process.waitForFinished(50)) {
        if (process.state() == QProcess::NotRunning)
            break;
        QCoreApplication::processEvents();
        if (run.TimeoutMs >= 0 && elapsed.hasExpired(run.TimeoutMs)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool RunningUnderDebugger()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed().toLongLong() != 0;
    return false;
}
