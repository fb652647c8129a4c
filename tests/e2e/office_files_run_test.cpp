// A list's members going to and from office files in the real program, on a screen of its own: a workbook that an
// office suite wrote and a comma-separated file with custom fields are imported through the import wizard, the
// members are exported to a workbook and to comma-separated text through the export dialog, printed into a PDF file
// through the print dialog and its printer set-up, a message is begun to the rows of a contacts file, and the list's
// backup is imported into a new list, which then holds the same members, groups and custom fields. Each window is
// photographed. As in the other runs, the start is a child process.

#include "app/connect_layers.h"
#include "app/instance_hand_over.h"
#include "app/program_start.h"
#include "app/settings_load.h"
#include "database/data_module.h"
#include "database/database_info.h"
#include "exchange/member_export.h"
#include "members/custom_fields.h"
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
#include "ui/controls/link_label.h"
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
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdio>
#include <functional>

namespace {

constexpr int kChildTimeoutMs = 240'000;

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
        // The list's groups have blanks in their names, which the user allowed when making the first.
        ChangeSetting("[Database]\n", "[Database]\nAllowGroupsContainingSpaces=True\n");
        ASSERT_EQ(BuildMemberList({.Folder = DataFolder() + "DB/", .Members = 6, .Groups = 3}), "");
        WriteFile("files/members.xlsx", ReadFile(SourcePath("tests/exchange/files/members.xlsx")));
        WriteFile("files/friends.csv", "Email,Full Name,Company,City,Notes,Motto,Shoe size\r\n"
                                       "ann.lee@example.org,\"Ann \"\"Nan\"\" Lee\",\"Lee, Lee & Co\",Lyon,"
                                       "\"Says \"\"hi\"\", often\",\"\"\"Carpe\"\", diem\",38\r\n"
                                       "ivan.petrov@example.ru,Иван Петров,,Москва,,Вперёд,44\r\n"
                                       "li.xiaolong@example.cn,李小龍,,香港,會員,,\r\n");
        WriteFile("files/contacts.csv", "Email,First Name,Last Name,Company\r\n"
                                        "marta.lopez@example.es,Marta,López,\"Café Sol, S.L.\"\r\n"
                                        "olga.ivanova@example.ru,Ольга,Иванова,\r\n"
                                        "wang.fang@example.cn,芳,王,北京合唱团\r\n");
        QDir().mkpath(ScreenshotFolder());
    }

    bool RunStart(const QString& start)
    {
        return RunChildTest("OfficeFilesStart.DISABLED_" + start, {1280, 800}, kChildTimeoutMs);
    }
};

