#pragma once

// The list's own transactions, for imports, recipient lists and batch work on groups and members. While one is
// open, the statistics hold their counts in memory and write them just before the commit. The groups' member counts
// wait the same way (the hooks that the members layer fills), so that a run that is killed leaves its last committed
// block with true counts.

void StartTransaction();
/// Writes the pending statistics, commits, makes it durable, and starts the next transaction; nothing outside a
/// transaction.
void CommitAndRestartTransaction();
/// Writes the pending statistics, commits and, unless told otherwise, makes it durable; nothing outside a
/// transaction. A long run that commits often may leave the durability to its last commit.
void CommitTransaction(bool flush = true);
void RollbackTransaction();
/// Whether a transaction of StartTransaction is open. The block commits of long maintenance runs use the engine's
/// transactions directly and do not count as one.
bool InListTransaction();
