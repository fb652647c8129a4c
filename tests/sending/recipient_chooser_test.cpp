/*
 * Drives the recipient chooser against the test's member list, a fake recipients file and typed
 * lists, and checks its counts, descriptions, searches, exclusions and the table it builds. The
 * chooser learns the main window's state through two callbacks that read fields of the fixture, so
 * a test changes the window by assigning to those fields. It also shares the members table with
 * the tests: choosing a mode can rewrite the table's filter, and walking or searching moves its
 * cursor. What is displayed therefore has to be set up before the mode or count that depends on
 * it.
 */
#include "foundation/settings/database_settings.h"
#include "foundation/settings/sending_settings.h"
#include "sending/recipient_chooser.h"
#include "tests/sending/sending_fixture.h"

namespace {

/// A recipients file of a few rows in memory.
class FakeFile : public RecipientsFileSource {
public:
    QList<std::pair<QString, QString>> Rows;  ///< Address and name.
    // Ranges from 0 to Rows.size(), where the last value means past the end. There QList::value
    // returns an empty pair, so address and name read as empty strings instead of going out of
    // bounds.
    qint64 Current = 0;

    void First() override { Current = 0; }
    bool Eof() const override { return Current >= Rows.size(); }
    void Next() override { ++Current; }
    qint64 RowCount() const override { return Rows.size(); }
    QString Address() const override { return Rows.value(Current).first; }
    QString Name() const override { return Rows.value(Current).second; }
    QString Mobile() const override { return {}; }
    // Having rows is what counts as loaded; a fake without any behaves like no file at all.
    bool FileLoaded() const override { return !Rows.isEmpty(); }
    // The folder part is there to be dropped: the descriptions checked below show just
    // "spring.csv".
    QString FileName() const override { return "/data/lists/spring.csv"; }
    void Prior() override { Current = qMax<qint64>(0, Current - 1); }
    // Held at 0 for an empty list, where Eof is still true because 0 >= 0.
    void Last() override { Current = qMax<qint64>(0, Rows.size() - 1); }
    void ReloadIfChanged() override {}
    qint64 Find(const QString&, qint64) override { return -1; }
    bool ShowDialog(bool) override { return true; }
};

class RecipientChooser : public SendingTest {
protected:
    TRecipientChooser chooser{TestSendingHost::Use()};
    // What the main window pretends to show. The callback hands out a copy at each call, so an
    // assignment here takes effect the next time the chooser asks.
    DisplayedMembers shown;
    bool gridBound = true;

    RecipientChooser()
    {
        // Fixes the order in which members are walked. The positions checked in the search test
        // hold for this index alone.
        dm.tblMain.SetIndexName("ByEmail");
        chooser.Window.Displayed = [this] { return shown; };
        chooser.Window.GridBound = [this] { return gridBound; };
    }

    // Sets the two halves of a group selection together: the group names, which the chooser gets
    // through the window callback, and the table filter, which decides the members that are
    // counted. Changing one without the other would describe a selection that the table does not
    // show.
    void ShowGroups(const QStringList& groups, const QString& filter)
    {
        shown = {.DisplayMode = 4, .CheckedGroupNames = groups};
        dm.tblMain.SetFilter(filter);
        dm.tblMain.SetFiltered(true);
    }

