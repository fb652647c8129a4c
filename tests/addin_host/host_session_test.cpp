/*
 * Runs a host session over a small mail store written to disk and checks both the widgets a user
 * would see and the calls an add-in receives. The fixture writes two messages and a contact card,
 * then builds the store from the settings and the session from the store. All tests but the last
 * load a recording add-in before they start the session. That add-in appends a line to a global
 * list for the calls it notes, and the tests compare this list with expected lines. Widgets are
 * looked up by object name, so renaming one in the host breaks the lookups here.
 */
#include "addin/host/host_bars.h"
#include "addin/host/host_session.h"
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/mail_store.h"
#include "tests/support/program_test.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <sys/stat.h>

using namespace AddInHostInterface;
using testing::ElementsAre;

namespace {

constexpr unsigned kMail = AddInHostInterface::MailItemTypes;
constexpr unsigned kContacts = AddInHostInterface::ContactItemTypes;

/// What the recording add-in was told; it outlives the module, which the host ends.
QStringList g_events;

/// An add-in with small tables that records what its host tells it.
class RecordingModule : public AddInModule {
public:
    // Fills the tables once. The getters below return references to these members, so the tables
    // must keep their place and content for as long as the module lives. The host is held by
    // reference and has to outlive the module.
    explicit RecordingModule(AddInHost& host) : m_host(host)
    {
        // The three buttons cover the three outcomes of a switch to contacts: "add" lists both
        // folder kinds and stays enabled, "forward" lists mail only but has the Enable action and
        // so is shown disabled, and "check" lists mail only without an action and so disappears.
        m_explorerBar = {
            .CommandBarName = "Lists",
            .ItemTypes = kMail | kContacts,
            .Buttons = {{.Caption = "Add to Group",
                         .Tag = 5,
                         .FolderItemTypes = kMail | kContacts,
                         .Action = ItemTypeAction::Enable,
                         .OfficeTag = "add"},
                        {.Caption = "Forward to Group",
                         .Tag = 3,
                         .BeginGroup = true,
                         .FolderItemTypes = kMail,
                         .Action = ItemTypeAction::Enable,
                         .OfficeTag = "forward"},
                        {.Caption = "Check for New", .Tag = 1, .FolderItemTypes = kMail, .OfficeTag = "check"}}};
        m_inspectorBar = {
            .CommandBarName = "Lists",
            .ItemTypes = kMail,
            .Buttons = {{.Caption = "Open Message", .Tag = 8, .WindowItemTypes = kMail, .OfficeTag = "open"}}};
        // Control ids start with the group id, which keeps them distinct between tabs: the group
        // "contacts" gives "contactsAdd" and "contactsOptions". The separator gets no id.
        const auto tab = [](RibbonTabKind kind, const char* group) {
            return RibbonTabTable{
                .Kind = kind,
                .Caption = "Lists",
                .GroupId = group,
                .GroupCaption = "Lists",
                .Controls = {{.Caption = "Add to Group", .Id = QString(group) + "Add"},
                             {.Kind = RibbonControlKind::Separator},
                             {.Kind = RibbonControlKind::DialogBoxLauncher, .Id = QString(group) + "Options"}}};
        };
        m_tabs = {tab(RibbonTabKind::EmailInspector, "mailRead"), tab(RibbonTabKind::ContactInspector, "contact"),
                  tab(RibbonTabKind::Explorer, "mail"), tab(RibbonTabKind::ContactsExplorer, "contacts")};
    }

    QString AddInName() const override { return "Lists"; }
    const CommandBarTable& ExplorerCommandBarTable() const override { return m_explorerBar; }
    const CommandBarTable& InspectorCommandBarTable() const override { return m_inspectorBar; }
    const std::vector<RibbonTabTable>& RibbonTabs() const override { return m_tabs; }

