// A user's msmtp configuration: it reads without fault, every account is listed once with a port msmtp could use,
// the default account is found whenever there is an account, and no password of the file reaches any account.
#include "fuzz/fuzz_program.h"
#include "mailstore/msmtp_configuration.h"

#include <QSet>

#include <cstdlib>

namespace {

constexpr char kSecret[] = "FuzzPasswordNeverKept";

void Check(const MsmtpConfiguration& configuration, bool secretOnlyInPasswords)
{
    QSet<QString> names;
    for (const MsmtpAccount& account : configuration.Accounts) {
        if (account.Name.isEmpty() || names.contains(account.Name))
            std::abort();
        names.insert(account.Name);
        if (account.Smtp.Port < 1 || account.Smtp.Port > 65535 || !account.Smtp.Password.isEmpty())
            std::abort();
        if (secretOnlyInPasswords)
            for (const QString& value :
                 {account.Name, account.Smtp.Host, account.Smtp.Username, account.From.GetDisplayText()})
                if (value.contains(kSecret))
                    std::abort();
    }
    if (configuration.HasAccounts() && !configuration.Find(QString()))
        std::abort();
    if (secretOnlyInPasswords && configuration.Problems.join('\n').contains(kSecret))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    const QByteArray text = FuzzBytes(data, size);
    Check(ParseMsmtpConfiguration(text), false);
    // The same with a password line in every section, quoted or not.
    if (!text.contains(kSecret)) {
        QByteArray withPasswords;
        for (const QByteArray& line : text.split('\n')) {
            withPasswords += line + '\n';
            const QByteArray trimmed = line.trimmed();
            if (trimmed.startsWith("account") || trimmed.startsWith("defaults"))
                withPasswords += QByteArray(" password \"") + kSecret + "\"\r\n\tpasswordeval echo " + kSecret + '\n';
        }
        Check(ParseMsmtpConfiguration(withPasswords), true);
    }
    return 0;
}
