/*
 * Tests the SMS options dialog and the SMS delivery window, from the fields on screen to the
 * requests that reach a gateway. The fixture fills the program's shared gateway settings, and
 * tests that really send start a local gateway and read back what was posted to it. The options
 * dialog is used both on its own, with explicit load and save calls, and through the functions
 * that open it modally, where an ExpectedDialog script must be declared first. The delivery test
 * runs a whole send and pauses it from inside a success callback.
 */
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/sending_settings.h"
#include "net/mail_network.h"
#include "platform/events.h"
#include "platform/folders.h"
#include "platform/program_state.h"
#include "sending/bulk_sender.h"
#include "sending/delivery_settings.h"
#include "sending/mail_send.h"
#include "sending/sms_gateway.h"
#include "sending/sms_sender.h"
#include "tests/support/mail_servers.h"
#include "tests/ui/sending/task_windows_fixture.h"
#include "ui/controls/link_label.h"
#include "ui/controls/spin_edit.h"
#include "ui/sending/sms_options_dialog.h"
#include "ui/sending/sms_sender_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <QTreeView>
#include <QUrlQuery>

using namespace std::chrono_literals;

namespace {

class SmsWindows : public TaskWindowTest {
protected:
    // This is the program's shared object, so changes made here are seen by code that asks for the
    // same instance, and an accepted options dialog shows up here too.
    TSmsHostSettings& gateway = Instance<TSmsHostSettings>();

    SmsWindows()
    {
        // Error windows and the connection check are turned off, so a test meets only the windows
        // and prompts it has announced.
        Instance<TSendingSettings>().ShowSendingErrors = false;
        Instance<TDebugSettings>().CheckForInternetConnection = false;
        gateway.PostURL = "https://gateway.example/send";
        // Each entry is one name=value pair of the post. %Recipient% and %Text% are placeholders
        // filled in when sending; the other values go out as they are.
        gateway.PostParameters = {"user=list", "password=secret", "to=%Recipient%", "text=%Text%"};
        gateway.CountryPrefix = "United Kingdom (+44)";
    }

    void StartGateway()
    {
        servers = std::make_unique<MailServers>(Path("servers"), MailServerSet{.SmsGateway = true});
        ASSERT_EQ(servers->Error(), "");
        // OpenSSL looks in this variable for the certificates it trusts. Without it the local
        // gateway's own authority would be unknown and HTTPS posts would fail, so it is set before
        // any request.
        qputenv("SSL_CERT_FILE", servers->CaFile().toLocal8Bit());
    }

    QStringList PostedNumbers() const
    {
        QStringList numbers;
        // Fields in a request line are separated by tabs, and section takes everything from the
        // third one on as the query. The result has one entry per post, not per number: a batch of
        // three stays one string with commas.
        for (const QString& line : servers->SmsGatewayRequests())
            numbers << QUrlQuery(line.section('\t', 2)).queryItemValue("to", QUrl::FullyDecoded);
        return numbers;
    }

