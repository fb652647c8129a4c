/*
 * Drives the three-step wizard that creates or edits a retrieval account, for POP mailboxes, a
 * plain e-mail program's Inbox and Outlook folders. Each test first sets the shared e-mail
 * software setting, since it decides which choices the wizard offers, and then queues the expected
 * messages in the order the script will raise them. The Add and Edit calls block until the script
 * finishes or cancels, and the caller's account is checked afterwards. Outlook folders come from a
 * store built under the test's own path, so choosing, testing and moving work on folders that
 * exist on disk.
 */
#include "foundation/settings/mail_program_settings.h"
#include "incoming/retrieval_accounts.h"
#include "incoming/retrieval_run.h"
#include "mailstore/mail_store.h"
#include "mailstore/recent_folder_list.h"
#include "tests/support/scripted_program_store.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/spin_edit.h"
#include "ui/exchange/outlook_folder_combo.h"
#include "ui/exchange/outlook_folder_picker.h"
#include "ui/options/pop_settings_frame.h"
#include "ui/options/retrieval_account_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

using Dialog = TdlgRetrievalAccountEdit;

class RetrievalAccountDialogTest : public ProgramTest {
protected:
    /// The program's desktop store, as the program builds it at start.
    ScriptedMailHost& mailHost = UseScriptedProgramStore();

    // The setting is shared by the whole program. Starting from None keeps the desktop choice out
    // of the wizard unless a test asks for it.
    RetrievalAccountDialogTest() { Instance<TEmailSoftwareSetting>().EmailSoftware = quint8(EmailSoftwareKind::None); }

    QString Screenshot(const QString& name) const
    {
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + '/' + name;
    }

    /// The desktop mail program can be read, as a build with that access has it.
    static void OfferEmailSoftware()
    {
        Instance<TEmailSoftwareSetting>().EmailSoftware = quint8(EmailSoftwareKind::Other);
    }

    static TRetrievalAccount PopAccount(const QString& host)
    {
        TRetrievalAccount account;
        InitRetrievalAccount(account);
        account.AccountType = int(RetrievalMethod::Pop);
        account.Pop = MakePopSettings(host, "list", "secret");
        return account;
    }

    // A cast to a reference, so a script that meets another dialog throws std::bad_cast at once.
    static Dialog& Editor(WindowDriver& box) { return dynamic_cast<Dialog&>(box.Window()); }

    /// Outlook is the e-mail software, over a store with the folders Lists/Club and Lists/Handled that the recent
    /// folder list names.
    void OfferOutlook()
    {
        Instance<TEmailSoftwareSetting>().EmailSoftware = quint8(EmailSoftwareKind::Outlook);
        TOutlookSettings& settings = Instance<TOutlookSettings>();
        // The root must be set and its cur, new and tmp directories made before the store below is
        // opened on it.
        settings.MailStoreRoot = Path("Mail");
        for (const char* sub : {"cur", "new", "tmp"})
            QDir().mkpath(Path("Mail/") + sub);
        MailStore store(settings);
        MailFolder lists = store.TopFolder().AddFolder("Lists");
        lists.AddFolder("Club");
        lists.AddFolder("Handled");
        // Gone is listed here but not created above, which gives the tests a folder that can be
        // chosen and yet cannot be opened. A double slash separates the levels of a path.
        ASSERT_TRUE(WriteRecentFolderFile(RecentFolderListFile(false),
                                          {"OL:~11~Lists//Club", "OL:~11~Lists//Handled", "OL:~11~Lists//Gone"}));
    }

    // Entries are compared by the path parsed from their data, not by the text on show, which has
    // single slashes. If nothing matches, the combo keeps its old entry, and the assertion at the
    // end reports it here instead of at some later check.
    static void Choose(QComboBox* combo, const QString& path)
    {
        for (int index = 0; index < combo->count(); ++index)
            if (ParseOutlookFolderString(combo->itemData(index).toString()).Path == path)
                combo->setCurrentIndex(index);
        ASSERT_EQ(GetOutlookFolderFromCombo(combo).Path, path);
    }
};

