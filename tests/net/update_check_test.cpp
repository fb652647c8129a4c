/*
 * Runs CheckForUpdates against a web server on the loopback and looks at what it leaves behind:
 * the request targets, two stored registry values, the prompts and the pages handed to the dialog.
 * A typical test stores a date and a frequency, runs one check and compares the values afterwards.
 * Server and test share a thread, so a check has to let Qt handle events while it waits, and has
 * to be finished when it returns. The last test calls the rules for reading a reply directly,
 * without server or registry.
 */
#include "foundation/registry.h"
#include "foundation/text.h"
#include "foundation/version_info.h"
#include "net/update_check.h"
#include "tests/support/program_test.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace {

const QString kKey = "SOFTWARE\\Vantorel\\Quorvane";

/// A web server on the loopback that answers every request with the same status and body, and keeps the requests'
/// targets.
class UpdateServer {
public:
    // Port 0 lets the system pick a free port, which Address() reads back afterwards.
    UpdateServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
                m_pending[socket] += socket->readAll();
                // A request may arrive in several pieces. Until the blank line that ends its
                // header is there, the pieces are only collected, so that a request is recorded
                // and answered once it is complete.
                if (!m_pending[socket].contains("\r\n\r\n"))
                    return;
                // The request line "GET /path HTTP/1.1" splits at its spaces, so element 1 is the
                // target. value() gives an empty text where an index into the list would run past
                // its end.
                Targets.append(QString::fromLatin1(m_pending[socket].split(' ').value(1)));
                // Status and Body are read when the answer goes out, so a test can change them
                // between two checks.
                socket->write("HTTP/1.1 " + Status + "\r\nContent-Type: text/html\r\nContent-Length: " +
                              QByteArray::number(Body.size()) + "\r\nConnection: close\r\n\r\n" + Body);
                socket->disconnectFromHost();
            });
        });
    }

    // The address ends in the question mark because the check appends its parameters directly to
    // it.
    QString Address() const { return QString("http://127.0.0.1:%1/qvn/update-check?").arg(m_server.serverPort()); }

    QByteArray Status = "200 OK";
    QByteArray Body = "<html><body>You have the latest version.</body></html>";
    QStringList Targets;

private:
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

/// The dialog, as the test sees it: what it was shown, and the frequency that the user chooses in it.
class RecordedUpdateDialog : public UpdateCheckView {
public:
    // A negative Chosen stands for a user who leaves the frequency as offered. Zero can't serve
    // for that, since it is a real choice: never.
    int ShowUpdateDialog(const QString& replyPage, int frequency) override
    {
        Pages.append(replyPage);
        Offered.append(frequency);
        return Chosen < 0 ? frequency : Chosen;
    }

    QStringList Pages;
    QList<int> Offered;
    int Chosen = -1;
};

class UpdateCheckTest : public ProgramTest {
protected:
    // Connected captures the fixture and reads the member when it is called, so a test sets it
    // before the check.
    void Check(bool manual)
    {
        CheckForUpdates({.ProductCode = "QVN",
                         .RegistryKey = kKey,
                         .ServerAddress = server.Address(),
                         .Manual = manual,
                         .Connected = [this] { return connected; }});
    }

    /// The stored values; missing ones as empty texts.
    QString NextDate() const { return RegistryKey(kKey).ReadString(kNextUpdateCheckDateValue); }
    QString Frequency() const { return RegistryKey(kKey).ReadString(kUpdateCheckFrequencyValue); }
    // An empty argument leaves the value as it was and doesn't remove it.
    void Store(const QString& next, const QString& frequency)
    {
        RegistryKey key(kKey);
        key.WriteString("InstallDir", "/opt/quorvane");  // so that the key exists even without the two values
        if (!next.isEmpty())
            key.WriteString(kNextUpdateCheckDateValue, next);
        if (!frequency.isEmpty())
            key.WriteString(kUpdateCheckFrequencyValue, frequency);
    }
    static QString DateText(DateTime date) { return DateTimeToFileText(date); }

    UpdateServer server;
    RecordedUpdateDialog& dialog = Provide<UpdateCheckView, RecordedUpdateDialog>();
    bool connected = true;
    // The start of the day, because the stored dates are compared as texts and a time of day would
    // make them differ.
    const DateTime today = kTestTime.StartOfDay();
};

