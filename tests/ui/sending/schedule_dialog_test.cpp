/*
 * Checks that the schedule dialog shows a stored send task in its controls, writes the choices
 * back to the task table, and remembers the choices for a new task. Every test but the last
 * appends a task, which becomes the current record, and calls EditSchedule, whose script works in
 * the dialog while the call waits. The row is then read back through the same table. The last test
 * builds the dialog directly, without a task.
 */
#include "app/program_settings.h"
#include "database/tables.h"
#include "foundation/ini_file.h"
#include "foundation/settings_folder.h"
#include "sending/send_tasks.h"
#include "tests/support/list_test.h"
#include "tests/ui/support/window_driver.h"
#include "ui/sending/schedule_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSpinBox>

namespace {

class ScheduleDialogTest : public ListTest {
protected:
    // A reference to the table that the dialog works on, so both share the current record: the
    // task appended last is the one that opens.
    Table& tasks = dm.tblSendTasks;

    // Frequency is the pause between batches in minutes; 0 is also what sending each batch by hand
    // stores. Name, batch size and recipients per message are fixed, so tests can check that they
    // survive an edit.
    void AddTask(TaskStatus status, int frequency = 0, bool personalized = false)
    {
        tasks.Append();
        tasks.Set(SendTask::TaskName, "Spring news");
        tasks.Set(SendTask::Status, static_cast<int>(status));
        tasks.Set(SendTask::NextSend, NextSendMoment(NextSendMarker::DueAtOnce));
        tasks.Set(SendTask::Frequency, frequency);
        tasks.Set(SendTask::SendCountPerBatch, 500);
        tasks.Set(SendTask::SendRecipPerMessage, 1);
        tasks.Set(SendTask::IsPersonalized, personalized);
        tasks.Post();
    }

