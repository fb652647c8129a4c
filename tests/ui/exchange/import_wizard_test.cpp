/*
 * Drives the import wizard through its pages with a real import session, and then the dialog that
 * picks a file or folder to scan. The session holds the source and is lent to the wizard, so it is
 * declared first and outlives it. The kind of source sets the route: a file with several columns
 * passes through the mapping page and makes three steps, while a plain list leaves that page out
 * and makes two. Widgets are found by their object names, so renaming one in the dialogs breaks
 * these tests. Messages and file choices are queued before the click that causes them.
 */
#include "members/group_editing.h"
#include "sending/sending_services.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"
#include "tests/support/sending_member_host.h"
#include "tests/support/test_exchange_host.h"
#include "tests/ui/support/window_driver.h"
#include "ui/exchange/import_wizard.h"
#include "ui/exchange/scan_folder_dialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

namespace {

class ImportWizardTest : public ListTest {
protected:
    ImportWizardTest()
    {
        UseListHosts();
        ConnectSendingServices();
        UseSendingMemberHost();
        // The group box on the last page needs an entry to offer; the plain list test expects to
        // find this one there.
        CreateGroup({.Name = "News"});
    }

    /// The destination that the grid shows in a row.
    static QString Destination(const QTableWidget& grid, int row)
    {
        // The destination sits in the last column, whose index depends on the header: 2 when the
        // grid has three columns, 1 when it has two. It is a widget with a label inside and not a
        // table item. A missing cell or label gives an empty string, so the comparison fails where
        // a null pointer would crash.
        const QWidget* cell = grid.cellWidget(row, grid.columnCount() - 1);
        const QLabel* label = cell ? cell->findChild<QLabel*>() : nullptr;
        return label ? label->text() : QString();
    }

    /// Where screenshots go when a developer asks for them.
    QString Screenshot(const QString& name) const
    {
        const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        return (folder.isEmpty() ? Path() : folder + '/') + name;
    }
};

}  // namespace

TEST_F(ImportWizardTest, ACommaFileIsMappedByItsHeaderAndTheGroupPageFollows)
{
    ImportSession session{TestExchangeHost::Use()};
    session.SetFileName(WriteFile("members.csv", "Email,Name,Town\r\nann@example.com,Ann Lee,Leeds\r\n"), true);
    ImportWizard wizard(session);
    WindowDriver window(wizard);
    EXPECT_EQ(wizard.windowTitle(), "Import Contacts (Step 1 of 3)");
    EXPECT_TRUE(window.Find<QRadioButton>("rdbMultipleColumns_").isChecked());
    EXPECT_FALSE(window.Find<QWidget>("cmbTableName").isVisible());
    SaveScreenshot(wizard, Screenshot("import-file.png"));

    window.Click("btnNext");
    EXPECT_EQ(wizard.windowTitle(), "Import Contacts (Step 2 of 3)");
    auto& grid = window.Find<QTableWidget>("grdFieldMap");
    // One row for each column of the file. The checks stop the test here if the size is wrong,
    // since item() returns null for a cell that does not exist.
    ASSERT_EQ(grid.rowCount(), 3);
    ASSERT_EQ(grid.columnCount(), 3);
    // Row 1 is the Name column, and the grid shows the value of the first record beside it.
    EXPECT_EQ(grid.item(1, 1)->text(), "Ann Lee");
    EXPECT_EQ(Destination(grid, 0), "E-mail");
    EXPECT_EQ(Destination(grid, 1), "Full Name");
    // Town is not recognised as the name of a member field, so it is left out until the user maps
    // it.
    EXPECT_EQ(Destination(grid, 2), "Ignore this Field");
    EXPECT_EQ(window.Find<QLabel>("lblDelimitEg").text(), "(e.g. john@example.com,My_Group)");
    SaveScreenshot(wizard, Screenshot("import-mapping.png"));

    // Without a header there are no column names to show, and the grid falls from three columns to
    // two. The reference taken above is used throughout, so the page has to rebuild the same grid
    // and not replace it.
    window.Tick("chkHeaderRow", false);
    EXPECT_EQ(grid.columnCount(), 2);
    EXPECT_EQ(grid.horizontalHeaderItem(0)->text(), "Import Field");
    window.Tick("chkHeaderRow", true);
    ASSERT_EQ(grid.columnCount(), 3);

    window.Click("btnNext");
    EXPECT_EQ(wizard.windowTitle(), "Import Contacts (Step 3 of 3)");
    EXPECT_TRUE(window.Find<QWidget>("cmbGroup").isEnabled()) << "no column names the group";
    SaveScreenshot(wizard, Screenshot("import-options.png"));
    EXPECT_TRUE(wizard.button(QWizard::FinishButton)->isVisible());
    window.Cancel();
}

