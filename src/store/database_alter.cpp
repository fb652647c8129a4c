#include "foundation/format.h"
#include "store/database_private.h"

void Database::AlterTable(const TableDef& table)
{
    throw EDatabaseError(EngineError::General, Format("Altering '%s' is not possible yet", table.FileName));
}
