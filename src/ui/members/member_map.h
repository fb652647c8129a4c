#pragma once

#include <QString>

/// The page that shows an address on the map of the provider that the settings name: the address goes into its
/// script as an escaped string.
QString MemberMapPage(const QString& address, int zoomLevel);

/// Shows the address on a map in the desktop's web browser; the map's provider is contacted only now. An empty
/// address is refused with a message.
void ShowAddressOnMap(const QString& address);
