/*
 * Compares the SQL and the bound values that the dialect translation produces with expected texts,
 * without opening a database. Filters are translated against one table's layout, scripts against a
 * context whose lookup function finds the tables of a pretend folder. The layouts are built once
 * and shared by the tests. Further tests check that bad or oversized text raises an error with the
 * right code and message, and that a script's later statements know the tables its earlier ones
 * create. Literals appear in the SQL mostly as placeholders, so the values are checked separately
 * and in order.
 */
#include "store/dialect.h"
#include "store/store_error.h"
#include "store/table_sql.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

namespace {

// Sets the file name and the fields and leaves the rest of the definition at its defaults, so
// these tables begin without indexes. The name carries no folder, because the lookup below
// compares it with the last part of a path.
TableDef Layout(const char* fileName, QList<FieldDef> fields)
{
    TableDef table;
    table.FileName = fileName;
    table.Fields = std::move(fields);
    return table;
}

// The types and sizes decide expected results. FullName holds just 8 characters, so that cutting
// shows on a short word; RecordDate takes a date with a time and Birthday one without, so the same
// literal is bound in two forms. "Group" is also a keyword, to be accepted as a field name.
const TableDef& Members()
{
    static const TableDef table = Layout("qvn_main.dat", {{"Index", FieldType::AutoInc},
                                                          {"Email", FieldType::String, 80},
                                                          {"FullName", FieldType::String, 8},
                                                          {"Country", FieldType::String, 30},
                                                          {"RecordDate", FieldType::DateTime},
                                                          {"Birthday", FieldType::Date},
                                                          {"Tagged", FieldType::Boolean},
                                                          {"BounceCount", FieldType::Integer},
                                                          {"AdminSentCount", FieldType::Integer},
                                                          {"UserSentCount", FieldType::Integer},
                                                          {"GroupHit", FieldType::Integer},
                                                          {"SearchHit", FieldType::Integer},
                                                          {"Group", FieldType::Integer},
                                                          {"Comments", FieldType::Memo}});
    return table;
}

// "Index", "UserID" and others occur in several tables on purpose: statements that join them show
// which table an unqualified name belongs to.
const QList<TableDef>& Tables()
{
    static const QList<TableDef> tables = {
        Members(),
        Layout("qvn_link.dat",
               {{"Index", FieldType::AutoInc}, {"UserID", FieldType::Integer}, {"GroupID", FieldType::Integer}}),
        Layout("qvn_hist.dat", {{"Index", FieldType::AutoInc},
                                {"UserID", FieldType::Integer},
                                {"Email", FieldType::String, 80},
                                {"HistoryCode", FieldType::Integer},
                                {"Date", FieldType::DateTime},
                                {"DetailID", FieldType::Integer},
                                {"Detail", FieldType::Memo}}),
        Layout("qvn_stat.dat", {{"Index", FieldType::AutoInc},
                                {"Group", FieldType::Integer},
                                {"Date", FieldType::Date},
                                {"Month", FieldType::Integer},
                                {"Movement", FieldType::Integer},
                                {"Subscribes", FieldType::Integer},
                                {"DBRecordTotal", FieldType::Integer}})};
    return tables;
}

/// The tables of a folder "/lists/one/", found by path or by name, as the database names them.
DialectContext FolderContext(QList<Value> params = {})
{
    DialectContext context;
    context.Params = std::move(params);
    // Answers with the quoted database name and the layout. The lambda captures nothing and reads
    // static tables, so the context can be copied and outlive this function.
    context.FindTable = [](const QString& name) -> std::optional<DialectTable> {
        // Without a slash lastIndexOf gives -1, and mid(0) keeps the whole name. So
        // "/lists/one/qvn_main.dat" becomes "qvn_main.dat", and "qvn_link" gets its ending in the
        // next step. The folder itself is not compared.
        QString file = name.mid(name.lastIndexOf('/') + 1);
        if (!file.endsWith(".dat", Qt::CaseInsensitive))
            file += ".dat";
        for (const TableDef& table : Tables())
            if (table.FileName.compare(file, Qt::CaseInsensitive) == 0)
                return DialectTable{QuoteName(table.Name()), table};
        // Names under "\Memory\" end here too, as they have no forward slash and match no file.
        // Such a table is known only if the script creates it.
        return std::nullopt;
    };
    return context;
}

/// Values as a test writes them: 'text', numbers bare, NULL.
QString Describe(const QList<Value>& values)
{
    // NULL is tested first, and the quotes keep the text '5' apart from the number 5, so a literal
    // bound with the wrong type fails the comparison. Quotes inside a text are not doubled; the
    // result is for comparing, not for running.
    QStringList parts;
    for (const Value& value : values)
        parts.append(value.IsNull() ? "NULL" : value.IsText() ? "'" + value.AsString() + "'" : value.AsString());
    return parts.join(", ");
}

// The values are in Describe's form, in the order of the question marks in the SQL.
struct Expected {
    const char* text;
    const char* sql;
    const char* values;
};

}  // namespace

