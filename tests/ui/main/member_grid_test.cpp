#include "app/main_window_services.h"
#include "database/record_accessors.h"
#include "database/tables/pending_table.h"
#include "foundation/progress.h"
#include "members/batch_operations.h"
#include "members/custom_fields.h"
#include "members/group_names.h"
#include "members/membership.h"
#include "tests/members/group_fixture.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/data_grid.h"
#include "ui/main/display_modes.h"
#include "ui/main/filter_panel.h"
#include "ui/main/group_panel.h"
#include "ui/main/main_window.h"
#include "ui/main/member_grid.h"
#include "ui/main/member_grid_cells.h"
#include "ui/main/mode_tree.h"
#include "ui/main/search_panel.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// ---- What a row shows beyond its fields

TEST(MemberGridCells, TheStatusPictureFollowsTheFirstRuleThatHolds)
{
    const DateTime now(2026, 6, 1);
    const TStarStatusSettings stars;  // 10, 25 and 50 messages sent by us
    const struct {
        MemberStatusValues member;
        int image;
    } cases[] = {
        {{.Vacation = true, .BounceCount = 9}, kImageVacation},
        {{.BounceCount = 6, .AdminSentCount = 60}, kImageUndeliverable},
        {{.LastActivity = DateTime(2022, 1, 1), .AdminSentCount = 60}, kImageInactive},
        {{.LastActivity = DateTime(2025, 1, 1), .AdminSentCount = 0}, kImageNewMember},
        {{.AdminSentCount = 9}, kImageMember},
        {{.AdminSentCount = 10}, kImageStar},
        {{.AdminSentCount = 25}, kImageDoubleStar},
        {{.AdminSentCount = 50}, kImageSuperStar},
    };
    for (const auto& [member, image] : cases)
        EXPECT_EQ(MemberStatusImageIndex(member, stars, now), image)
            << member.AdminSentCount << " sent, " << member.BounceCount << " bounces";
}

TEST(MemberGridCells, MembershipStarsCountWholeYears)
{
    const DateTime now(2026, 6, 1);
    TStarStatusSettings stars;
    stars.StarStatusCriteria = TStarStatusSettings::MembershipYears;
    stars.StarStatus1Star = 1;
    const auto level = [&](DateTime joined) {
        return MemberStarLevel({.AdminSentCount = 5, .RecordDate = joined}, stars, now);
    };
    EXPECT_EQ(level(DateTime(2025, 8, 1)), 0) << "ten months are not a year";
    EXPECT_EQ(level(DateTime(2025, 5, 1)), 1);
    EXPECT_EQ(MemberStatusText({.AdminSentCount = 5, .RecordDate = DateTime(2025, 5, 1)}, stars, now), "Star Member");
}

TEST(MemberGridCells, TheGroupMembershipColumnNamesTheOneGroupOrCountsThem)
{
    const GroupMembershipLookups lookups{
        .GroupName = [](int id) { return id == 4   ? QString("Sales")
                                         : id == 7 ? QString("Support")
                                                   : QString(); },
        .FirstGroupId = [] { return 7; }};
    const GroupMembershipLookups noFirst{.GroupName = lookups.GroupName, .FirstGroupId = [] { return -1; }};
    EXPECT_EQ(GroupMembershipText("1", 4, lookups), "Sales");
    EXPECT_EQ(GroupMembershipText("1", 99, lookups), "Support") << "the last group was deleted";
    EXPECT_EQ(GroupMembershipText("1", 99, noFirst), "1 Group");
    EXPECT_EQ(GroupMembershipText("3", 4, lookups), "3 Groups");
    EXPECT_EQ(GroupMembershipText("0", 4, lookups), "Unknown");
    EXPECT_EQ(GroupMembershipText("", 4, lookups), "Unknown");
}

TEST(MemberGridCells, TheTextCardHoldsNameAddressNumbersAndGroups)
{
    const MemberCardValues ann{.Email = "ann@example.org",
                               .FirstName = "Ann",
                               .LastName = "Lee",
                               .Company = "Lee & Co",
                               .City = "Paris",
                               .ZIP = "75001",
                               .Country = "France",
                               .Phone = "123",
                               .GroupNames = "News, Sales",
                               .StatusText = "New Member"};
    EXPECT_EQ(MemberSummaryText(ann), "Ann Lee <ann@example.org>\n\nLee & Co\nParis 75001\nFrance\nPhone: "
                                      "123\nMembership: News, Sales\nStatus: New Member");
    // A country without a street, state or postcode is left out.
    EXPECT_EQ(MemberSummaryText({.Email = "bob@example.org", .Country = "France", .MembershipColumnText = "Unknown"}),
              "bob@example.org\n\nMembership: Unknown");
}

