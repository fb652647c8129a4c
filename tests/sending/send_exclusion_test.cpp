/*
 * Checks who is kept out of a mailing and why, and how the list of removed addresses feeds that
 * decision. The exclusion tests go through Check, which builds one request and returns the first
 * reason that applies. The later tests call the removed list directly: whether an address may
 * subscribe again, what its removal notes say and how a removal is written. Both groups set the
 * shared blocking options and fill the tables first, since the answers depend on them.
 */
#include "foundation/mail_processing_options.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/settings_folder.h"
#include "members/blocked_list.h"
#include "sending/removed_addresses.h"
#include "sending/send_exclusion.h"
#include "tests/sending/sending_fixture.h"
#include "tests/support/test_foundation_host.h"

namespace {

class Exclusion : public SendingTest {
protected:
    // A reference to the one shared options object, so a change made here is seen by the code
    // under test.
    TBlockingOptions& blocking = Instance<TBlockingOptions>();

    Exclusion()
    {
        // Stands in for the program's own test of restricted addresses, so that one made-up domain
        // is enough to trigger it.
        TestFoundationHost::Use().RestrictedAddress = [](const QString& address) {
            return address.endsWith("@restricted.example");
        };
    }

    ExclusionReason Check(ContactKind kind, const QString& address, bool member, int days = 0,
                          bool unsubscribed = false, const QStringList& excluded = {}, bool requirePostal = false)
    {
        // The request holds only a pointer to this list, so it must live until the call below has
        // returned.
        const ExcludedRecipients list(excluded);
        if (member) {
            // The request names no member row, so the main table has to stand on the member first.
            // The mobile number is tried only if no email matches, which leaves the cursor on the
            // row found by email.
            EXPECT_TRUE(dm.tblMain.Locate({"Email"}, {address}) || dm.tblMain.Locate({"Mobile"}, {address}));
        }
        return IsMemberExcludedFromSending({.Kind = kind,
                                            .Address = address,
                                            .IsMember = member,
                                            .RequirePostal = requirePostal,
                                            .Days = days,
                                            .ExcludeUnsubscribed = unsubscribed,
                                            .Excluded = &list});
    }
};

TEST_F(Exclusion, TheFirstTestThatAppliesGivesTheReason)
{
    // Each member fails several tests; the earliest one in the order counts.
    AddMember({.Email = "all@example.org", .Vacation = true, .AdminSentDate = kTestTime.AddDays(-1)});
    AddMember({.Email = "listed@example.org", .Vacation = true});
    AddMember({.Email = "gone@example.org", .Vacation = true});
    AddMember({.Email = "blocked@example.org", .Vacation = true});
    AddMember({.Email = "never@example.org", .Vacation = true});
    AddMember({.Email = "away@example.org", .Vacation = true});
    AddMember({.Email = "fine@example.org", .Address = "1 Main St", .City = "Leeds"});
    // Without this mode a member who once unsubscribed counts as rejoined and would not be
    // excluded for it.
    blocking.UnsubscriberBlocking = UnsubscriberBlockingMode::NotTheList;
    // Group -1 stands for all groups. The last argument tells a bounce, true, from an
    // unsubscription, false; an empty one marks a deletion by the administrator.
    AddRemoved("gone@example.org", -1, false);
    AddRemoved("blocked@example.org", -1, true);  // undeliverable, but no blocking of those
    // Gone is now unsubscribed, blocked and on vacation at once, which lets the last two checks
    // tell the order of these reasons.
    ASSERT_TRUE(AddListToBlockedAddressesList({"blocked@example.org", "gone@example.org"}, true));
    // One entry names a single address and the other a whole domain, so both forms are covered.
    WriteFile(GetSettingsIniFileName(), "[Sending]\nNeverSendDomains_List=never@example.org,*@restricted.example\n");
    const QStringList excluded{"all@example.org", "LISTED@Example.org", "gone@example.org"};

    const struct {
        ContactKind kind;
        const char* address;
        bool member;
        bool requirePostal;
        ExclusionReason expected;
    } cases[] = {
        {ContactKind::Email, "", false, false, ExclusionReason::NoEmailAddress},
        {ContactKind::Mobile, "", false, false, ExclusionReason::NoMobileNumber},
        {ContactKind::Postal, "all@example.org", true, true, ExclusionReason::NoPostalAddress},
        {ContactKind::Postal, "someone@example.org", false, true, ExclusionReason::NotExcluded},
        {ContactKind::Email, "all@example.org", true, false, ExclusionReason::SentRecently},
        {ContactKind::Email, "listed@example.org", true, false, ExclusionReason::ExcludedList},
        {ContactKind::Email, "gone@example.org", false, false, ExclusionReason::ExcludedList},
        {ContactKind::Email, "blocked@example.org", true, false, ExclusionReason::Blocked},
        {ContactKind::Email, "never@example.org", true, false, ExclusionReason::Blocked},
        {ContactKind::Email, "a@restricted.example", false, false, ExclusionReason::Blocked},
        {ContactKind::Email, "away@example.org", true, false, ExclusionReason::Vacation},
        {ContactKind::Postal, "fine@example.org", true, true, ExclusionReason::NotExcluded},
    };
    for (const auto& [kind, address, member, requirePostal, expected] : cases)
        EXPECT_EQ(Check(kind, address, member, 7, true, excluded, requirePostal), expected) << address;

    // Unsubscribed comes before blocked, and both only when asked for.
    EXPECT_EQ(Check(ContactKind::Email, "gone@example.org", true, 7, true), ExclusionReason::Unsubscribed);
    // With the flag off, the unsubscribed and blocked tests are both passed over, and vacation is
    // the next reason that fits.
    EXPECT_EQ(Check(ContactKind::Email, "gone@example.org", true, 7, false), ExclusionReason::Vacation);
}

TEST_F(Exclusion, TheExcludedListMatchesAnyLetterCaseDomainsAndNumbers)
{
    // The entries cover a full address, a whole domain and a number with a name. Only the part in
    // angle brackets counts, so \"Desk\" matches the entry written for \"Shop\".
    const QStringList excluded{"Ann.Lee@Example.ORG", "*@Spam.Example", "Shop <+44 20 7946 0000>"};
    const struct {
        ContactKind kind;
        const char* address;
        ExclusionReason expected;
    } cases[] = {
        {ContactKind::Email, "ann.lee@example.org", ExclusionReason::ExcludedList},
        {ContactKind::Email, "Someone <ANYONE@spam.example>", ExclusionReason::ExcludedList},
        {ContactKind::Email, "bob@example.org", ExclusionReason::NotExcluded},
        {ContactKind::Mobile, "Desk <+44 20 7946 0000>", ExclusionReason::ExcludedList},
        {ContactKind::Mobile, "+44 20 7946 0001", ExclusionReason::NotExcluded},
    };
    // No member, no days and no unsubscribe test, so the list is what decides these cases.
    for (const auto& [kind, address, expected] : cases)
        EXPECT_EQ(Check(kind, address, false, 0, false, excluded), expected) << address;
}

TEST_F(Exclusion, UnsubscribersStayOutOfFilesAndTypedListsWhileMembersMayHaveRejoined)
{
    // The default: unsubscribers may rejoin, and undeliverable removals are not blocked.
    AddRemoved("left@example.org", 3, false);
    // A removed entry can be a pattern too, and then it stands for every address of that domain.
    AddRemoved("*@gone.example", -1, false);
    AddRemoved("bounced@example.org", -1, true);
    AddMember({.Email = "left@example.org"});
    ASSERT_TRUE(AddListToBlockedAddressesList({"spam@example.org"}, true));

    // The same address gets two answers: the member may have come back after leaving, while an
    // address from a file or typed list has no such sign and stays out.
    EXPECT_EQ(Check(ContactKind::Email, "left@example.org", true, 0, true), ExclusionReason::NotExcluded);
    EXPECT_EQ(Check(ContactKind::Email, "left@example.org", false, 0, true), ExclusionReason::Unsubscribed);
    EXPECT_EQ(Check(ContactKind::Email, "anyone@gone.example", false, 0, true), ExclusionReason::Unsubscribed);
    // A bounce is not an unsubscription, and blocking undeliverable addresses is off by default,
    // so this row has no effect.
    EXPECT_EQ(Check(ContactKind::Email, "bounced@example.org", false, 0, true), ExclusionReason::NotExcluded);
    EXPECT_EQ(Check(ContactKind::Email, "spam@example.org", false, 0, true), ExclusionReason::Blocked);
    EXPECT_EQ(Check(ContactKind::Email, "left@example.org", false, 0, false), ExclusionReason::NotExcluded);
    EXPECT_EQ(CheckPreviouslyRemovedAddress("left@example.org", {}, true), kNotRemovedBefore);
}

TEST_F(Exclusion, ReasonTexts)
{
    EXPECT_EQ(ExclusionReasonText(ExclusionReason::SentRecently, "ann@example.org", 5),
              "ann@example.org has been sent an email in the last 5 days");
    EXPECT_EQ(ExclusionReasonText(ExclusionReason::NoMobileNumber, "", 0),
              "Contact does not have a mobile phone number");
    // A value outside the enumeration must give a text as well, not an empty string.
    EXPECT_EQ(ExclusionReasonText(static_cast<ExclusionReason>(42), "x", 0), "Unknown Status");
}

using RemovedAddresses = Exclusion;

TEST_F(RemovedAddresses, TheResubscriptionRuleFollowsTheBlockingOptions)
{
    // Two groups are needed to tell a return to the same group from joining another one.
    dm.DBQV.Execute(
        "INSERT INTO qvn_grps (\"Index\", \"Group\", GroupDeleted) VALUES (40, 'News', 0), (41, 'Sales', 0)");
    AddRemoved("news@example.org", 40, false);
    AddRemoved("deleted@example.org", 40, std::nullopt);
    AddRemoved("*@left.example", 41, false);
    AddRemoved("all@example.org", -1, false);
    AddRemoved("bounce@example.org", -1, true);

    const struct {
        UnsubscriberBlockingMode mode;
        bool blockUndeliverables;
        bool blockDeletions;
        const char* address;
        const char* group;
        int expected;
    } cases[] = {
        {UnsubscriberBlockingMode::MayRejoin, false, false, "news@example.org", "News", -999},
        {UnsubscriberBlockingMode::NotTheSameGroup, false, false, "news@example.org", "News", -1},
        {UnsubscriberBlockingMode::NotTheSameGroup, false, false, "NEWS@Example.org", "Sales", -999},
        {UnsubscriberBlockingMode::NotTheSameGroup, false, false, "all@example.org", "Sales", -1},
        {UnsubscriberBlockingMode::NotTheSameGroup, false, false, "x@left.example", "Sales", -1},
        {UnsubscriberBlockingMode::NotTheList, false, false, "news@example.org", "", -1},
        {UnsubscriberBlockingMode::NotTheList, false, false, "deleted@example.org", "", -999},
        {UnsubscriberBlockingMode::NotTheList, false, true, "deleted@example.org", "", -1},
        {UnsubscriberBlockingMode::NotTheSameGroup, false, true, "deleted@example.org", "News", -1},
        {UnsubscriberBlockingMode::MayRejoin, true, false, "bounce@example.org", "", 9},
        {UnsubscriberBlockingMode::NotTheList, false, false, "bounce@example.org", "", -999},
        {UnsubscriberBlockingMode::NotTheList, true, false, "nobody@example.org", "", -999},
    };
    for (const auto& [mode, undeliverables, deletions, address, group, expected] : cases) {
        // All three options are set for each case, because the shared object would carry a value
        // over from the case before.
        blocking.UnsubscriberBlocking = mode;
        blocking.BlockUndeliverables = undeliverables;
        blocking.BlockAdminDeletionsFromResubscribing = deletions;
        EXPECT_EQ(CheckPreviouslyRemovedAddress(address, group, true), expected) << address << " " << group;
    }
}

TEST_F(RemovedAddresses, RemovalNotesNewestFirstAtMostThirtyWithTheAddressBound)
{
    dm.DBQV.Execute("INSERT INTO qvn_grps (\"Index\", \"Group\", GroupDeleted) VALUES (40, 'News', 0)");
    // The apostrophe would end a quoted SQL string early, so the lookups work only if the address
    // is bound as a parameter.
    const QString address = "o'neil@example.org";
    AddRemoved(address, 40, false, kTestTime.AddDays(-3));
    AddRemoved(address, -1, true, kTestTime.AddDays(-2));
    // No group 77 was inserted, so the note has to speak of an obsolete group in place of a name.
    AddRemoved(address, 77, std::nullopt, kTestTime.AddDays(-1));
    AddRemoved("x.o'neil@example.org", -1, false, kTestTime.AddDays(-4));

    RemovalRecord record = GetRemovalRecordText({.Address = "O'NEIL@example.org"});
    ASSERT_TRUE(record.Found);
    const QStringList lines = record.Text.split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("Deleted from an obsolete group on ")) << lines[0];
    EXPECT_TRUE(lines[0].endsWith(" by the Administrator"));
    EXPECT_TRUE(lines[1].startsWith("Removed from ALL groups on "));
    EXPECT_TRUE(lines[2].startsWith("Unsubscribed from the group, News, ")) << lines[2];
    // The lines run from the newest removal to the oldest, and Date ends as that of the last line,
    // three days back.
    EXPECT_EQ(record.Date, kTestTime.AddDays(-3));

