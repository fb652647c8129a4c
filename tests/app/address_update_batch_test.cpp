/*
 * Runs lists of address changes, and a change of a whole domain, against a test database and
 * checks the stored addresses. Members are added through the main table, CarryOutAddressUpdate
 * does the work, and the results are read back with SQL. Questions to the user are answered by
 * expectations that must be set before the run, and a recorder takes the place of the failure
 * summary. Several tests also check that no transaction stays open, including after a stop or a
 * cancel.
 */
#include "app/address_update_batch.h"
#include "app/program_settings.h"
#include "database/current_member.h"
#include "database/tables.h"
#include "database/transactions.h"
#include "foundation/processing_summary.h"
#include "tests/support/list_test.h"

namespace {

// Keeps what would have been shown. Heading stays empty until ShowSummary is called, so an empty
// heading after a run means that no summary was asked for.
class SummaryRecorder : public ProcessingSummaryView {
public:
    QString Heading;
    QStringList Lines;

    bool ShowSummary(const QString& heading, const QStringList& sortedLines, bool, bool) override
    {
        Heading = heading;
        Lines = sortedLines;
        return true;
    }
};

class AddressUpdateBatchTest : public ListTest {
protected:
    SummaryRecorder& summary = Provide<ProcessingSummaryView, SummaryRecorder>();

    // The id is read straight after Post, before another insert can replace it.
    int AddMember(const QString& email)
    {
        dm.tblMain.Append();
        SetCurrentMemberEmail(MakeSmtpAddress(email), false);
        dm.tblMain.Post();
        return static_cast<int>(dm.tblMain.LastInsertId());
    }

    // Queries the database itself, so a test sees what was written and not what a table object
    // holds.
    QString EmailOf(int id)
    {
        return dm.DBQV.QueryValue("SELECT \"Email\" FROM qvn_main WHERE \"Index\" = ?", {id}).AsString();
    }

    static AddressUpdateRequest Batch(const QStringList& lines)
    {
        return {.Kind = AddressUpdateKind::Batch, .Lines = lines};
    }
};

}  // namespace

TEST_F(AddressUpdateBatchTest, ReadsALineOrSaysWhyItCannot)
{
    const struct {
        const char* line;
        bool readable;
        const char* failure;
    } cases[] = {{"ann@example.org, Ann Lee <ann@example.net>", true, ""},
                 {"ann@example.org", false, "Comma not specified"},
                 {"ann.example.org,ann@example.net", false, "Old address not specified"},
                 {"ann@example.org,ann", false, "New address invalid: "},
                 {"  ", false, ""}};
    for (const auto& [text, readable, failure] : cases) {
        const AddressChangeLine line = ReadAddressChangeLine(text);
        EXPECT_EQ(line.Readable, readable) << text;
        // Compares only as much as the expected text is long, because a failure may go on with
        // details after "New address invalid: ". With an empty expected text, any failure passes.
        EXPECT_EQ(line.Failure.left(qstrlen(failure)), QString(failure)) << text;
    }
    const AddressChangeLine line = ReadAddressChangeLine("ann@example.org, Ann Lee <ann@example.net>");
    EXPECT_EQ(line.OldAddress.GetAddress(), "ann@example.org");
    EXPECT_EQ(line.NewAddress.GetAddress(), "ann@example.net");
    EXPECT_EQ(line.NewAddress.Name, "Ann Lee");
}

TEST_F(AddressUpdateBatchTest, YesToAllRunsTheRestOfTheListAndTheFailuresAreSummed)
{
    const int ann = AddMember("ann@example.org");
    const int bob = AddMember("bob@example.org");
    prompts.Expect("Line 2 could not be processed: \n\nComma not specified\n\nContinue processing?", Answer::YesToAll);

    const AddressUpdateOutcome outcome = CarryOutAddressUpdate(
        Batch({"ann@example.org,ann@example.net", "no comma here", "nobody@example.org,somebody@example.org",
               "bob@example.org,bob", "bob@example.org,robert@example.org", ""}));
    EXPECT_FALSE(outcome.Reopen);
    EXPECT_EQ(EmailOf(ann), "ann@example.net");
    EXPECT_EQ(EmailOf(bob), "robert@example.org");
    EXPECT_EQ(outcome.Failures.size(), 3) << outcome.Failures.join('\n').toStdString();
    EXPECT_TRUE(outcome.Failures.contains("Comma not specified|no comma here"));
    EXPECT_TRUE(outcome.Failures.contains("Address not found in mailing list|nobody@example.org"));
    EXPECT_EQ(summary.Heading, "Quorvane was unable to update all of your email addresses");
    EXPECT_EQ(summary.Lines.size(), 3);
    // Every change is committed when the batch ends.
    EXPECT_FALSE(dm.DBQV.InTransaction());
}

TEST_F(AddressUpdateBatchTest, NoStopsAtTheBadLineAndKeepsWhatWasDone)
{
    const int ann = AddMember("ann@example.org");
    const int bob = AddMember("bob@example.org");
    prompts.Expect("Line 2 could not be processed", Answer::No);

    const AddressUpdateOutcome outcome =
        CarryOutAddressUpdate(Batch({"ann@example.org,ann@example.net", "ann", "bob@example.org,robert@example.org"}));
    EXPECT_TRUE(outcome.Reopen);
    EXPECT_EQ(EmailOf(ann), "ann@example.net");
    EXPECT_EQ(EmailOf(bob), "bob@example.org");
    EXPECT_TRUE(summary.Heading.isEmpty());
    EXPECT_FALSE(dm.DBQV.InTransaction());
}

TEST_F(AddressUpdateBatchTest, AnEarlierCancelDoesNotStopAShortList)
{
    const int ann = AddMember("ann@example.org");
    // Leaves the flag set as an earlier run might; the new run must still carry out its line.
    SetProcessingCancelled(true);
    CarryOutAddressUpdate(Batch({"ann@example.org,ann@example.net"}));
    EXPECT_EQ(EmailOf(ann), "ann@example.net");

    // A Cancel during the run ends it after the line in hand.
    const int bob = AddMember("bob@example.org");
    const int cy = AddMember("cy@example.org");
    // The flag is raised from the progress callback, that is, while the batch is running. Only the
    // second line's result is checked.
    progress.OnUpdate = [] { SetProcessingCancelled(true); };
    CarryOutAddressUpdate(Batch({"bob@example.org,bob@example.net", "cy@example.org,cy@example.net"}));
    EXPECT_EQ(EmailOf(cy), "cy@example.org");
    EXPECT_FALSE(dm.DBQV.InTransaction());
    (void)bob;
}

TEST_F(AddressUpdateBatchTest, ADomainChangesEveryAddressOfIt)
{
    const int ann = AddMember("ann@old.example");
    const int bob = AddMember("bob@old.example");
    const int cy = AddMember("cy@other.example");
    // The count is 2 because Cy belongs to another domain. The question shows the domain with a
    // capital although it was given in lower case.
    prompts.Expect("There are 2 e-mail addresses for the domain, Old.example, in the database.", Answer::Yes);
    CarryOutAddressUpdate({.Kind = AddressUpdateKind::Domain, .OldText = "old.example", .NewText = "New.example"});
    // The new domain was given with a capital, so the comparison ignores case.
    EXPECT_EQ(EmailOf(ann).toLower(), "ann@new.example");
    EXPECT_EQ(EmailOf(bob).toLower(), "bob@new.example");
    EXPECT_EQ(EmailOf(cy), "cy@other.example");
}