    // Null until StartGateway has run, so PostedNumbers may be called only after it.
    std::unique_ptr<MailServers> servers;
};

TEST_F(SmsWindows, TheOptionsShowTheGatewayAndRefuseWhatCannotBePosted)
{
    TdlgOptionsSMS dialog;
    // The first argument shows the gateway group and the second the schedule group.
    dialog.ShowGroups(true, false);
    dialog.LoadFromSettings(gateway);
    WindowDriver window(dialog);
    EXPECT_EQ(dialog.windowTitle(), "SMS Sending Options");
    EXPECT_FALSE(dialog.grpSchedule->isVisible());
    EXPECT_EQ(dialog.cmbCountryPrefix->currentText(), "United Kingdom (+44)");
    EXPECT_GT(dialog.cmbCountryPrefix->count(), 200);
    // The reply number only counts while the parameters send it.
    EXPECT_FALSE(dialog.edtSender->isEnabled());
    EXPECT_FALSE(dialog.spnBatchRecipients->isEnabled());
    // The password shows only when asked for, and only then can the parameters be changed.
    EXPECT_EQ(dialog.edtPostParameters->toPlainText(), "user=****\npassword=****\nto=%Recipient%\ntext=%Text%");
    EXPECT_TRUE(dialog.edtPostParameters->isReadOnly());
    window.Tick("chkShowParameterValues");
    EXPECT_EQ(dialog.edtPostParameters->toPlainText(), "user=list\npassword=secret\nto=%Recipient%\ntext=%Text%");
    EXPECT_FALSE(dialog.edtPostParameters->isReadOnly());
    dialog.edtPostParameters->setPlainText("user=list\npassword=n3w\nto=%Recipient%\ntext=%Text%");
    // Hiding the values again must first take over the edit. The save below proves it: it yields
    // password=n3w, not the asterisks on screen.
    window.Tick("chkShowParameterValues", false);
    EXPECT_EQ(dialog.edtPostParameters->toPlainText(), "user=****\npassword=****\nto=%Recipient%\ntext=%Text%");
    {
        TSmsHostSettings hidden;
        dialog.SaveToSettings(hidden);
        EXPECT_EQ(hidden.PostParameters, QStringList({"user=list", "password=n3w", "to=%Recipient%", "text=%Text%"}));
    }
    // The box is ticked again because the parameters below are entered as real values, which the
    // dialog takes only while they are shown.
    window.Tick("chkShowParameterValues");

    // The rows follow the order of the checks, each passing those before it. The third has a valid
    // URL but lacks %Text%; the fourth has both placeholders, accepted in capitals, and fails only
    // because it sends a sender number that is still empty.
    const struct {
        const char* url;
        const char* parameters;
        const char* error;
    } cases[] = {
        {"", "to=%Recipient%\ntext=%Text%", "You have not specified your post URL"},
        {"ftp://gateway.example/", "to=%Recipient%\ntext=%Text%",
         "You have not specified a valid post URL.  It must be a URL with the prefix, \"HTTP://\""},
        {"https://gateway.example/", "to=%Recipient%",
         "You have not provided valid sending parameters.  You must specify the fields %Recipient% and %Text%."},
        {"https://gateway.example/", "to=%RECIPIENT%\ntext=%TEXT%\nfrom=%sender%",
         "You have not specified your Phone Number"},
    };
    for (const auto& [url, parameters, error] : cases) {
        window.Type("edtPostURL", url);
        dialog.edtPostParameters->setPlainText(parameters);
        prompts.Expect(error);
        window.Click("btnOK");
        // A refused OK must leave the dialog open, which also lets the next row be typed into it.
        EXPECT_TRUE(dialog.isVisible()) << error;
    }
    // The last row's parameters contain %sender%, and that alone has enabled the field.
    EXPECT_TRUE(dialog.edtSender->isEnabled());
    window.Type("edtSender", "+44 7700 900999");
    // The batch size is disabled until this box is ticked, so the order of these two steps
    // matters.
    window.Tick("chkBatchRecipients");
    window.Type("spnBatchRecipients", "25");
    window.Pick("cmbCountryPrefix", "Ireland (+353)");
    window.Tick("chkIncludePlusPrefix");
    // The blank lines at the end must not be saved as empty parameters; the stored list ends with
    // the sender entry.
    dialog.edtPostParameters->setPlainText("to=%RECIPIENT%\ntext=%TEXT%\nfrom=%sender%\n\n\n");
    window.Accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    TSmsHostSettings stored;
    dialog.SaveToSettings(stored);
    // The fixed fields come first, among them the batch size 25, and "---" divides them from the
    // parameters, which may be any number of lines.
    EXPECT_EQ(stored.ToLines(),
              QStringList({"400", "https://gateway.example/", "", "+44 7700 900999", "Ireland (+353)", "True", "160",
                           "25", "---", "to=%RECIPIENT%", "text=%TEXT%", "from=%sender%"}));
}

TEST_F(SmsWindows, LoadSettingsKeepsTheReplyNumberAndCountryAndOffersTheSignUpPage)
{
    TdlgOptionsSMS dialog;
    // Set before loading, so the dialog holds a number of the user's own that the gateway file
    // could overwrite.
    gateway.Sender = "+44 7700 900999";
    dialog.LoadFromSettings(gateway);
    WindowDriver window(dialog);
    // Both prompts come up during the click below, so the file choice and the answer to the
    // sign-up question are queued in that order beforehand.
    prompts.ExpectChoice("Select an SMS Host", SharedDataFolder() + "SMSHosts/Clickatell.vtsms");
    prompts.Expect("Do you want to go to the sign up page for Clickatell?", Answer::No);
    QTest::mouseClick(static_cast<QWidget*>(dialog.lnkLoadSettings), Qt::LeftButton);
    TSmsHostSettings shipped;
    // The same file is read separately for comparison, so the test need not repeat its contents.
    // If it cannot be loaded there is nothing to compare with, and the test stops.
    ASSERT_TRUE(shipped.LoadFromFile(SharedDataFolder() + "SMSHosts/Clickatell.vtsms"));
    EXPECT_EQ(dialog.edtPostURL->text(), shipped.PostURL);
    // The box for showing values is not ticked, so loaded parameters must appear masked as well.
    EXPECT_EQ(dialog.edtPostParameters->toPlainText(), MaskedPostParameters(shipped.PostParameters).join('\n'));
    EXPECT_EQ(dialog.edtSender->text(), "+44 7700 900999");
    EXPECT_EQ(dialog.cmbCountryPrefix->currentText(), "United Kingdom (+44)");
    EXPECT_EQ(prompts.OpenedIn, SharedDataFolder() + "SMSHosts/");
    window.Cancel();
}

TEST_F(SmsWindows, TheStartIsExchangedAsAMoment)
{
    TdlgOptionsSMS dialog;
    dialog.ShowGroups(false, true);
    const DateTime later = kTestTime.AddDays(2);
    const struct {
        DateTime given;
        // A pointer to member lets a row name the radio button it expects, which the loop then
        // looks up in the dialog.
        QRadioButton* TdlgOptionsSMS::*chosen;
        DateTime back;
    } cases[] = {
        {NextSendMoment(NextSendMarker::HeldInOutbox), &TdlgOptionsSMS::rdbStartManual,
         NextSendMoment(NextSendMarker::HeldInOutbox)},
        {NextSendMoment(NextSendMarker::DueAtOnce), &TdlgOptionsSMS::rdbStartNow,
         NextSendMoment(NextSendMarker::DueAtOnce)},
        {kTestTime.AddDays(-3), &TdlgOptionsSMS::rdbStartNow, NextSendMoment(NextSendMarker::DueAtOnce)},
        {later, &TdlgOptionsSMS::rdbStartDate, later},
    };
    for (const auto& [given, chosen, back] : cases) {
        dialog.SetStartTime(given);
        EXPECT_TRUE((dialog.*chosen)->isChecked()) << given.Days();
        EXPECT_EQ(dialog.StartTime(), back) << given.Days();
    }
    // Changing the date picks the date.
    dialog.rdbStartNow->setChecked(true);
    // The last row left the field on this date, and a date edit reports a change only when the
    // value differs, hence the extra day. "Now" is chosen first so that the switch can be seen.
    dialog.dtSendDate->setDate(later.Date().addDays(1));
    EXPECT_TRUE(dialog.rdbStartDate->isChecked());

    WindowDriver window(dialog);
    EXPECT_FALSE(dialog.grpHost->isVisible());
    // Without the gateway nothing is checked on OK.
    gateway.PostURL.clear();
    window.Accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(SmsWindows, TheSchedulePartWritesTheTaskStart)
{
    const int task = AddTask({.Name = "Texts", .Status = 0});
    // EditSmsTaskSchedule is given no task, only a parent window, so it works on the record
    // located here. The task is located again before its fields are read.
    LocateSendTask(task);
    const ExpectedDialog script([](WindowDriver& dialog) {
        EXPECT_FALSE(dialog.Has("grpHost") && dialog.Find<QGroupBox>("grpHost").isVisible());
        dialog.Click("rdbStartManual");
        dialog.Accept();
    });
    EXPECT_TRUE(EditSmsTaskSchedule(nullptr));
    LocateSendTask(task);
    // Starting manually changes two fields together: the next send becomes the held marker and the
    // status becomes Paused. The name must come through untouched.
    EXPECT_EQ(dm.tblSendTasks.Get(SendTask::NextSend), NextSendMoment(NextSendMarker::HeldInOutbox));
    EXPECT_EQ(dm.tblSendTasks.Get(SendTask::Status), static_cast<int>(TaskStatus::Paused));
    EXPECT_EQ(dm.tblSendTasks.Get(SendTask::TaskName), "Texts");
}

TEST_F(SmsWindows, ATestSmsGoesWithTheShownSettingsWhichTheProgramKeepsOnlyOnOk)
{
    StartGateway();
    Instance<BulkSenders>().Sms = std::make_shared<SmsSender>();
    gateway.Sender = "+44 7700 900999";
    // A copy, not a reference, so it still has the old values when the dialog has been cancelled.
    const TSmsHostSettings before = gateway;
    DateTime start = NextSendMoment(NextSendMarker::DueAtOnce);
    const ExpectedDialog script([&](WindowDriver& dialog) {
        // This address exists only in the dialog's field, so a request reaching the local gateway
        // proves that the test message uses the settings on screen.
        dialog.Type("edtPostURL", servers->SmsGatewayUrl("/test"));
        prompts.ExpectChoice("Specify a mobile number for your test message:", "Ann <07700 900123>");
        prompts.Expect("Sending of your test message has completed successfully!");
        dialog.Click("btnSendTest");
        // Checked while the dialog is still open: sending a test must not write the shown settings
        // to the program's own.
        EXPECT_EQ(gateway.PostURL, before.PostURL);
        dialog.Cancel();
    });
    EXPECT_FALSE(PromptToEditSMSSendingOptions(nullptr, true, false, start));
    EXPECT_EQ(gateway.ToLines(), before.ToLines());
    // The number is made international: 07700 900123 loses its leading zero and its space and gets
    // 44 from the chosen country, giving 447700900123.
    EXPECT_EQ(PostedNumbers(), QStringList{"447700900123"});
    const QString text =
        QUrlQuery(servers->SmsGatewayRequests().value(0).section('\t', 2)).queryItemValue("text", QUrl::FullyDecoded);
    EXPECT_EQ(text, "This is a test SMS message sent from Quorvane");
    // The number is kept for the next test SMS, apart from the test message's address.
    EXPECT_EQ(Instance<TDeliverySettings>().TestSMSRecipient, "Ann <07700 900123>");
    EXPECT_EQ(Instance<TDeliverySettings>().TestMessageRecipient, "");

    const ExpectedDialog accept([&](WindowDriver& dialog) {
        dialog.Tick("chkIncludePlusPrefix");
        dialog.Accept();
    });
    EXPECT_TRUE(PromptToEditSMSSendingOptions(nullptr, true, false, start));
    EXPECT_TRUE(gateway.IncludePlusPrefix);
    // Takes out the sender that was put into the shared BulkSenders at the start of this test.
    Instance<BulkSenders>().Sms.reset();
}

TEST_F(SmsWindows, TheProgressWindowStopsBetweenPostsWhenPausedAndLeavesTheRestWaiting)
{
    StartGateway();
    OpenNewRecipientTable();
    for (int i = 0; i < 7; ++i)
        AddRecipient(QString("+44 7700 90010%1").arg(i), 0, 0, QString("Reader %1").arg(i));

    // The user pauses while the first post is under way.
    class PausingHost : public TEmailServerRunHost {
    public:
        TdlgSmsSender* Dialog = nullptr;
        bool AllowPause() const override { return true; }
        void RecipientSucceeded(const QString& address) override
        {
            // The base class goes first because it keeps SuccessCount. The click then happens at
            // the first success only, while the other two recipients of that post are still to be
            // reported.
            TEmailServerRunHost::RecipientSucceeded(address);
            if (SuccessCount == 1)
                Dialog->btnPauseSending->click();
        }
    } host;
    prompts.Expect("Are you sure you want to pause delivery?", Answer::Yes);
    TdlgSmsSender dialog(host);
    // Host and dialog need each other: the dialog takes the host in its constructor, so the host
    // gets its pointer afterwards, and before sending starts.
    host.Dialog = &dialog;
    // With three recipients per post, seven need posts of 3, 3 and 1. The pause falls within the
    // first, so the remaining two must not go out.
    dialog.Run().InitializeSettings({.PostURL = servers->SmsGatewayUrl(),
                                     .PostParameters = gateway.PostParameters,
                                     .RecipientsPerPost = 3,
                                     .CountryCode = "44"});
    dialog.Run().SetRecipients({.FromSendList = true});
    dialog.Run().SetMessageText("Doors open at 7", false);
    EXPECT_EQ(dialog.windowTitle(), "SMS Delivery Progress");
    dialog.open();
    // open() returns at once, so the wait keeps events running until the paused run hides the
    // window, for at most 20 seconds.
    ASSERT_TRUE(WaitUntil([&] { return !dialog.isVisible(); }, 20s));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(PostedNumbers(), QStringList{"447700900100,447700900101,447700900102"});
    const QList<std::pair<QString, int>> rows = Recipients();
    // The pause does not cut a post in half: its three recipients all get status 5, and the four
    // others keep 0, so they are still waiting.
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].second, i < 3 ? 5 : 0) << rows[i].first.toStdString();
    EXPECT_EQ(dialog.lvwProcessing->model()->rowCount(), 3);
    // The list shows the address as it was entered, plus sign and spaces included, while the
    // gateway received the bare digits.
    EXPECT_EQ(dialog.lvwProcessing->model()->index(0, 0).data().toString(), "Reader 0 <+44 7700 900100>");
    EXPECT_EQ(dialog.lvwProcessing->model()->index(2, 1).data().toString(), "Sent Successfully");
    // 3 of 7 is 42.86 percent, so the figure is rounded and not cut off.
    EXPECT_EQ(dialog.lblSendCount->text(), "43% (3 of 7)");
    EXPECT_EQ(dialog.lblTask->text(), "Sending SMS to 7 recipients");
    // The window hid itself when the run paused and is shown again for the picture.
    dialog.show();
    EXPECT_TRUE(SaveScreenshot(dialog, Screenshot("sms-progress.png")));
}

TEST_F(SmsWindows, Screenshots)
{
    TdlgOptionsSMS both;
    both.ShowGroups(true, true);
    both.LoadFromSettings(gateway);
    WindowDriver window(both);
    EXPECT_TRUE(SaveScreenshot(both, Screenshot("sms-options.png")));
    TdlgOptionsSMS schedule;
    schedule.ShowGroups(false, true);
    WindowDriver scheduleWindow(schedule);
    // With the gateway group hidden the dialog must shrink to its contents, not keep an empty
    // space where the group would be.
    EXPECT_LT(schedule.height(), both.height() / 2);
    EXPECT_TRUE(SaveScreenshot(schedule, Screenshot("sms-schedule.png")));
}

}  // namespace
