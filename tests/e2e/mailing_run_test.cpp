// A mailing from the first word to the received message: the real program's start-up and window on a screen of its
// own with a window manager, the message window opened from the main window and driven through its commands and
// dialogs with real events, and real mail servers on loopback. As in the new user's run, each start of the program
// is a child process, this test program running the test of one start.

#include "app/connect_layers.h"
#include "app/instance_hand_over.h"
#include "app/program_start.h"
#include "app/retrieval_timer.h"
#include "app/settings_load.h"
#include "database/data_module.h"
#include "platform/command_line.h"
#include "platform/program_state.h"
#include "sending/recipient_chooser.h"
#include "tests/e2e/program_run.h"
#include "tests/support/member_list.h"
#include "tests/support/virtual_screen.h"
#include "tests/ui/support/window_driver.h"
#include "ui/connect_windows.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/data_grid.h"
#include "ui/editor/attachments_frame.h"
#include "ui/editor/editor_action_list.h"
#include "ui/editor/editor_frame.h"
#include "ui/editor/html_control.h"
#include "ui/main/display_modes.h"
#include "ui/main/group_panel.h"
#include "ui/main/main_window.h"
#include "ui/main/member_grid.h"
#include "ui/main/mode_tree.h"
#include "ui/sending/send_message_window.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdio>

namespace {

constexpr int kChildTimeoutMs = 120'000;

/// The files of the message, made by the parent in the shared home.
QString PictureFile()
{
    return qEnvironmentVariable("HOME") + "/pictures/choir logo.png";
}
QString AttachmentFile()
{
    return qEnvironmentVariable("HOME") + "/programme.txt";
}

/// How many messages the parent's SMTP server has kept so far.
qsizetype ReceivedCount()
{
    return QDir(qEnvironmentVariable("HOME") + "/servers/stored/new").entryList(QDir::Files).size();
}

/// The heading the message starts from; the rest the user writes and inserts in the window.
const char kHeading[] = "<h2 style=\"color:#1f5fa8;font-family:sans-serif\">Spring Concert</h2>";

/// Answers every message box that opens while it lives with its accepting button, and keeps their texts, for a
/// step after which the program may say more than once what went wrong.
class MessageLog {
public:
    MessageLog()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || !box->isVisible() || box == m_answered)
                return;
            auto* label = box->findChild<QLabel*>("qt_msgbox_label");
            if (!label)
                return;
            m_answered = box;
            Texts.append(label->text());
            std::printf("Answered \"%s\": %s\n", qPrintable(box->windowTitle()), qPrintable(label->text()));
            QGuiApplication::primaryScreen()
                ->grabWindow(0, box->x(), box->y(), box->frameGeometry().width(), box->frameGeometry().height())
                .save(ScreenshotFolder() + QString("/mailing-11-send-failed-%1.png").arg(Texts.size()));
            WindowDriver(*box).Accept();
        });
        m_timer.start();
    }

    QStringList Texts;

private:
    QTimer m_timer;
    QPointer<QWidget> m_answered;
};

// The parent: servers, settings, a list with two groups, and the start in a child on the screen.
class MailingRun : public ProgramRun {
protected:
    void SetUp() override
    {
        StartServers();
        WriteCompleteSettings();
        // Nothing arrives in the mailbox; sending is what this run is about.
        ChangeSetting("\nAutoImportFromFolder=" + Path("list/import/"), "\nAutoImportFromFolder=");
        // Six members: Group 1 holds member0 (Berlin), member2 (Madrid) and member4 (Lima).
        ASSERT_EQ(BuildMemberList({.Folder = DataFolder() + "DB/", .Members = 6, .Groups = 2}), "");
        QImage picture(160, 90, QImage::Format_RGB32);
        {
            QPainter painter(&picture);
            QLinearGradient sky(0, 0, 0, 90);
            sky.setColorAt(0, QColor(31, 95, 168));
            sky.setColorAt(1, QColor(120, 180, 230));
            painter.fillRect(picture.rect(), sky);
            painter.setPen(Qt::white);
            painter.setFont(QFont("DejaVu Sans", 13, QFont::Bold));
            painter.drawText(picture.rect(), Qt::AlignCenter, "Riverside\nChoir");
        }
        QDir().mkpath(Path("pictures"));
        ASSERT_TRUE(picture.save(Path("pictures/choir logo.png")));
        WriteFile("programme.txt", "Bach: Magnificat\nHandel: Zadok the Priest\n");
        QDir().mkpath(ScreenshotFolder());
    }

    /// Runs one start in a child on the screen; true when its test passed.
    bool RunStart(const QString& start)
    {
        return RunChildTest("MailingStart.DISABLED_" + start, {1280, 900}, kChildTimeoutMs);
    }

