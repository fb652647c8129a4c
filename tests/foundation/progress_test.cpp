/*
 * Checks when progress of a slow operation is shown, how far a cancel reaches and when the end is
 * announced by a beep. The test's own clock sets the time, so no test has to wait.
 */
#include "foundation/progress.h"
#include "foundation/settings/database_settings.h"
#include "tests/support/program_test.h"

using namespace std::chrono_literals;
using testing::ElementsAre;

using ProgressTest = ProgramTest;

TEST_F(ProgressTest, ShowsOneStepASecondAndNoneOfAOneStepOperation)
{
    ShowProgress({.Message = "single", .Position = 5, .Total = 1});
    EXPECT_FALSE(IsProgressShown());

    ShowProgress({.Message = "first", .Position = 1, .Total = 4});
    // The clock has not moved since "first", so this step is skipped. Position 9 of 4 is later
    // capped at 100 percent.
    ShowProgress({.Message = "dropped", .Position = 2, .Total = 4});
    clock.Advance(1s);
    ShowProgress({.Message = "beyond", .Position = 9, .Total = 4});

    EXPECT_THAT(progress.Messages, ElementsAre("first", "beyond"));
    EXPECT_THAT(progress.Percentages, ElementsAre(25, 100));
}

TEST_F(ProgressTest, ACancelStopsItsOwnOperationButNotTheNext)
{
    {
        const ProgressScope scope;
        EXPECT_TRUE(UpdateProgress({.Total = 10}));
        SetProcessingCancelled(true);
        EXPECT_FALSE(UpdateProgress({.Total = 10}));
    }
    // The flag outlives the scope, yet the next operation may run.
    EXPECT_TRUE(ProcessingCancelled());
    EXPECT_TRUE(UpdateProgress({.Total = 10}));
}

TEST_F(ProgressTest, BeepsAtTheEndOnlyWhenTheUserWantsIt)
{
    for (const bool wanted : {false, true}) {
        Instance<TDatabaseSettings>().BeepOnCompletingSlowOperation = wanted;
        // Both rounds share one counter, so it starts again at zero.
        prompts.Beeps = 0;
        ShowProgress({.Total = 10});
        HideProgress(true);
        EXPECT_EQ(prompts.Beeps, wanted ? 1 : 0) << wanted;
    }
}
