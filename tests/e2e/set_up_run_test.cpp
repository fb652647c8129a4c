// A newcomer's set-up from an empty home to a list that takes subscriptions by mail: the real program's start-up and
// windows on a screen of its own with a window manager, driven through their controls with real events, against real
// SMTP and POP3 servers on loopback. Each start of the program is a child process (this test program, running the
// test of one start); the parent keeps the servers, so that both starts reach the same ones, and puts into the
// mailbox what a child asks for.

#include "app/connect_layers.h"
#include "app/instance_hand_over.h"
#include "app/program_start.h"
#include "app/settings_load.h"
#include "database/data_module.h"
#include "foundation/scoped_value.h"
#include "foundation/settings/request_settings.h"
#include "net/mail_network.h"
#include "platform/command_line.h"
#include "platform/program_state.h"
#include "tests/e2e/child_test.h"
#include "tests/support/mail_servers.h"
#include "tests/support/program_test.h"
#include "tests/support/virtual_screen.h"
#include "tests/ui/support/window_driver.h"
#include "ui/connect_windows.h"
#include "ui/controls/data_grid.h"
#include "ui/editor/editor_frame.h"
#include "ui/main/display_modes.h"
#include "ui/main/main_window.h"
#include "ui/main/member_grid.h"
#include "ui/main/mode_tree.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <functional>
#include <utility>