// ---- The window's parts on a real list

class MemberGridTest : public GroupListTest {
protected:
    int sales = NewGroup("Sales");
    int support = NewGroup("Support");
    int ann = AddMember("ann@example.org");
    int bob = AddMember("bob@example.org");
    int cid = AddMember("cid@example.org");
    std::unique_ptr<MainWindow> window;

    MemberGridTest()
    {
        AddUserToGroup(ann, sales);
        AddUserToGroup(bob, support);
        dm.DatabaseOpen = true;
        window = std::make_unique<MainWindow>();
        // The groups mode keeps the grid on the members while its filter changes.
        window->Tree().BuildModeTree();
        window->Display().SelectDisplayMode(dmGroups, {}, false);
        Members().AttachDataSource(true);
    }
    ~MemberGridTest() override
    {
        window.reset();
        dm.DatabaseOpen = false;
    }

    MemberGrid& Members() { return window->Members(); }
    GroupPanel& Groups() { return window->Groups(); }
    FilterPanel& Filters() { return window->Filters(); }
    DataGrid& Grid() { return *Members().Grid(); }

    /// The addresses that the grid shows, in its order.
    QStringList Shown()
    {
        Grid().RefreshData();
        QStringList shown;
        for (int row = 0; row < Grid().RowCount(); ++row)
            shown << Grid().RowValueText(row, Grid().ColumnIndex("dxgMainEmail")).section('@', 0, 0);
        return shown;
    }
    void Check(const QStringList& names)
    {
        TVtjvCheckTreeView& tree = *Groups().TreeView();
        tree.UncheckAll();
        for (const QString& name : names)
            tree.SetNodeChecked(tree.FindNodeByText(name), true, true);
    }
    QStringList Filter(const QStringList& names, bool show)
    {
        Check(names);
        Groups().SetShowMembersOfGroups(show);
        int count = -1;
        EXPECT_TRUE(Groups().SetGroupFilter(count, false));
        EXPECT_EQ(count, names.size());
        return Shown();
    }
};

TEST_F(MemberGridTest, TheGroupFilterShowsOrHidesTheCheckedGroups)
{
    ASSERT_EQ(Groups().TreeView()->Nodes().size(), 2);
    const struct {
        QStringList groups;
        bool show;
        QStringList shown;
    } cases[] = {
        {{}, true, {}},
        {{}, false, {"ann", "bob", "cid"}},
        {{"Sales"}, true, {"ann"}},
        {{"Sales"}, false, {"bob", "cid"}},
        {{"Sales", "Support"}, true, {"ann", "bob", "cid"}},
        {{"Sales", "Support"}, false, {}},
    };
    for (const auto& [groups, show, shown] : cases)
        EXPECT_EQ(Filter(groups, show), shown) << groups.join(',').toStdString() << (show ? " shown" : " hidden");
}

TEST_F(MemberGridTest, AllGroupsNeedNoMarkingAndTheSameGroupsReuseTheirMarker)
{
    GroupSelectionCache().Clear();
    Filter({"Sales", "Support"}, true);
    EXPECT_EQ(GroupSelectionCache().Index, -1) << "no marking for every group";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_main WHERE GroupHit IS NOT NULL"), 0);

    Filter({"Sales"}, true);
    const int marker = GroupSelectionCache().Index;
    ASSERT_GT(marker, 0);
    // A member marked by hand would be lost by a new marking; the cached marker keeps him.
    dm.DBQV.Execute("UPDATE qvn_main SET GroupHit = ? WHERE \"Index\" = ?", {marker, cid});
    EXPECT_EQ(Filter({"Sales"}, true), QStringList({"ann", "cid"}));
    EXPECT_EQ(GroupSelectionCache().Index, marker);
}

