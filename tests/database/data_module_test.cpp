/*
 * Checks that a new list starts with its tables open and empty, and that the first member posted
 * gets the number 15001.
 */
#include "database/tables.h"
#include "tests/support/list_test.h"

using DataModuleTest = ListTest;

TEST_F(DataModuleTest, ANewListHasEveryTableOpenAndItsFirstIds)
{
    for (Table* table : Cursors()) {
        EXPECT_TRUE(table->Active()) << table->TableName();
        EXPECT_TRUE(table->IsEmpty()) << table->TableName();
    }
    dm.tblMain.Append();
    dm.tblMain.Set(Member::Email, "ann@example.org");
    dm.tblMain.Post();
    EXPECT_EQ(dm.tblMain.LastInsertId(), 15001);
    // The lookup table shows the new row without a call to refresh it.
    EXPECT_EQ(dm.tblMain_LookUp.RecordCount(), 1);
}