    /// The messages received, as the reader script gives them, by the recipient's address.
    QMap<QString, QJsonObject> ReceivedByRecipient() const
    {
        QMap<QString, QJsonObject> byRecipient;
        for (const QString& text : Received()) {
            const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
            byRecipient.insert(message["to"].toString(), message);
        }
        return byRecipient;
    }
};

TEST_F(MailingRun, AMessageWrittenPreviewedAndSentToAGroupArrivesWhole)
{
    ASSERT_TRUE(RunStart("WriteAndSendToAGroup"));
    const QStringList received = Received();
    ASSERT_EQ(received.size(), 3) << DebugLog().toStdString();
    QStringList envelopes = servers->Envelopes();
    envelopes.sort();
    EXPECT_EQ(envelopes,
              QStringList({"news@example.org member0@mail0.example.org", "news@example.org member2@mail2.example.org",
                           "news@example.org member4@mail4.example.org"}));
    for (const QString& message : received) {
        const std::string text = message.toStdString();
        EXPECT_THAT(text, testing::HasSubstr("\"subject\": \"Spring concert\""));
        // The picture goes as an inline part beside the HTML, which names it by its content ID; the text file as an
        // attachment.
        const QJsonObject parsed = QJsonDocument::fromJson(message.toUtf8()).object();
        EXPECT_EQ(parsed["defects"].toArray().size(), 0) << text;
        EXPECT_THAT(parsed["tree"].toString().toStdString(), testing::HasSubstr("multipart/related("));
        QString html;
        QString pictureCid;
        QString attachment;
        for (const QJsonValue& value : parsed["parts"].toArray()) {
            const QJsonObject part = value.toObject();
            if (part["type"] == "text/html")
                html = part["text"].toString();
            else if (part["type"] == "image/png" && part["disposition"] != "attachment")
                pictureCid = part["cid"].toString().remove('<').remove('>');
            else if (part["disposition"] == "attachment")
                attachment = part["filename"].toString() + ": " + part["text"].toString();
        }
        ASSERT_FALSE(pictureCid.isEmpty()) << text;
        EXPECT_THAT(html.toStdString(), testing::HasSubstr(("src=\"cid:" + pictureCid + '"').toStdString()));
        EXPECT_THAT(html.toStdString(), testing::Not(testing::HasSubstr("choir logo.png\"")));
        EXPECT_EQ(attachment, "programme.txt: Bach: Magnificat\nHandel: Zadok the Priest\n");
        // The link, and the table with its caption, its two rows of two cells and the word in its last cell.
        EXPECT_THAT(
            html.toStdString(),
            testing::ContainsRegex("<a [^>]*href=\"https://tickets.example.org/spring\"[^>]*>our ticket page</a>"));
        EXPECT_THAT(html.toStdString(), testing::ContainsRegex("<table[^>]*cellpadding=\"6\""));
        EXPECT_THAT(html.toStdString(), testing::ContainsRegex("<caption[^>]*>Dates</caption>"));
        EXPECT_EQ(html.count("<tr"), 2) << text;
        EXPECT_EQ(html.count("<td"), 4) << text;
        EXPECT_THAT(html.toStdString(),
                    testing::ContainsRegex("<td[^>]*>[^<]*Concert[^<]*</td>\\s*</tr>\\s*(</tbody>)?\\s*</table>"));
        EXPECT_THAT(text, testing::Not(testing::HasSubstr("%FIRSTNAME%")));
        EXPECT_THAT(text, testing::Not(testing::HasSubstr("%CONDITION")));
    }
    const auto messageTo = [&](const QString& address) {
        for (const QString& message : received)
            if (message.contains(address))
                return message.toStdString();
        return std::string();
    };
    EXPECT_THAT(messageTo("member0@mail0.example.org"), testing::HasSubstr("Dear First0,"));
    EXPECT_THAT(messageTo("member0@mail0.example.org"), testing::HasSubstr("Wir sehen uns in Berlin!"));
    EXPECT_THAT(messageTo("member0@mail0.example.org"), testing::Not(testing::HasSubstr("See you at the concert!")));
    EXPECT_THAT(messageTo("member2@mail2.example.org"), testing::HasSubstr("Dear First2,"));
    EXPECT_THAT(messageTo("member2@mail2.example.org"), testing::HasSubstr("See you at the concert!"));
    EXPECT_THAT(messageTo("member2@mail2.example.org"), testing::Not(testing::HasSubstr("Berlin!")));
}

TEST_F(MailingRun, ACancelledOrFailedSendOrSaveKeepsTheMessage)
{
    ASSERT_TRUE(RunStart("CancelAndFailKeepTheText"));
    EXPECT_EQ(Received(), QStringList());
    EXPECT_EQ(Scalar("SELECT count(*) FROM qvn_task"), "0");
    EXPECT_FALSE(QFile::exists(Path("kept.qvn")));
}

