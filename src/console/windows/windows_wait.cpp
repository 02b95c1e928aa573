// The Windows console's frame wait: a waitable timer to the start of the target millisecond.
#include "console/console.h"
#include "console/windows/windows_private.h"
#include "system/clock.h"

using namespace windows_console;

namespace {

// How late a waitable timer wakes, about, in 100 ns.
constexpr int64_t TimerLateness = 3000;

}  // namespace

void waitUntil(uint32_t target)
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    const uint32_t ahead = target - tickCount();  // wraps like the count
    if (ahead == 0 || ahead > 1000) return;
    // Wake at the start of the target millisecond: what has passed of the current one is taken off.
    const int64_t intoMillisecond =
        (counter.QuadPart % frequency.QuadPart) * 10000000 / frequency.QuadPart % 10000;  // in 100 ns
    // Timers wake a little late (a quarter of a millisecond on average under Wine): the timer is set that
    // much early where there is room, and a wake before the moment is followed by one more short wait.
    int64_t rest = static_cast<int64_t>(ahead) * 10000 - intoMillisecond;
    if (rest > 2 * TimerLateness) rest -= TimerLateness;
    LARGE_INTEGER due;
    due.QuadPart = -rest;  // negative: from now
    if (con.timer && SetWaitableTimer(con.timer, &due, 0, nullptr, nullptr, FALSE))
        WaitForSingleObject(con.timer, INFINITE);
    else Sleep(ahead);
}
