#include "mailstore/msmtp_configuration.h"
#include "tests/support/program_test.h"

#include <QFile>
#include <QProcess>

namespace {

// Defaults changed between accounts, a chain of bases, two bases at once, quotes, comments, CR LF and an account
// "default" that names another. An account takes over only what its bases set themselves: "mixed" has the TLS of
// the defaults of its own time.
constexpr char kConfiguration[] = "# Mail of the club\r\n"
                                  "defaults\r\n"
                                  "tls on\r\n"
                                  "port 587\r\n"
                                  "  # an indented comment\r\n"
                                  "account club\r\n"
                                  "host \"smtp.example.org\"\r\n"
                                  "user\tclub-user   \r\n"
                                  "auth on\r\n"
                                  "password secret-of-club\r\n"
                                  "from club@example.org\r\n"
                                  "\r\n"
                                  "account board : club\r\n"
                                  "tls_starttls off\r\n"
                                  "from board@example.org # not a comment\r\n"
                                  "passwordeval echo secret-of-board\r\n"
                                  "defaults\r\n"
                                  "tls off\r\n"
                                  "account plain\r\n"
                                  "host 127.0.0.1\r\n"
                                  "account mixed : plain, board\r\n"
                                  "port 2525\r\n"
                                  "account default : board\r\n";

struct Expected {
    const char* name;
    const char* host;
    int port;
    bool tls;
    bool startTls;
    bool logon;
    const char* user;
    const char* from;
};

const Expected kAccounts[] = {
    {"club", "smtp.example.org", 587, true, true, true, "club-user", "club@example.org"},
    {"board", "smtp.example.org", 587, true, false, true, "club-user", "board@example.org # not a comment"},
    {"plain", "127.0.0.1", 587, false, true, false, "", ""},
    {"mixed", "smtp.example.org", 2525, false, false, true, "club-user", "board@example.org # not a comment"},
};

class MsmtpConfigurationTest : public ProgramTest {
protected:
    QString WriteConfiguration(const QString& relativePath, const QByteArray& text)
    {
        const QString path = WriteFile(relativePath, text);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    /// What msmtp itself makes of an account: "key = value" lines.
    static QMap<QString, QString> AsMsmtpSeesIt(const QString& account)
    {
        QProcess process;
        process.start("msmtp", {"--pretend", "-a", account});
        process.closeWriteChannel();
        process.waitForFinished(10000);
        QMap<QString, QString> values;
        for (const QString& line : QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n'))
            if (const qsizetype equals = line.indexOf(" = "); equals > 0)
                values[line.left(equals)] = line.mid(equals + 3);
        return values;
    }
};

TEST_F(MsmtpConfigurationTest, AccountsInheritAsMsmtpReadsThemAndNoPasswordIsKept)
{
    WriteConfiguration(".msmtprc", kConfiguration);
    const MsmtpConfiguration configuration = ReadMsmtpConfiguration();
    EXPECT_EQ(configuration.File, Path(".msmtprc"));
    EXPECT_TRUE(configuration.Problems.isEmpty()) << configuration.Problems.join('\n').toStdString();
    EXPECT_EQ(configuration.AccountNames(), QStringList({"club", "board", "plain", "mixed"}));
    EXPECT_EQ(configuration.DefaultAccount, "board");

    for (const Expected& expected : kAccounts) {
        SCOPED_TRACE(expected.name);
        const MsmtpAccount* account = configuration.Find(expected.name);
        ASSERT_NE(account, nullptr);
        EXPECT_EQ(account->Smtp.Host, expected.host);
        EXPECT_EQ(account->Smtp.Port, expected.port);
        EXPECT_EQ(account->Smtp.UseSSL, expected.tls);
        EXPECT_EQ(account->StartTls, expected.startTls);
        EXPECT_EQ(account->Smtp.Authentication,
                  expected.logon ? SmtpAuthentication::SmtpLogon : SmtpAuthentication::None);
        EXPECT_EQ(account->Smtp.Username, expected.user);
        EXPECT_EQ(account->From.GetAddress(), expected.from);
        EXPECT_TRUE(account->Smtp.Password.isEmpty());

        // msmtp reads the same file the same way.
        const QMap<QString, QString> msmtp = AsMsmtpSeesIt(expected.name);
        ASSERT_FALSE(msmtp.isEmpty());
        EXPECT_EQ(msmtp["host"], account->Smtp.Host);
        EXPECT_EQ(msmtp["port"], QString::number(account->Smtp.Port));
        EXPECT_EQ(msmtp["tls"], account->Smtp.UseSSL ? "on" : "off");
        EXPECT_EQ(msmtp["tls_starttls"], account->StartTls ? "on" : "off");
        EXPECT_EQ(msmtp["auth"] != "none", expected.logon);
        EXPECT_EQ(msmtp["user"], expected.user[0] ? expected.user : "(not set)");
        EXPECT_EQ(msmtp["from"], expected.from[0] ? expected.from : "(not set)");
    }

    // The alias and an empty name are the default account; names are matched exactly before any case.
    EXPECT_EQ(configuration.Find("default")->Name, "board");
    EXPECT_EQ(configuration.Find("")->Name, "board");
    EXPECT_EQ(configuration.Find("CLUB")->Name, "club");
    EXPECT_EQ(configuration.Find("nobody"), nullptr);
    EXPECT_EQ(configuration.FindBySender("Board@Example.org # not a comment")->Name, "board");

    const QByteArray text = kConfiguration;
    for (const MsmtpAccount& account : configuration.Accounts)
        for (const QString& value : {account.Smtp.Host, account.Smtp.Username, account.From.GetDisplayText()})
            EXPECT_FALSE(value.contains("secret")) << value.toStdString();
}

TEST_F(MsmtpConfigurationTest, LinesThatMsmtpRefusesAreNotedAndTheRestIsRead)
{
    const struct {
        const char* lines;
        const char* problem;
        const char* accounts;
    } cases[] = {
        {"account a\nhost h\naccount a\nhost other\n", "line 3: account a was already defined", "a"},
        {"account a : missing\nhost h\n", "line 1: account missing not (yet) defined", "a"},
        {"account\nhost h\n", "line 1: missing account name", ""},
        {"account a\nport 0\n", "line 2: invalid argument 0 for command port", "a"},
        {"account a\nport\n", "line 2: command port needs an argument", "a"},
        {"account a\ntls maybe\n", "line 2: invalid argument maybe for command tls", "a"},
        {"account a\nauth magic\n", "line 2: invalid argument magic for command auth", "a"},
    };
    for (const auto& [lines, problem, accounts] : cases) {
        SCOPED_TRACE(lines);
        const MsmtpConfiguration configuration = ParseMsmtpConfiguration(lines);
        EXPECT_EQ(configuration.Problems, QStringList{problem});
        EXPECT_EQ(configuration.AccountNames().join(','), accounts);
    }
    // The first of two accounts of one name keeps its own values.
    EXPECT_EQ(ParseMsmtpConfiguration(cases[0].lines).Accounts.first().Smtp.Host, "h");
    // A setting before any section belongs to no account.
    EXPECT_EQ(ParseMsmtpConfiguration("host h\naccount a\n").Accounts.first().Smtp.Host, "");
}

TEST_F(MsmtpConfigurationTest, TheHomeFileComesFirstAndWithoutAnyFileNothingIsOffered)
{
    EXPECT_TRUE(MsmtpConfigurationFile().isEmpty());
    EXPECT_FALSE(ReadMsmtpConfiguration().HasAccounts());
    EXPECT_FALSE(MsmtpSendingAvailable());

    WriteConfiguration(".config/msmtp/config", "account xdg\nhost h\n");
    EXPECT_EQ(ReadMsmtpConfiguration().AccountNames(), QStringList{"xdg"});
    EXPECT_TRUE(MsmtpSendingAvailable());

    WriteConfiguration(".msmtprc", "# no accounts yet\n");
    EXPECT_EQ(MsmtpConfigurationFile(), Path(".msmtprc"));
    EXPECT_FALSE(MsmtpSendingAvailable());
}

}  // namespace