namespace {

constexpr int kChildTimeoutMs = 240'000;
constexpr char kSmtpPortVariable[] = "SET_UP_RUN_SMTP_PORT";
constexpr char kPopPortVariable[] = "SET_UP_RUN_POP3S_PORT";

QString Home()
{
    return qEnvironmentVariable("HOME");
}

/// Where a child leaves the messages that the parent puts into the mailbox.
QString DropFolder()
{
    return Home() + "/drop";
}

QString SettingsFile(const char* name)
{
    return Home() + "/.local/share/Vantorel/Quorvane/" + name;
}

QByteArray Contents(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

/// The lines of a settings file, with the marker counter that every start moves on taken out and returned apart.
QStringList SettingsLines(const QByteArray& text, qint64* marker = nullptr)
{
    static const QRegularExpression counter("^CurrentSearchFilterValue=(-?\\d+)$");
    QStringList lines;
    for (const QString& line : QString::fromUtf8(text).split('\n')) {
        if (const QRegularExpressionMatch match = counter.match(line); match.hasMatch()) {
            if (marker)
                *marker = match.captured(1).toLongLong();
            continue;
        }
        lines.append(line);
    }
    return lines;
}

/// The lines that one text has and the other lacks, marked "-" for the first and "+" for the second.
QStringList Differences(const QStringList& before, const QStringList& after)
{
    QStringList differences;
    for (const QString& line : before)
        if (!after.contains(line))
            differences.append("-" + line);
    for (const QString& line : after)
        if (!before.contains(line))
            differences.append("+" + line);
    return differences;
}

/// A caption as part of a file name: "Email Processing" gives "email-processing".
QString Slug(const QString& caption)
{
    static const QRegularExpression others("[^a-z0-9]+");
    static const QRegularExpression ends("^-+|-+$");
    return caption.toLower().remove('&').replace(others, "-").remove(ends);
}

// The parent: the servers, the screen, and the starts in order.
class SetUpRun : public ProgramTest {
protected:
    void SetUp() override
    {
        servers = std::make_unique<MailServers>(Path("servers"), MailServerSet{.Smtp = true, .Pop3 = true});
        ASSERT_EQ(servers->Error(), "");
        QDir().mkpath(Path("drop"));
        QDir().mkpath(ScreenshotFolder());
    }

    /// Runs one start in a child on the screen, putting into the mailbox what it leaves in the drop folder while it
    /// runs; true when its test passed.
    bool RunStart(const VirtualScreen& screen, const QString& start)
    {
        QProcessEnvironment environment = screen.Environment();
        environment.insert("QUORVANE_SCREENSHOTS", ScreenshotFolder());
        // The servers' certificate is verified against their own authority.
        environment.insert("SSL_CERT_FILE", servers->CaFile());
        environment.insert(kSmtpPortVariable, QString::number(servers->SmtpPort));
        environment.insert(kPopPortVariable, QString::number(servers->Pop3sPort));
        QProcess child;
        StartChildTest(child, environment, Path(), "SetUpStart.DISABLED_" + start);
        return ChildTestPassed(child, kChildTimeoutMs, [this] {
            for (const QFileInfo& drop : QDir(Path("drop")).entryInfoList({"*.eml"}, QDir::Files, QDir::Name)) {
                EXPECT_TRUE(servers->DropMessage(ReadFile(drop.filePath()))) << drop.fileName().toStdString();
                QFile::remove(drop.filePath());
            }
        });
    }

    std::unique_ptr<MailServers> servers;
};

TEST_F(SetUpRun, FromAnEmptyHomeToAConfirmedSubscriptionAndARestart)
{
    const VirtualScreen screen({1280, 800});
    ASSERT_EQ(screen.Error(), "");
    ASSERT_TRUE(RunStart(screen, "SetUpAndFirstSubscription"));
    // Both servers were logged on to with the account that the wizard was given, and nothing else.
    EXPECT_FALSE(servers->Logons().isEmpty());
    for (const QString& logon : servers->Logons())
        EXPECT_TRUE(logon.endsWith(" list")) << logon.toStdString();
    EXPECT_FALSE(servers->Pop3Logons().isEmpty());
    for (const QString& logon : servers->Pop3Logons())
        EXPECT_TRUE(logon.startsWith("user=<list>")) << logon.toStdString();
    // The test message and the confirmation request, both from the address the wizard was given.
    const QStringList envelopes = servers->Envelopes();
    ASSERT_EQ(envelopes.size(), 2);
    EXPECT_EQ(envelopes[0], "news@example.org news@example.org");
    EXPECT_EQ(envelopes[1], "news@example.org ann@example.org");

    EXPECT_TRUE(RunStart(screen, "RestartShowsTheChoicesAndOkChangesNothing"));
}

/// Answers each modal dialog that stays in front for ten seconds while no ExpectedDialog script drives it: notes its
/// title, leaves a screenshot of it, and closes it with its accepting button. A dialog that nobody expected then shows
/// in the test's result instead of holding the run; a script that takes long on a busy machine keeps its dialog.
class DialogWatch : public QObject {
public:
    explicit DialogWatch(std::function<void(const QString& name)> screenshot) : m_screenshot(std::move(screenshot))
    {
        m_timer.setInterval(250);
        connect(&m_timer, &QTimer::timeout, this, &DialogWatch::Poll);
        m_timer.start();
    }

    /// The titles and texts of the dialogs answered, in order; taken and cleared.
    QStringList Take() { return std::exchange(m_seenTexts, {}); }

private:
    void Poll()
    {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || m_busy || ExpectedDialog::IsScripted(*dialog)) {
            m_ticks = 0;
            return;
        }
        if (dialog != m_seen) {
            m_seen = dialog;
            m_ticks = 0;
        }
        if (++m_ticks < 40)
            return;
        const ScopedValue busy(m_busy, true);
        const auto* label = dialog->findChild<QLabel*>("qt_msgbox_label");
        m_seenTexts << dialog->windowTitle() + (label ? ": " + label->text() : QString());
        m_screenshot("set-up-unexpected-" + Slug(dialog->windowTitle()));
        WindowDriver(*dialog).Accept();
        m_ticks = 0;
    }

    std::function<void(const QString&)> m_screenshot;
    QTimer m_timer;
    QPointer<QWidget> m_seen;
    int m_ticks = 0;
    bool m_busy = false;
    QStringList m_seenTexts;
};

// The child: one start of the program, as its main does it, in the parent's home and on the parent's screen.
class SetUpStart : public testing::Test {
protected:
    SetUpStart()
    {
        SetCommandLineParameters({});
        EXPECT_EQ(StartSingleInstance(), InstanceStart::Run);
        ConnectLayers();
        ConnectWindows();
        // This server's submission port takes STARTTLS, as 587 does.
        Instance<MailNetwork>().StartTlsPorts.append(SmtpPort());
    }

    ~SetUpStart() override
    {
        if (window && window->isVisible()) {
            driver->Close();
            driver->WaitFor([] { return LifeCycle().Closed; }, "the end of the close sequence");
        }
        EXPECT_EQ(dialogs.Take(), QStringList{});
    }

    static quint16 SmtpPort() { return quint16(qEnvironmentVariableIntValue(kSmtpPortVariable)); }
    static quint16 PopPort() { return quint16(qEnvironmentVariableIntValue(kPopPortVariable)); }

