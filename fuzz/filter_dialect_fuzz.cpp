// A filter or a statement as a user types it, translated for the members table: every text is either translated
// or refused with the dialect's error.
#include "database/tables.h"
#include "fuzz/fuzz_program.h"
#include "store/dialect.h"
#include "store/store_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    const QString text = FuzzText(data, size);
    const TableDef members = TableDefinition(TableNumber::Members);
    DialectContext context;
    context.FindTable = [&](const QString& name) -> std::optional<DialectTable> {
        if (name.compare(u"qvn_main", Qt::CaseInsensitive) == 0 || name.endsWith(u"qvn_main.dat", Qt::CaseInsensitive))
            return DialectTable{.Sql = "\"qvn_main\"", .Layout = members};
        return std::nullopt;
    };
    context.Params = {Value(QString("x")), Value(1)};
    try {
        TranslateFilter(text, members, &context);
    } catch (const EDatabaseError&) {
    }
    try {
        TranslateScript(text, context);
    } catch (const EDatabaseError&) {
    }
    return 0;
}
