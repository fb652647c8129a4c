/*
 * Turns each parsed statement, or a lone filter condition, into a TranslatedStatement: the
 * engine's SQL, the values to bind to it and details of the target table. Translate sends a
 * statement to the method for its kind, and the SQL is built from Fragments, which carry a text
 * and its bound values together. The Writer's m_scriptTables holds the tables as the script has
 * changed them so far, since no statement has run yet when the next is translated. The statements
 * of a script must therefore pass through one Writer, in order.
 */
#include "store/dialect_writer.h"
#include "store/store_error.h"
#include "store/table_sql.h"

namespace dialect {

namespace {

/// Splits mem."X" into mem. and X, and "qvn_main" into nothing and qvn_main: an index names its schema before its
/// own name, and its table without one.
std::pair<QString, QString> SplitTableSql(const QString& sql)
{
    // Reads one name from i and leaves i just after it: past the closing quote of a quoted name,
    // or on the dot that ends a plain one.
    const auto readName = [&sql](qsizetype& i) {
        QString name;
        if (i < sql.size() && sql[i] == '"') {
            for (++i; i < sql.size(); ++i) {
                // A doubled quote inside the quotes stands for one, so both are passed over and
                // one is kept: "a""b" reads as a"b.
                if (sql[i] == '"' && i + 1 < sql.size() && sql[i + 1] == '"') {
                    name += '"';
                    ++i;
                } else if (sql[i] == '"') {
                    ++i;
                    break;
                } else {
                    name += sql[i];
                }
            }
        } else {
            while (i < sql.size() && sql[i] != '.')
                name += sql[i++];
        }
        return name;
    };
    qsizetype i = 0;
    const QString first = readName(i);
    // A dot after the first name shows that it was the schema. For mem."X" the dot is at 3, so
    // left(4) keeps "mem." with its dot, ready to be put before another name.
    if (i < sql.size() && sql[i] == '.') {
        const QString schema = sql.left(i + 1);
        ++i;
        return {schema, readName(i)};
    }
    return {QString(), first};
}

}  // namespace

TranslatedStatement Writer::Translate(const Statement& statement)
{
    switch (statement.Kind) {
    case Statement::Kind::Select: {
        TranslatedStatement result;
        result.Kind = TranslatedStatement::Kind::Select;
        // A SELECT statement must have its Query set, as it is dereferenced without a test.
        const Fragment sql = SelectSql(*statement.Query);
        result.Sql = sql.Text;
        result.Values = sql.Values;
        return result;
    }
    case Statement::Kind::Update:
    case Statement::Kind::Delete: return UpdateOrDelete(statement);
    case Statement::Kind::Insert: return Insert(statement);
    case Statement::Kind::CreateTable: return CreateTable(statement);
    case Statement::Kind::DropTable: return DropTable(statement);
    case Statement::Kind::CreateIndex:
    case Statement::Kind::DropIndex: return CreateOrDropIndex(statement);
    }
    return {};
}

// Writes SET and WHERE as separate fragments first, then joins them twice: into the whole
// statement and into one limited to a span of rowids.
TranslatedStatement Writer::UpdateOrDelete(const Statement& statement)
{
    const bool update = statement.Kind == Statement::Kind::Update;
    TranslatedStatement result;
    result.Kind = update ? TranslatedStatement::Kind::Update : TranslatedStatement::Kind::Delete;
    result.TableName = statement.Target.Name;
    const ScopeTable target = MakeScopeTable(statement.Target);
    result.TargetTable = target.Table.Sql;
    result.TargetAlias = target.Qualifier();

    Fragment set;
    Fragment where;
    {
        // Column names in SET and in a plain WHERE are looked up in the target alone, so its scope
        // lasts just for this block.
        ScopeGuard guard(*this, Scope{.Tables = {target}, .Aliases = {}});
        for (qsizetype i = 0; i < statement.Set.size(); ++i) {
            const Assignment& assignment = statement.Set[i];
            const QString written =
                assignment.Qualifier.isEmpty() ? assignment.Name : assignment.Qualifier + "." + assignment.Name;
            if (!assignment.Qualifier.isEmpty()) {
                // Once the target has an alias, only the alias may qualify a field: in UPDATE t
                // M2, M2.Price is accepted and t.Price is an unknown field.
                const bool named = target.Alias.isEmpty()
                                       ? TableKey(assignment.Qualifier) == TableKey(target.Name)
                                       : target.Alias.compare(assignment.Qualifier, Qt::CaseInsensitive) == 0;
                if (!named)
                    UnknownField(written);
            }
            const int index = target.Table.Layout.FieldIndex(assignment.Name);
            if (index < 0)
                UnknownField(written);
            const FieldDef& field = target.Table.Layout.Fields[index];
            if (i > 0)
                set += ", ";
            // The column takes the layout's spelling and loses its qualifier, because the left
            // side of an assignment in SET is a bare column name.
            set += QuoteName(field.Name) + " = " + Written(*assignment.Expression, field);
        }

        if (!statement.From.isEmpty()) {
            // UPDATE t M2 SET ... FROM t M2 JOIN ...: the rows of the target that the join finds. The target is
            // named again in the FROM, or joined to it as its first table.
            QList<TableRef> from = statement.From;
            // Finds which entry of the FROM is the target itself. Tables are compared by their
            // resolved SQL and aliases only if both have one: for UPDATE t M2 with FROM t M1 JOIN
            // t M2, M1 is passed over and again becomes 1.
            qsizetype again = -1;
            for (qsizetype i = 0; i < from.size() && again < 0; ++i)
                if (FindTable(from[i]).Sql == target.Table.Sql &&
                    (from[i].Alias.isEmpty() || target.Alias.isEmpty() ||
                     from[i].Alias.compare(target.Alias, Qt::CaseInsensitive) == 0))
                    again = i;
            if (again < 0) {
                // The target is not in the FROM, so it goes in as the first table; without it
                // there, the select below would have no target rowid to give.
                from.prepend(statement.Target);
                again = 0;
            } else if (from[again].Alias.isEmpty()) {
                // The entry takes over the target's alias, so that a WHERE written with that alias
                // still finds it inside the subselect.
                from[again].Alias = target.Alias;
            }
            Scope inner;
            for (const TableRef& table : from)
                inner.Tables.append(MakeScopeTable(table));
            // From here the innermost scope is that of the FROM, and m_scopes.last() below refers
            // to it. The SET expressions are already written by now, so they do not have the
            // joined tables in scope.
            ScopeGuard innerGuard(*this, inner);
            // The joined rows are reduced to rowids of the target and tested with IN, so a target
            // row that the join finds three times is still changed once.
            Fragment select = "SELECT " + m_scopes.last().Tables[again].Qualifier() + ".rowid FROM " + FromSql(from);
            if (statement.Where) {
                // Bind comes before Pred because it fills in the columns' SQL names and types,
                // which the written condition depends on.
                Bind(*statement.Where);
                select += " WHERE " + Pred(*statement.Where, false);
            }
            where = target.Qualifier() + ".rowid IN (" + select + ")";
        } else if (statement.Where) {
            Bind(*statement.Where);
            where = Pred(*statement.Where, false);
        }
    }

    const QString head = (update ? "UPDATE " : "DELETE FROM ") + target.Table.Sql +
                         (target.Alias.isEmpty() ? QString() : " AS " + QuoteName(target.Alias));
    // The SET part is appended before the WHERE part, which keeps the bound values in the order of
    // their placeholders.
    Fragment sql = head;
    if (update)
        sql += " SET " + set;
    // These two placeholders have no entry in Values: whoever runs RangeSql must bind the first
    // and last rowid after the values listed there.
    const QString range = target.Qualifier() + ".rowid BETWEEN ? AND ?";
    // The condition needs its brackets because AND binds tighter than OR: a OR b must become (a OR
    // b) AND the range. This is built while sql still has no WHERE, so the order of these two
    // steps matters.
    Fragment ranged = sql + " WHERE " + (where.Text.isEmpty() ? Fragment(range) : "(" + where + ") AND " + range);
    if (!where.Text.isEmpty())
        sql += " WHERE " + where;
    result.Sql = sql.Text;
    result.Values = sql.Values;
    result.Where = where.Text;
    result.WhereValues = where.Values;
    result.RangeSql = ranged.Text;
    return result;
}

// Settles the list of target fields first, then matches each row or select against it by position.
TranslatedStatement Writer::Insert(const Statement& statement)
{
    TranslatedStatement result;
    result.Kind = TranslatedStatement::Kind::Insert;
    result.TableName = statement.Target.Name;
    const DialectTable target = FindTable(statement.Target);
    result.TargetTable = target.Sql;

    QList<FieldDef> fields;
    if (statement.Columns.isEmpty()) {
        // Without a column list a row must give a value for each field of the table, in layout
        // order.
        fields = target.Layout.Fields;
    } else {
        for (const QString& name : statement.Columns) {
            const int index = target.Layout.FieldIndex(name);
            if (index < 0)
                UnknownField(name);
            fields.append(target.Layout.Fields[index]);
        }
    }
    QStringList names;
    for (const FieldDef& field : fields)
        names.append(QuoteName(field.Name));
    Fragment sql = "INSERT INTO " + target.Sql + " (" + names.join(", ") + ")";

    if (statement.Query) {
        bool withStar = false;
        // Each part of a UNION must give as many values as there are fields. The width of a star
        // is not worked out here, so from the first part that has one the count is no longer
        // checked.
        for (const Select* part = statement.Query.get(); part; part = part->Union.get()) {
            for (const SelectItem& item : part->Items)
                withStar = withStar || !item.Expression;
            if (!withStar && part->Items.size() != fields.size())
                ThrowSyntaxError(
                    m_text, statement.Position,
                    QString("the SELECT gives %1 values for %2 fields").arg(part->Items.size()).arg(fields.size()));
        }
        // With a star the select's items no longer line up one to one with the fields, so the list
        // is not passed on.
        sql += " " + SelectSql(*statement.Query, withStar ? nullptr : &fields);
    } else {
        // The scope has no tables, as a row of VALUES has no columns to refer to.
        ScopeGuard guard(*this, Scope{});
        QList<Fragment> rows;
        for (const QList<ExprPtr>& row : statement.Rows) {
            // The error points at the row's first value, or at the statement if the row is empty
            // and has no value to point at.
            if (row.size() != fields.size())
                ThrowSyntaxError(m_text, row.isEmpty() ? statement.Position : row[0]->Begin,
                                 QString("expected %1 values, found %2").arg(fields.size()).arg(row.size()));
            Fragment values = "(";
            for (qsizetype i = 0; i < row.size(); ++i) {
                if (i > 0)
                    values += ", ";
                values += Written(*row[i], fields[i]);
            }
            rows.append(values + ")");
        }
        Fragment all;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (i > 0)
                all += ", ";
            all += rows[i];
        }
        sql += " VALUES " + all;
    }
    result.Sql = sql.Text;
    result.Values = sql.Values;
    return result;
}

