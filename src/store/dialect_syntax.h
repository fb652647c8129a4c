#pragma once

// The dialect's tokens and syntax tree, shared by its reader and its writer. Not for use outside the store.

#include "store/schema.h"
#include "store/value.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace dialect {

enum class TokenKind { End, Word, QuotedName, String, Integer, Float, Parameter, Symbol };

struct Token {
    TokenKind Kind = TokenKind::End;
    QString Text;  ///< A word as written, a name or string without its quotes, a number, a symbol.
    int Position = 0;
    int Length = 0;

    bool IsWord(const char* word) const
    {
        return Kind == TokenKind::Word && Text.compare(word, Qt::CaseInsensitive) == 0;
    }
    bool IsSymbol(const char* symbol) const { return Kind == TokenKind::Symbol && Text == symbol; }
};

/// Splits a text into tokens, the last being End. Raises SyntaxError for a string or name left open.
QList<Token> Tokenize(const QString& text);

/// Raises EDatabaseError SyntaxError naming the line and column of a position in the text.
[[noreturn]] void ThrowSyntaxError(const QString& text, int position, const QString& what);

/// The kind of value an expression gives, as far as the translator can tell.
enum class ValueType { Unknown, Text, Integer, Float, Boolean, Date, DateTime, Blob };

ValueType ValueTypeOf(FieldType type);

struct Select;

enum class ExprKind {
    Literal,     ///< Value; Op "TRUE"/"FALSE" for the Boolean words.
    Param,       ///< Number: its place among the script's parameters.
    Column,      ///< Qualifier (maybe empty) and Name.
    Star,        ///< "*" in COUNT(*).
    Negate,      ///< Args[0].
    Arithmetic,  ///< Op "+", "-", "*", "/", "||".
    Compare,     ///< Op "=", "<>", "<", "<=", ">", ">=".
    And,
    Or,
    Not,
    IsNull,     ///< Negated for IS NOT NULL.
    In,         ///< Args[0] IN (Args[1..]) or IN (Sub).
    Between,    ///< Args[0] BETWEEN Args[1] AND Args[2].
    Like,       ///< Args[0] LIKE Args[1] [ESCAPE Args[2]].
    Exists,     ///< Sub.
    SubSelect,  ///< A select giving one value.
    Function,   ///< Op, the function's name in capitals; Args.
    Aggregate,  ///< Op COUNT, SUM, MIN, MAX or AVG; Args[0] (Star for COUNT(*)); Distinct.
    Case        ///< Args: [subject], then WHEN/THEN pairs, then [ELSE]; HasSubject, HasElse.
};

struct Expr;
using ExprPtr = std::shared_ptr<Expr>;

struct Expr {
    ExprKind Kind = ExprKind::Literal;
    QString Op;
    Value Literal;
    bool TextLiteral = false;  ///< A literal written in single quotes.
    int Number = 0;
    QString Qualifier;
    QString Name;
    QList<ExprPtr> Args;
    std::shared_ptr<Select> Sub;
    bool Negated = false;
    bool Distinct = false;
    bool HasSubject = false;
    bool HasElse = false;
    int Begin = 0;  ///< Where the expression starts and ends in the text, for messages and result names.
    int End = 0;
    int Depth = 1;  ///< Of the tree below, this expression included.

    // Filled in when the expression is bound to its tables.
    QString Sql;                    ///< A column as the engine names it.
    std::optional<FieldDef> Field;  ///< A column's field.
    ValueType Type = ValueType::Unknown;
    bool Nocase = false;  ///< A column whose collation already ignores case.
};

struct TableRef {
    QString Name;  ///< As written.
    int Position = 0;
    QString Alias;
    QString Join;  ///< Empty for the first table or after ","; else "JOIN", "LEFT OUTER JOIN" and so on.
    ExprPtr On;
};

struct SelectItem {
    ExprPtr Expression;  ///< Null for "*" or "Q.*".
    QString StarQualifier;
    QString Alias;
};

struct OrderItem {
    ExprPtr Expression;
    bool Descending = false;
};

struct Select {
    bool Distinct = false;
    std::optional<qint64> Top;
    QList<SelectItem> Items;
    QList<TableRef> From;
    ExprPtr Where;
    QList<ExprPtr> GroupBy;
    ExprPtr Having;
    QList<OrderItem> OrderBy;
    std::shared_ptr<Select> Union;
    bool UnionAll = false;
};

struct Assignment {
    QString Qualifier;
    QString Name;
    int Position = 0;
    ExprPtr Expression;
};

struct ColumnDef {
    FieldDef Field;
    int Position = 0;
};

struct Statement {
    enum class Kind {
        Select,
        Update,
        Delete,
        Insert,
        CreateTable,
        DropTable,
        CreateIndex,
        DropIndex
    } Kind = Kind::Select;
    std::shared_ptr<Select> Query;  ///< SELECT, or the rows of INSERT ... SELECT.
    TableRef Target;                ///< UPDATE, DELETE, INSERT, CREATE, DROP, and the table of an index.
    QList<Assignment> Set;
    QList<TableRef> From;  ///< UPDATE ... FROM.
    ExprPtr Where;
    QStringList Columns;  ///< INSERT's column list.
    QList<int> ColumnPositions;
    QList<QList<ExprPtr>> Rows;  ///< INSERT ... VALUES.
    QList<ColumnDef> Fields;     ///< CREATE TABLE.
    QStringList PrimaryKey;
    IndexDef Index;  ///< CREATE INDEX, DROP INDEX.
    bool IfExists = false;
    int Position = 0;
};

/// Reads a script of statements separated by ";". Parameters are numbered in order through the script.
QList<Statement> ParseScript(const QString& text);
/// Reads one condition, the whole text.
ExprPtr ParseCondition(const QString& text);

}  // namespace dialect
