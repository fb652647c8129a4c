/*
 * Scripts the dialog that edits or creates a group, and checks what it returns, what it stores and
 * what it refuses. The fixture provides the groups News and Staff, three members in News and
 * twelve weeks of statistics for the history page and the charts. EditNews opens the dialog for
 * News with a script and hands back the saved name, which is empty when the group is gone or the
 * save fails. Tests for a new group go through PromptToCreateGroup instead. Stored values are read
 * from the groups table after its cursor is set to the wanted row.
 */
#include "database/tables.h"
#include "foundation/date_routines.h"
#include "members/group_editing.h"
#include "members/group_history.h"
#include "members/group_message_files.h"
#include "members/group_names.h"
#include "members/membership.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"
#include "tests/ui/support/window_driver.h"
#include "ui/controls/chart_view.h"
#include "ui/members/group_dialogs.h"
#include "ui/members/group_edit_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

QString Screenshot(const QString& name)
{
    return qEnvironmentVariable("QUORVANE_SCREENSHOTS", QDir::tempPath()) + '/' + name;
}

class GroupEditTest : public ListTest {
protected:
    // The groups come first: AddStatistics writes the ID of News into its rows, and the members
    // need it to join.
    GroupEditTest()
    {
        UseListHosts();
        dm.DatabaseOpen = true;
        news = CreateGroup({.Name = "News", .Description = "The monthly newsletter", .UsersCanSendTo = true});
        staff = CreateGroup({.Name = "Staff", .UsersCanSendTo = true});
        // Twelve weeks of a group that grew with some losses on the way.
        const int totals[] = {2, 3, 3, 5, 4, 6, 7, 7, 9, 8, 10, 12};
        // The total before the first week, which makes the first movement 2 - 1 = 1.
        int previous = 1;
        // The weeks run from 16 December 2024 to 3 March 2025 and so touch four months. Week 4 is
        // a loss: the total falls from 5 to 4, a movement of -1.
        for (int week = 0; week < 12; ++week) {
            AddStatistics(DateTime(2024, 12, 16).AddDays(week * 7), totals[week] - previous, totals[week]);
            previous = totals[week];
        }
        for (const char* address : {"ann.lee@example.org", "bob.ray@example.net", "cho.kim@example.com"}) {
            dm.tblMain.Append();
            dm.tblMain.Set(Member::Email, address);
            dm.tblMain.Post();
            AddUserToGroup(static_cast<int>(dm.tblMain.LastInsertId()), news);
        }
    }

    // Adds one row for News in which subscribes minus unsubscribes equals the movement, with at
    // least one of both. A movement of 2 gives 3 and 1, a movement of -1 gives 1 and 2, and 0
    // gives 1 and 1.
    void AddStatistics(DateTime day, int movement, int total)
    {
        Table& stats = dm.tblStats;
        stats.Append();
        stats.Set(Statistic::Date, day);
        stats.Set(Statistic::Group, news);
        stats.Set(Statistic::Subscribes, std::max(movement, 0) + 1);
        stats.Set(Statistic::Unsubscribes, movement < 0 ? -movement + 1 : 1);
        stats.Set(Statistic::Movement, movement);
        stats.Set(Statistic::DBRecordTotal, total);
        // The four period keys come from the same day, so that the row falls into matching weeks,
        // months, quarters and years.
        stats.Set(Statistic::Week, DateToYearWeek(day));
        stats.Set(Statistic::Month, DateToYearMonth(day));
        stats.Set(Statistic::Quarter, DateToYearQuarter(day));
        stats.Set(Statistic::Year, DateToYear(day));
        stats.Post();
    }

    // The script object must live until EditOrCreateGroup returns, because the dialog runs inside
    // that call.
    QString EditNews(const std::function<void(WindowDriver&)>& script)
    {
        const ExpectedDialog dialog(script);
        return EditOrCreateGroup({.GroupName = "News", .MemberSendingAvailable = true});
    }

    // Moves the groups cursor to the given row before reading. If the row is not found, the
    // expectation fails and the value read cannot be relied on.
    int Stored(int id, Column<int> column)
    {
        EXPECT_TRUE(dm.tblGroups.FindId(id));
        return dm.tblGroups.Get(column);
    }

    int news = -1, staff = -1;
};

TEST_F(GroupEditTest, EditingShowsTheGroupAndSavesItsOwnRowAfterOtherLookUps)
{
    const QString saved = EditNews([&](WindowDriver& window) {
        EXPECT_EQ(window.Window().windowTitle(), "Edit Group - News");
        EXPECT_EQ(window.Find<QLineEdit>("edtGroupName").text(), "News");
        // The 3 is the number of members who really joined in the fixture, not the 12 that the
        // last statistics row gives.
        EXPECT_TRUE(window.Find<QLabel>("lblMembership").text().startsWith("3, last joined "));
        SaveScreenshot(window.Window(), Screenshot("group-edit-properties.png"));
        // A look-up while the dialog is open leaves the groups cursor on another group.
        GetGroupIDByName("Staff", false, false, false);
        window.Type("edtGroupName", "Newsletter");
        // The box has the opposite sense of the stored field: without the tick, Locked becomes
        // true.
        window.Tick("chkNotLocked", false);
        window.Accept();
    });
    EXPECT_EQ(saved, "Newsletter");
    EXPECT_EQ(GetGroupNameByID(news, false), "Newsletter");
    // Staff was under the cursor when OK was pressed. Its name and its lock must be untouched,
    // which shows that the save went back to the row of News.
    EXPECT_EQ(GetGroupNameByID(staff, false), "Staff");
    ASSERT_TRUE(dm.tblGroups.FindId(news));
    EXPECT_TRUE(dm.tblGroups.Get(Group::Locked));
    ASSERT_TRUE(dm.tblGroups.FindId(staff));
    EXPECT_FALSE(dm.tblGroups.Get(Group::Locked));
}

