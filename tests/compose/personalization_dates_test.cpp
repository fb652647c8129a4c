/*
 * Runs date tokens through the same two steps as a message, listing the tokens and then replacing
 * them, and checks the helpers that read offsets and date codes on their own. The expected texts
 * are fixed because the fixture's clock is, so moving that clock would change nearly all of them.
 */
#include "compose/personalization.h"
#include "compose/personalization_dates.h"
#include "foundation/errors.h"
#include "tests/support/program_test.h"

namespace {

class PersonalizationDatesTest : public ProgramTest {
protected:
    /// The text for a recipient whose values are given.
    QString Personalize(const QString& text, const QString& format, const QString& yearText = {},
                        const QStringList& values = {})
    {
        // Replacement works from this list, so the tokens have to be gathered from the same text
        // first.
        QStringList tokens;
        GetPersonalizationFieldsUsedInMessage(text, tokens);
        return ReplacePersonalizationFields(
            {.Text = text, .CurrentYearText = yearText, .DateFormat = format, .Values = values, .Tokens = tokens});
    }
};

TEST_F(PersonalizationDatesTest, DateTokensTakeOffsetsAndTheMessagesFormat)
{
    // The clock stands at Wednesday 12 March 2025, 10:30.
    const struct {
        const char* text;
        const char* format;
        // Written in place of the current year: empty keeps the number and "-" drops it. An offset
        // that leads to another year wins, so with "this year" %Date+1y% still gives 2026.
        const char* yearText;
        const char* expected;
    } cases[] = {
        {"%Date%", "mmmm d, yyyy", "", "March 12, 2025"},
        {"%Date+1d%", "dddd, mmmm d, yyyy", "", "Thursday, March 13, 2025"},
        // Without a format the offset still counts; the date is written in the default form.
        {"%Date+14d%", "", "", "3/26/2025 10:30:00 AM"},
        {"%Date%", "mmmm d, yyyy", "this year", "March 12, this year"},
        {"%Date+1y%", "mmmm d, yyyy", "this year", "March 12, 2026"},
        {"%Date%", "mmmm d, yyyy", "-", "March 12,"},
        {"%Date%", "mm-dd-yy", "-", "03-12-"},
        {"%Date-2w%", "ddd, mmm d, yy \"at\" h:nn", "", "Wed, Feb 26, 25 at 10:30"},
        {"%CurrentYear+1y% %CurrentMonth-3m% %CurrentDay%", "", "this year", "2026 December 12"},
        {"%DATE.UPCASE%", "mmmm d", "", "MARCH 12"},
        // A malformed offset is none.
        {"%Date+x%", "d mmmm", "", "12 March"},
        {"%Field:RenewalDate+1m%", "mmmm d, yyyy", "", "April 30, 2025"},
    };
    // The key is in upper case and has no offset; %Field:RenewalDate+1m% finds it and turns 3/30
    // into April 30.
    for (const auto& [text, format, yearText, expected] : cases)
        EXPECT_EQ(Personalize(text, format, yearText, {"RENEWALDATE=3/30/2025"}), expected) << text << " " << format;
}

TEST_F(PersonalizationDatesTest, ADateValueThatIsNoDateStaysAsItIs)
{
    EXPECT_EQ(Personalize("%Field:StartDate%", "yyyy", {}, {"STARTDATE=soon"}), "soon");
}

TEST_F(PersonalizationDatesTest, OffsetsAndTodayCodes)
{
    // An offset needs a sign, a number and a unit, and comes back in lower case. City gets none,
    // although RenewalDate above is shifted.
    const struct {
        const char* token;
        const char* offset;
    } cases[] = {{"%Date+14d%", "+14d"}, {"%CurrentYear-1Y%", "-1y"}, {"TODAY-7d", "-7d"}, {"TODAY+2", ""},
                 {"%Date+d%", ""},       {"%Field:City-1d%", ""}};
    for (const auto& [token, offset] : cases)
        EXPECT_EQ(GetDateOffset(token), offset) << token;

    EXPECT_EQ(RemoveDateOffset("%CurrentYear-1Y%"), "%CurrentYear%");
    // Codes are read in any case; one without a valid offset means today, unshifted.
    EXPECT_EQ(TodayDateCodeToDate("today-7d"), kTestTime.AddDays(-7));
    EXPECT_EQ(TodayDateCodeToDate("TODAY+2"), kTestTime);
    EXPECT_FALSE(IsTodayDateCode("TOMORROW"));
}

TEST_F(PersonalizationDatesTest, DateCodesAreEightHexDigitsAndRefuseOtherYears)
{
    const QString code = MakeDateCode({}, DateTime(2025, 3, 12));
    EXPECT_EQ(code.size(), 8);
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}$").match(code).hasMatch()) << code.toStdString();
    EXPECT_NE(MakeDateCode("+1d", DateTime(2025, 3, 12)), code);
    EXPECT_THROW(MakeDateCode({}, DateTime(2300, 1, 1)), EError);
    // Inside a message the error ends the work, and the text keeps what was done before.
    EXPECT_EQ(Personalize("%Date% %DateCode-300y%", "yyyy"), "2025 %DateCode-300y%");
}

}  // namespace