    /// The window, up to the end of its first show.
    void Start()
    {
        window = std::make_unique<MainWindow>();
        LifeCycle().StartProgram();
        driver = std::make_unique<WindowDriver>(*window);
        driver->WaitFor([] { return Instance<SettingsState>().StartupDisplayDone; }, "the end of the first show",
                        std::chrono::seconds(60));
    }

    /// What the whole screen shows, the window manager's frames included.
    void Screenshot(const QString& name)
    {
        QTest::qWait(50);
        QCoreApplication::processEvents();
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        EXPECT_TRUE(shot.save(ScreenshotFolder() + "/set-up-" + name + ".png")) << name.toStdString();
    }

    /// Brings a page of the Options dialog forward with a click on its tab.
    static void ClickTab(WindowDriver& options, int page)
    {
        auto& pages = options.Find<QTabWidget>("pgcOptions");
        QTabBar& tabs = *pages.tabBar();
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(page).center());
        options.WaitFor([&] { return pages.currentIndex() == page; }, QString("page %1 of the options").arg(page));
    }

    /// Brings each page of the Options dialog forward in turn, with a screenshot of each.
    void ScreenshotEveryPage(WindowDriver& options, const QString& prefix)
    {
        auto& pages = options.Find<QTabWidget>("pgcOptions");
        for (int page = 0; page < pages.count(); ++page) {
            if (!pages.isTabVisible(page))
                continue;
            ClickTab(options, page);
            Screenshot(QString("%1-%2-%3").arg(prefix).arg(page, 2, 10, QChar('0')).arg(Slug(pages.tabText(page))));
        }
    }

    /// The messages that the SMTP server kept, as the reader script gives them, oldest first.
    static QList<QJsonObject> Received()
    {
        QList<QJsonObject> messages;
        QDir stored(Home() + "/servers/stored/new");
        for (const QFileInfo& file : stored.entryInfoList(QDir::Files, QDir::Time | QDir::Reversed))
            messages.append(QJsonDocument::fromJson(ParseWithPython(file.filePath()).toUtf8()).object());
        return messages;
    }
    static qsizetype ReceivedCount() { return QDir(Home() + "/servers/stored/new").entryList(QDir::Files).size(); }

    /// Has the parent put a message into the mailbox, and waits until it is there.
    void Drop(const QByteArray& from, const QByteArray& subject, const QByteArray& body)
    {
        const QString file = QString("%1/%2.eml").arg(DropFolder()).arg(++m_dropped, 4, 10, QChar('0'));
        const QByteArray date =
            QLocale::c().toString(QDateTime::currentDateTimeUtc(), "ddd, dd MMM yyyy hh:mm:ss +0000").toLatin1();
        QFile out(file + ".part");
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("From: " + from + "\r\nTo: news@example.org\r\nSubject: " + subject + "\r\nDate: " + date +
                  "\r\nMessage-ID: <set-up-" + QByteArray::number(m_dropped) + "@example.net>\r\n\r\n" + body + "\r\n");
        out.close();
        ASSERT_TRUE(QFile::rename(file + ".part", file));
        ASSERT_TRUE(driver->WaitFor([&] { return !QFile::exists(file); }, "the message in the mailbox"));
    }

    /// Whether the subscriber is a member; the new list starts with a sample member of its own.
    static qint64 Members()
    {
        return dmQV().DBQV.QueryValue("SELECT COUNT(*) FROM qvn_main WHERE Email = 'ann@example.org'").AsInteger();
    }

    /// Checks the mailbox as the main window's command does.
    void CheckForMessages() { driver->Trigger("actCheckForNew"); }

    const ProgramState program;
    DialogWatch dialogs{[this](const QString& name) { Screenshot(name); }};
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<WindowDriver> driver;
    int m_dropped = 0;
};

