/*
 * Checks how a follow-up message's schedule gets from the editor's choices into an INI file and
 * back. Each test writes a task or the schedule settings into one .skd file, then reads it with a
 * fresh IniFile or through the program's own reader. The helpers for interval text, send time and
 * field conditions are checked by themselves from tables of cases. Later steps reuse the same
 * schedule file under new section names, so earlier tasks stay in it.
 */
#include "compose/message_files.h"
#include "foundation/ini_file.h"
#include "foundation/ini_values.h"
#include "requests/delayed_messages.h"
#include "tests/support/program_test.h"

#include <QFileInfo>

namespace {

class DelayedMessages : public ProgramTest {
protected:
    QString schedule = Path("Welcome.skd");

    // Writes a message with fixed bodies, so only the name and subject differ between tests, and
    // returns its full path. The check is an EXPECT because an ASSERT cannot be used in a function
    // that returns a value.
    QString Message(const QString& name, const QString& subject)
    {
        const QString file = Path(name);
        EXPECT_TRUE(SaveQVNMessageFile(file, subject, "Body", "Body", false));
        return file;
    }
};

}  // namespace

TEST_F(DelayedMessages, TheEditorsNumbersAreStoredInHoursAndDaysAndComeBackInTheirUnits)
{
    const QString file = Message("Later.qvn", "See you soon");
    // The stored units are hours for the delay and days for the resend: 3 weeks is 3 * 7 * 24 =
    // 504 hours, and 2 months count as 2 * 30 = 60 days. The picture follows the resend, 149 with
    // one and 52 without. The last case leaves DelayType at its default, which is days, and sets a
    // ResendNumber without Resend, so 0 days are stored.
    const struct {
        DelayedMessageChoice choice;
        int hours;
        int days;
        int picture;
        const char* name;
    } cases[] = {
        {{.DelayNumber = 3, .DelayType = DelayUnit::Weeks}, 504, 0, 52, "After 3 weeks send: See you soon"},
        {{.DelayNumber = 1,
          .DelayType = DelayUnit::Days,
          .Resend = true,
          .ResendNumber = 2,
          .ResendType = ResendUnit::Months},
         24,
         60,
         149,
         "After 1 day send: See you soon"},
        {{.DelayNumber = 5,
          .DelayType = DelayUnit::Hours,
          .Resend = true,
          .ResendNumber = 3,
          .ResendType = ResendUnit::Weeks},
         5,
         21,
         149,
         "After 5 hours send: See you soon"},
        {{.DelayNumber = 2, .ResendNumber = 4}, 48, 0, 52, "After 2 days send: See you soon"},
    };
    for (const auto& c : cases) {
        DelayedMessageChoice choice = c.choice;
        choice.MessageFile = file;
        ASSERT_TRUE(WriteDelayedMessageTask(schedule, "Task_1", choice));
        const IniFile stored(schedule);
        EXPECT_EQ(IniReadInt(stored, "Task_1", "DelayHours", 0), c.hours) << c.name;
        // The default of -1 tells a stored 0 from a missing key: a task without resend must still
        // write ResendDays.
        EXPECT_EQ(IniReadInt(stored, "Task_1", "ResendDays", -1), c.days) << c.name;
        EXPECT_EQ(IniReadInt(stored, "Task_1", "DisplayImage", 0), c.picture) << c.name;
        EXPECT_EQ(stored.ReadString("Task_1", "DisplayName"), c.name);
        EXPECT_FALSE(stored.ValueExists("Task_1", "Active")) << "only the task list writes it";

        // Reads the task back through the program's own reader, so hours and days must return to
        // the unit chosen: 504 hours with the type Weeks gives 3 again.
        const DelayedMessageChoice loaded = ChoiceOfTask(ReadDelayedMessageTask(schedule, "Task_1", true).Task);
        EXPECT_EQ(loaded.DelayNumber, choice.DelayNumber) << c.name;
        EXPECT_EQ(loaded.DelayType, choice.DelayType) << c.name;
        EXPECT_EQ(loaded.Resend, choice.Resend) << c.name;
        // Without Resend the stored days are 0, so a number such as the last case's 4 is lost and
        // cannot be compared.
        if (choice.Resend) {
            EXPECT_EQ(loaded.ResendNumber, choice.ResendNumber) << c.name;
        }
    }

    // Hours that make no whole day load as the whole days, and are saved back as those.
    WriteFile(schedule, QString("[Task_2]\nMessageFile=%1\nDelayHours=30\nDelayType=1\n").arg(file).toUtf8());
    // DelayType=1 is days here, and 30 / 24 gives 1 whole day. The 6 hours left over are dropped
    // on loading, so saving the task unchanged turns 30 into 24.
    const DelayedMessageChoice thirty = ChoiceOfTask(ReadDelayedMessageTask(schedule, "Task_2", true).Task);
    EXPECT_EQ(thirty.DelayNumber, 1);
    ASSERT_TRUE(WriteDelayedMessageTask(schedule, "Task_2", thirty));
    EXPECT_EQ(IniReadInt(IniFile(schedule), "Task_2", "DelayHours", 0), 24);

    // A long subject is cut, and a message without one is named by its file.
    const QString longer = Message("Long.qvn", QString(80, 'x'));
    ASSERT_TRUE(WriteDelayedMessageTask(schedule, "Task_3", {.MessageFile = longer}));
    // Of the 80 characters 39 are kept and three dots added. The cut applies to the subject alone,
    // not to the words before it. The choice names no delay, so this also shows the default of 1
    // day.
    EXPECT_EQ(IniFile(schedule).ReadString("Task_3", "DisplayName"), "After 1 day send: " + QString(39, 'x') + "...");
    const QString bare = Message("Bare.qvn", "");
    ASSERT_TRUE(WriteDelayedMessageTask(schedule, "Task_4", {.MessageFile = bare}));
    EXPECT_EQ(IniFile(schedule).ReadString("Task_4", "DisplayName"), "After 1 day send: Bare.qvn");
}

