// Exporting a mail folder's messages to a CSV file from the File menu: the export settings, the folder, and the rows
// written, through the program's own connections and the real dialogs.

#include "app/program_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/mail_store.h"
#include "tests/ui/main/connected_window.h"

#include <QDir>
#include <QTreeWidget>

namespace {

class FolderExportCommandTest : public ConnectedWindowTest {
protected:
    FolderExportCommandTest()
    {
        Instance<TEmailSoftwareSetting>().EmailSoftware = quint8(EmailSoftwareKind::Outlook);
        Instance<TProgramSettings>().ShowAdvancedMenuItems = true;
        TOutlookSettings& settings = Instance<TOutlookSettings>();
        settings.MailStoreRoot = Path("Mail");
        settings.MailStoreContacts = Path("contacts");
        for (const char* sub : {"cur", "new", "tmp"})
            QDir().mkpath(Path("Mail/") + sub);
        QDir().mkpath(Path("contacts"));
        const MailStore store(settings);
        const MailFolder forms = store.TopFolder().AddFolder("Forms");
        forms.Items().Add("From: Ann Lee <ann@example.org>\r\nSubject: A\r\n\r\nName: Ann\r\n", false);
        forms.Items().Add("From: Bob Ray <bob@example.org>\r\nSubject: B\r\n\r\nName: Bob\r\nAge: 40\r\n", false);
    }

    static QString Screenshot(const QString& name)
    {
        const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        return folder.isEmpty() ? QString() : folder + '/' + name;
    }

    /// Chooses the top folder of that name in the folder picker and presses OK.
    static void ChooseFolder(WindowDriver& picker, const QString& name, const QString& screenshot = {})
    {
        auto& tree = picker.Find<QTreeWidget>("trvOutlookFolders");
        picker.WaitFor([&] { return tree.topLevelItemCount() > 0 && tree.topLevelItem(0)->childCount() > 0; },
                       "the folders");
        QTreeWidgetItem* store = tree.topLevelItem(0);
        for (int i = 0; i < store->childCount(); ++i)
            if (store->child(i)->text(0) == name)
                tree.setCurrentItem(store->child(i));
        if (!screenshot.isEmpty())
            picker.SaveScreenshot(screenshot);
        picker.Click("btnOK");
    }

    void ExportFromTheFileMenu(const QString& csv, const QString& delimiter)
    {
        ExpectedDialog dialogs([&](WindowDriver& settings) {
            EXPECT_EQ(settings.Window().windowTitle(), "Export Messages to CSV File");
            settings.Type("edtFileName", csv);
            if (!delimiter.isEmpty()) {
                settings.Tick("chkWebForms");
                settings.Type("edtDelimiter", delimiter);
            }
            if (!delimiter.isEmpty())
                settings.SaveScreenshot(Screenshot("export_folder_settings.png"));
            settings.Click("btnOK");
        });
        dialogs.Then(
            [&](WindowDriver& picker) { ChooseFolder(picker, "Forms", Screenshot("export_folder_picker.png")); });
        window->Actions().Action("actExportOutlookFolder")->trigger();
    }
};

TEST_F(FolderExportCommandTest, TheChosenFoldersMessagesBecomeRowsWithAColumnForEachField)
{
    window->Actions().UpdateToolbarButtons();
    ASSERT_TRUE(window->Actions().Action("actExportOutlookFolder")->isVisible());
    ASSERT_TRUE(window->Actions().Action("actExportOutlookFolder")->isEnabled());
    const QString csv = Path("export.csv");
    ExportFromTheFileMenu(csv, ":");
    const QStringList lines = QString::fromUtf8(ReadFile(csv)).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], "Date,SenderEmail,SenderName,Subject,Name,Age");
    EXPECT_TRUE(lines[1].endsWith(R"(,bob@example.org,"Bob Ray",B,Bob,40)")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(R"(,ann@example.org,"Ann Lee",A,Ann)")) << lines[2].toStdString();

    // The next export offers the file and delimiter chosen before.
    const ExpectedDialog again([&](WindowDriver& settings) {
        EXPECT_EQ(settings.Find<QLineEdit>("edtFileName").text(), csv);
        EXPECT_EQ(settings.Find<QLineEdit>("edtDelimiter").text(), ":");
        settings.Cancel();
    });
    window->Actions().Action("actExportOutlookFolder")->trigger();
}

TEST_F(FolderExportCommandTest, AnExportThatCannotBeWrittenSaysSo)
{
    const QString csv = Path("missing/export.csv");
    answers->Expect("The messages could not be exported to \"" + csv + "\".");
    ExportFromTheFileMenu(csv, {});
    EXPECT_FALSE(QFileInfo::exists(csv));
}

}  // namespace
