#include "database/transactions.h"

#include "database/data_module.h"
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
    if (const auto& discard = Instance<TransactionHooks>().DiscardPending)
        discard();
    dmQV().DBQV.StartTransaction();
    Open() = true;
}

void CommitAndRestartTransaction()
{
    if (!InListTransaction())
        return;
    // The counts of the committed part go with it, so that a run that is killed later leaves true statistics.
    if (const auto& save = Instance<TransactionHooks>().SavePendingStatistics)
        save();
    Database& db = dmQV().DBQV;
    db.Commit(true);
    db.StartTransaction();
}

void CommitTransaction(bool flush)
{
    if (!InListTransaction())
        return;
    if (const auto& save = Instance<TransactionHooks>().SavePendingStatistics)
        save();
    dmQV().DBQV.Commit(flush);
    Open() = false;
}

void RollbackTransaction()
{
    if (!InListTransaction())
        return;
    Open() = false;
    if (const auto& discard = Instance<TransactionHooks>().DiscardPending)
        discard();
    dmQV().DBQV.Rollback();
}

bool InListTransaction()
{
    const bool open = Open() && dmQV().DBQV.InTransaction();
    if (!open)
        Open() = false;
    return open;
}