TEST_F(ImportWizardTest, APlainListSkipsTheMappingPage)
{
    ImportSession session{TestExchangeHost::Use()};
    // Lines with a single value and no header, which make the wizard choose the single column
    // option by itself and leave nothing to map.
    session.SetFileName(WriteFile("list.txt", "ann@example.com\r\nbob@example.org\r\n"), true);
    ImportWizard wizard(session);
    WindowDriver window(wizard);
    EXPECT_EQ(wizard.windowTitle(), "Import Contacts (Step 1 of 2)");
    EXPECT_TRUE(window.Find<QRadioButton>("rdbSingleColumn_").isChecked());
    window.Click("btnNext");
    EXPECT_EQ(wizard.windowTitle(), "Import Contacts (Step 2 of 2)");
    EXPECT_EQ(window.Find<QComboBox>("cmbGroup").currentText(), "News");
    prompts.Expect("2 members have been added to your mailing list.");
    window.Click("btnFinish");
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    // Counts the stored rows as well, so the message and the database have to agree on two
    // members.
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT COUNT(*) FROM qvn_main").AsInteger(), 2);
}

TEST_F(ImportWizardTest, BrowseAndTheDataSourceButtonSetTheSourceUp)
{
    // The session starts without a file, so whatever the page shows later comes from the two
    // buttons.
    ImportSession session{TestExchangeHost::Use()};
    ImportWizard wizard(session);
    WindowDriver window(wizard);
    // WriteFile creates the file while the choice is being queued, and its result is the path that
    // the prompt hands back.
    prompts.ExpectChoice("Select an Import File", WriteFile("members.csv", "Email,Name\r\nann@example.com,Ann\r\n"));
    window.Click("btnbrowse");
    EXPECT_EQ(window.Find<QLineEdit>("edtFilename_").text(), Path("members.csv"));
    EXPECT_TRUE(session.Loaded());
    EXPECT_FALSE(window.Find<QWidget>("cmbTableName").isVisible());
    EXPECT_EQ(wizard.windowTitle(), "Import Contacts (Step 1 of 3)");

    {
        // The click on the button returns only after the inner dialog has closed, so its handler
        // must be in place beforehand.
        const ExpectedDialog dialog([](WindowDriver& box) {
            box.Type("edtConnectionString", "DSN=nowhere");
            box.Click("btnOK");
        });
        window.Click("btnDataSource");
    }
    // The loaded comma file has to give way completely: the session changes its mode, and the
    // label, the file box, the table box and the header box follow.
    EXPECT_TRUE(session.DataSourceMode());
    EXPECT_TRUE(session.UsesImportEngine());
    EXPECT_EQ(window.Find<QLineEdit>("edtFilename_").text(), "DSN=nowhere");
    EXPECT_EQ(window.Find<QLabel>("lblFilename_").text(), "Data Sou&rce:");
    EXPECT_EQ(window.Find<QLabel>("lblTableName").text(), "&Table Name:");
    EXPECT_TRUE(window.Find<QWidget>("cmbTableName").isVisible());
    EXPECT_FALSE(window.Find<QWidget>("chkHeaderRow").isEnabled()) << "a database names its columns";
    SaveScreenshot(wizard, Screenshot("import-file-data-source.png"));
    // The source offers no table, and the message says why.
    prompts.Expect("Your import file is invalid.\r\n\r\nThe data source cannot be opened: ");
    window.Click("btnNext");
    EXPECT_EQ(wizard.windowTitle(), "Import Contacts (Step 1 of 3)") << "no table, no next page";
    window.Cancel();
}

