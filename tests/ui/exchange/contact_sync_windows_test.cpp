#include "database/database_info.h"
#include "exchange/contact_sync.h"
#include "foundation/settings/mail_program_settings.h"
#include "platform/command_line.h"
#include "requests/subscribe.h"
#include "tests/requests/request_fixture.h"
#include "tests/support/test_mail_program.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/grid_helpers.h"
#include "ui/controls/group_picker.h"
#include "ui/controls/icons.h"
#include "ui/exchange/contact_sync_confirm_dialog.h"
#include "ui/exchange/contact_sync_wizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

class ContactSyncWindowTest : public RequestTest {
protected:
    TestMailProgram mail;

    ContactSyncWindowTest()
    {
        SetUpIconTheme(QApplication::palette());
        SetDatabasePath(gDatabaseProperties(), ListFolder());
        TOutlookSettings& outlook = Instance<TOutlookSettings>();
        outlook.MailStoreRoot = Path("Mail");
        outlook.MailStoreContacts = Path("Contacts");
        for (const char* sub : {"cur", "new", "tmp"})
            QDir().mkpath(Path("Mail/") + sub);
        QDir().mkpath(Path("Contacts"));
        NewGroup("News");
    }

    QString Screenshot(const QString& name) const
    {
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + '/' + name;
    }
};

TEST_F(ContactSyncWindowTest, TheWizardPassesOverTheRulesUnlessBothSidesAreKeptInStep)
{
    TdlgOutlookSyncWizard wizard;
    wizard.SetSettings({.SyncAction = 0, .FirstSync = false}, false);
    WindowDriver window(wizard);
    EXPECT_FALSE(window.Find<QCheckBox>("chkFirstSync").isVisible())
        << "a list of many members that had its first run hides the box";
    SaveScreenshot(wizard, Screenshot("contact-sync-wizard-1.png"));
    window.Click("btnNext");
    EXPECT_EQ(wizard.Page(), 2);
    SaveScreenshot(wizard, Screenshot("contact-sync-wizard-3.png"));
    window.Click("btnPrevious");
    EXPECT_EQ(wizard.Page(), 0);

    window.Click("rdbSynchronize");
    window.Click("btnNext");
    EXPECT_EQ(wizard.Page(), 1);
    SaveScreenshot(wizard, Screenshot("contact-sync-wizard-2.png"));
    window.Click("btnNext");
    EXPECT_EQ(wizard.Page(), 2);
    window.Click("rdbAddContactsToGroup");
    window.PressOn("cmbAddToGroup", Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(window.Find<TVtjvCheckTreeViewComboBox>("cmbAddToGroup").Text(), "News") << "Ctrl+A ticks every group";
    window.Click("btnNext");
    EXPECT_EQ(wizard.Page(), 3);
    EXPECT_EQ(wizard.windowTitle(), "Outlook Contacts Synchronization (Step 4 of 4)");
    SaveScreenshot(wizard, Screenshot("contact-sync-wizard-4.png"));

    window.Tick("chkSyncNow", false);
    prompts.Expect("Specify whether to perform this synchronization now or at an automated time");
    window.Click("btnFinish");
    EXPECT_TRUE(wizard.isVisible());
    window.Tick("chkSyncAuto");
    window.Click("btnFinish");
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_EQ(wizard.Settings().SyncAction, 2);
    EXPECT_FALSE(wizard.Settings().FirstSync) << "a hidden box reads as unticked";
}

TEST_F(ContactSyncWindowTest, AFirstExportKeepsItsBoxTickedButDisabled)
{
    TdlgOutlookSyncWizard wizard;
    wizard.SetSettings({.SyncAction = 1, .FirstSync = true}, true);
    WindowDriver window(wizard);
    const QCheckBox& box = window.Find<QCheckBox>("chkFirstSync");
    EXPECT_TRUE(box.isChecked());
    EXPECT_FALSE(box.isEnabled());
    const TOutlookSyncSettings settings = wizard.Settings();
    EXPECT_TRUE(settings.FirstSync);
    // The run still exports: the box makes only a two-way run an import.
    const SyncStatusActions actions = SyncActionsFor(settings, true, true);
    EXPECT_EQ(actions.QvnOnly, SyncActionCode::AddContact);
    EXPECT_EQ(actions.OutlookOnly, SyncActionCode::Skip);
}

TEST_F(ContactSyncWindowTest, TheReviewChangesAGroupAndLeavesTheBlockedContactsAlone)
{
    ASSERT_TRUE(ProcessSubscribe({.Address = MakeSmtpAddress("ann@example.org", "Ann Lee"),
                                  .Group = "News",
                                  .Source = RequestSource::Administrator}));
    WriteFile(Path("Contacts/bob.vcf"),
              "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:bob\r\nFN:Bob Ray\r\nEMAIL:bob@example.org\r\nEND:VCARD\r\n");
    WriteFile(Path("Contacts/eve.vcf"),
              "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:eve\r\nFN:Eve Blocked\r\nEMAIL:eve@example.org\r\nEND:VCARD\r\n");
    WriteFile(ListFolder() + "OutlookSyncBlockedEmails.txt", "eve@example.org\r\n");
    TdmOutlookSyncData data(dm.DBQV, mail.Program);
    ASSERT_TRUE(data.GetOutlookContacts({}, false));
    const SyncStatusActions actions{.QvnOnly = 2, .OutlookOnly = 1, .ChangedInQvn = 6, .ChangedInOutlook = 5};
    ASSERT_TRUE(data.CompareContacts(false, actions, true));

    TdlgOutlookSyncConfirmActions dialog(data, 2, false, actions);
    WindowDriver window(dialog);
    EXPECT_EQ(window.Find<QLabel>("lblOnlyInQVNCount").text(), "1");
    EXPECT_EQ(window.Find<QLabel>("lblOnlyInOutlookCount").text(), "1") << "the blocked contact counts nowhere";
    EXPECT_FALSE(window.Has("lblAlreadySyncedCount"));
    SaveScreenshot(dialog, Screenshot("contact-sync-review.png"));

    // Typing on the grid goes to the first address that starts with the keys.
    const auto& grid = window.Find<QTableView>("dxgSync");
    const auto focusedEmail = [&] { return grid.model()->index(grid.currentIndex().row(), 1).data().toString(); };
    ResetTypeAhead();
    window.PressOn("dxgSync", Qt::Key_B);
    EXPECT_EQ(focusedEmail(), "bob@example.org");
    window.PressOn("dxgSync", Qt::Key_X);
    EXPECT_EQ(focusedEmail(), "bob@example.org") << "a text no address starts with stays where it was";
    ResetTypeAhead();
    window.PressOn("dxgSync", Qt::Key_E);
    EXPECT_EQ(focusedEmail(), "eve@example.org");

    // The button of a row's action cell opens the row's menu below it; the rest of the cell only selects the row.
    const auto bobRow = [&] {
        for (int row = 0; row < grid.model()->rowCount(); ++row)
            if (grid.model()->index(row, 1).data() == "bob@example.org")
                return row;
        return -1;
    }();
    ASSERT_GE(bobRow, 0);
    const QRect cell = grid.visualRect(grid.model()->index(bobRow, 6));
    QStringList offered;
    QPoint menuAt;
    const auto choose = [&](const QString& text) {
        QTimer::singleShot(0, [&, text] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            menuAt = menu->pos();
            for (QAction* item : menu->actions())
                offered << item->text();
            SaveScreenshot(dialog, Screenshot("contact-sync-review-row-menu.png"));
            for (QAction* item : menu->actions())
                if (item->text() == text)
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        });
    };
    choose("Skip Contact");
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 10, cell.center().y()));
    EXPECT_TRUE(offered.isEmpty()) << "the text of the cell opens no menu";
    EXPECT_EQ(grid.currentIndex().row(), bobRow);
    choose("Skip Contact");
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 9, cell.center().y()));
    EXPECT_EQ(offered, QStringList({"Add to Quorvane", "Delete Outlook Contact", "Skip Contact"}));
    EXPECT_EQ(menuAt.y(), grid.viewport()->mapToGlobal(cell.bottomLeft()).y()) << "the menu opens below the button";
    EXPECT_EQ(grid.model()->index(bobRow, 6).data().toString(), "Skip Contact");
    EXPECT_EQ(dialog.GroupAction(SyncStatus::OnlyInContacts), SyncActionCode::AddMember)
        << "a row's choice leaves its group as it was";

    dialog.SetGroupAction(SyncStatus::OnlyInContacts, SyncActionCode::Skip);
    EXPECT_EQ(dialog.GroupAction(SyncStatus::OnlyInContacts), SyncActionCode::Skip);
    const QList<TdmOutlookSyncData::SyncRow> rows = data.SyncRows();
    for (const TdmOutlookSyncData::SyncRow& row : rows) {
        if (row.Email == "bob@example.org") {
            EXPECT_EQ(row.Action, SyncActionCode::Skip);
        } else if (row.Email == "eve@example.org") {
            EXPECT_EQ(row.Status, SyncStatus::Blocked);
            EXPECT_EQ(row.Action, SyncActionCode::Skip);
        }
    }
    EXPECT_EQ(SyncActionsOfStatus(7), QList<int>({1, 10, 0}));
    EXPECT_THROW(SyncActionsOfStatus(6), EError);
}

