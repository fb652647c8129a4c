/*
 * Checks date arithmetic on a day count with fractions, and the clock that tests can move.
 */
#include "platform/date_time.h"
#include "tests/support/program_test.h"

using namespace std::chrono_literals;

TEST(DateTime, CountsDaysFromTheEndOf1899)
{
    EXPECT_TRUE(DateTime(1899, 12, 30).IsZero());
    // 18:00 is three quarters of a day, hence .75.
    EXPECT_EQ(DateTime(2000, 1, 1, 18).Days(), 36526.75);
    EXPECT_EQ(DateTime::FromDays(36526.75), DateTime(2000, 1, 1, 18));
    EXPECT_EQ(DateTime(2024, 1, 31, 9).AddMonths(1), DateTime(2024, 2, 29, 9));

    const DateTime early(1850, 6, 1, 7, 15);
    EXPECT_EQ(early.Date(), QDate(1850, 6, 1));
    EXPECT_EQ(early.Time(), QTime(7, 15));
}

using ClockTest = ProgramTest;

TEST_F(ClockTest, FollowsTheTestUntilItIsReleased)
{
    // Fourteen hours from 10:30 pass midnight, so Today() has to move along with Now().
    clock.Advance(14h);
    EXPECT_EQ(Now(), DateTime(2025, 3, 13, 0, 30));
    EXPECT_EQ(Today(), DateTime(2025, 3, 13));

    const ProgramState fresh;
    const DateTime before(QDateTime::currentDateTime());
    EXPECT_LT(std::chrono::abs(Now() - before), 1h + 1min);
}
