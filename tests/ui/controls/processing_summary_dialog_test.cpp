/*
 * Drives the processing summary dialog and checks the labels, tree, buttons and text it makes from
 * failure lines of the form "error|item". Some tests call ShowProcessingSummary or
 * ShowRemovalRecord, which return once the dialog is left, so the checks go into an ExpectedDialog
 * set up before the call. The others build the dialog themselves, fill it with SetFailures and
 * then put a WindowDriver on it. Copied and saved text is compared as a whole string, so order,
 * capitals and blank lines all count.
 */
#include "app/program_settings.h"
#include "foundation/clipboard.h"
#include "foundation/files.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/processing_summary_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTreeView>

namespace {

// These make three groups. The first two lines share "Blocked" once the "(Removed ...)" note is
// set aside, and the last has no bar, so the whole line is the item and goes under "Unknown
// Error".
const QStringList kFailures{"Blocked|anna@example.org", "Blocked (Removed 01/02/2024)|bert@example.org",
                            "E-mail address not found|carl@example.org", "dora@example.org"};

// Flattens the two levels of the tree into one list: the text of a group, then its items indented
// by two blanks. A collapsed group gets " [closed]" added, so a comparison with the plain texts
// also proves that the groups are open.
QStringList ShownRows(const QTreeView& tree)
{
    QStringList rows;
    const QAbstractItemModel& model = *tree.model();
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex group = model.index(row, 0);
        rows.append(group.data().toString() + (tree.isExpanded(group) ? "" : " [closed]"));
        for (int child = 0; child < model.rowCount(group); ++child)
            rows.append("  " + model.index(child, 0, group).data().toString());
    }
    return rows;
}

}  // namespace

class ProcessingSummaryTest : public ProgramTest {
protected:
    // Provided while the fixture is constructed, so it is in place before a test body runs.
    WindowProcessingSummaryView& view = Provide<ProcessingSummaryView, WindowProcessingSummaryView>();
};

