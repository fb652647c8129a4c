/*
 * Drives the dialogs that ask for one address or a list of them, the combo box that offers an
 * address history, and the list of rejected addresses. A test first states the prompts and dialogs
 * it expects, with the actions to perform in them, and then makes the call that opens them, since
 * the call does not return until the dialog is closed. Results are checked in the caller's
 * variable, in the combo and in the history file in the settings folder. The last test needs no
 * program and checks a plain text function.
 */
#include "foundation/address_history.h"
#include "foundation/address_list_entries.h"
#include "foundation/email_address.h"
#include "foundation/settings_folder.h"
#include "tests/support/test_foundation_host.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/address_combo.h"
#include "ui/controls/address_failure_dialog.h"
#include "ui/controls/ask_email_dialog.h"
#include "ui/controls/ask_email_list_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

class AddressPrompts : public ProgramTest {
protected:
    AddressPrompts()
    {
        // Makes an address at vendor.example restricted for these tests; the refusal of a single
        // address and the check of a list both rely on it.
        TestFoundationHost::Use().RestrictedAddress = [](const QString& address) {
            return address.contains("@vendor.example");
        };
    }
};

// Three of the accepts meet a prompt each, in the order expected here: the empty address is
// reported, "ann at home" is doubted and answered No, then doubted again and answered Yes. After
// the first two the dialog stays open, so the same box can be used again, and the doubtful text is
// taken as typed in the end.
TEST_F(AddressPrompts, OneAddressMustBeGivenAndLookValidOrBeConfirmed)
{
    TSmtpAddress address = MakeSmtpAddress("old@example.org", "Old");
    prompts.Expect("You have not specified an e-mail address.");
    prompts.Expect("does not appear to be valid", Answer::No);
    prompts.Expect("does not appear to be valid", Answer::Yes);
    {
        const ExpectedDialog dialog([](WindowDriver& box) {
            EXPECT_EQ(box.Window().windowTitle(), "Specify E-mail Address");
            EXPECT_EQ(box.Find<QLineEdit>("edtEmail").text(), "old@example.org");
            box.Type("edtEmail", "");
            box.Accept();
            box.Type("edtName", "Ann Lee");
            box.Type("edtEmail", "ann at home");
            box.Accept();
            EXPECT_TRUE(box.Window().isVisible()) << "kept open after No";
            box.Accept();
        });
        EXPECT_TRUE(AskEmailAddress(nullptr, "The sender:", address));
    }
    EXPECT_EQ(address.Name, "Ann Lee");
    EXPECT_EQ(address.Address, "ann at home");
}

// "%EMAIL%" does not look like an address either, but no prompt is expected for it in the first
// half.
TEST_F(AddressPrompts, ATokenNeedsNoQuestionAndARestrictedAddressIsRefused)
{
    TSmtpAddress address;
    {
        const ExpectedDialog dialog([](WindowDriver& box) {
            box.Type("edtEmail", "%EMAIL%");
            box.Accept();
        });
        EXPECT_TRUE(AskEmailAddress(nullptr, "", address));
    }
    EXPECT_EQ(address.Address, "%EMAIL%");

    prompts.Expect("You have specified a restricted address.");
    const ExpectedDialog dialog([](WindowDriver& box) {
        box.Type("edtEmail", "sales@vendor.example");
        box.Accept();
    });
    // The address still holds the token from the first half, which shows that a refused entry
    // leaves the caller's value alone.
    EXPECT_FALSE(AskEmailAddress(nullptr, "", address));
    EXPECT_EQ(address.Address, "%EMAIL%");
}

