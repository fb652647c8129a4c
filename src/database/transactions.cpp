#include "database/transactions.h"

#include "database/data_module.h"
#include "database/list_host.h"
#include "platform/program_state.h"

namespace {

struct ListTransaction {
    bool Open = false;
};

bool& Open()
{
    return Instance<ListTransaction>().Open;
}

}  // namespace

void StartTransaction()
{
    // Nothing held for an earlier transaction that the engine ended by itself may reach this one's commit.
    dmQV().Host().DiscardPending();
    dmQV().DBQV.StartTransaction();
    Open() = true;
}

void CommitAndRestartTransaction()
{
    if (!InListTransaction())
        return;
    // The counts of the committed part go with it, so that a run that is killed later leaves true statistics.
    dmQV().Host().SavePendingStatistics();
    Database& db = dmQV().DBQV;
    db.Commit(true);
    db.StartTransaction();
}

void CommitTransaction(bool flush)
{
    if (!InListTransaction())
        return;
    dmQV().Host().SavePendingStatistics();
    dmQV().DBQV.Commit(flush);
    Open() = false;
}

void RollbackTransaction()
{
    if (!InListTransaction())
        return;
    Open() = false;
    dmQV().Host().DiscardPending();
    dmQV().DBQV.Rollback();
}

bool InListTransaction()
{
    const bool open = Open() && dmQV().DBQV.InTransaction();
    if (!open)
        Open() = false;
    return open;
}
