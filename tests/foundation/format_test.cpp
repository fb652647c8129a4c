#include "foundation/errors.h"
#include "foundation/format.h"
#include "tests/support/program_test.h"

TEST(Format, FillsThePlacesOfAPattern)
{
    const struct {
        QString actual;
        const char* expected;
    } cases[] = {
        {Format("%s has %d members", "News", 12), "News has 12 members"},
        {Format("%.2d:%.3d %x", 7, -4, 255), "07:-004 FF"},
        {Format("[%5s|%-5d|%.2s]", "ab", 1, "xyz"), "[   ab|1    |xy]"},
        {Format("%.0n, %f, %.1f%%", 1234567, 2, 12.34), "1,234,567, 2.00, 12.3%"},
        {Format("%1:s %0:s %s", "a", "b"), "b a b"},
        {Format("%s: %s", true, EError("broken")), "True: broken"},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);
}

TEST(Format, LeavesAloneWhatIsNoPlace)
{
    EXPECT_EQ(Format("%Name% is %s, 100%", "%d"), "%Name% is %d, 100%");
    EXPECT_EQ(Format("%s and %s", "one"), "one and %s");
}
