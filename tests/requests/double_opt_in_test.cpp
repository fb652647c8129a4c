/*
 * Follows a double opt-in request from its pending row in qvn_opts, through the queued
 * confirmation message, to the reply that carries it out. Vacations are kept in the same table
 * under Action -3, so several tests check that the two kinds of row do not disturb each other.
 * Reminders, deletion by age and the end of a vacation depend on the clock, which the tests move
 * by hand before running the periodic functions.
 */
#include "database/member_lookup.h"
#include "foundation/settings/database_settings.h"
#include "members/vacation.h"
#include "requests/double_opt_in.h"
#include "requests/subscribe.h"
#include "tests/requests/automated_message_fixture.h"

namespace {

const TSmtpAddress kAnn{.Name = "Ann Lee", .Address = "ann@example.org"};

class DoubleOptInTest : public AutomatedMessageTest {
protected:
    // Both directions are switched on, and each gets its own default message file. %Group% in the
    // bodies lets the tests see which group name was filled in.
    DoubleOptInTest()
    {
        news = NewGroup("News");
        sports = NewGroup("Sports");
        doubleOpt.SubscribeDoubleOptIn = true;
        doubleOpt.UnsubscribeDoubleOptIn = true;
        WriteMessage("Default_SubDoubleOpt.qvn", "Confirm your Subscription", "Reply to join %Group%");
        WriteMessage("Default_UnsubDoubleOpt.qvn", "Confirm your Removal", "Reply to leave %Group%");
    }

    // Sends a request for Ann through the shared test host, so what a test sets on that host, such
    // as NeverSend, applies here. A date is passed only where the age of the request matters.
    ConfirmationResult Request(ConfirmationKind kind, const QString& group, DateTime date = {})
    {
        return RequestDoubleOptConfirmation(
            TestRequestHost::Use(),
            {.Kind = kind, .Address = kAnn, .RequestDate = date, .JoinReason = "web form", .Group = group});
    }

    // Returns the first value of the query as an integer, so it serves for single columns as well
    // as for counts.
    qint64 Count(const QString& sql, const QList<Value>& values = {})
    {
        return dm.DBQV.QueryValue(sql, values).AsInteger();
    }
    // Counts vacation rows too, unlike PendingId.
    qint64 PendingRows() { return Count("SELECT COUNT(*) FROM qvn_opts"); }
    // The newest request is the one with the highest Index. Vacation rows are left out, since they
    // take their numbers from the same table.
    int PendingId() { return static_cast<int>(Count("SELECT MAX(\"Index\") FROM qvn_opts WHERE Action <> -3")); }
    // Goes through the address rather than a member ID, so it gives 0 both when Ann is not in the
    // group and when she is no member at all.
    qint64 Memberships(int groupId)
    {
        return Count("SELECT COUNT(*) FROM qvn_link l JOIN qvn_main m ON m.\"Index\" = l.UserID WHERE "
                     "lower(m.Email) = lower(?) AND l.GroupID = ?",
                     {kAnn.Address, groupId});
    }
    int AnnId() { return static_cast<int>(Count("SELECT \"Index\" FROM qvn_main WHERE Email = ?", {kAnn.Address})); }
    // Subscribing as the administrator skips the confirmation: Ann is in the group at once and no
    // pending row is left, though double opt-in is on.
    void Join(const QString& group)
    {
        ASSERT_TRUE(ProcessSubscribe({.Address = kAnn, .Group = group, .Source = RequestSource::Administrator}));
    }

    int news = -1;
    int sports = -1;
};

}  // namespace

TEST_F(DoubleOptInTest, ARequestIsRecordedOnceAndAsksForItsConfirmation)
{
    ASSERT_EQ(Request(ConfirmationKind::Subscribe, "News"), ConfirmationResult::Sent);
    const int id = PendingId();
    EXPECT_GT(id, 15000);
    // Marks the row as reminded by hand, so that the 0 expected below can only come from the
    // second request.
    dm.DBQV.Execute("UPDATE qvn_opts SET ReminderSent = 1");
    // Asked again before the reply: the same row and ID, its clock started again.
    ASSERT_EQ(Request(ConfirmationKind::Subscribe, "news"), ConfirmationResult::Sent);
    EXPECT_EQ(PendingRows(), 1);
    EXPECT_EQ(PendingId(), id);
    EXPECT_EQ(Count("SELECT ReminderSent FROM qvn_opts"), 0);
    // The row holds the group's ID, not its name, which is how "news" and "News" meet in one row.
    EXPECT_EQ(Count("SELECT \"Group\" FROM qvn_opts"), news);
    EXPECT_EQ(Count("SELECT Action FROM qvn_opts"), 1);

    const QList<QueuedTask> tasks = Tasks();
    ASSERT_EQ(tasks.size(), 2);
    // The second message carries the same ID as the first, so a reply to either one works.
    // ProcessConfirmationReponse finds the request by this part of the subject.
    EXPECT_EQ(tasks[1].Subject, QString("Confirm your Subscription  (QVN-ID:%1)").arg(id));
    EXPECT_EQ(tasks[0].Body, "Reply to join News");
    EXPECT_EQ(HistoryCodes(), (QList<int>{7000, 7000}));
}

