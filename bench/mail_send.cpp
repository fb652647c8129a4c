// A personalized mailing to a group, through the whole of a sending task's run: the recipient list built from the
// group with the members' history notes, the send log, and the delivery to a real SMTP sink on loopback. The
// reference is the mail server package's own load generator, sending messages of the same size to the same sink in
// the same run.
//
// Then the same mailing as a user has the program do it: the program itself, started with "/C /AUTOCLOSE" in a home
// of its own, over a list of 20,000 members and a message file in its watched send folder, with its run window shown
// (offscreen). That figure holds everything the program does on the way: its start, the recipient list, the windows.
// Its references are smtp-source on one kept connection and on eight kept sessions, each the median of three runs.
//
//     bench_mail_send [LARGE]   also runs a mailing to LARGE members (200000 for the full figures), on one connection
//     bench_mail_send program   only the program's figures
//     bench_mail_send --program-home PORT CONNECTIONS POP3PORT   (in the program's home) makes its list, settings
//                                                                 and file
//
// The sink and the load generator are unpacked, not installed, by scripts/mail-tools; QUORVANE_MAIL_TOOLS names
// the folder. Each mailing runs in a child process of its own, so that its peak memory is its own.

#include "bench/support/bench.h"
#include "compose/compose_services.h"
#include "compose/message_files.h"
#include "compose/personalization_defaults.h"
#include "database/data_module.h"
#include "database/database_info.h"
#include "database/schema_update.h"
#include "database/tables.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/sending_settings.h"
#include "members/group_editing.h"
#include "platform/folders.h"
#include "platform/program_state.h"
#include "sending/send_tasks.h"
#include "sending/sending_profiles.h"
#include "sending/sending_services.h"
#include "sending/task_run.h"
#include "tests/support/list_hosts.h"
#include "tests/support/mail_servers.h"
#include "tests/support/member_list.h"
#include "tests/support/sending_member_host.h"
#include "tests/support/test_request_host.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr int kMembers = 20'000;
constexpr int kMessageBytes = 5 * 1024;

struct MailingResult {
    double Seconds = 0;
    double DeliverySeconds = 0;  ///< From the start of sending, after the list build, to the end of the run.
    int Sent = 0;
    int Failed = 0;
    int HistoryNotes = 0;
    int SendLogRows = 0;
    long PeakKilobytes = 0;
};

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The child: one mailing

void FillList(TdmQV& dm, int members)
{
    const int group = CreateGroup({.Name = "News"});
    if (group <= 0)
        throw EError("The group could not be made");
    Transaction transaction(dm.DBQV);
    dm.DBQV.Execute(QString(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
        INSERT INTO "qvn_main" ("Email", "Domain", "TLD", "FullName", "FirstName", "City", "RecordDate", "GroupHit",
                                "SearchHit")
        SELECT 'member' || i || '@host' || (i % 97) || '.example.com', 'host' || (i % 97) || '.example', 'com',
               'Member ' || i || ' Lee', 'Member' || i, 'City ' || (i % 500), '2024-01-01 10:00:00.000', 0, 0
        FROM n)")
                        .arg(members));
    dm.DBQV.Execute(R"(INSERT INTO "qvn_link" ("UserID", "GroupID", "InsertionDate")
        SELECT "Index", ?, '2024-01-01 10:00:00.000' FROM "qvn_main")",
                    {group});
    transaction.Commit();
}

/// About 5 KB of plain text once the tokens are replaced, with a greeting and the address here and there.
QString Body()
{
    QString body = "Dear %FirstName%,\r\n\r\nThis is the spring letter for %FullName%, sent to %Email%.\r\n\r\n";
    const QString line = "The garden club meets on Thursday evenings; bring seeds to swap and a friend.  \r\n";
    int lines = 0;
    while (body.size() < kMessageBytes - 300) {
        body += line;
        if (++lines % 16 == 0)
            body += "-- a reminder for %FirstName%: your address with us is %Email%.\r\n";
    }
    body += "\r\nWith best wishes,\r\nThe club\r\n";
    return body;
}

