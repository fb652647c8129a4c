/*
 * Reads a script or a condition into a tree of statements, selects and expressions by recursive
 * descent. The two functions at the end are the way in: each builds a Parser, which splits the
 * whole text into tokens at once and then walks them with one position that never goes back.
 * Operator precedence is laid out as methods that each call the next tighter one, down to single
 * values, where parentheses, functions and sub-selects lead back to the top. Make opens a node and
 * Finish closes it, straight after the node's last token. Errors leave as exceptions that carry a
 * place in the text.
 */
#include "store/dialect_syntax.h"
#include "store/store_error.h"

#include <QSet>

namespace dialect {

namespace {

/// Words that end an expression or a list, so that they are never taken for a name or an alias there.
const QSet<QString>& ClauseWords()
{
    // Words are compared in upper case, so entries must be upper case. Without WHERE in the list,
    // "DELETE FROM t WHERE a = 1" would read WHERE as an alias of t.
    static const QSet<QString> words{"FROM",   "WHERE", "GROUP", "ORDER",   "HAVING", "UNION", "JOIN", "LEFT",
                                     "RIGHT",  "INNER", "OUTER", "FULL",    "CROSS",  "ON",    "AND",  "OR",
                                     "NOT",    "IS",    "IN",    "BETWEEN", "LIKE",   "AS",    "SET",  "VALUES",
                                     "SELECT", "THEN",  "ELSE",  "END",     "WHEN",   "ASC",   "DESC", "LIMIT",
                                     "TOP",    "INTO",  "FOR",   "ESCAPE",  "BY"};
    return words;
}

/// Words that cannot begin a value, so that "SELECT FROM t" fails where it is wrong.
const QSet<QString>& NonValueWords()
{
    // ParsePrimary asks this list last, once literals, CASE and function calls are ruled out. A
    // clause word missing here, such as LIMIT, can still be read as a field's name.
    static const QSet<QString> words{"SELECT", "FROM",  "WHERE", "AND", "OR",     "THEN", "ELSE", "END", "WHEN",
                                     "HAVING", "ORDER", "UNION", "SET", "VALUES", "ON",   "JOIN", "BY",  "IS"};
    return words;
}

// Functions whose arguments are a plain comma list. One with a syntax of its own has a branch in
// ParseFunction; a name in neither place is refused there as unknown.
const QSet<QString>& PlainFunctions()
{
    static const QSet<QString> names{"UPPER",    "LOWER",  "LENGTH", "CHAR_LENGTH", "ABS",   "ROUND",
                                     "COALESCE", "NULLIF", "IFNULL", "LTRIM",       "RTRIM", "REPLACE"};
    return names;
}

// The reader, the translation and the tree's own end each descend once for every level of an expression, so a
// text's depth is bounded before it can exhaust the stack. The bounds are the engine's own (SQLite takes no
// expression deeper than 1000 and no compound select of more than 500 parts), so nothing that could run is refused;
// parentheses, functions and sub-selects, each of which the reader descends through with several calls, nest at most
// kMaxNesting deep.

/// How deep parentheses, functions and sub-selects may nest: far beyond what anybody writes.
constexpr int kMaxNesting = 256;
/// How deep an expression may be, counting every operator of a chain such as "a OR b OR c".
constexpr int kMaxDepth = 1000;
/// How many selects a UNION may join.
constexpr int kMaxCompoundSelects = 500;

// Serves one call of Script or Condition: the token position and the parameter counter are not
// reset, so a second call would start at the end of the text.
class Parser {
public:
    explicit Parser(const QString& text) : m_text(text), m_tokens(Tokenize(text)) {}

    // Repeated semicolons are skipped, so ";;SELECT a FROM t;" gives one statement and a text of
    // semicolons alone an empty list. Between two statements the semicolon is compulsory.
    QList<Statement> Script()
    {
        QList<Statement> statements;
        while (!AtEnd()) {
            if (AcceptSymbol(";"))
                continue;
            statements.append(ParseStatement());
            if (!AtEnd())
                ExpectSymbol(";", "\";\" between statements");
        }
        return statements;
    }

    // The whole text must be used up: "a = 1 b" fails at b instead of dropping it. An empty
    // condition is an error too, raised in ParsePrimary on meeting the end, so a caller has to
    // deal with empty text first.
    ExprPtr Condition()
    {
        ExprPtr condition = ParseExpr();
        if (!AtEnd())
            Fail("an operator such as AND or OR");
        return condition;
    }

private:
    // A reference, so the text must outlive the Parser; the error messages need it.
    const QString& m_text;
    QList<Token> m_tokens;
    // Index of the token to read next. It stops at the last token and does not go beyond.
    int m_pos = 0;
    // Number of the next parameter, counted from 0 in reading order.
    int m_param = 0;
    // How many Nesting objects are alive at this moment.
    int m_nesting = 0;

    /// One level deeper for as long as it lives; a text nested deeper than kMaxNesting is refused.
    class Nesting {
    public:
        explicit Nesting(Parser& parser) : m_parser(parser)
        {
            if (++m_parser.m_nesting > kMaxNesting) {
                // The constructor is about to throw, so the destructor will not run and the count
                // has to be taken back here.
                --m_parser.m_nesting;
                ThrowSyntaxError(m_parser.m_text, m_parser.Peek().Position,
                                 QString("the expression nests more than %1 levels deep").arg(kMaxNesting));
            }
        }
        ~Nesting() { --m_parser.m_nesting; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& m_parser;
    };

