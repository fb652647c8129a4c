/*
 * Gives a translation its look-up of table names in an open database. The look-up keeps a
 * reference to that database, so the context must not outlive it.
 */
#include "store/database.h"
#include "store/dialect.h"
#include "store/table_sql.h"

DialectContext DatabaseDialectContext(const Database& database, QList<Value> params)
{
    DialectContext context;
    context.Params = std::move(params);
    context.FindTable = [&database](const QString& name) -> std::optional<DialectTable> {
        const QString resolved = database.ResolveTableName(name);
        if (resolved.isEmpty() || !database.TableExists(resolved))
            return std::nullopt;
        return DialectTable{QuotedTable(resolved), database.TableLayout(resolved)};
    };
    return context;
}