    /// Opens the dialog on the current task, lets the script work in it and gives whether it was saved.
    bool EditSchedule(const std::function<void(WindowDriver&)>& script)
    {
        // Registered first, because the call below returns only once the script has closed the
        // dialog.
        ExpectedDialog dialog([&](WindowDriver& window) { script(window); });
        return ShowScheduleDialogForCurrentTask(nullptr);
    }
};

TEST_F(ScheduleDialogTest, APausedScheduleIsStoredAndShownAgain)
{
    AddTask(TaskStatus::New);
    EXPECT_TRUE(EditSchedule([](WindowDriver& window) {
        EXPECT_TRUE(window.Find<QGroupBox>("pnlBatchSending").isVisible()) << "the task sends in batches";
        EXPECT_TRUE(window.Find<QGroupBox>("pnlEditOptions").isVisible());
        EXPECT_FALSE(window.Find<QWidget>("pnlCreateOptions").isVisible());
        // Starting by hand is stored as the Paused status with the HeldInOutbox marker as next
        // moment, and sending by hand as a frequency of 0.
        window.Click("rdbStartManual");
        window.Click("rdbSendManual");
        SaveScreenshot(window.Window(),
                       qEnvironmentVariable("QUORVANE_SCREENSHOTS", QDir::tempPath()) + "/schedule-dialog-edit.png");
        window.Accept();
    }));
    EXPECT_EQ(tasks.Get(SendTask::Status), static_cast<int>(TaskStatus::Paused));
    EXPECT_EQ(tasks.Get(SendTask::NextSend), NextSendMoment(NextSendMarker::HeldInOutbox));
    EXPECT_EQ(tasks.Get(SendTask::Frequency), 0);
    EXPECT_EQ(tasks.Get(SendTask::SendCountPerBatch), 500);
    EXPECT_EQ(tasks.Get(SendTask::TaskName), "Spring news");

    // This opening reads the row just saved, so the choices have made the whole round trip.
    // Cancelling makes EditSchedule return false.
    EXPECT_FALSE(EditSchedule([](WindowDriver& window) {
        EXPECT_TRUE(window.Find<QRadioButton>("rdbStartManual").isChecked());
        EXPECT_TRUE(window.Find<QRadioButton>("rdbSendManual").isChecked());
        window.Cancel();
    }));
}

TEST_F(ScheduleDialogTest, ThePauseBetweenBatchesIsShownInTheLargestWholeUnit)
{
    // 90 is no whole number of hours and stays in minutes, 120 / 60 gives 2 hours, and 2880 / 1440
    // gives 2 days although it is also 48 whole hours.
    const struct {
        int minutes;
        int shown;
        const char* unit;
    } cases[] = {{90, 90, "minutes"}, {120, 2, "hours"}, {2880, 2, "days"}};
    for (const auto& [minutes, shown, unit] : cases) {
        SCOPED_TRACE(minutes);
        AddTask(TaskStatus::New, minutes);
        // The init captures give the lambda variables of its own, since structured bindings cannot
        // be captured under every language standard and compiler.
        EXPECT_TRUE(EditSchedule([&, shown = shown, unit = unit](WindowDriver& window) {
            EXPECT_EQ(window.Find<QSpinBox>("spnSendDelay").value(), shown);
            EXPECT_EQ(window.Find<QComboBox>("cmbSendDelay").currentText(), unit);
            EXPECT_TRUE(window.Find<QRadioButton>("rdbSendDelay").isChecked());
            window.Accept();
        }));
        EXPECT_EQ(tasks.Get(SendTask::Frequency), minutes) << "saved back unchanged";
    }
}

TEST_F(ScheduleDialogTest, CompletedAndArchivedTasksAreLeftAloneWithTheReason)
{
    const struct {
        TaskStatus status;
        const char* reason;
    } cases[] = {{TaskStatus::Completed, "already been completed"}, {TaskStatus::Archived, "has been archived"}};
    for (const auto& [status, reason] : cases) {
        AddTask(status);
        prompts.Expect(reason);
        // The true result says only that the dialog was accepted. The refusal shows in the
        // expected prompt and in the name and status, which stay as they were.
        EXPECT_TRUE(EditSchedule([](WindowDriver& window) {
            window.Type("edtName", "Renamed");
            window.Accept();
        }));
        EXPECT_EQ(tasks.Get(SendTask::TaskName), "Spring news");
        EXPECT_EQ(tasks.Get(SendTask::Status), static_cast<int>(status));
    }
}

TEST_F(ScheduleDialogTest, APersonalizedTaskKeepsOneRecipientPerMessage)
{
    AddTask(TaskStatus::New, 60, true);
    prompts.Expect("Your message contains personalization fields");
    prompts.Allow("have not specified a To address", Answer::No);
    EXPECT_TRUE(EditSchedule([](WindowDriver& window) {
        auto& perMessage = window.Find<QSpinBox>("spnRecipPerMessage");
        perMessage.setValue(20);
        EXPECT_TRUE(window.Find<QComboBox>("cmbToAddress").isEnabled());
        // A personalized message can address one recipient only, so with 20 the first OK is
        // refused: the count falls to 1, the To address is disabled and the dialog stays open. The
        // second OK then saves.
        window.Click("btnOK");
        EXPECT_TRUE(window.Window().isVisible()) << "refused, the dialog stays";
        EXPECT_EQ(perMessage.value(), 1);
        EXPECT_FALSE(window.Find<QComboBox>("cmbToAddress").isEnabled());
        window.Click("btnOK");
    }));
    EXPECT_EQ(tasks.Get(SendTask::SendRecipPerMessage), 1);
}

TEST_F(ScheduleDialogTest, ANewDisplayedToAddressIsKeptAlsoWhenTheCountStays)
{
    AddTask(TaskStatus::New);
    // AddTask stores one recipient per message, and the To address can be chosen only with more
    // than one, so the posted row is edited to 5 first.
    tasks.Edit();
    tasks.Set(SendTask::SendRecipPerMessage, 5);
    tasks.Post();
    EXPECT_TRUE(EditSchedule([](WindowDriver& window) {
        auto& to = window.Find<QComboBox>("cmbToAddress");
        ASSERT_TRUE(to.isEnabled());
        to.insertItem(0, "Readers <readers@example.org>");
        to.setCurrentIndex(0);
        // The count is still 5 here, so the address is the only change that has to be noticed and
        // saved.
        window.Accept();
    }));
    EXPECT_EQ(tasks.Get(SendTask::SendRecipPerMessage), 5);
    EXPECT_EQ(tasks.Get(SendTask::SendCustomToRecip), "Readers <readers@example.org>");
}

TEST_F(ScheduleDialogTest, ANewTaskRemembersTheChoicesAndBuildsLaterOnlyWhenNotStartingNow)
{
    {
        // The block destroys this dialog before the second one is built, so the second can only
        // show what was stored.
        TdlgSendScheduled dialog;
        WindowDriver window(dialog);
        EXPECT_TRUE(window.Find<QWidget>("pnlCreateOptions").isVisible());
        EXPECT_FALSE(window.Find<QGroupBox>("pnlEditOptions").isVisible());
        EXPECT_TRUE(window.Find<QRadioButton>("rdbStartNow").isChecked());
        window.Tick("chkBuildRecipListWhenSend");
        // The answer is yes only when three things hold: the box is ticked, the task does not
        // start now, and the option is enabled. Each is changed in turn.
        EXPECT_FALSE(dialog.BuildListWhenSending()) << "a task that starts now builds its list now";
        window.Click("rdbStartManual");
        EXPECT_TRUE(dialog.BuildListWhenSending());
        dialog.SetBuildListOptionEnabled(false);
        EXPECT_FALSE(dialog.BuildListWhenSending());
        window.Find<QSpinBox>("spnSendCount").setValue(250);
        SaveScreenshot(dialog,
                       qEnvironmentVariable("QUORVANE_SCREENSHOTS", QDir::tempPath()) + "/schedule-dialog-new.png");
        window.Cancel();
    }
    // The choices are remembered even though the dialog was cancelled: "2" stands for the manual
    // start, and the count of 250 comes back below.
    EXPECT_EQ(IniFile(GetSettingsIniFileName()).ReadString("Scheduled_Sending_Defaults", "WhenStart"), "2");

    TdlgSendScheduled again;
    WindowDriver window(again);
    EXPECT_TRUE(window.Find<QRadioButton>("rdbStartManual").isChecked());
    EXPECT_EQ(window.Find<QSpinBox>("spnSendCount").value(), 250);
}

}  // namespace
