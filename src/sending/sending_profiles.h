#pragma once

#include "sending/sending_profile.h"

#include <QString>

// The roles that point to sending profiles, and the reading and writing of profiles in Accounts.ini.
//
// Accounts.ini, section Settings: SendingProfileCount and the three role IDs; sections "Sending_Profile_1" to
// "Sending_Profile_<count>" hold the profiles. Sections above the count may be left over from a longer list: every
// reader stops at the count.

/// The stored numbers of the roles.
enum class SendingRole { Administrator = 0, Automated = 1, Forwarding = 2 };

class ProfileEditorAlone;

/// The profile editor of the options (SendingProfileWindows, a window, which ConnectWindows provides). Until then, and
/// in a program of this layer alone, ProfileEditorAlone changes nothing.
class SendingProfileEditor {
public:
    using Standby = ProfileEditorAlone;

    virtual ~SendingProfileEditor() = default;
    /// Lets the user change the profile; true when the changes are to be kept.
    virtual bool Edit(TSendingProfile& profile, bool isNew) = 0;
};

class ProfileEditorAlone : public SendingProfileEditor {
public:
    bool Edit(TSendingProfile&, bool) override { return false; }
};

/// The program's one role table: Instance<TSendingProfiles>().
class TSendingProfiles {
public:
    int AdminSendingProfile = kNoProfileID;
    int AutomatedSendingProfile = kNoProfileID;
    int ForwardingSendingProfile = kNoProfileID;
    TSmtpAddress DefaultEmailAddress;  ///< The sender of a profile that has none.

    TSendingProfiles() { ResetCache(); }

    /// The role IDs and the default sender; false when the file holds no profile.
    bool LoadFromIni(const QString& fileName);
    /// Makes profiles of the sending settings of older versions and appends them to the accounts file; false when
    /// that leaves the file without a profile.
    bool LoadFromLegacy(const IniFile& settings, const QString& fileName);
    /// Raises EError when the file cannot be written.
    void SaveToIni(const QString& fileName);
    QString GetProfilesIniFilename() const;

    /// The profile of an ID; fallbackCode is a role's pseudo ID, kSmsProfileID or -1. A pseudo ID stands for its
    /// role's profile. An ID that is not found gives a profile of method 0, or, with a role's pseudo ID as
    /// fallbackCode, that role's profile.
    bool ProfileByID(int id, int fallbackCode, TSendingProfile& profile);
    bool GetProfile(SendingRole role, TSendingProfile& profile);
    TSendingProfile GetProfile(SendingRole role);
    /// The role's own ID, else that of the role it falls back to (forwarding to automated to administrator), else
    /// the first profile's.
    int GetRoleProfileID(SendingRole role);
    int GetStoredRoleProfileID(SendingRole role) const;
    void SetRoleProfileID(SendingRole role, int id);
    bool HasRoleProfile(SendingRole role) const { return GetStoredRoleProfileID(role) > 0; }
    bool HasAdminProfile() { return GetRoleProfileID(SendingRole::Administrator) != 0; }
    /// The ID of the first stored profile; 0 when there is none.
    int GetProfileID();

    /// The role's profile's sender, else the default sender.
    TSmtpAddress GetSenderAddress(SendingRole role);
    int GetSendingMethod(SendingRole role);
    TSmtpAddress GetDefaultEmailAddress() const { return DefaultEmailAddress; }
    /// The address is the sender of the administrator's or the automated messages.
    bool IsListSenderAddress(const QString& address);

    TSendingProfile MakeDefaultProfile() const;
    TSendingProfile MakeSmsProfile() const;
    /// The administrator's profile without ID and method, where only sender and signature count.
    TSendingProfile GetSenderOnlyProfile();

    /// Open the profile editor on a new or a stored profile and keep what the user accepts.
    bool PromptToCreateProfile(TSendingProfile* created = nullptr);
    bool PromptToEditProfile(int id);
    /// Writes the profile over the stored one of its ID, or after the others; assigns an ID first when it has none.
    bool SaveChangesToProfile(TSendingProfile& profile);

    /// Forgets the profiles kept from earlier look-ups, so that the next one reads the file.
    void ResetCache();

private:
    int RoleID(SendingRole role) const;
    bool LoadProfileFromFile(int id, TSendingProfile& profile);

    TSendingProfile m_cache[2];
    QString m_fileName;
};

/// The pseudo ID of a role, and the role of a pseudo ID.
int RolePseudoID(SendingRole role);
bool IsRolePseudoID(int id);
/// The administrator for any ID that is no other role's pseudo ID.
SendingRole RoleOfPseudoID(int id);

/// Throws EError when the file exists but cannot be read.
IniFile OpenAccountsFile(const QString& fileName);
/// Throws EError when the file cannot be written.
void SaveAccountsFile(const IniFile& ini);
QString SendingProfileSection(int number);
