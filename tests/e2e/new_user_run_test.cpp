// A new user's first day with the program: the real window, built by the real start-up, on a screen of its own with a
// window manager, driven through its controls with real events. Each start of the program is a child process (this
// test program, running the test of one start), so that the second start finds only what the first one left in the
// home.

#include "app/connect_layers.h"
#include "app/instance_hand_over.h"
#include "app/program_start.h"
#include "app/settings_load.h"
#include "database/data_module.h"
#include "database/database_info.h"
#include "foundation/scoped_value.h"
#include "platform/command_line.h"
#include "platform/program_state.h"
#include "tests/e2e/child_test.h"
#include "tests/support/mail_servers.h"
#include "tests/support/program_test.h"
#include "tests/support/virtual_screen.h"
#include "tests/ui/support/window_driver.h"
#include "ui/connect_windows.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/ribbon_application_menu.h"
#include "ui/editor/html_control.h"
#include "ui/main/display_modes.h"
#include "ui/main/file_menu.h"
#include "ui/main/group_panel.h"
#include "ui/main/main_window.h"
#include "ui/main/member_grid.h"
#include "ui/main/mode_tree.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <functional>
#include <utility>

namespace {

constexpr int kStartTimeoutMs = 180'000;

/// A caption as part of a file name: "Filter/Search" gives "filter-search".
QString Slug(const QString& caption)
{
    static const QRegularExpression others("[^a-z0-9]+");
    static const QRegularExpression ends("^-+|-+$");
    return caption.toLower().replace(others, "-").remove(ends);
}

// The parent: the screens, and the starts in order.
class NewUserRun : public ProgramTest {
protected:
    /// Runs one start in a child on the screen; true when its test passed.
    bool RunStart(const VirtualScreen& screen, const QString& start, double scale = 1)
    {
        QProcessEnvironment environment = screen.Environment();
        environment.insert("QUORVANE_SCREENSHOTS", ScreenshotFolder());
        if (scale != 1)
            environment.insert("QT_SCALE_FACTOR", QString::number(scale));
        QProcess child;
        StartChildTest(child, environment, Path(), "NewUserStart.DISABLED_" + start);
        return ChildTestPassed(child, kStartTimeoutMs);
    }

    /// What the set-up wizard of the first start left: the mail program (none: the program's own sending) and the
    /// administrator's profile, which sends through an SMTP server. Without them each start would be a first start
    /// again, which shows the feature guide and not the layout that the user left.
    void ExpectSetUpDone()
    {
        EXPECT_TRUE(ReadFile(Path(".local/share/Vantorel/Quorvane/Settings.ini")).contains("\nEmailSoftware=0\n"));
        const QByteArray accounts = ReadFile(Path(".local/share/Vantorel/Quorvane/Accounts.ini"));
        EXPECT_TRUE(accounts.contains("\nSendingMethod=4\n")) << accounts.toStdString();
        EXPECT_TRUE(accounts.contains("\nSMTP_Host=127.0.0.1\n")) << accounts.toStdString();
    }
};

TEST_F(NewUserRun, FirstStartToSecondStartOnAPlainAndADoubledScreen)
{
    QDir().mkpath(ScreenshotFolder());
    {
        const VirtualScreen screen({1280, 800});
        ASSERT_EQ(screen.Error(), "");
        ASSERT_TRUE(RunStart(screen, "FirstStart"));
        ExpectSetUpDone();
        EXPECT_TRUE(RunStart(screen, "SecondStart"));
    }
    const VirtualScreen doubled({2560, 1600});
    ASSERT_EQ(doubled.Error(), "");
    EXPECT_TRUE(RunStart(doubled, "EveryModeAtTwiceTheScale", 2));
}

/// Answers each modal dialog that stays in front for ten seconds while no ExpectedDialog script drives it: notes its
/// title, leaves a screenshot of it, and closes it with its accepting button. A dialog that nobody expected then shows
/// in the test's result instead of holding the run; a script that takes long on a busy machine keeps its dialog.
class DialogWatch : public QObject {
public:
    explicit DialogWatch(std::function<void(const QString& name)> screenshot) : m_screenshot(std::move(screenshot))
    {
        m_timer.setInterval(250);
        connect(&m_timer, &QTimer::timeout, this, &DialogWatch::Poll);
        m_timer.start();
    }

