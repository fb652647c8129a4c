#include "app/settings_load.h"
#include "database/engine_locks.h"
#include "database/open_database.h"
#include "exchange/import_session.h"
#include "foundation/settings/editor_settings.h"
#include "foundation/settings_folder.h"
#include "foundation/smtp_address.h"
#include "members/membership.h"
#include "sending/sending_services.h"
#include "store/database.h"
#include "tests/members/group_fixture.h"
#include "tests/support/sending_member_host.h"
#include "tests/support/test_exchange_host.h"
#include "tests/ui/support/window_driver.h"
#include "tests/ui/support/window_list_host.h"
#include "ui/controls/common_dialogs.h"
#include "ui/controls/shell_tree.h"
#include "ui/database/open_database_dialog.h"
#include "ui/editor/attachments_frame.h"
#include "ui/editor/editor_action_list.h"
#include "ui/editor/editor_frame.h"
#include "ui/exchange/import_wizard.h"
#include "ui/exchange/recipients_file_dialog.h"
#include "ui/main/main_window.h"
#include "ui/options/options_dialog.h"
#include "ui/options/options_page.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QThread>
#include <QVBoxLayout>

#include <fcntl.h>
#include <unistd.h>

// Every chooser that can show the list's folder, shown there and cancelled; then another program opens, reads and
// closes the list, the program removes a member and is killed. The removal must be in the list afterwards. Before,
// a chooser read the start of each file it listed and so dropped the engine's locks: the other program then took the
// list for unused and deleted its log, and the removal went into a deleted file.

namespace {

constexpr char kCaseVariable[] = "CHOOSER_KILL_CASE";
constexpr char kReportVariable[] = "CHOOSER_KILL_REPORT";
constexpr char kMember[] = "ann@example.org";

/// Writes a whole file with one unbuffered write, after which it is there or not at all.
void Report(const QString& fileName, const QByteArray& text)
{
    const QString partial = fileName + ".part";
    const int file = ::open(QFile::encodeName(partial).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0)
        return;
    [[maybe_unused]] const ssize_t written = ::write(file, text.constData(), static_cast<size_t>(text.size()));
    ::close(file);
    QFile::rename(partial, fileName);
}

bool WaitForFile(
    const QString& fileName, const std::function<bool()>& goOn = [] { return true; })
{
    for (int i = 0; i < 6000 * kTimeOutScale && goOn(); ++i) {
        if (QFile::exists(fileName))
            return true;
        QThread::msleep(10);
    }
    return QFile::exists(fileName);
}

/// Waits until a file model has listed the folder with every type and icon: what a sniffing chooser did to the
/// engine's locks is done by then.
void WaitForListing(WindowDriver& box, QFileSystemModel& model, const QString& folder, const std::function<void()>& go)
{
    bool loaded = false;
    const QMetaObject::Connection watch = QObject::connect(
        &model, &QFileSystemModel::directoryLoaded, [&](const QString& path) { loaded |= QDir(path) == QDir(folder); });
    go();
    // A chooser that starts there may have listed it already.
    box.WaitFor([&] { return loaded || model.rowCount(model.index(folder)) > 0; }, "the list's folder listed");
    QObject::disconnect(watch);
    const QModelIndex shm = model.index(folder + "qvn_main.dat-shm");
    if (shm.isValid())
        box.WaitFor([&] { return !model.type(shm).isEmpty(); }, "the types of its files");
}

/// The script for a file chooser: the user goes to the list's folder and cancels.
ExpectedDialog::Script ShowListFolderAndCancel(const QString& folder)
{
    return [folder](WindowDriver& box) {
        auto& dialog = dynamic_cast<QFileDialog&>(box.Window());
        WaitForListing(box, *dialog.findChild<QFileSystemModel*>(), folder, [&] {
            // Every file shows, whatever the chooser looks for.
            if (!dialog.nameFilters().isEmpty())
                dialog.selectNameFilter(dialog.nameFilters().constLast());
            // A folder chooser that starts there lists no files to count: the user goes up and back.
            if (QDir(dialog.directory()) == QDir(folder))
                dialog.setDirectory(QDir(folder).filePath(".."));
            dialog.setDirectory(folder);
        });
        box.Cancel();
    };
}

class FileChoosersKillTest : public GroupListTest {
protected:
    FileChoosersKillTest()
    {
        Provide<Prompts, DialogPrompts>();
        ConnectSendingServices();
        UseSendingMemberHost();
        SetSettingsDatabaseFolder(ListFolder());
        dm.DatabaseOpen = true;
        LoadAllSettings(false);
        TestExchangeHost::Use().Delimiter = ",";
        Instance<TImageSettings>().TemporaryImagesFolder = Path("Images");
        // As the program does once it opened the list.
        QDir::setCurrent(ListFolder());
    }

