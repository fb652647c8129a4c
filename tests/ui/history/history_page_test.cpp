/*
 * Tests the history page inside the real main window, from a click in the mode tree to the rows of
 * the grid and the commands of the ribbon. The fixture writes rows straight into the tables of
 * errors, pending requests, removals, sent mail and history, under a fixed clock, so row counts
 * and dates can be stated exactly. Commands are triggered through the action catalogue; they open
 * modal dialogs, so an ExpectedDialog with its handler must exist before the trigger. Results are
 * then checked both in the grid and with SQL. Grids fill with a delay, which is why most checks
 * first wait for a row count.
 */
#include "app/history_operations.h"
#include "database/tables.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/request_settings.h"
#include "members/member_fields.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "requests/subscribe.h"
#include "tests/requests/request_fixture.h"
#include "tests/ui/support/window_driver.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/date_time_picker.h"
#include "ui/controls/link_label.h"
#include "ui/controls/ribbon.h"
#include "ui/history/history_add_dialog.h"
#include "ui/history/history_page.h"
#include "ui/history/history_record_dialog.h"
#include "ui/history/reprocess_dialog.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/display_modes.h"
#include "ui/main/embedded_pages.h"
#include "ui/main/main_window.h"
#include "ui/main/mode_tree.h"
#include "ui/main/ribbon_pages.h"
#include "ui/main/window_state.h"
#include "ui/members/member_command_windows.h"
#include "ui/members/vacation_status_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

/// A list with a season of believable history in every log.
class HistoryPageTest : public RequestTest {
protected:
    HistoryPageTest()
    {
        // The clock is set before anything is written, because the joinings below are dated by it
        // and the page takes March 2026 for the current month.
        clock.Set(DateTime(2026, 3, 20, 11, 0));
        news = NewGroup("Newsletter");
        offers = NewGroup("Special Offers");
        Instance<TDatabaseSettings>().DefaultGroup = "Newsletter";
        Instance<TDoubleOptInSettings>().SubscribeDoubleOptIn = true;
        // These three go through the real subscribe request, so besides the members they leave a
        // joining each in the history. The tests count on those rows.
        for (const char* address : {"Maria Lopez <maria.lopez@example.com>", "Tom Baker <tom.baker@example.net>",
                                    "Hanna Berg <hanna.berg@example.org>"})
            ProcessSubscribe({.Address = TextToSmtpAddress(address), .Group = "Newsletter"});
        // Four errors, newest first: a subscribe, an unsubscribe, an address update and a message
        // that was not recognised. The group of the first is written in small letters on purpose,
        // and the update keeps its new address in the group field.
        AddError(100, "jane.doe@exmaple.com", "newsletter", 3, DateTime(2026, 3, 18, 9, 12));
        AddError(120, "peter.king@example.com", "Special Offers", 12, DateTime(2026, 3, 17, 16, 40));
        AddError(140, "old.address@example.com", "new.address@example.com", 9, DateTime(2026, 3, 15, 8, 5));
        AddError(-111, "info@supplier.example", {}, 0, DateTime(2026, 3, 14, 13, 0));
        // One table holds three kinds of row, told apart by the action: 1 waits to subscribe, -1
        // waits to unsubscribe and -3 is a vacation. Group -1 stands for all groups.
        AddPending(1, "sam.jones@example.com", "Sam Jones", news, DateTime(2026, 3, 19, 10, 0));
        AddPending(-1, "lisa.ray@example.org", "Lisa Ray", -1, DateTime(2026, 3, 18, 19, 30));
        AddPending(-3, "tom.baker@example.net", "Tom Baker", 0, DateTime(2026, 3, 10, 7, 0));
        // The three removals differ in what the page has to tell apart: a member who left one
        // group, one removed as undeliverable, and one gone from all groups whose bounce field is
        // never set.
        AddRemoved("kate.moss@example.com", "Kate Moss", QString::number(offers), offers, false);
        AddRemoved("bounced@example.invalid", "Bounced Reader", QString::number(news), news, true);
        AddRemoved("deleted@example.com", "Deleted Member", {}, -1, std::nullopt);
        AddSent("Spring Newsletter", 1, true, 1250, DateTime(2026, 3, 16, 9, 0));
        AddSent("Re: question about my order", 1, false, 1, DateTime(2026, 3, 12, 14, 22));
        // A note entered by hand, the one history row here with code 14003. Tests look it up by
        // that code.
        AddHistoryRow(14003, "maria.lopez@example.com", "Asked about the spring catalogue",
                      DateTime(2026, 3, 19, 15, 0));
        dm.DatabaseOpen = true;
    }