TEST_F(DelayedMessages, TheSendDialogsIntervalAndTime)
{
    // A count of one drops the number, so 30 days in months is "month" and 60 days is 60 / 30 = "2
    // months". Zero days gives "7 days" whatever the unit.
    const struct {
        int days;
        ResendUnit unit;
        const char* text;
    } cases[] = {
        {60, ResendUnit::Months, "2 months"}, {30, ResendUnit::Months, "month"}, {7, ResendUnit::Weeks, "week"},
        {21, ResendUnit::Weeks, "3 weeks"},   {1, ResendUnit::Days, "day"},      {10, ResendUnit::Days, "10 days"},
        {0, ResendUnit::Months, "7 days"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResendIntervalText(c.days, c.unit), c.text) << c.days;

    EXPECT_EQ(DelayedSendTime(true, 3, DelayUnit::Weeks), kTestTime) << "now, whatever the delay";
    // The delay counts from the test clock: 3 weeks is 21 days later, at the same time of day.
    EXPECT_EQ(DelayedSendTime(false, 3, DelayUnit::Weeks), kTestTime.AddDays(21));
    EXPECT_EQ(DelayedSendTime(false, 5, DelayUnit::Hours), kTestTime + std::chrono::hours(5));
}

// A condition needs both halves. Joining with either one empty gives an empty text, so half a
// condition never reaches the schedule.
TEST_F(DelayedMessages, TheFieldConditionJoinsAndSplitsAtTheFirstEquals)
{
    EXPECT_EQ(JoinFieldCondition("Colour", "Red"), "Colour=Red");
    EXPECT_EQ(JoinFieldCondition("Colour", ""), "");
    EXPECT_EQ(JoinFieldCondition("", "Red"), "");
    // Only the first equals sign divides, so "Sum=1=1" keeps "1=1" as its value. If the field, the
    // value or the sign is missing, both halves come back empty, not just the missing one.
    const struct {
        const char* text;
        const char* field;
        const char* value;
    } cases[] = {
        {"Colour=Red", "Colour", "Red"},
        {"Sum=1=1", "Sum", "1=1"},
        {"Colour=", "", ""},
        {"=Red", "", ""},
        {"Colour", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const StopFieldCondition split = SplitFieldCondition(c.text);
        EXPECT_EQ(split.Field, c.field) << c.text;
        EXPECT_EQ(split.Value, c.value) << c.text;
    }
}

TEST_F(DelayedMessages, StopConditionsAreWrittenTrimmedAndReadBack)
{
    ASSERT_TRUE(WriteDelayedScheduleSettings(
        schedule,
        {.Name = " News ", .StopGroup = " Left ", .StopField = "Colour", .StopValue = " Red", .StopDays = 3}));
    // No section is named, since only the schedule's own settings matter here. No task was written
    // either, so the reading is not active.
    const DelayedMessageReading reading = ReadDelayedMessageTask(schedule, {}, true);
    EXPECT_FALSE(reading.Active);
    EXPECT_EQ(reading.Settings.Name, "News");
    EXPECT_EQ(reading.Settings.StopGroup, "Left");
    EXPECT_EQ(reading.Settings.StopValue, "Red");
    EXPECT_EQ(reading.Settings.StopDays, 3);

    // The file cannot be replaced: the message, and false.
    const QString blocked = Path("blocked");
    // A file below the name makes "blocked" a directory, which a settings file cannot replace.
    WriteFile(blocked + "/x", "");
    prompts.Expect("An error was encountered saving your delayed message settings.");
    EXPECT_FALSE(WriteDelayedScheduleSettings(blocked, {.Name = "News"}));
}

TEST_F(DelayedMessages, ACloneGetsItsOwnCopyOfTheMessageFile)
{
    const QString original = Message("Welcome_Delayed_1.qvn", "First follow-up");
    // The first task is stored as 336 hours with type 2, weeks: 336 / 168 = 2, the number the
    // clone must show. The second names a message file that is never created.
    WriteFile(schedule, QString("[Welcome_Delayed_1]\nMessageFile=%1\nDelayHours=336\nDelayType=2\nResendDays=0\n"
                                "Active=True\n[Welcome_Delayed_2]\nMessageFile=%2\nActive=True\n")
                            .arg(original, Path("gone.qvn"))
                            .toUtf8());

    const QString fresh = Path("Welcome_Delayed_3.qvn");
    // The new section is not in the schedule yet. The settings come from SourceSection, while the
    // message is copied to FreshMessageFile, so editing the clone leaves the original's text
    // alone.
    const DelayedMessageChoice clone = LoadDelayedMessageForEdit({.ScheduleFile = schedule,
                                                                  .Section = "Welcome_Delayed_3",
                                                                  .IsNew = true,
                                                                  .SourceSection = "Welcome_Delayed_1",
                                                                  .FreshMessageFile = fresh});
    EXPECT_EQ(clone.MessageFile, fresh);
    EXPECT_EQ(clone.DelayNumber, 2);
    EXPECT_EQ(clone.DelayType, DelayUnit::Weeks);
    EXPECT_EQ(ReadFile(fresh), ReadFile(original));

    // The original keeps its own file; a task whose file is gone is offered the fresh name.
    EXPECT_EQ(LoadDelayedMessageForEdit(
                  {.ScheduleFile = schedule, .Section = "Welcome_Delayed_1", .FreshMessageFile = Path("unused.qvn")})
                  .MessageFile,
              original);
    EXPECT_EQ(LoadDelayedMessageForEdit(
                  {.ScheduleFile = schedule, .Section = "Welcome_Delayed_2", .FreshMessageFile = Path("unused.qvn")})
                  .MessageFile,
              Path("unused.qvn"));
}
