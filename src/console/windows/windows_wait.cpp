// The Windows console's frame waits: a waitable timer to the start of the target millisecond, and the
// same timer with the console's input beside it, whichever is first.
#include "console/console.h"
#include "console/windows/windows_private.h"
#include "system/clock.h"

using namespace windows_console;

namespace {

// How late a waitable timer wakes, about, in 100 ns.
constexpr int64_t TimerLateness = 3000;

// Sets the timer to the start of the target millisecond: false when target is reached or not ahead
// within a second, or there is no timer to set (ahead then says how long to wait by other means).
bool setTimer(uint32_t target, uint32_t& ahead)
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    ahead = target - tickCount();  // wraps like the count
    if (ahead == 0 || ahead > 1000) {
        ahead = 0;
        return false;
    }
    // Wake at the start of the target millisecond: what has passed of the current one is taken off.
    const int64_t intoMillisecond =
        (counter.QuadPart % frequency.QuadPart) * 10000000 / frequency.QuadPart % 10000;  // in 100 ns
    // Timers wake a little late (a quarter of a millisecond on average under Wine): the timer is set that
    // much early where there is room, and a wake before the moment is followed by one more short wait.
    int64_t rest = static_cast<int64_t>(ahead) * 10000 - intoMillisecond;
    if (rest > 2 * TimerLateness) rest -= TimerLateness;
    LARGE_INTEGER due;
    due.QuadPart = -rest;  // negative: from now
    return con.timer && SetWaitableTimer(con.timer, &due, 0, nullptr, nullptr, FALSE);
}

}  // namespace

void waitUntil(uint32_t target)
{
    uint32_t ahead;
    if (setTimer(target, ahead)) WaitForSingleObject(con.timer, INFINITE);
    else if (ahead) Sleep(ahead);
}

bool waitForKeyUntil(uint32_t target)
{
    // Keys queued already, or input events waiting: the console's input handle is signalled for as long
    // as any event is unread (focus and mouse events too, which the next read takes and drops).
    if (con.keys.count > 0 || WaitForSingleObject(con.input, 0) == WAIT_OBJECT_0) return true;
    uint32_t ahead;
    if (!setTimer(target, ahead)) return ahead && WaitForSingleObject(con.input, ahead) == WAIT_OBJECT_0;
    const HANDLE both[2] = {con.timer, con.input};
    if (WaitForMultipleObjects(2, both, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return false;
    CancelWaitableTimer(con.timer);
    return true;
}
