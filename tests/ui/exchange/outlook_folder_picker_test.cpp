// The folder picker over a real Maildir: what it reads when, which folder it opens at, what it refuses, and the new
// folder that the sync tool takes to the server.

#include "foundation/settings/debug_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "platform/program_state.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/mail_servers.h"
#include "tests/support/scripted_program_store.h"
#include "tests/ui/support/window_test.h"
#include "ui/exchange/outlook_folder_picker.h"
#include "ui/exchange/outlook_folder_tree.h"

#include <QDir>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

namespace {

// Points the program's settings at a store in the test's own directory but creates nothing on
// disk. A test that needs folders calls MakeStore first; one leaves it out to get a missing store,
// and another lets the sync tool make the folders.
class FolderPickerTest : public ProgramTest {
protected:
    /// The program's desktop store, as the program builds it at start.
    ScriptedMailHost& mailHost = UseScriptedProgramStore();

    FolderPickerTest()
    {
        Instance<TOutlookSettings>().MailStoreRoot = root;
        Instance<TOutlookSettings>().MailStoreContacts = Path("contacts");
    }

    /// A folder of the Maildir++ layout below the root: "Lists/Club" is ".Lists.Club".
    void MakeFolder(const QString& name) const
    {
        // An empty name stands for the root itself, which holds the Inbox. The name is copied
        // because replace() changes its string in place.
        const QString path = name.isEmpty() ? root : root + "/." + QString(name).replace('/', '.');
        // A failed assertion returns from this helper only, and the calling test runs on.
        for (const char* part : {"/cur", "/new", "/tmp"})
            ASSERT_TRUE(QDir().mkpath(path + part)) << path.toStdString();
    }

    void MakeStore() const
    {
        // The set covers the cases that the tests tell apart: special folders, ordinary ones, a
        // hidden one (RSS Feeds), one that is shown but refused (Notes), and branches of one and
        // two levels. Contacts live outside the Maildir, in a directory of their own.
        for (const char* name : {"", "Lists/Club", "Lists/Club/Deep", "Sent", "Sent/2024", "Trash", "Junk Mail",
                                 "RSS Feeds", "drafts", "archive", "Notes"})
            MakeFolder(name);
        ASSERT_TRUE(QDir().mkpath(Path("contacts")));
    }

    static QString Screenshot(const QString& name)
    {
        const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        return folder.isEmpty() ? QString() : folder + '/' + name;
    }

    // Declared last, yet ready for the constructor's body, since member initializers run before
    // it.
    const QString root = Path("Mail");
};

// Each dialog handler calls this before it looks at the tree, because the folders may still be
// being read when the window appears. If another kind of window is open, the cast throws
// std::bad_cast.
TdlgGetOLFolder& Picker(WindowDriver& window)
{
    auto& dialog = dynamic_cast<TdlgGetOLFolder&>(window.Window());
    window.WaitFor([&] { return dialog.Filled(); }, "the folders to be read");
    return dialog;
}

QTreeWidget& Tree(WindowDriver& window)
{
    return window.Find<QTreeWidget>("trvOutlookFolders");
}

/// The node of the names below the top node, such as {"Lists", "Club"}; null when it is not loaded.
QTreeWidgetItem* Node(QTreeWidget& tree, const QStringList& names)
{
    // With no names the result is the top node itself, and in an empty tree it is null. A name
    // that is not found makes the node null, and it stays null for the names after it, so
    // {"Lists", "None", "Deep"} gives null rather than a Deep found elsewhere.
    QTreeWidgetItem* node = tree.topLevelItem(0);
    for (const QString& name : names) {
        QTreeWidgetItem* found = nullptr;
        for (int i = 0; node && i < node->childCount() && !found; ++i)
            if (node->child(i)->text(0) == name)
                found = node->child(i);
        node = found;
    }
    return node;
}

// A null node gives an empty list, just like a node without loaded children, so a test expecting
// an empty list does not prove that the node exists.
QStringList ChildTexts(const QTreeWidgetItem* node)
{
    QStringList texts;
    for (int i = 0; node && i < node->childCount(); ++i)
        texts.append(node->child(i)->text(0));
    return texts;
}

/// Clicks the node, as the user chooses a folder.
void ClickNode(QTreeWidget& tree, const QStringList& names)
{
    QTreeWidgetItem* node = Node(tree, names);
    if (!node)
        throw WindowDriverError("no node " + names.join('/').toStdString());
    // The click goes to a position in the viewport, so the node has to be scrolled into view
    // before its rectangle is taken.
    tree.scrollToItem(node);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(node).center());
    // Without this check, a click that missed would let the test go on with whichever folder was
    // current before.
    if (tree.currentItem() != node)
        throw WindowDriverError("the click did not choose " + names.join('/').toStdString());
}

