/*
 * Drives the windows that accompany a sending run: the countdown between messages, the progress
 * window, the error window and the send log. The fixture registers a SendingRunWindows as the
 * run's observer, and the tests call it directly or go through the free functions
 * DelaySendingOfNextMessage and ShowSendError. Those two do not return while their window is up,
 * so a test first declares an ExpectedDialog whose script works the window, then makes the call
 * and checks what came of it. Outcomes also show in ProcessingState, the shared SendingRunFlags
 * and the stored settings.
 */
#include "foundation/settings/sending_settings.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/application_title.h"
#include "ui/sending/send_error_dialog.h"
#include "ui/sending/send_log_window.h"
#include "ui/sending/send_progress_window.h"
#include "ui/sending/sending_run_windows.h"
#include "ui/sending/stagger_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

namespace {

/// Screenshots go where the test's home is, unless QUORVANE_SCREENSHOTS names a folder to keep them in.
QString ScreenshotPath(const QString& home, const QString& name)
{
    // The home folder is used only when the variable is not set at all. With the variable at
    // /tmp/shots, "countdown.png" is saved as /tmp/shots/countdown.png.
    const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS", home);
    return folder + '/' + name;
}

class SendingRunWindowsTest : public ProgramTest {
protected:
    // Registered under the observer interface but held as the concrete type, so tests can also
    // reach OpenProgress, ProgressWindow and LogWindow.
    SendingRunWindows& windows = Provide<SendingRunObserver, SendingRunWindows>();
    // Shared with the windows under test: a test may set a flag before a window opens, or read one
    // that a button has set.
    SendingRunFlags& flags = Instance<SendingRunFlags>();

    SendingRunWindowsTest()
    {
        // The tests have no main window, so the question whether it is hidden gets a fixed answer.
        windows.MainWindowIsHidden = [] { return false; };
    }

    void Screenshot(const QWidget& window, const QString& name) const
    {
        SaveScreenshot(window, ScreenshotPath(Path(), name));
    }
};

}  // namespace

TEST_F(SendingRunWindowsTest, TheCountdownTicksToSendNowAndEachButtonGivesItsResult)
{
    // A null button stands for Escape, which is expected to send at once just as btnSkipDelay
    // does.
    const struct {
        const char* button;
        PacingResult expected;
    } cases[] = {{"btnSkipDelay", PacingResult::SendNow},
                 {"btnAbortSending", PacingResult::Abort},
                 {"btnPauseSending", PacingResult::Pause},
                 {nullptr, PacingResult::SendNow}};
    for (const auto& [button, expected] : cases) {
        // The init-capture makes an ordinary variable of the structured binding, which lambdas
        // could not capture directly before C++20. The script has to be in place before the call
        // below, since that call returns only once the countdown has closed.
        const ExpectedDialog dialog([&, button = button](WindowDriver& countdown) {
            if (button)
                countdown.Click(button);
            else
                countdown.Cancel();
        });
        // Thirty seconds is far longer than the script needs, so the result comes from the button
        // and not from the countdown running out.
        EXPECT_EQ(DelaySendingOfNextMessage(30, true), expected) << (button ? button : "Escape");
    }

    const ExpectedDialog dialog([&](WindowDriver& countdown) {
        EXPECT_EQ(countdown.Find<QSpinBox>("spnStagger").value(), 3);
        EXPECT_EQ(countdown.Window().windowTitle(), "Delaying Next Message...");
        Screenshot(countdown.Window(), "countdown.png");
        // The cast to a reference throws std::bad_cast if some other window came up, so the ticks
        // below cannot run on the wrong type.
        auto& stagger = dynamic_cast<StaggerDialog&>(countdown.Window());
        // Ticks are made by hand instead of waiting for seconds to pass. From 3, two ticks leave 1
        // with the window still up; the third reaches 0, closes it and yields SendNow.
        stagger.CountDown();
        stagger.CountDown();
        EXPECT_EQ(stagger.SecondsLeft(), 1);
        EXPECT_TRUE(stagger.isVisible());
        stagger.CountDown();
    });
    EXPECT_EQ(DelaySendingOfNextMessage(3, true), PacingResult::SendNow);
}

