#pragma once

#include "database/sql_execution.h"

// Statements whose rows the caller reads, on the data module's one qryOtherOpen: open, read, close. Every open
// closes and reuses the same query, so nothing else may use it until the caller has closed it.

/// Opens the rows of a SELECT on qryOtherOpen, with the command's progress. False when the user stopped it, or on an
/// error, which goes to the debug log. Modes 1 and 3 take their display down at the end; 2 and 4 leave it to the
/// caller.
bool PerformSQLOpen(const SqlCommand& command);
void PerformSQLClose();
/// The rows that a SELECT gives, counted by the engine without reading them; -1 on an error. qryOtherOpen is closed
/// afterwards.
int PerformSQLCount(const QString& sql, const QList<Value>& params = {});
