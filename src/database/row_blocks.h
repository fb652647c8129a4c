#pragma once

#include "store/database.h"

#include <memory>

/// Commits a long walk of row writes in blocks, so that a block and not each row costs a sync to disk. The blocks are
/// plain transactions of the engine: they write no pending statistics, and a transaction of the program that is
/// already open takes them as savepoints. What is not committed is undone when the object goes.
class RowBlocks {
public:
    explicit RowBlocks(Database& database, int rowsPerBlock = 5000);
    ~RowBlocks();
    Q_DISABLE_COPY_MOVE(RowBlocks)

    /// Counts a row, committing the block when it is full.
    void RowDone();
    /// Commits what was written so far; the next row begins a new block.
    void Commit();
    /// Commits what was written, and ends: also on a cancel, so that the rows done so far stay done.
    void Finish();

private:
    Database& m_database;
    int m_rowsPerBlock;
    int m_rows = 0;
    std::unique_ptr<Transaction> m_block;
};
