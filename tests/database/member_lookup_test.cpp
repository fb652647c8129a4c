/*
 * Checks how members are found and how their address and mobile number are stored. The Locate
 * functions move dm.tblMain, the cursor behind the grid, and may turn its filter off to reach a
 * hidden row; the look-up functions use a cursor of their own and leave the grid alone. Each test
 * adds its rows through the grid's table, runs a search and then reads Current to see where the
 * grid stands. Because adding and finding share that cursor, tests go to a known row with FindId
 * before they edit.
 */
#include "database/current_member.h"
#include "database/member_lookup.h"
#include "database/tables.h"
#include "foundation/settings/database_settings.h"
#include "tests/support/list_test.h"

class MemberLookupTest : public ListTest {
protected:
    // Returns the ID of the new row. The marker goes into GroupHit and stays 0 unless a test wants
    // the row to pass FilterOnMarker.
    int AddMember(const QString& email, const QString& name = {}, int groupHit = 0)
    {
        dm.tblMain.Append();
        dm.tblMain.Set(Member::Email, email);
        dm.tblMain.Set(Member::FullName, name);
        dm.tblMain.Set(Member::GroupHit, groupHit);
        dm.tblMain.Post();
        return static_cast<int>(dm.tblMain.LastInsertId());
    }

    /// Only the rows that carry the marker, as a group selection leaves the grid.
    void FilterOnMarker(int marker)
    {
        dm.tblMain.SetFilter(QString("\"GroupHit\" = %1").arg(marker));
        dm.tblMain.SetFiltered(true);
    }

    // The ID of the row under the grid's cursor, which is how the tests see where a search ended.
    int Current() const { return dm.tblMain.Get(Member::Index); }
};

TEST_F(MemberLookupTest, NamesCountOnlyWhileDuplicatesAreAllowed)
{
    // Three rows share one address. The one without a name is added first, so it is also what a
    // search by address alone finds.
    const int plain = AddMember("ann@example.org");
    const int named = AddMember("ann@example.org", "Ann Lee");
    const int other = AddMember("ann@example.org", "Ann Other");

    // Without duplicates the name is ignored: the first row with the address, whatever name is asked for.
    for (const char* name : {"Ann Lee", "Ann Other", ""}) {
        // The address is asked for in another case on purpose: ANN must match ann.
        ASSERT_TRUE(LocateMemberByAddress(MakeSmtpAddress("ANN@example.org", name))) << name;
        EXPECT_EQ(Current(), plain) << name;
    }

    // The setting takes effect on the next search, with nothing to reopen.
    Instance<TDatabaseSettings>().AllowDuplicateEmailAddresses = true;
    const struct {
        const char* name;
        AddressMatch mode;
        int expected;
    } cases[] = {
        {"Ann Lee", AddressMatch::EmailAndNameThenEmail, named},
        {"Ann Other", AddressMatch::EmailAndName, other},
        {"Nobody", AddressMatch::EmailAndName, plain},  // the row without a name comes next
        {"Ann Lee", AddressMatch::EmailOnly, plain},
    };
    for (const auto& [name, mode, expected] : cases) {
        ASSERT_TRUE(LocateMemberByAddress(MakeSmtpAddress("ann@example.org", name), mode)) << name;
        EXPECT_EQ(Current(), expected) << name;
    }

    // With every row named, mode 2 falls back to the address alone, mode 1 does not.
    dm.tblMain.FindId(plain);
    dm.tblMain.Edit();
    dm.tblMain.Set(Member::FullName, "Ann Third");
    dm.tblMain.Post();
    EXPECT_FALSE(LocateMemberByAddress(MakeSmtpAddress("ann@example.org", "Nobody"), AddressMatch::EmailAndName));
    // No mode is passed here, and the default falls back to the address, which again ends on the
    // first row.
    ASSERT_TRUE(LocateMemberByAddress(MakeSmtpAddress("ann@example.org", "Nobody")));
    EXPECT_EQ(Current(), plain);
}

