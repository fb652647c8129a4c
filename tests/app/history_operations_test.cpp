#include "app/history_operations.h"
#include "app/main_window_services.h"
#include "database/tables.h"
#include "foundation/errors.h"
#include "foundation/mail_processing_options.h"
#include "foundation/settings/database_settings.h"
#include "platform/program_state.h"
#include "requests/subscribe.h"
#include "tests/requests/request_fixture.h"

#include <QFile>

#include <functional>

namespace {

/// The program's windows, with the reprocessing confirmation answered by the test.
class RecordedConfirmation : public WindowlessDialogs {
public:
    explicit RecordedConfirmation(std::function<bool(const ReprocessingConfirmation&)> confirm)
        : m_confirm(std::move(confirm))
    {
    }
    bool ConfirmReprocessing(const ReprocessingConfirmation& asked) override { return m_confirm(asked); }

private:
    std::function<bool(const ReprocessingConfirmation&)> m_confirm;
};

class HistoryOperationsTest : public RequestTest {
protected:
    HistoryOperationsTest()
    {
        news = NewGroup("News");
        sport = NewGroup("Sport");
        Instance<TDatabaseSettings>().DefaultGroup = "News";
        Provide<MainWindowDialogs, RecordedConfirmation>([this](const ReprocessingConfirmation& asked) {
            confirmations.append(asked.Heading + " | " + asked.GroupText);
            // The blocking is switched off only once the user has agreed.
            EXPECT_EQ(Instance<TBlockingOptions>().UnsubscriberBlocking, UnsubscriberBlockingMode::NotTheList);
            return answer;
        });
        Instance<TBlockingOptions>().UnsubscriberBlocking = UnsubscriberBlockingMode::NotTheList;
    }

    qint64 AddRemoved(const QString& email, const QString& groupIds, int wasInGroup = -1)
    {
        Table& removed = dm.tblRemoved;
        removed.Append();
        removed.Set(Removed::Email, email);
        removed.Set(Removed::FullName, "Removed " + email.section('@', 0, 0));
        removed.Set(Removed::Notes, groupIds);
        removed.Set(Removed::WasInGroup, wasInGroup);
        removed.Set(Removed::WasBounce, false);
        removed.Set(Removed::Date, DateTime(2025, 1, 2));
        removed.Post();
        return removed.LastInsertId();
    }

    QStringList RemovedAddresses()
    {
        return dm.DBQV.QueryValue("SELECT group_concat(Email, ',') FROM (SELECT Email FROM qvn_rmvd ORDER BY Email)")
            .AsString()
            .split(',', Qt::SkipEmptyParts);
    }

    qint64 AddError(int action, const QString& email, const QString& group, DateTime date)
    {
        Table& errors = dm.tblErrors;
        errors.Append();
        errors.Set(ProcessingError::Action, action);
        errors.Set(ProcessingError::Email, email);
        errors.Set(ProcessingError::Group, group);
        errors.Set(ProcessingError::Date, date);
        errors.Set(ProcessingError::FailureCode, 3);
        errors.Post();
        return errors.LastInsertId();
    }

    qint64 AddHistoryRow(int code, const QString& email)
    {
        Table& history = dm.tblHistory;
        history.Append();
        history.Set(History::Email, email);
        history.Set(History::HistoryCode, code);
        history.Set(History::Date, DateTime(2025, 5, 6, 9, 30));
        history.Post();
        return history.LastInsertId();
    }