TEST_F(MailingRun, AMessageScheduledInBatchesIsPausedEditedAndFinished)
{
    ASSERT_TRUE(RunStart("ScheduleInBatchesPauseEditFinish"));
    const QStringList received = Received();
    ASSERT_EQ(received.size(), 3) << DebugLog().toStdString();
    QStringList envelopes = servers->Envelopes();
    envelopes.sort();
    EXPECT_EQ(envelopes,
              QStringList({"news@example.org member0@mail0.example.org", "news@example.org member2@mail2.example.org",
                           "news@example.org member4@mail4.example.org"}));
    // The first batch went with the first draft, the rest with the message as edited in the Outbox.
    for (int n = 0; n < 2; ++n) {
        EXPECT_THAT(received[n].toStdString(), testing::HasSubstr("First draft."));
        EXPECT_THAT(received[n].toStdString(), testing::Not(testing::HasSubstr("Now with times.")));
    }
    EXPECT_THAT(received[2].toStdString(), testing::HasSubstr("Now with times."));
    EXPECT_EQ(Scalar("SELECT Status FROM qvn_task"), "5");
}

TEST_F(MailingRun, AWrongSmtpPortComesUpInTheErrorWindowInTheSystemsWords)
{
    quint16 unused = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        unused = probe.serverPort();
    }
    ChangeSetting("SMTP_Port=" + QString::number(servers->SmtpsPort), "SMTP_Port=" + QString::number(unused),
                  "Accounts.ini");
    qputenv("MAILING_RUN_UNUSED_PORT", QByteArray::number(unused));
    ASSERT_TRUE(RunStart("WrongPortShowsTheError"));
    EXPECT_EQ(Received(), QStringList());
    EXPECT_EQ(Scalar("SELECT Status FROM qvn_task"), "9");
    EXPECT_EQ(Scalar("SELECT SendingSpeed FROM qvn_task").toDouble(), 0.0) << "nothing sent, no speed";
}

// The child: one start of the program, as its main does it, in the parent's home and on the parent's screen.
class MailingStart : public testing::Test {
protected:
    MailingStart()
    {
        SetCommandLineParameters({});
        EXPECT_EQ(StartSingleInstance(), InstanceStart::Run);
        ConnectLayers();
        ConnectWindows();
    }

