/*
 * Checks how the remote administration dialog turns stored entries into a list and back. An entry
 * is an address, optionally followed by a tilde and a group ID, and the dialog shows the group by
 * name. The tests change the shared TRemoteAdminCommands instance, open the modal dialog with a
 * script that works its controls, and then inspect the same instance. The fixture's two groups
 * supply the IDs and names on which the entries depend.
 */
#include "foundation/settings/database_settings.h"
#include "foundation/settings/request_settings.h"
#include "members/group_editing.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"
#include "tests/ui/support/window_driver.h"
#include "ui/controls/group_picker.h"
#include "ui/options/remote_admin_dialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>

namespace {

class RemoteAdminDialogTest : public ListTest {
protected:
    TRemoteAdminCommands& settings = Instance<TRemoteAdminCommands>();
    int york = 0;
    int leeds = 0;

    // The groups must exist before a test builds entries, because the entries carry their IDs.
    // Leeds is made the default group so that a test can tell an offered default from the first
    // group created.
    RemoteAdminDialogTest()
    {
        // The group checks look the groups up as the program does.
        UseListHosts();
        york = CreateGroup({.Name = "York"});
        leeds = CreateGroup({.Name = "Leeds"});
        Instance<TDatabaseSettings>().DefaultGroup = "Leeds";
    }

    QString Screenshot(const QString& name) const
    {
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + '/' + name;
    }