    // Tokens

    const Token& Peek(int ahead = 0) const { return m_tokens[std::min<qsizetype>(m_pos + ahead, m_tokens.size() - 1)]; }
    Token Take()
    {
        const Token token = Peek();
        // The last token is never stepped over, so a loop that takes tokens must test AtEnd itself
        // or it could run for ever.
        if (m_pos < m_tokens.size() - 1)
            ++m_pos;
        return token;
    }
    bool AtEnd() const { return Peek().Kind == TokenKind::End; }
    // Where the token taken last ends in the text, which leaves out any blanks before the next
    // one.
    int LastEnd() const
    {
        const Token& last = m_tokens[std::max(0, m_pos - 1)];
        return last.Position + last.Length;
    }

    QString Describe(const Token& token) const
    {
        switch (token.Kind) {
        case TokenKind::End: return "the end of the text";
        case TokenKind::String: return QString("'%1'").arg(token.Text);
        case TokenKind::QuotedName: return QString("\"%1\"").arg(token.Text);
        default: return QString("\"%1\"").arg(token.Text);
        }
    }

    // That it never returns matters to the switch in ParsePrimary, where cases end in Fail without
    // a break.
    [[noreturn]] void Fail(const QString& expected) const
    {
        ThrowSyntaxError(m_text, Peek().Position, QString("expected %1, found %2").arg(expected, Describe(Peek())));
    }

    // Takes the token only on a match and otherwise leaves the position alone, as AcceptSymbol
    // does, so callers can try one alternative after another. The matching Expect methods turn a
    // mismatch into an error.
    bool AcceptWord(const char* word)
    {
        if (!Peek().IsWord(word))
            return false;
        Take();
        return true;
    }
    void ExpectWord(const char* word)
    {
        if (!AcceptWord(word))
            Fail(QString::fromLatin1(word));
    }
    bool AcceptSymbol(const char* symbol)
    {
        if (!Peek().IsSymbol(symbol))
            return false;
        Take();
        return true;
    }
    void ExpectSymbol(const char* symbol, const QString& what = {})
    {
        if (!AcceptSymbol(symbol))
            Fail(what.isEmpty() ? QString("\"%1\"").arg(QLatin1String(symbol)) : what);
    }
    bool IsClauseWord(const Token& token) const
    {
        return token.Kind == TokenKind::Word && ClauseWords().contains(token.Text.toUpper());
    }
    /// A name: in quotes, or a word. Keywords are names where a name must stand.
    QString ExpectName(const QString& what)
    {
        if (Peek().Kind != TokenKind::QuotedName && Peek().Kind != TokenKind::Word)
            Fail(what);
        return Take().Text;
    }
    std::optional<QString> AcceptAlias()
    {
        // After AS any name will do, keywords included, and even a text in single quotes. Without
        // AS a bare word counts only if it is no clause word: "t x WHERE" has the alias x, "t
        // WHERE" has none.
        if (AcceptWord("AS")) {
            if (Peek().Kind == TokenKind::String)
                return Take().Text;
            return ExpectName("a name after AS");
        }
        if (Peek().Kind == TokenKind::QuotedName || (Peek().Kind == TokenKind::Word && !IsClauseWord(Peek())))
            return Take().Text;
        return std::nullopt;
    }

    ExprPtr Make(ExprKind kind, int begin)
    {
        auto expr = std::make_shared<Expr>();
        expr->Kind = kind;
        expr->Begin = begin;
        // Provisional until Finish sets the true end. The Star node of COUNT(*) does not go
        // through Finish and keeps this empty range.
        expr->End = begin;
        return expr;
    }
    // Needs the node's Args in place: an argument added afterwards would escape the depth bound.
    // Depth is that of the deepest argument plus one, so in "a OR b OR c" the outer OR lies two
    // levels above a.
    ExprPtr Finish(ExprPtr expr)
    {
        expr->End = LastEnd();
        for (const ExprPtr& arg : std::as_const(expr->Args))
            expr->Depth = std::max(expr->Depth, arg->Depth + 1);
        if (expr->Depth > kMaxDepth)
            ThrowSyntaxError(m_text, expr->Begin, QString("the expression is more than %1 levels deep").arg(kMaxDepth));
        return expr;
    }
    ExprPtr Binary(ExprKind kind, const QString& op, ExprPtr left, ExprPtr right)
    {
        // Begin is read from the left operand before that operand is moved away, so the node's
        // range covers both sides.
        ExprPtr expr = Make(kind, left->Begin);
        expr->Op = op;
        expr->Args = {std::move(left), std::move(right)};
        return Finish(expr);
    }

    // Statements

