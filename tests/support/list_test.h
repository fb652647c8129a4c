#pragma once

#include "database/data_module.h"
#include "database/schema_update.h"
#include "tests/support/program_test.h"
#include "tests/support/test_list_host.h"
#include "tests/support/test_member_host.h"
#include "tests/support/test_request_host.h"

/// A fresh program with a new, empty list open in the data module: the folder "list" below the test's home, with all
/// its tables created and every cursor of the data module open. The data module's host is a TestListHost, which
/// has seen nothing of the opening; the members and requests layers' hosts are TestMemberHost and TestRequestHost.
class ListTest : public ProgramTest {
protected:
    TdmQV& dm = dmQV();

    ListTest()
    {
        TestListHost& host = TestListHost::Use();
        TestMemberHost::Use();
        TestRequestHost::Use();
        CreateOrAlterAllTables({.Folder = ListFolder()});
        dm.DBQV.Open({.Folder = ListFolder()});
        for (Table* table : Cursors())
            table->Open();
        host.Notices.clear();
    }

    ~ListTest() override
    {
        for (Table* table : Cursors())
            table->Close();
        dm.DBQV.Close();
    }

    QString ListFolder() const { return Path("list/"); }

    QList<Table*> Cursors()
    {
        return {&dm.tblMain,
                &dm.tblMain_LookUp,
                &dm.tblGroups,
                &dm.tblLinks,
                &dm.tblHistory,
                &dm.tblSendTasks,
                &dm.tblSendTasks_Display,
                &dm.tblStats,
                &dm.tblPending,
                &dm.tblErrors,
                &dm.tblRemoved,
                &dm.tblSendLog,
                &dm.tblCustomFieldList,
                &dm.tblAssignedCustomFields,
                &dm.tblBlockedAddresses};
    }
};
