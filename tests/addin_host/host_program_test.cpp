#include "addin/host/host_foundation.h"
#include "addin/host/host_session.h"
#include "foundation/ini_file.h"
#include "foundation/product_registry.h"
#include "foundation/registry.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings_folder.h"
#include "mailstore/mail_store.h"
#include "mailstore/store_contacts_folder.h"
#include "platform/program_state.h"
#include "tests/support/program_test.h"
#include "tests/support/virtual_screen.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>

namespace {

QString HostProgram()
{
    return QCoreApplication::applicationDirPath() + "/addin-host";
}

QString RecordingAddIn()
{
    return QCoreApplication::applicationDirPath() + "/librecording_addin.so";
}

QString RealAddIn()
{
    return QCoreApplication::applicationDirPath() + "/libquorvane-addin.so";
}

/// Where the recording add-in notes what its host calls.
QString EventsFile()
{
    return qEnvironmentVariable("HOME") + "/addin-events.txt";
}

/// The lines noted since the last call.
QStringList TakeEvents()
{
    QFile file(EventsFile());
    const QStringList lines = file.open(QIODevice::ReadOnly)
                                  ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                  : QStringList();
    QFile::remove(EventsFile());
    return lines;
}

/// The exit code of a registration run, which shows no window; -1 when it did not end by itself.
int Registration(const QStringList& arguments)
{
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ADDIN_HOST_EVENTS", EventsFile());
    run.setProcessEnvironment(environment);
    EndWithTestProcess(run);
    run.start(HostProgram(), arguments);
    if (!run.waitForFinished(30'000 * kTimeOutScale)) {
        run.kill();
        run.waitForFinished();
        return -1;
    }
    return run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
}

TEST(HostProgram, ARegistrationRunFailsWithoutALibraryThatExportsTheStep)
{
    // A library that loads but is no add-in.
    const QString other = QLibraryInfo::path(QLibraryInfo::LibrariesPath) + "/libQt6Core.so.6";
    ASSERT_TRUE(QFile::exists(other));
    const struct {
        QStringList Arguments;
        int Code;
    } cases[] = {
        {{"/s", "/nowhere/libmissing.so"}, 1},
        {{"/s", "/u", "/nowhere/libmissing.so"}, 1},
        {{"/s", other}, 1},
        {{"/s", "/u", other}, 1},
        {{"/s"}, 1},
        {{"/s", "/u"}, 1},
    };
    for (const auto& test : cases)
        EXPECT_EQ(Registration(test.Arguments), test.Code) << test.Arguments.join(' ').toStdString();
}

class HostProgramRun : public ProgramTest {};

TEST_F(HostProgramRun, ARegistrationRunCallsTheLibrarysStepWithTheHostsPath)
{
    EXPECT_EQ(Registration({"/s", RecordingAddIn()}), 0);
    EXPECT_THAT(TakeEvents(), testing::ElementsAre("Register " + HostProgram()));
    EXPECT_EQ(Registration({"/s", "/u", RecordingAddIn()}), 0);
    EXPECT_THAT(TakeEvents(), testing::ElementsAre("Unregister"));
}

/// Whether the window manager lists a client window.
bool WindowShown(const VirtualScreen& screen)
{
    QProcess query;
    query.setProcessEnvironment(screen.Environment());
    query.start("xprop", {"-root", "_NET_CLIENT_LIST"});
    // "_NET_CLIENT_LIST(WINDOW): window id # 0x400007", or no number while there is none.
    return query.waitForFinished(5000) && query.readAllStandardOutput().contains("# 0x");
}

/// A child on the same screen takes its picture.
void ScreenPicture(const VirtualScreen& screen, const QString& name)
{
    const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QProcess child;
    QProcessEnvironment environment = screen.Environment();
    environment.insert("ADDIN_HOST_SCREENSHOT", folder + "/" + name);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    EndWithTestProcess(child);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=HostScreen.DISABLED_Screenshot"});
    EXPECT_TRUE(child.waitForFinished(60'000 * kTimeOutScale));
    EXPECT_EQ(child.exitCode(), 0);
}

TEST_F(HostProgramRun, TheHostLoadsTheRegisteredAddInAndEndsItWithTheSession)
{
    for (const char* sub : {"cur", "new", "tmp"})
        QDir().mkpath(Path(QString("Mail/") + sub));
    WriteFile("Mail/cur/1741773600.1_1.quorvane:2,S",
              "From: Ann Lee <ann@example.org>\r\nTo: list@example.org\r\nSubject: Spring meeting\r\n"
              "Date: Wed, 12 Mar 2025 10:00:00 +0000\r\n\r\nSee you there.\r\n");
    WriteFile(".local/share/Vantorel/Quorvane/Settings.ini",
              "[Mail_Store]\nMailStoreRoot=" + Path("Mail").toUtf8() + "\n");
    // The registered add-in, as its registration leaves the desktop entry.
    WriteFile(qEnvironmentVariable("XDG_DATA_HOME") + "/applications/quorvane-addin-host.desktop",
              "[Desktop Entry]\nType=Application\nName=Quorvane Add-in Host\nExec=" + HostProgram().toUtf8() +
                  "\nX-Quorvane-AddIn=" + RecordingAddIn().toUtf8() + "\n");

    const VirtualScreen screen({1280, 800});
    ASSERT_EQ(screen.Error(), "");
    QProcess host;
    QProcessEnvironment hostEnvironment = screen.Environment();
    hostEnvironment.insert("ADDIN_HOST_EVENTS", EventsFile());
    host.setProcessEnvironment(hostEnvironment);
    host.setProcessChannelMode(QProcess::ForwardedChannels);
    EndWithTestProcess(host);
    host.start(HostProgram(), {});
    ASSERT_TRUE(host.waitForStarted());
    const QDeadlineTimer deadline(30'000 * kTimeOutScale);
    while (!WindowShown(screen) && !deadline.hasExpired() && host.state() == QProcess::Running)
        QThread::msleep(100);
    ASSERT_TRUE(WindowShown(screen));

    ScreenPicture(screen, "addin-host-program.png");

    // The end of the session closes the window as the user would.
    host.terminate();
    ASSERT_TRUE(host.waitForFinished(30'000 * kTimeOutScale));
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0);
    // The add-in started in the Inbox, a mail folder, and was ended while the window was still there.
    EXPECT_THAT(TakeEvents(),
                testing::ElementsAre("Initialize 0", "StartupComplete", "ExplorerClose", "Finalize", "Destroy"));
}

QByteArray MailMessage(const QByteArray& from, const QByteArray& subject)
{
    return "From: " + from + "\r\nTo: list@example.org\r\nSubject: " + subject +
           "\r\nDate: Wed, 12 Mar 2025 10:00:00 +0000\r\n\r\nSee you there.\r\n";
}

QByteArray ContactCard(const QByteArray& uid, const QByteArray& first, const QByteArray& last)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:" + first + " " + last + "\r\nN:" + last + ";" + first +
           ";;;\r\nEMAIL:" + first.toLower() + "@example.org\r\nEND:VCARD\r\n";
}

/// How the stand-in for the main program was started with that switch: its arguments, then the mode of the file
/// that its second argument names; empty when it was not started within the time.
QStringList StartedWith(const QString& letter)
{
    const QString path = qEnvironmentVariable("HOME") + "/started-" + letter + ".txt";
    // The program is started detached; it notes how once it runs.
    const QDeadlineTimer deadline(30'000 * kTimeOutScale);
    while (!QFile::exists(path) && !deadline.hasExpired())
        QThread::msleep(100);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                          : QStringList();
}

/// The lines of a list file that the stand-in kept, each of which must end in CR LF.
QStringList ListLines(const QString& letter)
{
    QFile file(qEnvironmentVariable("HOME") + "/started-" + letter + ".list");
    if (!file.open(QIODevice::ReadOnly))
        return {"(no list file)"};
    const QByteArray content = file.readAll();
    if (content.startsWith("\xEF\xBB\xBF"))
        return {"(byte-order mark)"};
    QStringList lines = QString::fromUtf8(content).split("\r\n");
    if (lines.takeLast() != "")
        return {"(last line without CR LF)"};
    return lines;
}

/// Where the host program's window has the first two rows and the add-in's "Add to Group": the middle of each,
/// from the window's corner, as "x y" lines.
QString PlacesFile()
{
    return qEnvironmentVariable("HOME") + "/places.txt";
}

void NotePlaces(ExplorerWindow& window);

TEST_F(HostProgramRun, AddToGroupOnTwoSelectedItemsStartsTheMainProgramWithAPrivateListFile)
{
    for (const char* sub : {"cur", "new", "tmp"})
        QDir().mkpath(Path(QString("Mail/") + sub));
    WriteFile("Mail/cur/1741773600.1_1.quorvane:2,S", MailMessage("Ann Lee <ann@example.org>", "Spring meeting"));
    WriteFile("Mail/cur/1741773601.1_2.quorvane:2,S", MailMessage("Bob Ray <bob@example.org>", "Summer trip"));
    WriteFile("Mail/cur/1741773602.1_3.quorvane:2,S", MailMessage("Cy Moss <cy@example.org>", "Autumn fair"));
    WriteFile("contacts/ann.vcf", ContactCard("ann-1", "Ann", "Lee"));
    WriteFile("contacts/bob.vcf", ContactCard("bob-1", "Bob", "Ray"));
    WriteFile(".local/share/Vantorel/Quorvane/Settings.ini", "[Mail_Store]\nMailStoreRoot=" + Path("Mail").toUtf8() +
                                                                 "\nMailStoreContacts=" + Path("contacts").toUtf8() +
                                                                 "\n");

    // The real add-in, registered as a user turns the toolbar on.
    ASSERT_EQ(Registration({"/s", RealAddIn()}), 0);
    QFile entry(qEnvironmentVariable("XDG_DATA_HOME") + "/applications/quorvane-addin-host.desktop");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray entryText = entry.readAll();
    EXPECT_TRUE(entryText.contains("\nExec=\"" + HostProgram().toUtf8() + "\"\n")) << entryText.toStdString();
    EXPECT_TRUE(entryText.contains("\nX-Quorvane-AddIn=" + RealAddIn().toUtf8())) << entryText.toStdString();
    EXPECT_EQ(VendorRegRead(ProductRegistry::kProduct, {}, "OutlookToolbarRegistered"), "True");
    EXPECT_EQ(VendorRegRead(ProductRegistry::kProduct, {}, "OutlookToolbarVersion"), "1301");

    // The main program, where the add-in looks for it first, is a stand-in that notes its arguments and keeps a copy
    // of the list file.
    const QString standIn =
        WriteFile("standin-quorapp", "#!/bin/sh\n"
                                     "out=\"$HOME/started-${1#/}\"\n"
                                     "{ for a in \"$@\"; do printf 'arg %s\\n' \"$a\"; done\n"
                                     "  printf 'mode %s\\n' \"$(stat -c %a \"$2\")\"; } > \"$out.part\"\n"
                                     "cp \"$2\" \"$out.list\"\n"
                                     "mv \"$out.part\" \"$out.txt\"\n");
    QFile::setPermissions(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    VendorRegWrite(ProductRegistry::kProduct, {}, "EXEPath", standIn);

    // The host's session with the real add-in, on a screen of the test's own, where a child clicks as a user does.
    const VirtualScreen screen({1280, 800});
    ASSERT_EQ(screen.Error(), "");
    QProcess child;
    QProcessEnvironment environment = screen.Environment();
    if (const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS"); !folder.isEmpty())
        environment.insert("ADDIN_HOST_SCREENSHOTS", folder);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    EndWithTestProcess(child);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=HostScreen.DISABLED_AddToGroup"});
    ASSERT_TRUE(child.waitForFinished(90'000 * kTimeOutScale));
    ASSERT_EQ(child.exitCode(), 0);

    // Two mail items: /A, since the last item is mail, and the list file, made for the user alone.
    const QStringList mail = StartedWith("A");
    ASSERT_EQ(mail.size(), 3) << mail.join(" | ").toStdString();
    EXPECT_EQ(mail[0], "arg /A");
    const QString mailList = mail[1].mid(4);
    EXPECT_EQ(QFileInfo(mailList).fileName(), "~EIDTEMP.eid") << mail[1].toStdString();
    EXPECT_EQ(mail[2], "mode 600");
    // One EntryID a line, each the store's own; the add-in leaves the file to the main program.
    TOutlookSettings settings;
    settings.MailStoreRoot = Path("Mail");
    const MailStore store(settings);
    QStringList subjects;
    for (const QString& entryID : ListLines("A"))
        subjects << (entryID.startsWith('(') ? entryID : store.GetItemFromID(entryID).Subject());
    EXPECT_THAT(subjects, testing::ElementsAre("Spring meeting", "Summer trip"));
    EXPECT_TRUE(QFile::exists(mailList));

    // Two contacts: /B and a list file of its own, the first being still there for the main program.
    const QStringList contacts = StartedWith("B");
    ASSERT_EQ(contacts.size(), 3) << contacts.join(" | ").toStdString();
    EXPECT_EQ(contacts[0], "arg /B");
    EXPECT_EQ(QFileInfo(contacts[1].mid(4)).fileName(), "~EIDTEMP_2.eid") << contacts[1].toStdString();
    EXPECT_EQ(contacts[2], "mode 600");
    EXPECT_THAT(ListLines("B"), testing::ElementsAre("Cann-1", "Cbob-1"));

    // The host drew the ribbon groups in place of the bar; that was no choice of the user's, so the wish holds.
    EXPECT_NE(VendorRegRead(ProductRegistry::kProduct, {}, "OutlookToolbarExplorer"), "False");

    // The host program itself, as the desktop entry starts it, with the user's clicks at the places that the same
    // window had in the child.
    QFile placesFile(PlacesFile());
    ASSERT_TRUE(placesFile.open(QIODevice::ReadOnly));
    const QStringList places = QString::fromUtf8(placesFile.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(places.size(), 3);
    for (const char* name : {"started-A.txt", "started-A.list"})
        QFile::remove(Path(name));
    QProcess host;
    host.setProcessEnvironment(screen.Environment());
    host.setProcessChannelMode(QProcess::ForwardedChannels);
    EndWithTestProcess(host);
    host.start(HostProgram(), {});
    ASSERT_TRUE(host.waitForStarted());
    const auto xdotool = [&screen](const QStringList& arguments) {
        QProcess run;
        run.setProcessEnvironment(screen.Environment());
        run.start("xdotool", arguments);
        const bool ended = run.waitForFinished(30'000 * kTimeOutScale);
        return ended && run.exitCode() == 0 ? QString::fromUtf8(run.readAllStandardOutput()).trimmed() : QString();
    };
    const QString window =
        xdotool({"search", "--sync", "--onlyvisible", "--name", "^Inbox - Quorvane Add-in Host$"}).section('\n', 0, 0);
    ASSERT_FALSE(window.isEmpty());
    const auto click = [&](const QString& place, const QStringList& modifiers = {}) {
        const QStringList xy = place.split(' ');
        QStringList arguments = {"mousemove", "--sync", "--window", window, xy[0], xy[1]};
        for (const QString& modifier : modifiers)
            arguments << "keydown" << modifier;
        arguments << "click"
                  << "1";
        for (const QString& modifier : modifiers)
            arguments << "keyup" << modifier;
        xdotool(arguments);
        QThread::msleep(300);
    };
    xdotool({"windowactivate", "--sync", window});
    click(places[0]);
    click(places[1], {"ctrl"});
    ScreenPicture(screen, "addin-host-program-selection.png");
    click(places[2]);
    const QStringList real = StartedWith("A");
    host.terminate();
    EXPECT_TRUE(host.waitForFinished(30'000 * kTimeOutScale));
    ASSERT_EQ(real.size(), 3) << real.join(" | ").toStdString();
    EXPECT_EQ(real[0], "arg /A");
    EXPECT_EQ(QFileInfo(real[1].mid(4)).fileName(), "~EIDTEMP_3.eid") << real[1].toStdString();
    EXPECT_EQ(real[2], "mode 600");
    subjects.clear();
    for (const QString& entryID : ListLines("A"))
        subjects << (entryID.startsWith('(') ? entryID : store.GetItemFromID(entryID).Subject());
    EXPECT_THAT(subjects, testing::ElementsAre("Spring meeting", "Summer trip"));
}

/// Selects the first two rows of the item list with the mouse, as a user does with a click and a Ctrl+click, and
/// clicks the add-in's "Add to Group"; the picture is taken before the click.
void AddFirstTwoToGroup(ExplorerWindow& window, const QString& picture)
{
    auto* items = window.findChild<QTreeWidget*>("lvItems");
    ASSERT_TRUE(items);
    ASSERT_GE(items->topLevelItemCount(), 2);
    QWidget* rows = items->viewport();
    QTest::mouseClick(rows, Qt::LeftButton, {}, items->visualItemRect(items->topLevelItem(0)).center());
    QTest::mouseClick(rows, Qt::LeftButton, Qt::ControlModifier,
                      items->visualItemRect(items->topLevelItem(1)).center());
    ASSERT_EQ(window.SelectionCount(), 2);

    if (const QString folder = qEnvironmentVariable("ADDIN_HOST_SCREENSHOTS"); !folder.isEmpty()) {
        QTest::qWait(300);
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(folder + "/" + picture));
    }
    // A host of this version shows the add-in's commands as a ribbon group of the main window.
    QToolButton* button = nullptr;
    for (QToolButton* candidate : window.findChildren<QToolButton*>()) {
        if (candidate->text() == "Add to Group" && candidate->isVisible())
            button = candidate;
    }
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

void NotePlaces(ExplorerWindow& window)
{
    auto* items = window.findChild<QTreeWidget*>("lvItems");
    ASSERT_TRUE(items && items->topLevelItemCount() >= 2);
    QList<QPoint> places;
    for (int row = 0; row < 2; ++row)
        places << items->viewport()->mapTo(&window, items->visualItemRect(items->topLevelItem(row)).center());
    for (QToolButton* button : window.findChildren<QToolButton*>()) {
        if (button->text() == "Add to Group" && button->isVisible())
            places << button->mapTo(&window, button->rect().center());
    }
    ASSERT_EQ(places.size(), 3);
    QFile file(PlacesFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const QPoint& place : places)
        file.write(QString("%1 %2\n").arg(place.x()).arg(place.y()).toUtf8());
}

/// Runs the host's session with the real add-in on the parent's screen and adds two messages of the Inbox and then
/// two contacts to a group.
TEST(HostScreen, DISABLED_AddToGroup)
{
    // The program's own services, as the host program has them; this child keeps the parent's home.
    const ProgramState program;
    SetFoundationHost(Instance<HostFoundation>());
    TOutlookSettings settings;
    settings.Load(IniFile(GetSettingsIniFileName()));
    const MailStore store(settings);
    HostSession session(store, settings);
    QString error;
    ASSERT_TRUE(session.LoadAddIn(RealAddIn(), &error)) << error.toStdString();
    session.Start();
    ExplorerWindow& window = *session.MainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    NotePlaces(window);

    AddFirstTwoToGroup(window, "addin-host-add-messages.png");

    auto* folders = window.findChild<QTreeWidget*>("tvFolders");
    ASSERT_TRUE(folders);
    const QList<QTreeWidgetItem*> contacts =
        folders->findItems(StoreContactsFolder::kName, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(contacts.size(), 1);
    QTest::mouseClick(folders->viewport(), Qt::LeftButton, {}, folders->visualItemRect(contacts[0]).center());
    ASSERT_EQ(window.CurrentFolderDefaultItemType(), AddInHostInterface::kContactsFolder);
    AddFirstTwoToGroup(window, "addin-host-add-contacts.png");

    window.close();
    session.Finish();
}

TEST(HostScreen, DISABLED_Screenshot)
{
    QThread::msleep(500);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_TRUE(shot.save(qEnvironmentVariable("ADDIN_HOST_SCREENSHOT")));
}

}  // namespace