/// Opens the node as the user does from the keyboard.
void ExpandNode(WindowDriver& window, const QStringList& names)
{
    // The Right key acts on the current node, so the click has to come first.
    ClickNode(Tree(window), names);
    window.PressOn("trvOutlookFolders", Qt::Key_Right);
}

TEST_F(FolderPickerTest, ReadsAFoldersSubFoldersOnlyWhenItIsOpened)
{
    MakeStore();
    TOutlookFolder folder;
    // The handler is set up before the prompt is called, because that call returns only once the
    // handler has closed the dialog. The checks on the chosen folder therefore come after the
    // prompt.
    const ExpectedDialog dialog([&](WindowDriver& window) {
        Picker(window);
        QTreeWidget& tree = Tree(window);
        ASSERT_EQ(tree.topLevelItemCount(), 1);
        QTreeWidgetItem* store = tree.topLevelItem(0);
        EXPECT_EQ(store->text(0), "Personal Folders");
        EXPECT_TRUE(store->isExpanded());
        // The store holding the Inbox shows as such once opened; hidden folders are left out, and the kinds are the
        // pictures that the folder references store.
        EXPECT_EQ(FolderNodeKind(store), 0);
        // The order ignores case: "archive" stands before "Contacts", and "drafts" between that
        // and "Inbox".
        EXPECT_EQ(ChildTexts(store), QStringList({"archive", "Contacts", "drafts", "Inbox", "Junk Mail", "Lists",
                                                  "Notes", "Sent", "Trash"}));
        const std::pair<const char*, int> kinds[] = {{"archive", 11},   {"Contacts", 2}, {"drafts", 4}, {"Inbox", 8},
                                                     {"Junk Mail", 14}, {"Lists", 11},   {"Sent", 10},  {"Trash", 3}};
        for (const auto& [name, kind] : kinds)
            EXPECT_EQ(FolderNodeKind(Node(tree, {name})), kind) << name;

        // Sub-folders are counted, not read, until their folder is opened: one made in between is there.
        QTreeWidgetItem* lists = Node(tree, {"Lists"});
        EXPECT_EQ(lists->childCount(), 0);
        EXPECT_TRUE(FolderNodeHasUnloadedChildren(lists));
        // Trash has no sub-folders, so the mark depends on what is on disk and is not set on every
        // closed node.
        EXPECT_FALSE(FolderNodeHasUnloadedChildren(Node(tree, {"Trash"})));
        MakeFolder("Lists/Later");
        ExpandNode(window, {"Lists"});
        EXPECT_EQ(ChildTexts(lists), QStringList({"Club", "Later"}));
        // Opening Lists reads one level only: Club is now a node, but its sub-folder Deep is still
        // waiting.
        EXPECT_TRUE(FolderNodeHasUnloadedChildren(Node(tree, {"Lists", "Club"})));
        window.SaveScreenshot(Screenshot("folder_picker.png"));

        ClickNode(tree, {"Lists", "Club"});
        window.Click("btnOK");
    });
    ASSERT_TRUE(PromptForOutlookFolder(nullptr, "Select an Outlook folder:", folder));
    // The path joins the names with a double slash and leaves out the store's name; the EntryID
    // has a prefix and single slashes.
    EXPECT_EQ(folder.Path, "Lists//Club");
    EXPECT_EQ(folder.EntryID, "FS/Lists/Club");
    EXPECT_EQ(folder.Kind, 11);
}

