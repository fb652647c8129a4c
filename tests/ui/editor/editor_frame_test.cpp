/*
 * Runs a TfraEditor inside a real window and checks how it loads, switches, pastes, formats,
 * checks and sends a message. A test first initializes the frame with a host, usually puts content
 * in, and then shows the window and waits, since an HTML document becomes ready only some time
 * after it is set. The host's callbacks write into the fixture's call list, and a counter tells
 * how many ready passes have ended. After a change to the document, tests wait for the mirror
 * before they read the selection or the source. Prompts are announced before the step that raises
 * them, with the answer to give.
 */
#include "app/program_settings.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/editor_settings.h"
#include "foundation/settings_folder.h"
#include "platform/program_state.h"
#include "sending/delivery_settings.h"
#include "sending/sending_profile.h"
#include "sending/sending_profiles.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/color_picker_button.h"
#include "ui/controls/url_edit.h"
#include "ui/editor/attachments_frame.h"
#include "ui/editor/editor_action_list.h"
#include "ui/editor/editor_frame.h"
#include "ui/editor/editor_frame_private.h"
#include "ui/editor/html_control.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

/// Where screenshots go when a developer asks for them, else the test's home.
QString ScreenshotFile(const QString& home, const QString& name)
{
    // An unset and an empty variable both count as no request. The home is joined to the name as
    // it stands, so it must already end in a separator, while the developer's folder gets a slash
    // added.
    const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
    return (folder.isEmpty() ? home : folder + '/') + name;
}

/// A window with a subject line above a frame, as the message windows have.
class EditorFrameTest : public ProgramTest {
protected:
    EditorFrameTest()
    {
        // Pictures that the frame writes land in the test's own folder. The setting is made before
        // the frame is constructed, so the frame never sees another value.
        Instance<TImageSettings>().TemporaryImagesFolder = Path("Images");
        window.resize(760, 520);
        auto* layout = new QVBoxLayout(&window);
        subject = new QLineEdit(&window);
        subject->setObjectName("edtSubject");
        layout->addWidget(subject);
        frame = new TfraEditor(&window);
        layout->addWidget(frame, 1);
        // Counts finished passes, so a wait can tell a document that has merely loaded from one
        // that has also been through the frame's own pass. The count is never reset, so it guards
        // the first load of a test and no later one.
        QObject::connect(frame, &TfraEditor::DocumentReadyPassDone, frame, [this] { ++readyPasses; });
    }

    // Builds a host without OnSend, which decides the send commands that the frame offers. The
    // callbacks capture the fixture, so what a test does to calls or allowPersonalization after
    // Initialize still takes effect.
    EditorHost Host()
    {
        EditorHost host;
        host.SubjectEdit = subject;
        host.PersonalizationFieldSet = 3;
        host.OnUpdateHeading = [this](TfraEditor&) { calls << "heading"; };
        // The bool goes into the text as a number, so a switch that carried the text over reads
        // "mode 1" and one that did not reads "mode 0".
        host.OnModeChanged = [this](TfraEditor&, bool carried) { calls << QString("mode %1").arg(carried); };
        host.OnPersonalizationUsed = [this](TfraEditor&, bool& allow) { allow = allowPersonalization; };
        return host;
    }

    // The driver is made on the first call and kept. A test can therefore initialize and fill the
    // frame before the window appears, which several tests depend on.
    WindowDriver& Show()
    {
        if (!driver)
            driver = std::make_unique<WindowDriver>(window);
        return *driver;
    }

    auto& State() { return EditorFrameAccess::Of(*frame); }
    HtmlControl& Html() { return *State().Html; }
    QAction& Action(const char* name) { return frame->Actions()[name]; }

    /// Shows the window and waits until the document holds the text.
    void WaitForDocument(const QString& text = {})
    {
        WindowDriver& shown = Show();
        // Readiness alone is not enough, because the pass may still be putting content in. An
        // empty text is contained in any body, so the default argument waits for readiness and the
        // first pass only.
        ASSERT_TRUE(shown.WaitFor(
            [&] { return frame->IsDocumentReady() && readyPasses > 0 && Html().BodyText().contains(text); },
            "the document"));
    }

    void WaitForMirror() { ASSERT_TRUE(Html().WaitForMirror()); }

    /// The user works in the document, not in the subject line.
    void FocusDocument()
    {
        // Commands such as paste and bold depend on where the focus is. The subject line must have
        // lost it and HTMLActive must agree before a test goes on, or the command could go to the
        // wrong control.
        Html().setFocus();
        ASSERT_TRUE(Show().WaitFor([&] { return !subject->hasFocus(); }, "the document's focus"));
        ASSERT_TRUE(frame->HTMLActive());
    }

