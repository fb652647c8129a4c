#include "platform/desktop.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/browse_folder.h"
#include "ui/controls/busy_animation.h"
#include "ui/controls/shell_icons.h"
#include "ui/controls/shell_item_menu.h"
#include "ui/controls/shell_tree.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>
#include <QUrl>

namespace {

// Notes the address and reports success, so a test can check what would have been opened while no
// program starts.
class RecordingOpener : public DesktopOpener {
public:
    QList<QUrl> Opened;
    bool Open(const QUrl& url) override
    {
        Opened.append(url);
        return true;
    }
};

}  // namespace

class ShellControls : public ProgramTest {
protected:
    ShellControls()
    {
        WriteFile("lists/news/members.txt", "x");
        WriteFile("lists/news/old/archive.csv", "x");
        WriteFile("lists/empty/.keep", "");
        // The file served to create its folder; without it the folder is truly empty.
        QFile::remove(Path("lists/empty/.keep"));
        // The lengths matter for sorting by size: a.txt has 1 byte, the report 2, c.doc 3 and
        // b.csv 5, which differs from the order of the names.
        WriteFile("lists/b.csv", "12345");
        WriteFile("lists/a.txt", "1");
        WriteFile("lists/c.doc", "123");
        WriteFile("lists/report-2024-final.csv", "12");
    }

    /// The names listed below a folder of the tree, once the file system has listed it.
    QStringList Children(ShellTree& tree, const QString& folder, int expected)
    {
        // Listing takes place while events run, so the expected number is what the wait below is
        // for. A wrong number makes the wait fail, before the names are compared.
        EXPECT_TRUE(tree.GoToPath(folder)) << folder.toStdString();
        // Found anew each time: sorting and filtering move the tree's items while events run.
        WindowDriver(tree).WaitFor([&] { return tree.model()->rowCount(tree.FindNodeByPath(folder)) == expected; },
                                   "the listing");
        const QModelIndex parent = tree.FindNodeByPath(folder);
        QStringList names;
        for (int row = 0; row < tree.model()->rowCount(parent); ++row)
            names.append(tree.model()->index(row, 0, parent).data().toString());
        return names;
    }
};

TEST_F(ShellControls, APathSetBeforeTheTreeIsShownIsSelectedOnceItIs)
{
    ShellTree tree;
    tree.SetPath(Path("lists/news"));
    // Before the tree is shown the path comes back as given. Once shown, the tree has found the
    // folder and reports it with a trailing slash.
    EXPECT_EQ(tree.Path(), Path("lists/news"));
    QString reported;
    QObject::connect(&tree, &ShellTree::pathChanged, [&](const QString& path) { reported = path; });

    WindowDriver window(tree);
    EXPECT_EQ(tree.Path(), Path("lists/news/"));
    EXPECT_EQ(reported, Path("lists/news/"));
    EXPECT_TRUE(tree.isExpanded(tree.currentIndex())) << "opened one level";

    tree.SetPath(Path("lists/news/old/gone/deeper"));
    EXPECT_EQ(tree.Path(), Path("lists/news/old/")) << "the nearest folder that exists";
}

TEST_F(ShellControls, StartsAtItsRootFolderAlone)
{
    ShellTree tree;
    tree.SetRootUsePIDL(false);
    tree.SetRootDir(Path("lists/"));
    WindowDriver window(tree);
    // The root is itself a row, the single one at the top, with its folders below it.
    EXPECT_EQ(tree.model()->rowCount(tree.rootIndex()), 1);
    EXPECT_EQ(tree.Path(), Path("lists/"));
    EXPECT_FALSE(tree.FindNodeByPath("/").isValid()) << "above the root";
    EXPECT_FALSE(tree.GoToPath(Path()));

    tree.SetRootDir(Path("lists/missing/"));
    // A root that doesn't exist is ignored and the former one stays.
    EXPECT_EQ(tree.RootFolder(), Path("lists/"));
}