// Since NULL counts as lowest, "<", "<=" and "<>" against a literal gain an IS NULL branch, while
// ">", ">=" and "=" need none. Negation is pushed inward: NOT (a = x AND b < 2) becomes "a differs
// or is NULL, or b >= 2", where b needs no extra branch because a NULL b was below 2. IN yields
// NULL for an empty field, so its negation first turns that into 0 with IFNULL.
TEST(DialectFilter, TranslatesComparisonsWithTheNullAndCaseRules)
{
    // Some values are worked out during translation. In '5%_x*' only the final star is a wildcard,
    // so it becomes a percent sign and the two characters before x are escaped. The number 15
    // compared with a date is a count of days from 1899-12-30, which gives 1900-01-14. Counting
    // with OCCURS removes the matches and divides the lost length by that of the searched text:
    // "XaX" shrinks from 3 to 1, so X occurs twice. That is why 'X' is bound twice there, while a
    // test against 0 needs just INSTR.
    const Expected cases[] = {
        // Empty text is NULL, and NULL is below every value where a field meets a literal.
        {R"("Email" IS NOT NULL)", R"("Email" IS NOT NULL)", ""},
        {R"("Email" <> '')", R"("Email" IS NOT NULL)", ""},
        {R"("Email" = '')", R"("Email" IS NULL)", ""},
        {R"(("Country" = NULL) or ("BounceCount" > 2))", R"(("Country" IS NULL OR "BounceCount" > ?))", "2"},
        {R"("GroupHit"<>3)", R"(("GroupHit" <> ? OR "GroupHit" IS NULL))", "3"},
        {R"("BounceCount" <= 1)", R"(("BounceCount" <= ? OR "BounceCount" IS NULL))", "1"},
        {R"("BounceCount" >= 2)", R"("BounceCount" >= ?)", "2"},
        {R"("RecordDate" < '2024-01-05')", R"(("RecordDate" < ? OR "RecordDate" IS NULL))",
         "'2024-01-05 00:00:00.000'"},
        // With the literal on the left the sides swap, and so does the rule.
        {R"('2015-03-12' < "RecordDate")", R"("RecordDate" > ?)", "'2015-03-12 00:00:00.000'"},
        {R"(3 >= "GroupHit")", R"(("GroupHit" <= ? OR "GroupHit" IS NULL))", "3"},
        // A condition compared with False holds where the condition does not, NULL rows included.
        {R"(("Country" = 'France') = False)", R"(("Country" <> ? OR "Country" IS NULL))", "'France'"},
        {R"(NOT ("Country" = 'France' AND "BounceCount" < 2))",
         R"((("Country" <> ? OR "Country" IS NULL) OR "BounceCount" >= ?))", "'France', 2"},
        {R"(NOT "BounceCount" IN (1, 2))", R"(NOT IFNULL("BounceCount" IN (?, ?), 0))", "1, 2"},
        {R"("Country" IN ('FR', ''))", R"(("Country" IN (?) OR "Country" IS NULL))", "'FR'"},
        // UPPER gives way to the column's own collation, so that its index serves.
        {R"(UPPER("Email") = 'A@B.C')", R"("Email" = ?)", "'A@B.C'"},
        {R"(TRIM("Country") = 'fr')", R"(TRIM("Country") COLLATE NOCASE = ?)", "'fr'"},
        {R"('abc' = 'ABC')", R"(? COLLATE NOCASE = ?)", "'abc', 'ABC'"},
        {R"("FullName" + ' ' + "Country" = 'Jo FR')",
         R"((IFNULL((IFNULL("FullName", '') || IFNULL(?, '')), '') || IFNULL("Country", '')) COLLATE NOCASE = ?)",
         "' ', 'Jo FR'"},
        // Prefix patterns, in filters only.
        {R"("Email" = 'jo*')", R"("Email" LIKE ? ESCAPE '\')", "'jo%'"},
        {R"("Email" <> '5%_x*')", R"(("Email" NOT LIKE ? ESCAPE '\' OR "Email" IS NULL))", R"('5\%\_x%')"},
        // Patterns of their own, with their escape character; NOT LIKE holds where the field is empty.
        {R"("Email" LIKE '%@x\_y.org' ESCAPE '\')", R"("Email" LIKE ? ESCAPE ?)", R"('%@x\_y.org', '\')"},
        {R"("Email" NOT LIKE 'a%' ESCAPE '\')", R"(NOT IFNULL("Email" LIKE ? ESCAPE ?, 0))", R"('a%', '\')"},
        // Booleans, with -1 as true.
        {R"("Tagged" = TRUE)", R"("Tagged" = ?)", "1"},
        {R"("Tagged" = -1)", R"("Tagged" = ?)", "1"},
        {R"("Tagged" = False)", R"("Tagged" = ?)", "0"},
        // Dates meet the stored form of their field.
        {R"("Birthday" BETWEEN '2024-1-1' AND '2024-02-01')", R"("Birthday" BETWEEN ? AND ?)",
         "'2024-01-01', '2024-02-01'"},
        {R"("RecordDate" >= '2024-01-01 01:30:05 PM')", R"("RecordDate" >= ?)", "'2024-01-01 13:30:05.000'"},
        {R"("RecordDate" = '2024-01-01 12:15:00 AM')", R"("RecordDate" = ?)", "'2024-01-01 00:15:00.000'"},
        {R"("Birthday" > 15)", R"("Birthday" > ?)", "'1900-01-14'"},
        // Keywords as names, arithmetic, IF and OCCURS.
        {R"(Group = 5)", R"("Group" = ?)", "5"},
        {R"(("BounceCount" > 2) AND ("BounceCount" >= "AdminSentCount"+"UserSentCount"))",
         R"(("BounceCount" > ? AND "BounceCount" >= ("AdminSentCount" + "UserSentCount")))", "2"},
        {R"(IF("Tagged" = False THEN 1 ELSE 0) = 1)", R"(CASE WHEN "Tagged" = ? THEN ? ELSE ? END = ?)", "0, 1, 0, 1"},
        // UPPER or LOWER around the whole makes OCCURS ignore case: both sides are folded.
        {R"((OCCURS('X' IN UPPER("Email")) = 0))", R"(IFNULL(INSTR(casefold("Email"), casefold(?)), 0) = 0)", "'X'"},
        {R"(OCCURS('X' IN "Comments") > 0)", R"(IFNULL(INSTR("Comments", ?), 0) > 0)", "'X'"},
        {R"(OCCURS('X' IN "Comments") >= 2)",
         R"(IFNULL((LENGTH("Comments") - LENGTH(REPLACE("Comments", ?, ''))) / LENGTH(?), 0) >= ?)", "'X', 'X', 2"},
    };
    // No context is passed, so these filters can name the members' fields but no other table.
    for (const auto& [text, sql, values] : cases) {
        const TranslatedStatement filter = TranslateFilter(text, Members());
        EXPECT_EQ(filter.Sql, sql) << text;
        // The SQL shows just question marks, so swapped or wrongly converted values would be
        // noticed only here.
        EXPECT_EQ(Describe(filter.Values), values) << text;
    }
}