    // The bool from Visible() is formatted as 1 or 0, so a bar that is already showing gives
    // "Initialize 1 " followed by the version.
    void AddInInitialize() override
    {
        // The bars are there, drawn and visible, when the add-in starts.
        Events << QString("Initialize %1 %2").arg(m_host.ExplorerCommandBar()->Visible()).arg(m_host.Version());
    }
    void AddInStartupComplete() override { Events << "StartupComplete"; }
    void AddInFinalize() override { Events << "Finalize"; }
    void NewExplorer() override { Events << "NewExplorer"; }
    void ExplorerActivate() override {}
    // This handler and ExplorerFolderSwitch ask the host the same question, so their numbers show
    // when the folder really changes. Going from mail to contacts must give "BeforeFolderSwitch 0"
    // and then "FolderSwitch 2"; a host that switched too early would give 2 in both.
    void ExplorerBeforeFolderSwitch() override
    {
        Events << QString("BeforeFolderSwitch %1").arg(m_host.ActiveExplorer()->CurrentFolderDefaultItemType());
    }
    void ExplorerFolderSwitch() override
    {
        Events << QString("FolderSwitch %1").arg(m_host.ActiveExplorer()->CurrentFolderDefaultItemType());
    }
    void ExplorerSelectionChange() override { Events << "SelectionChange"; }
    void ExplorerClose() override { Events << "ExplorerClose"; }
    void InspectorActivate() override {}
    // Asks for the active inspector while it is closing. The recorded EntryID therefore proves
    // that the host still answers for the window during this call; "none" stands for a host that
    // has already let go of it.
    void InspectorClose() override
    {
        Events << "InspectorClose " +
                      (m_host.ActiveInspector() ? m_host.ActiveInspector()->CurrentItem().EntryID : QString("none"));
    }
    void ExplorerButtonClick(int tag) override { Events << QString("ExplorerButton %1").arg(tag); }
    void InspectorButtonClick(int tag) override { Events << QString("InspectorButton %1").arg(tag); }
    // The tab is written as its enum number, so a click in the contacts group of the main window
    // reads "Ribbon 3 contactsAdd". Reordering the enum changes the expected text.
    void RibbonClick(RibbonTabKind tab, const QString& id) override
    {
        Events << QString("Ribbon %1 %2").arg(int(tab)).arg(id);
    }

    QStringList& Events = g_events;

private:
    AddInHost& m_host;
    CommandBarTable m_explorerBar;
    CommandBarTable m_inspectorBar;
    std::vector<RibbonTabTable> m_tabs;
};

// Gives null for any interface version but the one this test was built with. The caller owns the
// module and ends it through the deleter that is passed along with this function.
AddInModule* CreateRecording(int version, AddInHost* host)
{
    return version == kHostInterfaceVersion ? new RecordingModule(*host) : nullptr;
}

// The blank line after Content-Type ends the headers, and the body gets a closing line break,
// which the save test trims off again. The fixed date is what the list's date column is compared
// with.
QByteArray Message(const QByteArray& subject, const QByteArray& body)
{
    return "From: Ann Lee <ann@example.org>\r\nTo: list@example.org\r\nSubject: " + subject +
           "\r\nDate: Wed, 12 Mar 2025 10:00:00 +0000\r\nMIME-Version: 1.0\r\n"
           "Content-Type: text/html; charset=utf-8\r\n\r\n" +
           body + "\r\n";
}

class HostSessionTest : public ProgramTest {
protected:
    // The files are written before the store is built over them, so the store finds them from the
    // start. A test that adds a message later has to build the store and session again.
    HostSessionTest()
    {
        // A Maildir consists of these three subfolders, so all of them are made although the
        // messages go into "cur" only.
        for (const char* sub : {"cur", "new", "tmp"})
            QDir().mkpath(Path(QString("Mail/") + sub));
        // In a Maildir name the flags follow ":2,". S marks a message as seen, so "First" is a
        // read message and "Second" an unread one.
        WriteFile("Mail/cur/1741773600.1_1.quorvane:2,S", Message("First", "<p>One <b>bold</b> line</p>"));
        WriteFile("Mail/cur/1741773601.1_2.quorvane:2,", Message("Second", "<p>Two</p>"));
        WriteFile("contacts/bob.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:bob-1\r\nFN:Bob Ray\r\n"
                                      "N:Ray;Bob;;;\r\nEMAIL:bob@example.org\r\nEND:VCARD\r\n");
        settings.MailStoreRoot = Path("Mail");
        settings.MailStoreContacts = Path("contacts");
        store = std::make_unique<MailStore>(settings);
        session = std::make_unique<HostSession>(*store, settings);
    }

    /// Starts the session with the recording add-in, made as the host makes a library's module.
    QStringList& StartWithAddIn()
    {
        // The list is global, so it may still hold lines from an earlier test, including those
        // noted while that test's session was ending.
        g_events.clear();
        // The module is loaded before Start, so that it receives the calls of the start itself.
        // The check is an EXPECT because an ASSERT returns without a value, which does not compile
        // in a function that returns one.
        EXPECT_TRUE(session->LoadAddInModule(&CreateRecording, [](AddInModule* module) { delete module; }));
        session->Start();
        return g_events;
    }