    int news = -1;
    int sport = -1;
    bool answer = true;
    QStringList confirmations;
};

TEST_F(HistoryOperationsTest, ReAddingTakesOnlyTheRowsOfMembersWhoAreBackOffTheRemovedList)
{
    ASSERT_TRUE(ProcessSubscribe({.Address = MakeSmtpAddress("bob@example.org"), .Group = "Sport"}));
    StartAfresh();
    const QList<qint64> keys = {
        AddRemoved("ann@example.org", QString::number(sport)), AddRemoved("bob@example.org", QString::number(sport)),
        AddRemoved("not an address", QString::number(sport)), AddRemoved("cat@example.org", {})};

    const RemovedReprocessingResult result = ReprocessRemovedMembers(keys, true, false);

    EXPECT_TRUE(result.Confirmed);
    EXPECT_EQ(result.Processed, 4);
    EXPECT_EQ(confirmations, QStringList{"Add the 4 selected addresses back into your mailing list? | ALL GROUPS"});
    // Ann is added, Bob was a member already; the refused address keeps its record of the removal.
    EXPECT_EQ(RemovedAddresses(), QStringList{"not an address"});
    EXPECT_EQ(Memberships("ann@example.org", sport), 1);
    EXPECT_EQ(Memberships("bob@example.org", sport), 1);
    // A row that names no groups goes to the default group.
    EXPECT_EQ(Memberships("cat@example.org", news), 1);
    // Tables, counts and history agree: one joining row for each new membership.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_hist WHERE HistoryCode = 9001"), 2);
    EXPECT_EQ(Count("SELECT MemberCount FROM qvn_grps WHERE \"Index\" = ?", {sport}), 2);
    EXPECT_EQ(Count("SELECT MemberCount FROM qvn_grps WHERE \"Index\" = ?", {news}), 1);
    // The switches are back whichever way the run ended.
    EXPECT_FALSE(Instance<RemovedMembersReAdding>().Active);
    EXPECT_EQ(Instance<TBlockingOptions>().UnsubscriberBlocking, UnsubscriberBlockingMode::NotTheList);
}

TEST_F(HistoryOperationsTest, CancellingTheQuestionChangesNothingAndRestoresTheSwitches)
{
    answer = false;
    const qint64 key = AddRemoved("ann@example.org", QString::number(sport), sport);
    const RemovedReprocessingResult result = ReprocessRemovedMembers({key}, true, false);
    EXPECT_FALSE(result.Confirmed);
    // One row asks with its own groups.
    EXPECT_EQ(confirmations, QStringList{"Add the 1 selected addresses back into your mailing list? | Sport"});
    EXPECT_EQ(RemovedAddresses(), QStringList{"ann@example.org"});
    EXPECT_EQ(Members("ann@example.org"), 0);
    EXPECT_FALSE(Instance<RemovedMembersReAdding>().Active);
    EXPECT_EQ(Instance<TBlockingOptions>().UnsubscriberBlocking, UnsubscriberBlockingMode::NotTheList);
    // Nothing selected asks nothing.
    confirmations.clear();
    EXPECT_FALSE(ReprocessRemovedMembers({}, true, false).Confirmed);
    EXPECT_TRUE(confirmations.isEmpty());
}

TEST_F(HistoryOperationsTest, RemovingAgainFromAllGroupsKeepsTheRemovedRows)
{
    ASSERT_TRUE(ProcessSubscribe({.Address = MakeSmtpAddress("ann@example.org"), .Group = "News,Sport"}));
    const qint64 key = AddRemoved("ann@example.org", QString::number(news));
    const RemovedReprocessingResult result = ReprocessRemovedMembers({key}, false, true);
    EXPECT_EQ(result.Processed, 1);
    EXPECT_EQ(Memberships("ann@example.org", news), 0);
    EXPECT_EQ(Memberships("ann@example.org", sport), 0);
    EXPECT_TRUE(RemovedAddresses().contains("ann@example.org"));
}

TEST_F(HistoryOperationsTest, AnOptOutRowMayNameAllGroupsButNoUnknownGroup)
{
    Table& pending = dm.tblPending;
    pending.Append();
    pending.Set(Pending::Action, -1);
    pending.Set(Pending::Email, "ann@example.org");
    pending.Set(Pending::Group, news);
    pending.Post();
    EditCurrentDoubleOpt(MakeSmtpAddress("ann.new@example.org", "Ann New"), "All Groups");
    EXPECT_EQ(pending.Get(Pending::Group), -1);
    EXPECT_EQ(pending.Get(Pending::Email), "ann.new@example.org");
    EXPECT_EQ(pending.Get(Pending::FullName), "Ann New");
    EXPECT_THROW(EditCurrentDoubleOpt(MakeSmtpAddress("ann@example.org"), "Nowhere"), EError);
    EXPECT_EQ(pending.Get(Pending::Group), -1);

    // A subscribe row must name a real group.
    pending.Edit();
    pending.Set(Pending::Action, 1);
    pending.Post();
    EXPECT_THROW(EditCurrentDoubleOpt(MakeSmtpAddress("ann@example.org"), "All Groups"), EError);
    EditCurrentDoubleOpt(MakeSmtpAddress("ann@example.org"), "Sport");
    EXPECT_EQ(pending.Get(Pending::Group), sport);
}

TEST_F(HistoryOperationsTest, OnlyTheRowAskedForIsTestedForBeingTheUsersOwn)
{
    const qint64 system = AddHistoryRow(9001, "ann@example.org");
    const qint64 own = AddHistoryRow(14003, "ann@example.org");
    Table& history = dm.tblHistory;

    ASSERT_TRUE(history.FindId(own));
    EXPECT_FALSE(LocateEditableHistoryRow(static_cast<int>(system)));
    ASSERT_TRUE(history.FindId(system));
    EXPECT_TRUE(LocateEditableHistoryRow(static_cast<int>(own)));
    EXPECT_EQ(history.Get(History::Index), own);
    EXPECT_FALSE(LocateEditableHistoryRow(static_cast<int>(system)));
    EXPECT_THROW(LocateEditableHistoryRow(999), EError);

    ASSERT_TRUE(LocateEditableHistoryRow(static_cast<int>(own)));
    SaveCurrentUserHistory(14007, {}, "Called back");
    EXPECT_EQ(history.Get(History::HistoryCode), 14007);
    EXPECT_EQ(history.Get(History::Detail), "Called back");
    EXPECT_FALSE(history.Get(History::Date).IsZero());
}

TEST_F(HistoryOperationsTest, BulkReprocessingSubmitsTheRowsWithTheirOwnDatesAndSkipsUnknownMessages)
{
    const DateTime asked(2024, 11, 3, 8, 15);
    ASSERT_TRUE(ProcessSubscribe({.Address = MakeSmtpAddress("bob@example.org"), .Group = "News"}));
    StartAfresh();
    const qint64 odd = AddError(-111, "odd@example.org", {}, asked);
    const qint64 ann = AddError(100, "ann@example.org", "sport", asked);
    const qint64 bob = AddError(120, "bob@example.org", "News", asked);

    EXPECT_EQ(ReprocessErrors({odd, ann, bob}), 2);

    EXPECT_EQ(Memberships("ann@example.org", sport), 1);
    EXPECT_EQ(Memberships("bob@example.org", news), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_errs"), 1);
    EXPECT_EQ(Count("SELECT Action FROM qvn_errs"), -111);
    // The request counts from when it was made, and its result is always in the history.
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT InsertionDate FROM qvn_link WHERE GroupID = ?", {sport}).AsDateTime(), asked);
    EXPECT_TRUE(HistoryCodes().contains(9001));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_hist WHERE HistoryCode < 0"), 0);
}

TEST_F(HistoryOperationsTest, MovingErrorsToTheUnsubscribersTakesOnlyTheUnsubscribeErrors)
{
    const qint64 leave = AddError(121, "ann@example.org", "Sport", DateTime(2025, 2, 3));
    const qint64 join = AddError(100, "bob@example.org", "Sport", DateTime(2025, 2, 3));
    EXPECT_EQ(MoveErrorsToUnsubscribers({leave, join}), 1);
    EXPECT_EQ(RemovedAddresses(), QStringList{"ann@example.org"});
    EXPECT_EQ(Count("SELECT WasInGroup FROM qvn_rmvd"), sport);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_errs"), 1);
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT Email FROM qvn_errs").AsString(), "bob@example.org");
}

TEST_F(HistoryOperationsTest, ClearingRowsTakesTheirSavedFilesWithThem)
{
    const auto file = [this](const QString& name) {
        QFile out(Path(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("x");
        return Path(name);
    };
    const QString attachment = file("attachment.pdf");
    const QString log = file("send.log");
    const qint64 unknown = AddError(-111, "odd@example.org", {}, DateTime(2025, 1, 1));
    const qint64 kept = AddError(100, "ann@example.org", "News", DateTime(2025, 1, 1));
    dm.tblErrors.FindId(unknown);
    dm.tblErrors.Edit();
    dm.tblErrors.Set(ProcessingError::CustomFields, attachment + "\r\n");
    dm.tblErrors.Post();
    EXPECT_EQ(DeleteLogRows(0, {unknown}), 1);
    EXPECT_FALSE(QFile::exists(attachment));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_errs WHERE \"Index\" = ?", {kept}), 1);

    Table& sent = dm.tblSendLog;
    sent.Append();
    sent.Set(SendLog::Subject, "Spring");
    sent.Set(SendLog::SendLogFile, log);
    sent.Post();
    EXPECT_EQ(DeleteLogRows(4, {sent.LastInsertId()}), 1);
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_sent"), 0);
}

}  // namespace