    /// Saves the window as it looks, with the document that the engine draws apart from the widgets painted in.
    bool SaveScreenshot(const QString& name)
    {
        QPixmap picture = window.grab();
        // In plain text mode the grabbed widgets are already the whole picture, so nothing is
        // painted over them.
        if (frame->HTMLMode && Html().isVisible()) {
            QPainter painter(&picture);
            // The document's area is mapped to window coordinates because the grabbed picture
            // starts at the window's corner. The clip keeps a snapshot of another size from
            // spilling over the neighbouring widgets.
            const QRect area(Html().mapTo(&window, QPoint(0, 0)), Html().size());
            painter.setClipRect(area);
            painter.drawImage(area.topLeft(), Html().Snapshot());
        }
        return picture.save(ScreenshotFile(Path(), name), "PNG");
    }

    // Owns the subject line and the frame as their Qt parent, hence the plain pointers. It is
    // declared before the driver, which is built on it, so the driver is destroyed first.
    QWidget window;
    QLineEdit* subject = nullptr;
    TfraEditor* frame = nullptr;
    std::unique_ptr<WindowDriver> driver;
    QStringList calls;
    int readyPasses = 0;
    bool allowPersonalization = true;
};

// Until somebody edits the document, the body goes out with the spacing, attribute quoting and
// capitals it was loaded with, even though the ready pass has changed the live document's
// settings.
TEST_F(EditorFrameTest, HtmlPutInBeforeTheControlExistsLeavesAsGivenUntilItIsEdited)
{
    // The ready pass gives every document the last character set and the default font.
    Instance<TDeliverySettings>().OverrideCharSet = "iso-8859-1";
    Instance<TProgramSettings>().DefaultFontName = "Liberation Sans";
    Instance<TProgramSettings>().DefaultFontSize = 12;
    frame->Initialize(Host());
    const QString html = "<!-- saved by a designer -->\r\n<HTML><HEAD><TITLE>Spring</TITLE></HEAD>\r\n"
                         "<BODY><P   class=x>Dear  member,&nbsp;welcome</P></BODY></HTML>\r\n";
    frame->SetHTMLBody(html);
    // The window has not been shown, so no document is ready yet. The frame must answer from the
    // text it was given.
    EXPECT_FALSE(frame->IsDocumentReady());
    EXPECT_TRUE(frame->HasContent());
    // GetMessageBody starts at the HTML tag and leaves out the comment line before it, whereas
    // GetHTMLSource, further down, returns the text with that comment.
    const QString asLoaded = html.mid(html.indexOf("<HTML"));
    EXPECT_EQ(frame->GetMessageBody(false, false), asLoaded);

    WaitForDocument("welcome");
    WaitForMirror();
    QCoreApplication::processEvents();  // the control tells of the settings that the pass gave the document
    frame->UpdateEditorButtons();
    // Nothing typed a subject. The empty line took the title of the loaded document.
    EXPECT_EQ(subject->text(), "Spring");
    EXPECT_EQ(Html().CharSet().toLower(), "iso-8859-1");
    EXPECT_EQ(frame->GetMessageBody(false, false), asLoaded);
    EXPECT_EQ(frame->GetHTMLSource(), html);
    EXPECT_FALSE(frame->UserModified);

    // One typed character later the body is the document as the control writes it.
    Html().SetCaretPosition(5);
    Html().InsertText("!");
    // The source cache going inactive is the sign that the frame has noticed the edit. Reading the
    // body earlier could still give the loaded text.
    ASSERT_TRUE(Show().WaitFor([&] { return !frame->IsSourceCacheActive(); }, "the edit"));
    WaitForMirror();
    const QString edited = frame->GetMessageBody(false, false);
    EXPECT_NE(edited, asLoaded);
    EXPECT_TRUE(edited.contains("!")) << edited;
    EXPECT_TRUE(edited.startsWith("<html", Qt::CaseInsensitive)) << edited;
}

TEST_F(EditorFrameTest, TheReadyPassPutsPendingContentInItsOrder)
{
    frame->Initialize(Host());
    // A message longer than the old fixed end position: the signature must still come last.
    const QString longText = QString("word ").repeated(2500);
    frame->SetHTMLBody("<html><body><p>Body " + longText + "last</p></body></html>");
    frame->InsertHtmlAtCaret("<b>Inserted</b>");
    State().PendingSignatureHTML = "<p>Signature</p>";
    // Drops what Initialize and the setters recorded, so the heading call found at the end comes
    // from the ready pass or later.
    calls.clear();

    WaitForDocument("Signature");
    WaitForMirror();
    QCoreApplication::processEvents();  // the control tells of what the pass put in
    const QString text = Html().BodyText();
    EXPECT_TRUE(text.contains("Inserted")) << "the insertion went into the loaded document";
    // Both comparisons are needed. The insertion goes to the caret, so its place relative to
    // "last" is left open, but the signature must follow the two of them.
    EXPECT_GT(text.indexOf("Signature"), text.indexOf("last"));
    EXPECT_GT(text.indexOf("Signature"), text.indexOf("Inserted"));
    // Content that the pass puts in does not count as somebody's work on the message, although it
    // does end the use of the loaded source.
    EXPECT_TRUE(frame->Untouched);
    EXPECT_FALSE(frame->IsSourceCacheActive()) << "the signature changed what was loaded";
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.last(), "heading");
}