    QString Screenshot(const QString& name) const
    {
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + '/' + name;
    }

    // The group parameter goes into the field as it is, so for an update it carries the new
    // address rather than a group's name.
    void AddError(int action, const QString& email, const QString& group, int failure, DateTime date)
    {
        Table& errors = dm.tblErrors;
        errors.Append();
        errors.Set(ProcessingError::Action, action);
        errors.Set(ProcessingError::Email, email);
        errors.Set(ProcessingError::Group, group);
        errors.Set(ProcessingError::FailureCode, failure);
        errors.Set(ProcessingError::Date, date);
        errors.Post();
    }

    void AddPending(int action, const QString& email, const QString& name, int group, DateTime date)
    {
        Table& pending = dm.tblPending;
        pending.Append();
        pending.Set(Pending::Action, action);
        pending.Set(Pending::Email, email);
        pending.Set(Pending::FullName, name);
        pending.Set(Pending::Group, group);
        pending.Set(Pending::Date, date);
        pending.Post();
    }

    void AddRemoved(const QString& email, const QString& name, const QString& groups, int left,
                    std::optional<bool> bounce)
    {
        Table& removed = dm.tblRemoved;
        removed.Append();
        removed.Set(Removed::Email, email);
        removed.Set(Removed::FullName, name);
        removed.Set(Removed::Notes, groups);
        removed.Set(Removed::WasInGroup, left);
        // Without a value the field is left unset, which is a third state beside true and false.
        if (bounce)
            removed.Set(Removed::WasBounce, *bounce);
        removed.Set(Removed::Date, DateTime(2026, 3, 11, 12, 0));
        removed.Post();
    }

    // The admin flag decides more than its own field: it also picks the sender and the recipients,
    // a mailing to Newsletter or a member's message to Owner. A test that needs another group must
    // edit the row afterwards.
    void AddSent(const QString& subject, int type, bool admin, int count, DateTime date)
    {
        Table& sent = dm.tblSendLog;
        sent.Append();
        sent.Set(SendLog::Subject, subject);
        sent.Set(SendLog::ExtraInt, type);
        sent.Set(SendLog::SenderIsAdmin, admin);
        sent.Set(SendLog::SenderEmail, admin ? "news@shop.example" : "maria.lopez@example.com");
        sent.Set(SendLog::Recipients, admin ? "Newsletter" : "Owner");
        sent.Set(SendLog::RecipientCount, count);
        sent.Set(SendLog::Date, date);
        sent.Post();
    }

    // Returns the new row's key, read straight after Post, before another insert can change it.
    qint64 AddHistoryRow(int code, const QString& email, const QString& detail, DateTime date)
    {
        Table& history = dm.tblHistory;
        history.Append();
        history.Set(History::HistoryCode, code);
        history.Set(History::Email, email);
        history.Set(History::Detail, detail);
        history.Set(History::Date, date);
        history.Post();
        return history.LastInsertId();
    }

