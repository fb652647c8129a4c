#include "database/schema_update.h"
#include "database/tables.h"
#include "foundation/errors.h"
#include "foundation/mail_processing_options.h"
#include "members/batch_operations.h"
#include "members/custom_fields.h"
#include "members/group_editing.h"
#include "members/membership.h"
#include "tests/members/member_fixture.h"
#include "tests/support/test_member_host.h"

namespace {

class BatchTest : public MemberTest {
protected:
    BatchTest()
    {
        BatchState().Window.Selection = [this] { return selection.Count() > 0 ? &selection : nullptr; };
    }

    /// Members m1@example.org to mN@example.org, added by one statement.
    void AddMembers(int count)
    {
        dm.DBQV.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) INSERT INTO "
                        "qvn_main (\"Email\", \"BounceCount\", \"Tagged\") SELECT 'm' || i || '@example.org', 3, 0 "
                        "FROM n",
                        {Value(count)});
        dm.tblMain.Refresh();
    }

    qint64 Count(const QString& sql) { return dm.DBQV.QueryValue(sql).AsInteger(); }
    QString Ids(const QString& condition)
    {
        return dm.DBQV
            .QueryValue("SELECT group_concat(\"Index\") FROM (SELECT \"Index\" FROM qvn_main WHERE " + condition +
                        " ORDER BY \"Index\")")
            .AsString();
    }
    /// The IDs of the members, in ID order.
    QList<qint64> AllIds()
    {
        QList<qint64> ids;
        for (const QString& id : Ids("1").split(','))
            ids.append(id.toLongLong());
        return ids;
    }

    void SetField(int id, const char* field, const Value& value)
    {
        dm.DBQV.Execute(QString("UPDATE qvn_main SET \"%1\" = ? WHERE \"Index\" = ?").arg(field), {value, Value(id)});
    }

    MemberSelection selection;
};

using SelectionWithoutListTest = ProgramTest;

TEST_F(SelectionWithoutListTest, ASelectionMadeBeforeTheListOpensIsUsableOnceItIs)
{
    MemberSelection selection;
    selection.Clear();
    CreateOrAlterAllTables({.Folder = Path("list/")});
    dmQV().DBQV.Open({.Folder = Path("list/")});
    selection.Add({3, 1, 3});
    EXPECT_EQ(selection.Count(), 2);
    selection.Clear();
    EXPECT_EQ(selection.Count(), 0);
    dmQV().DBQV.Close();
}

