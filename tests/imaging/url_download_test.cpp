/*
 * Tests DownloadURLToStream against real servers on the local machine: HTTP, HTTPS, FTP and a
 * proxy, run as child processes of the test. The suite starts them once, writes the files they
 * serve into a temporary folder and makes the certificates there with openssl. Each test sends a
 * request to one or more of these servers and checks the result, the failure text and the bytes
 * that reached the stream. Two stream kinds receive the data: a memory buffer, and one that can
 * refuse bytes and be watched from another thread.
 */
#include "imaging/global_settings.h"
#include "imaging/stream.h"
#include "imaging/url_download.h"
#include "platform/events.h"
#include "tests/imaging/support/library_context_test.h"
#include "tests/support/program_test.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {
// The system's interpreter, which has the FTP server's package; another one on the path may not.
const QString kPython = "/usr/bin/python3";
// Name and password go to the proxy when it starts and into the requests, so both sides must use
// these same constants.
constexpr char kUser[] = "picture";
constexpr char kPassword[] = "proxy-Secret-41";

/// Takes bytes up to a limit, then no more; counts what it took for a watcher on another thread.
class LimitedStream : public TPVStream {
public:
    // A negative limit means that the stream takes everything.
    explicit LimitedStream(qint64 limit = -1) : limit_(limit) {}
    qint64 Read(void*, qint64) override { return 0; }
    qint64 Write(const void* buffer, qint64 count) override
    {
        // What is left of the limit bounds each write. With a limit of 1000, a first block of 4096
        // bytes is cut to 1000 and the next write takes 0, which the caller sees as a short count.
        const qint64 taken = limit_ < 0 ? count : std::min(count, limit_ - Taken.load());
        Bytes.append(static_cast<const char*>(buffer), taken);
        Taken += taken;
        return taken;
    }
    // The stream can only be written in order: reading yields nothing and seeking fails, so a
    // download into it must do without both.
    qint64 Seek(qint64, SeekOrigin) override { return -1; }

    // Not guarded against use by two threads; read it only after the transfer has ended. While it
    // runs, the atomic counter below is the one to watch.
    QByteArray Bytes;
    std::atomic<qint64> Taken{0};

private:
    qint64 limit_;
};

/// The servers of download_servers.py, the files they serve and the certificates of the HTTPS servers.
class DownloadServers {
public:
    DownloadServers()
    {
        // 6 << 20 is 6291456 bytes, filled as 1572864 random 32-bit numbers. The fixed seed gives
        // the same content in every run, and random bytes make a lost or swapped block show up in
        // the comparison.
        Big.resize(6 << 20);
        QRandomGenerator random(27);
        random.fillRange(reinterpret_cast<quint32*>(Big.data()), Big.size() / 4);
        Write("big.bin", Big);
        Write("small.txt", "a small file\n");
        // The HTTPS servers get the certificate files on their command lines, so these must exist
        // first. On failure the ports stay 0 and Ready answers false.
        if (!MakeCertificates())
            return;
        HttpPort = Start({"http", Folder()});
        HttpsPort = Start({"https", Folder(), Path("server.pem"), Path("server.key")});
        OtherNamePort = Start({"https", Folder(), Path("other-name.pem"), Path("other-name.key")});
        ProxyPort = Start({"proxy", Folder(), kUser, kPassword});
        FtpPort = Start({"ftp", Folder()});
    }

