#include "app/main_window_services.h"
#include "app/program_settings.h"
#include "database/database_info.h"
#include "foundation/settings/database_settings.h"
#include "foundation/smtp_address.h"
#include "tests/exchange/import_fixture.h"
#include "tests/ui/support/window_driver.h"
#include "ui/controls/group_picker.h"
#include "ui/incoming/emails_add_frame.h"
#include "ui/incoming/process_addresses_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

class AddAddresses : public ImportTest {
protected:
    AddAddresses() { SetDatabasePath(gDatabaseProperties(), ListFolder()); }

    static void Shoot(const WindowDriver& window, const QString& name)
    {
        const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        if (!folder.isEmpty())
            window.SaveScreenshot(folder + '/' + name);
    }
};

TEST_F(AddAddresses, TheCountSentenceFollowsTheLines)
{
    TfraEmailsAdd frame;
    WindowDriver window(frame);
    EXPECT_EQ(frame.Label1->text(), "How should these addresses be processed?");
    EXPECT_TRUE(frame.pnlEmpty->isVisible());
    Shoot(window, "add-addresses-empty.png");
    frame.AppendAddresses({"ann@example.org"});
    EXPECT_EQ(frame.Label1->text(), "How should this address be processed?");
    EXPECT_FALSE(frame.pnlEmpty->isVisible());
    QStringList many;
    for (int i = 0; i < 1500; ++i)
        many << QStringLiteral("member%1@example.org").arg(i);
    frame.AppendAddresses(many);
    EXPECT_EQ(frame.Label1->text(), "How should these 1,501 addresses be processed?");
    EXPECT_EQ(frame.memAddresses->document()->blockCount(), 1501);
}

TEST_F(AddAddresses, OkAddsTheLinesToTheGroupAndAnEmptyListNeverReachesTheImport)
{
    NewGroup("Club");
    TdlgProcessAddresses dialog(
        {.Caption = "Add/Remove Addresses", .Message = "Specify the e-mail addresses to process (one per line):"});
    WindowDriver window(dialog);
    EXPECT_EQ(dialog.windowTitle(), "Add/Remove Addresses");
    prompts.Expect("You have not specified any addresses.");
    window.Click("btnOK");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(MemberCount(), 0);

    dialog.Frame->AppendAddresses({"Ann Lee <ann@example.org>", "bob@example.org", "carla.diaz@example.org"});
    dialog.Frame->cmbGroup->SetText("Club");
    Shoot(window, "add-addresses.png");
    window.Click("btnOK");

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(MemberCount(), 3);
    EXPECT_EQ(
        Memberships("ann@example.org", static_cast<int>(Count(R"(SELECT "Index" FROM qvn_grps WHERE "Group"='Club')"))),
        1);
    EXPECT_TRUE(dialog.Frame->memAddresses->toPlainText().isEmpty());
    EXPECT_EQ(Instance<MainWindowChoices>().LastAddGroup, "Club");
    EXPECT_EQ(Instance<TProgramSettings>().DefaultActionInProcessAddresses, 0);
}

TEST_F(AddAddresses, TheRemovalStartsFromAllGroupsAndIsRemembered)
{
    Subscribe({"ann@example.org", "bob@example.org"});
    StartAfresh();
    TdlgProcessAddresses dialog({.Addresses = {"ann@example.org"}});
    WindowDriver window(dialog);
    window.Pick("cmbAction", "Remove from mailing list");
    EXPECT_EQ(dialog.Frame->cmbGroup->Text(), "ALL GROUPS");
    EXPECT_TRUE(dialog.Frame->cmbGroup->isVisible());
    window.Pick("cmbAction", "Process as undeliverable recipient");
    EXPECT_FALSE(dialog.Frame->cmbGroup->isVisible());
    EXPECT_TRUE(dialog.Frame->cmbBounceType->isVisible());
    window.Pick("cmbAction", "Remove from mailing list");
    dialog.Frame->cmbGroup->SetText("News");
    window.Click("btnOK");

    EXPECT_EQ(Memberships("ann@example.org", news), 0);
    EXPECT_EQ(Memberships("bob@example.org", news), 1);
    EXPECT_EQ(Instance<MainWindowChoices>().LastRemoveGroups, "News");
    EXPECT_EQ(Instance<TProgramSettings>().DefaultActionInProcessAddresses, 1);
    // The next dialog starts with the stored action; an undeliverable address that is to go is removed at once.
    TdlgProcessAddresses next({.Addresses = {"bob@example.org"}});
    WindowDriver nextWindow(next);
    EXPECT_EQ(next.Frame->cmbAction->currentIndex(), 1);
    nextWindow.Pick("cmbAction", "Process as undeliverable recipient");
    nextWindow.Pick("cmbBounceType", "Remove from mailing list");
    nextWindow.Click("btnOK");
    EXPECT_EQ(next.result(), QDialog::Accepted);
    EXPECT_EQ(Memberships("bob@example.org", news), 0);
}

TEST_F(AddAddresses, CategoriesPutEachAddressIntoItsOwnGroups)
{
    Instance<TDatabaseSettings>().DefaultGroup = "News";
    TdlgProcessAddresses dialog({.Addresses = {"Ann Lee <ann@example.org>", "bob@example.org"},
                                 .LookupAddresses = {"ANN@EXAMPLE.ORG", "BOB@EXAMPLE.ORG"},
                                 .Records = {MakeQVNAddress({.FirstName = "Ann", .City = "Lyon"}).GetTabText(),
                                             MakeQVNAddress({.FirstName = "Bob"}).GetTabText()},
                                 .Groups = {"Walkers", ""}});
    WindowDriver window(dialog);
    TVtjvCheckTreeViewComboBox& picker = *dialog.Frame->cmbGroup;
    EXPECT_EQ(picker.Text(), kOutlookCategories);
    EXPECT_EQ(picker.Tree()->topLevelItem(0)->text(0), kOutlookCategories);
    // Chosen with other groups, the categories entry stands alone.
    picker.SetText("News,Outlook Categories");
    EXPECT_EQ(picker.Text(), kOutlookCategories);
    Shoot(window, "add-addresses-categories.png");
    window.Click("btnOK");

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const int walkers = static_cast<int>(Count(R"(SELECT "Index" FROM qvn_grps WHERE "Group"='Walkers')"));
    EXPECT_GT(walkers, 0);
    EXPECT_EQ(Memberships("ann@example.org", walkers), 1);
    EXPECT_EQ(Memberships("bob@example.org", news), 1);
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT City FROM qvn_main WHERE Email = 'ann@example.org'").AsString(), "Lyon");
}

}  // namespace
