/*
 * Gives the store tests a database member and two table layouts; a test opens the folder first and
 * then creates the tables it needs, since nothing is opened or created for it here.
 */
#pragma once

#include "store/database.h"
#include "tests/support/program_test.h"

/// A list folder "list" below the test's home, and small layouts in the shape of the real tables.
class StoreTest : public ProgramTest {
protected:
    Database database;

    Database& OpenFolder(DatabaseOptions options = {})
    {
        // A caller may set other options and leave the folder out: after a Close,
        // OpenFolder({.BusyTimeoutMs = 50}) opens the same list again.
        if (options.Folder.isEmpty())
            options.Folder = Path("list");
        database.Open(options);
        return database;
    }

    static TableDef MembersDef()
    {
        // The order of the fields is a contract: the typed columns of the table tests address them
        // by position, Email as 1. With LastAutoInc at 15000 the first row gets ID 15001, a number
        // that many tests spell out.
        return {.FileName = "qvn_main.dat",
                .Caption = "Members",
                .Fields = {{"Index", FieldType::AutoInc},
                           {"Email", FieldType::String, 80},
                           {"City", FieldType::String, 25},
                           {"RecordDate", FieldType::DateTime},
                           {"BounceCount", FieldType::Integer},
                           {"LastBounce", FieldType::Date},
                           {"Tagged", FieldType::Boolean},
                           {"Comments", FieldType::Memo}},
                .Indexes = {{"", {"Index"}, true},
                            {"ByEmail", {"Email"}, false, false, true},
                            {"ByBounceCount", {"BounceCount"}},
                            {"ByRecordDate", {"RecordDate"}, false, true}},
                .LastAutoInc = 15000,
                .UserVersion = 1300};
    }

    static TableDef LinksDef()
    {
        return {.FileName = "qvn_link.dat",
                .Caption = "Membership",
                .Fields = {{"Index", FieldType::AutoInc},
                           {"UserID", FieldType::Integer},
                           {"GroupID", FieldType::Integer},
                           {"SubscribeMessage", FieldType::Blob}},
                .Indexes = {{"", {"Index"}, true},
                            {"ByUserID", {"UserID"}},
                            {"ByUserIDGroupID", {"UserID", "GroupID"}, true}},
                .UserVersion = 1300};
    }
};
