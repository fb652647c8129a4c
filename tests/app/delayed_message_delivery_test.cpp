/*
 * Follows one delayed message for four members from its schedule file to the SMTP server. The
 * message and the schedule are written first, then the stop conditions are saved into the
 * schedule, and SendDelayedMessageToAddresses queues one task for each address. Moving the clock
 * and calling SendAutomatedMessages again stands for the passing of time. Three members each meet
 * a different stop condition, so a single message goes out.
 */
#include "app/automated_sending.h"
#include "compose/message_files.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/settings_folder.h"
#include "incoming/automatic_task_list.h"
#include "members/custom_fields.h"
#include "members/group_editing.h"
#include "members/group_message_files.h"
#include "members/history_codes.h"
#include "requests/automated_messages.h"
#include "requests/delayed_messages.h"
#include "tests/app/timers_fixture.h"
#include "tests/support/request_member_host.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {

class DelayedMessageDelivery : public TimersTest {
protected:
    DelayedMessageDelivery()
    {
        UseRequestMemberHost();
        Instance<TSendingSettings>().ShowSendingErrors = false;
        Instance<TDebugSettings>().CheckForInternetConnection = false;
    }

    QStringList Recipients() const
    {
        QStringList recipients;
        for (const QString& envelope : servers->Envelopes())
            recipients << envelope.section(' ', 1);
        return recipients;
    }
};

}  // namespace

TEST_F(DelayedMessageDelivery, AFollowUpGoesOutAtItsDelayUnlessAStopConditionHoldsItBack)
{
    StartServers({.Smtp = true});
    // The queueing call below names no profile, so the one for automated messages is set here.
    Instance<TSendingProfiles>().SetRoleProfileID(SendingRole::Automated, SaveProfile(SmtpProfile("list@example.org")));
    const int left = CreateGroup({.Name = "Left"});
    AddMember("ann@example.org");
    const int bob = AddMember("bob@example.org");
    const int cy = AddMember("cy@example.org");
    const int dee = AddMember("dee@example.org");
    ASSERT_TRUE(dm.tblMain.FindId(cy));
    SetCustomFieldOfCurrentMember("Colour", "red");

    const QString folder = GetGroupMessagesFolder(true);
    const QString message = folder + "News_Delayed_1.qvn";
    ASSERT_TRUE(SaveQVNMessageFile(message, "Two days later", "Hello %Email%", "Hello %Email%", false));
    const QString schedule = folder + "Welcome.skd";
    // The section name must be the one passed as Section below. The 48 hours here agree with the
    // two days given to DelayedSendTime.
    WriteFile(
        schedule,
        QString("[News_Delayed_1]\nMessageFile=%1\nDelayHours=48\nDelayType=1\nActive=True\n").arg(message).toUtf8());
    // Any one of the three conditions is enough to stop a message: the group will catch Bob, the
    // field Cy and the activity Dee. Cy's "red" has to match "Red" here, whatever the case.
    StopConditionChoice stop{.GroupTicked = true,
                             .Group = "Left",
                             .FieldTicked = true,
                             .Field = "Colour",
                             .Value = "Red",
                             .ActivityTicked = true,
                             .ActivityDays = 3};
    // This adds to the schedule file, so it has to come after the file was written.
    ASSERT_TRUE(SaveStopConditions(schedule, "Mailing List Delayed Welcome Messages", stop));

    // Four tasks are queued although Cy already meets the field condition: the conditions are
    // judged when a task is due, not when it is queued.
    EXPECT_EQ(SendDelayedMessageToAddresses(
                  {.ScheduleFile = schedule,
                   .Section = "News_Delayed_1",
                   .MessageFolder = folder,
                   .SendDate = DelayedSendTime(false, 2, DelayUnit::Days),
                   .Entries = {"ann@example.org", "bob@example.org", "cy@example.org", "dee@example.org"}}),
              4);

    SendAutomatedMessages(false);
    // One hour short of the 48, so this run must send nothing. The later step of one hour lands
    // exactly on the due time, which already counts as due.
    clock.Advance(47h);
    SendAutomatedMessages(false);
    EXPECT_TRUE(servers->Envelopes().isEmpty()) << "nothing before the delay";

    // By the time the delay is up, Bob has joined the stop group and Dee has been active.
    Join(bob, left);
    // One day ago is within the three days of the activity condition.
    dm.DBQV.Execute(R"(UPDATE "qvn_main" SET "LastActivity"=? WHERE "Index"=?)", {Now().AddDays(-1), dee});
    clock.Advance(1h);
    SendAutomatedMessages(false);

    EXPECT_EQ(Recipients(), QStringList{"ann@example.org"});
    EXPECT_EQ(HistoryCount(HistoryCode::AutomatedCancelledTerminateGroup), 1);
    EXPECT_EQ(HistoryCount(HistoryCode::AutomatedCancelledTerminateRule), 1);
    EXPECT_EQ(HistoryCount(HistoryCode::AutomatedCancelledMemberActive), 1);
    // Sent or cancelled, a finished task leaves the table, so none can go out a second time.
    EXPECT_EQ(dm.DBQV.QueryValue(R"(SELECT count(*) FROM "qvn_task")").AsInt(), 0);
    EXPECT_TRUE(ParseWithPython(servers->StoredMessages().value(0)).contains("Two days later"));
}
