// What the toolbar in the mail program hands the program: the program runs on a screen of its own, and the built
// program is started beside it with a switch and the selection, as the toolbar starts it. That start finds the
// running program, hands its parameters over and ends; the running program shows the selection's addresses in its
// add/remove window, and forwards a message to the group chosen, which the tests' SMTP server then receives. As in
// the other runs, the running program is a child process.

#include "app/connect_layers.h"
#include "app/instance_hand_over.h"
#include "app/program_start.h"
#include "app/settings_load.h"
#include "database/data_module.h"
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/mail_item.h"
#include "mailstore/mail_store.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/program_state.h"
#include "tests/e2e/program_run.h"
#include "tests/support/member_list.h"
#include "tests/support/virtual_screen.h"
#include "tests/ui/support/window_driver.h"
#include "ui/connect_windows.h"
#include "ui/controls/check_tree_view.h"
#include "ui/main/main_window.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr int kChildTimeoutMs = 40'000;
constexpr char kSubject[] = "Choir rehearsal moved";

QString ScreenshotFolder()
{
    return qEnvironmentVariable("QUORVANE_SCREENSHOTS", qEnvironmentVariable("HOME") + "/screenshots");
}

/// A message in the store's Inbox, as the sync tool leaves it.
void DropIntoStore(const QString& home, const QString& name, const QByteArray& from, const QByteArray& subject)
{
    QDir().mkpath(home + "/Mail/new");
    QDir().mkpath(home + "/Mail/tmp");
    QDir().mkpath(home + "/Mail/cur");
    QFile file(home + "/Mail/cur/" + name + ":2,S");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("From: " + from + "\r\nTo: office@example.org\r\nSubject: " + subject +
               "\r\nDate: Mon, 28 Dec 2026 09:00:00 +0000\r\nMessage-ID: <" + name.toLatin1() +
               "@example.net>\r\nContent-Type: text/plain\r\n\r\nWe meet on Thursday at seven.\r\n");
}

// The parent: a list of six members in three groups, two messages in the store, and the program in a child.
class ToolbarHandOverRun : public ProgramRun {
protected:
    void SetUp() override
    {
        StartServers();
        WriteCompleteSettings();
        ChangeSetting("EmailSoftware=0", "EmailSoftware=1");
        ChangeSetting("\nAutoImportFromFolder=" + Path("list/import/"), "\nAutoImportFromFolder=");
        ASSERT_EQ(BuildMemberList({.Folder = DataFolder() + "DB/", .Members = 6, .Groups = 3}), "");
        DropIntoStore(Path(), "1766912400.1.desk", "Ann Lee <ann.lee@example.net>", kSubject);
        DropIntoStore(Path(), "1766912401.2.desk", "Bob Ray <bob.ray@example.net>", "Robes");
        QDir().mkpath(ScreenshotFolder());
        QDir().mkpath(Path("tmp"));
    }

