/*
 * Drives the dialog that reads recipients from a file, the way a user would: a small CSV file goes
 * in, a WindowDriver ticks, picks and clicks, and the status label, the mapping file or the
 * returned lines show the outcome. The early tests build the dialog directly, while the last two
 * reach it through the providers that the blocked list and the message windows use. Modal
 * questions and dialogs have to be announced with prompts.Expect or an ExpectedDialog before the
 * step that opens them, because that step does not return until they are answered.
 */
#include "app/member_host.h"
#include "exchange/import_session.h"
#include "foundation/ini_file.h"
#include "members/blocked_list.h"
#include "platform/program_state.h"
#include "tests/support/list_test.h"
#include "tests/support/test_exchange_host.h"
#include "tests/ui/support/window_driver.h"
#include "ui/exchange/recipients_file_dialog.h"
#include "ui/members/member_windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Gives each test a fresh members.csv and a comma as the host's delimiter, so that the columns
// split the same way whatever the machine's own list separator is.
class RecipientsFileDialogTest : public ListTest {
protected:
    RecipientsFileDialogTest() { TestExchangeHost::Use().Delimiter = ","; }

    QString Screenshot(const QString& name) const
    {
        // Pictures go to the folder named in the environment, or beside the test's own files when
        // it is unset or empty. Path() is joined as it stands, so only the folder from the
        // environment gets a slash.
        const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        return (folder.isEmpty() ? Path() : folder + '/') + name;
    }

    /// Writes the file again, dated a minute later than it was. Two writes in a row can fall in the same tick of the
    /// file system's clock, so the date is set, and only after the content has left the file's buffer: a write at
    /// closing would date the file now again.
    void ChangeFile(const QString& fileName, const QByteArray& content)
    {
        QFile file(fileName);
        // The new date counts from the file's own date, not from now. A second call therefore
        // moves it a further minute on, even when the content is the same as before.
        const QDateTime before = QFileInfo(fileName).lastModified();
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(content), content.size());
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(before.addSecs(60), QFileDevice::FileModificationTime));
        file.close();
        ASSERT_EQ(QFileInfo(fileName).lastModified(), before.addSecs(60));
    }

    static QString Status(WindowDriver& window) { return window.Find<QLabel>("lblStatus").text(); }

    // Three recipients, two of them in Leeds and one in York, so a filter on Leeds gives 2 and no
    // filter gives 3. The last row alone has country code 1, which lets a test tell it from the
    // others. As a member initialiser this runs before the constructor's body.
    const QString members = WriteFile("members.csv", "Name,Email,Town,Country_Code\r\n"
                                                     "Ann Lee,ann@example.org,Leeds,44\r\n"
                                                     "Bob Hill,bob@example.org,York,44\r\n"
                                                     "Cy Young,cy@example.org,Leeds,1\r\n");
};

TEST_F(RecipientsFileDialogTest, ALoadedFileShowsItsGuessedColumnsAndOkRemembersThem)
{
    TdlgRecipientsFromFile dialog;
    dialog.SetFilename(members);
    WindowDriver window(dialog);
    EXPECT_EQ(dialog.windowTitle(), "Specify Recipient List File");
    EXPECT_EQ(Status(window), "Recipient Count: 3");
    // An entry of a column list is the column's name followed by a sample from the first row, so a
    // test has to pick by that whole text.
    EXPECT_EQ(window.Find<QComboBox>("cmbEmailColumn").currentText(), "Email  (e.g. ann@example.org)");
    EXPECT_EQ(window.Find<QComboBox>("cmbFullnameColumn").currentText(), "Name  (e.g. Ann Lee)");
    EXPECT_TRUE(window.Find<QCheckBox>("chkFullnameColumn").isChecked());
    EXPECT_FALSE(window.Find<QCheckBox>("chkFirstNameColumn").isChecked());
    EXPECT_FALSE(window.Find<QComboBox>("cmbFirstNameColumn").isEnabled()) << "a name list follows its box";
    EXPECT_FALSE(window.Find<QComboBox>("cmbFilterField").isEnabled());
    EXPECT_FALSE(window.Find<QCheckBox>("chkHasHeaderRow").isEnabled() &&
                 window.Find<QComboBox>("cmbTableName").isEnabled())
        << "a text file has no worksheets";
    EXPECT_FALSE(window.Find<QPushButton>("btnClose").isVisible());
    SaveScreenshot(dialog, Screenshot("recipients-file.png"));

    // Town is an unlikely first name, and is picked for that: the guess left this column unticked,
    // so finding Town in the mapping proves that the user's choice was saved and not the guess.
    window.Tick("chkFirstNameColumn");
    window.Pick("cmbFirstNameColumn", "Town  (e.g. Leeds)");
    window.Click("btnOK");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The mapping is opened after OK so that it reads what the dialog has just written. It holds
    // the bare column name, without the sample shown in the list.
    const IniFile mapping(MappingFileName());
    EXPECT_EQ(mapping.ReadString(kSendMappingSection, "Email_Column"), "Email");
    EXPECT_EQ(mapping.ReadString(kSendMappingSection, "FirstName_Column"), "Town");
    EXPECT_EQ(mapping.ReadString(kSendMappingSection, "FirstName_Checked"), "True");

    // SMS: the same file is searched for a phone column, and the address label says so.
    TdlgRecipientsFromFile sms;
    sms.SetRecipientType(RecipientType::Sms);
    WindowDriver smsWindow(sms);
    EXPECT_EQ(smsWindow.Find<QLabel>("lblEmailColumn").text(), "Phone Number Column:");
    smsWindow.Cancel();
}

