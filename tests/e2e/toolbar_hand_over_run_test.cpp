// What the toolbar in the mail program hands the program: the program runs on a screen of its own, and the built
// program is started beside it with a switch and the selection, as the toolbar starts it. That start finds the
// running program, hands its parameters over and ends; the running program shows the selection's addresses in its
// add/remove window, and forwards a message to the group chosen, which the tests' SMTP server then receives. As in
// the other runs, the running program is a child process.
//
// The whole way is also taken from the toolbar's host program: the host with the real add-in runs on the same
// screen, a user's clicks select two items and press "Add to Group", and the add-in starts the built program.

#include "addin/host/host_session.h"
#include "app/connect_layers.h"
#include "app/instance_hand_over.h"
#include "app/program_start.h"
#include "app/settings_load.h"
#include "database/data_module.h"
#include "foundation/ini_file.h"
#include "foundation/product_registry.h"
#include "foundation/registry.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings_folder.h"
#include "mailstore/mail_item.h"
#include "mailstore/mail_store.h"
#include "mailstore/store_contacts_folder.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/folders.h"
#include "platform/program_state.h"
#include "tests/e2e/program_run.h"
#include "tests/support/member_list.h"
#include "tests/support/virtual_screen.h"
#include "tests/ui/support/window_driver.h"
#include "ui/connect_windows.h"
#include "ui/controls/check_tree_view.h"
#include "ui/incoming/process_folders_dialog.h"
#include "ui/main/main_window.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <thread>

namespace {

constexpr int kChildTimeoutMs = 40'000;
constexpr char kSubject[] = "Choir rehearsal moved";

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

/// A contact in the store's contacts folder.
void DropContact(const QString& folder, const QByteArray& uid, const QByteArray& name, const QByteArray& address)
{
    QDir().mkpath(folder);
    QFile file(folder + "/" + uid + ".vcf");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:" + name + "\r\nN:" + name.split(' ').last() + ";" +
               name.split(' ').first() + ";;;\r\nEMAIL:" + address + "\r\nEND:VCARD\r\n");
}

/// A file that a child writes when it has come to a point, in the home that the parent and its children share.
QString MarkFile(const QString& name)
{
    return qEnvironmentVariable("HOME") + "/mark-" + name;
}

void Mark(const QString& name)
{
    QFile file(MarkFile(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
}

/// The files made in a folder, each with its mode as it was made. The program deletes the toolbar's files soon after
/// they are made, so the mode is taken at once, by a thread of its own that the kernel wakes.
class NewFilesWatch {
public:
    struct Made {
        QString Name;
        int Mode = -1;  ///< The permission bits; -1 when the file was gone before they could be read.
    };

    explicit NewFilesWatch(const QString& folder)
        : m_folder(folder), m_inotify(inotify_init1(IN_CLOEXEC)), m_stop(eventfd(0, EFD_CLOEXEC))
    {
        if (m_inotify < 0 || m_stop < 0 ||
            inotify_add_watch(m_inotify, QFile::encodeName(folder).constData(), IN_CREATE) < 0) {
            ADD_FAILURE() << "cannot watch " << folder.toStdString();
            return;
        }
        m_thread = std::thread([this] { Watch(); });
    }

    ~NewFilesWatch()
    {
        const std::uint64_t one = 1;
        if (m_thread.joinable() && write(m_stop, &one, sizeof one) == sizeof one)
            m_thread.join();
        close(m_inotify);
        close(m_stop);
    }
    Q_DISABLE_COPY_MOVE(NewFilesWatch)

    QList<Made> Files() const
    {
        const std::lock_guard lock(m_mutex);
        return m_files;
    }

private:
    void Watch()
    {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            pollfd waits[] = {{m_inotify, POLLIN, 0}, {m_stop, POLLIN, 0}};
            if (poll(waits, 2, -1) < 0 || (waits[1].revents & POLLIN))
                return;
            const ssize_t got = read(m_inotify, buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (event->len == 0)
                    continue;
                Made made{QFile::decodeName(event->name)};
                struct stat status {};
                if (stat(QFile::encodeName(m_folder + made.Name).constData(), &status) == 0)
                    made.Mode = int(status.st_mode & 07777);
                const std::lock_guard lock(m_mutex);
                m_files.append(made);
            }
        }
    }

    QString m_folder;
    int m_inotify;
    int m_stop;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QList<Made> m_files;
};

/// How many of the built program's processes run in this test's home.
int ProgramsInThisHome()
{
    const QString program = QFileInfo(QCoreApplication::applicationDirPath() + "/quorapp").canonicalFilePath();
    const QByteArray home = "HOME=" + qgetenv("HOME");
    int count = 0;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (pid.toInt() <= 0 || QFileInfo("/proc/" + pid + "/exe").symLinkTarget() != program)
            continue;
        QFile environment("/proc/" + pid + "/environ");
        if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(home))
            ++count;
    }
    return count;
}

