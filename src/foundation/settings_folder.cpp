#include "foundation/settings_folder.h"

#include "foundation/debug_log.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "platform/folders.h"
#include "platform/program_state.h"

#include <QDir>
#include <QFileInfo>

namespace {

struct SettingsFolderState {
    bool EachDBHasOwnSettings = false;
    QString DatabaseFolder;
    QString Folder;  ///< Empty until first use.
};

SettingsFolderState& State()
{
    return Instance<SettingsFolderState>();
}

/// The folder with "/", or empty when it cannot be made.
QString MadeFolder(const QString& folder)
{
    return QDir().mkpath(folder) && QFileInfo(folder).isWritable() ? folder : QString();
}

QString FindSettingsFolder()
{
    SettingsFolderState& state = State();
    if (!state.EachDBHasOwnSettings)
        return MadeFolder(VendorDataFolder());
    return MadeFolder(AddSlash(state.DatabaseFolder) + "Config/");
}

}  // namespace

bool EachDBHasOwnSettings()
{
    return State().EachDBHasOwnSettings;
}

void SetEachDBHasOwnSettings(bool value)
{
    SettingsFolderState& state = State();
    if (state.EachDBHasOwnSettings != value)
        state.Folder.clear();
    state.EachDBHasOwnSettings = value;
}

void SetSettingsDatabaseFolder(const QString& folder)
{
    SettingsFolderState& state = State();
    if (state.DatabaseFolder != folder)
        state.Folder.clear();
    state.DatabaseFolder = folder;
}

QString SettingsDatabaseFolder()
{
    return State().DatabaseFolder;
}

void ClearSettingsFolderCache()
{
    State().Folder.clear();
}

QString GetSettingsFilePath(const QString& fileName, bool fallbackToUserFolder)
{
    try {
        SettingsFolderState& state = State();
        // Before a database is open there is no Config folder: the user's folder serves, and is not kept.
        if (state.EachDBHasOwnSettings && state.DatabaseFolder.isEmpty() && state.Folder.isEmpty())
            return VendorDataFolder() + fileName;
        if (state.Folder.isEmpty()) {
            state.Folder = FindSettingsFolder();
            if (state.Folder.isEmpty()) {
                AddToDebugLog("GetSettingsFilePath", "Cannot create config folder");
                state.Folder = ProgramFolder();
            }
        }
        const QString path = state.Folder + fileName;
        if (fallbackToUserFolder && !fileName.isEmpty() && state.EachDBHasOwnSettings && !QFileInfo::exists(path)) {
            const QString userFile = VendorDataFolder() + fileName;
            if (QFileInfo::exists(userFile))
                return userFile;
        }
        return path;
    } catch (...) {
        return ProgramFolder() + fileName;
    }
}

QString GetSettingsFolder()
{
    return GetSettingsFilePath({}, false);
}

QString GetSettingsIniFileName()
{
    return GetSettingsFilePath("Settings.ini", false);
}

bool IsSafeMode()
{
    return HasSwitch(u"/SAFEMODE") || HasSwitch(u"/SAFE");
}
