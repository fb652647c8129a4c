/*
 * Keeps one transaction open from construction on and replaces it after each block's commit, so
 * that rows written along the way belong to a block until Finish ends the chain.
 */
#include "database/row_blocks.h"

RowBlocks::RowBlocks(Database& database, int rowsPerBlock)
    : m_database(database), m_rowsPerBlock(rowsPerBlock), m_block(std::make_unique<Transaction>(database))
{
}

RowBlocks::~RowBlocks() = default;

void RowBlocks::RowDone()
{
    if (++m_rows < m_rowsPerBlock)
        return;
    Commit();
}

void RowBlocks::Commit()
{
    if (m_block)
        m_block->Commit();
    m_rows = 0;
    m_block = std::make_unique<Transaction>(m_database);
}

void RowBlocks::Finish()
{
    if (m_block)
        m_block->Commit();
    m_block.reset();
    m_rows = 0;
}