    ~MailingStart() override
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
    }

    /// The window's own area, as a picture of the program shows it.
    static void Screenshot(const QWidget& shown, const QString& name)
    {
        QTest::qWait(50);
        QCoreApplication::processEvents();
        const QRect area = shown.geometry();
        const QPixmap shot =
            QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        EXPECT_TRUE(shot.save(ScreenshotFolder() + '/' + name + ".png")) << name.toStdString();
    }

    /// Clicks the mode tree's node of the mode, and waits until the window shows it.
    void ClickMode(int mode)
    {
        QTreeWidget& tree = *window->Tree().Tree();
        QTreeWidgetItem* node = window->Tree().FindModeNode(mode);
        ASSERT_NE(node, nullptr);
        if (node->parent())
            node->parent()->setExpanded(true);
        tree.scrollToItem(node);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(node).center());
        driver->WaitFor([&] { return window->Display().LastAppliedMode() == mode; },
                        QString("mode %1 after a click on its node").arg(mode));
    }

    /// Checks a group in the group panel of the groups mode, with the mouse, so that a new message goes to it.
    void CheckGroup(const QString& name, qint64 members)
    {
        ClickMode(dmGroups);
        auto& groups = *window->Groups().TreeView();
        const QList<QTreeWidgetItem*> found = groups.findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        QStyleOptionViewItem option;
        option.initFrom(groups.viewport());
        option.rect = groups.visualItemRect(found[0]);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = groups.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &groups);
        QTest::mouseClick(groups.viewport(), Qt::LeftButton, {}, box.center());
        driver->WaitFor(
            [&] {
                const DataGrid* grid = window->Members().Grid();
                return grid && grid->View().model()->rowCount() == members;
            },
            "the group's members in the grid");
    }

    /// Picks a file in the program's file dialog, which the command opens, as the user types its name there.
    static void PickFile(WindowDriver& window, const QString& command, const QString& file)
    {
        const ExpectedDialog files([&](WindowDriver& dialog) {
            dialog.Type("fileNameEdit", file);
            dialog.Accept();
        });
        window.Trigger(command);
    }

    /// Clicks into the body below its last line, as the user does to write at its end, and types the text there.
    static void TypeIntoBody(WindowDriver& window, TfraEditor& editor, const QString& text)
    {
        if (!editor.HTMLMode)
            window.Trigger("actRichText");
        window.WaitFor([&] { return editor.HTMLMode && editor.IsDocumentReady(); }, "the editor's HTML document",
                       std::chrono::seconds(60));
        HtmlControl& html = editor.HTMLEditor();
        // The widget that draws the page and takes its mouse and keys lies at the end of the focus proxies.
        QWidget* page = &html;
        while (page->focusProxy())
            page = page->focusProxy();
        // The page takes keys once it has placed the caret where the click went.
        const QSignalSpy caret(&html, &HtmlControl::SelectionChanged);
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(page->width() / 2, 18));
        window.WaitFor([&] { return editor.HTMLActive() && page->hasFocus() && caret.count() > 0; },
                       "the caret in the body");
        html.MoveCaretToEnd();
        html.WaitForMirror();
        QTest::keyClicks(page, text);
        // The page keeps a blank typed last as a no-break space.
        window.WaitFor([&] { return html.WaitForMirror() && html.BodyText().replace(QChar(0xa0), ' ').contains(text); },
                       "the typed words");
    }

    /// Presses a key on the page that shows the body, where the caret is.
    static void PressInBody(TfraEditor& editor, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* page = &editor.HTMLEditor();
        while (page->focusProxy())
            page = page->focusProxy();
        QTest::keyClick(page, key, modifiers);
    }

    /// Opens a drop-down list with the mouse and goes to the item in it with the arrow keys and Return: the list
    /// takes no click on an item just after it opened.
    static void ChooseFromList(WindowDriver& dialog, const QString& comboName, const QString& text)
    {
        auto& combo = dialog.Find<QComboBox>(comboName);
        const int index = combo.findText(text, Qt::MatchExactly);
        ASSERT_GE(index, 0) << comboName.toStdString() << " has no " << text.toStdString();
        QTest::mouseClick(&combo, Qt::LeftButton);
        QAbstractItemView& list = *combo.view();
        dialog.WaitFor([&] { return list.isVisible(); }, comboName + "'s list");
        for (int row = list.currentIndex().row(); row != index; row += row < index ? 1 : -1)
            QTest::keyClick(&list, row < index ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(&list, Qt::Key_Return);
        dialog.WaitFor([&] { return !list.isVisible() && combo.currentIndex() == index; },
                       comboName + " showing " + text);
    }

    /// Clicks an item of a list, as the user picks it.
    static void ClickItem(QListWidget& list, const QString& text)
    {
        const QList<QListWidgetItem*> found = list.findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        list.scrollToItem(found[0]);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(found[0]).center());
    }

    /// Writes the message in the window: subject, a greeting with the member's first name from the field picker, a
    /// paragraph from the condition builder that depends on the member's city, a link from the link dialog, a picture,
    /// a table from the table dialog with a word typed into it, and an attachment.
    static void WriteMessage(WindowDriver& window, TfraEditor& editor)
    {
        window.Type("edtSubject", "Spring concert");
        if (!editor.HTMLMode)
            window.Trigger("actRichText");
        window.WaitFor([&] { return editor.HTMLMode && editor.IsDocumentReady(); }, "the editor's HTML document",
                       std::chrono::seconds(60));
        editor.SetHTMLBody(kHeading);
        window.WaitFor([&] { return editor.IsDocumentReady() && editor.GetHTMLSource().contains("Spring Concert"); },
                       "the heading in the editor", std::chrono::seconds(30));
        HtmlControl& html = editor.HTMLEditor();
        const auto enabled = [&](const char* name) {
            QAction* action = editor.Actions().Find(name);
            return action && action->isEnabled();
        };
        const auto newLine = [&] {
            html.MoveCaretToEnd();
            html.WaitForMirror();
            PressInBody(editor, Qt::Key_Return);
            html.WaitForMirror();
        };

        // "Dear", the first name from the field picker, and a comma.
        TypeIntoBody(window, editor, "");
        newLine();
        TypeIntoBody(window, editor, "Dear ");
        {
            const ExpectedDialog picker([&](WindowDriver& dialog) {
                ChooseFromList(dialog, "cmbCategory", "Common Fields");
                ClickItem(dialog.Find<QListWidget>("lbxFields"), "First Name");
                dialog.WaitFor([&] { return !dialog.Find<QLineEdit>("edtSelectedField").text().isEmpty(); },
                               "the chosen field");
                Screenshot(dialog.Window(), "mailing-05-field-picker");
                dialog.Click("btnOK");
            });
            window.Trigger("actPersonalize");
        }
        window.WaitFor([&] { return html.WaitForMirror() && editor.GetHTMLSource().contains("%FirstName%"); },
                       "the field in the body");
        TypeIntoBody(window, editor, ",");

        // A sentence for members in Berlin, another for the rest.
        newLine();
        {
            const ExpectedDialog builder([&](WindowDriver& dialog) {
                ChooseFromList(dialog, "cmbField", "City");
                ChooseFromList(dialog, "cmbEvaluator", "=");
                dialog.Type("edtValue", "Berlin");
                dialog.Type("memText", "Wir sehen uns in Berlin!");
                dialog.Type("memElseText", "See you at the concert!");
                Screenshot(dialog.Window(), "mailing-06-condition-builder");
                dialog.Click("btnOK");
            });
            window.Trigger("actConditionalText");
        }
        window.WaitFor([&] { return html.WaitForMirror() && editor.GetHTMLSource().contains("%CONDITION:END%"); },
                       "the condition in the body");

        // The ticket page behind words of its own, through Ctrl+K.
        newLine();
        TypeIntoBody(window, editor, "Tickets are on ");
        {
            const ExpectedDialog link([&](WindowDriver& dialog) {
                dialog.Type("edtLinkText", "our ticket page");
                ChooseFromList(dialog, "cmbLinkType", "Secure Web Link (https:)");
                dialog.Type("edtLinkTo", "https://tickets.example.org/spring");
                Screenshot(dialog.Window(), "mailing-07-insert-link");
                dialog.Click("btnOK");
            });
            PressInBody(editor, Qt::Key_K, Qt::ControlModifier);
        }
        window.WaitFor(
            [&] { return html.WaitForMirror() && editor.GetHTMLSource().contains("tickets.example.org/spring"); },
            "the link in the body");
        TypeIntoBody(window, editor, ".");
        newLine();
        TypeIntoBody(window, editor, "Bring a friend.");

        // The picture in a paragraph of its own.
        newLine();
        window.WaitFor([&] { return enabled("actPictureFromFile"); }, "the picture command");
        PickFile(window, "actPictureFromFile", PictureFile());
        window.WaitFor([&] { return html.Pictures().size() == 1; }, "the picture in the message");
        // It shows at its own size, not as a picture that failed to load.
        window.WaitFor(
            [&] {
                html.WaitForMirror();
                return html.Pictures().value(0).Width == 160;
            },
            "the picture shown in the editor");
        EXPECT_EQ(html.Pictures().value(0).Width, 160) << html.Pictures().value(0).Source.toStdString();

        // A table of two rows and two columns at the end, and the last of its cells written into.
        newLine();
        window.WaitFor([&] { return enabled("actNewTable"); }, "the new-table command");
        {
            const ExpectedDialog table([&](WindowDriver& dialog) {
                dialog.Type("edtCaption", "Dates");
                dialog.Type("spnColumns", "2");
                dialog.Type("spnRows", "2");
                dialog.Type("spnCellPadding", "6");
                dialog.Type("spnBorderWidth", "1");
                Screenshot(dialog.Window(), "mailing-08-table-properties");
                dialog.Click("btnOK");
            });
            window.Trigger("actNewTable");
        }
        window.WaitFor([&] { return html.WaitForMirror() && editor.GetHTMLSource().contains("<table"); },
                       "the table in the body");
        // A click into the body and the arrow key take the caret from the end into the table's last cell: the
        // first press may only step over the line break behind the table.
        TypeIntoBody(window, editor, "");
        PressInBody(editor, Qt::Key_Left);
        PressInBody(editor, Qt::Key_Left);
        ASSERT_TRUE(window.WaitFor(
            [&] {
                html.WaitForMirror();
                const HtmlSelectionState caret = html.Selection();
                return caret.InTable && caret.TableRow == 1 && caret.TableColumn == 1;
            },
            "the caret in the table's last cell"));
        PressInBody(editor, Qt::Key_End);
        QWidget* page = &html;
        while (page->focusProxy())
            page = page->focusProxy();
        QTest::keyClicks(page, "Concert");
        window.WaitFor([&] { return html.WaitForMirror() && editor.GetHTMLSource().contains("Concert</td>"); },
                       "the word in the table's last cell");

        PickFile(window, "actAttach", AttachmentFile());
        window.WaitFor([&] { return editor.Attachments().GetAttachments().size() == 1; }, "the attachment");
    }

    /// Tells which modal window has stood in front for a while, with a picture of the screen, so that a run that
    /// hangs on a question nobody expected says what it was.
    void WatchModalWindows()
    {
        m_watch.setInterval(5000);
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal == m_lastModal) {
                std::printf("Still in front: \"%s\" (%s)\n", qPrintable(modal->windowTitle()),
                            qPrintable(modal->objectName()));
                std::fflush(stdout);
                QGuiApplication::primaryScreen()->grabWindow(0).save(ScreenshotFolder() + "/mailing-in-front.png");
            }
            m_lastModal = modal;
        });
        m_watch.start();
    }

    /// Waits until the preview's page shows the text, with the message's picture at its own size.
    static void ShowsPreviewFor(WindowDriver& preview, const QString& text)
    {
        auto& page = preview.Find<HtmlControl>("webPreviewHTML");
        preview.WaitFor(
            [&] {
                page.WaitForMirror();
                return page.BodyText().contains(text) && page.Pictures().value(0).Width == 160;
            },
            "the preview of " + text);
        EXPECT_EQ(page.Pictures().value(0).Width, 160) << page.Pictures().value(0).Source.toStdString();
    }

    const ProgramState program;
    QTimer m_watch;
    QPointer<QWidget> m_lastModal;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<WindowDriver> driver;
};