// The wizard opens on the second step when the stored account is complete enough to skip the
// choice of method. A new account, a POP account without a host, the default folder, or a desktop
// account whose program cannot be read all begin at step one.
TEST_F(RetrievalAccountDialogTest, TheWizardStartsWhereTheAccountNeedsWork)
{
    TRetrievalAccount desktop;
    InitRetrievalAccount(desktop);
    TRetrievalAccount defaultFolder = desktop;
    // A freshly initialised account points at the Inbox. Clearing the folder turns it into the
    // default folder, which sends the wizard back to step one even though the method is the same.
    ClearOutlookFolder(defaultFolder.OutlookFolder);
    const struct {
        const char* why;
        TRetrievalAccount account;
        bool editing;
        bool emailSoftware;
        int page;
        const char* caption;
    } cases[] = {
        {"a new account", PopAccount("pop.example.org"), false, false, Dialog::kRetrievalPage,
         "Create Retrieval Account (Step 1 of 3)"},
        {"a POP account", PopAccount("pop.example.org"), true, false, Dialog::kPopPage,
         "Edit Retrieval Account (Step 2 of 3)"},
        {"a POP account without a server", PopAccount(""), true, false, Dialog::kRetrievalPage,
         "Edit Retrieval Account (Step 1 of 3)"},
        {"an Inbox account", desktop, true, true, Dialog::kFolderPage, "Edit Retrieval Account (Step 2 of 3)"},
        {"an account on the default folder", defaultFolder, true, true, Dialog::kRetrievalPage,
         "Edit Retrieval Account (Step 1 of 3)"},
        {"an Inbox account where the e-mail program cannot be read", desktop, true, false, Dialog::kRetrievalPage,
         "Edit Retrieval Account (Step 1 of 3)"},
    };
    for (const auto& [why, account, editing, emailSoftware, page, caption] : cases) {
        // The previous row may have offered the e-mail program, so the setting goes back to None
        // first. Both assignments come before the dialog is built, so that it sees the value meant
        // for its row.
        Instance<TEmailSoftwareSetting>().EmailSoftware = quint8(EmailSoftwareKind::None);
        if (emailSoftware)
            OfferEmailSoftware();
        Dialog dialog(nullptr, RetrievalPurpose::MailingList, editing);
        dialog.LoadAccount(account);
        // The account must be loaded first, because the start page depends on what it holds.
        dialog.ShowPage(dialog.StartPage());
        EXPECT_EQ(dialog.CurrentPage(), page) << why;
        EXPECT_EQ(dialog.windowTitle(), caption) << why;
        // The dialog is not shown here, so isVisible() would be false in every row. isHidden()
        // tells whether the choice itself was taken away.
        EXPECT_EQ(dialog.rdbremOLEorMAPI->isHidden(), !emailSoftware) << why;
    }
}