    /// The titles of the dialogs answered, in order; taken and cleared.
    QStringList Take() { return std::exchange(m_titles, {}); }

private:
    void Poll()
    {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || m_busy || ExpectedDialog::IsScripted(*dialog)) {
            m_seenTicks = 0;
            return;
        }
        if (dialog != m_seen) {
            m_seen = dialog;
            m_seenTicks = 0;
        }
        if (++m_seenTicks < 40)
            return;
        const ScopedValue busy(m_busy, true);
        const QString title = dialog->windowTitle();
        m_titles << title;
        m_screenshot("new-user-dialog-" + Slug(title));
        WindowDriver(*dialog).Accept();
        m_seenTicks = 0;
    }

    std::function<void(const QString&)> m_screenshot;
    QTimer m_timer;
    QPointer<QWidget> m_seen;
    int m_seenTicks = 0;
    bool m_busy = false;
    QStringList m_titles;
};

// The child: one start of the program, as its main does it, in the parent's home and on the parent's screen.
class NewUserStart : public testing::Test {
protected:
    NewUserStart()
    {
        SetCommandLineParameters({});
        EXPECT_EQ(StartSingleInstance(), InstanceStart::Run);
        ConnectLayers();
        ConnectWindows();
    }

    ~NewUserStart() override
    {
        if (window && window->isVisible())
            Close();
    }

    /// The window, up to the end of its first show.
    void Start()
    {
        window = std::make_unique<MainWindow>();
        LifeCycle().StartProgram();
        driver = std::make_unique<WindowDriver>(*window);
        driver->WaitFor([] { return Instance<SettingsState>().StartupDisplayDone; }, "the end of the first show");
        // The window manager has framed and placed the window.
        driver->WaitFor([this] { return Framed(); }, "the window's frame");
    }

    /// True once the window manager has framed the window: it tells the frame's extents on the window. Qt may keep
    /// the frame that it read before the manager took the window, so the window manager is asked too.
    bool Framed() const
    {
        if (window->frameGeometry() != window->geometry())
            return true;
        QProcess query;
        query.start("xprop", {"-id", QString::number(window->winId()), "_NET_FRAME_EXTENTS"});
        return query.waitForFinished(5000) && query.readAllStandardOutput().contains(" = ");
    }

    /// Closes the window as its title bar's button does: the close sequence runs, and the window goes.
    void Close()
    {
        driver->Close();
        driver->WaitFor([] { return LifeCycle().Closed; }, "the end of the close sequence");
        window.reset();
    }

    /// What the whole screen shows, the window manager's frame included; with windowOnly the window's own area alone,
    /// as a picture of the program shows it.
    void Screenshot(const QString& name, bool windowOnly = false)
    {
        // Whatever waits to be painted is painted first.
        QTest::qWait(50);
        QCoreApplication::processEvents();
        const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? "@2x" : "";
        const QRect frame = windowOnly ? window->geometry() : QRect(0, 0, -1, -1);
        const QPixmap shot =
            QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        EXPECT_TRUE(shot.save(ScreenshotFolder() + '/' + name + scale + ".png")) << name.toStdString();
    }

    /// Makes the window the active one, as the user's first click into it does. Synthesized clicks reach the window
    /// without passing the window manager, and the manager need not give the window back its focus when a dialog
    /// closes or when the window comes up behind the set-up wizard: the focus that a step waits for then never comes.
    void Activate()
    {
        if (window->isActiveWindow())
            return;
        window->activateWindow();
        driver->WaitFor([this] { return window->isActiveWindow(); }, "the window's activation");
    }

