#pragma once

#include "store/table.h"

#include <QString>

class TdmQV;

// The events that the data module's cursors share: what to do when another user of a shared list has changed,
// deleted or locked a row that we edit or delete, the caches to forget after the memberships or the custom fields
// change, the history grids' place around deletes, and the progress of table upgrades.

/// What progress texts call a table file, such as "Members Table" for "qvn_main.dat"; any other name as it is.
QString GetTableDisplayName(const QString& tableFileName);

/// A delete failed. A row that another user changed is deleted after a refresh, but only while that same row is
/// still current: when it has gone meanwhile, the refresh has moved to another row, which must not be deleted.
ErrorAction tblMainDeleteError(Table& table, const EDatabaseError& error);
/// An edit failed. A row that another user only changed is edited anew after a refresh; one that was deleted is
/// given up, with a message except in the statistics, history and groups tables.
ErrorAction QVTableEditError(Table& table, const EDatabaseError& error);

void LogsTableBeforeDelete(TdmQV& dm, Table& table);
void LogsTableAfterDelete(TdmQV& dm, Table& table);
void tblLinksAfterPost(TdmQV& dm);
void tblCustomFieldListAfterPost(TdmQV& dm);
void tblMainBeforeScroll(TdmQV& dm);
/// Shows an upgrade step of one table in the progress display.
void QVTableUpgradeProgress(const QString& tableFileName, const QString& step, int percentDone);

/// Puts these handlers into the cursors' events.
void ConnectTableEvents(TdmQV& dm);
/// What the module does when it goes.
void DataModuleDestroy(TdmQV& dm);
