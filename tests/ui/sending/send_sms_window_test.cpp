/*
 * Runs the SMS composer against a test database and follows a text from the editor to the task,
 * send log and history rows it leaves. The fixture adds three members, two of them with a mobile
 * number, which is why sends to the members count two recipients. Sending from the window only
 * stores a task; one test then runs that task itself and reads what a local gateway received.
 * Dialogs and message boxes open inside the call that triggers them, so their handlers and answers
 * are set up beforehand. The recipient table belongs to one task at a time and is renewed before
 * another task is created with it.
 */
#include "app/member_host.h"
#include "app/program_settings.h"
#include "compose/compose_services.h"
#include "database/tables.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/editor_settings.h"
#include "foundation/settings/sending_settings.h"
#include "members/history_codes.h"
#include "platform/program_state.h"
#include "sending/send_tasks.h"
#include "sending/sending_profile.h"
#include "sending/sms_gateway.h"
#include "sending/task_run.h"
#include "tests/sending/sending_fixture.h"
#include "tests/support/mail_servers.h"
#include "tests/support/test_exchange_host.h"
#include "tests/ui/support/window_driver.h"
#include "ui/exchange/recipients_file_dialog.h"
#include "ui/sending/program_sending_host.h"
#include "ui/sending/send_message_window.h"
#include "ui/sending/send_sms_window.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QUrlQuery>

namespace {

// The folder in the environment variable wins over `home` when it is set, which lets a run collect
// its pictures in one place.
QString ScreenshotPath(const QString& home, const QString& name)
{
    return qEnvironmentVariable("QUORVANE_SCREENSHOTS", home) + '/' + name;
}

// Holds the members, the services the composer needs and the row counts by which the tests tell
// whether a send left anything behind.
class SendSmsWindowTest : public SendingTest {
protected:
    // Get reads the table's current row, so a test that reads `tasks` depends on where the cursor
    // stands.
    Table& tasks = dm.tblSendTasks;

    SendSmsWindowTest()
    {
        ConnectComposeServices();
        Provide<MemberHost, ProgramMemberHost>();
        // A recipient list is read as an import file is.
        TestExchangeHost::Use();
        AddMember({.Email = "ann@example.org", .Name = "Ann Lee", .Mobile = "07700 900001"});
        // Bob has no mobile number, so he is left out of each SMS count: three members, two
        // recipients.
        AddMember({.Email = "bob@example.org", .Name = "Bob Ray"});
        AddMember({.Email = "cy@example.org", .Name = "Cy Dunn", .Mobile = "07700 900003"});
        // The settings object is shared, so it is put back to its defaults here. Otherwise a
        // gateway address or a per-post number set by one test would carry over to the next.
        Instance<TSmsHostSettings>() = TSmsHostSettings();
        OpenNewRecipientTable();
    }

    // Takes a single value as a number; the callers pass count(*) queries, which return one row
    // even on an empty table.
    int Count(const QString& sql) { return dm.DBQV.QueryValue(sql).AsInt(); }
    int TaskRows() { return Count("SELECT count(*) FROM qvn_task"); }
    int SendLogRows() { return Count("SELECT count(*) FROM qvn_sent"); }
    // Counts both codes, so a row written for the list and a row written for a chosen group would
    // each add one.
    int SmsHistoryRows()
    {
        return Count(QString("SELECT count(*) FROM qvn_hist WHERE HistoryCode IN (%1, %2)")
                         .arg(HistoryCode::AdminSentSmsToList)
                         .arg(HistoryCode::AdminSentSmsToGroup));
    }
};

TEST_F(SendSmsWindowTest, ACancelledScheduleKeepsTheTextAndClosingAsksToSaveIt)
{
    TdlgSendSMS window;
    WindowDriver driver(window);
    driver.Type("memMessage", "Meeting moved to 8pm");
    {
        // The dialog runs inside the trigger, so its handler must exist first. The braces end the
        // expectation before the closing part of the test.
        const ExpectedDialog schedule([](WindowDriver& dialog) { dialog.Cancel(); });
        driver.Trigger("actScheduledSend");
    }
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.IsModified()) << "still unsaved: closing asks";
    EXPECT_FALSE(window.TaskCreated());
    EXPECT_EQ(TaskRows(), 0);