TranslatedStatement Writer::CreateTable(const Statement& statement)
{
    TranslatedStatement result;
    result.Kind = TranslatedStatement::Kind::CreateTable;
    result.TableName = statement.Target.Name;
    result.IfExists = statement.IfExists;

    TableDef layout;
    layout.FileName = statement.Target.Name;
    for (const ColumnDef& column : statement.Fields) {
        // The test runs before the field is appended, so that a field cannot clash with itself.
        if (layout.FieldIndex(column.Field.Name) >= 0)
            ThrowSyntaxError(m_text, column.Position,
                             QString("the field \"%1\" is named twice").arg(column.Field.Name));
        layout.Fields.append(column.Field);
    }
    if (!statement.PrimaryKey.isEmpty()) {
        IndexDef primary{.Name = {}, .Fields = {}, .Unique = true};
        for (const QString& name : statement.PrimaryKey) {
            const int index = layout.FieldIndex(name);
            if (index < 0)
                UnknownField(name);
            primary.Fields.append(layout.Fields[index].Name);
        }
        // The primary index is the one on the ID; a key on other fields is a unique index of its own.
        const bool onId = primary.Fields.size() == 1 &&
                          layout.Fields[layout.FieldIndex(primary.Fields[0])].Type == FieldType::AutoInc;
        // A key on a single AutoInc field keeps the empty name that marks the primary index; a key
        // on two fields, or on one text field, is named PrimaryKey.
        if (!onId)
            primary.Name = "PrimaryKey";
        layout.Indexes.append(primary);
    }

    const std::optional<DialectTable> existing = LookUpTable(statement.Target.Name);
    const QString tableSql = existing ? existing->Sql : NewTableSql(statement.Target.Name);
    const QString created = CreateTableSql(layout, ::TableRef{"main", "t"});
    result.TargetTable = tableSql;
    result.Sql = QString("CREATE TABLE ") + (statement.IfExists ? "IF NOT EXISTS " : "") + tableSql +
                 created.mid(created.indexOf(" ("));
    result.Layout = layout;
    // IF NOT EXISTS leaves an existing table as it is, so its known layout must stay too.
    // Otherwise later statements are to see the new one.
    if (!(existing && statement.IfExists))
        m_scriptTables.insert(TableKey(statement.Target.Name), DialectTable{tableSql, layout});
    return result;
}

