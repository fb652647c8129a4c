#include "sending/sending_profiles.h"

#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/ini_values.h"
#include "foundation/prompts.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings_folder.h"
#include "platform/program_state.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kSending = QStringLiteral("Sending");
const QString kCount = QStringLiteral("SendingProfileCount");

const char* RoleKey(SendingRole role)
{
    switch (role) {
    case SendingRole::Administrator: return "AdminSendingProfile";
    case SendingRole::Automated: return "AutomatedSendingProfile";
    case SendingRole::Forwarding: return "ForwardingSendingProfile";
    }
    return "AdminSendingProfile";
}

constexpr SendingRole kRoles[] = {SendingRole::Administrator, SendingRole::Automated, SendingRole::Forwarding};

/// The number of profile sections; nothing when the count is missing or no number.
std::optional<int> StoredProfileCount(const IniFile& ini)
{
    bool isNumber = false;
    const int count = ini.ReadString(kSettings, kCount).trimmed().toInt(&isNumber);
    return isNumber ? std::optional<int>(count) : std::nullopt;
}

QString ReadTextFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

/// A role of the sending settings of older versions.
struct OlderRole {
    int Method = 0;
    TSmtpAddress Sender;
    bool Enabled = false;
};

struct OlderRoles {
    OlderRole Admin;
    OlderRole Automated;
    OlderRole Forwarding;
};

OlderRoles ReadOlderRoles(const IniFile& settings)
{
    OlderRoles roles;
    const auto address = [&](const char* section, const char* key) {
        return TextToSmtpAddress(settings.ReadString(section, key));
    };
    if (settings.ReadString(kSending, "AdminSendMethod").isEmpty() &&
        !settings.ReadString(kSettings, "SendMethod").isEmpty()) {
        // The oldest layout: one method for the administrator, one for acknowledgements, one for forwarding.
        const int sendMethod = IniReadInt(settings, kSettings, "SendMethod", 0);
        const int altSendMethod = IniReadInt(settings, kSettings, "AltSendMethod", 0);
        roles.Admin = {sendMethod, address("Settings", "AdminSenderAddress"), sendMethod != 0};
        roles.Automated.Method = altSendMethod;
        roles.Automated.Sender = address("Settings", "AcknowledgeSenderAddress");
        roles.Automated.Enabled = altSendMethod != sendMethod || roles.Automated.Sender.HasAddress();
        roles.Forwarding.Method = IniReadInt(settings, kSending, "ThirdSendMethod", 0);
        roles.Forwarding.Enabled = roles.Forwarding.Method != 0;
    } else {
        roles.Admin.Method = IniReadInt(settings, kSending, "AdminSendMethod", 0);
        roles.Admin.Sender = address("Sending", "AdminReplyAddress");
        roles.Admin.Enabled = roles.Admin.Method != 0;
        roles.Automated.Method = IniReadInt(settings, kSending, "AutomatedSendMethod", 0);
        roles.Automated.Sender = address("Sending", "AutomatedReplyAddress");
        roles.Automated.Enabled = IniReadBool(settings, kSending, "AutomatedSendMethodEnabled", false);
        roles.Forwarding.Method = IniReadInt(settings, kSending, "ForwardingSendMethod", 0);
        roles.Forwarding.Enabled = IniReadBool(settings, kSending, "ForwardingSendMethodEnabled", false);
    }
    roles.Forwarding.Sender = roles.Admin.Sender;
    return roles;
}

}  // namespace

int RolePseudoID(SendingRole role)
{
    switch (role) {
    case SendingRole::Administrator: return kAdminRoleProfileID;
    case SendingRole::Automated: return kAutomatedRoleProfileID;
    case SendingRole::Forwarding: return kForwardingRoleProfileID;
    }
    return kAdminRoleProfileID;
}

bool IsRolePseudoID(int id)
{
    return id == kAdminRoleProfileID || id == kAutomatedRoleProfileID || id == kForwardingRoleProfileID;
}

SendingRole RoleOfPseudoID(int id)
{
    return id == kAutomatedRoleProfileID    ? SendingRole::Automated
           : id == kForwardingRoleProfileID ? SendingRole::Forwarding
                                            : SendingRole::Administrator;
}

IniFile OpenAccountsFile(const QString& fileName)
{
    IniFile ini(fileName);
    if (QFileInfo::exists(fileName) && !ini.Reload())
        throw EError(Format("The file %s cannot be read", fileName));
    return ini;
}

