// A list's members going to and from office files in the real program, on a screen of its own: a workbook that an
// office suite wrote is imported through the import wizard, the members are exported to a workbook and to comma-
// separated text through the export dialog, printed into a PDF file through the print dialog and its printer
// set-up, and a message is begun to the rows of a contacts file. Each window is photographed. As in the other runs,
// the start is a child process.

#include "app/connect_layers.h"
#include "app/instance_hand_over.h"
#include "app/program_start.h"
#include "app/settings_load.h"
#include "platform/command_line.h"
#include "platform/program_state.h"
#include "sending/recipient_chooser.h"
#include "tests/e2e/program_run.h"
#include "tests/support/member_list.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/virtual_screen.h"
#include "tests/support/workbook_reader.h"
#include "tests/ui/support/window_driver.h"
#include "ui/connect_windows.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/ribbon_application_menu.h"
#include "ui/main/display_modes.h"
#include "ui/main/file_menu.h"
#include "ui/main/main_window.h"
#include "ui/main/member_grid.h"
#include "ui/main/mode_tree.h"
#include "ui/sending/send_message_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace {

constexpr int kChildTimeoutMs = 240'000;

QString ScreenshotFolder()
{
    return qEnvironmentVariable("QUORVANE_SCREENSHOTS", qEnvironmentVariable("HOME") + "/screenshots");
}

/// The folder of the user's files, below the home.
QString Files()
{
    return qEnvironmentVariable("HOME") + "/files/";
}

// The parent: a list of six members in three groups, a workbook and a contacts file in the user's folder, and the
// start in a child on a screen of 1280 x 800.
class OfficeFilesRun : public ProgramRun {
protected:
    void SetUp() override
    {
        StartServers();
        WriteCompleteSettings();
        ChangeSetting("\nAutoImportFromFolder=" + Path("list/import/"), "\nAutoImportFromFolder=");
        ASSERT_EQ(BuildMemberList({.Folder = DataFolder() + "DB/", .Members = 6, .Groups = 3}), "");
        WriteFile("files/members.xlsx", ReadFile(SourcePath("tests/exchange/files/members.xlsx")));
        WriteFile("files/contacts.csv", "Email,First Name,Last Name,Company\r\n"
                                        "marta.lopez@example.es,Marta,López,\"Café Sol, S.L.\"\r\n"
                                        "olga.ivanova@example.ru,Ольга,Иванова,\r\n"
                                        "wang.fang@example.cn,芳,王,北京合唱团\r\n");
        QDir().mkpath(ScreenshotFolder());
    }

    bool RunStart(const QString& start)
    {
        const VirtualScreen screen({1280, 800});
        if (!screen.Error().isEmpty()) {
            ADD_FAILURE() << screen.Error().toStdString();
            return false;
        }
        QProcessEnvironment environment = screen.Environment();
        environment.insert("QUORVANE_SCREENSHOTS", ScreenshotFolder());
        environment.insert("SSL_CERT_FILE", servers->CaFile());
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setWorkingDirectory(Path());
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=OfficeFilesStart.DISABLED_" + start});
        const bool finished = child.waitForFinished(kChildTimeoutMs);
        if (!finished) {
            child.kill();
            child.waitForFinished();
        }
        const QByteArray output = child.readAll();
        std::fputs(output.constData(), stdout);
        std::printf("The start ended with status %d, code %d%s.\n", int(child.exitStatus()), child.exitCode(),
                    finished ? "" : ", after the time allowed");
        std::fflush(stdout);
        return finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
               output.contains("[  PASSED  ] 1 test.");
    }
};

TEST_F(OfficeFilesRun, AWorkbookIsImportedAndTheMembersAreExportedPrintedAndMailedThroughTheWindows)
{
    ASSERT_TRUE(RunStart("ImportExportPrintAndMail"));
    // What the program left behind, after it closed: the workbook's members with what their cells held.
    EXPECT_EQ(Scalar("SELECT count(*) FROM qvn_main"), "10");
    EXPECT_EQ(Rows("SELECT FirstName, LastName, ZIP, date(Birthday), Comments FROM qvn_main "
                   "WHERE Email IN ('anna@example.org', 'jose@example.org') ORDER BY Email"),
              QStringList({"Anna|Müller|00123|1985-07-14|", "José|Núñez  García|04567|1990-02-01|Line one\nLine two"}));
}

// The child: one start of the program, as its main does it, in the parent's home and on the parent's screen.
class OfficeFilesStart : public testing::Test {
protected:
    OfficeFilesStart()
    {
        SetCommandLineParameters({});
        EXPECT_EQ(StartSingleInstance(), InstanceStart::Run);
        ConnectLayers();
        ConnectWindows();
    }

    ~OfficeFilesStart() override
    {
        if (window && window->isVisible()) {
            driver->Close();
            driver->WaitFor([] { return LifeCycle().Closed; }, "the end of the close sequence");
        }
    }