TEST(DialectFilter, AnEmptyFilterHasNoCondition)
{
    // A blank filter is not an error. The caller has to leave out its WHERE when the condition is
    // empty.
    EXPECT_TRUE(TranslateFilter("  ", Members()).Sql.isEmpty());
}

TEST(DialectErrors, BadTextIsRefusedWithWhatAndWhere)
{
    // The script flag picks the function to call, and the message may be just a part of the full
    // one. Lines and columns count from 1: after the ten characters of "Email" = with its closing
    // space, the end is column 11. Columns run on across statements in a line, so the misspelt
    // SELEC after the semicolon is at column 36, not at 1.
    const struct {
        const char* text;
        bool script;
        EngineError code;
        const char* message;
    } cases[] = {
        {R"("Emial" = 'x')", false, EngineError::UnknownField, "Field 'Emial' not found"},
        {R"(M3."Email" = 'x')", false, EngineError::UnknownField, "Field 'M3.Email' not found"},
        {R"("Email" = )", false, EngineError::SyntaxError,
         "Syntax error at line 1, column 11: expected a value, found the end of the text"},
        {"\"Email\" = 'x'\n  AND AND", false, EngineError::SyntaxError, "line 2, column 7: expected a value"},
        {R"("Email" = 'abc)", false, EngineError::SyntaxError, "the text begun here has no closing quote"},
        {R"("Email" = 'x' "Country")", false, EngineError::SyntaxError, "expected an operator"},
        {R"("RecordDate" > 'yesterday')", false, EngineError::SyntaxError, "'yesterday' is not a date"},
        {R"(Nonsense(1) = 2)", false, EngineError::SyntaxError, "unknown function \"NONSENSE\""},
        {R"(SELECT * FROM "/lists/one/nowhere.dat")", true, EngineError::UnknownTable,
         "Table '/lists/one/nowhere.dat' not found"},
        {R"(UPDATE qvn_main M2 SET M3."Email" = 'x')", true, EngineError::UnknownField, "Field 'M3.Email' not found"},
        {R"(UPDATE qvn_main SET "Email" = 'x'; SELEC 2)", true, EngineError::SyntaxError,
         "column 36: expected a statement"},
        {R"(INSERT INTO qvn_link ("UserID", "GroupID") VALUES (1))", true, EngineError::SyntaxError,
         "expected 2 values, found 1"},
        {R"(DROP TABLE "\Memory\Gone")", true, EngineError::UnknownTable, "not found"},
        {R"(CREATE TABLE "\Memory\T" ("A" CHAR(5), "B" DATUM))", true, EngineError::SyntaxError,
         "unknown field type \"DATUM\""},
        {R"(SELECT ? FROM qvn_main)", true, EngineError::SyntaxError, "the parameter ? has no value"},
    };
    for (const auto& [text, script, code, message] : cases) {
        try {
            if (script)
                TranslateScript(text, FolderContext());
            else
                TranslateFilter(text, Members());
            // Reached only when nothing was thrown. The failure is recorded without leaving the
            // test, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << text;
        } catch (const EDatabaseError& error) {
            EXPECT_EQ(error.Code(), code) << text;
            // The complete error text is printed on a mismatch, because the table holds only
            // fragments for many cases.
            EXPECT_TRUE(QString(error.what()).contains(message)) << text << " gave " << error.what();
        }
    }
    // The counterpart of the DROP case above: with IF EXISTS the same missing table is accepted.
    EXPECT_NO_THROW(TranslateScript(R"(DROP TABLE IF EXISTS "\Memory\Gone")", FolderContext()));
}

