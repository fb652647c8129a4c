/*
 * Opens the real message, file, folder and text dialogs and answers them from the test, checking
 * what the prompt functions return. Because a modal dialog blocks its caller, each script is
 * handed to an ExpectedDialog before the call that opens the window. One test sets the shared
 * RunAudience to unattended instead; there no dialog may open, and the answers must show up in the
 * error log.
 */
#include "foundation/debug_logger.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/common_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

class CommonDialogsTest : public ProgramTest {
protected:
    DialogPrompts& dialogs = Provide<Prompts, DialogPrompts>();
};

TEST_F(CommonDialogsTest, AMessageCanBeTurnedOffForTheFuture)
{
    bool dontShowAgain = false;
    const Prompt prompt{.Text = "The list is large.",
                        .Type = MessageType::Warning,
                        .Buttons = {Answer::Yes, Answer::No},
                        .Default = Answer::No};
    {
        // The inner scope ends this expectation before the second call below, which must not open
        // a dialog.
        const ExpectedDialog box([](WindowDriver& window) {
            EXPECT_EQ(window.Window().windowTitle(), "Warning");
            EXPECT_EQ(window.Find<QPushButton>("btnYes").text(), "&Yes");
            EXPECT_TRUE(window.Find<QPushButton>("btnNo").isDefault());
            EXPECT_EQ(window.Find<QCheckBox>("chkDontShowAgain").text(), "Don't show this message again");
            // The buttons share one width although their captions differ in length.
            EXPECT_EQ(window.Find<QPushButton>("btnYes").width(), window.Find<QPushButton>("btnNo").width());
            window.Tick("chkDontShowAgain");
            window.Click("btnYes");
        });
        EXPECT_EQ(MessageDlgWithCheckBox(prompt, dontShowAgain), Answer::Yes);
    }
    // The flag is passed by reference and carries the tick from the first call to the second.
    EXPECT_TRUE(dontShowAgain);
    // Nothing is shown any more, and the default is the answer.
    EXPECT_EQ(MessageDlgWithCheckBox(prompt, dontShowAgain), Answer::No);
}

TEST_F(CommonDialogsTest, AMessageClosedWithoutAButtonGivesTheCautiousAnswer)
{
    // No message type is given here, and the window title comes from the caption.
    const ExpectedDialog box([](WindowDriver& window) {
        EXPECT_FALSE(window.Has("chkDontShowAgain"));
        EXPECT_EQ(window.Window().windowTitle(), "Saving");
        window.Cancel();
    });
    EXPECT_EQ(
        MessageDialog(
            {.Text = "Save the changes?", .Buttons = {Answer::Yes, Answer::No, Answer::Cancel}, .Caption = "Saving"}),
        Answer::Cancel);
}

TEST_F(CommonDialogsTest, ARunThatNobodyWatchesShowsNothingAndLogsWhatItAnswered)
{
    Instance<RunAudience>().Unattended = true;
    // A dialog that opens all the same is closed again, so that the test fails rather than waits.
    QStringList opened;
    // The timer also fires inside the event loop of a modal dialog, which is what lets it close a
    // window while the call that opened it is still waiting. It is declared after opened, so it is
    // destroyed first and never writes to a list that is gone.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&opened] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened.append(modal->windowTitle());
            modal->close();
        }
    });
    watch.start(10);

    // Without anyone to ask, a question is answered No, a piece of information OK, and the
    // choosers behave as if cancelled.
    EXPECT_EQ(MessageDialog({.Text = "Do you want to switch to sending via your email software instead?"}), Answer::No);
    ShowInformation("You have not verified your reply address.");
    // A cancelled choice of one file gives back the caller's fallback, here "none"; the calls
    // without a fallback give something empty.
    EXPECT_EQ(PromptForOpenFile({.Title = "Import Members"}, "none"), "none");
    EXPECT_TRUE(PromptForOpenFiles({.Title = "Attach Files"}).isEmpty());
    EXPECT_EQ(PromptForSaveFile({.Title = "Export Members"}), "");
    EXPECT_EQ(PromptForFolder({.Caption = "Choose a folder"}), "");
    // nullopt keeps a cancelled prompt apart from an empty text that was accepted.
    EXPECT_EQ(PromptForText({.Caption = "Sender Address", .Label = "Sender:"}), std::nullopt);
    QColor color(Qt::red);
    EXPECT_FALSE(PickColor(color));
    EXPECT_TRUE(opened.isEmpty()) << opened.join(", ").toStdString();

    const QString log = QString::fromUtf8(ReadFile(ErrorLogFileName()));
    // Each log line has the answer first, then the beginning of the message or the caption of the
    // chooser, so a reader can tell which prompt was passed over.
    for (const char* line :
         {"answered No: Do you want to switch", "answered OK: You have not verified", "answered Cancel: Import Members",
          "answered Cancel: Attach Files", "answered Cancel: Export Members", "answered Cancel: Choose a folder",
          "answered Cancel: Sender Address"})
        EXPECT_TRUE(log.contains(line)) << line;
}

TEST_F(CommonDialogsTest, SavingGivesTheNameTheExtensionOfTheChosenFilter)
{
    // The first pattern of the filter decides: "report" gains .html, and the .txt of "report.txt"
    // is replaced by it. "All files" names no extension, so the typed name stays.
    const struct {
        const char* typed;
        const char* filter;
        const char* expected;
    } cases[] = {
        {"report", "Web pages (*.html *.htm)", "report.html"},
        {"report.txt", "Web pages (*.html *.htm)", "report.html"},
        {"report.txt", "All files (*)", "report.txt"},
    };
    for (const auto& [typed, filter, expected] : cases) {
        const ExpectedDialog dialog([&, filter = filter, typed = typed](WindowDriver& window) {
            // The dialog lists the filters in Qt's notation: "Web pages|*.html;*.htm" in the
            // prompt becomes "Web pages (*.html *.htm)", and "*.*" becomes "*".
            window.Pick("fileTypeCombo", filter);
            window.Type("fileNameEdit", typed);
            window.Accept();
        });
        EXPECT_EQ(PromptForSaveFile(
                      {.Title = "Export", .Filter = "Web pages|*.html;*.htm|All files|*.*", .InitialPath = Path()}),
                  Path(expected))
            << typed << " " << filter;
    }
}

TEST_F(CommonDialogsTest, CancelledChoicesGiveTheFallbackAndAcceptedOnesTheChoice)
{
    // The scripts are used up in order, one for each prompt below: the file and folder dialogs are
    // cancelled, the text prompt is filled in. Adding or moving a prompt means moving its script
    // too.
    ExpectedDialog dialogs([](WindowDriver& window) { window.Cancel(); });
    dialogs.Then([](WindowDriver& window) { window.Cancel(); }).Then([](WindowDriver& window) {
        window.Type("edtText", "Newsletter");
        window.Accept();
    });
    EXPECT_EQ(PromptForOpenFile({.Title = "Open", .InitialPath = Path()}, "fallback"), "fallback");
    EXPECT_EQ(PromptForFolder({.Caption = "Folder", .InitialFolder = Path()}, "/keep/"), "/keep/");
    EXPECT_EQ(PromptForText({.Caption = "Rename", .Label = "New name:", .Text = "News"}), "Newsletter");
}