TEST_F(RecipientsFileDialogTest, TheFilterFollowsTheLastKeystrokeAndGoesWithItsBox)
{
    TdlgRecipientsFromFile dialog;
    dialog.SetFilename(members);
    WindowDriver window(dialog);
    const auto& timer = *dialog.findChild<QTimer*>("tmrUpdateFilter");
    EXPECT_EQ(timer.interval(), 750);

    window.Tick("chkFilterEnabled");
    window.Pick("cmbFilterField", "Town");
    // Typing only starts the 750 ms delay. The count is still 3 right afterwards and falls to 2,
    // the Leeds rows, once the timer has run out.
    window.Type("edtFilterValue", "Leeds");
    EXPECT_EQ(Status(window), "Recipient Count: 3") << "nothing is filtered while the user types";
    EXPECT_TRUE(timer.isActive());
    window.WaitFor([&] { return Status(window) == "Recipient Count: 2"; }, "the filtered count");

    window.Type("edtFilterValue", "");
    // Waiting for the delay to end matters here: checked any earlier, the count would be 2 simply
    // because the timer had not fired yet.
    window.WaitFor([&] { return !timer.isActive(); }, "the delay");
    EXPECT_EQ(Status(window), "Recipient Count: 2") << "an empty value leaves the last filter in force";
    window.Tick("chkFilterEnabled", false);
    window.WaitFor([&] { return Status(window) == "Recipient Count: 3"; }, "every row again");
    window.Cancel();
}

TEST_F(RecipientsFileDialogTest, AChangedFileIsOfferedForReloadAndNoIsNotAskedAgain)
{
    TdlgRecipientsFromFile dialog;
    dialog.SetFilename(members);
    {
        WindowDriver window(dialog);
        window.Tick("chkFilterEnabled");
        window.Pick("cmbFilterField", "Town");
        window.Type("edtFilterValue", "Leeds");
        window.WaitFor([&] { return Status(window) == "Recipient Count: 2"; }, "the filtered count");
        window.Click("btnOK");
    }
    const QByteArray more = "Name,Email,Town\r\nAnn Lee,ann@example.org,Leeds\r\nDi Fox,di@example.org,Leeds\r\n"
                            "Ed Fry,ed@example.org,Leeds\r\nBob Hill,bob@example.org,York\r\n";
    ChangeFile(members, more);
    prompts.Expect("Your source file, members.csv, has changed. Do you want to reload it?", Answer::No);
    dialog.show();
    // After No the old rows stay: still the 2 from Leeds, although the file on disk now has 3.
    EXPECT_EQ(dialog.GetRecipientCount(), 2);
    dialog.hide();
    dialog.show();  // no question about the same change
    dialog.hide();

    // The content is the same as last time and only the date is newer, which is enough for the
    // question to come back after an earlier No.
    ChangeFile(members, more);
    prompts.Expect("Your source file, members.csv, has changed. Do you want to reload it?", Answer::Yes);
    // The answer has to be waiting before the driver is made, since the question comes as the
    // dialog is shown. After Yes the filter on Town is applied to the new rows: three of the four
    // are from Leeds.
    WindowDriver window(dialog);
    EXPECT_TRUE(window.Find<QCheckBox>("chkFilterEnabled").isChecked()) << "the filter is ticked again";
    window.WaitFor([&] { return Status(window) == "Recipient Count: 3"; }, "the new rows, filtered");
    window.Cancel();
}

