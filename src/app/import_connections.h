#pragma once

/// Gives the imports what they read of the program's settings.
void ConnectImportServices();