TEST_F(SetUpStart, DISABLED_SetUpAndFirstSubscription)
{
    // The first start opens the wizard by itself. The list's mail comes from its POP mailbox, over TLS, and goes out
    // through the provider's SMTP server with STARTTLS and a log-on.
    {
        const ExpectedDialog setUp([&](WindowDriver& wizard) {
            int page = 0;
            const auto shot = [&] { Screenshot(QString("wizard-%1").arg(++page)); };
            const auto next = [&] {
                shot();
                wizard.Click("btnNext");
            };
            EXPECT_EQ(wizard.Window().windowTitle(), "Welcome to Quorvane");
            next();
            EXPECT_TRUE(wizard.Find<QRadioButton>("rbEmailNone").isChecked());
            next();
            wizard.Tick("rbRetrievePOP");
            next();
            wizard.Type("edtPOPServer", "127.0.0.1");
            wizard.Tick("chkUseSSL");
            wizard.Type("spnPOPPort", QString::number(PopPort()));
            wizard.Type("edtUsername", "list");
            wizard.Type("edtPassword", "secret");
            {
                const ExpectedDialog tested([&](WindowDriver& box) {
                    EXPECT_THAT(box.Find<QLabel>("qt_msgbox_label").text().toStdString(),
                                testing::HasSubstr("successfully connected to your POP Server"));
                    Screenshot("wizard-pop-tested");
                    box.Accept();
                });
                wizard.Click("btnTestAccount");
            }
            next();
            wizard.Tick("rbSendSMTP");
            next();
            wizard.Type("edtSMTPServer", "127.0.0.1");
            wizard.Type("spnSMTPPort", QString::number(SmtpPort()));
            wizard.Tick("chkSMTPSSL");
            wizard.Tick("chkSMTPLogon");
            wizard.Type("edtSMTPUsername", "list");
            wizard.Type("edtSMTPPassword", "secret");
            next();
            wizard.Type("edtSenderName", "Club News");
            wizard.Type("edtReplyAddress", "news@example.org");
            // Hidden addresses: the "To" address that every message shows, as the wizard suggests it.
            EXPECT_TRUE(wizard.Find<QRadioButton>("rbMultipleRecipients").isChecked());
            auto& suggest = wizard.Find<QLabel>("lnkSuggest");
            QTest::mouseClick(&suggest, Qt::LeftButton, {}, suggest.rect().center());
            EXPECT_THAT(
                wizard.Find<QLineEdit>("edtDefaultToAddress").text().toStdString(),
                testing::AllOf(testing::HasSubstr("Mailing List Members"), testing::HasSubstr("<news@example.org>")));
            next();
            shot();
            wizard.Click("btnFinish");
        });
        Start();
        ASSERT_TRUE(driver->WaitFor([&] { return setUp.Handled() == 1; }, "the set-up wizard"));
    }
    Screenshot("main-window");
    ASSERT_EQ(dialogs.Take(), QStringList{});

    // Options: a test message through the administrator's profile, from the list of profiles; then double opt-in
    // for subscriptions, with a confirmation message of the user's own.
    {
        const ExpectedDialog options([&](WindowDriver& dialog) {
            ScreenshotEveryPage(dialog, "options");
            ClickTab(dialog, 4);
            {
                const ExpectedDialog profiles([&](WindowDriver& list) {
                    auto& names = list.Find<QListWidget>("lbxSendingProfiles");
                    ASSERT_EQ(names.count(), 1);
                    QTest::mouseClick(names.viewport(), Qt::LeftButton, {},
                                      names.visualItemRect(names.item(0)).center());
                    Screenshot("sending-profiles");
                    {
                        ExpectedDialog test([&](WindowDriver& destination) {
                            const auto* address = destination.Window().findChild<QLineEdit*>();
                            ASSERT_NE(address, nullptr);
                            EXPECT_THAT(address->text().toStdString(), testing::HasSubstr("<news@example.org>"));
                            Screenshot("test-message-address");
                            destination.Accept();
                        });
                        test.Then([&](WindowDriver& done) {
                            EXPECT_THAT(done.Find<QLabel>("qt_msgbox_label").text().toStdString(),
                                        testing::HasSubstr("completed successfully"));
                            Screenshot("test-message-sent");
                            done.Accept();
                        });
                        list.Click("btnSendTest");
                    }
                    list.WaitFor([] { return ReceivedCount() == 1; }, "the test message at the SMTP server");
                    list.Click("btnOK");
                });
                dialog.Click("btnSendingProfiles");
            }
            ClickTab(dialog, 2);
            {
                const ExpectedDialog message([&](WindowDriver& editor) {
                    EXPECT_EQ(editor.Find<QLineEdit>("edtSubject").text(), "Confirm your Subscription");
                    auto& body = editor.Find<TfraEditor>("fraEditor");
                    editor.WaitFor([&] { return body.IsDocumentReady(); }, "the message's text in the editor",
                                   std::chrono::seconds(60));
                    editor.Type("edtSubject", "Please confirm: Club News");
                    Screenshot("confirmation-message");
                    editor.Trigger("actOK");
                });
                dialog.Tick("chkSubscribeDoubleOptIn");
            }
            Screenshot("options-double-opt-in-on");
            dialog.Click("btnOK");
        });
        driver->Trigger("actOptions");
    }
    const QList<QJsonObject> test = Received();
    ASSERT_EQ(test.size(), 1);
    EXPECT_THAT(test[0]["to"].toString().toStdString(), testing::HasSubstr("<news@example.org>"));
    EXPECT_THAT(test[0]["from"].toString().toStdString(), testing::HasSubstr("news@example.org"));
    ASSERT_EQ(dialogs.Take(), QStringList{});

    // A subscription by mail: the check sends a confirmation request, and nobody joins yet.
    ASSERT_EQ(Members(), 0);
    Drop("Ann Lee <ann@example.org>", "subscribe", "subscribe");
    CheckForMessages();
    ASSERT_TRUE(
        driver->WaitFor([] { return ReceivedCount() == 2; }, "the confirmation request", std::chrono::seconds(60)));
    const QJsonObject request = Received().value(1);
    EXPECT_THAT(request["to"].toString().toStdString(), testing::HasSubstr("<ann@example.org>"));
    const QString subject = request["subject"].toString();
    EXPECT_THAT(subject.toStdString(), testing::HasSubstr("Please confirm: Club News"));
    EXPECT_THAT(subject.toStdString(), testing::HasSubstr("(QVN-ID:"));
    EXPECT_EQ(Members(), 0) << "nobody joins before confirming";
    Screenshot("confirmation-requested");

    // The reply to the request, with its subject kept, makes the member.
    Drop("Ann Lee <ann@example.org>", "Re: " + subject.toUtf8(), "Yes, please.");
    CheckForMessages();
    ASSERT_TRUE(driver->WaitFor([] { return Members() == 1; }, "the new member", std::chrono::seconds(60)));
    EXPECT_EQ(dmQV().DBQV.QueryValue("SELECT FullName FROM qvn_main WHERE Email = 'ann@example.org'").AsString(),
              "Ann Lee");
    // The first subscription takes the example member of the new list away; the grid of all members shows the new
    // member alone.
    EXPECT_EQ(dmQV().DBQV.QueryValue("SELECT COUNT(*) FROM qvn_main").AsInteger(), 1);
    QTreeWidget& modes = *window->Tree().Tree();
    QTreeWidgetItem* allMembers = window->Tree().FindModeNode(dmAllMembers);
    ASSERT_NE(allMembers, nullptr);
    QTest::mouseClick(modes.viewport(), Qt::LeftButton, {}, modes.visualItemRect(allMembers).center());
    ASSERT_TRUE(driver->WaitFor([&] { return window->Display().LastAppliedMode() == dmAllMembers; }, "All Members"));
    const DataGrid* grid = window->Members().Grid();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(driver->WaitFor([&] { return grid->View().model()->rowCount() == 1; }, "the member in the grid"));
    Screenshot("member-confirmed");
}

