/*
 * Builds the TableDef that creates a table from the constant field and index lists. A table number
 * is first looked up in kListTables, and the entry found is converted with its text copied into
 * QStrings.
 */
#include "database/table_definition.h"

#include "database/tables.h"
#include "foundation/errors.h"

TableDef MakeTableDef(const TableSpec& spec)
{
    TableDef table{.FileName = QString::fromLatin1(spec.FileName),
                   .Caption = QString::fromLatin1(spec.Caption),
                   .LastAutoInc = spec.LastAutoInc,
                   .UserVersion = kTableVersion};
    // The order must stay that of the list, because ColumnOf takes a column's position from the
    // same list.
    for (const FieldSpec& field : spec.Fields)
        table.Fields.append({.Name = QString::fromLatin1(field.Name),
                             .Type = field.Type,
                             .Size = field.Size,
                             .Required = field.Required,
                             .Label = QString::fromLatin1(field.Label)});
    // A field list such as "A;B" becomes two index fields; one without a semicolon becomes a
    // single field.
    for (const IndexSpec& index : spec.Indexes)
        table.Indexes.append({.Name = QString::fromLatin1(index.Name),
                              .Fields = QString::fromLatin1(index.Fields).split(u';'),
                              .Unique = index.Options.Unique,
                              .Descending = index.Options.Descending,
                              .CaseInsensitive = index.Options.CaseInsensitive});
    return table;
}

const TableSpec& TableSpecOf(TableNumber table)
{
    for (const TableSpec* spec : kListTables)
        if (spec->Number == table)
            return *spec;
    // The function returns a reference, so an unknown number has no empty result and raises an
    // error instead.
    throw EVtFunctionError(QString("No table has the number %1").arg(static_cast<int>(table)));
}

TableDef TableDefinition(TableNumber table)
{
    return MakeTableDef(TableSpecOf(table));
}
