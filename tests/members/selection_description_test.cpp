/*
 * Checks the wording that GetSelectionDescription gives for a member selection, one table row per
 * combination of display mode, kind and letter case. A row carries its own input and the exact
 * text expected, so a changed word, quote or space shows up as a failed row. One loop runs the
 * whole table, and the rows share nothing but a few constant name lists. A new wording therefore
 * needs a new row and no new code.
 */
#include "members/selection_description.h"
#include "tests/support/program_test.h"

#include <gtest/gtest.h>

namespace {

using Kind = SelectionDescriptionKind;
using Case = SelectionDescriptionCase;

// Numbers from 1, so Groups(12) runs from "Group 1" to "Group 12"; a count of zero or less skips
// the loop and gives an empty list.
QStringList Groups(int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << QString("Group %1").arg(i);
    return names;
}

// One row of the table, filled by position, so the order of the fields matters. The selection uses
// designated initialisers: fields a row leaves out keep their defaults, and those it names must
// follow the order in which DisplayedMembers declares them.
struct DescriptionCase {
    const char* name;
    DisplayedMembers selection;
    Kind kind;
    Case textCase;
    QString expected;
};

// Adds nothing of its own; it exists because TEST_F takes a fixture class, and it gives these
// tests their own suite name on top of what ProgramTest sets up.
class SelectionDescription : public ProgramTest {};

// Letter case applies to the fixed words and leaves names and search text alone: lower case turns
// "Members of the Group" into "members of the group", yet "Sales Team" keeps its capitals.
// Capitalised raises just the first letter of the sentence, while AsIs keeps the title case of the
// wording.
TEST_F(SelectionDescription, EveryWordingOfEveryMode)
{
    const QStringList one{"Sales Team"};
    const QStringList two{"Sales", "Support"};
    // Twelve names are too many to write out, so even the named kind falls back to a count. The
    // row with Groups(10) holds the other side of that limit: ten names are still joined with
    // commas.
    const QStringList twelve = Groups(12);
    // The stray spaces are deliberate. The parts are joined with one space and the result is
    // trimmed at the ends, so the expected text has two spaces before "and" and none after
    // "Berlin". Trimmed, it is 44 characters long and still fits into the description.
    const QStringList shortSearch{"Email contains \"Example\"", " and City is Berlin "};
    // Joined with a space, these two parts make 77 characters. That is over the limit, so the
    // summary is dropped as a whole, brackets included, instead of being cut short.
    const QStringList longSearch{"Email contains \"a rather long piece of text\"", "and City is one of Berlin, Paris"};
    // The rows also fix which fields are ignored. Mode 3 is given two checked groups and still
    // reads "All Groups", and mode 0 shares the all-members wording. With hidden groups the short
    // form depends on the number of names: one gives "All Groups Except", two or twelve give "All
    // Mailing List Except".
    const DescriptionCase cases[] = {
        // Members of the checked groups
        {"one group, short", {.DisplayMode = 4, .CheckedGroupNames = one}, Kind::Short, Case::AsIs, "Sales Team"},
        {"one group, long",
         {.DisplayMode = 4, .CheckedGroupNames = one},
         Kind::Long,
         Case::AsIs,
         "Members of \"Sales Team\""},
        {"one group, named",
         {.DisplayMode = 4, .CheckedGroupNames = one},
         Kind::LongWithNames,
         Case::AsIs,
         "Members of the Group, \"Sales Team\""},
        {"one group, lower case keeps the name",
         {.DisplayMode = 4, .CheckedGroupNames = one},
         Kind::LongWithNames,
         Case::LowerCase,
         "members of the group, \"Sales Team\""},
        {"one group, short ignores the case",
         {.DisplayMode = 4, .CheckedGroupNames = one},
         Kind::Short,
         Case::LowerCase,
         "Sales Team"},
        {"two groups, short", {.DisplayMode = 4, .CheckedGroupNames = two}, Kind::Short, Case::AsIs, "Sales, Support"},
        {"two groups, long",
         {.DisplayMode = 4, .CheckedGroupNames = two},
         Kind::Long,
         Case::AsIs,
         "Members of 2 Selected Groups"},
        {"two groups, named and capitalised",
         {.DisplayMode = 4, .CheckedGroupNames = two},
         Kind::LongWithNames,
         Case::Capitalised,
         "Members of the groups: Sales, Support"},
        {"twelve groups, short", {.DisplayMode = 4, .CheckedGroupNames = twelve}, Kind::Short, Case::AsIs, "12 Groups"},
        {"twelve groups, short lower case",
         {.DisplayMode = 4, .CheckedGroupNames = twelve},
         Kind::Short,
         Case::LowerCase,
         "12 groups"},
        {"twelve groups are counted even when named",
         {.DisplayMode = 4, .CheckedGroupNames = twelve},
         Kind::LongWithNames,
         Case::AsIs,
         "Members of 12 Selected Groups"},
        {"ten groups are still named",
         {.DisplayMode = 4, .CheckedGroupNames = Groups(10)},
         Kind::Short,
         Case::AsIs,
         Groups(10).join(", ")},
        // Everybody but the members of the checked groups
        {"hidden group, short",
         {.DisplayMode = 4, .HideGroupMembers = true, .CheckedGroupNames = one},
         Kind::Short,
         Case::AsIs,
         "All Groups Except \"Sales Team\""},
        {"hidden group, long",
         {.DisplayMode = 4, .HideGroupMembers = true, .CheckedGroupNames = one},
         Kind::Long,
         Case::AsIs,
         "All Groups Except \"Sales Team\""},
        {"hidden group, named",
         {.DisplayMode = 4, .HideGroupMembers = true, .CheckedGroupNames = one},
         Kind::LongWithNames,
         Case::Capitalised,
         "All groups except members of \"Sales Team\""},
        {"hidden groups, short",
         {.DisplayMode = 4, .HideGroupMembers = true, .CheckedGroupNames = two},
         Kind::Short,
         Case::AsIs,
         "All Mailing List Except \"Sales, Support\""},
        {"hidden groups, long",
         {.DisplayMode = 4, .HideGroupMembers = true, .CheckedGroupNames = two},
         Kind::Long,
         Case::AsIs,
         "All Groups Except Members of 2 Selected Groups"},
        {"hidden groups, named",
         {.DisplayMode = 4, .HideGroupMembers = true, .CheckedGroupNames = two},
         Kind::LongWithNames,
         Case::LowerCase,
         "all groups except members of \"Sales, Support\""},
        {"twelve hidden groups, short",
         {.DisplayMode = 4, .HideGroupMembers = true, .CheckedGroupNames = twelve},
         Kind::Short,
         Case::AsIs,
         "All Mailing List Except 12 Groups"},
        {"twelve hidden groups, named",
         {.DisplayMode = 4, .HideGroupMembers = true, .CheckedGroupNames = twelve},
         Kind::LongWithNames,
         Case::AsIs,
         "All Groups Except Members of 12 Selected Groups"},
        // Searches, custom filters and everything else
        {"search, short",
         {.DisplayMode = 5, .SearchSummary = shortSearch},
         Kind::Short,
         Case::AsIs,
         "Searched Member Selection"},
        {"search, long",
         {.DisplayMode = 5, .SearchSummary = shortSearch},
         Kind::Long,
         Case::AsIs,
         "Members from the Current Search"},
        {"search, named with its summary",
         {.DisplayMode = 5, .SearchSummary = shortSearch},
         Kind::LongWithNames,
         Case::LowerCase,
         "members from the current search (Email contains \"Example\"  and City is Berlin)"},
        {"search, a long summary is left out",
         {.DisplayMode = 5, .SearchSummary = longSearch},
         Kind::LongWithNames,
         Case::AsIs,
         "Members from the Current Search"},
        {"search without a summary",
         {.DisplayMode = 5},
         Kind::LongWithNames,
         Case::AsIs,
         "Members from the Current Search"},
        {"custom filter, short", {.DisplayMode = 6}, Kind::Short, Case::AsIs, "Custom Filter Selection"},
        {"custom filter, long",
         {.DisplayMode = 6},
         Kind::LongWithNames,
         Case::Capitalised,
         "Members from the custom filter"},
        {"all members, short", {.DisplayMode = 3, .CheckedGroupNames = two}, Kind::Short, Case::AsIs, "All Groups"},
        {"all members, long", {.DisplayMode = 0}, Kind::Long, Case::LowerCase, "all mailing list members"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong wording; the
    // row's name is the message that tells them apart.
    for (const DescriptionCase& c : cases)
        EXPECT_EQ(GetSelectionDescription(c.selection, c.kind, c.textCase), c.expected) << c.name;
}

}  // namespace