void SaveAccountsFile(const IniFile& ini)
{
    if (!ini.UpdateFile())
        throw EError(Format("The file %s cannot be written", ini.FileName()));
}

QString SendingProfileSection(int number)
{
    return Format("Sending_Profile_%d", number);
}

// Loading and saving

bool TSendingProfiles::LoadFromIni(const QString& fileName)
{
    m_fileName = fileName;
    ResetCache();
    try {
        const IniFile ini = OpenAccountsFile(fileName);
        for (const SendingRole role : kRoles)
            SetRoleProfileID(role, IniReadInt(ini, kSettings, RoleKey(role), kNoProfileID));
        DefaultEmailAddress = TextToSmtpAddress(ini.ReadString(kSettings, "DefaultEmailAddress"));
        return StoredProfileCount(ini).value_or(0) > 0;
    } catch (const EError& error) {
        AddToDebugLog("_LoadProfilesFromIni", "Error: %s", error.Message());
        MessageDialog({.Text = "Error Encountered loading your sending profiles",
                       .Type = MessageType::Error,
                       .Buttons = {Answer::Ok}});
        return false;
    }
}

bool TSendingProfiles::LoadFromLegacy(const IniFile& settings, const QString& fileName)
{
    m_fileName = fileName;
    try {
        const OlderRoles roles = ReadOlderRoles(settings);
        DefaultEmailAddress = roles.Admin.Sender;
        if (DefaultEmailAddress.IsEmpty())
            DefaultEmailAddress = TextToSmtpAddress(settings.ReadString(kSending, "LastUsedSenderAddress"));

        const QString settingsFolder = QFileInfo(settings.FileName()).absolutePath() + '/';
        IniFile accounts = OpenAccountsFile(fileName);
        int count = IniReadInt(accounts, kSettings, kCount, 0);
        const struct {
            SendingRole Role;
            const OlderRole& Older;
            int N;
        } conversions[] = {{SendingRole::Administrator, roles.Admin, 300},
                           {SendingRole::Automated, roles.Automated, 1234},
                           {SendingRole::Forwarding, roles.Forwarding, 4321}};
        for (const auto& [role, older, n] : conversions) {
            if (!older.Enabled)
                continue;
            ++count;
            TSendingProfile profile;
            profile.Init();
            profile.SendingMethod = static_cast<quint8>(older.Method);
            profile.Sender = older.Sender.IsEmpty() ? DefaultEmailAddress : older.Sender;
            profile.Signature.PlainSignature = ReadTextFile(settingsFolder + "Signature.txt");
            profile.Signature.HTMLSignature = ReadTextFile(settingsFolder + "Signature.html");
            profile.OutlookSendingSettings.OverrideSenderAddress =
                IniReadBool(settings, kSettings, "OutlookUseCustomSender", false);
            profile.OutlookSendingSettings.SendUsingAccount = settings.ReadString(kSending, "OutlookSendUsingAccount");
            profile.SmtpSettings.Load(settings, "Servers", "Smtp");
            profile.InternalSMTPServerSettings.LoadOlderKeys(settings);
            profile.NewID(n);
            profile.SaveToIni(accounts, SendingProfileSection(count));
            SetRoleProfileID(role, profile.ID);
        }
        IniWriteInt(accounts, kSettings, kCount, count);
        // The roles go into the file with their profiles: a run that ends before the settings are saved must not
        // leave the new profiles without the roles that they were made for.
        for (const SendingRole role : kRoles)
            IniWriteInt(accounts, kSettings, RoleKey(role), GetStoredRoleProfileID(role));
        accounts.WriteString(kSettings, "DefaultEmailAddress", DefaultEmailAddress.GetDisplayText());
        SaveAccountsFile(accounts);
        ResetCache();
        return count > 0;
    } catch (const EError& error) {
        AddToDebugLog("TSendingProfiles.LoadFromLegacy", "Error: %s", error.Message());
        return false;
    }
}

