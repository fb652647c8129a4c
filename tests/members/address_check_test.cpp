#include "members/address_check.h"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

TEST(AddressCheck, ReportsTheFirstFailureWithItsPosition)
{
    const struct {
        const char* address;
        AddressError code;
        int position;
    } cases[] = {
        {"", AddressError::TooShort, 0},
        {"ann.example.com", AddressError::NoAtSign, 0},
        {"@example.com", AddressError::NoUserName, 0},
        {"ann@", AddressError::NoDomain, 0},
        {"a n@example.com", AddressError::InvalidCharacter, 2},
        {"a\"n\"@example.com", AddressError::InvalidCharacter, 2},
        {"jöhn@example.com", AddressError::InvalidCharacter, 2},
        {"ann@exa mple.com", AddressError::InvalidCharacter, 8},
        {"ann@exam_ple.com", AddressError::InvalidCharacter, 9},
        {"ann@example.com>", AddressError::InvalidCharacter, 16},
        // An invalid character is found before a missing top-level domain.
        {"a n@example", AddressError::InvalidCharacter, 2},
        {".ann@example.com", AddressError::InvalidCharacter, 1},
        {"ann.@example.com", AddressError::InvalidCharacter, 4},
        {"a..n@example.com", AddressError::InvalidCharacter, 2},
        // A trailing dot is found before a double one.
        {"a..@example.com", AddressError::InvalidCharacter, 3},
        {"ann@.example.com", AddressError::InvalidCharacter, 5},
        {"ann@example.com.", AddressError::InvalidCharacter, 16},
        {"ann@example..com", AddressError::InvalidCharacter, 12},
        {"ann@-example.com", AddressError::InvalidCharacter, 5},
        {"ann@example-.com", AddressError::InvalidCharacter, 12},
        {"ann@example.-com", AddressError::InvalidCharacter, 13},
        {"ann@example.com-", AddressError::InvalidCharacter, 16},
        {"ann@mail.x-.com", AddressError::InvalidCharacter, 11},
        {"ann@exam@ple.com", AddressError::TooManyAtSigns, 9},
        {"ann@@example.com", AddressError::TooManyAtSigns, 5},
        // Scanned from the left: the hyphen comes before the second "@".
        {"ann@-x@example.com", AddressError::InvalidCharacter, 5},
        {"ann@x@-example.com", AddressError::TooManyAtSigns, 6},
        {"ann@example", AddressError::NoTopLevelDomain, 0},
        {"ann@example.c", AddressError::InvalidTopLevelDomain, 0},
        {"image001.gif@01D2A3B4.5C6D7E80", AddressError::ImageReference, 0},
        {"Image002.JPG@01D2A3B4.5C6D7E80", AddressError::ImageReference, 0},
    };
    for (const auto& [address, code, position] : cases) {
        const AddressCheck check = CheckEmailAddress(QString::fromUtf8(address));
        EXPECT_FALSE(check.Valid) << address;
        EXPECT_EQ(check.Code, code) << address;
        EXPECT_EQ(check.Position, position) << address;
    }
}

TEST(AddressCheck, PassesAddressesOfEveryAllowedCharacter)
{
    for (const char* address : {"ann@example.com", "o'brien+news@mail.example.co.uk", "a_b=c$d%e&f-g.h@x-y.org",
                                "ANN@EXAMPLE.DE", "1@2.34", "image@example.gif", "images@example.com"})
        EXPECT_TRUE(IsValidEmailAddress(QString::fromUtf8(address))) << address;
}

TEST(AddressCheck, LimitsTheUserNameTo64AndTheDomainTo72Characters)
{
    const QString user64(64, u'u');
    const QString domain72 = QString(68, u'd') + ".com";
    const struct {
        QString address;
        bool valid;
        AddressError code;
    } cases[] = {
        {user64 + "@example.com", true, AddressError::Unknown},
        {user64 + "u@example.com", false, AddressError::UserNameTooLong},
        {"ann@" + domain72, true, AddressError::Unknown},
        {"ann@d" + domain72, false, AddressError::DomainTooLong},
        {user64 + "u@d" + domain72, false, AddressError::DomainTooLong},
        {user64 + "u@exa mple.com", false, AddressError::InvalidCharacter},
    };
    for (const auto& [address, valid, code] : cases) {
        const AddressCheck check = CheckEmailAddress(address);
        EXPECT_EQ(check.Valid, valid) << address.size();
        if (!valid) {
            EXPECT_EQ(check.Code, code) << address.size();
        }
    }
}