// The limits guard different shapes. Brackets and NOT nest in the text itself and stop at 256
// levels. A long row of "+" or OR has no brackets, yet makes an expression as deep as the chain is
// long, and stops at 1000. Selects joined by UNION are counted separately, up to 500.
TEST(DialectErrors, ATextTooDeepOrTooLongForTheDatabaseIsRefusedNotOverflowed)
{
    // Joins the copies with the separator between them and none at the ends, so 40 copies of "5"
    // have 39 separators.
    const auto repeated = [](const QString& part, int times, const QString& separator) {
        return QStringList(times, part).join(separator);
    };
    // Operands that a comparison with its empty case writes twice, nested: the translation doubles at each level.
    const QString doubling = repeated("5", 40, "<9=");
    // The doubling text is only 157 characters long, but twenty doublings already make 1,048,576
    // copies of the innermost part. A limit on the input's length would not catch it, so the
    // length of the result has to be limited.
    const struct {
        QString text;
        bool script;
        const char* message;
    } cases[] = {
        {QString(20000, '(') + "1" + QString(20000, ')') + " = 1", false, "nests more than 256 levels deep"},
        {repeated("NOT", 20000, " ") + " \"Index\" = 1", false, "nests more than 256 levels deep"},
        {"\"Index\" = " + repeated("1", 60000, "+"), false, "more than 1000 levels deep"},
        {repeated("\"Index\" = 1", 20000, " OR "), false, "more than 1000 levels deep"},
        {"SELECT 1" + repeated(" UNION SELECT 1", 15000, ""), true, "at most 500 selects joined by UNION"},
        {doubling, false, "longer than the database takes"},
    };
    for (const auto& [text, script, message] : cases) {
        try {
            if (script)
                TranslateScript(text, FolderContext());
            else
                TranslateFilter(text, Members());
            // The inputs run to many thousands of characters, so messages quote just the first 40.
            ADD_FAILURE() << "no error for " << text.left(40).toStdString();
        } catch (const EDatabaseError& error) {
            EXPECT_EQ(error.Code(), EngineError::SyntaxError);
            EXPECT_TRUE(QString(error.what()).contains(message))
                << text.left(40).toStdString() << " gave " << error.what();
        }
    }
    // What the database can run still translates: a chain of 900 conditions.
    EXPECT_FALSE(TranslateFilter(repeated("\"Index\" = 1", 900, " OR "), Members()).Sql.isEmpty());
}

