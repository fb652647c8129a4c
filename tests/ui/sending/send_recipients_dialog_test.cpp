/*
 * Drives the recipients dialog as a user would and checks what it shows, asks and leaves behind.
 * The fixture answers for the main window: the dialog's chooser asks it through callbacks which
 * members are displayed, so a test changes its `shown` field to simulate a change in that window.
 * Each test connects those callbacks, sets a mode or type, and then wraps the dialog in a driver
 * that finds and clicks widgets by object name. Answers to message boxes are queued before the
 * click that raises them.
 */
#include "app/program_settings.h"
#include "database/tables.h"
#include "foundation/settings/database_settings.h"
#include "platform/program_state.h"
#include "tests/support/list_test.h"
#include "tests/ui/support/window_driver.h"
#include "ui/sending/send_recipients_dialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The environment variable replaces the folder only when it is set; otherwise the picture lands in
// the test's own folder, so home "/tmp/a" and name "x.png" give "/tmp/a/x.png".
QString ScreenshotPath(const QString& home, const QString& name)
{
    return qEnvironmentVariable("QUORVANE_SCREENSHOTS", home) + '/' + name;
}

/// A recipients-file dialog that never holds a file.
class EmptyFile : public RecipientsFileSource {
public:
    void First() override {}
    // Being at the end from the start, it stops a loop over the rows before the empty Address,
    // Name or Mobile is read.
    bool Eof() const override { return true; }
    void Next() override {}
    qint64 RowCount() const override { return 0; }
    QString Address() const override { return {}; }
    QString Name() const override { return {}; }
    QString Mobile() const override { return {}; }
    // This answer is what makes closing in file mode ask about the missing import file.
    bool FileLoaded() const override { return false; }
    QString FileName() const override { return {}; }
    void Prior() override {}
    void Last() override {}
    void ReloadIfChanged() override {}
    qint64 Find(const QString&, qint64) override { return -1; }
    bool ShowDialog(bool) override { return false; }
};

// Makes the file choice available. Each call builds a new EmptyFile, and the caller owns it.
class ProvidedFileDialogs : public RecipientsFileDialogsAlone {
public:
    bool ProvidesRecipientsFileDialog() const override { return true; }
    std::unique_ptr<RecipientsFileSource> NewRecipientsFileDialog() override { return std::make_unique<EmptyFile>(); }
};

class SendRecipientsDialogTest : public ListTest {
protected:
    // The callbacks read this at the time they are called. Mode 4 is the groups display here and
    // comes with the names of the checked groups.
    DisplayedMembers shown{.DisplayMode = 4, .CheckedGroupNames = {"Newsletter"}};

    // Call this before the driver opens the dialog. The Displayed callback returns a copy of
    // `shown` but captures the fixture, so assigning to `shown` later still takes effect.
    void Connect(TdlgSendRecipients& dialog)
    {
        dialog.Chooser().Window.Displayed = [this] { return shown; };
        dialog.Chooser().Window.GridBound = [] { return true; };
        dialog.Chooser().Window.TaggedColumnShown = [] { return true; };
    }
};

