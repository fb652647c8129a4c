#include "foundation/format.h"
#include "store/database_private.h"

// Bringing a table to a new layout while keeping every row.

namespace {

const FieldDef* FindField(const TableDef& table, const QString& name)
{
    const int ordinal = table.FieldIndex(name);
    return ordinal >= 0 ? &table.Fields[ordinal] : nullptr;
}

/// The old column's value as the new field keeps it.
QString Converted(const FieldDef& from, const FieldDef& to)
{
    const QString column = QuoteName(from.Name);
    if (from.Type == to.Type && (to.Type != FieldType::String || (from.Size != 0 && from.Size <= to.Size)))
        return column;
    switch (to.Type) {
    case FieldType::AutoInc:
    case FieldType::SmallInt:
    case FieldType::Word:
    case FieldType::Integer: return Format("CAST(%s AS INTEGER)", column);
    case FieldType::Boolean:
        return Format("CASE WHEN %0:s IS NULL THEN NULL WHEN upper(%0:s) IN ('TRUE', 'YES', '-1') THEN 1 "
                      "WHEN CAST(%0:s AS REAL)<>0 THEN 1 ELSE 0 END",
                      column);
    case FieldType::Float: return Format("CAST(%s AS REAL)", column);
    case FieldType::String:
        return to.Size > 0 ? Format("NULLIF(substr(CAST(%s AS TEXT), 1, %d), '')", column, to.Size)
                           : Format("NULLIF(CAST(%s AS TEXT), '')", column);
    case FieldType::Memo: return Format("NULLIF(CAST(%s AS TEXT), '')", column);
    case FieldType::Date:
        return from.Type == FieldType::DateTime ? Format("substr(%s, 1, 10)", column)
                                                : Format("NULLIF(CAST(%s AS TEXT), '')", column);
    case FieldType::DateTime:
        return from.Type == FieldType::Date
                   ? Format("CASE WHEN length(%0:s)=10 THEN %0:s || ' 00:00:00.000' ELSE %0:s END", column)
                   : Format("NULLIF(CAST(%s AS TEXT), '')", column);
    case FieldType::Blob: return Format("CAST(%s AS BLOB)", column);
    }
    return column;
}

/// True when the stored columns already are what the new layout declares, perhaps with new ones at the end.
bool OnlyAppends(const TableDef& old, const TableDef& wanted)
{
    if (wanted.Fields.size() < old.Fields.size())
        return false;
    for (qsizetype i = 0; i < old.Fields.size(); ++i)
        if (old.Fields[i].Name.compare(wanted.Fields[i].Name, Qt::CaseInsensitive) != 0 ||
            ColumnSql(old.Fields[i]) != ColumnSql({.Name = old.Fields[i].Name, .Type = wanted.Fields[i].Type}))
            return false;
    // A new key column cannot be added to rows that are there.
    for (qsizetype i = old.Fields.size(); i < wanted.Fields.size(); ++i)
        if (wanted.Fields[i].Type == FieldType::AutoInc)
            return false;
    return true;
}

}  // namespace

void Database::AlterTable(const TableDef& table)
{
    const TableRef ref = d->Existing(*this, table.FileName);
    const TableDef old = TableLayout(ref.Resolved());
    const QString quoted = QuotedTable(ref.Resolved());

    Data::WriteScope transaction(*d, ref.Schema == "main");
    if (OnlyAppends(old, table)) {
        for (qsizetype i = old.Fields.size(); i < table.Fields.size(); ++i)
            d->Exec(Format("ALTER TABLE %s ADD COLUMN %s", quoted, ColumnSql(table.Fields[i])));
        // A string that became shorter keeps the first characters that fit.
        for (qsizetype i = 0; i < old.Fields.size(); ++i) {
            const FieldDef& wanted = table.Fields[i];
            const FieldDef& was = old.Fields[i];
            if (wanted.Type == FieldType::String && wanted.Size > 0 &&
                (was.Type != FieldType::String || was.Size == 0 || was.Size > wanted.Size))
                d->Exec(Format("UPDATE %0:s SET %1:s=substr(%1:s, 1, %2:d) WHERE length(%1:s)>%2:d", quoted,
                               QuoteName(was.Name), wanted.Size));
        }
    } else {
        // The table is built anew under a passing name, the rows are copied across with their IDs, and the new
        // table takes the old one's name and its place in the sequence of IDs.
        const qint64 sequence = d->Sequence(ref);
        const TableRef building{ref.Schema, ref.Name + "_altering"};
        d->Exec(Format("DROP TABLE IF EXISTS %s", QuotedTable(building.Resolved())));
        d->Exec(CreateTableSql(table, building));
        QStringList targets;
        QStringList sources;
        for (const FieldDef& field : table.Fields) {
            const FieldDef* was = FindField(old, field.Name);
            if (was == nullptr)
                continue;
            targets << QuoteName(field.Name);
            sources << Converted(*was, field);
        }
        if (!targets.isEmpty())
            d->Exec(Format("INSERT INTO %s (%s) SELECT %s FROM %s", QuotedTable(building.Resolved()),
                           targets.join(", "), sources.join(", "), quoted));
        d->Exec(Format("DROP TABLE %s", quoted));
        d->Exec(Format("ALTER TABLE %s RENAME TO %s", QuotedTable(building.Resolved()), QuoteName(ref.Name)));
        if (table.FieldIndex("Index") >= 0)
            d->SetSequence(ref, std::max(sequence, old.LastAutoInc));
    }

    // Indexes that are already as wanted stay, so that altering a table of this layout again costs nothing.
    QHash<QString, QString> present;
    {
        Statement statement(*this, Format("SELECT name, sql FROM %s.sqlite_master WHERE type='index' AND tbl_name=? "
                                          "AND sql IS NOT NULL",
                                          ref.Schema));
        statement.Bind({ref.Name});
        while (statement.Step())
            present.insert(statement.Column(0).AsString().toLower(), statement.Column(1).AsString());
    }
    QStringList wantedNames;
    for (const IndexDef& index : table.Indexes) {
        if (index.Name.isEmpty())
            continue;
        const QString sql = CreateIndexSql(table, ref.Name, index);
        const QString name = IndexSqlName(ref.Name, index.Name).toLower();
        wantedNames << name;
        if (present.value(name) == sql)
            continue;
        if (present.contains(name))
            d->Exec(Format("DROP INDEX %s.%s", ref.Schema, QuoteName(name)));
        d->Exec(QualifiedCreateIndexSql(sql, ref.Schema));
    }
    for (auto it = present.cbegin(); it != present.cend(); ++it)
        if (!wantedNames.contains(it.key()))
            d->Exec(Format("DROP INDEX %s.%s", ref.Schema, QuoteName(it.key())));

    d->WriteMeta(ref, table.UserVersion, LayoutToJson(d->Stored(table, ref)));
    transaction.Commit();
}
