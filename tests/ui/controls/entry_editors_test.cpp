/*
 * Drives the dialogs for entry lists, plain text, dates and countries through their own widgets.
 * Each test first sets up an ExpectedDialog whose lambda plays the user, then calls a PromptToEdit
 * function, which returns once that lambda has accepted or cancelled the window. The result tells
 * OK from Cancel, and the edited value comes back through a reference or a control, so the tests
 * check both. Where a test opens two dialogs, the value left by the first is the input of the
 * second.
 */
#include "foundation/entry_list_rules.h"
#include "foundation/text.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/edit_countries_dialog.h"
#include "ui/controls/edit_date_dialog.h"
#include "ui/controls/edit_entries_dialog.h"
#include "ui/controls/edit_text_dialog.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using EntryEditors = ProgramTest;

TEST_F(EntryEditors, TheListEditorGivesTheEntriesOfTheRulesAfterOK)
{
    QStringList items{"old"};
    {
        // The handler must be in place before the prompt below opens its window, and the block
        // ends its life before the second dialog gets a handler of its own.
        const ExpectedDialog dialog([](WindowDriver& box) {
            EXPECT_EQ(box.Window().windowTitle(), "Blocked Domains");
            EXPECT_EQ(box.Find<QLabel>("lblHeading").text(), "Domains:");
            EXPECT_EQ(box.Find<QLabel>("lblNote").text(), "One domain a line");
            EXPECT_EQ(box.Find<QPlainTextEdit>("memItems").toPlainText(), "old");
            // Typing knows no line breaks, so the lines go in whole.
            box.Find<QPlainTextEdit>("memItems").setPlainText("example.org\nexample\n\nExample.org");
            box.Accept();
        });
        EXPECT_TRUE(PromptToEditEntries(nullptr, "Blocked Domains", EntryOption::DomainPattern, items,
                                        "One domain a line", "Domains:"));
    }
    // Four lines went in. The blank one is dropped, "Example.org" merges with "example.org"
    // because case does not count, and the rest become patterns in sorted order: "example" gains
    // "*.", "example.org" gains "*".
    EXPECT_EQ(items, (QStringList{"*.example", "*example.org"}));

    const ExpectedDialog cancelled([](WindowDriver& box) {
        box.Type("memItems", "other");
        box.Cancel();
    });
    // Type has already changed the text in the box, so the unchanged list below shows that items
    // is written on OK and not while typing.
    EXPECT_FALSE(PromptToEditEntries(nullptr, "Edit Items", 0, items, "", ""));
    EXPECT_EQ(items, (QStringList{"*.example", "*example.org"}));
}

TEST_F(EntryEditors, TheListEditorLoadsAFileAndEditsTheTextOfAControl)
{
    const QString file = WriteFile("words.txt", "zeta\r\nalpha\r\n");
    // Clicking btnLoad asks for a file, so the answer has to be queued before the dialog opens.
    prompts.ExpectChoice("Select a Text File", file);
    QLineEdit control("beta,gamma");
    const ExpectedDialog dialog([](WindowDriver& box) {
        EXPECT_EQ(box.Find<QPlainTextEdit>("memItems").toPlainText(), "beta\ngamma");
        box.Click("btnLoad");
        // Loading replaces beta and gamma instead of adding to them. The file's order still stands
        // here, as sorting waits for OK.
        EXPECT_EQ(box.Find<QPlainTextEdit>("memItems").toPlainText(), "zeta\nalpha");
        box.Accept();
    });
    EXPECT_TRUE(PromptToEditEntriesText(nullptr, "Words", EntryOption::UpperCase, control, "", ""));
    // On OK the lines are put in upper case, sorted and joined with commas again, so zeta and
    // alpha come back as "ALPHA,ZETA".
    EXPECT_EQ(control.text(), "ALPHA,ZETA");
}

