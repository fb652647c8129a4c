#pragma once

// The list's own transaction as the group routines use it. While it is open the statistics hold their counts in
// memory, and they are written just before each commit.

bool StatisticsInTransaction();
void StartListTransaction();
/// Writes the pending statistics and commits; nothing outside a transaction.
void CommitListTransaction();
