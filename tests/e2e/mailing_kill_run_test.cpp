// A mailing to a group of 20,000 while another program opens the list and the recipient table, checkpoints them and
// closes them again, over and over, and the program killed half-way. The engine's locks tell that other program that
// the files are in use, so it leaves their logs alone; had the program lost them, the statuses committed after such
// a checkpoint would go into a deleted log and be gone after the kill. Afterwards the recipient table must say
// exactly who got the message.

#include "app/connect_layers.h"
#include "app/instance_hand_over.h"
#include "app/program_start.h"
#include "app/settings_load.h"
#include "platform/command_line.h"
#include "platform/program_state.h"
#include "sending/recipient_chooser.h"
#include "sending/recipient_table.h"
#include "sending/smtp_pipeline.h"
#include "tests/e2e/program_run.h"
#include "tests/support/member_list.h"
#include "tests/support/virtual_screen.h"
#include "tests/ui/support/window_driver.h"
#include "ui/connect_windows.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/data_grid.h"
#include "ui/editor/editor_frame.h"
#include "ui/main/display_modes.h"
#include "ui/main/group_panel.h"
#include "ui/main/main_window.h"
#include "ui/main/member_grid.h"
#include "ui/main/mode_tree.h"
#include "ui/sending/send_message_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace {

constexpr qint64 kMembers = 20'000;
/// How many messages the server takes before the program is killed.
constexpr qsizetype kKillAfter = 600;

qsizetype ReceivedCount(const QString& home)
{
    return QDir(home + "/servers/stored/new").entryList(QDir::Files).size();
}

/// How often the server took each recipient.
QMap<QString, int> EnvelopeCounts(const QStringList& envelopes)
{
    QMap<QString, int> counts;
    for (const QString& line : envelopes)
        for (const QString& address : line.section(' ', 1).split(',', Qt::SkipEmptyParts))
            ++counts[address];
    return counts;
}

/// The rows of a query on a database file, the columns joined by "|".
QStringList RowsOf(const QString& fileName, const QString& sql)
{
    QStringList rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {"cannot open " + fileName};
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        rows.append(QString("error: ") + sqlite3_errmsg(db));
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
        QStringList columns;
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            columns.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i))));
        rows.append(columns.join('|'));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

class MailingKillRun : public ProgramRun {
protected:
    void SetUp() override
    {
        StartServers();
        WriteCompleteSettings();
        ChangeSetting("\nAutoImportFromFolder=" + Path("list/import/"), "\nAutoImportFromFolder=");
        ASSERT_EQ(BuildMemberList({.Folder = DataFolder() + "DB/", .Members = kMembers, .Groups = 1}), "");
    }

    /// Another program: opens the file, copies its log into it and closes it again.
    static void Checkpoint(const QString& file)
    {
        QProcess shell;
        shell.start("sqlite3", {file, "PRAGMA wal_checkpoint(TRUNCATE);"});
        shell.waitForFinished(30000);
    }
};

// The child: the program's start, as its main does it, on the parent's screen; it sends the message and runs on.
class MailingKillStart : public testing::Test {
protected:
    MailingKillStart()
    {
        SetCommandLineParameters({});
        EXPECT_EQ(StartSingleInstance(), InstanceStart::Run);
        ConnectLayers();
        ConnectWindows();
    }

    /// Checks the group in the group panel with the mouse, so that a new message goes to it.
    void CheckGroup(const QString& name)
    {
        QTreeWidget& tree = *window->Tree().Tree();
        QTreeWidgetItem* node = window->Tree().FindModeNode(dmGroups);
        ASSERT_NE(node, nullptr);
        tree.scrollToItem(node);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(node).center());
        driver->WaitFor([&] { return window->Display().LastAppliedMode() == dmGroups; }, "the groups");
        auto& groups = *window->Groups().TreeView();
        const QList<QTreeWidgetItem*> found = groups.findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        std::printf("Checking the group\n");
        std::fflush(stdout);
        QStyleOptionViewItem option;
        option.initFrom(groups.viewport());
        option.rect = groups.visualItemRect(found[0]);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = groups.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &groups);
        QTest::mouseClick(groups.viewport(), Qt::LeftButton, {}, box.center());
        driver->WaitFor(
            [&] {
                const DataGrid* grid = window->Members().Grid();
                return grid && grid->View().model()->rowCount() > 0;
            },
            "the group's members in the grid");
    }

    /// Tells which modal window has stood in front for a while, so that a run that hangs on a question nobody
    /// expected says what it was.
    void WatchModalWindows()
    {
        m_watch.setInterval(5000);
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal == m_lastModal) {
                const auto* label = modal->findChild<QLabel*>("qt_msgbox_label");
                std::printf("Still in front: \"%s\" (%s) %s\n", qPrintable(modal->windowTitle()),
                            qPrintable(modal->objectName()), label ? qPrintable(label->text()) : "");
                std::fflush(stdout);
            }
            m_lastModal = modal;
        });
        m_watch.start();
    }

    const ProgramState program;
    QTimer m_watch;
    QPointer<QWidget> m_lastModal;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<WindowDriver> driver;
};

}  // namespace

