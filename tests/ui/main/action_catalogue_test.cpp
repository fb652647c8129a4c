/*
 * Checks which main window commands show, which are enabled and what they are called in a given
 * state. Many tests hand ApplyRules a described state and read the resulting QAction objects;
 * others let the window gather its own state through ActionListUpdate or UpdateToolbarButtons.
 * Parts such as dialogs and pages are swapped in with Provide, since a command stays hidden while
 * its part is not there. Tests that need an open list use a second fixture, which marks the shared
 * database as open before the window is built.
 */
#include "app/main_window_services.h"
#include "app/program_settings.h"
#include "app/sending_timer.h"
#include "database/database_info.h"
#include "database/recent_databases.h"
#include "database/tables.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "platform/program_state.h"
#include "sending/recipient_chooser.h"
#include "tests/support/list_test.h"
#include "tests/support/test_list_host.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/ribbon.h"
#include "ui/controls/ribbon_application_menu.h"
#include "ui/letters/letter_editor.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/display_modes.h"
#include "ui/main/embedded_pages.h"
#include "ui/main/file_menu.h"
#include "ui/main/filter_panel.h"
#include "ui/main/main_menus.h"
#include "ui/main/main_window.h"
#include "ui/main/quick_access_toolbar.h"
#include "ui/main/ribbon_pages.h"
#include "ui/main/window_state.h"
#include "ui/options/options_dialog.h"
#include "ui/statistics/statistics_page.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>

#include <set>

namespace {

/// Screenshots go where the test's home is, unless QUORVANE_SCREENSHOTS names a folder to keep them in.
QString ScreenshotPath(const QString& home, const QString& name)
{
    return qEnvironmentVariable("QUORVANE_SCREENSHOTS", home) + '/' + name;
}

class ActionCatalogueTest : public ProgramTest {
protected:
    /// The list's host, before anything that reaches the list.
    TestListHost& listHost = TestListHost::Use();
    // Members are built in the order they are declared, so the window has to come before the
    // reference that is taken from it.
    MainWindow window;
    ActionCatalogue& actions = window.Actions();

