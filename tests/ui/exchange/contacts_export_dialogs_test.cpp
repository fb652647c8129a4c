#include "exchange/contacts_export.h"
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/contact_folder.h"
#include "members/membership.h"
#include "platform/program_state.h"
#include "tests/members/group_fixture.h"
#include "tests/support/scripted_program_store.h"
#include "tests/ui/support/window_driver.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/icons.h"
#include "ui/exchange/contacts_export_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>

namespace {

class ContactsExportDialogsTest : public GroupListTest {
protected:
    /// The program's desktop store, as the program builds it at start.
    ScriptedMailHost& mailHost = UseScriptedProgramStore();

    ContactsExportDialogsTest()
    {
        SetUpIconTheme(QApplication::palette());
        settings.MailStoreRoot = Path("Mail");
        settings.MailStoreContacts = Path("contacts");
        for (const char* sub : {"cur", "new", "tmp"})
            QDir().mkpath(Path("Mail/") + sub);
        QDir().mkpath(Path("contacts"));
    }

    QString Screenshot(const QString& name) const
    {
        const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        return (folder.isEmpty() ? Path() : folder + '/') + name;
    }

    int Member(const QString& email, int group)
    {
        const int id = AddMember(email);
        if (group > 0)
            AddUserToGroup(id, group);
        return id;
    }

    static TVtjvTreeNode* Node(TVtjvCheckTreeView& tree, const QString& name)
    {
        for (TVtjvTreeNode* node : tree.Nodes())
            if (node->Text() == name)
                return node;
        ADD_FAILURE() << "no group node " << name.toStdString();
        return nullptr;
    }

    QStringList ListNames() const
    {
        QStringList names;
        for (const ContactFolderItem& item : ContactFolder(settings.MailStoreContacts).Items())
            if (const auto* list = std::get_if<DistributionListItem>(&item))
                names.append(list->DLName());
        names.sort();
        return names;
    }

    TOutlookSettings& settings = Instance<TOutlookSettings>();
};

TEST_F(ContactsExportDialogsTest, TheCheckedGroupsOrElseTheSelectedOneBecomeLists)
{
    const int club = NewGroup("Club");
    const int board = NewGroup("Board");
    NewGroup("Empty");
    Member("ann@example.org", club);
    Member("bob@example.net", board);

    ExpectedDialog script([this](WindowDriver& dialog) {
        EXPECT_EQ(dialog.Window().windowTitle(), "Export Groups to Outlook");
        EXPECT_EQ(dialog.Find<QComboBox>("cmbOutlookContactsFolder").currentText(), kContactsFolderName);
        auto& tree = dialog.Find<TVtjvCheckTreeView>("trvGroups");
        EXPECT_EQ(tree.Nodes().size(), 3);
        tree.CheckNode(Node(tree, "Club"), true);
        tree.CheckNode(Node(tree, "Board"), true);
        EXPECT_TRUE(dialog.SaveScreenshot(Screenshot("export-groups-to-contacts.png")));
        dialog.Click("btnOK");
    });
    ShowOutlookDistExport();
    EXPECT_EQ(script.Handled(), 1);
    EXPECT_EQ(ListNames(), (QStringList{"Board", "Club"}));
    EXPECT_EQ(settings.OutlookExportFolder, OutlookFolderToString(InitOutlookFolder(kContactsFolderName)));

    // Nothing checked: the selected group alone, here an empty one, which is not exported.
    TdlgOutlookDistExport dialog;
    dialog.trvGroups->SelectNode(Node(*dialog.trvGroups, "Empty"), false);
    EXPECT_EQ(dialog.ChosenGroups(), QStringList{"Empty"});
    dialog.trvGroups->ClearSelectionList();
    EXPECT_TRUE(dialog.ChosenGroups().isEmpty());
}

TEST_F(ContactsExportDialogsTest, TheMemberWindowAddsTheCurrentMember)
{
    const int ann = Member("ann@example.org", 0);
    Member("bob@example.net", 0);
    ASSERT_TRUE(dm.tblMain.FindId(ann));
    ExpectedDialog script([this](WindowDriver& dialog) {
        EXPECT_EQ(dialog.Window().windowTitle(), "Add Member to Outlook Contacts");
        EXPECT_TRUE(dialog.Find<QCheckBox>("chkWatchForDupes").isChecked());
        EXPECT_FALSE(dialog.Find<QCheckBox>("chkAddGroupsAsCats").isChecked());
        EXPECT_EQ(dialog.Find<QLabel>("lblHeading").text(), "Add selected members to Outlook Contacts");
        EXPECT_TRUE(dialog.SaveScreenshot(Screenshot("add-members-to-contacts.png")));
        dialog.Click("btnOK");
    });
    ShowOutlookContactsExport(true);
    EXPECT_EQ(script.Handled(), 1);
    const ContactFolder folder(settings.MailStoreContacts);
    EXPECT_EQ(folder.Count(), 1);
    EXPECT_TRUE(folder.FindByEmail1Address("ann@example.org"));
}

}  // namespace
