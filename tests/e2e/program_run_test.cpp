#include "tests/e2e/program_run.h"

#include <QFile>
#include <QThread>

namespace {

TEST_F(ProgramRun, AFirstRunWithCompleteSettingsCreatesTheListAsksNothingAndSigtermRunsTheCloseSequence)
{
    WriteCompleteSettings();
    Start({"/DIRECTDEBUG"});
    ASSERT_TRUE(WaitForLog("[FormShow] ReadGridColumnData-DONE")) << DebugLog().toStdString();
    ASSERT_TRUE(WaitForLog("[WMProcessStartUpParams]")) << DebugLog().toStdString();
    m_program.terminate();  // SIGTERM
    ASSERT_TRUE(m_program.waitForFinished(kStartTimeoutMs));
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program.exitCode(), 0);

    const QString log = DebugLog();
    EXPECT_TRUE(QFileInfo(DataFolder() + "DB/qvn_main.dat").isFile());
    EXPECT_FALSE(log.contains("Show SetUpWizard")) << log.toStdString();
    EXPECT_FALSE(log.contains("[Prompts]")) << log.toStdString();
    EXPECT_TRUE(log.contains("[Terminate] Termination signal"));
    EXPECT_TRUE(log.contains("[FormClose] End")) << log.toStdString();
    // The close sequence saved the settings, and the window's end the recent lists.
    EXPECT_TRUE(ReadFile(DataFolder() + "Settings.ini").contains("EmailSoftware=0"));
    EXPECT_TRUE(ReadFile(DataFolder() + "Recent.txt").contains("DB"));
}

/// How often the program's main thread has gone to sleep and been woken so far.
qint64 Wakeups(qint64 pid)
{
    QFile status(QString("/proc/%1/task/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("voluntary_ctxt_switches:"))
            return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    return -1;
}

TEST_F(ProgramRun, AnIdleProgramUsesNoProcessorTime)
{
    WriteCompleteSettings();
    Start({"/DIRECTDEBUG"});
    ASSERT_TRUE(WaitForLog("[WMProcessStartUpParams]")) << DebugLog().toStdString();
    // The start-up's own work settles first: the grid's watch rests once nothing has happened for a while.
    QThread::sleep(5);
    const qint64 before = Wakeups(m_program.processId());
    QThread::sleep(5);
    const qint64 after = Wakeups(m_program.processId());
    ASSERT_GE(before, 0);
    // A timer of the automatic work may come due meanwhile; anything polling would wake it a dozen times.
    EXPECT_LE(after - before, 3) << "times woken in five idle seconds";
    m_program.terminate();
    ASSERT_TRUE(m_program.waitForFinished(kStartTimeoutMs));
}

}  // namespace
