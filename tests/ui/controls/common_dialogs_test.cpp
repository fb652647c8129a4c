#include "tests/ui/support/window_test.h"
#include "ui/controls/common_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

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
        const ExpectedDialog box([](WindowDriver& window) {
            EXPECT_EQ(window.Window().windowTitle(), "Warning");
            EXPECT_EQ(window.Find<QPushButton>("btnYes").text(), "&Yes");
            EXPECT_TRUE(window.Find<QPushButton>("btnNo").isDefault());
            EXPECT_EQ(window.Find<QCheckBox>("chkDontShowAgain").text(), "Don't show this message again");
            EXPECT_EQ(window.Find<QPushButton>("btnYes").width(), window.Find<QPushButton>("btnNo").width());
            window.Tick("chkDontShowAgain");
            window.Click("btnYes");
        });
        EXPECT_EQ(MessageDlgWithCheckBox(prompt, dontShowAgain), Answer::Yes);
    }
    EXPECT_TRUE(dontShowAgain);
    // Nothing is shown any more, and the default is the answer.
    EXPECT_EQ(MessageDlgWithCheckBox(prompt, dontShowAgain), Answer::No);
}

TEST_F(CommonDialogsTest, AMessageClosedWithoutAButtonGivesTheCautiousAnswer)
{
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

TEST_F(CommonDialogsTest, SavingGivesTheNameTheExtensionOfTheChosenFilter)
{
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
    ExpectedDialog dialogs([](WindowDriver& window) { window.Cancel(); });
    dialogs.Then([](WindowDriver& window) { window.Cancel(); }).Then([](WindowDriver& window) {
        window.Type("edtText", "Newsletter");
        window.Accept();
    });
    EXPECT_EQ(PromptForOpenFile({.Title = "Open", .InitialPath = Path()}, "fallback"), "fallback");
    EXPECT_EQ(PromptForFolder({.Caption = "Folder", .InitialFolder = Path()}, "/keep/"), "/keep/");
    EXPECT_EQ(PromptForText({.Caption = "Rename", .Label = "New name:", .Text = "News"}), "Newsletter");
}