TEST_F(FolderPickerTest, OpensAtTheInitialFolderWithTheBranchesDownToItLoaded)
{
    MakeStore();
    // The same three folders are tried in both ways of reading the tree. The first and fourth
    // cases give no kind for the initial folder, so the 11 in the result has to come from the
    // chosen node. For contacts, the node's text is "Contacts" while the path stays "Outlook
    // Contacts".
    const struct {
        bool byEntryID;
        TOutlookFolder initial;
        QStringList selected;
        TOutlookFolder chosen;
    } cases[] = {
        {true,
         {.Path = "Lists//Club//Deep", .EntryID = "FS/Lists/Club/Deep"},
         {"Lists", "Club", "Deep"},
         {.Kind = 11, .Path = "Lists//Club//Deep", .EntryID = "FS/Lists/Club/Deep"}},
        {true, InitOutlookFolder("Inbox"), {"Inbox"}, {.Kind = 8, .Path = "Inbox", .EntryID = "FI"}},
        {true,
         InitOutlookFolder("Outlook Contacts"),
         {"Contacts"},
         {.Kind = 2, .Path = "Outlook Contacts", .EntryID = "FC"}},
        // Read at once, the tree records no EntryIDs, and the folders are given by their paths.
        {false,
         {.Path = "Lists//Club//Deep", .EntryID = "FS/Lists/Club/Deep"},
         {"Lists", "Club", "Deep"},
         {.Kind = 11, .Path = "Lists//Club//Deep"}},
        {false, InitOutlookFolder("Inbox"), {"Inbox"}, {.Kind = 8, .Path = "Inbox"}},
        {false, InitOutlookFolder("Outlook Contacts"), {"Contacts"}, {.Kind = 2, .Path = "Outlook Contacts"}},
    };
    for (const auto& [byEntryID, initial, selected, chosen] : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(byEntryID).arg(initial.Path).toStdString());
        // Set before the picker opens, since it decides how the tree is read.
        Instance<TDebugSettings>().NavigateOutlookByEntryID = byEntryID;
        // A copy, because the picker writes its choice into the folder it is given.
        TOutlookFolder folder = initial;
        const ExpectedDialog dialog([&](WindowDriver& window) {
            const TdlgGetOLFolder& picker = Picker(window);
            QTreeWidget& tree = Tree(window);
            EXPECT_EQ(tree.currentItem(), Node(tree, selected));
            EXPECT_EQ(picker.EntryIDList.isEmpty(), !byEntryID) << picker.EntryIDList.join(' ').toStdString();
            // Loaded level by level, a branch beside the way down is not read yet; read at once, it is.
            EXPECT_EQ(ChildTexts(Node(tree, {"Sent"})), byEntryID ? QStringList() : QStringList{"2024"});
            // Accepted without a click, so the result shows what the picker selected by itself.
            window.Accept();
        });
        // Only the contacts case requires a contacts folder, and it is also the only one that
        // disallows the Inbox.
        ASSERT_TRUE(ShowOutlookFolderPicker(nullptr, "Select a folder:", folder, IsContactsDefaultFolder(initial),
                                            !IsContactsDefaultFolder(initial)));
        EXPECT_EQ(folder.Path, chosen.Path);
        // In the last three cases this must be empty, even where the initial folder came in with
        // an EntryID: the choice replaces the whole folder and keeps nothing of the old one.
        EXPECT_EQ(folder.EntryID, chosen.EntryID);
        EXPECT_EQ(folder.Kind, chosen.Kind);
    }
}