// The file's own "None" line and its blank line add no entries, so the four are "None", Ann, Bob
// and "Edit Addresses...".
TEST_F(AddressPrompts, ABoxLoadsItsHistoryWithNoneOnTopForNoAddress)
{
    WriteFile(GetSettingsFolder() + AddressHistory::Cc, "Ann <ann@example.org>\nNone\n\nbob@example.org\n");
    QComboBox combo;
    LoadEmailAddressCombo(combo, {}, AddressHistory::Cc, true, true);
    ASSERT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.currentText(), "None");
    EXPECT_EQ(combo.itemText(0), "None");
    EXPECT_EQ(combo.itemText(3), "Edit Addresses...");
    EXPECT_TRUE(GetEmailAddressFromCombo(combo).IsEmpty());
    EXPECT_FALSE(combo.itemIcon(1).isNull());

    combo.setCurrentIndex(1);
    EXPECT_EQ(GetEmailAddressFromCombo(combo).GetAddress(), "ann@example.org");
    // The edit entry is a command in the list, so selecting it must not yield its caption as an
    // address.
    combo.setCurrentIndex(3);
    EXPECT_TRUE(GetEmailAddressFromCombo(combo).IsEmpty());

    // Loading again replaces the old entries. With both flags false the "None" and edit entries
    // are gone, and the two addresses of the history remain.
    LoadEmailAddressCombo(combo, MakeSmtpAddress("bob@example.org"), AddressHistory::Cc, false, false);
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentText(), "bob@example.org");
}

// The box shows "None", so the dialog opens with the default passed in. The address typed there
// ends up both selected in the box and written to the history file.
TEST_F(AddressPrompts, SpecifyStartsFromTheDefaultWhenTheBoxShowsNone)
{
    QComboBox combo;
    LoadEmailAddressCombo(combo, {}, AddressHistory::Admin, true, true);
    {
        const ExpectedDialog dialog([](WindowDriver& box) {
            EXPECT_EQ(box.Find<QLineEdit>("edtEmail").text(), "admin@example.org");
            box.Type("edtEmail", "owner@example.org");
            box.Accept();
        });
        EXPECT_TRUE(AskEmailAddressForCombo(nullptr, combo, MakeSmtpAddress("admin@example.org"), AddressHistory::Admin,
                                            "The administrator:"));
    }
    EXPECT_EQ(combo.currentText(), "owner@example.org");
    EXPECT_EQ(ReadFile(GetSettingsFolder() + AddressHistory::Admin).trimmed(), "owner@example.org");
}

// Three typed lines give two entries: a bare domain gets a leading asterisk, and the second Ann is
// dropped because duplicates are compared without regard to case, with the first spelling kept.
// The address that was in the list before is replaced, not added to.
TEST_F(AddressPrompts, TheListWithoutTheCheckIsTakenAsTyped)
{
    QStringList list{"first@example.org"};
    {
        const ExpectedDialog dialog([](WindowDriver& box) {
            EXPECT_EQ(box.Window().windowTitle(), "Specify E-mail Addresses...");
            EXPECT_FALSE(box.Find<QCheckBox>("chkCheckAddresses").isVisible());
            EXPECT_TRUE(box.Find<QPushButton>("btnGetEmails").isVisible());
            box.Find<QPlainTextEdit>("memEmails").setPlainText("@example.net\nAnn@Example.org\nann@example.org\n");
            box.Accept();
        });
        EXPECT_TRUE(AskEmailAddressList(nullptr, list, {.Prompt = "Recipients:"}));
    }
    EXPECT_EQ(list, (QStringList{"*@example.net", "Ann@Example.org"}));

    const ExpectedDialog emptied([](WindowDriver& box) {
        box.Find<QPlainTextEdit>("memEmails").clear();
        box.Accept();
    });
    EXPECT_FALSE(AskEmailAddressList(nullptr, list, {})) << "an empty box counts as a cancel";
}