// Follows a new POP account through all three steps, with one step back to change the server and
// three presses of Finish. The first press lacks a forwarding address, the second is answered No
// and the third Yes, which matches the three queued prompts in order.
TEST_F(RetrievalAccountDialogTest, APopAccountIsMadeStepByStep)
{
    const ExpectedDialog wizard([this](WindowDriver& box) {
        Dialog& dialog = Editor(box);
        EXPECT_EQ(dialog.lblPurpose->text(),
                  "Where should Quorvane retrieve members' messages for forwarding to your mailing list?");
        EXPECT_FALSE(dialog.btnPrevious->isEnabled());
        EXPECT_TRUE(box.SaveScreenshot(Screenshot("retrieval_account_1_method.png")));
        box.Click("rdbremPOP");
        box.Click("btnNext");
        EXPECT_EQ(dialog.CurrentPage(), Dialog::kPopPage);
        // The shared settings frame hides its program-wide option here, because the wizard edits a
        // single account.
        EXPECT_TRUE(dialog.fraPOPSettings->chkPOPShowErrors->isHidden());
        box.Type("edtPOPServer", "pop.example.org");
        box.Type("edtUsername", "list");
        box.Type("edtPassword", "secret");
        box.Tick("chkUseSSL");
        EXPECT_TRUE(box.SaveScreenshot(Screenshot("retrieval_account_2_pop.png")));
        box.Click("btnNext");
        EXPECT_EQ(dialog.CurrentPage(), Dialog::kPopDisposalPage);
        EXPECT_EQ(dialog.windowTitle(), "Create Retrieval Account (Step 3 of 3)");
        // The name is proposed from the host typed on the page before, so it can be checked only
        // after moving on.
        EXPECT_EQ(dialog.edtPOPAccountName->text(), "Pop Account on pop.example.org");
        EXPECT_TRUE(dialog.rdbPOPLeave->isChecked());
        EXPECT_FALSE(dialog.edtPOPForwardEmail->isEnabled());

        // A new server makes a new name.
        box.Click("btnPrevious");
        box.Type("edtPOPServer", "mail.example.org");
        box.Click("btnNext");
        EXPECT_EQ(dialog.edtPOPAccountName->text(), "Pop Account on mail.example.org");

        box.Click("rdbPOPForward");
        box.Click("btnFinish");  // no address
        box.Type("edtPOPForwardEmail", "ann@example.org, bob@example.org");
        box.Click("rdbPOPUnknownForward");
        box.Type("edtPOPUnknownForwardEmail", "owner@example.org");
        EXPECT_TRUE(box.SaveScreenshot(Screenshot("retrieval_account_3_pop_processing.png")));
        // Two addresses joined by a comma do not look like one address, so the wizard asks instead
        // of refusing. No leaves it open with the entries unchanged, and the next press raises the
        // same question again.
        box.Click("btnFinish");  // two addresses, not confirmed
        EXPECT_TRUE(dialog.isVisible());
        box.Click("btnFinish");
    });
    prompts.Expect("You have not specified an address for forwarding of your messages after processing");
    prompts.Expect("The forwarding address that you specified, ann@example.org, bob@example.org, does not appear",
                   Answer::No);
    prompts.Expect("The forwarding address that you specified", Answer::Yes);

    // An arbitrary value that must still be there at the end, which shows that finishing the
    // wizard does not write the program-wide time-out.
    Instance<TRetrievalAccounts>().PopTimeOut = 45;
    TRetrievalAccount account;
    ASSERT_TRUE(AddRetrievalAccount(RetrievalPurpose::MemberSending, account));
    EXPECT_EQ(account.AccountType, int(RetrievalMethod::Pop));
    EXPECT_NE(account.ID, 0);
    // The script typed no port: ticking SSL set 995. The host is the second one, so going back
    // replaced the first entry.
    EXPECT_TRUE(TPopSettings::Equals(account.Pop, MakePopSettings("mail.example.org", "list", "secret", true, 995)));
    EXPECT_EQ(account.AfterProcessing, AfterProcessingAction::ForwardAndRemove);
    EXPECT_EQ(account.AfterProcessingForwardEmail, "ann@example.org, bob@example.org");
    EXPECT_EQ(account.UnknownMessage, UnknownMessageAction::Forward);
    EXPECT_EQ(account.UnknownMessageForwardEmail, "owner@example.org");
    EXPECT_EQ(GetRetrievalAccountName(account), "Pop Account on mail.example.org");
    EXPECT_EQ(Instance<TRetrievalAccounts>().PopTimeOut, 45);
}