TEST_F(ProcessingSummaryTest, ShowsOneEntryPerErrorWithItsItems)
{
    QStringList lines = kFailures;
    // Must exist before the call below, because the checks run while the dialog is open and the
    // click at their end is what lets the call return.
    const ExpectedDialog dialog([](WindowDriver& window) {
        EXPECT_EQ(window.Window().windowTitle(), "Processing Summary");
        EXPECT_EQ(window.Find<QLabel>("lblHeading").text(), "Importing news.csv");
        EXPECT_EQ(window.Find<QLabel>("lblFailures").text(), "4 errors were encountered:");
        const auto& tree = window.Find<QTreeView>("trvFailures");
        // The number in brackets counts the items of a group: 2 + 1 + 1 gives the 4 errors of the
        // label above.
        EXPECT_EQ(ShownRows(tree), (QStringList{"Blocked (2)", "  anna@example.org", "  bert@example.org",
                                                "E-mail address not found (1)", "  carl@example.org",
                                                "Unknown Error (1)", "  dora@example.org"}));
        EXPECT_TRUE(tree.model()->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
        EXPECT_TRUE(tree.selectionModel()->selectedIndexes().isEmpty());
        EXPECT_TRUE(window.Find<QCheckBox>("chkAlwaysShowFailures").isVisible());
        EXPECT_FALSE(window.Find<QPushButton>("btnClose").isVisible());
        // Cancel stands where Close would, OK to its left.
        const auto& ok = window.Find<QPushButton>("btnOK");
        const auto& cancel = window.Find<QPushButton>("btnCancel");
        // QRect::right() is the last pixel inside the rectangle, hence the extra 1: with OK ending
        // at pixel 99 and Cancel starting at 108, 108 - 99 - 1 leaves 8 free pixels.
        EXPECT_EQ(cancel.geometry().left() - ok.geometry().right() - 1, 8);
        window.Click("btnOK");
    });
    EXPECT_TRUE(ShowProcessingSummary("Importing news.csv", lines, true, true));
    EXPECT_EQ(lines.size(), 4);
}

TEST_F(ProcessingSummaryTest, OnlyOkGoesOnWhenAsked)
{
    // When asked, OK alone gives true and the three other ways out give false. When not asked
    // there is nothing to refuse, so leaving by Escape gives true as well.
    const struct {
        bool ask;
        const char* how;
        bool result;
    } cases[] = {
        {true, "btnOK", true},  {true, "btnCancel", false}, {true, "Escape", false},
        {true, "Close", false}, {false, "btnClose", true},  {false, "Escape", true},
    };
    for (const auto& [ask, how, result] : cases) {
        QStringList lines{"Blocked|anna@example.org"};
        // Copying into a QString makes the comparisons below compare text; two const char pointers
        // would be compared by address.
        const ExpectedDialog dialog([how = QString(how)](WindowDriver& window) {
            EXPECT_EQ(window.Find<QLabel>("lblFailures").text(), "The following error was encountered:");
            // "Escape" and "Close" are not button names but stand for the two ways to leave a
            // window without a button. Other values are clicked by name.
            if (how == "Escape")
                window.Cancel();
            else if (how == "Close")
                window.Close();
            else
                window.Click(how);
        });
        EXPECT_EQ(ShowProcessingSummary("Removing", lines, ask, false), result) << how << " ask " << ask;
    }
}

TEST_F(ProcessingSummaryTest, TheCheckBoxEditsTheSwitchOnlyWhenShown)
{
    TProgramSettings& settings = Instance<TProgramSettings>();
    QStringList lines{"Blocked|anna@example.org"};
    {
        // The braces end this expectation before the next one is set up, so the two dialogs don't
        // mix.
        const ExpectedDialog dialog([](WindowDriver& window) {
            EXPECT_TRUE(window.Find<QCheckBox>("chkAlwaysShowFailures").isChecked());
            window.Tick("chkAlwaysShowFailures", false);
            window.Click("btnClose");
        });
        ShowProcessingSummary("Removing", lines, false, true);
    }
    EXPECT_FALSE(settings.AlwaysShowProcessingFailures);
    // Back to true, so that a second dialog which wrote an unticked box into the setting would be
    // noticed.
    settings.AlwaysShowProcessingFailures = true;
    {
        const ExpectedDialog dialog([](WindowDriver& window) {
            // The box may be missing or just hidden. Has comes first, so that Find runs only for a
            // widget that is there.
            EXPECT_FALSE(window.Has("chkAlwaysShowFailures") &&
                         window.Find<QWidget>("chkAlwaysShowFailures").isVisible());
            window.Click("btnClose");
        });
        ShowProcessingSummary("Removing", lines, false, false);
    }
    EXPECT_TRUE(settings.AlwaysShowProcessingFailures);
}

TEST_F(ProcessingSummaryTest, CopiesEverythingUnlessSeveralEntriesAreSelected)
{
    ProcessingSummaryDialog dialog;
    QStringList lines = kFailures;
    // SetFailures is called directly here, so the test puts the lines in order first.
    SortFailureLines(lines);
    dialog.SetFailures("Importing news.csv", lines, false, false);
    WindowDriver window(dialog);
    // The heading and a blank line come first, then the groups in capitals with their counts. A
    // blank line stands between groups, but none after the last.
    const QString everything = "Importing news.csv\n\nBLOCKED (2)\nanna@example.org\nbert@example.org\n\n"
                               "E-MAIL ADDRESS NOT FOUND (1)\ncarl@example.org\n\nUNKNOWN ERROR (1)\n"
                               "dora@example.org\n";

    QTreeView& tree = window.Find<QTreeView>("trvFailures");
    const QAbstractItemModel& model = *tree.model();
    const QModelIndex blocked = model.index(0, 0);
    // A single selected entry counts as no selection: with just bert selected, the copy still
    // holds everything.
    tree.selectionModel()->select(model.index(1, 0, blocked), QItemSelectionModel::Select);
    window.PressOn("trvFailures", Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(GetClipboardText(), everything);

    tree.selectionModel()->select(blocked, QItemSelectionModel::Select);
    // Now three entries are selected: bert, the Blocked group and carl.
    tree.selectionModel()->select(model.index(0, 0, model.index(1, 0)), QItemSelectionModel::Select);
    window.Click("btnCopy");
    // The heading is left out but its blank line stays. "(2)" is still the size of the whole group
    // although one of its items is copied, and carl comes without a group title because his group
    // is not selected.
    EXPECT_EQ(GetClipboardText(), "\nBLOCKED (2)\nbert@example.org\ncarl@example.org\n");

    window.PressOn("trvFailures", Qt::Key_A, Qt::ControlModifier);
    // Three groups and four items make 7.
    EXPECT_EQ(tree.selectionModel()->selectedIndexes().size(), 7);
    // With false the text lacks the heading line, so the expected part starts after the first line
    // break, at the blank line.
    EXPECT_EQ(dialog.BuildSummaryText(false), everything.mid(everything.indexOf('\n') + 1));
}

TEST_F(ProcessingSummaryTest, SavesEverythingAndAsksBeforeOverwriting)
{
    ProcessingSummaryDialog dialog;
    dialog.SetFailures("Removing", {"Blocked|anna@example.org"}, false, false);
    WindowDriver window(dialog);
    // The file has to exist already, or the question about overwriting would not come up.
    const QString file = WriteFile("errors.txt", "old");

    // Both answers are queued before the click, because the click runs through the file choice and
    // the question in one go.
    prompts.ExpectChoice("Save Errors to File", file);
    prompts.Expect("A file named " + file + " already exists", Answer::No);
    window.Click("btnSave");
    EXPECT_EQ(ReadFile(file), "old");

    prompts.ExpectChoice("Save Errors to File", file);
    prompts.Expect("already exists", Answer::Yes);
    window.Click("btnSave");
    EXPECT_EQ(ReadFile(file), "Removing\n\nBLOCKED (1)\nanna@example.org\n");

    // An empty choice stands for a file box left without a file. No overwriting question is queued
    // after it, since there is no name to ask about.
    prompts.ExpectChoice("Save Errors to File", std::nullopt);
    window.Click("btnSave");
}

TEST_F(ProcessingSummaryTest, DrawsTheRemovalDateAtTheRightOnlyWhereItFits)
{
    const QString note = " (Removed 01/02/2024)";
    const QString wide = QString(90, u'w') + "@example.org";
    ProcessingSummaryDialog dialog;
    // Two pairs: A and B share a short item, C and D a wide one, and in each pair only the second
    // has the note. A difference between the pictures of a pair must therefore come from the date.
    dialog.SetFailures("Removing",
                       {"A|anna@example.org", "B" + note + "|anna@example.org", "C|" + wide, "D" + note + "|" + wide},
                       false, false);
    dialog.resize(640, 400);
    WindowDriver window(dialog);
    QTreeView& tree = window.Find<QTreeView>("trvFailures");
    // Without a current row, no highlight can make two rows differ for a reason other than the
    // date.
    tree.setCurrentIndex({});
    const QAbstractItemModel& model = *tree.model();
    const auto item = [&](int group) { return model.index(0, 0, model.index(group, 0)); };
    const QImage image = tree.viewport()->grab().toImage();
    // visualRect is in viewport coordinates, and so is the grabbed image, so the rectangle cuts
    // out the row as it stands.
    const auto row = [&](int group) { return image.copy(tree.visualRect(item(group))); };
    // A precondition: with a narrower text the date might fit, and the last comparison would prove
    // nothing.
    ASSERT_GT(QFontMetrics(tree.font()).horizontalAdvance(wide), tree.viewport()->width() / 2);

    // The short item leaves room: the date stands right-aligned, 8 pixels from the edge of the visible row.
    const QRect rowRect = tree.visualRect(item(1));
    const int noteWidth = QFontMetrics(tree.font()).horizontalAdvance(note);
    // A row can be wider than the viewport, so the nearer edge counts. With a viewport of 600 and
    // a row running past it, this is 596 - 8 = 588.
    const int right = std::min(rowRect.right(), tree.viewport()->width() - 4) - 8;
    bool ink = false;
    // Scans the strip where the date belongs until one pixel differs from the reference, which
    // lies 6 pixels right of the strip, inside the 8 pixel margin, and so shows plain background.
    for (int x = right - noteWidth; x <= right && !ink; ++x)
        for (int y = rowRect.top(); y <= rowRect.bottom() && !ink; ++y)
            ink = image.pixelColor(x, y) != image.pixelColor(right + 6, rowRect.center().y());
    EXPECT_TRUE(ink);
    EXPECT_NE(row(0), row(1));
    // The wide item would be covered: no date.
    EXPECT_EQ(row(2), row(3));
}

TEST_F(ProcessingSummaryTest, ShowsARemovalRecord)
{
    // A leading asterisk marks a heading. The text has six lines, and the blank one counts as a
    // row of the list too.
    const QString text = "*History\r\nUnsubscribed on 01/02/2024\r\nSubscribed Groups: News\r\n\r\n*Address\r\n"
                         "12 Main Street";
    const ExpectedDialog dialog([](WindowDriver& window) {
        EXPECT_EQ(window.Window().windowTitle(), "Removal record");
        EXPECT_EQ(window.Find<QLabel>("lblHeading").text(), "Unsubscribed: anna@example.org");
        EXPECT_EQ(window.Find<QLabel>("lblFailures").text(), "Details:");
        EXPECT_FALSE(window.Find<QWidget>("trvFailures").isVisible());
        EXPECT_FALSE(window.Find<QWidget>("chkAlwaysShowFailures").isVisible());
        const QAbstractItemModel& list = *window.Find<QListView>("lbxRemovalRecord").model();
        ASSERT_EQ(list.rowCount(), 6);
        EXPECT_EQ(list.index(0, 0).data().toString(), "History");
        EXPECT_TRUE(list.index(0, 0).data(Qt::FontRole).value<QFont>().bold());
        // The five blanks belong to the display alone: the copied text below has the line without
        // them, and its headings in capitals.
        EXPECT_EQ(list.index(1, 0).data().toString(), "     Unsubscribed on 01/02/2024");
        EXPECT_FALSE(list.index(1, 0).data(Qt::FontRole).value<QFont>().bold());
        window.Click("btnCopy");
        window.Click("btnClose");
    });
    ShowRemovalRecord("Unsubscribed: anna@example.org", text);
    EXPECT_EQ(GetClipboardText(), "Unsubscribed: anna@example.org\n\nHISTORY\nUnsubscribed on 01/02/2024\n"
                                  "Subscribed Groups: News\n\nADDRESS\n12 Main Street\n");
}
