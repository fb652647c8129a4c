/*
 * Fills the slots of the shared ListCareServices with lambdas that forward to the data module's
 * routines, so that code holding only those slots can call them.
 */
#include "database/data_module_connections.h"

#include "database/care_services.h"
#include "database/database_info.h"
#include "database/open_database.h"
#include "database/table_events.h"
#include "platform/program_state.h"

void ConnectDataModuleServices()
{
    ListCareServices& care = Instance<ListCareServices>();
    care.GetTableDisplayName = [](const QString& tableFileName) { return GetTableDisplayName(tableFileName); };
    care.DisableDataSources = [] { DisableDataSources(); };
    care.EnableDataSources = [] { EnableDataSources(); };
    care.StoreRecordCounts = [](int uniqueRecords, int dbRecords, std::optional<bool> newDatabase) {
        TDatabaseProperties& properties = gDatabaseProperties();
        properties.UniqueRecords = uniqueRecords;
        properties.DBRecords = dbRecords;
        // Without a value, NewDatabase keeps what it had, while both counts are replaced on each
        // call.
        if (newDatabase)
            properties.NewDatabase = *newDatabase;
    };
}
