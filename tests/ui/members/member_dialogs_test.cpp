/*
 * Runs the smaller member dialogs against a temporary member list and checks their answers, the
 * settings they leave behind and the rows they change. Each test first sets up records, settings
 * and expected prompts, then queues a script for the dialog, and only then makes the call that
 * opens it. Several dialogs take their starting state from shared settings or the current record
 * rather than from arguments, so the order of the setup steps matters. Where one call or test
 * opens a dialog twice, a second script shows what was kept from the first.
 */
#include "app/program_start.h"
#include "database/current_member.h"
#include "database/tables.h"
#include "foundation/ini_values.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings_folder.h"
#include "platform/program_state.h"
#include "tests/support/list_test.h"
#include "tests/ui/support/window_driver.h"
#include "ui/controls/date_time_picker.h"
#include "ui/members/address_update_dialog.h"
#include "ui/members/date_edit_dialog.h"
#include "ui/members/find_member_dialog.h"
#include "ui/members/member_confirm_overwrite_dialog.h"
#include "ui/members/removal_confirmation_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

namespace {

class MemberDialogsTest : public ListTest {
protected:
    // Adds a member and returns its row id. The address is set on the record being appended, so
    // that call must stand between Append and Post, and the id exists only after Post. The new
    // record stays the current one, which callers rely on when they go on editing it.
    int AddMember(const QString& email, const QString& fullName = {})
    {
        dm.tblMain.Append();
        SetCurrentMemberEmail(MakeSmtpAddress(email), false);
        dm.tblMain.Set(Member::FullName, fullName);
        dm.tblMain.Post();
        return static_cast<int>(dm.tblMain.LastInsertId());
    }

    QString Screenshot(const QString& name) const
    {
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + '/' + name;
    }

    // Looks the member up by id, so it still finds the row after a dialog has changed the address.
    QString EmailOf(int id)
    {
        return dm.DBQV.QueryValue("SELECT \"Email\" FROM qvn_main WHERE \"Index\" = ?", {id}).AsString();
    }
};

// Takes the main window's place and writes each search request down as one line, with the two
// flags spelled out. A partial search for Lee that is not started at once becomes "Full
// Name|Lee|contains|wait".
class SearchRecorder : public WindowlessView {
public:
    QStringList Calls;
    void SearchMailingList(const QString& caption, const QString& value, bool contains, bool run) override
    {
        Calls << QStringList{caption, value, contains ? "contains" : "is", run ? "run" : "wait"}.join('|');
    }
};

}  // namespace

// The duplicate confirmation

TEST_F(MemberDialogsTest, TheDuplicateQuestionShowsTheExistingMembersCardAsText)
{
    // The tags are part of the name. If the card took them as markup, they would be missing from
    // the plain text read back below, so finding them there shows that the values were escaped.
    AddMember("ann.lee@example.org", "Ann <b>Lee</b> & <script>alert(1)</script>");
    dm.tblMain.Edit();
    dm.tblMain.Set(Member::Company, "Lee & Daughters <Ltd>");
    dm.tblMain.Set(Member::City, "Portland");
    dm.tblMain.Set(Member::Phone, "+1 503 555 0142");
    dm.tblMain.Set(Member::Comments, "Met at the <i>spring</i> fair");
    dm.tblMain.Post();

    const ExpectedDialog dialog([&](WindowDriver& box) {
        EXPECT_EQ(box.Window().windowTitle(), "Confirm Contact Overwrite");
        EXPECT_EQ(box.Find<QLabel>("lblHeading").text(),
                  "The contact, ann.lee@example.org, already exists in your mailing list!");
        const QString card = box.Find<QTextBrowser>("webContact").toPlainText();
        EXPECT_TRUE(card.contains("Ann <b>Lee</b> & <script>alert(1)</script>")) << card;
        EXPECT_TRUE(card.contains("Lee & Daughters <Ltd>")) << card;
        EXPECT_TRUE(card.contains("Met at the <i>spring</i> fair")) << card;
        EXPECT_TRUE(card.contains("Portland")) << card;
        EXPECT_FALSE(box.Find<QPushButton>("btnAddAnyway").isVisible());
        SaveScreenshot(box.Window(), Screenshot("member-confirm-overwrite.png"));
        box.Click("btnMerge");
    });
    // Only the heading is passed. The card's details come from the member list, where the record
    // just posted is the current one.
    EXPECT_EQ(
        ShowMemberConfirmOverwrite(nullptr, "The contact, ann.lee@example.org, already exists in your mailing list!"),
        kOverwriteMerge);
}

