/*
 * Takes the message window through writing, previewing, scheduling, sending, failing and reopening
 * a message. The fixture fills the member table, tells the window's chooser which members are
 * displayed and creates the task table. A typical test calls UseSmtpServer, builds the window,
 * puts in a message with Write, sends, and reads the stored task from the shared dm.tblSendTasks.
 * Storing a task and delivering it are separate steps: mail goes out only when a test runs
 * PrepareSendBatchMessageTask. Prompts and modal dialogs must be announced before the call that
 * raises them, because that call waits for the answer.
 */
#include "app/member_host.h"
#include "app/program_settings.h"
#include "app/sending_timer.h"
#include "compose/compose_services.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/editor_settings.h"
#include "foundation/settings/sending_settings.h"
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/picture_io.h"
#include "members/group_editing.h"
#include "net/mail_network.h"
#include "platform/folders.h"
#include "sending/send_tasks.h"
#include "sending/sending_profiles.h"
#include "sending/task_run.h"
#include "tests/sending/sending_fixture.h"
#include "tests/support/mail_servers.h"
#include "tests/ui/support/window_driver.h"
#include "ui/controls/ribbon.h"
#include "ui/editor/attachments_frame.h"
#include "ui/editor/editor_frame.h"
#include "ui/editor/html_control.h"
#include "ui/sending/preview_dialog.h"
#include "ui/sending/program_sending_host.h"
#include "ui/sending/send_message_window.h"
#include "ui/sending/send_recipients_dialog.h"
#include "ui/sending/sending_run_windows.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTextEdit>
#include <QToolButton>

namespace {

/// The main window as the message window's chooser reads it: the members that it shows, in a bound grid.
class ShownMembers : public NoMessageWindowLinks {
public:
    explicit ShownMembers(DisplayedMembers shown) : m_shown(std::move(shown)) {}
    void ConnectChooser(RecipientChooserWindow& window) override
    {
        // The callback owns a copy of the selection, so it stays usable after another ShownMembers
        // has been provided in place of this one.
        window.Displayed = [shown = m_shown] { return shown; };
        window.GridBound = [] { return true; };
    }

private:
    DisplayedMembers m_shown;
};

QString ScreenshotPath(const QString& home, const QString& name)
{
    // The environment variable takes precedence; home is used only while it is unset.
    return qEnvironmentVariable("QUORVANE_SCREENSHOTS", home) + '/' + name;
}

class SendMessageWindowTest : public SendingTest {
protected:
    // Null until UseSmtpServer has run. The servers then live as long as the fixture.
    std::unique_ptr<MailServers> servers;
    // Kept after saving so that a test can change a setting, such as the port, and save the same
    // profile again.
    TSendingProfile profile;
    // Refers to the table in which the window stores its tasks. After a send the stored task is
    // the current record, so tests read it without searching.
    Table& tasks = dm.tblSendTasks;

    SendMessageWindowTest()
    {
        // The members' values reach personalization as in the program.
        ConnectComposeServices();
        Provide<MemberHost, ProgramMemberHost>();
        // With this off, a failed delivery opens no error window that would wait for a click. The
        // wrong port test turns it on again.
        Instance<TSendingSettings>().ShowSendingErrors = false;
        Instance<TDebugSettings>().CheckForInternetConnection = false;
        Instance<TDatabaseSettings>().OnlyInsertEmailEntries = false;
        dm.tblMain.SetIndexName("ByEmail");
        CreateGroup({.Name = "York"});
        // The totals in the tests come from these four: York shows three members, of whom Bob is
        // on vacation, so a task for York stores two recipients. Leeds has only Dee.
        AddMember({.Email = "ann@example.org", .Name = "Ann Lee", .City = "York"});
        AddMember({.Email = "bob@example.org", .Name = "Bob Ray", .Vacation = true, .City = "York"});
        AddMember({.Email = "cy@example.org", .Name = "Cy Dunn", .City = "York"});
        AddMember({.Email = "dee@example.org", .Name = "Dee Fox", .City = "Leeds"});
        // The main window shows the group of the members in York.
        Provide<MessageWindowLinks, ShownMembers>(DisplayedMembers{.DisplayMode = 4, .CheckedGroupNames = {"York"}});
        // The filter decides who receives the message: a test that changes only the filter, to a
        // city nobody lives in, ends up without recipients. The checked group above names the same
        // selection and has to agree with it.
        dm.tblMain.SetFilter(R"("City" = 'York')");
        dm.tblMain.SetFiltered(true);
        CreateOrLoadSendMailTable({});
    }

