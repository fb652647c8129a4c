// The blocked-contacts file of the contact synchronisation: its lines, and its addresses as the run matches them.
#include "exchange/contact_sync.h"
#include "fuzz/fuzz_program.h"
#include "store/database.h"
#include "store/table_sql.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    const QStringList addresses = BlockedContactAddresses(BlockedContactLines(FuzzText(data, size)));
    Database database;
    database.OpenInMemory();
    database.CreateTable({.FileName = "\\Memory\\Blocked",
                          .Fields = {{"Index", FieldType::AutoInc}, {"Email", FieldType::String, 255}},
                          .Indexes = {{"", {"Index"}, true}, {"ByEmail", {"Email"}, false, false, true}}});
    const QString table = QuotedTable(database.ResolveTableName("\\Memory\\Blocked"));
    for (const QString& address : addresses)
        database.Execute("INSERT INTO " + table + " (\"Email\") VALUES (?)", {address});
    // Every address must stay a value: the table holds exactly as many rows as the file gave.
    if (database.QueryValue("SELECT COUNT(*) FROM " + table).AsInteger() != addresses.size())
        __builtin_trap();
    return 0;
}