TEST_F(ShellControls, ListsFoldersOnlyUnlessFilesAreAsked)
{
    ShellTree tree;
    WindowDriver window(tree);
    EXPECT_EQ(Children(tree, Path("lists/"), 2), (QStringList{"empty", "news"}));
    // The folder has to be opened before the tree can know that it is empty; the wait then ends
    // when it no longer claims children.
    tree.expand(tree.FindNodeByPath(Path("lists/empty")));
    window.WaitFor([&] { return !tree.model()->hasChildren(tree.FindNodeByPath(Path("lists/empty"))); },
                   "an empty folder without its button");

    tree.SetOptions(ShellTreeOption::Folders | ShellTreeOption::NonFolders);
    // Two folders and four files make 6, the folders first.
    EXPECT_EQ(Children(tree, Path("lists/"), 6),
              (QStringList{"empty", "news", "a.txt", "b.csv", "c.doc", "report-2024-final.csv"}));

    tree.SetFileMask("*.txt; *.doc");
    tree.SetFileMaskUse(true);
    // The mask applies to files alone: both folders stay and two files match, which makes 4.
    EXPECT_EQ(Children(tree, Path("lists/"), 4), (QStringList{"empty", "news", "a.txt", "c.doc"}));
    tree.SetFileMask("rep*.csv");
    // A new mask works at once while masks are in use: two folders and one file.
    EXPECT_EQ(Children(tree, Path("lists/"), 3), (QStringList{"empty", "news", "report-2024-final.csv"}));

    tree.SetFileMaskUse(false);
    tree.SetFileSortOrder(ShellSortOrder::Descending);
    EXPECT_EQ(Children(tree, Path("lists/"), 6),
              (QStringList{"empty", "news", "report-2024-final.csv", "c.doc", "b.csv", "a.txt"}))
        << "folders stay first, from A to Z";
    tree.SetFileSortType(ShellSortType::Size);
    tree.SetFileSortOrder(ShellSortOrder::Ascending);
    // By size the files come in the order 1, 2, 3 and 5 bytes.
    EXPECT_EQ(Children(tree, Path("lists/"), 6),
              (QStringList{"empty", "news", "a.txt", "report-2024-final.csv", "c.doc", "b.csv"}));
}

TEST_F(ShellControls, TheCallerMayLeaveFoldersOut)
{
    ShellTree tree;
    // Set before the tree is shown, so that it is asked about folders from the first listing. It
    // gets the path with its trailing slash, hence the slash in the comparison.
    tree.OnDirAdd = [](const QString& path) { return !path.endsWith("/empty/"); };
    WindowDriver window(tree);
    EXPECT_EQ(Children(tree, Path("lists/"), 1), QStringList{"news"});
}

TEST_F(ShellControls, RenamesOnlyWhenTheNameChangesAndTheFileSystemAgrees)
{
    ShellTree tree;
    WindowDriver window(tree);
    Children(tree, Path("lists/"), 2);
    const QModelIndex news = tree.FindNodeByPath(Path("lists/news"));
    // An unchanged name counts as no renaming and gives false, as do a name with a slash and a
    // taken one.
    EXPECT_FALSE(tree.Rename(news, "news"));
    EXPECT_FALSE(tree.Rename(news, "bad/name"));
    EXPECT_FALSE(tree.Rename(news, "empty")) << "a name that is taken";
    EXPECT_EQ(news.data().toString(), "news");
    EXPECT_TRUE(tree.Rename(news, "letters"));
    // The file inside has moved along, so the folder was renamed on disk and not just in the tree.
    EXPECT_TRUE(QFileInfo(Path("lists/letters/members.txt")).exists());
}

