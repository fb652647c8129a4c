#pragma once

/// Puts the import wizard's services of the higher layers into its slots (exchange/import_session.h). The program
/// calls it once at start.
void ConnectImportSessionServices();