TEST_F(FolderPickerTest, RefusesWhatCannotBeChosenAndStaysOpen)
{
    MakeStore();
    const struct {
        bool contactsRequired;
        bool allowInbox;
        QStringList node;  ///< Empty: the store.
        const char* message;
    } cases[] = {
        {false, true, {}, "Select a message folder."},
        // Shown, as a server may keep such a folder, but it is none that the program works with.
        {false, true, {"Notes"}, "Select a message folder."},
        {true, false, {}, "Select a message or contacts folder."},
        {true, false, {"Inbox"}, "You cannot select the Inbox.  Choose a different folder."},
        {true, false, {"Lists"}, "You have not selected a Contacts folder."},
    };
    for (const auto& [contactsRequired, allowInbox, node, message] : cases) {
        SCOPED_TRACE(message);
        // Registered before the dialog opens, since the message appears during the click on OK.
        prompts.Expect(message);
        TOutlookFolder folder;
        const ExpectedDialog dialog([&](WindowDriver& window) {
            Picker(window);
            ClickNode(Tree(window), node);
            window.Click("btnOK");
            // The refusal must leave the dialog open; the Cancel that follows is what makes the
            // call return false with the folder untouched.
            EXPECT_TRUE(window.Window().isVisible());
            window.Click("btnCancel");
        });
        EXPECT_FALSE(ShowOutlookFolderPicker(nullptr, "Select a folder:", folder, contactsRequired, allowInbox));
        EXPECT_TRUE(IsDefaultOutlookFolder(folder));
    }
}

TEST_F(FolderPickerTest, ATreeReadAtOnceShowsEveryFolderAndANewOneBesideTheOthers)
{
    MakeStore();
    // Removed after MakeStore, which creates it.
    ASSERT_TRUE(QDir(Path("contacts")).removeRecursively());
    Instance<TDebugSettings>().NavigateOutlookByEntryID = false;
    // A special folder that the settings leave out is a folder like any other.
    Instance<TOutlookSettings>().MailStoreTrash.clear();
    prompts.ExpectChoice("Specify the name of your new Outlook folder", "Later");
    const ExpectedDialog dialog([&](WindowDriver& window) {
        const TdlgGetOLFolder& picker = Picker(window);
        QTreeWidget& tree = Tree(window);
        // Without a contacts folder on disk, the store shows none.
        EXPECT_FALSE(ChildTexts(tree.topLevelItem(0)).contains("Contacts"));
        // Trash had kind 3 while the settings named it. Sent is still named there and keeps its
        // 10, so only the cleared setting has an effect.
        EXPECT_EQ(FolderNodeKind(Node(tree, {"Trash"})), 11);
        EXPECT_EQ(FolderNodeKind(Node(tree, {"Sent"})), 10);
        // The new folder goes below the current node, so "Later" becomes Lists/Later.
        ClickNode(tree, {"Lists"});
        window.Click("btnNewFolder");
        // The level is read again, whole, though the tree does not load level by level.
        EXPECT_EQ(ChildTexts(Node(tree, {"Lists"})), QStringList({"Club", "Later"}));
        EXPECT_EQ(ChildTexts(Node(tree, {"Lists", "Club"})), QStringList{"Deep"});
        EXPECT_TRUE(picker.EntryIDList.isEmpty());
        window.Click("btnCancel");
    });
    TOutlookFolder folder;
    EXPECT_FALSE(PromptForOutlookFolder(nullptr, "Select a folder:", folder));
    // Cancel gives up the choice of a folder, not the folder already made.
    EXPECT_TRUE(QDir(root + "/.Lists.Later/cur").exists());
}

TEST_F(FolderPickerTest, AStoreThatIsNotThereLeavesTheTreeEmpty)
{
    // MakeStore is not called, so the root set in the constructor does not exist.
    prompts.Expect("does not exist");
    TOutlookFolder folder = InitOutlookFolder("Inbox");
    const ExpectedDialog dialog([&](WindowDriver& window) {
        Picker(window);
        EXPECT_EQ(Tree(window).topLevelItemCount(), 0);
        window.Click("btnCancel");
    });
    EXPECT_FALSE(PromptForOutlookFolder(nullptr, "Select a folder:", folder));
    // Cancelling keeps the folder that was passed in.
    EXPECT_EQ(folder.Path, "Inbox");
}