TEST_F(ShellControls, ChecksFoldersAndTellsTheCaller)
{
    ShellTree tree;
    tree.SetCheckBoxes(true);
    QStringList changes;
    tree.OnCheckBoxChanged = [&](const QString& path, bool checked) {
        // The path ends in a slash, after which fileName() would find nothing; cleanPath removes
        // it, so "news" is left.
        changes.append(QFileInfo(QDir::cleanPath(path)).fileName() + (checked ? "+" : "-"));
    };
    WindowDriver window(tree);
    Children(tree, Path("lists/"), 2);
    const QModelIndex news = tree.FindNodeByPath(Path("lists/news"));
    EXPECT_EQ(news.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    tree.model()->setData(news, Qt::Checked, Qt::CheckStateRole);
    EXPECT_TRUE(tree.IsChecked(Path("lists/news/")));
    // Ticking through the model and setting the mark by a call both reach the callback, so both
    // appear in the list.
    tree.SetChecked(Path("lists/news"), false);
    EXPECT_EQ(changes, (QStringList{"news+", "news-"}));
}

TEST_F(ShellControls, TheItemMenuReportsRenameAndRunsTheOtherEntries)
{
    auto& opener = Provide<DesktopOpener, RecordingOpener>();
    const QString file = Path("lists/a.txt");
    const ShellItemMenu fileMenu({file});
    // Entries are found by object name, and the result is null where a menu has no such entry.
    const auto entry = [](const ShellItemMenu& menu, const char* name) {
        return menu.Menu().findChild<QAction*>(name);
    };
    bool rename = false;
    EXPECT_TRUE(fileMenu.Run(entry(fileMenu, "actRename"), rename));
    EXPECT_TRUE(rename);
    EXPECT_TRUE(QFileInfo::exists(file)) << "renaming is the caller's";

    EXPECT_TRUE(fileMenu.Run(entry(fileMenu, "actOpen"), rename));
    // rename was still true from the run before, so this shows that another entry sets it back to
    // false.
    EXPECT_FALSE(rename);
    EXPECT_TRUE(fileMenu.Run(entry(fileMenu, "actOpenFolder"), rename));
    EXPECT_EQ(opener.Opened, (QList<QUrl>{QUrl::fromLocalFile(file), QUrl::fromLocalFile(Path("lists"))}));
    EXPECT_EQ(entry(fileMenu, "actNewFolder"), nullptr) << "only a folder has one";

    const ShellItemMenu folderMenu({Path("lists/news")});
    EXPECT_TRUE(folderMenu.Run(entry(folderMenu, "actNewFolder"), rename));
    // "New Folder" is taken by now, so the second one gets a number.
    EXPECT_TRUE(folderMenu.Run(entry(folderMenu, "actNewFolder"), rename));
    EXPECT_TRUE(QFileInfo(Path("lists/news/New Folder")).isDir());
    EXPECT_TRUE(QFileInfo(Path("lists/news/New Folder 2")).isDir());

    // Moving to the trash asks first, so the answer must be queued before the entry is run.
    prompts.Expect("", Answer::Yes);
    EXPECT_TRUE(fileMenu.Run(entry(fileMenu, "actTrash"), rename));
    EXPECT_FALSE(QFileInfo::exists(file));

    const ShellItemMenu rootMenu({"/"});
    EXPECT_FALSE(entry(rootMenu, "actRename")->isEnabled());
    // For the root folder the entry is refused, so no answer is queued.
    EXPECT_FALSE(rootMenu.Run(entry(rootMenu, "actTrash"), rename));
    // A null entry is what a menu closed without a choice would give; nothing runs.
    EXPECT_FALSE(fileMenu.Run(nullptr, rename));
}

TEST_F(ShellControls, AMenuClosedWithoutAChoiceRunsNothing)
{
    // Showing the menu blocks until it closes, so a timer has to close it from inside. It repeats
    // every 10 ms, so a tick before the menu is open does no harm.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    closer.start(10);
    // Starts as true, so the check below proves that the call has set it.
    bool rename = true;
    EXPECT_FALSE(ShowShellItemMenu({Path("lists/a.txt")}, {10, 10}, nullptr, rename));
    EXPECT_FALSE(rename);
    EXPECT_TRUE(QFileInfo::exists(Path("lists/a.txt")));
}

TEST_F(ShellControls, TheFolderDialogLeavesThePathAloneWhenCancelled)
{
    BrowseFolder browse;
    browse.InitialDir = Path("lists/");
    browse.Title = "Select Source Folder";
    {
        const ExpectedDialog dialog([](WindowDriver& box) {
            EXPECT_EQ(box.Window().windowTitle(), "Select Source Folder");
            box.Cancel();
        });
        EXPECT_FALSE(browse.Execute());
    }
    // After cancelling, the path is still the folder the dialog started from.
    EXPECT_EQ(browse.Path(), Path("lists/"));
    {
        const ExpectedDialog dialog([this](WindowDriver& box) {
            // The name field of Qt's own file dialog. The path typed has no trailing slash, but
            // the result gets one.
            box.Type("fileNameEdit", Path("lists/news"));
            box.Accept();
        });
        EXPECT_TRUE(browse.Execute());
    }
    EXPECT_EQ(browse.Path(), Path("lists/news/"));
}

TEST_F(ShellControls, FilesAndFoldersHaveTheDesktopsIcons)
{
    const ShellIcons icons;
    ASSERT_FALSE(icons.Failed());
    EXPECT_FALSE(icons.Icon(Path("lists/a.txt")).isNull());
    EXPECT_FALSE(GetFileIcon(Path("lists/news/")).isNull());
    // The file doesn't exist, so its icon can't come from the disk. An empty name, by contrast,
    // gives no icon.
    EXPECT_FALSE(GetFileIcon("/no/such/medium/report.pdf").isNull()) << "known by its name";
    EXPECT_TRUE(GetFileIcon("").isNull());
}

TEST_F(ShellControls, AnAnimationPlaysOnlyAClipThatExists)
{
    BusyAnimation animation;
    EXPECT_TRUE(SetAnimateResource(animation, AnimationClip::DatabaseWork));
    EXPECT_EQ(animation.Clip(), 1001);
    // An unknown number is refused and the clip set before stays.
    EXPECT_FALSE(SetAnimateResource(animation, 4242));
    EXPECT_EQ(animation.Clip(), 1001);
    EXPECT_TRUE(SetAnimateResource(animation, AnimationClip::MailRetrieval));
    WindowDriver window(animation);
    EXPECT_FALSE(animation.grab().isNull());
    // 0 is accepted although it names no clip: it clears the animation.
    EXPECT_TRUE(SetAnimateResource(animation, 0));
    EXPECT_EQ(animation.Clip(), AnimationClip::None);
}
