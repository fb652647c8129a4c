/*
 * Checks the way from a program start to the actions its parameters ask for. A hand-over comes in
 * either through the real socket, sent by a child process that runs this same test program, or by
 * a direct call of OneInstanceInstanceStarted. Either way the parameters reach the dispatcher as a
 * posted call, so the event loop has to run before services.Calls shows the result. The dispatcher
 * tests skip that way and call ProcessParams directly. The tests share the recorded services, and
 * a clock they move forward by hand to get past the five-second limit between hand-overs.
 */
#include "app/instance_hand_over.h"
#include "app/parameter_services.h"
#include "app/program_settings.h"
#include "foundation/errors.h"
#include "platform/command_line.h"
#include "platform/folders.h"
#include "platform/single_instance.h"
#include "tests/support/program_test.h"
#include "tests/support/test_foundation_host.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QProcess>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The test program runs itself as the later start: this test does that part, with the parameters, the home and the
// working folder that the running program's test gives it.
constexpr char kLaterStartHome[] = "QUORVANE_LATER_START_HOME";
constexpr char kLaterStartParameters[] = "QUORVANE_LATER_START_PARAMETERS";
constexpr char kLaterStartTest[] = "LaterStart.DISABLED_HandsOverItsParameters";

/// What the parameters asked for, one line each.
class RecordedServices : public UnwatchedParameters {
public:
    // The tests compare the whole list, so the order of the calls and the absence of further ones
    // are checked as well.
    QStringList Calls;
    bool Active = true;
    bool InTray = false;
    QString WebFormError;

    bool MainWindowActive() override { return Active; }
    bool TrayIconVisible() override { return InTray; }
    void RestoreFromTray() override { Calls << "restore from tray"; }
    void GoToTray() override { Calls << "go to tray"; }
    void BringToFront() override { Calls << "bring to front"; }
    void CheckForNewEntries() override { Calls << "check for new entries"; }
    void OutlookSynchronisationWizard() override { Calls << "synchronisation wizard"; }
    void ForwardOutlookMessage(const QString& id) override { Calls << "forward " + id; }
    void ProcessOutlookSelection(const QString& id) override { Calls << "new message to " + id; }
    void AddOutlookSelection(const QString& id, int mode) override
    {
        Calls << QString("add %1 mode %2").arg(id).arg(mode);
    }
    void ImportMailingListFile(const ParameterImport& import) override
    {
        Calls << QString("import %1%2").arg(import.File, import.PromptImmediately ? " at once" : "");
    }
    void ProcessWebFormTestFile(const QString& fileName) override
    {
        // Throws before anything is recorded, so a failed import shows up as the error report and
        // leaves no call behind.
        if (!WebFormError.isEmpty())
            throw EError(WebFormError);
        Calls << "web form " + fileName;
    }
    void PromptToSendMessage(const QString& fileName) override { Calls << "message " + fileName; }
    void OpenHandedOverMessage(const QString& fileName) override { Calls << "handed-over message " + fileName; }
};

class HandOver : public ProgramTest {
protected:
    RecordedServices& services = Provide<ParameterServices, RecordedServices>();

    /// The posted dispatcher runs.
    static void RunPostedCalls() { QCoreApplication::processEvents(); }

    /// A hand-over from a later start, and what it led to.
    QStringList HandOverNow(const QStringList& parameters)
    {
        // Starts from an empty list, so the result holds the calls of this one hand-over and not
        // those of earlier ones in the same test.
        services.Calls.clear();
        OneInstanceInstanceStarted(parameters);
        RunPostedCalls();
        return services.Calls;
    }

    // Worked out from the user data folder, so a child process given the same home arrives at the
    // same path.
    QString SocketPath() const { return SingleInstanceSocketPath(UserDataFolder()); }

