// The program's start over a list of a million members against the same start over a hundred: from the start of
// the program to the painted home page, and from a click on All Members in the mode tree to the painted member grid.
// Neither may take more than twice as long as over the small list.
//
//     bench_startup [members]     1,000,000 members unless given.
//     bench_startup --build N      (in a list's home) makes its list of N members
//     bench_startup --start [PARAMETER...]   (in a list's home) one start, which prints its two times
//
// Each start is a program of its own (this one, started again with "--start" in the list's home), which starts as
// the program's main does: the same application object, the same start-up, the same window, the same message loop.

#include "app/connect_layers.h"
#include "app/program_start.h"
#include "app/settings_load.h"
#include "bench/support/bench.h"
#include "database/database_info.h"
#include "platform/command_line.h"
#include "platform/folders.h"
#include "platform/program_state.h"
#include "tests/support/member_list.h"
#include "ui/connect_windows.h"
#include "ui/controls/application_look.h"
#include "ui/main/display_mode.h"
#include "ui/main/display_modes.h"
#include "ui/main/main_window.h"
#include "ui/main/mode_tree.h"
#include "ui/main/quorvane_application.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

namespace {

constexpr int kRuns = 5;
constexpr int kStartTimeoutMs = 60'000;

/// Follows one start: the first paint of the home page after the first show, then a click on All Members and the
/// first paint of the member grid after it. Prints both times and closes the window.
class StartWatch : public QObject {
public:
    StartWatch(MainWindow& window, const QElapsedTimer& sinceStart) : m_window(window), m_sinceStart(sinceStart)
    {
        qApp->installEventFilter(this);
    }

    /// What the start waits for now.
    const char* Waiting() const { return m_home ? "The member grid" : "The home page"; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType() || m_done)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!m_home) {
            if (Instance<SettingsState>().StartupDisplayDone && Within(widget, ModePage::Information)) {
                m_home = Seconds(m_sinceStart);
                m_window.Post([this] { ClickAllMembers(); });
            }
        } else if (m_clicked.isValid() && qobject_cast<QAbstractItemView*>(widget->parentWidget()) &&
                   Within(widget, ModePage::MailingList)) {
            const double allMembers = Seconds(m_clicked);
            std::printf("home %.6f\nallmembers %.6f\n", *m_home, allMembers);
            std::fflush(stdout);
            m_done = true;
            // Back to the home page, which the close keeps for the next start.
            m_window.Post([this] {
                m_window.Display().SelectDisplayMode(dmHome, {}, true);
                m_window.close();
            });
        }
        return false;
    }

private:
    static double Seconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e9; }

    bool Within(const QWidget* widget, ModePage page) const
    {
        const QWidget* pageWidget = m_window.Page(page);
        return pageWidget && pageWidget->isVisible() && (widget == pageWidget || pageWidget->isAncestorOf(widget));
    }

    void ClickAllMembers()
    {
        QTreeWidgetItem* node = m_window.Tree().FindModeNode(dmAllMembers);
        if (!node) {
            std::fprintf(stderr, "The mode tree has no All Members node\n");
            LifeCycle().Terminate();
            return;
        }
        QTreeWidget* tree = node->treeWidget();
        tree->scrollToItem(node);
        m_clicked.start();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    }

    MainWindow& m_window;
    const QElapsedTimer& m_sinceStart;
    std::optional<double> m_home;
    QElapsedTimer m_clicked;
    bool m_done = false;
};

/// One start of the program, as its main does it.
int StartOnce(int argc, char** argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QuorvaneApplication application(argc, argv);
    SetUpApplicationLook();
    const ProgramState program;
    // What follows "--start" is the program's own parameters, such as /DIRECTDEBUG to see where a start spends its
    // time.
    SetCommandLineParameters(QCoreApplication::arguments().mid(2));
    ConnectLayers();
    ConnectWindows();
    int result = 0;
    {
        MainWindow window;
        const StartWatch watch(window, sinceStart);
        QTimer::singleShot(kStartTimeoutMs, &window, [&watch] {
            std::fprintf(stderr, "%s was not painted in time\n", watch.Waiting());
            LifeCycle().Terminate();
        });
        LifeCycle().StartProgram();
        window.show();
        result = LifeCycle().RunMessageLoop();
    }
    return result;
}

void WriteText(const QString& fileName, const QByteArray& text)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        std::fprintf(stderr, "Cannot write %s\n", qUtf8Printable(fileName));
}

