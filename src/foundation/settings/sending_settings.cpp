#include "foundation/settings/sending_settings.h"

#include "foundation/ini_values.h"
#include "foundation/settings/setting_keys.h"
#include "foundation/text.h"
#include "foundation/version_info.h"

#include <algorithm>

// TSendingSettings

namespace {

using SS = TSendingSettings;
const SettingKey<SS> kSendingKeys[] = {
    {"Servers", "SMTPXMailerApp", &SS::SMTPXMailerApp},
    {"SendingRestrictions", "StaggerDelay", &SS::StaggerDelay},
    {"Sending", "SendTasksFIFO", &SS::SendTasksFIFO},
    {"Sending", "MaxSendAttempts", &SS::MaxSendAttempts},
    {"Servers", "PersistentMultiSMTPSend", &SS::PersistentMultiSMTPSend},
    {"Sending", "NeverShowSendingErrors", &SS::ShowSendingErrors, KeyForm::Inverted},
    {"Sending", "AddUserIDToHeader", &SS::AddUserIDToHeader},
    {"Sending", "UseOutlookTextureBackgrounds", &SS::UseOutlookTextureBackgrounds},
    {"Sending", "AutoIndividualizeMaxRecipientCount", &SS::AutoIndividualizeMaxRecipientCount},
    {"Sending", "MinutesDelayBetweenAutomatedResendAttempts", &SS::MinutesDelayBetweenAutomatedResendAttempts},
    {"Settings", "MessageRecipientCount", &SS::MessageRecipientCount},
    {"Sending", "EmailSendingSummary", &SS::EmailSendingSummary},
    {"Sending", "DisplaySendingSummary", &SS::DisplaySendingSummary},
    {"Sending", "EmailSendingSummarySendLog", &SS::EmailSendingSummarySendLog},
    {"Sending", "AutoSendFromFolder", &SS::AutoSendFromFolder},
    {"Sending", "UseApiForAmazonSending", &SS::UseApiForAmazonSending},
    {"Servers", "SSLMethodForSMTP", &SS::SSLMethodForSMTP},
    {"Servers", "SSLMethodForPOP", &SS::SSLMethodForPOP},
};

}  // namespace

QString TSendingSettings::GetXMailer() const
{
    const QString ownName = QStringLiteral("Quorvane %VERSION%");
    if (SMTPXMailerApp == u"-" || SameText(SMTPXMailerApp, u"< None >"))
        return {};
    if (SameText(SMTPXMailerApp, u"OE"))
        return QStringLiteral("Microsoft Outlook Express 6.00.2800.1409");
    if (SMTPXMailerApp.isEmpty() || SameText(SMTPXMailerApp, ownName))
        return "Quorvane " + AppFileVersionText();
    return ReplaceAllText(SMTPXMailerApp, u"%VERSION%", AppFileVersionText());
}

void TSendingSettings::Load(const IniFile& ini, bool profilesFromOlderSettings)
{
    SS defaults;
    defaults.UseApiForAmazonSending = !profilesFromOlderSettings;
    const UnreadKeys unread = LoadKeys<SS>(ini, *this, kSendingKeys, defaults);
    MinutesDelayBetweenAutomatedResendAttempts = std::max(MinutesDelayBetweenAutomatedResendAttempts, 1);
    if (unread.contains("SSLMethodForPOP")) {
        // Older versions had one method for both.
        SSLMethodForSMTP = SSLMethodForPOP = IniReadInt(ini, "Servers", "SSLMethod", 3);
    }
}

void TSendingSettings::Save(IniFile& ini) const
{
    SaveKeys<SS>(ini, *this, kSendingKeys);
}

// TSendExclusionSettings

namespace {

using SE = TSendExclusionSettings;
const SettingKey<SE> kExclusionKeys[] = {
    {"Sending", "ExcludeAddressesSentInLastDays", &SE::ExcludeAddressesSentInLastDays},
    {"Sending", "ExcludeUnsubscribedAddresses", &SE::ExcludeUnsubscribedAddresses},
    {"Sending", "ExcludeUndeliverableWithUnsubscribers", &SE::ExcludeUndeliverableWithUnsubscribers},
    {"Sending", "ExcludeMembersWithoutPostal", &SE::ExcludeMembersWithoutPostal},
};

}  // namespace

void TSendExclusionSettings::Load(const IniFile& ini)
{
    LoadKeys<SE>(ini, *this, kExclusionKeys, SE());
}

void TSendExclusionSettings::Save(IniFile& ini) const
{
    SaveKeys<SE>(ini, *this, kExclusionKeys);
}

// TSendingRestrictions

namespace {

using SR = TSendingRestrictions;
const SettingKey<SR> kRestrictionKeys[] = {
    {"SendingRestrictions", "CountRestrictionEnabled", &SR::CountRestrictionEnabled},
    {"SendingRestrictions", "CountRestrictionMaxRecipients", &SR::CountRestrictionMaxRecipients},
    {"SendingRestrictions", "CountRestrictionPerMinutes", &SR::CountRestrictionPerMinutes},
    {"SendingRestrictions", "CountRestrictionStrictLimiting", &SR::CountRestrictionStrictLimiting},
};

}  // namespace

void TSendingRestrictions::Load(const IniFile& ini)
{
    LoadKeys<SR>(ini, *this, kRestrictionKeys, SR{});
}

void TSendingRestrictions::Save(IniFile& ini) const
{
    SR saved = *this;
    saved.CountRestrictionEnabled = IsActive();
    SaveKeys<SR>(ini, saved, kRestrictionKeys);
}

// TAverageDeliveryTimes

