/*
 * Builds mail messages and server settings, and moves the settings to and from an ini file. Key
 * names are a prefix put before a fixed word, so several servers can share a section, and a
 * sending server stores its logon server under its own prefix plus "AuthPOP_". Loading tries the
 * current keys first and then older names and the older section, while saving writes the current
 * names only.
 */
#include "foundation/mail_records.h"

#include "foundation/ini_values.h"
#include "foundation/scrambler.h"

#include <array>

namespace {

const QString kOlderServersSection = QStringLiteral("Servers");

QString LoadPassword(const IniFile& ini, const QString& section, const QString& prefix)
{
    // The scrambled key wins; the clear one counts only while the scrambled one is missing or
    // comes out empty.
    const QString password = UnscrambleText(ini.ReadString(section, prefix + "PasswordX"));
    return password.isEmpty() ? ini.ReadString(section, prefix + "Password") : password;
}

void SavePassword(IniFile& ini, const QString& section, const QString& prefix, const QString& password)
{
    ini.WriteString(section, prefix + "PasswordX", ScrambleText(password));
    // Older versions wrote the password in the clear. Left in place, it would stay readable, and would come back
    // as soon as the user emptied the password.
    ini.DeleteKey(section, prefix + "Password");
}

SmtpAuthentication OlderAuthentication(const IniFile& ini)
{
    // With both older switches on, SMTPLogon wins.
    if (IniReadBool(ini, kOlderServersSection, "SMTPLogon", false))
        return SmtpAuthentication::SmtpLogon;
    if (IniReadBool(ini, kOlderServersSection, "AuthenticateSMTPViaPOP", false))
        return SmtpAuthentication::PopBeforeSmtp;
    return SmtpAuthentication::None;
}

SmtpAuthentication LoadAuthentication(const IniFile& ini, const QString& section, const QString& prefix)
{
    bool isNumber = false;
    // Blank or non-numeric text, like a missing key, leaves isNumber false and passes the choice
    // to the older switches. Any number ends the search here, including the one for None.
    const int value = ini.ReadString(section, prefix + "Authentication").trimmed().toInt(&isNumber);
    return isNumber ? static_cast<SmtpAuthentication>(value) : OlderAuthentication(ini);
}

}  // namespace

QString TVtMessage::GetPlainText() const
{
    // An HTML message without PlainTextBody gives empty text here; nothing is derived from the
    // HTML body.
    return HTML ? PlainTextBody : Body;
}

TVtMessage MakeVtMessage(TVtMessage message)
{
    if (!message.HTML && message.PlainTextBody.isEmpty())
        message.PlainTextBody = message.Body;
    return message;
}

TVtMessage MakePlainVtMessage(const QString& subject, const QString& body, const QString& charSet, bool urgent)
{
    return {.Subject = subject, .Body = body, .PlainTextBody = body, .CharSet = charSet, .Urgent = urgent};
}

bool TPopSettings::Equals(const TPopSettings& a, const TPopSettings& b)
{
    return a.Host == b.Host && a.Port == b.Port && a.Username == b.Username && a.Password == b.Password &&
           a.UseSSL == b.UseSSL;
}

bool TPopSettings::Load(const IniFile& ini, const QString& section, const QString& prefix)
{
    // Only the presence of a key counts, not its value: an empty Host is still found, and
    // TSmtpSettings::Load then does not turn to the older section. The fields below are filled
    // either way, a missing port with 110.
    const bool found = ini.ValueExists(section, prefix + "Host") || ini.ValueExists(section, prefix + "Name");
    Host = ini.ReadString(section, prefix + "Host");
    if (Host.isEmpty())
        Host = ini.ReadString(section, prefix + "Name");
    Username = ini.ReadString(section, prefix + "Username");
    Password = LoadPassword(ini, section, prefix);
    UseSSL = IniReadBool(ini, section, prefix + "UseSSL", false);
    Port = IniReadInt(ini, section, prefix + "Port", 110);
    return found;
}

void TPopSettings::Save(IniFile& ini, const QString& section, const QString& prefix) const
{
    IniWriteTrimmedString(ini, section, prefix + "Host", Host);
    IniWriteTrimmedString(ini, section, prefix + "Username", Username);
    SavePassword(ini, section, prefix, Password);
    IniWriteBool(ini, section, prefix + "UseSSL", UseSSL);
    IniWriteInt(ini, section, prefix + "Port", Port);
}

