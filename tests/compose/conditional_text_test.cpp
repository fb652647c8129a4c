#include "compose/condition_evaluators.h"
#include "compose/conditional_text.h"
#include "compose/personalization.h"
#include "foundation/errors.h"
#include "tests/support/program_test.h"

namespace {

/// Resolves the text with the expressions of the true list true and all the others false.
QString Resolve(const QString& text, const QStringList& trueList, const QStringList& all)
{
    QStringList falseList;
    for (const QString& expression : all)
        if (!trueList.contains(expression))
            falseList.append(expression);
    const ConditionalTextResult result = ProcessConditionalText(text, trueList, falseList, true);
    EXPECT_TRUE(result.Ok) << result.Text.toStdString();
    return result.Text;
}

TEST(ConditionalText, PicksTheFirstBranchOfAChainThatHolds)
{
    const QString chain = "<%CONDITION:A%x%CONDITION:ELSEIF:B%y%CONDITION:ELSEIF:C%w%CONDITION:ELSE%z%CONDITION:END%>";
    const struct {
        QStringList trueList;
        const char* expected;
    } cases[] = {{{"A"}, "<x>"}, {{"B"}, "<y>"}, {{"A", "B"}, "<x>"}, {{"C"}, "<w>"}, {{}, "<z>"}};
    for (const auto& [trueList, expected] : cases)
        EXPECT_EQ(Resolve(chain, trueList, {"A", "B", "C"}), expected) << trueList.join(',').toStdString();
    // A true and a false entry for one expression leave it false.
    EXPECT_EQ(ProcessConditionalText(chain, {"A", "B"}, {"A"}, true).Text, "<y>");
}

TEST(ConditionalText, NestedBlocksResolveInsideOut)
{
    const QString nested = "%CONDITION:A%a[%CONDITION:B%b[%CONDITION:C%c%CONDITION:ELSE%!c%CONDITION:END%]"
                           "%CONDITION:ELSE%!b%CONDITION:END%]%CONDITION:ELSE%!a"
                           "(%CONDITION:D%d%CONDITION:END%)(%CONDITION:E%e%CONDITION:ELSE%!e%CONDITION:END%)"
                           "%CONDITION:END%.";
    const struct {
        QStringList trueList;
        const char* expected;
    } cases[] = {{{"A", "B", "C"}, "a[b[c]]."},
                 {{"A", "B"}, "a[b[!c]]."},
                 {{"A"}, "a[!b]."},
                 {{"D"}, "!a(d)(!e)."},
                 {{"E"}, "!a()(e)."}};
    for (const auto& [trueList, expected] : cases)
        EXPECT_EQ(Resolve(nested, trueList, {"A", "B", "C", "D", "E"}), expected) << expected;

    TConditionList list;
    list.Parse(nested);
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list.GetCondition(4).Expression, "A");  // The outer block ends last.
    EXPECT_EQ(list.GetCondition(3).Depth, 1);
    EXPECT_FALSE(list.GetCondition(3).InThenPart);
}

TEST(ConditionalText, UnknownBlocksStayUnlessRemoved)
{
    const QString text = "x%CONDITION:A%a%CONDITION:END%y";
    EXPECT_EQ(ProcessConditionalText(text, {}, {}, false).Text, text);
    EXPECT_EQ(ProcessConditionalText(text, {}, {}, true).Text, "xy");
}

TEST(ConditionalText, ErrorsNameTheirPositions)
{
    const struct {
        const char* text;
        const char* errors;
    } cases[] = {
        {"ab%CONDITION:END%", "pos 3: \"%CONDITION:END%\" outside of any condition"},
        {"%CONDITION:ELSE%", "pos 1: \"%CONDITION:ELSE%\" outside of any condition"},
        {"x %CONDITION:City=Paris", "pos 3: no \"%\" after \"%CONDITION:\""},
        {"%CONDITION:A%text", "pos 14: no \"%CONDITION:END%\" after \"%CONDITION:\""},
    };
    for (const auto& [text, errors] : cases) {
        const ConditionalTextResult result = ProcessConditionalText(text, {"A"}, {}, true);
        EXPECT_FALSE(result.Ok) << text;
        EXPECT_EQ(result.Text, errors) << text;
        QString unchanged = text;
        EXPECT_FALSE(ApplyConditionalText(unchanged, {"A"}, {}, true));
        EXPECT_EQ(unchanged, text);
    }
}

TEST(ConditionalText, BlocksNestedDeeperThanAnybodyWritesAreOneErrorNotACrash)
{
    const auto nested = [](int depth) {
        return QString("%CONDITION:A%").repeated(depth) + "x" + QString("%CONDITION:END%").repeated(depth);
    };
    EXPECT_EQ(Resolve(nested(kMaxConditionDepth), {"A"}, {"A"}), "x");

    const QString chain = "%CONDITION:A%a" + QString("%CONDITION:ELSEIF:B%b").repeated(30000) + "%CONDITION:END%";
    for (const QString& text : {nested(30000), chain}) {
        const ConditionalTextResult result = ProcessConditionalText(text, {"A"}, {}, true);
        EXPECT_FALSE(result.Ok);
        EXPECT_TRUE(result.Text.endsWith(": conditions nested more than 100 deep"))
            << result.Text.left(200).toStdString();
        EXPECT_FALSE(result.Text.contains('\n'));
    }
}

