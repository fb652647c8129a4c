#include "members/statistics_transaction.h"

#include "database/data_module.h"

bool StatisticsInTransaction()
{
    return dmQV().DBQV.InTransaction();
}