TEST_F(MailingStart, DISABLED_WriteAndSendToAGroup)
{
    Start();
    CheckGroup(MemberListGroupName(1), 3);
    bool sent = false;
    {
        const ExpectedDialog message([&](WindowDriver& dialog) {
            auto& messageWindow = dynamic_cast<TdlgSendMessage&>(dialog.Window());
            TfraEditor& editor = messageWindow.Editor();
            EXPECT_EQ(messageWindow.Chooser().GetRecipientMode(), RecipientChoice::SelectedGroups);
            WriteMessage(dialog, editor);
            dialog.WaitFor([&] { return messageWindow.RecipientTotal() == 3; }, "the group's three recipients");
            // The document's view came after the window was on screen; the window keeps the main window out still.
            EXPECT_EQ(QApplication::activeModalWidget(), &messageWindow);
            Screenshot(dialog.Window(), "mailing-01-message-window");
            // The picture of the README.
            Screenshot(dialog.Window(), "message-window");

            // The preview shows the message as each recipient gets it: the first, then the next.
            {
                const ExpectedDialog preview([&](WindowDriver& box) {
                    auto& source = box.Find<QPlainTextEdit>("memHTMLSource");
                    box.WaitFor([&] { return source.toPlainText().contains("Dear First0,"); }, "the first recipient");
                    EXPECT_THAT(source.toPlainText().toStdString(), testing::HasSubstr("Wir sehen uns in Berlin!"));
                    ShowsPreviewFor(box, "Dear First0,");
                    Screenshot(box.Window(), "mailing-02-preview-first");
                    box.Click("btnNext");
                    box.WaitFor([&] { return source.toPlainText().contains("Dear First2,"); }, "the next recipient");
                    EXPECT_THAT(source.toPlainText().toStdString(), testing::HasSubstr("See you at the concert!"));
                    EXPECT_THAT(source.toPlainText().toStdString(), testing::Not(testing::HasSubstr("Berlin!")));
                    ShowsPreviewFor(box, "Dear First2,");
                    Screenshot(box.Window(), "mailing-03-preview-next");
                    box.Click("btnClose");
                });
                dialog.Trigger("actPreview");
            }
            dialog.Trigger("actSend");
            sent = dialog.WaitFor([&] { return !dialog.Window().isVisible(); }, "the window closed after sending");
        });
        driver->Trigger("actNewEmail");
    }
    ASSERT_TRUE(sent);
    // The task goes out from the sending timer, as soon as it is due.
    driver->WaitFor([] { return ReceivedCount() == 3; }, "the three messages at the server", std::chrono::seconds(90));
    Screenshot(*window, "mailing-04-sent");

    // The list's history tells what went out, and to how many.
    ClickMode(dmMailingListHistory);
    auto& history = driver->Find<DataGrid>("dxgHistory");
    const QString sentence = "The message, \"Spring concert\" was sent successfully to all 3 recipients";
    EXPECT_TRUE(driver->WaitFor(
        [&] {
            history.RefreshIfChanged();
            for (int row = 0; row < history.RowCount(); ++row)
                if (history.CellText(row, history.ColumnIndex("dxgHistoryHistoryCode")) == sentence)
                    return true;
            return false;
        },
        "the mailing in the list's history"));
    Screenshot(*window, "mailing-04-sent-history");
}