// The key is there but holds no date, so the call writes today plus 7 and asks nothing. The second
// call finds that date still ahead, as the test's clock hasn't moved.
TEST_F(UpdateCheckTest, TheFirstAutomaticCallOnlyStoresADateAWeekAhead)
{
    Store({}, {});
    Check(false);
    EXPECT_TRUE(server.Targets.isEmpty());
    EXPECT_EQ(NextDate(), DateText(today.AddDays(7)));
    EXPECT_EQ(Frequency(), "") << "the frequency is written only by a check that ran";

    Check(false);
    EXPECT_TRUE(server.Targets.isEmpty()) << "the next week is not there yet";
}

// Unlike the test above nothing is stored first, so the key itself is missing, and the call must
// not create it.
TEST_F(UpdateCheckTest, AnAutomaticCallWithoutTheKeyAsksNothingAndWritesNothing)
{
    Check(false);
    EXPECT_TRUE(server.Targets.isEmpty());
    EXPECT_FALSE(RegistryKey(kKey).Exists());
}

TEST_F(UpdateCheckTest, AnAutomaticCheckRunsOnlyWhenDueWithAFrequencyAndANetwork)
{
    // A check that ran counts the new date from today, not from the old date: overdue by 3 days
    // with frequency 30 gives today plus 30. A case that doesn't ask keeps its date, so "never"
    // stays at 3 days ago.
    const struct {
        const char* what;
        int daysAhead;
        const char* frequency;
        bool connected;
        bool asks;
    } cases[] = {
        {"due today", 0, "7", true, true}, {"overdue", -3, "30", true, true},     {"due tomorrow", 1, "7", true, false},
        {"never", -3, "0", true, false},   {"no network", -3, "7", false, false},
    };
    for (const auto& c : cases) {
        // Targets grows over the whole test, so it is emptied for the count of each case to be 0
        // or 1.
        server.Targets.clear();
        Store(DateText(today.AddDays(c.daysAhead)), c.frequency);
        connected = c.connected;
        Check(false);
        EXPECT_EQ(server.Targets.size(), c.asks ? 1 : 0) << c.what;
        const int frequency = QString(c.frequency).toInt();
        EXPECT_EQ(NextDate(), DateText(today.AddDays(c.asks ? frequency : c.daysAhead))) << c.what;
    }
}

TEST_F(UpdateCheckTest, AManualCheckAsksEvenWhenNeverAndTellsTheOutcome)
{
    // Both values would stop an automatic check: the date is 20 days ahead and the frequency is 0.
    // The new date is today plus 0.
    Store(DateText(today.AddDays(20)), "0");
    prompts.Expect("There are no updates available.  You are using the latest version.");
    Check(true);
    ASSERT_EQ(server.Targets.size(), 1);
    EXPECT_EQ(NextDate(), DateText(today)) << "never: the date is today's, and only a manual check passes it";
    EXPECT_EQ(Frequency(), "0");
}

TEST_F(UpdateCheckTest, TheRequestNamesTheVersionSystemProductAndWhoAsked)
{
    Store(DateText(today), "7");
    Check(false);
    Store(DateText(today), "7");
    prompts.Allow("no updates");
    Check(true);
    ASSERT_EQ(server.Targets.size(), 2);
    const VersionDigits version = AppProductVersionParts();
    // One arg() call with three texts replaces the markers in a single pass. Chained calls could
    // take a percent sequence in the encoded system name for another marker.
    const QString expected = QString("/qvn/update-check?vmajor=%1&vminor=%2&win=%3&sw=QVN&auto=")
                                 .arg(version.Major, version.Minor, UrlEncode(WindowsVersionName()));
    EXPECT_EQ(server.Targets[0], expected + "1");
    EXPECT_EQ(server.Targets[1], expected + "0");
}

// A reply can fail by its HTTP status or, with status 200, by a keyword in its body. Both leave
// the date at two days ago instead of moving it to today plus 30.
TEST_F(UpdateCheckTest, AFailureKeepsTheDatesAndOnlyAManualCheckTellsOfIt)
{
    const struct {
        const char* what;
        QByteArray status;
        QByteArray body;
        const char* told;
    } cases[] = {
        {"a server error", "500 Internal Server Error", "oops", "An error was encountered checking for updates: "},
        {"the server's own failure", "200 OK", "<p>ERROR_ENCOUNTERED</p>", "Unexpected result"},
    };
    const QString overdue = DateText(today.AddDays(-2));
    for (const auto& c : cases) {
        server.Status = c.status;
        server.Body = c.body;
        Store(overdue, "30");
        Check(false);
        EXPECT_EQ(NextDate(), overdue) << c.what << ": an automatic check that failed runs again next time";
        // Expected only now, after the automatic check, which has to stay silent.
        prompts.Expect(c.told);
        Check(true);
        EXPECT_EQ(NextDate(), overdue) << c.what;
        EXPECT_EQ(Frequency(), "30") << c.what;
    }
    EXPECT_TRUE(dialog.Pages.isEmpty());
}

