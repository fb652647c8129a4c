#include "foundation/settings/database_settings.h"

#include "foundation/foundation_host.h"
#include "foundation/settings/setting_keys.h"

int EffectiveRequestGroupAction(int action)
{
    if (action == -1)
        action = int(RequestGroupAction::Prompt);
    if (action == int(RequestGroupAction::Prompt) && Foundation().HasEnabledPopAccount())
        return int(RequestGroupAction::ErrorList);
    return action;
}

// TDatabaseSettings

namespace {

using DS = TDatabaseSettings;
const SettingKey<DS> kDatabaseKeys[] = {
    {"Settings", "WrongGroupWhenSubscribe", &DS::WrongGroupWhenSubscribe},
    {"Settings", "NoGroupWhenSubscribe", &DS::NoGroupWhenSubscribe},
    {"Settings", "WrongGroupWhenUnsubscribe", &DS::WrongGroupWhenUnsubscribe},
    {"Settings", "NoGroupWhenUnsubscribe", &DS::NoGroupWhenUnsubscribe},
    {"Settings", "DefaultGroup", &DS::DefaultGroup},
    {"Sending", "ClearNewUserWhenSending", &DS::ClearNewUserWhenSending},
    {"Database", "WhenArchiveKeepRecipientsMaxCount", &DS::WhenArchiveKeepRecipientsMaxCount},
    {"Settings", "ConfirmAllSubscribes", &DS::ConfirmAllSubscribes},
    {"MessageChecking", "SaveSubscribeMessages", &DS::SaveSubscribeMessages},
    {"MessageChecking", "DoNotSupportSenderAddress", &DS::DoNotSupportSenderAddress},
    {"Settings", "OnlyInsertEmailEntries", &DS::OnlyInsertEmailEntries},
    {"Database", "AllowDuplicateEmailAddresses", &DS::AllowDuplicateEmailAddresses},
    {"Database", "SendToDuplicateEmailAddresses", &DS::SendToDuplicateEmailAddresses},
    {"Database", "GuessFirstLastName", &DS::GuessFirstLastName},
    {"Database", "GuessCountry", &DS::GuessCountry},
    {"Database", "DontGuessCountryForDomains", &DS::DontGuessCountryForDomains},
    {"Database", "FixCommonEmailErrors", &DS::FixCommonEmailErrors},
    {"Database", "DisableHistory", &DS::DisableHistory},
    {"Database", "DisableStatistics", &DS::DisableStatistics},
    {"Database", "ArchiveHistoryAsCSV", &DS::ArchiveHistoryAsCSV},
    {"Settings", "MultipleCategorySupport", &DS::MultipleCategorySupport},
    {"Settings", "ConfirmSingleUserDeletion", &DS::ConfirmSingleUserDeletion},
    {"Defaults", "DefaultAdminRemoveAction", &DS::DefaultAdminRemoveAction},
    {"Database", "AllowSubGroups", &DS::AllowSubGroups},
    {"Database", "AutoImportFromFolder", &DS::AutoImportFromFolder},
    {"Database", "BeepOnCompletingSlowOperation", &DS::BeepOnCompletingSlowOperation},
    {"Database", "MaximumVacationDays", &DS::MaximumVacationDays},
    {"Database", "CheckAddressesValid", &DS::CheckAddressesValid},
};

}  // namespace

QString TDatabaseSettings::GetDefaultGroup() const
{
    if (!DefaultGroup.isEmpty())
        return DefaultGroup;
    const QString first = Foundation().FirstCachedGroupName();
    return first.isEmpty() ? QStringLiteral("General") : first;
}

void TDatabaseSettings::Load(const IniFile& ini)
{
    LoadKeys<DS>(ini, *this, kDatabaseKeys, DS{});
    // The options offer only removal or the error list for an unsubscribe from an unknown group.
    if (EffectiveRequestGroupAction(WrongGroupWhenUnsubscribe) == int(RequestGroupAction::DefaultGroup))
        WrongGroupWhenUnsubscribe = int(RequestGroupAction::RemoveFromAll);
    if (DontGuessCountryForDomains.isEmpty())
        DontGuessCountryForDomains = kFreeMailDomains;
}

void TDatabaseSettings::Save(IniFile& ini) const
{
    DS saved = *this;
    saved.WrongGroupWhenSubscribe = GetWrongGroupWhenSubscribe();
    saved.NoGroupWhenSubscribe = GetNoGroupWhenSubscribe();
    saved.WrongGroupWhenUnsubscribe = GetWrongGroupWhenUnsubscribe();
    saved.NoGroupWhenUnsubscribe = GetNoGroupWhenUnsubscribe();
    saved.DefaultGroup = GetDefaultGroup();
    SaveKeys<DS>(ini, saved, kDatabaseKeys);
}

// TDatabaseUsageSettings

namespace {

using DU = TDatabaseUsageSettings;
const SettingKey<DU> kUsageKeys[] = {
    {"Database", "DBCacheSize", &DU::DBCacheSize},
    {"Database", "StrictChangeDetection", &DU::StrictChangeDetection},
    {"Database", "OptimisticRecordLocking", &DU::OptimisticRecordLocking},
    {"Database", "DBUsageProfile", &DU::DBUsageProfile},
};

}  // namespace

bool TDatabaseUsageSettings::LoadAllRecords(qint64 count) const
{
    switch (DBUsageProfile) {
    case SmallList: return true;
    case LargeList:
    case SharedList: return false;
    default: return count < 10000;
    }
}

void TDatabaseUsageSettings::Load(const IniFile& ini)
{
    LoadKeys<DU>(ini, *this, kUsageKeys, DU{});
}

void TDatabaseUsageSettings::Save(IniFile& ini) const
{
    DU saved = *this;
    saved.DBCacheSize = GetDBCacheSize();
    SaveKeys<DU>(ini, saved, kUsageKeys);
}

// TDatabaseBackup

namespace {

using DB = TDatabaseBackup;
const SettingKey<DB> kBackupKeys[] = {
    {"BackUp", "BackUpToFile", &DB::BackUpToFile}, {"BackUp", "AutomaticBackUp", &DB::AutomaticBackUp},
    {"BackUp", "BackUpEmail", &DB::BackUpEmail},   {"BackUp", "BackUpToEmail", &DB::BackUpToEmail},
    {"BackUp", "BackUpFolder", &DB::BackUpFolder},
};

/// The folder part of a file name, with its separator; empty when it names no folder.
QString FolderOfFile(const QString& fileName)
{
    const qsizetype end = std::max(fileName.lastIndexOf('/'), fileName.lastIndexOf('\\'));
    return fileName.left(end + 1);
}

}  // namespace

void TDatabaseBackup::Load(const IniFile& ini)
{
    DB defaults;
    defaults.BackUpFolder.clear();
    LoadKeys<DB>(ini, *this, kBackupKeys, defaults);
    if (BackUpFolder.isEmpty()) {
        // Older versions kept one backup file name instead of a folder.
        BackUpFolder = FolderOfFile(ini.ReadString("BackUp", "BackUpFilename"));
        if (BackUpFolder.isEmpty())
            BackUpFolder = DB{}.BackUpFolder;
    }
}

void TDatabaseBackup::Save(IniFile& ini) const
{
    DB saved = *this;
    saved.BackUpToFile = GetBackUpToFile();
    SaveKeys<DB>(ini, saved, kBackupKeys);
}
