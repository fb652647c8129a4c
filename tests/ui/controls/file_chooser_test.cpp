/*
 * Checks that the file choosers and the folder tree can show the folder of the open list without
 * costing this process the locks that the database engine holds there. Under POSIX rules, closing
 * any descriptor of a file drops the record locks the process has on it, so merely reading a file
 * to find its type can undo them. The chooser tests open real dialogs, steer them with an
 * ExpectedDialog handler and then ask DatabaseFilesWithoutLocks which files have lost their locks.
 * The last test loses a lock on purpose, to show that this check can fail.
 */
#include "database/engine_locks.h"
#include "foundation/debug_logger.h"
#include "platform/file_locks.h"
#include "platform/folders.h"
#include "store/database.h"
#include "tests/support/list_test.h"
#include "tests/ui/support/window_driver.h"
#include "ui/controls/browse_folder.h"
#include "ui/controls/common_dialogs.h"
#include "ui/controls/file_chooser.h"
#include "ui/controls/shell_tree.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>

// The choosers must leave the engine's locks on the open list alone while they show its folder.

namespace {

class FileChooserTest : public ListTest {
protected:
    // Real dialogs take the place of the scripted prompts, because it is their reading of the
    // folder that is under test.
    FileChooserTest() { Provide<Prompts, DialogPrompts>(); }

    // ListFolder ends in a separator, so file names are appended to it directly.
    QString MainFile() const { return ListFolder() + "qvn_main.dat"; }
    QString Screenshot(const QString& name) const
    {
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + '/' + name;
    }
};

/// Shows the list's folder in a chooser, as a user who goes there does, waits until the chooser has listed it with
/// every icon and type, and cancels.
void ShowFolderAndCancel(WindowDriver& box, const QString& folder, const QString& screenshot = {})
{
    auto* dialog = qobject_cast<QFileDialog*>(&box.Window());
    ASSERT_NE(dialog, nullptr);
    auto* model = dialog->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    bool loaded = false;
    // Connected before the folder changes, or a quick listing could be over before anyone hears of
    // it. Comparing as QDir makes a trailing separator count for nothing.
    QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog,
                     [&](const QString& path) { loaded = loaded || QDir(path) == QDir(folder); });
    dialog->setDirectory(folder);
    box.WaitFor([&] { return loaded; }, "the folder listed");
    // Types and icons may arrive after the listing, and finding them is the step that may open the
    // file, so stopping at the listing would prove too little. The index is invalid where the
    // chooser does not show the file, and then there is nothing to wait for.
    const QModelIndex shm = model->index(folder + "qvn_main.dat-shm");
    if (shm.isValid())
        box.WaitFor([&] { return !model->type(shm).isEmpty() && !model->fileIcon(shm).isNull(); }, "its types");
    if (!screenshot.isEmpty()) {
        dialog->setViewMode(QFileDialog::Detail);
        box.SaveScreenshot(screenshot);
    }
    box.Cancel();
}

}  // namespace

TEST_F(FileChooserTest, EveryKindOfChooserLeavesTheListLockedAfterShowingItsFolder)
{
    // The locks must be held at the start, or finding them held afterwards would say nothing about
    // the choosers.
    ASSERT_TRUE(ProcessHoldsLockOn(MainFile()));
    ASSERT_TRUE(ProcessHoldsLockOn(MainFile() + "-shm"));
    const QString folder = ListFolder();
    const struct {
        const char* kind;
        std::function<void()> open;
    } cases[] = {
        {"open", [] { PromptForOpenFile({.Title = "Open"}); }},
        {"open several", [] { PromptForOpenFiles({.Title = "Attach File"}); }},
        {"save", [] { PromptForSaveFile({.Title = "Save", .SuggestedName = "x.csv"}); }},
        {"folder", [] { PromptForFolder({.Caption = "Specify your Backup Folder"}); }},
        {"folder browser", [] { BrowseFolder().Execute(); }},
    };
    for (const auto& [kind, open] : cases) {
        {
            const ExpectedDialog dialog([&](WindowDriver& box) {
                // Only the "open" case names a picture. The std::string makes this a comparison of
                // characters, where two plain pointers would be compared by address.
                ShowFolderAndCancel(box, folder, kind == std::string("open") ? Screenshot("file-chooser.png") : "");
            });
            open();
        }
        // Checked after the block has ended, when the chooser has returned and its handler is
        // gone.
        EXPECT_EQ(DatabaseFilesWithoutLocks(), QStringList()) << kind;
        EXPECT_TRUE(ProcessHoldsLockOn(MainFile())) << kind;
    }
}