    // The cast is to a reference, so a different dialog on screen throws std::bad_cast instead of
    // giving a null pointer.
    static TdlgRemoteAdmin& Dialog(WindowDriver& box) { return dynamic_cast<TdlgRemoteAdmin&>(box.Window()); }
};

// Without a tilde the entry holds for all groups. An ID that no group has, such as 9999, and one
// that is not a number, such as x, both read as unknown.
TEST_F(RemoteAdminDialogTest, EntriesShowTheirGroupsByName)
{
    for (const auto& [entry, shown] : {std::pair<QString, QString>{"boss@example.org", "All Groups"},
                                       {"*@example.net~" + QString::number(york), "York"},
                                       {"old@example.org~9999", "Unknown Group"},
                                       {"odd@example.org~x", "Unknown Group"}})
        EXPECT_EQ(RemoteAdminEntryGroupText(entry), shown) << entry.toStdString();
}

TEST_F(RemoteAdminDialogTest, TheSettingsMakeTheRoundTripThroughTheirFile)
{
    const QString folder = Path("settings/");
    WriteFile(folder + TRemoteAdminCommands::kAddressesFile,
              "boss@example.org\n*@example.net~" + QByteArray::number(york) + "\nold@example.org~9999\n");
    // The other settings are assigned after loading, so the dialog opens with three addresses, the
    // feature on and a password set.
    settings.LoadAuthorizedAddresses(folder);
    settings.AllowRemoteAdminCommands = true;
    settings.RemoteAdminCommandsPassword = "letmein";

    const ExpectedDialog dialog([&](WindowDriver& box) {
        TdlgRemoteAdmin& dialog = Dialog(box);
        EXPECT_EQ(dialog.lbxRACAddresses->count(), 3);
        EXPECT_EQ(dialog.lbxRACAddresses->item(1)->text(), "*@example.net");
        EXPECT_EQ(dialog.edtRACPassword->echoMode(), QLineEdit::Password) << "the password is never shown";
        EXPECT_TRUE(dialog.chkRACPassword->isChecked());
        EXPECT_FALSE(dialog.chkRACGroup->isChecked());
        EXPECT_FALSE(dialog.cmbRACGroup->isEnabled());
        EXPECT_TRUE(box.SaveScreenshot(Screenshot("remote_admin.png")));

        // The entry of a group that has gone is offered for all groups.
        dialog.lbxRACAddresses->setCurrentRow(2);
        {
            // The inner block ends this registration before the next button opens a prompt of its
            // own.
            const ExpectedDialog edit([](WindowDriver& prompt) {
                EXPECT_EQ(prompt.Window().windowTitle(), "Specify Remote Admin Command Address");
                EXPECT_EQ(prompt.Find<QLineEdit>("edtAddress").text(), "old@example.org");
                EXPECT_EQ(prompt.Find<TVtjvCheckTreeViewComboBox>("cmbGroup").Text().toUpper(), "ALL GROUPS");
                prompt.Accept();
            });
            box.Click("btnEdit");
        }
        // Another address for two groups.
        {
            const ExpectedDialog add([this](WindowDriver& prompt) {
                prompt.Accept();  // no address
                prompt.Type("edtAddress", "new@example.org");
                // One address with two groups chosen becomes two entries, one for each group ID.
                prompt.Find<TVtjvCheckTreeViewComboBox>("cmbGroup").SetTextSilently("York, Leeds");
                EXPECT_TRUE(prompt.SaveScreenshot(Screenshot("remote_admin_address.png")));
                prompt.Accept();
            });
            box.Click("btnAdd");
        }
        dialog.lbxRACAddresses->setCurrentRow(0);
        box.Click("btnRemove");

        // Typing a copy address ticks its box by itself, so the script does not tick it.
        box.Type("edtRACCcAddress", "copies@example.org");
        EXPECT_TRUE(dialog.chkRACCcAddress->isChecked());
        // The box decides, not the field: cleared, it saves an empty password although "letmein"
        // is still in the edit.
        box.Tick("chkRACPassword", false);  // the edit still holds the password
        box.Tick("chkRACGroup");
        box.Accept();
    });
    prompts.Expect("You have not specified an e-mail address.");
    EXPECT_TRUE(ShowRemoteAdminSettings(nullptr));

    // The first address was removed, the edited one keeps its place but loses ~9999 since it was
    // accepted for all groups, and the additions come last.
    const QStringList expected{"*@example.net~" + QString::number(york), "old@example.org",
                               "new@example.org~" + QString::number(york), "new@example.org~" + QString::number(leeds)};
    EXPECT_EQ(settings.AuthorizedAddresses, expected);
    EXPECT_TRUE(settings.AllowRemoteAdminCommands);
    EXPECT_EQ(settings.RemoteAdminCommandsPassword, "") << "the box was cleared";
    EXPECT_EQ(settings.RemoteAdminCommandsCcAddress, "copies@example.org");
    EXPECT_EQ(settings.RemoteAdminCommandsAdminGroup, "Leeds") << "the default group is offered";

    ASSERT_TRUE(settings.SaveAuthorizedAddresses(folder));
    // Reading into a separate object proves that the entries came from the file and not from
    // memory.
    TRemoteAdminCommands read;
    read.LoadAuthorizedAddresses(folder);
    EXPECT_EQ(read.AuthorizedAddresses, expected);
}

// The feature is ticked and accepted, yet it is saved as off because no address is listed. The
// password is still stored, so the two are saved independently. The second dialog is cancelled,
// and its password must not replace the first.
TEST_F(RemoteAdminDialogTest, AnEmptyListSwitchesTheFeatureOffAndCancelChangesNothing)
{
    settings.AllowRemoteAdminCommands = false;
    const ExpectedDialog dialog([](WindowDriver& box) {
        TdlgRemoteAdmin& dialog = Dialog(box);
        EXPECT_FALSE(dialog.btnAdd->isEnabled());
        box.Tick("chkRemoteAdminCommands");
        EXPECT_TRUE(dialog.btnAdd->isEnabled());
        box.Type("edtRACPassword", "two words");
        // This takes the one queued prompt. The dialog stays open, so the corrected password can
        // be accepted next.
        box.Accept();  // refused
        box.Type("edtRACPassword", "secret");
        box.Accept();
    });
    prompts.Expect("Spaces cannot be used in Remote Admin Command passwords");
    EXPECT_TRUE(ShowRemoteAdminSettings(nullptr));
    EXPECT_FALSE(settings.AllowRemoteAdminCommands);
    EXPECT_EQ(settings.RemoteAdminCommandsPassword, "secret");

    const ExpectedDialog cancelled([](WindowDriver& box) {
        box.Tick("chkRemoteAdminCommands");
        box.Type("edtRACPassword", "other");
        box.Cancel();
    });
    EXPECT_FALSE(ShowRemoteAdminSettings(nullptr));
    EXPECT_EQ(settings.RemoteAdminCommandsPassword, "secret");
}

}  // namespace
