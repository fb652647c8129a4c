#include "foundation/settings/settings_links.h"

#include "platform/folders.h"

QString StationeryFolders::OwnStationeryFolder() const
{
    return SharedDataFolder() + "Stationery/";
}