    Statement ParseStatement()
    {
        Statement statement;
        statement.Position = Peek().Position;
        // Only looked at, not taken, because ParseSelectCore takes SELECT itself; it is also
        // reached from sub-selects and UNION.
        if (Peek().IsWord("SELECT")) {
            statement.Kind = Statement::Kind::Select;
            statement.Query = ParseSelect();
        } else if (AcceptWord("UPDATE")) {
            ParseUpdate(statement);
        } else if (AcceptWord("DELETE")) {
            statement.Kind = Statement::Kind::Delete;
            ExpectWord("FROM");
            statement.Target = ParseTableRef(true);
            if (AcceptWord("WHERE"))
                statement.Where = ParseExpr();
        } else if (AcceptWord("INSERT")) {
            ParseInsert(statement);
        } else if (AcceptWord("CREATE")) {
            ParseCreate(statement);
        } else if (AcceptWord("DROP")) {
            ParseDrop(statement);
        } else {
            Fail("a statement (SELECT, UPDATE, DELETE, INSERT, CREATE or DROP)");
        }
        return statement;
    }

    void ParseUpdate(Statement& statement)
    {
        statement.Kind = Statement::Kind::Update;
        statement.Target = ParseTableRef(true);
        ExpectWord("SET");
        do {
            Assignment assignment;
            assignment.Position = Peek().Position;
            assignment.Name = ExpectName("the name of a field to set");
            // A dot shows that the name just read was the qualifier: "t.a = 1" gives Qualifier t
            // and Name a, while Position stays on t.
            if (AcceptSymbol(".")) {
                assignment.Qualifier = assignment.Name;
                assignment.Name = ExpectName("the name of a field to set");
            }
            // This "=" is the assignment, and a later one belongs to the value: "SET a = b = c"
            // sets a to the outcome of b = c.
            ExpectSymbol("=");
            assignment.Expression = ParseExpr();
            statement.Set.append(assignment);
        } while (AcceptSymbol(","));
        if (AcceptWord("FROM"))
            statement.From = ParseFromList();
        if (AcceptWord("WHERE"))
            statement.Where = ParseExpr();
    }

    void ParseInsert(Statement& statement)
    {
        statement.Kind = Statement::Kind::Insert;
        ExpectWord("INTO");
        statement.Target = ParseTableRef(false);
        if (AcceptSymbol("(")) {
            do {
                // Grows in step with Columns, so one index finds both a field's name and its place
                // in the text. CREATE INDEX pairs it with Index.Fields in the same way.
                statement.ColumnPositions.append(Peek().Position);
                statement.Columns.append(ExpectName("the name of a field"));
            } while (AcceptSymbol(","));
            ExpectSymbol(")");
        }
        if (AcceptWord("VALUES")) {
            // Each parenthesis becomes one entry of Rows: "VALUES (1, 2), (3, 4)" gives two rows
            // of two expressions.
            do {
                ExpectSymbol("(");
                QList<ExprPtr> row;
                do
                    row.append(ParseExpr());
                while (AcceptSymbol(","));
                ExpectSymbol(")");
                statement.Rows.append(row);
            } while (AcceptSymbol(","));
        } else if (Peek().IsWord("SELECT")) {
            statement.Query = ParseSelect();
        } else {
            Fail("VALUES or SELECT");
        }
    }

    void ParseCreate(Statement& statement)
    {
        bool unique = false;
        bool nocase = false;
        // UNIQUE and NOCASE may come in either order, before it is known what is being created.
        // They are refused further down unless INDEX follows.
        for (;;) {
            if (AcceptWord("UNIQUE"))
                unique = true;
            else if (AcceptWord("NOCASE"))
                nocase = true;
            else
                break;
        }
        if (AcceptWord("INDEX")) {
            statement.Kind = Statement::Kind::CreateIndex;
            if (AcceptWord("IF")) {
                ExpectWord("NOT");
                ExpectWord("EXISTS");
                statement.IfExists = true;
            }
            statement.Index.Name = ExpectName("the name of the index");
            statement.Index.Unique = unique;
            statement.Index.CaseInsensitive = nocase;
            ExpectWord("ON");
            statement.Target = ParseTableRef(false);
            ExpectSymbol("(");
            do {
                statement.ColumnPositions.append(Peek().Position);
                statement.Index.Fields.append(ExpectName("the name of a field"));
                if (AcceptWord("DESC"))
                    statement.Index.Descending = true;
                else
                    AcceptWord("ASC");
            } while (AcceptSymbol(","));
            ExpectSymbol(")");
            return;
        }
        if (unique || nocase)
            Fail("INDEX");
        ExpectWord("TABLE");
        statement.Kind = Statement::Kind::CreateTable;
        if (AcceptWord("IF")) {
            ExpectWord("NOT");
            ExpectWord("EXISTS");
            statement.IfExists = true;
        }
        statement.Target = ParseTableRef(false);
        ExpectSymbol("(");
        do {
            if (AcceptWord("PRIMARY")) {
                ExpectWord("KEY");
                ExpectSymbol("(");
                do
                    statement.PrimaryKey.append(ExpectName("the name of a field"));
                while (AcceptSymbol(","));
                ExpectSymbol(")");
                // In a do-while loop, continue goes to the condition, so the comma after the key
                // is still taken and more fields may follow: "(a INTEGER, PRIMARY KEY (a), b
                // DATE)".
                continue;
            }
            statement.Fields.append(ParseColumnDef());
        } while (AcceptSymbol(","));
        ExpectSymbol(")");
    }