/// Waits until the condition holds; false when it does not within the time.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs * kTimeOutScale);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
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
        QProcess child;
        StartChild(child, screen, "ToolbarHandOverStart.DISABLED_" + start);
        return ChildTestPassed(child, kChildTimeoutMs);
    }

    /// This test binary in a child on the screen, running one of its disabled tests.
    void StartChild(QProcess& child, const VirtualScreen& screen, const QString& test)
    {
        QProcessEnvironment environment = ChildEnvironment(screen);
        environment.insert("TMPDIR", Path("tmp"));
        StartChildTest(child, environment, Path(), test);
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

// From the toolbar's host to the running program: the host program with the real add-in, registered as a user turns
// the toolbar on, and the built program as the program that the add-in starts. Two messages and then two contacts are
// selected with the mouse and "Add to Group" is pressed; each time the add-in starts the built program with the
// switch and a list file that only the user can read, that start hands both to the running program and ends, and the
// running program shows the items' addresses and deletes the list file.
TEST_F(ToolbarHandOverRun, TheHostsAddToGroupStartsTheProgramWhichHandsTheSelectionToTheRunningOne)
{
    DropContact(Path("contacts"), "cara-1", "Cara Moss", "cara.moss@example.net");
    DropContact(Path("contacts"), "dan-1", "Dan Ives", "dan.ives@example.net");
    {
        IniFile ini(DataFolder() + "Settings.ini");
        ini.WriteString("Mail_Store", "MailStoreRoot", Path("Mail"));
        ini.WriteString("Mail_Store", "MailStoreContacts", Path("contacts"));
        ASSERT_TRUE(ini.UpdateFile());
    }
    const QString bin = QCoreApplication::applicationDirPath();
    QProcess registration;
    registration.start(bin + "/addin-host", {"/s", bin + "/libquorvane-addin.so"});
    ASSERT_TRUE(registration.waitForFinished(30'000 * kTimeOutScale));
    ASSERT_EQ(registration.exitCode(), 0);
    ASSERT_EQ(VendorRegRead(ProductRegistry::kProduct, {}, "OutlookToolbarRegistered"), "True");
    VendorRegWrite(ProductRegistry::kProduct, {}, "EXEPath", bin + "/quorapp");

    const VirtualScreen screen({1280, 800});
    ASSERT_EQ(screen.Error(), "");
    QProcess running;
    StartChild(running, screen, "ToolbarHandOverStart.DISABLED_TakeTheHostsHandOvers");
    const auto markedByRunning = [&](const QString& name) {
        // Waiting on the child also reads its output, so that it never stops on a full pipe.
        const auto ended = [&] { return running.waitForFinished(0) || running.state() == QProcess::NotRunning; };
        return WaitUntil([&] { return QFile::exists(MarkFile(name)) || ended(); }, 90'000) &&
               QFile::exists(MarkFile(name));
    };
    ASSERT_TRUE(markedByRunning("running")) << running.readAll().toStdString();

    // Where the host's window has the rows, the folder and the add-in's button, from a child that draws the same
    // window with the same add-in.
    QProcess placesChild;
    StartChild(placesChild, screen, "ToolbarHostPlaces.DISABLED_NotePlaces");
    ASSERT_TRUE(ChildTestPassed(placesChild, kChildTimeoutMs));
    QFile placesFile(Path("places.txt"));
    ASSERT_TRUE(placesFile.open(QIODevice::ReadOnly));
    const QStringList places = QString::fromUtf8(placesFile.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(places.size(), 7);

    const QString listFolder = UserTempFolder();
    ASSERT_FALSE(listFolder.isEmpty());
    const NewFilesWatch made(listFolder);
    QProcess host;
    host.setProcessEnvironment(screen.Environment());
    host.setProcessChannelMode(QProcess::ForwardedChannels);
    EndWithTestProcess(host);
    host.start(bin + "/addin-host", {});
    ASSERT_TRUE(host.waitForStarted());
    const auto xdotool = [&screen](const QStringList& arguments) {
        QProcess run;
        run.setProcessEnvironment(screen.Environment());
        run.start("xdotool", arguments);
        const bool ended = run.waitForFinished(30'000 * kTimeOutScale);
        if (!ended)
            run.kill();
        return ended && run.exitCode() == 0 ? QString::fromUtf8(run.readAllStandardOutput()).trimmed() : QString();
    };
    const auto hostWindow = [&](const QString& folder) {
        return xdotool({"search", "--sync", "--onlyvisible", "--name", "^" + folder + " - Quorvane Add-in Host$"})
            .section('\n', 0, 0);
    };
    const QString window = hostWindow("Inbox");
    ASSERT_FALSE(window.isEmpty());
    const auto click = [&](const QString& place, const QStringList& modifiers = {}) {
        const QStringList xy = place.split(' ');
        QStringList arguments = {"mousemove", "--sync", "--window", window, xy[0], xy[1]};
        for (const QString& modifier : modifiers)
            arguments << "keydown" << modifier;
        arguments << "click"
                  << "1";
        for (const QString& modifier : modifiers)
            arguments << "keyup" << modifier;
        xdotool(arguments);
        QThread::msleep(300);
    };
    const auto handedOver = [&](const QString& mark) {
        if (!markedByRunning(mark))
            return false;
        // The program that the add-in started has handed over and ended.
        return WaitUntil([] { return ProgramsInThisHome() == 0; }, 30'000);
    };

    // Two messages of the Inbox.
    xdotool({"windowactivate", "--sync", window});
    click(places[0]);
    click(places[1], {"ctrl"});
    click(places[2]);
    ASSERT_TRUE(handedOver("messages")) << running.readAll().toStdString();

    // Two contacts. The running program came to the front for the hand-over; the user goes back to the host.
    xdotool({"windowactivate", "--sync", window});
    click(places[3]);
    ASSERT_FALSE(hostWindow(StoreContactsFolder::kName).isEmpty());
    click(places[4]);
    click(places[5], {"ctrl"});
    click(places[6]);
    EXPECT_TRUE(ChildTestPassed(running, 120'000 * kTimeOutScale));
    EXPECT_EQ(ProgramsInThisHome(), 0);
    host.terminate();
    EXPECT_TRUE(host.waitForFinished(30'000 * kTimeOutScale));

    // Each click made one list file of the user's alone, which the program deleted once it had read it.
    const QList<NewFilesWatch::Made> files = made.Files();
    ASSERT_EQ(files.size(), 2);
    for (const NewFilesWatch::Made& file : files) {
        EXPECT_TRUE(file.Name.startsWith("~EIDTEMP")) << file.Name.toStdString();
        EXPECT_EQ(file.Mode, 0600) << file.Name.toStdString() << " " << QString::number(file.Mode, 8).toStdString();
        EXPECT_FALSE(QFile::exists(listFolder + file.Name)) << file.Name.toStdString();
    }
    // The last item's kind chose the switch: mail gave /A, contacts /B, each with the list file.
    const QString log = DebugLog();
    EXPECT_EQ(log.count("[OneInstanceInstanceStarted] Start"), 2);
    const qsizetype first = log.indexOf("[DelayedProcessParams] Param1: /A");
    const qsizetype second = log.indexOf("[DelayedProcessParams] Param1: /B");
    EXPECT_GE(first, 0) << log.right(6000).toStdString();
    EXPECT_GT(second, first);
    EXPECT_TRUE(log.contains("[DelayedProcessParams] Param2: " + listFolder + files.value(0).Name));
    EXPECT_TRUE(log.contains("[DelayedProcessParams] Param2: " + listFolder + files.value(1).Name));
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

// The running program for the host's hand-overs: the messages' addresses in the address wizard, whose first page
// chooses the parts of the messages to read ("/A"), and the contacts' addresses in the add/remove window ("/B"). It
// tells the parent when it is ready for each.
TEST_F(ToolbarHandOverStart, DISABLED_TakeTheHostsHandOvers)
{
    Start();
    const auto shows = [](const QString& shown, const QStringList& expected) {
        for (const QString& address : expected)
            EXPECT_TRUE(shown.contains(address)) << shown.toStdString();
    };
    const auto wait = std::chrono::milliseconds(120'000 * kTimeOutScale);
    {
        const ExpectedDialog messages([&](WindowDriver& dialog) {
            ASSERT_EQ(dialog.Window().objectName(), "dlgProcessFolders");
            auto& wizard = static_cast<TdlgProcessFolders&>(dialog.Window());
            dialog.WaitFor([&] { return wizard.Filled(); }, "the selected items to be listed");
            Screenshot(wizard, "host-messages-parts");
            dialog.Click("btnNext");
            ASSERT_TRUE(dialog.WaitFor([&] { return wizard.OnSecondPage(); }, "the addresses"));
            shows(dialog.Find<QPlainTextEdit>("memAddresses").toPlainText(),
                  {"ann.lee@example.net", "bob.ray@example.net"});
            Screenshot(wizard, "host-messages-addresses");
            dialog.Cancel();
        });
        Mark("running");
        EXPECT_TRUE(driver->WaitFor([&] { return messages.Handled() == 1; }, "the messages' addresses", wait));
    }
    // A later hand-over within five seconds of the last is ignored; the next comes later.
    Instance<Clock>().Advance(std::chrono::seconds(6));
    {
        const ExpectedDialog contacts([&](WindowDriver& dialog) {
            EXPECT_EQ(dialog.Window().objectName(), "dlgProcessAddresses");
            shows(dialog.Find<QPlainTextEdit>("memAddresses").toPlainText(),
                  {"cara.moss@example.net", "dan.ives@example.net"});
            Screenshot(dialog.Window(), "host-contacts-addresses");
            dialog.Cancel();
        });
        Mark("messages");
        EXPECT_TRUE(driver->WaitFor([&] { return contacts.Handled() == 1; }, "the contacts' addresses", wait));
    }
}

/// Notes where the host's window has the first two rows and "Add to Group" in the Inbox, the contacts folder, and the
/// same two in the contacts folder: the middle of each, from the window's corner, as "x y" lines.
void NoteRowsAndButton(ExplorerWindow& window, QFile& places)
{
    auto* items = window.findChild<QTreeWidget*>("lvItems");
    ASSERT_TRUE(items && items->topLevelItemCount() >= 2);
    QList<QPoint> found;
    for (int row = 0; row < 2; ++row)
        found << items->viewport()->mapTo(&window, items->visualItemRect(items->topLevelItem(row)).center());
    for (QToolButton* button : window.findChildren<QToolButton*>())
        if (button->text() == "Add to Group" && button->isVisible())
            found << button->mapTo(&window, button->rect().center());
    ASSERT_EQ(found.size(), 3);
    for (const QPoint& place : found)
        places.write(QString("%1 %2\n").arg(place.x()).arg(place.y()).toUtf8());
}

TEST(ToolbarHostPlaces, DISABLED_NotePlaces)
{
    const ProgramState program;
    TOutlookSettings settings;
    settings.Load(IniFile(GetSettingsIniFileName()));
    const MailStore store(settings);
    HostSession session(store, settings);
    QString error;
    ASSERT_TRUE(session.LoadAddIn(QCoreApplication::applicationDirPath() + "/libquorvane-addin.so", &error))
        << error.toStdString();
    session.Start();
    ExplorerWindow& window = *session.MainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QFile places(qEnvironmentVariable("HOME") + "/places.txt");
    ASSERT_TRUE(places.open(QIODevice::WriteOnly));
    NoteRowsAndButton(window, places);

    auto* folders = window.findChild<QTreeWidget*>("tvFolders");
    ASSERT_TRUE(folders);
    const QList<QTreeWidgetItem*> contacts =
        folders->findItems(StoreContactsFolder::kName, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(contacts.size(), 1);
    const QRect folder = folders->visualItemRect(contacts[0]);
    const QPoint folderPlace = folders->viewport()->mapTo(&window, folder.center());
    places.write(QString("%1 %2\n").arg(folderPlace.x()).arg(folderPlace.y()).toUtf8());
    QTest::mouseClick(folders->viewport(), Qt::LeftButton, {}, folder.center());
    ASSERT_EQ(window.CurrentFolderDefaultItemType(), AddInHostInterface::kContactsFolder);
    QTest::qWait(300);
    NoteRowsAndButton(window, places);

    window.close();
    session.Finish();
}

}  // namespace
