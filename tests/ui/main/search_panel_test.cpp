/*
 * Drives the search panel and the alphabet bar of a main window against a list of four members,
 * and reads the outcome back from the member table. The fixture fills the table first; a test then
 * makes the window itself, after any setting or extra row that the window has to find. Input
 * reaches the controls by object name through a WindowDriver, or through the panel's own methods.
 * A search marks its hits in the members and puts a filter on dm.tblMain, so walking that table
 * afterwards gives the result.
 */
#include "app/program_settings.h"
#include "app/program_start.h"
#include "database/data_module.h"
#include "database/member_field_catalogue.h"
#include "database/search_state.h"
#include "database/tables/member_table.h"
#include "foundation/errors.h"
#include "foundation/product_registry.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "tests/support/list_test.h"
#include "tests/support/test_list_host.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/date_time_picker.h"
#include "ui/main/alphabet_bar.h"
#include "ui/main/display_mode.h"
#include "ui/main/display_modes.h"
#include "ui/main/main_window.h"
#include "ui/main/member_grid.h"
#include "ui/main/search_panel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

/// Screenshots go where the test's home is, unless QUORVANE_SCREENSHOTS names a folder to keep them in.
QString ScreenshotPath(const QString& home, const QString& name)
{
    return qEnvironmentVariable("QUORVANE_SCREENSHOTS", home) + '/' + name;
}

class SearchPanelTest : public ListTest {
protected:
    SearchPanelTest()
    {
        // The dates surround 5 March 2026: ann joined during that day, cid one minute before it
        // began and bob at the first moment after it, so a search for the day that is off at
        // either end finds one too many. Paris and Parma share "par", while London and Lisbon do
        // not have it.
        const struct {
            const char* email;
            const char* city;
            DateTime joined;
        } people[] = {
            {"ann@example.org", "Paris", DateTime(2026, 3, 5, 10)},
            {"bob@example.org", "London", DateTime(2026, 3, 6)},
            {"cid@example.org", "Parma", DateTime(2026, 3, 4, 23, 59)},
            {"dee@example.org", "Lisbon", DateTime(2025, 1, 1)},
        };
        Table& members = dm.tblMain;
        for (const auto& person : people) {
            members.Append();
            members.Set(Member::Email, QString(person.email));
            members.Set(Member::City, QString(person.city));
            members.Set(Member::RecordDate, person.joined);
            // No search has marked the member yet; a search that finds it writes its marker here.
            members.Set(Member::SearchHit, 0);
            members.Post();
        }
        dm.DatabaseOpen = true;
    }

    // The body runs before the members are destroyed, so the window is torn down with the list
    // already flagged as closed.
    ~SearchPanelTest() override { dm.DatabaseOpen = false; }

    /// The window, and its search panel on a window of its own, since the Mailing List page does not place it.
    void MakeWindow()
    {
        window = std::make_unique<MainWindow>();
        windowDriver = std::make_unique<WindowDriver>(*window);
        window->Display().SelectDisplayMode(dmFilterSearch, {}, true);
        // From here the fixture owns the panel. Clearing the parent makes it a top-level window
        // and keeps the main window from deleting it as a child.
        panel.reset(window->Search().Widget());
        panel->setParent(nullptr);
        panel->resize(720, 220);
        driver = std::make_unique<WindowDriver>(*panel);
    }

    // Inside the fixture this name hides the free function Search(), which gives the state of the
    // running search; a test that needs that state writes ::Search().
    SearchPanel& Search() { return window->Search(); }
    template <class T = QWidget>
    T& Find(const char* name)
    {
        return driver->Find<T>(name);
    }

    // Reads the name stored with each entry, not the text shown: a heading starts with "!", a
    // separator is empty, and a history entry starts with "HIST:".
    QStringList FieldItems()
    {
        auto& combo = Find<QComboBox>("cmbSearchField");
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items << combo.itemData(i, Qt::UserRole + 1).toString();
        return items;
    }