    // The helpers from here to Button dereference what they find, so they may be used only while
    // the widget exists. Tests that expect a bar to be absent call findChild themselves and
    // compare with null.
    ExplorerWindow& Explorer() { return *session->MainWindow(); }
    QTreeWidget& Folders() { return *Explorer().findChild<QTreeWidget*>("tvFolders"); }
    QTreeWidget& Items() { return *Explorer().findChild<QTreeWidget*>("lvItems"); }
    QToolBar& ExplorerBar() { return *Explorer().findChild<QToolBar*>("barExplorer"); }
    // A button is a QAction whose object name is the OfficeTag from the add-in's table.
    QAction& Button(QToolBar& bar, const QString& officeTag) { return *bar.findChild<QAction*>(officeTag); }

    // The cast is unchecked and relies on the session's explorer bar being a HostCommandBar.
    QAction* BarSwitch() { return static_cast<HostCommandBar*>(session->ExplorerCommandBar())->ToggleAction(); }

    // A failed ASSERT leaves only this helper; the calling test carries on with the folder it had.
    void ShowContacts() { ASSERT_TRUE(Explorer().ShowFolder("FC")); }

    // Does nothing unless the variable names a folder. That folder must already exist, because
    // saving does not create it and a failed save fails the test.
    void Screenshot(QWidget& window, const QString& name)
    {
        const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        // Lets pending layout and paint events run, so the picture shows the window's present
        // state.
        QApplication::processEvents();
        EXPECT_TRUE(window.grab().save(folder + "/addin-host-" + name + ".png"));
    }

    // Members are destroyed in reverse order: the session goes before the store it was built on,
    // and the store before the settings. Keep this order when adding members.
    TOutlookSettings settings;
    std::unique_ptr<MailStore> store;
    std::unique_ptr<HostSession> session;
};

TEST_F(HostSessionTest, TheSelectionGivesEntryIDsThatTheStoreResolves)
{
    QStringList& events = StartWithAddIn();
    ASSERT_EQ(Items().topLevelItemCount(), 2);
    Items().selectAll();
    ASSERT_EQ(Explorer().SelectionCount(), 2);
    QStringList subjects;
    // Selection positions count from 1. With two items selected, 1 and 2 give items, while 0 and 3
    // below give none.
    for (int index = 1; index <= 2; ++index) {
        const std::optional<Item> item = Explorer().SelectionItem(index);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->Class, kMailItemClass);
        EXPECT_LE(item->EntryID.size(), 300);
        EXPECT_TRUE(std::any_of(item->EntryID.begin(), item->EntryID.end(), [](QChar c) { return c.isLetter(); }));
        // The round trip that matters: the id from the window goes back to the store, which must
        // find the same message.
        subjects << store->GetItemFromID(item->EntryID).Subject();
    }
    EXPECT_THAT(subjects, ElementsAre("First", "Second"));
    EXPECT_FALSE(Explorer().SelectionItem(3));
    EXPECT_FALSE(Explorer().SelectionItem(0));
    EXPECT_TRUE(events.contains("SelectionChange"));

    // The contacts folder gives its cards, by the EntryIDs of the contacts' side of the store.
    ShowContacts();
    EXPECT_EQ(Explorer().CurrentFolderDefaultItemType(), kContactsFolder);
    // A folder switch starts with nothing selected, so the cards have to be selected anew.
    EXPECT_EQ(Explorer().SelectionCount(), 0);
    Items().selectAll();
    const std::optional<Item> contact = Explorer().SelectionItem(1);
    ASSERT_TRUE(contact);
    EXPECT_EQ(contact->Class, kContactItemClass);
    // The id is "C" followed by the UID in the card, here "bob-1".
    EXPECT_EQ(contact->EntryID, "Cbob-1");
    Screenshot(Explorer(), "contacts");
}