TEST_F(SendingRunWindowsTest, SkipAllEndsTheCountdownsOfTheRunAndWithoutSkippingItsButtonsAreOff)
{
    {
        // The second argument of the call below is false, which turns off both skip buttons and
        // the seconds box. Aborting must still work, or the user could not get out of the wait.
        const ExpectedDialog dialog([](WindowDriver& countdown) {
            EXPECT_FALSE(countdown.Find<QPushButton>("btnSkipAll").isEnabled());
            EXPECT_FALSE(countdown.Find<QPushButton>("btnSkipDelay").isEnabled());
            EXPECT_FALSE(countdown.Find<QSpinBox>("spnStagger").isEnabled());
            countdown.Click("btnAbortSending");
        });
        EXPECT_EQ(DelaySendingOfNextMessage(10, false), PacingResult::Abort);
    }
    {
        const ExpectedDialog dialog([](WindowDriver& countdown) { countdown.Click("btnSkipAll"); });
        EXPECT_EQ(DelaySendingOfNextMessage(10, true), PacingResult::SendNow);
    }
    EXPECT_TRUE(flags.SkipAllStaggering);
    // No window is scripted for this call: the flag left by btnSkipAll makes it return SendNow
    // without a countdown, although skipping is allowed and ten seconds were asked for.
    EXPECT_EQ(DelaySendingOfNextMessage(10, true), PacingResult::SendNow);
}

TEST_F(SendingRunWindowsTest, TheCountdownSitsAcrossTheLowerEdgeOfTheProgressWindow)
{
    windows.OpenProgress();
    SendProgressWindow& progress = *windows.ProgressWindow();
    WindowDriver window(progress);
    progress.move(100, 80);
    // A window system may carry out a move later than the call. The countdown is placed from the
    // owner's frame, so the move must have arrived before the countdown opens.
    window.WaitFor([&] { return progress.frameGeometry().topLeft() == QPoint(100, 80); }, "the window to move");
    const ExpectedDialog dialog([&](WindowDriver& countdown) {
        const QRect owner = progress.frameGeometry();
        const QRect frame = countdown.Window().frameGeometry();
        EXPECT_NEAR(frame.center().x(), owner.center().x(), 2);
        // The countdown's middle lies on the owner's lower edge. With an owner at top 80 and 300
        // high and a countdown 100 high, its top belongs at 80 + 300 - 50 = 330. Top plus height
        // is used because QRect::bottom() is one pixel less; the tolerance of 2 absorbs rounding.
        EXPECT_NEAR(frame.top(), owner.top() + owner.height() - frame.height() / 2, 2);
        countdown.Click("btnSkipDelay");
    });
    EXPECT_EQ(DelaySendingOfNextMessage(10, true), PacingResult::SendNow);
    windows.CloseProgress();
}