    static void ClickNode(ModeTree& tree, int mode)
    {
        // A missing node ends this helper but not the calling test, because ASSERT only returns
        // from the function it stands in.
        QTreeWidgetItem* node = tree.FindModeNode(mode);
        ASSERT_NE(node, nullptr) << mode;
        QTreeWidget& view = *tree.Tree();
        // The node is scrolled into view first, since the click lands on a point of the viewport
        // and would miss a node that lies outside it.
        view.scrollToItem(node);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualItemRect(node).center());
    }

    /// What the window shows once the waiting events, the command update among them, are handled.
    void Shot(WindowDriver& driver, const QString& name) const
    {
        // Two rounds, because handling the first events can post new ones that the picture should
        // show as well.
        QApplication::processEvents();
        QApplication::processEvents();
        driver.SaveScreenshot(Screenshot(name));
    }

    // Finds the column by its name, so a check does not depend on the order in which the columns
    // stand.
    static QString Cell(const DataGrid& grid, int row, const char* column)
    {
        return grid.CellText(row, grid.ColumnIndex(column));
    }

    // Both hold -1 until the constructor's NewGroup calls fill in the real keys. In the tables -1
    // means all groups, so they must not be used earlier.
    int news = -1;
    int offers = -1;
};

TEST_F(HistoryPageTest, EveryHistoryModeShowsItsLogWithTheCommandsOfItsTab)
{
    ProvideHistoryPage();
    MainWindow window;
    window.resize(1200, 720);
    WindowDriver driver(window);
    // The folder of pending opt-ins has to be shown before the test can click its node.
    window.State().SetPendingDoubleOptInFolderVisible(true);

    ClickNode(window.Tree(), dmProcessingErrors);
    auto* page = static_cast<TrfmHistoryGrids*>(window.Embedded().HistoryWidget());
    ASSERT_NE(page, nullptr);
    DataGrid& errors = driver.Find<DataGrid>("dxgErrors");
    // The count is awaited and asserted, since reading cells of a grid that is not yet filled
    // would make the checks below meaningless.
    ASSERT_TRUE(driver.WaitFor([&] { return errors.RowCount() == 4; }, "the four errors"));
    EXPECT_EQ(Cell(errors, 0, "dxgErrorsErrorType"), "Subscribe");
    EXPECT_EQ(page->GetStatusText(), "4 Processing Errors");
    ActionCatalogue& actions = window.Actions();
    // The commands follow the log shown: errors can be edited and reprocessed, while viewing an
    // entry belongs to the list history and stays hidden.
    EXPECT_TRUE(actions.Action("actErrorEditAndReprocess")->isVisible());
    EXPECT_FALSE(actions.Action("actHistoryViewEntry")->isVisible());
    Shot(driver, "history-errors.png");

    // The pending table's two tabs tell its rows apart.
    ClickNode(window.Tree(), dmPendingDoubleOptIn);
    DataGrid& optIns = driver.Find<DataGrid>("dxgDoubleOpt");
    ASSERT_TRUE(driver.WaitFor([&] { return optIns.RowCount() == 2; }, "the two opt-ins"));
    // Row 1 is the pending unsubscribe, whose action -1 and group -1 appear as words.
    EXPECT_EQ(Cell(optIns, 1, "dxgDoubleOptAction"), "Unsubscribe");
    EXPECT_EQ(Cell(optIns, 1, "dxgDoubleOptGroup"), "All Groups");
    EXPECT_TRUE(actions.Action("actDoubleOptEdit")->isVisible());
    Shot(driver, "history-double-opt-in.png");
    ClickNode(window.Tree(), dmVacationingMembers);
    DataGrid& vacations = driver.Find<DataGrid>("dxgVacation");
    ASSERT_TRUE(driver.WaitFor([&] { return vacations.RowCount() == 1; }, "the one vacation"));
    // Without its own end the vacation lasts the longest time allowed.
    EXPECT_EQ(Cell(vacations, 0, "dxgVacationExpiryDate"), QLocale().toString(QDate(2026, 6, 8), QLocale::ShortFormat));
    Shot(driver, "history-vacations.png");
    // Going back checks that the vacation tab has not left its own choice of rows behind: the same
    // grid must show the two opt-ins again.
    ClickNode(window.Tree(), dmPendingDoubleOptIn);
    ASSERT_TRUE(driver.WaitFor([&] { return optIns.RowCount() == 2; }, "the opt-ins again"));

    ClickNode(window.Tree(), dmRemovedMembers);
    DataGrid& removed = driver.Find<DataGrid>("dxgRemovals");
    ASSERT_TRUE(driver.WaitFor([&] { return removed.RowCount() == 3; }, "the removed rows"));
    // The removals share one date and appear in the order they were added, so row 0 left Special
    // Offers and row 2, stored with -1, was in all groups.
    EXPECT_EQ(Cell(removed, 0, "dxgRemovalsWasInGroups"), "Special Offers");
    EXPECT_EQ(Cell(removed, 2, "dxgRemovalsWasInGroups"), "All Groups");
    // Only the row whose bounce field is true remains. The one with false and the one without a
    // value both drop out.
    driver.Pick("cmbRemovals", "Undeliverable addresses");
    ASSERT_TRUE(driver.WaitFor([&] { return removed.RowCount() == 1; }, "the undeliverable row"));
    EXPECT_EQ(Cell(removed, 0, "dxgRemovalsEmail"), "bounced@example.invalid");
    driver.Pick("cmbRemovals", "All removed addresses");
    Shot(driver, "history-removed.png");

    ClickNode(window.Tree(), dmSentMailHistory);
    DataGrid& sent = driver.Find<DataGrid>("dxgSendLog");
    ASSERT_TRUE(driver.WaitFor([&] { return sent.RowCount() == 2; }, "the sent mail"));
    // The newer mailing stands first, and its count of 1250 is shown with a thousands separator.
    EXPECT_EQ(Cell(sent, 0, "dxgSendLogRecipientCount"), "1,250");
    Shot(driver, "history-sent-mail.png");

    ClickNode(window.Tree(), dmMailingListHistory);
    DataGrid& history = driver.Find<DataGrid>("dxgHistory");
    // This month's history: the two new groups, the three joinings and the mail noted by hand.
    ASSERT_TRUE(driver.WaitFor([&] { return history.RowCount() == 6; }, "this month's history"));
    EXPECT_EQ(driver.Find<QComboBox>("cmbDBLog").currentText(), "History for Month");
    // The month shown is the clock's own, March 2026, so there is a previous month to go to but no
    // next one.
    EXPECT_FALSE(actions.Action("actHistoryNextMonth")->isEnabled());
    EXPECT_TRUE(actions.Action("actHistoryPreviousMonth")->isEnabled());
    Shot(driver, "history-list-history.png");

    // A search for a domain finds it in any letter case, and a quote in the text is only a character.
    driver.Pick("cmbDBLog", "Find Email or Domain");
    driver.Type("edtLogSearch", "EXAMPLE.NET");
    driver.Click("btnLogSearch");
    ASSERT_TRUE(driver.WaitFor([&] { return history.RowCount() == 1; }, "the one address of the domain"));
    EXPECT_EQ(Cell(history, 0, "dxgHistoryEmail"), "tom.baker@example.net");
    // Put into the SQL text as it stands, the quote would end the string early and break the
    // query. Finding nothing, without an error, is the right answer.
    driver.Type("edtLogSearch", "o'");
    driver.Click("btnLogSearch");
    EXPECT_TRUE(driver.WaitFor([&] { return history.RowCount() == 0; }, "nothing for a quote"));
    EXPECT_EQ(page->GetStatusText(), "0 History Items");
}

