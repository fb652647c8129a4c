#include "app/main_window_services.h"
#include "database/tables.h"
#include "members/batch_operations.h"
#include "members/blocked_list.h"
#include "members/group_editing.h"
#include "requests/find_member.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"
#include "tests/ui/support/window_driver.h"
#include "ui/main/display_mode.h"
#include "ui/main/display_modes.h"
#include "ui/main/embedded_pages.h"
#include "ui/main/main_window.h"
#include "ui/main/member_action_handlers.h"

#include <QLineEdit>

namespace {

/// Keeps what the member windows were asked to show.
class RecordedDialogs : public WindowlessDialogs {
public:
    QList<ProcessAddressesRequest> AddressDialogs;
    QList<bool> EditDialogs;  ///< Each one's print flag.

    bool ShowProcessAddressesDialog(const ProcessAddressesRequest& request) override
    {
        AddressDialogs.append(request);
        return true;
    }
    MemberEditResult ShowMemberEditDialog(int, bool printAndClose) override
    {
        EditDialogs.append(printAndClose);
        return {};
    }
};

/// The member windows, answering as the test says.
class ScriptedMemberWindows : public NoMemberCommandWindows {
public:
    bool Provided() const override { return true; }
    int ConfirmRemoval(qint64 count, const QString& member) override { return Removal(count, member); }
    GroupMembershipAnswer GroupMembership(const GroupMembershipRequest& request) override
    {
        return Membership(request);
    }

    std::function<int(qint64 count, const QString& member)> Removal = [](qint64, const QString&) {
        return kRemovalCancelled;
    };
    std::function<GroupMembershipAnswer(const GroupMembershipRequest& request)> Membership =
        [](const GroupMembershipRequest&) { return GroupMembershipAnswer{}; };
};

/// A sending-task page, so that the window has the sending-task modes.
class TaskPage : public NoSendingTasksPage {
public:
    bool Provided() const override { return true; }
    QWidget* Create(QWidget* parent) override { return new QWidget(parent); }
    bool OpenTaskByText(const QString& text) override
    {
        Searched.append(text);
        return text == "Spring";
    }
    QStringList Searched;
};

class MemberCommandsTest : public ListTest {
protected:
    MemberCommandsTest()
    {
        UseListHosts();
        BatchState().Window.Selection = [this] { return selection.Count() > 0 ? &selection : nullptr; };
    }

    int AddMember(const QString& email, const QString& name = {}, const QString& lastName = {})
    {
        dm.tblMain.Append();
        dm.tblMain.Set(Member::Email, email);
        dm.tblMain.Set(Member::FullName, name);
        dm.tblMain.Set(Member::LastName, lastName);
        dm.tblMain.Post();
        return static_cast<int>(dm.tblMain.LastInsertId());
    }

    /// Selects the members, the first one current, as the grid does.
    void Select(const QList<qint64>& ids)
    {
        selection.Clear();
        selection.Add(ids);
        ASSERT_TRUE(dm.tblMain.FindId(ids.first()));
    }

    qint64 MemberCount() { return dm.DBQV.QueryValue("SELECT COUNT(*) FROM qvn_main").AsInteger(); }
    bool Exists(int id)
    {
        return dm.DBQV.QueryValue("SELECT COUNT(*) FROM qvn_main WHERE \"Index\" = ?", {Value(id)}).AsInteger() == 1;
    }