    // Cancel gives up the close, so the second Close asks the same question again; there Yes leads
    // on to the choice of a file name, and the window closes once the text is saved.
    prompts.Expect("Do you want to save changes?", Answer::Cancel);
    driver.Close();
    EXPECT_TRUE(window.isVisible());
    const QString file = Path("meeting.txt");
    prompts.Expect("Do you want to save changes?", Answer::Yes);
    prompts.ExpectChoice("", Path("meeting"));
    driver.Close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(ReadFile("meeting.txt"), "Meeting moved to 8pm") << "the extension is added";
}

TEST_F(SendSmsWindowTest, ThePersonalizeButtonOpensThePickerAndItsArrowTheFields)
{
    TdlgSendSMS window;
    WindowDriver driver(window);
    driver.Type("memMessage", "Hi ");
    {
        const ExpectedDialog picker([](WindowDriver& dialog) {
            EXPECT_EQ(dialog.Window().windowTitle(), "Insert Personalization Field");
            dialog.Cancel();
        });
        driver.Click("btnPersonalize");
    }
    // The field goes in at the cursor, after the typed "Hi ", and only the part in percent signs
    // is inserted, not the caption.
    driver.ChooseFromArrow("btnPersonalize", "First Name (%FirstName%)");
    EXPECT_EQ(driver.Find<QPlainTextEdit>("memMessage").toPlainText(), "Hi %FirstName%");
    // The text is still unsaved at the end of the test. Allow supplies an answer in case the
    // question comes up as the window goes.
    prompts.Allow("Do you want to save changes?", Answer::No);
}

TEST_F(SendSmsWindowTest, TheTextIsCheckedAgainstTheGatewaysLongestSmsBeforeItGoes)
{
    {
        TdlgSendSMS window;
        WindowDriver driver(window);
        driver.Type("memMessage", "   ");
        driver.PressOn("memMessage", Qt::Key_Return);
        // Adds to the text already there, leaving three spaces, a line break and two more spaces:
        // not empty, yet refused as having no text.
        QTest::keyClicks(&window.TextEditor(), "  ");
        prompts.Expect("You have not entered any text for this message.");
        driver.Trigger("actSendSMS");
        EXPECT_TRUE(window.isVisible());

        // Type replaces the old text, so the count is 161 without the earlier spaces, one more
        // than the limit.
        driver.Type("memMessage", QString(161, 'a'));
        // The status text may follow the typing with a delay, so the test waits for it and does
        // not read it at once.
        EXPECT_TRUE(driver.WaitFor([&] { return window.CharacterStatusText() == "Characters: 161/160"; }));
        prompts.Expect("Your message is longer than the maximum SMS length of 160 characters\n\nAre you sure",
                       Answer::No);
        driver.Trigger("actSendSMS");
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(TaskRows(), 0);
        prompts.Expect("Do you want to save changes?", Answer::No);
        driver.Close();
    }

    // Three opening braces cost two each: 153 of 160, sent without a question.
    TdlgSendSMS window;
    WindowDriver driver(window);
    EXPECT_EQ(window.RecipientStatusText(), " 2 Recipients (with mobile phone numbers)");
    // The opening part has 15 characters and the filler 135, which makes 150; one extra for each
    // of the three braces gives 153.
    const QString text = "Codes {A {B {C " + QString(135, 'x');
    ASSERT_EQ(text.size(), 150);
    driver.Type("memMessage", text);
    EXPECT_TRUE(driver.WaitFor([&] { return window.CharacterStatusText() == "Characters: 153/160"; }));
    // A long text is shortened with dots in the title, while a short one appears there in full.
    EXPECT_TRUE(window.windowTitle().endsWith("... - SMS"));
    // The pixel ratio is part of the name, so runs at different display scales do not overwrite
    // each other's picture.
    SaveScreenshot(window, ScreenshotPath(Path(), QString("sms-composer@%1x.png").arg(window.devicePixelRatio())));
    driver.Trigger("actSendSMS");
    ASSERT_TRUE(window.TaskCreated());
    EXPECT_FALSE(window.isVisible());

    ASSERT_EQ(TaskRows(), 1);
    tasks.First();
    // The stored body is the text as typed: the double cost of a brace affects the count and not
    // the content.
    EXPECT_EQ(tasks.Get(SendTask::Body), text);
    EXPECT_EQ(tasks.Get(SendTask::SendMethod), kSmsProfileID);
    EXPECT_EQ(tasks.Get(SendTask::RecipientTotal), 2);
    // For a task without a set time, the day number of NextSend holds a marker in place of a real
    // date.
    EXPECT_EQ(tasks.Get(SendTask::NextSend).DayNumber(), NextSendMarker::DueAtOnce);
    EXPECT_EQ(SendLogRows(), 1);
    // The log has just one row, so the highest Index is this send, and the history row must point
    // to it through DetailID.
    EXPECT_EQ(Count("SELECT count(*) FROM qvn_hist WHERE HistoryCode=6013 AND DetailID=(SELECT max(\"Index\") FROM "
                    "qvn_sent)"),
              1);
}

