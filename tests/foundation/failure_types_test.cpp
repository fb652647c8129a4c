#include "foundation/settings/failure_types.h"
#include "tests/support/program_test.h"

TEST(FailureTypes, GiveTheKindAndOriginOfTheRequest)
{
    const struct {
        int type;
        int kind;
        int origin;
    } cases[] = {{100, 1, 0}, {101, 1, 1}, {102, 1, 2},   {120, -1, 0}, {121, -1, 1},
                 {140, 5, 0}, {141, 5, 1}, {103, 103, 0}, {7, 7, 0}};
    for (const auto& [type, kind, origin] : cases) {
        EXPECT_EQ(ErrorTypeToRequestKind(type), kind) << type;
        EXPECT_EQ(ErrorTypeToRequestOrigin(type), origin) << type;
    }
}