    MemberSelection selection;
    ScriptedMemberWindows& windows = Provide<MemberCommandWindows, ScriptedMemberWindows>();
};

TEST_F(MemberCommandsTest, RemovalAsksOnceAndRemovesTheSelectionByTheChosenAction)
{
    const struct {
        int selected;
        int answer;
        qint64 remaining;
    } cases[] = {{1, -9, 2}, {2, -9, 1}, {2, kRemovalCancelled, 3}};
    for (const auto& [selected, answer, remaining] : cases) {
        dm.DBQV.Execute("DELETE FROM qvn_main");
        dm.tblMain.Refresh();
        const int ann = AddMember("ann@example.org");
        const int bob = AddMember("bob@example.org");
        const int cid = AddMember("cid@example.org");
        QList<qint64> ids{bob, ann};
        Select(ids.mid(0, selected));
        QList<std::pair<qint64, QString>> asked;
        windows.Removal = [&, answer = answer](qint64 count, const QString& member) {
            asked.append({count, member});
            return answer;
        };

        RemoveSelectedMembers(selected);

        EXPECT_EQ(asked, (QList<std::pair<qint64, QString>>{{selected, "bob@example.org"}})) << selected;
        EXPECT_EQ(MemberCount(), remaining) << selected << " " << answer;
        EXPECT_EQ(Exists(bob), answer == kRemovalCancelled);
        EXPECT_TRUE(Exists(cid));
        EXPECT_FALSE(dm.BulkOperation);
    }
}

TEST_F(MemberCommandsTest, BlockingMovesTheAddressOrTheWholeDomainToTheBlockedList)
{
    const int ann = AddMember("ann@mail.example.org");
    Select({ann});
    prompts.Expect("Are you sure you want to block all addresses of the domain \"Mail.example.org\"", Answer::Yes);
    BlockSelectedMembers(1, true);
    EXPECT_FALSE(Exists(ann));
    EXPECT_TRUE(IsInBlockedList("someone@mail.example.org", false, true));
    EXPECT_FALSE(IsInBlockedList("someone@example.org", false, true));

    const int bob = AddMember(" bob@example.org ");
    Select({bob});
    prompts.Expect("move the member, bob@example.org, to your blocked address list", Answer::No);
    BlockSelectedMembers(1, false);
    EXPECT_TRUE(Exists(bob));

    prompts.Expect("move the member, bob@example.org, to your blocked address list", Answer::Yes);
    BlockSelectedMembers(1, false);
    EXPECT_FALSE(Exists(bob));
    EXPECT_TRUE(IsInBlockedList("bob@example.org", true, false));
    EXPECT_FALSE(dm.BulkOperation);
}

TEST_F(MemberCommandsTest, SeveralMembersAreBlockedByTheBatch)
{
    const int ann = AddMember("ann@example.org");
    const int bob = AddMember("bob@example.net");
    const int cid = AddMember("cid@example.org");
    Select({ann, bob});
    prompts.Expect("move the 2 selected members to your blocked address list", Answer::Yes);
    BlockSelectedMembers(2, false);
    EXPECT_EQ(MemberCount(), 1);
    EXPECT_TRUE(IsInBlockedList("bob@example.net", true, false));
    EXPECT_FALSE(IsInBlockedList("someone@example.net", false, true));

    const int dan = AddMember("dan@lists.example.com");
    Select({cid, dan});
    prompts.Expect("move the domains of the 2 selected members to your blocked address list", Answer::Yes);
    BlockSelectedMembers(2, true);
    EXPECT_EQ(MemberCount(), 0);
    EXPECT_TRUE(IsInBlockedList("someone@lists.example.com", false, true));
    EXPECT_TRUE(IsInBlockedList("someone@example.org", false, true));
}

TEST(VacationDays, CountWholeDaysUntilTheExpiry)
{
    const DateTime now{2025, 3, 12, 10, 30};
    const struct {
        DateTime expiry;
        int days;
    } cases[] = {{DateTime{2025, 3, 11}, 0}, {DateTime{2025, 3, 12}, 0},       {DateTime{2025, 3, 12, 23, 0}, 0},
                 {DateTime{2025, 3, 13}, 1}, {DateTime{2025, 3, 13, 8, 0}, 1}, {DateTime{2025, 4, 12, 0, 0}, 31}};
    for (const auto& [expiry, days] : cases)
        EXPECT_EQ(VacationDaysLeft(expiry, now), days) << expiry.Date().toString().toStdString();
}

TEST_F(MemberCommandsTest, GroupMembershipOfALargeSelectionOpensWithoutReadingTheMemberships)
{
    const int ann = AddMember("ann@example.org");
    const int bob = AddMember("bob@example.org");
    Select({ann, bob});
    QList<GroupMembershipRequest> requests;
    windows.Membership = [&](const GroupMembershipRequest& request) {
        requests.append(request);
        return GroupMembershipAnswer{.Result = Answer::Cancel};
    };

    EXPECT_EQ(ChangeSelectedMembership(4001, true), Answer::Cancel);
    EXPECT_EQ(ChangeSelectedMembership(2, true), Answer::Cancel);
    EXPECT_EQ(ChangeSelectedMembership(1, true), Answer::Cancel);

    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].Heading, "Specify the group membership for 4,001 selected members:");
    EXPECT_TRUE(requests[0].MemberIDs.isEmpty());
    EXPECT_EQ(requests[1].MemberIDs, (QList<int>{ann, bob}));
    EXPECT_EQ(requests[2].Heading, "Specify the group membership for ann@example.org:");
}

TEST_F(MemberCommandsTest, TheMembershipDialogsChoiceIsAppliedToEverySelectedMember)
{
    const int news = CreateGroup({.Name = "News"});
    const int ann = AddMember("ann@example.org");
    const int bob = AddMember("bob@example.org");
    const int cid = AddMember("cid@example.org");
    Select({ann, bob});
    windows.Membership = [&](const GroupMembershipRequest&) {
        return GroupMembershipAnswer{.Result = Answer::Ok, .CheckedGroupIds = {QString::number(news)}};
    };
    EXPECT_EQ(ChangeSelectedMembership(2, true), Answer::Ok);
    const auto inNews = [&](int member) {
        return dm.DBQV
                   .QueryValue("SELECT COUNT(*) FROM qvn_link WHERE GroupID = ? AND UserID = ?",
                               {Value(news), Value(member)})
                   .AsInteger() == 1;
    };
    EXPECT_TRUE(inNews(ann));
    EXPECT_TRUE(inNews(bob));
    EXPECT_FALSE(inNews(cid));
    // The dialog's choices are the batch's only while it runs.
    EXPECT_FALSE(BatchState().Window.CheckedGroupIds);
}

