#include "sending/sending_profile.h"

#include "foundation/debug_log.h"
#include "foundation/format.h"
#include "foundation/html_text.h"
#include "foundation/ini_values.h"
#include "foundation/prompts.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings/setting_keys.h"
#include "mailstore/msmtp_configuration.h"
#include "platform/program_state.h"
#include "sending/sending_profiles.h"

#include <QRandomGenerator>

namespace {

using AS = TAmazonApiSettings;
const SettingKey<AS> kAmazonKeys[] = {
    {nullptr, "AccessKeyId", &AS::AccessKeyId, KeyForm::Scrambled},
    {nullptr, "SecretAccessKey", &AS::SecretAccessKey, KeyForm::Scrambled},
    {nullptr, "LastVerifiedSenderAddress", &AS::LastVerifiedSenderAddress},
};

bool MethodIs(int method, SendingMethod which)
{
    return method == MethodNumber(which);
}

bool EmailSoftwareIsOutlook()
{
    return Instance<TEmailSoftwareSetting>().Kind() == EmailSoftwareKind::Outlook;
}

bool EmailSoftwareIsAnotherProgram()
{
    const quint8 kind = Instance<TEmailSoftwareSetting>().EmailSoftware;
    return kind >= quint8(EmailSoftwareKind::WindowsMail) && kind <= quint8(EmailSoftwareKind::Other);
}

/// The stored form keeps CR LF breaks only; a signature typed or read on this system breaks its lines with LF.
QString WithCrLf(const QString& text)
{
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return result.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

}  // namespace

void TAmazonApiSettings::LoadFromIni(const IniFile& ini, const QString& section, const QString& prefix)
{
    LoadKeys<AS>(ini, *this, kAmazonKeys, AS{}, {.Section = section, .Prefix = prefix});
    LastVerifiedSenderAddress = LastVerifiedSenderAddress.trimmed();
}

void TAmazonApiSettings::SaveToIni(IniFile& ini, const QString& section, const QString& prefix) const
{
    AS saved = *this;
    saved.LastVerifiedSenderAddress = saved.LastVerifiedSenderAddress.trimmed();
    SaveKeys<AS>(ini, saved, kAmazonKeys, {.Section = section, .Prefix = prefix});
}

void TSendingProfile::Init()
{
    *this = TSendingProfile();
    NewID();
    Sender = Instance<TSendingProfiles>().DefaultEmailAddress;
}

void TSendingProfile::NewID(int n)
{
    ID = QRandomGenerator::global()->bounded(2147473637) - n + 10000;
}

int TSendingProfile::GetID()
{
    if (ID == kNoProfileID)
        NewID();
    return ID;
}

int TSendingProfile::GetSendingMethod() const
{
    if (MethodIs(SendingMethod, SendingMethod::DefaultEmailSoftware) && EmailSoftwareIsOutlook())
        return MethodNumber(SendingMethod::Outlook);
    if (MethodIs(SendingMethod, SendingMethod::Outlook) && EmailSoftwareIsAnotherProgram())
        return MethodNumber(SendingMethod::DefaultEmailSoftware);
    return SendingMethod;
}

QString TSendingProfile::GetProfileName() const
{
    return ProfileName.isEmpty() ? GetDefaultProfileName() : ProfileName;
}

void TSendingProfile::SetProfileName(const QString& name)
{
    ProfileName = name == GetDefaultProfileName() ? QString() : name;
}

QString TSendingProfile::GetDefaultProfileName() const
{
    const int method = GetSendingMethod();
    if (method == 0)
        return {};
    QString detail;
    if (method >= MethodNumber(SendingMethod::Smtp) && method <= MethodNumber(SendingMethod::TestSender))
        detail = Sender.GetAddress();
    else if (MethodIs(method, SendingMethod::Outlook))
        detail = OutlookSendingSettings.OverrideSenderAddress ? Sender.GetAddress()
                                                              : OutlookSendingSettings.SendUsingAccount;
    const QString name = SendingMethodName(method, "Unknown");
    return detail.isEmpty() ? name : Format("%s (%s)", name, detail);
}

bool TSendingProfile::HasDefaultProfileName() const
{
    return GetProfileName() == GetDefaultProfileName();
}

bool TSendingProfile::SupportsCustomSender(bool anyOutlookProfile) const
{
    const int method = GetSendingMethod();
    if (MethodIs(method, SendingMethod::Outlook))
        return Instance<TOutlookSettings>().UseExtendedMAPI(true) &&
               (anyOutlookProfile || OutlookSendingSettings.OverrideSenderAddress);
    return method >= MethodNumber(SendingMethod::Smtp) && method <= MethodNumber(SendingMethod::TestSender);
}

bool TSendingProfile::SupportsCharacterEncoding() const
{
    const int method = GetSendingMethod();
    return method >= MethodNumber(SendingMethod::Smtp) && method <= MethodNumber(SendingMethod::AmazonSmtp);
}

bool TSendingProfile::CheckHtmlCapable() const
{
    if (!MethodIs(GetSendingMethod(), SendingMethod::DefaultEmailSoftware))
        return true;
    MessageDialog({.Text = "You are currently using MAPI message sending which does not support rich text (HTML) "
                           "messages.  If you wish to send this message in HTML format you will need to change "
                           "your sending settings under File > Options, Sending.",
                   .Type = MessageType::Information,
                   .Buttons = {Answer::Ok}});
    return false;
}

void TSendingProfile::LoadFromIni(const IniFile& ini, const QString& section)
{
    ID = IniReadInt(ini, section, "ID", kNoProfileID);
    Sender.SetText(ini.ReadString(section, "EmailAddress"));
    if (Sender.IsEmpty())
        Sender = Instance<TSendingProfiles>().DefaultEmailAddress;
    Signature.PlainSignature = IniReadMultiLineText(ini, section, "PlainSignature");
    Signature.HTMLSignature = IniReadMultiLineText(ini, section, "HTMLSignature");
    SendingMethod = static_cast<quint8>(IniReadInt(ini, section, "SendingMethod", 1));
    OutlookSendingSettings.Load(ini, section);
    SmtpSettings.Load(ini, section, "SMTP_");
    SmtpSettings.Host = SmtpSettings.Host.trimmed();
    SmtpSettings.Username = SmtpSettings.Username.trimmed();
    SmtpSettings.AuthPOP.Host = SmtpSettings.AuthPOP.Host.trimmed();
    SmtpSettings.AuthPOP.Username = SmtpSettings.AuthPOP.Username.trimmed();
    InternalSMTPServerSettings.Load(ini, section, "SmtpServer_");
    AmazonApiSettings.LoadFromIni(ini, section, "Amazon_");
    // Last: whether the stored name is the default one depends on the method and the sender.
    SetProfileName(ini.ReadString(section, "ProfileName"));
}

void TSendingProfile::SaveToIni(IniFile& ini, const QString& section)
{
    AddToDebugLog("TSendingProfile.SaveToIni", "Start: %s", GetProfileName());
    ini.WriteString(section, "ProfileName", GetProfileName());
    IniWriteInt(ini, section, "ID", GetID());
    ini.WriteString(section, "EmailAddress", Sender.GetDisplayText());
    IniWriteMultiLineText(ini, section, "PlainSignature", WithCrLf(Signature.PlainSignature));
    IniWriteMultiLineText(ini, section, "HTMLSignature", WithCrLf(Signature.HTMLSignature));
    IniWriteInt(ini, section, "SendingMethod", SendingMethod);
    OutlookSendingSettings.Save(ini, section);
    SmtpSettings.Save(ini, section, "SMTP_");
    InternalSMTPServerSettings.Save(ini, section, "SmtpServer_");
    AmazonApiSettings.SaveToIni(ini, section, "Amazon_");
    AddToDebugLog("TSendingProfile.SaveToIni", "End");
}

QString GetSendingSignatureText(const TSendingSignature& signature, bool html, bool leadingBreak,
                                const QString& fontName, int fontSize)
{
    if (!html)
        return leadingBreak && !signature.PlainSignature.isEmpty() ? "\r\n" + signature.PlainSignature
                                                                   : signature.PlainSignature;
    if (signature.HTMLSignature.isEmpty())
        return TextToHtml(signature.PlainSignature,
                          {.BrBeforeFirst = leadingBreak, .FontFace = fontName, .PointSize = fontSize});
    if (!leadingBreak)
        return signature.HTMLSignature;
    if (fontName.isEmpty())
        return "\r\n<BR>" + signature.HTMLSignature;
    // The break in the message's own font, so that the gap above the signature is as high as its lines.
    return TextToHtml("\r\n ", {.BrBeforeFirst = true, .FontFace = fontName, .PointSize = fontSize}) + "\r\n" +
           signature.HTMLSignature;
}

bool IsSendingMethodAvailable(int method)
{
    // The mail program's method sends through the user's msmtp accounts, and is there only while one is set up.
    return !MethodIs(method, SendingMethod::Outlook) || MsmtpSendingAvailable();
}

QString SendingMethodUnavailableText(int method)
{
    if (MethodIs(method, SendingMethod::Outlook))
        return "Sending by Outlook needs msmtp and an account in its configuration (~/.msmtprc or "
               "~/.config/msmtp/config).  You can choose another sending method under File > Options, Sending.";
    return Format("Sending by %s is not available in this version of the program.  You can choose another "
                  "sending method under File > Options, Sending.",
                  SendingMethodName(method, "Unknown"));
}