TPopSettings MakePopSettings(const QString& host, const QString& username, const QString& password, bool useSSL,
                             int port)
{
    return {.Host = host, .Username = username, .Password = password, .UseSSL = useSSL, .Port = port};
}

TPopSettings DefaultPopSettings()
{
    return {};
}

void TSmtpSettings::Load(const IniFile& ini, const QString& section, const QString& prefix)
{
    Host = ini.ReadString(section, prefix + "Host");
    Authentication = LoadAuthentication(ini, section, prefix);
    Username = ini.ReadString(section, prefix + "Username");
    if (Username.isEmpty())
        Username = ini.ReadString(section, prefix + "ID");
    Password = LoadPassword(ini, section, prefix);
    UseSSL = IniReadBool(ini, section, prefix + "UseSSL", false);
    Port = IniReadInt(ini, section, prefix + "Port", 25);
    TimeOut = IniReadInt(ini, section, prefix + "TimeOut", 120);
    ThreadCount = IniReadInt(ini, section, prefix + "ThreadCount", 1);
    // Load overwrites every field of AuthPOP even when it gives false, so nothing of this call
    // survives the second one. In the older section the host is read from
    // AuthenticatePopServerHost, then from AuthenticatePopServerName.
    if (AuthPOP.Load(ini, section, prefix + "AuthPOP_"))
        return;
    // Files written before each server had its own logon server knew only one, in the section Servers.
    AuthPOP.Load(ini, kOlderServersSection, "AuthenticatePopServer");
    // Without a stored number OlderAuthentication has already looked at this switch, so the test
    // matters for a stored None alone: when there are no AuthPOP_ host keys, the older switch
    // turns it into PopBeforeSmtp.
    if (Authentication == SmtpAuthentication::None &&
        IniReadBool(ini, kOlderServersSection, "AuthenticateSMTPViaPOP", false))
        Authentication = SmtpAuthentication::PopBeforeSmtp;
}

void TSmtpSettings::Save(IniFile& ini, const QString& section, const QString& prefix) const
{
    IniWriteTrimmedString(ini, section, prefix + "Host", Host);
    IniWriteInt(ini, section, prefix + "Authentication", static_cast<int>(Authentication));
    IniWriteTrimmedString(ini, section, prefix + "Username", Username);
    SavePassword(ini, section, prefix, Password);
    IniWriteBool(ini, section, prefix + "UseSSL", UseSSL);
    IniWriteInt(ini, section, prefix + "Port", Port);
    IniWriteInt(ini, section, prefix + "TimeOut", TimeOut);
    IniWriteInt(ini, section, prefix + "ThreadCount", ThreadCount);
    AuthPOP.Save(ini, section, prefix + "AuthPOP_");
}

TSmtpSettings MakeSmtpSettings(const SmtpServerFields& fields)
{
    // Designated initialisers must follow the declaration order of the fields. AuthPOP is not
    // named, so it keeps its default.
    return {.Host = fields.Host,
            .Authentication = fields.Authenticate ? SmtpAuthentication::SmtpLogon : SmtpAuthentication::None,
            .Username = fields.Username,
            .Password = fields.Password,
            .UseSSL = fields.UseSSL,
            .Port = fields.Port,
            .TimeOut = fields.TimeOut,
            .ThreadCount = fields.ThreadCount};
}

TSmtpSettings MakeSmtpSettingsWithPop(const SmtpServerFields& fields, SmtpAuthentication authentication,
                                      const TPopSettings& authPop)
{
    TSmtpSettings settings = MakeSmtpSettings(fields);
    // Replaces the choice that MakeSmtpSettings derived from fields.Authenticate, so that flag has
    // no effect here.
    settings.Authentication = authentication;
    settings.AuthPOP = authPop;
    return settings;
}

QString SendingMethodName(int method, const QString& otherText)
{
    // Methods count from 1 and the array from 0: 4 gives SMTP and 8 gives Test Sender, while 0 and
    // 9 give otherText. The position is the number, so a new name belongs at the end, and the
    // array size has to grow with it.
    static constexpr std::array<QStringView, 8> names = {
        u"Default e-mail software", u"SMS",        u"Outlook",     u"SMTP",
        u"QVN's SMTP Server",       u"Amazon SES", u"Amazon SMTP", u"Test Sender"};
    return method >= 1 && method <= static_cast<int>(names.size()) ? names[method - 1].toString() : otherText;
}