TEST_F(MailingStart, DISABLED_WrongPortShowsTheError)
{
    Start();
    CheckGroup(MemberListGroupName(1), 3);
    QString shown;
    ExpectedDialog dialogs([&](WindowDriver& dialog) {
        auto& messageWindow = dynamic_cast<TdlgSendMessage&>(dialog.Window());
        dialog.Type("edtSubject", "Wrong port");
        TypeIntoBody(dialog, messageWindow.Editor(), "Never sent.");
        dialog.Trigger("actSend");
        dialog.WaitFor([&] { return !dialog.Window().isVisible(); }, "the window closed after sending");
    });
    // The run that cannot connect comes up in the sending-error window, as "Always show sending errors" asks.
    dialogs.Then([&](WindowDriver& box) {
        shown = box.Find<QPlainTextEdit>("lblError").toPlainText();
        Screenshot(box.Window(), "mailing-20-wrong-port-error");
        box.Click("btnContinue");
    });
    driver->Trigger("actNewEmail");
    ASSERT_TRUE(driver->WaitFor([&] { return dialogs.Handled() == 2; }, "the error window", std::chrono::seconds(60)));
    const QString port = qEnvironmentVariable("MAILING_RUN_UNUSED_PORT");
    EXPECT_THAT(
        shown.toStdString(),
        testing::HasSubstr(("Could not connect to localhost port " + port + ": Connection refused").toStdString()));
    EXPECT_THAT(shown.toStdString(), testing::Not(testing::HasSubstr("Socket Error")));
    ClickMode(dmOutbox);
    auto& tasks = driver->Find<DataGrid>("dxgSendTasks");
    ASSERT_TRUE(driver->WaitFor([&] { return tasks.RowCount() == 1; }, "the task in the Outbox"));
    const QString status = tasks.CellText(0, tasks.ColumnIndex("dxgSendTasksStatus"));
    EXPECT_THAT(status.toStdString(), testing::HasSubstr(("localhost port " + port).toStdString()));
    EXPECT_EQ(tasks.CellText(0, tasks.ColumnIndex("dxgSendTasksSendingSpeed")), "");
    Screenshot(*window, "mailing-21-wrong-port-outbox");
}