    ColumnDef ParseColumnDef()
    {
        ColumnDef column;
        column.Position = Peek().Position;
        column.Field.Name = ExpectName("the name of a field");
        // Saved because the type is taken before it is checked, and the message for an unknown
        // type has to point back at it.
        const int typePosition = Peek().Position;
        const QString type = ExpectName("the type of the field").toUpper();
        int size = 0;
        // A size is accepted after any type but used only for text fields below. A scale, as in
        // NUMERIC(10, 2), is read and dropped.
        if (AcceptSymbol("(")) {
            if (Peek().Kind != TokenKind::Integer)
                Fail("the size of the field");
            size = Take().Text.toInt();
            if (AcceptSymbol(",")) {
                if (Peek().Kind != TokenKind::Integer)
                    Fail("the scale of the field");
                Take();
            }
            ExpectSymbol(")");
        }
        // These are all the type names that a field may have. They must be upper case, since the
        // word read is put in upper case before the search.
        static const QList<std::pair<QStringList, FieldType>> kTypes = {
            {{"CHAR", "VARCHAR", "CHARACTER"}, FieldType::String},
            {{"MEMO", "TEXT", "CLOB"}, FieldType::Memo},
            {{"DATE"}, FieldType::Date},
            {{"TIMESTAMP", "DATETIME"}, FieldType::DateTime},
            {{"INTEGER", "INT", "LARGEINT", "BIGINT"}, FieldType::Integer},
            {{"SMALLINT"}, FieldType::SmallInt},
            {{"WORD"}, FieldType::Word},
            {{"BOOLEAN", "BOOL"}, FieldType::Boolean},
            {{"FLOAT", "DOUBLE", "REAL", "NUMERIC", "DECIMAL", "MONEY", "BCD"}, FieldType::Float},
            {{"BLOB", "GRAPHIC", "BINARY", "BYTES", "VARBYTES"}, FieldType::Blob},
            {{"AUTOINC", "AUTOINCREMENT"}, FieldType::AutoInc}};
        bool known = false;
        for (const auto& [names, fieldType] : kTypes)
            if (names.contains(type)) {
                column.Field.Type = fieldType;
                known = true;
            }
        if (!known)
            ThrowSyntaxError(m_text, typePosition, QString("unknown field type \"%1\"").arg(type));
        // A text field without a size, or with size 0, gets size 1: CHAR gives 1, VARCHAR(20)
        // gives 20.
        if (column.Field.Type == FieldType::String)
            column.Field.Size = size > 0 ? size : 1;
        // The options come in any order. A lone NULL is accepted and changes nothing, so it does
        // not undo an earlier NOT NULL; a second DESCRIPTION replaces the first.
        for (;;) {
            if (AcceptWord("NOT")) {
                ExpectWord("NULL");
                column.Field.Required = true;
            } else if (AcceptWord("NULL")) {
            } else if (AcceptWord("DESCRIPTION")) {
                if (Peek().Kind != TokenKind::String)
                    Fail("the description in quotes");
                column.Field.Label = Take().Text;
            } else {
                break;
            }
        }
        return column;
    }

    void ParseDrop(Statement& statement)
    {
        if (AcceptWord("TABLE")) {
            statement.Kind = Statement::Kind::DropTable;
            if (AcceptWord("IF")) {
                ExpectWord("EXISTS");
                statement.IfExists = true;
            }
            statement.Target = ParseTableRef(false);
            return;
        }
        ExpectWord("INDEX");
        statement.Kind = Statement::Kind::DropIndex;
        if (AcceptWord("IF")) {
            ExpectWord("EXISTS");
            statement.IfExists = true;
        }
        const int position = Peek().Position;
        const QString first = ExpectName("the name of the index");
        // The token after the first name tells the two forms apart: in "DROP INDEX t.i" that name
        // is the table, in "DROP INDEX i ON t" the index. The first form therefore fills Target by
        // hand, from the position saved above.
        if (AcceptSymbol(".")) {
            statement.Target.Name = first;
            statement.Target.Position = position;
            statement.Index.Name = ExpectName("the name of the index");
        } else {
            statement.Index.Name = first;
            ExpectWord("ON");
            statement.Target = ParseTableRef(false);
        }
    }

    // Tables

    TableRef ParseTableRef(bool withAlias)
    {
        TableRef table;
        table.Position = Peek().Position;
        if (Peek().Kind != TokenKind::QuotedName && Peek().Kind != TokenKind::Word)
            Fail("the name of a table");
        // Stricter than ExpectName, which lets keywords through: "DELETE FROM WHERE a = 1" fails
        // here instead of going on with a table called WHERE. In quotes such a name is allowed.
        if (Peek().Kind == TokenKind::Word && IsClauseWord(Peek()))
            Fail("the name of a table");
        table.Name = Take().Text;
        if (withAlias)
            if (const auto alias = AcceptAlias())
                table.Alias = *alias;
        return table;
    }