TEST_F(MemberDialogsTest, AddingAnywayIsOfferedOnlyWhileDuplicatesAreAllowed)
{
    AddMember("bob@example.org", "Bob Ray");
    // An empty button name means the dialog is closed with Cancel instead of a click. Both ways of
    // backing out must give kOverwriteCancel.
    const struct {
        bool allowed;
        const char* button;
        int choice;
    } cases[] = {{true, "btnAddAnyway", kOverwriteAddDuplicate},
                 {true, "btnReplace", kOverwriteReplace},
                 {false, "btnCancel", kOverwriteCancel},
                 {false, "", kOverwriteCancel}};
    for (const auto& [allowed, button, choice] : cases) {
        Instance<TDatabaseSettings>().AllowDuplicateEmailAddresses = allowed;
        // The init-captures give the script its own copies of the structured bindings instead of
        // references to them.
        const ExpectedDialog dialog([&, allowed = allowed, button = button](WindowDriver& box) {
            EXPECT_EQ(box.Find<QPushButton>("btnAddAnyway").isVisible(), allowed);
            if (allowed) {
                // Vertical positions grow downwards, so the smaller value means that Add Anyway
                // stands above Merge.
                EXPECT_LT(box.Find<QPushButton>("btnAddAnyway").y(), box.Find<QPushButton>("btnMerge").y());
            }
            if (*button)
                box.Click(button);
            else
                box.Cancel();
        });
        EXPECT_EQ(ShowMemberConfirmOverwrite(nullptr, "The contact, bob@example.org, already exists"), choice)
            << button;
    }
}

// The date dialog

TEST_F(MemberDialogsTest, TheDateDialogStartsAtTodayWithoutADateAndKeepsTheDateOnCancel)
{
    // Left without a date, so the dialog has to supply today itself. The same variable is passed
    // to both calls, and the second one therefore starts from the date that the first one stored.
    DateTime date;
    ExpectedDialog dialog([&](WindowDriver& box) {
        EXPECT_EQ(box.Find<QDateEdit>("dtpDate").date(), Today().Date());
        EXPECT_EQ(box.Window().windowTitle(), "Change Join Date");
        box.Find<QDateEdit>("dtpDate").setDate(QDate(2024, 6, 30));
        SaveScreenshot(box.Window(), Screenshot("date-edit.png"));
        box.Accept();
    });
    // Scripts are used in the order they were queued, so this one runs for the second
    // PromptForDate call.
    dialog.Then([](WindowDriver& box) {
        EXPECT_EQ(box.Find<QDateEdit>("dtpDate").date(), QDate(2024, 6, 30));
        box.Cancel();
    });
    EXPECT_TRUE(PromptForDate("Change Join Date", "Specify a Join Date for this member", date));
    EXPECT_EQ(date.Date(), QDate(2024, 6, 30));
    EXPECT_FALSE(PromptForDate("Set Date", "Specify Date:", date));
    EXPECT_EQ(date.Date(), QDate(2024, 6, 30));
}

// The removal confirmation

