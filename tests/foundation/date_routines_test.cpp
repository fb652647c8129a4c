#include "foundation/date_routines.h"
#include "tests/support/program_test.h"

#include <QLocale>

TEST(DateRoutines, PacksPeriodsIntoKeys)
{
    const DateTime newYear(2021, 1, 1, 15);
    EXPECT_EQ(DateToYear(newYear), 2021);
    EXPECT_EQ(DateToYearMonth(newYear), 202101);
    EXPECT_EQ(DateToYearQuarter(DateTime(2024, 9, 30)), 202403);
    EXPECT_EQ(DateToYearQuarter(DateTime(2024, 10, 1)), 202404);
    EXPECT_EQ(DateToMonthDay(DateTime(2024, 7, 4, 8)), 704);
    EXPECT_EQ(DateToMonthDay(DateTime()), 0);

    // The ISO week belongs to the year of its Thursday, which is not always the calendar year.
    EXPECT_EQ(DateToYearWeek(newYear), 202053);
    EXPECT_EQ(DateToYearWeek(DateTime(2024, 12, 30)), 202501);
    EXPECT_EQ(DateToYearWeek(DateTime(2025, 3, 12)), 202511);
}

TEST(DateRoutines, ShowsPeriodKeys)
{
    const struct {
        QString actual;
        const char* expected;
    } cases[] = {
        {YearMonthToText(202403), "Mar 2024"}, {YearMonthToText(202412), "Dec 2024"},
        {YearMonthToText(202413), "13 2024"},  {YearMonthToText(2024), "2024"},
        {YearMonthToText(-1), "-1"},           {YearQuarterToText(202403), "Q3 2024"},
        {YearQuarterToText(2024), "2024"},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);
}

TEST(DateRoutines, TellsDurationsInTheLargestUnit)
{
    const struct {
        int minutes;
        const char* expected;
    } cases[] = {{1440, "day"},      {60, "hour"},        {1, "minute"},       {2880, "2 days"},
                 {10080, "1 weeks"}, {43200, "1 months"}, {90, "90 minutes"},  {0, "0 months"},
                 {120, "2 hours"},   {20160, "2 weeks"},  {86400, "2 months"}, {50400, "5 weeks"}};
    for (const auto& [minutes, expected] : cases)
        EXPECT_EQ(MinutesToText(minutes), expected) << minutes;
}

TEST(DateRoutines, WritesFixedTextsWhateverTheLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(DateToIsoText(DateTime(2024, 3, 5, 23, 59)), "2024-03-05");
    EXPECT_EQ(DateTimeToIsoText(DateTime(2024, 3, 5, 14, 7, 9)), "2024-03-05 02:07:09 pm");
    EXPECT_EQ(DateTimeToIsoText(DateTime(2024, 3, 5, 0, 30)), "2024-03-05 12:30:00 am");
    EXPECT_EQ(DateTimeToIsoText(DateTime(2024, 3, 5, 12, 0)), "2024-03-05 12:00:00 pm");
    QLocale::setDefault(before);
}

TEST(DateRoutines, OpensTheDaysOfAWeekMask)
{
    const DateTime tuesday(2025, 3, 11, 2);
    EXPECT_FALSE(IsDayInWeekMask(u"1011111", false, tuesday));
    EXPECT_TRUE(IsDayInWeekMask(u"1011111", true, tuesday));
    EXPECT_FALSE(IsDayInWeekMask(u"0111111", true, tuesday));
    EXPECT_TRUE(IsDayInWeekMask(u"000000", false, tuesday));
    EXPECT_TRUE(IsDayInWeekMask(u"", false, tuesday));
    EXPECT_FALSE(IsDayInWeekMask(u"xxxxxx0", false, DateTime(2025, 3, 16)));
}