TEST_F(BatchTest, FieldActionsRunInBlocksWithProgressAndCommitAsTheyGo)
{
    AddMembers(12'001);
    int updates = 0;
    progress.OnUpdate = [&] { ++updates; };
    EXPECT_TRUE(BatchProcessAllMembers(BatchAction::ResetBounceCount, false));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_main WHERE BounceCount = 0"), 12'001);
    EXPECT_FALSE(dm.DBQV.InTransaction());
    EXPECT_GE(updates, 1);
    EXPECT_TRUE(progress.Messages.first().contains("Resetting Undeliverable Message Count for member: m1@example.org"))
        << progress.Messages.first().toStdString();
}

TEST_F(BatchTest, CancelKeepsTheBlocksAlreadyDoneAndIsNoFailure)
{
    AddMembers(12'001);
    progress.OnUpdate = [&] {
        // Each step is shown, and the second one (after the first block) cancels.
        clock.Advance(std::chrono::seconds(2));
        if (Count("SELECT COUNT(*) FROM qvn_main WHERE Tagged = 1") > 0)
            SetProcessingCancelled(true);
    };
    EXPECT_TRUE(BatchProcessAllMembers(BatchAction::Check, false));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_main WHERE Tagged = 1"), 5000);
    EXPECT_FALSE(dm.DBQV.InTransaction());
}

TEST_F(BatchTest, SelectionAndDisplayedMembersLimitTheRun)
{
    AddMembers(20);
    const QList<qint64> ids = AllIds();
    selection.Add({ids[2], ids[4], ids[6]});
    EXPECT_TRUE(BatchProcessSelectedMembers(BatchAction::EnableSendRights));
    EXPECT_EQ(Ids("SendRights = 1"), QString("%1,%2,%3").arg(ids[2]).arg(ids[4]).arg(ids[6]));

    BatchState().Window.Filter = [&] { return QString("\"Index\" > %1").arg(ids[17]); };
    EXPECT_TRUE(BatchProcessDisplayedMembers(BatchAction::Check, false));
    EXPECT_EQ(Ids("Tagged = 1"), QString("%1,%2").arg(ids[18]).arg(ids[19]));

    // A single member shows no progress.
    selection.Clear();
    selection.Add({ids[3]});
    progress.Messages.clear();
    EXPECT_TRUE(BatchProcessSelectedMembers(BatchAction::Uncheck));
    EXPECT_TRUE(progress.Messages.isEmpty());

    selection.Clear();
    prompts.Expect("You have not selected any members.");
    EXPECT_FALSE(BatchProcessSelectedMembers(BatchAction::Check));
}

TEST_F(BatchTest, CollectingActionsKeepTheSelectionOrderAndFindDuplicates)
{
    const int ann = AddMember("ann@example.org", "Ann Lee");
    const int bob = AddMember("bob@example.org");
    const int ann2 = AddMember("ANN@example.org");
    const int nobody = AddMember("", "No Address");
    AddMember("", "No Address Either");
    selection.Add({bob, ann, nobody});

    QStringList list;
    EXPECT_TRUE(BatchProcessSelectedMembers(BatchAction::CollectIds, {.List = &list}));
    EXPECT_EQ(list, (QStringList{QString::number(bob), QString::number(ann), QString::number(nobody)}));

    list.clear();
    EXPECT_TRUE(BatchProcessSelectedMembers(BatchAction::CollectAddresses, {.List = &list}));
    EXPECT_EQ(list, (QStringList{"bob@example.org", "Ann Lee <ann@example.org>"}));

    list.clear();
    EXPECT_TRUE(BatchProcessAllMembers(BatchAction::CollectDuplicates, false, {.List = &list}));
    EXPECT_EQ(list, (QStringList{"Ann Lee <ann@example.org>", "ANN@example.org"}));
    EXPECT_TRUE(IsDuplicateMemberAddress("ann@example.org", ann));
    EXPECT_FALSE(IsDuplicateMemberAddress("bob@example.org", bob));

    RefreshDuplicateMembers();
    EXPECT_EQ(Ids("Tagged = 1"), QString("%1,%2").arg(ann).arg(ann2));

    QString clipboard;
    BatchState().Window.SetClipboardText = [&](const QString& text) { clipboard = text; };
    BatchState().Window.IsExcludedDomain = [](const QString& address) { return address.startsWith("bob"); };
    selection.Clear();
    selection.Add({ann2, bob, ann});
    EXPECT_TRUE(BatchProcessSelectedMembers(BatchAction::CopyToClipboard));
    EXPECT_EQ(clipboard, "ANN@example.org\r\nAnn Lee <ann@example.org>");
}

TEST_F(BatchTest, AFailingMemberAsksWhetherToGoOn)
{
    AddMembers(4);
    const QList<qint64> ids = AllIds();
    selection.Add(ids);
    QList<qint64> updated;
    BatchState().Window.UpdateCurrentMemberField = [&] {
        const qint64 id = dm.tblMain.Get(Member::Index);
        if (id == ids[1] || id == ids[2])
            throw EError("Field is locked");
        updated.append(id);
    };
    prompts.Expect("Error Encountered Setting field for member: m2@example.org\r\n\r\nField is locked\r\n\r\nDo you "
                   "want to continue processing?",
                   Answer::Yes);
    prompts.Expect("Error Encountered Setting field for member: m3@example.org", Answer::No);
    EXPECT_FALSE(BatchProcessSelectedMembers(BatchAction::UpdateField));
    EXPECT_EQ(updated, QList<qint64>{ids[0]});
}

TEST_F(BatchTest, RemovalsVisitEveryMemberOnce)
{
    // The first two members are removed one after the other: neither removal may skip the next member.
    AddMember("a@hotmial.com");
    AddMember("b@hotmial.com");
    const int kept = AddMember("c@example.org");
    AddMember("d@hotmial.com");
    EXPECT_TRUE(BatchProcessAllMembers(BatchAction::RemoveBlockedByException, false));
    EXPECT_EQ(Ids("1"), QString::number(kept));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_errs WHERE Action = 101 AND FailureCode = 14"), 3);
}

TEST_F(BatchTest, RemoveActionFollowsItsReason)
{
    const int ann = AddMember("ann@example.org");
    const int bob = AddMember("bob@example.org");
    const int cid = AddMember("cid@example.org");
    const int dora = AddMember("dora@example.org");
    const int eve = AddMember("eve@example.org");
    // An undeliverable member leaves at once, for the removed list as undeliverable.
    QStringList undeliverable;
    TestMemberHost& host = TestMemberHost::Use();
    host.AddToRemovedList = [&](int, const QString&, int reason, DateTime) {
        if (reason == Undeliverable)
            undeliverable.append(dm.tblMain.Get(Member::Email));
        return true;
    };
    int unsubscribed = 0;
    host.UnsubscribeFromAll = [&] {
        ++unsubscribed;
        return true;
    };
    selection.Add({ann, bob});
    EXPECT_TRUE(BatchProcessSelectedMembers(BatchAction::Remove, {.IntParam = 9}));
    EXPECT_EQ(undeliverable, (QStringList{"ann@example.org", "bob@example.org"}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_main"), 3);

    selection.Clear();
    selection.Add({cid, dora});
    EXPECT_TRUE(BatchProcessSelectedMembers(BatchAction::Remove, {.IntParam = -1}));
    EXPECT_EQ(unsubscribed, 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_main"), 3);

    EXPECT_TRUE(BatchProcessSelectedMembers(BatchAction::Remove));
    EXPECT_EQ(Ids("1"), QString::number(eve));
}

TEST_F(BatchTest, AddingToAGroupStopsQuietlyWhenTheGroupIsMissing)
{
    AddMembers(3);
    const int group = CreateGroup({.Name = "News"});
    EXPECT_TRUE(BatchProcessAllMembers(BatchAction::AddToGroup, false, {.Text = "News"}));
    EXPECT_EQ(Count(QString("SELECT COUNT(*) FROM qvn_link WHERE GroupID = %1").arg(group)), 3);
    EXPECT_TRUE(BatchProcessAllMembers(BatchAction::AddToGroup, false, {.Text = "Missing"}));
}

TEST_F(BatchTest, CheckboxFieldsAreCountedMarkedAndCleared)
{
    CreateCustomField("Paid", CustomFieldType::Checkbox, {});
    CreateCustomField("Vip", CustomFieldType::Checkbox, {});
    const int ann = AddMember("ann@example.org");
    const int bob = AddMember("bob@example.org");
    AddMember("cid@example.org");
    const struct {
        int member;
        const char* field;
        const char* value;
    } values[] = {{ann, "Paid", "True"}, {ann, "Vip", "yes"}, {bob, "Paid", "-1"}, {bob, "Vip", "False"}};
    for (const auto& [member, field, value] : values) {
        ASSERT_TRUE(dm.tblMain.Locate({"Index"}, {Value(member)}));
        SetCustomFieldOfCurrentMember(field, value);
    }

    prompts.Expect("Checkbox Field Counts:\r\n\r\nPaid: 2\r\nVip: 1");
    ShowCheckboxFieldCounts(CheckboxCountMode::ShowCounts);

    ShowCheckboxFieldCounts(CheckboxCountMode::MarkChecked);
    EXPECT_EQ(Ids("Tagged = 1"), QString("%1,%2").arg(ann).arg(bob));

    ShowCheckboxFieldCounts(CheckboxCountMode::ClearAll);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_main WHERE Tagged = 1"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_clnk WHERE Value <> 'False'"), 0);
}

}  // namespace