// Both accounts use the same user name and password, so typing the first one's host is enough to
// make them match. The wizard asks each time Next is pressed: No keeps the POP page open, and Yes
// goes on with the same entries.
TEST_F(RetrievalAccountDialogTest, ASecondAccountOnTheSameMailboxIsTakenOnlyWhenConfirmed)
{
    TRetrievalAccounts& accounts = Instance<TRetrievalAccounts>();
    accounts.Add(PopAccount("pop.example.org"));
    TRetrievalAccount edited = PopAccount("pop.other.org");
    // Neither this flag nor the folder below is shown for a POP account, so both serve to prove
    // that hidden values survive an edit. Losing them would silently enable the account or forget
    // its folder.
    edited.Enabled = false;
    edited.AfterProcessingFolder = InitOutlookFolder("Processed");
    edited.Name = "Mine";
    accounts.Add(edited);

    const ExpectedDialog wizard([](WindowDriver& box) {
        Dialog& dialog = Editor(box);
        EXPECT_EQ(dialog.CurrentPage(), Dialog::kPopPage);
        EXPECT_EQ(dialog.edtPOPAccountName->text(), "Mine");
        box.Type("edtPOPServer", "pop.example.org");
        box.Click("btnNext");  // No
        EXPECT_EQ(dialog.CurrentPage(), Dialog::kPopPage);
        box.Click("btnNext");  // Yes
        EXPECT_EQ(dialog.CurrentPage(), Dialog::kPopDisposalPage);
        // The changed server replaces even the custom name "Mine" with a proposed one, so a name
        // of one's own has to be typed again after that.
        EXPECT_EQ(dialog.edtPOPAccountName->text(), "Pop Account on pop.example.org");
        // The surrounding spaces are dropped when the name is stored, which leaves "Second".
        box.Type("edtPOPAccountName", "  Second  ");
        box.Click("btnFinish");
    });
    prompts.Expect("match those of an existing mailing list message retrieval account", Answer::No);
    prompts.Expect("match those of an existing mailing list message retrieval account", Answer::Yes);
    // Works on a copy, because the call writes its result into the account it is given and the
    // original ID is needed for comparison.
    TRetrievalAccount account = edited;
    ASSERT_TRUE(EditRetrievalAccount(RetrievalPurpose::MailingList, account));
    EXPECT_EQ(account.ID, edited.ID);
    EXPECT_EQ(account.Pop.Host, "pop.example.org");
    EXPECT_EQ(account.Name, "Second");
    EXPECT_FALSE(account.Enabled) << "what no page shows comes back as it went in";
    EXPECT_EQ(account.AfterProcessingFolder.Path, "Processed");

    // Cancel leaves the caller's account alone.
    const ExpectedDialog cancelled([](WindowDriver& box) {
        box.Type("edtPOPServer", "changed.example.org");
        box.Click("btnCancel");
    });
    // The script typed a new host before cancelling, so the unchanged host shows that the wizard
    // writes to the caller's account on Finish and not while typing.
    EXPECT_FALSE(EditRetrievalAccount(RetrievalPurpose::MailingList, account));
    EXPECT_EQ(account.Pop.Host, "pop.example.org");
}

// A program other than Outlook gives access to its Inbox alone. The folder button therefore
// explains this in a prompt instead of opening a picker, and the script can go straight on.
TEST_F(RetrievalAccountDialogTest, TheEmailProgramsInboxLeavesOtherMessagesAlone)
{
    OfferEmailSoftware();
    const ExpectedDialog wizard([this](WindowDriver& box) {
        Dialog& dialog = Editor(box);
        EXPECT_EQ(dialog.lblPurpose->text(),
                  "Where should Quorvane check for messages that match your auto-responding rules?");
        box.Click("rdbremOLEorMAPI");
        box.Click("btnNext");
        EXPECT_EQ(dialog.CurrentPage(), Dialog::kFolderPage);
        EXPECT_EQ(dialog.lblHeading->text(), "Email Software Retrieval Folder");
        EXPECT_TRUE(box.SaveScreenshot(Screenshot("retrieval_account_2_folder.png")));
        box.Click("btnSelectFolder");
        box.Click("btnNext");
        EXPECT_EQ(dialog.CurrentPage(), Dialog::kFolderDisposalPage);
        // The Inbox also receives mail that has nothing to do with the list, so unrecognised
        // messages are left alone by default and treating them as errors is not offered. The
        // Outlook test below shows the opposite for a folder of its own.
        EXPECT_TRUE(dialog.rdbOLIgnore->isChecked());
        EXPECT_FALSE(dialog.rdbOLErrors->isEnabled());
        EXPECT_EQ(dialog.edtOLAccountName->text(), "Email Software Inbox");
        box.Click("rdbOLMarkRead");
        EXPECT_TRUE(box.SaveScreenshot(Screenshot("retrieval_account_3_folder_processing.png")));
        box.Click("btnFinish");
    });
    prompts.Expect("Your email software only permits access to the Inbox.");
    TRetrievalAccount account;
    ASSERT_TRUE(AddRetrievalAccount(RetrievalPurpose::AutoResponders, account));
    EXPECT_EQ(account.AccountType, int(RetrievalMethod::EmailSoftware));
    // The Inbox was not chosen anywhere in the script. It is what a new account starts with.
    EXPECT_TRUE(IsInboxFolder(account.OutlookFolder));
    EXPECT_EQ(account.AfterProcessing, AfterProcessingAction::MarkRead);
    EXPECT_EQ(account.UnknownMessage, UnknownMessageAction::Leave);
}

