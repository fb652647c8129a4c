// The windows of the desktop mail store as the user reaches them from the main window, over a Maildir with folders and
// messages and a folder of vCards in the test's home: each opens with the store's folders and messages in it.

#include "app/program_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/web_form_mapping.h"
#include "mailstore/mail_store.h"
#include "mailstore/recent_folder_list.h"
#include "tests/ui/main/connected_window.h"
#include "ui/exchange/outlook_folder_picker.h"
#include "ui/options/options_page.h"
#include "ui/options/sending_profile_editor.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <functional>
#include <map>

namespace {

// Each test opens its windows from the main window by nesting scripts: an ExpectedDialog is
// declared before the click or command that opens its dialog, and its script plays inside that
// call. Handled() is therefore read after the call, when the dialog has closed. Declaring the
// script after the click would leave the dialog with nobody to answer it.
class DesktopStoreWindows : public ConnectedWindowTest {
protected:
    DesktopStoreWindows()
    {
        Instance<TEmailSoftwareSetting>().EmailSoftware = quint8(EmailSoftwareKind::Outlook);
        Instance<TProgramSettings>().ShownRetrievalTasksWarning = true;
        TOutlookSettings& outlook = Instance<TOutlookSettings>();
        outlook.MailStoreRoot = Path("Mail");
        outlook.MailStoreContacts = Path("contacts");
        // A flat Maildir tree: the empty name makes Mail itself the inbox, and dots stand for
        // nesting, so ".Lists.Club" on disk is "Lists//Club" to the store. With three parts per
        // folder the loops make 21 directories. "Club" and "Club Committee" are siblings sharing a
        // prefix, so a lookup by prefix would confuse them.
        for (const char* folder : {"", ".Lists", ".Lists.Club", ".Lists.Club Committee", ".Sent", ".Trash", ".Drafts"})
            for (const char* part : {"/cur", "/new", "/tmp"})
                QDir().mkpath(Path("Mail/") + folder + part);
        // Built from the settings filled in above and over directories that exist by now; both
        // have to come before this line.
        const MailStore store(outlook);
        store.Inbox().Items().Add("From: Ann Smith <ann@example.org>\nSubject: Subscribe\n"
                                  "Date: Wed, 12 Mar 2025 10:15:00 +0100\n\nsubscribe\n",
                                  false);
        // This message has Ann as recipient, the one in the inbox has her as sender. The search
        // test counts both, so another message naming her here would change its expected 2.
        store.GetFolderFromPath("Lists//Club")
            .Items()
            .Add("From: Bob <bob@example.org>\nTo: ann@example.org\nSubject: Re: the club's meeting on Friday\n"
                 "Date: Thu, 13 Mar 2025 08:00:00 +0100\n\nSee you, Ann.\n",
                 true);
        WriteFile("contacts/ann.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann\r\nFN:Ann Smith\r\n"
                                      "EMAIL:ann@example.org\r\nEND:VCARD\r\n");
    }

    // Without QUORVANE_SCREENSHOTS nothing is saved, so an ordinary run leaves no pictures behind.
    void Shoot(const WindowDriver& dialog, const QString& name) const
    {
        const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        if (!folder.isEmpty())
            dialog.SaveScreenshot(folder + '/' + name + ".png");
    }

