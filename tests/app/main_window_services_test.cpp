/*
 * Checks the services that the main window offers to the rest of the program: default paths and
 * file names, the address rules, confirmations, member names, default groups and the member edit
 * dialog. The tests set the shared settings objects first and then call the free functions
 * directly. Questions to the user are announced with prompts.Expect together with the answer to
 * give. Where a function needs a window, a recording class takes its place and returns what the
 * test has put into its fields.
 */
#include "app/main_window_services.h"
#include "app/program_settings.h"
#include "app/program_start.h"
#include "foundation/settings/database_settings.h"
#include "platform/folders.h"
#include "requests/subscribe.h"
#include "tests/requests/request_fixture.h"
#include "tests/support/program_test.h"

#include <QFileInfo>

namespace {

using MainWindowServicesTest = ProgramTest;

TEST_F(MainWindowServicesTest, DefaultDatabasePathKeepsDbAndCleansOtherNames)
{
    // Characters that do not suit a folder name are dropped and not replaced: "Ann's <List>?"
    // loses the apostrophe, the angle brackets and the question mark but keeps its blank.
    const struct {
        const char* name;
        const char* folder;
    } cases[] = {{"DB", "DB/"}, {"Club: News", "Club News/"}, {"Ann's <List>?", "Anns List/"}};
    for (const auto& [name, folder] : cases)
        EXPECT_EQ(DefaultDatabasePath(name), UserDataFolder() + folder) << name;
}

TEST(ExcludedDomain, ExcludesTheDomainButNotTestAddressesOrTheExemptOne)
{
    // The name has to be the whole label before the ending. maker.com and MAKER.org match "maker",
    // while sub.maker.com and a bare "maker" do not. An address starting with "test." and the
    // exempt address stay allowed, in any case of letters.
    const struct {
        const char* address;
        bool excluded;
    } cases[] = {{"sales@maker.com", true},    {"Sales@MAKER.org", true},  {"test.list@maker.com", false},
                 {"Support@Maker.com", false}, {"ann@example.org", false}, {"ann@maker", false},
                 {"ann@sub.maker.com", false}};
    for (const auto& [address, excluded] : cases)
        EXPECT_EQ(IsAddressOfExcludedDomain(address, "maker", "support@maker.com"), excluded) << address;
    // An empty domain name excludes nothing; it must not match every address.
    EXPECT_FALSE(IsAddressOfExcludedDomain("sales@maker.com", "", ""));
}

TEST_F(MainWindowServicesTest, AllowVantorelAddressesSwitchesTheExclusionOff)
{
    Instance<TProgramSettings>().AllowVantorelAddresses = true;
    EXPECT_FALSE(IsVendorAddress("anyone@anything.com"));
}

TEST_F(MainWindowServicesTest, IgnoredAddressesMatchExactlyOrByDomainWildcardInAnyCase)
{
    // The blank after the comma is no part of the second entry. The wildcard stands for the part
    // before the @ alone, so more.spam.example is not covered by it.
    Instance<TProgramSettings>().IgnoreDomains = "owner@example.org, *@Spam.Example";
    const struct {
        const char* address;
        bool ignored;
    } cases[] = {{"OWNER@example.org", true},
                 {"bob@spam.example", true},
                 {"Bob@SPAM.EXAMPLE", true},
                 {"ann@example.org", false},
                 {"bob@more.spam.example", false}};
    for (const auto& [address, ignored] : cases)
        EXPECT_EQ(IsIgnoredAddress(MakeSmtpAddress(address)), ignored) << address;
}

TEST_F(MainWindowServicesTest, ConfirmAutomatedActionAsksOnlyWhileTheSettingIsOn)
{
    TProgramSettings& settings = Instance<TProgramSettings>();
    // No prompt is announced here: with the setting off the action is allowed without a question.
    EXPECT_TRUE(ConfirmAutomatedAction("Quorvane is attempting to send"));

    settings.ConfirmAllAutomatedActions = true;
    prompts.Expect("Do you want to allow this?", Answer::No);
    EXPECT_FALSE(ConfirmAutomatedAction("Quorvane is attempting to send"));
    prompts.Expect("attempting to send", Answer::Yes);
    EXPECT_TRUE(ConfirmAutomatedAction("Quorvane is attempting to send"));
    // Yes allows this one action and leaves the setting on, so the next action asks again.
    EXPECT_TRUE(settings.ConfirmAllAutomatedActions);

    prompts.Expect("attempting to send", Answer::All);
    EXPECT_TRUE(ConfirmAutomatedAction("Quorvane is attempting to send"));
    // All allows the action and also switches the setting off, which is why the call after it
    // needs no prompt.
    EXPECT_FALSE(settings.ConfirmAllAutomatedActions);
    EXPECT_TRUE(ConfirmAutomatedAction("Quorvane is attempting to send"));  // asks no more
    // Five calls, three questions: the first and the last call ran with the setting off.
    EXPECT_EQ(prompts.Shown.size(), 3);
}

TEST_F(MainWindowServicesTest, CompleteMemberNamesSplitsAndJoinsNames)
{
    const struct {
        const char *full, *first, *last;
        bool guess;
        const char *expectedFull, *expectedFirst, *expectedLast;
    } cases[] = {
        {"Ann Lee", "", "", true, "Ann Lee", "Ann", "Lee"},     {"Ann Lee", "", "", false, "Ann Lee", "", ""},
        {"Ann Lee", "Annie", "", true, "Ann Lee", "Annie", ""}, {"", "Ann", "", true, "Ann", "Ann", ""},
        {"", "ann", "lee", false, "Ann Lee", "ann", "lee"},
    };
    // The full name is split only if guessing is on and neither part is given: "Annie" with an
    // empty last name stays as it is. Joining does not depend on guessing. It leaves no blank
    // behind a lone first name, and it capitalises the full name, so "ann" and "lee" give "Ann
    // Lee" while the parts keep their small letters.
    for (const auto& c : cases) {
        Instance<TDatabaseSettings>().GuessFirstLastName = c.guess;
        QString full = c.full, first = c.first, last = c.last;
        // The three strings are both input and result, hence the fresh copies for each case.
        CompleteMemberNames(full, first, last);
        EXPECT_EQ(full, c.expectedFull) << c.full << "/" << c.first << "/" << c.last;
        EXPECT_EQ(first, c.expectedFirst) << c.full;
        EXPECT_EQ(last, c.expectedLast) << c.full;
    }
}

TEST_F(MainWindowServicesTest, NewMessageFileNameMakesTheFolderAndAFreeName)
{
    const QString first = NewMessageFileName("Responder", "Holiday");
    EXPECT_TRUE(first.endsWith("/Responder/Holiday.qvn")) << first.toStdString();
    EXPECT_TRUE(QFileInfo(first).dir().exists());
    // Asking for a name does not reserve it. The file has to exist before the second call has a
    // reason to choose another name.
    WriteFile(first, "x");
    const QString second = NewMessageFileName("Responder", "Holiday");
    EXPECT_TRUE(second.contains("/Responder/Holiday_")) << second.toStdString();
    // The new name gets a suffix after an underscore and must be free; the file itself is not made
    // yet.
    EXPECT_FALSE(QFileInfo::exists(second));
}

TEST_F(MainWindowServicesTest, ColumnPersonalizationFieldJoinsWordsWithUnderscores)
{
    EXPECT_EQ(ColumnPersonalizationField("Order Number"), "%Column:Order_Number%");
    EXPECT_EQ(ColumnPersonalizationField(""), "");
}

TEST_F(MainWindowServicesTest, ControlHasValidEmailAddressAsksWhetherToUseAFailingAddress)
{
    // The last argument decides whether the user hears about a problem. With false the check fails
    // silently; with true an empty address is reported, and a doubtful one becomes a question
    // whose answer is the result.
    TSmtpAddress empty;
    EXPECT_FALSE(ControlHasValidEmailAddress(empty, false, {}, {}, false));
    prompts.Expect("You have not specified an e-mail address.");
    EXPECT_FALSE(ControlHasValidEmailAddress(empty, false, {}, {}, true));

    TSmtpAddress bad = MakeSmtpAddress("ann.example.org");
    EXPECT_FALSE(ControlHasValidEmailAddress(bad, false, {}, {}, false));
    prompts.Expect("The specified e-mail address, ann.example.org, does not appear to be valid:", Answer::No);
    EXPECT_FALSE(ControlHasValidEmailAddress(bad, false, {}, {}, true));
    prompts.Expect("Are you sure you want to use it?", Answer::Yes);
    EXPECT_TRUE(ControlHasValidEmailAddress(bad, false, {}, {}, true));

    TSmtpAddress good = MakeSmtpAddress("ann@example.org");
    EXPECT_TRUE(ControlHasValidEmailAddress(good, false, {}, {}, true));
}

/// The member windows as a test sees them.
class RecordedDialogs : public WindowlessDialogs {
public:
    QStringList Checked;
    MemberEditResult EditResult;
    QList<int> FollowUps;
    QList<bool> TimersOffDuringDialog;