// Walks an Outlook account past two obstacles, a source folder that has gone and a destination
// equal to the source. It then opens the saved account again to see that each choice is restored.
TEST_F(RetrievalAccountDialogTest, AnOutlookAccountReadsAStoreFolderAndMovesWhatItHandled)
{
    OfferOutlook();
    // Starts as true so that clearing the box in the script has a visible effect on the shared
    // setting after Finish.
    Instance<TRetrievalAccounts>().OutlookShowConnectionErrors = true;
    const ExpectedDialog wizard([this](WindowDriver& box) {
        Dialog& dialog = Editor(box);
        EXPECT_EQ(dialog.rdbremOLEorMAPI->text(), "From Microsoft Outlook");
        box.Click("rdbremOLEorMAPI");
        box.Click("btnNext");
        EXPECT_EQ(dialog.lblHeading->text(), "Outlook Retrieval Folder");
        EXPECT_EQ(dialog.lblOLFolder->text(), "Which Outlook folder should be checked for mailing list messages:");
        EXPECT_TRUE(dialog.chkOutlookShowErrors->isChecked());
        EXPECT_FALSE(dialog.btnTestFolder->isHidden());

        // Next tries to open the folder and raises two messages, first the failure and then a
        // question whether to use it all the same. No keeps the page, so a valid folder can be
        // chosen.
        Choose(dialog.cmbOutlookFolder, "Lists//Gone");
        box.Click("btnNext");  // not valid: No
        EXPECT_EQ(dialog.CurrentPage(), Dialog::kFolderPage);
        Choose(dialog.cmbOutlookFolder, "Lists//Club");
        box.Tick("chkOutlookShowErrors", false);
        EXPECT_TRUE(box.SaveScreenshot(Screenshot("retrieval_account_2_outlook_folder.png")));
        box.Click("btnNext");
        EXPECT_EQ(dialog.CurrentPage(), Dialog::kFolderDisposalPage);
        EXPECT_TRUE(dialog.rdbOLErrors->isEnabled()) << "not the Inbox";
        EXPECT_FALSE(dialog.cmbOLMoveFolder->isEnabled());
        // The folder list beside this choice stays disabled until the choice is made, so the click
        // has to come before the selection.
        box.Click("rdbOLMove");
        EXPECT_TRUE(dialog.cmbOLMoveFolder->isEnabled());
        // Club is also the source. Moving handled messages there would leave them where they are
        // read, so Finish refuses and the wizard stays open.
        Choose(dialog.cmbOLMoveFolder, "Lists//Club");
        box.Click("btnFinish");  // the same folder
        EXPECT_TRUE(dialog.isVisible());
        Choose(dialog.cmbOLMoveFolder, "Lists//Handled");
        // Unrecognised messages have a destination of their own. It may be the same folder as for
        // handled ones, as the two equal paths in the result show.
        box.Click("rdbOLUnknownMove");
        Choose(dialog.cmbOLUnknownMoveFolder, "Lists//Handled");
        EXPECT_TRUE(box.SaveScreenshot(Screenshot("retrieval_account_3_outlook_processing.png")));
        box.Click("btnFinish");
    });
    // The order follows the script: the first two belong to one press of Next, the third to the
    // first press of Finish.
    prompts.Expect("Unable to navigate to the folder, Lists/Gone.");
    prompts.Expect("The folder that you have specified does not appear to be valid.", Answer::No);
    prompts.Expect("You have specified the same source and destination folder");
    TRetrievalAccount account;
    ASSERT_TRUE(AddRetrievalAccount(RetrievalPurpose::MailingList, account));
    EXPECT_EQ(account.AccountType, int(RetrievalMethod::OutlookFolder));
    EXPECT_EQ(account.OutlookFolder.Path, "Lists//Club");
    EXPECT_EQ(account.AfterProcessing, AfterProcessingAction::MoveToFolder);
    EXPECT_EQ(account.AfterProcessingFolder.Path, "Lists//Handled");
    EXPECT_EQ(account.UnknownMessage, UnknownMessageAction::MoveToFolder);
    EXPECT_EQ(account.UnknownMessageMoveFolder.Path, "Lists//Handled");
    EXPECT_FALSE(Instance<TRetrievalAccounts>().OutlookShowConnectionErrors);

    // Edited again, the account opens on its folder with its choices.
    Dialog dialog(nullptr, RetrievalPurpose::MailingList, true);
    // No script is needed here, because the dialog is built directly and is not run as a modal
    // one. Loading, asking for the start page and showing it are the same three steps as in the
    // table test above.
    dialog.LoadAccount(account);
    dialog.ShowPage(dialog.StartPage());
    EXPECT_EQ(dialog.CurrentPage(), Dialog::kFolderPage);
    EXPECT_EQ(GetOutlookFolderFromCombo(dialog.cmbOutlookFolder).Path, "Lists//Club");
    EXPECT_TRUE(dialog.rdbOLMove->isChecked());
    EXPECT_EQ(GetOutlookFolderFromCombo(dialog.cmbOLMoveFolder).Path, "Lists//Handled");
}

}  // namespace