TEST_F(MemberGridTest, AStoppedMarkingIsNoErrorAndKeepsTheFilter)
{
    Filter({"Sales"}, true);
    const QString filter = dm.tblMain.Filter();
    Check({"Support"});
    SetProcessingCancelled(true);
    int count = 0;
    EXPECT_FALSE(Groups().SetGroupFilter(count, false));  // no prompt is expected
    SetProcessingCancelled(false);
    EXPECT_EQ(dm.tblMain.Filter(), filter);
    EXPECT_EQ(Shown(), QStringList({"ann"}));
}

TEST_F(MemberGridTest, HeadersSortOnlyByAnIndexOfTheMembers)
{
    const auto setField = [this](int id, const char* field, const QString& value) {
        dm.DBQV.Execute(QString("UPDATE qvn_main SET \"%1\" = ? WHERE \"Index\" = ?").arg(field), {value, id});
    };
    setField(ann, "FullName", "Zoe");
    setField(bob, "FullName", "Amy");
    setField(cid, "FullName", "Max");
    setField(ann, "MobileRaw", "3");
    setField(bob, "MobileRaw", "2");
    setField(cid, "MobileRaw", "1");
    dm.tblMain.Refresh();
    const struct {
        const char* column;
        QStringList order;
        int beeps;
    } cases[] = {
        {"dxgMainFirstName", {"bob", "cid", "ann"}, 0},  {"dxgMainMobile", {"cid", "bob", "ann"}, 0},
        {"dxgMainRecordDate", {"ann", "bob", "cid"}, 0}, {"dxgMainCompany", {"ann", "bob", "cid"}, 0},
        {"dxgMainFax", {"ann", "bob", "cid"}, 1},        {"dxgMainGroupMembership", {"ann", "bob", "cid"}, 1},
    };
    for (const auto& [column, order, beeps] : cases) {
        Grid().SortByColumn(Grid().ColumnIndex("dxgMainEmail"), ColumnSort::Ascending);
        const int before = prompts.Beeps;
        Members().ColumnClick(Grid().ColumnIndex(column));
        EXPECT_EQ(Shown(), order) << column;
        EXPECT_EQ(prompts.Beeps - before, beeps) << column;
    }
}

TEST_F(MemberGridTest, ASavedSortComesBackAtTheNextStartBeforeTheGridShowsTheMembers)
{
    const int email = Grid().ColumnIndex("dxgMainEmail");
    ASSERT_TRUE(Grid().SortByColumn(email, ColumnSort::Descending));
    Members().SaveGridPositions();

    // The next start: a new window, whose grid takes the members only once the first show chose a member mode.
    window.reset();
    dm.tblMain.SetIndexName({});
    window = std::make_unique<MainWindow>();
    ASSERT_EQ(Grid().Cursor(), nullptr);
    Members().RestoreGridPositions();
    EXPECT_EQ(Grid().Cursor(), nullptr) << "the grid stays off the members until the mode needs them";
    Members().AttachDataSource(true);
    EXPECT_EQ(Grid().SortedColumn(), email);
    EXPECT_EQ(Grid().ColumnSorting(email), ColumnSort::Descending);
    EXPECT_EQ(Shown(), (QStringList{"cid", "bob", "ann"}));
}

TEST_F(MemberGridTest, CopyingOneMemberGivesItsCardAndSeveralGiveOneLineEach)
{
    Shown();
    Grid().ClearSelection();
    Grid().SelectRow(0);
    Members().CopySelRecToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), "ann@example.org\n\nMembership: Sales");
    Grid().SelectAll();
    Members().CopySelRecToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), "ann@example.org\r\nbob@example.org\r\ncid@example.org");
}

TEST_F(MemberGridTest, SelectingEveryMemberReadsNoRows)
{
    for (int i = 0; i < 2000; ++i)
        AddMember(QString("m%1@example.org").arg(i));
    dm.tblMain.Refresh();
    Grid().RefreshData();
    Grid().SelectAll();
    const MemberSelection* selection = Members().Selection();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->Count(), 2003);
    EXPECT_LT(Grid().Rows().CachedRows(), 2003);
    QString ids;
    Grid().ClearSelection();
    Grid().SelectRange(0, 1);
    ASSERT_TRUE(Members().GetSelectedMemberIDs(false, ids));
    EXPECT_EQ(ids, QString("%1,%2").arg(ann).arg(bob));
}