    void Start()
    {
        WatchModalWindows();
        window = std::make_unique<MainWindow>();
        LifeCycle().StartProgram();
        driver = std::make_unique<WindowDriver>(*window);
        driver->WaitFor([] { return Instance<SettingsState>().StartupDisplayDone; }, "the end of the first show");
        driver->WaitFor([this] { return window->frameGeometry() != window->geometry(); }, "the window's frame");
        window->showMaximized();
        driver->WaitFor([this] { return window->frameGeometry().width() >= 1280; }, "the window maximized");
    }

    /// The window with its frame, as a picture of the program shows it.
    static void Screenshot(const QWidget& shown, const QString& name)
    {
        QTest::qWait(50);
        QCoreApplication::processEvents();
        const QRect area = shown.frameGeometry();
        const QPixmap shot =
            QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        EXPECT_TRUE(shot.save(ScreenshotFolder() + "/office-files-" + name + ".png")) << name.toStdString();
    }

    /// Opens the File menu and clicks a command of it, or of the pane that one of its commands opens.
    void FileMenuCommand(const QString& command, const QString& subCommand)
    {
        driver->Click("btnFileMenu");
        QWidget& menu = window->File().Menu();
        ASSERT_TRUE(driver->WaitFor([&] { return menu.isVisible(); }, "the File menu"));
        WindowDriver items(menu);
        QTest::mouseMove(&items.Find<QWidget>(command));
        ASSERT_TRUE(
            items.WaitFor([&] { return items.Find<QWidget>(subCommand).isVisible(); }, "the pane of " + command));
        Screenshot(menu, "02-file-menu-" + command.mid(3).toLower());
        items.Click(subCommand);
    }

    void ClickMode(int mode)
    {
        QTreeWidget& tree = *window->Tree().Tree();
        QTreeWidgetItem* node = window->Tree().FindModeNode(mode);
        ASSERT_NE(node, nullptr) << mode;
        if (node->parent())
            node->parent()->setExpanded(true);
        tree.scrollToItem(node);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(node).center());
        driver->WaitFor([&] { return window->Display().LastAppliedMode() == mode; },
                        QString("mode %1 after a click on its node").arg(mode));
    }

    /// The members the grid shows now.
    qint64 GridRows() const
    {
        const DataGrid* grid = window->Members().Grid();
        return grid ? grid->RowCount() : -1;
    }

    /// Tells which modal window has stood in front for a while, with a picture of the screen.
    void WatchModalWindows()
    {
        m_watch.setInterval(5000);
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal == m_lastModal) {
                std::printf("Still in front: \"%s\" (%s)\n", qPrintable(modal->windowTitle()),
                            qPrintable(modal->objectName()));
                std::fflush(stdout);
                QGuiApplication::primaryScreen()->grabWindow(0).save(ScreenshotFolder() + "/office-files-in-front.png");
            }
            m_lastModal = modal;
        });
        m_watch.start();
    }

    /// The export dialog, run for one file with every field.
    void ExportTo(const QString& file, const QString& screenshot)
    {
        const ExpectedDialog exportDialog([&](WindowDriver& dialog) {
            EXPECT_EQ(dialog.Window().windowTitle(), "Export Mailing List");
            dialog.Type("edtFilename", file);
            dialog.Tick("rdbExportAll");
            Screenshot(dialog.Window(), screenshot);
            dialog.Click("btnOK");
        });
        driver->Trigger("actExportToFile");
    }

    const ProgramState program;
    QTimer m_watch;
    QPointer<QWidget> m_lastModal;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<WindowDriver> driver;
};