    QList<TableRef> ParseFromList()
    {
        QList<TableRef> tables{ParseTableRef(true)};
        // Each turn reads one more table together with the way it joins the ones before it.
        // ParseTableRef takes the alias, and stops before JOIN, LEFT or ON because those are
        // clause words.
        for (;;) {
            if (AcceptSymbol(",")) {
                tables.append(ParseTableRef(true));
                continue;
            }
            QString join;
            if (AcceptWord("JOIN")) {
                join = "JOIN";
            } else if (AcceptWord("INNER")) {
                ExpectWord("JOIN");
                join = "JOIN";
            } else if (AcceptWord("CROSS")) {
                ExpectWord("JOIN");
                join = "CROSS JOIN";
            } else {
                for (const char* side : {"LEFT", "RIGHT", "FULL"})
                    if (AcceptWord(side)) {
                        // OUTER may be left out: "LEFT JOIN" and "LEFT OUTER JOIN" both end up as
                        // "LEFT OUTER JOIN".
                        AcceptWord("OUTER");
                        ExpectWord("JOIN");
                        join = QString("%1 OUTER JOIN").arg(QLatin1String(side));
                    }
            }
            // No joining word follows, so the list is over; nothing has been taken in this turn,
            // and the caller goes on with WHERE or whatever comes next.
            if (join.isEmpty())
                return tables;
            TableRef table = ParseTableRef(true);
            table.Join = join;
            // A cross join has no condition; for the other joins ON is compulsory.
            if (join != "CROSS JOIN") {
                ExpectWord("ON");
                table.On = ParseExpr();
            }
            tables.append(table);
        }
    }

    // SELECT

    std::shared_ptr<Select> ParseSelect()
    {
        auto select = ParseSelectCore();
        auto last = select;
        // The selects form a chain through Union, and UnionAll on each tells how it is joined to
        // the next. The variable parts counts the selects read so far, so the 499th UNION brings
        // the 500th select and one more UNION is refused.
        for (int parts = 1; AcceptWord("UNION"); ++parts) {
            if (parts >= kMaxCompoundSelects)
                Fail(QString("at most %1 selects joined by UNION").arg(kMaxCompoundSelects));
            last->UnionAll = AcceptWord("ALL");
            last->Union = ParseSelectCore();
            last = last->Union;
        }
        // ORDER BY and LIMIT are written after the last select of a UNION but stored on the first,
        // the one returned.
        if (AcceptWord("ORDER")) {
            ExpectWord("BY");
            do {
                OrderItem item;
                item.Expression = ParseExpr();
                if (AcceptWord("DESC"))
                    item.Descending = true;
                else
                    AcceptWord("ASC");
                select->OrderBy.append(item);
            } while (AcceptSymbol(","));
        }
        if (AcceptWord("LIMIT")) {
            if (Peek().Kind != TokenKind::Integer)
                Fail("the number of rows");
            // LIMIT shares its field with TOP and replaces it: "SELECT TOP 5 a FROM t LIMIT 3"
            // gives 3.
            select->Top = Take().Text.toLongLong();
        }
        return select;
    }

    std::shared_ptr<Select> ParseSelectCore()
    {
        auto select = std::make_shared<Select>();
        ExpectWord("SELECT");
        if (AcceptWord("DISTINCT"))
            select->Distinct = true;
        else
            AcceptWord("ALL");
        if (AcceptWord("TOP")) {
            if (Peek().Kind != TokenKind::Integer)
                Fail("the number of rows");
            select->Top = Take().Text.toLongLong();
        }
        do
            select->Items.append(ParseSelectItem());
        while (AcceptSymbol(","));
        if (AcceptWord("FROM"))
            select->From = ParseFromList();
        if (AcceptWord("WHERE"))
            select->Where = ParseExpr();
        if (AcceptWord("GROUP")) {
            ExpectWord("BY");
            do
                select->GroupBy.append(ParseExpr());
            while (AcceptSymbol(","));
        }
        if (AcceptWord("HAVING"))
            select->Having = ParseExpr();
        return select;
    }

    SelectItem ParseSelectItem()
    {
        SelectItem item;
        // A bare star is returned as an item with neither Expression nor StarQualifier filled in.
        if (AcceptSymbol("*"))
            return item;
        // Three tokens are looked at before one is taken, because ParseExpr would read "t." as the
        // start of a column and then fail on the star.
        if ((Peek().Kind == TokenKind::Word || Peek().Kind == TokenKind::QuotedName) && Peek(1).IsSymbol(".") &&
            Peek(2).IsSymbol("*")) {
            item.StarQualifier = Take().Text;
            Take();
            Take();
            return item;
        }
        item.Expression = ParseExpr();
        if (const auto alias = AcceptAlias())
            item.Alias = *alias;
        return item;
    }

    // Expressions

    ExprPtr ParseExpr() { return ParseOr(); }

    ExprPtr ParseOr()
    {
        // Operators of one level are read in a loop and group to the left: "a OR b OR c" is (a OR
        // b) OR c. Such a chain uses up no nesting, only depth, which Finish bounds.
        ExprPtr left = ParseAnd();
        while (AcceptWord("OR"))
            left = Binary(ExprKind::Or, "OR", left, ParseAnd());
        return left;
    }

    ExprPtr ParseAnd()
    {
        // AND binds tighter than OR: in "a OR b AND c", ParseOr asks this method for its right
        // side and gets b AND c as one node.
        ExprPtr left = ParseNot();
        while (AcceptWord("AND"))
            left = Binary(ExprKind::And, "AND", left, ParseNot());
        return left;
    }