TEST_F(MailingStart, DISABLED_CancelAndFailKeepTheText)
{
    Start();
    CheckGroup(MemberListGroupName(1), 3);
    const QString words = "These words must stay.";
    {
        const ExpectedDialog message([&](WindowDriver& dialog) {
            auto& messageWindow = dynamic_cast<TdlgSendMessage&>(dialog.Window());
            TfraEditor& editor = messageWindow.Editor();
            dialog.Type("edtSubject", "Kept");
            TypeIntoBody(dialog, editor, words);
            const auto kept = [&](const std::string& after) {
                EXPECT_TRUE(dialog.Window().isVisible()) << after;
                editor.HTMLEditor().WaitForMirror();
                EXPECT_THAT(editor.HTMLEditor().BodyText().toStdString(), testing::HasSubstr(words.toStdString()))
                    << after;
                EXPECT_EQ(dialog.Find<QLineEdit>("edtSubject").text(), "Kept") << after;
                EXPECT_TRUE(editor.IsModified()) << after;
            };

            // A schedule that the user cancels sends and stores nothing.
            {
                const ExpectedDialog schedule([&](WindowDriver& box) {
                    Screenshot(box.Window(), "mailing-10-schedule-dialog");
                    box.Click("btnCancel");
                });
                dialog.Trigger("actSendScheduled");
            }
            kept("a cancelled schedule");

            // Another program holds the list, so the task cannot be stored.
            {
                sqlite3* other = nullptr;
                const QByteArray list =
                    QFile::encodeName(qEnvironmentVariable("HOME") + "/.local/share/Vantorel/Quorvane/DB/qvn_main.dat");
                ASSERT_EQ(sqlite3_open(list.constData(), &other), SQLITE_OK);
                ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
                const MessageLog messages;
                dialog.Trigger("actSend");
                sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
                sqlite3_close(other);
                ASSERT_FALSE(messages.Texts.isEmpty());
                EXPECT_THAT(messages.Texts.join('\n').toStdString(),
                            testing::HasSubstr("another program holds the database for writing"));
            }
            kept("a failed send");

            // Closing asks to save; a cancelled file choice and a file that cannot be written keep the window.
            for (const QString& file : {QString(), qEnvironmentVariable("HOME") + "/programme.txt/kept.qvn"}) {
                ExpectedDialog question([&](WindowDriver& box) {
                    EXPECT_EQ(box.Find<QLabel>("qt_msgbox_label").text(), "Do you want to save changes?");
                    box.Click("btnYes");
                });
                question.Then([&](WindowDriver& files) {
                    if (file.isEmpty()) {
                        files.Cancel();
                        return;
                    }
                    files.Type("fileNameEdit", file);
                    files.Accept();
                });
                if (!file.isEmpty())
                    question.Then([&](WindowDriver& box) {
                        Screenshot(box.Window(), "mailing-12-save-failed");
                        EXPECT_THAT(box.Find<QLabel>("qt_msgbox_label").text().toStdString(),
                                    testing::HasSubstr("An error was encountered saving the message to"));
                        box.Accept();
                    });
                dialog.Close();
                dialog.WaitFor([&] { return question.Handled() == (file.isEmpty() ? 2 : 3); }, "the save's dialogs");
                kept(file.isEmpty() ? "a cancelled save" : "a failed save");
            }

            // Only No lets the message go.
            const ExpectedDialog discard([](WindowDriver& box) { box.Click("btnNo"); });
            dialog.Close();
            dialog.WaitFor([&] { return !dialog.Window().isVisible(); }, "the window closed without saving");
        });
        driver->Trigger("actNewEmail");
    }
}