TEST_F(MemberDialogsTest, TheRemovalQuestionIsSkippedOnlyForOneMemberDeletedByTheAdministrator)
{
    // A reference to the shared settings, so the checks below see what the dialog writes into
    // them.
    TDatabaseSettings& settings = Instance<TDatabaseSettings>();
    {
        // The braces end this expectation before the second call, which must answer without
        // opening a dialog.
        const ExpectedDialog dialog([&](WindowDriver& box) {
            EXPECT_EQ(box.Find<QLabel>("lblHeading").text(), "Remove ann@example.org?");
            EXPECT_EQ(box.Find<QComboBox>("cmbReason").currentText(), "Admin Delete");
            EXPECT_TRUE(box.Find<QLabel>("lblNote").text().startsWith(
                "Note: The member will be removed from the mailing list and added to the Deleted Addresses list "
                "(\"Removed Members\" mode"));
            // Together with Yes this switches ConfirmSingleUserDeletion off, which is what lets
            // the next single removal go through unasked.
            box.Tick("chkDontShowAgain");
            SaveScreenshot(box.Window(), Screenshot("removal-confirmation.png"));
            box.Click("btnYes");
        });
        EXPECT_EQ(PromptToConfirmRemoval(nullptr, 1, "ann@example.org"), -9);
    }
    EXPECT_FALSE(settings.ConfirmSingleUserDeletion);
    // No script is queued here. The answer is the same -9 as for "Admin Delete" above, now given
    // without a question.
    EXPECT_EQ(PromptToConfirmRemoval(nullptr, 1, "ann@example.org"), -9);

    // Several members: always asked, and the tick box cannot be used.
    {
        const ExpectedDialog dialog([&](WindowDriver& box) {
            // With more than one member the heading shows the count, grouped as 1,250, so the name
            // argument can stay empty.
            EXPECT_EQ(box.Find<QLabel>("lblHeading").text(), "Remove 1,250 selected members?");
            EXPECT_FALSE(box.Find<QCheckBox>("chkDontShowAgain").isEnabled());
            box.Pick("cmbReason", "Member Unsubscribed");
            EXPECT_TRUE(box.Find<QLabel>("lblNote").text().contains("Unsubscribed Members list.  You can block"));
            box.Click("btnYes");
        });
        // The chosen reason is both returned and remembered: -1 is also the value found in
        // DefaultAdminRemoveAction afterwards.
        EXPECT_EQ(PromptToConfirmRemoval(nullptr, 1250, {}), -1);
    }
    // Another action chosen last brings the question back, with that action, even for one member.
    EXPECT_EQ(settings.DefaultAdminRemoveAction, -1);
    // ConfirmSingleUserDeletion is still off at this point, so it is the remembered action alone
    // that makes the dialog open again.
    settings.DefaultAdminRemoveAction = 9;
    {
        const ExpectedDialog dialog([&](WindowDriver& box) {
            EXPECT_EQ(box.Find<QComboBox>("cmbReason").currentText(), "Undeliverable Address");
            EXPECT_FALSE(box.Find<QCheckBox>("chkDontShowAgain").isEnabled());
            box.Click("btnNo");
        });
        // No gives -999, which is not a reason, and the remembered action must stay 9.
        EXPECT_EQ(PromptToConfirmRemoval(nullptr, 1, "bob@example.org"), -999);
    }
    EXPECT_EQ(settings.DefaultAdminRemoveAction, 9);
}

// The address update dialog

TEST_F(MemberDialogsTest, TheAddressDialogChecksItsPagesAndChangesTheAddress)
{
    const int ann = AddMember("ann@example.org", "Ann Lee");
    // With these two values the acknowledgement boxes on all three pages come up ticked but
    // disabled, as the loop in the script checks.
    Instance<TAutomatedMessages>().ModifyAcknowledgement = false;
    Instance<TAutomatedMessages>().AckManualEntries = true;
    // Answers the first click on OK, where the new address equals the old one. The second click
    // has to pass without a message.
    prompts.Expect("You have specified the same old and new addresses.");
    const ExpectedDialog dialog([&](WindowDriver& box) {
        EXPECT_EQ(box.Find<QLineEdit>("edtOldAddress").text(), "ann@example.org");
        EXPECT_EQ(box.Find<QLineEdit>("edtOldDomain").text(), "example.org");
        EXPECT_FALSE(box.Find<QPushButton>("btnOK").isEnabled());
        for (const char* name : {"chkAcknowledge", "chkAcknowledgeDomain", "chkAcknowledgeBatch"}) {
            EXPECT_FALSE(box.Find<QCheckBox>(name).isEnabled()) << name;
            EXPECT_TRUE(box.Find<QCheckBox>(name).isChecked()) << name;
        }
        box.Type("edtNewAddress", "ann@example.org");
        box.Click("btnOK");
        // The refused entry leaves the dialog open, so the script can correct the address and
        // press OK again.
        EXPECT_TRUE(box.Window().isVisible());
        // A full name and address may be entered; only the part in angle brackets reaches the
        // Email column.
        box.Type("edtNewAddress", "Ann Lee <ann.lee@example.net>");
        SaveScreenshot(box.Window(), Screenshot("address-update.png"));
        box.Click("btnOK");
    });
    EXPECT_TRUE(PromptToUpdateEmailAddresses(MakeSmtpAddress("ann@example.org"), {}));
    EXPECT_EQ(EmailOf(ann), "ann.lee@example.net");
}