    /// Opens Options at the page and runs the script in it; Options is cancelled after it.
    void InOptions(OptionsPageIndex page, const std::function<void(WindowDriver&)>& script)
    {
        // The lambda holds page and script by reference, which is sound because it runs inside
        // Trigger() below, while this call is still on the stack. An ASSERT that fails in the
        // script returns from the script alone, so Cancel() still closes Options.
        const ExpectedDialog options([&](WindowDriver& dialog) {
            dialog.Find<QTabWidget>("pgcOptions").setCurrentIndex(int(page));
            script(dialog);
            dialog.Cancel();
        });
        driver->Trigger("actOptions");
        // The expectations in a script count for something only if it ran; one handled dialog
        // shows that Options did open.
        EXPECT_EQ(options.Handled(), 1);
    }
};

// Texts in the order of the box, so that a test can compare them with an ordered list; an empty
// box gives an empty list.
QStringList ComboTexts(const QComboBox& combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    return texts;
}

/// The access keys that more than one control of the window answers to now, as the user would meet them: of the
/// shown and enabled buttons and of the labels of such controls.
QStringList SharedAccessKeys(const QWidget& window)
{
    // Sorted by key, which keeps the order of the reported clashes the same from run to run.
    std::map<QChar, QStringList> owners;
    // Notes the first access key of a text. "&&" is a literal ampersand and is stepped over by
    // two: in "Save && &Close" the search finds the pair at 5, goes on from 7, finds the '&' at 8
    // and notes C. An ampersand at the very end names no key. Upper-casing makes "&c" and "&C" the
    // same key.
    const auto note = [&](const QString& text, const QWidget& control) {
        for (qsizetype i = text.indexOf(u'&'); i >= 0 && i + 1 < text.size(); i = text.indexOf(u'&', i + 2))
            if (text[i + 1] != u'&') {
                owners[text[i + 1].toUpper()] << control.objectName();
                return;
            }
    };
    // isVisibleTo() asks whether the control would show if the window did, so controls on a tab
    // page that is not in front drop out: their page is hidden.
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (button->isVisibleTo(&window) && button->isEnabled())
            note(button->text(), *button);
    // A label's access key moves the focus to its buddy, so the buddy's state decides whether the
    // key works. A label without a buddy is passed over.
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (label->buddy() && label->buddy()->isVisibleTo(&window) && label->buddy()->isEnabled())
            note(label->text(), *label);
    QStringList shared;
    // One line for a key with several owners, such as "C: btnClose, lblCopies". The tests compare
    // the result with an empty list, so a failure prints the clashing controls by name.
    for (const auto& [key, names] : owners)
        if (names.size() > 1)
            shared << QString(key) + ": " + names.join(", ");
    return shared;
}

// Looks among the direct children for the exact text, so "Club" does not find "Club Committee". A
// null node gives null, which lets a caller pass the result of an earlier lookup or an absent
// top-level item.
QTreeWidgetItem* ChildNamed(QTreeWidgetItem* node, const QString& name)
{
    for (int i = 0; node && i < node->childCount(); ++i)
        if (node->child(i)->text(0) == name)
            return node->child(i);
    return nullptr;
}

}  // namespace

TEST_F(DesktopStoreWindows, TheOutlookOptionsShowTheStoresFolders)
{
    InOptions(OptionsPageIndex::Other, [&](WindowDriver& options) {
        // Runs while the Options script waits in the click on btnOutlookOptions below. The two
        // paths must come back exactly as the fixture stored them.
        const ExpectedDialog outlookOptions([&](WindowDriver& box) {
            EXPECT_EQ(box.Find<QLineEdit>("edtMailStoreRoot").text(), Path("Mail"));
            EXPECT_EQ(box.Find<QLineEdit>("edtMailStoreContacts").text(), Path("contacts"));
            EXPECT_EQ(SharedAccessKeys(box.Window()), QStringList());
            Shoot(box, "store-outlook-options");
            box.Cancel();
        });
        options.Click("btnOutlookOptions");
    });
}

