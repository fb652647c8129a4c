#pragma once

#include "database/list_lock.h"
#include "foundation/log_file.h"
#include "store/database.h"
#include "store/query.h"
#include "store/table.h"

#include <QStringList>

#include <memory>

class ListHost;

/// The open list: the connection to its folder, and the cursors and queries that the rest of the program uses. There
/// is one, reached by dmQV(); a test gets a fresh one with its ProgramTest fixture.
///
/// The cursors exist for the whole run and are opened when a list opens. The operations on them are plain functions
/// of the database and members layers, in files named for what they do (opening, look-ups, groups, history...).
///
/// The data module keeps the host through which the list reaches the program (database/list_host.h): the list's
/// opening, its transactions, its table events and its look-ups reach the program through Host(). The program gives
/// it before anything runs, and a routine that reaches it without one stops at once.
class TdmQV {
public:
    TdmQV();
    ~TdmQV();
    TdmQV(const TdmQV&) = delete;
    TdmQV& operator=(const TdmQV&) = delete;

    /// The program as the open list reaches it.
    ListHost& Host() const;
    /// Gives the host; it must outlive the data module's use of it (the program's state owns both).
    void SetHost(ListHost& host) { m_host = &host; }
    bool HasHost() const { return m_host != nullptr; }

    Database DBQV;

    Table tblMain{DBQV, "qvn_main"};
    /// A second cursor on the members, for look-ups that must not move the member grid.
    Table tblMain_LookUp{DBQV, "qvn_main"};
    Table tblGroups{DBQV, "qvn_grps"};
    Table tblLinks{DBQV, "qvn_link"};
    Table tblHistory{DBQV, "qvn_hist"};
    Table tblSendTasks{DBQV, "qvn_task"};
    /// A second cursor on the tasks, for the task grids.
    Table tblSendTasks_Display{DBQV, "qvn_task"};
    Table tblStats{DBQV, "qvn_stat"};
    Table tblPending{DBQV, "qvn_opts"};
    Table tblErrors{DBQV, "qvn_errs"};
    Table tblRemoved{DBQV, "qvn_rmvd"};
    Table tblSendLog{DBQV, "qvn_sent"};
    Table tblCustomFieldList{DBQV, "qvn_cust"};
    Table tblAssignedCustomFields{DBQV, "qvn_clnk"};
    Table tblBlockedAddresses{DBQV, "qvn_blok"};

    /// The recipient table of one sending task lives in a file of its own, with its own connection. The sending code
    /// opens it there; it is empty while no task's table is open.
    Database SendListDB;
    std::unique_ptr<Table> tblSendList;

    /// Statements without a result, and statements whose rows the caller reads and then closes.
    Query qryOtherExec{DBQV};
    Query qryOtherOpen{DBQV};
    Query qryGroupActivity{DBQV};
    Query qryStatsCombined{DBQV};
    Query qryGroupLookup{DBQV};

    /// The log of the current sending run, and the writer of history archives.
    TVtLogFile SendingLog;
    TVtLogFile TempLog;

    bool DatabaseOpen = false;
    /// Set by /CHECKDB; the first open that looks at it takes it.
    bool CheckDatabaseOnOpen = false;
    /// Set by callers that delete many rows, so that the grid keeps no position for each.
    bool BulkOperation = false;
    /// The group names of the open list, for the group routines; emptied on every open.
    QStringList CachedGroupNames;

    /// The CompressDBIndexes setting, passed to the schema operations.
    bool CompressDBIndexes = true;
    /// Held while a list is open, so that other copies of the program see that it is in use.
    ListLock Lock;
    /// Whether the grids follow the cursors; off while a list opens or a long operation runs.
    bool DataSourcesEnabled = true;
    /// A refresh of the group lists was asked for while the grids were detached.
    bool GroupListRefreshDue = false;
    /// The name given to the list that CreateDatabase made last.
    QString NewDatabaseName;
    /// The custom columns of the member grid, one a line in the list's "qvn_vizc.ddt".
    QStringList GridCustomColumns;
    /// Whether any group sends reminders: 0 not yet known, 1 no, 2 yes.
    int AnyGroupSendsRemindersCache = 0;

    /// The thirteen list tables and the two extra cursors, in the order in which they are opened.
    QList<Table*> ListCursors();

private:
    ListHost* m_host = nullptr;
};

/// The program's one data module.
TdmQV& dmQV();
