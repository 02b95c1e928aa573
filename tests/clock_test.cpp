// The real millisecond clock and the curses console's wait on it: the wait sleeps rather than spins and
// never wakes before its moment, and the frame pacing on both never ends a frame early. Margins are
// wide: the machine may be loaded.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

#include "app/play.h"
#include "console/console.h"
#include "system/clock.h"

namespace {

int64_t nanoseconds(clockid_t clock)
{
    timespec ts;
    clock_gettime(clock, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Wall and processor time from its start to now.
struct Stopwatch {
    int64_t wall = nanoseconds(CLOCK_MONOTONIC);
    int64_t cpu = nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
    int64_t wallSpent() const { return nanoseconds(CLOCK_MONOTONIC) - wall; }
    int64_t cpuSpent() const { return nanoseconds(CLOCK_PROCESS_CPUTIME_ID) - cpu; }
};

constexpr int64_t Millisecond = 1000000;

// How far the count has gone past `moment`, negative while it has not reached it (the count wraps).
int32_t pastBy(uint32_t moment) { return static_cast<int32_t>(tickCount() - moment); }

TEST(RealClock, WaitWakesNoEarlierThanItsMomentAndSleepsMeanwhile)
{
    const Stopwatch watch;
    const uint32_t moment = tickCount() + 200;
    waitUntil(moment);
    const int32_t late = pastBy(moment);
    const int64_t wall = watch.wallSpent(), cpu = watch.cpuSpent();

    EXPECT_GE(late, 0) << "woke before its moment";
    EXPECT_LT(late, 2000) << "overslept by far";
    // The count read at the start may have been a hair before its next millisecond.
    EXPECT_GE(wall, 199 * Millisecond);
    EXPECT_LT(cpu, wall / 4) << "a wait that spins keeps the processor the whole time";
}

TEST(RealClock, WaitForAMomentReachedOrPassedReturnsAtOnce)
{
    // A moment already passed reads as nearly 2^32 ms ahead on the wrapping count; it must not be waited for.
    const uint32_t offsets[] = {0, 1, 10, 5000, 0x80000000u};
    for (uint32_t offset : offsets) {
        SCOPED_TRACE(offset);
        const Stopwatch watch;
        waitUntil(tickCount() - offset);
        EXPECT_LT(watch.wallSpent(), 500 * Millisecond);
    }
}

// Frames with no work at all, back to back as the frame loop runs them: each lasts its 10 ms by the
// count, and the processor is given away while they wait.
TEST(RealClock, PacedFramesNeverEndBeforeTenMilliseconds)
{
    constexpr int Frames = 25;
    const Stopwatch all;
    for (int frame = 0; frame < Frames; ++frame) {
        SCOPED_TRACE(frame);
        const Stopwatch watch;  // read before t0, so it never starts late against the count
        const uint32_t t0 = tickCount();
        paceFrame(t0);
        EXPECT_GE(tickCount() - t0, 10u);
        // The count moves in whole milliseconds, so 10 of it may be a little over 9 ms of real time.
        EXPECT_GT(watch.wallSpent(), 9 * Millisecond);
    }
    const int64_t wall = all.wallSpent(), cpu = all.cpuSpent();
    EXPECT_LT(wall, Frames * 100 * Millisecond) << "frames far longer than their 10 ms";
    EXPECT_LT(cpu, wall / 4) << "the pacing spins instead of sleeping";
}

}  // namespace
