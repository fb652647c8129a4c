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
    dmQV().DBQV.StartTransaction();
    Open() = true;
}

void CommitAndRestartTransaction()
{
    if (!InListTransaction())
        return;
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
    dmQV().DBQV.Rollback();
}

bool InListTransaction()
{
    const bool open = Open() && dmQV().DBQV.InTransaction();
    if (!open)
        Open() = false;
    return open;
}
