/*
 * Checks which personalization categories a field or token belongs to, by means of a table of
 * cases.
 */
#include "database/personalization_categories.h"
#include "tests/support/program_test.h"

namespace {

// A token can belong to several categories: RESULT is both a common and an acknowledgement field.
// Its letter case does not matter, as firstname shows, but that of the category does, so "common
// fields" matches nothing.
TEST(PersonalizationCategories, FieldsAndTokensBelongToTheirCategories)
{
    const struct {
        const char* token;
        const char* category;
        // Title moves with this flag: false puts it under Other Fields, true under Common Fields,
        // and not under both.
        bool titleIsCommon;
        // An unknown category gives false and no error, while All Personalization Fields takes
        // even an unknown token.
        bool member;
    } cases[] = {
        {"LastReminder", "Sending Fields", false, true},
        {"LastReminder", "Other Fields", false, true},
        {"PostalAddress", "Common Fields", false, true},
        {"PostalAddress", "Address Fields", false, true},
        {"RESULT", "Common Fields", false, true},
        {"RESULT", "Acknowledgement Fields", false, true},
        {"firstname", "Common Fields", false, true},
        {"FirstName", "common fields", false, false},
        {"Title", "Other Fields", false, true},
        {"Title", "Common Fields", false, false},
        {"Title", "Common Fields", true, true},
        {"Title", "Other Fields", true, false},
        {"Title", "All Personalization Fields", false, true},
        {"Group", "Common Fields", false, true},
        {"Group", "Other Fields", false, false},
        {"anything", "All Personalization Fields", false, true},
        {"CustomFields", "Custom Fields", false, true},
        {"Signature", "Advanced Fields", false, true},
        {"DateCode", "Advanced Fields", false, true},
        {"READ_FROM_FILE:", "Advanced Fields", false, true},
        {"ClickCount", "Other Fields", false, true},
        {"Email", "Address Fields", false, false},
        {"Email", "No Such Category", false, false},
    };
    for (const auto& [token, category, titleIsCommon, member] : cases)
        EXPECT_EQ(IsFieldInCategory(token, category, titleIsCommon), member) << token << " in " << category;
}

}  // namespace
