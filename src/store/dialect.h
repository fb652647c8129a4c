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
// The dialect's rules that differ from the engine's: text compares without regard to case; NULL and the empty text
// are one, and a NULL is below every value where a field meets a literal; a Boolean literal -1 is true; dates are
// written 'yyyy-mm-dd' or 'yyyy-mm-dd hh:nn:ss AM'; in filters, = 'text*' matches a prefix.

/// What the translator knows of the tables that a text may name.
struct DialectContext {
    /// The layout of a table named in the text (a quoted path, a bare name or "\Memory\Name"), or nothing.
    std::function<std::optional<TableDef>(const QString& name)> FindTable;
    /// The name inside the database of a table named in the text.
    std::function<QString(const QString& name)> ResolveTable;
};

/// A translated text: the engine's statements, and the values to bind to each.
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
    QString TargetTable;  ///< The table that an UPDATE or DELETE changes, for running it in ranges.
    QString Where;        ///< That statement's condition alone, in the engine's SQL.
};

/// A filter on one table: the engine's condition for a WHERE clause.
TranslatedStatement TranslateFilter(const QString& filter, const TableDef& table);
/// A script of one or more statements separated by ";".
QList<TranslatedStatement> TranslateScript(const QString& script, const DialectContext& context);