int AddTask(TdmQV& dm, int profileId, const QString& logFile)
{
    Table& task = dm.tblSendTasks;
    task.Append();
    task.Set(SendTask::TaskName, "Spring letter");
    task.Set(SendTask::Subject, "Spring letter for %FirstName%");
    task.Set(SendTask::Body, Body());
    task.Set(SendTask::Status, static_cast<int>(TaskStatus::Active));
    task.Set(SendTask::MessageType, 0);
    task.Set(SendTask::SendMethod, profileId);
    task.Set(SendTask::SendRecipPerMessage, 1);
    task.Set(SendTask::IsPersonalized, true);
    // The tokens and their defaults, as the message editor stores them with the task.
    const QStringList tokens{"%Email%", "%FirstName%", "%FullName%"};
    QStringList defaults;
    GetPersonalizationDefaults(defaults, tokens);
    task.Set(SendTask::PersonalizedFields, tokens.join("\r\n"));
    task.Set(SendTask::PersonalizedFieldsDefaults, defaults.join("\r\n"));
    task.Set(SendTask::DisplayRecipients, "News");
    task.Set(SendTask::SendTableFile, MakeSendTableSpec("News", false));
    task.Set(SendTask::SendLogFile, logFile);
    task.Set(SendTask::NextSend, NextSendMoment(NextSendMarker::DueAtOnce));
    task.Post();
    return static_cast<int>(task.LastInsertId());
}

MailingResult RunMailing(int members, int connections, quint16 port)
{
    BenchHome home;
    UseListHosts();
    ConnectComposeServices();
    ConnectSendingServices();
    UseSendingMemberHost();
    TestRequestHost::Use();
    Instance<TSendingSettings>().ShowSendingErrors = false;
    Instance<TSendingSettings>().DisplaySendingSummary = 0;
    Instance<TSendingSettings>().PersistentMultiSMTPSend = true;
    Instance<TDebugSettings>().CheckForInternetConnection = false;

    const QString folder = home.Path("list/");
    CreateOrAlterAllTables({.Folder = folder});
    TdmQV& dm = dmQV();
    dm.DBQV.Open({.Folder = folder});
    const QList<Table*> cursors{&dm.tblMain,
                                &dm.tblMain_LookUp,
                                &dm.tblGroups,
                                &dm.tblLinks,
                                &dm.tblHistory,
                                &dm.tblSendTasks,
                                &dm.tblSendTasks_Display,
                                &dm.tblStats,
                                &dm.tblPending,
                                &dm.tblErrors,
                                &dm.tblRemoved,
                                &dm.tblSendLog,
                                &dm.tblCustomFieldList,
                                &dm.tblAssignedCustomFields,
                                &dm.tblBlockedAddresses};
    for (Table* table : cursors)
        table->Open();
    FillList(dm, members);

    // A plain SMTP profile on the sink; more than one connection takes the multi-connection engine in relay mode.
    constexpr int kProfile = 7001;
    QFile accounts(home.Path("Accounts.ini"));
    accounts.open(QIODevice::WriteOnly);
    accounts.write(QString("[Settings]\nSendingProfileCount=1\n[Sending_Profile_1]\nID=%1\nSendingMethod=4\n"
                           "EmailAddress=The Club <club@example.org>\nSMTP_Host=127.0.0.1\nSMTP_Port=%2\n"
                           "SMTP_Authentication=0\nSMTP_UseSSL=0\nSMTP_TimeOut=30\nSMTP_ThreadCount=%3\n")
                       .arg(kProfile)
                       .arg(port)
                       .arg(connections)
                       .toUtf8());
    accounts.close();
    Instance<TSendingProfiles>().LoadFromIni(accounts.fileName());

    const int task = AddTask(dm, kProfile, folder + "SendLogs/Mail_Sent_1.txt");
    MailingResult result;
    result.Seconds = Seconds([&] { PrepareSendBatchMessageTask(task, false); });
    LocateSendTask(task);
    result.DeliverySeconds = (dm.tblSendTasks.Get(SendTask::SendingLastDate).Days() -
                              dm.tblSendTasks.Get(SendTask::SendingStartDate).Days()) *
                             86400;
    result.Sent = dm.tblSendTasks.Get(SendTask::RecipientSentSuccess);
    result.Failed = dm.tblSendTasks.Get(SendTask::RecipientSentFailure);
    result.HistoryNotes = dm.DBQV.QueryValue("SELECT count(*) FROM qvn_hist").AsInt();
    result.SendLogRows = dm.DBQV.QueryValue("SELECT count(*) FROM qvn_sent").AsInt();
    result.PeakKilobytes = PeakKilobytes();
    for (Table* table : cursors)
        table->Close();
    dm.DBQV.Close();
    return result;
}

