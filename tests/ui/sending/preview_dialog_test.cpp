/*
 * Steps a preview dialog through member rows in the database and checks what it shows when moving,
 * excluding, confirming, measuring an SMS and opening a very large list. Each test fills the
 * member table, takes a setup from PreviewOf, adjusts it if needed and passes it to SetupPreview
 * before the dialog is shown. The widgets are then found by object name. Dialog and test share one
 * chooser, so an exclusion made by a click can be read back from it.
 */
#include "foundation/settings/database_settings.h"
#include "tests/sending/sending_fixture.h"
#include "tests/ui/support/window_driver.h"
#include "ui/sending/preview_dialog.h"

#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

namespace {

// The environment variable wins over home when it is set, so one run can collect its pictures in a
// single folder.
QString ScreenshotPath(const QString& home, const QString& name)
{
    return qEnvironmentVariable("QUORVANE_SCREENSHOTS", home) + '/' + name;
}

class PreviewDialogTest : public SendingTest {
protected:
    // A fixture member, so it outlives the dialogs, which are locals of the test bodies.
    TRecipientChooser chooser{TestSendingHost::Use()};

    PreviewDialogTest()
    {
        // Sorted by address, the members come up as ann, bob, cy; the position checks below depend
        // on that order.
        dm.tblMain.SetIndexName("ByEmail");
        chooser.Window.Displayed = [] { return DisplayedMembers{}; };
        chooser.Window.GridBound = [] { return true; };
    }

    // The subject holds %FullName% whatever the body is, so for Ann Lee it must read "News for Ann
    // Lee". Callers may change the returned setup, but only before SetupPreview.
    PreviewSetup PreviewOf(const QString& body)
    {
        return {.Fields = {"%FullName%"},
                .Personalize = true,
                .Message = MakePlainVtMessage("News for %FullName%", body),
                .SenderText = "The List <list@example.org>",
                .SenderAddress = MakeSmtpAddress("list@example.org", "The List"),
                .RecipientText = "All Groups (1 Recipients per message)"};
    }

