/*
 * Checks the fixed version code 10, and MMX support on x86-64 builds only.
 */
#include "imaging/system_facts.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemFacts, AnswerForThisMachine)
{
    EXPECT_EQ(GetWindowsVersion(), 10);
#if defined(__x86_64__)
    EXPECT_TRUE(HasMMX()) << "every 64-bit processor of this family has it";
#endif
}

}  // namespace
