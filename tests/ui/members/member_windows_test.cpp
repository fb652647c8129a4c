/*
 * Takes members through the edit window, the properties panel and the main window, then compares
 * the database with what was typed. The fixture provides the window services, three groups and two
 * custom fields, and its helpers read single values straight from the tables, so a save is checked
 * independently of the window that made it. Most edits work on the table's current record, which
 * is why tests locate a member before opening the window. The windows block until they close, so
 * scripts and prompt answers are queued beforehand.
 */
#include "app/main_window_services.h"
#include "database/member_lookup.h"
#include "database/tables.h"
#include "foundation/settings/database_settings.h"
#include "members/custom_fields.h"
#include "members/group_editing.h"
#include "members/member_history.h"
#include "members/membership.h"
#include "platform/program_state.h"
#include "requests/member_editor.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"
#include "tests/ui/support/window_driver.h"
#include "ui/controls/check_tree_view.h"
#include "ui/main/display_mode.h"
#include "ui/main/display_modes.h"
#include "ui/main/main_window.h"
#include "ui/main/program_request_host.h"
#include "ui/main/properties_panel.h"
#include "ui/members/member_edit_dialog.h"
#include "ui/members/member_properties_frame.h"
#include "ui/members/member_windows.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

/// The program's answers to the member windows, except that any address entered that is not empty is taken.
class EnteredAddressesTaken : public ProgramRequestHost {
public:
    bool CheckEnteredAddress(TSmtpAddress& address) override { return !address.Address.isEmpty(); }
};

// Gives each test the same groups and custom fields and keeps the helpers that open the window and
// query the tables.
class MemberWindowsTest : public ListTest {
protected:
    MemberWindowsTest()
    {
        UseListHosts();
        ProvideMemberWindows();
        Provide<RequestHost, EnteredAddressesTaken>();
        // These two ids are kept because the tests query links and counts by group id. Volunteers
        // is only ever picked by its name.
        news = CreateGroup({.Name = "Newsletter"});
        offers = CreateGroup({.Name = "Special Offers"});
        CreateGroup({.Name = "Volunteers"});
        CreateCustomField("Membership Number", CustomFieldType::Text, {});
        CreateCustomField("Favourite Walk", CustomFieldType::Text, {});
    }

    static QString Screenshot(const QString& name)
    {
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", QDir::tempPath()) + '/' + name;
    }

    qint64 Count(const QString& sql, const QList<Value>& values = {})
    {
        return dm.DBQV.QueryValue(sql, values).AsInteger();
    }
    // A column name cannot be a bound parameter, so it is placed in the SQL text and has to be a
    // real column of qvn_main. The address is bound.
    QString Field(const QString& email, const char* field)
    {
        return dm.DBQV.QueryValue(QString("SELECT \"%1\" FROM qvn_main WHERE Email = ?").arg(field), {email})
            .AsString();
    }
    // Reads the count stored in the group's own row, while Links counts the actual link rows.
    // Checking both shows that the stored number keeps up with the links.
    qint64 GroupCount(int groupId) { return Count("SELECT MemberCount FROM qvn_grps WHERE \"Index\" = ?", {groupId}); }
    qint64 Links(int groupId) { return Count("SELECT COUNT(*) FROM qvn_link WHERE GroupID = ?", {groupId}); }
    // Gives the history codes of an address, oldest first: the inner query sorts before the codes
    // are joined, and callers rely on last() being the newest. Skipping empty parts makes an
    // address without history give an empty list rather than a single 0.
    QList<int> Codes(const QString& email)
    {
        QList<int> codes;
        const QString text = dm.DBQV
                                 .QueryValue("SELECT group_concat(HistoryCode, ',') FROM (SELECT HistoryCode FROM "
                                             "qvn_hist WHERE Email = ? ORDER BY \"Index\")",
                                             {email})
                                 .AsString();
        for (const QString& code : text.split(',', Qt::SkipEmptyParts))
            codes << code.toInt();
        return codes;
    }