TEST_F(DoubleOptInTest, ARequestTellsNotApplicableFromFailed)
{
    doubleOpt.SubscribeDoubleOptIn = false;
    EXPECT_EQ(Request(ConfirmationKind::Subscribe, "News"), ConfirmationResult::NotApplicable);
    doubleOpt.SubscribeDoubleOptIn = true;
    // The value 2 switches double opt-in off for News alone, although the general setting is on
    // again. The cases after this one therefore use Sports.
    SetGroupChoice(news, "SendDoubleOptIn", 2);
    EXPECT_EQ(Request(ConfirmationKind::Subscribe, "News"), ConfirmationResult::NotApplicable);
    TestRequestHost::Use().NeverSend = "ann@example.org";
    EXPECT_EQ(Request(ConfirmationKind::Subscribe, "Sports"), ConfirmationResult::NotApplicable);
    EXPECT_EQ(PendingRows(), 0);
    EXPECT_TRUE(Tasks().isEmpty());

    TestRequestHost::Use().NeverSend.clear();
    // Without its message file the confirmation cannot be made, but by then the request is already
    // recorded.
    QFile::remove(GetDefaultSubDoubleOptFile());
    EXPECT_EQ(Request(ConfirmationKind::Subscribe, "Sports"), ConfirmationResult::Failed);
    // The row stays for a reminder or a resend by hand.
    EXPECT_EQ(PendingRows(), 1);
    // These are the codes of all four requests together. There is no 7000, the code of a
    // confirmation that was sent.
    EXPECT_EQ(HistoryCodes(), (QList<int>{-114, -111}));
}

