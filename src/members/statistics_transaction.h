#pragma once

/// Whether the list's own transaction is open, so that statistics are held in memory and written before its commit.
bool StatisticsInTransaction();