TEST_F(HostSessionTest, TheBarsAndGroupsFollowTheTablesAndTheFolder)
{
    QStringList& events = StartWithAddIn();
    QToolBar& bar = ExplorerBar();
    // isVisibleTo tells whether the bar would show if the main window did, so the answer does not
    // depend on the window being on screen.
    EXPECT_TRUE(bar.isVisibleTo(&Explorer()));
    EXPECT_EQ(Button(bar, "add").text(), "Add to Group");
    EXPECT_TRUE(Button(bar, "forward").isEnabled());
    EXPECT_TRUE(Button(bar, "check").isVisible());
    QWidget* mailGroup = Explorer().findChild<QWidget*>("grpmail");
    QWidget* contactsGroup = Explorer().findChild<QWidget*>("grpcontacts");
    ASSERT_TRUE(mailGroup && contactsGroup);
    EXPECT_TRUE(mailGroup->isVisibleTo(&Explorer()));
    EXPECT_FALSE(contactsGroup->isVisibleTo(&Explorer()));
    Screenshot(Explorer(), "inbox");

    // In the contacts folder a button of mail folders with the Enable action stays, disabled; one without goes.
    ShowContacts();
    EXPECT_TRUE(Button(bar, "add").isEnabled());
    EXPECT_TRUE(Button(bar, "forward").isVisible());
    EXPECT_FALSE(Button(bar, "forward").isEnabled());
    EXPECT_FALSE(Button(bar, "check").isVisible());
    EXPECT_FALSE(mailGroup->isVisibleTo(&Explorer()));
    EXPECT_TRUE(contactsGroup->isVisibleTo(&Explorer()));
    // Only the presence of both lines is checked here, not their order or what else was noted.
    EXPECT_THAT(events, testing::IsSupersetOf({"BeforeFolderSwitch 0", "FolderSwitch 2"}));

    // Clicks reach the add-in by tag, and by tab and control.
    Button(bar, "add").trigger();
    QTest::mouseClick(contactsGroup->findChild<QToolButton*>("contactsAdd"), Qt::LeftButton);
    QTest::mouseClick(contactsGroup->findChild<QToolButton*>("contactsOptions"), Qt::LeftButton);
    // Only the last three lines are compared, since the start and the folder switch have already
    // filled the list. The 5 is the tag of "add" in the table.
    EXPECT_THAT(events.mid(events.size() - 3),
                ElementsAre("ExplorerButton 5", "Ribbon 3 contactsAdd", "Ribbon 3 contactsOptions"));

    // The user's own switch and the add-in's are one, and the ribbon flag leaves the main window to the groups.
    CommandBar& explorerBar = *session->ExplorerCommandBar();
    EXPECT_TRUE(explorerBar.Visible());
    // Checks the link in both directions: triggering the action hides the bar, and
    // SetVisible(true) afterwards must check the action again.
    BarSwitch()->trigger();
    EXPECT_FALSE(explorerBar.Visible());
    EXPECT_FALSE(bar.isVisibleTo(&Explorer()));
    explorerBar.SetVisible(true);
    EXPECT_TRUE(BarSwitch()->isChecked());
    EXPECT_TRUE(bar.isVisibleTo(&Explorer()));
    // The bar was switched on just above, so only the ribbon flag can be what hides it now.
    explorerBar.SetUseForRibbon(false);
    EXPECT_FALSE(bar.isVisibleTo(&Explorer()));
    // The contacts folder is still showing, so it is this call and not the folder that hides the
    // group.
    session->Group(RibbonTabKind::ContactsExplorer)->SetVisible(false);
    EXPECT_FALSE(contactsGroup->isVisibleTo(&Explorer()));
}

TEST_F(HostSessionTest, AMessageWithoutADateShowsNone)
{
    WriteFile("Mail/cur/1741773602.1_3.quorvane:2,S",
              "From: Cy <cy@example.org>\r\nTo: list@example.org\r\nSubject: Undated\r\n\r\nNo date\r\n");
    // The session has to go before the store is replaced; otherwise it would be left referring to
    // a destroyed store. Both are then built again so that the third message is read.
    session.reset();
    store = std::make_unique<MailStore>(settings);
    session = std::make_unique<HostSession>(*store, settings);
    StartWithAddIn();
    ASSERT_EQ(Items().topLevelItemCount(), 3);
    // Column 1 holds the subject and column 2 the date. value(0) gives null when nothing matches,
    // which the next check catches.
    QTreeWidgetItem* undated = Items().findItems("Undated", Qt::MatchExactly, 1).value(0);
    ASSERT_NE(undated, nullptr);
    EXPECT_EQ(undated->text(2), "");
    // A dated message in the same column shows that the empty text above comes from the missing
    // date and not from an unused column.
    EXPECT_EQ(Items().findItems("First", Qt::MatchExactly, 1).value(0)->text(2).left(10), "2025-03-12");
    Items().setCurrentItem(undated);
    ASSERT_TRUE(session->Open(*Explorer().SelectionItem(1)));
    auto* window = static_cast<InspectorWindow*>(session->ActiveInspector());
    ASSERT_NE(window, nullptr);
    QStringList texts;
    for (const QLabel* label : window->findChildren<QLabel*>())
        texts << label->text();
    // Joining the labels lets one search find the year inside any of them. The check for "Sent:"
    // below asks instead for a label with exactly that text, so the caption stays even when there
    // is no date.
    EXPECT_FALSE(texts.join(' ').contains("1899")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("Sent:")) << texts.join('|').toStdString();
    Screenshot(*window, "undated-message");
}