    void ChooseField(const QString& caption) { Search().SelectSearchField(caption); }
    // Takes the symbol as the box lists it, such as "*=" for contains, "*<>" for doesn't contain,
    // ">*<" for a range and "=~" for has no text.
    void ChooseEvaluator(const char* symbol) { driver->Pick("cmbSearchEvaluator", symbol); }

    // Walks the table under its current filter, so after a search it holds the hits. The addresses
    // are sorted to make the comparison independent of the table's order. The walk leaves the
    // table at its end.
    QStringList Found()
    {
        QStringList emails;
        Table& members = dm.tblMain;
        for (members.First(); !members.Eof(); members.Next())
            emails << members.Get(Member::Email);
        emails.sort();
        return emails;
    }

    // Destroyed from the last to the first: the drivers go before the widgets they were given, and
    // the detached panel goes before the window that made it.
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<QWidget> panel;
    std::unique_ptr<WindowDriver> windowDriver;
    std::unique_ptr<WindowDriver> driver;
};

TEST_F(SearchPanelTest, TheFieldListHoldsTheCategoriesAndTheRecentlyUsedFields)
{
    // Must be written before the window is made, which takes the recent fields from here. The
    // unknown name is dropped, so City alone is left.
    ProductRegWrite(ProductRegistry::kRecentSearchFields, "City,No Such Field");
    MakeWindow();

    QStringList items = FieldItems();
    ASSERT_GE(items.size(), 4);
    EXPECT_EQ(items.mid(0, 4), (QStringList{"!Recently Used", "City", "", "!Common Fields"}));
    for (const char* heading : {"!Address Fields", "!Sending Fields", "!Other Fields", "!Custom Fields", "!History"})
        EXPECT_TRUE(items.contains(heading)) << heading;
    EXPECT_TRUE(items.contains("Join Date"));
    // The comparison is of whole strings, so the heading "!History" does not count as a field
    // named History.
    EXPECT_FALSE(items.contains("History"));
    // A field of two categories comes once.
    EXPECT_EQ(items.count("Last Reminder"), 1);

    // What the list shows: headings without their mark, the legacy field as any custom field, history captions;
    // separators cannot be chosen.
    auto& combo = Find<QComboBox>("cmbSearchField");
    auto* model = qobject_cast<QStandardItemModel*>(combo.model());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->item(0)->text(), "Recently Used");
    EXPECT_FALSE(model->item(2)->isEnabled());
    // Finds the field "Custom Fields", not the heading "!Custom Fields", which is another string.
    EXPECT_EQ(model->item(static_cast<int>(items.indexOf("Custom Fields")))->text(), "Any Custom Field");
    const int history = static_cast<int>(items.indexOf("!History"));
    // value() gives an empty string past the end of the list, so a missing history section fails
    // here and does not read out of range.
    ASSERT_TRUE(items.value(history + 1).startsWith("HIST:"));
    EXPECT_FALSE(model->item(history + 1)->text().startsWith("HIST:"));
    EXPECT_EQ(Instance<TProgramSettings>().RecentSearchFields, QStringList{"City"});

    // A search adds its field at the end of the section, once, and at the top of the list that the settings keep.
    ChooseField("Company");
    // This evaluator needs no value, so the search can be run with the text left empty.
    ChooseEvaluator("<>~");
    driver->Click("btnSearch");
    items = FieldItems();
    EXPECT_EQ(items.mid(0, 4), (QStringList{"!Recently Used", "City", "Company", ""}));
    EXPECT_EQ(Search().SearchFieldCaption(), "Company");
    EXPECT_EQ(Instance<TProgramSettings>().RecentSearchFields, (QStringList{"Company", "City"}));

    // A new custom field can be searched at once; the field chosen stays.
    TestListHost::Use().FieldNames = {"Shoe Size"};
    Instance<MainWindowView>().RefreshSearchFields();
    items = FieldItems();
    // The new field is the last custom field, followed by the separator and then the heading: with
    // "!History" at 40, the separator is at 39 and Shoe Size at 38.
    EXPECT_EQ(items.indexOf("Shoe Size"), items.indexOf("!History") - 2);
    EXPECT_EQ(Search().SearchFieldCaption(), "Company");
}

