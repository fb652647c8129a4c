#pragma once

#include "tests/support/program_test.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

inline constexpr int kStartTimeoutMs = 60'000;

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

    /// The settings files of the README's guide to a list that runs by itself, with this test's folders and ports.
    void WriteCompleteSettings(quint16 smtpPort = 25, quint16 pop3Port = 110)
    {
        for (const char* name : {"Settings.ini", "Accounts.ini"}) {
            QFile fixture(SourcePath(QString("tests/e2e/fixtures/") + name));
            ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
            QString text = QString::fromUtf8(fixture.readAll());
            text.replace("/srv/list/", Path("list/"));
            text.replace("SMTP_Port=25", "SMTP_Port=" + QString::number(smtpPort));
            text.replace("PopPort=110", "PopPort=" + QString::number(pop3Port));
            WriteFile(DataFolder() + name, text.toUtf8());
        }
    }

    void Start(const QStringList& arguments)
    {
        QDir().mkpath(DataFolder());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            environment.insert(name, qEnvironmentVariable(name));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        for (const auto& [name, value] : ExtraEnvironment.asKeyValueRange())
            environment.insert(name, value);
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

    /// Set before Start: variables of the child's own.
    QMap<QString, QString> ExtraEnvironment;
    QProcess m_program;
};