TEST_F(MemberLookupTest, AMissUnderAFilterRetriesWithTheFilterOffAndLeavesItOff)
{
    // Only the first row carries marker 7, so the filter hides the second one.
    const int marked = AddMember("marked@example.org", {}, 7);
    const int hidden = AddMember("hidden@example.org", {}, 0);
    FilterOnMarker(7);

    ASSERT_TRUE(LocateMemberByAddress(MakeSmtpAddress("marked@example.org")));
    EXPECT_EQ(Current(), marked);
    // A hit within the filter leaves the filter on; only a miss turns it off.
    EXPECT_TRUE(dm.tblMain.Filtered());

    // Without unfilter the hidden member stays hidden.
    EXPECT_FALSE(LocateMemberByAddress(MakeSmtpAddress("hidden@example.org"), AddressMatch::EmailOnly, false));
    EXPECT_FALSE(LocateMemberByID(hidden, false));
    EXPECT_TRUE(dm.tblMain.Filtered());

    ASSERT_TRUE(LocateMemberByID(hidden));
    EXPECT_EQ(Current(), hidden);
    EXPECT_FALSE(dm.tblMain.Filtered());
    // The filter is switched off but its text is kept, so it can be switched on again without
    // building it anew.
    EXPECT_EQ(dm.tblMain.Filter(), "\"GroupHit\" = 7");

    // The search by ID left the filter off, so it has to be set again before the search by address
    // can show the same retry.
    FilterOnMarker(7);
    ASSERT_TRUE(LocateMemberByAddress(MakeSmtpAddress("hidden@example.org")));
    EXPECT_EQ(Current(), hidden);
    EXPECT_FALSE(dm.tblMain.Filtered());
}

TEST_F(MemberLookupTest, TheLookUpCursorLeavesTheGridWhereItIs)
{
    const int first = AddMember("first@example.org");
    const int second = AddMember("second@example.org");
    dm.tblMain.FindId(first);

    EXPECT_EQ(GetMemberIDOfAddress(MakeSmtpAddress("Second@Example.org")), second);
    // Both an address that no member has and an empty one give -1.
    EXPECT_EQ(GetMemberIDOfAddress(MakeSmtpAddress("nobody@example.org")), -1);
    EXPECT_EQ(GetMemberIDOfAddress(MakeSmtpAddress("")), -1);
    ASSERT_TRUE(LookUpMemberByID(second));
    // GetLookUpMemberUID reads the row that LookUpMemberByID has just moved the look-up cursor to,
    // so the order of the two calls matters.
    EXPECT_EQ(GetLookUpMemberUID(), "UID" + QString::number(second));
    EXPECT_EQ(Current(), first);
}

TEST_F(MemberLookupTest, MemberReferencesAreUidAndDigitsOnly)
{
    // Spaces around the text and the case of UID do not matter, but the rest must be digits alone:
    // a space inside, a sign or a letter gives -1. So does 99999999999, which does not fit a
    // 32-bit int.
    const struct {
        const char* text;
        int memberId;
    } cases[] = {
        {"UID15001", 15001}, {"uid12", 12}, {" Uid7 ", 7},
        {"UID", -1},         {"UIDx", -1},  {"12", -1},
        {"UID12a", -1},      {"UID-3", -1}, {"uidam@example.org", -1},
        {"UID 12", -1},      {"", -1},      {"UID99999999999", -1},
    };
    for (const auto& [text, memberId] : cases)
        EXPECT_EQ(UIDToMemberID(QString(text)), memberId) << text;
    EXPECT_FALSE(IsUIDAddress(u"uidam@example.org"));
    EXPECT_TRUE(IsUIDAddress(u"uId0"));
}

TEST_F(MemberLookupTest, UidForAnAddressFallsBackToAnEncodedAddress)
{
    // A member's address gives UID and the ID. For a stranger the second argument decides: true
    // gives the address with @ turned into % and each dot into +, false gives an empty text.
    const int id = AddMember("ann@example.org");
    EXPECT_EQ(GetMemberUIDForAddress(MakeSmtpAddress("ann@example.org"), true), "UID" + QString::number(id));
    EXPECT_EQ(GetMemberUIDForAddress(MakeSmtpAddress("bob@mail.example.co"), true), "bob%mail+example+co");
    EXPECT_EQ(GetMemberUIDForAddress(MakeSmtpAddress("bob@mail.example.co"), false), "");
}

TEST_F(MemberLookupTest, MobileNumbersKeepTheirTextAndAreFoundByTheirLastDigits)
{
    const int id = AddMember("ann@example.org");
    AddMember("bob@example.org");
    dm.tblMain.FindId(id);
    dm.tblMain.Edit();
    SetCurrentMemberMobile(" +44 (0) 7700 900 123 4567\r\n");  // 17 digits
    dm.tblMain.Post();
    // The digits are 44077009001234567, and the last 15 are kept for searching. The readable text
    // keeps its punctuation and loses only the surrounding space and line end.
    EXPECT_EQ(dm.tblMain.Get(Member::MobileRaw), "077009001234567");
    EXPECT_EQ(GetCurrentMemberMobile(), "+44 (0) 7700 900 123 4567");

    dm.tblMain.First();
    // No row has marker 3, so the filter hides every member and the number can be found only by
    // the call that may unfilter. An empty number is refused even then, or it could match a member
    // without a mobile.
    FilterOnMarker(3);
    EXPECT_FALSE(LocateMobilePhone("077009001234567", false));
    EXPECT_FALSE(LocateMobilePhone("", true));
    ASSERT_TRUE(LocateMobilePhone("077009001234567", true));
    EXPECT_EQ(Current(), id);
}