namespace {

using AD = TAverageDeliveryTimes;
const SettingKey<AD> kDeliveryTimeKeys[] = {
    {nullptr, "AverageSMSDeliveryTimePerRecipient", &AD::Sms},
    {nullptr, "AverageSmtpDeliveryTimePerRecipient", &AD::Smtp},
    {nullptr, "AverageServerDeliveryTimePerRecipient", &AD::Server},
    {nullptr, "AverageAmazonDeliveryTimePerRecipient", &AD::Amazon},
    {nullptr, "AverageDeliveryTimePerRecipient", &AD::DefaultMethod},
};

}  // namespace

double FirstPositive(double a, double b, double c)
{
    if (c > 0)
        return c;
    if (b > 0)
        return b;
    return a;
}

double TAverageDeliveryTimes::GetForMethod(int method) const
{
    switch (method % 128) {
    case 1:
    case 3: return FirstPositive(0, Smtp, DefaultMethod);
    case 2: return FirstPositive(0, 0, Sms);
    case 4: return FirstPositive(DefaultMethod, Server, Smtp);
    case 5: return FirstPositive(DefaultMethod, Smtp, Server);
    case 6:
    case 7: return FirstPositive(DefaultMethod, Smtp, Amazon);
    default: return 0;
    }
}

void TAverageDeliveryTimes::SetForMethod(int method, double seconds)
{
    switch (method) {
    case 1:
    case 3: DefaultMethod = seconds; break;
    case 2: Sms = seconds; break;
    case 4: Smtp = seconds; break;
    case 5: Server = seconds; break;
    case 6:
    case 7: Amazon = seconds; break;
    default: break;
    }
}

void TAverageDeliveryTimes::Load(const IniFile& ini, const QString& section)
{
    LoadKeys<AD>(ini, *this, kDeliveryTimeKeys, AD{}, {.Section = section});
}

void TAverageDeliveryTimes::Save(IniFile& ini, const QString& section) const
{
    SaveKeys<AD>(ini, *this, kDeliveryTimeKeys, {.Section = section});
}

// TPersonalizationSettings

namespace {

using PS = TPersonalizationSettings;
const SettingKey<PS> kPersonalizationKeys[] = {
    {"Sending", "PersonalizationCustomDateFormat", &PS::PersonalizationCustomDateFormat},
    {"Sending", "PersonalizationCustomDateCurrentYearText", &PS::PersonalizationCustomDateCurrentYearText},
    {"Sending", "PersonalizationPostalAddressRecipient", &PS::PersonalizationPostalAddressRecipient},
    {"Sending", "PersonalizationSkipCountry", &PS::PersonalizationSkipCountry},
};

}  // namespace

void TPersonalizationSettings::Load(const IniFile& ini)
{
    LoadKeys<PS>(ini, *this, kPersonalizationKeys, PS{});
}

void TPersonalizationSettings::Save(IniFile& ini) const
{
    SaveKeys<PS>(ini, *this, kPersonalizationKeys);
}

// TInternalSMTPServerSettings

namespace {

using IS = TInternalSMTPServerSettings;
// In the order of writing.
const SettingKey<IS> kServerKeys[] = {
    {nullptr, "DnsServer", &IS::DnsServer, KeyForm::Plain, "DNSHost"},
    {nullptr, "HeloName", &IS::HeloName, KeyForm::Plain, "SMTPServerHELOName"},
    {nullptr, "ConnectTimeOut", &IS::ConnectTimeOut, KeyForm::Plain, "SMTPServerTimeOut"},
    {nullptr, "SendTimeOut", &IS::SendTimeOut, KeyForm::Plain, "SMTPServerSendTimeOut"},
    {nullptr, "ConnectionCount", &IS::ConnectionCount, KeyForm::Plain, "SMTPServerThreadCount"},
    {nullptr, "ProcessUndeliverable", &IS::ProcessUndeliverable, KeyForm::Plain, "SMTPServerProcessBounce"},
    {nullptr, "MaxSendAttempts", &IS::MaxSendAttempts, KeyForm::Plain, "ServerMaxSendAttempts"},
    {nullptr, "ProfileForLastSendAttempt", &IS::ProfileForLastSendAttempt, KeyForm::Plain, "ServerLastSendMethod"},
};

}  // namespace

void TInternalSMTPServerSettings::Load(const IniFile& ini, const QString& section, const QString& prefix)
{
    LoadKeys<IS>(ini, *this, kServerKeys, IS{}, {.Section = section, .Prefix = prefix});
}

void TInternalSMTPServerSettings::Save(IniFile& ini, const QString& section, const QString& prefix) const
{
    SaveKeys<IS>(ini, *this, kServerKeys, {.Section = section, .Prefix = prefix});
}

void TInternalSMTPServerSettings::LoadOlderKeys(const IniFile& ini)
{
    LoadKeys<IS>(ini, *this, kServerKeys, IS{}, {.OlderKeys = "Servers"});
}

// TOutlookSendingSettings

namespace {

using OS = TOutlookSendingSettings;
const SettingKey<OS> kOutlookSendingKeys[] = {
    {nullptr, "Outlook_OverrideSenderAddress", &OS::OverrideSenderAddress},
    {nullptr, "Outlook_SendUsingAccount", &OS::SendUsingAccount},
};

}  // namespace

void TOutlookSendingSettings::Load(const IniFile& ini, const QString& section)
{
    LoadKeys<OS>(ini, *this, kOutlookSendingKeys, OS{}, {.Section = section});
}

void TOutlookSendingSettings::Save(IniFile& ini, const QString& section) const
{
    SaveKeys<OS>(ini, *this, kOutlookSendingKeys, {.Section = section});
}
