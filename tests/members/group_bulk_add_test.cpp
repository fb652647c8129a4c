/*
 * Turns indented text lines into pairs of group name and parent, then creates those groups in a
 * test list. The first test compares the parser's result as plain text and needs no list. The
 * fixture tests hand parsed lines on to AddBulkGroups and read the nesting back from the groups
 * table through its cursor.
 */
#include "database/tables.h"
#include "members/group_bulk_add.h"
#include "members/group_editing.h"
#include "members/group_names.h"
#include "tests/support/list_test.h"

namespace {

// Writes a nested group as "City < North" and a top one by its name alone, so a parse result
// compares as one string list.
QStringList Describe(const QList<BulkGroupLine>& groups)
{
    QStringList lines;
    for (const BulkGroupLine& group : groups)
        lines << (group.Parent.isEmpty() ? group.Name : group.Name + " < " + group.Parent);
    return lines;
}

// The look-up is called for its side effect: it leaves the table on the group's row, where
// CategoryIndex is then read.
int ParentOf(const QString& name)
{
    GetGroupIDByName(name, false, false, false);
    return dmQV().tblGroups.Get(Group::CategoryIndex);
}

}  // namespace

TEST(BulkGroupLines, NestEachPlusBelowTheNearestLineFurtherLeft)
{
    const struct {
        QStringList lines;
        QStringList groups;
    } cases[] = {
        // What the tree's export writes.
        {{"Sales", "  + North", "    + City", "  + South", "Staff"},
         {"Sales", "North < Sales", "City < North", "South < Sales", "Staff"}},
        // Nothing before the first line: it stays at the top.
        {{"+North", "Sales"}, {"North", "Sales"}},
        // Empty lines are skipped, also when looking for a parent; blanks and tabs go.
        {{"\tSales \r", "", "   ", " + North\t", "+"}, {"Sales", "North < Sales"}},
        // The parent's name loses its own plus signs.
        {{" + North", "   + City"}, {"North", "City < + North"}},
        {{"Sales Team", "  +  East Coast "}, {"Sales Team", "East Coast < Sales Team"}},
    };
    for (const auto& c : cases) {
        QStringList expected = c.groups;
        // Turns the expected "City < + North" into "City < North", the form Describe gives for a
        // parent without its plus.
        for (QString& line : expected)
            line.replace(" < + ", " < ");
        EXPECT_EQ(Describe(ParseBulkGroupLines(c.lines)), expected) << c.lines.join('|').toStdString();
    }
}

class BulkGroupAdditionTest : public ListTest {};

TEST_F(BulkGroupAdditionTest, CreatesTheGroupsAndNestsThemAlsoWhenOneExists)
{
    CreateGroup({.Name = "North"});
    EXPECT_TRUE(AddBulkGroups(ParseBulkGroupLines({"Sales", "  + North", "    + City Centre"})));
    EXPECT_EQ(ParentOf("North"), GetGroupIDByName("Sales", false, false, false));
    EXPECT_EQ(ParentOf("City Centre"), GetGroupIDByName("North", false, false, false));
    EXPECT_LT(ParentOf("Sales"), 1);
}

TEST_F(BulkGroupAdditionTest, ARefusedNameIsToldAndTheNextLineGoesOn)
{
    prompts.Expect("invalid");
    // One refused line makes the whole result false, even though the second group is created.
    EXPECT_FALSE(AddBulkGroups(ParseBulkGroupLines({"Bad,Name", "Good Name"})));
    EXPECT_LT(GetGroupIDByName("Bad,Name", false, false, false), 0);
    EXPECT_GE(GetGroupIDByName("Good Name", false, false, false), 0);
}