/// Makes the list where the program looks for it in this home, with the settings of a user who has set the program
/// up and left it on the home page: without them each start is a first start, which shows the feature guide.
int BuildList(int argc, char** argv, qint64 members)
{
    const QCoreApplication application(argc, argv);
    const ProgramState program;
    QDir().mkpath(UserDataFolder());
    WriteText(UserDataFolder() + "Settings.ini", "[Settings]\nEmailSoftware=0\nCurrentMode=0\n");
    WriteText(UserDataFolder() + "Accounts.ini",
              "[Settings]\nSendingProfileCount=1\nAdminSendingProfile=1\nAutomatedSendingProfile=1\n"
              "ForwardingSendingProfile=1\nDefaultEmailAddress=news@example.org\n\n[Sending_Profile_1]\n"
              "ProfileName=Mail server\nID=1\nEmailAddress=news@example.org\nSendingMethod=4\n"
              "SMTP_Host=localhost\nSMTP_Port=25\n");
    const QString error = BuildMemberList({.Folder = GetDatabasePath(), .Members = members});
    if (!error.isEmpty())
        std::fprintf(stderr, "%s\n", qUtf8Printable(error));
    return error.isEmpty() ? 0 : 1;
}

struct StartTimes {
    double Home = std::numeric_limits<double>::max();
    double AllMembers = std::numeric_limits<double>::max();
};

/// A home of its own for one list, and the program started in it.
class ListHome {
public:
    ListHome(const BenchHome& bench, qint64 members) : m_folder(bench.Path(QString("members-%1").arg(members)))
    {
        std::printf("Making a list of %lld members\n", static_cast<long long>(members));
        std::fflush(stdout);
        m_ready = Run({"--build", QString::number(members)}).has_value();
    }

    /// The quickest of several starts, each figure for itself; nothing when a start failed.
    std::optional<StartTimes> Best()
    {
        StartTimes best;
        for (int run = 0; m_ready && run < kRuns; ++run) {
            const std::optional<QByteArray> output = Run({"--start"});
            if (!output)
                return std::nullopt;
            double home = -1;
            double allMembers = -1;
            for (const QByteArray& line : output->split('\n')) {
                if (line.startsWith("home "))
                    home = line.mid(5).toDouble();
                else if (line.startsWith("allmembers "))
                    allMembers = line.mid(11).toDouble();
            }
            if (home < 0 || allMembers < 0)
                return std::nullopt;
            best.Home = std::min(best.Home, home);
            best.AllMembers = std::min(best.AllMembers, allMembers);
        }
        return m_ready ? std::optional(best) : std::nullopt;
    }

private:
    std::optional<QByteArray> Run(const QStringList& arguments) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", m_folder);
        environment.insert("XDG_DATA_HOME", m_folder + "/.local/share");
        environment.insert("XDG_CONFIG_HOME", m_folder + "/.config");
        environment.insert("XDG_CACHE_HOME", m_folder + "/.cache");
        environment.insert("XDG_RUNTIME_DIR", m_folder);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), arguments);
        if (!child.waitForFinished(kStartTimeoutMs + 60'000)) {
            child.kill();
            child.waitForFinished();
            return std::nullopt;
        }
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            return std::nullopt;
        return child.readAllStandardOutput();
    }

    QString m_folder;
    bool m_ready = false;
};

}  // namespace

int main(int argc, char** argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "--start")
        return StartOnce(argc, argv);
    if (mode == "--build" && argc > 2)
        return BuildList(argc, argv, std::atoll(argv[2]));

    const qint64 members = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const BenchHome home;
    const QCoreApplication application(argc, argv);
    ListHome small(home, 100);
    ListHome large(home, members);
    const std::optional<StartTimes> smallTimes = small.Best();
    const std::optional<StartTimes> largeTimes = large.Best();
    if (!smallTimes || !largeTimes) {
        std::printf("A start failed: no figures\n");
        return 1;
    }
    Report({.Name = QString("Start to the painted home page, %1 members against 100").arg(members),
            .Seconds = largeTimes->Home,
            .ReferenceSeconds = smallTimes->Home,
            .AtMost = 2});
    Report({.Name = QString("All Members to the painted grid, %1 members against 100").arg(members),
            .Seconds = largeTimes->AllMembers,
            .ReferenceSeconds = smallTimes->AllMembers,
            .AtMost = 2});
    return 0;
}
