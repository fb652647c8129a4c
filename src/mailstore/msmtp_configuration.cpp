#include "mailstore/msmtp_configuration.h"

#include "foundation/format.h"
#include "mailstore/msmtp_delivery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>
#include <vector>

namespace {

/// The values that one line of the file can set. Unset ones come from elsewhere: the defaults, or msmtp's own.
struct AccountValues {
    std::optional<QString> Host;
    std::optional<int> Port;
    std::optional<bool> Tls;
    std::optional<bool> StartTls;
    std::optional<bool> Auth;
    std::optional<QString> User;
    std::optional<QString> From;

    /// Takes over what the other sets.
    void Overlay(const AccountValues& other)
    {
        const auto take = [](auto& mine, const auto& theirs) {
            if (theirs)
                mine = theirs;
        };
        take(Host, other.Host);
        take(Port, other.Port);
        take(Tls, other.Tls);
        take(StartTls, other.StartTls);
        take(Auth, other.Auth);
        take(User, other.User);
        take(From, other.From);
    }
};

struct AccountBeingRead {
    QString Name;
    AccountValues Defaults;  ///< The defaults as they stood when the account started.
    AccountValues Own;       ///< Set by its own lines or taken over from its bases; what an account based on it takes.
    QStringList Bases;
    bool HasOwnLines = false;
};

/// The authentication methods that msmtp knows by name; each means a log-on.
const QStringList kAuthMethods = {"plain",      "scram-sha-1", "scram-sha-256", "external",    "gssapi", "cram-md5",
                                  "digest-md5", "login",       "ntlm",          "oauthbearer", "xoauth2"};

std::optional<bool> OnOff(const QString& argument)
{
    if (argument.isEmpty() || argument == "on")
        return true;
    if (argument == "off")
        return false;
    return std::nullopt;
}

std::optional<bool> AuthArgument(const QString& argument)
{
    if (const auto flag = OnOff(argument))
        return flag;
    if (kAuthMethods.contains(argument.toLower()))
        return true;
    return std::nullopt;
}

std::optional<int> PortArgument(const QString& argument)
{
    bool ok = false;
    const int port = argument.toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

QString Unquoted(QString argument)
{
    if (argument.size() >= 2 && argument.startsWith(u'"') && argument.endsWith(u'"'))
        return argument.mid(1, argument.size() - 2);
    return argument;
}

MsmtpAccount MakeAccount(const AccountBeingRead& read)
{
    AccountValues values = read.Defaults;
    values.Overlay(read.Own);
    MsmtpAccount account;
    account.Name = read.Name;
    const bool tls = values.Tls.value_or(false);
    account.StartTls = values.StartTls.value_or(true);
    const bool auth = values.Auth.value_or(false);
    account.Smtp = MakeSmtpSettings({.Host = values.Host.value_or(QString()),
                                     .Authenticate = auth,
                                     .Username = values.User.value_or(QString()),
                                     .UseSSL = tls,
                                     .Port = values.Port.value_or(tls && !account.StartTls ? 465 : 25),
                                     .TimeOut = 120});
    account.From = MakeSmtpAddress(values.From.value_or(QString()));
    return account;
}

/// Reads the file line by line, keeping the accounts in the order they start.
class ConfigurationReader {
public:
    MsmtpConfiguration Read(const QByteArray& text)
    {
        QByteArray body = text;
        if (body.startsWith("\xEF\xBB\xBF"))
            body.remove(0, 3);
        int number = 0;
        for (const QByteArray& rawLine : body.split('\n')) {
            ++number;
            m_line = number;
            ReadLine(QString::fromUtf8(rawLine).trimmed());
        }
        return Finish();
    }

private:
    void Problem(const QString& text) { m_result.Problems.append(Format("line %d: %s", m_line, text)); }

    void ReadLine(const QString& line)
    {
        if (line.isEmpty() || line.startsWith(u'#'))
            return;
        qsizetype blank = 0;
        while (blank < line.size() && !line[blank].isSpace())
            ++blank;
        const QString command = line.left(blank);
        // Nothing of a password line is kept, not even in a problem's text.
        if (command == "password" || command == "passwordeval")
            return;
        const QString argument = Unquoted(line.mid(blank).trimmed());
        if (command == "defaults") {
            m_current = Section::Defaults;
            return;
        }
        if (command == "account") {
            StartAccount(argument);
            return;
        }
        AccountValues* values = Target();
        if (!values)
            return;
        if (!SetValue(*values, command, argument))
            return;
        if (m_current == Section::Account)
            m_accounts.back().HasOwnLines = true;
    }

    /// Where the lines go now; null before the first section and in an account that is refused.
    AccountValues* Target()
    {
        switch (m_current) {
        case Section::Defaults: return &m_defaults;
        case Section::Account: return &m_accounts.back().Own;
        case Section::Refused: return &m_refused;
        case Section::None: break;
        }
        return nullptr;
    }

    /// False when the command is one that is not read here, or its argument is refused.
    bool SetValue(AccountValues& values, const QString& command, const QString& argument)
    {
        const auto invalid = [&] {
            Problem(Format("invalid argument %s for command %s", argument, command));
            return false;
        };
        if (command == "host")
            values.Host = argument;
        else if (command == "user")
            values.User = argument;
        else if (command == "from")
            values.From = argument;
        else if (command == "port") {
            if (argument.isEmpty()) {
                Problem("command port needs an argument");
                return false;
            }
            values.Port = PortArgument(argument);
            if (!values.Port)
                return invalid();
        } else if (command == "tls" || command == "tls_starttls") {
            const std::optional<bool> flag = OnOff(argument);
            if (!flag)
                return invalid();
            (command == "tls" ? values.Tls : values.StartTls) = flag;
        } else if (command == "auth") {
            values.Auth = AuthArgument(argument);
            if (!values.Auth)
                return invalid();
        } else
            return false;
        return true;
    }

    void StartAccount(const QString& argument)
    {
        const qsizetype colon = argument.indexOf(u':');
        const QString name = (colon < 0 ? argument : argument.left(colon)).trimmed();
        if (name.isEmpty()) {
            Problem("missing account name");
            Refuse();
            return;
        }
        if (IndexOf(name) >= 0) {
            Problem(Format("account %s was already defined", name));
            Refuse();
            return;
        }
        AccountBeingRead account{.Name = name, .Defaults = m_defaults};
        if (colon >= 0) {
            for (const QString& part : argument.mid(colon + 1).split(u',')) {
                const QString base = part.trimmed();
                const int index = IndexOf(base);
                if (index < 0) {
                    Problem(Format("account %s not (yet) defined", base));
                    continue;
                }
                account.Own.Overlay(m_accounts[index].Own);
                account.Bases.append(base);
            }
        }
        m_accounts.push_back(account);
        m_current = Section::Account;
    }

    /// The lines up to the next section are read and forgotten.
    void Refuse()
    {
        m_refused = {};
        m_current = Section::Refused;
    }

    int IndexOf(const QString& name) const
    {
        for (int i = 0; i < int(m_accounts.size()); ++i)
            if (m_accounts[i].Name == name)
                return i;
        return -1;
    }

    MsmtpConfiguration Finish()
    {
        const int defaultIndex = IndexOf("default");
        QString alias;
        if (defaultIndex >= 0 && !m_accounts[defaultIndex].HasOwnLines && m_accounts[defaultIndex].Bases.size() == 1)
            alias = m_accounts[defaultIndex].Bases.first();
        for (int i = 0; i < int(m_accounts.size()); ++i)
            if (i != defaultIndex || alias.isEmpty())
                m_result.Accounts.append(MakeAccount(m_accounts[i]));
        if (!alias.isEmpty())
            m_result.DefaultAccount = alias;
        else if (defaultIndex >= 0)
            m_result.DefaultAccount = "default";
        else if (m_result.HasAccounts())
            m_result.DefaultAccount = m_result.Accounts.first().Name;
        return m_result;
    }

    enum class Section { None, Defaults, Account, Refused };

    MsmtpConfiguration m_result;
    std::vector<AccountBeingRead> m_accounts;
    AccountValues m_defaults;
    AccountValues m_refused;
    Section m_current = Section::None;
    int m_line = 0;
};

}  // namespace

QStringList MsmtpConfiguration::AccountNames() const
{
    QStringList names;
    for (const MsmtpAccount& account : Accounts)
        names.append(account.Name);
    return names;
}

const MsmtpAccount* MsmtpConfiguration::Find(const QString& name) const
{
    const QString wanted = name.isEmpty() || name == "default" ? DefaultAccount : name;
    for (const MsmtpAccount& account : Accounts)
        if (account.Name == wanted)
            return &account;
    for (const MsmtpAccount& account : Accounts)
        if (account.Name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &account;
    return nullptr;
}

const MsmtpAccount* MsmtpConfiguration::FindBySender(const QString& address) const
{
    const QString wanted = address.trimmed();
    if (wanted.isEmpty())
        return nullptr;
    for (const MsmtpAccount& account : Accounts)
        if (account.From.GetAddress().compare(wanted, Qt::CaseInsensitive) == 0)
            return &account;
    return nullptr;
}

MsmtpConfiguration ParseMsmtpConfiguration(const QByteArray& text)
{
    return ConfigurationReader().Read(text);
}

QString MsmtpConfigurationFile()
{
    const QString home = QDir::homePath() + "/.msmtprc";
    if (QFileInfo(home).isFile())
        return home;
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty())
        configHome = QDir::homePath() + "/.config";
    const QString config = configHome + "/msmtp/config";
    return QFileInfo(config).isFile() ? config : QString();
}

MsmtpConfiguration ReadMsmtpConfiguration()
{
    const QString path = MsmtpConfigurationFile();
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {.File = path, .Problems = {"cannot be read: " + file.errorString()}};
    MsmtpConfiguration configuration = ParseMsmtpConfiguration(file.readAll());
    configuration.File = path;
    return configuration;
}

bool MsmtpSendingAvailable()
{
    return !QStandardPaths::findExecutable(kMsmtpProgram).isEmpty() && ReadMsmtpConfiguration().HasAccounts();
}