TEST_F(MemberDialogsTest, NoAtABadLineOfTheListReopensTheDialogWithItsList)
{
    const int ann = AddMember("ann@example.org");
    // What the edit box must hold after loading: the quotes are gone, but the comma in the first
    // line and the space in the second are kept.
    const QString list = "ann@example.org,ann@example.net\nbob@example.org bob@example.net\n";
    // A list from a file loses its double quotes.
    const QString file =
        WriteFile("changes.csv", "\"ann@example.org\",\"ann@example.net\"\n\"bob@example.org bob@example.net\"\n");
    // The file choice is made when Load is clicked and the question comes after OK, so both
    // answers are prepared before the dialog opens.
    prompts.ExpectChoice("Load Addresses", file);
    prompts.Expect("Line 2 could not be processed", Answer::No);
    ExpectedDialog dialog([&](WindowDriver& box) {
        // Index 2 is the page with the batch list. The reopened dialog must come back to it.
        box.Find<QTabWidget>("pgcPages").setCurrentIndex(2);
        box.Click("btnLoad");
        EXPECT_EQ(box.Find<QPlainTextEdit>("memBatch").toPlainText(), list);
        SaveScreenshot(box.Window(), Screenshot("address-update-batch.png"));
        box.Click("btnOK");
    });
    dialog.Then([&](WindowDriver& box) {
        EXPECT_EQ(box.Find<QTabWidget>("pgcPages").currentIndex(), 2);
        EXPECT_EQ(box.Find<QPlainTextEdit>("memBatch").toPlainText(), list);
        box.Cancel();
    });
    EXPECT_FALSE(PromptToUpdateEmailAddresses({}, {}));
    EXPECT_EQ(EmailOf(ann), "ann@example.net");
}

// Find member

TEST_F(MemberDialogsTest, FindLocatesAMemberAndFindAllHandsTheFirstRowToTheSearch)
{
    AddMember("ann@example.org", "Ann Lee");
    const int bob = AddMember("bob@example.org", "Bob Ray");
    auto& view = Provide<MainWindowView, SearchRecorder>();
    // Puts the cursor on Ann, so that ending on Bob's record proves that Find moved it.
    dm.tblMain.First();
    {
        const ExpectedDialog dialog([&](WindowDriver& box) {
            EXPECT_EQ(box.Find<QComboBox>("cmbField1").currentText(), "Email Address");
            EXPECT_FALSE(box.Find<QWidget>("pnlMore").isVisible());
            EXPECT_FALSE(box.Find<QPushButton>("btnFind").isEnabled());
            box.Pick("cmbField1", "Member ID");
            // The id is entered with the prefix UID in front of the number, and the search must
            // still match Bob's numeric Index.
            box.Type("edtField1", "UID" + QString::number(bob));
            EXPECT_TRUE(box.Find<QPushButton>("btnFindAll").isEnabled());
            QTest::mouseClick(&box.Find<QLabel>("lnkMore"), Qt::LeftButton);
            EXPECT_EQ(box.Find<QComboBox>("cmbField2").currentText(), "Member ID");
            EXPECT_EQ(box.Find<QComboBox>("cmbField3").currentText(), "Full Name");
            box.Type("edtField3", "Bob Ray");
            // A search request carries a single field and value, so Find All is unavailable once a
            // second field is filled in. Find can combine them.
            EXPECT_FALSE(box.Find<QPushButton>("btnFindAll").isEnabled());
            SaveScreenshot(box.Window(), Screenshot("find-member.png"));
            box.Click("btnFind");
        });
        // The answer tells the buttons apart: 1 after Find and 2 after Find All, as the second
        // dialog shows.
        EXPECT_EQ(PromptToFindMember(), 1);
    }
    EXPECT_EQ(dm.tblMain.Get(Member::Index), bob);

    // The first field is remembered; the partial choice says "contains".
    const ExpectedDialog dialog([&](WindowDriver& box) {
        EXPECT_EQ(box.Find<QComboBox>("cmbField1").currentText(), "Member ID");
        box.Pick("cmbField1", "Full Name");
        box.Type("edtField1", "Lee");
        box.Tick("chkAllowPartialMatches");
        box.Click("btnFindAll");
    });
    EXPECT_EQ(PromptToFindMember(), 2);
    // Find All only passes the request on. "wait" records that the search was handed over without
    // being started.
    EXPECT_EQ(view.Calls, QStringList{"Full Name|Lee|contains|wait"});
}