    /// Opens the window of a case and in it the chooser, which the scripts show at the list's folder and cancel.
    void OpenAndCancelChooser(const QString& name)
    {
        const QString folder = ListFolder();
        if (name == "import") {
            ImportSession session{TestExchangeHost::Use()};
            ImportWizard wizard(session);
            WindowDriver window(wizard);
            {
                const ExpectedDialog chooser(ShowListFolderAndCancel(folder));
                window.Click("btnbrowse");
            }
            window.Cancel();
        } else if (name == "message file") {
            QWidget window;
            window.resize(760, 520);
            auto* layout = new QVBoxLayout(&window);
            auto* subject = new QLineEdit(&window);
            layout->addWidget(subject);
            auto* editor = new TfraEditor(&window);
            layout->addWidget(editor, 1);
            EditorHost host;
            host.SubjectEdit = subject;
            editor->Initialize(host);
            WindowDriver driver(window);
            const ExpectedDialog chooser(ShowListFolderAndCancel(folder));
            editor->Actions()["actOpen"].trigger();
        } else if (name == "attachment") {
            QWidget window;
            auto* layout = new QVBoxLayout(&window);
            layout->addWidget(new QLabel("The message"), 1);
            auto* attachments = new TfraAttachment;
            layout->addWidget(attachments);
            window.resize(420, 200);
            attachments->Initialize(false, true);
            // The frame shows once it holds an attachment.
            attachments->AddAttachment(WriteFile("docs/report.pdf", "%PDF-1.4"));
            WindowDriver driver(window);
            const ExpectedDialog chooser(ShowListFolderAndCancel(folder));
            driver.Click("btnAttach");
        } else if (name == "recipients file") {
            TdlgRecipientsFromFile dialog;
            WindowDriver window(dialog);
            {
                const ExpectedDialog chooser(ShowListFolderAndCancel(folder));
                window.Click("btnLoadRecip");
            }
            window.Cancel();
        } else if (name == "backup folder") {
            // The chooser opens inside the options dialog's script, which waits in the click meanwhile.
            const ExpectedDialog options([folder](WindowDriver& box) {
                {
                    const ExpectedDialog chooser(ShowListFolderAndCancel(folder));
                    box.Click("btnFileBackUp");
                }
                box.Cancel();
            });
            ShowOptionsDialog(int(OptionsPageIndex::Database), true);
        } else if (name == "restore") {
            MainWindow window;
            WindowDriver driver(window);
            const ExpectedDialog chooser(ShowListFolderAndCancel(folder));
            driver.Trigger("actImportFromBackup");
        } else if (name == "older format") {
            WindowListHost::Use();
            ExpectedDialog question([](WindowDriver& box) { box.Click("btnYes"); });
            question.Then([folder](WindowDriver& box) {
                auto& tree = box.Find<ShellTree>("ShellTree1");
                WaitForListing(box, *tree.findChild<QFileSystemModel*>(), folder, [&] {
                    tree.SetPath(folder);
                    tree.expand(tree.currentIndex());
                });
                box.Cancel();
            });
            EXPECT_FALSE(PromptToImportLegacyDatabase());
        } else {
            FAIL() << "no such case: " << name.toStdString();
        }
    }
};

const char* const kCases[] = {"import",        "message file", "attachment",  "recipients file",
                              "backup folder", "restore",      "older format"};

}  // namespace

