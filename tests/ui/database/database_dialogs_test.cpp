/*
 * Drives the dialogs that choose, copy and create a list's folder as a user would, working on real
 * folders built under the test's own path. Scripts for the folder chooser go through Choose, which
 * has the script waiting before it calls PromptForDatabaseFolder and hands back both the answer
 * and the folder. Message boxes are answered from the prompts queue, so each expected text is
 * queued before the action that raises it. The create dialog is either built on the stack and
 * driven directly, or run through PromptToCreateDatabase, which also opens the new list. The open
 * flag, the recent paths and the settings are program-wide state that several tests set or read.
 */
#include "app/main_window_services.h"
#include "app/settings_load.h"
#include "database/data_module.h"
#include "database/database_info.h"
#include "database/recent_databases.h"
#include "database/schema_update.h"
#include "foundation/format.h"
#include "foundation/settings_folder.h"
#include "tests/support/test_list_host.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/shell_tree.h"
#include "ui/database/create_database_dialog.h"
#include "ui/database/open_database_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class DatabaseDialogsTest : public ProgramTest {
protected:
    /// The list's host, before anything that reaches the list.
    TestListHost& listHost = TestListHost::Use();
    // Makes a folder that the dialogs recognise as a list: first the tables, then the info record
    // that supplies the name and counts in the description. The returned path keeps its trailing
    // slash, because the tests compare it character for character with what the tree and the
    // dialog give.
    QString MakeList(const QString& name)
    {
        const QString folder = Path(name + "/");
        CreateOrAlterAllTables({.Folder = folder});
        TDatabaseProperties properties;
        properties.DatabaseName = name;
        // Above a thousand, so that the description has to show a thousands separator: 1500
        // becomes "1,500 members".
        properties.UniqueRecords = 1500;
        properties.Groups = 2;
        WriteDatabaseInfo(folder, properties, Path());
        return folder;
    }

    /// Where screenshots go when a developer asks for them.
    QString Screenshot(const QString& name) const
    {
        // An unset variable reads as empty, and the picture then goes into the test's own folder.
        // A folder from the variable gets its slash here, so "/shots" and "a.png" give
        // "/shots/a.png".
        const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        return (folder.isEmpty() ? Path() : folder + '/') + name;
    }

    QString Description(const WindowDriver& window) const { return window.Find<QPlainTextEdit>("edtDB").toPlainText(); }

    /// Shows the chooser, runs the script in it, and gives whether it was accepted and the folder it gave.
    std::pair<bool, QString> Choose(DatabaseFolderPrompt prompt, QString start,
                                    const std::function<void(WindowDriver&)>& script)
    {
        // Has to exist before the prompt is called, because the script runs inside that call and
        // closes the dialog that the call waits for.
        const ExpectedDialog dialog(script);
        const bool accepted = PromptForDatabaseFolder(prompt, start);
        // The prompt writes the chosen folder back into its argument, so this is the folder after
        // the dialog and not the one passed in.
        return {accepted, start};
    }
};

const DatabaseFolderPrompt kOpen{.Caption = "Open Mailing List Database", .Heading = "Select the folder"};
// LegacyOnly changes what OK accepts: a folder without an older database is refused, while an
// older one passes even with a list open.
const DatabaseFolderPrompt kLegacy{.Caption = "Open Legacy Mailing List Database",
                                   .Heading = "Select a folder containing a legacy Quorvane database",
                                   .LegacyOnly = true};

}  // namespace

TEST_F(DatabaseDialogsTest, DescribesTheStartFolderAndGivesTheChosenOne)
{
    const QString list = MakeList("Club News");
    RecentDatabases().Paths = {list, Path("elsewhere/")};
    const auto [accepted, folder] = Choose(kOpen, list, [&](WindowDriver& window) {
        EXPECT_EQ(window.Window().windowTitle(), "Open Mailing List Database");
        EXPECT_FALSE(window.Find<QPushButton>("btnNewFolder").isVisible());
        // The description arrives some time after the dialog shows, so the exact text is compared
        // after this wait.
        window.WaitFor([&] { return Description(window).startsWith("Club News"); }, "the list's description");
        EXPECT_EQ(Description(window), "Club News\n1,500 members in 2 groups\nCreated: 3/12/2025, Accessed: 3/12/2025");
        // The list is both the start folder and a recent path, yet it takes one row. The second
        // row is a folder that was not made on disk and is offered all the same.
        EXPECT_EQ(window.Find<QComboBox>("edtpath").count(), 2);
        auto& tree = window.Find<ShellTree>("ShellTree1");
        // Being the current row is not enough: its whole rectangle must lie inside the viewport,
        // so the tree has to have scrolled to it.
        window.WaitFor([&] { return tree.viewport()->rect().contains(tree.visualRect(tree.currentIndex())); },
                       "the list's folder in view");
        window.SaveScreenshot(Screenshot("open_database_dialog.png"));
        window.Accept();
    });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(folder, list);
}