TEST_F(EntryEditors, TheTextEditorEnablesTheTextOnlyWhenTheBoxIsChecked)
{
    bool override = false;
    QString text = "Hello";
    {
        const ExpectedDialog dialog([](WindowDriver& box) {
            EXPECT_TRUE(box.Find<QWidget>("pnlCustomText").isVisible());
            EXPECT_FALSE(box.Find<QPlainTextEdit>("memText").isEnabled());
            EXPECT_FALSE(box.Find<QPushButton>("btnPaste").isEnabled());
            // The ampersand marks the shortcut key in a Qt caption and is no part of the wording.
            EXPECT_EQ(box.Find<QCheckBox>("chkOverride").text().remove('&'), "Override the default plain text body");
            box.Tick("chkOverride");
            EXPECT_TRUE(box.Find<QPushButton>("btnLoad").isEnabled());
            box.Type("memText", "Plain body");
            box.Accept();
        });
        EXPECT_TRUE(PromptToEditPlainTextBody("Plain Text", "The plain text body:", override, text));
    }
    EXPECT_TRUE(override);
    EXPECT_EQ(text, "Plain body");

    const ExpectedDialog large([](WindowDriver& box) {
        EXPECT_FALSE(box.Find<QWidget>("pnlCustomText").isVisible());
        EXPECT_TRUE(box.Find<QPlainTextEdit>("memText").isEnabled());
        // Measured against a button instead of in pixels, so the check does not hang on one font
        // size or style.
        EXPECT_GE(box.Window().width(), 6 * box.Find<QPushButton>("btnOK").width());
        box.Cancel();
    });
    EXPECT_FALSE(PromptToEditText("Notes", "", true, text));
    EXPECT_EQ(text, "Plain body");
}

TEST_F(EntryEditors, TheDateEditorFollowsTheTextAndTheCalendar)
{
    // Both texts come from the program's own formatter, so the test assumes no particular order of
    // day and month.
    const QString typed = DateTimeText(DateTextKind::ShortDate, 0, {}, DateTime(2024, 2, 29), false);
    const QString clicked = DateTimeText(DateTextKind::ShortDate, 0, {}, DateTime(2024, 3, 5), false);
    QString date = "not a date";
    const ExpectedDialog dialog([&](WindowDriver& box) {
        auto& calendar = box.Find<QCalendarWidget>("mclDateSelector");
        EXPECT_EQ(calendar.toolTip(), "Click to select a date");
        // The starting text is no date, so the test notes the day the calendar shows instead of
        // assuming one.
        const QDate before = calendar.selectedDate();
        box.Type("edtDate", "31/31/31x");
        EXPECT_EQ(calendar.selectedDate(), before) << "an unreadable text moves nothing";
        box.Type("edtDate", typed);
        EXPECT_EQ(calendar.selectedDate(), QDate(2024, 2, 29));
        // Selecting a date in code does not emit clicked, so the signal is sent by hand to stand
        // for the mouse.
        Q_EMIT calendar.clicked(QDate(2024, 3, 5));
        EXPECT_EQ(box.Find<QLineEdit>("edtDate").text(), clicked);
        box.Type("edtDate", "soon");
        box.Accept();
    });
    EXPECT_TRUE(PromptToEditDate("Birthday", "The date:", date));
    EXPECT_EQ(date, "soon") << "taken as typed";
}

TEST_F(EntryEditors, TheCountryPickerKeepsOnlyTheCountriesOfItsList)
{
    QStringList blocked{"France", "Atlantis", "germany"};
    {
        const ExpectedDialog dialog([](WindowDriver& box) {
            const auto& countries = box.Find<QListWidget>("cbxCountries");
            int checked = 0;
            for (int row = 0; row < countries.count(); ++row)
                checked += countries.item(row)->checkState() == Qt::Checked;
            // France matches as written and germany matches despite its case, while Atlantis has
            // no row to check.
            EXPECT_EQ(checked, 2);
            box.Accept();
        });
        EXPECT_TRUE(PromptToEditBlockedCountries(nullptr, blocked));
    }
    // The result is built from the checked rows, which drops Atlantis and gives Germany the
    // spelling of the list.
    EXPECT_EQ(blocked, (QStringList{"France", "Germany"}));

    const ExpectedDialog selectAll([](WindowDriver& box) {
        Q_EMIT box.Find<QLabel>("lblSelectAll").linkActivated("#");
        box.Accept();
    });
    EXPECT_TRUE(PromptToEditBlockedCountries(nullptr, blocked));
    // A lower bound, so that a country more or less in the list does not break the test.
    EXPECT_GT(blocked.size(), 200);
}