    // Starts the local server and makes a profile for it the one in use. It must run before the
    // window is built. The ASSERT macros return from the function they stand in, which therefore
    // has to be void.
    void UseSmtpServer()
    {
        servers = std::make_unique<MailServers>(Path("servers"), MailServerSet{.Smtp = true});
        ASSERT_EQ(servers->Error(), "");
        // OpenSSL reads its trusted authorities from this variable. Without it the certificate of
        // the local server would fail verification.
        qputenv("SSL_CERT_FILE", servers->CaFile().toLocal8Bit());
        // The port is known only once the servers are running, so it is added here to those on
        // which TLS begins with STARTTLS.
        Instance<MailNetwork>().StartTlsPorts.append(servers->SmtpPort);
        // A count of zero makes the profile list start out empty, so the profile saved below is
        // the only one.
        WriteFile("Accounts.ini", "[Settings]\nSendingProfileCount=0\n");
        TSendingProfiles& profiles = Instance<TSendingProfiles>();
        profiles.LoadFromIni(Path("Accounts.ini"));
        profile.SendingMethod = MethodNumber(SendingMethod::Smtp);
        profile.Sender = MakeSmtpAddress("list@example.org", "The List");
        profile.SmtpSettings = MakeSmtpSettings({.Host = "localhost",
                                                 .Authenticate = true,
                                                 .Username = "list",
                                                 .Password = "secret",
                                                 .UseSSL = true,
                                                 .Port = servers->SmtpPort,
                                                 .TimeOut = 10});
        ASSERT_TRUE(profiles.SaveChangesToProfile(profile));
        // The ID is read after the save, when the profile is part of the list.
        profiles.AdminSendingProfile = profile.ID;
    }

    /// A shown window whose editor holds the message.
    void Write(TdlgSendMessage& window, WindowDriver& driver, const QString& subject, const QString& html)
    {
        // The editor loads its document in the background, so the body is set only when the
        // document is ready.
        ASSERT_TRUE(driver.WaitFor([&] { return window.Editor().IsDocumentReady(); }, "the editor"));
        driver.Type("edtSubject", subject);
        window.Editor().SetHTMLBody(html);
        // The body reaches the plain text with a delay as well. Going on at once could preview or
        // send an empty message. The HTML passed in must therefore contain some text, or this wait
        // runs out.
        ASSERT_TRUE(driver.WaitFor([&] { return !window.Editor().GetPlainTextBody().isEmpty(); }, "the message"));
        // Text set by code does not count as typing. Marked as modified, the message makes closing
        // ask about saving.
        window.Editor().SetModified(true);
    }