TEST_F(EditorFrameTest, TheFrameIsReadyOnlyOnceTheBodySetBeforeHasLoaded)
{
    frame->Initialize(Host());
    frame->SetHTMLBody("<html><body><p>Waiting body</p></body></html>");
    // Whenever the control or the frame has news, the frame is either not ready, or ready with the body in; and
    // once ready it stays so, where a user's OK would meet "loading" otherwise.
    QStringList faults;
    bool wasReady = false;
    // Looks for two faults: ready while the body is absent, and not ready after having been ready.
    // A fault is noted once per moment, so a long wait does not fill the report with repeats.
    auto probe = [&](const char* when) {
        const bool ready = frame->IsDocumentReady();
        QString fault;
        if (ready && !Html().BodyText().contains("Waiting body"))
            fault = QString("ready without the body at %1").arg(when);
        if (wasReady && !ready)
            fault = QString("loading again at %1").arg(when);
        if (!fault.isEmpty() && !faults.contains(fault))
            faults << fault;
        // Latches: once true it stays true, so a later relapse is caught however many probes lie
        // between.
        wasReady = wasReady || ready;
    };
    QObject::connect(&Html(), &HtmlControl::DocumentReady, frame, [&] { probe("the control's news"); });
    // The direct connection above probes while the signal is still being delivered, and this
    // queued one after control is back in the event loop. A state that is wrong only between the
    // two would escape a single probe.
    QObject::connect(
        &Html(), &HtmlControl::DocumentReady, frame, [&] { probe("the next event"); }, Qt::QueuedConnection);
    QObject::connect(frame, &TfraEditor::DocumentReadyPassDone, frame, [&] { probe("the end of the pass"); });
    ASSERT_TRUE(Show().WaitFor(
        [&] {
            probe("a wait");
            return frame->IsDocumentReady() && readyPasses > 0;
        },
        "the document"));
    // Lets queued probes run before the faults are judged.
    QCoreApplication::processEvents();
    probe("the end");
    EXPECT_TRUE(faults.isEmpty()) << faults.join("; ").toStdString();
    EXPECT_TRUE(Html().BodyText().contains("Waiting body"));
}

TEST_F(EditorFrameTest, ASignatureBecomesTheWholeOfABlankDocument)
{
    frame->Initialize(Host());
    frame->SetHTMLMode(true);
    WaitForDocument();
    State().PendingSignatureHTML = "<p>Kind regards, Ann</p>";
    // Emitted by hand to start another ready pass on a document that is already up, since the
    // signature was set pending only after the first pass.
    Q_EMIT Html().DocumentReady();
    ASSERT_TRUE(Show().WaitFor([&] { return Html().BodyText().contains("Kind regards"); }, "the signature"));
    // An exact match after trimming, so no text of the former blank document may remain around the
    // signature.
    EXPECT_EQ(Html().BodyText().trimmed(), "Kind regards, Ann");
}