TEST_F(DatabaseDialogsTest, TypingAFolderMovesTheTreeAndAMissingOneIsCreatedOnOk)
{
    const QString list = MakeList("Choir");
    const QString empty = Path("empty/");
    QDir().mkpath(empty);
    // Written without a trailing slash, so that the check at the end shows the folder coming back
    // exactly as typed.
    const QString missing = Path("new list");
    // The question comes up when OK is pressed inside the script, so its answer has to be waiting
    // before Choose starts.
    prompts.Expect("does not exist.  Would you like to create it?");
    const auto [accepted, folder] = Choose(kOpen, {}, [&](WindowDriver& window) {
        auto& tree = window.Find<ShellTree>("ShellTree1");
        window.Type("edtpath", list);
        // The tree follows the edit with a delay. The description is checked once the tree has
        // arrived, or it could still be that of the previous folder.
        window.WaitFor([&] { return tree.Path() == list; }, "the tree at the typed list");
        EXPECT_TRUE(Description(window).startsWith("Choir\n"));
        window.Type("edtpath", empty);
        window.WaitFor([&] { return tree.Path() == empty; }, "the tree at the empty folder");
        EXPECT_EQ(Description(window), "No database found");

        window.Type("edtpath", "");
        EXPECT_FALSE(window.Find<QPushButton>("btnOK").isEnabled());
        window.Type("edtpath", missing);
        window.Accept();
    });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(folder, missing);
    EXPECT_TRUE(QFileInfo(missing).isDir());
}

TEST_F(DatabaseDialogsTest, OlderFormatsAreRefusedWhileAListIsOpenAndOnlyTheyPassTheLegacyChoice)
{
    // Takes the folder of the written file and puts back the slash that path() drops:
    // "old/DBInfo.ddt" gives "old/". The file holds a single letter, so its presence is enough for
    // the folder to be described as an older format.
    const QString older = QFileInfo(WriteFile("old/DBInfo.ddt", "x")).path() + "/";
    const QString empty = Path("empty/");
    QDir().mkpath(empty);
    // Sets just the flag in the shared data module; no list is opened. It is put back at the end
    // of the test, since the module is reached by other code as well.
    dmQV().DatabaseOpen = true;

    prompts.Expect("To import this into your current database you must click Ctrl+Shift+L");
    auto [accepted, folder] = Choose(kOpen, older, [&](WindowDriver& window) {
        window.WaitFor([&] { return Description(window) == "Quorvane V4 Format Database"; }, "the older format");
        window.Accept();
        // The refused OK leaves the dialog up, so the script has to cancel it for Choose to
        // return.
        EXPECT_TRUE(window.Window().isVisible());
        window.Cancel();
    });
    EXPECT_FALSE(accepted);

    prompts.Expect("This folder does not contain a legacy Quorvane database.");
    // Writes the second run's results into the same two names, which is why they were not declared
    // const above.
    std::tie(accepted, folder) = Choose(kLegacy, empty, [&](WindowDriver& window) {
        window.WaitFor([&] { return Description(window) == "No database found"; }, "the empty folder");
        // This OK raises the queued message and keeps the dialog open; the next one, with the
        // older folder typed, closes it.
        window.Accept();
        window.Type("edtpath", older);
        window.Accept();
    });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(folder, older);
    dmQV().DatabaseOpen = false;
}

TEST_F(DatabaseDialogsTest, NewFolderMakesASubfolderOfTheTreeFolderAndSelectsIt)
{
    const QString parent = Path("lists/");
    QDir().mkpath(parent);
    // Exists beforehand so that making a folder of this name fails.
    QDir().mkpath(parent + "taken");
    // The three answers are used in order by the three clicks on the button: a new name, a name
    // already in use followed by its error, and a cancelled question.
    prompts.ExpectChoice("Specify the name for the new folder", "Book Club");
    prompts.ExpectChoice("Specify the name for the new folder", "taken");
    prompts.Expect(Format("Error encountered creating the folder, %s.", parent + "taken"));
    prompts.ExpectChoice("Specify the name for the new folder", std::nullopt);
    const auto [accepted, folder] = Choose(
        {.Caption = "Copy Database", .Heading = "Select a destination folder", .ShowNewFolder = true}, parent,
        [&](WindowDriver& window) {
            window.WaitFor([&] { return window.Find<ShellTree>("ShellTree1").Path() == parent; }, "the start");
            window.Click("btnNewFolder");
            window.WaitFor([&] { return window.Find<QComboBox>("edtpath").currentText() == parent + "Book Club/"; },
                           "the new folder chosen");
            // Goes back up first, because a new folder is made under the tree's current one. Below
            // "Book Club/" the name "taken" would be free and the expected error would not come.
            window.Type("edtpath", parent);
            window.WaitFor([&] { return window.Find<ShellTree>("ShellTree1").Path() == parent; }, "back");
            window.Click("btnNewFolder");
            window.Click("btnNewFolder");
            window.Type("edtpath", parent + "Book Club/");
            window.Accept();
        });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(folder, parent + "Book Club/");
    EXPECT_TRUE(QFileInfo(parent + "Book Club").isDir());
}

