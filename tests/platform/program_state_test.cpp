#include "platform/program_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Kinds of object that nothing else asks for, so that each is made during the test.
template <int N>
struct Kind {
    int Value = N;
};

template <int... N>
int SumOfKinds(std::integer_sequence<int, N...>)
{
    return (Instance<Kind<N>>().Value + ...);
}

TEST(ProgramStateTest, ThreadsFindAndMakeObjectsAtOnceAndEachKindIsMadeOnce)
{
    ProgramState state;
    constexpr int kThreads = 8;
    std::atomic<bool> go = false;
    std::vector<int> sums(kThreads);
    std::vector<std::vector<const void*>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            // Every thread makes or finds the same 64 kinds, so slots are published while others read them.
            sums[t] = SumOfKinds(std::make_integer_sequence<int, 64>());
            seen[t] = {&Instance<Kind<0>>(), &Instance<Kind<31>>(), &Instance<Kind<63>>()};
        });
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(sums[t], 63 * 64 / 2);
        EXPECT_EQ(seen[t], seen[0]);
    }
}

/// An interface that names no stand-in: the program must provide it before anything asks for it.
class HostWithoutStandby {
public:
    virtual ~HostWithoutStandby() = default;
    virtual int Answer() = 0;
};

class ProvidedHost : public HostWithoutStandby {
public:
    int Answer() override { return 42; }
};

TEST(ProgramStateTest, AnInterfaceWithoutStandbyIsThereOnlyOnceProvidedAndStopsTheProgramWhenAskedForBefore)
{
    // The other test of this program started threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ProgramState state;
    EXPECT_EQ(state.Existing<HostWithoutStandby>(), nullptr);
    EXPECT_DEATH(Instance<HostWithoutStandby>(), "HostWithoutStandby is asked for before the program provided it");
    ProvidedHost& host = Provide<HostWithoutStandby, ProvidedHost>();
    EXPECT_EQ(state.Existing<HostWithoutStandby>(), &host);
    EXPECT_EQ(Instance<HostWithoutStandby>().Answer(), 42);
}

}  // namespace