TEST_F(SearchPanelTest, SearchesCombineAndTheResultLinesShowFromTheSecondOn)
{
    MakeWindow();
    ASSERT_EQ(window->Display().GetDisplayMode(), dmFilterSearch);
    ChooseField("City");
    auto& search = Find<QPushButton>("btnSearch");
    auto& clear = Find<QPushButton>("btnClear");
    auto& type = Find<QComboBox>("cmbSearchType");
    auto& lines = Find<QListWidget>("lbxSearchResults");
    ChooseEvaluator("*=");
    EXPECT_FALSE(search.isEnabled()) << "contains needs a value";
    EXPECT_FALSE(type.isEnabled()) << "nothing to combine with yet";

    // Each step works on the result of the one before. "par" finds Paris and Parma; leaving out
    // "ma" drops Parma; adding London OR Lisbon brings in bob and dee; removing "lis" drops
    // Lisbon, and with it dee.
    const struct {
        const char* type;
        const char* evaluator;
        const char* text;
        QStringList found;
        const char* lastLine;
    } steps[] = {
        {"New search", "*=", "par", {"ann@example.org", "cid@example.org"}, "City contains \"par\""},
        {"Search within results ", "*<>", "ma", {"ann@example.org"}, "AND City doesn't contain \"ma\""},
        {"Add to current results",
         "=",
         "London OR Lisbon",
         {"ann@example.org", "bob@example.org", "dee@example.org"},
         "OR City is \"London, Lisbon\""},
        {"Remove from results", "*=", "lis", {"ann@example.org", "bob@example.org"}, "AND NOT City contains \"lis\""},
    };
    for (const auto& step : steps) {
        // In the first step there is nothing to combine with and the box is disabled, so its type
        // is not picked and serves the checks alone.
        if (type.isEnabled())
            driver->Pick("cmbSearchType", step.type);
        ChooseEvaluator(step.evaluator);
        driver->Type("edtSearchString", step.text);
        EXPECT_TRUE(clear.isEnabled());
        driver->Click("btnSearch");
        EXPECT_EQ(Found(), step.found) << step.type;
        // The table must be filtered by the panel's own result filter, or the grid and the result
        // lines would tell different stories.
        EXPECT_EQ(dm.tblMain.Filter(), Search().ResultsFilter());
        EXPECT_EQ(Search().Logic().ResultLines().last(), step.lastLine);
        EXPECT_TRUE(type.isEnabled());
        EXPECT_EQ(lines.isVisible(), step.type != QStringLiteral("New search")) << step.type;
    }
    EXPECT_EQ(lines.count(), 4);
    SaveScreenshot(*panel, ScreenshotPath(Path(), "search_panel.png"));

    // The text history keeps each text once, newest first.
    EXPECT_EQ(Instance<TProgramSettings>().SearchHistory.mid(0, 2), (QStringList{"lis", "London OR Lisbon"}));
    // One entry for each text typed: par, ma, London OR Lisbon and lis.
    EXPECT_EQ(Find<QComboBox>("cmbSearchHistory").count(), 4);

    driver->Click("btnClear");
    EXPECT_EQ(type.currentText(), "New search");
    EXPECT_EQ(Find<QLineEdit>("edtSearchString").text(), "");
    EXPECT_FALSE(clear.isEnabled());
    EXPECT_FALSE(lines.isVisible());
    EXPECT_FALSE(Find<QLabel>("lblSearchResults").isVisible());
}