TEST_F(OfficeFilesRun, AWorkbookIsImportedAndTheMembersExportedPrintedMailedAndRestoredFromTheirBackupThroughTheWindows)
{
    ASSERT_TRUE(RunStart("ImportExportPrintAndMail"));
    // What the program left behind in the first list, after it closed: the workbook's members with what their
    // cells held.
    EXPECT_EQ(Scalar("SELECT count(*) FROM qvn_main"), "13");
    EXPECT_EQ(
        Rows("SELECT FirstName, LastName, ZIP, date(Birthday), Comments FROM qvn_main "
             "WHERE Email IN ('anna@example.org', 'jose@example.org') ORDER BY Email"),
        QStringList({"Anna|Müller|00123|1985-07-14|", "José|Núñez  García|04567|1990-02-01|Line one\r\nLine two"}));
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
    void FileMenuCommand(const QString& command, const QString& subCommand = {})
    {
        driver->Click("btnFileMenu");
        QWidget& menu = window->File().Menu();
        ASSERT_TRUE(driver->WaitFor([&] { return menu.isVisible(); }, "the File menu"));
        WindowDriver items(menu);
        if (subCommand.isEmpty()) {
            items.Click(command);
            return;
        }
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

    /// A list's members, groups and custom fields as its file holds them, one text a member, by address.
    static QStringList ListContents(const QString& listFolder)
    {
        QStringList rows;
        sqlite3* db = nullptr;
        const QByteArray file = QFile::encodeName(listFolder + "/qvn_main.dat");
        if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return {"cannot open " + listFolder};
        }
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* statement = nullptr;
        const char* sql =
            R"(SELECT m.Email, m.FullName, m.FirstName, m.LastName, m.Company, m.Address, m.City, m.ZIP, m.Country,
                      m.Language, m.Comments, m.Birthday,
                      (SELECT group_concat(n, ',') FROM (SELECT g."Group" AS n FROM qvn_link l JOIN qvn_grps g
                          ON g."Index" = l.GroupID WHERE l.UserID = m."Index" ORDER BY g."Group")),
                      (SELECT group_concat(n, ';') FROM (SELECT f.Name || '=' || c.Value AS n FROM qvn_clnk c
                          JOIN qvn_cust f ON f."Index" = c.FieldID WHERE c.UserID = m."Index" ORDER BY f.Name))
               FROM qvn_main m ORDER BY m.Email)";
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            rows.append(QString("error: ") + sqlite3_errmsg(db));
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            QStringList columns;
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                columns.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i))));
            rows.append(columns.join(" | "));
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return rows;
    }

    /// Clicks what opens a popup menu and chooses an entry of it, through its submenus, with the mouse.
    static void ChooseFromMenu(const std::function<void()>& open, const QStringList& path)
    {
        QTimer timer;
        bool chosen = false;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            // The popup in front is the menu or, once it opened, the submenu.
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || chosen)
                return;
            for (qsizetype step = path.size() - 1; step >= 0; --step)
                for (QAction* action : menu->actions()) {
                    if (QString(action->text()).remove('&') != path[step])
                        continue;
                    const QPoint where = menu->actionGeometry(action).center();
                    if (step + 1 < path.size()) {
                        // A menu that opens under the pointer hears of no move to where it already is.
                        QTest::mouseMove(menu, where - QPoint(0, 2));
                        QTest::mouseMove(menu, where);
                        return;
                    }
                    chosen = true;
                    QTest::mouseClick(menu, Qt::LeftButton, {}, where);
                    return;
                }
        });
        timer.start(50);
        open();
        EXPECT_TRUE(chosen) << path.join(" > ").toStdString();
    }

    /// Sends a column of the wizard's mapping to a destination of its menu.
    static void MapColumn(WindowDriver& wizard, const QString& column, const QStringList& destination)
    {
        auto& grid = wizard.Find<QTableWidget>("grdFieldMap");
        int row = 0;
        while (row < grid.rowCount() && grid.item(row, 0)->text() != column)
            ++row;
        ASSERT_LT(row, grid.rowCount()) << column.toStdString();
        auto* select = grid.findChild<QToolButton*>(QString("btnSelect%1").arg(row));
        ASSERT_NE(select, nullptr);
        ChooseFromMenu([&] { QTest::mouseClick(select, Qt::LeftButton); }, destination);
    }

    static void ClickLink(WindowDriver& dialog, const QString& name)
    {
        auto& link = dialog.Find<TLinkLabel>(name);
        QTest::mouseClick(&link, Qt::LeftButton, {}, link.rect().center());
    }

    /// Ticks or clears an entry of a check list by a click on its box, where the style draws it.
    static void ClickCheck(QListWidget& list, int row)
    {
        QListWidgetItem* item = list.item(row);
        ASSERT_NE(item, nullptr) << row;
        QStyleOptionViewItem option;
        option.initFrom(list.viewport());
        option.rect = list.visualItemRect(item);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list);
        const Qt::CheckState before = item->checkState();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, box.center());
        EXPECT_NE(item->checkState(), before) << item->text().toStdString();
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

    // Friends from a comma-separated file, whose last columns the list's own custom fields take by their names.
    CreateCustomField("Motto", CustomFieldType::Text, {});
    CreateCustomField("Shoe size", CustomFieldType::Text, {});
    {
        const ExpectedDialog import([&](WindowDriver& wizard) {
            {
                const ExpectedDialog browse([&](WindowDriver& files) {
                    files.Type("fileNameEdit", Files() + "friends.csv");
                    files.Accept();
                });
                wizard.Click("btnbrowse");
            }
            wizard.Click("btnNext");
            Screenshot(wizard.Window(), "08-import-custom-fields");
            wizard.Click("btnNext");
            wizard.Type("cmbGroup", MemberListGroupName(2));
            const ExpectedDialog summary([&](WindowDriver& box) { box.Accept(); });
            wizard.Click("btnFinish");
        });
        FileMenuCommand("mnuImportHeader", "mnuImportFromFile");
    }
    ASSERT_TRUE(driver->WaitFor([&] { return GridRows() == 13; }, "the friends in the grid"));
    Screenshot(*window, "08-imported-members");

    // The members to a workbook and to comma-separated text.
    ExportTo(Files() + "export.xlsx", "09-export-workbook");
    const QList<WorkbookSheet> sheets = ReadWorkbook(Files() + "export.xlsx");
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0].Rows.size(), 14) << "a heading and thirteen members";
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
    EXPECT_EQ(text.count("\r\n"), 14) << text.toStdString();
    for (const char* cell : {R"("José")", R"("Núñez  García")", R"("04567")", R"("Line one|Line two")",
                             R"("Ann ""Nan"" Lee")", R"("Lee, Lee & Co")", R"("""Carpe"", diem")"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(cell))) << cell << " in " << text.toStdString();

    // The members printed in columns, on the file that the printer set-up offers.
    const QString pdf = Files() + "members.pdf";
    {
        const ExpectedDialog print([&](WindowDriver& dialog) {
            EXPECT_EQ(dialog.Window().windowTitle(), "Print Mailing List");
            dialog.Type("edtPrintHeading", "Choir members");
            dialog.Pick("cmbPrintType", "Print records in columns");
            // The fields that a page's width shows in full.
            ClickLink(dialog, "lnkDeselectAll");
            auto& fields = dialog.Find<QListWidget>("cbxFields");
            for (const ExportField field : {ExportField::Email, ExportField::GroupMembership, ExportField::FullName,
                                            ExportField::City, ExportField::Zip})
                ClickCheck(fields, int(field));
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

    // The list backed up, and the backup imported into a new list: the same members, groups and custom fields.
    const QString firstList = dmQV().DBQV.Folder();
    const QStringList before = ListContents(firstList);
    ASSERT_EQ(before.size(), 13);
    QString backup;
    {
        const ExpectedDialog done([&](WindowDriver& box) {
            const QString said = box.Find<QLabel>("qt_msgbox_label").text();
            const QString start = "Your database has been backed up to the file, ";
            EXPECT_TRUE(said.startsWith(start)) << said.toStdString();
            backup = said.mid(start.size()).section(".  ", 0, 0);
            Screenshot(box.Window(), "16-backed-up");
            box.Accept();
        });
        FileMenuCommand("mnuBackup");
    }
    ASSERT_TRUE(QFileInfo::exists(backup)) << backup.toStdString();
    {
        const ExpectedDialog create([](WindowDriver& dialog) {
            dialog.Type("edtDBName", "Restored Choir");
            dialog.Click("btnOK");
        });
        FileMenuCommand("mnuNewDB");
    }
    ASSERT_TRUE(driver->WaitFor([] { return gDatabaseProperties().DatabaseName == "Restored Choir"; }, "the new list"));
    ASSERT_NE(dmQV().DBQV.Folder(), firstList);
    {
        ExpectedDialog restore([&](WindowDriver& files) {
            files.Type("fileNameEdit", backup);
            files.Accept();
        });
        restore.Then([&](WindowDriver& wizard) {
            if (wizard.Window().windowTitle().contains("Step 1"))
                wizard.Click("btnNext");
            // A new list has no custom fields yet: their columns become new ones.
            for (const char* column : {"Motto", "Shoe size"})
                MapColumn(wizard, column, {"Custom Fields", "New Custom Field"});
            Screenshot(wizard.Window(), "17-restore-mapping");
            wizard.Click("btnNext");
            Screenshot(wizard.Window(), "18-restore-options");
            const ExpectedDialog summary([&](WindowDriver& box) {
                EXPECT_EQ(box.Find<QLabel>("qt_msgbox_label").text(),
                          "13 members have been added to your mailing list.");
                Screenshot(box.Window(), "19-restore-summary");
                box.Accept();
            });
            wizard.Click("btnFinish");
        });
        FileMenuCommand("mnuImportHeader", "mnuImportFromBackup");
    }
    ClickMode(dmAllMembers);
    ASSERT_TRUE(driver->WaitFor([&] { return GridRows() == 13; }, "the restored members in the grid"));
    Screenshot(*window, "20-restored-list");
    EXPECT_EQ(ListContents(dmQV().DBQV.Folder()), before);
}

}  // namespace