    QString TaskSubject() { return tasks.Get(SendTask::Subject); }
};

TEST_F(SendMessageWindowTest, WritesPreviewsAndSendsToAGroupThroughARealServer)
{
    UseSmtpServer();
    prompts.Allow("character set for your message could not be determined", Answer::Yes);
    TdlgSendMessage window;
    WindowDriver driver(window);
    Write(window, driver, "News for York", "<p>Dear %FullName%, the news.</p>");
    // Ann, Bob and Cy: at this stage the total still includes Bob, who is on vacation.
    EXPECT_EQ(window.RecipientTotal(), 3);
    EXPECT_EQ(window.GetRecipientsPerMessage(), 1) << "few recipients get a message each";
    EXPECT_TRUE(window.Heading().startsWith("News for York - Message"));
    SaveScreenshot(window, ScreenshotPath(Path(), "new-message.png"));
    // The widgets of a ribbon page can be seen only while that page is current, so the page is
    // switched before the font row and the background button are examined.
    window.findChild<Ribbon*>("ribbon")->SetCurrentPage(window.findChild<RibbonPage*>("tabFormat"));
    const QWidget& fontRow = driver.Find<QWidget>("pnlFontRow");
    // The new page is laid out after the switch. The row must end up at least as wide as its size
    // hint, so that nothing in it is cut off.
    EXPECT_TRUE(driver.WaitFor([&] { return fontRow.width() >= fontRow.sizeHint().width(); }, "the font's row"));
    // The background button opens the dialog, and its menu offers a colour, a picture and the dialog again.
    const QToolButton& background = driver.Find<QToolButton>("btnBackgroundHeader");
    EXPECT_TRUE(background.isVisible());
    EXPECT_EQ(background.popupMode(), QToolButton::MenuButtonPopup);
    const QMenu* backgrounds = background.defaultAction()->menu();
    ASSERT_NE(backgrounds, nullptr);
    EXPECT_EQ(backgrounds->objectName(), "popBackground");
    EXPECT_EQ(backgrounds->actions().value(0)->objectName(), "actBackgroundColor");
    EXPECT_EQ(backgrounds->actions().value(1)->objectName(), "actBackgroundPicture");
    EXPECT_EQ(backgrounds->actions().value(3)->objectName(), "actSetBackground");
    SaveScreenshot(window, ScreenshotPath(Path(), "new-message-format.png"));

    // Two recipients in the preview, the second one left out for his vacation.
    ExpectedDialog preview([](WindowDriver& dialog) {
        ASSERT_TRUE(dialog.WaitFor(
            [&] { return dialog.Find<QTextEdit>("memPreviewPlain").toPlainText().contains("Dear Ann Lee"); }));
        dialog.Click("btnNext");
        EXPECT_TRUE(dialog.Find<QLabel>("lblExcludedRecipient").isVisible());
        // The script captures nothing and so cannot call the fixture's Path(); it takes its folder
        // from HOME.
        SaveScreenshot(dialog.Window(), ScreenshotPath(qEnvironmentVariable("HOME"), "new-message-preview.png"));
        dialog.Click("btnClose");
    });
    // Returns only after the script has closed the preview, and false because it was closed
    // without asking to send.
    EXPECT_FALSE(window.PreviewMessage(false));

    // Stores the task and hides the window; the messages themselves go out below, when the task is
    // run.
    window.btnSendClick(EditorSendKind::Now);
    ASSERT_TRUE(window.TaskStored());
    EXPECT_FALSE(window.isVisible());
    const int task = tasks.Get(SendTask::Index);
    EXPECT_EQ(TaskSubject(), "News for York");
    // Two, not three: Bob is dropped when the recipients are stored, not during delivery.
    EXPECT_EQ(tasks.Get(SendTask::RecipientTotal), 2);

    ASSERT_TRUE(PrepareSendBatchMessageTask(task, false));
    // One recipient per message, so the two remaining recipients make two messages.
    ASSERT_EQ(servers->StoredMessages().size(), 2);
    QFile received(servers->StoredMessages().first());
    ASSERT_TRUE(received.open(QIODevice::ReadOnly));
    const QByteArray text = received.readAll();
    EXPECT_TRUE(text.contains("Subject: News for York")) << text.toStdString();
    // Which of the two messages is listed first is left open, so either name will do.
    EXPECT_TRUE(text.contains("Dear Ann Lee") || text.contains("Dear Cy Dunn")) << text.toStdString();
    // The envelopes show whom the server was really asked to deliver to, whatever the message
    // headers say.
    EXPECT_FALSE(servers->Envelopes().join(' ').contains("bob@example.org"));
}

TEST_F(SendMessageWindowTest, SchedulesInBatchesAndACancelledScheduleKeepsTheText)
{
    UseSmtpServer();
    prompts.Allow("character set for your message could not be determined", Answer::Yes);
    TdlgSendMessage window;
    WindowDriver driver(window);
    Write(window, driver, "Batches", "<p>Sent in parts.</p>");

    {
        // The block ends this expectation before the next one is set up, so each script serves one
        // opening of the dialog.
        const ExpectedDialog schedule([](WindowDriver& dialog) { dialog.Cancel(); });
        window.btnSendClick(EditorSendKind::Scheduled);
    }
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.Editor().IsModified()) << "still unsaved: closing asks";
    EXPECT_FALSE(window.TaskStored());
    EXPECT_EQ(window.findChild<QLineEdit*>("edtSubject")->text(), "Batches");

    // Without one-click sending Alt+S schedules.
    Instance<TMessageEditorSettings>().OneClickSending = false;
    {
        const ExpectedDialog cancelled([](WindowDriver& dialog) {
            // The object name proves that the key opened the schedule dialog and did not send the
            // message.
            EXPECT_EQ(dialog.Window().objectName(), "dlgSendScheduled");
            dialog.Cancel();
        });
        driver.Press(Qt::Key_S, Qt::AltModifier);
    }

    const ExpectedDialog schedule([](WindowDriver& dialog) {
        // Batches have to be switched on before their size counts. The size of 1 and the manual
        // start come back below as SendCountPerBatch and the Paused status.
        dialog.Tick("chkSendSome");
        dialog.Find<QSpinBox>("spnSendCount").setValue(1);
        dialog.Click("rdbStartManual");
        SaveScreenshot(dialog.Window(), ScreenshotPath(qEnvironmentVariable("HOME"), "schedule-from-message.png"));
        dialog.Accept();
    });
    // The same call as the cancelled one above, on the same window and text: a cancelled schedule
    // must leave the message in a state that can still be sent.
    window.btnSendClick(EditorSendKind::Scheduled);
    ASSERT_TRUE(window.TaskStored());
    EXPECT_TRUE(tasks.Get(SendTask::IsSchedTask));
    EXPECT_EQ(tasks.Get(SendTask::SendCountPerBatch), 1);
    EXPECT_EQ(tasks.Get(SendTask::Status), static_cast<int>(TaskStatus::Paused));
}