    /// Clicks the mode tree's node of the mode, as the user does, and waits until the window shows it.
    void ClickMode(int mode)
    {
        Activate();
        const bool change = window->Display().LastAppliedMode() != mode;
        QTreeWidget& tree = *window->Tree().Tree();
        QTreeWidgetItem* node = window->Tree().FindModeNode(mode);
        ASSERT_NE(node, nullptr) << "no node for mode " << mode;
        if (node->parent())
            node->parent()->setExpanded(true);
        tree.scrollToItem(node);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(node).center());
        driver->WaitFor([&] { return window->Display().LastAppliedMode() == mode; },
                        QString("mode %1 after a click on its node").arg(mode));
        // A member mode's page takes the focus once the click is over, and is ready for the next.
        if (change && IsMemberMode(mode))
            driver->WaitFor(
                [&] {
                    const QWidget* focus = QApplication::focusWidget();
                    const DataGrid* grid = window->Members().Grid();
                    return focus && grid && (focus == grid || grid->isAncestorOf(focus));
                },
                "the grid's focus");
    }

    /// Every mode that the tree offers, with its node's caption without its count.
    QList<std::pair<int, QString>> OfferedModes() const
    {
        QList<std::pair<int, QString>> modes;
        for (int mode = 0; mode < kDisplayModeCount; ++mode)
            if (const QTreeWidgetItem* node = window->Tree().FindModeNode(mode))
                modes.append({mode, node->text(0).section(" (", 0, 0)});
        return modes;
    }

    /// Visits every offered mode through the tree, with a screenshot of each, and of the message that a mode is
    /// expected to show on the way in.
    void ScreenshotEveryMode(const QString& prefix, const QMap<int, QString>& messages = {})
    {
        for (const auto& [mode, caption] : OfferedModes()) {
            const QString name = QString("%1-mode-%2-%3").arg(prefix).arg(mode, 2, 10, QChar('0')).arg(Slug(caption));
            if (messages.contains(mode)) {
                const ExpectedDialog message([&, mode = mode](WindowDriver& box) {
                    EXPECT_EQ(box.Window().windowTitle(), messages[mode]);
                    Screenshot(name + "-message");
                    box.Accept();
                });
                ClickMode(mode);
            } else {
                ClickMode(mode);
            }
            // The group cloud is a page that loads after its mode shows.
            if (const auto* cloud = window->findChild<HtmlControl*>("webGroupCloud"); cloud && cloud->isVisible())
                driver->WaitFor([cloud] { return cloud->IsDocumentReady() && !cloud->BodyText().isEmpty(); },
                                "the group cloud's page");
            Screenshot(name);
        }
    }

    /// Drags a splitter's first handle by the distance, with the mouse.
    void DragSplitter(const QString& name, int distance)
    {
        auto& splitter = driver->Find<QSplitter>(name);
        QSplitterHandle* handle = splitter.handle(1);
        ASSERT_TRUE(handle && handle->isVisible()) << name.toStdString();
        const QPoint from = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, from);
        QTest::mouseMove(handle, from + QPoint(distance / 2, 0));
        QTest::mouseMove(handle, from + QPoint(distance, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(distance, 0));
    }

    /// Opens the File button's menu and clicks one of its commands; with a sub-command, points at the command first
    /// so that its pane shows, and clicks the sub-command there.
    void FileMenuCommand(const QString& command, const QString& subCommand = {})
    {
        driver->Click("btnFileMenu");
        QWidget& menu = window->File().Menu();
        ASSERT_TRUE(driver->WaitFor([&] { return menu.isVisible(); }, "the File menu"));
        WindowDriver items(menu);
        if (subCommand.isEmpty()) {
            items.Click(command);
            return;
        }
        QTest::mouseMove(&items.Find<QWidget>(command));
        ASSERT_TRUE(
            items.WaitFor([&] { return items.Find<QWidget>(subCommand).isVisible(); }, "the pane of " + command));
        items.Click(subCommand);
    }

    /// Clicks the check box of a tree's item, where the style draws it.
    static void ClickCheckBox(QTreeWidget& tree, QTreeWidgetItem& item)
    {
        QStyleOptionViewItem option;
        option.initFrom(tree.viewport());
        option.rect = tree.visualItemRect(&item);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = tree.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &tree);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, box.center());
    }

    /// The members the grid shows now.
    qint64 GridRows() const
    {
        const DataGrid* grid = window->Members().Grid();
        return grid ? grid->View().model()->rowCount() : -1;
    }

    /// What the window's layout is now: what a second start must show again.
    QStringList Layout() const
    {
        QStringList layout{"mode " + window->Display().GetDisplayModeText(),
                           QString("mode panel %1").arg(window->ModeArea()->width())};
        if (window->PropertiesArea()->isVisible())
            layout << QString("properties panel %1").arg(window->PropertiesArea()->width());
        if (const DataGrid* grid = window->Members().Grid()) {
            for (int column = 0; column < grid->ColumnCount(); ++column)
                if (grid->IsColumnVisible(column))
                    layout << QString("column %1 at %2, %3 wide")
                                  .arg(grid->Column(column).Name)
                                  .arg(grid->ColumnPosition(column))
                                  .arg(grid->ColumnWidth(column));
            const int sorted = grid->SortedColumn();
            layout << QString("sorted by %1 %2")
                          .arg(sorted >= 0 ? grid->Column(sorted).Name : QString("none"))
                          .arg(sorted >= 0 ? static_cast<int>(grid->ColumnSorting(sorted)) : 0);
        }
        return layout;
    }

    QString LayoutFile() const { return qEnvironmentVariable("HOME") + "/layout-at-close.txt"; }

    const ProgramState program;
    DialogWatch dialogs{[this](const QString& name) { Screenshot(name); }};
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<WindowDriver> driver;
};