TEST_F(SendingRunWindowsTest, TheProgressWindowShowsTheFiguresAndAsksBeforeItPauses)
{
    // Sets the plain title that CloseProgress must bring back at the end, after the run has put
    // its own state in it.
    SetApplicationTitle("Quorvane");
    windows.OpenProgress();
    SendProgressWindow& progress = *windows.ProgressWindow();
    WindowDriver window(progress);
    EXPECT_EQ(ApplicationTitle(), "Quorvane (Preparing to Send)");
    EXPECT_EQ(window.Find<QLabel>("lblSuccessRate").text(), "Preparing...");
    // Has comes first so that Find is not asked for a missing button. The button may be absent or
    // merely hidden, as no ShowTaskRecipients callback is set here.
    EXPECT_FALSE(window.Has("btnShowRecipients") && window.Find<QWidget>("btnShowRecipients").isVisible());

    // TimeRemaining is left out, and its label is expected to keep the "Preparing..." text instead
    // of going blank.
    windows.UpdateProgress({.Task = R"(Sending messages to 1,200 recipients using "Office server")",
                            .Status = "Sending e-mail to Ann Lee <ann@example.org>",
                            .SendCount = "25% (300 of 1,200)",
                            .TimeTaken = "2 minutes, 5 seconds",
                            .SendSpeed = "8,640 Recip/Hour",
                            .SubjectCaption = "Name:",
                            .Subject = "Spring newsletter",
                            .SuccessRate = "99% (3 failures)",
                            .Percent = 25,
                            .ApplicationTitle = "Quorvane (Sending - 25%)"});
    EXPECT_EQ(window.Find<QLabel>("lblSendCount").text(), "25% (300 of 1,200)");
    EXPECT_EQ(window.Find<QLabel>("lblSubjectCaption").text(), "Name:");
    EXPECT_EQ(window.Find<QProgressBar>("pbrSendProgress").value(), 25);
    EXPECT_EQ(window.Find<QLabel>("lblTimeRemaining").text(), "Preparing...");
    EXPECT_EQ(ApplicationTitle(), "Quorvane (Sending - 25%)");
    Screenshot(progress, "send-progress.png");

    // The answer is queued before the click because the question is asked and answered while the
    // click is being handled. Answering No must leave the bar, and with it the run, as it was.
    prompts.Expect("pause delivery of your messages", Answer::No);
    window.Click("btnPause");
    EXPECT_EQ(progress.BarState(), RunBarState::Normal);
    prompts.Expect("pause delivery of your messages", Answer::Yes);
    window.Click("btnPause");
    EXPECT_EQ(ProcessingState(), RunState::Pause);
    EXPECT_EQ(progress.BarState(), RunBarState::Paused);
    window.Click("btnPause");  // asks nothing the second time
    EXPECT_EQ(progress.BarState(), RunBarState::Paused);

    prompts.Expect("cancel delivery of your messages", Answer::Yes);
    // A paused run can still be cancelled: closing the window asks its own question, and Yes
    // replaces Pause with Cancel.
    window.Cancel();
    EXPECT_EQ(ProcessingState(), RunState::Cancel);

    windows.CloseProgress();
    // The pointer is null from here on, so the references taken from it earlier are not used after
    // CloseProgress.
    EXPECT_EQ(windows.ProgressWindow(), nullptr);
    EXPECT_EQ(ApplicationTitle(), "Quorvane");
}

namespace {

/// Counts the layout requests that reach a window.
class LayoutRequests : public QObject {
public:
    // An event filter sees only what is sent to the object it is installed on, so requests that go
    // to child widgets are not counted.
    explicit LayoutRequests(QWidget& window) { window.installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The comparison adds 1 or 0. Returning false afterwards passes the event on, so the
        // window behaves as it would without the counter.
        Count += event->type() == QEvent::LayoutRequest;
        return false;
    }
};

}  // namespace

