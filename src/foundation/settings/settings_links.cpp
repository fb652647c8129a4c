#include "foundation/settings/settings_links.h"

#include "foundation/registry.h"
#include "platform/folders.h"

QString StationeryFolders::OwnStationeryFolder() const
{
    return SharedDataFolder() + "Stationery/";
}

QString StationeryFolders::SharedStationeryFolder() const
{
    return RegReadValue("Software\\Microsoft\\Shared Tools\\Stationery", "Stationery Folder",
                        RegistryRoot::LocalMachine);
}
