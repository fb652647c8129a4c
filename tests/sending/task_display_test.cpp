#include "database/tables.h"
#include "foundation/errors.h"
#include "sending/send_tasks.h"
#include "sending/task_display.h"
#include "tests/sending/sending_fixture.h"

namespace {

class TaskDisplay : public SendingTest {
protected:
    struct NewTask {
        int Status = 0;
        int MessageType = 0;
        DateTime NextSend = NextSendMoment(NextSendMarker::DueAtOnce);
        int Total = 10;
        int Sent = 0;
        int Success = 0;
        int Failure = 0;
        QString Name = "Task";
    };

    int AddTask(const NewTask& task)
    {
        Table& tasks = dm.tblSendTasks;
        tasks.Append();
        SetSendTaskDetails({.Name = task.Name, .TaskID = GetNewSendTaskID()});
        SetSendTaskMessage({.Message = {.Subject = "News", .Body = "Hello"}});
        SetSendTaskRecipients({.Total = task.Total, .DisplayText = "ALL GROUPS", .TableFile = "CREATE-FROM:"});
        tasks.Set(SendTask::Status, task.Status);
        tasks.Set(SendTask::MessageType, task.MessageType);
        tasks.Set(SendTask::NextSend, task.NextSend);
        tasks.Set(SendTask::RecipientSent, task.Sent);
        tasks.Set(SendTask::RecipientSentSuccess, task.Success);
        tasks.Set(SendTask::RecipientSentFailure, task.Failure);
        tasks.Set(SendTask::TaskCreateDate, kTestTime.AddDays(-1));
        tasks.Post();
        return static_cast<int>(tasks.LastInsertId());
    }