TEST_F(SendSmsWindowTest, APersonalizedSmsReachesTheGatewayWithEachRecipientsOwnText)
{
    MailServers servers(Path("servers"), MailServerSet{.SmsGateway = true});
    ASSERT_EQ(servers.Error(), "");
    // OpenSSL looks here for the certificates it accepts, so the test servers' own authority is
    // known to it. The variable applies to the whole process and must be set before the first
    // connection.
    qputenv("SSL_CERT_FILE", servers.CaFile().toLocal8Bit());
    Instance<TDebugSettings>().CheckForInternetConnection = false;
    Instance<TSendingSettings>().ShowSendingErrors = false;
    TSmsHostSettings& gateway = Instance<TSmsHostSettings>();
    gateway.PostURL = servers.SmsGatewayUrl();
    gateway.PostParameters = {"to=%Recipient%", "text=%Text%"};
    gateway.CountryPrefix = "United Kingdom (+44)";
    // Five per post would let both recipients share one, so two separate requests below can only
    // come from the personalization.
    gateway.RecipientsPerPost = 5;

    TdlgSendSMS window;
    WindowDriver driver(window);
    driver.Type("memMessage", "Hello %FullName%, choir at 8");
    driver.Trigger("actSendSMS");
    ASSERT_TRUE(window.TaskCreated());
    EXPECT_TRUE(tasks.Get(SendTask::IsPersonalized));
    // The trigger above only stored the task; this call runs it, in the test's own thread of
    // control, before the requests are read.
    ASSERT_TRUE(PrepareSendBatchMessageTask(tasks.Get(SendTask::Index), false));

    QStringList texts;
    // A recorded request has tab-separated fields, and section from index 2 keeps everything after
    // the second tab, which is the form data. Full decoding turns escapes such as %20 back into
    // characters for the comparison.
    for (const QString& request : servers.SmsGatewayRequests())
        texts << QUrlQuery(request.section('\t', 2)).queryItemValue("text", QUrl::FullyDecoded);
    // Sorting keeps the test independent of the order in which the posts went out.
    texts.sort();
    // A personalized text goes to one recipient a post.
    EXPECT_EQ(texts, (QStringList{"Hello Ann Lee, choir at 8", "Hello Cy Dunn, choir at 8"}));
}