TEST_F(ContactSyncWindowTest, TheReviewComesBackAsItWasClosedExceptItsPlaceInSafeMode)
{
    dm.DatabaseOpen = true;  // the layouts are kept only while a list is open
    TdmOutlookSyncData data(dm.DBQV, mail.Program);
    const SyncStatusActions actions{};
    const QRect placed(140, 90, 900, 560);
    const auto header = [](TdlgOutlookSyncConfirmActions& dialog) {
        return dialog.findChild<QTableView*>("dxgSync")->horizontalHeader();
    };
    {
        TdlgOutlookSyncConfirmActions dialog(data, 0, false, actions);
        dialog.show();
        dialog.setGeometry(placed);
        header(dialog)->resizeSection(1, 321);
        header(dialog)->moveSection(header(dialog)->visualIndex(3), 1);
        dialog.close();
    }
    {
        TdlgOutlookSyncConfirmActions dialog(data, 0, false, actions);
        dialog.show();
        EXPECT_EQ(dialog.geometry(), placed);
        EXPECT_EQ(header(dialog)->sectionSize(1), 321) << "the address column keeps its width";
        EXPECT_EQ(header(dialog)->visualIndex(3), 1) << "the company column keeps its place";
        dialog.close();
    }
    SetCommandLineParameters({"/SAFEMODE"});
    {
        TdlgOutlookSyncConfirmActions dialog(data, 0, false, actions);
        dialog.show();
        EXPECT_NE(dialog.geometry(), placed) << "safe mode shows the review at its first place";
        dialog.close();
    }
    SetCommandLineParameters({});
    dm.DatabaseOpen = false;
}

}  // namespace
