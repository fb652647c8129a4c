/*
 * Tests the wizard frame, whose steps carry their own rules for completeness, validation and the
 * next page, and the help viewer, which shows pages from a folder and keeps a history. Both are
 * driven by clicks on their real buttons and links. Expected messages are registered before the
 * action that raises them, since the message comes up while that action is still running.
 */
#include "tests/support/program_test.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/icons.h"
#include "ui/controls/wizard_frame.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTextBrowser>

namespace {

using WizardFrameTest = ProgramTest;

// A wizard of four steps in which the second has all three rules. The rules hold a pointer to this
// object, so it must stay in place for as long as the wizard is used.
struct ImportWizard {
    ImportWizard() : wizard(nullptr, "Import Members", PictureIcon(220))
    {
        file = new QLineEdit;
        skipOptions = new QCheckBox("Use the default options");
        intro = wizard.AddStep({.Title = "Import Members"});
        // The rules read the members when they run, not when they are made. That is why NextStep
        // can name done, which gets its number only with the last AddStep. Returning -1 leaves the
        // usual order, so the options come next.
        choose = wizard.AddStep({.Title = "Choose a File",
                                 .SubTitle = "The members to add",
                                 .Content = file,
                                 .IsComplete = [this] { return !file->text().trimmed().isEmpty(); },
                                 .Validate =
                                     [this] {
                                         if (file->text().endsWith(".csv"))
                                             return true;
                                         ShowWarning("Please choose a CSV file.");
                                         return false;
                                     },
                                 .NextStep = [this] { return skipOptions->isChecked() ? done : -1; }});
        options = wizard.AddStep({.Title = "Options", .SubTitle = "How to import", .Content = skipOptions});
        done = wizard.AddStep({.Title = "Ready"});
        // Each edit tells the wizard to ask IsComplete again; this is what turns Next on while the
        // user types.
        QObject::connect(file, &QLineEdit::textChanged, &wizard, [this] { wizard.StepChanged(); });
    }

    QAbstractButton* Next() { return wizard.button(QWizard::NextButton); }

    WizardFrame wizard;
    QLineEdit* file = nullptr;
    QCheckBox* skipOptions = nullptr;
    int intro = 0, choose = 0, options = 0, done = 0;
};

}  // namespace

TEST_F(WizardFrameTest, PagesFollowTheirRulesForNextAndValidation)
{
    ImportWizard import;
    QWizard& wizard = import.wizard;
    wizard.show();
    EXPECT_EQ(wizard.currentId(), import.intro);
    EXPECT_FALSE(wizard.button(QWizard::BackButton)->isVisible()) << "no Back on the first page";

    QTest::mouseClick(import.Next(), Qt::LeftButton);
    ASSERT_EQ(wizard.currentId(), import.choose);
    EXPECT_FALSE(import.Next()->isEnabled()) << "an empty file name keeps Next off";
    // This name is not blank, so IsComplete lets Next work, but it does not end in .csv, so
    // Validate will refuse it.
    QTest::keyClicks(import.file, "members.txt");
    EXPECT_TRUE(import.Next()->isEnabled());

    prompts.Expect("Please choose a CSV file.");
    QTest::mouseClick(import.Next(), Qt::LeftButton);
    EXPECT_EQ(wizard.currentId(), import.choose) << "a failed check keeps the page";

    import.file->setText("members.csv");
    QTest::mouseClick(import.Next(), Qt::LeftButton);
    EXPECT_EQ(wizard.currentId(), import.options);
    import.skipOptions->setChecked(true);
    // The box was ticked on the options page. Going back and pressing Next again makes NextStep
    // return done this time.
    wizard.back();
    QTest::mouseClick(import.Next(), Qt::LeftButton);
    EXPECT_EQ(wizard.currentId(), import.done) << "the page's rule skips the options";
    EXPECT_TRUE(wizard.button(QWizard::FinishButton)->isVisible());
    // The step before done in number is options, but the page shown before it was the file choice,
    // and Back must return there.
    wizard.back();
    EXPECT_EQ(wizard.currentId(), import.choose) << "Back retraces the pages really shown";
}