TEST_F(SendSmsWindowTest, AScheduledSmsStartsAsTheScheduleSays)
{
    const struct {
        const char* choice;
        int nextSend;
    } cases[] = {{"rdbStartManual", NextSendMarker::HeldInOutbox}, {"rdbStartNow", NextSendMarker::DueAtOnce}};
    for (const auto& [choice, nextSend] : cases) {
        TdlgSendSMS window;
        WindowDriver driver(window);
        // The choice is part of the text, so the body check below proves that the row read belongs
        // to this round and not to the one before.
        driver.Type("memMessage", QString("Starts by ") + choice);
        const ExpectedDialog schedule([choice](WindowDriver& dialog) {
            dialog.Click(choice);
            dialog.Accept();
        });
        driver.Trigger("actScheduledSend");
        ASSERT_TRUE(window.TaskCreated()) << choice;
        EXPECT_EQ(tasks.Get(SendTask::Body), QString("Starts by ") + choice);
        EXPECT_EQ(tasks.Get(SendTask::NextSend).DayNumber(), nextSend) << choice;
        EXPECT_EQ(tasks.Get(SendTask::SendMethod), kSmsProfileID);
        // Each task has its own recipients.
        CloseSendMailTable(false);
        OpenNewRecipientTable();
    }
}

TEST_F(SendSmsWindowTest, ACancelledConfirmationOrAFailedSaveLeavesNoTaskHistoryNorSendLogRowAndARetrySends)
{
    // The bar stands for a line break: "Check the text|twice" is shown as two lines in the
    // confirmation below.
    Instance<TProgramSettings>().AdminSendingConfirmationMessage = "Check the text|twice";
    // Only inserts into the task table fail. The log and history tables still accept rows, so
    // finding none there later shows that the failed send left nothing in them.
    dm.DBQV.Execute("CREATE TRIGGER refuse BEFORE INSERT ON qvn_task BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    TdlgSendSMS window;
    WindowDriver driver(window);
    driver.Type("memMessage", "Doors open at 7");
    prompts.Expect("Sending To: All Mailing List Members\nCount: 2\n\nCheck the text\ntwice", Answer::Cancel);
    driver.Trigger("actSendSMS");
    EXPECT_EQ(SendLogRows(), 0);

    // Two boxes follow each other in one trigger: the confirmation is accepted this time, then the
    // insert fails and the trigger's message text appears in the error.
    prompts.Expect("Sending To:");
    prompts.Expect("An error was encountered saving your message task: \ndisk full");
    driver.Trigger("actSendSMS");
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.IsModified());
    EXPECT_FALSE(window.TaskCreated());
    EXPECT_EQ(window.Text(), "Doors open at 7");
    EXPECT_EQ(TaskRows(), 0);
    EXPECT_EQ(SendLogRows(), 0);
    EXPECT_EQ(SmsHistoryRows(), 0);

    // Once the list can store it, the same text goes out to the same recipients, once each.
    dm.DBQV.Execute("DROP TRIGGER refuse");
    prompts.Expect("Sending To:");
    driver.Trigger("actSendSMS");
    ASSERT_TRUE(window.TaskCreated());
    EXPECT_EQ(tasks.Get(SendTask::RecipientTotal), 2);
    // Had the failed attempt left its recipients in the list, the retry would bring it to four.
    EXPECT_EQ(dm.tblSendList->RecordCount(), 2);
    EXPECT_EQ(SendLogRows(), 1);
    EXPECT_EQ(SmsHistoryRows(), 1) << "the list's row; no groups were chosen";
}