TEST_F(SearchPanelTest, AContainsSearchIgnoresTheCaseOfLettersBeyondAscii)
{
    Table& members = dm.tblMain;
    // The first two names differ in the case of the umlaut. Mueller is the counterexample:
    // ignoring case must not go as far as taking "ue" for "ü".
    for (const auto& [email, name] : {std::pair{"greta@example.org", "Greta Müller"},
                                      {"jo@example.org", "Jo MÜLLER"},
                                      {"max@example.org", "Max Mueller"}}) {
        members.Append();
        members.Set(Member::Email, QString(email));
        members.Set(Member::FullName, QString::fromUtf8(name));
        members.Set(Member::SearchHit, 0);
        members.Post();
    }
    MakeWindow();
    ChooseField("Full Name");
    ChooseEvaluator("*=");
    // Typed as an input method commits text: key clicks know only the keys of ASCII.
    QInputMethodEvent typed;
    typed.setCommitString(QString::fromUtf8("Müller"));
    // sendEvent delivers the text before it returns, so the search can be clicked on the next
    // line.
    QCoreApplication::sendEvent(&Find<QLineEdit>("edtSearchString"), &typed);
    driver->Click("btnSearch");
    EXPECT_EQ(Found(), (QStringList{"greta@example.org", "jo@example.org"}));
    // The result line keeps the text as it was typed, whatever the comparison does with its case.
    EXPECT_EQ(Search().Logic().ResultLines().last(), QString::fromUtf8("Full Name contains \"Müller\""));
    SaveScreenshot(*panel, ScreenshotPath(Path(), "search_panel_folded.png"));
}

TEST_F(SearchPanelTest, TheEditorsFollowTheFieldAndTheEvaluator)
{
    MakeWindow();
    auto& search = Find<QPushButton>("btnSearch");
    // Taken once and used after the field and evaluator change, so the panel has to show and hide
    // this picker and not make a new one.
    auto& date = Find<TDateTimePicker>("dtSearchDate");

    // A date range shows both dates; the second starts on today.
    ChooseField("Join Date");
    ChooseEvaluator(">*<");
    EXPECT_TRUE(date.isVisible());
    EXPECT_TRUE(Find<QLabel>("lblSearchAnd").isVisible());
    EXPECT_TRUE(Find<TDateTimePicker>("dtSearchSecondDate").isVisible());
    // Compares the day alone, as the time of day in the picker does not matter here.
    EXPECT_EQ(DateTime(Find<TDateTimePicker>("dtSearchSecondDate").dateTime()).Date(), Today().Date());
    EXPECT_FALSE(Find<QLineEdit>("edtSearchString").isVisible());
    SaveScreenshot(*panel, ScreenshotPath(Path(), "search_between.png"));

    // A value handed over shows its own date; only a text that is no date gives today.
    ChooseEvaluator("=");
    EXPECT_FALSE(Find<QLabel>("lblSearchAnd").isVisible());
    Search().SetSearchValue("2026-03-05", false);
    EXPECT_EQ(Search().GetSearchValue(), "2026-03-05");
    Search().SetSearchValue("soon", false);
    EXPECT_EQ(DateTime(date.dateTime()).Date(), Today().Date());
    // Set once more because "soon" has just replaced the date with today.
    Search().SetSearchValue("2026-03-05", false);
    driver->Click("btnSearch");
    EXPECT_EQ(Found(), QStringList{"ann@example.org"}) << "the whole day, and only that day";

    // A number takes 0 for a text that is none.
    ChooseField("Undeliverable Message Count");
    EXPECT_TRUE(Find<QSpinBox>("spnSearchInteger").isVisible());
    Search().SetSearchValue("many", false);
    EXPECT_EQ(Search().GetSearchValue(), "0");

    // The yes/no list chooses from its own entries.
    ChooseField("Checked");
    ChooseEvaluator("=");
    EXPECT_TRUE(Find<QComboBox>("cmbSearchOtherSingle").isVisible());
    // Unlike the date and the number, the list has no value to fall back on, so a text that is not
    // among its entries is an error.
    EXPECT_THROW(Search().SetSearchValue("perhaps", false), EError);

    // Has no text needs no value, and leaves the text editor disabled.
    ChooseField("City");
    ChooseEvaluator("=~");
    EXPECT_FALSE(Find<QLineEdit>("edtSearchString").isEnabled());
    // With an evaluator that needs a value, the empty text would have kept the button disabled.
    EXPECT_TRUE(search.isEnabled());
    EXPECT_EQ(Search().GetSearchValue(), "");
}

