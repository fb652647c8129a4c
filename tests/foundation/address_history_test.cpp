/*
 * Checks the stored lists of recently used addresses and the functions that collect and check
 * addresses typed by the user. The lists are text files in the settings folder with one entry a
 * line, where None and the edit entry may stand among the addresses but are not saved.
 * PutAddressOnTop reorders such a list in memory, while CollectAddressLines and CheckAddressLines
 * turn typed lines into usable addresses. The check depends on the settings file, the host's
 * RestrictedAddress hook and the cancel flag, so the tests set these up first.
 */
#include "foundation/address_history.h"
#include "foundation/address_list_entries.h"
#include "foundation/settings_folder.h"
#include "tests/support/program_test.h"
#include "tests/support/test_foundation_host.h"

using AddressHistoryTest = ProgramTest;

TEST_F(AddressHistoryTest, ReadsOnlyTheAddressEntriesAndWritesThemBack)
{
    WriteFile(GetSettingsFolder() + AddressHistory::To,
              "Ann Lee <ann@example.org>\r\n\r\nNone\r\nEdit Addresses...\r\nbob@example.org\r\n");
    QStringList entries{"unchanged"};
    // A missing file gives false and leaves the caller's list as it was, so defaults put there
    // beforehand survive.
    EXPECT_FALSE(ReadAddressHistory("Missing.ddt", entries));
    EXPECT_EQ(entries, QStringList{"unchanged"});
    ASSERT_TRUE(ReadAddressHistory(AddressHistory::To, entries));
    EXPECT_EQ(entries, (QStringList{"Ann Lee <ann@example.org>", "bob@example.org"}));

    ASSERT_TRUE(WriteAddressHistory(AddressHistory::Cc, {"None", "cy@example.org", "Edit Addresses..."}));
    EXPECT_EQ(ReadFile(GetSettingsFolder() + AddressHistory::Cc).trimmed(), "cy@example.org");
}

TEST_F(AddressHistoryTest, PutsAnAddressOnTopAndKeepsTenBelowIt)
{
    // The list starts with 13 entries: None, eleven addresses and the edit entry. After the new
    // address goes on top, ten of the old ones stay and user11, the lowest, is dropped.
    QStringList entries{"None"};
    for (int i = 1; i <= 11; ++i)
        entries.append(QString("user%1@example.org").arg(i));
    entries.append("Edit Addresses...");

    EXPECT_EQ(PutAddressOnTop(entries, MakeSmtpAddress("new@example.org", "New One")), 0);
    EXPECT_EQ(entries.first(), "New One <new@example.org>");
    EXPECT_EQ(AddressEntries(entries).size(), 11);
    EXPECT_FALSE(entries.contains("user11@example.org"));
    EXPECT_TRUE(entries.contains("user10@example.org"));
    EXPECT_EQ(entries.last(), "Edit Addresses...") << "the edit entry stays last";

    // The entry that held the address goes, whether it was written bare or with its name.
    PutAddressOnTop(entries, MakeSmtpAddress("USER3@example.org"));
    // The list's own count compares case, so both spellings are added up: exactly one of them may
    // remain.
    EXPECT_EQ(entries.count("user3@example.org") + entries.count("USER3@example.org"), 1);
    PutAddressOnTop(entries, MakeSmtpAddress("new@example.org", "New One"));
    EXPECT_EQ(entries.count("New One <new@example.org>"), 1);

    // An empty address selects the None entry, which must already be in the list; otherwise the
    // result is -1 and the list stays unchanged.
    EXPECT_EQ(PutAddressOnTop(entries, {}), 0);
    EXPECT_EQ(entries.first(), "None");
    QStringList withoutNone{"a@example.org"};
    EXPECT_EQ(PutAddressOnTop(withoutNone, {}), -1);
    EXPECT_EQ(withoutNone, QStringList{"a@example.org"});
}

TEST_F(AddressHistoryTest, TheEntriesWithoutAnAddressGiveNone)
{
    for (const char* entry : {"", "None", "Edit Addresses...", "  "})
        EXPECT_TRUE(AddressOfEntry(entry).IsEmpty()) << entry;
    EXPECT_EQ(AddressOfEntry("Ann Lee <ann@example.org>").GetAddress(), "ann@example.org");
}

TEST_F(AddressHistoryTest, TakesTheListAsTypedWithoutTheCheck)
{
    TestFoundationHost::Use().RestrictedAddress = [](const QString& a) { return a.contains("@vendor."); };
    const QStringList lines{"Ann <ann@example.org>", "ANN <ann@example.org>", "@example.net", "x@vendor.com", ""};
    // Without options the restricted address stays, a bare domain gets a star in front, and the
    // line that differs only in case is dropped along with the empty one.
    EXPECT_EQ(CollectAddressLines(lines, {}), (QStringList{"Ann <ann@example.org>", "*@example.net", "x@vendor.com"}));
    // Clean reduces an entry to its bare address, so the name Ann is gone here.
    EXPECT_EQ(CollectAddressLines(lines, {.DropRestricted = true, .Clean = true}),
              (QStringList{"ann@example.org", "*@example.net"}));
}

TEST_F(AddressHistoryTest, TheCheckRejectsInvalidNeverSendAndRestrictedAddresses)
{
    WriteFile(GetSettingsIniFileName(), "[Sending]\nNeverSendDomains_List=*@blocked.org,no@example.org\n");
    TestFoundationHost::Use().RestrictedAddress = [](const QString& a) { return a.contains("@vendor."); };
    // Of the eight lines two are accepted and four rejected. The repeated address and the empty
    // line appear in neither list, so they are not reported as failures.
    const CheckedAddresses checked =
        CheckAddressLines({" ann@example.org ", "Ann@Example.org", "x@blocked.org", "no@example.org", "not an address",
                           "x@vendor.com", "", "Bob <bob@example.org>"});
    EXPECT_EQ(checked.Accepted, (QStringList{"ann@example.org", "Bob <bob@example.org>"}));
    EXPECT_EQ(checked.Rejected, (QStringList{"x@blocked.org", "no@example.org", "not an address", "x@vendor.com"}));
    EXPECT_EQ(progress.Messages.first(), "Checking email address: ann@example.org");
}

TEST_F(AddressHistoryTest, ACancelledCheckKeepsWhatWasAccepted)
{
    // The display shows a step a second: each shown step lets the next one through, and the second one cancels.
    progress.OnUpdate = [this] {
        // The clock must move past the one-second limit, or the second address would not be shown
        // and the cancel would not happen. The cancel comes while b is being checked, so only a is
        // kept.
        clock.Advance(std::chrono::seconds(2));
        if (progress.Messages.size() == 2)
            SetProcessingCancelled(true);
    };
    const CheckedAddresses checked = CheckAddressLines({"a@example.org", "b@example.org", "c@example.org"});
    EXPECT_EQ(checked.Accepted, QStringList{"a@example.org"});
}

TEST(AddressFailureHeading, CountsInThousandsAndMayAsk)
{
    EXPECT_EQ(AddressFailureHeading(1, false), "One address was rejected because it was invalid");
    EXPECT_TRUE(AddressFailureHeading(1234, false).startsWith("1,234 addresses were rejected"))
        << AddressFailureHeading(1234, false);
    EXPECT_TRUE(AddressFailureHeading(2, true).endsWith("\n\nAre you sure you want to continue?"));
}