TEST_F(HistoryPageTest, AtTheFirstSizeTheGroupOfASentMailingShowsWholeBesideShortSubjects)
{
    // The subjects leave room that the group's name takes.
    AddSent("Summer", 1, true, 40, DateTime(2026, 3, 20, 9, 0));
    // AddSent always names Newsletter for an admin mailing, so the row just posted, still the
    // current one, is edited to carry the longer group name.
    dm.tblSendLog.Edit();
    dm.tblSendLog.Set(SendLog::Recipients, QString("Special Offers"));
    dm.tblSendLog.Post();
    ProvideHistoryPage();
    MainWindow window;
    // The width is part of the test: at 1088 pixels the columns have to share limited room, which
    // a wider window would hide.
    window.resize(1088, 700);
    WindowDriver driver(window);
    ClickNode(window.Tree(), dmSentMailHistory);
    DataGrid& sent = driver.Find<DataGrid>("dxgSendLog");
    ASSERT_TRUE(driver.WaitFor([&] { return sent.RowCount() == 3; }, "the sent mail"));
    Shot(driver, "history-sent-mail-1088.png");
    // The text must be measured in the grid's own font, or the widths would not be comparable with
    // its columns.
    const QFontMetrics metrics(sent.View().font());
    for (const char* name :
         {"dxgSendLogDate", "dxgSendLogSubject", "dxgSendLogSenderEmail", "dxgSendLogRecipientStr"}) {
        const int column = sent.ColumnIndex(name);
        // A cell counts as whole when its text, one average character and 4 pixels of margin fit
        // the column. Checking the three rows in four columns makes sure that the group's name was
        // not given room at the cost of a neighbour.
        for (int row = 0; row < sent.RowCount(); ++row)
            EXPECT_LE(metrics.horizontalAdvance(sent.CellText(row, column)) + metrics.averageCharWidth() + 4,
                      sent.ColumnWidth(column))
                << name << " " << sent.CellText(row, column).toStdString();
    }
}