    bool RunStart(const QString& start)
    {
        const VirtualScreen screen({1280, 800});
        if (!screen.Error().isEmpty()) {
            ADD_FAILURE() << screen.Error().toStdString();
            return false;
        }
        QProcessEnvironment environment = screen.Environment();
        environment.insert("QUORVANE_SCREENSHOTS", ScreenshotFolder());
        environment.insert("SSL_CERT_FILE", servers->CaFile());
        environment.insert("TMPDIR", Path("tmp"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setWorkingDirectory(Path());
        child.setProcessChannelMode(QProcess::MergedChannels);
        EndWithTestProcess(child);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=ToolbarHandOverStart.DISABLED_" + start});
        const bool finished = child.waitForFinished(kChildTimeoutMs);
        if (!finished) {
            child.kill();
            child.waitForFinished();
        }
        const QByteArray output = child.readAll();
        std::fputs(output.constData(), stdout);
        std::fflush(stdout);
        return finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
               output.contains("[  PASSED  ] 1 test.");
    }
};

TEST_F(ToolbarHandOverRun, TheRunningProgramTakesTheSelectionAndForwardsAMessageToAGroup)
{
    ASSERT_TRUE(RunStart("TakeTheToolbarsHandOvers")) << DebugLog().right(6000).toStdString();
    // The forwarding task leaves at the next automatic run, for the two members of Group 1.
    ASSERT_TRUE(RunToEnd({"/C", "/AUTOCLOSE"})) << DebugLog().toStdString();
    const QStringList received = Received();
    ASSERT_FALSE(received.isEmpty()) << DebugLog().toStdString();
    QStringList recipients;
    for (const QString& envelope : servers->Envelopes())
        recipients << envelope.section(' ', 1).split(',');
    recipients.sort();
    EXPECT_EQ(recipients, QStringList({"member0@mail0.example.org", "member3@mail3.example.org"}))
        << servers->Envelopes().join('\n').toStdString();
    EXPECT_TRUE(received.first().contains(kSubject)) << received.first().toStdString();
    EXPECT_TRUE(received.first().contains("We meet on Thursday at seven.")) << received.first().toStdString();
}

// The child: the running program, as its main starts it, in the parent's home and on the parent's screen.
class ToolbarHandOverStart : public testing::Test {
protected:
    ToolbarHandOverStart()
    {
        SetCommandLineParameters({"/DIRECTDEBUG"});
        EXPECT_EQ(StartSingleInstance(), InstanceStart::Run);
        ConnectLayers();
        ConnectWindows();
    }

    ~ToolbarHandOverStart() override
    {
        if (window && window->isVisible()) {
            driver->Close();
            driver->WaitFor([] { return LifeCycle().Closed; }, "the end of the close sequence");
        }
    }

    void Start()
    {
        WatchModalWindows();
        window = std::make_unique<MainWindow>();
        LifeCycle().StartProgram();
        driver = std::make_unique<WindowDriver>(*window);
        driver->WaitFor([] { return Instance<SettingsState>().StartupDisplayDone; }, "the end of the first show");
        window->showMaximized();
        driver->WaitFor([this] { return window->frameGeometry().width() >= 1280; }, "the window maximized");
    }

    /// The Inbox's EntryIDs by subject.
    static QMap<QString, QString> InboxEntryIDs()
    {
        const MailStore store(Instance<TOutlookSettings>());
        const MailItems items = store.Inbox().Items();
        QMap<QString, QString> ids;
        // Counted from 1, as the mail program counts.
        for (int i = 1; i <= items.Count(); ++i)
            ids.insert(items.Item(i).Subject(), items.Item(i).EntryID());
        return ids;
    }

    /// The list file as the toolbar writes it: a new file of the user's only, a line for each EntryID, each line
    /// ended by CR LF, with no byte-order mark.
    static QString WriteListFile(const QStringList& entryIDs)
    {
        const QString name = QDir::tempPath() + "/~EIDTEMP.eid";
        const int fd = open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        EXPECT_GE(fd, 0) << name.toStdString();
        const QByteArray text = (entryIDs.join("\r\n") + "\r\n").toLatin1();
        EXPECT_EQ(write(fd, text.constData(), size_t(text.size())), text.size());
        close(fd);
        return name;
    }

    /// The built program, started as the toolbar starts it; it hands its parameters over and ends by itself.
    void StartAsTheToolbarDoes(const QStringList& arguments)
    {
        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(QCoreApplication::applicationDirPath() + "/quorapp", arguments);
        ASSERT_TRUE(second.waitForStarted()) << second.errorString().toStdString();
        // The running program answers on its event loop, which must go on meanwhile.
        EXPECT_TRUE(driver->WaitFor([&] { return second.state() == QProcess::NotRunning; }, "the second start's end"));
        EXPECT_EQ(second.exitCode(), 0);
    }

    static void Screenshot(const QWidget& shown, const QString& name)
    {
        QTest::qWait(50);
        QCoreApplication::processEvents();
        const QRect area = shown.frameGeometry();
        const QPixmap shot =
            QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        EXPECT_TRUE(shot.save(ScreenshotFolder() + "/toolbar-hand-over-" + name + ".png")) << name.toStdString();
    }

    /// Tells which modal window has stood in front for a while, with a picture of the screen.
    void WatchModalWindows()
    {
        m_watch.setInterval(5000);
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal == m_lastModal) {
                std::printf("Still in front: \"%s\" (%s)\n", qPrintable(modal->windowTitle()),
                            qPrintable(modal->objectName()));
                std::fflush(stdout);
                QGuiApplication::primaryScreen()->grabWindow(0).save(ScreenshotFolder() +
                                                                     "/toolbar-hand-over-in-front.png");
            }
            m_lastModal = modal;
        });
        m_watch.start();
    }

    static qint64 TaskCount() { return dmQV().DBQV.QueryValue("SELECT count(*) FROM qvn_task").AsInteger(); }

    const ProgramState program;
    QTimer m_watch;
    QPointer<QWidget> m_lastModal;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<WindowDriver> driver;
};

TEST_F(ToolbarHandOverStart, DISABLED_TakeTheToolbarsHandOvers)
{
    Start();
    const QMap<QString, QString> ids = InboxEntryIDs();
    ASSERT_EQ(ids.size(), 2);

    // "Add to Group" on two selected messages: "/B" and the list file.
    const QString list = WriteListFile(ids.values());
    {
        const ExpectedDialog addresses([](WindowDriver& dialog) {
            EXPECT_EQ(dialog.Window().objectName(), "dlgProcessAddresses");
            const QString shown = dialog.Find<QPlainTextEdit>("memAddresses").toPlainText();
            EXPECT_TRUE(shown.contains("ann.lee@example.net")) << shown.toStdString();
            EXPECT_TRUE(shown.contains("bob.ray@example.net")) << shown.toStdString();
            Screenshot(dialog.Window(), "add-remove-addresses");
            dialog.Cancel();
        });
        StartAsTheToolbarDoes({"/B", list});
        EXPECT_TRUE(driver->WaitFor([&] { return addresses.Handled() == 1; }, "the add/remove window"));
    }
    EXPECT_FALSE(QFile::exists(list)) << "the program deletes the toolbar's list once it has read it";

    // A later hand-over within five seconds of the last is ignored; this one comes later.
    Instance<Clock>().Advance(std::chrono::seconds(6));

    // "Forward to Group" on one message: "/F" and its EntryID.
    {
        const ExpectedDialog groups([](WindowDriver& dialog) {
            EXPECT_EQ(dialog.Window().windowTitle(), "Select Groups");
            auto& tree = dialog.Find<TVtjvCheckTreeView>("trvGroups");
            tree.CheckNode(tree.FindNodeByText("Group 1"), true);
            Screenshot(dialog.Window(), "forward-select-groups");
            dialog.Accept();
        });
        StartAsTheToolbarDoes({"/F", ids.value(kSubject)});
        EXPECT_TRUE(driver->WaitFor([&] { return groups.Handled() == 1; }, "the group selection"));
    }
    EXPECT_TRUE(driver->WaitFor([] { return TaskCount() == 1; }, "the forwarding task"));
}

}  // namespace
