#pragma once

#include "store/schema.h"
#include "store/value.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Database;

// The dialect of the filters and statements that users type, translated into the engine's own SQL. There is one
// reader for both. A text that it cannot read raises EDatabaseError (SyntaxError, UnknownField or UnknownTable)
// with a message that names the place, and nothing is run.
//
// The dialect's rules that differ from the engine's: text compares without regard to case, folded as
// store/case_folding.h tells, in comparisons, IN, BETWEEN, CASE, LIKE and TextSearch, and in OCCURS when the text
// searched is wrapped in UPPER or LOWER; NULL and the empty text are one, and a NULL is below every value where a
// field meets a literal; a Boolean literal -1 is true; dates are written 'yyyy-mm-dd' or 'yyyy-mm-dd hh:nn:ss AM'; in
// filters, = 'text*' matches a prefix.
//
// Literals never reach the SQL text: each becomes a "?" with its value in TranslatedStatement::Values, in order.

/// A table as a translated statement names it.
struct DialectTable {
    /// The table in the engine's SQL, quoted: "qvn_main", mem."GroupHistory" or "task"."qvn_send_task".
    QString Sql;
    TableDef Layout;
};

/// What the translator knows of the tables that a text may name.
struct DialectContext {
    /// The table named in the text (a quoted path, a bare name or "\Memory\Name"), or nothing when there is none.
    std::function<std::optional<DialectTable>(const QString& name)> FindTable;
    /// Values for the places "?" and ":Name" of the text, in order through the whole script.
    QList<Value> Params;
};

/// A translated text: the engine's statement and the values to bind to it.
struct TranslatedStatement {
    QString Sql;
    QList<Value> Values;
    enum class Kind {
        Select,
        Update,
        Delete,
        Insert,
        CreateTable,
        DropTable,
        CreateIndex,
        DropIndex,
        Other
    } Kind = Kind::Other;

    /// The table that the statement changes or creates, as the text names it (a path, a name or "\Memory\X"): the
    /// form that Database's table functions take.
    QString TableName;
    /// That table in the engine's SQL, for an UPDATE, DELETE or INSERT.
    QString TargetTable;

    // An UPDATE or DELETE on one table, for running it in ranges of rows.
    QString Where;             ///< The statement's condition alone, in the engine's SQL; empty for every row.
    QList<Value> WhereValues;  ///< The values of Where.
    QString TargetAlias;       ///< The name that Where gives the target table: "M2", or TargetTable.
    /// The statement limited to the rows whose rowid lies between two more values, bound after Values.
    QString RangeSql;

    // CREATE TABLE and CREATE INDEX.
    std::optional<TableDef> Layout;  ///< The new table, or the indexed table's layout with the new index added.
    IndexDef Index;                  ///< The index of CREATE INDEX or DROP INDEX.
    bool IfExists = false;           ///< DROP ... IF EXISTS, or CREATE ... IF NOT EXISTS.
};

/// A filter on one table: the engine's condition for a WHERE clause, unqualified. An empty text gives an empty
/// condition. The context is needed only for sub-selects on other tables.
TranslatedStatement TranslateFilter(const QString& filter, const TableDef& table,
                                    const DialectContext* context = nullptr);
/// A script of one or more statements separated by ";". A table that the script creates is known to the statements
/// after it.
QList<TranslatedStatement> TranslateScript(const QString& script, const DialectContext& context);

/// The tables of an open database as a translation sees them: a path in its folder, a table's name or "\Memory\X".
DialectContext DatabaseDialectContext(const Database& database, QList<Value> params = {});