TEST_F(HistoryPageTest, ASentenceOfTheHistoryNamesTheAddressAsItIsWritten)
{
    ProcessSubscribe(
        {.Address = TextToSmtpAddress("Greta Mueller <greta.mueller@example.com>"), .Group = "Newsletter"});
    ProvideHistoryPage();
    MainWindow window;
    window.resize(1200, 720);
    WindowDriver driver(window);
    ClickNode(window.Tree(), dmMailingListHistory);
    DataGrid& history = driver.Find<DataGrid>("dxgHistory");
    // The fixture's six rows and this one new joining make seven.
    ASSERT_TRUE(driver.WaitFor([&] { return history.RowCount() == 7; }, "this month's history"));
    QStringList sentences;
    // The joinings share one clock time, so the sentence is looked for in the whole grid and not
    // at a fixed row. The column is named after the code but shows a readable sentence.
    for (int row = 0; row < history.RowCount(); ++row)
        sentences << Cell(history, row, "dxgHistoryHistoryCode");
    EXPECT_TRUE(sentences.contains("greta.mueller@example.com subscribed to the group, Newsletter"))
        << sentences.join(" | ").toStdString();
    Shot(driver, "history-address-as-written.png");
}

TEST_F(HistoryPageTest, TheReprocessFailureDialogShowsTheRowAndSubmitsItAgainChanged)
{
    ProvideHistoryPage();
    MainWindow window;
    window.resize(1200, 720);
    WindowDriver driver(window);
    ClickNode(window.Tree(), dmProcessingErrors);
    DataGrid& errors = driver.Find<DataGrid>("dxgErrors");
    ASSERT_TRUE(driver.WaitFor([&] { return errors.RowCount() == 4; }, "the errors"));
    // The command works on the row chosen in the grid. Row 0 is the newest error, the subscribe
    // with the mistyped domain.
    errors.SetFocusedRow(0);
    errors.SelectRow(0);

    // The handler runs inside trigger() further down, while the dialog is open. It walks the
    // errors in grid order, which explains why Prior is disabled at the start.
    ExpectedDialog dialog([&](WindowDriver& reprocess) {
        EXPECT_EQ(reprocess.Find<QComboBox>("cmbAction").currentText(), "Add to mailing list");
        EXPECT_EQ(reprocess.Find<QComboBox>("cmbEmail").currentText(), "jane.doe@exmaple.com");
        EXPECT_FALSE(reprocess.Find<QPushButton>("btnPrior").isEnabled());
        EXPECT_TRUE(reprocess.Find<QPushButton>("btnNext").isEnabled());
        reprocess.SaveScreenshot(Screenshot("reprocess-failure.png"));
        // The typing mistake in the domain is mended before the request goes again.
        reprocess.Find<QComboBox>("cmbEmail").setEditText("jane.doe@example.com");
        reprocess.Tick("chkIgnoreRules");
        // OK submits the request and moves on to the next error without closing the dialog.
        reprocess.Click("btnok");
        // The next error shows: the unsubscribe.
        EXPECT_EQ(reprocess.Find<QComboBox>("cmbAction").currentText(), "Remove from mailing list");
        // An update moves the new address into the group's place.
        reprocess.Click("btnNext");
        EXPECT_EQ(reprocess.Find<QComboBox>("cmbAction").currentText(), "Update e-mail address");
        EXPECT_EQ(reprocess.Find<QComboBox>("cmbNewEmail").currentText(), "new.address@example.com");
        EXPECT_EQ(reprocess.Find<QLabel>("lblEmail").text(), "&Old E-mail Address:");
        reprocess.SaveScreenshot(Screenshot("reprocess-failure-update.png"));
        // The unrecognised message after it is passed over: Next closes.
        reprocess.Click("btnNext");
    });
    window.Actions().Action("actErrorEditAndReprocess")->trigger();
    // Without this check the test could pass the handler by: if no dialog had opened, none of the
    // expectations inside it would have run.
    EXPECT_EQ(dialog.Handled(), 1);
    // The membership also shows that the error's group, written "newsletter", was matched to the
    // group Newsletter in spite of the letter case.
    EXPECT_EQ(Memberships("jane.doe@example.com", news), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_errs WHERE Email = 'jane.doe@exmaple.com'"), 0);
    // The member joins as of the original request, 18 March 9:12, and not as of the clock's 20
    // March 11:00, when it was submitted again.
    EXPECT_EQ(dm.DBQV
                  .QueryValue("SELECT InsertionDate FROM qvn_link l JOIN qvn_main m ON m.\"Index\" = l.UserID "
                              "WHERE m.Email = 'jane.doe@example.com'")
                  .AsDateTime(),
              DateTime(2026, 3, 18, 9, 12));
}

TEST_F(HistoryPageTest, TheHistoryRecordLeadsToTheHistoryOfItsAddress)
{
    ProvideHistoryPage();
    MainWindow window;
    window.resize(1200, 720);
    WindowDriver driver(window);
    ClickNode(window.Tree(), dmMailingListHistory);
    DataGrid& history = driver.Find<DataGrid>("dxgHistory");
    ASSERT_TRUE(driver.WaitFor([&] { return history.RowCount() == 6; }, "this month's history"));
    // The row is found through the key of the hand-written note, so the test holds whatever the
    // sort order of the grid.
    const int row =
        history.RowOfKey(dm.DBQV.QueryValue("SELECT \"Index\" FROM qvn_hist WHERE HistoryCode = 14003").AsInteger());
    history.SetFocusedRow(row);
    history.SelectRow(row);

    ExpectedDialog dialog([&](WindowDriver& record) {
        EXPECT_EQ(record.Find<QLabel>("lblEmail").text(), "maria.lopez@example.com");
        EXPECT_TRUE(record.Find<QLabel>("lblHistory").text().contains("Asked about the spring catalogue"));
        EXPECT_FALSE(record.Find<TLinkLabel>("lnkViewMessage").isVisible());
        record.SaveScreenshot(Screenshot("history-record.png"));
        // The address is a link. Clicking it ends the record dialog, so trigger() returns, and
        // sends the page to a search for that address.
        QTest::mouseClick(&record.Find<TLinkLabel>("lblEmail"), Qt::LeftButton);
    });
    window.Actions().Action("actHistoryViewEntry")->trigger();
    EXPECT_EQ(dialog.Handled(), 1);
    EXPECT_EQ(driver.Find<QComboBox>("cmbDBLog").currentText(), "Find Email or Domain");
    // Two rows belong to this member: her joining and the note. The other four rows of the month
    // are gone.
    ASSERT_TRUE(driver.WaitFor([&] { return history.RowCount() == 2; }, "Maria's history"));
    for (int i = 0; i < history.RowCount(); ++i)
        EXPECT_EQ(Cell(history, i, "dxgHistoryEmail"), "maria.lopez@example.com");
}

TEST_F(HistoryPageTest, AnOptOutIsEditedForAllGroupsAndAVacationGetsItsEnd)
{
    ProvideHistoryPage();
    MainWindow window;
    window.resize(1200, 720);
    WindowDriver driver(window);
    window.State().SetPendingDoubleOptInFolderVisible(true);
    ClickNode(window.Tree(), dmPendingDoubleOptIn);
    DataGrid& optIns = driver.Find<DataGrid>("dxgDoubleOpt");
    ASSERT_TRUE(driver.WaitFor([&] { return optIns.RowCount() == 2; }, "the opt-ins"));
    // Row 1 is the request to leave all groups, the case where no single group can be named.
    optIns.SetFocusedRow(1);
    optIns.SelectRow(1);
    ExpectedDialog edit([&](WindowDriver& dialog) {
        EXPECT_EQ(dialog.Find<QLineEdit>("edtEmail").text(), "Lisa Ray <lisa.ray@example.org>");
        dialog.Type("edtEmail", "Lisa Ray <lisa.ray@example.com>");
        dialog.SaveScreenshot(Screenshot("edit-double-opt-in.png"));
        dialog.Accept();
    });
    window.Actions().Action("actDoubleOptEdit")->trigger();
    EXPECT_EQ(edit.Handled(), 1);
    // Looking the row up by its new address checks two things at once: the edit was stored, and
    // the group is still -1, so editing did not narrow the request to one group.
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT \"Group\" FROM qvn_opts WHERE Email = 'lisa.ray@example.com'").AsInt(), -1);
    ASSERT_TRUE(driver.WaitFor([&] { return Cell(optIns, 1, "dxgDoubleOptEmail") == "lisa.ray@example.com"; },
                               "the edited address"));

    ClickNode(window.Tree(), dmVacationingMembers);
    DataGrid& vacations = driver.Find<DataGrid>("dxgVacation");
    ASSERT_TRUE(driver.WaitFor([&] { return vacations.RowCount() == 1; }, "the vacation"));
    EXPECT_EQ(window.Pages().Group("tpnHistory")->Title(), "Vacationing Members") << "the ribbon names the log shown";
    vacations.SetFocusedRow(0);
    vacations.SelectRow(0);
    // The windows behind the member commands must be provided before the vacation command is
    // triggered, as it opens one of them.
    ProvideMemberCommandWindows();
    ExpectedDialog status([&](WindowDriver& dialog) {
        // The choice of a fixed end comes before its date, since the vacation had no end of its
        // own until now.
        dialog.Click("rbExpireOn");
        dialog.Find<QDateEdit>("dtpExpiry").setDate(QDate(2026, 4, 12));
        dialog.SaveScreenshot(Screenshot("vacation-status.png"));
        dialog.Accept();
    });
    window.Actions().Action("actVacationLogSetExpiry")->trigger();
    EXPECT_EQ(status.Handled(), 1);
    // The fixture has one row with action -3, so the query needs no address. The chosen day is
    // stored as midnight at its start.
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT ExpiryDate FROM qvn_opts WHERE Action = -3").AsDateTime(),
              DateTime(2026, 4, 12));
    ASSERT_TRUE(driver.WaitFor([&] { return Cell(vacations, 0, "dxgVacationExpiryDate").startsWith("4/12/2026"); },
                               "the new end"))
        << Cell(vacations, 0, "dxgVacationExpiryDate").toStdString();
}

