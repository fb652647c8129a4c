/*
 * Checks the summary of failures shown after a run. Failures arrive as "error|item" lines;
 * SortFailureLines sorts them and removes duplicates, and GroupFailureLines then gathers them by
 * error into captioned groups. ShowProcessingSummary sorts the caller's list too and leaves the
 * decision whether to go on to a view, if one is provided.
 */
#include "foundation/processing_summary.h"
#include "tests/support/program_test.h"

namespace {

// One item as the user would see it; the defaulted comparison lets whole lists be compared at
// once.
struct ShownItem {
    QString Error, Item, Note;
    bool operator==(const ShownItem&) const = default;
};

// Repeats the group's caption beside each item, so a single comparison covers grouping, counts and
// order. A group without items would leave no trace in the result.
QList<ShownItem> Flatten(const QList<FailureGroup>& groups)
{
    QList<ShownItem> items;
    for (const FailureGroup& group : groups)
        for (const FailureItem& item : group.Items)
            items.append({group.Caption(), item.Text, item.RemovalNote});
    return items;
}

}  // namespace

TEST(ProcessingSummary, GroupsTheSortedLinesByError)
{
    QStringList lines{"Blocked (Removed 01/02/2024)|b@example.org",
                      "Not found|z@example.org",
                      "Blocked|a@example.org",
                      "no-bar@example.org",
                      "|empty-error@example.org",
                      "Blocked|A@example.org",
                      "Not found|z@example.org",
                      "a-no-bar@example.org"};
    SortFailureLines(lines);
    EXPECT_EQ(lines.size(), 6);
    EXPECT_EQ(lines.first(), "|empty-error@example.org");

    // The six lines yield five items, since the one with an empty error is left out. Lines without
    // a bar are gathered under "Unknown Error", and the removal date moves from the error to the
    // item's note, so both "Blocked" lines share a group.
    const QList<ShownItem> expected{
        {"Blocked (2)", "a@example.org", ""},
        {"Blocked (2)", "b@example.org", " (Removed 01/02/2024)"},
        {"Not found (1)", "z@example.org", ""},
        {"Unknown Error (2)", "a-no-bar@example.org", ""},
        {"Unknown Error (2)", "no-bar@example.org", ""},
    };
    EXPECT_EQ(Flatten(GroupFailureLines(lines)), expected);
}

TEST(ProcessingSummary, AnErrorsItemsStayTogether)
{
    // A removal date must not part an error's items, nor a longer error sort between them; errors that differ in
    // case are groups of their own.
    QStringList lines{"Blocked (Removed 01/02/2024)|b@example.org", "Blocked domain|c@example.org",
                      "blocked|d@example.org", "Blocked|a@example.org", "Blocked|e@example.org"};
    SortFailureLines(lines);
    QStringList captions;
    for (const FailureGroup& group : GroupFailureLines(lines))
        captions.append(group.Caption());
    // The extra parentheses keep the macro from taking the commas inside the braces as argument
    // separators.
    EXPECT_EQ(captions, (QStringList{"Blocked (3)", "blocked (1)", "Blocked domain (1)"}));
    EXPECT_EQ(lines.first(), "Blocked|a@example.org");
}

TEST(ProcessingSummary, CountLine)
{
    EXPECT_EQ(FailureCountText(1), "The following error was encountered:");
    EXPECT_EQ(FailureCountText(0), "0 errors were encountered:");
    EXPECT_EQ(FailureCountText(12345), "12,345 errors were encountered:");
    // The items may stay blank, because the caption needs just the error and their number.
    FailureGroup many{.Error = "Blocked", .Items = QList<FailureItem>(1500)};
    EXPECT_EQ(many.Caption(), "Blocked (1,500)");
    EXPECT_EQ(RemovalSectionTitle("*History"), "History");
    // A title without the leading "*" gives an empty text.
    EXPECT_EQ(RemovalSectionTitle("Subscribed Groups: News"), "");
}

namespace {

// Stands in for the window: it records the lines and returns a preset answer. That answer is false
// at first, so it cannot be confused with the true returned when no view exists.
struct RecordedSummaries : ProcessingSummaryView {
    QStringList Shown;
    bool Answer = false;
    bool ShowSummary(const QString&, const QStringList& lines, bool, bool) override
    {
        Shown = lines;
        return Answer;
    }
};

}  // namespace

using ProcessingSummarySeam = ProgramTest;

TEST_F(ProcessingSummarySeam, SortsInPlaceAndAsksTheView)
{
    QStringList lines{"b|2", "a|1", "a|1"};
    // Nobody watching: the run goes on.
    EXPECT_TRUE(ShowProcessingSummary("Import", lines, true, true));
    EXPECT_EQ(lines, (QStringList{"a|1", "b|2"}));

    auto& view = Provide<ProcessingSummaryView, RecordedSummaries>();
    lines = {"z|9", "y|8"};
    // The view's refusal is passed on, and the lines reach it already sorted.
    EXPECT_FALSE(ShowProcessingSummary("Import", lines, true, false));
    EXPECT_EQ(view.Shown, (QStringList{"y|8", "z|9"}));
}