TEST_F(DesktopStoreWindows, ANewFolderTaskOffersTheStoresFoldersAndPicksOneInTheTree)
{
    // Has to be there before the task editor offers its schemas. The box is expected to list the
    // DisplayName, "Shop orders", and not the file's name.
    WriteFile(WebFormSchemaFolder() + "Shop.ini", "[Settings]\nDisplayName=Shop orders\n");
    // The folders chosen lately, which the folder boxes offer.
    ASSERT_TRUE(
        WriteRecentFolderFile(RecentFolderListFile(false), {"OL:~-1~Personal Folders//Lists//Club Committee",
                                                            "OL:~-1~Personal Folders//Trash", kOtherFolderEntry}));
    InOptions(OptionsPageIndex::EmailProcessing, [&](WindowDriver& options) {
        const ExpectedDialog taskList([&](WindowDriver& list) {
            const ExpectedDialog editor([&](WindowDriver& task) {
                auto& folders = task.Find<QComboBox>("cmbProcessFolder");
                // The stored entry "OL:~-1~Personal Folders//Lists//Club Committee" is shown
                // without its prefix and with single slashes.
                EXPECT_TRUE(ComboTexts(folders).contains("Personal Folders/Lists/Club Committee"))
                    << ComboTexts(folders).join(", ");
                // The box offers folders but has none chosen, so the text checked after the picker
                // can come only from the picker.
                EXPECT_EQ(folders.currentIndex(), -1);
                EXPECT_FALSE(task.Find<QComboBox>("cmbMoveFolder").isEnabled());
                Shoot(task, "store-task-editor");

                // Select... opens the tree of the store, and the folder picked there is the one to process.
                const ExpectedDialog picker([&](WindowDriver& tree) {
                    // A cast to a reference throws if some other window opened, instead of going
                    // on with a wrong pointer.
                    auto& picker = dynamic_cast<TdlgGetOLFolder&>(tree.Window());
                    // The folders may arrive after the dialog shows. Read too early, the tree
                    // could have no top-level item, and "Lists" would not be found.
                    tree.WaitFor([&] { return picker.Filled(); }, "the store's folders");
                    auto& view = tree.Find<QTreeWidget>("trvOutlookFolders");
                    QTreeWidgetItem* lists = ChildNamed(view.topLevelItem(0), "Lists");
                    ASSERT_NE(lists, nullptr);
                    lists->setExpanded(true);
                    QTreeWidgetItem* club = ChildNamed(lists, "Club");
                    ASSERT_NE(club, nullptr);
                    view.setCurrentItem(club);
                    EXPECT_EQ(SharedAccessKeys(tree.Window()), QStringList());
                    Shoot(tree, "store-folder-picker");
                    tree.Click("btnOK");
                });
                task.Click("btnSelectProcessFolder");
                // The picked folder is shown by its path below the top-level item, so "Personal
                // Folders" is left out, unlike in the recent entries. It is not one of the recent
                // folders written above.
                EXPECT_EQ(folders.currentText(), "Lists/Club");

                // The web-form action shows its schema; the export action its settings.
                task.Pick("cmbAction", "Process messages as web forms");
                auto& schemas = task.Find<QComboBox>("cmbSchema");
                EXPECT_TRUE(schemas.isVisible());
                EXPECT_EQ(schemas.currentText(), "Default Schema");
                EXPECT_TRUE(ComboTexts(schemas).contains("Shop orders")) << ComboTexts(schemas).join(", ");
                task.Pick("cmbSchema", "Shop orders");
                // Moving is switched on for the key check and off again after it:
                // SharedAccessKeys() counts enabled controls, so the keys that come with this
                // choice are missed unless it is ticked.
                task.Tick("rdbMove");
                EXPECT_EQ(SharedAccessKeys(task.Window()), QStringList());
                task.Tick("rdbDoNothing");
                Shoot(task, "store-task-editor-web-forms");
                // Chosen before btnSettings is clicked, as the settings dialog expected next is
                // that of the export action.
                task.Pick("cmbAction", "Output messages to CSV file");
                const ExpectedDialog settings([&](WindowDriver& csv) {
                    // OK waits for a file name; typing one is what enables it.
                    EXPECT_FALSE(csv.Find<QPushButton>("btnOK").isEnabled());
                    csv.Type("edtFileName", Path("club.csv"));
                    EXPECT_TRUE(csv.Find<QPushButton>("btnOK").isEnabled());
                    csv.Tick("chkWebForms");
                    EXPECT_EQ(SharedAccessKeys(csv.Window()), QStringList());
                    csv.Tick("chkWebForms", false);
                    Shoot(csv, "store-export-settings");
                    csv.Accept();
                });
                task.Click("btnSettings");
                task.Tick("rdbMove");
                // Works only after rdbMove is ticked, since cmbMoveFolder starts disabled. The
                // entry is the second of the recent folders.
                task.Pick("cmbMoveFolder", "Personal Folders/Trash");
                EXPECT_EQ(SharedAccessKeys(task.Window()), QStringList());
                Shoot(task, "store-task-editor-export");
                task.Accept();
            });
            list.Click("btnAdd");
            ASSERT_EQ(list.Find<QListWidget>("lstTasks").count(), 1);
            // The task's line is made of its action and the folder from the picker, so it also
            // shows that both outlived the export settings and the later move choice.
            EXPECT_EQ(list.Find<QListWidget>("lstTasks").item(0)->text(),
                      "Export messages found in folder, Lists/Club");
            Shoot(list, "store-task-list");
            list.Cancel();
        });
        options.Click("btnFolderProcessingTasks");
        EXPECT_EQ(taskList.Handled(), 1);
    });
}