TEST_F(UpdateCheckTest, AServerThatIsNotThereIsAFailure)
{
    const QString overdue = DateText(today.AddDays(-1));
    Store(overdue, "7");
    // Listening and closing again yields a port number on which nothing answers, so the connection
    // is refused.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    prompts.Expect("An error was encountered checking for updates: \r\n\r\n");
    CheckForUpdates({.ProductCode = "QVN",
                     .RegistryKey = kKey,
                     .ServerAddress = QString("http://127.0.0.1:%1/update-check?").arg(port),
                     .Manual = true});
    EXPECT_EQ(NextDate(), overdue);

    // Without a scheme the address is turned down with a message of its own, different from that
    // of a failed connection.
    prompts.Expect("is not a web address");
    CheckForUpdates(
        {.ProductCode = "QVN", .RegistryKey = kKey, .ServerAddress = "127.0.0.1/update-check?", .Manual = true});
}

TEST_F(UpdateCheckTest, AnUpdateShowsThePageAndStoresTheFrequencyChosenInIt)
{
    server.Body = "<html><body>UPDATE_AVAILABLE Version 2 is out. DESIGN_WIDTH: 500</body></html>";
    Store(DateText(today.AddDays(-1)), "30");
    // The choice made in the dialog decides both values: 30 was stored and offered, 7 comes back,
    // and the next date is today plus 7.
    dialog.Chosen = 7;
    Check(false);
    ASSERT_EQ(dialog.Pages.size(), 1);
    EXPECT_EQ(dialog.Pages[0], QString::fromLatin1(server.Body)) << "the whole reply is the page";
    EXPECT_EQ(dialog.Offered[0], 30);
    EXPECT_EQ(Frequency(), "7");
    EXPECT_EQ(NextDate(), DateText(today.AddDays(7)));

    // Not due again for a week; a manual check shows the page and asks nothing more.
    dialog.Chosen = 0;
    Check(true);
    EXPECT_EQ(dialog.Pages.size(), 2);
    EXPECT_EQ(Frequency(), "0");
}

TEST(UpdateReplyRules, DesignSizesAndFrequencies)
{
    // The number is read from the ten characters after the colon. Of 12345678901 that leaves
    // 1234567890, which fits an int, while 9999999999 doesn't and gives 0. Blanks and a quote
    // before the digits are passed over, and "px" ends them.
    const struct {
        const char* page;
        int width;
    } sizes[] = {
        {"DESIGN_WIDTH:640 DESIGN_HEIGHT: 480", 640},
        {"DESIGN_WIDTH: \"720px\"", 720},
        {"DESIGN_WIDTH:          1", 0},  // the digit lies past the ten characters looked at
        {"DESIGN_WIDTH:12345678901", 1234567890},
        {"DESIGN_WIDTH:9999999999", 0},  // no integer
        {"no keyword 640", 0},
        {"DESIGN_WIDTH:", 0},
    };
    for (const auto& [page, width] : sizes)
        EXPECT_EQ(ReadDesignSize(page, UpdateReplyKeyword::kDesignWidth), width) << page;
    EXPECT_EQ(ReadDesignSize("DESIGN_WIDTH:640 DESIGN_HEIGHT: 480", UpdateReplyKeyword::kDesignHeight), 480);

    // 14 isn't one of the three choices and falls back to index 0, which is 7 days.
    for (const auto& [frequency, index] : {std::pair{7, 0}, {30, 1}, {0, 2}, {14, 0}})
        EXPECT_EQ(UpdateFrequencyIndex(frequency), index) << frequency;
    for (const auto& [index, frequency] : {std::pair{0, 7}, {1, 30}, {2, 0}})
        EXPECT_EQ(UpdateFrequencyOfIndex(index), frequency) << index;

    // With both keywords in a reply the update wins over the error.
    EXPECT_EQ(ClassifyUpdateReply("x UPDATE_AVAILABLE ERROR_ENCOUNTERED"), UpdateReply::UpdateAvailable);
    EXPECT_EQ(ClassifyUpdateReply("ERROR_ENCOUNTERED"), UpdateReply::ServerFailed);
    EXPECT_EQ(ClassifyUpdateReply("update_available"), UpdateReply::NoUpdate) << "keywords keep their case";
}

}  // namespace