TEST_F(HostSessionTest, AnOpenMessageIsSavedAsItsHtmlBodyIntoTheFileGiven)
{
    QStringList& events = StartWithAddIn();
    EXPECT_EQ(session->ActiveInspector(), nullptr);
    Items().setCurrentItem(Items().topLevelItem(0));
    ASSERT_TRUE(session->Open(*Explorer().SelectionItem(1)));
    Inspector* inspector = session->ActiveInspector();
    ASSERT_NE(inspector, nullptr);
    EXPECT_EQ(inspector->EditorType(), kDocumentEditor);
    auto* window = static_cast<InspectorWindow*>(inspector);
    QToolBar* bar = window->findChild<QToolBar*>("barInspector");
    ASSERT_NE(bar, nullptr);
    Button(*bar, "open").trigger();
    EXPECT_EQ(events.last(), "InspectorButton 8");
    Screenshot(*window, "message");

    // The add-in's file, made for the user alone, keeps its mode and gets the body.
    const QString file = WriteFile("out/~Outlook.html", "");
    // SaveAs has to write into this existing file. A save that replaced it with a new one could
    // lose the owner-only mode, which is read back with stat below.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    QString error;
    ASSERT_TRUE(inspector->SaveAs(file, kFilteredHtmlFormat, &error)) << error.toStdString();
    EXPECT_EQ(ReadFile(file).trimmed(), "<p>One <b>bold</b> line</p>");
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(file).constData(), &info), 0);
    // The mask drops the file type bits and leaves the permissions; 0600 is read and write for the
    // owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A file that is not there is not made, and another format is not written.
    EXPECT_FALSE(inspector->SaveAs(Path("out/missing.html"), kFilteredHtmlFormat, &error));
    EXPECT_FALSE(QFile::exists(Path("out/missing.html")));
    EXPECT_FALSE(inspector->SaveAs(file, 0, &error));
    EXPECT_FALSE(error.isEmpty());

    // Closing the main window closes the inspector first, then the add-in ends and leaves nothing drawn.
    const QString entryID = inspector->CurrentItem().EntryID;
    // The EntryID was copied beforehand because the inspector closes along with the main window
    // and must not be used after this line.
    Explorer().close();
    // The compared part runs to the end of the list, so the check also fails if anything is noted
    // after "Finalize".
    EXPECT_THAT(events.mid(events.indexOf("InspectorClose " + entryID)),
                ElementsAre("InspectorClose " + entryID, "ExplorerClose", "Finalize"));
    EXPECT_EQ(Explorer().findChild<QToolBar*>("barExplorer"), nullptr);
    EXPECT_EQ(Explorer().findChild<QWidget*>("grpmail"), nullptr);
}

TEST_F(HostSessionTest, TheAddInStartsInTheOrderOfAMailProgram)
{
    QStringList& events = StartWithAddIn();
    EXPECT_THAT(events.mid(0, 3),
                ElementsAre("Initialize 1 " + HostSession::kVersion, "NewExplorer", "StartupComplete"));
    // A contact opens in a window that is no document.
    ShowContacts();
    Items().selectAll();
    const std::optional<Item> contact = Explorer().SelectionItem(1);
    ASSERT_TRUE(contact);
    ASSERT_TRUE(session->Open(*contact));
    EXPECT_NE(session->ActiveInspector()->EditorType(), kDocumentEditor);
    QString error;
    // The file exists and the format is the one that works for a message, so the refusal can only
    // come from the item being a contact.
    EXPECT_FALSE(session->ActiveInspector()->SaveAs(WriteFile("c.html", ""), kFilteredHtmlFormat, &error));
    Screenshot(*session->ActiveInspector()->Window(), "contact");
}

TEST_F(HostSessionTest, WithoutAnAddInTheHostShowsTheStoreAlone)
{
    // No module was loaded, so the start has to manage without any add-in tables.
    session->Start();
    EXPECT_EQ(Explorer().findChild<QToolBar*>("barExplorer"), nullptr);
    EXPECT_EQ(Items().topLevelItemCount(), 2);
    EXPECT_EQ(Folders().topLevelItem(0)->text(0), MailStore::kTopFolderName);
}

}  // namespace