TEST_F(MemberLookupTest, ANewAddressRefreshesDomainAndTopLevelDomain)
{
    const int id = AddMember("old@example.org");
    dm.tblMain.FindId(id);
    // The domain is stored in lower case while the address keeps its own. In these rows a short
    // label of two or three letters before the last one stays in the TLD field: co.uk, abc.com and
    // ab.de, but plain org after example.
    const struct {
        const char* address;
        const char* domain;
        const char* tld;
    } cases[] = {
        {"ann@MAIL.Example.CO.UK", "mail.example.co.uk", "co.uk"},
        {"ann@www.abc.com", "www.abc.com", "abc.com"},
        {"ann@news.example.org", "news.example.org", "org"},
        {"ann@ab.de", "ab.de", "ab.de"},
    };
    for (const auto& [address, domain, tld] : cases) {
        SetCurrentMemberEmail(MakeSmtpAddress(address), true);
        EXPECT_EQ(dm.tblMain.Get(Member::Email), address);
        EXPECT_EQ(dm.tblMain.Get(Member::Domain), domain) << address;
        EXPECT_EQ(dm.tblMain.Get(Member::TLD), tld) << address;
        // The row is already posted when the call returns, so the caller needs no Edit or Post
        // around it, unlike SetCurrentMemberMobile above.
        EXPECT_EQ(dm.tblMain.State(), CursorState::Browse);
    }
    EXPECT_EQ(dm.tblMain.Get(Member::ModifyDate), kTestTime);
}

TEST_F(MemberLookupTest, AnAddressWithQuotesIsStoredAndFoundWhole)
{
    // The local part holds both kinds of quote, either of which could end a quoted value early if
    // the address were pasted into a filter unescaped.
    const QString quoted = R"("ann o'neil"@example.org)";
    const int id = AddMember("placeholder@example.org");
    dm.tblMain.FindId(id);
    SetCurrentMemberEmail(MakeSmtpAddress(quoted), true);
    EXPECT_EQ(GetCurrentMemberAddress().Address, quoted);
    dm.tblMain.First();
    ASSERT_TRUE(LocateMemberByAddress(MakeSmtpAddress(quoted)));
    EXPECT_EQ(Current(), id);
}

TEST_F(MemberLookupTest, NamesakesAreToldApartByTheirDetails)
{
    // Adds another Ann Lee. The number of rows so far makes each address different (x0, x1, x2),
    // so only the details can tell the three apart.
    const auto add = [&](const char* company, const char* city, const char* address) {
        const int id = AddMember(QString("x%1@example.org").arg(dm.tblMain.RecordCount()), "Ann Lee");
        dm.tblMain.FindId(id);
        dm.tblMain.Edit();
        dm.tblMain.Set(Member::Company, company);
        dm.tblMain.Set(Member::City, city);
        dm.tblMain.Set(Member::Address, address);
        dm.tblMain.Post();
        return id;
    };
    const int first = add("", "Leeds", "1 High St");
    const int second = add("", "Leeds", "2 Low St");
    const int acme = add("Acme", "York", "");

    // Details are compared without regard to case, and those left empty rule nobody out. Leeds
    // alone fits two rows and gives the first; adding the street picks the second.
    const struct {
        TQVNAddress details;
        int expected;
    } cases[] = {
        {{.Company = "ACME"}, acme},
        {{.Address = "2 low st", .City = "leeds"}, second},
        {{.City = "Leeds"}, first},
        {{}, first},
    };
    for (const auto& [details, expected] : cases) {
        ASSERT_TRUE(LocateByFullNameAndDetails("ann lee", details));
        EXPECT_EQ(Current(), expected);
    }
    // An empty name finds nobody, although empty details are accepted.
    EXPECT_FALSE(LocateByFullNameAndDetails("", {}));
    EXPECT_FALSE(LocateByFullNameAndDetails("Bob", {}));
}

TEST_F(MemberLookupTest, SentMessageSubjectsAreReadWithoutMoving)
{
    dm.tblSendLog.Append();
    dm.tblSendLog.Set(SendLog::Subject, "News");
    dm.tblSendLog.Post();
    const int id = static_cast<int>(dm.tblSendLog.LastInsertId());
    EXPECT_EQ(GetSentMessageSubject(id), "News");
    // An ID without a row, and 0, give an empty subject rather than an error.
    EXPECT_EQ(GetSentMessageSubject(id + 1), "");
    EXPECT_EQ(GetSentMessageSubject(0), "");
    EXPECT_TRUE(LocateSentMessage(id));
}