TEST_F(DatabaseDialogsTest, TheFolderFollowsTheNameUntilItIsEdited)
{
    CreateDatabaseDialog dialog;
    WindowDriver window(dialog);
    auto& name = window.Find<QLineEdit>("edtDBName");
    auto& folder = window.Find<QLineEdit>("edtDBPath");
    EXPECT_EQ(name.text(), "Mailing List");
    EXPECT_EQ(folder.text(), DefaultDatabasePath("Mailing List"));
    EXPECT_TRUE(name.hasFocus());
    window.SaveScreenshot(Screenshot("create_database_dialog.png"));
    // The name holds a colon, so the folder is compared with what DefaultDatabasePath makes of it
    // instead of with a path spelled out here.
    window.Type("edtDBName", "Club: News");
    EXPECT_EQ(folder.text(), DefaultDatabasePath("Club: News"));
    // A folder typed by hand ends the link to the name: the later change to "Choir" must leave
    // this path as it is.
    window.Type("edtDBPath", Path("chosen/"));
    window.Type("edtDBName", "Choir");
    EXPECT_EQ(folder.text(), Path("chosen/"));
    window.Cancel();
}

TEST_F(DatabaseDialogsTest, ABlankNameOrATakenFolderKeepsTheDialogOpen)
{
    const QString taken = MakeList("Taken");
    CreateDatabaseDialog dialog;
    WindowDriver window(dialog);
    prompts.Expect("You have not specified a name for your mailing list database.");
    window.Type("edtDBName", "   ");
    window.Click("btnOK");
    // OK trims the name before judging it, so three blanks count as no name and the edit is left
    // empty.
    EXPECT_EQ(window.Find<QLineEdit>("edtDBName").text(), "");
    prompts.Expect("The folder that you have specified already contains a database.  Specify a new folder.");
    window.Type("edtDBName", "Fresh");
    window.Type("edtDBPath", taken);
    window.Click("btnOK");
    EXPECT_TRUE(dialog.isVisible());
    window.Cancel();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(DatabaseDialogsTest, BrowseTakesTheChosenFolderAndOkMakesItWithTheSettingsChoice)
{
    const QString start = Path("start/");
    QDir().mkpath(start);
    const QString chosen = Path("start/Choir/");
    // Queued once, although both the chooser and the create dialog are confirmed with OK on a
    // folder that did not exist at the start.
    prompts.Expect("does not exist.  Would you like to create it?");
    CreateDatabaseDialog dialog;
    WindowDriver window(dialog);
    window.Type("edtDBPath", start);
    {
        // The block limits this expectation to the click on the browse button, which returns after
        // the chooser has closed.
        const ExpectedDialog browse([&](WindowDriver& chooser) {
            EXPECT_EQ(chooser.Window().windowTitle(), "Create Mailing List Database");
            EXPECT_TRUE(chooser.Find<QPushButton>("btnNewFolder").isVisible());
            chooser.WaitFor([&] { return chooser.Find<ShellTree>("ShellTree1").Path() == start; }, "the start");
            chooser.Type("edtpath", chosen);
            chooser.Accept();
        });
        window.Click("btnDBPath");
    }
    EXPECT_EQ(window.Find<QLineEdit>("edtDBPath").text(), chosen);
    window.Tick("chkEachDBHasOwnSettings");
    window.Click("btnOK");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The ticked box takes effect for the whole program on OK, and the settings state also records
    // that the choice was changed.
    EXPECT_TRUE(EachDBHasOwnSettings());
    EXPECT_TRUE(Instance<SettingsState>().OwnSettingsChanged);
}

TEST_F(DatabaseDialogsTest, CreatingAListOpensItUnderItsName)
{
    const QString folder = Path("Club News/");
    const ExpectedDialog dialog([&](WindowDriver& window) {
        window.Type("edtDBName", "Club News");
        window.Type("edtDBPath", folder);
        window.Accept();
    });
    // Asserted, since the checks below read the properties of the list that this call opened.
    ASSERT_TRUE(PromptToCreateDatabase());
    EXPECT_TRUE(DatabaseExistsInFolder(folder));
    EXPECT_TRUE(dmQV().DatabaseOpen);
    EXPECT_EQ(gDatabaseProperties().DatabaseName, "Club News");
    // The script leaves the box for separate settings unticked, so the new list shares the
    // program's settings.
    EXPECT_FALSE(EachDBHasOwnSettings());
}