// An UPDATE with a join turns into a condition on rowid: the subquery runs the join and the outer
// statement changes the rows it names, so a member with several matching links is still updated
// once. The alias is repeated inside the subquery, where it means the joined copy. Values of the
// SET come before those of the WHERE, as in "5, 1, 2".
TEST(DialectScript, TranslatesTheStatementsThatTheProgramWrites)
{
    // Strings are cut where their value is known. The literal 'Bartholomew' is bound as
    // 'Bartholo', 8 characters, while TRIM("Country") is known only when the statement runs and so
    // is wrapped in SUBSTR and NULLIF. The number -1 turns into 1 for the Boolean "Tagged" but
    // stays -1 for the integer "Group". Names take the layout's spelling: "GroupId" comes out as
    // "GroupID".
    const Expected cases[] = {
        // A search over the custom-field values: the target named again in the FROM.
        {R"(UPDATE "/lists/one/qvn_main.dat" M2 SET M2."SearchHit"=5
            FROM "/lists/one/qvn_main.dat" M2 LEFT OUTER JOIN "/lists/one/qvn_link.dat" L2
            ON (M2."Index" = L2."UserID")  WHERE (L2."GroupID" IN (1,2)))",
         R"(UPDATE "qvn_main" AS "M2" SET "SearchHit" = ? WHERE "M2".rowid IN (SELECT "M2".rowid FROM "qvn_main" AS "M2" LEFT OUTER JOIN "qvn_link" AS "L2" ON "M2"."Index" = "L2"."UserID" WHERE "L2"."GroupID" IN (?, ?)))",
         "5, 1, 2"},
        // The same with the repeated target left without its alias.
        {R"(UPDATE "/lists/one/qvn_main.dat" M2 set "SearchHit"=7 FROM "/lists/one/qvn_main.dat"
            LEFT OUTER JOIN "/lists/one/qvn_link.dat" L2 ON (M2."Index" = L2."UserID")
            WHERE (L2."GroupId" IN (3)) AND (M2."SearchHit"=2))",
         R"(UPDATE "qvn_main" AS "M2" SET "SearchHit" = ? WHERE "M2".rowid IN (SELECT "M2".rowid FROM "qvn_main" AS "M2" LEFT OUTER JOIN "qvn_link" AS "L2" ON "M2"."Index" = "L2"."UserID" WHERE ("L2"."GroupID" IN (?) AND "M2"."SearchHit" = ?)))",
         "7, 3, 2"},
        // NOT IN over a history that holds rows without an address still finds the members outside it.
        {R"(UPDATE "/lists/one/qvn_main.dat" M2 set "SearchHit"=1  WHERE UPPER(M2."Email") NOT IN
            (SELECT UPPER("Email") FROM "/lists/one/qvn_hist.dat" H2 WHERE (H2."HistoryCode" IN (8000))
            AND (H2.Date>='2024-01-01')))",
         R"(UPDATE "qvn_main" AS "M2" SET "SearchHit" = ? WHERE NOT IFNULL("M2"."Email" COLLATE CASEFOLD IN (SELECT UPPER("H2"."Email") FROM "qvn_hist" AS "H2" WHERE ("H2"."HistoryCode" IN (?) AND "H2"."Date" >= ?)), 0))",
         "1, 8000, '2024-01-01 00:00:00.000'"},
        {R"(SELECT DISTINCT M2."Index", M2."Email", Count(L2."GroupID") As "GroupCount" FROM qvn_main M2
            LEFT OUTER JOIN qvn_link L2 ON (M2."Index" = L2."UserID") GROUP BY M2."Index"
            HAVING ("GroupCount"<>M2."Tagged") OR ("GroupCount"=0))",
         R"(SELECT DISTINCT "M2"."Index", "M2"."Email", COUNT("L2"."GroupID") AS "GroupCount" FROM "qvn_main" AS "M2" LEFT OUTER JOIN "qvn_link" AS "L2" ON "M2"."Index" = "L2"."UserID" GROUP BY "M2"."Index" HAVING ("GroupCount" <> "M2"."Tagged" OR "GroupCount" = ?))",
         "0"},
        // A name that two joined tables share is the first table's.
        {R"(SELECT "Index","UserID" FROM qvn_link L2 LEFT OUTER JOIN qvn_main M2 ON (L2."UserID"=M2."Index")
            WHERE (M2."Index" IS NULL))",
         R"(SELECT "L2"."Index", "L2"."UserID" FROM "qvn_link" AS "L2" LEFT OUTER JOIN "qvn_main" AS "M2" ON "L2"."UserID" = "M2"."Index" WHERE "M2"."Index" IS NULL)",
         ""},
        // Unnamed sums are called "Sum Of" their field.
        {R"(SELECT "Group", Sum("Subscribes"), MAX("DBRecordTotal"), COUNT(*) FROM "/lists/one/qvn_stat.dat"
            WHERE ("Group"<>-1) and ("Date">='2024-01-01') GROUP BY "Group" ORDER BY 2 DESC)",
         R"(SELECT "Group", SUM("Subscribes") AS "Sum Of Subscribes", MAX("DBRecordTotal") AS "Max Of DBRecordTotal", COUNT(*) AS "Count Of *" FROM "qvn_stat" WHERE (("Group" <> ? OR "Group" IS NULL) AND "Date" >= ?) GROUP BY "Group" ORDER BY 2 DESC)",
         "-1, '2024-01-01'"},
        {R"(SELECT SUM(IF("BounceCount" <> 5 THEN 1 ELSE 0)) AS "Other" FROM qvn_main)",
         R"(SELECT SUM(CASE WHEN ("BounceCount" <> ? OR "BounceCount" IS NULL) THEN ? ELSE ? END) AS "Other" FROM "qvn_main")",
         "5, 1, 0"},
        {R"(UPDATE qvn_main SET "Tagged"=If("Tagged"=False THEN True ELSE False))",
         R"(UPDATE "qvn_main" SET "Tagged" = CASE WHEN "Tagged" = ? THEN ? ELSE ? END)", "0, 1, 0"},
        {R"(DELETE FROM qvn_link WHERE "GroupID" IN (SELECT "Index" FROM qvn_main WHERE "Tagged"=TRUE))",
         R"(DELETE FROM "qvn_link" WHERE "GroupID" IN (SELECT "Index" FROM "qvn_main" WHERE "Tagged" = ?))", "1"},
        // Written strings are cut to the field's size, and an empty text is NULL.
        {R"(INSERT INTO qvn_main ("FullName", "Tagged", "Country") VALUES ('Bartholomew', -1, ''))",
         R"(INSERT INTO "qvn_main" ("FullName", "Tagged", "Country") VALUES (?, ?, ?))", "'Bartholo', 1, NULL"},
        {R"(UPDATE qvn_main SET "FullName" = TRIM("Country"), "RecordDate" = '2024-05-06')",
         R"(UPDATE "qvn_main" SET "FullName" = NULLIF(SUBSTR(TRIM("Country"), 1, 8), ''), "RecordDate" = ?)",
         "'2024-05-06 00:00:00.000'"},
        // Parameters are values like literals.
        {R"(SELECT "Email" FROM qvn_main WHERE "RecordDate" >= :Since AND "GroupHit" = ?)",
         R"(SELECT "Email" FROM "qvn_main" WHERE ("RecordDate" >= ? AND "GroupHit" = ?))",
         "'2024-02-03 00:00:00.000', 4"},
    };
    for (const auto& [text, sql, values] : cases) {
        // The same two parameters go to each case, though only the last uses them; spare ones are
        // no error. There :Since takes the first and ? the second, by position, and the text
        // 2024-2-3 is padded to the stored form of a date with time.
        const QList<TranslatedStatement> statements =
            TranslateScript(text, FolderContext({Value("2024-2-3"), Value(4)}));
        // Must stop the test on a mismatch, since the checks below read element 0.
        ASSERT_EQ(statements.size(), 1) << text;
        EXPECT_EQ(statements[0].Sql, sql) << text;
        EXPECT_EQ(Describe(statements[0].Values), values) << text;
    }
}