TEST_F(SendMessageWindowTest, AFailedSendAndACancelledSaveKeepTheWindowAndItsText)
{
    UseSmtpServer();
    prompts.Allow("character set for your message could not be determined", Answer::Yes);
    // No member matches, so the chooser has nobody to send to.
    dm.tblMain.SetFilter(R"("City" = 'Nowhere')");
    TdlgSendMessage window;
    WindowDriver driver(window);
    Write(window, driver, "Kept", "<p>Not lost.</p>");

    prompts.Expect("You have not specified any recipients for this message.");
    window.btnSendClick(EditorSendKind::Now);
    EXPECT_TRUE(window.isVisible());
    // A refused send must leave the window usable, not merely visible.
    EXPECT_TRUE(window.isEnabled());
    EXPECT_TRUE(window.Editor().IsModified());

    // Yes to saving, then no file chosen: the window stays with the message.
    prompts.Expect("Do you want to save changes?", Answer::Yes);
    prompts.ExpectChoice("", std::nullopt);
    window.close();
    EXPECT_TRUE(window.isVisible());
    prompts.Expect("Do you want to save changes?", Answer::Cancel);
    window.close();
    EXPECT_TRUE(window.isVisible());
    // Of the three answers only No closes the window without a file. Cancel keeps it open, and so
    // does Yes when no file is chosen afterwards.
    prompts.Expect("Do you want to save changes?", Answer::No);
    window.close();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(SendMessageWindowTest, TheRecipientLineSaysThatASearchOfOneMemberChoseTheOneRecipient)
{
    UseSmtpServer();
    prompts.Allow("character set for your message could not be determined", Answer::Yes);
    // The main window shows the members that its last search found.
    Provide<MessageWindowLinks, ShownMembers>(DisplayedMembers{.DisplayMode = 5, .SearchSummary = {"City = Leeds"}});
    // With a single member found, the To line gives that member's name and address. With three it
    // falls back to the general description of a searched selection.
    const struct {
        const char* filter;
        int total;
        const char* line;  ///< the To line
    } cases[] = {
        {R"("City" = 'Leeds')", 1, "Members from the Current Search: Dee Fox <dee@example.org>"},
        {R"("City" = 'York')", 3, "Searched Member Selection"},
    };
    for (const auto& [filter, total, line] : cases) {
        dm.tblMain.SetFilter(filter);
        dm.tblMain.SetFiltered(true);
        // A new window for each case, built after the filter is set, so that its total and To line
        // come from that filter.
        TdlgSendMessage window;
        WindowDriver driver(window);
        Write(window, driver, "For the search", "<p>Hello</p>");
        EXPECT_EQ(window.RecipientTotal(), total) << filter;
        EXPECT_EQ(driver.Find<QComboBox>("edtTo").currentText(), line) << filter;
        if (total == 1)
            SaveScreenshot(window, ScreenshotPath(Path(), "new-message-to-one-searched-member.png"));
        // Write marked the message as modified, so closing asks; No discards it before the next
        // case.
        prompts.Allow("Do you want to save changes?", Answer::No);
        window.close();
    }
}

TEST_F(SendMessageWindowTest, EditorOptionsOpenOnlyTheEditorPageOfTheOtherSendingOptions)
{
    TdlgSendMessage window;
    WindowDriver driver(window);
    ASSERT_TRUE(driver.WaitFor([&] { return window.Editor().IsDocumentReady(); }, "the editor"));
    // Set inside the script and checked after it, so a dialog that failed to open leaves 0 and
    // fails the test.
    int pages = 0;
    const ExpectedDialog options([&pages](WindowDriver& dialog) {
        const auto& tabs = dialog.Find<QTabWidget>("pgcSending");
        pages = tabs.count();
        EXPECT_EQ(tabs.tabText(0), "Message Editor");
        dialog.Cancel();
    });
    const auto* editorOptions = window.findChild<QAction*>("actEditorOptions");
    ASSERT_TRUE(editorOptions);
    EXPECT_TRUE(editorOptions->isVisible()) << "the dialog is there without the Options dialog";
    driver.Trigger("actEditorOptions");
    EXPECT_EQ(pages, 1);
}

TEST_F(SendMessageWindowTest, AWrongPortComesUpInTheErrorWindowInTheSystemsWordsAndMeasuresNoSpeed)
{
    UseSmtpServer();
    quint16 port = 0;
    {
        // The system hands out a free port, and the block closes the listener again. Nothing
        // listens there afterwards, so a connection is refused at once instead of running into the
        // timeout.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    profile.SmtpSettings.Port = port;
    // Saves the changed port into the profile that UseSmtpServer stored and made the one in use.
    ASSERT_TRUE(Instance<TSendingProfiles>().SaveChangesToProfile(profile));
    Instance<TSendingSettings>().ShowSendingErrors = true;
    // Puts the program's own run windows in place and tells them that the main window is visible,
    // so that the error window comes up.
    Provide<SendingRunObserver, SendingRunWindows>().MainWindowIsHidden = [] { return false; };
    TdlgSendMessage window;
    WindowDriver driver(window);
    Write(window, driver, "Wrong port", "<p>Never sent.</p>");
    window.btnSendClick(EditorSendKind::Now);
    ASSERT_TRUE(window.TaskStored());
    EXPECT_FALSE(window.isVisible());
    // The index is kept because the run may leave the table on another record; LocateSendTask uses
    // it to return to this task.
    const int task = tasks.Get(SendTask::Index);

    QString shown;
    const ExpectedDialog error([&](WindowDriver& dialog) {
        // Copied out while the dialog is still there; the wording is checked once the run has
        // ended.
        shown = dialog.Find<QPlainTextEdit>("lblError").toPlainText();
        SaveScreenshot(dialog.Window(), ScreenshotPath(qEnvironmentVariable("HOME"), "send-error-wrong-port.png"));
        dialog.Click("btnContinue");
    });
    PrepareSendBatchMessageTask(task, false);
    // One window for the whole run, although the task has two recipients: the lost connection is
    // not reported for each of them.
    EXPECT_EQ(error.Handled(), 1);
    EXPECT_TRUE(shown.contains(QString("Could not connect to localhost port %1: Connection refused").arg(port)))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains("Socket Error")) << shown.toStdString();
    ASSERT_TRUE(LocateSendTask(task));
    EXPECT_EQ(tasks.Get(SendTask::Status), static_cast<int>(TaskStatus::Failed));
    EXPECT_TRUE(tasks.Get(SendTask::LastError).contains(QString("localhost port %1").arg(port)));
    EXPECT_EQ(tasks.Get(SendTask::SendingSpeed), 0.0) << "nothing was sent, so no speed was measured";
    EXPECT_EQ(servers->StoredMessages(), QStringList());
}

TEST_F(SendMessageWindowTest, NoToSwitchingFromAnUnverifiedSesAddressSaysTheMessageWasNotSent)
{
    UseSmtpServer();
    profile.SendingMethod = MethodNumber(SendingMethod::AmazonSes);
    profile.AmazonApiSettings = {"AKIDEXAMPLE12", "secret-key-1234", "old@example.org"};
    ASSERT_TRUE(Instance<TSendingProfiles>().SaveChangesToProfile(profile));
    TdlgSendMessage window;
    WindowDriver driver(window);
    Write(window, driver, "Unverified", "<p>Kept.</p>");
    // The two prompts come in this order: No to the question leads to the notice that the message
    // was not sent.
    prompts.Expect("You have not verified your reply address with the Amazon SES service.", Answer::No);
    prompts.Expect("Your message has not been sent.  You have not verified your reply address with the Amazon SES "
                   "service.");
    window.btnSendClick(EditorSendKind::Now);
    EXPECT_FALSE(window.TaskStored());
    EXPECT_TRUE(window.isVisible()) << "the message stays in its window";
    // The refusal comes before anything is stored, so no half-made task is left in the table.
    EXPECT_EQ(tasks.RecordCount(), 0);
    // The message still counts as modified, so closing the window at the end may ask about it.
    prompts.Allow("Do you want to save changes?", Answer::No);
}

TEST_F(SendMessageWindowTest, PersonalizingAMessageToSeveralAsksOnceForAMessageEach)
{
    UseSmtpServer();
    // A limit of 0 turns off the rule that gives few recipients a message each. The same three
    // members that get one message each in the first test now share one, with their addresses
    // hidden.
    Instance<TSendingSettings>().AutoIndividualizeMaxRecipientCount = 0;
    TdlgSendMessage window;
    WindowDriver driver(window);
    Write(window, driver, "Hello", "<p>Dear %FullName%</p>");
    ASSERT_EQ(window.GetRecipientsPerMessage(), 49);
    EXPECT_TRUE(window.RecipientsHidden());

    // Cancel reports failure and leaves the count per message as it was, so the same question can
    // come up again below.
    prompts.Expect("separate emails to each recipient", Answer::Cancel);
    EXPECT_FALSE(window.Editor().CheckPersonalization(true));
    EXPECT_EQ(window.GetRecipientsPerMessage(), 49);
    // The tick is stored together with the Ok and turns up in DontWarnWhenSwitchingToPersonalized.
    // Agreeing also changes the count to 1, and with one recipient per message there is nobody to
    // hide.
    prompts.ExpectAndTick("separate emails to each recipient", Answer::Ok);
    EXPECT_TRUE(window.Editor().CheckPersonalization(true));
    EXPECT_EQ(window.GetRecipientsPerMessage(), 1);
    EXPECT_FALSE(window.RecipientsHidden());
    EXPECT_TRUE(Instance<TProgramSettings>().DontWarnWhenSwitchingToPersonalized);
}

TEST_F(SendMessageWindowTest, ADroppedPngIsAttachedAndOnlyGifAndJpegAreOfferedForInsertion)
{
    UseSmtpServer();
    // A second profile beside the SMTP one. It is only saved here and comes into use with
    // SelectProfile further down, so the first two drops happen under SMTP.
    TSendingProfile amazon;
    amazon.SendingMethod = MethodNumber(SendingMethod::AmazonSes);
    amazon.Sender = MakeSmtpAddress("list@example.org");
    ASSERT_TRUE(Instance<TSendingProfiles>().SaveChangesToProfile(amazon));
    TdlgSendMessage window;
    WindowDriver driver(window);
    ASSERT_TRUE(driver.WaitFor([&] { return window.Editor().IsDocumentReady(); }, "the editor"));
    const auto drop = [&](const QString& name) {
        // Each file holds just the word "picture", so the window can tell the kinds apart only by
        // the file name.
        const QString file = WriteFile(name, QByteArray("picture"));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        // As a drag does: the window accepts the files as they enter, then takes them.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // sendEvent returns after the event has been handled, so a prompt appears during the drop
        // and must be expected before it.
        QApplication::sendEvent(&window, &event);
        return file;
    };
    const QString png = drop("chart.png");
    // The PNG above was attached without a question. For a JPEG the window offers to insert it
    // into the message, and No attaches it instead.
    prompts.Expect("You have dropped an image (photo.jpg) onto the window.", Answer::No);
    const QString jpeg = drop("photo.jpg");
    // Both files are listed in the order in which they were dropped.
    EXPECT_EQ(window.Editor().Attachments().GetAttachments(), (QStringList{png, jpeg}));

    // Through Amazon a program is refused, with the reason.
    window.SelectProfile(amazon.ID);
    prompts.Expect("cannot be attached to your message because it is not an Amazon SES supported file type");
    drop("setup.exe");
    // Still the PNG and the JPEG: the refused program was not added.
    EXPECT_EQ(window.Editor().Attachments().GetAttachments().size(), 2);

    // A subject of one of the two words shows the button that plays its clip.
    driver.Type("edtSubject", "LAUGH");
    EXPECT_TRUE(driver.Find<QPushButton>("btnSubjectFun").isVisible());
    EXPECT_EQ(driver.Find<QPushButton>("btnSubjectFun").text(), "Laugh");
    EXPECT_TRUE(QFile::exists(SharedDataFolder() + "Sounds/laugh.wav"));
    // The whole subject has to be the word, in capitals or not. "Laughter" merely begins with it,
    // so the button goes away again.
    driver.Type("edtSubject", "Laughter");
    EXPECT_FALSE(driver.Find<QPushButton>("btnSubjectFun").isVisible());
}

TEST_F(SendMessageWindowTest, AnEditedTaskKeepsItsRecipientsAndName)
{
    UseSmtpServer();
    prompts.Allow("character set for your message could not be determined", Answer::Yes);
    {
        // The block closes the first window, so the second one can take the message only from the
        // stored task.
        TdlgSendMessage window;
        WindowDriver driver(window);
        Write(window, driver, "First", "<p>One.</p>");
        window.btnSendClick(EditorSendKind::Now);
        ASSERT_TRUE(window.TaskStored());
    }
    // The name is written straight into the record that the send left current, so it differs from
    // the subject. Saving a new subject must not replace it.
    tasks.Edit();
    tasks.Set(SendTask::TaskName, "Named");
    tasks.Post();

    TdlgSendMessage window;
    // The mode and the argument are set before the driver shows the window, which then loads the
    // current task.
    window.SetEditMode(true);
    window.SetStartArgument("T~A~S~K");
    WindowDriver driver(window);
    ASSERT_TRUE(driver.WaitFor([&] { return driver.Find<QLineEdit>("edtSubject").text() == "First"; }));
    // The two recipients stored with the task. The members displayed in the main window, Bob
    // included, would make three.
    EXPECT_EQ(window.RecipientTotal(), 2);
    driver.Type("edtSubject", "Second");
    EXPECT_TRUE(window.SaveTaskChanges());
    EXPECT_EQ(TaskSubject(), "Second");
    EXPECT_EQ(tasks.Get(SendTask::TaskName), "Named");
    EXPECT_EQ(tasks.Get(SendTask::RecipientTotal), 2);
}

TEST_F(SendMessageWindowTest, TheTaskCommandsOpenTheMessageAndTheScheduleOfTheCurrentTask)
{
    UseSmtpServer();
    prompts.Allow("character set for your message could not be determined", Answer::Yes);
    {
        TdlgSendMessage window;
        WindowDriver driver(window);
        Write(window, driver, "Stored", "<p>Kept.</p>");
        window.btnSendClick(EditorSendKind::Now);
        ASSERT_TRUE(window.TaskStored());
    }
    // The task commands reach the windows through these services, so the program's own are
    // provided before the commands are called.
    ProvideMessageWindows();
    Provide<SendingHost, ProgramSendingHost>();
    EXPECT_TRUE(Instance<MessageWindows>().ProvidesMessageWindow());
    {
        const ExpectedDialog message([](WindowDriver& window) {
            // The task's message is loaded after the dialog opens, so the script waits for the
            // subject before it looks at the buttons.
            ASSERT_TRUE(window.WaitFor([&] { return window.Find<QLineEdit>("edtSubject").text() == "Stored"; }));
            EXPECT_FALSE(window.Find<QWidget>("btnTo").isEnabled()) << "the recipients of a task stay";
            window.Cancel();
        });
        // Works on the current record, which is still the task stored above. False reports that
        // the script cancelled, as it does for the schedule below.
        EXPECT_FALSE(EditCurrentSendTaskMessage(Instance<SendingHost>()));
    }
    const ExpectedDialog schedule([](WindowDriver& dialog) {
        EXPECT_TRUE(dialog.Find<QWidget>("pnlEditOptions").isVisible());
        dialog.Cancel();
    });
    EXPECT_FALSE(EditCurrentSendTaskSchedule(Instance<SendingHost>()));
}

TEST_F(SendMessageWindowTest, TheInsertFieldButtonOpensThePickerAndItsArrowTheFields)
{
    TdlgSendMessage window;
    WindowDriver driver(window);
    Write(window, driver, "Hello", "<p>Dear </p>");
    HtmlControl& html = window.Editor().HTMLEditor();
    // The fields are inserted at the caret, so the editor needs the focus and the caret has to
    // stand behind "Dear ".
    html.setFocus();
    html.MoveCaretToEnd();
    // The source is read from a mirror that follows the document with a delay. If the mirror does
    // not catch up, the empty string contains no field, and the surrounding WaitFor simply tries
    // again.
    const auto body = [&] { return html.WaitForMirror() ? window.Editor().GetHTMLSource() : QString(); };
    {
        const ExpectedDialog picker([](WindowDriver& dialog) {
            EXPECT_EQ(dialog.Window().windowTitle(), "Insert Personalization Field");
            auto& fields = dialog.Find<QListWidget>("lbxFields");
            // Matched by its beginning, so the test does not depend on what the entry shows after
            // the name.
            const QList<QListWidgetItem*> found = fields.findItems("Full Name", Qt::MatchStartsWith);
            ASSERT_FALSE(found.isEmpty());
            // A real click at the centre of the entry. It goes to the viewport, because that is
            // the widget which receives the mouse events of a list.
            QTest::mouseClick(fields.viewport(), Qt::LeftButton, {}, fields.visualItemRect(found.first()).center());
            // The choice has to arrive in the edit field before OK, or there would be nothing to
            // insert.
            dialog.WaitFor([&] { return !dialog.Find<QLineEdit>("edtSelectedField").text().isEmpty(); },
                           "the chosen field");
            dialog.Click("btnOK");
        });
        driver.Click("btnPersonalize");
    }
    EXPECT_TRUE(driver.WaitFor([&] { return body().contains("%FullName%"); }, "the picked field"))
        << body().toStdString();
    // The arrow lists the fields themselves, not a lone item that holds them.
    driver.ChooseFromArrow("btnPersonalize", "First Name (%FirstName%)");
    EXPECT_TRUE(driver.WaitFor([&] { return body().contains("%FirstName%"); }, "the field of the menu"))
        << body().toStdString();
    // Other recipients build the menu anew.
    window.Chooser().NotifyChange();
    driver.ChooseFromArrow("btnPersonalize", "Last Name (%LastName%)");
    EXPECT_TRUE(driver.WaitFor([&] { return body().contains("%LastName%"); }, "the field after the change"))
        << body().toStdString();
    SaveScreenshot(window, ScreenshotPath(Path(), "new-message-fields.png"));
}

TEST_F(SendMessageWindowTest, ThePictureTabOffersTheCommandsOfTheSelectedPicture)
{
    TPVBitmap picture;
    ASSERT_TRUE(picture.Allocate(160, 100, pv24RGB));
    // Columns 0 to 79 get one colour and 80 to 159 the other, so the picture has two clearly
    // different halves.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 160; ++x)
            picture.SetPixel24(x, y, x < 80 ? 0xD04020u : 0x2060C0u);
    QDir().mkpath(Path("pics"));
    ASSERT_TRUE(TPictavoIO::CreateForBitmap(picture)->SaveToFile(Path("pics/ribbon.png"), kFileTypePNG));

    TdlgSendMessage window;
    WindowDriver driver(window);
    Write(window, driver, "Pictures", "<p>See the picture:</p>");
    TfraEditor& editor = window.Editor();
    HtmlControl& html = editor.HTMLEditor();
    html.setFocus();
    html.MoveCaretToEnd();
    editor.InsertPicture(Path("pics/ribbon.png"), true);
    // The picture loads in the background. A width of 160, that of the bitmap, shows that the
    // image itself has arrived and not just its place in the text.
    ASSERT_TRUE(
        driver.WaitFor([&] { return html.Pictures().size() == 1 && html.Pictures()[0].Width == 160; }, "the picture"));
    ASSERT_TRUE(html.SelectPicture(0));
    // The picture was selected by code, so the buttons are brought up to date with the selection
    // explicitly before their state is checked.
    editor.UpdateEditorButtons();
    window.findChild<Ribbon*>("ribbon")->SetCurrentPage(window.findChild<RibbonPage*>("tabPicture"));

    for (const char* name :
         {"btnInsertClipArt", "btnPictureCrop", "btnRotateHeader", "btnPictureColorHeader", "btnPictureEffectsHeader",
          "btnFixAspect", "btnResetPictureSize", "btnPictureAlignHeader", "btnPictureBorderHeader"}) {
        const auto& button = driver.Find<QToolButton>(name);
        EXPECT_TRUE(button.isVisible()) << name;
        EXPECT_TRUE(button.isEnabled()) << name;
    }

    // The window as it looks, with the document that the engine draws, and a menu when one is open.
    const auto shot = [&](const QString& name, QMenu* menu) {
        // Grabbing the window gives the widgets but not the document, so the engine's snapshot is
        // painted over it at the position of the HTML control.
        QPixmap image = window.grab();
        QPainter painter(&image);
        painter.drawImage(html.mapTo(&window, QPoint(0, 0)), html.Snapshot());
        // An open menu is a window of its own and missing from the grab. Its screen position is
        // converted to the coordinates of the message window before it is painted in.
        if (menu)
            painter.drawPixmap(window.mapFromGlobal(menu->pos()), menu->grab());
        // The painter has to let go of the pixmap before the pixmap is saved.
        painter.end();
        const QString scaled = QString(name).replace(".png", QString("@%1x.png").arg(window.devicePixelRatio()));
        EXPECT_TRUE(image.save(ScreenshotPath(Path(), scaled), "PNG"));
    };
    shot("new-message-picture.png", nullptr);
    for (const auto& [buttonName, file] : {std::pair{"btnRotateHeader", "new-message-picture-rotate.png"},
                                           std::pair{"btnPictureColorHeader", "new-message-picture-colors.png"},
                                           std::pair{"btnPictureEffectsHeader", "new-message-picture-effects.png"}}) {
        auto& button = driver.Find<QToolButton>(buttonName);
        // The menu may belong to the button itself or to its default action, and both kinds are
        // accepted.
        QMenu* menu = button.menu() ? button.menu() : button.defaultAction()->menu();
        ASSERT_NE(menu, nullptr) << buttonName;
        // popup() returns at once, unlike exec(), so the test can go on to examine the open menu.
        // It opens at the lower left corner of the button.
        menu->popup(button.mapToGlobal(QPoint(0, button.height())));
        ASSERT_TRUE(driver.WaitFor([&] { return menu->isVisible(); }, "the menu"));
        for (QAction* item : menu->actions())
            EXPECT_TRUE(item->isSeparator() || item->isEnabled()) << item->text().toStdString();
        shot(file, menu);
        // Closed before the next pass, so that each picture shows one menu only.
        menu->hide();
    }
}

}  // namespace
