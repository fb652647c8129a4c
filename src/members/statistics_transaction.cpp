#include "members/statistics_transaction.h"

#include "database/data_module.h"
#include "members/statistics.h"

bool StatisticsInTransaction()
{
    return dmQV().DBQV.InTransaction();
}

void StartListTransaction()
{
    Database& database = dmQV().DBQV;
    if (!database.InTransaction())
        database.StartTransaction();
}

void CommitListTransaction()
{
    Database& database = dmQV().DBQV;
    if (!database.InTransaction())
        return;
    SavePendingStatistics();
    database.Commit();
}