void TSendingProfiles::SaveToIni(const QString& fileName)
{
    AddToDebugLog("TSendingProfiles.SaveToIni", "Start: %s", fileName);
    m_fileName = fileName;
    try {
        IniFile ini = OpenAccountsFile(fileName);
        for (const SendingRole role : kRoles)
            IniWriteInt(ini, kSettings, RoleKey(role), GetStoredRoleProfileID(role));
        if (DefaultEmailAddress.IsEmpty())
            DefaultEmailAddress = GetProfile(SendingRole::Administrator).Sender;
        ini.WriteString(kSettings, "DefaultEmailAddress", DefaultEmailAddress.GetDisplayText());
        // A password written by hand in the clear is written again scrambled, without its plain key.
        for (int number = 1; number <= StoredProfileCount(ini).value_or(0); ++number) {
            const QString section = SendingProfileSection(number);
            if (!ini.ValueExists(section, "SMTP_Password") && !ini.ValueExists(section, "SMTP_AuthPOP_Password"))
                continue;
            TSendingProfile profile;
            profile.LoadFromIni(ini, section);
            profile.SaveToIni(ini, section);
        }
        SaveAccountsFile(ini);
    } catch (const EError& error) {
        AddToDebugLog("TSendingProfiles", "Save Error: %s", error.Message());
        throw EError("Unable to save sending profiles");
    }
    AddToDebugLog("TSendingProfiles.SaveToIni", "End");
}

QString TSendingProfiles::GetProfilesIniFilename() const
{
    const QString name = m_fileName.isEmpty() ? GetSettingsFolder() + "Accounts.ini" : m_fileName;
    AddToDebugLog("GetProfilesIniFilename", "Result: %s", name);
    return name;
}

// Roles

int TSendingProfiles::RoleID(SendingRole role) const
{
    return GetStoredRoleProfileID(role);
}

int TSendingProfiles::GetStoredRoleProfileID(SendingRole role) const
{
    switch (role) {
    case SendingRole::Administrator: return AdminSendingProfile;
    case SendingRole::Automated: return AutomatedSendingProfile;
    case SendingRole::Forwarding: return ForwardingSendingProfile;
    }
    return kNoProfileID;
}

void TSendingProfiles::SetRoleProfileID(SendingRole role, int id)
{
    switch (role) {
    case SendingRole::Administrator: AdminSendingProfile = id; break;
    case SendingRole::Automated: AutomatedSendingProfile = id; break;
    case SendingRole::Forwarding: ForwardingSendingProfile = id; break;
    }
}

int TSendingProfiles::GetRoleProfileID(SendingRole role)
{
    int id = RoleID(SendingRole::Administrator);
    if (role == SendingRole::Forwarding && RoleID(SendingRole::Forwarding) > 0)
        id = RoleID(SendingRole::Forwarding);
    else if (role != SendingRole::Administrator && RoleID(SendingRole::Automated) > 0)
        id = RoleID(SendingRole::Automated);
    return id != kNoProfileID ? id : GetProfileID();
}

int TSendingProfiles::GetProfileID()
{
    try {
        const IniFile ini = OpenAccountsFile(GetProfilesIniFilename());
        if (StoredProfileCount(ini).value_or(0) > 0)
            return IniReadInt(ini, SendingProfileSection(1), "ID", kNoProfileID);
    } catch (const EError& error) {
        AddToDebugLog("TSendingProfiles", "GetProfileID Error: %s", error.Message());
        ShowError("An error was encountered reading your sending profile:\r\n" + error.Message());
    }
    return kNoProfileID;
}

// Look-ups

bool TSendingProfiles::LoadProfileFromFile(int id, TSendingProfile& profile)
{
    if (id >= -1 && id <= 0)
        return false;
    const IniFile ini = OpenAccountsFile(GetProfilesIniFilename());
    const int count = StoredProfileCount(ini).value_or(0);
    for (int number = 1; number <= count; ++number) {
        const QString section = SendingProfileSection(number);
        if (IniReadInt(ini, section, "ID", kNoProfileID) == id) {
            profile.LoadFromIni(ini, section);
            return true;
        }
    }
    return false;
}

bool TSendingProfiles::ProfileByID(int id, int fallbackCode, TSendingProfile& profile)
{
    try {
        if (id == kSmsProfileID || fallbackCode == kSmsProfileID) {
            profile = MakeSmsProfile();
            return true;
        }
        if (IsRolePseudoID(id))
            id = GetRoleProfileID(RoleOfPseudoID(id));
        for (const TSendingProfile& cached : m_cache) {
            if (cached.ID == id && cached.GetSendingMethod() != 0) {
                profile = cached;
                return true;
            }
        }
        TSendingProfile& slot = m_cache[fallbackCode == kAdminRoleProfileID ? 0 : 1];
        TSendingProfile found;
        if (LoadProfileFromFile(id, found)) {
            slot = found;
            profile = found;
            return true;
        }
        profile = TSendingProfile();
        profile.Init();
        profile.SendingMethod = 0;
        if (IsRolePseudoID(fallbackCode))
            return ProfileByID(fallbackCode, -1, profile);
        return false;
    } catch (const EError& error) {
        AddToDebugLog("TSendingProfiles", "ProfileByID Error: %s", error.Message());
        ShowError("An error was encountered loading your sending profile:\r\n" + error.Message());
        return false;
    }
}