TEST_F(SearchPanelTest, TheFindWindowHandsItsSearchOver)
{
    MakeWindow();
    window->Display().SelectDisplayMode(dmAllMembers, {}, true);

    // A field that the list does not have leaves everything as it was.
    Search().SearchMailingList("No Such Field", "par", true, true);
    EXPECT_EQ(window->Display().GetDisplayMode(), dmFilterSearch);
    EXPECT_TRUE(Search().Logic().ResultLines().isEmpty());

    // The third argument asks for contains, seen below as "*="; the fourth runs the search at
    // once.
    Search().SearchMailingList("City", "par", true, true);
    EXPECT_EQ(Find<QComboBox>("cmbSearchEvaluator").currentText(), "*=");
    EXPECT_EQ(Find<QLineEdit>("edtSearchString").text(), "par");
    EXPECT_EQ(Found(), (QStringList{"ann@example.org", "cid@example.org"}));

    // "Find All" on a date searches the day it was given.
    Search().SearchMailingList("Join Date", "2026-03-06", false, true);
    EXPECT_EQ(DateTime(Find<TDateTimePicker>("dtSearchDate").dateTime()).Date(), QDate(2026, 3, 6));
    EXPECT_EQ(Found(), QStringList{"bob@example.org"});

    // Without run the search waits for the user.
    Search().SearchMailingList("City", "Lisbon", false, false);
    // Had the search run, Lisbon would have found dee.
    EXPECT_EQ(Found(), QStringList{"bob@example.org"});
    EXPECT_TRUE(Find<QPushButton>("btnSearch").isEnabled());
}

TEST_F(SearchPanelTest, AChangeWhileTheSearchRunsStopsItAndThePanelPaintsMeanwhile)
{
    // Enough members for the statement to run in ranges, between which the window is served.
    dm.DBQV.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                    "INSERT INTO qvn_main (Email, City, SearchHit) SELECT 'm' || i || '@example.org', 'Rome', 0 FROM n",
                    {200000});
    // The rows were inserted by SQL, past the table object, which has to read them anew.
    dm.tblMain.Refresh();
    MakeWindow();
    ChooseField("City");
    ChooseEvaluator("=");
    driver->Type("edtSearchString", "Paris");
    driver->Click("btnSearch");
    ASSERT_EQ(Found(), QStringList{"ann@example.org"});
    // The search for Paris gives a known result and filter, which the stopped search must leave in
    // place.
    const QString filter = dm.tblMain.Filter();

    int paintsWhileRunning = 0;
    // Starts as true, so the check below also fails if the timer does not fire while the search
    // runs.
    bool searchOfferedWhileRunning = true;
    struct PaintCounter : QObject {
        std::function<void()> onPaint;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                onPaint();
            // Returning false passes the event on, so the panel still paints itself.
            return false;
        }
    } counter;
    counter.onPaint = [&] { paintsWhileRunning += Search().Running() ? 1 : 0; };
    panel->installEventFilter(&counter);
    // A zero timer fires when events are next served, which the search does between its ranges;
    // the change therefore arrives in the middle of the run started by the click below.
    QTimer::singleShot(0, panel.get(), [&] {
        // The user types while the search runs.
        panel->update();
        Find<QLineEdit>("edtSearchString").setText("Rom");
        searchOfferedWhileRunning = Find<QPushButton>("btnSearch").isEnabled();
    });
    driver->Type("edtSearchString", "Rome");
    driver->Click("btnSearch");
    panel->removeEventFilter(&counter);

    EXPECT_GT(paintsWhileRunning, 0);
    EXPECT_FALSE(searchOfferedWhileRunning);
    EXPECT_TRUE(::Search().Aborted);
    EXPECT_EQ(dm.tblMain.Filter(), filter) << "a stopped search keeps the results it had";
    EXPECT_EQ(Found(), QStringList{"ann@example.org"});
    EXPECT_EQ(Search().Logic().ResultLines().size(), 1);
    EXPECT_TRUE(Find<QPushButton>("btnSearch").isEnabled()) << "the changed search can be run";
    // ann alone carries the current marker: the members in Rome that the stopped search had
    // already reached must not be left marked as hits.
    EXPECT_EQ(
        dm.DBQV.QueryValue("SELECT COUNT(*) FROM qvn_main WHERE SearchHit = ?", {Search().Logic().CurrentMarker()})
            .AsInteger(),
        1);
}