    /// Runs this test program as a later start and keeps this one's event loop going meanwhile; its exit code.
    int RunLaterStart(const QStringList& parameters, const QString& workingFolder)
    {
        QProcess later;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kLaterStartHome, Path());
        // The list travels as one string with a line break between parameters, and the child
        // splits it there again. A parameter must therefore hold no line break itself, and an
        // empty list would arrive as one empty parameter.
        environment.insert(kLaterStartParameters, parameters.join('\n'));
        later.setProcessEnvironment(environment);
        later.setWorkingDirectory(workingFolder);
        later.setProcessChannelMode(QProcess::ForwardedChannels);
        // The child is this same executable. The filter narrows it to the one test, and the extra
        // switch is needed because a DISABLED_ prefix would otherwise keep that test from running.
        later.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", QString("--gtest_filter=") + kLaterStartTest});
        // The wait is cut into steps of 10 ms because the server that must answer the child lives
        // in this process. Blocking until the child ends would leave both sides waiting for each
        // other. The deadline bounds the loop at 60 seconds.
        const QDeadlineTimer deadline(60s);
        while (!later.waitForFinished(10) && !deadline.hasExpired())
            QCoreApplication::processEvents();
        // The exit code means something only after a normal exit; a crashed child has to be
        // noticed here.
        EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
        RunPostedCalls();
        return later.exitCode();
    }
};