TEST_F(MemberGridTest, TheWindowCountsTheSelectedMembersOnlyWhereTheGridShowsThem)
{
    Shown();
    Grid().ClearSelection();
    Grid().SelectRange(0, 1);
    EXPECT_EQ(Instance<MainWindowDialogs>().SelectedMemberCount(), 2);
    window->Display().SelectDisplayMode(dmHome, {}, false);
    EXPECT_EQ(Instance<MainWindowDialogs>().SelectedMemberCount(), 0);
}

TEST_F(MemberGridTest, AtMostSixCustomFieldColumnsKeepTheNewestNames)
{
    for (const char* name : {"One", "Two", "Three", "Four", "Five", "Six", "Seven"})
        CreateCustomField(name, CustomFieldType::Text, {});
    dm.GridCustomColumns = {"One", "Two", "Three", "Four", "Five", "Six", "Seven"};
    Members().SetupCustomFieldColumns();
    EXPECT_EQ(dm.GridCustomColumns, QStringList({"Two", "Three", "Four", "Five", "Six", "Seven"}));
    EXPECT_EQ(Grid().ColumnCaption(Grid().ColumnIndex("dxgMainCustomField1")), "Two");
    EXPECT_TRUE(Grid().IsColumnVisible(Grid().ColumnIndex("dxgMainCustomField6")));
    Members().RemoveCustomFieldColumn("Seven");
    EXPECT_FALSE(Grid().IsColumnVisible(Grid().ColumnIndex("dxgMainCustomField6")));
    EXPECT_FALSE(Members().IsCustomFieldColumnShown("Seven"));
}

TEST_F(MemberGridTest, TheFilterPanelShowsWhatTheChosenKindUses)
{
    WindowDriver driver(*window);
    const struct {
        int kind;
        bool number, unit, label, freeFilter;
        const char* selected;
        const char* all;
    } cases[] = {
        {2, true, true, false, false, nullptr, nullptr},
        {4, true, false, true, false, nullptr, nullptr},
        {21, false, false, false, false, "Mark Mailed", "Mark All Mailed"},
        {71, false, false, false, false, nullptr, "Validate..."},
        {78, false, false, false, true, nullptr, nullptr},
    };
    window->Page(ModePage::MailingList)->show();
    for (const auto& c : cases) {
        Filters().SetCustomFilterIndex(c.kind);
        Filters().UpdateCustomFilterControls();
        const auto shown = [&driver](const char* name) { return !driver.Find<QWidget>(name).isHidden(); };
        EXPECT_EQ(shown("spnCustomFilter"), c.number) << c.kind;
        EXPECT_EQ(shown("cmbCustomFilterDateMod"), c.unit) << c.kind;
        EXPECT_EQ(shown("lblCustomFilterText"), c.label) << c.kind;
        EXPECT_EQ(shown("edtCustomFilter"), c.freeFilter) << c.kind;
        EXPECT_FALSE(shown("dtFilter"));
        EXPECT_EQ(shown("btnOtherFilterSelected"), c.selected != nullptr) << c.kind;
        EXPECT_EQ(shown("btnOtherFilterAll"), c.all != nullptr) << c.kind;
        if (c.all) {
            EXPECT_EQ(driver.Find<QPushButton>("btnOtherFilterAll").text(), c.all);
        }
    }
    EXPECT_EQ(driver.Find<QLabel>("lblCustomFilterText").text(), "");

    Filters().SetCustomFilterIndex(78);
    driver.Find<QLineEdit>("edtCustomFilter").clear();
    prompts.Expect("You have not specified a custom filter.");
    Filters().ApplyCustomFilter();
    QString condition;
    EXPECT_FALSE(Filters().GetCustomFilterText(condition));
}

TEST_F(MemberGridTest, EnablingAllMembersEndsTheirVacationsWhole)
{
    dm.DBQV.Execute("UPDATE qvn_main SET Vacation = 1, VacationSince = '2026-01-01' WHERE \"Index\" IN (?, ?)",
                    {ann, bob});
    for (const auto& [member, action] : {std::pair{ann, -3}, {bob, -3}, {cid, 1}})
        dm.DBQV.Execute("INSERT INTO qvn_opts (UserID, Action, Email) VALUES (?, ?, 'x')", {member, action});
    Filters().ApplyCustomFilterToAll(27);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_main WHERE Vacation = 1 OR VacationSince IS NOT NULL"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_opts WHERE Action = -3"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_opts WHERE Action = 1"), 1) << "other pending requests stay";
}

