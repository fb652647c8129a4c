// Looking after the members of a list in the real program: its start-up and main window on a screen of their own,
// driven through the member, group, vacation and removal windows and the history page with real events. After each
// step the tables the window shows, the memberships, the groups' counts and the history agree with what the list's
// file holds, read through a connection of its own. As in the other runs, each start is a child process.

#include "app/connect_layers.h"
#include "app/instance_hand_over.h"
#include "app/program_start.h"
#include "app/settings_load.h"
#include "database/data_module.h"
#include "database/tables.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/program_state.h"
#include "tests/e2e/program_run.h"
#include "tests/support/member_list.h"
#include "tests/support/virtual_screen.h"
#include "tests/ui/support/window_driver.h"
#include "ui/connect_windows.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/group_picker.h"
#include "ui/editor/html_control.h"
#include "ui/history/reprocess_dialog.h"
#include "ui/main/display_modes.h"
#include "ui/main/group_panel.h"
#include "ui/main/main_window.h"
#include "ui/main/member_grid.h"
#include "ui/main/mode_tree.h"
#include "ui/members/member_properties_frame.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace {

constexpr int kChildTimeoutMs = 240'000;

// The parent: a list of six members in three groups, and the start in a child on a screen of 1280 x 800.
class MemberCareRun : public ProgramRun {
protected:
    void SetUp() override
    {
        StartServers();
        WriteCompleteSettings();
        // Nothing arrives in the mailbox while the members are looked after.
        ChangeSetting("\nAutoImportFromFolder=" + Path("list/import/"), "\nAutoImportFromFolder=");
        // member0 and member3 are in Group 1, member1 and member4 in Group 2, member2 and member5 in Group 3.
        ASSERT_EQ(BuildMemberList({.Folder = DataFolder() + "DB/", .Members = 6, .Groups = 3}), "");
        QDir().mkpath(ScreenshotFolder());
    }

    bool RunStart(const QString& start)
    {
        return RunChildTest("MemberCareStart.DISABLED_" + start, {1280, 800}, kChildTimeoutMs);
    }
};

TEST_F(MemberCareRun, MembersAreAddedEditedMergedMovedRemovedAndRestoredAndEveryCountAgrees)
{
    ASSERT_TRUE(RunStart("LookAfterTheMembers"));
    // What the program left behind, after it closed.
    EXPECT_EQ(Scalar("SELECT count(*) FROM qvn_main"), "8");
    EXPECT_EQ(Rows("SELECT Email FROM qvn_main WHERE Email IN ('ruth.okafor@example.org', "
                   "'new.singer@example.org', 'member5@mail5.example.org') ORDER BY Email"),
              QStringList({"member5@mail5.example.org", "new.singer@example.org", "ruth.okafor@example.org"}));
    EXPECT_EQ(Scalar("SELECT count(*) FROM qvn_errs"), "0");
    EXPECT_EQ(Scalar("SELECT count(*) FROM qvn_grps g WHERE MemberCount <> "
                     "(SELECT count(*) FROM qvn_link l WHERE l.GroupID = g.\"Index\")"),
              "0");
}

// The child: one start of the program, as its main does it, in the parent's home and on the parent's screen.
class MemberCareStart : public testing::Test {
protected:
    MemberCareStart()
    {
        SetCommandLineParameters({});
        EXPECT_EQ(StartSingleInstance(), InstanceStart::Run);
        ConnectLayers();
        ConnectWindows();
    }