/// A socket file as a program that crashed leaves it: bound, then closed without removing it.
void LeaveStaleSocket(const QString& path)
{
    // The ASSERT macros return from this helper and not from the test that calls it, so the caller
    // has to check for itself that the socket file exists.
    const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(descriptor, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // Strictly less, so that at least one byte stays free behind the name. The address was
    // zero-initialised, which makes that byte the terminating zero.
    ASSERT_LT(size_t(name.size()), sizeof address.sun_path);
    std::copy(name.begin(), name.end(), address.sun_path);
    ASSERT_EQ(bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Closing a Unix socket does not remove its file, so the path stays while nobody listens on it
    // any more.
    close(descriptor);
}

// True if something accepts a connection at the path within a second. A socket file without a
// listener gives false, which tells a stale file from a running program.
bool Answers(const QString& socketPath)
{
    QLocalSocket probe;
    probe.connectToServer(socketPath);
    return probe.waitForConnected(1000);
}

}  // namespace

TEST(LaterStart, DISABLED_HandsOverItsParameters)
{
    const QByteArray home = qgetenv(kLaterStartHome);
    // Without the variable this is no child of RunLaterStart, but a plain run with disabled tests
    // switched on. It skips, since it has neither a home to use nor a running program to hand over
    // to.
    if (home.isEmpty())
        GTEST_SKIP() << "Run by HandOver.ALaterStartHandsItsParametersToTheRunningProgram";
    // Both variables are set before any program object exists, so that whatever looks up a folder
    // later finds the parent's home and with it the parent's socket.
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_RUNTIME_DIR", home);
    const ProgramState program;
    TestFoundationHost::Use();
    SetCommandLineParameters(qEnvironmentVariable(kLaterStartParameters).split('\n'));
    // A failed expectation makes the child exit with a code other than 0, which is how the
    // parent's test learns of it.
    EXPECT_EQ(StartSingleInstance(), InstanceStart::HandedOver);
}

TEST_F(HandOver, ALaterStartHandsItsParametersToTheRunningProgram)
{
    const QString list = WriteFile("lists/members.csv", "Email\nann@example.com\n");
    SetCommandLineParameters({});
    // The running program has to listen before the child starts; otherwise the child would find
    // nobody and become the running program itself.
    ASSERT_EQ(StartSingleInstance(), InstanceStart::Run);

    // The later start makes its relative path absolute in its own working folder before it sends it.
    EXPECT_EQ(RunLaterStart({"/import:members.csv", "/TRAY"}, Path("lists")), 0);
    // The window comes forward first. The /import: form imports at once, while /TRAY leaves no
    // call in a hand-over.
    EXPECT_EQ(services.Calls, QStringList({"bring to front", "import " + list + " at once"}));
}

TEST_F(HandOver, TheSocketIsOnlyForThisUserAndGoesWithTheProgram)
{
    SetCommandLineParameters({});
    ASSERT_EQ(StartSingleInstance(), InstanceStart::Run);
    // The word struct is needed here because the function stat has the same name as the type.
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(SocketPath()).constData(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    // Connecting needs write access to the socket file: without any for group and others, no other user can.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(status.st_uid, getuid());

    // Destroying the server stands for the end of the program and must take the socket file along.
    Instance<HandOverState>().Server.reset();
    EXPECT_FALSE(QFileInfo::exists(SocketPath()));
}

TEST_F(HandOver, AStaleSocketIsReplacedButARunningProgramsIsNot)
{
    // Binding a socket creates the file but not the folders above it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(SocketPath()).path()));
    LeaveStaleSocket(SocketPath());
    ASSERT_TRUE(QFileInfo::exists(SocketPath()));
    // Proves the starting point: the file is there, but nobody answers.
    ASSERT_FALSE(Answers(SocketPath()));

    SetCommandLineParameters({});
    ASSERT_EQ(StartSingleInstance(), InstanceStart::Run);
    ASSERT_TRUE(Instance<HandOverState>().Server);
    EXPECT_TRUE(Answers(SocketPath()));

    // A second server on the same path must give way. The first one has to answer afterwards too,
    // which shows that its socket file was not replaced.
    SingleInstanceServer second([](const QStringList&) {});
    EXPECT_FALSE(second.Listen(SocketPath()));
    EXPECT_TRUE(Answers(SocketPath()));
}

TEST_F(HandOver, ASecondHandOverWithinFiveSecondsIsIgnored)
{
    // The tick count also runs on by itself, so no case stands just below the limit.
    const struct {
        std::chrono::milliseconds after;
        bool accepted;
    } cases[] = {{0ms, true}, {2000ms, false}, {2500ms, false}, {600ms, true}, {4000ms, false}, {1000ms, true}};
    // The limit counts from the last accepted hand-over, and an ignored one does not restart it.
    // After the first, 2000 and 4500 ms are too early and 5100 ms is accepted; from there 4000 ms
    // is too early and 5000 ms is accepted.
    for (const auto& [after, accepted] : cases) {
        clock.Advance(after);
        const QStringList expected = accepted ? QStringList{"bring to front", "check for new entries"} : QStringList{};
        EXPECT_EQ(HandOverNow({"/C", "/AUTOCLOSE"}), expected) << after.count();
    }
}

TEST_F(HandOver, AHandOverWhileTheDispatcherIsPendingIsDropped)
{
    OneInstanceInstanceStarted({"/C"});
    // Moves past the five-second limit, so that the dispatcher still pending from the first
    // hand-over is the one reason left to drop the second.
    clock.Advance(6s);
    OneInstanceInstanceStarted({"/X"});
    RunPostedCalls();
    // Both hand-overs raise the window, but the /X of the second is gone: no synchronisation
    // wizard follows.
    EXPECT_EQ(services.Calls, QStringList({"bring to front", "bring to front", "check for new entries"}));
    EXPECT_FALSE(Instance<HandOverState>().ParamsPending);
}

TEST_F(HandOver, TheWindowStateDecidesWhatAHandOverDoes)
{
    services.InTray = true;
    // A window in the tray is restored before it is brought forward.
    EXPECT_EQ(HandOverNow({"/M"}), QStringList({"restore from tray", "bring to front"}));
    clock.Advance(5s);
    // The entry that follows /S becomes its argument. The /tray behind it does not send the window
    // away again.
    EXPECT_EQ(HandOverNow({"/S", "item-7", "/tray"}), QStringList({"bring to front", "new message to item-7"}));

    // Behind an open dialog the parameters would act unseen.
    services.InTray = false;
    services.Active = false;
    clock.Advance(5s);
    // With parameters, an inactive main window gives no call at all, just a beep. Without
    // parameters, as in the last step, the window is still brought forward.
    EXPECT_EQ(HandOverNow({"/C"}), QStringList());
    EXPECT_EQ(prompts.Beeps, 1);
    clock.Advance(5s);
    EXPECT_EQ(HandOverNow({}), QStringList({"bring to front"}));
}

TEST_F(HandOver, TheStartUpsOwnParametersGoToTheDispatcherUnlessTheTimerRunsThem)
{
    const QString list = WriteFile("list.csv", "Email\n");
    SetCommandLineParameters({list});
    ProcessStartUpParameters();
    RunPostedCalls();
    SetCommandLineParameters({"/C", "/AUTOCLOSE"});
    ProcessStartUpParameters();
    RunPostedCalls();
    // The list was not cleared in between, so this covers both starts: the file was imported, and
    // /C with /AUTOCLOSE posted nothing to the dispatcher.
    EXPECT_EQ(services.Calls, QStringList({"import " + list}));
}

using Dispatcher = HandOver;

TEST_F(Dispatcher, EachParameterReachesItsAction)
{
    const QString list = WriteFile("members.CSV", "Email\n");
    const QString folder = Path();
    // The toolbar's saved messages open although the message masks hold no HTML; other HTML files do not.
    for (const char* name : {"~Outlook.html", "~outlook_12.HTML", "page.html", "~Outlook_x.html"})
        WriteFile(name, "<p>Hello</p>");
    // Switches count in either case, and blanks around a parameter are dropped. A bare list file
    // is imported without the "at once" that /IMPORT: adds. The rows with an empty list are
    // parameters the dispatcher passes over here.
    const struct {
        QStringList parameters;
        QStringList calls;
    } cases[] = {
        {{"/c"}, {"check for new entries"}},
        {{"/X"}, {"synchronisation wizard"}},
        {{"/F", "entry-1"}, {"forward entry-1"}},
        {{"/A", "entry-2"}, {"add entry-2 mode 1"}},
        {{"/b", "entry-3"}, {"add entry-3 mode 0"}},
        {{"/DEBUG", "/IMPORT:" + list}, {"import " + list + " at once"}},
        {{" /Import:" + list + " "}, {"import " + list + " at once"}},
        {{list}, {"import " + list}},
        {{folder + "form.FormTxt"}, {"web form " + folder + "form.FormTxt"}},
        {{folder + "note.Qvn"}, {"message " + folder + "note.Qvn"}},
        {{folder + "old.vtmsg"}, {"message " + folder + "old.vtmsg"}},
        {{folder + "~Outlook.html"}, {"handed-over message " + folder + "~Outlook.html"}},
        {{folder + "~outlook_12.HTML"}, {"handed-over message " + folder + "~outlook_12.HTML"}},
        {{folder + "page.html"}, {}},
        {{folder + "~Outlook_x.html"}, {}},
        {{folder + "setup.exe"}, {}},
        {{"/DB:" + folder}, {}},
        {{"/TRAY"}, {}},
    };
    for (const auto& [parameters, calls] : cases) {
        services.Calls.clear();
        // Called directly, so neither the five-second limit nor the event loop plays a part
        // between the cases.
        ProcessParams(StartParameters::FromList(parameters));
        EXPECT_EQ(services.Calls, calls) << parameters.join(' ');
    }
}

TEST_F(Dispatcher, AMissingImportFileIsReportedAndNeverOpened)
{
    const QString missing = Path("gone.csv");
    prompts.Expect("The specified file could not be located: " + missing);
    ProcessParams({.P1 = "/IMPORT:" + missing});
    EXPECT_EQ(services.Calls, QStringList());

    QString value;
    // A value made of white space counts as none: the result is false, and no prompt is announced
    // for it.
    EXPECT_FALSE(GetParamValue(u"/IMPORT:", {.P2 = "/IMPORT: \r\n"}, false, value));
    prompts.Expect("A database could not be located in the folder, " + Path());
    EXPECT_FALSE(GetParamValue(u"/DB:", {.P3 = "/DB:" + Path()}, true, value));
    // The value is filled in even though the check of the folder failed, so callers have to go by
    // the result and not by the text.
    EXPECT_EQ(value, Path());
}

TEST_F(Dispatcher, TrayAndWebFormErrors)
{
    Instance<TProgramSettings>().CloseToTray = true;
    // /tray works from the third place too. The second call, with the window already in the tray,
    // adds nothing, so one "go to tray" remains.
    ProcessParams({.P1 = "/DEBUG", .P3 = "/tray"});
    services.InTray = true;
    ProcessParams({.P1 = "/TRAY"});
    EXPECT_EQ(services.Calls, QStringList({"go to tray"}));

    services.WebFormError = "Line 3 has no field name";
    // The error thrown by the service has to end as a prompt that carries its text. If it left
    // OpenDroppedFiles as an exception, the test would fail.
    prompts.Expect("An error was encountered importing your file: Line 3 has no field name");
    OpenDroppedFiles({Path("submission.formtxt"), Path("other.csv")});
}
