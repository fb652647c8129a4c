#include "foundation/settings/request_settings.h"

#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/settings/setting_keys.h"
#include "foundation/text.h"

// TMessageTrackingSettings

namespace {

using MT = TMessageTrackingSettings;
const SettingKey<MT> kTrackingKeys[] = {
    {"AutoProcessing", "AutoSetResponseMethod", &MT::AutoSetResponseMethod},
    {"Settings", "ReadReceipt", &MT::ReadReceipt},
    {"Settings", "AutomaticallyProcessReadReceipts", &MT::AutomaticallyProcessReadReceipts},
    {"AutoProcessing", "ResponseGroups", &MT::ResponseGroups},
};

}  // namespace

void TMessageTrackingSettings::Load(const IniFile& ini)
{
    LoadKeys<MT>(ini, *this, kTrackingKeys, MT{});
}

void TMessageTrackingSettings::Save(IniFile& ini) const
{
    MT saved = *this;
    saved.AutoSetResponseMethod = GetResponseMethod();
    SaveKeys<MT>(ini, saved, kTrackingKeys);
}

// TAutomatedMessages

namespace {

using AM = TAutomatedMessages;
const SettingKey<AM> kAutomatedKeys[] = {
    {"Settings", "SubAcknowledgement", &AM::SubAcknowledgement},
    {"Settings", "UnsubAcknowledgement", &AM::UnsubAcknowledgement},
    {"Settings", "ModifyAcknowledgement", &AM::ModifyAcknowledgement},
    {"AutoProcessing", "VacationAcknowledgement", &AM::VacationAcknowledgement},
    {"MessageChecking", "SendWelcomeMessageForUnassignedGroups", &AM::SendWelcomeMessageForUnassignedGroups},
    {"AutoProcessing", "SendBirthdayGreetings", &AM::SendBirthdayGreetings},
    {"MessageChecking", "SendReminderForUnassignedGroups", &AM::SendReminderForUnassignedGroups},
    {"MessageChecking", "SendReminderFrequency", &AM::SendReminderFrequency},
    {"MessageChecking", "UpdateReminderDateOnAnySend", &AM::UpdateReminderDateOnAnySend},
    {"Settings", "AckManualEntries", &AM::AckManualEntries},
    {"Settings", "AckLanguage", &AM::AckLanguage},
    {"Settings", "AcknowledgementFailureEmail", &AM::AcknowledgementFailureEmail},
};

}  // namespace

bool TAutomatedMessages::IsLocalized() const
{
    return !SameText(AckLanguage, u"English");
}

void TAutomatedMessages::Load(const IniFile& ini)
{
    LoadKeys<AM>(ini, *this, kAutomatedKeys, AM{});
}

void TAutomatedMessages::Save(IniFile& ini) const
{
    SaveKeys<AM>(ini, *this, kAutomatedKeys);
}

// TDoubleOptInSettings

namespace {

using DO = TDoubleOptInSettings;
const SettingKey<DO> kDoubleOptInKeys[] = {
    {"Settings", "SubscribeDoubleOptIn", &DO::SubscribeDoubleOptIn},
    {"Settings", "UnsubscribeDoubleOptIn", &DO::UnsubscribeDoubleOptIn},
    {"Settings", "RemindOldOptIns", &DO::RemindOldOptIns},
    {"Settings", "DeleteOldOptIns", &DO::DeleteOldOptIns},
    {"Settings", "DoubleOptInManualEntries", &DO::DoubleOptInManualEntries},
};

}  // namespace

void TDoubleOptInSettings::Load(const IniFile& ini)
{
    LoadKeys<DO>(ini, *this, kDoubleOptInKeys, DO{});
}

void TDoubleOptInSettings::Save(IniFile& ini) const
{
    SaveKeys<DO>(ini, *this, kDoubleOptInKeys);
}

// TRemoteAdminCommands

namespace {

using RA = TRemoteAdminCommands;
const SettingKey<RA> kRemoteAdminKeys[] = {
    {"Remote_Admin_Commands", "AllowRemoteAdminCommands", &RA::AllowRemoteAdminCommands},
    {"Remote_Admin_Commands", "RemoteAdminCommandsCcAddress", &RA::RemoteAdminCommandsCcAddress},
    // Earlier versions kept the password in the clear; that key is read until the first save removes it.
    {"Remote_Admin_Commands", "RemoteAdminCommandsPassword", &RA::RemoteAdminCommandsPassword, KeyForm::Scrambled},
    {"Remote_Admin_Commands", "RemoteAdminCommandsAdminGroup", &RA::RemoteAdminCommandsAdminGroup},
};

}  // namespace

void TRemoteAdminCommands::Load(const IniFile& ini)
{
    LoadKeys<RA>(ini, *this, kRemoteAdminKeys, RA{});
}

void TRemoteAdminCommands::Save(IniFile& ini) const
{
    SaveKeys<RA>(ini, *this, kRemoteAdminKeys);
}

void TRemoteAdminCommands::LoadAuthorizedAddresses(const QString& settingsFolder)
{
    AuthorizedAddresses.clear();
    const QString fileName = settingsFolder + kAddressesFile;
    if (!FileExistsSafe(fileName))
        return;
    QString text;
    try {
        text = LoadFileText(fileName);
    } catch (const EError&) {
        // An unreadable list lets nobody in, which is the safe side.
        return;
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    for (const QString& line : text.split('\n')) {
        const QString address = line.trimmed();
        if (!address.isEmpty())
            AuthorizedAddresses.append(address);
    }
}

bool TRemoteAdminCommands::SaveAuthorizedAddresses(const QString& settingsFolder) const
{
    QString text;
    for (const QString& address : AuthorizedAddresses)
        text += address + '\n';
    return SaveFileText(settingsFolder + kAddressesFile, text);
}