    QList<int> Listed(TaskList list)
    {
        Table& display = dm.tblSendTasks_Display;
        display.SetFilter(TaskListFilter(list));
        display.SetFiltered(true);
        QList<int> indexes;
        for (display.First(); !display.Eof(); display.Next())
            indexes << display.Get(SendTask::Index);
        return indexes;
    }
};

TEST_F(TaskDisplay, ComputedColumnTexts)
{
    EXPECT_EQ(TaskCountText(1234), "1,234");
    EXPECT_EQ(TaskCountText(-1), "Unknown");
    EXPECT_EQ(TaskCountText(std::nullopt), "Unknown");
    EXPECT_EQ(TaskOptionalCountText(0), "");
    EXPECT_EQ(TaskOptionalCountText(3), "3");
    EXPECT_EQ(TaskFrequencyText(0), "");
    EXPECT_EQ(TaskFrequencyText(90), "Every 90 minutes");
    EXPECT_EQ(TaskBatchText(0, 60), "All recipients");
    EXPECT_EQ(TaskBatchText(5000, 0), "5,000 recipients (manual start)");
    EXPECT_EQ(TaskBatchText(50, std::nullopt), "50 recipients every minute") << "an unreadable frequency counts as 1";
    EXPECT_EQ(TaskSuccessRateText(120, 0), "100%");
    EXPECT_EQ(TaskSuccessRateText(60, 20), "75% (60 of 80)");
    EXPECT_EQ(TaskSuccessRateText(0, 20), "");
    EXPECT_EQ(TaskProgressText(5, 10), "50% (5 of 10)");
    EXPECT_EQ(TaskProgressText(9999, 10000), "99% (9,999 of 10,000)") << "an unfinished task never shows 100";
    EXPECT_EQ(TaskProgressText(std::nullopt, 10), "");
    // A task whose every message was refused is no success.
    EXPECT_EQ(TaskProgressText(2, 2, 2), "100% (2 of 2, 2 failed)");
    EXPECT_EQ(TaskProgressText(14, 20, 4), "70% (14 of 20, 4 failed)");
    EXPECT_EQ(TaskStatusImageIndex(9, false), 218);
    EXPECT_EQ(TaskStatusImageIndex(9, true), 177);
    EXPECT_EQ(TaskStatusImageIndex(3, false), -1);
}

TEST_F(TaskDisplay, NextSendShowsOverdueOnlyForAnUnfinishedTaskWithoutRestriction)
{
    TaskRow row{.Status = 1, .NextSend = NextSendMoment(NextSendMarker::DueAtOnce)};
    EXPECT_EQ(TaskNextSendText(TestSendingHost::Use(), row), "Overdue");
    row.Status = 5;
    EXPECT_EQ(TaskNextSendText(TestSendingHost::Use(), row), "");
    row.Status = 0;
    row.NextSend = NextSendMoment(NextSendMarker::HeldInOutbox);
    EXPECT_EQ(TaskNextSendText(TestSendingHost::Use(), row), "") << "a marker below 100 is no moment";
    row.NextSend = kTestTime.AddDays(2);
    EXPECT_FALSE(TaskNextSendText(TestSendingHost::Use(), row).isEmpty());
    EXPECT_NE(TaskNextSendText(TestSendingHost::Use(), row), "Overdue");
    row.NextSend = NextSendMoment(NextSendMarker::DueAtOnce);
    PauseAllSending(TestSendingHost::Use(), 30);
    EXPECT_NE(TaskNextSendText(TestSendingHost::Use(), row), "Overdue") << "the end of the pause shows instead";
}

TEST_F(TaskDisplay, TheListsFilterByTypeStatusAndDueTime)
{
    const int outbox = AddTask({});
    const int completed = AddTask({.Status = 5});
    const int archived = AddTask({.Status = 13});
    const int automatedDue = AddTask({.MessageType = 3, .NextSend = kTestTime.AddDays(-1)});
    const int automatedLater = AddTask({.MessageType = 3, .NextSend = kTestTime.AddDays(1)});
    const int automatedDone = AddTask({.Status = 5, .MessageType = 3, .NextSend = kTestTime.AddDays(-1)});

    EXPECT_EQ(Listed(TaskList::Outbox), (QList<int>{outbox, automatedDue}));
    EXPECT_EQ(Listed(TaskList::Completed), (QList<int>{completed, automatedDone}));
    EXPECT_EQ(Listed(TaskList::Automated), (QList<int>{automatedDue, automatedLater, automatedDone}));
    EXPECT_EQ(Listed(TaskList::Archived), (QList<int>{archived}));
    EXPECT_EQ(TaskListCountText(8, 1, "Next delivery at 11:00"),
              "1 sending task awaiting delivery (Next delivery at 11:00)");
    EXPECT_EQ(TaskListCountText(11, 1200, {}), "1,200 archived tasks");
}

TEST_F(TaskDisplay, ThePropertyListGivesCaptionsValuesAndTheHiddenCreationDate)
{
    const int task = AddTask({.Total = 80, .Sent = 80, .Success = 60, .Failure = 20, .Name = "Spring"});
    QStringList captions;
    FillSendTaskPropertyList(TestSendingHost::Use(), {.TaskIndex = -999, .Full = true}, {}, &captions);
    EXPECT_EQ(captions.size(), 25);
    EXPECT_EQ(captions.first(), "Subject");

    QStringList values;
    QMap<int, QString> rows;
    FillSendTaskPropertyList(
        TestSendingHost::Use(), {.TaskIndex = task, .WithCounts = true},
        [&](int row, const QString& text) { rows[row] = text; }, &values);
    EXPECT_EQ(values.size(), 20) << "rows 20 to 24 only with the full flag";
    EXPECT_TRUE(rows.contains(kTaskCreationDateRow)) << "the hidden row reaches the callback";
    EXPECT_EQ(rows[4], "ALL GROUPS (80)");
    EXPECT_EQ(rows[11], "80 of 80");
    EXPECT_EQ(rows[12], "100%  (80 of 80)");
    EXPECT_EQ(rows[19], "75%  (Successfully Sent: 60, Failed: 20)");

    EXPECT_THROW(FillSendTaskPropertyList(TestSendingHost::Use(), {.TaskIndex = 999}, {}), EError);
}

TEST_F(TaskDisplay, ThePieHasOnlyPositiveSlicesAndMarksCountsThatAreNotUpToDate)
{
    const QList<ChartSlice> pie = FillTaskProgressPie(
        {.Total = 100, .Success = 60, .Failure = 10, .Bounced = 5, .Responses = 0, .ReturnedKnown = false});
    QStringList labels;
    for (const ChartSlice& slice : pie)
        labels << slice.Label;
    EXPECT_EQ(labels, (QStringList{"Pending", "Sent", "Failed", "Returned *"}));
    EXPECT_EQ(pie[1].Value, 55);
    EXPECT_EQ(FillTaskProgressPie({}).size(), 1) << "an empty task shows one grey pending slice";
    EXPECT_EQ(FillTaskProgressPie({}).first().Red, 128);
    EXPECT_EQ(FillTaskProgressBar({.Total = 10, .Success = 4, .Responses = 2}).size(), 4);
}

TEST_F(TaskDisplay, CommandStatesFollowTheSelectionTheStatusAndTheList)
{
    const struct {
        TaskCommandInput Input;
        bool SendNow, SendToAllShown, Restart, Pause, Archive, Unarchive;
    } cases[] = {
        {{.Mode = 8, .Selected = 1, .Row = {.Status = 1, .SendCountPerBatch = 50, .RecipientSent = 3}},
         true,
         true,
         true,
         true,
         true,
         false},
        {{.Mode = 9, .Selected = 1, .Row = {.Status = 5, .RecipientSent = 10}}, false, false, true, false, true, false},
        {{.Mode = 11, .Selected = 1, .Row = {.Status = 13, .RecipientSent = 10}},
         false,
         false,
         false,
         false,
         false,
         true},
        {{.Mode = 8, .Selected = 3}, true, true, true, true, true, false},
        {{.Mode = 10, .Selected = 3}, true, false, true, false, true, false},
        {{.Mode = 8, .Selected = 0}, false, true, false, false, true, false},
    };
    for (const auto& c : cases) {
        const TaskCommandStates s = ComputeTaskCommandStates(c.Input);
        const QString what = QString("mode %1, %2 selected").arg(c.Input.Mode).arg(c.Input.Selected);
        EXPECT_EQ(s.SendNow.Enabled, c.SendNow) << what.toStdString();
        EXPECT_EQ(s.SendToAll.Visible, c.SendToAllShown) << what.toStdString();
        EXPECT_EQ(s.Restart.Enabled, c.Restart) << what.toStdString();
        EXPECT_EQ(s.Pause.Enabled, c.Pause) << what.toStdString();
        EXPECT_EQ(s.Archive.Visible, c.Archive) << what.toStdString();
        EXPECT_EQ(s.Unarchive.Visible, c.Unarchive) << what.toStdString();
        EXPECT_EQ(s.Delete.Enabled, c.Input.Selected > 0) << what.toStdString();
    }
    EXPECT_FALSE(ComputeTaskCommandStates({.Mode = 8, .Selected = 1, .RowWaiting = false}).EditSchedule.Visible);
    EXPECT_TRUE(ComputeTaskCommandStates({.Mode = 8, .Selected = 1, .RowWaiting = true}).EditSchedule.Visible);
    // A task of a kind that no window edits offers neither its message nor its schedule.
    const TaskCommandStates unedited =
        ComputeTaskCommandStates({.Mode = 8, .Selected = 1, .RowWaiting = true, .RowEditable = false});
    EXPECT_FALSE(unedited.EditMessage.Visible);
    EXPECT_FALSE(unedited.EditSchedule.Visible);
    EXPECT_TRUE(unedited.Properties.Enabled);
    EXPECT_FALSE(ComputeTaskCommandStates({.Mode = 10, .Selected = 1, .LimitsApply = true}).SendWithoutLimits.Visible);
    EXPECT_TRUE(ComputeTaskCommandStates({.Mode = 8, .Selected = 1, .LimitsApply = true}).SendWithoutLimits.Visible);
}

}  // namespace