TEST(ConditionEvaluators, SplitExpressionsInTheirSearchOrder)
{
    const struct {
        const char* expression;
        const char* field;
        const char* evaluator;
        const char* value;
    } cases[] = {{"City=Paris", "City", "=", "Paris"}, {" Age &gt;= 21 ", "Age", "&gt;=", "21"},
                 {"Name*<>Lee", "Name", "*<>", "Lee"}, {"FirstName=NOTHING", "FirstName", "=", ""},
                 {"Notes<>~", "Notes", "<>~", ""},     {"Notes=~", "Notes", "=~", ""}};
    for (const auto& [expression, field, evaluator, value] : cases) {
        const ConditionExpression parts = SplitConditionExpression(expression);
        EXPECT_EQ(parts.Field, field) << expression;
        EXPECT_EQ(parts.Evaluator, evaluator) << expression;
        EXPECT_EQ(parts.Value, value) << expression;
    }

    const struct {
        const char* expression;
        const char* error;
    } errors[] = {{"Age>", "Conditions using > require a value to be specified"},
                  {"=Paris", "A field is not specified before ="},
                  {"else", "Else condition (%CONDITION:ELSE%) was encountered before an condition opener"},
                  {"City", "Only the following evaluators are supported: = <> *= *<> < <= > >="}};
    for (const auto& [expression, error] : errors) {
        try {
            SplitConditionExpression(expression);
            ADD_FAILURE() << expression;
        } catch (const EError& raised) {
            EXPECT_EQ(raised.Message(), error);
        }
    }
}

class ConditionComparisonTest : public ProgramTest {};

TEST_F(ConditionComparisonTest, ComparesByTheKindOfTheMembersValue)
{
    // The clock stands at 12 March 2025, 10:30.
    const struct {
        const char* left;
        const char* evaluator;
        const char* right;
        bool expected;
    } cases[] = {
        {"21", ">=", "21", true},
        {"9", "<", "10", true},
        {"9", "&lt;", "10", true},
        {"b", "<", "A", false},
        {"Paris", "=", "paris", true},
        {"New York", "*=", "york", true},
        {"New York", "*<>", "york", false},
        {"", "=~", "", true},
        {"x", "<>~", "", true},
        {"18", ">*<", "18,30", true},
        {"30", ">*<", "18,30", true},
        {"31", "*</>*", "18,30", true},
        {"3/1/2025", "<", "3/2/2025", true},
        {"3/12/2025", "=", "TODAY", true},
        {"3/12/2025", "<>", "TODAY", false},
        {"3/11/2025", "=", "today", false},
        {"3/12/2025", ">=", "TODAY-30d", true},
        {"3/12/2025", ">=", "TODAY", false},
        {"abc", "??", "ABC", true},
    };
    for (const auto& [left, evaluator, right, expected] : cases)
        EXPECT_EQ(EvaluateComparison(left, evaluator, right, false), expected) << left << evaluator << right;
    EXPECT_FALSE(EvaluateComparison("Paris", "=", "paris", true));
}

TEST(ConditionEvaluators, CaptionsOppositesAndKeys)
{
    EXPECT_EQ(EvaluatorCaption(6, true), "After");
    EXPECT_EQ(EvaluatorCaption(12), "ERROR");
    EXPECT_EQ(OppositeEvaluator(int(TConditionEvaluator::Between)), TConditionEvaluator::NotBetween);
    EXPECT_THROW(OppositeEvaluator(12), EVtFunctionError);
    EXPECT_EQ(TextToEvaluator("*&LT;&GT;"), TConditionEvaluator::NotContains);
    EXPECT_EQ(EvaluatorsToText(0b1100000011, " "), "= <> <>~ =~");
    EXPECT_EQ(ConditionKey("Age&gt;=21"), "Age>~21");
    EXPECT_EQ(ExtractConditionField("%CONDITION:City=Paris%rest", true), "%CONDITION:City=Paris%");
    EXPECT_EQ(StripConditionPrefix("%CONDITION:City=Paris"), "City=Paris");
}

TEST(ConditionalText, MessagesListTheirBlocksAndShowTheirErrors)
{
    QStringList tokens;
    EXPECT_TRUE(GetPersonalizationFieldsUsedInMessage(
        "%CONDITION:City=Paris%%FirstName%%CONDITION:END%%firstname%%Email%", tokens));
    EXPECT_EQ(tokens, QStringList({"%Email%", "%FirstName%", "CONDITION:City=Paris"}));
}

class ConditionErrorsTest : public ProgramTest {};

TEST_F(ConditionErrorsTest, TheEditorShowsTheErrorLines)
{
    prompts.Expect("The following errors exist in your conditional fields specification:");
    QStringList tokens;
    EXPECT_FALSE(GetPersonalizationFieldsUsedInMessage("%FirstName% %CONDITION:END%", tokens, true));
    EXPECT_THAT(prompts.Shown.value(0).toStdString(), testing::HasSubstr("pos 13:"));
    EXPECT_EQ(tokens, QStringList({"%FirstName%"}));

    prompts.Expect("An specified condition (City) is invalid");
    EXPECT_FALSE(ParseConditionExpression("City", true));
}

}  // namespace
