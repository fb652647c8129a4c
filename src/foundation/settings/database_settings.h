#pragma once

#include "foundation/ini_file.h"

#include <QString>

// The settings of the list itself: how requests are handled, how the list file is used, and its backup.

/// What to do with a subscribe or unsubscribe request whose group is unknown or missing. Stored as these numbers.
enum class RequestGroupAction {
    DefaultGroup = 0,   ///< Add the member to the default group.
    ErrorList = 1,      ///< Add the request to the processing error list.
    Prompt = 2,         ///< Ask for a group.
    CreateGroup = 3,    ///< Create the named group.
    RemoveFromAll = 4,  ///< Remove the member from all groups.
};

/// The action that a stored value means now: -1 is the older form of Prompt, and Prompt becomes ErrorList while a
/// retrieval account works by POP3, where nobody sits at the screen to answer.
int EffectiveRequestGroupAction(int action);

struct TDatabaseSettings {
    /// A RequestGroupAction as the settings file stores it; read through the getters below.
    int WrongGroupWhenSubscribe = int(RequestGroupAction::Prompt);
    int NoGroupWhenSubscribe = int(RequestGroupAction::DefaultGroup);
    int WrongGroupWhenUnsubscribe = int(RequestGroupAction::Prompt);
    int NoGroupWhenUnsubscribe = int(RequestGroupAction::RemoveFromAll);
    QString DefaultGroup;  ///< The group of requests without a usable group; read through GetDefaultGroup.
    bool ClearNewUserWhenSending = true;
    int WhenArchiveKeepRecipientsMaxCount = 1000;
    bool ConfirmAllSubscribes = false;
    bool SaveSubscribeMessages = false;
    /// Retrieved mail never acts on its sender's own address, only on an address that it names.
    bool DoNotSupportSenderAddress = false;
    bool OnlyInsertEmailEntries = true;  ///< Every member needs an e-mail address.
    bool AllowDuplicateEmailAddresses = false;
    bool SendToDuplicateEmailAddresses = false;
    bool GuessFirstLastName = true;
    bool GuessCountry = true;
    QString DontGuessCountryForDomains = kFreeMailDomains;  ///< Comma list of domains whose addresses give no country.
    bool FixCommonEmailErrors = false;
    bool DisableHistory = false;
    bool DisableStatistics = false;
    bool ArchiveHistoryAsCSV = false;
    bool MultipleCategorySupport = true;
    bool ConfirmSingleUserDeletion = true;
    int DefaultAdminRemoveAction = -9;
    bool AllowSubGroups = false;
    QString AutoImportFromFolder;
    bool BeepOnCompletingSlowOperation = false;
    int MaximumVacationDays = 90;     ///< Vacations end after this many days; 0 or less: never.
    bool CheckAddressesValid = true;  ///< Addresses get the strict syntax check, not only a look for "@".

    /// Mail services so large that their addresses say nothing of where a member lives.
    static constexpr const char* kFreeMailDomains = "gmail.com,yahoo.com,hotmail.com";

    /// DefaultGroup, else the first group of the open list, else "General".
    QString GetDefaultGroup() const;
    int GetWrongGroupWhenSubscribe() const { return EffectiveRequestGroupAction(WrongGroupWhenSubscribe); }
    int GetNoGroupWhenSubscribe() const { return EffectiveRequestGroupAction(NoGroupWhenSubscribe); }
    int GetWrongGroupWhenUnsubscribe() const { return EffectiveRequestGroupAction(WrongGroupWhenUnsubscribe); }
    int GetNoGroupWhenUnsubscribe() const { return EffectiveRequestGroupAction(NoGroupWhenUnsubscribe); }

    void Load(const IniFile& ini);
    /// Writes the effective request actions and default group, not the stored ones.
    void Save(IniFile& ini) const;
};

/// How the list file is opened; read when a list is opened.
struct TDatabaseUsageSettings {
    enum Profile : quint8 { Automatic = 0, SmallList = 1, LargeList = 2, SharedList = 3 };

    int DBCacheSize = 0;  ///< Records the member grid holds when it loads in parts; see GetDBCacheSize.
    bool StrictChangeDetection = false;
    bool OptimisticRecordLocking = false;
    quint8 DBUsageProfile = Automatic;

    int GetDBCacheSize() const { return DBCacheSize >= 100 ? DBCacheSize : 500; }
    /// A list shared over the network must notice every change that another user makes.
    bool GetStrictChangeDetection() const { return DBUsageProfile == SharedList || StrictChangeDetection; }
    /// Whether the member grid loads all records of a list of this size instead of loading them in parts.
    bool LoadAllRecords(qint64 count) const;

    void Load(const IniFile& ini);
    void Save(IniFile& ini) const;
};

struct TDatabaseBackup {
    enum Automatic : quint8 { Never = 0, OnClosing = 1, DailyOrOnClosing = 2 };

    bool BackUpToFile = true;  ///< See GetBackUpToFile.
    quint8 AutomaticBackUp = Never;
    QString BackUpEmail;  ///< Comma list of the addresses that receive the backup.
    bool BackUpToEmail = false;
    QString BackUpFolder = "%DB-FOLDER%/";  ///< May hold "%DB-FOLDER%", the open list's folder.

    /// A backup that goes by no e-mail must go to a file.
    bool GetBackUpToFile() const { return BackUpToEmail ? BackUpToFile : true; }

    /// An empty folder takes the folder of the older single backup file name, then the list's own folder.
    void Load(const IniFile& ini);
    void Save(IniFile& ini) const;
};