TEST(AddressCheck, GivesTheTextOfEachCode)
{
    EXPECT_EQ(GetEmailAddressErrorText(0), "Unknown error occured!");
    EXPECT_EQ(GetEmailAddressErrorText(5), "Address contains an invalid character");
    EXPECT_EQ(GetEmailAddressErrorText(8), "The domain TLD part is missing (.com, .net, etc)");
    EXPECT_EQ(GetEmailAddressErrorText(11), "Address appears to be an embedded image reference");
    EXPECT_EQ(GetEmailAddressErrorText(12), "Invalid error code!");
    EXPECT_EQ(GetEmailAddressErrorText(-1), "Invalid error code!");
}

TEST(AddressCorrection, SuggestsCorrectionsOfCommonMistakes)
{
    const struct {
        const char* address;
        bool strict;
        std::vector<const char*> suggestions;
        bool passes;
    } cases[] = {
        {"ann2example.com", true, {"ann@example.com"}, true},
        // Only the last "2" can be the "@".
        {"ann2lee2example.com", true, {"ann2lee@example.com"}, true},
        {"ann.example.com", true, {}, false},
        {"ann@example,com", true, {"ann@example.com"}, true},
        {"jöhn@exämple.com", true, {"jöhn@example.com", "john@example.com"}, true},
        {"ann lee@example.com", true, {"annlee@example.com"}, false},
        {"ann lee@example.com", false, {"annlee@example.com"}, true},
        {"ann<@example.com", true, {}, false},
        {"ann<@example.com", false, {"ann@example.com"}, true},
        // The letter that a replacement has put right is not deleted as well.
        {"jöhn lee@example.com", false, {"john lee@example.com", "johnlee@example.com"}, true},
        {"ann@examplecom", true, {"ann@example.com"}, true},
        {"ann@exampleORG", true, {"ann@example.ORG"}, true},
        {"ann@examplexyz", true, {}, false},
        {"ann@examplexyz", false, {"ann@example.xyz", "ann@examplexyz.com"}, true},
        {"ann@exam@ple.com", false, {}, false},
        {"ann@example.com", true, {}, true},
    };
    for (const auto& [address, strict, expected, passes] : cases) {
        QStringList suggestions{"left from before"};
        EXPECT_EQ(SuggestEmailAddressCorrections(QString::fromUtf8(address), suggestions, strict), passes) << address;
        QStringList wanted;
        for (const char* suggestion : expected)
            wanted << QString::fromUtf8(suggestion);
        EXPECT_EQ(suggestions, wanted) << address;
    }
}

TEST(AddressCorrection, CorrectsToTheFirstSuggestionThatPasses)
{
    const struct {
        const char* address;
        bool strict;
        bool corrected;
        const char* result;
    } cases[] = {
        {"ann@example.com", true, true, "ann@example.com"},   {"ann2example.com", true, true, "ann@example.com"},
        {"jöhn@exämple.com", true, true, "john@example.com"}, {"ann lee@example.com", true, true, "annlee@example.com"},
        {"ann@examplexyz", false, true, "ann@example.xyz"},   {"ann@examplexyz", true, false, "ann@examplexyz"},
        {"ann.example.com", true, false, "ann.example.com"},
    };
    for (const auto& [address, strict, corrected, result] : cases) {
        QString text = QString::fromUtf8(address);
        EXPECT_EQ(CorrectEmailAddress(text, strict), corrected) << address;
        EXPECT_EQ(text, QString::fromUtf8(result)) << address;
    }
}

}  // namespace