bool TSendingProfiles::GetProfile(SendingRole role, TSendingProfile& profile)
{
    try {
        return ProfileByID(GetRoleProfileID(role), RolePseudoID(role), profile);
    } catch (const std::exception& error) {
        AddToDebugLog(Format("GetProfile %d", static_cast<int>(role)), "Error: %s", error);
        return false;
    }
}

TSendingProfile TSendingProfiles::GetProfile(SendingRole role)
{
    TSendingProfile profile;
    GetProfile(role, profile);
    return profile;
}

TSmtpAddress TSendingProfiles::GetSenderAddress(SendingRole role)
{
    const TSmtpAddress sender = GetProfile(role).Sender;
    return sender.IsEmpty() ? DefaultEmailAddress : sender;
}

int TSendingProfiles::GetSendingMethod(SendingRole role)
{
    return GetProfile(role).GetSendingMethod();
}

bool TSendingProfiles::IsListSenderAddress(const QString& address)
{
    const QString bare = ExtractEmailAddress(address);
    return SameEmailAddress(GetSenderAddress(SendingRole::Administrator).GetAddress(), bare) ||
           SameEmailAddress(GetSenderAddress(SendingRole::Automated).GetAddress(), bare);
}

TSendingProfile TSendingProfiles::MakeDefaultProfile() const
{
    TSendingProfile profile;
    profile.Init();
    profile.SendingMethod = static_cast<quint8>(Instance<TEmailSoftwareSetting>().Kind() == EmailSoftwareKind::Outlook
                                                    ? MethodNumber(SendingMethod::Outlook)
                                                    : MethodNumber(SendingMethod::DefaultEmailSoftware));
    return profile;
}

TSendingProfile TSendingProfiles::MakeSmsProfile() const
{
    TSendingProfile profile;
    profile.Init();
    profile.SendingMethod = MethodNumber(SendingMethod::Sms);
    profile.ID = kSmsProfileID;
    return profile;
}

TSendingProfile TSendingProfiles::GetSenderOnlyProfile()
{
    TSendingProfile profile = GetProfile(SendingRole::Administrator);
    profile.ID = kNoProfileID;
    profile.SendingMethod = 0;
    return profile;
}

// Editing

bool TSendingProfiles::PromptToCreateProfile(TSendingProfile* created)
{
    TSendingProfile profile;
    profile.Init();
    if (!Instance<SendingProfileEditor>().Edit(profile, true))
        return false;
    SaveChangesToProfile(profile);
    ResetCache();
    if (created)
        *created = profile;
    return true;
}

bool TSendingProfiles::PromptToEditProfile(int id)
{
    TSendingProfile profile;
    ProfileByID(id, -1, profile);
    if (!Instance<SendingProfileEditor>().Edit(profile, false))
        return false;
    SaveChangesToProfile(profile);
    ResetCache();
    return true;
}

bool TSendingProfiles::SaveChangesToProfile(TSendingProfile& profile)
{
    AddToDebugLog("SaveChangesToProfile", "Start: %s", profile.GetProfileName());
    try {
        IniFile ini = OpenAccountsFile(GetProfilesIniFilename());
        const int count = StoredProfileCount(ini).value_or(0);
        const int id = profile.GetID();
        int number = 1;
        while (number <= count && IniReadInt(ini, SendingProfileSection(number), "ID", kNoProfileID) != id)
            ++number;
        if (number > count)
            IniWriteInt(ini, kSettings, kCount, number);
        profile.SaveToIni(ini, SendingProfileSection(number));
        SaveAccountsFile(ini);
        ResetCache();
        return true;
    } catch (const EError& error) {
        AddToDebugLog("TSendingProfiles.SaveChangesToProfile", "Error: %s", error.Message());
        ShowError("An error was encountered saving your sending profiles:\r\n" + error.Message());
        return false;
    }
}

void TSendingProfiles::ResetCache()
{
    for (TSendingProfile& cached : m_cache) {
        cached = TSendingProfile();
        cached.ID = -1;
        cached.SendingMethod = 0;
    }
}
