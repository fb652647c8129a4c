#include "members/statistics_transaction.h"

#include "database/transactions.h"

bool StatisticsInTransaction()
{
    return InListTransaction();
}

void StartListTransaction()
{
    if (!InListTransaction())
        StartTransaction();
}

void CommitListTransaction()
{
    // The commit writes the pending statistics first, through the hook that the statistics connect.
    CommitTransaction();
}