TranslatedStatement Writer::DropTable(const Statement& statement)
{
    TranslatedStatement result;
    result.Kind = TranslatedStatement::Kind::DropTable;
    result.TableName = statement.Target.Name;
    result.IfExists = statement.IfExists;
    const std::optional<DialectTable> existing = LookUpTable(statement.Target.Name);
    // FindTable is called for the error it raises on an unknown table; its result is not used.
    if (!existing && !statement.IfExists)
        FindTable(statement.Target);
    result.TargetTable = existing ? existing->Sql : NewTableSql(statement.Target.Name);
    result.Sql = QString("DROP TABLE ") + (statement.IfExists ? "IF EXISTS " : "") + result.TargetTable;
    // An entry without a table records the drop for the rest of the script. Removing the key
    // instead would lose that, as the database still has the table at this point.
    m_scriptTables.insert(TableKey(statement.Target.Name), std::nullopt);
    return result;
}

TranslatedStatement Writer::CreateOrDropIndex(const Statement& statement)
{
    const bool create = statement.Kind == Statement::Kind::CreateIndex;
    TranslatedStatement result;
    result.Kind = create ? TranslatedStatement::Kind::CreateIndex : TranslatedStatement::Kind::DropIndex;
    result.TableName = statement.Target.Name;
    result.IfExists = statement.IfExists;
    // This is a copy: the index changes below reach later statements only through the insert at
    // the end.
    DialectTable table = FindTable(statement.Target);
    result.TargetTable = table.Sql;
    const auto [schema, tableName] = SplitTableSql(table.Sql);
    IndexDef index = statement.Index;
    // The index goes into the schema of its table, and its SQL name is made from the table's name
    // and its own.
    const QString indexSql = schema + QuoteName(IndexSqlName(tableName, index.Name));
    const auto same = [&index](const IndexDef& other) {
        return other.Name.compare(index.Name, Qt::CaseInsensitive) == 0;
    };

    if (create) {
        for (QString& name : index.Fields) {
            const int position = table.Layout.FieldIndex(name);
            if (position < 0)
                UnknownField(name);
            name = table.Layout.Fields[position].Name;
        }
        // The schema is wanted without its dot, so "mem." becomes "mem"; a table without a schema
        // is taken to be in main.
        QString sql = QualifiedCreateIndexSql(CreateIndexSql(table.Layout, tableName, index),
                                              schema.isEmpty() ? QString("main") : schema.chopped(1));
        // The words go straight after the first "INDEX ", which is 6 characters long: CREATE INDEX
        // x becomes CREATE INDEX IF NOT EXISTS x.
        if (statement.IfExists)
            sql.insert(sql.indexOf("INDEX ") + 6, "IF NOT EXISTS ");
        result.Sql = sql;
        table.Layout.Indexes.removeIf(same);
        table.Layout.Indexes.append(index);
    } else {
        const auto found = std::find_if(table.Layout.Indexes.cbegin(), table.Layout.Indexes.cend(), same);
        if (found == table.Layout.Indexes.cend() && !statement.IfExists)
            throw EDatabaseError(EngineError::UnknownField, QString("Index '%1' not found").arg(index.Name));
        // The statement gives little more than a name, so the full definition is copied for the
        // caller. This must happen before removeIf, which invalidates found.
        if (found != table.Layout.Indexes.cend())
            index = *found;
        result.Sql = QString("DROP INDEX ") + (statement.IfExists ? "IF EXISTS " : "") + indexSql;
        table.Layout.Indexes.removeIf(same);
    }
    result.Index = index;
    result.Layout = table.Layout;
    m_scriptTables.insert(TableKey(statement.Target.Name), table);
    return result;
}

}  // namespace dialect

