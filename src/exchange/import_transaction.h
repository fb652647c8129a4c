#pragma once

#include "database/data_module.h"
#include "database/transactions.h"

/// The list's transaction of an import: its own, or the caller's when one is open already, which the import then
/// neither commits nor rolls back.
class ImportTransaction {
public:
    ImportTransaction() : m_own(!dmQV().DBQV.InTransaction())
    {
        if (m_own)
            StartTransaction();
    }
    Q_DISABLE_COPY_MOVE(ImportTransaction)

    /// The end of a block of entries: what it did becomes durable, and the next block begins.
    void CommitBlock()
    {
        if (m_own)
            CommitAndRestartTransaction();
    }
    void Commit()
    {
        if (m_own)
            CommitTransaction();
    }
    void Rollback()
    {
        if (m_own)
            RollbackTransaction();
    }

private:
    bool m_own;
};