    record = GetRemovalRecordText({.Address = address, .Partial = true});
    EXPECT_TRUE(record.Text.contains("x.o'neil@example.org: Unsubscribed from ALL groups")) << record.Text;
    // With DateOnly the date is that of the newest removal, one day back, not the oldest as above.
    EXPECT_EQ(GetRemovalRecordText({.Address = address, .DateOnly = true}).Date, kTestTime.AddDays(-1));
    // The News row is three days old and the one for all groups two, so the later of them wins.
    // The row of group 77 is newer still but does not concern News.
    EXPECT_EQ(GetRemovalDate(address, "News"), kTestTime.AddDays(-2)) << "the group's own row or one of all groups";

    // 33 rows, each a day older than the one before, are three more than the text will list; the
    // rest appear as a count.
    for (int i = 0; i < 33; ++i)
        AddRemoved("many@example.org", -1, false, kTestTime.AddDays(-10 - i));
    record = GetRemovalRecordText({.Address = "many@example.org"});
    EXPECT_EQ(record.Text.count("Unsubscribed from ALL groups"), 30);
    EXPECT_TRUE(record.Text.endsWith("\r\n\r\nAnd 3 more records")) << record.Text.right(40);
}

TEST_F(RemovedAddresses, AddingARemovalWritesEachKindOnceForItsGroup)
{
    const RemovalEntry entry{.Address = {.Name = "Ann", .Address = "ann@example.org"},
                             .PostalText = "\"Ann\"\t\"Lee\"",
                             .Language = "en",
                             .Kind = RemovalKind::Unsubscribed,
                             .GroupId = 40,
                             .CustomFields = {"Colour=Blue"}};
    EXPECT_TRUE(AddToRemovedList(entry));
    // A repeat succeeds without adding a row, so callers need not look first.
    EXPECT_TRUE(AddToRemovedList(entry));
    RemovalEntry bounce = entry;
    // The same address and group with another kind is a separate record, which brings the count to
    // two.
    bounce.Kind = RemovalKind::Undeliverable;
    EXPECT_TRUE(AddToRemovedList(bounce));
    // An entry without an address is refused and writes nothing.
    EXPECT_FALSE(AddToRemovedList({}));
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT count(*) FROM qvn_rmvd").AsInt(), 2);
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT Notes FROM qvn_rmvd LIMIT 1").AsString(), "40");
    // The custom fields follow the postal text on a line of their own within the same column.
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT AddressFields FROM qvn_rmvd LIMIT 1").AsString(),
              "\"Ann\"\t\"Lee\"\r\nColour=Blue");
    EXPECT_TRUE(EmailInUnsubscribedTable("ANN@example.org", {}));
    EXPECT_TRUE(EmailInUndeliverableTable("ann@example.org"));
    EXPECT_TRUE(EmailInRemovedTable("n@example", true));
    EXPECT_FALSE(EmailInRemovedTable("n@example", false));
}

}  // namespace
