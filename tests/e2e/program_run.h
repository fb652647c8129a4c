#pragma once

#include "tests/e2e/child_test.h"
#include "tests/support/mail_servers.h"
#include "tests/support/program_test.h"
#include "tests/support/virtual_screen.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QThread>

#include <sqlite3.h>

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

    /// The settings files of the README's guide to a list that runs by itself, with this test's folders and, when
    /// the servers run, their ports.
    void WriteCompleteSettings()
    {
        for (const char* name : {"Settings.ini", "Accounts.ini"}) {
            QFile fixture(SourcePath(QString("tests/e2e/fixtures/") + name));
            ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
            QString text = QString::fromUtf8(fixture.readAll());
            text.replace("/srv/list/", Path("list/"));
            // The servers' certificate names "localhost".
            text.replace("smtp.example.org", "localhost").replace("pop.example.org", "localhost");
            if (servers) {
                text.replace("SMTP_Port=465", "SMTP_Port=" + QString::number(servers->SmtpsPort));
                text.replace("PopPort=995", "PopPort=" + QString::number(servers->Pop3sPort));
            }
            WriteFile(DataFolder() + name, text.toUtf8());
        }
    }

    /// Changes a line of a settings file that WriteCompleteSettings wrote.
    void ChangeSetting(const QString& line, const QString& changed, const QString& file = "Settings.ini")
    {
        QString text = QString::fromUtf8(ReadFile(DataFolder() + file));
        ASSERT_TRUE(text.contains(line)) << line.toStdString();
        WriteFile(DataFolder() + file, text.replace(line, changed).toUtf8());
    }

    /// An SMTP server that keeps what it gets and a mailbox, both speaking TLS from the start.
    void StartServers()
    {
        servers = std::make_unique<MailServers>(Path("servers"), MailServerSet{.Smtps = true, .Pop3 = true});
        ASSERT_EQ(servers->Error(), "");
        ExtraEnvironment.insert("SSL_CERT_FILE", servers->CaFile());
    }

    /// Runs the program to its end; false when it did not end by itself in time or ended badly.
    bool RunToEnd(const QStringList& arguments, int timeoutMs = 40'000)
    {
        Start(arguments);
        if (!m_program.waitForFinished(timeoutMs * kTimeOutScale)) {
            m_program.kill();
            m_program.waitForFinished();
            return false;
        }
        return m_program.exitStatus() == QProcess::NormalExit && m_program.exitCode() == 0;
    }

    /// A child test's environment on the screen: the screenshots' folder and, when the servers run, their authority.
    QProcessEnvironment ChildEnvironment(const VirtualScreen& screen) const
    {
        QProcessEnvironment environment = screen.Environment();
        environment.insert("QUORVANE_SCREENSHOTS", ScreenshotFolder());
        if (servers)
            environment.insert("SSL_CERT_FILE", servers->CaFile());
        return environment;
    }

    /// Runs one of this program's disabled tests ("Fixture.DISABLED_Name") in a child on a screen of the size, in
    /// this home; true when it passed in time.
    bool RunChildTest(const QString& test, QSize screenSize, int timeoutMs)
    {
        const VirtualScreen screen(screenSize);
        if (!screen.Error().isEmpty()) {
            ADD_FAILURE() << screen.Error().toStdString();
            return false;
        }
        QProcess child;
        StartChildTest(child, ChildEnvironment(screen), Path(), test);
        return ChildTestPassed(child, timeoutMs);
    }

    /// The rows of a query on the list's tables, read after the program ended: the columns joined by "|".
    QStringList Rows(const QString& sql) const
    {
        QStringList rows;
        sqlite3* db = nullptr;
        const QByteArray file = QFile::encodeName(DataFolder() + "DB/qvn_main.dat");
        if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return {"cannot open " + QString::fromUtf8(file)};
        }
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            rows.append(QString("error: ") + sqlite3_errmsg(db));
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            QStringList columns;
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                columns.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i))));
            rows.append(columns.join('|'));
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return rows;
    }
    QString Scalar(const QString& sql) const { return Rows(sql).value(0); }

    /// Each message that the SMTP server took, as the reader script shows it, oldest first.
    QStringList Received() const
    {
        QStringList messages;
        for (const QString& file : servers->StoredMessages())
            messages.append(ParseWithPython(file));
        return messages;
    }

    /// The program runs on the machine's clock and dates a request by its mail.
    static QByteArray MailDate()
    {
        return QLocale::c().toString(QDateTime::currentDateTimeUtc(), "ddd, dd MMM yyyy hh:mm:ss +0000").toLatin1();
    }

    /// Puts a plain message into the list's mailbox.
    void Drop(const QByteArray& from, const QByteArray& subject, const QByteArray& body = "",
              const QByteArray& headers = "")
    {
        ASSERT_TRUE(servers->DropMessage("From: " + from + "\r\nTo: list@example.org\r\nSubject: " + subject +
                                         "\r\nDate: " + MailDate() + "\r\nMessage-ID: <" +
                                         QByteArray::number(++m_dropped) + "@example.net>\r\n" + headers + "\r\n" +
                                         body + "\r\n"));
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
        for (const QString& name : std::as_const(UnsetEnvironment))
            environment.remove(name);
        m_program.setProcessEnvironment(environment);
        m_program.setWorkingDirectory(Path());
        m_program.setProcessChannelMode(KeepOutput ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
        EndWithTestProcess(m_program);
        m_program.start(QCoreApplication::applicationDirPath() + "/quorapp", arguments);
        ASSERT_TRUE(m_program.waitForStarted()) << m_program.errorString().toStdString();
    }

    QString DebugLog() const
    {
        QFile file(DataFolder() + "Debug/BetaDebugLog.txt");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    /// What the runs that nobody watched could not show.
    QString ErrorLog() const
    {
        QFile file(DataFolder() + "Debug/Errorlog.txt");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    /// Waits while the program runs for a line of its debug log.
    bool WaitForLog(const QString& text)
    {
        QElapsedTimer timer;
        timer.start();
        while (!DebugLog().contains(text)) {
            if (timer.elapsed() > kStartTimeoutMs * kTimeOutScale || m_program.state() == QProcess::NotRunning)
                return false;
            QThread::msleep(50);
        }
        return true;
    }

    /// Set before Start: variables of the child's own, and those that it does not get.
    QMap<QString, QString> ExtraEnvironment;
    QStringList UnsetEnvironment;
    /// Set before Start: what the child writes on its standard output and error is kept for the test to read.
    bool KeepOutput = false;
    std::unique_ptr<MailServers> servers;
    QProcess m_program;
    int m_dropped = 0;
};