TEST_F(HistoryPageTest, OnlyTheUsersOwnHistoryIsEditedAndOtherHistoryNeedsAComment)
{
    const qint64 own = dm.DBQV.QueryValue("SELECT \"Index\" FROM qvn_hist WHERE HistoryCode = 14003").AsInteger();
    // Code 9001 is a joining and the fixture has three of them, so min picks one definite row.
    const qint64 system =
        dm.DBQV.QueryValue("SELECT min(\"Index\") FROM qvn_hist WHERE HistoryCode = 9001").AsInteger();
    // A row that the system wrote opens no dialog.
    EXPECT_FALSE(PromptToEditHistoryEntry(nullptr, static_cast<int>(system)));

    ExpectedDialog dialog([&](WindowDriver& edit) {
        EXPECT_EQ(edit.Find<QLabel>("lblHeading").text(), "Edit history of selected member");
        EXPECT_EQ(edit.Find<QComboBox>("cmbHistoryType").currentText(), "Customer Contact via Email");
        edit.SaveScreenshot(Screenshot("history-edit.png"));
        edit.Pick("cmbHistoryType", "Other Customer History");
        edit.Find<QPlainTextEdit>("memComment").clear();
        // The expectation is set just before the click that raises it. The message leaves the
        // dialog open, so the same handler can fill in a comment and press OK again.
        prompts.Expect("You need to specify a comment for this history type.");
        edit.Click("btnOK");
        edit.Find<QPlainTextEdit>("memComment").setPlainText("Sent the catalogue by post");
        edit.Click("btnOK");
    });
    EXPECT_TRUE(PromptToEditHistoryEntry(nullptr, static_cast<int>(own)));
    EXPECT_EQ(dialog.Handled(), 1);
    // Code 14012 is what the type "Other Customer History" is stored as. The same row changed from
    // 14003, so the entry was edited in place and not added anew.
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT HistoryCode FROM qvn_hist WHERE \"Index\" = ?", {own}).AsInt(), 14012);
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT Detail FROM qvn_hist WHERE \"Index\" = ?", {own}).AsString(),
              "Sent the catalogue by post");

    // The type chosen last is offered next time.
    ExpectedDialog add([&](WindowDriver& next) {
        EXPECT_EQ(next.Find<QComboBox>("cmbHistoryType").currentText(), "Other Customer History");
        next.Cancel();
    });
    EXPECT_FALSE(ShowAddHistoryDialog(nullptr, {}, {}, 0).Accepted);
}

}  // namespace