TEST_F(ImportWizardTest, TheMappingShowsTheColumnsOfABackupWhereTheScreenAllows)
{
    QStringList columns;
    for (int column = 1; column <= 23; ++column)
        columns << QString("Column %1").arg(column);
    ImportSession session{TestExchangeHost::Use()};
    // Email takes the place of Column 1, and mid(1) adds the other 22 names, which makes 23
    // columns. The record has a single value, so the mapping must take its rows from the header
    // and not from the record.
    session.SetFileName(
        WriteFile("backup.csv", "Email," + columns.mid(1).join(',').toUtf8() + "\r\nann@example.com\r\n"), true);
    ImportWizard wizard(session);
    WindowDriver window(wizard);
    // The file page needs little height; the user has put it at the foot of the screen.
    const QRect screen = wizard.screen()->availableGeometry();
    // Kept for comparison with the height on the mapping page.
    const int fileHeight = wizard.height();
    // The limit is the larger of the size hint and the width of 41 letters M, so it grows with the
    // font of the machine.
    EXPECT_LE(fileHeight, std::max(wizard.sizeHint().height(), wizard.fontMetrics().horizontalAdvance('M') * 41));
    // QRect::bottom() is the top plus the height less one, hence the added 1. On a screen whose
    // last pixel row is 799, a frame 500 high goes to 300 and ends at 799.
    wizard.move(wizard.frameGeometry().left(), screen.bottom() + 1 - wizard.frameGeometry().height());
    // A window system may carry out a move later, so the test waits until the frame has arrived.
    // Growing from any other place would not show that the wizard moves upwards.
    ASSERT_TRUE(window.WaitFor([&] { return wizard.frameGeometry().bottom() == screen.bottom(); }, "the move"));
    SaveScreenshot(wizard, Screenshot("import-file-backup.png"));

    window.Click("btnNext");
    auto& grid = window.Find<QTableWidget>("grdFieldMap");
    ASSERT_EQ(grid.rowCount(), 23);
    // Grown upwards, and no further than the screen: the mapping scrolls to its last row within it.
    EXPECT_GT(wizard.height(), fileHeight);
    EXPECT_TRUE(screen.contains(wizard.frameGeometry()))
        << wizard.frameGeometry().top() << " " << wizard.frameGeometry().bottom() << " in " << screen.bottom();
    // The test's screen is 800 pixels high: nine tenths of it.
    const int lastShown = grid.rowAt(grid.viewport()->height() - 1);
    // rowAt() gives -1 when no row lies at the bottom edge, which means that the rows end above it
    // and all are visible. Otherwise the row there must be at least index 18, the nineteenth of
    // 23.
    EXPECT_TRUE(lastShown < 0 || lastShown >= 18) << lastShown;
    grid.scrollToBottom();
    const QRect lastRow = grid.visualRect(grid.model()->index(grid.rowCount() - 1, 0));
    // The first check places the row within the grid's viewport, the second within the screen, for
    // a viewport could itself hang over the edge.
    EXPECT_TRUE(grid.viewport()->rect().contains(lastRow.center()));
    EXPECT_TRUE(screen.contains(QRect(grid.viewport()->mapToGlobal(lastRow.topLeft()), lastRow.size())));
    SaveScreenshot(wizard, Screenshot("import-mapping-backup.png"));
    window.Cancel();
}

TEST_F(ImportWizardTest, TheScanDialogWantsAFileOrAFolderThatExists)
{
    ScanFolderDialog dialog;
    WindowDriver window(dialog);
    EXPECT_TRUE(window.Find<QRadioButton>("rdbFilename").isChecked());
    SaveScreenshot(dialog, Screenshot("scan-folder.png"));

    // The file is never written, so Next must refuse it and keep the dialog open for a correction.
    window.Type("edtfilename", Path("missing.txt"));
    prompts.Expect("You have not specified a valid file.");
    window.Click("btnNext");
    EXPECT_TRUE(dialog.isVisible());

    window.Type("edtFolder", Path());
    EXPECT_TRUE(window.Find<QRadioButton>("rdbFolder").isChecked()) << "typing a folder chooses the folder";
    window.Pick("cmbFilter", "HTML Files (*.htm,*.html)");
    window.Click("btnNext");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // A second dialog object while the first still exists: folder, filter and option can reach it
    // only through something kept outside the dialog.
    ScanFolderDialog again;
    WindowDriver second(again);
    EXPECT_TRUE(second.Find<QRadioButton>("rdbFolder").isChecked()) << "the choice is remembered";
    // Index 1 is the second entry of the filter list, the HTML one picked above.
    EXPECT_EQ(again.FilterIndex(), 1);
    EXPECT_EQ(again.Folder(), Path());
    second.Cancel();
}