TEST_F(AddressPrompts, TheCheckListsTheRejectedAddressesWithTheirCount)
{
    WriteFile(GetSettingsIniFileName(), "[Sending]\nNeverSendDomains_List=*@never.example\n");
    QStringList list;
    ExpectedDialog dialog([](WindowDriver& box) {
        EXPECT_TRUE(box.Find<QCheckBox>("chkCheckAddresses").isChecked());
        box.Find<QPlainTextEdit>("memEmails").setPlainText("ann@example.org\nx@never.example\nsales@vendor.example\n");
        box.Accept();
    });
    dialog.Then([](WindowDriver& failures) {
        EXPECT_EQ(failures.Window().windowTitle(), "Processing Summary");
        EXPECT_EQ(failures.Find<QLabel>("lblHeading").text(), "2 addresses were rejected because they were invalid ");
        EXPECT_EQ(failures.Find<QPlainTextEdit>("memFailures").toPlainText(), "x@never.example\nsales@vendor.example");
        // There is nothing to decide in this summary, so it offers no way to cancel, unlike the
        // form of the dialog that asks whether to continue.
        EXPECT_FALSE(failures.Has("btnCancel"));
        failures.Click("btnClose");
    });
    EXPECT_TRUE(AskEmailAddressList(nullptr, list, {.OfferCheck = true}));
    EXPECT_EQ(list, QStringList{"ann@example.org"});
}

TEST_F(AddressPrompts, PastedTextBecomesOneAddressALine)
{
    // The addresses sit in running text, one followed by a comma and one in angle brackets after a
    // name; the paste keeps the bare addresses alone.
    QApplication::clipboard()->setText("Write to ann@example.org, or to Bob <bob@example.org>.");
    QStringList list;
    const ExpectedDialog dialog([](WindowDriver& box) {
        box.Click("btnPaste");
        EXPECT_EQ(box.Find<QPlainTextEdit>("memEmails").toPlainText(), "ann@example.org\nbob@example.org");
        box.Accept();
    });
    EXPECT_TRUE(AskEmailAddressList(nullptr, list, {}));
    EXPECT_EQ(list.size(), 2);
}

// The box is loaded before the edit, so its final state proves the reload: two addresses plus
// "None" and the edit entry make four, and the earlier selection is found again although it moved
// to second place. The file follows the typed order and gains a closing line break.
TEST_F(AddressPrompts, EditingTheHistoryWritesItAndLoadsTheBoxAgain)
{
    WriteFile(GetSettingsFolder() + AddressHistory::To, "a@example.org\nb@example.org\n");
    QComboBox combo;
    LoadEmailAddressCombo(combo, MakeSmtpAddress("a@example.org"), AddressHistory::To, true, true);
    {
        const ExpectedDialog dialog([](WindowDriver& box) {
            EXPECT_EQ(box.Find<QLabel>("lblPrompt").text(), "Edit your address list:");
            EXPECT_EQ(box.Find<QPlainTextEdit>("memEmails").toPlainText(), "a@example.org\nb@example.org");
            box.Find<QPlainTextEdit>("memEmails").setPlainText("c@example.org\na@example.org");
            box.Accept();
        });
        EXPECT_TRUE(EditEmailAddressComboList(combo, MakeSmtpAddress("a@example.org"), AddressHistory::To, true, true));
    }
    EXPECT_EQ(ReadFile(GetSettingsFolder() + AddressHistory::To), "c@example.org\na@example.org\n");
    EXPECT_EQ(combo.currentText(), "a@example.org");
    EXPECT_EQ(combo.count(), 4);
}

// A single address is worded as "One address", not with a numeral, and the last argument adds the
// question and the cancel button. Cancelling gives false.
TEST_F(AddressPrompts, TheFailureListMayAskWhetherToGoOn)
{
    const ExpectedDialog dialog([](WindowDriver& box) {
        EXPECT_TRUE(box.Find<QLabel>("lblHeading").text().startsWith("One address was rejected"));
        EXPECT_TRUE(box.Find<QLabel>("lblHeading").text().endsWith("Are you sure you want to continue?"));
        box.Click("btnCancel");
    });
    EXPECT_FALSE(ShowAddressFailures(nullptr, {"bad"}, true));
}

// The comma inside "Lee, Ann" does not split because it is quoted. Spaces around an entry are
// trimmed, and the empty entries left by the two closing commas are dropped.
TEST(AddressCommaText, SplitsAtCommasOutsideQuotes)
{
    EXPECT_EQ(SplitAddressCommaText(R"( "Lee, Ann" <ann@example.org> , bob@example.org,, )"),
              (QStringList{R"("Lee, Ann" <ann@example.org>)", "bob@example.org"}));
}