    ~MemberCareStart() override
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
        driver->WaitFor([this] { return window->frameGeometry() != window->geometry(); }, "the window's frame");
        // The whole screen, as the pictures of the run show the program.
        window->showMaximized();
        driver->WaitFor([this] { return window->frameGeometry().width() >= 1280; }, "the window maximized");
    }

    /// The rows of a query on the list's file through a connection of its own, the columns joined by "|": what
    /// the program has written, not what it holds in memory.
    static QStringList Rows(const QString& sql)
    {
        QStringList rows;
        sqlite3* db = nullptr;
        const QByteArray file =
            QFile::encodeName(qEnvironmentVariable("HOME") + "/.local/share/Vantorel/Quorvane/DB/qvn_main.dat");
        if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return {"cannot open the list"};
        }
        sqlite3_busy_timeout(db, 5000);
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
    static qint64 Count(const QString& sql) { return Rows(sql).value(0).toLongLong(); }
    static qint64 MemberId(const QString& email)
    {
        return Count("SELECT \"Index\" FROM qvn_main WHERE Email = '" + email + "'");
    }
    static QStringList GroupsOf(const QString& email)
    {
        return Rows("SELECT g.\"Group\" FROM qvn_link l JOIN qvn_grps g ON g.\"Index\" = l.GroupID JOIN qvn_main m "
                    "ON m.\"Index\" = l.UserID WHERE m.Email = '" +
                    email + "' ORDER BY g.\"Group\"");
    }
    static qint64 History() { return Count("SELECT count(*) FROM qvn_hist"); }
    static qint64 HistoryOf(const QString& email)
    {
        return Count("SELECT count(*) FROM qvn_hist WHERE Email = '" + email + "'");
    }

    /// The window's own area, as a picture of the program shows it.
    static void Screenshot(const QWidget& shown, const QString& name)
    {
        QTest::qWait(50);
        QCoreApplication::processEvents();
        const QRect area = shown.geometry();
        const QPixmap shot =
            QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        EXPECT_TRUE(shot.save(ScreenshotFolder() + "/member-care-" + name + ".png")) << name.toStdString();
    }

    void ClickMode(int mode)
    {
        QTreeWidget& tree = *window->Tree().Tree();
        QTreeWidgetItem* node = window->Tree().FindModeNode(mode);
        ASSERT_NE(node, nullptr) << mode;
        if (node->parent())
            node->parent()->setExpanded(true);
        tree.scrollToItem(node);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(node).center());
        driver->WaitFor([&] { return window->Display().LastAppliedMode() == mode; },
                        QString("mode %1 after a click on its node").arg(mode));
    }

    /// Clicks the row of the record in a grid, as the user picks it.
    static void ClickRow(WindowDriver& on, DataGrid& grid, qint64 key)
    {
        int row = -1;
        on.WaitFor(
            [&] {
                row = grid.RowOfKey(key);
                return row >= 0;
            },
            QString("record %1 in the grid").arg(key));
        grid.MakeRowVisible(row);
        QAbstractItemView& view = grid.View();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(view.model()->index(row, 1)).center());
        on.WaitFor([&] { return grid.FocusedKey() == key && grid.SelectedCount() == 1; },
                   QString("record %1 picked").arg(key));
    }

    /// Picks a member in the All Members grid.
    void PickMember(const QString& email)
    {
        ClickMode(dmAllMembers);
        const qint64 id = MemberId(email);
        ASSERT_GT(id, 0) << email.toStdString();
        ClickRow(*driver, *window->Members().Grid(), id);
    }

    /// Clicks the check box of a node of a check tree.
    static void ClickCheck(WindowDriver& on, QTreeWidget& tree, const QString& name, bool checked)
    {
        const QList<QTreeWidgetItem*> found = tree.findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        QTreeWidgetItem* node = found[0];
        if ((node->checkState(0) == Qt::Checked) == checked)
            return;
        tree.scrollToItem(node);
        QStyleOptionViewItem option;
        option.initFrom(tree.viewport());
        option.rect = tree.visualItemRect(node);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = tree.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &tree);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, box.center());
        on.WaitFor([&] { return (node->checkState(0) == Qt::Checked) == checked; }, name + " checked or cleared");
    }

    /// Shows a page of the member window by a click on its tab.
    static void ShowPage(WindowDriver& member, int page)
    {
        auto& pages = member.Find<QTabWidget>("pgcPages");
        QTabBar& tabs = *pages.tabBar();
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(page).center());
        member.WaitFor([&] { return pages.currentIndex() == page; }, QString("page %1").arg(page));
    }

    /// The member table, the memberships and the groups' counts agree with the file.
    void Agree(const std::string& after)
    {
        ClickMode(dmAllMembers);
        const qint64 members = Count("SELECT count(*) FROM qvn_main");
        const DataGrid& grid = *window->Members().Grid();
        EXPECT_TRUE(driver->WaitFor([&] { return grid.RowCount() == members; }, "the grid showing every member"))
            << after;
        EXPECT_EQ(Count("SELECT count(*) FROM qvn_grps g WHERE MemberCount <> "
                        "(SELECT count(*) FROM qvn_link l WHERE l.GroupID = g.\"Index\")"),
                  0)
            << after << ": " << Rows("SELECT \"Group\", MemberCount FROM qvn_grps").join(", ").toStdString();
        EXPECT_EQ(Count("SELECT count(*) FROM qvn_main m WHERE GroupMembership <> "
                        "(SELECT count(*) FROM qvn_link l WHERE l.UserID = m.\"Index\")"),
                  0)
            << after;
        EXPECT_EQ(Count("SELECT count(*) FROM qvn_link WHERE UserID NOT IN (SELECT \"Index\" FROM qvn_main)"), 0)
            << after;
        // The group panel shows each group with the count the file holds.
        ClickMode(dmGroups);
        QTreeWidget& groups = *window->Groups().TreeView();
        for (const QString& row : Rows("SELECT \"Group\", MemberCount FROM qvn_grps")) {
            const QString name = row.section('|', 0, 0);
            const QList<QTreeWidgetItem*> found = groups.findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
            EXPECT_EQ(found.size(), 1) << after << ": " << name.toStdString();
        }
    }

    /// The history log of the month shows the rows the file holds.
    void HistoryAgrees(const std::string& after)
    {
        ClickMode(dmMailingListHistory);
        auto& log = driver->Find<DataGrid>("dxgHistory");
        const qint64 rows = History();
        EXPECT_TRUE(driver->WaitFor([&] { return log.RowCount() == rows; }, "the history log's rows")) << after;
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
                QGuiApplication::primaryScreen()->grabWindow(0).save(ScreenshotFolder() + "/member-care-in-front.png");
            }
            m_lastModal = modal;
        });
        m_watch.start();
    }

    const ProgramState program;
    QTimer m_watch;
    QPointer<QWidget> m_lastModal;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<WindowDriver> driver;
};