TEST(DateRoutines, KeepsAutomaticRunsInsideTheirWindow)
{
    const auto at = [](int hour, int minute = 0) { return DateTime(1899, 12, 30, hour, minute); };
    const DateTime monday(2025, 3, 10);
    const DateTime tuesday(2025, 3, 11);
    const QString mondayOnly = "1000000";
    const QString tuesdayOnly = "0100000";

    const struct {
        QString mask;
        DateTime moment;
        int fromHour, untilHour;
        bool expected;
    } cases[] = {
        // Both ends belong to the window.
        {"1111111", monday + std::chrono::hours(9), 9, 17, true},
        {"1111111", monday + std::chrono::hours(17), 9, 17, true},
        {"1111111", monday + std::chrono::minutes(17 * 60 + 1), 9, 17, false},
        {"1111111", monday + std::chrono::minutes(8 * 60 + 59), 9, 17, false},
        {tuesdayOnly, monday + std::chrono::hours(12), 9, 17, false},
        // Past midnight the early hours belong to the evening before.
        {mondayOnly, tuesday + std::chrono::hours(2), 22, 6, true},
        {tuesdayOnly, tuesday + std::chrono::hours(2), 22, 6, false},
        {tuesdayOnly, tuesday + std::chrono::hours(23), 22, 6, true},
        {mondayOnly, tuesday + std::chrono::hours(23), 22, 6, false},
        {"1111111", tuesday + std::chrono::hours(6), 22, 6, true},
        {"1111111", tuesday + std::chrono::hours(22), 22, 6, true},
        {"1111111", tuesday + std::chrono::hours(12), 22, 6, false},
    };
    for (const auto& [mask, moment, fromHour, untilHour, expected] : cases)
        EXPECT_EQ(IsInTimeWindow(mask, moment, at(fromHour), at(untilHour)), expected)
            << mask << ' ' << moment.Time().toString() << ' ' << fromHour << '-' << untilHour;
}

TEST(DateRoutines, AppliesRelativeOffsets)
{
    const DateTime date(2024, 1, 31, 9, 15);
    const struct {
        const char* offset;
        DateTime expected;
    } cases[] = {
        {"+1m", DateTime(2024, 2, 29, 9, 15)},
        {"-1M", DateTime(2023, 12, 31, 9, 15)},
        {"+3d", DateTime(2024, 2, 3, 9, 15)},
        {"-2w", DateTime(2024, 1, 17, 9, 15)},
        {"+15h", DateTime(2024, 2, 1, 0, 15)},
        {"+1y", DateTime(2025, 1, 31, 9, 15)},
        {"x12D", DateTime(2024, 1, 19, 9, 15)},  // any sign but "+" subtracts
        {"", date},                              // nothing to apply
        {"3d", date},                            // the digit is taken for the sign
        {"+3q", date},                           // unknown unit
        {"+ad", date},                           // no number
        {"+99999999y", date},                    // beyond the calendar
    };
    for (const auto& [offset, expected] : cases)
        EXPECT_EQ(ApplyDateOffset(QString(offset), date), expected) << offset;
}

using DateRoutinesNow = ProgramTest;

TEST_F(DateRoutinesNow, FallsBackToNow)
{
    const DateTime preferred(2024, 5, 6, 7, 8);
    const DateTime fallback(2023, 1, 2, 3, 4);
    EXPECT_EQ(ValidDateOrNow(preferred, fallback), preferred);
    EXPECT_EQ(ValidDateOrNow(DateTime::FromDays(0.5), fallback), fallback);
    EXPECT_EQ(ValidDateOrNow(DateTime(), DateTime::FromDays(-3)), kTestTime);
    EXPECT_EQ(ValidDateOnly(DateTime(), fallback), DateTime(2023, 1, 2));
    EXPECT_EQ(ValidDateOnly(DateTime(), DateTime()), DateTime(2025, 3, 12));
    EXPECT_EQ(ThisMonth(), 3);
    EXPECT_EQ(ThisYear(), 2025);
}

TEST_F(DateRoutinesNow, TellsDatesRelativeToToday)
{
    const QLocale locale;
    const DateTime today = kTestTime.StartOfDay();
    const QString time = locale.toString(QTime(14, 5), QLocale::ShortFormat);
    const auto friendly = [](DateTime moment, bool includeToday, bool useAtOn) {
        return FriendlyDateText(moment, {.IncludeToday = includeToday, .UseAtOn = useAtOn});
    };
    const DateTime laterToday = today + std::chrono::minutes(14 * 60 + 5);
    const DateTime nextMonth = laterToday.AddMonths(1);

    EXPECT_EQ(friendly(laterToday, false, true), "at " + time + ' ');
    EXPECT_EQ(friendly(laterToday, true, false), time + " today");
    EXPECT_EQ(friendly(today, false, true), "today");
    EXPECT_EQ(friendly(laterToday.AddDays(1), false, true), "at " + time + " tomorrow");
    EXPECT_EQ(friendly(today.AddDays(-1), false, true), "yesterday");
    EXPECT_EQ(friendly(nextMonth, false, true), "on " + locale.toString(nextMonth.Date(), QLocale::ShortFormat));
    EXPECT_EQ(friendly(nextMonth.StartOfDay(), false, true), locale.toString(nextMonth.Date(), QLocale::ShortFormat));
    // A stored date that is empty is no date, not 30 Dec 1899.
    EXPECT_EQ(friendly(DateTime(), true, true), "");
    EXPECT_EQ(friendly(DateTime::FromDays(0.5), true, true), "");
}