TEST_F(FolderPickerTest, TheFolderTasksAskThroughThePicker)
{
    MakeStore();
    const ExpectedDialog dialog([&](WindowDriver& window) {
        Picker(window);
        EXPECT_EQ(window.Find<QLabel>("lblHeading").text(), "For the task:");
        EXPECT_EQ(Tree(window).currentItem(), Node(Tree(window), {"Lists", "Club"}));
        window.Accept();
    });
    // The text is parsed to find the node and put together again from the choice, so accepting
    // unchanged must give back the same string.
    EXPECT_EQ(PromptForOutlookFolderText("For the task:", "OL:FS/Lists/Club~11~Lists//Club"),
              "OL:FS/Lists/Club~11~Lists//Club");
}

class NewFolderTest : public FolderPickerTest, public testing::WithParamInterface<Mbsync::Layout> {};

// The local store is not built by MakeStore but pulled from a real IMAP server, so its layout on
// disk is the sync tool's own. The new folder is then made in the picker and pushed back.
TEST_P(NewFolderTest, MakesAMaildirFolderThatTheNextSyncRunCreatesOnTheServer)
{
    MailServers servers(Path("servers"), {.Imap = true});
    ASSERT_EQ(servers.Error(), "");
    ASSERT_TRUE(servers.ImapCreateFolder("Lists/Club"));
    const Mbsync mbsync(servers, root, GetParam());
    const DesktopToolRun pull = mbsync.Run(Mbsync::Pull);
    ASSERT_TRUE(pull.Ok()) << pull.Output.toStdString();

    // These are used up in order: the first click on New Folder takes the bad name and the error
    // message, the second takes "Handled".
    prompts.ExpectChoice("Specify the name of your new Outlook folder", "Bad/Name");
    prompts.Expect("An error was encountered creating the Outlook folder, Bad/Name");
    prompts.ExpectChoice("Specify the name of your new Outlook folder", "Handled");
    TOutlookFolder folder;
    const ExpectedDialog dialog([&](WindowDriver& window) {
        Picker(window);
        QTreeWidget& tree = Tree(window);
        ExpandNode(window, {"Lists"});
        ClickNode(tree, {"Lists", "Club"});
        // A name that cannot be a folder's changes nothing.
        window.Click("btnNewFolder");
        EXPECT_EQ(Node(tree, {"Lists", "Club"})->childCount(), 0);
        window.Click("btnNewFolder");
        // Looked up again by name rather than kept from before the click, since making a folder
        // reads a level of the tree anew.
        QTreeWidgetItem* club = Node(tree, {"Lists", "Club"});
        EXPECT_TRUE(club->isExpanded());
        EXPECT_EQ(ChildTexts(club), QStringList{"Handled"});
        ClickNode(tree, {"Lists", "Club", "Handled"});
        window.Accept();
    });
    ASSERT_TRUE(PromptForOutlookFolder(nullptr, "Select a folder:", folder));
    EXPECT_EQ(folder.Path, "Lists//Club//Handled");

    // The same folder is one dotted directory in the first layout and nested directories in the
    // second, while the path in the picker is the same for both.
    const QString onDisk =
        GetParam() == Mbsync::Layout::MaildirPlusPlus ? root + "/.Lists.Club.Handled" : root + "/Lists/Club/Handled";
    EXPECT_TRUE(QDir(onDisk + "/cur").exists()) << onDisk.toStdString();
    const DesktopToolRun push = mbsync.Run(Mbsync::Push);
    ASSERT_TRUE(push.Ok()) << push.Output.toStdString();
    // The server was given only Lists/Club, so the new folder can have come only from the push.
    EXPECT_THAT(servers.ImapFolders(), testing::Contains("Lists/Club/Handled"));
}

INSTANTIATE_TEST_SUITE_P(Layouts, NewFolderTest,
                         testing::Values(Mbsync::Layout::MaildirPlusPlus, Mbsync::Layout::Verbatim),
                         [](const testing::TestParamInfo<Mbsync::Layout>& layout) {
                             // Test names may hold only letters, digits and underscores; the
                             // layout's name takes the place of a bare index in the test's name.
                             return layout.param == Mbsync::Layout::MaildirPlusPlus ? "MaildirPlusPlus" : "Verbatim";
                         });

}  // namespace