TEST_F(SendSmsWindowTest, ThePreviewEstimatesThePostsAndTheRecentListReopensASentText)
{
    // The text has no fields, so recipients can share a post: two recipients at two per post make
    // the one post expected below.
    Instance<TSmsHostSettings>().RecipientsPerPost = 2;
    {
        TdlgSendSMS window;
        WindowDriver driver(window);
        driver.Type("memMessage", "Choir practice is cancelled");
        QStringList statistics;
        // The lines are copied while the preview is open, because its list is out of reach once
        // the dialog closes. Each line is a caption and a value separated by a bar.
        const ExpectedDialog preview([&](WindowDriver& dialog) {
            EXPECT_EQ(dialog.Window().windowTitle(), "Preview SMS Message");
            const auto& list = dialog.Find<QListWidget>("lbxStatistics");
            for (int i = 0; i < list.count(); ++i)
                statistics << list.item(i)->text();
            dialog.Cancel();
        });
        // The result is true although the preview is left by Cancel, and the same window can still
        // send afterwards.
        EXPECT_TRUE(window.PreviewSMS());
        EXPECT_TRUE(statistics.contains("Recipients (Estimated):|2"));
        EXPECT_TRUE(statistics.contains("Posts (Estimated):|1")) << statistics.join(" / ").toStdString();
        driver.Trigger("actSendSMS");
        ASSERT_TRUE(window.TaskCreated());
    }
    TdlgSendSMS window;
    WindowDriver driver(window);
    auto* recent = window.findChild<QMenu*>("mnuRecent");
    ASSERT_TRUE(recent);
    // Emitting the signal has the window prepare the menu as if it were being opened, without a
    // popup that would wait for input.
    Q_EMIT recent->aboutToShow();
    ASSERT_EQ(recent->actions().size(), 1);
    recent->actions().first()->trigger();
    EXPECT_EQ(window.Text(), "Choir practice is cancelled");
    EXPECT_EQ(window.windowTitle(), "Choir practice is cancelled - SMS");
}

TEST_F(SendSmsWindowTest, AWaitingTasksTextIsEditedInPlaceAndItsRecipientsStay)
{
    {
        TdlgSendSMS window;
        WindowDriver driver(window);
        driver.Type("memMessage", "First text");
        driver.Trigger("actSendSMS");
        ASSERT_TRUE(window.TaskCreated());
    }
    // The edit goes through the SendingHost, so the message windows and the host must be provided
    // before EditCurrentSendTaskMessage is called.
    ProvideMessageWindows();
    Provide<SendingHost, ProgramSendingHost>();
    ASSERT_TRUE(ProvidesSendTaskEditing(Instance<SendingHost>(), true));
    const QString csv = WriteFile("numbers.csv", "Mobile\n07700 900009\n");
    // Runs while EditCurrentSendTaskMessage is waiting for its dialog. The cast is unchecked and
    // relies on the current task being an SMS, for which that dialog is the SMS composer.
    const ExpectedDialog edit([&](WindowDriver& dialog) {
        auto& sms = static_cast<TdlgSendSMS&>(dialog.Window());
        EXPECT_TRUE(sms.IsEditMode());
        EXPECT_EQ(sms.Text(), "First text");
        EXPECT_FALSE(dialog.Find<QWidget>("btnTo").isEnabled()) << "the recipients of a task stay";
        EXPECT_FALSE(sms.Action("actSendSMS").isVisible());
        EXPECT_TRUE(sms.Action("actEditSave").isVisible());
        // Opening a recipient list is the other way to change the recipients, and in edit mode it
        // is refused with this message.
        prompts.Expect("Recipients of an active message cannot be modified.");
        sms.OpenFile(csv);
        SaveScreenshot(dialog.Window(),
                       ScreenshotPath(qEnvironmentVariable("HOME"),
                                      QString("sms-composer-edit@%1x.png").arg(dialog.Window().devicePixelRatio())));
        dialog.Type("memMessage", "Second text");
        dialog.Trigger("actEditSave");
    });
    EXPECT_TRUE(EditCurrentSendTaskMessage(Instance<SendingHost>()));
    // Still one row: saving changes the existing task and adds no second one. The task's name
    // follows the new text, while its recipient total stays at two.
    EXPECT_EQ(TaskRows(), 1);
    EXPECT_EQ(tasks.Get(SendTask::Body), "Second text");
    EXPECT_EQ(tasks.Get(SendTask::TaskName), "Second text");
    EXPECT_EQ(tasks.Get(SendTask::RecipientTotal), 2);
}