TEST_F(GroupEditTest, AGroupThatWentOrWasNeverThereGivesNoName)
{
    prompts.Expect("The group, Sales, could not be located.");
    // No script is registered, since the dialog does not open for a name that cannot be found.
    EXPECT_EQ(EditOrCreateGroup({.GroupName = "Sales"}), "");

    prompts.Expect("The group, News, could not be located.");
    EXPECT_EQ(EditNews([](WindowDriver& window) {
                  // Marks the row as deleted behind the open dialog, so the group is missed only
                  // on OK. The lambda captures nothing and therefore uses dmQV() rather than the
                  // fixture's dm.
                  dmQV().DBQV.Execute("UPDATE qvn_grps SET GroupDeleted = 1 WHERE \"Group\" = 'News'");
                  window.Accept();
              }),
              "");
}

TEST_F(GroupEditTest, ASaveThatFailsGivesNoName)
{
    // The engine refuses every change of the groups.
    dm.DBQV.Execute("CREATE TRIGGER refuse_update BEFORE UPDATE ON qvn_grps BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Both triggers are created after the fixture has set up its groups, which they would
    // otherwise refuse. The update trigger stops the edit and the insert trigger stops the
    // creation below.
    dm.DBQV.Execute("CREATE TRIGGER refuse_insert BEFORE INSERT ON qvn_grps BEGIN SELECT RAISE(ABORT, 'refused'); END");
    prompts.Allow("An error was encountered");
    EXPECT_EQ(EditNews([](WindowDriver& window) {
                  window.Type("edtGroupName", "Newsletter");
                  window.Accept();
              }),
              "");
    // Registered after EditNews has returned, so the two scripts do not overlap.
    const ExpectedDialog create([](WindowDriver& window) {
        EXPECT_EQ(window.Window().windowTitle(), "Create Group");
        window.Type("edtGroupName", "Sales");
        window.Accept();
    });
    EXPECT_EQ(PromptToCreateGroup(nullptr, true, false, false, false), "");
}

TEST_F(GroupEditTest, TheNameIsCheckedBeforeTheDialogCloses)
{
    // The questions follow the script: a name of blanks counts as none, "staff" clashes with
    // "Staff" despite the letter case, and "Monthly News" contains a space. After all three the
    // dialog stays open for the next name.
    prompts.Expect("You have not specified a name for this group.");
    prompts.Expect("There is already a group in your mailing list with the name, \"staff\".");
    prompts.Expect("contains a space", Answer::No);
    const QString saved = EditNews([](WindowDriver& window) {
        window.Type("edtGroupName", "  ");
        window.Accept();
        window.Type("edtGroupName", "staff");
        window.Accept();
        window.Type("edtGroupName", "Monthly News");
        window.Accept();
        // A blank that the user did not want becomes "_".
        EXPECT_EQ(window.Find<QLineEdit>("edtGroupName").text(), "Monthly_News");
        // Only the letter case changes: still the same group.
        window.Type("edtGroupName", "NEWS");
        window.Accept();
    });
    EXPECT_EQ(saved, "NEWS");
}

TEST_F(GroupEditTest, ACustomMessageWithoutItsFileMayFallBackToTheDefault)
{
    // The same question comes twice: No returns to the dialog so that the message can be written,
    // Yes saves with the default message.
    prompts.Expect("You have not specified your welcome message. Do you want to use the default message?", Answer::No);
    prompts.Expect("You have not specified your welcome message. Do you want to use the default message?", Answer::Yes);
    EditNews([](WindowDriver& window) {
        window.Find<QTabWidget>("pgcGroup").setCurrentIndex(1);
        window.Pick("cmbWelcomeMessage", "Custom Message");
        // The choice enables the edit button of the welcome message alone; the one for the
        // subscribe acknowledgement stays disabled.
        EXPECT_TRUE(window.Find<QPushButton>("btnEditWelcomeMessage").isEnabled());
        EXPECT_FALSE(window.Find<QPushButton>("btnEditSubscribeAck").isEnabled());
        SaveScreenshot(window.Window(), Screenshot("group-edit-messages.png"));
        window.Accept();
        window.Accept();
    });
    // 0 is the default message here, although "Custom Message" was picked. The next test stores 1
    // for a custom message that has its file.
    EXPECT_EQ(Stored(news, Group::SendWelcomeMessage), 0);
}

TEST_F(GroupEditTest, ANewGroupFindsTheMessagesWrittenBeforeItHadAnID)
{
    // The editors keep a new group's messages under 0 until it is created.
    QFile file(GetGroupWelcomeMessageFile(0, true));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Welcome!");
    // Closed before the dialog opens, so the content has been written out when the dialog looks
    // for the file.
    file.close();
    const ExpectedDialog dialog([](WindowDriver& window) {
        // A group that does not exist yet has no history or statistics to show.
        EXPECT_FALSE(window.Find<QTabWidget>("pgcGroup").isTabVisible(2));
        EXPECT_FALSE(window.Find<QWidget>("grpStatistics").isVisible());
        window.Type("edtGroupName", "Sales");
        window.Find<QTabWidget>("pgcGroup").setCurrentIndex(1);
        window.Pick("cmbWelcomeMessage", "Custom Message");
        SaveScreenshot(window.Window(), Screenshot("group-create.png"));
        // No question about a missing welcome message is expected, because the file under 0 counts
        // as the group's own.
        window.Accept();
    });
    ASSERT_EQ(PromptToCreateGroup(nullptr, true, false, false, false), "Sales");
    // Besides giving the ID, the look-up puts the cursor on Sales for the next check.
    const int sales = GetGroupIDByName("Sales", false, false, false);
    EXPECT_EQ(dm.tblGroups.Get(Group::SendWelcomeMessage), 1);
    // The message must now be found under the real ID, not just under 0.
    EXPECT_TRUE(QFile::exists(GetGroupWelcomeMessageFile(sales)));
}

TEST_F(GroupEditTest, TheHistoryPageAddsItemsAndKeepsTheMonthlyRows)
{
    // The text the user is taken to enter when btnAddToHistory asks for an item.
    prompts.ExpectChoice("Specify an item to add to your group history", "Moved the newsletter to Tuesdays");
    EditNews([&](WindowDriver& window) {
        auto& pages = window.Find<QTabWidget>("pgcGroup");
        pages.setCurrentIndex(2);
        auto& grid = window.Find<QTableView>("dxgGroupHistory");
        ASSERT_NE(grid.model(), nullptr);
        // Counted before anything is added; the later checks compare with this number instead of
        // assuming how many events the fixture caused.
        const int before = grid.model()->rowCount();
        // The group's events and one row for each of its four months.
        int months = 0;
        for (int row = 0; row < before; ++row)
            months += grid.model()->index(row, 3).data().toString().startsWith("Membership increased to ");
        // December to March, whose last totals are 3, 7, 10 and 12: each month ends higher than
        // the one before, so all of them read as increases.
        EXPECT_EQ(months, 4);
        window.Click("btnAddToHistory");
        ASSERT_EQ(grid.model()->rowCount(), before + 1);
        // The newest item comes first, in row 0.
        EXPECT_EQ(grid.model()->index(0, 3).data().toString(), "Moved the newsletter to Tuesdays");
        SaveScreenshot(window.Window(), Screenshot("group-edit-history.png"));

        // A month's row is no history item: Delete only beeps.
        for (int row = 0; row < grid.model()->rowCount(); ++row)
            if (grid.model()->index(row, 3).data().toString().startsWith("Membership")) {
                grid.setCurrentIndex(grid.model()->index(row, 1));
                break;
            }
        // The counter may already be above zero, so the key press is judged by the difference.
        const int beeps = prompts.Beeps;
        QTest::keyClick(&grid, Qt::Key_Delete);
        EXPECT_EQ(prompts.Beeps, beeps + 1);
        // Still the one added item more than at the start: nothing was deleted.
        EXPECT_EQ(grid.model()->rowCount(), before + 1);

        pages.setCurrentIndex(3);
        // The charts are reached as members of the dialog class, which the driver's general window
        // type does not offer.
        auto* dialog = dynamic_cast<TdlgGroupEdit*>(&window.Window());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->chtMembership->SeriesCount(), 1);
        // Lets pending events such as repaints run, so that the picture shows the finished chart.
        QApplication::processEvents();
        SaveScreenshot(window.Window(), Screenshot("group-edit-activity.png"));
        window.Pick("cmbCharts", "Group Activity");
        // The activity chart may not be filled as soon as it is picked, so the script waits for
        // its four series before taking the picture.
        window.WaitFor([&] { return dialog->chtActivity->SeriesCount() == 4; }, "the activity chart");
        QApplication::processEvents();
        SaveScreenshot(window.Window(), Screenshot("group-edit-activity-bars.png"));
        // The width is kept although the dialog is cancelled: the layout of the columns is not
        // part of the group's data.
        grid.horizontalHeader()->resizeSection(2, 222);
        window.Cancel();
    });
    // The next dialog shows the columns as they were left.
    EditNews([](WindowDriver& window) {
        window.Find<QTabWidget>("pgcGroup").setCurrentIndex(2);
        EXPECT_EQ(window.Find<QTableView>("dxgGroupHistory").horizontalHeader()->sectionSize(2), 222);
        window.Cancel();
    });
}

}  // namespace