    /// Opens the member window in a mode, runs the script on it and gives what the window answered.
    MemberEditResult Edit(int mode, const std::function<void(WindowDriver&)>& script)
    {
        const ExpectedDialog dialog(script);
        // Mode 1 starts a new member and mode 0 edits the current record, so callers using 0 must
        // have located one first. The second argument is the print flag.
        return Instance<MainWindowDialogs>().ShowMemberEditDialog(mode, false);
    }

    static void ShowPage(WindowDriver& window, int page) { window.Find<QTabWidget>("pgcPages").setCurrentIndex(page); }
    static void CheckGroup(WindowDriver& window, const QString& name, bool checked)
    {
        auto& tree = window.Find<TVtjvCheckTreeView>("trvGroups");
        tree.CheckNode(tree.FindNodeByText(name), checked);
    }

    int news = 0;
    int offers = 0;
};

TEST_F(MemberWindowsTest, AddEditMoveVacationMergeAndRemoveAMemberThroughTheWindow)
{
    // Add.
    MemberEditResult result = Edit(1, [&](WindowDriver& window) {
        EXPECT_EQ(window.Window().windowTitle(), "Create New Member");
        window.Type("edtEmail", "margaret.hughes@example.org");
        window.Type("edtFullName", "Margaret Hughes");
        window.Type("edtCompany", "Hughes & Co Bakery");
        window.Type("edtPhone", "+44 113 496 0112");
        window.Type("memNotes", "Met at the spring fair; prefers the monthly digest.");
        ShowPage(window, mpAddress);
        window.Type("memAddress", "14 Kirkgate");
        window.Type("edtCity", "Otley");
        window.Type("edtZIP", "LS21 3HJ");
        ShowPage(window, mpGroups);
        CheckGroup(window, "Newsletter", true);
        window.SaveScreenshot(Screenshot("member-edit-new-groups.png"));
        window.Trigger("actSaveAndClose");
    });
    EXPECT_TRUE(result.Saved);
    EXPECT_EQ(result.Result, kMemberEditSaved);
    const QString email = "margaret.hughes@example.org";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_main"), 1);
    // Only the full name was typed; the save derives the first name "Margaret" from "Margaret
    // Hughes".
    EXPECT_EQ(Field(email, "FirstName"), "Margaret");
    EXPECT_EQ(Field(email, "City"), "Otley");
    EXPECT_EQ(Links(news), 1);
    EXPECT_EQ(GroupCount(news), 1);
    const int id = dm.DBQV.QueryValue("SELECT \"Index\" FROM qvn_main").AsInt();
    // Gives the member a history entry that no window wrote. It is looked for again after the
    // merge.
    AddToHistoryEx(id, {"Margaret Hughes", email}, 14000, "Phoned about the autumn walk");
    // The custom field is set on the current member, and the edit below opens the current member
    // too, so this one call serves both.
    LocateMemberByID(id, true);
    SetCustomFieldOfCurrentMember("Membership Number", "A-10442");

    // Edit, and look at every page.
    result = Edit(0, [&](WindowDriver& window) {
        EXPECT_EQ(window.Window().windowTitle(), "Edit Member Record - " + email);
        ShowPage(window, mpGeneral);
        window.SaveScreenshot(Screenshot("member-edit-general.png"));
        window.Type("edtMobile", "07700 900123");
        // The asterisk marks unsaved changes. It must appear as soon as a field is typed in,
        // before any save.
        EXPECT_TRUE(window.Window().windowTitle().endsWith(" *"));
        ShowPage(window, mpAddress);
        window.Type("edtState", "West Yorkshire");
        window.SaveScreenshot(Screenshot("member-edit-address.png"));
        ShowPage(window, mpCustomFields);
        window.SaveScreenshot(Screenshot("member-edit-custom-fields.png"));
        ShowPage(window, mpHistory);
        // The phone note is one entry, so at least one more must have been recorded for this
        // member.
        EXPECT_GE(window.Find<QTreeWidget>("lvwHistory").topLevelItemCount(), 2);
        window.SaveScreenshot(Screenshot("member-edit-history.png"));
        window.Trigger("actShowSubscribeReport");
        window.SaveScreenshot(Screenshot("member-edit-subscribe-report.png"));
        ShowPage(window, mpMap);
        window.SaveScreenshot(Screenshot("member-edit-map.png"));
        window.Trigger("actSaveAndClose");
    });
    EXPECT_TRUE(result.Saved);
    EXPECT_EQ(Field(email, "State"), "West Yorkshire");
    EXPECT_EQ(Field(email, "Mobile"), "07700 900123");
    // The custom fields page was opened but not edited, and saving the window must not lose the
    // value.
    EXPECT_EQ(GetCustomFieldValueOfMember(id, "Membership Number"), "A-10442");
    EXPECT_TRUE(Codes(email).contains(1002));

    // Move between groups, and put on vacation.
    LocateMemberByID(id, true);
    result = Edit(0, [&](WindowDriver& window) {
        ShowPage(window, mpGroups);
        window.SaveScreenshot(Screenshot("member-edit-groups.png"));
        // One save has to remove the old link and add the new one. The member is never without a
        // group when the save runs.
        CheckGroup(window, "Newsletter", false);
        CheckGroup(window, "Special Offers", true);
        ShowPage(window, mpGeneral);
        window.Tick("chkVacation");
        window.Trigger("actSaveAndClose");
    });
    EXPECT_TRUE(result.Saved);
    EXPECT_EQ(Links(news), 0);
    EXPECT_EQ(Links(offers), 1);
    EXPECT_EQ(GroupCount(news), 0);
    EXPECT_EQ(GroupCount(offers), 1);
    EXPECT_EQ(Field(email, "Vacation"), "1");
    EXPECT_TRUE(Codes(email).contains(12001));

    // A new member with the same address merges into it.
    const ExpectedDialog merge([&](WindowDriver& window) {
        // Only the address, a fax number and one group are entered. Everything else is left blank,
        // so the checks below can tell merged values from kept ones.
        window.Type("edtEmail", email);
        ShowPage(window, mpAddress);
        window.Type("edtFax", "0113 496 0999");
        ShowPage(window, mpGroups);
        CheckGroup(window, "Volunteers", true);
        // The question opens inside the save, from the window's own command.
        const ExpectedDialog question([&](WindowDriver& duplicate) {
            duplicate.SaveScreenshot(Screenshot("member-duplicate.png"));
            duplicate.Click("btnMerge");
        });
        // This returns only after the duplicate question has been answered, so the inner
        // expectation is still alive when it is needed.
        window.Trigger("actSaveAndClose");
    });
    result = Instance<MainWindowDialogs>().ShowMemberEditDialog(1, false);
    EXPECT_TRUE(result.Saved);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_main"), 1);
    // The new record had no name, and a blank must not overwrite the existing one. The fax number,
    // which was new, is taken over.
    EXPECT_EQ(Field(email, "FullName"), "Margaret Hughes");
    EXPECT_EQ(Field(email, "Fax"), "0113 496 0999");
    // Special Offers from the earlier edit and Volunteers from the merge: groups are added
    // together, not replaced.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_link WHERE UserID = ?", {id}), 2);
    EXPECT_EQ(GroupCount(offers), 1);
    // The entry is found under the original id, so the merge kept the existing row and its
    // history.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_hist WHERE UserID = ? AND HistoryCode = 14000", {id}), 1);

    // Remove: the window closes without asking to save.
    LocateMemberByID(id, true);
    // The only prompt prepared for this edit. Closing with the unsaved company name must not raise
    // a second question.
    prompts.Expect("Remove " + email + "?", Answer::Yes);
    result = Edit(0, [&](WindowDriver& window) {
        ShowPage(window, mpGeneral);
        window.Type("edtCompany", "Changed and not saved");
        window.Trigger("actDelete");
    });
    EXPECT_EQ(result.Result, kMemberEditDeleted);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_main"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_link"), 0);
    EXPECT_EQ(GroupCount(offers), 0);
    // The member row is gone, but its history can still be read by address, with the removal as
    // the newest entry.
    EXPECT_EQ(Codes(email).last(), 1001);
}