TEST_F(MemberGridTest, ClicksOnCheckBoxCellsChangeTheMember)
{
    window->resize(1000, 650);
    WindowDriver driver(*window);
    window->Display().SelectDisplayMode(dmAllMembers, {}, true);
    Members().SetCheckBoxColumnVisible(true);
    Grid().SetColumnVisible(Grid().ColumnIndex("dxgMainVacation"), true);
    Members().SetOnlyCheckedShown(true);
    Shown();
    const auto click = [this](int row, const char* column) {
        QTableView& view = Grid().View();
        const QModelIndex cell = view.model()->index(row, Grid().ColumnIndex(column));
        view.scrollTo(cell);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(cell).center());
    };
    const auto field = [this](const char* name, int id) {
        return Count(QString("SELECT IFNULL(\"%1\", 0) FROM qvn_main WHERE \"Index\" = ?").arg(name), {id});
    };
    click(1, "dxgMainTagged");
    EXPECT_EQ(field("Tagged", bob), 1);
    EXPECT_FALSE(Members().OnlyCheckedShown());
    click(2, "dxgMainVacation");
    EXPECT_EQ(field("Vacation", cid), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_opts WHERE Action = -3 AND UserID = ?", {cid}), 1);
    click(2, "dxgMainVacation");
    EXPECT_EQ(field("Vacation", cid), 0);
    EXPECT_EQ(prompts.Beeps, 0);
}

TEST_F(MemberGridTest, GroupsThatWaitForTheirButtonAreOfferedBeforeAnAction)
{
    WindowDriver driver(*window);
    window->Display().SelectDisplayMode(dmGroups, {}, true);
    Groups().SetGroupsApplyImmediately(false);
    auto& button = driver.Find<QPushButton>("btnShowGroups");
    Check({});
    TVtjvCheckTreeView& tree = *Groups().TreeView();
    tree.CheckNode(tree.FindNodeByText("Support"), true);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_FALSE(Groups().FilterRefreshPending()) << "the button, not a timer, applies them";
    prompts.Expect("You have not yet displayed the selected groups", Answer::Yes);
    Groups().ApplyPendingGroupSelection();
    EXPECT_EQ(Shown(), QStringList({"bob"}));
    EXPECT_FALSE(button.isEnabled());
}

TEST_F(MemberGridTest, ACheckedGroupShowsItsMembersOnceTheChecksPause)
{
    window->resize(1000, 650);
    WindowDriver driver(*window);
    window->Display().SelectDisplayMode(dmGroups, {}, true);
    Groups().SetGroupPanelOnLeft(true);
    ASSERT_TRUE(Groups().GroupsApplyImmediately());
    TVtjvCheckTreeView& tree = *Groups().TreeView();
    tree.CheckNode(tree.FindNodeByText("Support"), true);
    tree.CheckNode(tree.FindNodeByText("Support"), false);
    tree.CheckNode(tree.FindNodeByText("Sales"), true);
    EXPECT_TRUE(Groups().FilterRefreshPending());
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Groups().FilterRefreshPending(); }, 5000));
    EXPECT_EQ(Shown(), QStringList({"ann"}));
    EXPECT_TRUE(Groups().GroupPanelOnLeft());
    EXPECT_LE(Groups().Widget()->width(), 280);
    const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path(""));
    EXPECT_TRUE(SaveScreenshot(*window, folder + "/member_grid_groups.png"));

    dm.DBQV.Execute("UPDATE qvn_main SET NewUser = 1 WHERE \"Index\" <> ?", {bob});
    window->Display().SelectDisplayMode(dmOtherFilters, "21", true);
    EXPECT_TRUE(driver.Find<QPushButton>("btnOtherFilterSelected").isVisible());
    EXPECT_EQ(Shown(), QStringList({"ann", "cid"}));
    QApplication::processEvents();
    EXPECT_EQ(Grid().mapTo(window.get(), QPoint()).x(),
              window->Page(ModePage::MailingList)->mapTo(window.get(), QPoint()).x())
        << "the hidden group panel leaves no room";
    EXPECT_TRUE(SaveScreenshot(*window, folder + "/member_grid_other_filters.png"));
}

}  // namespace