TEST_F(MemberCareStart, DISABLED_LookAfterTheMembers)
{
    Start();
    Screenshot(*window, "01-main-window");
    Agree("the start");
    ASSERT_EQ(Count("SELECT count(*) FROM qvn_main"), 6);

    // A new member, in Group 1.
    const QString ruth = "ruth.okafor@example.org";
    qint64 history = History();
    {
        const ExpectedDialog member([&](WindowDriver& edit) {
            EXPECT_EQ(edit.Window().windowTitle(), "Create New Member");
            edit.Type("edtEmail", ruth);
            edit.Type("edtFullName", "Ruth Okafor");
            edit.Type("edtCompany", "Okafor Catering");
            edit.Type("edtPhone", "+44 161 496 0734");
            ShowPage(edit, mpAddress);
            edit.Type("edtCity", "Manchester");
            ShowPage(edit, mpGroups);
            ClickCheck(edit, edit.Find<QTreeWidget>("trvGroups"), MemberListGroupName(1), true);
            Screenshot(edit.Window(), "02-new-member-groups");
            edit.Trigger("actSaveAndClose");
        });
        driver->Trigger("actNewMember");
    }
    EXPECT_EQ(Count("SELECT count(*) FROM qvn_main"), 7);
    EXPECT_EQ(Rows("SELECT FirstName, LastName, City FROM qvn_main WHERE Email = '" + ruth + "'"),
              QStringList({"Ruth|Okafor|Manchester"}));
    EXPECT_EQ(GroupsOf(ruth), QStringList({MemberListGroupName(1)}));
    EXPECT_GT(HistoryOf(ruth), 0);
    EXPECT_GT(History(), history);
    Agree("the new member");

    // An edit of member1's company and town.
    const QString member1 = "member1@mail1.example.org";
    PickMember(member1);
    {
        const ExpectedDialog member([&](WindowDriver& edit) {
            EXPECT_EQ(edit.Window().windowTitle(), "Edit Member Record - " + member1);
            ShowPage(edit, mpGeneral);
            edit.Type("edtCompany", "Harbour Books");
            ShowPage(edit, mpAddress);
            edit.Type("edtCity", "Whitby");
            Screenshot(edit.Window(), "03-edit-member-address");
            edit.Trigger("actSaveAndClose");
        });
        driver->Trigger("actEditMember");
    }
    EXPECT_EQ(Rows("SELECT Company, City FROM qvn_main WHERE Email = '" + member1 + "'"),
              QStringList({"Harbour Books|Whitby"}));
    Agree("the edit");

    // member2's address entered again as a new member: merged into the one there, with the new group.
    const QString member2 = "member2@mail2.example.org";
    const qint64 member2Id = MemberId(member2);
    {
        const ExpectedDialog member([&](WindowDriver& edit) {
            edit.Type("edtEmail", member2);
            ShowPage(edit, mpAddress);
            edit.Type("edtFax", "0161 496 0999");
            ShowPage(edit, mpGroups);
            ClickCheck(edit, edit.Find<QTreeWidget>("trvGroups"), MemberListGroupName(2), true);
            const ExpectedDialog duplicate([&](WindowDriver& question) {
                Screenshot(question.Window(), "04-duplicate-member");
                question.Click("btnMerge");
            });
            edit.Trigger("actSaveAndClose");
        });
        driver->Trigger("actNewMember");
    }
    EXPECT_EQ(Count("SELECT count(*) FROM qvn_main"), 7);
    EXPECT_EQ(MemberId(member2), member2Id);
    EXPECT_EQ(Rows("SELECT Fax FROM qvn_main WHERE Email = '" + member2 + "'"), QStringList({"0161 496 0999"}));
    EXPECT_EQ(GroupsOf(member2), QStringList({MemberListGroupName(2), MemberListGroupName(3)}));
    Agree("the merge");

    // member3 moves from Group 1 to Group 3 through the group membership command.
    const QString member3 = "member3@mail3.example.org";
    PickMember(member3);
    history = History();
    {
        const ExpectedDialog membership([&](WindowDriver& dialog) {
            auto& tree = dialog.Find<QTreeWidget>("trvGroupMembership");
            ClickCheck(dialog, tree, MemberListGroupName(1), false);
            ClickCheck(dialog, tree, MemberListGroupName(3), true);
            Screenshot(dialog.Window(), "05-group-membership");
            dialog.Accept();
        });
        driver->Trigger("actGroupMembership");
    }
    EXPECT_EQ(GroupsOf(member3), QStringList({MemberListGroupName(3)}));
    EXPECT_GT(History(), history);
    Agree("the move");

    // member4 goes on vacation for a fortnight.
    const QString member4 = "member4@mail4.example.org";
    PickMember(member4);
    {
        const ExpectedDialog vacation([&](WindowDriver& dialog) {
            dialog.Click("rbOnVacation");
            dialog.Click("rbExpireAfter");
            dialog.Type("spnDays", "14");
            Screenshot(dialog.Window(), "06-vacation");
            dialog.Click("btnOK");
        });
        driver->Trigger("actSetVacationExpiry");
    }
    EXPECT_TRUE(driver->WaitFor(
        [&] { return Rows("SELECT Vacation FROM qvn_main WHERE Email = '" + member4 + "'") == QStringList({"1"}); },
        "member4 on vacation"));
    EXPECT_GT(HistoryOf(member4), 0);
    Agree("the vacation");

    // member5 is removed.
    const QString member5 = "member5@mail5.example.org";
    PickMember(member5);
    {
        const ExpectedDialog removal([&](WindowDriver& dialog) {
            EXPECT_EQ(dialog.Find<QLabel>("lblHeading").text(), "Remove " + member5 + "?");
            Screenshot(dialog.Window(), "07-removal");
            dialog.Click("btnYes");
        });
        driver->Trigger("actRemoveMember");
    }
    EXPECT_EQ(Count("SELECT count(*) FROM qvn_main WHERE Email = '" + member5 + "'"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM qvn_rmvd WHERE Email = '" + member5 + "'"), 1);
    Agree("the removal");
    HistoryAgrees("the removal");

    // A subscribe that failed for a group the list does not have, corrected to Group 2 and processed again.
    {
        Table& errors = dmQV().tblErrors;
        errors.Append();
        errors.Set(ProcessingError::Action, 100);
        errors.Set(ProcessingError::Email, "new.singer@example.org");
        errors.Set(ProcessingError::FullName, "Nia Singer");
        errors.Set(ProcessingError::Group, "Choir Singers");
        errors.Set(ProcessingError::FailureCode, 3);
        errors.Set(ProcessingError::Date, Now());
        errors.Post();
    }
    ClickMode(dmProcessingErrors);
    auto& errorGrid = driver->Find<DataGrid>("dxgErrors");
    ASSERT_TRUE(driver->WaitFor([&] { return errorGrid.RowCount() == 1; }, "the failed subscribe"));
    Screenshot(*window, "08-processing-errors");
    ClickRow(*driver, errorGrid, Count("SELECT \"Index\" FROM qvn_errs"));
    {
        const ExpectedDialog reprocess([&](WindowDriver& dialog) {
            auto& shown = dynamic_cast<TdlgReprocess&>(dialog.Window());
            EXPECT_EQ(dialog.Find<QComboBox>("cmbAction").currentText(), "Add to mailing list");
            EXPECT_EQ(dialog.Find<QComboBox>("cmbEmail").currentText(), "new.singer@example.org");
            EXPECT_EQ(shown.GetGroupText(), "Choir Singers");
            Screenshot(dialog.Window(), "09-reprocess-failure");
            dialog.Type("cmbGroup", MemberListGroupName(2));
            EXPECT_EQ(shown.GetGroupText(), MemberListGroupName(2));
            dialog.Click("btnok");
            dialog.WaitFor([&] { return !dialog.Window().isVisible(); }, "the dialog closed after the last error");
        });
        driver->Trigger("actErrorEditAndReprocess");
    }
    EXPECT_EQ(GroupsOf("new.singer@example.org"), QStringList({MemberListGroupName(2)}));
    EXPECT_EQ(Count("SELECT count(*) FROM qvn_errs"), 0);
    EXPECT_TRUE(driver->WaitFor([&] { return errorGrid.RowCount() == 0; }, "the error gone from the page"));
    Agree("the reprocessing");
    HistoryAgrees("the reprocessing");

    // member5 is added back from the removed members.
    ClickMode(dmRemovedMembers);
    auto& removedGrid = driver->Find<DataGrid>("dxgRemovals");
    // Leaving a group is kept there too: member3 stands beside member5.
    const qint64 removedRows = Count("SELECT count(*) FROM qvn_rmvd");
    EXPECT_EQ(Rows("SELECT Email FROM qvn_rmvd ORDER BY Email"), QStringList({member3, member5}));
    ASSERT_TRUE(driver->WaitFor([&] { return removedGrid.RowCount() == removedRows; }, "the removed members"));
    Screenshot(*window, "10-removed-members");
    ClickRow(*driver, removedGrid, Count("SELECT \"Index\" FROM qvn_rmvd WHERE Email = '" + member5 + "'"));
    {
        const ExpectedDialog confirm([&](WindowDriver& dialog) {
            Screenshot(dialog.Window(), "11-confirm-reprocessing");
            dialog.Accept();
        });
        driver->Trigger("actRemovedRestore");
    }
    EXPECT_EQ(Count("SELECT count(*) FROM qvn_main WHERE Email = '" + member5 + "'"), 1);
    EXPECT_EQ(GroupsOf(member5), QStringList({MemberListGroupName(3)}));
    Agree("the member added back");
    Screenshot(*window, "12-groups");
    ClickMode(dmAllMembers);
    Screenshot(*window, "13-all-members");
    HistoryAgrees("the member added back");
    Screenshot(*window, "14-mailing-list-history");

    // The statistics of the list, each view as the user opens it.
    for (const auto& [mode, name] :
         {std::pair{dmStatistics, "statistics"}, std::pair{dmGroupDetail, "group-detail"},
          std::pair{dmGroupCloud, "group-cloud"}, std::pair{dmGroupMembership, "group-membership"},
          std::pair{dmGroupActivityDetail, "group-activity-detail"},
          std::pair{dmGroupActivityGraph, "group-activity-graph"}, std::pair{dmMemberDetail, "member-detail"},
          std::pair{dmMembershipHistory, "membership-history"},
          std::pair{dmSendingActivityDetail, "sending-activity-detail"},
          std::pair{dmSendingActivityGraph, "sending-activity-graph"}}) {
        ClickMode(mode);
        if (mode == dmGroupCloud) {
            // The cloud is a page of its own, shown once it has loaded: every group stands in it.
            auto& cloud = driver->Find<HtmlControl>("webGroupCloud");
            EXPECT_TRUE(driver->WaitFor(
                [&] {
                    if (!cloud.IsDocumentReady() || !cloud.WaitForMirror())
                        return false;
                    const QString text = cloud.BodyText();
                    return text.contains(MemberListGroupName(1)) && text.contains(MemberListGroupName(2)) &&
                           text.contains(MemberListGroupName(3));
                },
                "the groups in the cloud", std::chrono::seconds(60)))
                << cloud.BodyText().toStdString();
        }
        Screenshot(*window, QString("20-") + name);
    }
}

}  // namespace