    ExprPtr ParseNot()
    {
        // Every expression inside another, in parentheses, a function or a sub-select, comes through here.
        const Nesting nesting(*this);
        const int begin = Peek().Position;
        // NOT covers the whole predicate behind it, so "NOT a = 1" means NOT (a = 1). A second NOT
        // comes through this method again and counts as a further level.
        if (AcceptWord("NOT")) {
            ExprPtr expr = Make(ExprKind::Not, begin);
            expr->Args = {ParseNot()};
            return Finish(expr);
        }
        return ParsePredicate();
    }

    ExprPtr ParsePredicate()
    {
        ExprPtr left = ParseAdditive();
        // What has been read may be the left side of another test: "a = b IS NULL" asks whether
        // the outcome of a = b is NULL.
        for (;;) {
            const Token& token = Peek();
            if (token.Kind == TokenKind::Symbol && (token.Text == "=" || token.Text == "<>" || token.Text == "<" ||
                                                    token.Text == "<=" || token.Text == ">" || token.Text == ">=")) {
                const QString op = Take().Text;
                left = Binary(ExprKind::Compare, op, left, ParseAdditive());
                continue;
            }
            if (AcceptWord("IS")) {
                ExprPtr expr = Make(ExprKind::IsNull, left->Begin);
                expr->Negated = AcceptWord("NOT");
                ExpectWord("NULL");
                expr->Args = {left};
                left = Finish(expr);
                continue;
            }
            bool negated = false;
            // NOT is taken here only with IN, BETWEEN or LIKE right behind it. Otherwise it stays
            // unread, and "a NOT b" is reported at NOT by whichever caller expected something
            // else.
            if (token.IsWord("NOT") && (Peek(1).IsWord("IN") || Peek(1).IsWord("BETWEEN") || Peek(1).IsWord("LIKE"))) {
                Take();
                negated = true;
            }
            if (AcceptWord("IN")) {
                ExprPtr expr = Make(ExprKind::In, left->Begin);
                expr->Negated = negated;
                // The tested value comes first in Args. A list follows it there, so "x IN (1, 2)"
                // gives x, 1, 2; a sub-select goes into Sub and leaves x alone in Args.
                expr->Args = {left};
                ExpectSymbol("(");
                if (Peek().IsWord("SELECT")) {
                    expr->Sub = ParseSelect();
                } else {
                    do
                        expr->Args.append(ParseExpr());
                    while (AcceptSymbol(","));
                }
                ExpectSymbol(")");
                left = Finish(expr);
                continue;
            }
            if (AcceptWord("BETWEEN")) {
                ExprPtr expr = Make(ExprKind::Between, left->Begin);
                expr->Negated = negated;
                // The bounds are read below the level of AND, or the AND between them would be
                // taken for the logical one. "x BETWEEN 1 AND 5 AND y" gives Args x, 1, 5 and
                // leaves "AND y" to ParseAnd.
                ExprPtr low = ParseAdditive();
                ExpectWord("AND");
                expr->Args = {left, low, ParseAdditive()};
                left = Finish(expr);
                continue;
            }
            if (AcceptWord("LIKE")) {
                ExprPtr expr = Make(ExprKind::Like, left->Begin);
                expr->Negated = negated;
                expr->Args = {left, ParseAdditive()};
                // The escape text becomes a third argument, so the number of Args tells whether
                // one was given.
                if (AcceptWord("ESCAPE"))
                    expr->Args.append(ParseAdditive());
                left = Finish(expr);
                continue;
            }
            if (negated)
                Fail("IN, BETWEEN or LIKE after NOT");
            return left;
        }
    }

    ExprPtr ParseAdditive()
    {
        // Groups to the left, which matters for minus: "a - b - c" is (a - b) - c. The text
        // operator "||" has the same rank as + and -.
        ExprPtr left = ParseMultiplicative();
        for (;;) {
            if (Peek().IsSymbol("+") || Peek().IsSymbol("-") || Peek().IsSymbol("||")) {
                const QString op = Take().Text;
                left = Binary(ExprKind::Arithmetic, op, left, ParseMultiplicative());
            } else {
                return left;
            }
        }
    }

    ExprPtr ParseMultiplicative()
    {
        // Binds tighter than + and -: for "2 + 3 * 4", ParseAdditive holds 2 and receives 3 * 4
        // from here as a single operand.
        ExprPtr left = ParseUnary();
        for (;;) {
            if (Peek().IsSymbol("*") || Peek().IsSymbol("/")) {
                const QString op = Take().Text;
                left = Binary(ExprKind::Arithmetic, op, left, ParseUnary());
            } else {
                return left;
            }
        }
    }

    ExprPtr ParseUnary()
    {
        // A run of signs calls this method again without passing through ParseNot, so it needs a
        // count of its own.
        const Nesting nesting(*this);
        const int begin = Peek().Position;
        if (AcceptSymbol("+"))
            return ParseUnary();
        if (AcceptSymbol("-")) {
            ExprPtr operand = ParseUnary();
            // A minus before a number goes into the literal, so -1 is one value and not a Negate
            // node around 1. A quoted text is kept out by TextLiteral, and TRUE and FALSE by the
            // word in their Op; those do get a Negate node.
            if (operand->Kind == ExprKind::Literal && !operand->TextLiteral && operand->Op.isEmpty()) {
                if (operand->Literal.IsInteger())
                    operand->Literal = Value(-operand->Literal.AsInteger());
                else if (operand->Literal.IsFloat())
                    operand->Literal = Value(-operand->Literal.AsFloat());
                operand->Begin = begin;
                return operand;
            }
            ExprPtr expr = Make(ExprKind::Negate, begin);
            expr->Args = {operand};
            return Finish(expr);
        }
        return ParsePrimary();
    }