namespace {

/// Chooses the folder of the names in the folder picker that the script's dialog is, and presses OK.
void PickFolder(WindowDriver& picker, const QStringList& names)
{
    // The script's window must be the folder picker; any other dialog throws here.
    auto& dialog = dynamic_cast<TdlgGetOLFolder&>(picker.Window());
    // The tree may still be empty when the picker appears. Searching before it is filled would
    // find no top item to start from.
    picker.WaitFor([&] { return dialog.Filled(); }, "the store's folders");
    auto& tree = picker.Find<QTreeWidget>("trvOutlookFolders");
    // The walk starts at the first top-level item, which stands above the names and is not one of
    // them. With Lists and Club it goes from that item to its child Lists and from there to Club.
    QTreeWidgetItem* node = tree.topLevelItem(0);
    for (const QString& name : names) {
        node->setExpanded(true);
        QTreeWidgetItem* found = nullptr;
        for (int i = 0; i < node->childCount() && !found; ++i)
            if (node->child(i)->text(0) == name)
                found = node->child(i);
        // A wrong name stops here, before the next turn of the loop would use a null node. The
        // return leaves this function with OK not yet pressed.
        ASSERT_NE(found, nullptr) << name.toStdString();
        node = found;
    }
    // The item has to be current before OK is clicked, since the picker returns the current one.
    tree.setCurrentItem(node);
    picker.Click("btnOK");
}

}  // namespace