    // For names that the catalogue has to know: an unknown one is reported as a failure under its
    // name. A test for an unknown command asks the catalogue directly instead.
    QAction& Action(const char* name)
    {
        QAction* action = actions.Action(name);
        EXPECT_NE(action, nullptr) << name;
        return *action;
    }
};

TEST_F(ActionCatalogueTest, EveryCommandHasOneEntryAndItsShortcut)
{
    std::set<QString> names;
    for (const ActionDefinition& definition : ActionTable()) {
        // insert reports false for a name already in the set, so a second entry with the same name
        // fails here.
        EXPECT_TRUE(names.insert(definition.Name).second) << definition.Name;
        EXPECT_EQ(Action(definition.Name).property("category").toString(), definition.Category) << definition.Name;
    }
    EXPECT_EQ(Action("actOpenDB").shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(Action("actEditMember").shortcut(), QKeySequence(Qt::ALT | Qt::Key_Return));
    EXPECT_EQ(Action("actEmailToSelection").shortcut(), QKeySequence("Ctrl+Alt+S"));
    EXPECT_EQ(Action("actRemoveMember").text(), "Remove Member");
    // Asks the catalogue itself, because the fixture's helper treats a missing command as a
    // failure.
    EXPECT_EQ(actions.Action("actNoSuchCommand"), nullptr);
}

/// The member dialogs and the message window, as later work provides them.
class ProvidedDialogs : public WindowlessDialogs {
public:
    // The mode of each call, in order, so a test can check both that the dialog was asked for and
    // how often.
    QList<int> EditModes;

    bool ProvidesMemberEdit() const override { return true; }
    bool ProvidesProcessAddresses() const override { return true; }
    // Notes the mode and returns a default result at once, so no window opens and nothing waits
    // for a user.
    MemberEditResult ShowMemberEditDialog(int mode, bool) override
    {
        EditModes.append(mode);
        return {};
    }
};
class ProvidedMessageWindows : public NoMessageWindows {
public:
    bool ProvidesMessageWindow() const override { return true; }
};

TEST_F(ActionCatalogueTest, WithoutAListTheCommandsThatNeedOneAreDisabled)
{
    // A hidden command is disabled too: these are all shown.
    Provide<MainWindowDialogs, ProvidedDialogs>();
    Provide<MessageWindows, ProvidedMessageWindows>();
    const char* const needList[] = {"actCheckForNew", "actAddAddresses", "actPasteAddresses", "actFindMember",
                                    "actNewEmail"};
    // The three states differ in one condition at a time. Text is on the clipboard here, so the
    // closed list alone must disable pasting; in the last state the list is open and the missing
    // text alone must do it.
    actions.ApplyRules({.DatabaseOpen = false, .ClipboardHasText = true});
    for (const char* name : needList)
        EXPECT_FALSE(Action(name).isEnabled()) << name;
    actions.ApplyRules({.DatabaseOpen = true, .ClipboardHasText = true});
    for (const char* name : needList)
        EXPECT_TRUE(Action(name).isEnabled()) << name;
    actions.ApplyRules({.DatabaseOpen = true, .ClipboardHasText = false});
    EXPECT_FALSE(Action("actPasteAddresses").isEnabled());
}

class ProvidedFileDialogs : public RecipientsFileDialogsAlone {
public:
    bool ProvidesRecipientsFileDialog() const override { return true; }
};

TEST_F(ActionCatalogueTest, ANewEmailToAContactsFileNeedsTheRecipientsFileDialog)
{
    // Message windows are there from the start, so the missing file dialog is the one thing that
    // can hide the second command.
    Provide<MessageWindows, ProvidedMessageWindows>();
    actions.ApplyRules({.Mode = dmAllMembers, .DatabaseOpen = true});
    EXPECT_TRUE(Action("actNewEmail").isVisible());
    EXPECT_FALSE(Action("actNewEmailToFile").isVisible());
    Provide<RecipientsFileDialogs, ProvidedFileDialogs>();
    // Visibility is settled while the rules are applied, so the same state is applied again after
    // the dialog has been provided.
    actions.ApplyRules({.Mode = dmAllMembers, .DatabaseOpen = true});
    EXPECT_TRUE(Action("actNewEmailToFile").isVisible());
}

TEST_F(ActionCatalogueTest, NewMemberOpensABlankMember)
{
    auto& dialogs = Provide<MainWindowDialogs, ProvidedDialogs>();
    WindowDriver driver(window);
    // Brings the commands up to date with the provided dialogs before one is triggered.
    actions.ActionListUpdate();
    driver.Trigger("actNewMember");
    // One entry, so the dialog was asked for exactly once, and with mode 1.
    EXPECT_EQ(dialogs.EditModes, QList<int>{1});
}

TEST_F(ActionCatalogueTest, TheSelectionCaptionsTheMemberCommands)
{
    // With nothing selected the captions are general, one member's address and domain are named,
    // and a larger selection is counted with a thousands separator. The domain is what follows the
    // @, with its first letter made a capital: "mail.example.org" becomes "Mail.example.org".
    const struct {
        int selected;
        const char* email;
        const char* emailCaption;
        const char* blockMember;
        const char* blockDomain;
    } cases[] = {
        {0, "", "New Email to Selection...", "Block address", "Block domain"},
        {1, "ann@mail.example.org", "Email Member...", "Block address: ann@mail.example.org",
         "Block domain: Mail.example.org"},
        {1234, "", "New Email to Selection...", "Block 1,234 selected addresses",
         "Block domains of 1,234 selected members"},
    };
    for (const auto& c : cases) {
        actions.ApplyRules(
            {.Mode = dmAllMembers, .DatabaseOpen = true, .Selected = c.selected, .MemberEmail = c.email});
        EXPECT_EQ(Action("actEmailToSelection").text(), c.emailCaption) << c.selected;
        EXPECT_EQ(Action("actSetUndeliverable").isEnabled(), c.selected > 0) << c.selected;
        EXPECT_EQ(Action("actBlockMember").text(), c.blockMember) << c.selected;
        EXPECT_EQ(Action("actBlockDomain").text(), c.blockDomain) << c.selected;
    }
    // Outside the member modes nothing counts as selected.
    actions.ApplyRules({.Mode = dmOutbox, .DatabaseOpen = true, .Selected = 3});
    EXPECT_FALSE(Action("actSetUndeliverable").isEnabled());
}

TEST_F(ActionCatalogueTest, ResettingUndeliverableCountsNeedsSeveralMembersAndTheAdvancedItems)
{
    // Both conditions are needed: one member with the advanced items on is not enough, nor are two
    // members with them off.
    const struct {
        int selected;
        bool advanced;
        bool shown;
    } cases[] = {{1, true, false}, {2, false, false}, {2, true, true}};
    for (const auto& [selected, advanced, shown] : cases) {
        // This condition comes from the program settings and not from the state passed to
        // ApplyRules, so it has to be set before the rules run.
        Instance<TProgramSettings>().ShowAdvancedMenuItems = advanced;
        actions.ApplyRules({.Mode = dmGroups, .DatabaseOpen = true, .Selected = selected});
        EXPECT_EQ(Action("actResetBounces").isVisible(), shown) << selected << advanced;
    }
}

TEST_F(ActionCatalogueTest, TheMembersChecksFollowTheCurrentMember)
{
    actions.ApplyRules({.Mode = dmAllMembers, .Selected = 1, .MemberSendRights = true, .MemberVacation = true});
    EXPECT_TRUE(Action("actMemberCanSend").isChecked());
    EXPECT_FALSE(Action("actMemberCannotSend").isChecked());
    EXPECT_TRUE(Action("actVacationMode").isChecked());
    // The member's values stay true and only the count changes to two, so the checks have to go
    // because no single member is current.
    actions.ApplyRules({.Mode = dmAllMembers, .Selected = 2, .MemberSendRights = true, .MemberVacation = true});
    EXPECT_FALSE(Action("actMemberCanSend").isChecked());
    EXPECT_FALSE(Action("actVacationMode").isChecked());
}

TEST_F(ActionCatalogueTest, APhoneCallNeedsOneMemberWithANumber)
{
    // Either number is enough on its own. Five digits do not count as a number to call, while the
    // longer ones do, spaces and a leading plus included.
    const struct {
        const char* phone;
        const char* mobile;
        bool enabled;
    } cases[] = {{"", "", false}, {"12345", "", false}, {"+44 20 7946 0000", "", true}, {"", "0171 555 123", true}};
    for (const auto& [phone, mobile, enabled] : cases) {
        actions.ApplyRules(
            {.Mode = dmAllMembers, .DatabaseOpen = true, .Selected = 1, .MemberPhone = phone, .MemberMobile = mobile});
        EXPECT_EQ(Action("actPhoneMember").isEnabled(), enabled) << phone << mobile;
    }
}

/// A sending-task page that is there, without a grid.
class ProvidedTasksPage : public NoSendingTasksPage {
public:
    bool Provided() const override { return true; }
};

TEST_F(ActionCatalogueTest, ACommandWhosePageIsMissingStaysHiddenUntilThePageComes)
{
    WindowDriver driver(window);
    EXPECT_FALSE(Action("actTaskProperties").isVisible());
    Provide<SendingTasksPage, ProvidedTasksPage>();
    // Asks for an update later instead of making one, which is why the command is still hidden in
    // the next check.
    actions.ScheduleUpdate();
    // The update waits for the events that are waiting now.
    EXPECT_FALSE(Action("actTaskProperties").isVisible());
    driver.WaitFor([&] { return Action("actTaskProperties").isVisible(); }, "the task commands");
    // Puts the missing page back. ActionListUpdate works at once, so the result can be checked
    // without waiting.
    Provide<SendingTasksPage, NoSendingTasksPage>();
    actions.ActionListUpdate();
    EXPECT_FALSE(Action("actTaskProperties").isVisible());
}

TEST_F(ActionCatalogueTest, TheOptionsCommandsOpenTheirPage)
{
    WindowDriver driver(window);
    actions.ActionListUpdate();
    QList<int> pages;
    // Notes the tab that the dialog opened on and then cancels it, so each command's dialog is
    // closed before the next command runs.
    const auto note = [&pages](WindowDriver& options) {
        pages.append(options.Find<QTabWidget>("pgcOptions").currentIndex());
        options.Cancel();
    };
    ExpectedDialog dialogs(note);
    // Queues a second handler: the first dialog belongs to actOptions and the second to
    // actGroupList. Both are in place before a command is triggered.
    dialogs.Then(note);
    driver.Trigger("actOptions");
    driver.Trigger("actGroupList");
    // Stops the test if a dialog did not come, since the next line reads the second entry.
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[1], int(OptionsPageIndex::Groups));
}

TEST_F(ActionCatalogueTest, PrintLettersAndPrintLabelsOpenTheEditorOfTheirMode)
{
    WindowDriver driver(window);
    actions.ActionListUpdate();
    for (const auto& [name, caption] :
         {std::pair{"actPrintLetters", "Letter Editor"}, std::pair{"actPrintLabels", "Label Editor"}}) {
        ASSERT_TRUE(Action(name).isVisible()) << name;
        // Lives for one pass of the loop, so each command is matched with its own dialog and
        // caption.
        const ExpectedDialog editor([caption](WindowDriver& dialog) {
            EXPECT_EQ(dialog.Window().windowTitle(), caption);
            dialog.Close();
        });
        driver.Trigger(name);
    }
}

TEST_F(ActionCatalogueTest, TheFileMenuOffersWhatTheModeCanPrintImportAndExport)
{
    // The statistics export can show only with its page in place, so its visibility below depends
    // on the mode alone.
    ProvideStatisticsPage();
    WindowDriver driver(window);
    FileMenu& file = window.File();
    file.ApplyRules(dmMessageCenter);
    EXPECT_FALSE(Action("actPrintHeader").isEnabled());
    EXPECT_FALSE(Action("actImportFromFile").isEnabled());
    EXPECT_FALSE(Action("actExportToFile").isEnabled());
    EXPECT_FALSE(Action("actExportStatistics").isVisible());
    file.ApplyRules(dmHome);
    EXPECT_TRUE(Action("actPrintHeader").isEnabled());
    file.ApplyRules(dmStatistics);
    // On the statistics page the export is shown but still disabled; the group cloud further down
    // enables it.
    EXPECT_TRUE(Action("actExportStatistics").isVisible());
    EXPECT_FALSE(Action("actExportStatistics").isEnabled());
    EXPECT_FALSE(Action("actImportHeader").isEnabled());
    file.ApplyRules(dmGroupCloud);
    EXPECT_TRUE(Action("actExportStatistics").isEnabled());
}

TEST(QuickAccessFlags, AShortStoredTextLeavesTheOtherButtonsOff)
{
    // Each digit switches the entry at its index, and missing digits mean off: "101" shows 0 and
    // 2. An empty text stands for the default set. The last text has one digit more than there are
    // entries, and the extra one changes nothing.
    const struct {
        const char* stored;
        std::set<int> shown;
    } cases[] = {{"", {0, 7, 12, 17}}, {"101", {0, 2}}, {"000000000000000000", {}}, {"0000000000000000011", {17}}};
    for (const auto& [stored, shown] : cases) {
        const auto flags = QuickAccessToolbar::ParseShownFlags(stored);
        for (int entry = 0; entry < QuickAccessToolbar::kEntryCount; ++entry)
            EXPECT_EQ(flags[entry], shown.contains(entry)) << stored << " entry " << entry;
    }
    // Writing gives one digit for each entry, so a short text comes back at full length.
    EXPECT_EQ(QuickAccessToolbar::ShownFlagsText(QuickAccessToolbar::ParseShownFlags("101")), "101000000000000000");
}

TEST_F(ActionCatalogueTest, TheQuickAccessMenuOffersOnlyCommandsThatCanShowAndStoresTheChoice)
{
    WindowDriver driver(window);
    // After the first show, which loads the settings.
    Instance<TProgramSettings>().EnableSMSSending = false;
    // A text of one digit leaves entry 0 on and the rest off, so Backup at entry 16 starts hidden.
    Instance<TProgramSettings>().EnabledQuickButtons = "1";
    actions.UpdateToolbarButtons();
    EXPECT_TRUE(window.QuickAccess().ControlShown(0));
    EXPECT_FALSE(window.QuickAccess().ControlShown(16));

    QMenu& menu = *window.RibbonBar().QuickAccessMenu();
    // The menu is filled when it is about to show, so the signal is sent by hand to get its items
    // without opening it.
    Q_EMIT menu.aboutToShow();
    QStringList captions;
    for (const QAction* item : menu.actions())
        captions << item->text();
    // Sending SMS was switched off above, so its command cannot show and is not offered.
    EXPECT_FALSE(captions.contains("New SMS"));
    EXPECT_TRUE(captions.contains("Backup"));
    for (QAction* item : menu.actions()) {
        if (item->text() == "Backup")
            item->trigger();
    }
    // Entry 0 was on and Backup added entry 16, and the text is stored at full length.
    EXPECT_EQ(Instance<TProgramSettings>().EnabledQuickButtons, "100000000000000010");
    EXPECT_TRUE(window.QuickAccess().ControlShown(16));
}

TEST_F(ActionCatalogueTest, TheRibbonShowsTheHomePage)
{
    window.resize(1280, 800);
    WindowDriver driver(window);
    actions.UpdateToolbarButtons();
    EXPECT_TRUE(driver.Has("tabHome"));
    EXPECT_TRUE(driver.Has("btnCheckForNew"));
    EXPECT_EQ(window.RibbonBar().CurrentPage()->objectName(), "tabHome");
    QCoreApplication::processEvents();
    EXPECT_TRUE(driver.SaveScreenshot(ScreenshotPath(Path(), "main_window_ribbon.png")));

    Ribbon& ribbon = window.RibbonBar();
    ribbon.FileMenu()->PopUpBelow(*ribbon.FileButton());
    // The menu need not be visible as soon as it is asked for, so the test waits before it takes
    // the picture.
    driver.WaitFor([&] { return ribbon.FileMenu()->isVisible(); }, "the File menu");
    EXPECT_TRUE(SaveScreenshot(*ribbon.FileMenu(), ScreenshotPath(Path(), "main_window_file_menu.png")));
    ribbon.FileMenu()->hide();
    ribbon.SetCurrentPage(window.Pages().Tab("tabView"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(driver.SaveScreenshot(ScreenshotPath(Path(), "main_window_view_page.png")));
}

TEST_F(ActionCatalogueTest, AStyleNumberOutsideTheFourKeepsTheStyle)
{
    MainMenus& menus = window.Menus();
    menus.SetUIStyle(2);
    EXPECT_EQ(menus.GetUIStyle(), 2);
    // 7 is not a style, so the call must change nothing; 2 was set and checked first to have a
    // known value to keep.
    menus.SetUIStyle(7);
    EXPECT_EQ(menus.GetUIStyle(), 2);
}

TEST_F(ActionCatalogueTest, TheLetterMenuIsBuiltOnce)
{
    QMenu& letters = *window.Menus().Menu("popQuickAlpha");
    Q_EMIT letters.aboutToShow();
    // The second signal must not add the items again: there is one for digits and 26 for letters,
    // 27 together.
    Q_EMIT letters.aboutToShow();
    ASSERT_EQ(letters.actions().size(), 27);
    EXPECT_EQ(letters.actions()[0]->text(), "123");
    // Each item carries a character code: '1' stands for the whole digit group and the letters
    // carry their capitals.
    EXPECT_EQ(letters.actions()[0]->data().toInt(), '1');
    EXPECT_EQ(letters.actions()[26]->data().toInt(), 'Z');
}

TEST(MemberSorting, OnlyFieldsThatSortWellAreOffered)
{
    const struct {
        const char* field;
        bool offered;
    } cases[] = {{"Email", true},  {"LastName", true}, {"RecordDate", true}, {"Mobile", true},
                 {"Phone", false}, {"Zip", false},     {"", false}};
    for (const auto& [field, offered] : cases)
        EXPECT_EQ(MainMenus::OfferedForSorting(field), offered) << field;
}

// Sets up an open list and leaves the window to each test, so that a window is built after the
// database counts as open.
class ActionCatalogueListTest : public ListTest {
protected:
    ActionCatalogueListTest()
    {
        gDatabaseProperties().Path = ListFolder();
        dm.DatabaseOpen = true;
    }
    // The database module is shared and outlives the fixture, so the flag is taken back for the
    // tests that follow.
    ~ActionCatalogueListTest() override { dm.DatabaseOpen = false; }
};

TEST_F(ActionCatalogueListTest, TheDisplayModeDecidesWhatTheViewPageOffers)
{
    MainWindow window;
    window.resize(1280, 800);
    WindowDriver driver(window);
    ActionCatalogue& actions = window.Actions();
    window.Display().ShowDisplayMode(dmAllMembers);
    EXPECT_TRUE(actions.Action("actShowAlphabetToolbar")->isChecked());
    // In the members view the alphabet bar is on and cannot be switched off; in the filter search
    // below it becomes a choice.
    EXPECT_FALSE(actions.Action("actShowAlphabetToolbar")->isEnabled());
    EXPECT_TRUE(actions.Action("actShowMemberProperties")->isEnabled());
    EXPECT_TRUE(actions.Action("actCheckForNew")->isEnabled());
    QCoreApplication::processEvents();
    EXPECT_TRUE(driver.SaveScreenshot(ScreenshotPath(Path(), "main_window_members_ribbon.png")));

    window.Display().ShowDisplayMode(dmFilterSearch);
    EXPECT_TRUE(actions.Action("actShowAlphabetToolbar")->isEnabled());
    window.Display().ShowDisplayMode(dmHome);
    EXPECT_FALSE(actions.Action("actShowMemberProperties")->isEnabled());
    // Asks whether the group would show within the window, so the answer does not depend on the
    // window being on screen.
    EXPECT_TRUE(window.Pages().Group("tpnMainGraphOnHome")->isVisibleTo(&window));
}

TEST_F(ActionCatalogueListTest, TheRecentListsLeaveOutTheOpenOne)
{
    // The first path is the open list in capitals with spaces round it, so it is recognised only
    // if case and outer spaces are ignored.
    RecentDatabases().Paths = {" " + ListFolder().toUpper() + " ", Path("other/")};
    MainWindow window;
    WindowDriver driver(window);
    window.File().FillRecentList();
    const QList<QAction*> items = window.RibbonBar().FileMenu()->RecentItems();
    // Both entries exist as menu items; the open list's one is hidden, not removed.
    ASSERT_EQ(items.size(), 2);
    EXPECT_FALSE(items[0]->isVisible());
    EXPECT_TRUE(items[1]->isVisible());
}

class CheckedMembersTest : public ActionCatalogueListTest {
protected:
    // Append starts a new row, Set fills its fields and Post stores it, so the id can be read only
    // after Post.
    int AddMember(const QString& email, bool tagged)
    {
        dm.tblMain.Append();
        dm.tblMain.Set(Member::Email, email);
        dm.tblMain.Set(Member::Tagged, tagged);
        dm.tblMain.Post();
        return static_cast<int>(dm.tblMain.LastInsertId());
    }
    // Queries the stored rows directly, so a filter on the table does not hide any. The inner
    // query sorts first, which gives the joined text a fixed order to compare with.
    QString Checked()
    {
        return dm.DBQV
            .QueryValue("SELECT group_concat(\"Email\") FROM (SELECT \"Email\" FROM qvn_main WHERE \"Tagged\" "
                        "ORDER BY \"Email\")")
            .AsString();
    }
};

TEST_F(CheckedMembersTest, InvertingTheDisplayedListChecksTheMembersThatWereDisplayed)
{
    MainWindow window;
    AddMember("a@example.org", false);
    AddMember("b@example.org", true);
    AddMember("c@example.org", false);
    AddMember("d@example.org", true);
    // The grid shows a and b; the selection plays no part.
    dm.tblMain.SetFilter(R"(("Email"='a@example.org') or ("Email"='b@example.org'))");
    // The filter text takes effect once filtering is switched on.
    dm.tblMain.SetFiltered(true);
    window.Menus().InvertDisplayedList();
    // The marks become exactly the displayed set: a gains one, b keeps its own, c stays without
    // and d loses its mark, although c and d were not displayed.
    EXPECT_EQ(Checked(), "a@example.org,b@example.org");
}

TEST_F(CheckedMembersTest, InvertingTheCheckedFilterOnlyShowsTheUncheckedMembers)
{
    MainWindow window;
    WindowDriver driver(window);
    AddMember("a@example.org", false);
    AddMember("b@example.org", true);
    window.Display().SelectDisplayMode(dmOtherFilters, "48", true);
    // Makes sure that the filter for checked members is active, since inverting acts differently
    // under it.
    ASSERT_EQ(window.Filters().GetCustomFilterIndex(), 48);
    window.Menus().InvertDisplayedList();
    // Here inverting moves on to the opposite filter, 49, and leaves the stored marks alone, so b
    // is still the one checked member.
    EXPECT_EQ(window.Filters().GetCustomFilterIndex(), 49);
    EXPECT_EQ(window.Display().GetDisplayMode(), dmOtherFilters);
    EXPECT_EQ(Checked(), "b@example.org");
}

}  // namespace

namespace {

TEST_F(ActionCatalogueTest, TheEmailSoftwareDecidesTheAddFromCommandsAndTheirWords)
{
    // Every command that the kinds switch is provided, so that only the kind decides whether it shows.
    WindowDriver driver(window);
    // After the first show, which loads the settings.
    Instance<TProgramSettings>().EnabledQuickButtons = "000010000000000000";
    // The flags stored above turn on quick access entry 4 alone, the one the loop looks at. In
    // each row an empty caption means that the kind hides the command.
    const struct {
        EmailSoftwareKind kind;
        const char* addressBook;  ///< Empty: hidden.
        const char* mail;         ///< Empty: hidden.
        const char* mailHint;
        bool sync;
        bool memberCommands;
    } cases[] = {
        {EmailSoftwareKind::None, "", "", "", false, false},
        {EmailSoftwareKind::Outlook, "", "Add from Outlook",
         "Retrieve addresses from messages in your Outlook folders and add or remove them from your mailing list", true,
         true},
        {EmailSoftwareKind::WindowsMail, "Add from Windows Contacts...", "Add from Windows Mail",
         "Retrieve addresses from messages in your Windows Mail Inbox and add or remove them from your mailing list",
         false, false},
        {EmailSoftwareKind::OutlookExpress, "Add from Windows Address Book...", "Add from OE",
         "Retrieve addresses from messages in your Outlook Express folders and add or remove them from your mailing "
         "list",
         false, false},
        {EmailSoftwareKind::Eudora, "Add from Eudora Address Book...", "Add from Email",
         "Retrieve addresses from messages in the Inbox of your email software and add or remove them from your "
         "mailing list",
         false, false},
        {EmailSoftwareKind::Other, "", "Add from Email",
         "Retrieve addresses from messages in the Inbox of your email software and add or remove them from your "
         "mailing list",
         false, false},
    };
    for (const auto& c : cases) {
        Instance<TEmailSoftwareSetting>().EmailSoftware = quint8(c.kind);
        // The kind is read from the settings, so the commands follow it when they are brought up
        // to date here.
        actions.UpdateToolbarButtons();
        const std::string kind = std::to_string(int(c.kind));
        EXPECT_EQ(Action("actAddFromAddressBook").isVisible(), *c.addressBook != 0) << kind;
        // The caption of a hidden command is left open, so it is checked just where the command
        // shows.
        if (*c.addressBook) {
            EXPECT_EQ(Action("actAddFromAddressBook").text(), c.addressBook) << kind;
        }
        EXPECT_EQ(Action("actAddFromOutlook").isVisible(), *c.mail != 0) << kind;
        if (*c.mail) {
            EXPECT_EQ(Action("actAddFromOutlook").text(), c.mail) << kind;
            EXPECT_EQ(Action("actAddFromOutlook").toolTip(), c.mailHint) << kind;
        }
        EXPECT_EQ(Action("actSyncWithOutlook").isVisible(), c.sync) << kind;
        EXPECT_EQ(Action("actAddMemberToContacts").isVisible(), c.memberCommands) << kind;
        // Its quick access button follows the command.
        EXPECT_EQ(window.QuickAccess().ControlShown(4), *c.mail != 0) << kind;
    }
}

}  // namespace