TEST_F(SendSmsWindowTest, ATextFileDroppedOnTheTextIsLoadedAndOtherFilesAreNot)
{
    TdlgSendSMS window;
    WindowDriver driver(window);
    driver.Type("memMessage", "Typed");
    // A scroll area such as QPlainTextEdit gets its drag and drop events on the viewport, so they
    // are sent there and not to the editor itself.
    QWidget* target = window.TextEditor().viewport();
    const auto drop = [&](const QStringList& names) {
        QMimeData data;
        QList<QUrl> urls;
        // Each file contains its own name, so the text in the window shows which file was loaded.
        for (const QString& name : names)
            urls << QUrl::fromLocalFile(WriteFile(name, ("From " + name).toUtf8()));
        data.setUrls(urls);
        // A drop is preceded by an enter event, as in a real drag. sendEvent returns only after
        // the event is handled, so the data can live on the stack.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    drop({"numbers.csv", "notes.txt"});
    EXPECT_EQ(window.Text(), "Typed") << "only the first file counts, and it is no text";
    drop({"notes.txt"});
    EXPECT_EQ(window.Text(), "From notes.txt");
    EXPECT_EQ(window.windowTitle(), "From notes.txt - SMS");
}

TEST_F(SendSmsWindowTest, ARecipientListOpenedForANewSmsBecomesItsRecipients)
{
    // Provided before the window is built, so that its chooser has a File; the assertion below
    // stops the test if it has none.
    ProvideRecipientsFileDialogs();
    const QString csv = WriteFile("numbers.csv", "Name,Mobile\nDee Fox,07700 900004\nEd Hay,07700 900005\n");
    TdlgSendSMS window;
    WindowDriver driver(window);
    ASSERT_TRUE(window.Chooser().File);
    // Opening the list brings up the recipients file dialog, and closing it there accepts the
    // loaded file as the choice.
    const ExpectedDialog file([](WindowDriver& dialog) { dialog.Click("btnClose"); });
    window.OpenFile(csv);
    EXPECT_EQ(window.Chooser().GetRecipientMode(), RecipientChoice::File);
    // Both rows of the file have a number. The status lacks the remark about mobile phone numbers
    // that it adds for members.
    EXPECT_EQ(window.RecipientStatusText(), " 2 Recipients");
    EXPECT_EQ(window.Text(), "") << "a recipient list is no text";
}

TEST_F(SendSmsWindowTest, TheSpellingIsMarkedWhileTypingAndCheckedBeforeSending)
{
    Instance<TMessageEditorSettings>().UseLiveSpellChecking = true;
    Instance<TMessageEditorSettings>().CheckSpellingBeforeSending = true;
    TdlgSendSMS window;
    WindowDriver driver(window);
    driver.Type("memMessage", "Hello wrold and %FirstName%");
    const QPlainTextEdit& text = window.TextEditor();
    // The marks appear some time after the typing. A single one means that %FirstName% is not
    // taken for a misspelt word.
    ASSERT_TRUE(
        driver.WaitFor([&] { return text.extraSelections().size() == 1; }, "the mark of the one misspelt word"));
    EXPECT_EQ(text.extraSelections().first().cursor.selectedText(), "wrold");

    {
        const ExpectedDialog stopped([](WindowDriver& dialog) { dialog.Click("btnCancel"); });
        // Stopping the check does not cancel the send by itself; this question decides, and No
        // leaves the window open without a task.
        prompts.Expect("The spelling check was stopped before it finished. Do you want to send anyway?", Answer::No);
        driver.Trigger("actSendSMS");
    }
    EXPECT_FALSE(window.TaskCreated());
    EXPECT_TRUE(window.isVisible());

    // On the second try the one wrong word is replaced, after which the send goes on with no
    // further question and the field in the text stays as it was.
    const ExpectedDialog corrected([](WindowDriver& dialog) {
        dialog.Type("edtChangeTo", "world");
        dialog.Click("btnChange");
    });
    driver.Trigger("actSendSMS");
    ASSERT_TRUE(window.TaskCreated());
    EXPECT_EQ(tasks.Get(SendTask::Body), "Hello world and %FirstName%");
}

}  // namespace