TEST_F(SendRecipientsDialogTest, OpensAtOnceOnAMillionMembersAndAsksBeforeClosingWithoutAFile)
{
    // The recursion starts at 1 and adds a row while i is below 1000000, so the last row is made
    // from 999999 and there are exactly a million.
    dm.DBQV.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
                    "INSERT INTO qvn_main (Email, FullName) SELECT 'm' || i || '@example.org', 'Member ' || i FROM n");
    // The rows were inserted by plain SQL, past the table object, so it has to be refreshed to see
    // them.
    dm.tblMain.Refresh();
    Instance<TDatabaseSettings>().OnlyInsertEmailEntries = false;

    // Without this provider the chooser's File is null and rbFile is hidden, as the next test
    // shows, and the file part below could not run.
    Provide<RecipientsFileDialogs, ProvidedFileDialogs>();
    // Every move of the members cursor is counted: a chooser that read the members would make a million.
    int moves = 0;
    dm.tblMain.Events.AfterScroll = [&moves] { ++moves; };
    TdlgSendRecipients dialog;
    Connect(dialog);
    dialog.SetRecipientMode(RecipientChoice::SelectedGroups);
    WindowDriver window(dialog);
    const RecipientCount count = dialog.Chooser().GetRecipientCountEstimate();
    EXPECT_LT(moves, 100) << "the members are counted, never read";
    // The handler refers to a local variable, so it must not stay on the table after this test.
    // The search below also moves the cursor and is not part of the measurement.
    dm.tblMain.Events.AfterScroll = {};
    EXPECT_EQ(count.Count, 1000000);
    // The count is flagged as an estimate even though it matches the number of rows here.
    EXPECT_TRUE(count.Estimated);
    EXPECT_EQ(window.Find<QRadioButton>("rbSelectedGroups").text(),
              GetSelectionDescription(shown, SelectionDescriptionKind::Short, SelectionDescriptionCase::AsIs));
    EXPECT_TRUE(window.Find<QGroupBox>("grpSettings").isVisible());
    SaveScreenshot(dialog, ScreenshotPath(Path(), "send-recipients.png"));

    dialog.Chooser().FirstRecipient();
    // The lower-case "member" finds "Member", so case is ignored. The trailing " <" only matches
    // if the name is followed by the address in angle brackets.
    EXPECT_TRUE(dialog.Chooser().FindRecipient("member 999999 <"));
    EXPECT_EQ(dm.tblMain.Get(Member::Email), "m999999@example.org");

    // Without a file loaded, closing asks first; No keeps the window open.
    window.Click("rbFile");
    EXPECT_FALSE(window.Find<QPushButton>("btnSelectGroups").isEnabled());
    EXPECT_TRUE(window.Find<QPushButton>("btnSpecifyFile").isEnabled());
    prompts.Expect("You have not specified an import file", Answer::No);
    window.Click("btnClose");
    EXPECT_TRUE(dialog.isVisible());
    prompts.Expect("You have not specified an import file", Answer::Yes);
    window.Click("btnClose");
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(SendRecipientsDialogTest, WithoutARecipientsFileDialogTheFileChoiceIsHiddenAndGroupsAreChosenInTheMainWindow)
{
    TdlgSendRecipients dialog;
    Connect(dialog);
    // The test starts outside the groups display, with no group checked, so that choosing the
    // groups option has something to ask for.
    shown = {.DisplayMode = 2};
    QStringList prompts;
    // Plays the part of the main window: it records the prompt, switches to a groups display with
    // one group checked, and reports success.
    dialog.SelectGroups = [&](const QString& prompt) {
        prompts << prompt;
        shown = {.DisplayMode = 4, .CheckedGroupNames = {"Newsletter"}};
        return true;
    };
    WindowDriver window(dialog);
    EXPECT_EQ(dialog.Chooser().File, nullptr);
    EXPECT_FALSE(window.Find<QWidget>("rbFile").isVisible());
    EXPECT_FALSE(window.Find<QWidget>("btnSpecifyFile").isVisible());
    EXPECT_TRUE(window.Find<QWidget>("rbCustomList").isVisible());
    EXPECT_FALSE(dialog.ShowRecipientsFileDialog(true));

    // Choosing the members of groups outside a groups display asks for the groups at once.
    window.Click("rbSelectedGroups");
    EXPECT_EQ(prompts, QStringList{"Select the groups the message will be sent to:"});
    EXPECT_EQ(window.Find<QRadioButton>("rbSelectedGroups").text(),
              GetSelectionDescription(shown, SelectionDescriptionKind::Short, SelectionDescriptionCase::AsIs));
    // The button asks again even though a groups display is already shown, which makes the second
    // prompt.
    window.Click("btnSelectGroups");
    EXPECT_EQ(prompts.size(), 2);
}

