#include "foundation/ini_file.h"
#include "foundation/ini_values.h"
#include "incoming/automatic_task_list.h"
#include "requests/delayed_messages.h"
#include "tests/requests/automated_message_fixture.h"

namespace {

class TaskList : public AutomatedMessageTest {
protected:
    QString tasks = Path("Tasks.ddt");
};

QStringList Sections(const QList<TaskListItem>& items)
{
    QStringList sections;
    for (const TaskListItem& item : items)
        sections << item.Section;
    return sections;
}

}  // namespace

TEST_F(TaskList, ANewTaskTakesTheFirstFreeNumberFromTheCountOn)
{
    const struct {
        const char* prefix;
        QStringList sections;
        const char* name;
    } cases[] = {
        {"", {"Task_1", "Task_2", "Task_4"}, "Task_5"},
        {"", {}, "Task_1"},
        {"", {"Task_1", "task_3"}, "Task_4"},
        {"", {"Task_7", "Other"}, "Task_3"},
        {"News_Delayed", {"News_Delayed_1"}, "News_Delayed_2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NewTaskName(c.prefix, c.sections), c.name) << c.sections.join(',').toStdString();
}

TEST_F(TaskList, DelayedMessagesAreListedByTheirDelayAndRulesByTheirNames)
{
    WriteFile(tasks, "[Global_Settings]\nName=News\n"
                     "[News_Delayed_1]\nDisplayName=Week\nDelayHours=168\nActive=True\n"
                     "[News_Delayed_2]\nDisplayName=Hour\nDelayHours=1\nDisplayImage=52\n"
                     "[News_Delayed_3]\nDisplayName=Odd\nDelayHours=soon\nActive=yes\n"
                     "[News_Delayed_4]\nDelayHours=48\n");
    const QList<TaskListItem> delayed = ReadTaskList(tasks, TaskListMode::DelayedWelcome);
    EXPECT_EQ(Sections(delayed), (QStringList{"News_Delayed_3", "News_Delayed_2", "News_Delayed_4", "News_Delayed_1"}));
    EXPECT_EQ(delayed[1].DisplayImage, 52);
    EXPECT_EQ(delayed[2].DisplayName, "News_Delayed_4") << "a task without a name shows its section";
    EXPECT_TRUE(delayed[3].Active);
    EXPECT_FALSE(delayed[1].Active);

    const QList<TaskListItem> byName = ReadTaskList(tasks, TaskListMode::ResponderRules);
    EXPECT_EQ(Sections(byName), (QStringList{"News_Delayed_2", "News_Delayed_4", "News_Delayed_3", "News_Delayed_1"}));
    EXPECT_TRUE(ReadTaskList(Path("missing.ddt"), TaskListMode::FolderTasks).isEmpty());
}

TEST_F(TaskList, TheActiveFlagsGoOnlyIntoSectionsThatStillExist)
{
    WriteFile(tasks, "[Task_1]\nDisplayName=One\n[Task_2]\nDisplayName=Two\nActive=True\n");
    ASSERT_TRUE(DeleteTask(tasks, "Task_2"));
    ASSERT_TRUE(RenameTask(tasks, "Task_1", "First"));
    ASSERT_TRUE(WriteActiveFlags(tasks, {{.Section = "Task_1", .Active = true}, {.Section = "Task_2"}}));
    const IniFile file(tasks);
    EXPECT_EQ(file.ReadSections(), QStringList{"Task_1"});
    EXPECT_EQ(file.ReadString("Task_1", "DisplayName"), "First");
    EXPECT_EQ(file.ReadString("Task_1", "Active"), "True");
}

TEST_F(TaskList, AStopFieldWithoutAValueIsRefusedAndAGroupMustExist)
{
    NewGroup("Customers");
    StopConditionChoice stop{.FieldTicked = true, .Field = "Colour", .Value = " ", .ActivityTicked = true};
    prompts.Expect("You have not specified a value to check in the Colour field.");
    EXPECT_FALSE(SaveStopConditions(tasks, "News", stop));
    EXPECT_FALSE(QFileInfo::exists(tasks));

    stop = {.GroupTicked = true, .Group = "Customers", .FieldTicked = true, .Field = "Colour", .Value = "Red"};
    ASSERT_TRUE(SaveStopConditions(tasks, "News", stop));
    const DelayedScheduleSettings saved = ReadDelayedMessageTask(tasks, {}, true).Settings;
    EXPECT_EQ(saved.StopGroup, "Customers");
    EXPECT_EQ(JoinFieldCondition(saved.StopField, saved.StopValue), "Colour=Red");
    EXPECT_EQ(saved.StopDays, 0) << "the activity box is not ticked";
    // The list shows them again; a field that the list does not offer leaves its box unticked.
    EXPECT_TRUE(StopConditionsOfSchedule(tasks, {"City", "Colour"}, true).FieldTicked);
    EXPECT_FALSE(StopConditionsOfSchedule(tasks, {"City"}, true).FieldTicked);
}

TEST_F(TaskList, SendingARuleSkipsBlankEntriesAndStopsWhenCancelled)
{
    const QString response = WriteMessage(GetResponderFolder(true) + "Prices.qvn", "Our prices", "Hello");
    const QString later = WriteMessage(GetResponderFolder(true) + "Later.qvn", "Still interested?", "Hello");
    WriteFile(ScheduleFileOf(response),
              QString("[Prices_Delayed_1]\nMessageFile=%1\nDelayHours=48\nActive=True\n").arg(later).toUtf8());
    const TAutoResponderRule rule{.DisplayName = "Prices",
                                  .RuleSubjectText = "prices",
                                  .Group = "Customers",
                                  .MessageFile = response,
                                  .CcAddress = MakeSmtpAddress("office@example.org")};

    // Each step shows, and the user cancels while the address of step cancelAt is shown.
    int cancelAt = 0;
    progress.OnUpdate = [this, &cancelAt] {
        clock.Advance(std::chrono::milliseconds(1100));
        if (progress.Messages.size() == cancelAt)
            SetProcessingCancelled(true);
    };
    EXPECT_EQ(SendRuleToAddresses(rule, {"Ann Lee <ann@example.org>", "", "  ", "bob@example.org"}), 2);
    const QList<QueuedTask> queued = Tasks();
    ASSERT_EQ(queued.size(), 4);
    EXPECT_EQ(queued[0].Name, "Automatic Response to Ann Lee <ann@example.org>");
    EXPECT_EQ(queued[0].Cc, "office@example.org");
    EXPECT_EQ(queued[1].Subject, "Still interested?");
    EXPECT_EQ(queued[1].NextSend, kTestTime.AddDays(2) + std::chrono::milliseconds(1100));
    EXPECT_TRUE(queued[3].To.contains("bob@example.org"));
    EXPECT_EQ(progress.Messages.size(), 2);
    EXPECT_EQ(dm.DBQV.QueryValue(R"(SELECT count(*) FROM "qvn_main")").AsInt(), 0) << "nobody joins the rule's group";

    // Cancelled while the second address is shown: only the first gets the message.
    cancelAt = 4;
    EXPECT_EQ(SendRuleToAddresses(rule, {"cy@example.org", "", "dee@example.org", "eve@example.org"}), 1);
    EXPECT_EQ(Tasks().size(), 6);
}

TEST_F(TaskList, AWebFormRuleCannotBeSentToAddresses)
{
    const QString rules = Path("RespondingRules.ddt");
    WriteFile(rules, "[Task_1]\nDisplayName=Form\nMessageFile=x.qvn\nRuleSubjectText=form\nWebFormEmail=True\n");
    prompts.Expect("is only for web form messages");
    EXPECT_FALSE(LoadRuleForSending(rules, "Task_1"));
    WriteFile(rules, "[Task_1]\nDisplayName=Prices\nMessageFile=x.qvn\nRuleSubjectText=prices\n");
    ASSERT_TRUE(LoadRuleForSending(rules, "Task_1"));
    EXPECT_EQ(LoadRuleForSending(rules, "Task_1")->DisplayName, "Prices");
}
