#pragma once

// Writes the dialect's syntax tree as the engine's SQL. Not for use outside the store.

#include "store/dialect.h"
#include "store/dialect_syntax.h"
#include "store/store_error.h"
#include "store/table_sql.h"

#include <QHash>

namespace dialect {

/// The longest statement that the engine takes (SQLite's limit, in bytes; a character is at least one). Some
/// translations write an operand twice (a comparison that also holds where the operand is empty), so a text of a few
/// hundred characters that nests them could otherwise grow without bound.
inline constexpr qsizetype kMaxSqlLength = 1000000;

/// A piece of SQL with the values of its "?" places, in order.
struct Fragment {
    QString Text;
    QList<Value> Values;

    Fragment() = default;
    Fragment(const QString& text) : Text(text) {}
    Fragment(const char* text) : Text(QString::fromUtf8(text)) {}

    Fragment& operator+=(const Fragment& other)
    {
        if (Text.size() + other.Text.size() > kMaxSqlLength)
            throw EDatabaseError(EngineError::SyntaxError,
                                 QString("The statement is longer than the database takes once it is translated "
                                         "(more than %1 characters)")
                                     .arg(kMaxSqlLength));
        Text += other.Text;
        Values += other.Values;
        return *this;
    }
    friend Fragment operator+(Fragment left, const Fragment& right) { return left += right; }
    static Fragment Bound(const Value& value)
    {
        Fragment fragment("?");
        fragment.Values.append(value);
        return fragment;
    }
};

/// A table that names may refer to, in one level of a statement.
struct ScopeTable {
    QString Name;  ///< As written.
    QString Alias;
    DialectTable Table;
    QString Qualifier() const { return Alias.isEmpty() ? Table.Sql : QuoteName(Alias); }
};

struct Scope {
    QList<ScopeTable> Tables;
    QList<std::pair<QString, ValueType>> Aliases;  ///< The result names of a select.
};

class Writer {
public:
    Writer(const QString& text, const DialectContext* context, bool filter);

    /// The engine's condition for a filter on one table.
    Fragment Filter(Expr& condition, const TableDef& table);
    TranslatedStatement Translate(const Statement& statement);
    /// A table of the folder or of memory, named as the text names it, in the engine's SQL.
    static QString TableSql(const QString& name) { return NewTableSql(name); }

private:
    const QString& m_text;
    const DialectContext* m_context;
    bool m_filter;
    QList<Scope> m_scopes;
    /// The tables that the script created (or dropped: nothing) before the statement at hand.
    QHash<QString, std::optional<DialectTable>> m_scriptTables;

    // Tables
    std::optional<DialectTable> LookUpTable(const QString& name) const;
    DialectTable FindTable(const TableRef& table) const;
    static QString TableKey(const QString& name);
    static QString NewTableSql(const QString& name);
    ScopeTable MakeScopeTable(const TableRef& table) const;

    // Names and types
    void Bind(Expr& expr);
    void BindColumn(Expr& expr);
    Value ParamValue(const Expr& expr) const;
    [[noreturn]] void UnknownField(const QString& name) const;
    QString SourceText(const Expr& expr) const;

    // Expressions
    Fragment Val(const Expr& expr);
    Fragment Operand(const Expr& expr);
    Fragment Pred(const Expr& expr, bool negated);
    Fragment Compare(QString op, const Expr* left, const Expr* right, bool negated);
    Fragment NullTest(const Expr& expr, bool isNull);
    Fragment Function(const Expr& expr);
    Fragment TextSearch(const Expr& expr);
    Fragment Case(const Expr& expr);
    /// A literal or parameter as the value that meets something of the given type.
    Value Adapt(const Expr& literal, ValueType type, bool written) const;
    /// A value written into a field: adapted, cut to the field's size, an empty text as NULL.
    Fragment Written(Expr& expr, const FieldDef& field);

    // Selects
    Fragment SelectSql(Select& select, const QList<FieldDef>* targets = nullptr);
    Fragment FromSql(const QList<TableRef>& from);
    Fragment ListSql(QList<ExprPtr>& list, bool positionsAllowed);

    // Statements
    TranslatedStatement UpdateOrDelete(const Statement& statement);
    TranslatedStatement Insert(const Statement& statement);
    TranslatedStatement CreateTable(const Statement& statement);
    TranslatedStatement DropTable(const Statement& statement);
    TranslatedStatement CreateOrDropIndex(const Statement& statement);

    friend struct ScopeGuard;
};

/// Makes a level of names for the length of a select or a statement.
struct ScopeGuard {
    ScopeGuard(Writer& writer, Scope scope) : m_writer(writer) { m_writer.m_scopes.append(std::move(scope)); }
    ~ScopeGuard() { m_writer.m_scopes.removeLast(); }
    Q_DISABLE_COPY_MOVE(ScopeGuard)

private:
    Writer& m_writer;
};

/// Whether an expression is a value given in the text itself (a literal, a parameter, the current date).
bool IsConstant(const Expr& expr);
/// Whether an expression is a condition (true or false) rather than a value.
bool IsCondition(const Expr& expr);

}  // namespace dialect