TEST_F(EditorFrameTest, TheFinishedBodyHasOneDocumentTypeLine)
{
    frame->Initialize(Host());
    subject->setText("Our news");
    // The body brings a document type of its own and an empty title, the two things that finishing
    // has to deal with.
    frame->SetHTMLBody("<!DOCTYPE html>\n<html><head><title></title></head><body>Hi</body></html>");
    const QString finished = frame->GetMessageBody(false, true);
    EXPECT_TRUE(finished.startsWith("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">")) << finished;
    // The standard line has to replace the one in the body. Putting it in front would give a count
    // of 2.
    EXPECT_EQ(finished.count("<!DOCTYPE"), 1);
    EXPECT_TRUE(finished.contains("<title>Our news</title>")) << finished;

    // With the setting on, the body's own document type is kept instead, and again there must be
    // just one.
    Instance<TDebugSettings>().AddDoctypeToHTMLSource = true;
    const QString kept = frame->GetMessageBody(false, true);
    EXPECT_TRUE(kept.startsWith("<!DOCTYPE html>")) << kept;
    EXPECT_EQ(kept.count("<!DOCTYPE"), 1);
}

TEST_F(EditorFrameTest, SwitchingToPlainTextAsksOnlyWhenFormattingWouldBeLost)
{
    frame->Initialize(Host());
    frame->TextEditor().setPlainText("Hello there");
    Show();
    // Goes from plain text to HTML through the command, as a user would. The text moves over, so
    // the plain editor ends up empty and the host hears "mode 1".
    Action("actRichText").trigger();
    WaitForDocument("Hello there");
    EXPECT_TRUE(frame->HTMLMode);
    EXPECT_TRUE(frame->TextEditor().toPlainText().isEmpty());
    EXPECT_EQ(calls.filter("mode").last(), "mode 1");

    prompts.Expect("you will lose all of your formatting", Answer::No);
    Action("actPlainText").trigger();
    EXPECT_TRUE(frame->HTMLMode);
    // The click on the plain text command has already tried to change the choice, so after a No
    // the rich text command must show as ticked again.
    EXPECT_TRUE(Action("actRichText").isChecked());

    prompts.Expect("you will lose all of your formatting", Answer::Yes);
    Action("actPlainText").trigger();
    EXPECT_FALSE(frame->HTMLMode);
    EXPECT_EQ(frame->TextEditor().toPlainText().trimmed(), "Hello there");

    // An empty document asks nothing.
    frame->TextEditor().clear();
    Action("actRichText").trigger();
    ASSERT_TRUE(Show().WaitFor([&] { return frame->IsDocumentReady() && Html().BodyText().trimmed().isEmpty(); }));
    Action("actPlainText").trigger();
    EXPECT_FALSE(frame->HTMLMode);
}

// While the timer runs, a change marks the frame as modified and no longer untouched, but not as
// modified by the user. After it has stopped, the same kind of change counts as the user's.
TEST_F(EditorFrameTest, ChangesWhileTheDocumentIsNewDoNotCountAsTheUsers)
{
    frame->Initialize(Host());
    frame->SetHTMLBody("<html><body><p>Text</p></body></html>");
    WaitForDocument("Text");
    auto* ignore = frame->findChild<QTimer*>("tmrIgnoreModifies");
    // Asserted first, because with a stopped timer the first half of the test would check the
    // wrong case.
    ASSERT_TRUE(ignore && ignore->isActive());
    frame->UpdateEditorButtons();
    Html().SetCaretPosition(0);
    Html().InsertText("a");
    ASSERT_TRUE(Show().WaitFor([&] { return frame->IsModified(); }, "the change"));
    EXPECT_FALSE(frame->UserModified);
    EXPECT_FALSE(frame->Untouched);

    ignore->stop();  // as it does by itself 2700 ms after the document was made
    // Cleared so that the next wait is met by the second insertion and not by what is left of the
    // first.
    frame->SetModified(false);
    Html().InsertText("b");
    ASSERT_TRUE(Show().WaitFor([&] { return frame->IsModified(); }, "the change"));
    EXPECT_TRUE(frame->UserModified);
}

TEST_F(EditorFrameTest, TheCharacterSetFollowsTheChoiceAndTheAutoSetSwitch)
{
    TDeliverySettings& delivery = Instance<TDeliverySettings>();
    frame->Initialize(Host());
    frame->SetHTMLMode(true);
    WaitForDocument();
    const QString documentDefault = Html().DefaultCharSet();
    ASSERT_FALSE(documentDefault.isEmpty());

    // GetCharSet gives an explicit choice back as it is. "Unicode" gives an empty string with the
    // switch off and the document's default with it on, and "Default" with the switch off is empty
    // too.
    const struct {
        const char* chosen;
        bool autoSet;
        QString expected;
    } cases[] = {{"Unicode", false, ""},
                 {"Unicode", true, documentDefault},
                 {"Default", false, ""},
                 {"koi8-r", false, "koi8-r"}};
    for (const auto& c : cases) {
        delivery.AlwaysSpecifyCharSet = c.autoSet;
        frame->SetCharSet(c.chosen);
        EXPECT_EQ(frame->GetCharSet(), c.expected) << c.chosen << c.autoSet;
    }
    // The last choice of the loop is the one left in the settings, and the menu checks below build
    // on it.
    EXPECT_EQ(delivery.OverrideCharSet, "koi8-r");
    WaitForMirror();
    EXPECT_EQ(Html().CharSet().toLower(), "koi8-r");

    // The menu: Automatic, a separator, then the shipped list with the current choice ticked.
    QMenu& menu = frame->Actions().Menu("popEncoding");
    // Stands in for opening the menu, so that its items and ticks are brought up to date without a
    // popup on the screen.
    Q_EMIT menu.aboutToShow();
    const QList<QAction*> items = menu.actions();
    ASSERT_GT(items.size(), 4);
    EXPECT_EQ(items[0]->text(), "Automatic");
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text(), "Default");
    // Finds an item by its tool tip, which holds the character set's name, because the visible
    // text may differ from it.
    const auto item = [&](const QString& charSet) {
        for (QAction* action : items)
            if (action->toolTip() == charSet)
                return action;
        // The cast gives both return statements the type QAction*, as a lambda without a declared
        // return type needs. A null result means that the list lacks the set.
        return static_cast<QAction*>(nullptr);
    };
    ASSERT_TRUE(item("koi8-r"));
    EXPECT_TRUE(item("koi8-r")->isChecked());

    item("iso-8859-1")->trigger();
    EXPECT_FALSE(delivery.AlwaysSpecifyCharSet);
    EXPECT_EQ(frame->GetCharSet(), "iso-8859-1");
    // Whether the source is preserved depends on the set chosen: iso-8859-1 leaves it on, and
    // shift_jis switches it off.
    EXPECT_TRUE(State().SourceCodePreservation);
    item("shift_jis")->trigger();
    EXPECT_FALSE(State().SourceCodePreservation);
    item("Auto-Set")->trigger();
    EXPECT_TRUE(delivery.AlwaysSpecifyCharSet);
}

// Walks through the checks by repairing one fault at a time: no subject, no text, then
// personalization that the host or the frame does not allow.
TEST_F(EditorFrameTest, TheChecksBeforeASendAskInTheirOrder)
{
    frame->Initialize(Host());
    TSendingProfile profile;
    profile.SendingMethod = MethodNumber(SendingMethod::TestSender);
    profile.Sender = MakeSmtpAddress("news@example.org");

    // An empty subject and an empty text each ask once; No stops before the rest.
    prompts.Expect("You have not entered a subject", Answer::No);
    EXPECT_FALSE(frame->CheckBeforeSend(profile));
    // Cures the empty subject and also brings in a field, so the personalization check has
    // something to find in the subject while the text holds none.
    subject->setText("Hello %FirstName%");
    prompts.Expect("You have not entered any text", Answer::No);
    EXPECT_FALSE(frame->CheckBeforeSend(profile));

    frame->SetTextBody("Dear member");
    EXPECT_TRUE(frame->CheckBeforeSend(profile));
    // The check has a lasting effect: it records that fields are used and which ones, here from
    // the subject alone.
    EXPECT_TRUE(frame->UsesPersonalization);
    EXPECT_TRUE(frame->PersonalizationFields.contains("%FirstName%", Qt::CaseInsensitive));

    // The host's callback now refuses. This call raises no prompt from the frame, unlike the one
    // below with the feature switched off.
    allowPersonalization = false;
    EXPECT_FALSE(frame->CheckBeforeSend(profile));

    // A host that switched personalization off refuses a message that uses it.
    frame->SetEditorFeatures(EditorFeature::All & ~EditorFeature::Personalization);
    prompts.Expect("Personalization fields cannot be inserted.");
    EXPECT_FALSE(frame->CheckBeforeSend(profile));
    // With the feature still off, a read-only frame passes the personalization check. The host's
    // answer is set back to yes, so it cannot be what decides.
    frame->SetReadOnly(true);
    allowPersonalization = true;
    EXPECT_TRUE(frame->CheckPersonalization(true));
}

TEST_F(EditorFrameTest, AHostWithoutItsOwnSendGetsATestMessageWithEveryPictureInline)
{
    const QString accounts =
        WriteFile("Accounts.ini", "[Settings]\nSendingProfileCount=1\n[Sending_Profile_1]\nID=9002\n"
                                  "SendingMethod=8\nEmailAddress=list@example.org\n");
    ASSERT_TRUE(Instance<TSendingProfiles>().LoadFromIni(accounts));
    frame->Initialize(Host());
    // The host has no OnSend, so the general send command is hidden and of the two test commands
    // only the non-batch one shows.
    EXPECT_FALSE(Action("actSend").isVisible());
    ASSERT_TRUE(Action("actSendTestNonBatch").isVisible());
    EXPECT_FALSE(Action("actSendTestBatch").isVisible());

    subject->setText("Garden news for %FirstName%");
    frame->SetHTMLBody("<html><body><p>Dear %FirstName%, see you soon.</p></body></html>");
    WaitForDocument("see you");
    // Listed but not shown by the body: it goes with the message all the same.
    QImage logo(20, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    const QString picture = Path("logo one.png");
    ASSERT_TRUE(logo.save(picture));
    frame->EmbeddedImages().append(picture);

    // The command first asks for an address and then reports success, so both answers are lined up
    // before the trigger.
    prompts.ExpectChoice("destination address", "Ann Lee <ann@example.org>");
    prompts.Expect("completed successfully");
    Action("actSendTestNonBatch").trigger();
    const QString written = QString::fromUtf8(ReadFile(GetSettingsFolder() + "TestSend.txt"));
    EXPECT_TRUE(written.contains("To: Ann Lee <ann@example.org>")) << written;
    // The field stays unfilled in the subject of the test message.
    EXPECT_TRUE(written.contains("Subject: Garden news for %FirstName%")) << written;
    // The space in "logo one.png" becomes an underscore in the content name, while the path of the
    // file keeps it.
    EXPECT_TRUE(written.contains("Attach: CID//logo_one.png///" + picture)) << written;
    EXPECT_TRUE(written.contains("<!DOCTYPE HTML PUBLIC")) << "the body leaves finished";

    // A host's own send gets the kind of each send command.
    QList<EditorSendKind> kinds;
    EditorHost sending = Host();
    sending.OnSend = [&](TfraEditor&, EditorSendKind kind) { kinds << kind; };
    // A second frame takes the other host, since a host is handed over at Initialize. It stands on
    // the stack and is destroyed before the window, which Qt permits for a child.
    TfraEditor other(&window);
    other.Initialize(sending);
    for (const char* name : {"actSend", "actSendScheduled", "actSendTestBatch"})
        other.Actions()[name].trigger();
    // The list is compared as a whole, so a command that fires twice, not at all or out of turn
    // fails the test.
    EXPECT_EQ(kinds, (QList<EditorSendKind>{EditorSendKind::Now, EditorSendKind::Scheduled, EditorSendKind::Test}));
    EXPECT_FALSE(other.Actions()["actSendTestNonBatch"].isVisible());
}

TEST_F(EditorFrameTest, FeatureBitsHoldAfterEveryModeSwitch)
{
    frame->Initialize(Host());
    frame->SetEditorFeatures(181);
    frame->SetHTMLMode(true);
    WaitForDocument();
    frame->UpdateEditorButtons();
    EXPECT_FALSE(Action("actPictureHeader").isVisible());
    EXPECT_FALSE(Action("actPictureFromFile").isVisible());
    EXPECT_TRUE(Action("actEncoding").isVisible());
    EXPECT_TRUE(Action("actPlainText").isVisible());
    // There and back without a new call to SetEditorFeatures: the hidden picture commands must not
    // return when the buttons are set up for HTML again.
    frame->SetHTMLMode(false);
    frame->SetHTMLMode(true);
    frame->UpdateEditorButtons();
    EXPECT_FALSE(Action("actPictureHeader").isVisible());

    frame->SetEditorFeatures(EditorFeature::All);
    // Restoring the features shows the command at once, with no UpdateEditorButtons in between.
    EXPECT_TRUE(Action("actPictureHeader").isVisible());
}

TEST_F(EditorFrameTest, APastedHtmlPageMayReplaceTheMessageAndAReadOnlyFramePastesNothing)
{
    frame->Initialize(Host());
    frame->SetHTMLBody("<html><body><p>Old text</p></body></html>");
    WaitForDocument("Old text");
    FocusDocument();
    // A comment before the tag and capital letters check that a page is recognised by more than
    // its first characters.
    QApplication::clipboard()->setText("<!-- copied -->\n<HTML><BODY><P>New page</P></BODY></HTML>");

    prompts.Expect("You appear to have pasted an HTML body", Answer::Cancel);
    // True means that the frame has dealt with the paste. That holds for a Cancel too, where the
    // message stays as it was.
    EXPECT_TRUE(frame->HandlePaste(true));
    WaitForMirror();
    EXPECT_EQ(Html().BodyText().trimmed(), "Old text");

    prompts.Expect("You appear to have pasted an HTML body", Answer::Yes);
    EXPECT_TRUE(frame->HandlePaste(true));
    // The page is taken over whole as the new source, with the comment before its HTML tag.
    EXPECT_EQ(frame->GetHTMLSource(), QApplication::clipboard()->text());
    ASSERT_TRUE(Show().WaitFor([&] { return frame->IsDocumentReady() && Html().BodyText().contains("New page"); },
                               "the pasted page"));

    QApplication::clipboard()->setText("plain words");
    // A selection makes Cut available, so its being disabled further down is the effect of
    // read-only and not of an empty selection.
    Html().SelectTextRange(0, 3);
    WaitForMirror();
    frame->UpdateEditorButtons();
    EXPECT_TRUE(Action("actPaste").isEnabled());
    EXPECT_TRUE(Action("actCut").isEnabled());
    frame->SetReadOnly(true);
    frame->UpdateEditorButtons();
    for (const char* name : {"actPaste", "actPasteAsPlainText", "actCut", "actUndo"})
        EXPECT_FALSE(Action(name).isEnabled()) << name;
}

// Office markup has to vanish from what is pasted, and the body must then come from the live
// document, which holds both texts.
TEST_F(EditorFrameTest, PastedWordMarkupIsCleanedAndTheTextAsLoadedGoes)
{
    frame->Initialize(Host());
    frame->SetHTMLBody("<html><body><p>Loaded</p></body></html>");
    WaitForDocument("Loaded");
    FocusDocument();
    frame->UpdateEditorButtons();
    auto* word = new QMimeData;
    word->setHtml("<p style=\"mso-margin-top-alt:auto\" lang=EN-GB>Pasted<o:p></o:p></p>");
    word->setText("Pasted");
    // The clipboard takes ownership of the data object, so the test must not delete it.
    QApplication::clipboard()->setMimeData(word);
    // Right after the six letters of "Loaded".
    Html().SetCaretPosition(6);
    frame->Paste();
    ASSERT_TRUE(
        Show().WaitFor([&] { return frame->IsDocumentReady() && Html().BodyText().contains("Pasted"); }, "the paste"));
    const QString body = frame->GetMessageBody(false, false);
    EXPECT_TRUE(body.contains("Loaded") && body.contains("Pasted")) << body;
    EXPECT_FALSE(body.contains("mso-")) << body;
    EXPECT_FALSE(body.contains("EN-GB")) << body;
    EXPECT_TRUE(frame->IsModified());
}

// Bold with an empty selection changes no text, so the button has to show a state that is waiting
// for the next character. Moving the caret drops that state.
TEST_F(EditorFrameTest, BoldChosenWithNothingTypedShowsUntilTheCaretMoves)
{
    frame->Initialize(Host());
    frame->SetHTMLBody("<html><body><p>abc def</p></body></html>");
    WaitForDocument("abc");
    FocusDocument();
    Html().SetCaretPosition(3);
    WaitForMirror();
    frame->UpdateEditorButtons();
    ASSERT_FALSE(Action("actBold").isChecked());

    QKeyEvent ctrlB(QEvent::KeyPress, Qt::Key_B, Qt::ControlModifier, "b");
    bool consumed = false;
    // Sends the key by the control's signal instead of through the window. The flag is passed by
    // reference and tells the control whether the frame has used the key up.
    Q_EMIT Html().KeyPressed(&ctrlB, consumed);
    EXPECT_TRUE(consumed);
    WaitForMirror();
    frame->UpdateEditorButtons();
    EXPECT_TRUE(Action("actBold").isChecked());

    Html().SetCaretPosition(1);
    EXPECT_TRUE(Show().WaitFor(
        [&] {
            // The button shows the state of its last update, so each round of the wait updates it
            // before looking.
            frame->UpdateEditorButtons();
            return !Action("actBold").isChecked();
        },
        "bold to go with the caret"));
}

TEST_F(EditorFrameTest, TheHostsFontControlsFollowTheCaretAndFormatTheSelection)
{
    auto* fonts = new QComboBox(&window);
    fonts->addItems({"Liberation Sans", "Liberation Serif"});
    auto* sizes = new QComboBox(&window);
    // Seven sizes in rising order, matching the HTML font sizes 1 to 7: the fifth is 18 and the
    // sixth 24.
    sizes->addItems({"8", "10", "12", "14", "18", "24", "36"});
    auto* colour = new TColorPickerButton(&window);
    window.layout()->addWidget(fonts);
    window.layout()->addWidget(sizes);
    window.layout()->addWidget(colour);
    int hostUpdates = 0;
    frame->Initialize(Host());
    frame->SetHostControls({.OnUpdate = [&](TfraEditor&) { ++hostUpdates; },
                            .ColourButton = colour,
                            .SizeCombo = sizes,
                            .FontCombo = fonts});
    frame->SetHTMLBody("<html><body><p><font face=\"Liberation Serif\" size=5 color=\"#ff0000\">big</font> "
                       "small</p></body></html>");
    WaitForDocument("small");
    FocusDocument();

    Html().SelectTextRange(0, 3);
    WaitForMirror();
    frame->UpdateEditorButtons();
    EXPECT_GT(hostUpdates, 0);
    // The markup says size=5, and the fifth entry of the list is 18.
    EXPECT_EQ(sizes->currentText(), "18");
    EXPECT_EQ(fonts->currentText(), "Liberation Serif");
    EXPECT_EQ(colour->SelectedColor(), QColor(Qt::red));

    // The body reads "big small", so position 4 is the "s" and five characters cover the second
    // word.
    Html().SelectTextRange(4, 5);
    WaitForMirror();
    sizes->setCurrentIndex(sizes->findText("24"));
    // Setting the index from code does not emit textActivated, which Qt keeps for a user's choice,
    // so the test emits it itself.
    Q_EMIT sizes->textActivated("24");
    Q_EMIT colour->ColorChanged(QColor(0, 0, 255));
    WaitForMirror();
    EXPECT_EQ(Instance<TProgramSettings>().DefaultFontSize, 24);
    // Selects "ma" inside "small", away from the edges of the formatted run, where the
    // neighbouring space could mix in its own format.
    Html().SelectTextRange(5, 2);
    WaitForMirror();
    const HtmlSelectionState selection = Html().Selection();
    // 24 in the list comes back from the document as HTML size 6.
    EXPECT_EQ(selection.FontSize, 6);
    EXPECT_EQ(selection.ForeColor, QColor(0, 0, 255));
}

TEST_F(EditorFrameTest, TheFormatPainterAppliesOnceOrUntilSwitchedOffWithShift)
{
    frame->Initialize(Host());
    frame->SetHTMLBody("<html><body><p><b>bold</b> one two</p></body></html>");
    WaitForDocument("bold");
    FocusDocument();
    QAction& painter = Action("actFormatPainter");

    // Takes the format of "bold", at positions 0 to 3, into the painter. The lambda returns
    // nothing, which the ASSERT macros in it require.
    const auto copyBoldFrom = [&](bool shift) {
        Html().SelectTextRange(0, 4);
        WaitForMirror();
        frame->UpdateEditorButtons();
        ASSERT_TRUE(Action("actBold").isChecked());
        // The key goes to the frame before the trigger and is released after it, so the frame sees
        // Shift as held at the moment of the click.
        if (shift)
            QTest::keyPress(frame, Qt::Key_Shift, Qt::ShiftModifier);
        painter.trigger();
        if (shift)
            QTest::keyRelease(frame, Qt::Key_Shift, Qt::NoModifier);
        ASSERT_TRUE(painter.isChecked());
        EXPECT_TRUE(painter.toolTip().contains("Other: Bold")) << painter.toolTip();
    };
    const auto paint = [&](int start, int length) {
        Html().SelectTextRange(start, length);
        WaitForMirror();
        // Releasing the mouse is what applies the format to the selection. The range is selected
        // again afterwards so that the answer is about the painted words and not about where the
        // caret went.
        Q_EMIT Html().MouseReleased();
        WaitForMirror();
        Html().SelectTextRange(start, length);
        WaitForMirror();
        return Html().Selection().Bold;
    };

    copyBoldFrom(false);
    // In "bold one two" the word "one" starts at 5 and "two" at 9, so each round paints a word
    // that is not bold yet.
    EXPECT_TRUE(paint(5, 3));
    EXPECT_FALSE(painter.isChecked());
    EXPECT_TRUE(painter.toolTip().startsWith("Copy the current text formatting"));

    copyBoldFrom(true);
    EXPECT_TRUE(paint(9, 3));
    EXPECT_TRUE(painter.isChecked()) << "Shift keeps the painter on";
    painter.trigger();
    EXPECT_FALSE(painter.isChecked());
}

// Follows pictures from the body to the attachment list: shrinking to the shown size, a background
// picture, and dropping what the body no longer uses.
TEST_F(EditorFrameTest, PicturesAreShrunkToTheirShownSizeAndOnlyUsedOnesTravel)
{
    frame->Initialize(Host());
    QImage large(1600, 1200, QImage::Format_RGB32);
    large.fill(Qt::darkCyan);
    const QString photo = Path("pics/photo.png");
    QDir().mkpath(Path("pics"));
    ASSERT_TRUE(large.save(photo));
    // Has a picture's ending but text inside, so checking the extension alone would let it
    // through.
    const QString notAPicture = WriteFile("pics/notes.png", "these are not the pixels you are looking for");
    // The body names "photo.png" without a folder, and this is the folder in which it is found.
    frame->SetHTMLBasePath(Path("pics/"));
    frame->SetHTMLBody(QString("<html><body><img src=\"photo.png\" width=\"400\" height=\"300\">"
                               "<img src=\"%1\"></body></html>")
                           .arg(notAPicture));
    WaitForDocument();
    frame->CheckSourceForEmbeddedImages(false, {}, false);
    EXPECT_EQ(frame->EmbeddedImages(), QStringList{photo}) << "a file that holds no picture stays at home";

    frame->CompressPictures(true);
    ASSERT_EQ(frame->GetTrueAttachmentsList().size(), 1);
    const QString shrunk = frame->EmbeddedImages().first();
    EXPECT_NE(shrunk, photo);
    // The picture has 1600 by 1200 pixels and is shown at 400 by 300, so the copy needs a
    // sixteenth of them. It gets a file of its own, and the body refers to that file by name.
    EXPECT_EQ(QImage(shrunk).size(), QSize(400, 300));
    WaitForMirror();
    EXPECT_TRUE(frame->GetMessageBody(false, false).contains(QFileInfo(shrunk).fileName()));

    // A background picture travels with the body, but only while it is one.
    frame->SetBackgroundPicture(photo);
    EXPECT_TRUE(frame->HasLocalBackgroundPicture());
    EXPECT_TRUE(frame->GetTrueAttachmentsList().contains(photo));
    frame->SetBackgroundPicture(notAPicture);
    EXPECT_FALSE(frame->GetTrueAttachmentsList().contains(notAPicture));

    // A picture that the body no longer shows does not travel with it.
    frame->EmbeddedImages().append(photo);
    frame->SetHTMLBody("<html><body><p>No pictures now</p></body></html>");
    EXPECT_TRUE(frame->GetTrueAttachmentsList().isEmpty());
}

TEST_F(EditorFrameTest, TheFrameLooksRightInBothModes)
{
    frame->Initialize(Host());
    subject->setText("Spring news");
    frame->SetHTMLBody("<html><body><h2>Spring news</h2><p>Dear <b>%FirstName%</b>,</p>"
                       "<p>our garden opens on <i>Saturday</i>.</p><ul><li>Tea</li><li>Cakes</li></ul></body></html>");
    WaitForDocument("Cakes");
    EXPECT_TRUE(SaveScreenshot("editor_frame_html.png"));
    frame->Attachments().AddAttachment(WriteFile("Programme.pdf", "%PDF-1.4"));
    frame->Attachments().AddAttachment(WriteFile("Map of the garden.png", "picture"));
    ASSERT_TRUE(Show().WaitFor(
        [&] {
            const QWidget& list = frame->Attachments();
            // QRect::bottom() is the last row inside the rectangle, hence the minus one: in a
            // splitter 300 pixels high, a list that reaches the lower edge ends at 299.
            const int bottom = State().Splitter->height() - 1;
            return list.isVisible() && list.geometry().bottom() == bottom;
        },
        "the attachments right under the text"));
    EXPECT_TRUE(SaveScreenshot("editor_frame_attachments.png"));
    // Setting a text body takes the frame from HTML to plain text, which the last picture shows
    // with the attachments still listed.
    frame->SetTextBody("Dear member,\n\nour garden opens on Saturday: https://example.org/garden\n");
    EXPECT_TRUE(SaveScreenshot("editor_frame_plain.png"));
}

}  // namespace