TEST_F(MailingStart, DISABLED_ScheduleInBatchesPauseEditFinish)
{
    Start();
    CheckGroup(MemberListGroupName(1), 3);
    // Scheduled in batches of two, an hour apart.
    {
        const ExpectedDialog message([&](WindowDriver& dialog) {
            auto& messageWindow = dynamic_cast<TdlgSendMessage&>(dialog.Window());
            dialog.Type("edtSubject", "Rehearsal times");
            TypeIntoBody(dialog, messageWindow.Editor(), "First draft.");
            {
                const ExpectedDialog schedule([&](WindowDriver& box) {
                    box.Tick("rdbStartNow");
                    box.Tick("chkSendSome");
                    box.Type("spnSendCount", "2");
                    box.Tick("rdbSendDelay");
                    box.Type("spnSendDelay", "1");
                    box.Pick("cmbSendDelay", "hours");
                    box.Type("edtName", "Rehearsals");
                    Screenshot(box.Window(), "mailing-20-schedule-in-batches");
                    box.Accept();
                });
                dialog.Trigger("actSendScheduled");
            }
            dialog.WaitFor([&] { return !dialog.Window().isVisible(); }, "the window closed once scheduled");
        });
        driver->Trigger("actNewEmail");
    }
    driver->WaitFor([] { return ReceivedCount() == 2; }, "the first batch at the server", std::chrono::seconds(90));

    // In the Outbox: paused, its message edited, and sent on.
    ClickMode(dmOutbox);
    auto& tasks = driver->Find<DataGrid>("dxgSendTasks");
    driver->WaitFor([&] { return tasks.View().model()->rowCount() == 1; }, "the task in the Outbox");
    QTest::mouseClick(tasks.View().viewport(), Qt::LeftButton, {},
                      tasks.View().visualRect(tasks.View().model()->index(0, 1)).center());
    const auto status = [] { return dmQV().DBQV.QueryValue("SELECT Status FROM qvn_task").AsInteger(); };
    driver->Trigger("actPauseTask");
    driver->WaitFor([&] { return status() == 11; }, "the task paused");
    Screenshot(*window, "mailing-21-outbox-paused");
    {
        const ExpectedDialog edit([&](WindowDriver& dialog) {
            auto& messageWindow = dynamic_cast<TdlgSendMessage&>(dialog.Window());
            EXPECT_TRUE(messageWindow.EditMode());
            TfraEditor& editor = messageWindow.Editor();
            dialog.WaitFor([&] { return editor.IsDocumentReady() && editor.GetHTMLSource().contains("First draft."); },
                           "the task's message", std::chrono::seconds(30));
            TypeIntoBody(dialog, editor, "Now with times.");
            Screenshot(dialog.Window(), "mailing-22-task-message-edited");
            dialog.Trigger("actSaveChanges");
            dialog.WaitFor([&] { return !dialog.Window().isVisible(); }, "the window closed once saved");
        });
        driver->Trigger("actEditTaskMessage");
    }
    EXPECT_EQ(status(), 11) << "still paused after the edit";
    // Send Now in the task's window, clicked as the user clicks it: the task goes without waiting for the user to
    // stop working.
    {
        const ExpectedDialog properties([&](WindowDriver& dialog) {
            QAction* sendNow = dialog.Window().findChild<QAction*>("actSendNowHeader");
            QToolButton* button = nullptr;
            for (QToolButton* candidate : dialog.Window().findChildren<QToolButton*>())
                if (candidate->defaultAction() == sendNow && candidate->isVisible())
                    button = candidate;
            ASSERT_NE(button, nullptr);
            Screenshot(dialog.Window(), "mailing-23-task-window");
            QTest::mouseClick(button, Qt::LeftButton);
            dialog.WaitFor([&] { return !dialog.Window().isVisible(); }, "the task's window closed");
        });
        QTest::mouseDClick(tasks.View().viewport(), Qt::LeftButton, {},
                           tasks.View().visualRect(tasks.View().model()->index(0, 1)).center());
    }
    EXPECT_FALSE(UserRecentlyActive()) << "the click on Send Now holds nothing back";
    tasks.RefreshData();
    EXPECT_NE(tasks.CellText(0, tasks.ColumnIndex("dxgSendTasksStatus")), "Waiting for Inactivity");
    driver->WaitFor([] { return ReceivedCount() == 3; }, "the rest at the server", std::chrono::seconds(90));
    driver->WaitFor([&] { return status() == 5; }, "the task completed", std::chrono::seconds(30));
}

}  // namespace