// The program's own run, as a user has it

constexpr char kProgramGroup[] = "Readers";

void WriteText(const QString& fileName, const QString& text)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        throw EError("Cannot write " + fileName);
}

/// In the program's home: the settings of a user who has set the program up to send what lands in its send folder
/// and leaves it alone, one profile on the sink, the list's mailbox (which the program reads before it looks into its
/// folders), the list and the message file.
void MakeProgramHome(quint16 port, int connections, quint16 popPort)
{
    const ProgramState program;
    const QString data = UserDataFolder();
    const QString sendFolder = QDir::homePath() + "/send/";
    QDir().mkpath(data);
    QDir().mkpath(sendFolder);
    WriteText(data + "Settings.ini",
              QString("[Settings]\nEmailSoftware=0\nCurrentMode=0\n\n[Sending]\nAutoSendFromFolder=%1\n"
                      "DisplaySendingSummary=0\nNeverShowSendingErrors=True\n\n[Servers]\n"
                      "PersistentMultiSMTPSend=True\n\n[Toolbox]\nCheckForInternetConnection=False\n")
                  .arg(sendFolder));
    WriteText(data + "Accounts.ini",
              QString("[Settings]\nSendingProfileCount=1\nAdminSendingProfile=1\nAutomatedSendingProfile=1\n"
                      "ForwardingSendingProfile=1\nDefaultEmailAddress=The Club <club@example.org>\n"
                      "RetrievalAccountCount=1\n\n"
                      "[Sending_Profile_1]\nProfileName=Sink\nID=1\nEmailAddress=The Club <club@example.org>\n"
                      "SendingMethod=4\nSMTP_Host=127.0.0.1\nSMTP_Port=%1\nSMTP_Authentication=0\nSMTP_UseSSL=0\n"
                      "SMTP_TimeOut=30\nSMTP_ThreadCount=%2\n\n"
                      "[Retrieval_Account_1]\nName=List mailbox\nID=1\nEnabled=True\nAccountType=2\n"
                      "PopHost=127.0.0.1\nPopPort=%3\nPopUseSSL=False\nPopUsername=list\nPopPassword=secret\n")
                  .arg(port)
                  .arg(connections)
                  .arg(popPort));
    const QString error = BuildMemberList({.Folder = GetDatabasePath(), .Members = kMembers, .Groups = 1});
    if (!error.isEmpty())
        throw EError(error);
    // The list builder names its one group; the file names the group that it goes to.
    if (!SaveQVNMessageFile(sendFolder + "Spring letter [" + MemberListGroupName(1) + "].qvn",
                            "Spring letter for %FirstName%", Body(), Body(), false))
        throw EError("Cannot write the message file");
}

// The parent: the sink, the reference and the children

class Tools {
public:
    explicit Tools(QString folder) : m_folder(std::move(folder)) {}

    QString Program(const QString& name) const { return m_folder + "/usr/sbin/" + name; }
    bool Present() const { return QFile::exists(Program("smtp-sink")) && QFile::exists(Program("smtp-source")); }

    /// The tools need the package's own libraries; neither serves as root, so they run as nobody then.
    void Prepare(QProcess& process, const QString& name, const QStringList& arguments) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LD_LIBRARY_PATH", m_folder + "/usr/lib/postfix");
        process.setProcessEnvironment(environment);
        if (geteuid() == 0) {
            process.setProgram("setpriv");
            process.setArguments(QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", Program(name)} +
                                 arguments);
        } else {
            process.setProgram(Program(name));
            process.setArguments(arguments);
        }
    }

private:
    QString m_folder;
};

quint16 FreePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

bool WaitForPort(quint16 port)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(100))
            return true;
        QThread::msleep(25);
    }
    return false;
}

