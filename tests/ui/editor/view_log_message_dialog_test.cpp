#include "app/sending_timer.h"
#include "database/tables/processing_error_table.h"
#include "database/tables/send_log_table.h"
#include "members/processing_error_log.h"
#include "platform/program_state.h"
#include "sending/sending_profiles.h"
#include "tests/support/list_test.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/data_grid.h"
#include "ui/editor/attachments_frame.h"
#include "ui/editor/editor_frame.h"
#include "ui/editor/html_control.h"
#include "ui/editor/view_log_message_dialog.h"
#include "ui/editor/view_message_header.h"
#include "ui/sending/send_log_line_view.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QUrl>

namespace {

/// A picture of one colour, to tell in a snapshot whether it was shown.
QByteArray SolidPng(QColor colour)
{
    // The format has no transparency, so nothing behind the picture can mix into its colour when
    // it is painted.
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Looks at every second pixel of every second row, which is plenty for a picture of 60 by 60. The
// colour must match exactly, so this suits only plain areas stored without loss, as SolidPng makes
// them.
bool ShowsColour(const QImage& image, QColor colour)
{
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

/// A message window that notes what it was asked to open.
class RecordingMessageWindows : public NoMessageWindows {
public:
    bool ShowMessageWindow(const QString& source, bool, const QStringList*) override
    {
        // Only the source is kept; the other two arguments are not recorded.
        Sources << source;
        return false;
    }
    // This answer decides whether the viewer offers to send a message again, as the resend test
    // shows.
    bool ProvidesMessageWindow() const override { return true; }

    QStringList Sources;
};

class ViewLogMessageTest : public ListTest {
protected:
    QString Screenshot(const QString& name) const
    {
        const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        // A variable that is set but empty counts as not set, and the picture then goes into the
        // test's own folder.
        return (folder.isEmpty() ? Path() : folder + '/') + name;
    }

    // Adds one record and returns its index. By their use in the tests, type 1 is an HTML email, 2
    // a text message and 3 a letter in RTF; only type 1 is marked as HTML.
    int AddSentMessage(const QString& subject, const QString& body, const QString& logFile = {}, int type = 1)
    {
        Table& log = dm.tblSendLog;
        log.Append();
        log.Set(SendLog::Date, kTestTime);
        // The viewer's header joins the next two values into one line, "Members (News)".
        log.Set(SendLog::Recipients, "Members");
        log.Set(SendLog::RecipientString, "News");
        log.Set(SendLog::RecipientCount, 12345);
        log.Set(SendLog::SenderEmail, "news@example.org");
        log.Set(SendLog::SenderName, "News Team");
        log.Set(SendLog::Subject, subject);
        log.Set(SendLog::Body, body);
        log.Set(SendLog::HTMLFormat, type == 1);
        log.Set(SendLog::SendLogFile, logFile);
        log.Set(SendLog::ExtraInt, type);
        log.Post();
        // Read after Post from the current record, so it relies on the cursor staying on the
        // record just added. Tests that view this record without moving the cursor rely on that
        // too.
        return log.Get(SendLog::Index);
    }

    // The error table serves messages that could not be processed as well as failed actions. For a
    // message the subject goes into Group, the body into Details and the list of its files, one to
    // a line, into CustomFields.
    void AddError(int action, const QString& subject, const QString& body, const QStringList& files = {})
    {
        Table& errors = dm.tblErrors;
        errors.Append();
        errors.Set(ProcessingError::Date, kTestTime);
        errors.Set(ProcessingError::Action, action);
        errors.Set(ProcessingError::Email, "stranger@example.net");
        errors.Set(ProcessingError::FullName, "A Stranger");
        errors.Set(ProcessingError::Group, subject);
        errors.Set(ProcessingError::Details, body);
        errors.Set(ProcessingError::CustomFields, files.join("\r\n"));
        errors.Post();
    }

    /// Three lines for each recipient of a large mailing.
    QString WriteLog(int recipients)
    {
        // This line is row 0, so recipient i takes rows 1 + 3i to 3 + 3i. The find test counts its
        // rows from this.
        QByteArray log = "Sending started\r\n";
        for (int i = 0; i < recipients; ++i)
            log += QString("Sending to member%1@example.org\r\n  Accepted\r\n  Sent\r\n").arg(i).toUtf8();
        return WriteFile("list/SendLogs/Mail_Sent_2025-03-12_103000.txt", log);
    }

    static QAction& Action(const QWidget& window, const QString& name)
    {
        QAction* action = window.findChild<QAction*>(name);
        EXPECT_NE(action, nullptr) << name;
        return *action;
    }

    // Only an HTML message has a document to wait for; a plain one is ready at once.
    static bool Ready(TfraEditor& editor) { return !editor.HTMLMode || editor.IsDocumentReady(); }
};

}  // namespace

TEST_F(ViewLogMessageTest, StepsThroughTheGridsSentMessagesAndShowsEachWithItsHeader)
{
    AddSentMessage("First mailing", "<p>One</p>");
    AddSentMessage("Second mailing", "<p>Two</p>");
    AddSentMessage("A letter", R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 Dear member,\par see you.})", {}, 3);
    DataGrid grid;
    grid.SetCursor(&dm.tblSendLog);
    // Adding records leaves the cursor on the last one, so it is moved back to start at the first
    // mailing.
    dm.tblSendLog.First();

    TdlgViewLogMessage viewer(ViewedMessageSource::SentMessages, &grid);
    ASSERT_TRUE(viewer.ShowCurrentMessage());
    WindowDriver window(viewer);
    // Waits for the text as well as for readiness. After a step the editor may still report the
    // earlier document as ready, and the text tells the two apart.
    window.WaitFor([&] { return Ready(viewer.Editor()) && viewer.Editor().GetHTMLSource().contains("One"); },
                   "the first message");
    EXPECT_EQ(viewer.Header().GetSubject(), "First mailing");
    EXPECT_EQ(viewer.Header().GetRecipients(), "Members (News)");
    EXPECT_EQ(viewer.Header().GetSender(), "News Team <news@example.org>");
    EXPECT_EQ(viewer.Title(), "View Message");
    EXPECT_FALSE(Action(viewer, "actPrior").isEnabled());
    EXPECT_FALSE(Action(viewer, "actShowLog").isEnabled()) << "a message without a log";
    viewer.Editor().HTMLEditor().Snapshot();  // once the engine has painted
    window.SaveScreenshot(Screenshot("view_message.png"));

    window.Trigger("actNext");
    window.WaitFor([&] { return Ready(viewer.Editor()) && viewer.Editor().GetHTMLSource().contains("Two"); },
                   "the second message");
    EXPECT_EQ(viewer.Header().GetSubject(), "Second mailing");
    EXPECT_TRUE(Action(viewer, "actPrior").isEnabled());

    // A letter shows in the plain preview, without the subject row.
    window.Trigger("actNext");
    // No wait is needed here: a letter goes into the plain preview, not through the HTML engine.
    EXPECT_EQ(viewer.Title(), "View Letter");
    EXPECT_FALSE(Action(viewer, "actNext").isEnabled());
    EXPECT_FALSE(window.Find<QLineEdit>("edtSubject").isVisible());
    // The RTF codes are gone and the paragraph mark has become a line break.
    EXPECT_EQ(window.Find<QTextEdit>("wpPreview").toPlainText(), "Dear member,\nsee you.");
    window.SaveScreenshot(Screenshot("view_letter.png"));

    window.Trigger("actPrior");
    window.Trigger("actPrior");
    EXPECT_EQ(viewer.Header().GetSubject(), "First mailing");
    EXPECT_EQ(dm.tblSendLog.Get(SendLog::Subject), "First mailing") << "the grid's cursor moved with the viewer";
}

TEST_F(ViewLogMessageTest, AStrangersMessageRunsNoScriptAndLoadsOnlyItsOwnFiles)
{
    // Green is the picture that belongs to the message and red the one that does not, so a
    // snapshot tells which of them was loaded.
    const QString own = WriteFile("~qvn_run/own.png", SolidPng(QColor(0, 200, 0)));
    const QString local = WriteFile("private/secret.png", SolidPng(QColor(220, 0, 0)));
    // Script could run in two ways here, and each would leave its own trace: the onload handler
    // sets an attribute on the body, and the script element changes the paragraph and the title.
    // The two pictures are named by content id and by the address of a local file.
    const QString html = QString("<html><body onload=\"document.body.setAttribute('data-ran','onload')\">"
                                 "<p id=\"text\">Hello from outside</p>"
                                 "<img src=\"cid:own@part\" width=\"60\" height=\"60\">"
                                 "<img src=\"%1\" width=\"60\" height=\"60\">"
                                 "<script>document.getElementById('text').textContent = 'script ran';"
                                 "document.title = 'script ran';</script>"
                                 "</body></html>")
                             .arg(QUrl::fromLocalFile(local).toString());
    // The entry ties the content id own@part to a file on the disk. This is how the cid: address
    // in the body finds its picture.
    AddError(kUnprocessedMessageAction, "Hello there", html, {"CID//own@part///" + own});
    dm.tblErrors.First();

    TdlgViewLogMessage viewer(ViewedMessageSource::UnknownMessages, nullptr);
    ASSERT_TRUE(viewer.ShowCurrentMessage());
    WindowDriver window(viewer);
    HtmlControl& control = viewer.Editor().HTMLEditor();
    window.WaitFor([&] { return control.IsDocumentReady(); }, "the message");
    // The green picture has to be seen first. Until the engine has painted, the red one would be
    // missing in any case and its absence would prove nothing.
    window.WaitFor([&] { return ShowsColour(control.Snapshot(), QColor(0, 200, 0)); }, "the message's own picture");
    EXPECT_EQ(viewer.Title(), "View Unknown Message");
    EXPECT_EQ(viewer.Header().GetRecipients(), "Administrator (Message retrieved from POP Server)");
    EXPECT_FALSE(window.Find<QLineEdit>("edtCount").isVisible());
    EXPECT_TRUE(control.BodyText().contains("Hello from outside"));
    EXPECT_FALSE(control.BodyText().contains("script ran"));
    EXPECT_NE(control.Title(), "script ran");
    // The handler's own text in the source does not match this string, which would appear only if
    // the handler had run and set the attribute.
    EXPECT_FALSE(control.Source().contains("data-ran=\"onload\""));
    EXPECT_FALSE(ShowsColour(control.Snapshot(), QColor(220, 0, 0))) << "a local file that the message names";
    // These actions are hidden, not just greyed out: a received message has no recipients to
    // search for, and without a grid there is nothing to step through.
    for (const char* name : {"actResend", "actFindRecipients", "actFindResponses", "actPrior", "actNext"})
        EXPECT_FALSE(Action(viewer, name).isVisible()) << name;
    EXPECT_FALSE(Action(viewer, "actShowLog").isEnabled());
    window.SaveScreenshot(Screenshot("view_unknown_message.png"));
}

TEST_F(ViewLogMessageTest, SteppingPastTheLastUnknownMessageClosesTheViewer)
{
    AddError(kUnprocessedMessageAction, "First", "Plain one");
    // Action 1 is another kind of record in the same table. One stands between the messages and
    // one after the last, so stepping has to skip both.
    AddError(1, "A failed subscribe", "");
    AddError(kUnprocessedMessageAction, "Second", "Plain two");
    AddError(1, "Another failed subscribe", "");
    DataGrid grid;
    grid.SetCursor(&dm.tblErrors);
    dm.tblErrors.First();

    TdlgViewLogMessage viewer(ViewedMessageSource::UnknownMessages, &grid);
    ASSERT_TRUE(viewer.ShowCurrentMessage());
    WindowDriver window(viewer);
    EXPECT_EQ(viewer.Header().GetSubject(), "First");
    window.Trigger("actNext");
    EXPECT_EQ(viewer.Header().GetSubject(), "Second") << "the failed subscribe is passed over";
    EXPECT_TRUE(viewer.isVisible());
    // Only a failed subscribe is left, so there is no next message and the viewer closes with a
    // rejected result instead of staying on the old one.
    window.Trigger("actNext");
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_EQ(viewer.result(), QDialog::Rejected);
}

TEST_F(ViewLogMessageTest, TheLogPageShowsALongLogInPiecesAndFindsInAllOfIt)
{
    const QString log = WriteLog(40000);
    // The stored folder does not exist. The viewer must find the log by its file name among the
    // list's own logs, as after a move of the list.
    AddSentMessage("Big mailing", "<p>Hello</p>", "/moved/away/" + QFileInfo(log).fileName());
    // No grid is needed: the cursor still stands on the record just added.
    TdlgViewLogMessage viewer(ViewedMessageSource::SentMessages, nullptr);
    ASSERT_TRUE(viewer.ShowCurrentMessage());
    WindowDriver window(viewer);
    window.Trigger("actShowLog");
    SendLogLineView& view = viewer.Log();
    EXPECT_TRUE(viewer.LogPageShown());
    EXPECT_TRUE(window.Find<QLabel>("lblLog").text().startsWith("Sending Log as at "));
    EXPECT_FALSE(view.IsComplete());
    // The whole log has 120001 lines, the opening one and three for each recipient. Fewer must be
    // in the view at first, or opening a large log would mean loading all of it.
    EXPECT_LT(view.LineCount(), 3 * 40000 + 1);
    EXPECT_EQ(Action(viewer, "actPrint").toolTip(), "Print the sending log");

    // There is nothing to look for yet, so the button is off until some text is typed.
    EXPECT_FALSE(window.Find<QPushButton>("btnFind").isEnabled());
    window.Type("edtFind", "member39999@");
    window.Click("btnFind");
    // The last recipient's first row, 119998, is close to the end of the file, so the search must
    // reach past the part loaded at first.
    EXPECT_EQ(view.MatchRow(), 1 + 3 * 39999);
    window.Type("edtFind", "accepted");
    window.PressOn("edtFind", Qt::Key_Return);
    // Row 2 is the first recipient's "Accepted", found although the search text is in small
    // letters.
    EXPECT_EQ(view.MatchRow(), 2) << "a changed text starts at the beginning";
    window.PressOn("memLog", Qt::Key_F3);
    // The next match is three rows further on, in the second recipient's lines. F3 works from the
    // log itself and not only from the search box.
    EXPECT_EQ(view.MatchRow(), 5) << "and the next search after the match";
    window.SaveScreenshot(Screenshot("view_message_log.png"));

    prompts.ExpectChoice("Save Log to File", Path("Saved.txt"));
    window.Trigger("actSave");
    // Both files are compared in full, so saving must write the whole log and not only the pieces
    // shown.
    EXPECT_EQ(ReadFile(Path("Saved.txt")), ReadFile(log));

    window.Trigger("actShowMessage");
    // Printing follows the page on show, and the tool tip changes back with it.
    EXPECT_EQ(Action(viewer, "actPrint").toolTip(), "Print this message");
}

namespace {

/// The main window's member search, recording what it was asked for.
class SearchingLinks : public NoMessageViewerLinks {
public:
    bool Provided() const override { return true; }
    bool SearchMembers(const QString& field, const QString& value) override
    {
        // Kept as field=value, so a test can check the field and the message tag in one
        // comparison.
        Searches << field + "=" + value;
        // Set by the test before each viewer opens, to play a search with or without members
        // found.
        return Found;
    }
    QStringList Searches;
    bool Found = false;
};

}  // namespace

TEST_F(ViewLogMessageTest, FindRecipientsSearchesTheMembersAfterTheViewerCloses)
{
    const int id = AddSentMessage("Spring offers", "<p>Hello</p>");
    auto& links = Provide<MessageViewerLinks, SearchingLinks>();
    // Both references point into the object just provided, so setting found below changes what the
    // next search returns.
    const QStringList& searches = links.Searches;
    bool& found = links.Found;
    // A search that finds nobody reports the viewer as merely closed. One that finds members gives
    // the same result for recipients and for responses.
    const struct {
        const char* action;
        bool found;
        int result;
    } cases[] = {{"actFindRecipients", false, kViewerClosed},
                 {"actFindResponses", true, kViewerFindResponses},
                 {"actFindRecipients", true, kViewerFindResponses},
                 {"actResend", true, kViewerResend}};
    // The last case needs this, because the resend action is offered only where a message window
    // exists.
    Provide<MessageWindows, RecordingMessageWindows>();
    for (const auto& [action, searchFinds, result] : cases) {
        found = searchFinds;
        if (!searchFinds)
            prompts.Expect("The recipients of this sending task could not be found.");
        // The lambda holds its own copy of the action's name. It must be made before the viewer is
        // shown, since ShowLogMessageViewer returns only when the viewer has closed.
        const ExpectedDialog viewer([action = QString(action)](WindowDriver& window) { window.Trigger(action); });
        dm.tblSendLog.First();
        EXPECT_EQ(ShowLogMessageViewer(ViewedMessageSource::SentMessages), result) << action;
    }
    const QString tag = QString("[MSG:%1]").arg(id);
    // Four cases give three searches, because sending again searches for nobody. The tag carries
    // the record's index, so index 7 would give [MSG:7].
    EXPECT_EQ(searches, QStringList({"Recipients of Message=" + tag, "Responded to Message=" + tag,
                                     "Recipients of Message=" + tag}));

    prompts.Expect("The selected message is no longer available in the Sending Log.");
    // No record has this index, so the message appears and no viewer is expected.
    ViewSendLogMessage(id + 100);
}

TEST_F(ViewLogMessageTest, ResendIsOfferedForAnEmailWhereTheMessageWindowExistsAndOpensIt)
{
    const int email = AddSentMessage("Spring offers", "<p>Hello</p>");
    const int sms = AddSentMessage("", "Hello by text", {}, 2);
    // Both conditions must hold: an email without a message window is not offered again, and
    // neither is a text message with one.
    const struct {
        int message;
        bool windowExists;
        bool offered;
    } cases[] = {{email, false, false}, {email, true, true}, {sms, true, false}};
    for (const auto& [message, windowExists, offered] : cases) {
        if (windowExists)
            Provide<MessageWindows, RecordingMessageWindows>();
        else
            Provide<MessageWindows, NoMessageWindows>();
        const ExpectedDialog viewer(
            [&, message = message, windowExists = windowExists, offered = offered](WindowDriver& window) {
                EXPECT_EQ(Action(window.Window(), "actResend").isVisible(), offered) << message << windowExists;
                window.Window().close();
            });
        ViewSendLogMessage(message);
    }

    // The profiles are loaded from a file that has none, so the SMTP profile saved below is the
    // only one when the message is sent again.
    WriteFile("Accounts.ini", "[Settings]\nSendingProfileCount=0\n");
    TSendingProfiles& profiles = Instance<TSendingProfiles>();
    profiles.LoadFromIni(Path("Accounts.ini"));
    TSendingProfile profile;
    profile.SendingMethod = MethodNumber(SendingMethod::Smtp);
    profile.Sender = MakeSmtpAddress("list@example.org");
    ASSERT_TRUE(profiles.SaveChangesToProfile(profile));
    // A new recorder takes the place of those used in the loop, so its list starts empty.
    auto& windows = Provide<MessageWindows, RecordingMessageWindows>();
    const ExpectedDialog viewer([](WindowDriver& window) { window.Trigger("actResend"); });
    ViewSendLogMessage(email);
    // The source is a fixed text without an index. The message window has to learn which message
    // is meant from the cursor, which is why the cursor is checked next.
    EXPECT_EQ(windows.Sources, QStringList({"L~O~G"})) << "the sent message opens again in the message window";
    EXPECT_EQ(dm.tblSendLog.Get(SendLog::Index), email);
}

TEST_F(ViewLogMessageTest, DeletingAMessageTakesItsLogAlongAndShowsTheNextOne)
{
    // Here the stored path is the file's real one, so its disappearance can be checked directly.
    const QString firstLog = WriteFile("list/SendLogs/first.txt", "Sending started\n");
    AddSentMessage("First mailing", "<p>One</p>", firstLog);
    AddSentMessage("Second mailing", "<p>Two</p>");
    DataGrid grid;
    grid.SetCursor(&dm.tblSendLog);
    dm.tblSendLog.First();
    TdlgViewLogMessage viewer(ViewedMessageSource::SentMessages, &grid);
    ASSERT_TRUE(viewer.ShowCurrentMessage());
    WindowDriver window(viewer);
    EXPECT_TRUE(Action(viewer, "actShowLog").isEnabled());

    window.Trigger("actDelete");
    EXPECT_FALSE(QFile::exists(firstLog));
    EXPECT_EQ(dm.tblSendLog.RecordCount(), 1);
    // With the first record gone the cursor stands on the second, and the viewer shows it without
    // a step by the user.
    EXPECT_EQ(viewer.Header().GetSubject(), "Second mailing");
    // The actions are worked out again for the new message, which has no log.
    EXPECT_FALSE(Action(viewer, "actShowLog").isEnabled());

    // This removes the last record, so unlike the first deletion there is no message to move on
    // to.
    window.Trigger("actDelete");
    EXPECT_FALSE(viewer.isVisible()) << "nothing is left to show";
}