TEST_F(MemberCommandsTest, DuplicatesOfTheSelectionGoToTheAddressDialog)
{
    auto& dialogs = Provide<MainWindowDialogs, RecordedDialogs>();
    const int ann = AddMember("ann@example.org");
    const int bob = AddMember("bob@example.org");
    AddMember("ANN@example.org");
    Select({bob});
    prompts.Expect("No duplicate addresses were found in the selection.");
    FindDuplicatesInSelection();
    EXPECT_TRUE(dialogs.AddressDialogs.isEmpty());

    Select({ann, bob});
    FindDuplicatesInSelection();
    ASSERT_EQ(dialogs.AddressDialogs.size(), 1);
    EXPECT_EQ(dialogs.AddressDialogs[0].Caption, "Process Duplicate Addresses");
    EXPECT_EQ(
        dialogs.AddressDialogs[0].Message,
        QString("Specify how to process the %1 duplicate addresses:").arg(dialogs.AddressDialogs[0].Addresses.size()));
    EXPECT_FALSE(dialogs.AddressDialogs[0].Addresses.isEmpty());
    EXPECT_TRUE(dialogs.AddressDialogs[0].Suspend);
}

TEST_F(MemberCommandsTest, QuickFindTakesTheStartOfAnAddressOrANameAnywhere)
{
    const int ann = AddMember("ann@example.org", "Ann Lee", "Lee");
    const int bob = AddMember("bob.smith@example.net", "Bob Smith", "Smith");
    const struct {
        const char* text;
        int found;
    } cases[] = {{"BOB.SMITH@example.net", bob},
                 {" lee ", ann},
                 {"Bob Smith", bob},
                 {"ann@", ann},
                 {"bob.s", bob},
                 {"mith", bob},
                 {"zed", 0},
                 {"", 0}};
    for (const auto& [text, found] : cases) {
        ASSERT_TRUE(dm.tblMain.FindId(found == ann ? bob : ann));
        if (!found && *text)
            prompts.Expect("No record could be found that matched your search query.");
        EXPECT_EQ(QuickFindMember(text), found != 0) << text;
        if (found) {
            EXPECT_EQ(dm.tblMain.Get(Member::Index), found) << text;
        }
    }
}

TEST_F(MemberCommandsTest, QuickFindInTheOutboxSearchesTheTasksNotTheMembers)
{
    auto& dialogs = Provide<MainWindowDialogs, RecordedDialogs>();
    const TaskPage& tasks = Provide<SendingTasksPage, TaskPage>();
    MainWindow window;
    auto* box = new QLineEdit(&window);
    box->setObjectName("edtQuickFind");
    const int ann = AddMember("ann@example.org", "Ann Lee", "Lee");
    AddMember("bob@example.org");

    const WindowDriver driver(window);
    window.Display().ShowDisplayMode(dmOutbox);
    ASSERT_EQ(window.Display().GetDisplayMode(), dmOutbox);
    box->setText("Lee");
    window.MemberCommands().QuickFind(box->text());
    EXPECT_EQ(box->text(), "Lee");
    box->setText("Spring");
    window.MemberCommands().QuickFind(box->text());
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(tasks.Searched, (QStringList{"Lee", "Spring"}));
    EXPECT_TRUE(dialogs.EditDialogs.isEmpty());

    window.Display().ShowDisplayMode(dmAllMembers);
    box->setText("Lee");
    window.MemberCommands().QuickFind(box->text());
    EXPECT_EQ(dm.tblMain.Get(Member::Index), ann);
    EXPECT_EQ(dialogs.EditDialogs, QList<bool>{false});
    EXPECT_EQ(box->text(), "");
}

TEST_F(MemberCommandsTest, EditingAMemberWithoutAnAddressIsRefusedWhileEveryMemberNeedsOne)
{
    auto& dialogs = Provide<MainWindowDialogs, RecordedDialogs>();
    MainWindow window;
    AddMember("", "No Address");
    window.MemberCommands().EditMember();
    EXPECT_EQ(prompts.Beeps, 1);
    EXPECT_TRUE(dialogs.EditDialogs.isEmpty());

    AddMember("ann@example.org");
    window.MemberCommands().PrintMember();
    EXPECT_EQ(dialogs.EditDialogs, QList<bool>{true});
}

TEST_F(MemberCommandsTest, ACommandWhoseWindowIsMissingIsNotOffered)
{
    Provide<MemberCommandWindows, NoMemberCommandWindows>();
    MainWindow window;
    const MemberActions& commands = window.MemberCommands();
    EXPECT_FALSE(commands.Available("actRemoveMember"));
    EXPECT_FALSE(commands.Available("actNewSMS"));
    EXPECT_TRUE(commands.Available("actBlockMember"));
    EXPECT_TRUE(commands.Available("actEmailToSelection"));
    Provide<MemberCommandWindows, ScriptedMemberWindows>();
    EXPECT_TRUE(commands.Available("actRemoveMember"));
    EXPECT_TRUE(commands.Available("actNewSMS"));
}

}  // namespace
