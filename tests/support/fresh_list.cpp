/*
 * Creates a list's tables in the test's home and opens the data module on them for the length of
 * one test, then closes the tables and the database again.
 */
#include "tests/support/fresh_list.h"

#include "database/data_module.h"
#include "database/schema_update.h"

FreshListTest::FreshListTest()
{
    // Must come first, as the cursors below need existing tables.
    CreateOrAlterAllTables({.Folder = ListFolder()});
    TdmQV& dm = dmQV();
    // Short, so that a test of a locked list fails fast.
    dm.DBQV.Open({.Folder = ListFolder(), .BusyTimeoutMs = 50});
    for (Table* table : {&dm.tblMain, &dm.tblMain_LookUp, &dm.tblGroups, &dm.tblLinks, &dm.tblHistory, &dm.tblSendTasks,
                         &dm.tblStats, &dm.tblPending, &dm.tblErrors, &dm.tblRemoved, &dm.tblSendLog,
                         &dm.tblCustomFieldList, &dm.tblAssignedCustomFields, &dm.tblBlockedAddresses})
        table->Open();
    dm.DatabaseOpen = true;
}

FreshListTest::~FreshListTest()
{
    TdmQV& dm = dmQV();
    // Keep these tables the same as in the constructor; they close before their connection does.
    for (Table* table : {&dm.tblMain, &dm.tblMain_LookUp, &dm.tblGroups, &dm.tblLinks, &dm.tblHistory, &dm.tblSendTasks,
                         &dm.tblStats, &dm.tblPending, &dm.tblErrors, &dm.tblRemoved, &dm.tblSendLog,
                         &dm.tblCustomFieldList, &dm.tblAssignedCustomFields, &dm.tblBlockedAddresses})
        table->Close();
    dm.DBQV.Close();
}
