/*
 * Runs ImportFile and its helpers against a test database and checks three things: the number
 * returned, the rows left in the member tables and what the user was shown. ImportFile takes a
 * list of lines and an action, works through the entries one by one and returns how many
 * succeeded, or -1 when the user stops the run or cancels the summary. The fixture supplies the
 * group "News", a summary view that records its calls and a prompt queue. Prompts have to be
 * queued before the import that shows them. The last tests cover the picker's filter and the
 * choice of the summary message.
 */
#include "database/failure_codes.h"
#include "database/tables/member_table.h"
#include "database/transactions.h"
#include "exchange/import_engine.h"
#include "exchange/import_readers.h"
#include "exchange/import_session.h"
#include "foundation/errors.h"
#include "foundation/settings/database_settings.h"
#include "members/member_messages.h"
#include "requests/request_services.h"
#include "sending/removed_addresses.h"
#include "tests/exchange/import_fixture.h"
#include "tests/support/test_foundation_host.h"
#include "tests/support/test_member_host.h"

namespace {

class ImportFileTest : public ImportTest {};

TEST_F(ImportFileTest, SubscribesEachLineAndCountsOnlyTheRealOnes)
{
    // Blank lines are skipped and the spaces and tab around bob are trimmed. The upper-case
    // address is ann again, so of five lines two count.
    const QStringList lines{"ann@example.org", "", "  bob@example.org\t", "ANN@example.org", "   "};
    EXPECT_EQ(Subscribe(lines), 2);
    EXPECT_EQ(Memberships("ann@example.org", news), 1);
    EXPECT_EQ(Memberships("bob@example.org", news), 1);
    // Reads the count stored with the group, which has to agree with the memberships checked
    // above.
    EXPECT_EQ(GroupMemberCount(news), 2);
}

TEST_F(ImportFileTest, FailuresOpenTheSummaryWhoseCancelGivesMinusOne)
{
    // Makes ann and bob members beforehand, so their lines in the next import fail and leave three
    // successes and two failure lines.
    Subscribe({"ann@example.org", "bob@example.org"});
    const QStringList lines{"ann@example.org", "cy@example.org", "bob@example.org", "dee@example.org",
                            "eve@example.org"};
    // Stands for a user who presses cancel in the summary.
    summary.Answer = false;
    EXPECT_EQ(ImportFile({.List = lines, .Group = "News", .SummaryMode = ImportSummaryMode::OnFailures}), -1);
    ASSERT_EQ(summary.Summaries.size(), 1);
    const RecordedSummary::Shown& shown = summary.Summaries[0];
    EXPECT_EQ(shown.Heading, "3 members have been added to your mailing list");
    EXPECT_EQ(shown.Lines.size(), 2);
    EXPECT_TRUE(shown.AskContinue);
    EXPECT_TRUE(shown.ShowCheckBox);
    // Eve is the last line, so her membership also shows that the whole list ran before the
    // summary opened.
    EXPECT_EQ(Memberships("eve@example.org", news), 1) << "cancelling the summary undoes nothing";

    // Always a summary: no check box; and nothing failed, so a plain message.
    prompts.Expect("2 members have been added to your mailing list.");
    // The recorded summary would still answer false. A result of 2 instead of -1 shows that it was
    // not asked, because nothing failed.
    EXPECT_EQ(ImportFile({.List = {"fay@example.org", "gus@example.org"},
                          .Group = "News",
                          .SummaryMode = ImportSummaryMode::Always}),
              2);
    prompts.Expect("No addresses were found for processing.");
    EXPECT_EQ(ImportFile({.List = {"", " "}, .Group = "News", .SummaryMode = ImportSummaryMode::Always}), 0);
}

TEST_F(ImportFileTest, SplitLinesNameTheirOwnGroupAndQuotesKeepTheDelimiter)
{
    const int club = NewGroup("Club");
    const int north = NewGroup("North");
    const int other = NewGroup("Other");
    // A quoted group text keeps its commas, and so names a list of groups.
    const QStringList lines{R"(ann@example.org,"Club,North")", "bob@example.org", "cy@example.org; Other"};
    // Counts entries, not memberships: ann joins two groups but adds one, and bob, who names no
    // group, goes to News. The third line holds no comma, so it is not split and does not count.
    EXPECT_EQ(ImportFile({.List = lines, .Group = "News", .Split = true}), 2);
    EXPECT_EQ(Memberships("ann@example.org", club), 1);
    EXPECT_EQ(Memberships("ann@example.org", north), 1);
    EXPECT_EQ(Memberships("bob@example.org", news), 1);

    // Another delimiter: only its first character counts.
    EXPECT_EQ(ImportFile({.List = {"cy@example.org; Other"}, .Group = "News", .Split = true, .Delimiter = ";,"}), 1);
    EXPECT_EQ(Memberships("cy@example.org", other), 1);
}

TEST_F(ImportFileTest, TheParallelListsGiveDetailsAndGroupsThatMayBeCreated)
{
    const QStringList addresses{"ANN@EXAMPLE.ORG", "BOB@EXAMPLE.ORG"};
    // The lists belong together by position: entry 0 of each describes ann, entry 1 bob.
    // ImportFile gets their addresses, so they are named variables that outlive the call.
    const QStringList details{MakeQVNAddress({.FirstName = "Ann", .City = "Lyon"}).GetTabText(),
                              MakeQVNAddress({.FirstName = "Bob"}).GetTabText()};
    const QStringList groups{"Walkers", ""};
    // Has to be set before the import, as bob's empty group text is resolved during the run.
    Instance<TDatabaseSettings>().DefaultGroup = "News";
    const int result = ImportFile({.List = {"Ann Lee <ann@example.org>", "bob@example.org"},
                                   .AddressList = &addresses,
                                   .DetailList = &details,
                                   .GroupList = &groups});
    EXPECT_EQ(result, 2);
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT City FROM qvn_main WHERE Email = 'ann@example.org'").AsString(), "Lyon");
    // Fetches the group's key through Count, not a number of rows; the key is then used to look up
    // the membership.
    const qint64 walkers = Count(R"(SELECT "Index" FROM qvn_grps WHERE "Group" = 'Walkers')");
    EXPECT_GT(walkers, 0) << "a group named by the list is created";
    EXPECT_EQ(Memberships("ann@example.org", static_cast<int>(walkers)), 1);
    // An empty group text falls back on the default group.
    EXPECT_EQ(Memberships("bob@example.org", news), 1);
}

TEST_F(ImportFileTest, UnsubscribesFromOneGroupOrFromAll)
{
    const int club = NewGroup("Club");
    Subscribe({"ann@example.org", "bob@example.org"});
    // Both members are now in News and Club, so the test can tell leaving one group from leaving
    // all.
    ImportFile({.List = {"ann@example.org", "bob@example.org"}, .Group = "Club"});
    StartAfresh();

    // The address that is no member does not count, so two lines give 1.
    EXPECT_EQ(
        ImportFile(
            {.List = {"ann@example.org", "nobody@example.org"}, .Action = ImportAction::Unsubscribe, .Group = "News"}),
        1);
    EXPECT_EQ(Memberships("ann@example.org", news), 0);
    EXPECT_EQ(Memberships("ann@example.org", club), 1);

    // No group is named: this action takes bob out of News and Club alike.
    EXPECT_EQ(ImportFile({.List = {"bob@example.org"}, .Action = ImportAction::UnsubscribeFromAll}), 1);
    EXPECT_EQ(Memberships("bob@example.org", news) + Memberships("bob@example.org", club), 0);
}

TEST_F(ImportFileTest, AnUndeliverableAddressThatIsNoMemberIsAFailure)
{
    Subscribe({"ann@example.org"});
    const int result = ImportFile({.List = {"nobody@example.org", "ghost@example.org"},
                                   .Action = ImportAction::MarkUndeliverable,
                                   .SummaryMode = ImportSummaryMode::OnFailures});
    // The recorded summary answers true by default, so the plain count of 0 comes back and not -1.
    EXPECT_EQ(result, 0);
    ASSERT_EQ(summary.Summaries.size(), 1);
    EXPECT_EQ(summary.Summaries[0].Heading, "No members could be processed as undeliverable recipients");
    // A line is the reason, a "|" and the address. The lines arrive sorted, so ghost stands before
    // nobody although it was imported second.
    EXPECT_EQ(summary.Summaries[0].Lines, QStringList({"E-mail address not found|ghost@example.org",
                                                       "E-mail address not found|nobody@example.org"}));
    EXPECT_EQ(ImportFile({.List = {"ann@example.org"}, .Action = ImportAction::MarkUndeliverable}), 1);
}

TEST_F(ImportFileTest, VacationAndRemovedListReportCountsWithoutTheSummaryDialog)
{
    Subscribe({"ann@example.org"});
    // These actions report in a plain prompt even with the summary mode Always. Records and
    // successes are counted apart: two addresses were read, but only one belongs to a member.
    prompts.Expect("Importation of 2 records has completed.  Vacation status was enabled successfully for 1 members.");
    EXPECT_EQ(ImportFile({.List = {"ann@example.org", "nobody@example.org"},
                          .Action = ImportAction::Vacation,
                          .SummaryMode = ImportSummaryMode::Always}),
              1);
    EXPECT_TRUE(dm.DBQV.QueryValue("SELECT Vacation FROM qvn_main WHERE Email = 'ann@example.org'").AsBoolean());

    prompts.Expect("Importation of 2 records has completed.  2 addresses were added to the removed list.");
    EXPECT_EQ(ImportFile({.List = {"gone@example.org", "left@example.org"},
                          .Action = ImportAction::RemovedAsUndeliverable,
                          .SummaryMode = ImportSummaryMode::Always}),
              2);
    EXPECT_TRUE(EmailInUndeliverableTable("gone@example.org"));
    EXPECT_EQ(ImportFile({.List = {"left@example.org"}, .Action = ImportAction::RemovedAsUnsubscribed}), 1);
    EXPECT_TRUE(EmailInUnsubscribedTable("left@example.org", {}));
}

TEST_F(ImportFileTest, AnErrorOnOneEntryAsksAndNoStopsTheRunKeepingWhatWasDone)
{
    // This hook is called for the addresses of a run, so throwing here makes one entry fail with
    // an error in the middle of the import.
    TestMemberHost::Use().Ignored = [](const TSmtpAddress& address) {
        if (address.GetAddress() == "bad@example.org")
            throw EError("The mail queue is full");
        return false;
    };
    const QStringList lines{"ann@example.org", "bad@example.org", "bob@example.org", "bad@example.org",
                            "cy@example.org"};
    // The line number in the question counts from 0: the bad addresses stand at positions 1 and 3
    // of the list.
    prompts.Expect(
        "An error was encountered processing line 1: The mail queue is full.\r\n\r\nDo you want to continue?",
        Answer::Yes);
    // The first answer lets the run reach bob at position 2; this one stops it at position 3,
    // before cy.
    prompts.Expect("processing line 3", Answer::No);
    const int result = ImportFile({.List = lines, .Group = "News", .ConfirmErrors = true});
    EXPECT_EQ(result, -1);
    EXPECT_EQ(Memberships("bob@example.org", news), 1) << "the entries before the stop stay";
    EXPECT_EQ(Memberships("cy@example.org", news), 0);
    // A run stopped by the user must still end the transaction it opened, or later work would land
    // in it.
    EXPECT_FALSE(InListTransaction());

    // Without the question the run goes on.
    EXPECT_EQ(ImportFile({.List = lines, .Group = "News"}), 1);
    EXPECT_EQ(Memberships("cy@example.org", news), 1);
}

TEST_F(ImportFileTest, CancellingEndsTheRunAndKeepsTheEntriesDone)
{
    QStringList lines;
    for (int i = 0; i < 5; ++i)
        lines << QString("member%1@example.org").arg(i);
    int updates = 0;
    // Only the first update cancels. The counter is captured by reference and outlives the import,
    // which is the only call that runs the hook.
    progress.OnUpdate = [&updates] {
        if (++updates == 1)
            SetProcessingCancelled(true);
    };
    const int result = ImportFile({.List = lines,
                                   .Group = "News",
                                   .SummaryMode = ImportSummaryMode::Always,
                                   .ProgressCaption = "Processing Addresses",
                                   .ShowProgress = true});
    // The mode Always would otherwise call for a message, and none is queued here. The cancel came
    // before any entry was counted.
    EXPECT_EQ(result, 0) << "no summary is shown after a cancel";
    EXPECT_EQ(progress.Messages.value(0), "Processing address: member0@example.org");
    EXPECT_FALSE(InListTransaction());
}

TEST_F(ImportFileTest, InsideTheCallersTransactionTheImportNeitherCommitsNorEndsIt)
{
    // The caller opens the transaction, so the import has to leave the commit or rollback to the
    // caller.
    StartTransaction();
    EXPECT_EQ(Subscribe({"ann@example.org", "bob@example.org"}), 2);
    EXPECT_TRUE(InListTransaction());
    RollbackTransaction();
    EXPECT_EQ(MemberCount(), 0);
    EXPECT_EQ(GroupMemberCount(news), 0) << "the counts held for the commit go with the rollback";
    EXPECT_EQ(Subscribe({"ann@example.org"}), 1);
    // If the two additions rolled back above were still pending, this commit would store 3 instead
    // of 1.
    EXPECT_EQ(GroupMemberCount(news), 1);
}

TEST_F(ImportFileTest, TheImportFilePickerOffersTheFormatsAndFallsBackOnTheDefault)
{
    prompts.ExpectChoice("Select an Import File", Path("members.csv"));
    EXPECT_EQ(PromptForImportFile(false, Path(), "none"), Path("members.csv"));
    // No choice stands for a closed picker, and then the default passed in comes back unchanged.
    prompts.ExpectChoice("Select an Import File", std::nullopt);
    EXPECT_EQ(PromptForImportFile(true, Path(), "none"), "none");
    EXPECT_TRUE(ImportFileFilter(true).contains("|Unformatted Files (*.txt, *.xml, *.html, *.rtf)|"));
    EXPECT_FALSE(ImportFileFilter(false).contains("Unformatted"));
    EXPECT_TRUE(ImportFileFilter(false).endsWith("*.asc|All Files (*.*)|*.*"));
}

TEST(ImportFileFilter, EveryFormatThatThePickerOffersHasAReader)
{
    // The filter is "caption|masks|caption|masks|...": every mask but "*.*" must reach a reader or the text import.
    const QStringList parts = ImportFileFilter(true).split('|');
    // Splitting puts captions at even positions and masks at odd ones, so the walk starts at 1 and
    // goes in steps of 2.
    for (qsizetype i = 1; i < parts.size(); i += 2)
        for (const QString& mask : parts.at(i).split(';')) {
            if (mask == u"*.*")
                continue;
            // Dropping the star turns a mask such as "*.csv" into the file name "list.csv".
            const QString name = "list" + mask.mid(1);
            const ImportSourceType type = GetImportSourceType(name, false);
            // The order matters: a reader is asked for only when the name is neither text nor
            // script and counts as an engine file. Formats outside the engine pass without one.
            const bool read = type == ImportSourceType::Text || type == ImportSourceType::Script ||
                              !IsImportEngineFile(name) || MakeImportReader(type, name) != nullptr;
            EXPECT_TRUE(read) << mask.toStdString();
        }
    // An extension can be known and still not be offered: "a.adt" gives the source type Advantage,
    // yet the picker leaves it out.
    for (const char* refused : {"*.adt", "*.xlsb"})
        EXPECT_FALSE(ImportFileFilter(true).contains(refused)) << refused;
}

TEST(ImportSummary, TheFirstRuleThatAppliesGivesTheMessage)
{
    // A single entry is named by its address, while more are given as a number with thousands
    // separators, so 1200 reads "1,200". A single failure shows only the reason, which is the part
    // of its line before the "|".
    const struct {
        const char* name;
        ImportAction action;
        int processed;
        int succeeded;
        QStringList failures;
        const char* message;
    } cases[] = {
        {"nothing", ImportAction::Subscribe, 0, 0, {}, "No addresses were found for processing."},
        {"one", ImportAction::Subscribe, 1, 1, {}, "ann@example.org has been added to your mailing list."},
        {"all", ImportAction::Subscribe, 1200, 1200, {}, "1,200 members have been added to your mailing list."},
        {"one bounce",
         ImportAction::MarkUndeliverable,
         1,
         1,
         {},
         "ann@example.org has been processed as an undeliverable recipient."},
        {"bounces",
         ImportAction::MarkUndeliverable,
         2,
         2,
         {},
         "2 members have been processed as undeliverable recipients."},
        {"one failed",
         ImportAction::Unsubscribe,
         1,
         0,
         {"Not a member|ann@example.org"},
         "ann@example.org could not be removed from your mailing list:\r\n\r\nNot a member"},
    };
    for (const auto& c : cases) {
        // Each case gets its own program state and prompts, so a message from one case cannot
        // satisfy the next. The state is declared first and therefore destroyed last.
        ProgramState program;
        TestFoundationHost::Use();
        ScriptedPrompts& prompts = Provide<Prompts, ScriptedPrompts>();
        prompts.Expect(c.message);
        EXPECT_TRUE(ShowImportationProcessingSummary({.Action = c.action,
                                                      .LastAddress = MakeSmtpAddress("ann@example.org"),
                                                      .Processed = c.processed,
                                                      .Succeeded = c.succeeded,
                                                      .Failures = c.failures}))
            << c.name;
        // value(0) gives an empty string when nothing was shown, so a missing message fails the
        // comparison instead of reading past the list.
        EXPECT_EQ(prompts.Shown.value(0), c.message) << c.name;
    }
}

}  // namespace