TEST_F(MemberWindowsTest, NextStopsAtARefusedSaveAndAtTheLastMember)
{
    // Both members belong to Newsletter alone, so unticking it leaves a member without any group.
    for (const char* address : {"ada@example.org", "ben@example.org"}) {
        dm.tblMain.Append();
        dm.tblMain.Set(Member::Email, address);
        dm.tblMain.Post();
        AddUserToGroup(static_cast<int>(dm.tblMain.LastInsertId()), news);
    }
    dm.tblMain.First();
    // The first prompt answers the refused save and the second the question on closing.
    prompts.Expect("Click \"Delete\"");
    prompts.Expect("Save changes to this member?", Answer::No);
    Edit(0, [&](WindowDriver& window) {
        // The first record is current, so there is nothing before it to go back to.
        EXPECT_FALSE(window.Find<QWidget>("dlgMemberEdit").findChild<QAction*>("actPrior")->isEnabled());
        ShowPage(window, mpGroups);
        CheckGroup(window, "Newsletter", false);
        window.Trigger("actNext");
        // The title still names Ada and keeps its asterisk: the refused save neither moved on nor
        // dropped the change.
        EXPECT_EQ(window.Window().windowTitle(), "Edit Member Record - ada@example.org *");
        // With a group ticked again the same command saves and moves on to Ben.
        CheckGroup(window, "Newsletter", true);
        window.Trigger("actNext");
        EXPECT_EQ(window.Window().windowTitle(), "Edit Member Record - ben@example.org");
        EXPECT_FALSE(window.Find<QWidget>("dlgMemberEdit").findChild<QAction*>("actNext")->isEnabled());
        ShowPage(window, mpGeneral);
        window.Type("edtCompany", "Ripon Rowing Club");
        // Closing with a changed company name raises the save question. It is answered No, so the
        // column must still be empty afterwards.
        window.Close();
    });
    EXPECT_EQ(Field("ben@example.org", "Company"), "");
}