    ExprPtr ParsePrimary()
    {
        const Token token = Peek();
        const int begin = token.Position;
        switch (token.Kind) {
        case TokenKind::Symbol:
            if (AcceptSymbol("(")) {
                if (Peek().IsWord("SELECT")) {
                    ExprPtr expr = Make(ExprKind::SubSelect, begin);
                    expr->Sub = ParseSelect();
                    ExpectSymbol(")");
                    return Finish(expr);
                }
                ExprPtr inner = ParseExpr();
                ExpectSymbol(")");
                // Parentheses add no node, as the shape of the tree already holds the grouping,
                // but the range is widened to take them in: "(a + b)" at the start of a text has
                // Begin 0 and End 7.
                inner->Begin = begin;
                inner->End = LastEnd();
                return inner;
            }
            Fail("a value");
        case TokenKind::String: {
            Take();
            ExprPtr expr = Make(ExprKind::Literal, begin);
            expr->Literal = Value(token.Text);
            // Tells the text '5' from the number 5.
            expr->TextLiteral = true;
            expr->Name = token.Text;
            return Finish(expr);
        }
        case TokenKind::Integer: {
            Take();
            ExprPtr expr = Make(ExprKind::Literal, begin);
            bool ok = false;
            const qint64 number = token.Text.toLongLong(&ok);
            // A whole number too large for 64 bits becomes a float: 9223372036854775807 stays an
            // integer, 9223372036854775808 does not.
            expr->Literal = ok ? Value(number) : Value(token.Text.toDouble());
            return Finish(expr);
        }
        case TokenKind::Float: {
            Take();
            ExprPtr expr = Make(ExprKind::Literal, begin);
            expr->Literal = Value(token.Text.toDouble());
            return Finish(expr);
        }
        case TokenKind::Parameter: {
            Take();
            ExprPtr expr = Make(ExprKind::Param, begin);
            // Each place gets a number of its own even when a name comes back: in ":a + ? + :a"
            // the numbers are 0, 1 and 2.
            expr->Number = m_param++;
            expr->Name = token.Text;
            return Finish(expr);
        }
        case TokenKind::QuotedName: return ParseColumn();
        case TokenKind::Word: break;
        case TokenKind::End: Fail("a value");
        }

        // The order of the tests below decides what a bare word is: the fixed words first, then a
        // function if "(" follows, and at last a column. In quotes the same word is a column at
        // once.
        const QString word = token.Text.toUpper();
        if (word == "NULL" || word == "TRUE" || word == "FALSE") {
            Take();
            ExprPtr expr = Make(ExprKind::Literal, begin);
            if (word != "NULL") {
                // The word is kept so that a Boolean literal can be told from a number later on,
                // as ParseUnary does.
                expr->Op = word;
                expr->Literal = Value(word == "TRUE");
            }
            return Finish(expr);
        }
        if (word == "CASE") {
            Take();
            return ParseCase(begin);
        }
        // Without "(" behind it, EXISTS is read as an ordinary name.
        if (word == "EXISTS" && Peek(1).IsSymbol("(")) {
            Take();
            Take();
            ExprPtr expr = Make(ExprKind::Exists, begin);
            expr->Sub = ParseSelect();
            ExpectSymbol(")");
            return Finish(expr);
        }
        if (word == "CURRENT_DATE" || word == "CURRENT_TIMESTAMP") {
            Take();
            ExprPtr expr = Make(ExprKind::Function, begin);
            expr->Op = word;
            return Finish(expr);
        }
        if (Peek(1).IsSymbol("(")) {
            Take();
            Take();
            return ParseFunction(word, begin);
        }
        if (NonValueWords().contains(word))
            Fail("a value");
        return ParseColumn();
    }

    ExprPtr ParseColumn()
    {
        const int begin = Peek().Position;
        ExprPtr expr = Make(ExprKind::Column, begin);
        // Taken unchecked, because ParsePrimary calls this only on a quoted name or a word.
        expr->Name = Take().Text;
        if (AcceptSymbol(".")) {
            expr->Qualifier = expr->Name;
            expr->Name = ExpectName("the name of a field");
        }
        return Finish(expr);
    }

    ExprPtr ParseCase(int begin)
    {
        // Args holds the subject if there is one, then pairs of WHEN and THEN, then the ELSE
        // value. "CASE x WHEN 1 THEN 'a' ELSE 'b' END" gives x, 1, 'a', 'b' with HasSubject and
        // HasElse set; without those flags the positions could not be told apart.
        ExprPtr expr = Make(ExprKind::Case, begin);
        if (!Peek().IsWord("WHEN")) {
            expr->HasSubject = true;
            expr->Args.append(ParseExpr());
        }
        ExpectWord("WHEN");
        do {
            expr->Args.append(ParseExpr());
            ExpectWord("THEN");
            expr->Args.append(ParseExpr());
        } while (AcceptWord("WHEN"));
        if (AcceptWord("ELSE")) {
            expr->HasElse = true;
            expr->Args.append(ParseExpr());
        }
        ExpectWord("END");
        return Finish(expr);
    }

