// The window over a large list: a search runs long enough for the user to change it, and the window keeps being
// served and painted while it runs.

#include "database/data_module.h"
#include "database/search_state.h"
#include "tests/support/list_test.h"
#include "tests/support/member_list.h"
#include "tests/support/test_list_host.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/data_grid.h"
#include "ui/main/display_mode.h"
#include "ui/main/display_modes.h"
#include "ui/main/group_panel.h"
#include "ui/main/main_window.h"
#include "ui/main/member_grid.h"
#include "ui/main/search_panel.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

constexpr qint64 kMembers = 300'000;
/// A statement over the whole list takes seconds, more on a busy machine.
constexpr std::chrono::seconds kLongWait(60);

/// Counts the paints of the window's widgets that come while the condition holds.
class PaintWatch : public QObject {
public:
    PaintWatch(const QWidget& window, std::function<bool()> during) : m_window(window), m_during(std::move(during))
    {
        qApp->installEventFilter(this);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    int Paints() const { return m_paints; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &m_window && m_during())
            ++m_paints;
        return false;
    }

private:
    const QWidget& m_window;
    std::function<bool()> m_during;
    int m_paints = 0;
};

/// A list of many members, made in one transaction, open in the data module as the program opens a list.
class LargeListTest : public ProgramTest {
protected:
    /// The list's host, before anything that reaches the list.
    TestListHost& listHost = TestListHost::Use();
    LargeListTest()
    {
        EXPECT_EQ(BuildMemberList({.Folder = Path("list/"), .Members = kMembers, .Groups = 4}), "");
        dm.DBQV.Open({.Folder = Path("list/")});
        for (Table* table : {&dm.tblMain, &dm.tblMain_LookUp, &dm.tblGroups, &dm.tblLinks})
            table->Open();
        dm.DatabaseOpen = true;
        window = std::make_unique<MainWindow>();
        driver = std::make_unique<WindowDriver>(*window);
    }

    ~LargeListTest() override
    {
        driver.reset();
        window.reset();
        dm.DatabaseOpen = false;
        for (Table* table : {&dm.tblMain, &dm.tblMain_LookUp, &dm.tblGroups, &dm.tblLinks})
            table->Close();
        dm.DBQV.Close();
    }

    qint64 GridRows() const { return window->Members().Grid()->RowCount(); }

    /// Clicks the check box of a group's row in the group tree, where the style draws it.
    void ClickGroup(int group)
    {
        QTreeWidget& tree = *window->Groups().TreeView();
        const QList<QTreeWidgetItem*> found = tree.findItems(MemberListGroupName(group), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << group;
        QStyleOptionViewItem option;
        option.initFrom(tree.viewport());
        option.rect = tree.visualItemRect(found[0]);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = tree.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &tree);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, box.center());
        ASSERT_EQ(found[0]->checkState(0), Qt::Checked) << group;
    }

    TdmQV& dm = dmQV();
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<WindowDriver> driver;
};

TEST_F(LargeListTest, ASearchThatTheUserChangesStopsKeepsTheOldResultsAndTheWindowPaintsMeanwhile)
{
    window->Display().SelectDisplayMode(dmFilterSearch, {}, true);
    window->Search().SelectSearchField("City");
    driver->Pick("cmbSearchEvaluator", "=");
    driver->Type("edtSearchString", "Oslo");
    driver->Click("btnSearch");
    ASSERT_TRUE(driver->WaitFor([&] { return GridRows() == kMembers / 8; }, "the members in Oslo", kLongWait));
    const QString filter = dm.tblMain.Filter();

    // While the next search runs, the window is exposed again and the user types into the value.
    SearchPanel& search = window->Search();
    const PaintWatch paints(*window, [&] { return search.Running(); });
    bool servedWhileRunning = false;
    QTimer::singleShot(0, window.get(), [&] {
        servedWhileRunning = search.Running();
        window->update();
        QTest::keyClick(&driver->Find<QLineEdit>("edtSearchString"), Qt::Key_A);
    });
    driver->Type("edtSearchString", "Lima");
    driver->Click("btnSearch");

    EXPECT_TRUE(servedWhileRunning) << "the search's progress lets the window's events through";
    EXPECT_GT(paints.Paints(), 0) << "the window paints while the search runs";
    EXPECT_TRUE(::Search().Aborted);
    EXPECT_FALSE(search.Running());
    EXPECT_EQ(dm.tblMain.Filter(), filter) << "a stopped search keeps the results it had";
    EXPECT_EQ(GridRows(), kMembers / 8);
    EXPECT_EQ(driver->Find<QLineEdit>("edtSearchString").text(), "Limaa");
    EXPECT_TRUE(driver->Find<QPushButton>("btnSearch").isEnabled()) << "the changed search can be run";
    driver->Click("btnSearch");
    EXPECT_TRUE(driver->WaitFor([&] { return !search.Running(); }, "the changed search", kLongWait));
    EXPECT_EQ(GridRows(), 0) << "nobody lives in Limaa";
}

TEST_F(LargeListTest, AGroupClickWhileTheGroupFilterRunsStopsItAndTheLatestChoiceIsShown)
{
    window->Display().SelectDisplayMode(dmGroups, {}, true);
    ClickGroup(1);
    ASSERT_TRUE(driver->WaitFor([&] { return GridRows() == kMembers / 4; }, "the first group's members", kLongWait));

    // The second group's filter runs; the user ticks a third group meanwhile.
    bool servedWhileRunning = false;
    bool stopAsked = false;
    const PaintWatch paints(*window, [&] { return dm.DBQV.InTransaction(); });
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, window.get(), [&] {
        if (!dm.DBQV.InTransaction())
            return;
        watch.stop();
        servedWhileRunning = true;
        window->update();
        ClickGroup(3);
        stopAsked = ::Search().Aborted;
    });
    watch.start();
    ClickGroup(2);
    ASSERT_TRUE(driver->WaitFor([&] { return servedWhileRunning; }, "the second group's filter", kLongWait));
    ASSERT_TRUE(driver->WaitFor([&] { return !dm.DBQV.InTransaction() && GridRows() == kMembers / 4 * 3; },
                                "the three groups' members", kLongWait));
    EXPECT_TRUE(stopAsked) << "the click stops the running filter";
    EXPECT_GT(paints.Paints(), 0) << "the window paints while the filter runs";
    EXPECT_EQ(dm.DBQV
                  .QueryValue("SELECT COUNT(*) FROM qvn_main WHERE GroupHit <> 0 AND GroupHit = "
                              "(SELECT MAX(GroupHit) FROM qvn_main)")
                  .AsInteger(),
              kMembers / 4 * 3);
}

}  // namespace