TEST_F(SetUpStart, DISABLED_RestartShowsTheChoicesAndOkChangesNothing)
{
    Start();
    ASSERT_EQ(dialogs.Take(), QStringList{}) << "no wizard on the second start";
    EXPECT_EQ(Members(), 1);
    const QByteArray settings = Contents(SettingsFile("Settings.ini"));
    const QByteArray accounts = Contents(SettingsFile("Accounts.ini"));
    ASSERT_FALSE(settings.isEmpty());
    ASSERT_FALSE(accounts.isEmpty());
    // The passwords of both servers are kept, but not readable in the files.
    EXPECT_FALSE(settings.contains("secret"));
    EXPECT_FALSE(accounts.contains("secret"));

    // Changes that Cancel throws away, in memory and on disk.
    {
        const ExpectedDialog options([&](WindowDriver& dialog) {
            ClickTab(dialog, 1);
            dialog.Tick("chkAutoCheck");
            ClickTab(dialog, 2);
            dialog.Tick("chkSubscribeDoubleOptIn", false);
            ClickTab(dialog, 4);
            dialog.Tick("rdbEmailSingleRecipients");
            Screenshot("restart-options-changed");
            dialog.Click("btnCancel");
        });
        driver->Trigger("actOptions");
    }
    EXPECT_TRUE(Instance<TDoubleOptInSettings>().SubscribeDoubleOptIn);
    EXPECT_EQ(Contents(SettingsFile("Settings.ini")).toStdString(), settings.toStdString());
    EXPECT_EQ(Contents(SettingsFile("Accounts.ini")).toStdString(), accounts.toStdString());

    {
        const ExpectedDialog options([&](WindowDriver& dialog) {
            ScreenshotEveryPage(dialog, "restart-options");

            // The mailbox, as the wizard was told it; Cancel in its editor keeps it so.
            ClickTab(dialog, 1);
            auto& retrieval = dialog.Find<QListWidget>("cbxRetrievalAccounts");
            ASSERT_EQ(retrieval.count(), 1);
            QTest::mouseClick(retrieval.viewport(), Qt::LeftButton, {},
                              retrieval.visualItemRect(retrieval.item(0)).center());
            {
                const ExpectedDialog account([&](WindowDriver& editor) {
                    EXPECT_EQ(editor.Find<QLineEdit>("edtPOPServer").text(), "127.0.0.1");
                    EXPECT_EQ(editor.Find<QSpinBox>("spnPOPPort").value(), PopPort());
                    EXPECT_EQ(editor.Find<QLineEdit>("edtUsername").text(), "list");
                    EXPECT_EQ(editor.Find<QLineEdit>("edtPassword").text(), "secret");
                    EXPECT_TRUE(editor.Find<QCheckBox>("chkUseSSL").isChecked());
                    Screenshot("restart-retrieval-account");
                    editor.Click("btnCancel");
                });
                dialog.Click("btnEditAccount");
            }

            EXPECT_FALSE(dialog.Find<QCheckBox>("chkAutoCheck").isChecked());
            ClickTab(dialog, 2);
            EXPECT_TRUE(dialog.Find<QCheckBox>("chkSubscribeDoubleOptIn").isChecked());

            // The administrator's profile, as the wizard made it.
            ClickTab(dialog, 4);
            EXPECT_FALSE(dialog.Find<QComboBox>("cmbAdminSendingProfile").currentText().isEmpty());
            EXPECT_TRUE(dialog.Find<QRadioButton>("rdbEmailMultipleRecipients").isChecked());
            EXPECT_THAT(dialog.Find<QComboBox>("cmbToAddress").currentText().toStdString(),
                        testing::HasSubstr("<news@example.org>"));
            {
                const ExpectedDialog profile([&](WindowDriver& editor) {
                    EXPECT_EQ(editor.Find<QLineEdit>("edtFromName").text(), "Club News");
                    EXPECT_EQ(editor.Find<QLineEdit>("edtFromAddress").text(), "news@example.org");
                    Screenshot("restart-profile-details");
                    auto& pages = editor.Find<QTabWidget>("pgcWizard");
                    for (int page = 0; page < pages.count(); ++page)
                        if (pages.widget(page)->objectName() == "tabSmtp")
                            pages.setCurrentIndex(page);
                    EXPECT_EQ(editor.Find<QLineEdit>("edtSmtpHost").text(), "127.0.0.1");
                    EXPECT_TRUE(editor.Find<QCheckBox>("chkSmtpSSL").isChecked());
                    EXPECT_TRUE(editor.Find<QRadioButton>("rbSmtpLogon").isChecked());
                    EXPECT_EQ(editor.Find<QLineEdit>("edtSmtpUser").text(), "list");
                    Screenshot("restart-profile-smtp");
                    editor.Click("btnCancel");
                });
                dialog.Click("btnAdminSendingProfile");
            }
            dialog.Click("btnOK");
        });
        driver->Trigger("actOptions");
    }
    // Opening Options and pressing OK changes no setting. The save after OK writes the marker counter of the
    // member search as this run holds it: a start moves it on past the stored value, so that no mark of the last run
    // is taken for one of this run.
    qint64 storedMarker = -1;
    qint64 savedMarker = -1;
    EXPECT_EQ(Differences(SettingsLines(settings, &storedMarker),
                          SettingsLines(Contents(SettingsFile("Settings.ini")), &savedMarker)),
              QStringList{});
    EXPECT_GT(savedMarker, storedMarker);
    EXPECT_EQ(Differences(SettingsLines(accounts), SettingsLines(Contents(SettingsFile("Accounts.ini")))),
              QStringList{});
    EXPECT_TRUE(SettingsLines(settings) == SettingsLines(Contents(SettingsFile("Settings.ini"))))
        << "the lines in the same order";
}

}  // namespace