// A ranged statement lets a caller change a large table in portions. It is the ordinary statement
// with a rowid range added, whose two bounds are bound after the other values.
TEST(DialectScript, AnUpdateCanRunInRanges)
{
    // The list is a temporary, so its first statement is copied out before the list goes away.
    const TranslatedStatement update = TranslateScript(
        R"(UPDATE "/lists/one/qvn_main.dat" M2 set "SearchHit"=3 WHERE (M2."GroupHit"=2))", FolderContext())[0];
    EXPECT_EQ(update.Kind, TranslatedStatement::Kind::Update);
    // The name stays as the script wrote it, path included, while TargetTable and TargetAlias are
    // quoted and ready for use in SQL.
    EXPECT_EQ(update.TableName, "/lists/one/qvn_main.dat");
    EXPECT_EQ(update.TargetTable, R"("qvn_main")");
    EXPECT_EQ(update.TargetAlias, R"("M2")");
    EXPECT_EQ(update.Where, R"("M2"."GroupHit" = ?)");
    // Only the condition's own value is here; the 3 of the SET belongs to the full list of values.
    EXPECT_EQ(Describe(update.WhereValues), "2");
    // The original condition is put in brackets so that an OR inside it could not reach past the
    // AND and change rows outside the range.
    EXPECT_EQ(
        update.RangeSql,
        R"(UPDATE "qvn_main" AS "M2" SET "SearchHit" = ? WHERE ("M2"."GroupHit" = ?) AND "M2".rowid BETWEEN ? AND ?)");

    // With neither alias nor condition, the range has to start the WHERE itself and qualifies
    // rowid with the table's name.
    const TranslatedStatement all = TranslateScript("DELETE FROM qvn_link", FolderContext())[0];
    EXPECT_TRUE(all.Where.isEmpty());
    EXPECT_EQ(all.RangeSql, R"(DELETE FROM "qvn_link" WHERE "qvn_link".rowid BETWEEN ? AND ?)");
}