TEST_F(FileChooserTest, AChooserGivenNoFolderStartsInTheDocumentsThenInTheLastFolderChosen)
{
    // The program works in the list's folder; a chooser never starts there by itself.
    const QString before = QDir::currentPath();
    // A Qt file dialog given no folder falls back on the working directory, so this makes the
    // list's folder the place a careless chooser would open in.
    QDir::setCurrent(ListFolder());
    const QString documents = QDir(DocumentsFolder()).absolutePath();
    // The dialog can start only in a folder that exists, and a test account may have no documents
    // folder yet.
    QDir().mkpath(documents);
    const QString chosen = WriteFile("exports/members.csv", "Email\r\n");
    const auto startsIn = [](const QString& expected, bool choose, const QString& file = {}) {
        // Captured by value, because the handler runs when the dialog opens, long after the
        // arguments of startsIn are gone.
        return [=](WindowDriver& box) {
            auto& dialog = dynamic_cast<QFileDialog&>(box.Window());
            EXPECT_EQ(dialog.directory().absolutePath(), QDir(expected).absolutePath());
            if (!choose)
                return box.Cancel();
            box.Type("fileNameEdit", file);
            box.Accept();
        };
    };
    {
        const ExpectedDialog dialog(startsIn(documents, true, chosen));
        EXPECT_EQ(PromptForOpenFile({.Title = "Select an Import File"}), chosen);
    }
    {
        // The file chosen above lay in exports, so the next chooser without a folder starts there
        // and no longer in the documents.
        const ExpectedDialog dialog(startsIn(Path("exports"), false));
        PromptForOpenFile({.Title = "Select an Import File"});
    }
    // A folder that the caller names still comes first.
    {
        const ExpectedDialog dialog(startsIn(ListFolder(), false));
        PromptForOpenFile({.Title = "Import Members from Backup", .InitialPath = ListFolder()});
    }
    // The working directory belongs to the whole process, so later tests would otherwise run in
    // this list's folder.
    QDir::setCurrent(before);
}

TEST_F(FileChooserTest, AFileOfTheOpenListIsGivenAsACopyThatTheEngineMade)
{
    // A row written just before the choice, by which the copy can be told to hold the list's
    // current content.
    dm.DBQV.Execute(R"(INSERT INTO "qvn_main" ("Email") VALUES ('ann@example.org'))");
    const auto choose = [](const QString& file) {
        return [file](WindowDriver& box) {
            box.Type("fileNameEdit", file);
            box.Accept();
        };
    };
    QString chosen;
    {
        const ExpectedDialog dialog(choose(MainFile()));
        chosen = PromptForOpenFile({.Title = "Attach File", .InitialPath = ListFolder()});
    }
    // The copy lies outside the list's folder but keeps the file's name, so whoever receives the
    // path still sees "qvn_main.dat".
    EXPECT_FALSE(chosen.startsWith(ListFolder())) << chosen.toStdString();
    EXPECT_EQ(QFileInfo(chosen).fileName(), "qvn_main.dat");
    EXPECT_EQ(DatabaseFilesWithoutLocks(), QStringList());
    {
        Database copy;
        // Opening the copy as a database proves more than its name does: it has to be complete
        // enough to answer a query.
        copy.OpenFile(chosen, true);
        EXPECT_EQ(copy.QueryValue(R"(SELECT "Email" FROM "qvn_main")").AsString(), "ann@example.org");
    }
    // The engine's shared memory has no form that another reader could use.
    {
        const ExpectedDialog dialog(choose(MainFile() + "-shm"));
        // The dialog is accepted, yet the result is the same empty list that a cancelled one
        // gives.
        EXPECT_EQ(PromptForOpenFiles({.Title = "Attach File", .InitialPath = ListFolder()}), QStringList());
    }
    EXPECT_EQ(DatabaseFilesWithoutLocks(), QStringList());
    // Any other file comes back as it is.
    const QString notes = WriteFile("notes.txt", "x");
    {
        const ExpectedDialog dialog(choose(notes));
        EXPECT_EQ(PromptForOpenFiles({.Title = "Attach File"}), QStringList{notes});
    }
}

TEST_F(FileChooserTest, TheFolderTreeListsTheListsFolderWithoutTakingItsLocks)
{
    QWidget window;
    auto* tree = new ShellTree(&window);
    // Files and hidden entries are asked for as well, since a tree of folders alone would not show
    // the engine's files and the test would pass without touching them.
    tree->SetOptions(ShellTreeOption::Folders | ShellTreeOption::NonFolders | ShellTreeOption::Hidden);
    tree->resize(400, 400);
    WindowDriver driver(window);
    auto* model = tree->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    bool loaded = false;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, tree,
                     [&](const QString& path) { loaded = loaded || QDir(path) == QDir(ListFolder()); });
    tree->SetPath(ListFolder());
    // Expanding the folder makes the model list what is in it; SetPath by itself need not.
    tree->expand(tree->currentIndex());
    driver.WaitFor([&] { return loaded; }, "the list's folder listed");
    const QModelIndex shm = model->index(MainFile() + "-shm");
    ASSERT_TRUE(shm.isValid());
    driver.WaitFor([&] { return !model->type(shm).isEmpty(); }, "its types");
    EXPECT_EQ(DatabaseFilesWithoutLocks(), QStringList());
}

TEST_F(FileChooserTest, TheGuardTellsOfAListThatLostItsLocks)
{
    EXPECT_TRUE(CheckDatabaseLocks("nothing"));
    // What a reader of the file's content did before: open, read, close.
    QFile shm(MainFile() + "-shm");
    ASSERT_TRUE(shm.open(QIODevice::ReadOnly));
    shm.read(16);
    // This close is what drops the lock, although the engine still has the file open through a
    // descriptor of its own.
    shm.close();
    // Just the file that was opened and closed is named; the main file keeps its lock.
    EXPECT_EQ(DatabaseFilesWithoutLocks(), QStringList{MainFile() + "-shm"});
    // The argument says what happened before the check and becomes part of the log line, between
    // "After" and "this program holds no lock on".
    EXPECT_FALSE(CheckDatabaseLocks("the dialog \"Open\""));
    QFile log(ErrorLogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_THAT(QString::fromUtf8(log.readAll()).toStdString(),
                testing::HasSubstr("After the dialog \"Open\" this program holds no lock on " +
                                   (MainFile() + "-shm").toStdString()));
}