    QString CurrentEmail() { return dm.tblMain.Get(Member::Email); }
};

TEST_F(RecipientChooser, CountsAreExactUpTo500AndHoldOnlyForTheSelectionTheyWereMadeOf)
{
    // With this off a member may lack an address, so the chooser cannot take the number of rows as
    // the number of recipients.
    Instance<TDatabaseSettings>().OnlyInsertEmailEntries = false;
    AddMember({.Email = "ann@example.org", .City = "Leeds"});
    AddMember({.Email = "bob@example.org", .City = "York"});
    AddMember({.Email = "cy@example.org", .City = "York"});
    AddMember({.Email = "", .City = "Leeds"});

    chooser.SetRecipientMode(RecipientChoice::AllMembers);
    // The raw count includes the member with an empty address; the estimate below it does not,
    // hence 4 and 3.
    EXPECT_EQ(chooser.GetRawRecipientCount(), 4);
    const RecipientCount all = chooser.GetRecipientCountEstimate();
    EXPECT_EQ(all.Count, 3) << "the member without an address receives nothing";
    EXPECT_FALSE(all.Estimated);

    // Other groups chosen in the main window change the members table's filter: the count made before is no longer
    // the one shown.
    chooser.SetRecipientMode(RecipientChoice::SelectedGroups);
    ShowGroups({"Leeds"}, "\"City\" = 'Leeds'");
    EXPECT_EQ(chooser.GetRecipientCount(), 1);
    ShowGroups({"York"}, "\"City\" = 'York'");
    EXPECT_EQ(chooser.GetRecipientCount(), 2);
    // Blanks the addresses behind the cursor's back, so the table must be refreshed. Neither the
    // groups nor the filter change, which is why the remembered count of 2 survives until
    // ExclusionsChanged drops it.
    dm.DBQV.Execute("UPDATE qvn_main SET Email = '' WHERE City = 'York'");
    dm.tblMain.Refresh();
    EXPECT_EQ(chooser.GetRecipientCount(), 2) << "the same selection keeps its count";
    chooser.ExclusionsChanged();
    EXPECT_EQ(chooser.GetRecipientCount(), 0);

    // Over 500 members the raw count stands, marked as an estimate; when every member must have an address, it is
    // exact.
    dm.tblMain.SetFiltered(false);
    dm.DBQV.StartTransaction();
    for (int i = 0; i < 500; ++i)
        AddMember({.Email = Format("m%d@example.org", i)});
    dm.DBQV.Commit();
    chooser.SetRecipientMode(RecipientChoice::AllMembers);
    // The 4 members from above plus 500 new ones. Three of them have no address by now, so an
    // exact count would be 501; beyond 500 the chooser does not look and marks the figure as an
    // estimate.
    EXPECT_EQ(chooser.GetRecipientCountEstimate().Count, 504);
    EXPECT_TRUE(chooser.GetRecipientCountEstimate().Estimated);
    // The figure stays the same and just its mark changes, so the setting has to be looked at
    // again even when the count is already known.
    Instance<TDatabaseSettings>().OnlyInsertEmailEntries = true;
    EXPECT_FALSE(chooser.GetRecipientCountEstimate().Estimated);
}

TEST_F(RecipientChooser, CheckedMembersAddTheirConditionToASearchAndGiveTheOldFilterBack)
{
    AddMember({.Email = "ann@example.org", .City = "Leeds"});
    AddMember({.Email = "bob@example.org", .City = "Leeds"});
    AddMember({.Email = "cy@example.org", .City = "York"});
    // Tags bob and cy directly in the database; the refresh lets the members cursor see it.
    dm.DBQV.Execute("UPDATE qvn_main SET Tagged = 1 WHERE Email <> 'ann@example.org'");
    dm.tblMain.Refresh();
    const QString search = "\"City\" = 'Leeds'";
    shown = {.DisplayMode = 5};
    dm.tblMain.SetFilter(search);
    dm.tblMain.SetFiltered(true);

    chooser.SetRecipientMode(RecipientChoice::CheckedMembers);
    // Both conditions are bracketed, so a search containing OR would still be limited to tagged
    // members as a whole. Of the two in Leeds, bob alone is tagged, which gives the count of 1.
    EXPECT_EQ(dm.tblMain.Filter(), "(\"City\" = 'Leeds') AND (\"Tagged\" = TRUE)");
    EXPECT_EQ(chooser.GetRawRecipientCount(), 1);
    chooser.FirstRecipient();
    EXPECT_EQ(CurrentEmail(), "bob@example.org");

    // Leaving the mode puts the user's search text back but turns filtering off, since the new
    // choice is the whole list.
    chooser.SetRecipientMode(RecipientChoice::AllMembers);
    EXPECT_EQ(dm.tblMain.Filter(), search);
    EXPECT_FALSE(dm.tblMain.Filtered());

    // Outside the group and search modes the condition stands alone.
    shown = {.DisplayMode = 3};
    // The table still holds the Leeds search at this point, yet it is not merged in, because the
    // display mode says it is not what the window shows. Both tagged members count, whatever their
    // city.
    chooser.SetRecipientMode(RecipientChoice::CheckedMembers);
    EXPECT_EQ(dm.tblMain.Filter(), "\"Tagged\" = TRUE");
    EXPECT_EQ(chooser.GetRawRecipientCount(), 2);
}

TEST_F(RecipientChooser, DescriptionsNameTheRecipients)
{
    FakeFile file;
    file.Rows = {{"x@example.org", "X"}};
    chooser.File = &file;
    // Blank lines of a typed list do not count, so the first custom list has one contact and is
    // described by it. From two on the short text turns general and the long one gives the number.
    // The last case has no checked groups and says so.
    struct Case {
        RecipientChoice Choice;
        QStringList Lines;
        QString Short, Long;
    } cases[] = {
        {RecipientChoice::AllMembers, {}, "All Groups", "All Mailing List Members"},
        {RecipientChoice::File, {}, "File: spring.csv", "Contacts in File: spring.csv"},
        {RecipientChoice::CustomList,
         {"", "Ann <ann@example.org>", " "},
         "Ann <ann@example.org>",
         "Ann <ann@example.org>"},
        {RecipientChoice::CustomList, {"a@example.org", "b@example.org"}, "Specified Contacts", "2 Specified Contacts"},
        {RecipientChoice::SelectedGroups, {}, "NO RECIPIENTS SPECIFIED", "NO RECIPIENTS SPECIFIED"},
    };
    for (const Case& c : cases) {
        chooser.SetCustomList(c.Lines);
        chooser.SetRecipientMode(c.Choice);
        EXPECT_EQ(chooser.GetRecipientsDescription(false), c.Short);
        EXPECT_EQ(chooser.GetRecipientsDescription(true), c.Long);
    }

    chooser.SetRecipientMode(RecipientChoice::SelectedGroups);
    // Hiding the checked groups' members turns the selection round: the text says NOT, and no
    // group can be named as the one a recipient belongs to, so personalization gets an empty
    // string.
    shown = {.DisplayMode = 4, .HideGroupMembers = true, .CheckedGroupNames = {"Leeds", "York"}};
    EXPECT_EQ(chooser.GetRecipientGroupsText(), "NOT Leeds, York");
    EXPECT_EQ(chooser.GetPersonalizationGroups(), "");
    EXPECT_FALSE(chooser.IsGroupSelection());
    shown.HideGroupMembers = false;
    EXPECT_EQ(chooser.GetSelectedGroupNames(), (QStringList{"Leeds", "York"}));
    EXPECT_EQ(chooser.GetPersonalizationGroups(), "Leeds, York");
}

TEST_F(RecipientChooser, FindingMembersGoesOnFromTheNextInTheTablesOrderAndWrapsRound)
{
    AddMember({.Email = "dee@example.org", .Name = "Dee Ray"});
    AddMember({.Email = "ann@example.org", .Name = "Ann Ray"});
    AddMember({.Email = "cy@example.org"});
    // Members whose name and address hold both words but whose display text does not: more than a block of them.
    dm.DBQV.StartTransaction();
    for (int i = 0; i < 150; ++i)
        AddMember({.Email = Format("bx%03d@example.org", i), .Name = "Ray"});
    dm.DBQV.Commit();
    chooser.SetRecipientMode(RecipientChoice::AllMembers);
    chooser.FirstRecipient();
    ASSERT_EQ(CurrentEmail(), "ann@example.org");

    EXPECT_TRUE(chooser.FindRecipient("RAY <D"));
    EXPECT_EQ(CurrentEmail(), "dee@example.org");
    // By address the order is ann at 0, the 150 bx members at 1 to 150, cy at 151 and dee at 152.
    EXPECT_EQ(chooser.CurrentIndex(), 152);
    // The bx members match this too, but dee is the last row, so the search wraps and meets ann
    // first.
    EXPECT_TRUE(chooser.FindRecipient("ray <"));
    EXPECT_EQ(CurrentEmail(), "ann@example.org") << "past the end the search starts again from the first member";
    EXPECT_TRUE(chooser.FindRecipient("cy@"));
    EXPECT_EQ(chooser.CurrentIndex(), 151);

    prompts.Expect("The specified recipient could not be found");
    // The display text has " <" between the two words, so nothing matches: the search goes through
    // the whole list, tells the user and leaves the cursor on cy. An empty search text is refused
    // as well.
    EXPECT_FALSE(chooser.FindRecipient("ray bx"));
    EXPECT_EQ(CurrentEmail(), "cy@example.org");
    EXPECT_FALSE(chooser.FindRecipient(""));

    // The typed list is searched from the line after the current one, round to the first.
    chooser.SetCustomList({"Ann <ann@example.org>", "bob@example.org", "Anna <anna@example.org>"});
    chooser.SetRecipientMode(RecipientChoice::CustomList);
    EXPECT_TRUE(chooser.FindRecipient("ANN"));
    EXPECT_EQ(chooser.CurrentIndex(), 2);
    EXPECT_TRUE(chooser.FindRecipient("ann"));
    EXPECT_EQ(chooser.CurrentIndex(), 0);
}

TEST_F(RecipientChooser, WalksTheTypedListWithEachRecipientsExclusion)
{
    AddMember({.Email = "ann@example.org", .Name = "Ann Lee"});
    // The blank line is dropped, which makes Bob the second recipient, at index 1. The pattern in
    // the exclusion list covers his whole domain.
    chooser.SetCustomList({"ann@example.org", "", "Bob <bob@blocked.example>"});
    chooser.SetExclusionList({"*@blocked.example"});
    chooser.SetRecipientMode(RecipientChoice::CustomList);

    RecipientDetails details;
    chooser.FirstRecipient();
    ASSERT_TRUE(chooser.GetCurrentRecipientDetails(details, nullptr, nullptr, true));
    EXPECT_TRUE(details.IsMember);
    EXPECT_EQ(details.Exclusion, ExclusionReason::NotExcluded);
    EXPECT_FALSE(chooser.IsLastRecipient());

    EXPECT_TRUE(chooser.NextRecipient());
    ASSERT_TRUE(chooser.GetCurrentRecipientDetails(details, nullptr, nullptr, true));
    EXPECT_EQ(details.DisplayText, "Bob <bob@blocked.example>");
    EXPECT_FALSE(details.IsMember);
    EXPECT_EQ(details.Exclusion, ExclusionReason::ExcludedList);
    EXPECT_TRUE(chooser.IsLastRecipient());
    // At the last recipient the step fails and the position stays where it was, so a caller can
    // use the result to end its loop.
    EXPECT_FALSE(chooser.NextRecipient());
    EXPECT_EQ(chooser.CurrentIndex(), 1);
}

TEST_F(RecipientChooser, BuildsTheRecipientTableOfTheChoice)
{
    OpenNewRecipientTable();
    AddMember({.Email = "ann@example.org"});
    // Mailed two days ago, so the seven-day exclusion below leaves bob out and one recipient
    // remains.
    AddMember({.Email = "bob@example.org", .AdminSentDate = kTestTime.AddDays(-2)});
    chooser.SetRecipientMode(RecipientChoice::AllMembers);
    chooser.SetExcludeLastDays(7);
    EXPECT_EQ(chooser.BuildRecipientTable(false, {}, 0), 1);
    EXPECT_EQ(RecipientAddresses(), QStringList{"ann@example.org"});

    // With the grid not bound a group selection cannot be built. The result is then -1 with a
    // message to the user, which a caller can tell from 0 recipients.
    gridBound = false;
    chooser.SetRecipientMode(RecipientChoice::SelectedGroups);
    prompts.Expect("Unexpected error generating your recipients.");
    EXPECT_EQ(chooser.BuildRecipientTable(false, {}, 0), -1);
}

TEST_F(RecipientChooser, ExclusionSwitchesAndBuildingWhenSendingStarts)
{
    // Written before the second chooser is created, so that it starts with 14 days.
    Instance<TSendExclusionSettings>().ExcludeAddressesSentInLastDays = 14;
    TRecipientChooser second{TestSendingHost::Use()};
    second.Window.Displayed = [this] { return shown; };
    EXPECT_EQ(second.GetExcludeLastDays(), 14);
    EXPECT_FALSE(second.CanBuildListWhenSending()) << "the last-days exclusion needs the list built now";
    // Removes the obstacles one at a time: first the day limit, then the exclusion list, then the
    // missing group. Each has to be enough to forbid building later, so each is tested with the
    // others out of the way.
    second.SetExcludeLastDays(0);
    EXPECT_TRUE(second.CanBuildListWhenSending());
    second.SetExclusionList({"spam@example.org"});
    EXPECT_FALSE(second.CanBuildListWhenSending());
    second.SetExclusionList({});
    second.SetRecipientMode(RecipientChoice::SelectedGroups);
    shown = {.DisplayMode = 4};
    EXPECT_FALSE(second.CanBuildListWhenSending()) << "no group is checked";
    shown.CheckedGroupNames = {"Leeds"};
    EXPECT_TRUE(second.CanBuildListWhenSending());

    // The day count is kept as 0 when the box is disabled by a file or typed list.
    second.SetExcludeLastDays(30);
    second.SetRecipientMode(RecipientChoice::CustomList);
    second.SaveSettings();
    EXPECT_EQ(Instance<TSendExclusionSettings>().ExcludeAddressesSentInLastDays, 0);

    // The typed list is empty. Closing then asks the user, and the answer No keeps the window
    // open.
    prompts.Expect("You have not specified any addresses", Answer::No);
    EXPECT_FALSE(second.CanClose());
}

}  // namespace
