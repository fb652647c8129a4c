#pragma once

#include <QString>

/// The update server's address: the setting UpdateCheckURL, else the one the program was built with; empty when
/// there is neither.
QString UpdateCheckAddress();

/// The update check of the main window's command (manual) and of its idle handler: it stands for the automatic check
/// of this run once it begins, and asks the server at UpdateCheckAddress.
void RunUpdateCheck(const QString& productCode, const QString& registryKey, bool manual);