namespace {

class HelpViewerTest : public ProgramTest {
protected:
    HelpViewerTest()
    {
        // The first page links to an anchor in the second and to gone.htm, which is never written,
        // so that a broken link can be tried.
        WriteFile("help/index1.htm", "<html><head><title>Contents</title></head><body><h1>Contents</h1>"
                                     "<a href=\"index23.htm#Rights\">Sending rights</a> "
                                     "<a href=\"gone.htm\">Gone</a></body></html>");
        WriteFile("help/index23.htm", "<html><head><title>Sending</title></head><body><p>Top</p>"
                                      "<a name=\"Rights\"></a><h2>Rights</h2></body></html>");
    }

    // ASSERT_FALSE needs a function that returns void, and on failure it leaves only this
    // function, not the test that called it.
    void Click(const QString& caption)
    {
        // The link's rectangle, found through the document, is clicked as a reader clicks it.
        QTextBrowser* browser = viewer.Browser();
        const QTextCursor found = browser->document()->find(caption);
        ASSERT_FALSE(found.isNull()) << caption.toStdString();
        QTextCursor inside(browser->document());
        // One character into the caption is surely inside the link. The rectangle is in viewport
        // coordinates, which is why the click goes to the viewport and not to the browser.
        inside.setPosition(found.selectionStart() + 1);
        const QPoint at = browser->cursorRect(inside).center();
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
    }

    // The viewer is built before the constructor's body writes the pages, so it cannot depend on
    // finding them until a topic is shown.
    HelpViewer viewer{nullptr, Path("help")};
};

}  // namespace

TEST_F(HelpViewerTest, FollowsLinksBackAndForward)
{
    viewer.show();
    // An empty topic opens the contents page, index1.htm. As the first page shown, it leaves
    // nothing to go back to.
    ASSERT_TRUE(viewer.ShowTopic(""));
    EXPECT_EQ(viewer.CurrentTopic(), "index1.htm");
    EXPECT_FALSE(viewer.BackAction()->isEnabled());

    Click("Sending rights");
    // The topic keeps its anchor, so going forward later returns to the same place on the page.
    EXPECT_EQ(viewer.CurrentTopic(), "index23.htm#Rights");
    EXPECT_TRUE(viewer.BackAction()->isEnabled());

    viewer.BackAction()->trigger();
    EXPECT_EQ(viewer.CurrentTopic(), "index1.htm");
    viewer.ForwardAction()->trigger();
    EXPECT_EQ(viewer.CurrentTopic(), "index23.htm#Rights");
}

TEST_F(HelpViewerTest, MissingPagesAreReportedAndNothingOutsideTheFolderOpens)
{
    viewer.show();
    ASSERT_TRUE(viewer.ShowTopic("index1.htm"));
    prompts.Expect("cannot be found");
    Click("Gone");
    // A link that fails leaves the current page and topic as they were.
    EXPECT_EQ(viewer.CurrentTopic(), "index1.htm");

    // This file really exists beside the help folder, so "../secret.htm" is refused for where it
    // lies and not because it is missing.
    WriteFile("secret.htm", "<p>outside</p>");
    for (const char* topic : {"missing.htm", "../secret.htm", "/etc/hostname"})
        EXPECT_FALSE(viewer.ShowTopic(topic)) << topic;
    EXPECT_EQ(viewer.CurrentTopic(), "index1.htm");

    // The message names the page without its anchor: "index99.htm#Part" is reported as
    // index99.htm.
    prompts.Expect("The help file, " + HelpFolder() + "index99.htm, cannot be found.  Please reinstall Quorvane.");
    ShowHelpTopic(nullptr, "index99.htm#Part");
}
