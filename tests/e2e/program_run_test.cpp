#include "tests/support/program_test.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace {

constexpr int kStartTimeoutMs = 60'000;

/// The built program, started as a child in the fixture's home with nobody watching.
class ProgramRun : public ProgramTest {
protected:
    ~ProgramRun() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
    }

    QString DataFolder() const { return Path(".local/share/Vantorel/Quorvane/"); }

    /// The settings files that a user writes for a list that runs by itself.
    void WriteCompleteSettings()
    {
        QDir().mkpath(DataFolder());
        for (const char* name : {"Settings.ini", "Accounts.ini"})
            QFile::copy(SourcePath(QString("tests/e2e/fixtures/") + name), DataFolder() + name);
    }

    void Start(const QStringList& arguments)
    {
        QDir().mkpath(DataFolder());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            environment.insert(name, qEnvironmentVariable(name));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        m_program.setProcessEnvironment(environment);
        m_program.setWorkingDirectory(Path());
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program.start(QCoreApplication::applicationDirPath() + "/quorapp", arguments);
        ASSERT_TRUE(m_program.waitForStarted()) << m_program.errorString().toStdString();
    }

    QString DebugLog() const
    {
        QFile file(DataFolder() + "Debug/BetaDebugLog.txt");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    /// Waits while the program runs for a line of its debug log.
    bool WaitForLog(const QString& text)
    {
        QElapsedTimer timer;
        timer.start();
        while (!DebugLog().contains(text)) {
            if (timer.elapsed() > kStartTimeoutMs || m_program.state() == QProcess::NotRunning)
                return false;
            QThread::msleep(50);
        }
        return true;
    }

    QProcess m_program;
};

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

}  // namespace
