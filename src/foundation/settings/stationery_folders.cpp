#include "foundation/settings/stationery_folders.h"

#include "foundation/registry.h"
#include "platform/folders.h"

QString OwnStationeryFolder()
{
    return SharedDataFolder() + "Stationery/";
}

QString SharedStationeryFolder()
{
    return RegReadValue("Software\\Microsoft\\Shared Tools\\Stationery", "Stationery Folder",
                        RegistryRoot::LocalMachine);
}