TEST_F(MemberWindowsTest, ThePanelEditsInItsGridAndKeepsWhatItDidNotTouch)
{
    dm.tblMain.Append();
    dm.tblMain.Set(Member::Email, "cho@example.org");
    dm.tblMain.Set(Member::FullName, "Cho Lin");
    // The bars in this value and in the comments are ordinary text to be kept. Reading both
    // columns back after the save shows that editing other cells leaves them exactly as they were.
    dm.tblMain.Set(Member::Address, "Flat 3|The Old Mill");
    dm.tblMain.Set(Member::Comments, "Plays in the A|B league");
    dm.tblMain.Post();
    const int id = static_cast<int>(dm.tblMain.LastInsertId());
    AddUserToGroup(id, news);
    LocateMemberByID(id, true);

    QWidget panel;
    panel.resize(320, 640);
    bool changed = false;
    MemberPropertiesFrame& frame = Instance<MemberPropertiesFrame>();
    // Create is called on the frame straight after this, so the test stops here if no frame has
    // been provided.
    ASSERT_TRUE(frame.Provided());
    // The callback sets a local flag, which later shows that an edit in the grid is reported to
    // the panel's owner.
    QWidget* widget = frame.Create(&panel, [&] { changed = true; });
    widget->resize(panel.size());
    frame.SetEditingEnabled(true);
    frame.LoadCurrentMember();
    WindowDriver driver(panel);
    auto& grid = driver.Find<QTableWidget>("grdAllFields");
    EXPECT_EQ(grid.item(mfAddress, 1)->text(), "Flat 3|The Old Mill");
    driver.SaveScreenshot(Screenshot("member-panel.png"));
    // Setting the item's text stands in for typing in the cell; the frame picks the change up and
    // goes into editing.
    grid.item(mfCity, 1)->setText("Whitby");
    // A yes/no cell accepts a typed word and rewrites it: "yes" becomes "True" in the grid and is
    // stored as "1".
    grid.item(mfNewUser, 1)->setText("yes");
    EXPECT_EQ(grid.item(mfNewUser, 1)->text(), "True");
    EXPECT_TRUE(changed);
    EXPECT_TRUE(frame.IsEditing());
    ASSERT_TRUE(frame.SaveMember());
    EXPECT_EQ(Field("cho@example.org", "City"), "Whitby");
    EXPECT_EQ(Field("cho@example.org", "Address"), "Flat 3|The Old Mill");
    EXPECT_EQ(Field("cho@example.org", "Comments"), "Plays in the A|B league");
    EXPECT_EQ(Field("cho@example.org", "NewUser"), "1");
    EXPECT_FALSE(frame.IsEditing());

    // Switching editing off empties the grid and hides the groups page, although the member is
    // still in the table.
    frame.SetEditingEnabled(false);
    EXPECT_EQ(grid.item(mfCity, 1)->text(), "");
    EXPECT_FALSE(driver.Find<QTabWidget>("pgcPages").isTabVisible(mpGroups));
}