TEST_F(SendingRunWindowsTest, ChangingFiguresNeverLayTheWindowOutAgainAndALongStatusIsCutWhole)
{
    windows.OpenProgress();
    SendProgressWindow& progress = *windows.ProgressWindow();
    WindowDriver window(progress);
    // Builds one set of figures from the number done. Below 1,000 the texts are short and above it
    // long, so switching between the two would resize labels that follow their text. One percent
    // of 20,000 is 200 recipients, so 12,345 gives 61 and 9 gives 0.
    const auto figures = [](int done, const QString& recipient) {
        return SendProgressDisplay{.Task = R"(Sending messages to 20,000 recipients using "Office server")",
                                   .Status = "Sending e-mail to " + recipient,
                                   .SendCount = QString("%1% (%2 of 20,000)").arg(done / 200).arg(done),
                                   .TimeTaken = done < 1000 ? "5 seconds" : "1 hour, 59 minutes",
                                   .TimeRemaining = done < 1000 ? "2 minutes, 5 seconds" : "12 seconds",
                                   .SendSpeed = done < 1000 ? "720 Recip/Hour" : "1,296,000 Recip/Hour",
                                   .SubjectCaption = "Subject:",
                                   .Subject = "Spring newsletter",
                                   .SuccessRate = done < 1000 ? "100%" : "99% (1,234 failures)",
                                   .Percent = done / 200};
    };
    windows.UpdateProgress(figures(1, "Ann Lee <ann@example.org>"));
    // Layout requests are posted events. Those from opening and the first figures are worked off
    // here, so the size noted next is settled and the counter starts clean.
    QCoreApplication::processEvents();
    const QSize size = progress.size();
    const QRect status = window.Find<QLabel>("lblStatus").geometry();

    const LayoutRequests requests(progress);
    const QString longName = "Maximiliane Alexandra von Hohenzollern-Sigmaringen <maximiliane.alexandra@"
                             "department-of-horticulture.university.example.org>";
    windows.UpdateProgress(figures(12'345, longName));
    QCoreApplication::processEvents();
    Screenshot(progress, "send-progress-running.png");
    windows.UpdateProgress(figures(9, "bo@example.org"));
    // Any request caused by the two updates has to be delivered before the count is read; without
    // this a zero would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.Count, 0);
    EXPECT_EQ(progress.size(), size);
    EXPECT_EQ(window.Find<QLabel>("lblStatus").geometry(), status);

    windows.UpdateProgress(figures(12'345, longName));
    const QLabel& shown = window.Find<QLabel>("lblStatus");
    EXPECT_TRUE(shown.text().startsWith("Sending e-mail to Maximiliane")) << shown.text().toStdString();
    // The shown text is shortened with the ellipsis character U+2026, while the tooltip carries
    // the full status.
    EXPECT_TRUE(shown.text().endsWith(QChar(0x2026))) << shown.text().toStdString();
    EXPECT_EQ(shown.toolTip(), "Sending e-mail to " + longName);
    // An address in angle brackets looks like a tag, and a label that detects its format by itself
    // could treat it as markup.
    EXPECT_EQ(shown.textFormat(), Qt::PlainText);
    EXPECT_EQ(window.Find<QLabel>("lblSuccessRate").text(), "99% (1,234 failures)");
    windows.UpdateProgress(figures(9, "bo@example.org"));
    // Once the status fits again the tooltip must go, or it would still name the previous
    // recipient.
    EXPECT_EQ(shown.toolTip(), "");
    windows.CloseProgress();
}

TEST_F(SendingRunWindowsTest, PauseIsOffWhereTheRunCannotPause)
{
    // Set before OpenProgress, so the window finds the flag when it is built.
    flags.AllowPause = false;
    bool opened = false;
    windows.ShowTaskRecipients = [&] { opened = true; };
    windows.OpenProgress();
    WindowDriver window(*windows.ProgressWindow());
    EXPECT_FALSE(window.Find<QPushButton>("btnPause").isEnabled());
    // Pressing Return on the button checks that it can be worked from the keyboard, and that it
    // calls ShowTaskRecipients.
    window.PressOn("btnShowRecipients", Qt::Key_Return);
    EXPECT_TRUE(opened);
    windows.CloseProgress();
}

TEST_F(SendingRunWindowsTest, AnErrorWhileTheErrorWindowIsUpJoinsItsText)
{
    windows.OpenProgress();
    const ExpectedDialog dialog([&](WindowDriver& error) {
        EXPECT_EQ(windows.ProgressWindow()->BarState(), RunBarState::Error);
        // The window's own event loop lets the run report its next failure.
        ShowSendError("550 Mailbox unavailable: bob@example.org", true);
        const QString text = error.Find<QPlainTextEdit>("lblError").toPlainText();
        EXPECT_EQ(text, "421 Too many connections\n\n550 Mailbox unavailable: bob@example.org");
        EXPECT_EQ(error.Find<QComboBox>("cmbShowErrors").currentText(), "Always show send errors");
        EXPECT_FALSE(error.Find<QWidget>("lnkViewRecipients").isVisible()) << "no recipient table is open";
        Screenshot(error.Window(), "send-error.png");
        error.Pick("cmbShowErrors", "Don't show for this task");
        // Answering No keeps the error window open, so Abort can be clicked again; only the second
        // answer ends the run.
        prompts.Expect("abort sending of your messages", Answer::No);
        error.Click("btnAbort");
        EXPECT_TRUE(error.Window().isVisible());
        prompts.Expect("abort sending of your messages", Answer::Yes);
        error.Click("btnAbort");
    });
    ShowSendError("421 Too many connections", true);
    EXPECT_EQ(ProcessingState(), RunState::Cancel);
    EXPECT_TRUE(flags.HideErrorsForTask);
    // HideErrorsForTask now holds the window back, and the call simply returns.
    ShowSendError("hidden for the rest of the run", true);
    windows.CloseProgress();
}

TEST_F(SendingRunWindowsTest, EscapeInTheErrorWindowGoesOnAndNeverShowTurnsErrorsOff)
{
    {
        // Escape counts as continuing, not aborting, so the run state stays Running.
        const ExpectedDialog dialog([](WindowDriver& error) { error.Cancel(); });
        ShowSendError("first", true);
    }
    EXPECT_EQ(ProcessingState(), RunState::Running);
    {
        const ExpectedDialog dialog([](WindowDriver& error) {
            // This choice is written to the stored sending settings, unlike "Don't show for this
            // task", which only sets a flag of the run.
            error.Pick("cmbShowErrors", "Never show send errors");
            error.Click("btnContinue");
        });
        ShowSendError("second", true);
    }
    EXPECT_FALSE(Instance<TSendingSettings>().ShowSendingErrors);
}

TEST_F(SendingRunWindowsTest, TheLogWindowHangsBelowTheProgressWindowAndKeepsTheNewestLines)
{
    // Stored before the log opens, since the window takes its height from here and its width from
    // the progress window.
    Instance<SendingWindowSettings>().SendLogDlgHeight = 240;
    windows.OpenProgress();
    SendProgressWindow& progress = *windows.ProgressWindow();
    WindowDriver window(progress);
    window.PressOn("lnkLog", Qt::Key_Return);
    SendLogWindow* log = windows.LogWindow();
    // There is no log window until the link is used, and the lines below dereference the pointer,
    // so the test stops here if it is null.
    ASSERT_NE(log, nullptr);
    WindowDriver logWindow(*log);
    EXPECT_EQ(log->Lines(), QStringList{"Enabling logging..."});
    EXPECT_EQ(log->width(), progress.width());
    EXPECT_EQ(log->height(), 240);
    EXPECT_EQ(log->frameGeometry().left(), progress.frameGeometry().left());

    // With the opening line this makes 251 lines, yet the list must hold exactly kMaxLines with
    // number 250 last, so whatever is dropped comes from the old end.
    for (int line = 1; line <= 250; ++line)
        windows.AddSendLogLine(QString("ann%1@example.org: SUCCESS at 3/12/2025 10:30:00 AM").arg(line));
    const QStringList lines = log->Lines();
    EXPECT_EQ(lines.size(), SendLogWindow::kMaxLines);
    EXPECT_EQ(lines.last(), "ann250@example.org: SUCCESS at 3/12/2025 10:30:00 AM");
    Screenshot(*log, "send-log.png");

    // Closing the log writes the height back to the settings, replacing the 240 from the start
    // with 300.
    log->resize(log->width(), 300);
    windows.CloseSendLogWindow();
    EXPECT_EQ(windows.LogWindow(), nullptr);
    EXPECT_EQ(Instance<SendingWindowSettings>().SendLogDlgHeight, 300);
    windows.CloseProgress();
}