    /// After the name and its "(".
    ExprPtr ParseFunction(const QString& name, int begin)
    {
        if (name == "IF" || name == "IIF") {
            // IF(c THEN a ELSE b), and IF(c, a, b).
            ExprPtr expr = Make(ExprKind::Case, begin);
            // Both forms give the same node as CASE WHEN c THEN a ELSE b END, with Args c, a, b,
            // so IF needs no kind of its own. The ELSE value is compulsory here.
            expr->HasElse = true;
            expr->Args.append(ParseExpr());
            if (!AcceptWord("THEN"))
                ExpectSymbol(",", "THEN");
            expr->Args.append(ParseExpr());
            if (!AcceptWord("ELSE"))
                ExpectSymbol(",", "ELSE");
            expr->Args.append(ParseExpr());
            ExpectSymbol(")");
            return Finish(expr);
        }
        ExprPtr expr = Make(ExprKind::Function, begin);
        expr->Op = name;
        if (name == "OCCURS" || name == "TEXTSEARCH") {
            // ParseAdditive stops before IN. ParseExpr would take that word as the start of a
            // membership test and leave nothing to separate the two arguments.
            expr->Args.append(ParseAdditive());
            ExpectWord("IN");
            expr->Args.append(ParseExpr());
        } else if (name == "SUBSTRING" || name == "SUBSTR") {
            // Both names and both forms come out alike: SUBSTRING(a FROM 2 FOR 3) and SUBSTR(a, 2,
            // 3) give the Args a, 2, 3. The length may be left out.
            expr->Op = "SUBSTRING";
            expr->Args.append(ParseExpr());
            if (AcceptWord("FROM")) {
                expr->Args.append(ParseExpr());
                if (AcceptWord("FOR"))
                    expr->Args.append(ParseExpr());
            } else {
                ExpectSymbol(",", "FROM");
                expr->Args.append(ParseExpr());
                if (AcceptSymbol(","))
                    expr->Args.append(ParseExpr());
            }
        } else if (name == "TRIM") {
            if (AcceptWord("LEADING"))
                expr->Op = "LTRIM";
            else if (AcceptWord("TRAILING"))
                expr->Op = "RTRIM";
            else
                AcceptWord("BOTH");
            if (AcceptWord("FROM")) {
                expr->Args.append(ParseExpr());
            } else {
                // Only a FROM behind it shows whether this is the text or the characters to trim.
                // The text goes first either way: TRIM('x' FROM a) gives Args a, 'x', and TRIM(a)
                // gives a alone.
                ExprPtr first = ParseExpr();
                if (AcceptWord("FROM"))
                    expr->Args = {ParseExpr(), first};
                else
                    expr->Args = {first};
            }
        } else if (name == "EXTRACT") {
            expr->Name = ExpectName("YEAR, MONTH, DAY, HOUR, MINUTE or SECOND").toUpper();
            if (!QStringList{"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND"}.contains(expr->Name))
                ThrowSyntaxError(m_text, LastEnd(), "expected YEAR, MONTH, DAY, HOUR, MINUTE or SECOND");
            ExpectWord("FROM");
            expr->Args.append(ParseExpr());
        } else if (name == "CAST") {
            expr->Args.append(ParseExpr());
            ExpectWord("AS");
            expr->Name = ExpectName("a type").toUpper();
            if (AcceptSymbol("(")) {
                // Only the type's name is kept; a size such as the 20 of VARCHAR(20) is passed
                // over. The test for the end stops the loop when the ")" is missing.
                while (!AtEnd() && !Peek().IsSymbol(")"))
                    Take();
                ExpectSymbol(")");
            }
        } else if (name == "COUNT" || name == "SUM" || name == "MIN" || name == "MAX" || name == "AVG") {
            expr->Kind = ExprKind::Aggregate;
            if (AcceptWord("DISTINCT"))
                expr->Distinct = true;
            else
                AcceptWord("ALL");
            // ParseExpr cannot read a star as a value, so COUNT(*) gets a Star node as its
            // argument. SUM(*) and the others fail.
            if (name == "COUNT" && Peek().IsSymbol("*")) {
                const int star = Take().Position;
                expr->Args.append(Make(ExprKind::Star, star));
            } else {
                expr->Args.append(ParseExpr());
            }
        } else if (PlainFunctions().contains(name)) {
            // Empty parentheses are let through as no arguments, since ParseExpr would fail on the
            // ")".
            if (!Peek().IsSymbol(")")) {
                do
                    expr->Args.append(ParseExpr());
                while (AcceptSymbol(","));
            }
        } else {
            ThrowSyntaxError(m_text, begin, QString("unknown function \"%1\"").arg(name));
        }
        // Closes the parenthesis for the branches above; only IF has taken its own and returned
        // already.
        ExpectSymbol(")");
        return Finish(expr);
    }
};

}  // namespace

QList<Statement> ParseScript(const QString& text)
{
    // One Parser reads the whole script, so parameter numbers run on from each statement to the
    // next.
    return Parser(text).Script();
}

ExprPtr ParseCondition(const QString& text)
{
    // Parameter numbers start at 0 again for each condition, and a ";" is refused here even at the
    // end.
    return Parser(text).Condition();
}

}  // namespace dialect