// Run only as the child of the test below: the program with the list open.
TEST_F(FileChoosersKillTest, DISABLED_Child)
{
    const QString name = qEnvironmentVariable(kCaseVariable);
    const QString report = qEnvironmentVariable(kReportVariable);
    if (name.isEmpty())
        GTEST_SKIP();
    const int ann = AddMember(kMember);
    AddUserToGroup(ann, NewGroup("News"));
    OpenAndCancelChooser(name);
    // The guard of the open list, as the program runs it after each dialog, and its verdict for the parent.
    Report(report + "/ready",
           (ListFolder() + '\n' + DatabaseFilesWithoutLocks().join(',') + '\n' + (HasFailure() ? "failed" : "ok"))
               .toUtf8());
    if (!WaitForFile(report + "/go"))
        return;
    // The change needs no window.
    Provide<Prompts, ScriptedPrompts>();
    EXPECT_TRUE(RemoveMemberByAddress(MakeSmtpAddress(kMember), 0));
    Report(report + "/changed", "1");
    WaitForFile(report + "/never");
}

TEST(FileChoosersKill, EveryChooserLeavesAChangeThatSurvivesAnotherProgramAndAKill)
{
    const QTemporaryDir reports;
    for (const char* name : kCases) {
        SCOPED_TRACE(name);
        const QString report = reports.path() + '/' + QString(name).replace(' ', '-');
        ASSERT_TRUE(QDir().mkpath(report));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kCaseVariable, name);
        environment.insert(kReportVariable, report);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.setStandardOutputFile(QProcess::nullDevice());
        EndWithTestProcess(child);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=FileChoosersKillTest.DISABLED_Child", "--gtest_also_run_disabled_tests"});
        ASSERT_TRUE(child.waitForStarted());
        const auto running = [&] { return !child.waitForFinished(0); };
        ASSERT_TRUE(WaitForFile(report + "/ready", running)) << "the child did not reach the chooser";
        QFile ready(report + "/ready");
        ASSERT_TRUE(ready.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(ready.readAll()).split('\n');
        const QString list = lines.value(0);
        EXPECT_EQ(lines.value(1), "") << "files that lost their locks";
        EXPECT_EQ(lines.value(2), "ok") << "what the child did in the windows";

        // Another program opens the list, reads and closes it.
        QProcess shell;
        shell.start("sqlite3",
                    {list + "qvn_main.dat", "SELECT count(*) FROM qvn_main; SELECT count(*) FROM qvn_hist;"});
        ASSERT_TRUE(shell.waitForFinished(30000));
        const QList<QByteArray> counts = shell.readAllStandardOutput().trimmed().split('\n');
        ASSERT_EQ(counts.size(), 2);
        EXPECT_EQ(counts[0], "1");

        Report(report + "/go", "1");
        ASSERT_TRUE(WaitForFile(report + "/changed", running)) << "the child did not remove the member";
        child.kill();
        ASSERT_TRUE(child.waitForFinished());

        Database database;
        database.Open({.Folder = list, .ReadOnly = true});
        EXPECT_EQ(database.QueryValue("SELECT count(*) FROM qvn_main WHERE Email = ?", {kMember}).AsInteger(), 0);
        EXPECT_EQ(database.QueryValue("SELECT count(*) FROM qvn_rmvd").AsInteger(), 1);
        EXPECT_EQ(database.QueryValue("SELECT count(*) FROM qvn_hist").AsInteger(), counts[1].toInt() + 1);
        EXPECT_TRUE(database.CheckIntegrity().Ok);
        database.Close();
        // The child's home: the folder above its list.
        QDir(QDir::cleanPath(list + "/..")).removeRecursively();
    }
}