TEST_F(DesktopStoreWindows, FindingAMemberInOutlookListsTheMessagesThatNameTheMember)
{
    // The command searches for the focused member, so the focus comes first.
    FocusMember(ann);
    driver->Trigger("actFindMemberInOutlook");
    QWidget* found = nullptr;
    ASSERT_TRUE(driver->WaitFor(
        [&] {
            // This window is not answered by a script: the command returns with it open, and it is
            // looked up by name among the top-level windows until it is visible. It then needs a
            // driver of its own.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == "dlgMailSearch" && top->isVisible())
                    found = top;
            return found != nullptr;
        },
        "the search window"));
    WindowDriver search(*found);
    // Read at once, with no wait for results, so the hits must be listed by the time the window is
    // visible.
    EXPECT_EQ(search.Find<QTreeWidget>("lvwHits").topLevelItemCount(), 2);
    Shoot(search, "store-search");
    search.Close();
}

TEST_F(DesktopStoreWindows, ASendingProfileThroughTheMailProgramOffersItsMsmtpAccounts)
{
    // "board : club" takes over club's settings and changes the sender. The defaults section is
    // not an account and must not appear in the box.
    WriteFile(".msmtprc", "defaults\ntls on\nauth on\n"
                          "account club\nhost smtp.example.org\nport 587\nuser club\nfrom club@example.org\n"
                          "account board : club\nfrom board@example.org\n");
    // msmtp wants its user configuration readable and writable by the owner alone.
    QFile::setPermissions(Path(".msmtprc"), QFile::ReadOwner | QFile::WriteOwner);
    InOptions(OptionsPageIndex::Sending, [&](WindowDriver& options) {
        const ExpectedDialog profile([&](WindowDriver& box) {
            auto& editor = dynamic_cast<TdlgSendingProfileEdit&>(box.Window());
            editor.SetActivePage(TdlgSendingProfileEdit::kSendMethod);
            // Choosing the mail program here is what makes the account group show on the details
            // page, so the pages are visited in this order.
            box.Click("rbOutlook");
            Shoot(box, "store-profile-method");
            editor.SetActivePage(TdlgSendingProfileEdit::kDetails);
            EXPECT_TRUE(box.Find<QWidget>("grpOutlookAccount").isVisible());
            // The default entry comes first, then the accounts in the order of the file.
            EXPECT_EQ(ComboTexts(box.Find<QComboBox>("cmbOutlookAccount")),
                      QStringList({"< Default Outlook Account >", "club", "board"}));
            EXPECT_EQ(SharedAccessKeys(box.Window()), QStringList());
            Shoot(box, "store-profile-details");
            box.Cancel();
        });
        options.Click("btnAdminSendingProfile");
        EXPECT_EQ(profile.Handled(), 1);
    });
}

TEST_F(DesktopStoreWindows, AnAccountAddedInOptionsChecksAFolderOfTheStore)
{
    InOptions(OptionsPageIndex::EmailProcessing, [&](WindowDriver& options) {
        const ExpectedDialog account([&](WindowDriver& box) {
            // The kind of account is chosen before Next, because the page with btnSelectFolder
            // belongs to this kind.
            box.Click("rdbremOLEorMAPI");
            EXPECT_EQ(box.Find<QRadioButton>("rdbremOLEorMAPI").text(), "From Microsoft Outlook");
            box.Click("btnNext");
            const ExpectedDialog picker([&](WindowDriver& tree) {
                auto& dialog = dynamic_cast<TdlgGetOLFolder&>(tree.Window());
                tree.WaitFor([&] { return dialog.Filled(); }, "the store's folders");
                auto& view = tree.Find<QTreeWidget>("trvOutlookFolders");
                QTreeWidgetItem* lists = ChildNamed(view.topLevelItem(0), "Lists");
                ASSERT_NE(lists, nullptr);
                lists->setExpanded(true);
                view.setCurrentItem(ChildNamed(lists, "Club Committee"));
                tree.Click("btnOK");
            });
            box.Click("btnSelectFolder");
            EXPECT_EQ(SharedAccessKeys(box.Window()), QStringList());
            Shoot(box, "store-retrieval-account-folder");
            box.Click("btnNext");
            box.Click("rdbOLMarkRead");
            EXPECT_EQ(SharedAccessKeys(box.Window()), QStringList());
            Shoot(box, "store-retrieval-account-processing");
            box.Click("btnFinish");
        });
        options.Click("btnAddAccount");
        EXPECT_EQ(account.Handled(), 1);
        // Read inside the Options script, after the wizard has finished and before InOptions()
        // cancels the dialog around it.
        auto& accounts = options.Find<QListWidget>("cbxRetrievalAccounts");
        ASSERT_EQ(accounts.count(), 1);
        EXPECT_EQ(accounts.item(0)->text(), "Outlook Folder: Lists/Club Committee");
    });
}
