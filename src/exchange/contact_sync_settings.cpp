#include "exchange/contact_sync_settings.h"

#include "database/database_info.h"
#include "foundation/files.h"
#include "foundation/ini_file.h"
#include "foundation/ini_values.h"
#include "foundation/prompts.h"
#include "foundation/settings_folder.h"

#include <exception>
#include <stdexcept>

namespace {

constexpr char kAll[] = "ALL";

}  // namespace

void LoadOutlookSyncSettings(TOutlookSyncSettings& settings)
{
    try {
        const IniFile ini(GetSettingsIniFileName());
        const QString s = kOutlookSyncSection;
        settings.SyncAction = IniReadInt(ini, s, "SyncAction", 0);
        settings.FirstSync = IniReadBool(ini, s, "FirstSync", true) || gDatabaseProperties().NewDatabase;
        settings.OutlookOnlyContactAction = IniReadInt(ini, s, "OutlookOnlyContactAction", 1);
        settings.QvnOnlyContactAction = IniReadInt(ini, s, "QvnOnlyContactAction", 2);
        settings.ContactChangedInBothAction = IniReadInt(ini, s, "ContactChangedInBothAction", 5);
        settings.OutlookContactsFolder = StringToOutlookFolder(IniReadStringDef(ini, s, "OutlookContactsFolder", {}));
        settings.IncludeSubFolders = IniReadBool(ini, s, "IncludeSubFolders", false);
        settings.QVNSyncDatabase = IniReadStringDef(ini, s, "QVNSyncDatabase", {});
        settings.AddContactsToGroup = IniReadStringDef(ini, s, "AddContactsToGroup", {});
        settings.SendAcknowledgements = IniReadBool(ini, s, "SendAcknowledgements", true);
    } catch (const std::exception&) {
        // The values read so far stand, the others keep what they had.
    }
}

bool SaveOutlookSyncSettings(const TOutlookSyncSettings& settings)
{
    try {
        IniFile ini(GetSettingsIniFileName());
        const QString s = kOutlookSyncSection;
        IniWriteInt(ini, s, "SyncAction", settings.SyncAction);
        IniWriteBool(ini, s, "FirstSync", settings.FirstSync);
        IniWriteInt(ini, s, "OutlookOnlyContactAction", settings.OutlookOnlyContactAction);
        IniWriteInt(ini, s, "QvnOnlyContactAction", settings.QvnOnlyContactAction);
        IniWriteInt(ini, s, "ContactChangedInBothAction", settings.ContactChangedInBothAction);
        ini.WriteString(s, "OutlookContactsFolder", OutlookFolderToString(settings.OutlookContactsFolder));
        IniWriteBool(ini, s, "IncludeSubFolders", settings.IncludeSubFolders);
        ini.WriteString(s, "QVNSyncDatabase",
                        settings.QVNSyncDatabase.compare(kAll, Qt::CaseInsensitive) == 0 ? QString(kAll)
                                                                                         : GetDatabasePath());
        ini.WriteString(s, "AddContactsToGroup", settings.AddContactsToGroup);
        IniWriteBool(ini, s, "SendAcknowledgements", settings.SendAcknowledgements);
        if (!ini.UpdateFile())
            throw std::runtime_error("write");
        return true;
    } catch (const std::exception&) {
        ShowError("Error encountered saving your Outlook Synchronization settings");
        return false;
    }
}

SyncNowChoices LoadSyncNowChoices()
{
    const IniFile ini(GetSettingsIniFileName());
    return {.SyncNow = IniReadBool(ini, kOutlookSyncSection, "SyncNow", true),
            .SyncNowConfirm = IniReadBool(ini, kOutlookSyncSection, "SyncNowConfirm", true)};
}

void SaveSyncNowChoices(const SyncNowChoices& choices)
{
    IniFile ini(GetSettingsIniFileName());
    IniWriteBool(ini, kOutlookSyncSection, "SyncNow", choices.SyncNow);
    IniWriteBool(ini, kOutlookSyncSection, "SyncNowConfirm", choices.SyncNowConfirm);
    if (!ini.UpdateFile())
        throw std::runtime_error("Settings.ini cannot be written");
}

bool SyncBelongsToOpenList(const TOutlookSyncSettings& settings)
{
    return settings.QVNSyncDatabase.compare(kAll, Qt::CaseInsensitive) == 0 ||
           SameFolder(settings.QVNSyncDatabase, GetDatabasePath());
}