    ~DownloadServers()
    {
        // The servers are ended here, in the destructor's body, because the members go afterwards
        // and the folder with the files being served is removed with them.
        for (const auto& process : processes_) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    DownloadServers(const DownloadServers&) = delete;
    DownloadServers& operator=(const DownloadServers&) = delete;

    QString Folder() const { return folder_.path(); }
    QString Path(const QString& name) const { return folder_.filePath(name); }
    QString Http(const QString& path) const { return QString("http://127.0.0.1:%1%2").arg(HttpPort).arg(path); }
    bool Ready() const { return HttpPort && HttpsPort && OtherNamePort && ProxyPort && FtpPort; }
    QStringList ProxyLog() const
    {
        // Read anew on each call, so entries written since the last one are seen. A log that
        // cannot be opened gives an empty list.
        QFile log(Path("proxy.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts)
                                             : QStringList();
    }

    QByteArray Big;
    quint16 HttpPort = 0, HttpsPort = 0, OtherNamePort = 0, ProxyPort = 0, FtpPort = 0;

private:
    void Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

    bool Run(const QStringList& arguments) const
    {
        QProcess process;
        // The certificate arguments name their files without a folder, so openssl has to run in
        // the temporary one. A program that is missing, takes longer than 30 s, crashes or answers
        // a code other than 0 counts as failed.
        process.setWorkingDirectory(Folder());
        process.start("openssl", arguments);
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    /// A certificate authority, and two server certificates it signed: one for 127.0.0.1, one for another name only.
    bool MakeCertificates() const
    {
        // Shared by all three calls: a new P-256 key and a certificate valid for 30 days. With
        // -nodes the key is stored without a passphrase, so a server can load it unattended.
        const QStringList key{"req",    "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                              "-nodes", "-days", "30"};
        const QStringList server{"-CA", "ca.pem", "-CAkey", "ca.key", "-addext", "basicConstraints=CA:FALSE"};
        // The authority must come first, as the other two are signed with its key; the && chain
        // keeps this order and stops at the first failure.
        return Run(key + QStringList{"-subj", "/CN=TestCA", "-keyout", "ca.key", "-out", "ca.pem"}) &&
               Run(key + server +
                   QStringList{"-subj", "/CN=127.0.0.1", "-keyout", "server.key", "-out", "server.pem", "-addext",
                               "subjectAltName=IP:127.0.0.1"}) &&
               Run(key + server +
                   QStringList{"-subj", "/CN=other.test", "-keyout", "other-name.key", "-out", "other-name.pem",
                               "-addext", "subjectAltName=DNS:other.test"});
    }

    /// Starts a server and answers the port it printed; 0 when it did not start.
    quint16 Start(const QStringList& arguments)
    {
        auto process = std::make_unique<QProcess>();
        // The servers' error output is collected in one file, to which SetUp points when a port is
        // missing.
        process->setStandardErrorFile(Path("servers.log"), QIODevice::Append);
        EndWithTestProcess(*process);
        process->start(kPython, QStringList{SourcePath("tests/imaging/download_servers.py")} + arguments);
        // waitForReadyRead may return when only part of the line has come, so the loop goes on
        // until a whole line can be read. It gives up after 15 s without output or when the
        // process ends; the line read then is empty and converts to port 0.
        while (!process->canReadLine() && process->waitForReadyRead(15000)) {
        }
        const quint16 port = process->readLine().trimmed().toUShort();
        // The process object has to outlive this call, because destroying a QProcess kills its
        // program.
        processes_.push_back(std::move(process));
        return port;
    }

    QTemporaryDir folder_;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

class UrlDownload : public LibraryContextTest {
protected:
    // GoogleTest calls this once before the first test of the suite, so the tests share the
    // servers, their ports and the growing proxy log.
    static void SetUpTestSuite() { servers = new DownloadServers; }
    static void TearDownTestSuite()
    {
        delete servers;
        servers = nullptr;
    }
    // A failed assertion in SetUp keeps the test's body from running, so no test works with a port
    // of 0.
    void SetUp() override { ASSERT_TRUE(servers->Ready()) << "see " << servers->Path("servers.log").toStdString(); }

    /// Downloads into memory; the bytes, or the failure's text.
    static bool Download(const TPVDownloadRequest& request, QByteArray& bytes, QString& failure)
    {
        // The buffer writes straight into the caller's array; a test that uses the array again
        // clears it in between.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        TPVDeviceStream stream(buffer);
        return DownloadURLToStream(request, stream, failure);
    }

    static inline DownloadServers* servers = nullptr;
};

TEST_F(UrlDownload, BringsLargeBodiesByteForByteOverHttpAndFtp)
{
    for (const QString& url : {servers->Http("/big.bin"), servers->Http("/redirect/3"),
                               QString("ftp://127.0.0.1:%1/big.bin").arg(servers->FtpPort)}) {
        QByteArray bytes;
        // The text is filled beforehand to show that a successful download empties it.
        QString failure = "left over";
        EXPECT_TRUE(Download({.Url = url}, bytes, failure)) << failure.toStdString();
        // Compared inside EXPECT_TRUE so that a mismatch reports the size and not six million
        // bytes.
        EXPECT_TRUE(bytes == servers->Big) << url.toStdString() << ": " << bytes.size() << " bytes";
        EXPECT_EQ(failure, "");
    }
}

TEST_F(UrlDownload, FailsWithTheReasonAndWritesNoErrorPage)
{
    const struct {
        QString url;
        const char* reason;
    } cases[] = {
        {servers->Http("/missing.png"), "The server answered 404 File not found."},
        {servers->Http("/loop"), "redirect"},
        {QString("ftp://127.0.0.1:%1/missing.png").arg(servers->FtpPort), "does not exist"},
        {"file:///etc/hostname", "file"},
        {"http://127.0.0.1:1/", "connect"},
    };
    // The reason is looked up as a part of the failure text, ignoring case, since wording around
    // it may come from a library. The empty array shows that the page sent along with a 404 does
    // not end up in the stream.
    for (const auto& [url, reason] : cases) {
        QByteArray bytes;
        QString failure;
        EXPECT_FALSE(Download({.Url = url}, bytes, failure)) << url.toStdString();
        EXPECT_TRUE(failure.contains(reason, Qt::CaseInsensitive))
            << url.toStdString() << ": " << failure.toStdString();
        EXPECT_TRUE(bytes.isEmpty()) << url.toStdString();
    }
}

TEST_F(UrlDownload, AStreamThatTakesTooLittleFailsTheDownload)
{
    LimitedStream stream(1000);
    QString failure;
    EXPECT_FALSE(DownloadURLToStream({.Url = servers->Http("/big.bin")}, stream, failure));
    EXPECT_EQ(failure, "The downloaded data could not all be written.");
    // The bytes accepted before the refusal must be the first 1000 of the file, in order.
    EXPECT_EQ(stream.Bytes, servers->Big.left(1000));
}

TEST_F(UrlDownload, TheAbortFlagStopsARunningTransferFromAnotherThread)
{
    std::atomic<bool> aborting = false;
    LimitedStream stream;
    QString failure;
    // Starts as true, so the false expected below can only come from the download.
    bool result = true;
    std::thread worker(
        [&] { result = DownloadURLToStream({.Url = servers->Http("/slow"), .Aborting = &aborting}, stream, failure); });
    // The flag is raised only once bytes have arrived, so it is a running transfer that is stopped
    // and not one still to begin.
    ASSERT_TRUE(WaitUntil([&] { return stream.Taken.load() > 0; }, std::chrono::seconds(15)));
    aborting = true;
    // After the join the worker is done with result and failure, and this thread can read them
    // without a race.
    worker.join();
    EXPECT_FALSE(result);
    EXPECT_EQ(failure, "The download was stopped.");
    // The server would have sent for 30 s more; a stop that waited for the end would have brought far more.
    EXPECT_LT(stream.Taken.load(), qint64(1) << 30);
}

TEST_F(UrlDownload, OnTheMainThreadEventsGetThroughAndCanStopIt)
{
    std::atomic<bool> aborting = false;
    // The timer fires only when this thread handles events, and the thread is busy in the
    // download. The flag can thus be set only if the download itself lets events through.
    QTimer::singleShot(0, [&] { aborting = true; });
    LimitedStream stream;
    QString failure;
    EXPECT_FALSE(DownloadURLToStream({.Url = servers->Http("/slow"), .Aborting = &aborting}, stream, failure));
    EXPECT_EQ(failure, "The download was stopped.");

    // A flag set before the start stops the download before it connects.
    LimitedStream untouched;
    // The flag is still true from the first download, and the count of 0 shows that no data came.
    EXPECT_FALSE(DownloadURLToStream({.Url = servers->Http("/big.bin"), .Aborting = &aborting}, untouched, failure));
    EXPECT_EQ(untouched.Taken.load(), 0);
}

TEST_F(UrlDownload, GoesThroughAProxyWithItsLogOnAndKeepsThePasswordOutOfTheFailure)
{
    const QString proxy = QString("127.0.0.1:%1").arg(servers->ProxyPort);
    QByteArray bytes;
    QString failure;
    EXPECT_TRUE(Download(
        {.Url = servers->Http("/small.txt"), .ProxyAddress = proxy, .ProxyUser = kUser, .ProxyPassword = kPassword},
        bytes, failure))
        << failure.toStdString();
    EXPECT_EQ(bytes, "a small file\n");
    // A direct download would bring the same bytes; the entry in the log proves that the request
    // took the way through the proxy.
    EXPECT_TRUE(servers->ProxyLog().contains(servers->Http("/small.txt") + " ok"))
        << servers->ProxyLog().join("; ").toStdString();

    // The body of the first download would otherwise remain and defeat the check that the refused
    // one wrote nothing.
    bytes.clear();
    const QString wrong = "wrong-Secret-99";
    EXPECT_FALSE(Download(
        {.Url = servers->Http("/small.txt"), .ProxyAddress = proxy, .ProxyUser = kUser, .ProxyPassword = wrong}, bytes,
        failure));
    // 407 is the HTTP status by which a proxy asks for valid credentials. The failure may name it
    // but must not repeat the password that was sent.
    EXPECT_TRUE(failure.contains("407")) << failure.toStdString();
    EXPECT_FALSE(failure.contains(wrong));
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_TRUE(servers->ProxyLog().contains(servers->Http("/small.txt") + " wrong"));
}

TEST_F(UrlDownload, ChecksTheServersCertificateAndName)
{
    const QString url = QString("https://127.0.0.1:%1/small.txt").arg(servers->HttpsPort);
    const QString otherName = QString("https://127.0.0.1:%1/small.txt").arg(servers->OtherNamePort);
    QByteArray bytes;
    QString failure;
    // The test's own authority is not set yet at this point, so the order matters: with the
    // setting below made earlier, this download would succeed.
    EXPECT_FALSE(Download({.Url = url}, bytes, failure)) << "a certificate that the system does not trust";
    EXPECT_TRUE(failure.contains("certificate", Qt::CaseInsensitive)) << failure.toStdString();
    EXPECT_TRUE(bytes.isEmpty());

    Settings().DownloadCAFile = servers->Path("ca.pem");
    EXPECT_TRUE(Download({.Url = url}, bytes, failure)) << failure.toStdString();
    EXPECT_EQ(bytes, "a small file\n");

    bytes.clear();
    // The same authority signed this certificate and is still set, so the chain is accepted and
    // the refusal must come from the name: it is issued for other.test, while the address asked
    // for is 127.0.0.1.
    EXPECT_FALSE(Download({.Url = otherName}, bytes, failure)) << "a trusted certificate for another name";
    EXPECT_TRUE(failure.contains("host name", Qt::CaseInsensitive)) << failure.toStdString();
    EXPECT_TRUE(bytes.isEmpty());
}
}  // namespace