// The folder's lookup does not know GroupHistory, so the INSERT and the CREATE INDEX can be
// translated only from the layout that the CREATE TABLE before them declared. That layout also
// supplies the column list which the INSERT leaves out, and the conversions: a moment such as
// '2024-01-02 10:11:12.000' is cut to its first 10 characters for the DATE column.
TEST(DialectScript, AScriptKnowsTheTablesThatItCreates)
{
    const QList<TranslatedStatement> script = TranslateScript(
        "DROP TABLE IF EXISTS \"\\Memory\\GroupHistory\";\r\n"
        "CREATE TABLE IF NOT EXISTS \"\\Memory\\GroupHistory\" (\"Date\" DATE, \"Email\" CHAR(40), "
        "\"HistoryCode\" INTEGER, \"Detail\" MEMO, \"Month\" INTEGER, \"Movement\" INTEGER,  \"DBRecordTotal\"  "
        "INTEGER);\r\n"
        "INSERT INTO \"\\Memory\\GroupHistory\" \r\nSELECT H2.\"Date\" AS \"Date\", H2.\"Email\" AS \"Email\", "
        "H2.\"HistoryCode\" AS \"HistoryCode\", H2.\"Detail\" AS \"Detail\", 0 AS \"Month\", 0 AS \"Movement\", "
        "H2.\"Index\" AS \"DBRecordTotal\" \r\nFROM \"/lists/one/qvn_hist.dat\" H2 WHERE (\"DetailID\" = 4);\r\n"
        "CREATE NOCASE INDEX \"ByDate\" ON \"\\Memory\\GroupHistory\" (\"Date\" DESC);",
        FolderContext());
    // Four statements must be there before they are read by position; the semicolon at the end
    // adds no empty fifth one.
    ASSERT_EQ(script.size(), 4);
    EXPECT_EQ(script[0].Sql, R"(DROP TABLE IF EXISTS mem."GroupHistory")");
    EXPECT_EQ(script[1].Kind, TranslatedStatement::Kind::CreateTable);
    // The memory path is kept for calls that go through the database object, while the SQL names
    // the same table in the schema "mem".
    EXPECT_EQ(script[1].TableName, R"(\Memory\GroupHistory)");
    EXPECT_EQ(
        script[1].Sql,
        R"(CREATE TABLE IF NOT EXISTS mem."GroupHistory" ("Date" TEXT, "Email" TEXT COLLATE NOCASE, "HistoryCode" INTEGER, "Detail" TEXT COLLATE NOCASE, "Month" INTEGER, "Movement" INTEGER, "DBRecordTotal" INTEGER))");
    // The layout is optional, and the checks below would dereference an empty one if the test went
    // on.
    ASSERT_TRUE(script[1].Layout);
    EXPECT_EQ(script[1].Layout->Fields.size(), 7);
    EXPECT_EQ(script[1].Layout->Fields[1].Type, FieldType::String);
    EXPECT_EQ(script[1].Layout->Fields[1].Size, 40);
    EXPECT_EQ(script[1].Layout->Fields[3].Type, FieldType::Memo);
    // The history's moments become the memory table's dates, its addresses are cut to 40 characters.
    EXPECT_EQ(
        script[2].Sql,
        R"(INSERT INTO mem."GroupHistory" ("Date", "Email", "HistoryCode", "Detail", "Month", "Movement", "DBRecordTotal") SELECT SUBSTR("H2"."Date", 1, 10) AS "Date", NULLIF(SUBSTR("H2"."Email", 1, 40), '') AS "Email", "H2"."HistoryCode" AS "HistoryCode", NULLIF("H2"."Detail", '') AS "Detail", ? AS "Month", ? AS "Movement", "H2"."Index" AS "DBRecordTotal" FROM "qvn_hist" AS "H2" WHERE "H2"."DetailID" = ?)");
    EXPECT_EQ(script[3].Kind, TranslatedStatement::Kind::CreateIndex);
    // The index name gets the table's name in front, so a "ByDate" on another table would not
    // clash with it. The schema stands before the index name and not before the table, as the
    // database's syntax wants.
    EXPECT_EQ(script[3].Sql, R"(CREATE INDEX mem."GroupHistory_ByDate" ON "GroupHistory" ("Date" DESC))");
    // NOCASE leaves no trace in the SQL for this date column, so the flag is the place where it
    // can be checked.
    EXPECT_TRUE(script[3].Index.CaseInsensitive);
    EXPECT_TRUE(script[3].Index.Descending);
    // This is the created table's layout with the new index added, in the form that a caller can
    // hand to AlterTable instead of running the SQL.
    ASSERT_TRUE(script[3].Layout);
    EXPECT_EQ(script[3].Layout->Indexes.size(), 1);
}