// Chooses both folders through the picker instead of the recent list, so it needs no list file.
// The store is laid out by hand, and the account is then edited once more with an action from
// older settings.
TEST_F(RetrievalAccountDialogTest, WithOutlookAnAccountChecksAStoreFolderAndMovesItsMessagesToAnother)
{
    Instance<TEmailSoftwareSetting>().EmailSoftware = quint8(EmailSoftwareKind::Outlook);
    Instance<TOutlookSettings>().MailStoreRoot = Path("Mail");
    // Each folder is a directory directly below the root, whose name starts with a dot and has a
    // dot between levels, so Lists/Club is .Lists.Club. The empty name is the root itself. Four
    // folders with three parts each make twelve directories.
    for (const char* folder : {"", ".Lists", ".Lists.Club", ".Processed"})
        for (const char* part : {"/cur", "/new", "/tmp"})
            ASSERT_TRUE(QDir().mkpath(Path("Mail/") + folder + part));

    const ExpectedDialog wizard([this](WindowDriver& box) {
        Dialog& dialog = Editor(box);
        EXPECT_EQ(dialog.rdbremOLEorMAPI->text(), "From Microsoft Outlook");
        box.Click("rdbremOLEorMAPI");
        box.Click("btnNext");
        EXPECT_EQ(dialog.lblHeading->text(), "Outlook Retrieval Folder");
        EXPECT_EQ(dialog.lblOLFolder->text(), "Which Outlook folder should be checked for mailing list messages:");
        EXPECT_EQ(dialog.cmbOutlookFolder->currentText(), "Inbox") << "a new account's folder";
        {
            // Limited to this block so that the picker script is gone before the other folder
            // button opens a second picker with a different path.
            const ExpectedDialog picker([](WindowDriver& tree) { PickFolder(tree, {"Lists", "Club"}); });
            box.Click("btnSelectFolder");
        }
        EXPECT_EQ(dialog.cmbOutlookFolder->currentText(), "Lists/Club");
        // Queued from inside the running script, just before the click that needs it. The count is
        // 0 because the directories were created without any messages.
        prompts.Expect("It contains 0 messages.");
        box.Click("btnTestFolder");
        EXPECT_TRUE(box.SaveScreenshot(Screenshot("retrieval_account_2_outlook_folder.png")));
        box.Click("btnNext");
        ASSERT_EQ(dialog.CurrentPage(), Dialog::kFolderDisposalPage);

        // The folder that handled messages move to is chosen in the picker too.
        EXPECT_FALSE(dialog.cmbOLMoveFolder->isEnabled());
        box.Click("rdbOLMove");
        EXPECT_TRUE(dialog.cmbOLMoveFolder->isEnabled());
        {
            // The second picker starts again from the top of the store, so a folder beside Lists
            // needs a single name.
            const ExpectedDialog picker([](WindowDriver& tree) { PickFolder(tree, {"Processed"}); });
            box.Click("btnOLMoveSelect");
        }
        box.Click("btnFinish");
    });
    TRetrievalAccount account;
    ASSERT_TRUE(AddRetrievalAccount(RetrievalPurpose::MailingList, account));
    EXPECT_EQ(account.AccountType, int(RetrievalMethod::OutlookFolder));
    // The stored path has a double slash between levels, while the combo shows the same folder as
    // Lists/Club.
    EXPECT_EQ(account.OutlookFolder.Path, "Lists//Club");
    EXPECT_EQ(account.AfterProcessing, AfterProcessingAction::MoveToFolder);
    EXPECT_EQ(account.AfterProcessingFolder.Path, "Processed");

    // Opened again it shows its folders; one of older settings that leaves its messages shows what it does.
    account.AfterProcessing = AfterProcessingAction::Leave;
    const ExpectedDialog again([](WindowDriver& box) {
        Dialog& dialog = Editor(box);
        EXPECT_EQ(dialog.CurrentPage(), Dialog::kFolderPage);
        EXPECT_EQ(dialog.cmbOutlookFolder->currentText(), "Lists/Club");
        box.Click("btnNext");
        // The account came in as Leave, which this page does not show as such for an Outlook
        // folder. Mark as read is ticked in its place, and Finish then stores that, as the last
        // check confirms.
        EXPECT_TRUE(dialog.rdbOLMarkRead->isChecked());
        // The destination is still filled in although moving is no longer the chosen action, so
        // switching back to it would not need a new choice of folder.
        EXPECT_EQ(dialog.cmbOLMoveFolder->currentText(), "Processed");
        box.Click("btnFinish");
    });
    ASSERT_TRUE(EditRetrievalAccount(RetrievalPurpose::MailingList, account));
    EXPECT_EQ(account.AccountType, int(RetrievalMethod::OutlookFolder));
    EXPECT_EQ(account.OutlookFolder.Path, "Lists//Club");
    EXPECT_EQ(account.AfterProcessing, AfterProcessingAction::MarkRead);
}
