/*
 * Turns parsed expressions and selects into SQL text for the engine, with the values bound beside
 * it. Bind walks an expression first, resolving columns against the stack of open scopes and
 * giving the nodes their value types; Val writes an expression as a value and Pred as a condition,
 * and both rely on what Bind left in the nodes. SelectSql opens a scope for its tables, then binds
 * and writes each clause, coming back to itself for sub-selects and unions. Two rules shape most
 * of the output: NULL and empty text are one and rank below every value, and text compares without
 * regard to case, by NOCASE where ASCII suffices and by CASEFOLD otherwise.
 */
#include "platform/clock.h"
#include "store/case_folding.h"
#include "store/dialect_values.h"
#include "store/dialect_writer.h"
#include "store/store_error.h"
#include "store/table_sql.h"

#include <QRegularExpression>

namespace dialect {

namespace {

// The operator to use once the two sides have changed places: 5 < x becomes x > 5. Equality and
// inequality read the same both ways and come back unchanged.
QString Mirrored(const QString& op)
{
    if (op == "<")
        return ">";
    if (op == ">")
        return "<";
    if (op == "<=")
        return ">=";
    if (op == ">=")
        return "<=";
    return op;
}

// The operator that holds exactly where the given one does not, so "<" gives ">=", unlike
// Mirrored, which gives ">". An operator outside the table yields an empty string.
QString Negated(const QString& op)
{
    static const QHash<QString, QString> opposite{{"=", "<>"}, {"<>", "="}, {"<", ">="},
                                                  {">=", "<"}, {">", "<="}, {"<=", ">"}};
    return opposite.value(op);
}

/// TRUE, FALSE and the numbers that stand for them.
std::optional<bool> BooleanConstant(const Expr& expr)
{
    if (expr.Kind != ExprKind::Literal || expr.TextLiteral)
        return std::nullopt;
    // A literal with Op set is one of the boolean words; a number leaves Op empty and is judged by
    // its value below.
    if (!expr.Op.isEmpty())
        return expr.Op == "TRUE";
    // Both 1 and -1 count as true. Another number, such as 2, is no boolean, so a comparison with
    // it stays an ordinary comparison.
    if (expr.Literal.IsInteger() &&
        (expr.Literal.AsInteger() == 0 || expr.Literal.AsInteger() == 1 || expr.Literal.AsInteger() == -1))
        return expr.Literal.AsInteger() != 0;
    return std::nullopt;
}

Fragment Joined(const QList<Fragment>& parts, const QString& separator)
{
    Fragment result;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            result += separator;
        result += parts[i];
    }
    return result;
}

// Negation with two outcomes. Plain NOT leaves NULL as NULL and the row would drop out; here an
// undecided condition counts as false, so its negation holds.
Fragment NotTrue(const Fragment& condition)
{
    return "NOT IFNULL(" + condition + ", 0)";
}

/// An UPPER or LOWER around a column whose collation already ignores case compares like the column alone, and
/// leaves the column's index usable.
const Expr& WithoutCaseFunction(const Expr& expr)
{
    if (expr.Kind == ExprKind::Function && (expr.Op == "UPPER" || expr.Op == "LOWER") && expr.Args.size() == 1 &&
        expr.Args[0]->Kind == ExprKind::Column && expr.Args[0]->Nocase)
        return *expr.Args[0];
    return expr;
}

/// Whether a value given in the text is compared by the engine's NOCASE exactly as the folding compares it: anything
/// but a text with letters outside ASCII. A NULL is that too.
bool NocaseFolds(const Value& value)
{
    return !value.IsText() || IsAsciiText(value.AsString());
}

/// Whether an OCCURS counts without regard to case: UPPER or LOWER around the whole is the way to ask for it, and
/// then both the part and the whole are folded.
bool OccursIgnoringCase(const Expr& occurs)
{
    const Expr& whole = *occurs.Args[1];
    return whole.Kind == ExprKind::Function && (whole.Op == "UPPER" || whole.Op == "LOWER") && whole.Args.size() == 1;
}

Fragment Folded(const Fragment& text)
{
    return "casefold(" + text + ")";
}

// Makes text literal inside a LIKE pattern: 50%_a becomes 50\%\_a. The condition that uses it must
// end in ESCAPE '\', or the backslashes would be matched as characters.
QString LikeEscaped(const QString& text)
{
    QString escaped;
    for (const QChar c : text) {
        if (c == '\\' || c == '%' || c == '_')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// Float wins over whatever stands on the other side, even an unknown type. Integers and booleans
// together give Integer; a mix such as a date and an integer stays Unknown, so that later steps do
// not convert values on a guess.
ValueType NumericType(ValueType left, ValueType right)
{
    const auto whole = [](ValueType type) { return type == ValueType::Integer || type == ValueType::Boolean; };
    if (left == ValueType::Float || right == ValueType::Float)
        return ValueType::Float;
    if (whole(left) && whole(right))
        return ValueType::Integer;
    return ValueType::Unknown;
}

ValueType TypeOfValue(const Value& value)
{
    if (value.IsText())
        return ValueType::Text;
    if (value.IsInteger())
        return ValueType::Integer;
    if (value.IsFloat())
        return ValueType::Float;
    if (value.IsDateTime())
        return ValueType::DateTime;
    if (value.IsBytes())
        return ValueType::Blob;
    // A NULL ends here, so it carries no type and lets the other operand decide.
    return ValueType::Unknown;
}

}  // namespace

// Whether Adapt can work out the value while the SQL is being written, without a row. Anything
// computed is not constant here, even when it is built from literals alone.
bool IsConstant(const Expr& expr)
{
    return expr.Kind == ExprKind::Literal || expr.Kind == ExprKind::Param ||
           (expr.Kind == ExprKind::Function && (expr.Op == "CURRENT_DATE" || expr.Op == "CURRENT_TIMESTAMP"));
}

// Whether the expression is a test that Pred writes itself. The words TRUE and FALSE are not among
// them; BooleanConstant deals with those.
bool IsCondition(const Expr& expr)
{
    switch (expr.Kind) {
    case ExprKind::And:
    case ExprKind::Or:
    case ExprKind::Not:
    case ExprKind::Compare:
    case ExprKind::IsNull:
    case ExprKind::In:
    case ExprKind::Between:
    case ExprKind::Like:
    case ExprKind::Exists: return true;
    case ExprKind::Function: return expr.Op == "TEXTSEARCH";
    default: return false;
    }
}

Writer::Writer(const QString& text, const DialectContext* context, bool filter)
    : m_text(text), m_context(context), m_filter(filter)
{
}

// Writes a condition on one table whose definition the caller hands over, so no lookup takes
// place. With a single table and no alias, BindColumn leaves the column names unqualified. The
// scope must be open before Bind, which searches it.
Fragment Writer::Filter(Expr& condition, const TableDef& table)
{
    ScopeTable only{.Name = table.FileName, .Alias = {}, .Table = {NewTableSql(table.FileName), table}};
    ScopeGuard guard(*this, Scope{.Tables = {only}, .Aliases = {}});
    Bind(condition);
    return Pred(condition, false);
}

// Tables

QString Writer::TableKey(const QString& name)
{
    // Reduces the spellings of a table name to one key for comparison and lookup:
    // C:/Data/Orders.DAT and orders both give "orders".
    QString key = name.trimmed().toLower();
    key.replace('/', '\\');
    // Tables in memory keep their whole path in the key, so \memory\orders does not collide with a
    // table named orders on disk.
    if (key.startsWith("\\memory\\"))
        return key;
    key = key.mid(key.lastIndexOf('\\') + 1);
    if (key.endsWith(".dat"))
        key.chop(4);
    return key;
}

// Follows the same steps as TableKey but keeps the case of the name, since this one is written
// into the SQL rather than compared.
QString Writer::NewTableSql(const QString& name)
{
    const QString key = TableKey(name);
    if (key.startsWith("\\memory\\"))
        return "mem." + QuoteName(name.trimmed().mid(8));
    QString base = name.trimmed();
    base.replace('\\', '/');
    base = base.mid(base.lastIndexOf('/') + 1);
    if (base.endsWith(".dat", Qt::CaseInsensitive))
        base.chop(4);
    return QuoteName(base);
}

// Tables of the running script come first and hide those of the same key that the context knows.
// The context is optional, and so is its lookup function.
std::optional<DialectTable> Writer::LookUpTable(const QString& name) const
{
    const auto known = m_scriptTables.constFind(TableKey(name));
    if (known != m_scriptTables.constEnd())
        return *known;
    if (m_context && m_context->FindTable)
        return m_context->FindTable(name);
    return std::nullopt;
}

// The lookup for places that cannot go on without the table: a missing one raises an error instead
// of an empty result.
DialectTable Writer::FindTable(const TableRef& table) const
{
    if (auto found = LookUpTable(table.Name))
        return *found;
    throw EDatabaseError(EngineError::UnknownTable, QString("Table '%1' not found").arg(table.Name));
}

ScopeTable Writer::MakeScopeTable(const TableRef& table) const
{
    return ScopeTable{.Name = table.Name, .Alias = table.Alias, .Table = FindTable(table)};
}

// Names and types

void Writer::UnknownField(const QString& name) const
{
    throw EDatabaseError(EngineError::UnknownField, QString("Field '%1' not found").arg(name));
}

// The expression as the user typed it, cut from the statement by its offsets. Runs of white space,
// line breaks included, shrink to one blank so that the text can serve as a column name.
QString Writer::SourceText(const Expr& expr) const
{
    return m_text.mid(expr.Begin, expr.End - expr.Begin).simplified();
}

// Bind calls this to learn the parameter's type, so a parameter without a value is reported before
// any SQL is written for it.
Value Writer::ParamValue(const Expr& expr) const
{
    if (!m_context || expr.Number >= m_context->Params.size())
        ThrowSyntaxError(m_text, expr.Begin, QString("the parameter %1 has no value").arg(expr.Name));
    return m_context->Params[expr.Number];
}

// Resolves a name from the innermost scope outwards, which is how a sub-select reaches the columns
// of the select around it. In each scope the tables come before the aliases of the select list,
// and the first table that has the field wins.
void Writer::BindColumn(Expr& expr)
{
    for (qsizetype depth = m_scopes.size() - 1; depth >= 0; --depth) {
        const Scope& scope = m_scopes[depth];
        for (const ScopeTable& table : scope.Tables) {
            if (!expr.Qualifier.isEmpty()) {
                // A table with an alias answers to the alias alone; without one, the qualifier is
                // compared as a table key, so a path or the .dat ending makes no difference.
                const bool named = table.Alias.isEmpty()
                                       ? TableKey(expr.Qualifier) == TableKey(table.Name)
                                       : table.Alias.compare(expr.Qualifier, Qt::CaseInsensitive) == 0;
                if (!named)
                    continue;
            }
            const int index = table.Table.Layout.FieldIndex(expr.Name);
            if (index < 0)
                continue;
            const FieldDef& field = table.Table.Layout.Fields[index];
            // The bare name is enough only for the single, unaliased table of the innermost scope.
            // A column of an outer scope must carry its table, or a field of the same name in the
            // inner table would capture it.
            const bool qualified = !table.Alias.isEmpty() || scope.Tables.size() > 1 || depth != m_scopes.size() - 1 ||
                                   !expr.Qualifier.isEmpty();
            expr.Sql = (qualified ? table.Qualifier() + "." : QString()) + QuoteName(field.Name);
            expr.Field = field;
            expr.Type = ValueTypeOf(field.Type);
            // Remembers that the column's own collation already ignores ASCII case, so later code
            // can leave out COLLATE and keep the index usable.
            expr.Nocase = field.Type == FieldType::String || field.Type == FieldType::Memo;
            return;
        }
        // An alias belongs to no table, so only an unqualified name can mean one. Field stays
        // unset in this case.
        if (expr.Qualifier.isEmpty())
            for (const auto& [alias, type] : scope.Aliases)
                if (alias.compare(expr.Name, Qt::CaseInsensitive) == 0) {
                    expr.Sql = QuoteName(alias);
                    expr.Type = type;
                    return;
                }
    }
    UnknownField(expr.Qualifier.isEmpty() ? expr.Name : expr.Qualifier + "." + expr.Name);
}

// Works from the leaves up, because a node's type follows from its arguments. Sub-selects are not
// entered here; SelectSql binds them when it writes them, with the outer scopes still open.
void Writer::Bind(Expr& expr)
{
    switch (expr.Kind) {
    case ExprKind::Literal:
        expr.Type = expr.TextLiteral     ? ValueType::Text
                    : !expr.Op.isEmpty() ? ValueType::Boolean
                                         : TypeOfValue(expr.Literal);
        return;
    case ExprKind::Param: expr.Type = TypeOfValue(ParamValue(expr)); return;
    case ExprKind::Column: BindColumn(expr); return;
    default: break;
    }
    for (const ExprPtr& arg : expr.Args)
        Bind(*arg);
    // A missing argument counts as Unknown, so functions without arguments need no check of their
    // own.
    const auto argType = [&expr](int i) { return i < expr.Args.size() ? expr.Args[i]->Type : ValueType::Unknown; };
    switch (expr.Kind) {
    case ExprKind::Negate: expr.Type = argType(0); break;
    case ExprKind::Arithmetic:
        // A "+" with text on either side is concatenation. Val relies on the Text type set here to
        // write it as "||".
        if (expr.Op == "||" || (expr.Op == "+" && (argType(0) == ValueType::Text || argType(1) == ValueType::Text)))
            expr.Type = ValueType::Text;
        else
            expr.Type = NumericType(argType(0), argType(1));
        break;
    case ExprKind::Function:
        if (QStringList{"UPPER", "LOWER", "TRIM", "LTRIM", "RTRIM", "SUBSTRING", "REPLACE"}.contains(expr.Op))
            expr.Type = ValueType::Text;
        else if (QStringList{"LENGTH", "CHAR_LENGTH", "OCCURS", "EXTRACT"}.contains(expr.Op))
            expr.Type = ValueType::Integer;
        else if (expr.Op == "TEXTSEARCH")
            expr.Type = ValueType::Boolean;
        else if (expr.Op == "CURRENT_DATE")
            expr.Type = ValueType::Date;
        else if (expr.Op == "CURRENT_TIMESTAMP")
            expr.Type = ValueType::DateTime;
        else if (expr.Op == "CAST")
            expr.Type = QStringList{"CHAR", "VARCHAR", "MEMO", "TEXT"}.contains(expr.Name) ? ValueType::Text
                        : QStringList{"FLOAT", "REAL", "DOUBLE", "NUMERIC", "DECIMAL"}.contains(expr.Name)
                            ? ValueType::Float
                        : expr.Name == "DATE"      ? ValueType::Date
                        : expr.Name == "TIMESTAMP" ? ValueType::DateTime
                                                   : ValueType::Integer;
        else
            expr.Type = argType(0);
        break;
    case ExprKind::Aggregate:
        // COUNT gives an integer whatever it counts and AVG a float; an aggregate not named here,
        // such as MIN or MAX, takes the type of its argument.
        if (expr.Op == "COUNT")
            expr.Type = ValueType::Integer;
        else if (expr.Op == "AVG")
            expr.Type = ValueType::Float;
        else if (expr.Op == "SUM")
            expr.Type = argType(0) == ValueType::Float ? ValueType::Float : ValueType::Integer;
        else
            expr.Type = argType(0);
        break;
    case ExprKind::Case: {
        // The arguments lie as an optional subject, then pairs of WHEN and THEN, then an optional
        // ELSE. Starting one past the first WHEN and going by twos visits the THEN results only:
        // with a subject and an ELSE, [s, w, t, e] visits index 2 and stops.
        const int first = expr.HasSubject ? 1 : 0;
        for (int i = first + 1; i < expr.Args.size(); i += 2)
            if (expr.Args[i]->Type != ValueType::Unknown) {
                // The first result with a known type decides. A THEN NULL has none and is passed
                // over, and ELSE is asked only when no THEN could tell.
                expr.Type = expr.Args[i]->Type;
                break;
            }
        if (expr.Type == ValueType::Unknown && expr.HasElse)
            expr.Type = expr.Args.last()->Type;
        break;
    }
    case ExprKind::SubSelect:
    case ExprKind::Star: expr.Type = ValueType::Unknown; break;
    // What remains are the conditions, from AND to EXISTS.
    default: expr.Type = ValueType::Boolean; break;
    }
}

// Values

Value Writer::Adapt(const Expr& literal, ValueType type, bool written) const
{
    Value value;
    bool booleanWord = false;
    if (literal.Kind == ExprKind::Literal) {
        value = literal.Literal;
        // The words TRUE and FALSE are remembered apart from numbers, so that they are not read as
        // a count of days below.
        booleanWord = !literal.Op.isEmpty();
    } else if (literal.Kind == ExprKind::Param) {
        value = ParamValue(literal);
    } else if (literal.Op == "CURRENT_DATE") {
        value = Value(Today());
    } else if (literal.Op == "CURRENT_TIMESTAMP") {
        value = Value(Now());
    }
    // NULL has no type to convert to, and the callers test for it themselves.
    if (value.IsNull())
        return value;
    switch (type) {
    case ValueType::Date:
    case ValueType::DateTime:
        if (value.IsDateTime())
            return StoredDateText(value.AsDateTime(), type, written);
        // Text against a date must be readable as one. Otherwise the statement fails at the
        // literal's position, rather than comparing unlike texts and quietly finding nothing.
        if (value.IsText()) {
            if (const auto moment = ReadDateLiteral(value.AsString()))
                return StoredDateText(*moment, type, written);
            ThrowSyntaxError(m_text, literal.Begin,
                             QString("'%1' is not a date; dates are written 'yyyy-mm-dd'").arg(value.AsString()));
        }
        // A plain number is taken as a count of days and turned into a date.
        if ((value.IsInteger() || value.IsFloat()) && !booleanWord)
            return StoredDateText(DateTime::FromDays(value.AsFloat()), type, written);
        return value;
    case ValueType::Boolean:
        if (booleanWord)
            return value;
        // Conditions are stored as 1 and 0, so a true written as -1 has to become 1 to match them.
        if (value.IsInteger() && value.AsInteger() == -1)
            return Value(1);
        if (value.IsText())
            if (const auto flag = ReadBooleanText(value.AsString()))
                return Value(*flag);
        return value;
    case ValueType::Integer:
    case ValueType::Float:
        if (value.IsText()) {
            bool ok = false;
            const QString text = value.AsString().trimmed();
            // Whole numbers are tried first for an integer field. Text such as "12.5" falls
            // through to the float and stays 12.5, so it is not rounded into a false match; text
            // that is no number at all stays text.
            if (type == ValueType::Integer) {
                const qint64 number = text.toLongLong(&ok);
                if (ok)
                    return Value(number);
            }
            const double number = text.toDouble(&ok);
            if (ok)
                return Value(number);
        }
        return value;
    default:
        // Dates are text in the engine, wherever they go.
        if (value.IsDateTime())
            return StoredDateText(value.AsDateTime(), ValueType::Date, false);
        return value;
    }
}

// The SQL for a value about to be stored in a field. A constant is converted and cut here in the
// program; for any other expression the same shaping is written around it as SQL.
Fragment Writer::Written(Expr& expr, const FieldDef& field)
{
    // SelectSql has bound the expression already; binding again in the same scope only derives the
    // same results anew.
    Bind(expr);
    if (IsConstant(expr)) {
        Value value = Adapt(expr, ValueTypeOf(field.Type), true);
        if (field.Type == FieldType::String && !value.IsNull())
            value = Value(CutText(value.AsString(), field.Size));
        return Fragment::Bound(value);
    }
    // A condition is stored as a plain 1 or 0. CASE sends an undecided one to ELSE, so it is
    // stored as 0 and not as NULL.
    const Fragment value = IsCondition(expr) ? "(CASE WHEN " + Pred(expr, false) + " THEN 1 ELSE 0 END)" : Val(expr);
    switch (field.Type) {
    case FieldType::String:
        if (field.Size <= 0)
            return "NULLIF(" + value + ", '')";
        // The text is cut first and tested for emptiness after: with a size of 3, "abcdef" is
        // stored as "abc", and an empty result as NULL. A size of zero or less, handled above,
        // means no cutting.
        return "NULLIF(SUBSTR(" + value + QString(", 1, %1), '')").arg(field.Size);
    case FieldType::Memo: return "NULLIF(" + value + ", '')";
    // Dates are text, and the first ten characters of a timestamp are its yyyy-mm-dd.
    case FieldType::Date: return expr.Type == ValueType::DateTime ? "SUBSTR(" + value + ", 1, 10)" : value;
    // A date without a time gets midnight, so that every value computed for the field has the same
    // length and sorts correctly as text.
    case FieldType::DateTime: return expr.Type == ValueType::Date ? "(" + value + " || ' 00:00:00.000')" : value;
    default: return value;
    }
}

// Expressions

Fragment Writer::Operand(const Expr& expr)
{
    return Val(WithoutCaseFunction(expr));
}

// Writes an expression as a value. Literals and parameters are bound rather than spelled out, and
// conditions used as values go to Pred.
Fragment Writer::Val(const Expr& expr)
{
    switch (expr.Kind) {
    case ExprKind::Literal: return Fragment::Bound(expr.Literal);
    // Without a target type only dates change, into their text form.
    case ExprKind::Param: return Fragment::Bound(Adapt(expr, ValueType::Unknown, false));
    // This is the text BindColumn prepared, which is why Bind has to run before Val.
    case ExprKind::Column: return expr.Sql;
    case ExprKind::Star: return "*";
    case ExprKind::Negate: return "(-" + Val(*expr.Args[0]) + ")";
    case ExprKind::Arithmetic:
        // Text is joined with "+" as with "||"; an empty part is NULL, and must not empty the whole.
        if (expr.Op == "||" || expr.Type == ValueType::Text)
            return "(IFNULL(" + Val(*expr.Args[0]) + ", '') || IFNULL(" + Val(*expr.Args[1]) + ", ''))";
        return "(" + Val(*expr.Args[0]) + " " + expr.Op + " " + Val(*expr.Args[1]) + ")";
    case ExprKind::Function: return Function(expr);
    case ExprKind::Aggregate: return expr.Op + "(" + (expr.Distinct ? "DISTINCT " : "") + Val(*expr.Args[0]) + ")";
    case ExprKind::Case: return Case(expr);
    case ExprKind::SubSelect: return "(" + SelectSql(*expr.Sub) + ")";
    default: return Pred(expr, false);
    }
}

// Tests for NULL with empty text counted as NULL. Computed text can turn out empty, as TRIM of
// blanks does, so it goes through NULLIF first. A column is tested bare, since Written turns empty
// text into NULL on the way in.
Fragment Writer::NullTest(const Expr& expr, bool isNull)
{
    const Expr& operand = WithoutCaseFunction(expr);
    const QString test = isNull ? " IS NULL" : " IS NOT NULL";
    if (operand.Kind == ExprKind::Column || operand.Type != ValueType::Text)
        return Val(operand) + test;
    return "NULLIF(" + Val(operand) + ", '')" + test;
}

// Writes a condition, or its opposite when negated is set. Negation is carried down to the single
// tests instead of being put in front, so that each can apply its own rule for NULL.
Fragment Writer::Pred(const Expr& expr, bool negated)
{
    switch (expr.Kind) {
    case ExprKind::And:
    case ExprKind::Or: {
        // De Morgan's rule: the opposite of (a AND b) is (not a OR not b), so the connective flips
        // along with both sides.
        const bool isAnd = (expr.Kind == ExprKind::And) != negated;
        return "(" + Pred(*expr.Args[0], negated) + (isAnd ? " AND " : " OR ") + Pred(*expr.Args[1], negated) + ")";
    }
    // Two NOTs cancel out here without leaving a trace in the SQL.
    case ExprKind::Not: return Pred(*expr.Args[0], !negated);
    case ExprKind::Compare: return Compare(expr.Op, expr.Args[0].get(), expr.Args[1].get(), negated);
    // The test's own NOT and the one from outside cancel: NOT (x IS NOT NULL) has both flags set,
    // they are equal, and x IS NULL is written.
    case ExprKind::IsNull: return NullTest(*expr.Args[0], expr.Negated == negated);
    case ExprKind::In: {
        const Expr& operand = WithoutCaseFunction(*expr.Args[0]);
        Fragment left = Val(operand);
        // The values of a sub-select are not known while writing, so they may hold letters beyond
        // ASCII and need the full folding. One list item that is not constant or not ASCII has the
        // same effect.
        bool folding = expr.Sub != nullptr;
        for (qsizetype i = 1; i < expr.Args.size() && !folding; ++i)
            folding = !IsConstant(*expr.Args[i]) || !NocaseFolds(Adapt(*expr.Args[i], operand.Type, false));
        // The collation goes on the left operand, because that is the side whose collation the
        // engine uses for IN.
        if (operand.Type == ValueType::Text)
            left += folding ? " COLLATE CASEFOLD" : (operand.Nocase ? "" : " COLLATE NOCASE");
        Fragment condition;
        if (expr.Sub) {
            condition = left + " IN (" + SelectSql(*expr.Sub) + ")";
        } else {
            QList<Fragment> items;
            bool withNull = false;
            for (qsizetype i = 1; i < expr.Args.size(); ++i) {
                const Expr& item = *expr.Args[i];
                if (!IsConstant(item)) {
                    items.append(Val(item));
                    continue;
                }
                const Value value = Adapt(item, operand.Type, false);
                // NULL inside an IN list matches nothing in SQL. It is taken out and tested
                // separately: Name IN ('a', NULL) becomes (Name IN ('a') OR Name IS NULL).
                if (value.IsNull())
                    withNull = true;
                else
                    items.append(Fragment::Bound(value));
            }
            // The list is empty here when NULL was its only kind of item; "0" then leaves the
            // decision to the NULL test added below.
            condition = items.isEmpty() ? Fragment("0") : left + " IN (" + Joined(items, ", ") + ")";
            if (withNull)
                condition = "(" + condition + " OR " + NullTest(*expr.Args[0], true) + ")";
        }
        // NOT IN goes through NotTrue, so a row whose operand is NULL passes when the list does
        // not name NULL.
        return expr.Negated != negated ? NotTrue(condition) : condition;
    }
    case ExprKind::Between: {
        const Expr& operand = WithoutCaseFunction(*expr.Args[0]);
        Fragment left = Val(operand);
        const auto nocaseBound = [&](const Expr& limit) {
            return IsConstant(limit) && NocaseFolds(Adapt(limit, operand.Type, false));
        };
        // Both limits share the one collation on the left operand, so a single limit with letters
        // beyond ASCII, or one that is not constant, moves the whole test to CASEFOLD.
        if (operand.Type == ValueType::Text)
            left += !nocaseBound(*expr.Args[1]) || !nocaseBound(*expr.Args[2])
                        ? " COLLATE CASEFOLD"
                        : (operand.Nocase ? "" : " COLLATE NOCASE");
        const auto bound = [&](const Expr& limit) {
            return IsConstant(limit) ? Fragment::Bound(Adapt(limit, operand.Type, false)) : Val(limit);
        };
        const Fragment condition = left + " BETWEEN " + bound(*expr.Args[1]) + " AND " + bound(*expr.Args[2]);
        return expr.Negated != negated ? NotTrue(condition) : condition;
    }
    case ExprKind::Like: {
        // The engine's LIKE ignores the case of A to Z only; a pattern with other letters, or one that is not
        // given in the text, matches the folded text with its folded self.
        bool folding = false;
        // Starts at 1 to look at the pattern and, where given, the escape character. The text
        // searched comes from the rows and does not count.
        for (qsizetype i = 1; i < expr.Args.size() && !folding; ++i)
            folding = !IsConstant(*expr.Args[i]) || !NocaseFolds(Adapt(*expr.Args[i], ValueType::Text, false));
        const auto operand = [&](qsizetype i) { return folding ? Folded(Val(*expr.Args[i])) : Val(*expr.Args[i]); };
        Fragment condition = operand(0) + " LIKE " + operand(1);
        // The escape character is folded together with the pattern; otherwise a letter used as
        // escape could stop matching its own occurrences there.
        if (expr.Args.size() > 2)
            condition += " ESCAPE " + operand(2);
        return expr.Negated != negated ? NotTrue(condition) : condition;
    }
    case ExprKind::Exists: return (negated ? "NOT EXISTS (" : "EXISTS (") + SelectSql(*expr.Sub) + ")";
    case ExprKind::Function:
        if (expr.Op == "TEXTSEARCH")
            return negated ? NotTrue(TextSearch(expr)) : TextSearch(expr);
        break;
    case ExprKind::Literal:
        // TRUE and FALSE become a bound value with the negation already worked in.
        if (const auto truth = BooleanConstant(expr))
            return Fragment::Bound(Value(*truth != negated));
        break;
    default: break;
    }
    // What is left is a plain value used as a condition, such as a boolean column. Under NOT, a
    // NULL in it counts as false, so the negation holds.
    return negated ? NotTrue(Val(expr)) : Val(expr);
}

// Writes a comparison after bringing it to one shape, with a constant, if there is just one, on
// the right. From there the cases run from special to general, and each returns as soon as it
// applies, so their order matters.
Fragment Writer::Compare(QString op, const Expr* left, const Expr* right, bool negated)
{
    if (IsConstant(*left) && !IsConstant(*right)) {
        std::swap(left, right);
        op = Mirrored(op);
    }
    // "(condition) = False" holds where the condition does not.
    if (IsCondition(*left) && (op == "=" || op == "<>"))
        if (const auto truth = BooleanConstant(*right))
            return Pred(*left, ((op == "=") == *truth) ? negated : !negated);
    if (negated) {
        // With a value from the rows on the right, either side may be NULL, so the whole
        // comparison is wrapped. Against a constant the opposite operator is enough: NULL ranks
        // below every value, so a NULL x satisfies x < 5 and fails x >= 5.
        if (!IsConstant(*right))
            return NotTrue(Compare(op, left, right, false));
        op = Negated(op);
    }
    // Whether a text occurs at all is the common question, and INSTR answers it without counting.
    if (left->Kind == ExprKind::Function && left->Op == "OCCURS" && IsConstant(*right) &&
        (op == ">" || op == "=" || op == "<>")) {
        // A count is not negative, so "> 0" and "<> 0" ask the same thing and share one answer,
        // while "= 0" asks for absence.
        const Value limit = Adapt(*right, ValueType::Integer, false);
        if (!limit.IsNull() && limit.AsInteger() == 0) {
            const bool folding = OccursIgnoringCase(*left);
            // When case is ignored, the UPPER or LOWER around the whole is only a signal. Its
            // argument is what gets folded, and the part is folded alike.
            const Fragment whole = folding ? Folded(Val(*left->Args[1]->Args[0])) : Val(*left->Args[1]);
            const Fragment part = folding ? Folded(Val(*left->Args[0])) : Val(*left->Args[0]);
            // INSTR gives NULL when either text is NULL; that counts as not found.
            const Fragment found = "IFNULL(INSTR(" + whole + ", " + part + "), 0)";
            return found + (op == "=" ? " = 0" : " > 0");
        }
    }
    const Expr& field = WithoutCaseFunction(*left);
    if (!IsConstant(*right)) {
        // Two texts from the rows: either may hold letters beyond ASCII.
        const Expr& other = WithoutCaseFunction(*right);
        // Either side may lack a type, as a sub-select does; the other then decides whether this
        // is a comparison of texts.
        const ValueType type = field.Type != ValueType::Unknown ? field.Type : other.Type;
        Fragment sql = Val(field);
        if (type == ValueType::Text)
            sql += " COLLATE CASEFOLD";
        return sql + " " + op + " " + Val(other);
    }

    const Value value = Adapt(*right, field.Type, false);
    // A NULL, and so an empty text, is below every value.
    if (value.IsNull()) {
        // Since NULL is the lowest value, everything is at or above it and nothing is below it.
        // These two answers hold for every row and need no look at the field.
        if (op == ">=")
            return "1";
        if (op == "<")
            return "0";
        // Being equal to the lowest value, or at most equal to it, means being NULL; "<>" and ">"
        // both mean not being NULL.
        return NullTest(*left, op == "=" || op == "<=");
    }
    const ValueType type = field.Type != ValueType::Unknown ? field.Type : TypeOfValue(value);
    const bool text = type == ValueType::Text;
    // An ASCII value is left to NOCASE, the column's own collation, which keeps its index.
    const bool folding = text && !NocaseFolds(value);
    // Only in a filter does a trailing star ask for a prefix, and only in a literal: Name = 'Sm*'
    // finds what begins with Sm. A parameter that ends in a star is compared as it stands.
    if (m_filter && (op == "=" || op == "<>") && right->Kind == ExprKind::Literal && right->TextLiteral && text &&
        value.AsString().endsWith('*')) {
        // The star is dropped and the rest escaped before "%" is added, so 'a_b*' becomes a\_b%
        // and only the last sign is a wildcard.
        const QString prefix = LikeEscaped(value.AsString().chopped(1)) + "%";
        const Fragment subject = folding ? Folded(Val(field)) : Val(field);
        const Fragment pattern = Fragment::Bound(folding ? FoldCase(prefix) : prefix);
        if (op == "=")
            return subject + " LIKE " + pattern + " ESCAPE '\\'";
        // A NULL does not begin with the prefix, but NOT LIKE would give NULL for it, so it is let
        // in explicitly.
        return "(" + subject + " NOT LIKE " + pattern + " ESCAPE '\\' OR " + NullTest(*left, true) + ")";
    }
    Fragment sql = Val(field);
    if (folding)
        sql += " COLLATE CASEFOLD";
    else if (text && !field.Nocase)
        sql += " COLLATE NOCASE";
    // The exact comparison. Where an index range is added below, the range only narrows the rows
    // to look at, and this condition still decides.
    Fragment condition = sql + " " + op + " " + Fragment::Bound(value);
    // Every text that folds to the value begins with the value's ASCII, in any case: a range of the column's index.
    if (folding && op == "=" && field.Kind == ExprKind::Column && field.Nocase)
        if (const auto range = NocaseRangeOfAsciiLead(value.AsString()))
            condition = "(" + Val(field) + " >= " + Fragment::Bound(range->From) + " AND " + Val(field) + " < " +
                        Fragment::Bound(range->Before) + " AND " + condition + ")";
    // NULL differs from the value and ranks below it, so x < 5 becomes (x < 5 OR x IS NULL). With
    // "=", ">" and ">=" the engine already leaves NULL out.
    if (op == "<>" || op == "<" || op == "<=")
        return "(" + condition + " OR " + NullTest(*left, true) + ")";
    return condition;
}

// Writes a function call under the engine's name for it, or as an expression with the same result
// where a plain call would not do.
Fragment Writer::Function(const Expr& expr)
{
    QList<Fragment> args;
    for (const ExprPtr& arg : expr.Args)
        args.append(Val(*arg));
    const QString& name = expr.Op;
    if (name == "OCCURS") {
        const bool folding = OccursIgnoringCase(expr);
        const Fragment part = folding ? Folded(args[0]) : args[0];
        const Fragment whole = folding ? Folded(Val(*expr.Args[1]->Args[0])) : args[1];
        // Counts by removal: taking "an" out of "banana" leaves 2 of 6 characters, and (6 - 2) / 2
        // gives 2 occurrences. An empty part would divide by zero, which the engine answers with
        // NULL, and IFNULL makes that 0.
        return "IFNULL((LENGTH(" + whole + ") - LENGTH(REPLACE(" + whole + ", " + part + ", ''))) / LENGTH(" + part +
               "), 0)";
    }
    if (name == "TEXTSEARCH")
        return TextSearch(expr);
    if (name == "SUBSTRING")
        return "SUBSTR(" + Joined(args, ", ") + ")";
    if (name == "CHAR_LENGTH")
        return "LENGTH(" + Joined(args, ", ") + ")";
    if (name == "EXTRACT") {
        static const QHash<QString, QString> formats{{"YEAR", "%Y"}, {"MONTH", "%m"},  {"DAY", "%d"},
                                                     {"HOUR", "%H"}, {"MINUTE", "%M"}, {"SECOND", "%S"}};
        // STRFTIME returns text with leading zeros; the cast turns "07" into 7, so the result
        // compares as the integer that Bind declared.
        return QString("CAST(STRFTIME('%1', ").arg(formats.value(expr.Name)) + args[0] + ") AS INTEGER)";
    }
    if (name == "CAST") {
        // Bind has already sorted the target type names into these few value types, so the names
        // themselves no longer matter.
        switch (expr.Type) {
        case ValueType::Text: return "CAST(" + args[0] + " AS TEXT)";
        case ValueType::Float: return "CAST(" + args[0] + " AS REAL)";
        // Keeps the yyyy-mm-dd at the start, which drops the time from a timestamp.
        case ValueType::Date: return "SUBSTR(CAST(" + args[0] + " AS TEXT), 1, 10)";
        case ValueType::DateTime: return args[0];
        default: return "CAST(" + args[0] + " AS INTEGER)";
        }
    }
    // The program's clock is read while the SQL is written and the result bound, so the engine
    // sees one fixed moment for all rows.
    if (name == "CURRENT_DATE" || name == "CURRENT_TIMESTAMP")
        return Fragment::Bound(Adapt(expr, expr.Type, false));
    return name + "(" + Joined(args, ", ") + ")";
}

// Writes a search for words in a text: every word must occur, in any order. The first argument
// holds the words, the second the text.
Fragment Writer::TextSearch(const Expr& expr)
{
    const Expr& words = *expr.Args[0];
    const Fragment text = Val(*expr.Args[1]);
    // Words that come from the rows cannot be split while writing, so they are looked for as one
    // piece anywhere in the text, with case folded.
    if (!IsConstant(words))
        return "INSTR(" + Folded("IFNULL(" + text + ", '')") + ", " + Folded(Val(words)) + ") > 0";

    // Word by word: each must stand in the text between separators, or at its start or end.
    static const QString kSeparators = QStringLiteral("\t\r\n.,;:!?()<>\"'/-");
    Fragment spaced = "IFNULL(" + text + ", '')";
    // Each separator is replaced by a blank through one more nested REPLACE. CHAR with the code
    // spares quoting signs such as the apostrophe.
    for (const QChar c : kSeparators)
        spaced = "REPLACE(" + spaced + QString(", CHAR(%1), ' ')").arg(c.unicode());
    // Blanks at both ends let the first and last word match like the others: "Red, green" becomes
    // " Red  green ", which holds " red " and " green " when case is ignored.
    spaced = "(' ' || " + spaced + " || ' ')";
    // Letters of every script make words, not only those of ASCII.
    static const QRegularExpression kWordBreaks(R"([^\w*]+)", QRegularExpression::UseUnicodePropertiesOption);
    const QString given = Adapt(words, ValueType::Text, false).AsString();
    // LIKE ignores ASCII case by itself. Only when the words go beyond ASCII are the text and the
    // patterns both folded.
    const bool folding = !IsAsciiText(given);
    if (folding)
        spaced = Folded(spaced);
    QList<Fragment> conditions;
    for (QString word : given.split(kWordBreaks, Qt::SkipEmptyParts)) {
        // A star at the end of a word leaves its end open: gre* becomes "% gre%", while red
        // becomes "% red %" and does not find "redder".
        const bool prefix = word.endsWith('*');
        if (prefix)
            word.chop(1);
        // A lone star has nothing left to search for and sets no condition.
        if (word.isEmpty())
            continue;
        // The word may contain an underscore, which counts as a word character and would otherwise
        // act as a wildcard.
        const QString pattern = "% " + LikeEscaped(word) + (prefix ? "%" : " %");
        conditions.append(spaced + " LIKE " + Fragment::Bound(folding ? FoldCase(pattern) : pattern) + " ESCAPE '\\'");
    }
    // A search without a single word finds nothing, rather than everything.
    if (conditions.isEmpty())
        return "0";
    if (conditions.size() == 1)
        return conditions[0];
    return "(" + Joined(conditions, " AND ") + ")";
}

Fragment Writer::Case(const Expr& expr)
{
    Fragment sql = "CASE";
    int i = 0;
    const Expr* subject = nullptr;
    if (expr.HasSubject) {
        subject = expr.Args[0].get();
        sql += " " + Val(*subject);
        bool folding = false;
        // The subject carries one collation for all its WHEN values, so one that is not constant
        // or not ASCII moves them all to CASEFOLD. The bound leaves the ELSE out.
        for (qsizetype when = 1; when + 1 < expr.Args.size() - (expr.HasElse ? 1 : 0) && !folding; when += 2)
            folding = !IsConstant(*expr.Args[when]) || !NocaseFolds(Adapt(*expr.Args[when], subject->Type, false));
        if (subject->Type == ValueType::Text && folding)
            sql += " COLLATE CASEFOLD";
        i = 1;
    }
    // Without the ELSE the remainder is whole pairs: [s, w1, t1, w2, t2, e] ends at 5, and i takes
    // the values 1 and 3.
    const qsizetype pairsEnd = expr.Args.size() - (expr.HasElse ? 1 : 0);
    for (; i + 1 < pairsEnd; i += 2) {
        const Expr& when = *expr.Args[i];
        // With a subject, each WHEN is a value converted to the subject's type; without one, it is
        // a condition of its own.
        const Fragment test = subject
                                  ? (IsConstant(when) ? Fragment::Bound(Adapt(when, subject->Type, false)) : Val(when))
                                  : Pred(when, false);
        sql += " WHEN " + test + " THEN " + Val(*expr.Args[i + 1]);
    }
    if (expr.HasElse)
        sql += " ELSE " + Val(*expr.Args.last());
    return sql + " END";
}

// Selects

Fragment Writer::FromSql(const QList<TableRef>& from)
{
    Fragment sql;
    const QList<ScopeTable>& tables = m_scopes.last().Tables;
    for (qsizetype i = 0; i < from.size(); ++i) {
        const TableRef& table = from[i];
        if (i > 0)
            sql += table.Join.isEmpty() ? ", " : " " + table.Join + " ";
        sql += tables[i].Table.Sql;
        if (!table.Alias.isEmpty())
            sql += " AS " + QuoteName(table.Alias);
        if (table.On) {
            // All the tables are already in scope, so a join condition may name any of them.
            Bind(*table.On);
            sql += " ON " + Pred(*table.On, false);
        }
    }
    return sql;
}

// Writes the terms of GROUP BY and ORDER BY. The words TRUE and FALSE carry an Op and so are not
// taken for positions.
Fragment Writer::ListSql(QList<ExprPtr>& list, bool positionsAllowed)
{
    QList<Fragment> items;
    for (const ExprPtr& item : list) {
        // ORDER BY 2 names the second column; a bound 2 would be a constant.
        if (positionsAllowed && item->Kind == ExprKind::Literal && item->Literal.IsInteger() && item->Op.isEmpty()) {
            items.append(QString::number(item->Literal.AsInteger()));
            continue;
        }
        Bind(*item);
        items.append(Val(*item));
    }
    return Joined(items, ", ");
}

// Writes a whole select. When targets are given, the rows go into those fields, and each item is
// shaped by Written for the field at the same position. Binding happens clause by clause, just
// before each is written.
Fragment Writer::SelectSql(Select& select, const QList<FieldDef>* targets)
{
    Fragment head;
    Fragment order;
    // Only the rows that a query shows need names; a sub-select's columns are nobody's to read.
    const bool named = m_scopes.isEmpty() && !targets;
    {
        Scope scope;
        for (const TableRef& table : select.From)
            scope.Tables.append(MakeScopeTable(table));
        ScopeGuard guard(*this, scope);

        QList<Fragment> items;
        QList<std::pair<QString, ValueType>> aliases;
        for (qsizetype i = 0; i < select.Items.size(); ++i) {
            SelectItem& item = select.Items[i];
            if (!item.Expression) {
                if (item.StarQualifier.isEmpty()) {
                    items.append("*");
                    continue;
                }
                // Finds the table by the same rule as BindColumn, so a table with an alias is not
                // found under its own name.
                const auto table = std::find_if(
                    m_scopes.last().Tables.cbegin(), m_scopes.last().Tables.cend(),
                    [&item](const ScopeTable& candidate) {
                        return (candidate.Alias.isEmpty()
                                    ? TableKey(candidate.Name) == TableKey(item.StarQualifier)
                                    : candidate.Alias.compare(item.StarQualifier, Qt::CaseInsensitive) == 0);
                    });
                if (table == m_scopes.last().Tables.cend())
                    throw EDatabaseError(EngineError::UnknownTable,
                                         QString("Table '%1' not found").arg(item.StarQualifier));
                items.append(table->Qualifier() + ".*");
                continue;
            }
            Expr& expr = *item.Expression;
            Bind(expr);
            Fragment sql = targets && i < targets->size() ? Written(expr, (*targets)[i]) : Val(expr);
            QString name = item.Alias;
            // Gives an unnamed aggregate a readable heading: SUM(Price) becomes "Sum Of Price" and
            // COUNT(*) "Count Of *". Field is set for a column here, because no aliases are known
            // yet that the name could have matched.
            if (name.isEmpty() && named && expr.Kind == ExprKind::Aggregate) {
                const Expr& arg = *expr.Args[0];
                const QString of = arg.Kind == ExprKind::Star     ? QString("*")
                                   : arg.Kind == ExprKind::Column ? arg.Field->Name
                                                                  : SourceText(arg);
                name = expr.Op.left(1) + expr.Op.mid(1).toLower() + " Of " + of;
            } else if (name.isEmpty() && named && expr.Kind != ExprKind::Column) {
                // A computed column is headed by its own source text. Plain columns are left out,
                // as they already have a name.
                name = SourceText(expr);
            }
            if (!name.isEmpty()) {
                sql += " AS " + QuoteName(name);
                aliases.append({name, expr.Type});
            }
            items.append(sql);
        }
        // Set only after the whole list is written, so one item cannot refer to another's alias,
        // while the clauses that follow can.
        m_scopes.last().Aliases = aliases;

        head = QString("SELECT ") + (select.Distinct ? "DISTINCT " : "") + Joined(items, ", ");
        if (!select.From.isEmpty())
            head += " FROM " + FromSql(select.From);
        if (select.Where) {
            Bind(*select.Where);
            head += " WHERE " + Pred(*select.Where, false);
        }
        if (!select.GroupBy.isEmpty())
            head += " GROUP BY " + ListSql(select.GroupBy, true);
        if (select.Having) {
            Bind(*select.Having);
            head += " HAVING " + Pred(*select.Having, false);
        }
        if (!select.OrderBy.isEmpty()) {
            QList<Fragment> terms;
            for (OrderItem& item : select.OrderBy) {
                // Each term goes through ListSql in a list of its own, so that DESC can be
                // attached to that term alone.
                QList<ExprPtr> one{item.Expression};
                terms.append(ListSql(one, true) + (item.Descending ? " DESC" : ""));
            }
            order = " ORDER BY " + Joined(terms, ", ");
        }
    }
    // The scope is closed by now, so the second select does not see the first one's tables, and
    // outermost columns there are named in the same way.
    if (select.Union)
        head += QString(select.UnionAll ? " UNION ALL " : " UNION ") + SelectSql(*select.Union, targets);
    // The ORDER BY was bound while the first select's scope was open but is written after the
    // union, since SQL allows it only at the end, where it sorts the combined rows. The limit
    // comes last and counts those rows too.
    head += order;
    if (select.Top)
        head += QString(" LIMIT %1").arg(*select.Top);
    return head;
}

}  // namespace dialect