// Gives a bare condition, not a whole statement: Sql and Where hold the same text, and Values and
// WhereValues the same values.
TranslatedStatement TranslateFilter(const QString& filter, const TableDef& table, const DialectContext* context)
{
    TranslatedStatement result;
    result.TableName = table.FileName;
    result.TargetTable = dialect::Writer::TableSql(table.FileName);
    // A blank filter leaves Where empty, which means no condition, and is never parsed.
    if (filter.trimmed().isEmpty())
        return result;
    const dialect::ExprPtr condition = dialect::ParseCondition(filter);
    dialect::Writer writer(filter, context, true);
    const dialect::Fragment sql = writer.Filter(*condition, table);
    result.Sql = result.Where = sql.Text;
    result.Values = result.WhereValues = sql.Values;
    return result;
}

QList<TranslatedStatement> TranslateScript(const QString& script, const DialectContext& context)
{
    // Everything is read before anything is translated, and everything translated before anything runs.
    const QList<dialect::Statement> statements = dialect::ParseScript(script);
    // One writer serves the whole script, so an INSERT can name a table that an earlier CREATE
    // TABLE in it defines.
    dialect::Writer writer(script, &context, false);
    QList<TranslatedStatement> result;
    for (const dialect::Statement& statement : statements)
        result.append(writer.Translate(statement));
    return result;
}