TEST_F(MemberWindowsTest, ThePrintFlagPrintsAndClosesTheWindow)
{
    dm.tblMain.Append();
    dm.tblMain.Set(Member::Email, "dee@example.org");
    dm.tblMain.Post();
    // This script is for the print dialog. None is queued for the member window itself, because
    // with the print flag it has to close on its own.
    const ExpectedDialog print([](WindowDriver& printer) { printer.Cancel(); });
    const MemberEditResult result = Instance<MainWindowDialogs>().ShowMemberEditDialog(0, true);
    // Nothing was saved, so the window answers as if it had been cancelled.
    EXPECT_EQ(result.Result, kMemberEditCancelled);
    // Makes sure that the print dialog really opened; the result alone would not show it.
    EXPECT_EQ(print.Handled(), 1);
}

TEST_F(MemberWindowsTest, TheMainWindowOffersTheMemberCommandsAndItsPropertiesPanel)
{
    for (auto [address, name] :
         {std::pair{"ian.walsh@example.org", "Ian Walsh"}, std::pair{"jo.patel@example.org", "Jo Patel"}}) {
        dm.tblMain.Append();
        dm.tblMain.Set(Member::Email, address);
        dm.tblMain.Set(Member::FullName, name);
        dm.tblMain.Set(Member::City, "Harrogate");
        dm.tblMain.Post();
        AddUserToGroup(static_cast<int>(dm.tblMain.LastInsertId()), news);
    }
    // Set before the main window is created, so that the window finds an open list from the start.
    dm.DatabaseOpen = true;
    MainWindow window;
    window.resize(1100, 700);
    WindowDriver driver(window);
    window.Display().ShowDisplayMode(dmAllMembers);
    dm.tblMain.First();
    for (const char* name : {"actNewMember", "actEditMember"})
        EXPECT_TRUE(window.findChild<QAction*>(name)->isVisible()) << name;
    driver.Trigger("actShowMemberProperties");
    // The panel may appear some time after the command, so the test waits for it. The frame is
    // dereferenced next, so a timeout has to end the test.
    ASSERT_TRUE(driver.WaitFor(
        [&] { return window.Properties().MemberFrame() && window.Properties().MemberFrame()->isVisible(); },
        "the member properties panel"));
    auto& grid = *window.Properties().MemberFrame()->findChild<QTableWidget*>("grdAllFields");
    // The panel can be visible before its grid is filled, and the address read below must not be
    // empty.
    driver.WaitFor([&] { return !grid.item(mfEmail, 1)->text().isEmpty(); }, "the current member in the panel");
    driver.SaveScreenshot(Screenshot("main-window-member-panel.png"));

    // Takes the member that the panel shows instead of assuming which of the two comes first in
    // the table.
    const QString shown = grid.item(mfEmail, 1)->text();
    const ExpectedDialog edit([&](WindowDriver& member) {
        EXPECT_EQ(member.Window().windowTitle(), "Edit Member Record - " + shown);
        ShowPage(member, mpGeneral);
        member.Type("edtCompany", "Nidd Valley Cyclists");
        member.Trigger("actSaveAndClose");
    });
    driver.Trigger("actEditMember");
    // Confirms that the command opened the edit window once; otherwise the checks in the script
    // might never have run.
    EXPECT_EQ(edit.Handled(), 1);
    EXPECT_EQ(Field(shown, "Company"), "Nidd Valley Cyclists");
}

}  // namespace