TEST_F(SearchPanelTest, ALetterMovesTheMemberGridToTheFirstAddressStartingWithIt)
{
    // MakeWindow is not used, because the panel has to stay in its place above the grid. panel and
    // driver remain null here, so Find and the Choose helpers that go through driver cannot be
    // called.
    window = std::make_unique<MainWindow>();
    windowDriver = std::make_unique<WindowDriver>(*window);
    window->Display().SelectDisplayMode(dmAllMembers, {}, true);
    DataGrid* grid = window->Members().Grid();
    ASSERT_NE(grid, nullptr);
    window->Alphabet().UpdateAlphabetBar();
    ASSERT_TRUE(window->Alphabet().Widget()->isVisible()) << "All Members shows the bar";
    SaveScreenshot(*window, ScreenshotPath(Path(), "alphabet_bar_window.png"));

    // Letters clicked one right after the other each find their own first address.
    for (const char* letter : {"C", "B", "D"}) {
        windowDriver->Click(QString("btnAlpha") + letter);
        ASSERT_GE(grid->FocusedRow(), 0) << letter;
        // The table is read and not the grid, so this also checks that moving the focused row
        // moves the table's current member.
        EXPECT_TRUE(dm.tblMain.Get(Member::Email).startsWith(QString(letter).toLower())) << letter;
    }

    // The search panel stands above the grid in Filter/Search.
    window->Search().SearchMailingList("City", "par", true, true);
    // Fills in the second search without running it, so the picture shows the results for "par"
    // with "ma" waiting in the editor.
    window->Search().SearchMailingList("City", "ma", true, false);
    SaveScreenshot(*window, ScreenshotPath(Path(), "search_mode.png"));
}

TEST_F(SearchPanelTest, TheAlphabetBarHasALetterButtonForEachCharacter)
{
    MainWindow shown;
    QWidget* bar = shown.Alphabet().Widget();
    const QList<QToolButton*> buttons = bar->findChildren<QToolButton*>(QRegularExpression("^btnAlpha"));
    // One button more than the 26 letters.
    ASSERT_EQ(buttons.size(), 27);
    auto* b = bar->findChild<QToolButton*>("btnAlphaB");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->toolTip(), "Show Addresses starting with \"B\"");
    EXPECT_EQ(b->property("tag").toInt(), 'B');
    // A click on a letter must not take the keyboard focus from where it was.
    EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
    // The separators are named by character code: 66 is "B".
    EXPECT_NE(bar->findChild<QWidget*>("AlphaSep66"), nullptr);

    // Outside the member modes the bar is hidden, and a letter has no grid to move.
    EXPECT_TRUE(bar->isHidden());
    // There is no result to compare; the call passes by returning without a grid.
    shown.Alphabet().JumpToCharacter('B');

    shown.resize(400, 760);
    WindowDriver driver(shown);
    shown.RightEdge()->show();
    bar->show();
    SaveScreenshot(*bar, ScreenshotPath(Path(), "alphabet_bar.png"));
}

}  // namespace