TEST_F(MailingKillStart, DISABLED_SendToTheWholeGroup)
{
    WatchModalWindows();
    window = std::make_unique<MainWindow>();
    LifeCycle().StartProgram();
    driver = std::make_unique<WindowDriver>(*window);
    driver->WaitFor([] { return Instance<SettingsState>().StartupDisplayDone; }, "the end of the first show");
    CheckGroup(MemberListGroupName(1));
    bool sent = false;
    {
        const ExpectedDialog message([&](WindowDriver& dialog) {
            auto& messageWindow = dynamic_cast<TdlgSendMessage&>(dialog.Window());
            TfraEditor& editor = messageWindow.Editor();
            dialog.Type("edtSubject", "Autumn programme");
            if (!editor.HTMLMode)
                dialog.Trigger("actRichText");
            dialog.WaitFor([&] { return editor.HTMLMode && editor.IsDocumentReady(); }, "the editor's document",
                           std::chrono::seconds(60));
            editor.SetHTMLBody("<p>Dear %FIRSTNAME%, the autumn programme is out.</p>");
            dialog.WaitFor([&] { return editor.GetHTMLSource().contains("autumn programme"); }, "the body",
                           std::chrono::seconds(30));
            dialog.WaitFor([&] { return messageWindow.RecipientTotal() == kMembers; }, "the group's recipients",
                           std::chrono::seconds(60));
            {
                // The user wants no To address of the list's, the personalized message to go to each recipient
                // alone, and the message sent in the editor's character set.
                const auto answer = [](WindowDriver& box) {
                    const QString title = box.Window().windowTitle();
                    box.Click(title == "To Address Warning" ? "btnNo" : title == "Confirm" ? "btnYes" : "btnOK");
                };
                ExpectedDialog questions(answer);
                questions.Then(answer).Then(answer);
                dialog.Trigger("actSend");
            }
            sent = dialog.WaitFor([&] { return !dialog.Window().isVisible(); }, "the window closed after sending",
                                  std::chrono::seconds(120));
        });
        driver->Trigger("actNewEmail");
    }
    ASSERT_TRUE(sent);
    std::printf("The message is sent\n");
    std::fflush(stdout);
    // The sending timer delivers the task; the parent kills this run before it ends.
    driver->WaitFor([] { return false; }, "the kill", std::chrono::minutes(10));
}

TEST_F(MailingKillRun, ACheckpointingProgramAndAKillLeaveTheSentRecipientsExact)
{
    const VirtualScreen screen({1280, 900});
    ASSERT_EQ(screen.Error(), "");
    QProcessEnvironment environment = screen.Environment();
    environment.insert("SSL_CERT_FILE", servers->CaFile());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(Path());
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    EndWithTestProcess(child);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=MailingKillStart.DISABLED_SendToTheWholeGroup"});
    ASSERT_TRUE(child.waitForStarted());

    // The other program works on the list and on every recipient table beside it until the kill.
    const QString folder = DataFolder() + "DB/";
    int checkpointsWhileSending = 0;
    QElapsedTimer timer;
    timer.start();
    while (ReceivedCount(Path()) < kKillAfter) {
        ASSERT_LT(timer.elapsed(), 120'000 * kTimeOutScale) << "the mailing did not get going";
        ASSERT_FALSE(child.waitForFinished(0)) << "the program ended before the kill";
        const bool sending = ReceivedCount(Path()) > 0;
        Checkpoint(folder + "qvn_main.dat");
        for (const QString& table : QDir(folder).entryList({"qvn_send_task*.dat"}, QDir::Files)) {
            Checkpoint(folder + table);
            checkpointsWhileSending += sending;
        }
    }
    child.kill();
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_GT(checkpointsWhileSending, 2) << "the other program hardly met the mailing";

    const QString tableFile = Scalar("SELECT SendTableFile FROM qvn_task");
    ASSERT_FALSE(tableFile.isEmpty());
    const QString table = QFileInfo(tableFile).isAbsolute() ? tableFile : folder + tableFile;
    const QMap<QString, int> accepted = EnvelopeCounts(servers->Envelopes());
    QStringList inDoubt;
    int sentRows = 0;
    const QString name =
        RowsOf(table, "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'qvn_send_task%'").value(0);
    const QStringList rows = RowsOf(table, QString(R"(SELECT Email, SendStatus FROM "%1")").arg(name));
    ASSERT_EQ(rows.size(), kMembers) << rows.value(0).toStdString();
    for (const QString& row : rows) {
        const QString address = row.section('|', 0, 0);
        const int status = row.section('|', 1).toInt();
        if (CountsAsSent(status)) {
            ++sentRows;
            EXPECT_EQ(accepted.value(address), 1) << address.toStdString();
        } else if (status == int(SendStatus::Pending)) {
            EXPECT_EQ(accepted.value(address), 0) << address.toStdString() << " was sent but shows pending";
        } else {
            inDoubt << address;
        }
    }
    std::printf("Killed after %lld messages at the server: %d rows sent, %lld in doubt, %d checkpoints meanwhile\n",
                static_cast<long long>(accepted.size()), sentRows, static_cast<long long>(inDoubt.size()),
                checkpointsWhileSending);
    // In doubt are at most the messages that were on the wire of the one connection when the program was killed.
    EXPECT_LE(inDoubt.size(), SmtpPipeline::kMessagesPerConnection) << inDoubt.join(' ').toStdString();
    EXPECT_GE(sentRows + inDoubt.size(), accepted.size());
    EXPECT_GE(sentRows, kKillAfter - SmtpPipeline::kMessagesPerConnection);
    EXPECT_EQ(RowsOf(table, "PRAGMA integrity_check"), QStringList{"ok"});
    EXPECT_EQ(Scalar("SELECT count(*) FROM qvn_main"), QString::number(kMembers));
    EXPECT_EQ(Rows("PRAGMA integrity_check"), QStringList{"ok"});
}