TEST_F(OfficeFilesStart, DISABLED_ImportExportPrintAndMail)
{
    Start();
    ClickMode(dmAllMembers);
    ASSERT_TRUE(driver->WaitFor([&] { return GridRows() == 6; }, "the list's members"));
    Screenshot(*window, "01-main-window");

    // The workbook, through the wizard: its first worksheet, the mapping that its captions suggest, Group 1.
    {
        const ExpectedDialog import([&](WindowDriver& wizard) {
            {
                const ExpectedDialog browse([&](WindowDriver& files) {
                    files.Type("fileNameEdit", Files() + "members.xlsx");
                    Screenshot(files.Window(), "03-import-browse");
                    files.Accept();
                });
                wizard.Click("btnbrowse");
            }
            auto& sheets = wizard.Find<QComboBox>("cmbTableName");
            EXPECT_TRUE(sheets.isVisible());
            EXPECT_EQ(sheets.currentText(), "Membres Été");
            Screenshot(wizard.Window(), "04-import-file");
            wizard.Click("btnNext");
            EXPECT_EQ(wizard.Window().windowTitle(), "Import Contacts (Step 2 of 3)");
            Screenshot(wizard.Window(), "05-import-mapping");
            wizard.Click("btnNext");
            wizard.Type("cmbGroup", MemberListGroupName(1));
            Screenshot(wizard.Window(), "06-import-options");
            const ExpectedDialog summary([&](WindowDriver& box) {
                Screenshot(box.Window(), "07-import-summary");
                box.Accept();
            });
            wizard.Click("btnFinish");
        });
        FileMenuCommand("mnuImportHeader", "mnuImportFromFile");
    }
    ASSERT_TRUE(driver->WaitFor([&] { return GridRows() == 10; }, "the imported members in the grid"));
    Screenshot(*window, "08-imported-members");

    // The members to a workbook and to comma-separated text.
    ExportTo(Files() + "export.xlsx", "09-export-workbook");
    const QList<WorkbookSheet> sheets = ReadWorkbook(Files() + "export.xlsx");
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0].Rows.size(), 11) << "a heading and ten members";
    const QString workbook = [&] {
        QStringList cells;
        for (const QStringList& row : sheets[0].Rows)
            cells << row.join('|');
        return cells.join('\n');
    }();
    for (const char* text : {"José", "Núñez  García", "04567", "山田", "member5@mail5.example.org"})
        EXPECT_TRUE(workbook.contains(QString::fromUtf8(text))) << text << " in " << workbook.toStdString();

    ExportTo(Files() + "export.csv", "10-export-text");
    QFile csv(Files() + "export.csv");
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    EXPECT_EQ(text.count("\r\n"), 11) << text.toStdString();
    for (const char* cell : {R"("José")", R"("Núñez  García")", R"("04567")", R"("Line one|Line two")"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(cell))) << cell << " in " << text.toStdString();

    // The members printed in columns, on the file that the printer set-up offers.
    const QString pdf = Files() + "members.pdf";
    {
        const ExpectedDialog print([&](WindowDriver& dialog) {
            EXPECT_EQ(dialog.Window().windowTitle(), "Print Mailing List");
            dialog.Type("edtPrintHeading", "Choir members");
            dialog.Pick("cmbPrintType", "Print records in columns");
            {
                const ExpectedDialog setup([&](WindowDriver& printer) {
                    auto& printers = printer.Find<QComboBox>("printers");
                    EXPECT_GE(printers.findText("Print to File (PDF)"), 0);
                    printer.Pick("printers", "Print to File (PDF)");
                    printer.Type("filename", pdf);
                    Screenshot(printer.Window(), "12-printer-setup");
                    printer.Accept();
                });
                // With Shift held, as the set-up of a printer of the system also offers the file.
                auto& properties = dialog.Find<QPushButton>("btnSetup");
                QTest::mouseClick(&properties, Qt::LeftButton, Qt::ShiftModifier);
            }
            Screenshot(dialog.Window(), "11-print");
            dialog.Click("btnOK");
        });
        driver->Trigger("actPrintDB");
    }
    // A picture of the first page, beside the windows'.
    QProcess::execute("pdftoppm", {"-png", "-r", "50", "-f", "1", "-l", "1", "-singlefile", pdf,
                                   ScreenshotFolder() + "/office-files-11-printed-page"});
    QString printed;
    for (const PdfPage& page : ReadPdf(pdf))
        printed += page.Text() + '\n';
    for (const char* word : {"Choir", "José", "member5@mail5.example.org", "anna@example.org"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(word))) << word << " in " << printed.toStdString();

    // A message to the rows of a contacts file: the file first, then the message window with them as recipients.
    {
        ExpectedDialog recipients([&](WindowDriver& dialog) {
            EXPECT_EQ(dialog.Window().windowTitle(), "Specify Recipient List File");
            {
                const ExpectedDialog browse([&](WindowDriver& files) {
                    files.Type("fileNameEdit", Files() + "contacts.csv");
                    files.Accept();
                });
                dialog.Click("btnLoadRecip");
            }
            auto& status = dialog.Find<QLabel>("lblStatus");
            dialog.WaitFor([&] { return status.text() == "Recipient Count: 3"; }, "the file's three rows");
            EXPECT_EQ(dialog.Find<QComboBox>("cmbEmailColumn").currentText(), "Email  (e.g. marta.lopez@example.es)");
            EXPECT_TRUE(dialog.Find<QCheckBox>("chkFirstNameColumn").isChecked());
            EXPECT_EQ(dialog.Find<QComboBox>("cmbFirstNameColumn").currentText(), "First Name  (e.g. Marta)");
            Screenshot(dialog.Window(), "13-recipients-file");
            dialog.Click("btnOK");
        });
        recipients.Then([&](WindowDriver& message) {
            auto& messageWindow = dynamic_cast<TdlgSendMessage&>(message.Window());
            EXPECT_EQ(messageWindow.Chooser().GetRecipientMode(), RecipientChoice::File);
            message.WaitFor([&] { return messageWindow.RecipientTotal() == 3; }, "the file's three recipients");
            Screenshot(message.Window(), "14-message-to-the-file");
            {
                const ExpectedDialog chooser([&](WindowDriver& dialog) {
                    EXPECT_TRUE(dialog.Find<QRadioButton>("rbFile").isChecked());
                    Screenshot(dialog.Window(), "15-message-recipients");
                    dialog.Cancel();
                });
                // The recipients dialog inside the message window has a button of that name as well.
                for (QPushButton* to : message.Window().findChildren<QPushButton*>("btnTo"))
                    if (to->isVisible())
                        QTest::mouseClick(to, Qt::LeftButton);
            }
            message.Close();
            message.WaitFor([&] { return !message.Window().isVisible(); }, "the message window closed");
        });
        driver->Trigger("actNewEmailToFile");
    }
}

}  // namespace