    static QString Shown(WindowDriver& window) { return window.Find<QTextEdit>("memPreviewPlain").toPlainText(); }
};

TEST_F(PreviewDialogTest, StepsThroughTheRecipientsAndShowsWhyOneIsLeftOut)
{
    AddMember({.Email = "ann@example.org", .Name = "Ann Lee"});
    AddMember({.Email = "bob@example.org", .Name = "Bob Ray", .Vacation = true});
    AddMember({.Email = "cy@example.org", .Name = "Cy Dunn"});

    TdlgPreview preview(chooser);
    preview.SetupPreview(PreviewOf("Dear %FullName%,"));
    preview.Statistics().addItems({"Message Text:|<1 KB", "^Total Message Size:|1 KB"});
    WindowDriver window(preview);
    ASSERT_TRUE(window.WaitFor([&] { return Shown(window).startsWith("Dear Ann Lee,"); }, "the first recipient"))
        << Shown(window).toStdString();
    EXPECT_EQ(window.Find<QLabel>("lblMessage").text(), "Message 1 of 3");
    EXPECT_EQ(window.Find<QLineEdit>("edtSubject").text(), "News for Ann Lee");
    EXPECT_FALSE(window.Find<QToolButton>("btnFirst").isEnabled());
    SaveScreenshot(preview, ScreenshotPath(Path(), "preview.png"));

    // The member on vacation is shown with the reason instead of the message.
    window.Click("btnNext");
    // A member who is left out still takes a position: Bob is 2 of 3 and is not skipped.
    EXPECT_EQ(window.Find<QLabel>("lblMessage").text(), "Message 2 of 3");
    EXPECT_TRUE(window.Find<QLabel>("lblExcludedRecipient").isVisible());
    EXPECT_TRUE(window.Find<QLabel>("lblExcludedRecipient").text().startsWith("This message will not be sent!\n\n"));
    EXPECT_FALSE(window.Find<QTabWidget>("pgcBody").isVisible());
    EXPECT_FALSE(window.Find<QToolButton>("btnExclude").isEnabled());

    // Excluding the last one and stepping back to it shows it excluded too.
    window.Click("btnLast");
    EXPECT_TRUE(Shown(window).startsWith("Dear Cy Dunn,"));
    EXPECT_FALSE(window.Find<QToolButton>("btnNext").isEnabled());
    window.Click("btnExclude");
    window.Click("btnFirst");
    EXPECT_FALSE(window.Find<QLabel>("lblExcludedRecipient").isVisible());
    window.Click("btnLast");
    EXPECT_TRUE(window.Find<QLabel>("lblExcludedRecipient").isVisible());
    // Only the exclusion made by hand is listed. Bob's vacation hides his message without adding
    // him here.
    EXPECT_EQ(chooser.ExclusionList(), QStringList{"cy@example.org"});

    // The statistics page draws what the caller put there.
    window.Find<QTabWidget>("pgcBody").setCurrentWidget(&window.Find<QWidget>("tabStatistics"));
    EXPECT_EQ(preview.Statistics().count(), 2);
}

TEST_F(PreviewDialogTest, ConfirmingASendingSaysHowManyAndOkSends)
{
    AddMember({.Email = "ann@example.org", .Name = "Ann Lee"});
    TdlgPreview preview(chooser);
    PreviewSetup setup = PreviewOf("Hello");
    setup.Confirm = true;
    preview.SetupPreview(setup);
    // The script has to be in place before exec(), which blocks until btnOK closes the dialog.
    const ExpectedDialog dialog([](WindowDriver& window) {
        EXPECT_EQ(window.Find<QLabel>("lblMessage").text(),
                  "Confirm delivery of message to 1 recipients? (Displaying message 1)");
        EXPECT_EQ(window.Find<QPushButton>("btnClose").text(), "Cancel");
        window.Click("btnOK");
    });
    EXPECT_EQ(preview.exec(), QDialog::Accepted);
}

TEST_F(PreviewDialogTest, AnSmsLongerThanTheGatewayTakesIsMarked)
{
    AddMember({.Email = "ann@example.org", .Name = "Ann Lee", .Mobile = "+441234567890"});
    TdlgPreview preview(chooser);
    // Ten characters over the limit of 160 that the warning prints, hence 170/160.
    PreviewSetup setup = PreviewOf(QString(170, 'x'));
    setup.Kind = RecipientType::Sms;
    setup.Personalize = false;
    preview.SetupPreview(setup);
    WindowDriver window(preview);
    EXPECT_TRUE(Shown(window).endsWith("\n\n\n\n\n\n(WARNING! Characters: 170/160)")) << Shown(window).toStdString();
}

TEST_F(PreviewDialogTest, OpensAndStepsOnAMillionMembersWithoutReadingThem)
{
    // The recursion starts at 1 and stops after 1000000, giving one row for each number in a
    // single statement. The rows do not pass through tblMain, so it is refreshed before use.
    dm.DBQV.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
                    "INSERT INTO qvn_main (Email, FullName) SELECT 'm' || i || '@example.org', 'Member ' || i FROM n");
    dm.tblMain.Refresh();
    Instance<TDatabaseSettings>().OnlyInsertEmailEntries = false;
    // Every move of the members cursor is counted: a preview that read the members would make a million.
    int moves = 0;
    // Set after the insert and the refresh, so only moves caused by the dialog are counted.
    dm.tblMain.Events.AfterScroll = [&moves] { ++moves; };

    TdlgPreview preview(chooser);
    preview.SetupPreview(PreviewOf("Dear %FullName%,"));
    WindowDriver window(preview);
    EXPECT_TRUE(window.Find<QLabel>("lblMessage").text().endsWith("of 1,000,000"));
    window.Click("btnLast");
    window.Click("btnPrior");
    EXPECT_EQ(window.Find<QLabel>("lblMessage").text(), "Message 999,999 of 1,000,000");
    EXPECT_LT(moves, 100);
    // The handler refers to a local variable and must be gone before the test returns.
    dm.tblMain.Events.AfterScroll = {};
}

}  // namespace