TEST_F(NewUserStart, DISABLED_FirstStart)
{
    // The first start opens the set-up wizard: no e-mail program here, so the program sends by itself through an
    // SMTP server, and a test message reaches it before the wizard is finished.
    MailServers servers(qEnvironmentVariable("HOME") + "/servers", {.Sink = true});
    ASSERT_EQ(servers.Error(), "");
    {
        const ExpectedDialog setUp([&](WindowDriver& wizard) {
            int page = 0;
            const auto next = [&] {
                Screenshot(QString("new-user-00-set-up-%1").arg(++page));
                wizard.Click("btnNext");
            };
            EXPECT_EQ(wizard.Window().windowTitle(), "Welcome to Quorvane");
            next();
            EXPECT_TRUE(wizard.Find<QRadioButton>("rbEmailNone").isChecked());
            next();
            wizard.Tick("rbRetrieveNone");
            next();
            EXPECT_TRUE(wizard.Find<QRadioButton>("rbSendSMTP").isChecked());
            next();
            wizard.Type("edtSMTPServer", "127.0.0.1");
            wizard.Type("spnSMTPPort", QString::number(servers.SinkPort));
            next();
            wizard.Type("edtSenderName", "Club News");
            wizard.Type("edtReplyAddress", "news@example.org");
            next();
            Screenshot(QString("new-user-00-set-up-%1").arg(++page));
            {
                ExpectedDialog test([&](WindowDriver& destination) {
                    Screenshot("new-user-00-set-up-test-address");
                    destination.Accept();
                });
                test.Then([&](WindowDriver& done) {
                    EXPECT_TRUE(done.Find<QLabel>("qt_msgbox_label").text().contains("completed successfully"));
                    done.Accept();
                });
                wizard.Click("btnSendTest");
            }
            EXPECT_TRUE(servers.WaitForSink(1)) << "the test message arrives";
            wizard.Click("btnFinish");
        });
        Start();
        ASSERT_TRUE(driver->WaitFor([&] { return setUp.Handled() == 1; }, "the set-up wizard"));
    }
    EXPECT_EQ(servers.SinkLog().value(0).section(' ', 1, 1), "news@example.org");
    Screenshot("new-user-01-first-start");
    // A list without groups says so when the user first looks at the groups.
    ScreenshotEveryMode("new-user-02", {{dmGroups, "No Groups Specified"}});
    EXPECT_EQ(dialogs.Take(), QStringList{});

    // A list of the user's own, named by the user.
    {
        const ExpectedDialog create([](WindowDriver& dialog) {
            dialog.Type("edtDBName", "Riverside Choir");
            dialog.Click("btnOK");
        });
        FileMenuCommand("mnuNewDB");
    }
    ASSERT_TRUE(
        driver->WaitFor([] { return gDatabaseProperties().DatabaseName == "Riverside Choir"; }, "the new list"));
    Screenshot("new-user-03-new-list");
    EXPECT_EQ(dialogs.Take(), QStringList{});

    // Members from a file of the user's, into a group that the import makes.
    const QString membersFile = qEnvironmentVariable("HOME") + "/choir.csv";
    {
        QFile csv(membersFile);
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        csv.write("Email,Full Name,City\r\n");
        for (int n = 1; n <= 24; ++n)
            csv.write(QString("singer%1@example.org,Singer %2 %3,%4\r\n")
                          .arg(n)
                          .arg(QChar('A' + n % 26))
                          .arg(n % 2 ? "Lee" : "Moss")
                          .arg(n % 3 ? "Leeds" : "York")
                          .toUtf8());
    }
    {
        const ExpectedDialog import([&](WindowDriver& wizard) {
            {
                const ExpectedDialog browse([&](WindowDriver& files) {
                    files.Type("fileNameEdit", membersFile);
                    Screenshot("new-user-04-import-browse");
                    files.Accept();
                });
                wizard.Click("btnbrowse");
            }
            Screenshot("new-user-04-import-file");
            wizard.Click("btnNext");
            Screenshot("new-user-05-import-mapping");
            wizard.Click("btnNext");
            wizard.Type("cmbGroup", "Tenors");
            Screenshot("new-user-06-import-group");
            ExpectedDialog answers([](WindowDriver& question) {
                EXPECT_EQ(question.Window().windowTitle(), "Confirm");
                question.Accept();
            });
            answers.Then([&](WindowDriver& summary) {
                Screenshot("new-user-07-imported");
                EXPECT_EQ(summary.Window().windowTitle(), "Information");
                summary.Accept();
            });
            wizard.Click("btnFinish");
        });
        FileMenuCommand("mnuImportHeader", "mnuImportFromFile");
    }
    ClickMode(dmAllMembers);
    ASSERT_TRUE(driver->WaitFor([&] { return GridRows() == 24; }, "the imported members in the grid"));
    Screenshot("new-user-08-all-members");
    Screenshot("main-window", true);

    // Filter by the new group: its members only.
    ClickMode(dmGroups);
    QTreeWidget& groups = *window->Groups().TreeView();
    const QList<QTreeWidgetItem*> tenors = groups.findItems("Tenors", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(tenors.size(), 1);
    ClickCheckBox(groups, *tenors[0]);
    EXPECT_EQ(tenors[0]->checkState(0), Qt::Checked);
    ASSERT_TRUE(driver->WaitFor([&] { return GridRows() == 24; }, "the group's members"));
    Screenshot("new-user-11-group-filter");

    // Search: the members in one city.
    ClickMode(dmFilterSearch);
    driver->Pick("cmbSearchField", "City");
    driver->Type("edtSearchString", "York");
    driver->Click("btnSearch");
    ASSERT_TRUE(driver->WaitFor([&] { return GridRows() == 8; }, "the members in York"));
    Screenshot("new-user-12-search");

    // Sort by address, last first, with two clicks on the column's header.
    ClickMode(dmAllMembers);
    DataGrid& grid = *window->Members().Grid();
    const int email = grid.ColumnOfField("Email");
    ASSERT_GE(email, 0);
    QHeaderView& header = *grid.View().horizontalHeader();
    for (int click = 0; click < 2; ++click) {
        const int section = grid.ColumnPosition(email);
        QTest::mouseClick(
            header.viewport(), Qt::LeftButton, {},
            QPoint(header.sectionViewportPosition(section) + header.sectionSize(section) / 2, header.height() / 2));
    }
    driver->WaitFor([&] { return grid.SortedColumn() == email && grid.ColumnSorting(email) == ColumnSort::Descending; },
                    "the grid sorted by address, last first");
    EXPECT_EQ(grid.View().model()->index(0, grid.ColumnPosition(email)).data().toString(), "singer9@example.org");
    Screenshot("new-user-13-sorted");

    // A batch operation on every member shown: all on vacation.
    QTest::mouseClick(grid.View().viewport(), Qt::LeftButton, {},
                      grid.View().visualRect(grid.View().model()->index(0, 1)).center());
    QTest::keyClick(&grid.View(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(driver->WaitFor([&] { return window->Members().SelectionCount() == 24; }, "every member selected"));
    {
        const ExpectedDialog confirm([](WindowDriver& question) {
            EXPECT_THAT(question.Find<QLabel>("qt_msgbox_label").text().toStdString(),
                        testing::HasSubstr("for the 24 selected members?"));
            question.Accept();
        });
        driver->Trigger("actVacationModeOn");
    }
    driver->WaitFor(
        [] { return dmQV().DBQV.QueryValue("SELECT COUNT(*) FROM qvn_main WHERE Vacation").AsInteger() == 24; },
        "every member on vacation");
    Screenshot("new-user-14-vacation");
    ScreenshotEveryMode("new-user-15");
    EXPECT_EQ(dialogs.Take(), QStringList{});

    // The layout that the user leaves: All Members, a wider mode tree.
    ClickMode(dmAllMembers);
    const int treeWidth = window->ModeArea()->width();
    DragSplitter("splMode", 60);
    EXPECT_GT(window->ModeArea()->width(), treeWidth);
    Screenshot("new-user-16-layout-at-close");
    // What the window shows once the drag's consequences have been laid out: two reads alike with the pending events
    // handled between them.
    QStringList layout = Layout();
    driver->WaitFor(
        [&] {
            QCoreApplication::processEvents();
            return std::exchange(layout, Layout()) == layout;
        },
        "a settled layout");
    QFile file(LayoutFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(layout.join('\n').toUtf8());
    file.close();
    Close();
}

TEST_F(NewUserStart, DISABLED_SecondStart)
{
    Start();
    Screenshot("new-user-17-second-start");
    // The list, its members and what was done to them are there again.
    EXPECT_EQ(gDatabaseProperties().DatabaseName, "Riverside Choir");
    EXPECT_EQ(GridRows(), 24);
    EXPECT_EQ(dmQV().DBQV.QueryValue("SELECT COUNT(*) FROM qvn_main WHERE Vacation").AsInteger(), 24);
    QFile file(LayoutFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString layoutAtClose = QString::fromUtf8(file.readAll());
    // The window manager places the window after the first show, and the grid fits its columns to its new width.
    driver->WaitFor([&] { return Layout().join('\n') == layoutAtClose; }, "the layout of the first start");
    EXPECT_EQ(Layout().join('\n').toStdString(), layoutAtClose.toStdString());
    Close();
    EXPECT_EQ(dialogs.Take(), QStringList{});
}

TEST_F(NewUserStart, DISABLED_EveryModeAtTwiceTheScale)
{
    Start();
    ScreenshotEveryMode("new-user-doubled");
    Close();
}

}  // namespace