TEST_F(SendRecipientsDialogTest, ItShowsTheChoiceThatTheMessageWindowMadeThroughTheChooser)
{
    TdlgSendRecipients dialog;
    // The mode goes to the chooser and not to the dialog's own SetRecipientMode, so the radio
    // buttons must pick it up from there.
    Connect(dialog);
    // As the message window does when it opens with a list of addresses or a loaded file.
    dialog.Chooser().SetRecipientMode(RecipientChoice::CustomList);
    WindowDriver window(dialog);
    EXPECT_TRUE(window.Find<QRadioButton>("rbCustomList").isChecked());
    EXPECT_FALSE(window.Find<QRadioButton>("rbAllMembers").isChecked());
    EXPECT_TRUE(window.Find<QPushButton>("btnSpecifyAddresses").isEnabled());
    EXPECT_EQ(dialog.Chooser().GetRecipientMode(), RecipientChoice::CustomList);
}

TEST_F(SendRecipientsDialogTest, TheTypeSetsTheCaptionsAndLettersHideTheCustomList)
{
    TdlgSendRecipients dialog;
    Connect(dialog);
    dialog.SetRecipientType(RecipientType::Letter);
    WindowDriver window(dialog);
    EXPECT_EQ(window.Find<QGroupBox>("grpRecipients").title(), "Letters Recipients");
    EXPECT_FALSE(window.Find<QRadioButton>("rbCustomList").isEnabled());
    EXPECT_FALSE(window.Find<QGroupBox>("grpSettings").isVisible());
    // Has is tested first, so Find runs only if the check box exists.
    EXPECT_TRUE(window.Has("chkPostal") && window.Find<QWidget>("chkPostal").isVisible());
    SaveScreenshot(dialog, ScreenshotPath(Path(), "send-recipients-letters.png"));
}

TEST_F(SendRecipientsDialogTest, AMissingToAddressIsAskedForUnlessTheWarningIsOff)
{
    TdlgSendRecipients dialog;
    Connect(dialog);
    dialog.Chooser().SetRecipientMode(RecipientChoice::AllMembers);
    // The To address is enabled but left empty, which is the state that triggers the question.
    RecipientOptions options{.DisplayedTo = {.Enabled = true}, .Cc = {.Enabled = true}};
    // Yes keeps the window open to choose one; No closes it.
    prompts.Expect("have not specified a To address", Answer::Yes);
    prompts.Expect("have not specified a To address", Answer::No);
    // ShowRecipientOptions does not return until the dialog closes, so the clicks are queued first
    // and run from the dialog's own event loop. A direct call would click before the dialog is
    // open.
    QMetaObject::invokeMethod(
        &dialog,
        [&] {
            WindowDriver window(dialog);
            window.Click("btnClose");
            EXPECT_TRUE(dialog.isVisible());
            window.Click("btnClose");
        },
        Qt::QueuedConnection);
    dialog.ShowRecipientOptions(options);
    EXPECT_TRUE(options.DisplayedTo.Address.IsEmpty());
    EXPECT_TRUE(options.Cc.Address.IsEmpty());
}

}  // namespace

// The filter is released only when the display mode is 6 and the search kind is one a mailing
// alters. Kind 21 releases it in mode 6 but leaves it on in mode 4, and kind 25 leaves it on even
// in mode 6.
TEST_F(SendRecipientsDialogTest, ItsMessageWindowsCloseTurnsOffOnlyAnOtherFilterThatTheMailingChanges)
{
    constexpr int kNeverEmailed = 21;
    constexpr int kSentMultiple = 26;
    constexpr int kNotAMailingKind = 25;
    const struct {
        int mode;
        int kind;
        bool filtered;
    } cases[] = {
        {6, kNeverEmailed, false}, {6, kSentMultiple, false}, {6, kNotAMailingKind, true}, {4, kNeverEmailed, true}};
    for (const auto& [mode, kind, filtered] : cases) {
        TdlgSendRecipients dialog;
        Connect(dialog);
        shown.DisplayMode = mode;
        Instance<TProgramSettings>().OtherSearchIndex = kind;
        // Switched on again in each round, because the first two cases turn it off and the last
        // two expect it still on.
        dm.tblMain.SetFiltered(true);
        dialog.ReleaseChangedMemberFilter();
        EXPECT_EQ(dm.tblMain.Filtered(), filtered) << mode << ' ' << kind;
    }
}