std::optional<double> SourceSeconds(const Tools& tools, quint16 port, int messages, bool keepConnection,
                                    int sessions = 1)
{
    QStringList arguments{"-s", QString::number(sessions), "-l", QString::number(kMessageBytes),
                          "-m", QString::number(messages), "-f", "club@example.org",
                          "-t", "member@host1.example.com"};
    if (keepConnection)
        arguments.prepend("-d");
    arguments << QString("127.0.0.1:%1").arg(port);
    QProcess source;
    tools.Prepare(source, "smtp-source", arguments);
    bool finished = false;
    const double seconds = Seconds([&] {
        source.start();
        finished = source.waitForFinished(600'000);
    });
    if (!finished || source.exitStatus() != QProcess::NormalExit || source.exitCode() != 0) {
        std::printf("smtp-source failed: %s\n", source.readAllStandardError().constData());
        return std::nullopt;
    }
    return seconds;
}

/// The median of three runs of the reference, so that one slow run on a busy machine does not move the marks.
std::optional<double> MedianSeconds(const std::function<std::optional<double>()>& run)
{
    std::vector<double> seconds;
    for (int i = 0; i < 3; ++i) {
        const std::optional<double> one = run();
        if (!one)
            return std::nullopt;
        seconds.push_back(*one);
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[1];
}

/// The peak memory of a running process so far, from the kernel's high-water mark.
long ProcessPeakKilobytes(qint64 pid)
{
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

std::optional<MailingResult> ChildMailing(int members, int connections, quint16 port)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--mailing", QString::number(members), QString::number(connections), QString::number(port)});
    if (!child.waitForFinished(3'600'000) || child.exitCode() != 0) {
        std::printf("The mailing to %d members on %d connections failed\n", members, connections);
        return std::nullopt;
    }
    const QStringList fields = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(' ');
    if (fields.size() != 7)
        return std::nullopt;
    return MailingResult{.Seconds = fields[0].toDouble(),
                         .DeliverySeconds = fields[1].toDouble(),
                         .Sent = fields[2].toInt(),
                         .Failed = fields[3].toInt(),
                         .HistoryNotes = fields[4].toInt(),
                         .SendLogRows = fields[5].toInt(),
                         .PeakKilobytes = fields[6].toLong()};
}

/// The program's environment for a home: its own folders, no screen.
QProcessEnvironment HomeEnvironment(const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.insert("XDG_DATA_HOME", home + "/.local/share");
    environment.insert("XDG_CONFIG_HOME", home + "/.config");
    environment.insert("XDG_CACHE_HOME", home + "/.cache");
    environment.insert("XDG_RUNTIME_DIR", home);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("DISPLAY");
    return environment;
}

struct ProgramResult {
    double Seconds = 0;  ///< The program's whole run, from its start to its end.
    int Received = 0;    ///< The messages that the sink took.
    long PeakKilobytes = 0;
};

/// The program's run in a fresh home, against a sink of its own that counts what it takes.
std::optional<ProgramResult> ProgramMailing(const Tools& tools, const QString& home, int connections, quint16 popPort)
{
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    QFile::setPermissions(home, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const quint16 port = FreePort();
    QProcess sink;
    // The counter goes into a file: nobody reads a pipe while the program runs, and a full one would stop the sink.
    const QString counter = home + "-sink.txt";
    tools.Prepare(sink, "smtp-sink", {"-c", "-h", "localhost", QString("127.0.0.1:%1").arg(port), "256"});
    sink.setStandardOutputFile(counter);
    sink.start();
    if (!WaitForPort(port)) {
        std::printf("The SMTP sink does not listen on port %d\n", port);
        return std::nullopt;
    }

    QProcess maker;
    maker.setProcessEnvironment(HomeEnvironment(home));
    maker.setProcessChannelMode(QProcess::ForwardedChannels);
    maker.start(QCoreApplication::applicationFilePath(),
                {"--program-home", QString::number(port), QString::number(connections), QString::number(popPort)});
    if (!maker.waitForFinished(600'000) || maker.exitCode() != 0) {
        std::printf("The program's list could not be made\n");
        return std::nullopt;
    }
    QProcess program;
    program.setProcessEnvironment(HomeEnvironment(home));
    program.setWorkingDirectory(home);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bool finished = false;
    long peak = 0;
    const double seconds = Seconds([&] {
        program.start(QCoreApplication::applicationDirPath() + "/quorapp", {"/C", "/AUTOCLOSE"});
        // Its peak memory is read while it runs: the high-water mark only grows, and goes with the process.
        QDeadlineTimer deadline(1'800'000);
        while (!(finished = program.waitForFinished(50)) && program.state() == QProcess::Running &&
               !deadline.hasExpired())
            peak = std::max(peak, ProcessPeakKilobytes(program.processId()));
    });
    if (!finished || program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0) {
        std::printf("The program on %d connections did not end well\n", connections);
        program.kill();
        program.waitForFinished();
        return std::nullopt;
    }
    // The sink writes its counters again after each message, "sess=3 quit=3 mesg=3" behind a carriage return.
    sink.terminate();
    sink.waitForFinished();
    QFile counts(counter);
    counts.open(QIODevice::ReadOnly);
    int received = 0;
    for (const QByteArray& line : counts.readAll().split('\r')) {
        const qsizetype at = line.lastIndexOf("mesg=");
        if (at >= 0)
            received = std::max(received, line.mid(at + 5).trimmed().toInt());
    }
    return ProgramResult{.Seconds = seconds, .Received = received, .PeakKilobytes = peak};
}

void PrintProgram(const char* what, const ProgramResult& result)
{
    std::printf("%-44s %8.2f s  %7.0f msg/s  peak %.0f MB\n", what, result.Seconds, kMembers / result.Seconds,
                result.PeakKilobytes / 1024.0);
    if (result.Received != kMembers)
        std::printf("  MISSED: the sink took %d of %d messages\n", result.Received, kMembers);
    std::fflush(stdout);
}

void PrintMailing(const char* what, int members, const MailingResult& result)
{
    std::printf("%-44s %8.2f s  %7.0f msg/s  (list build %.2f s, delivery %.2f s)\n", what, result.Seconds,
                members / result.Seconds, result.Seconds - result.DeliverySeconds, result.DeliverySeconds);
    std::printf("%-44s sent %d, failed %d, history notes %d, send log rows %d, peak %.0f MB\n", "", result.Sent,
                result.Failed, result.HistoryNotes, result.SendLogRows, result.PeakKilobytes / 1024.0);
    if (result.Sent != members)
        std::printf("  MISSED: %d of %d members were sent to\n", result.Sent, members);
    std::fflush(stdout);
}

void PrintMark(const char* what, double value, double atLeast)
{
    std::printf("%-62s %6.2f  (at least %.2f)  %s\n", what, value, atLeast, value >= atLeast ? "ok" : "MISSED");
    std::fflush(stdout);
}

void PrintMemory(const char* what, long kilobytes)
{
    constexpr double kAtMost = 400;
    const double megabytes = kilobytes / 1024.0;
    std::printf("%-62s %6.0f  (under %.0f MB)  %s\n", what, megabytes, kAtMost, megabytes < kAtMost ? "ok" : "MISSED");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 5 && arguments[1] == "--mailing") {
        try {
            const MailingResult result =
                RunMailing(arguments[2].toInt(), arguments[3].toInt(), arguments[4].toUShort());
            std::printf("%.4f %.4f %d %d %d %d %ld\n", result.Seconds, result.DeliverySeconds, result.Sent,
                        result.Failed, result.HistoryNotes, result.SendLogRows, result.PeakKilobytes);
            return 0;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    }
    if (arguments.size() == 5 && arguments[1] == "--program-home") {
        try {
            MakeProgramHome(arguments[2].toUShort(), arguments[3].toInt(), arguments[4].toUShort());
            return 0;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    }
    const bool programOnly = arguments.size() > 1 && arguments[1] == "program";
    const int large = arguments.size() > 1 ? arguments[1].toInt() : 0;

    const Tools tools(qEnvironmentVariable("QUORVANE_MAIL_TOOLS"));
    if (!tools.Present()) {
        std::printf("No SMTP sink: QUORVANE_MAIL_TOOLS must name the folder that scripts/mail-tools fills.\n");
        return 1;
    }
    const quint16 port = FreePort();
    QProcess sink;
    tools.Prepare(sink, "smtp-sink", {"-h", "localhost", QString("127.0.0.1:%1").arg(port), "256"});
    sink.setProcessChannelMode(QProcess::ForwardedChannels);
    sink.start();
    if (!WaitForPort(port)) {
        std::printf("The SMTP sink does not listen on port %d\n", port);
        return 1;
    }

    int status = 0;
    const auto reference = SourceSeconds(tools, port, kMembers, false);
    const auto kept = MedianSeconds([&] { return SourceSeconds(tools, port, kMembers, true); });
    const auto eightSessions = MedianSeconds([&] { return SourceSeconds(tools, port, kMembers, true, 8); });
    const auto one = programOnly ? std::nullopt : ChildMailing(kMembers, 1, port);
    const auto eight = programOnly ? std::nullopt : ChildMailing(kMembers, 8, port);
    if (reference && kept) {
        std::printf("smtp-source, a connection a message          %8.2f s  %7.0f msg/s\n", *reference,
                    kMembers / *reference);
        std::printf("smtp-source, one kept connection (median)    %8.2f s  %7.0f msg/s\n", *kept, kMembers / *kept);
    }
    if (eightSessions)
        std::printf("smtp-source, eight kept sessions (median)    %8.2f s  %7.0f msg/s\n", *eightSessions,
                    kMembers / *eightSessions);
    if (!reference || !kept || (!programOnly && (!one || !eight))) {
        status = 1;
    } else if (!programOnly) {
        PrintMailing("our task, one connection", kMembers, *one);
        PrintMailing("our task, eight kept connections", kMembers, *eight);
        PrintMark("rate on one connection / smtp-source's rate", *reference / one->Seconds, 0.35);
        std::printf("%-62s %6.2f\n", "rate on one connection / smtp-source's on one kept connection",
                    *kept / one->Seconds);
        PrintMark("rate on eight kept connections / rate on one", one->Seconds / eight->Seconds, 1.0);
        PrintMemory("peak memory at 20,000 recipients, MB", one->PeakKilobytes);
    }
    // The program, as a user runs it: in a home of its own beside the bench's, with an empty mailbox to read.
    const BenchHome programs;
    const MailServers mailbox(programs.Path("mailbox"), {.Pop3 = true});
    std::optional<ProgramResult> programOne;
    std::optional<ProgramResult> programEight;
    if (mailbox.Error().isEmpty()) {
        programOne = ProgramMailing(tools, programs.Path("program-1"), 1, mailbox.Pop3Port);
        programEight = ProgramMailing(tools, programs.Path("program-8"), 8, mailbox.Pop3Port);
    } else {
        std::printf("The mailbox server did not start: %s\n", qUtf8Printable(mailbox.Error()));
    }
    if (!programOne || !programEight || !kept || !eightSessions) {
        status = 1;
    } else {
        PrintProgram("the program, one connection", *programOne);
        PrintProgram("the program, eight kept connections", *programEight);
        PrintMark("the program's rate on one / smtp-source's on one kept connection", *kept / programOne->Seconds, 0.6);
        PrintMark("the program's rate on eight kept connections / rate on one",
                  programOne->Seconds / programEight->Seconds, 3.0);
        PrintMark("the program's rate on eight / smtp-source's with eight sessions",
                  *eightSessions / programEight->Seconds, 0.8);
        PrintMemory("the program's peak memory on one connection, MB", programOne->PeakKilobytes);
        PrintMemory("the program's peak memory on eight connections, MB", programEight->PeakKilobytes);
    }
    if (large > 0 && one) {
        if (const auto big = ChildMailing(large, 1, port)) {
            PrintMailing("our task at the large count, one connection", large, *big);
            PrintMark("rate at the large count / rate at 20,000", (large / big->Seconds) / (kMembers / one->Seconds),
                      0.8);
            PrintMemory("peak memory at the large count, MB", big->PeakKilobytes);
        } else {
            status = 1;
        }
    }
    sink.kill();
    sink.waitForFinished();
    return status;
}