    QStringList CheckedGroups() override { return Checked; }
    MemberEditResult ShowMemberEditDialog(int, bool) override
    {
        // Read while the dialog counts as open: MainWindowFree is false inside a dialog bracket,
        // so true is stored if the bracket was in place.
        TimersOffDuringDialog.append(!LifeCycle().MainWindowFree);
        return EditResult;
    }
    void RunMemberEditFollowUp(int result) override { FollowUps.append(result); }
};

class GroupsModeView : public WindowlessView {
public:
    int Mode = 0;
    int DisplayMode() override { return Mode; }
};

TEST_F(MainWindowServicesTest, DefaultGroupsComeFromTheGroupsModeThenThisRunsChoiceThenTheSettings)
{
    auto& dialogs = Provide<MainWindowDialogs, RecordedDialogs>();
    auto& view = Provide<MainWindowView, GroupsModeView>();
    Instance<TDatabaseSettings>().DefaultGroup = "General";
    EXPECT_EQ(GetDefaultGroup(), "General");
    // The default group of the settings serves adding only. Without an earlier choice, removal
    // falls back to all groups.
    EXPECT_EQ(GetDefaultRemoveGroups(), "ALL GROUPS");

    Instance<MainWindowChoices>() = {.LastAddGroup = "News", .LastRemoveGroups = "News,Sport"};
    EXPECT_EQ(GetDefaultGroup(), "News");
    EXPECT_EQ(GetDefaultRemoveGroups(), "News,Sport");

    // In this display mode the groups ticked in the window come before the choice made earlier in
    // this run.
    view.Mode = 4;
    dialogs.Checked = {"Chess"};
    EXPECT_EQ(GetDefaultGroup(), "Chess");
    EXPECT_EQ(GetDefaultRemoveGroups(), "Chess");
    dialogs.Checked = {"Chess", "Golf"};
    // Adding needs a single group, so two ticked ones give no answer and the earlier choice counts
    // again.
    EXPECT_EQ(GetDefaultGroup(), "News");
}

TEST_F(MainWindowServicesTest, TheMemberEditDialogFollowsUpOnlyInsideTheBracket)
{
    auto& dialogs = Provide<MainWindowDialogs, RecordedDialogs>();
    dialogs.EditResult = {.Saved = true, .Result = 1002};
    // Saved, but called without the bracket: the result is not followed up.
    ShowMemberEditDialog(2, false, false);
    EXPECT_TRUE(dialogs.FollowUps.isEmpty());

    ShowMemberEditDialog(2, true, false);
    EXPECT_EQ(dialogs.FollowUps, QList<int>{1002});
    // One entry for each of the two calls so far: the first ran without the bracket, the second
    // within it.
    EXPECT_EQ(dialogs.TimersOffDuringDialog, (QList<bool>{false, true}));
    EXPECT_TRUE(LifeCycle().MainWindowFree);

    dialogs.EditResult = {.Saved = false, .Result = 5};
    ShowMemberEditDialog(1, true, false);
    // Still the single entry from before: a dialog that was left without saving has no follow-up,
    // even inside the bracket.
    EXPECT_EQ(dialogs.FollowUps, QList<int>{1002});
}

// Adds nothing to its base. It gives the test below a request fixture, with groups and members,
// under a suite name of its own.
class MemberRecordTest : public RequestTest {};

TEST_F(MemberRecordTest, GenerateUserRecordReportsTheMembershipsOrThatNoMemberHasTheAddress)
{
    NewGroup("News");
    Instance<TDatabaseSettings>().DefaultGroup = "News";
    ASSERT_TRUE(ProcessSubscribe({.Address = MakeSmtpAddress("ann@example.org"), .Group = "News"}));
    // The filter matches no member. The report has to find Ann in spite of it and leave the filter
    // switched on for the window.
    dm.tblMain.SetFilter(R"("Email" = 'nobody@example.org')");
    dm.tblMain.SetFiltered(true);

    QString text = "unchanged";
    GenerateUserRecord({}, "News", text);
    // An empty address leaves the caller's text as it was, unlike an unknown one, which replaces
    // it with a message.
    EXPECT_EQ(text, "unchanged");

    GenerateUserRecord(MakeSmtpAddress("ann@example.org"), "News", text);
    EXPECT_TRUE(text.contains("News")) << text.toStdString();
    EXPECT_TRUE(dm.tblMain.Filtered());

    GenerateUserRecord(MakeSmtpAddress("bob@example.org"), "News", text);
    EXPECT_EQ(text, "No records were found for the address, bob@example.org, in the mailing list.");
}

}  // namespace
