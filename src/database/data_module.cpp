/*
 * Builds and tears down the one data module: the constructor ties the table events to it, and
 * other code reaches it through dmQV() and its host through Host().
 */
#include "database/data_module.h"

#include "database/module_table_events.h"
#include "database/table_events.h"
#include "platform/program_state.h"

#include <QtGlobal>

TdmQV::TdmQV()
{
    ConnectTableEvents(*this);
    ConnectModuleTableEvents(*this);
}

ListHost& TdmQV::Host() const
{
    if (!m_host) [[unlikely]]
        qFatal("The list has no host: the program gives the data module its ListHost before anything runs, and a "
               "test's fixture gives one.");
    return *m_host;
}

TdmQV::~TdmQV()
{
    // Runs first, while the cursors, queries and connections of the module all still exist.
    DataModuleDestroy(*this);
    // The cursors go before the connections that they read.
    tblSendList.reset();
}

QList<Table*> TdmQV::ListCursors()
{
    // The pointers lead to members, so they hold only while the module lives.
    return {&tblMain,
            &tblGroups,
            &tblLinks,
            &tblSendTasks,
            &tblHistory,
            &tblStats,
            &tblPending,
            &tblSendLog,
            &tblErrors,
            &tblRemoved,
            &tblCustomFieldList,
            &tblAssignedCustomFields,
            &tblBlockedAddresses,
            &tblSendTasks_Display,
            &tblMain_LookUp};
}

TdmQV& dmQV()
{
    return Instance<TdmQV>();
}