TEST_F(RecipientsFileDialogTest, InCloseModeEveryClosingAsksAboutAnInvalidFile)
{
    TdlgRecipientsFromFile dialog;
    dialog.SetOkCancelMode(false);
    WindowDriver window(dialog);
    EXPECT_FALSE(dialog.IsOkCancelMode());
    EXPECT_FALSE(window.Find<QPushButton>("btnOK").isVisible());
    EXPECT_FALSE(window.Find<QPushButton>("btnCancel").isVisible());
    const QString question =
        "You have not specified a file to retrieve addresses from.  Are you sure you want to continue?";
    // The same question guards both ways out. No keeps the window open after a cancel, and Yes
    // lets the Close button finish with Accepted.
    prompts.Expect(question, Answer::No);
    window.Cancel();
    EXPECT_TRUE(dialog.isVisible());
    prompts.Expect(question, Answer::Yes);
    window.Click("btnClose");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(QFile::exists(MappingFileName())) << "without columns there is nothing to remember";
}

TEST_F(RecipientsFileDialogTest, AWorkbookWhoseSheetsCannotBeListedIsRefusedWithTheReason)
{
    // Plain text under a workbook's extension, so the file exists and can be read but has no
    // sheets to list.
    const QString book = WriteFile("members.xlsx", "Email\r\nann@example.org\r\n");
    TdlgRecipientsFromFile dialog;
    // The first refusal comes from SetFilename itself, before there is a window, and a second one
    // comes from OK, which leaves the dialog open.
    prompts.Expect("Your import file is invalid.\r\n\r\nThe file " + book + " is damaged or is not an Excel workbook");
    dialog.SetFilename(book);
    WindowDriver window(dialog);
    EXPECT_EQ(window.Find<QComboBox>("cmbTableName").count(), 0);
    prompts.Expect("Your import file is invalid.\r\n\r\nThe file " + book + " is damaged");
    window.Click("btnOK");
    EXPECT_TRUE(dialog.isVisible());
    window.Cancel();
}

TEST_F(RecipientsFileDialogTest, TheAddressEntryDialogsReadAStructuredFileThroughIt)
{
    // The blocked list reads the file through the program's host and the member windows, as the program connects them.
    ProvideMemberWindows();
    Provide<MemberHost, ProgramMemberHost>();
    QStringList lines;
    {
        const ExpectedDialog cancel([](WindowDriver& dialog) { dialog.Cancel(); });
        EXPECT_FALSE(LoadAddressesFromFile(members, lines, false));
    }
    const ExpectedDialog ok([](WindowDriver& dialog) {
        EXPECT_EQ(dialog.Find<QLineEdit>("edtFilename").text().section('/', -1), "members.csv");
        dialog.Click("btnOK");
    });
    EXPECT_TRUE(LoadAddressesFromFile(members, lines, false));
    // The same list went through the cancelled call too, so exactly three lines also show that
    // cancelling left nothing behind in the result.
    EXPECT_EQ(lines,
              (QStringList{"Ann Lee <ann@example.org>", "Bob Hill <bob@example.org>", "Cy Young <cy@example.org>"}));
}

TEST_F(RecipientsFileDialogTest, TheMessageWindowsGetADialogThatWalksAndEditsTheRows)
{
    ProvideRecipientsFileDialogs();
    ASSERT_TRUE(Instance<RecipientsFileDialogs>().ProvidesRecipientsFileDialog());
    // The caller owns the new dialog and works with it through the RecipientsFileSource interface
    // alone.
    const std::unique_ptr<RecipientsFileSource> file = Instance<RecipientsFileDialogs>().NewRecipientsFileDialog();
    file->OpenFile(members);
    ASSERT_TRUE(file->FileLoaded());
    EXPECT_EQ(file->ColumnNames(), (QStringList{"Name", "Email", "Town", "Country_Code"}));
    // Starting from the last row makes the search prove itself. That row's country code is 1, so
    // reading 44 afterwards means Find has moved to row 0, the first recipient. The search ignores
    // letter case, and "Country Code" with a space reaches the column Country_Code.
    file->Last();
    EXPECT_EQ(file->Find("ann", 2), 0);
    EXPECT_EQ(file->FieldValue("Country Code"), "44");

    const ExpectedDialog edit([](WindowDriver& editor) {
        EXPECT_EQ(editor.Window().windowTitle(), "Edit Recipient Details");
        editor.Accept();
    });
    EXPECT_TRUE(file->EditCurrentRow());

    // The argument false asks for the mode with a Close button, which is hidden in OK/Cancel mode.
    // With a valid file loaded, closing asks nothing and counts as success.
    const ExpectedDialog close([](WindowDriver& dialog) { dialog.Click("btnClose"); });
    EXPECT_TRUE(file->ShowDialog(false));
}

}  // namespace