TEST_F(DoubleOptInTest, AReplyCompletesTheRequestOnceAndARepeatSucceedsWithoutChanges)
{
    ASSERT_EQ(Request(ConfirmationKind::Subscribe, "News"), ConfirmationResult::Sent);
    // The ID has to be read now, because completing the request deletes its row.
    const int id = PendingId();
    const QString reply = QString("Re: Confirm your Subscription  (QVN-ID:%1)").arg(id);
    EXPECT_TRUE(ProcessConfirmationReponse(reply, {}));
    EXPECT_EQ(Memberships(news), 1);
    EXPECT_EQ(PendingRows(), 0);
    const qint64 history = Count("SELECT COUNT(*) FROM qvn_hist");
    const qint64 tasks = Tasks().size();

    // The row is gone, yet the repeat returns true: true means the request is settled, not that
    // this call changed anything.
    EXPECT_TRUE(ProcessConfirmationReponse(reply, {}));
    EXPECT_EQ(Memberships(news), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_hist"), history);
    EXPECT_EQ(Tasks().size(), tasks);

    // In turn: not a number, a number below the IDs in use, one not handed out yet, and zero. None
    // may be mistaken for a repeat of a completed request.
    for (const QString& subject : {QString("Confirm (QVN-ID:abc)"), QString("Confirm (QVN-ID:14999)"),
                                   QString("Confirm (QVN-ID:%1)").arg(id + 1), QString("Confirm (QVN-ID:0)")})
        EXPECT_FALSE(ProcessConfirmationReponse(subject, {})) << subject.toStdString();
}

TEST_F(DoubleOptInTest, AVacationRowCannotBeConfirmed)
{
    Join("News");
    ASSERT_TRUE(SetVacationExpiryDate(kAnn, AnnId(), 14, {}));
    // PendingId skips Action -3, so the vacation's number is fetched directly.
    const int vacation = static_cast<int>(Count("SELECT \"Index\" FROM qvn_opts WHERE Action = -3"));
    EXPECT_FALSE(ProcessConfirmationByID(vacation, {}));
    EXPECT_EQ(Memberships(news), 1);
    EXPECT_EQ(PendingRows(), 1);
}

TEST_F(DoubleOptInTest, AnOptOutOfAllGroupsLeavesEveryGroup)
{
    Join("News");
    Join("Sports");
    ASSERT_EQ(Request(ConfirmationKind::Unsubscribe, "ALL"), ConfirmationResult::Sent);
    // An opt-out of all groups is stored as group -1.
    EXPECT_EQ(Count("SELECT \"Group\" FROM qvn_opts"), -1);
    EXPECT_EQ(Tasks().last().Body, "Reply to leave All Groups");
    EXPECT_TRUE(ProcessConfirmationByID(PendingId(), {}));
    EXPECT_EQ(Memberships(news), 0);
    EXPECT_EQ(Memberships(sports), 0);
}

TEST_F(DoubleOptInTest, AnUnansweredRequestIsRemindedOnceAndDeletedLater)
{
    // The request is 12 days old, past the 10 for a reminder but short of the 90 for deletion. The
    // vacation row is dated 200 days back, past both limits, so only its kind can protect it.
    doubleOpt.RemindOldOptIns = 10;
    doubleOpt.DeleteOldOptIns = 90;
    Join("Sports");
    ASSERT_EQ(Request(ConfirmationKind::Subscribe, "News", kTestTime.AddDays(-12)), ConfirmationResult::Sent);
    ASSERT_TRUE(SetVacationExpiryDate(kAnn, AnnId(), 0, kTestTime.AddDays(-200)));
    const qint64 queued = Tasks().size();

    ProcessOldDoubleOptRequests();
    ASSERT_EQ(Tasks().size(), queued + 1);
    EXPECT_TRUE(Tasks().last().Subject.startsWith("REMINDER: Confirm your Subscription  (QVN-ID:"));
    // At 13 days the request is still past the reminder limit, so only the record of the first
    // reminder holds back a second.
    clock.Set(kTestTime.AddDays(1));
    ProcessOldDoubleOptRequests();
    EXPECT_EQ(Tasks().size(), queued + 1);

    // The request is now 12 + 79 = 91 days old, one more than the 90 allowed. Deleting it queues
    // no message.
    clock.Set(kTestTime.AddDays(79));
    ProcessOldDoubleOptRequests();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_opts WHERE Action = 1"), 0);
    // Vacations are never reminded nor deleted by age.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_opts WHERE Action = -3"), 1);
    EXPECT_EQ(Tasks().size(), queued + 1);
}

TEST_F(DoubleOptInTest, AVacationExpiresAtTheStartOfItsLastDay)
{
    Join("News");
    const int ann = AnnId();
    Instance<TDatabaseSettings>().MaximumVacationDays = 90;
    // The clock starts on 12 March 2025. Adding 14 days gives 26 March; 0 days takes the maximum,
    // and 90 days on is 10 June. With no maximum either, there is no expiry date. Each expiry
    // falls at midnight, whatever the time of day at the start.
    const struct {
        int days;
        int maximum;
        DateTime expiry;
    } cases[] = {{14, 90, DateTime(2025, 3, 26)}, {0, 90, DateTime(2025, 6, 10)}, {0, 0, DateTime()}};
    for (const auto& c : cases) {
        Instance<TDatabaseSettings>().MaximumVacationDays = c.maximum;
        ASSERT_TRUE(SetVacationExpiryDate(kAnn, ann, c.days, kTestTime));
        EXPECT_EQ(GetVacationExpiryDate(ann), c.expiry) << c.days << " / " << c.maximum;
    }
    // Three calls leave one row: a new expiry replaces the old one.
    EXPECT_EQ(PendingRows(), 1);

    // The member's opt-out row, recorded first, is no vacation.
    DeletePendingRecordsOfMember(ann, true);
    // With the opt-out stored before the vacation, a lookup that took the member's first row
    // without checking its Action would return the wrong one.
    ASSERT_EQ(RequestDoubleOptConfirmation(
                  TestRequestHost::Use(),
                  {.Kind = ConfirmationKind::Unsubscribe, .Address = kAnn, .MemberId = ann, .Group = "News"}),
              ConfirmationResult::Sent);
    EXPECT_EQ(GetVacationExpiryDate(ann), DateTime());
    // The last case left the maximum at 0.
    Instance<TDatabaseSettings>().MaximumVacationDays = 90;
    ASSERT_TRUE(SetVacationStatus(kAnn, true, 14, false, kTestTime, false));
    EXPECT_EQ(GetVacationExpiryDate(ann), DateTime(2025, 3, 26));

    // One hour before the expiry at midnight the vacation must still stand.
    clock.Set(DateTime(2025, 3, 25, 23, 0));
    ProcessExpiredVacations();
    EXPECT_EQ(Count("SELECT Vacation FROM qvn_main"), 1);
    clock.Set(DateTime(2025, 3, 26, 8, 0));
    ProcessExpiredVacations();
    EXPECT_EQ(Count("SELECT Vacation FROM qvn_main"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_opts WHERE Action = -3"), 0);
    // The history row keeps the length of the vacation, 14 days, as its detail.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_hist WHERE HistoryCode = 12003 AND DetailID = 14"), 1);

    // The opt-out stays until the member goes.
    EXPECT_EQ(PendingRows(), 1);
    DeletePendingRecordsOfMember(ann, false);
    EXPECT_EQ(PendingRows(), 0);
}