namespace {

// Starts from an empty list, without the season of logs above, because the test counts members and
// removals from nothing.
class NewListHistoryTest : public RequestTest {
protected:
    NewListHistoryTest() { dm.DatabaseOpen = true; }
    // This destructor runs before that of RequestTest, so the flag is already false when the base
    // takes the list down.
    ~NewListHistoryTest() override { dm.DatabaseOpen = false; }
};

TEST_F(NewListHistoryTest, TheExampleMemberLeavesWithTheFirstRealMemberAndIsNoRemovedMember)
{
    NewGroup("General");
    AddExampleMember();
    // Makes sure that the example member is really there first; otherwise the count of 1 at the
    // end would prove nothing.
    ASSERT_EQ(dm.tblMain.RecordCount(), 1);
    ProcessSubscribe({.Address = TextToSmtpAddress("Greta Müller <greta@example.org>"), .Group = "General"});
    ProvideHistoryPage();
    MainWindow window;
    window.resize(1200, 720);
    WindowDriver driver(window);
    window.Tree().BuildModeTree();
    QTreeWidgetItem* node = window.Tree().FindModeNode(dmRemovedMembers);
    ASSERT_NE(node, nullptr);
    QTreeWidget& tree = *window.Tree().Tree();
    tree.scrollToItem(node);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(node).center());
    DataGrid& removed = driver.Find<DataGrid>("dxgRemovals");
    // An empty grid looks the same as one not yet loaded, so there is no count to wait for.
    // Reading the data again now makes the 0 below a true answer.
    removed.RefreshData();
    EXPECT_EQ(removed.RowCount(), 0);
    // Still one member, but a different one: the example went as the real member came, and the
    // address in the next check tells which of them is left.
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT count(*) FROM qvn_main").AsInteger(), 1);
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT Email FROM qvn_main").AsString(), "greta@example.org");
    // The codes are joined into one text with commas, so a further entry, such as one for leaving,
    // would make it longer than the bare "9001" and fail the check.
    EXPECT_EQ(dm.DBQV
                  .QueryValue("SELECT group_concat(HistoryCode) FROM qvn_hist WHERE Email = ?",
                              {QString(kExampleMemberAddress)})
                  .AsString(),
              "9001")
        << "its joining, and nothing of its leaving";
}

}  // namespace
