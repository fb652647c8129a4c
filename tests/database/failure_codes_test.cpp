/*
 * Checks how failure codes become text for the user: GetFailureCodeText gives a short fixed text,
 * and GetFailureDescription a full sentence built from the code, an address and a detail string.
 * The first two tests walk tables of codes and expected texts. What the detail holds depends on
 * the code: a group name for some, the new address for code 2. The reason for an invalid address
 * comes from the list's host, so the last test installs its own AddressReason there.
 */
#include "database/failure_codes.h"
#include "tests/support/program_test.h"
#include "tests/support/test_list_host.h"

namespace {

class FailureCodes : public ProgramTest {
protected:
    /// The list's host, before anything that reaches the list.
    TestListHost& listHost = TestListHost::Use();
};

TEST_F(FailureCodes, ShortTextsIncludingTheSharedOnesAndUnknownCodes)
{
    // Codes 3 and 8, 5 and 14, and 21 and 22 share a text. The last three rows lie just outside
    // the known codes, 0 and -1 below and 24 above 23, and must give the general text.
    const struct {
        int code;
        const char* text;
    } cases[] = {{1, "Address not found"},
                 {3, "Invalid group specified"},
                 {8, "Invalid group specified"},
                 {5, "Address contains text in Blocked list"},
                 {14, "Address contains text in Blocked list"},
                 {13, "Invalid mailing list message"},
                 {21, "No group specified"},
                 {22, "No group specified"},
                 {23, "Address already exists in the mailing list"},
                 {0, "Unknown Error"},
                 {-1, "Unknown Error"},
                 {24, "Unknown Error"}};
    // The code is streamed into the check because rows share texts, so the text alone would not
    // tell which row failed.
    for (const auto& [code, text] : cases)
        EXPECT_EQ(GetFailureCodeText(code), text) << code;
}

TEST_F(FailureCodes, SentencesFillAddressGroupDomainAndTopLevelDomainInOrder)
{
    // One address fills three kinds of gap: the whole address, its domain with a capital first
    // letter (Example.org) and its top-level domain (org).
    const QString address = "ann@example.org";
    // Code 2 appears here with an empty detail, which means that no new address was given; with a
    // detail it yields another sentence, checked in the next test. The unknown code 99 shares its
    // sentence with code 13.
    const struct {
        int code;
        const char* detail;
        const char* sentence;
    } cases[] = {
        {1, "News", "The address to modify (ann@example.org) was not found in the mailing list"},
        {3, "News", "The group (News) that the user attempted to join is not valid"},
        {8, "News", "The group (News) that the user attempted to unsubscribe from is not valid"},
        {5, "", "Text was found in the address (ann@example.org) that is blocked by your rules so was not added"},
        {14, "", "Text was found in the address (ann@example.org) that is blocked by your rules so was not added"},
        {10, "News", "The address to remove (ann@example.org) was not found in the group, \"News\""},
        {19, "News",
         "The address (ann@example.org) could not be subscribed because it already exists in the group, \"News\""},
        {11, "", "The user is from a country that is listed in your blocked countries so was not added"},
        {12, "News", "The group (News) that the user attempted to join does not allow new members"},
        {13, "News", "An unexpected error was encountered during processing"},
        {16, "", "The domain (Example.org) is listed in the Blocked Addresses list and was not added"},
        {18, "", "No addresses of the domain, Example.org, were found in the mailing list"},
        {20, "", "The address (ann@example.org) has an invalid (or unknown) Top-Level Domain, \"org\""},
        {21, "", "The user did not specify a group to join"},
        {22, "", "The user did not specify a group from which to unsubscribe"},
        {2, "", "A new address has not been specified"},
        {99, "News", "An unexpected error was encountered during processing"},
    };
    for (const auto& [code, detail, sentence] : cases)
        EXPECT_EQ(GetFailureDescription(code, address, detail), sentence) << code;
}

TEST_F(FailureCodes, InvalidAddressesGiveTheAddressChecksReason)
{
    // Without an AddressReason of the test's own, the reason reads Unknown.
    EXPECT_EQ(GetFailureDescription(6, "ann@@x", ""), "The subscribe address specified (ann@@x) is not valid: Unknown");

    QStringList checked;
    // The lambda holds the local list by reference, so it may run only while this test body does.
    TestListHost::Use().AddressReason = [&](const TSmtpAddress& address) {
        checked << address.Address;
        return QStringLiteral("two at signs");
    };
    EXPECT_EQ(GetFailureDescription(6, "ann@@x", ""),
              "The subscribe address specified (ann@@x) is not valid: two at signs");
    // The new address of a modify request is the detail, and may come with a name.
    EXPECT_EQ(GetFailureDescription(2, "ann@example.org", "Ann <ann@@x>"),
              "The new address (Ann <ann@@x>) is not valid: two at signs");
    // Both calls had the bare address checked: the name and angle brackets of the second were
    // stripped first, although its sentence shows the detail as it was passed.
    EXPECT_EQ(checked, QStringList({"ann@@x", "ann@@x"}));
}

}  // namespace
